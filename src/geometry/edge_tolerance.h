// Edge tolerance improvement: making an edge of a solid lie exactly on the
// surfaces of its two faces, so that its gap, and with it the tolerance the
// solid needs, shrinks. For an edge between surfaces a and b the caller tries
// the exact intersection conic for a plane against a circular cylinder or cone
// (fit_conic_edge_plane_cylinder, fit_conic_edge_plane_tcylinder), then the
// massaging of the edge curve onto the intersection, and moves the edge's
// vertices of two curves onto the intersection. Nothing here writes messages;
// -1 tells the caller to try its next method.
//
// Conic frames: a conic's orient holds its x axis X, y axis Y and normal N as
// columns; its centre in space is orient x vertex.
#ifndef KW_GEOMETRY_EDGE_TOLERANCE_H
#define KW_GEOMETRY_EDGE_TOLERANCE_H

#include <cstdint>

struct gco_data;

// Replaces the conic curve of edge edge_id between a plane and a surface of
// revolution (either order) that is a cylinder or cone within 5e-5 by their
// exact intersection circle or ellipse, its angles set to the edge's
// vertices. 0 when replaced, or left as it was for a plane almost parallel to
// a cone's generator; -1 when the case does not apply or fails (the edge
// unchanged), also for a plane cutting the cone in a hyperbola.
int fit_conic_edge_plane_cylinder(gco_data* slots, int32_t edge_id, int32_t a, int32_t b, double tol);

// The same for a plane and a tabulated cylinder whose generator is a circular
// arc and whose directrix runs along the arc's normal within tol. A pcurve
// edge curve is turned into an arc first and replaced by the result.
int fit_conic_edge_plane_tcylinder(gco_data* slots, int32_t edge_id, int32_t a, int32_t b, double tol);

// Turns the edge's curve into a pcurve for good (a conic exactly, a string
// raised to a cubic), trims it to its vertices, puts its ends on the
// intersection and massages it onto the intersection of a and b. 0 when the
// curve now lies on the intersection within tol, -1 otherwise.
int massage_edge_curve_to_intersection(gco_data* slots, int32_t edge_id, int32_t a, int32_t b, double tol);

// Moves the point of vertex vertex_id onto the intersection of a and b. 0, or
// -1 with the point unchanged.
int move_vertex_to_intersection(gco_data* slots, int32_t vertex_id, int32_t a, int32_t b, double tol);

#endif
