// The annotation records: the values of texts, dimensions, dimension2s and
// cross-hatches in file order, in both forms, and the forms of bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/sketch_objects.h"
#include "gcofile/gco_records.h"
#include "gcofile/gco_write_stream.h"
#include "gcofile/gco_record_test_support.h"

namespace {

// A text of one line "AB" with every field distinct.
struct AnnotationSampleText {
    // The object points into itself: text.string at line, and line at codes. Use it in place,
    // because a copy would keep pointers into the object it was copied from.
    int32_t codes[2] = {65, 66};
    gco_text_string line{2, codes};
    Gco_char_block text{};
    AnnotationSampleText() {
        text.type = 4;
        text.nlines = 1;
        text.string = &line;
        text.origin = {1.0, 2.0, 3.0};
        // Four characters, then seven doubles, in the order expect_sample_text_body reads them
        // back. The doubles are sums of powers of two and so have exact binary values.
        text.params = {'l', 'b', 'y', 'n', 4.0, 1.0, 0.5, 2.5, 0.25, 1.5, 0.125};
        // Row and column both show in each value: row 1 gives 10, 11, 12. Written column by column
        // the matrix would begin 0, 10, 20 and the check would fail.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) text.orient[r][c] = 10.0 * r + c;
        text.font_id = 7;
        std::strcpy(text.font_name, "SIMPLEX");
    }
};

// Reads the sample from its line count onward: one line, two codes, 65 and 66. The caller reads
// the int before it, which is the version in a text record and the presence mark 1 in a slot of a
// dimension. text.type, 4 in the sample, is not part of the body.
void expect_sample_text_body(GcoRecordValues& v) {
    v.expect_ints({1, 2, 65, 66});
    v.expect_doubles({1.0, 2.0, 3.0});
    EXPECT_EQ(v.byte(), 'l');
    EXPECT_EQ(v.byte(), 'b');
    EXPECT_EQ(v.byte(), 'y');
    EXPECT_EQ(v.byte(), 'n');
    v.expect_doubles({4.0, 1.0, 0.5, 2.5, 0.25, 1.5, 0.125});
    v.expect_doubles({0, 1, 2, 10, 11, 12, 20, 21, 22});
    EXPECT_EQ(v.i32(), 7);
    EXPECT_EQ(v.str(), "SIMPLEX");
}

TEST(GcoAnnotationRecords, TextWritesItsVersionAndBodyInFieldOrder) {
    AnnotationSampleText sample;
    int32_t status = 0;
    // One pair of lambdas serves both forms: the first writes, the second reads the values back in
    // the same order. A dropped, added or swapped field therefore shifts the reads that come after
    // it.
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_text(s, &sample.text, &status); },
        [&](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 1);
            expect_sample_text_body(v);
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, TextWithLinesThatItDoesNotHoldWritesNoLines) {
    // Two lines announced but no line array, and a line with codes announced
    // but none held: each is written as an empty list.
    Gco_char_block text{};
    text.type = 4;
    text.nlines = 2;
    // The counts 3 and -4 both come without a code array, and both are written as 0. The second
    // record opens with 2, 0, 0: its line count stays, because the array of lines itself is held.
    gco_text_string lines[2] = {{3, nullptr}, {-4, nullptr}};
    Gco_char_block with_lines = text;
    with_lines.string = lines;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_text(s, &text, &status);
            gco_put_text(s, &with_lines, &status);
        },
        [&](GcoRecordValues& v) {
            for (int record = 0; record < 2; ++record) {
                EXPECT_EQ(v.i32(), 1);
                if (record == 0) {
                    // Without the array of lines the count 2 drops to 0; keeping it would promise
                    // two lines that do not follow.
                    EXPECT_EQ(v.i32(), 0);
                } else {
                    v.expect_ints({2, 0, 0});
                }
                v.expect_doubles({0, 0, 0});
                for (int k = 0; k < 4; ++k) EXPECT_EQ(v.byte(), 0);
                // Seven doubles of params and nine of orient.
                for (int k = 0; k < 16; ++k) EXPECT_EQ(v.f64(), 0.0);
                EXPECT_EQ(v.i32(), 0);
                EXPECT_EQ(v.str(), "");
            }
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, DimensionWritesValuesArrayByArrayAndFixedTextSlots) {
    AnnotationSampleText sample;
    dimension_appearance appearance{};
    appearance.standard = 2;
    appearance.value_show = 'y';
    appearance.prefix_show = 'p';
    appearance.suffix_show = 's';
    appearance.text_show = 't';
    appearance.linear_precision = 3;
    appearance.toler_precision = 4;
    appearance.angular_precision = 'd';
    appearance.decimal_separator = '.';
    appearance.tolerance_show = 'n';
    std::strcpy(appearance.tolerance_type, "LIM");
    appearance.dual_mode = 'x';
    std::strcpy(appearance.first_mode, "MM");
    std::strcpy(appearance.second_mode, "IN");
    appearance.arrow_type = 5;
    appearance.arrows_in = 'i';
    appearance.arrow_diam = 0.5;
    appearance.arrow_length = 3.0;

    double value = 25.0, upper = 0.1, lower = -0.2;
    // With nvals 1 each of the five lists has four slots. Filling the first slot of the first list
    // and the last slot of the last one pins both ends of the run. The lists that d does not set
    // stay null and read as four empty slots each.
    Gco_char_block* value_text[4] = {&sample.text, nullptr, nullptr, nullptr};
    Gco_char_block* suffix[4] = {nullptr, nullptr, nullptr, &sample.text};
    Gco_char_block* free_texts[GCO_DIMENSION_FREE_TEXTS] = {};
    // Only the last slot is filled, so a writer that stopped early or left out empty slots would
    // be caught.
    free_texts[9] = &sample.text;
    // Line, arc and datum use separate numbers, 1 to 4, 5 to 9 and 11 to 14, so that an entry of
    // one list cannot pass for an entry of another.
    dimension_line line{'y', 'a', 'b', {1, 2}, {3, 4}};
    dimension_line* lines[1] = {&line};
    dimension_arc arc{'n', 'c', 'd', {5, 6}, 7, 8, 9};
    dimension_arc* arcs[1] = {&arc};
    dim2_datum datum{11, 12, 13, 14};
    dim2_datum* datums[1] = {&datum};

    gco_dimension d{};
    d.type = 11;
    d.dim_type = 3;
    d.sub_type = 4;
    d.appearance = &appearance;
    d.picture_number = 6;
    d.nvals = 1;
    d.value_factor = 2.0;
    d.value = &value;
    d.upper_tol_value = &upper;
    d.lower_tol_value = &lower;
    d.value_text = value_text;
    d.suffix = suffix;
    d.text = free_texts;
    d.dim_angle = 30.0;
    d.proj_angle = 45.0;
    d.associative = 'y';
    d.ndimline = 1;
    d.dimline = lines;
    d.nextline = 0;
    d.ndimarc = 1;
    d.dimarc = arcs;
    d.ndatum = 1;
    d.datum = datums;

    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_dimension(s, &d, &status); },
        [&](GcoRecordValues& v) {
            // After the leading 1 come dim_type, sub_type and at once the standard of the
            // appearance, with no presence mark before it. d.type, 11, is not written.
            v.expect_ints({1, 3, 4, 2});
            EXPECT_EQ(v.byte(), 'y');
            EXPECT_EQ(v.byte(), 'p');
            EXPECT_EQ(v.byte(), 's');
            EXPECT_EQ(v.byte(), 't');
            v.expect_ints({3, 4});
            EXPECT_EQ(v.byte(), 'd');
            EXPECT_EQ(v.byte(), '.');
            EXPECT_EQ(v.byte(), 'n');
            EXPECT_EQ(v.str(), "LIM");
            EXPECT_EQ(v.byte(), 'x');
            EXPECT_EQ(v.str(), "MM");
            EXPECT_EQ(v.str(), "IN");
            EXPECT_EQ(v.i32(), 5);
            EXPECT_EQ(v.byte(), 'i');
            v.expect_doubles({0.5, 3.0});
            // picture_number, then nvals, which sets how many values and text slots follow.
            v.expect_ints({6, 1});
            EXPECT_EQ(v.f64(), 2.0);
            // Upper tolerances before lower ones.
            v.expect_doubles({25.0, 0.1, -0.2});
            // Five lists of 4 x nvals slots: value_text, upper, lower, prefix, suffix.
            EXPECT_EQ(v.i32(), 1);
            expect_sample_text_body(v);
            // Three slots are left of value_text, four each of the upper, lower and prefix lists,
            // and three of suffix: 3 + 4 + 4 + 4 + 3 = 18. An empty slot is a single 0; a filled
            // one is 1 and the text body, without the version that a text record of its own has.
            for (int k = 0; k < 18; ++k) EXPECT_EQ(v.i32(), 0) << "slot " << k + 1;
            EXPECT_EQ(v.i32(), 1);
            expect_sample_text_body(v);
            // Ten free texts, the last one present.
            for (int k = 0; k < 9; ++k) EXPECT_EQ(v.i32(), 0);
            EXPECT_EQ(v.i32(), 1);
            expect_sample_text_body(v);
            v.expect_doubles({30.0, 45.0});
            EXPECT_EQ(v.byte(), 'y');
            // From here each list is its count followed by its entries: lines, extension lines,
            // arcs, datums.
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.byte(), 'y');
            EXPECT_EQ(v.byte(), 'a');
            EXPECT_EQ(v.byte(), 'b');
            v.expect_doubles({1, 2, 3, 4});
            EXPECT_EQ(v.i32(), 0);   // no extension lines
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.byte(), 'n');
            EXPECT_EQ(v.byte(), 'c');
            EXPECT_EQ(v.byte(), 'd');
            v.expect_doubles({5, 6, 7, 8, 9});
            v.expect_ints({1, 11, 12, 13, 14});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, DimensionWithoutItsArraysWritesZerosForThePromisedValues) {
    // Two values promised, no value or text arrays, no appearance, a list
    // count without its array and a negative count.
    gco_dimension d{};
    d.type = 11;
    // Counts are treated in two ways here. nvals stays 2 and its values are filled in with zeros,
    // while ndimline 3 and nextline -2 are both written as 0 with no entries.
    d.nvals = 2;
    d.ndimline = 3;
    d.nextline = -2;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_dimension(s, &d, &status); },
        [&](GcoRecordValues& v) {
            // A null appearance has no mark of its own. Its fields are written as zeros and empty
            // strings in their usual places, so the layout after them does not move.
            v.expect_ints({1, 0, 0, 0});
            for (int k = 0; k < 4; ++k) EXPECT_EQ(v.byte(), 0);
            v.expect_ints({0, 0});
            for (int k = 0; k < 3; ++k) EXPECT_EQ(v.byte(), 0);
            EXPECT_EQ(v.str(), "");
            EXPECT_EQ(v.byte(), 0);
            EXPECT_EQ(v.str(), "");
            EXPECT_EQ(v.str(), "");
            EXPECT_EQ(v.i32(), 0);
            EXPECT_EQ(v.byte(), 0);
            v.expect_doubles({0, 0});
            v.expect_ints({0, 2});
            EXPECT_EQ(v.f64(), 0.0);
            // Two values times three arrays: value, upper tolerance, lower tolerance.
            for (int k = 0; k < 6; ++k) EXPECT_EQ(v.f64(), 0.0);
            // Five lists of 4 x 2 slots and the ten free texts make 50 empty slots.
            for (int k = 0; k < 5 * 8 + 10; ++k) EXPECT_EQ(v.i32(), 0);
            v.expect_doubles({0, 0});
            EXPECT_EQ(v.byte(), 0);
            // The counts of lines, extension lines, arcs and datums.
            v.expect_ints({0, 0, 0, 0});
        });
    EXPECT_EQ(status, 0);
}

