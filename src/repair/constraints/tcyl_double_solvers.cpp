// Tcyl solvers of an arc generator fixed after two neighbours at once (a
// fillet between them): two planes or flat tcyls (double type 6), two
// parallel tcyls swept from arcs or lines (double type 4). The arc keeps its
// radius (between two parallel planes it takes half their distance), the
// vector and the arc normal turn onto the common direction, the centre moves
// until the arc touches both, and the shared edges move onto the rulings
// through the touching points.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/lines_planes.h"
#include "math/vector_math.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/constraints/tcyl_solvers.h"

namespace {


double vdot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Zero counts as negative, so the result is never 0 and can scale a vector without wiping it out.
double sign_of(double x) { return x > 0 ? 1.0 : -1.0; }

double vlen(const double a[3]) { return std::sqrt(vdot(a, a)); }

// Unit normal and a point of a plane or of a flat tcyl.
int flat_neighbour(const tcyl_solve_context& ctx, int32_t id, double U[3], double P[3]) {
    // The slot type decides the reading: a plane takes its normal from its two axes, and a tcyl is
    // accepted only when its generator is a straight two-point string, since two_point_line
    // refuses the null that tcyl_string returns for other generators.
    if (const gco_plane* p = slot_object<gco_plane>(ctx.slots, id, GCO_PLANE)) {
        if (unit_cross_product(p->uvec, p->vvec, U, 1e-4) != 0) return -1;
        for (int k = 0; k < 3; ++k) P[k] = p->org[k];
        return 0;
    }
    if (const gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, id, GCO_TCYLINDER)) {
        double S[3], E[3], g[3], d[3], s0 = 0, s1 = 0;
        if (two_point_line(tcyl_string(t), S, E, g) != 0 || get_line_direction(t, d, &s0, &s1) != 0) return -1;
        // The flat tcyl is spanned by its generator line g and its sweep direction d, so their
        // cross product is its normal. The sign is arbitrary; the type 6 solver turns it towards
        // the arc centre later.
        if (unit_cross_product(g, d, U, 1e-4) != 0) return -1;
        for (int k = 0; k < 3; ++k) P[k] = S[k];
        return 0;
    }
    return -1;
}

// Step 5 of both: the vector and the arc normal aligned on e. -1 with the
// named trace when they do not lie along it.
int align_on(const double e[3], const double d[3], double Z[3], double X[3], double Y[3], double nd[3],
             const char* which) {
    // Both tests accept a cosine within 1e-4 of 1 in size, which is an angle of about 0.8 degrees.
    // A larger turn is refused rather than forced.
    const double c = vdot(d, e);
    if (std::fabs(std::fabs(c) - 1) > 1e-4) {
        if (tcyl_tracing()) log_debug("%s tcyl vector mismatch required\n", which);
        return -1;
    }
    const double s = sign_of(c);
    // nd takes the line of e but the sense of d, so the sweep bounds s0 and s1 keep their meaning.
    // With d = (0,0,-1) and e = (0,0,1), c is -1 and nd comes out as (0,0,-1).
    for (int k = 0; k < 3; ++k) nd[k] = s * e[k];
    const double c2 = vdot(nd, Z);
    if (std::fabs(std::fabs(c2) - 1) > 1e-4) {
        if (tcyl_tracing()) log_debug("%s conic orient mismatch required\n", which);
        return -1;
    }
    double Zn[3];
    // The arc normal keeps its own old sense, which may be opposite to nd. Flipping it would make
    // the unchanged start and end angles run the other way round.
    for (int k = 0; k < 3; ++k) Zn[k] = sign_of(c2) * nd[k];
    // Work is done on copies, so the caller's Z, X and Y change only after the whole frame has
    // been rebuilt. nd is already written by then, even when -1 is returned.
    double Xn[3] = {X[0], X[1], X[2]}, Yn[3] = {Y[0], Y[1], Y[2]};
    if (orthogonalise_frame(Zn, Xn, Yn, 1e-4) != 0) {
        if (tcyl_tracing()) log_debug("%s conic vector processing error\n", which);
        return -1;
    }
    for (int k = 0; k < 3; ++k) {
        Z[k] = Zn[k];
        X[k] = Xn[k];
        Y[k] = Yn[k];
    }
    return 0;
}

