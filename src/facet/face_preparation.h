// Preparation of a solid's faces for the grid facetter: vertices repaired,
// every loop entry given its (u, v) curve, surfaces the facetter does not
// handle replaced (ruled surfaces by psurfaces; cones, cylinders, spheres and
// tori by surfaces of revolution), the solid validated, double edges removed
// and single-entry loops split. The facetting driver runs it on its scratch
// copy of a face; the solid-level facetter and the facet section writer too.
#ifndef KW_FACET_FACE_PREPARATION_H
#define KW_FACET_FACE_PREPARATION_H

#include <cstdint>

#include "gco/gco_block.h"

// Prepares every live face of B-rep or open solid solid_id. The block may grow
// (five times its entity count for the source systems 5, 6, 8, 9 and 10, and
// room for the new entities of each face). 0 when every step succeeded; -1 at
// once when the block cannot grow ("Error in gco_block increase for %d
// entities\n"), a degenerate face cannot be processed ("Error processing
// degenerate face\n") or the solid is not valid ("Error - solid %d is not
// acceptably defined\n", its slot's he_id set to -1); -1 at the end when edge
// data or a surface conversion failed (the other faces are still prepared).
int prepare_face_for_ogl(gco_block* block, int32_t solid_id);

// Replaces the ruled surface of face face_id (slot surf) by its psurface and
// maps the face's (u, v) curves from the ruled surface's 0 .. 1 box onto the
// psurface's knot range. 0, or -1 when the conversion fails (nothing changed).
int rsurface_face_to_psurface(gco_data* slots, int32_t face_id, int32_t surf);

// Conversions of analytic surfaces to surfaces of revolution for face face_id
// on surface surf (the generator cut to the face's range and its (u, v) curves
// mapped). 0 or -1.
// Not built yet (their surface converters are not available): they report
// that at debug level and give -1, leaving the surface as it is.
int cone_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf);
int cylinder_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf);
int sphere_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf);
int torus_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf);

#endif
