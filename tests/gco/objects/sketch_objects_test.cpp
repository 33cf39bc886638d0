/*
 * Checks the cross-hatch, CST, sketch, constraint and expression records of the GCO library
 * through their create, copy, print and free functions. The tests build a record, copy it, release
 * the source and then read the copy, so a pointer shared by mistake shows up as a wrong value or a
 * sanitizer error. Bad arguments are checked by the null or default record they give and by the
 * exact report captured from stderr. Copy and create calls are also run under forced allocation
 * failures. The last test sends the five kinds through the generic entity functions, which choose
 * by the type in the header.
 */
#include "gco/objects/sketch_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/drawings_views.h"

namespace {

// Runs make with each allocation failing in turn until one run needs no
// failure; every failing run must give null (leaks show in the sanitizer build).
template <typename T>
void sweep(const std::function<T*()>& make, const std::function<void(T**)>& release, const char* what) {
    // The bound only stops a runaway loop. A make that allocates five times is expected to fail
    // for fail_at 0 to 4 and to succeed at 5, which ends the sweep.
    for (int fail_at = 0; fail_at < 100; ++fail_at) {
        T* object = nullptr;
        bool failed = false;
        // The captured text is dropped, since only the result matters here. The failure guard
        // lives inside the lambda, so allocation is back to normal before the checks below and
        // before release runs.
        stderr_of([&] {
            AllocationFailure failure(fail_at);
            object = make();
            // Must be read while the guard still exists. It tells whether the chosen allocation
            // was reached at all, not whether make returned null.
            failed = failure.failed();
        });
        // No allocation was refused, so make ran to its end and has to deliver an object.
        // ASSERT_NE leaves sweep only, not the calling test.
        if (!failed) {
            ASSERT_NE(object, nullptr) << what;
            release(&object);
            return;
        }
        EXPECT_EQ(object, nullptr) << what << " failing allocation " << fail_at;
        // An object returned in spite of the failure is already recorded as an error. Releasing it
        // keeps the leak check from adding a second, misleading one.
        if (object) release(&object);
    }
    // Reached only when all 100 runs had an allocation refused, so a complete run was never seen.
    ADD_FAILURE() << what << ": too many allocations";
}

// Builds one boundary graphic. The sub_type decides which member of dim_graphics is filled: 0
// makes a vertical line from (a, 0) to (a, 1), other values store a as an integer id in dim_conic,
// so 17.0 becomes 17. The value a lets a test tell one graphic from another.
dim2_graphic* hatch_graphic(int sub_type, double a) {
    auto g = zeroed<dim2_graphic>(1);
    g->type = 4;
    g->sub_type = sub_type;
    if (sub_type == 0)
        g->dim_graphics.dim_line = {{a, 0.0}, {a, 1.0}};
    else
        g->dim_graphics.dim_conic = static_cast<int32_t>(a);
    g->visible = 'y';
    g->colour = 3;
    g->line_font = 0;
    g->line_density = 2;
    g->line_width = 0.5;
    // Gives the graphic a nested array of its own, so that a deep copy has a second level to
    // duplicate. The printed dump has no line for it.
    g->nsymbols = 1;
    g->term_symbols = zeroed<int32_t>(1);
    return g;
}

// Two boundaries of 2 and 1 graphics, three boundary entities, two hatch lines.
gco_xhatch* make_xhatch() {
    // The caller owns the result and releases it with free_xhatch, which also takes the nested
    // arrays hung on it below.
    gco_xhatch* x = create_xhatch(-1);
    x->hatch_type = 2;
    x->nbnds = 2;
    // Counts per boundary, not indexes. Graphics and entities are stored flat in boundary order,
    // so 2 and 1 mean that boundary 0 has elements 0 and 1 and boundary 1 has element 2. The sum
    // must match ngraphics and nents, both 3.
    x->nbnd_graphics = zeroed<int32_t>(2);
    x->nbnd_graphics[0] = 2;
    x->nbnd_graphics[1] = 1;
    x->ngraphics = 3;
    x->graphics = zeroed<dim2_graphic*>(3);
    x->graphics[0] = hatch_graphic(0, 1.0);
    x->graphics[1] = hatch_graphic(0, 2.0);
    x->graphics[2] = hatch_graphic(2, 17.0);
    x->nents = 3;
    x->ent_list = zeroed<int32_t>(3);
    x->ent_list[0] = 10;
    x->ent_list[1] = 11;
    x->ent_list[2] = 12;
    x->angle = 45.0;
    x->offset = 2.5;
    x->tolerance = 0.01;
    x->nlines = 2;
    x->lines = zeroed<xhatch_line*>(2);
    // Line i runs from (0, i) to (5, i), so the y value identifies the line in later checks.
    for (int i = 0; i < 2; ++i) {
        x->lines[i] = zeroed<xhatch_line>(1);
        *x->lines[i] = {{0.0, double(i)}, {5.0, double(i)}};
    }
    return x;
}

}  // namespace

