// Tcyl solvers against a surface of revolution or a flat neighbour: coaxial
// with a straight surface of revolution (type 7), a ruling shared with a
// flat tcyl (12), tangent to a surface of revolution along a circle (5) and
// tangent along a ruling to a plane, a straight surface of revolution or a
// tcyl (6), with their edge fixers and the echo fixer of a further type 6.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_eval.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curves.h"
#include "geometry/surface_uv_range.h"
#include "geometry/tcylinder_inversion.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/constraints/tcyl_solvers.h"
#include "repair/fixups/edge_refit_helpers.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double vdot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Zero counts as negative: sign_of(0) is -1.
double sign_of(double x) { return x > 0 ? 1.0 : -1.0; }

bool moved_more(const double a[3], const double b[3], double tol) {
    return std::fabs(a[0] - b[0]) > tol || std::fabs(a[1] - b[1]) > tol || std::fabs(a[2] - b[2]) > tol;
}

void conic_normal(const gco_conic* k, double Z[3]) {
    for (int i = 0; i < 3; ++i) Z[i] = k->orient[i][2];
}

// The axis line of a surface of revolution: start A0 and unit direction a.
int srev_axis(const gco_srevolution* s, double A0[3], double a[3]) {
    double pts[6];
    if (!s || !s->axis || string_line_direction(s->axis, pts, a) != 0) return -1;
    for (int k = 0; k < 3; ++k) A0[k] = pts[k];
    return 0;
}

// Angles of the two vertices on K, the end past the start.
int set_conic_range_through(gco_conic* K, const double* start, const double* end) {
    double f[3], a0 = 0, a1 = 0, dist = 0;
    if (project_point_on_conic(K, start, f, &a0, &dist) != 0 || project_point_on_conic(K, end, f, &a1, &dist) != 0)
        return -1;
    // The arc must run forwards from start to end, so an end angle behind the start gets one turn
    // added: 5.5 and 0.5 become 5.5 and 6.783. The range is written last, so a failed projection
    // leaves K as it was.
    if (a0 > a1) a1 += kTwoPi;
    K->start_angle = a0;
    K->end_angle = a1;
    return 0;
}

// head is used as a format and must take five floating point values. The bounds are read from t at
// the time of the call, so they are the new ones once set_tcyl_vector has run.
void trace_vec(const char* head, const double d[3], const gco_tcylinder* t) {
    if (tcyl_tracing()) log_debug(head, d[0], d[1], d[2], t->low_bound, t->high_bound);
}

// Translates every point of every section of a string.
void shift_string(gco_string* s, const double off[3]) {
    for (int i = 0; i < s->num_sections && s->sections; ++i)
        for (int j = 0; j < s->sections[i].num_points && s->sections[i].points; ++j)
            for (int k = 0; k < 3; ++k) s->sections[i].points[3 * j + k] += off[k];
}

}  // namespace

// ---- Type 7 ---------------------------------------------------------------------

int solve_tcyl_type7(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    // T becomes a copy of S's cylinder: direction, circle normal and centre come from S's axis and
    // the radius from its generator. S is not changed, so the shared edges can be fitted to it
    // alone. A failure part way returns -1 with the earlier changes to T still in place.
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    gco_srevolution* s = slot_object<gco_srevolution>(ctx.slots, c->surf_gco_id, GCO_SREVOLUTION);
    if (!s) return -1;
    gco_conic* k = tcyl_conic(t);
    if (!s->generator || s->generator->kind != GCO_STRING || !k) {
        log_error("Error in tcyl type7 generator curves\n");
        return -1;
    }
    const gco_string* sg = static_cast<const gco_string*>(s->generator->object);
    double G0[3], G1[3], g[3];
    if (two_point_line(sg, G0, G1, g) != 0) {
        log_error("Error in tcyl type7 generator curve\n");
        return -1;
    }
    double d[3], s0 = 0, s1 = 0, C[3], X[3], Y[3], Z[3], A0[3], a[3];
    if (get_line_direction(t, d, &s0, &s1) != 0 || srev_axis(s, A0, a) != 0) return -1;
    read_conic_frame(k, C, X, Y, Z);
    if (tcyl_tracing()) log_debug("tcyl type7 original vec %-.8f %-.8f %-.8f\n", d[0], d[1], d[2]);
    double nd[3];
    // The axis may be stored pointing either way. Taking over its sense as well could turn the
    // directrix round while the bounds s0 and s1 still belong to the old one.
    const double sd = sign_of(vdot(d, a));
    for (int i = 0; i < 3; ++i) nd[i] = sd * a[i];
    set_tcyl_vector(t, nd, s0, s1);
    if (tcyl_tracing()) log_debug("tcyl type7 reset vec %-.8f %-.8f %-.8f\n", nd[0], nd[1], nd[2]);
    // The circle normal keeps its side too; turned over, the angles on the circle would run
    // backwards. X and Y are then squared to the new Z.
    const double sz = sign_of(vdot(Z, a));
    for (int i = 0; i < 3; ++i) Z[i] = sz * a[i];
    if (orthogonalise_frame(Z, X, Y, 1e-8) != 0) return -1;
    // Moves the centre straight across to the axis without changing its height: with the axis
    // along z through the origin, (0.01, 0, 7) gives h = 7 and becomes (0, 0, 7).
    const double w[3] = {C[0] - A0[0], C[1] - A0[1], C[2] - A0[2]};
    const double h = vdot(w, a);
    for (int i = 0; i < 3; ++i) C[i] = A0[i] + h * a[i];
    if (write_conic_frame(k, C, X, Y) != 0) return -1;
    double foot[3], tp = 0, dist = 0;
    // One end of the generator is enough for the radius as long as it runs parallel to the axis,
    // which the caller must have established. On a cone this would be the radius at G0 alone.
    if (string_closest_param(s->axis, G0, foot, &tp, &dist) != 0) return -1;
    k->hmajor = dist;
    // The cache belongs to the old shape and has to go before T is evaluated again.
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, c->surf_gco_id);
    int status = 0;
    // An edge that fails does not keep the others from being refitted, but it makes the result -1,
    // although T has been changed by then.
    for (int32_t r : rows)
        if (refit_tcyl_type7_edge(ctx, c->surf_gco_id, r) != 0) {
            log_error("Error in refix of tcyl type7 edge %d\n", ctx.edges[r].edge);
            status = -1;
        }
    if (rows.empty()) {
        log_error("Error in location of tcyl type7 constraint edge\n");
        return -1;
    }
    return status;
}

