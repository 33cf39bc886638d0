// B-spline curve kernels on views of the caller's arrays: the point and its
// derivatives at one parameter, evaluated directly (span search, basis
// functions, weighted sum) or through a span cache that keeps the polynomial of
// one span for callers that evaluate many parameters in turn (a facetter
// walking along a curve, an inversion iterating on one span). The pcurve
// evaluators and the kernels of pcurve_eval.h rest on these.
//
// Forms assumed (stored knots, spans and basis arrays as in
// math/bspline_basis.h):
//   - bspline_curve_view: control point i has its dim coordinates at
//     points + i * point_stride and its weight at weights[i * weight_stride];
//     the weights are read only when rational is nonzero. Plain arrays have
//     point_stride dim and weight_stride 1; the (x, y, z, w) points of a pcurve
//     are dim 3, point_stride 4, weights = points + 3, weight_stride 4;
//   - a view is usable when points is set, p >= 1, npoints >= p + 1,
//     1 <= dim <= point_stride, npoints + p - 1 fits in 32 bits, and for a
//     rational curve weights is set, weight_stride >= 1 and dim <= 3;
//     evaluation at a parameter also needs knots (npoints + p - 1 of them);
//   - output: (nderiv + 1) rows of dim doubles, the point then the derivatives
//     in order;
//   - rational curves (The NURBS Book, 4.2): with A(t) = sum N_i(t) w_i P_i and
//     W(t) = sum N_i(t) w_i the curve is C = A / W and, differentiating A = W C,
//         C'  = (A'  - W' C) / W
//         C'' = (A'' - 2 W' C' - W'' C) / W.
//     They support 2 derivatives: for more, "Warning - request for %d
//     derivatives of rational curve not supported\n" goes to the screen once
//     per call and rows 3 .. nderiv are zero. A weighted sum W of zero at the
//     parameter fails the call.
//
// Results are 0 for success and -1 for failure; a failing call writes no
// output.
#ifndef KW_GEOMETRY_BSPLINE_CURVE_EVAL_H
#define KW_GEOMETRY_BSPLINE_CURVE_EVAL_H

#include <cstdint>

// A B-spline curve in the caller's arrays, which the kernels only read.
struct bspline_curve_view {
    const double* points;   // control point i at points + i * point_stride
    const double* weights;  // weight of point i at weights[i * weight_stride]; may be null when not rational
    const double* knots;    // npoints + p - 1 stored knots; may be null for eval_bspline_from_basis
    int32_t npoints;        // number of control points, at least p + 1
    int32_t p;              // degree, at least 1
    int32_t dim;            // coordinates per point, 1 .. point_stride (1 .. 3 when rational)
    int32_t point_stride;   // doubles from one control point to the next
    int32_t weight_stride;  // doubles from one weight to the next
    int32_t rational;       // nonzero: the weights count
};

// Point and derivatives up to nderiv (>= 0) at t. The span and basis come from
// bspline_basis_values; -1 when it rejects t, the view is unusable or the
// weighted sum is zero.
int eval_bspline_curve(const bspline_curve_view* curve, int32_t nderiv, double t, double* out);

// The same from a basis array the caller computed ((nderiv + 1) rows of p + 1
// doubles) for the control points first .. first + p; knots are not read.
// -1 when first + p lies outside the control points, the view is unusable or
// the weighted sum is zero.
int eval_bspline_from_basis(const bspline_curve_view* curve, int32_t nderiv, const double* basis, int32_t first,
                            double* out);

// The same on the span whose first control point the caller gives (for
// instance kept from an earlier search), with t unchanged: no span search, no
// range test, no snapping; a t off the span extrapolates its polynomial. The
// numbers are those of bspline_basis_derivs followed by
// eval_bspline_from_basis. -1 when first is outside 0 .. npoints - p - 1, the
// span is empty or its knots decrease, t is not finite, the view is unusable
// or the weighted sum is zero.
int eval_bspline_curve_on_span(const bspline_curve_view* curve, int32_t nderiv, double t, int32_t first,
                               double* out);

