// PMI entities kept in memory (see jtk_pmi.h).
#include "platform/jtk/jtk_pmi.h"

#include <algorithm>
#include <set>

#include "platform/jtk/jtk_entity_factory.h"

// Stores what callers hand to PMI entities, and keeps the table of glyph sets. Setters check their
// arguments, answer 0 on a refusal and otherwise copy the data into flat vectors: coordinates in
// one, run lengths in another. Annotation settings go through record(), which appends them to
// settings_ in call order, while geometry goes into members of its own. Texts and outlines are
// made here and handed back as pointers for the caller to fill. Glyph sets live in a table shared
// by the whole process and emptied when the toolkit generation changes. jtkMakePMI picks the class
// for a kind.
void JtkPMIReference::clear() {
  entityId_ = -1;
  entityType_ = -1;
  clearLinks();
}

int JtkPMIEntity::record(const char* name, std::initializer_list<double> numbers, const JtkString& text,
                         JtkPMIPropertyVisibility vis) {
  // The size is tested before anything is appended, so a refused setting leaves no half-filled
  // entry in settings_.
  if (numbers.size() > JtkPMINumbers::kCapacity) return 0;
  // An entity takes a few dozen settings (a dimension over 50): grow in one
  // step at the first.
  if (settings_.empty()) settings_.reserve(64);
  settings_.emplace_back();
  // This reference holds only until settings_ grows again, so the entry is filled completely
  // before returning.
  JtkPMISetting& s = settings_.back();
  s.name = JtkPMISettingName(name);
  s.numbers = JtkPMINumbers(numbers);
  if (!text.isEmpty()) s.text = text.str();
  s.visibility = vis;
  return 1;
}

// attrs_ and attrFlags_ run in parallel: entry i of one belongs to entry i of the other, so both
// must grow together. A repeated name is not merged but added as a further entry.
int JtkPMIGenericEntity::addAttrProperty(const JtkString& name, const JtkString& value, int flag) {
  if (name.isEmpty()) return 0;
  attrs_.emplace_back(name, value);
  attrFlags_.push_back(flag);
  return 1;
}

// Packs three points into frame_: the origin at 0 to 2, the x point at 3 to 5, the y point at 6 to
// 8. They are stored as given, with no check that they differ or span a plane.
int JtkPMIVisualEntity::setVisualFrame(const double* origin, const double* xPoint, const double* yPoint) {
  if (!origin || !xPoint || !yPoint) return 0;
  for (int i = 0; i < 3; ++i) {
    frame_[i] = origin[i];
    frame_[3 + i] = xPoint[i];
    frame_[6 + i] = yPoint[i];
  }
  return 1;
}

// Here count is in points of three floats each, and lengths gives the points of each polyline. The
// lengths must add up to count exactly: 5 points with lengths 2 and 3 are taken, with 2 and 2
// refused. All checks come before the first assignment, so a refusal keeps the earlier polylines.
int JtkPMIVisualEntity::setVisualPolylines(const float* points, int count, const int* lengths, int lineCount) {
  if (count < 0 || lineCount < 0 || (count > 0 && !points) || (lineCount > 0 && !lengths)) return 0;
  long total = 0;
  for (int i = 0; i < lineCount; ++i) {
    if (lengths[i] < 0) return 0;
    total += lengths[i];
  }
  if (total != count) return 0;
  polyPoints_.assign(points, points + 3 * static_cast<size_t>(count));
  polyLengths_.assign(lengths, lengths + lineCount);
  return 1;
}

namespace {

// Checks `count` boundaries: present, never decreasing, the first at least
// 0. The last, the vertex count, goes to `total`.
bool boundariesInOrder(const int* b, int count, long& total) {
  total = 0;
  if (count < 0 || (count > 0 && !b)) return false;
  for (int i = 0; i < count; ++i) {
    if (b[i] < 0 || (i > 0 && b[i] < b[i - 1])) return false;
  }
  if (count > 0) total = b[count - 1];
  return true;
}

}  // namespace

