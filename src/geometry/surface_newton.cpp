// Surface Newton step, psurface span search, evaluation and step (forms in
// surface_newton.h).
//
// Sections, in order: the working state; the Newton step and reversal
// damping; the span search; the psurface evaluation; the psurface step.
//
// Newton step. With d = target - S, U = S_u / |S_u|, V = S_v / |S_v| and
// W = unit((U x V) x U) (the unit vector of the tangent plane perpendicular
// to U, on the side of V), the tangential part of d is a U + b V with
//     b = (d . W) / (W . V),   a = d . U - b (U . V),
// and the parameter step is (a / |S_u|, b / |S_v|).
#include "geometry/surface_newton.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "gco/objects/psurface.h"
#include "math/bspline_basis.h"
#include "math/geometry_tolerances.h"
#include "geometry/psurface_blend.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_tolerances.h"
#include "math/vector_math.h"

namespace {

// ---- Working state ------------------------------------------------------------------------

// Knot arrays and basis buffers of the psurface being inverted. The buffers
// keep their capacity between inversions; reset_surface_inversion_state
// releases them.
struct InversionState {
    const void* owner = nullptr;            // the open scope; null when none
    const gco_psurface* surface = nullptr;  // the psurface of the open scope
    const double* u_knots = nullptr;        // Ku: the surface's or own_u
    const double* v_knots = nullptr;        // Kv: the surface's or own_v
    int32_t nu = 0;                         // ncols + udegree - 1
    int32_t nv = 0;                         // nrows + vdegree - 1
    std::vector<double> own_u;              // clamped u knots of forms 's' and 'z'
    std::vector<double> own_v;              // clamped v knots
    std::vector<double> u_basis;            // 2 (udegree + 1): values, then derivatives
    std::vector<double> v_basis;            // 2 (vdegree + 1)
};

InversionState g_state;

bool state_is_for(const gco_psurface* s) { return s != nullptr && g_state.owner != nullptr && g_state.surface == s; }

void close_state() {
    g_state.owner = nullptr;
    g_state.surface = nullptr;
    g_state.u_knots = g_state.v_knots = nullptr;
    g_state.nu = g_state.nv = 0;
}

// ---- Newton step helpers ------------------------------------------------------------------

constexpr double kHalf = 0.5;
// |q + (U . V) r| at most this fraction of |q| + |r|: the halved projections
// do not separate the directions.
constexpr double kHalvedCheck = 0.005;
// Anisotropy damping: a component this many times larger dominates.
constexpr double kDominant = 5.0;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool all_finite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// Keeps the sign of x with the magnitude m.
double with_sign_of(double x, double m) { return x < 0.0 ? -m : m; }

// ---- Psurface step helpers -------------------------------------------------------------------

// Step limit: steps beyond this many knot ranges are cut to half of it.
constexpr double kStepRangeLimit = 1.5;
// Span limits: a value stops this fraction into the next span.
constexpr double kSpanOverrun = 0.01;
// Crossing test and span limit: knots are moved up by this fraction of the
// knot tolerance.
constexpr double kKnotNudge = 0.01;
// Iterations that keep the value within the knot range.
constexpr int32_t kRangeKeptIterations = 2;

// One direction of a psurface step: K the knots (N of them), count control
// points, degree p.
struct StepDirection {
    const double* K;
    int32_t N;
    int32_t count;
    int32_t p;
};

// Steps 2 to 8 of apply_surface_step for one direction: the value x, the
// damped step d, the damping factor E, the span hint, the closure flag and the
// iteration. Returns the new value; *crossed as described in the header.
double step_one_direction(const StepDirection& dir, double x, double d, double E, int32_t hint, int32_t closed,
                          int32_t iteration, int32_t* crossed) {
    const double* K = dir.K;
    const int32_t p = dir.p, count = dir.count;
    const double Mk = knot_tolerance(K[dir.N - 1] - K[0]);
    const double H = kStepRangeLimit * (K[count - 1] - K[0]);
    if (d > H) {
        d = kHalf * H;
    } else if (d < -H) {
        d = -kHalf * H;
    }
    double X = x + d;

    // Span index, moved below a multiple knot at the span start for a step down.
    if (hint < 0) hint = 0;
    if (hint > count - p - 1) hint = count - p - 1;
    int32_t m = hint + p - 1;
    if (d < 0.0 && m > 0 && K[m] > x && K[m - 1] > K[m] - Mk) {
        --m;
        while (m > p - 1 && K[m] > x && K[m - 1] > K[m] - Mk) --m;
    }

    const double T = x + d / E;
    const bool before_last = m < count - 2;
    const bool after_first = m >= p;
    *crossed = ((before_last && T > K[m + p] + kKnotNudge * Mk) || (after_first && T < K[m + 1 - p] + kKnotNudge * Mk))
                   ? 1
                   : 0;

    if (before_last) {
        const double lim = (1.0 - kSpanOverrun) * (K[m + p] + kKnotNudge * Mk) + kSpanOverrun * K[m + p + 1];
        if (X > lim) {
            X = lim;
        } else if (after_first) {
            const double low = (1.0 - kSpanOverrun) * K[m + 1 - p] + kSpanOverrun * K[m - p];
            if (X < low) X = low;
        }
    } else if (after_first) {
        const double low = (1.0 - kSpanOverrun) * K[m + 1 - p] + kSpanOverrun * K[m - p];
        if (X < low) X = low;
    }

    const double Us = K[0], Ue = K[dir.N - 1];
    if (iteration < kRangeKeptIterations) {
        if (X > Ue) {
            if (x > Ue && d > 0.0) {
                X = x;
            } else if (x <= Ue) {
                X = Ue;
            }
        } else if (X < Us) {
            if (x < Us && d < 0.0) {
                X = x;
            } else if (x >= Us) {
                X = Us;
            }
        }
    }
    if (closed == 1) {
        if (X > Ue) {
            X = Us;
            *crossed = 1;
        } else if (X < Us) {
            X = Ue;
            *crossed = 1;
        }
    }
    return X;
}

// Basis of one direction at t into basis, through the hint when its span
// holds t, else by the span search; the hint comes back as the span used.
int direction_basis(const double* K, int32_t N, int32_t p, int32_t count, double t, double* basis, int32_t* hint) {
    const int32_t m = *hint + p - 1;
    const bool in_range = m > p - 2 && m < N - 1;
    if (in_range && *hint <= count - p - 1 && K[m] <= t && t < K[m + 1]) {
        return bspline_basis_derivs(N, p, K, t, 1, *hint, basis);
    }
    int32_t h = in_range ? *hint : -1;
    if (find_span_basis_derivs(N, p, K, t, 1, basis, &h) != 0) return -1;
    *hint = h;
    return 0;
}

}  // namespace