void trace_conic_line(const char* head, const double C[3], const gco_conic* k) {
    if (tcyl_tracing())
        log_debug("%s %-.8f %-.8f %-.8f, %-.8f %-.8f %-8.f\n", head, C[0], C[1], C[2], k->hmajor, k->start_angle,
                  k->end_angle);
}

// Refits every shared edge of one neighbour through T along d; -1 on any
// failure or when none was found.
int refit_neighbour_edges(const tcyl_solve_context& ctx, int32_t set, int32_t neighbour, const double T[3],
                          const double d[3], const char* label, const char* refix, const char* location) {
    // Rows are the edges that face `set` has in common with the neighbour. One failing edge sets
    // the status but does not stop the loop, so the remaining edges still get moved.
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, neighbour);
    int status = 0;
    for (int32_t r : rows)
        if (refit_tcyl_2x_edge(ctx, r, T, d, label) != 0) {
            log_error(refix, ctx.edges[r].edge);
            status = -1;
        }
    // Having no shared edge counts as a failure, because the arc has then moved with nothing on
    // this side following it. The id logged is only a hint to where the face is.
    if (rows.empty()) {
        // The last edge row of the face, 0 when it has none.
        int32_t last = 0;
        if (ctx.faces && ctx.edges) {
            const face_edge_rows& f = ctx.faces[set];
            if (f.count > 0 && f.rows && f.rows[f.count - 1] >= 0 && f.rows[f.count - 1] < ctx.edge_count)
                last = ctx.edges[f.rows[f.count - 1]].edge;
        }
        log_error(location, last);
        status = -1;
    }
    return status;
}

}  // namespace

// d is both input and output: on entry the direction to look near, on exit the normal of a plane
// that constrains both sets. Returns -1 with d untouched when no such plane lies along d.
int find_shared_plane_direction(const tcyl_solve_context& ctx, int32_t set_a, int32_t set_b, double d[3]) {
    if (!ctx.sets || set_a < 0 || set_a >= ctx.set_count || set_b < 0 || set_b >= ctx.set_count) return -1;
    const surface_constraint_set& A = ctx.sets[set_a];
    const surface_constraint_set& B = ctx.sets[set_b];
    bool have = false;
    double first[3] = {0, 0, 0};
    for (int32_t i = 0; i < A.nconstraint && A.constraints; ++i) {
        if (A.constraints[i].type != 13) continue;
        for (int32_t j = 0; j < B.nconstraint && B.constraints; ++j) {
            // A pair counts only when both sets hold a type 13 constraint naming the same face.
            // That face_id then serves as an index into ctx.sets, hence the range check that
            // follows.
            if (B.constraints[j].type != 13 || B.constraints[j].face_id != A.constraints[i].face_id) continue;
            const int32_t f = A.constraints[i].face_id;
            if (f < 0 || f >= ctx.set_count) continue;
            const gco_plane* p = slot_object<gco_plane>(ctx.slots, ctx.sets[f].surf_gco_id, GCO_PLANE);
            double m[3];
            if (!p || unit_cross_product(p->uvec, p->vvec, m, 1e-6) != 0) continue;
            double md = vdot(m, d);
            // The normal is turned to the side of d, so candidates from planes facing opposite
            // ways can be compared directly in the test against `first`.
            if (md < 0) {
                for (int k = 0; k < 3; ++k) m[k] = -m[k];
                md = -md;
            }
            // Keeps only normals within about 0.0014 rad of d. Written as a negated comparison so
            // that a NaN is skipped too.
            if (!(std::fabs(md - 1) < 1e-6)) continue;
            if (!have) {
                have = true;
                for (int k = 0; k < 3; ++k) first[k] = m[k];
            } else if (std::fabs(vdot(first, m) - 1) > 1e-9) {
                // Two candidates that differ by more than about 4.5e-5 rad cancel each other: the
                // call succeeds but leaves d as it came in, so the caller goes on with its own
                // direction.
                return 0;
            }
        }
    }
    if (!have) return -1;
    for (int k = 0; k < 3; ++k) d[k] = first[k];
    return 0;
}

