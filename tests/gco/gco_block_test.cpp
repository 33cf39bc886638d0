/*
 * Drives the functions that grow, trim, fit and free a slot array, and checks the pointer,
 * capacity, entity count and slot contents they leave in the block. A slot with all pointers null
 * carries -1 when it was never used and -999 once it has been freed, and the tests tell the two
 * apart. The failure tests put an AllocationFailure in an inner scope, so that the normal
 * allocator is back before the block is used again or released. Blocks are built by hand, so
 * num_ents can disagree with the slots that are really filled.
 */
#include "gco/gco_block.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/relations.h"
#include "gco_test_support.h"

namespace {

// A block made as its creators make one: capacity slots, all unused.
gco_block make_block(int capacity, int num_ents = 0) {
    gco_block block{};
    // Capacity 0 still allocates one slot, so the pointer is not null even though max_ents says 0.
    // A test that needs a null array has to free this one and clear the pointer itself.
    block.gco_data = static_cast<gco_data*>(std::malloc(sizeof(gco_data) * (capacity ? capacity : 1)));
    for (int i = 0; i < capacity; ++i) block.gco_data[i] = gco_data{-1, -1, nullptr, nullptr, nullptr, nullptr};
    block.max_ents = capacity;
    // Only the number is stored; no slot is filled for it. A test can therefore claim 50 entities
    // in an array of 5.
    block.num_ents = num_ents;
    block.source_system = 1;
    return block;
}

// Gives slot id a header, a relation list and an attribute list (no object).
void fill_slot(gco_data* slots, int id) {
    slots[id].he_id = id;
    slots[id].tg_id = 0;
    slots[id].header = create_entity_header(601, 25);
    slots[id].relations = create_relations(1700, 1, 4, 'r', 5);
    slots[id].attributes = create_attributes(1900, 1, 1001, 'k', "TAG", 't', 1, "name");
}

// id_marker is -1 for a slot that was never used and -999 for a freed one. Both id fields must
// carry it, and all four pointers must be null.
void expect_slot_state(const gco_data& slot, int id_marker) {
    EXPECT_EQ(slot.he_id, id_marker);
    EXPECT_EQ(slot.tg_id, id_marker);
    EXPECT_EQ(slot.header, nullptr);
    EXPECT_EQ(slot.relations, nullptr);
    EXPECT_EQ(slot.attributes, nullptr);
    EXPECT_EQ(slot.entity, nullptr);
}

}  // namespace

TEST(GrowGcoBlock, GrowsByAFifthOrTwiceTheRequest) {
    // A fifth of 1000 is 200. Requests below that, negative ones included, give 1200, while a
    // request of 200 adds twice itself and gives 1400. With 4 slots a fifth is less than one whole
    // slot, so a request of 1 adds 2 and gives 6.
    struct Case { int capacity; int request; int expected; } cases[] = {
        {1000, 10, 1200}, {1000, 150, 1200}, {1000, 199, 1200}, {1000, 200, 1400},
        {1000, -5, 1200}, {0, 500, 1000},    {0, 0, 0},         {4, 1, 6},
    };
    for (const auto& c : cases) {
        gco_block block = make_block(c.capacity);
        if (c.capacity == 0) {   // the detail block starts with no array at all
            std::free(block.gco_data);
            block.gco_data = nullptr;
        }
        // Gives each old slot its own number, so that a slot lost or moved by the reallocation
        // shows up below.
        for (int i = 0; i < c.capacity; ++i) block.gco_data[i].he_id = 7000 + i;
        ASSERT_EQ(grow_gco_block(&block, c.request), 0) << c.capacity << "+" << c.request;
        EXPECT_EQ(block.max_ents, c.expected) << c.capacity << "+" << c.request;
        ASSERT_NE(block.gco_data, nullptr);
        for (int i = 0; i < c.capacity; ++i) ASSERT_EQ(block.gco_data[i].he_id, 7000 + i);
        for (int i = c.capacity; i < c.expected; ++i) expect_slot_state(block.gco_data[i], -1);
        EXPECT_EQ(block.source_system, 1u);
        free_gco_block(&block);
    }
}

