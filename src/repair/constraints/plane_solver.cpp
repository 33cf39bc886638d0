/*
 * Redefines a plane so that it meets the constraints its set holds towards neighbouring surfaces
 * and vertices, then brings shared edges back onto the new geometry. solve_plane_constraints
 * chooses a solver by the number and types of the constraints; a solver derives a unit normal and
 * a point, from which vectors, origin and coefficients follow in that order. The echo fixers leave
 * the plane alone and only refit the edges towards further neighbours, so they must run after the
 * solver. Planes, vertices and edge curves are changed in place through the shared slot table, and
 * the ctype in a vertex row carries the progress from one step to the next.
 */
#include "repair/constraints/plane_solver.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/lines_planes.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"
#include "repair/constraints/plane_fixers.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/fixups/vertex_fixes.h"

namespace {

double vdot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void vsub(const double a[3], const double b[3], double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

plane_fix_rows fix_rows(const plane_solve_context& ctx) {
    plane_fix_rows r;
    r.edges = ctx.edges;
    r.edge_count = ctx.edge_count;
    r.vertices = ctx.vertices;
    r.vertex_count = ctx.vertex_count;
    return r;
}

// Null for any index out of range, so a solver can fetch its constraint and plane first and test
// both together. The pointer refers into the set's own table.
const surface_constraint* constraint_at(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return nullptr;
    const surface_constraint_set& s = ctx.sets[set];
    if (!s.constraints || ci < 0 || ci >= s.nconstraint) return nullptr;
    return &s.constraints[ci];
}

// The returned plane is the object in the slot table itself: whatever a solver writes through it
// is seen at once by everything that reads the slot.
gco_plane* own_plane(const plane_solve_context& ctx, int32_t set) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return nullptr;
    return slot_object<gco_plane>(ctx.slots, ctx.sets[set].surf_gco_id, GCO_PLANE);
}

int32_t surface_of_set(const plane_solve_context& ctx, int32_t set) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return -1;
    return ctx.sets[set].surf_gco_id;
}

// The faces and sets arrays run in parallel: the same index names the face's edge rows and its
// surface.
std::vector<int32_t> shared_with(const plane_solve_context& ctx, int32_t set, int32_t neighbour) {
    if (!ctx.faces || set < 0 || set >= ctx.set_count) return {};
    return shared_edge_rows(ctx.faces[set], ctx.edges, ctx.edge_count, ctx.sets[set].surf_gco_id, neighbour);
}

// vvec = unit(m x uvec), uvec = unit(vvec x m).
int rebuild_vectors(gco_plane* p, const double m[3]) {
    // The order of the cross products gives uvec x vvec = m and keeps uvec as close to its old
    // direction as the new plane allows. For m = (0,0,1) and uvec = (1,0,1), v becomes (0,1,0) and
    // u becomes (1,0,0). Both end up with unit length. An uvec parallel to m fails, and the plane
    // is written only after both products succeed.
    double v[3], u[3];
    if (unit_cross_product(m, p->uvec, v, 1e-8) != 0) return -1;
    if (unit_cross_product(v, m, u, 1e-8) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        p->uvec[k] = u[k];
        p->vvec[k] = v[k];
    }
    return 0;
}

// Makes a*x + b*y + c*z + d = 0 hold for org, so it must run after org has its final place. With m
// = (0,0,1) and org at z = 5, d is -5.
void set_coefficients(gco_plane* p, const double m[3]) {
    p->a = m[0];
    p->b = m[1];
    p->c = m[2];
    p->d = -vdot(m, p->org);
}

// org moved along m onto the plane through X.
void move_origin_onto(gco_plane* p, const double m[3], const double X[3]) {
    double d[3];
    vsub(p->org, X, d);
    // The signed height of org above the target plane, valid only for a unit m. With m = (0,0,1),
    // org (1,2,5) and X (9,9,3) it is 2, and org becomes (1,2,3): the position across m is kept.
    const double h = vdot(d, m);
    for (int k = 0; k < 3; ++k) p->org[k] -= h * m[k];
}

void trace_plane(const char* label, const char* stage, const gco_plane* p) {
    if (!fix_solid_tracing()) return;
    log_debug("%s %s org  %-.8f %-.8f %-.8f\n", label, stage, p->org[0], p->org[1], p->org[2]);
    log_debug("%s %s vectors\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", label, stage, p->uvec[0], p->uvec[1],
              p->uvec[2], p->vvec[0], p->vvec[1], p->vvec[2]);
}

void trace_vectors(const char* head, const gco_plane* p) {
    if (!fix_solid_tracing()) return;
    log_debug("%s\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", head, p->uvec[0], p->uvec[1], p->uvec[2], p->vvec[0],
              p->vvec[1], p->vvec[2]);
}

// Mean of the start and end vertex positions of every edge of the face.
int edge_vertex_centroid(const plane_solve_context& ctx, int32_t set, double out[3]) {
    if (!ctx.faces || set < 0 || set >= ctx.set_count) return -1;
    const face_edge_rows& f = ctx.faces[set];
    // Each usable edge adds both its ends, so in a closed loop a vertex counts twice and the mean
    // is not shifted: a square sums 8 positions and divides by 8. Rows out of range and slots
    // without a vertex are skipped, and a face that yields no position at all gives -1.
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int32_t i = 0; i < f.count && f.rows; ++i) {
        const int32_t r = f.rows[i];
        if (r < 0 || r >= ctx.edge_count || ctx.edges[r].edge <= 0) continue;
        const int32_t ends[2] = {ctx.edges[r].start_vertex_row, ctx.edges[r].end_vertex_row};
        for (int32_t vr : ends) {
            if (vr < 0 || vr >= ctx.vertex_count) continue;
            const gco_vertex* v = slot_object<gco_vertex>(ctx.slots, ctx.vertices[vr].vertex, GCO_VERTEX);
            if (!v) continue;
            for (int k = 0; k < 3; ++k) sum[k] += v->org[k];
            ++count;
        }
    }
    if (count == 0) return -1;
    for (int k = 0; k < 3; ++k) out[k] = sum[k] / count;
    return 0;
}

// Sum of fix_plane_edge_type1 over the edges shared with neighbour.
int refit_shared_edges_type1(const plane_solve_context& ctx, int32_t set, int32_t neighbour) {
    // Failures add up, so two failed edges give -2; callers must test for non-zero instead of -1.
    // No shared edge gives 0.
    int status = 0;
    const plane_fix_rows rows = fix_rows(ctx);
    for (int32_t r : shared_with(ctx, set, neighbour))
        status += fix_plane_edge_type1(ctx.slots, surface_of_set(ctx, set), r, rows);
    return status;
}

