// The B-spline fit of conics, strings and pcurves and the point massaging
// that brings the fit onto its curve, a surface or two surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/surface_inversion.h"
#include "repair/fixups/bspline_point_massage.h"
#include "repair/fixups/curve_bspline_fit.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace curve_bspline_fit_tests {

constexpr double kPi = 3.14159265358979323846;

// Fixture for the whole-curve fits. Source curves, surfaces and kept results all live in one block
// that TearDown frees, so a fitted pcurve must either go through keep or be released with
// free_pcurve, but not both: a second release would free the same memory twice.
class CurveFit : public ::testing::Test {
protected:
    // 64 slots are more than any test here fills. The refusal tests count on that: they name slots
    // 60 and 63 as places inside the block that hold no entity.
    void SetUp() override { block_ = make_test_block(64); }
    void TearDown() override { free_gco_block(&block_); }

    // A NURBS pcurve entity of degree d through points (x, y, z), weights 1,
    // on the stored knots given.
    int32_t pcurve(int d, const std::vector<GapPoint>& pts, const std::vector<double>& knots) {
        // The stored knots number points + degree - 1, so an end knot appears degree times and not
        // degree + 1 times. Five points at degree 3 take 7 knots, as in {0, 0, 0, 1, 2, 2, 2}.
        // Each point is widened to four doubles, the last being its weight.
        std::vector<double> p4;
        for (const auto& p : pts) p4.insert(p4.end(), {p[0], p[1], p[2], 1.0});
        const double origin[3] = {0, 0, 0};
        gco_pcurve* pc = create_pcurve(702, d, static_cast<int>(pts.size()), p4.data(), knots.data(), origin, 0,
                                       static_cast<const double*>(nullptr), 0, 0, 0, 0, 0);
        return append_test_entity(&block_, GCO_PCURVE, pc);
    }
    // Keeps a fitted pcurve in the block (which frees it) and gives its id.
    int32_t keep(gco_pcurve* pc) { return append_test_entity(&block_, GCO_PCURVE, pc); }

    // Largest distance from curve `fit` to curve `target` at count parameters.
    double deviation(int32_t fit, int32_t target, int count = 500) {
        // The parameter range is read from the fitted pcurve itself, so fit must name a pcurve,
        // while target may be any curve the projection accepts.
        const auto* pc = object<gco_pcurve>(block_, fit);
        // With points + degree - 1 stored knots the last one has index points + degree - 2: index
        // 6 for five points at degree 3.
        const double a = pc->knots[0], b = pc->knots[pc->npoints + pc->degree - 2];
        double worst = 0;
        // The loop takes count + 1 parameters, so that both ends of the range are measured as
        // well.
        for (int i = 0; i <= count; ++i) {
            const double t = a + (b - a) * i / count;
            double P[3], F[3], param = 0, dist = 0;
            // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so do
            // not compile in a function that returns a double.
            EXPECT_EQ(eval_gco_curve(block_.gco_data, fit, 1, &t, 0, P), 0);
            // The point is compared with its foot on the target, not with the target at the same
            // parameter, so the two curves may run at different speeds or in opposite directions.
            // The projection tolerance of 1e-9 stays well below the tightest limit asked for,
            // 1e-6.
            EXPECT_EQ(project_point_on_curve_entity(block_.gco_data, target, P, 1e-9, F, &param, &dist), 0);
            worst = std::max(worst, dist);
        }
        return worst;
    }
    std::vector<double> samples(int32_t id, int degree) {
        double* s = nullptr;
        int32_t n = 0;
        // The samples come back in an array that the caller owns and releases with std::free. They
        // are copied into a vector first, so the tests have nothing to release.
        EXPECT_EQ(bspline_fit_samples(block_.gco_data, id, degree, &s, &n), 0);
        std::vector<double> out(s, s + n);
        std::free(s);
        return out;
    }

    gco_block block_{};
};

// Arguments are the degree, then the reference degree. At reference degree 1 the step grows slowly
// with the degree: 0.2 at 3, 0.2 + 0.6 / 5 = 0.32 at 5, 0.5 at 9. With both equal it is 0.5 at 3
// and at 7 but jumps to 1.5 at 8.
TEST_F(CurveFit, AngleStepFollowsTheDegreeAndTheReferenceDegree) {
    EXPECT_DOUBLE_EQ(bspline_fit_angle_step(3, 1), 0.2);
    EXPECT_DOUBLE_EQ(bspline_fit_angle_step(3, 3), 0.5);
    EXPECT_DOUBLE_EQ(bspline_fit_angle_step(5, 1), 0.2 + 0.3 * 2 / 5.0);
    EXPECT_DOUBLE_EQ(bspline_fit_angle_step(7, 7), 0.5);
    EXPECT_DOUBLE_EQ(bspline_fit_angle_step(8, 8), 1.5);
    EXPECT_DOUBLE_EQ(bspline_fit_angle_step(9, 1), 0.5);
    EXPECT_DOUBLE_EQ(bspline_fit_angle_step(9, 9), 1.57079);
}

