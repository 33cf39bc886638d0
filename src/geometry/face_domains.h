// In-place edits of face domains and the edge-curve services around them, as
// the short-edge, seam and single-edge-loop repairs use them: short edges and
// the faces they bound removed, vertices merged, edge curves set to their
// vertices, doubled seam edges taken out, single-edge loops cut in two.
#ifndef KW_GEOMETRY_FACE_DOMAINS_H
#define KW_GEOMETRY_FACE_DOMAINS_H

#include <cstdint>

#include "gco/gco_block.h"

// Collapses edge edge_id into its other vertex, vertex_id going: the collapse
// of collapse_short_edge (geometry/short_edge_collapse.h), whose result is
// returned.
int remove_face_domains(gco_data* slots, int32_t num_ents, int32_t edge_id, int32_t vertex_id);

// 1 when the edge is shorter than tol: its two vertices lie closer than tol
// and so does the polygon through them and its curve points at the
// fractions 0.25, 0.5 and 0.75; 0 when not; -1 when the edge, a vertex or the
// curve's evaluation is missing.
int is_short_edge(gco_data* slots, int32_t edge_id, double tol);

// Merges vertex removed into vertex kept (both of a block of num_ents slots):
// the removed vertex's edges end at the kept one, whose edge list becomes its
// own followed by theirs (duplicates stay), and the removed vertex is
// deleted. 0 (also for kept == removed, nothing changed); -1 with nothing
// changed when a slot is no vertex, the two name different solids, lie
// farther apart than tol, an edge of the removed vertex does not end there,
// or the list cannot be allocated.
int merge_vertices(gco_data* slots, int32_t num_ents, int32_t kept, int32_t removed, double tol);

// Removes face face_id, whose only loop holds at most two entries, each empty
// or an edge that is_short_edge accepts for tol. The first edge's end vertex
// is merged into its start vertex K; for each edge, in the face on its other
// side (whose surface gets its pole sides re-established) the use becomes an
// empty entry (a straight (u, v) line) or, alone in its loop, the vertex loop
// of K when K lies within 10 tol of a pole of that surface (K then moves onto
// the pole), and is removed otherwise (a loop left empty goes, and a face
// left without loops leaves its solid with delete_solid_face). The edges and
// their curves are deleted, K too when it is left without edges and was not
// moved onto a pole. A face without loops is reported ("Error : face %d has
// no domain - removing\n", error level) and removed all the same. The face
// leaves its solid's list, its surface and the face are deleted, and a solid
// left with one shell and no face is deleted. 0; -1 with nothing changed when
// the face has more than one loop, a loop of more than two entries, an entry
// that is no short edge, or ids outside the block; -1 when a merge or a
// sub-removal fails on the way (the steps before it stay done).
int remove_short_edge_face(gco_data* slots, int32_t num_ents, int32_t face_id, double tol);

// Retrims the edge's curve to its start and end vertex by the curve's kind:
// trim_conic_edge_to_vertices, trim_string_edge_to_vertices or
// trim_pcurve_edge_to_vertices (geometry/edge_curve_vertex_trims.h), whose
// result is returned. -1 when the id is no edge of the block, or its curve is
// missing or of another kind.
int trim_edge_curve_to_vertices(gco_data* slots, int32_t num_ents, int32_t edge_id);

// The parameter interval of an edge on its curve (params[2]: vertid[0],
// then vertid[1]), in the curve's native parameter (a string's point index).
// The curve's range (a pcurve's untrimmed range, a string's 0 to its span
// count) is the first guess; each vertex that projects onto the curve replaces its end. An
// edge whose one vertex stands at both ends of a closed curve runs once
// round it (t1 = t0 + span); ends in reverse order on a closed curve, or on
// an arc or ellipse, are put in order by a period (the curve's span, or
// 2 pi for the conic). 0; -1 with params unwritten when the slot is no edge
// or its curve is missing or has no range.
int edge_curve_end_data(gco_data* slots, int32_t edge_id, double params[2]);

// Takes out a seam edge that its face (both of the edge's faces) uses exactly
// twice, both times in one loop. Two uses side by side in the loop (or first
// and last) are dropped with their (u, v) curves (remove_adjacent_double_edge).
// Otherwise the loop splits in two in its place: the entries before the first
// use followed by those after the second, then the entries between; a part of
// null entries only becomes a vertex loop at the seam's end vertex where it
// lies (the start vertex for the first part when the first use runs along the
// edge, else the end vertex; the other way for the second part). The edge
// leaves its vertices' edge lists ("Inconsistency in vertex %d processing for
// double edge %d\n" at the warning level for a vertex left with no edge that
// no new vertex loop holds) and its slot is deleted; its curve stays. 0, or
// -1 with nothing changed when the edge is no such seam or the loop counts
// cannot grow.
int process_double_edges(gco_data* slots, int32_t edge_id);

// Drops the uses i < k of seam edge edge_id, side by side in loop `domain`
// of its face (or first and last there), with their (u, v) curves; the loop
// is two entries shorter. A vertex of the edge that lists no other edge is
// deleted, the others stop listing it; the edge's slot is deleted. 0, or -1
// with nothing changed when the edge is no seam used at exactly those places.
int remove_adjacent_double_edge(gco_data* slots, int32_t edge_id, int32_t domain, int32_t i, int32_t k);

// Cuts every loop of the face that is a single edge (a closed edge curve that
// starts and ends at one vertex) into two edges: the edge's curve is split in
// the middle (split_gco_curve_in_two), the split point found on the (u, v)
// curves of the edge's uses in this face and in the face on its other side
// (or the other loop of this face for a seam), both uses split there, and a
// new edge on the second half runs from a new vertex at the split point to
// the old edge's end. Each split takes three consecutive slots from *count
// (the curve's second half, the new edge, the new vertex), which must lie
// inside the block's allocated slots past num_ents and be empty; *count then
// advances by 3 (the caller raises num_ents). 0 (also when no loop is a
// single edge); -1 when the face, the count or the room is unusable, or after
// one of the messages at the error level: "Error in curve division for single
// edge domain", "Error in evaluation of single edge curve \n", "Error in
// evaluation of single edge split point\n" (this face; without "\n" for the
// other one), "Failure in splitting of face single edge\n" or "Failure in
// splitting of single edge face\n". A failed split leaves the curve, both
// faces and the three slots as they were before it.
int split_single_edge_loops(gco_block* block, int32_t face_id, int32_t* count);

// Releases the object (by its type), header, attribute and relation lists of
// slots first to first + 2 and leaves them unused.
void free_entity_slots3(gco_block* block, int32_t first);

#endif
