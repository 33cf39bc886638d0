// Tests of note-frame stroking: line layout in rectangular and circular
// frames, the font-switch markup and the limits of the stroke buffers.
#include "jt/note_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "jt/stroke_test_support.h"
#include "support/test_progress_file.h"

namespace {

// Glyph lookup and logging go through process-wide state, so the fixture empties the font and
// alias tables and resets options and log state on both sides of a test. A test that loads a font
// can therefore not change what a later one draws.
class NoteFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        reset_message_log_state();
        // Set after reset_run_options, which would otherwise overwrite it.
        run_options.screenprint = 0;
        ASSERT_TRUE(progress_.open("note_frames_"));
        // Entries left in these tables would change the strokes:
        // AliasTableSendsEveryByteThroughUnicode shows that a DEFAULT alias redirects the lookup
        // even for notes in font 1.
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
    // What has reached the progress file so far; the tests search it for the messages of the
    // stroking code.
    std::string written() const { return progress_.written(); }
    TestProgressFile progress_;
};

PMIAttrNote note_of(const char* text, float height, float ratio, int32_t justification, int32_t frame_kind = 0,
                    float spacing = 0.0f) {
    return PMIAttrNote{height, ratio, spacing, justification, frame_kind, text};
}

// The strokes of a whole note.
struct NoteStrokes {
    // Running point counts that start at 0: stroke i covers the points from boundaries[i - 1] up
    // to boundaries[i].
    std::vector<int32_t> boundaries;
    // Two floats, x then y, for a point, so a complete result holds twice the last boundary.
    std::vector<float> floats;
};

// Strokes the note into fresh buffers and expects createPolylines to return 1, which holds even
// for notes that draw nothing. The local subclass exists to set font_id, which the constructor of
// the frame does not take.
NoteStrokes stroke_note(const PMIAttrNote& note, const PMIAttrGeneric* generic = nullptr, int32_t font = 1) {
    class FontNote : public PMITessNoteFrame_GCO {
    public:
        FontNote(const PMIAttrNote& n, const PMIAttrGeneric* g, int32_t f) : PMITessNoteFrame_GCO(n, g) {
            font_id = f;
        }
    };
    FontNote frame(note, generic, font);
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    EXPECT_EQ(frame.createPolylines(sbuf, fbuf), 1);
    return {stroke_boundaries(sbuf), stroke_floats(fbuf)};
}

// Appends the strokes of one character to expected, as the note must draw it.
void expect_glyph(NoteStrokes& expected, int32_t code, int32_t font, double* cursor, double h, double w, double y,
                  double scale) {
    // The reference strokes come from drawing the glyph alone at the given cursor, so these tests
    // check layout and not glyph shapes. The cursor is passed on to the next call, which places
    // the following character.
    const GlyphStrokes g = stroke_symbol(code, font, *cursor, h, w, y, scale);
    *cursor = g.cursor_after;
    // A lone glyph counts its points from 0, so its boundaries are shifted by the points already
    // expected: after 13 points, a glyph boundary of 4 becomes 17. The glyph's own leading 0 is
    // skipped. expected must already hold a boundary, hence the {{0}, {}} the callers start from.
    const int32_t base = expected.boundaries.back();
    for (size_t i = 1; i < g.boundaries.size(); ++i) expected.boundaries.push_back(base + g.boundaries[i]);
    expected.floats.insert(expected.floats.end(), g.floats.begin(), g.floats.end());
}

void expect_same_strokes(const NoteStrokes& actual, const NoteStrokes& expected) {
    EXPECT_EQ(actual.boundaries, expected.boundaries);
    // Fatal, because the loop below indexes both vectors by the size of the first.
    ASSERT_EQ(actual.floats.size(), expected.floats.size());
    for (size_t i = 0; i < actual.floats.size(); ++i) EXPECT_NEAR(actual.floats[i], expected.floats[i], 1e-5) << i;
}

TEST_F(NoteFramesTest, NullTextAppendsNothing) {
    // Without text even the leading 0 boundary is left out, unlike a note with an unusable height,
    // which still gives {0}.
    const NoteStrokes s = stroke_note(note_of(nullptr, 2, 0.5, 3));
    EXPECT_TRUE(s.boundaries.empty());
    EXPECT_TRUE(s.floats.empty());
}

// Justification 3 starts the line at x 0.2 whatever the frame. B begins where the cursor stands
// after A.
TEST_F(NoteFramesTest, LeftJustifiedLineStartsAtTwoTenths) {
    NoteStrokes expected{{0}, {}};
    double cursor = 0.2;
    expect_glyph(expected, 'A', 1, &cursor, 2, 1, 0, 1);
    expect_glyph(expected, 'B', 1, &cursor, 2, 1, 0, 1);
    expect_same_strokes(stroke_note(note_of("AB", 2, 0.5, 3)), expected);
}

