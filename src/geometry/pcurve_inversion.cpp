// curve_point inversion onto pcurves (see pcurve_inversion.h).
//
// Sections, in order: helpers; the fine sample list; the turning span; moving
// and extending the bracket; the first estimate; the iteration; the entry
// points and the wrap of closed, trimmed pcurves.
//
// The bracket (tlo, thi) carries g, |C'|^2 and the correction f = g / |C'|^2 at
// both ends; ga > 0 > gb when the foot lies inside:
//
//      tlo                 t                  thi
//       |------------------*-------------------|
//     ga > 0                                 gb < 0
#include "geometry/pcurve_inversion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/bspline_curve_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_inversion_support.h"
#include "math/geometry_tolerances.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion_global.h"
#include "geometry/pcurve_inversion_start.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_projection_helpers.h"

namespace {

// ---- Helpers ----------------------------------------------------------------------------

// Fine list: at most this many samples (a table of n samples gives
// 1 + (n - 1) degree).
constexpr int64_t kMaxFineSamples = 10000000;
// Turning span: Newton descents of at most this many steps, from this squared
// distance, stopping when the squared step falls below kTurnStop tol^2; the
// result is final when the last squared step is below kTurnSettle tol^2. A
// missing sign record is sought kTurnReach Newton steps further.
constexpr int kTurnSteps = 20;
constexpr double kTurnStartSquared = 10000.0;
constexpr double kTurnStop = 1e-4;
constexpr double kTurnSettle = 0.001;
constexpr double kTurnReach = 5.0;
// Extension beyond the samples: at most this many steps.
constexpr int kExtensionSteps = 50;
// First estimate outside a span moved this far below the first sample (a
// fraction of the sample range R).
constexpr double kBeyondEnds = 0.2;
// Iteration: convergence on the tangential distance, the bisection guard on
// f, and the late-step rules.
constexpr double kTangentialFraction = 0.1;
constexpr double kSecantGuard = 1e-4;
constexpr int kLateConvergence = 45;
constexpr int kPullEndsFrom = 15;
constexpr int kProbeFrom = 30;
// Global check: a point of the curve must be nearer than the foot found by
// more than this fraction of tol to replace it (nearer_pcurve_foot).
constexpr double kGlobalMargin = 1e-3;
// Foot beyond an end: a step that brings the point no nearer is halved at
// most this many times.
constexpr int kExtensionHalvings = 8;

// One end of the bracket: parameter, g and |C'|^2.
struct End {
    double t = 0.0;
    double g = 0.0;
    double n = 0.0;
};

// The bracket and the estimate, shared by the stages.
struct Bracket {
    End lo, hi;               // low and high end
    double prev[3] = {0, 0, 0};   // point of the previous evaluation
    double t = 0.0;           // estimate
    int32_t k = 0;            // span of the sample list (1 .. n - 1)
    bool newton = true;       // Newton steps allowed
    bool extended = false;    // extended beyond the samples

