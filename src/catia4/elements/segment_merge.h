// Continuity of a chain of polynomial segments: how smoothly each pair of
// neighbouring segments joins (position, tangent and higher derivatives,
// within a tolerance), and the parameter length of every segment chosen so
// that the matched derivatives agree. The continuity-optimising conversion of
// polynomial curves builds its knot vector and control points from these
// (a knot of multiplicity p - c at a joint of continuity c).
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

#endif
