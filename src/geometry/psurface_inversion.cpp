// Point inversion onto psurfaces (see psurface_inversion.h).
//
// Sections, in order: the Newton pass; the recovery routines; the driver.
//
// A Newton pass keeps a step length s in space (2 tol at its start) and ends
// converged when the last step was shorter than tol. A step whose length
// grows is backed off instead of applied (at most twice in a row): the last
// applied change is undone by three quarters and shrunk to a quarter. The
// counters cu, cv count consecutive steps that crossed the neighbouring knots;
// more than 20 with a reversing step end the first pass as oscillating. A pass
// whose distance to the point has not come down by 0.1 % of itself in 30
// iterations makes no progress and ends unconverged (a folded surface can
// otherwise keep a pass wandering for all its iterations).
#include "geometry/psurface_inversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/message_log.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "math/geometry_tolerances.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/psurface_corner_search.h"
#include "geometry/psurface_iso_cache.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/psurface_net_start.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

// ---- Newton pass ---------------------------------------------------------------------------------

// Back-off: at most this many in a row, undoing this share of the last
// applied change and keeping this share of it.
constexpr int kMaxBackOffs = 2;
constexpr double kBackOffUndo = 0.75;
constexpr double kBackOffKeep = 0.25;
// A start found by a search moves this fraction toward the middle of the
// range, relative to the range when it is wider than kWideRange.
constexpr double kTowardMiddle = 0.01;
constexpr double kWideRange = 5.0;
// A restart from the iso-curve fallback moves this share toward the middle.
constexpr double kRestartKeep = 0.999;
// Knot snaps: a value just above a knot sits this many knot tolerances above
// it (u; v uses kSnapAboveV), measured from the knot moved up by kSnapNudge.
constexpr double kSnapNudge = 0.01;
constexpr double kSnapAboveU = 1e-4;
constexpr double kSnapAboveV = 0.001;

PsurfaceInversionCounts work_counts;   // the work of every inversion of the process

// What persists over the passes of one call.
struct CallState {
    const double* P;
    gco_psurface* s;
    double tol;
    int32_t ucl = 0, vcl = 0;         // closure flags of the passes
    int32_t ucode = 0, vcode = 0;     // pole codes
    double range[4];                  // {u_min, v_min, u_max, v_max}
    int32_t hu = -1, hv = -1;         // span hints
    double lu = 0.0, lv = 0.0;        // last applied change
    int32_t xu = 0, xv = 0;           // crossing flags of the last applied step
    double u_old = 0.0, v_old = 0.0;  // values before the last applied step
    int32_t cu = 0, cv = 0;           // consecutive crossing steps of the pass
};

// One pass from uv. Returns true when it converged; *result is the status of
// its last evaluation or step.
bool newton_pass(CallState& c, int pass, double record[9], double uv[2], int* result) {
    *result = 0;
    int back_offs = 0;
    double s = 2.0 * c.tol;
    double pdu = 0.0, pdv = 0.0;
    c.cu = c.cv = 0;
    double best = HUGE_VAL;   // the nearest distance of the pass so far
    int best_at = 0;          // the iteration that came that near
    ++work_counts.passes;
    for (int k = 0; k < surf_tol::inversion_max_iterations && *result == 0; ++k) {
        ++work_counts.iterations;
        *result = eval_psurface_uv_derivs(uv, c.s, record, &c.hu, &c.hv);
        // A step that the rounding of the coordinates hides ends the pass too.
        if (*result == 0 && s < std::max(c.tol, points_rounding_floor(c.P, record))) return true;
        if (*result == 0) {
            const double d = std::sqrt(record_distance_squared(c.P, record));
            if (d < best * (1.0 - surf_tol::psurface_progress_share)) {
                best = d;
                best_at = k;
            } else if (k - best_at >= surf_tol::psurface_stall_iterations) {
                ++work_counts.stalled_passes;
                return false;
            }
        }
        const double s_prev = s;
        double du = 0.0, dv = 0.0;
        int32_t near_parallel = 0;
        if (*result == 0) *result = surface_newton_step(c.P, record, &du, &dv, &s, &near_parallel);
        if (k > 0 && s > s_prev && c.xu == 0 && c.xv == 0 && back_offs < kMaxBackOffs && near_parallel == 0) {
            uv[0] -= kBackOffUndo * c.lu;
            uv[1] -= kBackOffUndo * c.lv;
            c.lu *= kBackOffKeep;
            c.lv *= kBackOffKeep;
            ++back_offs;
            continue;
        }
        c.u_old = uv[0];
        c.v_old = uv[1];
        back_offs = 0;
        if (*result == 0)
            *result = apply_surface_step(uv, du, dv, pdu, pdv, c.ucl, c.vcl, c.hu, c.hv, c.s, k, &c.xu, &c.xv);
        if (pole_at_start(c.ucode) && uv[0] < c.range[0]) uv[0] = c.range[0];
        if (pole_at_end(c.ucode) && uv[0] > c.range[2]) uv[0] = c.range[2];
        if (pole_at_start(c.vcode) && uv[1] < c.range[1]) uv[1] = c.range[1];
        if (pole_at_end(c.vcode) && uv[1] > c.range[3]) uv[1] = c.range[3];
        c.cu = (c.cu + c.xu) * c.xu;
        c.cv = (c.cv + c.xv) * c.xv;
        const bool reversed = du * pdu + dv * pdv < 0.0;
        const bool oscillating = pass == 0 && reversed &&
                                 (c.cu > surf_tol::psurface_oscillation_steps || c.cv > surf_tol::psurface_oscillation_steps);
        pdu = du;
        pdv = dv;
        c.lu = uv[0] - c.u_old;
        c.lv = uv[1] - c.v_old;
        if (oscillating) return false;
    }
    return false;
}

