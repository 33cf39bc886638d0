/*
 * Checks how text and dimension objects are created, copied, printed and freed, both by direct
 * calls and through the dispatch on a gco_data slot. text_with_lines builds a filled text and
 * make_dimension hangs several of these on one dimension, so each test owns a whole tree of blocks
 * and has to release it. Dumps are captured from the progress output and compared with literal
 * lines, while errors are compared with the report expected on stderr. The free functions take the
 * address of the pointer and clear it, which is why tests look for null after a release.
 */
#include "gco/objects/dimensions_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"

namespace {

// A text with the given lines of character codes.
Gco_char_block* text_with_lines(const std::vector<std::vector<int32_t>>& lines) {
    // The cast hands create_text an int for the line count instead of a size_t. The lines
    // themselves are not part of this call.
    Gco_char_block* text = create_text(500, static_cast<int>(lines.size()), 1.0, 2.0, 3.0, 'c', 'm', 'y', 'n', 5.0,
                                       0.5, 10.0, 3.0, 45.0, 1.2, 0.1, 7, "ROMAN");
    // create_text records nlines but leaves string null, so the array is attached here. It must
    // hold exactly nlines entries, because copying, printing and freeing walk it by that count.
    text->string = zeroed<gco_text_string>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        text->string[i].nchars = static_cast<int32_t>(lines[i].size());
        // An empty line asks for zero elements. Nothing in these tests depends on whether that
        // yields a null pointer; the zero in nchars marks the line as empty.
        text->string[i].gco_chars = zeroed<int32_t>(lines[i].size());
        for (size_t j = 0; j < lines[i].size(); ++j) text->string[i].gco_chars[j] = lines[i][j];
    }
    return text;
}

// The capture has to exist before the print call and be read before it goes out of scope, so the
// dump is returned as a string of its own.
std::string text_dump(const Gco_char_block* text) {
    ProgressCapture capture;
    print_text_object(text);
    return capture.text();
}

std::string dimension_dump(const gco_dimension* dimension) {
    ProgressCapture capture;
    print_dimension(dimension);
    return capture.text();
}

// A dimension with one value, an appearance, value texts, free texts, lines,
// arcs and datums; every part from the C allocator as a reader would make it.
gco_dimension* make_dimension(int ndimline) {
    // Each part below gets its own allocation, as free_dimension later releases them one by one.
    // Sharing a text between two slots, or pointing at a local, would break that release.
    auto d = zeroed<gco_dimension>(1);
    d->type = GCO_DIMENSION;
    d->dim_type = 2;
    d->sub_type = 1;
    d->appearance = zeroed<dimension_appearance>(1);
    d->appearance->standard = 1;
    d->appearance->value_show = 'y';
    std::strcpy(d->appearance->tolerance_type, "+-TOL");
    std::memcpy(d->appearance->first_mode, "ABCDEFGH", 8);   // fills the field without a NUL
    d->appearance->arrow_diam = 2.5;
    d->picture_number = 3;
    d->nvals = 1;
    d->value_factor = 1.0;
    d->value = zeroed<double>(1);
    d->value[0] = 42.0;
    // The tolerance arrays run parallel to value and need nvals entries each. Left at zero, they
    // show up in the dump as 0.000000.
    d->lower_tol_value = zeroed<double>(1);
    d->upper_tol_value = zeroed<double>(1);
    // Four slots are allocated and slot 2 is left null on purpose: a dump stops at the first null,
    // while the release has to go past it to reach slot 3.
    d->value_text = zeroed<Gco_char_block*>(4);
    d->value_text[0] = text_with_lines({{'4', '2'}});
    d->value_text[1] = text_with_lines({{'X'}});
    d->value_text[3] = text_with_lines({{'Y'}});   // after the null entry: owned, never dumped
    d->prefix = zeroed<Gco_char_block*>(4);
    d->prefix[0] = text_with_lines({{'R'}});
    // The free-text array has a fixed number of slots and no count field; with only slot 0 filled,
    // the null in slot 1 ends the dump.
    d->text = zeroed<Gco_char_block*>(GCO_DIMENSION_FREE_TEXTS);
    d->text[0] = text_with_lines({{'N', 'O', 'T', 'E'}});
    d->associative = 'n';
    d->ndimline = ndimline;
    // This is an array of pointers with a separate block per line, so ndimline must match both the
    // array size and the number of blocks.
    d->dimline = zeroed<dimension_line*>(static_cast<size_t>(ndimline));
    for (int i = 0; i < ndimline; ++i) {
        d->dimline[i] = zeroed<dimension_line>(1);
        *d->dimline[i] = {'y', 'a', 'n', {double(i), 0.0}, {double(i), 5.0}};
    }
    d->nextline = 1;
    d->extline = zeroed<dimension_line*>(1);
    d->extline[0] = zeroed<dimension_line>(1);
    *d->extline[0] = {'y', 'n', 'n', {1.0, 2.0}, {3.0, 4.0}};
    d->ndimarc = 1;
    d->dimarc = zeroed<dimension_arc*>(1);
    // The three leading characters are flags that the dump of an arc does not show; the dump
    // starts at the origin (5, 6), then gives radius 7 and the angles 0 and 180.
    d->dimarc[0] = zeroed<dimension_arc>(1);
    *d->dimarc[0] = {'y', 'n', 'n', {5.0, 6.0}, 7.0, 0.0, 180.0};
    d->ndatum = 1;
    d->datum = zeroed<dim2_datum*>(1);
    // The values follow the order of the members: he_id 501, picture 2, type 3, dim_point 1. A
    // change in that order would silently swap them in the dump.
    d->datum[0] = zeroed<dim2_datum>(1);
    *d->datum[0] = {501, 2, 3, 1};
    return d;
}

