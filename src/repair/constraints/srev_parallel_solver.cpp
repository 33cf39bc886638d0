/*
 * Brings a surface of revolution (srev) into line with a neighbouring srev, by making the axes
 * coincide or by turning its own axis parallel to the neighbour's, and then refits the edges the
 * two share. The solvers take the constraint row, work out the new axis and any generator change
 * in local arrays, write them to the srev, and then call the refits, which cut iso curves from the
 * srev as it now stands. That is why the refits must follow the write. The vertex rows carry state
 * from one edge to the next: ctype 0 leaves a vertex free to move, 1 ties it to a set curve, and
 * higher values hold it in place. The echo routine runs the refits alone, with no change to axis
 * or generator.
 */
#include "repair/constraints/srev_parallel_solver.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/curve_simplification.h"
#include "geometry/face_topology.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_iso_curves.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/srev_classifiers.h"
#include "repair/fixups/edge_refit_helpers.h"

using namespace srev_support;

namespace {

// Gives 0 for a null srev or one without a generator, so a test against a named kind simply fails
// there and callers need no null check of their own.
int kind_of(const gco_srevolution* s) { return (s && s->generator) ? s->generator->kind : 0; }

// A non-null result guarantees two readable points in the first section. Callers depend on this
// when they copy six doubles from or to sections[0].points.
gco_string* line_generator(gco_srevolution* s) {
    if (kind_of(s) != GCO_STRING) return nullptr;
    gco_string* g = static_cast<gco_string*>(s->generator->object);
    if (!g || g->num_sections < 1 || !g->sections || g->sections[0].num_points < 2 || !g->sections[0].points)
        return nullptr;
    return g;
}

// An edge row stores one iso value per side, so the value must be picked by surface id. Zero comes
// back when the srev is on neither side, which can't be told from a real parameter of 0.
double iso_of_row(const edge_gap_row& r, int32_t srev) {
    return r.surface_a == srev ? r.iso_a : (r.surface_b == srev ? r.iso_b : 0);
}

void trace_axis_change(const char* head, const double A[6], const double N[6]) {
    if (!tracing()) return;
    log_debug("%s", head);
    log_debug("from %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", A[0], A[1], A[2], A[3], A[4], A[5]);
    log_debug("to   %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", N[0], N[1], N[2], N[3], N[4], N[5]);
}

// Compares component by component, not by distance, so a shift just under tol in x, y and z
// together still counts as unmoved.
bool moved(const double* a, const double* b, int n, double tol) {
    for (int k = 0; k < n; ++k)
        if (std::fabs(a[k] - b[k]) > tol) return true;
    return false;
}

// Scales the two points of a straight generator radially about the axis
// line (B, D) to the radii that the line r(t) = q0 + (t - s0) slope gives
// along the axis. false, nothing written, when a point lies on that axis.
bool scale_generator(double G[6], const double B[3], const double D[3], double q0, double s0, double slope,
                     const char* orig_fmt, const char* new_fmt, bool indexed) {
    // Both points are built here before G is touched, so a failure on the second leaves the first
    // unchanged too. For example, with q0 = 2, s0 = 0 and slope 0.5, a point at t = 4 and distance
    // 8 gets r = 4 and moves halfway in towards its foot F.
    double out[6];
    for (int i = 0; i < 2; ++i) {
        double F[3], t = 0, d = 0;
        line_foot(B, D, G + 3 * i, F, &t, &d);
        // A point on the axis has no radial direction to scale along, and r / d would divide by
        // zero.
        if (d <= 0) return false;
        const double r = q0 + (t - s0) * slope;
        for (int k = 0; k < 3; ++k) out[3 * i + k] = F[k] + (G[3 * i + k] - F[k]) * r / d;
        if (tracing() && std::fabs(r - d) > 1e-9) {
            if (indexed) log_debug(orig_fmt, i, G[3 * i], G[3 * i + 1], G[3 * i + 2]);
            else log_debug(orig_fmt, G[3 * i], G[3 * i + 1], G[3 * i + 2]);
            log_debug(new_fmt, out[3 * i], out[3 * i + 1], out[3 * i + 2]);
        }
    }
    std::memcpy(G, out, sizeof out);
    return true;
}

// How an edge end limits the choice of circle: a fixed end dictates the station, while a crossing
// end can slide along its set curve to meet whatever circle is chosen.
struct EndClass {
    bool fixed = false;
    bool crossing = false;
};

// The tangent of the set curve at the vertex against the edge curve's.
bool crossing_end(gco_data* slots, int32_t set_curve, int32_t curve, const double V[3]) {
    // The absolute cosine is compared with 0.9, so the curves cross when their tangents differ by
    // more than about 26 degrees, whichever way either one runs. A failed or near-zero tangent
    // counts as not crossing, which makes the caller treat the vertex as fixed.
    double T1[3], T2[3], t = 0;
    if (slot_tangent_near(slots, set_curve, V, T1, &t) != 0) return false;
    if (slot_tangent_near(slots, curve, V, T2, &t) != 0) return false;
    const double l1 = dot3(T1, T1), l2 = dot3(T2, T2);
    if (l1 <= 1e-8 || l2 <= 1e-9) return false;
    return std::fabs(dot3(T1, T2)) / std::sqrt(l1 * l2) < 0.9;
}

}  // namespace

