// Simple face edges and boundary extensions (see simple_face_edges.h).
#include "repair/simple_face_edges.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_sampled.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_trimming.h"
#include "repair/iso_edge_split.h"

namespace {

// Marks kept in the he_id of a face's slot. A failed face that is tried again changes to the
// retried mark, and goes back to the failed one if it fails once more.
constexpr int32_t kFaceFailed = -9999;
constexpr int32_t kFaceRetried = -9998;

double norm3(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Gives each real edge of the face that lacks a (u, v) curve one sampled from its 3D curve, then
// has complete_face_loops finish the loops. Curves already present are kept, so a repeated call
// only works on the gaps.
int generate_simple_face_edges(gco_data* slots, int32_t face_id) {
    auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr) return -1;
    if (slots[face_id].he_id == kFaceFailed) slots[face_id].he_id = kFaceRetried;
    int32_t total = 0;
    // A loop with a negative edge count adds nothing to the total.
    for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d] > 0 ? face->nedges[d] : 0;
    if (total > 0 && (face->edgeptr == nullptr || face->curvelist == nullptr)) {
        slots[face_id].he_id = kFaceFailed;
        return -1;
    }
    bool failed = false;
    for (int32_t i = 0; i < total; ++i) {
        const int32_t e = face->edgeptr[i];
        // Entries with an id of 0 or below have no edge to sample and are left for
        // complete_face_loops.
        if (e <= 0 || face->curvelist[i] != nullptr) continue;
        const auto* edge = slot_object<gco_edge>(slots, e, GCO_EDGE);
        gco_pcurve* uv = nullptr;
        double ends[6];
        const int32_t sense = face->direction != nullptr ? face->direction[i] : 1;
        if (edge != nullptr && make_edge_uv_curve_sampled(slots, face->surfid, edge->curvid, sense, ends, &uv) == 0) {
            face->curvelist[i] = uv;
            log_info("Simple edge generated for face %d edge data\n", face_id);
        } else {
            // The loop goes on after a failure, so the remaining edges still get their curves; the
            // face is marked once at the end.
            failed = true;
        }
    }
    if (failed) {
        slots[face_id].he_id = kFaceFailed;
        return -1;
    }
    // The degenerate edges and one-vertex loops still without a curve, and
    // the loops aligned with the surface.
    if (complete_face_loops(slots, face_id) != 0) {
        slots[face_id].he_id = kFaceFailed;
        return -1;
    }
    return 0;
}

// Widens the surface a little past the face wherever the face reaches an open surface boundary.
// Returns 1 when a direction was widened, 0 when none needed it and -1 on failure; if v fails, a
// change already made in u stays.
int extend_surface_at_face_bounds(gco_data* slots, int32_t face_id) {
    const auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr) return -1;
    const int32_t surf = face->surfid;
    int32_t pu = 0, pv = 0, uc = 0, vc = 0;
    double poles_range[4] = {0, 0, 0, 0}, range[4] = {0, 0, 0, 0}, box[4];
    surface_param_range(slots, surf, &pu, &pv, poles_range);
    if (check_surface_closed(slots, surf, &uc, &vc, range) != 0) return -1;
    if (face_uv_bounds(face, box) != 0) return -1;
    int moved = 0;
    struct Direction {
        int32_t closed, poles;
        double tol_factor;
        int (*trim)(gco_data*, int32_t, double, double);
    };
    const Direction dirs[2] = {{uc, pu, 1e-8, trim_surface_u_by_type}, {vc, pv, 2e-7, trim_surface_v_by_type}};
    for (int k = 0; k < 2; ++k) {
        if (dirs[k].closed) continue;
        const double start = range[k], end = range[k + 2];
        // The margin h follows the face's own width, not the surface's. A face spanning 0 to 10 on
        // a surface of the same range gets h = 0.0005, so the new range is -0.0005 to 10.0005.
        const double tol = dirs[k].tol_factor * (end - start), h = 5e-5 * (box[k + 2] - box[k]);
        double new_start = start, new_end = end;
        bool change = false;
        // Bit 1 of the pole flags bars widening at the start and bit 2 at the end, so a boundary
        // flagged as a pole stays where it is.
        if (!(dirs[k].poles & 1) && box[k] < start + tol) new_start = box[k] - h, change = true;
        if (!(dirs[k].poles & 2) && box[k + 2] > end - tol) new_end = box[k + 2] + h, change = true;
        if (!change) continue;
        if (dirs[k].trim(slots, surf, new_start, new_end) != 0) return -1;
        moved = 1;
    }
    return moved;
}