// ---- Working state ------------------------------------------------------------------------------

psurface_inversion_scope::psurface_inversion_scope(const gco_psurface* s) {
    // A state left open by an inversion that never returned is replaced.
    close_state();
    if (!psurface_net_ok(s)) return;
    const int32_t nu = s->ncols + s->udegree - 1, nv = s->nrows + s->vdegree - 1;
    if (s->type == 'n') {
        if (s->uknots == nullptr || s->vknots == nullptr) return;
        g_state.u_knots = s->uknots;
        g_state.v_knots = s->vknots;
    } else if (s->type == 's' || s->type == 'z') {
        g_state.own_u.resize(static_cast<std::size_t>(nu));
        g_state.own_v.resize(static_cast<std::size_t>(nv));
        if (make_clamped_knots(s->udegree, nu, g_state.own_u.data()) != 0 ||
            make_clamped_knots(s->vdegree, nv, g_state.own_v.data()) != 0)
            return;
        g_state.u_knots = g_state.own_u.data();
        g_state.v_knots = g_state.own_v.data();
    } else {
        return;
    }
    g_state.nu = nu;
    g_state.nv = nv;
    g_state.u_basis.assign(2 * (static_cast<std::size_t>(s->udegree) + 1), 0.0);
    g_state.v_basis.assign(2 * (static_cast<std::size_t>(s->vdegree) + 1), 0.0);
    g_state.surface = s;
    g_state.owner = this;
    ok_ = true;
}

psurface_inversion_scope::~psurface_inversion_scope() {
    if (g_state.owner == this) close_state();
}

psurface_inversion_knots inversion_knots() {
    psurface_inversion_knots k;
    if (g_state.owner == nullptr) return k;
    k.u = g_state.u_knots;
    k.nu = g_state.nu;
    k.v = g_state.v_knots;
    k.nv = g_state.nv;
    return k;
}

void reset_surface_inversion_state() {
    close_state();
    std::vector<double>().swap(g_state.own_u);
    std::vector<double>().swap(g_state.own_v);
    std::vector<double>().swap(g_state.u_basis);
    std::vector<double>().swap(g_state.v_basis);
}

