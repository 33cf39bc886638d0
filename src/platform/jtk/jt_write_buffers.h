// Byte handling of the JT file writer (jt_file_writer.cpp): the
// little-endian byte buffer, the file sink with its first error, the deflate
// stream that compresses a segment straight into the file, the store of the
// LSG's elements.
//
// A model of many placements has as many nodes as placements, so what the
// writer holds per node is kept small: elements lie in a few large blocks
// (no allocation per element, the two of a placement in a compact form),
// and nothing is zero-filled or copied whole on the way to the file.
#ifndef KW_PLATFORM_JTK_JT_WRITE_BUFFERS_H
#define KW_PLATFORM_JTK_JT_WRITE_BUFFERS_H

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/jtk/jtk_string.h"

// Little-endian byte buffer.
class JtBytes {
 public:
  void u8(uint8_t v) { b_.push_back(v); }
  void u16(uint16_t v) {
    b_.push_back(static_cast<uint8_t>(v));
    b_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  // n floats, each as f32 would put it.
  void f32s(const float* p, size_t n) {
    if (n == 0) return;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    raw(p, 4 * n);
#else
    for (size_t i = 0; i < n; ++i) f32(p[i]);
#endif
  }
  void reserve(size_t n) { b_.reserve(n); }
  void raw(const void* p, size_t n) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), q, q + n);
  }
  void mbString(const JtkString& s);  // count of UTF-16 units, then the units
  void patch32(size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
  size_t size() const { return b_.size(); }
  const std::vector<uint8_t>& data() const { return b_; }
  void append(const JtBytes& o) { b_.insert(b_.end(), o.b_.begin(), o.b_.end()); }
  void clear() { b_.clear(); }

 private:
  std::vector<uint8_t> b_;  // the bytes
};

// A file being written, with its first error kept.
class JtFileSink {
 public:
  explicit JtFileSink(FILE* f) : f_(f) {}
  bool ok() const { return ok_; }
  // The system's error number of the first failed write, 0 when none failed.
  int error() const { return error_; }
  void write(const void* p, size_t n);
  void write(const JtBytes& b) { write(b.data().data(), b.size()); }
  uint64_t pos() const { return pos_; }
  // Writes a 32-bit value at an earlier offset and comes back to the end.
  void patch32(uint64_t at, int32_t v);
  void patch(uint64_t at, const JtBytes& b);

 private:
  void failed();

  FILE* f_;           // open file
  uint64_t pos_ = 0;  // bytes written so far (end of file)
  bool ok_ = true;    // no error yet
  int error_ = 0;     // errno of the first failure
};

// Deflates the bytes given to it into a sink as one zlib stream at `level`:
// the same bytes compress2 makes of all of them at once, however they are
// handed in. Input is gathered into blocks so that deflate works on large
// pieces; one stream serves every segment of a file (begin restarts it),
// and its buffers are not zero-filled.
class JtDeflateStream {
 public:
  explicit JtDeflateStream(int level);
  ~JtDeflateStream();
  JtDeflateStream(const JtDeflateStream&) = delete;
  JtDeflateStream& operator=(const JtDeflateStream&) = delete;

  // Starts a new stream into sink; false when zlib cannot.
  bool begin(JtFileSink& sink);
  void put(const void* p, size_t n);
  void put(const JtBytes& b) { put(b.data().data(), b.size()); }
  // Room for n bytes (at most kBlock) at the end of the input, which the
  // caller fills before the next call.
  uint8_t* space(size_t n);
  // Ends the stream; true when zlib and the sink had no error.
  bool finish();
  // Compressed bytes written since begin.
  uint64_t written() const { return written_; }

  static constexpr size_t kBlock = 1 << 16;  // bytes gathered before deflate runs

 private:
  void run(const uint8_t* p, size_t n, int flush);

  z_stream z_;                        // deflate state
  bool ready_ = false;                // deflateInit succeeded
  bool ok_ = false;                   // no error in this stream
  JtFileSink* sink_ = nullptr;        // where the stream goes
  std::unique_ptr<uint8_t[]> in_;     // gathered input
  std::unique_ptr<uint8_t[]> out_;    // deflate output before it goes to the sink
  size_t fill_ = 0;                   // bytes in in_
  uint64_t written_ = 0;              // compressed bytes written
};

// The elements of an LSG, set in any order and read in the order of their
// ids (1 upwards). A slot holds an element's bytes, which lie in large
// blocks allocated as they fill (an element starts with the 32-bit count of
// the bytes after it, so only its start is kept), or a compact form of the
// caller's from which the caller makes the bytes when they are read: a
// model of many placements has two elements per placement, and their forms
// are a fraction of their bytes.
class JtElementStore {
 public:
  struct Slot {
    uint8_t kind = 0;   // 0 not set, 1 bytes at `bytes`, from 2 the caller's forms
    uint8_t count = 0;  // the caller's
    int32_t word = 0;   // the caller's
    union {
      const uint8_t* bytes = nullptr;  // kind 1
      const void* object;              // the caller's
      int32_t words[2];                // the caller's
    };
  };
  static constexpr uint8_t kBytes = 1;

  // A new slot; its id.
  int32_t newSlot() {
    slots_.emplace_back();
    return static_cast<int32_t>(slots_.size());
  }
  int32_t count() const { return static_cast<int32_t>(slots_.size()); }
  // Room for the n bytes of element id, filled by the caller. An element set
  // again leaves its earlier bytes unread.
  uint8_t* place(int32_t id, size_t n);
  // Slot id, for a form of the caller's.
  Slot& slot(int32_t id) { return slots_[static_cast<size_t>(id - 1)]; }
  // Calls f(id, slot) for every slot in id order.
  template <class F>
  void forEach(F f) const {
    int32_t id = 0;
    for (const Slot& s : slots_) f(++id, s);
  }
  // The bytes of a slot of kind 1 and their count.
  static size_t size(const Slot& s) {
    uint32_t length = 0;  // little-endian, as the element was written
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(s.bytes[i]) << (8 * i);
    return static_cast<size_t>(length) + 4;
  }

 private:
  static constexpr size_t kBlock = 1 << 18;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;  // blocks in order of allocation
  uint8_t* current_ = nullptr;                      // block that small elements fill
  size_t fill_ = kBlock;                            // bytes used in current_
  std::deque<Slot> slots_;                          // slot per id - 1
};

#endif
