// Degree reduction of NURBS pcurves for output formats that accept curves of
// limited degree (JT: 15 at most).
//
// reduce_pcurve_degree replaces a pcurve in place by a non-rational cubic
// B-spline that passes through a chain of breakpoints of the input curve with
// the input curve's tangent at each of them, then removes as many of the
// cubic's knots as the tolerance allows:
//   1. the curve is split into polynomial Bezier segments (a rational
//      segment is first approximated by a polynomial of degree 7);
//   2. each segment is cut where its terms of degree 4 and above stray more
//      than twice the tolerance from a cubic (find_cubic_breaks, at most 100
//      pieces a segment); the cuts and the curve's own distinct knots are the
//      breakpoints;
//   3. point and derivatives of the input curve at every breakpoint: two
//      records at an interior knot of the input (left and right span), one
//      elsewhere (9 doubles a record: point, first, second derivative);
//   4. one Hermite cubic between consecutive breakpoints;
//   5. knot removal (The NURBS Book, algorithm A5.8) within the tolerance.
//
// Pcurve forms (gco/objects/pcurve.h): stored knots n + p - 1, points of four
// doubles (x, y, z, w) relative to the origin, which stays as it is.
#ifndef KW_CONDITIONING_PCURVE_DEGREE_REDUCTION_H
#define KW_CONDITIONING_PCURVE_DEGREE_REDUCTION_H

#include <cstdint>
#include <vector>

struct gco_pcurve;

// Highest input degree the reduction takes on: the power form of a Bezier
// segment of higher degree loses the tolerance's precision.
constexpr int32_t kMaxReducibleDegree = 25;

// Replaces the NURBS pcurve (type 'n') by a cubic within tol (a length in model
// units). Returns 0 on success and when the degree is 3 or lower (unchanged);
// -1 with a message and the pcurve unchanged for another type, a curve that is
// not a usable clamped B-spline (missing arrays, counts that do not fit,
// degree above kMaxReducibleDegree, knots that decrease or are not finite,
// control points or weights that are not finite or not positive), a tolerance
// that is not positive, a segment count that does not agree with the distinct
// knots, a failed evaluation, or a cubic with more control points than a
// pcurve can hold.
int reduce_pcurve_degree(gco_pcurve* curve, double tol);

// Bezier segments of the B-spline with n points (packed x, y, z), degree p,
// stored knots (n + p - 1), weights when rational: every interior knot is
// raised to multiplicity p (knots within 1e-7 of the range snapped together),
// giving *count segments of degree *degree (p, or 7 for a rational curve)
// whose points go into segments ((degree + 1) triples a segment, consecutive
// segments sharing their end point). The inputs are not changed. Returns 0;
// -1 for unusable input or a failed insertion or fit.
int pcurve_to_bezier_segments(const double* points, int32_t n, int32_t p, const double* knots, int32_t rational,
                              const double* weights, std::vector<double>& segments, int32_t* count,
                              int32_t* degree);

// Breakpoint records (see above) of the pcurve whose points (packed x, y, z)
// and weights are given: breakpoints in increasing order; is_input_knot marks
// the interior input knots among them; mults the multiplicities of the
// curve's distinct knots (the first being the start knot). With add_origin the
// origin is added to each record's point (the packed points then include it
// too). Returns 0; -1 with "Error obtaining derivative data\n".
int eval_pcurve_breakpoint_derivs(gco_pcurve* curve, const double* points, const double* weights,
                                  const std::vector<double>& breakpoints, const std::vector<char>& is_input_knot,
                                  const int32_t* mults, int32_t add_origin, std::vector<double>& records);

// The cubic pieces between consecutive breakpoints: three points a piece (the
// fourth is the next piece's first) and the last breakpoint's point, so
// 3 (breakpoints - 1) + 1 points of 3 doubles.
void hermite_cubic_pieces(const std::vector<double>& records, const std::vector<double>& breakpoints,
                          const std::vector<char>& is_input_knot, std::vector<double>& pieces);

// Removes the removable interior knots of the pcurve in place within tol,
// never an interior knot value entirely. Returns 0.
int remove_pcurve_multiple_knots(gco_pcurve* curve, double tol);

// Knot removal proper on homogeneous points (4 doubles: x w, y w, z w, w),
// *n of them, degree p, clamped knots (*nknots = *n + p + 1): every interior
// distinct knot of multiplicity s is removed up to s - 1 times while the
// removal test stays within tol (distance over x, y, z, w when rational, else
// x, y, z). Returns the number of knots removed; *n and *nknots drop by it and
// the arrays are compacted.
int remove_curve_knots(double* points, int32_t* n, int32_t p, int32_t rational, double* knots, int32_t* nknots,
                       double tol);

// One removal of the knot knots[r], r the last index of its run of s equal
// knots, on the same forms as remove_curve_knots, when the removal test stays
// within tol (an infinite tol removes without a test). Returns 1 with *n and
// *nknots one lower and the arrays compacted; 0 with nothing changed.
int remove_curve_knot_once(double* points, int32_t* n, int32_t p, int32_t rational, double* knots, int32_t* nknots,
                           int32_t r, int32_t s, double tol);

#endif
