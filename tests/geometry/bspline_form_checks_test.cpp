// The B-spline form checks: knots that rise over a positive range, clamped
// ends repeated exactly the degree times, finite control points with positive
// weights; each fault of the form refused on its own.
#include "geometry/bspline_form_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// NaN makes every ordered comparison false, so a check that only looks for a falling pair would
// let it through.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(KnotsRising, AcceptsEqualNeighboursOverAPositiveRange) {
    // Neighbours may be equal, as only the whole range, here 2 - 0, has to be positive.
    const std::vector<double> k = {0, 0, 1, 1, 2};
    EXPECT_TRUE(knots_rising(5, k.data()));
}

TEST(KnotsRising, RefusesFallingNonFiniteEmptyAndZeroRange) {
    // The ends still span 2 - 0, so the drop from 1 to 0.5 is the only fault.
    const std::vector<double> falling = {0, 1, 0.5, 2};
    const std::vector<double> nan = {0, kNan, 2};
    // Infinity at the end keeps the order and gives a positive range, so only a test for finite
    // values can refuse it.
    const std::vector<double> inf = {0, 1, kInf};
    const std::vector<double> flat = {1, 1, 1};
    EXPECT_FALSE(knots_rising(4, falling.data()));
    EXPECT_FALSE(knots_rising(3, nan.data()));
    EXPECT_FALSE(knots_rising(3, inf.data()));
    EXPECT_FALSE(knots_rising(3, flat.data()));
    EXPECT_FALSE(knots_rising(0, flat.data()));
    EXPECT_FALSE(knots_rising(3, nullptr));
}

TEST(ClampedKnotsOk, AcceptsClampedCubicAndLine) {
    // Degree 3, 5 points: 7 stored knots, ends 3 times.
    const std::vector<double> cubic = {0, 0, 0, 1, 2, 2, 2};
    EXPECT_TRUE(clamped_knots_ok(5, 3, cubic.data()));
    // The smallest case: 2 + 1 - 1 = 2 stored knots, each end once and no interior knot.
    const std::vector<double> line = {0, 1};
    EXPECT_TRUE(clamped_knots_ok(2, 1, line.data()));
}

TEST(ClampedKnotsOk, RefusesEndsNotRepeatedExactlyTheDegree) {
    // Each array keeps the 7 knots that 5 points of degree 3 need and has one wrong end; here 0
    // occurs twice, while 2 occurs three times.
    const std::vector<double> short_start = {0, 0, 0.5, 1, 2, 2, 2};
    const std::vector<double> short_end = {0, 0, 0, 1, 1.5, 2, 2};
    const std::vector<double> extra_start = {0, 0, 0, 0, 2, 2, 2};
    const std::vector<double> extra_end = {0, 0, 0, 2, 2, 2, 2};
    EXPECT_FALSE(clamped_knots_ok(5, 3, short_start.data()));
    EXPECT_FALSE(clamped_knots_ok(5, 3, short_end.data()));
    EXPECT_FALSE(clamped_knots_ok(5, 3, extra_start.data()));
    EXPECT_FALSE(clamped_knots_ok(5, 3, extra_end.data()));
}

TEST(ClampedKnotsOk, RefusesBadCountsDegreesAndKnots) {
    const std::vector<double> cubic = {0, 0, 0, 1, 2, 2, 2};
    EXPECT_FALSE(clamped_knots_ok(3, 3, cubic.data()));  // fewer than degree + 1 points
    EXPECT_FALSE(clamped_knots_ok(5, 0, cubic.data()));
    EXPECT_FALSE(clamped_knots_ok(5, 3, nullptr));
    // Six points of degree 3 take 6 + 3 - 1 = 8 knots; both ends are clamped, leaving the step
    // from 1.5 to 1 as the fault.
    const std::vector<double> falling = {0, 0, 0, 1.5, 1, 2, 2, 2};
    EXPECT_FALSE(clamped_knots_ok(6, 3, falling.data()));
    const std::vector<double> nan = {0, 0, 0, kNan, 2, 2, 2};
    EXPECT_FALSE(clamped_knots_ok(5, 3, nan.data()));
}

TEST(ControlPointsOk, PositiveWeightsAndFinitePoints) {
    const std::vector<double> points = {0, 0, 0, 1, 2, 3};
    const std::vector<double> weights = {1, 0.5};
    EXPECT_TRUE(control_points_ok(2, points.data(), weights.data(), true));
    EXPECT_TRUE(control_points_ok(2, points.data(), weights.data(), false));

    // Zero and NaN weights are refused even with the last argument false, so that flag does not
    // relax the need for a positive weight.
    const std::vector<double> zero = {1, 0};
    const std::vector<double> nan_weight = {1, kNan};
    EXPECT_FALSE(control_points_ok(2, points.data(), zero.data(), false));
    EXPECT_FALSE(control_points_ok(2, points.data(), nan_weight.data(), false));

    // The second point is (1, inf, 3); coordinates must be finite even when weights need not be.
    const std::vector<double> bad_point = {0, 0, 0, 1, kInf, 3};
    EXPECT_FALSE(control_points_ok(2, bad_point.data(), weights.data(), false));
    EXPECT_FALSE(control_points_ok(2, nullptr, weights.data(), false));
    EXPECT_FALSE(control_points_ok(2, points.data(), nullptr, false));
}

TEST(ControlPointsOk, InfiniteWeightRefusedOnlyWhenWeightsMustBeFinite) {
    const std::vector<double> points = {0, 0, 0, 1, 2, 3};
    // Infinity counts as positive, so the flag alone decides the result.
    const std::vector<double> weights = {1, kInf};
    EXPECT_FALSE(control_points_ok(2, points.data(), weights.data(), true));
    EXPECT_TRUE(control_points_ok(2, points.data(), weights.data(), false));
}

}  // namespace
