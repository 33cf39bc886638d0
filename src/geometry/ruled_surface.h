// Ruled surfaces as psurfaces: the two curves of a ruled surface brought to
// one degree and one knot vector, then used as the two rows of a control net
// of degree 1 across the rulings. Also the degree raising of pcurves this
// needs.
//
// Forms assumed:
//   - the ruled surface joins curve 1 to curve 2 (rsurface jdir 0: start to
//     start; 1: the start of curve 1 to the end of curve 2); the rulings of
//     the result join the points at the same fraction of each curve's knot
//     range;
//   - pcurves: control points (x, y, z, w) relative to origin, unweighted;
//     stored knots (math/bspline_basis.h), n points of degree p having
//     n + p - 1 of them, the full textbook vector adding one more copy of the
//     first and the last;
//   - result psurface: form 'n', degree_u the common degree, degree_v 1, ncols
//     the common point count, nrows 2 (row 0 curve 1, row 1 curve 2), u knots
//     the merged knots mapped onto 0 .. 1, v knots 0, 1, origin the first
//     control point of curve 1 in model space; rational when either curve is,
//     each row carrying its own curve's weights (1 for a polynomial curve).
#ifndef KW_GEOMETRY_RULED_SURFACE_H
#define KW_GEOMETRY_RULED_SURFACE_H

#include <cstdint>

struct gco_pcurve;
struct gco_psurface;
struct gco_rsurface;

// Codes of ruled_to_psurface besides 0.
constexpr int RULED_NO_SURFACE = -1;       // the psurface could not be made
constexpr int RULED_DEGREE_FAILED = -2;    // raising a degree failed
constexpr int RULED_KNOTS_FAILED = -3;     // a knot range below 1e-5
constexpr int RULED_INSERT_FAILED = -4;    // a knot insertion failed
constexpr int RULED_COUNT_MISMATCH = -5;   // a curve did not end with the expected point count

// Psurface of the ruled surface in *result: both generators become pcurves
// (generator_to_pcurve, curve 2 first), curve 1 is reversed when jdir is 1,
// and ruled_to_psurface joins them. Returns 0; -1 when a generator cannot be
// converted (no message) or the join fails ("Error in conversion of ruled
// surface to psurface %d\n" with its code at the error level). The pcurves
// made on the way are freed.
int rsurface_to_psurface(const gco_rsurface* surface, gco_psurface** result);

// Psurface of the ruled surface between the two pcurves (see the forms
// above), in *result. Degrees: a degree-1 curve of two points is raised to
// the other's degree (curve 1 first), otherwise the lower degree is elevated
// by the difference. The two pcurves may be changed in place (degree, points,
// knots). Returns 0 or one of the codes above (*result untouched then).
int ruled_to_psurface(gco_pcurve* curve1, gco_pcurve* curve2, gco_psurface** result);

// Raises a degree-1 pcurve of exactly two points P0, P1 to the given degree:
// `degree` copies of each knot, points P0 + (P1 - P0) i / degree with weight
// 1. Returns 0; -1 for any other pcurve or a degree below 1, and -1 with
// "Error 9718 in realloc knotslist array\n" or "Error 9719 in realloc
// control_point array\n" when memory runs out (the pcurve unchanged).
int raise_line_pcurve_degree(gco_pcurve** holder, int32_t degree);

// Raises the degree of a pcurve by amount (>= 1) without changing its shape
// (degree_elevate_curve on its homogeneous points). The sample table is
// released. A curve of form 's' or 'z' becomes form 'n' with the raised knots
// (its origin, which those forms do not add, set to zero). Returns 0; -1 with the pcurve unchanged for a pcurve without
// knots, an amount below 1, a weight that is not positive, more points than a
// pcurve holds, or memory exhausted.
int elevate_pcurve_degree(gco_pcurve* curve, int32_t amount);

// Merges the stored knots of two curves of one degree, curve 2's mapped
// linearly onto curve 1's range: knots within 1e-7 of range 1 of each other
// are one knot (curve 1's value), the others are taken from either side, and
// each knot one curve lacks is listed for it (in its own parameter). Equal
// knots are matched one by one (a multiset union). Output arrays: merged
// (count1 + count2 doubles), to insert into curve 1 (count2) and into curve 2
// (count1). Returns 0; -1 when a knot range is below 1e-5 or an argument is
// unusable.
int merge_ruling_knots(const double* knots1, int32_t count1, const double* knots2, int32_t count2, double* merged,
                       int32_t* merged_count, double* insert1, int32_t* insert1_count, double* insert2,
                       int32_t* insert2_count);

// Degree elevation of a B-spline curve by t (Piegl and Tiller, The NURBS Book,
// A5.9) on n homogeneous points (4 doubles each) of degree p with the full
// knot vector of n + p + 1 knots. On success (0) *new_points (4 doubles per
// point) and *new_knots (full vector) are new arrays the caller releases with
// std::free; the new point count is n + t (d - 1) and the knot count
// n + p + 1 + t d, d the number of distinct knots. -1 with the outputs
// untouched for unusable arguments (knots that decrease, for one) or memory
// exhausted.
int degree_elevate_curve(int32_t n, const double* points, int32_t p, const double* knots, int32_t t,
                         int32_t* new_count, double** new_points, int32_t* new_knot_count, double** new_knots);

#endif
