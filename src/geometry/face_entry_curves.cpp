// Entry curves of a face (see the header).
#include "geometry/face_entry_curves.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "geometry/curve_entity_length.h"
#include "geometry/loop_wrap_direction.h"
#include "geometry/surface_param_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/edge_uv_curve.h"
#include "geometry/edge_uv_projection.h"
#include "geometry/edge_uv_sampled.h"
#include "geometry/edge_uv_string_fit.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/curve_inversion_support.h"

namespace {

// A vertex lies on a pole side when each coordinate is this near its point.
constexpr double kVertexOnPole = 0.001;
// A null-geometry edge whose gap (|du| + |dv|) is below this is removed.
constexpr double kSmallestGap = 1e-7;
// A line along a pole side may run at most this many periods.
constexpr double kOvershoot = 1.01;
// Neighbour ends within this of a pole side (in its coordinate) lie on it.
constexpr double kOnSide = 0.001;
// Corner moves: below this fraction of the curve length and of the end leg.
constexpr double kMoveOfLength = 0.1;
constexpr double kMoveOfLeg = 0.2;

// squared_distance gives the square, so the root is taken here to compare with lengths and
// tolerances.
double dist3(const double* a, const double* b) { return std::sqrt(squared_distance(a, b)); }

// Length of the control-polygon leg at the start (end 0) or end (end 1).
double end_leg(const gco_pcurve* pc, int end) {
    // Control points take four doubles each. Both ends of the leg are stored relative to the same
    // origin, so the origin drops out of the distance. The curve needs at least two points, which
    // the caller checks before it gets here.
    const double* p = pc->points;
    const int32_t n = pc->npoints;
    const double* a = end == 0 ? p : p + 4 * (n - 1);
    const double* b = end == 0 ? p + 4 : p + 4 * (n - 2);
    return dist3(a, b);
}

// The control point at the start (end 0) or end (end 1) moved onto P (given
// with the origin).
void move_end(gco_pcurve* pc, int end, const double P[3]) {
    double* q = end == 0 ? pc->points : pc->points + 4 * (pc->npoints - 1);
    // Points are stored without the origin, so it is taken off first: P = 12 with an origin of 10
    // is stored as 2. The fourth value of the point is left as it was.
    for (int k = 0; k < 3; ++k) q[k] = P[k] - pc->origin[k];
}

}  // namespace

int make_edge_curve(gco_data* slots, int32_t surf, int32_t curve, int32_t direction, double tol, double ends[6],
                    gco_pcurve** out) {
    const int32_t type = slot_entity_type(slots, curve);
    switch (type) {
        case GCO_CONIC: return make_edge_uv_curve_general_tol(slots, surf, curve, direction, tol, ends, out);
        case GCO_STRING:
            // A failed fit is not an error yet; the general route then gets the same arguments and
            // its status is the one returned.
            if (make_string_edge_uv_curve_fit(slots, surf, curve, direction, ends, out) == 0) return 0;
            return make_edge_uv_curve_general_tol(slots, surf, curve, direction, tol, ends, out);
        case GCO_PCURVE: return make_edge_uv_curve_pcurve_tol(slots, surf, curve, direction, tol, ends, out);
        default:
            log_error("Error in creation of edge curve ");
            log_continue("- unsupported curve type %d\n", type);
            return -1;
    }
}

int make_face_edge_uv_pcurve(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                             gco_pcurve** out) {
    const int32_t type = slot_entity_type(slots, curve);
    switch (type) {
        case GCO_CONIC: return make_edge_uv_curve_general(slots, surf, curve, sense, ends, out);
        case GCO_STRING:
            if (make_string_edge_uv_curve_fit(slots, surf, curve, sense, ends, out) == 0) return 0;
            return make_edge_uv_curve_general(slots, surf, curve, sense, ends, out);
        case GCO_PCURVE: {
            const int status = make_edge_uv_curve_pcurve(slots, surf, curve, sense, ends, out);
            if (status == 0) return 0;
            // The sampled route is tried only after the pcurve route failed. If it fails too, the
            // caller gets the pcurve route's status, not this one.
            if (make_edge_uv_curve_sampled(slots, surf, curve, sense, ends, out) != 0) return status;
            log_info("  - Alternate method OK, ignore last error(s)\n");
            return 0;
        }
        default:
            log_error("Error in creation of edge curve ");
            log_error("- unsupported curve type %d\n", type);
            return -1;
    }
}

