// JT 8.1 file writer (see jt_file_writer.h).
//
// Divisions: GUIDs; element type GUIDs; paths; shape statistics; the
// per-file LSG builder; segment writers; the file writer; planning the
// export. The byte buffer, the file sink, the deflate stream and the
// writer's tables are in jt_write_buffers.h.
#include "platform/jtk/jt_file_writer.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/jtk/jt_brep_segments.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_body_tessellation.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_shape.h"
#include "platform/jtk/jt_write_buffers.h"
#include "platform/jtk/jtk_pointer_map.h"

namespace {

// Byte buffer and file sink (jt_write_buffers.h).
using Bytes = JtBytes;
using FileSink = JtFileSink;

// ------------------------------------------------------------------ GUIDs ---

struct Guid {
  uint8_t bytes[16];  // in file order: U32, U16, U16 little-endian, then 8 bytes
};

void putGuid(Bytes& b, uint32_t a, uint16_t b16, uint16_t c16, const uint8_t* d) {
  b.u32(a);
  b.u16(b16);
  b.u16(c16);
  b.raw(d, 8);
}

// Element type GUIDs.
const uint8_t kTail9b6b[8] = {0x9b, 0x6b, 0x00, 0x80, 0xc7, 0xbb, 0x59, 0x97};
const uint8_t kTailA506[8] = {0xa5, 0x06, 0x00, 0x60, 0x97, 0xbd, 0xc6, 0xe1};

void typeGuid2ac8(Bytes& b, uint32_t first) { putGuid(b, first, 0x2ac8, 0x11d1, kTail9b6b); }
void typeGuid38fb(Bytes& b, uint32_t first) { putGuid(b, first, 0x38fb, 0x11d1, kTailA506); }
void typeGuidLateLoaded(Bytes& b) {
  const uint8_t tail[8] = {0xa3, 0xa7, 0x00, 0xaa, 0x00, 0xd1, 0x09, 0x54};
  putGuid(b, 0xe0b05be5, 0xfbbd, 0x11d1, tail);
}
void endMarker(Bytes& b) {
  b.i32(16);
  for (int i = 0; i < 16; ++i) b.u8(0xFF);
}

// A whole element type GUID (the types whose GUID is not of the 2ac8 or
// 38fb families).
struct TypeGuid {
  uint32_t a;        // first 32 bits
  uint16_t b, c;     // next two 16-bit groups
  uint8_t d[8];      // last 8 bytes
};
const TypeGuid kPointSetGuid = {0x98134716, 0x0010, 0x0818, {0x19, 0x98, 0x08, 0x00, 0x09, 0x83, 0x5d, 0x5a}};
const TypeGuid kPointSetLodGuid = {0x98134716, 0x0011, 0x0818, {0x19, 0x98, 0x08, 0x00, 0x09, 0x83, 0x5d, 0x5a}};
const TypeGuid kPrimitiveSetGuid = {0xe40373c1, 0x1ad9, 0x11d3, {0x9d, 0xaf, 0x00, 0xa0, 0xc9, 0xc7, 0xdd, 0xc2}};
const TypeGuid kPrimitiveSetLodGuid = {0xe40373c2, 0x1ad9, 0x11d3, {0x9d, 0xaf, 0x00, 0xa0, 0xc9, 0xc7, 0xdd, 0xc2}};

void typeGuid(Bytes& b, const TypeGuid& g) { putGuid(b, g.a, g.b, g.c, g.d); }

enum : uint32_t {
  kPartitionGuid = 0x10dd103e,
  kGroupGuid = 0x10dd101b,
  kInstanceGuid = 0x10dd102a,
  kRangeLodGuid = 0x10dd104c,
  kTriStripGuid = 0x10dd1077,
  kMaterialGuid = 0x10dd1030,
  kTransformGuid = 0x10dd1083,
  kStringPropGuid = 0x10dd106e,
  kIntPropGuid = 0x10dd102b,
  kFloatPropGuid = 0x10dd1019,
  kTriStripLodGuid = 0x10dd10ab,
  kPolylineSetGuid = 0x10dd1046,
  kPolylineSetLodGuid = 0x10dd10a1,
  kPartGuid = 0xce357244,
  kMetaDataNodeGuid = 0xce357245,
  kPropertyProxyGuid = 0xce357247
};

uint64_t fnv1a(const std::string& s, uint64_t seed) {
  uint64_t h = 1469598103934665603ull ^ seed;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Final mix so that neighbouring ordinals differ in every byte.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// Segment GUID derived from the file's name and the segment's place.
Guid segmentGuid(const std::string& fileName, int ordinal) {
  std::string key = "kwc-jt81|" + fileName + "|" + std::to_string(ordinal);
  uint64_t h1 = fnv1a(key, 0x5bd1e995u), h2 = fnv1a(key, 0x27d4eb2fu);
  Guid g;
  for (int i = 0; i < 8; ++i) {
    g.bytes[i] = static_cast<uint8_t>(h1 >> (8 * i));
    g.bytes[8 + i] = static_cast<uint8_t>(h2 >> (8 * i));
  }
  // Mark it as a name-based GUID (version 5, variant 1) so it is neither all
  // zero nor the end marker.
  g.bytes[7] = static_cast<uint8_t>((g.bytes[7] & 0x0F) | 0x50);
  g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);
  return g;
}

// ------------------------------------------------------------------ paths ---

std::string normaliseSeparators(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string dirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWithJt(const std::string& s) {
  if (s.size() < 4) return false;
  std::string e = s.substr(s.size() - 3);
  return e[0] == '.' && (e[1] == 'j' || e[1] == 'J') && (e[2] == 't' || e[2] == 'T');
}

std::string stemOf(const std::string& path) {
  std::string b = baseName(path);
  return endsWithJt(b) ? b.substr(0, b.size() - 3) : b;
}

std::string sanitisedFileName(const JtkString& name, const std::string& fallback) {
  return JtkSanitizeString::FileNameOfNode(name, fallback);
}

// Makes every missing directory of path. Returns true when it exists then.
bool makeDirectories(const std::string& path) {
  if (path.empty() || path == "." || path == "/") return true;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  std::string parent = dirName(path);
  if (parent != path && !makeDirectories(parent)) return false;
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ------------------------------------------------------- shape statistics ---

// How a shape is written: the JT element pair that carries it.
enum class ShapeForm {
  None,        // not written
  TriStrips,   // tri-strip set (tri-strip sets, and polygon sets cut into strips)
  Polylines,   // polyline set (line-strip sets)
  Points,      // point set
  Primitives   // primitive set of cylinders (cylinder sets)
};

ShapeForm shapeForm(const JtkShape* shape) {
  if (!shape) return ShapeForm::None;
  switch (shape->typeID()) {
    case JtkTRISTRIPSET:
    case JtkPOLYGONSET:
      return ShapeForm::TriStrips;
    case JtkLINESTRIPSET:
      return ShapeForm::Polylines;
    case JtkPOINTSET:
      return ShapeForm::Points;
    case JtkCYLINDERSET:
      return ShapeForm::Primitives;
    default:
      return ShapeForm::None;
  }
}

// Vertex order of primitive p of a shape in the file: strips as they are,
// polygons as one strip that zigzags v0, v1, vn-1, v2, vn-2, ...
int fileVertex(const JtkShape* shape, int first, int count, int k) {
  if (shape->typeID() != JtkPOLYGONSET) return first + k;
  if (k == 0) return first;
  int half = (k + 1) / 2;
  return (k % 2 == 1) ? first + half : first + count - half;
}

// Vertex records of primitive p in the file: a polyline needs two records,
// so a line strip of one vertex is written as that vertex twice.
int fileRecords(ShapeForm form, int count) {
  return (form == ShapeForm::Polylines && count == 1) ? 2 : count;
}

struct ShapeStats {
  ShapeForm form = ShapeForm::None;  // element pair written
  float box[6];          // min x, y, z, max x, y, z
  double area = 0.0;     // surface area of the triangles
  int vertices = 0;      // vertex records (primitive set: primitives)
  int triangles = 0;     // triangles of the strips; polylines, points, primitives otherwise
  bool normals = false;  // normals written per vertex
  bool colours = false;  // colours written per vertex (primitive set: in the records)
};

void growPoint(float* box, const float* p) {
  for (int i = 0; i < 3; ++i) {
    box[i] = std::min(box[i], p[i]);
    box[3 + i] = std::max(box[3 + i], p[i]);
  }
}

ShapeStats shapeStats(const JtkShape* shape) {
  ShapeStats s;
  s.form = shapeForm(shape);
  for (int i = 0; i < 3; ++i) {
    s.box[i] = std::numeric_limits<float>::max();
    s.box[3 + i] = -std::numeric_limits<float>::max();
  }
  if (s.form == ShapeForm::Primitives) {
    const JtkCylinderSet* cs = static_cast<const JtkCylinderSet*>(shape);
    const std::vector<float>& c = cs->cylinders();
    s.vertices = cs->numCylinders();
    s.triangles = cs->numCylinders();
    for (size_t k = 0; k + 11 <= c.size(); k += 11) {
      // Both end discs, each grown by the larger radius in every direction.
      float r = std::max(std::fabs(c[k + 6]), std::fabs(c[k + 7]));
      for (int end = 0; end < 2; ++end) {
        float lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
          float centre = c[k + static_cast<size_t>(i)] + (end ? c[k + 3 + static_cast<size_t>(i)] : 0.0f);
          lo[i] = centre - r;
          hi[i] = centre + r;
        }
        growPoint(s.box, lo);
        growPoint(s.box, hi);
      }
      if (c[k + 8] >= 0.0f) s.colours = true;
    }
    if (s.vertices == 0) std::fill(s.box, s.box + 6, 0.0f);
    return s;
  }
  s.normals = s.form == ShapeForm::TriStrips;  // made from the triangles when the shape has none
  int normal = 0, colour = 0, texture = 0;
  shape->getBindings(normal, colour, texture);
  s.colours = colour != JtkNONE_BINDING && !shape->colours().empty();
  for (int v = 0; v < shape->numVertices(); ++v) growPoint(s.box, shape->position(v));
  if (shape->numVertices() == 0) std::fill(s.box, s.box + 6, 0.0f);
  for (int prim = 0; prim < shape->numPrimitives(); ++prim) {
    int first = shape->primitiveStart(prim);
    int count = shape->primitiveStart(prim + 1) - first;
    s.vertices += fileRecords(s.form, count);
    if (s.form == ShapeForm::Polylines) ++s.triangles;
    if (s.form == ShapeForm::Points) s.triangles += count;
    if (s.form != ShapeForm::TriStrips || count < 3) continue;
    s.triangles += count - 2;
    for (int k = 0; k + 2 < count; ++k) {
      const float* a = shape->position(fileVertex(shape, first, count, k));
      const float* b = shape->position(fileVertex(shape, first, count, k + 1));
      const float* c = shape->position(fileVertex(shape, first, count, k + 2));
      double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
      double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
      double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
      s.area += 0.5 * std::sqrt(x * x + y * y + z * z);
    }
  }
  return s;
}

bool writableShape(const JtkShape* shape) {
  ShapeForm form = shapeForm(shape);
  if (form == ShapeForm::None) return false;
  if (form == ShapeForm::Primitives) return static_cast<const JtkCylinderSet*>(shape)->numCylinders() > 0;
  return shape->numVertices() > 0;
}

// --------------------------------------------------------- per-file build ---

// One value of a property to be written. Texts point at strings that outlive
// the file's build (the scene's own, or the builder's text store), so that a
// node's properties cost no copies of their texts.
struct PropValue {
  enum Kind : int8_t { TEXT, INT, FLOAT, LATE } kind = TEXT;  // atom kind
  union {
    int32_t i = 0;                    // INT; LATE: segment type
    float f;                          // FLOAT
  };
  union {
    const std::string* text = nullptr;  // TEXT
    const Guid* guid;                   // LATE: segment GUID (the builder's copy)
  };
};

// A text value held by text.
PropValue textValue(const std::string* text) {
  PropValue v;
  v.text = text;
  return v;
}

// The value of a node's property.
PropValue propertyValue(const JtkProperty* p) {
  PropValue v;
  if (p->getValueKind() == JtkProperty::INTEGER) {
    v.kind = PropValue::INT;
    v.i = p->getIntValue();
  } else if (p->getValueKind() == JtkProperty::FLOAT) {
    v.kind = PropValue::FLOAT;
    v.f = p->getFloatValue();
  } else {
    v.text = &p->getTextValue().str();
  }
  return v;
}

// Calls f(key, value) for every property a node writes of its own: its
// properties with a key, a later one of the same key replacing the value of
// the earlier in its place (a node may be given the properties of two
// entities). Repeats are looked for by a scan for the usual few properties,
// through an index past that.
template <class F>
void forEachNodeProperty(const JtkHierarchy* n, F f) {
  constexpr size_t kScanLimit = 32;
  const JtkPropertyView props = n->properties();
  const size_t count = props.size();
  if (count <= kScanLimit) {
    for (size_t i = 0; i < count; ++i) {
      const JtkString& key = props[i]->getKey();
      if (key.isEmpty()) continue;
      bool earlier = false;
      for (size_t j = 0; j < i && !earlier; ++j) earlier = props[j] == props[i] || props[j]->getKey() == key;
      if (earlier) continue;
      const JtkProperty* last = props[i];
      for (size_t j = i + 1; j < count; ++j)
        if (props[j] == props[i] || props[j]->getKey() == key) last = props[j];
      f(key.str(), propertyValue(last));
    }
    return;
  }
  std::unordered_map<std::string_view, size_t> last;  // key -> index of its last property
  for (size_t i = 0; i < count; ++i)
    if (!props[i]->getKey().isEmpty()) last[props[i]->getKey().str()] = i;
  std::unordered_set<std::string_view> done;
  for (size_t i = 0; i < count; ++i) {
    const std::string& key = props[i]->getKey().str();
    if (key.empty() || !done.insert(key).second) continue;
    f(key, propertyValue(props[last[key]]));
  }
}

// Whether a node writes a property of its own.
bool hasNodeProperty(const JtkHierarchy* n) {
  for (const JtkProperty* p : n->properties())
    if (!p->getKey().isEmpty()) return true;
  return false;
}

// A single property of the table: its key text and value.
struct SingleProp {
  const std::string* key = nullptr;  // key text
  PropValue value;                   // the value
};

// One entry of the property table, in the order properties are added: a
// single property, or a node's name (when it has one) and its own properties,
// read from the node when the table is written, so that the many nodes of a
// model of placements cost one small entry each (a single property's key and
// value lie apart, in the builder's store of them).
struct PropEntry {
  enum Kind : uint8_t { SINGLE, NODE, NODE_WITH_NAME };
  int32_t object = 0;            // object id
  Kind kind = SINGLE;            // NODE_WITH_NAME: the node's name first, as JT_PROP_NAME
  const void* source = nullptr;  // single: its SingleProp; node: the JtkHierarchy
};
static_assert(sizeof(PropEntry) <= 16, "a property entry per node is kept small");

struct MetaJob {
  Guid guid;                                // segment GUID
  std::vector<const JtkProperty*> props;    // properties to write
  std::vector<std::pair<std::string, std::string>> texts;  // further string values (key, value)
};

// Layers of the nodes as JT 8.1 files carry them (the format has no layer
// element): a node's layer numbers, comma-separated, as its string property
// "LAYER::"; a node's layer filters as meta data "LAYERFILTERnnn::" (nnn
// from 000 per node) with the value "<filter name>=<layer numbers>", and
// "ACTIVELAYERFILTER::" naming the default filter on the node that owns it.
struct LayerTexts {
  std::map<const JtkHierarchy*, std::string> layers;  // node -> "15,16"
  std::map<const JtkHierarchy*, std::vector<std::pair<std::string, std::string>>> filters;  // node -> meta data
};

std::string layerNumberList(const JtkLayerFilter* filter) {
  std::string list;
  for (int i = 0; i < filter->numLayers(); ++i) {
    if (i > 0) list += ",";
    list += std::to_string(filter->getLayer(i)->getNumber());
  }
  return list;
}

LayerTexts collectLayerTexts() {
  LayerTexts texts;
  const JtkLayerManager* manager = JtkEntityFactory::getLayerManager();
  for (int i = 0; i < manager->numLayers(); ++i) {
    const JtkLayer* layer = manager->getLayer(i);
    for (int j = 0; j < layer->numNodes(); ++j) {
      std::string& list = texts.layers[layer->getNode(j)];
      if (!list.empty()) list += ",";
      list += std::to_string(layer->getNumber());
    }
  }
  const JtkLayerFilter* active = manager->getDefaultFilter();
  for (int i = 0; i < manager->numLayerFilters(); ++i) {
    const JtkLayerFilter* filter = manager->getLayerFilter(i);
    if (!filter->getOwner()) continue;
    auto& meta = texts.filters[filter->getOwner()];
    char key[32];
    std::snprintf(key, sizeof key, "LAYERFILTER%03d::", static_cast<int>(meta.size()));
    meta.emplace_back(key, filter->getName().str() + "=" + layerNumberList(filter));
  }
  if (active && active->getOwner())
    texts.filters[active->getOwner()].emplace_back("ACTIVELAYERFILTER::", active->getName().str());
  return texts;
}

// A JT B-rep (type 2) or wireframe (type 18) segment of a part, or the PMI
// segment (type 3) of a node: its element, made when the node is built.
struct BrepJob {
  Guid guid;          // segment GUID
  int32_t type;       // 2, 18 or 3
  JtBytes element;    // the element (header and data)
};

struct ShapeJob {
  Guid guid;                // segment GUID
  const JtkShape* shape;    // the shape
  ShapeStats stats;         // its statistics
  int32_t segmentType;      // 7 (LOD0) for vertex shapes, 6 for primitive sets
};

// What the planner tells a file builder about other nodes.
struct PlanView {
  std::map<const JtkHierarchy*, std::string> shatterPaths;  // nodes in files of their own
  std::set<const JtkHierarchy*> omitted;                    // nodes left out of every file
  std::map<const JtkShape*, ShapeStats>* stats;             // shape statistics cache
  std::map<const JtkPart*, JtkBodyTessellation> bodies;     // the parts' kernel bodies, tessellated
};

// The shapes a part writes at level of detail 0: its own that can be
// written, then those of its kernel bodies.
void partShapes(const PlanView& plan, const JtkPart* part, std::vector<const JtkShape*>& out) {
  out.clear();
  for (int i = 0; i < part->numShapes(); ++i)
    if (writableShape(part->getShape(i))) out.push_back(part->getShape(i));
  auto bodies = plan.bodies.find(part);
  if (bodies != plan.bodies.end())
    for (const auto& s : bodies->second.shapes) out.push_back(s.get());
}

// How a node appears in a file: the counts of its appearances and the
// element of its content.
struct NodeUse {
  int32_t content = 0;   // element of its content, 0 until made
  uint16_t refs = 0;     // appearances of the node (counting stops at the largest value)
  uint16_t directs = 0;  // direct (child) appearances (likewise)
};

// The NodeUse of each node of a file, by the node's creation number (unique
// to the node, from 1): open addressing in one flat array of number and use,
// 12 bytes a slot, at most three quarters of the slots in use. A model of
// many placements has an entry for each.
class NodeUses {
 public:
  NodeUse* find(const JtkHierarchy* n) {
    if (slots_.empty()) return nullptr;
    Slot& s = slots_[slot(key(n))];
    return s.number ? &s.use : nullptr;
  }
  const NodeUse* find(const JtkHierarchy* n) const { return const_cast<NodeUses*>(this)->find(n); }
  // The use of n, zero when n was absent.
  NodeUse& operator[](const JtkHierarchy* n) {
    if (4 * (used_ + 1) > 3 * slots_.size()) grow();
    Slot& s = slots_[slot(key(n))];
    if (!s.number) {
      s.number = key(n);
      s.use = NodeUse();
      ++used_;
    }
    return s.use;
  }

 private:
  struct Slot {
    uint32_t number = 0;  // the node's creation number, 0: free
    NodeUse use;          // its use
  };
  static uint32_t key(const JtkHierarchy* n) { return static_cast<uint32_t>(n->getNumber()); }
  size_t slot(uint32_t number) const {
    uint64_t h = number * 0x9e3779b97f4a7c15ull;
    size_t i = static_cast<size_t>(h >> 32) & (slots_.size() - 1);
    while (slots_[i].number && slots_[i].number != number) i = (i + 1) & (slots_.size() - 1);
    return i;
  }
  void grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.number) slots_[slot(s.number)] = s;
  }
  std::vector<Slot> slots_;  // power-of-two count
  size_t used_ = 0;          // slots in use
};

