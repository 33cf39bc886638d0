/*
 * Re-lays a ring's axis and arc centre against one or two straight members and an optional coaxial
 * cylinder, then rebuilds the ring's edges to match. solve_srev_type11 sorts the constraints into
 * members and coaxial cylinders, and their counts choose one of four solvers, a to d. A solver
 * reduces the neighbours to lines, works out a new axis, shifts a copy of the arc with
 * shift_srev_type11_conic and hands both to commit, which writes the ring. The block points B it
 * leaves then drive the refit of the members' edges. Edges against planes come last, as they are
 * cut from the ring as committed.
 */
#include "repair/constraints/srev_ring_solver.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_object.h"
#include "geometry/lines_planes.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curves.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/srev_type7_solvers.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/fixups/fillet_block_edge_refits.h"

using namespace srev_support;

namespace {

// Gives 0 for a null surface or one without a generator, so callers can compare the kind without
// testing pointers first.
int kind_of(const gco_srevolution* s) { return (s && s->generator) ? s->generator->kind : 0; }

gco_srevolution* srev_slot(gco_data* slots, int32_t id) {
    return slot_object<gco_srevolution>(slots, id, GCO_SREVOLUTION);
}

// Null unless the generator is a conic. The solvers test this before they start, because commit
// writes through the returned pointer unchecked.
gco_conic* ring_arc(gco_srevolution* s) {
    return kind_of(s) == GCO_CONIC ? static_cast<gco_conic*>(s->generator->object) : nullptr;
}

// Member line (P, unit D): 0, or -1 for another surface.
int member_line(gco_data* slots, int32_t id, double P[3], double D[3]) {
    // The centre of the swept conic together with the sweep direction gives the cylinder's axis
    // line; a cylinder swept from another kind of curve has no such centre and is refused.
    if (const gco_tcylinder* t = slot_object<gco_tcylinder>(slots, id, GCO_TCYLINDER)) {
        if (!t->generator || t->generator->kind != GCO_CONIC || !t->generator->object) return -1;
        double s0, s1;
        if (get_line_direction(t, D, &s0, &s1) != 0) return -1;
        conic_centre(static_cast<const gco_conic*>(t->generator->object), P);
        return 0;
    }
    // A straight srev contributes its own axis. One with a curved generator, another ring for
    // instance, cannot be a member.
    gco_srevolution* s = srev_slot(slots, id);
    if (!s || kind_of(s) != GCO_STRING) return -1;
    double A[6];
    if (axis_line(s, A, D) != 0) return -1;
    std::memcpy(P, A, sizeof(double) * 3);
    return 0;
}

// The axis moved onto the line (L, unit d), with its traces, into An.
void axis_onto(const double A[6], const double L[3], const double d[3], double An[6]) {
    // Each axis point goes to its own foot, so the new axis keeps the old one's sense whichever
    // way d points: (0,0,0) to (0,0,10) laid on the line through (3,0,0) along (0,0,-1) becomes
    // (3,0,0) to (3,0,10). The two feet coincide when the old axis is perpendicular to d.
    for (int i = 0; i < 2; ++i) line_foot(L, d, A + 3 * i, An + 3 * i, nullptr, nullptr);
}

void trace_axis_shift(const char* fmt, const double A[6], const double An[6]) {
    for (int i = 0; i < 2; ++i) {
        const double s[3] = {An[3 * i] - A[3 * i], An[3 * i + 1] - A[3 * i + 1], An[3 * i + 2] - A[3 * i + 2]};
        // 1e-16 is compared with a squared length, so shifts up to 1e-8 stay out of the log.
        if (dot3(s, s) > 1e-16) log_info(fmt, i, s[0], s[1], s[2]);
    }
}

// Writes the new axis and the shifted arc of the ring together.
void commit(gco_srevolution* s, const double An[6], const gco_conic& arc) {
    // Axis and arc only fit each other as a pair. Callers therefore finish each step that can fail
    // before they come here.
    write_axis(s, An);
    *ring_arc(s) = arc;
    // Dropped after both writes, so that nothing cached from the old axis or arc outlives them.
    drop_cache(s);
}

// Repackages the edge and vertex tables of the context in the form refit_srev_type10_edge takes.
fillet_edge_rows rows_of(const srev_solve_context& ctx) {
    fillet_edge_rows r;
    r.edges = ctx.edges;
    r.edge_count = ctx.edge_count;
    r.vertices = ctx.vertices;
    r.vertex_count = ctx.vertex_count;
    return r;
}

}  // namespace

