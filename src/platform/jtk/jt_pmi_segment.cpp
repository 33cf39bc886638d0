// The PMI Manager element of a node (see jt_pmi_segment.h).
#include "platform/jtk/jt_pmi_segment.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/jtk/jt_brep_segments.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

// Association data types (bits 24 to 30 of a source or destination word).
enum AssociationType : uint32_t {
  kAssocReferenceGeometry = 10,
  kAssocCoordinateSystem = 11,
  kAssocDesignGroup = 12,
  kAssocModelView = 17,
  kAssocBrepEdge = 15,
  kAssocBrepFace = 16,
  kAssocGeneric = 18,
  // The identifier under this type is the id of the reference itself, not an index into a
  // collection of the element.
  kAssocPartInstance = 21
};
constexpr uint32_t kMaxIdentifier = 0xFFFFFF;  // bits 0 to 23

// Entity types of references (the writers' numbers).
enum ReferenceType {
  kRefDesignGroup = 31,
  kRefVertexPoint = 40,
  kRefEdge = 48,
  kRefFace = 49,
  // Vertices, vertex points and wires have no index in the file; resolve() recognises these types
  // so that it can count the references as left out.
  kRefVertex = 50,
  kRefWire = 52,
  kRefNode = 55,
  kRefModelView = 98,
  kRefPmi = 99
};

constexpr uint32_t kFarWord = 0xFFFFFFFFu;   // an index beyond the identifier bits

// Packs a type and an index into one word: type 18 with index 5 gives 0x12000005. An index above
// 0xFFFFFF would run into the type bits, so it yields kFarWord instead. No type used here fills
// the upper bits, so kFarWord cannot be mistaken for a real word; callers compare against it
// before writing.
uint32_t word(uint32_t type, uint32_t index) { return index > kMaxIdentifier ? kFarWord : (type << 24) | index; }

// Generic entity type and its parent, with their names.
struct GenericKind {
  uint16_t type;
  const char* name;
  uint16_t parent;
  const char* parentName;
};

// Maps an entity's CAD type to the type numbers and names that generic() writes at the end of each
// record. Ordinates share the entry of dimensions, and a type without a case of its own falls to
// "User Defined", so every entity gets a kind.
GenericKind genericKind(int cadType) {
  switch (cadType) {
    case JtkPMI_DIMENSION:
    case JtkPMI_ORDINATE: return {0x0082, "Dimension", 0x0080, "GD&T"};
    case JtkPMI_NOTE: return {0x0100, "Note", 0x0001, "PMI"};
    case JtkPMI_FEATURE_CONTROL_FRAME: return {0x0081, "Feature Control Frame", 0x0080, "GD&T"};
    case JtkPMI_DATUM_FEATURE_SYMBOL: return {0x0084, "Datum Feature Symbol", 0x0080, "GD&T"};
    case JtkPMI_DATUM_TARGET: return {0x0088, "Datum Target", 0x0080, "GD&T"};
    case JtkPMI_SURFACE_FINISH: return {0x0041, "Surface Finish", 0x0001, "PMI"};
    case JtkPMI_SPOT_WELD: return {0x0004, "Spot Weld", 0x0002, "Weld"};
    case JtkPMI_LINE_WELD: return {0x0008, "Line Weld", 0x0002, "Weld"};
    case JtkPMI_SECTION: return {0x0114, "Section", 0x0001, "PMI"};
    default: return {0x0114, "User Defined", 0x0001, "PMI"};
  }
}

enum Category { GENERIC, REFERENCE_POINT, DESIGN_GROUP, COORDINATE_SYSTEM, MODEL_VIEW, VIEW_SET };

// Sorts an entity by its class, not by its CAD type. The static_casts in ElementWriter rely on
// this: a list in Layout holds objects of exactly the class tested here. Whatever matches no test,
// sections and annotations included, becomes a generic entity. A null pointer would also end up as
// GENERIC, so layoutOf skips nulls first.
Category categoryOf(const JtkPMIEntity* e) {
  if (dynamic_cast<const JtkPMIReferencePoint*>(e)) return REFERENCE_POINT;
  if (dynamic_cast<const JtkPMICoordinateSystem*>(e)) return COORDINATE_SYSTEM;
  if (dynamic_cast<const JtkPMIDesignGroup*>(e)) return DESIGN_GROUP;
  if (dynamic_cast<const JtkPMIModelView*>(e)) return MODEL_VIEW;
  if (dynamic_cast<const JtkPMIViewSet*>(e)) return VIEW_SET;
  return GENERIC;
}

// Stroke font numbers that are written as they stand; formOf replaces any other number with font
// 1.
bool validFont(int font) { return (font >= 1 && font <= 9) || (font >= 101 && font <= 105); }

// A text record of a generic entity.
struct TextOut {
  std::string text;                      // the string
  int font = 1;                          // stroke font number
  double box[6] = {0, 0, 0, 0, 0, 0};    // text box in the frame
  const std::vector<float>* strokes = nullptr;       // 2D stroke points, or null
  const std::vector<int>* strokeLengths = nullptr;   // points per stroke
};

// One 3D polyline of an entity: in the entity's own polylines or in the
// outlines made here.
struct Piece {
  bool own;       // in the entity's polylines, else in `extra`
  // An offset and not a pointer, because `extra` can move in memory while further outlines are
  // appended to it.
  size_t offset;  // first float
  int count;      // vertices
  int type;       // polyline type
};

// A run of vertices of a piece that one record writes.
struct Span {
  size_t piece;  // index in pieces
  int start;     // first vertex
  int count;     // vertices
};

// The drawable content of a generic entity in file form.
struct EntityForm {
  std::vector<float> extra;          // outline and stroke vertices made here (3 floats each)
  std::vector<Piece> pieces;         // every 3D polyline
  std::vector<TextOut> texts;        // text records
  // After splitIntoRecords this holds at least one record, so an entity without any drawing still
  // has a place for its texts and properties.
  std::vector<std::vector<Span>> records;  // the polylines of each record
};

// Maps a point of the visual frame to space.
void frameToSpace(const double* frame, double u, double v, std::vector<float>& out) {
  // The frame is three points, not an origin with two directions: origin, the point at u = 1 and
  // the point at v = 1. With origin (10,0,0) and the points (11,0,0) and (10,1,0), u = 2 and v = 3
  // map to (12,3,0).
  for (int i = 0; i < 3; ++i)
    out.push_back(static_cast<float>(frame[i] + u * (frame[3 + i] - frame[i]) + v * (frame[6 + i] - frame[i])));
}

