/*
 * Checks the creation, copying, printing and release of drawings, views, 3D views and axis
 * systems, then the same kinds through the type dispatch. A numeric code picks the form of
 * creation: -1 gives defaults, 0 an empty object, and a code of the kind's own reads a full
 * argument list. Results are compared with exact field values, captured dumps and stderr reports.
 * sweep_allocation_failures repeats a creation or copy with each allocation failing in turn, to
 * show that partly built objects are given up whole. Names, masks, id lists and parms are separate
 * blocks owned by their object, so copies are read again after the source is freed.
 */
#include "gco/objects/drawings_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"

namespace {

// A quarter turn with 2 in the last place, so it differs from the identity on and off the
// diagonal. The tests look at [1][0] = -1 and [2][2] = 2 to see that the rows were not swapped
// with the columns.
const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 2};

// Widens the mask words to int for comparison. The caller must not ask for more words than the
// mask holds. A null mask and n = 0 both give an empty vector, so a test for no mask has to check
// the pointer as well.
std::vector<int> words(const uint16_t* mask, size_t n) {
    if (!mask) return {};
    return std::vector<int>(mask, mask + n);
}

gco_view* full_view() {
    const uint16_t layers[] = {0x00FF, 0x8001};
    const uint16_t entities[] = {0x1234};
    return create_view(1602, "FRONT", 3, 7, -1.0, -2.0, 30.0, 40.0, -50.0, 50.0, 0.5, 0.25, 10.0, 20.0, turned, -32,
                       layers, 16, entities, 1, 90.0, 5.0, 6.0, 1, 255, 2, 3, 0.35, 0, 65280, 4, 1, 0.13, 1, 0, 1, 1,
                       12, 13);
}

// Creates and frees through every allocation of make in turn failing, until
// one run needs no failure: each failing run gives null and leaves nothing
// behind (the leak checker of the sanitizer build watches this).
template <typename T>
void sweep_allocation_failures(const std::function<T*()>& make, const std::function<void(T**)>& release,
                               const char* what) {
    // The bound keeps a creation that never completes from looping forever. It must stay above the
    // number of allocations that the largest object makes.
    for (int fail_at = 0; fail_at < 200; ++fail_at) {
        T* object = nullptr;
        bool failed = false;
        // The reports of failing runs are expected noise here, so stderr is caught and dropped.
        // Each capture has to be closed before the next round opens one.
        testing::internal::CaptureStderr();
        {
            // The inner block limits the forced failure to make(). failed() must be read before
            // the block ends, and the release further down then runs with allocation back to
            // normal.
            AllocationFailure failure(fail_at);
            object = make();
            failed = failure.failed();
        }
        testing::internal::GetCapturedStderr();
        if (!failed) {
            ASSERT_NE(object, nullptr) << what;
            release(&object);
            return;
        }
        EXPECT_EQ(object, nullptr) << what << " failing allocation " << fail_at;
        // Reached with an object only when the expectation above has already failed; releasing it
        // keeps that failure from adding a leak as well.
        if (object) release(&object);
    }
    ADD_FAILURE() << what << ": more allocations than expected";
}

}  // namespace

// ------------------------------------------------------------------ drawing

TEST(CreateDrawing, DefaultsAndEmpty) {
    gco_drawing* drawing = create_drawing(-1);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->type, GCO_DRAWING);
    EXPECT_STREQ(drawing->name, "GCODRAWING");
    EXPECT_EQ(drawing->number, 0);
    EXPECT_EQ(drawing->units, 1.0);
    EXPECT_EQ(drawing->extents.max_extent.x, 118.9);
    EXPECT_EQ(drawing->extents.max_extent.y, 84.1);
    EXPECT_EQ(drawing->scale, 1.0);
    EXPECT_EQ(drawing->view_count, 0);
    EXPECT_EQ(drawing->view_ids, nullptr);
    // Mask counts are in bits, not words: 256 bits at 16 per word make the 16 words of 65535
    // checked next, which means all bits are set.
    EXPECT_EQ(drawing->layer_mask_count, 256);
    EXPECT_EQ(words(drawing->layer_mask, 16), std::vector<int>(16, 65535));
    EXPECT_EQ(drawing->entity_mask_count, 256);
    EXPECT_EQ(words(drawing->entity_mask, 16), std::vector<int>(16, 65535));
    // The date depends on when the test runs, so it is checked for being set and for both dates
    // being equal, not against a number.
    EXPECT_GT(drawing->creation_date, 0);
    EXPECT_EQ(drawing->creation_date, drawing->last_modification_date);
    free_drawing(&drawing);
    EXPECT_EQ(drawing, nullptr);

    // The empty drawing carries its type and nothing else: no name, no masks, a zero unit factor
    // and no dates. The type is what lets free_drawing accept it.
    drawing = create_drawing(0);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->type, GCO_DRAWING);
    EXPECT_EQ(drawing->name, nullptr);
    EXPECT_EQ(drawing->units, 0.0);
    EXPECT_EQ(drawing->layer_mask_count, 0);
    EXPECT_EQ(drawing->layer_mask, nullptr);
    EXPECT_EQ(drawing->creation_date, 0);
    free_drawing(&drawing);
}

