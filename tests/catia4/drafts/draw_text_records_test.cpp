// Draw text records: general data, pieces with their line numbers and font
// index, note base lines and leaders, the text visualisation record, the
// record taken from a draw symbol's buffer, and records too short for their
// counts refused with error 1994.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "catia4/drafts/drafts_test_support.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/data_records.h"

namespace {

// Writes draw texts and notes into models of both number forms and reads them back through the
// record routines, comparing positions, angles, characters and error codes. Most tests fill a
// CatiaDrawText, open a model of it and ask for general data, single pieces or note geometry by
// entity number. Some patch the raw bytes so that a count points past the record. One sets a
// context buffer that takes the place of the entity's own text record until it is cleared.
class DrawTextRecords : public DraftsFormTest {
protected:
    // The context outlives a single call, so it is cleared here even when a failed ASSERT leaves a
    // test early; otherwise a later test could read its text from it.
    void TearDown() override {
        clear_dra_context();
        DraftsFormTest::TearDown();
    }
    // The characters as the record stores them (EBCDIC in an MVS model):
    // the routines hand them on untranslated.
    std::string as_stored(const std::string& ascii) const {
        std::string out = ascii;
        if (form() == CatiaForm::mvs) {
            for (char& c : out) c = static_cast<char>(writer_ascii_to_ebcdic(c));
        }
        return out;
    }
    // The float tolerance of the form: IBM short floats keep 21 to 24 bits.
    double tol(double v) const { return std::fabs(v) * 1e-6 + 1e-6; }
};

// A text of kind 1 with three pieces on three lines. The pieces have different lengths, and height
// and width differ, so a mixed-up index or size shows. The angle is written in radians and read
// back in degrees.
CatiaDrawText three_pieces() {
    CatiaDrawText t;
    t.kind = 1;
    t.x = 100;
    t.y = 50;
    t.angle = kPiValue;
    t.xlinsp = 1.5;
    t.istand = 1;
    t.pieces = {{1, "AB"}, {2, "CDE"}, {3, "F"}};
    t.font = 7;
    t.spacing = 0.5;
    t.slant = 15;
    t.height = 3.5;
    t.width = 2.5;
    return t;
}

// The outputs of cirdtg. The integers start at -1, so one the routine never sets cannot pass for a
// good value; above all, ier must be written to become 0.
struct General {
    int32_t ityptx = -1, iboxed = -1, nstext = -1, ipar = -1, istand = -1, iustv = -1, iusth = -1, ier = -1;
    double pt[2] = {0, 0};
    double ang = 0, xlinsp = 0;
};

General general_of(int32_t jent) {
    General g;
    cirdtg(0, jent, &g.ityptx, &g.iboxed, &g.nstext, &g.ipar, g.pt, &g.ang, &g.istand, &g.xlinsp, &g.iustv, &g.iusth,
           &g.ier);
    return g;
}

// The outputs of cirdts for one piece. The text buffer starts filled with zeros and has the fixed
// capacity the routine's callers provide.
struct Piece {
    int32_t numlin = -1, nbchar = -1, icset1 = -1, ier = -1;
    char text[KW_TEXT_PIECE_CAPACITY] = {};
    double pt1[2] = {0, 0};
    double ang = 0, size[2] = {0, 0}, cspa1 = 0, slant = 0;
};

// Reads piece l of the text, counted from 1.
Piece piece_of(int32_t jent, int32_t l) {
    Piece p;
    cirdts(0, jent, l, &p.numlin, &p.nbchar, p.text, p.pt1, &p.ang, &p.icset1, p.size, &p.cspa1, &p.slant, &p.ier);
    return p;
}

TEST_P(DrawTextRecords, GeneralDataAndJustification) {
    CatiaDrawText t = three_pieces();
    std::vector<CatiaWriterEntity> entities;
    for (int code : {0, 4, 8, 9, 5}) {
        t.justification = code;
        entities.push_back(catia_draw_text(t, form(), 2));
    }
    open_model(entities, {}, 2);
    // Horizontal, then vertical justification. The code splits into code / 3 + 1 and code % 3 + 1:
    // 5 gives 2 and 3, 8 gives 3 and 3. Code 9 is out of range and counts as 0, giving 1 and 1.
    const int expected[][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 1}, {2, 3}};
    for (size_t k = 0; k < entities.size(); ++k) {
        const General g = general_of(entity(k));
        ASSERT_EQ(g.ier, 0) << k;
        EXPECT_EQ(g.iusth, expected[k][0]) << k;
        EXPECT_EQ(g.iustv, expected[k][1]) << k;
    }
    const General g = general_of(entity(0));
    EXPECT_EQ(g.ityptx, 1);
    EXPECT_EQ(g.iboxed, 0);
    EXPECT_EQ(g.ipar, 0);
    EXPECT_EQ(g.nstext, 3);
    EXPECT_EQ(g.istand, 1);
    EXPECT_NEAR(g.pt[0], 100, tol(100));
    EXPECT_NEAR(g.pt[1], 50, tol(50));
    EXPECT_NEAR(g.ang, 180.0, 1e-4);
    // In the IEEE form the stored pi turns into exactly 180 degrees; the IBM form is held only to
    // the tolerance above.
    if (form() == CatiaForm::aix) {
        EXPECT_EQ(g.ang, 180.0);
    }
    EXPECT_NEAR(g.xlinsp, 1.5, tol(1.5));
}

