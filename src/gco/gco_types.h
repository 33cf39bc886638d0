// GCO type codes: the entity_type values of block entities, and the library's
// structure codes for the records that are not entities.
//
// The type code in an entity's header decides which object its slot's entity
// pointer holds and which create, copy, free and print functions handle it.
// Codes 5, 12, 21 and 43 have no object, and no block entity carries them or a
// structure code; codes outside 1 to 48 never occur in a block. Types 26 and 27
// share the brep object, 35 and 45 the detail object. Several places compare the
// type byte with a character of the same value: 35 '#', 36 '$', 45 '-'.
#ifndef KW_GCO_GCO_TYPES_H
#define KW_GCO_GCO_TYPES_H

constexpr int GCO_POINT = 1;
constexpr int GCO_CONIC = 2;
constexpr int GCO_STRING = 3;          // polyline
constexpr int GCO_TEXT = 4;
constexpr int GCO_PCURVE = 6;          // Bezier, B-spline or NURBS curve
constexpr int GCO_PSURFACE = 7;        // Bezier, B-spline or NURBS surface
constexpr int GCO_TCYLINDER = 8;       // tabulated cylinder
constexpr int GCO_SREVOLUTION = 9;     // surface of revolution
constexpr int GCO_RSURFACE = 10;       // ruled surface
constexpr int GCO_DIMENSION = 11;
constexpr int GCO_DESIGN = 13;
constexpr int GCO_DRAWING = 14;
constexpr int GCO_VIEW = 15;
constexpr int GCO_ESPACE = 16;
constexpr int GCO_PLANE = 22;
constexpr int GCO_VERTEX = 23;
constexpr int GCO_EDGE = 24;
constexpr int GCO_FACE = 25;
constexpr int GCO_BREP = 26;           // B-rep solid
constexpr int GCO_OPEN_SOLID = 27;     // open solid, same object as GCO_BREP
constexpr int GCO_FSOL = 28;           // facetted solid
constexpr int GCO_PSOL = 29;           // feature primitive solid
constexpr int GCO_CSOL = 30;           // CSG solid
constexpr int GCO_CYLINDER = 31;
constexpr int GCO_CONE = 32;
constexpr int GCO_SPHERE = 33;
constexpr int GCO_TORUS = 34;
constexpr int GCO_DETAIL = 35;
constexpr int GCO_DITTO = 36;
constexpr int GCO_DIMENSION2 = 37;
constexpr int GCO_XHATCH = 38;         // cross-hatch
constexpr int GCO_CST = 39;
constexpr int GCO_CONSTRAINT = 40;
constexpr int GCO_SKETCH = 41;
constexpr int GCO_EXPRESSION = 42;
constexpr int GCO_COMP_CRV = 44;       // composite curve
constexpr int GCO_GROUP = 45;          // group, same object as GCO_DETAIL
constexpr int GCO_VIEW_3D = 46;
constexpr int GCO_FSOL2 = 47;          // facetted solid, second form
constexpr int GCO_MATERIAL = 48;

constexpr int GCO_TYPE_MIN = 1;        // lowest type code of a block entity
constexpr int GCO_TYPE_MAX = 48;       // highest type code of a block entity

// Structure codes of the non-entity records, for the structure checks.
constexpr int GCO_STRUCT_HEADER = 17;      // entity_header
constexpr int GCO_STRUCT_RELATIONS = 18;   // gco_relations
constexpr int GCO_STRUCT_ATTRIBUTES = 19;  // gco_attribute_list
constexpr int GCO_STRUCT_GENERATOR = 20;   // generator sub-object of swept and ruled surfaces

#endif
