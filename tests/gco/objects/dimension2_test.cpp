/*
 * Exercises dimension2 records over their whole life with GoogleTest: creation by code, deep copy,
 * text dump, recolouring, release, and the same work reached through a gco_data entity. The
 * helpers in the unnamed namespace build one fully populated tree by hand, and most of the later
 * tests copy, dump or alter it and then compare against the numbers planted there. Errors are
 * checked as exact stderr text, and dumps as captured progress output. Ownership runs from the top
 * down: a test frees the root through its address, so each piece hung on the tree needs a heap
 * block of its own.
 */
#include "gco/objects/dimension2.h"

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

// Copies the list into a separately allocated array that the receiving record then owns. The
// length is not stored with it, so the caller must set the matching count field to the same
// number, as make_frame does with ngraphics = 2 for {3, 4}.
int32_t* int_array(const std::vector<int32_t>& values) {
    int32_t* array = zeroed<int32_t>(values.size());
    for (size_t i = 0; i < values.size(); ++i) array[i] = values[i];
    return array;
}

// Builds a graphic whose sub_type 0 says that dim_line is the geometry in use. Callers wanting
// another shape change sub_type and then fill the matching member of dim_graphics, because copy
// and dump pick the geometry by sub_type.
dim2_graphic* line_graphic(double x0, double y0, double x1, double y1) {
    auto g = zeroed<dim2_graphic>(1);
    g->type = 0;
    g->sub_type = 0;
    g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
    g->visible = 'y';
    g->colour = 7;
    g->line_font = 1;
    g->line_density = 1;
    g->line_width = 0.25;
    return g;
}

// Builds a frame with both of its colours derived from one argument, so a test can tell which
// field it is reading: make_frame(21) gives colour 21 and int_colour 22.
dim2_frame* make_frame(int colour) {
    auto f = zeroed<dim2_frame>(1);
    f->type = 0;
    f->length = 10.0;
    f->height = 5.0;
    f->colour = colour;
    f->int_colour = colour + 1;
    f->line_font = 1;
    f->line_density = 2;
    f->ngraphics = 2;
    f->graphics = int_array({3, 4});
    return f;
}

dim2_score* make_score(int colour) {
    auto s = zeroed<dim2_score>(1);
    s->type = 0;
    s->colour = colour;
    s->dist = 1.5;
    s->line_font = 2;
    s->line_density = 3;
    // A score holds one number here rather than a counted array, so there is no count to keep in
    // step and nothing more to allocate.
    s->graphics = 6;
    return s;
}

// A dimension2 with every kind of sub-record: appearance with both value
// formats, two values, one text block of two lines (GCO codes and UTF-8),
// frames and scores on a line and on the block, three graphics, two terminator
// symbols and two datums.
dimension2* make_tree() {
    // Code -2 supplies the appearance together with its first_value, which is why only dual_value
    // has to be added below.
    dimension2* d = create_dimension2(-2);
    d->dim_type = 0;
    d->sub_type = 2;
    d->picture_number = 4;
    // The dual format is what makes the two dual tolerance arrays below count: a copy drops them
    // when this pointer is null.
    d->appearance->dual_value = zeroed<dim2_value_format>(1);
    d->appearance->dual_value->angular_precision = 'm';
    std::strcpy(d->appearance->dual_value->units, "IN");
    // The count covers five parallel arrays, the value and its four tolerances, so each needs room
    // for two entries. Index 1 gets value 11.0 with tolerances -0.2 and 0.2, while the dual
    // tolerances are -0.01 and 0.02 at both indexes.
    d->nvals = 2;
    d->value_factor = 1.5;
    d->value = zeroed<double>(2);
    d->lower_tol_value = zeroed<double>(2);
    d->upper_tol_value = zeroed<double>(2);
    d->dual_lower_tol_value = zeroed<double>(2);
    d->dual_upper_tol_value = zeroed<double>(2);
    for (int i = 0; i < 2; ++i) {
        d->value[i] = 10.0 + i;
        d->lower_tol_value[i] = -0.1 * (i + 1);
        d->upper_tol_value[i] = 0.1 * (i + 1);
        d->dual_lower_tol_value[i] = -0.01;
        d->dual_upper_tol_value[i] = 0.02;
    }

    Gco_char_block2* block = create_dimension2_text(0);
    block->text_type = 1;
    block->nlines = 2;
    // The stxt pointers are counted by nstxt, while nlines is a separate field; the dump prints
    // both, so the tree sets both to 2.
    block->nstxt = 2;
    block->stxt = zeroed<dim2_text_line*>(2);
    dim2_text_line* codes = create_dimension2_text_line(0);
    codes->nline = 1;
    codes->string->nchars = 3;
    // The codes include 200 so that the dump meets one outside ASCII: 65 and 49 are shown with
    // their characters, 200 as a bare number.
    codes->string->chars = int_array({'A', 200, '1'});
    codes->params.height = 3.5;
    codes->params.colour = 11;
    std::strcpy(codes->params.font_name, "SIMPLEX");
    codes->frame = make_frame(12);
    codes->score = make_score(13);
    dim2_text_line* utf8 = create_dimension2_text_line(0);
    utf8->nline = 2;
    // This line is dumped as UTF-8 text, whereas the line above, which leaves font_id as created,
    // is dumped code by code.
    utf8->params.font_id = -2;
    const char text[] = "\xc3\xb8 10";   // "ø 10", 5 bytes and a NUL in two cells
    // For UTF-8 the count is in 32-bit cells, not characters: 5 bytes and the NUL take 6 of the 8
    // bytes in two cells, and the last two stay zero from the allocation.
    utf8->string->nchars = 2;
    utf8->string->chars = zeroed<int32_t>(2);
    std::memcpy(utf8->string->chars, text, sizeof text);
    block->stxt[0] = codes;
    block->stxt[1] = utf8;
    // A new block has a zero matrix, so the identity is written in explicitly; tests later look
    // for the 1.0 at [2][2].
    block->orient[0][0] = block->orient[1][1] = block->orient[2][2] = 1.0;
    // The block's frame and score use 21 and 22 while the first line's use 12 and 13, so a mix-up
    // of the two levels shows in the colours.
    block->frame = make_frame(21);
    block->score = make_score(22);
    d->ntext = 1;
    d->text = zeroed<Gco_char_block2*>(1);
    d->text[0] = block;

    d->dim_angle = 30.0;
    d->associative = 'y';
    d->ngraphics = 3;
    d->graphics = zeroed<dim2_graphic*>(3);
    d->graphics[0] = line_graphic(0, 0, 10, 0);
    d->graphics[0]->nsymbols = 1;
    // The single entry is the number 0, presumably valid data as much as any other: the array must
    // exist because nsymbols is 1, whatever it holds.
    d->graphics[0]->term_symbols = int_array({0});
    // The zero line is only a starting point. Sub_type 1 selects dim_arc, filled with centre (1,
    // 2), radius 3 and angles 0 to 90.
    d->graphics[1] = line_graphic(0, 0, 0, 0);
    d->graphics[1]->sub_type = 1;
    d->graphics[1]->dim_graphics.dim_arc = {{1.0, 2.0}, 3.0, 0.0, 90.0};
    d->graphics[2] = line_graphic(0, 0, 0, 0);
    d->graphics[2]->sub_type = 2;
    d->graphics[2]->dim_graphics.dim_conic = 42;
    d->nsymbols = 2;
    d->term_symbols = zeroed<dim2_term_symbol*>(2);
    for (int i = 0; i < 2; ++i) {
        auto t = zeroed<dim2_term_symbol>(1);
        t->type = 1;
        t->sub_type = 3;
        // Fields are derived from the index so the two symbols differ: symbol 1 gets location 2,
        // colour 31, int_colour 41 and a graphics entry of 1.
        t->location = i + 1;
        t->colour = 30 + i;
        t->int_colour = 40 + i;
        t->ngraphics = 1;
        t->graphics = int_array({i});
        d->term_symbols[i] = t;
    }
    d->ndatum = 2;
    d->datum = zeroed<dim2_datum*>(2);
    // The values are in the order he_id, picture, type, dim_point. The two datums differ in type
    // because the dump explains dim_point by type: 50 with type 1 is a tangency parameter, 7 with
    // type 3 a vertex id.
    d->datum[0] = zeroed<dim2_datum>(1);
    *d->datum[0] = {101, 1, 1, 50};
    d->datum[1] = zeroed<dim2_datum>(1);
    *d->datum[1] = {102, 1, 3, 7};
    return d;
}

