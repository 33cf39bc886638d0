// Geometric operations of the solid fix's vertex passes: a vertex moved onto
// the common point of three surfaces, a psurface corner moved onto a point,
// and an edge curve of one face refitted onto its surface.
#ifndef KW_REPAIR_FIXUPS_VERTEX_FIXES_H
#define KW_REPAIR_FIXUPS_VERTEX_FIXES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Moves point (in and out) onto the common point of the three surfaces: at
// most 50 rounds of projecting the working point onto each surface
// (tolerance 1e-9, later rounds from the last (u, v)) and cutting the three
// tangent planes there; a move whose square is below 1e-18 converges. When
// the planes cannot be cut (two normals nearly parallel) the round ends,
// converged when the point lies within tol of all three feet. distances (3
// doubles, may be null) receive the distances of the final point from the
// three feet. 0 with the point moved; -1 with the point unchanged when the
// rounds did not converge and a distance exceeds tol, or a projection or
// normal fails before any foot was found.
int fix_vertex_three_surfaces(gco_data* slots, const int32_t surfaces[3], double point[3], double distances[3],
                              double tol);

// The same with tolerance 1e-9, the distances discarded.
int fix_vertex_three_surfaces_default(gco_data* slots, const int32_t surfaces[3], double point[3]);

// Moves corner `corner` (1 A, 2 B, 3 C, 4 D, as in psurface_sides.h) of the
// psurface in slot surface onto point, when that corner is at least as near
// the point as each of the four corners: the corner control point moves by
// D = point - corner, its first neighbours along the row and along the
// column and its diagonal neighbour by D / 2, the second neighbours along
// the row and column by D / 4 (a neighbour moves only when the net has more
// than three control points that way, a second one more than four; the
// diagonal when both ways have more than three). Nothing for another
// surface or corner code.
void move_psurf_corner_to_point(gco_data* slots, int32_t surface, const double point[3], int32_t corner);

// Refits the curve of a one-face edge onto its surface: first as an iso
// line (replace_edge_by_iso_line); otherwise the curve becomes a pcurve
// (a conic exactly, a string of degree 1; the slot keeps its id), is
// trimmed, its end control points are put on the end vertices and its
// control points massaged onto surface A within tol. 0; -1 for another
// curve kind or a failed conversion or trim; otherwise the massage's status.
int refit_edge_curve_to_intersection(gco_data* slots, double tol, const edge_gap_row& row,
                                     const vertex_gap_row* vertex_rows, int32_t vertex_count);

#endif