TEST_F(NoteFramesTest, CentredLineStartsHalfTheFrameLeft) {
    NoteStrokes expected{{0}, {}};
    double cursor = -0.75;   // 0.5 * 1 / 2 - 2 / 2
    expect_glyph(expected, 'A', 1, &cursor, 2, 1, 0, 1);
    expect_glyph(expected, 'B', 1, &cursor, 2, 1, 0, 1);
    expect_same_strokes(stroke_note(note_of("AB", 2, 0.5, 0)), expected);
}

TEST_F(NoteFramesTest, RightJustifiedLineEndsAtTheFrameWidth) {
    // Frame sizes arrive as text and are parsed by the stroking code. The expected start is 6 / 2
    // - 2 = 1.
    const PMIAttrGenericEntry e[] = {{"FRAME_WIDTH", "6"}};
    const PMIAttrGeneric g{e, 1};
    NoteStrokes expected{{0}, {}};
    double cursor = 6.0 / 2.0 - 2.0;
    expect_glyph(expected, 'A', 1, &cursor, 2, 1, 0, 1);
    expect_glyph(expected, 'B', 1, &cursor, 2, 1, 0, 1);
    expect_same_strokes(stroke_note(note_of("AB", 2, 0.5, 1), &g), expected);
}

TEST_F(NoteFramesTest, TwoLinesSpreadOverTheFrameHeight) {
    const PMIAttrGenericEntry e[] = {{"FRAME_HEIGHT", "4"}};
    const PMIAttrGeneric g{e, 1};
    NoteStrokes expected{{0}, {}};
    double cursor = 0.2;
    // With a frame height of 4 the two baselines lie 2 apart, at -0.25 and -2.25. The cursor goes
    // back to 0.2 for the second line.
    expect_glyph(expected, 'A', 1, &cursor, 1, 1, -0.25, 1);
    cursor = 0.2;
    expect_glyph(expected, 'B', 1, &cursor, 1, 1, -2.25, 1);
    expect_same_strokes(stroke_note(note_of("A\nB", 1, 1, 3, 0, 0.5f), &g), expected);
}

TEST_F(NoteFramesTest, TwoLinesInACircularFrame) {
    const PMIAttrGenericEntry e[] = {{"FRAME_RADIUS", "3"}};
    const PMIAttrGeneric g{e, 1};
    // The 9 is the radius squared and the 4 is the square of 2, half the width of a four-character
    // line. This gives D = 2 * 2.236 - 1 = 3.472.
    const double D = 2.0 * std::sqrt(9.0 - 4.0) - 1.0;   // the chord less the margins
    // S is the gap between the lines: what D leaves after two lines of height 1, over the single
    // gap. The first line sits at y0 = 0.736 and the second at 0.736 - 1 - 1.472 = -1.736.
    const double S = (D - 2.0) / 1.0, y0 = D * 0.5 - 1.0;
    EXPECT_NEAR(S, 1.472, 1e-3);
    EXPECT_NEAR(y0, 0.736, 1e-3);
    NoteStrokes expected{{0}, {}};
    double cursor = -2.0;
    for (char c : std::string("ABCD")) expect_glyph(expected, c, 1, &cursor, 1, 1, y0, 1);
    cursor = -2.0;
    for (char c : std::string("EFGH")) expect_glyph(expected, c, 1, &cursor, 1, 1, y0 - 1.0 - S, 1);
    expect_same_strokes(stroke_note(note_of("ABCD\nEFGH", 1, 1, 0, 1), &g), expected);
}

TEST_F(NoteFramesTest, NegativeJustificationPutsTheTextBelow) {
    NoteStrokes expected{{0}, {}};
    double cursor = 0.2;
    expect_glyph(expected, 'A', 1, &cursor, 1, 1, -1.0 / 0.5, 1);
    expect_same_strokes(stroke_note(note_of("A", 1, 1, -1)), expected);
}

TEST_F(NoteFramesTest, FontSwitchHoldsForOneCharacter) {
    // The font number in the markup is a raw byte of value 9, not the digit '9'.
    const std::string text = std::string("<F") + '\x09' + ">ww";
    NoteStrokes expected{{0}, {}};
    double cursor = 0.2;
    expect_glyph(expected, 'w', 9, &cursor, 1, 1, 0, 1);
    expect_glyph(expected, 'w', 1, &cursor, 1, 1, 0, 1);
    expect_same_strokes(stroke_note(note_of(text.c_str(), 1, 1, 3)), expected);
    // "<F" with a byte outside 1 to 9 is drawn as characters.
    NoteStrokes plain{{0}, {}};
    cursor = 0.2;
    for (char c : std::string("<FA>w")) expect_glyph(plain, c, 1, &cursor, 1, 1, 0, 1);
    expect_same_strokes(stroke_note(note_of("<FA>w", 1, 1, 3)), plain);
}

