/*
 * Helpers the srev solvers build on: they look up constraints and edges with range checks, read
 * and write the axis line of an srev and the frame of a conic, and find curve tangents. A solver
 * reads an axis with axis_line, computes a new one and stores it with write_axis, which frees the
 * surface's evaluation cache so that later evaluations start from the new points. Edge curves are
 * exchanged through replace_slot_curve, and the two place functions record on a vertex row which
 * curve now holds the vertex.
 */
#include "repair/constraints/srev_solver_support.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"

srev_solve_context make_srev_solve_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets) {
    return make_solver_context(block, tables, sets);
}

namespace srev_support {

bool tracing() { return fix_solid_debug == 1; }

const surface_constraint* constraint_at(const srev_solve_context& ctx, int32_t set, int32_t ci) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return nullptr;
    const surface_constraint_set& s = ctx.sets[set];
    if (!s.constraints || ci < 0 || ci >= s.nconstraint) return nullptr;
    return &s.constraints[ci];
}

gco_srevolution* srev_at(const srev_solve_context& ctx, int32_t id) {
    return slot_object<gco_srevolution>(ctx.slots, id, GCO_SREVOLUTION);
}

std::vector<int32_t> shared_edges(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t neighbour) {
    if (!ctx.faces || set < 0 || set >= ctx.set_count) return {};
    return shared_edge_rows(ctx.faces[set], ctx.edges, ctx.edge_count, srev, neighbour);
}

// On false *v may be partly filled, since the edge and curve are set before the vertices are
// checked; its fields count only after true. The view points into the edge table and the slots and
// copies nothing from them but ids and rows.
bool view_edge(const srev_solve_context& ctx, int32_t edge_row, EdgeView* v) {
    if (!ctx.edges || !ctx.vertices || edge_row < 0 || edge_row >= ctx.edge_count) return false;
    const edge_gap_row& r = ctx.edges[edge_row];
    v->row = &r;
    v->edge = slot_object<gco_edge>(ctx.slots, r.edge, GCO_EDGE);
    if (!v->edge) return false;
    v->curve = v->edge->curvid;
    v->type = slot_entity_type(ctx.slots, v->curve);
    v->row_of[0] = r.start_vertex_row;
    v->row_of[1] = r.end_vertex_row;
    for (int e = 0; e < 2; ++e) {
        if (v->row_of[e] < 0 || v->row_of[e] >= ctx.vertex_count) return false;
        v->vertex[e] = slot_object<gco_vertex>(ctx.slots, ctx.vertices[v->row_of[e]].vertex, GCO_VERTEX);
        if (!v->vertex[e]) return false;
    }
    return true;
}

int axis_line(const gco_srevolution* s, double A[6], double dir[3]) {
    if (!s || !s->axis) return -1;
    return string_line_direction(s->axis, A, dir);
}

void drop_cache(gco_srevolution* s) {
    if (s && s->cache) free_srev_eval_cache(&s->cache);
}

// Overwrites the first two axis points in place. An axis without them is left alone and no status
// tells the caller, so the type 7 solvers write only after axis_line has succeeded on the same
// srev.
void write_axis(gco_srevolution* s, const double A[6]) {
    if (!s || !s->axis || s->axis->num_sections < 1 || !s->axis->sections ||
        s->axis->sections[0].num_points < 2 || !s->axis->sections[0].points)
        return;
    for (int k = 0; k < 6; ++k) s->axis->sections[0].points[k] = A[k];
    drop_cache(s);
}

AxisState save_axis(const gco_srevolution* s) {
    AxisState st;
    double d[3];
    // An axis that axis_line rejects but that has two stored points is copied point by point, so
    // restore_axis can still put back what was there.
    if (axis_line(s, st.A, d) != 0 && s && s->axis && s->axis->num_sections > 0 && s->axis->sections &&
        s->axis->sections[0].num_points >= 2 && s->axis->sections[0].points)
        for (int k = 0; k < 6; ++k) st.A[k] = s->axis->sections[0].points[k];
    if (s) {
        st.start = s->start_angle;
        st.end = s->end_angle;
    }
    return st;
}

void restore_axis(gco_srevolution* s, const AxisState& st) {
    if (!s) return;
    write_axis(s, st.A);
    s->start_angle = st.start;
    s->end_angle = st.end;
    // The angles change after write_axis, which also returns early for an axis it cannot write, so
    // the cache is dropped here too.
    drop_cache(s);
}