// ------------------------------------------------------------------ cross-hatch

TEST(CreateXhatch, ByCode) {
    // The code selects the starting hatch_type: -1 gives 1, 0 gives -1, and the unknown code
    // further down gives 0.
    gco_xhatch* x = create_xhatch(-1);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->type, GCO_XHATCH);
    EXPECT_EQ(x->hatch_type, 1);
    EXPECT_EQ(x->nbnds, 0);
    EXPECT_EQ(x->graphics, nullptr);
    // Freeing through the address of the pointer also sets it to null, which lets x be reused for
    // the next record.
    free_xhatch(&x);
    EXPECT_EQ(x, nullptr);
    x = create_xhatch(0);
    EXPECT_EQ(x->hatch_type, -1);
    free_xhatch(&x);
    // An unknown code still gives a cross-hatch (a CST gives null).
    EXPECT_EQ(stderr_of([&] { x = create_xhatch(5); }), bad_create_report("create_xhatch"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->hatch_type, 0);
    free_xhatch(&x);
}

// Different addresses together with equal values show that each level checked was duplicated: the
// count array, the graphics, their terminator symbols and the hatch lines.
TEST(CopyXhatch, DeepCopy) {
    gco_xhatch* source = make_xhatch();
    gco_xhatch* copy = copy_xhatch(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->hatch_type, 2);
    ASSERT_EQ(copy->nbnds, 2);
    EXPECT_NE(copy->nbnd_graphics, source->nbnd_graphics);
    EXPECT_EQ(copy->nbnd_graphics[0], 2);
    ASSERT_EQ(copy->ngraphics, 3);
    EXPECT_NE(copy->graphics[1], source->graphics[1]);
    EXPECT_EQ(copy->graphics[1]->dim_graphics.dim_line.start.x, 2.0);
    EXPECT_EQ(copy->graphics[2]->dim_graphics.dim_conic, 17);
    // Compared by address because the terminator symbols do not appear in the dump, so the text
    // comparison below would not notice a shared array.
    EXPECT_NE(copy->graphics[0]->term_symbols, source->graphics[0]->term_symbols);
    ASSERT_EQ(copy->nents, 3);
    EXPECT_EQ(copy->ent_list[2], 12);
    EXPECT_EQ(copy->angle, 45.0);
    EXPECT_EQ(copy->tolerance, 0.01);
    ASSERT_EQ(copy->nlines, 2);
    EXPECT_NE(copy->lines[1], source->lines[1]);
    EXPECT_EQ(copy->lines[1]->end.y, 1.0);
    std::string source_dump;
    {
        // The block ends this capture before the second one starts. The source has to be dumped
        // now, because it is freed before the copy is printed.
        ProgressCapture capture;
        print_xhatch(source);
        source_dump = capture.text();
    }
    // Freed first on purpose: a pointer still shared with the copy would then be read after its
    // release while the copy is printed.
    free_xhatch(&source);
    ProgressCapture capture;
    print_xhatch(copy);
    EXPECT_EQ(capture.text(), source_dump);
    free_xhatch(&copy);

    // A null record and a null handle both give null without any report. Copying a null sketch,
    // constraint or expression is reported instead.
    gco_xhatch* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_xhatch(&none), nullptr); }), "");
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_xhatch(nullptr), nullptr); }), "");
    free_xhatch(&none);
    // A CST passed as a cross-hatch must be refused by both functions. The refused free has to
    // leave the record intact, because cst still owns it and releases it two checks later.
    gco_cst* cst = create_cst(0);
    auto wrong = reinterpret_cast<gco_xhatch*>(cst);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_xhatch(&wrong), nullptr); }), bad_object_report("copy_xhatch"));
    EXPECT_EQ(stderr_of([&] { free_xhatch(&wrong); }), bad_object_report("free_xhatch"));
    free_cst(&cst);

    source = make_xhatch();
    // The same source serves every run, so a copy that fails halfway must not change or release
    // any part of it.
    sweep<gco_xhatch>([&] { return copy_xhatch(&source); }, free_xhatch, "copy_xhatch");
    free_xhatch(&source);
}