TEST(CreateDrawing, FullCodeCopiesArraysAndMasks) {
    const int32_t views[] = {4, 9};
    // The third word is more than any case below may copy, so 0x7777 in a result would mean that
    // the count was rounded up too far.
    const uint16_t layers[] = {0xF0F0, 0x0001, 0x7777};
    struct Case {
        const char* what;
        int layer_count;
        int expected_count;
        std::vector<int> expected_words;
    } cases[] = {
        {"32 bits copy two words", 32, 32, {0xF0F0, 0x0001}},
        {"0 bits give no mask", 0, 0, {}},
        {"negative count gives no mask", -16, 0, {}},
        {"20 bits keep one word and a zero partial word", 20, 20, {0xF0F0, 0}},
    };
    // For 20 bits, 20 / 16 gives one whole word, which is copied, and the 4 bits left over get a
    // second word that stays 0 although the input has 0x0001 there. A negative count is stored as
    // 0 for a drawing, unlike the layer count of a view.
    for (const auto& c : cases) {
        gco_drawing* drawing = create_drawing(1000, "SHEET1", 5, 25.4, 1.0, 2.0, 3.0, 4.0, 0.5, 2, views,
                                              c.layer_count, layers, 16, layers, 100, 200);
        ASSERT_NE(drawing, nullptr) << c.what;
        EXPECT_STREQ(drawing->name, "SHEET1");
        EXPECT_EQ(drawing->number, 5);
        EXPECT_EQ(drawing->units, 25.4);
        EXPECT_EQ(drawing->extents.min_extent.y, 2.0);
        EXPECT_EQ(drawing->extents.max_extent.x, 3.0);
        EXPECT_EQ(drawing->scale, 0.5);
        ASSERT_EQ(drawing->view_count, 2);
        // The ids must be copied into a block of the drawing's own, since the array passed in is a
        // local constant that free_drawing could not release.
        EXPECT_NE(drawing->view_ids, views);
        EXPECT_EQ(drawing->view_ids[1], 9);
        EXPECT_EQ(drawing->layer_mask_count, c.expected_count) << c.what;
        EXPECT_EQ(words(drawing->layer_mask, c.expected_words.size()), c.expected_words) << c.what;
        // With no words expected, the comparison above would hold for any pointer, so the null is
        // checked separately.
        if (c.expected_words.empty()) {
            EXPECT_EQ(drawing->layer_mask, nullptr) << c.what;
        }
        EXPECT_EQ(words(drawing->entity_mask, 1), std::vector<int>{0xF0F0});
        EXPECT_EQ(drawing->creation_date, 100);
        EXPECT_EQ(drawing->last_modification_date, 200);
        free_drawing(&drawing);
    }
}

TEST(CreateDrawing, BadInput) {
    gco_drawing* drawing = nullptr;
    // An unknown code writes a report but still returns an empty drawing of the right type, which
    // the caller must free.
    EXPECT_EQ(stderr_of([&] { drawing = create_drawing(7); }), bad_create_report("create_drawing"));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->type, GCO_DRAWING);
    EXPECT_EQ(drawing->name, nullptr);
    free_drawing(&drawing);

    const uint16_t mask[] = {1};
    struct Case { const char* what; int views; int layers; const uint16_t* layer_words; } cases[] = {
        {"views without ids", 2, 0, nullptr},
        {"layer count without words", 0, 32, nullptr},
    };
    // A count above zero with a null array is refused and no drawing comes back. In the first case
    // the layer count is 0, so its null words are allowed and the view ids alone cause the
    // refusal.
    for (const auto& c : cases) {
        std::string out = stderr_of([&] {
            drawing = create_drawing(1000, "D", 1, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, c.views, nullptr, c.layers,
                                     c.layer_words, 16, mask, 0, 0);
        });
        EXPECT_EQ(drawing, nullptr) << c.what;
        EXPECT_EQ(out, null_pointer_report("create_drawing")) << c.what;
    }
}

TEST(CreateDrawing, NoMemoryWritesTheFieldMessage) {
    // Two channels are checked: the general no-memory report goes to stderr, while the message
    // naming the field goes to the progress output.
    ProgressCapture capture;
    gco_drawing* drawing = nullptr;
    std::string out = stderr_of([&] {
        AllocationFailure failure(2);   // object, name, layer mask
        drawing = create_drawing(-1);
    });
    // By the time the layer mask fails, the object and its name already exist, and both have to be
    // released before null is returned.
    EXPECT_EQ(drawing, nullptr);
    EXPECT_EQ(out, no_memory_report("create_drawing"));
    EXPECT_EQ(capture.text(), "DEBUG Error in malloc rd->layer_mask\n");

    const int32_t views[] = {1};
    const uint16_t mask[] = {3};
    // Code 1000 with one view id and two masks takes in the allocations that the default drawing
    // does not make, such as the id list.
    sweep_allocation_failures<gco_drawing>(
        [&] { return create_drawing(1000, "X", 1, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1, views, 16, mask, 16, mask, 0, 0); },
        free_drawing, "create_drawing 1000");
}

TEST(CopyDrawing, DeepAndIndependent) {
    const int32_t views[] = {4, 9, 11};
    const uint16_t mask[] = {0xAAAA, 0x5555};
    gco_drawing* source = create_drawing(1000, "SHEET", 2, 1.0, 0.0, 0.0, 10.0, 20.0, 2.0, 3, views, 20, mask, 32,
                                         mask, 1, 2);
    source->layer_mask[1] = 0x000F;   // bits 16 to 19 set by a reader
    gco_drawing* copy = copy_drawing(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->name, source->name);
    EXPECT_STREQ(copy->name, "SHEET");
    EXPECT_NE(copy->view_ids, source->view_ids);
    EXPECT_EQ(std::vector<int>(copy->view_ids, copy->view_ids + 3), (std::vector<int>{4, 9, 11}));
    // create_drawing left the partial second word at 0, but copy_drawing takes it over as it
    // stands, so the 0x000F written into the source arrives unchanged.
    EXPECT_EQ(words(copy->layer_mask, 2), (std::vector<int>{0xAAAA, 0x000F}));
    EXPECT_EQ(words(copy->entity_mask, 2), (std::vector<int>{0xAAAA, 0x5555}));
    EXPECT_EQ(copy->creation_date, 1);
    // Reading the copy after the source is gone shows that the id list is not shared between them.
    free_drawing(&source);
    EXPECT_EQ(copy->view_ids[2], 11);
    free_drawing(&copy);

    // A null name must stay null in the copy instead of being read as a string.
    gco_drawing* empty = create_drawing(0);
    copy = copy_drawing(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, nullptr);
    free_drawing(&copy);
    free_drawing(&empty);
}

