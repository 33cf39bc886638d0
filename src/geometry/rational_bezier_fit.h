// Polynomial approximation of a rational Bezier span: the polynomial Bezier of
// a chosen degree with the span's end points and end tangents, its middle
// points fitted by least squares to samples of the rational span. The pcurve
// degree reduction uses it to turn rational segments into polynomial ones.
#ifndef KW_GEOMETRY_RATIONAL_BEZIER_FIT_H
#define KW_GEOMETRY_RATIONAL_BEZIER_FIT_H

#include <cstdint>

// ctrl: p + 1 points of dim doubles (not multiplied by their weights),
// weights: p + 1 values. The end tangents are p w1 / w0 (P1 - P0) and
// p w(p-1) / wp (Pp - P(p-1)), the factor falling back to p for an end weight
// not above 0.001. The span is sampled at i / 14, i = 0 .. 14, and the q + 1
// points of out (dim doubles each) come from fit_bezier_span_tangents.
// Returns 0; -1 for p < 1, q < 3, dim < 1 or dim > 3, a null array, a weight
// that is not positive, or a failed fit.
int rational_bezier_to_polynomial(const double* ctrl, const double* weights, int32_t p, int32_t dim, int32_t q,
                                  double* out);

#endif
