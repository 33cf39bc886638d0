// Closed test of a pcurve: whether its two ends meet while its middle lies
// elsewhere, decided by coordinate comparisons at tolerances 0.001, 1e-4,
// 1e-5 and 1e-6 in turn.
#ifndef KW_REPAIR_CURVE_CLOSURE_H
#define KW_REPAIR_CURVE_CLOSURE_H

#include <cstdint>

struct gco_pcurve;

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

#endif