// Gives the nine matrix lines of a text dump, row by row, from a flat array. Element [1][0] comes
// from index 1 * 3 + 0 = 3, so the input must be stored by rows.
std::string orient_lines(const double m[9]) {
    std::string lines;
    char buffer[80];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            std::snprintf(buffer, sizeof buffer, "<double> rd->orient[%d][%d] = %f\n", r, c, m[r * 3 + c]);
            lines += buffer;
        }
    return lines;
}

}  // namespace

TEST(CreateText, DefaultTextDump) {
    Gco_char_block* text = create_text(-1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, GCO_TEXT);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The default proportional flag is a zero byte, and the dump writes that byte between the
    // quotes. It is joined in as a one-character std::string because a C string literal would end
    // at the zero and cut off the rest of the expected text.
    EXPECT_EQ(text_dump(text), std::string("----------- GCO TEXT OBJECT STRUCTURE -----------\n"
                                           "<int>\t rd->nlines = 0\n"
                                           "<double> rd->origin.x = 0.000000\n"
                                           "<double> rd->origin.y = 0.000000\n"
                                           "<double> rd->origin.z = 0.000000\n"
                                           "<char>\t rd->params.justification = 'l'\n"
                                           "<char>\t rd->params.vjustification = 'b'\n"
                                           "<char>\t rd->params.proportional = '") +
                                   std::string(1, '\0') +
                                   "'\n"
                                   "<char>\t rd->params.mirror = 'n'\n"
                                   "<double> rd->params.height = 4.000000\n"
                                   "<double> rd->params.thickness = 1.000000\n"
                                   "<double> rd->params.slant = 0.000000\n"
                                   "<double> rd->params.width = 2.500000\n"
                                   "<double> rd->params.base_angle = 0.000000\n"
                                   "<double> rd->params.line_spacing = 1.500000\n"
                                   "<double> rd->params.inter_char_spacing = 0.000000\n" +
                                   orient_lines(identity) +
                                   "<int>\t rd->font_id = 0\n"
                                   "<char*>\t rd->font_name= ''\n"
                                   "---------------------- END ---------------------------\n");
    free_text(&text);
    EXPECT_EQ(text, nullptr);
}

