// Direct (u, v) curves of face edges, tried before a sampled span fit:
//   - on a plane, the edge's 3D curve mapped affinely into the plane's
//     coordinates (exact, also for rational curves);
//   - an edge that runs out of a pole of its surface along an iso line, a
//     straight (u, v) line from the pole side, checked at 11 points;
//   - an edge whose projected samples hold u or v, a straight iso line,
//     checked against the samples.
//
// Forms assumed: (u, v) pcurves hold u in x, v in y, 0 in z (origin added);
// every made line is create_uv_line (degree 1, parameter 0 .. 1). The plane's
// point at (u, v) is org + u uvec + v vvec, so P has (u, v) =
// ((P - org) . uvec, (P - org) . vvec). Ends: 6 doubles, the 3D start and end
// point of the edge in the direction of the sense. Samples handed to the iso
// builders: foot points F (3 doubles each) and (u, v) (2 each), n in curve
// order; the builders work on copies and never change them. Pole codes and
// ranges as in geometry/surface_param_range.h.
//
// Results: 0 made (the caller owns *out), -1 not made, which is an ordinary
// outcome (the caller tries its next method); only the unsupported curve type
// of plane_edge_uv_curve is reported. On -1 neither *out nor ends carry a
// result.
#ifndef KW_GEOMETRY_EDGE_UV_PLANE_ISO_H
#define KW_GEOMETRY_EDGE_UV_PLANE_ISO_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;
struct gco_plane;

// The curve entity (conic, string or pcurve) on the plane in slot plane_id;
// reversed, with the ends swapped, when sense < 0. Another curve type logs
// "Error in creation of edge curve " and "- unsupported curve type %d\n".
int plane_edge_uv_curve(gco_data* slots, int32_t plane_id, int32_t curve_id, int32_t sense, double ends[6],
                        gco_pcurve** out);

// A copy of the pcurve trimmed to its extents, its control points taken into
// the plane's coordinates relative to the plane coordinates of its origin,
// which become the new origin (z 0). Degree, knots, weights and extents stay.
// -1 when the copy or trim fails or a coordinate is not finite.
int map_pcurve_to_plane_uv(const gco_plane* plane, gco_pcurve* pcurve, double ends[6], gco_pcurve** out);

// The iso line from a pole side: the curve ends C0, C1 (or the range of
// find_curve_params_at_poles when the curve runs through a pole near an end)
// are matched within tol against the corners (u_min, v_min) and (u_max,
// v_max); the line holds the coordinate across the pole side at a projected
// value and runs from the pole side to the other end (the table of cases in
// the source). Checked at 11 points that stop 0.2 steps short of the line's
// ends: each must lie within tol of the curve. pu 0 takes pv with u and v
// exchanged. sense <= 0 reverses the line and swaps the ends.
int edge_uv_iso_line_at_pole(gco_data* slots, int32_t surf, int32_t curve, int32_t pu, int32_t pv, double tol,
                             int32_t sense, double ends[6], gco_pcurve** out);

// A straight iso line through the samples when their ends (within 1e-5) or
// their first or last two samples hold u or v (see the source for the order of
// the tries).
int make_iso_uv_curve(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv, int32_t n,
                      double tol, gco_pcurve** out);

// v (u) held at the first sample's value between the first and last samples,
// which agree in it within 1e-5; every sample within 0.01 of it. Samples 1 on
// are checked: the surface at the held (u, v) within tol of the foot, or else
// of the curve. On the v builder a last sample on a u pole side (within 1e-4)
// is not checked.
int iso_line_const_v_between_ends(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv,
                                  int32_t n, double tol, gco_pcurve** out);
int iso_line_const_u_between_ends(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv,
                                  int32_t n, double tol, gco_pcurve** out);

// which 1 holds u, 2 holds v at value; samples 1 to n - 2 must hold it within
// 0.1. Samples 1 on are checked: the surface at the held (u, v) within tol of
// the foot, or the foot within tol of the line through the surface points of
// the sample and the one before. *deviation: the largest distance that passed.
// curve is not used.
int iso_line_at_value(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv, int32_t n,
                      int32_t which, double value, double tol, gco_pcurve** out, double* deviation);
int iso_line_at_value_no_error(gco_data* slots, int32_t surf, int32_t curve, const double* F, const double* uv,
                               int32_t n, int32_t which, double value, double tol, gco_pcurve** out);

#endif
