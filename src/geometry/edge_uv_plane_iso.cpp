// Plane and iso-line (u, v) curves (see edge_uv_plane_iso.h).
//
// Sections: helpers; the plane; the iso line at a pole; iso lines through
// samples.
#include "geometry/edge_uv_plane_iso.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_uv_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_projection.h"
#include "geometry/edge_uv_tolerances.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_ranges.h"
#include "geometry/curve_closure.h"

namespace {

// Builds exact (u, v) curves for edges that need no fitting. On a plane the control points of the
// edge's pcurve are mapped directly. Elsewhere the edge is tried as a straight line with one
// surface coordinate held, either running out of a degenerate side or suggested by already
// projected samples. A candidate line is accepted only after points on it are evaluated on the
// surface and compared in 3D with the curve or its samples. Failures return -1, and the caller's
// outputs are written only when a result is complete, so a caller can go on to another route.
double distance3(const double* a, const double* b) {
    const double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

bool is_finite(double x) { return std::isfinite(x); }

// Gives 0 for a null table, a negative id or an empty slot, so callers can compare the result with
// a type code without checking the slot first. It serves surfaces as well: the plane route tests
// its surface id with it.
int curve_type(gco_data* slots, int32_t id) {
    if (slots == nullptr || id < 0 || slots[id].header == nullptr || slots[id].entity == nullptr) return 0;
    return slots[id].header->entity_type;
}

// Dot products of the offset from the plane's origin. They are true coordinates only while uvec
// and vvec are perpendicular unit vectors; the part of the offset along the normal is dropped.
void plane_coords(const gco_plane* plane, const double P[3], double* u, double* v) {
    const double d[3] = {P[0] - plane->org[0], P[1] - plane->org[1], P[2] - plane->org[2]};
    *u = d[0] * plane->uvec[0] + d[1] * plane->uvec[1] + d[2] * plane->uvec[2];
    *v = d[0] * plane->vvec[0] + d[1] * plane->vvec[1] + d[2] * plane->vvec[2];
}

void plane_point(const gco_plane* plane, double u, double v, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = plane->org[k] + u * plane->uvec[k] + v * plane->vvec[k];
}

void swap_ends(double ends[6]) { std::swap_ranges(ends, ends + 3, ends + 3); }

// The line from (b0, fixed) to (b1, fixed) with the running coordinate run
// (0 u, 1 v).
gco_pcurve* running_line(int run, double b0, double b1, double fixed, gco_pcurve** out) {
    // With run 0 the line goes from (b0, fixed) to (b1, fixed), with run 1 from (fixed, b0) to
    // (fixed, b1). b0 may exceed b1, which gives a line running downwards.
    return run == 0 ? create_uv_line(b0, fixed, b1, fixed, out) : create_uv_line(fixed, b0, fixed, b1, out);
}

}  // namespace

// ---- The plane --------------------------------------------------------------------------

int map_pcurve_to_plane_uv(const gco_plane* plane, gco_pcurve* pcurve, double ends[6], gco_pcurve** out) {
    // A plane's parameters are an affine function of the 3D point, so mapping the control points
    // maps the whole rational curve exactly; weights and knots stay as they are.
    if (plane == nullptr || pcurve == nullptr || ends == nullptr || out == nullptr) return -1;
    gco_pcurve* source = pcurve;
    // The work is done on a copy because the control points are overwritten in place, and the
    // caller's pcurve may be the model's own entity.
    gco_pcurve* copy = copy_pcurve(&source);
    if (copy == nullptr) return -1;
    // Trimming comes before the mapping so that the first and last control points, from which the
    // ends are taken, belong to the used part of the curve.
    if (trim_pcurve(&copy) != 0 || copy->points == nullptr || copy->npoints < 1) {
        free_pcurve(&copy);
        return -1;
    }
    double uo, vo;
    // Control points are stored as offsets from the pcurve's origin, so the origin is mapped too
    // and its image becomes the new origin.
    plane_coords(plane, copy->origin, &uo, &vo);
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    bool ok = is_finite(uo) && is_finite(vo);
    for (int32_t i = 0; i < copy->npoints && ok; ++i) {
        double* cp = copy->points + 4 * static_cast<std::size_t>(i);
        // With a plane at the world origin along x and y, origin (10, 0, 5) and offset (1, 2, 0)
        // give P = (11, 2, 5), so u = 11 and v = 2. The origin maps to (10, 0), and the stored
        // offset becomes (1, 2, 0).
        const double P[3] = {copy->origin[0] + cp[0], copy->origin[1] + cp[1], copy->origin[2] + cp[2]};
        double u, v;
        plane_coords(plane, P, &u, &v);
        // One non-finite value ends the loop and rejects the curve; the weight is included because
        // it is carried over unchanged.
        ok = is_finite(u) && is_finite(v) && is_finite(cp[3]);
        // The ends are lifted back from (u, v), so they lie on the plane even when the curve is
        // slightly off it. With a single control point both tests hold and start equals end.
        if (i == 0) plane_point(plane, u, v, start);
        if (i == copy->npoints - 1) plane_point(plane, u, v, end);
        cp[0] = u - uo;
        cp[1] = v - vo;
        cp[2] = 0.0;
    }
    if (!ok) {
        free_pcurve(&copy);
        return -1;
    }
    copy->origin[0] = uo;
    copy->origin[1] = vo;
    copy->origin[2] = 0.0;
    // Samples held by the copy describe the 3D curve and would no longer match the mapped control
    // points.
    free_pcurve_data(&copy->samples);
    std::copy(start, start + 3, ends);
    std::copy(end, end + 3, ends + 3);
    *out = copy;
    return 0;
}

// Brings the three curve types to a pcurve, maps it, and reverses the result for a negative sense.
// Local variables take the mapping's output first, so ends and out stay untouched on failure.
int plane_edge_uv_curve(gco_data* slots, int32_t plane_id, int32_t curve_id, int32_t sense, double ends[6],
                        gco_pcurve** out) {
    if (ends == nullptr || out == nullptr || curve_type(slots, plane_id) != GCO_PLANE) return -1;
    const gco_plane* plane = static_cast<const gco_plane*>(slots[plane_id].entity);
    // Owns the pcurve converted from a conic or string and is freed after the mapping. It stays
    // null for a pcurve entity, which belongs to its slot and must not be freed here.
    gco_pcurve* temporary = nullptr;
    gco_pcurve* pcurve = nullptr;
    const int type = curve_type(slots, curve_id);
    if (type == GCO_CONIC) {
        if (conic_to_nurbs_pcurve(static_cast<const gco_conic*>(slots[curve_id].entity), &temporary) != 0) return -1;
        pcurve = temporary;
    } else if (type == GCO_STRING) {
        if (string_to_pcurve(static_cast<const gco_string*>(slots[curve_id].entity), &temporary) != 0) return -1;
        pcurve = temporary;
    } else if (type == GCO_PCURVE) {
        pcurve = static_cast<gco_pcurve*>(slots[curve_id].entity);
    } else {
        log_error("Error in creation of edge curve ");
        log_error("- unsupported curve type %d\n", type);
        return -1;
    }
    if (pcurve == nullptr) return -1;
    double e[6];
    gco_pcurve* made = nullptr;
    const int status = map_pcurve_to_plane_uv(plane, pcurve, e, &made);
    if (temporary != nullptr) free_pcurve(&temporary);
    if (status != 0) return -1;
    // The pcurve and its 3D ends have to be turned together, or ends would name the wrong start
    // point.
    if (sense < 0) {
        reverse_pcurve(&made);
        swap_ends(e);
    }
    std::copy(e, e + 6, ends);
    *out = made;
    return 0;
}

// ---- The iso line at a pole ------------------------------------------------------------

namespace {

// What the pole line knows of the curve and the surface.
struct PoleLine {
    gco_data* slots;
    int32_t surf, curve;
    double tol;
    double C[6];           // curve start and end
    double range[4];
    // Lazily projected (u, v) of the start (0), end (1) and mid point (2).
    int status[3] = {1, 1, 1};   // 1 not yet tried, 0 done, -1 failed
    double uv[3][2];

