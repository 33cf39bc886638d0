// The constraint solver of a face whose surface is a surface of revolution
// (srev): from the constraints that tie it to the sets solved before it, one
// is taken as the primary and handed to the solver of its type (the axis,
// parallel, contact, type 7, fillet-block, ring and double-contact solvers),
// every further one to the edge fixer of its type, and the point constraints
// of its vertices are applied. The driver changes nothing itself and never
// writes the constraint sets. Results: 0, -1, or the status of the solver or
// fixer called last. Traces at the debug level under the solid-fix debug
// switch.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_SOLVER_H
#define KW_REPAIR_CONSTRAINTS_SREV_SOLVER_H

#include <cstdint>

#include "repair/constraints/srev_solver_support.h"

// Solves the srev of set `set` against its before list; gap_tol and
// heal_tol are the solid fix's gap and healing tolerances.
int solve_srev_constraints(const srev_solve_context& ctx, int32_t set, double gap_tol, double heal_tol);

// Lists at info level the edges the srev shares with the neighbour of
// constraint ci that no fixer handles. Always 0.
int report_missing_constraint(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);

#endif
