// Operations that the tabulated-cylinder (tcyl) solvers share: the solver
// context, reading and writing a tcyl's vector (its two-point directrix),
// moving its generator, conic frames, the edges a face shares with a
// neighbour, vertex rows, and the point solver that moves a tcyl through one
// vertex.
//
// The tcyl as the solvers see it: its point at generator parameter u and
// parameter v along the vector is G(u) + P0 + f (P1 - P0), f = (v - low) /
// (high - low), P0 and P1 the two points of the directrix. A ruling (iso
// kind 1) holds u; a copy of the generator (iso kind 2) holds v. The vector
// is described by its unit direction d and s0 = d . P0, s1 = d . P1
// (get_line_direction); a solver that turns the vector writes it back with
// its own s0 and s1, so the vector keeps its length and sense along d.
//
// Conic frames: the model-space centre C = orient vertex and the axes X, Y,
// Z the columns of orient. Pcurve control points are stored relative to the
// curve's origin.
//
// Results: 0 success, -1 failure. Traces go to the debug level while the
// solid fix's debug switch is on.
#ifndef KW_REPAIR_CONSTRAINTS_TCYL_OPERATIONS_H
#define KW_REPAIR_CONSTRAINTS_TCYL_OPERATIONS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/solver_operations.h"
#include "repair/gap_rows.h"

// What a tcyl solver reads and writes: the solvers' shared context.
using tcyl_solve_context = solver_context;

// The context of one solid's tolerance tables and its sets.
tcyl_solve_context make_tcyl_solve_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets);

// P0 = s0 d and P1 = s1 d with d normalised in place. -1 with no point
// changed when the directrix is not one section of two points, |d|^2 is
// below 1e-10 or |s0 - s1| < 1e-5.
int set_tcyl_vector(gco_tcylinder* tcyl, double direction[3], double s0, double s1);

// Drops the tcyl's evaluation cache and translates its generator curve by
// the model-space offset: a conic's centre, every point of a string, every
// control point of a pcurve. -1 for a missing tcyl or another curve type.
int translate_tcyl_generator(const double offset[3], gco_tcylinder* tcyl);

// The same move as the solvers of contact types make it: a conic's centre
// (frame written back) or a pcurve's origin; -1 (nothing moved) for any
// other generator. The cache is dropped.
int shift_tcyl_generator_origin(gco_tcylinder* tcyl, const double offset[3]);

// The point solver: vertex `surf_gco_id` of constraint ci projected onto the
// tcyl (tolerance 1e-8); a foot within 0.01 moves the whole generator by
// the offset. 0, or -1 (nothing changed).
int solve_tcyl_type8(const tcyl_solve_context& ctx, int32_t set, int32_t ci);

// ---- Small shared pieces ----------------------------------------------------

bool tcyl_tracing();

// The tcyl of the set, the constraint ci of the set, the set's surface id;
// null / -1 when out of range or of another kind.
gco_tcylinder* tcyl_of_set(const tcyl_solve_context& ctx, int32_t set);
const surface_constraint* tcyl_constraint(const tcyl_solve_context& ctx, int32_t set, int32_t ci);
int32_t tcyl_set_surface(const tcyl_solve_context& ctx, int32_t set);

// The edge rows of the set's face shared with neighbour, in face order.
std::vector<int32_t> tcyl_shared_rows(const tcyl_solve_context& ctx, int32_t set, int32_t neighbour);

// The generator's object when it holds that kind, else null.
gco_conic* tcyl_conic(const gco_tcylinder* t);
gco_string* tcyl_string(const gco_tcylinder* t);
gco_pcurve* tcyl_pcurve(const gco_tcylinder* t);

// Conic frame read and written back (make_axis_frame from C, X, Y). Writing
// gives -1 with the conic unchanged for degenerate axes.
void read_conic_frame(const gco_conic* c, double C[3], double X[3], double Y[3], double Z[3]);
int write_conic_frame(gco_conic* c, const double C[3], const double X[3], const double Y[3]);

// Y = unit(Z x X), X = unit(Y x Z) with tolerance tol; -1 with X and Y
// unchanged on failure.
int orthogonalise_frame(const double Z[3], double X[3], double Y[3], double tol);

// The start and end point and unit direction of a one-section two-point
// string; -1 otherwise.
int two_point_line(const gco_string* s, double S[3], double E[3], double g[3]);

// The end vertices of an edge row: their rows and entities. false when the
// row, its edge or a vertex cannot be read.
struct tcyl_edge_view {
    int32_t edge = 0;             // edge id
    int32_t curve = 0;            // edge curve id
    int32_t curve_type = 0;       // its GCO type
    int32_t row_of[2] = {-1, -1}; // start and end vertex rows
    double* pos[2] = {nullptr, nullptr};   // the two vertex positions
};
bool view_tcyl_edge(const tcyl_solve_context& ctx, int32_t edge_row, tcyl_edge_view* v);

// "Vertex already set %d\n" when the row's ctype is not 0.
void trace_vertex_already_set(const vertex_gap_row& row);

// Writes the head (printf form with the vertex id), the three changes
// " %-.8f" and " \n" when tracing.
void trace_vertex_shift(const char* head, int32_t vertex, const double before[3], const double after[3]);

// Row marked as placed on the edge's curve: ctype 1, set_curve, set_end.
void mark_vertex_on_curve(vertex_gap_row& row, int32_t curve, int end);

// Foot of X on the line through P along unit d.
void foot_on_line(const double P[3], const double d[3], const double X[3], double F[3]);

// The first two points of a string's first section, or every control point
// of a pcurve (in model space, origin kept, weights unchanged), projected
// onto the line. -1 for another curve type (or an unreadable string).
int project_curve_onto_line(gco_data* slots, int32_t curve, const double P[3], const double d[3]);

// The old curve in the slot freed by its type, the new one put in with its
// type code.
void replace_slot_curve(gco_data* slots, int32_t id, void* curve, int32_t type);

// Frees a curve object by its GCO type (2, 3, 6).
void free_curve_object(void* curve, int32_t type);

#endif