// Pins the whole dump, including spacing. The element index runs on across boundaries: boundary 0
// lists graphics 0 and 1, and boundary 1 continues with 2 instead of starting again at 0. The
// entity part follows the same grouping.
TEST(PrintXhatch, BoundariesGraphicsEntitiesAndLines) {
    gco_xhatch* x = make_xhatch();
    ProgressCapture capture;
    print_xhatch(x);
    EXPECT_EQ(capture.text(),
              "------------- GCO X_HATCH OBJECT STRUCTURE ------------\n"
              "<int>    rd->hatch_type = 2 Steel\n"
              "<int>    rd->nbnds = 2\n"
              "<int>    rd->nbnd_graphics[0] = 2\n"
              "<int>    rd->nbnd_graphics[1] = 1\n"
              "<int>    rd->ngraphics = 3\n"
              "Boundary 0 2 entities\n"
              "<int>    rd->graphics[0]->type = 4 frame\n"
              "<int>    rd->graphics[0]->sub_type = 0 line\n"
              "<double> rd->graphics[0]->dim_graphics.dim_line.start.x = 1.000000\n"
              "<double> rd->graphics[0]->dim_graphics.dim_line.start.y = 0.000000\n"
              "<double> rd->graphics[0]->dim_graphics.dim_line.end.x = 1.000000\n"
              "<double> rd->graphics[0]->dim_graphics.dim_line.end.y = 1.000000\n"
              "<char>   rd->graphics[0]->visible = 'y' visible\n"
              "<int>    rd->graphics[0]->colour = 3\n"
              "<int>    rd->graphics[0]->line_font = 0 unknown style\n"
              "<int>    rd->graphics[0]->line_density = 2 Heavy\n"
              "<double> rd->graphics[0]->line_width = 0.500000\n"
              "<int>    rd->graphics[1]->type = 4 frame\n"
              "<int>    rd->graphics[1]->sub_type = 0 line\n"
              "<double> rd->graphics[1]->dim_graphics.dim_line.start.x = 2.000000\n"
              "<double> rd->graphics[1]->dim_graphics.dim_line.start.y = 0.000000\n"
              "<double> rd->graphics[1]->dim_graphics.dim_line.end.x = 2.000000\n"
              "<double> rd->graphics[1]->dim_graphics.dim_line.end.y = 1.000000\n"
              "<char>   rd->graphics[1]->visible = 'y' visible\n"
              "<int>    rd->graphics[1]->colour = 3\n"
              "<int>    rd->graphics[1]->line_font = 0 unknown style\n"
              "<int>    rd->graphics[1]->line_density = 2 Heavy\n"
              "<double> rd->graphics[1]->line_width = 0.500000\n"
              "Boundary 1 1 entities\n"
              "<int>    rd->graphics[2]->type = 4 frame\n"
              "<int>    rd->graphics[2]->sub_type = 2 conic\n"
              "<int>    rd->graphics[2]->dim_graphics.dim_conic = 17\n"
              "<char>   rd->graphics[2]->visible = 'y' visible\n"
              "<int>    rd->graphics[2]->colour = 3\n"
              "<int>    rd->graphics[2]->line_font = 0 unknown style\n"
              "<int>    rd->graphics[2]->line_density = 2 Heavy\n"
              "<double> rd->graphics[2]->line_width = 0.500000\n"
              "<int>    rd->nents = 3\n"
              "Boundary 0 2 entities\n"
              "<int>    rd->ent_list[0] = 10\n"
              "<int>    rd->ent_list[1] = 11\n"
              "Boundary 1 1 entities\n"
              "<int>    rd->ent_list[2] = 12\n"
              "<double> rd->angle = 45.000000\n"
              "<double> rd->offset = 2.500000\n"
              "<double> rd->tolerance = 0.010000\n"
              "<int>    rd->nlines = 2\n"
              "<double> rd->lines[0]->start.x = 0.000000 \n"
              "<double> rd->lines[0]->start.y = 0.000000 \n"
              "<double> rd->lines[0]->end.x = 5.000000 \n"
              "<double> rd->lines[0]->end.y = 0.000000 \n"
              "<double> rd->lines[1]->start.x = 0.000000 \n"
              "<double> rd->lines[1]->start.y = 1.000000 \n"
              "<double> rd->lines[1]->end.x = 5.000000 \n"
              "<double> rd->lines[1]->end.y = 1.000000 \n"
              "-------------------------------------------------------\n");
    free_xhatch(&x);
}

