// The constraint solver of a face whose surface is a plane: from the
// constraints that tie the plane to the sets solved before it (identical or
// same plane, tangency to a surface of revolution or tabulated cylinder,
// fillet-block links) and the point constraints of its vertices, the plane
// is redefined in place (a, b, c, d with d = -(normal . org), org, uvec,
// vvec), its edges shared with the constraining neighbour refitted through
// the plane fixers and its vertices placed, each placed vertex recorded in
// its vertex row. The constraint sets are never changed.
//
// Sets are indexed like the face rows of the tolerance tables; a
// constraint's face_id names the neighbour's set (for point constraints,
// type 8, the vertex row, with surf_gco_id the vertex). Results: 0 success,
// -1 failure, or the status of the solver or fixer called last. Traces go to
// the debug level under the solid-fix debug switch; errors to the error
// level.
#ifndef KW_REPAIR_CONSTRAINTS_PLANE_SOLVER_H
#define KW_REPAIR_CONSTRAINTS_PLANE_SOLVER_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/solver_operations.h"
#include "repair/gap_rows.h"

// What a plane solver reads and writes: the solvers' shared context.
using plane_solve_context = solver_context;

// The context of one solid's tolerance tables and its sets.
plane_solve_context make_plane_solve_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets);

// Solves the plane of set `set` against its before list.
int solve_plane_constraints(const plane_solve_context& ctx, int32_t set);

// Solvers for one neighbour constraint (index ci of the set's constraints).
int solve_plane_type1(const plane_solve_context& ctx, int32_t set, int32_t ci);
int solve_plane_type2(const plane_solve_context& ctx, int32_t set, int32_t ci);
int solve_plane_type5(const plane_solve_context& ctx, int32_t set, int32_t ci);
int solve_plane_type6(const plane_solve_context& ctx, int32_t set, int32_t ci);
int solve_plane_type12(const plane_solve_context& ctx, int32_t set, int32_t ci);
int solve_plane_type13(const plane_solve_context& ctx, int32_t set, int32_t ci);
// Further dependencies of a type 1 or 2 primary: the shared edges refitted.
int fix_plane_echo_type1(const plane_solve_context& ctx, int32_t set, int32_t ci);
int fix_plane_echo_type6(const plane_solve_context& ctx, int32_t set, int32_t ci);

// Point-constraint solvers; list holds constraint indexes of the set.
int solve_plane_ptype1(const plane_solve_context& ctx, int32_t set, int32_t ci);
int solve_plane_ptype_v5(const plane_solve_context& ctx, int32_t set, int32_t ci);
int solve_plane_ptype2(const plane_solve_context& ctx, int32_t set, const int32_t* list);
int solve_plane_ptype3(const plane_solve_context& ctx, int32_t set, const int32_t* list);
int solve_plane_2xtype13(const plane_solve_context& ctx, int32_t set, const int32_t* list);
int solve_plane_type3_points(const plane_solve_context& ctx, int32_t set, const int32_t* list, int32_t count);

// A vertex where three surfaces meet (row ctype -4, set_curve, set_curve2
// and set_surface the three sets) moved onto their common point; the row
// gets ctype 4. 0, or -1 (nothing changed) when the point cannot be found.
int solve_plane_vertex_type4(const plane_solve_context& ctx, int32_t vertex_row);

#endif
