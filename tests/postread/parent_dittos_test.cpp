// Parent dittos: groups become details placed by an identity instance, nested
// groups leave an instance in their owner's list, axis-system groups dissolve
// under the option, and groups that hold themselves end the walk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/drawings_views.h"
#include "gco/well_known_attributes.h"
#include "postread/parent_dittos.h"
#include "support/postread_test_support.h"

namespace {

class ParentDittosTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.errors = 1;
    }
};

struct GroupBlock : TestBlock {
    int32_t point(char usage = 'g') { return add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0), usage); }
    int32_t axis(char usage = 'g') { return add(GCO_ESPACE, create_espace(-1), usage); }
    int32_t group(std::vector<int32_t> members, char usage = 'n') {
        return add(GCO_GROUP, create_detail(2701, static_cast<int>(members.size()), members.data()), usage);
    }
    int32_t detail_of(std::vector<int32_t> members, char usage = 'g') {
        return add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), usage);
    }
    const detail* members(int32_t id) { return static_cast<const detail*>(slots()[id].entity); }
    const ditto* placement(int32_t id) { return static_cast<const ditto*>(slots()[id].entity); }
    char usage(int32_t id) { return slots()[id].header->usage; }
    int type(int32_t id) { return slots()[id].header->entity_type; }
    int32_t parent_ditto_of(int32_t id) {
        int index = 0;
        if (find_attribute_by_key(slots(), id, ATTR_KEY_PARENT_DITTO, &index) != 0) return -1;
        return slots()[id].attributes->attributes[index].values[0].i;
    }
    std::string tag(int32_t id) {
        char* text = get_text_attribute(slots(), id);
        std::string result = text ? text : "(none)";
        std::free(text);
        return result;
    }
    // Every member id of every live detail or group names a live slot.
    bool members_live() {
        for (int32_t id = 0; id < count(); ++id) {
            const gco_data& slot = slots()[id];
            if (slot.he_id < 0 || !slot.header) continue;
            if (slot.header->entity_type != GCO_DETAIL && slot.header->entity_type != GCO_GROUP) continue;
            const detail* object = members(id);
            for (int i = 0; i < object->num_ents; ++i) {
                const int32_t m = object->members[i];
                if (m < 0 || m >= count() || slots()[m].he_id < 0 || !slots()[m].header) return false;
            }
        }
        return true;
    }
};

TEST_F(ParentDittosTest, StandaloneGroupGetsAStandaloneIdentityInstance) {
    GroupBlock b;
    const int32_t c1 = b.point(), c2 = b.point();
    const int32_t g = b.group({c1, c2});
    set_tag_attribute(b.slots(), g, "BRACKET");
    b.slots()[g].header->visible = 'n';
    add_parent_dittos(&b.block);
    ASSERT_EQ(b.count(), 4);
    const int32_t d = 3;
    EXPECT_EQ(b.type(g), GCO_DETAIL);
    EXPECT_EQ(b.members(g)->type, GCO_DETAIL);
    EXPECT_EQ(b.usage(g), 'g');
    EXPECT_EQ(b.type(d), GCO_DITTO);
    EXPECT_EQ(b.usage(d), 'n');
    EXPECT_EQ(b.slots()[d].header->visible, 'n');
    EXPECT_EQ(b.slots()[d].header->layer_number, 0);
    EXPECT_EQ(b.slots()[d].he_id, g);
    EXPECT_EQ(b.placement(d)->detail_id, g);
    EXPECT_EQ(b.placement(d)->scale, 1.0);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(b.placement(d)->transform[k], identity[k]);
    EXPECT_EQ(b.tag(d), "BRACKET");
    EXPECT_EQ(b.parent_ditto_of(g), d);
    EXPECT_EQ(b.members(g)->num_ents, 2);
}

TEST_F(ParentDittosTest, NestedGroupIsReplacedByItsInstance) {
    GroupBlock b;
    const int32_t c = b.point();
    const int32_t h = b.group({c}, 'g');
    const int32_t g = b.group({b.point(), h});
    add_parent_dittos(&b.block);
    const int32_t h_ditto = b.parent_ditto_of(h);
    const int32_t g_ditto = b.parent_ditto_of(g);
    ASSERT_GE(h_ditto, 0);
    ASSERT_GE(g_ditto, 0);
    EXPECT_LT(h_ditto, g_ditto);   // depth first
    EXPECT_EQ(b.usage(h_ditto), 'g');
    EXPECT_EQ(b.usage(g_ditto), 'n');
    EXPECT_EQ(b.members(g)->members[1], h_ditto);
    EXPECT_EQ(b.type(h), GCO_DETAIL);
    EXPECT_EQ(b.usage(h), 'g');   // a nested group keeps its usage
    EXPECT_EQ(b.tag(h_ditto), "UNKNOWN");
    EXPECT_TRUE(b.members_live());
}

TEST_F(ParentDittosTest, GroupInsideADetailGetsAnInstanceButTheDetailDoesNot) {
    GroupBlock b;
    const int32_t h = b.group({b.point()}, 'g');
    const int32_t detail_id = b.detail_of({b.point(), h});
    const int32_t before = b.count();
    add_parent_dittos(&b.block);
    EXPECT_EQ(b.count(), before + 1);
    const int32_t h_ditto = b.parent_ditto_of(h);
    EXPECT_EQ(b.members(detail_id)->members[1], h_ditto);
    EXPECT_EQ(b.usage(h_ditto), 'g');
    EXPECT_EQ(b.parent_ditto_of(detail_id), -1);
}

