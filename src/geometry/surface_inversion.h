// Point inversion onto any surface entity of a block: the parameters (u, v)
// of the point of the surface nearest to a given point P (the foot), with the
// foot and the first derivatives there.
//
// Forms assumed: surface parameters as in geometry/surface_eval.h and
// geometry/surface_ranges.h; the evaluation record of
// geometry/surface_newton.h (foot, d/du, d/dv); quadrics on their stored
// frame c = centre_point, a = reference_axis, n = centre_vector and
// W = unit(n x a) (tolerance 1e-7), with the point's local coordinates
// x = (P - c) . a, y = (P - c) . W, z = (P - c) . n and rho = sqrt(x^2 + y^2).
//
// Closed forms (u, v):
//   plane     (P - org) . uvec, (P - org) . vvec (the directions taken as
//             orthonormal, as stored);
//   cylinder  z, atan2(y, x) in [0, 2 pi) (-1e-10 < v < 0 gives 0);
//   cone      (rho - R) sin a + z cos a, atan2(y, x) (0 within 1e-6 of the axis);
//   sphere    atan2(z, rho), atan2(y, x) (0 within 1e-6 R of the axis);
//   torus     atan2(z, s rho - R) + du, atan2(y, x) + dv, the signs s and
//             shifts du, dv making a negative radius describe the same torus
//             (r < 0: du = pi; R < 0: s = -1, dv = pi; |R| < |r| with r < 0:
//             s = -1, du = dv = pi); a point at the centre gets u = pi (or -pi
//             below it) when R >= r, else 0.
// The cone and sphere keep atan2's range (-pi, pi]; the torus angles are not
// brought into a range.
//
// Iterative surfaces go to their own routines (psurface, tcylinder,
// srevolution and rsurface inversion); when one fails, the fallback searches
// along iso-parameter curves instead. The ruled surface's own routine gives
// d/du by the relative parameter of its curves (rsurface_inversion.h), the
// fallback the derivative of eval_gco_surface_derivs. Those routines do not
// keep the parameters within the surface's range unless a side is a pole or
// a seam: a foot on the surface's extension beyond a side is a foot too.
#ifndef KW_GEOMETRY_SURFACE_INVERSION_H
#define KW_GEOMETRY_SURFACE_INVERSION_H

#include <cstdint>

struct gco_data;
struct gco_plane;
struct gco_cylinder;
struct gco_cone;
struct gco_sphere;
struct gco_torus;

// Inverts P onto the surface entity in slot id with tol (model units).
// use_start 1: uv holds a start guess; wrap_closed 1: closed directions are
// treated as closed (psurfaces, tabulated cylinders, surfaces of revolution
// and ruled surfaces only). A type routine that fails hands over to the
// fallback, with the caller's guess restored when use_start is 1. Returns 0
// with uv and the record; -1 when no point was found, for an empty slot, and
// for a type that is not a surface ("Unsupported surface for normal
// evaluation type %d\n" at the error level; no fallback then).
int project_point_to_gco_surface(const double P[3], gco_data* slots, int32_t id, double tol, int32_t use_start,
                                 int32_t wrap_closed, double record[9], double uv[2]);

// Closed forms (see above): uv and the record written, 0; -1 (nothing
// written) when the quadric's frame cannot be formed. uv is not read.
int project_point_to_plane(const double P[3], const gco_plane* plane, double record[9], double uv[2]);
int project_point_to_cylinder(const double P[3], const gco_cylinder* cylinder, double record[9], double uv[2]);
int project_point_to_cone(const double P[3], const gco_cone* cone, double record[9], double uv[2]);
int project_point_to_sphere(const double P[3], const gco_sphere* sphere, double record[9], double uv[2]);
int project_point_to_torus(const double P[3], const gco_torus* torus, double record[9], double uv[2]);

// Iso-curve search: a start (use_start 0 only: the type's own start search,
// else the best of five iso curves per direction across the range), the iso
// curves through it in both directions (inversion tolerance 0.01 tol), then
// at most 20 alternating inversions onto the iso curves through the current
// (u, v), stopped when the distance grows or the foot moves less than tol.
// Returns 0 with uv and the record evaluated there; -1 when an iso curve
// cannot be made, the first inversions fail or the evaluation fails (uv may
// then hold a partly refined value).
int project_point_to_surface_fallback(const double P[3], gco_data* slots, int32_t id, double tol,
                                      int32_t use_start, double record[9], double uv[2]);

#endif