TEST(DrawingHolders, EmptyOrWrongHolders) {
    gco_drawing* none = nullptr;
    gco_drawing* copy = nullptr;
    EXPECT_EQ(stderr_of([&] { copy = copy_drawing(&none); }), bad_object_report("copy_drawing"));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(stderr_of([&] { copy = copy_drawing(nullptr); }), bad_object_report("copy_drawing"));
    // An empty holder is reported by free_drawing too, so a second release of the same pointer is
    // not silent.
    EXPECT_EQ(stderr_of([&] { free_drawing(&none); }), bad_object_report("free_drawing"));

    // A view held as a drawing is neither copied nor freed as one.
    gco_view* view = create_view(-1);
    // The cast keeps the view's own type value, which is what both functions have to check before
    // they use any drawing field.
    auto wrong = reinterpret_cast<gco_drawing*>(view);
    EXPECT_EQ(stderr_of([&] { copy = copy_drawing(&wrong); }), bad_object_report("copy_drawing"));
    EXPECT_EQ(copy, nullptr);
    // For a wrong type, copying reports an error but freeing says nothing. The pointer stays as it
    // was, so the view can still be released properly below.
    EXPECT_EQ(stderr_of([&] { free_drawing(&wrong); }), "");
    EXPECT_EQ(wrong, reinterpret_cast<gco_drawing*>(view));
    free_view(&view);
}

TEST(PrintDrawing, DefaultDump) {
    gco_drawing* drawing = create_drawing(-1);
    // The dates come from the clock, so they are replaced by fixed numbers to make an exact
    // comparison of the whole dump possible.
    drawing->creation_date = 11;
    drawing->last_modification_date = 12;
    std::string full_words;
    // Each mask word is followed by a comma, the last one too, so the expected text ends in a
    // comma before the line break.
    for (int i = 0; i < 16; ++i) full_words += "65535,";
    ProgressCapture capture;
    print_drawing(drawing);
    // Printing a null drawing must add nothing; since the entire captured text is compared, a
    // stray line would show.
    print_drawing(nullptr);
    EXPECT_EQ(capture.text(),
              "----------- GCO DRAWING OBJECT STRUCTURE -----------\n"
              "<char*>\t\t rd->name = GCODRAWING\n"
              "<int>\t\t rd->number = 0\n"
              "<double>\t rd->units = 1.000000\n"
              "<double>\t rd->extents.min_extent.x = 0.000000\n"
              "<double>\t rd->extents.min_extent.y = 0.000000\n"
              "<double>\t rd->extents.max_extent.x = 118.900000\n"
              "<double>\t rd->extents.max_extent.y = 84.100000\n"
              "<double>\t rd->scale = 1.000000\n"
              "<int>\t\t rd->view_count = 0\n"
              "<int>\t\t rd->layer_mask_count = 256\n"
              "<int*>\t\t rd->layer_mask = " + full_words + "\n"
              "<int>\t\t rd->entity_mask_count = 256\n"
              "<int*>\t\t rd->entity_mask = " + full_words + "\n"
              "<int>\t\t  rd->creation_date = 11\n"
              "<int>\t\t  rd->last_modification_date = 12\n"
              "---------------------- END ---------------------------\n");
    free_drawing(&drawing);
}

TEST(PrintDrawing, ViewIdsAndPartialMaskWord) {
    const int32_t views[] = {4, 9};
    const uint16_t mask[] = {7, 8};
    // Of the 20 layer bits, the first word 7 is kept and the partial word is printed as 0, not as
    // the 8 that was passed. The entity count of 0 still prints its label, followed by an empty
    // list.
    gco_drawing* drawing = create_drawing(1000, "S", 1, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 2, views, 20, mask, 0,
                                          nullptr, 0, 0);
    ProgressCapture capture;
    print_drawing(drawing);
    std::string text = capture.text();
    EXPECT_NE(text.find("<int>\t\t rd->view_ids[0] = 4\n<int>\t\t rd->view_ids[1] = 9\n"), std::string::npos);
    EXPECT_NE(text.find("<int*>\t\t rd->layer_mask = 7,0,\n"), std::string::npos);
    EXPECT_NE(text.find("<int>\t\t rd->entity_mask_count = 0\n<int*>\t\t rd->entity_mask = \n"), std::string::npos);
    free_drawing(&drawing);
}

// ------------------------------------------------------------------ view