// Values without a name are printed as unknown with their number kept, and wrong boundary counts
// must not lead the printer past the arrays.
TEST(PrintXhatch, NamesOutsideTablesAndMismatchedCounts) {
    gco_xhatch* x = make_xhatch();
    x->hatch_type = 20;
    x->graphics[0]->type = 11;      // render: not named in a cross-hatch
    x->graphics[1]->sub_type = 4;   // fsol: dumped as an id
    x->graphics[1]->dim_graphics.dim_fsol = 77;
    x->nbnd_graphics[1] = 50;       // more than the graphics and entities that exist
    {
        ProgressCapture capture;
        print_xhatch(x);
        std::string text = capture.text();
        EXPECT_TRUE(has(text, "<int>    rd->hatch_type = 20 unknown\n"));
        EXPECT_TRUE(has(text, "<int>    rd->graphics[0]->type = 11 unknown\n"));
        EXPECT_TRUE(has(text, "<int>    rd->graphics[1]->sub_type = 4 unknown\n"
                              "<int>    rd->graphics[1]->dim_graphics.dim_fsol = 77\n"));
        // Boundary 1 claims 50 elements, but the arrays end at index 2. Index 3 would be the first
        // read out of range, so its absence shows that the printer stops at ngraphics and nents.
        EXPECT_FALSE(has(text, "rd->graphics[3]"));
        EXPECT_FALSE(has(text, "rd->ent_list[3]"));
    }
    // Without graphics no boundary is listed in the graphics part.
    for (int i = 0; i < 3; ++i) free_dim2_graphic(&x->graphics[i]);
    // The graphics go first, then the array that held them. The null pointer and zero count keep
    // free_xhatch from releasing them a second time.
    std::free(x->graphics);
    x->graphics = nullptr;
    x->ngraphics = 0;
    {
        ProgressCapture capture;
        print_xhatch(x);
        // The nents line directly after the ngraphics line proves that no boundary heading came
        // between them. The entity part still lists its boundaries, as it depends on nents.
        EXPECT_TRUE(has(capture.text(), "<int>    rd->ngraphics = 0\n<int>    rd->nents = 3\nBoundary 0 2 entities\n"));
    }
    free_xhatch(&x);
}

// ------------------------------------------------------------------ CST

TEST(CstConstraints, Decoding) {
    // In these cases the hundreds and tens digits each add one vector and a non-zero units digit
    // adds the curve: 111 gives two vectors and a curve, 9 gives a curve alone. The negative code
    // gives neither.
    struct Case { int code; int vectors; bool curve; } cases[] = {
        {111, 2, true}, {110, 2, false}, {9, 0, true},  {100, 1, false}, {0, 0, false},
        {10, 1, false}, {11, 1, true},   {101, 1, true}, {-5, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cst_vector_count(c.code), c.vectors) << c.code;
        EXPECT_EQ(cst_has_curve(c.code), c.curve) << c.code;
    }
}

TEST(CreateCst, ReadsTheDoublesInSequence) {
    // Two numbers per point, the pt_lock_con value and then the constraint code: point 0 has 4 and
    // 110, point 1 has 5 and 1.
    const int32_t pairs[] = {4, 110, 5, 1};
    std::vector<double> values;
    // Each value is its own index plus 0.5, so a field filled from the wrong position shows which
    // double it took.
    for (int i = 0; i < 13; ++i) values.push_back(i + 0.5);
    // Each point needs 3 coordinates, 3 doubles per vector and 1 for a curve. Point 0 with code
    // 110 takes 3 + 6 = 9, point 1 with code 1 takes 3 + 1 = 4, together 13. The array passed to
    // create_cst must hold that many.
    EXPECT_EQ(cst_double_count(2, pairs), 13);
    gco_cst* cst = create_cst(2900, 2, 1, pairs, values.data());
    ASSERT_NE(cst, nullptr);
    EXPECT_EQ(cst->type, GCO_CST);
    ASSERT_EQ(cst->num_points, 2);
    EXPECT_EQ(cst->inv_dir, 1);
    // This refers into the block owned by cst, so it may be used only until free_cst below.
    const cst_point_block& first = cst->cst_pt_blk[0];
    EXPECT_EQ(first.pt_lock_con, 4);
    EXPECT_EQ(first.constraints, 110);
    EXPECT_EQ(first.cst_pt[2], 2.5);
    // Point 0 reads its position from doubles 0 to 2 and its two vectors from 3 to 8. Parts that
    // the constraint code does not ask for stay null, here the curve.
    ASSERT_NE(first.cst_vec, nullptr);
    EXPECT_EQ(first.cst_vec[0].i, 3.5);
    EXPECT_EQ(first.cst_vec[1].k, 8.5);
    EXPECT_EQ(first.cst_crv, nullptr);
    const cst_point_block& second = cst->cst_pt_blk[1];
    // Point 1 starts at double 9, where point 0 ended, and its curve value is the last one, 12.
    EXPECT_EQ(second.cst_pt[0], 9.5);
    EXPECT_EQ(second.cst_vec, nullptr);
    ASSERT_NE(second.cst_crv, nullptr);
    EXPECT_EQ(*second.cst_crv, 12.5);

    gco_cst* copy = copy_cst(&cst);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->cst_pt_blk, cst->cst_pt_blk);
    EXPECT_NE(copy->cst_pt_blk[0].cst_vec, first.cst_vec);
    EXPECT_EQ(copy->cst_pt_blk[0].cst_vec[1].k, 8.5);
    EXPECT_EQ(*copy->cst_pt_blk[1].cst_crv, 12.5);
    {
        ProgressCapture capture;
        print_cst(copy);
        // Printing null adds nothing: the expected text holds one dump only.
        print_cst(nullptr);
        EXPECT_EQ(capture.text(),
                  "------------ GCO CST OBJECT STRUCTURE ------------\n"
                  "<int>\tcst->num_points\t\t= 2\n"
                  "<int>\tcst->inv_dir\t\t= 1\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_pt[0]\t\t= 0.500000\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_pt[1]\t\t= 1.500000\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_pt[2]\t\t= 2.500000\n"
                  "<int>\tcst->cst_pt_blk[0].pt_lock_con\t\t= 4\n"
                  "<int>\tcst->cst_pt_blk[0].constraints\t\t= 110\n"
                  "<int>\t            num_vec_constraints\t\t= 2\n"
                  "<int>\t            num_crv_constraints\t\t= 0\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_vec[0].i\t\t= 3.500000\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_vec[0].j\t\t= 4.500000\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_vec[0].k\t\t= 5.500000\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_vec[1].i\t\t= 6.500000\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_vec[1].j\t\t= 7.500000\n"
                  "<dbl>\tcst->cst_pt_blk[0].cst_vec[1].k\t\t= 8.500000\n"
                  "<dbl>\tcst->cst_pt_blk[1].cst_pt[0]\t\t= 9.500000\n"
                  "<dbl>\tcst->cst_pt_blk[1].cst_pt[1]\t\t= 10.500000\n"
                  "<dbl>\tcst->cst_pt_blk[1].cst_pt[2]\t\t= 11.500000\n"
                  "<int>\tcst->cst_pt_blk[1].pt_lock_con\t\t= 5\n"
                  "<int>\tcst->cst_pt_blk[1].constraints\t\t= 1\n"
                  "<int>\t            num_vec_constraints\t\t= 0\n"
                  "<int>\t            num_crv_constraints\t\t= 1\n"
                  "<dbl>\tcst->cst_pt_blk[1].cst_crv\t\t= 12.500000\n"
                  "---------------------------------------------------\n");
    }
    free_cst(&cst);
    EXPECT_EQ(cst, nullptr);
    // Read after the source is gone, so the copy must hold its own point blocks. It then serves as
    // the source of the copy sweep and is freed last.
    EXPECT_EQ(copy->cst_pt_blk[0].cst_pt[1], 1.5);
    sweep<gco_cst>([&] { return copy_cst(&copy); }, free_cst, "copy_cst");
    sweep<gco_cst>([&] { return create_cst(2900, 2, 1, pairs, values.data()); }, free_cst, "create_cst");
    free_cst(&copy);
}

