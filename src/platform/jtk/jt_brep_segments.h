// The element data of the JT B-rep segment (type 2) and the wireframe
// segment (type 18) of a part's JtkBrep, as JT 8.1 lays them out
// (formats/jt-8.1-brep.md, with the readings of its section 9):
//
//   JT B-rep element (873a70c0-2ac8-11d1-9b6b-0080c7bb5997, base type 9):
//     I32 version 4, U32 0, 7 topological counts (regions, shells, faces,
//     loops, coedges, edges, vertices), 4 geometric counts (surfaces, (u, v)
//     curves, 3D curves, points), CoordF64 + F64 reserved (0), then, with
//     regions: topology data, geometric data, the 7 tag counters;
//   wireframe element (873a70d0-...): I32 edge count, I32 curve count, the
//     curve index and tag lists, the curve data, I32 tag counter, U8 114.
//
// Integer lists are null-codec Int32 packets (U8 0, I32 N, N residuals) of
// the Lag1, Xor1 or Stride1 predictor (the first four values as they are).
// F64 vectors are one Float64 packet each in the all-out-of-band form:
// U8 3; I32 1 table, I32 1 entry {I32 -2, I32 1, F64 0, I32 0}; F64 min,
// F64 max; I32 N; VecF64 (I32 N, N values); I32 0; I32 N; VecU32 empty.
// Every knot vector is listed as knot type 3 and stored in full (first,
// interior, last value: N - 2 (degree + 1) + 2 values), so only clamped
// vectors can be written. Control points are stored non-homogeneous (2 or 3
// values each); a rational entity's weights are the weights data (those
// other than exactly 1, by their index among the rational entities' points).
// Tags are 0, 1, 2 ... per kind; (u, v) curves carry no trivial forms.
//
// What cannot be written (an empty shell, a face without a usable surface or
// loops, a loop or coedge whose curves cannot be written, a wire whose curve
// cannot be written) is left out of the element and named in the notes; the
// counts always agree with the lists. Vertices are the distinct end points
// of the edges' curves (within 1e-9 of the part's largest coordinate, at
// least 1e-12).
#ifndef KW_PLATFORM_JTK_JT_BREP_SEGMENTS_H
#define KW_PLATFORM_JTK_JT_BREP_SEGMENTS_H

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/jtk/jt_write_buffers.h"

class JtkBrep;

// Entity counts of a written element.
struct JtBrepCounts {
  int regions = 0, shells = 0, faces = 0, loops = 0, coedges = 0, edges = 0, vertices = 0;
  int surfaces = 0, uvCurves = 0, xyzCurves = 0, points = 0;
};

// The JT B-rep element (header and data, no end marker) of the regions of
// brep into out. false, with out empty, when no region has a face to write.
bool jtBrepElement(const JtkBrep& brep, JtBytes& out, JtBrepCounts* counts, std::vector<std::string>* notes);

// Where the element numbers the faces and edges of the layer: by the id a
// face or edge was made with (ids below 0 are not numbered; of two with one
// id the first is), its index among the element's faces or edges.
struct JtBrepIndex {
  std::unordered_map<int, int> faces;   // face id -> face index
  std::unordered_map<int, int> edges;   // edge id -> edge index
};

// The same element, and the numbering of its faces and edges into index
// (emptied first; may be null).
bool jtBrepElement(const JtkBrep& brep, JtBytes& out, JtBrepCounts* counts, std::vector<std::string>* notes,
                   JtBrepIndex* index);

// The wireframe element of the wires of brep into out. false, with out
// empty, when no wire can be written.
bool jtWireframeElement(const JtkBrep& brep, JtBytes& out, int* edges, std::vector<std::string>* notes);

#endif
