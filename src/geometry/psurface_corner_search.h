// Corner search of the point inversion onto psurfaces: points to be inverted
// are often vertices and edge ends at a corner of the parameter rectangle,
// and near a degenerate (pole) side the Newton iteration behaves badly, so
// the four corners are tried first.
//
// Forms assumed (parameters as in geometry/surface_ranges.h): range
// {u_min, v_min, u_max, v_max}; pole codes 0 none, 1 start side, 2 end side,
// 3 both; corners numbered c = 2 (1 at u_max) + (1 at v_max) and visited in
// that order:
//
//       v_max  1 ------------- 3
//              |               |
//       v_min  0 ------------- 2
//            u_min           u_max
//
// A corner accepts points within tol, or within 50 tol on a degenerate side;
// from a corner within 100 times that a gradient descent of at most 10 steps
// looks for a point within it. All distances are compared squared. Both
// routines need the inversion working state of the psurface
// (psurface_inversion_scope, surface_newton.h).
#ifndef KW_GEOMETRY_PSURFACE_CORNER_SEARCH_H
#define KW_GEOMETRY_PSURFACE_CORNER_SEARCH_H

#include <cstdint>

struct gco_psurface;

// Searches the corners for the foot of P. The closure flags are those of
// psurface_param_range; with use_start 1 the guess in uv removes corners on
// the far side of a pole or a seam. Recording a point sets uv to its (u, v)
// and record to its evaluation (point, d/du, d/dv). Returns 0 when a point
// was recorded; -1 otherwise, uv and record then unchanged.
int psurface_corner_search(const double P[3], gco_psurface* surface, double tol, int32_t u_code, int32_t v_code,
                           int32_t u_closed, int32_t v_closed, int32_t use_start, const double range[4],
                           double record[9], double uv[2]);

// One gradient step along the direction in which P - S has the larger
// component (d/du or d/dv), limited to +-su (+-sv) and stopped at a side that
// is a pole or a seam; the record is then evaluated at the new uv (fresh
// hints) and *d2 = |S - P|^2. Returns 0; -1 when the evaluation fails.
int psurface_gradient_step(const double P[3], gco_psurface* surface, int32_t u_code, int32_t v_code,
                           int32_t u_closed, int32_t v_closed, const double range[4], double record[9],
                           double uv[2], double su, double sv, double* d2);

#endif
