/*
 * Fits a surface of revolution to a type 7 neighbour, which is a tcylinder with a conic generator
 * or a second srev, and then refits the edges the two share. solve_srev_type7 picks the solver
 * from the surface and generator types. Each solver derives a new axis and generator from the
 * neighbour, whose own surface stays fixed, writes them and drops the cache. Only then may the
 * edge refits run, because they project onto and evaluate the surfaces as they now stand. The
 * refits move vertices, rebuild edge curves and record each placement in the vertex rows, where
 * ctype tells later refits how far a vertex is already bound.
 */
#include "repair/constraints/srev_type7_solvers.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/curve_object.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curves.h"
#include "math/vector_math.h"
#include "repair/constraints/tcyl_classifiers.h"

using namespace srev_support;

namespace {

// Gives 0 for a null srev or one without a generator, so callers can compare kinds without a null
// check of their own.
int kind_of(const gco_srevolution* s) { return (s && s->generator) ? s->generator->kind : 0; }

// Accepts only one section of exactly two points. The solvers rely on this when they copy six
// doubles over the points in place.
gco_string* straight(gco_srevolution* s) {
    if (kind_of(s) != GCO_STRING) return nullptr;
    gco_string* g = static_cast<gco_string*>(s->generator->object);
    if (!g || g->num_sections != 1 || !g->sections || g->sections[0].num_points != 2 || !g->sections[0].points)
        return nullptr;
    return g;
}

// Null also when the generator is a conic without an object, which is why callers test the result
// after testing the kind. The pointer is to the generator's own conic, so writing through it
// changes the surface.
gco_conic* arc_of(gco_srevolution* s) {
    return kind_of(s) == GCO_CONIC ? static_cast<gco_conic*>(s->generator->object) : nullptr;
}

void trace_pts(const char* head, const double P[6]) {
    if (!tracing()) return;
    log_debug("%s", head);
    log_debug("%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", P[0], P[1], P[2], P[3], P[4], P[5]);
}

void info_if_tracing(const char* text) {
    if (tracing()) log_info("%s", text);
}

// True as soon as one of the n values is off by more than tol; NaN never counts as a difference.
bool differs(const double* a, const double* b, int n, double tol) {
    for (int k = 0; k < n; ++k)
        if (std::fabs(a[k] - b[k]) > tol) return true;
    return false;
}

// Each axis point onto the line through P along the unit d.
void relay_axis(const double A[6], const double P[3], const double d[3], double out[6]) {
    // A foot does not depend on the sign of d, so the two points keep the order they had along the
    // old axis. Their spacing shrinks by the cosine of the angle between the old axis and d.
    for (int i = 0; i < 2; ++i) line_foot(P, d, A + 3 * i, out + 3 * i, nullptr, nullptr);
}

// A cylinder generator at radius R about the axis line (P, d), keeping the
// extent and the angular position of G0.
bool cylinder_generator(const double G[6], const double P[3], const double d[3], double R, double out[6]) {
    // The radial direction is taken from the first generator point alone and used at both ends, so
    // the result is parallel to d even if G was slightly tilted. With the z axis, R = 5 and G from
    // (3,0,0) to (3.1,0,10), v is (1,0,0) and the result runs from (5,0,0) to (5,0,10).
    double H0[3], H1[3];
    line_foot(P, d, G, H0, nullptr, nullptr);
    line_foot(P, d, G + 3, H1, nullptr, nullptr);
    double v[3] = {G[0] - H0[0], G[1] - H0[1], G[2] - H0[2]};
    // A first point on the axis has no radial direction to keep, so no generator can be placed.
    if (normalise_vector(v) != 0) return false;
    for (int k = 0; k < 3; ++k) {
        out[k] = H0[k] + R * v[k];
        out[3 + k] = H1[k] + R * v[k];
    }
    return true;
}

// How edge_loop reports: error is logged in every run, info_traced only while tracing.
enum class Lvl { error, info_traced };

template <class F>
int edge_loop(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t neighbour, const char* refit,
              const char* locate, Lvl level, F refit_edge) {
    // Runs refit_edge on the rows of the edges both surfaces share. refit is a format that takes
    // the edge id, locate is plain text. Finding no shared edge counts as a failure, since the
    // constraint then has nothing to act on.
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev, neighbour);
    if (rows.empty()) {
        if (level == Lvl::error) log_error("%s", locate);
        else info_if_tracing(locate);
        return -1;
    }
    int status = 0;
    for (int32_t r : rows) {
        if (refit_edge(r) != 0) {
            if (level == Lvl::error) log_error(refit, ctx.edges[r].edge);
            else if (tracing()) log_info(refit, ctx.edges[r].edge);
            // One failed edge does not end the loop: the remaining edges are still refitted and
            // the failure is kept for the return value.
            status = -1;
        }
    }
    return status;
}