// Takes polylines as boundaries into the vertices: indices {0, 2, 5} mean two polylines, of 2 and
// 3 vertices. Points are stored with three coordinates whatever vertexDimension is. The unnamed
// parameters are ignored.
int JtkPMIVisualEntity::setVisualPolylines(int dimension, int indexCount, int styleCount, const int* indices,
                                           const int* styles, const double* vertices, const double*,
                                           const double*, int vertexDimension, const double*, const int*) {
  if ((dimension != 2 && dimension != 3) || (vertexDimension != 2 && vertexDimension != 3)) return 0;
  long total = 0;
  if (!boundariesInOrder(indices, indexCount, total)) return 0;
  if (total > 0 && !vertices) return 0;
  // Styles are read in pairs below, so a styleCount of 0 or 1 holds no pair and needs no array.
  if (styleCount < 0 || (styleCount > 1 && !styles)) return 0;
  polyPoints_.clear();
  polyLengths_.clear();
  polyStyles_.clear();
  // One polyline needs two boundaries. With fewer the call still succeeds, and has by now emptied
  // the stored polylines, so this is also how to remove them.
  if (indexCount < 2) return 1;
  // The first boundary may be above 0. Vertices before it are skipped, yet the lengths stay right
  // because they are differences of boundaries.
  const int first = indices[0];
  polyPoints_.reserve(3 * static_cast<size_t>(total - first));
  for (long v = first; v < total; ++v) {
    const double* p = vertices + static_cast<size_t>(v) * static_cast<size_t>(vertexDimension);
    polyPoints_.push_back(static_cast<float>(p[0]));
    polyPoints_.push_back(static_cast<float>(p[1]));
    polyPoints_.push_back(vertexDimension == 3 ? static_cast<float>(p[2]) : 0.0f);
  }
  bool styled = false;
  for (int k = 0; k + 1 < indexCount; ++k) {
    polyLengths_.push_back(indices[k + 1] - indices[k]);
    int style = 0;
    // Each pair is an upper bound and a style. Polyline k takes the first pair whose bound exceeds
    // k + 1, so the bounds are expected to rise. With styles {3, 4, 5, 6}, polylines 0 and 1 get
    // style 4 (3 exceeds 1 and 2) and polyline 2 gets style 6 (3 does not exceed 3, 5 does).
    // Without a matching pair the style stays 0.
    for (int j = 0; j + 1 < styleCount; j += 2)
      if (styles[j] > k + 1) {
        style = styles[j + 1];
        break;
      }
    polyStyles_.push_back(style);
    styled = styled || style != 0;
  }
  // An empty polyStyles_ stands for style 0 throughout; otherwise it has one entry for each entry
  // of polyLengths_.
  if (!styled) polyStyles_.clear();
  return 1;
}

// Cuts a plain run of points into triangles and replaces the polygons held before. What is left
// over becomes a last, shorter polygon: 8 points give lengths 3, 3 and 2. Each one is marked as
// not planar.
int JtkPMIVisualEntity::setVisualPolygonData(const float* points, int count) {
  if (count < 0 || (count > 0 && !points)) return 0;
  polygonPoints_.assign(points, points + 3 * static_cast<size_t>(count));
  polygonLengths_.clear();
  polygonPlanar_.clear();
  for (int i = 0; i + 3 <= count; i += 3) {
    polygonLengths_.push_back(3);
    polygonPlanar_.push_back(0);
  }
  if (count % 3 != 0) {
    polygonLengths_.push_back(count % 3);
    polygonPlanar_.push_back(0);
  }
  return 1;
}

