// Point inversion onto conics: the arc's closed form over a table of cases
// (axis, slack beyond the end, opposite side, refusals, whole turns); the
// iterative inversion of ellipses, hyperbolas and parabolas checked against a
// dense search of the range under a general frame; the ellipse escape; the
// caller's tolerance; the dispatch by type.
#include "geometry/conic_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/conic_eval.h"
#include "geometry/curve_test_support.h"

using namespace curve_test;

namespace {

CurveEval conic_eval(const gco_conic* c) {
    return [c](double t, double out[6]) { return eval_conic_derivs(c, 1, &t, 0, out); };
}

// Model point of the plane point (x, y, z) of a conic frame.
void model_point(const gco_conic& c, double x, double y, double z, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = c.orient[i][0] * x + c.orient[i][1] * y + c.orient[i][2] * z;
}

}  // namespace

TEST(ConicInversion, ArcCases) {
    const double centre[3] = {1, 2, 0.5};
    struct Case {
        const char* what;
        double start, end;   // arc range
        double angle, radius, height;   // the point about the centre
        int result;
        double t;            // expected parameter
        double foot_angle;   // expected foot angle about the centre
    };
    const double d10 = 10 * kPi / 180;
    const Case cases[] = {
        {"on the axis takes the start angle", 0.3, 2.0, 0.0, 0.0, 5.0, 0, 0.3, 0.3},
        {"near the circle, 10 degrees beyond a 60-degree arc", 0.0, kPi / 3, kPi / 3 + d10, 1.02, 0.0, 0,
         kPi / 3 + d10, kPi / 3 + d10},
        {"opposite the middle of a 60-degree arc", 0.0, kPi / 3, kPi / 6 + kPi, 1.01, 0.0, 0, kPi / 6, kPi / 6},
        {"far inside, both angles out of range", 0.0, kPi / 3, 2 * kPi / 3, 0.3, 0.0, -1, 0, 0},
        {"far outside, both angles out of range", 0.0, kPi / 3, 2 * kPi / 3, 3.0, 0.0, -1, 0, 0},
        {"a range from 7.0 adds a whole turn", 7.0, 8.0, 7.5, 1.3, -0.4, 0, 7.5, 7.5},
        {"inside the range, below the plane", -1.0, 1.0, 0.4, 0.2, -2.0, 0, 0.4, 0.4},
        {"a turn below the range", 2 * kPi + 0.1, 2 * kPi + 1.0, 0.5, 1.5, 0.0, 0, 2 * kPi + 0.5, 0.5},
    };
    double orient[9];
    rotation(orient);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gco_conic arc = conic('a', centre, 0.0, 1.0, 0.0, k.start, k.end, orient);
        double P[3];
        model_point(arc, centre[0] + k.radius * std::cos(k.angle), centre[1] + k.radius * std::sin(k.angle),
                    centre[2] + k.height, P);
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(conic_parameter_of_point(&arc, P, foot, &t, &dist), k.result);
        if (k.result != 0) continue;
        EXPECT_NEAR(t, k.t, 1e-12);
        double expected[3];
        model_point(arc, centre[0] + std::cos(k.foot_angle), centre[1] + std::sin(k.foot_angle), centre[2], expected);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(foot[i], expected[i], 1e-12);
        const double dx = P[0] - foot[0], dy = P[1] - foot[1], dz = P[2] - foot[2];
        EXPECT_NEAR(dist, std::sqrt(dx * dx + dy * dy + dz * dz), 1e-12);
    }
    // The opposite case: the distance is about twice the radius.
    gco_conic arc = conic('a', centre, 0.0, 1.0, 0.0, 0.0, kPi / 3, kIdentity);
    const double P[3] = {centre[0] + 1.01 * std::cos(kPi * 7 / 6), centre[1] + 1.01 * std::sin(kPi * 7 / 6), centre[2]};
    double foot[3], t, dist;
    ASSERT_EQ(conic_parameter_of_point(&arc, P, foot, &t, &dist), 0);
    EXPECT_NEAR(dist, 2.01, 1e-12);
}

