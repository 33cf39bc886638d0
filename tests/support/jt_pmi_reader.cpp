// Test-only decoder of the JT 8.1 PMI segment (see jt_pmi_reader.h).
#include "support/jt_pmi_reader.h"

#include <cstring>

namespace jtread {

// Each code point takes one to four bytes by its size. A high surrogate followed by a low one is
// joined first, and the extra ++i keeps the low half from being read again: D83D DE00 gives
// 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
std::string utf16ToUtf8(const std::vector<uint16_t>& units) {
  std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
      uint32_t cp = units[i];
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
        ++i;
      }
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
  return out;
}

namespace {

// Kept in the byte order of the file, because readPmiSegment compares it with memcmp against the
// raw bytes.
constexpr uint8_t kManagerGuid[16] = {0x49, 0x72, 0x35, 0xce, 0xfb, 0x38, 0xd1, 0x11,
                                      0xa5, 0x06, 0x00, 0x60, 0x97, 0xbd, 0xc6, 0xe1};

// Little-endian reader that checks every read against the bytes left and
// keeps the first problem.
class PmiCursor {
 public:
  // The cursor borrows the bytes, so the caller's buffer must outlive it. p_ moves only after
  // need() has agreed, which keeps p_ <= n_ and lets left() subtract without wrapping.
  PmiCursor(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool ok() const { return err_.empty(); }
  const std::string& error() const { return err_; }
  size_t pos() const { return p_; }
  size_t left() const { return n_ - p_; }
  // Only the first call leaves a message. After it ok() is false, need() refuses each further
  // read, and the read functions return zeros without moving, so callers may read several fields
  // and test ok() once.
  void fail(const std::string& what) {
    if (err_.empty()) err_ = what + " at offset " + std::to_string(p_);
  }
  // Compares k with the bytes left instead of adding it to the position, so a huge k cannot wrap
  // around. A refused read leaves the position where it was, and the message names that offset.
  bool need(size_t k, const char* what) {
    if (!ok()) return false;
    if (k > left()) {
      fail(std::string("truncated ") + what);
      return false;
    }
    return true;
  }
  uint8_t u8(const char* w) { return need(1, w) ? d_[p_++] : 0; }
  uint16_t u16(const char* w) {
    if (!need(2, w)) return 0;
    uint16_t v = static_cast<uint16_t>(d_[p_] | (d_[p_ + 1] << 8));
    p_ += 2;
    return v;
  }
  uint32_t u32(const char* w) {
    if (!need(4, w)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(d_[p_ + static_cast<size_t>(i)]) << (8 * i);
    p_ += 4;
    return v;
  }
  int16_t i16(const char* w) { return static_cast<int16_t>(u16(w)); }
  int32_t i32(const char* w) { return static_cast<int32_t>(u32(w)); }
  float f32(const char* w) {
    uint32_t b = u32(w);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
  double f64(const char* w) {
    if (!need(8, w)) return 0;
    uint64_t b = 0;
    for (int i = 0; i < 8; ++i) b |= static_cast<uint64_t>(d_[p_ + static_cast<size_t>(i)]) << (8 * i);
    p_ += 8;
    double v;
    std::memcpy(&v, &b, 8);
    return v;
  }
  // A count of records of at least `size` bytes each that must fit the bytes left.
  int32_t count(const char* w, size_t size) {
    // Bounds a count before the caller sizes a vector with it. With 100 bytes left and records of
    // at least 40 bytes, 100 / 40 = 2, so a count of 2 passes and 3 is refused. size must not be
    // 0. The 0 returned on failure gives the callers an empty vector.
    int32_t c = i32(w);
    if (!ok()) return 0;
    if (c < 0 || static_cast<size_t>(c) > left() / size) {
      fail(std::string("bad count for ") + w + ": " + std::to_string(c));
      return 0;
    }
    return c;
  }
  std::vector<float> f32Vec(const char* w) {
    std::vector<float> v(static_cast<size_t>(count(w, 4)));
    for (float& x : v) x = f32(w);
    return v;
  }
  std::string mbString(const char* w) {
    const int32_t c = count(w, 2);
    std::string out;
    std::vector<uint16_t> units(static_cast<size_t>(c));
    for (uint16_t& u : units) u = u16(w);
    out = utf16ToUtf8(units);
    return out;
  }
  // Copies c raw bytes without any conversion, unlike mbString, which turns 16-bit units into
  // UTF-8. The string table of the element is read with this.
  std::string bytes(const char* w) {
    const int32_t c = count(w, 1);
    if (!ok()) return std::string();
    std::string s(reinterpret_cast<const char*>(d_ + p_), static_cast<size_t>(c));
    p_ += static_cast<size_t>(c);
    return s;
  }
  const uint8_t* here() const { return d_ + p_; }
  void skip(size_t k) {
    if (need(k, "bytes")) p_ += k;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t p_ = 0;
  std::string err_;
};

// Decodes in two steps that must run in this order: manager() reads the element and gathers the
// string ids it meets, then checkReferences() tests them. The ids cannot be tested on sight,
// because the string table comes after most of the records that use it.
class Decoder {
 public:
  Decoder(PmiCursor& c, PmiManager& m) : c_(c), m_(m) {}
  void manager();
  void checkReferences();

 private:
  // The nine frame floats are in the data only when the flag is not 0, and the symbol flag only
  // above version 4. Reading either at the wrong time would shift every field that follows.
  void base(PmiBaseData& b) {
    b.userLabel = c_.i32("user label");
    b.frameFlag = c_.u8("2D-frame flag");
    if (b.frameFlag != 0)
      for (float& f : b.frame) f = c_.f32("2D reference frame");
    b.textHeight = c_.f32("text height");
    if (m_.version > 4) b.symbolValid = c_.u8("symbol valid flag");
  }
  // Boundaries, rising from 0 or more.
  void indices(std::vector<int16_t>& out, int32_t n, const char* w) {
    // n comes from count(), so it is not negative. Equal neighbours are accepted and stand for a
    // polyline without vertices; a falling value is refused, since it would give a polyline a
    // negative length.
    out.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = c_.i16(w);
      if (!c_.ok()) return;
      if (out[i] < 0 || (i > 0 && out[i] < out[i - 1])) {
        c_.fail(std::string(w) + " out of order");
        return;
      }
    }
  }
  // The last boundary is the vertex count: boundaries 0, 4, 7 mean 7 vertices, so dimension 2
  // needs 14 coordinates and dimension 3 needs 21. Without boundaries there must be no
  // coordinates.
  void coordsMatch(const PmiPolylines& p, size_t dim, const char* w) {
    if (!c_.ok()) return;
    const size_t vertices = p.indices.empty() ? 0 : static_cast<size_t>(p.indices.back());
    if (p.coords.size() != dim * vertices)
      c_.fail(std::string(w) + ": " + std::to_string(p.coords.size()) + " coordinates for " +
              std::to_string(vertices) + " vertices of dimension " + std::to_string(dim));
  }
  // When the index count is 0 the coordinate vector is absent as well, so not even its count is
  // read. This differs from nonText(), where the coordinate count follows in either case.
  void text(PmiText& t) {
    t.stringId = c_.i32("text string id");
    t.font = c_.i32("font");
    t.reserved = c_.i32("text reserved");
    t.reservedFloat = c_.f32("text reserved");
    for (float& f : t.box) f = c_.f32("text box");
    const int32_t n = c_.count("text polyline index count", 2);
    if (n > 0) {
      indices(t.strokes.indices, n, "text polyline index");
      t.strokes.coords = c_.f32Vec("text polyline coordinates");
      coordsMatch(t.strokes, 2, "text polylines");
    }
    strings_.push_back(t.stringId);
  }
  void nonText(PmiPolylines& p, size_t dim) {
    indices(p.indices, c_.count("polyline index count", 2), "polyline index");
    if (m_.version > 4) {
      const int32_t types = c_.count("polyline type count", 2);
      p.types.resize(static_cast<size_t>(types));
      for (int16_t& t : p.types) t = c_.i16("polyline type");
      // n boundaries enclose n - 1 polylines, so 0, 4, 7 needs two types. count() gives 0 for an
      // empty boundary list, which then needs an empty type list.
      if (c_.ok() && p.types.size() != p.count())
        c_.fail(std::to_string(p.types.size()) + " polyline types for " + std::to_string(p.count()) + " polylines");
    }
    p.coords = c_.f32Vec("polyline coordinates");
    coordsMatch(p, dim, "non-text polylines");
  }
  void data2D(Pmi2DData& d, size_t dim) {
    base(d.base);
    // A text takes at least 44 bytes here: three I32, seven F32 and the index count. The 40 is
    // thus a lower bound that refuses no well-formed count and still limits the resize below.
    const int32_t texts = c_.count("text entity count", 40);
    d.texts.resize(static_cast<size_t>(texts));
    for (PmiText& t : d.texts) text(t);
    nonText(d.polylines, dim);
  }
  // The dimensionality has to be read and checked before the coordinates can be judged. With any
  // value other than 2 or 3 the cursor has failed, and coordsMatch() then returns without using
  // its dimension argument.
  void data3D(Pmi3DData& d) {
    base(d.base);
    d.stringId = c_.i32("3D string id");
    strings_.push_back(d.stringId);
    d.dimensionality = c_.i16("polyline dimensionality");
    if (c_.ok() && d.dimensionality != 2 && d.dimensionality != 3)
      c_.fail("polyline dimensionality " + std::to_string(d.dimensionality));
    indices(d.polylines.indices, c_.count("3D polyline index count", 2), "3D polyline index");
    d.polylines.coords = c_.f32Vec("3D polyline coordinates");
    coordsMatch(d.polylines, static_cast<size_t>(d.dimensionality == 2 ? 2 : 3), "3D polylines");
  }
  // 20 is a lower bound for one record: the smallest 2D entity takes 21 bytes, 9 of base data and
  // three counts of 4. The flag after a note exists only above version 5; in other lists, or in
  // older versions, urlFlag keeps its 0.
  void list2D(std::vector<Pmi2DData>& v, const char* w, bool note = false) {
    v.resize(static_cast<size_t>(c_.count(w, 20)));
    for (Pmi2DData& d : v) {
      data2D(d, 2);
      if (note && m_.version > 5) d.urlFlag = c_.u32("note URL flag");
    }
  }
  void list3D(std::vector<Pmi3DData>& v, const char* w, bool extras) {
    v.resize(static_cast<size_t>(c_.count(w, 20)));
    for (Pmi3DData& d : v) {
      data3D(d);
      if (extras && m_.version >= 4)
        for (float& f : d.extra) f = c_.f32("weld or measurement data");
    }
  }

  PmiCursor& c_;
  PmiManager& m_;
  std::vector<int32_t> strings_;  // every string id met
};

// Reads the collections strictly in file order, as nothing in the data says where one starts. Any
// count or version gate that is off by a field shows up later as a bad count or as a length
// mismatch in readPmiSegment.
void Decoder::manager() {
  m_.version = c_.i16("PMI version");
  m_.reserved = c_.i16("PMI reserved");
  if (!c_.ok()) return;
  if (m_.version < 3 || m_.version > 8) {
    c_.fail("PMI version " + std::to_string(m_.version));
    return;
  }
  list2D(m_.dimensions, "dimension count");
  list2D(m_.notes, "note count", true);
  list2D(m_.datumFeatureSymbols, "datum feature symbol count");
  list2D(m_.datumTargets, "datum target count");
  list2D(m_.featureControlFrames, "feature control frame count");
  list2D(m_.lineWelds, "line weld count");
  list3D(m_.spotWelds, "spot weld count", true);
  list2D(m_.surfaceFinishes, "surface finish count");
  list3D(m_.measurementPoints, "measurement point count", true);
  list2D(m_.locators, "locator count");
  list3D(m_.referenceGeometry, "reference geometry count", false);
  m_.designGroups.resize(static_cast<size_t>(c_.count("design group count", 4)));
  for (PmiDesignGroup& g : m_.designGroups) {
    g.nameId = c_.i32("design group name");
    strings_.push_back(g.nameId);
    if (m_.version < 3) continue;
    // 16 bytes is the smallest attribute: type, a 4-byte value, label and description. One with a
    // double takes 20. An unknown type has to fail, because the size of its value, and so the
    // place of the next field, is not known.
    g.attributes.resize(static_cast<size_t>(c_.count("design group attribute count", 16)));
    for (PmiDesignGroupAttribute& a : g.attributes) {
      a.type = c_.i32("design group attribute type");
      if (a.type == 1)
        a.intValue = c_.i32("design group integer");
      else if (a.type == 2)
        a.doubleValue = c_.f64("design group double");
      else if (a.type == 3)
        strings_.push_back(a.stringId = c_.i32("design group string"));
      else if (c_.ok())
        c_.fail("design group attribute type " + std::to_string(a.type));
      strings_.push_back(a.labelId = c_.i32("design group label"));
      strings_.push_back(a.descriptionId = c_.i32("design group description"));
    }
  }
  // A record is exactly 40 bytes: the name id and nine floats.
  m_.coordinateSystems.resize(static_cast<size_t>(c_.count("coordinate system count", 40)));
  for (PmiCoordinateSystem& s : m_.coordinateSystems) {
    strings_.push_back(s.nameId = c_.i32("coordinate system name"));
    for (float& f : s.origin) f = c_.f32("coordinate system origin");
    for (float& f : s.xPoint) f = c_.f32("coordinate system x point");
    for (float& f : s.yPoint) f = c_.f32("coordinate system y point");
  }
  // An association is three words, or five above version 5. In older versions the owners keep
  // their -1, so checkReferences() treats both ends as local.
  m_.associations.resize(static_cast<size_t>(c_.count("association count", m_.version > 5 ? 20 : 12)));
  for (PmiAssociation& a : m_.associations) {
    a.source = c_.u32("association source");
    a.destination = c_.u32("association destination");
    a.reason = c_.i32("association reason");
    if (m_.version > 5) {
      strings_.push_back(a.sourceOwner = c_.i32("association source owner"));
      strings_.push_back(a.destinationOwner = c_.i32("association destination owner"));
    }
  }
  m_.userAttributes.resize(static_cast<size_t>(c_.count("user attribute count", 8)));
  for (auto& u : m_.userAttributes) {
    strings_.push_back(u.first = c_.i32("user attribute key"));
    strings_.push_back(u.second = c_.i32("user attribute value"));
  }
  m_.strings.resize(static_cast<size_t>(c_.count("string count", 4)));
  for (std::string& s : m_.strings) s = c_.bytes("string");
  if (m_.version > 5) {
    // 76 is the exact size of a view: fifteen floats and four I32.
    m_.modelViews.resize(static_cast<size_t>(c_.count("model view count", 76)));
    for (PmiModelView& v : m_.modelViews) {
      for (float& f : v.eyeDirection) f = c_.f32("eye direction");
      v.angle = c_.f32("view angle about the eye");
      for (float& f : v.eyePosition) f = c_.f32("eye position");
      for (float& f : v.target) f = c_.f32("target point");
      for (float& f : v.viewAngle) f = c_.f32("view angle");
      v.viewportDiameter = c_.f32("viewport diameter");
      v.reservedFloat = c_.f32("model view reserved");
      v.reserved = c_.i32("model view reserved");
      v.active = c_.i32("active flag");
      v.id = c_.i32("view id");
      strings_.push_back(v.nameId = c_.i32("view name"));
    }
    m_.generic.resize(static_cast<size_t>(c_.count("generic entity count", 30)));
    for (PmiGenericEntity& g : m_.generic) {
      // Dimension 3 applies to the non-text polylines only; the strokes of a generic entity's
      // texts are still checked as 2D.
      data2D(g.data, 3);
      g.properties.resize(static_cast<size_t>(c_.count("property count", 8)));
      for (PmiProperty& p : g.properties) {
        p.key = c_.mbString("property key");
        if (m_.version > 6) p.keyHidden = c_.u32("property key hidden flag");
        p.value = c_.mbString("property value");
        if (m_.version > 6) p.valueHidden = c_.u32("property value hidden flag");
      }
      strings_.push_back(g.typeNameId = c_.i32("entity type name"));
      strings_.push_back(g.parentNameId = c_.i32("parent type name"));
      g.type = c_.u16("entity type");
      g.parent = c_.u16("parent type");
      if (m_.version > 6) g.userFlags = c_.u16("user flags");
    }
  }
  if (m_.version > 7) {
    // Flag value 1 would put tag data here that this decoder cannot step over, so it stops with a
    // clear message instead of a length mismatch.
    m_.cadTagsFlag = c_.u32("CAD tags flag");
    if (c_.ok() && m_.cadTagsFlag == 1) c_.fail("CAD tag data not decoded");
  }
}

void Decoder::checkReferences() {
  if (!c_.ok()) return;
  const int32_t n = static_cast<int32_t>(m_.strings.size());
  // -1 stands for no string and passes. With a table of 5 strings, 0 to 4 are valid and 5 is
  // refused; an empty table leaves -1 as the sole valid id.
  for (int32_t id : strings_)
    if (id < -1 || id >= n) {
      c_.fail("string id " + std::to_string(id) + " outside the table of " + std::to_string(n));
      return;
    }
  // Maps a type code to the size of its collection. The codes do not follow the order in which
  // manager() reads: measurement points are 7 and surface finishes 8, though the finishes come
  // first in the data, and coordinate systems are 11 and design groups 12. Codes that return false
  // are accepted without an index check.
  auto sizeOf = [&](uint32_t type, size_t& size) {
    switch (type) {
      case 0: size = m_.dimensions.size(); return true;
      case 1: size = m_.notes.size(); return true;
      case 2: size = m_.datumFeatureSymbols.size(); return true;
      case 3: size = m_.datumTargets.size(); return true;
      case 4: size = m_.featureControlFrames.size(); return true;
      case 5: size = m_.lineWelds.size(); return true;
      case 6: size = m_.spotWelds.size(); return true;
      case 7: size = m_.measurementPoints.size(); return true;
      case 8: size = m_.surfaceFinishes.size(); return true;
      case 9: size = m_.locators.size(); return true;
      case 10: size = m_.referenceGeometry.size(); return true;
      case 11: size = m_.coordinateSystems.size(); return true;
      case 12: size = m_.designGroups.size(); return true;
      case 13: size = m_.userAttributes.size(); return true;
      case 17: size = m_.modelViews.size(); return true;
      case 18: size = m_.generic.size(); return true;
      default: return false;  // B-rep, wireframe, unspecified, part instance: not checked here
    }
  };
  for (const PmiAssociation& a : m_.associations)
    for (int side = 0; side < 2; ++side) {
      // A word holds the type in bits 24 to 30 and the index in the low 24 bits: 0x01000002 is
      // type 1, index 2, and so needs at least three notes. Bit 31 marks a CAD tag and must be
      // tested first, because type() masks it away.
      const uint32_t w = side == 0 ? a.source : a.destination;
      // An entity owned by another component (owner string given) is in
      // that component's collections, not in these.
      const bool here = (side == 0 ? a.sourceOwner : a.destinationOwner) == -1;
      if (w & 0x80000000u) {
        c_.fail("association names a CAD tag, but the element has none");
        return;
      }
      const uint32_t type = PmiAssociation::type(w);
      if (type > 21) {
        c_.fail("association type " + std::to_string(type));
        return;
      }
      size_t size = 0;
      if (here && sizeOf(type, size) && PmiAssociation::identifier(w) >= size) {
        c_.fail("association names entity " + std::to_string(PmiAssociation::identifier(w)) + " of type " +
                std::to_string(type) + ", which has " + std::to_string(size));
        return;
      }
    }
}

}  // namespace

// Covers the two type codes that checkReferences() cannot judge without the B-rep. Word 0x10000005
// is type 16, index 5, and passes only with six or more faces. Ends with an owner string and words
// with bit 31 set are skipped.
std::string checkBrepAssociations(const PmiManager& m, int32_t faceCount, int32_t edgeCount) {
  for (const PmiAssociation& a : m.associations)
    for (int side = 0; side < 2; ++side) {
      const uint32_t w = side == 0 ? a.source : a.destination;
      if ((side == 0 ? a.sourceOwner : a.destinationOwner) != -1 || (w & 0x80000000u)) continue;
      const uint32_t type = PmiAssociation::type(w);
      if (type != 15 && type != 16) continue;
      const int64_t limit = type == 16 ? faceCount : edgeCount;
      if (static_cast<int64_t>(PmiAssociation::identifier(w)) >= limit)
        return std::string("association names B-rep ") + (type == 16 ? "face " : "edge ") +
               std::to_string(PmiAssociation::identifier(w)) + " of " + std::to_string(limit);
    }
  return std::string();
}

std::string readPmiSegment(const uint8_t* data, size_t size, PmiManager& out) {
  out = PmiManager();
  PmiCursor c(data, size);
  const int32_t length = c.i32("element length");
  if (!c.ok()) return c.error();
  // The length does not count its own four bytes. 17 is the GUID and the base type, the least an
  // element can hold, and checking it here is what allows the 16-byte compare below to read from
  // here() directly.
  if (length < 17 || static_cast<size_t>(length) > c.left()) return "bad PMI element length " + std::to_string(length);
  const size_t end = c.pos() + static_cast<size_t>(length);
  if (std::memcmp(c.here(), kManagerGuid, 16) != 0) return "segment without a PMI Manager element";
  c.skip(16);
  const uint8_t baseType = c.u8("base type");
  if (baseType != 9) return "PMI Manager element of base type " + std::to_string(baseType);
  Decoder d(c, out);
  d.manager();
  d.checkReferences();
  if (!c.ok()) return c.error();
  // Tested only after c.ok(), so a decoding error is reported as such and not as a length
  // mismatch. Stopping short of the end and running past it are both refused.
  if (c.pos() != end)
    return "PMI Manager element decoded to " + std::to_string(c.pos()) + " but its length ends at " +
           std::to_string(end);
  // The end marker is optional: without it the result is still a success, and out.endMarker stays
  // false. When bytes do follow, they must be exactly a length of 16 and sixteen FF bytes.
  if (c.left() == 0) return std::string();
  const int32_t markerLength = c.i32("end marker length");
  if (!c.ok()) return c.error();
  if (markerLength != 16 || c.left() < 16) return "element after the PMI Manager element is not the end marker";
  for (int i = 0; i < 16; ++i)
    if (c.u8("end marker") != 0xFF) return "element after the PMI Manager element is not the end marker";
  if (c.left() != 0) return "bytes after the end marker of the PMI segment";
  out.endMarker = true;
  return std::string();
}

}  // namespace jtread
