// The drawing, view, assembly, parametric and material records: their values
// in file order in both forms, the mask words, the drawing's debug trace and
// the absent-object forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/run_options.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/materials.h"
#include "gco/objects/sketch_objects.h"
#include "gcofile/gco_records.h"
#include "gcofile/gco_write_stream.h"
#include "gcofile/gco_record_test_support.h"
#include "support/test_progress_file.h"

namespace {

// A mask word whose bytes in memory are first, second.
uint16_t drawing_mask_word(unsigned char first, unsigned char second) {
    // Fixing the bytes rather than the number keeps the memory layout the same on hosts of either
    // byte order. With 0x12, 0x34 a little-endian host holds the word 0x3412, while the tests
    // below expect 0x1234 in the record.
    const unsigned char bytes[2] = {first, second};
    uint16_t word;
    // Copying the bytes avoids the alignment and aliasing trouble of reading the array through a
    // uint16_t pointer.
    std::memcpy(&word, bytes, 2);
    return word;
}

TEST(GcoDrawingRecords, DesignWritesNameFlagDatesAndUnits) {
    char name[] = "PART1";
    // The leading 13 is not among the values read back: the record opens with 1 and goes straight
    // on to the name.
    design d{13, name, 6, 1000, 2000, 25.4};
    int32_t status = 0;
    // The first lambda writes the record and the second reads it back. The reads run in file
    // order, so moving one changes the layout being checked and not just the style of the test.
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_design(s, &d, &status); },
        [&](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.str(), "PART1");
            EXPECT_EQ(v.byte(), 6);
            v.expect_ints({1000, 2000});
            EXPECT_EQ(v.f64(), 25.4);
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, DrawingWritesItsFieldsAndMaskWordsByteExchanged) {
    char name[] = "SHEET";
    int32_t views[2] = {5, 6};
    // The bit counts given below are 17 and 16, so two words are needed here and one for the
    // entity mask: a single bit past 16 takes a whole further word.
    uint16_t layer_mask[2] = {drawing_mask_word(0x12, 0x34), drawing_mask_word(0xAB, 0xCD)};
    uint16_t entity_mask[1] = {drawing_mask_word(0xFF, 0x01)};
    gco_drawing d{14, name, 3, 1.0, {{0, 0}, {118.9, 84.1}}, 2.0, 2, views, 17, layer_mask, 16, entity_mask, 100, 200};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { put_drawing(s, &d, &status); },
        [&](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.str(), "SHEET");
            EXPECT_EQ(v.i32(), 3);
            // The nested extents are written flat, first corner then second, between the units
            // value 1.0 and the scale 2.0.
            v.expect_doubles({1.0, 0, 0, 118.9, 84.1, 2.0});
            v.expect_ints({2, 5, 6});
            // The byte that comes first in memory ends up as the high byte. 0xABCD has its top bit
            // set, so a sign-extending writer would give a negative number here and fail.
            v.expect_ints({17, 0x1234, 0xABCD});   // 17 bits: 2 words, zero-extended
            v.expect_ints({16, 0xFF01});           // 16 bits: 1 word
            v.expect_ints({100, 200});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, DrawingWithoutMasksOrViewIdsWritesEmptyLists) {
    // Mask counts of 0 and below write no words; counts that promise words or
    // ids from missing arrays are written as the empty list.
    gco_drawing zero{14, nullptr, 0, 0.0, {}, 0.0, 0, nullptr, 0, nullptr, -5, nullptr, 0, 0};
    // All three lists promise entries and have no array: 3 view ids, 40 layer bits and 1 entity
    // bit. The call must not read through the null pointers, and it still leaves the status at 0.
    gco_drawing missing{14, nullptr, 0, 0.0, {}, 0.0, 3, nullptr, 40, nullptr, 1, nullptr, 0, 0};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            put_drawing(s, &zero, &status);
            put_drawing(s, &missing, &status);
            put_drawing(s, nullptr, &status);
        },
        [&](GcoRecordValues& v) {
            // The zero drawing, the drawing with missing arrays and the null drawing give the same
            // record apart from one count, so one set of checks serves for the three.
            for (int record = 0; record < 3; ++record) {
                SCOPED_TRACE(record);
                EXPECT_EQ(v.i32(), 1);
                EXPECT_EQ(v.str(), "");
                EXPECT_EQ(v.i32(), 0);
                // Six doubles: the units, the four extent coordinates and the scale.
                for (int k = 0; k < 6; ++k) EXPECT_EQ(v.f64(), 0.0);
                // The order is view count, layer mask count, entity mask count and two dates. The
                // first record keeps its count of -5 as given, while the second turns 40 and 1
                // into 0 because no words can follow them.
                v.expect_ints({0, 0, record == 0 ? -5 : 0, 0, 0});
            }
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, DrawingTraceFollowsTheDebugLevel) {
    setenv("PUTGCODEBUG", "20001", 1);
    // The level is asked for after the variable is set, and the answer decides which outcome is
    // checked further down: a full trace or none.
    const bool tracing = gco_drawing_debug_level() != 0;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("gco_drawing_trace_"));
    // run_options is shared with other code in the process, so the old value is kept and put back
    // once both drawings are written.
    const int32_t saved_debug = run_options.debug;
    run_options.debug = 1;
    char name[] = "SHEET";
    uint16_t mask[1] = {0};
    // Both masks have 16 bits and one word, so the two mask lines are due in the trace. The second
    // drawing differs only in having no masks.
    gco_drawing with_masks{14, name, 0, 1.0, {}, 1.0, 0, nullptr, 16, mask, 16, mask, 0, 0};
    gco_drawing without_masks{14, name, 0, 1.0, {}, 1.0, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0};
    int32_t status = 0;
    gco_record_body(0, [&](GcoWriteStream& s) { put_drawing(s, &with_masks, &status); });
    // This snapshot is taken between the two drawings. Its length later marks where the trace of
    // the second one starts.
    const std::string first = progress.written();
    gco_record_body(0, [&](GcoWriteStream& s) { put_drawing(s, &without_masks, &status); });
    const std::string both = progress.written();
    // The settings go back before the trace is examined, because a failing ASSERT in the loop
    // below returns from the test at once.
    run_options.debug = saved_debug;
    progress.close();
    unsetenv("PUTGCODEBUG");
    EXPECT_EQ(status, 0);

    if (!tracing) {
        // The level is only set while a file is written: no trace then.
        EXPECT_EQ(both.find("put_drawing"), std::string::npos);
        return;
    }
    // The line end after layer_mask and entity_mask is part of the search text. Without it the
    // search would also match the layer_mask_count and entity_mask_count lines, and a missing mask
    // line would go unnoticed.
    const char* lines[] = {"DEBUG in put_drawing", "DEBUG version",  "DEBUG name is SHEET",    "DEBUG name",
                           "DEBUG number",         "DEBUG units",    "DEBUG extents",          "DEBUG scale",
                           "DEBUG view_count",     "DEBUG view_ids", "DEBUG layer_mask_count", "DEBUG layer_mask\n",
                           "DEBUG entity_mask_count", "DEBUG entity_mask\n", "DEBUG creation_date",
                           "DEBUG last_modification_date"};
    size_t at = 0;
    for (const char* line : lines) {
        // Searching from the last match onward checks order as well as presence: a line that only
        // occurs earlier in the trace is not found.
        size_t found = first.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in order in\n" << first;
        // Moving one past the start of the match forces a new one. "DEBUG name" is also the
        // beginning of "DEBUG name is SHEET", and without the step that same line would satisfy
        // both entries.
        at = found + 1;
    }
    // Without masks the two mask lines are left out.
    const std::string second = both.substr(first.size());
    // The count is traced even when it is 0; only the line for the words depends on there being a
    // mask.
    EXPECT_NE(second.find("DEBUG layer_mask_count"), std::string::npos);
    EXPECT_EQ(second.find("DEBUG layer_mask\n"), std::string::npos);
    EXPECT_EQ(second.find("DEBUG entity_mask\n"), std::string::npos);
}

