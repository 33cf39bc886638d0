// PMI classes of the JT toolkit layer. Every PMI entity belongs to the part
// it was made on (JtkEntityFactory::createPMI). The entities keep in memory
// what the PMI writer gives them: the common calls (id, name, attribute
// properties, visual frame, text and polylines) as fields, and each
// kind-specific setting as a recorded setting (name, numbers, text,
// visibility).
//
// The file writer puts each node's PMI into a JT 8.1 PMI segment
// (jt_pmi_segment.h), where some of it takes a nearer form: polygon data
// and glyphs become closed outline polylines, kind-specific settings
// hidden properties, and view sets are not written at all (JT 8.1 has no
// view set; their model views are written, and the export's faults name
// each set left out).
#ifndef KW_PLATFORM_JTK_JTK_PMI_H
#define KW_PLATFORM_JTK_JTK_PMI_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_hierarchy.h"

typedef int JtkPMIPropertyVisibility;  // 0 hidden, 1 shown, as the writers pass
typedef int JtkPMILineStyle;           // line style code
typedef int JtkPMITextLineThickness;   // text line thickness code

// A reference to a PMI entity or geometry: an entity id and type, and the
// node path (links) to the node that holds it.
class JtkPMIReference : public JtkReference {
 public:
  JtkPMIReference() = default;
  void setEntityId(int id) { entityId_ = id; }
  void setEntityType(int type) { entityType_ = type; }
  int getEntityId() const { return entityId_; }
  int getEntityType() const { return entityType_; }
  void clear();

 private:
  int entityId_ = -1;    // entity id, -1 when none
  int entityType_ = -1;  // entity type, -1 when none
};

// The name of a setting: the setter's own static name, kept as a pointer
// (never copied). Reads as a std::string where one is wanted.
class JtkPMISettingName {
 public:
  JtkPMISettingName() = default;
  JtkPMISettingName(const char* name) : name_(name ? name : "") {}  // NOLINT: names are static literals
  const char* c_str() const { return name_; }
  size_t size() const { return std::strlen(name_); }
  bool empty() const { return name_[0] == '\0'; }
  // True when the name begins with prefix.
  bool startsWith(const char* prefix) const { return std::strncmp(name_, prefix, std::strlen(prefix)) == 0; }
  std::string str() const { return std::string(name_); }
  operator std::string() const { return std::string(name_); }  // NOLINT: read as a string key
  friend bool operator==(const JtkPMISettingName& a, const char* b) { return std::strcmp(a.name_, b ? b : "") == 0; }
  friend bool operator==(const char* a, const JtkPMISettingName& b) { return b == a; }
  friend bool operator==(const JtkPMISettingName& a, const std::string& b) { return b == a.name_; }
  friend bool operator==(const std::string& a, const JtkPMISettingName& b) { return a == b.name_; }
  friend bool operator==(const JtkPMISettingName& a, const JtkPMISettingName& b) { return std::strcmp(a.name_, b.name_) == 0; }
  friend bool operator!=(const JtkPMISettingName& a, const char* b) { return !(a == b); }
  friend bool operator!=(const JtkPMISettingName& a, const std::string& b) { return !(a == b); }
  friend std::ostream& operator<<(std::ostream& os, const JtkPMISettingName& n) { return os << n.name_; }

 private:
  const char* name_ = "";  // static setter name
};

// The numeric arguments of a setting, kept inline: no setter passes more
// than kCapacity numbers. Reads as a std::vector<double> where one is wanted
// and compares with one element by element.
class JtkPMINumbers {
 public:
  static constexpr size_t kCapacity = 4;
  using value_type = double;
  using const_iterator = const double*;
  using iterator = const double*;
  JtkPMINumbers() = default;
  // The first kCapacity numbers of the list (the store refuses longer lists).
  JtkPMINumbers(std::initializer_list<double> numbers) {  // NOLINT: built from a setter's braces
    for (double v : numbers) {
      if (count_ == kCapacity) break;
      values_[count_++] = v;
    }
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  double operator[](size_t i) const { return values_[i]; }
  const double* data() const { return values_; }
  const double* begin() const { return values_; }
  const double* end() const { return values_ + count_; }
  std::vector<double> vec() const { return std::vector<double>(begin(), end()); }
  operator std::vector<double>() const { return vec(); }  // NOLINT: read as a vector
  friend bool operator==(const JtkPMINumbers& a, const std::vector<double>& b) {
    return a.count_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::vector<double>& a, const JtkPMINumbers& b) { return b == a; }
  friend bool operator==(const JtkPMINumbers& a, const JtkPMINumbers& b) {
    return a.count_ == b.count_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const JtkPMINumbers& a, const std::vector<double>& b) { return !(a == b); }
  friend bool operator!=(const std::vector<double>& a, const JtkPMINumbers& b) { return !(b == a); }

 private:
  double values_[kCapacity] = {0, 0, 0, 0};  // the numbers in order
  size_t count_ = 0;                          // numbers held
};

// One kind-specific setting as the writer gave it.
struct JtkPMISetting {
  JtkPMISettingName name;        // name of the setter (its static text)
  JtkPMINumbers numbers;         // numeric arguments
  std::string text;              // text argument, empty when none
  int visibility = 0;            // the trailing JtkPMIPropertyVisibility
};

class JtkPMIEntity : public JtkEntity {
 public:
  JtkPMIEntity(int kind, JtkUnitHierarchy* owner) : JtkEntity(kind), owner_(owner) {}
  int setId(int id) { id_ = id; return 1; }
  int getId() const { return id_; }
  int setName(const JtkString& name) { name_ = name; return 1; }
  const JtkString& getName() const { return name_; }
  int getCadType() const { return typeID(); }
  JtkUnitHierarchy* getOwner() const { return owner_; }
  // 1 when the entity has an id; the toolkit's own checks of PMI content are
  // not made here.
  int validate() const { return id_ >= 0 ? 1 : 0; }
  int numProperties() const { return static_cast<int>(attrs_.size()); }
  // Records a kind-specific setting under the setter's static name (kept,
  // not copied); returns 1, or 0 when given more than
  // JtkPMINumbers::kCapacity numbers.
  int record(const char* name, std::initializer_list<double> numbers, const JtkString& text = JtkString(),
             JtkPMIPropertyVisibility vis = 0);
  const std::vector<JtkPMISetting>& settings() const { return settings_; }
  // Named text properties (JtkPMIGenericEntity::addAttrProperty).
  const std::vector<std::pair<JtkString, JtkString>>& attrProperties() const { return attrs_; }
  // The flag given with each attribute property, in the same order.
  const std::vector<int>& attrPropertyFlags() const { return attrFlags_; }

