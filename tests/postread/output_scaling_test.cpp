// Output scaling: every coordinate scaled once, instance matrices and scales
// untouched, detail mass properties and placement attributes scaled.
#include "postread/output_scaling.h"

#include <gtest/gtest.h>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "transform/assembly_transforms.h"
#include "support/postread_test_support.h"

namespace {

class OutputScalingTest : public PostReadTest {};

const gco_string_section& first_section(TestBlock& block, int32_t id) {
    return static_cast<gco_string*>(block.slots()[id].entity)->sections[0];
}

TEST_F(OutputScalingTest, StandaloneAndGroupedCurvesAreScaledOnce) {
    TestBlock block;
    block.add(GCO_DESIGN, create_design(-1));
    const int32_t loose = block.add(GCO_STRING, create_string(302, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 304));
    const int32_t grouped = block.add(GCO_STRING, create_string(302, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 304), 'g');
    const int32_t members[1] = {grouped};
    block.add(GCO_GROUP, create_detail(2701, 1, members));
    EXPECT_EQ(scale_output_data(&block.block, 10.0), 0);
    const double* p = first_section(block, loose).points;
    EXPECT_DOUBLE_EQ(p[0], 10.0);
    EXPECT_DOUBLE_EQ(p[5], 60.0);
    const double* q = first_section(block, grouped).points;
    EXPECT_DOUBLE_EQ(q[0], 10.0);
    EXPECT_DOUBLE_EQ(q[5], 20.0);
    EXPECT_EQ(block.slots()[grouped].header->usage, 'g');
}

TEST_F(OutputScalingTest, DetailMembersInstancesAndMassProperties) {
    TestBlock block;
    const int32_t member = block.add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0), 'g');
    const int32_t inner = block.add(GCO_DETAIL, create_detail(0), 'g');
    const double values[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1.5, 2.5, 3.5};
    const int32_t nested = block.add(GCO_DITTO, create_ditto(2710, inner, 2.0, values), 'g');
    const int32_t members[2] = {member, nested};
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(2700, 2, members), 'g');
    const double mass[5] = {8.0, 24.0, 1.0, 1.0, 1.0};
    ASSERT_EQ(attach_double_attribute(block.slots(), detail_id, 80001, "MPROPS", 5, mass), 0);
    const int32_t top = block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, values));
    double motion[13];
    for (int k = 0; k < 13; ++k) motion[k] = k;
    ASSERT_EQ(attach_double_attribute(block.slots(), top, 44445, "MOTION", 13, motion), 0);

    EXPECT_EQ(scale_output_data(&block.block, 10.0), 0);

    const gco_point* point = static_cast<gco_point*>(block.slots()[member].entity);
    EXPECT_DOUBLE_EQ(point->x, 10.0);
    EXPECT_DOUBLE_EQ(point->z, 30.0);
    for (int32_t id : {nested, top}) {
        const ditto* instance = static_cast<ditto*>(block.slots()[id].entity);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(instance->transform[k], values[k]) << id;
        for (int k = 9; k < 12; ++k) EXPECT_DOUBLE_EQ(instance->transform[k], 10.0 * values[k]) << id;
    }
    EXPECT_EQ(static_cast<ditto*>(block.slots()[nested].entity)->scale, 2.0);
    double scaled[5];
    ASSERT_EQ(get_node_mass_properties(block.slots(), detail_id, scaled), 0);
    EXPECT_DOUBLE_EQ(scaled[0], 8000.0);
    EXPECT_DOUBLE_EQ(scaled[1], 2400.0);
    for (int k = 2; k < 5; ++k) EXPECT_DOUBLE_EQ(scaled[k], 10.0);
    const gco_attribute& row = block.slots()[top].attributes->attributes[0];
    for (int k = 0; k < 10; ++k) EXPECT_EQ(row.values[k].d, k);
    for (int k = 10; k < 13; ++k) EXPECT_EQ(row.values[k].d, 10.0 * k);
}

TEST_F(OutputScalingTest, RefusesAFactorThatScalesNothing) {
    TestBlock block;
    const int32_t point = block.add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0));
    EXPECT_EQ(scale_output_data(&block.block, 0.0), -1);
    EXPECT_EQ(scale_output_data(&block.block, -2.0), -1);
    EXPECT_EQ(scale_output_data(nullptr, 2.0), -1);
    EXPECT_EQ(static_cast<gco_point*>(block.slots()[point].entity)->x, 1.0);
}

}  // namespace
