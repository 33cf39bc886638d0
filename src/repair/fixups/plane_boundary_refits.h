// Surface sides refitted against a neighbouring plane. When an edge lies on
// a side of one surface's parameter box (edge form 1 to 4) and the other
// face is planar, the side itself is repaired rather than only the edge
// curve: a psurface's boundary row of control points is moved into the
// plane, a tabulated cylinder's ruling keeps its string with new ends, and a
// tabulated cylinder's generator is projected into the plane along its
// vector.
//
// Psurface sides (psurface_sides.h): form 1 the first column, 2 the last
// column (sides along v), 3 the first row, 4 the last row (along u); the
// next column or row inward is the side's neighbour line. A vertex on a
// psurface corner carries the corner code 1 (u start, v start), 2 (u end,
// v start), 3 (u start, v end) or 4 (u end, v end) as its position on that
// surface in its vertex row.
//
// All return 0 or a failure code (-1 unless a called operation's code is
// passed on).
#ifndef KW_REPAIR_FIXUPS_PLANE_BOUNDARY_REFITS_H
#define KW_REPAIR_FIXUPS_PLANE_BOUNDARY_REFITS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Moves the psurface side of the form toward the plane, over the part of the
// side that the edge covers: each side control point by its signed distance
// to the plane, clamped to twice the largest gap of the row; where the edge
// covers part of the side only the points of the spans it touches move, the
// last (or first) degree of them tapered. With four or more control lines
// across the side the neighbour line follows. The edge curve then becomes
// the side's iso curve (set_edge_curve_from_psurf_boundary).
int move_psurf_boundary_to_plane(gco_data* slots, int32_t psurface, int32_t form, int32_t plane,
                                 const edge_gap_row& row);

// Puts the psurface side of the form into the plane: every side point moves
// along the line toward the neighbour line's point to where it crosses the
// plane; a corner with a corner vertex of the edge becomes that vertex. The
// edge curve becomes the side's iso curve.
int fix_type2b_psurf_edge(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                          int32_t vertex_count, int32_t plane, int32_t psurface, int32_t form);

// The exact plane section of the srev along the edge (fit_plane_srev_conic).
int fix_type2b_srev_edge(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count, int32_t plane, int32_t srev, int32_t form, double tol);

// A tcylinder side against the plane: a ruling edge (form 1, 2 or 5, a
// string) of rulings parallel to the plane gets its ends set to the
// vertices; otherwise the exact section of a circular tcylinder
// (fit_plane_tcyl_conic), and failing that the generator projected into the
// plane (project_tcyl_edge_onto_plane), traced "type2b tcyl edge curve %d
// fixed\n".
int fix_type2b_tcyl_edge(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count, int32_t plane, int32_t tcyl, int32_t form, double tol);

// Replaces the edge curve by the tcylinder's generator projected along the
// tcylinder's vector into the plane of the row's other surface: a string's
// points or a pcurve's control points (weights kept). The generator is taken
// where the tcylinder holds it (moved by the directrix's first point), so
// the new curve lies on the tcylinder. The new curve runs like the old one
// at the end vertex. -1 when the row is not a plane and a tcylinder, the
// vector lies within about 3 degrees of the plane (its unit direction has a
// normal component below 0.05), the generator is of another kind, or a
// projection fails.
int project_tcyl_edge_onto_plane(gco_data* slots, double tol, const edge_gap_row& row,
                                 const vertex_gap_row* vertex_rows, int32_t vertex_count);

#endif
