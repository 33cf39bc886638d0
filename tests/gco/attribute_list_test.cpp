#include "gco/attribute_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gco/objects/fillet_point.h"
#include "gco_test_support.h"

namespace {

// One line per row: "key kind 'name' type [values]"; texts in quotes, null texts as null.
std::string describe(const gco_attribute_list* list) {
    if (!list) return "<no list>";
    std::string out;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        out += std::to_string(row.key) + " " + row.kind + " '" + row.name + "' " + row.value_type + " [";
        for (int v = 0; v < row.num_values; ++v) {
            if (v) out += ",";
            const gco_attribute_value& cell = row.values[v];
            switch (row.value_type) {
                case 'c': out += cell.c; break;
                case 's': out += std::to_string(cell.s); break;
                case 'i': out += std::to_string(cell.i); break;
                case 'f': out += std::to_string(cell.f); break;
                case 'd': out += std::to_string(cell.d); break;
                case 't': out += cell.t ? "\"" + std::string(cell.t) + "\"" : "null"; break;
                default: out += "?"; break;
            }
        }
        out += "]\n";
    }
    return out;
}

const std::string no_memory_text = "MALLOC / REALLOC RETURNED A NULL POINTER";

// Three rows: keys 10, 20, 10.
gco_attribute_list* three_rows() {
    return create_attributes(1900, 3,
                             10, 'u', "A", 'i', 2, 1, 2,
                             20, 'k', "B", 't', 1, "bee",
                             10, 'u', "C", 'd', 1, 2.5);
}

const char* const three_rows_text =
    "10 u 'A' i [1,2]\n"
    "20 k 'B' t [\"bee\"]\n"
    "10 u 'C' d [2.500000]\n";

// A block of a few slots for the row functions, freed by its destructor.
struct SlotsFixture : testing::Test {
    gco_block block{};
    void SetUp() override {
        block.gco_data = static_cast<gco_data*>(std::calloc(4, sizeof(gco_data)));
        block.max_ents = 4;
        block.num_ents = 4;
        for (int i = 0; i < 4; ++i) block.gco_data[i].he_id = i;
    }
    void TearDown() override { free_gco_block(&block); }
    gco_data* slots() { return block.gco_data; }
    gco_attribute_list*& list(int id) { return block.gco_data[id].attributes; }
};

}  // namespace

// ------------------------------------------------------------------ creation

TEST(CreateAttributes, Code1900StoresEveryValueType) {
    gco_attribute_list* list = create_attributes(1900, 7,
                                                 1, 'u', "char", 'c', 2, 'x', 'y',
                                                 2, 'u', "short", 's', 2, -7, 32767,
                                                 3, 'k', "int", 'i', 1, -100000,
                                                 4, 'u', "float", 'f', 1, 1.5,
                                                 5, 'u', "double", 'd', 2, 0.25, -8.0,
                                                 6, 'u', "text", 't', 2, "one", nullptr,
                                                 7, 'u', "other", 'x', 3,
                                                 8, 'u', nullptr, 'i', 0);
    // The unknown type 'x' takes no value arguments, so row 8 is not read: n was 7.
    EXPECT_EQ(describe(list),
              "1 u 'char' c [x,y]\n"
              "2 u 'short' s [-7,32767]\n"
              "3 k 'int' i [-100000]\n"
              "4 u 'float' f [1.500000]\n"
              "5 u 'double' d [0.250000,-8.000000]\n"
              "6 u 'text' t [\"one\",\"\"]\n"
              "7 u 'other' x [?,?,?]\n");
    free_attributes(&list);

    list = create_attributes(1900, 2, 7, 'u', "other", 'x', 3, 8, 'u', nullptr, 'i', 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(describe(list), "7 u 'other' x [?,?,?]\n8 u '' i []\n");
    EXPECT_EQ(list->attributes[1].values, nullptr);   // value count 0: no value array
    free_attributes(&list);
}

TEST(CreateAttributes, Code1902TakesValueArrays) {
    const char chars[] = {'p', 'q'};
    const int16_t shorts[] = {1, -2};
    const int32_t ints[] = {100, 200, 300};
    const float floats[] = {0.5f};
    const double doubles[] = {1.25, 2.5};
    const char* const texts[] = {"alpha", nullptr};
    gco_attribute_list* list = create_attributes(1902, 7,
                                                 1, 'u', "c", 'c', 2, chars,
                                                 2, 'u', "s", 's', 2, shorts,
                                                 3, 'u', "i", 'i', 3, ints,
                                                 4, 'u', "f", 'f', 1, floats,
                                                 5, 'k', nullptr, 'd', 2, doubles,
                                                 6, 'u', "t", 't', 2, texts,
                                                 7, 'u', "empty", 'd', 0, nullptr);
    EXPECT_EQ(describe(list),
              "1 u 'c' c [p,q]\n"
              "2 u 's' s [1,-2]\n"
              "3 u 'i' i [100,200,300]\n"
              "4 u 'f' f [0.500000]\n"
              "5 k '' d [1.250000,2.500000]\n"
              "6 u 't' t [\"alpha\",\"\"]\n"
              "7 u 'empty' d []\n");
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->attributes[5].values[0].t, texts[0]);   // texts are copied
    EXPECT_NE(list->attributes[6].values, nullptr);         // count 0 still has an array
    free_attributes(&list);
}

TEST(CreateAttributes, NamesAreCutTo79Characters) {
    const std::string n79(79, 'a'), n80(80, 'b'), n120(120, 'c');
    gco_attribute_list* list = create_attributes(1900, 3, 1, 'u', n79.c_str(), 'i', 0, 2, 'u', n80.c_str(), 'i', 0,
                                                 3, 'u', n120.c_str(), 'i', 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list->attributes[0].name), n79);
    EXPECT_EQ(std::string(list->attributes[1].name), std::string(79, 'b'));
    EXPECT_EQ(std::string(list->attributes[2].name), std::string(79, 'c'));
    free_attributes(&list);
}

