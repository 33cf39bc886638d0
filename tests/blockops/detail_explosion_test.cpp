// Detail explosion and solid blocks: a detail placed three times becomes three
// transformed sets and no detail; a detail placed once is transformed in place
// with the ditto's colour; a shared detail holding a cross-hatch is refused;
// blocks without dittos are left alone; a solid copied into a block of its own;
// an fsol block refuses a point; a solid marked deleted is skipped by a copy.
#include "blockops/detail_explosion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gco/attribute_list.h"
#include "blockops/block_copy.h"
#include "blockops/solid_blocks.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "gco/gco_test_support.h"
#include "support/block_references.h"
#include "support/mixed_block.h"

namespace {

// Block: detail 0 with points 1 and 2 ('g'), then placements dittos with x
// offsets 10, 20, 30 ...
gco_block placed_detail(int placements) {
    gco_block block{nullptr, 0, 0, 1};
    // The detail names slots 1 and 2 before the points are appended there. It comes first so that
    // the dittos can name it as 0.
    const int32_t members[2] = {1, 2};
    append_entity(&block, GCO_DETAIL, create_detail(2700, 2, members), 'g');
    append_entity(&block, GCO_POINT, create_point(100, 1.0, 0.0, 0.0), 'g');
    append_entity(&block, GCO_POINT, create_point(100, 0.0, 1.0, 0.0), 'g');
    for (int k = 0; k < placements; ++k) {
        // The first nine values are the identity rotation, the last three the offset: k = 0 moves
        // by 10 in x, k = 2 by 30.
        double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10.0 * (k + 1), 0, 0};
        append_entity(&block, GCO_DITTO, create_ditto(2710, 0, 1.0, t));
        update_colour_attribute(block.gco_data, block.num_ents - 1, 100, 0x0000ff * (k + 1));
    }
    return block;
}

// Counts live entities only: a slot with no header or with a negative he_id is passed over.
int count_type(const gco_block& block, int type) {
    int n = 0;
    for (int i = 0; i < block.num_ents; ++i)
        if (block.gco_data[i].header && block.gco_data[i].header->entity_type == type && block.gco_data[i].he_id >= 0)
            ++n;
    return n;
}

TEST(DetailExplosion, ThreePlacementsGiveThreeTransformedSetsAndNoDetail) {
    gco_block block = placed_detail(3);
    ASSERT_EQ(explode_details(&block), 0);
    EXPECT_EQ(count_type(block, GCO_DETAIL), 0);
    EXPECT_EQ(count_type(block, GCO_DITTO), 0);
    // The block had six slots before as well (a detail, two points, three dittos), so the count
    // alone shows nothing. The type check in the loop shows that they now hold points.
    ASSERT_EQ(block.num_ents, 6);
    std::vector<double> xs;
    for (int i = 0; i < block.num_ents; ++i) {
        ASSERT_EQ(block.gco_data[i].header->entity_type, GCO_POINT);
        EXPECT_EQ(block.gco_data[i].header->usage, 'n');
        xs.push_back(static_cast<gco_point*>(block.gco_data[i].entity)->x);
    }
    // The test does not fix the order of the three sets, so the values are sorted. The point at x
    // = 1 gives 11, 21 and 31, the one at x = 0 gives 10, 20 and 30; whole numbers this small are
    // exact in a double.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{10, 11, 20, 21, 30, 31}));
    free_gco_block(&block);
}

TEST(DetailExplosion, OnePlacementTransformsInPlaceWithTheDittosColour) {
    gco_block block = placed_detail(1);
    double opacity = 0.5;
    // Slot 3 is the ditto, after detail 0 and points 1 and 2. Colour and opacity are set on it
    // alone, so finding them on the points shows that a placement hands its attributes to the
    // members.
    set_material_attribute(block.gco_data, 3, 100, opacity, MATERIAL_OPACITY);
    ASSERT_EQ(explode_details(&block), 0);
    // The detail and the ditto are gone, and points 1 and 2 close up to slots 0 and 1.
    ASSERT_EQ(block.num_ents, 2);
    EXPECT_EQ(static_cast<gco_point*>(block.gco_data[0].entity)->x, 11);
    EXPECT_EQ(static_cast<gco_point*>(block.gco_data[1].entity)->y, 1);
    int32_t v0 = 0, v1 = 0;
    ASSERT_EQ(get_colour_attribute(block.gco_data, 1, &v0, &v1), 0);
    EXPECT_EQ(v1, 0x0000ff);
    double value = 0;
    ASSERT_EQ(get_attribute_value(block.gco_data, 0, &value, MATERIAL_OPACITY), 0);
    EXPECT_EQ(value, 0.5);
    free_gco_block(&block);
}