// Replaces the edge by the srev's circle at one generator parameter. That parameter comes from iso
// unless a fixed end vertex calls for another; then the vertices are moved onto the circle as far
// as their ctype allows, and the circle is trimmed to the angles found there.
int refit_srev_type4_circle_edge(const srev_solve_context& ctx, int32_t srev_id, int32_t edge_row, double iso) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    if (tracing()) log_debug("srev type4 curve %d fix\n", ev.curve);
    if (ev.type == GCO_PCURVE) {
        gco_conic* arc = nullptr;
        if (pcurve_to_arc(static_cast<gco_pcurve*>(ctx.slots[ev.curve].entity), 0.001, &arc) == 0 && arc) {
            replace_slot_curve(ctx.slots, ev.curve, GCO_CONIC, arc);
            ev.type = GCO_CONIC;
        }
    }
    // Fetched only after the possible pcurve conversion, because that puts a new object in the
    // slot.
    gco_conic* old = slot_object<gco_conic>(ctx.slots, ev.curve, GCO_CONIC);
    if (!old) {
        log_error("Error - srev type4 curve %d is not conic \n", ev.curve);
        return -1;
    }
    gco_srevolution* srev = srev_at(ctx, srev_id);
    if (!srev) return -1;
    EndClass cls[2];
    // Both ends start from the caller's iso, so a fixed vertex whose projection fails still has a
    // usable station.
    double u[2] = {iso, iso};
    for (int e = 0; e < 2; ++e) {
        const vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        if (vr.ctype == 1)
            cls[e].crossing = crossing_end(ctx.slots, vr.set_curve, ev.curve, ev.vertex[e]->org);
        // A vertex on a set curve that runs nearly along this edge can't slide to another circle,
        // so it is as binding as one with ctype 2 or more.
        cls[e].fixed = (vr.ctype == 1 && !cls[e].crossing) || vr.ctype >= 2;
        if (cls[e].fixed) {
            double rec[9], uv[2] = {0, 0};
            if (project_point_to_gco_surface(ev.vertex[e]->org, ctx.slots, srev_id, 1e-10, 0, 0, rec, uv) == 0)
                u[e] = uv[0];
        }
    }
    double x = iso;
    // Two fixed ends must nearly agree to override iso. Stations 0.500 and 0.504 give 0.502, but
    // 0.50 and 0.53 are too far apart for one circle to serve both, and x stays at iso.
    if (cls[0].fixed && cls[1].fixed) {
        if (std::fabs(u[0] - u[1]) < 0.01) x = (u[0] + u[1]) / 2;
    } else if (cls[0].fixed) {
        x = u[0];
    } else if (cls[1].fixed) {
        x = u[1];
    }
    int32_t type = 0;
    void* made = nullptr;
    if (srevolution_iso_curve(srev, 1, x, 0, &type, &made) != 0 || !made) return -1;
    // The iso curve at a fixed generator parameter has to be a circle here, since the code below
    // works with its axis and angles. Anything else is freed and refused.
    if (type != GCO_CONIC) {
        free_curve_object(type, made);
        return -1;
    }
    gco_conic* K = static_cast<gco_conic*>(made);
    double Z0[3], Z[3];
    conic_axis(old, 2, Z0);
    conic_axis(K, 2, Z);
    // The new circle must turn the same way as the old edge. Otherwise the angles found for the
    // start and end vertices would trim out the complementary arc.
    if (dot3(Z, Z0) < 0) {
        reverse_conic(&K);
        if (!K) return -1;
    }
    double a[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        double Q[3], dist = 0;
        if (project_point_on_conic(K, V, Q, &a[e], &dist) != 0) {
            if (tracing()) log_debug("srev type4 vertex shift Error\n");
            free_conic(&K);
            return -1;
        }
        const double before[3] = {V[0], V[1], V[2]};
        // A free vertex just drops to its nearest point on the circle, and the row then records
        // the curve it lies on.
        if (vr.ctype == 0) {
            std::memcpy(V, Q, sizeof Q);
            trace_shift("srev type4 vertex %d shift ", vr.vertex, before, V);
            // A vertex already on a set curve may not leave it, so the nearest point on the circle
            // isn't enough. Its surface parameters seed a search for the point where the set curve
            // meets the iso line, and that point becomes the new position.
            place_on_curve(vr, ev.curve, e);
        } else if (vr.ctype == 1) {
            double rec[9], uv[2] = {x, 0.5};
            // uv is set again on failure because the projection may have written to it, and the
            // intersection needs a defined starting point.
            if (project_point_to_gco_surface(Q, ctx.slots, srev_id, 1e-10, 0, 0, rec, uv) != 0) {
                uv[0] = x;
                uv[1] = 0.5;
            }
            const int32_t st = slot_entity_type(ctx.slots, vr.set_curve);
            double param = 0;
            if (curve_iso_line_intersection(ctx.slots[vr.set_curve].entity, st, ctx.slots, srev_id, 1, uv, Q, 1e-10,
                                            &param) != 0) {
                free_conic(&K);
                return -1;
            }
            if (tracing()) log_debug("srev type4 vertex %d constrained to %d and %d\n", vr.vertex, vr.set_curve, ev.curve);
            std::memcpy(V, Q, sizeof Q);
            trace_shift("srev type4 vertex %d shift ", vr.vertex, before, V, " %-.9f");
            place_on_second_curve(vr, ev.curve, e);
            double F[3], t = 0, dd = 0;
            // The vertex went to the intersection and not to the first projection, so its angle on
            // the circle is taken again for the trim.
            if (project_point_on_conic(K, V, F, &t, &dd) == 0) a[e] = t;
        } else if (tracing() && dist > 1e-9) {
            log_debug("srev type4 fixed vertex %d error %.9f", vr.vertex, dist);
            log_debug(" \n");
        }
    }
    // The end angle must not lie below the start. A start of 5.5 and an end of 0.8 become 5.5 and
    // about 7.083, an arc passing through angle zero.
    if (a[0] > a[1]) a[1] += kTwoPi;
    K->start_angle = a[0];
    K->end_angle = a[1];
    if (tracing() && conics_match(old, K, 1e-8) != 1) {
        log_debug("srev type4 original edge\n");
        print_conic(old);
        log_debug("srev type4 modded edge\n");
        print_conic(K);
    }
    // Comes last because the match test and the trace above still read the old conic from this
    // slot. From here the slot holds K, so it is not freed on this path.
    replace_slot_curve(ctx.slots, ev.curve, GCO_CONIC, K);
    return 0;
}

