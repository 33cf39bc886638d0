/*
 * Moves an arc-generated surface of revolution (the srev) until it touches its straight
 * neighbours, and then rebuilds the edges they share. Each neighbour is reduced to an axis line
 * with a radius, and most contact is worked out in the (radial, axial) half-plane about such a
 * line, where it comes down to 2D lines and distances. solve_srev_type10 gathers the neighbours
 * and chooses between one neighbour, axes that meet in a point and two neighbours about one axis.
 * Surfaces are placed first and edges last, because the refit needs the final contact point Q. The
 * echo routine at the end leaves the surfaces alone and refits just the edges.
 */
#include "repair/constraints/srev_fillet_block_solver.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/lines_planes.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curve.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/srev_parallel_solver.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/fixups/fillet_block_edge_refits.h"

using namespace srev_support;

namespace {

void say(const char* text) {
    if (tracing()) log_info("%s", text);
}

int kind_of(const gco_srevolution* s) { return (s && s->generator) ? s->generator->kind : 0; }

fillet_edge_rows rows_of(const srev_solve_context& ctx) {
    fillet_edge_rows r;
    r.edges = ctx.edges;
    r.edge_count = ctx.edge_count;
    r.vertices = ctx.vertices;
    r.vertex_count = ctx.vertex_count;
    return r;
}

// A straight neighbour as a line: P lies on its axis, D is the axis direction and R the distance
// from the axis to the generator. For a cone R holds at the first end of the generator string and
// nowhere else, so code that needs a cone's radius elsewhere goes back to the generator.
struct MemberLine {
    int32_t id = 0;
    double P[3] = {0, 0, 0};
    double D[3] = {0, 0, 1};
    double R = 0;
    bool cone = false;
    bool srev = false;
};

// 1 made, 0 no line for this member, -1 a failed normalisation.
int member_line(const srev_solve_context& ctx, int32_t id, double gap_tol, MemberLine* m) {
    m->id = id;
    // A swept cylinder needs a conic generator. Its axis runs through the conic's centre along the
    // sweep direction, with hmajor as the radius.
    if (const gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, id, GCO_TCYLINDER)) {
        if (!t->generator || t->generator->kind != GCO_CONIC || !t->generator->object) return 0;
        const gco_conic* k = static_cast<const gco_conic*>(t->generator->object);
        double s0, s1;
        if (get_line_direction(t, m->D, &s0, &s1) != 0) return -1;
        conic_centre(k, m->P);
        m->R = k->hmajor;
        return 1;
    }
    if (gco_srevolution* s = srev_at(ctx, id)) {
        if (kind_of(s) != GCO_STRING) return 0;
        double A[6], G[6], g[3];
        if (axis_line(s, A, m->D) != 0) return -1;
        if (string_line_direction(static_cast<const gco_string*>(s->generator->object), G, g) != 0) return -1;
        std::memcpy(m->P, A, sizeof m->P);
        double F[3], r0 = 0, r1 = 0;
        line_foot(A, m->D, G, F, nullptr, &r0);
        line_foot(A, m->D, G + 3, F, nullptr, &r1);
        // The distances of the two string ends from the axis tell cylinder from cone. With gap_tol
        // 0.01, ends at 5.0 and 5.005 count as a cylinder of radius 5.0, while ends at 5.0 and 5.2
        // count as a cone.
        m->R = r0;
        m->cone = std::fabs(r0 - r1) > gap_tol;
        m->srev = true;
        return 1;
    }
    // Callers treat 0 differently: solve_srev_type10 leaves the member out and goes on,
    // solve_srev_2xtype10 gives up.
    return 0;
}

