// The dimension text engine: the row layout of each element kind in block 0
// and block 1, the angle output, the line style reset, and elements of
// distance annotations placed over their dimension line (value centred
// above the line, a text before the value at the row's start with the
// annotation's colour and the standard's thickness, the row turned with the
// line, a short line under ISO); the runs and the simple box over the
// placed elements; element numbers outside the list, missing records and a
// line without a direction refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "base/run_options.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_text_box.h"
#include "catia4/annotations/dim_text_engine.h"
#include "catia4/annotations/dim_text_angle.h"
#include "catia4/annotations/dim_text_runs.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_file.h"
#include "support/test_progress_file.h"

namespace {

// ---- Row layout ----

DimTextRow engine_row(std::vector<int32_t> kinds, std::vector<double> widths, int32_t first_dual = 9999) {
    DimTextRow r;
    r.kinds = std::move(kinds);
    r.widths = std::move(widths);
    r.heights.assign(r.kinds.size(), 2.0);
    r.first_dual = first_dual;
    r.Ha = 3.0;
    r.Hb = 5.0;
    r.gp = 0.5;
    return r;
}

TEST(DimTextRowLayout, BeforeTextStartsTheRow) {
    // value, before, after, above.
    const DimTextRow r = engine_row({1, 7, 8, 9}, {10, 3, 4, 6});
    double O = -1, P = -1;
    ASSERT_EQ(dim_text_row_offset(r, 1, 0, false, &O, &P), 0);
    EXPECT_EQ(O, 0.0);
    EXPECT_EQ(P, 0.0);
    // The value follows the before-text.
    ASSERT_EQ(dim_text_row_offset(r, 0, 0, false, &O, &P), 0);
    EXPECT_EQ(O, 3.0);
    EXPECT_EQ(P, 0.0);
    // After-text: the value before it and the before-text.
    ASSERT_EQ(dim_text_row_offset(r, 2, 0, false, &O, &P), 0);
    EXPECT_EQ(O, 13.0);
    // Above: centred over the value (widths before of kind 1), 0.5 Ha + h up.
    ASSERT_EQ(dim_text_row_offset(r, 3, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 3.0 + 0.5 * (10.0 - 6.0));
    EXPECT_DOUBLE_EQ(P, 0.5 * 3.0 + 2.0);
    EXPECT_TRUE(dim_text_resets_style(7));
    EXPECT_TRUE(dim_text_resets_style(11));
    EXPECT_FALSE(dim_text_resets_style(1));
    EXPECT_FALSE(dim_text_resets_style(15));
}

TEST(DimTextRowLayout, PrefixSuffixAndToleranceColumn) {
    // prefix, value, upper, lower tolerance, suffix.
    const DimTextRow r = engine_row({15, 1, 2, 3, 16}, {2, 10, 4, 5, 3});
    double O = 0, P = 0;
    ASSERT_EQ(dim_text_row_offset(r, 0, 0, false, &O, &P), 0);
    EXPECT_EQ(O, 0.0);
    // The value after the prefix and its gap.
    ASSERT_EQ(dim_text_row_offset(r, 1, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 2.5);
    // Upper tolerance: after the value, 0.75 h up; lower 0.75 h down.
    ASSERT_EQ(dim_text_row_offset(r, 2, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 12.5);
    EXPECT_DOUBLE_EQ(P, 1.5);
    ASSERT_EQ(dim_text_row_offset(r, 3, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 12.5);
    EXPECT_DOUBLE_EQ(P, -1.5);
    // Suffix: gap, value, prefix with its gap, the wider tolerance column.
    ASSERT_EQ(dim_text_row_offset(r, 4, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 0.5 + 10 + 2.5 + 5);
    // An angle mark lifts the value by 0.2 h.
    ASSERT_EQ(dim_text_row_offset(r, 1, 0, true, &O, &P), 0);
    EXPECT_DOUBLE_EQ(P, 0.4);
}

TEST(DimTextRowLayout, TwoLevelTolerances) {
    // An upper tolerance followed by its two-level part: factor 1.375.
    const DimTextRow r = engine_row({1, 2, 402, 502}, {10, 4, 3, 3});
    double O = 0, P = 0;
    ASSERT_EQ(dim_text_row_offset(r, 1, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(P, 1.375 * 2.0);
    ASSERT_EQ(dim_text_row_offset(r, 2, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(P, 2.0 * 2.0);
    ASSERT_EQ(dim_text_row_offset(r, 3, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(P, 0.75 * 2.0);
}

TEST(DimTextRowLayout, DualBlockAndRefusedKinds) {
    // Block 0: value, suffix; block 1 from index 2: value, before, prefix.
    const DimTextRow r = engine_row({1, 16, 1, 7, 15, 42}, {10, 3, 8, 2, 1, 1}, 2);
    double O = 0, P = 0;
    // The dual value follows its own before-text only.
    ASSERT_EQ(dim_text_row_offset(r, 2, 1, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 2.0);
    // The suffix of block 0 does not see block 1.
    ASSERT_EQ(dim_text_row_offset(r, 1, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 0.5 + 10.0);
    // Prefixes belong to block 0 only; an unknown kind is refused.
    EXPECT_EQ(dim_text_row_offset(r, 4, 1, false, &O, &P), -2);
    EXPECT_EQ(dim_text_row_offset(r, 5, 1, false, &O, &P), -2);
    EXPECT_EQ(dim_text_row_offset(r, 5, 0, false, &O, &P), -2);
}

TEST(DimTextRowLayout, ChamferSeparatorElements) {
    // Without a dual value: value 0, then value 1 as kind 101 with its
    // separator 117 last.
    const DimTextRow r = engine_row({1, 101, 117}, {10, 6, 1.75});
    double O = 0, P = 0;
    const double sep = static_cast<double>(0.857f);
    ASSERT_EQ(dim_text_row_offset(r, 1, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, 10.0 + (1.0 + 2.0 * sep) * 1.75);
    ASSERT_EQ(dim_text_row_offset(r, 2, 0, false, &O, &P), 0);
    EXPECT_DOUBLE_EQ(O, sep * 1.75 + 10.0);
}

TEST(DimTextAngleOutput, NearlyFullTurnIsZero) {
    const double a = 359.99996 * 3.141592654 / 180.0;
    EXPECT_EQ(dim_text_angle_output(std::cos(a), std::sin(a)), 0.0);
    EXPECT_NEAR(dim_text_angle_output(0.0, -1.0), 270.0, 1e-6);
    EXPECT_NEAR(dim_text_angle_output(-1.0, 0.0), 180.0, 1e-6);
    int32_t colour = 5;
    double thickness = 0;
    dim_text_style_reset(2, &colour, &thickness);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(thickness, 0.8128);
    dim_text_style_reset(1, &colour, &thickness);
    EXPECT_EQ(thickness, 0.2);
}

// ---- Placed elements ----

using TextEngineTest = AnnotationTest;

// A distance of value v from (x1, y1) to (x2, y2), second overrun 2, base
// text height 3.5, every other parameter 0.
CatiaAnnotation engine_distance(double v, double x1, double y1, double x2, double y2, int standard = 1) {
    CatiaAnnotation a;
    a.standard = standard;
    a.type = 1;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(80, 0);
    CatiaAnnotationValue value;
    value.value = v;
    value.precision = 0.1;
    a.values = {value};
    a.text_scale = 3.5;
    a.geometry_bytes = {{1, 1}, {2, 1}, {5, 1}};
    a.geometry_doubles = {{8, x1}, {16, y1}, {24, x2}, {32, y2}};
    a.floats[5] = 2.0;
    return a;
}

double engine_width(int n, double h) { return n * 0.7285714 * h + (n - 1) * 0.2 * h; }

TEST_P(TextEngineTest, ValueCentredAboveItsLine) {
    open_annotations({engine_distance(25.4, 0, 0, 20, 0)});
    const int32_t d = address(0);
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs(d, &runs), 0);
    ASSERT_EQ(runs.count, 1);
    double gap = 0, prefix_gap = 0, shift = 0;
    int32_t code = 0;
    ASSERT_EQ(get_dim_text_params(d, &gap, &prefix_gap, &shift, &code), 0);
    AnnotTextInfo t;
    ASSERT_EQ(place_dim_text(d, 1, &t), 0);
    EXPECT_EQ(t.kind, 1);
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(t.chars, "25.4");
    EXPECT_EQ(t.mode, 1);
    EXPECT_NEAR(t.metrics[0], engine_width(4, 3.5), 1e-5);
    EXPECT_NEAR(t.metrics[1], 3.5, 1e-6);
    EXPECT_EQ(t.metrics[2], 0.0);
    EXPECT_EQ(t.metrics[3], 0.2);
    EXPECT_EQ(t.metrics[4], 0.0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.flags[i], 1);
    // The middle of the line (-2, 0)-(22, 0), above it by the gap and half
    // the row's height.
    EXPECT_NEAR(t.positions[0], 10.0, 1e-6);
    EXPECT_NEAR(t.positions[1], gap + 0.5 * runs.main_height, 1e-6);
    EXPECT_GT(t.positions[1], 0.0);
    EXPECT_EQ(t.positions[2], 0.0);
    EXPECT_EQ(t.positions[3], 0.0);
    EXPECT_EQ(std::string(t.font).size(), 8u);
    // The run placement and the simple box give the same place.
    DimTextPlacedRun run;
    ASSERT_EQ(place_dim_text_run(d, 1, &run), 0);
    EXPECT_EQ(run.kind, 1);
    EXPECT_EQ(run.dual, 0);
    EXPECT_EQ(run.x, t.positions[0]);
    EXPECT_EQ(run.y, t.positions[1]);
    double direction[2] = {}, corners[8] = {};
    ASSERT_EQ(get_dim_text_box_simple(d, direction, corners), 0);
    EXPECT_NEAR(direction[0], 1.0, 1e-12);
    EXPECT_NEAR(direction[1], 0.0, 1e-12);
    const double hw = 0.5 * t.metrics[0], hh = 0.5 * t.metrics[1];
    // c0 upper start, c1 upper end, c2 lower end, c3 lower start.
    EXPECT_NEAR(corners[0], t.positions[0] - hw, 1e-9);
    EXPECT_NEAR(corners[1], t.positions[1] + hh, 1e-9);
    EXPECT_NEAR(corners[2], t.positions[0] + hw, 1e-9);
    EXPECT_NEAR(corners[3], t.positions[1] + hh, 1e-9);
    EXPECT_NEAR(corners[4], t.positions[0] + hw, 1e-9);
    EXPECT_NEAR(corners[5], t.positions[1] - hh, 1e-9);
    EXPECT_NEAR(corners[6], t.positions[0] - hw, 1e-9);
    EXPECT_NEAR(corners[7], t.positions[1] - hh, 1e-9);
    // The text box of all runs agrees with it; the simple box's corners 1
    // and 3 come out swapped.
    DimTextBox all, simple;
    ASSERT_EQ(get_dim_text_box(d, 2, 0, &all), 0);
    ASSERT_EQ(get_dim_text_box(d, 2, 1, &simple), 0);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(all.corners[i], simple.corners[i], 1e-9) << i;
    EXPECT_NEAR(all.centre[0], 10.0, 1e-6);
}

TEST_P(TextEngineTest, BeforeTextAtTheRowStartWithTheStandardsThickness) {
    for (int standard : {1, 2}) {
        CatiaAnnotation a = engine_distance(25.4, 0, 0, 20, 0, standard);
        CatiaAnnotationText before;
        before.kind = 3;
        before.chars = "abc";
        a.texts = {before};
        a.shorts[5] = 4;   // line colour
        open_annotations({a});
        const int32_t d = address(0);
        DimTextRuns runs;
        ASSERT_EQ(compose_dim_text_runs(d, &runs), 0);
        ASSERT_EQ(runs.count, 2);
        ASSERT_EQ(runs.kinds[1], 7);
        AnnotTextInfo value, text;
        ASSERT_EQ(place_dim_text(d, 1, &value), 0);
        ASSERT_EQ(place_dim_text(d, 2, &text), 0);
        EXPECT_EQ(text.kind, 7);
        EXPECT_EQ(text.chars, "abc");
        EXPECT_EQ(text.colour, 0);
        EXPECT_EQ(text.thickness, standard == 2 ? 0.8128 : 0.2);
        const double wt = engine_width(3, 3.5), wv = engine_width(4, 3.5);
        // The row of width Wa is centred on the line's middle; the text sits
        // at its start, the value right after it.
        const double start = 10.0 - 0.5 * runs.main_width;
        EXPECT_NEAR(text.positions[0], start + 0.5 * wt, 1e-5);
        EXPECT_NEAR(value.positions[0], start + wt + 0.5 * wv, 1e-5);
        EXPECT_NEAR(value.positions[1], text.positions[1], 1e-9);
    }
}

TEST_P(TextEngineTest, HorizontalTextOverAVerticalLine) {
    // A line from (0, 20) down to (0, 0) with the orientation mode 0: the
    // text stays horizontal (never pointing back), centred on the line's
    // middle (0, 10) and stacked above it.
    open_annotations({engine_distance(25.4, 0, 20, 0, 0)});
    const int32_t d = address(0);
    DimTextRuns runs;
    ASSERT_EQ(compose_dim_text_runs(d, &runs), 0);
    AnnotTextInfo t;
    ASSERT_EQ(place_dim_text(d, 1, &t), 0);
    EXPECT_EQ(t.metrics[4], 0.0);
    EXPECT_NEAR(t.positions[0], 0.0, 1e-6);
    EXPECT_NEAR(t.positions[1], 10.0 + 0.5 * runs.main_height, 1e-6);
}

TEST_P(TextEngineTest, ShortLineUnderIsoMovesTheText) {
    // A line 4 long (6 with the overruns): the value (12.3 wide) moves
    // towards the line's end by half of what it overhangs.
    open_annotations({engine_distance(25.4, 0, 0, 2, 0), engine_distance(25.4, 0, 0, 2, 0, 3)});
    AnnotTextInfo iso, din;
    ASSERT_EQ(place_dim_text(address(0), 1, &iso), 0);
    ASSERT_EQ(place_dim_text(address(1), 1, &din), 0);
    const double L = 6.0, Wc = engine_width(4, 3.5);
    EXPECT_NEAR(iso.positions[0], 1.0 + (Wc - L) / 2.0, 1e-5);
    EXPECT_NEAR(din.positions[0], 1.0, 1e-5);
}

TEST_P(TextEngineTest, ElementNumbersOutsideTheList) {
    open_annotations({engine_distance(25.4, 0, 0, 20, 0)});
    AnnotTextInfo t;
    EXPECT_EQ(place_dim_text(address(0), 2, &t), -80);
    EXPECT_EQ(place_dim_text(address(0), 0, &t), -80);
    EXPECT_EQ(place_dim_text(address(0), -3, &t), -80);
    DimTextPlacedRun run;
    EXPECT_EQ(place_dim_text_run(address(0), 2, &run), -80);
}

TEST_P(TextEngineTest, MissingRecordsAndADegenerateLine) {
    CatiaAnnotation no_geometry = engine_distance(25.4, 0, 0, 20, 0);
    no_geometry.has163 = false;
    CatiaAnnotation no_values = engine_distance(25.4, 0, 0, 20, 0);
    no_values.has164 = false;
    CatiaAnnotation point = engine_distance(25.4, 5, 5, 5, 5);
    point.floats[5] = 0.0;
    open_annotations({no_geometry, no_values, point});
    AnnotTextInfo t;
    // Without the geometry record the element list already fails.
    EXPECT_LT(place_dim_text(address(0), 1, &t), -10);
    // The element list fails first without values.
    EXPECT_LT(place_dim_text(address(1), 1, &t), -10);
    EXPECT_NE(place_dim_text(address(2), 1, &t), 0);
    double direction[2], corners[8];
    EXPECT_NE(get_dim_text_box_simple(address(0), direction, corners), 0);
}

KW_ANNOTATION_FORMS(TextEngineTest);

}  // namespace

namespace {

using StandardOverrideTest = AnnotationTest;

TEST_P(StandardOverrideTest, ReadOncePerModel) {
    CatiaAnnotation din;
    din.standard = 3;
    open_annotations({din});
    int32_t s = 0;
    ASSERT_EQ(get_dim_standard(address(0), &s), 0);
    EXPECT_EQ(s, 3);
    // Set in the middle of the model: the reading already made stands.
    setenv("KW_CATIA4_DIM_STD", "2", 1);
    ASSERT_EQ(get_dim_standard(address(0), &s), 0);
    EXPECT_EQ(s, 3);
    double floats[3] = {}, again[3] = {};
    int32_t shorts[3] = {}, bytes[5] = {}, shorts2[3] = {}, bytes2[5] = {};
    const int first = get_text_std_params(address(0), 9, floats, shorts, bytes);
    EXPECT_EQ(get_text_std_params(address(0), 9, again, shorts2, bytes2), first);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes2[i], bytes[i]);
    // The next model reads it again.
    open_annotations({din});
    ASSERT_EQ(get_dim_standard(address(0), &s), 0);
    EXPECT_EQ(s, 2);
    unsetenv("KW_CATIA4_DIM_STD");
    reset_dim_standard_override();
    ASSERT_EQ(get_dim_standard(address(0), &s), 0);
    EXPECT_EQ(s, 3);
}

KW_ANNOTATION_FORMS(StandardOverrideTest);

}  // namespace

namespace {

using AttachCycleTest = AnnotationTest;

// Every reader of the annotation's line, text angle, attachment points,
// texts and box, once for each annotation and chain member of the open
// model; the number of them.
int read_each_annotation_line() {
    reset_frame_scan_cache();
    const int32_t types[] = {98, -123};
    int32_t model = 1, entity = 0, seen = 0;
    for (int step = 0; step < 2000 && entity >= 0; ++step) {
        int32_t type = 0, lmat = 0, layer = 0, shown = 0, colour = 0;
        const int status = next_entity_type(&model, &entity, types, 2, &type, &lmat, &layer, &shown, &colour);
        if ((status != 0 && status != 14) || entity <= 0) break;
        ++seen;
        const int32_t d = (entity - 1) * 8;
        for (int component : {1, 2, 3, 101}) {
            int32_t kind = 0;
            double points[6] = {};
            annot_attach_point(d, component, 0, &kind, points);
        }
        int32_t kind = 0;
        double points[6] = {};
        get_dim_attach_points(d, 0, &kind, points);
        double line = 0, text = 0;
        get_dim_text_angle(d, &line, &text);
        for (int k = 1; k <= 3; ++k) {
            AnnotTextInfo info;
            place_dim_text(d, k, &info);
        }
        DimTextBox box;
        get_dim_text_box(d, 2, 0, &box);
    }
    return seen;
}

// Damaged chained distances (kept from the annotation fuzz target) whose
// line overrun is taken from their text: the text angle asks for the line,
// the line for the text extent, the extent for the text angle. Every reader
// ends with a status, soon, instead of recursing until the stack runs out;
// and once the round has been refused for an annotation, asking again gives
// the same answer at once instead of running the round again for every
// text element and every reader (which made the fuzz target time out).
TEST_P(AttachCycleTest, TextExtentOverrunOfAChainEnds) {
    if (form() != CatiaForm::aix) GTEST_SKIP() << "stored models";
    const std::string refused = "depend on themselves";
    for (const char* name : {"chained-text-extent-1.model", "chained-text-extent-2.model",
                             "chained-text-extent-3.model", "chained-text-extent-4.model"}) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        const std::string path = std::string(KW_TEST_DATA_DIR) + "/annotation_cycles/" + name;
        char title[81] = "";
        ASSERT_EQ(open_cat_model(title, path.c_str(), 0, 0), 0);
        run_options.debug = 1;
        LogCapture first;
        EXPECT_GT(read_each_annotation_line(), 0);
        const size_t first_refusals = count_occurrences(first.text(), refused);
        LogCapture again;
        EXPECT_GT(read_each_annotation_line(), 0);
        const size_t later_refusals = count_occurrences(again.text(), refused);
        run_options.debug = 0;
        close_cat_model(0);
        EXPECT_GT(first_refusals, 0u);
        EXPECT_EQ(later_refusals, 0u);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    }
}

KW_ANNOTATION_FORMS(AttachCycleTest);

}  // namespace
