// B-spline and Bezier arithmetic. Basis values and derivatives are checked
// three ways over random knot vectors of degrees 1 to 5: against a plain
// recursive Cox-de Boor evaluation written here, against finite differences,
// and by partition of unity. The span conventions (left span on a knot, end
// snapping, extrapolation margin, skipped short end spans) are checked on small
// hand-made vectors.
#include "math/bspline_basis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include "support/test_constants.h"

namespace {


// ---- Reference evaluation: textbook recursion on the full knot vector --------

// Full knot vector U from the stored one: the first and last value once more.
std::vector<double> full_knots(const std::vector<double>& stored) {
    std::vector<double> U;
    U.push_back(stored.front());
    U.insert(U.end(), stored.begin(), stored.end());
    U.push_back(stored.back());
    return U;
}

// N(i, p)(t), half-open spans [U[i], U[i+1]); 0/0 terms are 0.
double ref_basis(const std::vector<double>& U, int i, int p, double t) {
    if (p == 0) return (U[i] <= t && t < U[i + 1]) ? 1.0 : 0.0;
    double v = 0.0;
    double d1 = U[i + p] - U[i];
    if (d1 > 0) v += (t - U[i]) / d1 * ref_basis(U, i, p - 1, t);
    double d2 = U[i + p + 1] - U[i + 1];
    if (d2 > 0) v += (U[i + p + 1] - t) / d2 * ref_basis(U, i + 1, p - 1, t);
    return v;
}

// k-th derivative of N(i, p) at t.
double ref_basis_deriv(const std::vector<double>& U, int i, int p, int k, double t) {
    if (k == 0) return ref_basis(U, i, p, t);
    if (k > p) return 0.0;
    double v = 0.0;
    double d1 = U[i + p] - U[i];
    if (d1 > 0) v += p / d1 * ref_basis_deriv(U, i, p - 1, k - 1, t);
    double d2 = U[i + p + 1] - U[i + 1];
    if (d2 > 0) v -= p / d2 * ref_basis_deriv(U, i + 1, p - 1, k - 1, t);
    return v;
}

// ---- Random knot vectors ---------------------------------------------------------

struct KnotCase {
    int p;                   // degree
    int m;                   // control points
    std::vector<double> x;   // stored knots, m + p - 1 of them
    double lo, hi;           // parameter range of the usable spans
};

// Clamped or not, with interior knots of multiplicity up to p, on a random
// range [a, a + R]. Distinct values are at least 2% of the range apart.
KnotCase random_knots_once(std::mt19937& rng, int p, bool clamped) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    KnotCase k;
    k.p = p;
    const double a = 200.0 * (u(rng) - 0.5);
    const double R = 0.5 + 20.0 * u(rng);
    std::vector<double> distinct;
    int ndist = 2 + static_cast<int>(u(rng) * 6);
    while (true) {
        distinct.clear();
        for (int i = 0; i < ndist; ++i) distinct.push_back(u(rng));
        std::sort(distinct.begin(), distinct.end());
        bool ok = true;
        for (int i = 1; i < ndist; ++i) ok = ok && distinct[i] - distinct[i - 1] > 0.02;
        if (ok) break;
    }
    double d0 = distinct.front(), d1 = distinct.back();
    for (double& d : distinct) d = a + R * (d - d0) / (d1 - d0);
    std::vector<double> x;
    for (int i = 0; i < ndist; ++i) {
        int mult = (i == 0 || i == ndist - 1) ? (clamped ? p : 1) : 1 + static_cast<int>(u(rng) * p);
        if (mult > p) mult = p;
        for (int r = 0; r < mult; ++r) x.push_back(distinct[i]);
    }
    // an unclamped vector needs at least 2p knots
    while (static_cast<int>(x.size()) < 2 * p) {
        double step = R * (0.1 + 0.2 * u(rng));
        x.push_back(x.back() + step);
    }
    k.x = x;
    k.m = static_cast<int>(x.size()) - p + 1;
    k.lo = x[p - 1];
    k.hi = x[x.size() - p];
    return k;
}

// The same, redrawn until the usable spans cover a tenth of the knot range
// (an unclamped vector can otherwise have only empty usable spans).
KnotCase random_knots(std::mt19937& rng, int p, bool clamped) {
    while (true) {
        KnotCase k = random_knots_once(rng, p, clamped);
        if (k.hi - k.lo > 0.1 * (k.x.back() - k.x.front())) return k;
    }
}

double distance_to_nearest_knot(const std::vector<double>& x, double t) {
    double best = std::numeric_limits<double>::infinity();
    for (double v : x) best = std::min(best, std::fabs(v - t));
    return best;
}

std::vector<double> basis_at(const std::vector<double>& x, int p, double t, int nderiv, int* first,
                             int* result) {
    std::vector<double> b(static_cast<std::size_t>(nderiv + 1) * (p + 1), 99.0);
    *result = bspline_basis_values(static_cast<int32_t>(x.size()), p, x.data(), t, nderiv, b.data(), first);
    return b;
}

}  // namespace

// ---- Clamped knots --------------------------------------------------------------

