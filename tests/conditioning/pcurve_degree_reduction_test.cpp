// Pcurve degree reduction: high-degree curves become cubics that stay within
// the tolerance of the input (dense sampling at the same parameters), knots
// are removed only within the tolerance, bad curves are refused unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "conditioning/pcurve_degree_reduction.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/pcurve_eval.h"
#include "support/postread_test_support.h"

namespace {

constexpr double kTol = 0.01;   // the JT writers' reduction tolerance

gco_pcurve* make_pcurve(int p, const std::vector<double>& points, const std::vector<double>& knots, int rational) {
    const double origin[3] = {100.0, -50.0, 7.0};
    return create_pcurve(702, p, static_cast<int>(points.size() / 4), points.data(), knots.data(), origin, 0,
                         nullptr, 0, rational, 0, 0, 0);
}

// Point of the pcurve at t (relative to its origin).
std::vector<double> point_at(const gco_pcurve* c, double t) {
    std::vector<double> xyz, w;
    for (int i = 0; i < c->npoints; ++i) {
        for (int k = 0; k < 3; ++k) xyz.push_back(c->points[i * 4 + k]);
        w.push_back(c->points[i * 4 + 3]);
    }
    std::vector<double> out(3);
    EXPECT_EQ(eval_rational_bspline(xyz.data(), c->npoints, c->degree, c->knots, c->rational, w.data(), 3, 0, t,
                                    out.data()),
              0);
    return out;
}

// Largest distance between the two curves at 4001 common parameters.
double max_deviation(const gco_pcurve* a, const gco_pcurve* b) {
    const double t0 = a->knots[0], t1 = a->knots[a->npoints + a->degree - 2];
    double worst = 0.0;
    for (int i = 0; i <= 4000; ++i) {
        const double t = t0 + (t1 - t0) * i / 4000.0;
        const auto p = point_at(a, t), q = point_at(b, t);
        worst = std::fmax(worst, std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                           (p[2] - q[2]) * (p[2] - q[2])));
    }
    return worst;
}

// Control points of a smooth space curve, weights as given (1 when empty).
std::vector<double> wavy_points(int n, double scale, const std::vector<double>& weights = {}) {
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) {
        pts.push_back(scale * i);
        pts.push_back(5.0 * std::sin(i / 3.0));
        pts.push_back(3.0 * std::cos(i / 4.0));
        pts.push_back(weights.empty() ? 1.0 : weights[static_cast<size_t>(i)]);
    }
    return pts;
}

// Stored clamped knots of degree p over the given distinct values, each
// interior value `inner` times.
std::vector<double> knots_over(int p, const std::vector<double>& values, int inner) {
    std::vector<double> k(static_cast<size_t>(p), values.front());
    for (size_t i = 1; i + 1 < values.size(); ++i) k.insert(k.end(), static_cast<size_t>(inner), values[i]);
    k.insert(k.end(), static_cast<size_t>(p), values.back());
    return k;
}

class PcurveDegreeReductionTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.errors = 1;
    }
};

}  // namespace

TEST_F(PcurveDegreeReductionTest, Degree20BezierBecomesACubicWithinTheTolerance) {
    gco_pcurve* in = make_pcurve(20, wavy_points(21, 1.0), knots_over(20, {0.0, 2.0}, 0), 0);
    gco_pcurve* out = copy_pcurve(&in);
    ASSERT_EQ(reduce_pcurve_degree(out, kTol), 0);
    EXPECT_EQ(out->degree, 3);
    EXPECT_EQ(out->rational, 0);
    EXPECT_GT(out->npoints, 4);
    EXPECT_LE(max_deviation(in, out), kTol);
    // Same ends, same origin, clamped cubic knots over the same range.
    const int nk = out->npoints + 2;
    EXPECT_EQ(out->knots[0], 0.0);
    EXPECT_EQ(out->knots[2], 0.0);
    EXPECT_EQ(out->knots[nk - 1], 2.0);
    EXPECT_EQ(out->knots[nk - 3], 2.0);
    for (int i = 1; i < nk; ++i) EXPECT_LE(out->knots[i - 1], out->knots[i]);
    EXPECT_EQ(out->origin[0], 100.0);
    const auto a = point_at(in, 2.0), b = point_at(out, 2.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-9);
    free_pcurve(&in);
    free_pcurve(&out);
}

