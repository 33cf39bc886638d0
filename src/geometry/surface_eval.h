// Surface evaluation by type: points, and points with first partial
// derivatives, of every GCO surface at lists of (u, v) pairs, through two
// dispatchers on the entity type or one evaluator per type.
//
// Forms assumed (objects in gco/objects/psurface.h and surfaces.h; c the
// centre point, a the reference axis, n the centre vector, W = unit(n x a)):
//
//   type            point S(u, v)                              u, v
//   7  psurface     sum Nu_i(u) Nv_j(v) w P[j][i] / sum Nu Nv w  along a row, across rows
//                   + origin (w = 1 when not rational)
//   8  tcylinder    G(u) + P0 + t (P1 - P0),                   generator parameter, directrix
//                   t = (v - low) / (high - low)               position low .. high
//   9  srevolution  F + cos v r + sin v (k x r), F = A + ((G(u) - A).k) k,
//                   r = G(u) - F, k = unit(B - A)              generator parameter, angle
//   10 rsurface     C1(u') + v (C2(u) - C1(u')), u' = 1 - u    relative curve parameter, ruling
//                   when jdir is 1, else u                     0 on curve 1 .. 1 on curve 2
//   22 plane        org + u uvec + v vvec                      along uvec, along vvec
//   31 cylinder     c + R (cos v a + sin v W) + u n            axial distance, angle
//   32 cone         c + rho (cos v a + sin v W) + u cos(al) n,  generator distance, angle
//                   rho = R + u sin(al)
//   33 sphere       c + R cos u (cos v a + sin v W) + R sin u n latitude, longitude
//   34 torus        c + rho (cos v a + sin v W) + r sin u n,    tube angle, axis angle
//                   rho = R + r cos u
//
//   - the swept surfaces' generator G and the ruled surface's curves C1, C2
//     are conics, strings or pcurves held by generators. G is evaluated at
//     native parameters; C1 and C2 at relative parameters (0 .. 1 over each
//     curve's range). P0, P1 are the two points of the tabulated cylinder's
//     directrix string, A, B the first two points of the revolution axis;
//   - the surface of revolution turns right-handed about k (from A to B);
//   - the ruled surface's d/du is (1 - v) s C1' + v C2' with s = -1 when jdir
//     is 1, C1' and C2' taken with respect to each curve's own parameter (the
//     direction of the u iso-line, not its speed in the relative parameter);
//   - psurface parameters are native knot values; when uclosed (vclosed) is
//     1, u (v) is first wrapped into the knot range by whole periods.
//
// Arrays: count (u, v) pairs one after another; points out 3 doubles per pair
// (x, y, z); derivatives out 9 doubles per pair (point, d/du, d/dv). Every
// derivative evaluator advances 9 doubles per pair.
//
// Results: 0 success, -1 failure. A failing pair ends a list; the pairs done
// before it keep their output. Bad input (null objects or arrays, a negative
// count, missing parts, counts that do not make a knot vector) fails with -1.
// Messages go to the error level of the message log (texts with each routine).
#ifndef KW_GEOMETRY_SURFACE_EVAL_H
#define KW_GEOMETRY_SURFACE_EVAL_H

#include <cstdint>

struct gco_data;
struct gco_psurface;
struct gco_tcylinder;
struct gco_srevolution;
struct gco_rsurface;
struct gco_plane;
struct gco_cylinder;
struct gco_cone;
struct gco_sphere;
struct gco_torus;

// ---- Dispatchers on the entity type ----------------------------------------------

// Points of the surface entity in slot id by its type (7, 8, 9, 10, 22, 31 to
// 34). -1 with nothing written for any other type, an empty slot, a negative
// id or a null slot array; otherwise the evaluator's result.
int eval_gco_surface(gco_data* slots, int32_t id, int32_t count, const double* uv, double* out);

// Points and first derivatives (9 doubles per pair), as eval_gco_surface.
int eval_gco_surface_derivs(gco_data* slots, int32_t id, int32_t count, const double* uv, double* out);

