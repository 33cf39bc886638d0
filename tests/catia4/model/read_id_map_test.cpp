// The read's id map: the compact map answers as the plain array of limit + 1
// entries it stands in for (entry 0 -limit, the others -1 until set), through
// the handle the readers take, and its references outlive its growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "catia4/model/read_id_map.h"

namespace {

// Drives two stores of the same numbers, a vector of limit + 1 entries and a CompactIdMap, through
// one handle type, ReadIdMap, and compares what they answer. Looking up a position in the compact
// map adds an entry for it even when the caller only reads, so the tests also check what lookups
// leave behind: the count from held() and the references handed out earlier. Positions outside 0
// to the limit are put to the compact map alone, as the vector has no entries there.
constexpr int32_t kLimit = 50000;

// A plain map as the read made it before: limit + 1 entries, entry 0 -limit.
std::vector<int32_t> plain_map(int32_t limit) {
    std::vector<int32_t> plain(static_cast<size_t>(limit) + 1, -1);
    plain[0] = -limit;
    return plain;
}

}  // namespace

TEST(CompactIdMap, UnsetEntriesAreMinusOneAndEntryZeroIsTheLimit) {
    CompactIdMap compact(kLimit);
    ReadIdMap map(&compact);
    EXPECT_EQ(map[0], -kLimit);
    EXPECT_EQ(map[1], -1);
    EXPECT_EQ(map[kLimit], -1);
    EXPECT_EQ(map[kLimit + 1], -1);   // past the limit: held like any other
    EXPECT_EQ(map[-7], -1);
    // Cut to 32 bits, 2^40 would become 0 and answer -50000, the value of entry 0; the -1 shows
    // that the position is kept whole.
    EXPECT_EQ(map[int64_t{1} << 40], -1);
    EXPECT_EQ(map[INT32_MIN], -1);
    map[int64_t{1} << 40] = 12;
    map[INT32_MIN] = 13;
    EXPECT_EQ(map[int64_t{1} << 40], 12);
    EXPECT_EQ(map[INT32_MIN], 13);
    EXPECT_EQ(map[(int64_t{1} << 40) + 1], -1);
}

TEST(CompactIdMap, AnswersAsThePlainArrayOverManyChanges) {
    std::vector<int32_t> plain = plain_map(kLimit);
    CompactIdMap compact(kLimit);
    ReadIdMap plain_view(plain.data());
    ReadIdMap compact_view(&compact);
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> position(0, kLimit);
    std::uniform_int_distribution<int32_t> value(-3, 200000);
    for (int step = 0; step < 300000; ++step) {
        const int32_t at = position(random);
        if (step % 3 == 0) {
            const int32_t v = value(random);
            plain_view[at] = v;
            compact_view[at] = v;
        } else if (step % 3 == 1) {
            ASSERT_EQ(compact_view[at], plain_view[at]) << at;
        } else {
            // An entry not set before goes from -1 to 0, and entry 0 from -50000 to -49999, so the
            // compact map must have the start value in place before the increment.
            ++plain_view[at];
            ++compact_view[at];
        }
    }
    // Reads the vector itself, not plain_view, which also shows that writes through the handle
    // landed in it. The pass looks up each position from 0 to 50000, hence the 50001 entries held;
    // repeated lookups of a position count once.
    for (int32_t at = 0; at <= kLimit; ++at) ASSERT_EQ(compact_view[at], plain[static_cast<size_t>(at)]) << at;
    EXPECT_EQ(compact.held(), static_cast<size_t>(kLimit) + 1);
}

TEST(CompactIdMap, ReferencesOutliveGrowth) {
    CompactIdMap compact(kLimit);
    int32_t& first = compact.entry(17);
    int32_t& zero = compact.entry(0);
    // Adds 39900 entries while the two references above are still in use.
    for (int32_t at = 100; at < 40000; ++at) compact.entry(at) = at;
    first = 5;
    EXPECT_EQ(compact.entry(17), 5);
    EXPECT_EQ(zero, -kLimit);
    for (int32_t at = 100; at < 40000; ++at) ASSERT_EQ(compact.entry(at), at);
    ReadIdMap map(&compact);
    map[3] = map[4];   // both added by the one statement
    EXPECT_EQ(map[3], -1);
}

TEST(CompactIdMap, CopiesAreIndependent) {
    CompactIdMap compact(kLimit);
    compact.entry(10) = 1;
    CompactIdMap copy(compact);
    copy.entry(10) = 2;
    copy.entry(11) = 3;
    EXPECT_EQ(compact.entry(10), 1);
    EXPECT_EQ(compact.entry(11), -1);
    EXPECT_EQ(copy.entry(10), 2);
    EXPECT_EQ(copy.entry(0), -kLimit);
}

TEST(ReadIdMap, HandleOfNoMapPlainArrayOrCompactMap) {
    ReadIdMap none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(ReadIdMap(nullptr) != nullptr);
    std::vector<int32_t> plain = plain_map(10);
    ReadIdMap plain_view(plain.data());
    EXPECT_TRUE(plain_view);
    EXPECT_TRUE(plain_view != nullptr);
    EXPECT_EQ(plain_view.plain(), plain.data());
    EXPECT_EQ(plain_view.compact(), nullptr);
    plain_view[size_t{4}] = 9;
    EXPECT_EQ(plain[4], 9);
    CompactIdMap compact(10);
    ReadIdMap compact_view(&compact);
    EXPECT_TRUE(compact_view != nullptr);
    EXPECT_EQ(compact_view.plain(), nullptr);
    EXPECT_EQ(compact_view.compact(), &compact);
    compact_view[size_t{4}] = 9;
    EXPECT_EQ(compact.entry(4), 9);
    // Both maps were made for a limit of 10, so entry 0 is -10 on either side.
    EXPECT_EQ(compact_view[0], plain_view[0]);
}
