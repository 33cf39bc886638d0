// Generator ends on the axis of a surface of revolution: which ends lie on
// it, the string and pcurve ends near it moved onto it, the conic ends only
// tested; surfaces without a generator or an axis refused.
#include "geometry/srevolution_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_ranges.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-4;

// A surface of revolution from 0 to 1.5 rad about the axis through the
// given points (the z axis by default), its generator a copy of the curve.
gco_srevolution* revolution_of(int kind, void* curve, std::vector<double> axis_points = {0, 0, 0, 0, 0, 100}) {
    gco_string* axis = create_string(301, static_cast<int>(axis_points.size() / 3), axis_points.data(), 304);
    gco_generator* generator = create_generator(1200, kind, &curve);
    gco_srevolution* s = create_srevolution(1300, 0.0, 1.5, &axis, &generator);
    free_string(&axis);
    free_generator(&generator);
    return s;
}

const double* string_points(gco_srevolution* s) {
    return static_cast<gco_string*>(s->generator->object)->sections[0].points;
}

}  // namespace

TEST(SrevolutionAxis, StringEndNearTheAxisIsMovedOntoIt) {
    const double points[9] = {5e-5, 2e-5, 3.0, 50, 0, 20, 40, 0, 80};
    gco_string* string = create_string(301, 3, points, 304);
    gco_srevolution* s = revolution_of(GCO_STRING, string);
    int32_t on_axis = -1, periodic[2] = {-1, -1};
    double range[4] = {0, 0, 0, 0};
    ASSERT_EQ(srevolution_param_range(s, kTol, &on_axis, periodic, range), 0);
    EXPECT_EQ(on_axis, 1);
    const double* p = string_points(s);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[1], 0.0);
    EXPECT_DOUBLE_EQ(p[2], 3.0);
    for (int k = 3; k < 9; ++k) EXPECT_EQ(p[k], points[k]) << k;
    int32_t uclosed = -1, vclosed = -1;
    double expected[4];
    srevolution_range_info(s, &uclosed, &vclosed, expected);
    EXPECT_EQ(periodic[0], uclosed);
    EXPECT_EQ(periodic[1], vclosed);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(range[k], expected[k]) << k;
    free_srevolution(&s);

    // Both ends away from the axis: nothing on it, nothing moved.
    const double away[6] = {2e-4, 0, 3.0, 50, 0, 20};
    gco_string* far = create_string(301, 2, away, 304);
    s = revolution_of(GCO_STRING, far);
    ASSERT_EQ(srevolution_param_range(s, kTol, &on_axis, periodic, range), 0);
    EXPECT_EQ(on_axis, 0);
    EXPECT_EQ(string_points(s)[0], 2e-4);
    free_srevolution(&s);
    free_string(&far);
    free_string(&string);
}

TEST(SrevolutionAxis, PcurveEndControlPointNearTheAxisIsMovedOntoIt) {
    const std::vector<double> points = {50, 0, 0, 1, 60, 0, 30, 1, 30, 0, 60, 1, 3e-5, 4e-5, 90, 1};
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    const double origin[3] = {10, 20, 0};
    gco_pcurve* pcurve = create_pcurve(702, 3, 4, points.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
    // The last point sits near the axis once the origin is added.
    pcurve->points[12] -= 10;
    pcurve->points[13] -= 20;
    gco_srevolution* s = revolution_of(GCO_PCURVE, pcurve);
    int32_t on_axis = -1, periodic[2];
    double range[4];
    ASSERT_EQ(srevolution_param_range(s, kTol, &on_axis, periodic, range), 0);
    EXPECT_EQ(on_axis, 2);
    const auto* held = static_cast<gco_pcurve*>(s->generator->object);
    EXPECT_DOUBLE_EQ(held->points[12] + held->origin[0], 0.0);
    EXPECT_DOUBLE_EQ(held->points[13] + held->origin[1], 0.0);
    EXPECT_DOUBLE_EQ(held->points[14], 90.0);
    EXPECT_EQ(held->points[0], 50.0);
    free_srevolution(&s);
    free_pcurve(&pcurve);
}

TEST(SrevolutionAxis, ConicEndOnTheAxisIsOnlyTested) {
    // An arc in the xz plane about (30, 0, 50) whose end (angle pi) lies
    // 5e-5 from the axis.
    const double orient[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    const double vertex[3] = {30, 50, 0};
    gco_conic* arc = create_conic(200, vertex, 30 - 5e-5, kPi / 2, kPi, orient);
    gco_srevolution* s = revolution_of(GCO_CONIC, arc);
    int32_t on_axis = -1, periodic[2];
    double range[4];
    ASSERT_EQ(srevolution_param_range(s, kTol, &on_axis, periodic, range), 0);
    EXPECT_EQ(on_axis, 2);
    const auto* held = static_cast<gco_conic*>(s->generator->object);
    EXPECT_EQ(held->hmajor, 30 - 5e-5);
    EXPECT_EQ(held->end_angle, kPi);
    free_srevolution(&s);
    free_conic(&arc);
}

TEST(SrevolutionAxis, NoGeneratorOrNoAxisFails) {
    const double points[6] = {5e-5, 0, 3.0, 50, 0, 20};
    gco_string* string = create_string(301, 2, points, 304);
    int32_t on_axis = -7, periodic[2];
    double range[4];
    // An axis of one point, and one of two equal points.
    for (const std::vector<double>& axis : {std::vector<double>{0, 0, 0}, std::vector<double>{1, 2, 3, 1, 2, 3}}) {
        gco_srevolution* s = revolution_of(GCO_STRING, string, axis);
        EXPECT_EQ(srevolution_param_range(s, kTol, &on_axis, periodic, range), -1);
        EXPECT_EQ(string_points(s)[0], 5e-5);
        free_srevolution(&s);
    }
    // No generator curve.
    gco_srevolution* s = revolution_of(GCO_STRING, string);
    gco_generator* generator = s->generator;
    s->generator = nullptr;
    EXPECT_EQ(srevolution_param_range(s, kTol, &on_axis, periodic, range), -1);
    s->generator = generator;
    free_srevolution(&s);
    EXPECT_EQ(on_axis, -7);
    EXPECT_EQ(srevolution_param_range(nullptr, kTol, &on_axis, periodic, range), -1);
    free_string(&string);
}

// Recognising a psurface as a surface of revolution is not built yet: the
// psurface is refused and stays as it is.
TEST(SrevolutionAxis, PsurfaceIsNotRecognisedYet) {
    gco_psurface* psurface = create_psurface(-1);
    gco_srevolution* revolution = nullptr;
    EXPECT_NE(psurface_to_srevolution(psurface, &revolution, 1e-5), 0);
    EXPECT_EQ(revolution, nullptr);
    free_psurface(&psurface);
}
