// Entity stacks: numbering, growth, status codes and the registry's life.
#include "catia4/csg/entity_stacks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every test starts and ends without a registry.
class EntityStackTest : public ::testing::Test {
protected:
    // Number 0 stands for the whole registry, not for one stack. The registry outlives a test, so
    // without this the stack numbers would carry on from the test before.
    void SetUp() override { stack_free(0); }
    void TearDown() override { stack_free(0); }

    // The number goes in and out: a push with 0 makes a new stack and writes its number back, and
    // later pushes with that number add to it.
    static int32_t push_int(int32_t* number, int32_t value) { return stack_push(4, number, &value); }
};

// Without a registry the number passed in is not looked up, so 57 is simply replaced by 1. Once a
// registry exists, an unknown number is refused with 199.
TEST_F(EntityStackTest, FirstPushMakesStackOneWithAnyNumber) {
    int32_t n = 57;
    EXPECT_EQ(push_int(&n, 11), 0);
    EXPECT_EQ(n, 1);
    int32_t length = 0, count = 0;
    EXPECT_EQ(stack_query(1, &length, &count), 0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stack_capacity(1), 100);
}

// Capacity grows on the push that fills it, not on the one after: 99 elements leave it at 100, and
// the hundredth makes it 200.
TEST_F(EntityStackTest, HundredthPushGrowsCapacityAndElementsReadBackInOrder) {
    int32_t n = 0;
    for (int32_t i = 1; i <= 99; ++i) ASSERT_EQ(push_int(&n, i * 3), 0);
    EXPECT_EQ(stack_capacity(n), 100);
    ASSERT_EQ(push_int(&n, 300), 0);
    EXPECT_EQ(stack_capacity(n), 200);
    int32_t length = 0, count = 0, status = -1;
    EXPECT_EQ(stack_size(&n, &length, &count, &status), 0);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(count, 100);
    for (int32_t i = 1; i <= count; ++i) {
        int32_t value = 0;
        ASSERT_EQ(stack_get_item(&n, &i, &value, &status), 0);
        EXPECT_EQ(value, i * 3);
    }
}

TEST_F(EntityStackTest, StatusCodes) {
    int32_t n = 0;
    ASSERT_EQ(push_int(&n, 1), 0);
    ASSERT_EQ(push_int(&n, 2), 0);
    const double wide = 1.5;
    EXPECT_EQ(stack_push(8, &n, &wide), 197);    // 8-byte element onto a 4-byte stack
    int32_t length = 0, count = 0;
    stack_query(n, &length, &count);
    EXPECT_EQ(count, 2);
    int32_t value = 0;
    // Positions run from 1 to the count, so on a stack of two both 0 and 3 are refused.
    EXPECT_EQ(stack_read(n, 0, &value), 196);
    EXPECT_EQ(stack_read(n, 3, &value), 196);
    EXPECT_EQ(stack_read(n, 2, &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(stack_read(5, 1, &value), 199);
    // A push to a number outside the registry stores nothing and says so.
    for (int32_t outside : {9, 2, -1}) {
        int32_t number = outside;
        EXPECT_EQ(push_int(&number, 7), 199) << outside;
        EXPECT_EQ(number, outside);
    }
    // The refused pushes made no slot, not even for number 2, which is just past the last one.
    EXPECT_EQ(stack_slot_count(), 1);
    EXPECT_EQ(stack_query(n, &length, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(stack_free(-1), 1997);              // registry present
    EXPECT_EQ(stack_free(2), 1997);
}

TEST_F(EntityStackTest, FreeingTheOnlyStackFreesTheRegistry) {
    int32_t n = 0;
    ASSERT_EQ(push_int(&n, 1), 0);
    int32_t status = -1;
    EXPECT_EQ(free_stack(&n, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stack_slot_count(), 0);
    int32_t length = 0, count = 0, value = 0;
    // With the registry gone, queries and reads give 1997, not the 199 for an unknown number in an
    // existing registry.
    EXPECT_EQ(stack_query(1, &length, &count), 1997);
    EXPECT_EQ(stack_read(1, 1, &value), 1997);
    EXPECT_EQ(stack_free(-1), 0);                 // no registry: 0 for any number
    EXPECT_EQ(stack_free(12), 0);
    int32_t again = 0;
    ASSERT_EQ(push_int(&again, 5), 0);
    EXPECT_EQ(again, 1);
}

TEST_F(EntityStackTest, SlotsAreReusedLowestFirstAndTheLastSlotShrinks) {
    int32_t a = 0, b = 0, c = 0;
    push_int(&a, 1);
    push_int(&b, 2);
    push_int(&c, 3);
    ASSERT_EQ(c, 3);
    ASSERT_EQ(stack_free(2), 0);
    EXPECT_EQ(stack_slot_count(), 3);             // a lower slot stays
    int32_t length = 0, count = 0;
    EXPECT_EQ(stack_query(2, &length, &count), 199);
    // b still holds 2, the number of the freed stack; a push does not bring that stack back.
    EXPECT_EQ(push_int(&b, 4), 196);              // freed stack whose slot still exists
    int32_t d = 0;
    push_int(&d, 5);
    // A new stack takes the free slot 2 before a fourth is made; e, with no slot free, gets number
    // 4.
    EXPECT_EQ(d, 2);
    int32_t e = 0;
    push_int(&e, 6);
    EXPECT_EQ(e, 4);
    EXPECT_EQ(stack_slot_count(), 4);
    ASSERT_EQ(stack_free(4), 0);
    EXPECT_EQ(stack_slot_count(), 3);
    ASSERT_EQ(stack_free(3), 0);
    // Slot 2 is in use again by d, so the registry shrinks to two slots and no further.
    EXPECT_EQ(stack_slot_count(), 2);
}

TEST_F(EntityStackTest, ElementsOfAnyLengthAreCopiedByValue) {
    double values[3] = {1.25, -2.5, 1e300};
    int32_t n = 0;
    for (double& v : values) ASSERT_EQ(stack_push(8, &n, &v), 0);
    values[0] = 0.0;   // the stack keeps its own copy
    double out = 0.0;
    ASSERT_EQ(stack_read(n, 1, &out), 0);
    EXPECT_EQ(out, 1.25);
    ASSERT_EQ(stack_read(n, 3, &out), 0);
    EXPECT_EQ(out, 1e300);
    // The stack exists and takes 8-byte elements, so 197 here is for the zero length and then for
    // the null element.
    EXPECT_EQ(stack_push(0, &n, &out), 197);
    EXPECT_EQ(stack_push(8, &n, nullptr), 197);
}

}  // namespace
