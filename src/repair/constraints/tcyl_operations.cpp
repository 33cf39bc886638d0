/*
 * Shared groundwork for solvers that adjust a tcyl, a surface made by sweeping a generator curve
 * along a two-point directrix. Lookups go from a set index through the context to the tcyl, its
 * constraints and its edges, and answer a bad index with null, -1 or an empty list. The conic
 * frame is read into world vectors, changed by the caller and written back, while other helpers
 * move generators, vertices and edge curves in place. Changes to the generator or directrix have
 * to be followed by dropping the evaluation cache, which would otherwise describe the old shape.
 * The type 8 solver at the end combines these pieces.
 */
#include "repair/constraints/tcyl_operations.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/topology.h"
#include "geometry/curve_moves.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/tcyl_classifiers.h"

namespace {

double vdot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Accepts only a directrix made of one section with two points, which is the layout
// set_tcyl_vector overwrites. Anything else gives null.
gco_string* directrix_line(gco_tcylinder* t) {
    if (!t || !t->directrix || t->directrix->kind != GCO_STRING || !t->directrix->object) return nullptr;
    gco_string* s = static_cast<gco_string*>(t->directrix->object);
    if (s->num_sections != 1 || !s->sections || s->sections[0].num_points != 2 || !s->sections[0].points)
        return nullptr;
    return s;
}

void drop_cache(gco_tcylinder* t) {
    if (t && t->cache) free_tcyl_eval_cache(&t->cache);
}

}  // namespace

// Only the value 1 switches the traces on; other non-zero values do not.
bool tcyl_tracing() { return fix_solid_debug == 1; }

tcyl_solve_context make_tcyl_solve_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets) {
    return make_solver_context(block, tables, sets);
}

// Normalises the caller's direction in place and writes the end points as s0 and s1 times it,
// measured from the origin; where the surface lies comes from the generator. Direction (0,0,2)
// with bounds 0 and 10 gives (0,0,0) and (0,0,10).
int set_tcyl_vector(gco_tcylinder* tcyl, double direction[3], double s0, double s1) {
    gco_string* s = directrix_line(tcyl);
    if (!s || !direction) return -1;
    // The limits are a vector length of 1e-5 and a sweep of 1e-5. Both tests are negated
    // comparisons so that NaN is refused as well, and they come before any point is written.
    if (!(vdot(direction, direction) >= 1e-10)) return -1;
    if (!(std::fabs(s0 - s1) >= 1e-5)) return -1;
    if (normalise_vector(direction) != 0) return -1;
    double* p = s->sections[0].points;
    for (int k = 0; k < 3; ++k) {
        p[k] = s0 * direction[k];
        p[3 + k] = s1 * direction[k];
    }
    drop_cache(tcyl);
    return 0;
}

int translate_tcyl_generator(const double offset[3], gco_tcylinder* tcyl) {
    if (!tcyl || !offset) return -1;
    // The cache goes first, so it is gone even if the move itself fails.
    drop_cache(tcyl);
    gco_generator* g = tcyl->generator;
    if (!g || !g->object) return -1;
    switch (g->kind) {
        case GCO_CONIC: {
            gco_conic* c = static_cast<gco_conic*>(g->object);
            return translate_conic_in_local_axes(offset, &c);
        }
        case GCO_STRING: {
            gco_string* s = static_cast<gco_string*>(g->object);
            return translate_string(offset, &s);
        }
        case GCO_PCURVE: {
            gco_pcurve* p = static_cast<gco_pcurve*>(g->object);
            return translate_pcurve(offset, &p);
        }
        default: return -1;
    }
}

// Handles conic and pcurve generators only; a string gives -1. The cache is dropped only once the
// move has succeeded.
int shift_tcyl_generator_origin(gco_tcylinder* tcyl, const double offset[3]) {
    if (!tcyl || !tcyl->generator || !tcyl->generator->object) return -1;
    if (gco_conic* c = tcyl_conic(tcyl)) {
        double C[3], X[3], Y[3], Z[3];
        read_conic_frame(c, C, X, Y, Z);
        for (int k = 0; k < 3; ++k) C[k] += offset[k];
        if (write_conic_frame(c, C, X, Y) != 0) return -1;
    } else if (gco_pcurve* p = tcyl_pcurve(tcyl)) {
        // Pcurve points are stored relative to the origin, so moving the origin carries them all
        // along. The samples were taken at the old place and have to go.
        for (int k = 0; k < 3; ++k) p->origin[k] += offset[k];
        free_pcurve_data(&p->samples);
    } else {
        return -1;
    }
    drop_cache(tcyl);
    return 0;
}

gco_tcylinder* tcyl_of_set(const tcyl_solve_context& ctx, int32_t set) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return nullptr;
    return slot_object<gco_tcylinder>(ctx.slots, ctx.sets[set].surf_gco_id, GCO_TCYLINDER);
}

const surface_constraint* tcyl_constraint(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return nullptr;
    const surface_constraint_set& s = ctx.sets[set];
    if (!s.constraints || ci < 0 || ci >= s.nconstraint) return nullptr;
    return &s.constraints[ci];
}

