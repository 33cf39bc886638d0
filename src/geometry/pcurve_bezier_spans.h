// Bezier spans of B-spline curves: the curve cut into Bezier spans by knot
// insertion, the spans of a rational curve replaced by polynomial spans of one
// common degree fitted to within a tolerance. The iso-line crossing search of
// the face splitting walks a (u, v) edge curve span by span in this form.
//
// Forms assumed: n control points of three doubles (x, y, z), degree p, the
// n + p - 1 stored knots of a clamped vector (its two outermost values left
// out, as the pcurve stores them), weights when rational. Output: S spans of
// one degree q, (q + 1) points of three doubles each, span k after span k - 1
// (the end point of one span repeated as the start of the next), and S + 1
// breaks b_0 .. b_S, the curve parameters of the span ends.
#ifndef KW_GEOMETRY_PCURVE_BEZIER_SPANS_H
#define KW_GEOMETRY_PCURVE_BEZIER_SPANS_H

#include <cstdint>
#include <vector>

struct gco_pcurve;

// Highest degree a rational span is refitted to, and the samples of a refit.
constexpr int32_t kBezierRefitMaxDegree = 9;
constexpr int32_t kBezierRefitSamples = 15;

// The spans of the pcurve (its control points, weights, degree, knots and
// rational flag, tolerance 1e-5) with the curve's origin added to every point.
// A 's' or 'z' form curve uses its implied clamped knots. 0; -1 (outputs
// cleared) for an unusable curve or a failed conversion.
int pcurve_bezier_spans(const gco_pcurve* curve, std::vector<double>* points, std::vector<double>* breaks,
                        int32_t* span_count, int32_t* degree);

// The control points of a B-spline curve (points: n x 3; knots: n + p - 1;
// weights: n values, read when rational is nonzero) with every interior break
// raised to multiplicity p by knot insertion, so that span k is the Bezier
// span of the p + 1 points from point k p of *pts (its weights from w[k p],
// all 1 when not rational) starting at the value (*starts)[k]. Knots closer
// than 1e-7 of the knot range to the value that opened their group count as
// that value; a group holds at most p knots. 0; -1 (outputs cleared) when
// n < p + 1, p < 1, the knots are not finite and non-decreasing over a
// positive range, a weight is not positive or the insertion fails.
int bspline_bezier_control_points(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                                  const double* weights, std::vector<double>* pts, std::vector<double>* w,
                                  std::vector<double>* starts);

// The conversion on plain arrays (points: 3 doubles each; knots: n + p - 1;
// weights: n values, read when rational is nonzero). Knots closer than
// 1e-7 of the knot range to the value that opened their group count as that
// value, their multiplicities adding up; every interior break is raised to
// multiplicity p. A rational curve's spans are refitted from degree p + 1
// (3 when p <= 2) up to at most 9 until each lies within tol of the rational
// span at 15 samples; when a later span needed a higher degree than the
// first, every span is fitted again at the final degree. A span that does not
// come within tol by degree 9 keeps its degree 9 fit. 0; -1 (outputs
// cleared) when n < p + 1, p < 1, the knots are not finite and non-decreasing
// over a positive range, a weight is not positive, or a fit fails.
int bspline_to_bezier_spans(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                            const double* weights, double tol, std::vector<double>* out_points,
                            std::vector<double>* breaks, int32_t* span_count, int32_t* degree);

// Polynomial span of one rational Bezier span (a + 1 points of dim doubles,
// their weights, dim 1 to 3): fits of k = *degree + 1, k + 1, ... points
// (at most max_degree + 1) through 15 samples with the span's end points and
// end tangents (fit_bezier_span_tangents) until the largest sample error is
// within tol. *degree becomes the reached degree (k - 1); out receives its
// k points of dim doubles (room for max_degree + 1 points). 0; -1 for a start
// degree below 3 or above max_degree, a weight that is not positive or a
// failed fit.
int refit_rational_bezier_span(const double* span_points, const double* weights, int32_t a, double tol,
                               int32_t max_degree, int32_t dim, int32_t* degree, double* out);

// One fit of the rational span at the target degree (3 or more): target + 1
// points of dim doubles in out. 0 or -1 as above.
int fit_rational_bezier_span_at_degree(const double* span_points, const double* weights, int32_t a, int32_t dim,
                                       int32_t target, double* out);

#endif
