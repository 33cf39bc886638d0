// Pcurve trimming: cutting a pcurve's control points and knots down to the
// piece its extents keep, by knot insertion, and the parameter range of a
// pcurve.
//
// Forms assumed (gco_pcurve, gco/objects/pcurve.h; knots as in
// math/bspline_basis.h):
//   - a trimmed pcurve carries trim_flag 1 and the kept interval in extents;
//     the trim routines make points and knots describe exactly that piece and
//     clear trim_flag;
//   - R: the knot range before trimming (last stored knot minus first);
//     d = 1e-6 R. An end more than 1e-7 R away from its knot is cut; one
//     between 1e-10 R and 1e-7 R away is nudged (the end knots slide and the end
//     control point moves along its leg) when the end span is long enough;
//   - a trim that keeps less than d of parameter must keep an estimated length
//     above 0.001 mm (0.001 divided by the run's unit scale): the kept fraction
//     of the end knot span times the length of the end leg of the polygon;
//   - cut side codes: 1 keeps the part before the value, 2 the part after it.
//     A value outside the knot range extends the end span's polynomial.
//
// Messages go to the error level of the message log (exact texts below).
#ifndef KW_GEOMETRY_PCURVE_TRIM_H
#define KW_GEOMETRY_PCURVE_TRIM_H

#include <cstdint>

struct gco_pcurve;

// Start and end parameter of the pcurve: extents when trim_flag is nonzero,
// otherwise the first and last stored knot (for a curve without a knot array,
// those of its implied clamped knots: 0 and npoints - degree). Returns 0; -1
// (outputs unwritten) for a null argument or a curve whose degree and point
// count do not make a knot vector.
int get_pcurve_extents(const gco_pcurve* curve, double* start, double* end);

// Applies the extents of the pcurve in the holder when trim_flag is nonzero
// (nothing to do otherwise: 0). A form 's' or 'z' curve first becomes form 'n'
// on its clamped knots. When neither end needs a cut or a nudge, trim_flag is
// cleared and nothing else changes. Otherwise the curve is cut, its knots are
// moved to start at 0, extents become (0, end knot) and trim_flag 0; the sample
// table is dropped. Returns 0, or -1 with points, npoints, knots, extents and
// trim_flag unchanged (see the messages below) when the trim fails or the curve
// is unusable (null, degree below 1, fewer than degree + 1 points, missing
// arrays, knots not finite and non-decreasing over a positive range, extents
// not finite; no message for these). A rational curve with a weight that is
// not positive fails at its first cut.
// Messages:
//   kept piece too short: "Error in trim - parametric extent too small\n", then
//     "Extent from %f to %f\n" with the two extents;
//   a failed cut: "Error in curve definition - trim value outside curve range\n".
int trim_pcurve(gco_pcurve** holder);

// The same cut keeping the parameter values: extents become (first knot, end
// knot) of the cut curve; when no cut or nudge is needed the curve is left
// exactly as it was (trim_flag included).
int trim_nurbs_pcurve(gco_pcurve** holder);

// Cuts a B-spline held in plain arrays at value and keeps one side (1: before,
// 2: after), in place: points (dim doubles per point), *m control points,
// degree p, stored knots (*m + p - 1), weights (one per point; read and
// written only when rational is 1). A value within 1e-7 of the knot range of
// an interior knot cuts exactly at that knot; one within 10 times that on the
// kept side cuts at the knot and then extends the end span to the value. A
// value outside the knot range extends the curve. *m becomes the count of the
// kept piece, never more than before. Returns 0; -1 with the arrays unchanged
// when the insertion fails or an argument is unusable.
int trim_bspline_at_value(double* points, int32_t* m, int32_t p, double* knots, int32_t rational, double* weights,
                          int32_t dim, double value, int32_t side);

// Splits a B-spline held in plain arrays at t and keeps one piece (which 1:
// the part before t, 2: the part after it), in place, with the arrays of
// trim_bspline_at_value; the kept piece keeps its parameter values, so the two
// pieces together give the curve's points at every t of its range. t must
// lie strictly inside the knot range (more than 1e-7 of the range from either
// end): a split never extends the curve. Returns 0; -1 with the arrays
// unchanged for a t outside, a which other than 1 or 2, or whatever makes
// trim_bspline_at_value fail.
int split_bspline_at_param(double* points, int32_t* m, int32_t p, double* knots, int32_t rational, double* weights,
                           int32_t dim, double t, int32_t which);

#endif
