// Point inversion onto a face's (u, v) curve through its surface: the
// parameter of the (u, v) curve at which the surface passes nearest a 3D
// point, as the splits of face edges at a given point ask for it.
#ifndef KW_GEOMETRY_UV_CURVE_INVERSION_H
#define KW_GEOMETRY_UV_CURVE_INVERSION_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// *param = the parameter of uv_curve (a pcurve whose x and y are u and v of
// surface surf) whose surface point lies nearest the point X.
//
// The curve is sampled at its distinct knots with five steps between
// neighbours, plus one sample 0.001 of the first and of the last knot span
// inside each end. The nearest sample (the end samples pulled 1 % towards
// their neighbours) and its neighbours bracket the answer, which at most 15
// chord steps refine: from the first three samples when the nearest is the
// first (a target beyond the start ends at the start parameter), from the
// last three when it is the last, else around it. A projection of X onto the
// surface, taken back onto the curve, replaces the answer when it lies inside
// the knot range and its surface point is nearer X.
//
// 0; -1 at the error level with "Error in evaluation of face edge curve
// points\n" (the curve cannot be evaluated, or has no knot range), "Error in
// evaluation of surface points for face edge\n" or "Error in processing of
// coincident face edge curve points\n" (the bracket's surface points
// coincide where the target does not lie between them).
int face_edge_curve_points(gco_data* slots, int32_t surf, gco_pcurve* uv_curve, const double X[3], double* param);

#endif
