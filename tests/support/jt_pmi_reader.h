// Test-only decoder of the JT 8.1 PMI segment (type 3): the PMI Manager
// Meta Data Element of formats/jt-8.1-pmi.md (sections 2 to 9), PMI versions
// 3 to 8, with the version gates of its section 2. It is written from that
// note alone, independently of the writer in platform/jtk, and it is
// strict: the element must be consumed to its declared length, every count
// must fit the bytes left, polyline boundaries must rise and end at the
// vertex count of their coordinates, type lists must have one type per
// polyline, every string id must name a string of the table (or be -1), and
// every association word must name an entity of its collection (when no
// owning-entity string puts the entity on another component). CAD tag
// data (version 8 with its flag set) is refused as not decoded.
#ifndef KW_TESTS_SUPPORT_JT_PMI_READER_H
#define KW_TESTS_SUPPORT_JT_PMI_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace jtread {

struct PmiBaseData {
  int32_t userLabel = 0;                    // entity identifier
  uint8_t frameFlag = 0;                    // 0 none, else a frame follows
  float frame[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // origin, x-axis point, y-axis point
  float textHeight = 0;                     // text height
  uint8_t symbolValid = 0;                  // version > 4
};

// Polylines: boundaries (polyline k from index k to k + 1), types, coordinates.
struct PmiPolylines {
  std::vector<int16_t> indices;   // boundaries
  std::vector<int16_t> types;     // one per polyline (version > 4, non-text)
  std::vector<float> coords;      // 2 or 3 per vertex
  size_t count() const { return indices.empty() ? 0 : indices.size() - 1; }
};

struct PmiText {
  int32_t stringId = -1;          // -1 none
  int32_t font = 0;
  int32_t reserved = 0;
  float reservedFloat = 0;
  float box[6] = {0, 0, 0, 0, 0, 0};  // origin, lower-right, upper-left (2D)
  PmiPolylines strokes;           // 2D stroke polylines (no types)
};

struct Pmi2DData {
  PmiBaseData base;
  std::vector<PmiText> texts;
  PmiPolylines polylines;         // non-text polylines
  uint32_t urlFlag = 0;           // notes, version > 5
};

struct Pmi3DData {
  PmiBaseData base;
  int32_t stringId = -1;
  int16_t dimensionality = 0;     // 2 or 3
  PmiPolylines polylines;         // no types
  float extra[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // spot weld / measurement point, version >= 4
};

struct PmiDesignGroupAttribute {
  int32_t type = 0;               // 1 integer, 2 double, 3 string
  int32_t intValue = 0;
  double doubleValue = 0;
  int32_t stringId = -1;
  int32_t labelId = -1;
  int32_t descriptionId = -1;
};

struct PmiDesignGroup {
  int32_t nameId = -1;
  std::vector<PmiDesignGroupAttribute> attributes;  // version >= 3
};

struct PmiCoordinateSystem {
  int32_t nameId = -1;
  float origin[3] = {0, 0, 0}, xPoint[3] = {0, 0, 0}, yPoint[3] = {0, 0, 0};
};

struct PmiAssociation {
  uint32_t source = 0, destination = 0;
  int32_t reason = 0;
  int32_t sourceOwner = -1, destinationOwner = -1;  // version > 5
  static uint32_t type(uint32_t w) { return (w >> 24) & 0x7F; }
  static uint32_t identifier(uint32_t w) { return w & 0xFFFFFF; }
};

struct PmiModelView {
  float eyeDirection[3] = {0, 0, 0};
  float angle = 0;
  float eyePosition[3] = {0, 0, 0}, target[3] = {0, 0, 0}, viewAngle[3] = {0, 0, 0};
  float viewportDiameter = 0, reservedFloat = 0;
  int32_t reserved = 0, active = 0, id = 0, nameId = -1;
};

struct PmiProperty {
  std::string key, value;         // UTF-8 of the MbStrings
  uint32_t keyHidden = 0, valueHidden = 0;  // version > 6
};

struct PmiGenericEntity {
  Pmi2DData data;
  std::vector<PmiProperty> properties;
  int32_t typeNameId = -1, parentNameId = -1;
  uint16_t type = 0, parent = 0;
  uint16_t userFlags = 0;         // version > 6
};

struct PmiManager {
  int16_t version = 0;
  int16_t reserved = 0;
  // The thirteen collections.
  std::vector<Pmi2DData> dimensions, notes, datumFeatureSymbols, datumTargets, featureControlFrames, lineWelds;
  std::vector<Pmi3DData> spotWelds;
  std::vector<Pmi2DData> surfaceFinishes;
  std::vector<Pmi3DData> measurementPoints;
  std::vector<Pmi2DData> locators;
  std::vector<Pmi3DData> referenceGeometry;
  std::vector<PmiDesignGroup> designGroups;
  std::vector<PmiCoordinateSystem> coordinateSystems;
  std::vector<PmiAssociation> associations;
  std::vector<std::pair<int32_t, int32_t>> userAttributes;  // key, value string ids
  std::vector<std::string> strings;
  std::vector<PmiModelView> modelViews;                     // version > 5
  std::vector<PmiGenericEntity> generic;                    // version > 5
  uint32_t cadTagsFlag = 0;                                 // version > 7
  bool endMarker = false;                                   // the end-of-elements marker followed

  // The string of an id; "" for -1.
  std::string text(int32_t id) const {
    return id >= 0 && static_cast<size_t>(id) < strings.size() ? strings[static_cast<size_t>(id)] : std::string();
  }
};

// Decodes the payload of a PMI segment (after inflation): the PMI Manager
// element and, optionally, the end marker. Empty text on success, else the
// first problem met.
std::string readPmiSegment(const uint8_t* data, size_t size, PmiManager& out);

// The B-rep words of a node's associations against the node's own JT B-rep
// segment (format note section 5: with bit 31 clear, the identifier of a
// B-Rep Edge (15) or B-Rep Face (16) is the index of the edge or face in
// the B-rep): every such word without an owning-entity string must index
// one of the segment's edges or faces. Empty text when they all do, else
// the first word that does not.
std::string checkBrepAssociations(const PmiManager& m, int32_t faceCount, int32_t edgeCount);

// UTF-16 code units (surrogate pairs joined) as UTF-8 text.
std::string utf16ToUtf8(const std::vector<uint16_t>& units);

}  // namespace jtread

#endif