// The samples are the ends of the spans, one more than there are spans. The arc covers 3 radians
// and its single inner sample is the middle, 2.5. At degree 3 this agrees with floor(3 / 2) + 1 =
// 2 spans, and the full circle further down with floor(6.28 / 2) + 1 = 4.
TEST_F(CurveFit, ArcFromOneToFourRadiansIsSampledInTwoSpans) {
    const int32_t arc = append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 1.0, 4.0);
    const std::vector<double> s = samples(arc, 3);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_DOUBLE_EQ(s[0], 1.0);
    EXPECT_DOUBLE_EQ(s[1], 2.5);
    EXPECT_DOUBLE_EQ(s[2], 4.0);
    EXPECT_EQ(samples(arc, 5).size(), 2u);   // floor(3 / 4) + 1 spans
}

// Five samples are the two ends and three inner breaks. The second range, 0.5 to 1.5 on the same
// parabola, crosses no break and stays one span with two samples, so the count depends on where
// the range lies and not only on its length.
TEST_F(CurveFit, ParabolaAcrossItsVertexAndBothFocalWidthsTakesFourSpans) {
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vertex[3] = {0, 0, 0};
    const int32_t par = append_test_entity(&block_, GCO_CONIC, create_conic(208, vertex, 0.0, 1.0, -3.0, 3.0, frame));
    EXPECT_EQ(samples(par, 3).size(), 5u);
    const int32_t half = append_test_entity(&block_, GCO_CONIC, create_conic(208, vertex, 0.0, 1.0, 0.5, 1.5, frame));
    EXPECT_EQ(samples(half, 3).size(), 2u);
}

// The repeated end knots bound no span of their own. The distinct knots 0, 1 and 2 leave two
// spans, each cut into three, which makes six steps of 1/3 and seven samples.
TEST_F(CurveFit, CubicPcurveIsSampledInThirdsOfItsKnotSpans) {
    const int32_t c = pcurve(3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}}, {0, 0, 0, 1, 2, 2, 2});
    const std::vector<double> s = samples(c, 3);
    ASSERT_EQ(s.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(s[i], i / 3.0, 1e-15);
}

// Two subdivisions are checked here: the coarse samples, a quarter turn apart, and the much finer
// knots of the fit, which follow the angle step of 0.2 for degree 3 and reference degree 1.
TEST_F(CurveFit, FullCircleGetsKnotsEveryAngleStepWithTheLastSpanLong) {
    const int32_t circle = append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, 2 * kPi);
    const std::vector<double> s = samples(circle, 3);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_NEAR(s[1], kPi / 2, 1e-15);
    gco_pcurve* fit = nullptr;
    // A tolerance so wide that the first level needs no knot: the knots are
    // those of the angle rule.
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, circle, 3, 1, -1, -1, 0.5, &fit), 0);
    ASSERT_NE(fit, nullptr);
    // Number of stored knots, by the same points + degree - 1 rule. Here it is 27 + 3 - 1 = 29: 23
    // inner knots and each end three times.
    const int32_t nk = fit->npoints + fit->degree - 1;
    // Only a strictly larger knot is taken, which folds the threefold end knots into one value
    // each.
    std::vector<double> distinct{fit->knots[0]};
    for (int32_t i = 1; i < nk; ++i)
        if (fit->knots[i] > distinct.back()) distinct.push_back(fit->knots[i]);
    ASSERT_EQ(distinct.size(), 25u);
    // The grid stops at 0.2 * 23 = 4.6. The next knot is already the end of the circle, so the
    // last span is about 1.68 long instead of 0.2.
    for (int i = 0; i < 24; ++i) EXPECT_NEAR(distinct[i], 0.2 * i, 1e-9);
    EXPECT_NEAR(distinct[24], 2 * kPi, 1e-12);
    // A clamped spline has as many control points as spans plus its degree: 24 + 3 = 27.
    EXPECT_EQ(fit->npoints, 3 + 25 - 1);
    keep(fit);
}

// The source runs along y = x at one speed up to (1, 1) and at twice that speed after it. The fit
// follows the shape and not the speed, so the inner knot at 1 is not needed and degree + 1 = 4
// points suffice.
TEST_F(CurveFit, StraightPcurveGivesOneCubicSpanOfFourPointsOnTheLine) {
    const int32_t line = pcurve(1, {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, {0, 1, 2});
    gco_pcurve* fit = nullptr;
    ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, line, 3, 1, -1, -1, 1e-6, &fit), 0);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->type, 'n');
    EXPECT_EQ(fit->degree, 3);
    EXPECT_EQ(fit->npoints, 4);
    for (int j = 0; j < 4; ++j) {
        const double* p = fit->points + 4 * j;
        // Fitted control points are stored relative to the pcurve's origin. The origin has to be
        // added back before a coordinate is compared with the model.
        EXPECT_NEAR(p[0] + fit->origin[0], p[1] + fit->origin[1], 1e-9);
        EXPECT_EQ(p[3], 1.0);
    }
    // The fit keeps the parameter range of its source, here the knots 0 to 2.
    EXPECT_DOUBLE_EQ(fit->extents[0], 0.0);
    EXPECT_DOUBLE_EQ(fit->extents[1], 2.0);
    const int32_t id = keep(fit);
    EXPECT_LT(deviation(id, line), 1e-6);
}

