// Continuity-optimising merge of a chain of polynomial segments into one
// B-spline: how smoothly each pair of neighbouring segments joins (position,
// tangent and higher derivatives, within a tolerance), the parameter length of
// every segment chosen so that the matched derivatives agree, a knot of
// multiplicity p - c at a joint of continuity c, and the control points by
// interpolating every segment in its own span, averaged where spans share
// control points. When a step fails the caller uses the plain conversion
// (poly_segments_to_poles, polynomial_curves.h).
//
// Data: S segments of common degree p, p+1 power-basis coefficients per
// segment and coordinate (arrays x, y, z with stride p+1), local parameter
// t in [0, 1]; a(s, k) is the coefficient vector of power k of segment s.
#ifndef KW_CATIA4_ELEMENTS_SEGMENT_MERGE_H
#define KW_CATIA4_ELEMENTS_SEGMENT_MERGE_H

#include <cstdint>

// Breakpoints t_0 .. t_S (S + 1 values, t_0 = 0, t_1 = 1) and the continuity
// order of each joint (S - 1 values, 0 position only up to p - 1). A joint
// passes a test when the deviation that enforcing it would add to every later
// joint's accumulated error stays within tol. Result 0, or -1 when a segment
// has no end derivative (its parameter length cannot be chosen).
int analyse_segment_continuity(int32_t S, int32_t p, const double* x, const double* y, const double* z, double tol,
                               double* breakpoints, int32_t* continuity);

// Points of the chain at global parameters g (segment floor(g), limited to
// S - 1, local parameter g - segment): out receives three doubles per
// parameter. m is the coefficient count per segment (p + 1).
void eval_segments_at_params(int32_t n, const double* params, int32_t S, int32_t m, const double* x, const double* y,
                             const double* z, double* out);

// The merged B-spline of S segments of degree p: control points (three
// doubles each, relative to the origin, the constant term of segment 0; room
// for p S + 1), knots in the stored convention (room for p (S + 1)) and *start
// (in segment first) and *end (in segment last) mapped into knot space.
// Result 0, or -1 when the merge cannot be made (a matrix cannot be inverted,
// a control point has no support, a segment has no end derivative).
int poly_segments_to_bspline(int32_t S, int32_t p, const double* x, const double* y, const double* z, double* start,
                             double* end, int32_t first, int32_t last, double tol, int32_t* npoles, double* poles,
                             double origin[3], double* knots);

// The continuity tolerance of the run: the run option's when given (above 0),
// else 0.001 for a model in inches, 0.025 in millimetres, 0.025 / unit otherwise.
double continuity_tolerance(double option, double unit);

#endif