// ---- Span cache -------------------------------------------------------------------
//
// On one span a B-spline of degree p is a polynomial of degree p. The cache
// keeps it for one span of one curve as its Taylor coefficients at the span's
// midpoint c (in homogeneous coordinates for a rational curve), so that a
// further parameter on that span costs a Horner evaluation in t - c instead of
// the basis recurrence (with its divisions) and the sums over the control
// points.
//
// Keying: the cache keeps a copy of every number its answers depend on and
// no pointer: the degree, point count, dimension, rational flag and strides;
// the span's 2p knots, p + 1 control points and their weights, which make its
// polynomial; and the six end knots (the first and last knot, and the two
// knots of the first and of the last span) that fix the search's tolerance
// and which spans count, from which the window of parameters the span serves
// is worked out once. A parameter is answered from the coefficients only when
// it lies in that window and the caller's arrays still hold all the kept
// numbers bit for bit. A changed curve, another curve at the same address or a
// new model is therefore never answered from stale coefficients: what changed
// either does not enter the answer or fails the comparison, and the span is
// built again. Within one list call (eval_bspline_curve_list) the arrays
// cannot change, so the comparison is made once per call. For points of
// three coordinates up to degree 5 the comparison and the evaluation are
// written out for the degree and the point layout (packed or padded to four
// doubles, weights apart or in the padding), and where the processor has AVX2
// the comparison runs four doubles at a time; the numbers compared and the
// answers are the same.
//
// Use: a miss is evaluated directly, and its span noted. A span is built when
// a parameter falls on the noted span again, or on a neighbour of a held one:
// a caller walking along the curve builds each span once as it enters it,
// while one that jumps about pays no build it would not use. Parameters that
// extrapolate an end span are evaluated directly, and so are curves whose
// first or last span is no longer than eps (their window depends on more
// knots). Answers from the coefficients agree with the direct evaluation to
// rounding (within 1e-13 relative up to degree 9), and depend only on the
// span: not on the parameter that built it, nor on what the cache held before.
//
// The cache serves degrees up to kSpanCacheMaxDegree, dim up to 3, a point
// stride up to 4 and nderiv up to 2; other calls are evaluated directly. It
// holds no heap memory: a caller keeps one on the stack or in its own state,
// one per curve it walks.

// Highest degree whose spans the cache keeps: the Taylor form of a span loses
// accuracy as the degree grows (degree 9 stays within 1e-13 relative of the
// direct evaluation), and curves of higher degree are rare.
constexpr int32_t kSpanCacheMaxDegree = 9;

// Knots at the ends of a knot vector that decide which spans the search counts:
// the first and last knot and the two knots of the first and of the last span.
constexpr int32_t kSpanCacheEndKnots = 6;

struct bspline_span_cache {
    int32_t state;         // 0 empty (reset), 1 a span noted without coefficients, 2 coefficients held
    int32_t p;             // degree of the curve the span belongs to
    int32_t npoints;       // its number of control points
    int32_t dim;           // its coordinates per point
    int32_t rational;      // its rational flag, 0 or 1
    int32_t point_stride;  // its point stride (1 .. 4)
    int32_t weight_stride; // its weight stride when rational, else 0
    int32_t form;          // the key comparison and evaluation written out for this shape (0: none)
    int32_t wide_key;      // 1: that comparison runs four doubles at a time (the processor has AVX2)
    int32_t view_shape[6]; // npoints .. rational of the view the shape was noted from, as given
    int32_t first;         // first control point of the span (span s = first + p - 1)
    int32_t first_span;    // 1 when the span is the first that counts (the search's end snapping applies)
    int32_t last_span;     // 1 when it is the last that counts
    double centre;         // midpoint c of the span, (x[s] + x[s + 1]) / 2
    double shift;          // the search compares tp = t - shift with the knots
    double tp_low;         // the span serves tp_low <= tp < tp_high (infinite bounds on end spans)
    double tp_high;
    double snap;           // end snapping distance
    double use_low;        // the coefficients serve a snapped t in use_low .. use_high; beyond, direct evaluation
    double use_high;
    double end_knots[kSpanCacheEndKnots];          // x[0], x[p - 1], x[p], x[nknots - p - 1], x[nknots - p], x[nknots - 1]
    double knots[2 * kSpanCacheMaxDegree];         // x[s - p + 1 .. s + p] as the coefficients saw them
    double points[(kSpanCacheMaxDegree + 1) * 4];  // the p point_stride + dim doubles from control point first on
    double weights[kSpanCacheMaxDegree + 1];       // the weights of the p + 1 points (rational curves only)
    double coeffs[(kSpanCacheMaxDegree + 1) * 4];  // row k: d^k/dt^k of (w x, w y, w z, w) or (x, y, z) at c, over k!
};

// Empties the cache (state 0); the next evaluation finds its span afresh.
void reset_bspline_span_cache(bspline_span_cache* cache);

// Point and derivatives up to nderiv at t, as eval_bspline_curve, through the
// cache (see above). A null cache evaluates directly. Returns what
// eval_bspline_curve returns for the curve as it is now.
int eval_bspline_curve_cached(const bspline_curve_view* curve, bspline_span_cache* cache, int32_t nderiv, double t,
                              double* out);

// The same for n parameters in turn, (nderiv + 1) dim doubles per parameter in
// out, in the order of the parameters. The arrays cannot change during the
// call, so the cache's key is compared once, not for every parameter. A null
// cache uses one for the length of the call. Returns 0; -1 at the first
// parameter that fails, with the results of the ones before it written (and
// for n < 0 or missing arrays).
int eval_bspline_curve_list(const bspline_curve_view* curve, bspline_span_cache* cache, int32_t nderiv, int32_t n,
                            const double* params, double* out);

#endif
