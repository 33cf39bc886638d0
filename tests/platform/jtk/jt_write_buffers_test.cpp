// The JT writer's byte handling: the deflate stream gives the bytes
// compress2 gives however its input is handed in, the element store gives
// elements back in id order whatever order they were set in, and the pointer
// tables keep every entry as they grow.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jtk/jt_write_buffers.h"
#include "platform/jtk/jtk_pointer_map.h"

namespace {

// Bytes that compress somewhat: runs, a repeating pattern and noise.
std::vector<uint8_t> sampleBytes(size_t n) {
  std::vector<uint8_t> b(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = (i / 700) % 3 == 0 ? static_cast<uint8_t>(i % 17) : (i / 700) % 3 == 1 ? 0 : static_cast<uint8_t>(x >> 24);
  }
  return b;
}

std::vector<uint8_t> compress2Of(const std::vector<uint8_t>& in, int level) {
  uLongf bound = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(bound);
  EXPECT_EQ(Z_OK, compress2(out.data(), &bound, in.data(), static_cast<uLong>(in.size()), level));
  out.resize(bound);
  return out;
}

std::vector<uint8_t> readAll(FILE* f) {
  std::vector<uint8_t> out;
  std::rewind(f);
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  return out;
}

// How the input is handed to the stream.
enum class Feed { Whole, Bytes, Pieces, Space, Mixed };

void feed(JtDeflateStream& z, const std::vector<uint8_t>& in, Feed how) {
  size_t at = 0;
  size_t step = 0;
  while (at < in.size()) {
    size_t n = in.size() - at;
    switch (how) {
      case Feed::Whole: break;
      case Feed::Bytes: n = 1; break;
      case Feed::Pieces: n = std::min<size_t>(n, 1000 + (step * 7919) % 90000); break;
      case Feed::Space: n = std::min<size_t>(n, 36); break;
      case Feed::Mixed: n = std::min<size_t>(n, step % 3 == 0 ? 5 : step % 3 == 1 ? 3 * JtDeflateStream::kBlock : 40000); break;
    }
    if (how == Feed::Space || (how == Feed::Mixed && n == 5))
      std::memcpy(z.space(n), in.data() + at, n);
    else
      z.put(in.data() + at, n);
    at += n;
    ++step;
  }
}

TEST(JtDeflateStream, GivesTheBytesOfCompress2HoweverTheInputComes) {
  const std::vector<uint8_t> in = sampleBytes(700000);
  const std::vector<uint8_t> expected = compress2Of(in, 6);
  for (Feed how : {Feed::Whole, Feed::Bytes, Feed::Pieces, Feed::Space, Feed::Mixed}) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    JtFileSink sink(f);
    JtDeflateStream z(6);
    ASSERT_TRUE(z.begin(sink));
    feed(z, in, how);
    ASSERT_TRUE(z.finish());
    std::fflush(f);
    EXPECT_EQ(z.written(), expected.size()) << static_cast<int>(how);
    EXPECT_EQ(readAll(f), expected) << static_cast<int>(how);
    std::fclose(f);
  }
}

TEST(JtDeflateStream, OneStreamServesSegmentAfterSegment) {
  // Three streams on one object, each with the bytes compress2 makes of its
  // own input (an empty one too), one after another in the same file.
  const std::vector<std::vector<uint8_t>> inputs = {sampleBytes(200000), {}, sampleBytes(5000)};
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  JtFileSink sink(f);
  JtDeflateStream z(6);
  std::vector<uint8_t> expected;
  for (const auto& in : inputs) {
    ASSERT_TRUE(z.begin(sink));
    z.put(in.data(), in.size());
    ASSERT_TRUE(z.finish());
    const std::vector<uint8_t> one = compress2Of(in, 6);
    EXPECT_EQ(z.written(), one.size());
    expected.insert(expected.end(), one.begin(), one.end());
  }
  std::fflush(f);
  EXPECT_EQ(sink.pos(), expected.size());
  EXPECT_EQ(readAll(f), expected);
  std::fclose(f);
}

// Bytes of an element as the store keeps them: its length, then n bytes of value v.
std::vector<uint8_t> element(uint8_t v, size_t n) {
  std::vector<uint8_t> e(4 + n, v);
  const uint32_t length = static_cast<uint32_t>(n);
  std::memcpy(e.data(), &length, 4);
  return e;
}

TEST(JtElementStore, ElementsComeBackInIdOrderWhateverOrderTheyWereSetIn) {
  JtElementStore store;
  const size_t sizes[] = {10, 300000, 0, 70000, 12, 5, 65536, 1};
  std::vector<int32_t> ids;
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) ids.push_back(store.newSlot());
  EXPECT_EQ(store.count(), 8);
  // Set from the last to the first, a slot left unset, one in a form of the caller's.
  for (size_t k = ids.size(); k-- > 0;) {
    if (k == 2) continue;
    if (k == 5) {
      JtElementStore::Slot& s = store.slot(ids[k]);
      s.kind = 7;
      s.count = 2;
      s.word = 99;
      s.words[0] = 3;
      s.words[1] = 4;
      continue;
    }
    const std::vector<uint8_t> e = element(static_cast<uint8_t>(k + 1), sizes[k]);
    std::memcpy(store.place(ids[k], e.size()), e.data(), e.size());
  }
  int32_t expectId = 0;
  store.forEach([&](int32_t id, const JtElementStore::Slot& s) {
    ++expectId;
    EXPECT_EQ(id, expectId);
    const size_t k = static_cast<size_t>(id - 1);
    if (k == 2) {
      EXPECT_EQ(s.kind, 0);
      return;
    }
    if (k == 5) {
      EXPECT_EQ(s.kind, 7);
      EXPECT_EQ(s.count, 2);
      EXPECT_EQ(s.word, 99);
      EXPECT_EQ(s.words[0], 3);
      EXPECT_EQ(s.words[1], 4);
      return;
    }
    ASSERT_EQ(s.kind, JtElementStore::kBytes);
    const std::vector<uint8_t> e = element(static_cast<uint8_t>(k + 1), sizes[k]);
    ASSERT_EQ(JtElementStore::size(s), e.size());
    EXPECT_EQ(0, std::memcmp(s.bytes, e.data(), e.size())) << id;
  });
  EXPECT_EQ(expectId, 8);
}

TEST(JtkPointerMap, KeepsEveryEntryAsItGrows) {
  std::vector<int> objects(5000);
  JtkPointerMap<int> map;
  JtkPointerSet set;
  for (size_t i = 0; i < objects.size(); ++i) {
    map[&objects[i]] = static_cast<int>(i) * 3;
    EXPECT_TRUE(set.insert(&objects[i]));
  }
  EXPECT_FALSE(set.insert(&objects[17]));
  map[&objects[17]] += 1;
  EXPECT_EQ(map.size(), objects.size());
  EXPECT_EQ(set.size(), objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const int* v = map.find(&objects[i]);
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, static_cast<int>(i) * 3 + (i == 17 ? 1 : 0));
    EXPECT_TRUE(set.contains(&objects[i]));
  }
  int other = 0;
  EXPECT_EQ(map.find(&other), nullptr);
  EXPECT_FALSE(set.contains(&other));
  EXPECT_FALSE(set.contains(nullptr));
  size_t visited = 0;
  long sum = 0;
  map.forEach([&](const void*, int v) {
    ++visited;
    sum += v;
  });
  EXPECT_EQ(visited, objects.size());
  EXPECT_EQ(sum, 3L * (4999L * 5000L / 2) + 1);
}

}  // namespace
