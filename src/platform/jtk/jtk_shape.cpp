// Shapes, vertex pools and tessellation groups (see jtk_shape.h).
#include "platform/jtk/jtk_shape.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/jtk/jtk_hierarchy.h"

namespace {

// Most vertices one shape may hold: the file indexes vertices and their
// bytes with 32-bit integers (6 floats of 4 bytes a vertex at most).
constexpr size_t kMaxShapeVertices = static_cast<size_t>(std::numeric_limits<int>::max()) / 24;

// Asks the kernel to back the whole 2 MB pages inside a large buffer that
// is about to be filled with huge pages, so that filling it takes one page
// fault per 2 MB instead of one per 4 KB.
template <typename T>
void adviseHugePages(const std::vector<T>& v) {
#ifdef MADV_HUGEPAGE
  // Huge page size as a shift: 1 << 21 is 2 MB. The masks below work only because it is a power of
  // two.
  constexpr uintptr_t kHuge = uintptr_t{1} << 21;
  const size_t bytes = v.capacity() * sizeof(T);
  // Buffers under 8 MB are left alone. From that size up, at least three whole huge pages lie
  // inside, however the ends are aligned. The size comes from capacity, not size(), because the
  // buffer is reserved but not yet filled.
  if (bytes < 4 * kHuge) return;
  // The start is rounded up and the end down, so the advice never touches memory outside the
  // buffer. A 10 MB buffer at address 5 MB gives the range 6 MB to 14 MB, four huge pages.
  uintptr_t begin = (reinterpret_cast<uintptr_t>(v.data()) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(v.data()) + bytes) & ~(kHuge - 1);
  // The result is ignored on purpose: this is a hint, and a refusal changes speed but no data.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)v;
#endif
}

}  // namespace

// ------------------------------------------------------------------ shape ---

JtkShape::JtkShape(int type, int normalBinding, int colourBinding, int textureBinding, int flagBinding)
    : JtkEntity(type),
      normalBinding_(normalBinding),
      colourBinding_(colourBinding),
      textureBinding_(textureBinding),
      flagBinding_(flagBinding) {}

void JtkShape::getBindings(int& normal, int& colour, int& texture) const {
  normal = normalBinding_;
  colour = colourBinding_;
  texture = textureBinding_;
}

// Null is refused and keeps the material set before; another non-null one replaces it.
int JtkShape::attachMaterial(JtkMaterial* material) {
  if (!material) return 0;
  material_ = material;
  return 1;
}

int JtkShape::addTexImage(JtkTexImage* image) {
  if (!image) return 0;
  images_.push_back(image);
  return 1;
}

JtkTexImage* JtkShape::getTexImage(int index) const {
  if (index < 0 || index >= numTexImages()) return nullptr;
  return images_[static_cast<size_t>(index)];
}

void JtkShape::setLineStyle(int style, int widthCode, float width) {
  lineStyle_ = style;
  lineWidthCode_ = widthCode;
  lineWidth_ = width;
}

// Fewest vertices a primitive may have: three for strips and polygons, one for other shape types.
int JtkShape::minimumVertices() const {
  return (typeID() == JtkTRISTRIPSET || typeID() == JtkPOLYGONSET) ? 3 : 1;
}

// First vertex of a primitive. An index equal to primitives_ is accepted and gives the end of the
// last one, so start(p + 1) - start(p) is the vertex count of p. While all primitives have the
// same count no table is kept: with a count of 3, primitive 2 starts at 6.
int JtkShape::primitiveStart(int index) const {
  if (index < 0 || index > primitives_) return -1;
  return starts_.empty() ? index * uniformCount_ : starts_[static_cast<size_t>(index)];
}

// Number of colours, not floats. colourStarts_ stays empty until some primitive brings colours,
// and then holds one entry more than there are primitives, so both subscripts are in range after
// the check.
int JtkShape::primitiveColourCount(int index) const {
  if (index < 0 || static_cast<size_t>(index) + 1 >= colourStarts_.size()) return 0;
  return static_cast<int>(colourStarts_[static_cast<size_t>(index) + 1] - colourStarts_[static_cast<size_t>(index)]);
}