TEST(CreateAttributes, EmptyCodesAndRefusedArguments) {
    for (int code : {0, -1}) {
        gco_attribute_list* list = create_attributes(code);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->num_attributes, 0);
        EXPECT_EQ(list->attributes, nullptr);
        free_attributes(&list);
    }
    gco_attribute_list* none = create_attributes(1900, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->num_attributes, 0);
    EXPECT_NE(none->attributes, nullptr);   // codes 1900 to 1902 always give a row array
    free_attributes(&none);
    none = create_attributes(1900, -3);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->num_attributes, 0);
    free_attributes(&none);

    const std::string bad_create = gco_report(2, "create_attributes", "BAD ARGUMENT SENT TO CREATELIB");
    const std::string null_pointer = gco_report(7, "create_attributes", "NULL POINTER");
    struct Case { const char* what; std::string report; gco_attribute_list* (*make)(); } cases[] = {
        {"code -2", bad_create, [] { return create_attributes(-2); }},
        {"code 1903", bad_create, [] { return create_attributes(1903, 1); }},
        {"code 61", bad_create, [] { return create_attributes(61, 1); }},
        {"row count beyond 16 bits", bad_create, [] { return create_attributes(1900, 40000); }},
        {"value count beyond 16 bits", bad_create,
         [] { return create_attributes(1900, 1, 1, 'u', "n", 'i', 32768); }},
        {"1902 value count beyond 16 bits", bad_create,
         [] { return create_attributes(1902, 1, 1, 'u', "n", 'i', 40000, nullptr); }},
        {"1902 without values", null_pointer, [] { return create_attributes(1902, 1, 1, 'u', "n", 'd', 2, nullptr); }},
        {"1901 without rows", null_pointer, [] { return create_attributes(1901, 2, nullptr); }},
        {"1900 second row too long after a good one", bad_create,
         [] { return create_attributes(1900, 2, 3, 'u', "a", 't', 1, "kept", 2, 'u', "b", 'i', 99999); }},
    };
    for (const auto& c : cases) {
        gco_attribute_list* list = reinterpret_cast<gco_attribute_list*>(1);
        std::string out = stderr_of([&] { list = c.make(); });
        EXPECT_EQ(list, nullptr) << c.what;
        EXPECT_EQ(out, c.report) << c.what;
    }
}

TEST(CreateAttributes, NegativeValueCountGivesNoValues) {
    const int32_t ints[] = {1};
    gco_attribute_list* list = create_attributes(1900, 1, 1, 'u', "n", 'i', -2);
    EXPECT_EQ(describe(list), "1 u 'n' i []\n");
    free_attributes(&list);
    list = create_attributes(1902, 1, 1, 'u', "n", 'i', -2, ints);
    EXPECT_EQ(describe(list), "1 u 'n' i []\n");
    free_attributes(&list);
}

TEST(CreateAttributes, Code1901DeepCopiesRowsWithTheFixedKeys) {
    // Key 2 mixes integers and doubles in one 'i' row.
    gco_attribute_list* source = create_attributes(1900, 2,
                                                   2, 'k', "ENT VIS ATTR", 'i', 8, 1, 2, 0, 3, 0, 5, 6, 7,
                                                   1, 'k', "VIEW ENT VIS BITMASK", 'i', 2, 20, 0);
    ASSERT_NE(source, nullptr);
    source->attributes[0].values[2].d = 0.125;
    source->attributes[0].values[4].d = -3.75;
    unsigned char* mask = static_cast<unsigned char*>(std::malloc(3));   // 20 bits: 20/8 + 1 bytes
    mask[0] = 0xF0;
    mask[1] = 0x0F;
    mask[2] = 0xA5;
    source->attributes[1].values[1].mask = mask;

    gco_attribute_list* copy = create_attributes(1901, 2, source->attributes);
    ASSERT_NE(copy, nullptr);
    const gco_attribute& mixed = copy->attributes[0];
    EXPECT_EQ(mixed.value_type, 'i');
    EXPECT_EQ(mixed.values[0].i, 1);
    EXPECT_EQ(mixed.values[1].i, 2);
    EXPECT_EQ(mixed.values[2].d, 0.125);
    EXPECT_EQ(mixed.values[3].i, 3);
    EXPECT_EQ(mixed.values[4].d, -3.75);
    EXPECT_EQ(mixed.values[7].i, 7);

    const gco_attribute& vis = copy->attributes[1];
    EXPECT_EQ(vis.value_type, 't');
    EXPECT_EQ(vis.values[0].i, 20);
    ASSERT_NE(vis.values[1].mask, nullptr);
    EXPECT_NE(vis.values[1].mask, mask);
    EXPECT_EQ(std::memcmp(vis.values[1].mask, mask, 3), 0);

    // A copy of the copy goes the same way; freeing a copy frees its mask.
    gco_attribute_list* second = copy_attributes(&copy);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::memcmp(second->attributes[1].values[1].mask, mask, 3), 0);
    free_attributes(&second);
    free_attributes(&copy);
    // The reader's 'i' row owns its mask as well: freeing the list frees it
    // (the leak check of the sanitizer build catches a mask left behind).
    free_attributes(&source);
}

TEST(CreateAttributes, NoMemoryAtAnyStepGivesNullWithoutLeak) {
    const char* const texts[] = {"a", "b"};
    for (int fail_at = 0;; ++fail_at) {
        gco_attribute_list* list = nullptr;
        bool failed = false;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            list = create_attributes(1902, 2, 3, 'u', "x", 't', 2, texts, 2, 'u', "y", 't', 2, texts);
            failed = failure.failed();
        });
        if (!failed) {
            EXPECT_EQ(describe(list), "3 u 'x' t [\"a\",\"b\"]\n2 u 'y' t [\"a\",\"b\"]\n");
            free_attributes(&list);
            EXPECT_GT(fail_at, 4);
            break;
        }
        EXPECT_EQ(list, nullptr) << fail_at;
        EXPECT_EQ(out, gco_report(6, "create_attributes", no_memory_text)) << fail_at;
    }
}

