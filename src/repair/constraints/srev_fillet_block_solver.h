// The fillet-block solver of a surface of revolution (srev) whose generator
// is a circular arc (a sphere or ring) blending one to three straight
// members (cylinder or cone srevs, tabulated cylinders swept from a conic):
// the block centre is found from the members' axis lines, the arc's centre
// moved so that the arc touches every member, the axis put through it, and
// the shared edges refitted as circles of the members. Special cases: a
// single member on a three-edge face also places the face's third vertex;
// a single cone member; two coaxial members; a straight srev solved after
// its arc neighbour (handed to the parallel-axes solver). Everything a step
// needs is worked out before the arc or axis is written. Results 0 or -1.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_FILLET_BLOCK_SOLVER_H
#define KW_REPAIR_CONSTRAINTS_SREV_FILLET_BLOCK_SOLVER_H

#include <cstdint>

#include "repair/constraints/srev_solver_support.h"

// Two or three members: the block centre is where the first member's axis
// meets the second's (or the third's) within the healing tolerance of the
// arc centre; members about one axis go to solve_srev_2xtype10; when
// neither gives a centre the srev stays as it was and the result is -1.
int solve_srev_type10(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t count, const int32_t* list,
                      double gap_tol, double heal_tol);
int solve_srev_type10_as_type4(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t count,
                               const int32_t* list);
// 1 when the corner vertex of the single member's three-edge face was put
// on the fourth surface (Q moved along D with it; *corner its row), else 0.
int fix_srev_type10_corner_vertex(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t member,
                                  double arc_radius, const double D[3], double Q[3], int32_t* corner);
int solve_srev_2xtype10(const srev_solve_context& ctx, int32_t set, int32_t srev, const int32_t members[2],
                        double heal_tol, double gap_tol);
int fix_srev_type10_cone_centre(const srev_solve_context& ctx, int32_t srev, int32_t member, double gap_tol,
                                double heal_tol, double Q[3]);
// Each edge shared with the neighbour becomes the straight surface's circle
// at the station of the arc centre (turned into the first edge's start
// vertex's meridian), trimmed to its vertices, which are placed on it.
int fix_srev_echo_type10(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci);

#endif