TEST(CreateText, ByCode) {
    // Code 0 gives zeros throughout, orientation included, whereas code -1 above gives usable
    // defaults with an identity matrix.
    Gco_char_block* text = create_text(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->params.justification, '\0');
    EXPECT_EQ(text->params.height, 0.0);
    EXPECT_EQ(text->orient[0][0], 0.0);
    free_text(&text);

    // Code 500 takes the full argument list in the order of the fields. After the four flag
    // characters, 5.0 and 0.5 are height and thickness, 45.0 is the base angle and 0.1 the spacing
    // between characters, with 7 and ROMAN as the font.
    text = create_text(500, 2, 1.0, 2.0, 3.0, 'c', 'm', 'y', 'n', 5.0, 0.5, 10.0, 3.0, 45.0, 1.2, 0.1, 7, "ROMAN");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->nlines, 2);
    EXPECT_EQ(text->string, nullptr);   // the caller attaches the lines
    EXPECT_EQ(text->origin.z, 3.0);
    EXPECT_EQ(text->params.justification, 'c');
    EXPECT_EQ(text->params.proportional, 'y');
    EXPECT_EQ(text->params.thickness, 0.5);
    EXPECT_EQ(text->params.base_angle, 45.0);
    EXPECT_EQ(text->params.inter_char_spacing, 0.1);
    EXPECT_EQ(text->orient[1][1], 1.0);
    EXPECT_EQ(text->font_id, 7);
    EXPECT_STREQ(text->font_name, "ROMAN");
    // Freeing a text whose lines were never attached frees no lines.
    free_text(&text);

    // A font name of 19 characters fits; a longer one is cut to 19.
    struct Case { const char* name; const char* kept; } cases[] = {
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRS"},
        {nullptr, ""},
    };
    // A null name is accepted and gives an empty font_name, not an error. The line count is 0, so
    // no lines need attaching before the release.
    for (const auto& c : cases) {
        text = create_text(500, 0, 0.0, 0.0, 0.0, 'l', 'b', 'n', 'n', 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0, c.name);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->font_name, c.kept);
        free_text(&text);
    }

    // An unknown code is reported, yet a zeroed text with its type set still comes back. The
    // caller therefore has to free it even though an error was written.
    EXPECT_EQ(stderr_of([&] { text = create_text(501); }),
              gco_report(2, "create_text", "BAD ARGUMENT SENT TO CREATELIB"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, GCO_TEXT);
    EXPECT_EQ(text->params.mirror, '\0');
    free_text(&text);
    // A negative line count under a known code gives the same report as an unknown code, but here
    // no object is returned.
    EXPECT_EQ(stderr_of([&] {
                  text = create_text(500, -1, 0.0, 0.0, 0.0, 'l', 'b', 'n', 'n', 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0,
                                     "F");
              }),
              gco_report(2, "create_text", "BAD ARGUMENT SENT TO CREATELIB"));
    EXPECT_EQ(text, nullptr);
    // The failure index counts allocations from zero, so 0 makes the very first one fail, which is
    // the text object itself.
    EXPECT_EQ(stderr_of([&] {
                  AllocationFailure failure(0);
                  text = create_text(-1);
              }),
              gco_report(6, "create_text", "MALLOC / REALLOC RETURNED A NULL POINTER"));
    EXPECT_EQ(text, nullptr);
}

