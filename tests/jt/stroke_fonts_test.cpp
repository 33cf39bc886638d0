// Tests of glyph stroking: the built-in fonts, placement, rotation, the
// loaded-font lookups and the limits of the stroke buffers.
#include "jt/stroke_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "jt/stroke_font_table.h"
#include "jt/stroke_test_support.h"
#include "support/test_progress_file.h"

namespace {

// Draws single characters into a fresh pair of stroke buffers and checks the points, the polyline
// boundaries and the cursor that come back. The boundaries are running point counts behind a
// leading 0, so 0, 2, 7 means one polyline of two points and one of five. Glyphs come from two
// built-in tables or from the global stroke_fonts and stroke_font_aliases, which a test fills
// itself. SetUp and TearDown empty both globals and reset the options and the log, since a font
// left behind would change what a later test draws. Error lines are read back through written().
class StrokeFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        reset_message_log_state();
        run_options.screenprint = 0;
        run_options.debug = 1;
        // If the file cannot be opened, this fatal failure skips the test body, but TearDown still
        // runs and empties the font tables.
        ASSERT_TRUE(progress_.open("stroke_fonts_"));
        stroke_fonts.clear();
        stroke_font_aliases.clear();
    }
    void TearDown() override {
        stroke_fonts.clear();
        stroke_font_aliases.clear();
        progress_.close();
        reset_run_options(run_options);
        reset_message_log_state();
    }
    std::string written() const { return progress_.written(); }
    TestProgressFile progress_;
};

// A loaded font of squares: glyph g a closed unit square, one per Unicode
// value given (or, with first_code >= 0, no glyph list).
stroke_font square_font(int32_t id, const std::vector<int32_t>& unicodes, int32_t first_code = 0, int32_t n = 0) {
    // Both index tables get one entry more than there are glyphs, so that glyph g runs from entry
    // g up to entry g + 1. Two glyphs give glyph_polylines 0, 2, 4 and glyph_coords 0, 10, 20, the
    // latter counted in doubles, not points.
    stroke_font font;
    font.id = id;
    font.first_code = first_code;
    font.unicodes = unicodes;
    // A glyph list decides the count by its length and n is then ignored; n counts only for a font
    // without a list.
    font.nglyphs = unicodes.empty() ? n : static_cast<int32_t>(unicodes.size());
    for (int32_t g = 0; g < font.nglyphs; ++g) {
        font.glyph_polylines.push_back(static_cast<int32_t>(font.polyline_ends.size()));
        font.glyph_coords.push_back(static_cast<int32_t>(font.coords.size()));
        // Ends are counted from the glyph's own first point, so each glyph starts again at 0. The
        // 5 covers four corners and the first one repeated to close the outline.
        font.polyline_ends.push_back(0);
        font.polyline_ends.push_back(5);
        // The outline is 0.5 wide and 1 high; the width shows up in the cursor checks as an
        // advance of 0.5 + 0.2 = 0.7.
        for (double v : {0.0, 0.0, 0.5, 0.0, 0.5, 1.0, 0.0, 1.0, 0.0, 0.0}) font.coords.push_back(v);
    }
    // The closing entries give the last glyph its end; without them entry g + 1 would not exist
    // for it.
    font.glyph_polylines.push_back(static_cast<int32_t>(font.polyline_ends.size()));
    font.glyph_coords.push_back(static_cast<int32_t>(font.coords.size()));
    return font;
}

TEST_F(StrokeFontsTest, ExclamationMarkOfFontOne) {
    // With the cursor at 0, width 1, offset 0 and scale 1, only the height of 2 changes the
    // table's coordinates.
    const GlyphStrokes s = stroke_symbol('!', 1, 0.0, 2.0, 1.0, 0.0, 1.0);
    // Points 0 and 1 are the stem, points 2 to 6 the closed dot. Seven points make the 14 floats
    // checked next.
    EXPECT_EQ(s.boundaries, (std::vector<int32_t>{0, 2, 7}));
    ASSERT_EQ(s.floats.size(), 14u);
    const double expected[7][2] = {{0.454545, 1.0},       {0.454545, 0.363636},  {0.454545, 0.136364},
                                   {0.409091, 0.0909091}, {0.454545, 0.0454545}, {0.5, 0.0909091},
                                   {0.454545, 0.136364}};
    for (int p = 0; p < 7; ++p) {
        EXPECT_NEAR(s.floats[2 * p], expected[p][0], 1e-6) << p;
        // Doubling y for the height doubles its rounding error too, hence the wider tolerance than
        // for x.
        EXPECT_NEAR(s.floats[2 * p + 1], expected[p][1] * 2.0, 2e-6) << p;
    }
    EXPECT_NEAR(s.floats[0], 0.454545, 1e-6);
    EXPECT_FLOAT_EQ(s.floats[1], 2.0f);
    // The advance equals the glyph's largest x, 0.5, plus 0.2.
    EXPECT_NEAR(s.cursor_after, 0.7, 1e-12);
}

