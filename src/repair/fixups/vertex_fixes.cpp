/*
 * Moves vertices, the surfaces around them and edge curves so that they meet within tolerance. One
 * group finds a better vertex position by repeated local cuts: tangent planes of three surfaces,
 * or a curve's tangent against a tangent plane. Another leaves the vertex alone and bends or
 * rotates a psurface onto it, and a further routine refits an edge curve between its end vertices.
 * The rest are selectors that read the vertex, edge and face gap rows and choose what the fixes
 * work on. Rows refer to each other by index, and a negative or too large index is skipped or
 * refused before use.
 */
#include "repair/fixups/vertex_fixes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>
#include <utility>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/face_topology.h"
#include "geometry/intersection_massage.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_inversion.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/psurface_sides.h"

namespace {

// Squared distance, so limits compared with it are squared too: 1e-18 stands for a distance of
// 1e-9.
double squared(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

}  // namespace

// Newton-style search for the common point: each round projects P onto the three surfaces,
// replaces each surface by the tangent plane at its foot and takes the cut of those planes as the
// next P. The point is written only on success, whereas distances, when given, are filled as soon
// as one round of projections has succeeded, even if the result is then refused with -1.
int fix_vertex_three_surfaces(gco_data* slots, const int32_t surfaces[3], double point[3], double distances[3],
                              double tol) {
    if (!surfaces || !point) return -1;
    double P[3] = {point[0], point[1], point[2]};
    double uv[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    double feet[3][3];
    bool have_feet = false, converged = false;
    // Plane triples need a single cut. The planes x = 1, y = 2 and z = 3 give (1, 2, 3) in the
    // first round, and iterating again could not improve on it.
    const bool all_planes = slot_entity_type(slots, surfaces[0]) == GCO_PLANE &&
                            slot_entity_type(slots, surfaces[1]) == GCO_PLANE &&
                            slot_entity_type(slots, surfaces[2]) == GCO_PLANE;
    for (int round = 0; round < 50 && !converged; ++round) {
        double N[3][3], rec[9];
        bool failed = false;
        for (int s = 0; s < 3 && !failed; ++s) {
            // Round 0 projects without a start value; later rounds pass 1 and reuse uv[s] from the
            // round before, so each surface must keep its own uv pair. The cross product of the
            // two derivatives in rec gives the normal and fails where they are parallel or vanish.
            if (project_point_to_gco_surface(P, slots, surfaces[s], 1e-9, round > 0 ? 1 : 0, 0, rec, uv[s]) != 0 ||
                unit_cross_product(rec + 3, rec + 6, N[s], 1e-9) != 0) {
                failed = true;
                break;
            }
            for (int k = 0; k < 3; ++k) feet[s][k] = rec[k];
        }
        // A failure after the first round does not discard the work: P keeps the last cut, and the
        // distance test at the end decides whether it is good enough.
        if (failed) break;
        have_feet = true;
        double X[3];
        if (intersect_three_planes(feet[0], N[0], feet[1], N[1], feet[2], N[2], X) == 0) {
            const double move = squared(X, P);
            for (int k = 0; k < 3; ++k) P[k] = X[k];
            if (move < 1e-18) converged = true;
            if (all_planes && !converged) {
                // Three planes are their own tangent planes: the cut is the
                // common point, and the next round's feet are the point's
                // projections onto them.
                for (int s = 0; s < 3; ++s) {
                    const double d[3] = {P[0] - feet[s][0], P[1] - feet[s][1], P[2] - feet[s][2]};
                    // h is the signed height of the new P over plane s. With P = (0, 0, 5), a foot
                    // at (0, 0, 2) and normal (0, 0, 1), h is 3 and the foot moves to P - 3N.
                    // Without this the distances would be measured to the feet of the old point.
                    const double h = d[0] * N[s][0] + d[1] * N[s][1] + d[2] * N[s][2];
                    for (int k = 0; k < 3; ++k) feet[s][k] = P[k] - h * N[s][k];
                }
                converged = true;
            }
        } else {
            // Tangent planes that cannot be cut: the point stands when it
            // already lies on all three surfaces.
            converged = squared(P, feet[0]) <= tol * tol && squared(P, feet[1]) <= tol * tol &&
                        squared(P, feet[2]) <= tol * tol;
            break;
        }
    }
    if (!have_feet) return -1;
    double dist[3];
    for (int s = 0; s < 3; ++s) dist[s] = std::sqrt(squared(P, feet[s]));
    if (distances)
        for (int s = 0; s < 3; ++s) distances[s] = dist[s];
    // Running out of rounds is not a failure in itself: the point is still accepted when it lies
    // within tol of all three feet.
    if (!converged && (dist[0] > tol || dist[1] > tol || dist[2] > tol)) return -1;
    for (int k = 0; k < 3; ++k) point[k] = P[k];
    return 0;
}

int fix_vertex_three_surfaces_default(gco_data* slots, const int32_t surfaces[3], double point[3]) {
    return fix_vertex_three_surfaces(slots, surfaces, point, nullptr, 1e-9);
}

// Pulls one corner of the patch onto the point and lets the shift fade out over the neighbouring
// control points, so that the surface bends near that corner only. Corners 1 and 2 are the ends of
// the first row, 3 and 4 those of the last row.
void move_psurf_corner_to_point(gco_data* slots, int32_t surface, const double point[3], int32_t corner) {
    gco_psurface* s = slot_object<gco_psurface>(slots, surface, GCO_PSURFACE);
    if (!s || !point || corner < 1 || corner > 4 || !s->rows || s->ncols < 1 || s->nrows < 1) return;
    double corners[12];
    if (psurface_corner_points(s, corners) != 0) return;
    // If another corner is nearer to the point than the named one, nothing is changed, since the
    // pull would drag the named corner past it. A tie still goes ahead.
    const double own = squared(point, corners + 3 * (corner - 1));
    for (int c = 0; c < 4; ++c)
        if (squared(point, corners + 3 * c) < own) return;
    const double* Q = corners + 3 * (corner - 1);
    const double D[3] = {point[0] - Q[0], point[1] - Q[1], point[2] - Q[2]};
    const int nc = s->ncols, nr = s->nrows;
    // drow and dcol point from the corner into the net, so the same shifts serve all four corners.
    const int row0 = corner <= 2 ? 0 : nr - 1, col0 = (corner == 1 || corner == 3) ? 0 : nc - 1;
    const int drow = row0 == 0 ? 1 : -1, dcol = col0 == 0 ? 1 : -1;
    auto shift = [&](int r, int c, double f) {
        double* p = s->rows[r] + 4 * c;
        for (int k = 0; k < 3; ++k) p[k] += f * D[k];
    };
    // The size checks keep the opposite side still. With five columns and a shift of 0.4, the
    // corner moves 0.4, its neighbours in the row 0.2 and 0.1, and the last two columns stay. With
    // three or fewer columns only the corner moves along that row.
    shift(row0, col0, 1.0);
    if (nc > 3) shift(row0, col0 + dcol, 0.5);
    if (nc > 4) shift(row0, col0 + 2 * dcol, 0.25);
    if (nr > 3) shift(row0 + drow, col0, 0.5);
    if (nr > 4) shift(row0 + 2 * drow, col0, 0.25);
    if (nc > 3 && nr > 3) shift(row0 + drow, col0 + dcol, 0.5);
    // Cached knot lines would still follow the net as it was before the shift, so they have to go
    // after the points change.
    free_knot_line_cache(&s->knot_lines);
}

// Tries to replace the curve by an iso line first. Failing that, it turns the curve into a pcurve,
// trims it, pins its ends to the edge's vertices and hands copies of its data to the massage step,
// whose status it returns.
int refit_edge_curve_to_intersection(gco_data* slots, double tol, const edge_gap_row& row,
                                     const vertex_gap_row* vertex_rows, int32_t vertex_count) {
    if (replace_edge_by_iso_line(slots, tol, row, vertex_rows, vertex_count) == 0) return 0;
    gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t id = edge->curvid;
    const int32_t type = slot_entity_type(slots, id);
    gco_pcurve* pc = nullptr;
    if (type == GCO_CONIC) {
        // The old conic is freed only after the conversion has produced a curve, so a failed
        // conversion leaves the slot intact.
        if (conic_to_nurbs_pcurve(static_cast<gco_conic*>(slots[id].entity), &pc) != 0 || !pc) return -1;
        gco_conic* old = static_cast<gco_conic*>(slots[id].entity);
        free_conic(&old);
    } else if (type == GCO_STRING) {
        if (string_to_pcurve(static_cast<gco_string*>(slots[id].entity), &pc) != 0 || !pc) return -1;
        gco_string* old = static_cast<gco_string*>(slots[id].entity);
        free_string(&old);
    } else if (type == GCO_PCURVE) {
        pc = static_cast<gco_pcurve*>(slots[id].entity);
    } else {
        return -1;
    }
    // Entity and header type must change together, because lookups elsewhere go by the type. From
    // here on the slot holds a pcurve even when a later step returns -1.
    slots[id].entity = pc;
    slots[id].header->entity_type = GCO_PCURVE;
    if (trim_pcurve(&pc) != 0 || !pc) {
        // Trimming works through the pointer and may change it, so the slot takes the new value on
        // failure as well as on success.
        slots[id].entity = pc;
        return -1;
    }
    slots[id].entity = pc;
    const gco_vertex* v0 = slot_object<gco_vertex>(slots, edge->vertid[0], GCO_VERTEX);
    const gco_vertex* v1 = slot_object<gco_vertex>(slots, edge->vertid[1], GCO_VERTEX);
    const int n = pc->npoints, p = pc->degree;
    if (!v0 || !v1 || n < 2 || p < 1 || !pc->points || !pc->knots) return -1;
    // The knot vector is stored without the extra knot at each end: a cubic with 4 points has 4 +
    // 3 - 1 = 6 knots, not 8. Both the buffer size and the copy rely on this.
    const int nk = n + p - 1;
    double* points = static_cast<double*>(std::malloc(sizeof(double) * 3 * n));
    double* weights = static_cast<double*>(std::malloc(sizeof(double) * n));
    double* knots = static_cast<double*>(std::malloc(sizeof(double) * nk));
    if (!points || !weights || !knots) {
        std::free(points);
        std::free(weights);
        std::free(knots);
        return -1;
    }
    int rational = 0;
    for (int i = 0; i < n; ++i) {
        // Control points are stored relative to the origin. The copies are absolute, so the vertex
        // positions can be put in directly below.
        for (int k = 0; k < 3; ++k) points[3 * i + k] = pc->points[4 * i + k] + pc->origin[k];
        weights[i] = pc->points[4 * i + 3];
        // Equal weights cancel out, whatever their common value, so the curve counts as rational
        // only when some weight differs from the first by more than 1e-7.
        if (std::fabs(weights[i] - weights[0]) > 1e-7) rational = 1;
    }
    for (int k = 0; k < 3; ++k) {
        points[k] = v0->org[k];
        points[3 * (n - 1) + k] = v1->org[k];
    }
    std::memcpy(knots, pc->knots, sizeof(double) * nk);
    const int status = massage_point_to_intersection(slots, row.surface_a, -1, pc, tol, n, p, knots, points, weights,
                                                     rational, 0);
    std::free(points);
    std::free(weights);
    std::free(knots);
    return status;
}

namespace {

double vdot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool valid_row(int32_t r, int32_t n) { return r >= 0 && r < n; }

const gco_vertex* row_vertex(gco_data* slots, const vertex_gap_row* rows, int32_t count, int32_t r) {
    if (!rows || !valid_row(r, count)) return nullptr;
    return slot_object<gco_vertex>(slots, rows[r].vertex, GCO_VERTEX);
}

}  // namespace

// Rotates the face's whole psurface about a pivot so that it swings towards the vertex at
// list[count - 1], then recurses for the entry before it. With count 3, the first call fits
// list[2]; the second fits list[1] while turning about list[2], which therefore stays on the
// surface; the third only logs, as a rotation about one point cannot hold two fixed vertices.
void fix_vertex_multi_surface(gco_data* slots, const face_edge_rows* faces, int32_t face_count, int32_t face_row,
                              int32_t count, int32_t depth, const int32_t* list, const vertex_gap_row* vertex_rows,
                              int32_t vertex_count) {
    if (!faces || !list || !valid_row(face_row, face_count) || count < 1) return;
    const gco_face* face = slot_object<gco_face>(slots, faces[face_row].face, GCO_FACE);
    if (!face) return;
    gco_psurface* S = slot_object<gco_psurface>(slots, face->surfid, GCO_PSURFACE);
    const gco_vertex* vertex = row_vertex(slots, vertex_rows, vertex_count, list[count - 1]);
    if (!S || !vertex) return;
    const double* P = vertex->org;
    double corners[12], box[4];
    bool have = false;
    if (face_uv_bounds(face, box) == 0) {
        // The corners of the face's own uv box, in the order (min, min), (max, min), (min, max),
        // (max, max). The corners of the full patch are used when the box or the evaluation is not
        // available.
        const double uv[8] = {box[0], box[1], box[2], box[1], box[0], box[3], box[2], box[3]};
        have = eval_psurface_points(S, 4, uv, corners) == 0;
    }
    if (!have && psurface_corner_points(S, corners) != 0) return;
    double rec[9], uv[2] = {0, 0};
    if (project_point_to_psurface(P, S, 1e-9, 0, 0, rec, uv) != 0) return;
    double F[3] = {rec[0], rec[1], rec[2]};
    if (std::sqrt(squared(F, P)) < 1e-9) return;
    double n[3] = {F[0] - P[0], F[1] - P[1], F[2] - P[2]};
    if (normalise_vector(n) != 0) return;
    double pivot[3];
    if (depth == 0) {
        // The corner farthest from the vertex gives the longest lever, so closing the same gap
        // takes the smallest angle.
        int far = 0;
        for (int c = 1; c < 4; ++c)
            if (squared(corners + 3 * c, P) > squared(corners + 3 * far, P)) far = c;
        for (int k = 0; k < 3; ++k) pivot[k] = corners[3 * far + k];
    } else if (depth == 1) {
        // The recursive call has lowered count by one, so list[count] is the vertex fitted just
        // before. It is in range only at depth 1 or more.
        const gco_vertex* fixed = row_vertex(slots, vertex_rows, vertex_count, list[count]);
        if (!fixed) return;
        for (int k = 0; k < 3; ++k) pivot[k] = fixed->org[k];
    } else {
        if (fix_solid_debug == 1) log_debug("Multiple fixed vertex situation - solution not available\n");
        return;
    }
    double e1[3] = {P[0] - pivot[0], P[1] - pivot[1], P[2] - pivot[2]};
    const double L = std::sqrt(vdot3(e1, e1));
    if (L < 1e-9) return;
    for (int k = 0; k < 3; ++k) e1[k] /= L;
    double e2[3], e3[3];
    // e1 runs from the pivot to the vertex and e2 lies in the plane of e1 and the gap direction;
    // e3, normal to both, becomes the rotation axis. When the gap runs along e1 no axis exists and
    // the surface is left unchanged.
    if (unit_cross_product(e1, n, e3, 1e-9) != 0 || unit_cross_product(e3, e1, e2, 1e-9) != 0) return;
    double X[3] = {F[0], F[1], F[2]};
    for (int it = 0; it < 5; ++it) {
        const double E[3] = {F[0] - pivot[0], F[1] - pivot[1], F[2] - pivot[2]};
        // E in the frame of the pivot: K is its length within the e1-e2 plane and H its height
        // along the axis. A rotation about e3 alters neither, which is why the loop looks for a
        // surface point with K equal to L and H equal to 0.
        const double a = vdot3(e1, E), b = vdot3(e2, E), K = std::sqrt(a * a + b * b), H = vdot3(e3, E);
        if (K < 1e-9) return;
        for (int k = 0; k < 3; ++k) X[k] = pivot[k] + E[k] * L / K - e1[k] * H;
        if (std::fabs(L - K) < 1e-9 && std::fabs(H) < 1e-9) break;
        if (project_point_to_psurface(X, S, 1e-9, 1, 0, rec, uv) != 0) return;
        for (int k = 0; k < 3; ++k) F[k] = rec[k];
    }
    const double XP[3] = {X[0] - pivot[0], X[1] - pivot[1], X[2] - pivot[2]};
    // phi is the angle of X from e1. Subtracting it from every control point's angle turns X's
    // direction onto e1, towards the vertex: with phi at 2 degrees, a point at 30 degrees goes to
    // 28.
    const double phi = std::atan2(vdot3(e2, XP), vdot3(e1, XP));
    for (int r = 0; r < S->nrows; ++r)
        for (int c = 0; c < S->ncols; ++c) {
            double* q = S->rows[r] + 4 * c;
            const double Q[3] = {q[0] + S->origin[0] - pivot[0], q[1] + S->origin[1] - pivot[1],
                                 q[2] + S->origin[2] - pivot[2]};
            const double x = vdot3(e1, Q), y = vdot3(e2, Q), z = vdot3(e3, Q), W = std::sqrt(x * x + y * y);
            // W is the distance from the axis. A point on the axis has no angle and does not move,
            // so atan2 is bypassed there. The weights are left alone, as a rigid rotation does not
            // affect them.
            const double angle = W <= 1e-11 ? 0.0 : std::atan2(y, x) - phi;
            for (int k = 0; k < 3; ++k)
                q[k] = pivot[k] + e1[k] * W * std::cos(angle) + e2[k] * W * std::sin(angle) + e3[k] * z - S->origin[k];
        }
    free_knot_line_cache(&S->knot_lines);
    if (count >= 2)
        fix_vertex_multi_surface(slots, faces, face_count, face_row, count - 1, depth + 1, list, vertex_rows,
                                 vertex_count);
}

// Lists the psurfaces at a vertex that can move freely: the vertex is not at one of their corners
// (positions 1 to 4), and each edge row of the vertex that borders them has continuity 2. A
// surface with no such edge row qualifies too. out needs room for one entry per surface slot of
// the vertex.
int32_t collect_free_psurfs_at_vertex(gco_data* slots, int32_t vertex_row, const vertex_gap_row* vertex_rows,
                                      int32_t vertex_count, const edge_gap_row* edges, int32_t edge_count,
                                      int32_t* out) {
    if (!vertex_rows || !valid_row(vertex_row, vertex_count) || !out) return 0;
    const vertex_gap_row& vr = vertex_rows[vertex_row];
    if (!vr.surfaces || !vr.positions) return 0;
    int32_t n = 0;
    for (int32_t s = 0; s < vr.surface_count && s < vr.slots; ++s) {
        const int32_t id = vr.surfaces[s];
        if (!slot_object<gco_psurface>(slots, id, GCO_PSURFACE)) continue;
        const int32_t pos = vr.positions[s];
        if (pos >= 1 && pos <= 4) continue;
        bool all_sharp = true;
        for (int32_t e = 0; e < vr.surface_count && e < vr.slots && vr.edge_rows; ++e) {
            const int32_t r = vr.edge_rows[e];
            if (!edges || !valid_row(r, edge_count)) continue;
            if ((edges[r].surface_a == id || edges[r].surface_b == id) && edges[r].continuity != 2) all_sharp = false;
        }
        if (all_sharp) out[n++] = id;
    }
    return n;
}

// Lists the other vertices of the face where more than three surfaces meet, in the order in which
// its edges reach them. out needs room for up to two entries per edge row.
int32_t collect_multi_surface_vertices_of_face(int32_t vertex_row, int32_t face_row, const vertex_gap_row* vertex_rows,
                                               int32_t vertex_count, const edge_gap_row* edges, int32_t edge_count,
                                               const face_edge_rows* faces, int32_t face_count, int32_t* out) {
    if (!faces || !valid_row(face_row, face_count) || !out || !edges || !vertex_rows) return 0;
    const face_edge_rows& f = faces[face_row];
    int32_t n = 0;
    for (int32_t i = 0; i < f.count && f.rows; ++i) {
        const int32_t r = f.rows[i];
        if (!valid_row(r, edge_count)) continue;
        const int32_t ends[2] = {edges[r].start_vertex_row, edges[r].end_vertex_row};
        for (int32_t v : ends) {
            if (v == vertex_row || !valid_row(v, vertex_count) || vertex_rows[v].surface_count <= 3) continue;
            bool listed = false;
            // Neighbouring edges share an end vertex, so most vertices turn up twice; the search
            // keeps each of them once.
            for (int32_t k = 0; k < n && !listed; ++k) listed = out[k] == v;
            if (!listed) out[n++] = v;
        }
    }
    return n;
}

namespace {

// A smooth-edge curve C on surface S1 and the far surface S2 of a sharp
// edge at the vertex.
struct Org2Pair {
    int32_t s1 = -1, s2 = -1, curve = -1;
};

// Pairs each edge of continuity other than 2 with each edge of continuity 2 that shares a surface
// with it. If the first lies between surfaces 5 and 6 and the second between 6 and 9, the pair is
// s1 = 6, s2 = 9 and the first edge's curve.
std::vector<Org2Pair> org2_pairs(gco_data* slots, const vertex_gap_row& vr, const edge_gap_row* edges,
                                 int32_t edge_count) {
    std::vector<Org2Pair> out;
    const int32_t n = vr.edge_rows ? std::min(vr.surface_count, vr.slots) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = vr.edge_rows[i];
        if (!valid_row(p, edge_count) || edges[p].continuity == 2) continue;
        const gco_edge* pe = slot_object<gco_edge>(slots, edges[p].edge, GCO_EDGE);
        if (!pe) continue;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t q = vr.edge_rows[j];
            if (!valid_row(q, edge_count) || edges[q].continuity != 2) continue;
            const int32_t ps[2] = {edges[p].surface_a, edges[p].surface_b};
            const int32_t qs[2] = {edges[q].surface_a, edges[q].surface_b};
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    if (ps[a] >= 0 && ps[a] == qs[b]) {
                        Org2Pair c;
                        c.s1 = ps[a];
                        c.s2 = qs[1 - b];
                        c.curve = pe->curvid;
                        if (c.s2 >= 0) out.push_back(c);
                    }
        }
    }
    return out;
}

// Measures how squarely the curve meets s2, as |N . T|: 1 when it pierces the surface at a right
// angle, 0 when it runs along it and the cut is badly defined. Failures also give 0, so such a
// pair never displaces another.
double org2_quality(gco_data* slots, const Org2Pair& c, const double P[3]) {
    double rec[9], uv[2] = {0, 0}, N[3], foot[3], t = 0, d = 0, ct[6];
    if (project_point_to_gco_surface(P, slots, c.s2, 1e-8, 0, 0, rec, uv) != 0 ||
        unit_cross_product(rec + 3, rec + 6, N, 1e-8) != 0)
        return 0;
    if (project_point_on_curve_entity(slots, c.curve, P, 1e-8, foot, &t, &d) != 0 ||
        eval_gco_curve_derivs(slots, c.curve, 1, &t, 0, ct) != 0)
        return 0;
    double T[3] = {ct[3], ct[4], ct[5]};
    if (normalise_vector(T) != 0) return 0;
    return std::fabs(vdot3(N, T));
}

// One round from P: X, and the gap |F1 - F2|^2. false on any failure.
bool org2_round(gco_data* slots, const Org2Pair& c, const double P[3], bool fresh, double uv1[2], double uv2[2],
                double X[3], double* gap) {
    double r2[9], r1[9], N2[3], foot[3], t = 0, d = 0, ct[6];
    if (project_point_to_gco_surface(P, slots, c.s2, 1e-8, fresh ? 0 : 1, 0, r2, uv2) != 0 ||
        unit_cross_product(r2 + 3, r2 + 6, N2, 1e-8) != 0)
        return false;
    if (project_point_on_curve_entity(slots, c.curve, P, 1e-8, foot, &t, &d) != 0 ||
        eval_gco_curve_derivs(slots, c.curve, 1, &t, 0, ct) != 0)
        return false;
    double T[3] = {ct[3], ct[4], ct[5]};
    if (normalise_vector(T) != 0) return false;
    if (project_point_to_gco_surface(P, slots, c.s1, 1e-8, fresh ? 0 : 1, 0, r1, uv1) != 0) return false;
    if (line_plane_intersect(r1, T, r2, N2, X) != 0) return false;
    *gap = squared(r1, r2);
    return true;
}

}  // namespace

