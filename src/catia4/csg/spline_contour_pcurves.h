// CATIA spline curves (types 3 and 203) of a primitive's contour as B-spline
// pcurves: one pcurve per polynomial segment of the span the curve uses, then
// segments that meet tangent-continuously joined into one pcurve
// (geometry/pcurve_tangent_join.h).
//
// The data block is the curve's transfer array (catia4/model/xmat.h, layout
// in catia4/elements/polynomial_curves.h): 16-bit words 0 and 1 the start
// and end segment numbers, cells 1 and 2 the start and end parameters, word
// 12 the segment count, segments from cell 4 (a header cell: length in cells
// and order k; then k x, k y and k z coefficients, constant term first).
//
// Each segment pcurve (NURBS, code 702) has degree k - 1 and k control points
// (weight 1) relative to the segment's start point, which is its origin; its
// knots are degree zeros and degree copies of the segment's knot length
// (poly_segments_to_poles); it is trimmed to the used part of the segment
// when that part starts above 0 or ends below 1.
#ifndef KW_CATIA4_CSG_SPLINE_CONTOUR_PCURVES_H
#define KW_CATIA4_CSG_SPLINE_CONTOUR_PCURVES_H

#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"
#include "gco/objects/pcurve.h"

// The pcurves of the spline's span, in curve order (a span running over the
// end of the curve goes on with its first segments), tangent-continuous ones
// joined. 0 with *count pcurves appended to *pcurves (the caller owns them);
// 0 with a count of 0 for an empty span (its end segment before its start
// one); -1 when the block does not hold the segments it states, the span
// does not fit them or a segment cannot be converted (nothing appended then).
int spline_to_pcurves(const XmatCell* xmat, int32_t cells, int32_t* count, std::vector<gco_pcurve*>* pcurves);

// One pcurve per segment i of the curve that is used: every segment when not
// clipped, else those with first < i < last, the start parameter applying to
// segment first + 1 and the end parameter to segment last - 1. Appended to
// *pcurves; *made the number appended. 0, or -1 when a segment fails (the
// pcurves made by this call are then freed and removed again).
int spline_segments_to_pcurves(const XmatCell* xmat, int32_t cells, int clipped, int32_t first, int32_t last, double t0,
                               double t1, std::vector<gco_pcurve*>* pcurves, int32_t* made);

// The pcurve of one segment: header_word the 16-bit word index of its header,
// coefficient_cell the cell of its first coefficient, t0 and t1 the part of
// the segment used. 0 with *pcurve, or -1 (order below 2 or above
// KW_MAX_COEFFICIENTS, coefficients past the block, a value that is not a
// finite number).
int spline_segment_to_pcurve(const XmatCell* xmat, int32_t cells, int64_t header_word, int64_t coefficient_cell,
                             double t0, double t1, gco_pcurve** pcurve);

#endif