class FileBuilder {
 public:
  FileBuilder(const PlanView& plan, const std::string& path, JtWriteResult& result)
      : plan_(plan), path_(path), name_(baseName(path)), result_(result) {}

  // Builds the graph elements and the property entries of the file whose
  // top node is top.
  bool build(JtkHierarchy* top, bool keepTopTransform);
  // The LSG payload, streamed: graph elements, property atoms, property table.
  void writeLsg(JtDeflateStream& z);
  const std::vector<ShapeJob>& shapes() const { return shapes_; }
  const std::vector<MetaJob>& metas() const { return metas_; }
  const std::vector<BrepJob>& breps() const { return breps_; }
  Guid lsgGuid() const { return segmentGuid(name_, 0); }

 private:
  void count(const JtkHierarchy* n, bool direct, int depth);
  int32_t newSlot() { return elements_.newSlot(); }
  void putElement(int32_t id, const Bytes& header, const Bytes& data);
  template <class F>
  void forEachProp(const PropEntry& e, F f) const;
  void setElement(int32_t id, uint32_t typeFirst, bool guid38fb, uint8_t base, const Bytes& data);
  void setElement(int32_t id, const TypeGuid& type, uint8_t base, const Bytes& data);
  int32_t shapeNode(const JtkShape* s, const ShapeStats& st, const Guid& segment, int32_t segmentType);
  void reportLeftOut(JtkPart* part);
  int32_t directRef(JtkHierarchy* n);
  int32_t content(JtkHierarchy* n);
  bool inlineWithTransform(const JtkHierarchy* n) const;
  void attributesOf(JtkHierarchy* n, bool withTransform, std::vector<int32_t>& ids);
  int32_t transformElement(const JtkTransform* t);
  void instanceElement(int32_t id, const std::vector<int32_t>& attributes, int32_t child);
  int32_t materialElement(const JtkMaterial* m);
  void overrideMaterials(const JtkHierarchy* top);
  int32_t partitionElement(JtkHierarchy* n, const std::string& fileName, bool withTransform,
                           const std::vector<int32_t>& children, const float* box, double area, int vertices,
                           int nodes, int triangles);
  int32_t partContent(JtkPart* part, bool withTransform);
  void nameAndUnits(int32_t id, const JtkHierarchy* n);
  void massProps(int32_t id, const JtkHierarchy* n);
  void layerData(int32_t id, const JtkHierarchy* n, MetaJob& meta, bool layersInMeta);
  void addMeta(int32_t id, MetaJob& meta);
  // The builder's copy of a text, kept (once per distinct text) until the
  // builder goes.
  const std::string* storedText(const std::string& text) { return &*texts_.insert(text).first; }
  // A text property whose value is the builder's copy of text.
  void addTextProp(int32_t object, const char* key, const std::string& text) {
    addProp(object, key, textValue(storedText(text)));
  }
  void addProp(int32_t object, const char* key, const PropValue& v) {
    singles_.push_back(SingleProp{storedText(key), v});
    PropEntry e;
    e.object = object;
    e.source = &singles_.back();
    props_.push_back(e);
  }
  // The late-loaded property key of object that links it to the segment
  // guid of the given segment type.
  void addLateProp(int32_t object, const char* key, const Guid& guid, int32_t segmentType) {
    PropValue late;
    late.kind = PropValue::LATE;
    late.guid = &lateGuids_.emplace_back(guid);
    late.i = segmentType;
    addProp(object, key, late);
  }
  void addNodeProps(int32_t object, const JtkHierarchy* n, bool withName);
  void subtreeBox(const JtkHierarchy* n, const float* m, float* box, double& area, int& vertices,
                  int& nodes, int& triangles, int depth);
  void addPartShapes(const JtkPart* p, const float* m, float* box, double& area, int& vertices, int& triangles);
  const ShapeStats& statsOf(const JtkShape* s);
  void fault(int code, int severity, const std::string& msg, JtkEntity* e) {
    result_.faults.push_back(JtWriteFault{code, severity, msg, path_, e});
  }