TEST(CreateCst, BadInput) {
    const int32_t pairs[] = {0, 0};
    // Holds doubles for a single point without constraints. The negative and the oversized count
    // must therefore be refused before the arrays are read.
    const double values[] = {1, 2, 3};
    struct Case { const char* what; int code; int points; const int32_t* pairs; const double* values; std::string report; }
    // 40000 is above 32767, the largest signed 16-bit value. Bad codes and counts give the create
    // report, missing arrays the null pointer report.
    cases[] = {
        {"unknown code", 5, 0, nullptr, nullptr, bad_create_report("create_cst")},
        {"negative count", 2900, -1, pairs, values, bad_create_report("create_cst")},
        {"count beyond 16 bits", 2900, 40000, pairs, values, bad_create_report("create_cst")},
        {"no pairs", 2900, 1, nullptr, values, null_pointer_report("create_cst")},
        {"no doubles", 2900, 1, pairs, nullptr, null_pointer_report("create_cst")},
    };
    for (const auto& c : cases) {
        // Starts as a non-null dummy that is never dereferenced, so the null checked afterwards
        // can only come from the call.
        gco_cst* cst = reinterpret_cast<gco_cst*>(1);
        EXPECT_EQ(stderr_of([&] { cst = create_cst(c.code, c.points, 0, c.pairs, c.values); }), c.report) << c.what;
        EXPECT_EQ(cst, nullptr) << c.what;
    }
    // Both codes give an empty CST without a point block, and copying it must work although there
    // is nothing to duplicate.
    for (int code : {0, -1}) {
        gco_cst* cst = create_cst(code);
        ASSERT_NE(cst, nullptr);
        EXPECT_EQ(cst->num_points, 0);
        EXPECT_EQ(cst->cst_pt_blk, nullptr);
        gco_cst* copy = copy_cst(&cst);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->num_points, 0);
        free_cst(&copy);
        free_cst(&cst);
    }
    gco_cst* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_cst(&none), nullptr); }), "");
    free_cst(&none);
    // free_cst accepts a handle to a null record as well as a null handle.
    free_cst(nullptr);
}

// ------------------------------------------------------------------ sketch