// Points into colours_, so the result may dangle once another primitive with colours is added.
const float* JtkShape::primitiveColours(int index) const {
  if (primitiveColourCount(index) <= 0) return nullptr;
  return colours_.data() + 3 * colourStarts_[static_cast<size_t>(index)];
}

int JtkShape::addPrimitive(const float* vertices, int count, const float* normals, int normalCount,
                           const float* colours, int colourCount, const float* texCoords, int texCount,
                           int channel) {
  return addPrimitive(vertices, count, nullptr, 0, normals, normalCount, colours, colourCount, texCoords,
                      texCount, channel);
}

// Takes vertices by value, for shapes without shared vertices. All checks come before the first
// insert, so a refused primitive leaves the shape as it was.
int JtkShape::addPrimitive(const float* vertices, int count, const int* flags, int flagCount,
                           const float* normals, int normalCount, const float* colours, int colourCount,
                           const float* texCoords, int texCount, int channel) {
  (void)channel;
  if (!vertices || indexed_) return 0;
  if (!acceptsPrimitive(count, flags, flagCount, normals, normalCount, colours, colourCount, texCoords, texCount))
    return 0;
  // Must be read before the insert: it is the index of the new primitive's first vertex.
  size_t first = positions_.size() / 3;
  positions_.insert(positions_.end(), vertices, vertices + 3 * static_cast<size_t>(count));
  recordPrimitive(first, count, flags, flagCount, normals, normalCount, colours, colourCount, texCoords, texCount);
  return 1;
}

// The first shared vertex switches the shape to indexed mode, which is possible only while it has
// no primitives. Returns the index to use in addIndexedPrimitive, or -1 when refused.
int JtkShape::addSharedVertex(const float* vertex) {
  if (!vertex || (!indexed_ && primitives_ > 0)) return -1;
  if (shared_.size() / 3 >= kMaxShapeVertices) return -1;
  indexed_ = true;
  shared_.insert(shared_.end(), vertex, vertex + 3);
  return static_cast<int>(shared_.size() / 3 - 1);
}

int JtkShape::addIndexedPrimitive(const int* indices, int count, const float* normals, int normalCount,
                                  const float* colours, int colourCount) {
  if (!indexed_ || !indices) return 0;
  if (!acceptsPrimitive(count, nullptr, 0, normals, normalCount, colours, colourCount, nullptr, 0)) return 0;
  const int shared = numSharedVertices();
  // Every index is checked before any is stored, so one bad index rejects the whole primitive and
  // corners_ never refers to a missing shared vertex.
  for (int k = 0; k < count; ++k)
    if (indices[k] < 0 || indices[k] >= shared) return 0;
  // In indexed mode vertices are counted as corners, so a shared vertex used by two primitives
  // counts twice here.
  size_t first = corners_.size();
  corners_.insert(corners_.end(), indices, indices + count);
  recordPrimitive(first, count, nullptr, 0, normals, normalCount, colours, colourCount, nullptr, 0);
  return 1;
}

// The checks common to both ways of adding a primitive. It changes nothing, so callers can run it
// before they append.
bool JtkShape::acceptsPrimitive(int count, const int* flags, int flagCount, const float* normals, int normalCount,
                                const float* colours, int colourCount, const float* texCoords,
                                int texCount) const {
  if (count < minimumVertices()) return false;
  if (normalCount < 0 || colourCount < 0 || texCount < 0 || flagCount < 0) return false;
  if ((normalCount > 0 && !normals) || (colourCount > 0 && !colours) || (texCount > 0 && !texCoords) ||
      (flagCount > 0 && !flags))
    return false;
  // Normals come as none, one for the whole primitive, or one per vertex. Flags are none or one
  // per vertex, while the colour count is bound only by the shape's limit.
  if (normalCount > 1 && normalCount != count) return false;
  if (flagCount > 0 && flagCount != count) return false;
  // The sum is formed in size_t, since two large int counts could overflow before the comparison.
  if (static_cast<size_t>(numVertices()) + static_cast<size_t>(count) > kMaxShapeVertices) return false;
  return colours_.size() / 3 + static_cast<size_t>(colourCount) <= kMaxShapeVertices &&
         texCoords_.size() / 2 + static_cast<size_t>(texCount) <= kMaxShapeVertices;
}

