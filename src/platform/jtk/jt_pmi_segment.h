// The PMI Manager element of a node's JT 8.1 PMI segment (type 3), PMI
// version 7, as formats/jt-8.1-pmi.md lays it out (with the readings of its
// section 12):
//
//   element header (I32 length, GUID ce357249-38fb-11d1-a506-006097bdc6e1,
//   U8 9), I16 version 7, I16 -1;
//   the thirteen typed collections: the ten annotation kinds with count 0,
//   reference geometry (the node's reference points: PMI 3D data of one
//   point), design groups (name, their properties as string attributes),
//   coordinate systems (name, origin, origin + x axis, origin + y axis);
//   associations; user attributes of the node; the string table; model
//   views; generic PMI entities.
//
// Every annotation kind is a generic PMI entity (dimension and ordinate
// 0x0082, note 0x0100, feature control frame 0x0081, datum feature symbol
// 0x0084, datum target 0x0088, surface finish 0x0041, spot weld 0x0004,
// line weld 0x0008, other kinds 0x0114 "User Defined"; sections 0x0114
// "Section" with CLIP_NORMAL and CLIP_POSITION): its visual frame, text
// height and validity, its texts as strings with their 2D strokes, its
// polylines as typed 3D polylines, its attribute properties with the
// property flag as the hidden flag, user flag 0x0001 for flat-to-screen.
// What 8.1 has no field for takes the nearest form: polygon facets and the
// glyphs that texts of a glyph set stand for become closed 3D outlines; the
// entity's name, its kind-specific settings, its semantic texts' names and
// formats, its outlines and its leader count become hidden properties named
// after them; semantic text items become strings. One entity's polylines
// are addressed by 16-bit indices, so an entity with more than 32,767
// polyline vertices continues in further records of the same type, id and
// properties (a polyline longer than that in pieces that share their end
// vertices), and strokes of a text past that limit join the 3D polylines.
//
// Relationships (kind k as reason code k; a kind-14 relationship from a
// design group to a member is written member first), design-group members
// (reason 14, the group as destination), model-view members (reason 98, or
// the member's own kind when it gives one, the view as destination) and
// leader references (reason 11, unless a leader relationship of the node
// already names the same target) become associations. A reference names a
// PMI entity, design group or model view of the node, or of the node its
// link path ends at (that path then the owning-entity string), a part
// instance, or a face or edge of that node's JT B-rep segment (B-rep face
// 16 and edge 15, by the index the segment gives the face or edge made with
// that id). What has no identifier in the file is left out and counted in
// the notes: references to vertices and wires, to faces and edges of a
// node without such a segment, to entities not found, and member paths
// given only as text. View sets are not written (JT 8.1 has none); each is named in
// the notes. Properties of model views, coordinate systems and reference
// points, whose records have no property field, become user attributes of
// the node named "PMI:<id>:<key>".
#ifndef KW_PLATFORM_JTK_JT_PMI_SEGMENT_H
#define KW_PLATFORM_JTK_JT_PMI_SEGMENT_H

#include <string>
#include <vector>

#include "platform/jtk/jt_write_buffers.h"

class JtkUnitHierarchy;

// PMI version written.
constexpr int kJtPmiVersion = 7;
// Most vertices one polyline array of an entity can address.
constexpr int kJtPmiMaxVertices = 32767;

// What an element holds.
struct JtPmiCounts {
  int generic = 0;            // generic entity records
  int referencePoints = 0;    // reference geometry records
  int designGroups = 0;       // design group records
  int coordinateSystems = 0;  // coordinate system records
  int modelViews = 0;         // model view records
  int associations = 0;       // associations written
  int userAttributes = 0;     // user attributes
  int strings = 0;            // strings in the table
  int viewSetsLeftOut = 0;    // view sets not written
  int referencesLeftOut = 0;  // associations not written
};

// 1 when the node holds PMI entities, relationships or user attributes.
bool jtNodeHasPmi(const JtkUnitHierarchy& node);

// The PMI Manager element (header and data, no end marker) of the node's
// PMI into out. notes receive one line for each kind of thing left out or
// changed in form.
void jtPmiElement(const JtkUnitHierarchy& node, JtBytes& out, JtPmiCounts* counts,
                  std::vector<std::string>* notes);

#endif
