// Continuity of a chain of polynomial segments (see segment_merge.h).
#include "catia4/elements/segment_merge.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "geometry/patch_merge.h"

namespace {

// Joins a chain of polynomial segments into one B-spline whose knots drop in multiplicity where
// the joints are smooth. poly_segments_to_bspline drives it: analyse_segment_continuity chooses
// the segment lengths and each joint's continuity order, the knot vector is built from these, and
// the segments are sampled. Inverted collocation matrices turn the samples into control points,
// and estimates from neighbouring segments are averaged. Vec3 carries coefficients and error
// vectors through the analysis. A result of -1 may leave the output arrays partly written.
struct Vec3 {
    double v[3] = {0, 0, 0};
    double dot(const Vec3& o) const { return v[0] * o.v[0] + v[1] * o.v[1] + v[2] * o.v[2]; }
};

// Segments lie in slots of m values, lowest power first. As t starts at 0, coefficient k is also
// the k-th derivative at the segment's start divided by k!.
Vec3 coefficient(const double* x, const double* y, const double* z, int32_t m, int32_t s, int32_t k) {
    Vec3 a;
    a.v[0] = x[s * m + k];
    a.v[1] = y[s * m + k];
    a.v[2] = z[s * m + k];
    return a;
}

// The i-th derivative at the end (t = 1) of segment s.
Vec3 end_derivative(const double* x, const double* y, const double* z, int32_t p, int32_t s, int32_t i) {
    Vec3 d;
    // Powers below i vanish on differentiation, the others get the factor k (k - 1) ... (k - i +
    // 1). For a cubic the second derivative at t = 1 is 2 a2 + 6 a3.
    for (int32_t k = i; k <= p; ++k) {
        double f = 1.0;
        for (int32_t q = 0; q < i; ++q) f *= k - q;
        const Vec3 a = coefficient(x, y, z, p + 1, s, k);
        for (int c = 0; c < 3; ++c) d.v[c] += f * a.v[c];
    }
    return d;
}

}  // namespace