TEST(MakeClampedKnots, TableOfCases) {
    struct Case {
        int p, n;
        std::vector<double> expected;
    } cases[] = {
        {3, 7, {0, 0, 0, 1, 2, 2, 2}},  // cubic, 5 points
        {1, 3, {0, 1, 2}},              // linear, 3 points
        {2, 4, {0, 0, 1, 1}},           // one Bezier span
        {2, 7, {0, 0, 1, 2, 3, 4, 4}},
        {5, 10, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {3, 2, {0, 0}},                 // fewer slots than zeros: only n written
        {2, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<double> k(c.n + 2, -7.0);
        ASSERT_EQ(make_clamped_knots(c.p, c.n, k.data()), 0);
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(k[i], c.expected[i]) << c.p << " " << c.n << " " << i;
        EXPECT_EQ(k[c.n], -7.0);  // nothing past the n knots
        EXPECT_EQ(k[c.n + 1], -7.0);
    }
    double k[4] = {-7, -7, -7, -7};
    EXPECT_EQ(make_clamped_knots(0, 4, k), -1);
    EXPECT_EQ(make_clamped_knots(2, -1, k), -1);
    EXPECT_EQ(make_clamped_knots(2, 4, nullptr), -1);
    for (double v : k) EXPECT_EQ(v, -7.0);
}

// The full vector repeats the end values of the stored knots once more, or of
// the clamped ones when none are stored.
TEST(FullKnotVector, RepeatsTheEndValuesOfStoredOrClampedKnots) {
    const double stored[6] = {0, 0, 0, 0.3, 1, 1};
    double full[8];
    ASSERT_EQ(full_knot_vector(3, 6, stored, full), 0);
    const double expected[8] = {0, 0, 0, 0, 0.3, 1, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(full[i], expected[i]) << i;

    double clamped[9];
    ASSERT_EQ(full_knot_vector(3, 7, nullptr, clamped), 0);
    const double expected_clamped[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(clamped[i], expected_clamped[i]) << i;

    EXPECT_EQ(full_knot_vector(0, 6, stored, full), -1);
    EXPECT_EQ(full_knot_vector(3, 0, stored, full), -1);
    EXPECT_EQ(full_knot_vector(3, 6, stored, nullptr), -1);
}

// ---- Basis functions: three routes to the same numbers -----------------------

TEST(BsplineBasis, AgreesWithPlainCoxDeBoorOnRandomKnots) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int compared = 0;
    for (int p = 1; p <= 5; ++p) {
        for (int trial = 0; trial < 30; ++trial) {
            KnotCase k = random_knots(rng, p, trial % 3 != 0);
            std::vector<double> U = full_knots(k.x);
            const double R = k.x.back() - k.x.front();
            for (int sample = 0; sample < 20; ++sample) {
                double t = k.lo + (k.hi - k.lo) * u(rng);
                // away from knots, where left and right values agree
                if (distance_to_nearest_knot(k.x, t) < 1e-6 * R) continue;
                int first = -1, r = 0;
                const int nderiv = p + 1;
                std::vector<double> b = basis_at(k.x, p, t, nderiv, &first, &r);
                ASSERT_EQ(r, 0);
                ASSERT_GE(first, 0);
                ASSERT_LE(first, k.m - p - 1);
                for (int d = 0; d <= nderiv; ++d) {
                    double scale = 1.0;
                    for (int i = 0; i <= p; ++i) scale = std::max(scale, std::fabs(b[d * (p + 1) + i]));
                    for (int i = 0; i <= p; ++i) {
                        double ref = ref_basis_deriv(U, first + i, p, d, t);
                        EXPECT_NEAR(b[d * (p + 1) + i], ref, 1e-11 * scale)
                            << "p=" << p << " d=" << d << " i=" << i << " t=" << t;
                    }
                }
                // the functions outside first .. first + p vanish at t
                for (int i = 0; i < k.m; ++i) {
                    if (i < first || i > first + p) {
                        EXPECT_EQ(ref_basis(U, i, p, t), 0.0);
                    }
                }
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(BsplineBasis, PartitionOfUnityAndZeroDerivativeSums) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int p = 1; p <= 5; ++p) {
        for (int trial = 0; trial < 30; ++trial) {
            KnotCase k = random_knots(rng, p, trial % 2 == 0);
            for (int sample = 0; sample < 20; ++sample) {
                // the whole usable range, knots and ends included
                double t = (sample == 0) ? k.lo : (sample == 1) ? k.hi : k.lo + (k.hi - k.lo) * u(rng);
                if (sample == 2) t = k.x[k.x.size() / 2];
                int first = -1, r = 0;
                std::vector<double> b = basis_at(k.x, p, t, p, &first, &r);
                ASSERT_EQ(r, 0) << "p=" << p << " trial=" << trial << " sample=" << sample << " t=" << t
                                << " lo=" << k.lo << " hi=" << k.hi << " n=" << k.x.size() << " x=" << ::testing::PrintToString(k.x);
                double sum = 0, scale = 1;
                for (int i = 0; i <= p; ++i) {
                    sum += b[i];
                    EXPECT_GE(b[i], -1e-14);  // nonnegative inside the range
                }
                EXPECT_NEAR(sum, 1.0, 1e-13) << "p=" << p << " t=" << t;
                for (int d = 1; d <= p; ++d) {
                    double s = 0;
                    for (int i = 0; i <= p; ++i) {
                        s += b[d * (p + 1) + i];
                        scale = std::max(scale, std::fabs(b[d * (p + 1) + i]));
                    }
                    EXPECT_NEAR(s, 0.0, 1e-11 * scale) << "p=" << p << " d=" << d;
                }
            }
        }
    }
}

TEST(BsplineBasis, DerivativesMatchFiniteDifferences) {
    std::mt19937 rng(4321);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int p = 1; p <= 5; ++p) {
        for (int trial = 0; trial < 20; ++trial) {
            KnotCase k = random_knots(rng, p, trial % 2 == 0);
            const int32_t n = static_cast<int32_t>(k.x.size());
            const double h = 1e-5 * (k.x.back() - k.x.front());
            for (int sample = 0; sample < 10; ++sample) {
                double t = k.lo + (k.hi - k.lo) * u(rng);
                int first = -1, r = 0;
                std::vector<double> b = basis_at(k.x, p, t, p, &first, &r);
                ASSERT_EQ(r, 0);
                // neighbours on the same span (the span's polynomial, extrapolated
                // if t +- h leaves it)
                std::vector<double> bp(b.size()), bm(b.size());
                ASSERT_EQ(bspline_basis_derivs(n, p, k.x.data(), t + h, p, first, bp.data()), 0);
                ASSERT_EQ(bspline_basis_derivs(n, p, k.x.data(), t - h, p, first, bm.data()), 0);
                for (int d = 1; d <= p; ++d) {
                    double scale = 1.0;
                    for (int i = 0; i <= p; ++i) scale = std::max(scale, std::fabs(b[d * (p + 1) + i]));
                    for (int i = 0; i <= p; ++i) {
                        double fd = (bp[(d - 1) * (p + 1) + i] - bm[(d - 1) * (p + 1) + i]) / (2 * h);
                        EXPECT_NEAR(b[d * (p + 1) + i], fd, 1e-5 * scale)
                            << "p=" << p << " d=" << d << " i=" << i << " t=" << t;
                    }
                }
            }
        }
    }
}

// ---- Span conventions ------------------------------------------------------------

TEST(BsplineBasis, SpanSearchOnTheClampedCubic) {
    // 0 0 0 1 2 2 2: cubic with 5 points, spans s = 2 ([0, 1]) and s = 3 ([1, 2])
    const std::vector<double> x = {0, 0, 0, 1, 2, 2, 2};
    const double R = 2.0;
    struct Case {
        double t;
        int result;
        int first;
    } cases[] = {
        {0.0, 0, 0},
        {0.5, 0, 0},
        {1.0, 0, 0},                 // on the interior knot: the left span
        {1.0 + 0.5e-9 * R, 0, 0},    // within 1e-9 R above it: still left
        {1.0 + 2e-9 * R, 0, 1},      // more than 1e-9 R above: right span
        {1.5, 0, 1},
        {2.0, 0, 1},
        {2.0 + 1e-11 * R, 0, 1},     // snapped onto the end knot
        {2.0 + 0.5 * R, 0, 1},       // extrapolated on the last span
        {2.0 + 1.999 * R, 0, 1},
        {2.0 + 2.0 * R, -1, -5},     // the margin is strict
        {-0.5 * R, 0, 0},            // extrapolated on the first span
        {-2.0 * R, -1, -5},
        {kNaN, -1, -5},
    };
    for (const auto& c : cases) {
        int first = -5, r = 0;
        basis_at(x, 3, c.t, 1, &first, &r);
        EXPECT_EQ(r, c.result) << c.t;
        EXPECT_EQ(first, c.first) << c.t;
    }
}

TEST(BsplineBasis, OnAKnotTheLeftHandDerivativesAreGiven) {
    // quadratic with a double interior knot: only C0 at t = 1, so left and right
    // first derivatives differ there
    const std::vector<double> x = {0, 0, 1, 1, 2, 2};
    std::vector<double> on(6), left(6), right(6);
    int first = -1;
    ASSERT_EQ(bspline_basis_values(6, 2, x.data(), 1.0, 1, on.data(), &first), 0);
    EXPECT_EQ(first, 0);
    ASSERT_EQ(bspline_basis_derivs(6, 2, x.data(), 1.0, 1, 0, left.data()), 0);
    // the span between the two equal knots is empty and cannot be evaluated
    EXPECT_EQ(bspline_basis_derivs(6, 2, x.data(), 1.0, 1, 1, right.data()), -1);
    ASSERT_EQ(bspline_basis_derivs(6, 2, x.data(), 1.0, 1, 2, right.data()), 0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(on[k], left[k]) << k;
    // the curve passes through control point 2 from both sides ...
    EXPECT_EQ(left[2], 1.0);
    EXPECT_EQ(right[0], 1.0);
    // ... arriving with slope 2 (P2 - P1) and leaving with 2 (P3 - P2)
    EXPECT_DOUBLE_EQ(left[3 + 1], -2.0);
    EXPECT_DOUBLE_EQ(left[3 + 2], 2.0);
    EXPECT_DOUBLE_EQ(right[3 + 0], -2.0);
    EXPECT_DOUBLE_EQ(right[3 + 1], 2.0);
    // just above the knot (more than 1e-9 R) the right span is found
    ASSERT_EQ(bspline_basis_values(6, 2, x.data(), 1.0 + 1e-8, 1, on.data(), &first), 0);
    EXPECT_EQ(first, 2);
}

TEST(BsplineBasis, EndSnappingAndExtrapolation) {
    const std::vector<double> x = {0, 0, 0, 1, 2, 2, 2};
    const double R = 2.0;
    int first = 0, r = 0;
    std::vector<double> at_end = basis_at(x, 3, 2.0, 3, &first, &r);
    ASSERT_EQ(r, 0);
    // 1e-11 R beyond the last knot is evaluated exactly at the knot
    std::vector<double> snapped = basis_at(x, 3, 2.0 + 1e-11 * R, 3, &first, &r);
    ASSERT_EQ(r, 0);
    for (std::size_t k = 0; k < at_end.size(); ++k) EXPECT_EQ(snapped[k], at_end[k]) << k;
    EXPECT_EQ(at_end[3], 1.0);  // the curve ends on its last control point
    // 1e-8 R beyond is not snapped
    std::vector<double> near = basis_at(x, 3, 2.0 + 1e-8 * R, 3, &first, &r);
    EXPECT_NE(near[3], at_end[3]);
    // the same at the start
    std::vector<double> at_start = basis_at(x, 3, 0.0, 1, &first, &r);
    std::vector<double> before = basis_at(x, 3, -1e-11 * R, 1, &first, &r);
    for (std::size_t k = 0; k < at_start.size(); ++k) EXPECT_EQ(before[k], at_start[k]) << k;

    // extrapolation continues the last span's polynomial: compare with the
    // recursion on the same polynomial pieces, written out for t >= 1:
    // the last span's cubic functions of the textbook vector 0 0 0 0 1 2 2 2 2
    const double t = 3.0;
    std::vector<double> ext = basis_at(x, 3, t, 0, &first, &r);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(first, 1);
    double sum = ext[0] + ext[1] + ext[2] + ext[3];
    EXPECT_NEAR(sum, 1.0, 1e-13);
    EXPECT_NEAR(ext[3], std::pow(t - 1.0, 3), 1e-12);   // N(4, 3) = (t - 1)^3 on [1, 2]
    EXPECT_NEAR(ext[0], std::pow(2.0 - t, 3) / 4, 1e-12);  // N(1, 3) = (2 - t)^3 / 4 on [1, 2]
}

TEST(BsplineBasis, ShortEndSpansAreSkipped) {
    // quadratic, leading span [0, 1e-8] shorter than eps = 2e-7: the start lies
    // on the next span
    const std::vector<double> lead = {0, 0, 1e-8, 1, 2, 2};
    int first = -5, r = 0;
    std::vector<double> b = basis_at(lead, 2, 0.0, 0, &first, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(first, 1);
    EXPECT_NEAR(b[0] + b[1] + b[2], 1.0, 1e-13);
    // trailing span [2 - 1e-8, 2] likewise: the end lies on the span before
    const std::vector<double> trail = {0, 0, 1, 2 - 1e-8, 2, 2};
    b = basis_at(trail, 2, 2.0, 0, &first, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(first, 1);
    EXPECT_NEAR(b[0] + b[1] + b[2], 1.0, 1e-13);
}

TEST(BsplineBasis, RowCountsFollowNderiv) {
    const std::vector<double> x = {0, 0, 0, 1, 2, 2, 2};
    int first = 0, r = 0;
    // nderiv above the degree: rows 4 and 5 are zeros
    std::vector<double> b = basis_at(x, 3, 0.7, 5, &first, &r);
    ASSERT_EQ(r, 0);
    for (int d = 4; d <= 5; ++d) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b[d * 4 + i], 0.0);
    }
    // the third derivative of a cubic is constant on the span, not zero
    double s = 0;
    for (int i = 0; i < 4; ++i) s += std::fabs(b[3 * 4 + i]);
    EXPECT_GT(s, 0.0);
    // nderiv 0 writes row 0 only
    std::vector<double> one(8, 99.0);
    ASSERT_EQ(bspline_basis_values(7, 3, x.data(), 0.7, 0, one.data(), &first), 0);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(one[i], 99.0);
}

TEST(BsplineBasis, HighDegreeNeedsNoFixedWorkArray) {
    // degree 15, 40 points, 20 derivative rows: sized only by the caller's array
    const int p = 15, m = 40, n = m + p - 1;
    std::vector<double> x(n);
    ASSERT_EQ(make_clamped_knots(p, n, x.data()), 0);
    const int nderiv = 20;
    std::vector<double> b(static_cast<std::size_t>(nderiv + 1) * (p + 1));
    int first = -1;
    ASSERT_EQ(bspline_basis_values(n, p, x.data(), 11.3, nderiv, b.data(), &first), 0);
    EXPECT_EQ(first, 11);
    double sum = 0;
    for (int i = 0; i <= p; ++i) sum += b[i];
    EXPECT_NEAR(sum, 1.0, 1e-12);
    std::vector<double> U = full_knots(x);
    for (int i = 0; i <= p; ++i) EXPECT_NEAR(b[i], ref_basis(U, first + i, p, 11.3), 1e-13);
    for (int i = 0; i <= p; ++i) EXPECT_EQ(b[(p + 1) * (p + 1) + i], 0.0);  // row p + 1
}

TEST(BsplineBasis, BadArgumentsAndDamagedKnotVectorsFailCleanly) {
    const std::vector<double> good = {0, 0, 0, 1, 2, 2, 2};
    std::vector<double> b(20, 99.0);
    int first = -5;
    struct Case {
        std::vector<double> x;
        int p;
        double t;
        int nderiv;
    } cases[] = {
        {good, 0, 0.5, 1},               // degree below 1
        {good, 4, 0.5, 1},               // 7 knots hold no degree-4 curve (needs 8)
        {good, 3, 0.5, -1},              // negative derivative count
        {{1, 1, 1, 1, 1, 1, 1}, 3, 1, 1},  // R = 0: every parameter rejected
        {{0, 1, 1, 1}, 2, 0.5, 1},       // no span longer than eps in the usable range
        {{0, 0, 0, 2, 1, 3, 3, 3}, 3, 1.5, 1},  // decreasing knots under the span
        {{0, 0, 0, kNaN, 2, 2, 2}, 3, 0.5, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bspline_basis_values(static_cast<int32_t>(c.x.size()), c.p, c.x.data(), c.t, c.nderiv, b.data(),
                                       &first),
                  -1)
            << c.p << " " << c.x.size();
        EXPECT_EQ(first, -5);
        for (double v : b) EXPECT_EQ(v, 99.0);
    }
    EXPECT_EQ(bspline_basis_values(7, 3, nullptr, 0.5, 1, b.data(), &first), -1);
    EXPECT_EQ(bspline_basis_values(7, 3, good.data(), 0.5, 1, nullptr, &first), -1);
    EXPECT_EQ(bspline_basis_values(7, 3, good.data(), 0.5, 1, b.data(), nullptr), -1);
}

TEST(BsplineBasisDerivs, CallerSpanIsCheckedAndUsedAsGiven) {
    const std::vector<double> x = {0, 0, 0, 1, 2, 2, 2};
    std::vector<double> a(8), b(8, 99.0);
    int first = -1;
    ASSERT_EQ(bspline_basis_values(7, 3, x.data(), 1.25, 1, a.data(), &first), 0);
    ASSERT_EQ(bspline_basis_derivs(7, 3, x.data(), 1.25, 1, first, b.data()), 0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(a[k], b[k]);

    // a t off the given span extrapolates that span: first span at t = 1.5
    ASSERT_EQ(bspline_basis_derivs(7, 3, x.data(), 1.5, 0, 0, b.data()), 0);
    std::vector<double> U = full_knots(x);
    EXPECT_NE(b[0], ref_basis(U, 0, 3, 1.5));  // N(0) vanishes on [1, 2], not on its extension
    EXPECT_NEAR(b[0] + b[1] + b[2] + b[3], 1.0, 1e-13);

    // spans outside 0 .. nknots - 2p, a non-finite t
    std::vector<double> c(8, 99.0);
    for (int bad : {-1, 2, 1000, -2147483647}) EXPECT_EQ(bspline_basis_derivs(7, 3, x.data(), 1.0, 1, bad, c.data()), -1);
    EXPECT_EQ(bspline_basis_derivs(7, 3, x.data(), kNaN, 1, 0, c.data()), -1);
    for (double v : c) EXPECT_EQ(v, 99.0);
}

TEST(FindKnotSpanHint, GuessKeptReplacedAndNeverOutOfRange) {
    const std::vector<double> x = {0, 0, 0, 1, 2, 3, 3, 3};  // cubic, 6 points, first 0 .. 2
    struct Case {
        double t;
        int guess;
        int first;
    } cases[] = {
        {0.5, 0, 0},      // good guess kept
        {2.5, 0, 2},      // wrong guess replaced
        {1.0, 2, 0},      // on a knot: the left span
        {1.0, 0, 0},
        {1.5, -7, 1},     // guesses out of range are ignored
        {1.5, 99999, 1},
        {-10.0, 1, 0},    // far outside: end spans, never rejected
        {10.0, 1, 2},
        {3.0, 2, 2},
    };
    for (const auto& c : cases) {
        int32_t first = c.guess;
        EXPECT_EQ(find_knot_span_hint(8, 3, x.data(), c.t, &first), 0) << c.t;
        EXPECT_EQ(first, c.first) << c.t << " guess " << c.guess;
        // agrees with the search of bspline_basis_values inside the margin
        if (std::fabs(c.t) < 5) {
            int32_t f2 = -1;
            std::vector<double> b(4);
            ASSERT_EQ(bspline_basis_values(8, 3, x.data(), c.t, 0, b.data(), &f2), 0);
            EXPECT_EQ(f2, c.first) << c.t;
        }
    }
    // a knot vector without a usable span leaves the guess alone
    const std::vector<double> flat = {0, 1, 1, 1};
    int32_t first = 3;
    EXPECT_EQ(find_knot_span_hint(4, 2, flat.data(), 0.5, &first), -1);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(find_knot_span_hint(3, 2, flat.data(), 0.5, &first), -1);
}

// ---- Basis memo --------------------------------------------------------------------

// The memo gives what the direct evaluation gives, status, first control
// point and every bit of the values, whatever it held before: parameters
// along a row, scattered, repeated, at and beyond the ends, on knots; knot
// vectors with short end spans, multiple knots and a decreasing stretch; a
// knot vector changed in place between calls, another degree or derivative
// count with the memo as it was, and degrees it does not keep.
TEST(BsplineBasisMemo, SameBitsAsTheDirectEvaluation) {
    struct KnotCase {
        const char* name;
        int32_t p;
        std::vector<double> x;
    };
    std::vector<KnotCase> vectors = {
        {"cubic uneven", 3, {0, 0, 0, 0.7, 1.1, 2.5, 2.6, 4, 4, 4}},
        {"quadratic double knot", 2, {0, 0, 1, 1, 3, 4, 4}},
        {"short end spans", 2, {0, 0, 1e-8, 1, 2, 2, 2}},
        {"decreasing inside", 3, {0, 0, 0, 2, 1, 3, 4, 4, 4}},
        {"degree nine", 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"degree ten (not kept)", 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    std::mt19937 rng(47);
    bspline_basis_memo memo;
    reset_bspline_basis_memo(&memo);
    for (KnotCase& k : vectors) {
        const int32_t n = static_cast<int32_t>(k.x.size());
        const double lo = k.x.front(), hi = k.x.back();
        std::uniform_real_distribution<double> any(lo - 0.1 * (hi - lo), hi + 0.1 * (hi - lo));
        std::vector<double> ts;
        for (int i = 0; i <= 40; ++i) ts.push_back(lo + (hi - lo) * i / 40.0);   // along a row
        for (int i = 0; i < 40; ++i) ts.push_back(any(rng));                     // scattered, some outside
        for (double v : k.x) ts.insert(ts.end(), {v, v, std::nextafter(v, hi + 1), std::nextafter(v, lo - 1)});
        ts.insert(ts.end(), {lo - 1e-12, hi + 1e-12, -0.0, 0.0, kNaN, 1e300});
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                // the same array changed in place: one interior knot moved
                k.x[n / 2] = 0.5 * (k.x[n / 2] + k.x[n / 2 + 1]);
            }
            for (int32_t nderiv : {0, 1, 0, 2}) {
                for (double t : ts) {
                    std::vector<double> want(2 * (k.p + 1) * (nderiv + 1), -7.0), got(want);
                    int32_t want_first = -3, got_first = -3;
                    const int want_status =
                        bspline_basis_values(n, k.p, k.x.data(), t, nderiv, want.data(), &want_first);
                    const int got_status =
                        bspline_basis_values_memo(n, k.p, k.x.data(), t, nderiv, &memo, got.data(), &got_first);
                    ASSERT_EQ(got_status, want_status) << k.name << " t " << t;
                    ASSERT_EQ(got_first, want_first) << k.name << " t " << t;
                    ASSERT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)), 0)
                        << k.name << " t " << t << " nderiv " << nderiv;
                }
            }
        }
    }
    // No memo: the direct evaluation.
    const std::vector<double> x = {0, 0, 1, 2, 2};
    double b[3];
    int32_t first = -1;
    EXPECT_EQ(bspline_basis_values_memo(5, 2, x.data(), 0.5, 0, nullptr, b, &first), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(bspline_basis_values_memo(5, 2, x.data(), 0.5, 0, &memo, nullptr, &first), -1);
}

// ---- Knot insertion ----------------------------------------------------------------

namespace {

// Curve point (dim coordinates) from stored knots, points and optional weights.
std::vector<double> curve_point(const std::vector<double>& x, int p, const std::vector<double>& pts,
                                const std::vector<double>* w, int dim, double t) {
    std::vector<double> b(p + 1);
    int first = -1;
    EXPECT_EQ(bspline_basis_values(static_cast<int32_t>(x.size()), p, x.data(), t, 0, b.data(), &first), 0);
    std::vector<double> out(dim, 0.0);
    double W = 0;
    for (int i = 0; i <= p; ++i) {
        double wi = w ? (*w)[first + i] : 1.0;
        W += b[i] * wi;
        for (int k = 0; k < dim; ++k) out[k] += b[i] * wi * pts[(first + i) * dim + k];
    }
    for (double& v : out) v /= W;
    return out;
}

}  // namespace

TEST(KnotInsert, ShapeUnchangedForPolynomialAndRationalCurves) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int p = 1; p <= 5; ++p) {
        for (int trial = 0; trial < 8; ++trial) {
            const bool rational = trial % 2 == 1;
            KnotCase k = random_knots(rng, p, true);
            const int dim = 3, times = 1 + trial % 3, capacity = k.m + times;
            std::vector<double> pts(capacity * dim), w(capacity, 1.0), x = k.x;
            x.resize(capacity + p - 1);
            for (int i = 0; i < k.m * dim; ++i) pts[i] = 10 * u(rng) - 5;
            if (rational) {
                for (int i = 0; i < k.m; ++i) w[i] = 0.3 + 2 * u(rng);
            }
            const std::vector<double> x0 = k.x;
            const std::vector<double> p0(pts.begin(), pts.begin() + k.m * dim);
            const std::vector<double> w0(w.begin(), w.begin() + k.m);

            double tv = k.lo + (k.hi - k.lo) * (0.1 + 0.8 * u(rng));
            int32_t m = k.m;
            ASSERT_EQ(knot_insert(pts.data(), &m, p, x.data(), rational, w.data(), dim, tv, times, capacity), 0);
            ASSERT_EQ(m, k.m + times);
            x.resize(m + p - 1);
            pts.resize(m * dim);
            w.resize(m);
            EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
            EXPECT_EQ(std::count(x.begin(), x.end(), tv), times);
            for (int s = 0; s <= 20; ++s) {
                double t = k.lo + (k.hi - k.lo) * s / 20.0;
                auto before = curve_point(x0, p, p0, rational ? &w0 : nullptr, dim, t);
                auto after = curve_point(x, p, pts, rational ? &w : nullptr, dim, t);
                for (int c = 0; c < dim; ++c) EXPECT_NEAR(after[c], before[c], 1e-10) << "p=" << p << " t=" << t;
            }
        }
    }
}

TEST(KnotInsert, FullMultiplicityPutsACurvePointAmongTheControlPoints) {
    // cubic on 0 0 0 1 2 3 3 3; insert 1.5 three times
    const int p = 3, dim = 2, m0 = 6, times = 3, capacity = m0 + times;
    std::vector<double> x = {0, 0, 0, 1, 2, 3, 3, 3};
    std::vector<double> pts = {0, 0, 1, 2, 2, -1, 3, 3, 4, 0, 5, 1};
    const std::vector<double> x0 = x, p0 = pts;
    x.resize(capacity + p - 1);
    pts.resize(capacity * dim);
    int32_t m = m0;
    ASSERT_EQ(knot_insert(pts.data(), &m, p, x.data(), 0, nullptr, dim, 1.5, times, capacity), 0);
    ASSERT_EQ(m, 9);
    const std::vector<double> expected_knots = {0, 0, 0, 1, 1.5, 1.5, 1.5, 2, 3, 3, 3};
    for (int i = 0; i < m + p - 1; ++i) EXPECT_EQ(x[i], expected_knots[i]);
    auto c = curve_point(x0, p, p0, nullptr, dim, 1.5);
    bool found = false;
    for (int i = 0; i < m; ++i) {
        if (std::fabs(pts[i * dim] - c[0]) < 1e-12 && std::fabs(pts[i * dim + 1] - c[1]) < 1e-12) found = true;
    }
    EXPECT_TRUE(found);

    // inserting it once more only duplicates a point and a knot
    std::vector<double> before(pts.begin(), pts.begin() + m * dim);
    pts.resize((m + 1) * dim);
    x.resize(m + p);
    ASSERT_EQ(knot_insert(pts.data(), &m, p, x.data(), 0, nullptr, dim, 1.5, 1, m + 1), 0);
    ASSERT_EQ(m, 10);
    int dup = -1;
    for (int i = 0; i + 1 < m; ++i) {
        if (pts[i * dim] == pts[(i + 1) * dim] && pts[i * dim + 1] == pts[(i + 1) * dim + 1]) dup = i;
    }
    ASSERT_GE(dup, 0);
    for (int i = 0, j = 0; i < m; ++i) {
        if (i == dup + 1) continue;
        EXPECT_EQ(pts[i * dim], before[j * dim]);
        EXPECT_EQ(pts[i * dim + 1], before[j * dim + 1]);
        ++j;
    }
    EXPECT_EQ(std::count(x.begin(), x.begin() + m + p - 1, 1.5), 4);
}

TEST(KnotInsert, RefusesWithoutChangingAnything) {
    const int p = 2, dim = 3;
    std::vector<double> x = {0, 0, 1, 2, 2, 77, 77};
    std::vector<double> pts = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 77, 77, 77, 77, 77, 77};
    std::vector<double> w = {1, 2, 1, 1, 77, 77};
    const auto x0 = x, p0 = pts, w0 = w;
    struct Case {
        int32_t m, p, dim, times, capacity, rational;
        double t;
        bool zero_weight;
    } cases[] = {
        {4, p, dim, 3, 5, 0, 0.5, false},   // no room for a third point
        {4, p, dim, -1, 6, 0, 0.5, false},  // negative count
        {2, p, dim, 1, 6, 0, 0.5, false},   // too few points for the degree
        {4, 0, dim, 1, 6, 0, 0.5, false},   // degree 0
        {4, p, 0, 1, 6, 0, 0.5, false},     // no coordinates
        {4, p, dim, 1, 6, 0, kNaN, false},
        {4, p, dim, 1, 6, 1, 0.5, true},    // rational with a zero weight
    };
    for (const auto& c : cases) {
        std::vector<double> ww = w;
        if (c.zero_weight) ww[2] = 0.0;
        int32_t m = c.m;
        EXPECT_EQ(knot_insert(pts.data(), &m, c.p, x.data(), c.rational, ww.data(), c.dim, c.t, c.times, c.capacity),
                  -1);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(pts, p0);
    }
    int32_t m = 4;
    EXPECT_EQ(knot_insert(pts.data(), &m, p, x.data(), 1, nullptr, dim, 0.5, 1, 6), -1);
    EXPECT_EQ(w, w0);
    // zero insertions succeed and change nothing
    EXPECT_EQ(knot_insert(pts.data(), &m, p, x.data(), 0, nullptr, dim, 0.5, 0, 4), 0);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(x, x0);
}

// ---- Distinct knots ----------------------------------------------------------------

TEST(MergeKnots, DistinctValuesAndMultiplicities) {
    struct Case {
        std::vector<double> knots;
        double fraction;  // < 0: merge_knots (1e-7)
        std::vector<double> values;
        std::vector<int32_t> mults;
    } cases[] = {
        {{0, 0, 0, 0.5, 1, 1, 1}, -1, {0, 0.5, 1}, {3, 1, 3}},
        // R = 1: 0.4 and 0.4 + 0.5e-7 merge, 0.4 + 2e-7 does not
        {{0, 0.4, 0.4 + 0.5e-7, 0.4 + 2e-7, 1}, -1, {0, 0.4, 0.4 + 2e-7, 1}, {1, 2, 1, 1}},
        // a creeping run: each step 0.6e-6 of R, under the fraction 1e-6, but the
        // third value has drifted 1.2e-6 from the group's first
        {{0, 0.5, 0.5 + 0.6e-6, 0.5 + 1.2e-6, 1}, 1e-6, {0, 0.5, 0.5 + 1.2e-6, 1}, {1, 2, 1, 1}},
        {{2}, -1, {2}, {1}},
        {{3, 3, 3}, -1, {3}, {3}},
    };
    for (const auto& c : cases) {
        int32_t nd = -1;
        double* values = nullptr;
        int32_t* mults = nullptr;
        const int32_t count = static_cast<int32_t>(c.knots.size());
        int r = c.fraction < 0 ? merge_knots(c.knots.data(), count, &nd, &values, &mults)
                               : knot_vector_multiplicities(c.knots.data(), count, c.fraction, &nd, &values, &mults);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(nd, static_cast<int32_t>(c.values.size()));
        for (int i = 0; i < nd; ++i) {
            EXPECT_EQ(values[i], c.values[i]);
            EXPECT_EQ(mults[i], c.mults[i]);
        }
        std::free(values);
        std::free(mults);
    }
    int32_t nd = 5;
    double* values = reinterpret_cast<double*>(1);
    int32_t* mults = reinterpret_cast<int32_t*>(1);
    const double one = 1;
    EXPECT_EQ(merge_knots(&one, 0, &nd, &values, &mults), -1);
    EXPECT_EQ(nd, 0);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(mults, nullptr);
}

// ---- Bezier spans -------------------------------------------------------------------

TEST(BezierPointAndTangent, MatchesBernsteinForm) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int p = 1; p <= 7; ++p) {
        for (int dim = 1; dim <= 4; ++dim) {
            std::vector<double> ctrl((p + 1) * dim);
            for (double& v : ctrl) v = u(rng);
            for (double t : {0.0, 0.1, 0.4999, 0.5, 0.73, 1.0, -0.3, 1.4}) {
                std::vector<double> out(2 * dim, 99.0);
                ASSERT_EQ(bezier_point_and_tangent(ctrl.data(), p, dim, t, out.data()), 0);
                for (int k = 0; k < dim; ++k) {
                    double pt = 0, dv = 0;
                    auto choose = [](int n, int k) {
                        double c = 1;
                        for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
                        return c;
                    };
                    for (int i = 0; i <= p; ++i) {
                        pt += choose(p, i) * std::pow(t, i) * std::pow(1 - t, p - i) * ctrl[i * dim + k];
                    }
                    for (int i = 0; i < p; ++i) {
                        dv += p * choose(p - 1, i) * std::pow(t, i) * std::pow(1 - t, p - 1 - i) *
                              (ctrl[(i + 1) * dim + k] - ctrl[i * dim + k]);
                    }
                    EXPECT_NEAR(out[k], pt, 1e-12) << p << " " << t;
                    EXPECT_NEAR(out[dim + k], dv, 1e-11) << p << " " << t;
                }
            }
        }
    }
    const double single[2] = {4, 5};
    double out[4] = {9, 9, 9, 9};
    ASSERT_EQ(bezier_point_and_tangent(single, 0, 2, 0.3, out), 0);
    EXPECT_EQ(out[0], 4.0);
    EXPECT_EQ(out[1], 5.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(out[3], 0.0);
    EXPECT_EQ(bezier_point_and_tangent(single, -1, 2, 0.3, out), -1);
    EXPECT_EQ(bezier_point_and_tangent(single, 1, 0, 0.3, out), -1);
}

