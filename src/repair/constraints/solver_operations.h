// Operations that every surface constraint solver shares: the edges a face
// shares with a neighbour surface, a vertex moved onto the meeting point of
// a constraint curve and surface (point constraints), two conics compared
// within a tolerance, and the two vertices of an edge placed on an iso line
// of its surface.
//
// Vertex rows carry the solver state of each vertex (gap_rows.h): ctype 0
// not placed, 1 on one edge curve (set_curve, set_end 0 start / 1 end), 2
// fixed by a point constraint (set_curve the curve, set_curve2 the surface),
// 3 on two curves (set_curve2, set_end2 the second), 4 fixed on three
// surfaces. Traces go to the debug level when the solid-fix debug switch is
// on.
#ifndef KW_REPAIR_CONSTRAINTS_SOLVER_OPERATIONS_H
#define KW_REPAIR_CONSTRAINTS_SOLVER_OPERATIONS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "gco/objects/curves.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/gap_rows.h"

// Everything a surface solver reads and writes: the block's slots, the
// constraint sets (one per face row) and the solid's tolerance tables.
struct solver_context {
    gco_data* slots = nullptr;
    surface_constraint_set* sets = nullptr;
    int32_t set_count = 0;
    const face_edge_rows* faces = nullptr;   // one per set
    const edge_gap_row* edges = nullptr;
    int32_t edge_count = 0;
    vertex_gap_row* vertices = nullptr;
    int32_t vertex_count = 0;
};

// The context of one solid's tolerance tables and its sets (empty when the
// block or the tables are missing).
solver_context make_solver_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets);

// The edge rows of the face (in its order) whose surface on the other side
// is neighbour: the row's surface B when its surface A is own, else its
// surface A. Rows out of range are skipped.
std::vector<int32_t> shared_edge_rows(const face_edge_rows& face, const edge_gap_row* edges, int32_t edge_count,
                                      int32_t own, int32_t neighbour);

// Moves point (in and out) to where the curve meets the surface, from its
// current position: the curve parameter of the point's closest curve point,
// then at most 50 rounds of projecting the point on the surface (tolerance
// 1e-8, later rounds from the last (u, v)), the tangent line of the curve
// cut with the tangent plane there, and a Newton step of the curve
// parameter. 0 when a round moved the point by less than tol; -1 when a
// projection, evaluation or cut fails or 50 rounds do not converge (point
// then holds the last estimate).
int intersect_curve_surface_near_point(gco_data* slots, int32_t curve, int32_t surface, double point[3], double tol);

// Applies one point constraint (type 8): curve value1, surface value2 (both
// truncated), vertex row face_id. The vertex moves onto the meeting point
// (tolerance 1e-9) and its row gets ctype 2, set_curve the curve and
// set_curve2 the surface. 0; -1 with vertex and row unchanged when the
// intersection fails or the row or vertex does not exist.
int apply_point_constraint(gco_data* slots, const surface_constraint& constraint, vertex_gap_row* vertex_rows,
                           int32_t vertex_count);

// 1 when the conics are equal within tol: kind, hmajor, hminor (not for
// arcs), model-space centres, third axes (1 - dot within tol), first and
// second axes, start and end angle; else 0 (also for a null conic). theta is
// not compared.
int conics_match(const gco_conic* a, const gco_conic* b, double tol);

// Places the two vertices of the edge row on the iso line iso_direction (1
// u constant, 2 v constant; 0: the edge is no iso line) of surface at *iso
// (in and out), agreeing on the value: an end fixed by a point constraint or
// by a curve it cannot cross keeps its parameter and gives the value; two
// such ends give their mean ("Vertex error - over constrained vertices\n"
// at the error level under the debug switch when they differ by more than
// 1e-4); free ends move onto the line (ctype 1 with the edge's curve), ends
// placed on a crossing curve move to the crossing (ctype 3). label starts
// every trace line. 0, or -1 when a projection or evaluation failed (what
// was moved before stays moved).
int fix_iso_edge_vertices(gco_data* slots, int32_t surface, int32_t edge_row, int32_t iso_direction, double* iso,
                          const char* label, const edge_gap_row* edges, int32_t edge_count,
                          vertex_gap_row* vertex_rows, int32_t vertex_count);

#endif
