// Solvers of a surface of revolution (srev) tied by a type 7 constraint to
// a neighbour whose geometry fixes it completely: against a tabulated
// cylinder swept from a conic (type7t: the srev becomes that circular
// cylinder), against a straight-generator srev when this one has an arc
// generator (type7c: a ring about an axis perpendicular to the neighbour's)
// and against a ring when this one is straight (type7s: the cylinder
// through the ring's tube). The shared edges are rebuilt as iso curves of
// the srevs, their vertices moved onto them. The new axis and generator are
// worked out before either is written, so a failed solve leaves the srev
// unchanged. Results 0 or -1.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_TYPE7_SOLVERS_H
#define KW_REPAIR_CONSTRAINTS_SREV_TYPE7_SOLVERS_H

#include <cstdint>

#include "repair/constraints/srev_solver_support.h"

int solve_srev_type7(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int solve_srev_type7t(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int solve_srev_type7c(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int solve_srev_type7s(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int fix_srev_echo_type7(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);

// Both vertices onto the srev with the parameter their edge shares (v for a
// meridian string, u for a parallel circle), then the curve refitted.
int refit_srev_type7_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row);
// The generator parameter of a secondary edge between two srevs chosen
// from its vertices, then refit_srev_type7cs_edge on the straight one.
int refit_srev_type7s_edge(const srev_solve_context& ctx, int32_t srev, int32_t neighbour, int32_t edge_row);
// The edge's conic replaced by the srev's parallel circle at u, its
// vertices moved onto it (onto the crossing with the curve that placed one).
int refit_srev_type7cs_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double u);

// F_B = the foot of P on the line (Q, b); F_A = the foot of F_B on (P, a).
void project_point_between_lines(const double P[3], const double a[3], const double Q[3], const double b[3],
                                 double FA[3], double FB[3]);

#endif