// Books a primitive whose vertices or corners the caller has already appended. Until ++primitives_
// near the end, primitives_ is the index of the new primitive, and the steps before it rely on
// that.
void JtkShape::recordPrimitive(size_t first, int count, const int* flags, int flagCount, const float* normals,
                               int normalCount, const float* colours, int colourCount, const float* texCoords,
                               int texCount) {
  size_t n = static_cast<size_t>(count);
  if (normalBinding_ != JtkNONE_BINDING) {
    if (normalCount == 0) {
      // A primitive without normals: the shape keeps no normals at all, so
      // the file never carries zero normals for part of a shape.
      normalsComplete_ = false;
      // Swapping with an empty vector releases the memory, which clear() would keep. Later normals
      // are skipped because normalsComplete_ stays false.
      std::vector<float>().swap(normals_);
      std::vector<int32_t>().swap(runFirst_);
      std::vector<float>().swap(runNormals_);
    } else if (normalsComplete_) {
      if (normalCount == 1 && normalsPerPrimitive_) {
        // The triangles of one facet come one after another with the
        // facet's normal: they share one copy.
        if (runFirst_.empty() || std::memcmp(&runNormals_[runNormals_.size() - 3], normals, 3 * sizeof(float)) != 0) {
          // A run starts at the first primitive with a new normal. Normals A, A, B for primitives
          // 0, 1, 2 give runFirst_ {0, 2} and two stored normals.
          runFirst_.push_back(primitives_);
          runNormals_.insert(runNormals_.end(), normals, normals + 3);
        }
      } else {
        // The first primitive with a normal per vertex ends the run form. Earlier primitives are
        // expanded first, so that the new normals land behind theirs in vertex order.
        if (normalsPerPrimitive_) normalsToVertices();
        if (normalCount == count) {
          normals_.insert(normals_.end(), normals, normals + 3 * n);
        } else {
          // Once normals are kept per vertex, a single normal is repeated for each vertex to keep
          // normals_ in step with the vertices.
          for (size_t v = 0; v < n; ++v) normals_.insert(normals_.end(), normals, normals + 3);
        }
      }
    }
  }
  // Primitives added before the first colours get empty ranges. If primitive 2 is the first with
  // colours and brings four, the table becomes {0, 0, 0} and then {0, 0, 0, 4}.
  if (colourCount > 0 && colourStarts_.empty()) colourStarts_.assign(static_cast<size_t>(primitives_) + 1, 0);
  if (colourCount > 0) colours_.insert(colours_.end(), colours, colours + 3 * static_cast<size_t>(colourCount));
  if (texCount > 0) texCoords_.insert(texCoords_.end(), texCoords, texCoords + 2 * static_cast<size_t>(texCount));
  if (flagCount > 0) {
    // Flags are stored only once some primitive has them; the vertices before it are then filled
    // with 0 so that flags_ lines up with the vertices.
    flags_.resize(first, 0);
    flags_.insert(flags_.end(), flags, flags + n);
  } else if (!flags_.empty()) {
    flags_.resize(first + n, 0);
  }
  if (primitives_ == 0) {
    uniformCount_ = count;
  } else if (starts_.empty() && count != uniformCount_) {
    // The first primitive of another count: the starts are kept from now on.
    starts_.resize(static_cast<size_t>(primitives_) + 1);
    for (size_t p = 0; p < starts_.size(); ++p) starts_[p] = static_cast<int>(p) * uniformCount_;
  }
  // The table ends with the end of the last primitive. Counts 3, 3, 4 first rebuild {0, 3, 6} and
  // then append 10.
  if (!starts_.empty()) starts_.push_back(static_cast<int>(first + n));
  ++primitives_;
  // Pushed for primitives without colours too, which gives them an empty range and keeps the table
  // at primitives_ + 1 entries.
  if (!colourStarts_.empty()) colourStarts_.push_back(colours_.size() / 3);
  // The laid-out copies are caches of the old contents. normals() refills its cache only when
  // empty, so without this it would keep returning a list that lacks the new primitive.
  std::vector<float>().swap(laidPositions_);
  std::vector<float>().swap(laidNormals_);
}

