// Tests of the PMI associations: the association text and its leader
// choice, instance paths, split copies, free edges, datum links, the
// options, and damaged texts.
#include "jt/pmi_associations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "jt/block_passes.h"
#include "jt/export_driver.h"
#include "jt/pmi_test_support.h"
#include "jt/pmi_writers.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

// The tests hang an association text on a dimension2 slot, run put_pmi_associations on the slot's
// id and compare the relationships found on the JT node afterwards. SetUp installs a small split
// table, so most texts can name faces and an edge by he_id without real geometry. annotated()
// makes the slot and its note and advances pmi_id_counter; put_pmi_associations works on the note
// with that current id, so it has to run before another note is made. The split table, the solid
// he_id table, the root node and the counter are globals, which is why both ends of a test reset
// the first three.
class PmiAssociationTest : public PmiWriterTest {
protected:
    void SetUp() override {
        PmiWriterTest::SetUp();
        // An export run before this test leaves the run's root node set to
        // a tree the toolkit has released since: the searches by id must
        // not start there.
        jt_run_root_node = nullptr;
        // The table is a global raw pointer, so one left by an earlier run has to go before the
        // pointer is overwritten on the next line.
        clear_solid_split_table();
        solid_split_table = new std::vector<solid_split_entry>();
        // The first list holds faces 12, 13 and 14, where 14 has the split copies 30 and 31; the
        // second holds edge 20. The texts in the tests below rely on these ids.
        solid_split_table->push_back(solid_split_entry{1, {{12, {}}, {13, {}}, {14, {30, 31}}}, {{20, {}}}});
    }
    void TearDown() override {
        clear_solid_split_table();
        // Also cleared here because a failed ASSERT leaves a test early and would hand its rows to
        // the next one.
        solid_he_id_table.clear();
        jt_run_root_node = nullptr;
        PmiWriterTest::TearDown();
    }
    // An annotation slot with an association text, written as a note PMI
    // with leaders on node (part_ when null).
    int32_t annotated(const char* text, int leaders, JtkUnitHierarchy* node = nullptr) {
        dimension2* d = make_dimension(9);
        const int32_t id = add(d);
        // A null text leaves the slot without the attribute, the case in which
        // put_pmi_associations turns to the datum links or returns -1.
        if (text) add_text_attribute_k_u(b.block.gco_data, id, 8884, "AT_TYPE", text, ATTR_KNOWN);
        auto* note = static_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, node ? node : part_));
        note_ = note;
        // The note gets the new counter value as its id. Advancing the counter again, by a second
        // call or by hand, makes this note unreachable for put_pmi_associations.
        note->setId(++pmi_id_counter);
        for (int l = 0; l < leaders; ++l) note->addLeader();
        return id;
    }
    // One relationship flattened to plain numbers: first is the PMI, second its target, and links
    // the length of the instance path on the target's reference.
    struct Relation {
        int kind, first_id, first_type, second_id, second_type, links;
    };
    // Keeps the order in which the node stores its relationships, which the tests index by.
    // Relationships pile up on a node, so a second association call on the same node shows up
    // behind the first.
    static std::vector<Relation> relations(JtkUnitHierarchy* node) {
        std::vector<Relation> out;
        for (int i = 0; i < node->numRelationships(); ++i) {
            int kind = 0;
            const JtkPMIReference* a = nullptr;
            const JtkPMIReference* s = nullptr;
            node->getRelationship(i, kind, a, s);
            out.push_back({kind, a->getEntityId(), a->getEntityType(), s->getEntityId(), s->getEntityType(),
                           s->numLinks()});
        }
        return out;
    }
    JtkPMIAnnotation* note_ = nullptr;
};

// One pair and one leader: the face is related twice, first plainly (kind 10), then through the
// leader (kind 11).
TEST_F(PmiAssociationTest, AFaceOfAOneLeaderNoteIsRelatedWithAndWithoutTheLeader) {
    const int32_t id = annotated("FACE,12", 1);
    EXPECT_EQ(put_pmi_associations(part_, &b.block, id), 0);
    const std::vector<Relation> r = relations(part_);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, 10);
    EXPECT_EQ(r[1].kind, 11);
    for (const Relation& x : r) {
        EXPECT_EQ(x.first_id, pmi_id_counter);
        EXPECT_EQ(x.first_type, JtkPMI_NOTE);
        EXPECT_EQ(x.second_id, 12);
        EXPECT_EQ(x.second_type, 49);
    }
    ASSERT_EQ(note_->leaderReferences().size(), 1u);
    // A leader reference pairs the index of the leader with the entity it points to.
    EXPECT_EQ(note_->leaderReferences()[0].first, 0);
    EXPECT_EQ(note_->leaderReferences()[0].second.getEntityId(), 12);
}

