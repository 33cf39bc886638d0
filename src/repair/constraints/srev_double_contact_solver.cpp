/*
 * Fits a surface of revolution with a straight generator between two neighbours that it touches
 * along one line each. Both neighbours are first reduced to a plane or recognised as an arc-swept
 * cylinder, and that decides the method. With two planes, the axis is shifted to the right
 * distance from both and carries the generator with it. With a plane and a cylinder, the axis
 * stays and the generator's first two points are moved radially. In both cases the contact lines
 * are worked out before the surface is written, and then the shared edges of each neighbour are
 * projected onto its line.
 */
#include "repair/constraints/srev_double_contact_solver.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_simplification.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"
#include "repair/constraints/plane_fixers.h"
#include "repair/constraints/tcyl_classifiers.h"

using namespace srev_support;

namespace {

// bad_flat is a neighbour of flat type whose directions give no normal; other is one that neither
// method can treat.
enum class Kind { flat, arc, other, bad_flat };

// The normal and point are filled in only for a flat neighbour. ci leads back to the constraint,
// from which the mixed case reads its contact angle.
struct Neighbour {
    int32_t id = 0;
    int32_t ci = -1;
    Kind kind = Kind::other;
    double n[3] = {0, 0, 0};
    double o[3] = {0, 0, 0};
};

// The kind of a neighbour with its normal and point when flat.
Kind classify(gco_data* slots, int32_t id, double n[3], double o[3], bool* plane_failed) {
    const int32_t t = slot_entity_type(slots, id);
    if (t == GCO_PLANE) {
        const gco_plane* p = static_cast<const gco_plane*>(slots[id].entity);
        if (unit_cross_product(p->uvec, p->vvec, n, 1e-8) != 0) {
            *plane_failed = true;
            return Kind::bad_flat;
        }
        std::memcpy(o, p->org, sizeof(double) * 3);
        return Kind::flat;
    }
    if (t == GCO_TCYLINDER) {
        const gco_tcylinder* c = static_cast<const gco_tcylinder*>(slots[id].entity);
        if (c->generator && c->generator->kind == GCO_STRING) {
            double pts[6], g[3], d[3], s0, s1;
            // Generator and directrix direction span the plane. Parallel directions have no cross
            // product and make the neighbour bad_flat.
            if (string_line_direction(static_cast<const gco_string*>(c->generator->object), pts, g) != 0 ||
                get_line_direction(c, d, &s0, &s1) != 0 || unit_cross_product(g, d, n, 1e-8) != 0)
                return Kind::bad_flat;
            std::memcpy(o, pts, sizeof(double) * 3);
            return Kind::flat;
        }
        if (c->generator && c->generator->kind == GCO_CONIC && c->generator->object &&
            static_cast<const gco_conic*>(c->generator->object)->type == 'a')
            return Kind::arc;
    }
    return Kind::other;
}

// Returns the string only if its first section has at least one point. Callers that need two
// points check that themselves.
gco_string* first_line(gco_srevolution* s) {
    if (!s || !s->generator || s->generator->kind != GCO_STRING) return nullptr;
    gco_string* g = static_cast<gco_string*>(s->generator->object);
    if (!g || g->num_sections < 1 || !g->sections || g->sections[0].num_points < 1 || !g->sections[0].points)
        return nullptr;
    return g;
}

// The edge refits of one neighbour along the line (L, u).
int refit_neighbour_edges(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t neighbour,
                          const double L[3], const double u[3]) {
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev, neighbour);
    if (rows.empty()) {
        if (tracing()) log_info("Error in location of srev 2xtype5 constraint edge\n");
        return -1;
    }
    int status = 0;
    // Carries on after a failed edge so that the remaining ones still reach the new line; the
    // status remembers the failure.
    for (int32_t r : rows)
        if (refit_srev_2xtype5_edge(ctx, srev, r, L, u) != 0) {
            if (tracing()) log_info("Error in refix of srev 2xtype5 edge %d\n", ctx.edges[r].edge);
            status = -1;
        }
    return status;
}

