// Grid lines of swept, ruled and psurfaces for the chord tolerance, the curve
// helpers behind them (points at n chords, resampling and stretching of
// segment count functions) and the preparation of closed and short surfaces.
#include "facet/grid_line_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;
using surftest::kPi;

// A surface block on slot 0 whose grid arrays are freed at the end.
struct GridBlock {
    // The braces zero the block, so both counts start at 0 and the destructor has nothing to free
    // when a distribution fails before it stores an array.
    facet_surface_block b{};
    explicit GridBlock(int type) {
        b.surfid = 0;
        b.surface_type = type;
        b.dirn = 1;
    }
    ~GridBlock() {
        // A positive count is taken as the sign that an array is held. It is released with free,
        // so the arrays must come from the malloc family.
        if (b.nuvals > 0) std::free(b.uvals);
        if (b.nvvals > 0) std::free(b.vvals);
    }
};

// Fixture that pins the global run options and captures the progress output. The options are
// shared by the whole process, so they are saved first and put back in TearDown, or later tests
// would run with these values.
class GridLines : public ::testing::Test {
protected:
    void SetUp() override {
        saved_tol_ = run_options.soltol;
        saved_errors_ = run_options.errors;
        run_options.soltol = 0.01;
        run_options.errors = 1;
        // This comes last because a fatal failure here skips the test body but still runs
        // TearDown, which by then has valid saved values to restore.
        ASSERT_TRUE(progress_.open("grid_lines_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.soltol = saved_tol_;
        run_options.errors = saved_errors_;
    }
    // Text collects over a whole test, since the file is opened once in SetUp. Checks within one
    // test therefore look for different messages.
    std::string log() const { return progress_.written(); }

private:
    double saved_tol_ = 0.0;
    int32_t saved_errors_ = 0;
    TestProgressFile progress_;
};

// Finiteness is checked first because an infinite last value would pass the order check. ASSERT
// leaves only this helper, so the calling test goes on after a failure. With n of 1 or less there
// is no pair to compare.
void expect_increasing(const double* v, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(std::isfinite(v[i])) << i;
    for (int i = 1; i < n; ++i) EXPECT_GT(v[i], v[i - 1]) << i;
}

TEST_F(GridLines, RevolvedStringGeneratorsGetTheArcStepAroundTheAxis) {
    struct Case {
        double radius, sweep;
        // Counts values, one more than the steps. 2 acos(0.999) is about 0.0894, so a full turn
        // needs 70.2, rounded up to 71 steps and 72 values, and a half turn 35.1, so 36 steps and
        // 37 values. A sixth of 3.14159 falls just short of pi / 6, so the small radius needs 13
        // steps for the turn instead of 12, hence 14 values, and 8 for the half turn.
        int nv;
    };
    // Radius 10 at 0.01: 2 acos(0.999) per step; on the axis a sixth of 3.14159.
    const Case cases[] = {{10, 2 * kPi, 72}, {10, kPi, 37}, {0.001, 2 * kPi, 14}, {0.001, kPi, 8}};
    for (const Case& c : cases) {
        TestBlock blk(1);
        blk.put(0, GCO_SREVOLUTION,
                surftest::srevolution_with(surftest::string_generator({c.radius, 0, 0, c.radius, 0, 5}),
                                           {0, 0, 0, 0, 0, 1}, 0.0, c.sweep));
        GridBlock g(GCO_SREVOLUTION);
        ASSERT_EQ(srev_segment_distribution(blk.slots(), 0, &g.b, 0.01), 0);
        // The generator is one straight segment with parameters 0 to 1, so its two ends are enough
        // whatever the radius.
        EXPECT_EQ(g.b.nuvals, 2) << c.radius;
        EXPECT_EQ(g.b.nvvals, c.nv) << c.radius << " " << c.sweep;
        EXPECT_DOUBLE_EQ(g.b.uvals[0], 0.0);
        EXPECT_DOUBLE_EQ(g.b.uvals[1], 1.0);
        EXPECT_DOUBLE_EQ(g.b.vvals[0], 0.0);
        EXPECT_DOUBLE_EQ(g.b.vvals[g.b.nvvals - 1], c.sweep);
        expect_increasing(g.b.vvals, g.b.nvvals);
    }
}

// An arc generator: u follows its chord count over its own angles.
TEST_F(GridLines, RevolvedArcGeneratorFollowsItsAngles) {
    TestBlock blk(1);
    blk.put(0, GCO_SREVOLUTION,
            surftest::srevolution_with(surftest::arc_generator(0.2, 1.2), {20, 0, 0, 20, 0, 1}, 0.0, 1.0));
    GridBlock g(GCO_SREVOLUTION);
    ASSERT_EQ(srev_segment_distribution(blk.slots(), 0, &g.b, 0.01), 0);
    // Radius 2.5 over one radian: 2 acos(1 - 0.004) = 0.1789 per step, 6 steps.
    EXPECT_EQ(g.b.nuvals, 7);
    // The u values are the arc's own angles in radians and are not rescaled to 0 .. 1. One radian
    // over 0.1789 is 5.59, rounded up to 6 steps, so index 6 is the last value.
    EXPECT_DOUBLE_EQ(g.b.uvals[0], 0.2);
    EXPECT_NEAR(g.b.uvals[6], 1.2, 1e-12);
    expect_increasing(g.b.uvals, g.b.nuvals);
    EXPECT_GT(g.b.nvvals, 2);
}

TEST_F(GridLines, SweptAndRuledSurfacesHaveTwoValuesAcross) {
    {
        TestBlock blk(1);
        blk.put(0, GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, kPi / 2), -1.5, 4.0));
        GridBlock g(GCO_TCYLINDER);
        ASSERT_EQ(tcyl_segment_distribution(blk.slots(), 0, &g.b, 0.01), 0);
        ASSERT_EQ(g.b.nvvals, 2);
        // The two v values are the bounds given to the cylinder, passed through unchanged, hence
        // the exact comparison.
        EXPECT_EQ(g.b.vvals[0], -1.5);
        EXPECT_EQ(g.b.vvals[1], 4.0);
        // Radius 2.5 over a quarter turn at 0.01.
        EXPECT_EQ(g.b.nuvals, 10);
        // A step of 0.1789 goes 8.78 times into pi / 2, so 9 steps and 10 values, the last one on
        // the arc's end angle.
        EXPECT_DOUBLE_EQ(g.b.uvals[g.b.nuvals - 1], kPi / 2);
    }
    // Both values of jdir are run with the same pair of generators, and the grid must come out the
    // same.
    for (int jdir : {0, 1}) {
        TestBlock blk(1);
        blk.put(0, GCO_RSURFACE,
                surftest::rsurface_with(jdir, surftest::arc_generator(0.0, kPi / 2),
                                        surftest::string_generator({0, 0, 5, 3, 0, 5})));
        GridBlock g(GCO_RSURFACE);
        ASSERT_EQ(rsurf_segment_distribution(blk.slots(), 0, &g.b, 0.01), 0) << jdir;
        ASSERT_EQ(g.b.nvvals, 2);
        EXPECT_EQ(g.b.vvals[0], 0.0);
        EXPECT_EQ(g.b.vvals[1], 1.0);
        EXPECT_EQ(g.b.nuvals, 10) << jdir;   // the arc's count; the line adds nothing
        // Unlike the tabulated cylinder, a ruled surface has u running from 0 to 1 and not over
        // the arc's angles, because two different curves share the parameter.
        EXPECT_DOUBLE_EQ(g.b.uvals[0], 0.0);
        EXPECT_DOUBLE_EQ(g.b.uvals[g.b.nuvals - 1], 1.0);
        expect_increasing(g.b.uvals, g.b.nuvals);
    }
}

