// Two repairs of a B-rep solid held in a slot array (a model or a B-rep entity
// block), run on offset solids over surfaces with poles before a kernel body
// is built from them, and on the solids about to be sewn: short edges are
// collapsed with their vertices merged, and thin faces (one loop of two edges
// that lie within the tolerance of each other both ways) are removed, their
// neighbour taking the remaining edge.
//
// Every id read from the block is checked against num_ents before use. Each
// function always returns 0 and changes the solid in place.
#ifndef KW_PRIMITIVES_SHORT_EDGES_THIN_FACES_H
#define KW_PRIMITIVES_SHORT_EDGES_THIN_FACES_H

#include <cstdint>

#include "gco/gco_block.h"

// Collapses every edge of the solid shorter than tolerance: its end vertices
// lie closer than the tolerance and no sample of its curve (at a quarter,
// half and three quarters) lies farther than that from its start. The edge's
// first vertex is merged into its second (collapse_short_edge), which moves to
// the mean of the two positions when it cannot be repaired onto its faces'
// surfaces; a face of the edge left as one loop of two uses then goes through
// remove_thin_face. A shared edge is tested once, from the face that uses it
// in the positive sense. An edge that cannot be collapsed stays, with "Error
// in deletion of short edge %d\n" at the error level.
int delete_solid_short_edges(gco_data* slots, int32_t num_ents, int32_t solid_id, double tolerance);

// Passes every face of the solid that has one loop of two uses through
// remove_thin_face.
int check_thin_faces(gco_data* slots, int32_t num_ents, int32_t solid_id, double tolerance);

// Removes face face_id of the solid when it is thin: one loop of two distinct
// edges e1 and e2, each edge's curve lying within 1.01 x tolerance of the
// other's (sampled per knot span, projected) and touching its inner part. The
// neighbour of e1 takes e2 in e1's place, or, on an open boundary, e2 is left
// to the face's other neighbour; e1 with its curve and the face with its
// surface are deleted. A face whose neighbour already uses e2 elsewhere is
// kept. A shell of only this face goes whole with its edges and vertices.
int remove_thin_face(gco_data* slots, int32_t num_ents, int32_t solid_id, int32_t face_id, double tolerance);

#endif