int32_t tcyl_set_surface(const tcyl_solve_context& ctx, int32_t set) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return -1;
    return ctx.sets[set].surf_gco_id;
}

std::vector<int32_t> tcyl_shared_rows(const tcyl_solve_context& ctx, int32_t set, int32_t neighbour) {
    if (!ctx.faces || !ctx.sets || set < 0 || set >= ctx.set_count) return {};
    return shared_edge_rows(ctx.faces[set], ctx.edges, ctx.edge_count, ctx.sets[set].surf_gco_id, neighbour);
}

// Null means either another kind of generator or an empty one. The same holds for the string and
// pcurve versions, which lets callers test the kind simply by asking.
gco_conic* tcyl_conic(const gco_tcylinder* t) {
    if (!t || !t->generator || t->generator->kind != GCO_CONIC) return nullptr;
    return static_cast<gco_conic*>(t->generator->object);
}

gco_string* tcyl_string(const gco_tcylinder* t) {
    if (!t || !t->generator || t->generator->kind != GCO_STRING) return nullptr;
    return static_cast<gco_string*>(t->generator->object);
}

gco_pcurve* tcyl_pcurve(const gco_tcylinder* t) {
    if (!t || !t->generator || t->generator->kind != GCO_PCURVE) return nullptr;
    return static_cast<gco_pcurve*>(t->generator->object);
}

void read_conic_frame(const gco_conic* c, double C[3], double X[3], double Y[3], double Z[3]) {
    for (int i = 0; i < 3; ++i) {
        // The columns of orient are the conic's axes, and vertex is its centre in those axes, so
        // the world centre is orient times vertex. With X = (0,1,0) and vertex (3,0,0) it is
        // (0,3,0).
        C[i] = c->orient[i][0] * c->vertex.x + c->orient[i][1] * c->vertex.y + c->orient[i][2] * c->vertex.z;
        X[i] = c->orient[i][0];
        Y[i] = c->orient[i][1];
        Z[i] = c->orient[i][2];
    }
}

// Takes the centre in world space and lets make_axis_frame work out its local coordinates. The
// conic is written only after that succeeds; radius and angles are not touched.
int write_conic_frame(gco_conic* c, const double C[3], const double X[3], const double Y[3]) {
    double x[3] = {X[0], X[1], X[2]}, y[3] = {Y[0], Y[1], Y[2]}, local[3], frame[9];
    if (make_axis_frame(C, x, y, local, frame) != 0) return -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c->orient[i][j] = frame[3 * i + j];
    c->vertex.x = local[0];
    c->vertex.y = local[1];
    c->vertex.z = local[2];
    return 0;
}

// Z is kept, Y becomes Z x X, and X becomes Y x Z; the incoming Y is not read. For Z = (0,0,1) and
// X = (1,0,0.1) this gives Y = (0,1,0) and X = (1,0,0). An X along Z fails, leaving both
// unchanged.
int orthogonalise_frame(const double Z[3], double X[3], double Y[3], double tol) {
    double y[3], x[3];
    if (unit_cross_product(Z, X, y, tol) != 0) return -1;
    if (unit_cross_product(y, Z, x, tol) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        X[k] = x[k];
        Y[k] = y[k];
    }
    return 0;
}

int two_point_line(const gco_string* s, double S[3], double E[3], double g[3]) {
    if (!s || s->num_sections != 1 || !s->sections || s->sections[0].num_points != 2 || !s->sections[0].points)
        return -1;
    const double* p = s->sections[0].points;
    double d[3];
    for (int k = 0; k < 3; ++k) {
        S[k] = p[k];
        E[k] = p[3 + k];
        d[k] = E[k] - S[k];
    }
    // Coincident end points have no direction. S and E are filled by then, but g is written only
    // on success.
    if (normalise_vector(d) != 0) return -1;
    for (int k = 0; k < 3; ++k) g[k] = d[k];
    return 0;
}

// Index 0 is the start and 1 the end. The view is usable only when true is returned, as it may be
// partly filled otherwise.
bool view_tcyl_edge(const tcyl_solve_context& ctx, int32_t edge_row, tcyl_edge_view* v) {
    if (!ctx.edges || !ctx.vertices || edge_row < 0 || edge_row >= ctx.edge_count) return false;
    const edge_gap_row& r = ctx.edges[edge_row];
    const gco_edge* e = slot_object<gco_edge>(ctx.slots, r.edge, GCO_EDGE);
    if (!e) return false;
    v->edge = r.edge;
    v->curve = e->curvid;
    v->curve_type = slot_entity_type(ctx.slots, v->curve);
    v->row_of[0] = r.start_vertex_row;
    v->row_of[1] = r.end_vertex_row;
    for (int i = 0; i < 2; ++i) {
        if (v->row_of[i] < 0 || v->row_of[i] >= ctx.vertex_count) return false;
        gco_vertex* vx = slot_object<gco_vertex>(ctx.slots, ctx.vertices[v->row_of[i]].vertex, GCO_VERTEX);
        if (!vx) return false;
        // Points at the stored coordinates, not at a copy, so writing through pos moves the
        // vertex.
        v->pos[i] = vx->org;
    }
    return true;
}

