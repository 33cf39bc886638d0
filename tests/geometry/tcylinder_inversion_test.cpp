// Point inversion onto tabulated cylinders: the polyline cache and the start
// on its strips, the step (seam of a closed generator, knot crossings, span
// limit), the knot snap, the messages and the driver.
#include "geometry/tcylinder_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "math/vector_math.h"

using namespace surftest;

namespace {

// Cubic pcurve generator of n points in the xy plane, clamped uniform knots
// over 0 .. n - 3.
gco_pcurve* wave_pcurve(int n) {
    std::vector<double> pts, knots;
    for (int i = 0; i < n; ++i) pts.insert(pts.end(), {1.0 * i, std::sin(1.0 * i), 0.0, 1.0});
    for (int i = 0; i < n + 2; ++i) knots.push_back(std::fmin(std::fmax(i - 2.0, 0.0), n - 3.0));
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 3, n, pts.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
}

const std::vector<double> kUp = {0, 0, 0, 0.5, 0.2, 4};   // directrix

}  // namespace

TEST(TcylinderInversion, CacheSamplesByGeneratorType) {
    gco_tcylinder* line = tcylinder_with(string_generator({0, 0, 0, 3, 1, 0}), 0, 1, kUp);
    ASSERT_EQ(build_tcylinder_eval_cache(line), 0);
    ASSERT_EQ(line->cache->count, 2);
    EXPECT_EQ(line->cache->first[0], 0.0);
    EXPECT_EQ(line->cache->first[1], 1.0);
    EXPECT_EQ(line->cache->second[3], 3.0);
    free_tcylinder(&line);

    gco_tcylinder* circle = tcylinder_with(arc_generator(0, 2 * kPi), 0, 1, kUp);
    ASSERT_EQ(build_tcylinder_eval_cache(circle), 0);
    ASSERT_EQ(circle->cache->count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(circle->cache->first[i], i * 2 * kPi / 7, 1e-12);
    free_tcylinder(&circle);

    gco_tcylinder* wave = tcylinder_with(generator_taking(GCO_PCURVE, wave_pcurve(9)), 0, 1, kUp);
    ASSERT_EQ(build_tcylinder_eval_cache(wave), 0);
    ASSERT_EQ(wave->cache->count, 9);
    EXPECT_NEAR(wave->cache->first[8], 6.0, 1e-12);
    gco_tcylinder* copy = copy_tcylinder(&wave);
    EXPECT_EQ(copy->cache, nullptr);
    free_tcylinder(&copy);
    free_tcylinder(&wave);
}

TEST(TcylinderInversion, StraightGeneratorStartIsTheFoot) {
    gco_tcylinder* t = tcylinder_with(string_generator({0, 0, 0, 3, 1, 0}), -1, 2, kUp);
    const double uv0[2] = {0.35, 0.8};
    double S[3];
    ASSERT_EQ(eval_tcyl_points(t, 1, uv0, S), 0);
    // P off the plane along its normal.
    const double a[3] = {3, 1, 0}, b[3] = {0.5, 0.2, 4};
    double n[3];
    cross_product(a, b, n);
    normalise_vector(n);
    const double P[3] = {S[0] + 0.7 * n[0], S[1] + 0.7 * n[1], S[2] + 0.7 * n[2]};
    double u, v;
    ASSERT_EQ(tcylinder_start_point(P, t, &u, &v), 0);
    EXPECT_NEAR(u, 0.35, 1e-12);
    EXPECT_NEAR(v, 0.8, 1e-12);
    free_tcylinder(&t);
}

TEST(TcylinderInversion, SegmentAlongTheDirectrixGivesNoStart) {
    // The generator runs along the directrix: no strip, the driver starts from
    // the middle of the ranges (and the surface has no area: no foot either).
    gco_tcylinder* t = tcylinder_with(string_generator({0, 0, 0, 0.5, 0.2, 4}), 0, 1, kUp);
    const double P[3] = {1, 0, 0};
    double u, v;
    EXPECT_EQ(tcylinder_start_point(P, t, &u, &v), -1);
    free_tcylinder(&t);
}

TEST(TcylinderInversion, StepSeamCrossingAndSnap) {
    gco_tcylinder* circle = tcylinder_with(arc_generator(0, 2 * kPi), 0, 1, kUp);
    int32_t hit;
    double uv[2] = {6.2, 0.5};
    ASSERT_EQ(apply_tcylinder_step(uv, 0.2, 0.0, 0, 0, 1, -1, circle, &hit), 0);
    EXPECT_EQ(uv[0], 0.0);
    uv[0] = 6.4;
    ASSERT_EQ(apply_tcylinder_step(uv, 0.1, 0.0, 0, 0, 1, -1, circle, &hit), 0);
    EXPECT_DOUBLE_EQ(uv[0], 6.5);
    free_tcylinder(&circle);

    gco_tcylinder* wave = tcylinder_with(generator_taking(GCO_PCURVE, wave_pcurve(9)), 0, 1, kUp);
    double rec[9];
    int32_t span = -1;
    uv[0] = 2.5;
    uv[1] = 0.5;
    ASSERT_EQ(eval_tcylinder_uv_derivs(uv, wave, rec, &span), 0);
    ASSERT_EQ(span, 4);   // the span [2, 3) starts at stored knot 4
    ASSERT_EQ(apply_tcylinder_step(uv, 0.2, 0.0, 0, 0, 0, span, wave, &hit), 0);
    EXPECT_EQ(hit, 0);
    uv[0] = 2.5;
    ASSERT_EQ(apply_tcylinder_step(uv, 3.0, 0.0, 0, 0, 0, span, wave, &hit), 0);
    EXPECT_EQ(hit, 1) << "the step runs past K[s + 3] = 5";
    // Beyond the last knot the span is npoints - 2.
    uv[0] = 6.5;
    ASSERT_EQ(eval_tcylinder_uv_derivs(uv, wave, rec, &span), 0);
    EXPECT_EQ(span, 7);

    // The snap puts u on the knot the step ran into and moves v back in proportion.
    uv[0] = 2.5;
    uv[1] = 0.5;
    ASSERT_EQ(snap_tcylinder_to_knot(uv, 1.0, 0.2, 4, wave, rec), 0);
    EXPECT_DOUBLE_EQ(uv[0], 3.0);
    EXPECT_DOUBLE_EQ(uv[1], 0.6);
    uv[0] = 2.5;
    uv[1] = 0.5;
    ASSERT_EQ(snap_tcylinder_to_knot(uv, -1.0, 0.2, 4, wave, rec), 0);
    EXPECT_DOUBLE_EQ(uv[0], 2.0);
    EXPECT_DOUBLE_EQ(uv[1], 0.6);
    free_tcylinder(&wave);
}

TEST(TcylinderInversion, FeetOfOffsetPointsWithEveryGenerator) {
    struct Case {
        const char* name;
        gco_tcylinder* t;
        double u0, u1;
    };
    std::vector<Case> cases = {
        {"pcurve", tcylinder_with(generator_taking(GCO_PCURVE, wave_pcurve(9)), 0, 1, kUp), 0.2, 5.8},
        {"arc", tcylinder_with(arc_generator(0.3, 5.0), -1, 2, kUp), 0.5, 4.8},
        {"string", tcylinder_with(string_generator({0, 0, 0, 3, 1, 0}), 0, 1, kUp), 0.05, 0.95},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_tcylinder* t = c.t;
        check_offset_feet({[t](const double* uv, double* rec) { return eval_tcylinder_derivs(t, 1, uv, rec); },
                           [t](const double* P, double* uv, double* rec) {
                               return project_point_to_tcylinder(P, t, 1e-9, 0, 1, rec, uv);
                           },
                           c.u0, c.u1, 0.1, 0.9, 0.2});
        free_tcylinder(&c.t);
    }
}

TEST(TcylinderInversion, DefinitionFaultsAreReported) {
    const double uv[2] = {0.5, 0.5};
    double rec[9];
    gco_tcylinder* wave = tcylinder_with(generator_taking(GCO_PCURVE, wave_pcurve(6)), 0, 1, kUp);
    {
        // Far outside the generator's knots the pcurve cannot be evaluated.
        const double far[2] = {100.0, 0.5};
        ProgressCapture capture;
        EXPECT_EQ(eval_tcylinder_uv_derivs(far, wave, rec, nullptr), -1);
        EXPECT_EQ(capture.text(), "Error in evaluation of tcyl generator pcurve\n");
    }
    wave->high_bound = wave->low_bound;   // no extent: silently -1
    {
        ProgressCapture capture;
        EXPECT_EQ(eval_tcylinder_uv_derivs(uv, wave, rec, nullptr), -1);
        EXPECT_EQ(capture.text(), "");
    }
    free_tcylinder(&wave);
    gco_tcylinder* bad = tcylinder_with(string_generator({0, 0, 0, 3, 1, 0}), 0, 1, {0, 0, 0, 0, 0, 1, 0, 0, 2});
    {
        ProgressCapture capture;
        const double P[3] = {1, 1, 1};
        double out_uv[2] = {0.5, 0.5};
        EXPECT_EQ(project_point_to_tcylinder(P, bad, 1e-6, 1, 0, rec, out_uv), -1);
        EXPECT_EQ(capture.text(), "  Tcyl unsupported directrix definition nsegs 1 nlocs 3\n");
    }
    free_tcylinder(&bad);
}
