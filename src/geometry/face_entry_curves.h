// The (u, v) curve of each kind of boundary entry of a face: an edge's 3D
// curve mapped onto the surface (with a retry for pcurve edges at poles), a
// vertex loop drawn along the degenerate side the vertex lies on, and a
// null-geometry edge drawn between the ends of its neighbours along a
// degenerate side. Pole codes, closure flags and ranges as in
// geometry/surface_param_range.h; straight (u, v) curves are create_uv_line.
#ifndef KW_GEOMETRY_FACE_ENTRY_CURVES_H
#define KW_GEOMETRY_FACE_ENTRY_CURVES_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;

// The (u, v) curve of edge curve (conic, string or pcurve) on surf, oriented
// by direction, with the 3D tolerance tol: a conic by the general route, a
// string by the direct string fit and then the general route, a pcurve by the
// pcurve route. Another type: "Error in creation of edge curve " and "-
// unsupported curve type %d\n" at the error level, -1. 0 when made.
int make_edge_curve(gco_data* slots, int32_t surf, int32_t curve, int32_t direction, double tol, double ends[6],
                    gco_pcurve** out);

// The (u, v) curve of an edge's curve on surf by the curve's type, oriented by
// sense: a conic by the general route; a string by the direct string fit,
// then the general route; a pcurve by the pcurve route and, when that fails,
// the sampled route ("  - Alternate method OK, ignore last error(s)\n" at the
// info level when it succeeds). Another type: "Error in creation of edge
// curve " and "- unsupported curve type %d\n" at the error level, -1. 0 when
// made, else the failure of the route tried last.
int make_face_edge_uv_pcurve(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                             gco_pcurve** out);

// Retry for a pcurve edge on a surface with a pole: a copy of the pcurve,
// trimmed to the part the pole-crossing test finds, whose end near a corner
// of the range (closer than snap) is moved onto that corner's surface point
// when the move is small against the curve, goes through the general route
// with tol in place of the stored pcurve, which is always put back. 0 made,
// -1 not applicable or failed.
int make_edge_curve_at_poles(gco_data* slots, int32_t surf, int32_t curve, int32_t direction, double snap,
                             double tol, double ends[6], gco_pcurve** out);

// The straight (u, v) line along the pole side of surf on which vertex lies
// (each coordinate within 0.001), running counter-clockwise along the domain
// boundary. 0 made, -1 with a message at the error level.
int make_vertex_loop(gco_data* slots, int32_t surf, int32_t vertex, gco_pcurve** out);

// The null-geometry entry index (loop d, position k) of face: the straight
// line from the end of the previous entry's curve to the start of the next
// along a pole side, shifted by whole periods so that it runs the way the
// side runs; removed from the loop when the gap is below 1e-7 (|du| + |dv|).
// 0 done, -1 failed (no message).
int make_degenerate_edge_curve(gco_data* slots, int32_t face, int32_t d, int32_t k, int32_t index);

#endif