TEST(CreateView, DefaultsAndEmpty) {
    gco_view* view = create_view(-1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->type, GCO_VIEW);
    EXPECT_STREQ(view->name, "GCOVIEW");
    // The default view box is the default sheet transposed.
    EXPECT_EQ(view->extents.max_extent.x, 84.1);
    EXPECT_EQ(view->extents.max_extent.y, 118.9);
    EXPECT_EQ(view->zmin, -10000.0);
    EXPECT_EQ(view->zmax, 10000.0);
    EXPECT_EQ(view->scale.x, 1.0);
    EXPECT_EQ(view->scale.y, 1.0);
    // The matrix is nine doubles in a row, so it is compared as one flat range with the identity
    // from the test support.
    EXPECT_EQ(std::vector<double>(&view->model_to_draw[0][0], &view->model_to_draw[0][0] + 9),
              std::vector<double>(identity, identity + 9));
    EXPECT_EQ(words(view->layer_mask, 16), std::vector<int>(16, 65535));
    EXPECT_EQ(words(view->entity_mask, 16), std::vector<int>(16, 65535));
    EXPECT_EQ(view->draw_data, 0);
    // A default view has no parms block at all, so code that reads parms has to test the pointer
    // first.
    EXPECT_EQ(view->parms, nullptr);
    EXPECT_EQ(view->view_type, 0);
    EXPECT_EQ(view->parent_view, -1);
    EXPECT_EQ(view->section_line, -1);
    free_view(&view);
    EXPECT_EQ(view, nullptr);

    // The empty view is not all zeros: the matrix is still the identity and parent_view is -1,
    // although scale, box and depth are 0.
    view = create_view(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name, nullptr);
    EXPECT_EQ(view->extents.max_extent.x, 0.0);
    EXPECT_EQ(view->zmin, 0.0);
    EXPECT_EQ(view->scale.x, 0.0);
    EXPECT_EQ(view->layer_mask_count, 0);
    EXPECT_EQ(view->layer_mask, nullptr);
    EXPECT_EQ(view->model_to_draw[2][2], 1.0);
    EXPECT_EQ(view->parent_view, -1);
    free_view(&view);

    // An unknown code returns a view with its type set and a zero matrix, which tells it apart
    // from the empty view of code 0.
    EXPECT_EQ(stderr_of([&] { view = create_view(1603); }), bad_create_report("create_view"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->type, GCO_VIEW);
    EXPECT_EQ(view->model_to_draw[0][0], 0.0);
    free_view(&view);
}

TEST(CreateView, FullCodesAndMasks) {
    const uint16_t mask[] = {0x0102, 0x0304, 0x0506};
    // Code 1600 ends with the masks. The draw data after that is left at 0, and the source has a
    // third word, 0x0506, that a count of 32 bits must not reach.
    gco_view* view = create_view(1600, "TOP", 2, 1, 0.0, 0.0, 10.0, 20.0, -5.0, 5.0, 2.0, 3.0, 0.5, 0.75, turned,
                                 -32, mask, -32, mask);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->name, "TOP");
    EXPECT_EQ(view->number, 2);
    EXPECT_EQ(view->drawing_id, 1);
    EXPECT_EQ(view->zmax, 5.0);
    EXPECT_EQ(view->scale.y, 3.0);
    EXPECT_EQ(view->model_origin.y, 0.75);
    EXPECT_EQ(view->model_to_draw[1][0], -1.0);
    EXPECT_EQ(view->model_to_draw[2][2], 2.0);
    // A negative layer count is kept and its magnitude copies two words; a
    // negative entity count keeps its value and gives no mask.
    EXPECT_EQ(view->layer_mask_count, -32);
    EXPECT_EQ(words(view->layer_mask, 2), (std::vector<int>{0x0102, 0x0304}));
    EXPECT_EQ(view->entity_mask_count, -32);
    EXPECT_EQ(view->entity_mask, nullptr);
    EXPECT_EQ(view->draw_data, 0);
    // Code 1600 does create a parms block, with -1 in the switches and 0.0 in the width, so unset
    // values can be told from a switch that is off (0).
    ASSERT_NE(view->parms, nullptr);
    EXPECT_EQ(view->parms->hidden_line, -1);
    EXPECT_EQ(view->parms->section_xhatch, -1);
    EXPECT_EQ(view->parms->hidden_line_width, 0.0);
    EXPECT_EQ(view->parent_view, -1);
    free_view(&view);

    // Code 1601 adds the draw data after the masks: the switch 1, the angle 45 and the shift (7,
    // 8). It still leaves the parms at their unset values.
    view = create_view(1601, "A", 1, 1, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, identity, 17, mask, 0,
                       nullptr, 1, 45.0, 7.0, 8.0);
    ASSERT_NE(view, nullptr);
    // For a view, 17 bits round up to two words and the second is copied in full, 0x0304. A
    // drawing would leave such a partial word at 0.
    EXPECT_EQ(words(view->layer_mask, 2), (std::vector<int>{0x0102, 0x0304}));
    EXPECT_EQ(view->entity_mask, nullptr);
    EXPECT_EQ(view->draw_data, 1);
    EXPECT_EQ(view->draw_angle, 45.0);
    EXPECT_EQ(view->draw_tr[1], 8.0);
    ASSERT_NE(view->parms, nullptr);
    EXPECT_EQ(view->parms->smooth_edges, -1);
    free_view(&view);

    // The values repeated in each parms group differ, 255 against 65280 or 0.35 against 0.13, so a
    // mix-up between hidden lines and smooth edges would be seen.
    view = full_view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parms->hidden_line, 1);
    EXPECT_EQ(view->parms->hidden_line_colour, 255);
    EXPECT_EQ(view->parms->hidden_line_width, 0.35);
    EXPECT_EQ(view->parms->smooth_edge_colour, 65280);
    EXPECT_EQ(view->parms->smooth_edge_width, 0.13);
    EXPECT_EQ(view->parms->section_xhatch, 1);
    EXPECT_EQ(view->view_type, 1);
    EXPECT_EQ(view->parent_view, 12);
    EXPECT_EQ(view->section_line, 13);
    free_view(&view);
}

TEST(CreateView, MissingDataAndNoMemory) {
    gco_view* view = nullptr;
    // The matrix is required: with null in its place no view is returned, even though both mask
    // counts are 0.
    EXPECT_EQ(stderr_of([&] {
                  view = create_view(1600, "A", 1, 1, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, nullptr, 0,
                                     nullptr, 0, nullptr);
              }),
              null_pointer_report("create_view"));
    EXPECT_EQ(view, nullptr);
    // Here the matrix is present, but 16 layer bits are announced with no words behind them, which
    // is refused in the same way.
    EXPECT_EQ(stderr_of([&] {
                  view = create_view(1600, "A", 1, 1, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, identity, 16,
                                     nullptr, 0, nullptr);
              }),
              null_pointer_report("create_view"));
    EXPECT_EQ(view, nullptr);
    // The full view covers the name, both masks and the parms block; the default view in the next
    // line takes the other path, without parms.
    sweep_allocation_failures<gco_view>(full_view, free_view, "create_view 1602");
    sweep_allocation_failures<gco_view>([] { return create_view(-1); }, free_view, "create_view -1");
}

