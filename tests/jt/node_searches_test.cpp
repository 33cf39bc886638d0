// Tests of the node and PMI searches of the reference paths: nodes by id
// from the run's root and in a subtree, paths and references by id, PMI
// entities by PMI id, and walks down a ditto path.
#include "jt/reference_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/export_driver.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

class NodeSearchTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        root_ = JtkEntityFactory::createAssembly("ROOT");
        jt_run_root_node = root_;
    }
    void TearDown() override {
        jt_run_root_node = nullptr;
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    JtkAssembly* root_ = nullptr;
};

TEST_F(NodeSearchTest, NodesAreFoundDepthFirstAndInstancesAreNotDescended) {
    JtkAssembly* a = JtkEntityFactory::createAssembly("A");
    a->setId(10);
    JtkPart* p = JtkEntityFactory::createPart("P", 0, 11);
    JtkPart* twin = JtkEntityFactory::createPart("P2", 0, 11);
    JtkAssembly* hidden = JtkEntityFactory::createAssembly("H");
    JtkPart* under_instance = JtkEntityFactory::createPart("U", 0, 30);
    hidden->addChild(under_instance);
    JtkInstance* inst = JtkEntityFactory::createInstance(hidden);
    inst->setId(20);
    root_->addChild(a);
    a->addChild(p);
    root_->addChild(twin);
    root_->addChild(inst);

    JtkHierarchy* found = nullptr;
    EXPECT_EQ(find_node_by_id(root_, 11, &found), 1);
    EXPECT_EQ(found, p);   // the first in depth-first order wins
    EXPECT_EQ(find_node_by_id(root_, 20, &found), 1);
    EXPECT_EQ(found, inst);
    EXPECT_EQ(find_node_by_id(root_, 30, &found), 0);   // below an instance
    EXPECT_EQ(found, nullptr);
    // The root has no id: it counts as 0 here, as -1 in a subtree search.
    EXPECT_EQ(find_node_by_id(root_, 0, &found), 1);
    EXPECT_EQ(found, root_);
    EXPECT_EQ(find_subassembly_node(root_, 0), nullptr);
    EXPECT_EQ(find_subassembly_node(a, 11), p);
    EXPECT_EQ(find_subassembly_node(a, 20), nullptr);
    EXPECT_NE(written().find("Unable to find Id 20 in sub-assembly node : A"), std::string::npos);
}

TEST_F(NodeSearchTest, PathsAndReferencesByIdFollowTheAncestorList) {
    JtkAssembly* a = JtkEntityFactory::createAssembly("A");
    a->setId(10);
    JtkPart* p = JtkEntityFactory::createPart("P", 0, 11);
    root_->addChild(a);
    a->addChild(p);

    JtkEntityList* list = nullptr;
    EXPECT_EQ(get_node_list_by_id(11, &list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numEntities(), 2);
    EXPECT_EQ(get_node_list_by_id(99, &list), 0);
    EXPECT_EQ(list, nullptr);

    std::string text = "old";
    EXPECT_EQ(get_node_path_text(11, &text), 1);
    std::string expected;
    make_node_reference_path(p, &expected);
    EXPECT_EQ(text, expected);
    EXPECT_NE(written().find("Path from ROOT to Part ID 11 is"), std::string::npos);
    EXPECT_EQ(get_node_path_text(99, &text), 0);
    EXPECT_TRUE(text.empty());

    JtkReference reference;
    EXPECT_EQ(set_reference_path_by_id(11, &reference), 1);
    ASSERT_EQ(reference.numLinks(), 2);
    EXPECT_EQ(reference.getLink(0)->getNode(), a);
    EXPECT_EQ(reference.getLink(1)->getNode(), p);
    EXPECT_EQ(set_reference_path_by_id(99, &reference), 0);
    EXPECT_EQ(reference.numLinks(), 2);

    EXPECT_EQ(get_node_path_text_between(10, 11, &text), 1);
    EXPECT_NE(text.find("P.part;"), std::string::npos);
    EXPECT_EQ(text.find("A.asm;"), std::string::npos);
    // The same node twice: both exist, no path.
    EXPECT_EQ(get_node_path_text_between(11, 11, &text), 1);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(get_node_path_text_between(11, 99, &text), -1);
}

TEST_F(NodeSearchTest, PmiEntitiesAreFoundByTheirId) {
    JtkPart* p = JtkEntityFactory::createPart("P");
    for (int id : {5, 8, 13}) JtkEntityFactory::createPMI(JtkPMI_NOTE, p)->setId(id);
    EXPECT_EQ(find_pmi_entity_index(p, 8), 1);
    EXPECT_EQ(find_pmi_entity_index(p, 13), 2);
    EXPECT_EQ(find_pmi_entity_index(p, 6), -1);
    EXPECT_NE(written().find("Found PMI entity id 8 index 1"), std::string::npos);
    EXPECT_NE(written().find("Cant find PMI entity id 6 "), std::string::npos);
    EXPECT_EQ(find_pmi_entity_index(nullptr, 8), -1);
}

TEST_F(NodeSearchTest, DittoPathOfTwoStepsGivesTwoLinks) {
    // Slots 0 and 1 are dittos with he_ids 100 and 200; the child instance
    // of the root stands for ditto 0 and instantiates an assembly whose
    // child stands for ditto 1.
    TestBlock blk;
    const int32_t d0 = blk.add(GCO_DITTO, nullptr);
    const int32_t d1 = blk.add(GCO_DITTO, nullptr);
    blk.block.gco_data[d0].he_id = 100;
    blk.block.gco_data[d1].he_id = 200;
    JtkAssembly* sub = JtkEntityFactory::createAssembly("SUB");
    JtkPart* leaf = JtkEntityFactory::createPart("LEAF", 0, d1);
    sub->addChild(leaf);
    JtkInstance* inst = JtkEntityFactory::createInstance(sub);
    inst->setId(d0);
    root_->addChild(inst);

    JtkReference reference;
    const int he_ids[2] = {100, 200};
    EXPECT_EQ(add_ditto_path_links(blk.block.gco_data, blk.block.num_ents, he_ids, 2, root_, &reference), 1);
    ASSERT_EQ(reference.numLinks(), 2);
    EXPECT_EQ(reference.getLink(0)->getNode(), inst);
    EXPECT_EQ(reference.getLink(1)->getNode(), leaf);

    // A step without a match leaves the reference a link short and goes on
    // from the same node.
    JtkReference short_one;
    const int missing_first[2] = {999, 100};
    EXPECT_EQ(add_ditto_path_links(blk.block.gco_data, blk.block.num_ents, missing_first, 2, root_, &short_one), 1);
    EXPECT_EQ(short_one.numLinks(), 1);

    const gco_data* path[2] = {&blk.block.gco_data[d0], &blk.block.gco_data[d1]};
    JtkReference chain;
    EXPECT_EQ(add_ditto_chain_links(blk.block.gco_data, blk.block.num_ents, path, 2, root_, &chain), 1);
    EXPECT_EQ(chain.numLinks(), 2);

    // Node ids that name no slot of the block are never matched.
    inst->setId(12345);
    JtkReference none;
    EXPECT_EQ(add_ditto_path_links(blk.block.gco_data, blk.block.num_ents, he_ids, 2, root_, &none), 0);
    EXPECT_EQ(none.numLinks(), 0);
}

}  // namespace
