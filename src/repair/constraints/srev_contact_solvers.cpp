/*
 * Brings a surface of revolution into contact with a plane or tabulated cylinder and rebuilds the
 * edges they share. A solver looks up its constraint, reduces the neighbour to a plane or to an
 * axis line with a radius, computes the new axis and generator in local copies, writes them and
 * drops the srev's cache. It then hands the contact line or circle to edge_loop, which refits the
 * shared edges one by one. The echo fixers join at that last stage and leave axis and generator
 * alone. Everything is reached through the context: curves by slot, vertices by gap row. The
 * circle refits cut their curve from the srev itself, so they must run after it is written.
 */
#include "repair/constraints/srev_contact_solvers.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/curve_simplification.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curves.h"
#include "geometry/surface_simplification.h"
#include "math/vector_math.h"
#include "repair/constraints/plane_fixers.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/tcyl_classifiers.h"

using namespace srev_support;

namespace {

// A missing srev or generator gives 0, so callers can compare and log the kind without a null
// check of their own.
int kind_of(const gco_srevolution* s) { return (s && s->generator) ? s->generator->kind : 0; }

// Returns the whole string, not its first section, and only if that section holds at least one
// point. Callers may then index sections[0].points without further checks.
gco_string* first_segment(gco_generator* g) {
    if (!g || g->kind != GCO_STRING) return nullptr;
    gco_string* s = static_cast<gco_string*>(g->object);
    if (!s || s->num_sections < 1 || !s->sections || s->sections[0].num_points < 1 || !s->sections[0].points)
        return nullptr;
    return s;
}

enum class Level { error, debug_always, info };

// Text without a value goes through "%s", so it is never read as a format. With a value, the
// format must take exactly one integer.
void say(Level level, const char* format, int32_t value, bool with_value) {
    if (level == Level::error) {
        if (with_value) log_error(format, value);
        else log_error("%s", format);
    } else if (level == Level::info) {
        if (with_value) log_info(format, value);
        else log_info("%s", format);
    } else {
        if (with_value) log_debug(format, value);
        else log_debug("%s", format);
    }
}

// The edge loop of a solver or fixer with its two messages and levels.
template <class F>
int edge_loop(const srev_solve_context& ctx, int32_t set, int32_t srev, int32_t neighbour, const char* refit,
              Level refit_level, const char* locate, Level locate_level, F refit_edge) {
    // No shared edge counts as failure. The solvers get here after writing the srev, so a -1 from
    // this loop reports on the edges and does not mean that the surface is unchanged.
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev, neighbour);
    if (rows.empty()) {
        say(locate_level, locate, 0, false);
        return -1;
    }
    int status = 0;
    for (int32_t r : rows) {
        // A failed edge does not stop the loop: the other edges are still refitted to the new
        // contact, and the failure shows only in the returned status.
        if (refit_edge(r) != 0) {
            say(refit_level, refit, ctx.edges[r].edge, true);
            status = -1;
        }
    }
    return status;
}

// The contact plane of a type 5 neighbour: a plane, or a tcyl swept from a
// straight line. 0; 1 for a tcyl of another generator; 2 for a tcyl whose
// directions fail; 3 for another surface kind.
int contact_plane(gco_data* slots, int32_t id, double n[3], double O[3], int32_t* kind) {
    // The kind is set before any check because callers print it in their messages. For a tcyl with
    // an unsuitable generator it is replaced below by the generator's kind, or 0 if there is none.
    const int32_t type = slot_entity_type(slots, id);
    *kind = type;
    if (type == GCO_PLANE) {
        const gco_plane* p = static_cast<const gco_plane*>(slots[id].entity);
        if (plane_unit_normal(p, n) != 0) return 2;
        std::memcpy(O, p->org, sizeof(double) * 3);
        return 0;
    }
    if (type == GCO_TCYLINDER) {
        const gco_tcylinder* t = static_cast<const gco_tcylinder*>(slots[id].entity);
        if (!t->generator || t->generator->kind != GCO_STRING) {
            *kind = t->generator ? t->generator->kind : 0;
            return 1;
        }
        // A line swept along a line is flat, so the normal is the cross product of the two
        // directions. It fails when they are parallel, as the sweep then spans no plane. The first
        // point of the generator line serves as the plane's point.
        double e[3], s0, s1, pts[6], g[3];
        if (get_line_direction(t, e, &s0, &s1) != 0 ||
            string_line_direction(static_cast<const gco_string*>(t->generator->object), pts, g) != 0 ||
            unit_cross_product(e, g, n, 1e-8) != 0)
            return 2;
        std::memcpy(O, pts, sizeof(double) * 3);
        return 0;
    }
    return 3;
}

