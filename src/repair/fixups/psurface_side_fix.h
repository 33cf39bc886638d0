// A psurface bent onto the target curves of its fixed sides: the corners
// are placed on the targets, the end vertices of each fixed side's edge
// moved onto its target, the corners made to agree with those vertices, the
// whole control net moved so that its corner control points reach the new
// corners, each fixed side's boundary refitted to its target, and finally
// each fixed side's edge curve replaced by its target trimmed at its
// vertices.
//
// Sides, corners and the side table are those of psurface_sides.h (entry
// k - 1 holds side k). The first pass walks the sides 3, 2, 4, 1 (corners
// (A, B), (B, D), (D, C), (C, A)); the refit runs over 3, 4, 1, 2 with the
// corners (A, B), (C, D), (A, C), (B, D). The vertex rows' set_end and
// set_end2 hold the vertex's parameter on the curve that set it.
//
// Traces only with the solid-fix debug switch: those of fix_psurf_sides at
// the debug level, those of fix_psurf_edge_curve at the info level.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_SIDE_FIX_H
#define KW_REPAIR_FIXUPS_PSURFACE_SIDE_FIX_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/psurface.h"
#include "repair/constraints/solver_operations.h"
#include "repair/fixups/psurface_sides.h"
#include "repair/gap_rows.h"

// Bends the psurface of set `set` onto the targets of the fixed sides of the
// table (see above). The table's targets may be replaced by the refit; its
// flags, rows and neighbours stay. 0; -1 when the set's surface is not a
// psurface, a fixed side has no edge row, a projection or evaluation of the
// first pass or of the refit fails, or an edge curve cannot be replaced (the
// changes made so far stay). A failed corner or vertex constraint and a
// failed boundary refit are traced and the fix goes on.
int fix_psurf_sides(const solver_context& ctx, int32_t set, psurface_side sides[4], double gap_tol);

// Moves every control point of the net by the bilinear blend of the moves
// of the corners whose flag is 1 (new corner - origin - corner control
// point), over chord-length parameters of the unchanged net (first and last
// row, first and last column), so that each flagged corner control point
// lands on its new corner. Weights stay; the knot-line cache is dropped.
// corners: 12 doubles A, B, C, D in model space.
void blend_psurf_corner_moves(gco_psurface* surface, const double corners[12], const int32_t flags[4]);

// The boundary refit of one side by its target's type: 2 conic, 3 string, 6
// pcurve (psurface_edge_refit.h); -1 for any other type. n, degree and knots
// describe the boundary in the side's direction, points its n control points
// in model space with weights.
int fix_psurf_side_by_curve_type(gco_data* slots, gco_psurface* surface, int32_t side, void** target,
                                 int32_t* target_type, int32_t direction, double gap_tol, const double corner_a[3],
                                 const double corner_b[3], int32_t n, int32_t degree, const double* knots,
                                 const double* points);

// Replaces the curve of the row's edge by a copy of the target trimmed at
// the edge's vertices: a vertex held by the edge's curve moves onto the
// target (onto the crossing of its two curves when two hold it) and its
// row's parameter is updated; the extents come from the vertices'
// parameters on the target (a full turn added for a closed edge on a conic
// or closed pcurve), swapped and the curve reversed when the direction sign
// is negative. 0; -1 when a vertex cannot be projected onto the target or
// lies farther than 0.01 / unit scale from it (nothing changed then), for a
// target that is not a conic, string or pcurve, or when the extents cannot
// be set.
int fix_psurf_edge_curve(gco_data* slots, const edge_gap_row& row, vertex_gap_row* vertex_rows,
                         int32_t vertex_count, void* target, int32_t target_type, int32_t direction_sign);

#endif
