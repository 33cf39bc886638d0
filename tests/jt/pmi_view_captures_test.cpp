// Tests of view captures: the camera frame and its up reference, axis
// snapping, the recomputed eye, the camera target and clip plane, the
// capture list's life, and damaged view attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jt/pmi_view_test_support.h"
#include "jt/pmi_writers.h"

namespace {

// Adds nothing of its own: the part, the block b and the helpers that add views and attributes
// come from the base fixture, and the separate name only groups these tests.
class ViewCaptureTest : public PmiViewTest {};

TEST_F(ViewCaptureTest, AViewAlongTheModelYAxisTakesTheZAxisAsUp) {
    const double x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, mz[3] = {0, 0, -1};
    // yvec z: V = z x x = (0, 1, 0); yvec -z: V = (0, -1, 0).
    const int32_t a = add_view("A", x, z);
    const int32_t c = add_view("C", x, mz);
    text_attr(a, 30312, "Capture");
    text_attr(c, 30312, "Capture");
    // The return value is the zero-based place in capture_list, and the getters below take that
    // same index.
    EXPECT_EQ(add_view_capture(part_, &b.block, a), 0);
    EXPECT_EQ(add_view_capture(part_, &b.block, c), 1);
    EXPECT_EQ(written().find("View issues"), std::string::npos) << written();
    // The first three values are the direction and the fourth is an angle in degrees. Its sign is
    // ignored below, as 180 and -180 are the same half turn.
    const double* e = capture_list->getEyeDirection(0);
    EXPECT_NEAR(e[0], 0, 1e-12);
    EXPECT_NEAR(e[1], 1, 1e-12);
    EXPECT_NEAR(e[2], 0, 1e-12);
    // Up (0, 0, -1) against y (0, 0, 1): half a turn.
    EXPECT_NEAR(std::fabs(e[3]), 180.0, 1e-9);
    const double* f = capture_list->getEyeDirection(1);
    EXPECT_NEAR(f[1], -1, 1e-12);
    // Up (0, 0, 1) along y (0, 0, -1): half a turn too.
    EXPECT_NEAR(std::fabs(f[3]), 180.0, 1e-9);
    // Any other view says so at info level.
    const int32_t other = add_view("O");
    add_view_capture(part_, &b.block, other);
    EXPECT_NE(written().find("View issues " + std::to_string(other) + "\n"), std::string::npos);
}

TEST_F(ViewCaptureTest, AxisSnappingOnlyWithTheOption) {
    // Each component lies within 0.01 of 0 or 1, so the vector becomes exactly (0, 0, 1). The sign
    // survives, as -0.99999 below turns into -1. With 0.7 no axis is near enough: the result is 0
    // and the vector stays untouched.
    const double x[3] = {0.005, 0.0, 0.99999};
    double v[3] = {x[0], x[1], x[2]};
    EXPECT_EQ(snap_vector_to_axis(v, 0.01), 1);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 1.0);
    double w[3] = {-0.99999, 0.001, 0.0};
    EXPECT_EQ(snap_vector_to_axis(w, 0.01), 1);
    EXPECT_EQ(w[0], -1.0);
    double u[3] = {0.7, 0.7, 0.0};
    EXPECT_EQ(snap_vector_to_axis(u, 0.01), 0);
    EXPECT_EQ(u[0], 0.7);

    const double y[3] = {0, 1, 0};
    const int32_t id = add_view("S", x, y);
    text_attr(id, 30312, "Capture");
    // The search below starts at this offset, so only what the next capture writes counts.
    const size_t before = written().size();
    // Capture 0 is taken with the tolerance not yet set. Its direction y x x is (0.99999, 0,
    // -0.005) before normalising, so the third component stays off zero. The same view is captured
    // again below as number 1, with snapping on.
    add_view_capture(part_, &b.block, id);
    EXPECT_EQ(written().find("snapped to", before), std::string::npos);
    run_options.view_axis_tol = 0.01;
    add_view_capture(part_, &b.block, id);
    EXPECT_NE(written().find("snapped to 0.000000 0.000000 1.000000 \n"), std::string::npos) << written();
    // Snapped x (0, 0, 1) and y (0, 1, 0): V = y x x = (1, 0, 0) exactly.
    const double* e = capture_list->getEyeDirection(1);
    EXPECT_EQ(e[0], 1.0);
    EXPECT_EQ(e[1], 0.0);
    EXPECT_EQ(e[2], 0.0);
    // Unsnapped, only normalised: not exactly on the axis.
    EXPECT_NE(capture_list->getEyeDirection(0)[2], 0.0);
}

