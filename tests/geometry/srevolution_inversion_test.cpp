// Point inversion onto surfaces of revolution: the evaluation cache of
// circles and the start points, the exact angle step, the step limits
// (generator spans, seams, reflection through a pole), the final angle wrap
// and the recovery routines. Feet are checked against the surface point the
// test point was made from.
#include "geometry/srevolution_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/srevolution_start.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_test_support.h"
#include "math/vector_math.h"

using namespace surftest;

namespace {

const std::vector<double> kZAxis = {0, 0, 0, 0, 0, 1};

// A torus-like surface: the arc of radius 1.5 about (5, 0, 0) in the xy
// plane over [a, b], turned about the y axis.
gco_srevolution* arc_revolution(double a, double b, double a0 = 0.0, double a1 = 2 * kPi) {
    return srevolution_with(generator_taking(GCO_CONIC, arc(5, 0, 0, 1.5, a, b)), {0, 0, 0, 0, 1, 0}, a0, a1);
}

// A pcurve generator of n control points in the xz plane, degree 3, clamped
// uniform knots over 0 .. n - 3.
gco_pcurve* profile_pcurve(int n) {
    std::vector<double> pts, knots;
    for (int i = 0; i < n; ++i) pts.insert(pts.end(), {2.0 + 0.5 * std::sin(1.0 * i), 0.0, 1.0 * i, 1.0});
    for (int i = 0; i < n + 2; ++i) knots.push_back(std::fmin(std::fmax(i - 2.0, 0.0), n - 3.0));
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 3, n, pts.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
}

void point_at(gco_srevolution* s, double u, double v, double P[3]) {
    const double uv[2] = {u, v};
    ASSERT_EQ(eval_srev_points(s, 1, uv, P), 0);
}

}  // namespace

// ---- Cache and start ---------------------------------------------------------------------------

TEST(SrevolutionStart, CacheSamplesByGeneratorType) {
    // A full circle: trunc(1 + 2 pi) = 7 intervals, 8 circles from 0.2 % to
    // 99.8 % of a turn... in equal steps.
    gco_srevolution* circle = arc_revolution(0.0, 2 * kPi);
    ASSERT_EQ(build_srevolution_eval_cache(circle), 0);
    ASSERT_EQ(circle->cache->count, 8);
    const double first = 0.001 * 2 * kPi, last = 0.999 * 2 * kPi;
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(circle->cache->buffer[i], first + i * (last - first) / 7, 1e-12) << i;
        ASSERT_NE(circle->cache->conics[i], nullptr);
        EXPECT_EQ(circle->cache->conics[i]->type, 'a');
    }
    free_srevolution(&circle);

    // A pcurve of 10 control points: 10 circles from 0.1 % to 99.9 % of its range.
    gco_srevolution* profile = srevolution_with(generator_taking(GCO_PCURVE, profile_pcurve(10)), kZAxis);
    ASSERT_EQ(build_srevolution_eval_cache(profile), 0);
    ASSERT_EQ(profile->cache->count, 10);
    EXPECT_NEAR(profile->cache->buffer[0], 0.007, 1e-12);
    EXPECT_NEAR(profile->cache->buffer[9], 6.993, 1e-12);
    free_srevolution(&profile);

    // A cone to its apex: the string starts on the axis, the samples start
    // 1e-4 along it and run to 1.997.
    gco_srevolution* cone = srevolution_with(string_generator({0, 0, 0, 2, 0, 3}), kZAxis);
    ASSERT_EQ(build_srevolution_eval_cache(cone), 0);
    ASSERT_EQ(cone->cache->count, 4);
    EXPECT_NEAR(cone->cache->buffer[0], 1e-4, 1e-12);
    EXPECT_NEAR(cone->cache->buffer[3], 1.997, 1e-12);
    free_srevolution(&cone);

    // A point generator has no cache.
    gco_srevolution* bad = srevolution_with(string_generator({1, 0, 0, 2, 0, 0}), kZAxis);
    free_generator(&bad->generator);
    bad->generator = create_generator(-1);
    EXPECT_EQ(build_srevolution_eval_cache(bad), -1);
    EXPECT_EQ(bad->cache, nullptr);
    free_srevolution(&bad);
}

