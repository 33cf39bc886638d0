// Edge and vertex tolerances for tolerant modelling (see kernel_tolerances.h).
#include "repair/kernel_tolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_trimming.h"
#include "geometry/surface_uv_range.h"

namespace {

// The number of entries of a vertex row that may be read: its surface count,
// never more than the row's arrays hold.
int32_t row_entries(const vertex_gap_row& row) {
    // The outer max turns a negative count into 0, so callers can loop to the result without a
    // check of their own.
    return std::max<int32_t>(0, std::min(row.surface_count, row.slots));
}

// Widens the range [lo, hi] of one direction towards p when p lies outside it
// by less than 1% of the range: to 2e-6 of the range beyond the end when p is
// closer than that, else to p. true with the new range when it changed.
bool widen_to(double p, double r, double* lo, double* hi) {
    if (!(r > 0)) return false;
    // The 1e-11 dead band keeps a point on the end itself from triggering a trim. On a range [0,
    // 1], p = -1e-6 gives a new start of -2e-6, p = -0.005 gives -0.005, and p = -0.02 is too far
    // out and changes nothing.
    if (p < *lo - 1e-11 && p > *lo - 0.01 * r) {
        *lo = p > *lo - 2e-6 * r ? *lo - 2e-6 * r : p;
        return true;
    }
    if (p > *hi + 1e-11 && p < *hi + 0.01 * r) {
        *hi = p < *hi + 2e-6 * r ? *hi + 2e-6 * r : p;
        return true;
    }
    return false;
}

// Projects P onto the surface and widens u and v independently when the foot falls just outside
// the range. A failed projection leaves the surface alone, and so does an empty slot or a plane.
void extend_surface_to_point(gco_data* slots, int32_t surf, const double P[3]) {
    const int32_t type = slot_entity_type(slots, surf);
    if (type == 0 || type == GCO_PLANE) return;
    double range[4] = {0, 0, 1, 1};
    get_surface_uv_range(slots, surf, range);
    double record[9] = {0}, uv[2] = {0, 0};
    if (project_point_to_gco_surface(P, slots, surf, 1e-7, 0, 0, record, uv) != 0) return;
    double u0 = range[0], u1 = range[2];
    if (widen_to(uv[0], range[2] - range[0], &u0, &u1)) trim_surface_u_by_type(slots, surf, u0, u1);
    // The v test uses the foot and range read before any u trim, so the two directions do not
    // influence each other. The range array is ordered u start, v start, u end, v end.
    double v0 = range[1], v1 = range[3];
    if (widen_to(uv[1], range[3] - range[1], &v0, &v1)) trim_surface_v_by_type(slots, surf, v0, v1);
}

// Widens the curve's extents to the vertex at P; the vertex's distance from
// the curve raises *distance.
void extend_curve_to_point(gco_data* slots, int32_t curve, const double P[3], double* distance) {
    double t0 = 0, t1 = 0;
    if (get_gco_curve_extents(slots, curve, &t0, &t1) != 0) return;
    double foot[3] = {0, 0, 0}, t = 0, d = 0;
    if (project_point_to_gco_curve(slots, curve, P, foot, &t, &d) != 0) return;
    // Recorded before any decision about widening, so the vertex's distance counts even when the
    // extents stay as they are.
    if (distance && d > *distance) *distance = d;
    const double m = 0.01 * (t1 - t0);
    if (!(m > 0)) return;
    // Near an end the foot is refined by one first-order step along the tangent, which can carry t
    // past the extents, where the tests below look for it. With a derivative of (2, 0, 0) and P
    // lying 0.01 ahead of the foot in x, t grows by 0.01 * 2 / 4 = 0.005.
    if (std::fabs(t - t0) < m || std::fabs(t - t1) < m) {
        double cd[6] = {0, 0, 0, 0, 0, 0};
        if (eval_gco_curve_derivs(slots, curve, 1, &t, 0, cd) == 0) {
            const double dd = cd[3] * cd[3] + cd[4] * cd[4] + cd[5] * cd[5];
            // A nearly vanishing derivative would blow up the quotient, so t then stays at the
            // projected parameter.
            if (dd > 1e-9)
                t += ((P[0] - cd[0]) * cd[3] + (P[1] - cd[1]) * cd[4] + (P[2] - cd[2]) * cd[5]) / dd;
        }
    }
    // Only an overshoot smaller than 1% of the range widens the curve, and only at the end it
    // passes; a t inside the extents changes nothing.
    if (t0 - m < t && t < t0)
        set_gco_curve_extents(slots, curve, t, t1);
    else if (t1 < t && t < t1 + m)
        set_gco_curve_extents(slots, curve, t0, t);
}

// The deviation of a vertex row, or -1 when nothing of it was measured.
double vertex_row_deviation(const vertex_gap_row& row, const edge_gap_row* edge_rows, int32_t edge_count) {
    if (row.failed) return -1;
    double deviation = 0;
    const int32_t n = row_entries(row);
    for (int32_t i = 0; i < n; ++i) {
        if (row.distances && row.distances[i] > deviation) deviation = row.distances[i];
        const int32_t e = row.edge_rows ? row.edge_rows[i] : -1;
        // An unmeasured edge yields -1, which can never win against a deviation that starts at 0.
        if (e >= 0 && e < edge_count) deviation = std::max(deviation, edge_row_deviation(edge_rows[e]));
    }
    return deviation;
}

}  // namespace

