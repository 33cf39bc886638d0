#include "repair/fixups/edge_refit_helpers.h"

#include <cmath>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/face_entry_curves.h"
#include "geometry/lines_planes.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curve.h"

namespace {

double squared_gap(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

}  // namespace

int curve_line_closest_point(void* curve, int32_t curve_type, const double P[3], const double D[3], double X[3],
                             double tol, double* param) {
    if (!curve || !X) return -1;
    curve_object_slot view;
    make_curve_object_slot(curve_type, curve, &view);
    gco_data* slot = &view.slot;
    double foot[3], t = 0, dist = 0;
    if (project_point_on_curve_entity(slot, 0, X, 0.1 * tol, foot, &t, &dist) != 0) return -1;
    for (int k = 0; k < 3; ++k) X[k] = foot[k];
    for (int round = 0; round < 30; ++round) {
        double ct[6];
        if (eval_gco_curve_derivs(slot, 0, 1, &t, 0, ct) != 0) return -1;
        double t1 = 0, t2 = 0, near[3];
        // The closest approach of the curve's tangent line and the line.
        if (line_intersection_3d(ct, ct + 3, P, D, &t1, &t2, near) != 1) return -1;
        if (project_point_on_curve_entity(slot, 0, near, 0.1 * tol, foot, &t, &dist) != 0) return -1;
        const double step = squared_gap(foot, X);
        for (int k = 0; k < 3; ++k) X[k] = foot[k];
        if (param) *param = t;
        if (step < tol * tol) return 0;
    }
    return -1;
}

int curve_iso_line_intersection(void* curve, int32_t curve_type, gco_data* slots, int32_t surface, int32_t iso_type,
                                double uv[2], double point[3], double tol, double* param) {
    if (!curve || !uv || !point || (iso_type != 1 && iso_type != 2)) return -1;
    const int held = iso_type == 1 ? 0 : 1;
    const double h = uv[held];
    for (int pass = 0; pass < 5; ++pass) {
        double record[9], q[2] = {uv[0], uv[1]};
        if (project_point_to_gco_surface(point, slots, surface, 0.01 * tol, 1, 0, record, q) != 0) return -1;
        q[held] = h;
        uv[0] = q[0];
        uv[1] = q[1];
        if (eval_gco_surface_derivs(slots, surface, 1, uv, record) != 0) return -1;
        // Along the line of constant u the surface runs with dS/dv.
        const double* along = iso_type == 1 ? record + 6 : record + 3;
        double X[3] = {point[0], point[1], point[2]}, t = 0;
        if (curve_line_closest_point(curve, curve_type, record, along, X, tol, &t) != 0) return -1;
        if (param) *param = t;
        const double step = squared_gap(X, point);
        for (int k = 0; k < 3; ++k) point[k] = X[k];
        if (step < tol * tol) break;
    }
    return 0;
}

int replace_edge_by_iso_line(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                             int32_t vertex_count) {
    gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t curve = edge->curvid, surface = row.surface_a;
    const int32_t curve_type = slot_entity_type(slots, curve);
    if (curve_type != GCO_CONIC && curve_type != GCO_STRING && curve_type != GCO_PCURVE) return -1;
    double ends3d[6];
    gco_pcurve* image = nullptr;
    if (make_face_edge_uv_pcurve(slots, surface, curve, 1, ends3d, &image) != 0 || !image) return -1;
    if (image->npoints != 2 || !image->points) {
        free_pcurve(&image);
        return -1;
    }
    double end_uv[2][2];
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < 2; ++k) end_uv[e][k] = image->points[4 * e + k] + image->origin[k];
    free_pcurve(&image);
    const double du = std::fabs(end_uv[0][0] - end_uv[1][0]), dv = std::fabs(end_uv[0][1] - end_uv[1][1]);
    int iso_type = 0;
    if (dv > 10 * du) iso_type = 1;
    else if (du > 10 * dv) iso_type = 2;
    else return -1;
    const int held = iso_type == 1 ? 0 : 1, free_coord = 1 - held;
    const double value = 0.5 * (end_uv[0][held] + end_uv[1][held]);
    end_uv[0][held] = end_uv[1][held] = value;

    // Ends off the iso line move along their other edge onto it.
    const int32_t vertex_row_of[2] = {row.start_vertex_row, row.end_vertex_row};
    const int32_t vertex_id_of[2] = {edge->vertid[0], edge->vertid[1]};
    for (int e = 0; e < 2; ++e) {
        double S[3];
        if (eval_gco_surface(slots, surface, 1, end_uv[e], S) != 0) return -1;
        int32_t vid = vertex_id_of[e];
        if (vertex_rows && vertex_row_of[e] >= 0 && vertex_row_of[e] < vertex_count)
            vid = vertex_rows[vertex_row_of[e]].vertex;
        gco_vertex* vertex = slot_object<gco_vertex>(slots, vid, GCO_VERTEX);
        if (!vertex) return -1;
        if (squared_gap(vertex->org, S) <= tol * tol) continue;
        if (vertex->ncurves != 2 || !vertex->edgelist) return -1;
        const int32_t other_edge = vertex->edgelist[0] == row.edge ? vertex->edgelist[1] : vertex->edgelist[0];
        const gco_edge* other = slot_object<gco_edge>(slots, other_edge, GCO_EDGE);
        if (!other) return -1;
        const int32_t other_type = slot_entity_type(slots, other->curvid);
        void* other_curve = slots[other->curvid].entity;
        if (!other_curve) return -1;
        double X[3] = {S[0], S[1], S[2]}, t = 0;
        if (curve_iso_line_intersection(other_curve, other_type, slots, surface, iso_type, end_uv[e], X, 1e-8, &t) != 0)
            return -1;
        if (eval_gco_surface(slots, surface, 1, end_uv[e], S) != 0) return -1;
        for (int k = 0; k < 3; ++k) vertex->org[k] = S[k];
    }

    int32_t new_type = 0;
    void* new_curve = nullptr;
    if (gco_surface_iso_curve(slots, surface, iso_type, value, 0, &new_type, &new_curve) != 0 || !new_curve) return -1;
    free_curve_object(curve_type, slots[curve].entity);
    slots[curve].entity = new_curve;
    slots[curve].header->entity_type = static_cast<uint8_t>(new_type);
    const double a = end_uv[0][free_coord], b = end_uv[1][free_coord];
    // Trimmed keeping the surface's parameter values, so that the extents
    // are the ends' coordinates on the iso line.
    if (a <= b) return trim_gco_curve_to_range(slots, curve, a, b);
    const int status = trim_gco_curve_to_range(slots, curve, b, a);
    reverse_gco_curve(&slots[curve]);
    return status;
}