  const PlanView& plan_;
  std::string path_;   // full path of the file
  std::string name_;   // file name without directory
  JtWriteResult& result_;
  const JtkHierarchy* top_ = nullptr;   // top node of the file
  bool keepTopTransform_ = true;        // the top node keeps its transform
  NodeUses uses_;                                 // appearances and content of each node
  std::set<const JtkHierarchy*> inProgress_;    // nodes being emitted (cycle guard)
  std::set<const JtkHierarchy*> boxStack_;      // nodes on the box walk (cycle guard)
  std::map<const JtkMaterial*, int32_t> materialIds_;  // material attribute elements
  std::map<const JtkShape*, size_t> shapeIndex_;       // shape -> index in shapes_
  JtElementStore elements_;            // element bytes by id
  std::deque<PropEntry> props_;        // properties in emission order (no copies as it grows)
  std::deque<SingleProp> singles_;     // the single properties of props_ (they stay in place as it grows)
  std::deque<Guid> lateGuids_;         // segment GUIDs of late-loaded properties
  std::unordered_set<std::string> texts_;  // texts of properties that the scene does not hold
  std::vector<ShapeJob> shapes_;       // shape LOD segments
  std::vector<const JtkShape*> partShapes_;  // the shapes of the part at hand (partShapes)
  std::vector<MetaJob> metas_;         // meta data segments
  std::vector<BrepJob> breps_;         // JT B-rep, wireframe and PMI segments
  void brepSegments(int32_t id, JtkPart* part);
  void pmiSegment(int32_t id, JtkUnitHierarchy* node);
  int pmiSegments_ = 0;                // PMI segments so far
  LayerTexts layerTexts_;              // layers and filters of the nodes
  int segmentOrdinal_ = 1;             // next segment place (0 is the LSG)
};

// The properties of node n on element object: its name first when asked,
// then its own (forEachNodeProperty), as one entry.
void FileBuilder::addNodeProps(int32_t object, const JtkHierarchy* n, bool withName) {
  withName = withName && !n->name().isEmpty();
  if (!withName && !hasNodeProperty(n)) return;
  PropEntry e;
  e.object = object;
  e.kind = withName ? PropEntry::NODE_WITH_NAME : PropEntry::NODE;
  e.source = n;
  props_.push_back(e);
}

// Calls f(key, value) for every property entry e stands for.
template <class F>
void FileBuilder::forEachProp(const PropEntry& e, F f) const {
  if (e.kind == PropEntry::SINGLE) {
    const SingleProp* single = static_cast<const SingleProp*>(e.source);
    f(*single->key, single->value);
    return;
  }
  const JtkHierarchy* n = static_cast<const JtkHierarchy*>(e.source);
  static const std::string kNameKey = "JT_PROP_NAME";
  if (e.kind == PropEntry::NODE_WITH_NAME) f(kNameKey, textValue(&n->name().str()));
  forEachNodeProperty(n, f);
}

void FileBuilder::count(const JtkHierarchy* n, bool direct, int depth) {
  if (!n || plan_.omitted.count(n)) return;
  if (depth > 10000 || inProgress_.count(n)) {
    fault(JtkFAULT_WRITE_FAILED, JtkFAULT_ERROR, "node hierarchy holds a cycle", const_cast<JtkHierarchy*>(n));
    return;
  }
  NodeUse& use = uses_[n];
  const int seen = use.refs;
  if (use.refs < UINT16_MAX) use.refs++;
  if (direct && use.directs < UINT16_MAX) use.directs++;
  if (seen > 0) return;
  if (n != top_ && plan_.shatterPaths.count(n)) return;  // content lives in another file
  inProgress_.insert(n);
  if (const JtkInstance* in = dynamic_cast<const JtkInstance*>(n)) {
    count(in->getOriginal(), false, depth + 1);
  } else {
    for (int i = 0; i < n->numChildren(); ++i) count(n->getChild(i), true, depth + 1);
  }
  inProgress_.erase(n);
}

bool FileBuilder::inlineWithTransform(const JtkHierarchy* n) const {
  const NodeUse* use = uses_.find(n);
  return use && use->refs == 1 && use->directs == 1;
}

// Element id: its length, the header (type GUID, base type, id) and data.
void FileBuilder::putElement(int32_t id, const Bytes& header, const Bytes& data) {
  uint8_t* p = elements_.place(id, 4 + header.size() + data.size());
  const uint32_t length = static_cast<uint32_t>(header.size() + data.size());
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(length >> (8 * i));
  std::memcpy(p + 4, header.data().data(), header.size());
  if (data.size() > 0) std::memcpy(p + 4 + header.size(), data.data().data(), data.size());
}

void FileBuilder::setElement(int32_t id, uint32_t typeFirst, bool guid38fb, uint8_t base, const Bytes& data) {
  Bytes h;
  if (guid38fb) typeGuid38fb(h, typeFirst);
  else typeGuid2ac8(h, typeFirst);
  h.u8(base);
  h.i32(id);
  putElement(id, h, data);
}

void FileBuilder::setElement(int32_t id, const TypeGuid& type, uint8_t base, const Bytes& data) {
  Bytes h;
  typeGuid(h, type);
  h.u8(base);
  h.i32(id);
  putElement(id, h, data);
}

// The two elements a placement adds are kept in a compact form and made
// when the LSG is written: a transform as its object, an instance node as
// its attributes and child.
enum ElementForm : uint8_t { kTransformForm = 2, kInstanceForm = 3 };

// A geometric transform attribute element: the elements that differ from
// the identity, flagged in a mask.
void putTransformElement(Bytes& out, int32_t id, const JtkTransform* t) {
  const float* m = t->elements();
  uint16_t mask = 0;
  for (int i = 0; i < 16; ++i)
    if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) mask = static_cast<uint16_t>(mask | (0x8000u >> i));
  int count = 0;
  for (int i = 0; i < 16; ++i)
    if (mask & (0x8000u >> i)) ++count;
  out.i32(16 + 1 + 4 + 7 + 4 * count);
  typeGuid2ac8(out, kTransformGuid);
  out.u8(3);
  out.i32(id);
  out.u8(0);   // state flags
  out.u32(0);  // field-inhibit flags
  out.u16(mask);
  for (int i = 0; i < 16; ++i)
    if (mask & (0x8000u >> i)) out.f32(m[i]);
}

// An instance node element: base node data with its attributes, then the
// node it places.
void putInstanceElement(Bytes& out, int32_t id, const int32_t* attributes, int count, int32_t child) {
  out.i32(16 + 1 + 4 + 4 + 4 + 4 * count + 4);
  typeGuid2ac8(out, kInstanceGuid);
  out.u8(0);
  out.i32(id);
  out.u32(0);  // node flags
  out.i32(count);
  for (int k = 0; k < count; ++k) out.i32(attributes[k]);
  out.i32(child);
}

int32_t FileBuilder::transformElement(const JtkTransform* t) {
  int32_t id = newSlot();
  JtElementStore::Slot& slot = elements_.slot(id);
  slot.kind = kTransformForm;
  slot.object = t;
  return id;
}

void FileBuilder::instanceElement(int32_t id, const std::vector<int32_t>& attributes, int32_t child) {
  JtElementStore::Slot& slot = elements_.slot(id);
  if (attributes.size() > 2) {
    Bytes e;
    putInstanceElement(e, id, attributes.data(), static_cast<int>(attributes.size()), child);
    std::memcpy(elements_.place(id, e.size()), e.data().data(), e.size());
    return;
  }
  slot.kind = kInstanceForm;
  slot.count = static_cast<uint8_t>(attributes.size());
  slot.word = child;
  for (size_t k = 0; k < attributes.size(); ++k) slot.words[k] = attributes[k];
}