TEST_F(StrokeFontsTest, ScaleAndOffsetMovePointsTowardsTheCentre) {
    const GlyphStrokes plain = stroke_symbol('!', 1, 1.5, 2.0, 3.0, 0.0, 1.0);
    const GlyphStrokes small = stroke_symbol('!', 1, 1.5, 2.0, 3.0, 0.25, 0.7);
    ASSERT_EQ(plain.floats.size(), small.floats.size());
    for (size_t p = 0; p < plain.floats.size() / 2; ++p) {
        // Takes the placement back out: x was moved by the cursor 1.5 and then multiplied by the
        // width 3, y was only multiplied by the height 2.
        const double px = plain.floats[2 * p] / 3.0 - 1.5, py = plain.floats[2 * p + 1] / 2.0;
        // The 0.15 is half of 1 - 0.7. A glyph x of 0.5 becomes 0.35 - 0.15 + 1.5 = 1.7, times 3 =
        // 5.1, where the plain glyph has 6. The offset 0.25 enters y alone.
        EXPECT_NEAR(small.floats[2 * p], (0.7 * px - 0.15 + 1.5) * 3.0, 1e-5);
        EXPECT_NEAR(small.floats[2 * p + 1], (0.7 * py - 0.15 + 0.25) * 2.0, 1e-5);
    }
    EXPECT_NEAR(small.cursor_after, plain.cursor_after, 1e-12);   // the advance is not scaled
}

TEST_F(StrokeFontsTest, SpaceAdvancesWithoutAPolyline) {
    const GlyphStrokes s = stroke_symbol(' ', 1, 1.0, 2.0, 1.0, 0.0, 1.0);
    EXPECT_EQ(s.boundaries, (std::vector<int32_t>{0}));
    EXPECT_TRUE(s.floats.empty());
    // A space has no points to measure, so it moves by a fixed 0.5 and the usual 0.2.
    EXPECT_NEAR(s.cursor_after, 1.0 + 0.5 + 0.2, 1e-12);
    // Code 127 is part of the font but empty; unlike the space it moves the cursor by the 0.2
    // alone, from 1.0 to 1.2.
    const GlyphStrokes del = stroke_symbol(127, 1, 1.0, 2.0, 1.0, 0.0, 1.0);
    EXPECT_EQ(del.boundaries, (std::vector<int32_t>{0}));
    EXPECT_NEAR(del.cursor_after, 1.2, 1e-12);
}

TEST_F(StrokeFontsTest, AnyFontButNineDrawsFontOne) {
    const GlyphStrokes one = stroke_symbol('w', 1, 0, 1, 1, 0, 1);
    const GlyphStrokes five = stroke_symbol('w', 5, 0, 1, 1, 0, 1);
    const GlyphStrokes nine = stroke_symbol('w', 9, 0, 1, 1, 0, 1);
    EXPECT_EQ(one.floats, five.floats);
    EXPECT_EQ(one.boundaries, five.boundaries);
    EXPECT_NE(one.floats, nine.floats);   // font 9 draws the countersink sign
    // Font 9 is not different everywhere: this capital has the same strokes in both fonts.
    EXPECT_EQ(stroke_symbol('M', 1, 0, 1, 1, 0, 1).floats, stroke_symbol('M', 9, 0, 1, 1, 0, 1).floats);
}

