// Selection masks: the defaults and the printed table.
#include "base/selection_masks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "support/test_output_dir.h"

namespace {

// What print_mask_table writes into a progress file in text form.
std::string mask_table(int print_mask) {
    // The test name keeps the files of different tests apart. Several calls within one test share
    // the path, which works because each call removes its file before it returns.
    std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/selection_masks_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    // Mode w+ empties the file and lets the same handle read back what the printer wrote.
    FILE* f = std::fopen(path.c_str(), "w+");
    // ASSERT_NE needs a function that returns void, so the check is EXPECT_NE followed by an
    // explicit return. The empty text then fails the caller's comparison as well.
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    RunOptions& o = run_options;
    // The options are global to the program. The three fields changed here are saved first and put
    // back after the print, so later tests see them as they were.
    int saved[3] = {o.print_mask, o.options, o.progress_xml};
    o.print_mask = print_mask;
    o.options = 1;
    o.progress_xml = 0;
    set_progress_stream(f);
    print_mask_table();
    // The stream is detached before fclose below, so that the progress output is not left with a
    // closed file.
    set_progress_stream(nullptr);
    o.print_mask = saved[0];
    o.options = saved[1];
    o.progress_xml = saved[2];
    // A stream opened for update needs a flush or a repositioning between writing and reading. The
    // rewind does that and also goes back to the first byte.
    std::rewind(f);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    std::remove(path.c_str());
    return text;
}

// The masks are globals that the tests overwrite. Resetting them on both sides gives each test the
// defaults and leaves none of its changes behind, even when an ASSERT ends the body early, since
// TearDown still runs.
class SelectionMasks : public testing::Test {
protected:
    void SetUp() override { select_all_entity_types(); }
    void TearDown() override { select_all_entity_types(); }
};

// An entity entry, the last layer and the filter state are spoiled first. The checks can then pass
// only if select_all_entity_types rewrites them, not because SetUp already left the right values.
TEST_F(SelectionMasks, DefaultSelectsAllButFiveKinds) {
    entmask[0] = 0;
    laymask[1024] = 0;
    layer_filter_state = 1;
    select_all_entity_types();
    for (int code = 0; code < KW_ENTMASK_SIZE; ++code) {
        SCOPED_TRACE(code);
        bool off = code == MASK_CSG || code == MASK_AXIS || code == MASK_DIMENSION ||
                   code == MASK_TEXT || code == MASK_CST;
        EXPECT_EQ(entmask[code], off ? 0 : 1);
    }
    // ASSERT_EQ stops at the first wrong layer; EXPECT_EQ could report over a thousand failures
    // for one cause.
    for (int layer = 0; layer < KW_LAYMASK_SIZE; ++layer) ASSERT_EQ(laymask[layer], 1);
    EXPECT_EQ(layer_filter_state, -1);
}

// Compares the whole text, so row order, column widths and both border lines count. There are 33
// entity rows, and the five that read OFF (Csg, Axis, Dimension, Text, CST) are the kinds the
// previous test expects at 0. Comp_crv and COMP_CRV are two separate rows.
TEST_F(SelectionMasks, DefaultTable) {
    const char* expected =
        "+-Mask-Entity---+-Mask-State---------+----------------------------------+\n"
        "| Point         | ON                 |                                  |\n"
        "| Line          | ON                 |                                  |\n"
        "| Arc           | ON                 |                                  |\n"
        "| Conic         | ON                 |                                  |\n"
        "| Curve         | ON                 |                                  |\n"
        "| Comp_crv      | ON                 |                                  |\n"
        "| Surface       | ON                 |                                  |\n"
        "| Face          | ON                 |                                  |\n"
        "| Solid         | ON                 |                                  |\n"
        "| Csg           | OFF                |                                  |\n"
        "| Axis          | OFF                |                                  |\n"
        "| Brep          | ON                 |                                  |\n"
        "| Dpoint        | ON                 |                                  |\n"
        "| Dline         | ON                 |                                  |\n"
        "| Dcircle       | ON                 |                                  |\n"
        "| Daxis         | ON                 |                                  |\n"
        "| Dellipse      | ON                 |                                  |\n"
        "| Dparabola     | ON                 |                                  |\n"
        "| Dhyperbola    | ON                 |                                  |\n"
        "| Pipe          | ON                 |                                  |\n"
        "| Draw          | ON                 |                                  |\n"
        "| View          | ON                 |                                  |\n"
        "| Isol          | ON                 |                                  |\n"
        "| Dcurve        | ON                 |                                  |\n"
        "| Dimension     | OFF                |                                  |\n"
        "| Dtext         | ON                 |                                  |\n"
        "| Text          | OFF                |                                  |\n"
        "| Skin          | ON                 |                                  |\n"
        "| CST           | OFF                |                                  |\n"
        "| GPR           | ON                 |                                  |\n"
        "| STR           | ON                 |                                  |\n"
        "| COMP_CRV      | ON                 |                                  |\n"
        "| GROUP         | ON                 |                                  |\n"
        "+---------------+--------------------+----------------------------------+\n";
    EXPECT_EQ(mask_table(1), expected);
}

// The curve and surface entries act as bit sets. Bit 1 gives the plain row, bits 2 and 4 the
// Bspline and Nurbs rows. So 6 (2 + 4) prints two rows and no plain Curve, 7 prints all three, and
// 0 still prints the plain row, as OFF.
TEST_F(SelectionMasks, BitSetRows) {
    struct Case {
        int32_t curve;          // entry 5
        int32_t surface;        // entry 6
        const char* rows;       // rows expected between Conic and Face
    };
    const Case cases[] = {
        {6, 0,
         "| Bspline curve | ON                 |                                  |\n"
         "| Nurbs curve   | ON                 |                                  |\n"
         "| Comp_crv      | ON                 |                                  |\n"
         "| Surface       | OFF                |                                  |\n"},
        {0, 7,
         "| Curve         | OFF                |                                  |\n"
         "| Comp_crv      | ON                 |                                  |\n"
         "| Surface       | ON                 |                                  |\n"
         "| Bspline surf  | ON                 |                                  |\n"
         "| Nurbs surface | ON                 |                                  |\n"},
    };
    for (const Case& c : cases) {
        // Both entries are set in each case, so the second case does not inherit the 6 of the
        // first.
        entmask[MASK_CURVE] = c.curve;
        entmask[MASK_SURFACE] = c.surface;
        std::string text = mask_table(1);
        size_t from = text.find("| Conic");
        size_t to = text.find("| Face");
        // Both positions must be real before the slice is cut. With from at npos, the newline
        // search would also give npos, and adding 1 would wrap to 0, the start of the table.
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        // Moves from the start of the Conic row to the start of the row after it.
        from = text.find('\n', from) + 1;
        EXPECT_EQ(text.substr(from, to - from), c.rows);
    }
}

// Each row shows 25 layers in groups of five, and the second number of its label is one past the
// last layer shown. Layer 0 is the first digit, layer 5 opens the second group, and layer 1024 is
// the last digit of the row that starts at 1000.
TEST_F(SelectionMasks, LayerRows) {
    laymask[0] = 0;
    laymask[5] = 0;
    laymask[1024] = 0;
    std::string text = mask_table(2);
    EXPECT_NE(text.find("| Layer   0- 25 | 0 1 1 1 1.0 1 1 1 1.1 1 1 1 1.1 1 1 1 1.1 1 1 1 1     |\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("| Layer 1000-1025 | 1 1 1 1 1.1 1 1 1 1.1 1 1 1 1.1 1 1 1 1.1 1 1 1 0     |\n"
                        "+---------------+--------------------+----------------------------------+\n"),
              std::string::npos)
        << text;
    size_t rows = 0;
    // Searching again from at + 1 steps past the match just counted; from at it would find the
    // same row forever.
    for (size_t at = text.find("| Layer"); at != std::string::npos; at = text.find("| Layer", at + 1))
        ++rows;
    // 41 rows of 25 layers make 1025, layers 0 to 1024.
    EXPECT_EQ(rows, 41u);
    EXPECT_EQ(mask_table(1).find("| Layer"), std::string::npos);
}

}  // namespace