// Every count of the tree matches its array.
void expect_consistent(const dimension2* d) {
    // The three arrays stand or fall together: a positive nvals promises each of them. The dual
    // arrays are left out because they may be null even when nvals is 2.
    if (d->nvals > 0) {
        EXPECT_NE(d->value, nullptr);
        EXPECT_NE(d->lower_tol_value, nullptr);
        EXPECT_NE(d->upper_tol_value, nullptr);
    } else {
        EXPECT_EQ(d->value, nullptr);
    }
    EXPECT_EQ(d->ntext > 0, d->text != nullptr);
    for (int i = 0; i < d->ntext; ++i) {
        // A failing ASSERT returns from this helper only, which stops the null pointer from being
        // followed here, but the calling test carries on.
        ASSERT_NE(d->text[i], nullptr);
        EXPECT_EQ(d->text[i]->nstxt > 0, d->text[i]->stxt != nullptr);
        for (int j = 0; j < d->text[i]->nstxt; ++j) {
            const dim2_text_line* line = d->text[i]->stxt[j];
            ASSERT_NE(line, nullptr);
            ASSERT_NE(line->string, nullptr);
            EXPECT_EQ(line->string->nchars > 0, line->string->chars != nullptr);
            // A frame is optional, so its count is compared with its array only when the frame
            // exists. A score has no array to compare.
            if (line->frame) {
                EXPECT_EQ(line->frame->ngraphics > 0, line->frame->graphics != nullptr);
            }
        }
    }
    EXPECT_EQ(d->ngraphics > 0, d->graphics != nullptr);
    for (int i = 0; i < d->ngraphics; ++i) {
        ASSERT_NE(d->graphics[i], nullptr);
        EXPECT_EQ(d->graphics[i]->nsymbols > 0, d->graphics[i]->term_symbols != nullptr);
    }
    EXPECT_EQ(d->nsymbols > 0, d->term_symbols != nullptr);
    for (int i = 0; i < d->nsymbols; ++i) ASSERT_NE(d->term_symbols[i], nullptr);
    EXPECT_EQ(d->ndatum > 0, d->datum != nullptr);
    for (int i = 0; i < d->ndatum; ++i) ASSERT_NE(d->datum[i], nullptr);
}

// The capture has to be alive during the print call and is read before it goes out of scope, so
// each call returns the output of one dump only.
std::string dump(const dimension2* d) {
    ProgressCapture capture;
    print_dimension2(d);
    return capture.text();
}

// Remembers an environment variable and puts it back on scope exit, including an early return from
// a failed ASSERT. Create it before the first setenv or unsetenv, since it records the value found
// at construction.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        // The text is copied because the pointer from getenv can be invalidated by a later setenv
        // or unsetenv on the same name.
        if (had_) saved_ = value;
    }
    ~EnvironmentVariable() {
        // An unset variable and one set to an empty string are different states, so had_ decides
        // between restoring and removing.
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }
    // A second object restoring the same variable could overwrite a later change, so copying is
    // ruled out.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literal used below
    // does.
    const char* name_;
    bool had_ = false;
    std::string saved_;
};

}  // namespace

