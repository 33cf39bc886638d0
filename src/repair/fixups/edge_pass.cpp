/*
 * Checks an edge row against the block and resolves it into the entities it names. The distance
 * check projects each end vertex onto the edge's curve and compares the gap with a tolerance,
 * while the row view gathers edge, curve, type and vertices in one struct.
 */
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
        // The order of the tests matters: vertex->org is read only once the vertex is known to
        // exist. A missing edge leaves curve at -1, which the trace then shows.
        if (!edge || !vertex || project_point_on_curve_entity(slots, curve, vertex->org, 0.01 * tol, foot, &t, &dist) != 0) {
            if (fix_solid_debug == 1)
                log_debug("Edge gco id %d curve id %d vertex gco id %d - no projection\n", row.edge, curve, vertex_id);
            result = -1;
            // The loop goes on after a failure so that both ends are examined and traced in one
            // call.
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

bool view_edge_row(gco_data* slots, int32_t edge_row, const edge_vertex_rows& rows, edge_row_view* v) {
    if (!rows.edges || !rows.vertices || edge_row < 0 || edge_row >= rows.edge_count) return false;
    const edge_gap_row& r = rows.edges[edge_row];
    // Fields are filled as they are resolved, so after a false return the view can hold a mix of
    // new and earlier values.
    v->edge = slot_object<gco_edge>(slots, r.edge, GCO_EDGE);
    if (!v->edge) return false;
    v->curve = v->edge->curvid;
    v->type = slot_entity_type(slots, v->curve);
    v->row_of[0] = r.start_vertex_row;
    v->row_of[1] = r.end_vertex_row;
    for (int e = 0; e < 2; ++e) {
        if (v->row_of[e] < 0 || v->row_of[e] >= rows.vertex_count) return false;
        v->vertex[e] = slot_object<gco_vertex>(slots, rows.vertices[v->row_of[e]].vertex, GCO_VERTEX);
        if (!v->vertex[e]) return false;
    }
    return true;
}