TEST(RationalBezierPoint, QuarterCircleAndSmallWeight) {
    // quarter of the unit circle in homogeneous form (x w, y w, w)
    const double h = std::sqrt(0.5);
    const double ctrl[9] = {1, 0, 1, h, h, h, 0, 1, 1};
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        double out[2];
        ASSERT_EQ(rational_bezier_point(ctrl, 2, 2, t, out), 0);
        EXPECT_NEAR(out[0] * out[0] + out[1] * out[1], 1.0, 1e-14) << t;
    }
    double out[2];
    ASSERT_EQ(rational_bezier_point(ctrl, 2, 2, 0.5, out), 0);
    EXPECT_NEAR(out[0], h, 1e-14);
    // a resulting weight of magnitude 1e-4 or less: coordinates not divided
    const double light[6] = {2e-5, 4e-5, 1e-5, 2e-5, 4e-5, 1e-5};
    ASSERT_EQ(rational_bezier_point(light, 2, 1, 0.5, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 2e-5);
    EXPECT_DOUBLE_EQ(out[1], 4e-5);
    EXPECT_EQ(rational_bezier_point(light, 0, 1, 0.5, out), -1);
}

// ---- Binomial coefficient and periodic wrap -----------------------------------

TEST(BinomialCoefficient, TableOfCases) {
    struct Case {
        int n, k;
        double value;
    } cases[] = {
        {4, 2, 6}, {5, 0, 1}, {5, 5, 1}, {1, 1, 1}, {7, 3, 35}, {30, 15, 155117520},
        {0, 0, 0},      // n below 1
        {-2, 1, 0}, {3, -1, 0},
        {3, 4, 0},      // k above n
        {200, 3, 1313400},  // 200! alone would overflow a double
    };
    for (const auto& c : cases) EXPECT_EQ(binomial_coefficient(c.n, c.k), c.value) << c.n << " " << c.k;
}

TEST(WrapParameterToRange, TableOfCases) {
    struct Case {
        double t, lo, hi, out;
    } cases[] = {
        {7.5, 0, 2, 1.5},
        {-0.5, 0, 2, 1.5},
        {1.2, 0, 2, 1.2},
        {2.0, 0, 2, 2.0},  // the ends are inside
        {0.0, 0, 2, 0.0},
        {123.0, 1, 1 + 5e-5, 1 + 2.5e-5},  // narrow range: midpoint
        {-4.0, -3.0, 3.0, 2.0},
    };
    for (const auto& c : cases) {
        double out = kNaN;
        wrap_parameter_to_range(c.t, c.lo, c.hi, &out);
        EXPECT_NEAR(out, c.out, 1e-15) << c.t;
    }
    // far away: bounded work, the result is what 100000 periods reach
    double out = 0;
    wrap_parameter_to_range(1e300, 0, 1, &out);
    EXPECT_EQ(out, 1e300);
    wrap_parameter_to_range(-200000.5, 0, 1, &out);
    EXPECT_DOUBLE_EQ(out, -100000.5);
}