// The angle of T on the conic with its range opened to a full turn about
// its middle for the search.
int contact_angle(gco_conic* k, const double T[3], double* t) {
    // The contact may lie outside the trimmed arc, so the search must not stop at its ends. A
    // range of 0 to 1 has its middle at 0.5 and is searched from 0.5 - pi to 0.5 + pi.
    const double s = k->start_angle, e = k->end_angle, m = (s + e) / 2;
    k->start_angle = m - kTwoPi / 2;
    k->end_angle = m + kTwoPi / 2;
    double foot[3], d = 0;
    const int st = project_point_on_conic(k, T, foot, t, &d);
    // The trimmed range is put back before the status is returned, so the conic is the same
    // afterwards even when the projection fails.
    k->start_angle = s;
    k->end_angle = e;
    return st;
}

// The circle refit of types 5cp (cp true) and 6.
int refit_circle(const srev_solve_context& ctx, int32_t srev_id, int32_t edge_row, double iso, bool cp) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    const char* tag = cp ? "type5cp" : "type6";
    if (tracing()) log_debug("srev %s curve %d fix\n", tag, ev.curve);
    if (cp) {
        // A pcurve that is an arc to within 0.001 is exchanged for that arc in the slot first. The
        // view was taken before the exchange, so its type has to be updated by hand for the tests
        // that follow.
        if (ev.type == GCO_PCURVE) {
            gco_conic* arc = nullptr;
            if (pcurve_to_arc(static_cast<gco_pcurve*>(ctx.slots[ev.curve].entity), 0.001, &arc) == 0 && arc) {
                replace_slot_curve(ctx.slots, ev.curve, GCO_CONIC, arc);
                ev.type = GCO_CONIC;
            }
        }
        if (ev.type != GCO_CONIC) {
            log_error("Error - type5cp curve %d is not conic \n", ev.curve);
            return -1;
        }
    }
    gco_srevolution* srev = srev_at(ctx, srev_id);
    if (!srev) return -1;
    int32_t type = 0;
    void* made = nullptr;
    // The circle comes from the srev as it stands now, which is why a solver writes axis and
    // generator before its edges. This function owns the new curve until the slot takes it, so
    // each early return below has to free it.
    if (srevolution_iso_curve(srev, 1, iso, 0, &type, &made) != 0 || !made) return -1;
    if (type != GCO_CONIC) {
        free_curve_object(type, made);
        return -1;
    }
    gco_conic* K = static_cast<gco_conic*>(made);
    // The new circle must run the same way as the curve it replaces, or the edge would cover the
    // complementary arc. For two conics the sign of the dot product of their normals decides this.
    if (ev.type == GCO_CONIC) {
        double Z0[3], Z[3];
        conic_axis(static_cast<const gco_conic*>(ctx.slots[ev.curve].entity), 2, Z0);
        conic_axis(K, 2, Z);
        if (dot3(Z, Z0) < 0) reverse_conic(&K);
    } else {
        // Another kind of curve has no normal to compare, so the tangents of both curves near the
        // start vertex are compared instead. This has to happen before the vertex is moved below.
        const vertex_gap_row& vr = ctx.vertices[ev.row_of[0]];
        if (vr.ctype != 0 && tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double T0[3], T1[3], t = 0;
        if (slot_tangent_near(ctx.slots, ev.curve, ev.vertex[0]->org, T0, &t) != 0 ||
            object_tangent_near(GCO_CONIC, K, ev.vertex[0]->org, T1, &t) != 0) {
            log_error("Error - srev type6 curve %d comparison \n", ev.curve);
            free_conic(&K);
            return -1;
        }
        if (dot3(T0, T1) < 0) reverse_conic(&K);
    }
    // Reversal works through the pointer and may leave it null, so it is tested again before use.
    if (!K) return -1;
    // An edge whose two ends share one vertex row is a full circle. Its vertex is projected once,
    // and the end angle is derived from the start.
    const bool closed = ev.row_of[0] == ev.row_of[1];
    double a[2] = {0, 0};
    for (int e = 0; e < (closed ? 1 : 2); ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        if (cp && vr.ctype != 0 && tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        double Q[3], dist = 0;
        if (project_point_on_conic(K, V, Q, &a[e], &dist) != 0) {
            log_error(cp ? "srev type5cp vertex shift Error\n" : "srev type6 vertex shift Error\n");
            free_conic(&K);
            return -1;
        }
        // On a closed type 5cp circle, a vertex within 1e-4 rad of angle zero is put exactly
        // there. The point is evaluated again so that vertex and start angle agree.
        if (cp && closed && std::fabs(a[e]) < 1e-4) {
            a[e] = 0;
            eval_conic(K, 1, &a[e], 0, Q);
        }
        const double before[3] = {V[0], V[1], V[2]};
        std::memcpy(V, Q, sizeof Q);
        trace_shift(cp ? "srev type5cp vertex %d shift " : "srev type6 vertex %d shift ", vr.vertex, before, V);
        place_on_curve(vr, ev.curve, e);
    }
    // A closed edge gets a full turn. Otherwise the end angle must not be below the start: angles
    // 5.0 and 1.0 become 5.0 and 7.283, which runs through zero instead of backwards.
    if (closed) a[1] = a[0] + kTwoPi;
    if (a[0] > a[1]) a[1] += kTwoPi;
    K->start_angle = a[0];
    K->end_angle = a[1];
    // The comparison with the old curve has to come before the slot is replaced, while that curve
    // can still be read. Both are printed only if they differ at 1e-8.
    if (tracing()) {
        const gco_conic* old = ev.type == GCO_CONIC ? static_cast<const gco_conic*>(ctx.slots[ev.curve].entity)
                                                    : nullptr;
        if (!old || conics_match(old, K, 1e-8) != 1) {
            log_debug("srev %s original edge\n", tag);
            print_gco_curve(ctx.slots, ev.curve);
            log_debug("srev %s modded edge\n", tag);
            print_conic(K);
        }
    }
    // From here the slot holds the new circle, and K must not be freed or used by this function
    // any more.
    replace_slot_curve(ctx.slots, ev.curve, GCO_CONIC, K);
    return 0;
}

// The contact angle of the plane (n, O) on the conic generator.
int conic_contact(gco_conic* k, const double n[3], const double O[3], double* t) {
    // Steps from the centre towards the plane by one radius, which gives the circle's point
    // nearest to the plane if n lies in the circle's plane. A centre 5 above the plane with radius
    // 5 gives a point on the plane; a centre below it steps along +n. Nothing is moved, so with
    // any other height the point lies off the plane and only its angle is of use.
    double V[3];
    conic_centre(k, V);
    const double rel[3] = {V[0] - O[0], V[1] - O[1], V[2] - O[2]};
    const double h = dot3(rel, n) > 0 ? 1 : -1;
    double T[3];
    for (int i = 0; i < 3; ++i) T[i] = V[i] - h * k->hmajor * n[i];
    return contact_angle(k, T, t);
}

}  // namespace

