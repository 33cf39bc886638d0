// Tests of the block passes that run before the JT structure is written.
#include "jt/block_passes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/fsol_test_solids.h"

namespace {

// Shares one block between the helpers and the pass under test. The id a helper returns is the
// entity's slot in gco_data, and the first one added gets 0, so several tests rely on the order in
// which entities are added.
class BlockPassesTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        // The factory has to be up before a pass creates JT layers. The he_id counter and the
        // identity table are globals, so they are reset here to keep one test's rows and numbers
        // out of the next.
        JtkEntityFactory::init(0, 0, nullptr);
        he_id_counter = 0;
        solid_he_id_table.clear();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the factory closes before the base fixture does. The member b
        // is destroyed later still, with the fixture object.
        JtkEntityFactory::fini();
        solid_he_id_table.clear();
        JtOutputTest::TearDown();
    }

    // A face of solid with the edge uses given (one domain).
    int32_t add_face(int32_t solid, const std::vector<int32_t>& edges) {
        // The owning solid is only a number here, and callers pass 0 because the solid does not
        // exist yet. Faces come first, since add_solid needs their ids.
        gco_face* face = create_face(2100, solid, 0, 1, static_cast<int>(edges.size()), 1);
        face->nedges[0] = static_cast<int32_t>(edges.size());
        for (size_t i = 0; i < edges.size(); ++i) face->edgeptr[i] = edges[i];
        return b.add(GCO_FACE, face, 'g');
    }
    int32_t add_edge() { return b.add(GCO_EDGE, create_edge(-1), 'g'); }
    // A solid of one shell holding faces (ids filled in later by set_faces).
    int32_t add_solid(int type, const std::vector<int32_t>& faces, int open = 0) {
        // One shell, so one count. An empty face list gives a solid with no faces, which is enough
        // for passes that look only at headers, tags or he_ids.
        const int32_t counts[1] = {static_cast<int32_t>(faces.size())};
        gco_brep* solid = create_bsolid(2400, open, 1, counts, faces.data());
        return b.add(type, solid);
    }
    // The cast is unchecked: id must be a slot that holds a solid body.
    gco_brep* solid(int32_t id) { return static_cast<gco_brep*>(b.block.gco_data[id].entity); }

    TestBlock b;
};

// Red sits in the high byte and blue in the low one. For 0.2, 0.4, 1.0 the bytes are 51, 102 and
// 255, which is 0x3366FF. A single component above 1 makes all three byte values, so in {255, 0.5,
// 0} the 0.5 truncates to 0 instead of being scaled to about half of 255.
TEST_F(BlockPassesTest, ColoursArePackedFromUnitAndByteComponents) {
    struct Case {
        double rgb[3];
        int32_t packed;
    };
    const Case cases[] = {
        {{0.2, 0.4, 1.0}, 3368703},   // 0x3366FF
        {{0, 0, 200}, 200},           // a component above 1: 0 to 255 values
        {{1, 1, 1}, 0xFFFFFF},
        {{0, 0, 0}, 0},
        {{255, 0.5, 0}, 0xFF0000},    // byte components are truncated
    };
    const int32_t id = b.add(GCO_BREP, create_bsolid(0));
    for (const Case& c : cases) {
        EXPECT_EQ(pack_rgb_colour(c.rgb), c.packed);
    }
    // The packed value is stored as an ordinary colour attribute under colour system 100, which is
    // why the general getter can read it back.
    ASSERT_EQ(set_packed_rgb_colour(&b.block, id, cases[0].rgb), 0);
    int32_t system = 0, value = 0;
    ASSERT_EQ(get_colour_attribute(b.block.gco_data, id, &system, &value), 0);
    EXPECT_EQ(system, 100);
    EXPECT_EQ(value, 3368703);
    double back[3] = {0, 0, 0};
    // Success is 1 here, while the attribute calls above return 0. The tight tolerance holds
    // because 0.2 is exactly 51/255 and loses nothing in the packing.
    ASSERT_EQ(get_entity_rgb(&b.block, id, back), 1);
    EXPECT_NEAR(back[0], 0.2, 1e-9);
    EXPECT_NEAR(back[2], 1.0, 1e-9);
}