TEST_P(DrawTextRecords, TextOfAnotherViewGivesFourteen) {
    open_model({catia_draw_text(three_pieces(), form(), 2)}, {}, 3);
    // Code 14 means that the text belongs to a view other than the current one. It goes away once
    // view 2 is current, without opening the model again. Entity numbers of zero or below give
    // 1994 instead.
    EXPECT_EQ(general_of(entity(0)).ier, 14);
    set_current_view(2);
    EXPECT_EQ(general_of(entity(0)).ier, 0);
    EXPECT_EQ(general_of(0).ier, 1994);
    EXPECT_EQ(general_of(-5).ier, 1994);
}

TEST_P(DrawTextRecords, PiecesWithTheirLineNumbersAndFont) {
    CatiaDrawText t = three_pieces();
    // Byte 1 counts the pieces, the strings start at 40 + 8 p = 64 and the
    // line number of piece 2 lies at 48.
    const auto bytes = catia_draw_text_record(t, form());
    // Guards the byte reads below, which go up to index 65.
    ASSERT_GE(bytes.size(), 72u);
    EXPECT_EQ(bytes[1], 3);
    // The low byte of the big-endian line number at 48 to 51; the entries of the pieces are 8
    // bytes apart from 40 on.
    EXPECT_EQ(bytes[51], 2);
    // The first string starts at 64 with its length, here 2 for "AB".
    EXPECT_EQ(bytes[65], 2);
    open_model({catia_draw_text(t, form())});
    const Piece p = piece_of(entity(0), 2);
    ASSERT_EQ(p.ier, 0);
    EXPECT_EQ(p.numlin, 2);
    EXPECT_EQ(p.nbchar, 3);
    EXPECT_EQ(std::string(p.text), as_stored("CDE"));
    EXPECT_EQ(p.icset1, 7);
    EXPECT_NEAR(p.size[0], 3.5, tol(3.5));
    // The size pair holds the height first and the width second.
    EXPECT_NEAR(p.size[1], 2.5, tol(2.5));
    EXPECT_NEAR(p.cspa1, 0.5, tol(0.5));
    EXPECT_NEAR(p.slant, 15, tol(15));
    EXPECT_NEAR(p.pt1[0], 100, tol(100));
    EXPECT_NEAR(p.ang, 180.0, 1e-4);
    EXPECT_EQ(std::string(piece_of(entity(0), 1).text), as_stored("AB"));
    EXPECT_EQ(std::string(piece_of(entity(0), 3).text), as_stored("F"));
    EXPECT_EQ(piece_of(entity(0), 3).numlin, 3);
    // Valid piece numbers are 1 to 3 here; the neighbours on both sides are refused.
    EXPECT_EQ(piece_of(entity(0), 0).ier, 1994);
    EXPECT_EQ(piece_of(entity(0), 4).ier, 1994);
}

