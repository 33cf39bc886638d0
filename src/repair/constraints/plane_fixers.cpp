/*
 * Moves an edge and its two vertices onto a target: the plane itself, a given line, or an iso
 * curve of a surface of revolution. The fixers look up the edge row, shift the vertices, note in
 * the vertex rows which curve and end now hold each vertex, and rewrite the curve in place or swap
 * the object in its slot. These notes link separate calls: the type 6 fixer reads them and slides
 * a vertex already held by another curve along that curve, so the order in which edges are fixed
 * affects the result. A failing fixer may already have moved vertices. A separate helper builds a
 * plane through three points.
 */
#include "repair/constraints/plane_fixers.h"

#include <cmath>

#include "repair/fixups/edge_pass.h"
#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/curve_simplification.h"
#include "geometry/lines_planes.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_iso_curves.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double vdot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The head is used as a format string and must hold one %d for the vertex.
void trace_shift(const char* head, int32_t vertex, const double before[3], const double after[3]) {
    if (!fix_solid_tracing()) return;
    log_debug(head, vertex);
    for (int k = 0; k < 3; ++k) log_debug(" %-.8f", after[k] - before[k]);
    log_debug(" \n");
}

// The edge of the row with its vertices and their rows, all checked.

void project_on_line(const double T[3], const double L[3], double X[3]) {
    // L must have unit length, since the dot product is used as the distance along the line
    // without dividing. With T at the origin and L = (1,0,0), the point (3, 0.2, 0) gives s = 3
    // and becomes (3, 0, 0).
    const double d[3] = {X[0] - T[0], X[1] - T[1], X[2] - T[2]};
    const double s = vdot(d, L);
    for (int k = 0; k < 3; ++k) X[k] = T[k] + s * L[k];
}

// Works on a copy, so X stays where it is; off receives the vector from the foot on the line to X
// and its length is returned.
double line_offset(const double T[3], const double L[3], const double X[3], double off[3]) {
    double F[3] = {X[0], X[1], X[2]};
    project_on_line(T, L, F);
    for (int k = 0; k < 3; ++k) off[k] = X[k] - F[k];
    return std::sqrt(vdot(off, off));
}

// Tested per component and used only to decide whether a remaining error is worth a trace.
bool off_line(const double off[3]) {
    return std::fabs(off[0]) > 1e-9 || std::fabs(off[1]) > 1e-9 || std::fabs(off[2]) > 1e-9;
}

// Overwrites the first curve and end of the row, so the last fixer to call it for a vertex owns
// the mark. ctype 1 means held by one curve; the type 6 fixer sets 3 when a second one is added.
void place_on_curve(vertex_gap_row& row, int32_t curve, int end) {
    row.ctype = 1;
    row.set_curve = curve;
    row.set_end = end;
}

// The string's first two points (the edge ends) or every pcurve control
// point projected on the line. false for another kind.
bool project_curve_on_line(gco_data* slots, int32_t curve, const double T[3], const double L[3], bool unweight) {
    // Nothing is changed when the curve is neither a string nor a pcurve, or has no usable points.
    if (gco_string* s = slot_object<gco_string>(slots, curve, GCO_STRING)) {
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points)
            return false;
        project_on_line(T, L, s->sections[0].points);
        project_on_line(T, L, s->sections[0].points + 3);
        return true;
    }
    if (gco_pcurve* p = slot_object<gco_pcurve>(slots, curve, GCO_PCURVE)) {
        if (!p->points || p->npoints < 1) return false;
        for (int i = 0; i < p->npoints; ++i) {
            double* c = p->points + 4 * i;
            // Control points are stored relative to the pcurve's origin: it is added before the
            // projection and taken off again afterwards, so the origin itself stays unchanged.
            double X[3] = {c[0] + p->origin[0], c[1] + p->origin[1], c[2] + p->origin[2]};
            project_on_line(T, L, X);
            for (int k = 0; k < 3; ++k) c[k] = X[k] - p->origin[k];
            // With all weights at 1 the curve no longer needs its rational form, so the flag is
            // cleared once after the loop.
            if (unweight) c[3] = 1.0;
        }
        if (unweight) p->rational = 0;
        // The samples were computed from the old control points and must not outlive them.
        free_pcurve_data(&p->samples);
        return true;
    }
    return false;
}

// The vertex is stored in the conic's own frame, so the centre in space is the sum of the columns
// of orient weighted by its coordinates. A vertex of (2, 0, 0) lies at twice the first column.
void conic_centre(const gco_conic* c, double out[3]) {
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
}