// A flat bilinear psurface needs one chord each way; a cylindrical band as
// many as its arc.
TEST_F(GridLines, PsurfaceGridFromIsoCurves) {
    {
        // Four control points of x, y, z and weight, the u direction running fastest: a flat
        // rectangle of 2 by 3 with all weights 1.
        const std::vector<double> net = {0, 0, 0, 1, 2, 0, 0, 1, 0, 3, 0, 1, 2, 3, 0, 1};
        const double uk[2] = {0, 1}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
        TestBlock blk(1);
        blk.put(0, GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0));
        GridBlock g(GCO_PSURFACE);
        ASSERT_EQ(psurf_segment_distribution(blk.slots(), 0, &g.b, 0.01), 0);
        EXPECT_EQ(g.b.nuvals, 2);
        EXPECT_EQ(g.b.nvvals, 2);
        EXPECT_EQ(g.b.uvals[1], 1.0);
        EXPECT_EQ(g.b.vvals[1], 1.0);
    }
    {
        // Quarter circle of radius 10 in u (rational quadratic), straight in v.
        const double w = std::sqrt(0.5);
        std::vector<double> net;
        for (int r = 0; r < 2; ++r) {
            const double z = 4.0 * r;
            // The middle point is the corner where the end tangents meet. Its weight cos 45
            // degrees makes the quadratic an exact quarter circle. Coordinates are stored without
            // being multiplied by the weight. The second row repeats the arc at z = 4.
            net.insert(net.end(), {10, 0, z, 1, 10, 10, z, w, 0, 10, z, 1});
        }
        // Each knot vector holds degree + control points - 1 values: 2 + 3 - 1 = 4 in u and 1 + 2
        // - 1 = 2 in v.
        const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
        TestBlock blk(1);
        blk.put(0, GCO_PSURFACE, create_psurface(802, 2, 1, 3, 2, net.data(), 0.0, uk, vk, zero, 0, 0, 1, 0, 0, 0, 0));
        GridBlock g(GCO_PSURFACE);
        ASSERT_EQ(psurf_segment_distribution(blk.slots(), 0, &g.b, 0.01), 0);
        EXPECT_EQ(g.b.nvvals, 2);
        // The parameter of a rational quadratic is not proportional to the angle, so the count is
        // held only to within 2 of the 19 values that equal arcs would give.
        EXPECT_NEAR(g.b.nuvals, 19, 2);   // a quarter of radius 10 at 0.01 takes 18 chords
        expect_increasing(g.b.uvals, g.b.nuvals);
        EXPECT_DOUBLE_EQ(g.b.uvals[0], 0.0);
        EXPECT_DOUBLE_EQ(g.b.uvals[g.b.nuvals - 1], 1.0);
    }
}