// Walks the four accepted codes and then three rejected ones. Codes -2 and 1 come with an
// appearance, the first filled with defaults and the second with blanks. Codes -1 and 0 have none,
// so their last three table columns are not read.
TEST(CreateDimension2, ByCode) {
    struct Case {
        int code;
        int dim_type;
        bool appearance;
        char angular;
        const char* units;
        double break_pos;
    } cases[] = {
        {-2, 0, true, 'l', "MM", 0.5},
        {-1, 0, false, 0, "", 0.0},
        {0, -1, false, 0, "", 0.0},
        {1, -1, true, ' ', "", 0.0},
    };
    for (const auto& c : cases) {
        dimension2* d = create_dimension2(c.code);
        ASSERT_NE(d, nullptr) << c.code;
        EXPECT_EQ(d->type, GCO_DIMENSION2);
        EXPECT_EQ(d->dim_type, c.dim_type) << c.code;
        EXPECT_EQ(d->sub_type, -1);
        EXPECT_EQ(d->associative, 'n');
        EXPECT_EQ(d->nvals, 0);
        EXPECT_EQ(d->ngraphics, 0);
        EXPECT_EQ(d->graphics, nullptr);
        ASSERT_EQ(d->appearance != nullptr, c.appearance) << c.code;
        if (c.appearance) {
            const dim2_value_format* f = d->appearance->first_value;
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(d->appearance->dual_value, nullptr);
            EXPECT_EQ(f->value_show, c.code == -2 ? 1 : 0);
            EXPECT_EQ(f->angular_precision, c.angular);
            EXPECT_EQ(f->decimal_separator, c.code == -2 ? '.' : ' ');
            EXPECT_EQ(f->suppress_trailing_zeros, c.code == -2 ? 'y' : ' ');
            EXPECT_EQ(f->tolerance_show, c.code == -2 ? 'n' : ' ');
            EXPECT_STREQ(f->units, c.units);
            EXPECT_EQ(d->appearance->break_pos, c.break_pos);
        }
        // Release goes through the address of the pointer so that the caller's variable can be set
        // to null.
        free_dimension2(&d);
        EXPECT_EQ(d, nullptr);
    }
    // A rejected code is reported but still yields a record, with dim_type 0 and no appearance, so
    // the caller has something to free even after the error.
    for (int code : {2, -3, 37}) {
        dimension2* d = nullptr;
        EXPECT_EQ(stderr_of([&] { d = create_dimension2(code); }),
                  gco_report(2, "create_dimension2", "BAD ARGUMENT SENT TO CREATELIB"));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type, GCO_DIMENSION2);
        EXPECT_EQ(d->dim_type, 0);
        EXPECT_EQ(d->appearance, nullptr);
        free_dimension2(&d);
    }
}

TEST(CreateDimension2, NoMemoryFreesWhatWasMade) {
    // Creation with code -2 is made to fail at allocation 0, 1 and 2 in turn. Each position must
    // give a null result and exactly one report, so a half-built record is not handed out.
    for (int fail_at = 0; fail_at < 3; ++fail_at) {
        // The starting value is a non-null marker that is not dereferenced; it proves that the
        // null checked below was really assigned.
        dimension2* d = reinterpret_cast<dimension2*>(1);
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            d = create_dimension2(-2);
        });
        EXPECT_EQ(d, nullptr) << fail_at;
        EXPECT_EQ(out, gco_report(6, "create_dimension2", "MALLOC / REALLOC RETURNED A NULL POINTER"));
    }
    Gco_char_block2* block = reinterpret_cast<Gco_char_block2*>(1);
    dim2_text_line* line = reinterpret_cast<dim2_text_line*>(1);
    std::string out = stderr_of([&] {
        {
            // The inner scope ends this failure before the next one is set up, so the two do not
            // overlap.
            AllocationFailure failure(0);
            block = create_dimension2_text(0);
        }
        // Index 1 lets the first allocation through and fails the second, so the line is refused
        // after part of it has been obtained.
        AllocationFailure failure(1);
        line = create_dimension2_text_line(0);
    });
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(line, nullptr);
    // Both text creators report under the name create_dimension2, so the expected text is the same
    // report twice.
    EXPECT_EQ(out, gco_report(6, "create_dimension2", "MALLOC / REALLOC RETURNED A NULL POINTER") +
                       gco_report(6, "create_dimension2", "MALLOC / REALLOC RETURNED A NULL POINTER"));
}

TEST(CreateDimension2Text, EmptyBlockAndLine) {
    Gco_char_block2* block = create_dimension2_text(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->text_type, 0);
    EXPECT_EQ(block->nstxt, 0);
    EXPECT_EQ(block->stxt, nullptr);
    EXPECT_EQ(block->params.proportional, 'y');
    EXPECT_EQ(block->params.mirror, 'n');
    EXPECT_EQ(block->params.justification, '\0');
    // The orientation starts as zeros, not as an identity matrix; a caller who needs one has to
    // set it.
    EXPECT_EQ(block->orient[0][0], 0.0);
    EXPECT_EQ(block->frame, nullptr);
    free_dimension2_text(&block);
    EXPECT_EQ(block, nullptr);
    // The pointer is null after the first release, so this repeats the call on an empty holder and
    // then passes no holder at all. Both have to be accepted.
    free_dimension2_text(&block);
    free_dimension2_text(nullptr);

    dim2_text_line* line = create_dimension2_text_line(0);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->string, nullptr);
    EXPECT_EQ(line->string->nchars, 0);
    EXPECT_EQ(line->string->chars, nullptr);
    EXPECT_EQ(line->params.font_name[0], '\0');
    // A line is owned by its block; a block frees it.
    block = create_dimension2_text(0);
    block->nstxt = 1;
    // The pointer array must come from the heap like the line itself, because releasing the block
    // releases both.
    block->stxt = zeroed<dim2_text_line*>(1);
    block->stxt[0] = line;
    free_dimension2_text(&block);

    const std::string bad = gco_report(2, "create_dimension2", "BAD ARGUMENT SENT TO CREATELIB");
    // Code 1 is valid for create_dimension2 but not for a text block. The block still comes back,
    // without the usual defaults: proportional is '\0' instead of 'y'.
    EXPECT_EQ(stderr_of([&] { block = create_dimension2_text(1); }), bad);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->params.proportional, '\0');
    free_dimension2_text(&block);
}