TEST_F(StrokeFontsTest, BuiltInTablesHoldWholeGlyphs) {
    for (const builtin_stroke_font* font : {&builtin_stroke_font_1, &builtin_stroke_font_9}) {
        for (int g = 0; g < BUILTIN_STROKE_FONT_GLYPHS; ++g) {
            const int first = font->glyph_polylines[g], end = font->glyph_polylines[g + 1];
            // Even an empty glyph owns one entry, its leading 0. This must be fatal, because the
            // checks below index with first and end - 1.
            ASSERT_LT(first, end) << g;
            EXPECT_EQ(font->polyline_ends[first], 0) << g;
            // Strictly rising ends mean that no polyline is empty.
            for (int i = first + 1; i < end; ++i) EXPECT_LT(font->polyline_ends[i - 1], font->polyline_ends[i]) << g;
            const int points = font->glyph_points[g + 1] - font->glyph_points[g];
            // The last end must equal the glyph's point count. For an empty glyph this is the
            // leading 0 itself, compared with 0 points.
            EXPECT_EQ(font->polyline_ends[end - 1], points) << g;
            for (int p = font->glyph_points[g]; p < font->glyph_points[g + 1]; ++p) {
                EXPECT_GE(font->coords[2 * p], -0.1) << g;
                EXPECT_LE(font->coords[2 * p], 1.1) << g;
                EXPECT_GE(font->coords[2 * p + 1], -0.5) << g;
                EXPECT_LE(font->coords[2 * p + 1], 1.3) << g;
            }
            // Glyph 0 is code 32, the space, and glyph 95 is code 32 + 95 = 127; these two alone
            // have no points.
            if (g == 0 || g == 95)
                EXPECT_EQ(points, 0) << g;
            else
                EXPECT_GT(points, 0) << g;
        }
    }
    // The letters that the font-switch form sends to font 9 are symbols there.
    for (char letter : std::string("abcdefghijkoqrtuvwxyz")) {
        // The letters l, m, n, p and s are not in the string, so nothing is checked about them
        // here.
        EXPECT_NE(stroke_symbol(letter, 1, 0, 1, 1, 0, 1).floats, stroke_symbol(letter, 9, 0, 1, 1, 0, 1).floats)
            << letter;
    }
}

TEST_F(StrokeFontsTest, RotationByTheTextAngle) {
    const PMIAttrGenericEntry vertical[] = {{"ORIENTATION", "VERTICAL"}, {"TEXT_ANGLE", "1.5708"}};
    // The frame keeps the address of this object, not a copy, so it has to outlive the frame.
    const PMIAttrGeneric g{vertical, 2};
    GlyphFrame frame(&g);
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    // The leading 0 has to be there before the first glyph, as stroke_symbol also arranges; new
    // boundaries count on from the last one.
    sbuf.append(0);
    double cursor = 0.0;
    ASSERT_EQ(frame._getPolylineForSymbol2('!', 1, &cursor, 2.0, 1.0, sbuf, fbuf, 0.0, 1.0), 1);
    const GlyphStrokes plain = stroke_symbol('!', 1, 0.0, 2.0, 1.0, 0.0, 1.0);
    const std::vector<float> rotated = stroke_floats(fbuf);
    ASSERT_EQ(rotated.size(), plain.floats.size());
    for (size_t p = 0; p < rotated.size() / 2; ++p) {
        // A quarter turn takes (x, y) to (y, -x): the top of the stem, (0.4545, 2), lands at (2,
        // -0.4545). The tolerance is wider because 1.5708 only approximates half of pi.
        EXPECT_NEAR(rotated[2 * p], plain.floats[2 * p + 1], 1e-4);
        EXPECT_NEAR(rotated[2 * p + 1], -plain.floats[2 * p], 1e-4);
    }

    // The same angle with ORIENTATION_REF set to SCREEN must leave the glyph unturned, so the
    // floats are compared exactly.
    const PMIAttrGenericEntry screen[] = {
        {"ORIENTATION", "VERTICAL"}, {"TEXT_ANGLE", "1.5708"}, {"ORIENTATION_REF", "SCREEN"}};
    const PMIAttrGeneric h{screen, 3};
    GlyphFrame flat(&h);
    Generic_Short_Buffer sbuf2;
    Generic_Float_Buffer fbuf2;
    sbuf2.append(0);
    // The draw before moved the cursor; it must go back to 0 for the points to match plain.
    cursor = 0.0;
    flat._getPolylineForSymbol2('!', 1, &cursor, 2.0, 1.0, sbuf2, fbuf2, 0.0, 1.0);
    EXPECT_EQ(stroke_floats(fbuf2), plain.floats);

    const PMIAttrGenericEntry bad_angle[] = {{"ORIENTATION", "ANGLE"}, {"TEXT_ANGLE", "nan"}};
    const PMIAttrGeneric k{bad_angle, 2};
    GlyphFrame odd(&k);
    Generic_Short_Buffer sbuf3;
    Generic_Float_Buffer fbuf3;
    sbuf3.append(0);
    cursor = 0.0;
    odd._getPolylineForSymbol2('!', 1, &cursor, 2.0, 1.0, sbuf3, fbuf3, 0.0, 1.0);
    EXPECT_EQ(stroke_floats(fbuf3), plain.floats);   // an angle that is no number turns nothing
}

