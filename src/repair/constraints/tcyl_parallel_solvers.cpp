// Tcyl solvers against a neighbour tcyl with a parallel vector: identical
// (types 1, 2), parallel with a like generator (3) and parallel contact
// along one or two rulings (4, 4b), with their edge refits.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/generator.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/topology.h"
#include "geometry/arc_construction.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_curves.h"
#include "geometry/face_domains.h"
#include "geometry/face_entry_curves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_iso_curves.h"
#include "geometry/surface_ranges.h"
#include "geometry/tcylinder_inversion.h"
#include "math/vector_math.h"
#include "repair/constraints/solver_operations.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/constraints/tcyl_solvers.h"
#include "repair/iso_edge_split.h"

namespace {

// Added once to an end angle that falls below the start angle, so that a conic's angle range
// ascends.
constexpr double kTwoPi = 6.283185307179586;

double vdot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Zero counts as negative, so the factor is never 0 and scaling a unit vector by it keeps the
// length 1.
double sign_of(double x) { return x > 0 ? 1.0 : -1.0; }

// Copies (types 1, 2) the neighbour's generator onto the own one of the same
// curve type; -1 for another type or a mismatch.
int copy_generator_from(gco_tcylinder* own, const gco_tcylinder* nb) {
    // Comparing the kinds first means that the branches below, which go by the own kind, find the
    // same kind in the neighbour.
    if (!own->generator || !nb->generator || own->generator->kind != nb->generator->kind) return -1;
    if (gco_conic* c = tcyl_conic(own)) {
        const gco_conic* k = tcyl_conic(nb);
        if (!k) return -1;
        double C[3], X[3], Y[3], Z[3];
        read_conic_frame(k, C, X, Y, Z);
        // The frame goes first because a refused write leaves the conic unchanged. Radii and
        // angles are then not mixed with the old frame.
        if (write_conic_frame(c, C, X, Y) != 0) return -1;
        c->hmajor = k->hmajor;
        c->hminor = k->hminor;
        // The angles come across too, so the own arc takes the neighbour's extent.
        // move_generator_onto leaves them alone.
        c->start_angle = k->start_angle;
        c->end_angle = k->end_angle;
        return 0;
    }
    if (gco_string* s = tcyl_string(own)) {
        const gco_string* q = tcyl_string(nb);
        if (!q || !s->sections || !q->sections) return -1;
        for (int i = 0; i < s->num_sections && i < q->num_sections; ++i) {
            // Only points that both sections have are copied and no array is resized. With 5 own
            // points and 3 in the neighbour, points 0 to 2 are overwritten and 3 and 4 stay.
            const int n = std::min<int>(s->sections[i].num_points, q->sections[i].num_points);
            for (int j = 0; j < 3 * n; ++j) s->sections[i].points[j] = q->sections[i].points[j];
        }
        return 0;
    }
    if (gco_pcurve* p = tcyl_pcurve(own)) {
        const gco_pcurve* q = tcyl_pcurve(nb);
        if (!q || !p->points || !q->points) return -1;
        // The control points are stored relative to the origin, so they can be copied unchanged
        // only if the origin comes with them.
        for (int k = 0; k < 3; ++k) p->origin[k] = q->origin[k];
        const int n = std::min<int>(p->npoints, q->npoints);
        // Four doubles per control point: three coordinates and the weight.
        for (int j = 0; j < 4 * n; ++j) p->points[j] = q->points[j];
        // The samples were taken from the old control points and must go once these change.
        free_pcurve_data(&p->samples);
        return 0;
    }
    return -1;
}

// Type 3: the own generator moved onto the neighbour's.
int move_generator_onto(gco_tcylinder* own, const gco_tcylinder* nb) {
    // The kinds are not compared here. Instead each branch asks the neighbour for the own kind and
    // gives -1 when it has another.
    if (!own->generator || !nb->generator) return -1;
    if (gco_conic* c = tcyl_conic(own)) {
        const gco_conic* k = tcyl_conic(nb);
        if (!k) return -1;
        double C[3], X[3], Y[3], Z[3], C2[3], X2[3], Y2[3], Z2[3];
        read_conic_frame(c, C, X, Y, Z);
        read_conic_frame(k, C2, X2, Y2, Z2);
        // Keeps the own sense of the axis. With Z = (0,0,1) and Z2 = (0,0,-1) the factor is -1 and
        // the new Z is (0,0,1) again, so the own angles still run the same way round.
        const double sz = sign_of(vdot(Z, Z2));
        for (int i = 0; i < 3; ++i) {
            C[i] = C2[i];
            Z[i] = sz * Z2[i];
        }
        // For type 'a' the own X stays and is merely squared to the new Z below. Other types take
        // the neighbour's X, turned to the own sense, because their two half axes lie along X and
        // Y.
        if (c->type != 'a') {
            const double sx = sign_of(vdot(X, X2));
            for (int i = 0; i < 3; ++i) X[i] = sx * X2[i];
        }
        // Y is recomputed from Z and X, so the old Y read above has no influence and needs no sign
        // matching.
        if (orthogonalise_frame(Z, X, Y, 1e-8) != 0) return -1;
        if (write_conic_frame(c, C, X, Y) != 0) return -1;
        // The radii are taken over but start_angle and end_angle are not: the own conic keeps its
        // own extent on the shared shape.
        c->hmajor = k->hmajor;
        c->hminor = k->hminor;
        return 0;
    }
    if (gco_string* s = tcyl_string(own)) {
        const gco_string* q = tcyl_string(nb);
        if (!q || !s->sections || !q->sections) return -1;
        // A single segment keeps its own extent: both points are dropped onto the neighbour's
        // string instead of being replaced by its points. A point whose projection fails stays
        // where it is.
        if (s->num_sections == 1 && s->sections[0].num_points == 2) {
            for (int j = 0; j < 2; ++j) {
                double* P = s->sections[0].points + 3 * j;
                double foot[3], t = 0, dist = 0;
                if (string_closest_param(q, P, foot, &t, &dist) == 0)
                    for (int k = 0; k < 3; ++k) P[k] = foot[k];
            }
            return 0;
        }
        for (int i = 0; i < s->num_sections && i < q->num_sections; ++i) {
            const int n = std::min<int>(s->sections[i].num_points, q->sections[i].num_points);
            for (int j = 0; j < 3 * n; ++j) s->sections[i].points[j] = q->sections[i].points[j];
        }
        return 0;
    }
    if (gco_pcurve* p = tcyl_pcurve(own)) {
        const gco_pcurve* q = tcyl_pcurve(nb);
        if (!q || !p->points || !q->points) return -1;
        const int n = std::min<int>(p->npoints, q->npoints);
        for (int j = 0; j < n; ++j) {
            // The neighbour's point goes to model space and then into the own frame, since the own
            // origin stays. With a stored 2, neighbour origin 10 and own origin 4 the result is 8,
            // and 8 + 4 = 2 + 10.
            for (int k = 0; k < 3; ++k) p->points[4 * j + k] = q->points[4 * j + k] + q->origin[k] - p->origin[k];
            p->points[4 * j + 3] = q->points[4 * j + 3];
        }
        free_pcurve_data(&p->samples);
        return 0;
    }
    return -1;
}

// Types 1 to 3. kind 3 keeps the sense of the own vector.
int solve_identical(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol, int type) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    const gco_tcylinder* nb = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!nb) return -1;
    double d[3], s0 = 0, s1 = 0, e[3], n0 = 0, n1 = 0;
    // Both directions are read before anything is written, so a tcyl or neighbour without a usable
    // vector gives -1 with nothing changed.
    if (get_line_direction(t, d, &s0, &s1) != 0 || get_line_direction(nb, e, &n0, &n1) != 0) return -1;
    if (type == 3) {
        if (tcyl_tracing()) log_debug("tcyl type3 original vec %-.8f %-.8f %-.8f\n", d[0], d[1], d[2]);
        // Type 3 turns the neighbour's direction to the own sense: d = (0,0,1) and e = (0,0,-1)
        // give s = -1 and e = (0,0,1). Types 1 and 2 take e as it is.
        const double s = sign_of(vdot(d, e));
        for (int k = 0; k < 3; ++k) e[k] *= s;
        // The own s0 and s1 are passed, not n0 and n1, so only the direction comes from the
        // neighbour and the own extent along it is kept.
        set_tcyl_vector(t, e, s0, s1);
        if (tcyl_tracing()) log_debug("tcyl type3 reset vec %-.8f %-.8f %-.8f\n", e[0], e[1], e[2]);
        // The vector has already been written when this fails, so a -1 from here does not mean
        // that the tcyl is as it was.
        if (move_generator_onto(t, nb) != 0) return -1;
    } else {
        if (tcyl_tracing())
            log_debug("tcyl type%d original vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", type, d[0], d[1], d[2],
                      t->low_bound, t->high_bound);
        set_tcyl_vector(t, e, s0, s1);
        if (tcyl_tracing())
            log_debug("tcyl type%d reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", type, e[0], e[1], e[2],
                      t->low_bound, t->high_bound);
        if (copy_generator_from(t, nb) != 0) return -1;
    }
    // Must come after the vector and generator are final and before the edges are refitted,
    // because the refit evaluates this tcyl and would otherwise work from values cached for the
    // old shape.
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, c->surf_gco_id);
    // Type 2 reports its failures at debug level, the other two types as errors. The outcome is
    // the same.
    const bool loud = type != 2;
    // A failed edge is logged and the loop goes on to the next one. It does not change the return
    // value.
    for (int32_t r : rows)
        if (refit_tcyl_type1_2_edge(ctx, tcyl_set_surface(ctx, set), r, gap_tol) != 0) {
            if (loud) log_error("Error in refix of tcyl type%d edge %d\n", type, ctx.edges[r].edge);
            else log_debug("Error in refix of tcyl type%d edge %d\n", type, ctx.edges[r].edge);
        }
    // Without a shared edge the result is -1, although the tcyl has already been changed by this
    // point.
    if (rows.empty()) {
        if (loud) log_error("Error in location of tcyl type%d constraint edge\n", type);
        else log_debug("Error in location of tcyl type%d constraint edge\n", type);
        return -1;
    }
    return 0;
}

