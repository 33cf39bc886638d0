// Test-only JT 8.1 reader (see jt_reader.h). Layout, in file order:
//
//   OFFSET  SIZE  DESCRIPTION
//   0       80    version text "Version 8.1 JT", blanks, last five 20 0A 0D 0A 20
//   80      1     byte order (0 little-endian)
//   81      4     reserved I32
//   85      4     TOC offset I32
//   89      16    LSG segment GUID
//   TOC: I32 count, then per entry GUID, I32 offset, I32 length, U32 attributes
//   segment: GUID, I32 type, I32 length (with this 24-byte header), data
//
// Sections: cursor over bytes; GUID helpers; element decoding; segments; file.
#include "support/jt_reader.h"

#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace jtread {

// ---------------------------------------------------------------- cursor ---

namespace {

// Little-endian reader over a byte range; every read checks the bytes left
// and sets the error once.
class Cursor {
 public:
  // Borrows the bytes, so the vector or buffer behind them must outlive the cursor. Functions
  // below create one per segment, which keeps a damaged segment from reading into its neighbour.
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t pos() const { return pos_; }
  size_t left() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Keeps the first message only, with the offset at which it arose. From then on need() refuses
  // every read and the values come back as 0, so a run of reads can be checked once at its end.
  void fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at offset " + std::to_string(pos_);
  }
  bool need(size_t n, const char* what) {
    if (!ok()) return false;
    if (n > left()) {
      fail(std::string("truncated ") + what);
      return false;
    }
    return true;
  }
  // Going to the very end is allowed and leaves 0 bytes; anything beyond fails and keeps the old
  // position.
  void seek(size_t p) {
    if (p > size_) fail("seek past end");
    else pos_ = p;
  }
  uint8_t u8(const char* what = "U8") {
    if (!need(1, what)) return 0;
    return data_[pos_++];
  }
  uint16_t u16(const char* what = "U16") {
    if (!need(2, what)) return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t u32(const char* what = "U32") {
    if (!need(4, what)) return 0;
    uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                 (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                 (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  int16_t i16(const char* what = "I16") { return static_cast<int16_t>(u16(what)); }
  int32_t i32(const char* what = "I32") { return static_cast<int32_t>(u32(what)); }
  float f32(const char* what = "F32") {
    uint32_t bits = u32(what);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  // The first three fields are little-endian numbers and the last eight bytes are taken as they
  // stand. Bytes 3E 10 DD 10 at the start become 0x10DD103E, which text() prints as 10dd103e.
  Guid guid() {
    Guid g;
    g.a = u32("GUID");
    g.b = u16("GUID");
    g.c = u16("GUID");
    for (int i = 0; i < 8; ++i) g.d[i] = u8("GUID");
    return g;
  }
  // MbString: I32 count of UTF-16 units, then the units; returned as UTF-8.
  std::string mbString() {
    int32_t count = i32("MbString count");
    if (!ok()) return std::string();
    // A unit takes two bytes, so with 10 bytes left a count of 5 passes and 6 fails. The test
    // comes before the vector is sized, so a damaged count cannot ask for a huge allocation.
    if (count < 0 || static_cast<size_t>(count) > left() / 2) {
      fail("bad MbString count " + std::to_string(count));
      return std::string();
    }
    std::vector<uint16_t> units(static_cast<size_t>(count));
    for (auto& u : units) u = u16();
    std::string out;
    out = utf16ToUtf8(units);
    return out;
  }
  // I32 count then that many I32 values, the count checked against the bytes left.
  std::vector<int32_t> i32Vec(const char* what) {
    // Reads a count and values, each of 4 bytes, with the count tested against the bytes left
    // before the vector grows. On failure the result is empty or holds zeros, so callers have to
    // look at ok() before they trust its length.
    int32_t count = i32(what);
    std::vector<int32_t> v;
    if (!ok()) return v;
    if (count < 0 || static_cast<size_t>(count) > left() / 4) {
      fail(std::string("bad count for ") + what + ": " + std::to_string(count));
      return v;
    }
    v.resize(static_cast<size_t>(count));
    for (auto& x : v) x = i32(what);
    return v;
  }
  std::vector<float> f32Vec(const char* what) {
    int32_t count = i32(what);
    std::vector<float> v;
    if (!ok()) return v;
    if (count < 0 || static_cast<size_t>(count) > left() / 4) {
      fail(std::string("bad count for ") + what + ": " + std::to_string(count));
      return v;
    }
    v.resize(static_cast<size_t>(count));
    for (auto& x : v) x = f32(what);
    return v;
  }
  const uint8_t* here() const { return data_ + pos_; }
  void skip(size_t n) {
    if (need(n, "skip")) pos_ += n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// ------------------------------------------------------------------ GUID ---

bool Guid::operator==(const Guid& o) const {
  return a == o.a && b == o.b && c == o.c && std::memcmp(d, o.d, 8) == 0;
}

// Compares the printed forms. They have fixed width and lower-case digits, so two GUIDs order as
// equal exactly when operator== says they are.
bool Guid::operator<(const Guid& o) const { return text() < o.text(); }

// This text is also the key of the kind table and of the per-segment maps in File, so its layout
// and lower case must not change on one side alone. It takes 36 characters and the closing null,
// which fits buf.
std::string Guid::text() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(a), static_cast<unsigned>(b), static_cast<unsigned>(c), d[0],
                d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
  return buf;
}

bool Guid::isEnd() const {
  if (a != 0xFFFFFFFFu || b != 0xFFFF || c != 0xFFFF) return false;
  for (uint8_t x : d)
    if (x != 0xFF) return false;
  return true;
}

// Scans into unsigned because %x writes that type, then narrows; the field widths keep each value
// within its member. Text that does not yield all eleven fields gives a default Guid.
Guid guidFromText(const std::string& text) {
  Guid g;
  unsigned a, b, c, d[8];
  if (std::sscanf(text.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &a, &b, &c, &d[0], &d[1],
                  &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) != 11)
    return Guid();
  g.a = a;
  g.b = static_cast<uint16_t>(b);
  g.c = static_cast<uint16_t>(c);
  for (int i = 0; i < 8; ++i) g.d[i] = static_cast<uint8_t>(d[i]);
  return g;
}

// ---------------------------------------------------- element decoding ---

namespace {

// One table serves graph elements, property atoms and the elements of the other segments. A kind
// other than Unknown therefore only says that the GUID is known; each caller still has to check
// that the kind belongs where it was found.
Kind kindOf(const Guid& g) {
  static const std::map<std::string, Kind> kinds = {
      {"10dd103e-2ac8-11d1-9b6b-0080c7bb5997", Kind::Partition},
      {"10dd101b-2ac8-11d1-9b6b-0080c7bb5997", Kind::Group},
      {"10dd102a-2ac8-11d1-9b6b-0080c7bb5997", Kind::Instance},
      {"10dd102c-2ac8-11d1-9b6b-0080c7bb5997", Kind::Lod},
      {"10dd104c-2ac8-11d1-9b6b-0080c7bb5997", Kind::RangeLod},
      {"ce357245-38fb-11d1-a506-006097bdc6e1", Kind::MetaDataNode},
      {"ce357244-38fb-11d1-a506-006097bdc6e1", Kind::Part},
      {"10dd1077-2ac8-11d1-9b6b-0080c7bb5997", Kind::TriStripShape},
      {"10dd1030-2ac8-11d1-9b6b-0080c7bb5997", Kind::Material},
      {"10dd1083-2ac8-11d1-9b6b-0080c7bb5997", Kind::Transform},
      {"10dd106e-2ac8-11d1-9b6b-0080c7bb5997", Kind::StringProp},
      {"10dd102b-2ac8-11d1-9b6b-0080c7bb5997", Kind::IntProp},
      {"10dd1019-2ac8-11d1-9b6b-0080c7bb5997", Kind::FloatProp},
      {"e0b05be5-fbbd-11d1-a3a7-00aa00d10954", Kind::LateLoadedProp},
      {"10dd10ab-2ac8-11d1-9b6b-0080c7bb5997", Kind::TriStripLod},
      {"ce357247-38fb-11d1-a506-006097bdc6e1", Kind::PropertyProxy},
      {"10dd1046-2ac8-11d1-9b6b-0080c7bb5997", Kind::PolylineShape},
      {"98134716-0010-0818-1998-080009835d5a", Kind::PointShape},
      {"10dd1048-2ac8-11d1-9b6b-0080c7bb5997", Kind::PolygonShape},
      {"e40373c1-1ad9-11d3-9daf-00a0c9c7ddc2", Kind::PrimitiveShape},
      {"10dd10a1-2ac8-11d1-9b6b-0080c7bb5997", Kind::PolylineLod},
      {"98134716-0011-0818-1998-080009835d5a", Kind::PointLod},
      {"10dd109f-2ac8-11d1-9b6b-0080c7bb5997", Kind::PolygonLod},
      {"e40373c2-1ad9-11d3-9daf-00a0c9c7ddc2", Kind::PrimitiveSetLod},
      {"873a70c0-2ac8-11d1-9b6b-0080c7bb5997", Kind::BrepElement},
      {"873a70d0-2ac8-11d1-9b6b-0080c7bb5997", Kind::WireframeElement},
  };
  auto it = kinds.find(g.text());
  return it == kinds.end() ? Kind::Unknown : it->second;
}

BBox readBox(Cursor& c) {
  BBox b;
  for (float& v : b.v) v = c.f32("BBoxF32");
  return b;
}

void readRanges(Cursor& c, Element& e) {
  e.vertexCount.min = c.i32();
  e.vertexCount.max = c.i32();
  e.nodeCount.min = c.i32();
  e.nodeCount.max = c.i32();
  e.polygonCount.min = c.i32();
  e.polygonCount.max = c.i32();
}

// The attribute list holds object ids. They may name elements that come later in the file, so
// readBytes checks them only after all segments are decoded; the same goes for the child ids of
// group nodes.
void readBaseNode(Cursor& c, Element& e) {
  e.nodeFlags = c.u32("node flags");
  e.attributes = c.i32Vec("attribute count");
}

void readGroupNode(Cursor& c, Element& e) {
  readBaseNode(c, e);
  e.children = c.i32Vec("child count");
}

void readBaseAttribute(Cursor& c, Element& e) {
  e.stateFlags = c.u8("attribute state flags");
  e.inhibitFlags = c.u32("field inhibit flags");
}

// Base shape data: base node, two boxes, area, count ranges, size,
// compression level.
void readBaseShape(Cursor& c, Element& e) {
  readBaseNode(c, e);
  e.reservedBox = readBox(c);
  e.untransformedBox = readBox(c);
  e.area = c.f32();
  readRanges(c, e);
  e.size = c.i32();
  e.compressionLevel = c.f32();
}

// Vertex shape data: base shape data, three I32 bindings, 4 quantisation bytes.
void readVertexShape(Cursor& c, Element& e) {
  readBaseShape(c, e);
  e.normalBinding = c.i32();
  e.textureBinding = c.i32();
  e.colourBinding = c.i32();
  for (uint8_t& q : e.quantisation) q = c.u8();
}

// Decodes the data of one LSG graph element of a known kind.
void readGraphData(Cursor& c, Element& e) {
  // Each case must consume its element to the last byte. readLsg compares the position with the
  // declared length afterwards, so a field left out or read twice is reported there. Kinds that
  // are known but are no graph elements, such as atoms, end in the default case.
  switch (e.kind) {
    case Kind::Partition:
      readGroupNode(c, e);
      e.partitionFlags = c.i32("partition flags");
      e.fileName = c.mbString();
      e.box = readBox(c);
      e.area = c.f32();
      readRanges(c, e);
      // The second box is present only when bit 0 of the flags is set; otherwise the element ends
      // after the count ranges.
      if (e.partitionFlags & 1) e.untransformedBox = readBox(c);
      break;
    case Kind::Group:
      readGroupNode(c, e);
      break;
    case Kind::MetaDataNode:
      readGroupNode(c, e);
      e.metaVersion = c.i16();
      break;
    case Kind::Part:
      readGroupNode(c, e);
      e.metaVersion = c.i16();
      e.partVersion = c.i16();
      e.partReserved = c.i32();
      break;
    case Kind::Lod:
      readGroupNode(c, e);
      e.lodReserved = c.f32Vec("LOD reserved");
      e.lodReservedInt = c.i32();
      break;
    case Kind::RangeLod:
      // Starts with the same fields as a plain LOD node, then adds the range limits and the
      // centre.
      readGroupNode(c, e);
      e.lodReserved = c.f32Vec("LOD reserved");
      e.lodReservedInt = c.i32();
      e.rangeLimits = c.f32Vec("range limits");
      for (float& v : e.centre) v = c.f32();
      break;
    case Kind::Instance:
      readBaseNode(c, e);
      e.instanceChild = c.i32("instance child");
      break;
    case Kind::TriStripShape:
    case Kind::PolygonShape:
      readVertexShape(c, e);
      break;
    case Kind::PolylineShape:
    case Kind::PointShape:
      readVertexShape(c, e);
      e.areaFactor = c.f32("area factor");
      break;
    case Kind::PrimitiveShape:
      readBaseShape(c, e);
      e.textureBinding = c.i32();
      e.colourBinding = c.i32();
      e.bitsPerVertex = c.u8();
      e.bitsPerColour = c.u8();
      e.primitiveVersion = c.i16("primitive set version");
      // Only version 1 carries the extra I32. Other versions than 0 and 1 are refused, since their
      // layout is not known here.
      if (e.primitiveVersion == 1) e.textureGenType = c.i32();
      else if (c.ok() && e.primitiveVersion != 0) c.fail("primitive set node version " + std::to_string(e.primitiveVersion));
      break;
    case Kind::Material:
      readBaseAttribute(c, e);
      e.materialFlags = c.u16();
      for (float& v : e.ambient) v = c.f32();
      for (float& v : e.diffuse) v = c.f32();
      for (float& v : e.specular) v = c.f32();
      for (float& v : e.emission) v = c.f32();
      e.shininess = c.f32();
      break;
    case Kind::Transform:
      readBaseAttribute(c, e);
      e.transformMask = c.u16("transform mask");
      // Only the elements whose bit is set are stored; the highest bit belongs to element 0. Mask
      // 0x000E sets the bits of elements 12, 13 and 14, so three floats follow, and the other
      // entries keep the values the Element was created with.
      for (int i = 0; i < 16; ++i)
        if (e.transformMask & (0x8000u >> i)) e.matrix[i] = c.f32("transform element");
      break;
    default:
      c.fail("unknown graph element type " + e.type.text());
  }
}

void readAtomData(Cursor& c, Atom& a) {
  // The value's layout depends on the atom kind, which readLsg sets before the call. A late-loaded
  // atom holds no value of its own: it names the segment to look in, and the segment's type goes
  // into intValue.
  a.stateFlags = c.u32("atom state flags");
  switch (a.kind) {
    case Kind::StringProp:
      a.text = c.mbString();
      break;
    case Kind::IntProp:
      a.intValue = c.i32();
      break;
    case Kind::FloatProp:
      a.floatValue = c.f32();
      break;
    case Kind::LateLoadedProp:
      a.segment = c.guid();
      a.intValue = c.i32("late-loaded segment type");
      break;
    default:
      c.fail("unknown property atom type");
  }
}

// Reads one element header: I32 length, GUID, and (unless the end marker)
// U8 base type and, when withId, I32 object id. Sets end when the marker.
bool readElementHead(Cursor& c, bool withId, Guid& type, uint8_t& base, int32_t& id, size_t& end,
                     bool& isEnd) {
  int32_t length = c.i32("element length");
  // The declared length counts from behind its own field. With the field at offset 0 and length 21
  // (GUID 16, base type 1, object id 4), end is 25. The check against left() keeps end inside the
  // data.
  size_t start = c.pos();
  if (!c.ok()) return false;
  if (length < 16 || static_cast<size_t>(length) > c.left()) {
    c.fail("bad element length " + std::to_string(length));
    return false;
  }
  end = start + static_cast<size_t>(length);
  type = c.guid();
  isEnd = type.isEnd();
  // A marker is a bare GUID, so base and id are left untouched. It is reported by isEnd with a
  // true result; false is returned only when the cursor has failed.
  if (isEnd) {
    if (length != 16) c.fail("end marker with length " + std::to_string(length));
    return c.ok();
  }
  base = c.u8("base type");
  id = withId ? c.i32("object id") : 0;
  return c.ok();
}

// Compares without moving the cursor. Decoding that stops early counts as an error just like
// decoding that runs on, so unread fields cannot go unnoticed.
void checkEnd(Cursor& c, size_t end, const std::string& what) {
  if (!c.ok()) return;
  if (c.pos() != end)
    c.fail(what + " decoded to " + std::to_string(c.pos()) + " but its length ends at " +
           std::to_string(end));
}

// Unpacks one whole zlib stream in pieces of 64 KiB, since the final size need not be known. It
// returns an empty text on success, and each path out after inflateInit calls inflateEnd to
// release zlib's state.
std::string inflateAll(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return "inflateInit failed";
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  out.clear();
  std::vector<uint8_t> chunk(1 << 16);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      return "zlib stream is damaged (" + std::to_string(rc) + ")";
    }
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    // Z_OK with no input left and room still free in the output means zlib waits for bytes that do
    // not exist; without this test the loop would have no more input to work on. A full output
    // buffer is different: data may be pending, so another pass is made.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      return "zlib stream is truncated";
    }
  }
  size_t unused = z.avail_in;
  inflateEnd(&z);
  // The caller hands over exactly the bytes that should form the stream, so a remainder means that
  // the size or the data is wrong.
  if (unused != 0) return "bytes after the zlib stream";
  return std::string();
}

// Walks three parts in a row: graph elements up to a marker, atoms up to a second marker, and the
// property table, which has no element header. A failure leaves the first loop with the cursor
// failed, which makes the later parts drop out, and the message is returned at the end.
std::string readLsg(const Segment& s, File& f) {
  Cursor c(s.data.data(), s.data.size());
  // Graph elements, then the end marker.
  for (;;) {
    Element e;
    size_t end = 0;
    bool isEnd = false;
    if (!readElementHead(c, true, e.type, e.baseType, e.id, end, isEnd)) break;
    if (isEnd) break;
    e.kind = kindOf(e.type);
    readGraphData(c, e);
    checkEnd(c, end, "graph element " + e.type.text());
    if (!c.ok()) break;
    // Stored only after the length check, so an element that was decoded badly does not reach the
    // list.
    f.elements.push_back(e);
  }
  // Property atoms, then the end marker.
  while (c.ok()) {
    Atom a;
    Guid type;
    uint8_t base = 0;
    size_t end = 0;
    bool isEnd = false;
    if (!readElementHead(c, true, type, base, a.id, end, isEnd)) break;
    if (isEnd) break;
    a.kind = kindOf(type);
    // Late-loaded atoms must have base type 8 and the other kinds 5. The first half of the test
    // catches a mismatch in either direction with 8; the second half requires 5 for the rest.
    if ((a.kind == Kind::LateLoadedProp) != (base == 8) || (a.kind != Kind::LateLoadedProp && base != 5))
      c.fail("property atom with base type " + std::to_string(base));
    readAtomData(c, a);
    checkEnd(c, end, "property atom " + type.text());
    if (!c.ok()) break;
    f.atoms.push_back(a);
  }
  // Property table.
  if (c.ok()) {
    f.propertyTableVersion = c.i16("property table version");
    int32_t count = c.i32("property table count");
    // Even an object without properties takes 8 bytes, its id and the closing 0, which bounds the
    // count.
    if (c.ok() && (count < 0 || static_cast<size_t>(count) > c.left() / 8))
      c.fail("bad property table count " + std::to_string(count));
    for (int32_t i = 0; c.ok() && i < count; ++i) {
      int32_t object = c.i32("property table object id");
      // The entry is created even when no pair follows. Should an object id occur again, its pairs
      // are added to those already there.
      auto& pairs = f.properties[object];
      for (;;) {
        // Pairs run until a key of 0. The values 7, 12, 13, 0 give object 7 the single pair (12,
        // 13). Both numbers are ids of atoms, not the texts themselves.
        int32_t key = c.i32("property key id");
        if (!c.ok() || key == 0) break;
        int32_t value = c.i32("property value id");
        pairs.emplace_back(key, value);
      }
    }
    if (c.ok() && c.left() != 0) c.fail(std::to_string(c.left()) + " bytes after the property table");
  }
  return c.error();
}

// Lossless raw data (vertex records or primitive records): uncompressed
// size, compressed size (> 0 zlib, < 0 raw of -size bytes), bytes.
std::string readLosslessData(Cursor& c, std::vector<uint8_t>& raw, bool& compressed) {
  // The sign of the second size chooses the form. Sizes 120 and 45 mean 45 zlib bytes that must
  // unpack to 120; sizes 120 and -120 mean 120 plain bytes. Problems are returned as text and need
  // not be in the cursor, so callers must check the returned string.
  int32_t rawSize = c.i32("uncompressed data size");
  int32_t packedSize = c.i32("compressed data size");
  if (!c.ok()) return c.error();
  if (rawSize < 0) return "negative uncompressed data size";
  if (packedSize == 0) return "compressed data size 0 is not defined";
  compressed = packedSize > 0;
  if (packedSize > 0) {
    if (static_cast<size_t>(packedSize) > c.left()) return "compressed data past the element";
    std::string err = inflateAll(c.here(), static_cast<size_t>(packedSize), raw);
    if (!err.empty()) return "raw data: " + err;
    c.skip(static_cast<size_t>(packedSize));
  } else {
    // The smallest int32_t has no positive counterpart, so it is tested before the negation.
    if (packedSize == std::numeric_limits<int32_t>::min() || -packedSize != rawSize)
      return "raw data size differs from the uncompressed size";
    if (static_cast<size_t>(rawSize) > c.left()) return "raw data past the element";
    raw.assign(c.here(), c.here() + rawSize);
    c.skip(static_cast<size_t>(rawSize));
  }
  // For the zlib form this is the only test of the unpacked length against its header.
  if (raw.size() != static_cast<size_t>(rawSize)) return "data size differs from its header";
  return std::string();
}

// A vertex-based LOD element (tri-strip, polyline, point, polygon set):
// vertex shape LOD data, I16 version, vertex based shape compressed rep data.
std::string readVertexLod(Cursor& c, size_t end, Kind kind, const Segment& s, File& f) {
  TriStripLod lod;
  lod.kind = kind;
  c.i16("LOD version");
  for (uint8_t& b : lod.bindings) b = c.u8();
  for (uint8_t& q : lod.quantisation) q = c.u8();
  c.i16("LOD version");
  c.i16("vertex shape version");
  for (uint8_t& b : lod.vertexBindings) b = c.u8();
  for (uint8_t& q : lod.vertexQuantisation) q = c.u8();
  // Primitive list indices: Int32 compressed data packet, null codec only.
  uint8_t codec = c.u8("codec");
  if (c.ok() && codec != 0) return "unsupported Int32 codec " + std::to_string(codec);
  std::vector<int32_t> stored = c.i32Vec("primitive index count");
  // The first four values are stored as they are; later ones are differences from the straight
  // line through the two before. Stored 0, 4, 8, 12, 0, 1 gives 16 (2 * 12 - 8 + 0) and then 21 (2
  // * 16 - 12 + 1). It must run forwards, as each step uses decoded values.
  lod.stripStarts.resize(stored.size());
  for (size_t i = 0; i < stored.size(); ++i)
    lod.stripStarts[i] =
        i < 4 ? stored[i] : stored[i] + (2 * lod.stripStarts[i - 1] - lod.stripStarts[i - 2]);
  if (!c.ok()) return c.error();
  // Raw float records exist only when the vertex quantisation is 0, so other data is refused
  // before its bytes are taken for floats.
  if (lod.vertexQuantisation[0] != 0) return "quantised vertices are not supported";
  std::vector<uint8_t> raw;
  std::string err = readLosslessData(c, raw, lod.compressedVertices);
  if (!err.empty()) return "vertex data: " + err;
  checkEnd(c, end, "vertex shape LOD element");
  if (!c.ok()) return c.error();
  for (int i = 0; i < 3; ++i)
    if (lod.vertexBindings[i] > 1) return "binding " + std::to_string(lod.vertexBindings[i]) + " with raw vertex records";
  // The element gives its bindings twice. Both must agree, because the record layout below is
  // derived from the second set alone.
  if (lod.bindings[0] != lod.vertexBindings[0] || lod.bindings[1] != lod.vertexBindings[1] ||
      lod.bindings[2] != lod.vertexBindings[2])
    return "the packed bindings differ from the vertex data bindings";
  // Record: [u v][r g b][nx ny nz] x y z, each part only when bound.
  bool tex = lod.vertexBindings[1] != 0, col = lod.vertexBindings[2] != 0, nor = lod.vertexBindings[0] != 0;
  // Position always counts three floats. With normals alone a record has 6 floats or 24 bytes, so
  // 240 bytes are 10 vertices. With all parts bound it is 11 floats, the size of rec below.
  size_t floats = 3 + (tex ? 2 : 0) + (col ? 3 : 0) + (nor ? 3 : 0);
  if (raw.size() % (floats * 4) != 0) return "vertex data is not a whole number of records";
  size_t count = raw.size() / (floats * 4);
  for (size_t v = 0; v < count; ++v) {
    float rec[11];
    // memcpy is used because the bytes in raw need not be aligned for float. It takes them in the
    // byte order of the host, which therefore has to be little-endian like the file.
    std::memcpy(rec, raw.data() + v * floats * 4, floats * 4);
    const float* q = rec;
    if (tex) { lod.texCoords.insert(lod.texCoords.end(), q, q + 2); q += 2; }
    if (col) { lod.colours.insert(lod.colours.end(), q, q + 3); q += 3; }
    if (nor) { lod.normals.insert(lod.normals.end(), q, q + 3); q += 3; }
    lod.positions.insert(lod.positions.end(), q, q + 3);
  }
  // The list holds boundaries, one more than there are strips: 0, 5, 9 means strips of 5 and 4
  // vertices and needs exactly 9 vertices. An empty list passes without any test.
  if (!lod.stripStarts.empty()) {
    if (lod.stripStarts.front() != 0) return "first strip does not start at vertex 0";
    for (size_t i = 1; i < lod.stripStarts.size(); ++i)
      if (lod.stripStarts[i] < lod.stripStarts[i - 1]) return "strip starts go backwards";
    if (static_cast<size_t>(lod.stripStarts.back()) != count)
      return "strip end " + std::to_string(lod.stripStarts.back()) + " differs from vertex count " +
             std::to_string(count);
    for (size_t i = 1; kind == Kind::PolylineLod && i < lod.stripStarts.size(); ++i)
      if (lod.stripStarts[i] - lod.stripStarts[i - 1] < 2) return "polyline of fewer than 2 vertices";
  }
  // Filed under the GUID text of the segment, the same text that lateLoaded() returns for a node,
  // so a test can go from a node to its shape data.
  f.shapeLods[s.id.text()] = lod;
  return std::string();
}

std::string readPrimitiveSet(Cursor& c, size_t end, const Segment& s, File& f) {
  PrimitiveSet ps;
  ps.textureBinding = c.i32("texture binding");
  ps.colourBinding = c.i32("colour binding");
  ps.version = c.i16("primitive set version");
  ps.bitsPerVertex = c.i32("bits per vertex");
  if (!c.ok()) return c.error();
  if (ps.version != 1 && ps.version != 2) return "primitive set version " + std::to_string(ps.version);
  if (ps.bitsPerVertex != 0) return "quantised primitive sets are not supported";
  std::vector<uint8_t> raw;
  std::string err = readLosslessData(c, raw, ps.compressedRecords);
  if (!err.empty()) return err;
  // Version 2 has one more I32 behind the records. Its value is not kept, but it must be consumed
  // or the length check would fail.
  if (ps.version == 2) c.i32("texture coordinate generation type");
  checkEnd(c, end, "primitive set element");
  if (!c.ok()) return c.error();
  if (raw.size() % 60 != 0) return "primitive data is not a whole number of 60-byte records";
  // A second cursor runs over the unpacked records. The size test above makes them whole, so the
  // loop ends exactly at the last byte.
  Cursor r(raw.data(), raw.size());
  while (r.ok() && r.left() > 0) {
    Primitive p;
    p.reserved = r.i32();
    for (float& v : p.params1) v = r.f32();
    for (float& v : p.params2) v = r.f32();
    for (float& v : p.params3) v = r.f32();
    for (float& v : p.colour) v = r.f32();
    p.type = r.i32();
    ps.primitives.push_back(p);
  }
  f.primitiveSets[s.id.text()] = ps;
  return r.error();
}

std::string readShapeLod(const Segment& s, File& f) {
  Cursor c(s.data.data(), s.data.size());
  Guid type;
  uint8_t base = 0;
  int32_t id = 0;
  size_t end = 0;
  bool isEnd = false;
  // Elements outside the LSG carry no object id, hence the false; reading one would swallow the
  // first four bytes of the data.
  if (!readElementHead(c, false, type, base, id, end, isEnd)) return c.error();
  Kind kind = kindOf(type);
  if (isEnd || (kind != Kind::TriStripLod && kind != Kind::PolylineLod && kind != Kind::PointLod &&
                kind != Kind::PolygonLod && kind != Kind::PrimitiveSetLod))
    return "shape segment without a shape LOD element";
  if (base != 4) return "shape LOD with base type " + std::to_string(base);
  if (kind == Kind::PrimitiveSetLod) {
    std::string err = readPrimitiveSet(c, end, s, f);
    if (!err.empty()) return err;
  } else {
    // Segment type 6 is accepted only with a primitive set; the vertex-based kinds have to come in
    // one of the other shape types.
    if (s.type == 6) return "vertex shape LOD in a generic shape segment";
    std::string err = readVertexLod(c, end, kind, s, f);
    if (!err.empty()) return err;
  }
  // An end-of-elements marker may follow the element.
  if (c.left() != 0) {
    Guid t;
    uint8_t b = 0;
    int32_t i = 0;
    size_t e = 0;
    bool marker = false;
    // The only thing allowed behind the element is a marker, and nothing after that. A damaged
    // head and a proper second element are reported alike.
    if (!readElementHead(c, false, t, b, i, e, marker) || !marker) return "bytes after the shape LOD element";
    if (c.left() != 0) return "bytes after the end marker of the shape segment";
  }
  return std::string();
}

// Reads the key and value pairs of one property proxy. Unlike the shape and B-rep segments, no end
// marker is accepted after the element.
std::string readMetaData(const Segment& s, File& f) {
  Cursor c(s.data.data(), s.data.size());
  Guid type;
  uint8_t base = 0;
  int32_t id = 0;
  size_t end = 0;
  bool isEnd = false;
  if (!readElementHead(c, false, type, base, id, end, isEnd)) return c.error();
  if (isEnd || kindOf(type) != Kind::PropertyProxy) return "meta data segment without a property proxy";
  if (base != 9) return "property proxy with base type " + std::to_string(base);
  std::vector<MetaValue> values;
  for (;;) {
    MetaValue v;
    v.key = c.mbString();
    // An empty key closes the list and is not stored. A failed read also yields an empty key, and
    // the check after the loop tells the two cases apart.
    if (!c.ok() || v.key.empty()) break;
    v.type = c.u8("value type");
    switch (v.type) {
      case 1: v.text = c.mbString(); break;
      case 2: v.intValue = c.i32(); break;
      case 3: v.floatValue = c.f32(); break;
      case 4:
        for (int16_t& d : v.date) d = c.i16();
        break;
      // The size of an unknown value is not known, so the next key could not be found.
      default: c.fail("bad meta data value type " + std::to_string(v.type));
    }
    if (!c.ok()) break;
    values.push_back(v);
  }
  checkEnd(c, end, "property proxy element");
  if (!c.ok()) return c.error();
  if (c.left() != 0) return "bytes after the property proxy element";
  f.metaData[s.id.text()] = values;
  return std::string();
}

// ------------------------------------------------ JT B-rep and wireframe ---
//
// Written from formats/jt-8.1-brep.md: Int32 packets (U8 codec 0, VecU32 of
// predictor residuals, the first four values as they are), Float64 packets
// in the one form of its section 9, knot vectors rebuilt by knot type.

enum class Pred { Lag1, Xor1, Stride1 };

// Undoes the prediction in place: values 0 to 3 are plain, and from 4 on each residual is combined
// with decoded neighbours. Lag1 turns 5, 6, 7, 8, 1, 1 into 5, 6, 7, 8, 9, 10; Stride1 turns 0, 2,
// 4, 6, 0 into 0, 2, 4, 6, 8; Xor1 flips the bits in which the value differs from the one before.
std::vector<int32_t> int32Cdp(Cursor& c, Pred p, const char* what) {
  std::vector<int32_t> v;
  uint8_t codec = c.u8(what);
  if (!c.ok()) return v;
  if (codec != 0) {
    c.fail(std::string("Int32 packet codec ") + std::to_string(codec) + " for " + what);
    return v;
  }
  v = c.i32Vec(what);
  for (size_t i = 4; i < v.size(); ++i) {
    // The sums are made in 64 bits, since damaged residuals could overflow int32_t, which is
    // undefined for signed values.
    int64_t x = v[i];
    switch (p) {
      case Pred::Lag1: x = x + v[i - 1]; break;
      case Pred::Xor1: x = static_cast<int64_t>(static_cast<uint32_t>(v[i]) ^ static_cast<uint32_t>(v[i - 1])); break;
      case Pred::Stride1: x = x + 2 * static_cast<int64_t>(v[i - 1]) - v[i - 2]; break;
    }
    v[i] = static_cast<int32_t>(x);
  }
  return v;
}

double f64(Cursor& c, const char* what) {
  // The low word comes first in the file. The two initialisers of this declaration run from left
  // to right, so the order of the reads is fixed; as arguments of one call it would not be.
  uint32_t lo = c.u32(what), hi = c.u32(what);
  uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Accepts one form of the packet only: codec 3 with every value stored out of band and no code
// text. The tables and counts of the general form still have to be stepped over and checked to
// reach the next packet.
std::vector<double> float64Cdp(Cursor& c, const char* what) {
  std::vector<double> v;
  uint8_t codec = c.u8(what);
  int32_t tables = c.i32(what);
  if (!c.ok()) return v;
  if (codec != 3) {
    c.fail(std::string("Float64 packet codec ") + std::to_string(codec) + " for " + what);
    return v;
  }
  if (tables < 1 || tables > 2) {
    c.fail(std::string("Float64 probability table count for ") + what);
    return v;
  }
  for (int t = 0; t < tables && c.ok(); ++t) {
    int32_t entries = c.i32(what);
    // An entry is 20 bytes: three I32 and one F64. The contents are skipped, as they matter only
    // to coded values.
    if (entries < 0 || static_cast<size_t>(entries) > c.left() / 20) {
      c.fail(std::string("Float64 context entry count for ") + what);
      return v;
    }
    for (int e = 0; e < entries; ++e) {
      c.i32(what);
      c.i32(what);
      f64(c, what);
      c.i32(what);
    }
  }
  double lo = f64(c, what), hi = f64(c, what);
  int32_t outOfBand = c.i32(what);
  int32_t n = c.i32(what);
  if (!c.ok()) return v;
  // The out-of-band count has to equal the value count, which is what makes plain reading of the
  // values possible.
  if (n < 0 || n != outOfBand || static_cast<size_t>(n) > c.left() / 8) {
    c.fail(std::string("Float64 out-of-band counts for ") + what);
    return v;
  }
  v.resize(static_cast<size_t>(n));
  for (double& x : v) x = f64(c, what);
  int32_t codeLength = c.i32(what), elements = c.i32(what);
  std::vector<int32_t> code = c.i32Vec(what);
  if (!c.ok()) return v;
  if (codeLength != 0 || !code.empty() || elements != n) {
    c.fail(std::string("Float64 packet with code text for ") + what);
    return v;
  }
  // Written as a negated test so that a NaN, for which both comparisons are false, is refused too.
  for (double x : v)
    if (!(x >= lo && x <= hi)) {
      c.fail(std::string("Float64 value outside the packet's range for ") + what);
      break;
    }
  return v;
}

// Compressed Entity List for Non-Trivial Knot Vector: the knot type of each
// of count entities (-1 trivial).
std::vector<int32_t> knotTypes(Cursor& c, int32_t count, const char* what) {
  // Entities start as -1, and only the others are listed. Four flags say which types occur, and a
  // packet of entity indices follows for each flag set: flags 0, 0, 1, 0 and the list 1, 3 for
  // four entities give -1, 2, -1, 2.
  std::vector<int32_t> types(static_cast<size_t>(count > 0 ? count : 0), -1);
  std::vector<int32_t> flags = c.i32Vec(what);
  if (!c.ok()) return types;
  if (flags.size() != 4) {
    c.fail(std::string("knot type flag count for ") + what);
    return types;
  }
  for (int k = 0; k < 4 && c.ok(); ++k) {
    if (flags[static_cast<size_t>(k)] == 0) continue;
    for (int32_t e : int32Cdp(c, Pred::Stride1, what)) {
      // An entity may have only one type, so an index that appears a second time is refused like
      // one out of range.
      if (e < 0 || e >= count || types[static_cast<size_t>(e)] != -1) {
        c.fail(std::string("bad knot type entity index for ") + what);
        break;
      }
      types[static_cast<size_t>(e)] = k;
    }
  }
  return types;
}

// Stored knot values of a vector of the type, for count points of degree.
int64_t storedKnotCount(int32_t type, int32_t count, int32_t degree) {
  // n is the full knot count and c the number of equal knots at each end. Six points of degree 3
  // give n = 10 and c = 4, so 2 interior knots: type 0 stores 1 value, type 1 stores 3, type 2
  // stores 2 and type 3 stores 4. Type -1 stores none.
  const int64_t n = static_cast<int64_t>(count) + degree + 1, c = degree + 1;
  switch (type) {
    case 0: return (n - 2 * c) / 2;
    case 1: return (n - 2 * c) / 2 + 2;
    case 2: return n - 2 * c;
    case 3: return n - 2 * c + 2;
    default: return 0;
  }
}

// Rebuilds a knot vector of count + degree + 1 values from its stored values.
bool rebuildKnots(int32_t type, int32_t count, int32_t degree, const double* stored, std::vector<double>& out) {
  // Reverses storedKnotCount(); stored must hold as many values as that function tells, which
  // splitKnots ensures. For six points of degree 3, type 1 with 0, 0.5, 2 gives 0 0 0 0 0.5 0.5 2
  // 2 2 2, and type 3 with 0, 1, 2, 3 gives 0 0 0 0 1 2 3 3 3 3.
  const int64_t n = static_cast<int64_t>(count) + degree + 1, c = degree + 1;
  const int64_t interior = n - 2 * c;
  if (interior < 0) return false;
  out.clear();
  double first = 0, last = 1;
  std::vector<double> inner;
  switch (type) {
    case -1:
      if (interior != 0) return false;  // only the plain clamped [0, 1] vector is rebuilt here
      break;
    case 0:
    case 1: {
      // Types 0 and 1 store each interior knot once for two equal knots, so an odd interior count
      // cannot be expressed.
      if (interior % 2 != 0) return false;
      const int64_t off = type == 1 ? 1 : 0;
      for (int64_t i = 0; i < interior / 2; ++i) {
        inner.push_back(stored[off + i]);
        inner.push_back(stored[off + i]);
      }
      if (type == 1) {
        first = stored[0];
        last = stored[interior / 2 + 1];
      }
      break;
    }
    case 2:
      inner.assign(stored, stored + interior);
      break;
    case 3:
      first = stored[0];
      inner.assign(stored + 1, stored + 1 + interior);
      last = stored[interior + 1];
      break;
    default:
      return false;
  }
  for (int64_t i = 0; i < c; ++i) out.push_back(first);
  out.insert(out.end(), inner.begin(), inner.end());
  for (int64_t i = 0; i < c; ++i) out.push_back(last);
  // deBoor() searches for the span by rising knots, so a falling vector is refused here. The
  // negated form refuses NaN as well.
  for (size_t i = 1; i < out.size(); ++i)
    if (!(out[i] >= out[i - 1])) return false;
  return static_cast<int64_t>(out.size()) == n;
}

// Control point weights data for the entities, whose point counts are given;
// rational says which carry weights.
void readWeights(Cursor& c, std::vector<Nurbs>& list, const char* what) {
  // The weights of all rational entities form one numbered run, and only some are stored; the rest
  // are 1. One rational curve of three points with index 1 and value 0.7 gets 1, 0.7, 1. The
  // packets are read even when no entity is rational, because the file still has them.
  int32_t count = c.i32(what);
  std::vector<int32_t> indices = int32Cdp(c, Pred::Stride1, what);
  std::vector<double> values = float64Cdp(c, what);
  if (!c.ok()) return;
  int64_t rationalPoints = 0;
  // Needs count, countV and dimensionality already set for every entity, so the headers must be
  // filled in before this call.
  for (const Nurbs& e : list)
    if (e.rational()) rationalPoints += static_cast<int64_t>(e.count) * e.countV;
  if (count != rationalPoints || indices.size() != values.size()) {
    c.fail(std::string("weights data does not match the entities for ") + what);
    return;
  }
  std::vector<double> all(static_cast<size_t>(rationalPoints), 1.0);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] < 0 || indices[i] >= count) {
      c.fail(std::string("bad weight index for ") + what);
      return;
    }
    all[static_cast<size_t>(indices[i])] = values[i];
  }
  size_t at = 0;
  for (Nurbs& e : list) {
    const size_t points = static_cast<size_t>(e.count) * static_cast<size_t>(e.countV);
    if (e.rational()) {
      e.weights.assign(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + points));
      at += points;
    } else {
      // Plain entities also get weights, all 1, so evaluate() can treat both kinds alike.
      e.weights.assign(points, 1.0);
    }
  }
}

// Points (spatial values each) of the entities, in order, from one vector.
void splitPoints(Cursor& c, std::vector<Nurbs>& list, int spatial, const std::vector<double>& all, const char* what) {
  // The total is compared before anything is copied, which keeps each slice below inside all. Two
  // curves of 4 and 3 points in 3D need 21 values: the first takes 12, the second 9.
  size_t need = 0;
  for (const Nurbs& e : list) need += static_cast<size_t>(e.count) * static_cast<size_t>(e.countV) * spatial;
  if (need != all.size()) {
    c.fail(std::string("control point count does not match for ") + what);
    return;
  }
  size_t at = 0;
  for (Nurbs& e : list) {
    const size_t n = static_cast<size_t>(e.count) * static_cast<size_t>(e.countV) * spatial;
    e.points.assign(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + n));
    at += n;
  }
}