int refit_srev_type5_line_edge(const srev_solve_context& ctx, int32_t edge_row, const double L0[3],
                               const double d[3]) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    // Holds the projected start and end vertex, so that the curve's end points can be given
    // exactly the same coordinates.
    double P[6];
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        double F[3], s = 0;
        line_foot(L0, d, V, F, &s, nullptr);
        const double before[3] = {V[0], V[1], V[2]};
        std::memcpy(V, F, sizeof F);
        std::memcpy(P + 3 * e, F, sizeof F);
        trace_shift("srev type5 vertex %d shift ", vr.vertex, before, V);
        place_on_curve(vr, ev.curve, e);
    }
    if (tracing()) log_debug("srev type5 curve %d fix\n", ev.curve);
    if (gco_string* s = slot_object<gco_string>(ctx.slots, ev.curve, GCO_STRING)) {
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points)
            return -1;
        // Only the first and last points are written; any points between them keep their places.
        std::memcpy(s->sections[0].points, P, sizeof(double) * 3);
        std::memcpy(s->sections[0].points + 3 * (s->sections[0].num_points - 1), P + 3, sizeof(double) * 3);
        return 0;
    }
    if (gco_pcurve* p = slot_object<gco_pcurve>(ctx.slots, ev.curve, GCO_PCURVE)) {
        if (!p->points) return -1;
        // Control points are stored relative to the pcurve's origin. Shifting the line once into
        // that frame saves converting each point there and back.
        const double L[3] = {L0[0] - p->origin[0], L0[1] - p->origin[1], L0[2] - p->origin[2]};
        for (int i = 0; i < p->npoints; ++i) {
            // The stride is four doubles, of which the first three are the position. The fourth
            // stays as it is.
            double* c = p->points + 4 * i;
            double F[3], s = 0;
            line_foot(L, d, c, F, &s, nullptr);
            std::memcpy(c, F, sizeof F);
        }
        // The samples belong to the old control points and would no longer match the curve.
        free_pcurve_data(&p->samples);
        return 0;
    }
    return -1;
}

