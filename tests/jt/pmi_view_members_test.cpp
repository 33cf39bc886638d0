// Tests of model-view membership: the mask scan at the top level and
// through dittos, the design group's entities, instance relationships,
// masks shorter than the block, and dittos that hold themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "jt/he_id_part_map.h"
#include "jt/pmi_view_test_support.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

class ViewMemberTest : public PmiViewTest {
protected:
    // A top-level face and edge, a detail of two faces and an edge placed
    // by a top-level ditto, and a top-level view (added last).
    void build_model() {
        top_face = b.add(GCO_FACE, create_face(0));
        b.block.gco_data[top_face].he_id = 880001;
        top_edge = b.add(GCO_EDGE, create_edge(0));
        item_a = b.add(GCO_FACE, create_face(0), 'g');
        b.block.gco_data[item_a].he_id = 880002;
        item_b = b.add(GCO_FACE, create_face(0), 'g');
        b.block.gco_data[item_b].he_id = 880003;
        item_e = b.add(GCO_EDGE, create_edge(0), 'g');
        const int32_t items[3] = {item_a, item_b, item_e};
        detail_id = b.add(GCO_DETAIL, create_detail(2700, 3, items), 'g');
        ditto_id = b.add(GCO_DITTO, create_ditto(0));
        static_cast<ditto*>(b.block.gco_data[ditto_id].entity)->detail_id = detail_id;
        he_id_part_map.addTo(880002, 7);
        view = add_view("V");
    }
    // A model view and its design group on part_ (ids 1 and 2).
    void make_view() {
        mv = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part_));
        mv->setId(1);
        pmi_id_counter = 1;
        create_design_group(part_, "G");
        group = static_cast<JtkPMIDesignGroup*>(part_->pmiEntities().back());
    }
    int run() {
        ModelViewAssoc assoc(part_);
        int status = 7;
        assoc.addViewMembers(1, group->getId(), view, mv, &b.block, &status);
        return status;
    }
    struct Relation {
        int kind, first_id, first_type, second_id, second_type;
    };
    std::vector<Relation> relations() const {
        std::vector<Relation> out;
        for (int i = 0; i < part_->numRelationships(); ++i) {
            int kind = 0;
            const JtkPMIReference* a = nullptr;
            const JtkPMIReference* s = nullptr;
            part_->getRelationship(i, kind, a, s);
            out.push_back({kind, a->getEntityId(), a->getEntityType(), s->getEntityId(), s->getEntityType()});
        }
        return out;
    }
    int32_t top_face = 0, top_edge = 0, item_a = 0, item_b = 0, item_e = 0, detail_id = 0, ditto_id = 0, view = 0;
    JtkPMIModelView* mv = nullptr;
    JtkPMIDesignGroup* group = nullptr;
};

TEST_F(ViewMemberTest, EverythingShownRecordsNothing) {
    build_model();
    mask_attr(view, b.count());
    make_view();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(group->numEntities(), 0);
    EXPECT_EQ(part_->numRelationships(), 0);
    std::vector<view_member> members;
    int status = 0;
    collect_visible_view_entities(&b.block, view, &members, &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(members.empty());
}

TEST_F(ViewMemberTest, AFullyShownFlatDetailBecomesOneInstanceRelationship) {
    build_model();
    mask_attr(view, b.count(), {top_face});
    make_view();
    EXPECT_EQ(run(), 0);
    // The edge is a group entity; the ditto a kind-99 relationship; the
    // group is then related to the view.
    ASSERT_EQ(group->numEntities(), 1);
    EXPECT_EQ(group->members()[0].type, 48);
    EXPECT_EQ(group->members()[0].id, top_edge);
    EXPECT_EQ(group->members()[0].kind, 14);
    const std::vector<Relation> r = relations();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, 99);
    EXPECT_EQ(r[0].first_id, ditto_id);
    EXPECT_EQ(r[0].first_type, 55);
    EXPECT_EQ(r[0].second_id, 1);
    EXPECT_EQ(r[0].second_type, 98);
    EXPECT_EQ(r[1].kind, 10);
    EXPECT_EQ(r[1].first_type, 31);
    EXPECT_EQ(r[1].second_type, 98);
}

TEST_F(ViewMemberTest, ADittoWithAHiddenItemAddsItsVisibleItemsOneByOne) {
    build_model();
    mask_attr(view, b.count(), {item_b});
    make_view();
    EXPECT_EQ(run(), -1);
    // The top-level edge, then face a (mapped: with the path text of its
    // part, here empty without a run root) and the detail's edge; face b
    // hidden; the top-level face has no map entry and is left out.
    ASSERT_EQ(group->numEntities(), 3);
    EXPECT_EQ(group->members()[0].id, top_edge);
    EXPECT_EQ(group->members()[1].id, 880002);
    EXPECT_EQ(group->members()[1].type, 49);
    EXPECT_EQ(group->members()[2].id, item_e);
    EXPECT_EQ(group->members()[2].type, 48);
    EXPECT_NE(written().find("Item GCO_ID " + std::to_string(item_b) + " type FACE is NOT visible in view"),
              std::string::npos);
}

