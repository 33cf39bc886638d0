// Psurface corner search (see psurface_corner_search.h).
//
// Sections, in order: the search state and its helpers; corner selection; the
// descent from a corner; the entry points.
//
// Per corner: the corner point (read from the control net when the knots
// show that the surface passes through the corner control point) is within
// its tolerance T, then it is taken (and on a pole side improved by two
// gradient steps); within 100^2 T a descent of at most 10 steps follows the
// larger of the components gu = (P - S) . S_u, gv = (P - S) . S_v. At a side
// of the range it stops on a pole side, wraps on a seam, or jumps by half the
// other range where the side is a pole and the other direction closed.
#include "geometry/psurface_corner_search.h"

#include <cmath>
#include <cstdint>

#include "gco/objects/psurface.h"
#include "math/geometry_tolerances.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_tolerances.h"

namespace {

// Step limits: this fraction of the range, or of it when the direction is closed.
constexpr double kStepOpen = 0.5;
constexpr double kStepClosed = 0.25;
// Knot difference (absolute) that shows a direction is clamped at a corner.
constexpr double kClampedGap = 0.001;
// Step 0 on a surface closed in one direction: a gradient this many times
// smaller than the other is dropped...
constexpr double kOneClosedRatio = 1e-4;
// ...when the tangent's squared length exceeds this.
constexpr double kOneClosedMinSquared = 1e-8;
// Vanishing gradient (both components) and vanishing squared tangent.
constexpr double kFlat = 1e-9;
// A flat start moves this fraction toward the middle.
constexpr double kFlatMove = 0.01;
// Pole side reached on a surface closed in the same direction: stop this
// fraction of the range inside the opposite end.
constexpr double kWrapInset = 1e-4;
// A seam-closed side point is taken when the current point is farther than
// this share of its squared distance e.
constexpr double kSidePointShare = 0.25;
// Beyond an ordinary side by more than this fraction of the step limit, the
// descent ends.
constexpr double kOutsideReach = 0.2;
// On a pole, a vanishing derivative moves halfway to the end.
constexpr double kHalfway = 0.5;

// The four side middles, each evaluated at most once: 0 u_min, 1 u_max,
// 2 v_min, 3 v_max.
struct SidePoint {
    bool made = false;
    double point[3] = {0.0, 0.0, 0.0};
    double e = 0.0;   // squared distance to the current point when made
};

struct Search {
    const double* P;
    gco_psurface* s;
    double tol;
    int32_t ucode, vcode, uclosed, vclosed, use_start;
    const double* range;     // {u_min, v_min, u_max, v_max}
    const double* guess;     // the caller's uv (read for the guess only)
    double T[4];             // squared tolerance per corner
    double Mu, Mv;           // knot tolerances of the range
    double su, sv;           // step limits
    double um, vm, hu, hv;   // middles and half widths
    int found = 0;
    double best;             // squared distance of the recorded point
    double best_uv[2] = {0.0, 0.0};
    double best_record[9];
    SidePoint side[4];
    psurface_inversion_knots K;
};

double u_min(const Search& z) { return z.range[0]; }
double v_min(const Search& z) { return z.range[1]; }
double u_max(const Search& z) { return z.range[2]; }
double v_max(const Search& z) { return z.range[3]; }

void record_point(Search& z, double u, double v, const double record[9], double d2) {
    z.found = 1;
    z.best = d2;
    z.best_uv[0] = u;
    z.best_uv[1] = v;
    copy_record(record, z.best_record);
}

// Records the point when it improves on the best one; before the first
// record the best is the descent window, so that a descent stopping far from
// P (on a cone's apex, or on the seam line across the axis) records nothing.
void record_if_better(Search& z, double u, double v, const double record[9], double d2) {
    if (z.best > d2) record_point(z, u, v, record, d2);
}

// The side point of side k, made at its first use with e measured from the
// current surface point S.
const SidePoint& side_point(Search& z, int k, const double S[3]) {
    SidePoint& sp = z.side[k];
    if (!sp.made) {
        const double uv[2] = {k == 0 ? u_min(z) : (k == 1 ? u_max(z) : z.um),
                              k == 2 ? v_min(z) : (k == 3 ? v_max(z) : z.vm)};
        if (eval_psurface_points(z.s, 1, uv, sp.point) != 0) {
            // No point: it can never be nearer than the current one.
            sp.point[0] = sp.point[1] = sp.point[2] = HUGE_VAL;
        }
        sp.e = squared_distance(sp.point, S);
        sp.made = true;
    }
    return sp;
}

// ---- Corner selection -----------------------------------------------------------------------

// Bit c set: corner c is searched.
unsigned selected_corners(const Search& z) {
    unsigned keep = 0xF;
    if (z.use_start != 1) return keep;
    const double gu = z.guess[0], gv = z.guess[1];
    constexpr unsigned kUMin = 0x3, kUMax = 0xC, kVMin = 0x5, kVMax = 0xA;
    if ((pole_at_start(z.ucode) && gu < z.um) || (pole_at_end(z.ucode) && gu > z.um)) keep &= (gv > z.vm) ? kVMax : kVMin;
    if (pole_at_start(z.vcode) && gv < z.vm) keep &= (gu > z.um) ? kUMax : kUMin;
    if (pole_at_end(z.vcode) && gv > z.vm) {
        if (gu > z.um) keep &= kUMax;
        if (gu < z.um) keep &= kUMin;
    }
    if (z.uclosed == 1) {
        if (gu > z.um) keep &= kUMax;
        if (gu < z.um) keep &= kUMin;
    }
    if (z.vclosed == 1) {
        if (gv > z.vm) keep &= kVMax;
        if (gv < z.vm) keep &= kVMin;
    }
    return keep;
}

bool corner_on_pole_side(const Search& z, int c) {
    const bool at_umax = c >= 2, at_vmax = (c & 1) != 0;
    return (pole_at_start(z.ucode) && !at_umax) || (pole_at_end(z.ucode) && at_umax) ||
           (pole_at_start(z.vcode) && !at_vmax) || (pole_at_end(z.vcode) && at_vmax);
}

bool corner_on_u_pole_side(const Search& z, int c) {
    return (pole_at_start(z.ucode) && c < 2) || (pole_at_end(z.ucode) && c >= 2);
}

bool corner_on_v_pole_side(const Search& z, int c) {
    return (pole_at_start(z.vcode) && (c & 1) == 0) || (pole_at_end(z.vcode) && (c & 1) != 0);
}

// ---- Descent from a corner ------------------------------------------------------------------------

// Parameter of one direction of the descent, with the quantities that differ
// between u and v; `other` is the other direction's parameter.
struct Axis {
    double lo, hi;        // range ends
    double mid, half;     // middle and half width
    double step;          // step limit
    double M;             // knot tolerance of the range
    int32_t code;         // pole code
    int32_t closed;       // closure flag
    int low_side, high_side;   // side point indices of the lo and hi sides
};

Axis u_axis(const Search& z) {
    return {u_min(z), u_max(z), z.um, z.hu, z.su, z.Mu, z.ucode, z.uclosed, 0, 1};
}

Axis v_axis(const Search& z) {
    return {v_min(z), v_max(z), z.vm, z.hv, z.sv, z.Mv, z.vcode, z.vclosed, 2, 3};
}

// Outcome of handling a step that leaves the range.
enum class Leave { kStep, kJump, kEnd };

// The cases of a trial value t = x + d outside [a.lo, a.hi] (see the file
// comment); x is moved parameter, y_jump tells whether the other direction may
// jump by half its range. Returns kJump (the other direction jumps, d = 0),
// kEnd (the descent ends, d = 0) or kStep with d adjusted.
Leave leave_range(Search& z, const Axis& a, const Axis& other, double x, double guess_x, const double S[3],
                  double d2, double* d) {
    const double t = x + *d;
    const bool below = t < a.lo;
    const bool pole_here = below ? pole_at_start(a.code) : pole_at_end(a.code);
    if (pole_here && other.closed == 1) return Leave::kJump;
    if (a.code == 3 && a.closed == 1) {
        const double inset = kWrapInset * (a.hi - a.lo);
        *d = (below ? a.hi - inset : a.lo + inset) - x;
        return Leave::kStep;
    }
    if (pole_here) {
        *d = (below ? a.lo : a.hi) - x;
        return Leave::kStep;
    }
    if (a.closed == 1) {
        *d = (below ? t + (a.hi - a.lo) : t - (a.hi - a.lo)) - x;
        return Leave::kStep;
    }
    if (other.closed == 1) {
        const SidePoint& sp = side_point(z, below ? a.low_side : a.high_side, S);
        if (d2 > kSidePointShare * sp.e && d2 > squared_distance(sp.point, z.P)) return Leave::kJump;
        return Leave::kStep;
    }
    const bool guess_far = z.use_start == 1 && (below ? guess_x > a.mid : guess_x < a.mid);
    const bool far_out = below ? t < a.lo - kOutsideReach * a.step : t > a.hi + kOutsideReach * a.step;
    if (guess_far || far_out) {
        // Ends without taking the step outside the range.
        *d = 0.0;
        return Leave::kEnd;
    }
    return Leave::kStep;
}

// The other direction's jump by half its range toward its other half.
double half_range_jump(const Axis& other, double y) { return y > other.mid ? y - other.half : y + other.half; }

// Descent from corner c whose point is in rec with squared distance d2.
void descend(Search& z, int c, double u, double v, double rec[9], double d2, int32_t hu, int32_t hv) {
    const Axis au = u_axis(z), av = v_axis(z);
    const bool one_closed_v = z.vclosed == 1 && z.uclosed != 1;
    const bool one_closed_u = z.uclosed == 1 && z.vclosed != 1;
    for (int j = 0; j < surf_tol::corner_descent_steps; ++j) {
        bool end = false;
        const double* S = rec;
        const double* Su = rec + 3;
        const double* Sv = rec + 6;
        const double w[3] = {z.P[0] - S[0], z.P[1] - S[1], z.P[2] - S[2]};
        double gu = w[0] * Su[0] + w[1] * Su[1] + w[2] * Su[2];
        double gv = w[0] * Sv[0] + w[1] * Sv[1] + w[2] * Sv[2];
        const double nu = Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2];
        const double nv = Sv[0] * Sv[0] + Sv[1] * Sv[1] + Sv[2] * Sv[2];

        bool flat_moved = false;
        if (j == 0) {
            if (one_closed_v && std::fabs(gv) > kOneClosedRatio * std::fabs(gu) && nv > kOneClosedMinSquared) gu = 0.0;
            if (one_closed_u && std::fabs(gu) > kOneClosedRatio * std::fabs(gv) && nu > kOneClosedMinSquared) gv = 0.0;
            if (std::fabs(gu) < kFlat && std::fabs(gv) < kFlat && (nu > kFlat || nv > kFlat)) {
                if (z.uclosed == 1) {
                    u += kFlatMove * (z.um - u);
                } else if (z.vclosed == 1) {
                    v += kFlatMove * (z.vm - v);
                } else {
                    u += kFlatMove * (z.um - u);
                    v += kFlatMove * (z.vm - v);
                }
                flat_moved = true;
            }
        }

        if (!flat_moved) {
            const bool along_u = std::fabs(gu) > std::fabs(gv);
            if (along_u || nv > kFlat) {
                const Axis& a = along_u ? au : av;
                const Axis& o = along_u ? av : au;
                double& x = along_u ? u : v;
                double& y = along_u ? v : u;
                const double g = along_u ? gu : gv;
                const double n = along_u ? nu : nv;
                double d = g / n;
                if (d > a.step) d = a.step;
                if (d < -a.step) d = -a.step;
                const double t = x + d;
                const double guess_x = z.guess[along_u ? 0 : 1];
                if (t < a.lo || t > a.hi) {
                    const Leave l = leave_range(z, a, o, x, guess_x, S, d2, &d);
                    if (l == Leave::kJump) {
                        y = half_range_jump(o, y);
                        d = 0.0;
                    } else if (l == Leave::kEnd) {
                        end = true;
                    }
                } else if (std::fabs(d) < a.M && j > 0) {
                    double tr[9];
                    const double tuv[2] = {along_u ? t : u, along_u ? v : t};
                    int32_t th = hu, tv = hv;
                    if (eval_psurface_uv_derivs(tuv, z.s, tr, &th, &tv) == 0)
                        record_if_better(z, tuv[0], tuv[1], tr, record_distance_squared(z.P, tr));
                    end = true;
                }
                if (!(std::isfinite(d))) d = 0.0;
                x += d;
            } else {
                // Vanishing v derivative: the point may sit on a pole.
                record_if_better(z, u, v, rec, d2);
                const bool u_pole_corner = corner_on_u_pole_side(z, c);
                const bool v_pole_corner = corner_on_v_pole_side(z, c);
                if (u_pole_corner || v_pole_corner) {
                    const Axis& a = u_pole_corner ? av : au;
                    double& x = u_pole_corner ? v : u;
                    const double g = u_pole_corner ? gv : gu;
                    if (g > 0.0 && x < a.hi) {
                        x += kHalfway * (a.hi - x);
                    } else if (g > 0.0 && a.closed == 1) {
                        x -= a.half;
                    } else if (g < 0.0 && x > a.lo) {
                        x -= kHalfway * (x - a.lo);
                    } else if (g < 0.0 && a.closed == 1) {
                        x += a.half;
                    } else {
                        end = true;
                    }
                } else {
                    end = true;
                }
            }
        }

        const double uv[2] = {u, v};
        if (eval_psurface_uv_derivs(uv, z.s, rec, &hu, &hv) != 0) return;
        d2 = record_distance_squared(z.P, rec);
        if (d2 < z.T[c] && j > 0 && (z.best > d2 || z.found == 0)) {
            record_point(z, u, v, rec, d2);
            if (z.best < z.tol * z.tol && j > 2) end = true;
        }
        if (end) return;
    }
}