TEST(CopyView, DeepCopyKeepsEveryField) {
    gco_view* source = full_view();
    gco_view* copy = copy_view(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->name, source->name);
    EXPECT_STREQ(copy->name, "FRONT");
    // The copy must keep the sign of the count and still take two words from its magnitude. Using
    // -32 as a size directly would go wrong.
    EXPECT_EQ(copy->layer_mask_count, -32);
    EXPECT_NE(copy->layer_mask, source->layer_mask);
    EXPECT_EQ(words(copy->layer_mask, 2), (std::vector<int>{0x00FF, 0x8001}));
    EXPECT_EQ(words(copy->entity_mask, 1), std::vector<int>{0x1234});
    EXPECT_EQ(copy->model_to_draw[1][0], -1.0);
    ASSERT_NE(copy->parms, nullptr);
    EXPECT_NE(copy->parms, source->parms);
    EXPECT_EQ(copy->parms->smooth_edge_font, 4);
    EXPECT_EQ(copy->draw_tr[0], 5.0);
    EXPECT_EQ(copy->section_line, 13);
    // parms is read once more after this release, since a copied pointer would have passed the
    // checks of the values above.
    free_view(&source);
    EXPECT_EQ(copy->parms->hidden_line_colour, 255);
    free_view(&copy);

    // A default view has no parms, and neither has its copy.
    source = create_view(-1);
    copy = copy_view(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parms, nullptr);
    EXPECT_EQ(copy->layer_mask_count, 256);
    free_view(&copy);
    free_view(&source);

    gco_view* none = nullptr;
    EXPECT_EQ(stderr_of([&] { copy = copy_view(&none); }), bad_object_report("copy_view"));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(stderr_of([&] { free_view(&none); }), bad_object_report("free_view"));
    source = full_view();
    // The source is captured by reference and used in every round, so a copy that fails halfway
    // must not change or release any part of it.
    sweep_allocation_failures<gco_view>([&] { return copy_view(&source); }, free_view, "copy_view");
    free_view(&source);
}

TEST(SetViewColour, ChangesBothParmColoursOnly) {
    gco_view* view = full_view();
    // Both colours get the same value, 0x102030, while the two fonts keep 2 and 4, as the checks
    // below show.
    EXPECT_EQ(set_view_colour(view, 0x102030), 0);
    EXPECT_EQ(view->parms->hidden_line_colour, 0x102030);
    EXPECT_EQ(view->parms->smooth_edge_colour, 0x102030);
    EXPECT_EQ(view->parms->hidden_line_font, 2);
    EXPECT_EQ(view->parms->smooth_edge_font, 4);
    free_view(&view);
    view = create_view(-1);
    // The colours live in parms, so a view without that block cannot take a colour and gives -1,
    // as does a null view.
    EXPECT_EQ(set_view_colour(view, 5), -1);
    EXPECT_EQ(set_view_colour(nullptr, 5), -1);
    free_view(&view);
}

TEST(PrintView, FullDump) {
    gco_view* view = full_view();
    ProgressCapture capture;
    print_view(view);
    // Mask words are printed in decimal, so 0x00FF and 0x8001 appear as 255 and 32769, and 0x1234
    // as 4660. Two words are listed although the printed count is -32. The switch, font, density
    // and type numbers are followed by a word for their meaning, so a change in those tables shows
    // up here.
    EXPECT_EQ(capture.text(),
              "----------- GCO VIEW OBJECT STRUCTURE -----------\n"
              "<char*>\t\t rd->name = FRONT\n"
              "<int>\t\t rd->number = 3\n"
              "<int>\t\t rd->drawing_id= 7\n"
              "<double>\t rd->extents.min_extent.x = -1.000000\n"
              "<double>\t rd->extents.min_extent.y = -2.000000\n"
              "<double>\t rd->extents.max_extent.x = 30.000000\n"
              "<double>\t rd->extents.max_extent.y = 40.000000\n"
              "<double>\t rd->zmin = -50.000000\n"
              "<double>\t rd->zmax = 50.000000\n"
              "<double>\t rd->scale.x = 0.500000\n"
              "<double>\t rd->scale.y = 0.250000\n"
              "<double>\t rd->model_origin.x = 10.000000\n"
              "<double>\t rd->model_origin.y = 20.000000\n"
              "<double>\t rd->model_to_draw[0][0] = 0.000000\n"
              "<double>\t rd->model_to_draw[0][1] = 1.000000\n"
              "<double>\t rd->model_to_draw[0][2] = 0.000000\n"
              "<double>\t rd->model_to_draw[1][0] = -1.000000\n"
              "<double>\t rd->model_to_draw[1][1] = 0.000000\n"
              "<double>\t rd->model_to_draw[1][2] = 0.000000\n"
              "<double>\t rd->model_to_draw[2][0] = 0.000000\n"
              "<double>\t rd->model_to_draw[2][1] = 0.000000\n"
              "<double>\t rd->model_to_draw[2][2] = 2.000000\n"
              "<int>\t\t rd->layer_mask_count = -32\n"
              "<int*>\t\t rd->layer_mask = 255,32769,\n"
              "<int>\t\t rd->entity_mask_count = 16\n"
              "<int*>\t\t rd->entity_mask = 4660,\n"
              "<int>\t\t rd->draw_data = 1\n"
              "<double>\t rd->draw_angle = 90.000000\n"
              "<double>\t rd->draw_tr[0] = 5.000000\n"
              "<double>\t rd->draw_tr[1] = 6.000000\n"
              "<int>\t\t rd->parms->hidden_line = 1 remove hidden lines\n"
              "<int>\t\t rd->parms->hidden_line_colour = 255\n"
              "<int>\t\t rd->parms->hidden_line_font = 2 dashed\n"
              "<int>\t\t rd->parms->hidden_line_density = 3 Thin\n"
              "<double>\t rd->parms->hidden_line_width = 0.350000\n"
              "<int>\t\t rd->parms->smooth_edges = 0 remove smooth edges\n"
              "<int>\t\t rd->parms->smooth_edge_colour = 65280\n"
              "<int>\t\t rd->parms->smooth_edge_font = 4 centre line\n"
              "<int>\t\t rd->parms->smooth_edge_density = 1 Normal\n"
              "<double>\t rd->parms->smooth_edge_width = 0.130000\n"
              "<int>\t\t rd->parms->silhouettes = 1 display silhouettes\n"
              "<int>\t\t rd->parms->section_background = 0 remove background\n"
              "<int>\t\t rd->parms->section_xhatch = 1 display cross_hatch\n"
              "<int>\t\t rd->view_type = 1 section\n"
              "<int>\t\t rd->parent_view = 12\n"
              "<int>\t\t rd->section_line = 13\n"
              "---------------------- END ---------------------------\n");
    free_view(&view);
}