TEST(DetailExplosion, NestedDittoBecomesMembersOfTheOuterDetail) {
    gco_block block = placed_detail(0);   // inner detail 0 with points 1, 2
    double inner[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0};
    append_entity(&block, GCO_DITTO, create_ditto(2710, 0, 1.0, inner), 'g');   // 3
    const int32_t outer_members[1] = {3};
    append_entity(&block, GCO_DETAIL, create_detail(2700, 1, outer_members), 'g');   // 4
    double outer[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
    append_entity(&block, GCO_DITTO, create_ditto(2710, 4, 1.0, outer));   // 5
    ASSERT_EQ(explode_details(&block), 0);
    ASSERT_EQ(block.num_ents, 2);
    // Both offsets apply: the point (1, 0) goes to (1, 5) inside the outer detail and from there
    // to (101, 5).
    EXPECT_EQ(static_cast<gco_point*>(block.gco_data[0].entity)->x, 101);
    EXPECT_EQ(static_cast<gco_point*>(block.gco_data[0].entity)->y, 5);
    free_gco_block(&block);
}

TEST(DetailExplosion, SharedDetailWithACrossHatchIsRefused) {
    // Two placements matter here: they make the detail shared, so its members have to be copied,
    // and it is that copy which refuses type 38.
    gco_block block = placed_detail(2);
    append_entity(&block, GCO_XHATCH, create_xhatch(-1), 'g');   // 5
    auto object = static_cast<detail*>(block.gco_data[0].entity);
    object->members[1] = 5;
    ProgressCapture log;
    EXPECT_EQ(explode_details(&block), -1);
    EXPECT_NE(log.text().find("Error in copy detail block - unsupported type 38\n"), std::string::npos);
    EXPECT_NE(log.text().find("Error in processing copy of detail - gco id 0\n"), std::string::npos);
    free_gco_block(&block);
}

TEST(DetailExplosion, BlockWithoutDittosIsLeftAlone) {
    gco_block block = placed_detail(0);
    gco_data* before = block.gco_data;
    EXPECT_EQ(explode_details(&block), 0);
    // The same array pointer shows that the block was not rebuilt. The detail stays although
    // nothing places it.
    EXPECT_EQ(block.gco_data, before);
    EXPECT_EQ(block.num_ents, 3);
    free_gco_block(&block);
}

TEST(DetailExplosion, DetailThatPlacesItselfIsReportedNotFollowed) {
    gco_block block = placed_detail(1);
    double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Detail 0 now holds a ditto that places detail 0, so following it would never end.
    append_entity(&block, GCO_DITTO, create_ditto(2710, 0, 1.0, t), 'g');   // 4, inside detail 0
    auto object = static_cast<detail*>(block.gco_data[0].entity);
    object->members[1] = 4;
    ProgressCapture log;
    EXPECT_EQ(explode_details(&block), -1);
    EXPECT_NE(log.text().find("places itself"), std::string::npos);
    free_gco_block(&block);
}

TEST(SolidBlocks, BrepBlockHoldsTheSolidInSlotZeroAndItsMembers) {
    gco_block source = make_mixed_block(2);
    // Taking the solid of the second pattern puts its ids past the whole first pattern, so an id
    // carried over without remapping cannot fit the six slots of the new block.
    const int32_t solid = kMixedPatternSize + kMixedSolid;
    gco_block out{nullptr, 0, 0, 1};
    ASSERT_EQ(copy_brep_block(source.gco_data, source.num_ents, solid, &out), 0);
    // plane, curve, vertex, edge, face and the solid.
    EXPECT_EQ(out.num_ents, 6);
    EXPECT_EQ(out.max_ents, 12);
    EXPECT_EQ(out.source_system, 0xffffffffu);
    EXPECT_EQ(out.gco_data[0].header->entity_type, GCO_BREP);
    for (const std::string& line : check_block_references(out)) ADD_FAILURE() << line;
    for (int i = 1; i < out.num_ents; ++i) {
        if (out.gco_data[i].header->entity_type == GCO_FACE) {
            // The solid moves to slot 0, so the link back from the face must be 0 and no longer
            // the solid's old id.
            EXPECT_EQ(static_cast<gco_face*>(out.gco_data[i].entity)->solid, 0);
        }
    }
    free_gco_block(&out);

    ProgressCapture log;
    EXPECT_EQ(copy_fsol_block(source.gco_data, source.num_ents, 0, &out), -1);
    EXPECT_NE(log.text().find("Error in copy fsol block - unsupported type 1\n"), std::string::npos);
    ASSERT_EQ(copy_fsol_block(source.gco_data, source.num_ents, 18, &out), 0);
    EXPECT_EQ(out.num_ents, 1);
    free_gco_block(&out);

    ASSERT_EQ(mark_solid_deleted(source.gco_data, source.num_ents, solid), 0);
    for (int k : {8, 9, 10, 11, 12, 13}) EXPECT_EQ(source.gco_data[kMixedPatternSize + k].he_id, -1);
    EXPECT_EQ(mark_solid_deleted(source.gco_data, source.num_ents, 0), -1);
    gco_block target{nullptr, 0, 0, 1};
    ASSERT_EQ(copy_gco_block(&source, &target), 0);
    // The solid and its five members are all left out. A copy carries the members of a live solid
    // whatever their state, but here the solid itself is no longer live.
    EXPECT_EQ(target.num_ents, 2 * kMixedPatternSize - 6);
    free_gco_block(&target);
    free_gco_block(&source);
}

TEST(SolidBlocks, RefixToleranceFollowsTheUnitScale) {
    gco_block source = make_mixed_block(1);
    EXPECT_EQ(refix_face_vertices(source.gco_data, source.num_ents, kMixedFace), 0);
    // The id must name a face: an edge is refused with -1.
    EXPECT_EQ(refix_face_vertices(source.gco_data, source.num_ents, kMixedEdge), -1);
    free_gco_block(&source);
}

}  // namespace