// ---- One corner ----------------------------------------------------------------------------------------

void search_corner(Search& z, int c) {
    const bool at_umax = c >= 2, at_vmax = (c & 1) != 0;
    const double uc = at_umax ? u_max(z) : u_min(z);
    const double vc = at_vmax ? v_max(z) : v_min(z);
    const double* Ku = z.K.u;
    const double* Kv = z.K.v;
    const int32_t Nu = z.K.nu, Nv = z.K.nv;
    const int32_t p = z.s->udegree, q = z.s->vdegree, ncols = z.s->ncols, nrows = z.s->nrows;

    int32_t hu = -1, hv = -1;
    if (!at_umax && Ku[p] > Ku[0] + kClampedGap) hu = 0;
    if (at_umax && Ku[Nu - 1] > Ku[Nu - 1 - p] + kClampedGap) hu = ncols - p - 1;
    if (!at_vmax && Kv[q] > Kv[0] + kClampedGap) hv = 0;
    if (at_vmax && Kv[Nv - 1] > Kv[Nv - 1 - q] + kClampedGap) hv = nrows - q - 1;

    // Corner point: the corner control point when the knots are clamped there.
    const bool u_through = at_umax ? (std::fabs(uc - Ku[ncols - 1]) < z.Mu && std::fabs(uc - Ku[Nu - 1]) < z.Mu)
                                   : (std::fabs(uc - Ku[0]) < z.Mu && std::fabs(uc - Ku[p - 1]) < z.Mu);
    const bool v_through = at_vmax ? (std::fabs(vc - Kv[nrows - 1]) < z.Mv && std::fabs(vc - Kv[Nv - 1]) < z.Mv)
                                   : (std::fabs(vc - Kv[0]) < z.Mv && std::fabs(vc - Kv[q - 1]) < z.Mv);
    double rec[9];
    const double uv[2] = {uc, vc};
    bool evaluated = false;
    double S[3];
    if (u_through && v_through) {
        const double* cp = z.s->rows[at_vmax ? nrows - 1 : 0] + 4 * (at_umax ? ncols - 1 : 0);
        for (int k = 0; k < 3; ++k) S[k] = cp[k] + z.s->origin[k];
    } else {
        if (eval_psurface_uv_derivs(uv, z.s, rec, &hu, &hv) != 0) return;
        evaluated = true;
        for (int k = 0; k < 3; ++k) S[k] = rec[k];
    }
    double d2 = squared_distance(S, z.P);

    if (d2 < z.T[c]) {
        if (!(z.best > d2 || z.found == 0)) return;
        if (!evaluated && eval_psurface_uv_derivs(uv, z.s, rec, &hu, &hv) != 0) return;
        d2 = record_distance_squared(z.P, rec);
        record_point(z, uc, vc, rec, d2);
        if (corner_on_pole_side(z, c)) {
            double guv[2] = {uc, vc};
            double g2 = d2;
            psurface_gradient_step(z.P, z.s, z.ucode, z.vcode, z.uclosed, z.vclosed, z.range, rec, guv, z.su, z.sv,
                                   &g2);
            if (psurface_gradient_step(z.P, z.s, z.ucode, z.vcode, z.uclosed, z.vclosed, z.range, rec, guv, z.su,
                                       z.sv, &g2) == 0 &&
                z.best > g2)
                record_point(z, guv[0], guv[1], rec, g2);
        }
        return;
    }
    if (d2 < surf_tol::corner_descent_factor * surf_tol::corner_descent_factor * z.T[c]) {
        if (!evaluated && eval_psurface_uv_derivs(uv, z.s, rec, &hu, &hv) != 0) return;
        descend(z, c, uc, vc, rec, record_distance_squared(z.P, rec), hu, hv);
    }
}

}  // namespace

