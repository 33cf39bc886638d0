// Point inversion onto surfaces of revolution (GCO type 9): the parameters
// (u, v) of the point of the surface nearest to a given point, with that
// point and its first derivatives.
//
// Forms assumed (gco_srevolution, gco/objects/surfaces.h): the axis string's
// first point A and the unit direction k from it to its second point; the
// generator G (a conic, string or pcurve) at its own parameter u; with
// F = A + ((G - A) . k) k and rho = G - F,
//     S(u, v) = F + cos v rho + sin v (k x rho),
// v the right-handed angle about k, 0 at the generator. The evaluation record
// is that of geometry/surface_newton.h (point, d/du, d/dv). Pole codes (u
// only: 1 the generator starts on the axis, 2 it ends there) come from
// get_srevolution_degenerate_sides with tolerance 0.001.
//
// The start comes from srevolution_start.h unless the caller gives one; up to
// two Newton passes follow, whose step turns the angle exactly where the
// derivatives are orthogonal, stops a pcurve generator's u about 1 % into the
// next span, wraps the angle on a full turn and reflects a step through a
// pole. After a converged first pass the opposite angle v +- pi is tried; an
// unconverged pass ends on a pole, snaps onto a knot or falls back on a
// damped iteration. The final angle is brought into the range by whole turns.
#ifndef KW_GEOMETRY_SREVOLUTION_INVERSION_H
#define KW_GEOMETRY_SREVOLUTION_INVERSION_H

#include <cstdint>

struct gco_srevolution;

// Inverts P onto the surface with tol (model units). use_start 1: uv holds a
// start; wrap_closed 1: a closed generator and a full turn are treated as
// closed. On success (0) uv holds the parameters and record the point, d/du
// and d/dv (the record may be of the angle before the final wrap, which
// changes v by whole turns only). Returns -1 when no point was found or the
// axis is not a two-point string.
int project_point_to_srevolution(const double P[3], gco_srevolution* surface, double tol, int32_t use_start,
                                 int32_t wrap_closed, double record[9], double uv[2]);

// Record at uv and, for a pcurve generator, the stored knot index of the knot
// starting u's span (*span untouched for other generators). Returns 0; -1 for
// an axis that is not one segment of two points (console message "  Srev
// evaluation - unsupported axis definition\n"), coincident axis points, an
// unsupported generator ("  Unsupported Srevolution generator\n") or a failed
// generator evaluation.
int eval_srevolution_uv_derivs(const double uv[2], gco_srevolution* surface, double record[9], int32_t* span);

// Newton step from the record toward P with the axis point A and unit
// direction k: where S_u . S_v vanishes the angle step is exact (the angle of
// P about the axis from the foot's radial direction) and du the projection on
// S_u; otherwise surface_newton_step. *near_parallel is written only by the
// latter. Returns 0, or the result of surface_newton_step.
int srevolution_newton_step(const double P[3], const double record[9], const double A[3], const double k[3],
                            double* du, double* dv, double* step_length, int32_t* near_parallel);

// Applies the step with reversal damping, the generator's limits (span and
// ends of a pcurve, seam of a closed conic when u_closed is 1), the angle wrap
// of a full turn (v_closed 1) and the reflection through a pole (u code).
// span is the one of the last evaluation. Returns 0.
int apply_srevolution_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_closed,
                           int32_t v_closed, int32_t u_code, const double range[4], int32_t span,
                           gco_srevolution* surface);

// Pcurve generators: puts u on the start or end knot of its span when that is
// nearer to P than the current record (which it then replaces). Returns 0
// when it moved u, -1 otherwise (also for other generators).
int snap_srevolution_to_knot(gco_srevolution* surface, double uv[2], const double P[3], double record[9],
                             int32_t span);

// A damped iteration without wraps (steps halved after 25 and cut to a tenth
// after 75 iterations), used when a Newton pass fails. Returns 0 when it
// converged (step below tol), else -1.
int srevolution_damped_inversion(const double P[3], gco_srevolution* surface, double tol, double record[9],
                                 double uv[2]);

// Damped step: du the projection on S_u (quartered or halved while |P - S|
// is much larger than the step), dv the angle between P and S about the axis.
// Returns 0; -1 when the axis is not a two-point string.
int srevolution_damped_step(gco_srevolution* surface, const double P[3], const double record[9], double* du,
                            double* dv, double* step_length);

#endif
