// Tests of the PMI attribute properties through the CAD property mapping
// and of notes written as user attributes: their text, relation signs and
// the column split of wide text.
#include "jt/pmi_attributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "jt/cad_property_map.h"
#include "jt/pmi_test_support.h"

namespace {

// The tests cover two ways from a PMI to JT data: text attributes of a slot become properties of a
// PMI entity through the CAD property mapping, and the text of a dimension2 becomes a user
// attribute of a node, split into columns when it is too wide. The mapping is global state, so it
// is reset before and after each test, and use_mapping() has to run before the properties are
// added. The text helpers are also called directly, to pin down widths, line feeds and odd codes.
class PmiAttributesTest : public PmiWriterTest {
protected:
    void SetUp() override {
        PmiWriterTest::SetUp();
        reset_cad_property_mapping();
    }
    void TearDown() override {
        reset_cad_property_mapping();
        PmiWriterTest::TearDown();
    }
    void use_mapping(const std::string& text) {
        const std::string file = write_file(path("map.csv"), text);
        // The option is a plain char pointer, so it gets a heap copy that outlives the local
        // string; the + 1 takes the terminating null along.
        run_options.cad_prop_map_file = static_cast<char*>(std::malloc(file.size() + 1));
        std::memcpy(run_options.cad_prop_map_file, file.c_str(), file.size() + 1);
    }
    // Each call makes a new note, so properties from an earlier step of a test cannot be mistaken
    // for those of a later one.
    JtkPMIVisualEntity* entity() {
        return static_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part_));
    }
};

TEST_F(PmiAttributesTest, WithoutAMappingFileNoAttributeBecomesAProperty) {
    const int32_t id = add(make_dimension(9));
    add_text_attribute_k_u(b.block.gco_data, id, 5, "COLOUR_NAME", "RED", ATTR_UNKNOWN);
    JtkPMIVisualEntity* e = entity();
    add_pmi_attr_properties(e, &b.block, id);
    // Without a mapping file nothing passes, whereas with one an attribute that has no row goes
    // through under its own name, as FREE does in the next test.
    EXPECT_EQ(e->numProperties(), 0);
}

TEST_F(PmiAttributesTest, AttributesAreMappedFilteredAndDefaulted) {
    // The third column picks the treatment: 1 renames, 0 drops, 3 writes the default in place of
    // the value, 4 uses the default when the value is empty. Option 2 is not supported, so ODD
    // keeps its own name and leaves a log line.
    use_mapping("MAPPED,TARGET,1,0,0,0\nDROPPED,X,0,0,0,0\nDEFAULTED,DTARGET,3,DEF,0,0\n"
                "EMPTYUSE,ETARGET,4,FALLBACK,0,0\nODD,OTARGET,2,0,0,0\n");
    const int32_t id = add(make_dimension(9));
    add_text_attribute_k_u(b.block.gco_data, id, 5, "MAPPED", "m", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, id, 6, "DROPPED", "d", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, id, 7, "DEFAULTED", "v", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, id, 8, "EMPTYUSE", "", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, id, 9, "ODD", "o", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, id, 10, "FREE", "f", ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, id, 11, "OWN", "k", ATTR_KNOWN);   // translator's own: dropped
    JtkPMIVisualEntity* e = entity();
    add_pmi_attr_properties(e, &b.block, id);
    EXPECT_EQ(property(e, "TARGET"), "m");
    EXPECT_EQ(property(e, "X"), "<absent>");
    EXPECT_EQ(property(e, "DROPPED"), "<absent>");
    EXPECT_EQ(property(e, "DTARGET"), "DEF");
    EXPECT_EQ(property(e, "ETARGET"), "FALLBACK");
    EXPECT_EQ(property(e, "ODD"), "o");
    EXPECT_EQ(property(e, "FREE"), "f");
    EXPECT_EQ(property(e, "OWN"), "<absent>");
    for (int flag : e->attrPropertyFlags()) EXPECT_EQ(flag, 0);
    EXPECT_NE(written().find("Adding PMI (mapping option 2 not supported) attr key [ODD]"), std::string::npos);

    // At 0 the option lets attributes marked ATTR_KNOWN through as well.
    run_options.keep_kw_attrs = 0;
    JtkPMIVisualEntity* kept = entity();
    add_pmi_attr_properties(kept, &b.block, id);
    EXPECT_EQ(property(kept, "OWN"), "k");
}

TEST_F(PmiAttributesTest, WideLineSplitsIntoColumnsTheLastHoldingTheRest) {
    const std::string line = "ABCDEFGHIJKLMNOPQRSTUVWXY";   // 25 characters
    // 25 / 10 + 1 gives 3 columns, holding characters 0 to 9, 10 to 19 and the remaining 5.
    EXPECT_EQ(split_note_text_columns(line, 10, 25 / 10 + 1, 0), "ABCDEFGHIJ\nKLMNOPQRST\nUVWXY\n");
    // Two lines: each column takes its piece of every line in turn; an empty
    // piece is dropped, or kept as a blank with pmi_attr_blank.
    EXPECT_EQ(split_note_text_columns("ABCDEFGHIJKL\nXY", 10, 2, 0), "ABCDEFGHIJ\nXY\nKL\n");
    EXPECT_EQ(split_note_text_columns("ABCDEFGHIJKL\nXY", 10, 2, 1), "ABCDEFGHIJ\nXY\nKL\n \n");
    // A last piece of one character is kept.
    EXPECT_EQ(split_note_text_columns(std::string(21, 'Z'), 10, 3, 0),
              std::string(10, 'Z') + "\n" + std::string(10, 'Z') + "\nZ\n");
}