TEST(CreateSketch, ListsAndDefaults) {
    const double plane[9] = {1, 2, 3, 0, 0, 1, 1, 0, 0};
    // The two pair lists share one count and belong together by index: pair 0 is 8 with 11, pair 2
    // is 10 with 13.
    const int32_t l1[] = {5, 6}, l2[] = {7}, first[] = {8, 9, 10}, second[] = {11, 12, 13}, l3[] = {14};
    gco_sketch* sketch = create_sketch(3400, plane, 2, l1, 1, l2, 3, first, second, 1, l3);
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(sketch->type, GCO_SKETCH);
    EXPECT_EQ(sketch->sketch_plane[2], 3.0);
    EXPECT_EQ(sketch->sketch_plane[6], 1.0);
    EXPECT_EQ(sketch->n_id_list_1, 2);
    EXPECT_EQ(sketch->id_list_1[1], 6);
    // The sketch must hold its own arrays, because those passed in belong to the caller and here
    // live on the stack.
    EXPECT_NE(sketch->id_list_1, l1);
    EXPECT_EQ(sketch->id_list_2[0], 7);
    EXPECT_EQ(sketch->n_id_pairs, 3);
    EXPECT_EQ(sketch->id_pairs_first[2], 10);
    EXPECT_EQ(sketch->id_pairs_second[0], 11);
    EXPECT_EQ(sketch->id_list_3[0], 14);

    gco_sketch* copy = copy_sketch(&sketch);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id_pairs_second, sketch->id_pairs_second);
    // The source is released before the copy's values are read, so they cannot come from shared
    // arrays.
    free_sketch(&sketch);
    EXPECT_EQ(sketch, nullptr);
    EXPECT_EQ(copy->id_pairs_second[2], 13);
    EXPECT_EQ(copy->sketch_plane[0], 1.0);
    EXPECT_EQ(copy->n_id_list_3, 1);
    sweep<gco_sketch>([&] { return copy_sketch(&copy); }, free_sketch, "copy_sketch");
    free_sketch(&copy);

    // These codes need no further arguments. Elements 3 and 7 of the default plane are 1, and the
    // copy must keep an empty list as null.
    for (int code : {0, -1}) {
        sketch = create_sketch(code);
        ASSERT_NE(sketch, nullptr);
        EXPECT_EQ(sketch->sketch_plane[3], 1.0);
        EXPECT_EQ(sketch->sketch_plane[7], 1.0);
        EXPECT_EQ(sketch->n_id_pairs, 0);
        EXPECT_EQ(sketch->id_list_1, nullptr);
        copy = copy_sketch(&sketch);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->id_list_1, nullptr);
        free_sketch(&copy);
        free_sketch(&sketch);
    }
}

TEST(CreateSketch, BadInput) {
    const double plane[9] = {};
    const int32_t ids[] = {1};
    gco_sketch* sketch = nullptr;
    // An unknown code is reported but still gives a usable default sketch that the caller has to
    // free. Bad arguments with the valid code 3400 give null instead.
    EXPECT_EQ(stderr_of([&] { sketch = create_sketch(3401); }), bad_create_report("create_sketch"));
    ASSERT_NE(sketch, nullptr);   // the empty sketch
    EXPECT_EQ(sketch->sketch_plane[3], 1.0);
    free_sketch(&sketch);
    // Each case breaks one argument. The lists not named here are passed empty, and the first pair
    // array is always present, so in the pairs case only the second one is missing.
    struct Case { const char* what; const double* plane; int n1; const int32_t* l1; int npairs; const int32_t* second; std::string report; }
    cases[] = {
        {"no plane", nullptr, 0, nullptr, 0, nullptr, null_pointer_report("create_sketch")},
        {"list without array", plane, 1, nullptr, 0, nullptr, null_pointer_report("create_sketch")},
        {"pairs without second array", plane, 0, nullptr, 1, nullptr, null_pointer_report("create_sketch")},
        {"negative count", plane, -1, ids, 0, nullptr, bad_create_report("create_sketch")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stderr_of([&] {
                      sketch = create_sketch(3400, c.plane, c.n1, c.l1, 0, nullptr, c.npairs, ids, c.second, 0, nullptr);
                  }),
                  c.report)
            << c.what;
        EXPECT_EQ(sketch, nullptr) << c.what;
    }
    gco_sketch* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_sketch(&none), nullptr); }), bad_object_report("copy_sketch"));
    // An expression stands in as a record of the wrong type. free_sketch must refuse it and leave
    // it alive, since it is released through its own pointer at the end.
    gco_expression* expression = create_expression(0);
    auto wrong = reinterpret_cast<gco_sketch*>(expression);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_sketch(&wrong), nullptr); }), bad_object_report("copy_sketch"));
    EXPECT_EQ(stderr_of([&] { free_sketch(&wrong); }), bad_object_report("free_sketch"));
    void* held = expression;
    free_named_record(&held);
}

