// Contour records: empty and filled creation, deep copies without shared
// pointers, missing sources, failed allocations.
#include "gco/objects/contours.h"

#include <gtest/gtest.h>

#include <string>

#include "gco/gco_error.h"
#include "gco/gco_test_support.h"

namespace {

const double frame9[9] = {1, 2, 3, 1, 0, 0, 0, 1, 0};

// A domain of n curves with ids base+i, values 0.5*i and texts "e<i>".
cont_dom* make_domain(int n, int base) {
    // For n = 3 and base = 10 this gives ids 10, 11, 12, values 0, 0.5, 1 and texts e0, e1, e2.
    // The values differ by position, so a swapped or shifted copy shows up.
    std::vector<int32_t> ids;
    std::vector<double> values;
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
        ids.push_back(base + i);
        values.push_back(0.5 * i);
        texts.push_back("e" + std::to_string(i));
    }
    // The pointers are collected only once texts is complete. Growing that vector can move its
    // strings, and pointers taken earlier would then dangle.
    std::vector<const char*> exprs;
    for (const std::string& text : texts) exprs.push_back(text.c_str());
    // The local vectors end with this call, so the record has to hold copies of the ids, values
    // and texts.
    return create_cont_dom(2600, n, ids.data(), values.data(), exprs.data());
}

}  // namespace

// Codes 0 and -1 ignore the remaining arguments: a count of 3 with null arrays still gives a count
// of 0, and the flag 5 passed for a solution is stored as 0.
TEST(ContourRecords, EmptyCodesGiveEmptyRecords) {
    for (int code : {0, -1}) {
        cont_dom* dom = create_cont_dom(code, 3, nullptr, nullptr, nullptr);
        ASSERT_NE(dom, nullptr);
        EXPECT_EQ(dom->curve_count, 0);
        EXPECT_EQ(dom->curves, nullptr);
        free_cont_dom(&dom);
        EXPECT_EQ(dom, nullptr);

        cont_sol* sol = create_cont_sol(code, 2, nullptr, 5);
        ASSERT_NE(sol, nullptr);
        EXPECT_EQ(sol->ndoms, 0);
        EXPECT_EQ(sol->flag, 0);
        free_cont_sol(&sol);

        cont_def* def = create_cont_def(code);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->nsols, 0);
        EXPECT_EQ(def->sols, nullptr);
        // An empty definition has an all-zero frame, not an identity one.
        for (double v : def->frame) EXPECT_EQ(v, 0.0);
        free_cont_def(&def);
    }
}