// Moves the vertex to where the curve direction on s1 meets s2, using the pair with the best
// crossing angle. The vertex is written only at the end, so the damped retry starts from the
// original position.
int fix_vertex_org2(gco_data* slots, int32_t vertex_row, const vertex_gap_row* vertex_rows, int32_t vertex_count,
                    const edge_gap_row* edges, int32_t edge_count, double tol) {
    if (!vertex_rows || !valid_row(vertex_row, vertex_count) || !edges) return -1;
    const vertex_gap_row& vr = vertex_rows[vertex_row];
    gco_vertex* v = slot_object<gco_vertex>(slots, vr.vertex, GCO_VERTEX);
    if (!v) return -1;
    const std::vector<Org2Pair> pairs = org2_pairs(slots, vr, edges, edge_count);
    if (pairs.empty()) return -1;
    Org2Pair best = pairs[0];
    // A single pair has no rival, so its quality is not computed.
    double best_q = pairs.size() > 1 ? org2_quality(slots, best, v->org) : 0;
    for (size_t i = 1; i < pairs.size(); ++i) {
        const double q = org2_quality(slots, pairs[i], v->org);
        if (q > best_q) {
            best = pairs[i];
            best_q = q;
        }
    }
    double P[3] = {v->org[0], v->org[1], v->org[2]}, uv1[2] = {0, 0}, uv2[2] = {0, 0}, gap = 0;
    bool converged = false, first_failed = false;
    for (int it = 0; it < 50; ++it) {
        double X[3];
        if (!org2_round(slots, best, P, it == 0, uv1, uv2, X, &gap)) {
            first_failed = it == 0;
            break;
        }
        const double move = squared(X, P);
        for (int k = 0; k < 3; ++k) P[k] = X[k];
        if (move < 1e-16) {
            converged = true;
            break;
        }
    }
    if (first_failed) return -1;
    // The gap is a squared distance: 0.01 * tol * tol lets an unfinished search pass when the two
    // feet lie within a tenth of tol of each other.
    if (!converged && gap > 0.01 * tol * tol)
        return fix_vertex_org2_retry(slots, vertex_row, vertex_rows, vertex_count, edges, edge_count, tol);
    if (fix_solid_debug == 1) log_debug("fix_vertex_org2 vertex %d fixed\n", vr.vertex);
    for (int k = 0; k < 3; ++k) v->org[k] = P[k];
    return 0;
}

