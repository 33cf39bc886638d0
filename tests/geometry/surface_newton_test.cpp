// Surface Newton step, span search and the psurface evaluation and step of the
// inversion. The one-point evaluation is checked against the batch evaluator
// (a second route) with every kind of hint, and on a crease against one-sided
// finite differences; the Newton step against the tangent-plane solution it
// must reproduce; damping, limits and wraps on hand-made cases.
#include "geometry/surface_newton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/bspline_basis.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

void expect_record(const double* a, const double* b, double tol) {
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

// Form 'n' psurface on the given knots of both directions, net from a smooth
// function.
gco_psurface* psurface_on(int p, int q, const std::vector<double>& uk, const std::vector<double>& vk) {
    const int ncols = static_cast<int>(uk.size()) - p + 1, nrows = static_cast<int>(vk.size()) - q + 1;
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) net.insert(net.end(), {1.0 * c, 1.0 * r, std::sin(c + 2.0 * r), 1.0});
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0,
                           0);
}

}  // namespace

TEST(SurfaceNewton, OnePointEvaluationAgreesWithTheBatchWhateverTheHint) {
    gco_psurface* s = random_psurface(3, 2, 8, 6, true, 21, 0.0, 4.0, -1.0, 1.0);
    psurface_inversion_scope scope(s);
    ASSERT_TRUE(scope.ok());
    const psurface_inversion_knots K = inversion_knots();
    Random rnd(3);
    for (int i = 0; i < 50; ++i) {
        const double uv[2] = {rnd(0.0, 4.0), rnd(-1.0, 1.0)};
        double expected[9];
        ASSERT_EQ(psurface_eval_batch(s, 1, uv, expected), 0);
        int32_t right_u = 0, right_v = 0;
        ASSERT_EQ(find_knot_span_hint(K.nu, 3, K.u, uv[0], &right_u), 0);
        ASSERT_EQ(find_knot_span_hint(K.nv, 2, K.v, uv[1], &right_v), 0);
        for (int32_t guess : {-1, 0, 4, 100}) {
            SCOPED_TRACE(guess);
            int32_t hu = guess, hv = guess;
            double rec[9];
            ASSERT_EQ(eval_psurface_uv_derivs(uv, s, rec, &hu, &hv), 0);
            expect_record(rec, expected, 1e-12);
            EXPECT_EQ(hu, right_u);
            EXPECT_EQ(hv, right_v);
        }
    }
    free_psurface(&s);
}

TEST(SurfaceNewton, OnACreaseTheHintChoosesTheSide) {
    // u has the knot 2 three times (a crease of the cubic); v is plain.
    gco_psurface* s = psurface_on(3, 1, {0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4}, {0, 1, 2, 3});
    psurface_inversion_scope scope(s);
    ASSERT_TRUE(scope.ok());
    const double uv[2] = {2.0, 1.5}, h = 1e-7;
    auto point = [&](double u, double* out) {
        const double at[2] = {u, uv[1]};
        ASSERT_EQ(eval_psurface_points(s, 1, at, out), 0);
    };
    double here[3], left[3], right[3];
    point(2.0, here);
    point(2.0 - h, left);
    point(2.0 + h, right);
    struct Case {
        int32_t hint;   // u hint given
        const double* other;
        double sign;    // one-sided difference direction
    };
    // The span [2, 3) starts at stored knot 6, so its first control point is 4.
    for (const Case& c : {Case{-1, left, -1.0}, Case{4, right, 1.0}}) {
        SCOPED_TRACE(c.hint);
        int32_t hu = c.hint, hv = -1;
        double rec[9];
        ASSERT_EQ(eval_psurface_uv_derivs(uv, s, rec, &hu, &hv), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(rec[k], here[k], 1e-12);
            EXPECT_NEAR(rec[3 + k], c.sign * (c.other[k] - here[k]) / h, 1e-5);
        }
    }
    free_psurface(&s);
}

