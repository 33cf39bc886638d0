// Projection of the sampled points of an edge's 3D curve into the (u, v)
// domain of its face's surface: a marching projection in which each point is
// inverted from a guess extrapolated from the points before it, with checks
// that catch a jump onto the wrong sheet of the surface; and the test where
// an edge curve runs through a pole of the surface near one of its ends.
//
// Forms assumed:
//   - points: 3 doubles per point (x, y, z), in order along the curve;
//   - surface data: 9 doubles per point as project_point_to_gco_surface
//     returns them (foot, dS/du, dS/dv);
//   - (u, v): 2 doubles per point; a pair may hold a start guess on entry;
//   - normal of a sample: dS/du x dS/dv of its surface data (not normalised;
//     only its sign against the previous normal matters); distance of a
//     sample: the squared distance from the point to its foot;
//   - range {u_min, v_min, u_max, v_max} of get_surface_uv_range; the margins
//     are the range widened by 5 % of its width on each side;
//   - every inversion is project_point_to_gco_surface with the closed
//     directions honoured (wrap flag 1).
//
// A sheet jump: a flipped normal, or a distance far above the reference
// distance of the samples before, makes the sample be inverted again without
// a guess; the new foot replaces the old one only when it is nearer.
//
// Statuses: 0 success, -1 failure. A point that is not finite, or whose
// inversion fails or gives parameters that are not finite, fails the list
// with two error lines: "Error in defining normal of ... of list\n" and
// "  at location %.9f %.9f %.9f\n". The arrays then hold partial results.
// The caller's points are never changed.
#ifndef KW_GEOMETRY_EDGE_UV_PROJECTION_H
#define KW_GEOMETRY_EDGE_UV_PROJECTION_H

#include <cstdint>

struct gco_data;

// The whole list: first project_point_list_on_nurbs; when that does not
// apply, the second half (points count / 2 on) is marched forwards, the
// first half backwards from a guess extrapolated out of the second half's
// first two samples. count >= 1; tol is the inversion tolerance.
int point_list_normals(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                       double* sdata, double* uv);

// The whole list on an open NURBS psurface without poles, marched from the
// end whose first two points are more than 100 tol apart in some coordinate,
// that end point inverted with 10 tol. -1, nothing reported, when the surface
// is of another kind, closed or pole-bearing, count < 2, both ends are too
// short or the marching fails.
int project_point_list_on_nurbs(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                                double* sdata, double* uv);

// Marches the list forwards without a start guess: the second point is
// inverted first, then the first from its (u, v), then the rest.
int project_point_list_forward(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                               double* sdata, double* uv);

// Marches the list forwards from the start guess in uv[0..1] (clamped into
// the range) against the reference normal ref_normal; a sample that crosses a
// margin of the range away from the previous one counts as a sheet jump.
int project_point_list_from_start(const double* points, int32_t count, gco_data* slots, int32_t surf, double tol,
                                  const double ref_normal[3], double* sdata, double* uv);

// Inverts P without a guess; when that succeeds with a squared distance below
// *bound, the surface data and (u, v) of the sample are replaced, *bound
// becomes that distance and the result is 0. -1 leaves everything.
int retry_projection_without_guess(const double P[3], gco_data* slots, int32_t surf, double tol, double* bound,
                                   double sdata[9], double uv[2]);

// Pole-crossing test of curve entity curve on the surface with the pole codes
// pu, pv (0 to 3): the pole corners (u_min, v_min) for codes 1 and 3 and
// (u_max, v_max) for 2 and 3 are inverted onto the curve; a foot strictly
// inside the curve's range and near the curve (closer than tol, or than the
// pole tolerance 0.1 mm / unit scale on a curve long against it) and near an
// end (within 0.2 of the rest of the range) moves that end of the range
// there. *found = 1 with params = the new range when an end moved, else 0.
// 0; -1 when the curve, its range or the surface cannot be evaluated.
int find_curve_params_at_poles(gco_data* slots, int32_t surf, int32_t curve, int32_t pu, int32_t pv, double tol,
                               int32_t* found, double params[2]);

#endif