TEST(ContourRecords, BadCodesReportAndGiveEmptyRecords) {
    // Compared as 16-bit values: 2600 + 65536 is 2600 again.
    const struct {
        // The last row passes 68136, whose low 16 bits are 2600, so it is accepted without a
        // report.
        int code;
        bool reported;
    } rows[] = {{-2, true}, {1, true}, {2601, true}, {2600 + 65536, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        cont_def* def = nullptr;
        // The frame is needed for the row that counts as 2600, since a filled definition without a
        // frame is refused. Null solutions are fine there because their count is 0.
        std::string out = stderr_of([&] { def = create_cont_def(row.code, 0, nullptr, frame9); });
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(out, row.reported ? gco_report(2, "create_cont_def", bad_create) : "");
        free_cont_def(&def);

        cont_dom* dom = nullptr;
        out = stderr_of([&] { dom = create_cont_dom(row.code); });
        ASSERT_NE(dom, nullptr);
        EXPECT_EQ(out, row.reported ? gco_report(2, "create_cont_dom", bad_create) : "");
        free_cont_dom(&dom);

        cont_sol* sol = nullptr;
        out = stderr_of([&] { sol = create_cont_sol(row.code); });
        ASSERT_NE(sol, nullptr);
        EXPECT_EQ(out, row.reported ? gco_report(2, "create_cont_sol", bad_create) : "");
        free_cont_sol(&sol);
    }
}

// Domains are copied into a solution, and the solution is copied into a definition, so the domains
// checked here are copies of copies. Each level is compared for equal content at a different
// address.
TEST(ContourRecords, ThreeLevelDeepCopySharesNothing) {
    cont_dom* d1 = make_domain(3, 10);
    cont_dom* d2 = make_domain(4, 20);
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    const cont_dom* doms[2] = {d1, d2};
    cont_sol* sol = create_cont_sol(2600, 2, doms, 1);
    ASSERT_NE(sol, nullptr);
    const cont_sol* sols[1] = {sol};
    cont_def* def = create_cont_def(2600, 1, sols, frame9);
    ASSERT_NE(def, nullptr);

    ASSERT_EQ(def->nsols, 1);
    const cont_sol* copy_sol = def->sols[0];
    EXPECT_NE(copy_sol, sol);
    EXPECT_EQ(copy_sol->flag, 1);
    ASSERT_EQ(copy_sol->ndoms, 2);
    for (int d = 0; d < 2; ++d) {
        const cont_dom* source = doms[d];
        const cont_dom* copy = copy_sol->doms[d];
        EXPECT_NE(copy, source);
        ASSERT_EQ(copy->curve_count, source->curve_count);
        EXPECT_NE(copy->curves, source->curves);
        EXPECT_NE(copy->curve_values, source->curve_values);
        EXPECT_NE(copy->curve_exprs, source->curve_exprs);
        for (int i = 0; i < copy->curve_count; ++i) {
            EXPECT_EQ(copy->curves[i], source->curves[i]);
            EXPECT_EQ(copy->curve_values[i], source->curve_values[i]);
            EXPECT_STREQ(copy->curve_exprs[i], source->curve_exprs[i]);
            // The array of texts and each text in it must both be new; copying just the array
            // would leave the strings shared.
            EXPECT_NE(copy->curve_exprs[i], source->curve_exprs[i]);
        }
    }
    for (int i = 0; i < 9; ++i) EXPECT_EQ(def->frame[i], frame9[i]);

    // The templates can go first: the definition owns its own levels.
    free_cont_sol(&sol);
    free_cont_dom(&d1);
    free_cont_dom(&d2);
    // The second domain was built from base 20, so its fourth curve is 20 + 3 = 23. Reading it
    // after the sources are gone would touch freed memory if any level were shared.
    EXPECT_EQ(def->sols[0]->doms[1]->curves[3], 23);
    free_cont_def(&def);
    EXPECT_EQ(def, nullptr);
}

TEST(ContourRecords, DomainOfNoCurvesHasNoArrays) {
    cont_dom* dom = create_cont_dom(2600, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(dom, nullptr);
    EXPECT_EQ(dom->curve_count, 0);
    EXPECT_EQ(dom->curves, nullptr);
    EXPECT_EQ(dom->curve_values, nullptr);
    EXPECT_EQ(dom->curve_exprs, nullptr);
    free_cont_dom(&dom);

    // A negative count is stored as given and gives no arrays either.
    dom = create_cont_dom(2600, -4, nullptr, nullptr, nullptr);
    ASSERT_NE(dom, nullptr);
    EXPECT_EQ(dom->curve_count, -4);
    EXPECT_EQ(dom->curves, nullptr);
    // Freeing has to cope with the stored -4 and null arrays.
    free_cont_dom(&dom);
}

// With a count above zero all three arrays are required. Each row leaves out one of them, so every
// check is reached on its own.
TEST(ContourRecords, MissingSourcesReportNullPointer) {
    const int32_t ids[2] = {1, 2};
    const double values[2] = {0, 0};
    const char* exprs[2] = {"0.0", nullptr};
    struct Case {
        const char* what;
        const int32_t* ids;
        const double* values;
        const char* const* exprs;
    } cases[] = {{"ids", nullptr, values, exprs}, {"values", ids, nullptr, exprs}, {"texts", ids, values, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker value is never used as an object; it shows that the failing call really
        // returned null.
        cont_dom* dom = reinterpret_cast<cont_dom*>(1);
        std::string out = stderr_of([&] { dom = create_cont_dom(2600, 2, c.ids, c.values, c.exprs); });
        EXPECT_EQ(dom, nullptr);
        EXPECT_EQ(out, gco_report(7, "create_cont_dom", null_pointer));
    }

    // A null text inside the array stays null.
    cont_dom* dom = create_cont_dom(2600, 2, ids, values, exprs);
    ASSERT_NE(dom, nullptr);
    EXPECT_STREQ(dom->curve_exprs[0], "0.0");
    EXPECT_EQ(dom->curve_exprs[1], nullptr);

    cont_def* def = reinterpret_cast<cont_def*>(1);
    // The frame is required even when there are no solutions to copy.
    std::string out = stderr_of([&] { def = create_cont_def(2600, 0, nullptr, nullptr); });
    EXPECT_EQ(def, nullptr);
    EXPECT_EQ(out, gco_report(7, "create_cont_def", null_pointer));

    // One null domain makes the whole solution fail, unlike a null text, which is kept as null.
    // The valid domain beside it still belongs to the caller and is freed below.
    const cont_dom* doms[2] = {dom, nullptr};
    cont_sol* sol = reinterpret_cast<cont_sol*>(1);
    out = stderr_of([&] { sol = create_cont_sol(2600, 2, doms, 1); });
    EXPECT_EQ(sol, nullptr);
    EXPECT_EQ(out, gco_report(7, "create_cont_sol", null_pointer));
    free_cont_dom(&dom);
}

// Two kinds of empty are accepted: no holder at all, and a holder that contains null. Other tests
// here rely on the second after a failed creation.
TEST(ContourRecords, FreeAcceptsEmptyHolders) {
    free_cont_dom(nullptr);
    free_cont_sol(nullptr);
    free_cont_def(nullptr);
    cont_def* def = nullptr;
    free_cont_def(&def);
    EXPECT_EQ(def, nullptr);
}

// The source records are built before any failure is set up, so the failure point counts only the
// allocations of create_cont_def, including those for the nested copies.
TEST(ContourRecords, EveryFailedAllocationGivesNullWithoutLeaks) {
    cont_dom* d1 = make_domain(2, 1);
    const cont_dom* doms[1] = {d1};
    cont_sol* sol = create_cont_sol(2600, 1, doms, 1);
    const cont_sol* sols[1] = {sol};
    // Walk the failure point over every allocation of a full copy.
    bool reached_end = false;
    for (int fail_at = 0; fail_at < 50 && !reached_end; ++fail_at) {
        SCOPED_TRACE(fail_at);
        cont_def* def = nullptr;
        bool failed = false;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            def = create_cont_def(2600, 1, sols, frame9);
            // Taken while the failure object still exists; it ends with the lambda.
            failed = failure.failed();
        });
        if (!failed) {
            ASSERT_NE(def, nullptr);
            reached_end = true;
        } else {
            EXPECT_EQ(def, nullptr);
            // Searches for the message text alone, so the test does not depend on which function
            // of the nested copy reports it.
            EXPECT_NE(out.find("MALLOC / REALLOC RETURNED A NULL POINTER"), std::string::npos);
        }
        // Runs in failing rounds too, where def is null and nothing is released.
        free_cont_def(&def);
    }
    // Without this check, a loop in which all 50 rounds failed would pass without ever seeing a
    // complete copy.
    EXPECT_TRUE(reached_end);
    free_cont_sol(&sol);
    free_cont_dom(&d1);
}
