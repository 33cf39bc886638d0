// Occurrence tree: a shared sub-assembly gets its own branch per placement, a
// shared leaf its own detail per placement with unique PMI linked to the views
// and to the ditto that places their geometry; a detail that places itself is
// reported and walked no further.
#include "jt/occurrence_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "jt/output_preparation.h"
#include "jt_output_test_support.h"
#include "support/block_references.h"
#include "support/test_constants.h"

namespace {

// Builds small blocks by hand, runs the occurrence tree over them and checks the outcome by slot
// number, attribute rows and log text. The helpers add entities to the block t and return the slot
// each one took, so a test works bottom up: geometry, then the detail that holds it, then the
// ditto that places the detail. Entities made by the run are appended after the hand-made ones,
// which makes their slots predictable. Generic_GCO_Manager is one shared object, and its queries
// answer for the block it currently holds.
class OccurrenceTreeTest : public JtOutputTest {
protected:
    TestBlock t;
    // The design takes slot 0, so the first entity a test adds is slot 1. Slots written as plain
    // numbers in the tests rest on this and on the order of the add calls.
    void SetUp() override {
        JtOutputTest::SetUp();
        t.add(GCO_DESIGN, create_design(-1), 'g');
    }
    int32_t detail_of(std::vector<int32_t> members, const char* tag) {
        const int32_t id = t.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), 'g');
        set_tag_attribute(t.slots(), id, tag);
        return id;
    }
    // Usage is 'n' for a top-level placement and 'g' for a ditto that is itself a member of a
    // detail. The tag is the name the log prints for the placement.
    int32_t ditto_of(int32_t detail_id, const char* tag, char usage) {
        const int32_t id = t.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, kIdentityPlacement), usage);
        set_tag_attribute(t.slots(), id, tag);
        return id;
    }
    // The cast is unchecked, so the slot must hold a ditto; members() below likewise needs a
    // detail.
    int32_t placed(int32_t ditto_id) { return static_cast<const ditto*>(t.slots()[ditto_id].entity)->detail_id; }
    std::vector<int32_t> members(int32_t id) {
        const detail* d = static_cast<const detail*>(t.slots()[id].entity);
        return d->members ? std::vector<int32_t>(d->members, d->members + d->num_ents) : std::vector<int32_t>();
    }
    // Collects the first value of each row with this key, in row order, because one PMI can carry
    // several. An entity without an attribute list gives an empty result.
    std::vector<std::string> at_type_rows(int32_t id) {
        std::vector<std::string> rows;
        const gco_attribute_list* list = t.slots()[id].attributes;
        for (int r = 0; list && r < list->num_attributes; ++r)
            if (list->attributes[r].key == ATTR_KEY_AT_TYPE) rows.push_back(list->attributes[r].values[0].t);
        return rows;
    }
    // Shared sub-assembly: sub (4) holds leaf ditto L1 (3) of leafP (2, a
    // point), placed by top-level T1 (5) and T2 (6).
    void shared_sub_assembly() {
        const int32_t p = t.add(GCO_POINT, create_point(100, 1.0, 0.0, 0.0), 'g');
        const int32_t leaf = detail_of({p}, "leafP");
        const int32_t l1 = ditto_of(leaf, "L1", 'g');
        const int32_t sub = detail_of({l1}, "sub");
        ditto_of(sub, "T1", 'n');
        ditto_of(sub, "T2", 'n');
    }
};