// ------------------------------------------------------------- modification

TEST(ModifyAttributes, Code61ReplacesByACopy) {
    gco_attribute_list* list = create_attributes(1900, 1, 1, 'u', "old", 'i', 1, 5);
    gco_attribute_list* other = three_rows();
    EXPECT_EQ(modify_attributes(&list, 61, &other), list);
    EXPECT_EQ(describe(list), three_rows_text);
    EXPECT_NE(list, other);

    // The holder may hold no list yet.
    gco_attribute_list* fresh = nullptr;
    EXPECT_NE(modify_attributes(&fresh, 61, &other), nullptr);
    EXPECT_EQ(describe(fresh), three_rows_text);

    // Replacing a list with itself keeps its rows.
    EXPECT_NE(modify_attributes(&list, 61, &list), nullptr);
    EXPECT_EQ(describe(list), three_rows_text);
    gco_attribute_list* alias = list;
    modify_attributes(&list, 61, &alias);
    EXPECT_EQ(describe(list), three_rows_text);

    // No list in the other holder: reported, list unchanged.
    gco_attribute_list* empty = nullptr;
    gco_attribute_list* before = list;
    std::string out = stderr_of([&] { modify_attributes(&list, 61, &empty); });
    EXPECT_EQ(out, gco_report(1, "modify_attributes", "BAD OBJECT TYPE"));
    EXPECT_EQ(list, before);

    free_attributes(&list);
    free_attributes(&fresh);
    free_attributes(&other);
}

TEST(ModifyAttributes, Code99AppendsEveryRow) {
    gco_attribute_list* list = create_attributes(1900, 1, 5, 'k', "first", 'c', 1, 'z');
    gco_attribute_list* other = three_rows();
    modify_attributes(&list, 99, &other);
    EXPECT_EQ(describe(list), std::string("5 k 'first' c [z]\n") + three_rows_text);

    // Appending a list to itself doubles it.
    modify_attributes(&other, 99, &other);
    EXPECT_EQ(describe(other), std::string(three_rows_text) + three_rows_text);

    // An empty other list changes nothing; a missing one is reported.
    gco_attribute_list* blank = create_attributes(0);
    modify_attributes(&list, 99, &blank);
    EXPECT_EQ(list->num_attributes, 4);
    gco_attribute_list* none = nullptr;
    EXPECT_EQ(stderr_of([&] { modify_attributes(&list, 99, &none); }),
              gco_report(7, "modify_attributes", "NULL POINTER"));
    EXPECT_EQ(list->num_attributes, 4);
    // No target list.
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(modify_attributes(&none, 99, &list), nullptr); }),
              gco_report(1, "modify_attributes", "BAD OBJECT TYPE"));

    free_attributes(&blank);
    free_attributes(&list);
    free_attributes(&other);
}

TEST(ModifyAttributes, Code101AppendsOneRow) {
    gco_attribute_list* list = three_rows();
    gco_attribute_list* source = create_attributes(1900, 1, 30, 'u', "new", 't', 2, "p", "q");
    modify_attributes(&list, 101, &source->attributes[0]);
    EXPECT_EQ(describe(list), std::string(three_rows_text) + "30 u 'new' t [\"p\",\"q\"]\n");
    // A row of the list itself.
    modify_attributes(&list, 101, &list->attributes[1]);
    EXPECT_EQ(list->num_attributes, 5);
    EXPECT_STREQ(list->attributes[4].values[0].t, "bee");
    EXPECT_NE(list->attributes[4].values[0].t, list->attributes[1].values[0].t);
    EXPECT_EQ(stderr_of([&] { modify_attributes(&list, 101, nullptr); }),
              gco_report(7, "modify_attributes", "NULL POINTER"));
    EXPECT_EQ(list->num_attributes, 5);
    free_attributes(&source);
    free_attributes(&list);
}

TEST(ModifyAttributes, Code103RemovesEveryRowWithTheKey) {
    struct Case { int key; const char* rows; } cases[] = {
        {10, "20 k 'B' t [\"bee\"]\n"},
        {20, "10 u 'A' i [1,2]\n10 u 'C' d [2.500000]\n"},
        {99, three_rows_text},
    };
    for (const auto& c : cases) {
        gco_attribute_list* list = three_rows();
        ASSERT_NE(modify_attributes(&list, 103, c.key), nullptr);
        EXPECT_EQ(describe(list), c.rows) << c.key;
        free_attributes(&list);
    }
    gco_attribute_list* same = create_attributes(1900, 2, 4, 'u', "a", 'i', 1, 1, 4, 'u', "b", 'i', 1, 2);
    gco_attribute_list* result = modify_attributes(&same, 103, 4);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->num_attributes, 0);
    free_attributes(&same);

    gco_attribute_list* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(modify_attributes(&none, 103, 4), nullptr); }),
              gco_report(1, "modify_attributes", "BAD OBJECT TYPE"));
}

TEST(ModifyAttributes, UnknownCodeAndNullHolder) {
    gco_attribute_list* list = three_rows();
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(modify_attributes(&list, 100, 0), list); }),
              gco_report(3, "modify_attributes", "BAD ARGUMENT SENT TO MODIFYLIB"));
    EXPECT_EQ(describe(list), three_rows_text);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(modify_attributes(nullptr, 61, &list), nullptr); }),
              gco_report(1, "modify_attributes", "BAD OBJECT TYPE"));
    free_attributes(&list);
}