// The new circle at u of the srev, turned like the old conic's normal.
gco_conic* parallel_circle(gco_srevolution* s, double u, const gco_conic* old, bool traced_info) {
    int32_t type = 0;
    void* made = nullptr;
    // The iso curve is newly made and belongs to this function until it is returned; then the
    // caller must free it or put it into a slot.
    if (srevolution_iso_curve(s, 1, u, 0, &type, &made) != 0 || !made) return nullptr;
    if (type != GCO_CONIC) {
        if (traced_info) info_if_tracing("Error in support for srev type7 iso v curve type\n");
        else log_error("Error in support for srev type7 iso v curve type\n");
        free_curve_object(type, made);
        return nullptr;
    }
    gco_conic* K = static_cast<gco_conic*>(made);
    double Z0[3], Z[3];
    conic_axis(old, 2, Z0);
    conic_axis(K, 2, Z);
    // The normal decides which way the angle grows. If the new circle ran against the old one, the
    // arc from the first to the second vertex would cover the complementary part of the circle.
    if (dot3(Z0, Z) < 0) reverse_conic(&K);
    return K;
}

}  // namespace

// Drops P onto the line (Q, b), then drops that foot onto the line (P, a); both directions must be
// unit vectors. For perpendicular directions the two feet are the closest points of the lines,
// otherwise only an approximation. With P = (0,0,0), a = (1,0,0), Q = (2,1,3) and b = (0,1,0), FB
// is (2,0,3) and FA is (2,0,0), a distance of 3.
void project_point_between_lines(const double P[3], const double a[3], const double Q[3], const double b[3],
                                 double FA[3], double FB[3]) {
    const double pq[3] = {P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]};
    const double s = dot3(pq, b);
    for (int k = 0; k < 3; ++k) FB[k] = Q[k] + s * b[k];
    const double fp[3] = {FB[0] - P[0], FB[1] - P[1], FB[2] - P[2]};
    const double t = dot3(fp, a);
    for (int k = 0; k < 3; ++k) FA[k] = P[k] + t * a[k];
}

// A tcylinder neighbour is handled first, whatever the srev's generator. Between two srevs one
// generator must be a conic and the other a string; two of the same kind end in the error below.
int solve_srev_type7(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (c && s) {
        const int32_t nt = slot_entity_type(ctx.slots, c->surf_gco_id);
        if (nt == GCO_TCYLINDER) return solve_srev_type7t(ctx, set, srev_id, ci);
        if (nt == GCO_SREVOLUTION) {
            gco_srevolution* n = srev_at(ctx, c->surf_gco_id);
            if (kind_of(s) == GCO_CONIC && kind_of(n) == GCO_STRING) return solve_srev_type7c(ctx, set, srev_id, ci);
            if (kind_of(s) == GCO_STRING && kind_of(n) == GCO_CONIC) return solve_srev_type7s(ctx, set, srev_id, ci);
        }
    }
    log_error("Error in srev type7 surfaces or generator curves\n");
    return -1;
}

