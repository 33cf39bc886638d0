// Point inversion onto tabulated cylinders (see tcylinder_inversion.h).
//
// Sections, in order: helpers; evaluation; the step and the knot snap; the
// cache; the start; the driver.
//
// Start on strip i: W = P - Q_i - D0 is split into its height h along the
// strip's unit normal N = unit(S x D) and the in-plane rest a S + b D (S and
// D unit vectors), solved by Cramer's rule on the pair of coordinates where
// S and D are best conditioned.
#include "geometry/tcylinder_inversion.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_eval.h"
#include "math/geometry_tolerances.h"
#include "geometry/pcurve_eval.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion_support.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"
#include "geometry/swept_generators.h"
#include "math/vector_math.h"

namespace {

// Largest number of sample intervals a cache takes on.
constexpr int32_t kMaxIntervals = 100000;
// Start distances at and above this give no start; the search starts above it.
constexpr double kNoStart = 1e6;
constexpr double kSearchStart = 1e7;

const gco_pcurve* pcurve_generator(const gco_tcylinder* t) {
    const gco_generator* g = t->generator;
    return (g != nullptr && g->kind == GCO_PCURVE) ? static_cast<const gco_pcurve*>(g->object) : nullptr;
}

// The two directrix points, when the directrix is a two-point string.
bool directrix_points(const gco_tcylinder* t, const double** points) {
    const gco_generator* d = t->directrix;
    if (d == nullptr || d->kind != GCO_STRING || d->object == nullptr) return false;
    const auto* s = static_cast<const gco_string*>(d->object);
    // The six doubles are D0 followed by D1, the layout tcylinder_start_point reads. On false
    // *points is left as it was, so callers must test the result first.
    if (s->num_sections != 1 || s->sections == nullptr || s->sections[0].num_points != 2 ||
        s->sections[0].points == nullptr)
        return false;
    *points = s->sections[0].points;
    return true;
}

}  // namespace

// ---- Evaluation --------------------------------------------------------------------------------------

int eval_tcylinder_uv_derivs(const double uv[2], gco_tcylinder* t, double record[9], int32_t* span) {
    if (t == nullptr || uv == nullptr || record == nullptr) return -1;
    if (eval_tcylinder_derivs(t, 1, uv, record) != 0) {
        // The directrix and another generator have reported themselves.
        const double* d = nullptr;
        // The pcurve is blamed only after the other causes are ruled out: a directrix that is not
        // a two-point string has its own message, and a zero extent stays silent.
        const gco_pcurve* p = pcurve_generator(t);
        if (p != nullptr && directrix_points(t, &d) && t->high_bound - t->low_bound != 0.0)
            log_error("Error in evaluation of tcyl generator pcurve\n");
        return -1;
    }
    const gco_pcurve* p = pcurve_generator(t);
    // The span belongs to the uv just evaluated, so the step that follows must use it before uv is
    // evaluated again. For other generators the caller's value survives; the driver starts it at
    // -1.
    if (p != nullptr && span != nullptr) *span = pcurve_generator_span(p, uv[0], p->npoints - 2);
    return 0;
}

// ---- Step and knot snap -------------------------------------------------------------------------------

