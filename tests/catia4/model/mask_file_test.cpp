// The mask file: each line form changes the tables it names and nothing
// else; unknown lines are reported; long lines continue as the next line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/selection_masks.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/mask_file.h"
#include "catia4/model/set_tag_masks.h"
#include "model_test_support.h"
#include "support/test_output_dir.h"

namespace {

// Writes small mask texts to a file, has read_mask_file apply them and checks the global tables
// that result: entmask for categories, laymask for layers, the set, tag and draft name lists, the
// layer filter and run_options.noshow. The tables keep their values from one read to the next, so
// a second read_text in a test builds on the first, and the fixture resets them on both sides of a
// test. The later tests also call gcheck_mask_cat, match_mask_name and check_draft_mask, which
// turn the tables into the answer for one entity or name.
class MaskFileTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        run_options.info = 1;
        run_options.noshow = 0;
        select_all_entity_types();
        clear_set_tag_masks();
        clear_draft_mask();
        set_layer_filter_name("");
    }
    void TearDown() override {
        clear_set_tag_masks();
        clear_draft_mask();
        select_all_entity_types();
        ModelTest::TearDown();
    }

    // Writes the text as a mask file and reads it; the reader's result.
    int read_text(const std::string& text) {
        std::string path = model_test_path("mask");
        // Binary mode keeps the bytes as given, so the line ends in the text reach the reader
        // unchanged on any platform.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        // The fatal ASSERT macros need a function returning void, so the check above is followed
        // by a return. The value -99 differs from the 1, 0 and -1 the tests expect from the
        // reader.
        if (!f) return -99;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return read_mask_file(path.c_str());
    }
};

TEST_F(MaskFileTest, EmptyPathReadsNothingAndMissingFileFails) {
    // No path is not an error and gives 0, a named file that is missing gives -1, and the tests
    // below get 1 once a file has been read, even with unknown lines in it.
    EXPECT_EQ(read_mask_file(nullptr), 0);
    EXPECT_EQ(read_mask_file(""), 0);
    EXPECT_EQ(read_mask_file((std::string(KW_TEST_OUTPUT_DIR) + "/no_such_mask_file.msk").c_str()), -1);
    EXPECT_EQ(entmask[MASK_POINT], 1);
}

TEST_F(MaskFileTest, OnAllAndOnlyAllSetEveryCategoryAndLayer) {
    ASSERT_EQ(read_text("OFF ALL\n"), 1);
    EXPECT_EQ(entmask[MASK_POINT], 0);
    EXPECT_EQ(laymask[0], 0);
    EXPECT_EQ(laymask[1024], 0);
    ASSERT_EQ(read_text("ON ALL\n"), 1);
    EXPECT_EQ(entmask[MASK_CURVE], 1);   // plain curves only
    EXPECT_EQ(entmask[MASK_CSG], 1);
    EXPECT_EQ(laymask[1024], 1);
    // OFF writes 0, ON writes 1 and ONLY writes 2. For layer 512 the 2 is that state, while in the
    // curve entry it is a bit.
    ASSERT_EQ(read_text("ONLY ALL\n"), 1);
    EXPECT_EQ(entmask[MASK_CURVE], 2);   // the B-spline bit only
    EXPECT_EQ(laymask[512], 2);
}

TEST_F(MaskFileTest, BlankBeforeLineEndMakesAThirdTokenAndChangesNothing) {
    // The second line ends in a blank, so ALL is followed by a third token that names no table.
    // Were the blank dropped, ON ALL would set both entries checked below back to 1.
    ASSERT_EQ(read_text("OFF ALL\nON ALL \n"), 1);
    EXPECT_EQ(entmask[MASK_POINT], 0);
    EXPECT_EQ(laymask[3], 0);
}

