// Face corners on the C0 knot lines of their surface (see knot_line_corners.h).
#include "repair/knot_line_corners.h"

#include <cmath>
#include <initializer_list>

#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_c0_lines.h"
#include "geometry/surface_eval.h"
#include "geometry/topology_lists.h"

namespace {

// A line value is looked at only this close (in parameter) to a corner.
constexpr double kLineWindow = 0.01;
// A corner this close to its target (times t) is already on it.
constexpr double kOnTarget = 1e-10;
// Beyond this gap a failed end move is a failure.
constexpr double kMoveSlack = 1e-8;
// A parameter this close (times the range) to the far end of an open-looking
// pcurve asks whether the curve is closed after all.
constexpr double kNearEnd = 0.02;

bool corner_in_block(const gco_block* block, int32_t id) { return id > 0 && id < block->num_ents; }

gco_face* corner_face(gco_block* block, int32_t id) {
    if (!block || !block->gco_data || !corner_in_block(block, id)) return nullptr;
    return slot_object<gco_face>(block->gco_data, id, GCO_FACE);
}

gco_edge* corner_edge(gco_block* block, int32_t id) {
    if (!corner_in_block(block, id)) return nullptr;
    return slot_object<gco_edge>(block->gco_data, id, GCO_EDGE);
}

double corner_gap(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Lies between a and b, ends excluded (strict) or included.
bool lies_between(double h, double a, double b, bool strict) {
    const double lo = std::fmin(a, b), hi = std::fmax(a, b);
    return strict ? (lo < h && h < hi) : (lo <= h && h <= hi);
}

// The (u, v) ends of a use's curve, origin added: its first control point and
// the one after it, its last and the one before it (the same point again on a
// curve of one point).
struct UseEnds {
    double first[2], second[2], before_last[2], last[2];
};

bool use_ends(const gco_pcurve* curve, UseEnds* out) {
    if (!curve || !curve->points || curve->npoints < 1) return false;
    const int n = curve->npoints;
    auto at = [&](int i, double uv[2]) {
        uv[0] = curve->origin[0] + curve->points[4 * i];
        uv[1] = curve->origin[1] + curve->points[4 * i + 1];
    };
    at(0, out->first);
    at(n > 1 ? 1 : 0, out->second);
    at(n > 1 ? n - 2 : 0, out->before_last);
    at(n - 1, out->last);
    for (double x : {out->first[0], out->first[1], out->last[0], out->last[1]})
        if (!std::isfinite(x)) return false;
    return true;
}

// Trims the pcurve in slot id to [s0, s1]; on failure the curve keeps its old
// extents and trim flag. 0 or -1.
int retrim_pcurve(gco_data* slots, int32_t id, double s0, double s1) {
    return with_holder<gco_pcurve>(slots[id].entity, [&](gco_pcurve** holder) {
        gco_pcurve* curve = *holder;
        const double old[2] = {curve->extents[0], curve->extents[1]};
        const int16_t old_flag = curve->trim_flag;
        curve->extents[0] = s0;
        curve->extents[1] = s1;
        curve->trim_flag = 1;
        if (trim_pcurve(holder) == 0) return 0;
        (*holder)->extents[0] = old[0];
        (*holder)->extents[1] = old[1];
        (*holder)->trim_flag = old_flag;
        return -1;
    });
}

// Moves the end of curve entity id that lies at a corner onto Q: its start
// when at_start, else its end. A pcurve is first re-trimmed at Q's parameter,
// which on a closed curve (closed: its ends lie within the tolerance) is moved
// by one period when it falls at the other end of the range. gap is the
// distance the end moves. 0, or -1 when the trim or the move failed.
int move_curve_end(gco_data* slots, int32_t id, bool at_start, bool closed, const double Q[3], double gap) {
    int result = 0;
    double foot[3], s = 0.0, dist = 0.0, a = 0.0, b = 0.0;
    if (slot_entity_type(slots, id) == GCO_PCURVE && project_point_to_gco_curve(slots, id, Q, foot, &s, &dist) == 0 &&
        get_pcurve_extents(static_cast<gco_pcurve*>(slots[id].entity), &a, &b) == 0) {
        const double period = b - a;
        auto found_closed = [&] {
            int32_t flag = 0;
            double range[2];
            return check_curve_closed(&slots[id], &flag, range) == 0 && flag == 1;
        };
        if (at_start) {
            if (closed ? std::fabs(s - b) < std::fabs(s - a) : (std::fabs(b - s) < kNearEnd * period && found_closed()))
                s -= period;
            if (retrim_pcurve(slots, id, s, b) != 0) result = -1;
        } else {
            if (closed ? std::fabs(s - a) < std::fabs(s - b) : (std::fabs(s - a) < kNearEnd * period && found_closed()))
                s += period;
            if (retrim_pcurve(slots, id, a, s) != 0) result = -1;
        }
    }
    if (set_curve_end_point(slots, id, Q, at_start ? 0 : 1) != 0 && gap > kMoveSlack) result = -1;
    return result;
}

// The last value of the line list that passes the corner tests (see the
// header) with its surface point within t of P: the point is taken at
// (H, other) in u (dir 0) or (other, H) in v (dir 1). 1 with *h, 0 when none,
// -1 when the surface cannot be evaluated.
int pick_line(gco_data* slots, int32_t surface, const double* values, int32_t count, int dir, double prev_value,
              double cur_value, double prev_mid, double cur_mid, double other, const double P[3], double t, double* h) {
    if (count <= 1 || !values) return 0;
    int found = 0;
    for (int32_t i = 0; i <= count; ++i) {
        const double H = values[i];
        if (!(std::fabs(H - prev_value) < kLineWindow || std::fabs(H - cur_value) < kLineWindow)) continue;
        if (!lies_between(H, prev_mid, cur_mid, true) && !lies_between(H, prev_mid, cur_value, false) &&
            !lies_between(H, prev_mid, prev_value, false))
            continue;
        const double uv[2] = {dir == 0 ? H : other, dir == 0 ? other : H};
        double S[3];
        if (eval_gco_surface(slots, surface, 1, uv, S) != 0) return -1;
        if (corner_gap(S, P) < t) {
            *h = H;
            found = 1;
        }
    }
    return found;
}

// The corner between use prev and use cur of the face. 0; -1 when a curve
// could not be trimmed or moved; -2 when the edge's curve end points cannot
// be read or the surface cannot be evaluated (the walk ends).
int snap_corner(gco_block* block, gco_face* face, int32_t prev, int32_t cur, const surface_c0_lines& lines,
                double t) {
    gco_data* slots = block->gco_data;
    gco_edge* edge = corner_edge(block, face->edgeptr[cur]);
    if (!edge) return 0;
    UseEnds pe, ce;
    if (!face->curvelist || !use_ends(face->curvelist[prev], &pe) || !use_ends(face->curvelist[cur], &ce)) return 0;
    const int32_t curve = edge->curvid;
    double ends[6];
    if (!corner_in_block(block, curve) || gco_curve_end_points(slots, curve, ends) != 0) return -2;
    const bool closed = corner_gap(ends, ends + 3) < t;
    const bool forward = face->direction[cur] > 0;
    const double* P = forward ? ends : ends + 3;

    const double Up = pe.last[0], Vp = pe.last[1], Uc = ce.first[0], Vc = ce.first[1];
    const double mpu = 0.5 * (pe.last[0] + pe.before_last[0]), mcu = 0.5 * (ce.first[0] + ce.second[0]);
    const double mpv = 0.5 * (pe.last[1] + pe.before_last[1]), mcv = 0.5 * (ce.first[1] + ce.second[1]);
    double hu = Up, hv = Vp;
    const int su = pick_line(slots, face->surfid, lines.u_lines, lines.nu_lines, 0, Up, Uc, mpu, mcu, Vp, P, t, &hu);
    const int sv = pick_line(slots, face->surfid, lines.v_lines, lines.nv_lines, 1, Vp, Vc, mpv, mcv, Up, P, t, &hv);
    if (su < 0 || sv < 0) return -2;
    if (su == 0 && sv == 0) return 0;
    const double uv[2] = {su ? hu : Up, sv ? hv : Vp};
    double Q[3];
    if (eval_gco_surface(slots, face->surfid, 1, uv, Q) != 0) return -2;

    int result = 0;
    const double gap = corner_gap(Q, P);
    if (gap > t * kOnTarget && move_curve_end(slots, curve, forward, closed, Q, gap) != 0) result = -1;

    // The edge that arrives at the corner follows when its end is near.
    gco_edge* before = corner_edge(block, face->edgeptr[prev]);
    double pends[6];
    if (before && corner_in_block(block, before->curvid) && gco_curve_end_points(slots, before->curvid, pends) == 0) {
        const bool pforward = face->direction[prev] > 0;
        const double* corner = pforward ? pends + 3 : pends;
        const double g = corner_gap(corner, Q);
        if (g < t && g > t * kOnTarget &&
            move_curve_end(slots, before->curvid, !pforward, corner_gap(pends, pends + 3) < t, Q, g) != 0)
            result = -1;
    }
    return result;
}

}  // namespace

int snap_face_corners_to_knot_lines(gco_block* block, int32_t face_id, double t) {
    gco_face* face = corner_face(block, face_id);
    if (!face || !corner_in_block(block, face->surfid)) return -1;
    const int32_t total = face_entry_count(face);
    if (total < 0 || (total > 0 && !face->curvelist)) return -1;
    // The lines first: a face on a surface without any is left as it is,
    // (u, v) curves and all.
    surface_c0_lines lines{};
    prepare_edge_curve_data(block->gco_data, face->surfid, &lines);
    if (lines.nu_lines <= 1 && lines.nv_lines <= 1) {
        free_surface_c0_lines(&lines);
        return 0;
    }
    if (total > 0 && (!face->curvelist || face->curvelist[0] == nullptr)) {
        generate_face_loops(block->gco_data, face_id);
        face = corner_face(block, face_id);
        if (!face || face_entry_count(face) < 0) {
            free_surface_c0_lines(&lines);
            return -1;
        }
    }
    int result = 0;
    int32_t first = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t n = face->nedges[d];
        int32_t prev = first + n - 1;
        for (int32_t k = first; k < first + n; ++k) {
            const int s = snap_corner(block, face, prev, k, lines, t);
            if (s == -2) {
                free_surface_c0_lines(&lines);
                return -1;
            }
            if (s != 0) result = -1;
            prev = k;
        }
        first += n;
    }
    free_surface_c0_lines(&lines);
    return result;
}