 protected:
  std::vector<std::pair<JtkString, JtkString>> attrs_;  // name, value
  std::vector<int> attrFlags_;                          // flag of each attribute property

 private:
  JtkUnitHierarchy* owner_;              // part the entity belongs to
  int id_ = -1;                          // writer's PMI id, -1 before setId
  JtkString name_;                       // entity name
  std::vector<JtkPMISetting> settings_;  // kind-specific settings in call order
};

class JtkPMIGenericEntity : public JtkPMIEntity {
 public:
  using JtkPMIEntity::JtkPMIEntity;
  int addAttrProperty(const JtkString& name, const JtkString& value, int flag);
};

class JtkPMIVisualEntity : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  // Frame of the drawable form: origin, a point on x, a point on y.
  int setVisualFrame(const double* origin, const double* xPoint, const double* yPoint);
  int setVisualTextHeight(float height) { textHeight_ = height; return 1; }
  // Polylines: points (3 floats each, count points) and the point count of
  // each polyline (lineCount of them).
  int setVisualPolylines(const float* points, int count, const int* lengths, int lineCount);
  // Polylines as the stroking writers give them: `indexCount` boundaries
  // (polyline k runs from vertex indices[k] to vertex indices[k + 1], the
  // last boundary being the vertex count), `styleCount` style values as
  // pairs (end, style): polyline k takes the style of the first pair whose
  // end is greater than k + 1 (0 when none is), and the vertices,
  // vertexDimension (2 or 3) doubles each, kept in single precision (2D
  // vertices get z 0). dimension is the polylines' dimension (2 or 3);
  // normals, colours, textureCoords and vertexFlags are not kept (the
  // writers pass none). Replaces earlier polylines. Returns 1, or 0 when
  // refused (counts or boundaries out of order, a dimension other than 2 or
  // 3, no vertices for a vertex count above 0).
  int setVisualPolylines(int dimension, int indexCount, int styleCount, const int* indices, const int* styles,
                         const double* vertices, const double* normals, const double* colours,
                         int vertexDimension, const double* textureCoords, const int* vertexFlags);
  // Polygon data: triangles' points (3 floats each).
  int setVisualPolygonData(const float* points, int count);
  // Polygon data as the stroking writers give it: `primitiveCount` primitive
  // starts (primitive k uses indices[starts[k]] .. indices[starts[k + 1] - 1]),
  // `typeCount` type values as pairs (end, type), vertexCount vertices of
  // dimension (2 or 3) floats each. A primitive that repeats the one before
  // it index for index is kept once. The flags and the normal, colour,
  // texture and vertex-flag arrays are not kept (the writers pass none).
  // Adds to earlier polygon data. Returns 1, or 0 when refused (starts out
  // of order, an index outside the vertices, a bad dimension).
  int setVisualPolygonData(int dimension, int primitiveCount, int typeCount, int vertexCount, const int* types,
                           const int* starts, const int* indices, bool hasNormals, bool hasColours,
                           bool hasTextureCoords, const float* vertices, const float* normals,
                           const float* colours, const float* textureCoords, const int* vertexFlags);
  int addVisualTextData(const JtkString& text);
  // A text with its box (six doubles: origin x, y, lower-right corner x, y,
  // upper-left corner x, y, in the visual frame) and its font: a stroke font
  // number (1 Simplex ... 9, 101 to 105), or a glyph-set index handed out by
  // JtkPMIGlyphSetTable::addGlyphSet, whose glyph for each character of the
  // text stands in for it. reserved and reservedFlag are not kept. A null
  // box gives a box of zeros. Returns 1.
  int addVisualTextData(const JtkString& text, const double* box, int font, double reserved, int reservedFlag);
  // Strokes of text `index` (0 for the first text added): 2D points in the
  // visual frame (2 floats each, pointCount of them) and `startCount`
  // boundaries as setVisualPolylines takes them (polyline k runs from
  // starts[k] to starts[k + 1]). Replaces earlier strokes of that text.
  // Returns 1, or 0 when refused (no such text, boundaries out of order or
  // beyond the points).
  int setVisualTextStrokes(int index, const float* points, int pointCount, const int* starts, int startCount);
  // The same with the points in a vector (2 floats each, its size / 2 of
  // them), taken over rather than copied when the strokes use them all.
  int setVisualTextStrokes(int index, std::vector<float>&& points, const int* starts, int startCount);
  int setShowFlatToScreenOnly(int on) { flatToScreen_ = on; return 1; }
  int setVisualValidity(int valid) { validity_ = valid; return 1; }
  const double* visualFrame() const { return frame_; }
  float visualTextHeight() const { return textHeight_; }
  int showFlatToScreenOnly() const { return flatToScreen_; }
  int visualValidity() const { return validity_; }
  const std::vector<float>& visualPolylinePoints() const { return polyPoints_; }
  const std::vector<int>& visualPolylineLengths() const { return polyLengths_; }
  // Style of each polyline (empty when every polyline has style 0).
  const std::vector<int>& visualPolylineStyles() const { return polyStyles_; }
  const std::vector<JtkString>& visualTexts() const { return texts_; }

  // One text as addVisualTextData took it.
  struct TextData {
    JtkString text;                // the text
    double box[6] = {0, 0, 0, 0, 0, 0};  // origin, lower-right, upper-left corner (2D)
    int font = 1;                  // stroke font number or glyph-set index
    std::vector<float> strokes;    // stroke points, 2 floats each
    std::vector<int> strokeLengths;  // points per stroke
  };
  const std::vector<TextData>& visualTextData() const { return textData_; }
  // Polygon facets: their points (3 floats each; 2D vertices get z 0), the
  // point count of each facet, and whether the facets' points lie in the
  // visual frame (2D) rather than in space.
  const std::vector<float>& visualPolygonPoints() const { return polygonPoints_; }
  const std::vector<int>& visualPolygonLengths() const { return polygonLengths_; }
  const std::vector<uint8_t>& visualPolygonPlanar() const { return polygonPlanar_; }