int refit_srev_type5cp_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double iso) {
    return refit_circle(ctx, srev, edge_row, iso, true);
}

int refit_srev_type6_edge(const srev_solve_context& ctx, int32_t srev, int32_t edge_row, double iso) {
    return refit_circle(ctx, srev, edge_row, iso, false);
}

int solve_srev_type5(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!c || !s) return -1;
    double n[3], O[3];
    int32_t kind = 0;
    // The neighbour is settled before the generator kind is looked at, so an unsuitable neighbour
    // is reported here for conic generators too.
    const int cls = contact_plane(ctx.slots, c->surf_gco_id, n, O, &kind);
    if (cls == 1) {
        if (tracing()) log_debug("srev-tcyl type 5 fix required for curve type %d\n", kind);
        return -1;
    }
    if (cls == 2) {
        if (tracing()) log_debug("Error in srev-tcyl type 5 fix tcyl\n");
        return -1;
    }
    if (cls == 3) {
        log_error("Error - missing srev type 5 solution required for surface type %d\n", kind);
        return -1;
    }
    if (kind_of(s) == GCO_CONIC) return solve_srev_type5cp(ctx, set, srev_id, ci);
    gco_string* g = first_segment(s->generator);
    if (!g) {
        if (tracing()) log_debug("srev-plane type 5 fix required for curve type %d\n", kind_of(s));
        return -1;
    }
    double A[6], a[3];
    if (axis_line(s, A, a) != 0) return -1;
    // F holds the feet of the axis ends on the plane, An the new axis ends, and r each end's
    // distance to the generator. That distance is the radius the surface has there, so the axis
    // must stand that far from the plane for the surface to touch it.
    double F[6], An[6], shift[6], r[2];
    for (int i = 0; i < 2; ++i) {
        double foot[3], t = 0;
        if (string_closest_param(g, A + 3 * i, foot, &t, &r[i]) != 0) return -1;
        const double rel[3] = {A[3 * i] - O[0], A[3 * i + 1] - O[1], A[3 * i + 2] - O[2]};
        const double h = dot3(rel, n);
        for (int k = 0; k < 3; ++k) F[3 * i + k] = A[3 * i + k] - h * n[k];
    }
    const double rel0[3] = {A[0] - F[0], A[1] - F[1], A[2] - F[2]};
    // The first axis end alone decides the side, and both ends are placed on it, so the new axis
    // cannot cross the plane. An end lying exactly on the plane counts as the negative side.
    const double side = dot3(rel0, n) > 0 ? 1 : -1;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) {
            // Each end moves along the normal only. On a cone with radii 5 and 3 and heights 4.9
            // and 3.1, the shifts are +0.1 and -0.1, so the axis tilts slightly.
            An[3 * i + k] = F[3 * i + k] + side * r[i] * n[k];
            shift[3 * i + k] = An[3 * i + k] - A[3 * i + k];
        }
    // The generator moved along with the axis, worked out on the new axis.
    gco_string new_axis_view{};
    gco_string_section sec{};
    sec.num_points = 2;
    sec.points = An;
    new_axis_view.gco_type = GCO_STRING;
    new_axis_view.num_sections = 1;
    new_axis_view.sections = &sec;
    const int np = g->sections[0].num_points;
    // The points are moved in a copy, because a projection can still fail part way through and the
    // generator must then be left as it was.
    std::vector<double> moved(g->sections[0].points, g->sections[0].points + 3 * np);
    for (int j = 0; j < np; ++j) {
        double foot[3], N = 0, dist = 0;
        if (string_closest_param(&new_axis_view, &moved[3 * j], foot, &N, &dist) != 0) return -1;
        // Blends the two end shifts by the point's position N along the axis. With shifts of +0.1
        // and -0.1, a point at N = 0.25 moves by 0.075 - 0.025 = 0.05.
        for (int k = 0; k < 3; ++k) moved[3 * j + k] += shift[k] * (1 - N) + shift[3 + k] * N;
    }
    // The contact line runs through the two feet. The axis moved only along the normal, so the
    // feet of the old axis are those of the new one too. Coinciding feet give no direction and end
    // the solve before anything is written.
    double d[3] = {F[3] - F[0], F[4] - F[1], F[5] - F[2]};
    if (normalise_vector(d) != 0) return -1;
    if (tracing()) {
        log_debug("String axis shift:-\n");
        for (int k = 0; k < 3; ++k) log_debug("a %-.8f  b %-.8f : ", shift[k], shift[3 + k]);
        log_debug(" \n");
    }
    write_axis(s, An);
    std::memcpy(g->sections[0].points, moved.data(), sizeof(double) * 3 * np);
    drop_cache(s);
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev type5 edge %d\n", Level::error,
                     "Error in location of srev type5 constraint edge\n", Level::debug_always,
                     [&](int32_t r) { return refit_srev_type5_line_edge(ctx, r, F, d); });
}