// Material attribute element. The data flags keep the pattern bits (0x000F)
// clear, so every colour is written as four floats and readers that differ
// on those bits agree; the blend factors are source alpha and one minus
// source alpha, and blending is switched on when the diffuse alpha says the
// material is see-through. Shininess is kept to the format's 1 to 128.
int32_t FileBuilder::materialElement(const JtkMaterial* m) {
  auto it = materialIds_.find(m);
  if (it != materialIds_.end()) return it->second;
  int32_t id = newSlot();
  materialIds_[m] = id;
  float ambient[4], diffuse[4], specular[4], emission[4];
  m->getAmbientColor(ambient);
  m->getDiffuseColor(diffuse);
  m->getSpecularColor(specular);
  m->getEmissionColor(emission);
  uint16_t flags = static_cast<uint16_t>((6u << 6) | (7u << 11));
  if (diffuse[3] < 1.0f) flags = static_cast<uint16_t>(flags | 0x0010u);
  Bytes d;
  d.u8(0);   // state flags
  d.u32(0);  // field-inhibit flags
  d.u16(flags);
  for (const float* c : {ambient, diffuse, specular, emission})
    for (int i = 0; i < 4; ++i) d.f32(std::isfinite(c[i]) ? std::min(1.0f, std::max(0.0f, c[i])) : 0.0f);
  float shine = m->getShininess();
  d.f32(std::isfinite(shine) ? std::min(128.0f, std::max(1.0f, shine)) : 1.0f);
  setElement(id, kMaterialGuid, false, 3, d);
  if (!m->getName().isEmpty()) addProp(id, "JT_PROP_NAME", textValue(&m->getName().str()));
  return id;
}

void FileBuilder::attributesOf(JtkHierarchy* n, bool withTransform, std::vector<int32_t>& ids) {
  if (withTransform && n->getTransform() && !n->getTransform()->isIdentity())
    ids.push_back(transformElement(n->getTransform()));
  if (n->getMaterial()) ids.push_back(materialElement(n->getMaterial()));
}

void putBaseNode(Bytes& d, const std::vector<int32_t>& attributes) {
  d.u32(0);  // node flags
  d.i32(static_cast<int32_t>(attributes.size()));
  for (int32_t a : attributes) d.i32(a);
}

void putGroupNode(Bytes& d, const std::vector<int32_t>& attributes, const std::vector<int32_t>& children) {
  putBaseNode(d, attributes);
  d.i32(static_cast<int32_t>(children.size()));
  for (int32_t c : children) d.i32(c);
}

void putBox(Bytes& d, const float* box) {
  for (int i = 0; i < 6; ++i) d.f32(box[i]);
}

void putRanges(Bytes& d, int vertices, int nodes, int polygons) {
  d.i32(vertices);
  d.i32(vertices);
  d.i32(nodes);
  d.i32(nodes);
  d.i32(polygons);
  d.i32(polygons);
}

const ShapeStats& FileBuilder::statsOf(const JtkShape* s) {
  auto it = plan_.stats->find(s);
  if (it == plan_.stats->end()) it = plan_.stats->emplace(s, shapeStats(s)).first;
  return it->second;
}

void multiply(const float* a, const float* b, float* out) {  // out = a * b, row vectors
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
  std::memcpy(out, r, sizeof r);
}

void growBox(float* box, const float* shapeBox, const float* m) {
  for (int c = 0; c < 8; ++c) {
    float p[3] = {shapeBox[(c & 1) ? 3 : 0], shapeBox[(c & 2) ? 4 : 1], shapeBox[(c & 4) ? 5 : 2]};
    for (int j = 0; j < 3; ++j) {
      float v = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
      box[j] = std::min(box[j], v);
      box[3 + j] = std::max(box[3 + j], v);
    }
  }
}

// Box, area and counts of everything below n, in the coordinates of m.
void FileBuilder::subtreeBox(const JtkHierarchy* n, const float* m, float* box, double& area, int& vertices,
                             int& nodes, int& triangles, int depth) {
  if (!n || depth > 10000 || plan_.omitted.count(n) || boxStack_.count(n)) return;
  struct Guard {  // keeps n on the walk's stack while its subtree is walked
    std::set<const JtkHierarchy*>& s;
    const JtkHierarchy* n;
    ~Guard() { s.erase(n); }
  } guard{boxStack_, n};
  boxStack_.insert(n);
  ++nodes;
  if (const JtkInstance* in = dynamic_cast<const JtkInstance*>(n)) {
    const JtkHierarchy* o = in->getOriginal();
    float local[16];
    if (in->getTransform()) multiply(in->getTransform()->elements(), m, local);
    else std::memcpy(local, m, sizeof local);
    if (o) {
      // The original is placed by the instance, not by its own transform.
      for (int i = 0; i < o->numChildren(); ++i) {
        const JtkHierarchy* c = o->getChild(i);
        float cm[16];
        if (c->getTransform()) multiply(c->getTransform()->elements(), local, cm);
        else std::memcpy(cm, local, sizeof cm);
        subtreeBox(c, cm, box, area, vertices, nodes, triangles, depth + 1);
      }
      if (const JtkPart* p = dynamic_cast<const JtkPart*>(o))
        addPartShapes(p, local, box, area, vertices, triangles);
    }
    return;
  }
  for (int i = 0; i < n->numChildren(); ++i) {
    const JtkHierarchy* c = n->getChild(i);
    float cm[16];
    if (c->getTransform() && !dynamic_cast<const JtkInstance*>(c)) multiply(c->getTransform()->elements(), m, cm);
    else std::memcpy(cm, m, sizeof cm);
    subtreeBox(c, cm, box, area, vertices, nodes, triangles, depth + 1);
  }
  if (const JtkPart* p = dynamic_cast<const JtkPart*>(n)) addPartShapes(p, m, box, area, vertices, triangles);
}

// Adds the shapes of part p, placed by m, to a box, area and counts.
void FileBuilder::addPartShapes(const JtkPart* p, const float* m, float* box, double& area, int& vertices,
                                int& triangles) {
  partShapes(plan_, p, partShapes_);
  for (const JtkShape* s : partShapes_) {
    const ShapeStats& st = statsOf(s);
    growBox(box, st.box, m);
    area += st.area;
    vertices += st.vertices;
    triangles += st.triangles;
  }
}

// Partition node data after the group node: flags (bit 0: the untransformed
// box follows), file name, box, area, count ranges, untransformed box.
void putPartitionData(Bytes& d, const std::string& fileName, const float* box, const float* untransformed,
                      double area, int vertices, int nodes, int triangles) {
  d.i32(1);
  d.mbString(JtkString(fileName));
  putBox(d, box);
  d.f32(static_cast<float>(area));
  putRanges(d, vertices, nodes, triangles);
  putBox(d, untransformed);
}

// box moved by transform t (row vectors); box itself when t is null or the
// box is empty (all zero).
void placedBox(const float* box, const JtkTransform* t, float* out) {
  bool empty = std::all_of(box, box + 6, [](float v) { return v == 0.0f; });
  if (!t || t->isIdentity() || empty) {
    std::memcpy(out, box, 6 * sizeof(float));
    return;
  }
  for (int i = 0; i < 3; ++i) {
    out[i] = std::numeric_limits<float>::max();
    out[3 + i] = -std::numeric_limits<float>::max();
  }
  growBox(out, box, t->elements());
}

int32_t FileBuilder::partitionElement(JtkHierarchy* n, const std::string& fileName, bool withTransform,
                                      const std::vector<int32_t>& children, const float* box, double area,
                                      int vertices, int nodes, int triangles) {
  int32_t id = newSlot();
  std::vector<int32_t> attributes;
  if (n) attributesOf(n, withTransform, attributes);
  // The box as placed by the node's own transform; the untransformed box
  // (flag bit 0) lets a reader place the partition's content more than once.
  float placed[6];
  placedBox(box, withTransform && n ? n->getTransform() : nullptr, placed);
  Bytes d;
  putGroupNode(d, attributes, children);
  putPartitionData(d, fileName, placed, box, area, vertices, nodes, triangles);
  setElement(id, kPartitionGuid, false, 1, d);
  return id;
}

void FileBuilder::nameAndUnits(int32_t id, const JtkHierarchy* n) {
  if (!n->name().isEmpty()) addProp(id, "JT_PROP_NAME", textValue(&n->name().str()));
  // A units property of the node's own replaces the one made from its code.
  for (const JtkProperty* p : n->properties())
    if (p->getKey().str() == "JT_PROP_MEASUREMENT_UNITS" && !dynamic_cast<const JtkPart*>(n)) return;
  if (const JtkUnitHierarchy* u = dynamic_cast<const JtkUnitHierarchy*>(n)) {
    int code = 0;
    if (u->getUnits(code) && jtkUnitsName(code))
      addTextProp(id, "JT_PROP_MEASUREMENT_UNITS", jtkUnitsName(code));
  }
  massProps(id, n);
}

// The mass values set on a node with units, and with them its mass unit
// code, as float and integer property atoms (nothing for a node without mass
// values).
void FileBuilder::massProps(int32_t id, const JtkHierarchy* n) {
  const JtkUnitHierarchy* u = dynamic_cast<const JtkUnitHierarchy*>(n);
  if (!u) return;
  const JtkUnitHierarchy::MassValues* m = u->massValues();
  if (!m) return;
  if (u->hasMassUnits()) {
    PropValue v;
    v.kind = PropValue::INT;
    v.i = u->getMassUnits();
    addProp(id, "JT_PROP_MASS_UNITS", v);
  }
  auto put = [&](const char* key, double value) {
    PropValue v;
    v.kind = PropValue::FLOAT;
    v.f = static_cast<float>(value);
    addProp(id, key, v);
  };
  if (m->hasVolume) put("JT_PROP_VOLUME", m->volume);
  if (m->hasArea) put("JT_PROP_AREA", m->area);
  if (m->hasCog) {
    put("JT_PROP_CG_X", m->cog[0]);
    put("JT_PROP_CG_Y", m->cog[1]);
    put("JT_PROP_CG_Z", m->cog[2]);
  }
  if (m->hasMass) put("JT_PROP_MASS", m->mass);
  if (m->hasDensity) put("JT_PROP_DENSITY", m->density);
}

// ---------------------------------------------------- shape node elements ---

// Base shape data (node, boxes, area, count ranges, size, compression level).
void putBaseShape(Bytes& d, const std::vector<int32_t>& attributes, const ShapeStats& st) {
  putBaseNode(d, attributes);
  putBox(d, st.box);     // transformed box: the shape node carries no transform of its own
  putBox(d, st.box);     // untransformed box
  d.f32(static_cast<float>(st.area));
  putRanges(d, st.vertices, 1, st.triangles);
  d.i32(0);              // size of the LOD element: unknown
  d.f32(0.0f);           // compression level: lossless
}