// The knots of the listed entities from one vector; v for the v direction.
void splitKnots(Cursor& c, std::vector<Nurbs>& list, bool v, const std::vector<double>& all, const char* what) {
  size_t at = 0;
  for (Nurbs& e : list) {
    const int32_t type = v ? e.knotTypeV : e.knotType;
    const int32_t count = v ? e.countV : e.count, degree = v ? e.degreeV : e.degree;
    const int64_t n = storedKnotCount(type, count, degree);
    // The order of the tests matters: the number of stored values is checked against what is left
    // before rebuildKnots() reads through the pointer.
    if (n < 0 || at + static_cast<size_t>(n) > all.size() ||
        !rebuildKnots(type, count, degree, all.data() + at, v ? e.knotsV : e.knots)) {
      c.fail(std::string("bad knot vector for ") + what);
      return;
    }
    at += static_cast<size_t>(n);
  }
  // Values left over mean that a type, count or degree was wrong, even if each vector looked valid
  // by itself.
  if (at != all.size()) c.fail(std::string("knot values left over for ") + what);
}

bool checkCounts(Cursor& c, const std::vector<int32_t>& v, int32_t n, const char* what) {
  // Reports a wrong length only when no earlier error exists, but returns false in both cases, so
  // the result says whether the lists may be indexed.
  if (c.ok() && static_cast<int64_t>(v.size()) != n) c.fail(std::string("list length disagrees with count: ") + what);
  return c.ok();
}