// The list must hold two constraint indices. Their order is kept in nb, and the edges of two flat
// neighbours are later refitted in that order.
bool read_pair(const srev_solve_context& ctx, int32_t set, const int32_t* list, Neighbour nb[2]) {
    if (!list) return false;
    for (int i = 0; i < 2; ++i) {
        const surface_constraint* c = constraint_at(ctx, set, list[i]);
        if (!c) return false;
        nb[i].id = c->surf_gco_id;
        nb[i].ci = list[i];
    }
    return true;
}

}  // namespace

int refit_srev_2xtype5_edge(const srev_solve_context& ctx, int32_t, int32_t edge_row, const double L[3],
                            const double u[3]) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    // Vertices are moved even if an earlier refit has placed them; that is only traced. The last
    // line a vertex is projected on decides its position.
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        double F[3];
        line_foot(L, u, V, F, nullptr, nullptr);
        const double before[3] = {V[0], V[1], V[2]};
        std::memcpy(V, F, sizeof F);
        trace_shift("srev 2xtype5 vertex %d shift ", vr.vertex, before, V);
        place_on_curve(vr, ev.curve, e);
    }
    if (tracing()) log_debug("srev 2xtype5 curve %d fix\n", ev.curve);
    if (gco_string* s = slot_object<gco_string>(ctx.slots, ev.curve, GCO_STRING)) {
        if (s->num_sections < 1 || !s->sections || !s->sections[0].points) return -1;
        // All points of the first section go onto the line, the inner ones included, so the string
        // becomes straight.
        for (int j = 0; j < s->sections[0].num_points; ++j) {
            double* P = s->sections[0].points + 3 * j;
            double F[3];
            line_foot(L, u, P, F, nullptr, nullptr);
            std::memcpy(P, F, sizeof F);
        }
        return 0;
    }
    if (gco_pcurve* p = slot_object<gco_pcurve>(ctx.slots, ev.curve, GCO_PCURVE)) {
        if (!p->points) return -1;
        for (int j = 0; j < p->npoints; ++j) {
            double* c = p->points + 4 * j;
            // Control points are relative to the origin, while the line is in model space. Each
            // point is therefore converted, projected and converted back, and the fourth value of
            // each is left alone.
            const double X[3] = {c[0] + p->origin[0], c[1] + p->origin[1], c[2] + p->origin[2]};
            double F[3];
            line_foot(L, u, X, F, nullptr, nullptr);
            for (int k = 0; k < 3; ++k) c[k] = F[k] - p->origin[k];
        }
        free_pcurve_data(&p->samples);
        return 0;
    }
    return -1;
}