// Appends a closed polyline to `extra` by repeating the first vertex at the end. Planar points are
// frame coordinates, shifted by du and dv and then mapped to space; others are taken as space
// coordinates, and the shift does not apply to them.
void addOutline(EntityForm& f, const float* points, int count, int perPoint, bool planar, const double* frame,
                double du, double dv) {
  // Besides skipping empty outlines, this keeps the modulo below from dividing by zero.
  if (count < 1) return;
  // The offset has to be taken before the vertices are appended. A triangle gives a piece of 4
  // vertices.
  Piece p{false, f.extra.size(), count + 1, 0};
  for (int k = 0; k <= count; ++k) {
    // For a triangle, k runs 0, 1, 2, 3 and picks the points 0, 1, 2, 0. perPoint is the stride in
    // floats, which can be 3 for planar points too; their third value is then ignored.
    const float* q = points + static_cast<size_t>(k % count) * static_cast<size_t>(perPoint);
    if (planar)
      frameToSpace(frame, q[0] + du, q[1] + dv, f.extra);
    else
      f.extra.insert(f.extra.end(), q, q + 3);
  }
  f.pieces.push_back(p);
}

// Packs the pieces, in order, into records of at most kJtPmiMaxVertices vertices. If the limit
// were 10, pieces of 6, 7 and 25 vertices would give: a record with the 6; a record with the 7 and
// the first 3 of the 25; then spans of 10, 10 and 5 vertices starting at vertices 2, 11 and 20.
void splitIntoRecords(EntityForm& f) {
  std::vector<Span> current;
  int used = 0;
  auto flush = [&] {
    f.records.push_back(std::move(current));
    // A moved-from vector has an unspecified content, so it is cleared before it is filled again.
    current.clear();
    used = 0;
  };
  for (size_t i = 0; i < f.pieces.size(); ++i) {
    const int n = f.pieces[i].count;
    int s = 0;
    while (s < n) {
      const int room = kJtPmiMaxVertices - used;
      const int left = n - s;
      if (left <= room) {
        current.push_back(Span{i, s, left});
        used += left;
        break;
      }
      // A piece that fits into a record of its own is moved whole to the next one and not cut.
      // With room for fewer than 2 vertices, a cut would draw no segment and the step of room - 1
      // below would not advance, so the record is closed in that case too.
      if (used > 0 && (left <= kJtPmiMaxVertices || room < 2)) {
        flush();
        continue;
      }
      // Longer than a record holds: this record takes what fits, the next
      // goes on from its last vertex.
      current.push_back(Span{i, s, room});
      // Steps back by one so that the last vertex is written twice, once in each record; without
      // that, the segment between the two records would be missing.
      s += room - 1;
      flush();
    }
  }
  // Closes the last open record, or makes one empty record for an entity without pieces. When the
  // last cut has just closed a record, nothing is added.
  if (!current.empty() || f.records.empty()) flush();
}

// The file form of a generic entity's drawing and texts.
void formOf(const JtkPMIEntity* e, EntityForm& f) {
  // Entities of other classes have no drawing; they skip this block and get just their semantic
  // texts and one empty record.
  const auto* v = dynamic_cast<const JtkPMIVisualEntity*>(e);
  if (v) {
    const double* frame = v->visualFrame();
    // Own polylines.
    const std::vector<int>& lengths = v->visualPolylineLengths();
    const std::vector<int>& styles = v->visualPolylineStyles();
    size_t offset = 0;
    for (size_t k = 0; k < lengths.size(); ++k) {
      // No styles at all means type 0 for each polyline, and a style outside 0 to 9 is also
      // written as 0.
      int type = styles.empty() ? 0 : styles[k];
      if (type < 0 || type > 9) type = 0;
      // An empty polyline makes no piece.
      if (lengths[k] > 0) f.pieces.push_back(Piece{true, offset, lengths[k], type});
      offset += 3 * static_cast<size_t>(lengths[k]);
    }
    // Polygon facets as closed outlines.
    const std::vector<float>& pp = v->visualPolygonPoints();
    const std::vector<int>& pl = v->visualPolygonLengths();
    const std::vector<uint8_t>& planar = v->visualPolygonPlanar();
    size_t at = 0;
    for (size_t k = 0; k < pl.size(); ++k) {
      // The points have a stride of 3 floats even when the facet is planar. A facet without a
      // planar flag counts as lying in space.
      addOutline(f, pp.data() + at, pl[k], 3, k < planar.size() && planar[k], frame, 0, 0);
      at += 3 * static_cast<size_t>(pl[k]);
    }
    // Texts: glyph-set texts as the outlines of their glyphs, stroked texts
    // with their strokes (in space when there are more than a record holds).
    for (const JtkPMIVisualEntity::TextData& t : v->visualTextData()) {
      TextOut out;
      out.text = t.text.str();
      for (int i = 0; i < 6; ++i) out.box[i] = t.box[i];
      if (t.font >= JtkPMIGlyphSetTable::kFirstIndex) {
        // Tracks whether the glyph outlines can stand in for the whole string. An empty text draws
        // nothing, so it starts as false and keeps its text record.
        bool allDrawn = !out.text.empty();
        // Glyphs are looked up byte by byte; unsigned char keeps bytes from 128 up from turning
        // negative.
        for (unsigned char c : out.text) {
          const JtkPMIGlyphSetTable::Glyph* g = JtkPMIGlyphSetTable::findGlyph(t.font, c);
          if (!g) {
            // One missing glyph is enough to keep the text record. The glyphs that are found are
            // still drawn, so the string is not lost and the visible part stays.
            allDrawn = false;
            continue;
          }
          const int per = g->dimension == 2 ? 2 : 3;
          size_t gat = 0;
          for (int n : g->lengths) {
            // Stops at a length that reaches past the glyph's points, so that addOutline does not
            // read beyond the array.
            if (gat + static_cast<size_t>(n) * static_cast<size_t>(per) > g->points.size()) break;
            // Two-dimensional glyphs are moved to the first corner values of the text box before
            // the frame places them; three-dimensional glyphs are already in space.
            addOutline(f, g->points.data() + gat, n, per, per == 2, frame, t.box[0], t.box[1]);
            gat += static_cast<size_t>(n) * static_cast<size_t>(per);
          }
        }
        // The outlines replace the text here: no text record is made, and the string itself does
        // not reach the file through this text.
        if (allDrawn) continue;
        // A glyph-set index is no stroke font number, so the record falls back to font 1.
        out.font = 1;
      } else {
        out.font = validFont(t.font) ? t.font : 1;
      }
      // Strokes are 2D, two floats a vertex.
      size_t strokeVertices = t.strokes.size() / 2;
      // A text record cannot be continued in a second one, while polylines can. Strokes above the
      // limit therefore become space polylines of type 9, which splitIntoRecords may spread over
      // several records, and the text record keeps its string and box without strokes.
      if (strokeVertices > static_cast<size_t>(kJtPmiMaxVertices)) {
        size_t sat = 0;
        for (int n : t.strokeLengths) {
          Piece p{false, f.extra.size(), n, 9};
          for (int k = 0; k < n; ++k) frameToSpace(frame, t.strokes[sat + 2 * k], t.strokes[sat + 2 * k + 1], f.extra);
          if (n > 0) f.pieces.push_back(p);
          sat += 2 * static_cast<size_t>(n);
        }
      } else if (!t.strokeLengths.empty()) {
        // The record borrows the entity's arrays and does not copy them, so the form must not
        // outlive the entity's text data.
        out.strokes = &t.strokes;
        out.strokeLengths = &t.strokeLengths;
      }
      f.texts.push_back(std::move(out));
    }
  }
  // Semantic texts: their items as strings.
  const std::vector<JtkPMIText*>* semantic = nullptr;
  if (const auto* note = dynamic_cast<const JtkPMINote*>(e)) semantic = &note->texts();
  if (const auto* dim = dynamic_cast<const JtkPMIDimension*>(e)) semantic = &dim->dimensionTexts();
  // ---- weld process texts ----
  if (const auto* weld = dynamic_cast<const JtkPMIWeld*>(e)) semantic = &weld->processTexts();
  // ---- end of weld process texts ----
  if (const auto* fcf = dynamic_cast<const JtkPMIFeatureControlFrame*>(e)) semantic = &fcf->fcfTexts();
  // Each item becomes a text record of its own behind the visual texts, with font 1, a zero box
  // and no strokes. Two texts with 2 items and 1 item add 3 records.
  if (semantic)
    for (const JtkPMIText* t : *semantic)
      for (const JtkString& item : t->items()) {
        TextOut out;
        out.text = item.str();
        f.texts.push_back(std::move(out));
      }
  // ---- dual dimension texts: their items as strings too ----
  if (const auto* dim = dynamic_cast<const JtkPMIDimension*>(e))
    for (const JtkPMIText* t : dim->dualDimensionTexts())
      for (const JtkString& item : t->items()) {
        TextOut out;
        out.text = item.str();
        f.texts.push_back(std::move(out));
      }
  // ---- end of dual dimension texts ----
  splitIntoRecords(f);
}