int apply_tcylinder_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_closed,
                         int32_t span, gco_tcylinder* t, int32_t* hit) {
    if (uv == nullptr || t == nullptr || hit == nullptr) return -1;
    *hit = 0;
    // One factor scales both components, so damping shortens the step without turning it.
    const double h = reversal_damping_factor(du, dv, prev_du, prev_dv, surf_tol::swept_reversal_min);
    const double u = uv[0], v = uv[1];
    double u2 = u + h * du;
    const double v2 = v + h * dv;
    const gco_generator* g = t->generator;
    if (g != nullptr && g->kind == GCO_CONIC && u_closed == 1) {
        const auto* c = static_cast<const gco_conic*>(g->object);
        // A step over the seam lands exactly on the opposite end and drops the overshoot: on a
        // range 0 .. 6.28, u = 6.2 with a step of 0.3 becomes 0, not 0.22. A step that starts on
        // the seam itself is not moved across.
        if (u2 > c->end_angle && u < c->end_angle) {
            u2 = c->start_angle;
        } else if (u2 < c->start_angle && u > c->start_angle) {
            u2 = c->end_angle;
        }
    } else if (const gco_pcurve* p = pcurve_generator(t); p != nullptr && p->knots != nullptr) {
        const int32_t d = p->degree, N = p->npoints + d - 1, s = span;
        const double* K = p->knots;
        const double K0 = K[0], L = K[N - 1];
        // The span limit must come before the seam test. For s < n - 2 it holds u2 at or below the
        // last knot, so with ascending knots the jump to the other end can only happen from the
        // outer spans, where that side has no limit.
        u2 = limit_to_generator_span(p, s, u2);
        if (u2 > L && u_closed == 1 && u < L) {
            u2 = K0;
        } else if (u2 < K0 && u_closed == 1 && u > K0) {
            u2 = L;
        }
        // Crossing, with the undamped step (knots outside the vector count as
        // not crossed).
        if (s >= 0 && s + 1 < N) {
            // A hit needs u before the next knot and the full step beyond K[s + d], not merely
            // beyond K[s + 1]. With d = 3, knots 0 0 0 1 2 2 2 and s = 2, going from 0.5 to 1.5 is
            // no hit, but going to 2.1 is one. The second form of each test shifts both knots by
            // e, so that a u lying on the knot within the tolerance still counts.
            const double e = knot_tolerance(L - K0);
            const bool up_known = s + d < N, down_known = s + 1 - d >= 0;
            const double x = u + du;
            if ((du > 0.0 && up_known && ((x > K[s + d] && u < K[s + 1]) || (x > K[s + d] + e && u < K[s + 1] + e))) ||
                (du < 0.0 && down_known && ((x < K[s + 1 - d] && u > K[s]) || (x < K[s + 1 - d] + e && u > K[s] + e))))
                *hit = 1;
        }
    }
    uv[0] = u2;
    uv[1] = v2;
    return 0;
}

int snap_tcylinder_to_knot(double uv[2], double du, double dv, int32_t span, gco_tcylinder* t, double record[9]) {
    if (uv == nullptr || t == nullptr || record == nullptr) return -1;
    const gco_pcurve* p = pcurve_generator(t);
    // The largest span accepted is N - 2, which keeps K[span + 1] inside the stored knots. The
    // driver's initial -1 is refused here as well.
    if (p == nullptr || p->knots == nullptr || span < 0 || span > p->npoints + p->degree - 3) return -1;
    const double* K = p->knots;
    if (du > 0.0) {
        // v must be corrected while uv[0] still holds the overshot value. With u = 2.3, knot 2, du
        // = 1 and dv = 0.4, v goes back by 0.12. When du is 0 neither branch runs and the record
        // is simply evaluated at uv.
        uv[1] -= dv * (uv[0] - K[span + 1]) / du;
        uv[0] = K[span + 1];
    } else if (du < 0.0) {
        uv[1] -= dv * (uv[0] - K[span]) / du;
        uv[0] = K[span];
    }
    return eval_tcylinder_uv_derivs(uv, t, record, nullptr);
}

// ---- Cache --------------------------------------------------------------------------------------------

