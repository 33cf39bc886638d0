// Edge curves fitted to samples of a surface: a face edge known only as a
// (u,v) curve on its surface becomes a non-rational cubic B-spline in model
// space, fitted span by span of the (u,v) curve; and the fitting tools this is
// made of (chord-length parameters, least-squares Bezier spans with fixed
// ends, parameter correction, cubic break search, B-spline least squares).
//
// Forms assumed:
//   - (u,v) pcurve: control point x is u and y is v (relative to its origin);
//     its stored knots, whatever its form, give the spans;
//   - points: consecutive groups of dim doubles; parameters: one per point,
//     rising, 0 .. 1 after normalisation;
//   - a control polygon of order o holds o points of dim doubles (degree
//     o - 1) on the parameter range 0 .. 1; power-basis coefficients are o
//     groups of dim doubles, group k the coefficient of t^k;
//   - breaks: rising parameters in [0, 1], first 0 and last 1, on the grid of
//     0.01 steps as find_cubic_breaks places them;
//   - knots in the stored convention (math/bspline_basis.h).
//
// Statuses: 0 success, -1 failure; fit_edge_curve_from_uv also 1 (the edge
// collapses to a point). Messages at the error level: "Error in calculation
// of edge curve u,v data\n", "Error in calculation of edge curve point
// data\n", "Error in calculation of edge curve base data\n", "Error in
// recalculation of edge curve base data\n".
#ifndef KW_GEOMETRY_EDGE_CURVE_FIT_H
#define KW_GEOMETRY_EDGE_CURVE_FIT_H

#include <cstdint>
#include <vector>

struct gco_data;
struct gco_pcurve;

// Model-space cubic B-spline (a new form 'n' pcurve, iges_type 1, parameter
// 0 .. its last knot) of the (u,v) curve on the surface in slot 0 of
// surface_slot. Each span of the (u,v) curve (its distinct knots, halved when
// a curve of degree above 4 has fewer than half as many distinct knots as
// knots) is sampled m + 1 times (m = 2 d + 15 on most surfaces, d the curve's
// degree; on a psurface 2 (d + degree_u + degree_v) + 2, or for a straight
// two-point curve twice the larger net count, at least that), fitted with one
// Bezier span of rising degree, split where a cubic no longer suffices, refitted
// as a cubic B-spline and joined C1 to the previous span where the joint
// allows (C0 otherwise). Returns 0 with *result; 1 when no sample differs from
// the first by more than tol in any coordinate (no curve); -1 on failure.
int fit_edge_curve_from_uv(gco_pcurve* uv_curve, gco_data* surface_slot, double tol, gco_pcurve** result);

// The sample parameters fit_edge_curve_from_uv evaluates the (u,v) curve at:
// *per_span samples per span m (above), then (K - 1) m + 1 parameters from
// the first distinct knot, each span of width w adding the steps 0.25 h,
// 0.75 h, h (m - 4 times), 0.75 h, 0.25 h with h = w / (m - 2). *params is a
// new array of *count values released with std::free. Returns 0; -1 (outputs
// untouched) for an unusable curve or memory exhausted.
int edge_fit_sample_parameters(const gco_pcurve* uv_curve, const gco_data* surface_slot, int32_t* per_span,
                               int32_t* count, double** params);

// Parameters by chord length plus bulge: t_0 = 0; t_i adds |P_i - P_(i-1)|,
// the distance dev_i of P_i from the chord of its neighbours (twice for
// i = 1) and dev_(i-1); the last adds its chord and 2 dev_(n-2).
void chord_deviation_parameters(int32_t n, const double* points, int32_t dim, double* params);

// Least-squares Bezier span of order o through the first and last sample,
// fitted to the inner samples. o = 2 gives the chord. Returns 0; -1 for
// o < 2, fewer samples than o (o > 2), or a singular system.
int fit_bezier_span_ends(const double* points, int32_t n, const double* params, int32_t dim, int32_t order,
                         double* polygon);

// The normal equations of fit_bezier_span_ends: matrix (o - 2 rows of o, row
// r - 1 for inner point r, without its binomial factor), and the tables t_l^k
// and (1 - t_l)^k (o rows of n).
void bezier_end_fit_matrix(int32_t n, const double* params, int32_t order, double* matrix, double* power_t,
                           double* power_1t);

// One correction pass of the parameters against the span: each moves by
// c = (r . D) / (D . D) (r the sample's offset from the span point, D the
// span tangent) while it stays between its neighbours. *step is the largest c
// (not below 0), *deviation the largest |r|^2 before the pass. A sample
// where the tangent vanishes is left as it is.
void correct_bezier_parameters(const double* polygon, int32_t order, int32_t n, const double* points, int32_t dim,
                               double* params, double* step, double* deviation);

// Break parameters (room for 102) at which the span's polynomial, less its
// cubic part, stays within 2 tol, on a grid of 0.01 (dim at most 3).
void find_cubic_breaks(const double* polygon, int32_t order, double tol, int32_t dim, int32_t* count,
                       double* breaks);

// Power-basis coefficients of a Bezier span of the given degree.
void bezier_to_power_basis(const double* polygon, int32_t degree, int32_t dim, double* coefficients);

// Makes the breaks fit the sample parameters: every inner break keeps an inner
// sample between its neighbours, breaks move onto the 0.01 grid just past the
// samples, and there are no more inner breaks than inner samples.
void fit_breaks_to_samples(int32_t* count, double* breaks, int32_t samples, const double* params);

// Knots from breaks: the first and last break end_mult times, every inner
// break inner_mult times. *knots is a new array the caller releases with
// std::free (null and a count of 0 when memory runs out).
void make_break_knots(int32_t count, const double* breaks, int32_t end_mult, int32_t inner_mult,
                      int32_t* knot_count, double** knots);

// Least-squares B-spline of degree p with the given knots through the first
// and last point, fitted to the inner points. Returns 0; -1 when a parameter
// lies off the knots or the system is singular.
int fit_bspline_to_points(int32_t n, const double* points, const double* params, int32_t p, int32_t dim,
                          int32_t knot_count, const double* knots, int32_t control_count, double* control_points);

// Cubic B-spline spans joined one after another into one curve.
struct joined_cubic_spans {
    std::vector<double> knots;   // stored knots of the curve so far (first and last three times)
    std::vector<double> points;  // control points, 4 doubles each (x, y, z, weight 1)
    double leg = 0.0;            // distance of the last two control points
    double last_span = 0.0;      // last knot span of the last appended span, times its length measure
    bool empty = true;           // true until the first span is appended
};

// Refits a Bezier span (polygon of the given order, fitted to count samples X
// of 3 doubles at rising parameters t from 0 to 1; L the samples' length
// measure, > 0) as a cubic B-spline and appends it to *out: breaks where a
// cubic no longer stays within tol (find_cubic_breaks), made to fit the
// samples, single inner knots, least squares through the end samples. The
// first span's knots are scaled by L. A later span shares its first sample
// with the last control point of *out: when that point lies within tol of the
// line from the control point before it to the span's second control point,
// in proportion to the two legs, it is dropped and the joint knot made double
// (C1), else the joint stays threefold (C0); the span's knots are scaled so
// that both legs have the same length per knot span. Returns 0; -1 with *out
// unchanged when find_cubic_breaks gives more than max_breaks breaks (ends
// included; max_breaks < 0 takes any number) or a fit fails.
int append_cubic_refit(const double* polygon, int32_t order, const double* X, int32_t count, const double* t,
                       double L, double tol, int32_t max_breaks, joined_cubic_spans* out);

#endif