 private:
  double frame_[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};  // origin, x point, y point
  float textHeight_ = 0.0f;                        // text height
  std::vector<float> polyPoints_;                  // polyline points
  std::vector<int> polyLengths_;                   // points per polyline
  std::vector<int> polyStyles_;                    // style per polyline, empty: all 0
  std::vector<float> polygonPoints_;               // polygon facet points
  std::vector<int> polygonLengths_;                // points per facet
  std::vector<uint8_t> polygonPlanar_;             // per facet: 1 when given in 2D
  std::vector<JtkString> texts_;                   // visual texts
  std::vector<TextData> textData_;                 // visual texts with box, font and strokes
  int flatToScreen_ = 0;                           // shown flat to screen only
  int validity_ = 0;                               // visual validity as set
};

class JtkPMIAnnotationOutline : public JtkEntity {
 public:
  JtkPMIAnnotationOutline() : JtkEntity(JtkNONE) {}
  int setType(int type, JtkPMIPropertyVisibility vis = 0) { type_ = type; vis_ = vis; return 1; }
  int getType() const { return type_; }
  int getVisibility() const { return vis_; }

  // ---- Semantic outline settings (style, thickness, colour, visibility, width) ----
  int setStyle(int style, JtkPMIPropertyVisibility vis = 0) { return keep("setStyle", {double(style)}, "", vis); }
  int setThickness(int thickness, JtkPMIPropertyVisibility vis = 0) { return keep("setThickness", {double(thickness)}, "", vis); }
  int setColour(const JtkString& colour, JtkPMIPropertyVisibility vis = 0) { return keep("setColour", {}, colour.str(), vis); }
  int setVisible(int on, JtkPMIPropertyVisibility vis = 0) { return keep("setVisible", {double(on)}, "", vis); }
  // Width of a measurement type.
  int setWidth(int measurement, double width, JtkPMIPropertyVisibility vis = 0) { return keep("setWidth", {double(measurement), width}, "", vis); }
  const std::vector<JtkPMISetting>& settings() const { return settings_; }
  // ---- end of the semantic outline settings ----

 private:
  int keep(const char* name, std::initializer_list<double> numbers, const std::string& text, JtkPMIPropertyVisibility vis) {
    if (numbers.size() > JtkPMINumbers::kCapacity) return 0;
    settings_.push_back(JtkPMISetting{name, numbers, text, vis});
    return 1;
  }
  int type_ = 0;  // outline (frame) type
  int vis_ = 0;   // visibility of the setting
  std::vector<JtkPMISetting> settings_;  // further settings in call order
};

class JtkPMIText : public JtkEntity {
 public:
  JtkPMIText() : JtkEntity(JtkNONE) {}
  int setName(const JtkString& name, JtkPMIPropertyVisibility vis = 0) { name_ = name; vis_ = vis; return 1; }
  const JtkString& getName() const { return name_; }
  // ---- weld process text: its text height ----
  int setTextHeight(double height, JtkPMIPropertyVisibility vis = 0) { height_ = height; heightVis_ = vis; return 1; }
  double getTextHeight() const { return height_; }
  // ---- end of weld process text ----
  int addItem(const JtkString& text);  // index of the new item
  int setItemFormat(int item, int format);
  int numItems() const { return static_cast<int>(items_.size()); }
  JtkPMIAnnotationOutline* addOutline();
  const std::vector<JtkString>& items() const { return items_; }
  const std::vector<int>& itemFormats() const { return formats_; }
  const std::vector<JtkPMIAnnotationOutline*>& outlines() const { return outlines_; }

  // ---- Semantic item styles (plain values, no visibility) ----
  int setItemTextHeight(int item, double height) { return keepItem("setItemTextHeight", item, {height}); }
  int setItemFont(int item, const JtkString& font) { return keepItem("setItemFont", item, {}, font.str()); }
  int setItemBold(int item, int on) { return keepItem("setItemBold", item, {double(on)}); }
  int setItemSpaceFactor(int item, double factor) { return keepItem("setItemSpaceFactor", item, {factor}); }
  int setItemLineFactor(int item, double factor) { return keepItem("setItemLineFactor", item, {factor}); }
  int setItemItalic(int item, int on) { return keepItem("setItemItalic", item, {double(on)}); }
  int setItemItalicAngle(int item, double angle) { return keepItem("setItemItalicAngle", item, {angle}); }
  int setItemTextColour(int item, const JtkString& colour) { return keepItem("setItemTextColour", item, {}, colour.str()); }
  int setItemTextAspect(int item, double aspect) { return keepItem("setItemTextAspect", item, {aspect}); }
  int setItemSymbol(int item, int symbol) { return keepItem("setItemSymbol", item, {double(symbol)}); }
  int setItemLanguage(int item, const JtkString& language) { return keepItem("setItemLanguage", item, {}, language.str()); }
  int setItemTextThickness(int item, int thickness) { return keepItem("setItemTextThickness", item, {double(thickness)}); }
  int setItemUnderline(int item, int on) { return keepItem("setItemUnderline", item, {double(on)}); }
  // Item settings in call order: the item index and the setting (its
  // numbers without the index). A setting of an item not made is refused (0).
  const std::vector<std::pair<int, JtkPMISetting>>& itemSettings() const { return itemSettings_; }
  // ---- end of the semantic item styles ----