// The vertices go first, onto S, and the curve is then fitted through them. kind 1 is a parallel
// circle of S, whose points share u; kind 2 is a straight ruling, whose points share v; kind 0
// ties neither parameter.
int refit_tcyl_type7_edge(const tcyl_solve_context& ctx, int32_t srev, int32_t edge_row) {
    gco_srevolution* s = slot_object<gco_srevolution>(ctx.slots, srev, GCO_SREVOLUTION);
    tcyl_edge_view v;
    if (!s || !view_tcyl_edge(ctx, edge_row, &v)) return -1;
    double A0[3], a[3];
    if (srev_axis(s, A0, a) != 0) return -1;
    const bool straight = s->generator && s->generator->kind == GCO_STRING;
    int kind = 0;
    if (v.curve_type == GCO_STRING) {
        if (!straight) return -1;
        kind = 2;
    } else if (v.curve_type == GCO_CONIC) {
        double Z[3];
        conic_normal(static_cast<const gco_conic*>(ctx.slots[v.curve].entity), Z);
        if (std::fabs(std::fabs(vdot(Z, a)) - 1) < 1e-7) kind = 1;
        else if (s->generator && s->generator->kind == GCO_CONIC) return -1;
    }
    int status = 0;
    double held = 0, first_uv[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[v.row_of[e]];
        trace_vertex_already_set(vr);
        double rec[9], uv[2] = {0, 0};
        if (project_point_to_gco_surface(v.pos[e], ctx.slots, srev, 1e-8, 0, 0, rec, uv) != 0) {
            status = -1;
            continue;
        }
        // The first vertex sets the shared parameter and the second takes it over: u = 2.0000 and
        // 2.0003 both become 2.0000. Left apart, the two ends would lie on different circles or
        // rulings.
        if (kind == 1 || kind == 2) {
            const int i = kind == 1 ? 0 : 1;
            if (e == 0) held = uv[i];
            else uv[i] = held;
        }
        if (e == 0) {
            first_uv[0] = uv[0];
            first_uv[1] = uv[1];
        }
        double P[3];
        // S is evaluated again instead of using the foot in rec, because uv may no longer be the
        // projected pair.
        if (eval_gco_surface(ctx.slots, srev, 1, uv, P) != 0) {
            status = -1;
            continue;
        }
        const double before[3] = {v.pos[e][0], v.pos[e][1], v.pos[e][2]};
        for (int i = 0; i < 3; ++i) v.pos[e][i] = P[i];
        trace_vertex_shift("tcyl type7 vertex %d shift ", vr.vertex, before, P);
        mark_vertex_on_curve(vr, v.curve, e);
    }
    if (status != 0) return -1;
    if (tcyl_tracing()) log_debug("tcyl type7 curve %d fix\n", v.curve);
    if (v.curve_type == GCO_STRING) {
        gco_string* str = static_cast<gco_string*>(ctx.slots[v.curve].entity);
        if (str->num_sections < 1 || !str->sections || str->sections[0].num_points < 2) return -1;
        for (int i = 0; i < 3; ++i) {
            str->sections[0].points[i] = v.pos[0][i];
            str->sections[0].points[3 + i] = v.pos[1][i];
        }
        return 0;
    }
    if (v.curve_type == GCO_PCURVE) {
        log_error("Error in support for tcyl type7 curve \n");
        return -1;
    }
    if (v.curve_type == GCO_CONIC) {
        if (kind != 1) {
            log_error("Error in support for tcyl type7 non iso conic curve\n");
            return -1;
        }
        int32_t type = 0;
        void* iso = nullptr;
        // A curve handed back here belongs to this function until replace_slot_curve takes it, so
        // each way out in between has to free it.
        if (srevolution_iso_curve(s, 1, first_uv[0], 0, &type, &iso) != 0) return -1;
        if (type != GCO_CONIC) {
            free_curve_object(iso, type);
            log_error("Error in support for tcyl type7 iso u curve type\n");
            return -1;
        }
        gco_conic* K = static_cast<gco_conic*>(iso);
        const gco_conic* old = static_cast<const gco_conic*>(ctx.slots[v.curve].entity);
        double Zk[3], Zo[3];
        conic_normal(K, Zk);
        conic_normal(old, Zo);
        // The new circle must turn the same way as the old one before its range is set. Turned the
        // other way, a quarter arc from the first vertex to the second would come out as the
        // remaining three quarters.
        if (vdot(Zk, Zo) < 0) reverse_conic(&K);
        if (set_conic_range_through(K, v.pos[0], v.pos[1]) != 0) {
            free_conic(&K);
            return -1;
        }
        if (tcyl_tracing()) {
            log_debug("tcyl type 7 iso u edge original conic :-\n");
            print_conic(old);
            log_debug("tcyl type 7 iso u edge modified conic :-\n");
            print_conic(K);
        }
        replace_slot_curve(ctx.slots, v.curve, K, GCO_CONIC);
        return 0;
    }
    return -1;
}

// ---- Type 12 --------------------------------------------------------------------