TEST_F(GridLines, BadSurfacesFailWithTheirMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        TestBlock blk(1);
        blk.put(0, GCO_SREVOLUTION,
                surftest::srevolution_with(surftest::string_generator({nan, 0, 0, 10, 0, 5}), {0, 0, 0, 0, 0, 1}));
        GridBlock g(GCO_SREVOLUTION);
        EXPECT_EQ(srev_segment_distribution(blk.slots(), 0, &g.b, 0.01), -1);
        EXPECT_NE(log().find("Failure to evaluate points for generator curve of srev"), std::string::npos);
    }
    {
        TestBlock blk(1);
        // The end angle is NaN, so the sweep of the arc, and with it the number of chords, is
        // undefined.
        gco_conic* bad = surftest::arc(0, 0, 0, 2.0, 0.0, nan);
        blk.put(0, GCO_TCYLINDER, surftest::tcylinder_with(surftest::generator_taking(GCO_CONIC, bad), 0.0, 1.0));
        GridBlock g(GCO_TCYLINDER);
        EXPECT_EQ(tcyl_segment_distribution(blk.slots(), 0, &g.b, 0.01), -1);
        EXPECT_NE(log().find("Failure to evaluate nsegs for generator curve of tcyl"), std::string::npos);
        // A failed count must leave nuvals at 0, because the GridBlock destructor would otherwise
        // try to free an array.
        EXPECT_EQ(g.b.nuvals, 0);
    }
    {
        TestBlock blk(1);
        gco_conic* bad = surftest::arc(0, 0, 0, 2.0, 0.0, nan);
        blk.put(0, GCO_RSURFACE,
                surftest::rsurface_with(0, surftest::generator_taking(GCO_CONIC, bad),
                                        surftest::string_generator({0, 0, 5, 3, 0, 5})));
        GridBlock g(GCO_RSURFACE);
        EXPECT_EQ(rsurf_segment_distribution(blk.slots(), 0, &g.b, 0.01), -1);
        EXPECT_NE(log().find("Failure to calculate segment distribution for rsurf"), std::string::npos);
    }
    {
        // A psurface whose net holds NaN: its iso curves cannot be counted.
        std::vector<double> net = {0, 0, 0, 1, nan, 0, 0, 1, 0, 3, 0, 1, 2, 3, 0, 1};
        const double uk[2] = {0, 1}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
        TestBlock blk(1);
        blk.put(0, GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0));
        GridBlock g(GCO_PSURFACE);
        // Only the return code is checked here, not a message.
        EXPECT_EQ(psurf_segment_distribution(blk.slots(), 0, &g.b, 0.01), -1);
    }
    {
        // Grids of zero spacing: no sweep round the axis, equal bounds.
        TestBlock blk(2);
        // Start and end angle are both 0.5, so the v values would all coincide. The cylinder in
        // slot 1 has the same flaw in its bounds, both 2.0.
        blk.put(0, GCO_SREVOLUTION,
                surftest::srevolution_with(surftest::arc_generator(0.0, 1.0), {20, 0, 0, 20, 0, 1}, 0.5, 0.5));
        blk.put(1, GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, 1.0), 2.0, 2.0));
        GridBlock g(GCO_SREVOLUTION);
        EXPECT_EQ(srev_segment_distribution(blk.slots(), 0, &g.b, 0.01), -1);
        GridBlock t(GCO_TCYLINDER);
        // GridBlock selects slot 0, which holds the surface of revolution here, so the block has
        // to be pointed at the cylinder.
        t.b.surfid = 1;
        EXPECT_EQ(tcyl_segment_distribution(blk.slots(), 0, &t.b, 0.01), -1);
        EXPECT_EQ(t.b.nvvals, 0);
        // Accepts either outcome for u after the failure: no values at all, in which case the loop
        // does not run, or a proper increasing list.
        for (int k = 1; k < t.b.nuvals; ++k) EXPECT_GT(t.b.uvals[k], t.b.uvals[k - 1]);
    }
    {
        // A chord tolerance of zero gives no count at all.
        TestBlock blk(1);
        blk.put(0, GCO_SREVOLUTION,
                surftest::srevolution_with(surftest::arc_generator(0.0, 1.0), {20, 0, 0, 20, 0, 1}));
        GridBlock g(GCO_SREVOLUTION);
        // With no tolerance the step 2 acos(1 - 0 / r) is 0, and no finite number of steps covers
        // the arc.
        EXPECT_EQ(srev_segment_distribution(blk.slots(), 0, &g.b, 0.0), -1);
    }
}