int solve_srev_type5cp(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!c || !s) return -1;
    // A tcyl neighbour is converted to a temporary plane, which this function owns. The pointer
    // plane may refer to it, so the normal and origin are copied out before release() is called.
    gco_plane* made_plane = nullptr;
    const gco_plane* plane = slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE);
    if (!plane) {
        const gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
        if (t && t->generator && t->generator->kind == GCO_STRING && tcylinder_to_plane(t, &made_plane) == 0)
            plane = made_plane;
    }
    auto release = [&]() {
        if (made_plane) {
            void* h = made_plane;
            free_plain_object(&h);
            made_plane = nullptr;
        }
    };
    double n[3];
    if (!plane || plane_unit_normal(plane, n) != 0) {
        log_error("Error - srev type 5 cp plane not found\n");
        release();
        return -1;
    }
    double O[3];
    std::memcpy(O, plane->org, sizeof O);
    release();
    if (kind_of(s) != GCO_CONIC || !s->generator->object) {
        log_error("Error srev-plane type 5 cp conic not found\n");
        return -1;
    }
    gco_conic* k = static_cast<gco_conic*>(s->generator->object);
    double A[6], D[3];
    if (axis_line(s, A, D) != 0) return -1;
    // The plane's normal may point either way, so it is turned to run with the axis. The new axis
    // then keeps its sense, and with it the direction of rotation.
    double np[3] = {n[0], n[1], n[2]};
    if (dot3(n, D) <= 0)
        for (double& x : np) x = -x;
    double An[6];
    std::memcpy(An, A, sizeof An);
    const double span[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
    // The axis must be square to a plane that touches along a circle. Its start stays, and its end
    // goes to the projected length along the normal: from (0,0,0) to (0,0.1,10) with a z normal,
    // the end becomes (0,0,10).
    const double len = dot3(span, np);
    for (int i = 0; i < 3; ++i) An[3 + i] = A[i] + len * np[i];
    double X[3], Y[3], Z[3], W[3], Zp[3], Yp[3], Xp[3];
    conic_axis(k, 0, X);
    conic_axis(k, 1, Y);
    conic_axis(k, 2, Z);
    // W x D is the conic's normal with its part along D removed, so that the conic's plane
    // contains that direction. Yp and Xp complete a frame that stays as close as possible to the
    // old X. A step fails if its two vectors are parallel, for instance when the conic's normal
    // runs along the axis.
    if (unit_cross_product(D, Z, W, 1e-8) != 0 || unit_cross_product(W, D, Zp, 1e-8) != 0 ||
        unit_cross_product(Zp, X, Yp, 1e-8) != 0 || unit_cross_product(Yp, Zp, Xp, 1e-8) != 0) {
        log_error("Error in srev type 5 cp vector correction\n");
        return -1;
    }
    double V[3];
    conic_centre(k, V);
    const double rel[3] = {V[0] - O[0], V[1] - O[1], V[2] - O[2]};
    // E is the centre's signed height over the plane. The centre moves along the normal to a
    // height of one radius on the side it is already on: with radius 5, a height of 4.8 rises by
    // 0.2 and a height of -4.8 goes down to -5.
    const double E = dot3(rel, n);
    const double f = E > 0 ? 1 : -1;
    double Vn[3];
    for (int i = 0; i < 3; ++i) Vn[i] = V[i] + n[i] * (f * k->hmajor - E);
    // The new frame is tried on a copy, so a failure here or in the angle search leaves the
    // generator as it was.
    gco_conic probe = *k;
    if (!set_conic_frame(&probe, Vn, Xp, Yp)) {
        log_error("Error in srev type 5 cp vector correction\n");
        return -1;
    }
    double T[3], t = 0;
    // The moved centre lies one radius from the plane, so this point lies on it. Its angle is
    // taken on the new frame, because the edge refits use it as the parameter on the rewritten
    // generator.
    for (int i = 0; i < 3; ++i) T[i] = Vn[i] - f * k->hmajor * n[i];
    if (contact_angle(&probe, T, &t) != 0) {
        log_error("Error in srev plane type5 cp iso definition\n");
        return -1;
    }
    if (tracing()) {
        log_debug("srev type5 cp original axis point %-.8f %-.8f %-.8f\n", A[3], A[4], A[5]);
        log_debug("srev type5 cp modded axis point %-.8f %-.8f %-.8f\n", An[3], An[4], An[5]);
        log_debug("srev type5 cp original conic\n");
        print_conic(k);
    }
    // All steps that can fail are done by now. The cache goes last, since it was built from the
    // old axis and generator.
    write_axis(s, An);
    *k = probe;
    drop_cache(s);
    if (tracing()) {
        log_debug("srev type5 cp modded conic\n");
        print_conic(k);
    }
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev type5cp edge %d\n", Level::error,
                     "Error in location of srev type5cp constraint edge\n", Level::error,
                     [&](int32_t r) { return refit_srev_type5cp_edge(ctx, srev_id, r, t); });
}

