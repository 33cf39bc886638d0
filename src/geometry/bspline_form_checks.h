// The form checks that the B-spline refits and massages make of the curves
// and knot vectors they are handed before reading them: stored knots that
// rise over a positive range, clamped ends, finite control points.
//
// Forms assumed (stored knots as in math/bspline_basis.h): a B-spline of
// degree d with n control points keeps n + d - 1 stored knots; a clamped one
// repeats its first and its last stored value d times; control points are 3
// doubles each, point after point, their weights one double each in a
// parallel array.
#ifndef KW_GEOMETRY_BSPLINE_FORM_CHECKS_H
#define KW_GEOMETRY_BSPLINE_FORM_CHECKS_H

#include <cstdint>

// True when the nknots (>= 1) knots are finite, none is below the one before
// and the last is above the first. False for null knots or nknots < 1.
bool knots_rising(int32_t nknots, const double* knots);

// True when knots holds the n + degree - 1 stored knots of a clamped B-spline
// with n control points: degree >= 1, n >= degree + 1, knots_rising, the first
// and the last value repeated exactly degree times (degree + 1 times would
// leave an end span of no length).
bool clamped_knots_ok(int32_t n, int32_t degree, const double* knots);

// True when every coordinate of the n control points (3 doubles each) is
// finite and every weight is above zero, and, with finite_weights, finite.
// False for null arrays.
bool control_points_ok(int32_t n, const double* points, const double* weights, bool finite_weights);

#endif