double dist3(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

gco_conic* arc_of(gco_srevolution* s) {
    return kind_of(s) == GCO_CONIC ? static_cast<gco_conic*>(s->generator->object) : nullptr;
}

// The arc placed at centre C with its own first two axes; false when the
// frame cannot be made (nothing changes then).
bool place_arc(gco_conic* k, const double C[3]) {
    double X[3], Y[3];
    conic_axis(k, 0, X);
    conic_axis(k, 1, Y);
    // The new frame is tried on a copy, so a failure partway cannot leave the arc half written.
    gco_conic probe = *k;
    if (!set_conic_frame(&probe, C, X, Y)) return false;
    *k = probe;
    return true;
}

// A member's generator in the meridian half-plane of the line (P1, D1):
// point (radial, axial) and unit direction.
bool meridian_generator(const srev_solve_context& ctx, const MemberLine& m, const double P1[3], const double D1[3],
                        double pt[2], double dir[2]) {
    // Folds a 3D point into the half-plane by dropping its angle about the axis. The radial part
    // is a distance and so is not negative.
    auto to_plane = [&](const double X[3], double out[2]) {
        double F[3], a = 0, r = 0;
        line_foot(P1, D1, X, F, &a, &r);
        out[0] = r;
        out[1] = a;
    };
    if (!m.srev) {
        // A swept cylinder appears here as the line radial = R parallel to the axis, hence
        // direction (0, 1). Which axial value the point has does not matter, since callers use the
        // line as infinite.
        const double rel[3] = {m.P[0] - P1[0], m.P[1] - P1[1], m.P[2] - P1[2]};
        pt[0] = m.R;
        pt[1] = dot3(rel, D1);
        dir[0] = 0;
        dir[1] = 1;
        return true;
    }
    gco_srevolution* s = srev_at(ctx, m.id);
    double G[6], g[3];
    if (!s || string_line_direction(static_cast<const gco_string*>(s->generator->object), G, g) != 0) return false;
    double a[2], b[2];
    to_plane(G, a);
    to_plane(G + 3, b);
    const double l = std::hypot(b[0] - a[0], b[1] - a[1]);
    // Both string ends folding onto one point give no direction, and the divisions below would be
    // by zero.
    if (l <= 0) return false;
    pt[0] = a[0];
    pt[1] = a[1];
    dir[0] = (b[0] - a[0]) / l;
    dir[1] = (b[1] - a[1]) / l;
    return true;
}

// The foot of X on the 2D line (p, unit d), and the distance.
void foot2(const double p[2], const double d[2], const double X[2], double F[2], double* dist) {
    // d must be of unit length, or s is not a distance. The line is infinite, so the foot may lie
    // beyond the generator's ends. With p = (5, 0), d = (0, 1) and X = (7, 3), s is 3, the foot
    // (5, 3) and the distance 2.
    const double s = (X[0] - p[0]) * d[0] + (X[1] - p[1]) * d[1];
    F[0] = p[0] + s * d[0];
    F[1] = p[1] + s * d[1];
    *dist = std::hypot(X[0] - F[0], X[1] - F[1]);
}

// Refits the edges that the srev shares with one member to the station of Q on the member. Gives
// -1 when they share no edge or when a refit fails. The formats must match their arguments:
// curve_fmt and refit_fmt take one integer, vert_fmt takes two, and locate is printed as plain
// text.
int refit_member_edges(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t member, const double Q[3],
                       const char* curve_fmt, const char* vert_fmt, const char* refit_fmt, const char* locate) {
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev, member);
    if (rows.empty()) {
        say(locate);
        return -1;
    }
    int status = 0;
    for (int32_t r : rows) {
        const gco_edge* e = slot_object<gco_edge>(ctx.slots, ctx.edges[r].edge, GCO_EDGE);
        if (tracing() && e) {
            log_info(curve_fmt, e->curvid);
            log_info(vert_fmt, e->vertid[0], e->vertid[1]);
        }
        // A failed edge is remembered but does not end the loop, so the remaining edges still get
        // their refit.
        if (refit_srev_type10_edge(ctx.slots, member, r, Q, rows_of(ctx)) != 0) {
            if (tracing()) log_info(refit_fmt, ctx.edges[r].edge);
            status = -1;
        }
    }
    return status;
}

}  // namespace

// Handles the reverse role, where this srev has the straight string generator and its single
// neighbour has the arc. The pair is relabelled from type 10 to type 4 and given to
// solve_srev_type4. The checks all come before the first write, so a -1 from them leaves both
// constraint sets as they were.
int solve_srev_type10_as_type4(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t count,
                               const int32_t* list) {
    if (count != 1 || !list) return -1;
    const surface_constraint* c = constraint_at(ctx, set, list[0]);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!c || c->type != 10 || !s) return -1;
    const int32_t nset = c->face_id;
    if (nset < 0 || nset >= ctx.set_count) return -1;
    gco_srevolution* n = srev_at(ctx, ctx.sets[nset].surf_gco_id);
    if (!n || kind_of(s) != GCO_STRING || kind_of(n) != GCO_CONIC) return -1;
    surface_constraint_set& ns = ctx.sets[nset];
    // The neighbour's set must hold the matching constraint that points back to this set. Without
    // it the pair could be relabelled on one side only, and the two sets would disagree about the
    // contact.
    int32_t back = -1;
    for (int32_t i = 0; i < ns.nconstraint && ns.constraints; ++i)
        if (ns.constraints[i].type == 10 && ns.constraints[i].face_id == set) {
            back = i;
            break;
        }
    if (back < 0) return -1;
    ctx.sets[set].constraints[list[0]].type = 4;
    ns.constraints[back].type = 4;
    return solve_srev_type4(ctx, set, srev_id, list[0]);
}