// Works by putting an edited copy into the curve's slot for the length of one call, because the
// general route finds its curve through slots. Everything that can rule the retry out cheaply is
// tested before the copy is made.
int make_edge_curve_at_poles(gco_data* slots, int32_t surf, int32_t curve, int32_t direction, double snap,
                             double tol, double ends[6], gco_pcurve** out) {
    if (slot_entity_type(slots, curve) != GCO_PCURVE) return -1;
    int32_t pu = 0, pv = 0;
    double R[4] = {0, 0, 0, 0};
    surface_param_range(slots, surf, &pu, &pv, R);
    if (pu == 0 && pv == 0) return -1;

    gco_pcurve* stored = static_cast<gco_pcurve*>(slots[curve].entity);
    int32_t found = 0;
    double t[2] = {0, 0};
    // Only a single crossing gives a part to trim to. With any other result t is refilled with the
    // full extents, so C below holds the 3D ends of whichever stretch is used.
    const bool part = find_curve_params_at_poles(slots, surf, curve, pu, pv, tol, &found, t) == 0 && found == 1;
    if (!part && get_pcurve_extents(stored, &t[0], &t[1]) != 0) return -1;
    double C[6], corner[6];
    // Two corners are enough: a collapsed side is one 3D point, the low corner (R[0], R[1]) lies
    // on both low sides and the high corner (R[2], R[3]) on both high ones.
    const double corners_uv[4] = {R[0], R[1], R[2], R[3]};
    if (eval_pcurve(stored, 2, t, 0, C) != 0 || eval_gco_surface(slots, surf, 2, corners_uv, corner) != 0) return -1;
    bool near = false;
    for (int c = 0; c < 2; ++c)
        for (int e = 0; e < 2; ++e)
            if (dist3(corner + 3 * c, C + 3 * e) < snap) near = true;
    // With neither end near a corner no end could be moved, so the retry does not apply.
    if (!near) return -1;

    gco_pcurve* copy = copy_pcurve(&stored);
    if (copy == nullptr) return -1;
    slots[curve].entity = copy;
    // Once the slot holds the copy, each return has to go through here, or the slot would keep
    // pointing at the copy and the stored curve would be lost. The copy is captured by reference,
    // so the trimmed curve, or null after a failed trim, is what gets tested and freed.
    auto put_back = [&](int status) {
        slots[curve].entity = stored;
        if (copy != nullptr) free_pcurve(&copy);
        return status;
    };
    if (part) {
        copy->extents[0] = t[0];
        copy->extents[1] = t[1];
        copy->trim_flag = 1;
        if (trim_pcurve(&copy) != 0 || copy == nullptr) return put_back(-1);
        // The trim takes the address of the pointer and may replace the curve, so the slot is set
        // again.
        slots[curve].entity = copy;
    }
    double L = 0.0;
    // The length is measured through the slot and so belongs to the trimmed copy. The point count
    // is tested first because end_leg reads two points.
    if (copy->points == nullptr || copy->npoints < 2 || gco_curve_length(slots, curve, &L) != 0) return put_back(-1);
    for (int c = 0; c < 2; ++c)
        for (int e = 0; e < 2; ++e) {
            const double d = dist3(corner + 3 * c, C + 3 * e);
            // All three limits must hold, so that a move cannot bend a short curve or a short end
            // leg noticeably. With snap 0.01, L = 0.08 and a leg of 0.03 the limits are 0.01,
            // 0.008 and 0.006: an end at distance 0.005 moves, one at 0.007 stays.
            if (d < snap && d < kMoveOfLength * L && d < kMoveOfLeg * end_leg(copy, e)) move_end(copy, e, corner + 3 * c);
        }
    // The argument is evaluated before put_back runs, so the route still sees the copy in the
    // slot.
    return put_back(make_edge_uv_curve_general_tol(slots, surf, curve, direction, tol, ends, out));
}