    // Projects a point on first request and keeps the outcome, failures included, so a repeated
    // request costs nothing. Only the points that the chosen case needs are projected. *out may be
    // used only when 0 is returned.
    int projected(int which, const double** out) {
        if (status[which] == 1) {
            double P[3], sd[9];
            if (which == 2) {
                // The mid point is taken on the whole curve, with the same flag value 1 that goes
                // with the default end parameters 0 and 1.
                const double half = 0.5;
                if (eval_gco_curve(slots, curve, 1, &half, 1, P) != 0) {
                    status[which] = -1;
                    return -1;
                }
            } else {
                std::copy(C + 3 * which, C + 3 * which + 3, P);
            }
            uv[which][0] = uv[which][1] = 0.0;
            // The inversion tolerance is scaled from tol. A non-finite (u, v) counts as a failure
            // even when the projection reports success.
            status[which] = project_point_to_gco_surface(P, slots, surf, uv_tol::kPoleInversion * tol, 0, 1, sd,
                                                         uv[which]) == 0 &&
                                    is_finite(uv[which][0]) && is_finite(uv[which][1])
                                ? 0
                                : -1;
        }
        *out = uv[which];
        return status[which];
    }
};

// The line's running range b0 .. b1 and fixed value for pole code `code` of
// the running direction r (0 u, 1 v; f the other); A[i][j]: corner i matches
// curve end j. -1 when no line applies or a needed projection fails.
int pole_line_case(PoleLine& L, int32_t code, int r, const bool A[2][2], double* b0, double* b1, double* fixed) {
    // At a degenerate side the whole side is one 3D point, so the fixed coordinate of a curve end
    // there is arbitrary. Each case therefore takes the fixed value from a curve point away from
    // the pole, and the running limit at the pole from the surface range.
    const int f = 1 - r;
    const double lo = L.range[r], hi = L.range[2 + r];
    const double* p = nullptr;
    const double* mid = nullptr;
    if (pole_code_names_start(code) && A[0][0]) {
        // Pole to pole: neither end gives a usable fixed coordinate, so the mid point supplies it
        // and the line runs over the full range.
        if (code == 3 && A[1][1]) {
            if (L.projected(2, &mid) != 0) return -1;
            *b0 = lo, *b1 = hi, *fixed = mid[f];
            return 0;
        }
        // Both curve ends at this pole leave no end from which to read the fixed coordinate, so no
        // line is offered.
        if (A[0][1] || L.projected(1, &p) != 0) return -1;
        *b0 = lo, *b1 = p[r], *fixed = p[f];
        // Here both corners match the curve's start, so the start may lie on either side. With
        // range 0 to 3, end at 1 and mid point at 2, the curve comes down from the high side and
        // b0 becomes 3. If the mid point cannot be projected, the low side stands.
        if (A[1][0] && code == 3 && L.projected(2, &mid) == 0 && mid[r] > p[r]) *b0 = hi;
        return 0;
    }
    // The mirror of the case above, with the curve ending at the low side: the known end is now
    // the curve's start, and the line runs towards the pole.
    if (pole_code_names_start(code) && A[0][1]) {
        if (code == 3 && A[1][0]) {
            if (L.projected(2, &mid) != 0) return -1;
            *b0 = hi, *b1 = lo, *fixed = mid[f];
            return 0;
        }
        if (L.projected(0, &p) != 0) return -1;
        *b0 = p[r], *b1 = lo, *fixed = p[f];
        // The same choice for the pole at the end: a mid point beyond the start means that the
        // curve climbs to the high side.
        if (A[1][1] && code == 3 && L.projected(2, &mid) == 0 && mid[r] > p[r]) *b1 = hi;
        return 0;
    }
    // The end side (code 2, or code 3 without a match at the start corner).
    if (!pole_code_names_end(code)) return -1;
    // For code 2, matches at the low corner are ignored, since that side is not degenerate and its
    // corner is just an ordinary point.
    if (A[1][0]) {
        if (A[1][1] || L.projected(1, &p) != 0) return -1;
        *b0 = hi, *b1 = p[r], *fixed = p[f];
        return 0;
    }
    if (A[1][1]) {
        if (L.projected(0, &p) != 0) return -1;
        *b0 = p[r], *b1 = hi, *fixed = p[f];
        return 0;
    }
    return -1;
}

}  // namespace

// Finds the curve's ends, matches them with the low and high corners of the surface range, lets
// pole_line_case choose the line, then verifies it in 3D. The result follows the curve's direction
// until sense is applied at the end.
int edge_uv_iso_line_at_pole(gco_data* slots, int32_t surf, int32_t curve, int32_t pu, int32_t pv, double tol,
                             int32_t sense, double ends[6], gco_pcurve** out) {
    if (ends == nullptr || out == nullptr || !(tol > 0.0)) return -1;
    // A degenerate u side takes precedence when both directions have one. The running direction is
    // the one whose limit is the pole: u for pu, v for pv.
    const int32_t code = pu != 0 ? pu : pv;
    const int r = pu != 0 ? 0 : 1;
    if (code < 1 || code > 3) return -1;
    PoleLine L{slots, surf, curve, tol, {}, {0.0, 0.0, 1.0, 1.0}, {1, 1, 1}, {}};

    int32_t found = 0;
    double params[2] = {0.0, 1.0};
    int32_t flag = 1;
    // Exactly one usable range must be found. Otherwise the parameters are put back to 0 and 1,
    // because the search may have written to them, and flag returns to the value that goes with
    // them.
    if (find_curve_params_at_poles(slots, surf, curve, pu, pv, tol, &found, params) == 0 && found == 1) {
        flag = 0;
    } else {
        params[0] = 0.0;
        params[1] = 1.0;
    }
    if (eval_gco_curve(slots, curve, 2, params, flag, L.C) != 0) return -1;
    get_surface_uv_range(slots, surf, L.range);
    // Two corners are enough: (low u, low v) and (high u, high v). Every point of a degenerate
    // side coincides in 3D, so either corner stands for its whole side.
    const double corners_uv[4] = {L.range[0], L.range[1], L.range[2], L.range[3]};
    double K[6];
    if (eval_gco_surface(slots, surf, 2, corners_uv, K) != 0) return -1;
    bool A[2][2];
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            A[i][j] = distance3(K + 3 * i, L.C + 3 * j) < tol;
            any = any || A[i][j];
        }
    }
    if (!any) return -1;
    double b0, b1, fixed;
    if (pole_line_case(L, code, r, A, &b0, &b1, &fixed) != 0) return -1;
    if (!is_finite(b0) || !is_finite(b1) || !is_finite(fixed)) return -1;

    // Check at 11 points, never at the pole itself.
    const double step = (b1 - b0) / uv_tol::kChecks;
    double check_uv[2 * (uv_tol::kChecks + 1)], S[3 * (uv_tol::kChecks + 1)];
    for (int i = 0; i <= uv_tol::kChecks; ++i) {
        double x = b0 + i * step;
        if (i == 0) x = b0 + uv_tol::kInset * step;
        if (i == uv_tol::kChecks) x = b1 - uv_tol::kInset * step;
        check_uv[2 * i + r] = x;
        check_uv[2 * i + 1 - r] = fixed;
    }
    if (eval_gco_surface(slots, surf, uv_tol::kChecks + 1, check_uv, S) != 0) return -1;
    int decreasing = 0;
    double previous = 0.0;
    for (int i = 0; i <= uv_tol::kChecks; ++i) {
        double foot[3], t = 0.0, d = 0.0;
        // Written as a negated comparison so that a NaN distance also rejects the line.
        if (project_point_to_gco_curve(slots, curve, S + 3 * i, foot, &t, &d) != 0 || !(d <= tol)) return -1;
        if (i > 0 && t < previous) ++decreasing;
        previous = t;
    }
    // Every step went backwards along the curve. On a closed curve the start and end are the same
    // point, so the corner matches cannot tell the direction and the parameters decide it. An open
    // curve keeps the direction its ends gave.
    if (decreasing == uv_tol::kChecks) {
        int32_t closed = 0;
        double crange[2];
        if (check_curve_closed(slots + curve, &closed, crange) == 0 && closed == 1) std::swap(b0, b1);
    }
    gco_pcurve* line = running_line(r, b0, b1, fixed, nullptr);
    if (line == nullptr) return -1;
    if (sense > 0) {
        std::copy(L.C, L.C + 6, ends);
    } else {
        // The line was built in the curve's direction, so a sense of 0 or less reverses it and
        // exchanges the two 3D ends to match.
        reverse_pcurve(&line);
        std::copy(L.C + 3, L.C + 6, ends);
        std::copy(L.C, L.C + 3, ends + 3);
    }
    *out = line;
    return 0;
}

