// Text block size and text box of V4 dimensions: the box of placed runs
// (value, suffix with its gap, a wider text above, tolerances, fractions,
// the turned text, the runs each extent mode and line selection leave out),
// the block size of plain values, texts and a zero gap, and the refusals of
// the text engine's placement while it is not there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_text_box.h"

namespace {

DimTextPlacedRun box_run(int kind, double w, double h, double x = 0.0, double y = 0.0, int dual = 0,
                     double angle = 0.0) {
    DimTextPlacedRun r;
    r.kind = kind;
    r.width = w;
    r.height = h;
    r.x = x;
    r.y = y;
    r.dual = dual;
    r.angle = angle;
    return r;
}

void box_expect_corners(const DimTextBox& b, const std::vector<double>& c) {
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(b.corners[i], c[i], 1e-8) << "corner value " << i;
}

TEST(DimTextBoxRuns, SingleValue) {
    DimTextBox b;
    build_dim_text_box({box_run(1, 10, 3.5)}, 2, 0, 0.0, &b);
    box_expect_corners(b, {-5, 1.75, -5, -1.75, 5, -1.75, 5, 1.75});
    EXPECT_NEAR(b.centre[0], 0.0, 1e-12);
    EXPECT_NEAR(b.centre[1], 0.0, 1e-12);
    EXPECT_NEAR(b.direction[0], 1.0, 1e-12);
    EXPECT_NEAR(b.direction[1], 0.0, 1e-12);
}

TEST(DimTextBoxRuns, SuffixWithItsGap) {
    DimTextBox b;
    build_dim_text_box({box_run(1, 10, 3.5), box_run(16, 4, 3.5, 7, 0)}, 2, 0, 1.0, &b);
    box_expect_corners(b, {-5, 1.75, -5, -1.75, 10, -1.75, 10, 1.75});
}

TEST(DimTextBoxRuns, WiderTextAboveWidensBothSides) {
    DimTextBox b;
    build_dim_text_box({box_run(1, 10, 2), box_run(9, 14, 2, 0, 6)}, 3, 0, 0.0, &b);
    // Half the difference on each side; three heights up.
    box_expect_corners(b, {-7, 7, -7, -1, 7, -1, 7, 7});
}

TEST(DimTextBoxRuns, PrefixAndBeforeExtendTheStart) {
    DimTextBox b;
    build_dim_text_box({box_run(1, 10, 2), box_run(15, 2, 2), box_run(7, 3, 4)}, 3, 0, 0.5, &b);
    // Prefix 2 + gap 0.5 and before-text 3 on the start side; the before-text
    // is taller by 2: one up, one down.
    box_expect_corners(b, {-10.5, 2, -10.5, -2, 5, -2, 5, 2});
}

TEST(DimTextBoxRuns, ToleranceColumn) {
    DimTextBox b;
    build_dim_text_box({box_run(1, 10, 2), box_run(2, 3, 1.4), box_run(3, 4, 1.4)}, 2, 0, 0.0, &b);
    // Column 4 wide; stacked 1.25 x 2.8 = 3.5 high, 0.75 above and below.
    box_expect_corners(b, {-5, 1.75, -5, -1.75, 9, -1.75, 9, 1.75});
}

TEST(DimTextBoxRuns, FractionAnchor) {
    DimTextBox b;
    build_dim_text_box({box_run(401, 2, 2, 0, 1.25), box_run(501, 2, 2, 0, -1.25)}, 2, 0, 0.0, &b);
    box_expect_corners(b, {-1, 2.25, -1, -2.25, 1, -2.25, 1, 2.25});
}

TEST(DimTextBoxRuns, TurnedText) {
    DimTextBox b;
    build_dim_text_box({box_run(1, 10, 4, 0, 0, 0, 90.0)}, 2, 0, 0.0, &b);
    // x points up, y to the left.
    box_expect_corners(b, {-2, -5, 2, -5, 2, 5, -2, 5});
    EXPECT_NEAR(b.direction[1], 1.0, 1e-9);
}

TEST(DimTextBoxRuns, ExtentModesAndLineSelection) {
    const std::vector<DimTextPlacedRun> runs = {box_run(1, 10, 2), box_run(7, 4, 2), box_run(1, 6, 2, 20, 0, 1)};
    DimTextBox b;
    // Mode 2 leaves the before-text out; selection 3 the dual run.
    build_dim_text_box(runs, 2, 3, 0.0, &b);
    box_expect_corners(b, {-5, 1, -5, -1, 5, -1, 5, 1});
    // Mode 3 keeps the before-text.
    build_dim_text_box(runs, 3, 3, 0.0, &b);
    box_expect_corners(b, {-9, 1, -9, -1, 5, -1, 5, 1});
    // Selection 4: the dual run alone.
    build_dim_text_box(runs, 3, 4, 0.0, &b);
    box_expect_corners(b, {17, 1, 17, -1, 23, -1, 23, 1});
    // Mode 4 leaves values out: no anchor, an empty box.
    build_dim_text_box(runs, 4, 0, 0.0, &b);
    box_expect_corners(b, {0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(DimTextBoxRuns, SeparatorOnlyInModesFiveAndSix) {
    const std::vector<DimTextPlacedRun> runs = {box_run(1, 10, 2), box_run(117, 1, 2)};
    DimTextBox b;
    build_dim_text_box(runs, 2, 0, 0.0, &b);
    EXPECT_NEAR(b.corners[6], 5.0, 1e-9);
    build_dim_text_box(runs, 5, 0, 0.0, &b);
    EXPECT_NEAR(b.corners[6], 5.0 + 1 + 2 * 0.857, 1e-9);
}

using TextBoxTest = AnnotationTest;

CatiaAnnotation box_distance(double value, double height = 3.5) {
    CatiaAnnotation a;
    a.doubles.assign(7, 0.0);
    a.floats.assign(30, 0.0);
    a.shorts.assign(8, 0);
    a.param_bytes.assign(80, 0);
    CatiaAnnotationValue v;
    v.value = value;
    v.precision = 0.1;
    a.values = {v};
    a.text_scale = height;
    return a;
}

double box_width(int n, double h) { return n * 0.7285714 * h + (n - 1) * 0.2 * h; }

TEST_P(TextBoxTest, BlockSizeOfAPlainValue) {
    open_annotations({box_distance(25.4)});
    run_options.units = 1.0;
    double w = 0, h = 0;
    ASSERT_EQ(get_dim_text_block_size(address(0), &w, &h), 0);
    EXPECT_NEAR(w, box_width(4, 3.5), 1e-6);
    // The stored gap is 0: 2 / units.
    EXPECT_NEAR(h, 3.5 + 2.0, 1e-6);
    // The older name answers the same.
    double w2 = 0, h2 = 0;
    ASSERT_EQ(get_value_text_size(address(0), &w2, &h2), 0);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

TEST_P(TextBoxTest, BlockSizeZeroGapInInches) {
    open_annotations({box_distance(1.5)});
    run_options.units = 25.4;
    double w = 0, h = 0;
    ASSERT_EQ(get_dim_text_block_size(address(0), &w, &h), 0);
    EXPECT_NEAR(h, 3.5 + 2.0 / 25.4, 1e-6);
}

TEST_P(TextBoxTest, BlockSizeWithTexts) {
    CatiaAnnotation a = box_distance(10);
    CatiaAnnotationText above, after;
    above.kind = 2;
    above.chars = "up";
    after.kind = 4;
    after.chars = "mm";
    after.scale = 2.0;
    a.texts = {above, after};
    open_annotations({a});
    run_options.units = 1.0;
    double w = 0, h = 0;
    ASSERT_EQ(get_dim_text_block_size(address(0), &w, &h), 0);
    EXPECT_NEAR(w, box_width(2, 3.5) + (2 * 2 * 0.7285714 * 3.5 + 0.2 * 3.5), 1e-5);
    // The after-text 7 high plus the gap 2, plus twice the text above.
    EXPECT_NEAR(h, 7.0 + 2.0 + 2 * 3.5, 1e-5);
}

TEST_P(TextBoxTest, MissingValueRecord) {
    CatiaAnnotation a = box_distance(10);
    a.has164 = false;
    open_annotations({a});
    double w = -1, h = -1;
    EXPECT_LT(get_dim_text_block_size(address(0), &w, &h), -10);
}

TEST_P(TextBoxTest, PlacedBoxRefusedWithoutALineToStandOn) {
    // No dimension line component (byte 5 of the geometry record 0): the
    // runs cannot be placed, and the box passes the placement's status on.
    open_annotations({box_distance(10)});
    DimTextPlacedRun run;
    const int placed = place_dim_text_run(address(0), 1, &run);
    ASSERT_LT(placed, 0);
    DimTextBox b;
    EXPECT_EQ(get_dim_text_box(address(0), 2, 0, &b), placed - 30);
    EXPECT_EQ(get_dim_text_box(address(0), 5, 0, &b), placed - 20 - 50);
    EXPECT_EQ(get_dim_text_box(address(0), 2, 1, &b), placed - 20 - 50);
}

KW_ANNOTATION_FORMS(TextBoxTest);

}  // namespace
