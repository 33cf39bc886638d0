// Two repairs of a face just built, applied by the standalone face reader:
//
// - split_single_loop_edges: a loop made of one closed edge (a full circle, a
//   closed spline) has one vertex where the edge meets itself. Each such loop
//   is cut in two: the 3D curve at its middle, the (u,v) curve at the matching
//   parameter, with a second edge and a second vertex at the split point.
// - repair_null_edges: the loop check closes some (u,v) gaps with straight
//   (u,v) uses without a 3D edge (edgeptr 0). Where such a use does not sit on
//   a surface pole its ends are distinct points in space; it is then given a
//   3D curve computed on the surface, an edge and a vertex of its own.
//
// New entities take the next free slots (*next, which advances); the block is
// grown first, so the slot array may move (take slots.block->gco_data afresh).
#ifndef KW_CATIA4_BREP_SINGLE_EDGE_LOOPS_H
#define KW_CATIA4_BREP_SINGLE_EDGE_LOOPS_H

#include <cstdint>

#include "catia4/brep/face_entities.h"

struct gco_pcurve;

// Splits every single-edge loop of the face: 3 new slots per loop (the second
// half of the curve, the new edge, the new vertex). 0; -1 after a reported
// error.
int split_single_loop_edges(int32_t face, FaceSlots& slots, int32_t* next);

// Gives the face's null-geometry uses off the poles an edge, a vertex and a
// 3D curve (3 new slots each, in that order). 0; -1 when an end point cannot
// be evaluated. A use whose curve cannot be computed, or whose neighbours in
// the loop are not edges, is kept as it is.
int repair_null_edges(int32_t face, FaceSlots& slots, int32_t* next);

// The parameter of the (u,v) curve whose image on the surface lies nearest to
// the 3D point X: samples over the knot spans, then up to 15 refinements of
// the bracket around the nearest. 0; -1 after a reported error.
int find_edge_split_param(gco_data* slots, int32_t surface, const gco_pcurve* curve, const double X[3],
                          double* param);

#endif