// The tcyl is untouched until write_conic_frame succeeds, so a -1 from the checks before it leaves
// the model as it was. A -1 from the edge refits comes after the arc and vector have already
// changed.
int solve_tcyl_2xtype6(const tcyl_solve_context& ctx, int32_t set, const int32_t* list) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    if (!t || !list) return -1;
    const surface_constraint* c1 = tcyl_constraint(ctx, set, list[0]);
    const surface_constraint* c2 = tcyl_constraint(ctx, set, list[1]);
    if (!c1 || !c2) return -1;
    double d[3], s0 = 0, s1 = 0;
    if (get_line_direction(t, d, &s0, &s1) != 0) return -1;
    if (tcyl_tracing())
        log_debug("tcyl 2xtype6 original vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", d[0], d[1], d[2], t->low_bound,
                  t->high_bound);
    double U[2][3], P[2][3];
    // A bad neighbour is only remembered here, so the generator checks that follow can still log
    // their own reason before the solver gives up.
    bool neighbours_ok = true;
    const int32_t nb[2] = {c1->surf_gco_id, c2->surf_gco_id};
    for (int i = 0; i < 2; ++i)
        if (flat_neighbour(ctx, nb[i], U[i], P[i]) != 0) {
            if (tcyl_tracing()) log_debug("2xtype6 other than plane required\n");
            neighbours_ok = false;
        }
    gco_conic* k = tcyl_conic(t);
    if (!k) {
        if (tcyl_tracing()) log_debug("2xtype6 other than tcyl conic required\n");
        return -1;
    }
    if (k->type != 'a') {
        if (tcyl_tracing()) log_debug("2xtype6 other than tcyl conic arc required\n");
        return -1;
    }
    if (!neighbours_ok) return -1;
    double C[3], X[3], Y[3], Z[3];
    read_conic_frame(k, C, X, Y, Z);
    trace_conic_line("tcyl 2xtype6 orig conic", C, k);
    double e[3];
    // An arc swept so as to touch two planes has to run along their intersection line, which is
    // the cross product of the normals. It does not exist for parallel planes, and the fallbacks
    // below take over.
    if (unit_cross_product(U[0], U[1], e, 1e-4) != 0) {
        for (int j = 0; j < 3; ++j) e[j] = d[j];
        // e starts as the present vector. The search takes over the normal of a plane bordering
        // both neighbours, or leaves e alone when several such planes disagree.
        if (find_shared_plane_direction(ctx, c1->face_id, c2->face_id, e) != 0) {
            double w[3];
            // Last resort: (U0 x d) x U0 is d with its part along U0 removed, so the vector is
            // laid flat into the first plane. It fails when d is itself along the normal.
            if (unit_cross_product(U[0], d, w, 1e-4) != 0 || unit_cross_product(w, U[0], e, 1e-4) != 0) return -1;
        }
    }
    double nd[3];
    if (align_on(e, d, Z, X, Y, nd, "2xtype6") != 0) return -1;
    double q[2];
    for (int i = 0; i < 2; ++i) {
        double w[3] = {C[0] - P[i][0], C[1] - P[i][1], C[2] - P[i][2]};
        // q is the distance of the centre from the plane. Flipping the normal where q is negative
        // makes both normals point from their plane towards the centre, which the shift and the
        // touching points rely on.
        q[i] = vdot(w, U[i]);
        if (q[i] < 0) {
            q[i] = -q[i];
            for (int j = 0; j < 3; ++j) U[i][j] = -U[i][j];
        }
    }
    const double r = k->hmajor;
    // w is the cosine between the two normals and s the squared sine. The clamp stops rounding
    // from taking w past 1 and s below zero.
    double w = std::fmax(-1.0, std::fmin(1.0, vdot(U[0], U[1])));
    const double s = 1 - w * w;
    double rho = r;
    // Three ranges: s up to 1e-7 is treated as parallel, s from 1e-5 on is solved as a crossing
    // pair, and the gap between is refused as too tilted for the half-distance rule and too flat
    // to divide by s.
    if (s < 1e-5) {
        if (s > 1e-7) {
            if (tcyl_tracing()) log_debug("tcyl 2xtype6 almost parallel planes required\n");
            return -1;
        }
        // With normals turned to the centre, w > 0 means both planes lie on the same side of it,
        // so there is no gap to centre in. That passes only when the planes coincide to 1e-10.
        if (w > 0 && std::fabs(q[0] - q[1]) > 1e-10) {
            if (tcyl_tracing()) log_debug("tcyl 2xtype6 almost equal planes required\n");
            return -1;
        }
        // For distances 2 and 4 the radius becomes 3 and the centre moves 3 - 2 = 1 away from the
        // first plane, leaving it 3 from both.
        rho = 0.5 * (q[0] + q[1]);
        for (int j = 0; j < 3; ++j) C[j] += (rho - q[0]) * U[0][j];
    } else {
        // Solves for the shift alpha*U0 + beta*U1 that changes the two distances by exactly a and
        // b. With r = 5, q = 4 and 5, w = 0.5: a = 1, b = 0, s = 0.75, so alpha = 1.333 and beta =
        // -0.667, which adds 1 to the first distance and 0 to the second. The shift stays in the
        // span of the normals, so the centre does not slide along the sweep.
        const double a = r - q[0], b = r - q[1];
        for (int j = 0; j < 3; ++j) C[j] += ((a - w * b) / s) * U[0][j] + ((b - w * a) / s) * U[1][j];
    }
    // Only the frame and centre are rewritten; the start and end angles stay, counted from the
    // realigned X axis.
    if (write_conic_frame(k, C, X, Y) != 0) return -1;
    k->hmajor = rho;
    set_tcyl_vector(t, nd, s0, s1);
    // set_tcyl_vector returns before dropping the cache when it rejects its input, and the conic
    // has changed by now in either case, so the cache is dropped here as well.
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    if (tcyl_tracing())
        log_debug("tcyl 2xtype6 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd[0], nd[1], nd[2], t->low_bound,
                  t->high_bound);
    trace_conic_line("tcyl 2xtype6 reset conic", C, k);
    int status = 0;
    for (int i = 0; i < 2; ++i) {
        double T[3];
        // Going back from the centre by rho against the inward normal lands on the plane, at the
        // foot of the perpendicular. The ruling through T along nd is where the shared edge
        // belongs.
        for (int j = 0; j < 3; ++j) T[j] = C[j] - rho * U[i][j];
        if (refit_neighbour_edges(ctx, set, nb[i], T, nd, "type6", "Error in refix of srev 2xtype5 edge %d\n",
                                  "Error in location of srev 2xtype5 constraint edge\n") != 0)
            status = -1;
    }
    return status;
}