TEST_F(PcurveDegreeReductionTest, CornersOfAMultiSegmentCurveStayInTheResult) {
    // Degree 17, two Bezier segments meeting in a corner (knot 1 of multiplicity 17).
    std::vector<double> pts = wavy_points(35, 0.5);
    gco_pcurve* in = make_pcurve(17, pts, knots_over(17, {0.0, 1.0, 3.0}, 17), 0);
    gco_pcurve* out = copy_pcurve(&in);
    ASSERT_EQ(reduce_pcurve_degree(out, kTol), 0);
    EXPECT_EQ(out->degree, 3);
    EXPECT_LE(max_deviation(in, out), kTol);
    const auto a = point_at(in, 1.0), b = point_at(out, 1.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-9);
    // The corner stays a knot: the control point of a C0 joint is the curve point.
    bool corner_point = false;
    for (int i = 0; i < out->npoints; ++i)
        corner_point = corner_point || (std::fabs(out->points[i * 4] - a[0]) < 1e-9 &&
                                        std::fabs(out->points[i * 4 + 1] - a[1]) < 1e-9);
    EXPECT_TRUE(corner_point);
    free_pcurve(&in);
    free_pcurve(&out);
}

TEST_F(PcurveDegreeReductionTest, RationalCurveBecomesPolynomialWithUnitWeights) {
    std::vector<double> w;
    for (int i = 0; i < 18; ++i) w.push_back(1.0 + 0.1 * std::sin(i));
    gco_pcurve* in = make_pcurve(17, wavy_points(18, 1.0, w), knots_over(17, {0.0, 1.0}, 0), 1);
    gco_pcurve* out = copy_pcurve(&in);
    ASSERT_EQ(reduce_pcurve_degree(out, kTol), 0);
    EXPECT_EQ(out->degree, 3);
    EXPECT_EQ(out->rational, 0);
    for (int i = 0; i < out->npoints; ++i) EXPECT_EQ(out->points[i * 4 + 3], 1.0);
    EXPECT_LE(max_deviation(in, out), kTol);
    free_pcurve(&in);
    free_pcurve(&out);
}

TEST_F(PcurveDegreeReductionTest, LowDegreesAreLeftAlone) {
    gco_pcurve* c = make_pcurve(3, wavy_points(6, 1.0), knots_over(3, {0.0, 1.0, 2.0, 3.0}, 1), 0);
    gco_pcurve* before = copy_pcurve(&c);
    EXPECT_EQ(reduce_pcurve_degree(c, kTol), 0);
    EXPECT_EQ(c->npoints, before->npoints);
    EXPECT_EQ(std::memcmp(c->points, before->points, sizeof(double) * 4 * 6), 0);
    free_pcurve(&c);
    free_pcurve(&before);
}

