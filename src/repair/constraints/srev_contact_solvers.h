// Solvers of a surface of revolution (srev) touching a neighbour of another
// kind. Type 5: the srev touches a plane (or a tabulated cylinder swept from
// a straight line) along a line (solve_srev_type5, a straight generator) or
// along a circle (solve_srev_type5cp, a conic generator). Type 6: the srev
// shares a circle with a tabulated cylinder swept from a conic; its axis goes
// onto the cylinder's and its radius there becomes the cylinder's. The
// shared edges are then rebuilt as the contact line or circle; the echo
// fixers do only that for a constraint that is not the primary one. The new
// axis and generator are worked out before either is written, so a failure
// leaves the srev as it was. Results 0 or -1.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_CONTACT_SOLVERS_H
#define KW_REPAIR_CONSTRAINTS_SREV_CONTACT_SOLVERS_H

#include <cstdint>

#include "repair/constraints/srev_solver_support.h"

int solve_srev_type5(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int solve_srev_type5cp(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int solve_srev_type6(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int fix_srev_echo_type5(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int fix_srev_echo_type5cp(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int fix_srev_echo_type6(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);

// Both vertices onto the line through L0 along the unit d (whatever their
// state; rows ctype 1), then the curve: a string's end points, a pcurve's
// control points projected on the line. -1 for another curve kind (the
// vertices have moved).
int refit_srev_type5_line_edge(const srev_solve_context& ctx, int32_t edge_row, const double L0[3],
                               const double d[3]);
// The edge's curve becomes the srev's parallel circle at generator
// parameter iso, from its start vertex to its end vertex (rows ctype 1).
int refit_srev_type5cp_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double iso);
int refit_srev_type6_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double iso);

#endif