// Moves the arc centre at right angles to the cone's generator until its distance from it equals
// the arc radius, keeping its side of the generator and its angle about the cone's axis. Q
// receives the axis point level with the contact, which the edge refit uses as its station.
int fix_srev_type10_cone_centre(const srev_solve_context& ctx, int32_t srev_id, int32_t member, double, double,
                                double Q[3]) {
    gco_srevolution* s = srev_at(ctx, srev_id);
    gco_srevolution* m = srev_at(ctx, member);
    gco_conic* k = arc_of(s);
    if (!k || !m || kind_of(m) != GCO_STRING) return -1;
    double A[6], d[3], G[6], g[3];
    if (axis_line(m, A, d) != 0) return -1;
    if (string_line_direction(static_cast<const gco_string*>(m->generator->object), G, g) != 0) return -1;
    auto to_plane = [&](const double X[3], double out[2]) {
        double F[3], a = 0, r = 0;
        line_foot(A, d, X, F, &a, &r);
        out[0] = r;
        out[1] = a;
    };
    double p0[2], p1[2], c[2], C[3];
    to_plane(G, p0);
    to_plane(G + 3, p1);
    conic_centre(k, C);
    to_plane(C, c);
    const double l = std::hypot(p1[0] - p0[0], p1[1] - p0[1]);
    // A centre on the axis has no angle about it, and the scaling by F[0] / c[0] further down
    // would divide by zero.
    if (l <= 0 || !(c[0] > 0)) return -1;
    const double u[2] = {(p1[0] - p0[0]) / l, (p1[1] - p0[1]) / l};
    double F[2], I = 0;
    foot2(p0, u, c, F, &I);
    // Q must be taken here, while F is still the contact point on the generator. The next step
    // turns F into the new centre, whose axial value differs on a slanted generator.
    for (int i = 0; i < 3; ++i) Q[i] = A[i] + F[1] * d[i];
    if (I > 1e-5) {
        F[0] += (c[0] - F[0]) * k->hmajor / I;
        F[1] += (c[1] - F[1]) * k->hmajor / I;
    }
    double Cn[3];
    // Back to 3D: the axis point at the new station plus the old radial vector scaled by F[0] /
    // c[0]. Going from radius 7 to 6.5 scales it by about 0.929 and leaves its direction
    // unchanged.
    for (int i = 0; i < 3; ++i) Cn[i] = A[i] + F[1] * d[i] + (C[i] - (A[i] + c[1] * d[i])) * F[0] / c[0];
    if (tracing() && (std::fabs(F[0] - c[0]) > 1e-8 || std::fabs(F[1] - c[1]) > 1e-8)) {
        log_debug("fix arc cone type10 centre - original  %.8f %.8f %.8f\n", C[0], C[1], C[2]);
        log_debug("fix arc cone type10 centre - corrected %.8f %.8f %.8f\n", Cn[0], Cn[1], Cn[2]);
    }
    if (!place_arc(k, Cn)) return -1;
    drop_cache(s);
    return 0;
}