TEST_F(ViewCaptureTest, AFortyFiveDegreeViewPutsTheEyeHalfADiagonalFromTheCentre) {
    const int32_t id = add_view("V");
    text_attr(id, 30312, "View");
    double_attr(id, 30307, 45.0);
    ASSERT_EQ(add_view_capture(part_, &b.block, id), 0);
    const double centre[3] = {5, 10, 15};
    // The model box has its centre at (5, 10, 15) and sides of 10, 20 and 30, so the diagonal is
    // about 37.42. The eye distance is half of that divided by the tangent of the view angle; tan
    // 45 is 1, which leaves about 18.71 and puts the eye at z = 33.71.
    const double diagonal = std::sqrt(10.0 * 10 + 20 * 20 + 30 * 30);
    EXPECT_NEAR(distance(capture_list->getEyePosition(0), centre), diagonal / 2, 1e-9);
    const double* t = capture_list->getTargetPoint(0);
    EXPECT_NEAR(distance(t, centre), 0.0, 1e-12);
    // The eye lies back along the view direction (0, 0, -1).
    EXPECT_NEAR(capture_list->getEyePosition(0)[2], 15 + diagonal / 2, 1e-9);
    EXPECT_NE(written().find("Recomputing eye_origin and camera target for Model View V\n"), std::string::npos);
}

TEST_F(ViewCaptureTest, AnUnreadableViewAngleTakesFifteenDegrees) {
    const double centre[3] = {5, 10, 15};
    const double half = std::sqrt(10.0 * 10 + 20 * 20 + 30 * 30) / 2;
    // atan(1) / 45 is one degree in radians. The expected distance is 18.71 / tan 15, about 69.82,
    // far enough from the 18.71 of a 45 degree view to show when a damaged value was used after
    // all.
    const double at15 = half / std::tan(15.0 * std::atan(1.0) / 45.0);
    // No value, two values, a text, zero, 180 degrees, a negative angle.
    for (int variant = 0; variant < 6; ++variant) {
        SCOPED_TRACE(variant);
        // Empties the list so that each variant is capture 0. The new view for each round keeps
        // the attributes of earlier variants out.
        clear_capture_list();
        const int32_t id = add_view("V");
        if (variant == 0) {
            const double none[1] = {0};
            add_double_arr_attribute_k_u(b.block.gco_data, id, 30307, "A", 1, none, ATTR_KNOWN);
            int row = -1;
            ASSERT_EQ(find_attribute_by_key(b.block.gco_data, id, 30307, &row), 0);
            // The row keeps its cell but counts no value.
            b.block.gco_data[id].attributes->attributes[row].num_values = 0;
        }
        if (variant == 1) {
            // The first value alone would be a usable angle, but a row with more than one value is
            // not taken as an angle. The text "45" below is not converted to a number either.
            const double two[2] = {45, 60};
            add_double_arr_attribute_k_u(b.block.gco_data, id, 30307, "A", 2, two, ATTR_KNOWN);
        }
        if (variant == 2) text_attr(id, 30307, "45");
        // The tangent of 0 is 0 and that of 180 degrees nearly so; dividing by it would give an
        // infinite or huge distance, and a negative angle would move the eye to the other side of
        // the centre.
        if (variant == 3) double_attr(id, 30307, 0.0);
        if (variant == 4) double_attr(id, 30307, 180.0);
        if (variant == 5) double_attr(id, 30307, -30.0);
        ASSERT_EQ(add_view_capture(part_, &b.block, id), 0);
        const double d = distance(capture_list->getEyePosition(0), centre);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_NEAR(d, at15, 1e-6);
    }
}

TEST_F(ViewCaptureTest, ShownAnnotationsGiveTheBoxOfTheirTexts) {
    dimension2* d = make_dimension(9, true, 2.0, 0, {100, 200, 300});
    add_line(d, 0, 100, 0, 110, 0);
    const int32_t note = add(d);
    const int32_t id = add_view("V");
    int_attr(id, 30301, note);
    // Both rows carry the same key, one per annotation. The bad id is reported and passed over
    // without losing the box of the good one.
    int_attr(id, 30301, 9999);   // names no entity: left out
    add_view_capture(part_, &b.block, id);
    EXPECT_NE(written().find("PMI x,y,z extents in absolute coords"), std::string::npos) << written();
    EXPECT_NE(written().find("Associated PMI 9999 is invalid\n"), std::string::npos);
    const double* t = capture_list->getTargetPoint(0);
    EXPECT_GT(t[0], 50.0);   // near the annotation, far from the model box's centre
}