// Turns the srev into a cylinder about the line through the conic's centre along the tcylinder's
// direction, with the conic's hmajor as radius. For centre (10,0,0), radius 4 and direction z, an
// axis at x = 10.1 moves to x = 10 and a generator point (14.2,0,0) moves to (14,0,0).
int solve_srev_type7t(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!c || !s) return -1;
    const gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!t) return -1;
    if (kind_of(s) != GCO_STRING || !t->generator || t->generator->kind != GCO_CONIC || !t->generator->object) {
        log_error("Error in srev type7t generator curves\n");
        return -1;
    }
    gco_string* g = straight(s);
    if (!g) {
        log_error("Error in srev type7t generator curve\n");
        return -1;
    }
    double d[3], s0, s1;
    if (get_line_direction(t, d, &s0, &s1) != 0) return -1;
    const gco_conic* k = static_cast<const gco_conic*>(t->generator->object);
    double C[3];
    conic_centre(k, C);
    const double R = k->hmajor;
    double A[6], a[3], G[6], gd[3];
    if (axis_line(s, A, a) != 0 || string_line_direction(g, G, gd) != 0) return -1;
    double An[6], Gn[6];
    relay_axis(A, C, d, An);
    // The last step that can fail before the surface is written; up to here a return of -1 leaves
    // the srev as it was.
    if (!cylinder_generator(G, C, d, R, Gn)) return -1;
    trace_pts("srev type7t original axis \n", A);
    trace_pts("srev type7t original generator \n", G);
    write_axis(s, An);
    std::memcpy(g->sections[0].points, Gn, sizeof Gn);
    // The generator was edited after write_axis, so the cache is dropped once more before the edge
    // refits evaluate the surface.
    drop_cache(s);
    trace_pts("srev type7t modded axis \n", An);
    trace_pts("srev type7t modded generator \n", Gn);
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev type7t edge %d\n",
                     "Error in location of srev type7t constraint edge\n", Lvl::error,
                     [&](int32_t r) { return refit_srev_type7_edge(ctx, srev_id, r); });
}