// Compressed Curve Data of count curves (spatial 2 for (u, v) curves).
std::vector<Nurbs> curveData(Cursor& c, int32_t count, int spatial, const char* what) {
  std::vector<Nurbs> list(static_cast<size_t>(count > 0 ? count : 0));
  std::vector<int32_t> kt = knotTypes(c, count, what);
  // The five packets follow one another in the file in this order, and the initialisers of one
  // declaration run from left to right, so reordering the names would change what is read into
  // them.
  std::vector<int32_t> types = int32Cdp(c, Pred::Lag1, what), degrees = int32Cdp(c, Pred::Lag1, what),
                       counts = int32Cdp(c, Pred::Lag1, what), dims = int32Cdp(c, Pred::Lag1, what),
                       reserved = int32Cdp(c, Pred::Lag1, what);
  for (auto* v : {&types, &degrees, &counts, &dims, &reserved})
    if (!checkCounts(c, *v, count, what)) return list;
  for (size_t i = 0; i < list.size(); ++i) {
    Nurbs& e = list[i];
    e.baseType = types[i];
    e.degree = degrees[i];
    e.count = counts[i];
    // A curve is treated as a surface with a single row, which lets the weight and point helpers
    // multiply count by countV for both.
    e.countV = 1;
    e.dimensionality = dims[i];
    e.reserved = reserved[i];
    e.knotType = kt[i];
    e.spatial = spatial;
    // These limits hold up the later steps: count of at least degree + 1 leaves no negative
    // interior knot count, the upper bound keeps the size products small, and a dimensionality one
    // above spatial marks a rational curve.
    if (e.baseType != 1 || e.degree < 1 || e.count < e.degree + 1 || e.count > (1 << 24) ||
        (e.dimensionality != spatial && e.dimensionality != spatial + 1)) {
      c.fail(std::string("bad curve header for ") + what);
      return list;
    }
  }
  readWeights(c, list, what);
  std::vector<double> points = float64Cdp(c, what);
  if (c.ok()) splitPoints(c, list, spatial, points, what);
  std::vector<double> knots = float64Cdp(c, what);
  if (c.ok()) splitKnots(c, list, false, knots, what);
  return list;
}

