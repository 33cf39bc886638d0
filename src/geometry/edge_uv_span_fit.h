// Span fitting of edge (u,v) curves: a list of samples of an edge on its
// face's surface becomes the edge's (u,v) pcurve, a cubic B-spline made of one
// cubic Hermite (Bezier) segment per span of samples. The fit checks every
// inner sample of a span against a tolerance and flags the spans that miss
// it, so that the sample refinement (geometry/edge_uv_refine.h) can subdivide
// exactly those spans for the next pass. Samples on a straight (u,v) line give
// a degree-1 pcurve instead.
//
// Sample arrays, n samples in order (index j), all read only:
//   uv            2 doubles per sample, (u_j, v_j);
//   tangents      2 doubles per sample, T_j = d(u,v)/dt (t the curve parameter);
//   surface data  9 doubles per sample: foot point S_j, dS/du, dS/dv there;
//   curve data    6 doubles per sample: curve point C_j, dC/dt;
//   params        1 double per sample, t_j, rising.
// The samples form m spans of b samples each (b >= 2, n = b m + 1): span k
// runs from sample a = k b to e = (k + 1) b. span_flags holds m ints, written
// 0 (passed) or -1 (failed).
//
// The fitted pcurve (form 'n', degree 3, weights 1, z 0, origin 0, untrimmed,
// flags 0): control points (u_0, v_0), then per span a corner point when its
// start joint is a corner (never for span 0) and its two inner Bezier poles,
// then (u_(n-1), v_(n-1)); stored knots t_0 three times, per span one more
// copy of its start parameter at a corner and its end parameter twice, the
// last parameter once more. With double interior knots the B-spline is the
// chain of the spans' Bezier segments and passes through every span end sample
// with that sample's tangent; a triple knot lets the tangent jump at a corner.
//
// Forcing: while both the run option make_face_force and the flag
// make_face_force_pass (base/run_options.h) are 1, the fits take the
// tolerance 100000, so that every deviation passes.
//
// Bad input -- sample counts that do not make whole spans, null arrays,
// values that are not finite, spans of no parameter length -- is reported at
// the error level and fails the fit; the output is never made from it.
#ifndef KW_GEOMETRY_EDGE_UV_SPAN_FIT_H
#define KW_GEOMETRY_EDGE_UV_SPAN_FIT_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// Fits the samples with tolerance c (a length on the surface: the (u,v)
// deviation of a sample is mapped to 3D by the sample's surface partials).
// late_pass 1 widens each span's tolerance to at least a tenth of its largest
// curve-to-foot distance; pass (0, 1, ...) switches the tangent magnitude test
// (passes 0 and 1) and the lowest tolerance 1e-4 after a replaced tangent
// (passes 6 on). Returns 0 with a new pcurve in *out (the caller owns it; a
// straight line when the (u,v) samples lie on one, tangents and spans then not
// looked at); -1 with *out unchanged when some span failed (its flag -1, every
// failing span flagged) or the input is bad.
int fit_uv_curve_segments(const double* uv, const double* tangents, const double* surface_data,
                          const double* curve_data, const double* params, int32_t n, int32_t b, double c,
                          int32_t late_pass, int32_t pass, gco_pcurve** out, int32_t* span_flags);

// The same fit, where a sample that misses the tolerance is also measured
// through the real surface (slot surface_id) and curve (slot curve_id): the
// surface point at the fitted (u,v) is projected onto the curve and that foot
// back onto the surface (tolerance c / 100 of the caller's c), and the smaller
// of the two errors counts. A projection that fails leaves the (u,v) error.
int fit_uv_curve_segments_3d(gco_data* slots, int32_t surface_id, int32_t curve_id, const double* uv,
                             const double* tangents, const double* surface_data, const double* curve_data,
                             const double* params, int32_t n, int32_t b, double c, int32_t late_pass,
                             int32_t pass, gco_pcurve** out, int32_t* span_flags);

// Last-resort fit: fit_uv_curve_segments with both forcing switches raised
// (put back to their values afterwards, whatever the result) and flags of its
// own. Then, for every span that previous_flags (m ints of the fit that
// failed before; may be null) marks failed, the new curve is evaluated at the
// span's inner sample parameters and its surface points are reported at the
// info level ("dist to curve %f to normpt %f\n", "      at %f %f %f, %f %f
// %f\n") when they lie off the curve. Returns 0 with the pcurve in *out; -1
// with *out unchanged when the fit, an evaluation or a curve projection
// (tolerance 0.01 c) fails.
int fit_uv_curve_forced(gco_data* slots, int32_t surface_id, int32_t curve_id, const double* uv,
                        const double* tangents, const double* surface_data, const double* curve_data,
                        const double* params, int32_t n, int32_t b, double c, int32_t late_pass, int32_t pass,
                        gco_pcurve** out, const int32_t* previous_flags);

// Straight-line test of n (>= 2) (u,v) samples: when the first and last agree
// within 1e-5 in both coordinates they form a (degenerate) line only when
// every sample agrees with the first within 1e-5; otherwise they form one when
// n = 2 or every sample lies within 1e-5 of their chord. A line gives a new
// degree-1 pcurve from the first to the last sample in *out (parameter 0 to 1,
// iges_type 1) and 0; anything else -1 with *out unchanged.
int fit_uv_straight_line(const double* uv, int32_t n, gco_pcurve** out);

// Point and derivative of a Bezier of the given degree (<= 20) at s from
// degree + 1 poles (x, y, w): result = (u, v, du/ds, dv/ds). The homogeneous
// point and derivative are divided by w only when |w| > 1e-4 (exact for
// w = 1, which is all the fits use). Returns 0; 1 with "eval_2d_bezier
// limitation - degree %d requested, limit 20 \n" on the console for a degree
// above 20; -1 for a negative degree or a null array.
int eval_2d_bezier(const double* poles, int32_t degree, double s, double result[4]);

// Whether n (>= 2) points (3 doubles each) lie within tol of the chord from
// the first to the last: origin = the first point, direction = the unit chord,
// chord_params[k] = the parameter of point k along it (0 for the first, the
// chord length L for the last), *worst = the index of the point farthest from
// the chord line (the first of equal maxima; 0 when none is off it). Returns
// 1 when every point lies within tol, 0 when not, -1 (nothing written) when
// the chord is shorter than tol, has no length, or n < 2.
int points_within_chord_tolerance(const double* points, int32_t n, double tol, double origin[3],
                                  double direction[3], double* chord_params, int32_t* worst);

#endif