void trace_axis_line(const char* head, const double A[6]) {
    if (!tracing()) return;
    log_debug("%s", head);
    log_debug("%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", A[0], A[1], A[2], A[3], A[4], A[5]);
}

// D must have unit length, or both the foot and the distance come out wrong. For B = (0,0,0), D =
// (0,0,1) and P = (3,4,5), along is 5, the foot is (0,0,5) and dist is 5. The foot is the same for
// D and -D; only the sign of along changes.
void line_foot(const double B[3], const double D[3], const double P[3], double foot[3], double* along,
               double* dist) {
    const double d[3] = {P[0] - B[0], P[1] - B[1], P[2] - B[2]};
    const double s = dot3(d, D);
    double r2 = 0;
    for (int k = 0; k < 3; ++k) {
        foot[k] = B[k] + s * D[k];
        r2 += (P[k] - foot[k]) * (P[k] - foot[k]);
    }
    if (along) *along = s;
    if (dist) *dist = std::sqrt(r2);
}

// The vertex is stored in the conic's own frame. With columns (0,1,0), (-1,0,0), (0,0,1) and
// vertex (2,0,5) the centre is (0,2,5).
void conic_centre(const gco_conic* c, double out[3]) {
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
}

void conic_axis(const gco_conic* c, int j, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][j];
}

// Works on copies because make_axis_frame takes both directions as writable arrays, and writes to
// the conic only once the frame is complete. Radius and angles keep their values.
bool set_conic_frame(gco_conic* c, const double C[3], const double Xin[3], const double Yin[3]) {
    double X[3] = {Xin[0], Xin[1], Xin[2]}, Y[3] = {Yin[0], Yin[1], Yin[2]};
    double local[3], frame[9];
    if (make_axis_frame(C, X, Y, local, frame) != 0) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c->orient[i][j] = frame[3 * i + j];
    c->vertex.x = local[0];
    c->vertex.y = local[1];
    c->vertex.z = local[2];
    return true;
}

// Wraps the object in a temporary generator, which only borrows it, so that conics, strings and
// pcurves go through the same two calls. In rec the first derivative follows the point, at 3 to 5.
// T, param and foot are written only on success.
int object_tangent_near(int32_t type, void* object, const double P[3], double T[3], double* param,
                        double foot[3]) {
    if (!object) return -1;
    gco_generator g{};
    g.gco_type = 20;
    g.kind = static_cast<int8_t>(type);
    g.object = object;
    double F[3], t = 0, d = 0;
    if (generator_closest_param(&g, P, F, &t, &d) != 0) return -1;
    double rec[6];
    if (generator_eval_derivs(&g, 1, &t, 0, rec) != 0) return -1;
    for (int k = 0; k < 3; ++k) T[k] = rec[3 + k];
    if (param) *param = t;
    if (foot)
        for (int k = 0; k < 3; ++k) foot[k] = F[k];
    return 0;
}

int slot_tangent_near(gco_data* slots, int32_t curve, const double P[3], double T[3], double* param,
                      double foot[3]) {
    const int32_t type = slot_entity_type(slots, curve);
    if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) return -1;
    return object_tangent_near(type, slots[curve].entity, P, T, param, foot);
}

// The slot owns object from here on, and pointers to the old curve are dead after the call. The
// old type is read first because the old curve must be freed by its own type. Passing the object
// already in the slot frees nothing.
void replace_slot_curve(gco_data* slots, int32_t curve, int32_t type, void* object) {
    const int32_t old_type = slot_entity_type(slots, curve);
    if (old_type != 0 && slots[curve].entity != object) free_curve_object(old_type, slots[curve].entity);
    slots[curve].entity = object;
    if (slots[curve].header) slots[curve].header->entity_type = static_cast<uint8_t>(type);
}

void trace_shift(const char* head, int32_t vertex, const double before[3], const double after[3],
                 const char* fmt) {
    if (!tracing()) return;
    log_debug(head, vertex);
    for (int k = 0; k < 3; ++k) log_debug(fmt, after[k] - before[k]);
    log_debug(" \n");
}

void place_on_curve(vertex_gap_row& row, int32_t curve, int end) {
    row.ctype = 1;
    row.set_curve = curve;
    row.set_end = end;
}

// Leaves set_curve and set_end as they are, so the row names both curves that hold the vertex;
// refit_srev_type7cs_edge no longer moves such a vertex.
void place_on_second_curve(vertex_gap_row& row, int32_t curve, int end) {
    row.ctype = 3;
    row.set_curve2 = curve;
    row.set_end2 = end;
}

}  // namespace srev_support
