// Evaluation of a pcurve at parameters whose knot spans the caller already
// knows: no span search, one basis evaluation per parameter. The sample table
// of the geometry library and the closest-approach searches of the checking
// code evaluate many parameters this way.
//
// The pcurve is evaluated as a B-spline on its stored knot vector
// (npoints + degree - 1 knots, math/bspline_basis.h), whatever its form
// letter, with the weights when `rational` is nonzero and with `origin` added
// to every point. A span hint is the index of the first control point whose
// basis function is nonzero on the span (the `first` of bspline_basis_derivs);
// a parameter off its span extrapolates that span's polynomial.
#ifndef KW_GEOMETRY_PCURVE_SPAN_EVAL_H
#define KW_GEOMETRY_PCURVE_SPAN_EVAL_H

#include <cstdint>

struct gco_pcurve;

// Writes 6 doubles per parameter into out: the point (origin included), then
// the first derivative when nderiv is above 0 (zeros otherwise). With flag 1 a
// parameter v stands for start + (end - start) v over the extents of a
// trimmed pcurve (trim_flag 1) or the first and last stored knots. When
// `rational` is 1 and every weight lies within 1e-8 of the first, `rational`
// is set to 0 in the pcurve itself and the evaluation runs without weights.
// Returns 0; -1 as soon as a parameter fails (a hint outside the control
// points, a parameter that is not finite, a zero weighted sum; the results of
// the parameters before it stay written), or for a null or unusable pcurve
// (degree below 1, fewer than degree + 1 points, no points or knots), a
// negative count or missing arrays.
int eval_pcurve_at_spans(gco_pcurve* curve, int32_t count, const double* params, int32_t flag,
                         const int32_t* spans, int32_t nderiv, double* out);

#endif