// A new normal and the plane through a point: vectors rebuilt for m, org
// moved onto the plane through X, coefficients set. Nothing changes when the
// vectors cannot be rebuilt.
int redefine_plane(gco_plane* p, const double m[3], const double X[3]) {
    gco_plane saved = *p;
    if (rebuild_vectors(p, m) != 0) {
        *p = saved;
        return -1;
    }
    // The origin has to move before the coefficients are set, because d is computed from it. m
    // must be a unit vector for both steps.
    move_origin_onto(p, m, X);
    set_coefficients(p, m);
    return 0;
}

// In a point constraint surf_gco_id names a vertex slot instead of a surface, and face_id is the
// index of the vertex row.
const gco_vertex* constraint_vertex(const plane_solve_context& ctx, const surface_constraint* c) {
    if (!c) return nullptr;
    return slot_object<gco_vertex>(ctx.slots, c->surf_gco_id, GCO_VERTEX);
}

// The unit normal of a surface at the foot of V (projection tolerance tol).
int surface_normal_at(gco_data* slots, int32_t surface, const double V[3], double tol, double n[3]) {
    // rec receives the foot point in its first three values and the two tangent vectors behind it;
    // their cross product is the normal. Where the tangents are parallel or vanish there is no
    // normal and the call fails.
    double rec[9], uv[2] = {0, 0};
    if (project_point_to_gco_surface(V, slots, surface, tol, 0, 0, rec, uv) != 0) return -1;
    return unit_cross_product(rec + 3, rec + 6, n, tol);
}

// The vertex moved onto the common point of s1, s2 and the plane slot s3
// with plane Q standing in for the slot's plane; true when it moved.
bool fix_vertex_with_stand_in(gco_data* slots, const int32_t surfaces[3], gco_plane* Q, double V[3]) {
    // The slot must get its own plane back before any return, since Q belongs to the caller and is
    // freed afterwards. Until then every reader of the slot sees Q. The search works on a copy, so
    // V stays as it was on failure.
    void* saved = slots[surfaces[2]].entity;
    slots[surfaces[2]].entity = Q;
    double P[3] = {V[0], V[1], V[2]};
    const int status = fix_vertex_three_surfaces_default(slots, surfaces, P);
    slots[surfaces[2]].entity = saved;
    if (status != 0) return false;
    for (int k = 0; k < 3; ++k) V[k] = P[k];
    return true;
}

// The pointer is passed by value, so the caller's own copy is not cleared and must not be used
// after this call.
void free_stand_in(gco_plane* Q) {
    void* holder = Q;
    free_plain_object(&holder);
}

}  // namespace

plane_solve_context make_plane_solve_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets) {
    return make_solver_context(block, tables, sets);
}

// Takes over the neighbour's definition as a whole, including the direction of its normal; type 2
// instead keeps the plane's own side. The edges are refitted last because they are projected into
// the plane as it then stands.
int solve_plane_type1(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_plane* p = own_plane(ctx, set);
    if (!c || !p) return -1;
    const gco_plane* q = slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE);
    if (!q) return -1;
    trace_plane("Plane type1", "start", p);
    p->a = q->a;
    p->b = q->b;
    p->c = q->c;
    p->d = q->d;
    for (int k = 0; k < 3; ++k) {
        p->org[k] = q->org[k];
        p->uvec[k] = q->uvec[k];
        p->vvec[k] = q->vvec[k];
    }
    trace_plane("Plane type1", "modded", p);
    return refit_shared_edges_type1(ctx, set, c->surf_gco_id);
}

namespace {

// The normal of neighbour plane q, turned to the side of n.
int turned_normal(const gco_plane* q, const double n[3], double m[3]) {
    if (plane_unit_normal(q, m) != 0) return -1;
    // A perpendicular normal, dot product 0, is turned as well. With n = (0,0,1), a neighbour
    // normal of (0,0,-1) yields m = (0,0,1).
    if (vdot(m, n) <= 0)
        for (int k = 0; k < 3; ++k) m[k] = -m[k];
    return 0;
}

// Type 2, 12 and 13 share this: the normal from the neighbour plane, the
// origin onto the neighbour (type 2) or through the edge-vertex centroid.
int solve_from_neighbour_plane(const plane_solve_context& ctx, int32_t set, int32_t ci, int kind, const char* label) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_plane* p = own_plane(ctx, set);
    if (!c || !p) return -1;
    const gco_plane* q = slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE);
    double n[3], m[3];
    if (!q || plane_unit_normal(p, n) != 0) return -1;
    // Type 13 makes the plane perpendicular to its neighbour with the least turn: m is the part of
    // n at right angles to nq. With nq = (1,0,0) and n = (0.1,0,0.995), w is (0,-1,0) and m is
    // (0,0,1). If the two normals are parallel no such part exists and the solver fails.
    if (kind == 13) {
        double nq[3], w[3];
        if (plane_unit_normal(q, nq) != 0 || unit_cross_product(nq, n, w, 1e-8) != 0 ||
            unit_cross_product(w, nq, m, 1e-8) != 0)
            return -1;
    } else if (turned_normal(q, n, m) != 0) {
        return -1;
    }
    // The point is found before the plane is touched, so a face without usable vertices leaves the
    // plane as it was.
    double X[3];
    if (kind == 2) {
        for (int k = 0; k < 3; ++k) X[k] = q->org[k];
    } else if (edge_vertex_centroid(ctx, set, X) != 0) {
        return -1;
    }
    trace_plane(label, "start", p);
    if (redefine_plane(p, m, X) != 0) return -1;
    trace_plane(label, "modded", p);
    // Only type 2 puts the plane onto its neighbour and so has common edges to lay into it; types
    // 12 and 13 fix the direction alone and leave the edges as they are.
    return kind == 2 ? refit_shared_edges_type1(ctx, set, c->surf_gco_id) : 0;
}

}  // namespace

int solve_plane_type2(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    return solve_from_neighbour_plane(ctx, set, ci, 2, "Plane type2");
}

int solve_plane_type12(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    return solve_from_neighbour_plane(ctx, set, ci, 12, "Plane type12");
}