TEST_P(DrawTextRecords, LineRenumberingTakesTheSixteenBitWord) {
    CatiaDrawText t = three_pieces();
    t.pieces = {{1, "X"}};
    t.renumber = 5;
    t.d_low = 4;
    // The two texts differ in renumber alone: with 5 the stored line number 1 is read as 3, with 3
    // it stays 1.
    CatiaDrawText kept = t;
    kept.renumber = 3;
    open_model({catia_draw_text(t, form()), catia_draw_text(kept, form())});
    EXPECT_EQ(piece_of(entity(0), 1).numlin, 3);
    EXPECT_EQ(piece_of(entity(1), 1).numlin, 1);
}

TEST_P(DrawTextRecords, LayoutOneFindsTheFontAfterItsList) {
    CatiaDrawText t = three_pieces();
    t.kind = 0;
    t.layout = 1;
    t.left_leaders = {{{0.0, 4.0}}};
    t.right_leaders = {{{0.0, 4.0}}, {{0.5, 2.0}}};
    // The record now carries leaders and a font list of three entries, and the font index 12 must
    // still be found behind that list. An unknown layout, 2, is refused rather than read as one of
    // the others.
    t.font_list = 3;
    t.font = 12;
    CatiaDrawText bad = t;
    bad.layout = 2;
    open_model({catia_draw_text(t, form()), catia_draw_text(bad, form())});
    const Piece p = piece_of(entity(0), 2);
    ASSERT_EQ(p.ier, 0);
    EXPECT_EQ(std::string(p.text), as_stored("CDE"));
    EXPECT_EQ(p.numlin, 2);
    EXPECT_EQ(p.icset1, 12);
    EXPECT_EQ(piece_of(entity(1), 1).ier, 1994);
}

TEST_P(DrawTextRecords, CountsPastTheRecordAreRefused) {
    CatiaDrawText many = three_pieces();
    // Claims 120 pieces in a record written for three.
    many.pieces_override = 120;
    CatiaDrawText cut = three_pieces();
    // Cuts the record at byte 64, just where the strings would begin, so the piece entries are
    // there but their characters are not.
    cut.truncate = 64;
    CatiaDrawText font = three_pieces();
    font.layout = 1;
    font.font_list = 3;
    // Layout 1, three pieces: strings from 64 to 76, the font list count at
    // 80, claimed here to hold 100000 entries.
    auto font_record = catia_draw_text_record(font, form());
    // Big-endian 0x000186A0 is 100000; integers are stored this way in both forms.
    font_record[80] = 0;
    font_record[81] = 1;
    font_record[82] = 0x86;
    font_record[83] = 0xA0;
    CatiaWriterEntity far_font;
    // The entity is put together by hand because the patched bytes have to go in unchanged. The
    // subtype 1 matches the text's kind, and the sub-record of type 2 carries the text record.
    far_font.type_byte = 99;
    far_font.subtype = 1;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_raw(font_record);
    far_font.subrecords.push_back(s);
    open_model({catia_draw_text(many, form()), catia_draw_text(cut, form()), far_font});
    for (size_t k = 0; k < 3; ++k) {
        // A fresh capture for each entity, so that the message found must come from this record.
        LogCapture log;
        EXPECT_EQ(piece_of(entity(k), 1).ier, 1994) << k;
        EXPECT_NE(log.text().find("lies past its text record"), std::string::npos) << k << log.text();
    }
}