// On a three-edged face, finds the corner opposite the member's edge and slides Q along D until it
// is one arc radius from the fourth surface meeting there. The corner vertex then goes to the foot
// of Q on that surface. Returns 1 when this was done and 0 when the case does not apply, in which
// case Q, the vertex and its row are untouched.
int fix_srev_type10_corner_vertex(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t member,
                                  double arc_radius, const double D[3], double Q[3], int32_t* corner) {
    if (!ctx.faces || set < 0 || set >= ctx.set_count) return 0;
    const face_edge_rows& f = ctx.faces[set];
    if (f.count != 3 || !f.rows) return 0;
    int32_t me = -1;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t r = f.rows[i];
        if (r < 0 || r >= ctx.edge_count) return 0;
        if (me < 0 && (ctx.edges[r].surface_a == member || ctx.edges[r].surface_b == member)) me = i;
    }
    if (me < 0) return 0;
    const edge_gap_row& m = ctx.edges[f.rows[me]];
    int32_t vrow = -1;
    std::vector<int32_t> far;
    // far gathers the surfaces already accounted for at the corner: the srev itself and whatever
    // lies across the two edges that do not border the member.
    far.push_back(srev_id);
    for (int32_t i = 0; i < 3; ++i) {
        if (i == me) continue;
        const edge_gap_row& e = ctx.edges[f.rows[i]];
        far.push_back(e.surface_a == srev_id ? e.surface_b : e.surface_a);
        if (vrow < 0) {
            const int32_t ends[2] = {e.start_vertex_row, e.end_vertex_row};
            for (int32_t v : ends)
                if (vrow < 0 && v != m.start_vertex_row && v != m.end_vertex_row) vrow = v;
        }
    }
    if (vrow < 0 || vrow >= ctx.vertex_count) return 0;
    vertex_gap_row& R = ctx.vertices[vrow];
    // A vertex row with ctype other than 0 has been placed already and is left alone. The four
    // surfaces should be the three in far plus the one searched for.
    if (R.surface_count != 4 || R.ctype != 0 || !R.surfaces || !R.distances) return 0;
    int32_t f4 = -1, fourth = 0;
    double d4 = 0, ds = -1;
    for (int32_t k = 0; k < 4; ++k) {
        bool listed = false;
        for (int32_t s : far) listed = listed || s == R.surfaces[k];
        if (R.surfaces[k] == srev_id) ds = R.distances[k];
        if (!listed) {
            ++fourth;
            f4 = R.surfaces[k];
            d4 = R.distances[k];
        }
    }
    // Exactly one surface must be left over, otherwise the target is ambiguous. ds starts at -1,
    // so a negative value also shows that the srev is not among the vertex's surfaces.
    if (fourth != 1 || ds < 0) return 0;
    gco_vertex* V = slot_object<gco_vertex>(ctx.slots, R.vertex, GCO_VERTEX);
    if (!V) return 0;
    double rec[9], uv[2] = {0, 0};
    // Serves as a test that the vertex projects onto the fourth surface at all; the loop
    // overwrites both rec and uv.
    if (project_point_to_gco_surface(V->org, ctx.slots, f4, 1e-5, 0, 0, rec, uv) != 0) return 0;
    // The vertex's present distances from the two surfaces set the scale of a plausible
    // correction, and the limits in the loop are multiples of it.
    const double bound = d4 + ds;
    double P[3] = {Q[0], Q[1], Q[2]}, Gf[3] = {0, 0, 0};
    bool converged = false;
    double K = 0;
    for (int step = 0; step < 3 && !converged; ++step) {
        if (project_point_to_gco_surface(P, ctx.slots, f4, 1e-7, 0, 0, rec, uv) != 0) return 0;
        std::memcpy(Gf, rec, sizeof Gf);
        K = dist3(P, Gf);
        const double L = K - arc_radius;
        // A radius error beyond twice the bound is no small repair. Below 1e-7 the direction to
        // the foot, divided by K, would be meaningless.
        if (std::fabs(L) > 2 * bound || K < 1e-7) return 0;
        if (std::fabs(L) < 1e-9) {
            converged = true;
            break;
        }
        const double dir[3] = {(Gf[0] - P[0]) / K, (Gf[1] - P[1]) / K, (Gf[2] - P[2]) / K};
        const double c = dot3(dir, D);
        // When D runs nearly along the surface, sliding hardly changes the distance, and L / c
        // would grow to ten times L or more.
        if (std::fabs(c) <= 0.1) return 0;
        // Sliding by L / c along D shortens the distance by about L. With K = 5.02, radius 5 and c
        // = 0.5, L is 0.02 and the step 0.04. On a curved surface this is approximate, hence the
        // repeats.
        const double st = L / c;
        if (std::fabs(st) > 10 * bound) return 0;
        for (int i = 0; i < 3; ++i) P[i] += st * D[i];
    }
    if (!converged && !(std::fabs(K - arc_radius) < bound)) return 0;
    if (tracing()) {
        log_debug("Srev type 10 single constraint - vertex %d fixed to surfs %d %d\n", vrow, srev_id, f4);
        log_debug(" vertex position from %.9f  %.9f %.9f\n", V->org[0], V->org[1], V->org[2]);
        log_debug("                 to   %.9f  %.9f %.9f\n", Gf[0], Gf[1], Gf[2]);
    }
    // Past this point nothing can return 0, so the vertex, Q and the row change together.
    std::memcpy(V->org, Gf, sizeof Gf);
    std::memcpy(Q, P, sizeof P);
    // With ctype no longer 0, a later call will not pick this vertex again.
    R.ctype = 4;
    R.set_curve = srev_id;
    R.set_curve2 = f4;
    R.set_surface = f4;
    *corner = vrow;
    return 1;
}

