// Set and entity-tag selection lists: names, states, defaults and rows.
#include "catia4/model/set_tag_masks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "support/test_output_dir.h"

namespace {

// The lists of sets and entity tags, their defaults and the draft name live outside the fixture,
// so they are cleared before and after each test and no entry carries over. The tests add names
// with a state, read the lists back, and compare the printed rows as exact text.
class SetTagMasks : public testing::Test {
protected:
    void SetUp() override { clear_set_tag_masks(); }
    void TearDown() override { clear_set_tag_masks(); }
};

TEST_F(SetTagMasks, NamesAreUpperCasedAndListedOnce) {
    // A writable array, not a literal, because the name is upper-cased and loses its line end in
    // the caller's buffer.
    char first[] = "body_1\n";
    add_set_mask(first, 1);
    EXPECT_STREQ(first, "BODY_1");   // changed in place
    // Once normalised this is BODY_1 again, so the first entry takes state 0 and no new one is
    // added.
    char again[] = "Body_1\r\n";
    add_set_mask(again, 0);
    char other[] = "wing\xe9";
    add_set_mask(other, 1);
    add_set_mask(nullptr, 1);
    const std::vector<MaskName>& list = get_set_mask_list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "BODY_1");
    EXPECT_EQ(list[0].state, 0);
    EXPECT_EQ(list[1].name, "WING\xe9");   // only a to z change
    EXPECT_EQ(get_set_mask_default(), 1);
    set_set_mask_default(0);
    EXPECT_EQ(get_set_mask_default(), 0);
    EXPECT_TRUE(get_ent_tag_mask_list().empty());
    EXPECT_EQ(get_ent_tag_mask_default(), 1);
}

std::string read_back(FILE* f) {
    // The stream was last written to, and C requires a reposition before reading from it.
    std::rewind(f);
    std::string text;
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

TEST_F(SetTagMasks, Rows) {
    std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/set_tag_masks_rows.log";
    FILE* f = std::fopen(path.c_str(), "w+");
    ASSERT_NE(f, nullptr);
    int saved_options = run_options.options;
    int saved_xml = run_options.progress_xml;
    run_options.options = 1;
    run_options.progress_xml = 0;
    set_progress_stream(f);

    char set_a[] = "a";
    // The percent sign shows that a name is printed as data: the row must read B%S.
    char set_b[] = "b%s";
    set_set_mask_default(0);
    add_set_mask(set_a, 1);
    add_set_mask(set_b, 0);
    print_set_mask();
    char tag[] = "t1";
    add_ent_tag_mask(tag, 1);
    set_ent_tag_mask_default(0);
    print_ent_tag_mask();

    // Detached before the file is closed, so later progress output cannot reach a closed stream.
    set_progress_stream(nullptr);
    run_options.options = saved_options;
    run_options.progress_xml = saved_xml;
    EXPECT_EQ(read_back(f),
              "| Set Mask      | Off                | Mask for sets                    |\n"
              "| Set   0       | A                                                  On  |\n"
              "| Set   1       | B%S                                                Off |\n"
              "| Ent Tag Mask  | Off                | Mask for ents                    |\n"
              "| Ent Tag     0 | T1                 | On                               |\n");
    std::fclose(f);
    std::remove(path.c_str());
}

TEST_F(SetTagMasks, DraftName) {
    EXPECT_STREQ(get_mask_draft_name(), "");
    set_mask_draft_name("SHEET1");
    EXPECT_STREQ(get_mask_draft_name(), "SHEET1");
    // Null clears the name to an empty string.
    set_mask_draft_name(nullptr);
    EXPECT_STREQ(get_mask_draft_name(), "");
}

}  // namespace
