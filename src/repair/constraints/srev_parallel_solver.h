// The solver of a surface of revolution (srev) whose srev neighbour has a
// parallel axis (type 4): a shared parallel circle puts the axis on the
// neighbour's axis line and moves the generator through the neighbour's
// circle; a shared meridian (solve_srev_type4v) turns the axis parallel to
// the neighbour's and scales a straight generator so that the surfaces touch
// along the line; otherwise the axis moves and a straight generator is laid
// on the neighbour's cone or cylinder. The shared edges are rebuilt as the
// srev's circle or meridian. fix_srev_echo_type4 refits the edges of a type
// 4 constraint that is not the primary one. Nothing is written when the new
// generator cannot be found (a generator point on the axis used for scaling
// included), so the srev keeps matching its edges. Results 0 or -1.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_PARALLEL_SOLVER_H
#define KW_REPAIR_CONSTRAINTS_SREV_PARALLEL_SOLVER_H

#include <cstdint>

#include "repair/constraints/srev_solver_support.h"

int solve_srev_type4(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int solve_srev_type4v(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);
int fix_srev_echo_type4(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);

// The edge's curve becomes the srev's parallel circle at generator
// parameter iso (moved to the mean of two fixed ends when they agree within
// 0.01), from its start vertex to its end vertex.
int refit_srev_type4_circle_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double iso);
// The edge's curve becomes the srev's meridian at angle iso, running like
// the old curve and trimmed to the vertices.
int refit_srev_type4_meridian_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double iso);

#endif