// The iso kind (0, 1, 2) of the edge's curve on the tcyl, and its value.
int edge_iso_kind(const tcyl_solve_context& ctx, const gco_tcylinder* t, int32_t surface, const edge_gap_row& row,
                  int32_t curve, double* value) {
    *value = 0;
    const int32_t type = slot_entity_type(ctx.slots, curve);
    // A row holds the form and iso value for both of its faces, so the side belonging to this
    // surface has to be picked first.
    const bool first = row.surface_a == surface;
    const int32_t form = first ? row.form_a : row.form_b;
    const double iso = first ? row.iso_a : row.iso_b;
    // A straight edge is taken as a ruling, with the value left at 0. When the generator is itself
    // a string, a copy of the generator can be straight as well, so the edge stays undecided (0).
    if (type == GCO_STRING) return tcyl_string(t) ? 0 : 1;
    if (type == GCO_CONIC) {
        const gco_conic* g = tcyl_conic(t);
        const gco_conic* k = static_cast<const gco_conic*>(ctx.slots[curve].entity);
        if (!g) return 0;
        double C[3], X[3], Y[3], Z[3], C2[3], X2[3], Y2[3], Z2[3];
        read_conic_frame(g, C, X, Y, Z);
        read_conic_frame(k, C2, X2, Y2, Z2);
        // Parallel in either sense. |cos| within 1e-4 of 1 allows an angle of about 0.014 rad. The
        // negated test also sends a NaN to kind 0.
        if (!(std::fabs(std::fabs(vdot(Z, Z2)) - 1) < 1e-4)) return 0;
        double o[3];
        for (int i = 0; i < 3; ++i) o[i] = C2[i] - C[i];
        // The centre may lie anywhere along the axis, since h is just the position of the copy.
        // The part of the offset across the axis is what must vanish.
        const double h = vdot(o, Z);
        double across = 0;
        for (int i = 0; i < 3; ++i) across += (o[i] - h * Z[i]) * (o[i] - h * Z[i]);
        // across is a squared length, so its 1e-4 allows centres 0.01 apart, while the difference
        // in hmajor is compared directly with 1e-4.
        if (!(across < 1e-4) || !(std::fabs(g->hmajor - k->hmajor) < 1e-4)) return 0;
        // The geometry alone decides on kind 2. The row's iso value is taken only if its form also
        // says that v is held; otherwise the value stays 0.
        if (form == 3 || form == 4 || form == 6) *value = iso;
        return 2;
    }
    if (type == GCO_PCURVE) {
        *value = iso;
        // For a pcurve the row's form decides and no geometry is compared: 1, 2 and 5 hold u,
        // while 3, 4 and 6 hold v.
        if (form == 1 || form == 2 || form == 5) return 1;
        if (form == 3 || form == 4 || form == 6) return 2;
        *value = 0;
        return 0;
    }
    return 0;
}