int solve_plane_type13(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    return solve_from_neighbour_plane(ctx, set, ci, 13, "Plane type13");
}

int solve_plane_2xtype13(const plane_solve_context& ctx, int32_t set, const int32_t* list) {
    if (!list) return -1;
    const surface_constraint* c1 = constraint_at(ctx, set, list[0]);
    const surface_constraint* c2 = constraint_at(ctx, set, list[1]);
    gco_plane* p = own_plane(ctx, set);
    if (!c1 || !c2 || !p || c1->type != 13 || c2->type != 13) return -1;
    const gco_plane* q1 = slot_object<gco_plane>(ctx.slots, c1->surf_gco_id, GCO_PLANE);
    const gco_plane* q2 = slot_object<gco_plane>(ctx.slots, c2->surf_gco_id, GCO_PLANE);
    double n[3], n1[3], n2[3], m[3], X[3];
    if (!q1 || !q2 || plane_unit_normal(p, n) != 0 || plane_unit_normal(q1, n1) != 0 ||
        plane_unit_normal(q2, n2) != 0)
        return -1;
    // A plane perpendicular to both neighbours has the cross product of their normals as its own:
    // (1,0,0) and (0,1,0) give (0,0,1). Parallel neighbours, such as (1,0,0) and (-1,0,0), leave
    // that open, so the plane is then only made perpendicular to the first one, as for a single
    // type 13.
    if (unit_cross_product(n1, n2, m, 1e-8) != 0) {
        double w[3];
        if (unit_cross_product(n1, n, w, 1e-8) != 0 || unit_cross_product(w, n1, m, 1e-8) != 0) return -1;
    }
    // The cross product may point either way, depending on the order of the two constraints; the
    // turn keeps the plane's former side.
    if (vdot(m, n) <= 0)
        for (int k = 0; k < 3; ++k) m[k] = -m[k];
    if (edge_vertex_centroid(ctx, set, X) != 0) return -1;
    trace_plane("Plane 2xtype13", "start", p);
    if (redefine_plane(p, m, X) != 0) return -1;
    trace_plane("Plane 2xtype13", "modded", p);
    return 0;
}

// Makes the plane tangent to the surface of revolution. The line from an axis point A to the
// closest generator point F meets the generator at a right angle; turned about the axis until it
// faces the plane, it gives the contact point T and the normal there. For a cylinder of radius 2
// about z and a plane at x = 2.1 with n = (1,0,0), T is (2,0,0), m is (1,0,0) and the origin moves
// back by 0.1.
int solve_plane_type5(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_plane* p = own_plane(ctx, set);
    if (!c || !p) return -1;
    const gco_srevolution* s = slot_object<gco_srevolution>(ctx.slots, c->surf_gco_id, GCO_SREVOLUTION);
    double n[3];
    if (!s || !s->axis || !s->generator || plane_unit_normal(p, n) != 0) return -1;
    double axis_points[6], D[3];
    if (string_line_direction(s->axis, axis_points, D) != 0) return -1;
    double A[3] = {axis_points[0], axis_points[1], axis_points[2]};
    if (fix_solid_tracing()) log_debug("Plane type5 start normal %-.8f %-.8f %-.8f\n", n[0], n[1], n[2]);
    double w[3], r[3];
    // r is the part of the plane normal at right angles to the axis, so it tells towards which
    // side of the axis the contact lies. A plane normal along the axis has no such part and fails
    // here.
    if (unit_cross_product(D, n, w, 1e-8) != 0 || unit_cross_product(w, D, r, 1e-8) != 0) return -1;
    double F[3], t = 0, delta = 0;
    if (generator_closest_param(s->generator, A, F, &t, &delta) != 0) return -1;
    // When A itself lies on the generator, as at the tip of a cone, the line from A to F has no
    // direction. One step along the axis gives another point; if that one is on the generator too,
    // the solver gives up.
    if (delta < 1e-5) {
        for (int k = 0; k < 3; ++k) A[k] += D[k];
        if (generator_closest_param(s->generator, A, F, &t, &delta) != 0 || delta < 1e-5) return -1;
    }
    double Q[3], rho = 0, tq = 0;
    // Q is the foot of F on the axis and rho the radius of the surface there.
    if (string_closest_param(s->axis, F, Q, &tq, &rho) != 0) return -1;
    double rec[9], uv[2];
    if (project_point_to_plane(A, p, rec, uv) != 0) return -1;
    double fa[3];
    vsub(rec, A, fa);
    // Tells whether the plane lies ahead of or behind A along its own normal. The same sign places
    // T on the plane's side and turns m back, so that m agrees with n in both cases: for the
    // cylinder above with the plane at x = -2.1, T is (-2,0,0) and m is still (1,0,0).
    const double side = vdot(fa, n) > 0 ? 1.0 : -1.0;
    double T[3], m[3];
    for (int k = 0; k < 3; ++k) {
        T[k] = Q[k] + side * rho * r[k];
        m[k] = side * (T[k] - A[k]);
    }
    if (normalise_vector(m) != 0) return -1;
    int status = rebuild_vectors(p, m) == 0 ? 0 : -1;
    double ot[3];
    vsub(p->org, T, ot);
    const double e = vdot(ot, m);
    for (int k = 0; k < 3; ++k) p->org[k] -= e * m[k];
    if (fix_solid_tracing()) {
        log_debug("Plane type5 origin correction %-.8f\n", e);
        log_debug("Plane type5 modded normal %-.8f %-.8f %-.8f\n", m[0], m[1], m[2]);
    }
    set_coefficients(p, m);
    double M[3];
    // M is the direction of the contact line through T: it lies in the new plane and in the plane
    // of axis and normal. The shared edges are laid onto this line.
    if (unit_cross_product(w, m, M, 1e-8) != 0) return -1;
    const std::vector<int32_t> shared = shared_with(ctx, set, c->surf_gco_id);
    const plane_fix_rows rows = fix_rows(ctx);
    for (int32_t er : shared)
        if (fix_plane_edge_type5(ctx.slots, er, T, M, rows) != 0)
            log_debug("Error in refix of tcyl type4 edge %d\n", ctx.edges[er].edge);
    // A failed edge is only logged, but finding no shared edge at all gives -1; the plane keeps
    // its new definition in either case.
    if (shared.empty()) {
        log_debug("Error in location of tcyl type4 constraint edge\n");
        return -1;
    }
    return status;
}