TEST(CopyText, KeepsOrientationAndEveryCode) {
    // The three lines cover different paths: a code above the ASCII range (200), an empty line,
    // and a digit, which must stay a character code and not become a number.
    Gco_char_block* source = text_with_lines({{'A', 'B', 200}, {}, {'9'}});
    // The orientation is changed after creation because create_text sets the identity for code
    // 500. With the identity, a copy that ignored the source matrix would still pass.
    const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(source->orient, turned, sizeof turned);
    Gco_char_block* copy = copy_text(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nlines, 3);
    ASSERT_NE(copy->string, nullptr);
    EXPECT_NE(copy->string, source->string);
    EXPECT_EQ(copy->string[0].nchars, 3);
    EXPECT_NE(copy->string[0].gco_chars, source->string[0].gco_chars);
    EXPECT_EQ(copy->string[0].gco_chars[2], 200);
    EXPECT_EQ(copy->string[1].nchars, 0);
    EXPECT_EQ(copy->string[1].gco_chars, nullptr);
    EXPECT_EQ(copy->string[2].gco_chars[0], '9');
    EXPECT_EQ(copy->orient[1][0], -1.0);
    EXPECT_EQ(copy->orient[0][0], 0.0);
    EXPECT_STREQ(copy->font_name, "ROMAN");
    // The dump is taken before the source is freed and compared with the copy afterwards, so any
    // block the copy still shared with the source would be read after its release.
    std::string source_dump = text_dump(source);
    free_text(&source);
    EXPECT_EQ(text_dump(copy), source_dump);
    // Codes 65 and 66 are shown with their character, but 200 only as a number. The empty line
    // writes its count of 0 and no gco_chars lines.
    EXPECT_TRUE(has(source_dump, "<int>         rd->string[0].nchars = 3\n"
                                 "<int>         rd->string[0].gco_chars[0] = 65 'A'\n"
                                 "<int>         rd->string[0].gco_chars[1] = 66 'B'\n"
                                 "<int>         rd->string[0].gco_chars[2] = 200\n"
                                 "<int>         rd->string[1].nchars = 0\n"
                                 "<int>         rd->string[2].nchars = 1\n"));
    EXPECT_TRUE(has(source_dump, "<double> rd->orient[1][0] = -1.000000\n"));
    free_text(&copy);
}

TEST(CopyText, HoldersAndFailedAllocations) {
    Gco_char_block* none = nullptr;
    Gco_char_block* copy = nullptr;
    // One report covers three cases: a holder with a null pointer, no holder at all, and an object
    // of another type.
    const std::string bad = gco_report(1, "copy_text", "BAD OBJECT TYPE");
    EXPECT_EQ(stderr_of([&] { copy = copy_text(&none); }), bad);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(stderr_of([&] { copy = copy_text(nullptr); }), bad);
    // The dimension lives on the stack and is passed off as a text. Both functions must look at
    // the type before touching anything else, as freeing this object would be an invalid release.
    gco_dimension wrong{};
    wrong.type = GCO_DIMENSION;
    auto held = reinterpret_cast<Gco_char_block*>(&wrong);
    EXPECT_EQ(stderr_of([&] { copy = copy_text(&held); }), bad);
    EXPECT_EQ(copy, nullptr);
    free_text(&held);   // another type is left alone
    EXPECT_EQ(held, reinterpret_cast<Gco_char_block*>(&wrong));
    free_text(&none);
    free_text(nullptr);

    // A text whose lines were never attached copies as a text of no lines.
    Gco_char_block* unattached =
        create_text(500, 4, 0.0, 0.0, 0.0, 'l', 'b', 'n', 'n', 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0, "F");
    copy = copy_text(&unattached);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nlines, 0);
    EXPECT_EQ(copy->string, nullptr);
    free_text(&copy);
    free_text(&unattached);

    // Each round lets one more allocation succeed before the failure, and the same source is
    // reused, so a failed copy must leave it unchanged. The loop ends with the first round in
    // which nothing had to fail.
    Gco_char_block* source = text_with_lines({{'A'}, {'B', 'C'}});
    for (int fail_at = 0;; ++fail_at) {
        bool failed = false;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            copy = copy_text(&source);
            failed = failure.failed();
        });
        if (!failed) {
            ASSERT_NE(copy, nullptr);
            free_text(&copy);
            break;
        }
        EXPECT_EQ(copy, nullptr) << fail_at;
        // Just the error prefix is looked for, so the check does not depend on which step of the
        // copy reported the failure.
        EXPECT_NE(out.find("%GCO_ERR% "), std::string::npos);
        // Stops the open-ended loop if copy_text never manages to finish; the limit must be raised
        // if a copy comes to need ten or more allocations.
        ASSERT_LT(fail_at, 10);
    }
    free_text(&source);
}

