// Loop-area term of (u,v) pcurves (the unit square both ways, each way of
// computing it: control points, samples, the high-degree area routine, a
// trimmed side), unusable curves, and reversal: knots and extents mirrored,
// the image unchanged with the order reversed, twice gives the curve back.
// The short term: control points of plain curves, five curve points of
// trimmed and rational ones over the right range, unusable curves.
#include "geometry/loop_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gco/objects/pcurve.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"

using curve_test::nurbs;

namespace {

// A straight (u,v) side from a to b as a NURBS of the given degree: its
// control points evenly along the line, clamped knots over [0, 1].
gco_pcurve* side(const double a[2], const double b[2], int degree, const double* extents = nullptr) {
    std::vector<double> points;
    for (int i = 0; i <= degree; ++i) {
        const double t = static_cast<double>(i) / degree;
        points.insert(points.end(), {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), 0.0, 1.0});
    }
    std::vector<double> knots(static_cast<size_t>(degree), 0.0);
    knots.insert(knots.end(), static_cast<size_t>(degree), 1.0);
    return nurbs(degree, points, knots, 0, extents);
}

double area_of(gco_pcurve* c) {
    double area = 99.0;
    EXPECT_EQ(pcurve_loop_area(c, &area), 0);
    return area;
}

const double kSquare[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};   // clockwise

}  // namespace

TEST(LoopArea, UnitSquareAsOnePolylineIsTwoClockwiseAndMinusTwoCounterClockwise) {
    std::vector<double> cw, ccw;
    for (int i = 0; i < 5; ++i) cw.insert(cw.end(), {kSquare[i][0], kSquare[i][1], 0.0, 1.0});
    for (int i = 4; i >= 0; --i) ccw.insert(ccw.end(), {kSquare[i][0], kSquare[i][1], 0.0, 1.0});
    const std::vector<double> knots = {0, 1, 2, 3, 4};
    gco_pcurve* a = nurbs(1, cw, knots);
    gco_pcurve* b = nurbs(1, ccw, knots);
    EXPECT_DOUBLE_EQ(area_of(a), 2.0);
    EXPECT_DOUBLE_EQ(area_of(b), -2.0);
    free_pcurve(&a);
    free_pcurve(&b);
}

TEST(LoopArea, OriginCountsWithTheControlPoints) {
    // The square moved by its origin keeps its area term only when the origin
    // is added to every point (y values enter the sum).
    const double origin[3] = {5.0, 7.0, 0.0};
    std::vector<double> cw;
    for (int i = 0; i < 5; ++i) cw.insert(cw.end(), {kSquare[i][0], kSquare[i][1], 0.0, 1.0});
    gco_pcurve* c = nurbs(1, cw, {0, 1, 2, 3, 4}, 0, nullptr, origin);
    double sum = area_of(c);
    EXPECT_DOUBLE_EQ(sum, 2.0);
    free_pcurve(&c);
}

TEST(LoopArea, SidesOfEveryDegreeSumToTheSameTerm) {
    // Degree 1 sums control points, 2 to 4 sample, 5 and up use the
    // high-degree routine: the four sides of the square give 2 each way.
    for (int degree : {1, 2, 3, 5, 6}) {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i) {
            gco_pcurve* c = side(kSquare[i], kSquare[i + 1], degree);
            sum += area_of(c);
            free_pcurve(&c);
        }
        EXPECT_NEAR(sum, 2.0, 1e-9) << "degree " << degree;
    }
}

TEST(LoopArea, ATrimmedDegreeOneSideIsSampledOverItsExtents) {
    // Top side (0,1) -> (1,1) stored as (0,1) -> (2,1) trimmed to [0, 0.5]:
    // its term is 2, not the 4 of its control points.
    const double a[2] = {0, 1}, b[2] = {2, 1};
    const double extents[2] = {0.0, 0.5};
    gco_pcurve* c = side(a, b, 1, extents);
    EXPECT_NEAR(area_of(c), 2.0, 1e-12);
    free_pcurve(&c);
}