// Tests indices from 0 to n - 1. An empty list passes, even with n = 0.
bool inRange(const std::vector<int32_t>& v, int32_t n) {
  for (int32_t x : v)
    if (x < 0 || x >= n) return false;
  return true;
}

// An element of a type-2 or type-18 segment with its header; the end marker
// after it.
bool openElement(Cursor& c, Kind expect, size_t& end, const char* what) {
  Guid type;
  uint8_t base = 0;
  int32_t id = 0;
  bool isEnd = false;
  if (!readElementHead(c, false, type, base, id, end, isEnd)) return false;
  if (isEnd || kindOf(type) != expect) {
    c.fail(std::string("segment without its ") + what);
    return false;
  }
  if (base != 9) c.fail(std::string(what) + " with base type " + std::to_string(base));
  return c.ok();
}

// Returns whether an end marker followed. false is no error by itself: it also means that the data
// simply ended with the element, so callers have to ask ok() afterwards.
bool closeElement(Cursor& c, size_t end, const char* what) {
  checkEnd(c, end, what);
  if (!c.ok()) return false;
  if (c.left() == 0) return false;
  Guid type;
  uint8_t base = 0;
  int32_t id = 0;
  size_t markerEnd = 0;
  bool isEnd = false;
  if (!readElementHead(c, false, type, base, id, markerEnd, isEnd)) return false;
  if (!isEnd) c.fail(std::string("a second element after the ") + what);
  if (c.ok() && c.left() != 0) c.fail(std::string("bytes after the end marker of the ") + what);
  return c.ok();
}

