// Two faces on two copies of one psurface (the constraint detection's type
// 10 pair): the edges between them become exact iso lines of the surface
// with their vertices moved onto those lines, and when the two faces split a
// closed surface along its seam and an interior iso line, each copy is
// trimmed to its own part of the parameter range and loses its closure.
//
// The own set holds the single type 10 constraint naming the neighbour set
// in face_id. Shared edges are the own face's edge rows whose other surface
// is the neighbour surface, or whose both surfaces are the own surface; the
// pair form of a shared edge is the row's form_b, or its form_a when both
// surfaces are the own one. Vertex rows record here set_end / set_end2 0 for
// an edge's start vertex and 1 for its end vertex (gap_rows.h).
//
// Traces go to the debug level under the solid-fix debug switch, except the
// error line of a vertex found off the iso line, which is always written.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_IDENTICAL_FIX_H
#define KW_REPAIR_FIXUPS_PSURFACE_IDENTICAL_FIX_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/constraints/solver_operations.h"
#include "repair/gap_rows.h"

// The pair fix of set `set`: the own set must have one set before it and
// its one constraint of type 10, the neighbour set none before it and the
// matching type 10 constraint. Two shared edges, one on the seam (pair form
// 1 or 2, closed in u; or 3, 4 closed in v) and one an interior iso line
// (form 5 or 6), split the surface at the split value h (the first face's
// end, snapped onto an interior knot within 0.001 of the knot range): both
// edges become iso lines, the copy whose face starts first keeps [start, h]
// and the other [h, end], both lose the closure flag. One shared edge on a
// boundary or an iso line becomes that iso line; one of another form is
// refitted by a cubic B-spline on the own surface. 0 (also when nothing
// qualifies for a split or no edge is shared), or -1 when the pair does not
// qualify, a third shared edge exists or a face's bounds cannot be found.
int fix_psurf_type10(const solver_context& ctx, int32_t set, double gap_tol);

// Replaces the curve of the edge row by the iso line of surface in
// direction (1 holds u at value, the line running in v; 2 holds v), moving
// its end vertices onto the line: a vertex held by a curve running along the
// line moves to that curve's crossing (ctype 3); one held by a crossing curve
// or a point constraint stays (ctype 3 when it was below 2); a free one moves
// onto the line (ctype 1). The line runs from the start vertex to the end
// vertex. 0; -1 when the iso line cannot be made, a vertex cannot be
// projected or evaluated, a crossing cannot be found, the edge's curve is
// not a conic, string or pcurve, or the row is out of range (the edge keeps
// its curve; vertices moved before the failure stay moved).
int fix_psurf_type10_edge(gco_data* slots, int32_t surface, int32_t edge_row, int32_t direction, double value,
                          const edge_gap_row* edges, int32_t edge_count, vertex_gap_row* vertex_rows,
                          int32_t vertex_count);

#endif
