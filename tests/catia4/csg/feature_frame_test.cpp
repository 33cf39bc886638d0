// The shared steps of the feature readers: record access, value texts and
// the feature psol's slot and header.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/feature_frame.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"

namespace {

class FeatureFrameTest : public CsgPrimitiveTest {};

TEST(FeatureFrameRecord, FieldsOutsideTheRecordAreRefused) {
    const std::vector<unsigned char> bytes = {0x00, 0x05, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x07,
                                              0x40, 0x14, 0,    0,    0,    0,    0,    0};
    const FeatureRecord r{bytes};
    int32_t v = -1;
    ASSERT_TRUE(r.be16(0, &v));
    EXPECT_EQ(v, 5);
    ASSERT_TRUE(r.be16(2, &v));
    EXPECT_EQ(v, -2);
    ASSERT_TRUE(r.be32(4, &v));
    EXPECT_EQ(v, 7);
    double d = 0;
    ASSERT_TRUE(r.real(8, &d));
    EXPECT_EQ(d, 5.0);
    v = 99;
    d = 99;
    EXPECT_FALSE(r.be16(15, &v));
    EXPECT_FALSE(r.be32(13, &v));
    EXPECT_FALSE(r.real(9, &d));
    EXPECT_FALSE(r.be16(-2, &v));
    EXPECT_FALSE(r.real(INT64_MAX - 2, &d));
    EXPECT_EQ(v, 99);
    EXPECT_EQ(d, 99.0);
}

TEST(FeatureFrameText, ValuesAreWrittenWithSixteenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{5, "5"}, {1.0 / 3.0, "0.3333333333333333"}, {0.00001, "1e-05"}, {-2.5, "-2.5"}};
    for (const Case& c : cases) EXPECT_EQ(feature_value_text(c.value), c.text) << c.value;
}

TEST_F(FeatureFrameTest, PsolTakesTheGivenSlotOnLayerOne) {
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_FILLET)));
    block_.num_ents = 3;
    int32_t gco_id = -1;
    EXPECT_EQ(begin_feature_entity(&block_, &gco_id), 3);
    EXPECT_EQ(gco_id, 3);
    FeatureInfoPtr info = make_feature_info();
    ASSERT_TRUE(info);
    pfill* fillet = create_pfill(2600, info.get(), 5.0, "5");
    ASSERT_TRUE(store_feature_psol(&block_, gco_id, PSOL_FILLET, 42, fillet, free_pfill));
    next_ = block_.num_ents;
    EXPECT_EQ(block_.num_ents, 4);
    const entity_header* h = all()[3].header;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->entity_type, GCO_PSOL);
    EXPECT_EQ(h->layer_number, 1);
    EXPECT_EQ(h->usage, 'n');
    EXPECT_EQ(all()[3].he_id, 42);
    EXPECT_EQ(psol_at(3)->subtype, PSOL_FILLET);
    EXPECT_EQ(static_cast<const pfill*>(psol_at(3)->prim.record)->fillet_radius.value, 5.0);
}

TEST_F(FeatureFrameTest, PsolForAnotherSlotIsRefusedAndFreed) {
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_FILLET)));
    block_.num_ents = 2;
    FeatureInfoPtr info = make_feature_info();
    pfill* fillet = create_pfill(2600, info.get(), 5.0, "5");
    EXPECT_FALSE(store_feature_psol(&block_, 1, PSOL_FILLET, 42, fillet, free_pfill));
    EXPECT_EQ(block_.num_ents, 2);
}

TEST_F(FeatureFrameTest, RecordIsReadFromItsFirstDataByteAndMissingGivesOne) {
    CatiaWriterSubRecord block;
    block.add_int16(11).add_int16(-3).add_zeros(4).add_double(2.5);
    CatiaWriterModel m = model_with_solid();
    catia_add_primitive(m, catia_primitive_of_subtype(CATIA_PRIM_FILLET, block));
    CatiaPrimitive bare = catia_primitive_of_subtype(CATIA_PRIM_FILLET);
    bare.block_place = CatiaRecordPlace::none;
    catia_add_primitive(m, bare);
    ASSERT_TRUE(open_model(m));
    std::vector<unsigned char> data;
    int32_t status = -7;
    ASSERT_TRUE(read_feature_record(number(1), data, &status));
    EXPECT_EQ(status, 0);
    const FeatureRecord r{data};
    int32_t v = 0;
    double d = 0;
    ASSERT_TRUE(r.be16(2, &v));
    EXPECT_EQ(v, -3);
    ASSERT_TRUE(r.real(8, &d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(read_feature_record(number(2), data, &status));
    EXPECT_EQ(status, KW_FEATURE_RECORD_MISSING);
    EXPECT_TRUE(data.empty());
}

}  // namespace