// The same iteration with step control, for cases where the plain one does not settle. It works on
// the first pair rather than the best one and needs at least three surfaces at the vertex. Any
// failed round gives -1 with the vertex unchanged.
int fix_vertex_org2_retry(gco_data* slots, int32_t vertex_row, const vertex_gap_row* vertex_rows,
                          int32_t vertex_count, const edge_gap_row* edges, int32_t edge_count, double tol) {
    if (!vertex_rows || !valid_row(vertex_row, vertex_count) || !edges) return -1;
    const vertex_gap_row& vr = vertex_rows[vertex_row];
    gco_vertex* v = slot_object<gco_vertex>(slots, vr.vertex, GCO_VERTEX);
    if (!v || vr.surface_count < 3) return -1;
    const std::vector<Org2Pair> pairs = org2_pairs(slots, vr, edges, edge_count);
    if (pairs.empty()) return -1;
    const Org2Pair c = pairs[0];
    double T0 = 10000 * tol, P[3] = {v->org[0], v->org[1], v->org[2]}, previous[3] = {P[0], P[1], P[2]};
    double step[3] = {0, 0, 0}, move2 = 1e300, uv1[2] = {0, 0}, uv2[2] = {0, 0};
    int damped = 0;
    bool converged = false;
    for (int it = 0; it < 50; ++it) {
        double X[3], w = 0;
        if (!org2_round(slots, c, P, it == 0, uv1, uv2, X, &w)) return -1;
        // w tells how good the current P is, that is, the result of the step before. The first
        // round is accepted whatever its gap; after that T0 holds the gap at previous, and a step
        // counts only if it did not make the gap larger.
        if (it == 0 || w <= T0) {
            for (int k = 0; k < 3; ++k) {
                previous[k] = P[k];
                P[k] = X[k];
                step[k] = X[k] - previous[k];
            }
            T0 = w;
            move2 = squared(X, previous);
            damped = 0;
        } else {
            // The last step made things worse, so a fifth of it is tried from the same start: a
            // step of 1.0 becomes 0.2, then 0.04, until the gap is no larger than T0.
            for (int k = 0; k < 3; ++k) {
                step[k] *= 0.2;
                P[k] = previous[k] + step[k];
            }
            ++damped;
            // After five cuts in a row, if the feet at previous are already within half of tol, P
            // goes back to that point.
            if (damped > 4 && T0 < 0.25 * tol * tol)
                for (int k = 0; k < 3; ++k) P[k] = previous[k];
        }
        // move2 changes only with an accepted step, so a shortened step cannot pass for
        // convergence by being small.
        if (move2 < 1e-16) {
            converged = true;
            break;
        }
    }
    if (!converged && move2 > 0.01 * tol * tol) return -1;
    if (fix_solid_debug == 1) log_debug("fix_vertex_org2_retry vertex %d fixed to %f\n", vr.vertex, std::sqrt(T0));
    for (int k = 0; k < 3; ++k) v->org[k] = P[k];
    return 0;
}