// Fits the arc between two straight members about a common axis. In the half-plane of the first
// member's axis, each generator is shifted by the arc radius towards the arc centre, and the new
// centre N is where the shifted lines cross. The srev's axis is put onto the first member's line.
int solve_srev_2xtype10(const srev_solve_context& ctx, int32_t set, int32_t srev_id, const int32_t members[2],
                        double heal_tol, double gap_tol) {
    gco_srevolution* s = srev_at(ctx, srev_id);
    gco_conic* k = arc_of(s);
    if (!k) return -1;
    double A[6], a[3];
    if (axis_line(s, A, a) != 0) return -1;
    MemberLine m[2];
    for (int i = 0; i < 2; ++i)
        if (member_line(ctx, members[i], gap_tol, &m[i]) != 1) return -1;
    double pt[2][2], dir[2][2];
    for (int i = 0; i < 2; ++i)
        if (!meridian_generator(ctx, m[i], m[0].P, m[0].D, pt[i], dir[i])) return -1;
    double F[3], dd = 0;
    // The second member's axis point must lie within gap_tol of the first axis, because both
    // generators are drawn in one half-plane about that line.
    line_foot(m[0].P, m[0].D, m[1].P, F, nullptr, &dd);
    if (dd > gap_tol) return -1;
    double An[6];
    for (int i = 0; i < 2; ++i) {
        // Both axis points of the srev are dropped onto the common line. A move of more than
        // heal_tol by either one means that this is not a repair, and nothing has been written
        // yet.
        line_foot(m[0].P, m[0].D, A + 3 * i, An + 3 * i, nullptr, &dd);
        if (dd > heal_tol) return -1;
    }
    double C[3], c[2];
    conic_centre(k, C);
    {
        double Fc[3], ca = 0, cr = 0;
        line_foot(m[0].P, m[0].D, C, Fc, &ca, &cr);
        c[0] = cr;
        c[1] = ca;
    }
    if (!(c[0] > 0)) return -1;
    double Fk[2][2];
    for (int i = 0; i < 2; ++i) {
        double I = 0;
        foot2(pt[i], dir[i], c, Fk[i], &I);
        // Makes Fk a point on the shifted line. Take centre (7.1, 3.2), hmajor 2, a wall radial =
        // 5 and a flat face axial = 1. The feet (5, 3.2) and (7.1, 1) give Fk (7, 3.2) and (7.1,
        // 3), and the lines through them cross at N = (7, 3).
        if (I > 1e-5) {
            Fk[i][0] += (c[0] - Fk[i][0]) * k->hmajor / I;
            Fk[i][1] += (c[1] - Fk[i][1]) * k->hmajor / I;
        }
    }
    double t1 = 0, t2 = 0, N[2];
    if (line_intersection_2d(Fk[0], dir[0], Fk[1], dir[1], &t1, &t2, N) != 1) {
        // Shifted lines without a single crossing are accepted if their two points agree within
        // gap_tol in both coordinates, as when the members continue one another. The midpoint then
        // splits the difference.
        if (std::fabs(Fk[0][0] - Fk[1][0]) > gap_tol || std::fabs(Fk[0][1] - Fk[1][1]) > gap_tol) return -1;
        N[0] = (Fk[0][0] + Fk[1][0]) / 2;
        N[1] = (Fk[0][1] + Fk[1][1]) / 2;
    }
    // The axial move is along the first member's line, which the axis is
    // put on and along which N's axial coordinate is measured; along the
    // srev's own (possibly tilted) axis it would carry the centre off the
    // meridian circle it has to lie on.
    double Cn[3];
    for (int i = 0; i < 3; ++i) {
        // base is the axis point level with the old centre. The radial vector from it is scaled by
        // N[0] / c[0] and the axial change added: from (7.1, 3.2) to (7, 3) that is a factor 7 /
        // 7.1 and a move of -0.2 along D.
        const double base = m[0].P[i] + c[1] * m[0].D[i];
        Cn[i] = base + (C[i] - base) * N[0] / c[0] + (N[1] - c[1]) * m[0].D[i];
    }
    if (tracing() && (std::fabs(N[0] - c[0]) > 1e-8 || std::fabs(N[1] - c[1]) > 1e-8)) {
        log_debug("fix arc 2xtype10 centre - original %.8f %.8f %.8f\n", C[0], C[1], C[2]);
        log_debug("fix srev arc 2xtype10 centre - corrected %.8f %.8f %.8f\n", Cn[0], Cn[1], Cn[2]);
    }
    // The arc is placed before the axis is written, so a frame that cannot be made leaves the
    // whole srev as it was.
    if (!place_arc(k, Cn)) return -1;
    bool axis_moved = false;
    for (int i = 0; i < 6; ++i) axis_moved = axis_moved || std::fabs(A[i] - An[i]) > 1e-8;
    write_axis(s, An);
    drop_cache(s);
    if (axis_moved && tracing()) {
        log_debug("fix srev 2xtype10 axis\n");
        log_debug("   original %.8f %.8f %.8f,  %.8f %.8f %.8f\n", A[0], A[1], A[2], A[3], A[4], A[5]);
        log_debug("   modified %.8f %.8f %.8f,  %.8f %.8f %.8f\n", An[0], An[1], An[2], An[3], An[4], An[5]);
    }
    for (int i = 0; i < 2; ++i) {
        double T[2], I = 0, E[3];
        // The foot of N on a generator is the contact point, and E is the axis point level with
        // it. With N = (7, 3), the wall radial = 5 is touched at (5, 3) and the face axial = 1 at
        // (7, 1), so E sits at station 3 for the one and 1 for the other.
        foot2(pt[i], dir[i], N, T, &I);
        for (int j = 0; j < 3; ++j) E[j] = m[0].P[j] + T[1] * m[0].D[j];
        refit_member_edges(ctx, set, srev_id, m[i].id, E, "srev 2xtype10 curve %d\n", "srev 2xtype10 vertices %d %d\n",
                           "Error in refix of srev 2xtype10 edge %d\n",
                           "Error in location of srev 2xtype10 constraint edge\n");
    }
    return 0;
}