TEST(SrevolutionStart, StraightGeneratorGivesTheAngleDirectly) {
    gco_srevolution* s = srevolution_with(string_generator({2, 0, 0, 3, 0, 2}), kZAxis);
    ASSERT_EQ(build_srevolution_eval_cache(s), 0);
    double P[3];
    point_at(s, 0.4, 1.1, P);
    double u, v;
    ASSERT_EQ(srevolution_line_start_point(P, s, &u, &v), 0);
    EXPECT_NEAR(u, 0.4, 1e-12);
    EXPECT_NEAR(v, 1.1, 1e-12);
    const double on_axis[3] = {0, 0, 0.7};
    EXPECT_EQ(srevolution_line_start_point(on_axis, s, &u, &v), -1);
    // A generator perpendicular to the axis gives no start this way.
    gco_srevolution* disc = srevolution_with(string_generator({1, 0, 0, 3, 0, 0}), kZAxis);
    EXPECT_EQ(srevolution_line_start_point(P, disc, &u, &v), -1);
    free_srevolution(&disc);
    free_srevolution(&s);
}

TEST(SrevolutionStart, GeneratorCrossingTheAxis) {
    gco_srevolution* cone = srevolution_with(string_generator({0, 0, 0, 2, 0, 3}), kZAxis);
    double t_axis, t_gen, point[3];
    ASSERT_EQ(srevolution_generator_axis_crossing(cone->axis, static_cast<gco_string*>(cone->generator->object),
                                                  &t_axis, &t_gen, point),
              0);
    EXPECT_NEAR(t_gen, 0.0, 1e-12);
    EXPECT_NEAR(t_axis, 0.0, 1e-12);
    free_srevolution(&cone);
    // Skew lines: the fractions of their closest approach; parallel lines: none.
    gco_string* axis = string_through({0, 0, 0, 0, 0, 2});
    gco_string* skew = string_through({1, -1, 1, 1, 1, 1});
    gco_string* parallel = string_through({1, 0, 0, 1, 0, 5});
    ASSERT_EQ(srevolution_generator_axis_crossing(axis, skew, &t_axis, &t_gen, point), 0);
    EXPECT_NEAR(t_axis, 0.5, 1e-12);
    EXPECT_NEAR(t_gen, 0.5, 1e-12);
    EXPECT_EQ(srevolution_generator_axis_crossing(axis, parallel, &t_axis, &t_gen, point), -1);
    free_string(&axis);
    free_string(&skew);
    free_string(&parallel);
}

TEST(SrevolutionStart, CachedStartsEqualColdOnesAndCopiesCarryNoCache) {
    gco_srevolution* s = srevolution_with(generator_taking(GCO_PCURVE, profile_pcurve(8)), kZAxis);
    Random rnd(6);
    for (int i = 0; i < 10; ++i) {
        double P[3];
        point_at(s, rnd(0.2, 4.8), rnd(0, 6.28), P);
        P[0] += 0.1;
        double wu, wv, cu, cv;
        const int warm = srevolution_start_point(P, s, &wu, &wv);
        free_srev_eval_cache(&s->cache);
        const int cold = srevolution_start_point(P, s, &cu, &cv);
        ASSERT_EQ(warm, cold);
        EXPECT_EQ(wu, cu);
        EXPECT_EQ(wv, cv);
    }
    ASSERT_NE(s->cache, nullptr);
    gco_srevolution* copy = copy_srevolution(&s);
    EXPECT_EQ(copy->cache, nullptr);
    free_srevolution(&copy);
    free_srevolution(&s);
}

// ---- Steps -----------------------------------------------------------------------------------------