int solve_tcyl_type12(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    // Either T is flat and is brought to the neighbour's ruling at value2, or the neighbour is
    // flat and T's own ruling at value1 is brought into its plane. The neighbour stays put in both
    // cases. refit_surface and refit_value record which ruling the shared edges are to follow: the
    // neighbour's in the first case, T's in the second.
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    gco_tcylinder* nb = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!nb) return -1;
    const int32_t own = tcyl_set_surface(ctx, set);
    double d[3], s0 = 0, s1 = 0, e[3], n0 = 0, n1 = 0;
    if (get_line_direction(t, d, &s0, &s1) != 0 || get_line_direction(nb, e, &n0, &n1) != 0) return -1;
    const double old_d[3] = {d[0], d[1], d[2]};
    int32_t refit_surface = own;
    double refit_value = c->value1;
    double nd[3];
    if (gco_string* str = tcyl_string(t)) {
        // With iso_type 1 T's rulings become parallel to the neighbour's. Otherwise T's plane is
        // tilted just enough to contain the neighbour's direction e, and generator and directrix
        // are rebuilt inside it.
        if (c->iso_type == 1) {
            for (int k = 0; k < 3; ++k) nd[k] = e[k];
        } else {
            double S[3], E[3], g[3], n[3];
            if (two_point_line(str, S, E, g) != 0 || unit_cross_product(g, d, n, 1e-9) != 0) {
                if (tcyl_tracing()) log_debug("Error in tcyl type12 processing for tcyls surf %d %d\n", own, c->surf_gco_id);
                return -1;
            }
            // n loses its part along e, which gives the normal nearest to the old one that is
            // square to e. g is laid into the new plane, and v becomes the directrix square to g.
            // The order of the factors keeps the old sense: with g along x and d and e along y, n
            // is along z and v = n x g is along y again.
            double m[3], v[3];
            if (unit_cross_product(n, e, m, 1e-9) != 0 || unit_cross_product(e, m, n, 1e-9) != 0 ||
                unit_cross_product(n, g, v, 1e-9) != 0 || unit_cross_product(v, n, g, 1e-9) != 0)
                return -1;
            for (int k = 0; k < 3; ++k) nd[k] = v[k];
            // The generator turns about its start S. Its new end is the old one measured along the
            // new direction, so the length shrinks by the cosine of the tilt.
            double* P1 = str->sections[0].points + 3;
            const double old_end[3] = {P1[0], P1[1], P1[2]};
            const double w[3] = {E[0] - S[0], E[1] - S[1], E[2] - S[2]};
            const double h = vdot(w, g);
            for (int k = 0; k < 3; ++k) P1[k] = S[k] + h * g[k];
            if (tcyl_tracing() && moved_more(old_end, P1, 1e-8)) {
                log_debug("tcyl type12 original string %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", S[0], S[1], S[2],
                          old_end[0], old_end[1], old_end[2]);
                log_debug("tcyl type12 modified string %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", S[0], S[1], S[2],
                          P1[0], P1[1], P1[2]);
            }
        }
        if (set_tcyl_vector(t, nd, s0, s1) != 0) return -1;
        if (moved_more(old_d, nd, 1e-8)) {
            trace_vec("tcyl type12 original vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", old_d, t);
            trace_vec("tcyl type12 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd, t);
        }
        double P[3], rec[9], uv[2] = {0, 0};
        // Once the directions agree a single point fixes the rest: T moves by the gap from its own
        // foot to P on the neighbour. With P at height 5 and the foot at 4.98, the string rises by
        // 0.02.
        const double param = c->value2;
        if (!nb->generator || generator_eval(nb->generator, 1, &param, 0, P) != 0) return -1;
        if (project_point_to_tcylinder(P, t, 1e-9, 0, 0, rec, uv) != 0) return -1;
        const double off[3] = {P[0] - rec[0], P[1] - rec[1], P[2] - rec[2]};
        shift_string(str, off);
        if (t->cache) free_tcyl_eval_cache(&t->cache);
        if (tcyl_tracing() && (std::fabs(off[0]) > 1e-8 || std::fabs(off[1]) > 1e-8 || std::fabs(off[2]) > 1e-8))
            log_debug("tcyl type 12 generator string shift %.8f %.8f %.8f\n", off[0], off[1], off[2]);
        refit_surface = c->surf_gco_id;
        refit_value = c->value2;
    } else {
        const gco_string* ns = tcyl_string(nb);
        double S[3], E[3], g[3], n[3];
        if (!ns || two_point_line(ns, S, E, g) != 0 || unit_cross_product(g, e, n, 1e-9) != 0) {
            if (tcyl_tracing()) log_debug("Error in tcyl type12 processing for tcyls surf %d %d\n", own, c->surf_gco_id);
            return -1;
        }
        // n x (d x n) is d without its part along the neighbour's normal, so T's rulings turn into
        // the neighbour's plane by the smallest angle. This fails when d stands square to that
        // plane.
        double m[3];
        if (unit_cross_product(d, n, m, 1e-9) != 0 || unit_cross_product(n, m, nd, 1e-9) != 0) return -1;
        if (set_tcyl_vector(t, nd, s0, s1) != 0) return -1;
        if (moved_more(old_d, nd, 1e-8)) {
            trace_vec("tcyl type12 original vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", old_d, t);
            trace_vec("tcyl type12 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd, t);
        }
        double P[3], rec[9], uv[2] = {0, 0};
        const double param = c->value1;
        if (!t->generator || generator_eval(t->generator, 1, &param, 0, P) != 0) return -1;
        if (project_point_to_tcylinder(P, nb, 1e-9, 0, 0, rec, uv) != 0) return -1;
        // The offset has the opposite sign to the flat case: here P lies on T, which moves, and
        // rec on the neighbour, which does not.
        const double off[3] = {rec[0] - P[0], rec[1] - P[1], rec[2] - P[2]};
        if (gco_string* os = tcyl_string(t)) shift_string(os, off);
        else shift_tcyl_generator_origin(t, off);
        if (t->cache) free_tcyl_eval_cache(&t->cache);
        if (tcyl_tracing() && (std::fabs(off[0]) > 1e-8 || std::fabs(off[1]) > 1e-8 || std::fabs(off[2]) > 1e-8))
            log_debug("tcyl type 12 generator curve shift %.8f %.8f %.8f\n", off[0], off[1], off[2]);
    }
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, c->surf_gco_id);
    // An edge that fails is logged and the result stays 0. Finding no shared edge gives -1, by
    // which time T has already been moved.
    for (int32_t r : rows)
        if (refit_tcyl_type12_edge(ctx, refit_surface, refit_value, r) != 0)
            log_error("Error in refix of tcyl type12 edge %d\n", ctx.edges[r].edge);
    if (rows.empty()) {
        log_error("Error in location of tcyl type12 constraint edge\n");
        return -1;
    }
    return 0;
}