// Takes primitives as index lists into shared vertices: starts bounds the lists in indices, and
// indices picks the vertices. The result is expanded, so a vertex used by two primitives is stored
// twice. Polygons are appended to those already held, unlike in the overload above, which replaces
// them.
int JtkPMIVisualEntity::setVisualPolygonData(int dimension, int primitiveCount, int typeCount, int vertexCount,
                                             const int* types, const int* starts, const int* indices, bool, bool,
                                             bool, const float* vertices, const float*, const float*,
                                             const float*, const int*) {
  (void)types;
  if ((dimension != 2 && dimension != 3) || vertexCount < 0 || typeCount < 0) return 0;
  if (vertexCount > 0 && !vertices) return 0;
  long total = 0;
  if (!boundariesInOrder(starts, primitiveCount, total)) return 0;
  if (total > 0 && !indices) return 0;
  // Every index in use is checked before the first polygon is stored, so a bad one late in the
  // list cannot leave part of the primitives behind.
  for (long i = primitiveCount > 0 ? starts[0] : 0; i < total; ++i)
    if (indices[i] < 0 || indices[i] >= vertexCount) return 0;
  const int* previous = nullptr;
  int previousLength = 0;
  for (int k = 0; k + 1 < primitiveCount; ++k) {
    const int* idx = indices + starts[k];
    const int length = starts[k + 1] - starts[k];
    if (length == 0) continue;
    // Skips a primitive that repeats the index list of the last one stored. Empty primitives do
    // not interrupt the comparison: starts {0, 3, 3, 6} with indices {0, 1, 2, 0, 1, 2} store a
    // single triangle. The same vertices in another order count as a different primitive.
    if (previous && previousLength == length && std::equal(idx, idx + length, previous)) continue;
    for (int j = 0; j < length; ++j) {
      const float* p = vertices + static_cast<size_t>(idx[j]) * static_cast<size_t>(dimension);
      polygonPoints_.push_back(p[0]);
      polygonPoints_.push_back(p[1]);
      polygonPoints_.push_back(dimension == 3 ? p[2] : 0.0f);
    }
    polygonLengths_.push_back(length);
    // Two-dimensional input was given z = 0 above, so its polygons are known to be planar; for
    // three dimensions no test is made and the mark is 0.
    polygonPlanar_.push_back(dimension == 2 ? 1 : 0);
    previous = idx;
    previousLength = length;
  }
  return 1;
}

// texts_ and textData_ grow in step in both overloads. The position in textData_ is the index that
// setVisualTextStrokes expects, so a text must be added before its strokes.
int JtkPMIVisualEntity::addVisualTextData(const JtkString& text) {
  texts_.push_back(text);
  TextData d;
  d.text = text;
  textData_.push_back(std::move(d));
  return 1;
}

int JtkPMIVisualEntity::addVisualTextData(const JtkString& text, const double* box, int font, double, int) {
  texts_.push_back(text);
  TextData d;
  d.text = text;
  // The box is six doubles. Without one, the entry keeps the box that TextData starts with.
  if (box)
    for (int i = 0; i < 6; ++i) d.box[i] = box[i];
  d.font = font;
  textData_.push_back(std::move(d));
  return 1;
}

// Sets the strokes of one text, replacing earlier ones. Stroke points have two floats each, while
// starts and pointCount count points, not floats. Fewer than two starts leave the text without
// strokes and still answer 1.
int JtkPMIVisualEntity::setVisualTextStrokes(int index, const float* points, int pointCount, const int* starts,
                                             int startCount) {
  if (index < 0 || index >= static_cast<int>(textData_.size()) || pointCount < 0) return 0;
  long total = 0;
  if (!boundariesInOrder(starts, startCount, total) || total > pointCount) return 0;
  if (total > 0 && !points) return 0;
  TextData& d = textData_[static_cast<size_t>(index)];
  d.strokes.clear();
  d.strokeLengths.clear();
  if (startCount < 2) return 1;
  // Boundaries are doubled to get float offsets: starts {1, 4, 6} copy floats 2 to 11 and give
  // strokes of 3 and 2 points.
  d.strokes.assign(points + 2 * static_cast<size_t>(starts[0]), points + 2 * static_cast<size_t>(total));
  d.strokeLengths.reserve(static_cast<size_t>(startCount - 1));
  for (int k = 0; k + 1 < startCount; ++k) d.strokeLengths.push_back(starts[k + 1] - starts[k]);
  return 1;
}

