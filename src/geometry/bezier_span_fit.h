// Least-squares Bezier spans with fixed end control points: the normal
// equations and their solution for the inner control points, shared by the
// conic fit (two fixed points at each end: end point and tangent) and the edge
// curve fit (one fixed point at each end).
//
// Forms assumed: n samples X_l (dim doubles each) at parameters t_l in 0 .. 1;
// a span of order o (degree d = o - 1) with control points C_0 .. C_d, the
// first `fixed` and the last `fixed` of them given. Only the inner samples
// l = 1 .. n - 2 take part (the end samples are met by the fixed points). The
// normal equation of inner point r, divided by its binomial factor B_r, is
//     sum over k of B_k S(r, k) C_k = sum over l of t_l^r (1 - t_l)^(d - r) X_l,
//     S(r, k) = sum over l of t_l^r (1 - t_l)^(d - r) t_l^k (1 - t_l)^(d - k),
// with the fixed points moved to the right-hand side.
#ifndef KW_GEOMETRY_BEZIER_SPAN_FIT_H
#define KW_GEOMETRY_BEZIER_SPAN_FIT_H

#include <cstdint>

// The power tables t_l^k and (1 - t_l)^k (order rows k by n columns l) and,
// when matrix is not null, the matrix rows of the inner points r = fixed ..
// order - 1 - fixed (row r - fixed, order columns). Nothing is written for
// unusable sizes or null tables.
void bezier_fit_normal_matrix(int32_t n, const double* params, int32_t order, int32_t fixed, double* matrix,
                              double* power_t, double* power_1mt);

// Solves the inner points of control (whose fixed points are set) one
// coordinate at a time with solve_linear_system. Returns 0 (also when there
// is no inner point); -1 when the system cannot be solved.
int solve_bezier_inner_points(const double* points, int32_t n, const double* params, int32_t dim, int32_t order,
                              int32_t fixed, double* control);

#endif