// ---- Iso lines through samples -----------------------------------------------------------

namespace {

// Checks the samples of a line whose (u, v) are in w: sample i (from 1 to
// last) passes when the surface point there is within tol of the foot, or
// else the fallback passes. deviation gets the largest passing distance.
template <typename Fallback>
int check_samples(gco_data* slots, int32_t surf, const double* F, const std::vector<double>& w, int32_t n,
                  int32_t last, double tol, Fallback fallback, double* deviation) {
    // All surface points are evaluated in one call, and the fallback receives the whole array so
    // that it can also use a neighbour of sample i. Sample 0 is not measured.
    std::vector<double> S(3 * static_cast<std::size_t>(n));
    if (eval_gco_surface(slots, surf, n, w.data(), S.data()) != 0) return -1;
    double worst = 0.0;
    for (int32_t i = 1; i <= last; ++i) {
        const double* f = F + 3 * static_cast<std::size_t>(i);
        const double* s = S.data() + 3 * static_cast<std::size_t>(i);
        double d = distance3(f, s);
        if (!(d <= tol)) {
            // The fallback replaces d with its own distance, which must pass the same tolerance
            // and then counts towards the deviation.
            if (fallback(i, S.data(), &d) != 0 || !(d <= tol)) return -1;
        }
        worst = std::max(worst, d);
    }
    if (deviation != nullptr) *deviation = worst;
    return 0;
}

// The line held at coordinate k between the ends (see the header).
int const_between_ends(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv, int32_t n,
                       double tol, int k, gco_pcurve** out) {
    if (slots == nullptr || F == nullptr || uv == nullptr || out == nullptr || n < 2) return -1;
    const double held = uv[k], last_held = uv[2 * (n - 1) + k];
    // Both ends must agree on the held coordinate. The value of the first sample is then used for
    // the entire line.
    if (!(std::fabs(held - last_held) < uv_tol::kAgree)) return -1;
    std::vector<double> w(uv, uv + 2 * static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // Samples that stray too far are refused before being pinned to the held value. The
        // pinning is done in a copy, so the caller's samples keep their values for later attempts.
        if (!(std::fabs(w[2 * i + k] - held) <= uv_tol::kHeldSpread)) return -1;
        w[2 * i + k] = held;
    }
    int32_t last = n - 1;
    if (k == 1) {
        int32_t pu = 0, pv = 0;
        double R[4] = {0.0, 0.0, 1.0, 1.0};
        surface_param_range(slots, surf, &pu, &pv, R);
        const double u_last = uv[2 * (n - 1)];
        // A last sample on a degenerate u side has no well-defined v, so it is left out of the 3D
        // check; the line still ends at its u.
        if ((pole_code_names_start(pu) && std::fabs(u_last - R[0]) < uv_tol::kPoleSide) ||
            (pole_code_names_end(pu) && std::fabs(u_last - R[2]) < uv_tol::kPoleSide))
            last = n - 2;
    }
    // A sample may have slid along the curve, leaving its surface point away from the foot yet
    // still on the edge. Measuring to the curve itself accepts that case.
    auto to_curve = [&](int32_t i, const double* S, double* d) {
        double foot[3], t = 0.0;
        return project_point_to_gco_curve(slots, curve, S + 3 * static_cast<std::size_t>(i), foot, &t, d);
    };
    if (check_samples(slots, surf, F, w, n, last, tol, to_curve, nullptr) != 0) return -1;
    const double* e = uv + 2 * static_cast<std::size_t>(n - 1);
    gco_pcurve* line = k == 1 ? create_uv_line(uv[0], held, e[0], held, nullptr)
                              : create_uv_line(held, uv[1], held, e[1], nullptr);
    if (line == nullptr) return -1;
    *out = line;
    return 0;
}

}  // namespace