// The iso pcurve of the tcyl through the two vertices, in place of the old
// pcurve edge curve.
int refit_pcurve_on_iso(const tcyl_solve_context& ctx, gco_tcylinder* t, int32_t curve, int32_t kind, double value,
                        const double* start, const double* end) {
    int32_t type = 0;
    void* iso = nullptr;
    // The new curve is worked on apart from the slot. Every failure below frees it and leaves the
    // old edge curve in place.
    if (tcylinder_iso_curve(t, kind, value, 0, &type, &iso) != 0) return -1;
    gco_pcurve* pc = nullptr;
    if (type == GCO_PCURVE) {
        pc = static_cast<gco_pcurve*>(iso);
    } else {
        int made = -1;
        if (type == GCO_CONIC) made = conic_to_nurbs_pcurve(static_cast<gco_conic*>(iso), &pc);
        else if (type == GCO_STRING) made = string_to_pcurve(static_cast<gco_string*>(iso), &pc);
        // The conversion makes a separate pcurve, so the iso curve is freed whether or not the
        // conversion worked.
        free_curve_object(iso, type);
        if (made != 0 || !pc) return -1;
    }
    double f0[3], f1[3], t0 = 0, t1 = 0, d0 = 0, d1 = 0;
    // The parameters give the trim range, and the distances tell later whether the ends still miss
    // the vertices.
    if (project_point_on_pcurve(pc, start, 1e-8, f0, &t0, &d0) != 0 ||
        project_point_on_pcurve(pc, end, 1e-8, f1, &t1, &d1) != 0) {
        free_pcurve(&pc);
        return -1;
    }
    // The extents must ascend whichever way the edge runs. If start projects to 0.8 and end to
    // 0.3, the range is 0.3 to 0.8 and the curve is reversed after the trim.
    pc->extents[0] = std::fmin(t0, t1);
    pc->extents[1] = std::fmax(t0, t1);
    pc->trim_flag = 1;
    if (trim_pcurve(&pc) != 0 || !pc) {
        if (pc) free_pcurve(&pc);
        return -1;
    }
    if (t1 < t0) reverse_pcurve(&pc);
    // Comes after the reversal, so that pole 0 belongs to the start vertex and pole 1 to the end.
    // A pole is moved only when its vertex lay more than 1e-8 off the iso curve.
    if ((d0 > 1e-8 && set_pcurve_end_pole(&pc, 0, start) != 0) ||
        (d1 > 1e-8 && set_pcurve_end_pole(&pc, 1, end) != 0)) {
        free_pcurve(&pc);
        return -1;
    }
    replace_slot_curve(ctx.slots, curve, pc, GCO_PCURVE);
    return 0;
}