TEST(GrowGcoBlock, EmptyArrayGrowsAgainWithoutLoss) {
    gco_block block{};
    // Growing nothing by nothing still has to produce an array, with a capacity of 0.
    ASSERT_EQ(grow_gco_block(&block, 0), 0);
    ASSERT_NE(block.gco_data, nullptr);
    EXPECT_EQ(block.max_ents, 0);
    ASSERT_EQ(grow_gco_block(&block, 500), 0);   // the empty array is reallocated, not dropped
    EXPECT_EQ(block.max_ents, 1000);
    expect_slot_state(block.gco_data[999], -1);
    free_gco_block(&block);
}

TEST(GrowGcoBlock, RequestBeyond32BitCapacityFailsAndKeepsTheBlock) {
    gco_block block = make_block(1000);
    gco_data* before = block.gco_data;
    // Twice INT_MAX / 2 is 2147483646, which still fits in an int; only adding the 1000 existing
    // slots goes past the limit. With INT_MAX the doubling itself no longer fits. Both must be
    // refused before the block changes.
    EXPECT_EQ(grow_gco_block(&block, INT_MAX / 2), -1);
    EXPECT_EQ(grow_gco_block(&block, INT_MAX), -1);
    EXPECT_EQ(block.gco_data, before);
    EXPECT_EQ(block.max_ents, 1000);
    free_gco_block(&block);
}

TEST(GrowGcoBlock, FailedAllocationLeavesTheBlockExactlyAsItWas) {
    gco_block block = make_block(1000, 3);
    // Filled before the failure is armed, so that nothing allocated here can use up the countdown.
    fill_slot(block.gco_data, 2);
    gco_data* before = block.gco_data;
    {
        AllocationFailure failure(0);
        EXPECT_EQ(grow_gco_block(&block, 10), -1);
        // Proves that the growth asked the library allocator and was refused there, and did not
        // return -1 for some other reason.
        EXPECT_TRUE(failure.failed());
    }
    EXPECT_EQ(block.gco_data, before);
    EXPECT_EQ(block.max_ents, 1000);
    EXPECT_EQ(block.num_ents, 3);
    EXPECT_NE(block.gco_data[2].header, nullptr);
    EXPECT_EQ(grow_gco_block(&block, 10), 0);   // still usable afterwards
    EXPECT_EQ(block.max_ents, 1200);
    free_gco_block(&block);

    gco_block empty{};
    {
        AllocationFailure failure(0);
        EXPECT_EQ(grow_gco_block(&empty, 500), -1);
    }
    EXPECT_EQ(empty.gco_data, nullptr);
    EXPECT_EQ(empty.max_ents, 0);
    EXPECT_EQ(grow_gco_block(nullptr, 5), -1);
}

TEST(TrimGcoBlock, ShrinksToFiveTimesTheEntitiesPlus1000) {
    // With 100 entities the limit is 5 * 100 + 1000 = 1500. A block of 1501 slots loses exactly
    // one, and blocks of 1500 or 1400 keep their capacity, since a trim does not enlarge.
    struct Case { int capacity; int expected; } cases[] = {{2000, 1500}, {1501, 1500}, {1500, 1500}, {1400, 1400}};
    for (const auto& c : cases) {
        gco_block block = make_block(c.capacity, 100);
        fill_slot(block.gco_data, 99);
        if (c.capacity > 1600) fill_slot(block.gco_data, 1600);   // beyond the limit: freed by the trim
        // Slot 1500 is the first one past the limit. In the block of 1501 slots it is also the
        // last, which tests the boundary of the freeing loop.
        if (c.capacity > 1500) fill_slot(block.gco_data, 1500);
        trim_gco_block(&block);
        EXPECT_EQ(block.max_ents, c.expected) << c.capacity;
        EXPECT_NE(block.gco_data[99].header, nullptr);
        EXPECT_EQ(block.num_ents, 100);
        free_gco_block(&block);
    }
}

