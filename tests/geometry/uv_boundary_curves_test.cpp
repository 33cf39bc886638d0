// The (u, v) boundary curves of the primitive faces: arcs split into spans of
// at most a third of pi, the half circles in closed form, and segments, each
// checked by its poles and knots and by evaluating it on the circle.
#include "geometry/uv_boundary_curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"

namespace {

// Owns one pcurve for the length of a test, so it is freed even when a failed ASSERT returns
// early. Null is accepted, because the tests check the pointer only after wrapping it.
struct Curve {
    gco_pcurve* c;
    explicit Curve(gco_pcurve* made) : c(made) {}
    ~Curve() {
        if (c) free_pcurve(&c);
    }
};

TEST(UvBoundaryCurves, ArcFromPointThreeToTwoHasTwoSpans) {
    Curve arc(make_uv_arc(2.0, 0.3, 2.0));
    ASSERT_NE(arc.c, nullptr);
    EXPECT_EQ(arc.c->type, 'n');
    EXPECT_EQ(arc.c->degree, 2);
    ASSERT_EQ(arc.c->npoints, 5);
    // The sweep is 2.0 - 0.3 = 1.7, split into two spans of 0.85. Five poles of degree 2 go with 5
    // + 2 - 1 = 6 stored knots, and the parameter starts at 0, not at the arc's start angle.
    const double knots[6] = {0, 0, 0.85, 0.85, 1.7, 1.7};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(arc.c->knots[k], knots[k], 1e-12) << k;
    EXPECT_NEAR(arc.c->extents[0], 0.0, 1e-12);
    EXPECT_NEAR(arc.c->extents[1], 1.7, 1e-12);
    EXPECT_EQ(arc.c->trim_flag, 0);
    EXPECT_EQ(arc.c->rational, 1);
    EXPECT_EQ(arc.c->iges_type, 2);
    EXPECT_EQ(arc.c->planar, 1);
    for (int k = 0; k < 5; ++k) {
        // Even poles lie on the circle with weight 1. Odd poles are where the span's end tangents
        // meet, at radius 2 / cos(0.425), weighted by the cosine of half a span. The coordinates
        // are stored without being multiplied by the weight.
        const double w = (k % 2 == 0) ? 1.0 : std::cos(0.425);
        const double t = 0.3 + k * 0.425;
        EXPECT_NEAR(arc.c->points[4 * k + 3], w, 1e-12);
        EXPECT_NEAR(arc.c->points[4 * k], 2.0 * std::cos(t) / w, 1e-12);
        EXPECT_NEAR(arc.c->points[4 * k + 1], 2.0 * std::sin(t) / w, 1e-12);
        EXPECT_EQ(arc.c->points[4 * k + 2], 0.0);
    }
    // Every point of the curve lies on the circle, from angle 0.3 to 2.0.
    for (int i = 0; i <= 20; ++i) {
        // Only the radius is checked inside the arc, since a rational quadratic does not pass
        // through angles at constant speed. The angle is compared at the end parameter alone.
        const double t = 1.7 * i / 20.0;
        double p[3];
        ASSERT_EQ(eval_pcurve(arc.c, 1, &t, 0, p), 0);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-12);
    }
    double p[3];
    const double end = 1.7;
    ASSERT_EQ(eval_pcurve(arc.c, 1, &end, 0, p), 0);
    EXPECT_NEAR(std::atan2(p[1], p[0]), 2.0, 1e-12);
}

TEST(UvBoundaryCurves, SpanCountFollowsTheSweep) {
    const struct {
        double a, b;
        // A sweep of 1.1 is a little over pi / 3, about 1.047, and still takes one span, while 1.2
        // takes two.
        int spans;
    } cases[] = {{0.0, 0.3, 1}, {0.0, 1.1, 1}, {0.0, 1.2, 2}, {1.0, 1.0 + M_PI, 3}, {0.0, M_PI / 2, 2}};
    for (const auto& c : cases) {
        Curve arc(make_uv_arc(1.0, c.a, c.b));
        ASSERT_NE(arc.c, nullptr);
        // Neighbouring spans share a pole, so three spans have 7 poles and their last knot is at
        // index 7.
        EXPECT_EQ(arc.c->npoints, 2 * c.spans + 1) << c.b - c.a;
        EXPECT_NEAR(arc.c->knots[2 * c.spans + 1], c.b - c.a, 1e-12);
    }
    // An empty sweep, a reversed one, a radius that is not a number and a sweep of 1e9 each give
    // null instead of a curve.
    EXPECT_EQ(make_uv_arc(1.0, 1.0, 1.0), nullptr);
    EXPECT_EQ(make_uv_arc(1.0, 2.0, 1.0), nullptr);
    EXPECT_EQ(make_uv_arc(NAN, 0.0, 1.0), nullptr);
    EXPECT_EQ(make_uv_arc(1.0, 0.0, 1e9), nullptr);
}

