/*
 * Checks the containers that store strings and ints in chained blocks of 1000 or 250 slots, mostly
 * at the indices where one block ends and the next begins. An index is first split into block and
 * slot, then lists are filled across a boundary and their chains counted by hand. Emptying is
 * checked as well, both of the last block alone and of the whole list, including use after it.
 */
#include "base/containers/block_list.h"

#include <gtest/gtest.h>

#include <string>

// Walks the chain itself rather than trusting the list's count, so a surplus or missing block
// shows. A null head gives 0.
static int count_blocks(const StringBlock* block) {
    int n = 0;
    for (; block; block = block->next) ++n;
    return n;
}

// A template because the 1000-slot and 250-slot int lists have their own block types; a next
// pointer is what it needs from them.
template <class Block>
static int count_int_blocks(const Block* block) {
    int n = 0;
    for (; block; block = block->next) ++n;
    return n;
}

TEST(BlockIndex, SplitsIntoBlockAndSlot) {
    struct Row {
        uint32_t index, block, slot;
    };
    const Row thousands[] = {{0, 0, 0}, {999, 0, 999}, {1000, 1, 0}, {1001, 1, 1}, {2500, 2, 500}};
    for (const Row& r : thousands) {
        // 99 is not an expected value in any row, so an output left unwritten fails the
        // comparison.
        uint32_t block = 99, slot = 99;
        split_thousands(r.index, &block, &slot);
        EXPECT_EQ(block, r.block) << r.index;
        EXPECT_EQ(slot, r.slot) << r.index;
    }
    const Row quarters[] = {{0, 0, 0}, {249, 0, 249}, {250, 1, 0}, {251, 1, 1}, {1000, 4, 0}};
    for (const Row& r : quarters) {
        uint32_t block = 99, slot = 99;
        split_two_hundred_fifties(r.index, &block, &slot);
        EXPECT_EQ(block, r.block) << r.index;
        EXPECT_EQ(slot, r.slot) << r.index;
    }
}

TEST(BlockStringList, BlockBoundaries) {
    BlockStringList list;
    EXPECT_EQ(list.get(0), nullptr);
    EXPECT_EQ(list.append(nullptr), 0);
    // The refused null text must not have allocated a block either.
    EXPECT_EQ(list.head, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(list.append(std::to_string(i).c_str()), 1);
    EXPECT_EQ(count_blocks(list.head), 1);   // 1000 fit one block
    EXPECT_EQ(list.append("1000"), 1);
    EXPECT_EQ(count_blocks(list.head), 2);   // the 1001st makes the second
    EXPECT_EQ(list_count(&list), 1001u);
    EXPECT_STREQ(list.get(999), "999");
    EXPECT_STREQ(list.head->texts[999], "999");
    EXPECT_STREQ(list.get(1000), "1000");
    EXPECT_STREQ(list.tail->texts[0], "1000");
    EXPECT_EQ(list.get(1001), nullptr);
}

TEST(BlockStringList, FreeLastBlockAndClear) {
    for (int total : {1, 999, 1000, 1001, 1500, 2000, 2500}) {
        BlockStringList list;
        for (int i = 0; i < total; ++i) list.append("text");
        // Rounds up: 1000 texts need 1 block, 1001 need 2.
        int blocks = (total + 999) / 1000;
        list.freeLastBlock();
        // The blocks before the last are full, so the remaining count is a multiple of 1000: 1500
        // texts drop to 1000, and 999 drop to 0.
        EXPECT_EQ(list_count(&list), static_cast<uint32_t>((blocks - 1) * 1000)) << total;
        EXPECT_EQ(count_blocks(list.head), blocks - 1) << total;
        if (blocks > 1) {
            // Appending again refills from the released block's first slot.
            EXPECT_EQ(list.append("again"), 1);
            EXPECT_STREQ(list.get(static_cast<uint32_t>((blocks - 1) * 1000)), "again");
        }
        list.clear();
        EXPECT_EQ(list_count(&list), 0u);
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
    }
    BlockStringList empty;
    // With no block to release, both calls must return quietly and may follow each other.
    empty.freeLastBlock();
    empty.clear();
    EXPECT_EQ(list_count(&empty), 0u);
}

TEST(GenericIntBlockList, ThousandBoundaries) {
    Generic_Int_Block_List list;
    EXPECT_EQ(list.getAt(0), -1);
    // Values are twice their index, so an index returned in place of its value would be noticed.
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(list.append(i * 2), 1);
    EXPECT_EQ(count_int_blocks(list.head), 2);
    EXPECT_EQ(list.getAt(999), 1998);
    EXPECT_EQ(list.getAt(1000), 2000);
    EXPECT_EQ(list.getAt(1001), -1);
    EXPECT_EQ(list_count(&list), 1001u);
    list.clear();
    EXPECT_EQ(list_count(&list), 0u);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.getAt(0), -1);
    // Appending after clear starts over at index 0 instead of continuing at 1001.
    EXPECT_EQ(list.append(5), 1);
    EXPECT_EQ(list.getAt(0), 5);
}

TEST(GenericIntSmallBlockList, TwoHundredFiftyBoundaries) {
    Generic_Int_Small_Block_List list;
    for (int i = 0; i < 250; ++i) ASSERT_EQ(list.append(i), 1);
    EXPECT_EQ(count_int_blocks(list.head), 1);
    EXPECT_EQ(list.append(250), 1);   // the 251st makes the second block
    EXPECT_EQ(count_int_blocks(list.head), 2);
    EXPECT_EQ(list.getAt(249), 249);
    EXPECT_EQ(list.getAt(250), 250);
    EXPECT_EQ(list.getAt(251), -1);
    for (int i = 251; i < 1000; ++i) list.append(i);
    EXPECT_EQ(count_int_blocks(list.head), 4);
    // 777 falls in block 3, slot 27, since 3 * 250 = 750.
    EXPECT_EQ(list.getAt(777), 777);
    list.clear();
    EXPECT_EQ(list_count(&list), 0u);
    EXPECT_EQ(list.tail, nullptr);
}
