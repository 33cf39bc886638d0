// Face builders of the projection converter (the contract of
// primitives/face_builders.h, except that create_projection_end_faces writes
// into the block's slots itself). A projected solid has the base face (top),
// its projection along a direction s onto a target plane (bottom) and one side
// face between every moving base edge and its projected copy: a plane when
// both curves lie in one, otherwise a ruled surface.
//
// Directions. A projected 3D curve runs the way of the base edge's own curve
// (its start is the projection of the base curve's start), so the bottom edge
// runs like the top edge and takes the base use's sense. The (u, v) curves
// follow the loop: a sense a of 1 or more keeps a curve's order, a sense below
// 1 reverses it. A side face runs along the base edge in the loop's direction,
// down the connecting edge at the base edge's end, back along the projected
// edge and up the connecting edge at its start; its surface's u runs along the
// loop and v from the base curve towards the projected one, so the loop is
// counter-clockwise in (u, v) whichever way the base edge's curve runs.
#ifndef KW_PRIMITIVES_PROJECTION_FACES_H
#define KW_PRIMITIVES_PROJECTION_FACES_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;
struct gco_pcurve;
struct gco_plane;
struct gco_psurface;
struct gco_string;

// What the converter projects: the base face (a GCO id of the source slots),
// the direction s and the target plane's origin O and axes U and V.
struct ProjectionData {
    int32_t face;
    double direction[3];
    double origin[3];
    double u[3];
    double v[3];
};

// The (u, v) curve on the plane (O, U, V, normal N) of a curve projected along
// s: every point P goes to P' = P - ((P - O) . N / (s . N)) s and then to
// ((P' - O) . U, (P' - O) . V, 0, w).
//   project_string_to_plane_uv: the string's first section of n points, in
//     order for a of 1 or more, from the last to the first otherwise; degree
//     1, weights 1, knots 0, 1, ..., n - 1, trim flag 0, origin zero, flags
//     uniform, rational and closed 0, iges_type 1, planar 1. With b = 1 also
//     the projected points in the section's own order as a new string of one
//     section in *projected.
//   project_pcurve_to_plane_uv: the poles moved by the curve's origin, in
//     order or reversed as above, each keeping its weight; the stored knots
//     k become k[0] + k[j] (a >= 1) or k[last] - k[last - j] (a < 1), the
//     extents (t0, t1) become (k[0] + t0, k[0] + t1) or (k[last] - t1,
//     k[last] - t0) (an untrimmed curve's extents being its first and last
//     knot), the trim flag, degree, uniform, rational, closed and iges_type
//     are copied, planar is 1, origin zero. With b = 1 also the projected
//     poles in their own order on the curve's own knots, extents and flags
//     (planar 1, origin zero) as a new NURBS pcurve in *projected.
// 0 with the new curves; -1 with nothing made for a curve without points
// (fewer than two string points, a pcurve without poles or knots), a null
// argument, s parallel to the plane or values that are not finite.
int project_string_to_plane_uv(const gco_string* string, int a, const double O[3], const double U[3], const double V[3],
                               const double N[3], const double s[3], int b, gco_pcurve** uv, gco_string** projected);
int project_pcurve_to_plane_uv(const gco_pcurve* curve, int a, const double O[3], const double U[3], const double V[3],
                               const double N[3], const double s[3], int b, gco_pcurve** uv, gco_pcurve** projected);

// The two end faces into block (count slots) and the projected 3D curves of
// the moving edges. c is the converter's side-face count, E = 2c + 5 the id of
// the first top edge. The base face's uses are taken loop after loop; an entry
// 0 (a side collapsed to a pole) stays 0 in the top face and is left out of
// the bottom face; moving[i] and second[i] are flags per bottom-face use i,
// counts[d] the bottom face's uses per loop (n of them in all).
//   slot 1: copy of the base surface (a plane, N_b its coefficients; or a
//     psurface, N_b = d/du x d/dv at the centre of the base face's (u, v) box);
//   slot 2: the top face on slot 1: the base face's loops, senses and copied
//     (u, v) curves, the k-th real use naming edge E + k, dirn d1 = -1 when
//     (N_b . s) a > 0, else 1;
//   slot 3: the target plane of normal N_t = unit(U x V), U and N_t negated
//     when (N_t . s) a d1 > 0;
//   slot 4: the bottom face on slot 3, dirn 1 when (N_t . s) a > 0, else -1,
//     the base senses, its i-th use naming edge E + i when it does not move,
//     E + n + m when it is the m-th moving use;
//   slot E + n + m + n + sum(moving + second): the projected curve of the m-th
//     moving use (3 string or 6 pcurve).
// *side_dirn receives -d1, the dirn of the side faces. 0; -1 after "Project
// face - base surface %d" and " unsupported face type %d\n" for a base surface
// that is neither, "Unsupported face edge geometry curve " and " type %d curve
// %d\n" for an edge curve that is neither a string nor a pcurve, or a message
// for a base face that is not one, a use naming no edge, a negative use, counts
// that do not match the face or a target plane without a normal. Slots already
// written stay for the caller to release.
int create_projection_end_faces(const ProjectionData& projection, int32_t ndom, const int32_t* counts, int a,
                                gco_data* source, int32_t solid, const int* moving, int32_t c, const int* second,
                                gco_data* block, int32_t count, int* side_dirn);

// A side face between a base edge curve and its projected curve. ids: the
// base edge (sense a), the connecting edge at the base edge's end in the loop
// (sense 1), the projected edge (sense -a), the connecting edge at its start
// (sense -1); a connecting id of 0 means there is none.
//
// Plane: origin O the base curve's first point in loop order, u axis p the
// unit chord to its last point in loop order, normal N = unit(p x q) with q
// towards the projected curve's point of index (m + 1) / 2 (m points), or,
// when that point lies on the chord's line, towards the point of either curve
// farthest from it; v axis N x p. Every interior base point and every
// projected point must lie within 0.01 / unit scale of the plane. The face
// holds the non-zero ids; its (u, v) curves are the two curves projected along
// N (sense a and -a) and straight segments for the connecting edges (degree 1,
// knots 0 and 1, all five flags 0). 0; nonzero, making nothing, when the
// curves are degenerate or do not lie in one plane.
int create_pcurve_side_plane_face(const gco_pcurve* base, const gco_pcurve* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_plane** plane,
                                  gco_face** face);
int create_string_side_plane_face(const gco_string* base, const gco_string* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_plane** plane,
                                  gco_face** face);

// Ruled: a psurface (code 802) of degree (p, 1) with the base curve's poles in
// loop order as row 0 and the projected curve's poles in the same order as
// row 1, with their weights, relative to an origin at row 0's first pole; u
// knots k[i] - k[0] (a >= 1) or k[last] - k[last - i] (a < 1), v knots 0 and 1;
// rational and iges_type of the base curve, every other flag 0. A string
// gives degree 1 with the first sections' n points (u knots 0 to n - 1,
// iges_type 1). The face holds the four ids with senses a, 1, -a, -1 (0 for an
// id 0, a side collapsed to a point) and straight (u, v) segments round (0, 0),
// (L, 0), (L, 1), (0, 1), L the last u knot. 0; -1, making nothing, when the
// two curves do not match (degree, point count) or cannot be read.
int create_pcurve_side_ruled_face(const gco_pcurve* base, const gco_pcurve* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_psurface** surface,
                                  gco_face** face);
int create_string_side_ruled_face(const gco_string* base, const gco_string* projected, int a, int32_t solid,
                                  int32_t surfid, int32_t dirn, const int32_t ids[4], gco_psurface** surface,
                                  gco_face** face);

#endif