// The counterpart for an edge running along the generator: the iso curve at a fixed turning angle
// replaces it. That curve has the generator's form, so conic, string and pcurve are each reversed
// and trimmed in their own way. The vertices are settled first, as their parameters supply the
// trim.
int refit_srev_type4_meridian_edge(const srev_solve_context& ctx, int32_t srev_id, int32_t edge_row, double iso) {
    EdgeView ev;
    if (!view_edge(ctx, edge_row, &ev)) return -1;
    if (tracing()) log_debug("srev type4 curve %d fix\n", ev.curve);
    gco_srevolution* srev = srev_at(ctx, srev_id);
    if (!srev) return -1;
    int32_t type = 0;
    void* N = nullptr;
    if (srevolution_iso_curve(srev, 2, iso, 0, &type, &N) != 0 || !N) return -1;
    if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) {
        free_curve_object(type, N);
        return -1;
    }
    double T[3], Tn[3], t = 0;
    if (slot_tangent_near(ctx.slots, ev.curve, ev.vertex[0]->org, T, &t) != 0 ||
        object_tangent_near(type, N, ev.vertex[0]->org, Tn, &t) != 0) {
        free_curve_object(type, N);
        return -1;
    }
    // Directions are compared at the start vertex. The new curve has to run from the first vertex
    // to the second as the edge does, or the two trim parameters would come out swapped. The
    // holder is there because the reverse functions take the address of the pointer and may change
    // it.
    if (dot3(T, Tn) < 0) {
        if (type == GCO_CONIC) with_holder<gco_conic>(N, [](gco_conic** h) { reverse_conic(h); return 0; });
        else if (type == GCO_STRING) with_holder<gco_string>(N, [](gco_string** h) { reverse_string(h); return 0; });
        else with_holder<gco_pcurve>(N, [](gco_pcurve** h) { reverse_pcurve(h); return 0; });
    }
    double p[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        double Q[3], Tq[3];
        // One call yields the nearest point Q, the tangent there and the parameter p[e] that later
        // trims the curve.
        if (object_tangent_near(type, N, V, Tq, &p[e], Q) != 0) {
            if (tracing()) log_debug("srev type4v vertex shift Error\n");
            free_curve_object(type, N);
            return -1;
        }
        const double delta = std::sqrt((Q[0] - V[0]) * (Q[0] - V[0]) + (Q[1] - V[1]) * (Q[1] - V[1]) +
                                       (Q[2] - V[2]) * (Q[2] - V[2]));
        if (tracing()) log_debug("srev type4v vertex %d shift ", vr.vertex);
        const double before[3] = {V[0], V[1], V[2]};
        if (vr.ctype == 0) {
            std::memcpy(V, Q, sizeof Q);
            if (tracing()) {
                for (int k = 0; k < 3; ++k) log_debug(" %-.8f", V[k] - before[k]);
                log_debug(" \n");
            }
            place_on_curve(vr, ev.curve, e);
        } else if (vr.ctype == 1) {
            // Here the meeting point with the set curve is found from tangent lines, one at Q and
            // one at the nearest point of the set curve. This is exact for straight curves and a
            // first-order approximation for curved ones.
            double Ts[3], Fs[3], ts = 0;
            if (slot_tangent_near(ctx.slots, vr.set_curve, V, Ts, &ts, Fs) == 0) {
                const double c = dot3(Tq, Ts) / std::sqrt(std::fmax(dot3(Tq, Tq) * dot3(Ts, Ts), 1e-300));
                double t1 = 0, t2 = 0, X[3];
                // The lines must differ by more than about 18 degrees (cosine below 0.95), since
                // nearly parallel lines meet at a poorly defined point. Failing that, the vertex
                // stays where it is but is still recorded on the second curve.
                if (std::fabs(1 - std::fabs(c)) > 0.05 && line_intersection_3d(Q, Tq, Fs, Ts, &t1, &t2, X) == 1) {
                    std::memcpy(V, X, sizeof X);
                    if (tracing()) {
                        for (int k = 0; k < 3; ++k) log_debug(" %-.8f", V[k] - before[k]);
                        log_debug(" \n");
                    }
                } else if (tracing()) {
                    if (delta < 1e-9) log_debug("srev type4v vertex %d ok\n", vr.vertex);
                    else log_debug("srev type4v vertex %d error %.8f\n", vr.vertex, delta);
                }
                place_on_second_curve(vr, ev.curve, e);
            }
        } else if (vr.ctype == 2 && tracing()) {
            if (delta < 1e-9) log_debug("srev type4v vertex %d ok\n", vr.vertex);
            else log_debug("srev type4v vertex %d error %.8f\n", vr.vertex, delta);
        }
    }
    if (type == GCO_CONIC) {
        gco_conic* c = static_cast<gco_conic*>(N);
        if (p[0] > p[1]) p[1] += kTwoPi;
        c->start_angle = p[0];
        c->end_angle = p[1];
    } else if (type == GCO_STRING) {
        gco_string* s = static_cast<gco_string*>(N);
        if (p[0] > p[1] && tracing()) log_debug("Error in srev type4v string\n");
        // Both ends are evaluated into pts before the points are overwritten, because eval_string
        // reads the very points being replaced.
        double pts[6];
        if (eval_string(s, 2, p, 0, pts) == 0 && s->sections && s->sections[0].num_points >= 2)
            std::memcpy(s->sections[0].points, pts, sizeof pts);
    } else {
        gco_pcurve* c = static_cast<gco_pcurve*>(N);
        if (p[0] > p[1]) {
            if (tracing()) log_debug("Error in srev type4v pcurve\n");
        } else {
            c->extents[0] = p[0];
            c->extents[1] = p[1];
            c->trim_flag = 1;
        }
    }
    // This comparison serves the trace alone. The temporary slot lets print_gco_curve show the new
    // curve before it enters the slot table.
    if (tracing()) {
        const int32_t old_type = ev.type;
        bool same = false;
        void* old = ctx.slots[ev.curve].entity;
        if (old_type == type && type == GCO_CONIC)
            same = conics_match(static_cast<gco_conic*>(old), static_cast<gco_conic*>(N), 1e-8) == 1;
        else if (old_type == type && type == GCO_STRING)
            same = compare_strings(static_cast<gco_string*>(old), static_cast<gco_string*>(N), 1e-8) == 1;
        else if (old_type == type && type == GCO_PCURVE)
            same = pcurves_match(static_cast<gco_pcurve*>(old), static_cast<gco_pcurve*>(N), 1e-8) == 1;
        if (!same) {
            log_debug("srev type4 original edge\n");
            print_gco_curve(ctx.slots, ev.curve);
            log_debug("srev type4 modded edge\n");
            curve_object_slot view;
            make_curve_object_slot(type, N, &view);
            print_gco_curve(&view.slot, 0);
        }
    }
    replace_slot_curve(ctx.slots, ev.curve, type, N);
    return 0;
}