// The vector of types 4 and 4b set along the neighbour's line, sense kept.
int set_type4_vector(gco_tcylinder* t, const gco_tcylinder* nb, double out[3]) {
    double d[3], s0 = 0, s1 = 0, e[3], n0 = 0, n1 = 0;
    if (get_line_direction(t, d, &s0, &s1) != 0 || get_line_direction(nb, e, &n0, &n1) != 0) return -1;
    // The neighbour's line may run the other way; turning it to the own sense keeps the tcyl's v
    // direction.
    const double s = sign_of(vdot(d, e));
    bool changes = false;
    for (int k = 0; k < 3; ++k) {
        e[k] *= s;
        // Component differences up to 1e-9 count as the same direction, and the stored directrix
        // is then not rewritten.
        changes = changes || std::fabs(e[k] - d[k]) > 1e-9;
    }
    if (changes) {
        if (tcyl_tracing())
            log_debug("tcyl type4 orig vec %-.9f %-.9f %-.9f, %-.9f %-.9f\n", d[0], d[1], d[2], t->low_bound,
                      t->high_bound);
        set_tcyl_vector(t, e, s0, s1);
        if (tcyl_tracing())
            log_debug("tcyl type4 reset vec %-.9f %-.9f %-.9f, %-.9f %-.9f\n", e[0], e[1], e[2], t->low_bound,
                      t->high_bound);
    } else if (tcyl_tracing()) {
        log_debug("tcyl type4 vector does not change\n");
    }
    // The caller gets the neighbour's direction in the own sense even when the vector was not
    // rewritten, so its rulings run exactly parallel to the neighbour's.
    for (int k = 0; k < 3; ++k) out[k] = e[k];
    return 0;
}

// Puts both end vertices on the line through P along unit d, then the edge's curve. The word goes
// into traces only. A -1 from the view means nothing was changed; a -1 from the curve step comes
// after the vertices have moved.
int refit_line_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3],
                    const char* word) {
    tcyl_edge_view v;
    if (!view_tcyl_edge(ctx, edge_row, &v)) return -1;
    char head[48];
    // The doubled percent sign survives this call as %d, which trace_vertex_shift fills with the
    // vertex id: "type4" gives "tcyl type4 vertex %d shift ".
    std::snprintf(head, sizeof head, "tcyl %s vertex %%d shift ", word);
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = ctx.vertices[v.row_of[e]];
        // A vertex that another step has already placed is reported but still moved.
        trace_vertex_already_set(vr);
        // A copy is needed because the foot is written straight into the vertex position, and the
        // trace wants both.
        const double before[3] = {v.pos[e][0], v.pos[e][1], v.pos[e][2]};
        foot_on_line(P, d, before, v.pos[e]);
        trace_vertex_shift(head, vr.vertex, before, v.pos[e]);
        mark_vertex_on_curve(vr, v.curve, e);
    }
    if (tcyl_tracing()) log_debug("tcyl %s curve %d fix\n", word, v.curve);
    // Vertices and curve points are projected independently onto the same line, so a curve end
    // that coincided with its vertex before still does.
    return project_curve_onto_line(ctx.slots, v.curve, P, d);
}

}  // namespace

int solve_tcyl_type1(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol) {
    return solve_identical(ctx, set, ci, gap_tol, 1);
}

// Same geometry as type 1. Only the level of the failure messages and the type number in them
// differ.
int solve_tcyl_type2(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol) {
    return solve_identical(ctx, set, ci, gap_tol, 2);
}

// Unlike types 1 and 2, keeps the own sense of the vector, and for a conic generator the own
// angles.
int solve_tcyl_type3(const tcyl_solve_context& ctx, int32_t set, int32_t ci, double gap_tol) {
    return solve_identical(ctx, set, ci, gap_tol, 3);
}

