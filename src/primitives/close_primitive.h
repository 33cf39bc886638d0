// The close primitive (psol subtype 11, record pclos) as a B-rep entity block:
// the psurface that the record names closed off by planes.
//
// close_primitive_to_brep (primitives/primitive_builders.h) refuses an entity
// that is not a usable psurface (a B-spline or Bezier one is worked on as a
// NURBS copy on its clamped knots, the model's own left as it is), then tests
// the closure of the surface with 0.1 mm in model units, v first: a surface
// closed in v (kind 2) or in u (kind 1) takes the split route, an open one
// (kind 0) the whole route. Every other test uses the absolute 0.001. Whenever
// the primitive is not converted the entity named gets usage 'n' back ("Close
// surface gco id %d reset to normal\n") so that it is written on its own.
//
// The routes change the model's surface in place: the closure test makes it
// exactly closed and the boundary tests put boundary control points exactly on
// the lines and planes found for them. The block holds copies only.
//
// Split route, 25 slots: 0 the solid (faces 2, 4, 6, 8, he_id 0); 1, 2 and 3,
// 4 the two halves of the surface cut across the closed direction with their
// faces; 5, 6 and 7, 8 the end planes on the two end curves with their faces;
// edges 9 (the seam), 10 (the cut), 11 to 14 (the halves' end curves) on the
// iso curves 15 to 20; vertices 21 to 24.
//
// Whole route: see close_whole_surface_to_brep.
#ifndef KW_PRIMITIVES_CLOSE_PRIMITIVE_H
#define KW_PRIMITIVES_CLOSE_PRIMITIVE_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_psurface;

// The closure of the net at tolerance tol, per coordinate: 2 when every point
// of row 0 lies within tol of the point of the last row in its column (the
// last row then becomes row 0), else 1 when the same holds for column 0 and
// the last column (the last column becomes column 0), else 0.
int32_t close_surface_closure(gco_psurface* surface, double tol);

// The two end-plane frames of a surface closed in direction kind (1 u, 2 v):
// for kind 1 rows 0 and the last, for kind 2 columns 0 and the last, each
// (origin, U, V) with the origin in model coordinates; the end curves' points
// are put exactly into their planes. -1 after its message when a curve is
// degenerate, linear ("Error - close surface primitive boundary is linear\n",
// "This construction is not supported\n") or not planar.
int close_end_plane_frames(gco_psurface* surface, int32_t kind, double frames[18]);

// Copies of the surface cut across its closed direction: a from the start to
// the split parameter (the middle of the range, or the knot nearest to it when
// the direction has at least twice its degree of points), b from there to the
// end. -1 after "Error - cannot divide surface for close primitive\n" when a
// cut fails (*a and *b are then null).
int divide_close_surface(const gco_psurface* surface, int32_t kind, gco_psurface** a, gco_psurface** b);

// The split route on a surface closed in direction kind. 0 or -1; a surface
// that cannot be cut in two is refused after "Error - failure to split close
// primitive surface\n" (two uncut copies would overlap, not enclose a solid).
int close_split_surface_to_brep(const gco_data& primitive, gco_psurface* surface, int32_t kind, gco_data** block,
                                int32_t* count);

// Side kinds of an open patch.
constexpr int32_t kCloseSidePlanar = 0;     // a planar curve: capped by a plane
constexpr int32_t kCloseSideStraight = 1;   // a straight line
constexpr int32_t kCloseSideCollapsed = 2;  // collapsed to one point

// The kinds of the four sides of an open patch (taken in the order 0, 2, 3,
// 1) and the frames of its planar sides (nine doubles per side: origin in
// model coordinates, unit chord direction, unit in-plane perpendicular); each
// side's points are put exactly on its point, line or plane. -1 after its
// message when a side is curved out of a plane, or when a side whose ends meet
// has a point farther than 0.001 from them.
int classify_close_boundaries(gco_psurface* surface, int32_t kinds[4], double frames[36]);

// The whole route on an open patch: the surface face, a plane cap on every
// planar curved side (bounded by the side and its chord) and base plane faces
// over the polygon of the straight sides and the chords: two triangles split
// by the diagonal from corner 0 to corner 2, or one face when a side is
// collapsed. With a planar sides and b collapsed ones the block has
// 4a - 7b + 21 slots: 0 the solid (he_id 0); 1, 2 the surface and its face;
// the base planes and faces; one (plane, cap) pair per planar side; the side
// edges, the chord edges and the diagonal; their curves in the same order; the
// vertices of the corners. 0 or -1.
int close_whole_surface_to_brep(const gco_data& primitive, gco_psurface* surface, gco_data** block, int32_t* count);

#endif