// For a string the requested degree 3 is not used: two points at degree 1 already give the line
// exactly. The result is a separate pcurve, so the source slot must still hold its entity
// afterwards.
TEST_F(CurveFit, StringGivesTheDegreeOnePcurveAndStaysInItsEntity) {
    const int32_t s = append_gap_line(&block_, {0, 0, 0}, {2, 1, 0});
    gco_pcurve* fit = nullptr;
    ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, s, 3, 1, -1, -1, 1e-3, &fit), 0);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->degree, 1);
    EXPECT_EQ(fit->npoints, 2);
    EXPECT_NE(block_.gco_data[s].entity, nullptr);
    keep(fit);
}

TEST_F(CurveFit, ArcIsFittedWithinTheToleranceEverywhere) {
    const int32_t arc = append_gap_arc(&block_, {1, 2, 3}, {1, 0, 0}, {0, 0, 1}, 10.0, 0.3, 5.0);
    gco_pcurve* fit = nullptr;
    ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, arc, 3, 1, -1, -1, 1e-4, &fit), 0);
    ASSERT_NE(fit, nullptr);
    // The fit has to enter the block before it can be measured, because deviation evaluates
    // entities by slot.
    const int32_t id = keep(fit);
    EXPECT_LT(deviation(id, arc, 2000), 1e-4);
}

// A degree above the reference degree must survive into the result, at a tolerance ten times
// tighter than the arc test uses.
TEST_F(CurveFit, EllipseAtDegreeFiveIsFittedWithinTheTolerance) {
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vertex[3] = {0, 0, 0};
    const int32_t e = append_test_entity(&block_, GCO_CONIC, create_conic(204, vertex, 0.3, 5.0, 2.0, 0.0, 6.0, frame));
    gco_pcurve* fit = nullptr;
    ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, e, 5, 1, -1, -1, 1e-5, &fit), 0);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->degree, 5);
    const int32_t id = keep(fit);
    EXPECT_LT(deviation(id, e, 2000), 1e-5);
}

TEST_F(CurveFit, FitOfAnArcAboveAPlaneIsPulledOntoThePlane) {
    // The arc lies 0.004 above z = 0 with tolerance 0.01: the curve needs no
    // knot, then the massage puts it onto the plane.
    const int32_t arc = append_gap_arc(&block_, {0, 0, 0.004}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, 2.0);
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    gco_pcurve* fit = nullptr;
    ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, arc, 3, 1, plane, -1, 0.01, &fit), 0);
    ASSERT_NE(fit, nullptr);
    const int32_t id = keep(fit);
    for (int i = 0; i <= 100; ++i) {
        // The last knot again: npoints + 1 is npoints + degree - 2 for this cubic.
        const double t = fit->knots[0] + (fit->knots[fit->npoints + 1] - fit->knots[0]) * i / 100;
        double P[3];
        ASSERT_EQ(eval_gco_curve(block_.gco_data, id, 1, &t, 0, P), 0);
        EXPECT_LT(std::fabs(P[2]), 0.01);
    }
    // The limit leaves room for both distances: the arc is 0.004 off the plane and the fit may
    // stray 0.01 from the plane, 0.014 together.
    EXPECT_LT(deviation(id, arc), 0.015);
}

// The floor is z = 0 and the wall y = 0, so they meet in the x axis, and the distance of a point
// from that line is hypot(y, z). The line starts hypot(0.003, 0.002), about 0.0036, away from it.
TEST_F(CurveFit, FitOfALineNearTwoPlanesIsPulledOntoTheirMeetingLine) {
    const int32_t line = pcurve(1, {{0, 0.003, 0.002}, {2, 0.003, 0.002}}, {0, 1});
    const int32_t floor_plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    gco_pcurve* fit = nullptr;
    ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, line, 3, 1, floor_plane, wall, 0.01, &fit), 0);
    ASSERT_NE(fit, nullptr);
    const int32_t id = keep(fit);
    for (int i = 0; i <= 50; ++i) {
        // The source has knots 0 and 1 and the fit keeps that range, so t can run from 0 to 1
        // without reading the knots.
        const double t = i / 50.0;
        double P[3];
        ASSERT_EQ(eval_gco_curve(block_.gco_data, id, 1, &t, 0, P), 0);
        EXPECT_LT(std::hypot(P[1], P[2]), 0.01);
    }
}