TEST_F(PmiAssociationTest, TheLeaderAndThePathGoToTheFirstTargetOnly) {
    // An assembly whose child stands for the ditto of he_id 5.
    JtkAssembly* top = JtkEntityFactory::createAssembly("TOP");
    top->setId(1);
    ditto* dt = create_ditto(0);
    const int32_t ditto_id = b.add(GCO_DITTO, dt);
    // The text names the ditto by its he_id 5, while the tree node carries the slot number as its
    // id. The path is found only if 5 is first resolved to the slot and the slot then to CHILD.
    b.block.gco_data[ditto_id].he_id = 5;
    JtkPart* child = JtkEntityFactory::createPart("CHILD");
    child->setId(ditto_id);
    top->addChild(child);
    // Three pairs against one leader, so leaders go out by position: target n gets leader n while
    // there is one. The DITTO pair gives the path and is no target itself, so face 12 is target 0
    // and face 13 is target 1, beyond the last leader.
    const int32_t id = annotated("DITTO,5,FACE,12,FACE,13", 1, top);
    EXPECT_EQ(put_pmi_associations(top, &b.block, id), 0);
    const std::vector<Relation> r = relations(top);
    // Face 12: plain and through leader 0, both with the path; face 13:
    // plain only, without it.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, 10);
    EXPECT_EQ(r[0].second_id, 12);
    EXPECT_EQ(r[0].links, 1);
    EXPECT_EQ(r[1].kind, 11);
    EXPECT_EQ(r[1].second_id, 12);
    EXPECT_EQ(r[1].links, 1);
    EXPECT_EQ(r[2].kind, 10);
    EXPECT_EQ(r[2].second_id, 13);
    EXPECT_EQ(r[2].links, 0);
}

TEST_F(PmiAssociationTest, ASplitFaceIsRelatedInEveryCopy) {
    const int32_t id = annotated("FACE,14", 1);
    put_pmi_associations(part_, &b.block, id);
    const std::vector<Relation> r = relations(part_);
    ASSERT_EQ(r.size(), 6u);
    // All copies are related plainly first, then all of them again through leader 0: 3 copies
    // times 2 kinds gives 6.
    const int ids[6] = {14, 30, 31, 14, 30, 31};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(r[k].second_id, ids[k]);
        EXPECT_EQ(r[k].kind, k < 3 ? 10 : 11);
    }
    // There is one leader, but it holds a reference to each of the three copies.
    EXPECT_EQ(note_->leaderReferences().size(), 3u);
}

TEST_F(PmiAssociationTest, MoreLeadersThanPairsRelateEveryLeader) {
    const int32_t id = annotated("FACE,12", 3);
    put_pmi_associations(part_, &b.block, id);
    const std::vector<Relation> r = relations(part_);
    // One plain relation and one for each of the 3 leaders make 4.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, 10);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(r[k].kind, 11);
    ASSERT_EQ(note_->leaderReferences().size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(note_->leaderReferences()[k].first, k);
}

TEST_F(PmiAssociationTest, AFreeEdgeRelatesItsCurveAsAWire) {
    gco_edge* e = create_edge(0);
    // The edge is in no solid of the split table, so it is found by its he_id in the block, and
    // the relation then names the curve id 77 instead of 400.
    e->curvid = 77;
    const int32_t edge = b.add(GCO_EDGE, e);
    b.block.gco_data[edge].he_id = 400;
    const int32_t id = annotated("EDGE,400", 0);
    put_pmi_associations(part_, &b.block, id);
    const std::vector<Relation> r = relations(part_);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 10);
    EXPECT_EQ(r[0].second_id, 77);
    EXPECT_EQ(r[0].second_type, 52);
    // A solid's edge keeps its own type.
    const int32_t other = annotated("EDGE,20", 0);
    put_pmi_associations(part_, &b.block, other);
    ASSERT_EQ(relations(part_).size(), 2u);
    EXPECT_EQ(relations(part_)[1].second_type, 48);
}