// Returns -1 when running the curve on to parameter t would use up nearly all of its speed at that
// end, so that it would stall or turn back. A t inside the extents, or a curve of degree below 3,
// gives 0.
int check_pcurve_extension(const gco_pcurve* c, double t) {
    if (c == nullptr || c->points == nullptr || c->degree < 3 || c->npoints < 3) return 0;
    const int p = c->degree;
    double b = 0, f = 0;
    if (get_pcurve_extents(c, &b, &f) != 0 || !(f - b > 0)) return 0;
    const double* P = c->points;
    const int n = c->npoints;
    const double* A;   // end point
    const double* B;   // its neighbour
    const double* C;   // the next one
    double along;
    if (t < b) {
        A = P, B = P + 4, C = P + 8;
        along = b - t;
    } else if (t > f) {
        A = P + 4 * (n - 1), B = P + 4 * (n - 2), C = P + 4 * (n - 3);
        along = t - f;
    } else {
        return 0;
    }
    // The last three poles give the end's second difference and its last leg, which points
    // outwards. Only when the two oppose each other does the curve slow down as it leaves the end.
    const double second[3] = {A[0] - 2 * B[0] + C[0], A[1] - 2 * B[1] + C[1], A[2] - 2 * B[2] + C[2]};
    const double leg[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
    if (!(dot3(second, leg) < 0)) return 0;
    // The speed lost over the extension is weighed against 95 percent of the end speed, both
    // scaled by the parameter length. For a cubic over 0 to 1 with end poles at 0, 1 and 3 along
    // u, second has length 1 and leg length 1, so 6 * along is compared with 2.85 and extensions
    // beyond 0.475 are refused.
    const double d = norm3(second) * p * (p - 1) * along / (f - b);
    const double s = norm3(leg);
    return d > 0.95 * p * s ? -1 : 0;
}

// Lengthens the curves of the edges meeting at the vertex so that they reach it. An edge whose
// curve cannot be projected onto or measured is skipped, and one that already covers the vertex's
// parameter is left alone.
int extend_vertex_edge_curves(gco_data* slots, int32_t vertex_id) {
    const auto* vertex = slot_object<gco_vertex>(slots, vertex_id, GCO_VERTEX);
    if (vertex == nullptr || vertex->edgelist == nullptr) return 0;
    int status = 0;
    for (int32_t i = 0; i < vertex->ncurves; ++i) {
        const int32_t e = vertex->edgelist[i];
        if (e < 0) continue;
        const auto* edge = slot_object<gco_edge>(slots, e, GCO_EDGE);
        if (edge == nullptr) continue;
        const int32_t c = edge->curvid;
        double foot[3], t = 0, dist = 0, t0 = 0, t1 = 0;
        if (project_point_to_gco_curve(slots, c, vertex->org, foot, &t, &dist) != 0) continue;
        if (get_gco_curve_extents(slots, c, &t0, &t1) != 0) continue;
        const bool is_pcurve = slot_entity_type(slots, c) == GCO_PCURVE;
        if (edge->vertid[0] == vertex_id && t < t0) {
            // The extension goes twice as far as the vertex's foot, which puts the foot inside the
            // new range: with t0 = 0 and t = -0.1 the curve now starts at -0.2.
            const double tn = 2 * t - t0;
            // Where the longer curve would stall, the end pole is set to the vertex position
            // instead and the parameter range is not extended.
            if (is_pcurve && check_pcurve_extension(static_cast<gco_pcurve*>(slots[c].entity), tn) != 0)
                set_pcurve_end_pole(reinterpret_cast<gco_pcurve**>(&slots[c].entity), 0, vertex->org);
            else
                status = set_gco_curve_extents(slots, c, tn, t1);
        } else if (edge->vertid[1] == vertex_id && t > t1) {
            const double tn = 2 * t - t1;
            if (is_pcurve && check_pcurve_extension(static_cast<gco_pcurve*>(slots[c].entity), tn) != 0)
                set_pcurve_end_pole(reinterpret_cast<gco_pcurve**>(&slots[c].entity), 1, vertex->org);
            else
                status = set_gco_curve_extents(slots, c, t0, tn);
        }
    }
    return status;
}