// ---- Newton step ----------------------------------------------------------------------------------

double reversal_damping_factor(double du, double dv, double prev_du, double prev_dv, double min_previous) {
    const double F = du * prev_du + dv * prev_dv;
    const double c = prev_du * prev_du + prev_dv * prev_dv;
    if (!(F < 0.0) || !(c > min_previous)) return 1.0;
    if (F < -c) return -kHalf * c / F;
    if (F < -kHalf * c) return kHalf;
    return 0.8;
}

int surface_newton_step(const double target[3], const double record[9], double* du, double* dv,
                        double* step_length, int32_t* near_parallel) {
    *near_parallel = 0;
    const double* S = record;
    const double* Su = record + 3;
    const double* Sv = record + 6;
    const double d[3] = {target[0] - S[0], target[1] - S[1], target[2] - S[2]};
    const double lu = std::sqrt(dot(Su, Su)), lv = std::sqrt(dot(Sv, Sv));
    if (!std::isfinite(lu) || !std::isfinite(lv) || !all_finite(d[0], d[1], d[2])) return -1;
    const double min_len = surf_tol::newton_min_derivative;

    if (lu < min_len) {
        if (lv < min_len) return -1;
        *du = 0.0;
        *dv = dot(d, Sv) / (lv * lv);
        *step_length = std::sqrt(dot(d, d));
        return 0;
    }
    if (lv < min_len) {
        *dv = 0.0;
        *du = dot(d, Su) / (lu * lu);
        *step_length = std::sqrt(dot(d, d));
        return 0;
    }

    const double U[3] = {Su[0] / lu, Su[1] / lu, Su[2] / lu};
    const double V[3] = {Sv[0] / lv, Sv[1] / lv, Sv[2] / lv};
    double N[3];
    cross_product(U, V, N);
    const double UV = dot(U, V);
    const bool u_long = lu > surf_tol::newton_anisotropy * lv;
    const bool v_long = lv > surf_tol::newton_anisotropy * lu;

    // Halved projections: the step along each tangent for half of d.
    auto halved = [&]() {
        const double q = kHalf * dot(d, U), r = kHalf * dot(d, V);
        *step_length = std::fabs(q) + std::fabs(r);
        *du = q / lu;
        *dv = r / lv;
        return std::fabs(q + UV * r) > kHalvedCheck * *step_length;
    };
    if ((u_long || v_long) && std::sqrt(dot(N, N)) < surf_tol::newton_parallel_sine) {
        if (halved()) return 0;
        *near_parallel = 1;
    }

    double W[3];
    if (unit_cross_product(N, U, W, surf_tol::newton_frame) != 0) {
        halved();
        return 0;
    }
    const double b = dot(d, W) / dot(W, V);
    const double a = dot(d, U) - b * UV;
    double su = a / lu, sv = b / lv;

    if (u_long) {
        if (std::fabs(a) > kDominant * std::fabs(b) && std::fabs(sv) > std::fabs(0.2 * su)) {
            sv = with_sign_of(sv, 0.1 * std::fabs(su));
        } else if (std::fabs(a) > std::fabs(b) && std::fabs(sv) > std::fabs(su)) {
            sv = with_sign_of(sv, kHalf * std::fabs(su));
        }
    } else if (v_long) {
        if (std::fabs(b) > kDominant * std::fabs(a) && std::fabs(su) > std::fabs(0.2 * sv)) {
            su = with_sign_of(su, 0.1 * std::fabs(sv));
        } else if (std::fabs(b) > std::fabs(a) && std::fabs(su) > std::fabs(sv)) {
            su = with_sign_of(su, kHalf * std::fabs(sv));
        }
    }
    const double len = std::sqrt(a * a + b * b);
    if (!all_finite(su, sv, len)) return -1;
    *du = su;
    *dv = sv;
    *step_length = len;
    return 0;
}

// ---- Span search ----------------------------------------------------------------------------------