int solve_srev_type6(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!c || !s) return -1;
    const gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!t) {
        log_error("Error - srev type6 surface type %d\n", slot_entity_type(ctx.slots, c->surf_gco_id));
        return -1;
    }
    if (!t->generator || t->generator->kind != GCO_CONIC || !t->generator->object) {
        log_error("Error - srev-tcyl type 6 curve type %d\n", t->generator ? t->generator->kind : 0);
        return -1;
    }
    const gco_conic* k = static_cast<const gco_conic*>(t->generator->object);
    double W[3], s0, s1;
    if (get_line_direction(t, W, &s0, &s1) != 0) return -1;
    double C[3];
    conic_centre(k, C);
    const double R = k->hmajor;
    double A[6], a[3], An[6];
    if (axis_line(s, A, a) != 0) return -1;
    // Both axis ends drop square onto the cylinder's axis, which makes the two coaxial while each
    // end keeps its position along that axis.
    for (int i = 0; i < 2; ++i) line_foot(C, W, A + 3 * i, An + 3 * i, nullptr, nullptr);
    double P[3];
    // The shared circle is the one swept by the generator point at value1. Its radius q is
    // measured from the cylinder's axis, as that is where the srev's axis is going.
    if (generator_eval(s->generator, 1, &c->value1, 0, P) != 0) return -1;
    double Fq[3], q = 0, along = 0;
    line_foot(C, W, P, Fq, &along, &q);
    double move[3] = {0, 0, 0};
    // Below 1e-9 the radius already fits and the generator is left alone. Otherwise it is moved as
    // a whole along the radius through P: with q = 4.9 and R = 5 it goes 0.1 outwards. A point P
    // on the axis has no radial direction and gives -1.
    const bool regen = std::fabs(q - R) > 1e-9;
    if (regen) {
        double u[3] = {P[0] - Fq[0], P[1] - Fq[1], P[2] - Fq[2]};
        if (normalise_vector(u) != 0) return -1;
        for (int i = 0; i < 3; ++i) move[i] = u[i] * (R - q);
        // The kind is checked before the first write, so the branches below need no case for any
        // other generator.
        const int kind = kind_of(s);
        if (kind != GCO_CONIC && kind != GCO_STRING && kind != GCO_PCURVE) return -1;
        if (kind == GCO_STRING && !first_segment(s->generator)) return -1;
    }
    if (tracing()) {
        log_debug("srev type6 axis shift\n%-.8f %-.8f %-.8f %-.8f %-.8f %-.8f\n", An[0] - A[0], An[1] - A[1],
                  An[2] - A[2], An[3] - A[3], An[4] - A[4], An[5] - A[5]);
    }
    if (regen && kind_of(s) == GCO_CONIC) {
        gco_conic* g = static_cast<gco_conic*>(s->generator->object);
        double V[3], X[3], Y[3];
        conic_centre(g, V);
        conic_axis(g, 0, X);
        conic_axis(g, 1, Y);
        for (int i = 0; i < 3; ++i) V[i] += move[i];
        // Tried on a copy. This is the last step that can fail, and the axis has not been written
        // yet.
        gco_conic probe = *g;
        if (!set_conic_frame(&probe, V, X, Y)) return -1;
        *g = probe;
    } else if (regen && kind_of(s) == GCO_STRING) {
        gco_string* g = first_segment(s->generator);
        for (int j = 0; j < g->sections[0].num_points; ++j)
            for (int i = 0; i < 3; ++i) g->sections[0].points[3 * j + i] += move[i];
    } else if (regen) {
        gco_pcurve* g = static_cast<gco_pcurve*>(s->generator->object);
        // The control points are relative to the origin, so moving the origin carries the whole
        // curve.
        for (int i = 0; i < 3; ++i) g->origin[i] += move[i];
        free_pcurve_data(&g->samples);
    }
    write_axis(s, An);
    drop_cache(s);
    // The generator was only translated, so value1 still names the same point on it and can be
    // used for the edges.
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev type6 edge %d\n", Level::error,
                     "Error in location of srev type6 constraint edge\n", Level::error,
                     [&](int32_t r) { return refit_srev_type6_edge(ctx, srev_id, r, c->value1); });
}

