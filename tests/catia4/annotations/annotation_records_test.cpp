// Annotation sub-records: type and standard with the unsupported-type
// warning and the standard override, the flags of sub-records 160, 163 and
// 164, chain roles, positions and modes over key-122 pointers (a ring that
// never reaches its head ends), and missing or short records refused.
#include <gtest/gtest.h>

#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotations_test_support.h"
#include "gco/objects/dimension2.h"

namespace {

using RecordsTest = AnnotationTest;

// The plain case: a supported type passes through unchanged. The outputs start at -1 so that both
// values can only come from the record.
TEST_P(RecordsTest, TypeAndSubTypeOfASupportedAnnotation) {
    CatiaAnnotation a;
    a.type = 4;
    a.sub_type = 3;
    open_annotations({a});
    int32_t type = -1, sub = -1;
    EXPECT_EQ(get_annotation_type(address(0), &type, &sub), 0);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(sub, 3);
}

// An unsupported type is not reported through the return value: the call gives 0, sets the type to
// 0 and still delivers the sub type. A caller therefore has to test the type as well.
TEST_P(RecordsTest, UnsupportedTypesGiveZeroAndTheirWarningLine) {
    CatiaAnnotation gdt, eight;
    gdt.type = 11;
    gdt.sub_type = 7;
    eight.type = 8;
    open_annotations({gdt, eight});
    LogCapture log;
    int32_t type = -1, sub = -1;
    EXPECT_EQ(get_annotation_type(address(0), &type, &sub), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(sub, 7);
    EXPECT_EQ(get_annotation_type(address(1), &type, &sub), 0);
    EXPECT_EQ(type, 0);
    // The whole log is compared, so no further line may appear. Type 8 has no name in its warning,
    // which leaves two blanks after the dash.
    EXPECT_EQ(log.text(), "Warning: Annotation type 11 - GDT not currently supported\n"
                          "Warning: Annotation type 8 -  not currently supported\n");
}

// Without sub-record 160 all three calls give -2 but treat their outputs differently: the type
// call leaves both alone, while the standard and the chain flag are set to 0. Callers of the first
// must not use their variables after a failure.
TEST_P(RecordsTest, MissingHeaderLeavesTheOutputs) {
    CatiaAnnotation a;
    a.has160 = false;
    open_annotations({a});
    int32_t type = 77, sub = 78, standard = 9, flag = 9;
    EXPECT_EQ(get_annotation_type(address(0), &type, &sub), -2);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(sub, 78);
    EXPECT_EQ(get_dim_standard(address(0), &standard), -2);
    EXPECT_EQ(standard, 0);
    EXPECT_EQ(annot_chain_flag(address(0), &flag), -2);
    EXPECT_EQ(flag, 0);
}

// A standard set through the environment replaces the one in every record, whatever it was: with
// "2", both the ISO and the DIN annotation answer 2.
TEST_P(RecordsTest, StandardAndItsOverride) {
    CatiaAnnotation iso, din;
    din.standard = 3;
    open_annotations({iso, din});
    int32_t s = 0;
    EXPECT_EQ(get_dim_standard(address(1), &s), 0);
    EXPECT_EQ(s, 3);
    setenv("KW_CATIA4_DIM_STD", "2", 1);
    // The override is remembered between calls, so a change to the variable takes effect only
    // after this reset.
    reset_dim_standard_override();
    EXPECT_EQ(get_dim_standard(address(0), &s), 0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(get_dim_standard(address(1), &s), 0);
    EXPECT_EQ(s, 2);
    setenv("KW_CATIA4_DIM_STD", "ansi", 1);
    reset_dim_standard_override();
    EXPECT_EQ(get_dim_standard(address(1), &s), 0);
    // Text that is not a number still counts as an override and gives 0; the record's own 3 does
    // not come back.
    EXPECT_EQ(s, 0);
}

TEST_P(RecordsTest, ChainFlagFromByte19) {
    CatiaAnnotation plain, chained;
    chained.chain_element = true;
    open_annotations({plain, chained});
    int32_t f = 5;
    EXPECT_EQ(annot_chain_flag(address(0), &f), 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(annot_chain_flag(address(1), &f), 0);
    EXPECT_EQ(f, 1);
}

// The flag's word has no fixed place. It is at byte 48 for the plain distance, at 64 for the
// angular type, 16 bytes on when geometry byte 2 is 4, and 24 bytes on, at 72, when byte 4 is 2.
// Reading at a fixed offset would pick up other data.
TEST_P(RecordsTest, SingleExtensionWordMovesWithTheOptions) {
    CatiaAnnotation distance, radius, angular, widened;
    distance.geometry_words = {{48, 1}};
    radius.type = 4;
    radius.geometry_bytes = {{2, 4}};
    radius.geometry_words = {{48, 1}, {64, 0}};   // the word lies 16 bytes on
    angular.type = 3;
    angular.geometry_words = {{64, 1}};
    widened.geometry_bytes = {{4, 2}};
    widened.geometry_words = {{72, 1}};
    open_annotations({distance, radius, angular, widened});
    int32_t f = -1;
    EXPECT_EQ(annot_single_extension_flag(address(0), &f), 0);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(annot_single_extension_flag(address(1), &f), 0);
    // The radius has 1 at the old place, 48, and 0 at the moved one, 64, so the 0 proves that the
    // shift was applied.
    EXPECT_EQ(f, 0);
    EXPECT_EQ(annot_kind4_flag(address(1), &f), 0);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(annot_single_extension_flag(address(2), &f), 0);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(annot_single_extension_flag(address(3), &f), 0);
    EXPECT_EQ(f, 1);
}

// The two causes have their own codes: -2 when the geometry record is missing, -12 when the header
// is. In each case the output keeps its 7.
TEST_P(RecordsTest, SingleExtensionWithoutGeometryOrHeader) {
    CatiaAnnotation no163, no160;
    no163.has163 = false;
    no160.has160 = false;
    open_annotations({no163, no160});
    int32_t f = 7;
    EXPECT_EQ(annot_single_extension_flag(address(0), &f), -2);
    EXPECT_EQ(annot_single_extension_flag(address(1), &f), -12);
    EXPECT_EQ(f, 7);
    EXPECT_EQ(annot_kind4_flag(address(0), &f), -2);
    EXPECT_EQ(f, 7);
}

// Chamfers have rules of their own. In mode 2 the formats decide: 1 with 2 is dual, 1 with 1 and 6
// with 1 are not. Mode 4 is dual even with equal formats, mode 1 is not dual even with different
// ones, and mode 3 is refused.
TEST_P(RecordsTest, DualModeOfDimensionsAndChamfers) {
    auto chamfer = [](int mode, int f1, int f2) {
        CatiaAnnotation a;
        a.type = 6;
        a.value_mode = mode;
        a.values = {CatiaAnnotationValue{}, CatiaAnnotationValue{}};
        a.values[0].format = f1;
        a.values[1].format = f2;
        return a;
    };
    CatiaAnnotation dual, single;
    dual.value_mode = 2;
    dual.values.resize(2);
    single.values.resize(1);
    open_annotations({dual, single, chamfer(2, 1, 1), chamfer(2, 1, 2), chamfer(2, 6, 1), chamfer(4, 1, 1),
                      chamfer(1, 1, 2), chamfer(3, 1, 2)});
    const int expected[] = {1, 0, 0, 1, 0, 1, 0};
    // Only the first seven are checked here; the eighth, the chamfer of mode 3, is the failing
    // case below.
    for (size_t k = 0; k < 7; ++k) {
        int32_t m = -1;
        EXPECT_EQ(annot_dual_value_mode(address(k), &m), 0) << k;
        EXPECT_EQ(m, expected[k]) << k;
    }
    int32_t m = 42;
    EXPECT_EQ(annot_dual_value_mode(address(7), &m), -4);
    EXPECT_EQ(m, 42);
}

TEST_P(RecordsTest, DualModeWithoutValueRecord) {
    CatiaAnnotation a;
    a.has164 = false;
    open_annotations({a});
    int32_t m = 3;
    // Only the sign of the error is fixed here, along with the output being left alone.
    EXPECT_LT(annot_dual_value_mode(address(0), &m), 0);
    EXPECT_EQ(m, 3);
}

// Several codes share a tolerance type: 1 and 3 give 1, 2 and 4 give 3, and 5 to 7 give 10.
TEST_P(RecordsTest, ToleranceTypesByCode) {
    dim2_value_format f{};
    const int rows[][2] = {{1, 1}, {3, 1}, {2, 3}, {4, 3}, {5, 10}, {6, 10}, {7, 10}};
    for (const auto& row : rows) {
        f.tolerance_type = -1;
        set_tolerance_type(row[0], &f);
        EXPECT_EQ(f.tolerance_type, row[1]) << row[0];
    }
    // Code 9 is outside the table and must leave the field alone, so 8 survives. The null format
    // that follows has no check of its own: it passes by returning.
    f.tolerance_type = 8;
    set_tolerance_type(9, &f);
    EXPECT_EQ(f.tolerance_type, 8);
    set_tolerance_type(1, nullptr);
}

// A head (type 98, chained) and three members (type 133) linked by key-122
// pointers; the head has sub-record 167 with the chain mode.
std::vector<CatiaWriterEntity> chain_entities(CatiaForm form, int mode) {
    CatiaAnnotation head;
    head.chain_element = true;
    head.subtype = 3;
    head.has167 = true;
    head.chain_mode = mode;
    CatiaAnnotation member = head;
    member.entity_type = 133;
    // The member is a copy of the head, mode included, but without sub-record 167 the mode is not
    // written for it. It can then only be found by following the links to the head.
    member.has167 = false;
    std::vector<CatiaWriterEntity> e = {catia_annotation(head, form), catia_annotation(member, form),
                                        catia_annotation(member, form), catia_annotation(member, form)};
    catia_link_annotation_chain(e, 0, {1, 2, 3});
    return e;
}

// The head has role 4 and position 0; the members have roles and positions 1, 2, 3 in link order,
// so one row of expected values serves both. The mode is asked of a member and fetched from the
// head.
TEST_P(RecordsTest, ChainRolesPositionsAndMode) {
    open_entities(chain_entities(form(), 2));
    int32_t kind = -1, position = -1, mode = -1;
    EXPECT_EQ(annot_chain_role(address(0), &kind), 0);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(annot_chain_position(address(0), &position), 0);
    EXPECT_EQ(position, 0);
    const int expected[] = {1, 2, 3};
    for (size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(annot_chain_role(address(k), &kind), 0);
        EXPECT_EQ(kind, expected[k - 1]) << k;
        EXPECT_EQ(annot_chain_position(address(k), &position), 0);
        EXPECT_EQ(position, expected[k - 1]) << k;
        EXPECT_EQ(annot_chain_mode(address(k), &mode), 0);
        EXPECT_EQ(mode, 2) << k;
    }
    EXPECT_EQ(annot_chain_mode(address(0), &mode), 0);
    // Asked of the head itself the mode is 0, although its record says 2.
    EXPECT_EQ(mode, 0);
}

TEST_P(RecordsTest, UnchainedAnnotationHasRoleZero) {
    CatiaAnnotation a;
    open_annotations({a});
    int32_t kind = 9;
    EXPECT_EQ(annot_chain_role(address(0), &kind), 0);
    EXPECT_EQ(kind, 0);
}

// Two breaks in a chain: entity 2 is flagged as a member but linked to nothing, which gives -3 for
// role and mode alike, while entity 1 does reach its head and fails there with -6.
TEST_P(RecordsTest, ChainMemberWithoutPointersAndHeadWithoutMode) {
    CatiaAnnotation head;
    head.chain_element = true;
    CatiaAnnotation member = head;
    member.entity_type = 133;
    std::vector<CatiaWriterEntity> e = {catia_annotation(head, form()), catia_annotation(member, form()),
                                        catia_annotation(member, form())};
    catia_link_annotation_chain(e, 0, {1});
    open_entities(e);
    int32_t kind = 0, mode = 0;
    EXPECT_EQ(annot_chain_role(address(2), &kind), -3);
    EXPECT_EQ(annot_chain_mode(address(2), &mode), -3);
    EXPECT_EQ(annot_chain_mode(address(1), &mode), -6);   // the head has no sub-record 167
}

TEST_P(RecordsTest, ChainRingThatNeverReachesItsHeadEnds) {
    CatiaAnnotation member;
    member.entity_type = 133;
    member.chain_element = true;
    std::vector<CatiaWriterEntity> e = {catia_annotation(member, form()), catia_annotation(member, form())};
    // Two members pointing at each other: no type-98 element on the ring.
    for (int from = 0; from < 2; ++from)
        for (int word = 10; word <= 11; ++word) {
            CatiaWriterLink l;
            l.word = word;
            // With two elements, 1 - from is the other one, and both words point to it, so the
            // walk goes round in either direction without meeting a head.
            l.target = 1 - from;
            l.key = 122;
            e[static_cast<size_t>(from)].links.push_back(l);
        }
    open_entities(e);
    int32_t mode = 9;
    double seconds = seconds_taken([&] { EXPECT_EQ(annot_chain_mode(address(0), &mode), KW_ANNOT_CHAIN_RING); });
    // The mode is set to 0 even though the call fails, unlike the outputs that other calls leave
    // untouched.
    EXPECT_EQ(mode, 0);
    // A walk that never ended would not get this far; the limit catches one that ends but takes
    // far too long.
    EXPECT_LT(seconds, kHangBudgetSeconds);
}

// Type 97 is neither a head (98) nor a member (133), so the chain flag alone does not make it part
// of a chain.
TEST_P(RecordsTest, MemberOfAnotherTypeIsRefused) {
    CatiaAnnotation a;
    a.entity_type = 97;
    a.chain_element = true;
    open_annotations({a});
    int32_t kind = 0;
    EXPECT_EQ(annot_chain_role(address(0), &kind), -4);
}

// Each section is read by an index from 0 and refuses one past its end, or a negative one, by
// returning false. Shorts keep their sign, as -8 shows, while bytes do not: 255 stays 255.
TEST_P(RecordsTest, ParameterSectionsAreBounded) {
    CatiaAnnotation a;
    a.doubles = {1.5, 2.5};
    a.word1 = 1;
    a.floats = {0.25, 0.5, 0.75};
    a.shorts = {7, -8};
    a.param_bytes = {1, 2, 255};
    CatiaAnnotation lying = a;
    // The count is checked against the size of the record when loading, so this record is refused
    // as a whole and no single read has to deal with a false count.
    lying.float_count_override = 500;   // more floats than the record holds
    open_annotations({a, lying});
    AnnotParams p;
    ASSERT_TRUE(p.load(address(0)));
    double v = 0;
    int i = 0;
    EXPECT_TRUE(p.dbl(1, &v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(p.dbl(2, &v));
    EXPECT_TRUE(p.flt(2, &v));
    EXPECT_EQ(v, 0.75);
    EXPECT_FALSE(p.flt(3, &v));
    EXPECT_FALSE(p.flt(-1, &v));
    EXPECT_TRUE(p.shr(1, &i));
    EXPECT_EQ(i, -8);
    EXPECT_FALSE(p.shr(2, &i));
    EXPECT_TRUE(p.byt(2, &i));
    EXPECT_EQ(i, 255);
    EXPECT_FALSE(p.byt(1000, &i));
    AnnotParams q;
    EXPECT_FALSE(q.load(address(1)));
}

// Runs every test above for each form, so the same expectations must hold however the model is
// stored.
KW_ANNOTATION_FORMS(RecordsTest);

}  // namespace