TEST(PrintView, UnsetParmsAndMissingParms) {
    gco_view* view = create_view(1600, "A", 1, 1, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, identity, 0,
                                 nullptr, 0, nullptr);
    {
        ProgressCapture capture;
        print_view(view);
        std::string text = capture.text();
        // An unset value of -1 has its own wording in each table: plain unknown for a switch,
        // unknown style for a font and unknown density for a density.
        EXPECT_NE(text.find("rd->parms->hidden_line = -1 unknown\n"), std::string::npos);
        EXPECT_NE(text.find("rd->parms->hidden_line_font = -1 unknown style\n"), std::string::npos);
        EXPECT_NE(text.find("rd->parms->smooth_edge_density = -1 unknown density\n"), std::string::npos);
        EXPECT_NE(text.find("rd->layer_mask = \n"), std::string::npos);
    }
    // Values outside the tables must not be used as an index. Font 9 gives plain unknown, unlike
    // the unknown style of -1, while density 0 gives the same words as -1.
    view->parms->hidden_line_font = 9;
    view->parms->hidden_line_density = 0;
    view->view_type = 3;
    {
        ProgressCapture capture;
        print_view(view);
        std::string text = capture.text();
        EXPECT_NE(text.find("rd->parms->hidden_line_font = 9 unknown\n"), std::string::npos);
        EXPECT_NE(text.find("rd->parms->hidden_line_density = 0 unknown density\n"), std::string::npos);
        EXPECT_NE(text.find("rd->view_type = 3 unknown\n"), std::string::npos);
    }
    free_view(&view);
    // Without parms the dump writes a single NULL line and goes on with the view type, so the rest
    // of the record is still printed.
    view = create_view(-1);
    {
        ProgressCapture capture;
        print_view(view);
        EXPECT_NE(capture.text().find("<double>\t rd->draw_tr[1] = 0.000000\n<int>\t\t rd->parms-> NULL\n"
                                      "<int>\t\t rd->view_type = 0 normal\n"),
                  std::string::npos);
    }
    free_view(&view);
}

// ------------------------------------------------------------------ 3D view

TEST(CreateView3d, ByCode) {
    const double origin[] = {1, 2, 3}, xvec[] = {0, 1, 0}, yvec[] = {0, 0, 1};
    // Both codes give the same default record here. For drawings, flat views and axis systems,
    // code 0 means an empty object instead.
    for (int code : {0, -1}) {
        gco_view_3d* view = create_view_3d(code);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->type, GCO_VIEW_3D);
        EXPECT_STREQ(view->name, "");
        EXPECT_EQ(view->xvec[0], 1.0);
        EXPECT_EQ(view->yvec[1], 1.0);
        EXPECT_EQ(view->autofit, 1);
        EXPECT_EQ(view->scale, 1.0);
        EXPECT_EQ(view->pdist, 1000.0);
        // The default window is not a box round the origin: every side is -1000.
        EXPECT_EQ(view->xmin, -1000.0);
        EXPECT_EQ(view->xmax, -1000.0);
        EXPECT_EQ(view->ymax, -1000.0);
        // free_named_record takes the address of a void pointer, hence the extra variable. It
        // clears held but not view, which must not be used again before it is reassigned.
        void* held = view;
        free_named_record(&held);
        EXPECT_EQ(held, nullptr);
    }

    // Code 3401 reads the name, origin and two axes; the projection distance and the other
    // settings keep their defaults.
    gco_view_3d* view = create_view_3d(3401, "CAM", origin, xvec, yvec);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->name, "CAM");
    EXPECT_EQ(view->origin[2], 3.0);
    EXPECT_EQ(view->xvec[1], 1.0);
    EXPECT_EQ(view->yvec[2], 1.0);
    EXPECT_EQ(view->pdist, 1000.0);
    void* held = view;
    free_named_record(&held);

    // Only the fields that their switches turn on are read.
    view = create_view_3d(3402, "V", origin, xvec, yvec, 0, 2.5, 0, 1, 500.0, -1.0, 1.0, -2.0, 2.0);
    // Reading the call in order: autofit 0 is followed by the scale 2.5, zclip 0 by no depth
    // values, and perspective 1 by the distance 500. The last four numbers are the window sides.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->autofit, 0);
    EXPECT_EQ(view->scale, 2.5);
    EXPECT_EQ(view->zclip, 0);
    EXPECT_EQ(view->zmin, 0.0);
    EXPECT_EQ(view->perspective, 1);
    EXPECT_EQ(view->pdist, 500.0);
    EXPECT_EQ(view->xmin, -1.0);
    EXPECT_EQ(view->ymax, 2.0);
    held = view;
    free_named_record(&held);

    // The opposite switches change what the list has to contain: autofit 1 takes no scale, zclip 1
    // takes -3 and 3, and perspective 0 takes no distance. Passing a value that its switch does
    // not call for would shift all later arguments.
    view = create_view_3d(3402, "V", origin, xvec, yvec, 1, 1, -3.0, 3.0, 0, -1.0, 1.0, -2.0, 2.0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->scale, 1.0);
    EXPECT_EQ(view->zclip, 1);
    EXPECT_EQ(view->zmin, -3.0);
    EXPECT_EQ(view->zmax, 3.0);
    EXPECT_EQ(view->pdist, 1000.0);
    EXPECT_EQ(view->xmax, 1.0);
    held = view;
    free_named_record(&held);

    // Unlike codes 0 and -1, an unknown code leaves the name null, and free_named_record has to
    // accept such a record.
    EXPECT_EQ(stderr_of([&] { view = create_view_3d(3400); }), bad_create_report("create_view_3d"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name, nullptr);
    held = view;
    free_named_record(&held);
    // Each of the three vectors is needed, so one null axis is enough for a report and no record.
    EXPECT_EQ(stderr_of([&] { view = create_view_3d(3401, "X", origin, nullptr, yvec); }),
              null_pointer_report("create_view_3d"));
    EXPECT_EQ(view, nullptr);
}