namespace {

// Projects the constraint's org (the shared edge's start) on the surface of
// revolution: its u parameter.
int srev_iso_of_constraint(const plane_solve_context& ctx, const surface_constraint* c, double* u) {
    // org only has to be near the surface: the projection supplies the u of the iso circle that
    // passes through its foot.
    double rec[9], uv[2] = {0, 0};
    if (project_point_to_gco_surface(c->org, ctx.slots, c->surf_gco_id, 1e-8, 0, 0, rec, uv) != 0) {
        log_error("Error in plane srev type6 iso definition\n");
        return -1;
    }
    *u = uv[0];
    return 0;
}

}  // namespace

// The kind of the neighbour's slot selects the method: along a tcylinder the plane is made to
// contain one of its straight lines, on a surface of revolution it is set square to the axis
// through one of its circles. Any other neighbour gives -1.
int solve_plane_type6(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_plane* p = own_plane(ctx, set);
    double n[3];
    if (!c || !p || plane_unit_normal(p, n) != 0) return -1;
    const plane_fix_rows rows = fix_rows(ctx);
    if (const gco_tcylinder* tc = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER)) {
        double t[3], s0 = 0, s1 = 0, w[3], m[3];
        if (get_line_direction(tc, t, &s0, &s1) != 0) return -1;
        // Removes from n its part along the line direction t, so the new plane contains t. With t
        // = (0,0,1) and n = (0.995,0,0.1), w is (0,1,0) and m is (1,0,0).
        if (unit_cross_product(t, n, w, 1e-8) != 0 || unit_cross_product(w, t, m, 1e-8) != 0) return -1;
        double G[3], rec[9], uv[2];
        const double param = c->value2;
        if (!tc->generator || generator_eval(tc->generator, 1, &param, 0, G) != 0) return -1;
        // Vectors and projection are tried on a copy, so a failure leaves the plane unchanged.
        gco_plane trial = *p;
        if (rebuild_vectors(&trial, m) != 0) return -1;
        if (project_point_to_plane(G, &trial, rec, uv) != 0) return -1;
        trace_plane("Plane tcyl type6", "start", p);
        *p = trial;
        // G - rec is the offset from the turned plane to the generator point, so after the shift
        // the plane contains G and with it the whole line through G along t. With m = (1,0,0), org
        // (5,0,0) and G (7,3,0), rec is (5,3,0) and org becomes (7,0,0).
        for (int k = 0; k < 3; ++k) p->org[k] += G[k] - rec[k];
        set_coefficients(p, m);
        trace_plane("Plane tcyl type6", "modded", p);
        const std::vector<int32_t> shared = shared_with(ctx, set, c->surf_gco_id);
        for (int32_t er : shared)
            if (fix_plane_edge_type6(ctx.slots, er, G, t, rows) != 0)
                log_error("Error in refix of plane tcyl type6 edge %d\n", ctx.edges[er].edge);
        if (shared.empty()) {
            log_error("Error in identification of constraint edge\n");
            return -1;
        }
        return 0;
    }
    if (const gco_srevolution* s = slot_object<gco_srevolution>(ctx.slots, c->surf_gco_id, GCO_SREVOLUTION)) {
        double axis_points[6], m[3];
        if (!s->axis || string_line_direction(s->axis, axis_points, m) != 0) return -1;
        // The axis may run either way; the plane keeps the side its normal had.
        if (vdot(m, n) < 0)
            for (int k = 0; k < 3; ++k) m[k] = -m[k];
        double rec[9], uv[2] = {0, 0};
        // This one projection gives both the point the plane passes through and the u of the
        // circle for the edges. Taking them from the same foot is what makes the circle lie in the
        // new plane.
        if (project_point_to_gco_surface(c->org, ctx.slots, c->surf_gco_id, 1e-8, 0, 0, rec, uv) != 0) {
            log_error("Error in plane srev type6 iso definition\n");
            return -1;
        }
        trace_plane("Plane srev type6", "start", p);
        if (redefine_plane(p, m, rec) != 0) return -1;
        trace_plane("Plane srev type6", "modded", p);
        const std::vector<int32_t> shared = shared_with(ctx, set, c->surf_gco_id);
        for (int32_t er : shared)
            if (fix_plane_edge_type6s(ctx.slots, c->surf_gco_id, er, uv[0], rows) != 0)
                log_error("Error in refix of plane srev type6 edge %d\n", ctx.edges[er].edge);
        if (shared.empty()) {
            log_error("Error in identification of constraint edge\n");
            return -1;
        }
        return 0;
    }
    return -1;
}

// For a further plane neighbour once the main constraint has been solved: the plane itself stays,
// and the edges towards this neighbour are projected into it.
int fix_plane_echo_type1(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c || !slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE)) return -1;
    return refit_shared_edges_type1(ctx, set, c->surf_gco_id);
}

// The counterpart of solve_plane_type6 for a plane that is already settled. Because the plane may
// not move, the generator point is projected into it and the line for the edges starts from that
// foot, whereas the solver moves the plane to the point.
int fix_plane_echo_type6(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_plane* p = own_plane(ctx, set);
    if (!c || !p) return -1;
    const plane_fix_rows rows = fix_rows(ctx);
    const std::vector<int32_t> shared = shared_with(ctx, set, c->surf_gco_id);
    if (const gco_tcylinder* tc = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER)) {
        double t[3], s0 = 0, s1 = 0, n[3], point[3];
        if (get_line_direction(tc, t, &s0, &s1) != 0 || plane_unit_normal(p, n) != 0 || !tc->generator) return -1;
        const gco_generator* g = tc->generator;
        if (g->kind == GCO_CONIC && g->object) {
            const gco_conic* k = static_cast<const gco_conic*>(g->object);
            const double v[3] = {k->vertex.x, k->vertex.y, k->vertex.z};
            // The conic keeps its vertex in its own frame; multiplying by orient turns it into
            // model space.
            for (int i = 0; i < 3; ++i) point[i] = k->orient[i][0] * v[0] + k->orient[i][1] * v[1] + k->orient[i][2] * v[2];
        } else if (g->kind == GCO_STRING && g->object) {
            const gco_string* s = static_cast<const gco_string*>(g->object);
            if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 1 || !s->sections[0].points)
                return -1;
            for (int i = 0; i < 3; ++i) point[i] = s->sections[0].points[i];
        } else if (g->kind == GCO_PCURVE && g->object) {
            // A pcurve generator is evaluated at the parameter stored with the constraint.
            const double param = c->value2;
            if (generator_eval(g, 1, &param, 0, point) != 0) return -1;
        } else {
            return -1;
        }
        double rec[9], uv[2];
        if (project_point_to_plane(point, p, rec, uv) != 0) return -1;
        for (int32_t er : shared)
            if (fix_plane_edge_type6(ctx.slots, er, rec, t, rows) != 0)
                log_error("Error in refix of plane tcyl type6 edge %d\n", ctx.edges[er].edge);
    } else if (slot_object<gco_srevolution>(ctx.slots, c->surf_gco_id, GCO_SREVOLUTION)) {
        double u = 0;
        if (srev_iso_of_constraint(ctx, c, &u) != 0) return -1;
        for (int32_t er : shared)
            if (fix_plane_edge_type6s(ctx.slots, c->surf_gco_id, er, u, rows) != 0)
                log_error("Error in refix of plane srev type6 edge %d\n", ctx.edges[er].edge);
    } else {
        return -1;
    }
    if (shared.empty()) {
        log_error("Error in identification of echo type6 constraint edge\n");
        return -1;
    }
    return 0;
}