TEST(ModifyAttributes, NoMemoryLeavesTheListAsItWas) {
    // Every allocation of each operation is made to fail in turn; the list must
    // then read as before, and the report must be the no-memory one.
    struct Case { const char* what; int code; const char* after; } cases[] = {
        {"61", 61, three_rows_text},
        {"99", 99, nullptr},
        {"101", 101, nullptr},
        {"103", 103, "20 k 'B' t [\"bee\"]\n"},
    };
    for (const auto& c : cases) {
        for (int fail_at = 0;; ++fail_at) {
            gco_attribute_list* list = create_attributes(1900, 1, 10, 'u', "base", 't', 1, "text");
            gco_attribute_list* other = three_rows();
            if (c.code == 103) modify_attributes(&list, 99, &other);
            const std::string before = describe(list);
            bool failed = false;
            std::string out = stderr_of([&] {
                AllocationFailure failure(fail_at);
                switch (c.code) {
                    case 61: modify_attributes(&list, 61, &other); break;
                    case 99: modify_attributes(&list, 99, &other); break;
                    case 101: modify_attributes(&list, 101, &other->attributes[1]); break;
                    case 103: modify_attributes(&list, 103, 10); break;
                }
                failed = failure.failed();
            });
            if (!failed) {
                if (c.after) {
                    EXPECT_EQ(describe(list), c.after) << c.what;
                }
                free_attributes(&list);
                free_attributes(&other);
                break;
            }
            EXPECT_EQ(describe(list), before) << c.what << " failing allocation " << fail_at;
            // The no-memory report names the function whose allocation failed.
            EXPECT_EQ(out.rfind("\n%GCO_ERR% 6 in Function [", 0), 0u)
                << c.what << " failing allocation " << fail_at << ": " << out;
            free_attributes(&list);
            free_attributes(&other);
        }
    }
}

TEST(ModifyAttributes, AppendPastTheRowLimitIsRefused) {
    std::vector<gco_attribute> rows(32767);
    for (auto& row : rows) row = gco_attribute{'u', 3, "r", 'i', 0, nullptr};
    gco_attribute_list* full = create_attributes(1901, 32767, rows.data());
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->num_attributes, 32767);
    gco_attribute_list* one = create_attributes(1900, 1, 4, 'u', "extra", 'i', 1, 1);
    const std::string refused = gco_report(3, "modify_attributes", "BAD ARGUMENT SENT TO MODIFYLIB");
    EXPECT_EQ(stderr_of([&] { modify_attributes(&full, 99, &one); }), refused);
    EXPECT_EQ(stderr_of([&] { modify_attributes(&full, 101, &one->attributes[0]); }), refused);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(merge_attributes(&full, &one), -1); }),
              gco_report(3, "merge_attributes", "BAD ARGUMENT SENT TO MODIFYLIB"));
    EXPECT_EQ(full->num_attributes, 32767);
    free_attributes(&one);
    free_attributes(&full);
}

// ------------------------------------------------------ copy, merge and free

TEST(CopyAttributes, EmptyListsGiveANewEmptyList) {
    gco_attribute_list* empty = create_attributes(0);
    gco_attribute_list* copy = copy_attributes(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, empty);
    EXPECT_EQ(copy->num_attributes, 0);
    free_attributes(&copy);
    free_attributes(&empty);

    gco_attribute_list no_rows{3, 0, nullptr};
    gco_attribute_list* held = &no_rows;
    copy = copy_attributes(&held);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->num_attributes, 0);
    free_attributes(&copy);

    gco_attribute_list* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_attributes(&none), nullptr); }),
              gco_report(1, "copy_attributes", "BAD OBJECT TYPE"));
}

TEST(CopyAttributes, FailedCopyReportsBothCodes) {
    gco_attribute_list* list = three_rows();
    gco_attribute_list* copy = nullptr;
    std::string out = stderr_of([&] {
        AllocationFailure failure(2);
        copy = copy_attributes(&list);
    });
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(out, gco_report(6, "create_attributes", no_memory_text) +
                       gco_report(1, "copy_attributes", "BAD OBJECT TYPE"));
    free_attributes(&list);
}

TEST(MergeAttributes, SkipsRowsWithTheSameKeyAndName) {
    gco_attribute_list* target = three_rows();
    gco_attribute_list* source = create_attributes(1900, 4,
                                                   10, 'u', "A", 'i', 1, 99,      // same key and name: skipped
                                                   10, 'u', "Z", 'i', 1, 98,      // same key, other name
                                                   77, 'u', "N", 't', 1, "n1",
                                                   77, 'u', "N", 't', 1, "n2");   // equal source rows both go
    EXPECT_EQ(merge_attributes(&target, &source), 0);
    EXPECT_EQ(describe(target), std::string(three_rows_text) +
                                    "10 u 'Z' i [98]\n"
                                    "77 u 'N' t [\"n1\"]\n"
                                    "77 u 'N' t [\"n2\"]\n");
    EXPECT_EQ(merge_attributes(&target, &target), 0);   // every row matches itself
    EXPECT_EQ(target->num_attributes, 6);

    gco_attribute_list* none = nullptr;
    const std::string report = gco_report(1, "merge_attributes", "BAD OBJECT TYPE");
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(merge_attributes(&none, &source), -1); }), report);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(merge_attributes(&target, &none), -1); }), report);
    free_attributes(&source);
    free_attributes(&target);
}

TEST(MergeAttributes, NoMemoryFailsAndKeepsTheTarget) {
    for (int fail_at = 0;; ++fail_at) {
        gco_attribute_list* target = create_attributes(1900, 1, 1000, 'u', "T", 'i', 1, 1);
        gco_attribute_list* source = three_rows();
        int result = 0;
        bool failed = false;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            result = merge_attributes(&target, &source);
            failed = failure.failed();
        });
        if (!failed) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(target->num_attributes, 4);
            free_attributes(&target);
            free_attributes(&source);
            break;
        }
        EXPECT_EQ(result, -1) << fail_at;
        EXPECT_EQ(describe(target), "1000 u 'T' i [1]\n") << fail_at;
        EXPECT_EQ(out, gco_report(6, "merge_attributes", no_memory_text)) << fail_at;
        free_attributes(&target);
        free_attributes(&source);
    }
}

