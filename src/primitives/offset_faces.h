// Face builders of the offset converter (the contract of
// primitives/face_builders.h): a face over one Bezier patch of a psurface, the
// edge curve along one patch boundary, a ruled side face joining a boundary
// row or column segment of a patch to the same segment of the offset surface,
// and a ruled side face joining a face's edge curve to its offset copy.
//
// Every new surface is one Bezier patch in NURBS form over the unit square (a
// side face from two edge curves: u over the curves' own range). Each face is
// one loop of four edges with senses +1, +1, -1, -1 round the parameter
// rectangle: the u = 0 .. 1 side at v = 0, the u = 1 side, the v = 1 side
// backwards, the u = 0 side backwards. For a side face v runs from the first
// surface (or curve) to the second.
#ifndef KW_PRIMITIVES_OFFSET_FACES_H
#define KW_PRIMITIVES_OFFSET_FACES_H

#include <cstdint>

struct gco_face;
struct gco_pcurve;
struct gco_psurface;

// The patch (i, j) of a psurface of Bezier patches (degrees p, q): its
// (p + 1) x (q + 1) control points from row j q, column i p, weights kept, the
// surface's origin and flags but not closed. 0; -1 when the patch lies outside
// the net or a part cannot be made.
int create_offset_patch_face(const gco_psurface* surface, int32_t i, int32_t j, int32_t dirn, int32_t solid,
                             int32_t surfid, const int32_t ids[4], gco_psurface** out_surface, gco_face** out_face);

// The Bezier curve of degree m through the control points first, first +
// stride, ... (row-major index into the net), with the weights, origin on the
// first of them. Null when they lie outside the net or it cannot be made.
gco_pcurve* create_offset_patch_pcurve(const gco_psurface* surface, int32_t first, int32_t stride, int32_t m);

// The ruled surface whose first row is the segment of A from control point
// first along a column (q + 1 points, stride ncols) or a row (p + 1 points,
// stride 1), and whose second row is the same points of B, with its face. A
// and B have the same net. 0; -1 as create_offset_patch_face.
int create_offset_side_face_column(const gco_psurface* a, const gco_psurface* b, int32_t first, int32_t dirn,
                                   int32_t solid, int32_t surfid, const int32_t ids[4], gco_psurface** out_surface,
                                   gco_face** out_face);
int create_offset_side_face_row(const gco_psurface* a, const gco_psurface* b, int32_t first, int32_t dirn,
                                int32_t solid, int32_t surfid, const int32_t ids[4], gco_psurface** out_surface,
                                gco_face** out_face);

// The ruled surface between two edge curves of one degree and its face (dirn
// +1). The curves are not changed. 0; -1 after
//   "Error in offset face solid curves - non-equal degree" (degrees differ),
//   "Error in rationalisation of offset face solid curve knot vectors",
//   "Error in rationalisation of offset face solid curve pole points", or
//   "Error in creation of offset face solid ruled surface definition".
int create_offset_face_ruled_side(const gco_pcurve* curve1, const gco_pcurve* curve2, const int32_t ids[4],
                                  int32_t solid, int32_t surfid, gco_psurface** out_surface, gco_face** out_face);

#endif