TEST(SrevolutionInversion, ExactAngleStepAndGeneralStep) {
    // Generator in a plane through the axis: S_u . S_v = 0, the angle step is exact.
    gco_srevolution* s = srevolution_with(generator_taking(GCO_PCURVE, profile_pcurve(6)), kZAxis);
    const double A[3] = {0, 0, 0}, k[3] = {0, 0, 1};
    const double uv[2] = {1.2, 0.3};
    double rec[9], P[3];
    ASSERT_EQ(eval_srevolution_uv_derivs(uv, s, rec, nullptr), 0);
    point_at(s, 1.2, 0.8, P);
    double du, dv, len;
    int32_t np = 0;
    ASSERT_EQ(srevolution_newton_step(P, rec, A, k, &du, &dv, &len, &np), 0);
    EXPECT_NEAR(dv, 0.5, 1e-12);
    free_srevolution(&s);

    // A generator leaving that plane: the general Newton step.
    gco_srevolution* twisted = srevolution_with(string_generator({2, 0, 0, 3, 1, 2}), kZAxis);
    ASSERT_EQ(eval_srevolution_uv_derivs(uv, twisted, rec, nullptr), 0);
    ASSERT_GT(std::pow(dot3(rec + 3, rec + 6), 2), 1e-14);
    point_at(twisted, 0.5, 0.6, P);
    double gdu, gdv, glen;
    ASSERT_EQ(srevolution_newton_step(P, rec, A, k, &du, &dv, &len, &np), 0);
    ASSERT_EQ(surface_newton_step(P, rec, &gdu, &gdv, &glen, &np), 0);
    EXPECT_EQ(du, gdu);
    EXPECT_EQ(dv, gdv);
    free_srevolution(&twisted);
}

TEST(SrevolutionInversion, StepLimitsAndReflectionThroughPoles) {
    const double range_disc[4] = {0, 0, 1, 2 * kPi};
    // A flat disc: the string generator is perpendicular to the axis and
    // starts on it; a step below u = 0 comes back through the pole.
    gco_srevolution* disc = srevolution_with(string_generator({0, 0, 1, 3, 0, 1}), kZAxis);
    double uv[2] = {0.1, 0.5};
    ASSERT_EQ(apply_srevolution_step(uv, -0.3, 0.0, 0, 0, 0, 0, 1, range_disc, -1, disc), 0);
    EXPECT_NEAR(uv[0], 0.2, 1e-15);
    EXPECT_NEAR(uv[1], 0.5 + kPi, 1e-15);
    free_srevolution(&disc);

    // A cone at 45 degrees to the axis, starting on it: no reflection.
    gco_srevolution* cone = srevolution_with(string_generator({0, 0, 0, 2, 0, 2}), kZAxis);
    uv[0] = 0.1;
    uv[1] = 0.5;
    ASSERT_EQ(apply_srevolution_step(uv, -0.3, 0.0, 0, 0, 0, 0, 1, range_disc, -1, cone), 0);
    EXPECT_NEAR(uv[0], -0.2, 1e-15);
    EXPECT_NEAR(uv[1], 0.5, 1e-15);
    free_srevolution(&cone);

    // A cubic pcurve generator (knots 0 .. 5): from the span [1, 2) (stored
    // index s = 3) a long step stops at 0.99 K[6] + 0.01 K[7] = 4.01.
    gco_srevolution* profile = srevolution_with(generator_taking(GCO_PCURVE, profile_pcurve(8)), kZAxis);
    const double range_p[4] = {0, 0, 5, 2 * kPi};
    uv[0] = 1.5;
    uv[1] = 0.5;
    int32_t span = -1;
    double rec[9];
    ASSERT_EQ(eval_srevolution_uv_derivs(uv, profile, rec, &span), 0);
    ASSERT_EQ(span, 3);
    ASSERT_EQ(apply_srevolution_step(uv, 4.0, 0.0, 0, 0, 0, 0, 0, range_p, span, profile), 0);
    EXPECT_NEAR(uv[0], 4.01, 1e-12);
    free_srevolution(&profile);

    // A full turn wraps the angle: from below the end to the start.
    gco_srevolution* ring = arc_revolution(-2, 2);
    const double range_r[4] = {-2, 0, 2, 2 * kPi};
    uv[0] = 0.0;
    uv[1] = 6.2;
    ASSERT_EQ(apply_srevolution_step(uv, 0.0, 0.3, 0, 0, 0, 1, 0, range_r, -1, ring), 0);
    EXPECT_EQ(uv[1], 0.0);
    free_srevolution(&ring);
}

// ---- Driver -----------------------------------------------------------------------------------------

TEST(SrevolutionInversion, FeetOfOffsetPointsWithEveryGenerator) {
    struct Case {
        const char* name;
        gco_srevolution* s;
        double u0, u1;
    };
    std::vector<Case> cases = {
        {"arc", arc_revolution(-2, 2), -1.8, 1.8},
        {"pcurve", srevolution_with(generator_taking(GCO_PCURVE, profile_pcurve(7)), kZAxis), 0.2, 3.8},
        {"string", srevolution_with(string_generator({2, 0, 0, 3, 0, 2}), kZAxis), 0.1, 0.9},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_srevolution* s = c.s;
        check_offset_feet({[s](const double* uv, double* rec) { return eval_srevolution_derivs(s, 1, uv, rec); },
                           [s](const double* P, double* uv, double* rec) {
                               return project_point_to_srevolution(P, s, 1e-9, 0, 1, rec, uv);
                           },
                           c.u0, c.u1, 0.1, 6.1, 0.2});
        free_srevolution(&c.s);
    }
}