// The axes are the columns of orient: 0 is the X direction from which the angles are measured, 2
// the normal of the conic's plane.
void conic_axis(const gco_conic* c, int j, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][j];
}

// Rebuilds the conic's frame from a centre and two directions.
bool set_conic_frame(gco_conic* c, const double C[3], double X[3], double Y[3]) {
    // The frame is built in local arrays first, so a failure leaves the conic untouched. The
    // centre goes back in as frame coordinates, the inverse of what conic_centre does.
    double local[3], frame[9];
    if (make_axis_frame(C, X, Y, local, frame) != 0) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c->orient[i][j] = frame[3 * i + j];
    c->vertex.x = local[0];
    c->vertex.y = local[1];
    c->vertex.z = local[2];
    return true;
}

}  // namespace

// Gives -1 for a null plane and for uvec and vvec that are parallel or too short to span one.
int plane_unit_normal(const gco_plane* plane, double n[3]) {
    if (!plane) return -1;
    return unit_cross_product(plane->uvec, plane->vvec, n, 1e-8);
}

// Drops both vertices and the curve perpendicularly onto the plane. The plane, the row and the
// curve type are checked before the first vertex moves.
int fix_plane_edge_type1(gco_data* slots, int32_t plane_id, int32_t edge_row, const plane_fix_rows& rows) {
    const gco_plane* plane = slot_object<gco_plane>(slots, plane_id, GCO_PLANE);
    double n[3];
    if (plane_unit_normal(plane, n) != 0) return -1;
    edge_row_view ev;
    if (!view_edge_row(slots, edge_row, rows, &ev)) return -1;
    if (ev.type != GCO_STRING && ev.type != GCO_PCURVE && ev.type != GCO_CONIC) return -1;
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = rows.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && fix_solid_tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        const double before[3] = {V[0], V[1], V[2]};
        const double d[3] = {V[0] - plane->org[0], V[1] - plane->org[1], V[2] - plane->org[2]};
        // Signed distance from the plane, so the subtraction works from either side. With the
        // plane z = 2, normal (0,0,1) and a vertex at z = 2.003, h is 0.003 and the vertex lands
        // on z = 2.
        const double h = vdot(d, n);
        for (int k = 0; k < 3; ++k) V[k] -= h * n[k];
        if (fix_solid_tracing()) {
            log_debug("plane type1 vertex %d shift", vr.vertex);
            for (int k = 0; k < 3; ++k) log_debug(" %-.8f", V[k] - before[k]);
            log_debug(" \n");
        }
        // The mark is replaced even if another curve held the vertex; that case is only traced
        // above.
        place_on_curve(vr, ev.curve, e);
    }
    if (fix_solid_tracing()) log_debug("plane type1 curve %d fix\n", ev.curve);
    const double* V0 = ev.vertex[0]->org;
    const double* V1 = ev.vertex[1]->org;
    if (gco_string* s = slot_object<gco_string>(slots, ev.curve, GCO_STRING)) {
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points)
            return -1;
        // The string takes the moved vertices as its end points instead of projecting its own,
        // which closes a gap between curve and vertex as well.
        for (int k = 0; k < 3; ++k) {
            s->sections[0].points[k] = V0[k];
            s->sections[0].points[3 + k] = V1[k];
        }
        return 0;
    }
    if (gco_pcurve* p = slot_object<gco_pcurve>(slots, ev.curve, GCO_PCURVE)) {
        if (!p->points) return -1;
        for (int i = 0; i < p->npoints; ++i) {
            double* c = p->points + 4 * i;
            const double d[3] = {c[0] + p->origin[0] - plane->org[0], c[1] + p->origin[1] - plane->org[1],
                                 c[2] + p->origin[2] - plane->org[2]};
            // Projecting the control points projects the whole curve, because a perpendicular
            // projection is an affine map; the weights can therefore stay as they are.
            const double h = vdot(d, n);
            for (int k = 0; k < 3; ++k) c[k] -= h * n[k];
        }
        free_pcurve_data(&p->samples);
        return 0;
    }
    gco_conic* c = slot_object<gco_conic>(slots, ev.curve, GCO_CONIC);
    if (!c) return -1;
    if (fix_solid_tracing()) {
        log_debug("plane type 1/2 edge original conic :-\n");
        print_conic(c);
    }
    double C[3], X[3], N[3], Np[3], Yp[3], Xp[3];
    conic_centre(c, C);
    conic_axis(c, 0, X);
    conic_axis(c, 2, N);
    // The new axis is the plane normal on the side of the old axis, so the conic keeps its sense
    // of rotation even if the plane's normal points the other way.
    const double sign = vdot(n, N) < 0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) Np[k] = sign * n[k];
    // Turns the old X direction into the plane with two cross products. With Np = (0,0,1) and X =
    // (0.8, 0, 0.6), Yp is (0,1,0) and Xp is (1,0,0). It fails when X is parallel to the normal.
    if (unit_cross_product(Np, X, Yp, 1e-8) != 0 || unit_cross_product(Yp, Np, Xp, 1e-8) != 0) return -1;
    const double dc[3] = {C[0] - plane->org[0], C[1] - plane->org[1], C[2] - plane->org[2]};
    const double hc = vdot(dc, n);
    double Cp[3];
    for (int k = 0; k < 3; ++k) Cp[k] = C[k] - hc * n[k];
    // The changes go into a copy that replaces the conic only at the end, so the returns in
    // between leave the conic as it was.
    gco_conic moved = *c;
    if (!set_conic_frame(&moved, Cp, Xp, Yp)) return -1;
    double foot[3], a0 = 0, a1 = 0, dist = 0;
    if (project_point_on_conic(&moved, V0, foot, &a0, &dist) != 0 ||
        project_point_on_conic(&moved, V1, foot, &a1, &dist) != 0)
        return -1;
    // Keeps the end angle above the start when the arc passes the zero direction: a0 = 5 and a1 =
    // 1 become 5 and 7.283.
    if (a0 > a1) a1 += kTwoPi;
    moved.start_angle = a0;
    moved.end_angle = a1;
    *c = moved;
    if (fix_solid_tracing()) {
        log_debug("plane type 1/2 edge modded conic :-\n");
        print_conic(c);
    }
    return 0;
}

