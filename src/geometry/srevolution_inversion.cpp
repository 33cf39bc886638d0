// Point inversion onto surfaces of revolution (see srevolution_inversion.h).
//
// Sections, in order: helpers; evaluation; steps; recovery; the driver.
//
// Exact angle step: with the foot's radial vector R = S - (A + ((S - A) . k) k)
// and T = k x R, the angle of P about the axis measured from R is
// atan2((P - A) . T, (P - A) . R); turning by it puts the foot in the
// half-plane of P. Reflection through a pole: a step that takes u past a
// generator end lying on the axis continues on the other side of the axis,
// u' = 2 p - u' and v turned by pi.
#include "geometry/srevolution_inversion.h"

#include <cmath>
#include <cstdint>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"
#include "geometry/srevolution_start.h"
#include "geometry/swept_generators.h"
#include "math/vector_math.h"
#include "geometry/curve_projection_helpers.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);
const double kTwoPi = 2.0 * kPi;

// Angle first: while the iteration index is below j, a u step is dropped when
// the angle step exceeds this.
constexpr double kAngleFirst = 0.05;
// Stalled on a pole in the first pass: the angle is turned by kStallTurn1 at
// kStallIteration1 and by pi at kStallIteration2 while the step stays below
// kStallStep.
constexpr int kStallIteration1 = 50;
constexpr int kStallIteration2 = 80;
constexpr double kStallTurn1 = 1.57;
constexpr double kStallStep = 1e-7;
// Exact angle step: a squared projection on S_v at or below this is no angle.
constexpr double kNoAngleSquared = 1e-29;
// Pcurve generator ends: steps beyond an end longer than kEndStep of the knot
// range stop kEndReach of it beyond the end.
constexpr double kEndStep = 0.1;
constexpr double kEndReach = 0.9;
// A string generator within this cosine of perpendicular to the axis (a flat
// disc) reflects through its pole.
constexpr double kFlatDisc = 0.01;
// Damped iteration: factors after these iterations.
constexpr int kDampHalfAfter = 25;
constexpr int kDampTenthAfter = 75;
// Damped step: squared tangent floor, and the shares of |P - S|^2 against
// the step that quarter or halve it.
constexpr double kDampedMinTangent = 1e-22;
constexpr double kQuarterShare = 10.0;
constexpr double kHalfShare = 2.0;
constexpr double kAxisMinDistance = 1e-11;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Axis point A (its string's first point) and unit direction k; false when the
// axis is not a two-point string or has no direction.
bool axis_line(const gco_srevolution* s, double A[3], double k[3]) {
    double pts[6];
    if (string_line_direction(s->axis, pts, k) != 0) return false;
    A[0] = pts[0];
    A[1] = pts[1];
    A[2] = pts[2];
    return true;
}

bool on_pole(int32_t code, const double range[4], double u, double reach) {
    return (pole_at_start(code) && std::fabs(u - range[0]) < reach) ||
           (pole_at_end(code) && std::fabs(u - range[2]) < reach);
}

// Final wrap of v by whole turns (see the driver).
double wrap_final_angle(double v, int32_t v_closed, const double range[4]) {
    const double lo = range[1], hi = range[3];
    if (!(v < lo || v > hi)) return v;
    if (v_closed == 1) {
        if (v < lo) return v + std::trunc((lo - v) / kTwoPi + 1.0) * kTwoPi;
        return v - std::trunc((v - hi) / kTwoPi + 1.0) * kTwoPi;
    }
    const double M = 0.5 * (lo + hi) + kPi;
    if (v < M - kTwoPi) return v + std::trunc((M - kTwoPi - v) / kTwoPi + 1.0) * kTwoPi;
    if (v > M) return v - std::trunc((v - M) / kTwoPi + 1.0) * kTwoPi;
    return v;
}

const gco_pcurve* pcurve_generator(const gco_srevolution* s) {
    const gco_generator* g = s->generator;
    return (g != nullptr && g->kind == GCO_PCURVE) ? static_cast<const gco_pcurve*>(g->object) : nullptr;
}

}  // namespace

// ---- Evaluation --------------------------------------------------------------------------------------------