// ------------------------------------------------------------------ constraint

TEST(CreateConstraint, GeometryRecordsAreCopied) {
    const double p1[3] = {1, 2, 3}, p2[3] = {4, 5, 6};
    // The arguments after the code are the entity id, three geometry codes, the point and the
    // value. The numbers differ between the records, so a mix-up would show.
    constraint_geometry* records[2] = {create_constraint_geometry(3500, 21, 1, 2, 3, p1, 0.5),
                                       create_constraint_geometry(3500, 22, 4, 5, 6, p2, 1.5)};
    ASSERT_NE(records[0], nullptr);
    EXPECT_EQ(records[0]->entity_id, 21);
    EXPECT_EQ(records[0]->geometry_code_3, 3);
    EXPECT_EQ(records[0]->geometry_point[1], 2.0);
    EXPECT_EQ(records[0]->geometry_value, 0.5);
    gco_constraint* constraint = create_gco_constraint(3500, 7, 2, records);
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(constraint->type, GCO_CONSTRAINT);
    EXPECT_EQ(constraint->constraint_type, 7);
    ASSERT_EQ(constraint->ngeometry, 2);
    // The constraint copies the records, so the caller keeps its own and may free them straight
    // away, as happens below.
    EXPECT_NE(constraint->geometry[1], records[1]);
    EXPECT_EQ(constraint->geometry[1]->entity_id, 22);
    EXPECT_EQ(constraint->geometry[1]->geometry_point[2], 6.0);
    free_constraint_geometry(&records[0]);
    free_constraint_geometry(&records[1]);
    EXPECT_EQ(records[0], nullptr);

    gco_constraint* copy = copy_constraint(&constraint);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->geometry[0], constraint->geometry[0]);
    // From here only the copy is left, and its records must still hold the values first given to
    // the freed originals.
    free_constraint(&constraint);
    EXPECT_EQ(constraint, nullptr);
    EXPECT_EQ(copy->geometry[0]->geometry_value, 0.5);
    EXPECT_EQ(copy->geometry[1]->geometry_code_1, 4);
    sweep<gco_constraint>([&] { return copy_constraint(&copy); }, free_constraint, "copy_constraint");
    free_constraint(&copy);

    for (int code : {0, -1}) {
        constraint = create_gco_constraint(code);
        ASSERT_NE(constraint, nullptr);
        EXPECT_EQ(constraint->ngeometry, 0);
        EXPECT_EQ(constraint->geometry, nullptr);
        free_constraint(&constraint);
        constraint_geometry* record = create_constraint_geometry(code);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->entity_id, 0);
        EXPECT_EQ(record->geometry_point[0], 0.0);
        free_constraint_geometry(&record);
    }
}

TEST(CreateConstraint, BadInput) {
    // An array whose only entry is null. The entry itself must be checked as well as the array
    // pointer, and both faults give the same report.
    constraint_geometry* one[1] = {nullptr};
    gco_constraint* constraint = nullptr;
    EXPECT_EQ(stderr_of([&] { constraint = create_gco_constraint(3500, 1, 2, nullptr); }),
              null_pointer_report("create_gco_constraint"));
    EXPECT_EQ(constraint, nullptr);
    EXPECT_EQ(stderr_of([&] { constraint = create_gco_constraint(3500, 1, 1, one); }),
              null_pointer_report("create_gco_constraint"));
    EXPECT_EQ(constraint, nullptr);
    EXPECT_EQ(stderr_of([&] { constraint = create_gco_constraint(3500, 1, -2, one); }),
              bad_create_report("create_gco_constraint"));
    EXPECT_EQ(constraint, nullptr);
    // Here and for the geometry record below, an unknown code gives a report plus an empty record
    // that must be freed, while bad arguments give null.
    EXPECT_EQ(stderr_of([&] { constraint = create_gco_constraint(3501); }), bad_create_report("create_gco_constraint"));
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(constraint->ngeometry, 0);
    free_constraint(&constraint);
    constraint_geometry* record = nullptr;
    EXPECT_EQ(stderr_of([&] { record = create_constraint_geometry(3500, 1, 2, 3, 4, nullptr, 1.0); }),
              null_pointer_report("create_constraint_geometry"));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(stderr_of([&] { record = create_constraint_geometry(9); }), bad_create_report("create_constraint_geometry"));
    ASSERT_NE(record, nullptr);
    free_constraint_geometry(&record);
    gco_constraint* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_constraint(&none), nullptr); }), bad_object_report("copy_constraint"));
    free_constraint(&none);
}

// ------------------------------------------------------------------ expression

