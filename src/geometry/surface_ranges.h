// Surface parameter ranges, closure and degenerate sides: over which range a
// surface's parameters run, whether it closes on itself in u or v, and which
// sides of its parameter rectangle collapse to one point (poles).
//
// Forms assumed (parameters as in geometry/surface_eval.h):
//   - uv_range: 4 doubles {u_min, v_min, u_max, v_max}; 10000 and -10000 stand
//     for an unbounded side (planes, cylinders, cones);
//   - pole codes, one per direction: 0 none, 1 the start side (u = u_min, or
//     v = v_min) is a point, 2 the end side, 3 both;
//   - closure flags, one per direction: 1 when the side at the start of the
//     range coincides with the side at the end;
//   - psurface net P[r][c] (r the row, v; c the column, u): column 0 is the
//     side u = u_min, column ncols - 1 u = u_max, row 0 v = v_min, row
//     nrows - 1 v = v_max. Psurface range: form 'n' its first and last stored
//     knot per direction; forms 's' and 'z' 0 to count - degree;
//   - two coordinates are equal within t when they differ by at most t; points
//     are compared coordinate by coordinate (x, y, z; weights never);
//   - generator range (curve u of swept surfaces): a conic's start and end
//     angle; a pcurve of form 'n' its extents when trimmed, else knots[0] to
//     knots[npoints - 1]; other forms 0 to npoints - degree; anything else
//     (a string) 0 to 1.
//
// Caches: the psurface keeps its pole codes in degenerate_sides (0 unknown,
// else 4 v code + u code + 1) and its closure flags in uclosed and vclosed
// (taken as known while their sum is positive). The functions that write them
// say so; everything else only reads.
//
// Nothing is reported to the message log. A null object leaves the outputs
// unwritten; a psurface whose net cannot be read gets its range (from its
// counts) and no poles or closure, and nothing is cached.
#ifndef KW_GEOMETRY_SURFACE_RANGES_H
#define KW_GEOMETRY_SURFACE_RANGES_H

#include <cstdint>

struct gco_data;
struct gco_psurface;
struct gco_tcylinder;
struct gco_srevolution;
struct gco_rsurface;
struct gco_cone;
struct gco_torus;

// True when the pole code names the start side (1 or 3), the end side (2 or 3).
inline bool pole_code_names_start(int32_t code) { return code == 1 || code == 3; }
inline bool pole_code_names_end(int32_t code) { return code == 2 || code == 3; }

// ---- Dispatcher -------------------------------------------------------------------------

// Pole codes and range of the surface entity in slot id with tolerance t:
// psurface, surface of revolution, ruled surface, cone and torus by their own
// routines below; tabulated cylinder no poles, tcyl_param_range; plane no
// poles, u and v from -10000 to 10000; cylinder no poles, u from -10000 to
// 10000, v from 0 to 2 pi; sphere u code 3, v code 0, u from -pi/2 to pi/2, v
// from 0 to 2 pi. Any other type (or an empty slot): both codes 0, the range
// not written.
void get_surface_degenerate_sides(gco_data* slots, int32_t id, double t, int32_t* u_code, int32_t* v_code,
                                  double range[4]);

// ---- Psurfaces ----------------------------------------------------------------------

void psurface_knot_range(const gco_psurface* surface, double range[4]);

// Pole codes and range with tolerance t: a side collapses when every point of
// it equals its first point within t; when a direction has a collapsed side
// but none of its other columns (rows) has a point more than 5 t from that
// column's (row's) first point, the surface is a curve and both findings of
// that direction are cleared. Returns the cached codes instead when
// degenerate_sides is set, whatever t; stores them otherwise.
void get_psurface_degenerate_sides(gco_psurface* surface, double t, int32_t* u_code, int32_t* v_code,
                                   double range[4]);
void get_psurface_degenerate_sides_1e6(gco_psurface* surface, int32_t* u_code, int32_t* v_code, double range[4]);

// Closure with the tolerance 0.001 (get_psurface_closure_tol) and range.
void psurface_param_range(gco_psurface* surface, int32_t* uclosed, int32_t* vclosed, double range[4]);

// ---- Swept surfaces ---------------------------------------------------------------------

