// Planes and axes of contour primitives: plane frames from primitive axes,
// the limit lengths of a linear sweep, the rotation axis check with its
// correction of the plane, and the preparation of a rotation profile for
// closing through the axis.
#include "geometry/contour_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_test_support.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;

constexpr double kCplPi = 3.14159265358979323846;

// The functions under test read the global run_options and read_status and write their messages to
// the progress file. The fixture saves these globals, gives each test the same starting values
// with messages switched on, and puts the old values back afterwards, so no test depends on the
// one before.
class ContourPlanes : public ::testing::Test {
protected:
    void SetUp() override {
        saved_errors_ = run_options.errors;
        saved_info_ = run_options.info;
        saved_units_ = run_options.units;
        saved_read_status_ = read_status;
        run_options.errors = 1;
        run_options.info = 1;
        run_options.units = 1.0;
        read_status = 0;
        // Opened last, after the globals are saved: a failure here skips the test body, but
        // TearDown still runs and needs valid saved values to restore.
        ASSERT_TRUE(progress_.open("contour_planes_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.errors = saved_errors_;
        run_options.info = saved_info_;
        run_options.units = saved_units_;
        read_status = saved_read_status_;
    }
    // Returns the text written so far in the whole test, not just by the last call. A message from
    // an early case of a loop can therefore be checked after the loop, and a search may also match
    // an earlier call's message.
    std::string log() const { return progress_.written(); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

private:
    int32_t saved_errors_ = 0, saved_info_ = 0, saved_read_status_ = 0;
    double saved_units_ = 1.0;
    TestProgressFile progress_;
};

// Plane axes of origin o and vectors u, v (interleaved by coordinate).
std::vector<double> cpl_axes(const double o[3], const double u[3], const double v[3]) {
    // Interleaved means that entries 0, 3 and 6 hold the origin, 1, 4 and 7 hold u, and 2, 5 and 8
    // hold v. The 12-number frames are laid out differently: origin, u, v and normal follow each
    // other as whole triples.
    return {o[0], u[0], v[0], o[1], u[1], v[1], o[2], u[2], v[2]};
}

// A frame at height z over the xy plane, normal +z.
std::vector<double> cpl_level_frame(double z) { return {0, 0, z, 1, 0, 0, 0, 1, 0, 0, 0, 1}; }

void cpl_expect_vec(const double* got, const std::vector<double>& want, double tol = 1e-12) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[static_cast<size_t>(k)], tol) << "component " << k;
}

// A two-point string in the xy plane.
gco_string* cpl_line(double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return create_string(301, 2, p, 304);
}

// A straight two-point pcurve from a to b stored relative to origin o.
gco_pcurve* cpl_line_pcurve(const double a[3], const double b[3], const double o[3]) {
    // The origin is subtracted here and passed along as o, so the curve still runs from a to b in
    // model space. Each point carries weight 1. The knot vector leaves out the outermost knots: 2
    // points + degree 1 - 1 = 2 knots.
    return curve_test::nurbs(1, {a[0] - o[0], a[1] - o[1], a[2] - o[2], 1, b[0] - o[0], b[1] - o[1], b[2] - o[2], 1},
                             {0, 1}, 0, nullptr, o);
}

// Serves as an origin and, in the degenerate direction test, as an axis direction without length.
const double kCplZero[3] = {0, 0, 0};
const double kCplAlongX[3] = {1, 0, 0};
// The xy plane with u = x, v = y, normal z.
const double kCplPlane[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

// ---- plane_from_axes ---------------------------------------------------------------------

TEST_F(ContourPlanes, FrameFromAxesMakesVPerpendicularAndTheNormalTheirProduct) {
    // v leans towards u: taking out its part along u, (1,0,0), leaves (0,1,0), and u x v then
    // gives the normal (0,0,1). The origin passes through unchanged.
    const double o[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {1, 1, 0};
    const std::vector<double> axes = cpl_axes(o, u, v);
    double frame[12];
    ASSERT_EQ(plane_from_axes(axes.data(), frame), 0);
    cpl_expect_vec(frame, {1, 2, 3});
    cpl_expect_vec(frame + 3, {1, 0, 0});
    cpl_expect_vec(frame + 6, {0, 1, 0});
    cpl_expect_vec(frame + 9, {0, 0, 1});
}

TEST_F(ContourPlanes, DegenerateAxesAreReported) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double u[3], v[3];
        int result;
    };
    // The first two rows bracket the length limit: 0.003 squared is 9e-6 and fails, 0.004 squared
    // is 1.6e-5 and passes. In the third row nothing remains of v once its part along u is
    // removed, so there is no normal.
    const Case cases[] = {
        {{0.003, 0, 0}, {0, 1, 0}, -1},  // |u|^2 below 1e-5
        {{0.004, 0, 0}, {0, 1, 0}, 0},   // just above
        {{1, 0, 0}, {2, 0, 0}, -1},      // parallel
        {{1, 0, 0}, {0, nan, 0}, -1},    // not a number
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.u[0]);
        const std::vector<double> axes = cpl_axes(kCplZero, k.u, k.v);
        double frame[12] = {};
        EXPECT_EQ(plane_from_axes(axes.data(), frame), k.result);
    }
    // Checked once after the loop, so this shows that at least one of the refused cases wrote the
    // message, not that each did.
    EXPECT_NE(log().find("Degenerate plane defined\n"), std::string::npos) << log();
}