    void set_span(const sample_list_view& v, const double P[3], int32_t r) {
        k = r;
        lo = End{v.u[r - 1], v.g(P, r - 1), v.tangent_squared(r - 1)};
        hi = End{v.u[r], v.g(P, r), v.tangent_squared(r)};
        copy_vector3(v.S(r - 1), prev);
    }
};

// Outcome of a stage: go on, a final foot, or failure.
enum class Stage { next, settled, failed };

struct Result {
    double foot[3] = {0, 0, 0};
    double t = 0.0;
    double dist = 0.0;
    bool wrap = true;   // pass t through wrap_closed_pcurve_param
};

// ---- Fine sample list ---------------------------------------------------------------------

// Replaces the table by a list of degree samples per table span when the start
// search recorded nothing; picks the nearest chord with a sign change of g.
Stage fine_list(gco_pcurve* curve, const double P[3], double best, sample_list_view& v,
                std::vector<double>& fu, std::vector<double>& frec, Bracket& b, Result& res) {
    const double d0 = std::sqrt(squared_distance(P, v.S(0)));
    if (d0 < geom_tol::inversion_end_snap) {
        res.t = v.u[0];
        copy_vector3(v.S(0), res.foot);
        res.dist = d0;
        return Stage::settled;
    }
    const double dE = std::sqrt(squared_distance(P, v.S(v.n - 1)));
    if (dE < geom_tol::inversion_end_snap) {
        res.t = v.u[v.n - 1];
        copy_vector3(v.S(v.n - 1), res.foot);
        res.dist = dE;
        res.wrap = false;
        return Stage::settled;
    }
    const int32_t p = curve->degree;
    const int64_t count = 1 + static_cast<int64_t>(v.n - 1) * p;
    if (count > kMaxFineSamples) return Stage::failed;
    fu.resize(static_cast<std::size_t>(count));
    frec.resize(6 * static_cast<std::size_t>(count));
    fu[0] = v.u[0];
    std::size_t c = 1;
    for (int32_t i = 1; i < v.n; ++i) {
        const double a = v.u[i - 1], step = (v.u[i] - a) / p;
        for (int32_t s = 1; s < p; ++s) fu[c++] = a + s * step;
        fu[c++] = v.u[i];
    }
    if (eval_nurbs_pcurve_derivs(curve, static_cast<int32_t>(count), fu.data(), 0, frec.data()) != 0)
        return Stage::failed;
    v.n = static_cast<int32_t>(count);
    v.u = fu.data();
    v.records = frec.data();

    int32_t k = -1;
    for (int32_t j = 1; j < v.n; ++j) {
        if (!(v.g(P, j - 1) * v.g(P, j) < 0.0)) continue;
        double F[3], f = 0.0, d = 0.0;
        if (closest_point_on_segment_clamped(v.S(j - 1), v.S(j), P, 3, F, &f, &d) != 0) continue;
        if (d < best) {
            best = d;
            k = j;
            // The estimate on the chord: the start search left none.
            b.t = v.u[j - 1] + f * (v.u[j] - v.u[j - 1]);
        }
    }
    if (k < 0) return Stage::failed;
    b.k = k;
    return Stage::next;
}

// ---- Turning span ---------------------------------------------------------------------------

// One Newton descent of the turning span from parameter s.
struct Descent {
    double d2 = kTurnStartSquared;   // squared distance of the last point
    double q = 0.0;                  // squared length of the last step
    double s = 0.0;                  // last parameter evaluated
    double C[3] = {0, 0, 0};         // last point
    End positive, negative;          // records with g > 0 and g <= 0
    bool has_positive = false, has_negative = false;
};

Descent descend(gco_pcurve* curve, const double P[3], double tol, double s, const Bracket& b) {
    Descent d;
    double previous[3];
    copy_vector3(P, previous);
    bool have_step = false;
    double last_g = 0.0, last_w = 0.0;
    for (int step = 1; step <= kTurnSteps; ++step) {
        curve_point x;
        if (eval_pcurve_point(curve, s, x) != 0) continue;
        const double g = foot_offset(P, x.C, x.T), w = dot3(x.T, x.T);
        d.q = squared_distance(x.C, previous);
        d.d2 = squared_distance(x.C, P);
        copy_vector3(x.C, previous);
        copy_vector3(x.C, d.C);
        if (g > 0.0) {
            d.positive = End{s, g, w};
            d.has_positive = true;
        } else {
            d.negative = End{s, g, w};
            d.has_negative = true;
        }
        d.s = s;
        have_step = true;
        last_g = g;
        last_w = w;
        if (d.q < kTurnStop * tol * tol) break;
        s += g / w;
    }
    // Fill a missing record a few Newton steps further, else from the bracket.
    if (!d.has_positive || !d.has_negative) {
        curve_point x;
        const double probe = d.s + kTurnReach * last_g / last_w;
        const bool probed = have_step && eval_pcurve_point(curve, probe, x) == 0;
        const double gp = probed ? foot_offset(P, x.C, x.T) : 0.0;
        if (!d.has_positive) d.positive = (probed && gp > 0.0) ? End{probe, gp, dot3(x.T, x.T)} : b.lo;
        if (!d.has_negative) d.negative = (probed && gp < 0.0) ? End{probe, gp, dot3(x.T, x.T)} : b.hi;
    }
    return d;
}

// Two descents from the ends of a span where the tangent turns back; the
// nearer foot either settles the result or gives the bracket.
Stage turning_span(gco_pcurve* curve, const double P[3], double tol, const sample_list_view& v, Bracket& b,
                   Result& res) {
    const Descent d0 = descend(curve, P, tol, v.u[b.k - 1], b);
    const Descent d1 = descend(curve, P, tol, v.u[b.k], b);
    const Descent* chosen = nullptr;
    if (d0.d2 < d1.d2) {
        chosen = &d0;
    } else if (d1.d2 < d0.d2) {
        chosen = &d1;
    }
    if (chosen == nullptr) return Stage::next;
    if (chosen->q < kTurnSettle * tol * tol) {
        res.t = chosen->s;
        res.dist = std::sqrt(chosen->d2);
        copy_vector3(chosen->C, res.foot);
        res.wrap = false;
        return Stage::settled;
    }
    b.t = chosen->s;
    b.lo = chosen->positive;
    b.hi = chosen->negative;
    return Stage::next;
}

// ---- Moving and extending the bracket ---------------------------------------------------------

void move_bracket(const double P[3], const sample_list_view& v, Bracket& b) {
    if (b.lo.g > 0.0 && b.hi.g > 0.0) {
        for (int32_t r = b.k + 1; r < v.n; ++r) {
            if (v.g(P, r) < 0.0) {
                b.set_span(v, P, r);
                return;
            }
        }
    } else if (b.lo.g < 0.0 && b.hi.g < 0.0) {
        for (int32_t r = b.k - 1; r >= 1; --r) {
            if (v.g(P, r - 1) > 0.0) {
                b.set_span(v, P, r);
                return;
            }
        }
    }
}

// Step i of the extension: 0.1 d twice, 0.2 d twice, then 0.1, 0.25, 0.5 and 1
// times the sample range R.
double extension_step(int i, double d, double R) {
    if (i < 2) return 0.1 * d;
    if (i < 4) return 0.2 * d;
    if (i < 6) return 0.1 * R;
    if (i < 8) return 0.25 * R;
    if (i < 20) return 0.5 * R;
    return R;
}

Stage extend_bracket(gco_pcurve* curve, const double P[3], const sample_list_view& v, Bracket& b) {
    const double R = v.u[v.n - 1] - v.u[0];
    const double span = b.hi.t - b.lo.t;
    const double d = span < 0.25 * R ? span : 0.25 * R;
    if (b.lo.g > 0.0 && b.hi.g > 0.0) {
        b.extended = true;
        for (int i = 0; i < kExtensionSteps; ++i) {
            const End before = b.hi;
            curve_point x;
            const double t = b.hi.t + extension_step(i, d, R);
            if (eval_pcurve_point(curve, t, x) != 0) return Stage::failed;
            b.hi = End{t, foot_offset(P, x.C, x.T), dot3(x.T, x.T)};
            if (b.hi.g <= 0.0) {
                b.lo = before;
                break;
            }
        }
    } else if (b.lo.g < 0.0 && b.hi.g < 0.0) {
        b.extended = true;
        bool found = false;
        for (int i = 0; i < kExtensionSteps && !found; ++i) {
            const End before = b.lo;
            curve_point x;
            const double t = b.lo.t - extension_step(i, d, R);
            if (eval_pcurve_point(curve, t, x) != 0) return Stage::failed;
            b.lo = End{t, foot_offset(P, x.C, x.T), dot3(x.T, x.T)};
            if (b.lo.g >= 0.0) {
                b.hi = before;
                found = true;
            }
        }
        if (!found) return Stage::failed;
    }
    return Stage::next;
}

// ---- First estimate ---------------------------------------------------------------------------

// Corrections at both ends, and an estimate inside the bracket.
Stage first_estimate(gco_pcurve* curve, const double P[3], double tol, const sample_list_view& v, Bracket& b,
                     double* fa, double* fb) {
    if (std::fabs(b.lo.g) < tol && std::fabs(b.hi.g) < tol) {
        b.newton = false;
        b.t = (b.lo.t + b.hi.t) / 2;
        b.lo.g = tol;
        b.hi.g = -tol;
        *fa = std::fabs(b.lo.n) > tol ? b.lo.g / b.lo.n : b.lo.g;
        *fb = std::fabs(b.hi.n) > tol ? b.hi.g / b.hi.n : b.hi.g;
        return Stage::next;
    }
    *fa = b.lo.g / b.lo.n;
    *fb = b.hi.g / b.hi.n;
    // After an extension the list counts as a single sample: no neighbours, R 0.
    const int32_t n = b.extended ? 1 : v.n;
    const double R = b.extended ? 0.0 : v.u[v.n - 1] - v.u[0];
    const int32_t k = b.k;
    if (b.t < b.lo.t) {
        b.newton = false;
        if (b.lo.g < 0.0 && !b.extended && k >= 1) {
            const double t = k > 1 ? (v.u[k - 2] + b.lo.t) / 2 : v.u[0] - kBeyondEnds * R;
            curve_point x;
            if (eval_pcurve_point(curve, t, x) != 0) return Stage::failed;
            b.lo = End{t, foot_offset(P, x.C, x.T), dot3(x.T, x.T)};
            *fa = b.lo.g / b.lo.n;
            copy_vector3(x.C, b.prev);
            if (b.t < b.lo.t) b.t = 0.99 * b.lo.t + 0.01 * b.hi.t;
        } else {
            b.t = 0.99 * b.lo.t + 0.01 * b.hi.t;
        }
    } else if (b.t > b.hi.t) {
        b.newton = false;
        if (b.hi.g > 0.0 && !b.extended && k < n) {
            const double t = k < n - 1 ? (b.hi.t + v.u[k + 1]) / 2 : v.u[n - 1] + kBeyondEnds * R;
            curve_point x;
            if (eval_pcurve_point(curve, t, x) != 0) return Stage::failed;
            b.hi = End{t, foot_offset(P, x.C, x.T), dot3(x.T, x.T)};
            *fb = b.hi.g / b.hi.n;
            if (b.t > b.hi.t) b.t = 0.01 * b.lo.t + 0.99 * b.hi.t;
        } else {
            b.t = 0.01 * b.lo.t + 0.99 * b.hi.t;
        }
    }
    return Stage::next;
}

// ---- Iteration ----------------------------------------------------------------------------------

// The curve in the pcurve's own frame, evaluated through a span search with a
// hint kept between steps and one basis evaluation, on the pcurve's own
// (x, y, z, w) points; the full evaluator serves as the fallback.
class LocalCurve {
public:
    explicit LocalCurve(gco_pcurve* curve)
        : curve_(curve),
          view_{curve->points, curve->points + 3, nullptr, curve->npoints, curve->degree, 3, 4, 4,
                curve->rational != 0 ? 1 : 0},
          nknots_(curve->npoints + curve->degree - 1) {
        const std::size_t size = 2 * (static_cast<std::size_t>(curve->degree) + 1);
        if (size > kStackBasis) {
            heap_basis_.resize(size);
            basis_ = heap_basis_.data();
        }
    }