// Vertices first, then the curve. constrain_iso_edge_vertices may leave a vertex where it was, so
// the string is drawn between the vertices and not between the ends of the ruling.
int refit_tcyl_type12_edge(const tcyl_solve_context& ctx, int32_t surface, double value, int32_t edge_row) {
    gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, surface, GCO_TCYLINDER);
    tcyl_edge_view v;
    if (!t || !view_tcyl_edge(ctx, edge_row, &v)) return -1;
    if (constrain_iso_edge_vertices(ctx, surface, edge_row, 1, value, "tcyl type12") != 0) return -1;
    if (tcyl_tracing()) log_debug("tcyl type1/2 curve %d fix\n", v.curve);
    int32_t type = 0;
    void* iso = nullptr;
    if (tcylinder_iso_curve(t, 1, value, 0, &type, &iso) != 0) return -1;
    if (type != GCO_STRING) {
        free_curve_object(iso, type);
        return 0;
    }
    gco_string* ruling = static_cast<gco_string*>(iso);
    // A curve that is already a string is kept and gets new ends, so the ruling is freed. Another
    // kind of curve is replaced by the ruling, which must not be freed here after that.
    if (v.curve_type != GCO_STRING) {
        replace_slot_curve(ctx.slots, v.curve, ruling, GCO_STRING);
    } else {
        free_string(&ruling);
    }
    // Fetched from the slot again because the entity may have just been replaced.
    gco_string* s = static_cast<gco_string*>(ctx.slots[v.curve].entity);
    if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2) return -1;
    for (int k = 0; k < 3; ++k) {
        // v was filled before the vertices moved, so this relies on v.pos pointing at the stored
        // positions and not at copies.
        s->sections[0].points[k] = v.pos[0][k];
        s->sections[0].points[3 + k] = v.pos[1][k];
    }
    return 0;
}