namespace {

// One neighbour of the double type 4 in the arc's plane.
struct Side {
    bool arc = false;
    double Ci[3] = {0, 0, 0};    // arc centre in the plane
    double Ri = 0;               // arc radius
    double A[3] = {0, 0, 0};     // line point in the plane
    double g[3] = {0, 0, 0};     // line direction in the plane
    double N[3] = {0, 0, 0};     // in-plane normal of the line
    // For an arc neighbour, 1 means the circles touch from outside and -1 that one lies inside the
    // other. For a line it tells on which side along N the arc centre lies.
    double sigma = 1;
    bool touches = false;
    double T[3] = {0, 0, 0};     // touching point
    double rho = 0;              // touching distance of a line
};

// Slides X along M into the plane through C, which lets generators drawn at different heights
// along the sweep be compared in one plane. M must be a unit vector.
void drop_into_plane(const double C[3], const double M[3], const double X[3], double out[3]) {
    const double w[3] = {X[0] - C[0], X[1] - C[1], X[2] - C[2]};
    const double h = vdot(w, M);
    for (int k = 0; k < 3; ++k) out[k] = X[k] - h * M[k];
}

void arc_touch(Side& s, const double C[3], double r) {
    double w[3] = {s.Ci[0] - C[0], s.Ci[1] - C[1], s.Ci[2] - C[2]};
    const double delta = vlen(w);
    // Circles touching from outside have their centres further apart than either radius; anything
    // closer is taken as one inside the other. The sigma is decided afresh at each call, so a
    // moved centre may change it.
    s.sigma = delta > s.Ri && delta > r ? 1 : -1;
    // Concentric circles have no direction between centres. w becomes zero and the touching point
    // falls back to C itself.
    if (normalise_vector(w) != 0) w[0] = w[1] = w[2] = 0;
    // The touching point lies on the line of centres, away from Ci only when the arc sits inside a
    // larger neighbour. With C at 0 and Ci at 3 on one axis: r = 5, Ri = 2 gives T = 5, while r =
    // 2, Ri = 5 gives T = -2.
    const double sg = s.sigma > 0 || r > s.Ri ? 1 : -1;
    for (int k = 0; k < 3; ++k) s.T[k] = C[k] + sg * r * w[k];
}

int classify_side(Side& s, const gco_tcylinder* t, const double C[3], const double M[3], double r, double gap_tol) {
    if (const gco_conic* k = tcyl_conic(t)) {
        double Cn[3], X[3], Y[3], Z[3];
        read_conic_frame(k, Cn, X, Y, Z);
        s.arc = true;
        drop_into_plane(C, M, Cn, s.Ci);
        s.Ri = k->hmajor;
        double w[3] = {C[0] - s.Ci[0], C[1] - s.Ci[1], C[2] - s.Ci[2]};
        const double delta = vlen(w);
        arc_touch(s, C, r);
        // Needs the sigma that arc_touch has just set: the expected centre distance is Ri + r
        // outside and |Ri - r| inside. For Ri = 5 and r = 2 that is 7 or 3.
        s.touches = std::fabs(delta - std::fabs(s.sigma * r + s.Ri)) <= gap_tol;
        return 0;
    }
    double S[3], E[3], g[3];
    if (two_point_line(tcyl_string(t), S, E, g) != 0) return -1;
    double B[3];
    drop_into_plane(C, M, S, s.A);
    drop_into_plane(C, M, E, B);
    double gi[3] = {B[0] - s.A[0], B[1] - s.A[1], B[2] - s.A[2]};
    // N is perpendicular to the line within the plane, and g is the line direction rebuilt from
    // it. This fails when the generator runs along M, because its projection then shrinks to a
    // point.
    if (unit_cross_product(M, gi, s.N, 1e-8) != 0 || unit_cross_product(s.N, M, s.g, 1e-8) != 0) {
        if (tcyl_tracing()) log_debug("2xtype4 string vector processing error\n");
        return -1;
    }
    const double w[3] = {C[0] - s.A[0], C[1] - s.A[1], C[2] - s.A[2]};
    const double h = vdot(w, s.N);
    // h is the signed distance of the arc centre from the line, so C - h*N below is the foot of
    // the perpendicular whichever way N points.
    s.sigma = h > 0 ? 1 : -1;
    s.rho = std::fabs(h);
    s.touches = std::fabs(std::fabs(h) - r) <= gap_tol;
    for (int k = 0; k < 3; ++k) s.T[k] = C[k] - h * s.N[k];
    return 0;
}

// The arc neighbour as a full circle about Ci of radius Ri + r or |r - Ri|,
// or the straight one as its two-point string in the plane.
void* side_curve(const Side& s, const double M[3], double r, int32_t* type) {
    if (s.arc) {
        double X[3], Y[3];
        // The helper axis is world X unless M is within about 26 degrees of it, then world Y, so
        // the cross product never meets two nearly parallel vectors.
        const double ref[3] = {1, 0, 0}, alt[3] = {0, 1, 0};
        if (unit_cross_product(M, std::fabs(M[0]) < 0.9 ? ref : alt, Y, 1e-8) != 0) return nullptr;
        if (unit_cross_product(Y, M, X, 1e-8) != 0) return nullptr;
        double local[3], frame[9];
        if (make_axis_frame(s.Ci, X, Y, local, frame) != 0) return nullptr;
        // A centre anywhere on this circle keeps an arc of radius r in contact with the neighbour,
        // outside for the sum and inside for the difference.
        const double R = s.sigma > 0 ? s.Ri + r : std::fabs(r - s.Ri);
        *type = GCO_CONIC;
        return create_conic(200, local, R, 0.0, 6.28318, frame);
    }
    double pts[6];
    for (int k = 0; k < 3; ++k) {
        pts[k] = s.A[k];
        pts[3 + k] = s.A[k] + s.g[k];
    }
    *type = GCO_STRING;
    return create_string(303, pts, 304);
}

}  // namespace