TEST(FreeAttributes, HoldersAndRows) {
    gco_attribute_list* none = nullptr;
    EXPECT_EQ(stderr_of([&] { free_attributes(&none); }), gco_report(1, "free_attributes", "BAD OBJECT TYPE"));
    EXPECT_EQ(stderr_of([&] { free_attributes(nullptr); }), gco_report(1, "free_attributes", "BAD OBJECT TYPE"));
    EXPECT_EQ(stderr_of([&] { free_attribute(nullptr); }), gco_report(1, "free_attribute", "BAD OBJECT TYPE"));

    gco_attribute_list* list = three_rows();
    free_attribute(&list->attributes[1]);
    EXPECT_EQ(list->attributes[1].values, nullptr);
    EXPECT_EQ(list->attributes[1].num_values, 0);
    free_attributes(&list);
    EXPECT_EQ(list, nullptr);
}

// ------------------------------------------------------ rows of one entity

TEST_F(SlotsFixture, AddEntityAttributesCopiesOrAppends) {
    gco_attribute_list* rows = three_rows();
    EXPECT_EQ(add_entity_attributes(slots(), 1, rows), 0);
    EXPECT_NE(list(1), rows);
    EXPECT_EQ(describe(list(1)), three_rows_text);
    EXPECT_EQ(add_entity_attributes(slots(), 1, rows), 0);
    EXPECT_EQ(describe(list(1)), std::string(three_rows_text) + three_rows_text);
    // The given holder holds nothing, and the entity is left without a list: two reports.
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(add_entity_attributes(slots(), 2, nullptr), -1); }),
              gco_report(1, "modify_attributes", "BAD OBJECT TYPE") +
                  gco_report(1, "modify_attributes", "BAD OBJECT TYPE"));
    EXPECT_EQ(list(2), nullptr);
    EXPECT_EQ(add_entity_attributes(slots(), -1, rows), -1);
    {
        AllocationFailure failure(0);   // the append fails: reported as a failure
        std::string out = stderr_of([&] { EXPECT_EQ(add_entity_attributes(slots(), 1, rows), -1); });
    }
    EXPECT_EQ(list(1)->num_attributes, 6);
    free_attributes(&rows);
}

TEST_F(SlotsFixture, FindNextWalksEveryRowWithTheKey) {
    list(0) = create_attributes(1900, 4, 5, 'u', "a", 'i', 0, 6, 'u', "b", 'i', 0, 7, 'u', "c", 'i', 0, 5, 'u', "d",
                                'i', 0);
    int index = -1;
    EXPECT_EQ(find_next_attribute_by_key(slots(), 0, 5, &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(find_next_attribute_by_key(slots(), 0, 5, &index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(find_next_attribute_by_key(slots(), 0, 5, &index), -1);
    EXPECT_EQ(index, 3);
    index = -7;
    EXPECT_EQ(find_next_attribute_by_key(slots(), 0, 7, &index), 0);
    EXPECT_EQ(index, 2);

    struct Case { int id; int key; int result; int index; } cases[] = {
        {0, 5, 0, 0}, {0, 6, 0, 1}, {0, 7, 0, 2}, {0, 8, -1, 99}, {1, 5, -1, 99}, {-1, 5, -1, 99},
    };
    for (const auto& c : cases) {
        int found = 99;
        EXPECT_EQ(find_attribute_by_key(slots(), c.id, c.key, &found), c.result) << c.id << "/" << c.key;
        EXPECT_EQ(found, c.index) << c.id << "/" << c.key;
    }
}

TEST_F(SlotsFixture, DeleteAttributeMovesLaterRowsDown) {
    list(0) = three_rows();
    EXPECT_EQ(delete_attribute(slots(), 0, 3), -1);
    EXPECT_EQ(delete_attribute(slots(), 0, -1), -1);
    EXPECT_EQ(delete_attribute(slots(), 1, 0), -1);
    EXPECT_EQ(delete_attribute(slots(), 0, 1), 0);
    EXPECT_EQ(describe(list(0)), "10 u 'A' i [1,2]\n10 u 'C' d [2.500000]\n");
    EXPECT_EQ(delete_attribute(slots(), 0, 0), 0);
    EXPECT_EQ(delete_attribute(slots(), 0, 0), 0);
    ASSERT_NE(list(0), nullptr);
    EXPECT_EQ(list(0)->num_attributes, 0);
    EXPECT_EQ(list(0)->attributes, nullptr);
    EXPECT_EQ(delete_attribute(slots(), 0, 0), -1);
}

TEST_F(SlotsFixture, IntValuesByRoom) {
    const int32_t five[] = {1, 2, 3, 4, 5};
    list(0) = create_attributes(1902, 2, 1000, 'u', "ints", 'i', 5, five, 1001, 'u', "dbl", 'd', 1,
                                std::vector<double>{1.0}.data());
    struct Case { int index; int room; int result; int count_after; int copied; } cases[] = {
        {0, 2, -1, 2, 2}, {0, 5, 0, 5, 5}, {0, 8, 0, 5, 5}, {0, 0, -1, 0, 0},
        {0, -3, -1, -3, 0}, {1, 8, -1, 8, 0}, {2, 8, -1, 8, 0}, {-1, 8, -1, 8, 0},
    };
    for (const auto& c : cases) {
        int32_t out[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int count = c.room;
        EXPECT_EQ(get_int_attribute_values(slots(), 0, c.index, &count, out), c.result) << c.index << "/" << c.room;
        EXPECT_EQ(count, c.count_after) << c.index << "/" << c.room;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], i < c.copied ? five[i] : 0) << c.index << "/" << c.room;
    }
    int count = 0;
    EXPECT_EQ(get_attribute_value_count(slots(), 0, 0, &count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(get_attribute_value_count(slots(), 0, 2, &count), -1);
    EXPECT_EQ(get_attribute_value_count(slots(), 3, 0, &count), -1);
}

TEST_F(SlotsFixture, TextValues) {
    list(2) = create_attributes(1900, 2, 1001, 'k', "TAG", 't', 2, "first", "second", 5, 'u', "n", 'i', 1, 3);
    char* texts[3] = {nullptr, nullptr, nullptr};
    int count = 3;
    EXPECT_EQ(get_text_attribute_values(slots(), 2, 0, &count, texts), 0);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(texts[0], "first");
    EXPECT_STREQ(texts[1], "second");
    EXPECT_NE(texts[0], list(2)->attributes[0].values[0].t);
    for (char*& t : texts) {
        std::free(t);
        t = nullptr;
    }
    count = 1;
    EXPECT_EQ(get_text_attribute_values(slots(), 2, 0, &count, texts), -1);
    EXPECT_STREQ(texts[0], "first");
    std::free(texts[0]);
    count = 3;
    EXPECT_EQ(get_text_attribute_values(slots(), 2, 1, &count, texts), -1);

    char* tag = copy_text_attribute_by_key(slots(), 2, 1001);
    EXPECT_STREQ(tag, "first");
    std::free(tag);
    EXPECT_EQ(copy_text_attribute_by_key(slots(), 2, 5), nullptr);
    EXPECT_EQ(copy_text_attribute_by_key(slots(), 1, 1001), nullptr);
}

TEST_F(SlotsFixture, SetTextValuesShrinksGrowsAndReusesBuffers) {
    list(0) = create_attributes(1900, 2, 1, 'u', "x", 'i', 0, 7, 'u', "t", 't', 3, "long text", "b", "c");
    char* first_buffer = list(0)->attributes[1].values[0].t;
    const char* const two[] = {"short", "longer than b"};
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 1, 2, two), 0);
    EXPECT_EQ(describe(list(0)), "1 u 'x' i []\n7 u 't' t [\"short\",\"longer than b\"]\n");
    EXPECT_EQ(list(0)->attributes[1].values[0].t, first_buffer);   // long enough: reused

    const char* const four[] = {"1", "2", nullptr, "4"};
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 1, 4, four), 0);
    EXPECT_EQ(describe(list(0)), "1 u 'x' i []\n7 u 't' t [\"1\",\"2\",\"\",\"4\"]\n");
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 1, 0, nullptr), 0);
    EXPECT_EQ(list(0)->attributes[1].num_values, 0);

    EXPECT_EQ(set_text_attribute_values(slots(), 0, 0, 1, four), -1);   // not a text row
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 2, 1, four), -1);
    EXPECT_EQ(set_text_attribute_values(slots(), 1, 0, 1, four), -1);
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 1, 40000, four), -1);
}