int solve_plane_ptype1(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    const gco_vertex* v = constraint_vertex(ctx, constraint_at(ctx, set, ci));
    gco_plane* p = own_plane(ctx, set);
    double n[3];
    if (!v || !p || plane_unit_normal(p, n) != 0) return -1;
    trace_plane("Plane type2", "start", p);
    double d[3];
    vsub(v->org, p->org, d);
    // The plane slides along its normal until it contains the vertex. With n = (0,0,1), org at z =
    // 1 and the vertex at z = 1.2, h is 0.2 and d becomes -1.2.
    const double h = vdot(d, n);
    for (int k = 0; k < 3; ++k) p->org[k] += h * n[k];
    // The normal has not changed, so only d is refreshed.
    p->d = -vdot(n, p->org);
    trace_plane("Plane type2", "modded", p);
    return 0;
}

// Puts the plane through two vertices with the smallest change. Equal heights above the old plane
// need only a shift; otherwise the plane is tilted just enough to contain the line between them.
// list must hold two constraint indices.
int solve_plane_ptype2(const plane_solve_context& ctx, int32_t set, const int32_t* list) {
    if (!list) return -1;
    const gco_vertex* v1 = constraint_vertex(ctx, constraint_at(ctx, set, list[0]));
    const gco_vertex* v2 = constraint_vertex(ctx, constraint_at(ctx, set, list[1]));
    gco_plane* p = own_plane(ctx, set);
    double n[3];
    if (!v1 || !v2 || !p || plane_unit_normal(p, n) != 0) return -1;
    trace_plane("Plane type2", "start", p);
    double d1[3], d2[3];
    vsub(v1->org, p->org, d1);
    vsub(v2->org, p->org, d2);
    const double h1 = vdot(d1, n), h2 = vdot(d2, n);
    double m[3] = {n[0], n[1], n[2]};
    // Coincident vertices end up here as well, so the tilt below does not have to cope with a line
    // of zero length.
    if (std::fabs(h1 - h2) < 1e-10) {
        for (int k = 0; k < 3; ++k) p->org[k] += h1 * n[k];
    } else {
        // Tilt about the line through the two vertices.
        double w[3], nw[3];
        // m is n without its part along w. With n = (0,0,1) and vertices (0,0,0) and (10,0,1), w
        // is about (0.995,0,0.0995) and m about (-0.0995,0,0.995). A line parallel to n leaves
        // nothing over and fails.
        vsub(v2->org, v1->org, w);
        if (normalise_vector(w) != 0 || unit_cross_product(n, w, nw, 1e-8) != 0 ||
            unit_cross_product(w, nw, m, 1e-8) != 0)
            return -1;
        if (rebuild_vectors(p, m) != 0) return -1;
        double e[3];
        // Passing through the first vertex is enough: m is perpendicular to the line, so the
        // second one then lies in the plane too.
        vsub(v1->org, p->org, e);
        const double h = vdot(e, m);
        for (int k = 0; k < 3; ++k) p->org[k] += h * m[k];
    }
    set_coefficients(p, m);
    trace_plane("Plane type2", "modded", p);
    return 0;
}

int solve_plane_ptype3(const plane_solve_context& ctx, int32_t set, const int32_t* list) {
    if (!list) return -1;
    // The three constraints must all name vertices; a single one that does not ends the call
    // before the plane is read.
    const gco_vertex* v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = constraint_vertex(ctx, constraint_at(ctx, set, list[i]));
        if (!v[i]) return -1;
    }
    gco_plane* p = own_plane(ctx, set);
    double n[3];
    if (!p || plane_unit_normal(p, n) != 0) return -1;
    trace_plane("Plane ptype3", "start", p);
    double h[3];
    for (int i = 0; i < 3; ++i) {
        double d[3];
        vsub(v[i]->org, p->org, d);
        h[i] = vdot(d, n);
    }
    // Three equal heights mean that a plane parallel to the old one contains all three vertices,
    // so the origin is shifted and the vectors stay.
    if (std::fabs(h[0] - h[1]) <= 1e-10 && std::fabs(h[0] - h[2]) <= 1e-10) {
        for (int k = 0; k < 3; ++k) p->org[k] += h[0] * n[k];
        p->d = -vdot(n, p->org);
    } else {
        double a[3], b[3];
        vsub(v[1]->org, v[0]->org, a);
        vsub(v[2]->org, v[0]->org, b);
        if (normalise_vector(a) != 0 || normalise_vector(b) != 0) return -1;
    }
    if (fix_solid_tracing()) {
        log_debug("Plane type2 req modded org  %-.8f %-.8f %-.8f\n", p->org[0], p->org[1], p->org[2]);
        log_debug("Plane type2 required modded vectors\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", p->uvec[0],
                  p->uvec[1], p->uvec[2], p->vvec[0], p->vvec[1], p->vvec[2]);
    }
    return 0;
}