// Returns -1 on an unsuitable input with the tcyl unchanged. A centre that cannot be found or
// would move too far is no failure: the arc then keeps its centre, and vector and edges are still
// updated.
int solve_tcyl_2xtype4(const tcyl_solve_context& ctx, int32_t set, const int32_t* list, double gap_tol,
                       double heal_tol) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    if (!t || !list) return -1;
    const surface_constraint* c1 = tcyl_constraint(ctx, set, list[0]);
    const surface_constraint* c2 = tcyl_constraint(ctx, set, list[1]);
    if (!c1 || !c2) return -1;
    gco_conic* k = tcyl_conic(t);
    if (!k) {
        if (tcyl_tracing()) log_debug("2xtype4 other than tcyl conic required\n");
        return -1;
    }
    if (k->type != 'a') {
        if (tcyl_tracing()) log_debug("2xtype4 other than tcyl conic arc required\n");
        return -1;
    }
    const int32_t nb_id[2] = {c1->surf_gco_id, c2->surf_gco_id};
    const gco_tcylinder* nb[2] = {slot_object<gco_tcylinder>(ctx.slots, nb_id[0], GCO_TCYLINDER),
                                  slot_object<gco_tcylinder>(ctx.slots, nb_id[1], GCO_TCYLINDER)};
    if (!nb[0] || !nb[1]) return -1;
    double d[3], s0 = 0, s1 = 0;
    if (get_line_direction(t, d, &s0, &s1) != 0) return -1;
    if (tcyl_tracing())
        log_debug("tcyl 2xtype4 original vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", d[0], d[1], d[2], t->low_bound,
                  t->high_bound);
    for (int i = 0; i < 2; ++i) {
        const gco_conic* nk = tcyl_conic(nb[i]);
        // A neighbour must be swept from an arc or from a string; a full conic of another type or
        // a pcurve ends the solve before anything is written.
        if (nk && nk->type != 'a') {
            if (tcyl_tracing()) log_debug("2xtype4 adjacent tcyl %d generator conic not supported\n", nb_id[i]);
            return -1;
        }
        if (!nk && !tcyl_string(nb[i])) {
            if (tcyl_tracing()) log_debug("2xtype4 adjacent tcyl %d generator not supported\n", nb_id[i]);
            return -1;
        }
    }
    double d1[3], d2[3], a0 = 0, a1 = 0;
    if (get_line_direction(nb[0], d1, &a0, &a1) != 0 || get_line_direction(nb[1], d2, &a0, &a1) != 0) return -1;
    if (std::fabs(std::fabs(vdot(d1, d2)) - 1) > 1e-6 && tcyl_tracing()) {
        log_debug("2xtype4 adjacent tcyl %d %d vectors don't match\n", nb_id[0], nb_id[1]);
        log_debug("%.8f %.8f %.8f  vs %.8f %.8f %.8f\n", d1[0], d1[1], d1[2], d2[0], d2[1], d2[2]);
    }
    double C[3], X[3], Y[3], Z[3];
    read_conic_frame(k, C, X, Y, Z);
    const double r = k->hmajor;
    trace_conic_line("tcyl 2xtype4 orig conic", C, k);
    double M[3];
    // M is the first neighbour's direction with the sense of this tcyl's own vector. It doubles as
    // the normal of the plane in which both sides are classified.
    if (align_on(d1, d, Z, X, Y, M, "2xtype4") != 0) return -1;
    Side side[2];
    for (int i = 0; i < 2; ++i)
        if (classify_side(side[i], nb[i], C, M, r, gap_tol) != 0) return -1;
    // When both sides already touch within gap_tol the centre stays put, and the touching points
    // found by classify_side are used as they are.
    if (!(side[0].touches && side[1].touches)) {
        double Cn[3] = {C[0], C[1], C[2]};
        bool found = false;
        if (!side[0].arc && !side[1].arc) {
            const double nn = vdot(side[0].N, side[1].N);
            // Lines within about 2.6 degrees of parallel are kept away from the intersection
            // branch, where the offset lines would cross far off or not at all.
            if (std::fabs(std::fabs(nn) - 1) < 0.001) {
                // sigma*N points from a line towards the centre. A negative product means the two
                // directions are opposed, so the centre lies between the lines; otherwise `found`
                // stays false.
                if (side[0].sigma * side[1].sigma * nn < 0) {
                    const double w1[3] = {C[0] - side[0].T[0], C[1] - side[0].T[1], C[2] - side[0].T[2]};
                    const double w2[3] = {C[0] - side[1].T[0], C[1] - side[1].T[1], C[2] - side[1].T[2]};
                    const double t1 = vlen(w1), t2 = vlen(w2);
                    const double o = (t1 - t2) / std::fabs(nn);
                    for (int j = 0; j < 3; ++j) Cn[j] = C[j] - o * side[0].sigma * side[0].N[j];
                    found = true;
                }
            } else {
                double A1[3], A2[3], tt1 = 0, tt2 = 0, X3[3];
                for (int j = 0; j < 3; ++j) {
                    // Shifts each line by r towards the centre; where the shifted lines cross is r
                    // away from both. For lines x = 0 and y = 0, centre (4,6) and r = 5, they pass
                    // through (5,6) and (4,5) and cross at (5,5).
                    A1[j] = side[0].T[j] + side[0].sigma * r * side[0].N[j];
                    A2[j] = side[1].T[j] + side[1].sigma * r * side[1].N[j];
                }
                // This helper signals a usable crossing with 1, unlike most calls here, where 0
                // means success.
                if (line_intersection_3d(A1, side[0].g, A2, side[1].g, &tt1, &tt2, X3) == 1) {
                    for (int j = 0; j < 3; ++j) Cn[j] = X3[j];
                    found = true;
                }
            }
        } else {
            int32_t ty[2] = {0, 0};
            void* cv[2] = {side_curve(side[0], M, r, &ty[0]), side_curve(side[1], M, r, &ty[1])};
            if (cv[0] && cv[1]) {
                // Two circles can cross twice, so the search starts from the present centre to
                // land on the crossing that belongs to this arc.
                double Xp[3] = {C[0], C[1], C[2]}, param = 0;
                if (intersect_curves_near_point(cv[0], ty[0], cv[1], ty[1], Xp, 1e-4, &param) == 0) {
                    for (int j = 0; j < 3; ++j) Cn[j] = Xp[j];
                    found = true;
                }
            }
            // The curves are temporary and owned here. Both are released whether or not a crossing
            // was found, and a null one is skipped.
            for (int i = 0; i < 2; ++i) free_curve_object(cv[i], ty[i]);
        }
        if (found) {
            const double mv[3] = {Cn[0] - C[0], Cn[1] - C[1], Cn[2] - C[2]};
            // A shift beyond heal_tol is dropped, not clamped, since a partial move would touch
            // neither side properly.
            if (vlen(mv) > heal_tol) {
                if (tcyl_tracing()) log_debug("tcyl %d 2xtype4 centre fix too large\n", tcyl_set_surface(ctx, set));
            } else {
                for (int j = 0; j < 3; ++j) C[j] = Cn[j];
            }
        }
        // Touching points are recomputed even when the centre was kept. For a line the earlier
        // sigma still applies, so T is the foot of the centre as long as it stays on the same
        // side.
        for (int i = 0; i < 2; ++i) {
            if (side[i].arc) {
                arc_touch(side[i], C, r);
            } else {
                const double w[3] = {C[0] - side[i].A[0], C[1] - side[i].A[1], C[2] - side[i].A[2]};
                const double h = vdot(w, side[i].N);
                const double rho = std::fabs(h);
                for (int j = 0; j < 3; ++j) side[i].T[j] = C[j] - side[i].sigma * rho * side[i].N[j];
            }
        }
    }
    if (write_conic_frame(k, C, X, Y) != 0) return -1;
    set_tcyl_vector(t, M, s0, s1);
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    if (tcyl_tracing())
        log_debug("tcyl 2xtype4 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", M[0], M[1], M[2], t->low_bound,
                  t->high_bound);
    trace_conic_line("tcyl 2xtype4 reset conic", C, k);
    int status = 0;
    for (int i = 0; i < 2; ++i)
        if (refit_neighbour_edges(ctx, set, nb_id[i], side[i].T, M, "type4", "Error in refix of tcyl 2xtype4 edge %d\n",
                                  "Error in location of tcyl 2xtype4 constraint edge %d\n") != 0)
            status = -1;
    return status;
}

