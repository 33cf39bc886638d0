/*
 * Moves the vertices of a solid onto the curves and surfaces that constrain them, and records in
 * each vertex row what now holds the vertex. That row state, ctype with set_curve and set_curve2,
 * is what links one call to the next: a free end becomes 1 when tied to one curve, and 2 or 3 once
 * a second curve or surface also holds it. Later calls read it to decide whether a vertex may
 * still move, so the order in which edges are handled affects the result. Geometry is reached
 * through slot indexes and changed in place. The remaining helpers gather the shared tables, list
 * the edges two faces share and compare conics.
 */
#include "repair/constraints/solver_operations.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/lines_planes.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/srevolution_axis.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"
#include "repair/fixups/edge_refit_helpers.h"

namespace {

// Squared distance, so callers compare it with a squared tolerance: a limit of 1e-8 here means
// 1e-4 in length.
double sq_gap(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Model-space centre of a conic: orient applied to vertex.
void conic_centre(const gco_conic* c, double out[3]) {
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    for (int i = 0; i < 3; ++i) out[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
}

void trace_shift(const char* label, int32_t vertex, const double before[3], const double after[3]) {
    if (fix_solid_debug != 1) return;
    log_debug("%s vertex %d shift ", label, vertex);
    for (int k = 0; k < 3; ++k) log_debug(" %-.8f", after[k] - before[k]);
    log_debug(" \n");
}

// How an end may be placed: kCrossing slides along its own curve to where the edge meets it,
// kFixed keeps its position, and kFree is moved onto the edge.
enum class EndClass { kCrossing, kFixed, kFree };

}  // namespace

// The context borrows the block's and tables' arrays, so both must outlive it. A null block or
// null tables gives back a default context; sets is passed on unchecked.
solver_context make_solver_context(gco_block* block, gap_tables* tables, surface_constraint_set* sets) {
    solver_context ctx;
    if (!block || !tables) return ctx;
    ctx.slots = block->gco_data;
    ctx.sets = sets;
    ctx.set_count = tables->face_count;
    ctx.faces = tables->faces;
    ctx.edges = tables->edges;
    ctx.edge_count = tables->edge_count;
    ctx.vertices = tables->vertices;
    ctx.vertex_count = tables->vertex_count;
    return ctx;
}

std::vector<int32_t> shared_edge_rows(const face_edge_rows& face, const edge_gap_row* edges, int32_t edge_count,
                                      int32_t own, int32_t neighbour) {
    std::vector<int32_t> out;
    if (!edges || !face.rows) return out;
    for (int32_t i = 0; i < face.count; ++i) {
        const int32_t r = face.rows[i];
        if (r < 0 || r >= edge_count) continue;
        // Rows are taken to belong to face own, so when surface_a is not own it must be the
        // neighbour. For own 3, row (3,7) yields 7 and so does (7,3); a row with 3 on both sides
        // matches only when neighbour is 3 too.
        const int32_t other = edges[r].surface_a == own ? edges[r].surface_b : edges[r].surface_a;
        if (other == neighbour) out.push_back(r);
    }
    return out;
}

// Newton iteration: each round intersects the curve's tangent line at t with the surface's tangent
// plane at the foot of the current point. The point is overwritten in every round, so after a
// failure it may hold an intermediate position; pass a copy if the original matters. tol must be
// above zero, because the convergence test is strict.
int intersect_curve_surface_near_point(gco_data* slots, int32_t curve, int32_t surface, double point[3], double tol) {
    double foot[3], t = 0, dist = 0;
    if (project_point_to_gco_curve(slots, curve, point, foot, &t, &dist) != 0) return -1;
    double uv[2] = {0, 0};
    for (int round = 0; round < 50; ++round) {
        double record[9], N[3], ct[6], next[3];
        if (project_point_to_gco_surface(point, slots, surface, 1e-8, round > 0 ? 1 : 0, 0, record, uv) != 0) return -1;
        // The record holds the surface point followed by its two first partials. Their cross
        // product gives the plane normal, and the solve fails where they are parallel or vanish,
        // as at a pole.
        if (unit_cross_product(record + 3, record + 6, N, 1e-8) != 0) return -1;
        if (eval_gco_curve_derivs(slots, curve, 1, &t, 0, ct) != 0) return -1;
        if (line_plane_intersect(ct, ct + 3, record, N, next) != 0) return -1;
        const double move = sq_gap(next, point);
        for (int k = 0; k < 3; ++k) point[k] = next[k];
        if (move < tol * tol) return 0;
        const double d[3] = {next[0] - ct[0], next[1] - ct[1], next[2] - ct[2]};
        const double cc = dot(ct + 3, ct + 3);
        // Written as a negated comparison so that a NaN tangent is rejected along with a zero one.
        if (!(cc > 0)) return -1;
        // Turns the step along the tangent into a parameter step. With tangent (2,0,0) and d
        // (1,0,0) this adds 2/4 = 0.5 to t.
        t += dot(d, ct + 3) / cc;
    }
    return -1;
}

// Moves the vertex of one point constraint to the intersection of the curve in value1 and the
// surface in value2, taking the one near its present position. Returns -1 with vertex and row
// unchanged if the row, the vertex or the intersection is not found.
int apply_point_constraint(gco_data* slots, const surface_constraint& constraint, vertex_gap_row* vertex_rows,
                           int32_t vertex_count) {
    const int32_t curve = static_cast<int32_t>(constraint.value1);
    const int32_t surface = static_cast<int32_t>(constraint.value2);
    const int32_t r = constraint.face_id;
    if (!vertex_rows || r < 0 || r >= vertex_count) return -1;
    vertex_gap_row& row = vertex_rows[r];
    gco_vertex* vertex = slot_object<gco_vertex>(slots, row.vertex, GCO_VERTEX);
    if (!vertex) return -1;
    if (fix_solid_debug == 1) {
        log_debug("vertex %d constraint type 1 curve %d surface %d\n", row.vertex, curve, surface);
        log_debug("orig   %-.8f %-.8f %-.8f\n", vertex->org[0], vertex->org[1], vertex->org[2]);
    }
    double P[3] = {vertex->org[0], vertex->org[1], vertex->org[2]};
    if (intersect_curve_surface_near_point(slots, curve, surface, P, 1e-9) != 0) return -1;
    if (fix_solid_debug == 1) log_debug("modded %-.8f %-.8f %-.8f\n", P[0], P[1], P[2]);
    for (int k = 0; k < 3; ++k) vertex->org[k] = P[k];
    // ctype 2 makes fix_iso_edge_vertices leave this vertex where it is. In this state set_curve2
    // holds a surface index, not a curve.
    row.ctype = 2;
    row.set_curve = curve;
    row.set_curve2 = surface;
    return 0;
}

// Returns 1 when both conics have the same type, size, placement and angular extent, otherwise 0,
// also for a null pointer. The one tol serves lengths, direction components and angles alike.
int conics_match(const gco_conic* a, const gco_conic* b, double tol) {
    if (!a || !b) return 0;
    auto near = [tol](double x, double y) { return std::fabs(x - y) <= tol; };
    if (a->type != b->type) return 0;
    if (!near(a->hmajor, b->hmajor)) return 0;
    if (a->type != 'a' && !near(a->hminor, b->hminor)) return 0;
    double ca[3], cb[3];
    conic_centre(a, ca);
    conic_centre(b, cb);
    for (int i = 0; i < 3; ++i)
        if (!near(ca[i], cb[i])) return 0;
    // The third columns must point the same way: opposite normals give -1 and do not match, even
    // if both conics cover the same points.
    double normal_dot = 0;
    for (int i = 0; i < 3; ++i) normal_dot += a->orient[i][2] * b->orient[i][2];
    if (!near(1.0, normal_dot)) return 0;
    for (int i = 0; i < 3; ++i)
        if (!near(a->orient[i][0], b->orient[i][0]) || !near(a->orient[i][1], b->orient[i][1])) return 0;
    // Start and end angles can be compared directly because the axes were matched first. They are
    // compared as plain numbers, so 0 and 2 pi count as different.
    if (!near(a->start_angle, b->start_angle) || !near(a->end_angle, b->end_angle)) return 0;
    return 1;
}

// Places both end vertices of an edge on a surface. With iso_direction 1 or 2 the edge follows a
// line of constant first or second parameter, and *iso supplies that value and receives the
// adjusted one; with 0 the edge's own curve is used and *iso is left alone.
int fix_iso_edge_vertices(gco_data* slots, int32_t surface, int32_t edge_row, int32_t iso_direction, double* iso,
                          const char* label, const edge_gap_row* edges, int32_t edge_count,
                          vertex_gap_row* vertex_rows, int32_t vertex_count) {
    const int k = iso_direction;
    if (!edges || edge_row < 0 || edge_row >= edge_count || !vertex_rows || !iso || k < 0 || k > 2) return -1;
    if (!label) label = "";
    const edge_gap_row& row = edges[edge_row];
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t edge_curve = edge->curvid;
    const int32_t end_rows[2] = {row.start_vertex_row, row.end_vertex_row};
    // Both ends are checked before anything is moved, and the later steps dereference these
    // vertices without testing them again.
    for (int32_t r : end_rows)
        if (r < 0 || r >= vertex_count || !slot_object<gco_vertex>(slots, vertex_rows[r].vertex, GCO_VERTEX))
            return -1;
    double d = *iso;
    const int held = k == 1 ? 0 : 1;

    // Step 1: the range of a surface of revolution (its generator ends on
    // the axis pulled onto it).
    bool have_range = false;
    double range[4] = {0, 0, 0, 0};
    // The range is used only to snap free ends in step 5, so failing to get it does not stop the
    // work.
    if (gco_srevolution* srev = slot_object<gco_srevolution>(slots, surface, GCO_SREVOLUTION)) {
        int32_t on_axis = 0, periodic[2] = {0, 0};
        if (srevolution_param_range(srev, 1e-5, &on_axis, periodic, range) == 0) have_range = true;
        else if (fix_solid_debug == 1) log_debug("Error in degenerate srev processing for surface %d\n", surface);
    }

    // Step 2: both ends on the surface; an end on a seam or a pole takes the
    // iso value when that is the same point.
    double uv[2][2], rec[2][9];
    for (int e = 0; e < 2; ++e) {
        const gco_vertex* v = slot_object<gco_vertex>(slots, vertex_rows[end_rows[e]].vertex, GCO_VERTEX);
        if (project_point_to_gco_surface(v->org, slots, surface, 1e-10, 0, 0, rec[e], uv[e]) != 0) return -1;
        // Guards the mean taken in step 4. On a seam with iso value 0, one end may project to
        // 6.2832 and the other to 0, and their mean would put the line at 3.1416. If the surface
        // at 0 is within 1e-4 of the foot, 0 is used instead.
        if (k > 0 && std::fabs(uv[e][held] - d) > 0.01) {
            double q[2] = {uv[e][0], uv[e][1]}, r2[9];
            q[held] = d;
            if (eval_gco_surface_derivs(slots, surface, 1, q, r2) == 0 && sq_gap(r2, rec[e]) <= 1e-8) {
                uv[e][0] = q[0];
                uv[e][1] = q[1];
                for (int i = 0; i < 9; ++i) rec[e][i] = r2[i];
            }
        }
    }

    // Step 3: classify the ends.
    EndClass cls[2];
    for (int e = 0; e < 2; ++e) {
        const vertex_gap_row& vr = vertex_rows[end_rows[e]];
        if (vr.ctype == 2) {
            cls[e] = EndClass::kFixed;
            continue;
        }
        // Only ctype 1 and 2 restrain an end; every other value is handled as free.
        if (vr.ctype != 1) {
            cls[e] = EndClass::kFree;
            continue;
        }
        // An end already on one curve starts as fixed and becomes a crossing only if the angle
        // test succeeds, so a failed projection or a vanishing tangent leaves it in place.
        cls[e] = EndClass::kFixed;
        const gco_vertex* v = slot_object<gco_vertex>(slots, vr.vertex, GCO_VERTEX);
        double foot[3], t = 0, dist = 0, ct[6];
        if (project_point_to_gco_curve(slots, vr.set_curve, v->org, foot, &t, &dist) != 0) continue;
        if (eval_gco_curve_derivs(slots, vr.set_curve, 1, &t, 0, ct) != 0) continue;
        const double* T = ct + 3;
        const double tt = dot(T, T);
        if (k > 0) {
            // With the first parameter held, the line runs along the second, so its direction is
            // the second partial; otherwise it is the first.
            const double* I = k == 1 ? rec[0] + 6 : rec[0] + 3;
            const double ii = dot(I, I);
            // The cosine limit of 0.9 is about 26 degrees. Curves meeting at 30 degrees (0.87)
            // count as crossing; at 20 degrees (0.94) they are too nearly parallel for a stable
            // intersection and the end stays fixed.
            if (ii > 1e-8 && tt > 1e-9 && std::fabs(dot(I, T)) / std::sqrt(ii * tt) < 0.9) cls[e] = EndClass::kCrossing;
        } else {
            double f2[3], t2 = 0, d2 = 0, et[6];
            if (project_point_to_gco_curve(slots, edge_curve, v->org, f2, &t2, &d2) != 0) continue;
            if (eval_gco_curve_derivs(slots, edge_curve, 1, &t2, 0, et) != 0) continue;
            const double ee = dot(et + 3, et + 3);
            if (ee > 1e-6 && tt > 1e-6 && std::fabs(dot(et + 3, T)) / std::sqrt(ee * tt) < 0.9)
                cls[e] = EndClass::kCrossing;
        }
    }

    // Step 4: the iso value.
    if (k > 0) {
        // A single fixed end dictates the value, since the other can move to it; otherwise the
        // mean is used. With p0 = 1.0 and p1 = 1.2, d is 1.0 if only the first end is fixed and
        // 1.1 if neither is. Two fixed ends that disagree also get the mean, and this is merely
        // logged.
        const double p0 = uv[0][held], p1 = uv[1][held];
        const bool f0 = cls[0] == EndClass::kFixed, f1 = cls[1] == EndClass::kFixed;
        if (f0 != f1) d = f0 ? p0 : p1;
        else d = 0.5 * (p0 + p1);
        if (f0 && f1 && std::fabs(p0 - p1) > 1e-4 && fix_solid_debug == 1)
            log_error("Vertex error - over constrained vertices\n");
    }

    // Step 5: place the ends.
    int status = 0;
    for (int e = 0; e < 2; ++e) {
        vertex_gap_row& vr = vertex_rows[end_rows[e]];
        gco_vertex* v = slot_object<gco_vertex>(slots, vr.vertex, GCO_VERTEX);
        if (k > 0) uv[e][held] = d;
        double S[9];
        if (eval_gco_surface_derivs(slots, surface, 1, uv[e], S) != 0) {
            status = -1;
            continue;
        }
        const double before[3] = {v->org[0], v->org[1], v->org[2]};
        if (cls[e] == EndClass::kCrossing) {
            double X[3] = {v->org[0], v->org[1], v->org[2]}, t = 0;
            const int32_t ct = slot_entity_type(slots, vr.set_curve);
            void* c = slots[vr.set_curve].entity;
            if (k > 0) {
                double q[2] = {uv[e][0], uv[e][1]};
                // A failure here returns at once: the first end may already have been moved, and
                // *iso has not been updated.
                if (!c || curve_iso_line_intersection(c, ct, slots, surface, k, q, X, 1e-10, &t) != 0) return -1;
            } else {
                const int32_t et = slot_entity_type(slots, edge_curve);
                void* ec = slots[edge_curve].entity;
                // The intersection works on a copy, so if it fails X still holds the vertex's
                // present position.
                double Y[3] = {X[0], X[1], X[2]};
                if (c && ec && intersect_curves_near_point(c, ct, ec, et, Y, 1e-10, &t) == 0)
                    for (int i = 0; i < 3; ++i) X[i] = Y[i];
            }
            if (fix_solid_debug == 1)
                log_debug("%s vertex %d constrained to %d and %d\n", label, vr.vertex, vr.set_curve, edge_curve);
            for (int i = 0; i < 3; ++i) v->org[i] = X[i];
            vr.ctype = 3;
            vr.set_curve2 = edge_curve;
            vr.set_end2 = e;
        } else if (cls[e] == EndClass::kFixed) {
            if (fix_solid_debug == 1 && k > 0) {
                bool off = false;
                for (int i = 0; i < 3; ++i) off = off || std::fabs(S[i] - v->org[i]) > 1e-9;
                if (off)
                    log_debug("%s fixed vertex %d error %.10f %.10f %.10f\n", label, vr.vertex, S[0] - v->org[0],
                              S[1] - v->org[1], S[2] - v->org[2]);
                else
                    log_debug("%s fixed vertex %d on curves %d, %d\n", label, vr.vertex, vr.set_curve, edge_curve);
            }
            // A fixed end on one curve is recorded as held by this edge too, without being moved.
            // One with ctype 2 keeps its row as it is.
            if (k > 0 && vr.ctype < 2) {
                vr.ctype = 3;
                vr.set_curve2 = edge_curve;
                vr.set_end2 = e;
            }
            continue;
        } else {
            double X[3];
            if (k > 0) {
                const int other = 1 - held;
                // Snapping to the range limits within 1e-5 puts an end that belongs on the
                // generator's end exactly there: with a limit of 2.0, a foot at 1.999995 becomes
                // 2.0.
                if (have_range) {
                    const double lo = range[other], hi = range[other + 2];
                    if (std::fabs(uv[e][other] - lo) <= 1e-5) uv[e][other] = lo;
                    else if (std::fabs(uv[e][other] - hi) <= 1e-5) uv[e][other] = hi;
                }
                if (eval_gco_surface(slots, surface, 1, uv[e], X) != 0) {
                    status = -1;
                    continue;
                }
            } else {
                // Without an iso line the vertex goes first to the edge curve and from there to
                // the surface, so the final position lies on the surface.
                double foot[3], t = 0, dist = 0, r2[9], q[2];
                if (project_point_to_gco_curve(slots, edge_curve, v->org, foot, &t, &dist) != 0 ||
                    project_point_to_gco_surface(foot, slots, surface, 1e-10, 0, 0, r2, q) != 0) {
                    status = -1;
                    continue;
                }
                for (int i = 0; i < 3; ++i) X[i] = r2[i];
            }
            if (fix_solid_debug == 1) log_debug("%s vertex %d constrained to %d\n", label, vr.vertex, edge_curve);
            for (int i = 0; i < 3; ++i) v->org[i] = X[i];
            // The row now names this edge's curve, so a later call for another edge at this vertex
            // can slide it along that curve to a crossing.
            vr.ctype = 1;
            vr.set_curve = edge_curve;
            vr.set_end = e;
        }
        trace_shift(label, vr.vertex, before, v->org);
    }
    // The adjusted value is handed back even when status is -1, because evaluation failures in
    // step 5 skip just the end concerned.
    if (k > 0) *iso = d;
    return status;
}
