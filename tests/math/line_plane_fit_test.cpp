// Line and plane fits: the direction cleaning rules on a table of vectors, and
// the planarity of points about a line (in-plane direction, coordinates, the
// tolerance, the line points that are refused).
#include "math/line_plane_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SnapCase {
    double in[3];
    double x;
    int status;
    double out[3];
};

TEST(SnapVectorComponents, CleansSmallComponentsAndScalesOnlyNearUnitVectors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SnapCase cases[] = {
        // Small component dropped, length 5 kept.
        {{3, 4, 0.001}, 0.01, 0, {3, 4, 0}},
        // All three below x: refused, unchanged.
        {{0.001, 0.002, 0.003}, 0.01, -1, {0.001, 0.002, 0.003}},
        {{0.001, 0.001, 2}, 0.01, 0, {0, 0, 2}},
        // Dropped component, the rest of unit length.
        {{0.6, 0.8, 0.005}, 0.01, 0, {0.6, 0.8, 0}},
        // Nothing dropped, length 1.00125 within x of 1: scaled to unit.
        {{0.6, 0.8, 0.05}, 0.01, 0, {0.6 / 1.00124922, 0.8 / 1.00124922, 0.05 / 1.00124922}},
        // Length 1.1 is not close to unit: unchanged.
        {{1.1, 0, 0}, 0.01, 0, {1.1, 0, 0}},
        // Negative components are measured by size.
        {{-0.005, -1, 0}, 0.01, 0, {0, -1, 0}},
        {{nan, 1, 0}, 0.01, -1, {nan, 1, 0}},
    };
    for (const SnapCase& c : cases) {
        double v[3] = {c.in[0], c.in[1], c.in[2]};
        SCOPED_TRACE(testing::Message() << c.in[0] << " " << c.in[1] << " " << c.in[2]);
        EXPECT_EQ(snap_vector_components(v, c.x), c.status);
        for (int k = 0; k < 3; ++k) {
            if (std::isnan(c.out[k]))
                EXPECT_TRUE(std::isnan(v[k]));
            else
                EXPECT_NEAR(v[k], c.out[k], 1e-8);
        }
    }
    double unit[3] = {0.6, 0.8, 0.005};
    ASSERT_EQ(snap_vector_components(unit, 0.01), 0);
    EXPECT_NEAR(std::sqrt(unit[0] * unit[0] + unit[1] * unit[1] + unit[2] * unit[2]), 1.0, 1e-15);
}

// Four points about the x axis in (nearly) the plane z = 0.
const double kPlanarPoints[12] = {0, 0, 0, 1, 1, 0.005, 2, 3, 0, 3, 0, 0};
const double kPlanarParams[4] = {0, 1, 2, 3};
const double kXAxisOrigin[3] = {0, 0, 0};
const double kXAxis[3] = {1, 0, 0};

TEST(PointsPlanarAboutLine, GivesInPlaneDirectionAndCoordinates) {
    double e[3], coords[4];
    ASSERT_EQ(points_planar_about_line(kPlanarPoints, 4, 0.01, kXAxisOrigin, kXAxis, kPlanarParams, 2, e, coords), 1);
    EXPECT_NEAR(e[0], 0, 1e-15);
    EXPECT_NEAR(e[1], 1, 1e-15);
    EXPECT_NEAR(e[2], 0, 1e-15);
    const double expected[4] = {0, 1, 3, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(coords[i], expected[i], 1e-12) << i;
}

TEST(PointsPlanarAboutLine, PointBeyondTheToleranceIsNotPlanar) {
    double e[3], coords[4];
    EXPECT_EQ(points_planar_about_line(kPlanarPoints, 4, 0.001, kXAxisOrigin, kXAxis, kPlanarParams, 2, e, coords), 0);
}

TEST(PointsPlanarAboutLine, TiltedLineAndPlane) {
    // The plane through the line (1, 1, 1) + t (0, 0.6, 0.8) and the direction
    // (1, 0, 0); one interior point lies 0.004 off it along the normal.
    const double o[3] = {1, 1, 1}, d[3] = {0, 0.6, 0.8}, n[3] = {0, 0.8, -0.6};
    const double t[4] = {0, 2, 3, 5};
    const double s[4] = {0, 1.5, -2, 0};
    const double off[4] = {0, 0.004, 0, 0};
    double points[12];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) points[3 * i + k] = o[k] + t[i] * d[k] + s[i] * (k == 0 ? 1 : 0) + off[i] * n[k];
    double e[3], coords[4];
    // Point 2, the farthest from the line, fixes the plane: e = -x.
    ASSERT_EQ(points_planar_about_line(points, 4, 0.005, o, d, t, 2, e, coords), 1);
    EXPECT_NEAR(e[0], -1, 1e-12);
    EXPECT_NEAR(e[1], 0, 1e-12);
    EXPECT_NEAR(e[2], 0, 1e-12);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(coords[i], -s[i], 1e-12) << i;
    EXPECT_EQ(points_planar_about_line(points, 4, 0.003, o, d, t, 2, e, coords), 0);
}

TEST(PointsPlanarAboutLine, EndPointsAreNotMeasured) {
    // The last point leaves the plane; it lies on the line in every caller's
    // use (the chord's end), so only interior points count.
    const double points[9] = {0, 0, 0, 1, 1, 0, 2, 0, 5};
    const double t[3] = {0, 1, 2};
    double e[3], coords[3];
    EXPECT_EQ(points_planar_about_line(points, 3, 0.01, kXAxisOrigin, kXAxis, t, 1, e, coords), 1);
    EXPECT_EQ(coords[2], 0.0);
}

TEST(PointsPlanarAboutLine, RefusesFixingPointOnTheLineAndUnusableArguments) {
    double e[3], coords[4];
    // Point 1 lies 0.005 from the line: within 0.01, so it cannot fix a plane.
    const double near_line[12] = {0, 0, 0, 1, 0.005, 0, 2, 3, 0, 3, 0, 0};
    EXPECT_EQ(points_planar_about_line(near_line, 4, 0.01, kXAxisOrigin, kXAxis, kPlanarParams, 1, e, coords), -1);
    EXPECT_EQ(points_planar_about_line(kPlanarPoints, 4, 0.01, kXAxisOrigin, kXAxis, kPlanarParams, 4, e, coords), -1);
    EXPECT_EQ(points_planar_about_line(kPlanarPoints, 4, 0.01, kXAxisOrigin, kXAxis, kPlanarParams, -1, e, coords), -1);
    EXPECT_EQ(points_planar_about_line(nullptr, 4, 0.01, kXAxisOrigin, kXAxis, kPlanarParams, 2, e, coords), -1);
    double nan_points[12];
    for (int i = 0; i < 12; ++i) nan_points[i] = kPlanarPoints[i];
    nan_points[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(points_planar_about_line(nan_points, 4, 0.01, kXAxisOrigin, kXAxis, kPlanarParams, 2, e, coords), -1);
}

}  // namespace