int eval_srevolution_uv_derivs(const double uv[2], gco_srevolution* s, double record[9], int32_t* span) {
    if (s == nullptr || uv == nullptr || record == nullptr) return -1;
    const gco_string* axis = s->axis;
    if (axis == nullptr || axis->num_sections != 1 || axis->sections == nullptr ||
        axis->sections[0].num_points != 2 || axis->sections[0].points == nullptr) {
        screen_print("  Srev evaluation - unsupported axis definition\n");
        return -1;
    }
    if (eval_srevolution_derivs(s, 1, uv, record) != 0) return -1;
    const gco_pcurve* p = pcurve_generator(s);
    if (p != nullptr && span != nullptr) {
        *span = pcurve_generator_span(p, uv[0], p->npoints + p->degree - 3);
    }
    return 0;
}

// ---- Steps ---------------------------------------------------------------------------------------------------

int srevolution_newton_step(const double P[3], const double record[9], const double A[3], const double k[3],
                            double* du, double* dv, double* step_length, int32_t* near_parallel) {
    const double* S = record;
    const double* Su = record + 3;
    const double* Sv = record + 6;
    const double uv_dot = dot(Su, Sv);
    if (uv_dot * uv_dot > surf_tol::srev_orthogonal)
        return surface_newton_step(P, record, du, dv, step_length, near_parallel);
    const double w[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
    const double nu = dot(Su, Su), nv = dot(Sv, Sv);
    const double su = nu > surf_tol::srev_orthogonal ? dot(Su, w) / nu : 0.0;
    const double gv = dot(Sv, w);
    double sv = 0.0;
    if (gv * gv > kNoAngleSquared) {
        const double SA[3] = {S[0] - A[0], S[1] - A[1], S[2] - A[2]};
        const double h = dot(SA, k);
        const double R[3] = {SA[0] - h * k[0], SA[1] - h * k[1], SA[2] - h * k[2]};
        double T[3];
        cross_product(k, R, T);
        const double PA[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
        const double x = dot(PA, R), y = dot(PA, T);
        sv = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
    }
    const double len = std::sqrt(su * su * nu + sv * sv * nv);
    if (!std::isfinite(su) || !std::isfinite(sv) || !std::isfinite(len)) return -1;
    *du = su;
    *dv = sv;
    *step_length = len;
    return 0;
}

int apply_srevolution_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_closed,
                           int32_t v_closed, int32_t u_code, const double range[4], int32_t span,
                           gco_srevolution* s) {
    if (uv == nullptr || range == nullptr || s == nullptr) return -1;
    const double h = reversal_damping_factor(du, dv, prev_du, prev_dv, surf_tol::swept_reversal_min);
    du *= h;
    dv *= h;
    const double u = uv[0], v = uv[1];
    double u2 = u + du, v2 = v + dv;

    const gco_generator* g = s->generator;
    if (g != nullptr && g->kind == GCO_CONIC && u_closed == 1) {
        const auto* c = static_cast<const gco_conic*>(g->object);
        if (u2 > c->end_angle) u2 = c->start_angle;
        if (u2 < c->start_angle) u2 = c->end_angle;
    } else if (const gco_pcurve* p = pcurve_generator(s); p != nullptr && p->knots != nullptr) {
        u2 = limit_to_generator_span(p, span, u2);
        const double K0 = p->knots[0], L = p->knots[p->npoints + p->degree - 2], E = L - K0;
        if (u2 > L) {
            if (u_closed == 1) {
                u2 = K0;
            } else if (du > kEndStep * E) {
                u2 = std::fmin(u2, L + kEndReach * E);
            }
        } else if (u2 < K0) {
            if (u_closed == 1) {
                u2 = L;
            } else if (du < -kEndStep * E) {
                u2 = std::fmax(u2, K0 - kEndReach * E);
            }
        }
    }

    if (v_closed == 1) {
        if (v2 > s->end_angle) v2 = v < s->end_angle ? s->start_angle : v2 - kTwoPi;
        if (v2 < s->start_angle) v2 = v > s->start_angle ? s->end_angle : v2 + kTwoPi;
    }

    // Reflection through a pole; a string generator reflects only when it is
    // a flat disc.
    bool reflect = true;
    if (g != nullptr && g->kind == GCO_STRING && u_code != 0) {
        double A[3], k[3], pts[6], gdir[3];
        reflect = axis_line(s, A, k) &&
                  string_line_direction(static_cast<const gco_string*>(g->object), pts, gdir) == 0 &&
                  std::fabs(dot(k, gdir)) < kFlatDisc;
    }
    double pole = 0.0;
    bool through = false;
    if (pole_at_start(u_code) && u2 < range[0] && reflect) {
        pole = range[0];
        through = true;
    } else if (pole_at_end(u_code) && u2 > range[2] && reflect) {
        pole = range[2];
        through = true;
    }
    if (through) {
        u2 = 2.0 * pole - u2;
        v2 = v2 < 0.5 * (range[1] + range[3]) ? v2 + kPi : v2 - kPi;
    }
    uv[0] = u2;
    uv[1] = v2;
    return 0;
}

// ---- Recovery --------------------------------------------------------------------------------------------------

int snap_srevolution_to_knot(gco_srevolution* s, double uv[2], const double P[3], double record[9], int32_t span) {
    if (s == nullptr || uv == nullptr || record == nullptr) return -1;
    const gco_pcurve* p = pcurve_generator(s);
    if (p == nullptr || p->knots == nullptr || span < 0 || span > p->npoints + p->degree - 3) return -1;
    const double d0 = record_distance_squared(P, record);
    double r1[9], r2[9];
    const double a[2] = {p->knots[span], uv[1]}, b[2] = {p->knots[span + 1], uv[1]};
    if (eval_srevolution_uv_derivs(a, s, r1, nullptr) != 0 || eval_srevolution_uv_derivs(b, s, r2, nullptr) != 0)
        return -1;
    const double d1 = record_distance_squared(P, r1), d2 = record_distance_squared(P, r2);
    if (d2 > d1 && d1 < d0) {
        copy_record(r1, record);
        uv[0] = a[0];
        return 0;
    }
    if (d2 < d1 && d2 < d0) {
        copy_record(r2, record);
        uv[0] = b[0];
        return 0;
    }
    return -1;
}

int srevolution_damped_step(gco_srevolution* s, const double P[3], const double record[9], double* du, double* dv,
                            double* step_length) {
    const double* S = record;
    const double* Su = record + 3;
    const double w[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
    const double nu = dot(Su, Su);
    double su = nu > kDampedMinTangent ? dot(w, Su) / nu : 0.0;
    const double e = su * su * nu, ww = dot(w, w);
    if (ww > kQuarterShare * e) {
        su *= 0.25;
    } else if (ww > kHalfShare * e) {
        su *= 0.5;
    }
    double A[3], k[3];
    if (!axis_line(s, A, k)) return -1;
    double FP[3], FS[3], param, rP, rS;
    project_point_to_line_dir(A, k, P, 3, FP, &param, &rP);
    project_point_to_line_dir(A, k, S, 3, FS, &param, &rS);
    double sv = 0.0;
    if (rP > kAxisMinDistance && rS > kAxisMinDistance) {
        const double a[3] = {P[0] - FP[0], P[1] - FP[1], P[2] - FP[2]};
        const double b[3] = {S[0] - FS[0], S[1] - FS[1], S[2] - FS[2]};
        const double c = dot(a, b);
        if (std::fabs(c) < rP * rS) {
            sv = std::acos(c / (rP * rS));
            double x[3];
            cross_product(a, b, x);
            if (dot(x, k) > 0.0) sv = -sv;
        }
    }
    const double r = std::fmin(rP, rS);
    const double len = std::sqrt(su * su * nu + r * r * sv * sv);
    if (!std::isfinite(su) || !std::isfinite(sv) || !std::isfinite(len)) return -1;
    *du = su;
    *dv = sv;
    *step_length = len;
    return 0;
}

int srevolution_damped_inversion(const double P[3], gco_srevolution* s, double tol, double record[9], double uv[2]) {
    if (P == nullptr || s == nullptr || record == nullptr || uv == nullptr) return -1;
    int32_t ucode = 0, vcode = 0;
    double range[4];
    get_srevolution_degenerate_sides(s, surf_tol::srev_pole_tol, &ucode, &vcode, range);
    double step = 2.0 * tol, pdu = 0.0, pdv = 0.0;
    int32_t span = -1;
    for (int i = 0; i < surf_tol::inversion_max_iterations; ++i) {
        if (eval_srevolution_uv_derivs(uv, s, record, &span) != 0) return -1;
        if (step < tol) return 0;
        double du, dv;
        if (srevolution_damped_step(s, P, record, &du, &dv, &step) != 0) return -1;
        const double f = i > kDampTenthAfter ? 0.1 : (i > kDampHalfAfter ? 0.5 : 1.0);
        du *= f;
        dv *= f;
        apply_srevolution_step(uv, du, dv, pdu, pdv, 0, 0, ucode, range, span, s);
        pdu = du;
        pdv = dv;
    }
    return -1;
}

// ---- Driver ------------------------------------------------------------------------------------------------------

int project_point_to_srevolution(const double P[3], gco_srevolution* s, double tol, int32_t use_start,
                                 int32_t wrap_closed, double record[9], double uv[2]) {
    if (!finite_point(P) || s == nullptr || record == nullptr || uv == nullptr || !std::isfinite(tol)) return -1;
    // 1. Start.
    if (use_start != 1) {
        double u, v;
        if (srevolution_start_point(P, s, &u, &v) != 0) {
            u = generator_range_middle(s->generator);
            v = 0.5 * (s->start_angle + s->end_angle);
        }
        uv[0] = u;
        uv[1] = v;
    }
    // 2. Closure, poles, axis.
    int32_t uc = 0, vc = 0, ucode = 0, vcode = 0;
    double range[4];
    if (wrap_closed == 1) srevolution_range_info(s, &uc, &vc, range);
    get_srevolution_degenerate_sides(s, surf_tol::srev_pole_tol, &ucode, &vcode, range);
    double A[3], k[3];
    if (!axis_line(s, A, k)) return -1;

    // 3. Two passes.
    int result = 0;
    double step = 2.0 * tol, pdu = 0.0, pdv = 0.0;
    int32_t span = -1;
    for (int pass = 0; pass < 2; ++pass) {
        int j = 1;
        bool converged = false;
        for (int i = 0; i < surf_tol::inversion_max_iterations && result == 0; ++i) {
            result = eval_srevolution_uv_derivs(uv, s, record, &span);
            if (result == 0 && step < tol) {
                converged = true;
                break;
            }
            double du = 0.0, dv = 0.0;
            int32_t near_parallel = 0;
            if (result == 0) result = srevolution_newton_step(P, record, A, k, &du, &dv, &step, &near_parallel);
            if (i < j && std::fabs(dv) > kAngleFirst) {
                du = 0.0;
            } else if (pass == 0 && ucode != 0 && (i == kStallIteration1 || i == kStallIteration2)) {
                const bool stalled = (pole_at_start(ucode) && std::fabs(uv[0] - range[0]) < surf_tol::srev_pole_tol &&
                                      dv < kStallStep) ||
                                     (pole_at_end(ucode) && std::fabs(uv[0] - range[2]) < surf_tol::srev_pole_tol &&
                                      dv < kStallStep);
                if (stalled) dv = i == kStallIteration1 ? kStallTurn1 : kPi;
            }
            const double v_before = uv[1];
            if (result == 0) result = apply_srevolution_step(uv, du, dv, pdu, pdv, uc, vc, ucode, range, span, s);
            pdu = du;
            pdv = dv;
            if (i < 2 && std::fabs(v_before + dv - uv[1]) > kAngleFirst * (range[3] - range[1])) ++j;
        }
        if (!converged) {
            if (on_pole(ucode, range, uv[0], surf_tol::srev_on_pole)) {
                result = 0;
                break;
            }
            result = pcurve_generator(s) != nullptr ? snap_srevolution_to_knot(s, uv, P, record, span) : -1;
            if (result == 0) break;
            if (srevolution_damped_inversion(P, s, tol, record, uv) != 0) {
                result = -1;
                break;
            }
            result = 0;
            continue;
        }
        if (pass == 1) break;
        // Converged in the first pass: try the opposite side.
        const double v2 = uv[1] < kPi ? uv[1] + kPi : uv[1] - kPi;
        const double uv2[2] = {uv[0], v2};
        double other[9];
        if (eval_srevolution_uv_derivs(uv2, s, other, nullptr) != 0) break;
        if (record_distance_squared(P, other) > record_distance_squared(P, record) ||
            on_pole(ucode, range, uv[0], surf_tol::srev_on_pole_strict))
            break;
        uv[1] = v2;
        step = 2.0 * tol;
    }

    // 4. Final angle wrap by whole turns.
    uv[1] = wrap_final_angle(uv[1], vc, range);
    return result;
}