TEST(GridCurveHelpers, ResampleAtIntegerSteps) {
    const double counts[] = {0.0, 0.5, 2.0, 3.0};
    const double params[] = {0.0, 1.0, 2.0, 4.0};
    // The call for 3 steps fills five entries, one beyond the value at count 3, so the array needs
    // that extra place. The extra entry repeats the last parameter.
    double out[5];
    resample_at_integer_steps(3, counts, params, 4, out);
    EXPECT_DOUBLE_EQ(out[0], 0.0);
    // The parameter is interpolated where the count reaches 1. That lies between counts 0.5 and
    // 2.0, a third of the way from parameter 1 to 2, so 1.333.
    EXPECT_DOUBLE_EQ(out[1], 1.0 + 0.5 / 1.5);
    EXPECT_DOUBLE_EQ(out[2], 2.0);
    EXPECT_DOUBLE_EQ(out[3], 4.0);   // the last count is 3
    EXPECT_DOUBLE_EQ(out[4], 4.0);
}

// Two spans of four quarters: a break in the middle keeps an integer count
// when the function is stretched.
TEST(GridCurveHelpers, StretchKeepsBreaksIntegerAndEndsOnTarget) {
    double counts[] = {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.5, 3};
    // A zero marks the ends of the spans, at indices 0, 4 and 8; the ones mark points inside a
    // span.
    const int32_t flags[] = {0, 1, 1, 1, 0, 1, 1, 1, 0};
    stretch_segment_count_function(2, 5.0, counts, flags);
    EXPECT_DOUBLE_EQ(counts[8], 5.0);
    // Plain scaling by 5 / 3 would move the break from 1 to 1.667. It has to land on a whole
    // number so that a grid line still falls on it.
    EXPECT_EQ(counts[4], std::floor(counts[4]));
    for (int i = 1; i <= 8; ++i) EXPECT_GT(counts[i], counts[i - 1]);
    double shrink[] = {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.5, 3};
    // Here the target lies below the present total of 3. Strict order matters in this direction
    // too, as it gives each whole count a single parameter.
    stretch_segment_count_function(2, 2.0, shrink, flags);
    EXPECT_DOUBLE_EQ(shrink[8], 2.0);
    for (int i = 1; i <= 8; ++i) EXPECT_GT(shrink[i], shrink[i - 1]);
}