// Puts first the psurface whose side is covered more fully by the edge. form_a must describe
// *first and form_b *second on entry; the row itself is not swapped. Forms outside 1 to 4 leave
// the order as it is.
void order_psurf_pair_by_coverage(gco_data* slots, const edge_gap_row& row, int32_t* first, int32_t* second) {
    if (!first || !second) return;
    if (row.form_a <= 0 || row.form_a > 4 || row.form_b <= 0 || row.form_b > 4) return;
    const gco_psurface* a = slot_object<gco_psurface>(slots, *first, GCO_PSURFACE);
    const gco_psurface* b = slot_object<gco_psurface>(slots, *second, GCO_PSURFACE);
    // A psurface goes ahead of anything that is not one. With no psurface at all, the order stays.
    if (!a) {
        if (b) std::swap(*first, *second);
        return;
    }
    if (!b) return;
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    const gco_vertex* v0 = edge ? slot_object<gco_vertex>(slots, edge->vertid[0], GCO_VERTEX) : nullptr;
    const gco_vertex* v1 = edge ? slot_object<gco_vertex>(slots, edge->vertid[1], GCO_VERTEX) : nullptr;
    auto coverage = [&](const gco_psurface* s, int form) {
        if (!v0 || !v1) return 2.0;
        gco_pcurve* iso = nullptr;
        // Forms 1 and 2 are the sides at value 0 and 1 in direction 1, forms 3 and 4 the same in
        // direction 2.
        const int32_t direction = form <= 2 ? 1 : 2;
        const double value = (form == 2 || form == 4) ? 1.0 : 0.0;
        if (psurface_iso_curve(s, direction, value, 1, &iso) != 0 || !iso) return 2.0;
        double foot[3], t0 = 0, t1 = 0, d = 0, ratio = 2.0;
        if (project_point_on_pcurve(iso, v0->org, 1e-8, foot, &t0, &d) == 0 &&
            project_point_on_pcurve(iso, v1->org, 1e-8, foot, &t1, &d) == 0) {
            // The share of the side between the feet of the two vertices: extents 0 to 1 with feet
            // at 0.25 and 0.75 give 0.5. A span of 1e-5 or less is not divided by and keeps the
            // ratio 2.0, the value for a side that cannot be measured.
            const double span = iso->extents[1] - iso->extents[0];
            if (std::fabs(span) > 1e-5) ratio = std::fabs(t1 - t0) / std::fabs(span);
        }
        free_pcurve(&iso);
        return ratio;
    };
    // Only a strictly larger coverage swaps the pair, so equal sides, or two that cannot be
    // measured, keep the caller's order.
    if (coverage(b, row.form_b) > coverage(a, row.form_a)) std::swap(*first, *second);
}