// The knot nearest to x among K[h] .. K[h + p] (the first of equal
// distances), searched from the distance `from`; false when none is nearer.
bool nearest_span_knot(const double* K, int32_t h, int32_t p, double x, double from, double* knot) {
    double best = from;
    bool found = false;
    for (int32_t i = h; i <= h + p; ++i) {
        const double d = std::fabs(x - K[i]);
        if (d < best) {
            best = d;
            *knot = K[i];
            found = true;
        }
    }
    return found;
}

// One direction of snap_uv_to_knot: x the value, x_old the value before the
// last step; K the knots (N), count control points, degree p, hint h. The
// seam part runs always, the nearest-knot part only while nothing has been
// snapped (*snapped false).
void snap_direction(double& x, double x_old, const double* K, int32_t N, int32_t count, int32_t p, int32_t h,
                    int32_t closed, double above, bool* snapped) {
    const double M = knot_tolerance(K[N - 1] - K[0]);
    if (closed == 1 && (std::fabs(x - K[0]) < M || std::fabs(x - K[N - 1]) < M)) {
        x = K[0];
        *snapped = true;
    }
    if (*snapped) return;
    if (h < 0) h = 0;
    if (h > count - p - 1) h = count - p - 1;
    double knot;
    if (!nearest_span_knot(K, h, p, x, K[count - 1] - K[0], &knot)) return;
    if ((x - knot) * (x_old - knot) < 0.0) {
        x = knot;
        *snapped = true;
        return;
    }
    const double nudged = knot + kSnapNudge * M;
    if ((x - nudged) * (x_old - nudged) < 0.0 || (2.0 * x - x_old - nudged) * (x_old - nudged) < 0.0) {
        x = nudged + above * M;
        *snapped = true;
    }
}

// ---- Iso-curve fallback ----------------------------------------------------------------------------------

constexpr double kFallbackFractions[3] = {0.0, 0.5, 0.99};
constexpr double kFallbackPoleInset = 0.01;
constexpr double kFallbackNone = 1e6;

// Foot parameter and distance of P on the iso curve of the psurface at held
// value x (direction code 1 holds u, 2 holds v); -1 when the curve cannot be
// made, 1 when the projection fails, else 0. A sample value (the same on
// every query) uses the curve kept in the surface's cache; another value is a
// curve of this query alone, made in place and searched without a sample
// table.
int iso_foot(gco_psurface* s, int32_t code, double x, bool sample, const double P[3], double* t, double* d) {
    double foot[3];
    if (sample) {
        gco_pcurve* curve = held_iso_curve(s, code, x);
        if (curve == nullptr) return -1;
        return pcurve_closest_param(curve, P, foot, t, d) == 0 ? 0 : 1;
    }
    gco_pcurve once;
    if (surface_iso_curve_in_place(s, code, x, 0, &once) != 0) return -1;
    return project_point_on_pcurve_once(&once, P, geom_tol::curve_inversion_tol, foot, t, d) == 0 ? 0 : 1;
}

// Sample values of one direction: 0 (1 % on a pole side), 50 % and 99 % of
// its range.
void fallback_samples(double lo, double hi, int32_t pole_code, double x[3]) {
    for (int i = 0; i < 3; ++i) {
        const double f = (i == 0 && pole_at_start(pole_code)) ? kFallbackPoleInset : kFallbackFractions[i];
        x[i] = lo + (hi - lo) * f;
    }
}