// Solves an arc srev against one to three straight members. Returns 0 or -1; a -1 from the edge
// refits at the end comes after the arc and axis have already been changed.
int solve_srev_type10(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t count, const int32_t* list,
                      double gap_tol, double heal_tol) {
    if (!list || count <= 0) return -1;
    std::vector<int32_t> members;
    for (int32_t i = 0; i < count; ++i) {
        const surface_constraint* c = constraint_at(ctx, set, list[i]);
        if (!c || c->type != 10) continue;
        const int32_t id = c->surf_gco_id;
        const int32_t t = slot_entity_type(ctx.slots, id);
        const bool straight = t == GCO_TCYLINDER || (t == GCO_SREVOLUTION && kind_of(srev_at(ctx, id)) == GCO_STRING);
        bool known = false;
        // A member that shares several edges may be listed by several constraints. It counts once,
        // or two equal axes would be tested for a meeting point.
        for (int32_t m : members) known = known || m == id;
        if (straight && !known) members.push_back(id);
    }
    const int32_t nm = static_cast<int32_t>(members.size());
    if (nm < 1 || nm > 3) {
        // With a single constraint this is reached when the neighbour is not straight, which is
        // the reverse role that solve_srev_type10_as_type4 checks for.
        if (count == 1 && solve_srev_type10_as_type4(ctx, set, srev_id, count, list) == 0) return 0;
        if (tracing()) log_info("Error %d in fillet block set for type 10 constraint\n", nm);
        return -1;
    }
    std::vector<MemberLine> lines;
    for (int32_t id : members) {
        MemberLine m;
        const int st = member_line(ctx, id, gap_tol, &m);
        if (st < 0) {
            say("Error in fillet block set for type 10 constraint\n");
            return -1;
        }
        // Swept cylinders without a conic generator drop out here, so lines can be shorter than
        // members. The choices below go by lines.size().
        if (st == 1) lines.push_back(m);
    }
    gco_srevolution* s = srev_at(ctx, srev_id);
    gco_conic* k = arc_of(s);
    if (lines.empty() || !k) {
        say("Error in fillet block set for type 10 constraint\n");
        return -1;
    }
    double C[3];
    conic_centre(k, C);
    const double Rf = k->hmajor;
    double Q[3], DC = 0;
    bool differs = false;
    int32_t corner = -1;
    int status = 0;
    if (lines.size() == 1) {
        line_foot(lines[0].P, lines[0].D, C, Q, nullptr, &DC);
        // An arc as large as the member's radius has its centre on the member's axis; a different
        // radius means a ring whose centre stays off it. For a member of radius 5, an arc of 5
        // goes to the axis, while an arc of 2 belongs at distance 3 or 7.
        differs = std::fabs(Rf - lines[0].R) > heal_tol;
        if (fix_srev_type10_corner_vertex(ctx, set, srev_id, lines[0].id, Rf, lines[0].D, Q, &corner) == 1)
            say("Single type10 constraint srev processing successful\n");
    } else {
        // The arc centre goes to where the member axes meet. Axes that are
        // near parallel (walls about one axis, one of them tilted) meet far
        // from the arc or on the axis of a ring, and a centre that would
        // move by more than the healing tolerance is no block centre: such
        // a pair counts as not meeting.
        auto meet = [&](const MemberLine& a, const MemberLine& b) {
            double t1 = 0, t2 = 0, X[3];
            if (line_intersection_3d(a.P, a.D, b.P, b.D, &t1, &t2, X) != 1 || dist3(X, C) > heal_tol) return false;
            std::memcpy(Q, X, sizeof X);
            return true;
        };
        bool found = meet(lines[0], lines[1]);
        // The first pair that meets fixes Q. With three lines the first is tried against the
        // second, then against the third.
        if (!found && lines.size() == 3) found = meet(lines[0], lines[2]);
        if (!found) {
            // Axes that give no usable point may still be one common axis, which the half-plane
            // solution handles. It does its own edge refits, so success returns at once.
            const int32_t two[2] = {lines[0].id, lines[1].id};
            if (solve_srev_2xtype10(ctx, set, srev_id, two, heal_tol, gap_tol) == 0) return 0;
            say("Error in fillet block centre calcs for type 10 constraint\n");
            // Q is computed here for the trace alone, as the srev is left unchanged.
            line_foot(lines[0].P, lines[0].D, C, Q, nullptr, nullptr);
            if (tracing() && dist3(Q, C) > 1e-8) log_info("type 10 centre shift %.9f\n", dist3(Q, C));
            // No pair of members gives a centre: the arc cannot touch them
            // all, and a centre dropped onto the first member's axis would
            // leave the others. The srev stays as it was.
            return -1;
        }
        // Reports how far the other axes miss Q. The offsets are traced and do not affect the
        // result.
        for (size_t i = 1; i < lines.size(); ++i) {
            double F[3], d = 0;
            line_foot(lines[i].P, lines[i].D, Q, F, nullptr, &d);
            if (tracing() && d > 1e-8) log_info("type 10 centre offset %.9f\n", d);
        }
    }
    if (lines.size() == 1 && differs) {
        const MemberLine& m = lines[0];
        if (m.cone) {
            if (fix_srev_type10_cone_centre(ctx, srev_id, m.id, gap_tol, heal_tol, Q) != 0) return -1;
        } else {
            double Cn[3] = {C[0], C[1], C[2]};
            bool moved = false;
            // Inside the member the centre belongs at R - Rf from the axis, outside at R + Rf.
            // With R = 10 and Rf = 2, a centre at 7.9 moves out to 8 and one at 12.1 moves in to
            // 12. Errors up to 1e-8 are left, and a centre on the axis has no direction to move
            // in.
            if (DC > 0 && m.R > DC && std::fabs(Rf + DC - m.R) > 1e-8) {
                for (int i = 0; i < 3; ++i) Cn[i] = Q[i] + (C[i] - Q[i]) * (m.R - Rf) / DC;
                moved = true;
            } else if (DC > 0 && DC > m.R && std::fabs(DC - Rf - m.R) > 1e-8) {
                for (int i = 0; i < 3; ++i) Cn[i] = Q[i] + (C[i] - Q[i]) * (m.R + Rf) / DC;
                moved = true;
            }
            if (moved) {
                if (tracing()) {
                    log_info("Srev type 10 original centre %.9f %.9f %.9f\n", C[0], C[1], C[2]);
                    log_info("Srev type 10 modded centre %.9f %.9f %.9f\n", Cn[0], Cn[1], Cn[2]);
                }
                if (!place_arc(k, Cn)) return -1;
            }
        }
        // The srev's axis onto the member's axis line.
        if (m.srev) {
            double A[6], a[3], An[6];
            if (axis_line(s, A, a) == 0) {
                // Projecting both axis points onto the member's line makes the two surfaces
                // coaxial, so they can touch along a full circle. A swept-cylinder member does not
                // reach this step, and the axis stays.
                for (int i = 0; i < 2; ++i) {
                    double d = 0;
                    line_foot(m.P, m.D, A + 3 * i, An + 3 * i, nullptr, &d);
                    if (tracing() && d > 1e-8)
                        log_info("Srev type 10 axis string pt %d shift  %.9f %.9f %.9f\n", i, An[3 * i] - A[3 * i],
                                 An[3 * i + 1] - A[3 * i + 1], An[3 * i + 2] - A[3 * i + 2]);
                }
                write_axis(s, An);
            }
        }
        drop_cache(s);
    } else {
        // The centre goes to Q and the axis must pass through it, as a circular arc revolved about
        // a line through its own centre sweeps a sphere. Both axis queries come before the first
        // write, so their failure changes nothing.
        double A[6], a[3];
        if (axis_line(s, A, a) != 0) return -1;
        double F[3], t = 0, d = 0;
        if (string_closest_param(s->axis, Q, F, &t, &d) != 0) return -1;
        if (tracing() && dist3(Q, C) > 1e-8) {
            log_info("Srev type 10 original centre %.9f %.9f %.9f\n", C[0], C[1], C[2]);
            log_info("Srev type 10 modded centre %.9f %.9f %.9f\n", Q[0], Q[1], Q[2]);
        }
        if (!place_arc(k, Q)) return -1;
        double An[6];
        // Both axis points get the same shift from F to Q, which keeps the axis direction; i % 3
        // runs through x, y, z twice. With F = (0, 0, 1) and Q = (0.01, 0, 1), both points move by
        // 0.01 in x.
        for (int i = 0; i < 6; ++i) An[i] = A[i] + (Q[i % 3] - F[i % 3]);
        if (tracing() && d > 1e-8) log_info("Srev type 10 string shift %.9f %.9f %.9f\n", Q[0] - F[0], Q[1] - F[1], Q[2] - F[2]);
        write_axis(s, An);
        drop_cache(s);
    }
    for (const MemberLine& m : lines)
        if (refit_member_edges(ctx, set, srev_id, m.id, Q, "srev type10 curve %d\n", "srev type10 vertices %d %d\n",
                               "Error in refix of srev type10 edge %d\n",
                               "Error in location of srev type10 constraint edge\n") != 0)
            status = -1;
    // corner is set just in the single-member case, so lines[0] is that member. Its own edge was
    // refitted above; the other two edges end at the moved corner vertex and have to follow it.
    if (corner >= 0 && status == 0 && ctx.faces[set].count == 3) {
        std::vector<int32_t> others;
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t r = ctx.faces[set].rows[i];
            const edge_gap_row& e = ctx.edges[r];
            if (e.surface_a != lines[0].id && e.surface_b != lines[0].id) others.push_back(r);
        }
        if (others.size() == 2 && refit_srev_type10s_edges(ctx.slots, others[0], others[1], corner, Q, rows_of(ctx)) != 0) {
            if (tracing())
                log_info("Error in refix of srev type10s edges %d %d\n", ctx.edges[others[0]].edge,
                         ctx.edges[others[1]].edge);
            status = -1;
        }
    }
    return status;
}