// Three floats per vertex in drawing order. An indexed shape builds the list on demand: 4 shared
// vertices and 6 corners give 18 floats. Adding a primitive discards that list, so don't hold
// pointers into it across one.
const std::vector<float>& JtkShape::positions() const {
  if (!indexed_) return positions_;
  if (laidPositions_.size() != 3 * corners_.size()) {
    laidPositions_.clear();
    laidPositions_.reserve(3 * corners_.size());
    for (size_t v = 0; v < corners_.size(); ++v) {
      const float* p = position(static_cast<int>(v));
      laidPositions_.insert(laidPositions_.end(), p, p + 3);
    }
  }
  return laidPositions_;
}

// One normal per primitive in run form, otherwise one per vertex; the caller has to know which
// layout applies. Empty when the shape keeps no normals.
const std::vector<float>& JtkShape::normals() const {
  if (!normalsPerPrimitive_) return normals_;
  if (laidNormals_.empty() && !runFirst_.empty()) {
    laidNormals_.reserve(3 * static_cast<size_t>(primitives_));
    for (int p = 0; p < primitives_; ++p) {
      const float* n = normal(p, 0);
      laidNormals_.insert(laidNormals_.end(), n, n + 3);
    }
  }
  return laidNormals_;
}

// In run form only primitive matters. Otherwise only vertex does, and it counts through the whole
// shape, not within the primitive, with no range check.
const float* JtkShape::normal(int primitive, int vertex) const {
  if (!normalsPerPrimitive_) return normals_.empty() ? nullptr : normals_.data() + 3 * static_cast<size_t>(vertex);
  if (runFirst_.empty() || primitive < 0 || primitive >= primitives_) return nullptr;
  // A run reaches up to the start of the next one, and the last run to the end of the shape. The
  // size test also covers a remembered run that no longer exists.
  auto inRun = [&](size_t r) {
    return r < runFirst_.size() && runFirst_[r] <= primitive && (r + 1 == runFirst_.size() || primitive < runFirst_[r + 1]);
  };
  // The last run found is remembered, so walking the primitives in order needs at most one step
  // each; other jumps fall back to a binary search.
  if (!inRun(lastRun_)) {
    if (inRun(lastRun_ + 1)) {
      ++lastRun_;
    } else {
      // The run is the one before the first start greater than primitive: with starts {0, 2, 5},
      // primitive 3 finds the 5 at position 2 and gives run 1. The first run starts at 0, so the
      // subtraction can't go below zero.
      lastRun_ = static_cast<size_t>(std::upper_bound(runFirst_.begin(), runFirst_.end(), primitive) - runFirst_.begin()) - 1;
    }
  }
  return runNormals_.data() + 3 * lastRun_;
}

// Turns the runs into one normal per vertex, for good. On a shape without runs it only changes the
// mode.
void JtkShape::normalsToVertices() {
  if (!runFirst_.empty()) {
    std::vector<float> perVertex;
    perVertex.reserve(3 * static_cast<size_t>(numVertices()));
    for (int p = 0; p < primitives_; ++p) {
      const float* n = normal(p, 0);
      for (int v = primitiveStart(p); v < primitiveStart(p + 1); ++v) perVertex.insert(perVertex.end(), n, n + 3);
    }
    normals_.swap(perVertex);
  }
  // Cleared only after the loop, because normal() must still read the runs while they are being
  // expanded.
  normalsPerPrimitive_ = false;
  std::vector<int32_t>().swap(runFirst_);
  std::vector<float>().swap(runNormals_);
  std::vector<float>().swap(laidNormals_);
}