TEST_F(BlockPassesTest, AColourThatCannotBeAddedIsAWarning) {
    const int32_t id = b.add(GCO_BREP, create_bsolid(0));
    // The entity already has a colour, so the packed one below is refused with -1 and counted as a
    // warning; the first colour is the obstacle, not the value.
    ASSERT_EQ(set_colour_attribute(b.block.gco_data, id, 100, 5), 0);
    const double rgb[3] = {0, 1, 0};
    EXPECT_EQ(set_packed_rgb_colour(&b.block, id, rgb), -1);
    EXPECT_EQ(warning_counter, 1);
    EXPECT_NE(written().find("Failed to add colour to gco id [0]"), std::string::npos);
    EXPECT_EQ(set_packed_rgb_colour(&b.block, 99, rgb), -1);   // outside the block
    // The 2.0 selects byte values, so 0.5 truncates to 0 and the blue byte is 2. The NaN adds
    // nothing to the result.
    const double nan_rgb[3] = {std::nan(""), 0.5, 2.0};
    EXPECT_EQ(pack_rgb_colour(nan_rgb), 2);                   // NaN held to 0
    double none[3] = {0, 0, 0};
    EXPECT_EQ(get_entity_rgb(&b.block, 99, none), 0);
}

// Layers 5, 3, 5, 12 give three layers. The order 5, 3, 12 is not sorted, so the log positions
// tell first use apart from numeric order.
TEST_F(BlockPassesTest, LayersAreCreatedOnceInOrderOfFirstUse) {
    for (int layer : {5, 3, 5, 12}) {
        const int32_t id = b.add(GCO_POINT, nullptr);
        b.block.gco_data[id].header->layer_number = layer;
    }
    // Slot 1 is the sole entity on layer 3, so layer 3 appears below only if the pass reads
    // deleted slots as well.
    b.block.gco_data[1].he_id = -1;   // deleted slots count too
    create_jt_layers(&b.block);
    // The next number ends up ten above the highest layer in use, 12. The empty block further down
    // gives 9, so the value is set afresh by each call and not carried over from 22.
    EXPECT_EQ(next_layer_number, 22);
    const std::string log = written();
    EXPECT_NE(log.find("There are 3 different layers"), std::string::npos);
    const size_t l5 = log.find("Created Layer 5 "), l3 = log.find("Created Layer 3 "), l12 = log.find("Created Layer 12 ");
    ASSERT_NE(l5, std::string::npos);
    ASSERT_NE(l3, std::string::npos);
    ASSERT_NE(l12, std::string::npos);
    EXPECT_LT(l5, l3);
    EXPECT_LT(l3, l12);
    JtkLayerManager* manager = JtkEntityFactory::getLayerManager();
    for (int layer : {5, 3, 12}) EXPECT_NE(manager->findLayer(layer), nullptr) << layer;

    TestBlock empty;
    create_jt_layers(&empty.block);
    EXPECT_EQ(next_layer_number, 9);
}

// The tag decides what is merged: bsol lies between the two "A" solids and stays apart, and a
// solid without a tag is left alone.
TEST_F(BlockPassesTest, OpenSolidsOfOneTagAreMergedIntoTheFirst) {
    const int32_t f1 = add_face(0, {}), f2 = add_face(0, {}), f3 = add_face(0, {});
    const int32_t a1 = add_solid(GCO_OPEN_SOLID, {f1}, 1);
    const int32_t bsol = add_solid(GCO_OPEN_SOLID, {f2}, 1);
    const int32_t a2 = add_solid(GCO_OPEN_SOLID, {f3}, 1);
    const int32_t untagged = add_solid(GCO_OPEN_SOLID, {}, 1);
    set_tag_attribute(b.block.gco_data, a1, "A");
    set_tag_attribute(b.block.gco_data, bsol, "B");
    set_tag_attribute(b.block.gco_data, a2, "A");
    EXPECT_EQ(merge_open_solids_by_name(&b.block), 1);
    EXPECT_EQ(b.block.gco_data[a2].he_id, -1);
    EXPECT_GE(b.block.gco_data[bsol].he_id, 0);
    EXPECT_GE(b.block.gco_data[untagged].he_id, 0);
    // The faces of a2 are appended after those of a1, and each moved face must also have its solid
    // field set to a1. Otherwise it would still name another solid as its owner.
    ASSERT_EQ(solid(a1)->nfaces[0], 2);
    EXPECT_EQ(solid(a1)->faceid[0], f1);
    EXPECT_EQ(solid(a1)->faceid[1], f3);
    EXPECT_EQ(static_cast<gco_face*>(b.block.gco_data[f3].entity)->solid, a1);
    EXPECT_EQ(solid(bsol)->nfaces[0], 1);
    EXPECT_EQ(merge_open_solids_by_name(&b.block), 0);   // nothing left to merge
}