TEST_F(ViewMemberTest, ADittoBeyondTheMaskIsTestedThroughItsDetail) {
    build_model();
    // The mask covers everything below the ditto: the ditto itself is
    // tested through the detail's bit, which is cleared.
    mask_attr(view, ditto_id, {detail_id, top_face});
    std::vector<view_member> members;
    int status = 1;
    collect_visible_view_entities(&b.block, view, &members, &status);
    EXPECT_EQ(status, 0);
    for (const view_member& m : members) EXPECT_NE(m.gco_id, ditto_id);
    // Entities past a short mask are not scanned at all, and the mask is
    // never read past its bits.
    std::vector<view_member> none;
    clear_capture_list();
    const int32_t v2 = add_view("Short");
    mask_attr(v2, 1);
    collect_visible_view_entities(&b.block, v2, &none, &status);
    EXPECT_EQ(status, 1);
}

TEST_F(ViewMemberTest, MasksDecideByTheirLastRowThatCoversTheEntity) {
    build_model();
    EXPECT_EQ(is_ent_erased_in_view(nullptr, 3), 0);
    mask_attr(view, 64, {3});
    const gco_attribute_list* list = b.block.gco_data[view].attributes;
    EXPECT_EQ(is_ent_erased_in_view(list, 3), 1);
    EXPECT_EQ(is_ent_erased_in_view(list, 4), 0);
    EXPECT_EQ(is_ent_erased_in_view(list, 64), 0);
    EXPECT_EQ(is_ent_erased_in_view(list, -1), 0);
    mask_attr(view, 8);   // a later, shorter row shows 3 again
    list = b.block.gco_data[view].attributes;
    EXPECT_EQ(is_ent_erased_in_view(list, 3), 0);
}

TEST_F(ViewMemberTest, ARowOfTheMaskKeyThatHoldsNoMaskIsNotRead) {
    build_model();
    // Two doubles under key 1: the second cell is no mask pointer.
    const double values[2] = {64.0, 12345.678};
    add_double_arr_attribute_k_u(b.block.gco_data, view, 1, "NOT A MASK", 2, values, ATTR_KNOWN);
    EXPECT_EQ(is_ent_erased_in_view(b.block.gco_data[view].attributes, 3), 0);
    std::vector<view_member> members;
    int status = 0;
    collect_visible_view_entities(&b.block, view, &members, &status);
    EXPECT_EQ(status, 1);
}

TEST_F(ViewMemberTest, ADetailThatHoldsItsOwnDittoIsNotFollowedForever) {
    build_model();
    auto* d = static_cast<detail*>(b.block.gco_data[detail_id].entity);
    append_detail_member(d, ditto_id);
    mask_attr(view, b.count(), {top_face});
    make_view();
    run();
    EXPECT_NE(written().find("places a detail that holds it"), std::string::npos) << written();
}

TEST_F(ViewMemberTest, SurfacesAddTheirRelatedFacesAndSolidsTheirFaces) {
    const int32_t surface = b.add(GCO_CYLINDER, create_cylinder(0));
    add_text_attribute_k_u(b.block.gco_data, surface, 30304, "capture_related_geom_ents", "881,882,881,x",
                           ATTR_KNOWN);
    he_id_part_map.addTo(881, 7);
    EXPECT_EQ(get_related_face_ids(b.block.gco_data, b.count(), surface), (std::vector<int>{881, 882}));
    const int32_t face = b.add(GCO_FACE, create_face(0));
    b.block.gco_data[face].he_id = 883;
    const int32_t nfaces[1] = {1};
    const int32_t ids[1] = {face};
    const int32_t solid = b.add(GCO_BREP, create_bsolid(2400, 0, 1, nfaces, ids));
    const int32_t hidden = b.add(GCO_EDGE, create_edge(0));
    view = add_view("V");
    mask_attr(view, b.count(), {hidden});
    make_view();
    EXPECT_EQ(run(), -1);
    ASSERT_EQ(group->numEntities(), 2);
    EXPECT_EQ(group->members()[0].id, 881);   // 882 has no part
    EXPECT_EQ(group->members()[1].id, 883);   // the solid's face, no path at the top level
    EXPECT_TRUE(group->members()[1].path.isEmpty());
    (void)solid;
}

TEST_F(ViewMemberTest, OnlyEntitiesBelowTheStartingCountAreScanned) {
    build_model();
    mask_attr(view, b.count(), {top_face});
    view_scan_entity_count = top_edge;   // only the top face is scanned, and it is hidden
    std::vector<view_member> members;
    int status = 1;
    collect_visible_view_entities(&b.block, view, &members, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(members.empty());
}

}  // namespace
