// Edge removal from the loops of faces and the edge-curve services around it,
// as the short-edge repairs use them.
#ifndef KW_GEOMETRY_FACE_DOMAINS_H
#define KW_GEOMETRY_FACE_DOMAINS_H

#include <cstdint>

#include "gco/gco_block.h"

// Takes edge edge_id out of the loops of its faces (each entry naming it goes,
// with its (u, v) curve) and merges its vertex vertex_id, which must be the
// edge's vertid[0], into its other vertex: every other edge of vertex_id
// then ends at the kept vertex, which lists them instead of the removed
// edge. The edge, its curve and vertex_id are freed. 0; -1 when the slots are
// not an edge and its first vertex (nothing changes then).
int remove_face_domains(gco_data* slots, int32_t edge_id, int32_t vertex_id);

// Removes a face bounded by at most two short edges, merging their end
// vertices and unlinking the edges. 0 on success.
// Not built yet: reports that at debug level and changes nothing (-1).
int remove_short_edge_face(gco_data* slots, int32_t face_id, double tol);

// Sets the edge curve's extents to the parameters of its two vertices
// projected onto it. 0 on success.
// Not built yet: reports that at debug level and changes nothing (-1).
int trim_edge_curve_to_vertices(gco_data* slots, int32_t edge_id, double tol);

// The curve parameters of the edge's two vertices (params[2]: vertid[0],
// then vertid[1]), each vertex projected onto the edge's curve; a closed
// edge (one vertex at both ends) gives its curve's range. 0; -1 with
// params unwritten when the slot is no edge, its curve or a vertex is
// missing, or a projection fails.
int edge_curve_end_data(gco_data* slots, int32_t edge_id, double params[2]);

// 0 when the solid is acceptably defined (or validation is switched off),
// non-zero otherwise.
// Not built yet: reports that at debug level and gives 0 (the solid is taken
// as it is).
int validate_solid(gco_data* slots, int32_t solid_id);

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

// Divides the curve of each single-entry loop of the face in two, taking new
// ids from *next. 0 on success.
// Not built yet: reports that at debug level and changes nothing (-1).
int split_single_edge_loops(gco_data* slots, int32_t face_id, int32_t* next);

#endif