TEST_F(ViewCaptureTest, ACaptureWithItsOwnCameraKeepsOriginAndTarget) {
    const double origin[3] = {1, 2, 3};
    const int32_t id = add_view("C", nullptr, nullptr, origin);
    text_attr(id, 30312, "Capture");
    // Together with the origin given to add_view and the target point below, this camera is taken
    // over as stored, so the checks can compare exactly.
    text_attr(id, 30305, "3DConicCamera");
    point_attr(id, "CAMERA_TARGET", 4, 5, 6);
    point_attr(id, "CLIP_PLANE_ORG", 7, 8, 9);
    point_attr(id, "CLIP_PLANE_NORM", 0, 0, 1);
    ASSERT_EQ(add_view_capture(part_, &b.block, id), 0);
    EXPECT_EQ(capture_list->getEyePosition(0)[0], 1.0);
    EXPECT_EQ(capture_list->getTargetPoint(0)[2], 6.0);
    EXPECT_EQ(capture_list->hasClipPlane(0), 1);
    EXPECT_EQ(capture_list->getClipOrigin(0)[1], 8.0);
    EXPECT_EQ(capture_list->getClipNormal(0)[2], 1.0);
    EXPECT_EQ(capture_list->getViewGcoId(0), id);
    // With the forced recalculation the camera is recomputed all the same.
    run_options.view_calc = 2;
    // Captures the same view a second time, as number 1, so capture 0 with the stored camera stays
    // in the list beside it.
    add_view_capture(part_, &b.block, id);
    EXPECT_NE(capture_list->getTargetPoint(1)[2], 6.0);
}

TEST_F(ViewCaptureTest, AMissingTargetOrHalfAClipPlaneLeavesDefaults) {
    const int32_t id = add_view("M");
    text_attr(id, 30312, "Capture");
    point_attr(id, "CLIP_PLANE_ORG", 7, 8, 9);
    // A named point of two values is not a point.
    const double two[2] = {1, 2};
    // The name matches but the value count does not, so only the origin of the plane remains. A
    // clip plane needs both points, and hasClipPlane stays 0.
    add_double_arr_attribute_k_u(b.block.gco_data, id, 444445, "CLIP_PLANE_NORM", 2, two, ATTR_KNOWN);
    add_view_capture(part_, &b.block, id);
    EXPECT_NE(written().find("Warning! No Camera Target found for Model View M\n"), std::string::npos);
    EXPECT_EQ(capture_list->getTargetPoint(0)[0], 0.0);
    EXPECT_EQ(capture_list->hasClipPlane(0), 0);
}

TEST_F(ViewCaptureTest, OnlyLiveViewsAreCapturedAndAConsumedListStartsAgain) {
    // A live entity, but not a view, so its kind alone has it refused. The two ids after it lie
    // outside the block on either side.
    const int32_t note = add(make_dimension(9));
    EXPECT_EQ(add_view_capture(part_, &b.block, note), -1);
    EXPECT_EQ(add_view_capture(part_, &b.block, -3), -1);
    EXPECT_EQ(add_view_capture(part_, &b.block, 100000), -1);
    const int32_t gone = add_view("G");
    // Setting he_id to -1 is enough to make an existing view count as gone.
    b.block.gco_data[gone].he_id = -1;
    EXPECT_EQ(add_view_capture(part_, &b.block, gone), -1);
    ASSERT_NE(capture_list, nullptr);
    // Refused calls leave a list behind that holds no record, so the next accepted view still gets
    // index 0.
    EXPECT_EQ(capture_list->getCount(), 0);
    const int32_t a = add_view("A");
    const int32_t c = add_view("B");
    EXPECT_EQ(add_view_capture(part_, &b.block, a), 0);
    EXPECT_EQ(add_view_capture(part_, &b.block, c), 1);
    // Writing the views marks the list as done, and a second call finds nothing to write and
    // returns -1. The next add_view_capture then starts a fresh list: its index is 0 again and the
    // count is 1, not 3.
    EXPECT_GT(put_model_views(part_, &b.block), 0);
    EXPECT_EQ(capture_list->done, 1);
    EXPECT_EQ(put_model_views(part_, &b.block), -1);
    EXPECT_EQ(add_view_capture(part_, &b.block, c), 0);
    EXPECT_EQ(capture_list->getCount(), 1);
}

TEST_F(ViewCaptureTest, RecordsOutsideTheListAreNotFound) {
    capture_list = new CaptureList();
    // On an empty list even index 0 is out of range. Setters and integer getters answer with -1
    // and pointer getters with null, so a caller must check the pointer before reading components
    // from it.
    EXPECT_EQ(capture_list->setEyePosition(0, 1, 2, 3), -1);
    EXPECT_EQ(capture_list->getViewGcoId(0), -1);
    EXPECT_EQ(capture_list->getName(0), nullptr);
    EXPECT_EQ(capture_list->getEyeDirection(-1), nullptr);
    EXPECT_NE(written().find("Capture 0 not found ...\n"), std::string::npos);
}

}  // namespace