int solve_srev_2xtype5(const srev_solve_context& ctx, int32_t set, int32_t srev_id, const int32_t* list) {
    gco_srevolution* s = srev_at(ctx, srev_id);
    Neighbour nb[2];
    if (!s || !read_pair(ctx, set, list, nb)) return -1;
    bool plane_failed = false, unsupported = false, tcyl_failed = false;
    int arcs = 0;
    for (Neighbour& q : nb) {
        q.kind = classify(ctx.slots, q.id, q.n, q.o, &plane_failed);
        if (plane_failed) return -1;
        if (q.kind == Kind::bad_flat) tcyl_failed = true;
        if (q.kind == Kind::arc) ++arcs;
        if (q.kind == Kind::other) unsupported = true;
    }
    // Tested before tcyl_failed, so an unsupported neighbour is reported even when the other one
    // is a flat tcyl without a usable normal.
    if (unsupported) {
        if (tracing()) log_info("2xtype5 for unsupported surface types required\n");
        return -1;
    }
    if (tcyl_failed) return -1;
    if (arcs == 1) return solve_srev_2xtype5b(ctx, set, srev_id, list);
    if (arcs == 2) {
        if (tracing()) log_info("2xtype5 for unsupported tcyl types required\n");
        return -1;
    }
    gco_string* g = first_line(s);
    if (!g) {
        if (tracing())
            log_info("srev-plane 2xtype 5 fix required for curve type %d\n", s->generator ? s->generator->kind : 0);
        return -1;
    }
    double A[6], a[3];
    if (axis_line(s, A, a) != 0) return -1;
    double shift[6], An[6];
    for (int k = 0; k < 2; ++k) {
        // r is the distance from this axis end to the generator, which is the radius the surface
        // has there. The end must stand at that distance from both planes.
        double foot[3], t = 0, r = 0;
        if (string_closest_param(g, A + 3 * k, foot, &t, &r) != 0) return -1;
        double d[2], sg[2], e[2];
        for (int i = 0; i < 2; ++i) {
            const double rel[3] = {A[3 * k] - nb[i].o[0], A[3 * k + 1] - nb[i].o[1], A[3 * k + 2] - nb[i].o[2]};
            d[i] = dot3(rel, nb[i].n);
            sg[i] = d[i] > 0 ? 1 : -1;
            // e is how much further from plane i the end has to go, measured on the side it is
            // already on; a negative value brings it closer. A radius of 5 at a height of 4.9
            // gives 0.1.
            e[i] = r - sg[i] * d[i];
        }
        // c is the cosine between the normals after both are turned towards the axis end. Rounding
        // could take it just above 1, hence the cap. Near 1 or -1 the planes are parallel, no
        // shift along the two normals can meet both distances, and the division below would blow
        // up.
        const double c = std::fmin(1.0, sg[0] * sg[1] * dot3(nb[0].n, nb[1].n));
        const double den = 1 - c * c;
        if (den < 1e-6) {
            if (tracing()) log_info("srev 2xtype5 parallel planes required\n");
            return -1;
        }
        // Moving along one normal also changes the distance to the other plane by c, so the two
        // amounts are solved together. With c = 0.5 and e = (0.1, 0), they are 0.1333 and -0.0667:
        // the first distance grows by 0.1333 - 0.0333 = 0.1, the second by 0.0667 - 0.0667 = 0.
        const double f1 = (e[0] - c * e[1]) * sg[0] / den, f2 = (e[1] - c * e[0]) * sg[1] / den;
        for (int j = 0; j < 3; ++j) {
            shift[3 * k + j] = f1 * nb[0].n[j] + f2 * nb[1].n[j];
            An[3 * k + j] = A[3 * k + j] + shift[3 * k + j];
        }
        if (tracing()) {
            log_info("srev 2xtype5 string axis shift:- ");
            for (int j = 0; j < 3; ++j) log_info(" %-.8f", shift[3 * k + j]);
            log_info(" \n");
        }
    }
    // The generator carried along the new axis, worked out before writing.
    gco_string_section sec{};
    sec.num_points = 2;
    sec.points = An;
    gco_string axis_view{};
    axis_view.gco_type = GCO_STRING;
    axis_view.num_sections = 1;
    axis_view.sections = &sec;
    const int np = g->sections[0].num_points;
    std::vector<double> G(g->sections[0].points, g->sections[0].points + 3 * np);
    for (int j = 0; j < np; ++j) {
        double foot[3], t = 0, dist = 0;
        if (string_closest_param(&axis_view, &G[3 * j], foot, &t, &dist) != 0) return -1;
        // Each point takes a blend of the two end shifts by its position t on the new axis: the
        // start's shift at t = 0, the end's at t = 1, half of each in the middle.
        for (int i = 0; i < 3; ++i) G[3 * j + i] += (1 - t) * shift[i] + t * shift[3 + i];
    }
    // F[i] holds the feet of the new axis ends on plane i, and u[i] the unit direction between
    // them: the contact line with that neighbour. Both lines must exist before the srev is
    // written.
    double F[2][6], u[2][3];
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 2; ++k) {
            const double rel[3] = {An[3 * k] - nb[i].o[0], An[3 * k + 1] - nb[i].o[1], An[3 * k + 2] - nb[i].o[2]};
            const double h = dot3(rel, nb[i].n);
            for (int j = 0; j < 3; ++j) F[i][3 * k + j] = An[3 * k + j] - h * nb[i].n[j];
        }
        for (int j = 0; j < 3; ++j) u[i][j] = F[i][3 + j] - F[i][j];
        if (normalise_vector(u[i]) != 0) return -1;
    }
    write_axis(s, An);
    std::memcpy(g->sections[0].points, G.data(), sizeof(double) * 3 * np);
    drop_cache(s);
    int status = 0;
    // The second neighbour is refitted even when the first one fails.
    for (int i = 0; i < 2; ++i)
        if (refit_neighbour_edges(ctx, set, srev_id, nb[i].id, F[i], u[i]) != 0) status = -1;
    return status;
}

