// B-spline derivative helpers: span choice at knots, rational flags, surface
// derivative tables against closed forms, curvature.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "conditioning/bspline_derivatives.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"

namespace {

// A NURBS pcurve of degree p through the given (x, y, z, w) points and stored knots.
gco_pcurve* make_curve(int p, const std::vector<double>& points, const std::vector<double>& knots, int rational,
                       const double origin[3] = nullptr) {
    static const double zero[3] = {0.0, 0.0, 0.0};
    return create_pcurve(702, p, static_cast<int>(points.size() / 4), points.data(), knots.data(),
                         origin ? origin : zero, 0, nullptr, 0, rational, 0, 0, 0);
}

}  // namespace

TEST(PcurveSpanDerivatives, CornerOfAC0CurveGivesBothTangentsBySpan) {
    // Degree 2 with the interior knot 1 twice: a corner at (2, 0, 0).
    gco_pcurve* c = make_curve(2, {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 2, 1, 0, 1, 2, 2, 0, 1}, {0, 0, 1, 1, 2, 2}, 0);
    ASSERT_NE(c, nullptr);
    double left[9], right[9];
    ASSERT_EQ(pcurve_span_derivatives(c, 1.0, 0, 2, 0, left), 0);
    ASSERT_EQ(pcurve_span_derivatives(c, 1.0, 2, 2, 0, right), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(left[k], right[k], 1e-12);
    EXPECT_NEAR(left[0], 2.0, 1e-12);
    EXPECT_NEAR(left[3], 2.0, 1e-12);   // 2 (P2 - P1) / (knot span 1)
    EXPECT_NEAR(left[4], 0.0, 1e-12);
    EXPECT_NEAR(right[3], 0.0, 1e-12);
    EXPECT_NEAR(right[4], 2.0, 1e-12);
    // A span outside the curve is refused.
    EXPECT_EQ(pcurve_span_derivatives(c, 1.0, 3, 2, 0, right), -1);
    EXPECT_EQ(pcurve_span_derivatives(c, NAN, 0, 2, 0, right), -1);
    free_pcurve(&c);
}

TEST(PcurveSpanDerivatives, EqualWeightsAreEvaluatedAsPolynomialAndLoseTheFlag) {
    const double origin[3] = {10, 20, 30};
    gco_pcurve* flat = make_curve(2, {0, 0, 0, 1, 1, 2, 0, 1, 3, 0, 1, 1}, {0, 0, 1, 1}, 0, origin);
    gco_pcurve* weighted = make_curve(2, {0, 0, 0, 2, 1, 2, 0, 2, 3, 0, 1, 2}, {0, 0, 1, 1}, 1, origin);
    double a[9], b[9];
    ASSERT_EQ(pcurve_span_derivatives(flat, 0.3, 0, 5, 1, a), 0);   // order clamped to 2
    ASSERT_EQ(pcurve_span_derivatives(weighted, 0.3, 0, 2, 1, b), 0);
    EXPECT_EQ(weighted->rational, 0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], b[k], 1e-12) << k;
    EXPECT_NEAR(a[0], 10 + 2 * 0.3 * 0.7 * 1 + 0.09 * 3, 1e-12);   // origin added
    free_pcurve(&flat);
    free_pcurve(&weighted);
}

TEST(PcurveSpanDerivatives, RationalQuarterCircleHasUnitRadiusAndCurvature) {
    const double w = std::sqrt(0.5);
    gco_pcurve* c = make_curve(2, {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1}, {0, 0, 1, 1}, 1);
    for (double t : {0.0, 0.25, 0.5, 0.9}) {
        double r[9];
        ASSERT_EQ(pcurve_span_derivatives(c, t, 0, 2, 0, r), 0);
        EXPECT_NEAR(std::hypot(r[0], r[1]), 1.0, 1e-12);
        double kappa = 0.0;
        curvature_from_derivatives(r + 3, r + 6, &kappa);
        EXPECT_NEAR(kappa, 1.0, 1e-9) << t;
    }
    EXPECT_EQ(c->rational, 1);
    free_pcurve(&c);
}

TEST(CurvatureFromDerivatives, StraightLinesAndVanishingTangentsGiveZero) {
    const double d1[3] = {1, 2, 3}, d2[3] = {2, 4, 6}, zero[3] = {0, 0, 0};
    double kappa = 5.0;
    curvature_from_derivatives(d1, d2, &kappa);
    EXPECT_EQ(kappa, 0.0);
    curvature_from_derivatives(zero, d1, &kappa);
    EXPECT_EQ(kappa, 0.0);
    const double t[3] = {0, 2, 0}, n[3] = {-2, 0, 0};   // circle of radius 2 at speed 2
    curvature_from_derivatives(t, n, &kappa);
    EXPECT_NEAR(kappa, 0.5, 1e-12);
}

namespace {

// A net of 4-double homogeneous points, columns of nrows points.
struct Net {
    std::vector<std::vector<double>> columns;
    std::vector<const double*> pointers;
    Net(int ncols, int nrows) : columns(static_cast<size_t>(ncols), std::vector<double>(static_cast<size_t>(nrows) * 4)) {}
    double* at(int i, int j) { return &columns[static_cast<size_t>(i)][static_cast<size_t>(j) * 4]; }
    const double* const* net() {
        pointers.clear();
        for (auto& c : columns) pointers.push_back(c.data());
        return pointers.data();
    }
};

}  // namespace