std::string readBrep(const Segment& s, File& f) {
  Cursor c(s.data.data(), s.data.size());
  size_t end = 0;
  BrepSegment b;
  if (!openElement(c, Kind::BrepElement, end, "JT B-rep element")) return c.error();
  b.version = c.i32("version");
  b.reserved = c.u32("reserved");
  for (int32_t& n : b.counts) n = c.i32("topological count");
  for (int32_t& n : b.geometric) n = c.i32("geometric count");
  for (double& d : b.reservedCoord) d = f64(c, "reserved");
  if (!c.ok()) return c.error();
  if (b.version != 4 && b.version != 5) return "JT B-rep version " + std::to_string(b.version);
  // Negative counts are refused before any list is read, as the counts are used below as sizes and
  // as upper limits of indices.
  for (int32_t n : b.counts)
    if (n < 0) return "negative topological count";
  for (int32_t n : b.geometric)
    if (n < 0) return "negative geometric count";
  const int32_t regions = b.counts[0], shells = b.counts[1], faces = b.counts[2], loops = b.counts[3],
                coedges = b.counts[4], edges = b.counts[5], vertices = b.counts[6];
  // Without regions the topology, the geometry and the tag counters are all absent, and the
  // reading goes on with the CAD tags flag.
  if (regions > 0) {
    // Reads one list and checks its length. The result is not tested at each call: after the first
    // failure the following reads yield nothing, and the first message is picked up once all lists
    // are done.
    auto lag = [&](std::vector<int32_t>& v, int32_t n, const char* what) {
      v = int32Cdp(c, Pred::Lag1, what);
      checkCounts(c, v, n, what);
    };
    auto xor1 = [&](std::vector<int32_t>& v, int32_t n, const char* what) {
      v = int32Cdp(c, Pred::Xor1, what);
      checkCounts(c, v, n, what);
    };
    lag(b.regionFirstShell, regions, "region first shells");
    lag(b.regionLastShell, regions, "region last shells");
    lag(b.regionTags, regions, "region tags");
    if (shells > 0) {
      lag(b.shellFirstFace, shells, "shell first faces");
      lag(b.shellLastFace, shells, "shell last faces");
      lag(b.shellTags, shells, "shell tags");
      xor1(b.shellAntiHole, shells, "shell anti-hole flags");
    }
    if (faces > 0) {
      lag(b.faceFirstLoop, faces, "face first loops");
      lag(b.faceLastLoop, faces, "face last loops");
      lag(b.faceSurface, faces, "face surfaces");
      lag(b.faceTags, faces, "face tags");
      xor1(b.faceReversed, faces, "face reverse normal flags");
    }
    if (loops > 0) {
      lag(b.loopFirstCoedge, loops, "loop first coedges");
      lag(b.loopLastCoedge, loops, "loop last coedges");
      lag(b.loopTags, loops, "loop tags");
      xor1(b.loopAntiHole, loops, "loop anti-hole flags");
    }
    if (coedges > 0) {
      lag(b.coedgeEdge, coedges, "coedge edges");
      lag(b.coedgePcsCurve, coedges, "coedge (u, v) curves");
      lag(b.coedgeTags, coedges, "coedge tags");
      xor1(b.coedgeMcsReversed, coedges, "coedge reversed flags");
    }
    if (edges > 0) {
      lag(b.edgeStartVertex, edges, "edge start vertices");
      lag(b.edgeEndVertex, edges, "edge end vertices");
      lag(b.edgeMcsCurve, edges, "edge curves");
      lag(b.edgeTags, edges, "edge tags");
    }
    if (vertices > 0) {
      lag(b.vertexPoint, vertices, "vertex points");
      lag(b.vertexTags, vertices, "vertex tags");
    }
    // Must stand before the range checks: pairs() walks the first list and indexes the second with
    // the same i, which is valid only once both lengths are confirmed.
    if (!c.ok()) return c.error();
    // Index ranges: every first/last pair inside the next list down.
    auto pairs = [&](const std::vector<int32_t>& a, const std::vector<int32_t>& z, int32_t n) {
      // The last index is inclusive, so first 2 and last 2 is one item, and a range without items
      // cannot be written. A region when there are no shells is therefore refused.
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i] < 0 || z[i] < a[i] || z[i] >= n) return false;
      return true;
    };
    if (!pairs(b.regionFirstShell, b.regionLastShell, shells) || !pairs(b.shellFirstFace, b.shellLastFace, faces) ||
        !pairs(b.faceFirstLoop, b.faceLastLoop, loops) || !pairs(b.loopFirstCoedge, b.loopLastCoedge, coedges))
      return "a first/last index pair outside its list";
    if (!inRange(b.faceSurface, b.geometric[0]) || !inRange(b.coedgeEdge, edges) ||
        !inRange(b.coedgePcsCurve, b.geometric[1]) || !inRange(b.edgeStartVertex, vertices) ||
        !inRange(b.edgeEndVertex, vertices) || !inRange(b.edgeMcsCurve, b.geometric[2]) ||
        !inRange(b.vertexPoint, b.geometric[3]))
      return "an entity index outside its list";
    // Geometric data: surfaces.
    const int32_t surfaces = b.geometric[0];
    if (surfaces > 0) {
      b.surfaces.resize(static_cast<size_t>(surfaces));
      // The u and v directions have knot types, degrees and counts of their own, while the weights
      // and points are shared by both. The u knots of all surfaces come before the v knots.
      std::vector<int32_t> ku = knotTypes(c, surfaces, "surface u knot types");
      std::vector<int32_t> kv = knotTypes(c, surfaces, "surface v knot types");
      std::vector<int32_t> types, du, dv, cu, cv, dims, reserved;
      lag(types, surfaces, "surface base types");
      lag(du, surfaces, "surface u degrees");
      lag(dv, surfaces, "surface v degrees");
      lag(cu, surfaces, "surface u counts");
      lag(cv, surfaces, "surface v counts");
      lag(dims, surfaces, "surface dimensionality");
      lag(reserved, surfaces, "surface reserved fields");
      if (!c.ok()) return c.error();
      for (size_t i = 0; i < b.surfaces.size(); ++i) {
        Nurbs& e = b.surfaces[i];
        e.baseType = types[i];
        e.degree = du[i];
        e.degreeV = dv[i];
        e.count = cu[i];
        e.countV = cv[i];
        e.dimensionality = dims[i];
        e.reserved = reserved[i];
        e.knotType = ku[i];
        e.knotTypeV = kv[i];
        e.spatial = 3;
        // The product of the counts is made in 64 bits, since two large int32_t values would
        // overflow before they could be compared. A dimensionality of 4 marks a rational surface.
        if (e.baseType != 1 || e.degree < 1 || e.degreeV < 1 || e.count < e.degree + 1 ||
            e.countV < e.degreeV + 1 || static_cast<int64_t>(e.count) * e.countV > (1 << 24) ||
            (e.dimensionality != 3 && e.dimensionality != 4))
          return "bad surface header";
      }
      readWeights(c, b.surfaces, "surface weights");
      std::vector<double> points = float64Cdp(c, "surface control points");
      if (c.ok()) splitPoints(c, b.surfaces, 3, points, "surface control points");
      std::vector<double> knotsU = float64Cdp(c, "surface u knots");
      if (c.ok()) splitKnots(c, b.surfaces, false, knotsU, "surface u knots");
      std::vector<double> knotsV = float64Cdp(c, "surface v knots");
      if (c.ok()) splitKnots(c, b.surfaces, true, knotsV, "surface v knots");
    }
    if (b.geometric[1] > 0) {
      // The three flags are in the file only when there are (u, v) curves. A set flag announces
      // curves in a form that curveData() does not handle, so reading stops.
      for (int32_t& flag : b.trivialFlags) flag = c.i32("trivial (u, v) curve flag");
      if (c.ok() && (b.trivialFlags[0] || b.trivialFlags[1] || b.trivialFlags[2]))
        return "trivial (u, v) curves are not read";
      b.pcsCurves = curveData(c, b.geometric[1], 2, "(u, v) curves");
    }
    if (b.geometric[2] > 0) b.mcsCurves = curveData(c, b.geometric[2], 3, "3D curves");
    if (!c.ok()) return c.error();
    const int32_t points = b.geometric[3];
    // A point is three F32 values. Because of this bound, 3 * points below stays far inside
    // int32_t.
    if (static_cast<size_t>(points) > c.left() / 12) return "point count past the element";
    for (int32_t i = 0; i < 3 * points; ++i) b.points.push_back(c.f32("point"));
    for (int32_t& t : b.tagCounters) t = c.i32("tag counter");
  }
  // The flag exists only above version 4; the order of the conditions keeps version 4 data from
  // losing four bytes here.
  if (c.ok() && b.version > 4 && c.i32("CAD tags flag") != 0) return "CAD tag data is not read";
  // The result only records the marker. A length mismatch or stray bytes set the cursor's error,
  // so the next line has to follow before the segment is stored.
  b.endMarker = closeElement(c, end, "JT B-rep element");
  if (!c.ok()) return c.error();
  f.breps[s.id.text()] = std::move(b);
  return std::string();
}