double edge_row_deviation(const edge_gap_row& row) {
    // A negative gap_a is the mark of an unmeasured row. Negative values in the other gaps are
    // simply ignored, because d starts at 0.
    if (row.gap_a < 0) return -1;
    double d = 0;
    if (row.gap_a > d) d = row.gap_a;
    if (row.gap_b > d) d = row.gap_b;
    if (row.surface_gap > d) d = row.surface_gap;
    return d;
}

int extend_extents_to_vertices(gco_block* block, int32_t vertex_count, vertex_gap_row* vertex_rows,
                               const edge_gap_row* edge_rows, int32_t edge_count) {
    if (!block || !block->gco_data || !vertex_rows) return 0;
    gco_data* slots = block->gco_data;
    for (int32_t r = 0; r < vertex_count; ++r) {
        vertex_gap_row& row = vertex_rows[r];
        const auto* vertex = slot_object<gco_vertex>(slots, row.vertex, GCO_VERTEX);
        if (!vertex) continue;
        const double* P = vertex->org;
        const int32_t n = row_entries(row);
        for (int32_t i = 0; i < n && row.surfaces; ++i) extend_surface_to_point(slots, row.surfaces[i], P);
        // Edge entries are bounded by the vertex's own curve count as well as by the row, since a
        // row can list more surfaces than the vertex has curves.
        const int32_t m = std::min(n, vertex->ncurves);
        for (int32_t i = 0; i < m && row.edge_rows; ++i) {
            const int32_t e = row.edge_rows[i];
            if (e < 0) {
                log_debug("ERROR : vertex_data[%d].edges[%d] = %d\n", r, i, e);
                continue;
            }
            if (e >= edge_count || !edge_rows) continue;
            const auto* edge = slot_object<gco_edge>(slots, edge_rows[e].edge, GCO_EDGE);
            if (!edge) continue;
            // The curve distance goes into the row's first entry, from where vertex_row_deviation
            // picks it up as part of the maximum.
            extend_curve_to_point(slots, edge->curvid, P, row.distances && row.slots > 0 ? &row.distances[0] : nullptr);
        }
    }
    return 0;
}

int set_edge_vertex_tolerances(gco_block* block, int32_t solid, double* largest) {
    const bool log_deviations = std::getenv("KWC_PS_EDGES") != nullptr;
    gap_tables t;
    int result = build_gap_tables(block, solid, &t);
    // Must run before the vertex loop below, because it raises the distances that loop reads. It
    // is skipped when the tables are incomplete, while both loops still process whatever rows
    // exist.
    if (result == 0) extend_extents_to_vertices(block, t.vertex_count, t.vertices, t.edges, t.edge_count);
    double worst = 0;
    gco_data* slots = block ? block->gco_data : nullptr;
    for (int32_t i = 0; i < t.edge_count && t.edges; ++i) {
        edge_gap_row& row = t.edges[i];
        const double deviation = edge_row_deviation(row);
        if (deviation < 0) continue;  // not measured: no attribute rather than a false 0
        // Storing the maximum back does not alter later results: edge_row_deviation returns the
        // same value when the vertex loop asks for this edge again.
        row.surface_gap = deviation;
        worst = std::max(worst, deviation);
        if (log_deviations && deviation > 1e-9) log_error("edge %d error %.9f\n", row.edge, deviation);
        // Gaps of 0.002, 0.003 and 0.001 give a deviation of 0.003 and an attribute of 0.0033,
        // while worst keeps the plain 0.003.
        add_double_attribute(slots, row.edge, kKernelEdgeTolKey, "EDGE_TOL", 1.1 * deviation);
    }
    for (int32_t i = 0; i < t.vertex_count && t.vertices; ++i) {
        const vertex_gap_row& row = t.vertices[i];
        const double deviation = vertex_row_deviation(row, t.edges, t.edge_count);
        if (deviation < 0) continue;
        if (log_deviations && deviation > 1e-9) log_error("vertex %d error %.9f\n", row.vertex, deviation);
        add_double_attribute(slots, row.vertex, kKernelVertexTolKey, "VERTEX_TOL", 1.1 * deviation);
        worst = std::max(worst, deviation);
    }
    free_gap_tables(&t);
    // The caller's value is only ever raised, so one variable can gather the maximum over several
    // solids if it is initialised first.
    if (largest && worst > *largest) *largest = worst;
    return result;
}
