// What the solvers of surfaces of revolution (srevs) share: the tables they
// read and write, the edge of a row with its vertices, the axis line of an
// srev and its conic frames, curve tangents at the point nearest a vertex and
// the replacement of an edge curve in its slot. Every srev edit drops the
// surface's evaluation cache.
#ifndef KW_REPAIR_CONSTRAINTS_SREV_SOLVER_SUPPORT_H
#define KW_REPAIR_CONSTRAINTS_SREV_SOLVER_SUPPORT_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/solver_operations.h"
#include "repair/gap_rows.h"

// What a srev solver reads and writes: the solvers' shared context.
using srev_solve_context = solver_context;

// The context of one solid's tolerance tables and its sets.
srev_solve_context make_srev_solve_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets);

namespace srev_support {

constexpr double kTwoPi = 6.283185307179586;

bool tracing();

// Constraint ci of set `set`, or null when either is out of range.
const surface_constraint* constraint_at(const srev_solve_context& ctx, int32_t set, int32_t ci);
gco_srevolution* srev_at(const srev_solve_context& ctx, int32_t id);

// The edge rows of set `set` that srev shares with neighbour.
std::vector<int32_t> shared_edges(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t neighbour);

// The edge of a row, its curve and both vertices with their rows, checked.
struct EdgeView {
    gco_edge* edge = nullptr;
    int32_t curve = 0;
    int32_t type = 0;
    int32_t row_of[2] = {-1, -1};
    gco_vertex* vertex[2] = {nullptr, nullptr};
    const edge_gap_row* row = nullptr;
};
bool view_edge(const srev_solve_context& ctx, int32_t edge_row, EdgeView* v);

// The axis points (A: 6 doubles) and unit direction; -1 for an axis that is
// no two-point line.
int axis_line(const gco_srevolution* s, double A[6], double dir[3]);
// Writes the axis points; the cache is dropped.
void write_axis(gco_srevolution* s, const double A[6]);
// The axis and angles of an srev, to put back when a solver fails after
// moving them.
struct AxisState {
    double A[6] = {0, 0, 0, 0, 0, 0};
    double start = 0;
    double end = 0;
};
AxisState save_axis(const gco_srevolution* s);
void restore_axis(gco_srevolution* s, const AxisState& st);
void drop_cache(gco_srevolution* s);
void trace_axis_line(const char* head, const double A[6]);

// The foot of P on the line through B along the unit D, its position along
// D and the distance.
void line_foot(const double B[3], const double D[3], const double P[3], double foot[3], double* along,
               double* dist);

// Conic frame: centre (orient applied to vertex), column j of orient, and
// the frame rebuilt from a centre and two directions (false when they are
// degenerate; the conic is then unchanged).
void conic_centre(const gco_conic* c, double out[3]);
void conic_axis(const gco_conic* c, int j, double out[3]);
bool set_conic_frame(gco_conic* c, const double C[3], const double X[3], const double Y[3]);

// The tangent (not normalised) and parameter of a curve object at its point
// closest to P. 0 or -1.
int object_tangent_near(int32_t type, void* object, const double P[3], double T[3], double* param,
                        double foot[3] = nullptr);
// The same for the curve entity of a slot.
int slot_tangent_near(gco_data* slots, int32_t curve, const double P[3], double T[3], double* param,
                      double foot[3] = nullptr);

// Puts object (of GCO type `type`) into the curve slot, freeing the old one.
void replace_slot_curve(gco_data* slots, int32_t curve, int32_t type, void* object);

// " %-.8f" (or fmt) per coordinate of after - before under head (with the
// vertex id), then " \n"; only when tracing.
void trace_shift(const char* head, int32_t vertex, const double before[3], const double after[3],
                 const char* fmt = " %-.8f");

// Marks a vertex row placed on one curve (ctype 1) or on a second (ctype 3).
void place_on_curve(vertex_gap_row& row, int32_t curve, int end);
void place_on_second_curve(vertex_gap_row& row, int32_t curve, int end);

}  // namespace srev_support

#endif