// Both counts are additional to what the shape holds. Tables not in use yet, such as starts_ for
// equal counts, are not reserved, so they keep costing nothing.
void JtkShape::reserve(size_t vertices, size_t primitives) {
  if (indexed_) corners_.reserve(corners_.size() + vertices);
  else positions_.reserve(positions_.size() + 3 * vertices);
  if (normalBinding_ != JtkNONE_BINDING && normalsComplete_ && !normalsPerPrimitive_)
    normals_.reserve(normals_.size() + 3 * vertices);
  if (!starts_.empty()) starts_.reserve(starts_.size() + primitives);
  if (!colourStarts_.empty()) colourStarts_.reserve(colourStarts_.size() + primitives);
  // Comes after the reserves, as the advice applies to the new buffers and works best before they
  // are filled.
  adviseHugePages(positions_);
  adviseHugePages(corners_);
  adviseHugePages(normals_);
}

void JtkShape::reserveShared(size_t shared) {
  shared_.reserve(shared_.size() + 3 * shared);
  adviseHugePages(shared_);
}

// Copies the chosen pool vertices into the shape, so later additions to the pool don't affect it.
// Pool colours are not carried over.
int JtkShape::addPrimitive(const int* poolIndices, int count) {
  if (!pool_ || !poolIndices || count < minimumVertices()) return 0;
  std::vector<float> v, n;
  v.reserve(3 * static_cast<size_t>(count));
  bool allNormals = true;
  for (int i = 0; i < count; ++i) {
    const float* p = pool_->position(poolIndices[i]);
    // Nothing has been added to the shape yet, so an invalid pool index rejects the primitive
    // cleanly.
    if (!p) return 0;
    v.insert(v.end(), p, p + 3);
    const float* nn = pool_->normal(poolIndices[i]);
    if (nn) n.insert(n.end(), nn, nn + 3);
    else allNormals = false;
  }
  // Normals go along only if every vertex has one. A single vertex without makes this a primitive
  // without normals, which causes a shape with a normal binding to drop all of its normals.
  return addPrimitive(v.data(), count, allNormals ? n.data() : nullptr, allNormals ? count : 0, nullptr, 0,
                      nullptr, 0, 0);
}

// Each cylinder is a record of 11 floats: 3 for the origin, 5 from axisRadii and 3 for the colour.
int JtkCylinderSet::addPrimitive(const float* origin, int originCount, const float* axisRadii,
                                 int axisCount, const float* colour, int colourCount) {
  if (!origin || originCount != 3 || !axisRadii || axisCount != 5) return 0;
  if (colourCount != 0 && (colourCount != 3 || !colour)) return 0;
  cylinders_.insert(cylinders_.end(), origin, origin + 3);
  cylinders_.insert(cylinders_.end(), axisRadii, axisRadii + 5);
  if (colourCount == 3) {
    cylinders_.insert(cylinders_.end(), colour, colour + 3);
  } else {
    // Fills the colour's place when none is given, so that records keep their length and cylinder
    // k starts at float 11 * k.
    cylinders_.insert(cylinders_.end(), {-1.0f, -1.0f, -1.0f});
  }
  return 1;
}

// ------------------------------------------------------------ vertex pool ---

JtkVertexPool::JtkVertexPool(int normalBinding, int colourBinding, const int* textureBindings)
    : JtkEntity(JtkVERTEXPOOL), normalBinding_(normalBinding), colourBinding_(colourBinding) {
  for (int i = 0; i < 8; ++i) textureBindings_[i] = textureBindings ? textureBindings[i] : 0;
}

