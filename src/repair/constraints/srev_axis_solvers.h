// Solvers of a surface of revolution (srev) whose neighbour across a tangent
// edge is an srev on the same axis line: identical surfaces (type 1), the
// same surface over another angle range (2), coaxial with generators of one
// kind (3) and one axis line with generators that sweep the same surface
// (14). Each moves the axis and generator onto the neighbour's and refits
// the shared edges as iso curves of the srev; fix_srev_echo_type3 refits the
// shared edges of a type 1 to 3 constraint that is not the primary one. The
// neighbour is never changed. When the generator cannot be moved the axis
// and angles are put back, so the surface still matches its own edges.
//
// Also the curve trims and the exact plane section of a cylinder or cone
// that the refits use. Results 0 or -1; traces at the debug level under the
// solid-fix debug switch.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_AXIS_SOLVERS_H
#define KW_REPAIR_CONSTRAINTS_SREV_AXIS_SOLVERS_H

#include <cstdint>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "repair/constraints/srev_solver_support.h"

// Constraint ci of set `set` (the srev's set) names the neighbour.
int solve_srev_type1(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol);
int solve_srev_type2(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol);
int solve_srev_type3(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol);
int solve_srev_type14(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol);
int fix_srev_echo_type3(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t ci, double gap_tol);

// The angle range of an srev (s, e) joined to its neighbour's (S, E): one
// full turn between them, or meeting at one end within 1e-4.
void join_srev_angle_ranges(double* s, double* e, double S, double E);

// Puts the edge's vertices on an iso line of the srev and replaces its curve
// by the iso curve there (a parallel circle, a meridian), refitted onto the
// srev, or the exact plane section, trimmed to the vertices. 0 or -1.
int refit_srev_iso_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double gap_tol);

// Trims the curve (in and out: a conic or pcurve may be reversed in place of
// the holder) to run from ends[0..2] to ends[3..5], in the sense of the start
// tangent T0: type 2 trim_conic_to_end_points, 3 set_string_end_points, 6
// trim_pcurve_to_end_points; -1 for another type.
int fit_curve_to_end_points(void** curve, int32_t type, const double ends[6], const double T0[3]);
int trim_conic_to_end_points(gco_conic** conic, const double ends[6], const double T0[3]);
int set_string_end_points(gco_string* string, const double ends[6]);
int trim_pcurve_to_end_points(gco_pcurve** pcurve, const double ends[6], const double T0[3]);

// Replaces the conic of the edge (a GCO id) by the section of the srev's
// cone or cylinder with the plane through the conic's centre's foot on the
// axis and the edge's two vertices, aligned with the old conic. 0 or -1.
int replace_edge_conic_by_plane_section(gco_data* slots, int32_t srev, int32_t edge);

// The section of the cone or cylinder that the srev's string generator
// sweeps with the plane: an ellipse (or a circle when its axes agree within
// 1e-5) over a full turn, new in *conic. 0, or -1 with *conic null when the
// srev is no cone or cylinder or the section is not closed.
int srev_plane_section(const gco_srevolution* srev, const gco_plane* plane, gco_conic** conic);

#endif