TEST(CreateExpression, TextAndValues) {
    gco_expression* e = create_expression(3600, 3, "L1 * 2", 1.0, 2.0, 3.0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, GCO_EXPRESSION);
    EXPECT_EQ(e->expression_code, 3);
    EXPECT_STREQ(e->expression_text, "L1 * 2");
    EXPECT_EQ(e->expression_values[2], 3.0);
    gco_expression* copy = copy_expression(&e);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->expression_text, e->expression_text);
    EXPECT_STREQ(copy->expression_text, "L1 * 2");
    EXPECT_EQ(copy->expression_values[1], 2.0);
    // free_named_record works on an untyped handle, so the record goes through a void pointer.
    // Only held is set to null; e keeps the old address and must be assigned again before its next
    // use.
    void* held = e;
    free_named_record(&held);
    EXPECT_EQ(held, nullptr);
    held = copy;
    free_named_record(&held);

    // An expression without text cannot be copied.
    e = create_expression(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->expression_text, nullptr);
    // The report names create_expression, not copy_expression: the missing text is reported under
    // the create function's name even when copying.
    EXPECT_EQ(stderr_of([&] { copy = copy_expression(&e); }), null_pointer_report("create_expression"));
    EXPECT_EQ(copy, nullptr);
    held = e;
    free_named_record(&held);

    EXPECT_EQ(stderr_of([&] { e = create_expression(3600, 1, nullptr, 0.0, 0.0, 0.0); }),
              null_pointer_report("create_expression"));
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(stderr_of([&] { e = create_expression(7); }), bad_create_report("create_expression"));
    ASSERT_NE(e, nullptr);
    held = e;
    free_named_record(&held);
    gco_expression* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_expression(&none), nullptr); }), bad_object_report("copy_expression"));
    sweep<gco_expression>([] { return create_expression(3600, 1, "X", 0.0, 0.0, 0.0); },
                          [](gco_expression** h) {
                              void* object = *h;
                              free_named_record(&object);
                              *h = nullptr;
                          },
                          "create_expression");
}

// ------------------------------------------------------------------ dispatch

TEST(SketchKinds, DispatchByType) {
    const double plane[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t ids[] = {3};
    // One point with constraint code 100 has one vector, so it needs 3 + 3 = 6 doubles, exactly
    // the size of values.
    const int32_t pairs[] = {0, 100};
    const double values[] = {1, 2, 3, 4, 5, 6};
    const double point[3] = {0, 0, 0};
    constraint_geometry* record = create_constraint_geometry(3500, 1, 0, 0, 0, point, 0.0);
    struct Case { int type; void* object; const char* dump_head; } cases[] = {
        {GCO_XHATCH, make_xhatch(), "------------- GCO X_HATCH OBJECT STRUCTURE"},
        {GCO_CST, create_cst(2900, 1, 0, pairs, values), "------------ GCO CST OBJECT STRUCTURE"},
        {GCO_CONSTRAINT, create_gco_constraint(3500, 1, 1, &record), nullptr},
        {GCO_SKETCH, create_sketch(3400, plane, 1, ids, 0, nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr},
        {GCO_EXPRESSION, create_expression(3600, 1, "A+B", 0.0, 0.0, 0.0), nullptr},
    };
    // Can go before the loop, because the constraint in the table holds its own copy of the
    // record.
    free_constraint_geometry(&record);
    for (auto& c : cases) {
        // The slot takes over the object from the table, and free_gco_entity releases it below, so
        // c.object must not be used after that. The type in the header is what the generic
        // functions choose by.
        gco_data source{1, 0, create_entity_header(601, c.type), nullptr, nullptr, c.object};
        gco_data target{-1, -1, nullptr, nullptr, nullptr, nullptr};
        // The target starts with neither header nor entity, so what is printed and freed later
        // comes from this call. Zero means success.
        EXPECT_EQ(copy_gco_entity(&source, 0, &target, 0), 0) << c.type;
        ASSERT_NE(target.entity, nullptr) << c.type;
        EXPECT_NE(target.entity, source.entity);
        {
            ProgressCapture capture;
            print_gco_data(&target);
            std::string text = capture.text();
            // In the second branch, find and rfind agree when the word occurs once or not at all.
            // A dump of the entity itself would bring a second occurrence and make the positions
            // differ.
            if (c.dump_head)
                EXPECT_TRUE(has(text, c.dump_head)) << c.type;
            else  // no dump of its own: the slot lines and the header only
                EXPECT_EQ(text.find("STRUCTURE"), text.rfind("STRUCTURE")) << c.type;
        }
        free_gco_entity(&source, 0);
        free_gco_entity(&target, 0);
        EXPECT_EQ(source.entity, nullptr) << c.type;
        EXPECT_EQ(target.entity, nullptr) << c.type;
        // The headers are released separately from the entities, for the source and the target
        // alike.
        free_entity_header(&source.header);
        free_entity_header(&target.header);
    }
}
