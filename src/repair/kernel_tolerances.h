// Edge and vertex tolerances for tolerant modelling in the solid kernel:
// every edge and vertex of a B-rep solid is measured against the surfaces it
// lies on (the gap rows of gap_rows.h), and the misfit, times 1.1, is
// attached as EDGE_TOL (key 5001, on edges) and VERTEX_TOL (key 5002, on
// vertices). Before the vertices are measured, surface and edge-curve ranges
// that end just short of a vertex are widened to it, so that the vertex
// projects inside them.
//
// Deviations are lengths in model units. With the environment variable
// KWC_PS_EDGES set, every deviation above 1e-9 is logged at the error level
// ("edge %d error %.9f", "vertex %d error %.9f").
#ifndef KW_REPAIR_KERNEL_TOLERANCES_H
#define KW_REPAIR_KERNEL_TOLERANCES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

constexpr int kKernelEdgeTolKey = 5001;     // "EDGE_TOL" on edges
constexpr int kKernelVertexTolKey = 5002;   // "VERTEX_TOL" on vertices

// Measures the solid's edges and vertices and attaches EDGE_TOL and
// VERTEX_TOL (1.1 x deviation). *largest receives the largest deviation
// (before the factor 1.1) when it is larger than what it holds. Returns 0,
// or the negative sum of the table builders' failures; the rows that were
// measured get their attributes even then, rows that could not be measured
// get none.
int set_edge_vertex_tolerances(gco_block* block, int32_t solid, double* largest);

// Widens, for every vertex row, the parameter ranges of its surfaces and
// edge curves that end less than 1% of the range short of the vertex
// (surfaces by at least 2e-6 of the range; planes are never changed); raises
// the row's first distance to the vertex's largest distance from its edge
// curves. Returns 0.
int extend_extents_to_vertices(gco_block* block, int32_t vertex_count, vertex_gap_row* vertex_rows,
                               const edge_gap_row* edge_rows, int32_t edge_count);

// The deviation of an edge row: max(0, gap A, gap B, surface gap); -1 when
// the row was never measured.
double edge_row_deviation(const edge_gap_row& row);

#endif