TEST(FitGcoBlock, ShrinksToTheEntitiesAndTheSpare) {
    // The target is 100 entities plus the spare, with a negative spare counted as 0. A block of
    // 120 slots stays at 120 although 150 were asked for, because fitting does not enlarge.
    struct Case { int capacity; int spare; int expected; } cases[] = {
        {2000, 50, 150}, {2000, 0, 100}, {2000, -7, 100}, {151, 50, 150}, {150, 50, 150}, {120, 50, 120}};
    for (const auto& c : cases) {
        gco_block block = make_block(c.capacity, 100);
        for (int i = 0; i < 100; ++i) fill_slot(block.gco_data, i);
        if (c.capacity > 160) fill_slot(block.gco_data, 160);   // beyond the limit: freed by the fit
        fit_gco_block(&block, c.spare);
        EXPECT_EQ(block.max_ents, c.expected) << c.capacity << "+" << c.spare;
        EXPECT_EQ(block.num_ents, 100);
        for (int i = 0; i < 100; ++i) {
            ASSERT_NE(block.gco_data[i].header, nullptr) << i;
            EXPECT_EQ(block.gco_data[i].he_id, i);
        }
        // Slots inside the spare were never used and must still say so after the shrink.
        for (int i = 100; i < block.max_ents; ++i) expect_slot_state(block.gco_data[i], -1);
        free_gco_block(&block);
    }
}

TEST(FitGcoBlock, AnEmptyBlockKeepsOneSlot) {
    gco_block block = make_block(500, 0);
    // Zero entities and zero spare would ask for zero slots; the result is held at one, so the
    // array pointer stays valid.
    fit_gco_block(&block, 0);
    ASSERT_NE(block.gco_data, nullptr);
    EXPECT_EQ(block.max_ents, 1);
    expect_slot_state(block.gco_data[0], -1);
    free_gco_block(&block);
    fit_gco_block(nullptr, 10);
    gco_block none{};
    // A block without an array stays without one, even when a spare is asked for.
    fit_gco_block(&none, 10);
    EXPECT_EQ(none.gco_data, nullptr);
    EXPECT_EQ(none.max_ents, 0);
}