// ---- sweep_limits ------------------------------------------------------------------------------

TEST_F(ContourPlanes, LimitPlanesAreOrderedByLengthAlongTheSweep) {
    const std::vector<double> contour = cpl_level_frame(0);
    // The limits are given in the wrong order on purpose. sweep_limits edits both frames in place,
    // so the planes must change places together with their lengths, or lengths[0] would no longer
    // belong to first.
    std::vector<double> first = cpl_level_frame(20), second = cpl_level_frame(-10);
    double direction[3] = {0, 0, 1}, lengths[2];
    // Starts at a value that is neither 0 nor 1, so the check below proves that the call wrote the
    // flag.
    int32_t parallel = -1;
    ASSERT_EQ(sweep_limits(contour.data(), first.data(), second.data(), direction, lengths, &parallel), 0);
    EXPECT_DOUBLE_EQ(lengths[0], -10);
    EXPECT_DOUBLE_EQ(lengths[1], 20);
    EXPECT_EQ(parallel, 1);
    EXPECT_EQ(first, cpl_level_frame(-10));
    EXPECT_EQ(second, cpl_level_frame(20));
}

TEST_F(ContourPlanes, SweepDirectionIsTurnedToTheNormalAndLengthsMeasuredAlongIt) {
    // Direction against the normal, at 45 degrees; the second limit plane's
    // normal points down (its v and normal are turned, then it takes the
    // contour's axes).
    const std::vector<double> contour = cpl_level_frame(0);
    std::vector<double> first = cpl_level_frame(5);
    std::vector<double> second = {0, 0, 10, 1, 0, 0, 0, -1, 0, 0, 0, -1};
    // The dot product with the normal (0,0,1) is negative, so the direction is reversed before
    // measuring. Lengths run along the slanted sweep, not along the normal: a plane at height 5 is
    // reached after 5 / cos 45 = 5 * sqrt(2), about 7.07.
    double direction[3] = {-std::sqrt(0.5), 0, -std::sqrt(0.5)}, lengths[2];
    int32_t parallel = -1;
    ASSERT_EQ(sweep_limits(contour.data(), first.data(), second.data(), direction, lengths, &parallel), 0);
    cpl_expect_vec(direction, {std::sqrt(0.5), 0, std::sqrt(0.5)});
    EXPECT_NEAR(lengths[0], 5 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(lengths[1], 10 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(parallel, 1);
    // Exact comparison works because the axes are taken over from the contour and the origin stays
    // at height 10.
    EXPECT_EQ(second, cpl_level_frame(10));
}

TEST_F(ContourPlanes, TiltedLimitPlaneKeepsItsOwnAxes) {
    const std::vector<double> contour = cpl_level_frame(0);
    const double c = std::cos(kCplPi / 180), s = std::sin(kCplPi / 180);
    // Level frame turned by one degree about x: v becomes (0, c, s) and the normal (0, -s, c).
    // That is too far from the contour's normal to count as parallel, so the frame must come back
    // unchanged.
    const std::vector<double> tilted = {0, 0, 30, 1, 0, 0, 0, c, s, 0, -s, c};
    std::vector<double> first = cpl_level_frame(0), second = tilted;
    double direction[3] = {0, 0, 1}, lengths[2];
    int32_t parallel = -1;
    ASSERT_EQ(sweep_limits(contour.data(), first.data(), second.data(), direction, lengths, &parallel), 0);
    EXPECT_EQ(parallel, 0);
    EXPECT_EQ(second, tilted);
    // The tilt does not alter the length, since the sweep along z from the contour's origin meets
    // the tilted plane exactly at its own origin, (0,0,30).
    EXPECT_DOUBLE_EQ(lengths[1], 30);
}

TEST_F(ContourPlanes, SweepInTheContourPlaneIsRefused) {
    const std::vector<double> contour = cpl_level_frame(0);
    std::vector<double> first = cpl_level_frame(0), second = cpl_level_frame(10);
    // The angle is measured from the normal, so the sweep rises just 0.005 degrees out of the
    // contour plane. Its part along the normal is cos(a), about 8.7e-5, and dividing by so small a
    // number would give huge lengths.
    const double a = 89.995 * kCplPi / 180;
    double lengths[2];
    int32_t parallel = 0;
    double direction[3] = {std::sin(a), 0, std::cos(a)};
    EXPECT_EQ(sweep_limits(contour.data(), first.data(), second.data(), direction, lengths, &parallel), -1);
    EXPECT_TRUE(logged("Sweep vector in plane of contour\n")) << log();
    // Ordered comparisons with NaN are false, so a plain "smaller than the limit" test would let
    // this direction through. It must be refused as well.
    double nan_direction[3] = {std::numeric_limits<double>::quiet_NaN(), 0, 1};
    EXPECT_EQ(sweep_limits(contour.data(), first.data(), second.data(), nan_direction, lengths, &parallel), -1);
}

// ---- check_rotation_axis ------------------------------------------------------------------

TEST_F(ContourPlanes, RotationAxisNearThePlaneMovesThePlaneOntoIt) {
    struct Case {
        double units, offset;  // model unit in mm, axis origin's height in model units
        bool reported;
    };
    // The reporting limit applies to millimetres, that is offset times units: 0.005 and 0.0003 *
    // 25.4 = 0.0076 pass silently, while 0.02 and 0.001 * 25.4 = 0.0254 are reported. The negative
    // offset shows that the side of the plane does not matter.
    const Case cases[] = {{1.0, 0.005, false},   {1.0, 0.02, true},   {1.0, -0.02, true},
                          {25.4, 0.0003, false}, {25.4, 0.001, true}, {0.05, 0.005, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.units) + " " + std::to_string(k.offset));
        run_options.units = k.units;
        // A reported case sets this to 1, which would otherwise carry over into the next row.
        read_status = 0;
        const double o[3] = {1, 1, 0}, u[3] = {2, 0, 0}, v[3] = {0, 3, 0};
        std::vector<double> axes = cpl_axes(o, u, v);
        // Also differs from the plane's origin in x and y, by 4 and 6. The correction must take
        // over just the height: origin (1,1,0) becomes (1,1,offset).
        const double axis_origin[3] = {5, 7, k.offset};
        // Returns 0 for reported offsets too: they are corrected and the run goes on, with
        // read_status as the sign that something was changed.
        ASSERT_EQ(check_rotation_axis(axis_origin, kCplAlongX, axes.data()), 0);
        EXPECT_EQ(read_status, k.reported ? 1 : 0);
        EXPECT_DOUBLE_EQ(axes[6], k.offset);  // origin z: the plane now holds the axis
        EXPECT_DOUBLE_EQ(axes[0], 1.0);
        EXPECT_DOUBLE_EQ(axes[3], 1.0);
    }
    EXPECT_TRUE(logged("Error: in rotational solid definition - axis is not in contour plane\n"));
    EXPECT_TRUE(logged("Error: is 0.020000 \n")) << log();
    EXPECT_TRUE(logged("Warning: only - continuing with corrected plane definition\n"));
}

TEST_F(ContourPlanes, RotationAxisAcrossThePlaneIsRefused) {
    const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    std::vector<double> axes = cpl_axes(kCplZero, u, v);
    const std::vector<double> before = axes;
    // Rises 0.02 per unit along x, a little over one degree. Shifting the plane cannot cure a
    // wrong direction, so unlike an offset this is refused, and the axes must stay untouched.
    const double slanted[3] = {1, 0, 0.02};
    EXPECT_EQ(check_rotation_axis(kCplZero, slanted, axes.data()), -1);
    EXPECT_EQ(axes, before);
    EXPECT_TRUE(logged("Error: in contour plane - axis is not parallel to plane\n")) << log();
    EXPECT_TRUE(logged("per unit axis\n")) << log();
    EXPECT_TRUE(logged("Invalid rotational solid\n")) << log();
    // The refusal is told by the return value alone; read_status is raised for a corrected plane,
    // not here.
    EXPECT_EQ(read_status, 0);
}

TEST_F(ContourPlanes, RotationAxisOfADegeneratePlaneOrDirectionIsRefused) {
    const double u[3] = {1, 0, 0}, flat[3] = {3, 0, 0}, v[3] = {0, 1, 0};
    // u and v are parallel, so the plane has no normal to test the axis against.
    std::vector<double> degenerate = cpl_axes(kCplZero, u, flat);
    EXPECT_EQ(check_rotation_axis(kCplZero, kCplAlongX, degenerate.data()), -1);
    EXPECT_TRUE(logged("Error: in contour plane - degenerate vectors\n")) << log();
    std::vector<double> axes = cpl_axes(kCplZero, u, v);
    EXPECT_EQ(check_rotation_axis(kCplZero, kCplZero, axes.data()), -1);
    EXPECT_TRUE(logged("Error: in rotational solid definition - degenerate axis direction\n")) << log();
}

// ---- curve_on_axis -----------------------------------------------------------------------------

TEST_F(ContourPlanes, OnlyTwoPointLinesLieOnTheAxis) {
    // Slot 5 is left empty on purpose: an id without an entity must give 0.
    TestBlock block(6);
    const double radial[3] = {0, -1, 0};
    const double tol = 0.001;
    // The ends lie on opposite sides of the axis, each 0.0005 off and so within tol. The next line
    // has one end on the axis and the other 0.002 off, which is enough to reject it.
    block.put(0, GCO_STRING, cpl_line(0, 0.0005, 4, -0.0005));
    block.put(1, GCO_STRING, cpl_line(0, 0, 4, 0.002));
    // All three points are on the axis, yet the answer is 0, because a string must have exactly
    // two points to count.
    const double three[9] = {0, 0, 0, 2, 0, 0, 4, 0, 0};
    block.put(2, GCO_STRING, create_string(301, 3, three, 304));
    // Far from the axis, so the pcurve is found on it only if its stored origin is added back to
    // its points.
    const double a[3] = {1, 0, 0}, b[3] = {3, 0, 0}, far_origin[3] = {10, 20, 30};
    block.put(3, GCO_PCURVE, cpl_line_pcurve(a, b, far_origin));
    // A half circle with both ends, (2,0) and (-2,0), on the axis: testing the end points alone
    // would wrongly accept it.
    block.put(4, GCO_CONIC, create_conic(200, kCplZero, 2.0, 0.0, kCplPi, curve_test::kIdentity));
    const int want[6] = {1, 0, 0, 1, 0, 0};
    for (int id = 0; id < 6; ++id) EXPECT_EQ(curve_on_axis(block.slots(), id, kCplZero, radial, tol), want[id]) << id;
}

// ---- close_rotation_profile ----------------------------------------------------------------

TEST_F(ContourPlanes, ClosedProfileIsOpenedAtItsCurveOnTheAxis) {
    // c0 (4,5)-(0,5), c1 (0,5)-(0,0), c2 (0,0)-(4,0) on the axis (a pcurve),
    // c3 (4,0)-(4,2), c4 (4,2)-(4,5).
    TestBlock block(5);
    block.put(0, GCO_STRING, cpl_line(4, 5, 0, 5));
    block.put(1, GCO_STRING, cpl_line(0, 5, 0, 0));
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, o[3] = {1, 1, 0};
    block.put(2, GCO_PCURVE, cpl_line_pcurve(a, b, o));
    block.put(3, GCO_STRING, cpl_line(4, 0, 4, 2));
    block.put(4, GCO_STRING, cpl_line(4, 2, 4, 5));
    int32_t ids[5] = {0, 1, 2, 3, 4}, count = 5, closed = 1;
    // The part along the plane normal is dropped and the rest brought to unit length: (3,0,0.5)
    // becomes (3,0,0), then (1,0,0). The caller's array is overwritten with the result.
    double direction[3] = {3, 0, 0.5}, closing[12];  // leaning out of the plane
    ASSERT_EQ(close_rotation_profile(block.slots(), ids, &count, &closed, kCplZero, direction, kCplPlane, closing), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(closed, 0);
    // The axis curve c2 goes, and the list is rotated to begin with the curve after it. The chain
    // stays connected: (4,0), (4,2), (4,5), (0,5), (0,0). The old fifth entry is past count and is
    // not checked.
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), (std::vector<int32_t>{3, 4, 0, 1}));
    cpl_expect_vec(direction, {1, 0, 0});
    // closing holds four points: the profile's start, its foot on the axis, the profile's end and
    // its foot. Here both ends already lie on the axis, so each point equals its foot.
    const std::vector<double> want = {4, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(closing[i], want[static_cast<size_t>(i)], 1e-12) << i;
}

TEST_F(ContourPlanes, ClosedProfileOffTheAxisIsLeftAsItIs) {
    TestBlock block(3);
    block.put(0, GCO_STRING, cpl_line(0, 1, 4, 1));
    block.put(1, GCO_STRING, cpl_line(4, 1, 2, 3));
    block.put(2, GCO_STRING, cpl_line(2, 3, 0, 1));
    int32_t ids[3] = {0, 1, 2}, count = 3, closed = 1;
    double direction[3] = {1, 0, 0};
    // Filler values, to show that closing is not written when the profile stays closed. Having no
    // curve on the axis is no error, so the call still returns 0.
    double closing[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    ASSERT_EQ(close_rotation_profile(block.slots(), ids, &count, &closed, kCplZero, direction, kCplPlane, closing), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(closing[0], 7.0);
}

TEST_F(ContourPlanes, OpenProfileLosesEndLinesOnTheAxisAndItsNearEndsGoOntoIt) {
    // An axis line, a polyline arc from (-2, 0.0004) over to (2, -0.0006), and
    // another axis line: both lines go, the arc's ends are moved onto the axis.
    TestBlock block(3);
    block.put(0, GCO_STRING, cpl_line(-5, 0, -2, 0));
    std::vector<double> arc;
    for (int i = 0; i <= 8; ++i) {
        const double t = kCplPi * (1 - i / 8.0);
        arc.insert(arc.end(), {2 * std::cos(t), 2 * std::sin(t), 0});
    }
    // Index 1 is y of the first point; size - 2 = 25 is y of the ninth. The small offsets stand
    // for ends that nearly touch the axis.
    arc[1] = 0.0004;
    arc[arc.size() - 2] = -0.0006;
    block.put(1, GCO_STRING, create_string(301, 9, arc.data(), 304));
    block.put(2, GCO_STRING, cpl_line(2, 0, 5, 0));
    int32_t ids[3] = {0, 1, 2}, count = 3, closed = 0;
    double direction[3] = {1, 0, 0}, closing[12];
    ASSERT_EQ(close_rotation_profile(block.slots(), ids, &count, &closed, kCplZero, direction, kCplPlane, closing), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], 1);
    // Read back from the block, because the ends are moved in the stored entity itself. Their x
    // stays and y becomes 0.
    const double* p = static_cast<gco_string*>(block[1].entity)->sections[0].points;
    EXPECT_NEAR(p[1], 0.0, 1e-15);
    EXPECT_NEAR(p[3 * 8 + 1], 0.0, 1e-15);
    // The closing points keep the end as it was before the move, next to its foot: (-2, 0.0004)
    // and (-2, 0). Reading the end after moving it would give the same point twice.
    cpl_expect_vec(closing, {-2, 0.0004, 0});
    cpl_expect_vec(closing + 3, {-2, 0, 0});
    cpl_expect_vec(closing + 6, {2, -0.0006, 0});
    cpl_expect_vec(closing + 9, {2, 0, 0});
}

TEST_F(ContourPlanes, OpenProfileEndingAboveItsStartIsRefused) {
    // Two lines out and back: both ends off the axis at the same axis position.
    TestBlock block(2);
    // The profile starts at (1,2) and ends at (1,5). Both have the foot (1,0), so the closing
    // piece along the axis would have no length.
    block.put(0, GCO_STRING, cpl_line(1, 2, 3, 4));
    block.put(1, GCO_STRING, cpl_line(3, 4, 1, 5));
    int32_t ids[2] = {0, 1}, count = 2, closed = 0;
    double direction[3] = {1, 0, 0}, closing[12];
    EXPECT_EQ(close_rotation_profile(block.slots(), ids, &count, &closed, kCplZero, direction, kCplPlane, closing), -1);
    EXPECT_TRUE(logged("Error: in open contour closure - end points coincident\n")) << log();
    EXPECT_TRUE(logged("Invalid rotational solid\n")) << log();
}

TEST_F(ContourPlanes, ProfileWithNothingOffTheAxisOrAnAxisAcrossThePlaneIsRefused) {
    TestBlock block(1);
    // The only curve lies on the axis and is dropped as an end line, which leaves nothing to
    // rotate.
    block.put(0, GCO_STRING, cpl_line(0, 0, 4, 0));
    int32_t ids[1] = {0}, count = 1, closed = 0;
    double direction[3] = {1, 0, 0}, closing[12];
    EXPECT_EQ(close_rotation_profile(block.slots(), ids, &count, &closed, kCplZero, direction, kCplPlane, closing), -1);
    EXPECT_TRUE(logged("no curve left off the axis")) << log();
    // count is both input and output, so it is set again after the refused call.
    count = 1;
    // Along the plane normal: removing that part leaves a zero vector, which gives no axis
    // direction in the plane.
    double normal[3] = {0, 0, 1};
    EXPECT_EQ(close_rotation_profile(block.slots(), ids, &count, &closed, kCplZero, normal, kCplPlane, closing), -1);
    EXPECT_TRUE(logged("axis is normal to contour plane")) << log();
}
