// Runs of V4 dimension texts: values, fractions, tolerances and texts in
// their order and kinds, the dual row, the chamfer separator, the angle marks
// that restart a fraction, the line measures, and more runs than the table
// holds refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_text_runs.h"

namespace {

using TextRunsTest = AnnotationTest;

// Precision changes meaning with the display mode: mode 1 takes a decimal step such as 0.1, while
// the fraction test passes 4 with mode 2 and gets quarters.
CatiaAnnotationValue runs_value(double v, double precision = 0.1, int display = 1) {
    CatiaAnnotationValue x;
    x.value = v;
    x.precision = precision;
    x.display = display;
    return x;
}

// Every stored parameter is zero, so no gap adds to the widths; a test sets only the values, the
// height, and whatever tolerances or texts it adds itself.
CatiaAnnotation runs_distance(std::vector<CatiaAnnotationValue> values, double height = 3.5) {
    CatiaAnnotation a;
    a.doubles.assign(7, 0.0);
    a.floats.assign(30, 0.0);
    a.shorts.assign(8, 0);
    a.param_bytes.assign(80, 0);
    a.values = std::move(values);
    a.text_scale = height;
    return a;
}

// Expected width of n characters: n cells of 0.7285714 h with n - 1 spaces of 0.2 h between them.
// For n = 4 and h = 3.5 that is 10.2 + 2.1 = 12.3.
double runs_width(int n, double h) { return n * 0.7285714 * h + (n - 1) * 0.2 * h; }

TEST_P(TextRunsTest, PlainDistanceIsOneRun) {
    open_annotations({runs_distance({runs_value(25.4)})});
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs(address(0), &runs), 0);
    ASSERT_EQ(runs.count, 1);
    EXPECT_EQ(runs.kinds[0], 1);
    EXPECT_EQ(runs.counts[0], 4);
    EXPECT_EQ(runs.chars, "25.4");
    EXPECT_NEAR(runs.widths[0], runs_width(4, 3.5), 1e-9);
    EXPECT_DOUBLE_EQ(runs.main_width, runs.widths[0]);
    EXPECT_EQ(runs.dual_width, 0.0);
    // 9999 stands for no dual row. It lies above every index the table can reach, so comparing a
    // run's index with it puts the run on the main row.
    EXPECT_EQ(runs.first_dual, 9999);
    EXPECT_NEAR(runs.heights[0], 3.5, 1e-9);
    EXPECT_GE(runs.main_height, 3.5);
}

TEST_P(TextRunsTest, FractionRuns) {
    open_annotations({runs_distance({runs_value(2.25, 4, 2)})});
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs(address(0), &runs), 0);
    ASSERT_EQ(runs.count, 3);
    EXPECT_EQ(runs.kinds, (std::vector<int32_t>{1, 401, 501}));
    // The whole part 2, numerator 1 and denominator 4 are joined without a separator; only the run
    // lengths tell where one ends and the next begins.
    EXPECT_EQ(runs.chars, "214");
    // A fraction stands 2.5 times its height.
    EXPECT_NEAR(runs.main_height, 2.5 * 3.5, 1e-6);
}

TEST_P(TextRunsTest, TolerancesShareTheUpperHeight) {
    CatiaAnnotation a = runs_distance({runs_value(12.5, 0.01)}, 2.0);
    a.tolerances = {{1, 1, 0.1}, {1, 2, -0.05}};
    open_annotations({a});
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs(address(0), &runs), 0);
    ASSERT_EQ(runs.count, 3);
    EXPECT_EQ(runs.kinds, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(runs.chars, "12.5+0.1-0.05");
    // Tolerances are written at 0.7 of the value's height: 0.7 x 2.0 = 1.4.
    EXPECT_NEAR(runs.heights[1], 1.4, 1e-6);
    EXPECT_NEAR(runs.heights[2], 1.4, 1e-6);
    // The column is as wide as the wider tolerance (five characters).
    EXPECT_NEAR(runs.main_width, runs_width(4, 2.0) + runs_width(5, 1.4), 1e-6);
}