// Works towards the iso line where u (kind 1) or v (kind 2) equals value. What happens to a vertex
// depends on what placed it before: mode 0 goes to the line at its own other parameter, mode 1
// goes to the crossing of the line with the curve it is already on, and mode 2 stays put.
int constrain_iso_edge_vertices(const tcyl_solve_context& ctx, int32_t surface, int32_t edge_row, int32_t kind,
                                double value, const char* label) {
    tcyl_edge_view v;
    if (!view_tcyl_edge(ctx, edge_row, &v) || kind < 1 || kind > 2) return -1;
    if (!label) label = "";
    const int held = kind == 1 ? 0 : 1;
    double uv[2][2], rec[2][9];
    int mode[2] = {0, 0};
    // Both projections are done before a vertex moves, so a failure here changes nothing.
    for (int e = 0; e < 2; ++e) {
        if (project_point_to_gco_surface(v.pos[e], ctx.slots, surface, 1e-10, 0, 0, rec[e], uv[e]) != 0) return -1;
    }
    for (int e = 0; e < 2; ++e) {
        const vertex_gap_row& vr = ctx.vertices[v.row_of[e]];
        if (vr.ctype == 1) {
            // A holding curve that gives no tangent leaves the vertex fixed.
            mode[e] = 2;
            double foot[3], t = 0, dist = 0, ct[6];
            if (project_point_to_gco_curve(ctx.slots, vr.set_curve, v.pos[e], foot, &t, &dist) == 0 &&
                eval_gco_curve_derivs(ctx.slots, vr.set_curve, 1, &t, 0, ct) == 0) {
                // The record holds the point, then the derivatives by u and by v. With u held the
                // line runs along v, hence offset 6; with v held it runs along u, offset 3.
                const double* D = kind == 1 ? rec[0] + 6 : rec[0] + 3;
                const double* T = ct + 3;
                const double dd = vdot(D, D), tt = vdot(T, T);
                // A cosine of 0.9 is an angle of about 26 degrees. If the holding curve and the
                // iso line meet at a smaller angle, a slight error would send their crossing far
                // along the curve, so the vertex stays in mode 2. The same goes for a tangent too
                // short to give a direction.
                if (dd > 1e-8 && tt > 1e-9 && std::fabs(vdot(D, T)) / std::sqrt(dd * tt) < 0.9) mode[e] = 1;
            }
        } else if (vr.ctype == 2) {
            mode[e] = 2;
        }
    }
    // This is a report and not a stop: a fixed vertex more than 1e-7 off in the held parameter is
    // listed, and the loop below goes on with the edge.
    bool over = false;
    for (int e = 0; e < 2; ++e) over = over || (mode[e] == 2 && std::fabs(uv[e][held] - value) > 1e-7);
    if (over) {
        log_error("Vertex error - over constrained vertices");
        for (int e = 0; e < 2; ++e)
            if (mode[e] == 2 && std::fabs(uv[e][held] - value) > 1e-7) log_error(" %d", ctx.vertices[v.row_of[e]].vertex);
        log_error(" \n");
    }
    int status = 0;
    char shift_head[96];
    std::snprintf(shift_head, sizeof shift_head, "%s vertex %%d shift ", label);
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[v.row_of[e]];
        uv[e][held] = value;
        double S[3];
        if (eval_gco_surface(ctx.slots, surface, 1, uv[e], S) != 0) {
            status = -1;
            continue;
        }
        const double before[3] = {v.pos[e][0], v.pos[e][1], v.pos[e][2]};
        if (mode[e] == 1) {
            void* hc = ctx.slots[vr.set_curve].entity;
            const int32_t ht = slot_entity_type(ctx.slots, vr.set_curve);
            double X[3] = {before[0], before[1], before[2]}, q[2] = {uv[e][0], uv[e][1]}, t = 0;
            if (!hc || curve_iso_line_intersection(hc, ht, ctx.slots, surface, kind, q, X, 1e-10, &t) != 0) return -1;
            if (tcyl_tracing())
                log_debug("%s vertex %d constrained to %d and %d\n", label, vr.vertex, vr.set_curve, v.curve);
            for (int k = 0; k < 3; ++k) v.pos[e][k] = X[k];
            trace_vertex_shift(shift_head, vr.vertex, before, X);
            // Two curves now place the vertex: set_curve, which it had, and this edge's curve with
            // the end it forms.
            vr.ctype = 3;
            vr.set_curve2 = v.curve;
            vr.set_end2 = e;
        } else if (mode[e] == 0) {
            double range[4];
            get_surface_uv_range(ctx.slots, surface, range);
            // range is low u, low v, high u, high v. A free parameter within 1e-5 of a bound is
            // put exactly on it, so with v in 0..10 a value of 9.999995 becomes 10 and the edge
            // ends on the surface's border. The point has to be evaluated again after that.
            const int other = 1 - held;
            const double lo = range[other], hi = range[2 + other];
            if (std::fabs(uv[e][other] - lo) < 1e-5) uv[e][other] = lo;
            else if (std::fabs(uv[e][other] - hi) < 1e-5) uv[e][other] = hi;
            if (eval_gco_surface(ctx.slots, surface, 1, uv[e], S) != 0) {
                status = -1;
                continue;
            }
            if (tcyl_tracing()) log_debug("%s vertex %d constrained to %d\n", label, vr.vertex, v.curve);
            for (int k = 0; k < 3; ++k) v.pos[e][k] = S[k];
            trace_vertex_shift(shift_head, vr.vertex, before, S);
            mark_vertex_on_curve(vr, v.curve, e);
        } else {
            if (tcyl_tracing()) {
                if (moved_more(S, before, 1e-9))
                    log_debug("%s fixed vertex %d error %.10f %.10f %.10f\n", label, vr.vertex, S[0] - before[0],
                              S[1] - before[1], S[2] - before[2]);
                else
                    log_debug("%s fixed vertex %d on curves %d, %d\n", label, vr.vertex, vr.set_curve, v.curve);
            }
            // A vertex that came in on one curve gets this one as its second, while ctype 2 is
            // left as it is. The position does not change in either case.
            if (vr.ctype < 2) {
                vr.ctype = 3;
                vr.set_curve2 = v.curve;
                vr.set_end2 = e;
            }
        }
    }
    return status;
}

// ---- Type 5 ---------------------------------------------------------------------

int solve_tcyl_type5(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    // T is made coaxial with S as in type 7, but its radius comes from the parallel circle of S at
    // u = value2, since S need not be a cylinder. S is read and not changed.
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    gco_srevolution* s = slot_object<gco_srevolution>(ctx.slots, c->surf_gco_id, GCO_SREVOLUTION);
    if (!s) {
        if (tcyl_tracing())
            log_info("tcyl type 5 surface type %d solver required\n", slot_entity_type(ctx.slots, c->surf_gco_id));
        return -1;
    }
    gco_conic* k = tcyl_conic(t);
    if (!k) {
        if (tcyl_tracing()) log_info("tcyl type 5 generator not conic Error\n");
        return -1;
    }
    double d[3], s0 = 0, s1 = 0, A0[3], a[3];
    if (get_line_direction(t, d, &s0, &s1) != 0 || srev_axis(s, A0, a) != 0) return -1;
    if (tcyl_tracing()) {
        log_info("tcyl type5 orig vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", d[0], d[1], d[2], t->low_bound,
                 t->high_bound);
        log_info("tcyl type5 orig conic\n");
        print_conic(k);
    }
    double C[3], X[3], Y[3], Z[3], nd[3];
    read_conic_frame(k, C, X, Y, Z);
    // Unlike sign_of, a product of exactly 0 counts as positive here.
    const double sd = vdot(d, a) < 0 ? -1 : 1, sz = vdot(Z, a) < 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i) {
        nd[i] = sd * a[i];
        Z[i] = sz * a[i];
    }
    if (orthogonalise_frame(Z, X, Y, 1e-8) != 0) return -1;
    const double w[3] = {C[0] - A0[0], C[1] - A0[1], C[2] - A0[2]};
    const double h = vdot(w, a);
    for (int i = 0; i < 3; ++i) C[i] = A0[i] + h * a[i];
    if (write_conic_frame(k, C, X, Y) != 0) return -1;
    set_tcyl_vector(t, nd, s0, s1);
    if (tcyl_tracing()) {
        log_info("tcyl type5 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd[0], nd[1], nd[2], t->low_bound,
                 t->high_bound);
        log_info("tcyl type5 modded conic\n");
        print_conic(k);
    }
    int32_t type = 0;
    void* iso = nullptr;
    // The circle is built just to read its radius and is freed below. On a torus with tube centres
    // at 50 and tube radius 5, the outermost u gives 55. If no conic comes back, T keeps its old
    // radius and the solve goes on.
    if (srevolution_iso_curve(s, 1, c->value2, 0, &type, &iso) == 0 && type == GCO_CONIC) {
        const double r = static_cast<gco_conic*>(iso)->hmajor;
        if (std::fabs(r - k->hmajor) > 1e-10 && tcyl_tracing())
            log_info("tcyl type5 generator radius change from %.10f to %.10f\n", k->hmajor, r);
        k->hmajor = r;
    } else if (tcyl_tracing()) {
        log_info("Error in setting of tcyl type5 radius\n");
    }
    if (iso) free_curve_object(iso, type);
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, c->surf_gco_id);
    // Edge failures do not reach the result, so 0 does not promise that each shared edge was
    // refitted.
    for (int32_t r : rows)
        if (refit_tcyl_type5_edge(ctx, c->surf_gco_id, r, c->value2) != 0 && tcyl_tracing())
            log_info("Error in refix of tcyl type5 edge %d\n", ctx.edges[r].edge);
    if (rows.empty()) {
        if (tcyl_tracing()) log_info("Error in location of tcyl type5 constraint edge\n");
        return -1;
    }
    return 0;
}