// Slots 0 to 6 are filled before the run. The second placement T2 then adds three: 7 is the copy
// of sub, 8 the copy of L1 and 9 the copy of leafP, which gives a count of 10.
TEST_F(OccurrenceTreeTest, SharedSubAssemblyGetsABranchPerPlacement) {
    shared_sub_assembly();
    build_occurrence_tree(&t.block);
    ASSERT_EQ(t.count(), 10);
    EXPECT_EQ(placed(5), 4);                                 // first placement keeps the detail
    EXPECT_EQ(placed(6), 7);                                 // second: a new branch
    EXPECT_EQ(members(7), (std::vector<int32_t>{8}));        // holding a copy of L1
    EXPECT_EQ(placed(8), 9);                                 // whose leaf was cloned at its own depth
    // Only the detail is copied: the new leaf lists the same point 1 as the original leaf 2.
    EXPECT_EQ(members(9), (std::vector<int32_t>{1}));
    EXPECT_EQ(placed(3), 2);
    int index = -1;
    // A result of 0 means the row was found. The copied ditto 8 records that it came from ditto 3.
    ASSERT_EQ(find_attribute_by_key(t.slots(), 8, ATTR_KEY_ORIG_DITTO_ID, &index), 0);
    EXPECT_EQ(t.slots()[8].attributes->attributes[index].values[0].i, 3);
    EXPECT_EQ(t.slots()[8].he_id, 8);
    // The he_id of a branch is not its slot: detail 7 has he_id 1, so the T2 log line below shows
    // 6 ->7 for the ids and 6 ->1 for the he_ids.
    EXPECT_EQ(t.slots()[7].he_id, 1);
    EXPECT_EQ(t.slots()[7].header->usage, 'g');

    const std::string log = written();
    // Each pair reads ditto -> placed detail, and a nested level is indented by four spaces. The
    // text is searched for as one piece, so the order of the branches is checked as well.
    const std::string tree =
        "Generic GCO MGR :---- OCCUR TREE ----\n"
        "Generic GCO MGR :T1 GCO ID (5 ->4) he_id (5 ->4)\n|\n"
        "Generic GCO MGR :    --L1 (3 ->2)\n    |\n"
        "Generic GCO MGR :T2 GCO ID (6 ->7) he_id (6 ->1)\n|\n"
        "Generic GCO MGR :    --L1 (8 ->9)\n    |\n";
    EXPECT_NE(log.find(tree), std::string::npos) << log;
    EXPECT_NE(log.find("Generic GCO MGR :************************* Flush Detail - sub (4) depth 0\n"), std::string::npos);
    EXPECT_NE(log.find("Generic GCO MGR :************************* Flush Detail - leafP (2) depth 1\n"), std::string::npos);
    EXPECT_TRUE(check_block_references(t.block).empty());
}

// Drives the manager directly instead of through build_occurrence_tree, so setBlock has to come
// before the depth and sub-assembly queries.
TEST_F(OccurrenceTreeTest, SinglePlacementsAndLeafCloningOff) {
    shared_sub_assembly();
    // A value that matches no slot, so that the check for 6 after the flush shows the he_id was
    // really rewritten.
    t.slots()[6].he_id = 77;
    Generic_GCO_Manager* manager = Generic_GCO_Manager::instance();
    manager->setBlock(&t.block);
    EXPECT_EQ(manager->detailDepth(2), 1);
    EXPECT_EQ(manager->detailDepth(4), 0);
    // Slot 5 is the ditto T1, whose detail holds another ditto; slot 2 is the detail leafP, which
    // holds just a point.
    EXPECT_TRUE(manager->isSubAssembly(5));
    EXPECT_FALSE(manager->isSubAssembly(2));
    manager->flush(0, 1);
    // The branch is made; its leaf stays shared without leaf cloning.
    EXPECT_EQ(t.count(), 9);
    // Slot 7 is the new branch and 8 its copy of L1, which still places the original leaf 2. No
    // slot 9 is made.
    EXPECT_EQ(placed(8), 2);
    EXPECT_EQ(t.slots()[6].he_id, 6);

    // A leaf placed once needs no copy: the block keeps its four entities and the ditto its
    // detail.
    TestBlock once;
    once.add(GCO_DESIGN, create_design(-1), 'g');
    const int32_t p = once.add(GCO_POINT, create_point(100, 1.0, 0.0, 0.0), 'g');
    const int32_t leaf = once.add(GCO_DETAIL, create_detail(2700, 1, &p), 'g');
    once.add(GCO_DITTO, create_ditto(2710, leaf, 1.0, kIdentityPlacement));
    manager->setBlock(&once.block);
    manager->flush(1, 1);
    EXPECT_EQ(once.count(), 4);
    EXPECT_EQ(static_cast<const ditto*>(once.slots()[3].entity)->detail_id, leaf);
}

