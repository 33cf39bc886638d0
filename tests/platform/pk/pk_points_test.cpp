// Points and the enquiries of any entity: positions in metres kept through
// the layer's millimetres, the modelling space, identifiers and classes.
#include <cmath>
#include <limits>

#include "platform/pk/pk_test_support.h"

using namespace pk_test;

// Makes points and lists through the layer's calls and checks each answer twice: by its code and
// by what the output cells hold. Cells are often preloaded with a value such as -7, so a refused
// call can be shown to have left them alone. Tags are plain ints, and they tie the calls together:
// one call hands a tag out, the enquiries take it, and delent ends its life.
TEST_F(PkTest, PointReadsBackItsPositionInMetres) {
    int point = 0;
    ASSERT_EQ(crcapo(0.1, -0.2, 499, &point), KI_no_errors);
    double position[3] = {};
    ASSERT_EQ(outpoi(point, position), KI_no_errors);
    EXPECT_NEAR(position[0], 0.1, 1e-15);
    EXPECT_NEAR(position[1], -0.2, 1e-15);
    // Neighbouring doubles near 499 lie about 5.7e-14 apart, so a limit of 1e-15 asks for exactly
    // 499 here.
    EXPECT_NEAR(position[2], 499, 1e-15);
}

// Outside the modelling space or not a number: 911, and no tag used up.
TEST_F(PkTest, PositionOutsideTheModellingSpaceMakesNothing) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const double refused[][3] = {
        {0, 0, 600}, {-500.000001, 0, 0}, {0, 500.000001, 0}, {nan, 0, 0}, {0, nan, 0},
        {0, 0, nan}, {inf, 0, 0},         {0, -inf, 0},
    };
    // The two lists probe the tag counter: one is made before the eight refusals and one after, so
    // consecutive tags prove that no refusal took one.
    int before = 0;
    ASSERT_EQ(crlist(KI_class_integer_list, &before), KI_no_errors);
    for (const auto& p : refused) {
        int point = -7;
        EXPECT_EQ(crcapo(p[0], p[1], p[2], &point), KI_bad_position) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_EQ(point, -7);
    }
    int after = 0;
    ASSERT_EQ(crlist(KI_class_integer_list, &after), KI_no_errors);
    EXPECT_EQ(after, before + 1);

    // The limits themselves belong to the space: 500 and -500 are taken, while a micrometre more
    // was refused above.
    int corner = 0;
    EXPECT_EQ(crcapo(500, -500, 500, &corner), KI_no_errors);
    double position[3] = {};
    ASSERT_EQ(outpoi(corner, position), KI_no_errors);
    EXPECT_EQ(position[1], -500);
}

TEST_F(PkTest, EnquiriesNameIdentifierCategoryAndClass) {
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    int ints = 0;
    ASSERT_EQ(crlist(KI_class_integer_list, &ints), KI_no_errors);
    int tags = 0;
    ASSERT_EQ(crlist(KI_class_tag_list, &tags), KI_no_errors);
    const struct {
        int entity;
        int category;
        int entity_class;
    } rows[] = {
        {point, KI_category_geometry, KI_class_point},
        {ints, KI_category_list, KI_class_integer_list},
        {tags, KI_category_list, KI_class_tag_list},
    };
    for (const auto& row : rows) {
        int identifier = 0;
        int ifail = -1;
        OUIDEN(&row.entity, &identifier, &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        EXPECT_EQ(identifier, row.entity);
        int codes[KI_max_entity_codes] = {};
        int n = 0;
        ENENTY(&row.entity, codes, &n, &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        // Two codes come back in a fixed order, the category first and then the class.
        ASSERT_EQ(n, 2);
        EXPECT_EQ(codes[0], row.category);
        EXPECT_EQ(codes[1], row.entity_class);
        EXPECT_EQ(class_of(row.entity), row.entity_class);
    }
}

// A deleted entity, an unknown tag, the wrong class or a null cell.
TEST_F(PkTest, EnquiriesOfDeadOrWrongEntitiesGiveCodes) {
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    const int list = list_of(KI_class_integer_list, {1});
    int dead = 0;
    ASSERT_EQ(crcapo(1, 1, 1, &dead), KI_no_errors);
    ASSERT_EQ(delent(dead), KI_no_errors);

    double position[3] = {-7, -7, -7};
    // A deleted tag and one never handed out give the same code; a live entity of another class
    // gives its own.
    EXPECT_EQ(outpoi(dead, position), KI_bad_tag);
    EXPECT_EQ(outpoi(list, position), KI_wrong_class);
    EXPECT_EQ(outpoi(12345, position), KI_bad_tag);
    EXPECT_EQ(position[0], -7);
    int ifail = -1;
    OUTPOI(&point, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    CRCAPO(nullptr, &point, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);

    for (int tag : {dead, 0, -1, 12345}) {
        int identifier = -7;
        OUIDEN(&tag, &identifier, &ifail);
        EXPECT_EQ(ifail, KI_bad_tag) << tag;
        EXPECT_EQ(identifier, -7);
        int codes[KI_max_entity_codes] = {-7};
        int n = -7;
        ENENTY(&tag, codes, &n, &ifail);
        EXPECT_EQ(ifail, KI_bad_tag) << tag;
        EXPECT_EQ(n, -7);
        // class_of answers with the error code in the place of the class.
        EXPECT_EQ(class_of(tag), KI_bad_tag) << tag;
    }
    int n = 0;
    ENENTY(&point, nullptr, &n, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(PK_ENTITY_ask_class(point, nullptr), KI_null_argument);
    EXPECT_EQ(delent(point), KI_no_errors);
    // Deleting is not repeatable: the first call ends the tag, so the second finds it dead.
    EXPECT_EQ(delent(point), KI_bad_tag);
}