// Names are compared exactly, so "G" and "g" differ. Unlike the merge of open solids, a negative
// he_id does not take a group out of the comparison.
TEST_F(BlockPassesTest, DuplicateGroupNamesAreFound) {
    const int32_t g1 = b.add(GCO_GROUP, create_detail(2));
    const int32_t g2 = b.add(GCO_GROUP, create_detail(2));
    set_tag_attribute(b.block.gco_data, g1, "G");
    set_tag_attribute(b.block.gco_data, g2, "g");
    EXPECT_EQ(groups_have_duplicate_names(&b.block), 0);   // case counts
    const int32_t g3 = b.add(GCO_GROUP, create_detail(2));
    set_tag_attribute(b.block.gco_data, g3, "G");
    b.block.gco_data[g3].he_id = -1;                       // deleted groups take part
    EXPECT_EQ(groups_have_duplicate_names(&b.block), 1);
}

TEST_F(BlockPassesTest, GroupListingShowsNestedGroupsAndStopsOnCycles) {
    const int32_t point = b.add(GCO_POINT, nullptr);
    const int32_t inner_members[1] = {point};
    const int32_t inner = b.add(GCO_GROUP, create_detail(2701, 1, inner_members));
    // The outer group has to list its own id before it exists. The point is 0 and the inner group
    // 1, so the next slot is 2; the assertion after the add guards that guess.
    const int32_t outer_members[3] = {point, inner, 2};   // 2: the outer group itself
    const int32_t outer = b.add(GCO_GROUP, create_detail(2701, 3, outer_members));
    ASSERT_EQ(outer, 2);
    set_tag_attribute(b.block.gco_data, outer, "OUTER");
    print_group_contents(&b.block, outer, 0);
    const std::string log = written();
    // Each level of nesting indents by four more spaces: the outer group starts at four, its
    // entities and the inner group at eight, and the inner group's entity at twelve. The member
    // that names group 2 again gets a note instead of a second listing, which ends the recursion.
    EXPECT_NE(log.find("    Start  GROUP : 2 containing 3 entities"), std::string::npos);
    EXPECT_NE(log.find("        Entity 1 GCO ID 1 Type 45"), std::string::npos);
    EXPECT_NE(log.find("        Start  GROUP : 1 containing 1 entities"), std::string::npos);
    EXPECT_NE(log.find("            Entity 0 GCO ID 0 Type 1"), std::string::npos);
    EXPECT_NE(log.find("(GROUP 2 not opened again)"), std::string::npos);
    EXPECT_NE(log.find("    End   GROUP : 2 "), std::string::npos);
    EXPECT_NE(log.find("OUTER"), std::string::npos);
}

// Argument 0 makes live solids pass as facetted ones and 1 restores them. In between, both kinds
// have type GCO_FSOL, so the way back cannot rest on the header type: it must return GCO_BREP or
// GCO_OPEN_SOLID as before and leave the real facetted solid alone.
TEST_F(BlockPassesTest, SolidsToggleToFacetShapesAndBack) {
    const int32_t closed = add_solid(GCO_BREP, {}, 0);
    const int32_t open = add_solid(GCO_OPEN_SOLID, {}, 1);
    const int32_t real_fsol = b.add(GCO_FSOL, create_fsol(0));
    const int32_t gone = add_solid(GCO_BREP, {}, 0);
    b.block.gco_data[gone].he_id = -1;
    EXPECT_EQ(toggle_solids_as_fsol(&b.block, 0), 0);
    EXPECT_EQ(b.block.gco_data[closed].header->entity_type, GCO_FSOL);
    EXPECT_EQ(b.block.gco_data[open].header->entity_type, GCO_FSOL);
    EXPECT_EQ(b.block.gco_data[gone].header->entity_type, GCO_BREP);
    toggle_solids_as_fsol(&b.block, 1);
    EXPECT_EQ(b.block.gco_data[closed].header->entity_type, GCO_BREP);
    EXPECT_EQ(b.block.gco_data[open].header->entity_type, GCO_OPEN_SOLID);
    EXPECT_EQ(b.block.gco_data[real_fsol].header->entity_type, GCO_FSOL);
}