int JtkPMIVisualEntity::setVisualTextStrokes(int index, std::vector<float>&& points, const int* starts,
                                             int startCount) {
  // The point count comes from the vector, capped so that the cast to int cannot overflow. An odd
  // float at the end is not counted.
  const int pointCount = static_cast<int>(std::min<size_t>(points.size() / 2, static_cast<size_t>(INT32_MAX)));
  if (index < 0 || index >= static_cast<int>(textData_.size())) return 0;
  long total = 0;
  if (!boundariesInOrder(starts, startCount, total) || total > pointCount) return 0;
  TextData& d = textData_[static_cast<size_t>(index)];
  d.strokes.clear();
  d.strokeLengths.clear();
  if (startCount < 2) return 1;
  // The points are taken over when the strokes use them all from the first.
  if (starts[0] == 0 && 2 * static_cast<size_t>(total) == points.size())
    d.strokes = std::move(points);
  else
    d.strokes.assign(points.begin() + 2 * static_cast<size_t>(starts[0]), points.begin() + 2 * static_cast<size_t>(total));
  d.strokeLengths.reserve(static_cast<size_t>(startCount - 1));
  for (int k = 0; k + 1 < startCount; ++k) d.strokeLengths.push_back(starts[k + 1] - starts[k]);
  return 1;
}

int JtkPMIText::addItem(const JtkString& text) {
  // A text takes a few items (a line each and the breaks between).
  if (items_.empty()) {
    items_.reserve(8);
    formats_.reserve(8);
  }
  items_.push_back(text);
  // Each item gets a format entry at once, 0 until setItemFormat changes it, so the index returned
  // here is valid in both vectors.
  formats_.push_back(0);
  return numItems() - 1;
}

int JtkPMIText::setItemFormat(int item, int format) {
  if (item < 0 || item >= numItems()) return 0;
  formats_[static_cast<size_t>(item)] = format;
  return 1;
}

// The list and the caller hold the same pointer, so whatever the caller sets on the outline later
// is seen through outlines_ as well.
JtkPMIAnnotationOutline* JtkPMIText::addOutline() {
  JtkPMIAnnotationOutline* o = jtkMake<JtkPMIAnnotationOutline>();
  outlines_.push_back(o);
  return o;
}

int JtkPMIAnnotation::setAccountabilityId(int id, JtkPMIPropertyVisibility vis) {
  return record("setAccountabilityId", {static_cast<double>(id)}, JtkString(), vis);
}

JtkPMIAnnotationOutline* JtkPMIAnnotation::addOutline() {
  JtkPMIAnnotationOutline* o = jtkMake<JtkPMIAnnotationOutline>();
  outlines_.push_back(o);
  return o;
}

// Answers the number of the new leader, counting from 0, and raises the count afterwards.
int JtkPMIAnnotation::addLeader() { return leaders_++; }

int JtkPMIAnnotation::setLeaderReference(int leader, const JtkPMIReference& reference,
                                         JtkPMIPropertyVisibility vis) {
  if (leader < 0) return 0;
  // Naming a leader not yet added creates it and those below it: with one leader, a reference for
  // leader 3 raises the count to 4, and the next addLeader answers 4. A leader may be given
  // several references, which are kept in call order.
  if (leader >= leaders_) leaders_ = leader + 1;
  leaderRefs_.emplace_back(leader, reference);
  record("setLeaderReference", {static_cast<double>(leader)}, JtkString(), vis);
  return 1;
}

// This flag, like bold and italic below, is not held in a member here; it exists only as an entry
// in settings_. Setting it twice adds two entries, the later one last.
int JtkPMIAnnotation::setBlanked(int on, JtkPMIPropertyVisibility vis) {
  return record("setBlanked", {static_cast<double>(on)}, JtkString(), vis);
}

int JtkPMIAnnotation::setBold(int on, JtkPMIPropertyVisibility vis) {
  return record("setBold", {static_cast<double>(on)}, JtkString(), vis);
}

int JtkPMIAnnotation::setItalic(int on, JtkPMIPropertyVisibility vis) {
  return record("setItalic", {static_cast<double>(on)}, JtkString(), vis);
}

JtkPMIText* JtkPMIDimension::addDimensionText() {
  JtkPMIText* t = jtkMake<JtkPMIText>();
  texts_.push_back(t);
  return t;
}

// ---- semantic dimensions ----
JtkPMIText* JtkPMIDimension::addDualDimensionText() {
  JtkPMIText* t = jtkMake<JtkPMIText>();
  dualTexts_.push_back(t);
  return t;
}
// ---- end of semantic dimensions ----