// A dimension2 graphic of sub type 0 from (x0, y0) to (x1, y1).
dim2_graphic annotation_line_graphic(double x0, double y0, double x1, double y1) {
    dim2_graphic g{};
    g.type = 2;
    g.sub_type = 0;
    // sub_type decides which member of dim_graphics is written, and 0 goes with dim_line. The list
    // of symbols stays empty unless the caller fills it in.
    g.dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
    g.visible = 'y';
    g.colour = 5;
    g.line_font = 1;
    g.line_density = 2;
    g.line_width = 0.35;
    return g;
}

TEST(GcoAnnotationRecords, CrossHatchWritesBoundariesGraphicsByKindAndHatchLines) {
    int32_t boundaries[2] = {3, 2};
    int32_t symbols[2] = {0, 1};
    dim2_graphic line = annotation_line_graphic(1, 2, 3, 4);
    line.nsymbols = 2;
    line.term_symbols = symbols;
    dim2_graphic arc{};
    arc.type = 1;
    arc.sub_type = 1;
    arc.dim_graphics.dim_arc = {{5, 6}, 7, 8, 9};
    dim2_graphic conic{};
    conic.sub_type = 2;
    conic.dim_graphics.dim_conic = 42;
    dim2_graphic fsol{};
    fsol.sub_type = 4;
    fsol.dim_graphics.dim_fsol = 43;
    dim2_graphic unknown{};
    // Sub type 9 has no geometry in the record. The 99s would give away coordinates written for it
    // anyway, since the byte read after the sub type would no longer match.
    unknown.sub_type = 9;
    unknown.dim_graphics.dim_line = {{99, 99}, {99, 99}};
    dim2_graphic* graphics[5] = {&line, &arc, &conic, &fsol, &unknown};
    int32_t entities[2] = {20, 21};
    xhatch_line hatch{{1.5, 2.5}, {3.5, 4.5}};
    xhatch_line* hatch_lines[1] = {&hatch};
    // Each count stands right before its array: 2 boundaries, 5 graphics, 2 entities, 1 hatch
    // line. Keep them in step with the arrays above, because a bare pointer tells the writer
    // nothing about the length.
    gco_xhatch x{38, 4, 2, boundaries, 5, graphics, 2, entities, 30.0, 1.25, 0.01, 1, hatch_lines};

    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_xhatch(s, &x, &status); },
        [&](GcoRecordValues& v) {
            // The type, 38, follows the leading 1 here, while the records of texts and dimensions
            // leave their type out.
            v.expect_ints({1, 38, 4, 2, 3, 2, 5});
            // The line: its end y before its end x.
            v.expect_ints({2, 0});
            // The line from (1, 2) to (3, 4) therefore reads 1, 2, 4, 3. This order is part of the
            // layout, and a reader that took x first would place the end at (4, 3).
            v.expect_doubles({1, 2, 4, 3});
            EXPECT_EQ(v.byte(), 'y');
            v.expect_ints({5, 1, 2});
            // 0.35 has no exact binary value, so the check allows a few units in the last place.
            EXPECT_DOUBLE_EQ(v.f64(), 0.35);
            v.expect_ints({2, 0, 1});
            // The arc.
            v.expect_ints({1, 1});
            v.expect_doubles({5, 6, 7, 8, 9});
            EXPECT_EQ(v.byte(), 0);
            v.expect_ints({0, 0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            EXPECT_EQ(v.i32(), 0);
            // The conic and the fsol by id, the unknown kind without geometry.
            for (int32_t expected : {42, 43, -1}) {
                EXPECT_EQ(v.i32(), 0);
                EXPECT_EQ(v.i32(), expected == -1 ? 9 : (expected == 42 ? 2 : 4));
                if (expected != -1) {
                    EXPECT_EQ(v.i32(), expected);
                }
                // The style fields and the symbol count follow whatever the geometry was, so the
                // values after an unknown kind stay in step.
                EXPECT_EQ(v.byte(), 0);
                v.expect_ints({0, 0, 0});
                EXPECT_EQ(v.f64(), 0.0);
                EXPECT_EQ(v.i32(), 0);
            }
            v.expect_ints({2, 20, 21});
            v.expect_doubles({30.0, 1.25, 0.01});
            EXPECT_EQ(v.i32(), 1);
            v.expect_doubles({1.5, 2.5, 3.5, 4.5});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, CrossHatchWithListsItDoesNotHoldWritesEmptyLists) {
    dim2_graphic line = annotation_line_graphic(1, 2, 3, 4);
    dim2_graphic* graphics[2] = {nullptr, &line};   // a missing graphic keeps its place
    // 4 boundaries, -3 entities and 2 hatch lines each come with a null array and are written as
    // 0. The graphics count of 2 is kept, because its array is held.
    gco_xhatch x{38, 1, 4, nullptr, 2, graphics, -3, nullptr, 0.0, 0.0, 0.0, 2, nullptr};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_xhatch(s, &x, &status); },
        [&](GcoRecordValues& v) {
            v.expect_ints({1, 38, 1, 0, 2});
            // A null graphic is written like a zeroed one. Its sub type reads as 0, the line kind,
            // so four zero coordinates have to follow for the next graphic to start where a reader
            // expects it.
            v.expect_ints({0, 0});
            v.expect_doubles({0, 0, 0, 0});
            EXPECT_EQ(v.byte(), 0);
            v.expect_ints({0, 0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            EXPECT_EQ(v.i32(), 0);
            v.expect_ints({2, 0});
            v.expect_doubles({1, 2, 4, 3});
            EXPECT_EQ(v.byte(), 'y');
            v.expect_ints({5, 1, 2});
            EXPECT_DOUBLE_EQ(v.f64(), 0.35);
            // The first 0 is the symbol count of the line, the second the entity count that was
            // given as -3.
            v.expect_ints({0, 0});
            v.expect_doubles({0, 0, 0});
            EXPECT_EQ(v.i32(), 0);
        });
    EXPECT_EQ(status, 0);
}

// A value format with every field distinct, from base.
dim2_value_format annotation_value_format(int32_t base) {
    dim2_value_format f{};
    f.value_show = base;
    f.linear_precision = base + 1;
    f.toler_precision = base + 2;
    f.fraction_denominator = base + 3;
    f.angular_precision = 'd';
    f.decimal_separator = ',';
    f.suppress_trailing_zeros = 'y';
    f.tolerance_show = 'n';
    f.tolerance_type = base + 4;
    f.tolerance_site = base + 5;
    std::strcpy(f.units, base == 1 ? "MM" : "IN");
    return f;
}

// Reads four ints, four characters, two ints and the units. The caller reads the presence mark
// first and passes the base that the format was built with.
void expect_annotation_value_format(GcoRecordValues& v, int32_t base) {
    v.expect_ints({base, base + 1, base + 2, base + 3});
    EXPECT_EQ(v.byte(), 'd');
    EXPECT_EQ(v.byte(), ',');
    EXPECT_EQ(v.byte(), 'y');
    EXPECT_EQ(v.byte(), 'n');
    v.expect_ints({base + 4, base + 5});
    EXPECT_EQ(v.str(), base == 1 ? "MM" : "IN");
}

TEST(GcoAnnotationRecords, Dimension2WithDualFormatWritesFiveValuesPerValue) {
    dim2_value_format first = annotation_value_format(1);
    dim2_value_format dual = annotation_value_format(11);
    dim2_appearance appearance{5, 1, 2, &first, &dual, 3, 1, 1, 0.5};
    double value[2] = {10, 20}, lower[2] = {-1, -2}, upper[2] = {1, 2};
    double dual_lower[2] = {-0.1, -0.2}, dual_upper[2] = {0.1, 0.2};
    dim2_datum datum{7, 8, 9, 10};
    dim2_datum* datums[1] = {&datum};
    dimension2 d{};
    d.type = 37;
    d.dim_type = 4;
    d.sub_type = 99;
    d.appearance = &appearance;
    d.picture_number = 2;
    d.nvals = 2;
    d.value_factor = 1.5;
    d.value = value;
    d.lower_tol_value = lower;
    d.upper_tol_value = upper;
    d.dual_lower_tol_value = dual_lower;
    d.dual_upper_tol_value = dual_upper;
    d.dim_angle = 12.0;
    d.proj_angle = 13.0;
    d.associative = 'n';
    d.ndatum = 1;
    d.datum = datums;

    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_dimension2(s, &d, &status); },
        [&](GcoRecordValues& v) {
            // No field of d holds the leading 8, and d.type, 37, is not written. After dim_type 4
            // and sub_type 99 come the mark of a held appearance, its ints 5, 1, 2, and the mark
            // of its first format.
            v.expect_ints({8, 4, 99, 1, 5, 1, 2, 1});
            expect_annotation_value_format(v, 1);
            EXPECT_EQ(v.i32(), 1);
            expect_annotation_value_format(v, 11);
            v.expect_ints({3, 1, 1});
            EXPECT_EQ(v.f64(), 0.5);
            v.expect_ints({2, 2});
            EXPECT_EQ(v.f64(), 1.5);
            // The five numbers of one value stand together, lower tolerance before upper and then
            // the dual pair: 10, -1, 1, -0.1, 0.1, and only then 20. The classic dimension goes
            // array by array with the upper tolerances first, so code for one layout does not fit
            // the other.
            v.expect_doubles({10, -1, 1, -0.1, 0.1, 20, -2, 2, -0.2, 0.2});
            EXPECT_EQ(v.i32(), 0);
            v.expect_doubles({12, 13});
            EXPECT_EQ(v.byte(), 'n');
            // No graphics, no symbols, then one datum with its four ints.
            v.expect_ints({0, 0, 1, 7, 8, 9, 10});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, Dimension2WithoutAppearanceWritesNoDualTolerances) {
    // 99 appears nowhere else in d, so a dual tolerance that slipped into the record would show.
    double value = 10, lower = -1, upper = 1, dual = 99;
    dimension2 d{};
    d.type = 37;
    d.dim_type = 1;
    d.sub_type = 2;
    d.nvals = 1;
    d.value = &value;
    d.lower_tol_value = &lower;
    d.upper_tol_value = &upper;
    d.dual_lower_tol_value = &dual;   // held, but not announced by an appearance
    d.dual_upper_tol_value = &dual;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_dimension2(s, &d, &status); },
        [&](GcoRecordValues& v) {
            // A single 0 stands for the absent appearance, where the classic dimension writes out
            // its fields as zeros. picture_number 0 and nvals 1 follow.
            v.expect_ints({8, 1, 2, 0, 0, 1});
            // The value factor 0, then three numbers for the value instead of the five that a dual
            // format brings.
            v.expect_doubles({0, 10, -1, 1});
            EXPECT_EQ(v.i32(), 0);
            v.expect_doubles({0, 0});
            EXPECT_EQ(v.byte(), 0);
            v.expect_ints({0, 0, 0});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, Dimension2TextBlockWritesSubTextsFramesScoresAndSymbols) {
    int32_t codes[2] = {72, 73};
    dim2_string string{2, codes};
    int32_t frame_graphics[1] = {3};
    dim2_frame frame{4, 1.0, 2.0, 0.5, 6, 7, 1, 2, 0.25, 1, frame_graphics};
    dim2_score score{0, 8, 0.75, 3, 1, 0.5, 2};
    dim2_text_line line{};
    line.nline = 1;
    line.string = &string;
    line.origin_in_use = 2;
    line.origin = {3, 4};
    line.radius = 5;
    line.params.height = 6;
    line.params.slant = 7;
    line.params.width = 8;
    line.params.line_spacing = 9;
    line.params.inter_char_spacing = 10;
    line.params.colour = 11;
    line.params.font_id = 12;
    std::strcpy(line.params.font_name, "ROMAN");
    line.params.text_density = 13;
    line.params.text_width = 14;
    // The sub-text gets a frame and no score, the block a score and no frame. One record thus
    // covers the held and the null case of both.
    line.frame = &frame;
    dim2_text_line* lines[1] = {&line};
    Gco_char_block2 block{};
    block.text_type = 1;
    block.nlines = 1;
    block.nstxt = 1;
    block.stxt = lines;
    block.origin = {1, 2, 3};
    block.params = {'c', 'h', 'r', 'y', 'n', 'd', 0.5};
    block.orient[0][0] = block.orient[1][1] = block.orient[2][2] = 1.0;
    block.orientation_relative_to = 3;
    block.text_orientation = 1;
    block.text_to_dim_line_dist = 2.5;
    block.score = &score;
    Gco_char_block2* texts[1] = {&block};
    int32_t symbol_graphics[2] = {0, 1};
    dim2_term_symbol symbol{1, 2, 3, 1, 'y', 4.0, 5.0, 6.0, 1, 7, 8, 2, 3, 0.5, {9, 10}, 2, symbol_graphics};
    dim2_term_symbol* symbols[1] = {&symbol};
    dimension2 d{};
    d.type = 37;
    d.ntext = 1;
    d.text = texts;
    d.nsymbols = 1;
    d.term_symbols = symbols;

    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_dimension2(s, &d, &status); },
        [&](GcoRecordValues& v) {
            v.expect_ints({8, 0, 0, 0, 0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            // The text count, then text_type, nlines and nstxt of the block. The block has no
            // presence mark, and nstxt gives the number of sub-texts that follow.
            v.expect_ints({1, 1, 1, 1});
            // The sub-text.
            v.expect_ints({1, 1, 2, 72, 73, 2});
            // Origin, radius and five doubles of params. The values rise in record order from 3 to
            // 10 here and from 11 to 14 in the colour, font id, density and width, so a swap among
            // them breaks the run.
            v.expect_doubles({3, 4, 5, 6, 7, 8, 9, 10});
            v.expect_ints({11, 12});
            EXPECT_EQ(v.str(), "ROMAN");
            EXPECT_EQ(v.i32(), 13);
            EXPECT_EQ(v.f64(), 14.0);
            // The presence mark, then the frame from its first field, 4, down to its list of one
            // int, 3.
            v.expect_ints({1, 4});
            v.expect_doubles({1.0, 2.0, 0.5});
            v.expect_ints({6, 7, 1, 2});
            EXPECT_EQ(v.f64(), 0.25);
            v.expect_ints({1, 3});
            EXPECT_EQ(v.i32(), 0);   // no score on the line
            // The rest of the block.
            v.expect_doubles({1, 2, 3});
            for (char c : {'c', 'h', 'r', 'y', 'n', 'd'}) EXPECT_EQ(v.byte(), c);
            EXPECT_EQ(v.f64(), 0.5);
            v.expect_doubles({1, 0, 0, 0, 1, 0, 0, 0, 1});
            v.expect_ints({3, 1});
            EXPECT_EQ(v.f64(), 2.5);
            EXPECT_EQ(v.i32(), 0);   // no frame on the block
            // The 1 is the presence mark; the 0 after it is the first field of the score, not a
            // second mark.
            v.expect_ints({1, 0, 8});
            EXPECT_EQ(v.f64(), 0.75);
            v.expect_ints({3, 1});
            EXPECT_EQ(v.f64(), 0.5);
            EXPECT_EQ(v.i32(), 2);
            // Angles, associativity, no graphics, the symbol, no datums.
            v.expect_doubles({0, 0});
            EXPECT_EQ(v.byte(), 0);
            // No graphics, one symbol, and then that symbol's first four ints: 1, 2, 3, 1.
            v.expect_ints({0, 1, 1, 2, 3, 1});
            EXPECT_EQ(v.byte(), 'y');
            v.expect_doubles({4, 5, 6});
            v.expect_ints({1, 7, 8, 2, 3});
            v.expect_doubles({0.5, 9, 10});
            // The symbol closes with its list of two ints, 0 and 1. The final 0 is the datum
            // count.
            v.expect_ints({2, 0, 1, 0});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, SubTextOfFontMinusTwoWritesItsBytesNotCodes) {
    // "Hé!" in UTF-8 is 4 bytes, held in the cells of a 4-cell line.
    int32_t cells[4] = {};
    const unsigned char utf8[4] = {'H', 0xC3, 0xA9, '!'};
    // Four bytes fill just the first of the four int32 cells. The count of 4 means bytes here, not
    // cells, so the record holds four single bytes where the sub-text of font 12 has one int for
    // each code.
    std::memcpy(cells, utf8, sizeof utf8);
    dim2_string string{4, cells};
    dim2_text_line line{};
    line.string = &string;
    line.params.font_id = -2;
    dim2_text_line* lines[1] = {&line};
    Gco_char_block2 block{};
    block.nstxt = 1;
    block.stxt = lines;
    Gco_char_block2* texts[1] = {&block};
    dimension2 d{};
    d.type = 37;
    d.ntext = 1;
    d.text = texts;

    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_dimension2(s, &d, &status); },
        [&](GcoRecordValues& v) {
            v.expect_ints({8, 0, 0, 0, 0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({1, 0, 0, 1});
            v.expect_ints({0, 1, 4});
            EXPECT_EQ(v.byte(), 'H');
            // The bytes compare as signed values: 0xC3 is -61 and 0xA9 is -87, not 195 and 169.
            EXPECT_EQ(v.byte(), static_cast<signed char>(0xC3));
            EXPECT_EQ(v.byte(), static_cast<signed char>(0xA9));
            EXPECT_EQ(v.byte(), '!');
            EXPECT_EQ(v.i32(), 0);
            for (int k = 0; k < 8; ++k) EXPECT_EQ(v.f64(), 0.0);
            // Colour, then the font id. The id that decides between bytes and codes comes after
            // the string it governs, so a reader meets the string first.
            v.expect_ints({0, -2});
            EXPECT_EQ(v.str(), "");
            EXPECT_EQ(v.i32(), 0);
            EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({0, 0});
            v.expect_doubles({0, 0, 0});
            for (int k = 0; k < 6; ++k) EXPECT_EQ(v.byte(), 0);
            EXPECT_EQ(v.f64(), 0.0);
            for (int k = 0; k < 9; ++k) EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({0, 0});
            v.expect_doubles({0, 0});
            EXPECT_EQ(v.byte(), 0);
            v.expect_ints({0, 0, 0});
        });
    EXPECT_EQ(status, 0);

    // In the binary form the four bytes follow the count directly.
    const std::string body =
        gco_record_body(0, [&](GcoWriteStream& s) { gco_put_dimension2(s, &d, &status); });
    // The length 4 keeps the zero bytes; without it the string would end at the first of them and
    // be empty. The count takes four bytes, the high byte first.
    const std::string expected = std::string("\0\0\0\x04", 4) + "H\xC3\xA9!";
    EXPECT_NE(body.find(expected), std::string::npos);
}

TEST(GcoAnnotationRecords, Dimension2ListsThatDisagreeWithTheirArraysAreWrittenEmpty) {
    dim2_string no_chars{6, nullptr};
    dim2_text_line line{};
    line.string = &no_chars;
    // The second sub-text is null but keeps its place: the count stays 2, and the entry is written
    // as zeros without a string.
    dim2_text_line* lines[2] = {&line, nullptr};
    Gco_char_block2 block{};
    block.nstxt = 2;
    block.stxt = lines;
    Gco_char_block2* texts[1] = {&block};
    dimension2 d{};
    d.type = 37;
    d.nvals = -3;
    d.ntext = 1;
    d.text = texts;
    d.ngraphics = 4;       // no array
    d.nsymbols = -1;
    d.ndatum = 2;          // no array
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_dimension2(s, &d, &status); },
        [&](GcoRecordValues& v) {
            // The last 0 is nvals, given as -3, so no values follow the factor.
            v.expect_ints({8, 0, 0, 0, 0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({1, 0, 0, 2});
            for (int sub = 0; sub < 2; ++sub) {
                EXPECT_EQ(v.i32(), 0);
                if (sub == 0) {
                    v.expect_ints({1, 0});   // a string of 6 announced codes, none held
                } else {
                    EXPECT_EQ(v.i32(), 0);   // a missing sub-text: no string
                }
                EXPECT_EQ(v.i32(), 0);
                for (int k = 0; k < 8; ++k) EXPECT_EQ(v.f64(), 0.0);
                v.expect_ints({0, 0});
                EXPECT_EQ(v.str(), "");
                EXPECT_EQ(v.i32(), 0);
                EXPECT_EQ(v.f64(), 0.0);
                v.expect_ints({0, 0});
            }
            v.expect_doubles({0, 0, 0});
            for (int k = 0; k < 6; ++k) EXPECT_EQ(v.byte(), 0);
            // One double of params and the nine of orient.
            for (int k = 0; k < 10; ++k) EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            v.expect_ints({0, 0});
            v.expect_doubles({0, 0});
            EXPECT_EQ(v.byte(), 0);
            // 4 graphics and 2 datums have no array, and the symbol count is negative; all three
            // become 0.
            v.expect_ints({0, 0, 0});
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, AbsentObjectsWriteTheRecordOfAnEmptyObject) {
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) {
            gco_put_text(s, nullptr, &status);
            gco_put_dimension2(s, nullptr, &status);
            gco_put_xhatch(s, nullptr, &status);
        },
        [&](GcoRecordValues& v) {
            v.expect_ints({1, 0});
            v.expect_doubles({0, 0, 0});
            for (int k = 0; k < 4; ++k) EXPECT_EQ(v.byte(), 0);
            for (int k = 0; k < 16; ++k) EXPECT_EQ(v.f64(), 0.0);
            EXPECT_EQ(v.i32(), 0);
            EXPECT_EQ(v.str(), "");
            v.expect_ints({8, 0, 0, 0, 0, 0});
            EXPECT_EQ(v.f64(), 0.0);
            EXPECT_EQ(v.i32(), 0);
            v.expect_doubles({0, 0});
            EXPECT_EQ(v.byte(), 0);
            v.expect_ints({0, 0, 0});
            // The type 38 is written even without an object, and the field after it is -1, not 0.
            // The three zeros are the counts of boundaries, graphics and entities.
            v.expect_ints({1, 38, -1, 0, 0, 0});
            v.expect_doubles({0, 0, 0});
            EXPECT_EQ(v.i32(), 0);
        });
    EXPECT_EQ(status, 0);

    // The classic dimension: the record of a dimension without values.
    GcoRecordValues v(GCO_RECORD_BINARY,
                      gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) { gco_put_dimension(s, nullptr, &status); }));
    v.expect_ints({1, 0, 0});
    EXPECT_EQ(status, 0);
}

TEST(GcoAnnotationRecords, NothingIsWrittenUnderAFailedStatus) {
    AnnotationSampleText sample;
    gco_dimension dimension{};
    dimension.type = 11;
    dimension2 d2{};
    d2.type = 37;
    gco_xhatch x{};
    x.type = 38;
    for (int form : {0, 1}) {
        // 10 is neither 0 nor the -1 that a refused write sets, so the test also shows that an
        // earlier status is not overwritten.
        int32_t status = 10;
        const std::string body = gco_record_body(form, [&](GcoWriteStream& s) {
            gco_put_text(s, &sample.text, &status);
            gco_put_dimension(s, &dimension, &status);
            gco_put_dimension2(s, &d2, &status);
            gco_put_xhatch(s, &x, &status);
            // The calls without an object have to heed the status as well, since under status 0
            // they write a whole record.
            gco_put_text(s, nullptr, &status);
            gco_put_xhatch(s, nullptr, &status);
        });
        // Form 1 gives a lone newline and form 0 nothing at all, although none of the six calls
        // wrote a value.
        EXPECT_EQ(body, form == 1 ? "\n" : "");
        EXPECT_EQ(status, 10);
    }
}

TEST(GcoAnnotationRecords, AWriteTheFileRefusesFailsTheStatusAndStopsTheRecord) {
    // Enough graphics to fill several blocks of the binary form and many text
    // lines, written to a device that takes no bytes.
    dim2_graphic line = annotation_line_graphic(1, 2, 3, 4);
    // More than the binary form's buffer of 64 KiB, whose write meets the refusal.
    std::vector<dim2_graphic*> graphics(4000, &line);
    // The count repeats the size of the vector and has to change with it.
    gco_xhatch x{38, 1, 0, nullptr, 4000, graphics.data(), 0, nullptr, 0.0, 0.0, 0.0, 0, nullptr};
    for (int form : {0, 1}) {
        GcoWriteStream stream;
        // /dev/full is a Linux device that opens normally and then fails writes as if the disk
        // were full. ASSERT_EQ leaves the test when the open fails, because the calls below need
        // an open stream.
        ASSERT_EQ(open_gco_file("/dev/full", form, stream), 0);
        int32_t status = 0;
        gco_put_xhatch(stream, &x, &status);
        // The failure has to show after the put call itself, before the stream is closed. A record
        // small enough to stay in the buffer would not have met the device yet.
        EXPECT_EQ(status, -1) << "form " << form;
        // A later record must leave the -1 in place, so that a caller can put several records in a
        // row and look at the status once at the end.
        gco_put_text(stream, nullptr, &status);
        EXPECT_EQ(status, -1);
        close_gco_file(stream);
    }
}

}  // namespace