TEST_P(TextRunsTest, TextsFollowTheValue) {
    CatiaAnnotation a = runs_distance({runs_value(10)});
    CatiaAnnotationText prefix, before, above;
    prefix.kind = 10;
    prefix.chars = "R";
    before.kind = 3;
    before.chars = "abc";
    above.kind = 2;
    above.chars = "up";
    // Stored in the reverse of the expected run order, which shows that the composer orders texts
    // by kind and not by their place in the record.
    a.texts = {above, before, prefix};
    open_annotations({a});
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs(address(0), &runs), 0);
    EXPECT_EQ(runs.kinds, (std::vector<int32_t>{1, 15, 7, 9}));
    EXPECT_EQ(runs.chars, "10Rabcup");
    EXPECT_EQ(runs.counts, (std::vector<int32_t>{2, 1, 3, 2}));
    // Before + prefix + value, no gap stored; above and below add 3 heights.
    EXPECT_NEAR(runs.main_width, 9.05 + 2.55 + runs_width(2, 3.5), 1e-5);
    // The text above counts in the height only, 3.5 + 10.5 = 14; the width checked before it, 9.05
    // + 2.55 + 5.8 = 17.4, leaves it out.
    EXPECT_NEAR(runs.main_height, 3.5 + 3 * 3.5, 1e-5);
}

TEST_P(TextRunsTest, MissingTextRecord) {
    CatiaAnnotation a = runs_distance({runs_value(10)});
    // The annotation has no texts, yet an absent text record is an error and is not read as an
    // empty list.
    a.has165 = false;
    open_annotations({a});
    DimTextRuns runs;
    EXPECT_EQ(compose_dim_text_runs(address(0), &runs), -12);
    EXPECT_EQ(runs.count, 0);
}

KW_ANNOTATION_FORMS(TextRunsTest);

// Sources laid out by hand: value pieces (lengths, characters), height h.
DimTextSources runs_sources(int type, const std::vector<std::vector<std::string>>& values, double h = 2.0) {
    DimTextSources s;
    s.type = type;
    s.values.value_count = static_cast<int32_t>(values.size());
    // p runs on across the values, so the pieces of all values lie in one flat list and run_counts
    // splits it: {"2"}, {"45", sep} gives counts 1, 2 and lengths 1, 2, 1.
    int p = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        s.values.run_counts[i] = static_cast<int32_t>(values[i].size());
        s.values.heights[i] = h;
        s.values.display_modes[i] = 1;
        for (const auto& piece : values[i]) {
            s.values.run_lengths[p] = static_cast<int32_t>(piece.size());
            s.values.run_widths[p] = runs_width(static_cast<int>(piece.size()), h);
            s.values.value_text += piece;
            ++p;
        }
    }
    return s;
}

TEST(TextRunsSources, AngleMarksRestartTheFraction) {
    DimTextSources s = runs_sources(3, {{"30", "\xEF", "15", "'"}});
    // In fraction mode the pieces after the first would become 401 and 501, as in FractionRuns;
    // with the angle marks between them all four stay kind 1.
    s.values.display_modes[0] = 2;
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs_from(s, &runs), 0);
    EXPECT_EQ(runs.kinds, (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST(TextRunsSources, ChamferOfTwoValuesWithoutDual) {
    const std::string sep(1, static_cast<char>(0xA4));
    DimTextSources s = runs_sources(6, {{"2"}, {"45", sep}});
    s.texts.items[kTextAfter].count = 1;
    s.texts.items[kTextAfter].chars = "x";
    s.texts.items[kTextAfter].width = 1.0;
    s.texts.items[kTextAfter].height = 2.0;
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs_from(s, &runs), 0);
    EXPECT_EQ(runs.kinds, (std::vector<int32_t>{1, 8, 101, 117}));
    // The separator has a fixed size of its own: the helper laid this piece out 0.7285714 x 2 =
    // 1.457 wide and 2 high, and the composer replaces both.
    EXPECT_DOUBLE_EQ(runs.widths[3], 1.75);
    EXPECT_DOUBLE_EQ(runs.heights[3], 1.75);
    EXPECT_DOUBLE_EQ(runs.heights[2], 2.0);
    EXPECT_EQ(runs.chars, "2x45" + sep);
    // All values on the main line, the separator 1.75 wide, plus 2 x 0.857 x 1.75.
    EXPECT_NEAR(runs.main_width, runs_width(1, 2) + 1.0 + runs_width(2, 2) + 1.75 + 2 * 0.857 * 1.75, 1e-9);
    // Without the dual flag a second value does not open a dual row, so the index keeps its "none"
    // value.
    EXPECT_EQ(runs.first_dual, 9999);
}

TEST(TextRunsSources, DualRowStartsAfterTheMainRuns) {
    DimTextSources s = runs_sources(1, {{"10"}, {"0.39"}});
    s.dual = 1;
    s.texts.items[kTextPrefix].count = 1;
    s.texts.items[kTextPrefix].chars = "P";
    s.texts.items[kTextPrefix].width = 1.5;
    s.texts.items[kDualBefore].count = 2;
    s.texts.items[kDualBefore].chars = "DB";
    s.texts.items[kDualBefore].width = 3.0;
    s.prefix_gap = 0.5;
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs_from(s, &runs), 0);
    EXPECT_EQ(runs.first_dual, 2);
    // The dual before-text gets the same kind 7 as a main one; only its position at or after
    // first_dual tells the rows apart.
    EXPECT_EQ(runs.kinds, (std::vector<int32_t>{1, 15, 1, 7}));
    // The prefix gap is added to the row that has the prefix: 3.314 + 1.5 + 0.5 here, and nothing
    // in the dual width.
    EXPECT_NEAR(runs.main_width, runs_width(2, 2) + 1.5 + 0.5, 1e-9);
    EXPECT_NEAR(runs.dual_width, runs_width(4, 2) + 3.0, 1e-9);
}

