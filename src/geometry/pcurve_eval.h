// Pcurve evaluation (GCO type 6): points, and points with first derivatives,
// of Bezier, B-spline and NURBS pcurves at lists of parameters, and the
// B-spline and rational Bezier kernels beneath them, which also give second
// derivatives.
//
// Forms assumed (gco_pcurve, gco/objects/pcurve.h; knots as in
// math/bspline_basis.h):
//   - form 'n': NURBS with its own stored knot vector of npoints + degree - 1
//     knots; 's': B-spline on the implied clamped integer knots of
//     make_clamped_knots (its weights are never read); 'z': one Bezier span of
//     degree `degree` on 0..1 over the first degree + 1 points, homogeneous
//     (w x, w y, w z, w) when `rational` is nonzero;
//   - control points are x, y, z, w: coordinates relative to origin, not
//     multiplied by the weight. Form 'n' adds origin to every evaluated point
//     (not to derivatives); 's' and 'z' are evaluated without it;
//   - parameter range: extents when trim_flag is exactly 1; otherwise the first
//     and last stored knot ('n'), 0 and npoints - degree ('s'), 0 and 1 ('z');
//   - evaluation flag: 1 makes each given s a fraction of the range, evaluated
//     at t = start + s (end - start); any other value means curve parameters t.
//     Derivatives are always with respect to t (not scaled by end - start);
//   - outputs are caller arrays: 3 doubles per parameter for points, 6 (point,
//     then first derivative) with derivatives, in the order of the parameters;
//   - kernel output: (nderiv + 1) rows of dim doubles, the point then the
//     derivatives in order.
//
// Curve data: degree at least 1, npoints at least degree + 1, the points array
// present, and for form 'n' the knots array; knot vectors must be usable as
// bspline_basis_values requires. Anything else, a null or unknown-form curve, a
// negative count, a missing parameter or output array, or a parameter that is
// not a finite number fails with -1. A failing parameter ends a list: the
// results of the parameters before it stay written, nothing is written for it.
#ifndef KW_GEOMETRY_PCURVE_EVAL_H
#define KW_GEOMETRY_PCURVE_EVAL_H

#include <cstdint>

struct gco_pcurve;

// ---- Dispatchers on form ---------------------------------------------------------

// Points (3n doubles): form 'n' eval_nurbs_pcurve, 's' eval_bspline_pcurve, 'z'
// eval_bezier_pcurve; -1 for another form.
int eval_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out);

// Points and first derivatives (6n doubles) by form, as eval_pcurve.
int eval_pcurve_derivs(gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out);

// ---- Form evaluators ----------------------------------------------------------------

// Form 'n' points with origin added. Any form letter is evaluated as 'n'.
int eval_nurbs_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out);

// Form 's' points on the implied clamped knots, unit weights, no origin.
int eval_bspline_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out);

// Form 'z' points of the Bezier span, no origin.
int eval_bezier_pcurve(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out);

// Form 'n' points with origin added, and first derivatives. When `rational` is
// exactly 1 and every weight lies within 1e-8 of the first, `rational` is set
// to 0 in the curve itself (it is polynomial), before any parameter is read.
int eval_nurbs_pcurve_derivs(gco_pcurve* curve, int32_t n, const double* params, int32_t flag, double* out);

// The same with the points relative to origin (origin not added).
int eval_nurbs_pcurve_derivs_local(gco_pcurve* curve, int32_t n, const double* params, int32_t flag,
                                   double* out);

// Form 's' points and first derivatives.
int eval_bspline_pcurve_derivs(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag,
                               double* out);

// Form 'z' points and first derivatives.
int eval_bezier_pcurve_derivs(const gco_pcurve* curve, int32_t n, const double* params, int32_t flag,
                              double* out);

// ---- Kernels ------------------------------------------------------------------------------

// Point and derivatives up to nderiv (>= 0) at t of the B-spline of degree p
// with npoints control points (dim doubles each, dim >= 1) on the stored knots
// (npoints + p - 1 of them), rational when `rational` is nonzero with one
// weight per point. out gets (nderiv + 1) rows of dim doubles. A rational curve
// supports dim up to 3 and 2 derivatives: for more, "Warning - request for %d
// derivatives of rational curve not supported\n" goes to the screen once and
// rows 3 .. nderiv are zero. Returns 0; -1 (out not written) when
// bspline_basis_values rejects t, an argument is unusable, or the weighted sum
// at t is zero.
int eval_rational_bspline(const double* points, int32_t npoints, int32_t p, const double* knots,
                          int32_t rational, const double* weights, int32_t dim, int32_t nderiv, double t,
                          double* out);

// The same from a basis array the caller computed for the control points
// first .. first + p (bspline_basis_values or bspline_basis_derivs, with nderiv
// rows beyond row 0); offset (dim doubles, may be null) is added to the point
// row. Returns 0; -1 (out not written) when first + p lies outside the
// npoints control points, an argument is unusable, or the weighted sum is zero.
int eval_rational_bspline_derivs(const double* points, const double* weights, int32_t npoints, int32_t p,
                                 int32_t rational, int32_t dim, int32_t nderiv, const double* basis,
                                 int32_t first, const double* offset, double* out);

// Point and first derivative (2 dim doubles) at t of the rational Bezier span of
// degree p (>= 1) on 0..1 from its homogeneous points ((p + 1) x (dim + 1)
// doubles). De Casteljau from the left; below t = 0.95 the derivative comes
// from the last two points with the divisor 1 - t, from 0.95 on from the first
// two with the divisor t. The point is divided by its weight W only when
// |W| > 1e-4. Returns 0; -1 (out not written) for p < 1, dim < 1, a null array
// or a t that is not finite.
int rational_bezier_point_and_tangent(const double* hctrl, int32_t dim, int32_t p, double t, double* out);

#endif