TEST_F(NoteFramesTest, CircledCharacterIsLiftedAndScaled) {
    const std::string text = std::string("<c><F") + '\x09' + ">M";
    const NoteStrokes s = stroke_note(note_of(text.c_str(), 2, 0.5, 3));
    ASSERT_GE(s.boundaries.size(), 2u);
    // The circle is a single stroke of 13 points, so it fills floats 0 to 25, and floats 24 and 25
    // are its last point.
    EXPECT_EQ(s.boundaries[1], 13);
    // The circle at cursor 0.2, W 1, H 2.
    EXPECT_NEAR(s.floats[0], (0.2 + 0.568182) * 1.0, 1e-5);
    EXPECT_NEAR(s.floats[1], 0.977273 * 2.0, 1e-5);
    EXPECT_NEAR(s.floats[24], (0.2 + 0.568182) * 1.0, 1e-5);   // closed
    // The circle is copied from the result itself, since its points were checked above; the
    // comparison then covers the glyph that follows. That glyph starts at 0.4, raised by 0.25 and
    // scaled by 0.7, and the font switch between "<c>" and M does not cancel the lift.
    NoteStrokes expected{{0, 13}, std::vector<float>(s.floats.begin(), s.floats.begin() + 26)};
    double cursor = 0.4;
    expect_glyph(expected, 'M', 9, &cursor, 2, 1, 0.25, 0.7);
    expect_same_strokes(s, expected);
}

// The circle markup also works in font 1, unlike "<s>". A takes the lift and the 0.7 scale, and B
// is back at y 0 and scale 1.
TEST_F(NoteFramesTest, LiftHoldsUntilTheNextDrawnCharacter) {
    const NoteStrokes s = stroke_note(note_of("<c>AB", 1, 1, 3));
    NoteStrokes expected{{0, 13}, std::vector<float>(s.floats.begin(), s.floats.begin() + 26)};
    double cursor = 0.4;
    expect_glyph(expected, 'A', 1, &cursor, 1, 1, 0.25, 0.7);
    expect_glyph(expected, 'B', 1, &cursor, 1, 1, 0, 1);
    expect_same_strokes(s, expected);
}

TEST_F(NoteFramesTest, SymbolFrameWithSAndT) {
    const std::string text = std::string("<F") + '\x09' + "><s>S";
    const NoteStrokes s = stroke_note(note_of(text.c_str(), 2, 0.5, 3));
    ASSERT_GE(s.floats.size(), 14u);
    // The frame is one stroke of 7 points, which makes 14 floats. Its first point is at x = 0.7 *
    // 2 = 1.4 and its fourth, floats[6], at x = 3.0 * 2 = 6.
    EXPECT_EQ(s.boundaries[1], 7);
    EXPECT_NEAR(s.floats[0], (0.7 + 0.0) * 2.0, 1e-5);   // cursor 0.2 + 0.5, in text heights
    EXPECT_NEAR(s.floats[1], 0.4 * 2.0, 1e-5);
    EXPECT_NEAR(s.floats[6], (0.7 + 2.3) * 2.0, 1e-5);
    NoteStrokes expected{{0, 7}, std::vector<float>(s.floats.begin(), s.floats.begin() + 14)};
    double cursor = 2.2;
    expect_glyph(expected, 'S', 9, &cursor, 2, 1, 0.25, 0.7);
    // The text holds only the S; the stroking code adds the T after it. Both use font 9, so the
    // one-character font switch covers the pair.
    expect_glyph(expected, 'T', 9, &cursor, 2, 1, 0.25, 0.7);
    expect_same_strokes(s, expected);
    // Without font 9 the same bytes are characters.
    NoteStrokes plain{{0}, {}};
    cursor = 0.2;
    for (char c : std::string("<s>S")) expect_glyph(plain, c, 1, &cursor, 2, 1, 0, 1);
    expect_same_strokes(stroke_note(note_of("<s>S", 2, 0.5, 3)), plain);
}