int fix_srev_echo_type5(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!c || !s) return -1;
    // Only a real plane is accepted here; unlike the solver, no flat tcyl is converted.
    const gco_plane* p = slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE);
    if (!p) {
        if (tracing())
            log_info("Error - missing srev echo type 5 solution for surface type %d\n",
                     slot_entity_type(ctx.slots, c->surf_gco_id));
        return -1;
    }
    if (kind_of(s) == GCO_CONIC) return fix_srev_echo_type5cp(ctx, set, srev_id, ci);
    if (kind_of(s) != GCO_STRING) {
        if (tracing()) log_info("srev-plane type 5 echo required for curve type %d\n", kind_of(s));
        return -1;
    }
    double A[6], a[3], F[6];
    if (axis_line(s, A, a) != 0) return -1;
    // The contact line is the axis projected on the plane. The first three values of rec are the
    // projected point, and the remaining ones are not needed.
    for (int i = 0; i < 2; ++i) {
        double rec[9], uv[2];
        if (project_point_to_plane(A + 3 * i, p, rec, uv) != 0) return -1;
        std::memcpy(F + 3 * i, rec, sizeof(double) * 3);
    }
    double d[3] = {F[3] - F[0], F[4] - F[1], F[5] - F[2]};
    if (normalise_vector(d) != 0) return -1;
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev echo type5 edge %d\n", Level::info,
                     "Error in location of srevecho type5 constraint edge\n", Level::info,
                     [&](int32_t r) { return refit_srev_type5_line_edge(ctx, r, F, d); });
}