TEST_F(PmiAssociationTest, UnknownTargetsAreSkippedWithADebugLine) {
    // The unknown face and the NOTE pair still count towards the 3 pairs, but neither uses up a
    // target number.
    const int32_t id = annotated("FACE,999,NOTE,3,FACE,12", 1);
    EXPECT_EQ(put_pmi_associations(part_, &b.block, id), 0);
    EXPECT_NE(written().find("PMI Assocation he_id 999 does NOT exist in geometry\n"), std::string::npos);
    // pairs 3 > leaders 1: face 12 is the first target found (n = 0) and
    // gets the leader.
    const std::vector<Relation> r = relations(part_);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].kind, 11);
}

TEST_F(PmiAssociationTest, VerticesNeedTheSplitTableAndTakeTheOptionsType) {
    const int32_t id = annotated("VERTEX,3", 0);
    put_pmi_associations(part_, &b.block, id);
    ASSERT_EQ(relations(part_).size(), 1u);
    EXPECT_EQ(relations(part_)[0].second_type, 50);
    // The option changes only the entity type of the relation, from 50 to 40; the vertex is found
    // the same way.
    run_options.create_point_as_ref_point = 1;
    const int32_t again = annotated("VERTEX,3", 0);
    put_pmi_associations(part_, &b.block, again);
    EXPECT_EQ(relations(part_)[1].second_type, 40);
    run_options.create_point_as_ref_point = 0;
    clear_solid_split_table();
    const int32_t none = annotated("VERTEX,3", 0);
    put_pmi_associations(part_, &b.block, none);
    // Still the two relations from before: without a split table the vertex is dropped, although
    // the table never listed vertex 3.
    EXPECT_EQ(relations(part_).size(), 2u);
}

TEST_F(PmiAssociationTest, DamagedTextsRelateNothingTheyCannotName) {
    // Several values would hit a real face if read carelessly: 12x if the rest were ignored, and
    // 4294967308, which is 2^32 + 12 and wraps to 12 in 32 bits. 2147483648 is one more than an
    // int32_t can hold, and nan, inf and 1e30 have no int value at all.
    const char* texts[] = {"FACE",           "FACE,",          "FACE,-12",     "FACE,1e30",   "FACE,12x",
                           "FACE,nan",       ",,,,,",          "FACE,4294967308", "DITTO,-5",  "FACE,inf",
                           "EDGE,2147483648"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        // Taken anew for each text, so that one text that does relate something fails alone and
        // not together with all that follow it.
        const int before = part_->numRelationships();
        const int32_t id = annotated(t, 1);
        put_pmi_associations(part_, &b.block, id);
        EXPECT_EQ(part_->numRelationships(), before);
    }
    // An odd pair count: the last TYPE without value ends the parse.
    const int32_t odd = annotated("FACE,12,FACE", 1);
    put_pmi_associations(part_, &b.block, odd);
    EXPECT_GT(part_->numRelationships(), 0);
    // A fractional value is truncated.
    int count = 0;
    const std::vector<pmi_assoc_pair> p = parse_pmi_association_text("FACE,12.9,EDGE,3", &count);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(p[0].usable);
    EXPECT_EQ(p[0].value, 12);
    // The count is written for a null text too; it was 2 from the call before.
    EXPECT_EQ(parse_pmi_association_text(nullptr, &count).size(), 0u);
    EXPECT_EQ(count, 0);
}

TEST_F(PmiAssociationTest, WithoutTextOrDatumsNothingIsRelated) {
    const int32_t id = annotated(nullptr, 1);
    EXPECT_EQ(put_pmi_associations(part_, &b.block, id), -1);
    EXPECT_EQ(part_->numRelationships(), 0);
    // A PMI entity that is not the one just written: -1.
    const int32_t other = annotated("FACE,12", 1);
    // The text is valid and the note exists, but its id no longer equals the counter, so the call
    // finds no entity to relate and gives up before reading any target.
    ++pmi_id_counter;
    EXPECT_EQ(put_pmi_associations(part_, &b.block, other), -1);
    EXPECT_EQ(part_->numRelationships(), 0);
}

