// Collapse of a short edge of a B-rep solid in place: the edge leaves the
// loops of its faces and one of its vertices is merged into the other.
#ifndef KW_GEOMETRY_SHORT_EDGE_COLLAPSE_H
#define KW_GEOMETRY_SHORT_EDGE_COLLAPSE_H

#include <cstdint>

#include "gco/gco_block.h"

// Deletes edge edge_id (of a block of num_ents slots) and merges vertex_id,
// one of its two vertices, into the other one.
//
// A face of the edge whose only loop is this edge alone is taken out of its
// solid first (delete_solid_face), and the solid is deleted when it is left
// with one shell and no face; when the edge went with it the result is 0.
//
// Refused (-1, nothing changed) are: an edge with more than two faces (or a
// negative count); an edge a face of it does not use; a use in a face's first
// loop that would leave that loop empty (for an edge used twice by one face, a
// first loop of only those two uses); a vertex that is no end of the edge or
// lists no edge; another edge of the vertex that does not end there; an edge
// missing from either vertex's edge list; a (u, v) line that cannot be made.
//
// In each face the edge's use is removed with its (u, v) curve (a loop left
// empty is dropped), except where the kept vertex lies within 0.001 of a
// degenerate side of the face's surface and both neighbouring uses carry
// edges: there the use stays as an empty use (edge id 0, its (u, v) curve a
// straight line from the end of the previous use's curve to the start of the
// next one's) or, as its loop's only use, becomes the vertex loop of the kept
// vertex. The other edges of vertex_id then end at the kept vertex, which
// lists them in place of the edge, and vertex_id is deleted; for an edge
// whose two ends are one vertex the edge only leaves that vertex's list.
// Finally the edge's curve and the edge are deleted (delete_gco_entity).
int collapse_short_edge(gco_data* slots, int32_t num_ents, int32_t edge_id, int32_t vertex_id);

#endif