// ---- welds ----
JtkPMIText* JtkPMIWeld::addProcessText() {
  JtkPMIText* t = jtkMake<JtkPMIText>();
  texts_.push_back(t);
  return t;
}
// ---- end of welds ----

int JtkPMIFeatureControlFrame::addFCFText() {
  // The text is made together with its number, so addFCFTextText finds it straight away. The
  // number is also recorded, which fixes the place of the text among the other settings.
  texts_.push_back(jtkMake<JtkPMIText>());
  record("addFCFText", {static_cast<double>(texts_.size() - 1)});
  return static_cast<int>(texts_.size()) - 1;
}

JtkPMIText* JtkPMIFeatureControlFrame::addFCFTextText(int number) {
  if (number < 0 || number >= static_cast<int>(texts_.size())) return nullptr;
  return texts_[static_cast<size_t>(number)];
}

JtkPMIText* JtkPMINote::addText(JtkPMIText* text) {
  // A null argument gives the caller a new text that is not entered in texts_; only a text passed
  // in joins the note.
  if (!text) return jtkMake<JtkPMIText>();
  texts_.push_back(text);
  return text;
}

int JtkPMIViewSet::addModelView(JtkPMIModelView* view) {
  if (!view) return 0;
  views_.push_back(view);
  return 1;
}

// Views given by id go to a list separate from those given by pointer, so the order between the
// two kinds is not kept.
int JtkPMIViewSet::addModelView(int id, int, int) {
  viewIds_.push_back(id);
  return 1;
}

int JtkPMISection::setPosition(const double* point, JtkPMIPropertyVisibility vis) {
  if (!point) return 0;
  // The point is kept twice, in position_ for direct reading and as a recorded setting that
  // carries the visibility. setNormal does the same, and the direction is not normalised.
  for (int i = 0; i < 3; ++i) position_[i] = point[i];
  return record("setPosition", {point[0], point[1], point[2]}, JtkString(), vis);
}

int JtkPMISection::setNormal(const double* direction, JtkPMIPropertyVisibility vis) {
  if (!direction) return 0;
  for (int i = 0; i < 3; ++i) normal_[i] = direction[i];
  return record("setNormal", {direction[0], direction[1], direction[2]}, JtkString(), vis);
}

int JtkPMIReferencePoint::setPoint(const double* point, JtkPMIPropertyVisibility vis) {
  if (!point) return 0;
  return setPoint(point[0], point[1], point[2], vis);
}

// Unlike the section's setters, this one records no setting and ignores the visibility. The
// pointer overload ends up here as well.
int JtkPMIReferencePoint::setPoint(double x, double y, double z, JtkPMIPropertyVisibility) {
  point_[0] = x;
  point_[1] = y;
  point_[2] = z;
  return 1;
}

// Packs nine values into axes_: origin, x axis, y axis. The axes are neither normalised nor
// checked for being perpendicular.
int JtkPMICoordinateSystem::setCoordinateFrame(const double* origin, const double* xAxis, const double* yAxis,
                                               JtkPMIPropertyVisibility) {
  if (!origin || !xAxis || !yAxis) return 0;
  for (int i = 0; i < 3; ++i) {
    axes_[i] = origin[i];
    axes_[3 + i] = xAxis[i];
    axes_[6 + i] = yAxis[i];
  }
  return 1;
}

int JtkPMIModelView::setEyeDirection(const double* d) {
  if (!d) return 0;
  // Reads four values where the position and the target have three, so the caller's array must
  // hold four doubles. getEyeDirection likewise writes four.
  for (int i = 0; i < 4; ++i) eye_[i] = d[i];
  return 1;
}

int JtkPMIModelView::setEyePosition(const double* p) {
  if (!p) return 0;
  for (int i = 0; i < 3; ++i) eyePoint_[i] = p[i];
  return 1;
}

int JtkPMIModelView::setTargetPoint(const double* p) {
  if (!p) return 0;
  for (int i = 0; i < 3; ++i) target_[i] = p[i];
  return 1;
}

int JtkPMIModelView::getEyeDirection(double* d) const {
  if (!d) return 0;
  for (int i = 0; i < 4; ++i) d[i] = eye_[i];
  return 1;
}