int find_span_basis_derivs(int32_t nknots, int32_t p, const double* k, double t, int32_t nderiv, double* basis,
                           int32_t* hint) {
    if (k == nullptr || basis == nullptr || hint == nullptr || p < 1 || nknots < 2 * p || !std::isfinite(t))
        return -1;
    const int32_t N = nknots;
    const double b = knot_tolerance(k[N - 1] - k[0]);
    if (!(b > 0.0)) return -1;
    const double c = t - geom_tol::span_shift_fraction * b;
    const double snap = geom_tol::end_snap_fraction * b;

    int32_t A = 0;
    for (int32_t i = p; i < N; ++i) {
        if (k[i] > k[i - 1] + b) {
            A = i;
            break;
        }
    }
    if (A == 0) return -1;   // no span longer than the knot tolerance

    int32_t s;
    if (k[A] > c) {
        s = A - 1;
        if (std::fabs(t - k[0]) < snap) t = k[0];
    } else {
        int32_t B = N - p - 1;
        if (k[B] + b > k[B + 1]) {
            for (int32_t i = N - p - 2; i >= A; --i) {
                if (k[i + 1] > k[i] + b) {
                    B = i;
                    break;
                }
            }
        }
        if (c >= k[B]) {
            s = B;
            if (std::fabs(t - k[N - 1]) < snap) t = k[N - 1];
        } else {
            const int32_t H = *hint + p - 1;
            if (A <= H && H < B) {
                if (c > k[H]) A = H;
                if (k[H + 1] > c) B = H + 1;
            }
            for (int32_t rounds = 0; B > A + 2 && rounds < N; ++rounds) {
                const int32_t mid = (A + B) / 2;
                if (c >= k[mid]) {
                    A = mid;
                } else {
                    B = mid;
                }
            }
            s = (c >= k[A + 1]) ? A + 1 : A;
        }
    }
    const int32_t first = s - p + 1;
    if (bspline_basis_derivs(N, p, k, t, nderiv, first, basis) != 0) return -1;
    *hint = first;
    return 0;
}

// ---- Psurface evaluation ------------------------------------------------------------------------------

int eval_psurface_uv_derivs(const double uv[2], const gco_psurface* s, double record[9], int32_t* u_hint,
                            int32_t* v_hint) {
    if (!state_is_for(s) || uv == nullptr || record == nullptr || u_hint == nullptr || v_hint == nullptr) return -1;
    const int32_t p = s->udegree, q = s->vdegree;
    int32_t hu = *u_hint, hv = *v_hint;
    if (direction_basis(g_state.u_knots, g_state.nu, p, s->ncols, uv[0], g_state.u_basis.data(), &hu) != 0) return -1;
    if (direction_basis(g_state.v_knots, g_state.nv, q, s->nrows, uv[1], g_state.v_basis.data(), &hv) != 0) return -1;
    if (hu < 0) hu = 0;
    if (hu > s->ncols - p - 1) hu = s->ncols - p - 1;
    if (hv < 0) hv = 0;
    if (hv > s->nrows - q - 1) hv = s->nrows - q - 1;
    *u_hint = hu;
    *v_hint = hv;

    psurface_pair_sums sums;
    const psurface_span_basis bu{g_state.u_basis.data(), p, hu};
    const psurface_span_basis bv{g_state.v_basis.data(), q, hv};
    bool ok;
    if (s->rational != 0) {
        blend_psurface_span<true, true>(s->rows, bu, bv, sums);
        ok = finish_psurface_pair<true, true>(sums, s->origin, record);
    } else {
        blend_psurface_span<true, false>(s->rows, bu, bv, sums);
        ok = finish_psurface_pair<true, false>(sums, s->origin, record);
    }
    return ok ? 0 : -1;
}

// ---- Psurface step --------------------------------------------------------------------------------------

int apply_surface_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_closed,
                       int32_t v_closed, int32_t u_hint, int32_t v_hint, const gco_psurface* s, int32_t iteration,
                       int32_t* u_crossed, int32_t* v_crossed) {
    *u_crossed = 0;
    *v_crossed = 0;
    if (!state_is_for(s) || uv == nullptr) return -1;
    const double E = reversal_damping_factor(du, dv, prev_du, prev_dv, surf_tol::psurface_reversal_min);
    const StepDirection ud{g_state.u_knots, g_state.nu, s->ncols, s->udegree};
    const StepDirection vd{g_state.v_knots, g_state.nv, s->nrows, s->vdegree};
    const double U = step_one_direction(ud, uv[0], du * E, E, u_hint, u_closed, iteration, u_crossed);
    const double V = step_one_direction(vd, uv[1], dv * E, E, v_hint, v_closed, iteration, v_crossed);
    uv[0] = U;
    uv[1] = V;
    return 0;
}
