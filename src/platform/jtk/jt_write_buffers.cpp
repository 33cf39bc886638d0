// Byte handling of the JT file writer (see jt_write_buffers.h).
#include "platform/jtk/jt_write_buffers.h"

#include <errno.h>
#include <sys/types.h>

#include <algorithm>
#include <limits>

void JtBytes::mbString(const JtkString& s) {
  std::vector<uint16_t> units = s.toUtf16();
  // The count is of 16-bit units, not bytes: a string of 3 units takes 4 + 6 = 10 bytes.
  i32(static_cast<int32_t>(units.size()));
  for (uint16_t u : units) u16(u);
}

// ---------------------------------------------------------------- file sink ---

void JtFileSink::write(const void* p, size_t n) {
  if (!ok_ || n == 0) return;
  if (std::fwrite(p, 1, n, f_) != n) failed();
  pos_ += n;
}

void JtFileSink::patch32(uint64_t at, int32_t v) {
  if (!ok_) return;
  uint8_t buf[4];
  for (int i = 0; i < 4; ++i) buf[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  // The second seek goes back to pos_, because write() appends wherever the stream stands; pos_
  // itself stays as it was, since patching adds no length.
  if (fseeko(f_, static_cast<off_t>(at), SEEK_SET) != 0 || std::fwrite(buf, 1, 4, f_) != 4 ||
      fseeko(f_, static_cast<off_t>(pos_), SEEK_SET) != 0)
    failed();
}

void JtFileSink::patch(uint64_t at, const JtBytes& b) {
  if (!ok_) return;
  if (fseeko(f_, static_cast<off_t>(at), SEEK_SET) != 0 ||
      std::fwrite(b.data().data(), 1, b.size(), f_) != b.size() ||
      fseeko(f_, static_cast<off_t>(pos_), SEEK_SET) != 0)
    failed();
}

void JtFileSink::failed() {
  // Only the first failure stores errno; once ok_ is false, later writes and patches return at
  // once.
  if (ok_) error_ = errno;
  ok_ = false;
}

// ------------------------------------------------------------ deflate stream ---

JtDeflateStream::JtDeflateStream(int level) : in_(new uint8_t[kBlock]), out_(new uint8_t[kBlock]) {
  // zlib reads the allocator fields in deflateInit, and null ones select its own allocator.
  std::memset(&z_, 0, sizeof z_);
  ready_ = deflateInit(&z_, level) == Z_OK;
}

JtDeflateStream::~JtDeflateStream() {
  if (ready_) deflateEnd(&z_);
}

bool JtDeflateStream::begin(JtFileSink& sink) {
  sink_ = &sink;
  fill_ = 0;
  written_ = 0;
  ok_ = ready_ && deflateReset(&z_) == Z_OK;
  return ok_;
}

void JtDeflateStream::put(const void* p, size_t n) {
  const uint8_t* q = static_cast<const uint8_t*>(p);
  while (n > 0 && ok_) {
    // Input may bypass in_ only while nothing is gathered there, or it would overtake earlier
    // bytes. With fill_ 10 and n 70000, 65526 bytes complete the block first and the other 4474
    // are gathered.
    if (fill_ == 0 && n >= kBlock) {
      // A large piece goes to deflate as it is.
      run(q, n, Z_NO_FLUSH);
      return;
    }
    const size_t k = std::min(n, kBlock - fill_);
    std::memcpy(in_.get() + fill_, q, k);
    fill_ += k;
    q += k;
    n -= k;
    if (fill_ == kBlock) {
      run(in_.get(), fill_, Z_NO_FLUSH);
      fill_ = 0;
    }
  }
}

uint8_t* JtDeflateStream::space(size_t n) {
  if (fill_ + n > kBlock) {
    run(in_.get(), fill_, Z_NO_FLUSH);
    fill_ = 0;
  }
  uint8_t* p = in_.get() + fill_;
  // fill_ may now equal kBlock; the block is not compressed here because the caller has yet to
  // fill it, so the next put, space or finish does that.
  fill_ += n;
  return p;
}

bool JtDeflateStream::finish() {
  // Runs even when fill_ is 0, since Z_FINISH also brings out what deflate still holds and the
  // stream's trailer.
  run(in_.get(), fill_, Z_FINISH);
  fill_ = 0;
  return ok_ && sink_ && sink_->ok();
}

void JtDeflateStream::run(const uint8_t* p, size_t n, int flush) {
  if (!ok_) return;
  // avail_in is 32 bits wide: a larger piece goes in parts.
  const size_t kMaxPiece = size_t{1} << 30;
  for (;;) {
    const size_t piece = std::min(n, kMaxPiece);
    // Only the last part carries the caller's flush; Z_FINISH on an earlier one would end the
    // stream too soon.
    const int mode = piece == n ? flush : Z_NO_FLUSH;
    z_.next_in = const_cast<Bytef*>(p);
    z_.avail_in = static_cast<uInt>(piece);
    for (;;) {
      z_.next_out = out_.get();
      z_.avail_out = static_cast<uInt>(kBlock);
      const int rc = deflate(&z_, mode);
      if (rc == Z_STREAM_ERROR) {
        ok_ = false;
        return;
      }
      const size_t produced = kBlock - z_.avail_out;
      sink_->write(out_.get(), produced);
      written_ += produced;
      // Without Z_FINISH, used-up input is enough, as deflate may keep output for later calls;
      // with it, the loop goes on until the stream's end is out.
      if (mode == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0) break;
    }
    p += piece;
    n -= piece;
    if (n == 0) return;
  }
}

// ------------------------------------------------------------- element store ---

uint8_t* JtElementStore::place(int32_t id, size_t n) {
  uint8_t* p;
  if (n > kBlock / 4) {
    // A large element has a block of its own; small ones keep filling theirs.
    blocks_.emplace_back(new uint8_t[n]);
    p = blocks_.back().get();
  } else {
    if (fill_ + n > kBlock) {
      blocks_.emplace_back(new uint8_t[kBlock]);
      // Kept apart from blocks_.back(), which may be a large element's own block.
      current_ = blocks_.back().get();
      fill_ = 0;
    }
    p = current_ + fill_;
    fill_ += n;
  }
  Slot& s = slot(id);
  s.kind = kBytes;
  s.bytes = p;
  return p;
}