int fix_srev_echo_type5cp(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    gco_srevolution* s = srev_at(ctx, srev_id);
    if (!c || !s) return -1;
    const gco_plane* p = slot_object<gco_plane>(ctx.slots, c->surf_gco_id, GCO_PLANE);
    double n[3];
    if (!p || plane_unit_normal(p, n) != 0) {
        log_error("Error - srev echo type 5 cp plane not found\n");
        return -1;
    }
    if (kind_of(s) != GCO_CONIC || !s->generator->object) {
        log_error("Error srev-plane echo type 5 cp conic not found\n");
        return -1;
    }
    double t = 0;
    // The angle is read from the generator as it stands. Its range is opened for the search and
    // restored, so the srev comes out unchanged.
    if (conic_contact(static_cast<gco_conic*>(s->generator->object), n, p->org, &t) != 0) {
        log_error("Error in srev plane echo type5 cp iso definition\n");
        return -1;
    }
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev echo type5cp edge %d\n",
                     Level::error, "Error in location of srev echo type5cp constraint edge\n", Level::error,
                     [&](int32_t r) { return refit_srev_type5cp_edge(ctx, srev_id, r, t); });
}

int fix_srev_echo_type6(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c || !srev_at(ctx, srev_id)) return -1;
    const gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!t) {
        log_error("Error - srev echo type6 surface type %d\n", slot_entity_type(ctx.slots, c->surf_gco_id));
        return -1;
    }
    if (!t->generator || t->generator->kind != GCO_CONIC) {
        log_error("Error - srev-tcyl type 6 curve type %d\n", t->generator ? t->generator->kind : 0);
        return -1;
    }
    // The cylinder has only been checked for its kind. The circle itself comes from the srev at
    // value1, so vertices and edges follow the srev and not the cylinder.
    return edge_loop(ctx, set, srev_id, c->surf_gco_id, "Error in refix of srev echo type6 edge %d\n", Level::error,
                     "Error in location of srev echo type6 constraint edge\n", Level::error,
                     [&](int32_t r) { return refit_srev_type6_edge(ctx, srev_id, r, c->value1); });
}