// Checks two things at each level of the tree: the numbers are equal and the pointers differ.
// Equal pointers would mean shared memory, which releasing source and copy would free twice.
TEST(CopyDimension2, DeepCopyOfTheWholeTree) {
    dimension2* source = make_tree();
    dimension2* copy = copy_dimension2(&source);
    ASSERT_NE(copy, nullptr);
    expect_consistent(copy);
    EXPECT_EQ(copy->sub_type, 2);
    EXPECT_EQ(copy->picture_number, 4);
    EXPECT_EQ(copy->value_factor, 1.5);
    ASSERT_NE(copy->appearance, source->appearance);
    ASSERT_NE(copy->appearance->dual_value, nullptr);
    EXPECT_NE(copy->appearance->dual_value, source->appearance->dual_value);
    EXPECT_STREQ(copy->appearance->dual_value->units, "IN");
    ASSERT_EQ(copy->nvals, 2);
    EXPECT_NE(copy->value, source->value);
    EXPECT_EQ(copy->value[1], 11.0);
    EXPECT_EQ(copy->upper_tol_value[1], source->upper_tol_value[1]);
    ASSERT_NE(copy->dual_upper_tol_value, nullptr);
    EXPECT_EQ(copy->dual_upper_tol_value[0], 0.02);
    ASSERT_EQ(copy->ntext, 1);
    const Gco_char_block2* block = copy->text[0];
    EXPECT_NE(block, source->text[0]);
    ASSERT_EQ(block->nstxt, 2);
    EXPECT_NE(block->stxt[0]->string->chars, source->text[0]->stxt[0]->string->chars);
    EXPECT_EQ(block->stxt[0]->string->chars[1], 200);
    EXPECT_STREQ(block->stxt[0]->params.font_name, "SIMPLEX");
    EXPECT_EQ(block->stxt[0]->frame->graphics[1], 4);
    EXPECT_NE(block->stxt[0]->frame, source->text[0]->stxt[0]->frame);
    EXPECT_EQ(block->stxt[0]->score->graphics, 6);
    // Reading the cells as a C string works because the terminating NUL lies inside the second
    // cell and is copied with it.
    EXPECT_STREQ(reinterpret_cast<const char*>(block->stxt[1]->string->chars), "\xc3\xb8 10");
    EXPECT_EQ(block->orient[2][2], 1.0);
    EXPECT_EQ(block->frame->colour, 21);
    EXPECT_EQ(block->score->colour, 22);
    EXPECT_EQ(copy->associative, 'y');
    ASSERT_EQ(copy->ngraphics, 3);
    EXPECT_EQ(copy->graphics[0]->dim_graphics.dim_line.end.x, 10.0);
    EXPECT_EQ(copy->graphics[0]->term_symbols[0], 0);
    EXPECT_NE(copy->graphics[0]->term_symbols, source->graphics[0]->term_symbols);
    EXPECT_EQ(copy->graphics[1]->dim_graphics.dim_arc.end_angle, 90.0);
    EXPECT_EQ(copy->graphics[2]->dim_graphics.dim_conic, 42);
    ASSERT_EQ(copy->nsymbols, 2);
    EXPECT_EQ(copy->term_symbols[1]->graphics[0], 1);
    ASSERT_EQ(copy->ndatum, 2);
    EXPECT_EQ(copy->datum[1]->he_id, 102);
    EXPECT_NE(copy->datum[1], source->datum[1]);

    // The copy outlives its source and dumps the same.
    std::string source_dump = dump(source);
    free_dimension2(&source);
    EXPECT_EQ(dump(copy), source_dump);
    free_dimension2(&copy);
}

// Covers the rule that dual tolerances are copied only when the appearance has a dual format,
// first by removing the format and then by removing the whole appearance.
TEST(CopyDimension2, DualArraysOnlyWithADualFormat) {
    dimension2* source = make_tree();
    // Only the format goes; the source keeps its two dual arrays. The nulls in the copy therefore
    // come from the missing format, not from missing data.
    free(source->appearance->dual_value);
    source->appearance->dual_value = nullptr;
    dimension2* copy = copy_dimension2(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nvals, 2);
    EXPECT_EQ(copy->dual_lower_tol_value, nullptr);
    EXPECT_EQ(copy->dual_upper_tol_value, nullptr);
    free_dimension2(&copy);

    // Values without an appearance are copied too.
    free_dimension2(&source);
    source = make_tree();
    // The appearance is detached but kept in a local, since the tree no longer owns it for the
    // moment. It is put back before the source is released so that it is freed with the rest.
    dim2_appearance* appearance = source->appearance;
    source->appearance = nullptr;
    copy = copy_dimension2(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->appearance, nullptr);
    EXPECT_EQ(copy->value[0], 10.0);
    EXPECT_EQ(copy->dual_lower_tol_value, nullptr);
    free_dimension2(&copy);
    source->appearance = appearance;
    free_dimension2(&source);
}