// The srev with the arc generator gives way to the one with the straight generator. Its axis is
// made perpendicular to the neighbour's axis, its arc centre is put at the distance between the
// two axes, and its arc radius becomes the neighbour's radius at the joint.
int solve_srev_type7c(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    gco_srevolution* n = c ? srev_at(ctx, c->surf_gco_id) : nullptr;
    // A constraint of an srev to itself is refused, as moving the surface would also move its
    // reference.
    if (!s || !n || s == n) return -1;
    if (kind_of(n) != GCO_STRING || kind_of(s) != GCO_CONIC || !arc_of(s)) {
        info_if_tracing("Error in srev type7c generator curves\n");
        return -1;
    }
    gco_string* ng = straight(n);
    if (!ng) {
        info_if_tracing("Error in srev type7c generator curve\n");
        return -1;
    }
    gco_conic* k = arc_of(s);
    double C[3], X[3], Z[3];
    conic_centre(k, C);
    conic_axis(k, 0, X);
    conic_axis(k, 2, Z);
    double A[6], a[3], B[6], b[3];
    if (axis_line(s, A, a) != 0 || axis_line(n, B, b) != 0) return -1;
    double FS[3], FN[3];
    project_point_between_lines(A, a, B, b, FS, FN);
    double w[3], ap[3];
    // ap is the part of a perpendicular to b, scaled to unit length, so it still runs the way the
    // old axis did. Parallel axes have no such part and fail here.
    if (unit_cross_product(a, b, w, 1e-5) != 0 || unit_cross_product(b, w, ap, 1e-5) != 0) return -1;
    double An[6];
    relay_axis(A, FS, ap, An);
    // The first pair of feet belonged to the old direction. Now that ap is perpendicular to b, the
    // repeated call gives the true closest points of the two axes, and their distance L is used as
    // the new offset.
    project_point_between_lines(An, ap, B, b, FS, FN);
    // Offset and radius on the new axis.
    double H[3], O = 0, t = 0;
    line_foot(An, ap, C, H, &t, &O);
    const double L = std::sqrt((FS[0] - FN[0]) * (FS[0] - FN[0]) + (FS[1] - FN[1]) * (FS[1] - FN[1]) +
                               (FS[2] - FN[2]) * (FS[2] - FN[2]));
    if (!(O > 0)) return -1;  // an arc centre on the axis has no direction to scale
    double Cn[3];
    // (C - H) / O is the unit direction from the new axis to the old arc centre, so the centre
    // keeps its side of the axis but sits at distance L, level with FS. With C - H = (9.98,0,0)
    // and L = 10 the new centre is FS + (10,0,0).
    for (int k2 = 0; k2 < 3; ++k2) Cn[k2] = FS[k2] + (C[k2] - H[k2]) * L / O;
    double Wf[3], uN = 0, W = 0;
    // One query gives both values taken from the neighbour: W, the distance from its axis point to
    // its generator, becomes the arc radius, and uN, the parameter found there, fixes the circle
    // on which the shared edges are rebuilt.
    if (string_closest_param(ng, FN, Wf, &uN, &W) != 0) return -1;
    const double r[3] = {FS[0] - Cn[0], FS[1] - Cn[1], FS[2] - Cn[2]};
    double zr[3], Zp[3], Yp[3], Xp[3];
    // Zp is the old normal with its part along r removed, so the arc's plane contains the
    // direction to the axis. Xp is the old X with its part along Zp removed, so the arc's angles
    // are still counted from nearly the same direction.
    if (unit_cross_product(Z, r, zr, 1e-5) != 0 || unit_cross_product(r, zr, Zp, 1e-5) != 0 ||
        unit_cross_product(Zp, X, Yp, 1e-5) != 0 || unit_cross_product(Yp, Zp, Xp, 1e-5) != 0)
        return -1;
    // The new conic is built in a copy that also carries over the old angles. If the frame is
    // degenerate, neither the axis nor the generator has been touched.
    gco_conic probe = *k;
    if (!set_conic_frame(&probe, Cn, Xp, Yp)) return -1;
    probe.hmajor = W;
    trace_pts("srev type7c original axis \n", A);
    trace_pts("srev type7c modded axis \n", An);
    if (tracing()) {
        if (std::fabs(O - L) > 0.01) log_debug("type7c surface fix - offset change from %.8f to %.8f\n", O, L);
        if (std::fabs(k->hmajor - W) > 0.001)
            log_debug("type7c surface fix - radius change from %.8f to %.8f\n", k->hmajor, W);
        log_debug("srev type7c original conic \n");
        print_conic(k);
    }
    write_axis(s, An);
    *k = probe;
    drop_cache(s);
    if (tracing()) {
        log_debug("srev type7c modded conic \n");
        print_conic(k);
    }
    // The edges are rebuilt on the neighbour, not on the srev just moved: they are circles of the
    // surface with the straight generator, at its parameter uN.
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev type7c edge %d\n",
                     "Error in location of srev type7c constraint edge\n", Lvl::info_traced,
                     [&](int32_t row) { return refit_srev_type7cs_edge(ctx, c->surf_gco_id, row, uN); });
}