TEST(SrevolutionInversion, FinalAngleWrap) {
    // Full turn with wrap_closed 1: a start three turns and more beyond the
    // end comes back into the range.
    gco_srevolution* ring = arc_revolution(-2, 2, 0.5, 0.5 + 2 * kPi);
    double P[3];
    point_at(ring, 0.3, 0.6, P);
    double rec[9], uv[2] = {0.3, 0.6 + 8 * kPi};
    ASSERT_EQ(project_point_to_srevolution(P, ring, 1e-9, 1, 1, rec, uv), 0);
    EXPECT_NEAR(uv[1], 0.6, 1e-9);
    free_srevolution(&ring);

    // Half a turn [0, pi] without wrap: an angle of pi + 1 lies within the
    // turn centred on the range and stays.
    gco_srevolution* half = arc_revolution(-2, 2, 0.0, kPi);
    point_at(half, 0.3, kPi + 1.0, P);
    uv[0] = 0.3;
    uv[1] = kPi + 1.0;
    ASSERT_EQ(project_point_to_srevolution(P, half, 1e-9, 1, 0, rec, uv), 0);
    EXPECT_NEAR(uv[1], kPi + 1.0, 1e-9);
    free_srevolution(&half);
}

TEST(SrevolutionInversion, DefinitionFaults) {
    // An axis of three points: every evaluation fails.
    gco_srevolution* s = srevolution_with(string_generator({2, 0, 0, 3, 0, 2}), {0, 0, 0, 0, 0, 1, 0, 0, 2});
    const double P[3] = {2, 0, 0.5}, uv_in[2] = {0.5, 0.5};
    double rec[9], uv[2] = {0.5, 0.5};
    EXPECT_EQ(eval_srevolution_uv_derivs(uv_in, s, rec, nullptr), -1);
    EXPECT_EQ(project_point_to_srevolution(P, s, 1e-6, 1, 0, rec, uv), -1);
    free_srevolution(&s);
    // A generator that is not a curve: reported on evaluation.
    gco_srevolution* g = srevolution_with(string_generator({2, 0, 0, 3, 0, 2}), kZAxis);
    free_generator(&g->generator);
    g->generator = create_generator(-1);
    ProgressCapture capture;
    EXPECT_EQ(eval_srevolution_uv_derivs(uv_in, g, rec, nullptr), -1);
    EXPECT_EQ(capture.text(), "  Unsupported Srevolution generator\n");
    free_srevolution(&g);
}

TEST(SrevolutionInversion, RecoveryRoutines) {
    gco_srevolution* s = srevolution_with(generator_taking(GCO_PCURVE, profile_pcurve(8)), kZAxis);
    double target[3];
    point_at(s, 2.0, 1.0, target);   // on the knot 2
    // The knot snap moves u onto the end of its span when that is nearer.
    double uv[2] = {1.7, 1.0}, rec[9];
    int32_t span = -1;
    ASSERT_EQ(eval_srevolution_uv_derivs(uv, s, rec, &span), 0);
    ASSERT_EQ(snap_srevolution_to_knot(s, uv, target, rec, span), 0);
    EXPECT_EQ(uv[0], 2.0);
    EXPECT_NEAR(std::sqrt(squared_distance(rec, target)), 0.0, 1e-12);
    // Already on the best point: nothing to snap.
    EXPECT_EQ(snap_srevolution_to_knot(s, uv, target, rec, span), -1);
    // The damped iteration converges from a start some way off.
    double P[3];
    point_at(s, 3.3, 2.0, P);
    uv[0] = 2.8;
    uv[1] = 1.4;
    ASSERT_EQ(srevolution_damped_inversion(P, s, 1e-6, rec, uv), 0);
    EXPECT_NEAR(uv[0], 3.3, 1e-4);
    EXPECT_NEAR(uv[1], 2.0, 1e-4);
    free_srevolution(&s);
}