// The edge becomes S's circle at u = value whatever curve it had. The order matters: the circle is
// given its sense, the vertices are projected onto it, and the angles are then read from the moved
// vertices.
int refit_tcyl_type5_edge(const tcyl_solve_context& ctx, int32_t srev, int32_t edge_row, double value) {
    tcyl_edge_view v;
    if (!view_tcyl_edge(ctx, edge_row, &v)) return -1;
    if (tcyl_tracing()) log_debug("tcyl type5 curve %d fix\n", v.curve);
    gco_srevolution* s = slot_object<gco_srevolution>(ctx.slots, srev, GCO_SREVOLUTION);
    if (!s) return -1;
    int32_t type = 0;
    void* iso = nullptr;
    if (srevolution_iso_curve(s, 1, value, 0, &type, &iso) != 0) return -1;
    if (type != GCO_CONIC) {
        free_curve_object(iso, type);
        return -1;
    }
    gco_conic* K = static_cast<gco_conic*>(iso);
    if (v.curve_type == GCO_CONIC) {
        double Zk[3], Zo[3];
        conic_normal(K, Zk);
        conic_normal(static_cast<const gco_conic*>(ctx.slots[v.curve].entity), Zo);
        if (vdot(Zk, Zo) < 0) reverse_conic(&K);
    } else {
        // Without an old circle normal to compare with, the tangents of the old curve and the new
        // circle at the first vertex decide the sense. They are entries 3 to 5 of the derivative
        // arrays.
        double foot[3], t = 0, dist = 0, et[6], kf[3], kt = 0, kd = 0, kr[6];
        if (project_point_to_gco_curve(ctx.slots, v.curve, v.pos[0], foot, &t, &dist) != 0 ||
            eval_gco_curve_derivs(ctx.slots, v.curve, 1, &t, 0, et) != 0 ||
            project_point_on_conic(K, v.pos[0], kf, &kt, &kd) != 0 || eval_conic_derivs(K, 1, &kt, 0, kr) != 0) {
            log_error("Error - srev type6 curve %d comparison \n", v.curve);
            free_conic(&K);
            return -1;
        }
        if (vdot(et + 3, kr + 3) < 0) reverse_conic(&K);
    }
    for (int e = 0; e < 2; ++e) {
        // A vertex that another edge has already placed is moved all the same, after a trace.
        vertex_gap_row& vr = ctx.vertices[v.row_of[e]];
        trace_vertex_already_set(vr);
        double f[3], a = 0, dist = 0;
        if (project_point_on_conic(K, v.pos[e], f, &a, &dist) != 0) {
            log_error("tcyl type5 vertex shift Error\n");
            free_conic(&K);
            return -1;
        }
        const double before[3] = {v.pos[e][0], v.pos[e][1], v.pos[e][2]};
        for (int i = 0; i < 3; ++i) v.pos[e][i] = f[i];
        trace_vertex_shift("tcyl type5 vertex %d shift ", vr.vertex, before, f);
        mark_vertex_on_curve(vr, v.curve, e);
    }
    if (set_conic_range_through(K, v.pos[0], v.pos[1]) != 0) {
        free_conic(&K);
        return -1;
    }
    if (tcyl_tracing()) {
        const gco_conic* old =
            v.curve_type == GCO_CONIC ? static_cast<const gco_conic*>(ctx.slots[v.curve].entity) : nullptr;
        if (!old || !conics_match(old, K, 1e-8)) {
            log_debug("tcyl type5 original edge\n");
            print_gco_curve(ctx.slots, v.curve);
            log_debug("tcyl type5 modded edge\n");
            print_conic(K);
        }
    }
    replace_slot_curve(ctx.slots, v.curve, K, GCO_CONIC);
    return 0;
}

// ---- Type 6 ---------------------------------------------------------------------

int solve_tcyl_type6_plane(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double F[3], double dout[3]) {
    // Turns T's rulings into the plane and then slides T until its ruling at u = value1 lies
    // there. F and dout are written on success and describe the contact line for
    // refit_tcyl_type6_edge.
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    const gco_plane* p = slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE);
    double d[3], s0 = 0, s1 = 0;
    if (!p || get_line_direction(t, d, &s0, &s1) != 0) return -1;
    trace_vec("tcyl type6 orig vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", d, t);
    // nd is d without its part along the plane normal. For n = (0, 0, 1) and d close to (1, 0,
    // 0.001), w is (0, -1, 0) and nd = (1, 0, 0), so the old sense is kept. A directrix square to
    // the plane has no such direction and fails.
    double n[3], w[3], nd[3];
    if (unit_cross_product(p->uvec, p->vvec, n, 1e-8) != 0 || unit_cross_product(d, n, w, 1e-8) != 0 ||
        unit_cross_product(n, w, nd, 1e-8) != 0)
        return -1;
    // The contact point is found before anything changes, so that a generator
    // the plane cannot move leaves the tcyl as it was.
    double P[3], rec[9], uv[2];
    const double param = c->value1;
    if (!t->generator || generator_eval(t->generator, 1, &param, 0, P) != 0) return -1;
    if (project_point_to_plane(P, p, rec, uv) != 0) return -1;
    if (!tcyl_conic(t) && !tcyl_pcurve(t)) return -1;
    if (set_tcyl_vector(t, nd, s0, s1) != 0) return -1;
    trace_vec("tcyl type6 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd, t);
    const double off[3] = {rec[0] - P[0], rec[1] - P[1], rec[2] - P[2]};
    if (shift_tcyl_generator_origin(t, off) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        F[k] = rec[k];
        dout[k] = nd[k];
    }
    return 0;
}