void trace_vertex_already_set(const vertex_gap_row& row) {
    if (tcyl_tracing() && row.ctype != 0) log_debug("Vertex already set %d\n", row.set_curve);
}

// head is itself a format string and must contain exactly one %d, for the vertex id.
void trace_vertex_shift(const char* head, int32_t vertex, const double before[3], const double after[3]) {
    if (!tcyl_tracing()) return;
    log_debug(head, vertex);
    for (int k = 0; k < 3; ++k) log_debug(" %-.8f", after[k] - before[k]);
    log_debug(" \n");
}

void mark_vertex_on_curve(vertex_gap_row& row, int32_t curve, int end) {
    row.ctype = 1;
    row.set_curve = curve;
    row.set_end = end;
}

// d must be a unit vector. F may be the same array as X, because s is computed before F is
// written; project_curve_onto_line depends on this. For P at the origin, d = (0,0,1) and X =
// (3,4,5) the foot is (0,0,5).
void foot_on_line(const double P[3], const double d[3], const double X[3], double F[3]) {
    const double w[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
    const double s = vdot(w, d);
    for (int k = 0; k < 3; ++k) F[k] = P[k] + s * d[k];
}

// Supports strings and pcurves and returns -1 for other types. Of a string, only the first two
// points of its first section are moved.
int project_curve_onto_line(gco_data* slots, int32_t curve, const double P[3], const double d[3]) {
    const int32_t type = slot_entity_type(slots, curve);
    if (type == GCO_STRING) {
        gco_string* s = static_cast<gco_string*>(slots[curve].entity);
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points)
            return -1;
        for (int j = 0; j < 2; ++j) {
            double* q = s->sections[0].points + 3 * j;
            foot_on_line(P, d, q, q);
        }
        return 0;
    }
    if (type == GCO_PCURVE) {
        gco_pcurve* p = static_cast<gco_pcurve*>(slots[curve].entity);
        if (!p->points || p->npoints < 1) return -1;
        for (int j = 0; j < p->npoints; ++j) {
            // Points are four values apart and the fourth is left alone. The line is given in
            // world space, so the origin is added before projecting and taken off again
            // afterwards.
            double* q = p->points + 4 * j;
            double m[3] = {q[0] + p->origin[0], q[1] + p->origin[1], q[2] + p->origin[2]};
            foot_on_line(P, d, m, m);
            for (int k = 0; k < 3; ++k) q[k] = m[k] - p->origin[k];
        }
        free_pcurve_data(&p->samples);
        return 0;
    }
    return -1;
}

void free_curve_object(void* curve, int32_t type) {
    if (!curve) return;
    if (type == GCO_CONIC) {
        gco_conic* c = static_cast<gco_conic*>(curve);
        free_conic(&c);
    } else if (type == GCO_STRING) {
        gco_string* s = static_cast<gco_string*>(curve);
        free_string(&s);
    } else if (type == GCO_PCURVE) {
        gco_pcurve* p = static_cast<gco_pcurve*>(curve);
        free_pcurve(&p);
    }
}

void replace_slot_curve(gco_data* slots, int32_t id, void* curve, int32_t type) {
    // The old curve has to be freed before the header changes, because its type is read from
    // there. The slot then owns the new curve.
    free_curve_object(slots[id].entity, slot_entity_type(slots, id));
    slots[id].entity = curve;
    slots[id].header->entity_type = type;
}

// Shifts the whole generator so that the surface passes through a given vertex. For this
// constraint type, surf_gco_id names a vertex, not a surface.
int solve_tcyl_type8(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    const gco_vertex* v = slot_object<gco_vertex>(ctx.slots, c->surf_gco_id, GCO_VERTEX);
    if (!v) return -1;
    double rec[9], uv[2] = {0, 0};
    if (project_point_to_gco_surface(v->org, ctx.slots, tcyl_set_surface(ctx, set), 1e-8, 0, 0, rec, uv) != 0) {
        if (tcyl_tracing()) log_debug("Tcyl type 8 normal error\n");
        return -1;
    }
    // The offset runs from the projected surface point to the vertex: a foot at (0,0,5) and a
    // vertex at (0,0,5.004) give a shift of 0.004 along z.
    const double off[3] = {v->org[0] - rec[0], v->org[1] - rec[1], v->org[2] - rec[2]};
    const double len = std::sqrt(vdot(off, off));
    // Shifts longer than 0.01 are refused, and the negated test refuses a NaN length too. Nothing
    // has been changed at this point.
    if (!(len <= 0.01)) {
        if (tcyl_tracing()) log_debug("Tcyl type 8 shift error %.5f\n", len);
        return -1;
    }
    if (tcyl_tracing()) log_debug("Tcyl type 8 offset %-.8f %-.8f %-.8f\n", off[0], off[1], off[2]);
    if (translate_tcyl_generator(off, t) != 0) {
        if (tcyl_tracing()) log_debug("Tcyl type 8 tycl shift error\n");
        return -1;
    }
    return 0;
}
