// Ordering of the domains (loops) of a face on a closed surface before its
// surface is converted for output: loops that were read in different periods
// of a closed direction are moved by whole periods so that they lie together,
// the holes inside the outer loop's (u, v) extent, and the two loops that run
// around the surface (a band) one above the other with any other loop
// between them.
//
// Moving a domain by a period adds it to the u (or v) of the origin of each
// of its (u, v) curves.
#ifndef KW_CONDITIONING_FACE_DOMAIN_ORDER_H
#define KW_CONDITIONING_FACE_DOMAIN_ORDER_H

#include <cstdint>

struct gco_data;

// Orders the domains of face face_id (callers call it for faces of more than
// one domain). Each loop is first aligned on its own; when some loop runs
// around the surface (or cannot be aligned), align_wrapping_face_domains does
// the rest and its result is returned. Otherwise each further domain that
// lies wholly beyond domain 0's extent in a closed direction is moved by the
// whole periods that bring it strictly inside that extent (it stays when it
// would not fit). 0, also for a surface closed in no direction or a face
// without curves; -1 when the closure cannot be read, a period is below 0.001
// or a domain has no (u, v) curve. No message: the caller reports it.
int order_face_domains(gco_data* slots, int32_t face_id);

// Orders the domains of a face whose loops run around a closed surface: with
// exactly two loops running around in one direction, one each way, the one
// that runs forwards lies below the other across the run (in v for loops
// around u; in u, on the greater side, for loops around v), moved by one
// period when they lie the other way round, and the other domains are placed
// between them. Loops running around in both directions give -1, loops that
// do not run opposite ways -1; any other count of such loops moves nothing.
// 0 otherwise.
int align_wrapping_face_domains(gco_data* slots, int32_t face_id);

#endif