// Each joint has one error vector that starts as its position gap and grows with every smoothness
// condition accepted. A condition at joint l is taken only if the errors at l and all later joints
// stay within tol, so small adjustments cannot add up unnoticed along the chain. Breakpoints needs
// S + 1 values.
int analyse_segment_continuity(int32_t S, int32_t p, const double* x, const double* y, const double* z, double tol,
                               double* breakpoints, int32_t* continuity) {
    const int32_t m = p + 1;
    const double tol2 = tol * tol;
    // Error vectors: the end of segment j minus the start of segment j + 1.
    std::vector<Vec3> E(static_cast<size_t>(S));
    for (int32_t j = 0; j + 1 < S; ++j) {
        const Vec3 start = coefficient(x, y, z, m, j + 1, 0);
        for (int c = 0; c < 3; ++c) {
            double end = 0.0;
            for (int32_t k = 0; k <= p; ++k) end += coefficient(x, y, z, m, j, k).v[c];
            E[static_cast<size_t>(j)].v[c] = end - start.v[c];
        }
        continuity[j] = 0;
    }
    // The first segment has length 1; every other length follows from the ratio to the segment
    // before it.
    breakpoints[0] = 0.0;
    breakpoints[1] = 1.0;
    std::vector<double> lambda(static_cast<size_t>(S), 1.0);   // lambda[l + 1]: length of l + 1 over l
    // Whether adding r (weighted) to every error from joint l on keeps them within tol.
    auto passes = [&](int32_t l, const Vec3& r, const std::vector<double>& weights) {
        for (int32_t j = l; j + 1 < S; ++j) {
            Vec3 e = E[static_cast<size_t>(j)];
            for (int c = 0; c < 3; ++c) e.v[c] += r.v[c] * weights[static_cast<size_t>(j - l)];
            // Written as a negated comparison so that a NaN error also fails.
            if (!(e.dot(e) <= tol2)) return false;
        }
        return true;
    };
    auto absorb = [&](int32_t l, const Vec3& r) {
        for (int32_t j = l; j + 1 < S; ++j) {
            for (int c = 0; c < 3; ++c) E[static_cast<size_t>(j)].v[c] += r.v[c];
        }
    };
    std::vector<double> ones(static_cast<size_t>(S), 1.0);
    // Tangents: the multiple of the end tangent closest to the next start tangent.
    for (int32_t l = 0; l + 1 < S; ++l) {
        const Vec3 D = end_derivative(x, y, z, p, l, 1);
        const Vec3 Dn = coefficient(x, y, z, m, l + 1, 1);
        const double DD = D.dot(D);
        // A zero end tangent gives neither a direction nor a length ratio, so the whole analysis
        // is given up.
        if (!(DD > 0.0)) return -1;
        // Projects the next start tangent on this end tangent. With D = (2, 0, 0) and Dn = (4, 0,
        // 0) the ratio is 2 and r is zero: a segment twice as long makes both speeds equal in knot
        // space.
        const double lam = D.dot(Dn) / DD;
        Vec3 r;
        for (int c = 0; c < 3; ++c) r.v[c] = Dn.v[c] - lam * D.v[c];
        // A negative ratio means the curve turns back, which no positive segment length can
        // smooth.
        if (lam > 0.0 && passes(l, r, ones)) {
            lambda[static_cast<size_t>(l + 1)] = lam;
            absorb(l, r);
            continuity[l] = 1;
        } else {
            continuity[l] = 0;
            // The joint stays merely continuous, but its length still follows the ratio of the two
            // speeds.
            lambda[static_cast<size_t>(l + 1)] = std::sqrt(Dn.dot(Dn) / DD);
        }
        // Ratios 2 and 3 give breakpoints 0, 1, 3, 9, that is lengths 1, 2 and 6.
        breakpoints[l + 2] = breakpoints[l + 1] + lambda[static_cast<size_t>(l + 1)] * (breakpoints[l + 1] - breakpoints[l]);
    }
    // Higher derivatives, order by order, at the joints that passed the order below.
    double factorial = 1.0;
    // Stops at order p - 1, the highest that a joint with a single knot has.
    for (int32_t i = 2; i <= p - 1; ++i) {
        factorial *= i;
        for (int32_t l = 0; l + 1 < S; ++l) {
            if (continuity[l] != i - 1) continue;
            const Vec3 Di = end_derivative(x, y, z, p, l, i);
            const Vec3 A = coefficient(x, y, z, m, l + 1, i);
            // Changes an end derivative into the next segment's coefficient: the power of lambda
            // allows for its different length, the factorial for the power basis. For i = 2 and
            // lambda = 2 the factor is 4 / 2 = 2.
            const double scale = std::pow(lambda[static_cast<size_t>(l + 1)], i) / factorial;
            Vec3 r;
            for (int c = 0; c < 3; ++c) r.v[c] = A.v[c] - Di.v[c] * scale;
            // w_l = 1; further on (1 + lambda_(l+1) + lambda_(l+1) lambda_(l+2) + ...)^(i+1).
            std::vector<double> weights(static_cast<size_t>(S - l), 1.0);
            double sum = 1.0, product = 1.0;
            // The influence grows with the distance from the joint: for equal lengths and i = 2
            // the weights are 1, 8, 27.
            for (int32_t j = l + 1; j + 1 < S; ++j) {
                product *= lambda[static_cast<size_t>(j)];
                sum += product;
                weights[static_cast<size_t>(j - l)] = std::pow(sum, i + 1);
            }
            if (passes(l, r, weights)) {
                absorb(l, r);
                continuity[l] += 1;
            }
        }
    }
    return 0;
}

// The whole part of a parameter picks the segment and the rest is its local t: 1.25 is t = 0.25 in
// segment 1. The upper end S is held in the last segment at t = 1.
void eval_segments_at_params(int32_t n, const double* params, int32_t S, int32_t m, const double* x, const double* y,
                             const double* z, double* out) {
    for (int32_t i = 0; i < n; ++i) {
        const double g = params[i];
        int32_t s = g > 0.0 ? static_cast<int32_t>(g) : 0;
        if (s > S - 1) s = S - 1;
        const double t = g - s;
        for (int c = 0; c < 3; ++c) {
            const double* a = (c == 0 ? x : c == 1 ? y : z) + s * m;
            double v = 0.0;
            for (int32_t k = m - 1; k >= 0; --k) v = v * t + a[k];
            out[i * 3 + c] = v;
        }
    }
}