// A property: key, value, hidden flag.
struct Property {
  std::string key;
  std::string value;
  uint32_t hidden;
};

// Joins the numbers with commas, without spaces. {0, 0.5, 2} gives "0,0.5,2" with "%.9g" and
// "0.000000,0.500000,2.000000" with "%lf"; a count of 0 gives an empty string.
std::string numbersText(const double* numbers, size_t count, const char* format) {
  std::string s;
  char buf[64];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, format, numbers[i]);
    if (i > 0) s += ",";
    s += buf;
  }
  return s;
}

// A setting's property key: its name without the prefix, when the name is
// longer than the prefix and begins with it.
std::string settingKey(const JtkPMISettingName& name, const char* prefix) {
  // With prefix "set", "setWidth" becomes "Width". A name equal to the prefix stays whole, since
  // cutting it would leave an empty key.
  const size_t n = std::strlen(prefix);
  const char* text = name.c_str();
  return std::strlen(text) > n && std::strncmp(text, prefix, n) == 0 ? std::string(text + n) : std::string(text);
}

// ---- outline settings ----
// The settings of one outline (style, thickness, colour, visibility, width)
// as hidden properties "<prefix>.<setting>" (the setter's name without
// "set"), in call order, numbers and text as the entity's own settings.
void outlineSettingProperties(const JtkPMIAnnotationOutline* o, const std::string& prefix,
                              std::vector<Property>& props) {
  for (const JtkPMISetting& s : o->settings()) {
    const std::string key = settingKey(s.name, "set");
    std::string value = numbersText(s.numbers.data(), s.numbers.size(), "%.9g");
    // The text follows the numbers behind a comma: numbers 1 and 2 with text "mm" give "1,2,mm".
    // Without numbers the value is the text alone, with no leading comma.
    if (!s.text.empty()) value += value.empty() ? s.text : "," + s.text;
    props.push_back(Property{prefix + "." + key, value, 1});
  }
}
// ---- end of outline settings ----