TEST_F(StrokeFontsTest, GcoCodesToUnicode) {
    int32_t u = 0;
    // Each row is a code and the Unicode value expected for it. The code -126 is byte 130 read as
    // signed (256 - 126). Codes without a character of their own, such as 10, 127 and 200, give
    // 9633, the unfilled square.
    const int32_t rows[][2] = {{-126, 176}, {200, 9633}, {'A', 'A'}, {126, 126}, {127, 9633}, {10, 9633},
                               {131, 8960}, {142, 126},  {196, 916}, {188, 9418}, {189, 63401}, {190, 9633}};
    for (const auto& row : rows) {
        // The result is 0 for the fallback rows as well, so a caller cannot tell from it that the
        // square was substituted.
        EXPECT_EQ(gco_char_to_unicode(row[0], &u), 0);
        EXPECT_EQ(u, row[1]) << row[0];
    }
}

TEST_F(StrokeFontsTest, BytesOutsideTheBuiltInFontsAreSkipped) {
    // Codes 31 and 128 lie just outside the built-in range of 32 to 127. The code -56 is the same
    // byte as 200, yet the log names each as it was passed.
    for (int32_t code : {10, 31, 128, 200, -56, 100000}) {
        const GlyphStrokes s = stroke_symbol(code, 1, 0.5, 1.0, 1.0, 0.0, 1.0);
        EXPECT_EQ(s.boundaries, (std::vector<int32_t>{0})) << code;
        EXPECT_TRUE(s.floats.empty());
        // A skipped code leaves no gap: the cursor stays exactly where it was.
        EXPECT_EQ(s.cursor_after, 0.5);
    }
    EXPECT_NE(written().find("Error - unable to find symbol '200' in font file\n"), std::string::npos);
    EXPECT_NE(written().find("Error - unable to find symbol '-56' in font file\n"), std::string::npos);
}