// Vertex shape data: base shape data, the three bindings and lossless
// quantisation.
void putVertexShape(Bytes& d, const std::vector<int32_t>& attributes, const ShapeStats& st) {
  putBaseShape(d, attributes, st);
  d.i32(st.normals ? 1 : 0);  // normal binding: per vertex
  d.i32(0);                   // texture coordinate binding
  d.i32(st.colours ? 1 : 0);  // colour binding: per vertex
  for (int q = 0; q < 4; ++q) d.u8(0);
}

// The LSG node of one shape, linked to its LOD segment.
int32_t FileBuilder::shapeNode(const JtkShape* s, const ShapeStats& st, const Guid& segment, int32_t segmentType) {
  int32_t sid = newSlot();
  std::vector<int32_t> sattr;
  if (s->getMaterial()) sattr.push_back(materialElement(s->getMaterial()));
  Bytes d;
  switch (st.form) {
    case ShapeForm::Polylines:
      putVertexShape(d, sattr, st);
      d.f32(1.0f);  // area factor
      setElement(sid, kPolylineSetGuid, false, 2, d);
      addTextProp(sid, "JT_PROP_SHAPE_DATA_TYPE", "Wire");
      break;
    case ShapeForm::Points:
      putVertexShape(d, sattr, st);
      d.f32(1.0f);  // area factor
      setElement(sid, kPointSetGuid, 2, d);
      break;
    case ShapeForm::Primitives:
      putBaseShape(d, sattr, st);
      d.i32(0);                   // texture coordinate binding
      d.i32(st.colours ? 1 : 0);  // colour binding: colours in the records
      d.u8(0);                    // bits per vertex: lossless
      d.u8(0);                    // bits per colour
      d.i16(0);                   // version 0: no texture generation type
      setElement(sid, kPrimitiveSetGuid, 2, d);
      break;
    default:
      putVertexShape(d, sattr, st);
      setElement(sid, kTriStripGuid, false, 2, d);
      break;
  }
  addLateProp(sid, "JT_LLPROP_SHAPEIMPL", segment, segmentType);
  return sid;
}

// Information faults for what a part holds that the writer leaves out, so
// that nothing is left out silently.
void FileBuilder::reportLeftOut(JtkPart* part) {
  auto info = [&](const std::string& what) { fault(JtkFAULT_SHAPE_NOT_WRITTEN, JtkFAULT_INFO, what, part); };
  for (int lod = 1; lod <= 9; ++lod)
    if (part->numShapes(lod) > 0)
        info(std::to_string(part->numShapes(lod)) + " shapes of level of detail " + std::to_string(lod) +
           " left out: only level 0 is written");
  for (int i = 0; i < part->numShapes(); ++i) {
    const JtkShape* s = part->getShape(i);
    if (!s) continue;
    ShapeForm form = shapeForm(s);
    if (form == ShapeForm::None) {
      info("shape of kind " + std::to_string(s->typeID()) + " left out: the writer has no element for it");
      continue;
    }
    if (!writableShape(s)) {
      info("shape without vertices left out");
      continue;
    }
    if (!s->texCoords().empty()) info("texture coordinates of a shape left out");
    if (s->numTexImages() > 0) info("texture images of a shape left out");
    if (s->getLineStyle() != 0 || s->getLineWidth() != 0.0f) info("line style of a shape left out");
    if (form == ShapeForm::Polylines || form == ShapeForm::Points) {
      if (s->hasNormals()) info("normals of a line-strip or point set left out");
    }
  }
}

int32_t FileBuilder::partContent(JtkPart* part, bool withTransform) {
  int32_t id = newSlot();
  uses_[part].content = id;
  std::vector<int32_t> attributes;
  attributesOf(part, withTransform, attributes);
  std::vector<int32_t> children;
  std::vector<const JtkShape*> shapes;
  partShapes(plan_, part, shapes);
  reportLeftOut(part);
  if (!shapes.empty()) {
    int32_t lodId = newSlot();
    int32_t groupId = newSlot();
    children.push_back(lodId);
    std::vector<int32_t> shapeIds;
    float box[6] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const JtkShape* s : shapes) {
      const ShapeStats& st = statsOf(s);
      for (int j = 0; j < 3; ++j) {
        box[j] = std::min(box[j], st.box[j]);
        box[3 + j] = std::max(box[3 + j], st.box[3 + j]);
      }
      auto si = shapeIndex_.find(s);
      int32_t segmentType = st.form == ShapeForm::Primitives ? 6 : 7;
      if (si == shapeIndex_.end()) {
        si = shapeIndex_.emplace(s, shapes_.size()).first;
        shapes_.push_back(ShapeJob{segmentGuid(name_, segmentOrdinal_++), s, st, segmentType});
      }
      shapeIds.push_back(shapeNode(s, st, shapes_[si->second].guid, segmentType));
    }
    Bytes g;
    putGroupNode(g, {}, shapeIds);
    setElement(groupId, kGroupGuid, false, 1, g);
    Bytes r;
    putGroupNode(r, {}, {groupId});
    r.i32(0);  // LOD reserved vector: empty
    r.i32(0);  // LOD reserved
    r.i32(0);  // range limits: none for a single level
    r.f32((box[0] + box[3]) / 2);
    r.f32((box[1] + box[4]) / 2);
    r.f32((box[2] + box[5]) / 2);
    setElement(lodId, kRangeLodGuid, false, 1, r);
  }
  Bytes d;
  putGroupNode(d, attributes, children);
  d.i16(1);  // meta data node version
  d.i16(1);  // part node version
  d.i32(0);  // reserved
  setElement(id, kPartGuid, true, 1, d);
  nameAndUnits(id, part);
  brepSegments(id, part);
  pmiSegment(id, part);
  // The part's own properties and layers go to a meta data segment of their own.
  MetaJob meta;
  for (const JtkProperty* p : part->properties()) {
    if (p->getKey().isEmpty()) continue;
    // A later property of the same key replaces the earlier in its place.
    bool replaced = false;
    for (const JtkProperty*& held : meta.props)
      if (held->getKey() == p->getKey()) { held = p; replaced = true; }
    if (!replaced) meta.props.push_back(p);
  }
  layerData(id, part, meta, true);
  addMeta(id, meta);
  return id;
}

// The layers of node n (element id): "LAYER::" as a string property, or in
// meta when layersInMeta; its layer filters in meta.
void FileBuilder::layerData(int32_t id, const JtkHierarchy* n, MetaJob& meta, bool layersInMeta) {
  auto layers = layerTexts_.layers.find(n);
  if (layers != layerTexts_.layers.end()) {
    if (layersInMeta)
      meta.texts.emplace_back("LAYER::", layers->second);
    else
      addTextProp(id, "LAYER::", layers->second);
  }
  auto filters = layerTexts_.filters.find(n);
  if (filters != layerTexts_.filters.end())
    meta.texts.insert(meta.texts.end(), filters->second.begin(), filters->second.end());
}

// A meta data segment for element id, linked by JT_LLPROP_METADATA; nothing
// when meta holds nothing.
void FileBuilder::addMeta(int32_t id, MetaJob& meta) {
  if (meta.props.empty() && meta.texts.empty()) return;
  meta.guid = segmentGuid(name_, 1000000 + static_cast<int>(metas_.size()));
  addLateProp(id, "JT_LLPROP_METADATA", meta.guid, 4);
  metas_.push_back(std::move(meta));
}

int32_t FileBuilder::content(JtkHierarchy* n) {
  if (!n) return 0;
  if (const NodeUse* known = uses_.find(n))
    if (known->content != 0) return known->content;
  if (plan_.omitted.count(n) || inProgress_.count(n)) return 0;
  bool withTransform = (n == top_) ? keepTopTransform_ : inlineWithTransform(n);
  inProgress_.insert(n);
  int32_t id = 0;
  auto shatter = plan_.shatterPaths.find(n);
  if (n != top_ && shatter != plan_.shatterPaths.end()) {
    // A node in a file of its own: a partition node naming that file.
    std::string dir = dirName(path_);
    std::string ref = shatter->second;
    if (dir != "." && ref.compare(0, dir.size() + 1, dir + "/") == 0) ref = ref.substr(dir.size() + 1);
    float box[6] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    double area = 0;
    int vertices = 0, nodes = 0, triangles = 0;
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    subtreeBox(n, identity, box, area, vertices, nodes, triangles, 0);
    if (vertices == 0) std::fill(box, box + 6, 0.0f);
    id = partitionElement(n, ref, withTransform, {}, box, area, vertices, nodes, triangles);
    uses_[n].content = id;
    nameAndUnits(id, n);
  } else if (JtkInstance* in = dynamic_cast<JtkInstance*>(n)) {
    int32_t child = in->getOriginal() ? content(in->getOriginal()) : 0;
    if (child != 0) {
      id = newSlot();
      uses_[n].content = id;
      std::vector<int32_t> attributes;
      attributesOf(n, withTransform, attributes);
      instanceElement(id, attributes, child);
      addNodeProps(id, n, true);
      MetaJob meta;
      layerData(id, n, meta, false);
      addMeta(id, meta);
    }
  } else if (JtkPart* part = dynamic_cast<JtkPart*>(n)) {
    id = partContent(part, withTransform);
  } else {
    id = newSlot();
    uses_[n].content = id;
    std::vector<int32_t> attributes;
    attributesOf(n, withTransform, attributes);
    std::vector<int32_t> children;
    for (int i = 0; i < n->numChildren(); ++i) {
      int32_t c = directRef(n->getChild(i));
      if (c != 0) children.push_back(c);
    }
    Bytes d;
    putGroupNode(d, attributes, children);
    d.i16(1);  // meta data node version
    setElement(id, kMetaDataNodeGuid, true, 1, d);
    nameAndUnits(id, n);
    addNodeProps(id, n, false);
    if (auto* unit = dynamic_cast<JtkUnitHierarchy*>(n)) pmiSegment(id, unit);
    MetaJob meta;
    layerData(id, n, meta, false);
    addMeta(id, meta);
  }
  inProgress_.erase(n);
  return id;
}

// A child slot: the node itself when it appears once, else an instance node
// carrying its placement and naming its shared content.
int32_t FileBuilder::directRef(JtkHierarchy* n) {
  if (!n || plan_.omitted.count(n)) return 0;
  if (inlineWithTransform(n) || dynamic_cast<JtkInstance*>(n)) return content(n);
  int32_t c = content(n);
  if (c == 0) return 0;
  int32_t id = newSlot();
  std::vector<int32_t> attributes;
  if (n->getTransform() && !n->getTransform()->isIdentity()) attributes.push_back(transformElement(n->getTransform()));
  instanceElement(id, attributes, c);
  return id;
}