TEST_F(CurveFit, RefusesSlotsWithoutHeaderOtherTypesAndBadDegrees) {
    // The result pointer starts out as a non-null value that is never followed. Only this way does
    // the check for null show that a refusal clears it.
    gco_pcurve* fit = reinterpret_cast<gco_pcurve*>(&block_);
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, 60, 3, 1, -1, -1, 1e-3, &fit), -1);
    EXPECT_EQ(fit, nullptr);
    // This slot does hold an entity, but a surface, so the refusal comes from the type and not
    // from an empty slot.
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, plane, 3, 1, -1, -1, 1e-3, &fit), -1);
    EXPECT_EQ(fit, nullptr);
    const int32_t arc = append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, 1.0);
    // The arc itself can be fitted; degree 0 and then tolerance 0 are what is refused.
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, arc, 0, 1, -1, -1, 1e-3, &fit), -1);
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, arc, 3, 1, -1, -1, 0.0, &fit), -1);
    EXPECT_EQ(fit, nullptr);
}

// These curves bend unevenly: the parabola and the hyperbola both run through parameter 0, and the
// pcurve has knot spans between 0.5 and 1.5 long.
TEST_F(CurveFit, ParabolaHyperbolaAndPcurveAreFittedWithinTheToleranceEverywhere) {
    // The massage projects from the feet of the sweep before; the fits are
    // measured here with the full projection at 2000 parameters.
    const double frame[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0}, vertex[3] = {1, -2, 0.5};
    const int32_t p = append_test_entity(&block_, GCO_CONIC, create_conic(208, vertex, 0.4, 3.0, -7.0, 5.0, frame));
    const int32_t h = append_test_entity(&block_, GCO_CONIC, create_conic(206, vertex, 0.2, 2.0, 1.5, -1.5, 2.0, frame));
    const int32_t c = pcurve(3, {{0, 0, 0}, {2, 3, 0}, {4, -3, 1}, {6, 3, 2}, {8, -1, 0}, {10, 0, 0}},
                             {0, 0, 0, 0.5, 2, 3, 3, 3});
    for (const int32_t target : {p, h, c}) {
        gco_pcurve* fit = nullptr;
        ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, target, 3, 1, -1, -1, 1e-4, &fit), 0) << target;
        ASSERT_NE(fit, nullptr);
        EXPECT_LT(deviation(keep(fit), target, 2000), 1e-4) << target;
    }
}

TEST_F(CurveFit, WorkOfTheWholeFitIsBounded) {
    // A curve bowed off the meeting line of two planes, fitted by one cubic
    // span (4 control points): choosing the mode costs 2 units a point (8),
    // the massage on the curve 1 a foot, onto the meeting line 100 a point.
    // 0 and 4 units run out before the mode is chosen, 60 within the first
    // level onto the meeting line.
    const int32_t line = pcurve(2, {{0, 0.003, 0.002}, {1, 0.004, 0.001}, {2, 0.003, 0.002}}, {0, 0, 1, 1});
    const int32_t floor_plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    gco_pcurve* fit = nullptr;
    // The same fit succeeds without an explicit bound, so the failures below come from the work
    // limit and not from the geometry.
    ASSERT_EQ(curve_to_bspline_fit(block_.gco_data, line, 3, 1, floor_plane, wall, 0.01, &fit), 0);
    ASSERT_NE(fit, nullptr);
    keep(fit);
    // A bound of 60 pays the 8 units for choosing the mode and leaves at most 52, less than the
    // 100 that one point onto the meeting line costs.
    for (const int64_t bound : {int64_t{0}, int64_t{4}, int64_t{60}}) {
        gco_pcurve* bounded = nullptr;
        EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, line, 3, 1, floor_plane, wall, 0.01, &bounded, bound), -1)
            << bound;
        // Unlike refused input, running out of work returns -1 together with a pcurve. The caller
        // owns it and has to release it even though the fit failed.
        ASSERT_NE(bounded, nullptr) << bound;
        // Left as it was created: the initial control points, the first of
        // them the origin, still off the meeting line.
        EXPECT_EQ(bounded->npoints, 4);
        EXPECT_NEAR(bounded->origin[1], 0.003, 1e-12);
        EXPECT_NEAR(bounded->origin[2], 0.002, 1e-12);
        free_pcurve(&bounded);
    }
}

TEST_F(CurveFit, FitOntoAPairOfParallelSurfacesFarFromTheCurveEnds) {
    // A parabola of coefficient 1/64 over [-99.4, -94.6] (it runs 600000 out
    // along x) onto a plane at height 0.63 and a flat patch at 0 of 20 by
    // 20: the two never meet, every point of the meeting-line massage falls
    // back to the mean of its feet, each a projection far outside the patch.
    // The fit must end, with -1, after a bounded amount of work.
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vertex[3] = {0, 0, 0};
    // Quotients by 256 are exact in binary floating point, so the range and the coefficient reach
    // the fit without rounding.
    const int32_t p =
        append_test_entity(&block_, GCO_CONIC, create_conic(208, vertex, 0.0, 4.0 / 256, -25444.0 / 256,
                                                            -24210.0 / 256, frame));
    const int32_t plane = append_gap_plane(&block_, {0, 0, 161.0 / 256}, {1, 0, 0}, {0, 1, 0});
    // Degree 1 in both directions with two by two points: the patch is fixed by its four corners,
    // given with x running first.
    const int32_t patch =
        append_gap_psurface(&block_, 1, 1, 2, 2, {{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}, {10, 10, 0}});
    gco_pcurve* fit = nullptr;
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, p, 5, 1, plane, patch, 1e-3, &fit), -1);
    // The result code alone does not tell whether a pcurve was created, so it is released whenever
    // the pointer is set.
    if (fit != nullptr) free_pcurve(&fit);
}