// Repeats the same copy with the failure moved one allocation further each time, until a run
// completes without meeting it. A failure past the main record must still give a usable copy whose
// counts match the arrays it has.
TEST(CopyDimension2, FailedAllocationsLeavePartsOutConsistently) {
    dimension2* source = make_tree();
    int runs = 0;
    // The 500 is only an upper bound; the loop normally leaves through the break once fail_at
    // exceeds the number of allocations in a copy.
    for (int fail_at = 0; fail_at < 500; ++fail_at) {
        dimension2* copy = nullptr;
        bool failed = false;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            copy = copy_dimension2(&source);
            // The flag has to be read here, because the failure object is gone when the lambda
            // returns.
            failed = failure.failed();
        });
        if (!failed) {
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(out, "");
            free_dimension2(&copy);
            break;
        }
        ++runs;
        EXPECT_NE(out.find("%GCO_ERR% "), std::string::npos) << fail_at;
        if (fail_at == 0) {
            // The main record itself: code 6 from the create, code 1 from the copy.
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        // One report is expected in total however deep the failed part lies, so the whole text is
        // compared rather than searched.
        EXPECT_EQ(out, gco_report(1, "copy_dimension2", "BAD OBJECT TYPE")) << fail_at;
        ASSERT_NE(copy, nullptr) << fail_at;
        expect_consistent(copy);
        free_dimension2(&copy);
    }
    // Guards against the loop stopping too early and proving little: the tree consists of more
    // than 30 separate records and arrays, so more than 20 failing runs are expected.
    EXPECT_GT(runs, 20);
    free_dimension2(&source);
}

// Copy and free treat an empty holder differently. Copying from a null holder, or a holder of
// null, quietly returns null, while freeing either one reports a bad object type.
TEST(CopyDimension2, Holders) {
    dimension2* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_dimension2(&none), nullptr); }), "");
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_dimension2(nullptr), nullptr); }), "");
    const std::string bad = gco_report(1, "free_dimension2", "BAD OBJECT TYPE");
    EXPECT_EQ(stderr_of([&] { free_dimension2(&none); }), bad);
    EXPECT_EQ(stderr_of([&] { free_dimension2(nullptr); }), bad);

    // The record sits on the stack with another type, so free must reject it by its type before
    // releasing anything. The holder keeps its address, unlike after a successful free.
    dimension2 wrong{};
    wrong.type = GCO_DIMENSION;
    dimension2* held = &wrong;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_dimension2(&held), nullptr); }),
              gco_report(1, "copy_dimension2", "BAD OBJECT TYPE"));
    EXPECT_EQ(stderr_of([&] { free_dimension2(&held); }), bad);
    EXPECT_EQ(held, &wrong);

    // These part copiers take the record itself rather than the address of a pointer, and null in
    // gives null out.
    EXPECT_EQ(copy_dim2_graphic(nullptr), nullptr);
    EXPECT_EQ(copy_dim2_text_block(nullptr), nullptr);
    EXPECT_EQ(copy_dim2_appearance(nullptr), nullptr);
    EXPECT_EQ(copy_dim2_score(nullptr), nullptr);
}

// Sub_type 7 has no geometry to copy, so the start and end of the copy stay zero although the
// source has 1, 2, 3, 4. The other fields, such as the colour, are still copied.
TEST(CopyDim2Graphic, GeometryFollowsTheSubType) {
    dim2_graphic* g = line_graphic(1, 2, 3, 4);
    g->sub_type = 7;
    dim2_graphic* copy = copy_dim2_graphic(g);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->dim_graphics.dim_line.start.x, 0.0);
    EXPECT_EQ(copy->dim_graphics.dim_line.end.y, 0.0);
    EXPECT_EQ(copy->colour, 7);
    free_dim2_graphic(&copy);
    // The same source now selects dim_fsol, so its 99 has to arrive in the copy.
    g->sub_type = 4;
    g->dim_graphics.dim_fsol = 99;
    copy = copy_dim2_graphic(g);
    EXPECT_EQ(copy->dim_graphics.dim_fsol, 99);
    free_dim2_graphic(&copy);
    EXPECT_EQ(copy, nullptr);
    free_dim2_graphic(&g);
}