    int eval(double t, curve_point& x) {
        double out[6];
        const double* knots = curve_->knots;
        if (!(find_knot_span_hint(nknots_, view_.p, knots, t, &hint_) == 0 &&
              bspline_basis_derivs(nknots_, view_.p, knots, t, 1, hint_, basis_) == 0 &&
              eval_bspline_from_basis(&view_, 1, basis_, hint_, out) == 0)) {
            if (eval_nurbs_pcurve_derivs_local(curve_, 1, &t, 0, out) != 0) return -1;
        }
        copy_vector3(out, x.C);
        copy_vector3(out + 3, x.T);
        return 0;
    }

    double knot_range() const { return curve_->knots[nknots_ - 1] - curve_->knots[0]; }

private:
    // Basis rows of degrees up to 15 live on the stack.
    static constexpr std::size_t kStackBasis = 32;
    gco_pcurve* curve_;
    bspline_curve_view view_;
    int32_t nknots_;
    int32_t hint_ = -1;
    double stack_basis_[kStackBasis];
    std::vector<double> heap_basis_;
    double* basis_ = stack_basis_;
};

Stage iterate(gco_pcurve* curve, const double P_model[3], double tol, Bracket& b, double fa, double fb,
              Result& res) {
    LocalCurve local(curve);
    const double* o = curve->origin;
    const double P[3] = {P_model[0] - o[0], P_model[1] - o[1], P_model[2] - o[2]};
    double prev[3] = {b.prev[0] - o[0], b.prev[1] - o[1], b.prev[2] - o[2]};
    const double tlo0 = b.lo.t, thi0 = b.hi.t;
    const double tk = geom_tol::inversion_knot_fraction * local.knot_range();
    double lastdist = tol;
    int lo_run = 0, hi_run = 0;
    double& tlo = b.lo.t;
    double& thi = b.hi.t;
    double& ga = b.lo.g;
    double& gb = b.hi.g;
    double& t = b.t;

    for (int j = 0; j < geom_tol::inversion_max_steps; ++j) {
        curve_point x;
        if (local.eval(t, x) != 0) return Stage::failed;
        const double moved = std::sqrt(squared_distance(x.C, prev));
        // Steps and distances that the rounding of the coordinates hides
        // count as settled whatever tol asks.
        const double hidden = points_rounding_floor(P, x.C);
        const bool settled = (moved < std::max(geom_tol::inversion_step_fraction * tol, hidden) && j > 0 &&
                              (lastdist < std::max(kTangentialFraction * tol, hidden) || thi - tlo < tk)) ||
                             (j > kLateConvergence && thi > tlo && thi - tlo < tk);
        if (settled) {
            for (int c = 0; c < 3; ++c) res.foot[c] = x.C[c] + o[c];
            res.dist = std::sqrt(squared_distance(P_model, res.foot));
            res.t = t;
            return Stage::settled;
        }
        const double g = foot_offset(P, x.C, x.T), w = dot3(x.T, x.T);
        copy_vector3(x.C, prev);
        const double told = t;

        // End update.
        if (ga * g < 0.0 || (gb > 0.0 && g < gb)) {
            gb = g;
            thi = t;
            b.hi.n = w;
            fb = g / w;
            lastdist = -g / std::sqrt(w);
            ++hi_run;
            lo_run = 0;
        } else {
            ga = g;
            tlo = t;
            b.lo.n = w;
            fa = g / w;
            lastdist = g / std::sqrt(w);
            ++lo_run;
            hi_run = 0;
        }

        // Next estimate.
        const double S = tlo + (thi - tlo) * fa / (fa - fb);
        const double M = (tlo + thi) / 2;
        const auto inside = [&](double value) { return value >= tlo && value <= thi; };
        if ((std::fabs(ga) < tol && std::fabs(gb) < tol) || (std::fabs(thi - tlo) < tol && std::fabs(fa - fb) < tol)) {
            b.newton = false;
            if (fa > 0.0 && fb < 0.0 && fa - fb > kSecantGuard * tol) {
                const bool lopsided = fa > -10.0 * fb || fa < -0.1 * fb;
                if (j == 5 && lopsided) {
                    t = 0.95 * S + 0.025 * (tlo + thi);
                } else if (j > 10 && lopsided) {
                    t = 0.75 * S + 0.125 * (tlo + thi);
                } else {
                    t = S;
                }
            } else {
                t = M;
            }
        } else if (j == 1 && lastdist > tol) {
            if (b.newton) {
                t = 0.99 * (told + g / w) + 0.005 * (tlo + thi);
                if (!inside(t)) {
                    b.newton = false;
                    t = 0.99 * S + 0.005 * (tlo + thi);
                }
            } else {
                t = 0.99 * S + 0.005 * (tlo + thi);
            }
        } else if (b.newton) {
            t = told + g / w;
            if (!inside(t)) {
                b.newton = false;
                t = S;
            }
        } else {
            t = S;
        }

        // Damping of one-sided progress.
        if (lo_run > 2) {
            if (!b.newton && t < tlo + fa && tlo + fa < thi) {
                t = tlo + fa;
            } else {
                t += 0.1 * (thi - t);
            }
        } else if (hi_run > 2) {
            if (!b.newton && tlo < thi + fb && thi + fb < t) {
                t = thi + fb;
            } else {
                t -= 0.1 * (t - tlo);
            }
        }

        // Late steps: pull in ends that have not moved, probe inside.
        if (j > kPullEndsFrom) {
            curve_point y;
            if (std::fabs(tlo - tlo0) < tol && t - tlo > 0.5 * (thi - tlo)) {
                const double moved_lo = 0.99 * tlo + 0.01 * thi;
                if (local.eval(moved_lo, y) == 0) {
                    tlo = moved_lo;
                    ga = foot_offset(P, y.C, y.T);
                    b.lo.n = dot3(y.T, y.T);
                    fa = ga / b.lo.n;
                }
            } else if (std::fabs(thi - thi0) < tol && thi - t > 0.5 * (thi - tlo)) {
                const double moved_hi = 0.01 * tlo + 0.99 * thi;
                if (local.eval(moved_hi, y) == 0) {
                    thi = moved_hi;
                    gb = foot_offset(P, y.C, y.T);
                    b.hi.n = dot3(y.T, y.T);
                    fb = gb / b.hi.n;
                }
            } else if (j > kProbeFrom && t - tlo > 0.85 * (thi - tlo)) {
                const double m = 0.8 * tlo + 0.2 * thi;
                if (local.eval(m, y) == 0) {
                    const double gm = foot_offset(P, y.C, y.T);
                    if (gm * g < 0.0) {
                        tlo = m;
                        ga = gm;
                        b.lo.n = dot3(y.T, y.T);
                        fa = gm / b.lo.n;
                        t = M;
                    } else if (hi_run > 5) {
                        t = M;
                    }
                }
            } else if (j > kProbeFrom && thi - t > 0.85 * (thi - tlo)) {
                const double m = 0.2 * tlo + 0.8 * thi;
                if (local.eval(m, y) == 0) {
                    const double gm = foot_offset(P, y.C, y.T);
                    if (gm * g < 0.0) {
                        thi = m;
                        gb = gm;
                        b.hi.n = dot3(y.T, y.T);
                        fb = gm / b.hi.n;
                        t = M;
                    } else if (lo_run > 5) {
                        t = M;
                    }
                }
            }
        }
    }
    return Stage::failed;
}

// Parameter length of the first (end -1) or last (end 1) non-empty knot
// span of the pcurve's domain.
double end_span_length(const gco_pcurve* curve, int end) {
    const double* k = curve->knots;
    const int32_t first = curve->degree - 1, last = curve->npoints - 1;
    if (end < 0) {
        for (int32_t i = first + 1; i <= last; ++i)
            if (k[i] > k[first]) return k[i] - k[first];
    } else {
        for (int32_t i = last - 1; i >= first; --i)
            if (k[i] < k[last]) return k[last] - k[i];
    }
    return 0.0;
}

// Whether the pcurve is closed (bspline_curve_sample_check).
bool ends_meet(const gco_pcurve* curve) {
    int32_t closed = 0;
    double range[2];
    return bspline_curve_sample_check(curve, &closed, range) == 0 && closed == 1;
}

// The foot of P_local (in the pcurve's frame) on the end span of the curve
// continued beyond its end (end -1 the start a, 1 the end b), where the
// bracket extension of the inversion finds it when the curve runs away from
// P there: Gauss-Newton steps on the distance from the end point, each halved
// until it brings the point nearer (at most 8 times, and not below the
// settling length of the inversion). A step that leads further out than the
// end span's own length finds no foot near the end (the continued polynomial
// wanders off there): none is taken then. Moves res (foot with the origin
// added, t, dist) to the foot found when it is nearer than res by more than
// margin.
void extend_beyond_end(gco_pcurve* curve, const double P_local[3], double tol, double margin, double a, double b,
                       int end, Result& res) {
    LocalCurve local(curve);
    const double t_end = end > 0 ? b : a;
    const double reach = end_span_length(curve, end);
    curve_point x;
    if (local.eval(t_end, x) != 0) return;
    double g = foot_offset(P_local, x.C, x.T), w = dot3(x.T, x.T);
    if (!(end * g > 0.0) || !(w > 0.0)) return;
    double t = t_end, best2 = squared_distance(x.C, P_local);
    curve_point at = x;
    for (int j = 0; j < geom_tol::inversion_max_steps; ++j) {
        // Steps shorter than this (along the curve) leave the foot where it is.
        const double settle = std::max(geom_tol::inversion_step_fraction * tol, points_rounding_floor(P_local, at.C));
        const double speed = std::sqrt(w);
        double step = g / w;
        bool nearer = false;
        for (int h = 0; h < kExtensionHalvings && !nearer && std::fabs(step) * speed >= settle; ++h) {
            const double next = t + step;
            if (!(std::fabs(next - t_end) <= reach)) return;
            curve_point y;
            const double d2 = local.eval(next, y) == 0 ? squared_distance(y.C, P_local) : HUGE_VAL;
            if (d2 < best2) {
                nearer = true;
                t = next;
                best2 = d2;
                at = y;
            } else {
                step *= 0.5;
            }
        }
        if (!nearer) break;
        g = foot_offset(P_local, at.C, at.T);
        w = dot3(at.T, at.T);
        if (!(w > 0.0)) break;
    }
    const double d = std::sqrt(best2);
    if (t == t_end || !(d < res.dist - margin)) return;
    for (int c = 0; c < 3; ++c) res.foot[c] = at.C[c] + curve->origin[c];
    res.t = t;
    res.dist = d;
}

// pcurve_straight_closed_form's setting.
std::atomic<bool> straight_closed_form{true};

// The foot of P on a straight pcurve, in closed form: a non-rational curve
// (or one whose weights all agree within equal_weights, whose rational flag
// the evaluators would clear on first use, as is done here) of degree 1 with
// two points A and B on the knots k0 < k1 is the segment
//     C(t) = origin + A + s (B - A),   s = (t - k0) / (k1 - k0),
// and the foot of P is where P - C(t) is normal to B - A:
//     s = ((P - origin - A) . (B - A)) / |B - A|^2.
// A foot beyond an end is where the iteration finds it on the segment
// continued (its bracket extension reaches up to 1.85 ranges beyond the end;
// farther out the evaluation refuses the parameter and the end point
// stands): the closed form serves it there when it lies at most
// kStraightBeyond ranges out and the curve's tangent is not below the start
// search's smallest (which leaves a point near an end at the end). The once
// inversion, which continues the curve only as far as its end span and only
// for a foot nearer by a margin, takes the closed form inside the segment
// only.
//
// not_straight (nothing written, the flag untouched) for any other curve, for
// ends closer than kStraightMinLength, for a foot the closed form does not
// serve and for a result that is not finite: those take the iteration;
// failed for a point that is not finite, which has no foot.
constexpr double kStraightMinLength = 1e-10;
constexpr double kStraightBeyond = 1.25;
constexpr double kStraightMinTangent = 1e-6;

enum class Straight { not_straight, found, failed };

Straight straight_pcurve_foot(gco_pcurve* curve, const double P[3], bool beyond_ends, double foot[3], double* t,
                              double* dist) {
    if (curve->degree != 1 || curve->npoints != 2 || !straight_closed_form.load(std::memory_order_relaxed))
        return Straight::not_straight;
    const double* A = curve->points;
    const double* B = curve->points + 4;
    const bool weights_agree = std::fabs(B[3] - A[3]) <= geom_tol::equal_weights;
    if (curve->rational != 0 && !(curve->rational == 1 && weights_agree)) return Straight::not_straight;
    if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) return Straight::failed;
    const double k0 = curve->knots[0], k1 = curve->knots[1];
    if (!(k1 > k0)) return Straight::not_straight;
    const double* o = curve->origin;
    const double D[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double L2 = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    if (!(L2 >= kStraightMinLength * kStraightMinLength)) return Straight::not_straight;
    const double Q[3] = {P[0] - o[0] - A[0], P[1] - o[1] - A[1], P[2] - o[2] - A[2]};
    const double s = (Q[0] * D[0] + Q[1] * D[1] + Q[2] * D[2]) / L2;
    if (!(s >= 0.0 && s <= 1.0)) {
        const double span = k1 - k0;
        if (!beyond_ends || !(s >= -kStraightBeyond && s <= 1.0 + kStraightBeyond) ||
            !(L2 >= kStraightMinTangent * span * span))
            return Straight::not_straight;
    }
    double F[3];
    for (int c = 0; c < 3; ++c) F[c] = A[c] + s * D[c] + o[c];
    const double param = k0 + s * (k1 - k0);
    const double d = std::sqrt(squared_distance(P, F));
    if (!std::isfinite(param) || !std::isfinite(d)) return Straight::not_straight;
    if (curve->rational == 1) curve->rational = 0;
    copy_vector3(F, foot);
    *t = param;
    *dist = d;
    return Straight::found;
}

bool pcurve_usable(const gco_pcurve* curve) {
    return curve != nullptr && curve->degree >= 1 && curve->npoints >= curve->degree + 1 &&
           curve->points != nullptr && curve->knots != nullptr;
}

}  // namespace