int solve_srev_2xtype5b(const srev_solve_context& ctx, int32_t set, int32_t srev_id, const int32_t* list) {
    gco_srevolution* s = srev_at(ctx, srev_id);
    Neighbour nb[2];
    if (!s || !s->generator || !read_pair(ctx, set, list, nb)) return -1;
    // A pcurve with just two control points that is straight to within 1e-5 is replaced by a
    // string, since the rest works on string points. The generator owns the new string and the old
    // curve is freed. This exchange stays in place even if a later step returns -1.
    if (s->generator->kind == GCO_PCURVE) {
        gco_pcurve* p = static_cast<gco_pcurve*>(s->generator->object);
        gco_string* str = nullptr;
        if (!p || p->npoints != 2 || pcurve_to_string(p, 1e-5, &str) != 0 || !str) return -1;
        free_pcurve(&p);
        s->generator->object = str;
        s->generator->kind = GCO_STRING;
        drop_cache(s);
    }
    if (s->generator->kind != GCO_STRING || !first_line(s)) return -1;
    bool plane_failed = false;
    int flat = -1, arc = -1;
    for (int i = 0; i < 2; ++i) {
        nb[i].kind = classify(ctx.slots, nb[i].id, nb[i].n, nb[i].o, &plane_failed);
        // Exactly one neighbour of each kind is needed. A second flat or a second arc is not
        // recorded, so the other index stays -1 and the test below rejects the pair.
        if (nb[i].kind == Kind::flat && flat < 0) flat = i;
        else if (nb[i].kind == Kind::arc && arc < 0) arc = i;
    }
    if (flat < 0 || arc < 0) return -1;
    const surface_constraint* tc = constraint_at(ctx, set, nb[arc].ci);
    // value2 of the cylinder's constraint is the angle on its arc at which the contact line lies.
    const double theta = tc->value2;
    const double* n = nb[flat].n;
    const double* o = nb[flat].o;
    const gco_tcylinder* T = static_cast<const gco_tcylinder*>(ctx.slots[nb[arc].id].entity);
    const gco_conic* k = static_cast<const gco_conic*>(T->generator->object);
    double CT[3], X[3], Y[3];
    conic_centre(k, CT);
    conic_axis(k, 0, X);
    conic_axis(k, 1, Y);
    const double RT = k->hmajor;
    const gco_string* dir = (T->directrix && T->directrix->kind == GCO_STRING)
                                ? static_cast<const gco_string*>(T->directrix->object)
                                : nullptr;
    if (!dir || dir->num_sections < 1 || !dir->sections || dir->sections[0].num_points < 2) return -1;
    const double* dp = dir->sections[0].points;
    const int last = dir->sections[0].num_points - 1;
    double D[3] = {dp[3 * last] - dp[0], dp[3 * last + 1] - dp[1], dp[3 * last + 2] - dp[2]};
    if (normalise_vector(D) != 0) return -1;
    double G[3];
    // The direction from the cylinder's axis to the contact line, at angle theta in the arc's own
    // frame.
    for (int j = 0; j < 3; ++j) G[j] = std::cos(theta) * X[j] + std::sin(theta) * Y[j];
    double A[6], a[3];
    if (axis_line(s, A, a) != 0) return -1;
    double N[6], An[6], shift[6];
    for (int kk = 0; kk < 2; ++kk) {
        double F[3];
        line_foot(CT, D, A + 3 * kk, F, nullptr, nullptr);
        // N is level with the axis end but on the cylinder's contact line. The two N points later
        // give the line for the cylinder's edges.
        for (int j = 0; j < 3; ++j) N[3 * kk + j] = F[j] + RT * G[j];
        const double nv[3] = {N[3 * kk] - A[3 * kk], N[3 * kk + 1] - A[3 * kk + 1], N[3 * kk + 2] - A[3 * kk + 2]};
        // V is 1 when the axis end lies further out along G than the contact line, and -1 when it
        // lies further in. W gives the side of the plane on which N lies.
        const double V = dot3(nv, G) < 0 ? 1 : -1;
        const double rel[3] = {N[3 * kk] - o[0], N[3 * kk + 1] - o[1], N[3 * kk + 2] - o[2]};
        const double p = dot3(rel, n);
        const double W = p > 0 ? 1 : -1;
        // Looks for the point on the line through N along G that is as far from the plane as from
        // N. With V = W = 1, p = 4 and n.G = -0.6, den is 1.6 and sdist is 2.5, and the height
        // there is 4 - 1.5 = 2.5. A zero den means that the height grows as fast as the distance,
        // so no such point exists.
        const double den = 1 - V * W * dot3(n, G);
        if (std::fabs(den) < 1e-12) return -1;
        const double sdist = V * W * p / den;
        for (int j = 0; j < 3; ++j) {
            An[3 * kk + j] = N[3 * kk + j] + sdist * G[j];
            shift[3 * kk + j] = An[3 * kk + j] - A[3 * kk + j];
        }
    }
    if (tracing()) {
        double sum = 0;
        for (double x : shift) sum += std::fabs(x);
        if (sum > 1e-5)
            for (int kk = 0; kk < 2; ++kk) {
                log_info("srev 2xtype5 b string axis shift:- ");
                for (int j = 0; j < 3; ++j) log_info(" %-.8f", shift[3 * kk + j]);
                log_info("\n");
            }
    }
    gco_string* g = first_line(s);
    if (g->sections[0].num_points < 2) return -1;
    double Gp[6], Q[6], gshift[6];
    std::memcpy(Gp, g->sections[0].points, sizeof Gp);
    for (int j = 0; j < 2; ++j) {
        double F[3], rho = 0;
        // rho is the generator point's present radius about the axis. A point on the axis has no
        // radial direction to move in and would divide by zero below, so it is refused.
        line_foot(A, a, Gp + 3 * j, F, nullptr, &rho);
        if (rho <= 0) return -1;
        const double rel[3] = {F[0] - o[0], F[1] - o[1], F[2] - o[2]};
        const double p = dot3(rel, n);
        for (int i = 0; i < 3; ++i) {
            Q[3 * j + i] = F[i] - p * n[i];
            // Scales the radial offset until the radius equals the axis's distance from the plane
            // at that level. With rho = 5 and |p| = 4.9 the factor is -0.02, so the point moves
            // 0.1 towards the axis. Q, the foot of F on the plane, is a point of the contact line.
            gshift[3 * j + i] = (Gp[3 * j + i] - F[i]) * (std::fabs(p) / rho - 1);
        }
    }
    if (tracing()) {
        double sum = 0;
        for (double x : gshift) sum += std::fabs(x);
        if (sum > 1e-5)
            for (int j = 0; j < 2; ++j) {
                log_info("srev 2xtype5 b string generator shift:- ");
                for (int i = 0; i < 3; ++i) log_info(" %-.8f", gshift[3 * j + i]);
                log_info("\n");
            }
    }
    double uL[3] = {Q[3] - Q[0], Q[4] - Q[1], Q[5] - Q[2]};
    double uT[3] = {N[3] - N[0], N[4] - N[1], N[5] - N[2]};
    // Last test before the write: each contact line needs two distinct points to have a direction.
    if (normalise_vector(uL) != 0 || normalise_vector(uT) != 0) return -1;
    // The generator's shifts were worked out against the axis as it stands,
    // which bring it to its contact distance from the flat neighbour: the
    // generator takes them and the axis stays, so that the surface and the
    // contact lines refitted below agree. The axis shifts are only traced.
    for (int i = 0; i < 6; ++i) g->sections[0].points[i] = Gp[i] + gshift[i];
    drop_cache(s);
    int status = 0;
    // The plane's edges go on the line through Q and the cylinder's on the line through N. Both
    // are refitted whatever the other returns.
    if (refit_neighbour_edges(ctx, set, srev_id, nb[flat].id, Q, uL) != 0) status = -1;
    if (refit_neighbour_edges(ctx, set, srev_id, nb[arc].id, N, uT) != 0) status = -1;
    return status;
}
