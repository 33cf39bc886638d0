// Decoration graphics of V4 annotations: the bars over stacked texts by
// element kind, the arc over a chord held between its minimum and maximum
// length (shortened or lengthened equally at both ends), raised by its rise
// and moved by its offset, and a chord of no length refused.
#include <gtest/gtest.h>

#include <cmath>

#include "catia4/annotations/annotation_graphics.h"
#include "catia4/annotations/text_mask_box.h"

namespace {

MaskTextElement graphics_element(int kind, double h, double angle = 0.0) {
    MaskTextElement e;
    e.kind = kind;
    e.centre[0] = 10.0;
    e.centre[1] = 5.0;
    e.width = 4.0;
    e.height = h;
    e.angle = angle;
    return e;
}

TEST(StackBars, HeightShareByKind) {
    double v[6];
    stack_bar_of(graphics_element(501, 2.0), v);
    EXPECT_NEAR(v[0], 8.0, 1e-12);
    EXPECT_NEAR(v[1], 6.5, 1e-12);   // 0.75 of the height above the centre
    EXPECT_NEAR(v[2], 12.0, 1e-12);
    EXPECT_NEAR(v[3], 6.5, 1e-12);
    for (int kind : {502, 503, 504, 505}) {
        stack_bar_of(graphics_element(kind, 2.0), v);
        EXPECT_NEAR(v[1], 6.25, 1e-12) << kind;   // 0.625
        EXPECT_NEAR(v[3], 6.25, 1e-12) << kind;
    }
    // Turned text: along its own direction.
    stack_bar_of(graphics_element(501, 2.0, 90.0), v);
    EXPECT_NEAR(v[0], 8.5, 1e-8);
    EXPECT_NEAR(v[1], 3.0, 1e-8);
    EXPECT_NEAR(v[2], 8.5, 1e-8);
    EXPECT_NEAR(v[3], 7.0, 1e-8);
    EXPECT_EQ(v[4], 0.0);
    EXPECT_EQ(v[5], 0.0);
}

double radius(const double v[6], int end) {
    return std::hypot(v[2 * end] - v[4], v[2 * end + 1] - v[5]);
}

TEST(ArcOverChord, LongChordShortenedEqually) {
    const double chord[4] = {0, 0, 10, 0};
    double v[6];
    ASSERT_EQ(arc_over_chord(chord, 1.0, 0.0, 2.0, 8.0, v), 0);
    // From the end back to the start, 1 cut off at each end.
    EXPECT_NEAR(v[0], 9.0, 1e-12);
    EXPECT_NEAR(v[2], 1.0, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);
    // The centre lies below the middle, the arc through both ends and the
    // raised middle (5, 1).
    EXPECT_NEAR(v[4], 5.0, 1e-12);
    EXPECT_NEAR(radius(v, 0), radius(v, 1), 1e-12);
    EXPECT_NEAR(radius(v, 0), 1.0 - v[5], 1e-12);
    EXPECT_NEAR(v[5], (1.0 - 16.0) / 2.0, 1e-12);
}

TEST(ArcOverChord, ShortChordLengthenedEqually) {
    const double chord[4] = {0, 0, 2, 0};
    double v[6];
    ASSERT_EQ(arc_over_chord(chord, 0.5, 0.0, 6.0, 8.0, v), 0);
    EXPECT_NEAR(v[0], 4.0, 1e-12);
    EXPECT_NEAR(v[2], -2.0, 1e-12);
    EXPECT_NEAR(v[4], 1.0, 1e-12);
    // Within the limits: left as it is, moved sideways by the offset.
    ASSERT_EQ(arc_over_chord(chord, 0.5, 1.5, 1.0, 8.0, v), 0);
    EXPECT_NEAR(v[0], 2.0, 1e-12);
    EXPECT_NEAR(v[1], 1.5, 1e-12);
    EXPECT_NEAR(v[2], 0.0, 1e-12);
    EXPECT_NEAR(v[3], 1.5, 1e-12);
}

TEST(ArcOverChord, ChordWithoutLengthRefused) {
    const double chord[4] = {3, 3, 3, 3};
    double v[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_NE(arc_over_chord(chord, 1.0, 0.0, 2.0, 8.0, v), 0);
    for (double x : v) {
        EXPECT_FALSE(std::isnan(x));
        EXPECT_EQ(x, 0.0);
    }
    // No rise: the centre cannot be found.
    const double flat[4] = {0, 0, 4, 0};
    EXPECT_NE(arc_over_chord(flat, 0.0, 0.0, 2.0, 8.0, v), 0);
}

}  // namespace