void propertiesOf(const JtkPMIEntity* e, std::vector<Property>& props) {
  // User-visible attributes come first, then what the record has no field for: name, settings,
  // outlines and text details, nearly all of them hidden. An attribute without a flag of its own
  // counts as visible.
  const auto& attrs = e->attrProperties();
  const auto& flags = e->attrPropertyFlags();
  for (size_t i = 0; i < attrs.size(); ++i)
    props.push_back(Property{attrs[i].first.str(), attrs[i].second.str(), i < flags.size() && flags[i] ? 1u : 0u});
  // A generic record has no name field, so the name travels as a hidden property.
  if (!e->getName().isEmpty()) props.push_back(Property{"Name", e->getName().str(), 1});
  const bool section = dynamic_cast<const JtkPMISection*>(e) != nullptr;
  if (section) {
    const auto* s = static_cast<const JtkPMISection*>(e);
    // The clip plane of a section is written visible and with six decimals, unlike the hidden
    // settings below, which use up to nine significant digits.
    props.push_back(Property{"CLIP_NORMAL", numbersText(s->getNormal(), 3, "%lf"), 0});
    props.push_back(
        Property{"CLIP_POSITION", numbersText(s->getPosition(), 3, "%lf"), 0});
  }
  for (const JtkPMISetting& s : e->settings()) {
    // Position and normal are already in the file as CLIP_POSITION and CLIP_NORMAL, so the calls
    // that set them are not repeated as settings.
    if (section && (s.name == "setPosition" || s.name == "setNormal")) continue;
    std::string key = settingKey(s.name, "set");
    std::string value = numbersText(s.numbers.data(), s.numbers.size(), "%.9g");
    if (!s.text.empty()) value += value.empty() ? s.text : "," + s.text;
    props.push_back(Property{key, value, 1});
  }
  if (const auto* a = dynamic_cast<const JtkPMIAnnotation*>(e)) {
    for (size_t k = 0; k < a->outlines().size(); ++k) {
      const JtkPMIAnnotationOutline* o = a->outlines()[k];
      // Each outline adds a property with the same key "Outline" holding its type. Only the
      // settings carry the index, as in "Outline0.Width", so readers match them by order.
      props.push_back(Property{"Outline", std::to_string(o->getType()), 1});
      outlineSettingProperties(o, "Outline" + std::to_string(k), props);
    }
    // Just the number of leaders goes here; their targets are written by associations().
    if (a->numLeaders() > 0) props.push_back(Property{"Leaders", std::to_string(a->numLeaders()), 1});
  }
  const std::vector<JtkPMIText*>* semantic = nullptr;
  if (const auto* note = dynamic_cast<const JtkPMINote*>(e)) semantic = &note->texts();
  if (const auto* dim = dynamic_cast<const JtkPMIDimension*>(e)) semantic = &dim->dimensionTexts();
  // ---- weld process texts ----
  if (const auto* weld = dynamic_cast<const JtkPMIWeld*>(e)) semantic = &weld->processTexts();
  // ---- end of weld process texts ----
  if (const auto* fcf = dynamic_cast<const JtkPMIFeatureControlFrame*>(e)) semantic = &fcf->fcfTexts();
  if (semantic)
    for (size_t i = 0; i < semantic->size(); ++i) {
      const JtkPMIText* t = (*semantic)[i];
      // The index counts the entity's semantic texts, not its text records: visual texts stand
      // before them there, and a text with several items takes several records.
      std::string prefix = "Text" + std::to_string(i);
      if (!t->getName().isEmpty()) props.push_back(Property{prefix + ".Name", t->getName().str(), 1});
      // A height of 0 is taken as not set and leaves no property.
      if (t->getTextHeight() != 0.0) {
        const double height = t->getTextHeight();
        props.push_back(Property{prefix + ".TextHeight", numbersText(&height, 1, "%.9g"), 1});
      }
      // Items with format 0 are left out while the others keep their index: formats {0, 2} of the
      // first text give the single property "Text0.Item1.Format" = "2".
      for (size_t j = 0; j < t->itemFormats().size(); ++j)
        if (t->itemFormats()[j] != 0)
          props.push_back(Property{prefix + ".Item" + std::to_string(j) + ".Format", std::to_string(t->itemFormats()[j]), 1});
      for (size_t k = 0; k < t->outlines().size(); ++k) {
        const JtkPMIAnnotationOutline* o = t->outlines()[k];
        props.push_back(Property{prefix + ".Outline", std::to_string(o->getType()), 1});
        outlineSettingProperties(o, prefix + ".Outline" + std::to_string(k), props);
      }
      // Item styles: "Text<i>.Item<j>.<setting>" (the setter's name without "set").
      for (const auto& item : t->itemSettings()) {
        const JtkPMISetting& st = item.second;
        // The longer prefix is stripped here because the item index already stands in the key:
        // "setItemWidth" on item 1 of text 0 gives "Text0.Item1.Width".
        std::string key = settingKey(st.name, "setItem");
        std::string value = numbersText(st.numbers.data(), st.numbers.size(), "%.9g");
        if (!st.text.empty()) value += value.empty() ? st.text : "," + st.text;
        props.push_back(Property{prefix + ".Item" + std::to_string(item.first) + "." + key, value, 1});
      }
    }
  // ---- dual dimension texts: their names ----
  if (const auto* dim = dynamic_cast<const JtkPMIDimension*>(e))
    for (size_t i = 0; i < dim->dualDimensionTexts().size(); ++i) {
      const JtkPMIText* t = dim->dualDimensionTexts()[i];
      if (!t->getName().isEmpty()) props.push_back(Property{"DualText" + std::to_string(i) + ".Name", t->getName().str(), 1});
    }
  // ---- end of dual dimension texts ----
}

// Where a node's PMI lies in its element: the entities of each collection
// and, by PMI id, the association word of each.
struct Layout {
  std::vector<const JtkPMIEntity*> generic, points, groups, systems, views, viewSets;
  // Runs parallel to `generic`, so forms[i] belongs to generic[i]. It stays empty for nodes laid
  // out just to look up references.
  std::vector<std::unique_ptr<EntityForm>> forms;  // file form of each generic entity (kept only for the written node)
  std::unordered_map<int, uint32_t> byId;       // PMI id -> word (any collection, first wins)
  // Views and groups have maps of their own because a reference can name them by type 98 or 31; a
  // lookup there cannot hit an entity of another kind that has the same id.
  std::unordered_map<int, uint32_t> viewById;   // model view id -> word
  std::unordered_map<int, uint32_t> groupById;  // design group id -> word
};

// Assigns each entity its place in the element. The order of the node's list decides the indices,
// and write() goes through the same lists, so words and written records agree.
void layoutOf(const JtkUnitHierarchy& node, Layout& l, bool keepForms) {
  // Generic words count records, not entities, because a long entity takes several. If the first
  // entity needs 3 records, the second one is known by index 3, its own first record.
  uint32_t records = 0;
  for (const JtkPMIEntity* e : node.pmiEntities()) {
    if (!e) continue;
    switch (categoryOf(e)) {
      case REFERENCE_POINT:
        // The size before push_back is the index the entity is about to get, so the word has to be
        // made first. emplace leaves an earlier entry with the same id in place.
        l.byId.emplace(e->getId(), word(kAssocReferenceGeometry, static_cast<uint32_t>(l.points.size())));
        l.points.push_back(e);
        break;
      case COORDINATE_SYSTEM:
        l.byId.emplace(e->getId(), word(kAssocCoordinateSystem, static_cast<uint32_t>(l.systems.size())));
        l.systems.push_back(e);
        break;
      case DESIGN_GROUP:
        l.groupById.emplace(e->getId(), word(kAssocDesignGroup, static_cast<uint32_t>(l.groups.size())));
        l.byId.emplace(e->getId(), word(kAssocDesignGroup, static_cast<uint32_t>(l.groups.size())));
        l.groups.push_back(e);
        break;
      case MODEL_VIEW:
        l.viewById.emplace(e->getId(), word(kAssocModelView, static_cast<uint32_t>(l.views.size())));
        l.byId.emplace(e->getId(), word(kAssocModelView, static_cast<uint32_t>(l.views.size())));
        l.views.push_back(e);
        break;
      case VIEW_SET:
        // View sets get no word, so a reference to one does not resolve through them; they are
        // kept to be counted and named in the notes.
        l.viewSets.push_back(e);
        break;
      case GENERIC: {
        // The form is built even when it is thrown away afterwards, since only the split tells how
        // many records the entity takes and so where the next one starts.
        auto form = std::make_unique<EntityForm>();
        formOf(e, *form);
        l.byId.emplace(e->getId(), word(kAssocGeneric, records));
        records += static_cast<uint32_t>(form->records.size());
        l.generic.push_back(e);
        if (keepForms) l.forms.push_back(std::move(form));
        break;
      }
    }
  }
}

