// The ring solver of a surface of revolution whose generator is an arc off
// its axis (a ring) bending between straight neighbours whose axes run
// across the ring's (type 11): one or two members (tabulated cylinders
// swept from a circle, straight srevs) and at most one tabulated cylinder
// coaxial with the ring (type 6). The ring's axis is re-laid and its arc
// centre moved so that the circle it traces passes where a member's axis
// comes closest to the ring's axis; the shared edges become circles of the
// members, and the ring's other edges against planes circles of the ring.
// The new axis and arc are worked out before either is written; an arc
// centre on the ring's axis leaves the ring as it was. Results 0 or -1.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_RING_SOLVER_H
#define KW_REPAIR_CONSTRAINTS_SREV_RING_SOLVER_H

#include <cstdint>

#include "gco/objects/curves.h"
#include "repair/constraints/srev_solver_support.h"

int solve_srev_type11(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t count, const int32_t* list,
                      double gap_tol);
// Block points B (9 doubles): one per member, then the coaxial cylinder's.
int solve_srev_type11a(gco_data* slots, int32_t ring, int32_t member, double B[9]);
// Two members whose axes cross within gap_tol of each other; parallel
// members solve against the first.
int solve_srev_type11b(gco_data* slots, int32_t ring, int32_t member1, int32_t member2, double B[9], double gap_tol);
int solve_srev_type11c(gco_data* slots, int32_t ring, int32_t member, int32_t cylinder, double B[9]);
int solve_srev_type11d(gco_data* slots, int32_t ring, const int32_t members[2], int32_t cylinder, double B[9]);
// The arc centre carried to the station of the member line's closest point
// on the axis (A, a) and to its distance; K that point of the member line.
int shift_srev_type11_conic(gco_conic* arc, const double A[3], const double a[3], const double P[3],
                            const double D[3], double K[3]);
int refit_srev_type11v6_edge(const srev_solve_context& ctx, int32_t edge_row, double gap_tol);

#endif