// The mirror case of solve_srev_type7c: here the srev with the straight generator gives way. It
// becomes a cylinder with the radius of the neighbour's arc, its axis passing through a position
// the arc's centre takes as it turns about the neighbour's axis.
int solve_srev_type7s(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    gco_srevolution* n = c ? srev_at(ctx, c->surf_gco_id) : nullptr;
    if (!s || !n || s == n) return -1;
    if (kind_of(s) != GCO_STRING || kind_of(n) != GCO_CONIC || !arc_of(n)) {
        if (tracing()) log_debug("Error in srev type7ss generator curves\n");
        return -1;
    }
    gco_string* g = straight(s);
    if (!g) {
        log_error("Error in srev type7s generator curve\n");
        return -1;
    }
    if (tracing()) log_debug("srev type7s constraint - %d fixed to %d\n", srev_id, c->surf_gco_id);
    const gco_conic* k = arc_of(n);
    double C[3];
    conic_centre(k, C);
    const double R = k->hmajor;
    double A[6], a[3], G[6], gd[3], B[6], b[3];
    if (axis_line(s, A, a) != 0 || string_line_direction(g, G, gd) != 0 || axis_line(n, B, b) != 0) return -1;
    double F0[3], F1[3], r0 = 0, r1 = 0;
    line_foot(G, gd, A, F0, nullptr, &r0);
    line_foot(G, gd, A + 3, F1, nullptr, &r1);
    // Both axis points must be equally far from the generator line, as on a cylinder. Distances of
    // 5 and 5.2 differ by more than 0.01, so that srev is refused rather than forced into a
    // cylinder.
    if (std::fabs(r0 - r1) > 0.01) {
        if (tracing()) log_debug("Error in srev type7ss srev definition\n");
        return -1;
    }
    double F[3], D = 0;
    line_foot(B, b, C, F, nullptr, &D);
    double P[3], ap[3];
    // With the arc centre on the neighbour's axis there is no circle of centres to pick a point
    // from. The new axis goes through the centre itself, along the part of a perpendicular to b.
    if (D < 1e-5) {
        double ba[3];
        if (unit_cross_product(b, a, ba, 1e-5) != 0 || unit_cross_product(ba, b, ap, 1e-5) != 0) return -1;
        std::memcpy(P, C, sizeof P);
    } else {
        double P1[3], P2[3];
        line_foot(A, a, F, P1, nullptr, nullptr);
        line_foot(B, b, P1, P2, nullptr, nullptr);
        double u[3] = {P1[0] - P2[0], P1[1] - P2[1], P1[2] - P2[2]};
        if (normalise_vector(u) != 0) return -1;
        // u points from the neighbour's axis to the srev's old axis, so P is the point on the
        // circle of arc centres nearest that side, and b x u is the tangent there. With the
        // neighbour's axis on z, C = (10,0,0) and the old axis parallel to x through (0,10.1,0), D
        // is 10, u is (0,1,0), P is (0,10,0) and the new axis is parallel to x.
        for (int i = 0; i < 3; ++i) P[i] = F[i] + D * u[i];
        if (unit_cross_product(b, u, ap, 1e-5) != 0) return -1;
        // b x u can come out against the old axis, so it is turned to run with a.
        if (dot3(ap, a) < 0)
            for (double& x : ap) x = -x;
    }
    double An[6], Gn[6];
    relay_axis(A, P, ap, An);
    if (!cylinder_generator(G, P, ap, R, Gn)) return -1;
    double gdn[3] = {Gn[3] - Gn[0], Gn[4] - Gn[1], Gn[5] - Gn[2]};
    if (normalise_vector(gdn) != 0) return -1;
    const double len = std::sqrt((Gn[3] - Gn[0]) * (Gn[3] - Gn[0]) + (Gn[4] - Gn[1]) * (Gn[4] - Gn[1]) +
                                 (Gn[5] - Gn[2]) * (Gn[5] - Gn[2]));
    double Fp[3], along = 0;
    line_foot(Gn, gdn, P, Fp, &along, nullptr);
    // With a generator of length 20 and P 5 along it, uS is 0.25. The value is not clamped: a
    // joint 22 along the same generator gives 1.1.
    const double uS = along / len;  // the generator's parameter: 0 at its first point, 1 at its second
    // Decides only about the trace; the new points are written in either case.
    if (differs(A, An, 6, 1e-8) || differs(G, Gn, 6, 1e-8)) {
        trace_pts("srev type7s original axis \n", A);
        trace_pts("srev type7s modified axis \n", An);
        trace_pts("srev type7s original generator \n", G);
        trace_pts("srev type7s modded generator \n", Gn);
    }
    write_axis(s, An);
    std::memcpy(g->sections[0].points, Gn, sizeof Gn);
    drop_cache(s);
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev type7s edge %d\n",
                     "Error in location of srev type7s constraint edge\n", Lvl::error,
                     [&](int32_t r) { return refit_srev_type7cs_edge(ctx, srev_id, r, uS); });
}

