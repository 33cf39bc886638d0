// Edge refits after a fillet-block or ring solve has moved an arc surface
// of revolution: an edge it shares with a straight member (a cylinder or
// cone srev, or a tabulated cylinder swept from a conic) becomes the
// member's circle at the station of the block point, its vertices moved
// onto it; on the three-edge face of a single-member block the two other
// edges follow the moved vertices (a B-spline by shifting its control
// points, an arc re-centred at the block centre).
//
// Vertex rows as in the solvers (gap_rows.h): ctype 0 free, 1 on one curve,
// 2 fixed (here: on the two curves through the corner), 3 on two curves, 4
// fixed on two surfaces by the corner step. Results 0 or -1; traces at the
// debug level under the solid-fix debug switch.
#ifndef KW_REPAIR_FIXUPS_FILLET_BLOCK_EDGE_REFITS_H
#define KW_REPAIR_FIXUPS_FILLET_BLOCK_EDGE_REFITS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/fixups/edge_pass.h"
#include "repair/gap_rows.h"

// The tables a refit reads and writes.
using fillet_edge_rows = edge_vertex_rows;

// The circle runs from the start vertex to the end vertex; an edge with one
// vertex at both ends gets the whole circle.
int refit_srev_type10_edge(gco_data* slots, int32_t member, int32_t edge_row, const double Q[3],
                           const fillet_edge_rows& rows);

int refit_srev_type10s_edges(gco_data* slots, int32_t edge_row1, int32_t edge_row2, int32_t corner_row,
                             const double Q[3], const fillet_edge_rows& rows);

#endif