TEST_F(CurveFit, FitOntoAPlaneAndATwistedPatchFarFromTheCurveSpendsItsBoundAndEnds) {
    // A parabola that runs 100000 out along x, onto a tilted plane and a
    // twisted 20 by 20 patch at degree 5 and tolerance 1e-5: every
    // intersection search starts far outside the patch and is slow, so a
    // bound of 2000 searches still let the fit run for 40 s under the fuzz
    // build's instrumentation. At most 200 are made now; it ends with -1.
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vertex[3] = {0, 0, 0};
    const int32_t p = append_test_entity(
        &block_, GCO_CONIC, create_conic(208, vertex, 0.0, 18.0 / 256, -22103.0 / 256, -21607.0 / 256, frame));
    // The value is an angle in radians. 3585 / 256 is about 14.004, which after two full turns
    // leaves 1.44, so the plane stands at roughly 82 degrees to the floor.
    const double tilt = 3585.0 / 256;
    const int32_t plane = append_gap_plane(&block_, {0, 0, 291.0 / 256}, {1, 0, 0}, {0, std::cos(tilt), std::sin(tilt)});
    // Opposite corners share a height, 0 on one diagonal and -1 on the other. No plane holds all
    // four, which makes the patch twisted.
    const int32_t patch =
        append_gap_psurface(&block_, 1, 1, 2, 2, {{-10, -10, 0}, {10, -10, -1}, {-10, 10, -1}, {10, 10, 0}});
    gco_pcurve* fit = nullptr;
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, p, 5, 1, plane, patch, 1e-5, &fit), -1);
    if (fit != nullptr) free_pcurve(&fit);
}

// The knots step back from 2 to 1. This is found before a pcurve is created, hence the null
// result, unlike a fit that fails during the massage.
TEST_F(CurveFit, RefusesAPcurveWhoseKnotsFallBack) {
    const int32_t c = pcurve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 0, 2, 1, 1});
    gco_pcurve* fit = nullptr;
    EXPECT_EQ(curve_to_bspline_fit(block_.gco_data, c, 3, 1, -1, -1, 1e-3, &fit), -1);
    EXPECT_EQ(fit, nullptr);
}

// ---- The massage engine ----------------------------------------------------

TEST(MassageKnotRules, KnotCountsOfTheCurveAndTheSurfaceMassage) {
    // With 1.0 as second argument the count climbs in steps of 1, 2, 3, 5 and 10. A limit belongs
    // to the lower step: 5.0 still asks for one knot, 5.5 for two.
    EXPECT_EQ(massage_knot_count(30.0, 1.0, 0), 3);
    EXPECT_EQ(massage_knot_count(5.5, 1.0, 0), 2);
    EXPECT_EQ(massage_knot_count(5.0, 1.0, 0), 1);
    EXPECT_EQ(massage_knot_count(600.0, 1.0, 0), 5);
    EXPECT_EQ(massage_knot_count(6000.0, 1.0, 0), 10);
    // The last argument 1 selects the rule for surfaces, which asks for more knots sooner: the
    // same 5.0 now gives 2 instead of 1, and 101 gives 5.
    EXPECT_EQ(massage_knot_count(5.0, 1.0, 1), 2);
    EXPECT_EQ(massage_knot_count(11.0, 1.0, 1), 3);
    EXPECT_EQ(massage_knot_count(101.0, 1.0, 1), 5);
    EXPECT_EQ(massage_knot_count(1001.0, 1.0, 1), 10);
}

TEST(MassageKnotRules, MiddleOfFiveSpansMarksItsNeighboursButNeverTheEndSpans) {
    const double k[6] = {0, 1, 2, 3, 4, 5};
    std::vector<int32_t> nadd(6, 0);
    // Entry i stands for the span that ends at knot i, so entry 0 is unused. Parameter 2.5 lies
    // between knots 2 and 3: entry 3 gets the full count of 3, its neighbours 2 and 4 get one
    // each.
    mark_span_knots(k, 6, 2.5, massage_knot_count(30.0, 1.0, 0), nadd.data());
    EXPECT_EQ(nadd, (std::vector<int32_t>{0, 0, 1, 3, 1, 0}));
    std::vector<int32_t> second(6, 0);
    // Parameter 1.5 belongs to entry 2. Its left neighbour, entry 1, is the first span and stays
    // at 0; only entry 3 on the right is marked.
    mark_span_knots(k, 6, 1.5, 2, second.data());
    EXPECT_EQ(second, (std::vector<int32_t>{0, 0, 2, 1, 0, 0}));
    // A span already asking for as many stays, and marks no neighbour.
    std::vector<int32_t> same{0, 0, 3, 0, 0, 0};
    mark_span_knots(k, 6, 1.5, 3, same.data());
    EXPECT_EQ(same, (std::vector<int32_t>{0, 0, 3, 0, 0, 0}));
}