// Five free solids in groups of two make groups of 2, 2 and 1. Each group adds a detail and the
// ditto that places it, so six new entities follow the six already there.
TEST_F(BlockPassesTest, MasterGeometryIsSplitIntoGroupsOfTheGivenSize) {
    run_options.scale = 1000.0;
    std::vector<int32_t> solids;
    for (int i = 0; i < 5; ++i) solids.push_back(add_solid(GCO_BREP, {}));
    const int32_t sub = add_solid(GCO_BREP, {});
    b.block.gco_data[sub].header->usage = 'g';   // already owned: stays out
    ASSERT_EQ(split_master_geom(&b.block, "ROOT", 2), 1);
    ASSERT_EQ(b.block.num_ents, 6 + 6);
    const int sizes[3] = {2, 2, 1};
    for (int k = 0; k < 3; ++k) {
        // Details and dittos alternate from slot 6: details at 6, 8 and 10, each followed by its
        // ditto at 7, 9 and 11.
        const int32_t detail_id = 6 + 2 * k, ditto_id = detail_id + 1;
        const gco_data& d = b.block.gco_data[detail_id];
        ASSERT_EQ(d.header->entity_type, GCO_DETAIL);
        // The detail is marked 'g', like the solids it now holds, and is reached through its
        // ditto, which stays 'n' at the top level.
        EXPECT_EQ(d.header->usage, 'g');
        EXPECT_EQ(d.header->status, 'n');
        char tag[64] = "";
        ASSERT_EQ(get_tag_attribute(b.block.gco_data, detail_id, tag, sizeof tag), 0);
        EXPECT_EQ(std::string(tag), "ROOT_geom" + std::to_string(k + 1));
        const detail* members = static_cast<const detail*>(d.entity);
        ASSERT_EQ(members->num_ents, sizes[k]);
        EXPECT_EQ(members->members[0], solids[2 * k]);
        const gco_data& t = b.block.gco_data[ditto_id];
        ASSERT_EQ(t.header->entity_type, GCO_DITTO);
        EXPECT_EQ(t.header->usage, 'n');
        const ditto* placement = static_cast<const ditto*>(t.entity);
        EXPECT_EQ(placement->detail_id, detail_id);
        // The placement takes its scale from run_options, while its transform neither scales nor
        // shifts the group.
        EXPECT_EQ(placement->scale, 1000.0);
        EXPECT_EQ(placement->transform[0], 1.0);
        EXPECT_EQ(placement->transform[9], 0.0);
    }
    for (int32_t id : solids) EXPECT_EQ(b.block.gco_data[id].header->usage, 'g');

    // No solid is free by now, so a return of 0 says little by itself. The logged precondition
    // message shows that a bad argument was refused.
    EXPECT_EQ(split_master_geom(&b.block, nullptr, 2), 0);
    EXPECT_EQ(split_master_geom(&b.block, "ROOT", 0), 0);
    EXPECT_NE(written().find("split_master_geom, PRE CONDITION (1) failire"), std::string::npos);
}

// The dimension at the end matters: without one the pass builds no table, as the next test shows.
TEST_F(BlockPassesTest, RepeatedHeIdsOfSolidsFacesAndEdgesAreRenumbered) {
    b.add(GCO_POINT, nullptr);   // slot 0: an edge id of 0 would be no edge
    const int32_t e1 = add_edge(), e2 = add_edge();
    const int32_t f1 = add_face(0, {e1, e2, e1});
    // The 0 and the -4 stand for no edge and must not become rows, which leaves e2 as the one edge
    // of the second solid.
    const int32_t f2 = add_face(0, {e2, 0, -4});
    const int32_t s1 = add_solid(GCO_BREP, {f1});
    const int32_t s2 = add_solid(GCO_BREP, {f2});
    b.add(GCO_DIMENSION2, create_dimension2(0));
    // The second solid repeats the first one's he_id, its face the first face's.
    b.block.gco_data[s2].he_id = b.block.gco_data[s1].he_id;
    b.block.gco_data[f2].he_id = b.block.gco_data[f1].he_id;
    // New ids are drawn from this counter, so it must start at the highest he_id in the block or a
    // new id could repeat an existing one.
    he_id_counter = max_he_id(&b.block);
    const int32_t top = he_id_counter;
    make_he_ids_unique(b.block.gco_data, b.block.num_ents);

    // Two solids give three rows, as the table is closed by a row of -1 values that a reader can
    // stop at.
    ASSERT_EQ(solid_he_id_table.size(), 3u);
    const solid_he_id_row& first = solid_he_id_table[0];
    const solid_he_id_row& second = solid_he_id_table[1];
    EXPECT_EQ(first.gco_id, s1);
    ASSERT_EQ(first.faces.size(), 1u);
    ASSERT_EQ(first.edges.size(), 2u);   // e1 once
    EXPECT_GT(second.he_id, top);
    EXPECT_EQ(b.block.gco_data[s2].he_id, second.he_id);
    ASSERT_EQ(second.faces.size(), 1u);
    EXPECT_GT(second.faces[0].he_id, top);
    ASSERT_EQ(second.edges.size(), 1u);
    EXPECT_GT(second.edges[0].he_id, top);   // e2 met again in a later solid
    EXPECT_EQ(solid_he_id_table[2].gco_id, -1);
    EXPECT_EQ(solid_he_id_table[2].he_id, -1);
    // Three ids are drawn, all for the second solid: its own, its face's and that of the shared
    // edge e2.
    EXPECT_EQ(he_id_counter, top + 3);
    EXPECT_NE(written().find("Solid definitions contain non-unique identifiers"), std::string::npos);
}