// The contact runs along T's generator as copied to v = value1. T's directrix stays as it is; the
// two ends of the generator string are moved so that this copy falls on S's generator as projected
// into T's plane.
int solve_tcyl_type6_srev(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double F[3], double dout[3]) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    gco_srevolution* s = slot_object<gco_srevolution>(ctx.slots, c->surf_gco_id, GCO_SREVOLUTION);
    if (!s || !s->generator || s->generator->kind != GCO_STRING || c->iso_type != 2) return -1;
    gco_string* own = tcyl_string(t);
    if (!own) return -1;
    double d[3], s0 = 0, s1 = 0, S[3], E[3], g[3];
    if (get_line_direction(t, d, &s0, &s1) != 0 || two_point_line(own, S, E, g) != 0) {
        if (tcyl_tracing()) log_debug("Error in tcyl-srev type 6 fix tcyl\n");
        return -1;
    }
    double n[3];
    if (unit_cross_product(d, g, n, 1e-8) != 0) return -1;
    double A[3], B[3], G1[3], G2[3], gg[3];
    if (two_point_line(static_cast<const gco_string*>(s->generator->object), G1, G2, gg) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        A[k] = G1[k];
        B[k] = G2[k];
    }
    const double wa[3] = {A[0] - S[0], A[1] - S[1], A[2] - S[2]}, wb[3] = {B[0] - S[0], B[1] - S[1], B[2] - S[2]};
    // S's generator is laid flat into T's plane, so the offsets found below lie in that plane too
    // and T does not leave it.
    const double ha = vdot(wa, n), hb = vdot(wb, n);
    for (int k = 0; k < 3; ++k) {
        A[k] -= ha * n[k];
        B[k] -= hb * n[k];
    }
    const double uvs[4] = {0, c->value1, 1, c->value1};
    double Q[6];
    if (eval_tcyl_points(t, 2, uvs, Q) != 0) return -1;
    double F0[3], F1[3], tp = 0, dist = 0;
    if (point_line_projection(A, B, Q, 3, F0, &tp, &dist) != 0 || point_line_projection(A, B, Q + 3, 3, F1, &tp, &dist) != 0)
        return -1;
    // A tcyl carries its generator along the directrix without turning it, so the offsets the copy
    // at value1 needs also suit the stored ends. If the copy's start (0, 5, 0) must go to (0,
    // 5.01, 0), S moves by (0, 0.01, 0).
    const double o0[3] = {F0[0] - Q[0], F0[1] - Q[1], F0[2] - Q[2]};
    const double o1[3] = {F1[0] - Q[3], F1[1] - Q[4], F1[2] - Q[5]};
    if (tcyl_tracing()) {
        log_debug("tcyl type6 orig gen %-.8f %-.8f %-.8f, %-.8f %-.8f  %-.8f\n", S[0], S[1], S[2], E[0], E[1], E[2]);
        log_debug("tcyl type6  gen offset %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", o0[0], o0[1], o0[2], o1[0], o1[1],
                  o1[2]);
    }
    double* pts = own->sections[0].points;
    for (int k = 0; k < 3; ++k) {
        pts[k] = S[k] + o0[k];
        pts[3 + k] = E[k] + o1[k];
    }
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    double dir[3] = {F1[0] - F0[0], F1[1] - F0[1], F1[2] - F0[2]};
    if (normalise_vector(dir) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        F[k] = F0[k];
        dout[k] = dir[k];
    }
    return 0;
}