TEST(MassageKnotRules, NewKnotsSpreadInTheirSpansAndNarrowSpansGetNoneOntoSurfaces) {
    const double k[4] = {0, 1, 2, 4};
    const int32_t nadd[4] = {0, 0, 3, 1};
    // Three knots cut the span from 1 to 2 into quarters, and one knot halves the span from 2 to
    // 4.
    const std::vector<double> added = massage_new_knots(k, 4, nadd, 0);
    EXPECT_EQ(added, (std::vector<double>{1.25, 1.5, 1.75, 3.0}));
    // The middle span is 5e-7 wide. Onto surfaces (last argument 1) new knots need 1e-6 of width
    // each, so it gets none; onto a curve that limit does not apply.
    const double narrow[4] = {0, 0.5, 0.5 + 5e-7, 1};
    const int32_t one[4] = {0, 0, 1, 0};
    EXPECT_TRUE(massage_new_knots(narrow, 4, one, 1).empty());
    EXPECT_EQ(massage_new_knots(narrow, 4, one, 0).size(), 1u);
    const int32_t ten[4] = {0, 0, 10, 0};
    const double fitting[4] = {0, 0.5, 0.5 + 3.5e-6, 1};
    EXPECT_EQ(massage_new_knots(fitting, 4, ten, 1).size(), 3u);   // floor(3.5e-6 / 1e-6)
}

// Fixture for calling the massage directly. The curve is handed over twice: as plain arrays of
// points with three coordinates, knots and weights to work on, and as a pcurve that receives the
// result. Tests look at that pcurve to see whether anything was written.
class Massage : public CurveFit {
protected:
    // A cubic on the line y = 0 from x = 0 to 5, knots 0..5 (8 points).
    void straight(std::vector<double>& pts, std::vector<double>& knots, std::vector<double>& w) {
        // Eight points at degree 3 need 8 + 3 - 1 = 10 stored knots: each end three times, which
        // makes the curve start at x = 0 and end at x = 5, and four inner knots for five spans.
        knots = {0, 0, 0, 1, 2, 3, 4, 5, 5, 5};
        pts.clear();
        for (int i = 0; i < 8; ++i) pts.insert(pts.end(), {5.0 * i / 7, 0.0, 0.0});
        w.assign(8, 1.0);
    }
    // Builds the receiving pcurve from the same points with weight 1 added. It belongs to the
    // caller until keep puts it into the block.
    gco_pcurve* holder(const std::vector<double>& pts, const std::vector<double>& knots) {
        std::vector<double> p4;
        const int n = static_cast<int>(pts.size() / 3);
        for (int i = 0; i < n; ++i) p4.insert(p4.end(), {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2], 1.0});
        const double origin[3] = {0, 0, 0};
        return create_pcurve(702, 3, n, p4.data(), knots.data(), origin, 0, static_cast<const double*>(nullptr), 0,
                             0, 0, 0, 0);
    }
};

TEST_F(Massage, CurveOnItsTargetIsWrittenWithoutKnots) {
    std::vector<double> pts, knots, w;
    straight(pts, knots, w);
    const int32_t target = pcurve(1, {{0, 0, 0}, {5, 0, 0}}, {0, 1});
    gco_pcurve* pc = holder(pts, knots);
    EXPECT_EQ(massage_bspline_to_curve(block_.gco_data, target, -1, -1, pc, 1e-4, 8, 3, knots.data(), pts.data(),
                                       w.data(), 0, 1),
              0);
    // Still eight points: a knot inserted on the way would have raised the count.
    EXPECT_EQ(pc->npoints, 8);
    keep(pc);
}

TEST_F(Massage, BowedTargetIsReachedByMovesAndKnots) {
    std::vector<double> pts, knots, w;
    straight(pts, knots, w);
    // The target: an arc of radius 10 through (0, 0) and (5, 0), bowing up.
    const double r = 10.0, half = std::asin(2.5 / r);
    // The centre lies r * cos(half) below the chord, so the arc passes through both its ends and
    // rises 10 - 9.68, about 0.32, above it. It runs from (5, 0) back to (0, 0), against the
    // cubic, so equal parameters do not correspond.
    const int32_t arc = append_gap_arc(&block_, {2.5, -r * std::cos(half), 0}, {1, 0, 0}, {0, 1, 0}, r,
                                       0.5 * kPi - half, 0.5 * kPi + half);
    gco_pcurve* pc = holder(pts, knots);
    const int32_t id = keep(pc);
    ASSERT_EQ(massage_bspline_to_curve_level(block_.gco_data, arc, pc, 1e-6, 8, 3, knots.data(), pts.data(),
                                             w.data(), 0),
              0);
    EXPECT_LT(deviation(id, arc, 2000), 1e-6);
}