TEST(ConicInversion, ArcSlackFollowsTheSweep) {
    // A point on the circle an angle x beyond the end of an arc of sweep w is
    // accepted (mode 1, outside the range) while x is below the slack of w.
    const double centre[3] = {0, 0, 0};
    struct Case {
        double sweep, slack;
    };
    const Case cases[] = {{1.0, 0.1 * kPi}, {2.0, 0.2 * 2.0}, {3.5, 0.1 * 3.5}, {5.0, 0.025 * 5.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sweep);
        gco_conic arc = conic('a', centre, 0.0, 2.0, 0.0, 0.0, k.sweep, kIdentity);
        for (double beyond : {0.9 * k.slack, 1.1 * k.slack}) {
            const double a = k.sweep + beyond;
            const double P[3] = {2.05 * std::cos(a), 2.05 * std::sin(a), 0.0};
            double foot[3], t = 0, dist = 0;
            const int r = conic_parameter_of_point(&arc, P, foot, &t, &dist);
            if (beyond < k.slack) {
                ASSERT_EQ(r, 0);
                EXPECT_NEAR(t, a, 1e-12);
            } else if (r == 0) {
                // Past the slack only the opposite angle or the on-circle rule
                // can place it; neither is on this side of the range.
                EXPECT_FALSE(std::fabs(t - a) < 1e-9);
            }
        }
    }
    // A full circle: the slack is 1e-6, a point anywhere on it is in range.
    gco_conic circle = conic('a', centre, 0.0, 1.0, 0.0, 0.0, 2 * kPi, kIdentity);
    const double P[3] = {std::cos(-0.3), std::sin(-0.3), 0.0};
    double foot[3], t, dist;
    ASSERT_EQ(conic_parameter_of_point(&circle, P, foot, &t, &dist), 0);
    EXPECT_NEAR(t, 2 * kPi - 0.3, 1e-12);
}

TEST(ConicInversion, IterativeTypesFindTheNearestPointOfTheRange) {
    double orient[9];
    rotation(orient, 1.1);
    const double vertex[3] = {0.5, -1.0, 2.0};
    struct Case {
        const char* what;
        gco_conic c;
    };
    const Case cases[] = {
        {"ellipse arc", conic('e', vertex, 0.4, 3.0, 1.5, 0.2, 2.5, orient)},
        {"full ellipse", conic('e', vertex, -0.3, 2.0, 0.5, 0.0, 2 * kPi, orient)},
        {"hyperbola", conic('h', vertex, 0.2, 1.0, 0.7, -1.2, 1.3, orient)},
        {"wide hyperbola", conic('h', vertex, 0.0, 2.0, 1.0, -1.5, 1.5, orient)},
        {"parabola", conic('p', vertex, 0.6, 1.5, 0.0, -2.0, 3.0, orient)},
    };
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0), offset(-0.3, 0.3);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const gco_conic& c = k.c;
        const double s = c.start_angle, e = c.end_angle;
        for (int i = 0; i < 60; ++i) {
            // A point near the curve inside the range, moved off in all three
            // directions.
            double t0 = s + (e - s) * (0.05 + 0.9 * unit(rng));
            double base[6];
            ASSERT_EQ(eval_conic_derivs(&c, 1, &t0, 0, base), 0);
            const double P[3] = {base[0] + offset(rng), base[1] + offset(rng), base[2] + offset(rng)};
            double foot[3], t = 0, dist = 0;
            ASSERT_EQ(project_point_on_conic(&c, P, foot, &t, &dist), 0) << "point " << i;
            expect_foot(conic_eval(&c), s, e, P, foot, t, dist);
            EXPECT_LE(dist, nearest_distance(conic_eval(&c), s, e, P) + 1e-9) << "point " << i;

            double tf[3], tt = 0, td = 0;
            ASSERT_EQ(project_point_on_conic_tol(&c, P, 1e-9, tf, &tt, &td), 0) << "point " << i;
            expect_foot(conic_eval(&c), s, e, P, tf, tt, td, 1e-9, 1e-9);
            EXPECT_LE(td, nearest_distance(conic_eval(&c), s, e, P) + 1e-12) << "point " << i;
        }
    }
}

TEST(ConicInversion, PointsBeyondTheEndsAndAcrossTheSeam) {
    const double vertex[3] = {0, 0, 0};
    // Ellipse arc: the point lies beyond the end angle; the last sample pair
    // is a candidate and the foot may lie a little past the end, within the
    // widened sample range.
    gco_conic arc = conic('e', vertex, 0.0, 3.0, 1.0, 0.0, 1.0, kIdentity);
    const double n[2] = {std::cos(1.02), 3.0 * std::sin(1.02)};   // normal at 1.02
    const double nl = std::hypot(n[0], n[1]);
    const double beyond[3] = {3.0 * std::cos(1.02) + 0.1 * n[0] / nl, std::sin(1.02) + 0.1 * n[1] / nl, 0.0};
    double foot[3], t = 0, dist = 0;
    ASSERT_EQ(project_point_on_conic(&arc, beyond, foot, &t, &dist), 0);
    expect_foot(conic_eval(&arc), 0.0, 1.0, beyond, foot, t, dist);
    EXPECT_NEAR(t, 1.02, 1e-7);

    // Far off, facing the arc: the foot where the normal points at it.
    const double m[2] = {std::cos(0.5), 3.0 * std::sin(0.5)};   // normal at 0.5
    const double ml = std::hypot(m[0], m[1]);
    const double far[3] = {3.0 * std::cos(0.5) + 80 * m[0] / ml, std::sin(0.5) + 80 * m[1] / ml, 0.0};
    ASSERT_EQ(project_point_on_conic(&arc, far, foot, &t, &dist), 0);
    EXPECT_NEAR(t, 0.5, 1e-7);
    EXPECT_NEAR(dist, 80.0, 1e-7);

    // Full ellipse: a point just before its start across the seam finds the
    // end of the range.
    gco_conic full = conic('e', vertex, 0.0, 3.0, 1.0, 0.0, 2 * kPi, kIdentity);
    const double seam[3] = {3.2 * std::cos(-0.05), 1.2 * std::sin(-0.05), 0.3};
    ASSERT_EQ(project_point_on_conic(&full, seam, foot, &t, &dist), 0);
    expect_foot(conic_eval(&full), 0.0, 2 * kPi, seam, foot, t, dist);
    EXPECT_NEAR(dist, nearest_distance(conic_eval(&full), 0.0, 2 * kPi, seam), 1e-9);
}