// ---- Psurface -------------------------------------------------------------------------

// Forms 'n' (own knots), 's' and 'z' (implied clamped integer knots of
// make_clamped_knots); any other form logs "  Unsupported surface\n" and fails.
// The basis of a direction is computed again only when its parameter moves by
// more than 1e-9 (points) or 1e-7 (derivatives) of that direction's knot
// range, so grids walked along one parameter reuse the other's basis. A
// parameter the basis cannot take (more than two knot ranges outside) logs
//   "  Failure to evaluate u basis values for u = %f, v = %f on nsurface\n"
//   "  u limits for surface are %f, %f\n"
// or
//   "  Failure to evaluate v basis values for v = %f, u= %f on nsurface\n"
//   "  v limits for surface are %f, %f\n"
// and fails.
int eval_psurface_points(const gco_psurface* surface, int32_t count, const double* uv, double* out);
int psurface_eval_batch(const gco_psurface* surface, int32_t count, const double* uv, double* out);

// ---- Swept and ruled surfaces ----------------------------------------------------------

// The directrix must be a string of one section of two points, else
//   "  Tcyl unsupported directrix definition nsegs %d nlocs %d\n"
// (section count, first section's point count; 0 for a missing string); a
// generator curve that is not a conic, string or pcurve logs
//   "  Unsupported Tcylinder generator\n".
// Both fail, as do a failed curve evaluation and an extent high - low of 0
// (no v direction).
int eval_tcyl_points(gco_tcylinder* surface, int32_t count, const double* uv, double* out);
int eval_tcylinder_derivs(gco_tcylinder* surface, int32_t count, const double* uv, double* out);

// The axis must be a string of one section of exactly two points, else
//   "  Srev unsupported axis definition nsegs %d nlocs %d\n";
// a generator curve that is not a conic, string or pcurve logs
//   "  Unsupported Srevolution generator\n".
// Both fail, as do a failed curve evaluation and two axis points closer than
// 1e-5 (no axis direction; no message).
int eval_srev_points(gco_srevolution* surface, int32_t count, const double* uv, double* out);
int eval_srevolution_derivs(gco_srevolution* surface, int32_t count, const double* uv, double* out);

// A curve that is not a conic, string or pcurve (or is missing) logs
//   "  Unsupported Rsurface generator\n"
// and fails; so does a failed curve evaluation.
int eval_rsurface_points(gco_rsurface* surface, int32_t count, const double* uv, double* out);
int eval_rsurface_derivs(gco_rsurface* surface, int32_t count, const double* uv, double* out);

// ---- Plane and quadrics ---------------------------------------------------------------

// Never fail on a plane; -1 only for null arguments or a negative count.
int eval_plane_points(const gco_plane* plane, int32_t count, const double* uv, double* out);
int eval_plane_derivs(const gco_plane* plane, int32_t count, const double* uv, double* out);

// W = unit_cross_product(centre_vector, reference_axis, 1e-6) first; when
// that fails (parallel or too short vectors) the result is -1 with nothing
// written. The vectors are used as stored otherwise.
int eval_cylinder_points(const gco_cylinder* surface, int32_t count, const double* uv, double* out);
int eval_cylinder_derivs(const gco_cylinder* surface, int32_t count, const double* uv, double* out);
int eval_cone_points(const gco_cone* surface, int32_t count, const double* uv, double* out);
int eval_cone_derivs(const gco_cone* surface, int32_t count, const double* uv, double* out);
int eval_sphere_points(const gco_sphere* surface, int32_t count, const double* uv, double* out);
int eval_sphere_derivs(const gco_sphere* surface, int32_t count, const double* uv, double* out);
int eval_torus_points(const gco_torus* surface, int32_t count, const double* uv, double* out);
int eval_torus_derivs(const gco_torus* surface, int32_t count, const double* uv, double* out);

#endif