TEST_F(SlotsFixture, ResizeAttributeValues) {
    list(0) = create_attributes(1900, 2, 3, 'u', "t", 't', 2, "a", "b", 2, 'u', "d", 'd', 1, 4.0);
    gco_attribute& texts = list(0)->attributes[0];
    gco_attribute_value* before = texts.values;
    EXPECT_EQ(resize_attribute_values(slots(), 0, 0, 2, 't'), 0);
    EXPECT_EQ(texts.values, before);   // room enough: unchanged
    EXPECT_EQ(resize_attribute_values(slots(), 0, 0, 5, 'd'), -1);   // other type
    EXPECT_EQ(resize_attribute_values(slots(), 0, 2, 5, 't'), -1);
    EXPECT_EQ(resize_attribute_values(slots(), 3, 0, 5, 't'), -1);
    EXPECT_EQ(resize_attribute_values(slots(), 0, 0, 40000, 't'), -1);
    {
        AllocationFailure failure(0);
        EXPECT_EQ(resize_attribute_values(slots(), 0, 0, 5, 't'), -1);
    }
    EXPECT_EQ(texts.values, before);
    EXPECT_STREQ(texts.values[1].t, "b");
    EXPECT_EQ(resize_attribute_values(slots(), 0, 0, 5, 't'), 0);
    EXPECT_EQ(texts.num_values, 2);   // the count is the caller's to change
    for (int i = 0; i < 5; ++i) EXPECT_EQ(texts.values[i].t, nullptr);
}

TEST_F(SlotsFixture, RowInfoAndReadsWithRoomEqualToOrBelowTheCount) {
    const double three[] = {1.5, 2.5, 3.5};
    list(1) = create_attributes(1902, 2, 5002, 'u', "VERTEX_TOL", 'd', 3, three, 9, 'u', "i", 'i', 1,
                                std::vector<int32_t>{4}.data());
    int32_t key = 0;
    char type = 0;
    int count = 0;
    ASSERT_EQ(get_attribute_row_info(slots(), 1, 0, &key, &type, &count), 0);
    EXPECT_EQ(key, 5002);
    EXPECT_EQ(type, 'd');
    EXPECT_EQ(count, 3);
    ASSERT_EQ(get_attribute_row_info(slots(), 1, 1, &key, &type, &count), 0);
    EXPECT_EQ(type, 'i');
    EXPECT_EQ(get_attribute_row_info(slots(), 1, 2, &key, &type, &count), -1);   // no such row
    EXPECT_EQ(get_attribute_row_info(slots(), 0, 0, &key, &type, &count), -1);   // no list
    EXPECT_EQ(get_attribute_row_info(slots(), 1, 0, nullptr, &type, &count), -1);

    double out[3] = {0, 0, 0};
    int n = 3;   // room equal to the count
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 0, &n, out), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(out[2], 3.5);
    double two[3] = {0, 0, -7};
    n = 2;       // less room: exactly two values arrive
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 0, &n, two), -1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(two[1], 2.5);
    EXPECT_EQ(two[2], -7);
    double untouched = -9;
    n = 1;       // an 'i' row is no double row
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 1, &n, &untouched), -1);
    EXPECT_EQ(untouched, -9);
}