// Returns the pool index of the first new vertex, the others following in order, or -1 with the
// pool unchanged. Normals are none or one per vertex; colours may also be a single one for all.
int JtkVertexPool::addVertices(const float* vertices, int count, const float* normals, int normalCount,
                               const float* colours, int colourCount, const float* const* texChannels,
                               const int* texCounts) {
  if (!vertices || count < 1) return -1;
  if (normalCount != 0 && (normalCount != count || !normals)) return -1;
  if (colourCount != 0 && ((colourCount != 1 && colourCount != count) || !colours)) return -1;
  size_t n = static_cast<size_t>(count);
  if (positions_.size() / 3 + n > kMaxShapeVertices) return -1;
  int first = numVertices();
  positions_.insert(positions_.end(), vertices, vertices + 3 * n);
  // Every vertex gets a normal and a colour entry, zeros if need be, so one index serves all the
  // arrays. The has flags tell a filler from a real zero value.
  for (size_t v = 0; v < n; ++v) {
    if (normalCount > 0) normals_.insert(normals_.end(), normals + 3 * v, normals + 3 * v + 3);
    else normals_.insert(normals_.end(), {0.0f, 0.0f, 0.0f});
    hasNormal_.push_back(normalCount > 0 ? 1 : 0);
    const float* c = colourCount == 1 ? colours : (colourCount > 1 ? colours + 3 * v : nullptr);
    if (c) colours_.insert(colours_.end(), c, c + 3);
    else colours_.insert(colours_.end(), {0.0f, 0.0f, 0.0f});
    hasColour_.push_back(c ? 1 : 0);
  }
  if (texChannels && texCounts) {
    for (int ch = 0; ch < 8; ++ch) {
      if (texChannels[ch] && texCounts[ch] > 0)
        texCoords_[ch].insert(texCoords_[ch].end(), texChannels[ch],
                              texChannels[ch] + 2 * static_cast<size_t>(texCounts[ch]));
    }
  }
  return first;
}

// Null for an index out of range. The pointer may dangle after the next addVertices, which can
// move the array.
const float* JtkVertexPool::position(int index) const {
  if (index < 0 || index >= numVertices()) return nullptr;
  return positions_.data() + 3 * static_cast<size_t>(index);
}

// Null also for a vertex added without a normal, so callers never see the zero filler.
const float* JtkVertexPool::normal(int index) const {
  if (index < 0 || index >= numVertices() || !hasNormal_[static_cast<size_t>(index)]) return nullptr;
  return normals_.data() + 3 * static_cast<size_t>(index);
}

const float* JtkVertexPool::colour(int index) const {
  if (index < 0 || index >= numVertices() || !hasColour_[static_cast<size_t>(index)]) return nullptr;
  return colours_.data() + 3 * static_cast<size_t>(index);
}

// ------------------------------------------------------ tessellation groups ---

int JtkTessGroup::setShape(JtkShape* shape) {
  if (!shape) return 0;
  shape_ = shape;
  return 1;
}

int JtkTessGroup::addPrimitive(int index) {
  if (index < 0) return 0;
  primitives_.push_back(index);
  return 1;
}

int JtkTessAssociation::addGroup(JtkTessGroup* group) {
  if (!group) return 0;
  groups_.push_back(group);
  return 1;
}

JtkTessGroup* JtkTessAssociation::getGroup(int index) const {
  if (index < 0 || index >= numGroups()) return nullptr;
  return groups_[static_cast<size_t>(index)];
}

int JtkTessAssociation::apply(JtkPart* part) {
  if (!part) return 0;
  part->addTessAssociation(this);
  // Each group's shape must be one of the part's own, compared by pointer; an equal copy doesn't
  // count. An association without groups passes.
  for (JtkTessGroup* g : groups_) {
    bool found = false;
    for (int i = 0; i < part->numShapes(); ++i)
      if (part->getShape(i) == g->getShape()) found = true;
    if (!found) return 0;
  }
  return 1;
}