TEST_F(BlockPassesTest, NoTableWithoutDimensions) {
    add_solid(GCO_BREP, {});
    make_he_ids_unique(b.block.gco_data, b.block.num_ents);
    EXPECT_TRUE(solid_he_id_table.empty());
    TestBlock empty;
    EXPECT_EQ(max_he_id(&empty.block), -1);
}

// A solid without facets is reported and kept. The entity count stays at 2, so the failed
// conversion leaves no half-built entities in the block.
TEST_F(BlockPassesTest, FacettedSolidsThatCannotBeConvertedStay) {
    const int32_t fsol_id = b.add(GCO_FSOL, create_fsol(0));
    const int32_t members[1] = {fsol_id};
    const int32_t owner = b.add(GCO_DETAIL, create_detail(2700, 1, members));
    EXPECT_EQ(find_detail_of_member(&b.block, fsol_id), owner);
    EXPECT_EQ(find_detail_of_member(&b.block, -3), -1);
    fsol_to_brep_pass(&b.block, b.block.num_ents, -1);
    EXPECT_GE(b.block.gco_data[fsol_id].he_id, 0);
    EXPECT_EQ(b.block.num_ents, 2);
    EXPECT_NE(written().find("Error - facetted solid has no facets"), std::string::npos);
}

TEST_F(BlockPassesTest, OpenFacettedSolidStaysFacetted) {
    fsol* open = make_test_tetrahedron();
    // Each edge of a tetrahedron is shared by two facets. With one facet left out, its three edges
    // are used only once, so the mesh has a hole and is not closed.
    open->nfac = 3;   // the last facet left out of the mesh
    const int32_t fsol_id = b.add(GCO_FSOL, open);
    fsol_to_brep_pass(&b.block, b.block.num_ents, -1);
    EXPECT_GE(b.block.gco_data[fsol_id].he_id, 0);
    EXPECT_EQ(b.block.num_ents, 1);
    EXPECT_NE(written().find("is not closed: kept as facets"), std::string::npos);
    open->nfac = 4;   // freed whole with the block
}

TEST_F(BlockPassesTest, FacettedSolidOfADetailBecomesABrepSolidOfThatDetail) {
    const int32_t fsol_id = b.add(GCO_FSOL, make_test_tetrahedron());
    const int32_t members[1] = {fsol_id};
    const int32_t owner = b.add(GCO_DETAIL, create_detail(2700, 1, members));
    fsol_to_brep_pass(&b.block, b.block.num_ents, -1);
    EXPECT_LT(b.block.gco_data[fsol_id].he_id, 0);
    // The result is appended after the first two entities, which is why the search for the solid
    // starts at slot 2. The facetted solid keeps its slot but is marked deleted.
    ASSERT_EQ(b.block.num_ents, 2 + 25);
    int32_t solid_id = -1;
    for (int32_t id = 2; id < b.block.num_ents; ++id)
        if (b.block.gco_data[id].header && b.block.gco_data[id].header->entity_type == GCO_BREP) solid_id = id;
    ASSERT_GE(solid_id, 0);
    EXPECT_EQ(b.block.gco_data[solid_id].header->usage, 'g');
    // The detail's member list must now name the new solid; if it still held the old id, the
    // detail would point at a deleted entity.
    EXPECT_EQ(find_detail_of_member(&b.block, solid_id), owner);
    const gco_brep* brep = solid(solid_id);
    EXPECT_EQ(brep->complet, 0);
    ASSERT_EQ(brep->nshells, 1);
    // Each of the four facets becomes one face of the single shell.
    EXPECT_EQ(brep->nfaces[0], 4);
}

}  // namespace