int make_vertex_loop(gco_data* slots, int32_t surf, int32_t vertex, gco_pcurve** out) {
    int32_t pu = 0, pv = 0;
    double R[4] = {0, 0, 0, 0};
    surface_param_range(slots, surf, &pu, &pv, R);
    // A vertex loop stands for one collapsed side, so exactly one direction must have poles; none
    // or both leaves no clear side to draw along.
    if (pu == 0 && pv == 0) {
        log_error("Error in definition of vertex loop for non-degenerate surface\n");
        return -1;
    }
    if (pu != 0 && pv != 0) {
        log_error("Error in definition of vertex loop for doubly--degenerate surface\n");
        return -1;
    }
    // Candidate sides (from, to), counter-clockwise along the domain boundary.
    const double umin[4] = {R[0], R[3], R[0], R[1]}, vmin[4] = {R[0], R[1], R[2], R[1]};
    // For the range (0, 0, 2, 1) the sides run vmin (0,0) to (2,0), umax (2,0) to (2,1), vmax
    // (2,1) to (0,1) and umin (0,1) to (0,0). Swapping the ends of one would reverse the loop.
    const double umax[4] = {R[2], R[1], R[2], R[3]}, vmax[4] = {R[2], R[3], R[0], R[3]};
    const double* side[2] = {nullptr, nullptr};
    int count = 0;
    // Code 1 names the low side, 2 the high side and 3 both. Low is stored before high, and the
    // points evaluated below rely on that order.
    if (pu == 1) side[count++] = umin;
    else if (pv == 1) side[count++] = vmin;
    else if (pu == 2) side[count++] = umax;
    else if (pv == 2) side[count++] = vmax;
    else {
        side[count++] = pu == 3 ? umin : vmin;
        side[count++] = pu == 3 ? umax : vmax;
    }
    // One point per candidate: its start, or the corners for code 3.
    double uv[4], S[6];
    if (count == 1) {
        uv[0] = side[0][0];
        uv[1] = side[0][1];
    } else {
        // The low corner lies on side[0] and the high corner on side[1], so point c of S belongs
        // to candidate c.
        uv[0] = R[0], uv[1] = R[1], uv[2] = R[2], uv[3] = R[3];
    }
    if (eval_gco_surface(slots, surf, count, uv, S) != 0) {
        log_error("Error in evaluation of surface point\n");
        return -1;
    }
    if (slot_entity_type(slots, vertex) != GCO_VERTEX) {
        log_error("Error in position of vertex on degenerate surface\n");
        return -1;
    }
    const double* org = static_cast<const gco_vertex*>(slots[vertex].entity)->org;
    // The first side that matches wins, so the low side is taken if the vertex is near both
    // points.
    for (int c = 0; c < count; ++c) {
        const double* P = S + 3 * c;
        if (std::fabs(org[0] - P[0]) < kVertexOnPole && std::fabs(org[1] - P[1]) < kVertexOnPole &&
            std::fabs(org[2] - P[2]) < kVertexOnPole) {
            gco_pcurve* line = nullptr;
            if (create_uv_line(side[c][0], side[c][1], side[c][2], side[c][3], &line) == nullptr) return -1;
            *out = line;
            return 0;
        }
    }
    log_error("Error in position of vertex on degenerate surface\n");
    return -1;
}