TEST(LoopArea, UnusableCurvesFailAndLeaveTheAreaAlone) {
    double area = 42.0;
    EXPECT_EQ(pcurve_loop_area(nullptr, &area), -1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    gco_pcurve* c = nurbs(1, {0, 0, 0, 1, nan, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 2});
    EXPECT_EQ(pcurve_loop_area(c, &area), -1);
    gco_pcurve* q = nurbs(2, {0, 0, 0, 1, nan, 1, 0, 1, 1, 1, 0, 1}, {0, 0, 1, 1});   // sampled
    EXPECT_EQ(pcurve_loop_area(q, &area), -1);
    free_pcurve(&q);
    EXPECT_EQ(area, 42.0);
    free_pcurve(&c);
    gco_pcurve* empty = create_pcurve(0);
    EXPECT_EQ(pcurve_loop_area(empty, &area), -1);
    free_pcurve(&empty);
}

TEST(ReverseEdgePcurve, ExtentsAndKnotsAreMirroredAboutTheLastKnot) {
    const double extents[2] = {0.2, 0.7};
    gco_pcurve* c = nurbs(2, {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1}, {0, 0, 0.4, 1, 1}, 0, extents);
    EXPECT_EQ(reverse_edge_pcurve(&c), 0);
    EXPECT_NEAR(c->extents[0], 0.3, 1e-12);
    EXPECT_NEAR(c->extents[1], 0.8, 1e-12);
    const double expected[5] = {0, 0, 0.6, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(c->knots[i], expected[i], 1e-12) << i;
    EXPECT_EQ(c->points[0], 3.0);
    EXPECT_EQ(c->points[12], 0.0);
    free_pcurve(&c);
}

TEST(ReverseEdgePcurve, TheImageIsUnchangedWithItsOrderReversedAndTwiceGivesItBack) {
    const double extents[2] = {0.1, 0.9};
    const std::vector<double> pts = {0, 0, 0, 1, 1, 2, 0, 2, 2, -1, 0, 1, 3, 1, 0, 1};
    gco_pcurve* c = nurbs(2, pts, {0, 0, 0.5, 1, 1}, 1, extents);
    gco_pcurve* original = copy_pcurve(&c);
    double area_before = 0.0, area_after = 0.0;
    ASSERT_EQ(pcurve_loop_area(c, &area_before), 0);
    ASSERT_EQ(reverse_edge_pcurve(&c), 0);
    ASSERT_EQ(pcurve_loop_area(c, &area_after), 0);
    EXPECT_NEAR(area_after, -area_before, 1e-9);
    for (double s : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        double p[3], q[3];
        const double t = s, r = 1.0 - s;
        ASSERT_EQ(eval_pcurve(original, 1, &t, 1, p), 0);
        ASSERT_EQ(eval_pcurve(c, 1, &r, 1, q), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-12) << s;
    }
    reverse_edge_pcurve(&c);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(c->points[i], pts[static_cast<size_t>(i)]);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(c->knots[i], original->knots[i], 1e-15);
    EXPECT_NEAR(c->extents[0], 0.1, 1e-15);
    EXPECT_NEAR(c->extents[1], 0.9, 1e-15);
    free_pcurve(&c);
    free_pcurve(&original);
    gco_pcurve* none = nullptr;
    EXPECT_EQ(reverse_edge_pcurve(&none), 0);
}

// ---- The short loop-area term -------------------------------------------------------

namespace {

double uv_term_of(const gco_pcurve* c) {
    double sum = 99.0;
    EXPECT_EQ(pcurve_uv_area_term(c, &sum), 0);
    return sum;
}

}  // namespace

TEST(UvAreaTerm, StraightLinesOverTheirControlPoints) {
    struct Case {
        double a[2], b[2];
        double origin[3];
        double sum;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 0, 0}, 0.0},
        {{0, 1}, {1, 1}, {0, 0, 0}, 2.0},
        {{1, 1}, {0, 1}, {0, 0, 0}, -2.0},
        {{0, 0}, {0, 5}, {0, 0, 0}, 0.0},    // along v: no width
        {{0, 0}, {1, 0}, {3, 1, 0}, 2.0},    // the origin's v counts, its u does not
    };
    for (const Case& c : cases) {
        gco_pcurve* line = nurbs(1, {c.a[0], c.a[1], 0, 1, c.b[0], c.b[1], 0, 1}, {0, 1}, 0, nullptr, c.origin);
        EXPECT_DOUBLE_EQ(uv_term_of(line), c.sum) << c.a[1] << " " << c.b[1] << " origin " << c.origin[1];
        free_pcurve(&line);
    }
}

