// Arcs through three points: the arc starts at the first point, passes the
// second and ends at the third, with the circumcentre and an end angle in
// [0, 2 pi); coinciding and collinear points give no arc. A trimmed straight
// cubic becomes a string between its trimmed ends.
#include "geometry/arc_construction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_simplification.h"

namespace {

double arc3_distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The point of the arc at angle t (radians, not a fraction).
void arc3_point(const gco_conic* arc, double t, double out[3]) {
    const double local[3] = {arc->vertex.x + arc->hmajor * std::cos(t), arc->vertex.y + arc->hmajor * std::sin(t),
                             arc->vertex.z};
    for (int i = 0; i < 3; ++i)
        out[i] = arc->orient[i][0] * local[0] + arc->orient[i][1] * local[1] + arc->orient[i][2] * local[2];
}

TEST(ArcThroughThreePoints, RunsFromTheFirstThroughTheSecondToTheThird) {
    struct Case {
        double p0[3], p1[3], p2[3];
        double radius, end;   // expected
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        // Quarter circle of radius 2 about (1, 1, 1) in the xy plane.
        {{3, 1, 1}, {1 + 2 * s, 1 + 2 * s, 1}, {1, 3, 1}, 2.0, M_PI / 2},
        // Three quarters: the middle point on the far side.
        {{3, 1, 1}, {-1, 1, 1}, {1, -1, 1}, 2.0, 3 * M_PI / 2},
        // Half circle of radius 5 in the yz plane, running clockwise seen from +x.
        {{0, 5, 0}, {0, 0, -5}, {0, -5, 0}, 5.0, M_PI},
    };
    for (const Case& c : cases) {
        gco_conic* arc = nullptr;
        ASSERT_EQ(arc_through_three_points(c.p0, c.p1, c.p2, &arc), 0);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->type, 'a');
        EXPECT_NEAR(arc->hmajor, c.radius, 1e-12);
        EXPECT_EQ(arc->hminor, 0.0);
        EXPECT_EQ(arc->start_angle, 0.0);
        EXPECT_NEAR(arc->end_angle, c.end, 1e-12);
        EXPECT_GE(arc->end_angle, 0.0);
        EXPECT_LT(arc->end_angle, 2 * M_PI);
        double q[3];
        arc3_point(arc, 0.0, q);
        EXPECT_LT(arc3_distance(q, c.p0), 1e-12);
        arc3_point(arc, arc->end_angle, q);
        EXPECT_LT(arc3_distance(q, c.p2), 1e-12);
        // The second point lies on the arc between its ends: some angle inside
        // the range reaches it.
        bool passed = false;
        for (int i = 1; i < 2000 && !passed; ++i) {
            arc3_point(arc, arc->end_angle * i / 2000.0, q);
            passed = arc3_distance(q, c.p1) < 0.01 * c.radius;
        }
        EXPECT_TRUE(passed);
        // And the evaluator agrees at its fractions.
        const double fr = 1.0;
        ASSERT_EQ(eval_conic(arc, 1, &fr, 1, q), 0);
        EXPECT_LT(arc3_distance(q, c.p2), 1e-9);
        free_conic(&arc);
    }
}

TEST(ArcThroughThreePoints, CollinearOrCoincidingPointsGiveNoArc) {
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {3, 3, 3};
    const double off[3] = {2, 2, 2 + 5e-8};   // within 1e-7 of the line
    const double just[3] = {2, 2, 2 + 1e-6};  // beyond it
    gco_conic* arc = reinterpret_cast<gco_conic*>(&arc);
    EXPECT_EQ(arc_through_three_points(a, b, c, &arc), -1);
    EXPECT_EQ(arc, nullptr);
    EXPECT_EQ(arc_through_three_points(a, c, b, &arc), -1);   // the middle point beyond the end
    EXPECT_EQ(arc_through_three_points(a, a, c, &arc), -1);   // first two coincide
    EXPECT_EQ(arc_through_three_points(a, c, a, &arc), -1);   // first and last coincide
    EXPECT_EQ(arc_through_three_points(a, b, off, &arc), -1);
    EXPECT_EQ(arc, nullptr);
    ASSERT_EQ(arc_through_three_points(a, b, just, &arc), 0);
    free_conic(&arc);
    EXPECT_EQ(arc_through_three_points(nullptr, b, c, &arc), -1);
    EXPECT_EQ(arc_through_three_points(a, b, c, nullptr), -1);
}

TEST(PcurveToString, TrimmedStraightCubicRunsFromItsTrimmedStartToEnd) {
    // A cubic B-spline with its control points on the line x = y, z = 1,
    // unevenly spaced, trimmed to the middle of its range.
    const double pts[16] = {0, 0, 1, 1, 1, 1, 1, 1, 5, 5, 1, 1, 6, 6, 1, 1};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const double origin[3] = {0, 0, 0}, extents[2] = {0.25, 0.75};
    gco_pcurve* curve = create_pcurve(702, 3, 4, pts, knots, origin, 1, extents, 0, 0, 0, 0, 0);
    ASSERT_NE(curve, nullptr);
    gco_string* line = nullptr;
    ASSERT_EQ(pcurve_to_string(curve, 1e-9, &line), 0);
    ASSERT_EQ(line->num_sections, 1);
    ASSERT_EQ(line->sections[0].num_points, 2);
    // Bezier cubic at t: B(t) = sum of the control points weighted by the
    // Bernstein polynomials; along the line x = y.
    auto along = [](double t) {
        const double u = 1 - t;
        return 3 * u * u * t * 1 + 3 * u * t * t * 5 + t * t * t * 6;
    };
    const double* p = line->sections[0].points;
    EXPECT_NEAR(p[0], along(0.25), 1e-12);
    EXPECT_NEAR(p[1], along(0.25), 1e-12);
    EXPECT_NEAR(p[2], 1.0, 1e-12);
    EXPECT_NEAR(p[3], along(0.75), 1e-12);
    EXPECT_NEAR(p[4], along(0.75), 1e-12);
    free_string(&line);
    free_pcurve(&curve);
}

}  // namespace
