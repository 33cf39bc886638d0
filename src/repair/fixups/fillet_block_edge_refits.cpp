/*
 * Refits edge curves on surfaces of revolution and tabulated cylinders so that each curve and its
 * end vertices agree, in two opposite ways. refit_srev_type10_edge takes a new circle from the
 * surface itself, at the station of a given point Q, and moves the end vertices onto it.
 * refit_srev_type10s_edges keeps the vertices where they are and bends or re-centres two edge
 * curves to meet them. Both find curve and vertices through view_edge_row and record in the shared
 * vertex rows which curve has set a vertex, so the order of calls decides which one may still move
 * it.
 */
#include "repair/fixups/fillet_block_edge_refits.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "repair/fixups/edge_pass.h"
#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/curve_simplification.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_trim.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "geometry/surface_iso_curves.h"
#include "math/vector_math.h"

namespace {

constexpr double kFullTurn = 6.283185307179586;


// The conic stores its centre in its own frame, whose axes are the columns of orient; multiplying
// by orient brings it into model space. With the identity as orient the two are the same.
void centre_of(const gco_conic* c, double out[3]) {
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
}

void column(const gco_conic* c, int j, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][j];
}

// Takes over object and frees the curve it replaces. The old type is read first, since freeing
// needs it and the header is overwritten at the end. Passing the object the slot already holds
// frees nothing.
void put_curve(gco_data* slots, int32_t curve, int32_t type, void* object) {
    const int32_t old = slot_entity_type(slots, curve);
    if (old != 0 && slots[curve].entity != object) free_curve_object(old, slots[curve].entity);
    slots[curve].entity = object;
    if (slots[curve].header) slots[curve].header->entity_type = static_cast<uint8_t>(type);
}

// Tangent of the slot's curve, and of a conic object, at the point nearest P.
int slot_tangent(gco_data* slots, int32_t curve, const double P[3], double T[3]) {
    // rec holds the point in its first three numbers and the derivative in the next three. The
    // tangent is not brought to unit length, which is enough for the caller, who tests the sign of
    // a dot product.
    double F[3], t = 0, d = 0, rec[6];
    if (project_point_to_gco_curve(slots, curve, P, F, &t, &d) != 0) return -1;
    if (eval_gco_curve_derivs(slots, curve, 1, &t, 0, rec) != 0) return -1;
    std::memcpy(T, rec + 3, sizeof(double) * 3);
    return 0;
}

// Two circles equal within 1e-8 (centre, frame, radius, range), for the
// traces only.
bool same_circle(const gco_conic* a, const gco_conic* b) {
    if (!a || !b || a->type != b->type) return false;
    double ca[3], cb[3];
    centre_of(a, ca);
    centre_of(b, cb);
    for (int k = 0; k < 3; ++k)
        if (std::fabs(ca[k] - cb[k]) > 1e-8) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(a->orient[i][j] - b->orient[i][j]) > 1e-8) return false;
    return std::fabs(a->hmajor - b->hmajor) <= 1e-8 && std::fabs(a->start_angle - b->start_angle) <= 1e-8 &&
           std::fabs(a->end_angle - b->end_angle) <= 1e-8;
}

// The parameter along the segment F0-F1 of the foot of Q (0 at F0).
bool station(const double F0[3], const double F1[3], const double Q[3], double* t) {
    double foot[3], dist = 0;
    return point_line_projection(F0, F1, Q, 3, foot, t, &dist) == 0;
}

}  // namespace