TEST(CopyView3d, FullRecordCopiesIdentically) {
    const double origin[] = {1, 2, 3}, xvec[] = {0, 1, 0}, yvec[] = {0, 0, 1};
    // Code 3403 is given every optional value: autofit is 0, so 3.5 is the scale, and both
    // clipping and perspective are on, with their depths -4 and 4 and the distance 250.
    gco_view_3d* source =
        create_view_3d(3403, "SAVED", origin, xvec, yvec, 0, 3.5, 1, -4.0, 4.0, 1, 250.0, -10.0, 10.0, -5.0, 5.0);
    gco_view_3d* copy = copy_view_3d(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->name, source->name);
    EXPECT_STREQ(copy->name, "SAVED");
    char* source_name = source->name;
    char* copy_name = copy->name;
    // The name pointers are the one field meant to differ, so they are set aside before the bytes
    // are compared. They must be put back afterwards, or the names would leak and the dump below
    // would have none.
    source->name = copy->name = nullptr;
    EXPECT_EQ(std::memcmp(source, copy, sizeof(gco_view_3d)), 0);
    source->name = source_name;
    copy->name = copy_name;

    gco_view_3d* none = nullptr;
    gco_view_3d* result = nullptr;
    EXPECT_EQ(stderr_of([&] { result = copy_view_3d(&none); }), bad_object_report("copy_view_3d"));
    EXPECT_EQ(result, nullptr);
    // free_named_record does not have the signature the sweep expects, so a small adapter passes
    // it a void pointer and clears the caller's pointer itself.
    sweep_allocation_failures<gco_view_3d>(
        [&] { return copy_view_3d(&source); },
        [](gco_view_3d** held) {
            void* object = *held;
            free_named_record(&object);
            *held = nullptr;
        },
        "copy_view_3d");

    ProgressCapture capture;
    // Numbers appear in short form here, such as 3.5 and -4, unlike the six decimals in the dumps
    // of drawings and flat views.
    print_view_3d(copy);
    EXPECT_EQ(capture.text(),
              "----------- GCO VIEW 3D OBJECT STRUCTURE -----------\n"
              "<char*>     rd->name        = SAVED\n"
              "<double>    rd->origin[]    =               1,               2,               3\n"
              "<double>    rd->xvec[]      =               0,               1,               0\n"
              "<double>    rd->yvec []     =               0,               0,               1\n"
              "<int>       rd->autofit     = 0\n"
              "<double>    rd->scale       = 3.5\n"
              "<int>       rd->zclip       = 1\n"
              "<double>    rd->zmin        = -4\n"
              "<double>    rd->zmax        = 4\n"
              "<int>       rd->perspective = 1\n"
              "<double>    rd->pdist       = 250\n"
              "<double>    rd->xmin        = -10\n"
              "<double>    rd->xmax        = 10\n"
              "<double>    rd->ymin        = -5\n"
              "<double>    rd->ymax        = 5\n"
              "---------------------- END ---------------------------\n");
    void* held = source;
    free_named_record(&held);
    held = copy;
    free_named_record(&held);
}

TEST(FreeNamedRecord, OtherTypesAreLeftAlone) {
    // An axis system also has a name but is not a kind this function releases. It reports the
    // object and keeps the pointer, whereas free_drawing stays silent about a wrong type.
    gco_espace* espace = create_espace(-1);
    void* held = espace;
    EXPECT_EQ(stderr_of([&] { free_named_record(&held); }), bad_object_report("free_named_record"));
    EXPECT_EQ(held, espace);
    free_espace(&espace);
    // Neither a null pointer in the holder nor a null holder may be followed; these two calls just
    // have to return.
    held = nullptr;
    free_named_record(&held);
    free_named_record(nullptr);
}

// ------------------------------------------------------------------ axis system

TEST(CreateEspace, ByCode) {
    gco_espace* espace = create_espace(-1);
    ASSERT_NE(espace, nullptr);
    EXPECT_EQ(espace->type, GCO_ESPACE);
    EXPECT_STREQ(espace->name, "GCOESPACE");
    EXPECT_EQ(espace->scale[2], 1.0);
    EXPECT_EQ(espace->mapping[1][1], 1.0);
    free_espace(&espace);
    EXPECT_EQ(espace, nullptr);

    // An empty axis system has a zero scale but an identity mapping.
    espace = create_espace(0);
    ASSERT_NE(espace, nullptr);
    EXPECT_EQ(espace->name, nullptr);
    EXPECT_EQ(espace->scale[0], 0.0);
    EXPECT_EQ(espace->mapping[0][0], 1.0);
    EXPECT_EQ(espace->mapping[0][1], 0.0);
    EXPECT_EQ(espace->mapping[2][2], 1.0);
    free_espace(&espace);

    // After the name come three offsets, three scales and the matrix, so 2.0 is offset[1] and 6.0
    // is scale[2].
    espace = create_espace(1800, "AXIS1", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, turned);
    ASSERT_NE(espace, nullptr);
    EXPECT_STREQ(espace->name, "AXIS1");
    EXPECT_EQ(espace->offset[1], 2.0);
    EXPECT_EQ(espace->scale[2], 6.0);
    EXPECT_EQ(espace->mapping[1][0], -1.0);
    gco_espace* copy = copy_espace(&espace);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->name, espace->name);
    EXPECT_STREQ(copy->name, "AXIS1");
    EXPECT_EQ(copy->mapping[2][2], 2.0);
    EXPECT_EQ(copy->offset[2], 3.0);
    {
        ProgressCapture capture;
        print_espace(copy);
        // The null call must leave no trace, since the text compared below is the complete output
        // of both calls.
        print_espace(nullptr);
        EXPECT_EQ(capture.text(),
                  "----------- GCO ESPACE OBJECT STRUCTURE -----------\n"
                  "<char *>\tespace->name\t\t= AXIS1\n"
                  "<Vector>\tespace->offset\t\t= 1, 2, 3\n"
                  "<Scale>\tespace->scale\t\t= 4, 5, 6\n"
                  "<Mat3x3>\tespace->mapping[0]\t= 0, 1, 0\n"
                  "<Mat3x3>\tespace->mapping[1]\t= -1, 0, 0\n"
                  "<Mat3x3>\tespace->mapping[2]\t= 0, 0, 2\n"
                  "---------------------------------------------------\n");
    }
    free_espace(&copy);
    // The source was made with a name, so a round also fails the allocation of the name, after the
    // object itself exists.
    sweep_allocation_failures<gco_espace>([&] { return copy_espace(&espace); }, free_espace, "copy_espace");
    free_espace(&espace);

    // An axis system with no name prints NULL in its place, and copying it must not try to
    // duplicate the string.
    espace = create_espace(0);
    {
        ProgressCapture capture;
        print_espace(espace);
        EXPECT_NE(capture.text().find("<char *>\tespace->name\t\t= NULL\n"), std::string::npos);
    }
    copy = copy_espace(&espace);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, nullptr);
    free_espace(&copy);
    free_espace(&espace);
}