TEST_P(DrawTextRecords, NoteBaseLineAndLeaders) {
    CatiaDrawText note;
    note.kind = 0;
    note.layout = 1;
    note.x = 100;
    note.y = 50;
    note.xlinsp = 1;
    note.left = 10;
    note.right = 20;
    note.left_leaders = {{{kPiValue, 10}}};
    note.right_leaders = {{{kPiValue / 2, 4}}};
    note.pieces = {{1, "NOTE"}};
    CatiaDrawText centred = note;
    centred.justification = 4;
    CatiaDrawText outside = note;
    outside.justification = 9;
    open_model({catia_draw_text(note, form()), catia_draw_text(centred, form()), catia_draw_text(outside, form())});
    int32_t isymb = 0, nl = -1, nr = -1, ier = -1;
    double left[2], right[2];
    std::vector<double> ends;
    // Lengths are divided by the factor 2.0 while the anchor (100, 50) is not. The base line runs
    // from 100 - 10 / 2 = 95 to 100 + 20 / 2 = 110, and lies at 50 - 1 / 2 = 49.5.
    read_note_geometry(0, entity(0), 2.0, &isymb, left, right, &nl, &nr, ends, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(isymb, 1);
    EXPECT_EQ(nl, 1);
    EXPECT_EQ(nr, 1);
    EXPECT_NEAR(left[0], 95, 1e-4);
    EXPECT_NEAR(left[1], 49.5, 1e-4);
    EXPECT_NEAR(right[0], 110, 1e-4);
    EXPECT_NEAR(right[1], 49.5, 1e-4);
    // One x, y pair per leader, left ones first. The left leader goes from (95, 49.5) at angle pi
    // over 10 / 2 to (90, 49.5); the right one goes up from (110, 49.5) by 4 / 2 to (110, 51.5).
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_NEAR(ends[0], 90, 1e-4);
    EXPECT_NEAR(ends[1], 49.5, 1e-4);
    EXPECT_NEAR(ends[2], 110, 1e-4);
    EXPECT_NEAR(ends[3], 51.5, 1e-4);

    // Code 4: hf = vf = 0.5 with the character height 2.5.
    read_note_geometry(0, entity(1), 2.0, &isymb, left, right, &nl, &nr, ends, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_NEAR(left[0], 95, 1e-4);
    // That is 50 - 1.125 = 48.875: centring lowers the line by half a character height on top of
    // the spacing, again divided by 2.
    EXPECT_NEAR(left[1], 50 - (0.5 * 2.5 + 1) * 0.5, 1e-4);
    // Code 9 counts as 0.
    read_note_geometry(0, entity(2), 2.0, &isymb, left, right, &nl, &nr, ends, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_NEAR(left[1], 49.5, 1e-4);
}

TEST_P(DrawTextRecords, NoteWithMoreLeadersThanItsRecordIsRefused) {
    CatiaDrawText note;
    note.kind = 0;
    note.layout = 1;
    note.pieces = {{1, "N"}};
    note.left_leaders = {{{0, 1}}};
    auto record = catia_draw_text_record(note, form());
    // The count of left leaders is at byte 6, while the record holds data for one.
    record[6] = 200;   // 200 left leaders claimed
    CatiaWriterEntity e;
    e.type_byte = 99;
    e.subtype = 0;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_raw(record);
    e.subrecords.push_back(s);
    open_model({e});
    int32_t isymb = 0, nl = -1, nr = -1, ier = -1;
    double left[2] = {7, 7}, right[2] = {7, 7};
    std::vector<double> ends;
    read_note_geometry(0, entity(0), 1.0, &isymb, left, right, &nl, &nr, ends, &ier);
    EXPECT_EQ(ier, 1994);
    EXPECT_TRUE(ends.empty());
    // A refused record leaves the leader count as the caller set it, and no leader end is handed
    // out.
    EXPECT_EQ(nl, -1);
    read_note_geometry(0, entity(0), 0.0, &isymb, left, right, &nl, &nr, ends, &ier);
    EXPECT_EQ(ier, 1994);
}

TEST_P(DrawTextRecords, TextVisualisationRecord) {
    open_model({catia_draw_text(three_pieces(), form())},
               {catia_text_visualisation("SIMPKANJABCDDEFG", kPiValue / 2, 3.5, form())});
    char fonts[16];
    int32_t ivisu = 0, ier = -1;
    double symang = 0, symlen = 0;
    cinrgc(0, fonts, &ivisu, &symang, &symlen, &ier);
    ASSERT_EQ(ier, 0);
    // The 16 characters carry no terminating zero, so the length is given. They are compared as
    // plain ASCII in both forms, unlike the pieces of a draw text.
    EXPECT_EQ(std::string(fonts, 16), "SIMPKANJABCDDEFG");
    EXPECT_EQ(ivisu, 2);
    EXPECT_NEAR(symang, 90.0, 1e-3);
    EXPECT_NEAR(symlen, 3.5, tol(3.5));
}

TEST_P(DrawTextRecords, NoVisualisationRecordLeavesTheFonts) {
    CatiaWriterEntity short_misc = catia_text_visualisation("ABCD", 0, 0, form());
    // Shortens the finished record to 160 bytes, so the second round has a record that is present
    // but too short; the first round has none at all.
    short_misc.subrecords[0].items[0].bytes.resize(160);
    for (const auto& misc : {std::vector<CatiaWriterEntity>{}, std::vector<CatiaWriterEntity>{short_misc}}) {
        open_model({catia_draw_text(three_pieces(), form())}, misc);
        char fonts[16];
        // A known filling shows that the failing call writes nothing into the caller's fonts.
        std::memset(fonts, 'x', 16);
        int32_t ivisu = 0, ier = 0;
        double symang = 0, symlen = 0;
        cinrgc(0, fonts, &ivisu, &symang, &symlen, &ier);
        EXPECT_EQ(ier, 1994);
        EXPECT_EQ(std::string(fonts, 16), std::string(16, 'x'));
        // Closes the model before the next round opens another one.
        reset_model_state();
    }
}

TEST_P(DrawTextRecords, RecordFromTheContextBuffer) {
    CatiaDrawText own = three_pieces();
    own.pieces = {{1, "OWN"}};
    CatiaDrawText stored = three_pieces();
    stored.pieces = {{4, "STORED"}};
    stored.font = 9;
    open_model({catia_draw_text(own, form(), 2)}, {}, 2);
    const auto buffer = catia_draw_text_record(stored, form());
    // The context names the entity it stands for and gives the record length in 8-byte words, next
    // to the buffer's size in bytes.
    set_dra_context(99, entity(0), static_cast<int32_t>(buffer.size() / 8), buffer.data(),
                    static_cast<int64_t>(buffer.size()));
    const Piece p = piece_of(entity(0), 1);
    ASSERT_EQ(p.ier, 0);
    EXPECT_EQ(std::string(p.text), as_stored("STORED"));
    EXPECT_EQ(p.numlin, 4);
    EXPECT_EQ(p.icset1, 9);
    // The view test and the kind still come from the entity's Index record.
    EXPECT_EQ(general_of(entity(0)).ityptx, 1);
    set_current_view(5);
    EXPECT_EQ(general_of(entity(0)).ier, 14);
    set_current_view(2);
    // A context length past its buffer is refused.
    set_dra_context(99, entity(0), static_cast<int32_t>(buffer.size() / 8) + 4, buffer.data(),
                    static_cast<int64_t>(buffer.size()));
    // Four more words claim 32 bytes beyond the buffer. The routine reports the error and does not
    // fall back on the entity's own record.
    EXPECT_EQ(piece_of(entity(0), 1).ier, 1994);
    clear_dra_context();
    // Once the context is cleared, the same entity gives its own record again.
    EXPECT_EQ(std::string(piece_of(entity(0), 1).text), as_stored("OWN"));
}

// Runs the TEST_P cases above once per number form, with "ieee" or "ibm" in the test name; without
// this line they would have no parameter to run with.
KW_DRAFTS_FORMS(DrawTextRecords);

}  // namespace
