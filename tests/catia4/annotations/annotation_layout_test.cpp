// Layout and counts of V4 annotations: masks by standard, frames from the
// graphic tokens, extension components measured against their threshold,
// dimension line components, symbols and leaders, note texts and text kinds,
// the text gaps and shift, orientation, score and separator styles, graphic
// arc parameters, dual display codes, and indexes outside their sections
// refused.
#include <gtest/gtest.h>

#include <cmath>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_text_angle.h"
#include "catia4/annotations/drafting_descriptions.h"
#include "support/test_output_dir.h"

namespace {

using LayoutTest = AnnotationTest;

// A distance annotation (type 1) with a parameter record of n zero floats,
// two doubles, four shorts and 60 bytes.
CatiaAnnotation plain_distance(int standard = 1, int floats = 30) {
    CatiaAnnotation a;
    a.standard = standard;
    // The tests overwrite these zeros by plain index, so the sections must reach the highest index
    // used, for instance double 5, short 2, float 21 and byte 44. A test that needs more must
    // enlarge its section first.
    a.doubles = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    a.floats.assign(static_cast<size_t>(floats), 0.0);
    a.shorts.assign(8, 0);
    a.param_bytes.assign(80, 0);
    a.values.resize(1);
    return a;
}

TEST_P(LayoutTest, MasksByStandard) {
    open_annotations({plain_distance(1), plain_distance(2)});
    // Starts at -1, so that a result of 0 must have been written by the call.
    int32_t n = -1;
    EXPECT_EQ(annot_mask_count(address(0), &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(annot_mask_count(address(1), &n), 0);
    EXPECT_EQ(n, 1);
}

TEST_P(LayoutTest, FramesFollowTheSecondFrameToken) {
    CatiaAnnotation none = plain_distance();
    // The first word of a token packs the opcode from bit 8 up, the size code in bits 4 to 7 and
    // the kind in the low four bits: here 256 + 64 = 0x140 for opcode 1, size code 4 and kind 0.
    none.tokens = {{(1 << 8) | (4 << 4), 0}};   // size code 4: no second frame
    CatiaAnnotation two = plain_distance();
    two.value_mode = 2;                          // dual: the second end shape is read
    two.values.resize(2);
    two.tokens = {{(1 << 8) | (8 << 4), 0}};     // size code 8
    two.param_bytes[5] = 1;                      // first end shape (ISO: byte 5 + F)
    two.param_bytes[6] = 2;                      // second end shape
    // Same token and mode as two, but with equal end shapes: 1 and 1 give one frame, 1 and 2 give
    // two.
    CatiaAnnotation one = two;
    one.param_bytes[6] = 1;
    open_annotations({none, two, one});
    int32_t n = -1;
    EXPECT_EQ(annot_frame_count(address(0), &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(annot_frame_count(address(1), &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(annot_frame_count(address(2), &n), 0);
    EXPECT_EQ(n, 1);
}

TEST_P(LayoutTest, TokenScanKindsAndTheCachedEntry) {
    CatiaAnnotation a = plain_distance();
    // Opcode 8 (10 words) with kind 9: a frame of shape 3; size code 4 adds a
    // word, and the symbol byte is the low byte three words back.
    a.tokens = {{(8 << 8) | (4 << 4) | 9, 0, 0, 0, 0, 0, 0, 0, 0x0017, 0, 0}};
    // The token has 10 + 1 = 11 words, so three words back from its end is word 8, which holds
    // 0x0017 and gives the symbol 0x17.
    open_annotations({a});
    int32_t f = -1, shape = 0, g = -1, sym = -1;
    EXPECT_EQ(scan_frame_graphics(address(0), 1, 0, 0, &f, &shape, &g, &sym), 0);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(sym, 0x17);
    // The second call asks for the same address with other arguments and must give the results of
    // the first, so they come from the kept entry. The fresh -1 values show that all four outputs
    // are filled then as well.
    int32_t f2 = -1, shape2 = -1, g2 = -1, sym2 = -1;
    EXPECT_EQ(scan_frame_graphics(address(0), 9, 3, 1, &f2, &shape2, &g2, &sym2), 0);
    EXPECT_EQ(f2, f);
    EXPECT_EQ(shape2, shape);
    EXPECT_EQ(g2, g);
    EXPECT_EQ(sym2, sym);
}

TEST_P(LayoutTest, AnotherModelIsScannedAfresh) {
    CatiaAnnotation framed = plain_distance();
    framed.tokens = {{(1 << 8) | (8 << 4), 0}};
    open_annotations({framed});
    int32_t f = -1, shape = 0, g = -1, sym = -1;
    EXPECT_EQ(scan_frame_graphics(address(0), 1, 0, 0, &f, &shape, &g, &sym), 0);
    EXPECT_EQ(g, 1);
    // The same data address in a model without the second-frame token.
    CatiaWriterModel model;
    model.form = form();
    model.entities = {catia_annotation(plain_distance(), form())};
    CatiaWriterLayout layout;
    path_ = std::string(KW_TEST_OUTPUT_DIR) + "/annotations_afresh_" + std::to_string(getpid()) + ".cat";
    ASSERT_TRUE(save_catia_file(path_, write_catia_model(model, &layout)));
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    // The test means something only if both entities have the same address, (entity number - 1) *
    // 8; number 5, say, gives 32.
    ASSERT_EQ((layout.entity_numbers[0] - 1) * 8, address(0));
    // A kept result looked up by address alone would return the 1 of the first model; a scan of
    // the new one gives 0.
    EXPECT_EQ(scan_frame_graphics(address(0), 1, 0, 0, &f, &shape, &g, &sym), 0);
    EXPECT_EQ(g, 0);
}

TEST_P(LayoutTest, UnknownOpcodeStopsTheScan) {
    CatiaAnnotation a = plain_distance();
    a.tokens = {{(99 << 8) | (8 << 4), 0}};
    open_annotations({a});
    int32_t f = -1, shape = 0, g = -1, sym = -1;
    EXPECT_EQ(scan_frame_graphics(address(0), 1, 0, 0, &f, &shape, &g, &sym), -4);
    // Size code 8 is counted before opcode 99 stops the scan, so g is already 1 although the call
    // fails. Outputs of a failed scan can be partly filled.
    EXPECT_EQ(g, 1);
}

TEST_P(LayoutTest, TokenCountPastTheRecordIsRefused) {
    CatiaAnnotation a = plain_distance();
    // The record claims 30 tokens but holds 20, which is 11 + 19 * 8 = 163 words. With no padding
    // behind them, a scan that followed the count would read on past the end of the record.
    a.token_count_override = 30;
    a.token_padding = 0;
    // One token of 11 words (size code 12), then 19 of 8: the record ends
    // on a cell boundary right after them.
    a.tokens.assign(1, std::vector<int>{(1 << 8) | (12 << 4), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int k = 0; k < 19; ++k) a.tokens.push_back({1 << 8, 0, 0, 0, 0, 0, 0, 0});
    open_annotations({a});
    int32_t f = -1, shape = 0, g = -1, sym = -1;
    EXPECT_EQ(scan_frame_graphics(address(0), 1, 0, 0, &f, &shape, &g, &sym), KW_ANNOT_BAD_INDEX);
}

// A one-extension distance: single-extension word 1 at 48, reference point
// (0, 0) at bytes 8 and 16 (byte 1 = 1), foot at bytes 80 and 88, threshold
// float 0.
CatiaAnnotation one_extension(double foot_x) {
    CatiaAnnotation a = plain_distance();
    a.floats[0] = 1.0;
    a.geometry_bytes = {{1, 1}};
    a.geometry_words = {{48, 1}};
    a.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 10.0}, {32, 0.0}, {80, foot_x}, {88, 0.0}};
    return a;
}

TEST_P(LayoutTest, ExtensionComponentsAgainstTheThreshold) {
    CatiaAnnotation two = plain_distance();
    two.floats[0] = 1.0;
    two.geometry_doubles = {{8, 0.0}, {16, 0.0}, {24, 10.0}, {32, 0.0},
                            {80, 0.5}, {88, 0.0}, {120, 4.0}, {128, 0.0}};   // foot 1 near, foot 2 far
    CatiaAnnotation radius = plain_distance();
    radius.type = 4;
    radius.sub_type = 2;
    // The threshold is 1.0. A foot 0.5 from (0, 0) gives no component, one 5.0 away gives one. In
    // the third annotation the first foot is 0.5 away and the second, (4, 0), is 6 away from (10,
    // 0), so one of the two counts.
    open_annotations({one_extension(0.5), one_extension(5.0), two, radius});
    int32_t n = -1;
    EXPECT_EQ(annot_extension_line_count(address(0), &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(annot_extension_line_count(address(1), &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(annot_extension_line_count(address(2), &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(annot_extension_line_count(address(3), &n), 0);
    EXPECT_EQ(n, 0);
}

TEST_P(LayoutTest, ExtensionCountOfOtherTypes) {
    CatiaAnnotation text = plain_distance();
    text.type = 9;
    open_annotations({text});
    int32_t n = 0;
    EXPECT_EQ(annot_extension_line_count(address(0), &n), -5);
}

TEST_P(LayoutTest, DimensionLineComponents) {
    CatiaAnnotation plain = plain_distance();
    plain.geometry_bytes = {{5, 2}};
    CatiaAnnotation widened = plain_distance();
    // Byte 4 = 2 with byte 42 = 0 overrides the count in byte 5: the answer is 1, not 7. For the
    // type 6 annotation below, byte 69 = 1 likewise gives 1 in spite of the 2 in byte 5.
    widened.geometry_bytes = {{4, 2}, {5, 7}, {42, 0}};
    CatiaAnnotation chamfer = plain_distance();
    chamfer.type = 6;
    chamfer.geometry_bytes = {{5, 2}, {69, 1}};
    CatiaAnnotation leader = plain_distance();
    leader.type = 15;
    leader.leaders = {{0, false, {{1, 2}}}, {2, true, {{3, 4}, {5, 6}}}};
    open_annotations({plain, widened, chamfer, leader});
    int32_t n = -1;
    EXPECT_EQ(annot_line_info(address(0), &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(annot_line_info(address(1), &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(annot_line_info(address(2), &n), 0);
    EXPECT_EQ(n, 1);
    n = 5;
    EXPECT_EQ(annot_line_info(address(3), &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(annot_symbol_count(address(3), &n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(annot_extension_line_count(address(3), &n), 0);
    EXPECT_EQ(n, 3);
}

TEST_P(LayoutTest, LeaderBlocksPastTheRecordAreRefused) {
    CatiaAnnotation leader = plain_distance();
    leader.type = 15;
    // For type 15 word 48 is the number of leaders, while for a distance it selects the single
    // extension. The two counts below both depend on it, so both have to hold it against the
    // length of the record.
    leader.geometry_words = {{48, 400}};   // more leaders than the record holds
    open_annotations({leader});
    int32_t n = 0;
    EXPECT_EQ(annot_symbol_count(address(0), &n), KW_ANNOT_BAD_INDEX);
    EXPECT_EQ(annot_line_info(address(0), &n), KW_ANNOT_BAD_INDEX);
}

TEST_P(LayoutTest, SymbolCountWordByOptions) {
    CatiaAnnotation single = plain_distance();
    // Word 48 picks where the count is read: with 1 it is word 96, with 0 it is word 136.
    single.geometry_words = {{48, 1}, {96, 2}};
    CatiaAnnotation two = plain_distance();
    two.geometry_words = {{136, 3}};
    open_annotations({single, two});
    int32_t n = -1;
    EXPECT_EQ(annot_symbol_count(address(0), &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(annot_symbol_count(address(1), &n), 0);
    EXPECT_EQ(n, 3);
}

TEST_P(LayoutTest, TextKindsAndNoteTexts) {
    CatiaAnnotation a = plain_distance();
    a.texts = {{9, 0, "NOTE"}, {3, 0, "AB"}, {9, 0, "X"}, {16, 1, "dual"}, {11, 1, ""}};
    CatiaAnnotation short_texts = a;
    // Claims nine texts where five are stored. The note count then fails with -4 instead of
    // counting the ones that are there.
    short_texts.text_count_override = 9;
    open_annotations({a, short_texts});
    int32_t flags[12];
    EXPECT_EQ(annot_text_kinds(address(0), flags), 0);
    const int expected[12] = {2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(flags[i], expected[i]) << i;
    int32_t n = -1;
    EXPECT_EQ(annot_note_text_count(address(0), &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(annot_note_text_count(address(1), &n), -4);
    DimTextLayout L;
    EXPECT_EQ(get_dim_text_layout(address(0), &L), 0);
    EXPECT_EQ(L.M, 1);
    EXPECT_EQ(L.U, 1);
}

TEST_P(LayoutTest, LayoutRefusesOtherTypes) {
    CatiaAnnotation text = plain_distance();
    text.type = 9;
    CatiaAnnotation no163 = plain_distance();
    no163.has163 = false;
    open_annotations({text, no163});
    DimTextLayout L;
    EXPECT_EQ(get_dim_text_layout(address(0), &L), -5);
    EXPECT_EQ(get_dim_text_layout(address(1), &L), -2);
}

TEST_P(LayoutTest, TextGapsOfAPlainDistance) {
    CatiaAnnotation iso = plain_distance(1);
    iso.floats[7] = 0.7;
    iso.floats[14] = 1.4;
    CatiaAnnotation dual = iso;
    dual.value_mode = 2;
    dual.values.resize(2);
    CatiaAnnotation ansi = iso;
    ansi.standard = 2;
    open_annotations({iso, dual, ansi});
    double gap = -1, prefix = -1, shift = -1;
    // A marker value: this plain distance has no text shift, and the call then sets shift to 0 but
    // leaves code as it was, at 77.
    int32_t code = 77;
    EXPECT_EQ(get_dim_text_params(address(0), &gap, &prefix, &shift, &code), 0);
    EXPECT_FLOAT_EQ(prefix, 0.7);
    EXPECT_FLOAT_EQ(gap, 1.4);
    EXPECT_EQ(shift, 0.0);
    EXPECT_EQ(code, 77);
    EXPECT_EQ(get_dim_text_params(address(1), &gap, &prefix, &shift, &code), 0);
    // Float 14 sets the gap only in the first case: dual values give 1.0 instead, and standard 2
    // gives 0.
    EXPECT_EQ(gap, 1.0);
    EXPECT_EQ(get_dim_text_params(address(2), &gap, &prefix, &shift, &code), 0);
    EXPECT_EQ(gap, 0.0);
}

TEST_P(LayoutTest, TextShiftOfAWidenedDistance) {
    CatiaAnnotation a = plain_distance(1);
    a.geometry_bytes = {{4, 2}, {5, 1}, {42, 0}};   // T = 1, one line component
    // B = 6T = 6: code byte 44; E = T = 1: shift base float 20, k = 1.
    a.param_bytes[44] = 1;
    a.floats[21] = 2.5;
    open_annotations({a});
    double gap = -1, prefix = -1, shift = -1;
    int32_t code = 0;
    EXPECT_EQ(get_dim_text_params(address(0), &gap, &prefix, &shift, &code), 0);
    EXPECT_EQ(code, 1);
    EXPECT_FLOAT_EQ(shift, 2.5);
}

TEST_P(LayoutTest, ParametersPastTheirSectionAreRefused) {
    CatiaAnnotation a = plain_distance(1, 10);   // float 14 is not there
    open_annotations({a});
    double gap = -1, prefix = -1, shift = -1;
    int32_t code = 0;
    EXPECT_EQ(get_dim_text_params(address(0), &gap, &prefix, &shift, &code), KW_ANNOT_BAD_INDEX);
}

TEST_P(LayoutTest, ChamferOrientationUnderIso) {
    CatiaAnnotation c = plain_distance(1);
    c.type = 6;
    c.param_bytes[20] = 3;
    c.param_bytes[24] = 4;
    c.doubles[5] = 0.5;
    open_annotations({c});
    int32_t mode = 0, reference = 0;
    double angle = 0;
    EXPECT_EQ(get_dim_text_orientation(address(0), &mode, &reference, &angle), 0);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(reference, 4);
    EXPECT_EQ(angle, 0.5);
}

TEST_P(LayoutTest, PlacementNeedsTheChainFlag) {
    open_annotations({plain_distance()});
    int32_t placement = 0;
    double position = 0, offset = 0, angle = 0;
    EXPECT_EQ(get_dim_text_placement(address(0), &placement, &position, &offset, &angle), -3);
    // Just f4 gets a start value, as it is the one read after the refusal: it must be set to 0
    // even though the call fails.
    int32_t f1, f2, f3, f4 = 9;
    EXPECT_EQ(annot_text_fields(address(0), &f1, &f2, &f3, &f4), -3);
    EXPECT_EQ(f4, 0);
}

TEST_P(LayoutTest, ScoreCodes) {
    CatiaAnnotation bad = plain_distance();
    // Byte 3 is the score code: 4 is refused with -5, 1 with -7, and 2 is accepted and returned in
    // s.
    bad.param_bytes[3] = 4;
    CatiaAnnotation flat = plain_distance();
    flat.param_bytes[3] = 1;
    CatiaAnnotation under = plain_distance();
    under.param_bytes[3] = 2;
    // The four floats differ so that a swapped output shows: float 0 goes to f, 1 to d, 2 to th
    // and 3 to e.
    under.floats[0] = 0.5;
    under.floats[1] = 1.5;
    under.floats[2] = 0.35;
    under.floats[3] = 2.5;
    under.shorts[0] = 6;
    open_annotations({bad, flat, under});
    int32_t kind = 0, s = 0, t = 0, colour = 0;
    double th = 0, d = 0, e = 0, f = 0;
    EXPECT_EQ(read_score_params(address(0), &kind, &s, &t, &th, &colour, &d, &e, &f), -5);
    EXPECT_EQ(read_score_params(address(1), &kind, &s, &t, &th, &colour, &d, &e, &f), -7);
    EXPECT_EQ(read_score_params(address(2), &kind, &s, &t, &th, &colour, &d, &e, &f), 0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(t, 0);
    EXPECT_FLOAT_EQ(f, 0.5);
    EXPECT_FLOAT_EQ(d, 1.5);
    EXPECT_FLOAT_EQ(th, 0.35);
    EXPECT_FLOAT_EQ(e, 2.5);
    EXPECT_EQ(colour, 6);
}

TEST_P(LayoutTest, SeparatorStyles) {
    CatiaAnnotation distance = plain_distance();
    distance.shorts[2] = 5;
    distance.floats[12] = 0.25;
    CatiaAnnotation text = plain_distance();
    text.type = 9;
    CatiaAnnotation leader = plain_distance();
    leader.type = 15;
    open_annotations({distance, text, leader});
    int32_t colour = 0, font = 0;
    double thickness = 0;
    EXPECT_EQ(read_separator_style(address(0), &colour, &thickness, &font), 0);
    EXPECT_EQ(colour, 5);
    EXPECT_FLOAT_EQ(thickness, 0.25);
    EXPECT_EQ(font, 1);
    // A simple text has no layout counts (-5 less 10); a text with leader
    // has no separator.
    EXPECT_EQ(read_separator_style(address(1), &colour, &thickness, &font), -15);
    EXPECT_EQ(read_separator_style(address(2), &colour, &thickness, &font), -4);
}

TEST_P(LayoutTest, GraphicArcParametersByStandard) {
    CatiaAnnotation iso = plain_distance(1);
    // Floats 6 to 12 hold their own index, so a result names the float it was read from: minimum
    // 6, maximum 8, middle 10, chord 12.
    for (int k = 6; k <= 12; ++k) iso.floats[static_cast<size_t>(k)] = k;
    CatiaAnnotation ansi = iso;
    ansi.standard = 2;
    open_annotations({iso, ansi});
    double th = -1, mid = -1, chord = -1, mn = -1, mx = -1;
    int32_t colour = -1;
    // Thickness and colour are the extension lines' (float 11, short 1 of a
    // distance).
    EXPECT_EQ(graphic_arc_params(address(0), &th, &colour, &mid, &chord, &mn, &mx), 0);
    EXPECT_EQ(mn, 6.0);
    EXPECT_EQ(mx, 8.0);
    EXPECT_EQ(mid, 10.0);
    EXPECT_EQ(chord, 12.0);
    EXPECT_EQ(th, 11.0);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(graphic_arc_params(address(1), &th, &colour, &mid, &chord, &mn, &mx), 0);
    // Under standard 2 the minimum and maximum are lengths that occur nowhere in the record. The
    // 8.0 and 10.0 match floats 8 and 10, two places before those read under standard 1.
    EXPECT_EQ(mn, 6.096);
    EXPECT_EQ(mx, 8.89);
    EXPECT_EQ(mid, 8.0);
    EXPECT_EQ(chord, 10.0);
}

TEST(DualDisplayCodes, Table) {
    // A row holds the two input codes, then the two expected results. The pairs 7, 7 and 2, 2 give
    // the same answer although their values differ.
    const int rows[][4] = {{7, 7, 2, 2}, {3, 0, 1, 0}, {0, 5, 1, 1}, {2, 2, 2, 2}};
    for (const auto& r : rows) {
        int32_t a = -1, b = -1;
        dual_display_codes(r[0], r[1], &a, &b);
        EXPECT_EQ(a, r[2]);
        EXPECT_EQ(b, r[3]);
    }
}

TEST(DimLineAngle, StraightAndCircularLines) {
    double a = -1;
    // From (10, 0) to (0, 0) the raw direction is a half turn, but a line that runs from right to
    // left is turned round, so the angle is 0.
    const double reversed[6] = {10, 0, 0, 0, 0, 0};
    EXPECT_EQ(dim_line_angle(1, reversed, &a), 0);
    EXPECT_EQ(a, 0.0);
    const double vertical[6] = {0, 10, 0, 0, 0, 0};
    EXPECT_EQ(dim_line_angle(1, vertical, &a), 0);
    EXPECT_NEAR(a, kAnnotPi / 2, 1e-9);
    // The raw angle of about -0.00005 would become almost a full turn when brought above zero;
    // this close to the horizontal it is set to 0. The slope of -1 below does become 2 pi - pi /
    // 4.
    const double tiny[6] = {0, 0, 1, -0.00005, 0, 0};
    EXPECT_EQ(dim_line_angle(1, tiny, &a), 0);
    EXPECT_EQ(a, 0.0);
    const double sloped[6] = {0, 0, 1, -1, 0, 0};
    EXPECT_EQ(dim_line_angle(1, sloped, &a), 0);
    EXPECT_NEAR(a, 2 * kAnnotPi - kAnnotPi / 4, 1e-9);
    // An arc about the origin from (1, 0) to (0, 1): the tangent at its middle.
    const double arc[6] = {1, 0, 0, 1, 0, 0};
    // The middle of the arc lies at 45 degrees, so its tangent runs at 135 or, turned to point
    // right, at -45 degrees, which is reported as 315.
    EXPECT_EQ(dim_line_angle(2, arc, &a), 0);
    EXPECT_NEAR(a, 2 * kAnnotPi - kAnnotPi / 4, 1e-9);
    // The centre (1, 1) coincides with the first end, so there is no radius there and no direction
    // from which to find the middle of the arc.
    const double degenerate[6] = {1, 1, 2, 2, 1, 1};
    EXPECT_EQ(dim_line_angle(2, degenerate, &a), KW_DIM_ANGLE_DEGENERATE);
}

TEST(DimTextAngle, ByModeAndReference) {
    // With reference 1 the line's angle of 1.0 does not change the quarter turn. With reference 3
    // it takes part: pi / 2 + 0.5 in mode 4 and 0.25 + 0.5 = 0.75 in mode 5. Mode 9 gives 0 even
    // so.
    EXPECT_EQ(dim_text_angle_by_mode(2, 1, 0, 1.0), kAnnotPi / 2);
    EXPECT_NEAR(dim_text_angle_by_mode(1, 3, 0, kAnnotPi / 6), kAnnotPi / 6, 1e-12);
    EXPECT_EQ(dim_text_angle_by_mode(3, 1, 0, 1.0), 0.0);
    EXPECT_EQ(dim_text_angle_by_mode(4, 3, 0, 0.5), kAnnotPi / 2 + 0.5);
    EXPECT_NEAR(dim_text_angle_by_mode(5, 3, 0.25, 0.5), 0.75, 1e-12);
    EXPECT_EQ(dim_text_angle_by_mode(9, 3, 0.25, 0.5), 0.0);
}

TEST(DraftingDescriptions, EveryLookupGivesThreeEmptyTables) {
    for (int kind : {1, 2, 3, 4, 5, 9}) {
        DescriptionTables t;
        // An old entry is put in first, so an empty table afterwards shows that the lookup clears
        // what the caller passed in.
        t.reals = {1.0};
        EXPECT_EQ(read_description(kind, kind == 9 ? "" : "FRAME1", &t), 0);
        EXPECT_TRUE(t.reals.empty());
        EXPECT_TRUE(t.integers.empty());
        EXPECT_TRUE(t.strings.empty());
    }
}

// GoogleTest runs a TEST_P body only for the parameters its suite is instantiated with, which this
// line supplies for LayoutTest. The plain TEST cases above do not depend on it and run once.
KW_ANNOTATION_FORMS(LayoutTest);

}  // namespace