// The arch v = 4 t (1 - t) over u = t (a degree 2 Bezier with control
// points (0, 0), (0.5, 2), (1, 0)): its control polygon sums to 2, the five
// points at t = 0, 1/4, ..., 1 to 1.25, those of its half [0, 1/2] to 0.65625.
TEST(UvAreaTerm, TrimmedAndRationalCurvesAreSummedOverFiveCurvePoints) {
    const std::vector<double> arch = {0, 0, 0, 1, 0.5, 2, 0, 1, 1, 0, 0, 1};
    const double first_half[2] = {0.0, 0.5}, second_half[2] = {0.5, 1.0}, shifted_half[2] = {2.0, 3.0};
    const double raised[3] = {0.0, 1.0, 0.0};
    struct Case {
        const char* what;
        std::vector<double> knots;
        int rational;
        const double* extents;
        const double* origin;
        double sum;
    };
    const Case cases[] = {
        {"polynomial, untrimmed: control points", {0, 0, 1, 1}, 0, nullptr, nullptr, 2.0},
        {"rational: knot range", {0, 0, 1, 1}, 1, nullptr, nullptr, 1.25},
        {"rational on other knots", {2, 2, 4, 4}, 1, nullptr, nullptr, 1.25},
        {"rational, origin added once", {0, 0, 1, 1}, 1, nullptr, raised, 3.25},
        {"trimmed: trim range", {0, 0, 1, 1}, 0, first_half, nullptr, 0.65625},
        {"trimmed rational", {0, 0, 1, 1}, 1, second_half, nullptr, 0.65625},
        {"trimmed on other knots", {2, 2, 4, 4}, 0, shifted_half, nullptr, 0.65625},
    };
    for (const Case& c : cases) {
        gco_pcurve* curve = nurbs(2, arch, c.knots, c.rational, c.extents, c.origin);
        ASSERT_NE(curve, nullptr) << c.what;
        EXPECT_NEAR(uv_term_of(curve), c.sum, 1e-14) << c.what;
        free_pcurve(&curve);
    }
    // A straight side trimmed to its middle half: half the width.
    const double middle[2] = {0.25, 0.75};
    gco_pcurve* line = nurbs(1, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1}, 0, middle);
    EXPECT_NEAR(uv_term_of(line), 1.0, 1e-15);
    free_pcurve(&line);
}

TEST(UvAreaTerm, UnusableCurvesFailAndLeaveTheSumAlone) {
    double sum = 7.0;
    EXPECT_EQ(pcurve_uv_area_term(nullptr, &sum), -1);
    gco_pcurve* line = nurbs(1, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1});
    EXPECT_EQ(pcurve_uv_area_term(line, nullptr), -1);
    line->points[4] = kNaN;   // control point path
    EXPECT_EQ(pcurve_uv_area_term(line, &sum), -1);
    double* points = line->points;
    line->points = nullptr;
    EXPECT_EQ(pcurve_uv_area_term(line, &sum), -1);
    line->points = points;
    free_pcurve(&line);

    gco_pcurve* arch = nurbs(2, {0, 0, 0, 1, 0.5, 2, 0, 1, 1, 0, 0, 1}, {0, 0, 1, 1}, 1);
    arch->points[5] = kNaN;   // evaluated path
    EXPECT_EQ(pcurve_uv_area_term(arch, &sum), -1);
    arch->points[5] = 2.0;
    arch->degree = 3;   // more than its points carry
    EXPECT_EQ(pcurve_uv_area_term(arch, &sum), -1);
    arch->degree = 2;
    double* knots = arch->knots;
    arch->knots = nullptr;
    EXPECT_EQ(pcurve_uv_area_term(arch, &sum), -1);
    arch->knots = knots;
    free_pcurve(&arch);
    EXPECT_EQ(sum, 7.0);
}
