// The plain (u, v) curve of a face edge: the edge's 3D curve sampled, the
// samples projected onto the face's surface and joined by straight pieces.
// It is the fallback when the fitted (u, v) curve of geometry/edge_uv_curve.h
// cannot be made, and the method of the face loop generation.
#ifndef KW_GEOMETRY_EDGE_UV_SAMPLED_H
#define KW_GEOMETRY_EDGE_UV_SAMPLED_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// The degree-1 NURBS pcurve through the (u, v) of samples of curve (conic,
// string or pcurve) on surf: four steps between consecutive break parameters
// (a pcurve's distinct knots, clipped to its extents when it is trimmed; a
// conic's range cut at every started radian; a string's polyline spans), so
// 4 b - 3 samples for b break parameters; control point i at parameter i,
// origin 0. The samples are made continuous across the seams of closed
// directions and their end samples at a pole side follow the iso line into
// the pole. A psurface receives the closure flags of check_surface_closed.
// sense < 1 reverses the curve; ends gets the 3D start and end of the edge in
// that direction. 0 made; -1, nothing in *out, when the curve cannot be
// evaluated, its samples cannot be projected or the pole ends cannot be
// treated. Nothing is reported.
int make_edge_uv_curve_sampled(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                               gco_pcurve** out);

#endif