// Moves the vertex to the common point of the three surfaces whose sets its row names; the plane
// being solved enters only through that row. The search runs on a copy, so the vertex stays put on
// failure.
int solve_plane_vertex_type4(const plane_solve_context& ctx, int32_t vertex_row) {
    if (!ctx.vertices || vertex_row < 0 || vertex_row >= ctx.vertex_count) return -1;
    vertex_gap_row& row = ctx.vertices[vertex_row];
    gco_vertex* v = slot_object<gco_vertex>(ctx.slots, row.vertex, GCO_VERTEX);
    const int32_t surfaces[3] = {surface_of_set(ctx, row.set_curve), surface_of_set(ctx, row.set_curve2),
                                 surface_of_set(ctx, row.set_surface)};
    if (!v || surfaces[0] < 0 || surfaces[1] < 0 || surfaces[2] < 0) return -1;
    if (fix_solid_tracing()) {
        log_debug("vertex %d constraint type 4 surfaces %d %d %d\n", row.vertex, surfaces[0], surfaces[1], surfaces[2]);
        log_debug("orig   %-.8f %-.8f %-.8f\n", v->org[0], v->org[1], v->org[2]);
    }
    double P[3] = {v->org[0], v->org[1], v->org[2]};
    if (fix_vertex_three_surfaces_default(ctx.slots, surfaces, P) != 0) return -1;
    if (fix_solid_tracing()) log_debug("modded %-.8f %-.8f %-.8f\n", P[0], P[1], P[2]);
    for (int k = 0; k < 3; ++k) v->org[k] = P[k];
    // Changing the ctype from -4 to 4 marks the vertex as placed. solve_plane_constraints calls
    // this only for -4, so another set that shares the vertex does not move it again.
    row.ctype = 4;
    return 0;
}

// Handles a vertex where the plane almost touches one of the two other surfaces, so that
// intersecting all three would be ill-conditioned. Another plane, cutting the surfaces more
// steeply, takes its place while the vertex is found; afterwards the real plane is shifted onto
// the vertex without being turned.
int solve_plane_ptype_v5(const plane_solve_context& ctx, int32_t set, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_vertex* vertex = slot_object<gco_vertex>(ctx.slots, c ? c->surf_gco_id : -1, GCO_VERTEX);
    gco_plane* p = own_plane(ctx, set);
    if (!c || !vertex || !p || !ctx.vertices || c->face_id < 0 || c->face_id >= ctx.vertex_count) return -1;
    vertex_gap_row& row = ctx.vertices[c->face_id];
    const int32_t surfaces[3] = {surface_of_set(ctx, row.set_curve), surface_of_set(ctx, row.set_curve2),
                                 surface_of_set(ctx, row.set_surface)};
    if (surfaces[2] != ctx.sets[set].surf_gco_id || surfaces[0] < 0 || surfaces[1] < 0) return -1;
    double n[3];
    if (plane_unit_normal(p, n) != 0) return -1;
    if (fix_solid_tracing()) {
        log_debug("Plane type2 start org  %-.8f %-.8f %-.8f\n", p->org[0], p->org[1], p->org[2]);
        log_debug("Plane type v-5 start vectors\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", p->uvec[0], p->uvec[1],
                  p->uvec[2], p->vvec[0], p->vvec[1], p->vvec[2]);
    }
    double* V = vertex->org;
    double nk[2][3], ck[2];
    for (int s = 0; s < 2; ++s) {
        if (surface_normal_at(ctx.slots, surfaces[s], V, 1e-9, nk[s]) != 0) return -1;
        // The cosine between the normals without its sign: 1 means that plane and surface are
        // tangent at the vertex.
        ck[s] = std::fabs(vdot(n, nk[s]));
    }
    int candidate = -1;
    // Only surfaces with a cosine above 0.9, about 26 degrees or less from tangency, qualify, and
    // the closer one wins. Cosines of 0.95 and 0.99 select the second surface.
    for (int s = 0; s < 2; ++s)
        if (std::fabs(ck[s] - 1) < 0.1 && (candidate < 0 || ck[s] > ck[candidate])) candidate = s;
    if (candidate < 0) {
        if (fix_solid_tracing()) log_debug("require ptype v-5 escape to -4 option\n");
        return -1;
    }
    gco_data* slots = ctx.slots;
    const gco_srevolution* srev = slot_object<gco_srevolution>(slots, surfaces[candidate], GCO_SREVOLUTION);
    if (std::fabs(1 - ck[candidate]) < 1e-4 && srev && srev->axis) {
        double axis_points[6], dir[3], foot[3], t = 0, dist = 0;
        if (string_line_direction(srev->axis, axis_points, dir) == 0 &&
            string_closest_param(srev->axis, V, foot, &t, &dist) == 0) {
            double rec[9], uv[2];
            if (project_point_to_plane(foot, p, rec, uv) == 0) {
                gco_plane* Q = nullptr;
                if (make_three_point_plane(rec, axis_points, axis_points + 3, &Q) == 0) {
                    if (fix_vertex_with_stand_in(slots, surfaces, Q, V)) row.ctype = 4;
                    free_stand_in(Q);
                }
            }
        }
    }
    // The ctype also serves as the success flag: solve_plane_constraints comes here with -5, so
    // anything but 4 means that the axis plane was not applicable or did not work.
    if (row.ctype != 4) {
        double p1[3], p2[3];
        for (int k = 0; k < 3; ++k) {
            p1[k] = V[k] + nk[0][k];
            p2[k] = V[k] + nk[1][k];
        }
        gco_plane* Q = nullptr;
        const double here[3] = {V[0], V[1], V[2]};
        if (make_three_point_plane(here, p1, p2, &Q) == 0) {
            if (fix_vertex_with_stand_in(slots, surfaces, Q, V)) row.ctype = 4;
            free_stand_in(Q);
        }
        if (row.ctype != 4) return 0;
    }
    // The vertex is now final, and the plane follows it along its unchanged normal as in
    // solve_plane_ptype1.
    double d[3];
    vsub(V, p->org, d);
    const double h = vdot(d, n);
    for (int k = 0; k < 3; ++k) p->org[k] += h * n[k];
    p->d = -vdot(n, p->org);
    trace_plane("Plane type2", "modded", p);
    return 0;
}

