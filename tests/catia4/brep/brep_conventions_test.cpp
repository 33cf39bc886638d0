// Conventions of the B-rep readers: transparency word, material attributes,
// validation properties, mass-property records.
#include <gtest/gtest.h>

#include "catia4/brep/brep_read_test_support.h"
#include "catia4/csg/mass_props.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"

namespace {

// Pins what the readers return and what they leave untouched, through status codes as well as
// values. Two of the tests use ConventionsTest, which adds nothing to BrepTest: entities are built
// in memory, open_model writes and opens them, and number(i) turns a position in m.entities into
// the entity number the readers take. The other two need no model and work on a local slot array
// and a local accumulator.
class ConventionsTest : public BrepTest {};

TEST_F(ConventionsTest, TransparencyWordAndMissingDisplayRecord) {
    CatiaWriterModel m;
    CatiaWriterEntity transparent = catia_point(0, 0, 0);
    catia_add_transparency(transparent, 1);
    CatiaWriterEntity opaque = catia_point(1, 0, 0);
    catia_add_transparency(opaque, 0);
    CatiaWriterEntity short_record = catia_point(2, 0, 0);
    CatiaWriterSubRecord s;
    s.type = 173;
    s.add_zeros(16);   // ends before the word
    short_record.subrecords.push_back(s);
    m.entities = {transparent, opaque, catia_point(3, 0, 0), short_record};
    ASSERT_TRUE(open_model(m));
    struct Case {
        int32_t entity;
        // The flag runs opposite to the value written: 1 reads as flag 0, and 0 as flag 1. A
        // missing or short record also gives flag 1 but with status 2, and an entity number of
        // zero or below gives status 1.
        int32_t flag, status;
    } cases[] = {{number(0), 0, 0}, {number(1), 1, 0}, {number(2), 1, 2}, {number(3), 1, 2}, {0, 1, 1}, {-4, 1, 1}};
    for (const Case& c : cases) {
        // No case expects -1, so an output the call leaves unwritten fails the check.
        int32_t flag = -1, status = -1;
        get_entity_transparency(1, c.entity, &flag, &status);
        EXPECT_EQ(flag, c.flag) << c.entity;
        EXPECT_EQ(status, c.status) << c.entity;
    }
}

TEST(MaterialAttribute, OpacityOnceWithScaledSecondValue) {
    gco_data slots[1] = {{0, 0, create_entity_header(600, GCO_FACE, 0, 'm', 'y', 'y', 'g'), nullptr, nullptr, nullptr}};
    EXPECT_EQ(add_material_attribute(slots, 0, 100, 100, 6), 0);
    // A second add of kind 6 is refused and must not overwrite the first: v[0] below is still 100,
    // not 7.
    EXPECT_EQ(add_material_attribute(slots, 0, 7, 7, 6), -2);
    EXPECT_EQ(add_material_attribute(slots, 0, 1, 2, 7), -1);
    EXPECT_EQ(add_material_attribute(slots, 0, 1, 2, 2), 0);
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(slots, 0, kOpacityKey, &index), 0);
    double v[2] = {0, 0};
    int count = 2;
    ASSERT_EQ(get_attribute_doubles(slots, 0, index, &count, v), 0);
    EXPECT_DOUBLE_EQ(v[0], 100.0);
    // The second value is stored divided by 255, here 100 / 255 = 0.392157, while the first stays
    // as given.
    EXPECT_NEAR(v[1], 0.392157, 1e-6);
    ASSERT_EQ(find_attribute_by_key(slots, 0, 99991002, &index), 0);
    int32_t ints[2] = {0, 0};
    count = 2;
    ASSERT_EQ(get_int_attribute_values(slots, 0, index, &count, ints), 0);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    free_attributes(&slots[0].attributes);
    free_entity_header(&slots[0].header);
}

TEST(MassAccumulator, TwoFacesGiveAreaWeightedCentre) {
    MassAccumulator acc;
    // With nothing accumulated there is no result; the refusal leaves the accumulator usable for
    // the sums below.
    EXPECT_FALSE(finish_mass_props(acc));
    const double a[5] = {2, 2, 0, 0, 0};
    const double b[5] = {3, 3, 1, 0, 0};
    accumulate_mass_props(acc, a);
    accumulate_mass_props(acc, b);
    ASSERT_TRUE(finish_mass_props(acc));
    EXPECT_DOUBLE_EQ(acc.v[0], 5);
    EXPECT_DOUBLE_EQ(acc.v[1], 5);
    // (2 * 0 + 3 * 1) / 5 = 0.6.
    EXPECT_DOUBLE_EQ(acc.v[2], 0.6);
    EXPECT_DOUBLE_EQ(acc.v[3], 0);
    EXPECT_DOUBLE_EQ(acc.v[4], 0);
}

TEST_F(ConventionsTest, MassPropertyRecordReadAndRefused) {
    CatiaWriterModel m;
    CatiaWriterEntity with = catia_point(0, 0, 0);
    catia_add_mass_props(with, {4, 1, 2, 3, 0, 0, 0, 0, 0, 0, 9});
    CatiaWriterEntity truncated = catia_point(0, 0, 0);
    CatiaWriterSubRecord s;
    s.type = 13;
    // Three doubles only, against the eleven of the complete record.
    s.add_zeros(8).add_doubles({1, 2, 3});
    truncated.subrecords.push_back(s);
    CatiaWriterEntity nan = catia_point(0, 0, 0);
    // One NaN among otherwise valid values is enough for a refusal.
    catia_add_mass_props(nan, {std::nan(""), 1, 2, 3, 0, 0, 0, 0, 0, 0, 9});
    m.entities = {with, truncated, catia_point(0, 0, 0), nan};
    ASSERT_TRUE(open_model(m));
    double r[11] = {0};
    int32_t status = -1;
    int32_t e = number(0);
    read_mass_props(1, &e, r, &status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(r[0], 4);
    EXPECT_DOUBLE_EQ(r[3], 3);
    EXPECT_DOUBLE_EQ(r[10], 9);
    // In order: truncated record, no record, NaN value, and a number that names no entity.
    const int32_t refused[] = {number(1), number(2), number(3), 0};
    for (int32_t x : refused) {
        // The -1 marks the buffer, showing that a refused read does not write its first value.
        double q[11] = {-1};
        read_mass_props(1, &x, q, &status);
        EXPECT_NE(status, 0) << x;
        EXPECT_DOUBLE_EQ(q[0], -1) << x;
    }
}

}  // namespace