TEST_F(ParentDittosTest, AxisSystemGroupDissolvesUnderTheOption) {
    run_options.remove_groups_with_axis_systems = 1;
    GroupBlock b;
    const int32_t a1 = b.axis(), a2 = b.axis();
    const int32_t g = b.group({a1, a2});
    add_parent_dittos(&b.block);
    EXPECT_EQ(b.count(), 3);
    EXPECT_EQ(b.slots()[g].he_id, -999);
    EXPECT_EQ(b.slots()[g].entity, nullptr);
    EXPECT_EQ(b.type(g), 0);
    EXPECT_EQ(b.usage(a1), 'n');
    EXPECT_EQ(b.usage(a2), 'n');
}

TEST_F(ParentDittosTest, AxisSystemGroupKeptWithoutTheOption) {
    GroupBlock b;
    const int32_t g = b.group({b.axis()});
    add_parent_dittos(&b.block);
    EXPECT_EQ(b.type(g), GCO_DETAIL);
    EXPECT_GE(b.parent_ditto_of(g), 0);
}

TEST_F(ParentDittosTest, NestedAxisGroupMembersTakeItsPlace) {
    run_options.remove_groups_with_axis_systems = 1;
    GroupBlock b;
    const int32_t a1 = b.axis(), a2 = b.axis(), a3 = b.axis();
    const int32_t h = b.group({a1, a2, a3}, 'g');
    const int32_t p = b.point();
    const int32_t g = b.group({h, p}, 'g');
    const int32_t detail_id = b.detail_of({g});
    add_parent_dittos(&b.block);
    // G was converted inside the detail; its list lost H and gained H's members.
    const detail* list = b.members(g);
    ASSERT_EQ(list->num_ents, 4);
    EXPECT_EQ(list->members[0], a1);
    EXPECT_EQ(list->members[1], p);
    EXPECT_EQ(list->members[2], a2);
    EXPECT_EQ(list->members[3], a3);
    EXPECT_EQ(b.slots()[h].he_id, -999);
    // Its last member group was dissolved, so G itself stays a group in the detail.
    EXPECT_EQ(b.type(g), GCO_GROUP);
    EXPECT_EQ(b.members(detail_id)->members[0], g);
    EXPECT_TRUE(b.members_live());
}

TEST_F(ParentDittosTest, GroupWhoseLastMemberGroupDissolvedStaysAGroup) {
    run_options.remove_groups_with_axis_systems = 1;
    GroupBlock b;
    const int32_t a = b.axis();
    const int32_t h = b.group({a}, 'g');
    const int32_t g = b.group({b.point(), h});
    add_parent_dittos(&b.block);
    EXPECT_EQ(b.type(g), GCO_GROUP);
    EXPECT_EQ(b.parent_ditto_of(g), -1);
    EXPECT_EQ(b.usage(a), 'n');
    EXPECT_EQ(b.slots()[h].he_id, -999);
    // The removed group leaves no entry behind in its standalone owner.
    EXPECT_EQ(b.members(g)->num_ents, 1);
    EXPECT_TRUE(b.members_live());
}

TEST_F(ParentDittosTest, EmptyAxisGroupLeavesItsOwnersList) {
    run_options.remove_groups_with_axis_systems = 1;
    GroupBlock b;
    const int32_t h = b.group({}, 'g');
    const int32_t p = b.point();
    const int32_t g = b.group({h, p}, 'g');
    b.detail_of({g});
    add_parent_dittos(&b.block);
    ASSERT_EQ(b.members(g)->num_ents, 1);
    EXPECT_EQ(b.members(g)->members[0], p);
    EXPECT_EQ(group_has_only_axis_systems(&b.block, p), 0);
}

TEST_F(ParentDittosTest, GroupsHoldingEachOtherEndTheWalk) {
    GroupBlock b;
    const int32_t g = b.group({});
    const int32_t h = b.group({b.point(), g}, 'g');
    // G holds H and H holds G; G also holds itself.
    detail* object = static_cast<detail*>(b.slots()[g].entity);
    object->members = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
    object->members[0] = h;
    object->members[1] = g;
    object->num_ents = 2;
    add_parent_dittos(&b.block);
    EXPECT_NE(written().find("reference removed"), std::string::npos);
    EXPECT_EQ(b.type(g), GCO_DETAIL);
    EXPECT_EQ(b.type(h), GCO_DETAIL);
    ASSERT_EQ(b.members(g)->num_ents, 1);
    EXPECT_EQ(b.members(g)->members[0], b.parent_ditto_of(h));
    ASSERT_EQ(b.members(h)->num_ents, 1);
    EXPECT_TRUE(b.members_live());
}

TEST_F(ParentDittosTest, MembersOutsideTheBlockArePassedOver) {
    GroupBlock b;
    const int32_t g = b.group({b.point(), 57, -4});
    add_parent_dittos(&b.block);
    EXPECT_EQ(b.type(g), GCO_DETAIL);
    EXPECT_GE(b.parent_ditto_of(g), 0);
}

TEST_F(ParentDittosTest, RemovedEntityFreesItsListsAndKeepsTheSlot) {
    GroupBlock b;
    const int32_t p = b.point();
    set_tag_attribute(b.slots(), p, "P");
    EXPECT_EQ(remove_gco_entity(b.slots(), -1), -1);
    EXPECT_EQ(remove_gco_entity(b.slots(), p), 0);
    EXPECT_EQ(b.slots()[p].he_id, -999);
    EXPECT_EQ(b.slots()[p].tg_id, -999);
    EXPECT_EQ(b.slots()[p].attributes, nullptr);
    EXPECT_EQ(b.slots()[p].entity, nullptr);
    ASSERT_NE(b.slots()[p].header, nullptr);
    EXPECT_EQ(b.type(p), 0);
}

}  // namespace
