// The edge pass's fix for sharp edges (edge type 2): exact plane sections, psurface sides fitted to the other surface, or the curve refitted to the intersection of the two surfaces.
#ifndef KW_REPAIR_FIXUPS_SHARP_EDGE_FIXES_H
#define KW_REPAIR_FIXUPS_SHARP_EDGE_FIXES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Fixes the edge of row (a copy) within the edge tolerance tol; the result
// convention of edge_pass.h. Not built yet: traces "fix_edge_type2 not built yet for
// edge %d\n" under the solid-fix debug switch and returns kEdgeFixFailed
// with nothing changed, so that no such edge counts as fixed.
int fix_edge_type2(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows, int32_t vertex_count);

#endif
