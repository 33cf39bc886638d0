// Conversion of conics (GCO type 2) into pcurves of form 'n': the exact
// rational quadratic representation, and piecewise polynomial fits that stay
// within a distance or have a chosen degree; and the least-squares fit of one
// Bezier span with fixed end points and end tangents that the fits (and face
// splitting, conditioning and refit) use.
//
// Forms assumed (gco_conic, gco/objects/curves.h; evaluation in conic_eval.h):
//   - the conic frame: origin O = orient vertex (orient applied as a column
//     form matrix), axes X and Y the first two columns of orient; the in-plane
//     point (x, y), turned by theta, lies at O + x' X + y' Y;
//   - the new pcurve (created with code 702, owned by the caller, freed with
//     free_pcurve) holds control points relative to its origin with their
//     weights, m + p - 1 stored knots with both ends repeated p times, and is
//     untrimmed (extents = first and last knot);
//   - span fit arrays: n sample points of dim doubles, n sample parameters
//     from 0 to 1, end tangents of dim doubles (derivatives with respect to the
//     span parameter), order points of dim doubles (degree order - 1).
//
// Statuses: 0 success, -1 failure; a conversion that fails makes no pcurve
// (*result null).
#ifndef KW_GEOMETRY_CONIC_CONVERSION_H
#define KW_GEOMETRY_CONIC_CONVERSION_H

#include <cstdint>

struct gco_conic;
struct gco_pcurve;

// Exact rational quadratic pcurve of the conic. Arcs and ellipses: 1 to 6
// spans by the sweep D = end - start (below 1.0563343654358: 1, below
// 2.1035319321: 2, up to 3.150729498: 3, up to 4.197927065436: 4, up to
// 5.245124465145: 5, up to 6.283186: 6, the end then set to start + 2 pi when D
// exceeds 6.283184), knots at the span ends (each twice), middle weights
// cos(dt / 2); the curve agrees with the conic at the span ends, and its
// parameter runs over the conic's range (within a span it is not the angle).
// Hyperbolas and parabolas: one span; the parabola keeps the conic's
// parameter. Hyperbolas and parabolas whose frame origin lies beyond 1000 take
// their first control point as origin, a range below 0.01 becomes 0 .. 1, and
// a first weight below 0.1 is scaled to 1. A negative middle-weight square of
// a hyperbola is written as the warning "CONIC_HYPERBOLA - warning hsq -ve
// value = %g \n" (the conic is dumped) and its magnitude used. -1 for another
// type, a range that is not a positive finite sweep, an arc or ellipse sweep
// above 6.283186, a hyperbola range outside one branch or across an asymptote
// parameter (an odd multiple of pi / 2), parabola end tangents that do not
// meet, or when the pcurve cannot be made.
int conic_to_nurbs_pcurve(const gco_conic* conic, gco_pcurve** result);

// Polynomial pcurve within tol of the conic: spans of at most 0.501 pi (a
// parabola: 1 to 4 spans by its range), each fitted through 16 samples with
// the conic's end points and end tangents, joined C1 (interior knots of
// multiplicity degree - 1); the common degree starts at 3 and rises, to at most
// 9, while a span misses tol (a span still missing it at degree 9 is kept).
// -1 for another type, a range that is not a positive finite sweep, a failed
// fit or evaluation, or a curve too large for a pcurve.
int conic_to_pcurve_by_tol(const gco_conic* conic, double tol, gco_pcurve** result);

// The same fit at the given degree (3 to 32), without an error check:
// spans of 0.501 pi below degree 9 and for large conics (degree 9 or 10 with
// hmajor above 1300, or hmajor above 300000), else 1.001 pi; 15 samples per
// span (degree + 5 above degree 10).
int conic_to_pcurve_by_degree(const gco_conic* conic, int32_t degree, gco_pcurve** result);

// Least-squares Bezier span of the given order (at least 4) through n samples:
// C_0 and C_(o-1) are the end samples, C_1 = X_0 + T0 / d and
// C_(o-2) = X_(n-1) - T1 / d (d = order - 1) follow the end tangents, and the
// order - 4 inner points minimise the distances to the inner samples
// (solve_linear_system on the normal equations). Returns 0; -1 when the order
// is below 4, there are fewer samples than the order (above order 4), an array
// is missing or the system cannot be solved (the fixed points may then be
// written).
int fit_bezier_span_tangents(const double* points, int32_t n, const double* params, const double* start_tangent,
                             const double* end_tangent, int32_t dim, int32_t order, double* control);

// *error = the largest distance between the Bezier span (bezier_point_and_tangent,
// degree order - 1) at each sample parameter and the sample, over all n
// samples. Returns 0 (an error of HUGE_VAL when the span cannot be evaluated).
int bezier_fit_max_error(const double* points, int32_t n, const double* params, int32_t dim, int32_t order,
                         const double* control, double* error);

// Normal equations of the inner points: matrix ((order - 4) rows by order
// columns; row r - 2 for control point r = 2 .. order - 3) with
// M[r][k] = B_k sum over l = 1 .. n - 2 of t_l^r (1 - t_l)^(d - r) t_l^k
// (1 - t_l)^(d - k), B_k the binomial coefficients of degree d = order - 1 (the
// row carries no factor of its own), and the power tables t_l^k and
// (1 - t_l)^k (order rows k by n columns l). The caller sizes the arrays.
void bezier_tangent_fit_matrix(int32_t n, const double* params, int32_t order, double* matrix, double* power_t,
                               double* power_1mt);

#endif