TEST(TextRunsSources, ChamferOfFourValuesPairsLengthWithAngle) {
    const std::string sep(1, static_cast<char>(0xA4));
    DimTextSources s = runs_sources(6, {{"2"}, {"0.08"}, {"45", sep}, {"45", sep}});
    s.dual = 1;
    // Raised after the helper computed the widths, so those still follow height 2. As the only
    // piece 3 high, it shows through main_height that the third value stands on the main row.
    s.values.heights[2] = 3.0;
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs_from(s, &runs), 0);
    EXPECT_EQ(runs.kinds, (std::vector<int32_t>{1, 1, 101, 117, 201, 217}));
    // Values 0 and 2 form the main row, 1 and 3 the dual row. Runs 2 and 3 (kinds 101 and 117)
    // therefore belong to the main row although they come after first_dual; for chamfers the kind
    // decides, not the index alone.
    EXPECT_EQ(runs.first_dual, 1);
    const double extra = 2 * 0.857 * 1.75;
    EXPECT_NEAR(runs.main_width, runs_width(1, 2) + runs_width(2, 2) + 1.75 + extra, 1e-9);
    EXPECT_NEAR(runs.dual_width, runs_width(4, 2) + runs_width(2, 2) + 1.75 + extra, 1e-9);
    EXPECT_NEAR(runs.main_height, 3.0 + 0.0, 1e-9);
}

TEST(TextRunsSources, MoreRunsThanTheTableHoldsRefused) {
    // Parentheses make one value of 36 one-character pieces; with the 2 x 16 tolerance runs below
    // that gives 68.
    DimTextSources s = runs_sources(1, {std::vector<std::string>(36, "1")});
    s.values.tolerance_count = 2;
    s.values.tolerance_run_counts[0] = 16;
    s.values.tolerance_run_counts[1] = 16;
    for (int p = 0; p < 32; ++p) s.values.tolerance_run_lengths[p] = 1;
    s.values.tolerance_text = std::string(32, '1');
    DimTextRuns runs;
    // This call must succeed first: it shows that 68 runs still fit, and it leaves runs filled for
    // the refusal below.
    ASSERT_EQ(compose_dim_text_runs_from(s, &runs), 0);
    EXPECT_EQ(runs.count, 68);
    // Dual texts are filled in as well, but without the dual flag they add no runs.
    for (int k = 0; k < kAnnotTextSlots; ++k) {
        s.texts.items[k].count = 1;
        s.texts.items[k].chars = "t";
    }
    // 68 value and tolerance runs and 7 main texts: 75.
    EXPECT_EQ(compose_dim_text_runs_from(s, &runs), KW_DIM_TEXT_TOO_MANY_RUNS);
    // The same object held 68 runs from the call before, so a refusal has to clear the old result,
    // not just return early.
    EXPECT_EQ(runs.count, 0);
    EXPECT_TRUE(runs.kinds.empty());
    EXPECT_TRUE(runs.chars.empty());
}

}  // namespace
