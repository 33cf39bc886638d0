// The direct fit of a string (polyline) edge's (u, v) curve: the string is
// sampled uniformly, projected onto the surface and fitted piece by piece
// with cubic B-splines, accepted when much more compact than its samples.
#ifndef KW_GEOMETRY_EDGE_UV_STRING_FIT_H
#define KW_GEOMETRY_EDGE_UV_STRING_FIT_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// The (u, v) curve of string curve on surface surf, oriented by sense (> 0
// keeps the string's direction); ends receives the 3D start and end point.
// 0 with the pcurve in *out; -1 otherwise (the caller then takes the general
// route of geometry/edge_uv_curve.h).
// Not built yet: reports that at debug level and returns -1, so every string
// takes the general route.
int make_string_edge_uv_curve_fit(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                                  gco_pcurve** out);

#endif