// The new circle is built apart from the slot and replaces the old curve in the last step, so a
// failure on the way leaves the edge's curve as it was. Each return after the circle exists has to
// free it or hand it to the slot.
int refit_srev_type10_edge(gco_data* slots, int32_t member, int32_t edge_row, const double Q[3],
                           const fillet_edge_rows& rows) {
    edge_row_view ev;
    if (!view_edge_row(slots, edge_row, rows, &ev)) return -1;
    if (fix_solid_tracing()) log_debug("srev type10/11 curve %d fix\n", ev.curve);
    int32_t type = 0;
    void* made = nullptr;
    if (gco_srevolution* m = slot_object<gco_srevolution>(slots, member, GCO_SREVOLUTION)) {
        if (!m->generator || m->generator->kind != GCO_STRING || !m->axis) return -1;
        double G[6], g[3], F0[3], F1[3], t = 0, d = 0;
        if (string_line_direction(static_cast<const gco_string*>(m->generator->object), G, g) != 0) return -1;
        // A straight generator advances along the axis in proportion to its own parameter. The
        // station of Q between the projections of its two ends is therefore the parameter whose
        // circle lies level with Q. This is why other kinds of generator are refused.
        if (project_point_on_string(m->axis, G, F0, &t, &d) != 0 ||
            project_point_on_string(m->axis, G + 3, F1, &t, &d) != 0)
            return -1;
        if (!station(F0, F1, Q, &t)) return -1;
        if (srevolution_iso_curve(m, 1, t, 0, &type, &made) != 0 || !made) return -1;
    } else if (gco_tcylinder* tc = slot_object<gco_tcylinder>(slots, member, GCO_TCYLINDER)) {
        if (!tc->generator || tc->generator->kind != GCO_CONIC || !tc->generator->object || !tc->directrix ||
            tc->directrix->kind != GCO_STRING)
            return -1;
        double P[6], d[3];
        if (string_line_direction(static_cast<const gco_string*>(tc->directrix->object), P, d) != 0) return -1;
        // The circles' centres run along a line through the generator's centre in the directrix
        // direction. With d = (0, 0, 1), directrix ends at z = 0 and z = 5 and C = (1, 2, 0), the
        // segment goes from (1, 2, 0) to (1, 2, 5), and Q's station on it picks the circle.
        const double s0 = d[0] * P[0] + d[1] * P[1] + d[2] * P[2];
        const double s1 = d[0] * P[3] + d[1] * P[4] + d[2] * P[5];
        double C[3], F0[3], F1[3], t = 0;
        centre_of(static_cast<const gco_conic*>(tc->generator->object), C);
        for (int k = 0; k < 3; ++k) {
            F0[k] = C[k] + s0 * d[k];
            F1[k] = C[k] + s1 * d[k];
        }
        if (!station(F0, F1, Q, &t)) return -1;
        if (tcylinder_iso_curve(tc, 2, t, 1, &type, &made) != 0 || !made) return -1;
    } else {
        return -1;
    }
    if (type != GCO_CONIC) {
        free_curve_object(type, made);
        return -1;
    }
    gco_conic* N = static_cast<gco_conic*>(made);
    // The new circle must run the same way as the old curve, because the arc is taken from vertex
    // 0 to vertex 1 in the circle's direction. Reversed, a quarter turn would come out as the
    // other three quarters.
    if (ev.type == GCO_CONIC) {
        double Z0[3], Z[3];
        column(static_cast<const gco_conic*>(slots[ev.curve].entity), 2, Z0);
        column(N, 2, Z);
        if (dot3(Z0, Z) < 0) reverse_conic(&N);
    } else {
        // Without a conic there is no axis to compare, so the directions of travel at the start
        // vertex decide: the old curve's tangent against the new circle's at its nearest point.
        double T0[3], Q0[3], t = 0, d = 0, rec[6];
        if (slot_tangent(slots, ev.curve, ev.vertex[0]->org, T0) != 0 ||
            conic_parameter_of_point(N, ev.vertex[0]->org, Q0, &t, &d) != 0 || eval_conic_derivs(N, 1, &t, 0, rec) != 0) {
            log_error("Error - srev type10/11 curve %d comparison \n", ev.curve);
            free_conic(&N);
            return -1;
        }
        if (dot3(T0, rec + 3) < 0) reverse_conic(&N);
    }
    if (!N) return -1;
    double a[2] = {0, 0};
    // The angle of each end is taken whatever the row says, but the vertex moves just for ctype 0
    // or 1. The first curve to set it makes the row 1, a second one makes it 3 and fills
    // set_curve2; in other states the vertex stays and its distance is only traced.
    for (int k = 0; k < 2; ++k) {
        vertex_gap_row& vr = rows.vertices[ev.row_of[k]];
        if (vr.ctype != 0 && fix_solid_tracing()) log_debug("Vertex already set type %d %d\n", vr.ctype, vr.set_curve);
        double* V = ev.vertex[k]->org;
        double F[3], d = 0;
        if (conic_parameter_of_point(N, V, F, &a[k], &d) != 0) {
            log_error("srev type10/11 vertex shift Error\n");
            free_conic(&N);
            return -1;
        }
        if (vr.ctype == 0 || vr.ctype == 1) {
            if (fix_solid_tracing()) {
                log_debug("srev type10/11 vertex %d shift ", vr.vertex);
                for (int j = 0; j < 3; ++j) log_debug(" %-.8f", F[j] - V[j]);
                log_debug(" \n");
            }
            std::memcpy(V, F, sizeof F);
            if (vr.ctype == 0) {
                vr.ctype = 1;
                vr.set_curve = ev.curve;
                vr.set_end = k;
            } else {
                vr.ctype = 3;
                vr.set_curve2 = ev.curve;
                vr.set_end2 = k;
            }
        } else if (fix_solid_tracing()) {
            log_debug("srev type10/11 vertex %d already fixed, error %.9f\n", vr.vertex, d);
        }
    }
    // A closed edge (one vertex at both ends) stays a whole circle, not an
    // arc of no length.
    if (a[1] < a[0] || (ev.row_of[0] == ev.row_of[1] && a[1] - a[0] < 1e-12)) a[1] += kFullTurn;
    // The end angle may pass a full turn: angles 5.5 and 0.4 become 5.5 and 6.683, so the arc runs
    // forward across zero instead of backward.
    N->start_angle = a[0];
    N->end_angle = a[1];
    // Has to come after the angles are set, since same_circle compares the range too, and before
    // put_curve, which frees the original.
    if (fix_solid_tracing()) {
        const bool same = ev.type == GCO_CONIC && same_circle(static_cast<const gco_conic*>(slots[ev.curve].entity), N);
        if (!same) {
            log_debug("srev type10/11 original edge\n");
            print_gco_curve(slots, ev.curve);
            log_debug("srev type10/11 modded edge\n");
            print_conic(N);
        }
    }
    put_curve(slots, ev.curve, GCO_CONIC, N);
    return 0;
}