int iso_line_const_v_between_ends(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv,
                                  int32_t n, double tol, gco_pcurve** out) {
    return const_between_ends(slots, surf, curve, F, uv, n, tol, 1, out);
}

int iso_line_const_u_between_ends(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv,
                                  int32_t n, double tol, gco_pcurve** out) {
    return const_between_ends(slots, surf, curve, F, uv, n, tol, 0, out);
}

// Holds u (which 1) or v (which 2) at a value given by the caller. Unlike the lines between ends,
// the end samples may differ from it by any amount, as at a pole where that coordinate is
// arbitrary.
int iso_line_at_value(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv, int32_t n,
                      int32_t which, double value, double tol, gco_pcurve** out, double* deviation) {
    (void)curve;
    if (slots == nullptr || F == nullptr || uv == nullptr || out == nullptr || n < 2 || (which != 1 && which != 2) ||
        !is_finite(value))
        return -1;
    const int k = which == 1 ? 0 : 1;
    std::vector<double> w(uv, uv + 2 * static_cast<std::size_t>(n));
    // Only inner samples are compared with the value; with n = 2 there are none, and the 3D check
    // of the last sample alone decides.
    for (int32_t i = 1; i <= n - 2; ++i) {
        if (!(std::fabs(w[2 * i + k] - value) <= uv_tol::kValueSpread)) return -1;
    }
    for (int32_t i = 0; i < n; ++i) w[2 * i + k] = value;
    // Measures the foot against the chord between the surface points of samples i - 1 and i, which
    // tolerates a sample shifted along the line. The index i - 1 is valid because checking starts
    // at sample 1.
    auto to_chord = [&](int32_t i, const double* S, double* d) {
        double foot[3], t = 0.0;
        const double* f = F + 3 * static_cast<std::size_t>(i);
        return point_line_projection(S + 3 * static_cast<std::size_t>(i - 1), S + 3 * static_cast<std::size_t>(i), f,
                                     3, foot, &t, d);
    };
    double worst = 0.0;
    if (check_samples(slots, surf, F, w, n, n - 1, tol, to_chord, &worst) != 0) return -1;
    const double* e = w.data() + 2 * static_cast<std::size_t>(n - 1);
    gco_pcurve* line = create_uv_line(w[0], w[1], e[0], e[1], nullptr);
    if (line == nullptr) return -1;
    *out = line;
    if (deviation != nullptr) *deviation = worst;
    return 0;
}