// Shares the packet and curve readers with the B-rep, but has no topology beyond a curve index and
// a tag per edge. The tag counter and the end id are read even when both counts are 0.
std::string readWireframe(const Segment& s, File& f) {
  Cursor c(s.data.data(), s.data.size());
  size_t end = 0;
  WireframeSegment w;
  if (!openElement(c, Kind::WireframeElement, end, "wireframe element")) return c.error();
  w.edgeCount = c.i32("edge count");
  w.curveCount = c.i32("curve count");
  if (!c.ok()) return c.error();
  if (w.edgeCount < 0 || w.curveCount < 0) return "negative wireframe count";
  if (w.edgeCount > 0) {
    w.curveIndices = int32Cdp(c, Pred::Lag1, "wire curve indices");
    checkCounts(c, w.curveIndices, w.edgeCount, "wire curve indices");
    w.edgeTags = int32Cdp(c, Pred::Lag1, "wire edge tags");
    checkCounts(c, w.edgeTags, w.edgeCount, "wire edge tags");
    if (c.ok() && !inRange(w.curveIndices, w.curveCount)) return "a wire curve index outside the curves";
  }
  if (w.curveCount > 0) w.curves = curveData(c, w.curveCount, 3, "wire curves");
  w.tagCounter = c.i32("edge tag counter");
  w.endId = c.u8("segment end id");
  // A fixed value at the end of the body, which shows that the variable-length parts before it
  // were consumed correctly.
  if (c.ok() && w.endId != 114) return "wireframe segment end id " + std::to_string(w.endId);
  w.endMarker = closeElement(c, end, "wireframe element");
  if (!c.ok()) return c.error();
  f.wireframes[s.id.text()] = std::move(w);
  return std::string();
}

