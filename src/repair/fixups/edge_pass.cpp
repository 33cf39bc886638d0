#include "repair/fixups/edge_pass.h"

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/solid_fix_debug.h"

int check_edge_vertex_distances(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                                int32_t vertex_count, double tol) {
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    const int32_t curve = edge ? edge->curvid : -1;
    int result = 0;
    const int32_t ends[2] = {row.start_vertex_row, row.end_vertex_row};
    for (int32_t r : ends) {
        const gco_vertex* vertex = nullptr;
        int32_t vertex_id = -1;
        if (vertex_rows && r >= 0 && r < vertex_count) {
            vertex_id = vertex_rows[r].vertex;
            vertex = slot_object<gco_vertex>(slots, vertex_id, GCO_VERTEX);
        }
        double foot[3], t = 0, dist = 0;
        if (!edge || !vertex || project_point_on_curve_entity(slots, curve, vertex->org, 0.01 * tol, foot, &t, &dist) != 0) {
            if (fix_solid_debug == 1)
                log_debug("Edge gco id %d curve id %d vertex gco id %d - no projection\n", row.edge, curve, vertex_id);
            result = -1;
            continue;
        }
        if (dist > tol) {
            if (fix_solid_debug == 1)
                log_debug("Edge gco id %d curve id %d vertex gco id %d - dist %.10f\n", row.edge, curve, vertex_id, dist);
            result = -1;
        }
    }
    return result;
}