// Moves the arc centre first along the axis, then radially, keeping its direction around the axis.
// With the axis on z through the origin, a member line through (0,10,5) along x and the centre at
// (8,0,4), the station r is 5 and K is (0,10,5); the centre slides to (8,0,5) and goes out to
// (10,0,5), the member line's distance from the axis. Both a and D must be unit vectors. The arc
// and K are written on success only.
int shift_srev_type11_conic(gco_conic* arc, const double A[3], const double a[3], const double P[3],
                            const double D[3], double K[3]) {
    if (!arc) return -1;
    double C[3], X[3], Z[3];
    conic_centre(arc, C);
    conic_axis(arc, 0, X);
    conic_axis(arc, 2, Z);
    const double pa[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
    const double r = dot3(pa, a);
    double B[3];
    for (int i = 0; i < 3; ++i) B[i] = A[i] + r * a[i];
    const double bp[3] = {B[0] - P[0], B[1] - P[1], B[2] - P[2]};
    // Kp is the foot of B on the member line. It is also the line's closest point to the whole
    // axis when D is perpendicular to a, which solvers a and b ensure by the axis they pass in.
    const double s = dot3(bp, D);
    double Kp[3];
    for (int i = 0; i < 3; ++i) Kp[i] = P[i] + s * D[i];
    const double ca[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const double l = dot3(ca, a);
    double C1[3], C2[3];
    for (int i = 0; i < 3; ++i) C1[i] = C[i] + (r - l) * a[i];
    const double c1b[3] = {C1[0] - B[0], C1[1] - B[1], C1[2] - B[2]};
    const double kb[3] = {Kp[0] - B[0], Kp[1] - B[1], Kp[2] - B[2]};
    const double lc = std::sqrt(dot3(c1b, c1b));
    if (!(lc > 0)) return -1;  // a centre on the axis has no direction to move in
    const double lk = std::sqrt(dot3(kb, kb));
    for (int i = 0; i < 3; ++i) C2[i] = B[i] + c1b[i] * lk / lc;
    const double w[3] = {C2[0] - A[0], C2[1] - A[1], C2[2] - A[2]};
    double wz[3], Zp[3], Yp[3], Xp[3];
    // The paired products strip components: Zp is the old normal without its part along w, and Xp
    // the old X axis without its part along Zp. The frame is square again and its plane holds w,
    // the line from A to the new centre, while it stays close to the old one. A w parallel to Z or
    // an X parallel to Zp leaves nothing to normalise and fails.
    if (unit_cross_product(w, Z, wz, 1e-6) != 0 || unit_cross_product(wz, w, Zp, 1e-6) != 0 ||
        unit_cross_product(Zp, X, Yp, 1e-6) != 0 || unit_cross_product(Yp, Zp, Xp, 1e-6) != 0)
        return -1;
    // The frame is tried on a copy, so a refusal leaves the caller's arc as it was.
    gco_conic probe = *arc;
    if (!set_conic_frame(&probe, C2, Xp, Yp)) return -1;
    const double sh[3] = {C2[0] - C1[0], C2[1] - C1[1], C2[2] - C1[2]};
    if (dot3(sh, sh) > 1e-16) log_info("Srev type 11 conic shift %.9f %.9f %.9f\n", sh[0], sh[1], sh[2]);
    if (tracing()) {
        log_debug("Srev type 11 original conic \n");
        print_conic(arc);
    }
    *arc = probe;
    if (tracing()) {
        log_debug("Srev type 11 modded conic \n");
        print_conic(arc);
    }
    std::memcpy(K, Kp, sizeof Kp);
    return 0;
}

// One member leaves the ring's axis free along and around the member, so the old axis is kept as
// far as possible: it is tilted square to the member and no further. Only the first three doubles
// of B are filled.
int solve_srev_type11a(gco_data* slots, int32_t ring, int32_t member, double B[9]) {
    gco_srevolution* s = srev_slot(slots, ring);
    if (!ring_arc(s)) return -1;
    double P[3], D[3], A[6], a[3];
    if (member_line(slots, member, P, D) != 0 || axis_line(s, A, a) != 0) return -1;
    double da[3], ap[3];
    // ap is the part of the ring's axis perpendicular to the member, with its sense kept: D =
    // (1,0,0) and a = (0.6,0,0.8) give (0,0,1). An axis parallel to the member has no such part
    // and ends in -1.
    if (unit_cross_product(D, a, da, 1e-6) != 0 || unit_cross_product(da, D, ap, 1e-6) != 0) return -1;
    double F[3], t = 0, d = 0;
    // The new axis passes through F, the old axis's point nearest to P, which keeps the tilted
    // axis in place beside the member.
    if (project_point_on_string(s->axis, P, F, &t, &d) != 0) return -1;
    double An[6];
    axis_onto(A, F, ap, An);
    gco_conic arc = *ring_arc(s);
    if (shift_srev_type11_conic(&arc, An, ap, P, D, B) != 0) return -1;
    trace_axis_shift("Srev type 11 string pt %d shift %.9f %.9f %.9f\n", A, An);
    commit(s, An, arc);
    return 0;
}

int solve_srev_type11b(gco_data* slots, int32_t ring, int32_t member1, int32_t member2, double B[9], double gap_tol) {
    double P1[3], D1[3], P2[3], D2[3];
    if (member_line(slots, member2, P2, D2) != 0 || member_line(slots, member1, P1, D1) != 0) return -1;
    gco_srevolution* s = srev_slot(slots, ring);
    // 1e-5 on the cosine covers axes up to about 0.26 degrees apart, pointing the same or opposite
    // ways. Their cross product would be too weak to give the ring's axis below.
    if (std::fabs(std::fabs(dot3(D1, D2)) - 1) < 1e-5) {
        // Parallel members: the ring is solved against the first; the
        // second's block point is where its axis meets the new ring axis's
        // closest approach.
        if (solve_srev_type11a(slots, ring, member1, B) != 0) return -1;
        // Read afresh, because solve_srev_type11a has just written a new axis.
        double A[6], a[3], FA[3], FB[3];
        if (axis_line(s, A, a) != 0) return -1;
        project_point_between_lines(P2, D2, A, a, FA, FB);
        std::memcpy(B + 3, FA, sizeof FA);
        return 0;
    }
    if (!ring_arc(s)) return -1;
    double t1 = 0, t2 = 0, X[3];
    if (line_intersection_3d(P1, D1, P2, D2, &t1, &t2, X) != 1) return -1;
    // Skew member axes have a closest approach but no bend between them: a
    // ring laid through it would touch the first member only.
    const double X2[3] = {P2[0] + t2 * D2[0], P2[1] + t2 * D2[1], P2[2] + t2 * D2[2]};
    const double gap[3] = {X2[0] - X[0], X2[1] - X[1], X2[2] - X[2]};
    // The negated comparison also refuses a distance that is not a number.
    if (!(std::sqrt(dot3(gap, gap)) <= gap_tol)) return -1;
    double N[3], W[3];
    const double sum[3] = {D1[0] + D2[0], D1[1] + D2[1], D1[2] + D2[2]};
    // N is square to both members and W lies along a bisector of their axes, so each point of the
    // line through X along W is equally far from both. D1 = (1,0,0) and D2 = (0,1,0) give N =
    // (0,0,1) and W = (-0.707,0.707,0); reversing one of the two directions selects the other
    // bisector.
    if (unit_cross_product(D1, D2, N, 1e-6) != 0 || unit_cross_product(N, sum, W, 1e-6) != 0) return -1;
    double A[6], a[3];
    if (axis_line(s, A, a) != 0) return -1;
    // The order of the members decides the sign of N, so it is turned to the old axis's sense. The
    // bisector is a line and does not change with it.
    if (dot3(N, a) < 0)
        for (double& x : N) x = -x;
    double Bf[3], t = 0, d = 0;
    if (project_point_on_string(s->axis, P1, Bf, &t, &d) != 0) return -1;
    const double XW[3] = {X[0] + W[0], X[1] + W[1], X[2] + W[2]};
    double O[3], tt = 0, dd = 0;
    // O is the old axis's foot carried to the bisector. An axis along N through O is equally far
    // from both members, which is why fitting the arc to the first member alone serves the second
    // too.
    if (point_line_projection(X, XW, Bf, 3, O, &tt, &dd) != 0) return -1;
    double An[6];
    axis_onto(A, O, N, An);
    gco_conic arc = *ring_arc(s);
    if (shift_srev_type11_conic(&arc, An, N, P1, D1, B) != 0) return -1;
    double FA[3], FB[3];
    project_point_between_lines(P2, D2, An, N, FA, FB);
    std::memcpy(B + 3, FA, sizeof FA);
    trace_axis_shift("Srev type 11 string pt %d shift %.9f %.9f %.9f\n", A, An);
    commit(s, An, arc);
    return 0;
}

// The cylinder fixes the ring's axis completely, so the member only decides where the arc centre
// goes.
int solve_srev_type11c(gco_data* slots, int32_t ring, int32_t member, int32_t cylinder, double B[9]) {
    gco_srevolution* s = srev_slot(slots, ring);
    if (!ring_arc(s) || !slot_object<gco_tcylinder>(slots, cylinder, GCO_TCYLINDER)) return -1;
    double CT[3], dT[3], P[3], D[3];
    if (member_line(slots, cylinder, CT, dT) != 0 || member_line(slots, member, P, D) != 0) return -1;
    if (std::fabs(dot3(D, dT)) > 1e-8 && tracing())
        log_debug("Error in type 11c vector relationship - dot %.9f\n", dot3(D, dT));
    double A[6], a[3], An[6], an[3];
    if (axis_line(s, A, a) != 0) return -1;
    axis_onto(A, CT, dT, An);
    // The direction comes from the moved points and not from dT, which may run against the ring's
    // old axis. Checking the normalisation catches the case where both points fell on one foot.
    const double dir[3] = {An[3] - An[0], An[4] - An[1], An[5] - An[2]};
    std::memcpy(an, dir, sizeof an);
    if (normalise_vector(an) != 0) return -1;
    gco_conic arc = *ring_arc(s);
    if (shift_srev_type11_conic(&arc, An, an, P, D, B) != 0) return -1;
    // solve_srev_type11 lists the cylinder after the member and reads its block point from the
    // second triple, so the member's point is stored there as well.
    std::memcpy(B + 3, B, sizeof(double) * 3);
    trace_axis_shift("Srev type 11c string pt %d shift %.9f %.9f %.9f\n", A, An);
    commit(s, An, arc);
    return 0;
}

// With the axis taken from the cylinder, two members give one condition too many. The arc is
// fitted to members[1], and members[0] only receives its closest point to the axis; a difference
// between their distances is traced, not corrected.
int solve_srev_type11d(gco_data* slots, int32_t ring, const int32_t members[2], int32_t cylinder, double B[9]) {
    gco_srevolution* s = srev_slot(slots, ring);
    if (!ring_arc(s) || !slot_object<gco_tcylinder>(slots, cylinder, GCO_TCYLINDER)) return -1;
    double CT[3], dT[3];
    if (member_line(slots, cylinder, CT, dT) != 0) return -1;
    double A[6], a[3], An[6], an[3];
    if (axis_line(s, A, a) != 0) return -1;
    axis_onto(A, CT, dT, An);
    const double dir[3] = {An[3] - An[0], An[4] - An[1], An[5] - An[2]};
    std::memcpy(an, dir, sizeof an);
    if (normalise_vector(an) != 0) return -1;
    double P[2][3], D[2][3], o[2];
    for (int i = 0; i < 2; ++i) {
        if (member_line(slots, members[i], P[i], D[i]) != 0) return -1;
        if (std::fabs(dot3(D[i], dT)) > 1e-8 && tracing())
            log_debug("Error in type 11d vector relationship - dot %.9f\n", dot3(D[i], dT));
        double F[3];
        // Taking the part along D out of the vector from P to its foot on the axis leaves the
        // perpendicular between member and axis. o holds the square of its length.
        line_foot(An, an, P[i], F, nullptr, nullptr);
        double v[3] = {F[0] - P[i][0], F[1] - P[i][1], F[2] - P[i][2]};
        const double c = dot3(v, D[i]);
        for (int k = 0; k < 3; ++k) v[k] -= c * D[i][k];
        o[i] = dot3(v, v);
    }
    if (std::fabs(o[0] - o[1]) > 1e-10 && tracing()) log_debug("srev type 11d centre offsets %.9f %.9f\n", o[0], o[1]);
    gco_conic arc = *ring_arc(s);
    if (shift_srev_type11_conic(&arc, An, an, P[1], D[1], B + 3) != 0) return -1;
    double FA[3], FB[3];
    // The triples follow the order of surfaces in solve_srev_type11: members[0], members[1],
    // cylinder. The cylinder's is the point on the ring's axis, since that is its own axis too.
    project_point_between_lines(P[0], D[0], An, an, FA, FB);
    std::memcpy(B, FA, sizeof FA);
    std::memcpy(B + 6, FB, sizeof FB);
    trace_axis_shift("Srev type 11d string pt %d shift %.9f %.9f %.9f\n", A, An);
    commit(s, An, arc);
    return 0;
}

// Replaces an edge between the ring and a plane by one of the ring's parallel circles, chosen from
// the end vertices. It needs the ring as committed, because both the projection and the new circle
// are taken from it.
int refit_srev_type11v6_edge(const srev_solve_context& ctx, int32_t edge_row, double g) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    if (tracing()) log_debug("srev type11v6 curve %d fix\n", ev.curve);
    const edge_gap_row& row = *ev.row;
    int32_t srev_id = -1, plane_id = -1;
    if (slot_entity_type(ctx.slots, row.surface_b) == GCO_SREVOLUTION) srev_id = row.surface_b;
    else if (slot_entity_type(ctx.slots, row.surface_a) == GCO_SREVOLUTION) srev_id = row.surface_a;
    if (slot_entity_type(ctx.slots, row.surface_b) == GCO_PLANE) plane_id = row.surface_b;
    else if (slot_entity_type(ctx.slots, row.surface_a) == GCO_PLANE) plane_id = row.surface_a;
    gco_srevolution* s = srev_at(ctx, srev_id);
    // An edge that is not between a ring and a plane is no failure: the caller passes in whatever
    // the member pass left over.
    if (!s || plane_id < 0 || kind_of(s) != GCO_CONIC) return 0;
    const gco_plane* plane = static_cast<const gco_plane*>(ctx.slots[plane_id].entity);
    double u[2] = {0, 0};
    bool have[2] = {false, false};
    for (int e = 0; e < 2; ++e) {
        const vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        // Vertices with ctype 2 or 3 choose the circle and are not moved; those with ctype 0 or 1
        // are fitted to it further down. When neither end can choose, the refit fails.
        if (vr.ctype != 2 && vr.ctype != 3) continue;
        const double* V = ev.vertex[e]->org;
        double rs[9], uvs[2] = {0, 0}, rp[9], uvp[2];
        if (project_point_to_gco_surface(V, ctx.slots, srev_id, g * 0.1, 0, 0, rs, uvs) != 0 ||
            project_point_to_plane(V, plane, rp, uvp) != 0)
            return -1;
        const double ds = std::sqrt((V[0] - rs[0]) * (V[0] - rs[0]) + (V[1] - rs[1]) * (V[1] - rs[1]) +
                                    (V[2] - rs[2]) * (V[2] - rs[2]));
        const double dp = std::sqrt((V[0] - rp[0]) * (V[0] - rp[0]) + (V[1] - rp[1]) * (V[1] - rp[1]) +
                                    (V[2] - rp[2]) * (V[2] - rp[2]));
        if ((ds > g || dp > g) && tracing()) log_debug("Error in typ11v6 vertex %d match %.10f %.10f\n", vr.vertex, ds, dp);
        u[e] = uvs[0];
        have[e] = true;
    }
    double x = 0;
    if (have[0] && have[1]) {
        if (std::fabs(u[0] - u[1]) > g && tracing())
            log_debug("Warning for typ11v6 vertex match uvals %.10f %.10f\n", u[0], u[1]);
        // Parameters 1.00 and 1.04 give the mean 1.02, while 1.0 and 1.2 are too far apart to
        // average and the start vertex's 1.0 is used.
        x = std::fabs(u[0] - u[1]) <= 0.1 ? (u[0] + u[1]) / 2 : u[0];
    } else if (have[0] || have[1]) {
        x = have[0] ? u[0] : u[1];
    } else {
        return -1;
    }
    int32_t type = 0;
    void* made = nullptr;
    if (srevolution_iso_curve(s, 1, x, 0, &type, &made) != 0 || !made) return -1;
    if (type != GCO_CONIC) {
        free_curve_object(type, made);
        return -1;
    }
    gco_conic* N = static_cast<gco_conic*>(made);
    // The new circle must run the way the old curve did, or the edge would cover the opposite arc
    // between its vertices. Two conics are compared by their normals; for another curve the
    // tangents near the start vertex decide.
    if (ev.type == GCO_CONIC) {
        double Z0[3], Z[3];
        conic_axis(static_cast<const gco_conic*>(ctx.slots[ev.curve].entity), 2, Z0);
        conic_axis(N, 2, Z);
        if (dot3(Z0, Z) < 0) reverse_conic(&N);
    } else {
        double T0[3], T1[3], t = 0;
        if (slot_tangent_near(ctx.slots, ev.curve, ev.vertex[0]->org, T0, &t) != 0 ||
            object_tangent_near(GCO_CONIC, N, ev.vertex[0]->org, T1, &t) != 0) {
            log_error("Error - srev type11v6 curve %d comparison \n", ev.curve);
            free_conic(&N);
            return -1;
        }
        if (dot3(T0, T1) < 0) reverse_conic(&N);
    }
    // reverse_conic works on the pointer itself, so N is tested again before use.
    if (!N) return -1;
    double tk[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        double* V = ev.vertex[e]->org;
        double F[3], d = 0;
        if (project_point_on_conic(N, V, F, &tk[e], &d) != 0) {
            log_error("Error - srev type11v6 curve %d vertex calcs\n", ev.curve);
            free_conic(&N);
            return -1;
        }
        // ctype 0 moves the vertex onto the circle, while ctype 1 keeps its position and records a
        // second curve. Other vertices only supply their parameter for the trim.
        if (vr.ctype == 0) {
            if (d > 1e-9 && tracing()) {
                log_debug("srev type11v6 vertex %d shift ", vr.vertex);
                for (int k = 0; k < 3; ++k) log_debug(" %-.10f", F[k] - V[k]);
                log_debug(" \n");
            }
            std::memcpy(V, F, sizeof F);
            place_on_curve(vr, ev.curve, e);
        } else if (vr.ctype == 1) {
            if (d > g && tracing()) log_debug("error in fix edge 11v6 vertex %d dist %.10f\n", vr.vertex, d);
            place_on_second_curve(vr, ev.curve, e);
        }
    }
    // A closed edge (one vertex at both ends) stays a whole circle.
    if (tk[0] > tk[1] || (ev.row_of[0] == ev.row_of[1] && tk[1] - tk[0] < 1e-12)) tk[1] += kTwoPi;
    // The range has to run upwards from the start: parameters 5.5 and 0.8 are stored as 5.5 to
    // about 7.083.
    N->start_angle = tk[0];
    N->end_angle = tk[1];
    // The comparison and the printout read the old curve from its slot, so they must come before
    // the replacement.
    if (tracing()) {
        const bool same = ev.type == GCO_CONIC &&
                          conics_match(static_cast<const gco_conic*>(ctx.slots[ev.curve].entity), N, 1e-8) == 1;
        if (!same) {
            log_debug("srev type11v6 original edge\n");
            print_gco_curve(ctx.slots, ev.curve);
            log_debug("srev type11v6 modded edge\n");
            print_conic(N);
        }
    }
    // From here the slot holds N; the earlier exits had to free it themselves.
    replace_slot_curve(ctx.slots, ev.curve, GCO_CONIC, N);
    return 0;
}

int solve_srev_type11(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t count, const int32_t* list,
                      double gap_tol) {
    if (!list || count <= 0) return -1;
    std::vector<int32_t> members, coaxial;
    for (int32_t i = 0; i < count; ++i) {
        const surface_constraint* c = constraint_at(ctx, set, list[i]);
        if (!c) continue;
        // A face_id inside the set table leads to the neighbour set's current surface; otherwise
        // the id stored in the constraint is used.
        const int32_t id = c->face_id >= 0 && c->face_id < ctx.set_count ? ctx.sets[c->face_id].surf_gco_id : c->surf_gco_id;
        const int32_t t = slot_entity_type(ctx.slots, id);
        // A neighbour that appears in several constraints counts once, since the number of
        // distinct surfaces selects the solver.
        auto known = [](const std::vector<int32_t>& v, int32_t x) {
            for (int32_t y : v)
                if (y == x) return true;
            return false;
        };
        if (c->type == 5 || c->type == 11) {
            const bool straight = t == GCO_TCYLINDER || (t == GCO_SREVOLUTION && kind_of(srev_at(ctx, id)) == GCO_STRING);
            if (straight && !known(members, id)) members.push_back(id);
        } else if (c->type == 6) {
            if (t == GCO_TCYLINDER && !known(coaxial, id)) coaxial.push_back(id);
        }
    }
    const int32_t m = static_cast<int32_t>(members.size()), k = static_cast<int32_t>(coaxial.size());
    if (m != 1 && m != 2) {
        log_error("Error %d in fillet block set for type 11 constraint\n", m);
        return -1;
    }
    if (k >= 2) {
        log_error("Error %d in fillet block set for type 6 constraint\n", k);
        return -1;
    }
    double B[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int st = 0;
    // One member alone goes to a, two to b; a coaxial cylinder turns these into c and d. A list
    // with types 5, 11 and 6 on three distinct suitable surfaces gives m = 2 and k = 1, hence d.
    if (m == 1 && k == 0) st = solve_srev_type11a(ctx.slots, srev_id, members[0], B);
    else if (m == 2 && k == 0) st = solve_srev_type11b(ctx.slots, srev_id, members[0], members[1], B, gap_tol);
    else if (m == 1) st = solve_srev_type11c(ctx.slots, srev_id, members[0], coaxial[0], B);
    else st = solve_srev_type11d(ctx.slots, srev_id, members.data(), coaxial[0], B);
    if (st != 0) {
        if (m == 2 && k == 0)
            log_error("Error in type11b constraint processing of srev %d to %d & %d\n", srev_id, members[0], members[1]);
        else
            log_error("Error in type11a constraint processing of srev %d to %d\n", srev_id, members[0]);
        return -1;
    }
    std::vector<int32_t> surfaces = members;
    for (int32_t c : coaxial) surfaces.push_back(c);
    const face_edge_rows& f = ctx.faces[set];
    // Marks the edges taken by the member pass, successfully or not, so that the second pass skips
    // them.
    std::vector<char> handled(f.count > 0 ? f.count : 1, 0);
    int status = 0;
    for (size_t j = 0; j < surfaces.size(); ++j) {
        bool found = false;
        // No early exit: a neighbour may share several edges with the ring, and each is refitted.
        // A failure is only recorded, because the ring is already written and the other edges
        // still have to follow it.
        for (int32_t i = 0; i < f.count && f.rows; ++i) {
            const int32_t r = f.rows[i];
            if (r < 0 || r >= ctx.edge_count) continue;
            const edge_gap_row& e = ctx.edges[r];
            const int32_t other = e.surface_a == srev_id ? e.surface_b : e.surface_a;
            if (other != surfaces[j]) continue;
            found = true;
            handled[i] = 1;
            const gco_edge* ge = slot_object<gco_edge>(ctx.slots, e.edge, GCO_EDGE);
            if (ge) {
                log_info("srev type11 required curve %d\n", ge->curvid);
                log_info("srev type11 vertices %d %d\n", ge->vertid[0], ge->vertid[1]);
            }
            // B is indexed like surfaces, members first and then the cylinder, with three doubles
            // each.
            if (refit_srev_type10_edge(ctx.slots, surfaces[j], r, B + 3 * (j < 3 ? j : 2), rows_of(ctx)) != 0) {
                log_error("Error in refix of srev type11 edge %d\n", e.edge);
                status = -1;
            }
        }
        if (!found) {
            log_error("Error in location of srev type11 constraint edge\n");
            status = -1;
        }
    }
    // The leftover edges wait until now because their refit reads vertex positions and ctype
    // values, which must be those left by the member edges.
    for (int32_t i = 0; i < f.count && f.rows; ++i) {
        if (handled[i]) continue;
        const int32_t r = f.rows[i];
        if (r < 0 || r >= ctx.edge_count) continue;
        if (refit_srev_type11v6_edge(ctx, r, gap_tol) != 0) {
            log_error("Error in refix of srev type11 edge %d\n", ctx.edges[r].edge);
            status = -1;
        }
    }
    return status;
}