class StringTable {
 public:
  // Gives equal strings the same id and numbers new ones from 0 in order of first use. The result
  // depends on the order of calls, which keeps the bytes the same for the same scene.
  int32_t id(const std::string& s) {
    auto it = ids_.find(s);
    if (it != ids_.end()) return it->second;
    const int32_t n = static_cast<int32_t>(order_.size());
    // Stores a pointer to the key inside the map. Elements of an unordered_map do not move when it
    // rehashes, so these pointers stay valid as the table grows.
    order_.push_back(&ids_.emplace(s, n).first->first);
    return n;
  }
  // Call this after the last id(): a string added later would have an id that the written table
  // does not hold. Strings are written as a byte length and the bytes, without a terminator.
  void write(JtBytes& b) const {
    b.i32(static_cast<int32_t>(order_.size()));
    for (const std::string* s : order_) {
      b.i32(static_cast<int32_t>(s->size()));
      b.raw(s->data(), s->size());
    }
  }
  int count() const { return static_cast<int>(order_.size()); }

 private:
  std::unordered_map<std::string, int32_t> ids_;  // string -> id
  std::vector<const std::string*> order_;         // strings by id
};

void coordF32(JtBytes& b, const double* p) {
  for (int i = 0; i < 3; ++i) b.f32(static_cast<float>(p[i]));
}

struct Association {
  uint32_t source, destination;
  // The owners are string table ids of the path to another node, or -1 when the entity is on the
  // written node itself.
  int32_t reason, sourceOwner, destinationOwner;
};

// Writes the element of one node. String ids and the counters of what was left out build up in the
// object over a write, so an object serves for a single write() call.
class ElementWriter {
 public:
  // Keeps references to the node and the counts, so both must outlive the writer. The forms are
  // kept because generic() writes them.
  ElementWriter(const JtkUnitHierarchy& node, JtPmiCounts& counts) : node_(node), counts_(counts) {
    layoutOf(node, layout_, true);
  }
  void write(JtBytes& out, std::vector<std::string>* notes);

 private:
  // Other nodes are laid out on their first reference and cached, as the layout has to go through
  // all their entities. The unique_ptr keeps the returned reference valid when more nodes are
  // added.
  const Layout& layoutFor(const JtkUnitHierarchy* n) {
    if (n == &node_) return layout_;
    auto it = others_.find(n);
    if (it != others_.end()) return *it->second;
    auto l = std::make_unique<Layout>();
    layoutOf(*n, *l, false);
    return *others_.emplace(n, std::move(l)).first->second;
  }
  // The word of a reference (entity id and type) on node n; false when the
  // file has none for it, counted by reason.
  bool resolve(int id, int type, const JtkUnitHierarchy* n, uint32_t& w);
  bool resolve(const JtkPMIReference& r, uint32_t& w, int32_t& owner);
  bool resolveMember(int id, int type, const JtkString& path, uint32_t& w);
  // The word of a face or edge of node n's JT B-rep segment; false when the
  // node writes none that numbers it.
  bool resolveBrep(int id, int type, const JtkUnitHierarchy* n, uint32_t& w);
  void associations(JtBytes& b);
  void generic(JtBytes& b, const JtkPMIEntity* e, EntityForm& f);

  const JtkUnitHierarchy& node_;
  JtPmiCounts& counts_;
  Layout layout_;
  std::map<const JtkUnitHierarchy*, std::unique_ptr<Layout>> others_;
  std::map<const JtkUnitHierarchy*, std::unique_ptr<JtBrepIndex>> brepIndices_;  // null: no segment
  StringTable strings_;
  // Each counter grows where something is left out or moved, and write() turns those above 0 into
  // one note each.
  int geometryRefs_ = 0, missingRefs_ = 0, textPaths_ = 0, farIds_ = 0, lostDrawing_ = 0, movedProperties_ = 0;
};

bool ElementWriter::resolveBrep(int id, int type, const JtkUnitHierarchy* n, uint32_t& w) {
  const auto* part = dynamic_cast<const JtkPart*>(n);
  // This also covers a null node, for which the cast gives null.
  if (!part || !part->getBrep()) return false;
  auto it = brepIndices_.find(n);
  if (it == brepIndices_.end()) {
    // Numbered as the file writer writes the part's B-rep segment.
    auto index = std::make_unique<JtBrepIndex>();
    // The element is built just for the numbering it reports in the index; its bytes are dropped.
    JtBytes scratch;
    // A part without regions gets no B-rep segment, so there is nothing to number. That case and a
    // failed build are cached as null, which keeps them from being tried again for each reference.
    if (part->getBrep()->numRegions() <= 0 || !jtBrepElement(*part->getBrep(), scratch, nullptr, nullptr, index.get()))
      index.reset();
    it = brepIndices_.emplace(n, std::move(index)).first;
  }
  if (!it->second) return false;
  // resolve() calls this for faces and edges alone, so anything that is not a face is looked up as
  // an edge.
  const std::unordered_map<int, int>& map = type == kRefFace ? it->second->faces : it->second->edges;
  auto found = map.find(id);
  if (found == map.end()) return false;
  w = word(type == kRefFace ? kAssocBrepFace : kAssocBrepEdge, static_cast<uint32_t>(found->second));
  if (w == kFarWord) return false;
  return true;
}

bool ElementWriter::resolve(int id, int type, const JtkUnitHierarchy* n, uint32_t& w) {
  // When this fails, the next test counts the reference as lost geometry, whatever the reason: no
  // segment, an unknown id or an index beyond 24 bits.
  if ((type == kRefFace || type == kRefEdge) && resolveBrep(id, type, n, w)) return true;
  if (type == kRefFace || type == kRefEdge || type == kRefVertex || type == kRefVertexPoint || type == kRefWire) {
    ++geometryRefs_;
    return false;
  }
  if (type == kRefNode) {
    // The node's id is written as the identifier itself, so it must lie in 0 to 0xFFFFFF. Negative
    // ids are ruled out before the cast, which would make them large positive numbers.
    if (id < 0 || static_cast<uint32_t>(id) > kMaxIdentifier) {
      ++farIds_;
      return false;
    }
    w = word(kAssocPartInstance, static_cast<uint32_t>(id));
    return true;
  }
  // The node is null when the reference's path ends at something that is no unit. Node references
  // are handled above because they do not need it.
  if (!n) {
    ++missingRefs_;
    return false;
  }
  const Layout& l = layoutFor(n);
  const std::unordered_map<int, uint32_t>* map = nullptr;
  // A PMI entity is named by type 99 or, as the association writers name
  // the entity they relate, by its own kind.
  if (type == kRefPmi || (type >= JtkPMI_ENTITY && type <= JtkPMI_SECTION))
    map = &l.byId;
  else if (type == kRefModelView)
    map = &l.viewById;
  else if (type == kRefDesignGroup)
    map = &l.groupById;
  // A type that belongs to none of the collections is counted like an entity that was not found.
  if (!map) {
    ++missingRefs_;
    return false;
  }
  auto it = map->find(id);
  if (it == map->end()) {
    ++missingRefs_;
    return false;
  }
  // The entity is there, but its index was too large for a word; it is counted apart so that the
  // note can give the real reason.
  if (it->second == kFarWord) {
    ++farIds_;
    return false;
  }
  w = it->second;
  return true;
}