int build_tcylinder_eval_cache(gco_tcylinder* t) {
    if (t == nullptr) return -1;
    free_tcyl_eval_cache(&t->cache);
    const gco_generator* g = t->generator;
    if (g == nullptr || g->object == nullptr) return -1;
    double n_real = 0.0, a = 0.0, b = 0.0;
    switch (g->kind) {
        case GCO_CONIC: {
            const auto* c = static_cast<const gco_conic*>(g->object);
            // A conic from 0 to 6.283 gives trunc(7.283) = 7 intervals and 8 samples. An end angle
            // below the start angle gives a count under 1, which is refused further down.
            n_real = std::trunc(1.0 + c->end_angle - c->start_angle);
            a = c->start_angle;
            b = c->end_angle;
            break;
        }
        case GCO_STRING:
            n_real = 1.0;
            a = 0.0;
            b = 1.0;
            break;
        case GCO_PCURVE: {
            const auto* p = static_cast<const gco_pcurve*>(g->object);
            if (p->knots == nullptr || p->npoints < 2) return -1;
            n_real = p->npoints - 1;
            // For types other than 'n' a stays 0: 7 poles of degree 3 are sampled over 0 .. 4 in 6
            // intervals.
            if (p->type != 'n') {
                b = p->npoints - p->degree;
            } else if (p->trim_flag == 1) {
                a = p->extents[0];
                b = p->extents[1];
            } else {
                a = p->knots[0];
                // Of the npoints + degree - 1 stored knots this is the first of the last degree
                // ones, hence the end of the range when the end knot is repeated degree times.
                b = p->knots[p->npoints - 1];
            }
            break;
        }
        default: return -1;
    }
    // Written as a negated range so that a NaN count fails too; the conversion to int32_t below is
    // only defined for values that fit.
    if (!(n_real >= 1.0 && n_real <= kMaxIntervals) || !std::isfinite(a) || !std::isfinite(b)) return -1;
    const int32_t n = static_cast<int32_t>(n_real);
    auto* cache = static_cast<tcyl_eval_cache*>(std::calloc(1, sizeof(tcyl_eval_cache)));
    if (cache == nullptr) return -1;
    cache->count = n + 1;
    cache->first = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n + 1)));
    cache->second = static_cast<double*>(std::malloc(3 * sizeof(double) * static_cast<std::size_t>(n + 1)));
    // The cache stays in a local pointer until both arrays are filled, so a failure here or in the
    // evaluation never leaves the surface holding a partly built one.
    if (cache->first == nullptr || cache->second == nullptr) {
        free_tcyl_eval_cache(&cache);
        return -1;
    }
    cache->first[0] = a;
    // The running sum may leave the last sample a rounding error away from b.
    for (int32_t i = 1; i <= n; ++i) cache->first[i] = cache->first[i - 1] + (b - a) / n;
    int status;
    switch (g->kind) {
        case GCO_CONIC:
            status = eval_conic(static_cast<const gco_conic*>(g->object), n + 1, cache->first, 0, cache->second);
            break;
        case GCO_STRING:
            status = eval_string(static_cast<const gco_string*>(g->object), n + 1, cache->first, 0, cache->second);
            break;
        default:
            status = eval_pcurve(static_cast<const gco_pcurve*>(g->object), n + 1, cache->first, 0, cache->second);
            break;
    }
    if (status != 0) {
        free_tcyl_eval_cache(&cache);
        return -1;
    }
    t->cache = cache;
    return 0;
}

// ---- Start --------------------------------------------------------------------------------------------

int tcylinder_start_point(const double P[3], gco_tcylinder* t, double* u, double* v) {
    if (P == nullptr || t == nullptr || u == nullptr || v == nullptr) return -1;
    // The cache is reused without checking that it still matches the generator, which is why a
    // changed generator has to release it.
    if (t->cache == nullptr && build_tcylinder_eval_cache(t) != 0) return -1;
    const tcyl_eval_cache* cache = t->cache;
    const double* D01 = nullptr;
    if (!directrix_points(t, &D01) || cache->count < 2) return -1;
    double D[3] = {D01[3] - D01[0], D01[4] - D01[1], D01[5] - D01[2]};
    // The length is taken before D is normalised, because v needs it at the end to turn a distance
    // along D into a fraction of the directrix.
    double L;
    vector_magnitude(D, &L);
    if (normalise_vector(D) != 0) return -1;
    double best = kSearchStart, u_best = 0.0, b_best = 0.0;
    // The samples are equally spaced, so the first interval's width serves for all strips.
    const double delta = cache->first[1] - cache->first[0];
    for (int32_t i = 0; i + 1 < cache->count; ++i) {
        const double* Q0 = cache->second + 3 * i;
        const double* Q1 = Q0 + 3;
        double W[3] = {P[0] - Q0[0] - D01[0], P[1] - Q0[1] - D01[1], P[2] - Q0[2] - D01[2]};
        double S[3] = {Q1[0] - Q0[0], Q1[1] - Q0[1], Q1[2] - Q0[2]};
        double l;
        vector_magnitude(S, &l);
        double N[3];
        // One segment of zero length, or one parallel to the directrix, ends the whole search
        // rather than just skipping its strip; the driver then starts from the middle of both
        // ranges.
        if (normalise_vector(S) != 0 || unit_cross_product(S, D, N, surf_tol::tcyl_start_frame) != 0) return -1;
        const double h = dot3(W, N);
        for (int k = 0; k < 3; ++k) W[k] -= h * N[k];
        // Cramer's rule on the coordinate pair (f, e) where S and D are best
        // conditioned: pairs (x, y), (y, z), (z, x).
        const double C[3] = {S[0] * D[1] - S[1] * D[0], S[1] * D[2] - S[2] * D[1], S[2] * D[0] - S[0] * D[2]};
        // C holds the z, x and y components of S x D, and the largest in size becomes the divisor.
        // For S = (1, 0, 0) and D = (0, 0, 1) only C[2] = -1 is nonzero, so m = 2, f = 2, e = 0,
        // giving a = W[0] and b = W[2].
        int m = std::fabs(C[0]) <= std::fabs(C[1]) ? 1 : 0;
        if (std::fabs(C[2]) > std::fabs(C[m])) m = 2;
        if (!(std::fabs(C[m]) >= surf_tol::tcyl_start_frame)) return -1;
        const int f = m, e = (m + 1) % 3;
        const double a = (W[f] * D[e] - W[e] * D[f]) / C[m];
        const double b = (W[e] * S[f] - W[f] * S[e]) / C[m];
        double dist, cu;
        // Only a is held to the strip; b is free, so the start v may lie outside low_bound ..
        // high_bound. With l = 2, a = 2.6 and h = 0.8 the point counts as 1.0 away and u is the
        // strip's end sample.
        if (a >= 0.0 && a <= l) {
            dist = std::fabs(h);
            cu = cache->first[i] + a * delta / l;
        } else if (a > l) {
            dist = std::sqrt(h * h + (a - l) * (a - l));
            cu = cache->first[i + 1];
        } else {
            dist = std::sqrt(h * h + a * a);
            cu = cache->first[i];
        }
        // The strict comparison keeps the earlier strip on a tie, such as a point nearest to a
        // sample shared by two strips, and never accepts a NaN distance.
        if (dist < best) {
            best = dist;
            u_best = cu;
            b_best = b;
        }
    }
    // b_best is a length along the unit D, hence the division by L: with bounds 0 and 2, L = 10
    // and b = 5, v becomes 1.
    if (!(best < kSearchStart)) return -1;
    *u = u_best;
    *v = t->low_bound + b_best * (t->high_bound - t->low_bound) / L;
    return best < kNoStart ? 0 : -1;
}

