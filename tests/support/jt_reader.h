// Test-only reader of JT 8.1 files. It decodes the header, the TOC, every
// segment (inflating zlib segments), every element of the LSG, shape LOD and
// meta data segments, the property atoms and the property table, the vertex
// and primitive index data of tri-strip, polyline, point and polygon set
// LODs, the lossless records of primitive set elements, and the JT B-rep
// (type 2) and wireframe (type 18) segments (formats/jt-8.1-brep.md, with the
// readings of its section 9: null-codec Int32 packets, Float64 packets with
// every value out of band), and the PMI segments (type 3, jt_pmi_reader.h).
//
// It is written from the JT format facts kept beside the project
// (formats/jt-8.1.md and jt-8.1-shapes.md), independently of the writer in platform/jtk, so that a
// misreading of the layout shows up as a failing test instead of being
// copied into both sides. It is strict: every element must be consumed to its
// declared length and every count must fit the bytes left.
//
// Sections: basic values (GUID, strings); decoded records; the file; entry.
#ifndef KW_TESTS_SUPPORT_JT_READER_H
#define KW_TESTS_SUPPORT_JT_READER_H

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/jt_pmi_reader.h"

namespace jtread {

// A GUID as stored: U32, U16, U16, then 8 single bytes.
struct Guid {
  uint32_t a = 0;   // first 32 bits
  uint16_t b = 0;   // next 16 bits
  uint16_t c = 0;   // next 16 bits
  uint8_t d[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // last 8 bytes
  bool operator==(const Guid& o) const;
  bool operator!=(const Guid& o) const { return !(*this == o); }
  bool operator<(const Guid& o) const;
  std::string text() const;   // "10dd1077-2ac8-11d1-9b6b-0080c7bb5997" form
  bool isEnd() const;         // all bytes 0xFF
};

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; all zero on a bad text.
Guid guidFromText(const std::string& text);

// Element kinds the reader knows by their type GUID.
enum class Kind {
  Unknown, Partition, Group, Instance, Lod, RangeLod, MetaDataNode, Part,
  TriStripShape, Material, Transform, StringProp, IntProp, FloatProp,
  LateLoadedProp, TriStripLod, PropertyProxy,
  PolylineShape, PointShape, PolygonShape, PrimitiveShape,
  PolylineLod, PointLod, PolygonLod, PrimitiveSetLod, BrepElement, WireframeElement
};

struct BBox {
  float v[6] = {0, 0, 0, 0, 0, 0};  // min x, y, z, max x, y, z
};

struct CountRange {
  int32_t min = 0;  // smallest count
  int32_t max = 0;  // largest count
};

// One element of the LSG graph list (nodes and attributes).
struct Element {
  Kind kind = Kind::Unknown;        // decoded from the type GUID
  Guid type;                        // element type GUID
  uint8_t baseType = 0;             // object base type byte
  int32_t id = 0;                   // object id
  uint32_t nodeFlags = 0;           // base node flags
  std::vector<int32_t> attributes;  // attribute object ids (nodes)
  std::vector<int32_t> children;    // child object ids (group-like nodes)
  int32_t instanceChild = 0;        // instance nodes: the node it stands for
  // partition node
  int32_t partitionFlags = 0;       // bit 0: untransformed box follows
  std::string fileName;             // UTF-8 of the MbString file name
  BBox box;                         // transformed box
  float area = 0;                   // surface area
  CountRange vertexCount, nodeCount, polygonCount;  // count ranges
  // meta data / part node
  int16_t metaVersion = 0;          // the I16 of the meta data node
  int16_t partVersion = 0;          // the I16 of the part node
  int32_t partReserved = 0;         // the reserved I32 of the part node
  // LOD nodes
  std::vector<float> lodReserved;   // LOD node VecF32
  int32_t lodReservedInt = 0;       // LOD node reserved I32
  std::vector<float> rangeLimits;   // range LOD limits
  float centre[3] = {0, 0, 0};      // range LOD centre
  // shape nodes (tri-strip, polyline, point, polygon, primitive set)
  BBox reservedBox, untransformedBox;  // the two boxes
  int32_t size = 0;                 // size field
  float compressionLevel = 0;       // compression level field
  int32_t normalBinding = 0, textureBinding = 0, colourBinding = 0;  // bindings
  uint8_t quantisation[4] = {0, 0, 0, 0};  // quantisation bytes
  float areaFactor = 0;             // polyline and point set nodes
  uint8_t bitsPerVertex = 0, bitsPerColour = 0;  // primitive set node quantisation
  int16_t primitiveVersion = 0;     // primitive set node version
  int32_t textureGenType = 0;       // primitive set node, version 1 only
  // attributes
  uint8_t stateFlags = 0;           // base attribute state flags
  uint32_t inhibitFlags = 0;        // base attribute field-inhibit flags
  uint16_t materialFlags = 0;       // material data flags
  float ambient[4] = {0, 0, 0, 0}, diffuse[4] = {0, 0, 0, 0};   // RGBA
  float specular[4] = {0, 0, 0, 0}, emission[4] = {0, 0, 0, 0}; // RGBA
  float shininess = 0;              // material shininess
  uint16_t transformMask = 0;       // geometric transform element mask
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row by row
};

// One property atom of the LSG.
struct Atom {
  Kind kind = Kind::Unknown;  // StringProp, IntProp, FloatProp, LateLoadedProp
  int32_t id = 0;             // object id
  uint32_t stateFlags = 0;    // atom state flags
  std::string text;           // string atoms (UTF-8)
  int32_t intValue = 0;       // integer atoms; late-loaded: segment type
  float floatValue = 0;       // float atoms
  Guid segment;               // late-loaded atoms: the segment GUID
};

// A vertex-based shape LOD (tri-strip, polyline, point or polygon set)
// decoded from a shape LOD segment.
struct TriStripLod {
  Kind kind = Kind::TriStripLod;           // which of the four LOD elements
  uint8_t bindings[4] = {0, 0, 0, 0};      // normal, texture, colour, 0
  uint8_t quantisation[4] = {0, 0, 0, 0};  // first quantisation bytes
  uint8_t vertexBindings[3] = {0, 0, 0};   // normal, texture, colour (vertex shape data)
  uint8_t vertexQuantisation[4] = {0, 0, 0, 0};  // second quantisation bytes
  std::vector<int32_t> stripStarts;        // decoded primitive list indices (starts then end)
  std::vector<float> positions;            // x, y, z per vertex
  std::vector<float> normals;              // x, y, z per vertex when bound
  std::vector<float> colours;              // r, g, b per vertex when bound
  std::vector<float> texCoords;            // u, v per vertex when bound
  bool compressedVertices = false;         // vertex bytes were a zlib stream
};

// One record of a lossless primitive set.
struct Primitive {
  int32_t reserved = 0;                  // reserved I32
  float params1[3] = {0, 0, 0};          // e.g. base centre
  float params2[3] = {0, 0, 0};          // e.g. spine vector
  float params3[4] = {0, 0, 0, 0};       // e.g. radii, or a quaternion
  float colour[3] = {0, 0, 0};           // RGB
  int32_t type = 0;                      // 0 box, 1 cylinder, 2 pyramid, 3 sphere, 4 tri-prism
};

// A primitive set element decoded from a shape segment.
struct PrimitiveSet {
  int32_t textureBinding = 0;            // texture coordinate binding
  int32_t colourBinding = 0;             // colour binding
  int16_t version = 0;                   // element version
  int32_t bitsPerVertex = 0;             // 0 lossless
  bool compressedRecords = false;        // records were a zlib stream
  std::vector<Primitive> primitives;     // records in order
};

// One value of a property proxy meta data element.
struct MetaValue {
  std::string key;       // UTF-8 key
  uint8_t type = 0;      // 1 string, 2 I32, 3 F32, 4 date
  std::string text;      // string value
  int32_t intValue = 0;  // integer value
  float floatValue = 0;  // float value
  int16_t date[6] = {0, 0, 0, 0, 0, 0};  // year, month, day, hour, minute, second
};

// A NURBS curve or surface of a JT B-rep or wireframe segment, decoded
// (formats/jt-8.1-brep.md sections 2, 5 and 9): knot vectors rebuilt in full
// from their knot type, control points non-homogeneous, one weight per
// control point (1 where none was stored).
struct Nurbs {
  int32_t baseType = 0;          // 1 NURBS
  int32_t degree = 0;            // curve degree; surfaces: u degree
  int32_t degreeV = 0;           // surfaces: v degree
  int32_t count = 0;             // control points; surfaces: in u
  int32_t countV = 0;            // surfaces: in v (1 for curves)
  int32_t dimensionality = 0;    // as stored (curves 2/3 (u, v) or 3/4 3D; surfaces 3/4)
  int32_t spatial = 3;           // values per point: 2 for (u, v) curves, else 3
  int32_t reserved = 0;          // the reserved field
  int32_t knotType = -1;         // u: 0 to 3 as listed, -1 trivial
  int32_t knotTypeV = -1;        // surfaces: v
  std::vector<double> knots;     // count + degree + 1 values
  std::vector<double> knotsV;    // surfaces: countV + degreeV + 1 values
  std::vector<double> points;    // spatial values per point (2 for (u, v) curves, 3 else), u fastest
  std::vector<double> weights;   // one per point
  bool rational() const;         // dimensionality names a weight
  // The point at parameter t (curves) or (t, s) (surfaces), spatial values,
  // by de Boor's algorithm on the homogeneous points. Empty outside the knots.
  std::vector<double> evaluate(double t, double s = 0) const;
};

// A JT B-rep segment (type 2) decoded; every list has the length its count gives.
struct BrepSegment {
  int32_t version = 0;             // element version
  uint32_t reserved = 0;           // the reserved U32
  int32_t counts[7] = {0, 0, 0, 0, 0, 0, 0};  // regions, shells, faces, loops, coedges, edges, vertices
  int32_t geometric[4] = {0, 0, 0, 0};        // surfaces, (u, v) curves, 3D curves, points
  double reservedCoord[4] = {0, 0, 0, 0};     // CoordF64 and F64 reserved
  std::vector<int32_t> regionFirstShell, regionLastShell, regionTags;
  std::vector<int32_t> shellFirstFace, shellLastFace, shellTags, shellAntiHole;
  std::vector<int32_t> faceFirstLoop, faceLastLoop, faceSurface, faceTags, faceReversed;
  std::vector<int32_t> loopFirstCoedge, loopLastCoedge, loopTags, loopAntiHole;
  std::vector<int32_t> coedgeEdge, coedgePcsCurve, coedgeTags, coedgeMcsReversed;
  std::vector<int32_t> edgeStartVertex, edgeEndVertex, edgeMcsCurve, edgeTags;
  std::vector<int32_t> vertexPoint, vertexTags;
  int32_t trivialFlags[3] = {0, 0, 0};        // trivial (u, v) curve flags
  std::vector<Nurbs> surfaces, pcsCurves, mcsCurves;
  std::vector<float> points;                  // x, y, z per point
  int32_t tagCounters[7] = {0, 0, 0, 0, 0, 0, 0};
  bool endMarker = false;                     // the end-of-elements marker followed
};

// A wireframe segment (type 18) decoded.
struct WireframeSegment {
  int32_t edgeCount = 0, curveCount = 0;
  std::vector<int32_t> curveIndices, edgeTags;
  std::vector<Nurbs> curves;
  int32_t tagCounter = 0;
  uint8_t endId = 0;                          // 114
  bool endMarker = false;
};

struct TocEntry {
  Guid id;                // segment id
  int32_t offset = 0;     // segment offset
  int32_t length = 0;     // segment length
  uint32_t attributes = 0;  // segment type in bits 24-31
};

struct Segment {
  Guid id;                     // segment id from its header
  int32_t type = 0;            // segment type from its header
  int32_t length = 0;          // length including the 24-byte header
  int32_t offset = 0;          // file offset
  bool compressed = false;     // had a zlib compression header
  std::vector<uint8_t> data;   // payload after inflation
};

// A whole decoded file.
struct File {
  std::string versionText;        // the 80-byte version text, trailing bytes included
  uint8_t byteOrder = 0xFF;       // 0 little-endian
  int32_t reserved = -1;          // reserved I32
  int32_t tocOffset = 0;          // TOC offset
  Guid lsgId;                     // LSG segment id from the header
  std::vector<TocEntry> toc;      // TOC entries
  std::vector<Segment> segments;  // segments in TOC order
  std::vector<Element> elements;  // LSG graph elements in file order
  std::vector<Atom> atoms;        // LSG property atoms in file order
  int16_t propertyTableVersion = 0;  // property table version
  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> properties;  // object id -> (key, value) atom ids
  std::map<std::string, TriStripLod> shapeLods;        // segment GUID text -> LOD
  std::map<std::string, PrimitiveSet> primitiveSets;   // segment GUID text -> primitive set
  std::map<std::string, std::vector<MetaValue>> metaData;  // segment GUID text -> values
  std::map<std::string, BrepSegment> breps;            // segment GUID text -> JT B-rep
  std::map<std::string, WireframeSegment> wireframes;  // segment GUID text -> wireframe
  std::map<std::string, PmiManager> pmi;               // segment GUID text -> PMI manager