TEST(SurfaceDerivatives, BilinearPatchHasConstantTwistAndNoSecondPureDerivatives) {
    Net net(2, 2);
    const double P[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 2}};   // (u, v): 00 01 10 11
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double* X = net.at(i, j);
            for (int c = 0; c < 3; ++c) X[c] = P[i * 2 + j][c];
            X[3] = 1.0;
        }
    const double knots[2] = {0, 1};   // stored knots of degree 1 with 2 points
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6, 1.0}) {
            double ub[6], vb[6], table[9 * 3], twist[3];
            ASSERT_EQ(bspline_basis_derivs(2, 1, knots, u, 2, 0, ub), 0);
            ASSERT_EQ(bspline_basis_derivs(2, 1, knots, v, 2, 0, vb), 0);
            ASSERT_EQ(nurbs_surface_derivs(1, 1, ub, 1, 1, vb, net.net(), 0, 2, table), 0);
            ASSERT_EQ(psurface_twist(1, 1, ub, 1, 1, vb, net.net(), 0, twist), 0);
            EXPECT_NEAR(table[2], 2 * u * v, 1e-12);                // S(0, 0).z
            EXPECT_NEAR(table[(2 * 3) * 3 + 2], 0.0, 1e-12);        // d2S/du2
            EXPECT_NEAR(table[(0 * 3 + 2) * 3 + 2], 0.0, 1e-12);    // d2S/dv2
            EXPECT_NEAR(twist[0], 0.0, 1e-12);
            EXPECT_NEAR(twist[2], 2.0, 1e-12);
        }
}

TEST(SurfaceDerivatives, RationalCylinderPatchAgreesWithItsClosedForm) {
    // Quarter cylinder of radius 1 along z: u the rational quarter circle
    // (degree 2), v a line of height 3 (degree 1).
    const double w = std::sqrt(0.5);
    const double arc[3][3] = {{1, 0, w}, {1, 1, w}, {0, 1, 1}};
    Net net(3, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const double weight = i == 1 ? w : 1.0;
            double* X = net.at(i, j);
            X[0] = arc[i][0] * weight;
            X[1] = arc[i][1] * weight;
            X[2] = 3.0 * j * weight;
            X[3] = weight;
        }
    const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1};
    const double u = 0.4, v = 0.7, h = 1e-5;
    double ub[9], vb[6], table[9 * 3];
    ASSERT_EQ(bspline_basis_derivs(4, 2, uk, u, 2, 0, ub), 0);
    ASSERT_EQ(bspline_basis_derivs(2, 1, vk, v, 2, 0, vb), 0);
    ASSERT_EQ(nurbs_surface_derivs(2, 2, ub, 1, 1, vb, net.net(), 1, 2, table), 0);
    EXPECT_NEAR(std::hypot(table[0], table[1]), 1.0, 1e-12);
    EXPECT_NEAR(table[2], 2.1, 1e-12);
    // dS/du against a central difference of the point.
    double ua[9], ubp[9], pa[27], pb[27];
    ASSERT_EQ(bspline_basis_derivs(4, 2, uk, u - h, 2, 0, ua), 0);
    ASSERT_EQ(bspline_basis_derivs(4, 2, uk, u + h, 2, 0, ubp), 0);
    ASSERT_EQ(nurbs_surface_derivs(2, 2, ua, 1, 1, vb, net.net(), 1, 2, pa), 0);
    ASSERT_EQ(nurbs_surface_derivs(2, 2, ubp, 1, 1, vb, net.net(), 1, 2, pb), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(table[(1 * 3) * 3 + c], (pb[c] - pa[c]) / (2 * h), 1e-6) << c;
        // d2S/du2 from the first derivatives.
        EXPECT_NEAR(table[(2 * 3) * 3 + c], (pb[3 * 3 + c] - pa[3 * 3 + c]) / (2 * h), 1e-5) << c;
    }
    EXPECT_NEAR(table[(0 * 3 + 1) * 3 + 2], 3.0, 1e-12);   // dS/dv
    EXPECT_NEAR(table[(1 * 3 + 1) * 3 + 2], 0.0, 1e-12);   // twist: straight rulings
}

TEST(SurfaceDerivatives, PatchCornersAreLimitsFromInsideEachPatch) {
    // u: degree 1 with a crease at u = 1 (three columns), v: degree 1, one span.
    Net net(3, 2);
    const double xs[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            double* X = net.at(i, j);
            X[0] = xs[i];
            X[1] = j;
            X[2] = 0;
            X[3] = 1;
        }
    const double uk[5] = {0, 0, 1, 2, 2}, vk[4] = {0, 0, 1, 1};   // clamped
    const int32_t um[3] = {2, 1, 2}, vm[2] = {2, 2};
    std::vector<double> out(2 * 1 * 4 * 18);
    ASSERT_EQ(psurface_patch_corner_derivatives(net.net(), 3, 2, 1, 1, uk, 2, um, vk, 1, vm, 0, 2, out.data()), 0);
    // Patch 0, corner (u end, v start): dS/du from the left is 1; patch 1,
    // corner (u start, v start): from the right, 2.
    EXPECT_NEAR(out[(0 * 4 + 1) * 18 + 3], 1.0, 1e-12);
    EXPECT_NEAR(out[(1 * 4 + 0) * 18 + 3], 2.0, 1e-12);
    EXPECT_NEAR(out[(1 * 4 + 3) * 18 + 0], 3.0, 1e-12);   // S at (2, 1)
    EXPECT_NEAR(out[(1 * 4 + 3) * 18 + 1], 1.0, 1e-12);
    EXPECT_NEAR(out[(0 * 4 + 2) * 18 + 10], 1.0, 1e-12);  // dS/dv.y
    // Multiplicities that run past the net are refused.
    const int32_t bad[3] = {2, 5, 2};
    EXPECT_EQ(psurface_patch_corner_derivatives(net.net(), 3, 2, 1, 1, uk, 2, bad, vk, 1, vm, 0, 2, out.data()), -1);
}
