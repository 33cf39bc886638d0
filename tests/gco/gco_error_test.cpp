/*
 * Pins down the text of the error reports and the answers of the two pointer checks. The checks
 * take a structure code and the address of a pointer, called the holder here, and their answers
 * read in opposite ways: check_gco_pointer gives 0 when the holder has a pointer,
 * check_null_structure gives 0 when the structure counts as empty. Reports are caught from
 * standard error with stderr_of.
 */
#include "gco/gco_error.h"

#include <gtest/gtest.h>

#include <string>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/relations.h"
#include "gco_test_support.h"

TEST(GcoError, PrintsTheExactReportForEveryCode) {
    struct Case { int code; const char* text; } cases[] = {
        {0, "NO ERROR FOUND"},
        {1, "BAD OBJECT TYPE"},
        {2, "BAD ARGUMENT SENT TO CREATELIB"},
        {3, "BAD ARGUMENT SENT TO MODIFYLIB"},
        {4, "BAD ARGUMENT SENT TO COPYLIB"},
        {5, "BAD GCO POINTER FOUND"},
        {6, "MALLOC / REALLOC RETURNED A NULL POINTER"},
        {7, "NULL POINTER"},
    };
    for (const auto& c : cases) {
        std::string out = stderr_of([&] { gco_error(c.code, "create_psol"); });
        // The report is spelled out here instead of being built with gco_report, so the helper
        // that other tests rely on is not used to prove itself.
        EXPECT_EQ(out, "\n%GCO_ERR% " + std::to_string(c.code) + " in Function [create_psol]\n [" + c.text + "]\n");
    }
}

// The code is printed as given even when no text belongs to it, and the brackets stay with nothing
// between them.
TEST(GcoError, CodeOutsideTheTableAndNullNamePrintEmptyTexts) {
    EXPECT_EQ(stderr_of([] { gco_error(8, "f"); }), "\n%GCO_ERR% 8 in Function [f]\n []\n");
    EXPECT_EQ(stderr_of([] { gco_error(-1, "f"); }), "\n%GCO_ERR% -1 in Function [f]\n []\n");
    EXPECT_EQ(stderr_of([] { gco_error(6, nullptr); }), gco_report(6, "", "MALLOC / REALLOC RETURNED A NULL POINTER"));
}

TEST(CheckGcoPointer, AnswersByStructureCodeAndHolder) {
    int object = 0;
    int* held = &object;
    int* empty = nullptr;
    for (int code = -1; code <= 50; ++code) {
        // Codes 11, 22 to 45, 47, 49, 50 and those below 1 answer -1 even when the holder has a
        // pointer. The loop runs past both ends to catch a widened range.
        bool covered = (code >= 1 && code <= 10) || (code >= 12 && code <= 21) || code == 46 || code == 48;
        EXPECT_EQ(check_gco_pointer(code, &held), covered ? 0 : -1) << "code " << code;
        EXPECT_EQ(check_gco_pointer(code, &empty), -1) << "code " << code;
        EXPECT_EQ(check_gco_pointer(code, nullptr), -1) << "code " << code;
    }
}

TEST(CheckGcoPointer, BrepAndEmptyAttributeHolder) {
    int object = 0;
    void* brep = &object;
    gco_attribute_list* no_list = nullptr;
    // The holder is filled, so the -1 comes from the code itself: a B-rep is not among the
    // structures this check accepts.
    EXPECT_EQ(check_gco_pointer(GCO_BREP, &brep), -1);
    EXPECT_EQ(check_gco_pointer(GCO_STRUCT_ATTRIBUTES, &no_list), -1);
}

TEST(CheckNullStructure, TableOfRecords) {
    entity_header header_type0{};
    entity_header header_face{};
    header_face.entity_type = GCO_FACE;
    gco_relation relation_rows[2] = {};
    // The rows pointer is set but the count is 0. The next record turns this round, and either one
    // alone is enough to count as empty.
    gco_relations relations_empty{0, relation_rows};
    gco_relations relations_no_rows{2, nullptr};
    gco_relations relations_full{2, relation_rows};
    gco_attribute attribute_rows[3] = {};
    gco_attribute_list attributes_no_rows{3, 0, nullptr};
    gco_attribute_list attributes_empty{0, 0, attribute_rows};
    gco_attribute_list attributes_full{3, 0, attribute_rows};
    int point = 0;
    int text = 0;

    // The check receives the address of a pointer, so each record needs a pointer variable of its
    // own.
    entity_header* h0 = &header_type0;
    entity_header* h25 = &header_face;
    gco_relations* r0 = &relations_empty;
    gco_relations* r_no_rows = &relations_no_rows;
    gco_relations* r2 = &relations_full;
    gco_attribute_list* a_no_rows = &attributes_no_rows;
    gco_attribute_list* a0 = &attributes_empty;
    gco_attribute_list* a3 = &attributes_full;
    void* p = &point;
    void* t = &text;
    void* none = nullptr;

    // A point or text has no count to look at, so a filled holder alone makes it non-empty. A null
    // holder counts as empty and is not an error.
    struct Case { const char* what; int code; const void* holder; int expected; } cases[] = {
        {"header of type 0", GCO_STRUCT_HEADER, &h0, 0},
        {"header of type 25", GCO_STRUCT_HEADER, &h25, -1},
        {"relations with count 0", GCO_STRUCT_RELATIONS, &r0, 0},
        {"relations without rows", GCO_STRUCT_RELATIONS, &r_no_rows, 0},
        {"relations with rows", GCO_STRUCT_RELATIONS, &r2, -1},
        {"attributes count 3, no rows", GCO_STRUCT_ATTRIBUTES, &a_no_rows, 0},
        {"attributes with count 0", GCO_STRUCT_ATTRIBUTES, &a0, 0},
        {"attributes with rows", GCO_STRUCT_ATTRIBUTES, &a3, -1},
        {"point", GCO_POINT, &p, -1},
        {"text", GCO_TEXT, &t, -1},
        {"text holder empty", GCO_TEXT, &none, 0},
        {"text holder null", GCO_TEXT, nullptr, 0},
    };
    for (const auto& c : cases) {
        std::string out = stderr_of([&] { EXPECT_EQ(check_null_structure(c.code, c.holder), c.expected) << c.what; });
        // None of the known codes may print a report, whatever the answer is.
        EXPECT_EQ(out, "") << c.what;
    }
}

TEST(CheckNullStructure, UnknownCodeReportsAndAnswersEmpty) {
    int object = 0;
    void* held = &object;
    for (int code : {22, 0, 49, 26}) {
        // Starts at 1 so that the 0 checked below can only come from the call. The answer is 0
        // although the holder has a pointer.
        int answer = 1;
        std::string out = stderr_of([&] { answer = check_null_structure(code, &held); });
        EXPECT_EQ(answer, 0) << code;
        EXPECT_EQ(out, gco_report(1, "check_null_structure", "BAD OBJECT TYPE")) << code;
    }
}
