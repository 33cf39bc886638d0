// B-rep and open solid object: creation, dump and release.
#include "gco/objects/brep_solid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"

namespace {

const std::string bad_create = "BAD ARGUMENT SENT TO CREATELIB";
const std::string no_memory = "MALLOC / REALLOC RETURNED A NULL POINTER";
const std::string null_pointer = "NULL POINTER";

template <typename F>
std::string dump_of(F&& f) {
    ProgressCapture capture;
    f();
    return capture.text();
}

}   // namespace

TEST(Brep, TwoShellsKeepTheirFacesInShellOrder) {
    const int32_t nfaces[2] = {3, 4};
    const int32_t faceid[7] = {10, 11, 12, 20, 21, 22, 23};
    gco_brep* brep = create_bsolid(2400, 1, 2, nfaces, faceid);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(brep->gco_type, GCO_BREP);
    EXPECT_EQ(brep->complet, 1);
    EXPECT_EQ(brep->nshells, 2);
    EXPECT_EQ(std::vector<int32_t>(brep->nfaces, brep->nfaces + 2), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(std::vector<int32_t>(brep->faceid, brep->faceid + 7), std::vector<int32_t>(faceid, faceid + 7));
    EXPECT_NE(brep->faceid, faceid);

    std::string expected =
        "----------- GCO BREP OBJECT STRUCTURE -----------\n"
        "<int>   brep->complet  = 1\n"
        "<int>   brep->nshells  = 2\n"
        "<int>   brep->nfaces[0]  = 3\n"
        "<int>   brep->nfaces[1]  = 4\n";
    for (int i = 0; i < 7; ++i)
        expected += "<int>   brep->faceid[  " + std::to_string(i) + "]  = " + std::to_string(faceid[i]) + "\n";
    expected += std::string(49, '-') + "\n";
    EXPECT_EQ(dump_of([&] { print_brep(brep); }), expected);
    EXPECT_EQ(dump_of([] { print_brep(nullptr); }), "");
    free_bsolid(&brep);
    EXPECT_EQ(brep, nullptr);
    free_bsolid(&brep);   // an empty holder is left alone
}

TEST(Brep, EmptyForms) {
    for (int code : {0, -1}) {
        gco_brep* brep = create_bsolid(code);
        ASSERT_NE(brep, nullptr);
        EXPECT_EQ(brep->gco_type, GCO_BREP);
        EXPECT_EQ(brep->nshells, 0);
        EXPECT_EQ(brep->nfaces, nullptr);
        EXPECT_EQ(brep->faceid, nullptr);
        free_bsolid(&brep);
    }
    gco_brep* none = create_bsolid(2400, 0, 0, static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->nshells, 0);
    EXPECT_EQ(none->faceid, nullptr);
    free_bsolid(&none);
    for (int code : {5, -2, 2401}) {
        gco_brep* bad = nullptr;
        EXPECT_EQ(stdout_of([&] { bad = create_bsolid(code); }), gco_report(2, "create_bsolid", bad_create)) << code;
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->nshells, 0);
        free_bsolid(&bad);
    }
}

TEST(Brep, BadCountsAndNullArraysGiveNull) {
    const int32_t good[2] = {1, 1};
    const int32_t negative[2] = {1, -1};
    const int32_t huge[2] = {INT32_MAX, INT32_MAX};
    const int32_t ids[2] = {5, 6};
    const int32_t* none = nullptr;
    struct Case {
        const char* name;
        std::function<gco_brep*()> create;
        std::string report;
    } cases[] = {
        {"negative shells", [&] { return create_bsolid(2400, 0, -1, good, ids); }, gco_report(2, "create_bsolid", bad_create)},
        {"negative face count", [&] { return create_bsolid(2400, 0, 2, negative, ids); },
         gco_report(2, "create_bsolid", bad_create)},
        {"total past 32 bits", [&] { return create_bsolid(2400, 0, 2, huge, ids); },
         gco_report(2, "create_bsolid", bad_create)},
        {"null counts", [&] { return create_bsolid(2400, 0, 2, none, ids); }, gco_report(7, "create_bsolid", null_pointer)},
        {"null face ids", [&] { return create_bsolid(2400, 0, 2, good, none); },
         gco_report(7, "create_bsolid", null_pointer)},
    };
    for (auto& c : cases) {
        gco_brep* brep = reinterpret_cast<gco_brep*>(1);
        EXPECT_EQ(stdout_of([&] { brep = c.create(); }), c.report) << c.name;
        EXPECT_EQ(brep, nullptr) << c.name;
    }
}

TEST(Brep, FailedAllocationsAreReportedAndLeakNothing) {
    const int32_t nfaces[2] = {3, 4};
    const int32_t faceid[7] = {10, 11, 12, 20, 21, 22, 23};
    for (int fail_at = 0; fail_at < 5; ++fail_at) {
        gco_brep* brep = nullptr;
        bool failed = false;
        std::string out = stdout_of([&] {
            AllocationFailure failure(fail_at);
            brep = create_bsolid(2400, 0, 2, nfaces, faceid);
            failed = failure.failed();
        });
        if (!failed) {
            ASSERT_NE(brep, nullptr);
            free_bsolid(&brep);
            break;
        }
        EXPECT_EQ(brep, nullptr) << fail_at;
        EXPECT_EQ(out, gco_report(6, "create_bsolid", no_memory)) << fail_at;
    }
}