// Fits the plane to the ends of the edge shared with a type 3 neighbour and to further vertices.
// Up to three independent points A, B and C are gathered: edge ends first, then the present
// origin, then the listed vertices. One point allows a shift, two a tilt about their line, three
// fix the plane. list[0] must be the type 3 constraint and the rest must be vertices, of which the
// first five are used.
int solve_plane_type3_points(const plane_solve_context& ctx, int32_t set, const int32_t* list, int32_t count) {
    if (!list || count < 1) return -1;
    const surface_constraint* primary = constraint_at(ctx, set, list[0]);
    gco_plane* p = own_plane(ctx, set);
    if (!primary || primary->type != 3 || !p) return -1;
    std::vector<const gco_vertex*> points;
    for (int32_t i = 1; i < count && points.size() < 5; ++i) {
        const gco_vertex* v = constraint_vertex(ctx, constraint_at(ctx, set, list[i]));
        if (!v) return -1;
        points.push_back(v);
    }
    double n[3];
    if (plane_unit_normal(p, n) != 0) return -1;
    const std::vector<int32_t> shared = shared_with(ctx, set, primary->surf_gco_id);
    if (shared.empty()) return -1;
    const gco_edge* edge = slot_object<gco_edge>(ctx.slots, ctx.edges[shared[0]].edge, GCO_EDGE);
    if (!edge) return -1;
    const gco_vertex* e0 = slot_object<gco_vertex>(ctx.slots, edge->vertid[0], GCO_VERTEX);
    const gco_vertex* e1 = slot_object<gco_vertex>(ctx.slots, edge->vertid[1], GCO_VERTEX);
    if (!e0 || !e1) return -1;
    std::vector<const double*> listed;
    // The edge's own ends are dropped, as they already enter as A and B and would add no new
    // direction.
    for (const gco_vertex* v : points)
        if (v != e0 && v != e1) listed.push_back(v->org);

    // Points closer than g count as one, and points closer than g to a line count as lying on it.
    // The limit follows the model's unit scale: 0.1 at scale 1, 0.0001 at scale 1000.
    const double g = 0.1 / run_unit_scale();
    auto dist = [](const double* a, const double* b) {
        const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    auto off_line = [](const double* a, const double* b, const double* x) {
        double foot[3], t = 0, d = 0;
        point_line_projection(a, b, x, 3, foot, &t, &d);
        return d;
    };
    double A[3], B[3], C[3];
    int npoints = 0;
    // An edge shorter than g gives no usable direction, so its midpoint stands for both ends and
    // the origin can only become the second point.
    if (dist(e0->org, e1->org) < g) {
        for (int k = 0; k < 3; ++k) A[k] = 0.5 * (e0->org[k] + e1->org[k]);
        npoints = 1;
        if (dist(A, p->org) > g) {
            for (int k = 0; k < 3; ++k) B[k] = p->org[k];
            npoints = 2;
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            A[k] = e0->org[k];
            B[k] = e1->org[k];
        }
        npoints = 2;
        if (off_line(A, B, p->org) > g) {
            for (int k = 0; k < 3; ++k) C[k] = p->org[k];
            npoints = 3;
        }
    }
    // next runs on through the following loops, so a vertex that was passed over or taken is not
    // looked at again.
    size_t next = 0;
    if (npoints == 1) {
        for (; next < listed.size(); ++next)
            if (dist(listed[next], A) > g) {
                for (int k = 0; k < 3; ++k) B[k] = listed[next][k];
                npoints = 2;
                ++next;
                break;
            }
    }
    if (npoints == 2) {
        for (; next < listed.size(); ++next)
            if (off_line(A, B, listed[next]) > g) {
                for (int k = 0; k < 3; ++k) C[k] = listed[next][k];
                npoints = 3;
                ++next;
                break;
            }
    }
    // C is replaced by a vertex farther from the line AB, since a wide triangle gives a steadier
    // normal. With A (0,0,0), B (10,0,0) and C (5,1,0), a vertex at (5,4,0) takes over because 4
    // is more than 1.
    if (npoints == 3) {
        for (; next < listed.size(); ++next)
            if (off_line(A, B, listed[next]) > off_line(A, B, C))
                for (int k = 0; k < 3; ++k) C[k] = listed[next][k];
    }

    if (fix_solid_tracing()) log_debug("Plane type3 orig org  %-.8f %-.8f %-.8f\n", p->org[0], p->org[1], p->org[2]);
    if (npoints == 1) {
        double d[3];
        vsub(A, p->org, d);
        const double h = vdot(d, n);
        // With one point the origin is within g of A, so the shift is no larger than that.
        if (std::fabs(h) < g) {
            for (int k = 0; k < 3; ++k) p->org[k] += h * n[k];
            p->d = -vdot(n, p->org);
            if (fix_solid_tracing() && std::fabs(h) > 1e-8)
                log_debug("Plane type3 c1 modded org  %-.8f %-.8f %-.8f\n", p->org[0], p->org[1], p->org[2]);
        }
        return 0;
    }
    double m[3] = {n[0], n[1], n[2]};
    if (npoints == 2) {
        double da[3], db[3];
        vsub(A, p->org, da);
        vsub(B, p->org, db);
        // Equal heights need only a shift along n, and m stays n; otherwise n loses its part along
        // the line AB, as in solve_plane_ptype2.
        if (std::fabs(vdot(da, n) - vdot(db, n)) <= 1e-8) {
            const double h = vdot(da, n);
            for (int k = 0; k < 3; ++k) p->org[k] += h * n[k];
        } else {
            double w[3], nw[3];
            vsub(A, B, w);
            if (normalise_vector(w) != 0 || unit_cross_product(n, w, nw, 1e-8) != 0 ||
                unit_cross_product(w, nw, m, 1e-8) != 0)
                return -1;
            trace_vectors("Plane type2 orig vectors", p);
            if (rebuild_vectors(p, m) != 0) return -1;
            move_origin_onto(p, m, A);
            if (fix_solid_tracing()) log_debug("Plane type3 c2 modded org  %-.8f %-.8f %-.8f\n", p->org[0], p->org[1], p->org[2]);
            trace_vectors("Plane type2 required modded vectors", p);
        }
        set_coefficients(p, m);
        return 0;
    }
    double ab[3], ac[3];
    vsub(A, B, ab);
    vsub(A, C, ac);
    if (normalise_vector(ab) != 0 || normalise_vector(ac) != 0 || unit_cross_product(ab, ac, m, 1e-8) != 0) return -1;
    // The sign of the cross product depends on the order of the points, so it is turned to the
    // side the plane had before.
    if (vdot(m, n) < 0)
        for (int k = 0; k < 3; ++k) m[k] = -m[k];
    trace_vectors("Plane type2 orig vectors", p);
    if (rebuild_vectors(p, m) != 0) return -1;
    move_origin_onto(p, m, A);
    set_coefficients(p, m);
    if (fix_solid_tracing()) log_debug("Plane type3 modded c3 org  %-.8f %-.8f %-.8f\n", p->org[0], p->org[1], p->org[2]);
    trace_vectors("Plane type2 required modded vectors", p);
    return 0;
}

// With one dependency the constraint type picks the solver directly. With several, the constraints
// are gathered in L, faces first and points behind them; point constraints may already move their
// vertices during the gathering, so the plane solver that follows sees the final positions.
int solve_plane_constraints(const plane_solve_context& ctx, int32_t set) {
    if (!ctx.sets || set < 0 || set >= ctx.set_count) return -1;
    const surface_constraint_set& s = ctx.sets[set];
    // A set that depends on nothing keeps its plane, and that counts as success.
    if (s.nbefore <= 0) return 0;
    if (!s.constraints || s.nconstraint <= 0 || !s.beforelist) return -1;

    if (s.nbefore == 1) {
        int32_t ci = -1;
        for (int32_t i = 0; i < s.nconstraint && ci < 0; ++i)
            if (s.constraints[i].face_id == s.beforelist[0]) ci = i;
        if (ci < 0) return -1;
        switch (s.constraints[ci].type) {
            case 1: return solve_plane_type1(ctx, set, ci);
            case 2: return solve_plane_type2(ctx, set, ci);
            case 5: return solve_plane_type5(ctx, set, ci);
            case 6: return solve_plane_type6(ctx, set, ci);
            case 12: return solve_plane_type12(ctx, set, ci);
            case 13: return solve_plane_type13(ctx, set, ci);
            default:
                if (fix_solid_tracing()) log_debug("Plane solver type %d required\n", s.constraints[ci].type);
                return -1;
        }
    }

    std::vector<int32_t> L;
    L.reserve(static_cast<size_t>(s.nconstraint));
    int32_t face_dependencies = 0;
    for (int32_t b = 0; b < s.nbefore; ++b)
        for (int32_t i = 0; i < s.nconstraint; ++i) {
            const surface_constraint& c = s.constraints[i];
            if (c.type == 8 || c.face_id != s.beforelist[b]) continue;
            L.push_back(i);
            ++face_dependencies;
            // Keeps the strongest constraint at L[0]: type 1 before type 2 before any other. Types
            // met in the order 6, 2, 1 end up as 1, 6, 2. The branches below rely on this, as they
            // look only at L[0] for the primary type.
            if ((c.type == 1 || c.type == 2) && c.type < s.constraints[L[0]].type) std::swap(L[0], L.back());
        }

    int status = 0;
    int32_t point_constraints = 0, v5_row = -1;
    for (int32_t i = 0; i < s.nconstraint; ++i) {
        const surface_constraint& c = s.constraints[i];
        // Point constraints are taken whether or not beforelist names them.
        if (c.type != 8) continue;
        L.push_back(i);
        ++point_constraints;
        if (!ctx.vertices || c.face_id < 0 || c.face_id >= ctx.vertex_count) {
            if (fix_solid_tracing()) log_debug("point constraint ctype %d itype %d\n", -1, c.iso_type);
            status = -1;
            continue;
        }
        const int32_t ctype = ctx.vertices[c.face_id].ctype;
        if (ctype == 1 && c.iso_type == 1) {
            const surface_constraint copy = c;
            status = apply_point_constraint(ctx.slots, copy, ctx.vertices, ctx.vertex_count);
        } else if (ctype == -4 && c.iso_type == 3) {
            status = solve_plane_vertex_type4(ctx, c.face_id);
        } else if (ctype == -5 && c.iso_type == 3) {
            // Nothing is moved yet for -5: the row is only remembered, and solve_plane_ptype_v5
            // handles it when this is the sole constraint.
            if (v5_row < 0) v5_row = c.face_id;
        } else if (ctype < 3) {
            if (fix_solid_tracing()) log_debug("point constraint ctype %d itype %d\n", ctype, c.iso_type);
        }
    }

    // Without points, each entry of beforelist must match exactly one constraint. Two constraints
    // towards one face and one towards another make 3 against an nbefore of 2 and are rejected.
    if (point_constraints == 0 && face_dependencies != s.nbefore) {
        log_debug("plane constraints - error in identifying dependencies\n");
        return -1;
    }
    if (L.empty()) return -1;
    const int32_t n = static_cast<int32_t>(L.size());
    const int32_t primary_type = s.constraints[L[0]].type;
    if (primary_type == 1 || primary_type == 2) {
        status = primary_type == 1 ? solve_plane_type1(ctx, set, L[0]) : solve_plane_type2(ctx, set, L[0]);
        // The primary constraint alone defines the plane. The remaining neighbours only get their
        // edges refitted to it, since solving for them would undo the first result.
        for (int32_t i = 1; i < n; ++i) {
            const int32_t t = s.constraints[L[i]].type;
            if (t == 1 || t == 2) status = fix_plane_echo_type1(ctx, set, L[i]);
            else if (t == 6) status = fix_plane_echo_type6(ctx, set, L[i]);
            else if (t != 8 && t != 9 && fix_solid_tracing()) log_debug("Plane edge fixer type %d required\n", t);
        }
    } else if (n == 2 && primary_type == 13 && s.constraints[L[1]].type == 13) {
        status = solve_plane_2xtype13(ctx, set, L.data());
    } else if (point_constraints == 0) {
        if (fix_solid_tracing()) log_debug("plane constraint - %d dependencies required\n", n);
        return -1;
    } else if (point_constraints == n && n <= 3) {
        // Points alone: one shifts the plane, two may tilt it about their line, and three go to
        // solve_plane_ptype3.
        if (n == 1) status = v5_row >= 0 ? solve_plane_ptype_v5(ctx, set, L[0]) : solve_plane_ptype1(ctx, set, L[0]);
        else if (n == 2) status = solve_plane_ptype2(ctx, set, L.data());
        else status = solve_plane_ptype3(ctx, set, L.data());
    } else if (n == point_constraints + 1 && primary_type == 3) {
        // Faces were put into L before points, so the type 3 constraint is at the front and
        // vertices follow, which is the layout solve_plane_type3_points expects.
        status = solve_plane_type3_points(ctx, set, L.data(), n);
    } else if (fix_solid_tracing()) {
        log_debug("plane constraints - %d point constraint (%d others) required\n", point_constraints, n);
    }
    return status;
}