TEST_F(Massage, AtTheLastLevelAnyNewKnotEndsTheFitAndLeavesThePcurve) {
    std::vector<double> pts, knots, w;
    straight(pts, knots, w);
    // A sharply bent target that the moves alone cannot follow.
    const int32_t target = pcurve(1, {{0, 0, 0}, {2.5, 2, 0}, {5, 0, 0}}, {0, 1, 2});
    gco_pcurve* pc = holder(pts, knots);
    // 32 doubles are the eight control points with four values each.
    const std::vector<double> before(pc->points, pc->points + 32);
    // The 9 is the level, the last one. A curve that still needs a knot there returns -1, and the
    // receiving pcurve must keep its old points.
    EXPECT_EQ(massage_bspline_to_curve_level(block_.gco_data, target, pc, 1e-6, 8, 3, knots.data(), pts.data(),
                                             w.data(), 9),
              -1);
    EXPECT_EQ(std::vector<double>(pc->points, pc->points + 32), before);
    EXPECT_EQ(pc->npoints, 8);
    keep(pc);
}

TEST_F(Massage, BadCurvesAreRefusedUntouched) {
    std::vector<double> pts, knots, w;
    straight(pts, knots, w);
    const int32_t target = pcurve(1, {{0, 0, 0}, {5, 0, 0}}, {0, 1});
    gco_pcurve* pc = holder(pts, knots);
    const std::vector<double> saved = pts;
    // The first knot appears only twice, so the curve would not start at its first control point.
    std::vector<double> unclamped = {0, 0, 0.5, 1, 2, 3, 4, 5, 5, 5};
    EXPECT_EQ(massage_bspline_to_curve_level(block_.gco_data, target, pc, 1e-4, 8, 3, unclamped.data(), pts.data(),
                                             w.data(), 0),
              -1);
    std::vector<double> falling = {0, 0, 0, 2, 1, 3, 4, 5, 5, 5};
    EXPECT_EQ(massage_bspline_to_surfaces(block_.gco_data, 1, -1, pc, 1e-4, 8, 3, falling.data(), pts.data(),
                                          w.data(), 0, 1),
              -1);
    std::vector<double> zero_weight = w;
    zero_weight[3] = 0.0;
    EXPECT_EQ(massage_bspline_to_curve(block_.gco_data, target, -1, -1, pc, 1e-4, 8, 3, knots.data(), pts.data(),
                                       zero_weight.data(), 0, 1),
              -1);
    // Three points are one too few for a cubic, which needs at least degree + 1 = 4.
    EXPECT_EQ(massage_bspline_to_curve_level(block_.gco_data, target, pc, 1e-4, 3, 3, knots.data(), pts.data(),
                                             w.data(), 0),
              -1);
    EXPECT_EQ(pts, saved);
    keep(pc);
}

TEST_F(Massage, OntoOneSurfaceEveryPointGoesToItsFoot) {
    std::vector<double> pts, knots, w;
    straight(pts, knots, w);
    // Indices 2, 5, 8 and so on are the z coordinates. The heights reach almost 0.002, about
    // twenty times the tolerance of 1e-4, so the points have to move.
    for (size_t i = 2; i < pts.size(); i += 3) pts[i] = 0.002 * std::sin(double(i));
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    gco_pcurve* pc = holder(pts, knots);
    const int32_t id = keep(pc);
    ASSERT_EQ(massage_bspline_to_surfaces(block_.gco_data, plane, -1, pc, 1e-4, 8, 3, knots.data(), pts.data(),
                                          w.data(), 0, 1),
              0);
    for (int i = 0; i <= 100; ++i) {
        const double t = 5.0 * i / 100;
        double P[3];
        ASSERT_EQ(eval_gco_curve(block_.gco_data, id, 1, &t, 0, P), 0);
        EXPECT_LT(std::fabs(P[2]), 1e-4);
    }
}

