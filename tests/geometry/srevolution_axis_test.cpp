// Generator ends on the axis of a surface of revolution: which ends lie on
// it, the string and pcurve ends near it moved onto it, the conic ends only
// tested; surfaces without a generator or an axis refused. The snap of a
// straight generator's nearer end onto its crossing with the axis: which end
// moves and where, the dropped cache, and what it refuses.
#include "geometry/srevolution_axis.h"
#include "geometry/surface_simplification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/srevolution_start.h"
#include "geometry/surface_ranges.h"
#include "support/test_constants.h"

namespace {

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

// A psurface that is no surface of revolution (the default bent Bezier
// patch) is refused and stays as it is.
TEST(SrevolutionAxis, PsurfaceOfNoRevolutionIsRefused) {
    gco_psurface* psurface = create_psurface(-1);
    gco_srevolution* revolution = nullptr;
    EXPECT_NE(psurface_to_srevolution(psurface, &revolution, 1e-5), 0);
    EXPECT_EQ(revolution, nullptr);
    free_psurface(&psurface);
}

namespace {

// A surface of revolution about the axis through axis_points whose
// generator is the string of one section through points.
gco_srevolution* line_revolution(const std::vector<double>& points, const std::vector<double>& axis_points) {
    gco_string* line = create_string(301, static_cast<int>(points.size() / 3), points.data(), 304);
    gco_srevolution* s = revolution_of(GCO_STRING, line, axis_points);
    free_string(&line);
    return s;
}

}  // namespace

TEST(SrevolutionAxis, SnapMovesTheGeneratorEndNearerTheAxisOntoIt) {
    struct Case {
        const char* what;
        std::vector<double> axis, generator;
        int moved;          // 0 start, 1 end
        double onto[3];     // where it goes
    };
    const std::vector<double> z_axis = {0, 0, 0, 0, 0, 100};
    const Case cases[] = {
        {"end near the axis", z_axis, {1, 0, 0, 0.01, 0, 0.99}, 1, {0, 0, 1}},
        {"start near the axis", z_axis, {0.01, 0, 0.99, 1, 0, 0}, 0, {0, 0, 1}},
        {"ends equally far: the end", z_axis, {1, 0, -1, -1, 0, 1}, 1, {0, 0, 0}},
        {"the axis beyond the end", z_axis, {2, 0, 0, 1, 0, 1}, 1, {0, 0, 2}},
        {"tilted axis", {1, 1, 1, 2, 3, 4}, {7, 5, 7, 3.1, 5, 7}, 1, {3, 5, 7}},
        // Skew lines: onto the axis point of their closest approach.
        {"skew", z_axis, {1, 0.5, 0, 0.1, 0.5, 0.9}, 1, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        gco_srevolution* s = line_revolution(c.generator, c.axis);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(snap_srev_generator_to_axis(s), 0) << c.what;
        const double* p = string_points(s);
        const int kept = 1 - c.moved;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[3 * c.moved + k], c.onto[k], 1e-12) << c.what << " [" << k << "]";
            EXPECT_EQ(p[3 * kept + k], c.generator[static_cast<size_t>(3 * kept + k)]) << c.what << " [" << k << "]";
        }
        free_srevolution(&s);
    }
}

// The circles cached for the point inversion follow the old generator: the
// snap drops them.
TEST(SrevolutionAxis, SnapDropsTheEvaluationCache) {
    gco_srevolution* s = line_revolution({1, 0, 0, 0.01, 0, 0.99}, {0, 0, 0, 0, 0, 100});
    ASSERT_EQ(build_srevolution_eval_cache(s), 0);
    ASSERT_NE(s->cache, nullptr);
    ASSERT_EQ(snap_srev_generator_to_axis(s), 0);
    EXPECT_EQ(s->cache, nullptr);
    free_srevolution(&s);
}

TEST(SrevolutionAxis, SnapRefusesWhatIsNoTwoPointLineCrossingTheAxis) {
    const std::vector<double> z_axis = {0, 0, 0, 0, 0, 100}, line = {1, 0, 0, 0.01, 0, 0.99};
    struct Case {
        const char* what;
        std::vector<double> axis, generator;
    };
    const Case cases[] = {
        {"generator of three points", z_axis, {1, 0, 0, 0.5, 0, 0.5, 0.01, 0, 0.99}},
        {"generator of one point", z_axis, {1, 0, 0}},
        {"generator of zero length", z_axis, {1, 0, 0, 1, 0, 0}},
        {"generator parallel to the axis", z_axis, {1, 0, 0, 1, 0, 5}},
        {"generator point not a number", z_axis, {1, 0, kNaN, 0.01, 0, 0.99}},
        {"generator point infinite", z_axis, {1, 0, 0, std::numeric_limits<double>::infinity(), 0, 0.99}},
        {"axis of zero length", {0, 0, 1, 0, 0, 1}, line},
        {"axis of three points", {0, 0, 0, 0, 0, 1, 0, 0, 2}, line},
        {"axis point not a number", {0, 0, 0, kNaN, 0, 1}, line},
    };
    for (const Case& c : cases) {
        gco_srevolution* s = line_revolution(c.generator, c.axis);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(snap_srev_generator_to_axis(s), -1) << c.what;
        const double* p = string_points(s);
        for (size_t k = 0; k < c.generator.size(); ++k)
            EXPECT_TRUE(p[k] == c.generator[k] || (std::isnan(p[k]) && std::isnan(c.generator[k]))) << c.what;
        free_srevolution(&s);
    }
    // A generator of two sections.
    const double first[6] = {1, 0, 0, 0.5, 0, 0.5}, second[6] = {0.5, 0, 0.5, 0.01, 0, 0.99};
    gco_string* two = create_string(301, 2, first, 301, 2, second, 304);
    gco_srevolution* s = revolution_of(GCO_STRING, two, z_axis);
    free_string(&two);
    EXPECT_EQ(snap_srev_generator_to_axis(s), -1);
    free_srevolution(&s);
    // A conic generator; a string generator without its curve.
    gco_conic* arc = create_conic(-1);
    s = revolution_of(GCO_CONIC, arc);
    free_conic(&arc);
    EXPECT_EQ(snap_srev_generator_to_axis(s), -1);
    free_srevolution(&s);
    s = line_revolution(line, z_axis);
    void* held = s->generator->object;
    s->generator->object = nullptr;
    EXPECT_EQ(snap_srev_generator_to_axis(s), -1);
    s->generator->object = held;
    free_srevolution(&s);
    EXPECT_EQ(snap_srev_generator_to_axis(nullptr), -1);
}