bool ElementWriter::resolve(const JtkPMIReference& r, uint32_t& w, int32_t& owner) {
  owner = -1;
  const JtkUnitHierarchy* n = &node_;
  if (r.numLinks() > 0) {
    const JtkReferenceLink* last = r.getLink(r.numLinks() - 1);
    const JtkHierarchy* h = last ? last->getNode() : nullptr;
    // PMI belongs to the original, not to the instance placed in the assembly, so the lookup goes
    // on there; the path written as owner still tells which instance was meant.
    if (const auto* in = dynamic_cast<const JtkInstance*>(h)) h = in->getOriginal();
    n = dynamic_cast<const JtkUnitHierarchy*>(h);
    // Links that lead back to the written node leave the owner at -1, as for a reference without
    // links.
    if (n != &node_) {
      JtkString path;
      r.getPath(path);
      owner = strings_.id(path.str());
    }
  }
  return resolve(r.getEntityId(), r.getEntityType(), n, w);
}

bool ElementWriter::resolveMember(int id, int type, const JtkString& path, uint32_t& w) {
  // Members carry the path as text and no node pointer, so an entity on another node cannot be
  // looked up. A node reference passes because its id alone makes the word.
  if (!path.isEmpty() && type != kRefNode) {
    ++textPaths_;
    return false;
  }
  return resolve(id, type, &node_, w);
}

void ElementWriter::associations(JtBytes& b) {
  // The associations are collected before anything is written, because the count comes first in
  // the file and is known only once the unresolved ones have dropped out.
  std::vector<Association> list;
  for (int i = 0; i < node_.numRelationships(); ++i) {
    int kind = 0;
    const JtkPMIReference* first = nullptr;
    const JtkPMIReference* second = nullptr;
    if (!node_.getRelationship(i, kind, first, second) || !first || !second) continue;
    // A design-group member is the source of its association and the group
    // the destination, whichever way round the relationship was recorded.
    if (kind == 14 && first->getEntityType() == kRefDesignGroup && second->getEntityType() != kRefDesignGroup)
      std::swap(first, second);
    Association a{0, 0, kind, -1, -1};
    // The second reference is not tried when the first fails, so an association that is left out
    // is counted once even if both ends are lost.
    if (resolve(*first, a.source, a.sourceOwner) && resolve(*second, a.destination, a.destinationOwner))
      list.push_back(a);
  }
  for (size_t g = 0; g < layout_.groups.size(); ++g) {
    const auto* group = static_cast<const JtkPMIDesignGroup*>(layout_.groups[g]);
    for (const JtkPMIDesignGroup::Member& m : group->members()) {
      // The member is the source and the group the destination, as for the relationships above.
      // The group's word is known from its index and needs no lookup.
      Association a{0, word(kAssocDesignGroup, static_cast<uint32_t>(g)), m.kind, -1, -1};
      if (resolveMember(m.id, m.type, m.path, a.source)) list.push_back(a);
    }
  }
  for (size_t v = 0; v < layout_.views.size(); ++v) {
    const auto* view = static_cast<const JtkPMIModelView*>(layout_.views[v]);
    for (const JtkPMIModelView::Member& m : view->members()) {
      Association a{0, word(kAssocModelView, static_cast<uint32_t>(v)), m.kind < 0 ? 98 : m.kind, -1, -1};
      if (resolveMember(m.id, m.type, m.path, a.source)) list.push_back(a);
    }
  }
  // A leader reference that a leader relationship of the node already
  // carries (same entity, same target) is written once.
  auto sameTarget = [](const JtkPMIReference& x, const JtkPMIReference& y) {
    if (x.getEntityId() != y.getEntityId() || x.getEntityType() != y.getEntityType() ||
        x.numLinks() != y.numLinks())
      return false;
    // The paths are compared as text, and last, because building them costs more than comparing
    // the numbers above.
    JtkString px, py;
    x.getPath(px);
    y.getPath(py);
    return px.str() == py.str();
  };
  for (const JtkPMIEntity* e : layout_.generic) {
    const auto* annotation = dynamic_cast<const JtkPMIAnnotation*>(e);
    if (!annotation || annotation->leaderReferences().empty()) continue;
    uint32_t self = 0;
    // The entity's own word is needed at one end; if it has none, its leaders cannot be written.
    if (!resolve(e->getId(), kRefPmi, &node_, self)) continue;
    std::vector<const JtkPMIReference*> related;   // targets of this entity's leader relationships
    for (int i = 0; i < node_.numRelationships(); ++i) {
      int kind = 0;
      const JtkPMIReference* first = nullptr;
      const JtkPMIReference* second = nullptr;
      if (!node_.getRelationship(i, kind, first, second) || !first || !second || kind != 11) continue;
      // Without links the first reference names an entity on this node, so the id alone is enough
      // to recognise the annotation.
      if (first->getEntityId() == e->getId() && first->numLinks() == 0) related.push_back(second);
    }
    for (const auto& leader : annotation->leaderReferences()) {
      bool carried = false;
      for (const JtkPMIReference* r : related) carried = carried || sameTarget(*r, leader.second);
      if (carried) continue;
      Association a{0, self, 11, -1, -1};
      if (resolve(leader.second, a.source, a.sourceOwner)) list.push_back(a);
    }
  }
  b.i32(static_cast<int32_t>(list.size()));
  for (const Association& a : list) {
    b.u32(a.source);
    b.u32(a.destination);
    b.i32(a.reason);
    b.i32(a.sourceOwner);
    b.i32(a.destinationOwner);
  }
  counts_.associations = static_cast<int>(list.size());
}