// ---- Entry points ---------------------------------------------------------------------------------

int project_point_on_pcurve(gco_pcurve* curve, const double P[3], double tol, double foot[3], double* t,
                            double* dist) {
    if (!pcurve_usable(curve) || P == nullptr || foot == nullptr || t == nullptr || dist == nullptr) return -1;
    if (const Straight straight = straight_pcurve_foot(curve, P, true, foot, t, dist);
        straight != Straight::not_straight) {
        if (straight == Straight::failed) return -1;
        wrap_closed_pcurve_param(curve, t);
        return 0;
    }
    Result res;
    Bracket b;
    int32_t k = -1;
    double start_dist = 0.0;
    if (pcurve_inversion_start(curve, P, tol, res.foot, &b.t, &start_dist, &k) != 0) return -1;
    sample_list_view v;
    v.n = curve->samples->nsamples;
    v.u = curve->samples->sample_params;
    v.records = curve->samples->samples;

    Stage stage = Stage::next;
    std::vector<double> fine_u, fine_records;
    if (k == 0 || k == v.n) {
        res.t = b.t;
        res.dist = start_dist;
        stage = Stage::settled;
    } else {
        if (k < 0) {
            stage = fine_list(curve, P, start_dist, v, fine_u, fine_records, b, res);
        } else {
            b.k = k;
        }
        if (stage == Stage::next) {
            b.set_span(v, P, b.k);
            if (dot3(v.T(b.k - 1), v.T(b.k)) < 0.0) stage = turning_span(curve, P, tol, v, b, res);
        }
        double fa = 0.0, fb = 0.0;
        if (stage == Stage::next) {
            move_bracket(P, v, b);
            stage = extend_bracket(curve, P, v, b);
        }
        if (stage == Stage::next) stage = first_estimate(curve, P, tol, v, b, &fa, &fb);
        if (stage == Stage::next) stage = iterate(curve, P, tol, b, fa, fb, res);
    }
    // The stages follow one bracket and can settle on a local foot: a point
    // of the curve nearer by more than the margin replaces it, and stands in
    // for a search that found nothing.
    const bool settled = stage == Stage::settled;
    double nearer_foot[3], nearer_t = 0.0, nearer_dist = 0.0;
    const int nearer = nearer_pcurve_foot(curve, P, settled ? res.dist : HUGE_VAL,
                                          settled ? res.t : std::numeric_limits<double>::quiet_NaN(),
                                          kGlobalMargin * tol, tol, nearer_foot, &nearer_t, &nearer_dist);
    if (nearer == 1) {
        copy_vector3(nearer_foot, res.foot);
        res.t = nearer_t;
        res.dist = nearer_dist;
        res.wrap = true;
    } else if (!settled) {
        return -1;
    }
    if (res.wrap) wrap_closed_pcurve_param(curve, &res.t);
    copy_vector3(res.foot, foot);
    *t = res.t;
    *dist = res.dist;
    return 0;
}