// The neighbour stays and T moves. A flat neighbour gives a plane to turn and slide T onto, a
// conic one a cylinder whose direction T takes over. Both cases leave P, T's point at u = value1,
// and Fp, where that point has to go, for the common shift at the end.
int solve_tcyl_type6_tcyl(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double F[3], double dout[3]) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    gco_tcylinder* nb = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!nb) return -1;
    double d[3], s0 = 0, s1 = 0, e[3], n0 = 0, n1 = 0;
    if (get_line_direction(t, d, &s0, &s1) != 0 || get_line_direction(nb, e, &n0, &n1) != 0) return -1;
    const double param = c->value1;
    double P[3], Fp[3];
    if (const gco_string* ns = tcyl_string(nb)) {
        double S[3], E[3], g[3], n[3], w[3], x[3], nd[3];
        if (two_point_line(ns, S, E, g) != 0 || unit_cross_product(g, e, n, 1e-8) != 0 ||
            unit_cross_product(n, g, w, 1e-8) != 0 || unit_cross_product(d, n, x, 1e-8) != 0 ||
            unit_cross_product(n, x, nd, 1e-8) != 0)
            return -1;
        trace_vec("tcyl type6 orig vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", d, t);
        if (set_tcyl_vector(t, nd, s0, s1) != 0) return -1;
        trace_vec("tcyl type6 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd, t);
        for (int k = 0; k < 3; ++k) d[k] = nd[k];
        if (!t->generator || generator_eval(t->generator, 1, &param, 0, P) != 0) return -1;
        const double q[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
        // g and w are a square pair in the neighbour's plane, so S + a g + b w is P without its
        // part along the normal: S at the origin and P = (3, 4, 0.02) give (3, 4, 0).
        const double a = vdot(q, g), b = vdot(q, w);
        for (int k = 0; k < 3; ++k) Fp[k] = S[k] + a * g[k] + b * w[k];
    } else if (const gco_conic* nk = tcyl_conic(nb)) {
        double Z[3];
        conic_normal(nk, Z);
        if (std::fabs(std::fabs(vdot(Z, d)) - 1) > 1e-8) {
            if (tcyl_tracing()) log_debug("Error in processing ot tcyl type6t conic\n");
            return -1;
        }
        trace_vec("tcyl type6 orig vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", d, t);
        // e is taken with the sign that agrees with d, so that T's directrix is not turned round.
        const double sg = vdot(d, e) < 0 ? -1 : 1;
        double nd[3] = {sg * e[0], sg * e[1], sg * e[2]};
        if (set_tcyl_vector(t, nd, s0, s1) != 0) return -1;
        trace_vec("tcyl type6 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd, t);
        for (int k = 0; k < 3; ++k) d[k] = nd[k];
        double rec[9], uv[2] = {0, 0};
        if (!t->generator || generator_eval(t->generator, 1, &param, 0, P) != 0) return -1;
        if (project_point_to_tcylinder(P, nb, 1e-8, 0, 0, rec, uv) != 0) return -1;
        for (int k = 0; k < 3; ++k) Fp[k] = rec[k];
    } else {
        // No contact ruling can be read off such a neighbour: the variant
        // fails and the shared edges stay as they are.
        return -1;
    }
    const double off[3] = {Fp[0] - P[0], Fp[1] - P[1], Fp[2] - P[2]};
    int status = 0;
    if (gco_conic* k = tcyl_conic(t)) {
        double C[3], X[3], Y[3], Z[3];
        read_conic_frame(k, C, X, Y, Z);
        if (tcyl_tracing()) log_debug("tcyl type6 start conic org %-.8f %-.8f %-.8f\n", C[0], C[1], C[2]);
        status = shift_tcyl_generator_origin(t, off);
        read_conic_frame(k, C, X, Y, Z);
        if (tcyl_tracing()) log_debug("tcyl type6 modded conic org %-.8f %-.8f %-.8f\n", C[0], C[1], C[2]);
    } else {
        status = shift_tcyl_generator_origin(t, off);
    }
    if (status != 0) return -1;
    double dn[3] = {d[0], d[1], d[2]};
    if (normalise_vector(dn) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        F[k] = Fp[k];
        dout[k] = dn[k];
    }
    return 0;
}

// Each variant moves T and hands back the contact line as point F and direction d, and the shared
// edges are then fitted to that line. A variant that fails returns before an edge is touched. An
// edge that fails is logged but does not change the result.
int solve_tcyl_type6(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!c || !tcyl_of_set(ctx, set)) return -1;
    double F[3], d[3];
    int status = -1;
    switch (slot_entity_type(ctx.slots, c->surf_gco_id)) {
        case GCO_PLANE: status = solve_tcyl_type6_plane(ctx, set, ci, F, d); break;
        case GCO_SREVOLUTION: status = solve_tcyl_type6_srev(ctx, set, ci, F, d); break;
        case GCO_TCYLINDER: status = solve_tcyl_type6_tcyl(ctx, set, ci, F, d); break;
        default: return -1;
    }
    if (status != 0) return status;
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, c->surf_gco_id);
    for (int32_t r : rows)
        if (refit_tcyl_type6_edge(ctx, r, F, d) != 0)
            log_error("Error in refix of tcyl type6 edge %d\n", ctx.edges[r].edge);
    if (rows.empty()) {
        log_error("Error in location of tcyl type6 constraint edge\n");
        return -1;
    }
    return status;
}

// Changes the edges and not T: T's direction is used as it stands, and a point of its generator is
// dropped onto the plane to get the contact line. A neighbour other than a plane is passed over
// with 0.
int fix_tcyl_echo_type6(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    const gco_plane* p = slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE);
    if (!p) {
        if (tcyl_tracing())
            log_debug("echo tcyl type 6 surface %d required\n", slot_entity_type(ctx.slots, c->surf_gco_id));
        return 0;
    }
    double d[3], s0 = 0, s1 = 0, n[3], X[3];
    if (get_line_direction(t, d, &s0, &s1) != 0 || unit_cross_product(p->uvec, p->vvec, n, 1e-8) != 0) return -1;
    if (const gco_conic* k = tcyl_conic(t)) {
        double Xa[3], Ya[3], Za[3];
        // The centre serves for a circle because the radius to the touching point is square to the
        // plane: a circle of radius 5 about (0, 0, 5) touches the plane z = 0 at (0, 0, 0), which
        // is the centre's foot.
        read_conic_frame(k, X, Xa, Ya, Za);
    } else if (const gco_string* s = tcyl_string(t)) {
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 1 || !s->sections[0].points) return -1;
        for (int k = 0; k < 3; ++k) X[k] = s->sections[0].points[k];
    } else if (const gco_pcurve* pc = tcyl_pcurve(t)) {
        // The generator parameter comes from value2 here, where solve_tcyl_type6_plane reads
        // value1.
        const double param = c->value2;
        if (eval_pcurve(pc, 1, &param, 0, X) != 0) return -1;
    } else {
        return -1;
    }
    double rec[9], uv[2];
    if (project_point_to_plane(X, p, rec, uv) != 0) return -1;
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, c->surf_gco_id);
    for (int32_t r : rows)
        if (refit_tcyl_type6_edge(ctx, r, rec, d) != 0)
            log_error("Error in refix of tcyl type6 edge %d\n", ctx.edges[r].edge);
    if (rows.empty()) {
        log_error("Error in location of tcyl echo type6 constraint edge\n");
        return -1;
    }
    return 0;
}
