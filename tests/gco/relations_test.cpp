/*
 * Checks how relation lists are created, copied and freed, comparing rows, counts and the exact
 * text reported on stderr. Valid lists go through one row checker and are then freed by the test
 * that made them. Refused calls run inside a stderr capture and must give null. Two allocation
 * failures separate the loss of the list itself, which gives null, from the loss of its rows,
 * which gives an empty list.
 */
#include "gco/relations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco_test_support.h"

namespace {

struct Row {
    char kind;
    int value1;
    int value2;
};

// An empty list must have a null rows pointer as well as a zero count. The ASSERT lines leave only
// this helper, not the calling test, and keep the loop from reading rows that are not there.
void expect_rows(const gco_relations* list, const std::vector<Row>& rows, const char* what) {
    ASSERT_NE(list, nullptr) << what;
    ASSERT_EQ(list->num_relations, static_cast<int>(rows.size())) << what;
    if (rows.empty()) {
        EXPECT_EQ(list->rows, nullptr) << what;
        return;
    }
    ASSERT_NE(list->rows, nullptr) << what;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(list->rows[i].rel_kind, rows[i].kind) << what << " row " << i;
        EXPECT_EQ(list->rows[i].rel_value1, rows[i].value1) << what << " row " << i;
        EXPECT_EQ(list->rows[i].rel_value2, rows[i].value2) << what << " row " << i;
    }
}

// This is built during static initialisation, so gco_report has to work before main starts.
const std::string bad_create_relations = gco_report(2, "create_relations", "BAD ARGUMENT SENT TO CREATELIB");

}  // namespace

TEST(CreateRelations, ByCreationCode) {
    const int32_t values[] = {10, 20, 30};
    const gco_relation source[] = {{'x', 1, 2}, {'y', -3, 4}};
    // The lists are created while the table is built. Zero and negative counts both give an empty
    // list, and with code 1703 and count -1 even a null value array is accepted, since there is
    // nothing to read from it.
    struct Case { const char* what; gco_relations* list; std::vector<Row> rows; } cases[] = {
        {"code 0", create_relations(0), {}},
        {"code -1", create_relations(-1), {}},
        {"1700 two rows", create_relations(1700, 2, 5, 'a', 6, 7, 'b', 8), {{'a', 5, 6}, {'b', 7, 8}}},
        {"1700 count 0", create_relations(1700, 0), {}},
        {"1700 negative count", create_relations(1700, -4), {}},
        {"1701 copies rows", create_relations(1701, 2, source), {{'x', 1, 2}, {'y', -3, 4}}},
        {"1703 shared value and kind", create_relations(1703, 3, 7, 'r', values), {{'r', 7, 10}, {'r', 7, 20}, {'r', 7, 30}}},
        {"1703 count 0", create_relations(1703, 0, 7, 'r', values), {}},
        {"1703 negative count", create_relations(1703, -1, 7, 'r', nullptr), {}},
    };
    for (auto& c : cases) {
        expect_rows(c.list, c.rows, c.what);
        free_relations(&c.list);
        EXPECT_EQ(c.list, nullptr);
    }
}

TEST(CreateRelations, RefusedCodesCountsAndSources) {
    struct Case { const char* what; int code; int count; std::string report; } cases[] = {
        {"code -2", -2, 1, bad_create_relations},
        {"code 1702", 1702, 1, bad_create_relations},
        {"code 600", 600, 1, bad_create_relations},
        {"1701 count beyond 16 bits", 1701, 40000, bad_create_relations},
        {"1703 count beyond 16 bits", 1703, 32768, bad_create_relations},
        {"1701 without rows", 1701, 2, gco_report(7, "create_relations", "NULL POINTER")},
    };
    for (const auto& c : cases) {
        gco_relations* list = reinterpret_cast<gco_relations*>(1);
        std::string out = stderr_of([&] {
            // Code 1703 takes a shared value and kind before its array, so it needs a call of its
            // own. The null sources also show that the count is checked first: 40000 without rows
            // gives report 2, not 7.
            list = c.code == 1703 ? create_relations(c.code, c.count, 1, 'r', nullptr)
                                  : create_relations(c.code, c.count, nullptr);
        });
        EXPECT_EQ(list, nullptr) << c.what;
        EXPECT_EQ(out, c.report) << c.what;
    }
    const int32_t values[] = {1};
    gco_relations* list = nullptr;
    EXPECT_EQ(stderr_of([&] { list = create_relations(1703, 2, 1, 'r', nullptr); }),
              gco_report(7, "create_relations", "NULL POINTER"));
    EXPECT_EQ(list, nullptr);
    list = create_relations(1703, 1, 1, 'r', values);
    expect_rows(list, {{'r', 1, 1}}, "one row");
    free_relations(&list);

    // The largest count a 16-bit list holds is accepted.
    std::vector<gco_relation> many(32767, gco_relation{'m', 1, 2});
    // 32767 is the top of a signed 16-bit count; the refused 32768 above is one more. The last row
    // is read to show that the whole array was copied.
    list = create_relations(1701, 32767, many.data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->num_relations, 32767);
    EXPECT_EQ(list->rows[32766].rel_kind, 'm');
    free_relations(&list);
}

TEST(CreateRelations, NoMemory) {
    gco_relations* list = nullptr;
    std::string out = stderr_of([&] {
        AllocationFailure failure(0);
        list = create_relations(1700, 1, 1, 'a', 2);
    });
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(out, gco_report(6, "create_relations", "MALLOC / REALLOC RETURNED A NULL POINTER"));

    // The rows cannot be had: the list comes back empty, never with a count and no rows.
    out = stderr_of([&] {
        // Allocation 0 is the list and allocation 1 its rows. The list survives the second
        // failure, so the caller still has to free it.
        AllocationFailure failure(1);
        list = create_relations(1700, 2, 1, 'a', 2, 3, 'b', 4);
    });
    EXPECT_EQ(out, gco_report(6, "create_relations", "MALLOC / REALLOC RETURNED A NULL POINTER"));
    expect_rows(list, {}, "rows failed");
    free_relations(&list);
}

TEST(CopyRelations, CopiesRowsOrGivesAnEmptyList) {
    gco_relations* source = create_relations(1700, 2, 5, 'a', 6, 7, 'b', 8);
    gco_relations* copy = copy_relations(&source);
    expect_rows(copy, {{'a', 5, 6}, {'b', 7, 8}}, "copy");
    EXPECT_NE(copy->rows, source->rows);
    free_relations(&copy);
    free_relations(&source);

    // This list lives on the stack and claims two rows without having them. The copy must not
    // trust the count, and only the copy is freed.
    gco_relations no_rows{2, nullptr};
    gco_relations* held = &no_rows;
    copy = copy_relations(&held);
    expect_rows(copy, {}, "count 2 without rows");
    free_relations(&copy);
}

TEST(RelationHolders, EmptyHoldersReportCode1) {
    gco_relations* empty = nullptr;
    gco_relations* result = reinterpret_cast<gco_relations*>(1);
    EXPECT_EQ(stderr_of([&] { result = copy_relations(&empty); }), gco_report(1, "copy_relations", "BAD OBJECT TYPE"));
    EXPECT_EQ(result, nullptr);
    // Unlike a null vertex holder in the topology tests, an empty holder here is expected to be
    // reported, and so is a null address of a holder.
    EXPECT_EQ(stderr_of([&] { free_relations(&empty); }), gco_report(1, "free_relations", "BAD OBJECT TYPE"));
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(stderr_of([&] { free_relations(nullptr); }), gco_report(1, "free_relations", "BAD OBJECT TYPE"));
}