// ------------------------------------------------------------- evaluation ---

}  // namespace

// One value more per point than the space has dimensions means that each point carries a weight.
bool Nurbs::rational() const { return dimensionality == spatial + 1; }

namespace {

// De Boor's algorithm on count homogeneous points of h values each.
std::vector<double> deBoor(const std::vector<double>& knots, int degree, const std::vector<double>& hom, int count,
                           int h, double t) {
  // The curve is defined from knots[degree] to knots[count], both ends included. A parameter
  // outside, a NaN or a knot vector of the wrong length gives an empty result, which evaluate()
  // passes on.
  const int n = static_cast<int>(knots.size());
  if (n != count + degree + 1 || !(t >= knots[static_cast<size_t>(degree)]) ||
      !(t <= knots[static_cast<size_t>(count)]))
    return {};
  // Finds the last span that starts at or before t, stepping over spans of length 0. With knots 0
  // 0 1 2 2, degree 1 and three points, t = 1 gives k = 2. The limit count - 1 puts t = 2, the end
  // of the range, into the last span too.
  int k = degree;
  while (k < count - 1 && !(t < knots[static_cast<size_t>(k + 1)])) ++k;
  // Only degree + 1 points influence the span, namely k - degree to k, so only these are copied
  // and blended.
  std::vector<double> d(static_cast<size_t>((degree + 1) * h));
  for (int j = 0; j <= degree; ++j)
    for (int q = 0; q < h; ++q)
      d[static_cast<size_t>(j * h + q)] = hom[static_cast<size_t>((j + k - degree) * h + q)];
  // Each round blends neighbours in place. j runs downwards because d[j] needs d[j - 1] as the
  // previous round left it. For knots 0 0 1 1 and t = 0.25 the single round gives 0.75 of the
  // first point and 0.25 of the second.
  for (int r = 1; r <= degree; ++r)
    for (int j = degree; j >= r; --j) {
      const double lo = knots[static_cast<size_t>(j + k - degree)];
      const double hi = knots[static_cast<size_t>(j + 1 + k - r)];
      // Repeated knots can make the interval empty; the factor 0 then avoids a division by zero.
      const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
      for (int q = 0; q < h; ++q)
        d[static_cast<size_t>(j * h + q)] =
            (1 - a) * d[static_cast<size_t>((j - 1) * h + q)] + a * d[static_cast<size_t>(j * h + q)];
    }
  return std::vector<double>(d.begin() + degree * h, d.begin() + (degree + 1) * h);
}

}  // namespace

// Works on points multiplied by their weights, with the weight as an extra coordinate, and divides
// by that coordinate at the end. This makes rational shapes as simple as plain ones, whose weights
// are all 1. s is used for surfaces only; an empty result means a bad size or parameter.
std::vector<double> Nurbs::evaluate(double t, double s) const {
  const int h = spatial + 1;
  const size_t total = static_cast<size_t>(count) * static_cast<size_t>(countV);
  if (points.size() != total * static_cast<size_t>(spatial) || weights.size() != total) return {};
  std::vector<double> hom(total * static_cast<size_t>(h));
  for (size_t i = 0; i < total; ++i) {
    for (int q = 0; q < spatial; ++q) hom[i * h + q] = points[i * spatial + q] * weights[i];
    hom[i * h + spatial] = weights[i];
  }
  std::vector<double> p;
  if (countV <= 1 && knotsV.empty()) {
    p = deBoor(knots, degree, hom, count, h, t);
  } else {
    // Each row (u fastest) at t, then the column of the results at s.
    std::vector<double> column;
    // Each row reduces to one point at t, and these points form a curve in v. Rows of count points
    // lie one after another, so row r starts at r * count * h.
    for (int r = 0; r < countV; ++r) {
      std::vector<double> row(hom.begin() + static_cast<long>(r) * count * h,
                              hom.begin() + static_cast<long>(r + 1) * count * h);
      std::vector<double> q = deBoor(knots, degree, row, count, h, t);
      if (q.empty()) return {};
      column.insert(column.end(), q.begin(), q.end());
    }
    p = deBoor(knotsV, degreeV, column, countV, h, s);
  }
  if (p.empty() || p[static_cast<size_t>(spatial)] == 0.0) return {};
  std::vector<double> out(static_cast<size_t>(spatial));
  for (int q = 0; q < spatial; ++q) out[static_cast<size_t>(q)] = p[static_cast<size_t>(q)] / p[static_cast<size_t>(spatial)];
  return out;
}

namespace {

// Segments of these types have a compression header before their data, even when the data is not
// compressed. For other types the data starts right behind the segment header.
bool segmentIsZlibCapable(int32_t type) {
  return type == 1 || type == 2 || type == 3 || type == 4 || type == 17 || type == 18;
}

}  // namespace

// ----------------------------------------------------------------- file ---