TEST(PrintDimension, FieldsTextsAndRecords) {
    gco_dimension* d = make_dimension(2);
    std::string text = dimension_dump(d);
    EXPECT_TRUE(has(text, "----------- GCO DIMENSION OBJECT STRUCTURE -----------\n"
                          "<int>\t rd->dim_type = 2\n"
                          "<int>\t rd->sub_type = 1\n"
                          "<int>\t rd->appearance->standard = 1\n"
                          "<char>\t rd->appearance->value_show = 'y'\n"));
    EXPECT_TRUE(has(text, "<char*>\t rd->appearance->tolerance_type = '+-TOL'\n"));
    // first_mode uses all eight bytes of its field, so the dump must stop at the field width.
    // Reading on to the next zero byte could run into the neighbouring field.
    EXPECT_TRUE(has(text, "<char*>\t rd->appearance->first_mode = 'ABCDEFGH'\n"
                          "<char*>\t rd->appearance->second_mode = ''\n"));
    EXPECT_TRUE(has(text, "<double> rd->appearance->arrow_diam = 2.500000\n"
                          "<double> rd->appearance->arrow_length = 0.000000\n"
                          "<int>\t rd->picture_number = 3\n"
                          "<double> rd->value_factor= 1.000000\n"
                          "<int>\t rd->nvals = 1\n"
                          "<double> rd->value[0] = 42.000000\n"
                          "<double> rd->lower_tol_value[0] = 0.000000\n"
                          "<double> rd->upper_tol_value[0] = 0.000000\n"
                          "<Gco_char_block>  rd->value_text[0] ====> \n"
                          "----------- GCO TEXT OBJECT STRUCTURE -----------\n"));
    // The null third entry ends the value-text list: two entries are dumped.
    EXPECT_TRUE(has(text, "rd->value_text[1] ====> \n"));
    EXPECT_FALSE(has(text, "rd->value_text[3]"));
    EXPECT_TRUE(has(text, "<Gco_char_block>  rd->prefix[0] ====> \n"));
    EXPECT_TRUE(has(text, "<Gco_char_block>  rd->text[0] ====> \n"));
    EXPECT_FALSE(has(text, "rd->text[1]"));
    EXPECT_TRUE(has(text, "<double> rd->dim_angle = 0.000000\n"
                          "<double> rd->proj_angle = 0.000000\n"
                          "<char>\t rd->associative = 'n'\n"
                          "<int>\t rd->ndimline = 2\n"
                          "<char>\t rd->dimline[0]->visible = 'y'\n"
                          "<char>\t rd->dimline[0]->start_arrow = 'a'\n"
                          "<char>\t rd->dimline[0]->end_arrow = 'n'\n"
                          "<double> rd->dimline[0]->start.x = 0.000000\n"
                          "<double> rd->dimline[0]->start.y = 0.000000\n"
                          "<double> rd->dimline[0]->end.x = 0.000000\n"
                          "<double> rd->dimline[0]->end.y = 5.000000\n"));
    EXPECT_TRUE(has(text, "<int>\t rd->nextline = 1\n"
                          "<char>\t rd->extline[0]->visible = 'y'\n"));
    // The arc's lines go straight from the count to the origin, without its flag characters, and
    // the order of the datum lines is that of its members.
    EXPECT_TRUE(has(text, "<int>\t rd->ndimarc = 1\n"
                          "<double> rd->dimarc[0]->origin.x = 5.000000\n"
                          "<double> rd->dimarc[0]->origin.y = 6.000000\n"
                          "<double> rd->dimarc[0]->radius = 7.000000\n"
                          "<double> rd->dimarc[0]->start_angle = 0.000000\n"
                          "<double> rd->dimarc[0]->end_angle = 180.000000\n"
                          "<int>\t rd->ndatum = 1\n"
                          "<int>\t rd->datum[0]->he_id = 501\n"
                          "<int>\t rd->datum[0]->picture = 2\n"
                          "<int>\t rd->datum[0]->type = 3\n"
                          "<int>\t rd->datum[0]->dim_point = 1\n"
                          "---------------------- END ---------------------------\n"));
    free_dimension(&d);
    EXPECT_EQ(d, nullptr);
}

