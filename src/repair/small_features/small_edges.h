// Small edges and sliver faces of a B-rep solid, taken out of its topology in
// place: an edge shorter than the fix tolerance is deleted, and a face that
// is thinner than the tolerance is narrowed corner by corner (its short edges
// deleted, one edge of its sharpest corner split, the two edges of that
// corner merged) until two edges are left and it can be collapsed into its
// neighbour.
//
// Terms: an edge use is one entry of a face's edgeptr list with its
// direction and curvelist entries (gco/objects/topology.h); a use of
// direction 1 or more runs from the edge's vertid[0] to its vertid[1]. The
// corner between two consecutive uses is the vertex where the first ends
// and the second starts; a use's far end is its other vertex. Deleted
// entities keep their slots (delete_gco_entity); new entities are appended
// after the block's used slots. Every operation returns as soon as a step
// fails, the steps before it staying done.
#ifndef KW_REPAIR_SMALL_FEATURES_SMALL_EDGES_H
#define KW_REPAIR_SMALL_FEATURES_SMALL_EDGES_H

#include <cstdint>

#include "gco/gco_block.h"

// Deletes edge edge_id of the block as a short edge at tolerance
// (delete_short_edge, facet/degenerate_surfaces.h): 0 on success, that
// routine's failure code otherwise; -1 for an id that is no edge.
int remove_small_edge(gco_block* block, int32_t edge_id, double tolerance);

// Removes or narrows sliver face face_id (one loop) of solid solid_id, whose
// width is below x = tolerance; every shortness test uses d = 1.01 x. Null
// uses are dropped from the loop first. A loop of at most two uses is removed
// as a face of short edges (remove_short_edge_face) when all its edges are
// short, else collapsed into its neighbour (collapse_two_edge_face). A longer
// loop is worked at its sharpest corner (smallest corner angle, at most 3
// radians): a short edge there is deleted; far ends more than d apart make
// one corner edge split where the other's far end projects onto it; far ends
// within d are merged (merge_corner_edges), or for a triangle the third edge
// deleted and the face collapsed. Each change that shortens the loop starts
// the fix again; a change that does not is a failure, so the depth stays
// below the loop's count. 0 on success; -1 (or the failing operation's code)
// when the face has more than one loop, is not one of the solid's faces, or
// cannot be fixed. Writes only the debug lines of its route.
int fix_sliver_face(gco_block* block, int32_t solid_id, int32_t face_id, double tolerance);

// Collapses face face_id of solid solid_id, a face of at most one loop of
// exactly two uses A (first) and B (second), into the other face N of A: B
// takes A's place in N's loop (direction -(d1 d d0): d A's old direction in
// N, d0 and d1 those of A and B in the face), A, its curve, the face and its
// surface are deleted. Without N the face only leaves B (deleted with its
// curve when left without faces), or, as the last face of the first shell,
// takes both edges and their vertices with it. Any other face, and an N
// without loops or without a use of A, is left alone. Always 0.
int collapse_two_edge_face(gco_block* block, int32_t solid_id, int32_t face_id);

// Splits edge edge_id at the foot Q of point on its curve (projection
// tolerance 0.001 tolerance): three new entities go to the block's next
// slots i = num_ents (the block grows when it has less room): the curve piece
// from Q on (i), the edge from the new vertex to the old end vertex on it
// (i + 1) and the vertex at Q (i + 2); the edge keeps the piece up to Q. In
// every face of the edge its use at position m is split at Q's (u, v)
// parameter into the uses m and m + 1, the corner at Q between them (the new
// edge at m + 1 for a use that runs with the edge, at m otherwise); later
// uses move up by one. num_ents grows by 3. 0; -1 with
// nothing changed when the projection fails or falls outside the curve's
// range, Q lies within tolerance of either vertex, a face's (u, v) parameter
// of Q is not inside its (u, v) curve by 1e-6 of its length at both ends, or
// the block cannot grow; -1 when a later step fails.
// (Not the slot-level split_edge_at_point of gco/objects/topology.h, which
// this one calls once the new curve is made.)
int split_edge_at_point(gco_block* block, int32_t edge_id, const double point[3], double tolerance);

// Merges the two consecutive uses of edges edge_a and edge_b in face face_id
// (in either order along the loop) whose far ends lie within tolerance of
// each other: the edge that goes (the one without a second face, A when both
// or neither have one) leaves the corner vertex, the surviving far end moves
// to the midpoint of the two far ends and the other merges into it, both uses
// leave the face's loops (a loop left empty goes) and the edge that goes is
// deleted with its curve; where the edge that goes has a second face h, the
// surviving edge takes its place there. 0; -1 when the uses are not
// consecutive at a common corner, the far ends are too far apart, or a step
// fails.
int merge_corner_edges(gco_block* block, int32_t edge_a, int32_t edge_b, int32_t face_id, double tolerance);

#endif