// Handles the edges one after the other and writes each before the next begins, so a failure on
// the second leaves the first refitted. Q is the common centre for the edges that are conics; a
// pcurve that is no arc within 1e-5 is adjusted without it.
int refit_srev_type10s_edges(gco_data* slots, int32_t edge_row1, int32_t edge_row2, int32_t corner_row,
                             const double Q[3], const fillet_edge_rows& rows) {
    if (!rows.vertices || corner_row < 0 || corner_row >= rows.vertex_count) return -1;
    vertex_gap_row& R = rows.vertices[corner_row];
    const int32_t edge_rows[2] = {edge_row1, edge_row2};
    for (int i = 0; i < 2; ++i) {
        edge_row_view ev;
        if (!view_edge_row(slots, edge_rows[i], rows, &ev)) return -1;
        if (fix_solid_tracing()) log_debug("srev type10 curve %d fix\n", ev.curve);
        // A pcurve that passes as an arc is replaced at once, and ev.type is updated by hand so
        // that the conic branch below handles it in the same round.
        if (ev.type == GCO_PCURVE) {
            gco_conic* arc = nullptr;
            if (pcurve_to_arc(static_cast<gco_pcurve*>(slots[ev.curve].entity), 1e-5, &arc) == 0 && arc) {
                put_curve(slots, ev.curve, GCO_CONIC, arc);
                ev.type = GCO_CONIC;
            }
        }
        const double* Vs = ev.vertex[0]->org;
        const double* Ve = ev.vertex[1]->org;
        double t[2] = {0, 0};
        if (ev.type == GCO_PCURVE) {
            // P0 and P1 are the curve's nearest points to the two vertices, found before the trim;
            // the gaps S and E are measured from them later. Parameters in falling order would
            // mean a curve running against its edge, and are refused.
            double P0[3], P1[3], d = 0;
            if (project_point_to_gco_curve(slots, ev.curve, Vs, P0, &t[0], &d) != 0 ||
                project_point_to_gco_curve(slots, ev.curve, Ve, P1, &t[1], &d) != 0 || t[0] > t[1])
                return -1;
            gco_pcurve* p = static_cast<gco_pcurve*>(slots[ev.curve].entity);
            p->trim_flag = 1;
            p->extents[0] = t[0];
            p->extents[1] = t[1];
            if (with_holder<gco_pcurve>(slots[ev.curve].entity, [](gco_pcurve** h) { return trim_pcurve(h); }) != 0)
                return -1;
            // The trim works through a pointer to the curve and may replace the object, so it is
            // read from the slot again.
            p = static_cast<gco_pcurve*>(slots[ev.curve].entity);
            if (!p || !p->points || p->npoints < 1) return -1;
            // L is the length along the control polygon up to each control point, whose records
            // are four numbers with x, y, z first.
            std::vector<double> L(p->npoints, 0.0);
            for (int j = 1; j < p->npoints; ++j) {
                const double* a = p->points + 4 * (j - 1);
                const double* b = p->points + 4 * j;
                L[j] = L[j - 1] + std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                            (b[2] - a[2]) * (b[2] - a[2]));
            }
            const double total = L.back();
            double S[3], E[3];
            for (int k = 0; k < 3; ++k) {
                S[k] = Vs[k] - P0[k];
                E[k] = Ve[k] - P1[k];
            }
            if (fix_solid_tracing()) {
                if (std::fabs(S[0]) > 1e-9 || std::fabs(S[1]) > 1e-9 || std::fabs(S[2]) > 1e-9)
                    log_debug("   pcurve %d start shift at vertex %d = %.9f %.9f %.9f\n", ev.curve,
                              rows.vertices[ev.row_of[0]].vertex, S[0], S[1], S[2]);
                if (std::fabs(E[0]) > 1e-9 || std::fabs(E[1]) > 1e-9 || std::fabs(E[2]) > 1e-9)
                    log_debug("   pcurve %d end   shift at vertex %d = %.9f %.9f %.9f\n", ev.curve,
                              rows.vertices[ev.row_of[1]].vertex, E[0], E[1], E[2]);
            }
            for (int j = 0; j < p->npoints; ++j) {
                // Shares the two end gaps out by length, so the first point moves by S, the last
                // by E and the shape between changes gradually. With S = 0.002 in x, E = 0 and a
                // point a quarter of the way along, the shift is 0.0015. When all points coincide,
                // the index takes the place of the length.
                const double f = total > 0 ? L[j] / total : (p->npoints > 1 ? double(j) / (p->npoints - 1) : 0);
                for (int k = 0; k < 3; ++k) p->points[4 * j + k] += S[k] * (1 - f) + E[k] * f;
            }
            // The control points have moved, so the samples held with the curve no longer match it
            // and are dropped.
            free_pcurve_data(&p->samples);
        } else if (ev.type == GCO_CONIC) {
            gco_conic* c = static_cast<gco_conic*>(slots[ev.curve].entity);
            double X[3], Z[3];
            column(c, 0, X);
            column(c, 2, Z);
            const double S[3] = {Vs[0] - Q[0], Vs[1] - Q[1], Vs[2] - Q[2]};
            const double E[3] = {Ve[0] - Q[0], Ve[1] - Q[1], Ve[2] - Q[2]};
            double n[3], Yp[3], Xp[3];
            // The new plane holds Q and both vertices. S x E points against the old axis when the
            // arc exceeds half a turn, so the normal is turned to the old side to keep the arc's
            // direction.
            if (unit_cross_product(S, E, n, 1e-5) == 0) {
                if (dot3(n, Z) < 0)
                    for (double& x : n) x = -x;
            } else {
                // With the vertices in line with Q, S x E vanishes, and the normal becomes the
                // part of the old axis square to S. For S = (1, 0, 0), E = (-1, 0, 0) and Z = (0,
                // 0, 1), w is (0, -1, 0) and n is (0, 0, 1).
                double w[3];
                if (unit_cross_product(S, Z, w, 1e-5) != 0 || unit_cross_product(w, S, n, 1e-5) != 0) return -1;
            }
            // Xp is the old X axis laid into the new plane, which keeps the zero of the angles as
            // near as possible to where it was. An X axis along n has no such direction and fails.
            if (unit_cross_product(n, X, Yp, 1e-5) != 0 || unit_cross_product(Yp, n, Xp, 1e-5) != 0) return -1;
            // All changes go into a copy, so a failure below leaves the edge's conic untouched.
            gco_conic probe = *c;
            double local[3], frame[9], C[3] = {Q[0], Q[1], Q[2]};
            if (make_axis_frame(C, Xp, Yp, local, frame) != 0) return -1;
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j) probe.orient[r][j] = frame[3 * r + j];
            probe.vertex.x = local[0];
            probe.vertex.y = local[1];
            probe.vertex.z = local[2];
            // The radius comes from the start vertex; the end vertex contributes the plane and its
            // angle.
            probe.hmajor = std::sqrt(dot3(S, S));
            double F[3], d = 0;
            // Opened to a full turn first, so that the old arc's range cannot restrict where the
            // vertices are found.
            probe.start_angle = 0;
            probe.end_angle = kFullTurn;
            if (conic_parameter_of_point(&probe, Vs, F, &t[0], &d) != 0 ||
                conic_parameter_of_point(&probe, Ve, F, &t[1], &d) != 0) {
                log_debug("srev type10s vertex fix Error\n");
                return -1;
            }
            if (t[1] < t[0]) t[1] += kFullTurn;
            probe.start_angle = t[0];
            probe.end_angle = t[1];
            *c = probe;
        } else {
            return -1;
        }
        // A corner row of ctype 4 collects both curves, the first in set_curve and the second in
        // set_curve2, each with the parameter found at the corner. It turns to 2 after both edges
        // are done; a failure on the second leaves it at 4.
        if (R.ctype == 4) {
            const bool start = ev.row_of[0] == corner_row, end = ev.row_of[1] == corner_row;
            if (i == 0) {
                R.set_curve = ev.curve;
                if (start || end) R.set_end = start ? t[0] : t[1];
            } else {
                R.set_curve2 = ev.curve;
                if (start || end) R.set_end2 = start ? t[0] : t[1];
            }
        }
    }
    if (R.ctype == 4) R.ctype = 2;
    return 0;
}