TEST_F(PmiAssociationTest, DatumLinksRelateEachTargetOnce) {
    // Face slot with he_id 12 and an instance-path ditto slot.
    gco_face* f = create_face(0);
    const int32_t face = b.add(GCO_FACE, f);
    b.block.gco_data[face].he_id = 12;
    const int32_t id = annotated(nullptr, 1);
    dimension2* d = static_cast<dimension2*>(b.block.gco_data[id].entity);
    d->ndatum = 3;
    d->datum = static_cast<dim2_datum**>(std::calloc(3, sizeof(dim2_datum*)));
    // Type 9 is followed and type 3 is ignored, even though it points to the same face.
    const int links[3][2] = {{face, 9}, {face, 3}, {100000, 9}};   // face, ignored type, no such slot
    for (int k = 0; k < 3; ++k) {
        d->datum[k] = static_cast<dim2_datum*>(std::calloc(1, sizeof(dim2_datum)));
        // In a datum the he_id field holds a slot number, not an he_id. The relation below carries
        // 12, the he_id read from that slot.
        d->datum[k]->he_id = links[k][0];
        d->datum[k]->type = links[k][1];
    }
    EXPECT_EQ(put_pmi_associations(part_, &b.block, id), 0);
    const std::vector<Relation> r = relations(part_);
    // A datum target gets a single relation, here through the leader, where a face named in a text
    // would get a plain one as well.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 11);   // n 0 < 1 leader
    EXPECT_EQ(r[0].second_id, 12);
}

TEST_F(PmiAssociationTest, OccurrenceTreeUsesOnlyDittoTexts) {
    run_options.occur_tree = 1;
    const int32_t id = annotated("FACE,12", 0);
    // A text without a DITTO is passed over in this mode and is no error: the result is 0, not -1.
    EXPECT_EQ(put_pmi_associations(part_, &b.block, id), 0);
    EXPECT_EQ(part_->numRelationships(), 0);
    // The note is still the latest one, so the same id can be associated again. This test adds no
    // ditto with he_id 5, yet face 13 is related.
    add_text_attribute_k_u(b.block.gco_data, id, 8884, "AT_TYPE", "DITTO,5,FACE,13", ATTR_KNOWN);
    put_pmi_associations(part_, &b.block, id);
    ASSERT_EQ(part_->numRelationships(), 1);
    EXPECT_EQ(relations(part_)[0].second_id, 13);
}

TEST_F(PmiAssociationTest, InstancePathRelatesThePmiToTheDittoNode) {
    JtkAssembly* root = JtkEntityFactory::createAssembly("ROOT");
    JtkPart* inst = JtkEntityFactory::createPart("INST");
    inst->setId(7);
    root->addChild(inst);
    // The holder part below is not in this tree, so the node with id 7 can be reached only through
    // the run's root node.
    jt_run_root_node = root;
    run_options.pmi_assoc_inst = 1;
    JtkPart* holder = JtkEntityFactory::createPart("H");
    const int32_t id = annotated("DITTO,7,VERTEX,3", 0, holder);
    EXPECT_EQ(put_pmi_associations(holder, &b.block, id), 0);
    const std::vector<Relation> r = relations(holder);
    // The instance relation (type 55) comes first and is added to the vertex relation; it does not
    // replace it.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, 10);
    EXPECT_EQ(r[0].second_type, 55);
    EXPECT_EQ(r[0].links, 1);
    EXPECT_EQ(r[1].second_type, 50);
    EXPECT_NE(written().find("PMI-INST (INST PATH) found for PMI Id " + std::to_string(id) + " Inst Ditto Id 7\n"),
              std::string::npos);
    // A text whose ditto value is not a number makes no instance path.
    EXPECT_EQ(associate_pmi_instance_path(holder, &b.block, id, 136, "DITTO,x"), 0);
    // A text without a DITTO pair and a null text give no path either; all three calls return 0.
    EXPECT_EQ(associate_pmi_instance_path(holder, &b.block, id, 136, "FACE,3"), 0);
    EXPECT_EQ(associate_pmi_instance_path(holder, &b.block, id, 136, nullptr), 0);
}

