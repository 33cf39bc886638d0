// Tests of selection sets as design groups: the list's members, membership
// through attributes, and one design group per set related to its members.
#include <gtest/gtest.h>

#include <string>

#include "gco/attribute_list.h"
#include "gco/objects/curves.h"
#include "jt/pmi_test_support.h"
#include "jt/pmi_writers.h"
#include "jt/selection_sets.h"

namespace {

class SelectionGroupTest : public PmiWriterTest {
protected:
    void SetUp() override {
        PmiWriterTest::SetUp();
        SelectionSetList::instance().init();
    }
    void TearDown() override {
        SelectionSetList::instance().init();
        PmiWriterTest::TearDown();
    }
    // A point entity carrying membership rows for the given set ids.
    int32_t member_entity(std::initializer_list<int> set_ids) {
        gco_point* p = static_cast<gco_point*>(std::calloc(1, sizeof(gco_point)));
        p->gco_type = GCO_POINT;
        const int32_t id = b.add(GCO_POINT, p);
        for (int s : set_ids) add_int_attribute_k_u(b.block.gco_data, id, 44446, "SELECTION_SET", s, ATTR_UNKNOWN);
        return id;
    }
    static int add_set(const char* name, int id) {
        SelectionSetList& sets = SelectionSetList::instance();
        const int index = sets.addSet(name);
        sets.setSetId(index, id);
        return index;
    }
};

TEST_F(SelectionGroupTest, AnIndexEqualToTheCountIsNotFound) {
    SelectionSetList& sets = SelectionSetList::instance();
    add_set("A", 3);
    EXPECT_EQ(sets.setSetId(1, 5), -1);
    EXPECT_EQ(sets.addMember(1, 10, 49, 7), -1);
    EXPECT_EQ(sets.getMembers(1, 1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(sets.getMembers(1, -1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(sets.getName(1), nullptr);
    EXPECT_NE(written().find("Selection Set 1 not found ...\n"), std::string::npos) << written();
    EXPECT_NE(written().find("Selection Set -1 not found ...\n"), std::string::npos);
    // The last index is still found.
    EXPECT_EQ(sets.addMember(0, 10, 49, 7), 0);
    EXPECT_EQ(sets.getMembers(1, 0, nullptr, nullptr, nullptr), 1);
}

TEST_F(SelectionGroupTest, OfTwoSetsWithOneIdTheFirstGetsTheMembers) {
    add_set("First", 4);
    add_set("Second", 4);
    const int32_t e = member_entity({4});
    EXPECT_EQ(add_to_selection_sets(b.block.gco_data[e].attributes, 55, 49, 7), 0);
    SelectionSetList& sets = SelectionSetList::instance();
    EXPECT_EQ(sets.getMembers(1, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(sets.getMembers(1, 1, nullptr, nullptr, nullptr), 0);
    int id = 0, type = 0, node = 0;
    EXPECT_EQ(sets.getMembers(0, 0, &id, &type, &node), 1);
    EXPECT_EQ(id, 55);
    EXPECT_EQ(type, 49);
    EXPECT_EQ(node, 7);
}

TEST_F(SelectionGroupTest, MembershipRowsThatNameNoSetAreIgnored) {
    add_set("A", 0);
    add_set("B", 2);
    // -1 and 9 name no set; 0 and 2 do: the entity joins both, in order.
    const int32_t e = member_entity({-1, 9, 2, 0});
    // A row of another name or value type does not count.
    add_int_attribute_k_u(b.block.gco_data, e, 44446, "SELECTION_SETX", 2, ATTR_UNKNOWN);
    add_text_attribute_k_u(b.block.gco_data, e, 44446, "SELECTION_SET", "2", ATTR_UNKNOWN);
    EXPECT_EQ(add_to_selection_sets(b.block.gco_data[e].attributes, 3, 48, 7), 0);
    SelectionSetList& sets = SelectionSetList::instance();
    EXPECT_EQ(sets.getMembers(1, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(sets.getMembers(1, 1, nullptr, nullptr, nullptr), 1);
    const int32_t none = member_entity({-1, 9});
    EXPECT_EQ(add_to_selection_sets(b.block.gco_data[none].attributes, 4, 48, 7), -1);
    EXPECT_EQ(add_to_selection_sets(nullptr, 4, 48, 7), -1);
}

TEST_F(SelectionGroupTest, EachSetBecomesADesignGroupRelatedToItsMembers) {
    add_set("Bolts", 1);
    add_set("Empty", 2);
    SelectionSetList& sets = SelectionSetList::instance();
    sets.addMember(0, 40, 49, 7);
    sets.addMember(0, 12, 99, 7);
    pmi_id_counter = 20;
    EXPECT_EQ(put_selection_set_groups(part_), 0);
    const std::vector<JtkPMIEntity*>& made = part_->pmiEntities();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->getCadType(), JtkPMI_DESIGN_GROUP);
    EXPECT_EQ(made[0]->getId(), 21);
    EXPECT_EQ(made[0]->getName().str(), "Bolts");
    EXPECT_EQ(made[1]->getId(), 22);
    EXPECT_EQ(made[1]->getName().str(), "Empty");
    EXPECT_EQ(pmi_id_counter, 22);
    // Two members, two relationships of kind 14 from the group; the empty
    // set gives none.
    ASSERT_EQ(part_->numRelationships(), 2);
    const int want_ids[2] = {40, 12}, want_types[2] = {49, 99};
    for (int r = 0; r < 2; ++r) {
        int kind = 0;
        const JtkPMIReference* first = nullptr;
        const JtkPMIReference* second = nullptr;
        ASSERT_EQ(part_->getRelationship(r, kind, first, second), 1);
        EXPECT_EQ(kind, 14);
        EXPECT_EQ(first->getEntityId(), 21);
        EXPECT_EQ(first->getEntityType(), 31);
        EXPECT_EQ(second->getEntityId(), want_ids[r]);
        EXPECT_EQ(second->getEntityType(), want_types[r]);
    }
}

TEST_F(SelectionGroupTest, NoSetsNoGroups) {
    EXPECT_EQ(put_selection_set_groups(part_), 0);
    EXPECT_TRUE(part_->pmiEntities().empty());
    EXPECT_EQ(put_selection_set_groups(nullptr), 0);
}

}  // namespace