int iso_line_at_value_no_error(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv,
                               int32_t n, int32_t which, double value, double tol, gco_pcurve** out) {
    return iso_line_at_value(slots, surf, curve, F, uv, n, which, value, tol, out, nullptr);
}

// Tries held u before held v, except when both spans are tiny and v varies less. If the ends
// disagree, the held value comes from an inner sample next to an end.
int make_iso_uv_curve(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv, int32_t n,
                      double tol, gco_pcurve** out) {
    if (slots == nullptr || F == nullptr || uv == nullptr || out == nullptr || n < 2) return -1;
    const double* a = uv;
    const double* z = uv + 2 * static_cast<std::size_t>(n - 1);
    const double du = std::fabs(a[0] - z[0]), dv = std::fabs(a[1] - z[1]);
    auto agree = [](double x, double y) { return std::fabs(x - y) < uv_tol::kAgree; };
    bool v_line_failed = false;
    if (du < uv_tol::kAgree) {
        // The ends nearly coincide in both coordinates, so the one that changes less is held
        // first.
        if (dv < du) {
            if (iso_line_const_v_between_ends(slots, surf, curve, F, uv, n, tol, out) == 0) return 0;
            v_line_failed = true;
        }
        if (iso_line_const_u_between_ends(slots, surf, curve, F, uv, n, tol, out) == 0) return 0;
    } else {
        bool held = true;
        double value = 0.0;
        // For u samples 0, 1.5, 1.5, 1.5 the first pair disagrees but the last pair agrees, so u
        // is held at 1.5 and the odd first value is overridden.
        if (agree(uv[0], uv[2])) value = uv[2];
        else if (agree(uv[2 * (n - 2)], z[0])) value = uv[2 * (n - 2)];
        else held = false;
        gco_pcurve* first = nullptr;
        double first_deviation = 0.0;
        if (held && iso_line_at_value(slots, surf, curve, F, uv, n, 1, value, tol, &first, &first_deviation) == 0) {
            // The curve runs at least as far in v as in u, so a line with held u that passed its
            // check is taken without a rival.
            if (dv >= du) {
                *out = first;
                return 0;
            }
            gco_pcurve* second = nullptr;
            double second_deviation = 0.0;
            // The curve runs further in u, so a line with v held at the first sample competes. It
            // wins only with a strictly smaller deviation; a tie or a failure keeps the first
            // line.
            if (iso_line_at_value(slots, surf, curve, F, uv, n, 2, a[1], tol, &second, &second_deviation) == 0 &&
                first_deviation > second_deviation) {
                free_pcurve(&first);
                *out = second;
                return 0;
            }
            // A second line that passed but was no better is still owned here and has to be freed.
            if (second != nullptr) free_pcurve(&second);
            *out = first;
            return 0;
        }
    }
    // Held v was already tried with the same arguments, so the test below would only repeat the
    // failed call.
    if (v_line_failed) return -1;
    if (dv < uv_tol::kAgree) return iso_line_const_v_between_ends(slots, surf, curve, F, uv, n, tol, out);
    double value;
    // The same neighbour rule as for u: one end has to agree with the sample next to it, otherwise
    // no held v is credible and the caller gets -1.
    if (agree(uv[1], uv[3])) value = uv[3];
    else if (agree(uv[2 * (n - 2) + 1], z[1])) value = uv[2 * (n - 2) + 1];
    else return -1;
    return iso_line_at_value_no_error(slots, surf, curve, F, uv, n, 2, value, tol, out) == 0 ? 0 : -1;
}