// Refits the edges between an arc srev and a straight neighbour without placing either surface.
// The set's own srev may play either role. Returns -1 when the pair has no such roles, shares no
// edge or a refit fails.
int fix_srev_echo_type10(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c) return -1;
    const int32_t nb = c->surf_gco_id;
    // Which of the two is the arc srev and which the straight surface.
    auto straight_kind = [&](int32_t id) {
        const int32_t t = slot_entity_type(ctx.slots, id);
        if (t == GCO_SREVOLUTION && kind_of(srev_at(ctx, id)) == GCO_STRING) return 1;
        if (t == GCO_TCYLINDER) {
            const gco_tcylinder* tc = static_cast<const gco_tcylinder*>(ctx.slots[id].entity);
            if (tc->generator && tc->generator->kind == GCO_CONIC) return 2;
        }
        return 0;
    };
    int32_t arc_id = 0, line_id = 0, kind = 0;
    // Each test also assigns kind, so a nonzero result means that the other surface is straight.
    // The set's srev is tried as the arc first.
    if (arc_of(srev_at(ctx, srev_id)) && (kind = straight_kind(nb)) != 0) {
        arc_id = srev_id;
        line_id = nb;
    } else if (arc_of(srev_at(ctx, nb)) && (kind = straight_kind(srev_id)) != 0) {
        arc_id = nb;
        line_id = srev_id;
    } else {
        return -1;
    }
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev_id, nb);
    EdgeView first;
    if (rows.empty() || !view_edge(ctx, rows[0], &first)) {
        if (tracing()) log_debug("Error in location of srev echo type10 constraint edge\n");
        return -1;
    }
    gco_srevolution* as = srev_at(ctx, arc_id);
    double A[6], a[3];
    if (axis_line(as, A, a) != 0) return -1;
    double C[3], Fv[3], Fc[3], l = 0, m = 0, P[3];
    conic_centre(arc_of(as), C);
    line_foot(A, a, first.vertex[0]->org, Fv, nullptr, &l);
    line_foot(A, a, C, Fc, nullptr, &m);
    // P is the arc centre turned about the arc's axis to the side of the first edge's first
    // vertex. With the vertex at radius l = 5 and the centre at m = 7, the vertex's radial vector
    // is scaled by 1.4 and set off from Fc. A vertex within 1e-4 of the axis gives no direction,
    // and the centre itself is used.
    for (int i = 0; i < 3; ++i) P[i] = l > 1e-4 ? Fc[i] + (first.vertex[0]->org[i] - Fv[i]) * m / l : C[i];
    // Each shared edge becomes the straight surface's circle at the
    // station of P (its parallel circle, or its generator's copy), trimmed
    // to its vertices, which are placed on it. Copying the untrimmed circle
    // and agreeing on a station with the vertices afterwards would give an
    // edge past its vertices, or vertices off their circle when neither was
    // fixed (the agreed station is then the vertices' own).
    int status = 0;
    // The same P serves all the shared edges, which puts them at one station on the straight
    // surface. An edge that fails is skipped and the result becomes -1.
    for (int32_t r : rows) {
        EdgeView ev;
        if (!view_edge(ctx, r, &ev)) {
            status = -1;
            continue;
        }
        if (refit_srev_type10_edge(ctx.slots, line_id, r, P, rows_of(ctx)) != 0) {
            if (tracing()) log_debug("Error in refix of srev echo type10 edge %d\n", ev.row->edge);
            status = -1;
            continue;
        }
        if (tracing()) log_debug("srev echo type10 curve %d edge %d fixed\n", ev.curve, ev.row->edge);
    }
    return status;
}