int psurface_gradient_step(const double P[3], gco_psurface* s, int32_t u_code, int32_t v_code, int32_t u_closed,
                           int32_t v_closed, const double range[4], double record[9], double uv[2], double su,
                           double sv, double* d2) {
    const double w[3] = {P[0] - record[0], P[1] - record[1], P[2] - record[2]};
    const double* Su = record + 3;
    const double* Sv = record + 6;
    const double gu = w[0] * Su[0] + w[1] * Su[1] + w[2] * Su[2];
    const double gv = w[0] * Sv[0] + w[1] * Sv[1] + w[2] * Sv[2];
    // One direction: x its parameter, g its gradient, n |S_x|^2, limit the
    // step limit, lo and hi the range, stop_lo and stop_hi whether a side stops.
    auto move = [](double& x, double g, double n, double limit, double lo, double hi, bool stop_lo, bool stop_hi) {
        if (!(n > 0.0)) return;
        double d = g / n;
        if (d > limit) d = limit;
        if (d < -limit) d = -limit;
        if (stop_lo && x + d < lo) {
            x = lo;
        } else if (stop_hi && x + d > hi) {
            x = hi;
        } else {
            x += d;
        }
    };
    if (std::fabs(gu) > std::fabs(gv)) {
        move(uv[0], gu, Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2], su, range[0], range[2],
             pole_at_start(u_code) || u_closed == 1, pole_at_end(u_code) || u_closed == 1);
    } else if (std::fabs(gv) > kFlat) {
        move(uv[1], gv, Sv[0] * Sv[0] + Sv[1] * Sv[1] + Sv[2] * Sv[2], sv, range[1], range[3],
             pole_at_start(v_code) || v_closed == 1, pole_at_end(v_code) || v_closed == 1);
    }
    int32_t hu = -1, hv = -1;
    if (eval_psurface_uv_derivs(uv, s, record, &hu, &hv) != 0) return -1;
    *d2 = record_distance_squared(P, record);
    return 0;
}