// Finds which iso line the edge follows, puts its vertices there and rebuilds its curve between
// them. A 0 does not promise a new curve: a pcurve on no iso line keeps its old one when the
// rebuild fails.
int refit_tcyl_type1_2_edge(const tcyl_solve_context& ctx, int32_t surface, int32_t edge_row, double gap_tol) {
    gco_tcylinder* t = slot_object<gco_tcylinder>(ctx.slots, surface, GCO_TCYLINDER);
    tcyl_edge_view v;
    if (!t || !view_tcyl_edge(ctx, edge_row, &v)) return -1;
    const edge_gap_row& row = ctx.edges[edge_row];
    double value = 0;
    const int32_t kind = edge_iso_kind(ctx, t, surface, row, v.curve, &value);
    // Must run before any curve is built, because the curves are fitted to the vertex positions.
    // The value is passed by address, so the iso curves below use whatever it holds after this
    // call.
    if (fix_iso_edge_vertices(ctx.slots, surface, edge_row, kind, &value, "tcyl type1/2", ctx.edges, ctx.edge_count,
                              ctx.vertices, ctx.vertex_count) != 0)
        return -1;
    // These point at the vertex positions themselves, not at copies, so they show the positions as
    // just corrected.
    const double* start = v.pos[0];
    const double* end = v.pos[1];
    if (tcyl_tracing()) log_debug("tcyl type1/2 curve %d fix\n", v.curve);
    switch (v.curve_type) {
        case GCO_STRING: {
            gco_string* s = static_cast<gco_string*>(ctx.slots[v.curve].entity);
            if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2) return -1;
            for (int k = 0; k < 3; ++k) {
                s->sections[0].points[k] = start[k];
                s->sections[0].points[3 + k] = end[k];
            }
            return 0;
        }
        case GCO_PCURVE: {
            // A curve known to follow an iso line is taken from the tcyl directly, and here a
            // failure is passed on as -1.
            if (kind == 1 || kind == 2) return refit_pcurve_on_iso(ctx, t, v.curve, kind, value, start, end);
            gco_pcurve* uv = nullptr;
            double ends[6];
            // On no iso line, the curve is first expressed in the surface's parameters and then
            // turned back into a model-space curve on the changed tcyl. With gap_tol 0.001 the two
            // steps work to 0.0001 and 0.00025.
            if (make_edge_curve(ctx.slots, surface, v.curve, 1, 0.1 * gap_tol, ends, &uv) != 0 || !uv) {
                if (tcyl_tracing()) log_debug("Error in setting tcyl type 1/2 pcurve edge curve %d\n", v.curve);
                return 0;
            }
            gco_pcurve* made = nullptr;
            const int ok = make_edge_curve_from_uv(uv, &ctx.slots[surface], 0.25 * gap_tol, &made);
            free_pcurve(&uv);
            if (ok != 0 || !made) {
                if (made) free_pcurve(&made);
                if (tcyl_tracing()) log_debug("Error in setting tcyl type 1/2 pcurve edge curve %d\n", v.curve);
                return 0;
            }
            // Comes before the end parameters are read: edge_curve_end_data looks the curve up
            // through the slots and must find the new one.
            replace_slot_curve(ctx.slots, v.curve, made, GCO_PCURVE);
            double params[2];
            if (edge_curve_end_data(ctx.slots, v.edge, params) != 0) return 0;
            // Only an ascending range can serve as extents. Otherwise the rebuilt curve stays
            // untrimmed and the result is still 0.
            if (params[0] < params[1]) {
                gco_pcurve* p = static_cast<gco_pcurve*>(ctx.slots[v.curve].entity);
                p->extents[0] = params[0];
                p->extents[1] = params[1];
                p->trim_flag = 1;
                // A failed trim leaves the rebuilt curve untrimmed.
                trim_pcurve(&p);
                // trim_pcurve takes the address of the pointer and may hand back another object,
                // so the slot is given the pointer as it stands afterwards.
                if (p) ctx.slots[v.curve].entity = p;
                return 0;
            }
            if (tcyl_tracing()) log_debug("Error in resetting tcyl type 1/2 pcurve edge curve %d\n", v.curve);
            return 0;
        }
        case GCO_CONIC: {
            // A conic edge that is no copy of the generator cannot be rebuilt here. Its vertices
            // have already been handled by this point.
            if (kind != 2) {
                log_error("Error in support for type1/2 conic curve\n");
                return -1;
            }
            int32_t type = 0;
            void* iso = nullptr;
            if (tcylinder_iso_curve(t, 2, value, 0, &type, &iso) != 0) return -1;
            if (type != GCO_CONIC) {
                free_curve_object(iso, type);
                log_error("Error in support for type1/2 iso v curve type\n");
                return -1;
            }
            gco_conic* K = static_cast<gco_conic*>(iso);
            const gco_conic* old = static_cast<const gco_conic*>(ctx.slots[v.curve].entity);
            // Dot product of the two Z columns. A negative value means that the new conic turns
            // the other way, and it is reversed so that the edge keeps its sense from start to
            // end.
            if (K->orient[0][2] * old->orient[0][2] + K->orient[1][2] * old->orient[1][2] +
                    K->orient[2][2] * old->orient[2][2] <
                0)
                reverse_conic(&K);
            double f[3], a0 = 0, a1 = 0, dist = 0;
            // Only the two angles are used; the foot and distance are overwritten by the second
            // call.
            if (project_point_on_conic(K, start, f, &a0, &dist) != 0 ||
                project_point_on_conic(K, end, f, &a1, &dist) != 0) {
                free_conic(&K);
                return -1;
            }
            // Lifts an arc that crosses the zero angle: start 6.0 and end 0.5 become 6.0 and about
            // 6.783, a sweep of about 0.783 instead of a negative one.
            if (a1 < a0) a1 += kTwoPi;
            K->start_angle = a0;
            K->end_angle = a1;
            if (tcyl_tracing()) {
                log_debug("type 1/2 iso v edge original conic :-\n");
                print_conic(old);
                log_debug("type 1/2 iso v edge modified conic :-\n");
                print_conic(K);
            }
            // Frees the old conic, so the traces that print it have to come earlier.
            replace_slot_curve(ctx.slots, v.curve, K, GCO_CONIC);
            return 0;
        }
        // For other curve types the vertices are all that is handled.
        default: return 0;
    }
}