int project_point_on_pcurve_once(gco_pcurve* curve, const double P[3], double tol, double foot[3], double* t,
                                 double* dist) {
    if (!pcurve_usable(curve) || P == nullptr || foot == nullptr || t == nullptr || dist == nullptr) return -1;
    if (curve->samples != nullptr) return project_point_on_pcurve(curve, P, tol, foot, t, dist);
    if (const Straight straight = straight_pcurve_foot(curve, P, false, foot, t, dist);
        straight != Straight::not_straight) {
        if (straight == Straight::failed) return -1;
        wrap_closed_pcurve_param(curve, t);
        return 0;
    }
    Result res;
    if (nearer_pcurve_foot(curve, P, HUGE_VAL, std::numeric_limits<double>::quiet_NaN(), kGlobalMargin * tol, tol,
                           res.foot, &res.t, &res.dist) != 1) {
        // Curves the global search cannot read (weights that are not
        // positive, a high degree): the whole inversion, its table dropped.
        const int status = project_point_on_pcurve(curve, P, tol, foot, t, dist);
        free_pcurve_data(&curve->samples);
        return status;
    }
    // A nearest point at an end of the domain where the curve runs away from
    // P: a foot on the end span continued may lie nearer (not on a closed
    // curve, whose ends meet).
    const double a = curve->knots[curve->degree - 1], b = curve->knots[curve->npoints - 1];
    if ((res.t == a || res.t == b) && !ends_meet(curve)) {
        const double* o = curve->origin;
        const double P_local[3] = {P[0] - o[0], P[1] - o[1], P[2] - o[2]};
        extend_beyond_end(curve, P_local, tol, kGlobalMargin * tol, a, b, res.t == a ? -1 : 1, res);
    }
    wrap_closed_pcurve_param(curve, &res.t);
    copy_vector3(res.foot, foot);
    *t = res.t;
    *dist = res.dist;
    return 0;
}

