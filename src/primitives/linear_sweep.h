// The linear sweep primitive (psol subtype 8, its plswp record) as a B-rep
// entity block (primitives/brep_entity_block.h): a planar contour swept along
// a unit vector between two limits, one prism solid per contour solution, the
// solids one after another in the block. linear_sweep_to_brep itself is
// declared with the other builders in primitives/primitive_builders.h.
//
// The contour's curves are cut into Bezier pieces (split_sweep_contour,
// primitives/contour_pieces.h), numbered through the solution domain after
// domain. Within a domain of pieces a .. b, next(l) = l + 1 and prev(l) = l - 1
// with next(b) = a and prev(a) = b. A solution of N pieces whose solid starts
// at slot S takes 10 N + 5 slots (every stored id is absolute, S plus):
//
//   0                the solid (26): one shell of the faces 2, 4, ..., 2N + 4;
//                    he_id 0, usage 'n'
//   1, 2             bottom cap plane (22) and face (25) on the first limit
//   3, 4             top cap plane and face on the second limit
//   2l + 5, 2l + 6   side surface of piece l and its face: a tcylinder (8)
//                    when the limits are lengths along the vector, else a
//                    ruled psurface (7) between the piece's projections
//   2N + 5 + l       bottom edge of piece l (24), on the curve at 5N + 5 + l
//   3N + 5 + l       top edge of piece l, on the curve at 6N + 5 + l
//   4N + 5 + l       edge up from the start of piece l, on the string at
//                    7N + 5 + l
//   8N + 5 + l       bottom vertex at the start of piece l (23)
//   9N + 5 + l       top vertex at the start of piece l
//
// The caps have one loop per domain, each use in the piece's direction
// (direction 1) with the bottom cap turned against its plane (dirn -1); every
// side face runs bottom edge, the next piece's upright edge, top edge (-1),
// its own upright edge (-1).
//
// The record is read through the primitive's slot copy and may be changed:
// when the second limit lies against the contour normal (the plane axes'
// cross product) the two limit planes are exchanged and the mode set to 0, so
// this and any later conversion use the planes.
//
// Mended against an inside-out or broken result:
// - a domain whose loop turns the wrong way about the contour normal (the
//   domain of the largest area counter-clockwise, every other one clockwise)
//   has its pieces taken in reverse order, each reversed; the caps list the
//   largest domain first;
// - a cap plane whose axes' normal lies against the contour normal is made
//   with its second axis reversed, and cap planes get orthonormal axes;
// - pieces of a domain that do not join end to start within 0.01 mm, limits
//   that enclose no volume at some control point of the contour or cross each
//   other, a lengths sweep whose second length lies below the first along the
//   contour normal, a sweep vector that is not of unit length and limit
//   lengths or planes that are not finite are refused with a message.
#ifndef KW_PRIMITIVES_LINEAR_SWEEP_H
#define KW_PRIMITIVES_LINEAR_SWEEP_H

struct gco_pcurve;

// A new NURBS pcurve with the piece's degree, knots, trim flag, extents and
// the flags uniform, rational, closed and iges_type (planar 0), origin zero,
// whose poles are the piece's poles in space moved along vector onto the
// plane (origin, u axis, v axis): P + t vector with t = -((P - origin) . n) /
// (vector . n), n = u x v; weights kept. 0 with the curve in *out; -1 after
// "Error in linear sweep - plane is not defined\n" or "Error in linear sweep -
// sweep vector is parallel to plane\n", or when the curve cannot be made.
int project_pcurve_to_plane(const gco_pcurve* piece, const double plane[9], const double vector[3], gco_pcurve** out);

#endif
