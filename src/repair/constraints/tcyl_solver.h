// The constraint solver of a face whose surface is a tabulated cylinder
// (tcyl): from the types of the constraints that tie it to the sets solved
// before it, one solver of tcyl_solvers.h is chosen (a single dependency,
// an identical, parallel or coaxial primary among several, two type 6 or two
// type 4 dependencies at once, a type 6 beside contacts of type 11), further
// type 6 dependencies refit their edges, and the point constraints of its
// vertices are applied or solved. The constraint sets are never changed.
//
// Results: 0 when nothing was to be done or the chosen solver succeeded,
// otherwise -1 or the solver's result; the constraint step sums them and
// treats a non-zero sum as a failed cluster.
#ifndef KW_REPAIR_CONSTRAINTS_TCYL_SOLVER_H
#define KW_REPAIR_CONSTRAINTS_TCYL_SOLVER_H

#include <cstdint>

#include "repair/constraints/tcyl_operations.h"

// Solves the tcyl of set `set` against its before list with the gap and
// healing tolerances of the solid fix.
int solve_tcyl_constraints(const tcyl_solve_context& ctx, int32_t set, double gap_tol, double heal_tol);

#endif