int pcurve_closest_param(gco_pcurve* curve, const double P[3], double foot[3], double* t, double* dist) {
    return project_point_on_pcurve(curve, P, geom_tol::curve_inversion_tol, foot, t, dist);
}

int project_point_on_curve(void* object, int type, const double P[3], double tol, double foot[3], double* t,
                           double* dist) {
    if (object == nullptr) return -1;
    if (type == GCO_CONIC) {
        const gco_conic* conic = static_cast<const gco_conic*>(object);
        if (conic->type == 'a') return conic_parameter_of_point(conic, P, foot, t, dist);
        if (conic->type == 'e' || conic->type == 'h' || conic->type == 'p')
            return project_point_on_conic_tol(conic, P, tol, foot, t, dist);
        return -1;
    }
    if (type == GCO_STRING) return project_point_on_string(static_cast<const gco_string*>(object), P, foot, t, dist);
    if (type == GCO_PCURVE) return project_point_on_pcurve(static_cast<gco_pcurve*>(object), P, tol, foot, t, dist);
    return -1;
}

int pcurve_straight_closed_form(int on) {
    return straight_closed_form.exchange(on != 0) ? 1 : 0;
}

void wrap_closed_pcurve_param(const gco_pcurve* curve, double* t) {
    if (curve == nullptr || t == nullptr || curve->trim_flag == 0) return;
    const double start = curve->extents[0], end = curve->extents[1];
    if (!(*t < start)) return;
    // The same curve seen untrimmed, without touching the pcurve itself.
    gco_pcurve untrimmed = *curve;
    untrimmed.trim_flag = 0;
    untrimmed.samples = nullptr;
    int32_t closed = 0;
    double range[2];
    if (bspline_curve_sample_check(&untrimmed, &closed, range) != 0 || closed != 1) return;
    const double e = geom_tol::wrap_slack_fraction * (end - start);
    if (!(*t < start - e)) return;
    const double moved = *t + (range[1] - range[0]);
    if (moved >= start - e && moved <= end + e) *t = moved;
}