// Puts both vertices and the curve on the line through T with unit direction L. Unlike type 6 it
// moves vertices that are already held by another curve, and it leaves the pcurve weights alone.
int fix_plane_edge_type5(gco_data* slots, int32_t edge_row, const double T[3], const double L[3],
                         const plane_fix_rows& rows) {
    edge_row_view ev;
    if (!view_edge_row(slots, edge_row, rows, &ev)) return -1;
    if (ev.type != GCO_STRING && ev.type != GCO_PCURVE) return -1;
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = rows.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && fix_solid_tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        const double before[3] = {V[0], V[1], V[2]};
        project_on_line(T, L, V);
        trace_shift("plane type5 vertex %d shift", vr.vertex, before, V);
        place_on_curve(vr, ev.curve, e);
    }
    if (fix_solid_tracing()) log_debug("plane type5 curve %d fix\n", ev.curve);
    return project_curve_on_line(slots, ev.curve, T, L, false) ? 0 : -1;
}

// Puts the edge on the line through T with unit direction L while respecting vertices fixed
// earlier. What happens to a vertex depends on its ctype: unset ones are projected, ones held by
// another curve slide along it, and those in any higher state stay and are only measured.
int fix_plane_edge_type6(gco_data* slots, int32_t edge_row, const double T[3], const double L[3],
                         const plane_fix_rows& rows) {
    edge_row_view ev;
    if (!view_edge_row(slots, edge_row, rows, &ev)) return -1;
    if (ev.type != GCO_STRING && ev.type != GCO_PCURVE) return -1;
    int result = 0;
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = rows.vertices[ev.row_of[e]];
        double* V = ev.vertex[e]->org;
        if (vr.ctype != 0 && fix_solid_tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        // Already placed by this same curve, for instance when both ends of the edge share one
        // vertex row.
        if (vr.ctype == 1 && vr.set_curve == ev.curve) continue;
        if (vr.ctype == 1) {
            // Placed on another curve K: move along K to where it crosses the line.
            const int32_t K = vr.set_curve;
            double off[3];
            const double delta = line_offset(T, L, V, off);
            double X[3] = {V[0], V[1], V[2]};
            bool placed = true;
            // Three rounds of tangent steps: project X on K, take the tangent there and cross it
            // with the line. A straight K is met in the first round; on a bent one each round
            // starts from the better point.
            for (int round = 0; round < 3; ++round) {
                double foot[3], t = 0, dist = 0, qg[6], G[3], P[3], t1 = 0, t2 = 0;
                bool ok = project_point_to_gco_curve(slots, K, X, foot, &t, &dist) == 0 &&
                          eval_gco_curve_derivs(slots, K, 1, &t, 0, qg) == 0;
                if (ok) {
                    for (int k = 0; k < 3; ++k) G[k] = qg[3 + k];
                    // The tangent and the line must differ clearly in direction: a dot product of
                    // 0.95 or more, an angle below about 18 degrees, is refused because the
                    // crossing would then lie far off or be poorly defined.
                    ok = normalise_vector(G) == 0 && std::fabs(std::fabs(vdot(G, L)) - 1) > 0.05 &&
                         line_intersection_3d(qg, G, T, L, &t1, &t2, P) == 1;
                }
                if (!ok) {
                    // Without a crossing, a vertex within 1e-8 of the line keeps its position and
                    // counts as placed. Farther away it is given up, even if an earlier round had
                    // found a point.
                    if (delta > 1e-8) {
                        placed = false;
                        if (fix_solid_tracing() && off_line(off)) {
                            log_debug("plane type6 curve fixed vertex %d with no intersect\n", vr.vertex);
                            log_debug("            err %.10f %.10f %.10f\n", off[0], off[1], off[2]);
                        }
                    } else {
                        for (int k = 0; k < 3; ++k) X[k] = V[k];
                    }
                    break;
                }
                for (int k = 0; k < 3; ++k) X[k] = P[k];
            }
            if (!placed) {
                // The failure is remembered, but the other vertex and the curve are still handled.
                result = -1;
                continue;
            }
            if (fix_solid_tracing() && (std::fabs(X[0] - V[0]) > 1e-8 || std::fabs(X[1] - V[1]) > 1e-8 ||
                              std::fabs(X[2] - V[2]) > 1e-8))
                log_debug("plane type6 curve fixed vertex %d shift %.8f %.8f %.8f\n", vr.vertex, X[0] - V[0],
                          X[1] - V[1], X[2] - V[2]);
            for (int k = 0; k < 3; ++k) V[k] = X[k];
            // State 3 records that the vertex lies on two curves; K keeps the first entry and this
            // edge goes into the second, so a later type 6 fix no longer moves the vertex.
            vr.ctype = 3;
            vr.set_curve2 = ev.curve;
            vr.set_end2 = e;
            line_offset(T, L, V, off);
            if (fix_solid_tracing() && off_line(off))
                log_debug("plane type6 curve fixed vertex %d err %.9f %.9f %.9f\n", vr.vertex, off[0], off[1], off[2]);
        } else if (vr.ctype <= 0) {
            const double before[3] = {V[0], V[1], V[2]};
            project_on_line(T, L, V);
            trace_shift("plane type6 vertex %d shift ", vr.vertex, before, V);
            place_on_curve(vr, ev.curve, e);
        } else {
            double off[3];
            line_offset(T, L, V, off);
            if (fix_solid_tracing() && off_line(off))
                log_debug("plane type6 fixed vertex %d err %.10f %.10f %.10f\n", vr.vertex, off[0], off[1], off[2]);
        }
    }
    if (fix_solid_tracing()) log_debug("plane type6 curve %d fix\n", ev.curve);
    // The curve goes wholly onto the line, with its weights reset, even where a vertex could not
    // follow; the result then still reports the -1.
    if (!project_curve_on_line(slots, ev.curve, T, L, true)) return -1;
    return result;
}