TEST_F(MaskFileTest, AllWithThirdTokenSelectsWhatItNames) {
    ASSERT_EQ(read_text("OFF ALL ENT\n"), 1);
    EXPECT_EQ(entmask[MASK_LINE], 0);
    EXPECT_EQ(laymask[7], 1);
    // XYZ names no table, so the last line must leave everything off; the line entry is still 0
    // from the first read.
    ASSERT_EQ(read_text("OFF ALL LAY\nOFF ALL SET\nOFF ALL TAG\nON ALL XYZ\n"), 1);
    EXPECT_EQ(laymask[7], 0);
    EXPECT_EQ(entmask[MASK_LINE], 0);
    EXPECT_EQ(get_set_mask_default(), 0);
    EXPECT_EQ(get_ent_tag_mask_default(), 0);
    // Non-zero beforehand, so that the 0 expected below must have been written by the ON ALL DRA
    // line.
    run_options.draft = 2;
    ASSERT_EQ(read_text("ON ALL DRA\n"), 1);
    EXPECT_EQ(get_draft_mask_default(), 1);
    EXPECT_EQ(run_options.draft, 0);   // draft reading switched off
}

TEST_F(MaskFileTest, CurveAndSurfaceBits) {
    struct Case {
        const char* lines;   // mask file
        int32_t curve;       // entry 5 afterwards
        int32_t surface;     // entry 6 afterwards
    };
    // Third case: ON NCU sets bit 4 and ONLY BCU adds bit 2 without clearing it, 4 + 2 = 6. Last
    // case: ON BSU and ON NSU give 6, and OFF NSU takes 4 away, leaving 2.
    const Case cases[] = {
        {"OFF ALL\nON BCU\nOFF CUR\n", 0, 0},           // OFF CUR clears the whole entry
        {"OFF ALL\nON CUR\nON BCU\nOFF BCU\n", 1, 0},   // OFF BCU clears its bit only
        {"OFF ALL\nON NCU\nONLY BCU\n", 6, 0},
        {"OFF ALL\nON SUR\nON NSU\nOFF SURFACES\n", 0, 0},
        {"OFF ALL\nON BSU\nON NSU\nOFF NSU\n", 0, 2},
    };
    for (const Case& c : cases) {
        select_all_entity_types();
        ASSERT_EQ(read_text(c.lines), 1);
        EXPECT_EQ(entmask[MASK_CURVE], c.curve) << c.lines;
        EXPECT_EQ(entmask[MASK_SURFACE], c.surface) << c.lines;
    }
}

TEST_F(MaskFileTest, CategoryKeywordsOnTheirFirstThreeCharacters) {
    struct Case {
        const char* keyword;   // second token
        int entry;             // entmask entry it sets
    };
    // POINTS is matched as POI and lines as LIN, so longer words and small letters are accepted.
    // Two letters are too few, as the unknown PO in the next test shows.
    const Case cases[] = {
        {"POINTS", MASK_POINT}, {"lines", MASK_LINE},  {"ARC", MASK_ARC},       {"CONICS", MASK_CONIC},
        {"FACES", MASK_FACE},   {"SOLID", MASK_SOLID}, {"CSG", MASK_CSG},       {"BREP", MASK_BREP},
        {"ISOL", MASK_ISOL},    {"DIM", MASK_DIMENSION}, {"DTX", MASK_DTEXT},   {"TEXT", MASK_TEXT},
        {"DPO", MASK_DPOINT},   {"DLI", MASK_DLINE},   {"DCI", MASK_DCIRCLE},   {"DAX", MASK_DAXIS},
        {"DCU", MASK_DCURVE},   {"DEL", MASK_DELLIPSE}, {"DPA", MASK_DPARABOLA}, {"DHY", MASK_DHYPERBOLA},
        {"AXIS", MASK_AXIS},    {"PIPES", MASK_PIPE},  {"GPR", MASK_GPR},       {"STR", MASK_STR},
        {"CST", MASK_CST},      {"SKINS", MASK_SKIN},
    };
    for (const Case& c : cases) {
        // Starting from 1 everywhere makes the 2 written by ONLY stand out, and a keyword that
        // also touched a neighbouring entry would be caught.
        for (int e = 0; e < KW_ENTMASK_SIZE; ++e) entmask[e] = 1;
        ASSERT_EQ(read_text(std::string("ONLY ") + c.keyword + "\n"), 1);
        for (int e = 0; e < KW_ENTMASK_SIZE; ++e) EXPECT_EQ(entmask[e], e == c.entry ? 2 : 1) << c.keyword << " " << e;
    }
}