// Pins the complete dump of a default record character by character, including the uneven spacing,
// so any change to the output format shows here. The null dual_value prints as 0 and its fields
// are skipped.
TEST(PrintDimension2, DefaultRecordDump) {
    dimension2* d = create_dimension2(-2);
    EXPECT_EQ(dump(d),
              "----------- GCO DIMENSION2 OBJECT STRUCTURE ----------\n"
              "<int>    rd->dim_type = 0 linear\n"
              "<int>    rd->sub_type = -1 undefined\n"
              "<int>    rd->appearance->standard = 0 ISO  (International Standard)\n"
              "<int>    rd->appearance->dual_mode_display = 0 Do not display\n"
              "<int>    rd->appearance->dual_mode_position = 0 Do not display\n"
              "<int>    rd->appearance->first_value->value_show = 1 Decimal\n"
              "<int>    rd->appearance->first_value->linear_precision = 0\n"
              "<int>    rd->appearance->first_value->toler_precision = 0\n"
              "<int>    rd->appearance->first_value->fraction_denominator = 0\n"
              "<char>   rd->appearance->first_value->angular_precision = 'l'\n"
              "linear\n"
              "<char>   rd->appearance->first_value->decimal_separator = '.'\n"
              "<char>   rd->appearance->first_value->suppress_trailing_zeros = 'y' suppressed\n"
              "<char>   rd->appearance->first_value->tolerance_show = 'n' don't show\n"
              "<int>    rd->appearance->first_value->tolerance_type = 0 Unknown\n"
              "<int>    rd->appearance->first_value->tolerance_site = 0\n"
              "<char*>  rd->appearance->first_value->units = 'MM'\n"
              "<int>    rd->appearance->dual_value = 0\n"
              "<int>    rd->appearance->presentation_type = 0 single value\n"
              "<int>    rd->appearance->folded = 0 none\n"
              "<int>    rd->appearance->text_pos = 0 AB\n"
              "<double> rd->appearance->break_pos = 0.500000\n"
              "<int>    rd->picture_number = 0\n"
              "<int>    rd->nvals = 0\n"
              "<double> rd->value_factor= 0.000000\n"
              "<int>    rd->ntext = 0\n"
              "<double> rd->dim_angle = 0.000000\n"
              "<double> rd->proj_angle = 0.000000\n"
              "<char>   rd->associative = 'n'\n"
              "<int>    rd->ngraphics = 0\n"
              "<int>    rd->nsymbols = 0\n"
              "<int>    rd->ndatum = 0\n"
              "---------------------- END ---------------------------\n");
    free_dimension2(&d);

    // Sub_type names depend on dim_type, so the same number reads differently: -1 is "undefined"
    // under dim_type 0 but "Undefined" under -1, and 3 is "offset centre point" under 20 but
    // "unknown" under 9.
    d = create_dimension2(0);
    std::string text = dump(d);
    EXPECT_TRUE(has(text, "<int>    rd->dim_type = -1 undefined\n<int>    rd->sub_type = -1 Undefined\n"
                          "<int>    rd->appearance = 0\n"));
    d->dim_type = 20;
    d->sub_type = 0;
    // The line break directly after the number checks that this combination prints no name at all.
    EXPECT_TRUE(has(dump(d), "<int>    rd->sub_type = 0\n"));
    d->sub_type = 3;
    EXPECT_TRUE(has(dump(d), "<int>    rd->sub_type = 3 offset centre point\n"));
    d->dim_type = 9;
    EXPECT_TRUE(has(dump(d), "<int>    rd->dim_type = 9 text\n<int>    rd->sub_type = 3 unknown\n"));
    d->sub_type = 99;
    EXPECT_TRUE(has(dump(d), "<int>    rd->sub_type = 99 Rendered\n"));
    d->dim_type = 40;
    EXPECT_TRUE(has(dump(d), "<int>    rd->dim_type = 40 unknown\n"));
    free_dimension2(&d);
}

TEST(PrintDimension2, TreeDump) {
    dimension2* d = make_tree();
    std::string text = dump(d);
    EXPECT_TRUE(has(text, "<int>    rd->sub_type = 2 pnt to pnt\n"));
    // The dual format was zeroed, so its separator is a zero byte and the expected text stops at
    // the opening quote. Unlike 'l', which puts "linear" on a line of its own, 'm' has its name on
    // the same line.
    EXPECT_TRUE(has(text, "<char>   rd->appearance->dual_value->angular_precision = 'm' minutes\n"
                          "<char>   rd->appearance->dual_value->decimal_separator = '"));
    EXPECT_TRUE(has(text, "<char*>  rd->appearance->dual_value->units = 'IN'\n"));
    // The values are printed by index, not array by array: value[0] is followed by its four
    // tolerances before value[1] appears.
    EXPECT_TRUE(has(text, "<double> rd->value_factor= 1.500000\n"
                          "<double> rd->value[0] = 10.000000\n"
                          "<double> rd->lower_tol_value[0] = -0.100000\n"
                          "<double> rd->upper_tol_value[0] = 0.100000\n"
                          "<double> rd->dual_lower_tol_value[0] = -0.010000\n"
                          "<double> rd->dual_upper_tol_value[0] = 0.020000\n"
                          "<double> rd->value[1] = 11.000000\n"));
    EXPECT_TRUE(has(text, "<int>    rd->ntext = 1\n<Gco_char_block2>  rd->text[0] ====> \n"
                          "----------- GCO DIMENSION2 TEXT OBJECT STRUCTURE -----------\n"
                          "<int>    rd->text_type = 1 Dimension value\n"));
    EXPECT_TRUE(has(text, "<int>    rd->ngraphics = 3\n"
                          "<int>    rd->graphics[0]->type = 0 dimension\n"
                          "<int>    rd->graphics[0]->sub_type = 0 line\n"
                          "<double> rd->graphics[0]->dim_graphics.dim_line.start.x = 0.000000 \n"
                          "<double> rd->graphics[0]->dim_graphics.dim_line.start.y = 0.000000 \n"
                          "<double> rd->graphics[0]->dim_graphics.dim_line.end.x = 10.000000 \n"
                          "<double> rd->graphics[0]->dim_graphics.dim_line.end.y = 0.000000 \n"
                          "<char>   rd->graphics[0]->visible = 'y' visible\n"
                          "<int>    rd->graphics[0]->colour = 7\n"
                          "<int>    rd->graphics[0]->line_font = 1 solid\n"
                          "<int>    rd->graphics[0]->line_density = 1 Normal\n"
                          "<double> rd->graphics[0]->line_width = 0.250000\n"
                          "<int>    rd->graphics[0]->nsymbols = 1\n"
                          "<int>    rd->graphics[0]->term_symbols[0] = 0\n"
                          "<int>    rd->graphics[1]->type = 0 dimension\n"));
    EXPECT_TRUE(has(text, "<double> rd->graphics[1]->dim_graphics.dim_arc.radius = 3.000000 \n"));
    EXPECT_TRUE(has(text, "<int>    rd->graphics[2]->dim_graphics.dim_conic = 42 \n"));
    EXPECT_TRUE(has(text, "<int>    rd->nsymbols = 2\n"
                          "<int>    rd->term_symbols[0]->type = 1 Arrow\n"
                          "<int>    rd->term_symbols[0]->sub_type = 3 Filled\n"
                          "<int>    rd->term_symbols[0]->assoc_graphics = 0\n"
                          "<int>    rd->term_symbols[0]->location = 1 Start\n"));
    EXPECT_TRUE(has(text, "<int>    rd->term_symbols[1]->ngraphics = 1\n"
                          "<int>    rd->term_symbols[1]->graphics[0] = 1\n"
                          "<int>    rd->ndatum = 2\n"
                          "<int>    rd->datum[0]->he_id = 101\n"
                          "<int>    rd->datum[0]->picture = 1\n"
                          "<int>    rd->datum[0]->type = 1 tangent point\n"
                          "<int>    rd->datum[0]->dim_point = 50 (tangency parameter (0-100))\n"
                          "<int>    rd->datum[1]->he_id = 102\n"
                          "<int>    rd->datum[1]->picture = 1\n"
                          "<int>    rd->datum[1]->type = 3 line\n"
                          "<int>    rd->datum[1]->dim_point = 7 (= vertex id)\n"
                          "---------------------- END ---------------------------\n"));

    // Weld annotations name their terminator symbols from the weld tables.
    d->dim_type = 15;
    d->term_symbols[0]->type = 12;
    d->term_symbols[0]->sub_type = 2;
    text = dump(d);
    EXPECT_TRUE(has(text, "<int>    rd->term_symbols[0]->type = 12 Other  - Spot\n"
                          "<int>    rd->term_symbols[0]->sub_type = 2 below\n"));
    // The record is unchanged except for dim_type, which shows that the name of type 12 comes from
    // the table chosen by dim_type.
    d->dim_type = 0;
    EXPECT_TRUE(has(dump(d), "<int>    rd->term_symbols[0]->type = 12 unknown\n"));

    // An unknown graphic sub type is reported in the dump, which goes on.
    d->graphics[2]->sub_type = 9;
    text = dump(d);
    EXPECT_TRUE(has(text, "<int>    rd->graphics[2]->sub_type = 9 unknown\n"
                          "Error - sub_type is not a valid value\n"
                          "<char>   rd->graphics[2]->visible = 'y' visible\n"));

    // Datum points: the named ends, the origin of a type -1 datum.
    struct Case { int type; int point; const char* line; } cases[] = {
        {2, 0, "<int>    rd->datum[1]->dim_point = 0 All vertices\n"},
        {2, 2, "<int>    rd->datum[1]->dim_point = 2 End 2\n"},
        {-1, 5, "<int>    rd->datum[1]->dim_point = 5 (Origin)\n"},
        {8, 3, "<int>    rd->datum[1]->dim_point = 3 (= vertex id)\n"},
    };
    // Changes one datum in place and dumps again. For type 2 the points 0 and 2 have names of
    // their own, for type -1 the number is marked as the origin, and type 8 is described as a
    // vertex id.
    for (const auto& c : cases) {
        d->datum[1]->type = c.type;
        d->datum[1]->dim_point = c.point;
        EXPECT_TRUE(has(dump(d), c.line)) << c.line;
    }
    free_dimension2(&d);
}