bool FileBuilder::build(JtkHierarchy* top, bool keepTopTransform) {
  top_ = top;
  keepTopTransform_ = keepTopTransform;
  layerTexts_ = collectLayerTexts();
  count(top, true, 0);
  inProgress_.clear();
  for (const auto& f : result_.faults)
    if (f.severity == JtkFAULT_ERROR) return false;
  // The file's own partition node comes first; its child is the top node.
  int32_t rootId = newSlot();
  int32_t topId = content(top);
  float box[6] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  double area = 0;
  int vertices = 0, nodes = 0, triangles = 0;
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const JtkTransform* topTransform = nullptr;
  if (keepTopTransform && top->getTransform() && !dynamic_cast<JtkInstance*>(top)) topTransform = top->getTransform();
  if (topId != 0)
    subtreeBox(top, identity, box, area, vertices, nodes, triangles, 0);
  if (vertices == 0) std::fill(box, box + 6, 0.0f);
  {
    float placed[6];
    placedBox(box, topTransform, placed);
    std::vector<int32_t> children;
    if (topId != 0) children.push_back(topId);
    Bytes d;
    putGroupNode(d, {}, children);
    putPartitionData(d, name_, placed, box, area, vertices, nodes, triangles);
    setElement(rootId, kPartitionGuid, false, 1, d);
  }
  overrideMaterials(top);
  return true;
}

// The override materials of the file's top node: each a material attribute
// element of its own that no node lists (so a reader that does not look for
// them shows the scene unchanged), with the string property
// "MATERIAL_OVERRIDE_PATH" naming the nodes of its path below the top node,
// their names joined by "/" (empty for the top node itself).
void FileBuilder::overrideMaterials(const JtkHierarchy* top) {
  for (int i = 0; i < top->numOverrideMaterials(); ++i) {
    const JtkMaterial* m = top->getOverrideMaterial(i);
    if (!m) continue;
    std::string path;
    for (const JtkHierarchy* n : m->overridePath()) {
      if (!path.empty()) path += "/";
      if (n) path += n->name().str();
    }
    addTextProp(materialElement(m), "MATERIAL_OVERRIDE_PATH", path);
  }
}

void FileBuilder::writeLsg(JtDeflateStream& z) {
  Bytes out;  // bytes made here, handed to the stream in pieces
  auto flushOut = [&](bool always) {
    if (always || out.size() >= JtDeflateStream::kBlock) {
      z.put(out);
      out.clear();
    }
  };
  // Graph elements, end marker.
  elements_.forEach([&](int32_t id, const JtElementStore::Slot& slot) {
    if (slot.kind == JtElementStore::kBytes) {
      flushOut(true);
      z.put(slot.bytes, JtElementStore::size(slot));
    } else if (slot.kind == kTransformForm) {
      putTransformElement(out, id, static_cast<const JtkTransform*>(slot.object));
    } else if (slot.kind == kInstanceForm) {
      putInstanceElement(out, id, slot.words, slot.count, slot.word);
    }
    flushOut(false);
  });
  endMarker(out);
  // Property atoms: keys and text values shared when equal, every other
  // value an atom of its own.
  int32_t nextId = elements_.count() + 1;
  std::unordered_map<std::string_view, int32_t> textAtoms;
  auto textAtom = [&](const std::string& s) -> int32_t {
    auto it = textAtoms.find(s);
    if (it != textAtoms.end()) return it->second;
    int32_t id = nextId++;
    textAtoms.emplace(s, id);
    Bytes d;
    d.u32(0x40000000u);
    d.mbString(JtkString(s));
    out.i32(static_cast<int32_t>(16 + 1 + 4 + d.size()));
    typeGuid2ac8(out, kStringPropGuid);
    out.u8(5);
    out.i32(id);
    out.append(d);
    flushOut(false);
    return id;
  };
  // Atoms of the values that are not texts, in entry order, and where each
  // entry that has such values starts among them (entry index, first atom).
  std::vector<int32_t> valueAtoms;
  std::vector<std::pair<size_t, size_t>> valueStarts;
  for (size_t k = 0; k < props_.size(); ++k) {
    const PropEntry& e = props_[k];
    const size_t first = valueAtoms.size();
    forEachProp(e, [&](const std::string& key, const PropValue& v) {
      textAtom(key);
      if (v.kind == PropValue::TEXT) {
        textAtom(*v.text);
        return;
      }
      const int32_t value = nextId++;
      valueAtoms.push_back(value);
      Bytes d;
      d.u32(0x40000000u);
      uint32_t guidFirst = kIntPropGuid;
      uint8_t base = 5;
      if (v.kind == PropValue::INT) {
        d.i32(v.i);
      } else if (v.kind == PropValue::FLOAT) {
        guidFirst = kFloatPropGuid;
        d.f32(v.f);
      } else {
        base = 8;
        d.raw(v.guid->bytes, 16);
        d.i32(v.i);
      }
      out.i32(static_cast<int32_t>(16 + 1 + 4 + d.size()));
      if (v.kind == PropValue::LATE) typeGuidLateLoaded(out);
      else typeGuid2ac8(out, guidFirst);
      out.u8(base);
      out.i32(value);
      out.append(d);
      flushOut(false);
    });
    if (valueAtoms.size() > first) valueStarts.emplace_back(k, first);
  }
  endMarker(out);
  // The property table: objects in ascending id, each with its properties in
  // the order they were added.
  std::vector<uint32_t> order(props_.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<uint32_t>(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return props_[a].object < props_[b].object; });
  int32_t objects = 0;
  for (size_t k = 0; k < order.size(); ++k)
    if (k == 0 || props_[order[k]].object != props_[order[k - 1]].object) ++objects;
  out.i16(1);
  out.i32(objects);
  for (size_t k = 0; k < order.size(); ++k) {
    const PropEntry& e = props_[order[k]];
    if (k == 0 || e.object != props_[order[k - 1]].object) out.i32(e.object);
    size_t valueAtom = 0;
    auto start = std::lower_bound(valueStarts.begin(), valueStarts.end(), std::make_pair(size_t{order[k]}, size_t{0}));
    if (start != valueStarts.end() && start->first == order[k]) valueAtom = start->second;
    forEachProp(e, [&](const std::string& key, const PropValue& v) {
      out.i32(textAtoms.find(key)->second);
      out.i32(v.kind == PropValue::TEXT ? textAtoms.find(*v.text)->second : valueAtoms[valueAtom++]);
    });
    if (k + 1 == order.size() || props_[order[k + 1]].object != e.object) out.i32(0);
    flushOut(false);
  }
  flushOut(true);
}

// The part's JT B-rep segment (its regions) and wireframe segment (its
// wires), each linked from the part by a late-loaded property; what cannot
// be written is reported as information.
void FileBuilder::brepSegments(int32_t id, JtkPart* part) {
  const JtkBrep* brep = part->getBrep();
  if (!brep) return;
  auto info = [&](const std::string& what) { fault(JtkFAULT_SHAPE_NOT_WRITTEN, JtkFAULT_INFO, what, part); };
  std::vector<std::string> notes;
  auto link = [&](BrepJob& job, const char* key) {
    job.guid = segmentGuid(name_, 2000000 + static_cast<int>(breps_.size()));
    addLateProp(id, key, job.guid, job.type);
    breps_.push_back(std::move(job));
  };
  bool written = false;
  BrepJob regions;
  regions.type = 2;
  if (brep->numRegions() > 0 && jtBrepElement(*brep, regions.element, nullptr, &notes)) {
    link(regions, "JT_LLPROP_JTBREP");
    addTextProp(id, "JT_PROP_ORIGINATING_BREPTYPE", "JtBrep");
    written = true;
  }
  BrepJob wires;
  wires.type = 18;
  if (brep->numWires() > 0 && jtWireframeElement(*brep, wires.element, nullptr, &notes)) {
    link(wires, "JT_LLPROP_WFREP");
    written = true;
  }
  for (const std::string& n : notes) info(n);
  if (!written) info("JT B-rep left out: it holds no region with a face and no wire that can be written");
}

// The node's PMI segment (jt_pmi_segment.h), linked by JT_LLPROP_PMI; what
// the segment leaves out is reported as information. Nothing for a node
// without PMI.
void FileBuilder::pmiSegment(int32_t id, JtkUnitHierarchy* node) {
  if (!jtNodeHasPmi(*node)) return;
  BrepJob job;
  job.type = 3;
  std::vector<std::string> notes;
  jtPmiElement(*node, job.element, nullptr, &notes);
  job.guid = segmentGuid(name_, 3000000 + pmiSegments_++);
  addLateProp(id, "JT_LLPROP_PMI", job.guid, 3);
  breps_.push_back(std::move(job));
  for (const std::string& n : notes) fault(JtkFAULT_PMI_NOT_WRITTEN, JtkFAULT_INFO, n, node);
}

// -------------------------------------------------------- segment writers ---

// A segment of a zlib-capable type: header, compression header, then the
// payload that `payload` puts into the stream, deflated on its way to the
// file; the lengths are patched in once the stream has ended.
template <class F>
bool writeCompressedSegment(FileSink& sink, JtDeflateStream& z, const Guid& guid, int32_t type, F payload,
                            int32_t& length) {
  const uint64_t segStart = sink.pos();
  Bytes h;
  h.raw(guid.bytes, 16);
  h.i32(type);
  h.i32(0);   // segment length, patched below
  h.i32(2);   // compression flag
  h.i32(0);   // compressed length with the algorithm byte, patched below
  h.u8(2);    // zlib
  sink.write(h);
  if (!z.begin(sink)) return false;
  payload(z);
  if (!z.finish()) return false;
  const uint64_t total = 24 + 9 + z.written();
  if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  sink.patch32(segStart + 20, static_cast<int32_t>(total));
  sink.patch32(segStart + 28, static_cast<int32_t>(z.written() + 1));
  length = static_cast<int32_t>(total);
  return sink.ok();
}

// Normals of the vertices of one strip in file order, for a shape that came
// without normals: each vertex gets the sum of the normals of the strip's
// triangles that use it (every second triangle turned, as a strip is drawn),
// normalised; a vertex of degenerate triangles only gets (0, 0, 1).
void stripNormals(const JtkShape* s, int first, int count, std::vector<float>& out) {
  out.assign(3 * static_cast<size_t>(count), 0.0f);
  for (int k = 0; k + 2 < count; ++k) {
    const float* a = s->position(fileVertex(s, first, count, k));
    const float* b = s->position(fileVertex(s, first, count, k + 1));
    const float* c = s->position(fileVertex(s, first, count, k + 2));
    double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    double sign = (k % 2 == 0) ? 1.0 : -1.0;
    for (int v = k; v < k + 3; ++v)
      for (int i = 0; i < 3; ++i) out[3 * static_cast<size_t>(v) + static_cast<size_t>(i)] += static_cast<float>(sign * n[i]);
  }
  for (int v = 0; v < count; ++v) {
    float* n = &out[3 * static_cast<size_t>(v)];
    double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    if (len > 0.0 && std::isfinite(len)) {
      for (int i = 0; i < 3; ++i) n[i] = static_cast<float>(n[i] / len);
    } else {
      n[0] = 0.0f;
      n[1] = 0.0f;
      n[2] = 1.0f;
    }
  }
}

