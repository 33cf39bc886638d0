// The edge pass's fix for edges tangent over part of their length (edge type 3): a psurface side fitted to its neighbour, the tangent fix, or the intersection refit.
#ifndef KW_REPAIR_FIXUPS_PARTLY_TANGENT_EDGE_FIXES_H
#define KW_REPAIR_FIXUPS_PARTLY_TANGENT_EDGE_FIXES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Fixes the edge of row (a copy) within the edge tolerance tol; the result
// convention of edge_pass.h. Not built yet: traces "fix_edge_type3 not built yet for
// edge %d\n" under the solid-fix debug switch and returns kEdgeFixFailed
// with nothing changed, so that no such edge counts as fixed.
int fix_edge_type3(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows, int32_t vertex_count);

#endif
