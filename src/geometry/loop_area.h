// Orientation helpers for the (u,v) loops of faces and contours: a pcurve's
// share of a loop's area, and the reversal of a pcurve in place.
//
// The loop-area term of a (u,v) curve is the sum over consecutive points
// (x, y) of (x_i - x_(i-1)) (y_(i-1) + y_i) along the curve in its own
// sense. Summed over a closed loop it is minus twice the signed area: positive
// for a clockwise loop, negative for a counter-clockwise one. A unit square
// run clockwise gives 2.
#ifndef KW_GEOMETRY_LOOP_AREA_H
#define KW_GEOMETRY_LOOP_AREA_H

struct gco_pcurve;

// The loop-area term of the (u,v) pcurve into *area. A curve trimmed to less
// than its knot range, or of degree 2 or more, is sampled (degree 5 or more:
// pcurve_signed_area_u; otherwise (npoints / degree) x 4 + 1 evenly spaced
// parameters over its extents); an untrimmed degree-1 curve is summed over its
// control points (origin added). 0; -1 when the curve is unusable (null, no
// points, a degree or point count out of range), an evaluation fails or a
// point is not a number; *area is then left alone.
int pcurve_loop_area(gco_pcurve* curve, double* area);

// The loop-area term of the (u,v) pcurve into *sum, over fewer points: a
// trimmed (trim flag 1) or rational curve is evaluated (eval_nurbs_pcurve) at
// 5 evenly spaced parameters from the start to the end of its trim range, or
// of its knot range when it carries no trim; any other curve is summed over
// its control points (origin added). 0; -1 with *sum left alone when the
// curve has no points, the evaluation fails or a value is not a number.
int pcurve_uv_area_term(const gco_pcurve* curve, double* sum);

// Reverses the pcurve in the holder in place without changing its shape: the
// control points in reverse order and, for every form, the knots and extents
// mirrored about the last knot (the clamped knots of the B-spline and Bezier
// forms are symmetric, so they stay as they were). Returns 0; an empty holder
// is left alone.
int reverse_edge_pcurve(gco_pcurve** holder);

#endif