// Colour of vertex k of primitive prim: its own colour when the primitive
// came with one per vertex, the primitive's one colour, else the colour of
// the shape's material (white without one).
const float* vertexColour(const JtkShape* s, int prim, int count, int k, const float* fallback) {
  int given = s->primitiveColourCount(prim);
  const float* c = s->primitiveColours(prim);
  if (!c) return fallback;
  if (given >= count) return c + 3 * static_cast<size_t>(k);
  return c;
}

// Writes a vertex-based shape LOD segment (tri-strip, polyline or point set):
// vertex shape LOD data, the primitive list as a stride-1 predicted
// null-codec packet, and the vertex records [colour][normal] position as
// one zlib stream.
bool writeShapeSegment(FileSink& sink, JtDeflateStream& z, const ShapeJob& job, int32_t& length) {
  const JtkShape* s = job.shape;
  ShapeForm form = job.stats.form;
  bool normals = job.stats.normals;
  bool colours = job.stats.colours;
  size_t floats = 3 + (normals ? 3 : 0) + (colours ? 3 : 0);
  uint64_t rawSize = static_cast<uint64_t>(job.stats.vertices) * floats * 4;
  if (rawSize > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  uint64_t segStart = sink.pos();
  Bytes h;
  h.raw(job.guid.bytes, 16);
  h.i32(7);  // shape LOD0
  h.i32(0);  // length, patched below
  size_t elementLengthAt = h.size();
  h.i32(0);  // element length, patched below
  if (form == ShapeForm::Points) typeGuid(h, kPointSetLodGuid);
  else typeGuid2ac8(h, form == ShapeForm::Polylines ? kPolylineSetLodGuid : kTriStripLodGuid);
  h.u8(4);   // base type: shape LOD
  h.i16(1);
  h.u8(normals ? 1 : 0);
  h.u8(0);
  h.u8(colours ? 1 : 0);
  h.u8(0);
  for (int q = 0; q < 4; ++q) h.u8(0);
  h.i16(1);
  h.i16(1);  // vertex shape data
  h.u8(normals ? 1 : 0);
  h.u8(0);
  h.u8(colours ? 1 : 0);
  for (int q = 0; q < 4; ++q) h.u8(0);  // bits per vertex 0: lossless raw data
  // Primitive list indices, stride-1 predicted, null codec: the first
  // record of each primitive, then the record count. A point set has one
  // primitive per point.
  int prims = s->numPrimitives();
  std::vector<int64_t> list;
  list.reserve(static_cast<size_t>(form == ShapeForm::Points ? job.stats.vertices : prims) + 1);
  list.push_back(0);
  int64_t records = 0;
  for (int prim = 0; prim < prims; ++prim) {
    int count = s->primitiveStart(prim + 1) - s->primitiveStart(prim);
    if (form == ShapeForm::Points) {
      for (int k = 0; k < count; ++k) list.push_back(++records);
    } else {
      records += fileRecords(form, count);
      list.push_back(records);
    }
  }
  h.u8(0);
  h.i32(static_cast<int32_t>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    int64_t v = list[i];
    if (i >= 4) v -= 2 * list[i - 1] - list[i - 2];
    h.i32(static_cast<int32_t>(v));
  }
  list.clear();
  list.shrink_to_fit();
  h.i32(static_cast<int32_t>(rawSize));
  size_t packedAt = h.size();
  h.i32(0);  // compressed size, patched below
  sink.write(h);
  uint64_t packedPos = segStart + packedAt;
  uint64_t elementPos = segStart + elementLengthAt;

  float fallback[3] = {1.0f, 1.0f, 1.0f};
  if (s->getMaterial()) {
    float rgba[4];
    s->getMaterial()->getDiffuseColor(rgba);
    std::memcpy(fallback, rgba, sizeof fallback);
  }
  if (!z.begin(sink)) return false;
  bool ownNormals = normals && s->hasNormals();
  std::vector<float> made;
  // Each record is laid straight into the stream's input.
  float record[9];
  for (int prim = 0; prim < prims; ++prim) {
    int first = s->primitiveStart(prim);
    int count = s->primitiveStart(prim + 1) - first;
    if (normals && !ownNormals) stripNormals(s, first, count, made);
    int recordsOut = fileRecords(form, count);
    for (int r = 0; r < recordsOut; ++r) {
      int k = std::min(r, count - 1);
      int fv = fileVertex(s, first, count, k);
      float* out = record;
      if (colours) {
        std::memcpy(out, vertexColour(s, prim, count, fv - first, fallback), 3 * sizeof(float));
        out += 3;
      }
      if (normals) {
        const float* n = ownNormals ? s->normal(prim, fv) : &made[3 * static_cast<size_t>(k)];
        std::memcpy(out, n, 3 * sizeof(float));
        out += 3;
      }
      std::memcpy(out, s->position(fv), 3 * sizeof(float));
      std::memcpy(z.space(floats * sizeof(float)), record, floats * sizeof(float));
    }
  }
  if (!z.finish()) return false;
  uint64_t end = sink.pos();
  if (end - segStart > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      z.written() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return false;
  sink.patch32(packedPos, static_cast<int32_t>(z.written()));
  sink.patch32(elementPos, static_cast<int32_t>(end - elementPos - 4));
  sink.patch32(segStart + 20, static_cast<int32_t>(end - segStart));
  length = static_cast<int32_t>(end - segStart);
  return sink.ok();
}

// Writes a cylinder set as a shape segment (type 6) holding one primitive
// set element: lossless 60-byte records of cylinders (base centre, axis
// whose length is the height, the two radii, colour), stored raw.
bool writePrimitiveSegment(FileSink& sink, const ShapeJob& job, int32_t& length) {
  const JtkCylinderSet* cs = static_cast<const JtkCylinderSet*>(job.shape);
  const std::vector<float>& c = cs->cylinders();
  float fallback[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (cs->getMaterial()) cs->getMaterial()->getDiffuseColor(fallback);
  Bytes records;
  for (size_t k = 0; k + 11 <= c.size(); k += 11) {
    records.i32(0);                                     // reserved
    for (int i = 0; i < 3; ++i) records.f32(c[k + static_cast<size_t>(i)]);      // base centre
    for (int i = 3; i < 6; ++i) records.f32(c[k + static_cast<size_t>(i)]);      // axis
    records.f32(c[k + 6]);                              // radius at the base
    records.f32(c[k + 7]);                              // radius at the top
    records.f32(0.0f);
    records.f32(0.0f);
    const float* colour = c[k + 8] >= 0.0f ? &c[k + 8] : fallback;
    for (int i = 0; i < 3; ++i) records.f32(colour[i]);
    records.i32(1);                                     // type: cylinder
  }
  uint64_t total = 24 + 4 + 16 + 1 + 4 + 4 + 2 + 4 + 4 + 4 + static_cast<uint64_t>(records.size());
  if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  Bytes h;
  h.raw(job.guid.bytes, 16);
  h.i32(6);  // shape segment
  h.i32(static_cast<int32_t>(total));
  h.i32(static_cast<int32_t>(total - 24 - 4));  // element length from the GUID on
  typeGuid(h, kPrimitiveSetLodGuid);
  h.u8(4);                                  // base type: shape LOD
  h.i32(0);                                 // texture coordinate binding
  h.i32(job.stats.colours ? 1 : 0);         // colour binding
  h.i16(1);                                 // version
  h.i32(0);                                 // bits per vertex: lossless
  h.i32(static_cast<int32_t>(records.size()));
  h.i32(-static_cast<int32_t>(records.size()));  // raw records follow
  sink.write(h);
  sink.write(records);
  length = static_cast<int32_t>(total);
  return sink.ok();
}

Bytes metaPayload(const MetaJob& job) {
  Bytes d;
  for (const JtkProperty* p : job.props) {
    d.mbString(p->getKey());
    switch (p->getValueKind()) {
      case JtkProperty::INTEGER:
        d.u8(2);
        d.i32(p->getIntValue());
        break;
      case JtkProperty::FLOAT:
        d.u8(3);
        d.f32(p->getFloatValue());
        break;
      default:
        d.u8(1);
        d.mbString(p->getTextValue());
    }
  }
  for (const auto& text : job.texts) {
    d.mbString(JtkString(text.first));
    d.u8(1);
    d.mbString(JtkString(text.second));
  }
  d.i32(0);  // empty key ends the list
  Bytes e;
  e.i32(static_cast<int32_t>(16 + 1 + d.size()));
  typeGuid38fb(e, kPropertyProxyGuid);
  e.u8(9);
  e.append(d);
  return e;
}

// ------------------------------------------------------------ file writer ---

struct TocEntry {
  Guid guid;       // segment GUID
  int32_t type;    // segment type
  uint64_t offset; // file offset
  int32_t length;  // segment length
};

// Writes one file to a temporary name beside path. On success tempPath
// names the finished file.
bool writeFile(FileBuilder& b, const std::string& path, std::string& tempPath, JtWriteResult& result,
               JtkEntity* node) {
  auto fail = [&](int code, const std::string& msg) {
    result.faults.push_back(JtWriteFault{code, JtkFAULT_ERROR, msg, path, node});
    return false;
  };
  std::string dir = dirName(path);
  if (!makeDirectories(dir))
    return fail(JtkFAULT_CANNOT_CREATE_FILE, "cannot create the directory " + dir + ": " + std::strerror(errno));
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return fail(JtkFAULT_CANNOT_CREATE_FILE, std::string("cannot create the file: ") + std::strerror(errno));
  tempPath = name.data();
  fchmod(fd, 0644);
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(tempPath.c_str());
    return fail(JtkFAULT_CANNOT_CREATE_FILE, std::string("cannot open the file for writing: ") + std::strerror(errno));
  }
  // Four of the deflate stream's output blocks go to the file at a time; a
  // larger buffer would only add to the peak memory of the run.
  constexpr size_t kBuffer = 4 * JtDeflateStream::kBlock;
  std::unique_ptr<char[]> buffer(new char[kBuffer]);
  setvbuf(f, buffer.get(), _IOFBF, kBuffer);
  FileSink sink(f);

  size_t segments = 1 + b.shapes().size() + b.metas().size() + b.breps().size();
  // Header.
  Bytes h;
  std::string version = "Version 8.1 JT";
  version.resize(75, ' ');
  h.raw(version.data(), 75);
  const uint8_t tail[5] = {0x20, 0x0A, 0x0D, 0x0A, 0x20};
  h.raw(tail, 5);
  h.u8(0);      // little-endian
  h.i32(0);     // reserved
  h.i32(105);   // TOC right after the header
  Guid lsgGuid = b.lsgGuid();
  h.raw(lsgGuid.bytes, 16);
  sink.write(h);
  uint64_t tocAt = sink.pos();
  Bytes tocSpace;
  tocSpace.i32(static_cast<int32_t>(segments));
  for (size_t i = 0; i < segments * 28; ++i) tocSpace.u8(0);
  sink.write(tocSpace);

  std::vector<TocEntry> toc;
  JtDeflateStream z(kJtZlibLevel);  // every compressed stream of the file
  bool ok = true;
  int code = JtkFAULT_WRITE_FAILED;
  {
    TocEntry t{lsgGuid, 1, sink.pos(), 0};
    ok = writeCompressedSegment(sink, z, lsgGuid, 1, [&](JtDeflateStream& s) { b.writeLsg(s); }, t.length);
    toc.push_back(t);
  }
  for (const ShapeJob& s : b.shapes()) {
    if (!ok) break;
    TocEntry t{s.guid, s.segmentType, sink.pos(), 0};
    ok = s.stats.form == ShapeForm::Primitives ? writePrimitiveSegment(sink, s, t.length)
                                               : writeShapeSegment(sink, z, s, t.length);
    toc.push_back(t);
  }
  for (const MetaJob& m : b.metas()) {
    if (!ok) break;
    TocEntry t{m.guid, 4, sink.pos(), 0};
    ok = writeCompressedSegment(sink, z, m.guid, 4, [&](JtDeflateStream& s) { s.put(metaPayload(m)); }, t.length);
    toc.push_back(t);
  }
  for (const BrepJob& j : b.breps()) {
    if (!ok) break;
    TocEntry t{j.guid, j.type, sink.pos(), 0};
    ok = writeCompressedSegment(sink, z, j.guid, j.type,
                                [&](JtDeflateStream& s) {
                                  s.put(j.element);
                                  Bytes end;
                                  endMarker(end);
                                  s.put(end);
                                },
                                t.length);
    toc.push_back(t);
  }
  if (ok && sink.pos() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    ok = false;
    code = JtkFAULT_FILE_TOO_LARGE;
  }
  if (ok) {
    Bytes t;
    t.i32(static_cast<int32_t>(toc.size()));
    for (const TocEntry& e : toc) {
      t.raw(e.guid.bytes, 16);
      t.i32(static_cast<int32_t>(e.offset));
      t.i32(e.length);
      t.u32(static_cast<uint32_t>(e.type) << 24);
    }
    sink.patch(tocAt, t);
  }
  int error = sink.error();
  ok = ok && sink.ok();
  if (std::fflush(f) != 0) {
    if (!error) error = errno;
    ok = false;
  }
  if (std::fclose(f) != 0) {
    if (!error) error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(tempPath.c_str());
    tempPath.clear();
    return fail(code, code == JtkFAULT_FILE_TOO_LARGE ? "file is larger than JT 8.1 offsets can address"
                      : error ? std::string("writing the file failed: ") + std::strerror(error)
                              : std::string("writing the file failed"));
  }
  return true;
}

}  // namespace

// --------------------------------------------------------------- planning ---

int writeJtFiles(const JtWriteRequest& request, JtWriteResult& result) {
  result = JtWriteResult();
  auto fault = [&](int code, int severity, const std::string& msg, const std::string& ctx, JtkEntity* e) {
    result.faults.push_back(JtWriteFault{code, severity, msg, ctx, e});
  };
  JtkHierarchy* top = request.top;
  if (!top) {
    fault(JtkFAULT_NOTHING_TO_EXPORT, JtkFAULT_ERROR, "no node to export", "", nullptr);
    return 0;
  }
  std::string outDir = normaliseSeparators(request.outputDir);
  while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
  if (outDir.empty()) outDir = ".";

  // Resolves a file name set on a node: a bare name lies in the output
  // directory, a relative path with directories lies below it unless it
  // already starts with it, an absolute path is kept.
  auto resolve = [&](const JtkString& fileName) {
    std::string f = normaliseSeparators(fileName.str());
    if (!endsWithJt(f)) f += ".jt";
    if (!f.empty() && f[0] == '/') return f;
    if (f.find('/') != std::string::npos &&
        (outDir == "." || f.compare(0, outDir.size() + 1, outDir + "/") == 0))
      return f;
    return outDir + "/" + f;
  };

  JtkHierarchy* root = top;
  // A lone part below the top assembly is written without its assembly.
  if (request.singlePart && top->numChildren() == 1 && dynamic_cast<JtkPart*>(top->getChild(0))) {
    root = top->getChild(0);
  }
  std::string topPath = !top->filename().isEmpty() ? resolve(top->filename())
                                                    : outDir + "/" + sanitisedFileName(top->name(), "model") + ".jt";

  auto shatters = [&](const JtkHierarchy* n) {
    if (n == root) return false;
    bool explicitName = !n->filename().isEmpty();
    if (dynamic_cast<const JtkPart*>(n)) {
      if (request.whatToWrite == 1 || request.whatToWrite == 2) return true;
      if (request.structure == JtkPER_PART || request.structure == JtkFULL_SHATTER) return true;
      return (request.structure == JtkCUSTOM || request.structure == JtkPER_NODE) && explicitName;
    }
    if (dynamic_cast<const JtkAssembly*>(n)) {
      if (request.structure == JtkFULL_SHATTER) return true;
      return (request.structure == JtkCUSTOM || request.structure == JtkPER_NODE) && explicitName;
    }
    return false;
  };

  // Walk the tree once: find the nodes in files of their own, ask about
  // every part, and give each file its path.
  PlanView plan;
  std::map<const JtkShape*, ShapeStats> stats;
  plan.stats = &stats;
  std::vector<JtkHierarchy*> units{root};
  JtkPointerSet seen;  // every node of the tree
  std::set<std::string> usedPaths{topPath};
  std::set<const JtkHierarchy*> skippedParts;
  std::vector<const JtkPart*> bodyParts;  // parts with kernel bodies, in the order met
  std::vector<JtkHierarchy*> stack{root};
  int ordinal = 0;
  while (!stack.empty()) {
    JtkHierarchy* n = stack.back();
    stack.pop_back();
    if (!n || !seen.insert(n)) continue;
    if (JtkPart* part = dynamic_cast<JtkPart*>(n)) {
      bool written = !(request.whatToWrite == 1 && n != root);
      if (written && request.callback &&
          request.callback(request.exporter, part, ordinal++, 0) == JtkSKIP_PART)
        skippedParts.insert(n);
      else if (part->numXTBodies() > 0 || (part->getBrep() && part->getBrep()->numRegions() > 0))
        bodyParts.push_back(part);
    }
    if (shatters(n)) {
      std::string path;
      if (!n->filename().isEmpty()) {
        path = resolve(n->filename());
      } else {
        std::string dir = request.structure == JtkPER_PART ? dirName(topPath) + "/" + stemOf(topPath) : dirName(topPath);
        path = dir + "/" + sanitisedFileName(n->name(), "node") + ".jt";
      }
      if (usedPaths.count(path)) {
        std::string renamed = path.substr(0, path.size() - 3) + "_" + std::to_string(n->getNumber()) + ".jt";
        fault(JtkFAULT_FILE_NAME_CHANGED, JtkFAULT_WARNING, "file name already taken; written as " + renamed, path, n);
        path = renamed;
      }
      usedPaths.insert(path);
      plan.shatterPaths[n] = path;
      if (skippedParts.count(n) && n->filename().isEmpty()) plan.omitted.insert(n);
      else if (!skippedParts.count(n)) units.push_back(n);
    } else if (skippedParts.count(n)) {
      plan.omitted.insert(n);
    }
    if (JtkInstance* in = dynamic_cast<JtkInstance*>(n)) {
      stack.push_back(in->getOriginal());
    } else {
      for (int i = n->numChildren() - 1; i >= 0; --i) stack.push_back(n->getChild(i));
    }
  }
  // Instances of left-out nodes are left out too.
  seen.forEach([&](const void* node, JtkNoValue) {
    const JtkHierarchy* n = static_cast<const JtkHierarchy*>(node);
    if (const JtkInstance* in = dynamic_cast<const JtkInstance*>(n))
      if (plan.omitted.count(in->getOriginal())) plan.omitted.insert(n);
  });
  seen = JtkPointerSet();  // not needed while the files are built
  // Nor is the walk's stack, which held every child of the widest node.
  std::vector<JtkHierarchy*>().swap(stack);

  // The kernel bodies of the parts, tessellated once for every file that
  // holds or places the part; their faults name the part.
  for (const JtkPart* part : bodyParts) {
    if (plan.omitted.count(part)) continue;
    JtkBodyTessellation& t = plan.bodies[part];
    jtkTessellatePartBodies(*part, request.bodyTessellation, t);
    for (const JtkBodyTessellationFault& f : t.faults)
      fault(f.code, f.severity, f.message, part->name().str(), const_cast<JtkPart*>(part));
  }

  // Which files are written.
  std::vector<std::pair<JtkHierarchy*, std::string>> files;
  for (JtkHierarchy* u : units) {
    bool isPart = dynamic_cast<JtkPart*>(u) != nullptr;
    if (u == root) {
      if (skippedParts.count(u)) continue;
      if (request.whatToWrite == 2 && !isPart) continue;
      files.emplace_back(u, topPath);
    } else {
      if (isPart && request.whatToWrite == 1) continue;
      if (!isPart && request.whatToWrite == 2) continue;
      files.emplace_back(u, plan.shatterPaths[u]);
    }
  }
  if (files.empty()) {
    fault(JtkFAULT_NOTHING_TO_EXPORT, JtkFAULT_ERROR, "nothing left to write", topPath, top);
    return 0;
  }

  // Write every file under a temporary name, then rename them all.
  std::vector<std::pair<std::string, std::string>> finished;  // temporary, final
  bool ok = true;
  for (const auto& f : files) {
    FileBuilder b(plan, f.second, result);
    if (!b.build(f.first, f.first == root)) {
      ok = false;
      break;
    }
    std::string temp;
    if (!writeFile(b, f.second, temp, result, f.first)) {
      ok = false;
      break;
    }
    finished.emplace_back(temp, f.second);
  }
  if (ok) {
    for (const auto& f : finished) {
      if (ok && std::rename(f.first.c_str(), f.second.c_str()) == 0) {
        result.files.push_back(f.second);
      } else {
        if (ok) fault(JtkFAULT_WRITE_FAILED, JtkFAULT_ERROR, std::string("cannot rename the finished file: ") +
                          std::strerror(errno), f.second, nullptr);
        ok = false;
        unlink(f.first.c_str());
      }
    }
  } else {
    for (const auto& f : finished) unlink(f.first.c_str());
  }
  return ok ? 1 : 0;
}
