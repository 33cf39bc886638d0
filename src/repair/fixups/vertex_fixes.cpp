#include "repair/fixups/vertex_fixes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/intersection_massage.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/psurface_sides.h"

namespace {

double squared(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

}  // namespace

int fix_vertex_three_surfaces(gco_data* slots, const int32_t surfaces[3], double point[3], double distances[3],
                              double tol) {
    if (!surfaces || !point) return -1;
    double P[3] = {point[0], point[1], point[2]};
    double uv[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    double feet[3][3];
    bool have_feet = false, converged = false;
    for (int round = 0; round < 50 && !converged; ++round) {
        double N[3][3], rec[9];
        bool failed = false;
        for (int s = 0; s < 3 && !failed; ++s) {
            if (project_point_to_gco_surface(P, slots, surfaces[s], 1e-9, round > 0 ? 1 : 0, 0, rec, uv[s]) != 0 ||
                unit_cross_product(rec + 3, rec + 6, N[s], 1e-9) != 0) {
                failed = true;
                break;
            }
            for (int k = 0; k < 3; ++k) feet[s][k] = rec[k];
        }
        if (failed) break;
        have_feet = true;
        double X[3];
        if (intersect_three_planes(feet[0], N[0], feet[1], N[1], feet[2], N[2], X) == 0) {
            const double move = squared(X, P);
            for (int k = 0; k < 3; ++k) P[k] = X[k];
            if (move < 1e-18) converged = true;
        } else {
            // Tangent planes that cannot be cut: the point stands when it
            // already lies on all three surfaces.
            converged = squared(P, feet[0]) <= tol * tol && squared(P, feet[1]) <= tol * tol &&
                        squared(P, feet[2]) <= tol * tol;
            break;
        }
    }
    if (!have_feet) return -1;
    double dist[3];
    for (int s = 0; s < 3; ++s) dist[s] = std::sqrt(squared(P, feet[s]));
    if (distances)
        for (int s = 0; s < 3; ++s) distances[s] = dist[s];
    if (!converged && (dist[0] > tol || dist[1] > tol || dist[2] > tol)) return -1;
    for (int k = 0; k < 3; ++k) point[k] = P[k];
    return 0;
}

int fix_vertex_three_surfaces_default(gco_data* slots, const int32_t surfaces[3], double point[3]) {
    return fix_vertex_three_surfaces(slots, surfaces, point, nullptr, 1e-9);
}

void move_psurf_corner_to_point(gco_data* slots, int32_t surface, const double point[3], int32_t corner) {
    gco_psurface* s = slot_object<gco_psurface>(slots, surface, GCO_PSURFACE);
    if (!s || !point || corner < 1 || corner > 4 || !s->rows || s->ncols < 1 || s->nrows < 1) return;
    double corners[12];
    if (psurface_corner_points(s, corners) != 0) return;
    const double own = squared(point, corners + 3 * (corner - 1));
    for (int c = 0; c < 4; ++c)
        if (squared(point, corners + 3 * c) < own) return;
    const double* Q = corners + 3 * (corner - 1);
    const double D[3] = {point[0] - Q[0], point[1] - Q[1], point[2] - Q[2]};
    const int nc = s->ncols, nr = s->nrows;
    const int row0 = corner <= 2 ? 0 : nr - 1, col0 = (corner == 1 || corner == 3) ? 0 : nc - 1;
    const int drow = row0 == 0 ? 1 : -1, dcol = col0 == 0 ? 1 : -1;
    auto shift = [&](int r, int c, double f) {
        double* p = s->rows[r] + 4 * c;
        for (int k = 0; k < 3; ++k) p[k] += f * D[k];
    };
    shift(row0, col0, 1.0);
    if (nc > 3) shift(row0, col0 + dcol, 0.5);
    if (nc > 4) shift(row0, col0 + 2 * dcol, 0.25);
    if (nr > 3) shift(row0 + drow, col0, 0.5);
    if (nr > 4) shift(row0 + 2 * drow, col0, 0.25);
    if (nc > 3 && nr > 3) shift(row0 + drow, col0 + dcol, 0.5);
    free_knot_line_cache(&s->knot_lines);
}

int refit_edge_curve_to_intersection(gco_data* slots, double tol, const edge_gap_row& row,
                                     const vertex_gap_row* vertex_rows, int32_t vertex_count) {
    if (replace_edge_by_iso_line(slots, tol, row, vertex_rows, vertex_count) == 0) return 0;
    gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t id = edge->curvid;
    const int32_t type = slot_entity_type(slots, id);
    gco_pcurve* pc = nullptr;
    if (type == GCO_CONIC) {
        if (conic_to_nurbs_pcurve(static_cast<gco_conic*>(slots[id].entity), &pc) != 0 || !pc) return -1;
        gco_conic* old = static_cast<gco_conic*>(slots[id].entity);
        free_conic(&old);
    } else if (type == GCO_STRING) {
        if (string_to_pcurve(static_cast<gco_string*>(slots[id].entity), &pc) != 0 || !pc) return -1;
        gco_string* old = static_cast<gco_string*>(slots[id].entity);
        free_string(&old);
    } else if (type == GCO_PCURVE) {
        pc = static_cast<gco_pcurve*>(slots[id].entity);
    } else {
        return -1;
    }
    slots[id].entity = pc;
    slots[id].header->entity_type = GCO_PCURVE;
    if (trim_pcurve(&pc) != 0 || !pc) {
        slots[id].entity = pc;
        return -1;
    }
    slots[id].entity = pc;
    const gco_vertex* v0 = slot_object<gco_vertex>(slots, edge->vertid[0], GCO_VERTEX);
    const gco_vertex* v1 = slot_object<gco_vertex>(slots, edge->vertid[1], GCO_VERTEX);
    const int n = pc->npoints, p = pc->degree;
    if (!v0 || !v1 || n < 2 || p < 1 || !pc->points || !pc->knots) return -1;
    const int nk = n + p - 1;
    double* points = static_cast<double*>(std::malloc(sizeof(double) * 3 * n));
    double* weights = static_cast<double*>(std::malloc(sizeof(double) * n));
    double* knots = static_cast<double*>(std::malloc(sizeof(double) * nk));
    if (!points || !weights || !knots) {
        std::free(points);
        std::free(weights);
        std::free(knots);
        return -1;
    }
    int rational = 0;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) points[3 * i + k] = pc->points[4 * i + k] + pc->origin[k];
        weights[i] = pc->points[4 * i + 3];
        if (std::fabs(weights[i] - weights[0]) > 1e-7) rational = 1;
    }
    for (int k = 0; k < 3; ++k) {
        points[k] = v0->org[k];
        points[3 * (n - 1) + k] = v1->org[k];
    }
    std::memcpy(knots, pc->knots, sizeof(double) * nk);
    const int status = massage_point_to_intersection(slots, row.surface_a, -1, pc, tol, n, p, knots, points, weights,
                                                     rational, 0);
    std::free(points);
    std::free(weights);
    std::free(knots);
    return status;
}