// Settles the two end vertices first, then lays the curve on the line through P along d. d must be
// a unit vector. What happens to a vertex depends on its ctype: 0 is free, 1 already lies on one
// curve, any other value is only measured.
int refit_tcyl_2x_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3],
                       const char* label) {
    tcyl_edge_view v;
    if (!view_tcyl_edge(ctx, edge_row, &v) || !label) return -1;
    char shift_head[64];
    // The doubled percent sign survives this formatting, leaving one %d for the vertex id. For
    // label "type6" the head becomes "tcyl 2xtype6 vertex %d shift ".
    std::snprintf(shift_head, sizeof shift_head, "tcyl 2x%s vertex %%d shift ", label);
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[v.row_of[e]];
        trace_vertex_already_set(vr);
        // V points into the vertex entity itself, so writing to it moves the model vertex. The
        // copy in `before` is what the trace and the projection measure from.
        double* V = v.pos[e];
        const double before[3] = {V[0], V[1], V[2]};
        // A free vertex drops straight onto the line and is marked as lying on this curve, so a
        // later edge meeting it there takes the ctype 1 path.
        if (vr.ctype == 0) {
            foot_on_line(P, d, before, V);
            trace_vertex_shift(shift_head, vr.vertex, before, V);
            mark_vertex_on_curve(vr, v.curve, e);
        } else if (vr.ctype == 1) {
            double foot[3], t = 0, dist = 0, rec[6];
            if (project_point_to_gco_curve(ctx.slots, vr.set_curve, V, foot, &t, &dist) != 0 ||
                eval_gco_curve_derivs(ctx.slots, vr.set_curve, 1, &t, 0, rec) != 0) {
                if (tcyl_tracing()) log_debug("tcyl 2x%s vertex %d calc Error\n", label, vr.vertex);
                // Only this vertex is skipped and keeps ctype 1; the other end and the curve are
                // still processed.
                continue;
            }
            double Tn[3] = {rec[3], rec[4], rec[5]};
            bool moved = false;
            // rec holds the curve point followed by its first derivative. The vertex moves only if
            // the tangent makes more than about 18 degrees with d (cosine under 0.95), since a
            // flatter crossing would throw it far along the line.
            if (normalise_vector(Tn) == 0 && std::fabs(1 - std::fabs(vdot(Tn, d))) > 0.05) {
                double t1 = 0, t2 = 0, X[3];
                // The curve is replaced by its tangent at the foot, so this is a single linear
                // step: exact for a straight curve, an approximation for a bent one.
                if (line_intersection_3d(P, d, rec, Tn, &t1, &t2, X) == 1) {
                    for (int k = 0; k < 3; ++k) V[k] = X[k];
                    trace_vertex_shift(shift_head, vr.vertex, before, V);
                    moved = true;
                }
            }
            if (!moved && tcyl_tracing()) {
                if (dist < 1e-9) log_debug("tcyl 2x%s vertex %d ok\n", label, vr.vertex);
                else log_debug("tcyl 2x%s vertex %d error %.8f\n", label, vr.vertex, dist);
            }
            // The vertex now counts as held by two curves even when it was not moved, so a further
            // edge will measure it but not shift it.
            vr.ctype = 3;
            vr.set_curve2 = v.curve;
            vr.set_end2 = e;
        } else if (tcyl_tracing()) {
            double F[3];
            foot_on_line(P, d, V, F);
            const double w[3] = {V[0] - F[0], V[1] - F[1], V[2] - F[2]};
            // The limit is on the squared distance, so a vertex up to about 3e-9 off the line is
            // reported as ok.
            if (vdot(w, w) > 1e-17) {
                log_debug("tcyl 2x%s vertex %d error ", label, vr.vertex);
                for (int k = 0; k < 3; ++k) log_debug(" %-.8f", w[k]);
                log_debug(" \n");
            } else {
                log_debug("tcyl 2x%s vertex %d ok\n", label, vr.vertex);
            }
        }
    }
    if (tcyl_tracing()) log_debug("tcyl 2x%s curve %d fix\n", label, v.curve);
    // The result depends on the curve alone; vertex errors above are traced but do not reach the
    // caller.
    return project_curve_onto_line(ctx.slots, v.curve, P, d);
}

int refit_tcyl_2xtype6_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3]) {
    return refit_tcyl_2x_edge(ctx, edge_row, P, d, "type6");
}
