// libFuzzer target over the JT toolkit layer's PMI calls and the PMI
// segment they are written into: every input is taken as a list of calls
// that the PMI writers can make on a part (entities of any kind number,
// polylines, polygon data, texts, strokes, glyph sets, properties,
// kind-specific settings, relationships, group and view members, user
// attributes), with counts, boundaries and coordinates from the input
// (NaN and infinities among them, boundaries out of order, indices outside
// the vertices, entities past the 16-bit index range). The part's PMI
// Manager element is then built and read back by the strict test reader:
// an element that does not read back is a finding (the target aborts), as
// is a crash, an overrun, a leak or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "pmi_element_readback.h"
#include "support/jt_pmi_reader.h"

namespace {

// The input as a stream of values; past its end every value is 0.
class Input {
 public:
  // Keeps the pointer and copies nothing, so the bytes must outlive the reader.
  Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool more() const { return p_ < n_; }
  uint8_t u8() { return p_ < n_ ? d_[p_++] : 0; }
  int u16() { return u8() | (u8() << 8); }
  // One byte modulo limit: byte 200 with limit 14 gives 4. The result is never above 255, whatever
  // the limit, and a limit of 0 or less gives 0 without using up a byte.
  int small(int limit) { return limit > 0 ? u8() % limit : 0; }
  // Puts four bytes together, low byte first, in an unsigned value so that the shift into the top
  // bit is well defined. Any int can come out, negative ones too.
  int i32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
    return static_cast<int>(v);
  }
  // The four bytes are taken as the bit pattern of the float, not converted as a number, which is
  // how NaN, infinities and denormals get in.
  float f32() {
    uint32_t v = static_cast<uint32_t>(i32());
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // At most 11 characters of any byte value, zero bytes included; the length byte comes first.
  std::string text() {
    std::string s;
    for (int n = small(12); n > 0; --n) s += static_cast<char>(u8());
    return s;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t p_ = 0;
};

// The kind is chosen modulo the length of this table (18 entries: byte 20 picks entry 2, 127), so
// adding an entry changes which kinds the kept inputs create.
const int kKinds[] = {124, 126, 127, 128, 129, 130, 131, 136, 142, 148, 151, 152, 154, 157, 159, 0, 117, 999};

// A boundary list of n + 1 values over `vertices` vertices: rising, unless
// the input asks for disorder.
std::vector<int> boundaries(Input& in, int n, int& vertices) {
  std::vector<int> b = {0};
  // Steps of 0 to 5, so empty runs occur: steps 2, 0, 5 give 0, 2, 2, 7 and 7 vertices.
  for (int k = 0; k < n; ++k) b.push_back(b.back() + in.small(6));
  // One time in eight the middle entry becomes any int. With n = 1 that entry is also the last, so
  // the vertex count taken from it below may be huge, or negative and then held at 0. The size
  // test keeps a lone 0 as it is.
  if (in.small(8) == 0 && b.size() > 1) b[b.size() / 2] = in.i32();
  vertices = b.back() > 0 ? b.back() : 0;
  return b;
}

// Makes one call on the part, chosen by the first byte. made and glyphs carry entities and glyphs
// from one call to later ones. Each read moves the input on, so adding, dropping or reordering
// reads changes what every kept input means.
void apply(Input& in, JtkPart* part, std::vector<JtkPMIEntity*>& made, std::vector<JtkPMIPolygonGlyph*>& glyphs) {
  const int op = in.small(14);
  JtkPMIEntity* e = made.empty() ? nullptr : made[static_cast<size_t>(in.small(static_cast<int>(made.size())))];
  // Null when nothing has been made yet or the entity is not a visual one; the cases that need v
  // then do nothing, with the bytes read so far used up.
  auto* v = dynamic_cast<JtkPMIVisualEntity*>(e);
  switch (op) {
    case 0: {
      JtkPMIEntity* m = JtkEntityFactory::createPMI(kKinds[in.small(sizeof kKinds / sizeof kKinds[0])], part);
      // The usual id is the entity's position in made, which lets the references of later calls
      // hit real entities; one in four is any int and may repeat or miss.
      m->setId(in.small(4) == 0 ? in.i32() : static_cast<int>(made.size()));
      m->setName(JtkString(in.text()));
      made.push_back(m);
      break;
    }
    case 1:
      if (v) {
        int vertices = 0;
        std::vector<int> b = boundaries(in, in.small(20), vertices);
        // Bounds the allocation when the disorder made the count huge: from 100000 vertices on the
        // array stays empty and a null pointer goes with the boundaries.
        std::vector<double> xyz(3 * static_cast<size_t>(vertices > 0 && vertices < 100000 ? vertices : 0));
        for (double& x : xyz) x = in.small(3) == 0 ? in.f32() : in.small(50);
        std::vector<int> styles;
        for (int k = in.small(6); k > 0; --k) styles.push_back(in.small(4) == 0 ? in.i32() : in.small(12));
        v->setVisualPolylines(3, static_cast<int>(b.size()), static_cast<int>(styles.size()), b.data(),
                              styles.data(), xyz.empty() ? nullptr : xyz.data(), nullptr, nullptr,
                              2 + in.small(2), nullptr, nullptr);
      }
      break;
    case 2:
      if (v) {
        const int count = in.small(10);
        std::vector<float> pts(3 * static_cast<size_t>(count));
        for (float& x : pts) x = in.f32();
        int total = 0;
        std::vector<int> starts = boundaries(in, in.small(6), total);
        std::vector<int> idx(static_cast<size_t>(total > 0 && total < 1000 ? total : 0));
        // The small indices run from 0 to count, so count itself, one past the last vertex, comes
        // up as well as the arbitrary values.
        for (int& i : idx) i = in.small(4) == 0 ? in.i32() : in.small(count + 1);
        const int types[2] = {static_cast<int>(starts.size()), 0};
        v->setVisualPolygonData(2 + in.small(2), static_cast<int>(starts.size()), 2, count, types, starts.data(),
                                idx.empty() ? nullptr : idx.data(), false, false, false,
                                pts.empty() ? nullptr : pts.data(), nullptr, nullptr, nullptr, nullptr);
      }
      break;
    case 3:
      if (v) {
        double box[6];
        for (double& b : box) b = in.f32();
        // From one below kFirstIndex to two above it, so both the lower edge of the table and sets
        // not yet added are tried.
        int font = in.small(3) == 0 ? in.i32() : JtkPMIGlyphSetTable::kFirstIndex + in.small(4) - 1;
        v->addVisualTextData(JtkString(in.text()), box, font, 0.0, 0);
      }
      break;
    case 4:
      if (v) {
        int vertices = 0;
        std::vector<int> b = boundaries(in, in.small(8), vertices);
        if (in.small(6) == 0) {
          // The largest count here, 33099, stays under the 100000 limit below, so these strokes do
          // get their points.
          b = {0, 33000 + in.small(100)};  // past the 16-bit index range
          vertices = b.back();
        }
        std::vector<float> pts(2 * static_cast<size_t>(vertices > 0 && vertices < 100000 ? vertices : 0), 0.5f);
        // Only the first 16 floats come from the input; the rest stay at 0.5, so a long stroke
        // does not eat the bytes of later calls.
        for (size_t i = 0; i < pts.size() && i < 16; ++i) pts[i] = in.f32();
        v->setVisualTextStrokes(in.small(4) - 1, pts.empty() ? nullptr : pts.data(), static_cast<int>(pts.size() / 2),
                                b.data(), static_cast<int>(b.size()));
      }
      break;
    case 5: {
      JtkPMIPolygonGlyph* g = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 2 + in.small(2));
      for (int k = in.small(3); k > 0; --k) {
        const int n = in.small(6);
        std::vector<float> pts(3 * static_cast<size_t>(n));
        for (float& x : pts) x = in.f32();
        g->addPrimitive(1, n, pts.empty() ? nullptr : pts.data());
      }
      glyphs.push_back(g);
      // Glyphs gather over several calls until, half the time, all of them go into one set.
      if (in.small(2) == 0) {
        std::vector<int> codes;
        // Codes count up from 97 or are any byte, so a set may hold the same code twice.
        for (size_t k = 0; k < glyphs.size(); ++k) codes.push_back(in.small(2) == 0 ? 97 + static_cast<int>(k) : in.u8());
        int set = -1;
        JtkPMIGlyphSetTable::addGlyphSet(JtkString(in.text()), static_cast<int>(glyphs.size()), codes.data(),
                                         glyphs.data(), set, 0);
        // Starts the next set empty, so that no glyph is handed to two sets.
        glyphs.clear();
      }
      break;
    }
    case 6:
      if (e) static_cast<JtkPMIGenericEntity*>(e)->addAttrProperty(JtkString(in.text()), JtkString(in.text()), in.small(3));
      break;
    case 7: {
      JtkPMIReference a, b;
      const int types[] = {99, 98, 31, 55, 49, 48, 40, 50, 52, 7};
      // The small ids go up to made.size(), one more than the newest entity's usual id, so a
      // reference may point at nothing.
      a.setEntityId(in.small(3) == 0 ? in.i32() : in.small(static_cast<int>(made.size()) + 1));
      // The 10 here and below must match the length of types.
      a.setEntityType(types[in.small(10)]);
      b.setEntityId(in.small(3) == 0 ? in.i32() : in.small(static_cast<int>(made.size()) + 1));
      b.setEntityType(types[in.small(10)]);
      if (in.small(3) == 0) b.addLink()->setNode(part);
      part->addRelationship(in.small(4) == 0 ? in.i32() : in.small(101), a, b);
      break;
    }
    case 8:
      if (auto* g = dynamic_cast<JtkPMIDesignGroup*>(e))
        g->addEntity(in.small(static_cast<int>(made.size()) + 2), in.small(2) ? 99 : 49,
                     JtkString(in.small(3) == 0 ? in.text() : std::string()), 14);
      break;
    case 9:
      if (auto* m = dynamic_cast<JtkPMIModelView*>(e))
        m->addMember(in.small(static_cast<int>(made.size()) + 2), in.small(2) ? 99 : 98, JtkString(), in.small(3) - 1);
      break;
    case 10:
      if (auto* d = dynamic_cast<JtkPMIDimension*>(e)) {
        d->setBasic(in.small(2), in.small(2));
        JtkPMIText* t = d->addDimensionText();
        t->addItem(JtkString(in.text()));
        t->setItemFormat(in.small(3) - 1, in.small(9));
      } else if (auto* n = dynamic_cast<JtkPMINote*>(e)) {
        n->setIdentifier(JtkString(in.text()), 1);
        n->addText(nullptr)->addItem(JtkString(in.text()));
      } else if (auto* a = dynamic_cast<JtkPMIAnnotation*>(e)) {
        a->addOutline()->setType(in.small(5), 1);
        JtkPMIReference r;
        r.setEntityId(in.small(4));
        r.setEntityType(99);
        a->setLeaderReference(a->addLeader(), r, 0);
      }
      break;
    case 11:
      part->addUserAttribute(JtkString(in.text()), JtkString(in.text()));
      break;
    case 12:
      if (v) {
        // A polyline past what one record holds.
        const int n = 32000 + in.u16() % 3000;
        const int b[2] = {0, n};
        std::vector<double> xyz(3 * static_cast<size_t>(n), 1.0);
        v->setVisualPolylines(3, 2, 0, b, nullptr, xyz.data(), nullptr, nullptr, 3, nullptr, nullptr);
      }
      break;
    default:
      // The specific kinds are tried first; the general visual settings are reached only by an
      // entity that is none of them.
      if (auto* c = dynamic_cast<JtkPMICoordinateSystem*>(e)) {
        double f[9];
        for (double& x : f) x = in.f32();
        c->setCoordinateFrame(f, f + 3, f + 6);
      } else if (auto* p = dynamic_cast<JtkPMIReferencePoint*>(e)) {
        p->setPoint(in.f32(), in.f32(), in.f32());
      } else if (auto* s = dynamic_cast<JtkPMISection*>(e)) {
        double f[3] = {in.f32(), in.f32(), in.f32()};
        // The same three values serve as position and normal, so the normal is not of unit length
        // and may be zero or NaN.
        s->setPosition(f, 1);
        s->setNormal(f, 1);
      } else if (v) {
        double f[9];
        for (double& x : f) x = in.f32();
        v->setVisualFrame(f, f + 3, f + 6);
        v->setShowFlatToScreenOnly(in.small(2));
        v->setVisualTextHeight(in.f32());
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JtkEntityFactory::init(1, 0, nullptr);
  {
    Input in(data, size);
    JtkPart* part = JtkEntityFactory::createPart(JtkString("fuzz"));
    std::vector<JtkPMIEntity*> made;
    std::vector<JtkPMIPolygonGlyph*> glyphs;
    // Each call reads at least one byte. The limit of 200 bounds the time per input and keeps made
    // short enough for the single byte of small() to reach every entity.
    for (int calls = 0; in.more() && calls < 200; ++calls) apply(in, part, made, glyphs);
    JtPmiCounts counts;
    // Runs for an empty input too, on a part without PMI. The writer's own counts are then held
    // against what the reader found, which catches entities lost or doubled in an element that
    // still reads back.
    const jtread::PmiManager m = write_and_read_pmi_element(*part, &counts, "jt_pmi_segment_fuzz");
    if (m.generic.size() != static_cast<size_t>(counts.generic) ||
        m.associations.size() != static_cast<size_t>(counts.associations)) {
      std::fprintf(stderr, "jt_pmi_segment_fuzz: counts differ from what was written\n");
      std::abort();
    }
  }
  JtkEntityFactory::fini();
  return 0;
}