// Puts the vertices of a shared edge onto the srev and makes the curve pass through them. A string
// gets the vertices as its end points in place, a conic is replaced by a new circle of the srev,
// and other curves are refused.
int refit_srev_type7_edge(const srev_solve_context& ctx, int32_t srev_id, int32_t edge_row) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!s) return -1;
    double A[6], a[3];
    if (axis_line(s, A, a) != 0) return -1;
    int common = 0;  // 1 u, 2 v
    if (ev.type == GCO_STRING && kind_of(s) == GCO_STRING) {
        // common names the surface parameter that both vertices must share: v for a straight edge
        // on a straight generator, u for a conic whose normal is parallel to the axis in either
        // sense. With 0 each vertex keeps its own projection.
        common = 2;
    } else if (ev.type == GCO_CONIC) {
        double Z[3];
        conic_axis(static_cast<const gco_conic*>(ctx.slots[ev.curve].entity), 2, Z);
        if (std::fabs(std::fabs(dot3(Z, a)) - 1) < 1e-7) common = 1;
    }
    int status = 0;
    double uv0[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        double rec[9], uv[2] = {0, 0}, X[3];
        if (project_point_to_gco_surface(V, ctx.slots, srev_id, 1e-8, 0, 0, rec, uv) != 0) {
            status = -1;
            continue;
        }
        if (e == 0) {
            uv0[0] = uv[0];
            uv0[1] = uv[1];
        } else if (common > 0) {
            // The second vertex takes over the first one's shared parameter, since two separate
            // projections would differ slightly and the edge would not follow an iso curve. For u
            // of 0.25 and 0.25002 both are evaluated at 0.25, while each keeps its own v.
            uv[common - 1] = uv0[common - 1];
        }
        if (eval_gco_surface(ctx.slots, srev_id, 1, uv, X) != 0) {
            status = -1;
            continue;
        }
        const double before[3] = {V[0], V[1], V[2]};
        std::memcpy(V, X, sizeof X);
        trace_shift("srev type7 vertex %d shift ", vr.vertex, before, V);
        place_on_curve(vr, ev.curve, e);
    }
    if (tracing()) log_debug("srev type7 curve %d fix\n", ev.curve);
    if (status != 0) return -1;
    if (ev.type == GCO_STRING) {
        gco_string* str = static_cast<gco_string*>(ctx.slots[ev.curve].entity);
        if (!str->sections || str->num_sections < 1 || str->sections[0].num_points < 2 || !str->sections[0].points)
            return -1;
        std::memcpy(str->sections[0].points, ev.vertex[0]->org, sizeof(double) * 3);
        std::memcpy(str->sections[0].points + 3, ev.vertex[1]->org, sizeof(double) * 3);
        return 0;
    }
    if (ev.type == GCO_PCURVE) {
        log_error("Error in support for srev type7 curve \n");
        return -1;
    }
    if (ev.type != GCO_CONIC) return -1;
    // Only a conic of constant u can be rebuilt, because the replacement is taken from the surface
    // as an iso curve at uv0[0].
    if (common != 1) {
        log_error("Error in support for srev type7 non iso conic curve\n");
        return -1;
    }
    const gco_conic* old = static_cast<const gco_conic*>(ctx.slots[ev.curve].entity);
    gco_conic* K = parallel_circle(s, uv0[0], old, false);
    if (!K) return -1;
    double p[2];
    for (int e = 0; e < 2; ++e) {
        double Q[3], d = 0;
        if (project_point_on_conic(K, ev.vertex[e]->org, Q, &p[e], &d) != 0) {
            free_conic(&K);
            return -1;
        }
    }
    // The end angle must not lie below the start. For an arc across the zero angle with 6.0 and
    // 0.5, the end becomes about 6.783.
    if (p[1] < p[0]) p[1] += kTwoPi;
    K->start_angle = p[0];
    K->end_angle = p[1];
    if (tracing()) {
        log_debug("srev type 7 iso u edge original conic :-\n");
        print_conic(old);
        log_debug("srev type 7 iso u edge modified conic :-\n");
        print_conic(K);
    }
    // Must come last: old still points to the curve in the slot, and the call frees it.
    replace_slot_curve(ctx.slots, ev.curve, GCO_CONIC, K);
    return 0;
}