TEST(PrintDimension, AtMost20LinesPerArray) {
    gco_dimension* d = make_dimension(25);
    std::string text = dimension_dump(d);
    EXPECT_TRUE(has(text, "<int>\t rd->ndimline = 25\n"));
    // The count works because arcs write no visible line: 20 of the 25 dimension lines plus one
    // extension line make 21. The full count of 25 is still printed.
    EXPECT_EQ(occurrences(text, "]->visible = "), 20u + 1u);   // 20 dimension lines and the extension line
    EXPECT_TRUE(has(text, "rd->dimline[19]->end.y"));
    EXPECT_FALSE(has(text, "rd->dimline[20]"));
    free_dimension(&d);

    // Missing arrays with counts set dump the counts alone.
    d = zeroed<gco_dimension>(1);
    // The type must be set by hand on this bare record, because free_dimension leaves objects of
    // another type alone and would not release it.
    d->type = GCO_DIMENSION;
    d->nvals = 2;
    d->ndimline = 3;
    text = dimension_dump(d);
    // With nvals = 2 and a null value array, the next line is already dim_angle, which shows that
    // the print tests the pointers as well as the counts.
    EXPECT_TRUE(has(text, "<int>\t rd->nvals = 2\n<double> rd->dim_angle"));
    EXPECT_TRUE(has(text, "<int>\t rd->ndimline = 3\n<int>\t rd->nextline = 0\n"));
    free_dimension(&d);
}

TEST(FreeDimension, HoldersAndDispatch) {
    gco_dimension* none = nullptr;
    free_dimension(&none);
    free_dimension(nullptr);
    // A stack object typed as a text: free_dimension has to leave both the object and the held
    // pointer as they are.
    gco_dimension wrong{};
    wrong.type = GCO_TEXT;
    gco_dimension* held = &wrong;
    free_dimension(&held);
    EXPECT_EQ(held, &wrong);

    // The header's type selects the print and free functions for the entity, so it must agree with
    // the object stored in the last field.
    gco_data slot{1, 0, create_entity_header(601, GCO_DIMENSION), nullptr, nullptr, make_dimension(1)};
    {
        ProgressCapture capture;
        print_gco_data(&slot);
        EXPECT_TRUE(has(capture.text(), "----------- GCO DIMENSION OBJECT STRUCTURE -----------\n"));
    }
    // This releases the dimension and clears the slot's entity pointer; the header is released in
    // a step of its own afterwards.
    free_gco_entity(&slot, 0);
    EXPECT_EQ(slot.entity, nullptr);
    free_entity_header(&slot.header);

    gco_data source{2, 0, create_entity_header(601, GCO_TEXT), nullptr, nullptr, text_with_lines({{'Q'}})};
    // The target starts with null pointers, so a non-null entity after the call can only come from
    // the copy.
    gco_data target{-1, -1, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(copy_gco_entity(&source, 0, &target, 0), 0);
    ASSERT_NE(target.entity, nullptr);
    EXPECT_EQ(static_cast<Gco_char_block*>(target.entity)->string[0].gco_chars[0], 'Q');
    {
        ProgressCapture capture;
        print_gco_data(&target);
        EXPECT_TRUE(has(capture.text(), "----------- GCO TEXT OBJECT STRUCTURE -----------\n"));
    }
    // Source and copy are released one after the other; a line array shared between them would be
    // freed twice here.
    free_gco_entity(&source, 0);
    free_gco_entity(&target, 0);
    EXPECT_EQ(source.entity, nullptr);
    EXPECT_EQ(target.entity, nullptr);
    free_entity_header(&source.header);
    free_entity_header(&target.header);
}