 private:
  int keepItem(const char* name, int item, std::initializer_list<double> numbers, const std::string& text = std::string()) {
    if (item < 0 || item >= numItems() || numbers.size() > JtkPMINumbers::kCapacity) return 0;
    // Each item takes about ten settings: room for a few items at the first.
    if (itemSettings_.empty()) itemSettings_.reserve(32);
    itemSettings_.emplace_back(item, JtkPMISetting{name, numbers, text, 0});
    return 1;
  }
  std::vector<std::pair<int, JtkPMISetting>> itemSettings_;  // item, setting
  JtkString name_;                                  // text name
  int vis_ = 0;                                     // visibility of the name
  double height_ = 0.0;                             // text height (weld process text)
  int heightVis_ = 0;                               // visibility of the text height
  std::vector<JtkString> items_;                    // text items
  std::vector<int> formats_;                        // format of each item
  std::vector<JtkPMIAnnotationOutline*> outlines_;  // outlines of the text
};

class JtkPMIAnnotation : public JtkPMIVisualEntity {
 public:
  using JtkPMIVisualEntity::JtkPMIVisualEntity;
  int setAccountabilityId(int id, JtkPMIPropertyVisibility vis = 0);
  JtkPMIAnnotationOutline* addOutline();
  int numOutlines() const { return static_cast<int>(outlines_.size()); }
  int addLeader();  // index of the new leader
  int numLeaders() const { return leaders_; }
  int setLeaderReference(int leader, const JtkPMIReference& reference, JtkPMIPropertyVisibility vis = 0);
  int setBlanked(int on, JtkPMIPropertyVisibility vis = 0);
  int setBold(int on, JtkPMIPropertyVisibility vis = 0);
  int setItalic(int on, JtkPMIPropertyVisibility vis = 0);