TEST_F(SlotsFixture, DoubleValues) {
    const double three[] = {1.5, 2.5, 3.5};
    list(1) = create_attributes(1902, 2, 80001, 'u', "MPROPS", 'd', 3, three, 9, 'u', "i", 'i', 1,
                                std::vector<int32_t>{4}.data());
    double out[4] = {0, 0, 0, 0};
    int count = 4;
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 0, &count, out), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[2], 3.5);
    count = 1;
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 0, &count, out), -1);
    count = 4;
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 1, &count, out), -1);

    const double two[] = {-1.0, -2.0};
    EXPECT_EQ(set_attribute_doubles(slots(), 1, 0, 2, two), 0);
    EXPECT_EQ(describe(list(1)).substr(0, 50), "80001 u 'MPROPS' d [-1.000000,-2.000000,3.500000]\n");
    const double five[] = {5, 6, 7, 8, 9};
    EXPECT_EQ(set_attribute_doubles(slots(), 1, 0, 5, five), 0);
    count = 4;
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 0, &count, out), -1);   // room for 4 of 5
    double all[5] = {};
    count = 5;
    EXPECT_EQ(get_attribute_doubles(slots(), 1, 0, &count, all), 0);
    EXPECT_EQ(all[4], 9.0);
    EXPECT_EQ(set_attribute_doubles(slots(), 1, 1, 1, five), -1);   // an 'i' row
    EXPECT_EQ(set_attribute_doubles(slots(), 1, 0, 2, nullptr), -1);
    EXPECT_EQ(set_attribute_doubles(slots(), 0, 0, 1, five), -1);
}

// ------------------------------------------------------------- typed adders

TEST_F(SlotsFixture, TypedAddersAddOneRowEach) {
    const double doubles[] = {1.0, 2.0};
    const int32_t ints[] = {3, 4, 5};
    EXPECT_EQ(attach_text_attribute(slots(), 0, 1001, "TAG", "tag"), 0);
    EXPECT_EQ(attach_int_attribute(slots(), 0, 11, "I", -4), 0);
    EXPECT_EQ(attach_double_attribute(slots(), 0, 80001, "MPROPS", 2, doubles), 0);
    EXPECT_EQ(attach_int_array_attribute(slots(), 0, 12, "IA", 3, ints), 0);
    EXPECT_EQ(add_text_attribute_k_u(slots(), 0, 13, "KT", "known", 'k'), 0);
    EXPECT_EQ(add_int_attribute_k_u(slots(), 0, 14, "KI", 9, 'u'), 0);
    EXPECT_EQ(add_double_attribute_k_u(slots(), 0, 15, "KD", 0.5, 'k'), 0);
    EXPECT_EQ(add_int_arr_attribute_k_u(slots(), 0, 16, "KIA", 2, ints, 'k'), 0);
    EXPECT_EQ(add_double_arr_attribute_k_u(slots(), 0, 17, "KDA", 1, doubles, 'u'), 0);
    EXPECT_EQ(add_int_attribute_k_u(slots(), 0, 14, "KI", 10, 'u'), 0);   // no search for an existing key
    EXPECT_EQ(describe(list(0)),
              "1001 u 'TAG' t [\"tag\"]\n"
              "11 u 'I' i [-4]\n"
              "80001 u 'MPROPS' d [1.000000,2.000000]\n"
              "12 u 'IA' i [3,4,5]\n"
              "13 k 'KT' t [\"known\"]\n"
              "14 u 'KI' i [9]\n"
              "15 k 'KD' d [0.500000]\n"
              "16 k 'KIA' i [3,4]\n"
              "17 u 'KDA' d [1.000000]\n"
              "14 u 'KI' i [10]\n");
    EXPECT_EQ(attach_int_attribute(nullptr, 0, 1, "x", 1), -1);
    EXPECT_EQ(attach_text_attribute(slots(), -1, 1, "x", "y"), -1);
    std::string out = stderr_of([&] { EXPECT_EQ(attach_double_attribute(slots(), 1, 1, "x", 40000, doubles), -1); });
    EXPECT_EQ(list(1), nullptr);
}

// True when part lies in the one allocation of the packed list.
bool inside(const gco_attribute_list* list, const void* part) {
    const auto* base = reinterpret_cast<const unsigned char*>(list);
    const auto* at = static_cast<const unsigned char*>(part);
    return list->packed_bytes > 0 && at >= base && at < base + list->packed_bytes;
}