// Handles two srevs that touch along a meridian, so their axes must be parallel but not shared.
// The own axis is turned about its midpoint, the contact is classed from three distances, and a
// straight generator is given the radii that keep it touching the neighbour. The checks on axis,
// edge and contact all come before the write.
int solve_srev_type4v(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c || c->iso_type != 2) return -1;
    gco_srevolution* own = srev_at(ctx, srev_id);
    gco_srevolution* nb = srev_at(ctx, c->surf_gco_id);
    if (!own || !nb || own == nb) return -1;
    double A[6], a[3], B[6], Dn[3];
    if (axis_line(own, A, a) != 0 || axis_line(nb, B, Dn) != 0) return -1;
    // The new axis, turned about its midpoint to run along the neighbour's.
    const double M[3] = {(A[0] + A[3]) / 2, (A[1] + A[4]) / 2, (A[2] + A[5]) / 2};
    double An[6];
    // Each end keeps its signed extent along Dn. An axis from (0,0,0) to (0,6,8) with Dn = (0,0,1)
    // has midpoint (0,3,4) and becomes (0,3,0) to (0,3,8). Flipping Dn gives the same ends, so the
    // axis keeps its sense, though it gets shorter. An axis perpendicular to Dn shrinks to a
    // single point.
    for (int i = 0; i < 2; ++i) {
        const double d[3] = {A[3 * i] - M[0], A[3 * i + 1] - M[1], A[3 * i + 2] - M[2]};
        const double s = dot3(d, Dn);
        for (int k = 0; k < 3; ++k) An[3 * i + k] = M[k] + s * Dn[k];
    }
    const bool axis_moved = moved(A, An, 6, 1e-9);
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev_id, c->surf_gco_id);
    if (rows.empty()) {
        if (tracing()) log_debug("Error in srev4v edge identification\n");
        return -1;
    }
    if (rows.size() > 1) {
        if (tracing()) log_debug("Error in srev4v multiple edge identification\n");
        return -1;
    }
    EdgeView ev;
    if (!view_edge(ctx, rows[0], &ev)) return -1;
    // Read before the srev changes; the refit at the end uses it as the turning angle of the
    // contact line.
    const double t_iso = iso_of_row(*ev.row, srev_id);
    const double* V = ev.vertex[0]->org;
    const double* A0n = An;
    double dir[3] = {An[3] - An[0], An[4] - An[1], An[5] - An[2]};
    if (normalise_vector(dir) != 0) return -1;
    double F[3], H[3], r1 = 0, r2 = 0, d = 0, s = 0;
    // r1 and r2 are the distances of the edge's start vertex from the own and neighbour axes, and
    // d is the distance between those axes. The stations written to s are not used.
    line_foot(A0n, dir, V, F, &s, &r1);
    line_foot(B, Dn, V, H, &s, &r2);
    line_foot(A0n, dir, H, F, &s, &d);
    int mutual = -1;
    // The largest distance tells how the surfaces touch. If d is largest, the contact lies between
    // the axes and the own radius is d - r2, as 5 - 3 = 2. If r2 is largest, the own surface is
    // inside the neighbour: 5 - 2 = 3. If r1 is largest, it surrounds the neighbour: 2 + 3 = 5. A
    // tie for the largest is refused.
    if (r1 < d && r2 < d) mutual = 0;
    else if (r1 < r2 && d < r2) mutual = 1;
    else if (r2 < r1 && d < r1) mutual = 2;
    if (mutual < 0) {
        if (tracing()) log_debug("Error in srev4v mutuality check\n");
        return -1;
    }
    // The radii are matched point by point along the line, so both generators must be of one kind.
    // For conic and pcurve generators just the axis is turned.
    if (kind_of(own) != kind_of(nb)) return -1;
    gco_string* g = line_generator(own);
    gco_string* h = line_generator(nb);
    double G[6];
    bool new_generator = false;
    if (kind_of(own) == GCO_CONIC) {
        if (tracing()) log_debug("Srev type4v conic iso v required\n");
    } else if (kind_of(own) == GCO_PCURVE) {
        if (tracing()) log_debug("Srev type4v pcurve iso v required\n");
    } else if (g && h) {
        double pg[6], dg[3], ph[6], dh[3];
        if (string_line_direction(g, pg, dg) == 0 && string_line_direction(h, ph, dh) == 0) {
            double H0[3], H1[3], rn0, rn1, s0, s1, d0, d1, X[3], t;
            // The neighbour's two generator points are reduced to radii rn0 and rn1, and their
            // feet on its axis are carried over to stations s0 and s1 on the new own axis.
            line_foot(B, Dn, ph, H0, &t, &rn0);
            line_foot(B, Dn, ph + 3, H1, &t, &rn1);
            line_foot(A0n, dir, H0, X, &s0, &d0);
            line_foot(A0n, dir, H1, X, &s1, &d1);
            // With almost no axial length, as for a flat disc, radius is not a function of station
            // and the slope below would blow up, so the generator is left alone.
            if (std::fabs(s1 - s0) >= 1e-4) {
                // The axes are parallel by now, so the two spacings must agree; a difference means
                // that the turn did not work.
                if (std::fabs(d0 - d1) > 1e-11) {
                    if (tracing()) log_debug("Error in srev4v axis fix\n");
                    return -1;
                }
                double q0 = 0, q1 = 0;
                // Own radii at the two stations by contact class. With d = 10 and neighbour radii
                // 4 and 6 at stations 0 and 8, class 0 gives 6 and 4, a slope of -0.25, so an own
                // point at station 4 gets radius 5.
                if (mutual == 0) {
                    q0 = d0 - rn0;
                    q1 = d1 - rn1;
                } else if (mutual == 1) {
                    q0 = rn0 - d0;
                    q1 = rn1 - d1;
                } else {
                    q0 = d0 + rn0;
                    q1 = d1 + rn1;
                }
                std::memcpy(G, pg, sizeof G);
                if (!scale_generator(G, A0n, dir, q0, s0, (q1 - q0) / (s1 - s0),
                                     "srev type4v iso v orig string pt %d %.9f %.9f %.9f\n",
                                     "srev type4v iso v new  string pt %.9f %.9f %.9f\n", true))
                    return -1;
                new_generator = true;
            }
        }
    }
    // Everything found: the axis and generator are written together.
    if (axis_moved && tracing()) {
        log_debug("srev type4v original axis \n");
        log_debug("%-.9f %-.9f %-.9f, %-.9f %-.9f %-.9f\n", A[0], A[1], A[2], A[3], A[4], A[5]);
        log_debug("srev type4 modded axis \n");
        log_debug("%-.9f %-.9f %-.9f, %-.9f %-.9f %-.9f\n", An[0], An[1], An[2], An[3], An[4], An[5]);
    }
    write_axis(own, An);
    if (new_generator) {
        std::memcpy(g->sections[0].points, G, sizeof G);
        drop_cache(own);
    }
    // Must follow the writes, as the new edge is cut from the updated srev. A failure here returns
    // -1 with the new axis already in place.
    if (refit_srev_type4_meridian_edge(ctx, srev_id, rows[0], t_iso) != 0) {
        if (tracing()) log_debug("Error in refix of srev type4v edge %d\n", ev.row->edge);
        return -1;
    }
    return 0;
}