// Replaces the edge's curve by the iso curve of the srev at u, trimmed to the edge's vertices, and
// moves the vertices onto it.
int fix_plane_edge_type6s(gco_data* slots, int32_t srev_id, int32_t edge_row, double u, const plane_fix_rows& rows) {
    edge_row_view ev;
    if (!view_edge_row(slots, edge_row, rows, &ev)) return -1;
    gco_srevolution* srev = slot_object<gco_srevolution>(slots, srev_id, GCO_SREVOLUTION);
    if (fix_solid_tracing()) log_debug("plane type6s curve %d fix\n", ev.curve);
    if (ev.type == GCO_PCURVE) {
        gco_conic* arc = nullptr;
        // A pcurve within 0.001 of an arc is turned into a conic first. The slot's object and the
        // type in its header change together, since lookups by type rely on both; this stays in
        // place even if a later step fails.
        if (pcurve_to_arc(static_cast<gco_pcurve*>(slots[ev.curve].entity), 0.001, &arc) == 0 && arc) {
            gco_pcurve* old = static_cast<gco_pcurve*>(slots[ev.curve].entity);
            free_pcurve(&old);
            slots[ev.curve].entity = arc;
            slots[ev.curve].header->entity_type = GCO_CONIC;
            ev.type = GCO_CONIC;
        }
    }
    gco_conic* old = slot_object<gco_conic>(slots, ev.curve, GCO_CONIC);
    if (!old) {
        log_error("Error - curve %d is not conic \n", ev.curve);
        return -1;
    }
    if (!srev) return -1;
    int32_t type = 0;
    void* made = nullptr;
    if (srevolution_iso_curve(srev, 1, u, 0, &type, &made) != 0 || !made) return -1;
    if (type != GCO_CONIC) {
        // The iso curve belongs to this function until it is put into the slot, so the exits
        // before that have to free it.
        free_curve_object(type, made);
        return -1;
    }
    gco_conic* K = static_cast<gco_conic*>(made);
    double X0[3], N0[3], N[3], C[3];
    conic_axis(old, 0, X0);
    conic_axis(old, 2, N0);
    conic_axis(K, 2, N);
    // Aligns the axis of the new conic with the old one, so the edge keeps its direction. The axis
    // is read again after the reversal because it has changed.
    if (vdot(N, N0) < 0) {
        reverse_conic(&K);
        if (!K) return -1;
        conic_axis(K, 2, N);
    }
    conic_centre(K, C);
    double Y[3], Xp[3];
    // Measures the angles from the old X direction, turned into the new plane. If that direction
    // cannot be formed, the iso curve keeps its own frame, which is still valid.
    if (unit_cross_product(N, X0, Y, 1e-8) == 0 && unit_cross_product(Y, N, Xp, 1e-8) == 0) set_conic_frame(K, C, Xp, Y);
    // Provisional angles; the ones found from the vertices replace them after the loop.
    K->start_angle = old->start_angle;
    K->end_angle = old->end_angle;
    // Both ends on one vertex row mean a closed edge: the vertex is projected once and the second
    // parameter is set a full turn after the first.
    const bool closed = ev.row_of[0] == ev.row_of[1];
    double param[2] = {0, 0};
    for (int e = 0; e < (closed ? 1 : 2); ++e) {
        vertex_gap_row& vr = rows.vertices[ev.row_of[e]];
        if (vr.ctype != 0 && fix_solid_tracing()) log_debug("Vertex already set %d\n", vr.set_curve);
        double* V = ev.vertex[e]->org;
        double foot[3], t = 0, dist = 0;
        if (project_point_on_conic(K, V, foot, &t, &dist) != 0) {
            if (fix_solid_tracing()) log_debug("plane type6s vertex shift Error\n");
            // The old conic is still in the slot here, so only the new one is freed.
            free_conic(&K);
            return -1;
        }
        // Rounding can put the seam of a closed edge slightly beside the zero angle. It is pulled
        // to exactly 0 and the point evaluated again, so vertex and parameter agree and the circle
        // runs from 0 to a full turn.
        if (closed && std::fabs(t) < 1e-4) {
            t = 0;
            eval_conic(K, 1, &t, 0, foot);
        }
        param[e] = t;
        if (closed) param[1] = t + kTwoPi;
        const double before[3] = {V[0], V[1], V[2]};
        for (int k = 0; k < 3; ++k) V[k] = foot[k];
        trace_shift("plane type6s vertex %d shift ", vr.vertex, before, V);
        place_on_curve(vr, ev.curve, e);
    }
    // An arc across the zero direction gets its end raised by a turn: 5.5 and 0.3 become 5.5 and
    // 6.583.
    if (param[0] > param[1]) param[1] += kTwoPi;
    K->start_angle = param[0];
    K->end_angle = param[1];
    // The comparison reads the old conic, so it has to come before the free below.
    if (fix_solid_tracing() && conics_match(old, K, 1e-8) != 1) {
        log_debug("plane type6s original edge\n");
        print_conic(old);
        log_debug("plane type6s modded edge\n");
        print_conic(K);
    }
    // From here the slot owns the new conic. Its header needs no change, since the old object was
    // a conic too.
    free_conic(&old);
    slots[ev.curve].entity = K;
    return 0;
}

// On success the caller receives a new plane; on failure the pointer is null, so a stale value
// cannot be taken for a result.
int make_three_point_plane(const double p0[3], const double p1[3], const double p2[3], gco_plane** plane) {
    if (!plane) return -1;
    *plane = nullptr;
    double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    double w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // Fails when p0 and p1 coincide; the cross products below fail when the three points lie on
    // one line.
    if (normalise_vector(u) != 0) return -1;
    double n[3];
    // After the normal is known, u is rebuilt perpendicular to w. For (0,0,0), (1,0,0) and
    // (1,1,0), w is (1,1,0), n is (0,0,1) and u turns from (1,0,0) into (0.707, -0.707, 0).
    if (unit_cross_product(u, w, n, 1e-8) != 0 || unit_cross_product(w, n, u, 1e-8) != 0) return -1;
    const double o[3] = {p0[0], p0[1], p0[2]};
    *plane = create_plane(2500, n[0], n[1], n[2], -vdot(n, p0), o, u, w);
    return *plane ? 0 : -1;
}
