// Curve intersection near a point: circles, lines and B-splines whose
// crossings are known in closed form; the routine's point must be that
// crossing and its parameter must give it back on curve 1; the failure cases
// of the line step and of unsupported curves.
#include "geometry/curve_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/surface_test_support.h"

using namespace surftest;


TEST(CurveIntersection, CircleAndLineFromNearby) {
    gco_conic* circle = arc(0, 0, 0, 5, 0, 2 * kPi);
    gco_string* line = string_through({0, 0, 0, 10, 0, 0});
    double X[3] = {4, 1, 0}, param = -1;
    ASSERT_EQ(intersect_curves_near_point(circle, GCO_CONIC, line, GCO_STRING, X, 1e-8, &param), 0);
    EXPECT_NEAR(X[0], 5.0, 1e-7);
    EXPECT_NEAR(X[1], 0.0, 1e-7);
    double p[3];
    ASSERT_EQ(curve_point_at(GCO_CONIC, circle, param, 0, p), 0);
    EXPECT_NEAR(p[0], 5.0, 1e-7);
    EXPECT_NEAR(std::fabs(std::sin(param)), 0.0, 1e-7);
    free_conic(&circle);
    free_string(&line);
}

TEST(CurveIntersection, CrossingsByCurveTwoType) {
    // Curve 1: a circle of radius 5 about the origin. Curve 2 crosses it at
    // (3, 4, 0): a line, an arc about (6, 0, 0) of radius 5 (crossing at x = 3),
    // and a B-spline along the line x = 3.
    gco_conic* circle = arc(0, 0, 0, 5, 0, 2 * kPi);
    gco_conic* other = arc(6, 0, 0, 5, 0, 2 * kPi);
    gco_pcurve* spline = cubic_pcurve({3, 0, 0, 1, 3, 2, 0, 1, 3, 5, 0, 1, 3, 7, 0, 1});
    gco_string* line = string_through({3, -1, 0, 3, 9, 0});
    struct Case {
        const char* name;
        void* curve2;
        int type2;
    };
    const std::vector<Case> cases = {
        {"string", line, GCO_STRING},
        {"conic", other, GCO_CONIC},
        {"pcurve", spline, GCO_PCURVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double X[3] = {3.3, 3.6, 0.1}, param = 0;
        ASSERT_EQ(intersect_curves_near_point(circle, GCO_CONIC, c.curve2, c.type2, X, 1e-9, &param), 0);
        EXPECT_NEAR(X[0], 3.0, 1e-7);
        EXPECT_NEAR(X[1], 4.0, 1e-7);
        EXPECT_NEAR(X[2], 0.0, 1e-7);
        double p[3];
        ASSERT_EQ(curve_point_at(GCO_CONIC, circle, param, 0, p), 0);
        EXPECT_NEAR(p[0], 3.0, 1e-7);
        EXPECT_NEAR(p[1], 4.0, 1e-7);
    }
    // Curve 1 a pcurve: the B-spline against the circle gives the same point.
    double X[3] = {3.3, 3.6, 0.1}, param = 0;
    ASSERT_EQ(intersect_curves_near_point(spline, GCO_PCURVE, circle, GCO_CONIC, X, 1e-9, &param), 0);
    EXPECT_NEAR(X[1], 4.0, 1e-7);
    free_conic(&circle);
    free_conic(&other);
    free_pcurve(&spline);
    free_string(&line);
}

TEST(CurveIntersection, LineStep) {
    gco_conic* circle = arc(0, 0, 0, 5, 0, 2 * kPi);
    // Already on the curve and on the line: the first round returns.
    const double P[3] = {5, -3, 0}, D[3] = {0, 1, 0};
    double X[3] = {5, 0, 0}, param = -1;
    EXPECT_EQ(intersect_curve_with_line(circle, GCO_CONIC, P, D, X, 1e-9, &param), 0);
    EXPECT_EQ(X[0], 5.0);
    EXPECT_NEAR(param, 0.0, 1e-9);
    // Off the line, where the tangent at the foot runs along the line: -1.
    double Y[3] = {6, 0, 0};
    EXPECT_EQ(intersect_curve_with_line(circle, GCO_CONIC, P, D, Y, 1e-9, &param), -1);
    free_conic(&circle);
}

TEST(CurveIntersection, UnsupportedCurvesFail) {
    gco_conic* circle = arc(0, 0, 0, 5, 0, 2 * kPi);
    gco_string* three = string_through({0, 0, 0, 5, 0, 0, 10, 1, 0});
    double X[3] = {4, 1, 0}, param = 0;
    EXPECT_EQ(intersect_string_near_point(circle, GCO_CONIC, three, X, 1e-8, &param), -1);
    EXPECT_EQ(intersect_curves_near_point(circle, GCO_CONIC, three, GCO_COMP_CRV, X, 1e-8, &param), -1);
    gco_plane* plane = create_plane(-1);
    EXPECT_EQ(intersect_curves_near_point(circle, GCO_CONIC, plane, GCO_PLANE, X, 1e-8, &param), -1);
    void* holder = plane;
    free_plain_object(&holder);
    free_conic(&circle);
    free_string(&three);
}