TEST(CreateEspace, BadInput) {
    gco_espace* espace = nullptr;
    // The zero on the diagonal separates this result from code 0, which sets an identity mapping.
    EXPECT_EQ(stderr_of([&] { espace = create_espace(1801); }), bad_create_report("create_espace"));
    ASSERT_NE(espace, nullptr);
    EXPECT_EQ(espace->mapping[0][0], 0.0);
    free_espace(&espace);
    EXPECT_EQ(stderr_of([&] { espace = create_espace(1800, "A", 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, nullptr); }),
              null_pointer_report("create_espace"));
    EXPECT_EQ(espace, nullptr);
    // espace is null at this point because the creation above was refused, so the release finds an
    // empty holder and reports it.
    EXPECT_EQ(stderr_of([&] { free_espace(&espace); }), bad_object_report("free_espace"));
    gco_espace* copy = nullptr;
    EXPECT_EQ(stderr_of([&] { copy = copy_espace(nullptr); }), bad_object_report("copy_espace"));
    EXPECT_EQ(copy, nullptr);
}

// ------------------------------------------------------------------ checks and dispatch

TEST(DrawingKinds, NullStructureCheckLooksAtTheName) {
    gco_drawing* drawing = create_drawing(-1);
    gco_drawing* empty_drawing = create_drawing(0);
    gco_view* view = create_view(-1);
    gco_view* empty_view = create_view(0);
    gco_espace* espace = create_espace(-1);
    gco_espace* empty_espace = create_espace(0);
    gco_view_3d* view_3d = create_view_3d(0);   // named "" and so not empty
    // The check gets the address of the pointer, not the object. It answers -1 for a structure
    // with a name and 0 for one whose name is null, even when the object itself exists.
    struct Case { int code; const void* holder; int expected; } cases[] = {
        {GCO_DRAWING, &drawing, -1}, {GCO_DRAWING, &empty_drawing, 0}, {GCO_VIEW, &view, -1},
        {GCO_VIEW, &empty_view, 0},  {GCO_ESPACE, &espace, -1},        {GCO_ESPACE, &empty_espace, 0},
        {GCO_VIEW_3D, &view_3d, -1},
    };
    for (const auto& c : cases) {
        // The expectation sits inside the lambda so that one call yields both results: the
        // returned value and the proof that nothing was written to stderr.
        std::string out = stderr_of([&] { EXPECT_EQ(check_null_structure(c.code, c.holder), c.expected) << c.code; });
        EXPECT_EQ(out, "");
    }
    free_drawing(&drawing);
    free_drawing(&empty_drawing);
    free_view(&view);
    free_view(&empty_view);
    free_espace(&espace);
    free_espace(&empty_espace);
    void* held = view_3d;
    free_named_record(&held);
}

TEST(DrawingKinds, DispatchByType) {
    const double origin[] = {0, 0, 0}, xvec[] = {1, 0, 0}, yvec[] = {0, 1, 0};
    // copied tells whether copy_gco_entity handles the kind. Drawings and flat views are refused
    // there with -1, although copy_drawing and copy_view exist for direct use.
    struct Case {
        int type;
        void* object;
        bool copied;
        const char* dump_head;
    } cases[] = {
        {GCO_DRAWING, create_drawing(-1), false, "----------- GCO DRAWING OBJECT STRUCTURE"},
        {GCO_VIEW, create_view(-1), false, "----------- GCO VIEW OBJECT STRUCTURE"},
        {GCO_ESPACE, create_espace(-1), true, "----------- GCO ESPACE OBJECT STRUCTURE"},
        {GCO_VIEW_3D, create_view_3d(3401, "C", origin, xvec, yvec), true, "----------- GCO VIEW 3D OBJECT STRUCTURE"},
    };
    for (auto& c : cases) {
        // The slot takes over the object made in the table, so it is released through the slot and
        // c.object must not be used after that.
        gco_data source{1, 0, create_entity_header(601, c.type), nullptr, nullptr, c.object};
        gco_data target{-1, -1, nullptr, nullptr, nullptr, nullptr};
        {
            ProgressCapture capture;
            print_gco_data(&source);
            EXPECT_NE(capture.text().find(c.dump_head), std::string::npos) << c.type;
        }
        {
            // The capture keeps whatever the copy writes to the progress output out of the test
            // log; its text is not checked.
            ProgressCapture capture;
            EXPECT_EQ(copy_gco_entity(&source, 0, &target, 0), c.copied ? 0 : -1) << c.type;
            if (c.copied) {
                ASSERT_NE(target.entity, nullptr);
                EXPECT_NE(target.entity, source.entity);
                free_gco_entity(&target, 0);
                EXPECT_EQ(target.entity, nullptr);
            } else {
                // A refused copy must leave the target empty, otherwise a caller could free or
                // print an object that it never received.
                EXPECT_EQ(target.entity, nullptr);
            }
        }
        // The source is released for each kind, whether it was copied or not, so the dispatch must
        // know how to free drawings and views as well.
        free_gco_entity(&source, 0);
        EXPECT_EQ(source.entity, nullptr) << c.type;
        free_entity_header(&source.header);
        // Whether the target has been given a header depends on how far the copy went, so the
        // pointer is tested before it is released.
        if (target.header) free_entity_header(&target.header);
    }
}