// Uses 150 graphics to show that a dump stops after indexes 0 to 99 unless KW_DIM2_ALL_GRAPHICS is
// set. The variable is changed between dumps of the same record, so its state has to be looked up
// anew each time.
TEST(PrintDimension2, GraphicsDumpLimitedTo100) {
    EnvironmentVariable saved("KW_DIM2_ALL_GRAPHICS");
    dimension2* d = create_dimension2(-1);
    d->ngraphics = 150;
    d->graphics = zeroed<dim2_graphic*>(150);
    for (int i = 0; i < 150; ++i) d->graphics[i] = line_graphic(i, 0, i, 1);
    const std::string colon = "\n    :      :       :       :  \n";
    // Each colon string starts and ends with a line break, so two in a row leave an empty line
    // between them.
    const std::string restriction = colon + colon + " Graphics dump restricted to 1st 100 graphics\n" + colon;

    unsetenv("KW_DIM2_ALL_GRAPHICS");
    std::string text = dump(d);
    // A graphic prints its line width once, so counting that label counts the graphics dumped.
    EXPECT_EQ(occurrences(text, "]->line_width = "), 100u);
    EXPECT_TRUE(has(text, "rd->graphics[99]->type"));
    EXPECT_FALSE(has(text, "rd->graphics[100]->type"));
    EXPECT_TRUE(has(text, "<int>    rd->graphics[99]->nsymbols = 0\n" + restriction + "<int>    rd->nsymbols = 0\n"));

    setenv("KW_DIM2_ALL_GRAPHICS", "1", 1);
    text = dump(d);
    EXPECT_EQ(occurrences(text, "]->line_width = "), 150u);
    EXPECT_FALSE(has(text, "restricted"));

    // Exactly 100 graphics are never restricted.
    unsetenv("KW_DIM2_ALL_GRAPHICS");
    // Only the count is lowered; the last 50 graphics stay allocated. It goes back to 150 before
    // the release so that they are freed too.
    d->ngraphics = 100;
    text = dump(d);
    EXPECT_EQ(occurrences(text, "]->line_width = "), 100u);
    EXPECT_FALSE(has(text, "restricted"));
    d->ngraphics = 150;
    free_dimension2(&d);
}