namespace {

// How far a point may lie from the common point of a type 4 search: its
// step bound.
constexpr double kType4Reach = 0.01;

// Whether both end vertices of the edge of the row lie within reach of the
// line through P along the unit d.
bool edge_on_line(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3], double reach) {
    tcyl_edge_view v;
    // An edge that cannot be read counts as off the line, so the caller leaves it alone.
    if (!view_tcyl_edge(ctx, edge_row, &v)) return false;
    for (int e = 0; e < 2; ++e) {
        double F[3];
        foot_on_line(P, d, v.pos[e], F);
        const double w[3] = {v.pos[e][0] - F[0], v.pos[e][1] - F[1], v.pos[e][2] - F[2]};
        // Compares squares: a reach of 0.01 allows 1e-4. Both vertices must pass, and a NaN fails.
        if (!(vdot(w, w) <= reach * reach)) return false;
    }
    return true;
}

}  // namespace

int refit_tcyl_type4_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3]) {
    return refit_line_edge(ctx, edge_row, P, d, "type4");
}

// The same move as for type 4, with another word in the traces.
int refit_tcyl_type6_edge(const tcyl_solve_context& ctx, int32_t edge_row, const double P[3], const double d[3]) {
    return refit_line_edge(ctx, edge_row, P, d, "type6");
}