// One stage of the fallback: code 1 samples constant-u curves at held[i]
// (candidate (held[i], t)), code 2 constant-v curves; other[] are the other
// direction's samples, whose first and last bound the cross refinement.
// Returns -1 when a sample curve cannot be made, else 0 (*found tells whether
// a candidate exists).
int fallback_stage(gco_psurface* s, int32_t code, const double P[3], const double range[4], const double held[3],
                   const double other[3], double cand[2], double* best, bool* found) {
    const int h = code == 1 ? 0 : 1, f = 1 - h;
    *found = false;
    *best = kFallbackNone;
    for (int i = 0; i < 3; ++i) {
        double t, d;
        const int st = iso_foot(s, code, held[i], true, P, &t, &d);
        if (st < 0) return -1;
        if (st == 0 && d < *best && t >= range[f] && t <= range[f + 2]) {
            cand[h] = held[i];
            cand[f] = t;
            *best = d;
            *found = true;
        }
    }
    // Cross refinement: the curve of the other direction through the
    // candidate, and once more back when it is still far.
    if (*found && other[0] < cand[f] && cand[f] < other[2]) {
        double t, d;
        if (iso_foot(s, 3 - code, cand[f], false, P, &t, &d) == 0 && d < *best) {
            cand[h] = t;
            *best = d;
            if (d > surf_tol::iso_fallback_refine_distance && iso_foot(s, code, cand[h], false, P, &t, &d) == 0 &&
                d < *best) {
                cand[f] = t;
                *best = d;
            }
        }
    }
    return 0;
}

}  // namespace

// ---- Recovery routines -----------------------------------------------------------------------------------------

int snap_uv_to_knot(double uv[2], double u_old, double v_old, int32_t u_hint, int32_t v_hint, gco_psurface* s,
                    double record[9], int32_t u_count, int32_t v_count, int32_t u_closed, int32_t v_closed) {
    const psurface_inversion_knots K = inversion_knots();
    if (s == nullptr || K.u == nullptr || uv == nullptr || record == nullptr) return -1;
    bool snapped = false;
    const int n = surf_tol::psurface_oscillation_steps;
    if (u_count > n)
        snap_direction(uv[0], u_old, K.u, K.nu, s->ncols, s->udegree, u_hint, u_closed, kSnapAboveU, &snapped);
    if (v_count > n)
        snap_direction(uv[1], v_old, K.v, K.nv, s->nrows, s->vdegree, v_hint, v_closed, kSnapAboveV, &snapped);
    if (!snapped) return -1;
    int32_t hu = u_hint, hv = v_hint;
    return eval_psurface_uv_derivs(uv, s, record, &hu, &hv);
}

int psurface_iso_fallback(const double P[3], gco_psurface* s, double* u, double* v) {
    if (P == nullptr || s == nullptr || u == nullptr || v == nullptr) return -1;
    int32_t ucode = 0, vcode = 0;
    double range[4];
    psurface_knot_range(s, range);
    get_psurface_degenerate_sides_1e6(s, &ucode, &vcode, range);
    double us[3], vs[3];
    fallback_samples(range[0], range[2], ucode, us);
    fallback_samples(range[1], range[3], vcode, vs);
    double A[2], B[2], dA, dB;
    bool has_a, has_b;
    if (fallback_stage(s, 1, P, range, us, vs, A, &dA, &has_a) != 0) return -1;
    if (fallback_stage(s, 2, P, range, vs, us, B, &dB, &has_b) != 0) return -1;
    if (!has_a && !has_b) return -1;
    const double* pick = (has_a && (!has_b || dB > dA)) ? A : B;
    *u = pick[0];
    *v = pick[1];
    return 0;
}

int snap_uv_to_degenerate_side(const double P[3], gco_psurface* s, double tol, int32_t u_code, int32_t v_code,
                               const double range[4], double record[9], double uv[2]) {
    (void)P;
    (void)tol;
    if (s == nullptr || range == nullptr || record == nullptr || uv == nullptr) return -1;
    const double reach = surf_tol::psurface_pole_side_reach;
    auto clamp = [](double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); };
    if (pole_at_start(u_code) && uv[0] < range[0] + reach) {
        uv[0] = range[0];
        uv[1] = clamp(uv[1], range[1], range[3]);
    } else if (pole_at_end(u_code) && uv[0] > range[2] - reach) {
        uv[0] = range[2];
        uv[1] = clamp(uv[1], range[1], range[3]);
    } else if (pole_at_start(v_code) && uv[1] < range[1] + reach) {
        uv[1] = range[1];
        uv[0] = clamp(uv[0], range[0], range[2]);
    } else if (pole_at_end(v_code) && uv[1] > range[3] - reach) {
        uv[1] = range[3];
        uv[0] = clamp(uv[0], range[0], range[2]);
    } else {
        return -1;
    }
    int32_t hu = -1, hv = -1;
    return eval_psurface_uv_derivs(uv, s, record, &hu, &hv);
}