// Makes the own srev coaxial with the neighbour. With iso_type 1 the generator is also shifted so
// that both surfaces pass through one common circle, and the shared edges are refitted to it;
// iso_type 2 goes to the parallel-axes routine instead. Changes are collected in An, Vnew and
// Gnew, so an early return leaves the srev as it was.
int solve_srev_type4(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c) return -1;
    if (c->iso_type == 2) return solve_srev_type4v(ctx, set, srev_id, ci);
    gco_srevolution* own = srev_at(ctx, srev_id);
    gco_srevolution* nb = srev_at(ctx, c->surf_gco_id);
    if (!own || !nb || own == nb) return -1;
    double A[6], a[3], B[6], Dn[3];
    if (axis_line(own, A, a) != 0 || axis_line(nb, B, Dn) != 0) return -1;
    double An[6];
    // Each axis end drops to its foot on the neighbour's axis line, which keeps its station along
    // that line.
    for (int i = 0; i < 2; ++i) {
        double t = 0;
        line_foot(B, Dn, A + 3 * i, An + 3 * i, &t, nullptr);
    }
    bool have_t = false;
    double t_iso = 0;
    // The generator change, worked out against the new axis line.
    int gen_change = 0;  // 1 conic centre, 2 string points
    double Vnew[3] = {0, 0, 0}, Gnew[6] = {0, 0, 0, 0, 0, 0};
    if (c->iso_type == 1) {
        double G[3];
        if (generator_eval(nb->generator, 1, &c->value2, 0, G) != 0) return -1;
        double FG[3], aG = 0, rG = 0;
        // The shared circle is described by the neighbour's generator point at value2: aG is its
        // station on the common axis and rG its radius.
        line_foot(B, Dn, G, FG, &aG, &rG);
        if (kind_of(own) == GCO_CONIC) {
            gco_conic* k = static_cast<gco_conic*>(own->generator->object);
            double P[3], FP[3], aP = 0, rP = 0;
            if (eval_conic(k, 1, &c->value1, 0, P) != 0) return -1;
            line_foot(B, Dn, P, FP, &aP, &rP);
            double eP[3] = {P[0] - FP[0], P[1] - FP[1], P[2] - FP[2]};
            if (normalise_vector(eP) != 0) return -1;
            double V[3];
            conic_centre(k, V);
            // Moves the arc without turning or resizing it, so that its point at value1 lands on
            // the neighbour's circle. If that point has station 3 and radius 5 and the circle has
            // 4 and 7, the centre goes 1 along Dn and 2 outwards.
            for (int i = 0; i < 3; ++i) Vnew[i] = V[i] + eP[i] * (rG - rP) + Dn[i] * (aG - aP);
            if ((std::fabs(aP - aG) > 1e-8 || std::fabs(rP - rG) > 1e-8) && tracing()) {
                log_debug("Srev type4 conic org shift\n");
                log_debug("from %-.9f  %-.9f %-.9f\n", V[0], V[1], V[2]);
                log_debug("to   %-.9f  %-.9f %-.9f\n", Vnew[0], Vnew[1], Vnew[2]);
            }
            gen_change = 1;
        } else if (gco_string* g = line_generator(own)) {
            double S[6], ds[3];
            if (string_line_direction(g, S, ds) == 0) {
                double F0[3], F1[3], aS0, aS1, rS0, rS1;
                line_foot(B, Dn, S, F0, &aS0, &rS0);
                line_foot(B, Dn, S + 3, F1, &aS1, &rS1);
                double S0[3] = {S[0], S[1], S[2]};
                double e0[3] = {S[0] - F0[0], S[1] - F0[1], S[2] - F0[2]};
                // A cone's apex on the axis gives no radial direction, so the point is snapped to
                // its foot and the direction is taken from the other end.
                if (rS0 <= 1e-6) {
                    std::memcpy(S0, F0, sizeof S0);
                    for (int k = 0; k < 3; ++k) e0[k] = S[3 + k] - F1[k];
                    rS0 = 0;
                }
                if (normalise_vector(e0) != 0) return -1;
                // Puts the second point and the circle's point in the half-plane of e0, which
                // turns the fit into a plane problem of point against line even if the two
                // generators sit at different turning angles.
                double S1p[3], Q[3];
                for (int k = 0; k < 3; ++k) {
                    S1p[k] = B[k] + aS1 * Dn[k] + rS1 * e0[k];
                    Q[k] = B[k] + aG * Dn[k] + rG * e0[k];
                }
                double span[3] = {S1p[0] - S0[0], S1p[1] - S0[1], S1p[2] - S0[2]};
                if (normalise_vector(span) == 0) {
                    double F[3], t = 0, dist = 0;
                    // F is the foot of Q on the generator line, so delta is the smallest shift
                    // that brings the line onto the circle. For a cylinder of radius 4 and a
                    // circle of radius 5, both points move out by 1.
                    if (point_line_projection(S0, S1p, Q, 3, F, &t, &dist) != 0) return -1;
                    const double delta[3] = {Q[0] - F[0], Q[1] - F[1], Q[2] - F[2]};
                    std::memcpy(Gnew, S, sizeof Gnew);
                    for (int k = 0; k < 3; ++k) {
                        // An end on the axis is held there so that an apex stays an apex. Moving
                        // the other end alone then changes the cone's angle.
                        if (rS0 > 1e-5) Gnew[k] += delta[k];
                        if (rS1 > 1e-5) Gnew[3 + k] += delta[k];
                    }
                    if (tracing() &&
                        (std::fabs(delta[0]) > 1e-8 || std::fabs(delta[1]) > 1e-8 || std::fabs(delta[2]) > 1e-8)) {
                        log_debug("srev type4 generator string mods\n");
                        log_debug("from %-.8f %-.8f %-.8f  %-.8f %-.8f %-.8f\n", S[0], S[1], S[2], S[3], S[4], S[5]);
                        log_debug("to   %-.8f %-.8f %-.8f  %-.8f %-.8f %-.8f\n", Gnew[0], Gnew[1], Gnew[2], Gnew[3],
                                  Gnew[4], Gnew[5]);
                    }
                    // The shift changes where the circle falls on the generator, so the refit uses
                    // this t in place of the iso value stored in the edge row.
                    have_t = true;
                    t_iso = t;
                    gen_change = 2;
                }
            }
        }
    } else if (kind_of(own) == kind_of(nb)) {
        if (kind_of(own) == GCO_STRING) {
            gco_string* g = line_generator(own);
            gco_string* h = line_generator(nb);
            if (g && h) {
                // Without a shared circle, the own points keep their stations and take the radii
                // of the neighbour's line, which makes the two surfaces match. A neighbour line
                // with almost no axial extent gives no slope and leaves the generator unchanged.
                const double* N = h->sections[0].points;
                double F[3], tN0, tN1, dN0, dN1;
                line_foot(B, Dn, N, F, &tN0, &dN0);
                line_foot(B, Dn, N + 3, F, &tN1, &dN1);
                if (std::fabs(tN1 - tN0) >= 1e-4) {
                    std::memcpy(Gnew, g->sections[0].points, sizeof Gnew);
                    if (!scale_generator(Gnew, B, Dn, dN0, tN0, (dN1 - dN0) / (tN1 - tN0),
                                         "srev type4 iso v orig string pt %.9f %.9f %.9f\n",
                                         "srev type4 iso v new  string pt %.9f %.9f %.9f\n", false))
                        return -1;
                    gen_change = 2;
                }
            }
        } else if (kind_of(own) == GCO_CONIC) {
            if (tracing()) log_debug("Srev type4 conic iso v required\n");
        } else if (kind_of(own) == GCO_PCURVE) {
            if (tracing()) log_debug("Srev type4 pcurve iso v required\n");
        }
    }
    if (gen_change == 1) {
        gco_conic* k = static_cast<gco_conic*>(own->generator->object);
        double X[3], Y[3];
        conic_axis(k, 0, X);
        conic_axis(k, 1, Y);
        // The new frame is tried on a copy, so a refused frame leaves the generator as it was. X
        // and Y are passed back unaltered, which means only the centre moves.
        gco_conic probe = *k;
        if (!set_conic_frame(&probe, Vnew, X, Y)) return -1;
        *k = probe;
    } else if (gen_change == 2) {
        std::memcpy(line_generator(own)->sections[0].points, Gnew, sizeof Gnew);
    }
    if (moved(A, An, 6, 1e-8)) trace_axis_change("srev type4 modded axis \n", A, An);
    write_axis(own, An);
    // Generator and axis were both written directly, so cached data is dropped before the refits
    // evaluate the srev.
    drop_cache(own);
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev_id, c->surf_gco_id);
    if (rows.empty()) {
        log_error("Error in location of srev type4 constraint edge\n");
        return -1;
    }
    // A failing edge doesn't stop the others; the result is -1 if one or more failed. For
    // constraints other than iso_type 1 the edges are left as they are.
    int status = 0;
    for (int32_t r : rows) {
        if (c->iso_type != 1) continue;
        const double iso = have_t ? t_iso : iso_of_row(ctx.edges[r], srev_id);
        if (refit_srev_type4_circle_edge(ctx, srev_id, r, iso) != 0) {
            if (tracing()) log_debug("Error in refix of srev type4 edge %d\n", ctx.edges[r].edge);
            status = -1;
        }
    }
    return status;
}

