// Checks that close every check pass of the solid fix: edges and vertices
// measured again against their surfaces (and, for vertices, their edge
// curves), B-spline surface and curve ranges that stop just short of an edge
// or a vertex widened to reach it, and edges shrunk to nothing between two
// vertices deleted with the driver's tables kept consistent.
#ifndef KW_REPAIR_SOLID_FIX_CHECKS_H
#define KW_REPAIR_SOLID_FIX_CHECKS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Refills the edge rows in the order of edge_ids (keeping their vertex-row
// links), reports the edges that stray more than eps (under the solid-fix
// debug switch) and widens psurface ranges that the edge's (u, v) box
// overshoots by less than 0.01 of the range. 0 when every edge lies within
// eps of its surfaces, 1 when some edge does not (the gap between the
// surfaces alone never counts), -1 when some edge could not be evaluated.
int check_edge_gaps(gco_block* block, int32_t edge_count, double eps, const int32_t* edge_ids,
                    edge_gap_row* rows);

// Measures each vertex against its surfaces and edge curves; a vertex
// farther than eps from one marks its row's state 100. Surface ranges (not
// of planes) and curve extents that the vertex overshoots by less than 0.01
// of the range are widened to it. 1 when some vertex lies too far, else 0.
int check_vertices(gco_data* slots, double eps, int32_t vertex_count, vertex_gap_row* vertex_rows,
                   const edge_gap_row* edge_rows, int32_t edge_count);

// Deletes the open edges shorter than 100 eps (both vertices and the curve's
// midpoint within that of the end vertex) that have a two-surface vertex (or
// reversed end parameters) and whose faces keep more than three edge uses in
// their first loop; the two-surface vertex (else the end vertex) is merged
// into the other. The tables' counts drop and the edge and vertex rows and
// id lists are compacted (cross indices are not renumbered: the driver
// rebuilds the rows from the id lists). 0, or -1 when a vertex row could not
// be grown (the deletions made so far stay, the tables consistent).
int delete_zero_length_edges(gco_block* block, double eps, gap_tables* tables);

#endif