// Hands contact along two boundary rulings to type 4b. Otherwise it makes the vector parallel,
// finds the facing points of the two surfaces near the constraint's org, shifts the generator by
// the gap between them and refits the shared edges there.
int solve_tcyl_type4(const tcyl_solve_context& ctx, int32_t set, int32_t ci) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c) return -1;
    gco_tcylinder* nb = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!nb) {
        log_error("Error in tcyl type 4 surface type\n");
        return -1;
    }
    const int32_t own = tcyl_set_surface(ctx, set);
    const std::vector<int32_t> rows = tcyl_shared_rows(ctx, set, c->surf_gco_id);
    int32_t two[2] = {-1, -1}, own_forms[2] = {0, 0}, nb_forms[2] = {0, 0};
    bool suitable = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A third shared edge rules out type 4b, but every row still takes part in the refit at
        // the end.
        if (i >= 2) {
            if (tcyl_tracing()) log_debug("Error in tcyl type4 edge processing - multi match\n");
            suitable = false;
            continue;
        }
        const edge_gap_row& r = ctx.edges[rows[i]];
        const bool first = r.surface_a == own;
        two[i] = rows[i];
        own_forms[i] = first ? r.form_a : r.form_b;
        nb_forms[i] = first ? r.form_b : r.form_a;
        if (own_forms[i] != 1 && own_forms[i] != 2) {
            if (tcyl_tracing()) log_debug("Error in tcyl type4 edge iso0 processing\n");
            suitable = false;
        }
        if (nb_forms[i] != 1 && nb_forms[i] != 2) {
            if (tcyl_tracing()) log_debug("Error in tcyl type4 edge iso1 processing\n");
            suitable = false;
        }
    }
    // With forms limited to 1 and 2, a sum of 3 means one of each, while 1 + 1 and 2 + 2 give 2
    // and 4. The suitable flag is needed too, since 3 + 0 would also give 3. Nothing has been
    // changed yet when type 4b takes over.
    if (suitable && rows.size() == 2 && own_forms[0] + own_forms[1] == 3 && nb_forms[0] + nb_forms[1] == 3)
        return solve_tcyl_type4b(ctx, set, ci, two, own_forms, nb_forms);
    double d[3];
    if (set_type4_vector(t, nb, d) != 0) return -1;
    double X[3] = {c->org[0], c->org[1], c->org[2]}, F1[3] = {X[0], X[1], X[2]}, F2[3] = {X[0], X[1], X[2]};
    double uv1[2] = {0, 0}, uv2[2] = {0, 0};
    // Projects in turn onto the own tcyl and the neighbour, so X settles where the two lie closest
    // nearby. From the second round the flag is set and uv1 and uv2 hold the previous parameters.
    for (int round = 0; round < 5; ++round) {
        double r1[9], r2[9];
        if (project_point_to_tcylinder(X, t, 1e-9, round > 0, 0, r1, uv1) != 0) return -1;
        if (project_point_to_tcylinder(r1, nb, 1e-9, round > 0, 0, r2, uv2) != 0) return -1;
        for (int k = 0; k < 3; ++k) {
            F1[k] = r1[k];
            F2[k] = r2[k];
        }
        const double step = std::sqrt((F2[0] - X[0]) * (F2[0] - X[0]) + (F2[1] - X[1]) * (F2[1] - X[1]) +
                                      (F2[2] - X[2]) * (F2[2] - X[2]));
        for (int k = 0; k < 3; ++k) X[k] = F2[k];
        if (step < 1e-10) break;
        // A jump of more than 0.01 ends the search, but the two feet of this round are still used
        // for the shift below.
        if (step > 0.01) {
            if (tcyl_tracing()) log_debug("Error in tcyl type4 iso definition\n");
            break;
        }
    }
    // Points from the own surface to the neighbour: F1 = (0,0,1) and F2 = (0,0,1.002) give
    // (0,0,0.002), and adding this to the generator brings the own surface onto F2.
    const double off[3] = {F2[0] - F1[0], F2[1] - F1[1], F2[2] - F1[2]};
    const double shift = std::sqrt(vdot(off, off));
    if (shift > 1e-9 && tcyl_tracing()) log_debug("Tcyl type 4 generator curve shift %.9f\n", shift);
    // A string generator ends here with -1; the vector may have been turned by then.
    if (shift_tcyl_generator_origin(t, off) != 0) {
        if (tcyl_tracing()) log_debug("Error in tcyl type 4 generator type\n");
        return -1;
    }
    // Only the shared edges on the ruling through F2 move onto it. A second
    // shared edge on another ruling (two tangent lines between the surfaces
    // that type 4b does not take) stays where it is: moving its vertices onto
    // this ruling would carry them across the surface. An edge is on the
    // ruling when both its vertices lie within the search's step bound of it.
    for (int32_t r : rows) {
        // A sole shared edge is not tested and moves onto the ruling from any distance.
        if (rows.size() > 1 && !edge_on_line(ctx, r, F2, d, kType4Reach)) {
            if (tcyl_tracing()) log_debug("tcyl type4 edge %d on another ruling - not moved\n", ctx.edges[r].edge);
            continue;
        }
        if (refit_tcyl_type4_edge(ctx, r, F2, d) != 0)
            log_error("Error in refix of tcyl type4 edge %d\n", ctx.edges[r].edge);
    }
    if (rows.empty()) {
        log_error("Error in location of tcyl type4 constraint edge\n");
        return -1;
    }
    return 0;
}