// Dumps the block directly, without the dimension around it. The null call prints into the same
// capture and only has to be accepted.
TEST(PrintDimension2Text, LinesFramesAndScores) {
    dimension2* d = make_tree();
    ProgressCapture capture;
    print_dimension2_text(d->text[0]);
    print_dimension2_text(nullptr);
    std::string text = capture.text();
    EXPECT_TRUE(has(text, "<int>    rd->nlines = 2\n<int>    rd->nstxt = 2\n"
                          "<int>    rd->stxt[0]->nline = 1\n"
                          "<int>    rd->stxt[0]->string->nchars = 3\n"
                          "<int>    rd->stxt[0]->string->gco_chars[0] = 65  'A'\n"
                          "<int>    rd->stxt[0]->string->gco_chars[1] = 200\n"
                          "<int>    rd->stxt[0]->string->gco_chars[2] = 49  '1'\n"
                          "<int>    rd->stxt[0]->origin_in_use = 0 relative\n"));
    EXPECT_TRUE(has(text, "<double> rd->stxt[0]->params.height = 3.500000\n"));
    EXPECT_TRUE(has(text, "<char*>  rd->stxt[0]->params.font_name = 'SIMPLEX'\n"
                          "<int>    rd->stxt[0]->params.text_density = 0 Specified\n"));
    EXPECT_TRUE(has(text, "<int>    rd->stxt[0]->frame->type = 0 Rectangular\n"
                          "<double> rd->stxt[0]->frame->length = 10.000000\n"));
    // A line's score shows density 3 as a bare number, while the block's score further down adds
    // the name "Thin", so the two levels have separate expected texts.
    EXPECT_TRUE(has(text, "<int>    rd->stxt[0]->frame->graphics[1] = 4\n"
                          "<int>    rd->stxt[0]->score->type = 0 Under\n"
                          "<int>    rd->stxt[0]->score->colour = 13\n"
                          "<double> rd->stxt[0]->score->dist = 1.500000\n"
                          "<int>    rd->stxt[0]->score->line_font = 2 dashed\n"
                          "<int>    rd->stxt[0]->score->line_density = 3\n"));
    // The count shown is 2 cells although the text has four characters, the first of them two
    // bytes long.
    EXPECT_TRUE(has(text, "<int>    rd->stxt[1]->string->nchars = 2\n"
                          "<utf8>   rd->stxt[1]->string->chars = \xc3\xb8 10\n"));
    EXPECT_TRUE(has(text, "<char>   rd->params.proportional = 'y'\n<char>   rd->params.mirror = 'n'\n"));
    EXPECT_TRUE(has(text, "<double> rd->orient[2][2] = 1.000000\n"
                          "<int>    rd->orientation_relative_to = 0\n"
                          "<int>    rd->text_orientation = 0\n"
                          "<double> rd->text_to_dim_line_dist = 0.000000\n"
                          "<int>    rd->frame->type = 0 Rectangular\n"));
    EXPECT_TRUE(has(text, "<int>    rd->score->line_density = 3 Thin\n"
                          "<double> rd->score->line_width = 0.000000\n"
                          "<int>    rd->score->graphics = 6\n"
                          "---------------------- END ---------------------------\n"));

    // UTF-8 text that fills its cells without a NUL is shown up to the cells' end.
    dim2_text_line* utf8 = d->text[0]->stxt[1];
    // Eight bytes fill both cells exactly and overwrite the NUL, so the print has to take its
    // limit from nchars, 2 times 4 bytes, instead of searching for an end.
    std::memcpy(utf8->string->chars, "ABCDEFGH", 8);
    ProgressCapture again;
    print_dimension2_text(d->text[0]);
    EXPECT_TRUE(has(again.text(), "<utf8>   rd->stxt[1]->string->chars = ABCDEFGH\n"));
    free_dimension2(&d);
}

// The new colour occurs nowhere in the tree beforehand, so finding it proves a write, and finding
// an old number proves that the field was left alone.
TEST(SetDimension2Colour, LinesGraphicsAndSymbolsOnly) {
    dimension2* d = make_tree();
    EXPECT_EQ(set_dimension2_colour(d, 0xABCDEF), 0);
    const dim2_text_line* line = d->text[0]->stxt[0];
    EXPECT_EQ(line->params.colour, 0xABCDEF);
    EXPECT_EQ(line->frame->colour, 0xABCDEF);
    EXPECT_EQ(line->frame->int_colour, 0xABCDEF);
    EXPECT_EQ(line->score->colour, 0xABCDEF);
    // This line has neither frame nor score, so recolouring also has to pass over null ones.
    EXPECT_EQ(d->text[0]->stxt[1]->params.colour, 0xABCDEF);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d->graphics[i]->colour, 0xABCDEF);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d->term_symbols[i]->colour, 0xABCDEF);
        EXPECT_EQ(d->term_symbols[i]->int_colour, 0xABCDEF);
    }
    // The block's own frame and score and the datums keep their values.
    EXPECT_EQ(d->text[0]->frame->colour, 21);
    EXPECT_EQ(d->text[0]->frame->int_colour, 22);
    EXPECT_EQ(d->text[0]->score->colour, 22);
    EXPECT_EQ(d->datum[0]->he_id, 101);
    // Without a record the result is -1, against 0 for success.
    EXPECT_EQ(set_dimension2_colour(nullptr, 1), -1);
    free_dimension2(&d);
}

// Runs copy, print and free through the gco_data functions instead of calling the dimension2 ones.
// The header is created with GCO_DIMENSION2, matching the type of the tree it accompanies.
TEST(Dimension2Dispatch, FreeCopyAndPrintByType) {
    gco_data source{1, 0, create_entity_header(601, GCO_DIMENSION2), nullptr, nullptr, make_tree()};
    gco_data target{-1, -1, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(copy_gco_entity(&source, 0, &target, 0), 0);
    ASSERT_NE(target.entity, nullptr);
    // The entity pointer is not typed as a dimension2, so the cast relies on the copy having kept
    // the kind of the source.
    EXPECT_EQ(static_cast<dimension2*>(target.entity)->ngraphics, 3);
    {
        ProgressCapture capture;
        print_gco_data(&target);
        EXPECT_TRUE(has(capture.text(), "----------- GCO DIMENSION2 OBJECT STRUCTURE ----------\n"));
    }
    free_gco_entity(&source, 0);
    free_gco_entity(&target, 0);
    EXPECT_EQ(source.entity, nullptr);
    EXPECT_EQ(target.entity, nullptr);
    // The headers are released by separate calls, after the entities they describe.
    free_entity_header(&source.header);
    free_entity_header(&target.header);
}