// Refits the edges shared with the neighbour to the srev's present shape, using the iso value in
// each row. Unlike the parallel-axes solver it accepts several shared edges. An iso_type other
// than 1 or 2 changes nothing and still returns 0.
int fix_srev_echo_type4(const srev_solve_context& ctx, int32_t set, int32_t srev_id, int32_t ci) {
    const surface_constraint* c = constraint_at(ctx, set, ci);
    if (!c || !srev_at(ctx, c->surf_gco_id)) return -1;
    const std::vector<int32_t> rows = shared_edges(ctx, set, srev_id, c->surf_gco_id);
    if (rows.empty()) {
        log_debug("Error in location of srev echo type4 constraint edge\n");
        return -1;
    }
    int status = 0;
    for (int32_t r : rows) {
        const double iso = iso_of_row(ctx.edges[r], srev_id);
        int st = 0;
        if (c->iso_type == 1) st = refit_srev_type4_circle_edge(ctx, srev_id, r, iso);
        else if (c->iso_type == 2) st = refit_srev_type4_meridian_edge(ctx, srev_id, r, iso);
        if (st != 0) {
            if (tracing()) log_debug("Error in refix of srev echo type4 edge %d\n", ctx.edges[r].edge);
            status = -1;
        }
    }
    return status;
}