int psurface_corner_search(const double P[3], gco_psurface* s, double tol, int32_t u_code, int32_t v_code,
                           int32_t u_closed, int32_t v_closed, int32_t use_start, const double range[4],
                           double record[9], double uv[2]) {
    if (P == nullptr || s == nullptr || range == nullptr || record == nullptr || uv == nullptr) return -1;
    Search z{};
    z.K = inversion_knots();
    if (z.K.u == nullptr || z.K.v == nullptr) return -1;
    z.P = P;
    z.s = s;
    z.tol = tol;
    z.ucode = u_code;
    z.vcode = v_code;
    z.uclosed = u_closed;
    z.vclosed = v_closed;
    z.use_start = use_start;
    z.range = range;
    z.guess = uv;
    const double t2 = tol * tol, pole2 = surf_tol::corner_pole_factor * surf_tol::corner_pole_factor * t2;
    for (double& t : z.T) t = t2;
    if (pole_at_start(u_code)) z.T[0] = z.T[1] = pole2;
    if (pole_at_end(u_code)) z.T[2] = z.T[3] = pole2;
    if (pole_at_start(v_code)) z.T[0] = z.T[2] = pole2;
    if (pole_at_end(v_code)) z.T[1] = z.T[3] = pole2;
    const double wu = range[2] - range[0], wv = range[3] - range[1];
    z.Mu = knot_tolerance(wu);
    z.Mv = knot_tolerance(wv);
    z.su = wu * (u_closed == 1 ? kStepClosed : kStepOpen);
    z.sv = wv * (v_closed == 1 ? kStepClosed : kStepOpen);
    z.um = range[0] + 0.5 * wu;
    z.vm = range[1] + 0.5 * wv;
    z.hu = 0.5 * wu;
    z.hv = 0.5 * wv;
    z.best = surf_tol::corner_descent_factor * surf_tol::corner_descent_factor * t2;

    const unsigned keep = selected_corners(z);
    for (int c = 0; c < 4; ++c) {
        if ((keep & (1u << c)) != 0) search_corner(z, c);
    }
    if (z.found == 0) return -1;
    uv[0] = z.best_uv[0];
    uv[1] = z.best_uv[1];
    copy_record(z.best_record, record);
    return 0;
}