TEST(ConicInversion, PartialEllipseEscapeKeepsTheConic) {
    const double vertex[3] = {0, 0, 0};
    gco_conic arc = conic('e', vertex, 0.0, 5.0, 0.5, 0.0, 0.6, kIdentity);
    // At 340 degrees about this short, flat arc a secant step runs more than
    // 3.14 below the range: the answer comes from the run over the full turn
    // about the middle, a foot behind the start.
    const double a = 2 * kPi * 68 / 72;
    const double Q[3] = {5.3 * std::cos(a), 0.8 * std::sin(a), 0.0};
    double qf[3], qt = 0, qd = 0;
    ASSERT_EQ(project_point_on_conic(&arc, Q, qf, &qt, &qd), 0);
    expect_foot(conic_eval(&arc), -10.0, 10.0, Q, qf, qt, qd);
    EXPECT_LT(qt, 0.0);
    EXPECT_GT(qt, 0.3 - kPi);
    EXPECT_EQ(arc.start_angle, 0.0);
    EXPECT_EQ(arc.end_angle, 0.6);
    // The variant with the caller's tolerance has no escape; what it finds is
    // a foot.
    if (project_point_on_conic_tol(&arc, Q, 1e-6, qf, &qt, &qd) == 0)
        expect_foot(conic_eval(&arc), -10.0, 10.0, Q, qf, qt, qd);

    // Points all round: wherever the iteration runs off, a result is a foot of
    // the ellipse and the conic is unchanged.
    for (int i = 0; i < 72; ++i) {
        const double a = 2 * kPi * i / 72;
        const double P[3] = {5.3 * std::cos(a), 0.8 * std::sin(a), 0.0};
        double foot[3], t = 0, dist = 0;
        if (project_point_on_conic(&arc, P, foot, &t, &dist) == 0)
            expect_foot(conic_eval(&arc), -10.0, 10.0, P, foot, t, dist);
        EXPECT_EQ(arc.start_angle, 0.0);
        EXPECT_EQ(arc.end_angle, 0.6);
    }
}

TEST(ConicInversion, DispatchAndBadInput) {
    const double vertex[3] = {0, 0, 0};
    const double P[3] = {1.0, 1.0, 0.0};
    double foot[3], t, dist;
    gco_conic arc = conic('a', vertex, 0.0, 1.0, 0.0, 0.0, kPi, kIdentity);
    ASSERT_EQ(conic_closest_param(&arc, P, foot, &t, &dist), 0);
    EXPECT_NEAR(t, kPi / 4, 1e-12);
    ASSERT_EQ(project_point_on_conic(&arc, P, foot, &t, &dist), 0);
    EXPECT_NEAR(t, kPi / 4, 1e-12);
    ASSERT_EQ(project_point_on_conic_tol(&arc, P, 123.0, foot, &t, &dist), 0);
    EXPECT_NEAR(t, kPi / 4, 1e-12);

    gco_conic odd = conic('x', vertex, 0.0, 1.0, 0.5, 0.0, 1.0, kIdentity);
    EXPECT_EQ(conic_closest_param(&odd, P, foot, &t, &dist), -1);
    EXPECT_EQ(project_point_on_conic(&odd, P, foot, &t, &dist), -1);
    EXPECT_EQ(project_point_on_conic_tol(&odd, P, 1e-6, foot, &t, &dist), -1);

    gco_conic ellipse = conic('e', vertex, 0.0, 2.0, 1.0, 0.0, 2.0, kIdentity);
    const double nan[3] = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    EXPECT_EQ(project_point_on_conic(&ellipse, nan, foot, &t, &dist), -1);
    EXPECT_EQ(conic_parameter_of_point(&arc, nan, foot, &t, &dist), -1);
    EXPECT_EQ(project_point_on_conic(nullptr, P, foot, &t, &dist), -1);
    EXPECT_EQ(project_point_on_conic(&ellipse, P, nullptr, &t, &dist), -1);
    EXPECT_EQ(conic_parameter_of_point(&arc, P, foot, nullptr, &dist), -1);
    EXPECT_EQ(project_point_on_conic_tol(&ellipse, P, 0.0, foot, &t, &dist), -1);   // no step is below 0
}