TEST_F(GridLines, CurvePointsByType) {
    // A cubic pcurve: n + 1 points on the curve, parameters 0 .. 1 increasing.
    gco_pcurve* c = surftest::cubic_pcurve({0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1}, 2.0, 6.0);
    // Seven chords need eight points of three coordinates. The string below reuses the same
    // buffers for its three points.
    std::vector<double> pts(3 * 8), t(8);
    ASSERT_EQ(curve_points_by_type(c, GCO_PCURVE, 7, pts.data(), t.data()), 0);
    // The returned parameters are normalised, while the curve's own range is 2 to 6, as
    // curve_object_param_range reports further down.
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[7], 1.0);
    expect_increasing(t.data(), 8);
    EXPECT_NEAR(pts[0], 0.0, 1e-12);
    // Index 21 is the x of point 7, the end of the curve at its last control point.
    EXPECT_NEAR(pts[21], 4.0, 1e-12);
    double s = 0, e = 0;
    curve_object_param_range(c, GCO_PCURVE, &s, &e);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(e, 6.0);
    free_pcurve(&c);
    // A string: its first segment only.
    gco_string* str = surftest::string_through({0, 0, 0, 2, 0, 0, 2, 2, 0});
    ASSERT_EQ(curve_points_by_type(str, GCO_STRING, 2, pts.data(), t.data()), 0);
    // Two chords on the segment from (0, 0, 0) to (2, 0, 0) put the middle point at x = 1. Over
    // the whole string the middle would be the corner at x = 2, and the end would have y = 2.
    EXPECT_DOUBLE_EQ(pts[3], 1.0);
    EXPECT_DOUBLE_EQ(pts[6], 2.0);
    EXPECT_DOUBLE_EQ(pts[7], 0.0);
    free_string(&str);
    int dummy = 0;
    // A surface type is not a curve, and the answer is 1, not the -1 of a failed evaluation.
    EXPECT_EQ(curve_points_by_type(&dummy, GCO_PSURFACE, 2, pts.data(), t.data()), 1);
    // s and e still hold 2 and 6 from the pcurve, so the checks show that the fallback range 0 to
    // 1 is really written.
    curve_object_param_range(&dummy, GCO_PSURFACE, &s, &e);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 1.0);
}

// The extension of a face's surface to its bounds, stopping at a pole.
TEST_F(GridLines, SurfaceExtendedToTheFaceButNotPastAPole) {
    {
        // Tabulated cylinder along an arc of 0 .. 1 rad; the face runs to 1.2.
        TestBlock blk(2);
        blk.put(0, GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, 1.0), 0.0, 1.0));
        blk.put(1, GCO_FACE, face_test::face_with(0, {{{0, 1}, {0, 1}}}));
        auto* f = static_cast<gco_face*>(blk[1].entity);
        // The two lines run there and back between the same corners, so the face covers u 0.2 to
        // 1.2 and v 0.1 to 0.9.
        create_uv_line(0.2, 0.1, 1.2, 0.9, &f->curvelist[0]);
        create_uv_line(1.2, 0.9, 0.2, 0.1, &f->curvelist[1]);
        ASSERT_EQ(extend_surface_to_face_domain(blk.slots(), 1), 0);
        const auto* s = static_cast<const gco_tcylinder*>(blk[0].entity);
        const auto* arc = static_cast<const gco_conic*>(s->generator->object);
        // The face starts at 0.2, inside the arc, so this end stays. The other end moves past the
        // face's bound by a margin of 5e-5.
        EXPECT_DOUBLE_EQ(arc->start_angle, 0.0);
        EXPECT_NEAR(arc->end_angle, 1.2 + 5e-5, 1e-12);
    }
    {
        // Surface of revolution whose generator starts on the axis: a pole
        // at the start of u, which the face's bound below it does not move.
        TestBlock blk(2);
        blk.put(0, GCO_SREVOLUTION,
                surftest::srevolution_with(surftest::string_generator({0, 0, 0, 5, 0, 5}), {0, 0, 0, 0, 0, 1}, 0.0, 1.0));
        blk.put(1, GCO_FACE, face_test::face_with(0, {{{0, 1}, {0, 1}}}));
        auto* f = static_cast<gco_face*>(blk[1].entity);
        create_uv_line(-0.1, 0.1, 0.5, 0.9, &f->curvelist[0]);
        create_uv_line(0.5, 0.9, -0.1, 0.1, &f->curvelist[1]);
        ASSERT_EQ(extend_surface_to_face_domain(blk.slots(), 1), 0);
        const auto* s = static_cast<const gco_srevolution*>(blk[0].entity);
        const auto* g = static_cast<const gco_string*>(s->generator->object);
        // Following the line to u = -0.1 would put the start at (-0.5, 0, -0.5), across the axis.
        // It must stay exactly on the axis.
        EXPECT_EQ(g->sections[0].points[0], 0.0);
        EXPECT_EQ(g->sections[0].points[2], 0.0);
    }
}

TEST(GridSurfacePeriod, OpenDirectionIsNotExtended) {
    const std::vector<double> net = {0, 0, 0, 1, 2, 0, 0, 1, 0, 3, 0, 1, 2, 3, 0, 1};
    const double uk[2] = {0, 1}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
    gco_psurface* s = create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0);
    // The patch is a flat rectangle whose opposite edges do not meet, so there is no period to
    // extend by. The refusal must also leave the net untouched, still with two columns.
    EXPECT_EQ(periodic_psurface_extend(s, 1, 1), -1);
    EXPECT_EQ(periodic_psurface_extend(s, 3, 1), -1);
    EXPECT_EQ(s->ncols, 2);
    free_psurface(&s);
}

}  // namespace