TEST(FitGcoBlock, AppendingGrowsTheFittedBlockAgain) {
    gco_block block = make_block(1000, 10);
    for (int i = 0; i < 10; ++i) fill_slot(block.gco_data, i);
    fit_gco_block(&block, 2);
    ASSERT_EQ(block.max_ents, 12);
    for (int i = 10; i < 40; ++i) {
        // The fitted block has room for two more entities, so the loop soon needs to grow, and
        // does so repeatedly on its way to 40.
        if (block.num_ents >= block.max_ents) {
            ASSERT_EQ(grow_gco_block(&block, 1), 0);
        }
        // The old count is the new slot's index and id, which is why the ids can be compared with
        // the indexes at the end.
        fill_slot(block.gco_data, block.num_ents++);
    }
    EXPECT_EQ(block.num_ents, 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(block.gco_data[i].he_id, i);
    free_gco_block(&block);
}

// Both shrinks keep the array as it was when the smaller one cannot be had.
TEST(GcoBlockShrink, FailedShrinkKeepsTheArray) {
    // The two functions take different arguments. Lambdas without captures turn into plain
    // function pointers, so one table can hold both, with a spare of 10 for the fit.
    const std::pair<const char*, void (*)(gco_block*)> shrinks[] = {
        {"trim", [](gco_block* b) { trim_gco_block(b); }},
        {"fit", [](gco_block* b) { fit_gco_block(b, 10); }},
    };
    for (const auto& shrink : shrinks) {
        SCOPED_TRACE(shrink.first);
        gco_block block = make_block(2000, 100);
        fill_slot(block.gco_data, 50);
        // Slot 1700 lies past both limits, 1500 for the trim and 110 for the fit, while slot 50
        // lies inside both.
        fill_slot(block.gco_data, 1700);
        gco_data* before = block.gco_data;
        {
            AllocationFailure failure(0);
            shrink.second(&block);
            EXPECT_TRUE(failure.failed());
        }
        EXPECT_EQ(block.gco_data, before);
        EXPECT_EQ(block.max_ents, 2000);
        EXPECT_NE(block.gco_data[50].header, nullptr);
        // The entities past the limit are given up before the smaller array is requested. When
        // that request fails the array keeps its 2000 slots, but this one is already marked freed.
        expect_slot_state(block.gco_data[1700], -999);
        free_gco_block(&block);
    }
}

TEST(FreeGcoEntitySlot, MarksTheSlotFreed) {
    gco_block block = make_block(20, 10);
    for (int i = 0; i < 10; ++i) fill_slot(block.gco_data, i);
    EXPECT_EQ(free_gco_entity_slot(block.gco_data, 7), 0);
    expect_slot_state(block.gco_data[7], -999);
    // Freeing a slot leaves the entity count alone, so ids of later slots keep their meaning.
    EXPECT_EQ(block.num_ents, 10);
    EXPECT_NE(block.gco_data[6].header, nullptr);
    EXPECT_EQ(block.gco_data[8].he_id, 8);
    EXPECT_EQ(free_gco_entity_slot(block.gco_data, -1), -1);
    EXPECT_EQ(free_gco_entity_slot(nullptr, 3), -1);
    // An unused slot frees without error.
    EXPECT_EQ(free_gco_entity_slot(block.gco_data, 15), 0);
    expect_slot_state(block.gco_data[15], -999);
    free_gco_block(&block);
}

TEST(FreeGcoBlock, FreesEverySlotAndKeepsTheSourceSystem) {
    gco_block block = make_block(10, 6);
    block.source_system = 0xFFFFFFFFu;
    fill_slot(block.gco_data, 0);
    fill_slot(block.gco_data, 1);
    std::free(block.gco_data[1].header);   // a slot without header
    // Cleared because the header was released by hand just above; otherwise freeing the block
    // would release it a second time.
    block.gco_data[1].header = nullptr;
    fill_slot(block.gco_data, 3);          // no object in any slot
    block.gco_data[4].attributes = create_attributes(0);
    EXPECT_EQ(free_gco_block(&block), 0);
    EXPECT_EQ(block.gco_data, nullptr);
    EXPECT_EQ(block.num_ents, 0);
    EXPECT_EQ(block.max_ents, 0);
    EXPECT_EQ(block.source_system, 0xFFFFFFFFu);
    EXPECT_EQ(free_gco_block(&block), 0);   // an empty block again
}

TEST(FreeGcoBlock, NumEntsBeyondTheArrayIsNotWalked) {
    // The walk has to stop at max_ents. Following num_ents would read 45 slots past the end of the
    // array.
    gco_block block = make_block(5, 50);
    fill_slot(block.gco_data, 4);
    EXPECT_EQ(free_gco_block(&block), 0);
    EXPECT_EQ(block.gco_data, nullptr);
}

TEST(FreeGcoBlock, DontFreeVariableLeavesEverything) {
    // The empty string is tried as well, because the variable being set is what counts and not its
    // value.
    for (const char* value : {"1", ""}) {
        gco_block block = make_block(10, 2);
        fill_slot(block.gco_data, 1);
        gco_data* before = block.gco_data;
        ASSERT_EQ(setenv("KW_DONT_FREE_BLOCK", value, 1), 0);
        EXPECT_EQ(free_gco_block(&block), 0);
        // Removed before the checks, so that the second call below really frees the block and
        // later tests are not affected.
        unsetenv("KW_DONT_FREE_BLOCK");
        EXPECT_EQ(block.gco_data, before) << "value '" << value << "'";
        EXPECT_EQ(block.num_ents, 2);
        EXPECT_EQ(block.max_ents, 10);
        EXPECT_NE(block.gco_data[1].header, nullptr);
        free_gco_block(&block);
        EXPECT_EQ(block.gco_data, nullptr);
    }
}