  const Element* element(int32_t id) const;  // graph element by object id (the first with it)
  const Atom* atom(int32_t id) const;        // property atom by object id (the first with it)
  // Property value text of an object for a key (string atoms; int and float
  // atoms as decimal text); empty when absent.
  std::string property(int32_t objectId, const std::string& key) const;
  bool hasProperty(int32_t objectId, const std::string& key) const;
  // The late-loaded segment GUID text of an object for a key; empty when absent.
  std::string lateLoaded(int32_t objectId, const std::string& key) const;
  const Segment* segment(const std::string& guidText) const;

  // Meta data of an object: the values of the segment its JT_LLPROP_METADATA
  // property names; null when it has none.
  const std::vector<MetaValue>* metaOf(int32_t objectId) const;
  // The string value of a meta data key of an object; empty when absent.
  std::string metaText(int32_t objectId, const std::string& key) const;

  // Layers as JT 8.1 files carry them (the format has no layer element): the
  // string "LAYER::" with comma-separated layer numbers, as a property of the
  // object or in its meta data. A number that does not read is returned as
  // -1, so that a test sees it.
  std::vector<int> layers(int32_t objectId) const;
  // Layer filters of an object: meta data "LAYERFILTERnnn::" (nnn three
  // digits) with the value "<filter name>=<layer numbers>"; name -> numbers.
  // A value without '=' gives the filter name "" with the whole text read as
  // numbers.
  std::map<std::string, std::vector<int>> layerFilters(int32_t objectId) const;
  // The meta data "ACTIVELAYERFILTER::" of an object; empty when absent.
  std::string activeLayerFilter(int32_t objectId) const;

  // Positions of elements and atoms by object id, built when first asked
  // for (files of a hundred thousand nodes are looked up node by node).
  mutable std::unordered_map<int32_t, size_t> elementIndex;
  mutable size_t elementsIndexed = 0;
  mutable std::unordered_map<int32_t, size_t> atomIndex;
  mutable size_t atomsIndexed = 0;
};

// Reads and decodes the file at path. Returns an empty text on success, else
// a description of the first problem met.
std::string readFile(const std::string& path, File& out);
// The same for bytes already in memory.
std::string readBytes(const std::vector<uint8_t>& bytes, File& out);

}  // namespace jtread

#endif
