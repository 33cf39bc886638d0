// The (u, v) boundary curves that the primitive face builders give their edge
// uses: straight segments, circular arcs about the origin of a plane's (u, v)
// coordinates and the two half circles of a full circle. Every curve is a NURBS
// pcurve (create_pcurve code 702) holding u in x and v in y, z 0, its poles
// Cartesian (not multiplied by their weights), untrimmed, so that its extents
// are its first and last knot.
//
// Forms:
//   segment      degree 1, two poles of weight 1, knots 0 and 1; uniform,
//                rational and closed 0, iges_type 1, planar as asked (1 on a
//                plane, 0 on a surface of revolution).
//   arc          radius r from angle a to b (b > a): n = 1 + trunc((b - a - 0.1)
//                / (pi / 3)) spans of s = (b - a) / n; degree 2, 2n + 1 poles,
//                pole k at angle a + k s / 2 with weight 1 (even k, at distance
//                r) or cos(s / 2) (odd k, at distance r / cos(s / 2)); knots
//                0, 0, s, s, ..., n s, n s, so the parameter runs from 0 to
//                b - a; rational 1, iges_type 2, planar 1.
//   half circle  the arc from 0 to pi (upper, from (r, 0) to (-r, 0)) or from
//                pi to 2 pi (lower, from (-r, 0) to (r, 0)) in three spans of
//                pi / 3, its poles written in closed form.
// Each function returns the new curve, or null when it cannot be made (bad
// arguments, no memory).
#ifndef KW_GEOMETRY_UV_BOUNDARY_CURVES_H
#define KW_GEOMETRY_UV_BOUNDARY_CURVES_H

struct gco_pcurve;
struct gco_string;

// Segment from (u0, v0) to (u1, v1), origin zero.
gco_pcurve* make_uv_segment(double u0, double v0, double u1, double v1, int planar);

// Segment written relative to its start: origin (start u, start v, 0) and the
// poles (0, 0) and the side vector (du, dv).
gco_pcurve* make_uv_side_segment(double start_u, double start_v, double du, double dv, int planar);

// Arc of radius r about (0, 0) from angle a to angle b. Null unless r and both
// angles are finite and b > a.
gco_pcurve* make_uv_arc(double r, double a, double b);

// Upper (lower == 0) or lower (lower != 0) half circle of radius r about (0, 0).
gco_pcurve* make_uv_half_circle(double r, int lower);

// A planar 3D curve's (u, v) curve on the plane of origin o and unit axes u
// and v (the curve lies in that plane; nothing is projected or tested): each
// point P becomes ((P - o) . u, (P - o) . v, 0, w).
//   map_string_to_plane_uv: the string's first section of n points, weight 1;
//     degree 1, knots 0, 1, ..., n - 1, extents 0 to n - 1, trim flag 0,
//     uniform, rational and closed 0, iges_type 1, planar 1.
//   map_pcurve_to_plane_uv: every pole moved by the curve's origin, its
//     weight kept; degree, pole count, knots, trim flag, extents and the flags
//     uniform, rational, closed, iges_type and planar copied; origin zero.
// 0 with the new curve in *out; -1 (nothing made) for a curve without points
// (a string section of fewer than two points, a pcurve without poles or
// knots), for values or axes that are not finite, or when memory runs out.
int map_string_to_plane_uv(const gco_string* string, const double o[3], const double u[3], const double v[3],
                           gco_pcurve** out);
int map_pcurve_to_plane_uv(const gco_pcurve* curve, const double o[3], const double u[3], const double v[3],
                           gco_pcurve** out);

#endif
