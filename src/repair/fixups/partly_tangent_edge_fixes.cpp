/*
 * Answers the edge pass for type 3 edges with kEdgeFixFailed, touching neither the slots nor the
 * vertex rows.
 */
#include "repair/fixups/partly_tangent_edge_fixes.h"

#include "base/message_log.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/edge_pass.h"

int fix_edge_type3(gco_data*, double, edge_gap_row row, const vertex_gap_row*, int32_t) {
    if (fix_solid_debug) log_debug("fix_edge_type3 not built yet for edge %d\n", row.edge);
    return kEdgeFixFailed;
}