TEST_F(PmiAssociationTest, TheSplitTableRecordsEverySolidWithoutCopies) {
    clear_solid_split_table();
    TestBlock m;
    gco_face* f = create_face(0);
    const int32_t face = m.add(GCO_FACE, f);
    // The split table is keyed by he_id, so the lookups below ask for 41 and not for the slot
    // number.
    m.block.gco_data[face].he_id = 41;
    const int32_t nfaces[1] = {1};
    const int32_t ids[1] = {face};
    gco_brep* solid = create_bsolid(2400, 0, 1, nfaces, ids);
    ASSERT_NE(solid, nullptr);
    m.add(GCO_BREP, solid);
    build_solid_split_table(&m.block);
    EXPECT_EQ(solid_split_table, nullptr);   // no dimension2: absent
    m.add(GCO_DIMENSION2, make_dimension(9));
    build_solid_split_table(&m.block);
    ASSERT_NE(solid_split_table, nullptr);
    ASSERT_EQ(solid_split_table->size(), 1u);
    std::vector<int> copies;
    // The result tells a known face without copies (1 and an empty list) from a face that no solid
    // has (0).
    EXPECT_EQ(find_split_copies(&m.block, GCO_FACE, 41, &copies), 1);
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(find_split_copies(&m.block, GCO_FACE, 42, &copies), 0);
}

// A face that the body builder uses twice while it builds its solid's body
// (a split copy with an he_id of its own): the association to the face is
// carried to the copy, with the same leader choice; the same for an edge.
TEST_F(PmiAssociationTest, AFaceSplitByTheBodyBuilderIsRelatedInEveryCopy) {
    // The hand-made table of SetUp must go, since here the real table is built and then filled
    // with copies.
    clear_solid_split_table();
    gco_face* f = create_face(0);
    const int32_t face = b.add(GCO_FACE, f);
    b.block.gco_data[face].he_id = 41;
    const int32_t nfaces[1] = {1};
    const int32_t ids[1] = {face};
    gco_brep* solid = create_bsolid(2400, 0, 1, nfaces, ids);
    ASSERT_NE(solid, nullptr);
    const int32_t body = b.add(GCO_BREP, solid);
    b.block.gco_data[body].he_id = 40;
    const int32_t id = annotated("FACE,41", 1);
    // The export's order: the split table, then the unique he_ids and the
    // solid he_id table, then the bodies, then the PMI.
    build_solid_split_table(&b.block);
    // The counter starts at the highest he_id of the block, so that ids handed out for copies
    // cannot meet one already in use.
    he_id_counter = max_he_id(&b.block);
    solid_he_id_table.clear();
    make_he_ids_unique(b.block.gco_data, b.block.num_ents);
    const int row = find_he_id_table_row(40);
    // A negative row means that the solid is not in the table, and the calls below need a valid
    // row.
    ASSERT_GE(row, 0);
    // The first use of a face keeps its he_id. Each further use gets a new id and is recorded as a
    // copy of 41 in the split table, which is how the association finds it later.
    EXPECT_EQ(unique_he_id_for_entity(GCO_FACE, row, 41), 41);
    const int32_t copy = unique_he_id_for_entity(GCO_FACE, row, 41);
    const int32_t second_copy = unique_he_id_for_entity(GCO_FACE, row, 41);
    ASSERT_NE(copy, 41);
    ASSERT_NE(second_copy, copy);
    std::vector<int> copies;
    EXPECT_EQ(find_split_copies(&b.block, GCO_FACE, 41, &copies), 1);
    // Copies are listed in the order they were made and without the original.
    EXPECT_EQ(copies, (std::vector<int>{copy, second_copy}));
    EXPECT_EQ(put_pmi_associations(part_, &b.block, id), 0);
    // pairs 1 = leaders 1: every target without and with leader 0.
    std::vector<int> plain, leadered;
    for (const Relation& r : relations(part_)) {
        EXPECT_EQ(r.second_type, 49);
        (r.kind == 11 ? leadered : plain).push_back(r.second_id);
    }
    // The original leads and its copies follow, in both the plain and the leadered relations.
    const std::vector<int> all = {41, copy, second_copy};
    EXPECT_EQ(plain, all);
    EXPECT_EQ(leadered, all);
    solid_he_id_table.clear();
}

}  // namespace