TEST_F(StrokeFontsTest, WithoutLoadedFontsTheUnicodeRoutesFail) {
    GlyphFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    double cursor = 0.0;
    EXPECT_EQ(find_stroke_font(1), -1);
    EXPECT_EQ(frame._getPolylineForGcoChar('A', 1, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    EXPECT_EQ(frame._getPolylineForUTF8("A", 7, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    // The failed calls left no trace in the buffer, so it can still be used.
    EXPECT_EQ(stroke_boundaries(sbuf), (std::vector<int32_t>{0}));
    EXPECT_NE(written().find("ERROR: Font id 1 not found in stroking data files\n"), std::string::npos);
    EXPECT_NE(written().find("ERROR: Font id 7 not found in stroking data files\n"), std::string::npos);
}

TEST_F(StrokeFontsTest, FindStrokeFontByIdOrDefaultAlias) {
    stroke_fonts.push_back(square_font(4, {65}));
    stroke_fonts.push_back(square_font(6, {66}));
    // The result is the index in stroke_fonts, not the id: font 6 stands second, hence 1.
    EXPECT_EQ(find_stroke_font(6), 1);
    EXPECT_EQ(find_stroke_font(5), -1);
    stroke_font_aliases.push_back({"OTHER", 4});
    stroke_font_aliases.push_back({"DEFAULT", 6});
    stroke_font_aliases.push_back({"DEFAULT", 4});
    // Id 5 is not loaded, so the first DEFAULT alias decides: font 6 at index 1. The later DEFAULT
    // for font 4 would have given 0.
    EXPECT_EQ(find_stroke_font(5), 1);
    stroke_font_aliases[1].font_id = -1;
    // An unusable first DEFAULT ends the search; the second one, which names a loaded font, is not
    // tried.
    EXPECT_EQ(find_stroke_font(5), -1);
    stroke_font_aliases[1].font_id = 99;
    EXPECT_EQ(find_stroke_font(5), -1);
}

TEST_F(StrokeFontsTest, LoadedFontDrawsByUnicodeWithTheSquareForMissingGlyphs) {
    stroke_fonts.push_back(square_font(3, {65, 8960, 9633}));
    GlyphFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    double cursor = 0.0;
    EXPECT_EQ(frame._getPolylineForGcoChar('A', 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);
    EXPECT_NEAR(cursor, 0.7, 1e-12);
    EXPECT_EQ(frame._getPolylineForGcoChar(131, 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);   // U+2300
    // The font has no 66, so the square is drawn in its place, and the call still reports 1.
    EXPECT_EQ(frame._getPolylineForGcoChar('B', 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);
    const std::string log = written();
    EXPECT_NE(log.find("Error - unable to find unicode '66' in font file\n"), std::string::npos);
    EXPECT_NE(log.find("      - using default 'unfilled square' symbol '9633' instead\n"), std::string::npos);
    EXPECT_NE(log.find("INFO : unicode value for gcochar 131 is 8960 (2300)\n"), std::string::npos);
    EXPECT_EQ(stroke_boundaries(sbuf), (std::vector<int32_t>{0, 5, 10, 15}));
    const double before = cursor;
    // The space is not in this font either, but it returns 0 and advances instead of drawing the
    // square. The height of 2 does not change the advance.
    EXPECT_EQ(frame._getPolylineForGcoChar(' ', 3, &cursor, 2, 1, sbuf, fbuf, 0, 1), 0);
    EXPECT_NEAR(cursor, before + 0.5 + 0.2, 1e-12);
    // The bytes E2 8C 80 decode to 0x2000 + 0x300 = 0x2300 = 8960. Only one character is taken;
    // the text behind it is left alone.
    EXPECT_EQ(frame._getPolylineForUTF8("\xE2\x8C\x80rest", 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);
    EXPECT_NE(written().find("INFO : unicode value for utf8 3-char (\xE2\x8C\x80) is 8960 (2300)\n"),
              std::string::npos);
    EXPECT_EQ(frame._getPolylineForSymbol2(9633, 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);
    // This route looks the code up as it is and has no fallback: the font does hold the square,
    // yet the result is -1.
    EXPECT_EQ(frame._getPolylineForSymbol2('Z', 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    EXPECT_NE(written().find("Error - unable to find symbol '90' in font file\n"), std::string::npos);
}

TEST_F(StrokeFontsTest, LoadedFontWithoutTheSquare) {
    stroke_fonts.push_back(square_font(3, {65}));
    GlyphFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    double cursor = 0.0;
    EXPECT_EQ(frame._getPolylineForGcoChar('B', 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    EXPECT_NE(written().find("Error - unable to find default 'unfilled square' symbol '9633' in font file\n"),
              std::string::npos);
    // Cut sequences and bad lead bytes draw the square or nothing, never read on.
    EXPECT_EQ(frame._getPolylineForUTF8("\xE2", 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    EXPECT_EQ(frame._getPolylineForUTF8("\xFA", 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    EXPECT_NE(written().find("Error - Invalid 1st byte in UTF8 sequence\n"), std::string::npos);
    EXPECT_EQ(frame._getPolylineForUTF8("", 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    EXPECT_EQ(frame._getPolylineForUTF8(nullptr, 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
    // A valid character still draws after all the rejected ones.
    EXPECT_EQ(frame._getPolylineForUTF8("A", 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);
}

TEST_F(StrokeFontsTest, LoadedFontWithoutGlyphListCountsFromItsFirstCode) {
    // Ten glyphs from code 60 on cover the codes 60 to 69.
    stroke_fonts.push_back(square_font(2, {}, 60, 10));
    GlyphFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    double cursor = 0.0;
    EXPECT_EQ(frame._getPolylineForSymbol2('A', 2, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);   // glyph 5
    EXPECT_EQ(frame._getPolylineForSymbol2('Z', 2, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);  // glyph 30
    EXPECT_EQ(frame._getPolylineForSymbol2('0', 2, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);  // below the first
    EXPECT_EQ(frame._getPolylineForUTF8("B", 2, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);
}

TEST_F(StrokeFontsTest, DamagedLoadedFontDrawsNothing) {
    // Before the damage, polyline_ends is 0, 5 four times over, glyph_polylines is 0, 2, 4, 6, 8
    // and glyph_coords is 0, 10, 20, 30, 40. An index entry is the end of one glyph and the start
    // of the next, so changing it touches both.
    stroke_font font = square_font(3, {65, 66, 67, 68});
    font.polyline_ends[1] = 9;                 // glyph 0: an end past its five points
    font.glyph_coords[2] = 3;                  // glyph 1: an odd number of doubles
    font.glyph_polylines[3] = 1000;            // glyph 2: polylines beyond the table
    font.polyline_ends[6] = 1;                 // glyph 3: no leading 0
    stroke_fonts.push_back(font);
    GlyphFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    double cursor = 0.0;
    for (int32_t code : {65, 66, 67, 68})
        EXPECT_EQ(frame._getPolylineForSymbol2(code, 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1) << code;
    EXPECT_EQ(stroke_boundaries(sbuf), (std::vector<int32_t>{0}));
    EXPECT_EQ(fbuf.count, 0u);
    stroke_fonts[0].nglyphs = 1000;            // more glyphs than its tables hold
    EXPECT_EQ(frame._getPolylineForSymbol2(68, 3, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);
}

TEST_F(StrokeFontsTest, FullBoundariesStopTheGlyph) {
    GlyphFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    // The largest boundary a 16-bit signed value can hold is 32767, and 32762 + 7 = 32769 would
    // pass it.
    sbuf.append(32762);
    double cursor = 0.0;
    EXPECT_EQ(frame._getPolylineForSymbol2('!', 1, &cursor, 1, 1, sbuf, fbuf, 0, 1), -1);   // 7 points
    EXPECT_EQ(stroke_boundaries(sbuf), (std::vector<int32_t>{0, 32762}));
    // The refusal comes before anything is changed: boundaries and cursor are as they were.
    EXPECT_EQ(cursor, 0.0);
    EXPECT_NE(written().find("Error - no room for 7 more stroke points, glyph not stroked\n"), std::string::npos);
    // From 32760 the seven points end at exactly 32767, which still fits.
    sbuf.append(32760);
    EXPECT_EQ(frame._getPolylineForSymbol2('!', 1, &cursor, 1, 1, sbuf, fbuf, 0, 1), 1);
    EXPECT_EQ(stroke_boundaries(sbuf).back(), 32767);
}

TEST_F(StrokeFontsTest, UnusableSizesDrawNothing) {
    // Zero, negative, not a number and infinite heights must all be refused before they reach the
    // float buffer.
    for (double h : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        const GlyphStrokes s = stroke_symbol('A', 1, 0.0, h, 1.0, 0.0, 1.0);
        EXPECT_EQ(s.boundaries, (std::vector<int32_t>{0})) << h;
        EXPECT_TRUE(s.floats.empty());
    }
    EXPECT_TRUE(stroke_symbol('A', 1, std::nan(""), 1.0, 1.0, 0.0, 1.0).floats.empty());
    EXPECT_TRUE(stroke_symbol('A', 1, 0.0, 1.0, 1.0, 0.0, std::nan("")).floats.empty());
}

TEST_F(StrokeFontsTest, CopiesKeepTheAttributesAndFont) {
    const PMIAttrGenericEntry e[] = {{"TEXT_ANGLE", "1"}};
    const PMIAttrGeneric g{e, 1};
    GlyphFrame a(&g);
    // Any value but the default 1 will do; it shows that the copy took the font over and did not
    // start afresh.
    a.font_id = 9;
    GlyphFrame b(a);
    // The copy shares the attribute object by address, so that object must outlive both frames.
    EXPECT_EQ(b.generic, &g);
    EXPECT_EQ(b.font_id, 9);
    GlyphFrame c;
    EXPECT_EQ(c.generic, nullptr);
    EXPECT_EQ(c.font_id, 1);
    c = a;
    EXPECT_EQ(c.font_id, 9);
    EXPECT_STREQ(pmi_generic_value(&g, "TEXT_ANGLE"), "1");
    EXPECT_EQ(pmi_generic_value(&g, "OTHER"), nullptr);
    EXPECT_EQ(pmi_generic_value(nullptr, "OTHER"), nullptr);
}

}  // namespace
