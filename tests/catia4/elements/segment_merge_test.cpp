// Continuity analysis of polynomial segment chains.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catia4/elements/segment_merge.h"

namespace {

// Segments as (x, y, z) coefficient rows of p + 1 values each.
struct Chain {
    int p;
    std::vector<double> x, y, z;
    void add(std::vector<double> sx, std::vector<double> sy, std::vector<double> sz = {}) {
        sz.resize(static_cast<size_t>(p + 1), 0.0);
        x.insert(x.end(), sx.begin(), sx.end());
        y.insert(y.end(), sy.begin(), sy.end());
        z.insert(z.end(), sz.begin(), sz.end());
    }
    int segments() const { return static_cast<int>(x.size()) / (p + 1); }
};

struct Result {
    int status;
    std::vector<double> t;
    std::vector<int32_t> c;
};

Result analyse(const Chain& k, double tol) {
    Result r;
    r.t.assign(static_cast<size_t>(k.segments() + 1), -1.0);
    r.c.assign(static_cast<size_t>(k.segments()), -1);
    r.status = analyse_segment_continuity(k.segments(), k.p, k.x.data(), k.y.data(), k.z.data(), tol, r.t.data(),
                                          r.c.data());
    return r;
}

TEST(SegmentContinuity, CurvatureContinuousCubicsGetOrderTwo) {
    // y = x^2 cut at x = 1: the second piece is the same parabola shifted.
    Chain k{3, {}, {}, {}};
    k.add({0, 1, 0, 0}, {0, 0, 1, 0});
    k.add({1, 1, 0, 0}, {1, 2, 1, 0});
    Result r = analyse(k, 1e-6);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.c[0], 2);
    EXPECT_DOUBLE_EQ(r.t[2], 2.0);
}

TEST(SegmentContinuity, CornerKeepsOrderZeroAndTheSpeedRatio) {
    Chain k{2, {}, {}, {}};
    k.add({0, 1, 0}, {0, 0, 0});
    k.add({1, 0, 0}, {0, 3, 0});
    Result r = analyse(k, 1e-6);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.c[0], 0);
    EXPECT_DOUBLE_EQ(r.t[2], 1.0 + 3.0);
}

TEST(SegmentContinuity, OpposedTangentsAreACorner) {
    Chain k{2, {}, {}, {}};
    k.add({0, 1, 0}, {0, 0, 0});
    k.add({1, -2, 0}, {0, 0, 0});
    EXPECT_EQ(analyse(k, 1e-6).c[0], 0);
}

TEST(SegmentContinuity, PositionGapSpoilsTheJointsBeforeIt) {
    // Three straight pieces in line; the last one starts 0.01 after the second ends.
    Chain k{2, {}, {}, {}};
    k.add({0, 1, 0}, {0, 0, 0});
    k.add({1, 1, 0}, {0, 0, 0});
    k.add({2.01, 1, 0}, {0, 0, 0});
    k.add({3.01, 1, 0}, {0, 0, 0});
    Result r = analyse(k, 0.001);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.c[0], 0);
    EXPECT_EQ(r.c[1], 0);
    EXPECT_EQ(r.c[2], 1);
    // Within a larger tolerance the gap no longer matters.
    EXPECT_EQ(analyse(k, 0.1).c[0], 1);
}

TEST(SegmentContinuity, SingleSegmentAndVanishingTangent) {
    Chain one{3, {}, {}, {}};
    one.add({0, 1, 2, 3}, {0, 0, 0, 1});
    Result r = analyse(one, 1e-3);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.t[0], 0);
    EXPECT_EQ(r.t[1], 1);
    Chain still{2, {}, {}, {}};
    still.add({1, 0, 0}, {0, 0, 0});
    still.add({1, 1, 0}, {0, 0, 0});
    EXPECT_EQ(analyse(still, 1e-3).status, -1);
}

TEST(SegmentContinuity, EvaluationAtGlobalParameters) {
    Chain k{2, {}, {}, {}};
    k.add({0, 1, 0}, {0, 0, 1});
    k.add({1, 2, 0}, {1, 0, 0});
    const double params[4] = {0.5, 1.0, 1.5, 2.0};
    double out[12];
    eval_segments_at_params(4, params, 2, 3, k.x.data(), k.y.data(), k.z.data(), out);
    const double expected[12] = {0.5, 0.25, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]) << i;
}

// A cubic y = x^3 - x cut at x = 1 into two segments of the same speed.
Chain split_cubic() {
    Chain k{3, {}, {}, {}};
    k.add({0, 1, 0, 0}, {0, -1, 0, 1});
    // From x = 1: y(1 + t) = (1 + t)^3 - (1 + t) = 2 t + 3 t^2 + t^3.
    k.add({1, 1, 0, 0}, {0, 2, 3, 1});
    return k;
}

TEST(SegmentMerge, SmoothJointLeavesOneKnotAndFiveControlPoints) {
    Chain k = split_cubic();
    double poles[3 * 7], knots[3 * 3], origin[3];
    int32_t npoles = 0;
    double start = 0.0, end = 1.0;
    ASSERT_EQ(poly_segments_to_bspline(2, 3, k.x.data(), k.y.data(), k.z.data(), &start, &end, 0, 1, 1e-6, &npoles,
                                       poles, origin, knots),
              0);
    EXPECT_EQ(npoles, 5);
    const double expected[7] = {0, 0, 0, 1, 2, 2, 2};   // a simple knot at the joint
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(knots[i], expected[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(end, 2.0);
    // The merged curve is the cubic itself: its control points are the
    // cubic's own B-spline points on these knots; check through the first
    // and last, which interpolate the ends.
    EXPECT_NEAR(poles[0] + origin[0], 0, 1e-9);
    EXPECT_NEAR(poles[12] + origin[0], 2, 1e-9);
    EXPECT_NEAR(poles[13] + origin[1], 6, 1e-9);
}

TEST(SegmentMerge, SingleSegmentGivesItsBezierPoints) {
    Chain k{2, {}, {}, {}};
    k.add({1, 2, 0}, {0, 0, 4});
    double poles[9], knots[6], origin[3];
    int32_t npoles = 0;
    double start = 0.25, end = 0.75;
    ASSERT_EQ(poly_segments_to_bspline(1, 2, k.x.data(), k.y.data(), k.z.data(), &start, &end, 0, 0, 1e-6, &npoles,
                                       poles, origin, knots),
              0);
    ASSERT_EQ(npoles, 3);
    const double bezier[9] = {0, 0, 0, 1, 0, 0, 2, 4, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(poles[i], bezier[i], 1e-9) << i;
    const double expected[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(knots[i], expected[i], 1e-12);
    EXPECT_DOUBLE_EQ(start, 0.25);
    EXPECT_DOUBLE_EQ(end, 0.75);
}

TEST(SegmentMerge, ContinuityToleranceOfTheRun) {
    EXPECT_EQ(continuity_tolerance(0.3, 1.0), 0.3);
    EXPECT_EQ(continuity_tolerance(-1, 25.4), 0.001);
    EXPECT_EQ(continuity_tolerance(-1, 1.0), 0.025);
    EXPECT_DOUBLE_EQ(continuity_tolerance(-1, 1000.0), 0.025 / 1000.0);
}

}  // namespace
