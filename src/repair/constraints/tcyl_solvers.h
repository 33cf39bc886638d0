// The solvers of a tabulated cylinder (tcyl) against one or two neighbours
// fixed before it, with their edge fixers. Every solver takes the context
// (tcyl_operations.h), the index of the face's set and the index of the
// deciding constraint of that set (the double-constraint solvers the list
// of chosen constraint indexes, the first two read); the neighbour is the
// constraint's surf_gco_id. They change the tcyl in place (vector,
// generator), then refit every edge the face shares with the neighbour and
// place its vertices, recording each placed vertex in its row. Nothing is
// rolled back when a later step fails.
//
// Types: 1 identical, 2 identical over another range, 3 parallel with a
// like generator, 4 parallel contact along rulings (4b both generator ends),
// 5 tangent to a surface of revolution along a circle, 6 tangent along a
// ruling (plane, straight surface of revolution, tcyl), 7 coaxial with a
// straight surface of revolution, 12 a shared ruling with a flat tcyl.
//
// Results: 0 success, -1 failure, as each solver below says.
#ifndef KW_REPAIR_CONSTRAINTS_TCYL_SOLVERS_H
#define KW_REPAIR_CONSTRAINTS_TCYL_SOLVERS_H

#include <cstdint>

#include "repair/constraints/tcyl_operations.h"

// ---- Identical and parallel --------------------------------------------------

// The neighbour's direction (type 1, 2: sign unchanged; 3: sense kept) and
// generator copied or moved onto, then the shared edges refitted. 0 when at
// least one shared edge was found, -1 otherwise or for unusable input.
int solve_tcyl_type1(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol);
int solve_tcyl_type2(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol);
int solve_tcyl_type3(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol);

// One edge of the changed surface refitted as a ruling, generator copy or
// rebuilt curve, its vertices moved onto the iso line first.
int refit_tcyl_type1_2_edge(const tcyl_solve_context& ctx, int32_t surface, int32_t edge_row, double gap_tol);

// ---- Parallel contact ----------------------------------------------------------

int solve_tcyl_type4(const tcyl_solve_context& ctx, int32_t set, int32_t ci);
// rows[2] the two shared edge rows, own_forms and nb_forms their forms on
// the own surface and on the neighbour.
int solve_tcyl_type4b(const tcyl_solve_context& ctx, int32_t set, int32_t ci, const int32_t rows[2],
                      const int32_t own_forms[2], const int32_t nb_forms[2]);
// Both end vertices and the curve of the edge moved onto the line through P
// along unit d; -1 for a curve that is neither a string nor a pcurve.
int refit_tcyl_type4_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3]);
int refit_tcyl_type6_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3]);

// ---- Double constraints --------------------------------------------------------

int solve_tcyl_2xtype6(const tcyl_solve_context& ctx, int32_t set, const int32_t* list);
int solve_tcyl_2xtype4(const tcyl_solve_context& ctx, int32_t set, const int32_t* list, double gap_tol,
                       double heal_tol);
// The normal of a plane linked to both sets by fillet-block links (type 13)
// along d (in and out). 0, or -1 when none was found.
int find_shared_plane_direction(const tcyl_solve_context& ctx, int32_t set_a, int32_t set_b, double d[3]);
// Edge fixer of both: vertices onto the line (crossing a holding curve
// where it is not along the line), the curve projected onto it. label
// "type6" or "type4".
int refit_tcyl_2x_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3],
                       const char* label);
int refit_tcyl_2xtype6_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3]);

// ---- Coaxial and shared ruling -------------------------------------------------

int solve_tcyl_type7(const tcyl_solve_context& ctx, int32_t set, int32_t ci);
int solve_tcyl_type12(const tcyl_solve_context& ctx, int32_t set, int32_t ci);
int refit_tcyl_type7_edge(const tcyl_solve_context& ctx, int32_t srev, int32_t edge_row);
int refit_tcyl_type12_edge(const tcyl_solve_context& ctx, int32_t surface, double value, int32_t edge_row);
// Both end vertices of the edge moved onto the iso line of the surface
// holding u (kind 1) or v (kind 2) at value. 0, or -1 when a vertex was not
// placed.
int constrain_iso_edge_vertices(const tcyl_solve_context& ctx, int32_t surface, int32_t edge_row, int32_t kind,
                                double value, const char* label);

// ---- Tangent contact -----------------------------------------------------------

int solve_tcyl_type5(const tcyl_solve_context& ctx, int32_t set, int32_t ci);
int solve_tcyl_type6(const tcyl_solve_context& ctx, int32_t set, int32_t ci);
int fix_tcyl_echo_type6(const tcyl_solve_context& ctx, int32_t set, int32_t ci);
// The variants of type 6: the tcyl changed, a point F of the contact ruling
// and its unit direction d handed back.
int solve_tcyl_type6_plane(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double F[3], double d[3]);
int solve_tcyl_type6_srev(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double F[3], double d[3]);
int solve_tcyl_type6_tcyl(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double F[3], double d[3]);
int refit_tcyl_type5_edge(const tcyl_solve_context& ctx, int32_t srev, int32_t edge_row, double value);

#endif