void ElementWriter::generic(JtBytes& b, const JtkPMIEntity* e, EntityForm& f) {
  const auto* v = dynamic_cast<const JtkPMIVisualEntity*>(e);
  // Origin, x point and y point of the standard frame, written for entities that have no visual
  // frame.
  static const double kNoFrame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double* frame = v ? v->visualFrame() : kNoFrame;
  // Null for an entity that is not visual. It is not used then, since formOf makes pieces of the
  // entity's own polylines for visual entities alone.
  const std::vector<float>* own = v ? &v->visualPolylinePoints() : nullptr;
  std::vector<Property> props;
  // Built once per entity and written into each of its records, so a continuing record carries the
  // same properties and the same id as the first.
  propertiesOf(e, props);
  const GenericKind kind = genericKind(e->getCadType());
  const int32_t typeName = strings_.id(kind.name);
  const int32_t parentName = strings_.id(kind.parentName);
  for (size_t r = 0; r < f.records.size(); ++r) {
    const std::vector<Span>& spans = f.records[r];
    // PMI base data.
    b.i32(e->getId());
    b.u8(1);
    for (int i = 0; i < 9; ++i) b.f32(static_cast<float>(frame[i]));
    b.f32(v ? v->visualTextHeight() : 0.0f);
    b.u8(v && v->visualValidity() ? 1 : 0);
    // Texts, in the first record.
    if (r == 0) {
      b.i32(static_cast<int32_t>(f.texts.size()));
      for (const TextOut& t : f.texts) {
        b.i32(strings_.id(t.text));
        b.i32(t.font);
        b.i32(0);
        b.f32(0.0f);
        for (double c : t.box) b.f32(static_cast<float>(c));
        if (!t.strokeLengths || t.strokeLengths->empty()) {
          b.i32(0);
          continue;
        }
        // Strokes are given by running ends with a leading 0, one more value than there are
        // strokes. Lengths {3, 2} give the count 3, the values 0, 3, 5 and then 10 floats. formOf
        // passes no more than kJtPmiMaxVertices vertices here, which bounds the 16-bit values.
        b.i32(static_cast<int32_t>(t.strokeLengths->size() + 1));
        int at = 0;
        b.i16(0);
        for (int n : *t.strokeLengths) {
          at += n;
          b.i16(static_cast<int16_t>(at));
        }
        b.i32(2 * at);
        b.f32s(t.strokes->data(), 2 * static_cast<size_t>(at));
      }
    } else {
      b.i32(0);
    }
    // Non-text polylines.
    if (spans.empty()) {
      b.i32(0);
      b.i32(0);
      b.i32(0);
    } else {
      // Same scheme as the strokes, with a type for each polyline and 3 floats a vertex: spans of
      // 4 and 2 vertices give the offsets 0, 4, 6, two types and 18 floats.
      b.i32(static_cast<int32_t>(spans.size() + 1));
      int at = 0;
      b.i16(0);
      for (const Span& s : spans) {
        at += s.count;
        b.i16(static_cast<int16_t>(at));
      }
      b.i32(static_cast<int32_t>(spans.size()));
      // Each part of a cut piece repeats the type of the whole.
      for (const Span& s : spans) b.i16(static_cast<int16_t>(f.pieces[s.piece].type));
      b.i32(3 * at);
      for (const Span& s : spans) {
        const Piece& p = f.pieces[s.piece];
        // The piece's offset is already in floats, while the span's start counts vertices and has
        // to be multiplied by 3.
        const float* base = (p.own ? own->data() : f.extra.data()) + p.offset + 3 * static_cast<size_t>(s.start);
        b.f32s(base, 3 * static_cast<size_t>(s.count));
      }
    }
    // Properties.
    b.i32(static_cast<int32_t>(props.size()));
    for (const Property& p : props) {
      // Key and value are written in place and not through the string table, each followed by the
      // hidden flag.
      b.mbString(JtkString(p.key));
      b.u32(p.hidden);
      b.mbString(JtkString(p.value));
      b.u32(p.hidden);
    }
    b.i32(typeName);
    b.i32(parentName);
    b.u16(kind.type);
    b.u16(kind.parent);
    b.u16(v && v->showFlatToScreenOnly() ? 0x0001 : 0x0000);
  }
  // Counts records, so an entity that is continued adds more than 1.
  counts_.generic += static_cast<int>(f.records.size());
}

