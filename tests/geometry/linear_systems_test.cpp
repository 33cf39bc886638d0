// Small dense linear systems: zero and tiny diagonal entries that need a row
// exchange, singular systems at any scale, the small-pivot limits, and random
// systems checked by their residual.
#include "geometry/linear_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Augmented matrix [A | b] from A (n x n) and b.
std::vector<double> augmented(const std::vector<double>& A, const std::vector<double>& b) {
    const int n = static_cast<int>(b.size());
    std::vector<double> a(static_cast<std::size_t>(n) * (n + 1));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) a[i * (n + 1) + j] = A[i * n + j];
        a[i * (n + 1) + n] = b[i];
    }
    return a;
}

std::vector<double> times(const std::vector<double>& A, const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<double> y(n, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) y[i] += A[i * n + j] * x[j];
    }
    return y;
}

}  // namespace

TEST(SolveLinearSystem, KnownSolutions) {
    struct Case {
        std::vector<double> A, x;
    } cases[] = {
        {{2}, {3.5}},
        {{2, 1, 1, 3}, {1, -2}},
        {{4, -2, 1, -2, 4, -2, 1, -2, 4}, {1, 2, 3}},
        // zero on the diagonal: solvable only with a row exchange
        {{0, 1, 1, 0}, {5, 7}},
        {{0, 2, 1, 1, 0, 0, 0, 0, 3}, {1, 2, 3}},
        // tiny first pivot under a large one: without a row exchange this loses
        // every digit of the first unknown
        {{1e-14, 1, 1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        auto a = augmented(c.A, times(c.A, c.x));
        std::vector<double> x(c.x.size(), 7.0);
        ASSERT_EQ(solve_linear_system(a.data(), static_cast<int>(c.x.size()), x.data()), 0);
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-12) << i;
    }
}

TEST(SolveLinearSystem, SingularSystemsFailWithoutWritingX) {
    struct Case {
        std::vector<double> A;
        std::vector<double> b;
    } cases[] = {
        {{0}, {1}},
        {{1, 2, 2, 4}, {1, 2}},                 // dependent rows
        {{0, 0, 0, 0}, {0, 0}},                 // zero matrix
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 1}},  // rank 2; rounding leaves a ~1e-16 pivot
        // rank 2 at the scale 1e6: row 3 = 0.1 row 1 + 0.7 row 2 in floating
        // point, so elimination leaves a rounding-size pivot of order 1e-10,
        // above every absolute limit
        {{1e6 * 0.3, 1e6 * 1.7, 1e6 * 0.9, 1e6 * 2.3, 1e6 * 0.1, 1e6 * 1.3,
          1e6 * (0.1 * 0.3 + 0.7 * 2.3), 1e6 * (0.1 * 1.7 + 0.7 * 0.1), 1e6 * (0.1 * 0.9 + 0.7 * 1.3)},
         {0.5, 0.5, 0.5}},
    };
    for (const auto& c : cases) {
        auto a = augmented(c.A, c.b);
        std::vector<double> x(c.b.size(), 7.0);
        EXPECT_EQ(solve_linear_system(a.data(), static_cast<int>(c.b.size()), x.data()), -1) << c.A[0];
        for (double v : x) EXPECT_EQ(v, 7.0);
    }
}

TEST(SolveLinearSystem, SmallPivotLimitsAfterTheFirstColumn) {
    // After the first column, the second pivot is `piv`, with `right` to its
    // right: 1e-9 with |right| <= 1 goes on (rows rescaled), 1e-12 fails, and
    // 1e-9 with |right| > 1 fails.
    struct Case {
        double piv, right;
        int result;
    } cases[] = {{1e-9, 0.5, 0}, {1e-12, 0.5, -1}, {1e-9, 2.0, -1}, {1e-6, 2.0, 0}};
    for (const auto& c : cases) {
        const double y = 3.0, z = 2.0;
        std::vector<double> a = {
            1, 0, 0, 1,                          // x = 1
            0, c.piv, c.right, c.piv * y + c.right * z,
            0, 0, 1, z,
        };
        std::vector<double> x(3, 7.0);
        EXPECT_EQ(solve_linear_system(a.data(), 3, x.data()), c.result) << c.piv << " " << c.right;
        if (c.result == 0) {
            EXPECT_NEAR(x[0], 1, 1e-12);
            EXPECT_NEAR(x[1], y, 1e-6);
            EXPECT_NEAR(x[2], z, 1e-12);
        } else {
            EXPECT_EQ(x[0], 7.0);
        }
    }
    // the first column has no such leeway
    std::vector<double> a = {1e-9, 0, 1, 0, 1, 1};
    std::vector<double> x(2, 7.0);
    EXPECT_EQ(solve_linear_system(a.data(), 2, x.data()), -1);
}