// Replaces the edge curve by the circle at parameter u of the srev and brings the vertices to it
// as far as they are still free. Until replace_slot_curve is reached the circle belongs to this
// function, so each failing return frees it and leaves the old curve in its slot.
int refit_srev_type7cs_edge(const srev_solve_context& ctx, int32_t srev_id, int32_t edge_row, double u) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!s) return -1;
    if (tracing()) log_debug("srev type7 curve %d fix\n", ev.curve);
    if (ev.type != GCO_CONIC) {
        info_if_tracing("Error in support for srev type7cs non iso conic curve\n");
        return -1;
    }
    const gco_conic* old = static_cast<const gco_conic*>(ctx.slots[ev.curve].entity);
    gco_conic* K = parallel_circle(s, u, old, true);
    if (!K) return -1;
    double p[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        double* V = ev.vertex[e]->org;
        double Q[3], d = 0;
        // Gives the vertex's nearest point Q on the new circle and its angle. For a vertex that is
        // already fixed, this angle still trims the arc although the vertex stays put.
        if (project_point_on_conic(K, V, Q, &p[e], &d) != 0) {
            free_conic(&K);
            return -1;
        }
        const double before[3] = {V[0], V[1], V[2]};
        if (vr.ctype == 0) {
            if (tracing()) log_debug("Vertex constrained to %d\n", ev.curve);
            std::memcpy(V, Q, sizeof Q);
            place_on_curve(vr, ev.curve, e);
        } else if (vr.ctype == 1) {
            const int32_t st = slot_entity_type(ctx.slots, vr.set_curve);
            double param = 0;
            // A vertex already held by one curve has to stay on it, so it goes to the crossing of
            // that curve with the new circle, searched from Q, and not to Q's first position.
            if (st == 0 || intersect_curves_near_point(ctx.slots[vr.set_curve].entity, st, K, GCO_CONIC, Q, 1e-9,
                                                       &param) != 0) {
                free_conic(&K);
                return -1;
            }
            if (tracing()) log_debug("srev type7cs vertex %d constrained to %d and %d\n", vr.vertex, vr.set_curve, ev.curve);
            std::memcpy(V, Q, sizeof Q);
            double F[3];
            // The crossing differs from the first projection, so the angle is taken again from the
            // moved vertex; otherwise the arc would end beside it.
            if (project_point_on_conic(K, V, F, &p[e], &d) != 0) {
                free_conic(&K);
                return -1;
            }
            place_on_second_curve(vr, ev.curve, e);
        } else if (tracing()) {
            log_debug("Vertex %d already constrained to %d, %d\n", vr.vertex, vr.set_curve, vr.set_curve2);
            if (std::fabs(Q[0] - V[0]) > 1e-8 || std::fabs(Q[1] - V[1]) > 1e-8 || std::fabs(Q[2] - V[2]) > 1e-8)
                log_debug("type7cs fixed vertex error %.8f %.8f %.8f\n", Q[0] - V[0], Q[1] - V[1], Q[2] - V[2]);
        }
        if (tracing() && differs(before, V, 3, 1e-8))
            log_debug("type7cs vertex %d shift %.8f %.8f %.8f\n", vr.vertex, V[0] - before[0], V[1] - before[1],
                      V[2] - before[2]);
    }
    if (p[1] < p[0]) p[1] += kTwoPi;
    K->start_angle = p[0];
    K->end_angle = p[1];
    if (tracing()) {
        log_debug("srev type 7cs iso u edge original conic :-\n");
        print_conic(old);
        log_debug("srev type 7cs iso u edge modified conic :-\n");
        print_conic(K);
    }
    replace_slot_curve(ctx.slots, ev.curve, GCO_CONIC, K);
    return 0;
}