TEST_F(OccurrenceTreeTest, LeafPlacedThreeTimesGetsUniquePMILinkedToViewsAndDittos) {
    const int32_t edge = t.add(GCO_EDGE, create_edge(0), 'g');      // 1
    // The he_id differs from the slot (34 against 1), so the text "EDGE,34" below can be resolved
    // by he_id alone.
    t.slots()[edge].he_id = 34;
    gco_face* face = create_face(2100, 3, 0, 1, 1, 1);
    face->nedges[0] = 1;
    // Links the face to the edge. The solid leads to the edge through this face, which is how a
    // search from a ditto can reach it.
    face->edgeptr[0] = edge;
    const int32_t face_id = t.add(GCO_FACE, face, 'g');              // 2
    const int32_t nfaces[1] = {1};
    const int32_t solid = t.add(GCO_OPEN_SOLID, create_bsolid(2400, 0, 1, nfaces, &face_id), 'g');   // 3
    const int32_t pmi = t.add(GCO_DIMENSION2, create_dimension2(-1), 'g');                           // 4
    add_text_attribute_k_u(t.slots(), pmi, ATTR_KEY_AT_TYPE, "AT_TYPE", "EDGE,34", ATTR_KNOWN);
    const int32_t leaf = detail_of({solid, pmi}, "leaf");             // 5
    const int32_t t1 = ditto_of(leaf, "T1", 'n');                     // 6
    const int32_t t2 = ditto_of(leaf, "T2", 'n');                     // 7
    const int32_t t3 = ditto_of(leaf, "T3", 'n');                     // 8
    const int32_t view = t.add(GCO_VIEW_3D, create_view_3d(0), 'n');  // 9
    // The view refers to the PMI by slot. Each PMI copy needs a row of its own here, or the view
    // would not show it.
    add_int_attribute_k_u(t.slots(), view, ATTR_KEY_VIEW_VISIBLE_PMI, "view_visible_pmi", pmi, ATTR_KNOWN);

    build_occurrence_tree(&t.block);
    // Ten entities exist before the run. T2 adds detail 10 with PMI 11 and T3 adds detail 12 with
    // PMI 13, while solid 3 stays shared by all three details.
    ASSERT_EQ(t.count(), 14);
    EXPECT_EQ(placed(t1), leaf);
    EXPECT_EQ(placed(t2), 10);
    EXPECT_EQ(placed(t3), 12);
    EXPECT_EQ(members(10), (std::vector<int32_t>{solid, 11}));
    EXPECT_EQ(members(12), (std::vector<int32_t>{solid, 13}));
    // A PMI copy keeps the he_id of its original, so the copies are told apart by slot.
    EXPECT_EQ(t.slots()[11].he_id, t.slots()[pmi].he_id);

    // The row without a leading tab names the ditto that places this PMI's own detail: 6, 7 and 8
    // for PMI 4, 11 and 13.
    EXPECT_EQ(at_type_rows(pmi), (std::vector<std::string>{"\tDITTO,6,EDGE,34", "DITTO,6,EDGE,34"}));
    EXPECT_EQ(at_type_rows(11), (std::vector<std::string>{"\tDITTO,7,EDGE,34", "DITTO,7,EDGE,34"}));
    EXPECT_EQ(at_type_rows(13), (std::vector<std::string>{"\tDITTO,6,EDGE,34", "DITTO,8,EDGE,34"}));
    // Takes every row of the view whatever its key, so the comparison also shows that the view has
    // no further rows.
    std::vector<int32_t> shown;
    const gco_attribute_list* rows = t.slots()[view].attributes;
    for (int r = 0; r < rows->num_attributes; ++r) shown.push_back(rows->attributes[r].values[0].i);
    EXPECT_EQ(shown, (std::vector<int32_t>{pmi, 11, 13}));
    EXPECT_NE(written().find("Update View [9] Assoicated to New PMI [11] - Leaf Node\n"), std::string::npos);

    Generic_GCO_Manager* manager = Generic_GCO_Manager::instance();
    // The last argument chooses how the number is matched: true as a he_id (34 is the edge), false
    // as a slot (the face). A number found nowhere below the ditto gives -1. No setBlock is needed
    // here because the build left the manager on this block.
    EXPECT_EQ(manager->findGeomParentDitto(t1, 34, true), t1);
    EXPECT_EQ(manager->findGeomParentDitto(t1, face_id, false), t1);
    EXPECT_EQ(manager->findGeomParentDitto(t1, 99, true), -1);
}

TEST_F(OccurrenceTreeTest, DetailThatPlacesItselfEndsEveryWalk) {
    // The detail starts empty because the ditto inside it needs the detail's slot first; appending
    // that ditto then closes the cycle.
    const int32_t loop = t.add(GCO_DETAIL, create_detail(0), 'g');    // 1
    set_tag_attribute(t.slots(), loop, "loop");
    const int32_t inner = ditto_of(loop, "X", 'g');                   // 2
    append_detail_member(static_cast<detail*>(t.slots()[loop].entity), inner);
    ditto_of(loop, "T1", 'n');
    ditto_of(loop, "T2", 'n');
    build_occurrence_tree(&t.block);
    const std::string log = written();
    EXPECT_NE(log.find("places itself"), std::string::npos);
    // An upper bound rather than an exact count: five entities exist before the run, and a walk
    // that kept following the cycle would go on adding copies.
    EXPECT_LT(t.count(), 20);
    EXPECT_TRUE(check_block_references(t.block).empty());
    // Slot 2 is a ditto, so it is refused as a target and its id appears in the message.
    Generic_GCO_Manager::instance()->addItemToDetail(inner, 1);
    EXPECT_NE(written().find("Generic_GCO_Manager::addItemToDetail - Expected Detail Id 2\n"), std::string::npos);
}

}  // namespace