TEST(UvBoundaryCurves, HalfCirclesHaveTheirClosedFormPoles) {
    Curve upper(make_uv_half_circle(2.0, 0));
    Curve lower(make_uv_half_circle(2.0, 1));
    ASSERT_NE(upper.c, nullptr);
    ASSERT_NE(lower.c, nullptr);
    // The poles stand 30 degrees apart. Odd ones have radius 2 / 0.8660254 = 2.3094011, so pole 1
    // is (2, 1.1547005).
    const double poles[7][3] = {{2, 0, 1},          {2, 1.1547005, 0.8660254},  {1, 1.7320508, 1},
                                {0, 2.3094011, 0.8660254}, {-1, 1.7320508, 1}, {-2, 1.1547005, 0.8660254},
                                {-2, 0, 1}};
    ASSERT_EQ(upper.c->npoints, 7);
    for (int k = 0; k < 7; ++k) {
        EXPECT_NEAR(upper.c->points[4 * k], poles[k][0], 1e-7) << k;
        EXPECT_NEAR(upper.c->points[4 * k + 1], poles[k][1], 1e-7) << k;
        EXPECT_NEAR(upper.c->points[4 * k + 3], poles[k][2], 1e-7) << k;
        EXPECT_NEAR(lower.c->points[4 * k], -poles[k][0], 1e-7) << k;
        EXPECT_NEAR(lower.c->points[4 * k + 1], -poles[k][1], 1e-7) << k;
    }
    const double knots[8] = {0, 0, M_PI / 3, M_PI / 3, 2 * M_PI / 3, 2 * M_PI / 3, M_PI, M_PI};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(upper.c->knots[k], knots[k], 1e-14);
    // The same curve as the general arc over the same half turn.
    Curve arc(make_uv_arc(2.0, M_PI, 2.0 * M_PI));
    // 28 values are 7 poles of 4 numbers, so this also covers the lower half's weights, which the
    // loop above leaves out.
    for (int k = 0; k < 28; ++k) EXPECT_NEAR(lower.c->points[k], arc.c->points[k], 1e-12) << k;
}

TEST(UvBoundaryCurves, SegmentsCarryTheirPlanarFlagAndOrigin) {
    Curve plain(make_uv_segment(1, 2, 3, 5, 0));
    Curve side(make_uv_side_segment(4, 0, -4, 3, 1));
    ASSERT_NE(plain.c, nullptr);
    ASSERT_NE(side.c, nullptr);
    EXPECT_EQ(plain.c->planar, 0);
    EXPECT_EQ(side.c->planar, 1);
    EXPECT_EQ(plain.c->iges_type, 1);
    EXPECT_EQ(plain.c->rational, 0);
    EXPECT_EQ(side.c->origin[0], 4.0);
    // The second pole is stored relative to the origin: evaluating at 1 gives 4 + (-4) = 0 and 0 +
    // 3 = 3.
    EXPECT_EQ(side.c->points[4], -4.0);
    EXPECT_EQ(side.c->points[5], 3.0);
    double p[3];
    const double end = 1.0;
    ASSERT_EQ(eval_pcurve(side.c, 1, &end, 0, p), 0);
    EXPECT_NEAR(p[0], 0.0, 1e-14);
    EXPECT_NEAR(p[1], 3.0, 1e-14);
    ASSERT_EQ(eval_pcurve(plain.c, 1, &end, 0, p), 0);
    EXPECT_NEAR(p[0], 3.0, 1e-14);
    EXPECT_NEAR(p[1], 5.0, 1e-14);
}

}  // namespace
