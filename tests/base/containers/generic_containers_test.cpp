/*
 * Checks four containers that grow by chaining fixed-size blocks: an int-to-int lookup, a list of
 * distinct strings, a list of distinct unsigned values and a float buffer. Tests fill a container
 * to the last slot of a block, add one more element and look at the chain directly, then read back
 * across the boundary. The float buffer gets the closest look, since its extend, reset and get
 * must agree with plain adds however they are mixed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/containers/char_list.h"
#include "base/containers/float_buffer.h"
#include "base/containers/int_graph.h"
#include "base/containers/uint_list.h"

TEST(GenericIntGraph, FirstPairWinsAndBlocksGrow) {
    Generic_Int_Graph graph;
    int32_t value = 0;
    EXPECT_EQ(graph.lookup(7, &value), 0);
    EXPECT_EQ(graph.addTo(7, 1), 1);
    // A repeated key is accepted and stored, yet lookup keeps answering with the earlier pair.
    EXPECT_EQ(graph.addTo(7, 2), 1);
    EXPECT_EQ(graph.lookup(7, &value), 1);
    EXPECT_EQ(value, 1);
    // 4998 pairs join the two stored under key 7, which makes exactly 5000; the duplicate takes up
    // a slot too.
    for (int i = 2; i < 5000; ++i) ASSERT_EQ(graph.addTo(100 + i, i), 1);
    EXPECT_EQ(graph.first, graph.last);   // 5000 pairs fit one block
    EXPECT_EQ(graph.addTo(-5, 55), 1);    // the 5001st pair makes the second
    EXPECT_NE(graph.first, graph.last);
    EXPECT_EQ(graph.last->used, 1u);
    EXPECT_EQ(graph.count, 5001u);
    EXPECT_EQ(graph.lookup(-5, &value), 1);
    EXPECT_EQ(value, 55);
    // Key 5099 is 100 + 4999, the last pair of the first block.
    EXPECT_EQ(graph.lookup(5099, &value), 1);
    EXPECT_EQ(value, 4999);
    EXPECT_EQ(graph.lookup(6000, &value), 0);
}

TEST(GenericCharList, DistinctStringsInBlocksOfTwenty) {
    Generic_Char_List list;
    EXPECT_EQ(list.clear(), 0);   // empty: nothing to do
    EXPECT_EQ(list.addTo(nullptr), 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(list.addTo(("s" + std::to_string(i)).c_str()), 1);
    // The block is full here, so a duplicate wrongly stored would have created a second block,
    // which the next check rules out.
    EXPECT_EQ(list.addTo("s5"), 0);
    EXPECT_EQ(list.head->next, nullptr);
    EXPECT_EQ(list.addTo("twenty-first"), 1);
    ASSERT_NE(list.head->next, nullptr);
    EXPECT_STREQ(list.head->next->texts[0], "twenty-first");
    // Indices run on across blocks: slot 0 of the second block is index 20.
    EXPECT_EQ(list.indexOf("twenty-first"), 20);
    EXPECT_STREQ(list.get(20), "twenty-first");
    EXPECT_STREQ(list.get(7), "s7");
    EXPECT_EQ(list.indexOf("s7"), 7);
    EXPECT_EQ(list.get(21), nullptr);
    EXPECT_EQ(list.indexOf("S7"), -1);
    EXPECT_EQ(list.contains("s19"), 1);
    EXPECT_EQ(list.contains(nullptr), 0);
    EXPECT_EQ(list_count(&list), 21u);
    // Returns 1 when there were strings to drop, against 0 for the empty list above.
    EXPECT_EQ(list.clear(), 1);
    EXPECT_EQ(list_count(&list), 0u);
    // The first block stays allocated after clear, but its strings no longer count and indexing
    // restarts at 0.
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(list.head->next, nullptr);
    EXPECT_EQ(list.contains("s7"), 0);
    EXPECT_EQ(list.addTo("s7"), 1);
    EXPECT_EQ(list.indexOf("s7"), 0);
}

TEST(GenericUIntList, DistinctValuesAndRange) {
    Generic_UInt_List list;
    // The range starts inverted, with max at 0 and min at the largest 32-bit value, so the first
    // value added sets both ends.
    EXPECT_EQ(list.max, 0u);
    EXPECT_EQ(list.min, 4294967295u);
    EXPECT_EQ(list.getAt(0), 0u);
    EXPECT_EQ(list.addTo(5), 1);
    EXPECT_EQ(list.addTo(10), 1);
    EXPECT_EQ(list.addTo(5), 0);
    EXPECT_EQ(list.addTo(7), 1);
    // The second 5 was refused, leaving 5, 10, 7 in order of insertion.
    EXPECT_EQ(list.getCount(), 3u);
    EXPECT_EQ(list.min, 5u);
    EXPECT_EQ(list.max, 10u);
    EXPECT_EQ(list.getAt(2), 7u);
    EXPECT_EQ(list.getAt(3), 0u);   // past the end gives 0, not -1
    EXPECT_EQ(list.contains(3), 0);
    EXPECT_EQ(list.contains(11), 0);
    EXPECT_EQ(list.contains(7), 1);
    // A stored 0 reads back just like an index past the end, so callers need getCount or contains
    // to tell them apart.
    EXPECT_EQ(list.addTo(0), 1);
    EXPECT_EQ(list.min, 0u);
    EXPECT_EQ(list.contains(0), 1);
}

TEST(GenericUIntList, RangeShortcutOnlyFromThreeValues) {
    // Narrowing the recorded range by hand shows which answers come from the
    // range and which from a scan.
    Generic_UInt_List two;
    two.addTo(5);
    two.addTo(10);
    two.max = 6;
    EXPECT_EQ(two.contains(10), 1);   // below three values: scanned

    Generic_UInt_List three;
    three.addTo(5);
    three.addTo(10);
    // The third value switches the range test on. From here min and max must enclose every stored
    // value, or contains denies values that are present.
    three.addTo(7);
    three.max = 6;
    EXPECT_EQ(three.contains(10), 0);   // outside [min, max]: not scanned
    three.max = 10;
    EXPECT_EQ(three.contains(10), 1);
}

TEST(GenericUIntList, BlocksOfAThousand) {
    Generic_UInt_List list;
    // Multiples of 3 leave 1 and 2 unused, so 1 can be added later as a new value and 2 stays
    // absent.
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(list.addTo(i * 3), 1);
    EXPECT_EQ(list.first, list.last);
    EXPECT_EQ(list.addTo(1), 1);
    EXPECT_NE(list.first, list.last);
    EXPECT_EQ(list.getAt(999), 2997u);
    EXPECT_EQ(list.getAt(1000), 1u);
    EXPECT_EQ(list.contains(1), 1);
    EXPECT_EQ(list.contains(2), 0);
}

TEST(GenericFloatBuffer, BlocksGrowAndUnsetSlotsHoldMinusOne) {
    Generic_Float_Buffer buffer;
    ASSERT_NE(buffer.head, nullptr);
    EXPECT_EQ(buffer.blockSize, 1000u);
    EXPECT_EQ(buffer.head->values[0], -1.0f);
    EXPECT_EQ(buffer.head->values[999], -1.0f);
    EXPECT_EQ(buffer.get(0), -1.0f);
    // Halves of this size are exact in a float, so the comparisons can ask for equality.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(buffer.add(static_cast<float>(i) + 0.5f), 1);
    EXPECT_EQ(buffer.head->next, nullptr);
    // Filling the last slot does not set the flag; the add that needs another block does.
    EXPECT_EQ(buffer.head->full, 0);
    EXPECT_EQ(buffer.add(1000.5f), 1);   // the 1001st makes the second block
    ASSERT_NE(buffer.head->next, nullptr);
    EXPECT_EQ(buffer.head->full, 1);
    EXPECT_EQ(buffer.head->next->values[0], 1000.5f);
    EXPECT_EQ(buffer.head->next->values[1], -1.0f);
    for (int i = 1001; i < 2501; ++i) ASSERT_EQ(buffer.add(static_cast<float>(i) + 0.5f), 1);
    EXPECT_EQ(list_count(&buffer), 2501u);
    for (uint32_t i : {0u, 999u, 1000u, 1999u, 2000u, 2500u}) {
        EXPECT_EQ(buffer.get(i), static_cast<float>(i) + 0.5f) << i;
    }
    EXPECT_EQ(buffer.get(2501), -1.0f);
}

// The floats of a buffer read back through get, and its block layout.
std::vector<float> float_buffer_values(const Generic_Float_Buffer& buffer) {
    std::vector<float> values;
    // Goes by count rather than stopping at -1, which is also a legal stored value.
    for (uint32_t i = 0; i < buffer.count; ++i) values.push_back(buffer.get(i));
    return values;
}

// One entry per block, so comparing two of these vectors compares the number of blocks as well as
// the flags.
std::vector<int32_t> float_buffer_fullness(const Generic_Float_Buffer& buffer) {
    std::vector<int32_t> full;
    for (const Generic_Float_Buffer::ListBlock* b = buffer.head; b; b = b->next) full.push_back(b->full);
    return full;
}

TEST(GenericFloatBuffer, ExtendGivesTheSlotsThatAddsWouldFill) {
    Generic_Float_Buffer extended, added;
    ASSERT_EQ(extended.add(0.5f), 1);
    ASSERT_EQ(added.add(0.5f), 1);
    float next = 1.5f;
    // Runs of 7 up to the end of the first block: the run that would cross
    // into a second block is refused and added one by one.
    while (extended.count < 2100) {
        // A granted run is already included in count when extend returns, and the caller must then
        // write its slots. A refusal gives null and leaves count alone, so the adds below continue
        // at the same place.
        float* slots = extended.extend(7);
        // Slot at which a granted run began, hence the 7 taken off again. Starting from one value,
        // runs begin at 1, 8 and so on to 995, where 995 + 7 = 1002 passes the block end and is
        // refused. The test for count >= 7 keeps the unsigned subtraction from wrapping.
        const uint32_t in_block = extended.count >= 7 ? (extended.count - 7) % 1000 : 0;
        if (slots) {
            EXPECT_LE(in_block + 7, 1000u) << extended.count;
            for (int k = 0; k < 7; ++k) slots[k] = next + k;
        } else {
            for (int k = 0; k < 7; ++k) ASSERT_EQ(extended.add(next + k), 1);
        }
        for (int k = 0; k < 7; ++k) ASSERT_EQ(added.add(next + k), 1);
        next += 7;
    }
    EXPECT_EQ(extended.count, added.count);
    EXPECT_EQ(float_buffer_values(extended), float_buffer_values(added));
    EXPECT_EQ(float_buffer_fullness(extended), float_buffer_fullness(added));
    EXPECT_EQ(extended.get(extended.count), -1.0f);
    // A block filled to its last slot by extend is marked full by the next
    // add, as by adds.
    Generic_Float_Buffer exact;
    ASSERT_EQ(exact.add(0.0f), 1);
    // One add and a run of 999 end exactly on the last slot, which is still allowed.
    ASSERT_NE(exact.extend(999), nullptr);
    EXPECT_EQ(exact.count, 1000u);
    EXPECT_EQ(exact.head->full, 0);
    // extend does not open a new block when the current one has no room; that is left to add.
    EXPECT_EQ(exact.extend(1), nullptr);
    ASSERT_EQ(exact.add(7.0f), 1);
    EXPECT_EQ(exact.head->full, 1);
    EXPECT_EQ(exact.get(1000), 7.0f);
    // Nothing asked, nothing changed.
    const uint32_t before = exact.count;
    // A run of length zero still gives a non-null pointer, so null keeps its single meaning of
    // refusal.
    EXPECT_NE(exact.extend(0), nullptr);
    EXPECT_EQ(exact.count, before);
}

TEST(GenericFloatBuffer, ResetGivesTheStateOfANewBuffer) {
    Generic_Float_Buffer buffer;
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(buffer.add(static_cast<float>(i)), 1);
    ASSERT_NE(buffer.head->next, nullptr);
    (void)buffer.get(2400);
    const Generic_Float_Buffer::ListBlock* first = buffer.head;
    buffer.reset();
    EXPECT_EQ(buffer.count, 0u);
    EXPECT_EQ(buffer.head, first);   // the first block is kept
    EXPECT_EQ(buffer.head->next, nullptr);
    EXPECT_EQ(buffer.head->full, 0);
    // The whole kept block is refilled with -1, since its 1000 slots all held values before.
    for (uint32_t k = 0; k < buffer.blockSize; ++k) ASSERT_EQ(buffer.head->values[k], -1.0f) << k;
    // The earlier get(2400) read from the third block, which reset has released; this read must
    // start again from the first.
    EXPECT_EQ(buffer.get(0), -1.0f);
    // Used again, it fills and grows as a new one does.
    Generic_Float_Buffer fresh;
    // Negated values differ from those of the first filling, so leftovers would show in the
    // comparison with the fresh buffer.
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(buffer.add(static_cast<float>(-i)), 1);
        ASSERT_EQ(fresh.add(static_cast<float>(-i)), 1);
    }
    EXPECT_EQ(float_buffer_values(buffer), float_buffer_values(fresh));
    EXPECT_EQ(float_buffer_fullness(buffer), float_buffer_fullness(fresh));
    // 1500 values fill 1000 + 500 slots, making slot 500 of the second block the first unset one.
    EXPECT_EQ(buffer.head->next->values[500], -1.0f);
    // Reset of a buffer holding a few floats.
    buffer.reset();
    ASSERT_EQ(buffer.add(3.0f), 1);
    buffer.reset();
    EXPECT_EQ(buffer.head->values[0], -1.0f);
    EXPECT_EQ(buffer.count, 0u);
}

TEST(GenericFloatBuffer, ReadsBackwardAndForwardAfterInterleavedAdds) {
    Generic_Float_Buffer buffer;
    // Reads between the adds, so that the read position is kept while the
    // chain grows, then reads in every order over the block boundaries.
    for (int i = 0; i < 4500; ++i) {
        ASSERT_EQ(buffer.add(static_cast<float>(i)), 1);
        // Reads back the element just added at 0, 700, 1400 and so on up to 4200, which leaves the
        // reader in different blocks as the chain grows.
        if (i % 700 == 0) {
            ASSERT_EQ(buffer.get(static_cast<uint32_t>(i)), static_cast<float>(i)) << i;
        }
    }
    int blocks = 0;
    for (const Generic_Float_Buffer::ListBlock* b = buffer.head; b; b = b->next) ++blocks;
    EXPECT_EQ(blocks, 5);
    for (uint32_t i = 0; i < 4500; ++i) {
        ASSERT_EQ(buffer.get(i), static_cast<float>(i)) << i;
    }
    // The test comes before the decrement, so the body sees 4499 down to 0 and the unsigned index
    // ends the loop without another pass.
    for (uint32_t i = 4500; i-- > 0;) {
        ASSERT_EQ(buffer.get(i), static_cast<float>(i)) << i;
    }
    // Jumps back and forth, including 999 to 1000 across a boundary and a return from the last
    // element to the first.
    for (uint32_t i : {3999u, 12u, 4000u, 999u, 1000u, 4499u, 0u}) {
        EXPECT_EQ(buffer.get(i), static_cast<float>(i)) << i;
    }
    EXPECT_EQ(buffer.get(4500), -1.0f);
    // Index 4499 is block 4, slot 499, and the slot after it has not been filled.
    EXPECT_EQ(buffer.head->next->next->next->next->values[499], 4499.0f);
    EXPECT_EQ(buffer.head->next->next->next->next->values[500], -1.0f);
}
