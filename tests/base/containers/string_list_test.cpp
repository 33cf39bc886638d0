/*
 * Checks the linked lists of strings, pointers and ints, the buffer of 16-bit values, and
 * list_count, which reads the size of these containers. The tests settle what an index out of
 * range gives, which containers copy or own what they are handed, and that clear leaves a list
 * empty. Joined strings need special care, because lists share one result that the next join
 * replaces.
 */
#include "base/containers/string_list.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringList, AppendPrependGetAndIndexOf) {
    StringList list;
    EXPECT_EQ(list_count(&list), 0u);
    EXPECT_EQ(list.indexOf("a"), -1);
    EXPECT_EQ(list.get(0), nullptr);
    EXPECT_EQ(list.append("b"), 1);
    EXPECT_EQ(list.append("c"), 1);
    // Prepending moves the earlier elements up by one, so the order is a, b, c and, after the next
    // append, b.
    EXPECT_EQ(list.prepend("a"), 1);
    EXPECT_EQ(list.append("b"), 1);
    EXPECT_EQ(list.append(nullptr), 0);
    EXPECT_EQ(list.prepend(nullptr), 0);
    ASSERT_EQ(list_count(&list), 4u);
    EXPECT_STREQ(list.get(0), "a");
    EXPECT_STREQ(list.get(1), "b");
    EXPECT_STREQ(list.get(3), "b");
    EXPECT_EQ(list.get(4), nullptr);
    EXPECT_EQ(list.indexOf("b"), 1);   // first of two
    EXPECT_EQ(list.indexOf("B"), -1);
    EXPECT_EQ(list.indexOf(nullptr), -1);
    list.clear();
    EXPECT_EQ(list_count(&list), 0u);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.append("x"), 1);   // usable after clear
    EXPECT_STREQ(list.get(0), "x");
}

TEST(StringList, PrependOnEmptySetsTail) {
    StringList list;
    list.prepend("only");
    // Append links behind the tail, so a prepend on an empty list has to set tail as well as head
    // or this element would be lost.
    list.append("next");
    EXPECT_STREQ(list.get(0), "only");
    EXPECT_STREQ(list.get(1), "next");
}

TEST(StringList, StoresPrivateCopies) {
    char text[] = "abc";
    StringList list;
    list.append(text);
    // Changes the caller's buffer after the append; a list holding the caller's pointer would now
    // read "Xbc".
    text[0] = 'X';
    EXPECT_STREQ(list.get(0), "abc");
}

TEST(StringList, JoinSeparatorsAndOwnership) {
    StringList empty;
    // An empty list joins to null, not to an empty string, so callers must check before using the
    // result.
    EXPECT_EQ(empty.join(","), nullptr);

    StringList list;
    list.append("a");
    list.append("b");
    list.append("c");
    const char* joined = list.join(",");
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined, "a,b,c");
    // A null separator means none at all.
    EXPECT_STREQ(list.join(nullptr), "abc");
    EXPECT_STREQ(list.join(" | "), "a | b | c");

    StringList one;
    one.append("solo");
    EXPECT_STREQ(one.join(","), "solo");

    // The result belongs to the module: a later join of another list replaces
    // it, and the caller copies what it wants to keep.
    std::string kept = list.join("-");
    const char* other = one.join("+");
    EXPECT_STREQ(other, "solo");
    EXPECT_EQ(kept, "a-b-c");
    // Null again even though earlier joins left a result behind; the old text is not handed out.
    EXPECT_EQ(empty.join(","), nullptr);
}

TEST(PointerList, KeepsPointersAndNotTheObjects) {
    int a = 1, b = 2;
    PointerList list;
    EXPECT_EQ(list.append(&a), 1);
    EXPECT_EQ(list.append(&b), 1);
    // Null is an ordinary element here and is counted, unlike in StringList, where appending null
    // is refused.
    EXPECT_EQ(list.append(nullptr), 1);
    EXPECT_EQ(list_count(&list), 3u);
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(list.head->pointer, &a);
    EXPECT_EQ(list.head->next->pointer, &b);
    EXPECT_EQ(list.tail->pointer, nullptr);
    // The elements are local variables, so clear may release its own nodes but not what they point
    // to.
    list.clear();
    EXPECT_EQ(list_count(&list), 0u);
    EXPECT_EQ(a + b, 3);   // objects untouched
}

TEST(GenericIntList, OutOfRangeAndStoredMinusOneBothGiveMinusOne) {
    Generic_Int_List list;
    EXPECT_EQ(list.getAt(0), -1);
    // setAt replaces existing elements and does not grow the list: an index equal to the count is
    // refused.
    EXPECT_EQ(list.setAt(0, 5), 0);
    list.append(10);
    list.append(-1);
    list.append(30);
    EXPECT_EQ(list_count(&list), 3u);
    EXPECT_EQ(list.getAt(0), 10);
    // This -1 is a stored value, the next one marks the end; the count tells them apart.
    EXPECT_EQ(list.getAt(1), -1);
    EXPECT_EQ(list.getAt(3), -1);
    EXPECT_EQ(list.setAt(2, 33), 1);
    EXPECT_EQ(list.getAt(2), 33);
    EXPECT_EQ(list.setAt(3, 1), 0);
    EXPECT_EQ(list.contains(33), 1);
    // The 30 was overwritten by 33 and must no longer be found.
    EXPECT_EQ(list.contains(30), 0);
    list.clear();
    EXPECT_EQ(list_count(&list), 0u);
    EXPECT_EQ(list.contains(10), 0);
}

TEST(GenericShortBuffer, SignExtendsAndStopsAtTheSixteenBitCount) {
    Generic_Short_Buffer buffer;
    EXPECT_EQ(buffer.getAt(0), -1);
    EXPECT_EQ(buffer.append(-1), 1);
    EXPECT_EQ(buffer.append(-32768), 1);
    EXPECT_EQ(buffer.append(32767), 1);
    EXPECT_EQ(buffer.getAt(0), -1);
    // Sign extension matters here: the same sixteen bits read as unsigned would give 32768.
    EXPECT_EQ(buffer.getAt(1), -32768);
    EXPECT_EQ(buffer.getAt(2), 32767);
    EXPECT_EQ(buffer.getAt(3), -1);
    EXPECT_EQ(buffer.getCount(), 3);
    EXPECT_EQ(list_count(&buffer), 3u);

    // The count cannot wrap: the 65536th value is refused.
    Generic_Short_Buffer full;
    // 65535 is the largest sixteen-bit count. Values above 32767 turn negative in the cast, so the
    // last one, 65534, is stored as -2.
    for (int i = 0; i < 65535; ++i) ASSERT_EQ(full.append(static_cast<int16_t>(i)), 1);
    EXPECT_EQ(full.getCount(), 65535);
    // Refused with 0 and without any change; a count that wrapped to 0 would make the stored
    // values unreachable.
    EXPECT_EQ(full.append(7), 0);
    EXPECT_EQ(full.getCount(), 65535);
    EXPECT_EQ(full.getAt(65534), static_cast<int16_t>(65534));
}

TEST(ListCount, NullListHasNoElements) {
    // The pointer is typed so that list_count knows which kind of list it is asked about.
    const StringList* none = nullptr;
    EXPECT_EQ(list_count(none), 0u);
}