TEST_F(PmiAttributesTest, UserAttributeSplitsWithTheWidthOption) {
    // This creates entry 0 of the filter table, which the last argument of
    // put_user_attribute_from_note selects.
    parse_pmi_attr_filter_line("N;WIDE", 0);
    dimension2* d = make_dimension(9);
    set_utf8_text(d, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    run_options.pmi_attr_split = 1;
    run_options.pmi_attr_width = 10;
    EXPECT_EQ(put_user_attribute_from_note(part_, d, 0), 0);
    ASSERT_EQ(part_->userAttributes().size(), 1u);
    EXPECT_EQ(part_->userAttributes()[0].second.str(), "ABCDEFGHIJ\nKLMNOPQRST\nUVWXY\n");
    EXPECT_NE(written().find("PMI Attr width exceeds 10 (width 25) - split into 3"), std::string::npos);
    // The dimension was never added to the block, so the test has to free it.
    free_dimension2(&d);
}

TEST_F(PmiAttributesTest, NoteTextFollowsLineNumbersAndConvertsCodes) {
    dimension2* d = make_dimension(9);
    // A second UTF-8 line two line numbers further on.
    Gco_char_block2* block = d->text[0];
    // The array grows and its new element is filled before nstxt is raised, so the count never
    // covers an unset pointer.
    block->stxt = static_cast<dim2_text_line**>(std::realloc(block->stxt, 2 * sizeof(dim2_text_line*)));
    block->stxt[1] = create_dimension2_text_line(0);
    block->nstxt = 2;
    // The three bytes are the UTF-8 form of the less-or-equal sign, which becomes two characters.
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // last escape.
    set_utf8_text(d, "A\xE2\x89\xA4" "B", 0, 0);
    d->text[0]->stxt[0]->nline = 1;
    set_utf8_text(d, "C", 0, 1);
    d->text[0]->stxt[1]->nline = 3;
    int width = 0;
    EXPECT_EQ(note_text_for_user_attribute(d, &width), "A<=B\n\nC");
    // The width is that of the widest line after conversion: A<=B has 4 characters.
    EXPECT_EQ(width, 4);
    // Lines of GCO codes go through the font-switch conversion.
    dimension2* codes = make_dimension(9);
    dim2_string* s = codes->text[0]->stxt[0]->string;
    s->chars = static_cast<int32_t*>(std::calloc(3, sizeof(int32_t)));
    s->chars[0] = 'A';
    s->chars[1] = 'B';
    s->chars[2] = 124;
    s->nchars = 3;
    const std::string text = note_text_for_user_attribute(codes, &width);
    EXPECT_EQ(text.substr(0, 2), "AB");
    // The width counts the three codes. Only the first two characters of the text are compared,
    // since code 124 goes through the conversion.
    EXPECT_EQ(width, 3);
    EXPECT_EQ(text.find('!'), std::string::npos);
    free_dimension2(&d);
    free_dimension2(&codes);
}

TEST_F(PmiAttributesTest, CodesOutsideEveryTableAndBrokenUtf8StillGiveText) {
    dimension2* codes = make_dimension(9);
    dim2_string* s = codes->text[0]->stxt[0]->string;
    s->chars = static_cast<int32_t*>(std::calloc(4, sizeof(int32_t)));
    s->chars[0] = 'X';
    s->chars[1] = 99999;
    s->chars[2] = -7;
    s->chars[3] = 'Y';
    s->nchars = 4;
    int width = 0;
    const std::string text = note_text_for_user_attribute(codes, &width);
    // The codes 99999 and -7 must not cut the text short: the characters on either side survive,
    // and each of the four codes counts towards the width.
    EXPECT_EQ(text.front(), 'X');
    EXPECT_EQ(text.back(), 'Y');
    EXPECT_EQ(width, 4);
    dimension2* bad = make_dimension(9);
    set_utf8_text(bad, "A\xFF\xFE\xE2\x89");   // not UTF-8, then a cut sequence
    EXPECT_FALSE(note_text_for_user_attribute(bad, &width).empty());
    // A line number far beyond the text adds a bounded number of line feeds.
    bad->text[0]->stxt[0]->nline = 2000000000;
    // Followed literally, the line number would ask for about two billion line feeds.
    EXPECT_LE(note_text_for_user_attribute(bad, &width).size(), 10010u);
    free_dimension2(&codes);
    free_dimension2(&bad);
}

TEST_F(PmiAttributesTest, UserAttributeNeedsATableAndAnEntry) {
    dimension2* d = make_dimension(9);
    EXPECT_EQ(put_user_attribute_from_note(part_, d, 0), -1);
    parse_pmi_attr_filter_line("N;A", 0);
    // The table has one entry by now, so index 1 lies just past its end.
    EXPECT_EQ(put_user_attribute_from_note(part_, d, 1), -1);
    EXPECT_EQ(put_user_attribute_from_note(part_, d, 0), 0);
    free_dimension2(&d);
}

}  // namespace
