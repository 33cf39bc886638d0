// Point inversion onto ruled surfaces (GCO type 10: straight rulings between
// two curves): the parameters (u, v) of the point of the surface nearest to a
// given point, with that point and its first derivatives.
//
// Forms assumed (gco_rsurface, gco/objects/surfaces.h): curves C1 and C2
// (conics, strings or pcurves held by the two generators), each taken at a
// relative parameter over its range (0 at its start, 1 at its end); u and v
// run over [0, 1]:
//     S(u, v) = C1(u') + v (C2(u) - C1(u')),  u' = 1 - u when jdir is 1, else u,
//     dS/dv = C2 - C1,
//     dS/du = s E1 C1' + v (E2 C2' - s E1 C1'),
// C1', C2' the derivatives by each curve's own parameter, E1, E2 the lengths
// of their native parameter ranges (a conic's angles, a pcurve's extents, a
// string's 0 .. number of points - 1) and s = -1 when jdir is 1, else 1; so
// dS/du is the derivative by the relative parameter u. The evaluation record
// is that of geometry/surface_newton.h.
//
// Pole codes (get_rsurface_degenerate_sides with tolerance 0.001): the u code
// marks end rulings that are a point (1 at u = 0, 2 at u = 1), the v code
// curves shorter than 0.001 (1 curve 1, the side v = 0; 2 curve 2).
#ifndef KW_GEOMETRY_RSURFACE_INVERSION_H
#define KW_GEOMETRY_RSURFACE_INVERSION_H

#include <cstdint>

struct gco_rsurface;

// Inverts P onto the ruled surface with tol (model units). The start search
// runs only when use_start is 0: eleven rulings and the two curves; when the
// curves cannot be evaluated the surface is converted to a psurface and
// inverted there first (with use_start and wrap_closed passed on). One Newton
// pass of at most 100 iterations follows, with the seam of a surface whose
// two curves are closed and the pole sides clamped. Returns 0 with uv and the
// record; -1 when the pass does not converge or the surface cannot be
// evaluated.
int project_point_to_rsurface(const double P[3], gco_rsurface* surface, double tol, int32_t use_start,
                              int32_t wrap_closed, double record[9], double uv[2]);

// Start (u, v) and the distance reached: the nearest of the rulings at
// u = 0, 0.1, ..., 1 onto which P projects inside, and the feet on the two
// curves (v = 0 on curve 1, v = 1 on curve 2); (0.5, 0.5) at distance 1e5
// when there is none. The rulings' ends on a pcurve are kept per thread for
// the next query on a curve of the same content. Returns 0; -1 when a curve
// cannot be evaluated.
int rsurface_start_point(const double P[3], gco_rsurface* surface, double* u, double* v, double* distance);

// Record at uv (see the forms above). Returns 0; -1 for a curve that is not a
// conic, string or pcurve ("  Unsupported Rsurface generator\n") or a failed
// evaluation.
int eval_rsurface_uv_derivs(const double uv[2], gco_rsurface* surface, double record[9]);

// *closed = 1 when both curves are closed (an arc or ellipse spanning 2 pi
// within 0.001, or an untrimmed pcurve whose first and last control points
// agree within 0.001; a string never is), else 0; *second = 0; range
// {0, 0, 1, 1}.
void rsurface_closure_flag(const gco_rsurface* surface, int32_t* closed, int32_t* second, double range[4]);

// Applies the step with reversal damping; on a closed surface a u past an end
// stops on it first and wraps on the next step; pole sides (u code, v code)
// clamp. Returns 0.
int apply_rsurface_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_code,
                        int32_t v_code, int32_t closed, const double range[4]);

#endif
