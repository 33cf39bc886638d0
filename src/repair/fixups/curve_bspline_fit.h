// The B-spline fit of a curve entity: a conic, string or pcurve of the block
// approximated by a new NURBS pcurve of a chosen degree within a tolerance,
// and, when surfaces are named and the first fit needs no knot, pulled onto
// the surface or onto the meeting line of the two surfaces.
//
// The knots follow the turning of the curve's tangent: one knot span takes at
// most the angle step of the degree (0.2 to 1.57079 radians, larger when the
// caller's reference degree is at least the degree). The control points start
// from points of the curve at interpolation parameters derived from the knots
// and are then massaged onto the curve (bspline_point_massage.h).
#ifndef KW_REPAIR_FIXUPS_CURVE_BSPLINE_FIT_H
#define KW_REPAIR_FIXUPS_CURVE_BSPLINE_FIT_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// The angle step of one knot span for degree and reference_degree.
double bspline_fit_angle_step(int32_t degree, int32_t reference_degree);

// Sample parameters of the knot choice for the curve in slot curve_id: a
// conic's range in equal spans (their number by degree; for a parabola by
// where its range lies), a pcurve's distinct knot spans each in its own
// degree's number of equal parts. 0 with the values in *samples; -1 (empty)
// for a string, another type, or a pcurve whose knots cannot be read.
int bspline_fit_samples(gco_data* block, int32_t curve_id, int32_t degree, double** samples, int32_t* count);

// Fits curve curve_id (conic, string or pcurve) by a NURBS pcurve of the
// given degree (1 to 25) within tolerance, massaged onto surface_1 (and
// surface_2 when it is 1 or more) when the first fit needs no knot.
//   - string: *result receives the degree-1 pcurve through its points and 0
//     is returned; no knot choice and no massage take place;
//   - conic, pcurve: the status of the massage (0 within tolerance, -1 not);
//     *result holds the new pcurve whenever the massage ran, also on -1, for
//     the caller to install (on 0) or free.
// The entity itself is left unchanged. -1 with *result null for a slot
// without a header, another type, a degree out of range, a conic whose sizes
// are not positive or whose range does not rise (or turns more than once
// round an arc or ellipse, or reaches past 50 on a hyperbola), a pcurve whose knots cannot
// be read, a failed evaluation or exhausted memory.
int curve_to_bspline_fit(gco_data* block, int32_t curve_id, int32_t degree, int32_t reference_degree,
                         int32_t surface_1, int32_t surface_2, double tolerance, gco_pcurve** result);

// The same with the work of the whole fit bounded by work_bound units
// instead of kMassageWorkBound (bspline_point_massage.h): the surface-pair
// projections that choose the massage mode (2 units each) and every target
// the massage looks for at any level spend from it. A fit whose work would
// pass the bound ends with -1, *result holding the pcurve as it was created
// (its control points those of the initial fit) for the caller to free.
int curve_to_bspline_fit(gco_data* block, int32_t curve_id, int32_t degree, int32_t reference_degree,
                         int32_t surface_1, int32_t surface_2, double tolerance, gco_pcurve** result,
                         int64_t work_bound);

#endif