TEST(SurfaceNewton, SpanSearchSnapsOntoEndKnotsOnlyWithinItsTolerance) {
    const std::vector<double> k = {0, 0, 0, 1, 2.5, 4, 4, 4};   // range 4
    const int32_t p = 3, N = static_cast<int32_t>(k.size());
    double at_end[8], basis[8];
    ASSERT_EQ(bspline_basis_derivs(N, p, k.data(), 4.0, 1, 2, at_end), 0);
    int32_t hint = -1;
    ASSERT_EQ(find_span_basis_derivs(N, p, k.data(), 4.0 + 2e-10, 1, basis, &hint), 0);
    EXPECT_EQ(hint, 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(basis[i], at_end[i]) << i;
    ASSERT_EQ(find_span_basis_derivs(N, p, k.data(), 4.0 + 4e-8, 1, basis, &hint), 0);
    bool moved = false;
    for (int i = 0; i < 8; ++i) moved = moved || basis[i] != at_end[i];
    EXPECT_TRUE(moved) << "a parameter beyond the snap distance extrapolates";

    // Knots that never increase have no span.
    const std::vector<double> flat(8, 1.0);
    hint = 7;
    EXPECT_EQ(find_span_basis_derivs(N, p, flat.data(), 1.0, 1, basis, &hint), -1);
    EXPECT_EQ(hint, 7);
}

TEST(SurfaceNewton, RationalWithUnitWeightsEvaluatesAsPolynomial) {
    gco_psurface* a = random_psurface(2, 3, 6, 7, false, 8);
    gco_psurface* b = random_psurface(2, 3, 6, 7, false, 8);
    b->rational = 1;
    const double uv[2] = {0.37, 0.81};
    double ra[9], rb[9];
    {
        psurface_inversion_scope scope(a);
        int32_t hu = -1, hv = -1;
        ASSERT_EQ(eval_psurface_uv_derivs(uv, a, ra, &hu, &hv), 0);
    }
    {
        psurface_inversion_scope scope(b);
        int32_t hu = -1, hv = -1;
        ASSERT_EQ(eval_psurface_uv_derivs(uv, b, rb, &hu, &hv), 0);
    }
    expect_record(ra, rb, 1e-14);
    free_psurface(&a);
    free_psurface(&b);
}

TEST(SurfaceNewton, EvaluationAndStepNeedTheScopeOfTheirSurface) {
    gco_psurface* a = random_psurface(2, 2, 4, 4, false, 1);
    gco_psurface* b = random_psurface(2, 2, 4, 4, false, 2);
    const double uv[2] = {0.5, 0.5};
    double rec[9], step_uv[2] = {0.5, 0.5};
    int32_t hu = -1, hv = -1, xu = 7, xv = 7;
    EXPECT_EQ(eval_psurface_uv_derivs(uv, a, rec, &hu, &hv), -1);
    {
        psurface_inversion_scope scope(b);
        EXPECT_EQ(eval_psurface_uv_derivs(uv, a, rec, &hu, &hv), -1);
        EXPECT_EQ(apply_surface_step(step_uv, 0.1, 0.1, 0, 0, 0, 0, 0, 0, a, 5, &xu, &xv), -1);
        EXPECT_EQ(step_uv[0], 0.5);
        EXPECT_EQ(eval_psurface_uv_derivs(uv, b, rec, &hu, &hv), 0);
    }
    EXPECT_EQ(inversion_knots().u, nullptr);
    // An unsupported form opens no scope.
    b->type = 'q';
    psurface_inversion_scope bad(b);
    EXPECT_FALSE(bad.ok());
    b->type = 'n';
    free_psurface(&a);
    free_psurface(&b);
}

TEST(SurfaceNewton, StepSolvesTheTangentPlane) {
    // Oblique tangents of different lengths: a target a S_u + b S_v off the
    // surface point (plus a normal part) gives exactly (a, b).
    const double record[9] = {1, 2, 3, 2, 0, 0, 0.6, 0.8, 0};
    const double a = 0.3, b = -0.7, h = 5.0;
    double target[3];
    for (int k = 0; k < 3; ++k) target[k] = record[k] + a * record[3 + k] + b * record[6 + k];
    target[2] += h;
    double du, dv, len;
    int32_t np = 9;
    ASSERT_EQ(surface_newton_step(target, record, &du, &dv, &len, &np), 0);
    EXPECT_NEAR(du, a, 1e-14);
    EXPECT_NEAR(dv, b, 1e-14);
    EXPECT_EQ(np, 0);
}

TEST(SurfaceNewton, DegenerateAndAnisotropicTangents) {
    const double S[3] = {0, 0, 0};
    struct Case {
        const char* name;
        double Su[3], Sv[3], d[3];
        int result;
        double du, dv;
        int32_t near_parallel;
    };
    const std::vector<Case> cases = {
        {"both short", {1e-8, 0, 0}, {0, 1e-8, 0}, {1, 1, 1}, -1, 0, 0, 0},
        {"S_u short", {1e-8, 0, 0}, {0, 2, 0}, {3, 4, 0}, 0, 0.0, 2.0, 0},
        {"S_v short", {0, 0, 4}, {0, 0, 0}, {0, 1, 2}, 0, 0.5, 0.0, 0},
        // 100:1 and nearly parallel: the halved projections separate the directions.
        {"halved", {100, 0, 0}, {1, 0.01, 0}, {0, 1, 0}, 0, 0.0, 0.005 / 1.0001, 0},
        // Along the normal the halved projections vanish: near parallel.
        {"near parallel", {100, 0, 0}, {1, 0.01, 0}, {0, 0, 1}, 0, 0.0, 0.0, 1},
        // 100:1, orthogonal: the step across the long tangent is damped.
        {"damped tenth", {100, 0, 0}, {0, 1, 0}, {10, 1, 0}, 0, 0.1, 0.01, 0},
        {"damped half", {100, 0, 0}, {0, 1, 0}, {3, 1, 0}, 0, 0.03, 0.015, 0},
        {"not damped", {100, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0, 0.01, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double record[9];
        for (int k = 0; k < 3; ++k) {
            record[k] = S[k];
            record[3 + k] = c.Su[k];
            record[6 + k] = c.Sv[k];
        }
        double du = 42, dv = 42, len = 42;
        int32_t np = 9;
        ASSERT_EQ(surface_newton_step(c.d, record, &du, &dv, &len, &np), c.result);
        EXPECT_EQ(np, c.near_parallel);
        if (c.result != 0) {
            EXPECT_EQ(du, 42);
            EXPECT_EQ(len, 42);
            continue;
        }
        EXPECT_NEAR(du, c.du, 1e-12);
        EXPECT_NEAR(dv, c.dv, 1e-12);
        if (std::string(c.name) == "S_u short") {
            EXPECT_NEAR(len, 5.0, 1e-12);
        }
    }
}

TEST(SurfaceNewton, ReversalDampingFactors) {
    // Previous step (1, 0), c = 1.
    struct Case {
        double du, dv, factor;
    };
    for (const Case& c : {Case{-2, 0, 0.25}, Case{-0.7, 5, 0.5}, Case{-0.1, 3, 0.8}, Case{0.5, 0, 1.0},
                          Case{0, 1, 1.0}}) {
        EXPECT_DOUBLE_EQ(reversal_damping_factor(c.du, c.dv, 1.0, 0.0, 1e-25), c.factor) << c.du;
    }
    // A previous step below the floor does not count.
    EXPECT_EQ(reversal_damping_factor(-1e-6, 0, 1e-6, 0, 1e-10), 1.0);
    EXPECT_EQ(reversal_damping_factor(-1e-6, 0, 1e-6, 0, 1e-25), 0.5);
}

TEST(SurfaceNewton, StepLimitsSpansRangeAndSeams) {
    // Bilinear 2 x 2 net on [0, 2] x [0, 1]: no span limits apply.
    gco_psurface* flat = psurface_on(1, 1, {0, 2}, {0, 1});
    {
        psurface_inversion_scope scope(flat);
        double uv[2] = {0.5, 0.5};
        int32_t xu, xv;
        // Twice the knot range becomes 0.75 of it.
        ASSERT_EQ(apply_surface_step(uv, 4.0, 0.0, 0, 0, 0, 0, 0, 0, flat, 5, &xu, &xv), 0);
        EXPECT_DOUBLE_EQ(uv[0], 2.0);
        // In the first two iterations the value stays within the range.
        uv[0] = 1.9;
        ASSERT_EQ(apply_surface_step(uv, 0.5, 0.0, 0, 0, 0, 0, 0, 0, flat, 1, &xu, &xv), 0);
        EXPECT_DOUBLE_EQ(uv[0], 2.0);
        uv[0] = 2.5;   // already outside and moving on: stays
        ASSERT_EQ(apply_surface_step(uv, 0.5, 0.0, 0, 0, 0, 0, 0, 0, flat, 0, &xu, &xv), 0);
        EXPECT_DOUBLE_EQ(uv[0], 2.5);
        // A closed direction wraps to the other end and reports the crossing.
        uv[0] = 1.9;
        ASSERT_EQ(apply_surface_step(uv, 0.5, 0.0, 0, 0, 1, 0, 0, 0, flat, 5, &xu, &xv), 0);
        EXPECT_DOUBLE_EQ(uv[0], 0.0);
        EXPECT_EQ(xu, 1);
        EXPECT_EQ(xv, 0);
    }
    free_psurface(&flat);

    // Cubic in u with knots 0 .. 6: from the span [2, 3) (hint 2, m = 4) a long
    // step stops 1 % into the span beyond K[m + 3] = 5.
    const std::vector<double> uk = {0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6};
    gco_psurface* s = psurface_on(3, 1, uk, {0, 1});
    {
        psurface_inversion_scope scope(s);
        const double M = 1e-7 * 6.0;
        double uv[2] = {2.5, 0.5};
        int32_t xu, xv;
        ASSERT_EQ(apply_surface_step(uv, 3.0, 0.0, 0, 0, 0, 0, 2, 0, s, 5, &xu, &xv), 0);
        EXPECT_NEAR(uv[0], 0.99 * (5.0 + 0.01 * M) + 0.01 * 6.0, 1e-12);
        EXPECT_EQ(xu, 1);
        // Downward from [4, 5) (hint 4, m = 6): stops just before K[m + 1 - 3] = 2.
        uv[0] = 4.5;
        ASSERT_EQ(apply_surface_step(uv, -4.0, 0.0, 0, 0, 0, 0, 4, 0, s, 5, &xu, &xv), 0);
        EXPECT_NEAR(uv[0], 0.99 * 2.0 + 0.01 * 1.0, 1e-12);
        EXPECT_EQ(xu, 1);
        // A short step crosses nothing.
        uv[0] = 2.5;
        ASSERT_EQ(apply_surface_step(uv, 0.2, 0.0, 0, 0, 0, 0, 2, 0, s, 5, &xu, &xv), 0);
        EXPECT_DOUBLE_EQ(uv[0], 2.7);
        EXPECT_EQ(xu, 0);
    }
    free_psurface(&s);
}
