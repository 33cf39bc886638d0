// The constraint fix of a face whose surface is a psurface: each side of its
// parameter box that meets a neighbour solved before it receives a target
// curve (the model-space curve that boundary must follow), built by the
// constraint type from the neighbour's iso curve, the own boundary moved into
// a neighbour plane, or the shared edge's curve rebuilt on the neighbour;
// the psurface is then bent onto those targets (psurface_side_fix.h). Two
// copies of one psurface (type 10) go to the identical-psurface fix. Corners
// between two free sides are finally snapped onto nearby edge vertices.
//
// Edge rows: the own form of a row is its form_a when the own surface is
// its surface_a, else form_b; the neighbour form and neighbour surface are
// the other surface's. Sides and the side table as in psurface_sides.h.
// Every trace goes to the debug level under the solid-fix debug switch.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_CONSTRAINT_FIX_H
#define KW_REPAIR_FIXUPS_PSURFACE_CONSTRAINT_FIX_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "repair/constraints/solver_operations.h"
#include "repair/gap_rows.h"

// Solves the psurface of set `set` (its set and its face row share the
// index) against the sets before it. 0; -1 when a target of a constraint of
// type 1 to 7 cannot be made (nothing changed then), when a constraint names
// an unsupported edge form (the side fix and the snap then do not run), or
// the non-zero status of the side fix or the identical-psurface fix; else
// the status of the corner snap.
int fix_psurf_constraints(const solver_context& ctx, int32_t set, double gap_tol);

// Iso direction and normalised parameter of a boundary form: 1 -> (1, 0),
// 2 -> (1, 1), 3 -> (2, 0), 4 -> (2, 1). 0, or -1 with nothing written for
// another form.
int boundary_form_iso(int32_t form, int32_t* direction, double* param);

// The iso curve of surface N in direction (1 holds u, 2 holds v) through the
// two vertices (rows of vertex_rows): their held parameters must agree
// within 0.01 (their mean is taken) and the curve is trimmed to the span of
// their free parameters. 0 with *type and *curve (the caller's), or -1 with
// nothing made.
int psurf_iso_curve_through_vertices(gco_data* slots, int32_t N, int32_t direction, int32_t start_row,
                                     int32_t end_row, const vertex_gap_row* vertex_rows, int32_t vertex_count,
                                     int32_t* type, void** curve);

// Moves every control point of the pcurve along the plane's normal (uvec x
// vvec) into the plane, the origin too; weights stay, the sample table is
// dropped. 0, or -1 with the pcurve unchanged when the plane gives no normal
// or the pcurve has no points.
int project_pcurve_onto_plane(gco_pcurve* curve, const gco_plane* plane);

// Snaps each corner between two free sides (in the order A, C, B, D) onto an
// end vertex of the edge of its first side, or else of its second side
// (A: sides 1, 3; C: 1, 4; B: 2, 3; D: 2, 4), within the squared distance
// 6e-4 / unit scale^2. fixed and side_rows are the side table's flags and
// edge rows (entry k - 1 side k; -1 no edge). 0, or -1 when the surface is
// not a psurface.
int fix_psurf_vertex_corners(gco_data* slots, int32_t surface, const edge_gap_row* edges, int32_t edge_count,
                             const vertex_gap_row* vertex_rows, int32_t vertex_count, const int32_t fixed[4],
                             const int32_t side_rows[4]);

// Moves the corner control point (column, row) of the psurface onto the
// first end vertex of the edge whose squared distance from the corner (its
// control point plus origin) is below squared_snap: 1 when moved, -1 when
// not (also for bad indexes).
int snap_psurf_corner_to_edge_vertex(const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                                     int32_t vertex_count, gco_data* slots, gco_psurface* surface, int32_t column,
                                     int32_t row_index, double squared_snap);

#endif