TEST_F(NoteFramesTest, Utf8NoteNeedsALoadedFont) {
    // One three-byte UTF-8 character in a font id that the emptied tables cannot resolve: the
    // error is logged and only the leading 0 boundary remains.
    const NoteStrokes s = stroke_note(note_of("\xE2\x8C\x80", 1, 1, 3), nullptr, -2);
    EXPECT_EQ(s.boundaries, (std::vector<int32_t>{0}));
    EXPECT_NE(written().find("ERROR: Font id -2 not found in stroking data files\n"), std::string::npos);
}

TEST_F(NoteFramesTest, BytesWithoutGlyphsAreSkipped) {
    NoteStrokes expected{{0}, {}};
    double cursor = 0.2;
    expect_glyph(expected, 'A', 1, &cursor, 1, 1, 0, 1);
    expect_glyph(expected, 'B', 1, &cursor, 1, 1, 0, 1);
    // The literal is split before B because B is a hex digit and would otherwise be read as part
    // of the \x01 escape. Bytes without a glyph do not move the cursor, so B follows A directly.
    expect_same_strokes(stroke_note(note_of("A\xC3\xA9\x01" "B", 1, 1, 3)), expected);
    // The byte 0xC3 is reported as a signed value: 195 - 256 = -61.
    EXPECT_NE(written().find("Error - unable to find symbol '-61' in font file\n"), std::string::npos);
    EXPECT_NE(written().find("Error - unable to find symbol '1' in font file\n"), std::string::npos);
}

TEST_F(NoteFramesTest, AliasTableSendsEveryByteThroughUnicode) {
    // A font with one glyph, '<', made of a single stroke from (0,0) to (1,1). The glyph_polylines
    // range 0 to 2 selects both entries of polyline_ends, and the glyph_coords range 0 to 4
    // selects the four floats of the two points.
    stroke_font font;
    font.id = 8;
    font.first_code = 0;
    font.nglyphs = 1;
    font.unicodes = {'<'};
    font.coords = {0, 0, 1, 1};
    font.polyline_ends = {0, 2};
    font.glyph_polylines = {0, 2};
    font.glyph_coords = {0, 4};
    stroke_fonts.push_back(font);
    stroke_font_aliases.push_back({"DEFAULT", 8});
    const NoteStrokes s = stroke_note(note_of("<c>", 1, 1, 3));
    // Each of the three bytes: '<' its glyph, 'c' and '>' none and no square.
    EXPECT_EQ(s.boundaries, (std::vector<int32_t>{0, 2}));
    EXPECT_NE(written().find("Error - unable to find unicode '99' in font file\n"), std::string::npos);
}

TEST_F(NoteFramesTest, LongTextStopsWhenTheBoundariesAreFull) {
    // Enough glyphs to pass 32767 points, the largest count a signed 16-bit boundary can hold.
    const std::string text(12000, 'W');
    const NoteStrokes s = stroke_note(note_of(text.c_str(), 1, 1, 3));
    ASSERT_GT(s.boundaries.size(), 1u);
    for (size_t i = 1; i < s.boundaries.size(); ++i) {
        // A count that wrapped around would turn up as a boundary smaller than the one before it.
        EXPECT_GE(s.boundaries[i], s.boundaries[i - 1]);
        ASSERT_LE(s.boundaries[i], 32767);
    }
    // The glyph that did not fit must leave no points behind: the floats end exactly at the last
    // boundary.
    EXPECT_EQ(s.floats.size(), 2u * static_cast<size_t>(s.boundaries.back()));
    const std::string log = written();
    EXPECT_NE(log.find("Error - no room for more strokes: note text stroked up to byte "), std::string::npos);
    // One glyph fails, then the stroking stops: no error per remaining byte.
    size_t errors = 0;
    for (size_t at = log.find("Error"); at != std::string::npos; at = log.find("Error", at + 1)) ++errors;
    // Two allows for the failing glyph's own message and the "no room" message.
    EXPECT_LE(errors, 2u) << log.substr(0, 2000);
}

TEST_F(NoteFramesTest, UnusableHeightStrokesNothing) {
    // Zero, negative, not-a-number and infinite heights all end in {0} and no floats, while
    // createPolylines still returns 1.
    for (float h : {0.0f, -2.0f, std::nanf(""), HUGE_VALF}) {
        const NoteStrokes s = stroke_note(note_of("AB", h, 1, 3));
        EXPECT_EQ(s.boundaries, (std::vector<int32_t>{0})) << h;
        EXPECT_TRUE(s.floats.empty());
    }
    EXPECT_NE(written().find("Error - note not stroked: text height"), std::string::npos);
}