int make_degenerate_edge_curve(gco_data* slots, int32_t face_id, int32_t d, int32_t k, int32_t i) {
    if (slot_entity_type(slots, face_id) != GCO_FACE) return -1;
    gco_face* face = static_cast<gco_face*>(slots[face_id].entity);
    if (face->nedges == nullptr || face->curvelist == nullptr || d < 0 || d >= face->ndom) return -1;
    int32_t start = 0;
    for (int32_t j = 0; j < d; ++j) start += face->nedges[j];
    const int32_t n = face->nedges[d];
    // The entry arrays run through all loops without a break, so i must equal the counts of the
    // earlier loops plus k. An index that has gone stale after a removal is turned away here.
    if (n < 1 || k < 0 || k >= n || i != start + k) return -1;
    int32_t prev = k == 0 ? start + n - 1 : i - 1;
    int32_t next = k == n - 1 ? start : i + 1;
    // A lone entry in the first loop has no neighbours of its own and borrows the second loop's
    // last and first curves. With counts {1, 4}, prev is 4 and next is 1. In other single-entry
    // loops prev and next are the entry itself, which then needs a curve already.
    if (n == 1 && d == 0 && i == 0 && face->ndom > 1 && face->nedges[1] > 0) {
        const int32_t s1 = face->nedges[0];
        prev = s1 + face->nedges[1] - 1;
        next = s1;
    }
    const gco_pcurve* pc_prev = face->curvelist[prev];
    const gco_pcurve* pc_next = face->curvelist[next];
    if (pc_prev == nullptr || pc_next == nullptr) return -1;
    double e_prev[6], e_next[6];
    if (pcurve_end_points(pc_prev, e_prev) != 0 || pcurve_end_points(pc_next, e_next) != 0) return -1;
    // End points come as two 3D triples, start then end, with u and v in the first two places. The
    // line thus runs from where the previous curve stops to where the next one starts.
    double A[2] = {e_prev[3], e_prev[4]}, B[2] = {e_next[0], e_next[1]};
    if (!std::isfinite(A[0]) || !std::isfinite(A[1]) || !std::isfinite(B[0]) || !std::isfinite(B[1])) return -1;

    int32_t pu = 0, pv = 0, uc = 0, vc = 0;
    double R[4] = {0, 0, 0, 0};
    surface_param_range(slots, face->surfid, &pu, &pv, R);
    if (check_surface_closed(slots, face->surfid, &uc, &vc, R) != 0) return -1;
    if ((pu == 0 && pv == 0) || (pu != 0 && pv != 0)) return -1;

    // Matching against a pole side works on the neighbours' ends as found;
    // a single-entry loop falls back to the whole side.
    const double A0[2] = {A[0], A[1]}, B0[2] = {B[0], B[1]};
    bool matched = false, found = false;
    // fixed: the coordinate held on the side (0 u, 1 v); towards: the way the
    // free coordinate runs along the side (+1 larger, -1 smaller).
    auto along = [&](int fixed, double side_value, int towards, double P) {
        const int fr = 1 - fixed;
        // Both neighbour ends must lie on the side, otherwise the line would leave the pole.
        if (!(std::fabs(A0[fixed] - side_value) < kOnSide && std::fabs(B0[fixed] - side_value) < kOnSide)) return false;
        // Restarting from the ends as found drops whatever whole_side set for the low side.
        A[0] = A0[0], A[1] = A0[1], B[0] = B0[0], B[1] = B0[1];
        // q is the distance from A to B in periods, positive when it runs the wanted way. Only A
        // is moved. q = -0.3 gives trunc(-1.3) = -1 and becomes 0.7; q = 0 becomes a full turn of
        // 1; q = 2.3 becomes 0.3. Values between 0 and kOvershoot stay.
        const double q = towards > 0 ? (B[fr] - A[fr]) / P : (A[fr] - B[fr]) / P;
        if (q <= 0) A[fr] += towards * std::trunc(q - 1) * P;
        else if (q > kOvershoot) A[fr] += towards * std::trunc(q) * P;
        matched = found = true;
        return true;
    };
    // Sets found but not matched, so with poles at both ends a real match on the high side can
    // still replace the low side chosen here.
    auto whole_side = [&](double a0, double a1, double b0, double b1) {
        if (n != 1 || found) return;
        A[0] = a0, A[1] = a1, B[0] = b0, B[1] = b1;
        found = true;
    };
    // The poles are in u, so the side runs along v and the period is that of v. If the surface is
    // not closed in the free direction, neither branch runs and the ends are joined as found.
    if (pu != 0 && vc != 0) {
        const double P = R[3] - R[1];
        // Written as a negation so that a NaN period is refused as well.
        if (!(P > 0) || !std::isfinite(P)) return -1;
        if ((pu == 1 || pu == 3) && !along(0, R[0], -1, P)) whole_side(R[0], R[3], R[0], R[1]);
        if ((pu == 2 || pu == 3) && !matched && !along(0, R[2], 1, P)) whole_side(R[2], R[1], R[2], R[3]);
        if (!found) return -1;
    } else if (pv != 0 && uc != 0) {
        const double P = R[2] - R[0];
        if (!(P > 0) || !std::isfinite(P)) return -1;
        if ((pv == 1 || pv == 3) && !along(1, R[1], 1, P)) whole_side(R[0], R[1], R[2], R[1]);
        if ((pv == 2 || pv == 3) && !matched && !along(1, R[3], -1, P)) whole_side(R[2], R[3], R[0], R[3]);
        if (!found) return -1;
    }
    // With poles at both ends and no match, the low side was taken by default. The first other
    // loop that wraps decides whether the high side belongs here instead; other wrap results leave
    // the low side.
    if ((pu == 3 || pv == 3) && n == 1 && !matched) {
        for (int32_t other = 0; other < face->ndom; ++other) {
            if (other == d) continue;
            const int32_t w = loop_wrap_direction(slots, face_id, other);
            if (w == 0) continue;
            if (pu == 3 && vc != 0 && w == -2) {
                A[0] = R[2], A[1] = R[1], B[0] = R[2], B[1] = R[3];
            } else if (pv == 3 && uc != 0 && w == 1) {
                A[0] = R[2], A[1] = R[3], B[0] = R[0], B[1] = R[3];
            }
            break;
        }
    }

    if (std::fabs(B[0] - A[0]) + std::fabs(B[1] - A[1]) > kSmallestGap) {
        gco_pcurve* line = nullptr;
        if (create_uv_line(A[0], A[1], B[0], B[1], &line) == nullptr) return -1;
        // The old curve goes only after the new line exists, so a failed line leaves the entry
        // unchanged.
        if (face->curvelist[i] != nullptr) free_pcurve(&face->curvelist[i]);
        face->curvelist[i] = line;
        return 0;
    }
    // The gap is closed already: the entry leaves the loop.
    if (face->curvelist[i] != nullptr) free_pcurve(&face->curvelist[i]);
    int32_t total = 0;
    for (int32_t j = 0; j < face->ndom; ++j) total += face->nedges[j];
    // Entries of later loops move down too, since the three arrays are shared by all loops. The
    // total is taken before the count of loop d drops.
    for (int32_t j = i; j + 1 < total; ++j) {
        face->edgeptr[j] = face->edgeptr[j + 1];
        face->direction[j] = face->direction[j + 1];
        face->curvelist[j] = face->curvelist[j + 1];
    }
    // After the move this place repeats the pointer before it, and clearing it keeps one curve
    // from having two owners.
    face->curvelist[total - 1] = nullptr;
    // The lower count is how the calling loop learns that the entry has gone.
    face->nedges[d] -= 1;
    return 0;
}
