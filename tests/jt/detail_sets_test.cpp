// Detail sets: top-level entities gathered per SET into a new detail placed by
// an identity ditto, flattened, and the block left with live references only.
#include "jt/detail_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/well_known_attributes.h"
#include "jt/output_preparation.h"
#include "jt_output_test_support.h"
#include "support/block_references.h"

namespace {

// Tests fill a block whose slot 0 is the design, run a DetailSetProcessor over it and look at the
// slots it appended. New slots go to the end, a detail followed by its ditto, so their numbers can
// be worked out from the count before the run or from the last slot added.
class DetailSetsTest : public JtOutputTest {
protected:
    TestBlock t;
    void SetUp() override {
        JtOutputTest::SetUp();
        t.add(GCO_DESIGN, create_design(-1), 'g');   // slot 0, he_id 0
    }
    // With a null set the point gets no SET attribute at all, which is not the same as an empty
    // name.
    int32_t point(double x, const char* set) {
        const int32_t id = t.add(GCO_POINT, create_point(100, x, 0.0, 0.0));
        if (set) add_text_attribute_k_u(t.slots(), id, ATTR_KEY_SET, "SET", set, ATTR_UNKNOWN);
        return id;
    }
    // The cast is unchecked, so id must be the slot of a detail.
    std::vector<int32_t> members(int32_t id) {
        const detail* d = static_cast<const detail*>(t.slots()[id].entity);
        return std::vector<int32_t>(d->members, d->members + d->num_ents);
    }
    // The returned copy belongs to the caller and is freed here. A missing attribute becomes
    // "(none)", so a comparison fails with a readable text.
    std::string text(int32_t id, int key) {
        char* value = copy_text_attribute_by_key(t.slots(), id, key);
        std::string result = value ? value : "(none)";
        std::free(value);
        return result;
    }
};

TEST_F(DetailSetsTest, TwoSetsGiveADetailAndDittoEachInOrderOfFirstUse) {
    // The sets alternate A, B, A: the third point has to join the first set and not open a third
    // one.
    const int32_t a1 = point(1, "A"), b = point(2, "B"), a2 = point(3, "A");
    const int32_t first = t.count();
    DetailSetProcessor processor;
    EXPECT_EQ(processor.process(&t.block), 1);
    // Two slots per set. With the design and three points in slots 0 to 3, A gets detail 4 and
    // ditto 5, B gets detail 6 and ditto 7.
    ASSERT_EQ(t.count(), first + 4);
    const struct { int32_t detail; const char* name; std::vector<int32_t> members; } sets[] = {
        {first, "A", {a1, a2}}, {first + 2, "B", {b}}};
    for (const auto& s : sets) {
        const gco_data& d = t.slots()[s.detail];
        const gco_data& p = t.slots()[s.detail + 1];
        ASSERT_EQ(d.header->entity_type, GCO_DETAIL);
        ASSERT_EQ(p.header->entity_type, GCO_DITTO);
        EXPECT_EQ(members(s.detail), s.members);
        const ditto* placement = static_cast<const ditto*>(p.entity);
        EXPECT_EQ(placement->detail_id, s.detail);
        EXPECT_EQ(placement->scale, 1.0);
        // The members keep their coordinates, so the placement must not move or scale them.
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        for (int k = 0; k < 12; ++k) EXPECT_EQ(placement->transform[k], identity[k]);
        for (const gco_data* slot : {&d, &p}) {
            EXPECT_EQ(slot->he_id, 1);
            EXPECT_EQ(slot->tg_id, -1);
            EXPECT_EQ(slot->header->usage, 'n');
            EXPECT_EQ(slot->header->layer_number, 0);
            // The slot number is recovered from the pointer's offset in the block's array, because
            // the text lookups take a number.
            const int32_t id = static_cast<int32_t>(slot - t.slots());
            EXPECT_EQ(text(id, ATTR_KEY_SET), s.name);
            EXPECT_EQ(text(id, ATTR_KEY_MPARTNAME), s.name);
            EXPECT_EQ(text(id, ATTR_KEY_TAG), s.name);
        }
        // A gathered point changes from 'n' to 'g': it now belongs to the detail and would
        // otherwise be output twice, on its own and through the ditto.
        for (int32_t m : s.members) EXPECT_EQ(t.slots()[m].header->usage, 'g');
    }
    EXPECT_NE(written().find("Adding GCO DITTO for SET [A]\n"), std::string::npos);
    // Checks the block as a whole, since slots were added and members moved.
    EXPECT_TRUE(check_block_references(t.block).empty());
}

TEST_F(DetailSetsTest, SetNamesNeedALiveEntityAndOneTextValue) {
    point(1, nullptr);
    const int32_t zero = point(2, "A");
    // A he_id of 0 takes the entity out of consideration, although its SET name is in order.
    t.slots()[zero].he_id = 0;
    const int32_t two = point(3, nullptr);
    // Two values under one SET key leave open which set is meant, so the entity counts as unnamed.
    const char* values[2] = {"B", "C"};
    gco_attribute_list* list = create_attributes(1902, 1, ATTR_KEY_SET, static_cast<int>(ATTR_UNKNOWN), "SET",
                                                 static_cast<int>('t'), 2, static_cast<const void*>(values));
    add_entity_attributes(t.slots(), two, list);
    free_attributes(&list);
    const int32_t count = t.count();
    DetailSetProcessor processor;
    // With no usable name among the three points the run returns 0 and appends nothing.
    EXPECT_EQ(processor.process(&t.block), 0);
    EXPECT_EQ(t.count(), count);
    std::string name;
    EXPECT_FALSE(get_set_name(t.slots(), zero, &name));
    EXPECT_FALSE(get_set_name(t.slots(), two, &name));
}

TEST_F(DetailSetsTest, UnnamedEntitiesJoinOnlyAnExistingDetailSet) {
    const int32_t loose = point(1, nullptr);
    const int32_t named = point(2, "A");
    {
        // First half: there is a set A but none with the fallback name, so the loose point stays
        // top-level. The block scope ends this processor before the second half makes its own.
        DetailSetProcessor processor;
        EXPECT_EQ(processor.process(&t.block), 1);
        EXPECT_EQ(t.slots()[loose].header->usage, 'n');
        // named was the last slot, so the detail of A is the one after it.
        EXPECT_EQ(members(named + 1), (std::vector<int32_t>{named}));
    }
    TestBlock second;
    second.add(GCO_DESIGN, create_design(-1), 'g');
    const int32_t free_point = second.add(GCO_POINT, create_point(100, 1.0, 0.0, 0.0));
    const int32_t in_set = second.add(GCO_POINT, create_point(100, 2.0, 0.0, 0.0));
    // Second half: a set with the fallback name now exists, and the point without a name is taken
    // into it.
    add_text_attribute_k_u(second.slots(), in_set, ATTR_KEY_SET, "SET", DETAIL_SET_FALLBACK, ATTR_UNKNOWN);
    DetailSetProcessor processor;
    EXPECT_EQ(processor.process(&second.block), 1);
    const detail* d = static_cast<const detail*>(second.slots()[in_set + 1].entity);
    ASSERT_EQ(d->num_ents, 2);
    // Members follow slot order, so the unnamed point comes first although the named one called
    // the set into being.
    EXPECT_EQ(d->members[0], free_point);
    EXPECT_EQ(d->members[1], in_set);
}

TEST_F(DetailSetsTest, ASetDittoIsFlattenedIntoTheSetDetail) {
    const int32_t inner = t.add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0), 'g');
    const int32_t members_of[1] = {inner};
    const int32_t part = t.add(GCO_DETAIL, create_detail(2700, 1, members_of), 'g');
    // The last three numbers are the offset, here 10 along x.
    const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    const int32_t placed = t.add(GCO_DITTO, create_ditto(2710, part, 1.0, shift));
    add_text_attribute_k_u(t.slots(), placed, ATTR_KEY_SET, "SET", "A", ATTR_UNKNOWN);
    DetailSetProcessor processor;
    EXPECT_EQ(processor.process(&t.block), 1);
    const int32_t set_detail = placed + 1;
    // The set's detail must hold the placed point itself and not the ditto that led to it.
    const std::vector<int32_t> held = members(set_detail);
    ASSERT_EQ(held.size(), 1u);
    const gco_data& slot = t.slots()[held[0]];
    ASSERT_EQ(slot.header->entity_type, GCO_POINT);
    // The placement is worked into the coordinates: x = 1 + 10 = 11.
    EXPECT_EQ(static_cast<const gco_point*>(slot.entity)->x, 11.0);
    EXPECT_TRUE(check_block_references(t.block).empty());
}