TEST_F(NoteFramesTest, FrameAttributesThatAreNoLengthsKeepTheDefaults) {
    // A zero, a missing value and a "nan" text, one for each frame size. The results must equal
    // those of a note without attributes, in both frame kinds. Exact comparison also catches a NaN
    // in the coordinates, since NaN never equals itself.
    const PMIAttrGenericEntry e[] = {{"FRAME_HEIGHT", "0"}, {"FRAME_RADIUS", nullptr}, {"FRAME_WIDTH", "nan"}};
    const PMIAttrGeneric g{e, 3};
    EXPECT_EQ(stroke_note(note_of("A\nB", 1, 1, 0), &g).floats, stroke_note(note_of("A\nB", 1, 1, 0)).floats);
    EXPECT_EQ(stroke_note(note_of("A\nB", 1, 1, 0, 1), &g).floats, stroke_note(note_of("A\nB", 1, 1, 0, 1)).floats);
}

TEST_F(NoteFramesTest, EveryGlyphOfANoteTurnsByTheTextAngle) {
    const PMIAttrNote note = note_of("AB\nC", 2.0f, 0.5f, 3);
    const NoteStrokes plain = stroke_note(note);
    const PMIAttrGenericEntry angled[] = {{"ORIENTATION", "ANGLE"}, {"TEXT_ANGLE", "0.5"}};
    const PMIAttrGeneric g{angled, 2};
    const NoteStrokes turned = stroke_note(note, &g);
    EXPECT_EQ(turned.boundaries, plain.boundaries);
    ASSERT_EQ(turned.floats.size(), plain.floats.size());
    // Makes sure there are enough points for the comparison to mean something.
    ASSERT_GT(plain.floats.size(), 20u);
    const double c = std::cos(0.5), s = std::sin(0.5);
    // The whole note turns about the origin by 0.5 radians, clockwise with y pointing up: (1, 0)
    // goes to (0.878, -0.479). Glyphs turned about their own starts would fail for B and C.
    for (size_t p = 0; p < plain.floats.size() / 2; ++p) {
        const double x = plain.floats[2 * p], y = plain.floats[2 * p + 1];
        EXPECT_NEAR(turned.floats[2 * p], x * c + y * s, 1e-4) << p;
        EXPECT_NEAR(turned.floats[2 * p + 1], y * c - x * s, 1e-4) << p;
    }
    // Oriented to the view: no glyph turns.
    const PMIAttrGenericEntry view[] = {{"ORIENTATION", "ANGLE"}, {"TEXT_ANGLE", "0.5"}, {"ORIENTATION_REF", "VIEW"}};
    const PMIAttrGeneric v{view, 3};
    EXPECT_EQ(stroke_note(note, &v).floats, plain.floats);
    // Single glyphs drawn outside a note look the orientation up as they
    // are drawn.
    GlyphFrame frame(&g);
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    // A glyph drawn outside createPolylines needs the leading 0 boundary put in by the caller.
    sbuf.append(0);
    double cursor = 0.0;
    ASSERT_EQ(frame._getPolylineForSymbol2('A', 1, &cursor, 2.0, 1.0, sbuf, fbuf, 0.0, 1.0), 1);
    // Clearing generic on the same object must take effect at the next glyph, so an angle
    // remembered from the first draw would fail here.
    frame.generic = nullptr;
    Generic_Short_Buffer sbuf2;
    Generic_Float_Buffer fbuf2;
    sbuf2.append(0);
    cursor = 0.0;
    ASSERT_EQ(frame._getPolylineForSymbol2('A', 1, &cursor, 2.0, 1.0, sbuf2, fbuf2, 0.0, 1.0), 1);
    EXPECT_EQ(stroke_floats(fbuf2), stroke_symbol('A', 1, 0.0, 2.0, 1.0, 0.0, 1.0).floats);
    EXPECT_NE(stroke_floats(fbuf), stroke_floats(fbuf2));
}

// Covers both the copy constructor and assignment. c starts with the note "C", so equal strokes
// afterwards show that the assignment replaced it.
TEST_F(NoteFramesTest, CopiesShareTheNote) {
    const PMIAttrNote n = note_of("AB", 1, 1, 3);
    PMITessNoteFrame_GCO a(n);
    PMITessNoteFrame_GCO b(a);
    Generic_Short_Buffer s1, s2;
    Generic_Float_Buffer f1, f2;
    a.createPolylines(s1, f1);
    b.createPolylines(s2, f2);
    EXPECT_EQ(stroke_floats(f1), stroke_floats(f2));
    const PMIAttrNote other = note_of("C", 1, 1, 3);
    PMITessNoteFrame_GCO c(other);
    c = a;
    Generic_Short_Buffer s3;
    Generic_Float_Buffer f3;
    c.createPolylines(s3, f3);
    EXPECT_EQ(stroke_floats(f3), stroke_floats(f1));
}

}  // namespace