TEST(SolveLinearSystem, BadArgumentsAndNonFiniteInput) {
    std::vector<double> a = {1, 2};
    double x = 7;
    EXPECT_EQ(solve_linear_system(a.data(), 0, &x), -1);
    EXPECT_EQ(solve_linear_system(a.data(), -3, &x), -1);
    EXPECT_EQ(solve_linear_system(nullptr, 1, &x), -1);
    EXPECT_EQ(solve_linear_system(a.data(), 1, nullptr), -1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> b = {1, 0, 1, 0, nan, 1};
    EXPECT_EQ(solve_linear_system(b.data(), 2, &x), -1);
    std::vector<double> c = {1, 0, nan, 0, 1, 1};  // NaN right-hand side
    double xx[2] = {7, 7};
    EXPECT_EQ(solve_linear_system(c.data(), 2, xx), -1);
    EXPECT_EQ(xx[0], 7.0);
    EXPECT_EQ(x, 7.0);
}

TEST(SolveLinearSystem, RandomSystemsHaveSmallResiduals) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 1; n <= 12; ++n) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<double> A(n * n), x(n);
            for (double& v : A) v = u(rng);
            for (double& v : x) v = 5 * u(rng);
            // keep it comfortably invertible: add to the diagonal, then make some
            // diagonal entries zero by moving them off the diagonal
            for (int i = 0; i < n; ++i) A[i * n + i] += (u(rng) > 0 ? n : -n);
            if (n > 1 && trial % 2 == 0) {
                for (int i = 0; i < n; ++i) std::swap(A[i * n + i], A[((i + 1) % n) * n + i]);
            }
            auto a = augmented(A, times(A, x));
            std::vector<double> got(n);
            ASSERT_EQ(solve_linear_system(a.data(), n, got.data()), 0) << n << " " << trial;
            for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], x[i], 1e-10) << n << " " << trial;
        }
    }
}

TEST(InvertMatrix, KnownInversesIncludingRowExchanges) {
    struct Case {
        std::vector<double> A, inverse;
    } cases[] = {
        {{4}, {0.25}},
        {{2, 0, 0, 0, 4, 0, 0, 0, 0.5}, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 2}},
        // (0, 0) is zero: a permutation, its own transpose
        {{0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        // a column whose nonzero entries below the diagonal do not form one run
        // from the diagonal; elimination that stops at the first zero gives the
        // identity here instead of the inverse
        {{1, 0, 0, 0, 1, 0, 1, 0, 1}, {1, 0, 0, 0, 1, 0, -1, 0, 1}},
        {{1, 2, 3, 4}, {-2, 1, 1.5, -0.5}},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(c.A.size()))));
        std::vector<double> dst(c.A.size(), 7.0);
        ASSERT_EQ(invert_matrix(c.A.data(), n, dst.data()), 0);
        for (std::size_t k = 0; k < dst.size(); ++k) EXPECT_NEAR(dst[k], c.inverse[k], 1e-14) << k;
    }
}

TEST(InvertMatrix, SingularAndBadInputLeaveDstUntouched) {
    struct Case {
        std::vector<double> A;
    } cases[] = {
        {{0}},
        {{1e-8}},                          // below the 1e-7 pivot limit
        {{1, 2, 2, 4}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{3e7, 1e7, 6e7, 2e7}},           // singular at a large scale
        // rank 2 at the scale 1e6, leaving a rounding-size pivot (see above)
        {{1e6 * 0.3, 1e6 * 1.7, 1e6 * 0.9, 1e6 * 2.3, 1e6 * 0.1, 1e6 * 1.3,
          1e6 * (0.1 * 0.3 + 0.7 * 2.3), 1e6 * (0.1 * 1.7 + 0.7 * 0.1), 1e6 * (0.1 * 0.9 + 0.7 * 1.3)}},
        {{1, std::numeric_limits<double>::quiet_NaN(), 0, 1}},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(c.A.size()))));
        std::vector<double> dst(c.A.size(), 7.0);
        EXPECT_EQ(invert_matrix(c.A.data(), n, dst.data()), -1) << c.A[0];
        for (double v : dst) EXPECT_EQ(v, 7.0);
    }
    double one = 1, out = 7;
    EXPECT_EQ(invert_matrix(&one, 0, &out), -1);
    EXPECT_EQ(invert_matrix(nullptr, 1, &out), -1);
    EXPECT_EQ(invert_matrix(&one, 1, nullptr), -1);
    EXPECT_EQ(out, 7.0);
}

TEST(InvertMatrix, RandomAndBandedMatricesTimesInverseIsIdentity) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 1; n <= 10; ++n) {
        for (int trial = 0; trial < 10; ++trial) {
            std::vector<double> A(n * n, 0.0);
            bool banded = trial % 2 == 1;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    // banded: a collocation-like matrix, nonzero within 2 of the diagonal
                    if (!banded || std::abs(i - j) <= 2) A[i * n + j] = u(rng);
                }
                A[i * n + i] += banded ? 3.0 : 0.0;
            }
            std::vector<double> inv(n * n);
            ASSERT_EQ(invert_matrix(A.data(), n, inv.data()), 0) << n << " " << trial;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    double s = 0;
                    for (int k = 0; k < n; ++k) s += A[i * n + k] * inv[k * n + j];
                    EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-10) << n << " " << trial;
                }
            }
        }
    }
}