TEST_F(MaskFileTest, UnknownOptionsAreReported) {
    LogCapture log;
    // ON FILTER A B has one token too many, so it is reported and the filter state stays -1.
    // Reporting does not stop the read, whose result is still 1.
    ASSERT_EQ(read_text("ON PO\nMAYBE ALL\n# comment line\nON FILTER A B\nON\n"), 1);
    std::string text = log.text();
    EXPECT_NE(text.find("Info: Unknown mask option On PO\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Info: Unknown mask option MAYBE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Info: Unknown mask option On FILTER\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("COMMENT"), std::string::npos) << text;
    EXPECT_EQ(text.find("#"), std::string::npos) << text;
    EXPECT_EQ(entmask[MASK_POINT], 1);
    EXPECT_EQ(layer_filter_state, -1);
}

TEST_F(MaskFileTest, LayerListSetsListedLayersOnly) {
    // Commas, blanks and ranges all separate or span layers. Layer 2000 lies outside the table and
    // is passed over while 1024 on the same line still counts, and OFF LAY without a list changes
    // nothing, so layers 4, 6 and 10 keep their 1.
    ASSERT_EQ(read_text("ONLY LAY 5,7-9\nOFF LAY 1024 2000\nOFF LAY\n"), 1);
    EXPECT_EQ(laymask[4], 1);
    EXPECT_EQ(laymask[5], 2);
    EXPECT_EQ(laymask[6], 1);
    EXPECT_EQ(laymask[7], 2);
    EXPECT_EQ(laymask[8], 2);
    EXPECT_EQ(laymask[9], 2);
    EXPECT_EQ(laymask[10], 1);
    EXPECT_EQ(laymask[1024], 0);
}

TEST_F(MaskFileTest, NoShowRule) {
    ASSERT_EQ(read_text("ON NOSHOW\n"), 1);
    EXPECT_EQ(run_options.noshow, 1);
    ASSERT_EQ(read_text("OFF NOSHOW LAY 12\n"), 1);
    // The layer is stored as -(12 + 1) = -13, a negative value that cannot be confused with the 0
    // and 1 of plain OFF and ON.
    EXPECT_EQ(run_options.noshow, -13);
    // Not shown: selected and reported on layer 12.
    int32_t layer = 3;
    // The layer argument goes in as 3 and comes back as 12, so callers must expect their variable
    // to be overwritten.
    EXPECT_EQ(gcheck_mask_cat(1, 0, &layer, 0), 1);
    EXPECT_EQ(layer, 12);
    // Three tokens, or a layer outside the table: nothing.
    ASSERT_EQ(read_text("ON NOSHOW LAY\nON NOSHOW LAY 1025\nON NOSHOW LAY x\n"), 1);
    EXPECT_EQ(run_options.noshow, -13);
    ASSERT_EQ(read_text("OFF NOSHOW\n"), 1);
    EXPECT_EQ(run_options.noshow, 0);
}

TEST_F(MaskFileTest, FilterLineNamesTheLayerFilter) {
    ASSERT_EQ(read_text("ON FILTER F1\n"), 1);
    EXPECT_EQ(layer_filter_state, 1);
    // The name is kept blank-filled to 80 characters, here 2 + 78.
    EXPECT_EQ(std::string(get_layer_filter_name()), "F1" + std::string(78, ' '));
    ASSERT_EQ(read_text("OFF FILTER current_layer_filter\r\n"), 1);
    // The name has 20 characters, so character 21 must be a filling blank; a carriage return left
    // on the line would show up there. The small letters are kept, unlike those of set and tag
    // names.
    EXPECT_EQ(layer_filter_state, 0);
    EXPECT_EQ(std::string(get_layer_filter_name()).substr(0, 21), "current_layer_filter ");
}

TEST_F(MaskFileTest, SetAndTagLines) {
    ASSERT_EQ(read_text("OFF SET\nON SET bracket%\nOFF TAG\nON TAG Pad 1\nON DRA X\n"), 1);
    EXPECT_EQ(get_set_mask_default(), 0);
    ASSERT_EQ(get_set_mask_list().size(), 1u);
    EXPECT_EQ(get_set_mask_list()[0].name, "BRACKET%");
    EXPECT_EQ(get_ent_tag_mask_default(), 0);
    ASSERT_EQ(get_ent_tag_mask_list().size(), 1u);
    EXPECT_EQ(get_ent_tag_mask_list()[0].name, "PAD 1");   // the rest of the line, blanks included
    EXPECT_TRUE(get_draft_mask_list().empty());            // DRA lines change nothing
    struct Case {
        const char* name;   // set name
        int32_t state;      // state the set mask gives it
    };
    // The percent sign stands for any run of characters, including none, so BRACKET itself
    // matches. BRACKE and the small-letter bracket do not match and fall back to the default 0.
    const Case cases[] = {{"BRACKET", 1}, {"BRACKET-1", 1}, {"BRACKETS", 1}, {"BRACKE", 0}, {"bracket", 0}, {"", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(match_mask_name(get_set_mask_list(), get_set_mask_default(), c.name), c.state) << c.name;
}

TEST_F(MaskFileTest, LongLineContinuesAsTheNextLine) {
    // 79 characters in the first piece, "ON LIN" in the second.
    std::string first = "OFF POI";
    // The reader takes 79 characters at a time, so the blanks fill the first piece exactly and ON
    // LIN is read as a line of its own.
    first.resize(79, ' ');
    ASSERT_EQ(read_text("OFF ALL\n" + first + "ON LIN\nON ARC\r\n"), 1);
    EXPECT_EQ(entmask[MASK_POINT], 0);
    EXPECT_EQ(entmask[MASK_LINE], 1);
    EXPECT_EQ(entmask[MASK_ARC], 1);
}

TEST_F(MaskFileTest, CategoryTestWithLayerFlags) {
    ASSERT_EQ(read_text("OFF ALL ENT\nONLY LIN\nONLY LAY 7\n"), 1);
    int32_t layer = 7;
    // The result is the category flag times the layer flag: 2 x 2 = 4 on layer 7, and 2 x 1 = 2 on
    // layer 8 below.
    EXPECT_EQ(gcheck_mask_cat(2, 0, &layer, 1), 4);
    layer = 8;
    EXPECT_EQ(gcheck_mask_cat(2, 0, &layer, 1), 2);
    EXPECT_EQ(gcheck_mask_cat(1, 0, &layer, 1), 0);
    // Not shown under rule 0: not selected; a pipe counts as shown.
    select_all_entity_types();
    EXPECT_EQ(gcheck_mask_cat(1, 0, &layer, 0), 0);
    EXPECT_EQ(gcheck_mask_cat(163, 0, &layer, 0), 1);
    // Dittos, draw dittos and draw symbols are always selected by category.
    for (int e = 0; e < KW_ENTMASK_SIZE; ++e) entmask[e] = 0;
    EXPECT_EQ(gcheck_mask_cat(28, 0, &layer, 1), 1);
    EXPECT_EQ(gcheck_mask_cat(90, 0, &layer, 1), 1);
    EXPECT_EQ(gcheck_mask_cat(95, 0, &layer, 1), 1);
    EXPECT_EQ(gcheck_mask_cat(999, 0, &layer, 1), 0);
    // Type 98 by kind; a layer outside the table has no flag.
    entmask[MASK_DTEXT] = 1;
    // Different values in the two entries show which one answers: kind 1 gives the text entry's 1,
    // kind 3 the dimension entry's 2.
    entmask[MASK_DIMENSION] = 2;
    EXPECT_EQ(gcheck_mask_cat(98, 1, &layer, 1), 1);
    EXPECT_EQ(gcheck_mask_cat(98, 3, &layer, 1), 2);
    EXPECT_EQ(gcheck_mask_cat(98, 4, &layer, 1), 0);
    layer = 1025;
    EXPECT_EQ(gcheck_mask_cat(99, 0, &layer, 1), 0);
    // Curves carry their bit set.
    entmask[MASK_CURVE] = 6;
    layer = 0;
    EXPECT_EQ(gcheck_mask_cat(46, 0, &layer, 1), 6);
}

TEST_F(MaskFileTest, DraftNameMask) {
    EXPECT_EQ(check_draft_mask("ANY"), 1);   // empty list
    char a[] = "sheet%";
    // While the list is empty every name passes. The first entry changes that: names that match
    // nothing now take the default, which is 0 until it is set to 1 below.
    add_draft_mask(a, 1);
    EXPECT_EQ(check_draft_mask("SHEET 2  "), 1);
    EXPECT_EQ(check_draft_mask("VIEWS"), 0);   // default 0
    set_draft_mask_default(1);
    EXPECT_EQ(check_draft_mask("VIEWS"), 1);
}

}  // namespace
