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

// Rotates the psurface of face row face_row rigidly so that it passes
// through the vertex at position count - 1 of list (vertex rows): about the
// face corner farthest from the vertex at depth 0, about the vertex at
// position count (fixed one level up) at depth 1; deeper levels only trace
// "Multiple fixed vertex situation - solution not available\n". Then the
// next vertex of the list (count - 1, depth + 1) while count is at least 2.
// Nothing for a surface that is no psurface, a vertex already on it or a
// degenerate frame; the net is turned only after the rotation is found.
void fix_vertex_multi_surface(gco_data* slots, const face_edge_rows* faces, int32_t face_count, int32_t face_row,
                              int32_t count, int32_t depth, const int32_t* list, const vertex_gap_row* vertex_rows,
                              int32_t vertex_count);

// The psurfaces of the vertex row that may be moved through the vertex:
// psurfaces on which the vertex is no corner (position 0 or 5 to 8) and
// whose edges at the vertex are all sharp (continuity 2). Written to out
// (room for the row's surface count); their number.
int32_t collect_free_psurfs_at_vertex(gco_data* slots, int32_t vertex_row, const vertex_gap_row* vertex_rows,
                                      int32_t vertex_count, const edge_gap_row* edges, int32_t edge_count,
                                      int32_t* out);

// The end vertex rows of the face's edges, other than vertex_row, where more
// than three surfaces meet, each once, in edge order (start before end).
// out needs room for twice the face's edge count; their number.
int32_t collect_multi_surface_vertices_of_face(int32_t vertex_row, int32_t face_row, const vertex_gap_row* vertex_rows,
                                               int32_t vertex_count, const edge_gap_row* edges, int32_t edge_count,
                                               const face_edge_rows* faces, int32_t face_count, int32_t* out);

// Moves a vertex where smooth and sharp edges meet onto the crossing of a
// smooth edge's curve with the far surface of a sharp edge (the pair whose
// curve cuts that surface most steeply), at most 50 rounds. 0 with the
// vertex moved ("fix_vertex_org2 vertex %d fixed\n" traced); -1 when there is
// no such pair or the first round fails; otherwise, when the rounds end with
// the surfaces farther apart than 0.1 tol, the damped retry's result.
int fix_vertex_org2(gco_data* slots, int32_t vertex_row, const vertex_gap_row* vertex_rows, int32_t vertex_count,
                    const edge_gap_row* edges, int32_t edge_count, double tol);
int fix_vertex_org2_retry(gco_data* slots, int32_t vertex_row, const vertex_gap_row* vertex_rows,
                          int32_t vertex_count, const edge_gap_row* edges, int32_t edge_count, double tol);

// For a sharp edge between two psurfaces with boundary forms: swaps first
// and second (the surfaces' ids, surface A first) so that first is the one
// whose boundary the edge covers more of; a non-psurface goes second.
void order_psurf_pair_by_coverage(gco_data* slots, const edge_gap_row& row, int32_t* first, int32_t* second);

#endif