// The first of items with the object id, through an index of their
// positions that is rebuilt whenever items were added; an index entry that
// no longer matches (an item changed in place) falls back to a scan.
template <class Item>
static const Item* findById(const std::vector<Item>& items, int32_t id,
                            std::unordered_map<int32_t, size_t>& index, size_t& indexed) {
  // A change of size is the only sign that the index is stale. emplace keeps the first position
  // when an id occurs twice, so the index and the scan below agree on the first item.
  if (indexed != items.size()) {
    index.clear();
    for (size_t i = 0; i < items.size(); ++i) index.emplace(items[i].id, i);
    indexed = items.size();
  }
  auto found = index.find(id);
  // The bounds and id tests come before the entry is used, so an item changed in place is not
  // returned under its old id.
  if (found != index.end() && found->second < items.size() && items[found->second].id == id)
    return &items[found->second];
  if (found == index.end()) return nullptr;
  for (const auto& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

const Element* File::element(int32_t id) const { return findById(elements, id, elementIndex, elementsIndexed); }

const Atom* File::atom(int32_t id) const { return findById(atoms, id, atomIndex, atomsIndexed); }

static std::string atomText(const Atom* a) {
  if (!a) return std::string();
  switch (a->kind) {
    case Kind::StringProp: return a->text;
    case Kind::IntProp: return std::to_string(a->intValue);
    case Kind::FloatProp: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", a->floatValue);
      return buf;
    }
    case Kind::LateLoadedProp: return a->segment.text();
    default: return std::string();
  }
}

// Keys and values are ids of atoms, so each key atom is looked up and compared by its text; the
// first match wins. An empty result can mean no such key or an empty value, and hasProperty()
// tells them apart.
std::string File::property(int32_t objectId, const std::string& key) const {
  auto it = properties.find(objectId);
  if (it == properties.end()) return std::string();
  for (const auto& kv : it->second) {
    const Atom* k = atom(kv.first);
    if (k && k->kind == Kind::StringProp && k->text == key) return atomText(atom(kv.second));
  }
  return std::string();
}

bool File::hasProperty(int32_t objectId, const std::string& key) const {
  auto it = properties.find(objectId);
  if (it == properties.end()) return false;
  for (const auto& kv : it->second) {
    const Atom* k = atom(kv.first);
    if (k && k->kind == Kind::StringProp && k->text == key) return true;
  }
  return false;
}

// Unlike property(), a key whose value is not a late-loaded atom is passed over and the search
// goes on.
std::string File::lateLoaded(int32_t objectId, const std::string& key) const {
  auto it = properties.find(objectId);
  if (it == properties.end()) return std::string();
  for (const auto& kv : it->second) {
    const Atom* k = atom(kv.first);
    const Atom* v = atom(kv.second);
    if (k && v && k->kind == Kind::StringProp && k->text == key && v->kind == Kind::LateLoadedProp)
      return v->segment.text();
  }
  return std::string();
}

const Segment* File::segment(const std::string& guidText) const {
  for (const auto& s : segments)
    if (s.id.text() == guidText) return &s;
  return nullptr;
}

// Goes from the node to the GUID in its late-loaded property and from there to the decoded values.
// The pointer leads into metaData, so it is valid only while that entry exists; null means no such
// property or no decoded segment of that GUID.
const std::vector<MetaValue>* File::metaOf(int32_t objectId) const {
  const std::string guid = lateLoaded(objectId, "JT_LLPROP_METADATA");
  if (guid.empty()) return nullptr;
  auto it = metaData.find(guid);
  return it == metaData.end() ? nullptr : &it->second;
}

std::string File::metaText(int32_t objectId, const std::string& key) const {
  if (const std::vector<MetaValue>* values = metaOf(objectId))
    for (const MetaValue& v : *values)
      if (v.key == key && v.type == 1) return v.text;
  return std::string();
}

namespace {

// Keeps one number per item so that bad items stay visible as -1: "1,5,x" gives 1, 5, -1, and "3,"
// gives 3, -1, because the empty item after the last comma counts. An empty list gives no numbers
// at all.
std::vector<int> layerNumbers(const std::string& list) {
  std::vector<int> numbers;
  size_t start = 0;
  while (start <= list.size() && !list.empty()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    char* stop = nullptr;
    long n = item.empty() ? -1 : std::strtol(item.c_str(), &stop, 10);
    // item.empty() has to be tested first, since stop is still null for an empty item. A character
    // behind the digits also makes the item -1.
    numbers.push_back(item.empty() || *stop != '\0' || n < 0 || n > INT32_MAX ? -1 : static_cast<int>(n));
    start = end + 1;
  }
  return numbers;
}

// The length of 16 is the word's 11 characters, three digits and the two colons, as in
// LAYERFILTER001::. It is tested first, so the indexed characters exist. isdigit needs the cast
// because a negative char is not a valid argument.
bool isFilterKey(const std::string& key) {
  return key.size() == 16 && key.compare(0, 11, "LAYERFILTER") == 0 && std::isdigit(static_cast<unsigned char>(key[11])) &&
         std::isdigit(static_cast<unsigned char>(key[12])) && std::isdigit(static_cast<unsigned char>(key[13])) &&
         key.compare(14, 2, "::") == 0;
}

}  // namespace

// A property on the node itself takes precedence over the meta data, even when its value is empty;
// hence the hasProperty() test and not a look at the text.
std::vector<int> File::layers(int32_t objectId) const {
  if (hasProperty(objectId, "LAYER::")) return layerNumbers(property(objectId, "LAYER::"));
  return layerNumbers(metaText(objectId, "LAYER::"));
}

std::map<std::string, std::vector<int>> File::layerFilters(int32_t objectId) const {
  std::map<std::string, std::vector<int>> filters;
  if (const std::vector<MetaValue>* values = metaOf(objectId)) {
    for (const MetaValue& v : *values) {
      if (v.type != 1 || !isFilterKey(v.key)) continue;
      // Splits at the first equals sign: "A=1,2" files layers 1 and 2 under A. Text without one is
      // filed under the empty name. A later entry with the same name replaces the earlier one.
      const size_t eq = v.text.find('=');
      if (eq == std::string::npos)
        filters[""] = layerNumbers(v.text);
      else
        filters[v.text.substr(0, eq)] = layerNumbers(v.text.substr(eq + 1));
    }
  }
  return filters;
}

std::string File::activeLayerFilter(int32_t objectId) const { return metaText(objectId, "ACTIVELAYERFILTER::"); }

std::string readBytes(const std::vector<uint8_t>& bytes, File& out) {
  // Clears results and lookup indexes of an earlier read. When a later step fails, out keeps what
  // was decoded up to then, so the returned text must be checked first.
  out = File();
  Cursor c(bytes.data(), bytes.size());
  // 105 bytes is the header: 80 of text, 1 for the byte order, two I32 and a GUID. need() only
  // tests and does not move, so the text can be compared straight from the vector afterwards.
  if (!c.need(105, "file header")) return c.error();
  out.versionText.assign(reinterpret_cast<const char*>(bytes.data()), 80);
  if (out.versionText.compare(0, 14, "Version 8.1 JT") != 0) return "version text is not Version 8.1 JT";
  static const uint8_t tail[5] = {0x20, 0x0A, 0x0D, 0x0A, 0x20};
  if (std::memcmp(bytes.data() + 75, tail, 5) != 0) return "version text does not end 20 0A 0D 0A 20";
  for (size_t i = 14; i < 75; ++i)
    if (bytes[i] != ' ') return "version text is not padded with blanks";
  c.seek(80);
  out.byteOrder = c.u8();
  out.reserved = c.i32();
  out.tocOffset = c.i32();
  out.lsgId = c.guid();
  if (out.byteOrder != 0) return "byte order is not little-endian";
  if (out.tocOffset < 105 || static_cast<size_t>(out.tocOffset) >= bytes.size()) return "TOC offset out of the file";
  c.seek(static_cast<size_t>(out.tocOffset));
  int32_t count = c.i32("TOC count");
  if (!c.ok()) return c.error();
  // A TOC entry is 28 bytes: a GUID, two I32 and a U32.
  if (count < 0 || static_cast<size_t>(count) > c.left() / 28) return "bad TOC entry count";
  for (int32_t i = 0; i < count; ++i) {
    TocEntry t;
    t.id = c.guid();
    t.offset = c.i32();
    t.length = c.i32();
    t.attributes = c.u32();
    out.toc.push_back(t);
  }
  if (!c.ok()) return c.error();
  bool lsgListed = false;
  for (const auto& t : out.toc) {
    // The offset is checked first so that the subtraction cannot wrap, and the length is compared
    // with the rest instead of being added to the offset. 24 is the size of the segment header.
    if (t.offset < 0 || t.length < 24 || static_cast<size_t>(t.offset) > bytes.size() ||
        static_cast<size_t>(t.length) > bytes.size() - static_cast<size_t>(t.offset))
      return "TOC entry " + t.id.text() + " lies outside the file";
    Segment s;
    s.offset = t.offset;
    Cursor sc(bytes.data() + t.offset, static_cast<size_t>(t.length));
    s.id = sc.guid();
    s.type = sc.i32();
    s.length = sc.i32();
    // The header of each segment repeats its TOC entry, and the type also sits in the top byte of
    // the attributes; any disagreement between the two ends the reading.
    if (s.id != t.id) return "segment header GUID differs from its TOC entry";
    if (s.length != t.length) return "segment length differs from its TOC entry";
    if (static_cast<uint32_t>(s.type) != (t.attributes >> 24)) return "segment type differs from the TOC attributes";
    if (segmentIsZlibCapable(s.type)) {
      int32_t flag = sc.i32("compression flag");
      int32_t packed = sc.i32("compressed length");
      uint8_t algorithm = sc.u8("compression algorithm");
      if (!sc.ok()) return sc.error();
      // Only this pair of values means zlib; with any other the bytes behind the header are kept
      // as they are.
      if (flag == 2 && algorithm == 2) {
        // The stored length includes the algorithm byte, which has already been read: 101 means
        // 100 bytes of zlib data.
        if (packed < 1 || static_cast<size_t>(packed - 1) != sc.left())
          return "compressed length does not match the segment";
        std::string err = inflateAll(sc.here(), sc.left(), s.data);
        if (!err.empty()) return "segment " + s.id.text() + ": " + err;
        s.compressed = true;
      } else {
        s.data.assign(sc.here(), sc.here() + sc.left());
      }
    } else {
      s.data.assign(sc.here(), sc.here() + sc.left());
    }
    if (s.id == out.lsgId) lsgListed = true;
    out.segments.push_back(std::move(s));
  }
  if (!lsgListed) return "the LSG segment of the header is not in the TOC";
  // Decoding starts only after all segments are split and unpacked. Types without a branch here
  // are kept in segments but not decoded, and that is no error.
  for (const auto& s : out.segments) {
    std::string err;
    if (s.type == 1) err = readLsg(s, out);
    else if (s.type >= 6 && s.type <= 16) err = readShapeLod(s, out);
    else if (s.type == 4) err = readMetaData(s, out);
    else if (s.type == 2) err = readBrep(s, out);
    else if (s.type == 18) err = readWireframe(s, out);
    else if (s.type == 3) err = readPmiSegment(s.data.data(), s.data.size(), out.pmi[s.id.text()]);
    if (!err.empty()) return "segment " + s.id.text() + " (type " + std::to_string(s.type) + "): " + err;
  }
  // Every child, attribute and instance target must name an element; every
  // property entry an atom.
  for (const auto& e : out.elements) {
    for (int32_t id : e.children)
      if (!out.element(id)) return "child id " + std::to_string(id) + " names no element";
    for (int32_t id : e.attributes)
      if (!out.element(id)) return "attribute id " + std::to_string(id) + " names no element";
    if (e.kind == Kind::Instance && !out.element(e.instanceChild)) return "instance child names no element";
  }
  for (const auto& p : out.properties)
    for (const auto& kv : p.second)
      if (!out.atom(kv.first) || !out.atom(kv.second)) return "property table names a missing atom";
  return std::string();
}

std::string readFile(const std::string& path, File& out) {
  // Binary mode matters: the header holds 0A and 0D bytes that a text stream may translate on some
  // platforms, which would shift every offset. An empty file opens well and then fails in
  // readBytes on the missing header.
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readBytes(bytes, out);
}

}  // namespace jtread
