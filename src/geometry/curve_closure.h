// Closed test of a curve: whether its two ends meet while its middle lies
// elsewhere. For a pcurve decided by coordinate comparisons at tolerances
// 0.001, 1e-4, 1e-5 and 1e-6 in turn; for a conic by its sweep.
#ifndef KW_GEOMETRY_CURVE_CLOSURE_H
#define KW_GEOMETRY_CURVE_CLOSURE_H

#include <cstdint>

struct gco_data;
struct gco_conic;
struct gco_pcurve;

// Closed test of the curve entity in the slot, with its parameter range
// (2 doubles): a conic [start_angle, end_angle], closed when it is an arc or
// ellipse whose | |end - start| - 2 pi | is below 1e-5; a string never
// closed, [0, 1]; a pcurve by bspline_curve_sample_check. 0; -1 with *closed 0
// after "Error in checking of curve for closed condition\n" at the error
// level for another type or an empty slot (or the pcurve test's failure).
int check_curve_closed(gco_data* slot, int32_t* closed, double range[2]);

// *closed = 1 when the pcurve is closed, else 0; range (2 doubles) = its
// parameter range from get_pcurve_extents, whose result is returned (0, or -1
// for a null or unusable pcurve, range then unwritten). A pcurve of 2 control
// points or fewer is open. Otherwise at most 4 passes run, the tolerance
// starting at 0.001 and divided by 10 after each pass:
//   - trimmed (trim_flag 1): the points at the fractions 0, 0.5 and 1 of the
//     range (eval_pcurve; a failed evaluation leaves it open): open when the
//     first and last points differ by more than the tolerance in some
//     coordinate, else closed when the first and middle points do;
//   - untrimmed: open when the first and last control points (x, y, z) differ
//     by more than the tolerance in some coordinate, else closed when some
//     control point from the second to the last but one differs from the last
//     one by more than the tolerance;
//   - otherwise the next pass; after four passes the curve is open (all its
//     control points coincide within 1e-6).
int bspline_curve_sample_check(const gco_pcurve* curve, int32_t* closed, double range[2]);

// *closed = 1 for an arc or ellipse whose | |end - start| - 2 pi | is below
// 1e-5, else 0; range = [start_angle, end_angle]. 0; -1 for a null argument.
int check_conic_closed(const gco_conic* conic, int32_t* closed, double range[2]);

// *joined = a new NURBS pcurve (the caller's) running along first and then
// second: both are taken trimmed to their ranges; the end of the first and
// the start of the second (control point plus origin, and weight) must agree
// within 1e-4. Control points: the first's, then the second's from its second
// on moved into the first's origin frame; knots: the first's, then the
// second's from index degree to npoints + degree - 2 shifted by (the first's
// last knot - the second's first). Trimmed to its whole knot range, rational
// when either is. 0; -1 (*joined null) when the degrees differ, a curve
// cannot be trimmed or the ends do not meet.
int join_pcurves(const gco_pcurve* first, const gco_pcurve* second, gco_pcurve** joined);

// *restarted = a copy of the closed pcurve curve that starts and ends at P's
// projection (tolerance 1e-5): the curve joined with itself and trimmed to
// one period from there. 0 with *restarted null when P projects within 0.001
// of the period of an end (no restart needed) or the trim fails; -1 when the
// curve is not closed, P cannot be projected or the join fails.
int restart_closed_pcurve(gco_pcurve* curve, const double P[3], gco_pcurve** restarted);

#endif