// Fits the generator between two rulings of the neighbour by moving its two ends independently,
// where type 4 shifts it as a whole. rows_in and both form arrays run in step, and own_forms must
// hold one 1 and one 2.
int solve_tcyl_type4b(const tcyl_solve_context& ctx, int32_t set, int32_t ci, const int32_t rows_in[2],
                      const int32_t own_forms[2], const int32_t nb_forms_in[2]) {
    gco_tcylinder* t = tcyl_of_set(ctx, set);
    const surface_constraint* c = tcyl_constraint(ctx, set, ci);
    if (!t || !c || !rows_in || !own_forms || !nb_forms_in) return -1;
    gco_tcylinder* nb = slot_object<gco_tcylinder>(ctx.slots, c->surf_gco_id, GCO_TCYLINDER);
    if (!nb) return -1;
    double d[3];
    if (set_type4_vector(t, nb, d) != 0) return -1;
    // Orders the rows so that index 0 is the edge of own form 1, which goes with the generator's
    // start, and index 1 goes with its end. The neighbour's forms are swapped along with them.
    const bool swap = own_forms[0] != 1;
    const int32_t rows[2] = {swap ? rows_in[1] : rows_in[0], swap ? rows_in[0] : rows_in[1]};
    const int32_t nb_forms[2] = {swap ? nb_forms_in[1] : nb_forms_in[0], swap ? nb_forms_in[0] : nb_forms_in[1]};
    double range[4];
    tcyl_param_range(nb, range);
    double Q[2][3];
    for (int i = 0; i < 2; ++i) {
        // Form 1 takes the neighbour's first u limit and form 2 its last. One v is enough, because
        // the ruling is the whole line through this point along d.
        const double uv[2] = {nb_forms[i] == 1 ? range[0] : range[2], range[1]};
        if (eval_tcyl_points(nb, 1, uv, Q[i]) != 0) return -1;
    }
    double F0[3], F1[3];
    if (gco_pcurve* p = tcyl_pcurve(t)) {
        double ends[6];
        // Two or more control points are required because the blend below divides by n - 1.
        if (pcurve_end_points(p, ends) != 0 || p->npoints < 2 || !p->points) return -1;
        // The foot is the nearest point of the ruling, so each end moves square to d and not along
        // it.
        foot_on_line(Q[0], d, ends, F0);
        foot_on_line(Q[1], d, ends + 3, F1);
        double sh0[3], sh1[3];
        bool moved = false;
        for (int k = 0; k < 3; ++k) {
            sh0[k] = F0[k] - ends[k];
            sh1[k] = F1[k] - ends[3 + k];
            moved = moved || std::fabs(sh0[k]) > 1e-9 || std::fabs(sh1[k]) > 1e-9;
        }
        if (moved && tcyl_tracing()) {
            log_debug("tcyl type4b end shifts\n");
            log_debug("%.9f %.9f %.9f,  %.9f %.9f %.9f\n", sh0[0], sh0[1], sh0[2], sh1[0], sh1[1], sh1[2]);
        }
        const int n = p->npoints;
        for (int j = 0; j < n; ++j) {
            // Blends the two end shifts by control point index. With n = 5, point 0 takes all of
            // sh0, point 1 takes 3/4 sh0 + 1/4 sh1, and point 4 all of sh1. The origin plays no
            // part, as shifts are differences.
            const double a = double(n - 1 - j) / (n - 1), b = double(j) / (n - 1);
            for (int k = 0; k < 3; ++k) p->points[4 * j + k] += sh0[k] * a + sh1[k] * b;
        }
        free_pcurve_data(&p->samples);
    } else if (gco_conic* k = tcyl_conic(t)) {
        const double params[3] = {0, 0.5, 1};
        double pts[9];
        if (eval_conic(k, 3, params, 1, pts) != 0) return -1;
        foot_on_line(Q[0], d, pts, F0);
        foot_on_line(Q[1], d, pts + 6, F1);
        double sh0[3], sh1[3], mid[3], p0[3], p2[3];
        bool moved = false;
        for (int i = 0; i < 3; ++i) {
            sh0[i] = F0[i] - pts[i];
            sh1[i] = F1[i] - pts[6 + i];
            moved = moved || std::fabs(sh0[i]) > 1e-9 || std::fabs(sh1[i]) > 1e-9;
            p0[i] = F0[i];
            p2[i] = F1[i];
            // The middle point takes the mean of the end shifts: 0.002 at one end and 0 at the
            // other move it by 0.001. This keeps the bulge of the curve close to what it was.
            mid[i] = pts[3 + i] + 0.5 * (sh0[i] + sh1[i]);
        }
        if (moved && tcyl_tracing()) {
            log_debug("tcyl type4b generator curve end shifts\n");
            log_debug("%.9f %.9f %.9f,  %.9f %.9f %.9f\n", sh0[0], sh0[1], sh0[2], sh1[0], sh1[1], sh1[2]);
        }
        gco_conic* arc = nullptr;
        // If no arc can be made the old conic stays, and the edges are still moved onto the two
        // rulings.
        if (arc_through_three_points(p0, mid, p2, &arc) == 0 && arc) {
            if (tcyl_tracing()) {
                log_debug("Tcyl type4b original conic\n");
                print_conic(k);
                log_debug("Tcyl type4b modified conic\n");
                print_conic(arc);
            }
            // The old conic is freed only after both have been printed. The generator keeps its
            // kind, so just the object pointer changes.
            free_conic(&k);
            t->generator->object = arc;
        } else if (tcyl_tracing()) {
            log_debug("Error in type4b conic redefinition\n");
        }
    } else {
        if (tcyl_tracing()) log_debug("Error in tcyl type 4b generator type\n");
        return -1;
    }
    if (t->cache) free_tcyl_eval_cache(&t->cache);
    const double* feet[2] = {F0, F1};
    // Index i pairs each edge with the foot of its own generator end. An edge that fails is logged
    // and the result stays 0.
    for (int i = 0; i < 2; ++i)
        if (refit_tcyl_type4_edge(ctx, rows[i], feet[i], d) != 0)
            log_error("Error in refix of tcyl type4b edge %d\n", ctx.edges[rows[i]].edge);
    return 0;
}