// ---- Driver -------------------------------------------------------------------------------------------------------

int project_point_to_psurface(const double P[3], gco_psurface* s, double tol, int32_t use_start, int32_t wrap_closed,
                              double record[9], double uv[2]) {
    if (!finite_point(P) || s == nullptr || record == nullptr || uv == nullptr || !std::isfinite(tol)) return -1;
    CallState c;
    c.P = P;
    c.s = s;
    c.tol = tol;

    // 1-2. Range, closure, pole codes; a closed guess shifted into the range once.
    int32_t uc = 0, vc = 0;
    psurface_param_range(s, &uc, &vc, c.range);
    if (wrap_closed == 1) {
        c.ucl = uc;
        c.vcl = vc;
        if (use_start == 1) {
            for (int k = 0; k < 2; ++k) {
                if ((k == 0 ? uc : vc) != 1) continue;
                const double lo = c.range[k], hi = c.range[k + 2];
                if (uv[k] > hi) {
                    uv[k] -= hi - lo;
                } else if (uv[k] < lo) {
                    uv[k] += hi - lo;
                }
            }
        }
    }
    get_psurface_degenerate_sides_1e6(s, &c.ucode, &c.vcode, c.range);

    // 3. Working state.
    psurface_inversion_scope scope(s);
    if (!scope.ok()) {
        if (s->type != 'n' && s->type != 's' && s->type != 'z') log_error("  Unsupported surface\n");
        return -1;
    }
    const psurface_inversion_knots K = inversion_knots();
    const int32_t ncols = s->ncols, nrows = s->nrows;
    const double u_mid = 0.5 * (K.u[0] + K.u[ncols - 1]), v_mid = 0.5 * (K.v[0] + K.v[nrows - 1]);

    // 4. Corners.
    if (psurface_corner_search(P, s, tol, c.ucode, c.vcode, uc, vc, use_start, c.range, record, uv) == 0) return 0;

    // 5. Start point.
    if (use_start != 1) {
        double u = 0.0, v = 0.0, d = 0.0;
        int found;
        if (s->udegree == 1 && s->vdegree == 1) {
            found = psurface_net_start_point(P, s, &u, &v);
            d = 10.0 * tol;
        } else {
            found = psurface_iso_start_point(P, s, &u, &v, &d);
        }
        if (found != 0) {
            uv[0] = u_mid;
            uv[1] = v_mid;
        } else {
            uv[0] = u;
            uv[1] = v;
            if (d < surf_tol::start_settles_fraction * tol) {
                int32_t hu = -1, hv = -1;
                return eval_psurface_uv_derivs(uv, s, record, &hu, &hv);
            }
            const double mids[2] = {u_mid, v_mid};
            const double widths[2] = {K.u[ncols - 1] - K.u[0], K.v[nrows - 1] - K.v[0]};
            for (int k = 0; k < 2; ++k) {
                if (widths[k] > kWideRange) {
                    uv[k] += kTowardMiddle * (mids[k] - uv[k]) / widths[k];
                } else {
                    uv[k] = (1.0 - kTowardMiddle) * uv[k] + kTowardMiddle * mids[k];
                }
            }
        }
    }

    // 6-7. Newton passes with the recovery after the first.
    int result = 0;
    bool last_converged = newton_pass(c, 0, record, uv, &result);
    if (!last_converged) {
        const int n = surf_tol::psurface_oscillation_steps;
        if (c.cu > n || c.cv > n) {
            result = snap_uv_to_knot(uv, c.u_old, c.v_old, c.hu, c.hv, s, record, c.cu, c.cv, c.ucl, c.vcl);
            last_converged = true;
        } else {
            result = -1;
        }
        double u, v;
        if (result != 0) ++work_counts.iso_restarts;
        if (result != 0 && psurface_iso_fallback(P, s, &u, &v) == 0) {
            uv[0] = kRestartKeep * u + 0.5 * (1.0 - kRestartKeep) * (K.u[0] + K.u[ncols - 1]);
            uv[1] = kRestartKeep * v + 0.5 * (1.0 - kRestartKeep) * (K.v[0] + K.v[nrows - 1]);
            last_converged = newton_pass(c, 1, record, uv, &result);
        }
    }

    // 8. Last resort on a degenerate side.
    if (!last_converged) {
        result = (c.ucode + c.vcode >= 1)
                     ? snap_uv_to_degenerate_side(P, s, tol, c.ucode, c.vcode, c.range, record, uv)
                     : -1;
    }
    return result;
}

const PsurfaceInversionCounts& psurface_inversion_counts() { return work_counts; }