// Chooses the parameter u at which an edge between two srevs becomes a circle of the one with the
// straight generator, then leaves the rebuilding to refit_srev_type7cs_edge. If both generators
// are straight, srev_id is used; if neither is, the result is -1. No vertex is moved here.
int refit_srev_type7s_edge(const srev_solve_context& ctx, int32_t srev_id, int32_t neighbour, int32_t edge_row) {
    gco_srevolution* s = srev_at(ctx, srev_id);
    gco_srevolution* n = srev_at(ctx, neighbour);
    int32_t line_srev = 0;
    if (kind_of(s) == GCO_STRING) line_srev = srev_id;
    else if (kind_of(n) == GCO_STRING) line_srev = neighbour;
    else return -1;
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    double u[2] = {0, 0};
    // The class says how strongly a vertex determines u: 0 for one not yet placed, 1 for one on a
    // single curve that passes the tangent test below, 2 for one treated as fixed.
    int cls[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        const vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        double rec[9], uv[2] = {0, 0};
        if (project_point_to_gco_surface(ev.vertex[e]->org, ctx.slots, line_srev, 1e-9, 0, 0, rec, uv) != 0)
            return -1;
        u[e] = uv[0];
        if (vr.ctype == 0) {
            cls[e] = 0;
        } else if (vr.ctype == 1) {
            double T[3], t = 0;
            // Set before the tangent is looked up, so a failed lookup or a vector too short to
            // give an angle counts as fixed.
            cls[e] = 2;
            if (slot_tangent_near(ctx.slots, vr.set_curve, ev.vertex[e]->org, T, &t) == 0) {
                const double lv = dot3(rec + 6, rec + 6), lt = dot3(T, T);
                if (lv > 1e-7 && lt > 1e-8 && dot3(rec + 6, T) / std::sqrt(lv * lt) > 0.1) cls[e] = 1;
            }
        } else {
            cls[e] = 2;
        }
    }
    // The vertex of the higher class decides, and equal classes share the mean. With u of 0.30 and
    // 0.34, classes 2 and 0 give 0.30, while 1 and 1 give 0.32. Two fixed vertices more than 1e-4
    // apart are reported while tracing, and the mean is still used.
    double x = (u[0] + u[1]) / 2;
    if (cls[0] == 2 && cls[1] == 2) {
        if (std::fabs(u[0] - u[1]) > 1e-4 && tracing())
            log_error("Edge ype 7s vertex Error - over constrained vertices\n");
    } else if (cls[0] == 2) {
        x = u[0];
    } else if (cls[1] == 2) {
        x = u[1];
    } else if (cls[0] == 1 && cls[1] == 1) {
        x = (u[0] + u[1]) / 2;
    } else if (cls[0] == 1) {
        x = u[0];
    } else if (cls[1] == 1) {
        x = u[1];
    }
    return refit_srev_type7cs_edge(ctx, line_srev, edge_row, x);
}

// Refits the shared edges only and moves neither surface, unlike the solvers above. Edges with a
// tcylinder are projected onto this srev; edges with another srev become circles of whichever of
// the two has the straight generator. Any other neighbour type gives -1 without a message.
int fix_srev_echo_type7(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c || !srev_at(ctx, srev_id)) return -1;
    const int32_t nt = slot_entity_type(ctx.slots, c->surf_gco_id);
    if (nt != GCO_TCYLINDER && nt != GCO_SREVOLUTION) return -1;
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev echo type7 edge %d\n",
                     "Error in location of srev echo type7 constraint edge\n", Lvl::error, [&](int32_t r) {
                         return nt == GCO_TCYLINDER ? refit_srev_type7_edge(ctx, srev_id, r)
                                                    : refit_srev_type7s_edge(ctx, srev_id, c->surf_gco_id, r);
                     });
}
