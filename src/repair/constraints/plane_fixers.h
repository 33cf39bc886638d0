// Edge and vertex fixers for a plane that the plane solver has redefined:
// the edges the plane shares with its constraining neighbour are brought
// back onto the new geometry (into the plane, onto a straight line of the
// neighbour, or onto a circle of a neighbouring surface of revolution), and
// each moved vertex is recorded in its vertex row so that later fixers
// respect it (solver_operations.h gives the ctype codes). Also the
// auxiliary plane through three points that the solvers use.
//
// An edge is named by its index into the edge row table; its curve may be a
// string (its first two points are its ends), a pcurve or a conic. Traces go
// to the debug level under the solid-fix debug switch, except "Error - curve
// %d is not conic \n" (error level).
#ifndef KW_REPAIR_CONSTRAINTS_PLANE_FIXERS_H
#define KW_REPAIR_CONSTRAINTS_PLANE_FIXERS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/surfaces.h"
#include "repair/fixups/edge_pass.h"
#include "repair/gap_rows.h"

// The edge tables a fixer reads and writes.
using plane_fix_rows = edge_vertex_rows;

// Unit normal unit(uvec x vvec) of the plane (tolerance 1e-8). 0 or -1.
int plane_unit_normal(const gco_plane* plane, double n[3]);

// Projects both vertices of the edge into the plane (also vertices already
// placed, which is traced) and rewrites its curve: a string's first two
// points become the new vertex positions, a pcurve's control points are
// projected into the plane, a conic is laid into the plane with its angles
// taken from the new vertex positions. Rows: ctype 1 on the edge's curve.
// 0; -1 for a plane without a normal, another curve kind, a failed conic
// frame or projection, or a bad row.
int fix_plane_edge_type1(gco_data* slots, int32_t plane, int32_t edge_row, const plane_fix_rows& rows);

// Projects both vertices and the curve (a string's first two points, a
// pcurve's control points) onto the line through T along the unit L. Rows:
// ctype 1. 0; -1 for another curve kind or a bad row.
int fix_plane_edge_type5(gco_data* slots, int32_t edge_row, const double T[3], const double L[3],
                         const plane_fix_rows& rows);

// As type 5, but respecting vertices already placed: one placed on another
// curve moves to where that curve crosses the line (at most three rounds;
// ctype 3), one placed on this curve or fixed stays. A pcurve becomes
// non-rational with unit weights. 0; -1 when a placed vertex could not be
// brought onto the line (it is left where it is), for another curve kind or
// a bad row.
int fix_plane_edge_type6(gco_data* slots, int32_t edge_row, const double T[3], const double L[3],
                         const plane_fix_rows& rows);

// Replaces the edge's conic (a pcurve that is an arc within 0.001 is
// converted first) by the u iso circle of the surface of revolution srev at
// u, oriented like the old conic, and puts the edge's vertices on it (a
// closed edge: one vertex, end angle = start angle + 2 pi). Rows: ctype 1.
// 0; -1 when the curve is no conic, the circle cannot be made or a vertex
// cannot be projected on it.
int fix_plane_edge_type6s(gco_data* slots, int32_t srev, int32_t edge_row, double u, const plane_fix_rows& rows);

// New plane through p0, p1, p2 (origin p0, uvec towards p1 made
// perpendicular to the normal, vvec p2 - p0, both normalised). 0 with
// *plane owned by the caller (free_plain_object); -1 with *plane null when the
// points are degenerate or collinear or the plane cannot be created.
int make_three_point_plane(const double p0[3], const double p1[3], const double p2[3], gco_plane** plane);

#endif
