// The solver of a cone or cylinder (a surface of revolution with a straight
// generator) that touches two neighbours along lines, its first two
// dependencies both of type 5: between two flat neighbours (planes, or
// tabulated cylinders swept from a straight line) the axis is shifted so
// that each axis point lies at its generator distance from both, the
// generator carried along, and the two contact edges become the axis
// projected onto the neighbours; with one flat neighbour and a tabulated
// cylinder swept from an arc, solve_srev_2xtype5b finds the contact line on
// the arc cylinder. The neighbours are never changed. Results 0 or -1.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_DOUBLE_CONTACT_SOLVER_H
#define KW_REPAIR_CONSTRAINTS_SREV_DOUBLE_CONTACT_SOLVER_H

#include <cstdint>

#include "repair/constraints/srev_solver_support.h"

// list: constraint indices of the set, the first two of type 5.
int solve_srev_2xtype5(const srev_solve_context& ctx, int32_t set, int32_t srev, const int32_t* list);
int solve_srev_2xtype5b(const srev_solve_context& ctx, int32_t set, int32_t srev, const int32_t* list);

// Both vertices of the edge onto the line (L, unit u), whatever their
// state (rows ctype 1), then a string's first-segment points or a pcurve's
// control points onto it. -1 for another curve kind (the vertices moved).
int refit_srev_2xtype5_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, const double L[3],
                            const double u[3]);

#endif