// The string table stands in the middle of the element, but the sections behind it add strings
// too. Each section is therefore built in a buffer of its own, the table is written when all are
// done, and the buffers are joined in file order at the end.
void ElementWriter::write(JtBytes& out, std::vector<std::string>* notes) {
  const Layout& l = layout_;
  JtBytes head;
  for (int i = 0; i < 10; ++i) head.i32(0);  // Dimension ... Locator: annotations are generic entities
  head.i32(static_cast<int32_t>(l.points.size()));
  for (const JtkPMIEntity* e : l.points) {
    const auto* p = static_cast<const JtkPMIReferencePoint*>(e);
    head.i32(p->getId());
    head.u8(0);  // no frame: the point is in space
    head.f32(p->visualTextHeight());
    head.u8(1);
    head.i32(strings_.id(p->getName().str()));
    head.i16(3);
    // Two offsets, 0 and 1, describe one polyline with a single vertex, and the 3 counts its
    // coordinates.
    head.i32(2);
    head.i16(0);
    head.i16(1);
    head.i32(3);
    coordF32(head, p->getPoint());
    // The record has room for the point alone, so polylines are dropped; this counts entities, not
    // polylines.
    if (!p->visualPolylineLengths().empty()) ++lostDrawing_;
  }
  head.i32(static_cast<int32_t>(l.groups.size()));
  for (const JtkPMIEntity* e : l.groups) {
    head.i32(strings_.id(e->getName().str()));
    const auto& attrs = e->attrProperties();
    head.i32(static_cast<int32_t>(attrs.size()));
    for (const auto& a : attrs) {
      head.i32(3);  // string attribute
      // The value comes before the key here, the other way round from the user attributes below.
      head.i32(strings_.id(a.second.str()));
      head.i32(strings_.id(a.first.str()));
      // String ids start at 0, so -1 names no string.
      head.i32(-1);
    }
  }
  head.i32(static_cast<int32_t>(l.systems.size()));
  for (const JtkPMIEntity* e : l.systems) {
    const auto* c = static_cast<const JtkPMICoordinateSystem*>(e);
    const double* a = c->getCoordinateFrame();
    head.i32(strings_.id(c->getName().str()));
    // This frame holds an origin and two directions, unlike the three points of a visual frame,
    // while the record takes points. Origin (1,2,3) with x direction (1,0,0) gives the x point
    // (2,2,3).
    const double x[3] = {a[0] + a[3], a[1] + a[4], a[2] + a[5]};
    const double y[3] = {a[0] + a[6], a[1] + a[7], a[2] + a[8]};
    coordF32(head, a);
    coordF32(head, x);
    coordF32(head, y);
    if (!c->visualPolylineLengths().empty()) ++lostDrawing_;
  }
  JtBytes assoc;
  // Must run before the string table is written, since paths to other nodes are added to it here,
  // and before the counters are read for the notes.
  associations(assoc);
  // User attributes: the node's, then the properties of the model views,
  // coordinate systems and reference points, whose records have no
  // property field, as "PMI:<id>:<key>".
  std::vector<std::pair<std::string, std::string>> moved;
  for (const auto* list : {&l.views, &l.systems, &l.points})
    for (const JtkPMIEntity* e : *list)
      for (const auto& a : e->attrProperties()) {
        // The id in the key keeps equal keys of different entities apart: key "Weight" of entity 7
        // becomes "PMI:7:Weight".
        moved.emplace_back("PMI:" + std::to_string(e->getId()) + ":" + a.first.str(), a.second.str());
        ++movedProperties_;
      }
  JtBytes users;
  const auto& attributes = node_.userAttributes();
  // One count covers both lists, so the moved properties follow the node's attributes with no
  // border between them.
  users.i32(static_cast<int32_t>(attributes.size() + moved.size()));
  for (const auto& a : attributes) {
    users.i32(strings_.id(a.first.str()));
    users.i32(strings_.id(a.second.str()));
  }
  for (const auto& a : moved) {
    users.i32(strings_.id(a.first));
    users.i32(strings_.id(a.second));
  }
  JtBytes tail;
  tail.i32(static_cast<int32_t>(l.views.size()));
  for (const JtkPMIEntity* e : l.views) {
    const auto* m = static_cast<const JtkPMIModelView*>(e);
    double eye[4], position[3], target[3];
    m->getEyeDirection(eye);
    m->getEyePosition(position);
    m->getTargetPoint(target);
    coordF32(tail, eye);
    tail.f32(static_cast<float>(eye[3]));
    coordF32(tail, position);
    coordF32(tail, target);
    for (int i = 0; i < 3; ++i) tail.f32(0.0f);  // view angle: not given
    tail.f32(0.0f);                              // viewport diameter: not given
    tail.f32(0.0f);                              // reserved
    tail.i32(0);                                 // reserved
    tail.i32(m->getBActive() ? 1 : 0);
    tail.i32(m->getId());
    tail.i32(strings_.id(m->getName().str()));
  }
  size_t floats = 0;
  for (const auto& f : l.forms) floats += f->extra.size();
  for (const JtkPMIEntity* e : l.generic)
    if (const auto* v = dynamic_cast<const JtkPMIVisualEntity*>(e)) floats += v->visualPolylinePoints().size();
  JtBytes generics;
  // An estimate that saves reallocations: 4 bytes a float and 256 an entity. Longer strings,
  // strokes or properties just make the buffer grow.
  generics.reserve(4 * floats + 256 * l.generic.size() + 4);
  uint32_t records = 0;
  // The file wants the number of records, which is higher than the number of entities when some
  // are continued.
  for (const auto& f : l.forms) records += static_cast<uint32_t>(f->records.size());
  generics.i32(static_cast<int32_t>(records));
  for (size_t i = 0; i < l.generic.size(); ++i) generic(generics, l.generic[i], *l.forms[i]);

  JtBytes strings;
  // All string ids have been given out by now; an id() call below this line would refer to a
  // string that is not in the file.
  strings_.write(strings);
  // The length covers the 16-byte identifier, 1 byte, two 16-bit values and all sections, but not
  // the 4 bytes of the length field itself. Empty sections would leave 21.
  const size_t length = 16 + 1 + 4 + head.size() + assoc.size() + users.size() + strings.size() + tail.size() +
                        generics.size();
  out.reserve(out.size() + 4 + length);
  // A length that does not fit into a signed 32-bit value is written as -1.
  out.i32(length > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(length));
  static const uint8_t kGuid[16] = {0x49, 0x72, 0x35, 0xce, 0xfb, 0x38, 0xd1, 0x11,
                                    0xa5, 0x06, 0x00, 0x60, 0x97, 0xbd, 0xc6, 0xe1};
  out.raw(kGuid, 16);
  out.u8(9);
  out.i16(kJtPmiVersion);
  out.i16(-1);
  out.append(head);
  out.append(assoc);
  out.append(users);
  out.append(strings);
  out.append(tail);
  out.append(generics);

  counts_.referencePoints = static_cast<int>(l.points.size());
  counts_.designGroups = static_cast<int>(l.groups.size());
  counts_.coordinateSystems = static_cast<int>(l.systems.size());
  counts_.modelViews = static_cast<int>(l.views.size());
  counts_.userAttributes = static_cast<int>(attributes.size() + moved.size());
  counts_.strings = strings_.count();
  counts_.viewSetsLeftOut = static_cast<int>(l.viewSets.size());
  counts_.referencesLeftOut = geometryRefs_ + missingRefs_ + textPaths_ + farIds_;
  // The counts are complete at this point; without a notes list only the messages are left out.
  if (!notes) return;
  for (const JtkPMIEntity* s : l.viewSets)
    notes->push_back("PMI view set \"" + s->getName().str() + "\" (id " + std::to_string(s->getId()) +
                     ") not written: JT 8.1 has no view sets; its model views are written");
  if (geometryRefs_ > 0)
    notes->push_back(std::to_string(geometryRefs_) +
                     " PMI associations to faces, edges, vertices or wires not written: the file holds no index for them");
  if (missingRefs_ > 0)
    notes->push_back(std::to_string(missingRefs_) + " PMI associations not written: the entity they name is not on the node");
  if (textPaths_ > 0)
    notes->push_back(std::to_string(textPaths_) +
                     " PMI members on other nodes not written: their node is named only by a path text");
  if (farIds_ > 0)
    notes->push_back(std::to_string(farIds_) + " PMI associations not written: identifier beyond 24 bits");
  if (movedProperties_ > 0)
    notes->push_back(std::to_string(movedProperties_) +
                     " properties of PMI model views, coordinate systems or reference points written as the node's "
                     "user attributes \"PMI:<id>:<key>\" (their records have no properties)");
  if (lostDrawing_ > 0)
    notes->push_back(std::to_string(lostDrawing_) +
                     " PMI coordinate systems or reference points have polylines that their records have no place for");
  int continued = 0;
  // Each form has at least one record, so taking off 1 leaves the continuing ones: an entity in 3
  // records adds 2.
  for (const auto& f : l.forms) continued += static_cast<int>(f->records.size()) - 1;
  if (continued > 0)
    notes->push_back(std::to_string(continued) + " PMI entity records continue an entity past " +
                     std::to_string(kJtPmiMaxVertices) + " polyline vertices");
}

}  // namespace

bool jtNodeHasPmi(const JtkUnitHierarchy& node) {
  // User attributes or relationships alone are enough; a node needs no PMI entity to get an
  // element.
  return !node.pmiEntities().empty() || node.numRelationships() > 0 || !node.userAttributes().empty();
}

void jtPmiElement(const JtkUnitHierarchy& node, JtBytes& out, JtPmiCounts* counts, std::vector<std::string>* notes) {
  JtPmiCounts local;
  // `local` takes the counts when the caller wants none. It is declared before the writer because
  // the writer keeps a reference to it.
  ElementWriter w(node, counts ? *counts : local);
  w.write(out, notes);
}