TEST(GcoDrawingRecords, ViewLayerMaskFollowsTheCountsMagnitudeAndEntityMaskNotNegative) {
    char name[] = "FRONT";
    // The second word reads as 0x8000, the lowest value with the top bit set, so this also shows
    // that view masks are zero-extended.
    uint16_t layer_mask[2] = {drawing_mask_word(0x00, 0x01), drawing_mask_word(0x80, 0x00)};
    uint16_t entity_mask[2] = {drawing_mask_word(0x11, 0x11), drawing_mask_word(0x22, 0x22)};
    // The fifth and tenth settings are doubles among integers, and the values differ from one
    // another, so two swapped fields would show up in the reads.
    view_parms parms{1, 2, 3, 4, 0.5, 6, 7, 8, 9, 1.5, 11, 12, 13};
    gco_view v{15, name, 2, 3, {{1, 2}, {3, 4}}, -10, 10, {0.5, 0.25}, {7, 8}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
               -17, layer_mask, -17, entity_mask, 1, 90.0, {5, 6}, &parms, 1, 4, 9};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_view(s, &v, &status); },
        [&](GcoRecordValues& r) {
            EXPECT_EQ(r.i32(), 3);
            EXPECT_EQ(r.str(), "FRONT");
            r.expect_ints({2, 3});
            r.expect_doubles({1, 2, 3, 4, -10, 10, 0.5, 0.25, 7, 8});
            r.expect_doubles({1, 2, 3, 4, 5, 6, 7, 8, 9});
            // The count keeps its sign in the record, but its magnitude sets the number of words:
            // 17 bits take two.
            r.expect_ints({-17, 0x0001, 0x8000});
            // The same count of -17 gives no words for the entity mask, although its array is
            // present. The next value read is already the integer after the masks.
            r.expect_ints({-17});
            EXPECT_EQ(r.i32(), 1);
            r.expect_doubles({90, 5, 6});
            // The hidden line settings are written in line here, with no marker before them: four
            // integers, a double, four integers, a double and three integers.
            r.expect_ints({1, 2, 3, 4});
            EXPECT_EQ(r.f64(), 0.5);
            r.expect_ints({6, 7, 8, 9});
            EXPECT_EQ(r.f64(), 1.5);
            // The settings end with 11, 12, 13. The last three values, 1, 4 and 9, belong to the
            // view itself.
            r.expect_ints({11, 12, 13, 1, 4, 9});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, ViewWithoutHiddenLineSettingsWritesThemUnset) {
    gco_view* view = create_view(-1);
    ASSERT_NE(view, nullptr);
    // The expected values below hold only for a view without settings, so the test stops here if
    // the default view ever gains them.
    ASSERT_EQ(view->parms, nullptr);
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_view(s, view, &status);
            gco_put_view(s, nullptr, &status);
        },
        [&](GcoRecordValues& r) {
            // The default view: 256-bit masks of 16 words each, every bit set.
            EXPECT_EQ(r.i32(), 3);
            EXPECT_EQ(r.str(), "GCOVIEW");
            r.expect_ints({0, 0});
            // Nineteen doubles in one run: four extents, the limits -10000 and 10000, two pairs,
            // and the nine entries of an identity matrix.
            r.expect_doubles({0, 0, 84.1, 118.9, -10000, 10000, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
            for (int mask = 0; mask < 2; ++mask) {
                // A count of 256 bits gives 256 / 16 = 16 words. Each must read as 65535 and not
                // as -1, which a signed 16-bit reading would give.
                EXPECT_EQ(r.i32(), 256);
                for (int k = 0; k < 16; ++k) EXPECT_EQ(r.i32(), 0xFFFF);
            }
            EXPECT_EQ(r.i32(), 0);
            r.expect_doubles({0, 0, 0});
            // Missing settings still take up their full place in the record: the integers are
            // written as -1 and the doubles as 0.0, so a reader needs no special case.
            r.expect_ints({-1, -1, -1, -1});
            EXPECT_EQ(r.f64(), 0.0);
            r.expect_ints({-1, -1, -1, -1});
            EXPECT_EQ(r.f64(), 0.0);
            // The first three values finish the settings; 0, -1, -1 are the default view's own
            // last fields. A null view ends with the same six.
            r.expect_ints({-1, -1, -1, 0, -1, -1});
            // No view: the empty view, identity matrix and no masks.
            EXPECT_EQ(r.i32(), 3);
            EXPECT_EQ(r.str(), "");
            r.expect_ints({0, 0});
            // A null view does not borrow the limits of the default one. Its first ten doubles are
            // 0, and only the matrix is filled in.
            r.expect_doubles({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
            // Two mask counts of 0 with no words after them, then the integer that precedes the
            // next three doubles.
            r.expect_ints({0, 0, 0});
            r.expect_doubles({0, 0, 0});
            r.expect_ints({-1, -1, -1, -1});
            EXPECT_EQ(r.f64(), 0.0);
            r.expect_ints({-1, -1, -1, -1});
            EXPECT_EQ(r.f64(), 0.0);
            r.expect_ints({-1, -1, -1, 0, -1, -1});
        });
    EXPECT_EQ(status, 0);
    // The test owns the view that create_view returned and has to release it. It does so after
    // both forms are written, since the writing lambda uses the pointer each time.
    free_view(&view);
}

TEST(GcoDrawingRecords, AxisSystemWritesNameOffsetScaleAndMapping) {
    char name[] = "AXIS2";
    gco_espace e{16, name, {1, 2, 3}, {4, 5, 6}, {{7, 8, 9}, {10, 11, 12}, {13, 14, 15}}};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_espace(s, &e, &status);
            gco_put_espace(s, nullptr, &status);
        },
        [&](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 3);
            EXPECT_EQ(v.str(), "AXIS2");
            v.expect_doubles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
            EXPECT_EQ(v.i32(), 3);
            EXPECT_EQ(v.str(), "");
            // A missing axis system has a zero name offset and zero scale values but an identity
            // mapping, not a zero matrix.
            v.expect_doubles({0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, DetailAndGroupWriteTheirMembersAndZeroWithoutOne) {
    int32_t members[3] = {4, 5, 9};
    detail group{45, 3, members};
    // A negative count is not passed through here, unlike the mask counts of a drawing: -2 is
    // written as 0.
    detail negative{35, -2, nullptr};
    detail missing{35, 2, nullptr};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_detail(s, &group, &status);
            gco_put_detail(s, nullptr, &status);
            gco_put_detail(s, &negative, &status);
            gco_put_detail(s, &missing, &status);
        },
        [&](GcoRecordValues& v) { v.expect_ints({3, 3, 4, 5, 9, 3, 0, 3, 0, 3, 0}); });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, DittoWritesDetailScaleAndPlacementAndMinusOneWithoutOne) {
    ditto d{36, 7, 2.0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_ditto(s, &d, &status);
            gco_put_ditto(s, nullptr, &status);
        },
        [&](GcoRecordValues& v) {
            v.expect_ints({3, 7});
            v.expect_doubles({2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
            // The record of a missing ditto stops after -1; neither scale nor placement follows,
            // so a reader must test that value before going on.
            v.expect_ints({3, -1});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, ConstraintPointsCarryTheVectorsAndCurveTheirCodeNames) {
    cst_vector two[2] = {{1, 2, 3}, {4, 5, 6}};
    cst_vector one[1] = {{7, 8, 9}};
    double curve = 0.5, curve2 = 0.75;
    // The code in the first field decides what is written after the point. The blocks cover its
    // combinations: two vectors and a curve, one vector, one vector and a curve, and a curve
    // alone.
    cst_point_block blocks[5] = {
        {112, 1, {1, 1, 1}, two, &curve},     // two vectors and a curve
        {100, 2, {2, 2, 2}, one, nullptr},    // one vector
        {10, 3, {3, 3, 3}, one, nullptr},     // one vector
        {11, 4, {4, 4, 4}, one, &curve2},     // one vector and a curve
        {5, 5, {5, 5, 5}, nullptr, &curve},   // a curve only
    };
    gco_cst cst{39, 5, 1, blocks};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_cst(s, &cst, &status); },
        [&](GcoRecordValues& v) {
            // Version 1, then the block count 5, then the integer that follows the count in the
            // structure.
            v.expect_ints({1, 5, 1});
            v.expect_doubles({1, 1, 1});
            // The file order differs from the structure: the code comes first in memory but is
            // written after the point and the block's second integer.
            v.expect_ints({1, 112});
            v.expect_doubles({1, 2, 3, 4, 5, 6, 0.5});
            v.expect_doubles({2, 2, 2});
            v.expect_ints({2, 100});
            v.expect_doubles({7, 8, 9});
            v.expect_doubles({3, 3, 3});
            v.expect_ints({3, 10});
            v.expect_doubles({7, 8, 9});
            v.expect_doubles({4, 4, 4});
            v.expect_ints({4, 11});
            v.expect_doubles({7, 8, 9, 0.75});
            v.expect_doubles({5, 5, 5});
            v.expect_ints({5, 5});
            v.expect_doubles({0.5});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, ConstraintPointsWithoutWhatTheirCodeNamesWriteZerosAndAbsentWritesNothing) {
    // Code 111 calls for data that neither pointer supplies, so the writer has to fill the gap
    // without reading through them.
    cst_point_block block{111, 0, {1, 2, 3}, nullptr, nullptr};
    gco_cst cst{39, 1, 0, &block};
    // Four blocks are promised without an array; the record below shows the count as 0 and the
    // status stays good.
    gco_cst no_blocks{39, 4, 0, nullptr};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_cst(s, nullptr, &status);
            gco_put_cst(s, &cst, &status);
            gco_put_cst(s, &no_blocks, &status);
        },
        [&](GcoRecordValues& v) {
            // The first value read already belongs to the second call, which shows that the null
            // constraint set put nothing in the stream.
            v.expect_ints({1, 1, 0});
            v.expect_doubles({1, 2, 3});
            v.expect_ints({0, 111});
            // Seven zeros stand for two vectors of three and one curve value, so the record keeps
            // its full length for this code.
            v.expect_doubles({0, 0, 0, 0, 0, 0, 0});
            v.expect_ints({1, 0, 0});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, ConstraintWritesItsGeometryAndFailsWithoutOne) {
    constraint_geometry first{3, 1, 2, 4, {1.5, 2.5, 3.5}, 9.0};
    // The same geometry is listed twice on purpose: entries are written one by one, and a repeated
    // pointer gives a repeated block.
    constraint_geometry* geometry[2] = {&first, &first};
    gco_constraint c{40, 6, 2, geometry};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_constraint(s, &c, &status); },
        [&](GcoRecordValues& v) {
            v.expect_ints({8, 6, 2});
            for (int k = 0; k < 2; ++k) {
                v.expect_ints({3, 1, 2, 4});
                v.expect_doubles({1.5, 2.5, 3.5, 9.0});
            }
        });
    EXPECT_EQ(status, 0);

    // A missing geometry record ends the record there with status -1.
    constraint_geometry* broken[3] = {&first, nullptr, &first};
    gco_constraint holed{40, 6, 3, broken};
    gco_constraint no_array{40, 6, 1, nullptr};
    // The forms are run by hand because the status has to go back to 0 for each. A -1 left from
    // the first form would keep the second from writing anything.
    for (int form : {0, 1}) {
        status = 0;
        GcoRecordValues v(form, gco_record_body(form, [&](GcoWriteStream& s) {
                              gco_put_constraint(s, &holed, &status);
                              // This constraint is complete, but it comes after the failure and
                              // must add nothing; the at_end check below would catch it.
                              gco_put_constraint(s, &c, &status);
                          }));
        EXPECT_EQ(status, -1);
        // The count of 3 is written before the gap is met, so the cut-off record still announces
        // three entries while holding only the first.
        v.expect_ints({8, 6, 3, 3, 1, 2, 4});
        v.expect_doubles({1.5, 2.5, 3.5, 9.0});
        EXPECT_TRUE(v.at_end());
        status = 0;
        // A promised entry without an array is a failure here, whereas the detail and sketch
        // records turn the same case into an empty list.
        gco_record_body(form, [&](GcoWriteStream& s) { gco_put_constraint(s, &no_array, &status); });
        EXPECT_EQ(status, -1);
    }
}

TEST(GcoDrawingRecords, SketchWritesPlaneListsAndPairsFirstMembersFirst) {
    int32_t list1[2] = {1, 2}, list2[1] = {3}, first[2] = {4, 5}, second[2] = {6, 7}, list3[1] = {8};
    gco_sketch sk{41, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 2, list1, 1, list2, 2, first, second, 1, list3};
    // Three broken lists in one sketch: a count of 3 without an array, a count of -1, and pairs
    // with only their first members. None of them makes the call fail.
    gco_sketch bad{41, {}, 3, nullptr, -1, nullptr, 2, first, nullptr, 0, nullptr};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_sketch(s, &sk, &status);
            gco_put_sketch(s, &bad, &status);
        },
        [&](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 8);
            v.expect_doubles({0, 0, 0, 1, 0, 0, 0, 1, 0});
            // Reads as 2: 1, 2; then 1: 3; then 2 pairs; then 1: 8. The pairs (4, 6) and (5, 7)
            // appear as 4, 5, 6, 7, with the first members together and not interleaved.
            v.expect_ints({2, 1, 2, 1, 3, 2, 4, 5, 6, 7, 1, 8});
            EXPECT_EQ(v.i32(), 8);
            for (int k = 0; k < 9; ++k) EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({0, 0, 0, 0});   // a pair list without its second members is empty
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, ExpressionWritesCodeTextAndValues) {
    char text[] = "L=2*W";
    gco_expression e{42, 3, text, {1, 2, 3}};
    gco_expression no_text{42, 4, nullptr, {0, 0, 0}};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_expression(s, &e, &status);
            gco_put_expression(s, &no_text, &status);
        },
        [&](GcoRecordValues& v) {
            v.expect_ints({8, 3});
            EXPECT_EQ(v.str(), "L=2*W");
            v.expect_doubles({1, 2, 3});
            v.expect_ints({8, 4});
            EXPECT_EQ(v.str(), "");
            v.expect_doubles({0, 0, 0});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, AbsentConstraintSketchAndExpressionFailWithoutWriting) {
    for (int which = 0; which < 3; ++which) {
        // The status starts at 0 for each kind; otherwise the -1 from the constraint would hide
        // whether the sketch and the expression fail by themselves.
        int32_t status = 0;
        const std::string body = gco_record_body(0, [&](GcoWriteStream& s) {
            if (which == 0) gco_put_constraint(s, nullptr, &status);
            if (which == 1) gco_put_sketch(s, nullptr, &status);
            if (which == 2) gco_put_expression(s, nullptr, &status);
        });
        EXPECT_EQ(status, -1) << which;
        EXPECT_EQ(body, "") << which;
    }
}

TEST(GcoDrawingRecords, View3dWritesItsCameraAndMinusOneWithoutOne) {
    char name[] = "ISO";
    gco_view_3d v{46, name, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 0, 2.5, 1, -5, 5, 1, 100, -1, 1, -2, 2};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_view_3d(s, &v, &status);
            gco_put_view_3d(s, nullptr, &status);
        },
        [&](GcoRecordValues& r) {
            EXPECT_EQ(r.i32(), 4);
            EXPECT_EQ(r.str(), "ISO");
            r.expect_doubles({1, 2, 3, 1, 0, 0, 0, 1, 0});
            EXPECT_EQ(r.i32(), 0);
            EXPECT_EQ(r.f64(), 2.5);
            EXPECT_EQ(r.i32(), 1);
            r.expect_doubles({-5, 5});
            EXPECT_EQ(r.i32(), 1);
            r.expect_doubles({100, -1, 1, -2, 2});
            // The absent camera is just version 4 and -1, with no name or coordinates after it.
            r.expect_ints({4, -1});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, MaterialWritesParametersByFormat) {
    char t1[] = "STEEL", t2[] = "HARD";
    material_value texts[2];
    texts[0].text_value = t1;
    texts[1].text_value = t2;
    // Only the first element is given a value. The density parameter uses one item, and the five
    // of the odd parameter are never written.
    material_value numbers[5];
    numbers[0].double_value = 7.85;
    char ctype_t[] = "grade", ctype_d[] = "density", ctype_x[] = "other";
    material_parameter grade{'k', 3, ctype_t, 't', 2, texts};
    material_parameter density{'u', 4, ctype_d, 'd', 1, numbers};
    material_parameter odd{'u', 5, ctype_x, 'q', 5, numbers};   // an unknown format writes no items
    material_value mixed[4];
    mixed[0].char_value = 'z';
    mixed[1].short_value = -3;
    mixed[2].int_value = 70000;
    mixed[3].float_value = 0.5f;
    char ctype_c[] = "c", ctype_s[] = "s", ctype_i[] = "i", ctype_f[] = "f";
    material_parameter pc{'u', 0, ctype_c, 'c', 1, &mixed[0]};
    material_parameter ps{'u', 0, ctype_s, 's', 1, &mixed[1]};
    material_parameter pi{'u', 0, ctype_i, 'i', 1, &mixed[2]};
    material_parameter pf{'u', 0, ctype_f, 'f', 1, &mixed[3]};
    // The gap in the middle must not end the list: density has to follow it, and the count stays
    // 3.
    material_parameter* analysis[3] = {&grade, nullptr, &density};
    material_parameter* render[5] = {&odd, &pc, &ps, &pi, &pf};
    char name[] = "S235", family[] = "METAL";
    material m{48, name, family, -2, 3, analysis, 5, render};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_material(s, &m, &status); },
        [&](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 4);
            EXPECT_EQ(v.str(), "S235");
            EXPECT_EQ(v.str(), "METAL");
            v.expect_ints({-2, 3});
            EXPECT_EQ(v.byte(), 'k');
            EXPECT_EQ(v.i32(), 3);
            EXPECT_EQ(v.str(), "grade");
            EXPECT_EQ(v.byte(), 't');
            EXPECT_EQ(v.i32(), 2);
            EXPECT_EQ(v.str(), "STEEL");
            EXPECT_EQ(v.str(), "HARD");
            // A single integer takes the place of the whole parameter, where a present one would
            // begin with a byte.
            EXPECT_EQ(v.i32(), -1);   // the missing parameter
            EXPECT_EQ(v.byte(), 'u');
            EXPECT_EQ(v.i32(), 4);
            EXPECT_EQ(v.str(), "density");
            EXPECT_EQ(v.byte(), 'd');
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64(), 7.85);
            EXPECT_EQ(v.i32(), 5);
            EXPECT_EQ(v.byte(), 'u');
            EXPECT_EQ(v.i32(), 5);
            EXPECT_EQ(v.str(), "other");
            EXPECT_EQ(v.byte(), 'q');
            // The unknown format still has its count of 5 written as given. The next value is the
            // first byte of the following parameter.
            EXPECT_EQ(v.i32(), 5);
            const char* names[] = {"c", "s", "i", "f"};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(v.byte(), 'u');
                EXPECT_EQ(v.i32(), 0);
                EXPECT_EQ(v.str(), names[k]);
                // These type names equal their format letters, so the first character of the name
                // serves as the expected format byte.
                EXPECT_EQ(v.byte(), names[k][0]);
                EXPECT_EQ(v.i32(), 1);
                if (k == 0) {
                    EXPECT_EQ(v.byte(), 'z');
                }
                if (k == 1) {
                    // Shorts are widened to integers and keep their sign; floats are read back as
                    // doubles, and 0.5 is exact in both, so comparing for equality is sound.
                    EXPECT_EQ(v.i32(), -3);
                }
                if (k == 2) {
                    EXPECT_EQ(v.i32(), 70000);
                }
                if (k == 3) {
                    EXPECT_EQ(v.f64(), 0.5);
                }
            }
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, MaterialItemsOfEachFormatAndTheAbsentMaterial) {
    material_value mixed[4];
    mixed[0].char_value = 'z';
    mixed[1].short_value = -3;
    mixed[2].int_value = 70000;
    mixed[3].float_value = 0.5f;
    char c[] = "", name[] = "M";
    material_parameter pc{'u', 0, c, 'c', 1, &mixed[0]};
    material_parameter ps{'u', 0, c, 's', 1, &mixed[1]};
    material_parameter pi{'u', 0, c, 'i', 1, &mixed[2]};
    material_parameter pf{'u', 0, c, 'f', 1, &mixed[3]};
    material_parameter no_items{'u', 0, c, 'd', 4, nullptr};
    material_parameter* render[5] = {&pc, &ps, &pi, &pf, &no_items};
    // The missing family becomes an empty string, and the analysis count of -4 becomes 0, since no
    // parameters can follow it.
    material m{48, name, nullptr, 1, -4, nullptr, 5, render};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_material(s, &m, &status);
            gco_put_material(s, nullptr, &status);
        },
        [&](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 4);
            EXPECT_EQ(v.str(), "M");
            EXPECT_EQ(v.str(), "");
            v.expect_ints({1, 0, 5});
            auto header = [&](char format, int32_t count) {
                EXPECT_EQ(v.byte(), 'u');
                EXPECT_EQ(v.i32(), 0);
                EXPECT_EQ(v.str(), "");
                EXPECT_EQ(v.byte(), format);
                EXPECT_EQ(v.i32(), count);
            };
            header('c', 1);
            EXPECT_EQ(v.byte(), 'z');
            header('s', 1);
            EXPECT_EQ(v.i32(), -3);
            header('i', 1);
            EXPECT_EQ(v.i32(), 70000);
            header('f', 1);
            EXPECT_EQ(v.f64(), 0.5);
            // The count drops from 4 to 0 when the items are missing. An unknown format with items
            // present keeps its count instead.
            header('d', 0);
            v.expect_ints({4, -1});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoDrawingRecords, NothingIsWrittenUnderAFailedStatus) {
    design d{13, nullptr, 0, 0, 0, 0.0};
    detail det{35, 0, nullptr};
    ditto dit{36, 0, 0.0, {}};
    gco_cst cst{39, 0, 0, nullptr};
    gco_constraint con{40, 0, 0, nullptr};
    gco_sketch sk{};
    gco_expression ex{42, 0, nullptr, {}};
    gco_view_3d v3{};
    material m{48, nullptr, nullptr, 0, 0, nullptr, 0, nullptr};
    for (int form : {0, 1}) {
        // The failure is in place before the first call, so what is tested is the check on entry
        // and not an error met while writing.
        int32_t status = -1;
        const std::string body = gco_record_body(form, [&](GcoWriteStream& s) {
            gco_put_design(s, &d, &status);
            // With a good status, a null drawing, view or axis system gives a full record of
            // defaults. An empty body therefore shows that the status is looked at before the null
            // case.
            put_drawing(s, nullptr, &status);
            gco_put_view(s, nullptr, &status);
            gco_put_espace(s, nullptr, &status);
            gco_put_detail(s, &det, &status);
            gco_put_detail(s, nullptr, &status);
            gco_put_ditto(s, &dit, &status);
            gco_put_ditto(s, nullptr, &status);
            gco_put_cst(s, &cst, &status);
            gco_put_constraint(s, &con, &status);
            gco_put_sketch(s, &sk, &status);
            gco_put_expression(s, &ex, &status);
            gco_put_view_3d(s, &v3, &status);
            gco_put_view_3d(s, nullptr, &status);
            gco_put_material(s, &m, &status);
            gco_put_material(s, nullptr, &status);
        });
        // Form 1 yields a single line end even when no record has put a value in it; form 0 yields
        // nothing.
        EXPECT_EQ(body, form == 1 ? "\n" : "");
        // The calls must also leave the earlier failure standing, so that a caller can check the
        // status once after a run of records.
        EXPECT_EQ(status, -1);
    }
}

}  // namespace