int JtkPMIModelView::getEyePosition(double* p) const {
  if (!p) return 0;
  for (int i = 0; i < 3; ++i) p[i] = eyePoint_[i];
  return 1;
}

int JtkPMIModelView::getTargetPoint(double* p) const {
  if (!p) return 0;
  for (int i = 0; i < 3; ++i) p[i] = target_[i];
  return 1;
}

int JtkPMIModelView::addMember(int id, int entityType, const JtkString& path, int kind) {
  members_.push_back(Member{id, entityType, path, kind});
  return 1;
}

int JtkPMIDesignGroup::addEntity(int id, int entityType, const JtkString& path, int kind) {
  members_.push_back(Member{id, entityType, path, kind});
  return 1;
}

int JtkPMIPolygonGlyph::setPolygonData(const float* points, int count) {
  if (count < 0 || (count > 0 && !points)) return 0;
  // A point takes two floats when dimension_ is 2 and three for any other value. addPrimitive and
  // getInternals use the same rule, and all three must agree or the points would be split wrongly.
  points_.assign(points, points + static_cast<size_t>(count) * static_cast<size_t>(dimension_ == 2 ? 2 : 3));
  lengths_.clear();
  types_.clear();
  // The whole run becomes one primitive of type 1. A count of 0 leaves the glyph empty.
  if (count > 0) {
    lengths_.push_back(count);
    types_.push_back(1);
  }
  return 1;
}

// Adds to what is there, including a primitive left by setPolygonData. lengths_ and types_ get one
// entry each and so stay parallel.
int JtkPMIPolygonGlyph::addPrimitive(int type, int count, const float* points) {
  if (count < 1 || !points) return 0;
  const size_t per = dimension_ == 2 ? 2 : 3;
  points_.insert(points_.end(), points, points + static_cast<size_t>(count) * per);
  lengths_.push_back(count);
  types_.push_back(type);
  return 1;
}

int JtkPMIPolygonGlyph::getInternals(int& dimension, int& primitiveIndexLength, int& primitiveTypesLength,
                                     int& vertexCount) const {
  dimension = dimension_ == 2 ? 2 : 3;
  // The length is that of a boundary list, one more than the number of primitives. A 2D glyph with
  // primitives of 4 and 3 points reports dimension 2, index length 3, types length 2 and 7
  // vertices. An empty glyph fills the outputs too, but answers 0.
  primitiveIndexLength = lengths_.empty() ? 0 : static_cast<int>(lengths_.size()) + 1;
  primitiveTypesLength = static_cast<int>(types_.size());
  vertexCount = static_cast<int>(points_.size() / static_cast<size_t>(dimension));
  return lengths_.empty() ? 0 : 1;
}

// ----------------------------------------------------------- glyph sets ---

namespace {

struct GlyphSet {
  JtkString name;                                      // set name
  std::vector<std::pair<int, JtkPMIGlyphSetTable::Glyph>> glyphs;  // code, glyph
};

struct GlyphSets {
  unsigned long generation = 0;  // toolkit generation the sets belong to
  std::vector<GlyphSet> sets;    // by index - kFirstIndex
};

// The sets of the current toolkit generation: those of an earlier one went
// with its fini.
std::vector<GlyphSet>& glyphSets() {
  // One table serves the whole process. It is emptied on the first access after the generation
  // changes, not at the change itself, so all access has to go through this function. Numbering
  // then starts again at kFirstIndex, and an index from an earlier generation may name a different
  // set.
  static GlyphSets table;
  if (table.generation != JtkEntityFactory::generation()) {
    table.sets.clear();
    table.generation = JtkEntityFactory::generation();
  }
  return table.sets;
}

}  // namespace