TEST_F(DetailSetsTest, ADetailThatPlacesItselfIsReportedWithoutEndlessWalk) {
    const int32_t part = t.add(GCO_DETAIL, create_detail(0), 'g');
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int32_t inner = t.add(GCO_DITTO, create_ditto(2710, part, 1.0, identity), 'g');
    // The loop can be closed only now, as the ditto needs the detail's slot number and the detail
    // needs the ditto's.
    append_detail_member(static_cast<detail*>(t.slots()[part].entity), inner);
    const int32_t top = t.add(GCO_DITTO, create_ditto(2710, part, 1.0, identity));
    add_text_attribute_k_u(t.slots(), top, ATTR_KEY_SET, "SET", "A", ATTR_UNKNOWN);
    DetailSetProcessor processor;
    // The run fails with -1, yet the block must still be left with sound references.
    EXPECT_EQ(processor.process(&t.block), -1);
    EXPECT_NE(written().find("in explosion of detail id"), std::string::npos);
    EXPECT_TRUE(check_block_references(t.block).empty());
}

TEST_F(DetailSetsTest, ASetDittoWithoutAFiniteScaleIsReportedAndTheBlockStaysSound) {
    // Zero would collapse the geometry to a point, and NaN compares false with everything, so a
    // plain test against zero would let it through.
    const double bad_scales[] = {0.0, std::nan("")};
    for (double scale : bad_scales) {
        SCOPED_TRACE(scale);
        TestBlock fresh;
        // Gives each round an empty block, so the second scale does not meet slots of the first.
        std::swap(t.block, fresh.block);
        t.add(GCO_DESIGN, create_design(-1), 'g');
        const int32_t inner = t.add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0), 'g');
        const int32_t part = t.add(GCO_DETAIL, create_detail(2700, 1, &inner), 'g');
        const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
        const int32_t placed = t.add(GCO_DITTO, create_ditto(2710, part, scale, shift));
        add_text_attribute_k_u(t.slots(), placed, ATTR_KEY_SET, "SET", "A", ATTR_UNKNOWN);
        DetailSetProcessor processor;
        // The result is left unchecked; what counts is the message and the state of the block.
        processor.process(&t.block);
        EXPECT_NE(written().find("Error in detail transformation"), std::string::npos);
        EXPECT_TRUE(check_block_references(t.block).empty());
    }
}

TEST_F(DetailSetsTest, StageRunsTheSetsOnceAndLeavesNoCollapsing) {
    point(1, "A");
    run_options.collapse_hierarchy = 2;
    EXPECT_EQ(apply_detail_set_mode(&t.block), 1);
    // The first call changes the mode from 2 to -1. The second call then returns 0 and adds no
    // slots, although the point still carries its SET name.
    EXPECT_EQ(run_options.collapse_hierarchy, -1);
    const int32_t count = t.count();
    EXPECT_EQ(apply_detail_set_mode(&t.block), 0);
    EXPECT_EQ(t.count(), count);
}

}  // namespace