  // ---- Semantic common settings: units, text, font, leaders ----
  int setUnits(int units, JtkPMIPropertyVisibility vis = 0) { return record("setUnits", {double(units)}, JtkString(), vis); }
  int setCommaAsDecimal(int on, JtkPMIPropertyVisibility vis = 0) { return record("setCommaAsDecimal", {double(on)}, JtkString(), vis); }
  int setTextAspect(double aspect, JtkPMIPropertyVisibility vis = 0) { return record("setTextAspect", {aspect}, JtkString(), vis); }
  int setTextHeight(double height, JtkPMIPropertyVisibility vis = 0) { return record("setTextHeight", {height}, JtkString(), vis); }
  int setLineFactor(double factor, JtkPMIPropertyVisibility vis = 0) { return record("setLineFactor", {factor}, JtkString(), vis); }
  int setSpaceFactor(double factor, JtkPMIPropertyVisibility vis = 0) { return record("setSpaceFactor", {factor}, JtkString(), vis); }
  int setTextColour(const JtkString& colour, JtkPMIPropertyVisibility vis = 0) { return record("setTextColour", {}, colour, vis); }
  int setTextThickness(JtkPMITextLineThickness thickness, JtkPMIPropertyVisibility vis = 0) { return record("setTextThickness", {double(thickness)}, JtkString(), vis); }
  int setJustification(int justification, JtkPMIPropertyVisibility vis = 0) { return record("setJustification", {double(justification)}, JtkString(), vis); }
  // Points and directions: 3 doubles; null refused (0).
  int setTextOrigin(const double* point, JtkPMIPropertyVisibility vis = 0) { return point ? record("setTextOrigin", {point[0], point[1], point[2]}, JtkString(), vis) : 0; }
  int setTextDirection(const double* direction, JtkPMIPropertyVisibility vis = 0) { return direction ? record("setTextDirection", {direction[0], direction[1], direction[2]}, JtkString(), vis) : 0; }
  int setFont(const JtkString& font, JtkPMIPropertyVisibility vis = 0) { return record("setFont", {}, font, vis); }
  int setAttachmentType(int type, JtkPMIPropertyVisibility vis = 0) { return record("setAttachmentType", {double(type)}, JtkString(), vis); }
  // Leader settings: the leader index first.
  int setLeaderColour(int leader, const JtkString& colour, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderColour", {double(leader)}, colour, vis); }
  int setLeaderTerminator(int leader, const double* point, JtkPMIPropertyVisibility vis = 0) { return point ? record("setLeaderTerminator", {double(leader), point[0], point[1], point[2]}, JtkString(), vis) : 0; }
  int setLeaderLineThickness(int leader, JtkPMITextLineThickness thickness, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderLineThickness", {double(leader), double(thickness)}, JtkString(), vis); }
  int setLeaderLineType(int leader, JtkPMILineStyle style, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderLineType", {double(leader), double(style)}, JtkString(), vis); }
  int setLeaderArrowPlacement(int leader, int placement, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderArrowPlacement", {double(leader), double(placement)}, JtkString(), vis); }
  int setLeaderArrowLineThickness(int leader, JtkPMITextLineThickness thickness, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderArrowLineThickness", {double(leader), double(thickness)}, JtkString(), vis); }
  int setLeaderArrowLineType(int leader, JtkPMILineStyle style, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderArrowLineType", {double(leader), double(style)}, JtkString(), vis); }
  int setLeaderArrowColour(int leader, const JtkString& colour, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderArrowColour", {double(leader)}, colour, vis); }
  int setLeaderArrowType(int leader, int type, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderArrowType", {double(leader), double(type)}, JtkString(), vis); }
  int setLeaderArrowAngle(int leader, double angle, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderArrowAngle", {double(leader), angle}, JtkString(), vis); }
  int setLeaderArrowLength(int leader, double length, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderArrowLength", {double(leader), length}, JtkString(), vis); }
  int setLeaderStubLength(int leader, double length, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderStubLength", {double(leader), length}, JtkString(), vis); }
  int setLeaderStubDirection(int leader, int direction, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderStubDirection", {double(leader), double(direction)}, JtkString(), vis); }
  // ---- end of the semantic common settings ----

  const std::vector<std::pair<int, JtkPMIReference>>& leaderReferences() const { return leaderRefs_; }
  const std::vector<JtkPMIAnnotationOutline*>& outlines() const { return outlines_; }

 private:
  std::vector<JtkPMIAnnotationOutline*> outlines_;          // outlines
  int leaders_ = 0;                                         // leader count
  std::vector<std::pair<int, JtkPMIReference>> leaderRefs_; // leader index, reference
};

class JtkPMIDimension : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setBasic(int on, JtkPMIPropertyVisibility vis = 0) { return record("setBasic", {double(on)}, JtkString(), vis); }
  int setProjected(int on, JtkPMIPropertyVisibility vis = 0) { return record("setProjected", {double(on)}, JtkString(), vis); }
  int setDocumentation(int on, JtkPMIPropertyVisibility vis = 0) { return record("setDocumentation", {double(on)}, JtkString(), vis); }
  int setIsReference(int on, JtkPMIPropertyVisibility vis = 0) { return record("setIsReference", {double(on)}, JtkString(), vis); }
  JtkPMIText* addDimensionText();
  int numDimensionTexts() const { return static_cast<int>(texts_.size()); }
  const std::vector<JtkPMIText*>& dimensionTexts() const { return texts_; }
  // ---- semantic dimension settings ----
  int setType(int type, JtkPMIPropertyVisibility vis = 0) { return set1("setType", type, vis); }
  int setStandard(int standard, JtkPMIPropertyVisibility vis = 0) { return set1("setStandard", standard, vis); }
  int setAngleFormat(int format, JtkPMIPropertyVisibility vis = 0) { return set1("setAngleFormat", format, vis); }
  int setDimensionTrailingZero(int on, JtkPMIPropertyVisibility vis = 0) { return set1("setDimensionTrailingZero", on, vis); }
  int setDimensionLeadingZero(int on, JtkPMIPropertyVisibility vis = 0) { return set1("setDimensionLeadingZero", on, vis); }
  int setToleranceLeadingZero(int on, JtkPMIPropertyVisibility vis = 0) { return set1("setToleranceLeadingZero", on, vis); }
  int setPrecision(int precision, JtkPMIPropertyVisibility vis = 0) { return set1("setPrecision", precision, vis); }
  int setTolerancePrecision(int precision, JtkPMIPropertyVisibility vis = 0) { return set1("setTolerancePrecision", precision, vis); }
  int setDualPrecision(int precision, JtkPMIPropertyVisibility vis = 0) { return set1("setDualPrecision", precision, vis); }
  int setDualTolerancePrecision(int precision, JtkPMIPropertyVisibility vis = 0) { return set1("setDualTolerancePrecision", precision, vis); }
  int setDualUnit(const JtkString& unit, JtkPMIPropertyVisibility vis = 0) { return record("setDualUnit", {}, unit, vis); }
  int setValue(double value, JtkPMIPropertyVisibility vis = 0) { return record("setValue", {value}, JtkString(), vis); }
  int setLowerDelta(double delta, JtkPMIPropertyVisibility vis = 0) { return record("setLowerDelta", {delta}, JtkString(), vis); }
  int setUpperDelta(double delta, JtkPMIPropertyVisibility vis = 0) { return record("setUpperDelta", {delta}, JtkString(), vis); }
  int setToleranceDisplay(int display, JtkPMIPropertyVisibility vis = 0) { return set1("setToleranceDisplay", display, vis); }
  int setZeroToleranceDisplay(int display, JtkPMIPropertyVisibility vis = 0) { return set1("setZeroToleranceDisplay", display, vis); }
  // Leader settings of a dimension: the leader index first.
  int setLeaderRadiusToCentre(int leader, double r, JtkPMIPropertyVisibility vis = 0) { return set2("setLeaderRadiusToCentre", leader, r, vis); }
  int setLeaderDotDiameter(int leader, double d, JtkPMIPropertyVisibility vis = 0) { return set2("setLeaderDotDiameter", leader, d, vis); }
  int setLeaderLineTextGap(int leader, double gap, JtkPMIPropertyVisibility vis = 0) { return set2("setLeaderLineTextGap", leader, gap, vis); }
  int setLeaderExtensionLineColour(int leader, const JtkString& colour, JtkPMIPropertyVisibility vis = 0) { return record("setLeaderExtensionLineColour", {double(leader)}, colour, vis); }
  int setLeaderExtensionLineExtension(int leader, double e, JtkPMIPropertyVisibility vis = 0) { return set2("setLeaderExtensionLineExtension", leader, e, vis); }
  int setLeaderExtensionLineType(int leader, JtkPMILineStyle style, JtkPMIPropertyVisibility vis = 0) { return set2("setLeaderExtensionLineType", leader, style, vis); }
  int setLeaderExtensionLineGap(int leader, double gap, JtkPMIPropertyVisibility vis = 0) { return set2("setLeaderExtensionLineGap", leader, gap, vis); }
  int setLeaderExtensionLineThickness(int leader, JtkPMITextLineThickness t, JtkPMIPropertyVisibility vis = 0) { return set2("setLeaderExtensionLineThickness", leader, t, vis); }
  // The text of primary dimension text number (made by addDimensionText),
  // or null.
  JtkPMIText* addDimensionTextText(int number) const {
    return number >= 0 && number < numDimensionTexts() ? texts_[static_cast<size_t>(number)] : nullptr;
  }
  // Dual texts, like the primary ones.
  JtkPMIText* addDualDimensionText();
  JtkPMIText* addDualDimensionTextText(int number) const {
    return number >= 0 && number < static_cast<int>(dualTexts_.size()) ? dualTexts_[static_cast<size_t>(number)] : nullptr;
  }
  const std::vector<JtkPMIText*>& dualDimensionTexts() const { return dualTexts_; }

 private:
  int set1(const char* name, int v, JtkPMIPropertyVisibility vis) { return record(name, {double(v)}, JtkString(), vis); }
  int set2(const char* name, int leader, double v, JtkPMIPropertyVisibility vis) { return record(name, {double(leader), v}, JtkString(), vis); }
  std::vector<JtkPMIText*> dualTexts_;  // dual dimension texts
  // ---- end of semantic dimension settings ----

 private:
  std::vector<JtkPMIText*> texts_;  // dimension texts
};

class JtkPMINote : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setIdentifier(const JtkString& id, JtkPMIPropertyVisibility vis = 0) { return record("setIdentifier", {}, id, vis); }
  int setRevision(const JtkString& rev, JtkPMIPropertyVisibility vis = 0) { return record("setRevision", {}, rev, vis); }
  // With null: makes a new text and hands it back; with a text: adds it.
  JtkPMIText* addText(JtkPMIText* text);
  int numTexts() const { return static_cast<int>(texts_.size()); }
  const std::vector<JtkPMIText*>& texts() const { return texts_; }

 private:
  std::vector<JtkPMIText*> texts_;  // texts added
};

class JtkPMIDatumFeatureSymbol : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setIndividuallyApplied(int on, JtkPMIPropertyVisibility vis = 0) { return record("setIndividuallyApplied", {double(on)}, JtkString(), vis); }
  int setLabel(const JtkString& label, JtkPMIPropertyVisibility vis = 0) { return record("setLabel", {}, label, vis); }
};

class JtkPMIDatumTarget : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setMovable(int on, JtkPMIPropertyVisibility vis = 0) { return record("setMovable", {double(on)}, JtkString(), vis); }
  int setLabel(const JtkString& label, JtkPMIPropertyVisibility vis = 0) { return record("setLabel", {}, label, vis); }
  // ---- Semantic datum target settings ----
  int setIndex(int index, JtkPMIPropertyVisibility vis = 0) { return record("setIndex", {double(index)}, JtkString(), vis); }
  int setInnerDiameter(double diameter, JtkPMIPropertyVisibility vis = 0) { return record("setInnerDiameter", {diameter}, JtkString(), vis); }
  int setType(int type, JtkPMIPropertyVisibility vis = 0) { return record("setType", {double(type)}, JtkString(), vis); }
  int setDiameter(double diameter, JtkPMIPropertyVisibility vis = 0) { return record("setDiameter", {diameter}, JtkString(), vis); }
  int setLength(double length, JtkPMIPropertyVisibility vis = 0) { return record("setLength", {length}, JtkString(), vis); }
  int setWidth(double width, JtkPMIPropertyVisibility vis = 0) { return record("setWidth", {width}, JtkString(), vis); }
  // ---- end of the semantic datum target settings ----
};

class JtkPMIFeatureControlFrame : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setAllAround(int on, JtkPMIPropertyVisibility vis = 0) { return record("setAllAround", {double(on)}, JtkString(), vis); }
  // ---- Semantic feature control frame settings ----
  // Compartments are numbered from 0 in the order made; datum groups 0, 1, 2
  // are the primary, secondary and tertiary datum, each with its references
  // (the writers use reference 0).
  int setMaxBonus(int on, JtkPMIPropertyVisibility vis = 0) { return record("setMaxBonus", {double(on)}, JtkString(), vis); }
  int setProfileType(int type, JtkPMIPropertyVisibility vis = 0) { return record("setProfileType", {double(type)}, JtkString(), vis); }
  int setProfileValue(double value, JtkPMIPropertyVisibility vis = 0) { return record("setProfileValue", {value}, JtkString(), vis); }
  int setCharacteristic(int characteristic, JtkPMIPropertyVisibility vis = 0) { return record("setCharacteristic", {double(characteristic)}, JtkString(), vis); }
  // Index of the new compartment.
  int addToleranceCompartment() { record("addToleranceCompartment", {double(compartments_)}); return compartments_++; }
  int numToleranceCompartments() const { return compartments_; }
  int setToleranceCompartmentValue(int c, const JtkString& value, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentValue", {double(c)}, value, vis); }
  int setToleranceCompartmentPrecision(int c, int precision, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentPrecision", {double(c), double(precision)}, JtkString(), vis); }
  int setToleranceCompartmentProjected(int c, int on, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentProjected", {double(c), double(on)}, JtkString(), vis); }
  int setToleranceCompartmentProjectedValue(int c, const JtkString& value, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentProjectedValue", {double(c)}, value, vis); }
  int setToleranceCompartmentTangentPlane(int c, int on, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentTangentPlane", {double(c), double(on)}, JtkString(), vis); }
  int setToleranceCompartmentZoneShape(int c, int shape, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentZoneShape", {double(c), double(shape)}, JtkString(), vis); }
  int setToleranceCompartmentModifier(int c, int modifier, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentModifier", {double(c), double(modifier)}, JtkString(), vis); }
  int addToleranceCompartmentStatistical(int c) { return record("addToleranceCompartmentStatistical", {double(c)}); }
  int addToleranceCompartmentFreeState(int c) { return record("addToleranceCompartmentFreeState", {double(c)}); }
  int setToleranceCompartmentUnequal(int c, int on, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentUnequal", {double(c), double(on)}, JtkString(), vis); }
  int setToleranceCompartmentUnequalDisplay(int c, int display, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentUnequalDisplay", {double(c), double(display)}, JtkString(), vis); }
  int setToleranceCompartmentUnequalValue(int c, const JtkString& value, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentUnequalValue", {double(c)}, value, vis); }
  int addToleranceCompartmentDatum(int c, int group) { return record("addToleranceCompartmentDatum", {double(c), double(group)}); }
  int setToleranceCompartmentDatumLabel(int c, int group, int reference, const JtkString& label, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentDatumLabel", {double(c), double(group), double(reference)}, label, vis); }
  int setToleranceCompartmentDatumModifier(int c, int group, int reference, int modifier, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceCompartmentDatumModifier", {double(c), double(group), double(reference), double(modifier)}, JtkString(), vis); }
  int addToleranceCompartmentDatumFreeState(int c, int group, int reference, JtkPMIPropertyVisibility vis = 0) { return record("addToleranceCompartmentDatumFreeState", {double(c), double(group), double(reference)}, JtkString(), vis); }
  // Frame texts: addFCFText makes the next one (its number); addFCFTextText
  // hands back the text of that number, or null.
  int addFCFText();
  JtkPMIText* addFCFTextText(int number);
  int setFCFTextPosition(int number, int position, JtkPMIPropertyVisibility vis = 0) { return record("setFCFTextPosition", {double(number), double(position)}, JtkString(), vis); }
  const std::vector<JtkPMIText*>& fcfTexts() const { return texts_; }
  // ---- end of the semantic feature control frame settings ----

 private:
  int compartments_ = 0;            // tolerance compartments made
  std::vector<JtkPMIText*> texts_;  // frame texts
};

class JtkPMISurfaceFinish : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  int setStandard(int standard, JtkPMIPropertyVisibility vis = 0) { return record("setStandard", {double(standard)}, JtkString(), vis); }
  // ---- Semantic surface finish settings ----
  int setPrecision(int precision, JtkPMIPropertyVisibility vis = 0) { return record("setPrecision", {double(precision)}, JtkString(), vis); }
  int setZeroToleranceDisplay(int display, JtkPMIPropertyVisibility vis = 0) { return record("setZeroToleranceDisplay", {double(display)}, JtkString(), vis); }
  int setToleranceLeadingZero(int on, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceLeadingZero", {double(on)}, JtkString(), vis); }
  int setToleranceTrailingZero(int on, JtkPMIPropertyVisibility vis = 0) { return record("setToleranceTrailingZero", {double(on)}, JtkString(), vis); }
  int setLowerDelta(double delta, JtkPMIPropertyVisibility vis = 0) { return record("setLowerDelta", {delta}, JtkString(), vis); }
  int setUpperDelta(double delta, JtkPMIPropertyVisibility vis = 0) { return record("setUpperDelta", {delta}, JtkString(), vis); }
  int setBottomExtensionLine(int on, JtkPMIPropertyVisibility vis = 0) { return record("setBottomExtensionLine", {double(on)}, JtkString(), vis); }
  int setInvertText(int on, JtkPMIPropertyVisibility vis = 0) { return record("setInvertText", {double(on)}, JtkString(), vis); }
  int setType(int type, JtkPMIPropertyVisibility vis = 0) { return record("setType", {double(type)}, JtkString(), vis); }
  int setModifier(int modifier, JtkPMIPropertyVisibility vis = 0) { return record("setModifier", {double(modifier)}, JtkString(), vis); }
  int setAllAround(int on, JtkPMIPropertyVisibility vis = 0) { return record("setAllAround", {double(on)}, JtkString(), vis); }
  int setMaxRoughness(const JtkString& text, JtkPMIPropertyVisibility vis = 0) { return record("setMaxRoughness", {}, text, vis); }
  int setMinRoughness(const JtkString& text, JtkPMIPropertyVisibility vis = 0) { return record("setMinRoughness", {}, text, vis); }
  int setMachiningAllowance(const JtkString& text, JtkPMIPropertyVisibility vis = 0) { return record("setMachiningAllowance", {}, text, vis); }
  int setWavinessHeight(const JtkString& text, JtkPMIPropertyVisibility vis = 0) { return record("setWavinessHeight", {}, text, vis); }
  int setRoughnessCutoff(const JtkString& text, JtkPMIPropertyVisibility vis = 0) { return record("setRoughnessCutoff", {}, text, vis); }
  int setRoughnessSpacing(const JtkString& text, JtkPMIPropertyVisibility vis = 0) { return record("setRoughnessSpacing", {}, text, vis); }
  int setLay(int lay, JtkPMIPropertyVisibility vis = 0) { return record("setLay", {double(lay)}, JtkString(), vis); }
  // ---- end of the semantic surface finish settings ----
};

// ---- welds: process text and the settings of a weld ----
// What spot and line welds share: the process texts (JtkPMIText, owned by
// the toolkit like every text) and the attachment type.
class JtkPMIWeld : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  // Adds a new process text and hands it back.
  JtkPMIText* addProcessText();
  // The first process text, or null when none was added.
  JtkPMIText* getProcessText() const { return texts_.empty() ? nullptr : texts_.front(); }
  const std::vector<JtkPMIText*>& processTexts() const { return texts_; }
  int setAttachmentType(int type, JtkPMIPropertyVisibility vis = 0) { return record("setAttachmentType", {double(type)}, JtkString(), vis); }

 private:
  std::vector<JtkPMIText*> texts_;  // process texts
};

class JtkPMISpotWeld : public JtkPMIWeld {
 public:
  using JtkPMIWeld::JtkPMIWeld;
  int setType(int type, JtkPMIPropertyVisibility vis = 0) { return record("setType", {double(type)}, JtkString(), vis); }
  // Points and directions: 3 doubles; null refused (0).
  int setPosition(const double* p, JtkPMIPropertyVisibility vis = 0) { return vector3("setPosition", p, vis); }
  int setNormalDirection(const double* d, JtkPMIPropertyVisibility vis = 0) { return vector3("setNormalDirection", d, vis); }
  int setApproachDirection(const double* d, JtkPMIPropertyVisibility vis = 0) { return vector3("setApproachDirection", d, vis); }
  int setClampingDirection(const double* d, JtkPMIPropertyVisibility vis = 0) { return vector3("setClampingDirection", d, vis); }
  int setDiameter(double diameter, JtkPMIPropertyVisibility vis = 0) { return record("setDiameter", {diameter}, JtkString(), vis); }

 private:
  int vector3(const char* name, const double* v, JtkPMIPropertyVisibility vis) {
    return v ? record(name, {v[0], v[1], v[2]}, JtkString(), vis) : 0;
  }
};

class JtkPMILineWeld : public JtkPMIWeld {
 public:
  using JtkPMIWeld::JtkPMIWeld;
};
// ---- end of welds ----

class JtkPMIReferencePoint : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  // The point (3 doubles); null refused (0).
  int setPoint(const double* point, JtkPMIPropertyVisibility vis = 0);
  int setPoint(double x, double y, double z, JtkPMIPropertyVisibility vis = 0);
  const double* getPoint() const { return point_; }

 private:
  double point_[3] = {0, 0, 0};  // the point
};

class JtkPMICoordinateSystem : public JtkPMIAnnotation {
 public:
  using JtkPMIAnnotation::JtkPMIAnnotation;
  // Origin and the directions of the x and y axes (3 doubles each); any
  // null refused (0).
  int setCoordinateFrame(const double* origin, const double* xAxis, const double* yAxis,
                         JtkPMIPropertyVisibility vis = 0);
  // Origin, x axis, y axis: 9 doubles.
  const double* getCoordinateFrame() const { return axes_; }

 private:
  double axes_[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};  // origin, x axis, y axis
};

// A member of a model view or a design group: the entity, its node path and
// the kind of membership.
struct JtkPMIMember {
  int id;          // entity id
  int type;        // entity type
  JtkString path;  // node path text
  int kind;        // member kind
};

class JtkPMIModelView : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  // Eye direction (3 doubles) and the view's angle about it (the fourth).
  int setEyeDirection(const double* directionAndAngle);
  int setEyePosition(const double* point);
  int setTargetPoint(const double* point);
  int getEyeDirection(double* directionAndAngle) const;  // 4 doubles; 1
  int getEyePosition(double* point) const;               // 3 doubles; 1
  int getTargetPoint(double* point) const;               // 3 doubles; 1
  int setBClip(int on) { clip_ = on; return 1; }
  int setClipThickness(double thickness) { clipThickness_ = thickness; return 1; }
  int setBActive(int on) { active_ = on; return 1; }
  int getBActive() const { return active_; }
  int getBClip() const { return clip_; }
  double getClipThickness() const { return clipThickness_; }
  // A member shown by the view: an entity id and type, a node path text
  // (empty: on this node) and a kind (the writers pass -1 for PMI shown by
  // the view, 10 for a section of it). Returns 1.
  int addMember(int id, int entityType, const JtkString& path, int kind);
  using Member = JtkPMIMember;
  const std::vector<Member>& members() const { return members_; }

 private:
  double eye_[4] = {0, 0, -1, 0};   // eye direction and angle
  double eyePoint_[3] = {0, 0, 1};  // eye position
  double target_[3] = {0, 0, 0};    // target point
  int clip_ = 0;                    // clipping on
  double clipThickness_ = 0.0;      // clip thickness
  int active_ = 0;                  // the active view
  std::vector<Member> members_;     // members in order
};

// A set of model views. JT 8.1 has no view set: the file writer leaves the
// set out (naming it among the export's faults) and writes its views.
class JtkPMIViewSet : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  int addModelView(JtkPMIModelView* view);
  // The view of that id and type (98) on the set's part; flag as the writers
  // pass it (-1). Returns 1.
  int addModelView(int id, int entityType, int flag);
  int numModelViews() const { return static_cast<int>(views_.size() + viewIds_.size()); }

 private:
  std::vector<JtkPMIModelView*> views_;  // views in the set
  std::vector<int> viewIds_;             // views named by id
};

class JtkPMISection : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  int setPosition(const double* point, JtkPMIPropertyVisibility vis = 0);
  int setNormal(const double* direction, JtkPMIPropertyVisibility vis = 0);
  const double* getPosition() const { return position_; }
  const double* getNormal() const { return normal_; }

 private:
  double position_[3] = {0, 0, 0};  // clip position
  double normal_[3] = {0, 0, 1};    // clip normal
};

class JtkPMIDesignGroup : public JtkPMIGenericEntity {
 public:
  using JtkPMIGenericEntity::JtkPMIGenericEntity;
  // Adds a member: entity id, entity type, node path text and a kind.
  int addEntity(int id, int entityType, const JtkString& path, int kind);
  int numEntities() const { return static_cast<int>(members_.size()); }

  using Member = JtkPMIMember;
  const std::vector<Member>& members() const { return members_; }

 private:
  std::vector<Member> members_;  // members in order
};

// A glyph (dimension 2 or 3) made with JtkEntityFactory::createGlyph.
class JtkPMIPolygonGlyph : public JtkEntity {
 public:
  explicit JtkPMIPolygonGlyph(int dimension) : JtkEntity(JtkPMI_GLYPH), dimension_(dimension) {}
  int getDimension() const { return dimension_; }
  int setPolygonData(const float* points, int count);
  // Adds one primitive of a type (1 a polygon) with count points of the
  // glyph's dimension (2 or 3 floats each). Returns 1, or 0 when refused
  // (no points, a count below 1).
  int addPrimitive(int type, int count, const float* points);
  // Sizes of the glyph's polygon data: its dimension, the length of its
  // primitive index list (primitives + 1), of its primitive type list and
  // its vertex count. Returns 1 when the glyph holds a primitive, else 0.
  int getInternals(int& dimension, int& primitiveIndexLength, int& primitiveTypesLength, int& vertexCount) const;
  // Points (dimension floats each) and the point count of each primitive;
  // setPolygonData's points make one primitive.
  const std::vector<float>& points() const { return points_; }
  const std::vector<int>& primitiveLengths() const { return lengths_; }

 private:
  int dimension_;              // 2 or 3
  std::vector<float> points_;  // polygon points, dimension floats each
  std::vector<int> lengths_;   // points per primitive
  std::vector<int> types_;     // type per primitive
};

// The glyph sets of the toolkit: each set names, for up to 26 character
// codes, the glyph drawn for that character. A text whose font is a set's
// index is drawn with the set's glyphs. The table keeps copies of the
// glyphs' data, so the glyphs may go once they are in a set; it is emptied
// by JtkEntityFactory::fini.
class JtkPMIGlyphSetTable {
 public:
  // Indices handed out start here, above every stroke font number.
  static constexpr int kFirstIndex = 1000;
  // Adds a set named name of count glyphs, glyph k for character code
  // codes[k]; setIndex receives the set's index. Returns 1, or 0 when
  // refused (an empty name, a count below 1, a null array or glyph, a code
  // given twice). flags is not kept.
  static int addGlyphSet(const JtkString& name, int count, const int* codes, JtkPMIPolygonGlyph* const* glyphs,
                         int& setIndex, int flags);
  static int numGlyphSets();
  // Copy of the glyph the set of that index draws for a character code, or
  // null when there is none.
  struct Glyph {
    int dimension = 3;           // 2 or 3
    std::vector<float> points;   // dimension floats each
    std::vector<int> lengths;    // points per primitive
  };
  static const Glyph* findGlyph(int setIndex, int code);
  // The set's name (empty when there is no such set).
  static JtkString getName(int setIndex);
};

// Makes the PMI entity of a kind on a part (JtkEntityFactory::createPMI).
JtkPMIEntity* jtkMakePMI(int kind, JtkUnitHierarchy* part);

#endif