// ---- Driver --------------------------------------------------------------------------------------------

int project_point_to_tcylinder(const double P[3], gco_tcylinder* t, double tol, int32_t use_start, int32_t wrap_closed,
                               double record[9], double uv[2]) {
    if (!finite_point(P) || t == nullptr || record == nullptr || uv == nullptr || !std::isfinite(tol)) return -1;
    if (use_start != 1) {
        double u, v;
        // A failed search may already have written u and v, so both are replaced here.
        if (tcylinder_start_point(P, t, &u, &v) != 0) {
            u = generator_range_middle(t->generator);
            v = 0.5 * (t->low_bound + t->high_bound);
        }
        uv[0] = u;
        uv[1] = v;
    }
    int32_t uc = 0;
    // Without the wrap request uc stays 0, and steps may then run past the ends of a closed
    // generator.
    if (wrap_closed == 1) {
        double range[4];
        tcyl_range_info(t, &uc, range);
    }
    int result = 0;
    // Twice a positive tol keeps the convergence test from passing before a first Newton step has
    // set the real step size.
    double step = 2.0 * tol, pdu = 0.0, pdv = 0.0;
    int32_t crossings = 0, span = -1;
    for (int i = 0; i < surf_tol::inversion_max_iterations && result == 0; ++i) {
        result = eval_tcylinder_uv_derivs(uv, t, record, &span);
        // Testing after the evaluation means the record returned belongs to the uv that the last,
        // small step reached, not to the one before it.
        if (result == 0 && step < tol) return 0;
        double du = 0.0, dv = 0.0;
        int32_t near_parallel = 0, hit = 0;
        if (result == 0) result = surface_newton_step(P, record, &du, &dv, &step, &near_parallel);
        if (result == 0) result = apply_tcylinder_step(uv, du, dv, pdu, pdv, uc, span, t, &hit);
        // The undamped steps are remembered, so the next reversal check compares Newton steps as
        // computed, not as shortened.
        pdu = du;
        pdv = dv;
        // Multiplying by hit restarts the count after any step without a crossing: 3 becomes 4
        // with hit 1 and 0 with hit 0.
        crossings = (crossings + hit) * hit;
        // The snap uses the span from before the step, to which du and the crossing refer. Its
        // success ends the pass without the tolerance test; if it fails, the iteration goes on.
        if (result == 0 && crossings > surf_tol::tcyl_crossing_steps &&
            snap_tcylinder_to_knot(uv, du, dv, span, t, record) == 0)
            return 0;
    }
    return -1;
}
