// The text mask box of V4 annotations from laid-out elements: a single
// value, inline pieces widening and raising it, elements before the block
// starts ignored, tolerance stacks (only lower kinds add nothing), two-level
// pairs, a second block narrower than the first, a text at 90 degrees, no
// elements at all, and the growth of the corners in both corner orders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catia4/annotations/text_mask_box.h"

namespace {

MaskTextElement mask_element(int kind, double x, double y, double w, double h, int block = 0, double angle = 0.0) {
    MaskTextElement e;
    e.kind = kind;
    e.block = block;
    e.centre[0] = x;
    e.centre[1] = y;
    e.width = w;
    e.height = h;
    e.angle = angle;
    return e;
}

// Corners top-left, top-right, bottom-right, bottom-left.
void mask_expect_corners(const double c[8], std::vector<double> want, double tol = 1e-9) {
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(c[i], want[static_cast<size_t>(i)], tol) << "corner value " << i;
}

TEST(TextMaskBox, OneValue) {
    double u[2], c[8];
    text_mask_box_of({mask_element(1, 10, 5, 4, 2)}, 0.0, u, c);
    EXPECT_NEAR(u[0], 1.0, 1e-12);
    EXPECT_NEAR(u[1], 0.0, 1e-12);
    mask_expect_corners(c, {8, 6, 12, 6, 12, 4, 8, 4});
}

TEST(TextMaskBox, NoElementsLeaveEverythingAtTheOrigin) {
    double u[2] = {5, 5}, c[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    text_mask_box_of({}, 1.0, u, c);
    EXPECT_EQ(u[0], 0.0);
    EXPECT_EQ(u[1], 0.0);
    mask_expect_corners(c, {0, 0, 0, 0, 0, 0, 0, 0}, 0.0);
}

TEST(TextMaskBox, InlinePiecesWidenAndRaise) {
    double u[2], c[8];
    // A taller piece after the value raises the box by half the excess both ways.
    text_mask_box_of({mask_element(1, 10, 5, 4, 2), mask_element(8, 13.5, 5, 3, 3)}, 0.0, u, c);
    mask_expect_corners(c, {8, 6.5, 15, 6.5, 15, 3.5, 8, 3.5});
    // A piece before the value, and a prefix with its gap.
    text_mask_box_of({mask_element(1, 10, 5, 4, 2), mask_element(7, 7, 5, 2, 1), mask_element(15, 5, 5, 1, 1)}, 0.5, u, c);
    mask_expect_corners(c, {4.5, 6, 12, 6, 12, 4, 4.5, 4});
    // A suffix with its gap and a widened row element.
    text_mask_box_of({mask_element(1, 10, 5, 4, 2), mask_element(16, 13, 5, 1, 1), mask_element(117, 14, 5, 1, 1)}, 0.5, u, c);
    const double e = (1.0 + 2.0 * static_cast<double>(0.857f)) * 1.0;
    mask_expect_corners(c, {8, 6, 13.5 + e, 6, 13.5 + e, 4, 8, 4});
}

TEST(TextMaskBox, ElementsBeforeTheBlockStartsAreIgnored) {
    double u[2], c[8];
    text_mask_box_of({mask_element(8, 50, 50, 9, 9), mask_element(9, 0, 0, 9, 9), mask_element(1, 10, 5, 4, 2)}, 0.0, u, c);
    mask_expect_corners(c, {8, 6, 12, 6, 12, 4, 8, 4});
}

TEST(TextMaskBox, StackedAboveAndBelow) {
    double u[2], c[8];
    // Above: three times its height upwards; a wider one widens both ways.
    text_mask_box_of({mask_element(1, 10, 5, 4, 2), mask_element(9, 10, 8, 6, 1)}, 0.0, u, c);
    mask_expect_corners(c, {7, 9, 13, 9, 13, 4, 7, 4});
    text_mask_box_of({mask_element(1, 10, 5, 4, 2), mask_element(10, 10, 2, 2, 1)}, 0.0, u, c);
    mask_expect_corners(c, {8, 6, 12, 6, 12, 1, 8, 1});
}

TEST(TextMaskBox, ToleranceStacks) {
    double u[2], c[8];
    // Upper and lower tolerances: the wider column at the end, the box
    // raised when 1.25 times their heights pass the value's.
    text_mask_box_of({mask_element(1, 10, 5, 4, 2), mask_element(2, 13, 6, 2, 1), mask_element(3, 13, 4, 3, 1)}, 0.0, u, c);
    mask_expect_corners(c, {8, 6.25, 15, 6.25, 15, 3.75, 8, 3.75});
    // Only lower tolerances: nothing added.
    text_mask_box_of({mask_element(1, 10, 5, 4, 2), mask_element(3, 13, 4, 3, 1), mask_element(5, 13, 4, 3, 1)}, 0.0, u, c);
    mask_expect_corners(c, {8, 6, 12, 6, 12, 4, 8, 4});
}

TEST(TextMaskBox, TwoLevelPairStartsTheBlock) {
    double u[2], c[8];
    // 401 above, 501 below: top from the 401's centre and height, bottom
    // from the 501's.
    text_mask_box_of({mask_element(401, 10, 6, 4, 2, 0), mask_element(501, 10, 3, 4, 2, 0)}, 0.0, u, c);
    mask_expect_corners(c, {8, 7, 12, 7, 12, 2, 8, 2});
    // A 501 without its partner does not reach outside the element list.
    text_mask_box_of({mask_element(501, 10, 3, 4, 2, 0)}, 0.0, u, c);
    mask_expect_corners(c, {8, 3, 12, 3, 12, 2, 8, 2});
}

TEST(TextMaskBox, SecondBlockNarrowerThanTheFirst) {
    double u[2], c[8];
    text_mask_box_of({mask_element(1, 10, 5, 8, 2, 0), mask_element(1, 10, 2, 2, 2, 1)}, 0.0, u, c);
    // Spans the first block's width down to the second block's bottom.
    mask_expect_corners(c, {6, 6, 14, 6, 14, 1, 6, 1});
    // The second block wider and shifted right.
    text_mask_box_of({mask_element(1, 10, 5, 4, 2, 0), mask_element(1, 13, 2, 6, 2, 1)}, 0.0, u, c);
    mask_expect_corners(c, {8, 6, 16, 6, 16, 1, 8, 1});
}

TEST(TextMaskBox, QuarterTurnTextStaysARectangle) {
    double u[2], c[8];
    text_mask_box_of({mask_element(1, 0, 0, 4, 2, 0, 90.0)}, 0.0, u, c);
    // The ten-digit pi leaves cos a hair off zero.
    EXPECT_NEAR(u[0], 0.0, 1e-9);
    EXPECT_NE(u[0], 0.0);
    EXPECT_NEAR(u[1], 1.0, 1e-15);
    // v points to -x: the top lies at x = -1.
    mask_expect_corners(c, {-1, -2, -1, 2, 1, 2, 1, -2}, 1e-8);
    // Opposite sides parallel and equal.
    EXPECT_NEAR(c[2] - c[0], c[4] - c[6], 1e-12);
    EXPECT_NEAR(c[3] - c[1], c[5] - c[7], 1e-12);
}

TEST(GrowMaskBox, BothCornerOrders) {
    const double u[2] = {1, 0};
    double c[8] = {0, 2, 4, 2, 4, 0, 0, 0};   // top-left, top-right, bottom-right, bottom-left
    EXPECT_EQ(grow_mask_box(1.0, u, 0, c), 0);
    mask_expect_corners(c, {-1, 3, 5, 3, 5, -1, -1, -1});
    double d[8] = {0, 2, 0, 0, 4, 0, 4, 2};   // top-left, bottom-left, bottom-right, top-right
    EXPECT_EQ(grow_mask_box(1.0, u, 1, d), 0);
    mask_expect_corners(d, {-1, 3, -1, -1, 5, -1, 5, 3});
    // Turned text: outward along its own axes.
    const double w[2] = {0, 1};
    double e[8] = {-2, 0, -2, 4, 0, 4, 0, 0};
    EXPECT_EQ(grow_mask_box(0.5, w, 0, e), 0);
    mask_expect_corners(e, {-2.5, -0.5, -2.5, 4.5, 0.5, 4.5, 0.5, -0.5});
}

}  // namespace