int JtkPMIGlyphSetTable::addGlyphSet(const JtkString& name, int count, const int* codes,
                                     JtkPMIPolygonGlyph* const* glyphs, int& setIndex, int) {
  if (name.isEmpty() || count < 1 || !codes || !glyphs) return 0;
  std::set<int> seen;
  // Null glyphs and repeated codes are refused for the whole set before the table is touched;
  // setIndex is then left unwritten. Unique codes let findGlyph stop at its first match.
  for (int k = 0; k < count; ++k)
    if (!glyphs[k] || !seen.insert(codes[k]).second) return 0;
  GlyphSet set;
  set.name = name;
  for (int k = 0; k < count; ++k) {
    Glyph g;
    g.dimension = glyphs[k]->getDimension() == 2 ? 2 : 3;
    // The points and lengths are copied, so later changes to the source glyph do not reach the
    // set. Primitive types are not carried over.
    g.points = glyphs[k]->points();
    g.lengths = glyphs[k]->primitiveLengths();
    set.glyphs.emplace_back(codes[k], std::move(g));
  }
  std::vector<GlyphSet>& sets = glyphSets();
  // The index is taken before the push: with two sets in the table, the new one gets kFirstIndex +
  // 2. Names are not compared, so equal names give separate sets.
  setIndex = kFirstIndex + static_cast<int>(sets.size());
  sets.push_back(std::move(set));
  return 1;
}

int JtkPMIGlyphSetTable::numGlyphSets() { return static_cast<int>(glyphSets().size()); }

// Looks through the set in order and answers null for an unknown index or code. The pointer leads
// into the table and must not be kept beyond the current generation.
const JtkPMIGlyphSetTable::Glyph* JtkPMIGlyphSetTable::findGlyph(int setIndex, int code) {
  std::vector<GlyphSet>& sets = glyphSets();
  if (setIndex < kFirstIndex || setIndex - kFirstIndex >= static_cast<int>(sets.size())) return nullptr;
  for (const auto& g : sets[static_cast<size_t>(setIndex - kFirstIndex)].glyphs)
    if (g.first == code) return &g.second;
  return nullptr;
}

JtkString JtkPMIGlyphSetTable::getName(int setIndex) {
  std::vector<GlyphSet>& sets = glyphSets();
  if (setIndex < kFirstIndex || setIndex - kFirstIndex >= static_cast<int>(sets.size())) return JtkString();
  return sets[static_cast<size_t>(setIndex - kFirstIndex)].name;
}

JtkPMIEntity* jtkMakePMI(int kind, JtkUnitHierarchy* part) {
  // The kind is passed on to the constructor as well, so entities sharing a class can still be
  // told apart. The result is a base pointer: a class with calls of its own needs a case here, or
  // its kind falls to the default and yields a plain JtkPMIAnnotation.
  switch (kind) {
    case JtkPMI_DIMENSION: return jtkMake<JtkPMIDimension>(kind, part);
    case JtkPMI_SURFACE_FINISH: return jtkMake<JtkPMISurfaceFinish>(kind, part);
    case JtkPMI_FEATURE_CONTROL_FRAME: return jtkMake<JtkPMIFeatureControlFrame>(kind, part);
    case JtkPMI_DATUM_FEATURE_SYMBOL: return jtkMake<JtkPMIDatumFeatureSymbol>(kind, part);
    case JtkPMI_DATUM_TARGET: return jtkMake<JtkPMIDatumTarget>(kind, part);
    case JtkPMI_SPOT_WELD: return jtkMake<JtkPMISpotWeld>(kind, part);
    case JtkPMI_LINE_WELD: return jtkMake<JtkPMILineWeld>(kind, part);
    case JtkPMI_NOTE: return jtkMake<JtkPMINote>(kind, part);
    case JtkPMI_MODEL_VIEW: return jtkMake<JtkPMIModelView>(kind, part);
    case JtkPMI_DESIGN_GROUP: return jtkMake<JtkPMIDesignGroup>(kind, part);
    case JtkPMI_VIEW_SET: return jtkMake<JtkPMIViewSet>(kind, part);
    case JtkPMI_REFERENCE_POINT: return jtkMake<JtkPMIReferencePoint>(kind, part);
    case JtkPMI_COORDINATE_SYSTEM: return jtkMake<JtkPMICoordinateSystem>(kind, part);
    case JtkPMI_SECTION: return jtkMake<JtkPMISection>(kind, part);
    default:
      // Ordinate annotations (142) and kinds without calls of their own take
      // the generic and visual calls only. Callers never test the result, so
      // an unknown kind gets such an entity too.
      return jtkMake<JtkPMIAnnotation>(kind, part);
  }
}