TEST_F(SlotsFixture, TypedAdderGivesAnEntityWithoutAListOneAllocation) {
    EXPECT_EQ(attach_text_attribute(slots(), 0, 5, "CREATED", "by the reader"), 0);
    gco_attribute_list* packed = list(0);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(describe(packed), "5 u 'CREATED' t [\"by the reader\"]\n");
    EXPECT_TRUE(inside(packed, packed->attributes));
    EXPECT_TRUE(inside(packed, packed->attributes[0].values));
    EXPECT_TRUE(inside(packed, packed->attributes[0].values[0].t));
    EXPECT_FALSE(inside(packed, packed->attributes[0].values[0].t + std::strlen("by the reader") + 1));

    // A shorter text reuses the packed text, a longer one gets its own.
    const char* const shorter[] = {"short"};
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 0, 1, shorter), 0);
    EXPECT_TRUE(inside(packed, packed->attributes[0].values[0].t));
    const char* const longer[] = {"a text longer than the packed one"};
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 0, 1, longer), 0);
    EXPECT_FALSE(inside(packed, packed->attributes[0].values[0].t));
    // More cells than the packed row has: cells of their own.
    const char* const three[] = {"1", "2", "3"};
    EXPECT_EQ(set_text_attribute_values(slots(), 0, 0, 3, three), 0);
    EXPECT_FALSE(inside(packed, packed->attributes[0].values));
    EXPECT_EQ(describe(packed), "5 u 'CREATED' t [\"1\",\"2\",\"3\"]\n");

    // Appending moves the rows out of the packed allocation.
    EXPECT_EQ(attach_int_attribute(slots(), 0, 6, "N", 7), 0);
    EXPECT_EQ(list(0), packed);
    EXPECT_FALSE(inside(packed, packed->attributes));
    EXPECT_EQ(describe(packed), "5 u 'CREATED' t [\"1\",\"2\",\"3\"]\n6 u 'N' i [7]\n");
    EXPECT_EQ(delete_attribute(slots(), 0, 0), 0);
    EXPECT_EQ(delete_attribute(slots(), 0, 0), 0);
    EXPECT_EQ(packed->attributes, nullptr);

    // Rows deleted from the packed row array itself, then a row added to the
    // emptied list.
    const int32_t rgb[] = {255, 128, 0};
    EXPECT_EQ(add_int_arr_attribute_k_u(slots(), 1, 2000, "COLOUR", 3, rgb, 'k'), 0);
    EXPECT_TRUE(inside(list(1), list(1)->attributes[0].values));
    EXPECT_EQ(describe(list(1)), "2000 k 'COLOUR' i [255,128,0]\n");
    EXPECT_EQ(delete_attribute(slots(), 1, 0), 0);
    EXPECT_EQ(list(1)->attributes, nullptr);
    EXPECT_EQ(add_double_attribute_k_u(slots(), 1, 3, "D", 1.5, 'u'), 0);
    EXPECT_EQ(describe(list(1)), "3 u 'D' d [1.500000]\n");

    // Copies are plain lists; removing a key rebuilds the list.
    const double doubles[] = {1.0, 2.0};
    EXPECT_EQ(attach_double_attribute(slots(), 2, 80001, "MPROPS", 2, doubles), 0);
    gco_attribute_list* copy = copy_attributes(&list(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->packed_bytes, 0);
    EXPECT_EQ(describe(copy), describe(list(2)));
    EXPECT_EQ(merge_attributes(&copy, &list(1)), 0);
    EXPECT_EQ(describe(copy), "80001 u 'MPROPS' d [1.000000,2.000000]\n3 u 'D' d [1.500000]\n");
    free_attributes(&copy);
    EXPECT_EQ(resize_attribute_values(slots(), 2, 0, 4, 'd'), 0);
    EXPECT_FALSE(inside(list(2), list(2)->attributes[0].values));
    EXPECT_NE(modify_attributes(&list(2), 103, 80001), nullptr);
    EXPECT_EQ(describe(list(2)), "");

    // No values (the row keeps a value array, as create_attributes makes it).
    EXPECT_EQ(attach_int_array_attribute(slots(), 3, 9, "NONE", 0, nullptr), 0);
    EXPECT_EQ(describe(list(3)), "9 u 'NONE' i []\n");
    EXPECT_NE(list(3)->attributes[0].values, nullptr);
}

TEST_F(SlotsFixture, TypedAdderWithoutMemoryLeavesTheEntityAsItWas) {
    for (int fail_at = 0;; ++fail_at) {
        bool failed = false;
        int status = 0;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            status = attach_text_attribute(slots(), 0, 5, "CREATED", "text");
            failed = failure.failed();
        });
        if (!failed) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(describe(list(0)), "5 u 'CREATED' t [\"text\"]\n");
            break;
        }
        if (status == 0) {   // the packed allocation failed; the list was made the usual way
            EXPECT_EQ(describe(list(0)), "5 u 'CREATED' t [\"text\"]\n") << fail_at;
            EXPECT_EQ(out, "") << fail_at;
            free_attributes(&list(0));
            continue;
        }
        EXPECT_EQ(status, -1) << fail_at;
        EXPECT_EQ(list(0), nullptr) << fail_at;
        EXPECT_EQ(out, gco_report(6, "create_attributes", no_memory_text)) << fail_at;
    }
}

TEST_F(SlotsFixture, KindOtherThanKnownOrUnknownIsRefused) {
    const double doubles[] = {1.0};
    const int32_t ints[] = {3};
    struct Case { const char* function; std::function<int()> add; } cases[] = {
        {"     :  (in add_text_attribute_k_u'\n", [&] { return add_text_attribute_k_u(slots(), 0, 1, "n", "t", 'x'); }},
        {"     :  (in add_int_attribute_k_u)\n", [&] { return add_int_attribute_k_u(slots(), 0, 1, "n", 1, 'K'); }},
        {"     :  (in add_double_attribute_k_u)\n",
         [&] { return add_double_attribute_k_u(slots(), 0, 1, "n", 1.0, 'x'); }},
        {"     :  (in add_int_arr_attribute_k_u)\n",
         [&] { return add_int_arr_attribute_k_u(slots(), 0, 1, "n", 1, ints, 'x'); }},
        {"     :  (in add_double_arr_attribute_k_u)\n",
         [&] { return add_double_arr_attribute_k_u(slots(), 0, 1, "n", 1, doubles, 'x'); }},
    };
    for (const auto& c : cases) {
        ProgressCapture capture;
        EXPECT_EQ(c.add(), -1) << c.function;
        const char kind = std::string(c.function).find("add_int_attribute") != std::string::npos ? 'K' : 'x';
        EXPECT_EQ(capture.text(), std::string("ERROR: Invalid 'unknown' flag supplied '") + kind +
                                      "'\n     :  Must be ATTR_UNKNOWN or ATTR_KNOWN\n" + c.function);
        EXPECT_EQ(list(0), nullptr);
    }
}

// ---------------------------------------------------------- fillet points

TEST(FreeFilletPoint, FreesTextAndRecordAndClearsTheHolder) {
    auto with_text = static_cast<fillet_point*>(std::calloc(1, sizeof(fillet_point)));
    with_text->radius_expression = static_cast<char*>(std::malloc(4));
    std::strcpy(with_text->radius_expression, "2.5");
    auto without_text = static_cast<fillet_point*>(std::calloc(1, sizeof(fillet_point)));
    fillet_point* empty = nullptr;
    std::string out = stderr_of([&] {
        free_fillet_point(&with_text);
        free_fillet_point(&without_text);
        free_fillet_point(&empty);
        free_fillet_point(nullptr);
    });
    EXPECT_EQ(with_text, nullptr);
    EXPECT_EQ(without_text, nullptr);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(out, "");
}
