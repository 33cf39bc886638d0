// What the face builders of the primitive converters share. Each builder makes
// one surface (a plane, or a surface of revolution), one face on it and the
// (u, v) boundary curve of every edge use of the face
// (geometry/uv_boundary_curves.h); the converter has numbered the whole block
// in advance, so it tells the builder the solid's id, the id of the slot that
// will hold the surface and the ids of the face's edges in loop order.
//
// Contract of every builder:
//   - inputs are geometry values (points, unit directions, radii, angles in
//     radians), the ids above and the face's sense dirn (+1 or -1) or what the
//     builder derives it from;
//   - outputs are a new surface and a new face through two out-parameters; the
//     converter stores them in the surface slot and the slot after it and sets
//     their types (22 plane, 9 srevolution, 25 face);
//   - 0 on success, -1 on failure, having logged its message; a failing
//     builder hands out nothing and keeps nothing;
//   - builders read no block and make no attributes.
//
// The face as the builders fill it: solid and surfid from the converter; ndom
// 1 (2 for an annulus, outer loop first); per edge use its edge id (0 for a
// side that shrinks to a pole or an apex), its sense (+1 when the edge's curve
// runs along the loop, -1 against it, 0 for such a degenerate side) and its
// (u, v) curve, which always runs along the loop. An outer loop runs
// counter-clockwise in (u, v), an inner loop clockwise.
//
// Surface parameters: a plane's point P has u = (P - org) . uvec and
// v = (P - org) . vvec, its coefficients are the normal and -(normal . org); a
// surface of revolution has u the generator's own parameter (an arc's angle, 0
// to 1 along a string) and v the angle turned right-handed about its axis
// string, from the generator's own position.
#ifndef KW_PRIMITIVES_FACE_BUILDERS_H
#define KW_PRIMITIVES_FACE_BUILDERS_H

#include <cstdint>

struct gco_face;
struct gco_plane;
struct gco_pcurve;
struct gco_srevolution;

// The face (create_face 2100) with ndom loops of nedges[d] uses each: edge ids,
// senses and (u, v) curves in loop order. The face takes the curves over; on
// failure (a null curve, no memory) every curve is freed and null returned.
gco_face* make_builder_face(int32_t solid, int32_t surfid, int32_t dirn, int32_t ndom, const int32_t* nedges,
                            const int32_t* ids, const int32_t* senses, gco_pcurve** curves);

// The surface of revolution (create_srevolution 1300) of the generator curve
// (a conic or a string, kind its GCO type) about the axis string from
// axis_from to axis_to, over the angles start to end. The generator is copied;
// null when a part cannot be made.
gco_srevolution* make_revolution_surface(const double axis_from[3], const double axis_to[3], int kind,
                                         void* generator, double start, double end);

// Hands out a plane face builder's plane and face: 0 with both in the
// out-parameters; -1 when either is null (a constructor failed), having
// released the other.
int hand_out_plane_face(gco_plane* made, gco_face* loop, gco_plane** plane, gco_face** face);

// The four straight (u, v) curves (planar 0) round the parameter rectangle
// (u0, v0), (u1, v0), (u1, v1), (u0, v1) of a surface of revolution, in that
// order, into curves[4]. 0; -1 with nothing kept when one cannot be made.
int make_uv_rectangle(double u0, double v0, double u1, double v1, gco_pcurve* curves[4]);

#endif