// u: the generator range; v: start_angle to end_angle.
void srevolution_range(const gco_srevolution* surface, double range[4]);

// Range and closure: u closed for an arc or ellipse generator spanning 2 pi
// (within 1e-4), or an untrimmed pcurve whose first and last control points
// agree within 1e-4 (u then runs over its extents); v closed when the angles
// span 2 pi within 1e-4.
void srevolution_range_info(const gco_srevolution* surface, int32_t* uclosed, int32_t* vclosed, double range[4]);

// Pole codes and range (srevolution_range) with tolerance t: the u code has 1
// when the generator's start point (at u_min) lies closer than t to the axis
// line through the first two points of the axis string, 2 when its end point
// does; the v code is 0. A generator that cannot be evaluated, or an axis of
// fewer than two points, gives no poles.
void get_srevolution_degenerate_sides(const gco_srevolution* surface, double t, int32_t* u_code, int32_t* v_code,
                                      double range[4]);

// u: the generator range; v: low_bound to high_bound.
void tcyl_param_range(const gco_tcylinder* surface, double range[4]);

// Range and u closure as srevolution_range_info with the tolerance 0.001; a
// tabulated cylinder is never closed in v.
void tcyl_range_info(const gco_tcylinder* surface, int32_t* uclosed, double range[4]);

// Pole codes of a ruled surface with tolerance t; u and v run from 0 to 1.
// The v code has 1 when curve 1 is shorter than t (the side v = 0 is a
// point), 2 when curve 2 is (a length that cannot be measured counts as 1).
// The u code has 1 when the corners (0, 0) and (0, 1) are closer than t (the
// ruling at u = 0 is a point), 2 when (1, 0) and (1, 1) are; it stays 0 when
// the corners cannot be evaluated.
void get_rsurface_degenerate_sides(gco_rsurface* surface, double t, int32_t* u_code, int32_t* v_code,
                                   double range[4]);

// Closure and range of a ruled surface: u closed when both curves are closed
// (an arc or ellipse spanning 2 pi within 0.001, or an untrimmed pcurve whose
// first and last control points agree within 0.001); never closed in v; u and
// v from 0 to 1.
void rsurface_range_info(const gco_rsurface* surface, int32_t* uclosed, int32_t* vclosed, double range[4]);

// ---- Quadrics ---------------------------------------------------------------------------------

// v from 0 to 2 pi, v code 0. A cone angle below 1e-7 in magnitude is a
// cylinder: u from -10000 to 10000, no pole. Otherwise the apex lies at
// a = -radius / sin(cone_angle) and closes the range: u code 1 and u from a to
// 10000 when a < 0, u code 2 and u from -10000 to a when a > 0; an apex within
// 1e-11 of the reference circle counts by the sign of the angle (negative: u
// code 2, -10000 to 0; else u code 1, 0 to 10000).
void get_cone_degenerate_sides(const gco_cone* surface, int32_t* u_code, int32_t* v_code, double range[4]);

// The same range without codes and without the special case near the apex:
// a <= 0 gives a to 10000, a > 0 gives -10000 to a.
void cone_param_range(const gco_cone* surface, double range[4]);

// v from 0 to 2 pi, never a v pole. A ring torus (major R > minor r) runs u
// from 0 to 2 pi without poles. A torus whose tube touches its axis
// (|R - r| < t R) runs u from -pi to pi with both u sides poles. Otherwise the
// tube crosses the axis and u runs from -theta to theta, theta = acos(-R / r)
// (the cosine clamped to [-1, 1]; a torus without a tube, r <= 0, takes
// theta = pi), both u sides poles.
void get_torus_degenerate_sides(const gco_torus* surface, double t, int32_t* u_code, int32_t* v_code,
                                double range[4]);

// Half angle theta of the u range of a torus whose tube reaches its axis:
// acos(-R / r) with the cosine clamped to [-1, 1]; pi when r <= 0.
double torus_cut_angle(double major_radius, double minor_radius);

// The range of get_torus_degenerate_sides with t = 1e-6.
void torus_param_range(const gco_torus* surface, double range[4]);

// The same range; v always closed, u closed for the ring torus and the torus
// that touches its axis.
void torus_range_info(const gco_torus* surface, int32_t* uclosed, int32_t* vclosed, double range[4]);

#endif