TEST_F(PcurveDegreeReductionTest, KnotRemovalKeepsEveryKnotValueOnce) {
    // A cubic Bezier with the knot 0.5 inserted twice: the doubled knot goes
    // back to a single one, the shape stays.
    std::vector<double> pts = wavy_points(4, 1.0), xyz;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) xyz.push_back(pts[static_cast<size_t>(i * 4 + k)]);
    xyz.resize(6 * 3);
    std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    knots.resize(8);
    int32_t m = 4;
    ASSERT_EQ(knot_insert(xyz.data(), &m, 3, knots.data(), 0, nullptr, 3, 0.5, 2, 6), 0);
    std::vector<double> four;
    for (int i = 0; i < 6; ++i) {
        four.insert(four.end(), &xyz[static_cast<size_t>(i * 3)], &xyz[static_cast<size_t>(i * 3 + 3)]);
        four.push_back(1.0);
    }
    gco_pcurve* original = make_pcurve(3, pts, {0, 0, 0, 1, 1, 1}, 0);
    gco_pcurve* c = make_pcurve(3, four, knots, 0);
    EXPECT_EQ(remove_pcurve_multiple_knots(c, 1e-9), 0);
    EXPECT_EQ(c->npoints, 5);
    EXPECT_EQ(c->knots[3], 0.5);
    EXPECT_LE(max_deviation(original, c), 1e-9);
    free_pcurve(&original);
    free_pcurve(&c);
}

TEST_F(PcurveDegreeReductionTest, BadCurvesAreRefusedAndLeftUnchanged) {
    struct Case {
        const char* what;
        void (*damage)(gco_pcurve*);
        double tol;
    };
    const Case cases[] = {
        {"NaN control point", [](gco_pcurve* c) { c->points[5 * 4 + 1] = NAN; }, kTol},
        {"infinite weight", [](gco_pcurve* c) { c->points[3] = INFINITY; }, kTol},
        {"degree 0", [](gco_pcurve* c) { c->degree = 0; }, kTol},
        {"degree 26", [](gco_pcurve* c) { c->degree = 26; }, kTol},
        {"decreasing knots", [](gco_pcurve* c) { c->knots[c->npoints + c->degree - 2] = -1.0; }, kTol},
        {"NaN knot", [](gco_pcurve* c) { c->knots[3] = NAN; }, kTol},
        {"not NURBS", [](gco_pcurve* c) { c->type = 's'; }, kTol},
        {"no knots", [](gco_pcurve* c) { c->knots = nullptr; }, kTol},
        {"zero tolerance", [](gco_pcurve*) {}, 0.0},
        {"NaN tolerance", [](gco_pcurve*) {}, NAN},
    };
    for (const Case& k : cases) {
        gco_pcurve* c = make_pcurve(20, wavy_points(21, 1.0), knots_over(20, {0.0, 1.0}, 0), 0);
        double* knots = c->knots;
        k.damage(c);
        gco_pcurve before = *c;
        std::vector<double> points(c->points, c->points + 21 * 4);
        EXPECT_EQ(reduce_pcurve_degree(c, k.tol), -1) << k.what;
        EXPECT_EQ(c->degree, before.degree) << k.what;
        EXPECT_EQ(c->npoints, before.npoints) << k.what;
        EXPECT_EQ(c->points, before.points) << k.what;
        for (size_t i = 0; i < points.size(); ++i)
            if (!std::isnan(points[i])) {
                EXPECT_EQ(c->points[i], points[i]) << k.what;
            }
        c->degree = 20;
        c->type = 'n';
        c->knots = knots;   // given back so that the pcurve frees it
        free_pcurve(&c);
    }
    EXPECT_NE(written().find("cannot be reduced"), std::string::npos) << written();
}

TEST_F(PcurveDegreeReductionTest, KnotsSnappedBySplitButNotByCountFailWithTheSegmentMessage) {
    // Two interior knots 5e-8 of the range apart: one value for the split
    // (1e-7), two for the distinct-knot count (1e-8).
    std::vector<double> knots = {0, 0, 0, 0, 0.5, 0.5 + 5e-8, 1, 1, 1, 1};
    gco_pcurve* c = make_pcurve(4, wavy_points(7, 1.0), knots, 0);
    EXPECT_EQ(reduce_pcurve_degree(c, kTol), -1);
    EXPECT_EQ(c->degree, 4);
    EXPECT_NE(written().find("Error: Number of Bezier segments does not agree with pcurve knot vector"),
              std::string::npos)
        << written();
    free_pcurve(&c);
}