// start and end come in as local parameters of their segments and are overwritten only after
// everything has succeeded, so a caller can still use them for another conversion after -1.
int poly_segments_to_bspline(int32_t S, int32_t p, const double* x, const double* y, const double* z, double* start,
                             double* end, int32_t first, int32_t last, double tol, int32_t* npoles, double* poles,
                             double origin[3], double* knots) {
    if (S < 1 || p < 1 || first < 0 || last >= S) return -1;
    const int32_t m = p + 1;
    origin[0] = x[0];
    origin[1] = y[0];
    origin[2] = z[0];
    std::vector<double> t, local, global, samples, inverses, sums, pole_sums, weights;
    std::vector<int32_t> continuity, first_basis;
    try {
        t.assign(static_cast<size_t>(S) + 1, 0.0);
        continuity.assign(static_cast<size_t>(S), 0);
        local.assign(static_cast<size_t>(S * m), 0.0);
        global.assign(static_cast<size_t>(S * m), 0.0);
        samples.assign(static_cast<size_t>(S * m) * 3, 0.0);
        inverses.assign(static_cast<size_t>(S * m * m), 0.0);
        sums.assign(static_cast<size_t>(S * m), 0.0);
        first_basis.assign(static_cast<size_t>(S), 0);
        pole_sums.assign((static_cast<size_t>(p) * static_cast<size_t>(S) + 1) * 3, 0.0);
        weights.assign(static_cast<size_t>(p) * static_cast<size_t>(S) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (analyse_segment_continuity(S, p, x, y, z, tol, t.data(), continuity.data()) != 0) return -1;
    int32_t nknots = 0;
    build_merged_knot_vector(S, p, continuity.data(), t.data(), knots, &nknots, local.data(), global.data());
    // p + 1 samples per segment, just enough to fix a polynomial of degree p.
    eval_segments_at_params(S * m, local.data(), S, m, x, y, z, samples.data());
    if (invert_span_collocation_matrices(S, p, nknots, knots, global.data(), inverses.data(), sums.data(),
                                         first_basis.data()) != 0) {
        return -1;
    }
    // Knot vectors here leave out the outermost knot at each end: 9 knots of degree 3 mean 7
    // points.
    const int32_t count = nknots - p + 1;
    // The upper limit is the plain joining's count, for which the sum arrays are sized.
    if (count < 2 || count > p * S + 1) return -1;
    // Each segment's estimate of its control points, weighted by how much
    // each basis function counts in the segment.
    for (int32_t s = 0; s < S; ++s) {
        for (int32_t j = 0; j < m; ++j) {
            // A segment touches m successive control points, and neighbouring segments share some
            // of them, so their estimates meet in the same sums.
            const int32_t pole = first_basis[static_cast<size_t>(s)] + j;
            if (pole < 0 || pole >= count) return -1;
            const double* row = inverses.data() + static_cast<size_t>((s * m + j) * m);
            const double w = sums[static_cast<size_t>(s * m + j)];
            for (int c = 0; c < 3; ++c) {
                double estimate = 0.0;
                for (int32_t k = 0; k < m; ++k) estimate += row[k] * samples[static_cast<size_t>((s * m + k) * 3 + c)];
                pole_sums[static_cast<size_t>(pole * 3 + c)] += w * estimate;
            }
            weights[static_cast<size_t>(pole)] += w;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const double w = weights[static_cast<size_t>(i)];
        // Too little weight means no segment determines the point, and dividing would magnify
        // noise.
        if (!(w >= tol)) {
            log_error("Pole not defined %d\n", i);
            return -1;
        }
        // Weighted mean of the estimates: 1.0 with weight 1 and 1.2 with weight 3 give 1.15.
        for (int c = 0; c < 3; ++c) poles[i * 3 + c] = pole_sums[static_cast<size_t>(i * 3 + c)] / w - origin[c];
    }
    *start = t[static_cast<size_t>(first)] + *start * (t[static_cast<size_t>(first) + 1] - t[static_cast<size_t>(first)]);
    *end = t[static_cast<size_t>(last)] + *end * (t[static_cast<size_t>(last) + 1] - t[static_cast<size_t>(last)]);
    *npoles = count;
    return 0;
}

// A positive option wins. Otherwise units near 25.4 and 1 have fixed values, and other positive
// units scale 0.025: unit 10 gives 0.0025.
double continuity_tolerance(double option, double unit) {
    if (option > 0.0) return option;
    if (std::fabs(unit - 25.4) <= 0.1) return 0.001;
    if (std::fabs(unit - 1.0) <= 0.1) return 0.025;
    return unit > 0.0 ? 0.025 / unit : 0.025;
}