TEST_F(Massage, SurfacePairProjectionGivesTheMidpointAndBothNormals) {
    const int32_t a = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t b = append_gap_plane(&block_, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    double P[3] = {0.3, 0.4, 0.2}, na[3], nb[3], ua[2] = {0, 0}, ub[2] = {0, 0};
    // The planes z = 0 and z = 1 are parallel and have no meeting line. The feet of the point lie
    // at heights 0 and 1, so the result is their mean, 0.5, with x and y unchanged.
    ASSERT_EQ(project_point_to_surface_pair(block_.gco_data, a, b, 1e-3, P, na, nb, ua, ub, 0), 0);
    EXPECT_NEAR(P[0], 0.3, 1e-9);
    EXPECT_NEAR(P[2], 0.5, 1e-9);
    // Only the size of the z component is checked, since a plane's normal may point to either
    // side.
    EXPECT_NEAR(std::fabs(na[2]), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(nb[2]), 1.0, 1e-9);
    double Q[3] = {1, 2, 3};
    // Slot 63 is empty. The call fails and must leave the point as it was.
    EXPECT_EQ(project_point_to_surface_pair(block_.gco_data, a, 63, 1e-3, Q, na, nb, ua, ub, 0), -1);
    EXPECT_EQ(Q[0], 1.0);
    EXPECT_EQ(Q[2], 3.0);
}

TEST_F(Massage, WorkIsCountedByTargetKind) {
    std::vector<double> pts, knots, w;
    straight(pts, knots, w);
    // Lifts the curve to y = 0.001, ten times the tolerance, so that each of the massages below
    // has work to do.
    for (size_t i = 1; i < pts.size(); i += 3) pts[i] = 0.001;
    const int32_t target = pcurve(1, {{0, 0, 0}, {5, 0, 0}}, {0, 1});
    const int32_t floor_plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    // Onto the curve: one unit a foot, some hundred feet at most here.
    std::vector<double> a = pts, ka = knots;
    gco_pcurve* pc = holder(pts, knots);
    keep(pc);
    // The remaining work is counted down in place, so the difference from the starting bound is
    // what the call has spent.
    int64_t left = kMassageWorkBound;
    EXPECT_EQ(massage_bspline_to_curve(block_.gco_data, target, -1, -1, pc, 1e-4, 8, 3, ka.data(), a.data(),
                                       w.data(), 0, 1, &left),
              0);
    const int64_t curve_feet = kMassageWorkBound - left;
    // More than eight feet means more than one for each control point.
    EXPECT_GT(curve_feet, 8);
    EXPECT_LT(curve_feet, 1000);
    // Onto the meeting line of two planes: kMassageWorkIntersection a point.
    std::vector<double> b = pts, kb = knots;
    gco_pcurve* pc2 = holder(pts, knots);
    keep(pc2);
    left = kMassageWorkBound;
    EXPECT_EQ(massage_bspline_to_surfaces(block_.gco_data, floor_plane, wall, pc2, 1e-4, 8, 3, kb.data(), b.data(),
                                          w.data(), 0, kMassageOntoIntersection, &left),
              0);
    EXPECT_GT(kMassageWorkBound - left, 0);
    // The mode is given here and not chosen by the massage. The cost of choosing, 2 units a point,
    // therefore does not appear, and the sum is a whole number of intersection charges.
    EXPECT_EQ((kMassageWorkBound - left) % kMassageWorkIntersection, 0);
    // With too little work left the massage ends with -1 and writes nothing.
    std::vector<double> c = pts, kc = knots;
    gco_pcurve* pc3 = holder(pts, knots);
    keep(pc3);
    const std::vector<double> before(pc3->points, pc3->points + 32);
    // Enough for three points and 5 units over, while the curve has eight points. The remainder
    // cannot pay for a fourth, yet it is used up too: the count ends at 0, not at 5.
    left = 3 * kMassageWorkIntersection + 5;
    EXPECT_EQ(massage_bspline_to_surfaces(block_.gco_data, floor_plane, wall, pc3, 1e-4, 8, 3, kc.data(), c.data(),
                                          w.data(), 0, kMassageOntoIntersection, &left),
              -1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(std::vector<double>(pc3->points, pc3->points + 32), before);
}

TEST_F(Massage, MassageOntoAPairThatDoesNotMeetNearTheCurveSpendsItsWorkAndEnds) {
    // A plane and a saddle-shaped psurface that meet only near the corners of
    // the patch: the intersection search fails at every point and falls back
    // to the mean of the feet, at a tolerance the curve cannot reach without
    // knots on knots; the bound ends the massage before its levels would.
    std::vector<double> pts, knots, w;
    straight(pts, knots, w);
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0.96, 0.28});
    const int32_t saddle =
        append_gap_psurface(&block_, 1, 1, 2, 2, {{-10, -10, 0}, {10, -10, 3}, {-10, 10, 3}, {10, 10, 0}});
    gco_pcurve* pc = holder(pts, knots);
    keep(pc);
    const std::vector<double> before(pc->points, pc->points + 32);
    // At 100 units a point this pays for six points, fewer than the eight control points of the
    // curve.
    int64_t left = 600;
    EXPECT_EQ(massage_bspline_to_surfaces(block_.gco_data, plane, saddle, pc, 1e-7, 8, 3, knots.data(), pts.data(),
                                          w.data(), 0, kMassageOntoIntersection, &left),
              -1);
    // A count of 0 shows that the massage ended because its work ran out and not because the input
    // was refused at the start.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(std::vector<double>(pc->points, pc->points + 32), before);
}

}  // namespace curve_bspline_fit_tests
