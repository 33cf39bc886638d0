/*
 * Pulls a psurface's corners and the end vertices of its side edges onto the side targets by
 * repeated closest-point projection. The corner pass works on a plain array of points and touches
 * neither vertices nor rows. The vertex pass writes straight into the vertex objects and records
 * in the shared vertex rows which curve holds each one, so the result for a later side depends on
 * the sides handled before it: a free vertex goes to ctype 1 on its first side and to ctype 3 on a
 * second side with another curve. Both passes lean on local solves that start from the present
 * position, so the input has to lie near the solution already.
 */
#include "repair/fixups/psurface_corner_constraints.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/curve_object.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/intersection_massage.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_normal.h"
#include "math/vector_math.h"

namespace {

double distance3(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(dot3(d, d));
}

// The sides meeting at each corner in the order they are handled, and the
// trace label of each.
struct corner_sides {
    int first, second;
    const char* first_label;
    const char* second_label;
};
// Row k belongs to corner k of the corners array, and the side numbers are 1-based, so users
// subtract 1 before indexing the side table. The order within a row decides which neighbour is
// passed as surface a to the pair intersection; the labels serve the trace only.
constexpr corner_sides kCornerSides[4] = {
    {3, 1, "02", "10"},   // A
    {3, 2, "20", "13"},   // B
    {4, 1, "03", "10"},   // C
    {2, 4, "01", "13"},   // D
};

// Nearest point of corner on a target by its type. 1 accepted, 0 not
// accepted, -1 unsupported type.
int corner_foot(void* target, int32_t type, const double corner[3], double foot[3], double* dist) {
    double t = 0;
    switch (type) {
        case GCO_CONIC:
            // For a conic or a string the foot counts whenever the projection succeeds; no check
            // on t is made here, unlike for the pcurve below.
            return project_point_on_conic(static_cast<gco_conic*>(target), corner, foot, &t, dist) == 0 ? 1 : 0;
        case GCO_STRING:
            return project_point_on_string(static_cast<gco_string*>(target), corner, foot, &t, dist) == 0 ? 1 : 0;
        case GCO_PCURVE: {
            auto* pc = static_cast<gco_pcurve*>(target);
            if (pcurve_closest_param(pc, corner, foot, &t, dist) != 0) return 0;
            double s = 0, e = 0;
            if (get_pcurve_extents(pc, &s, &e) != 0) return 0;
            // The margin scales with the parameter range: extents 0 to 2 give m = 0.1, so a foot
            // at t = 2.08 is accepted and one at 2.15 is not.
            const double m = 0.05 * (e - s);
            return (t >= s - m && t <= e + m) ? 1 : 0;
        }
        default:
            // Kept apart from 0 because the caller treats the two differently: 0 merely drops this
            // target for the corner, -1 ends the whole corner pass.
            return -1;
    }
}

gco_vertex* vertex_of_row(gco_data* slots, const vertex_gap_row* rows, int32_t count, int32_t r) {
    // The index test covers rows that carry no vertex row number, such as -1. Callers may index
    // vertex_rows with r only once this has returned a vertex.
    if (!rows || r < 0 || r >= count) return nullptr;
    return slot_object<gco_vertex>(slots, rows[r].vertex, GCO_VERTEX);
}

// Projection of P onto surface: the foot in G and the distance; uv in and
// out (use_start as given). 0 or -1.
int foot_on_surface(gco_data* slots, int32_t surface, const double P[3], double tol, int32_t use_start,
                    double record[9], double uv[2], double* dist) {
    if (project_point_to_gco_surface(P, slots, surface, tol, use_start, 0, record, uv) != 0) return -1;
    // The first three doubles of record are the foot; the two triples after it are the surface
    // vectors whose cross product gives the normal.
    if (dist) *dist = distance3(P, record);
    return 0;
}

// Point and first derivative (6 doubles) of a curve object at a native
// parameter.
int eval_object_derivs(void* curve, int32_t type, double t, double out[6]) {
    // The evaluator reads curves through slots, while a target is a bare object. A local slot
    // array wraps it, and the object takes index 0 of that view.
    curve_object_slot view;
    make_curve_object_slot(type, curve, &view);
    return eval_gco_curve_derivs(&view.slot, 0, 1, &t, 0, out);
}

}  // namespace

// The test is on the parameter alone, with the range taken from the curve's own type.
int param_near_curve_end(void* curve, int32_t type, const double point[3], double param) {
    (void)point;
    double s = 0, e = 0;
    if (type == GCO_CONIC && curve) {
        const auto* c = static_cast<const gco_conic*>(curve);
        s = c->start_angle;
        e = c->end_angle;
    } else if (type == GCO_PCURVE && curve) {
        if (get_pcurve_extents(static_cast<const gco_pcurve*>(curve), &s, &e) != 0) return -1;
    } else if (type == GCO_STRING) {
        return (std::fabs(param) < 0.001 || std::fabs(param - 1.0) < 0.001) ? 0 : -1;
    } else {
        // A conic or pcurve type with a null curve also ends up here and so counts as near an end.
        return 0;
    }
    // A conic running from 0 to 2 gives m = 0.2, so parameters between -0.2 and 0.2 or between 1.8
    // and 2.2 pass. The comparison is strict, so a range of zero length lets nothing pass.
    const double m = 0.1 * (e - s);
    return (std::fabs(param - s) < m || std::fabs(param - e) < m) ? 0 : -1;
}

int point_to_surface_pair_intersection(gco_data* slots, int32_t a, int32_t b, double tol, double point[3]) {
    if (!point) return -1;
    double ra[9], rb[9], uva[2] = {0, 0}, uvb[2] = {0, 0};
    if (project_point_to_gco_surface(point, slots, a, 0.01 * tol, 0, 0, ra, uva) != 0) return -1;
    // The second projection starts from the foot on a rather than from point, which ties the two
    // feet, and thus the two normals, to one neighbourhood.
    if (project_point_to_gco_surface(ra, slots, b, 0.01 * tol, 0, 0, rb, uvb) != 0) return -1;
    double na[3], nb[3];
    // Where the two surface vectors give no unit normal, for instance at a degenerate point, the
    // normal is evaluated from the uv of the foot instead; only when both ways fail is the pair
    // given up.
    if (unit_cross_product(ra + 3, ra + 6, na, tol) != 0 && eval_surface_normal_uv(slots, a, uva, na) != 0)
        return -1;
    if (unit_cross_product(rb + 3, rb + 6, nb, tol) != 0 && eval_surface_normal_uv(slots, b, uvb, nb) != 0)
        return -1;
    const double cross[3] = {na[1] * nb[2] - na[2] * nb[1], na[2] * nb[0] - na[0] * nb[2],
                             na[0] * nb[1] - na[1] * nb[0]};
    // Surfaces crossing at less than about ten degrees give no usable line.
    if (!(std::sqrt(dot3(cross, cross)) >= 0.17)) return -1;
    // The solve runs on a copy, so that a failure leaves the caller's point as it was.
    double X[3] = {point[0], point[1], point[2]};
    if (edge_point_to_intersection(slots, a, b, tol, X, na, nb, uva, uvb, 1) != 0) return -1;
    point[0] = X[0];
    point[1] = X[1];
    point[2] = X[2];
    return 0;
}

int fix_psurf_corner_constraints(gco_data* slots, const int32_t fixed[4], void* const targets[4],
                                 const int32_t target_types[4], const int32_t neighbours[4], double corners[12],
                                 double gap_tol) {
    if (!fixed || !targets || !target_types || !neighbours || !corners) return -1;
    // Both feet of a corner are measured from its incoming position, and the corner is written
    // only after both sides are done, so the order of the two sides does not shift the feet.
    for (int k = 0; k < 4; ++k) {
        double* corner = corners + 3 * k;
        const corner_sides& cs = kCornerSides[k];
        const int sides[2] = {cs.first, cs.second};
        const char* labels[2] = {cs.first_label, cs.second_label};
        double feet[2][3];
        bool accepted[2] = {false, false};
        for (int j = 0; j < 2; ++j) {
            const int i = sides[j] - 1;
            // Only the value 1 marks a side as taking part. The target and its type are not looked
            // at for other values, so those entries need not be filled.
            if (fixed[i] != 1) continue;
            double dist = 0;
            const int r = corner_foot(targets[i], target_types[i], corner, feet[j], &dist);
            if (r < 0) return -1;
            accepted[j] = r == 1;
            if (accepted[j] && dist > 0.005 && fix_solid_tracing())
                log_info("Unfixed corner - in psurf corner fix point %s dist %f\n     at %f %f %f\n", labels[j], dist,
                         feet[j][0], feet[j][1], feet[j][2]);
        }
        if (accepted[0] && accepted[1]) {
            double mid[3];
            for (int c = 0; c < 3; ++c) mid[c] = 0.5 * (feet[0][c] + feet[1][c]);
            double P[3] = {mid[0], mid[1], mid[2]};
            // The tolerance shrinks twice on the way down: with gap_tol 0.01 the intersection gets
            // 0.001 and the projections inside it 0.00001.
            if (point_to_surface_pair_intersection(slots, neighbours[cs.first - 1], neighbours[cs.second - 1],
                                                   0.1 * gap_tol, P) != 0) {
                P[0] = mid[0];
                P[1] = mid[1];
                P[2] = mid[2];
                if (fix_solid_tracing()) log_info("Parallel constraint surfs corner intersection calc\n");
            }
            for (int c = 0; c < 3; ++c) corner[c] = P[c];
        } else if (accepted[0]) {
            for (int c = 0; c < 3; ++c) corner[c] = feet[0][c];
        } else if (accepted[1]) {
            for (int c = 0; c < 3; ++c) corner[c] = feet[1][c];
        }
    }
    return 0;
}

int fix_psurf_edge_vertex_constraints(gco_data* slots, const edge_gap_row& row, vertex_gap_row* vertex_rows,
                                      int32_t vertex_count, void** target, int32_t* target_type,
                                      int32_t neighbour, double gap_tol) {
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge || !target || !*target || !target_type) return -1;
    // The edge's curve id is the identity under which this side holds a vertex. It is compared
    // with set_curve and stored in the row, whereas the parameters stored beside it are measured
    // on the target object.
    const int32_t c = edge->curvid;
    void* t = *target;
    const int32_t tt = *target_type;
    const int32_t vrows[2] = {row.start_vertex_row, row.end_vertex_row};
    for (int e = 0; e < 2; ++e) {
        gco_vertex* vx = vertex_of_row(slots, vertex_rows, vertex_count, vrows[e]);
        if (!vx) return -1;
        vertex_gap_row& vr = vertex_rows[vrows[e]];
        // P points into the vertex object itself, so each assignment through it moves the vertex
        // for everything that uses it, including later sides.
        double* P = vx->org;
        double rec[9], uv[2] = {0, 0}, dn = 0;
        // Measured before anything moves, and not refreshed afterwards. With gap_tol 0.01 a
        // distance of 0.004 gives 0 and a distance of exactly 0.01 gives -1; a NaN distance gives
        // -1 too. The early returns below hand this value back, so a 0 from them does not mean
        // that the vertex was placed.
        const int off = (foot_on_surface(slots, neighbour, P, gap_tol, 0, rec, uv, &dn) != 0 || !(dn < gap_tol)) ? -1 : 0;
        if (vr.ctype == 0) {
            double F[3], u = 0, d = 0;
            if (closest_point_on_curve_by_type(t, tt, P, F, &u, &d) != 0) {
                if (fix_solid_tracing()) log_debug("psurf vertex fix error in pt-curve calc\n");
                return off;
            }
            if (d > 0.001 && fix_solid_tracing()) log_debug("psurf vertex fix offset warning %f\n", d);
            // Written as a negated comparison so that a NaN distance is refused as well. The row
            // is still untouched here, so the vertex stays free for another side.
            if (!(d <= 0.1)) return off;
            if (fix_solid_tracing()) log_debug("fix psurf free vertex orig %.9f %.9f %.9f\n", P[0], P[1], P[2]);
            P[0] = F[0];
            P[1] = F[1];
            P[2] = F[2];
            if (fix_solid_tracing()) log_debug("vert %5d           fixed %.9f %.9f %.9f\n", vr.vertex, F[0], F[1], F[2]);
            vr.ctype = 1;
            vr.set_curve = c;
            vr.set_end = u;
            continue;
        }
        // A vertex already held by this same curve skips this branch and falls to the check at the
        // end, so handling the same side twice does not register its curve a second time.
        if (vr.ctype == 1 && vr.set_curve != c) {
            const int32_t c1 = vr.set_curve;
            double F[3], u = 0, d = 0;
            if (closest_point_on_curve_by_type(t, tt, P, F, &u, &d) != 0) {
                if (fix_solid_tracing()) log_debug("psurf vertex fix error in pt-curve\n");
                return off;
            }
            // The vertex already lies on the target within tolerance, so the second curve is only
            // recorded and the position that the first side gave it is kept.
            if (d < gap_tol) {
                vr.ctype = 3;
                vr.set_curve2 = c;
                vr.set_end2 = u;
                continue;
            }
            double w = 0, Qf[3], dq = 0;
            if (project_point_to_gco_curve(slots, c1, P, Qf, &w, &dq) != 0) {
                // The end of the holding curve's own range that set_end names
                // (a parameter of c1, so c1's range rather than c's).
                double s = 0, en = 0;
                if (get_gco_curve_extents(slots, c1, &s, &en) != 0) {
                    if (fix_solid_tracing()) log_debug("psurf vertex fix deriv calcs error\n");
                    return off;
                }
                w = vr.set_end > 0.5 ? en : s;
            }
            double td[6], cd[6];
            if (eval_object_derivs(t, tt, u, td) != 0 || eval_gco_curve_derivs(slots, c1, 1, &w, 0, cd) != 0) {
                if (fix_solid_tracing()) log_debug("psurf vertex fix deriv calcs error\n");
                return off;
            }
            for (int i = 0; i < 3; ++i) F[i] = td[i];
            const double* T2 = td + 3;
            // From here on Q and T1 are point and tangent of the holding curve at w, and F is the
            // point on the target. The loop changes w, and the vertex finally goes to Q, so it
            // stays on the curve that held it first.
            double Q[3] = {cd[0], cd[1], cd[2]}, T1[3] = {cd[3], cd[4], cd[5]};
            // Mode 1 crosses the holding curve with the neighbour surface, mode 0 crosses it with
            // the target curve, and mode 3 accepts the present foot. The surface comes first; it
            // is usable only if the curve's tangent has a component of at least 0.1 along the
            // surface normal, since a curve running nearly within the surface has no well-defined
            // crossing. T1 is not normalised, so that limit depends on the curve's
            // parametrisation.
            int mode = -1;
            double k = 0, G[3] = {0, 0, 0}, guv[2] = {0, 0}, grec[9], n[3];
            if (foot_on_surface(slots, neighbour, Q, gap_tol, 0, grec, guv, nullptr) == 0 &&
                unit_cross_product(grec + 3, grec + 6, n, gap_tol) == 0 && std::fabs(dot3(T1, n)) >= 0.1) {
                mode = 1;
                k = dot3(T1, n) * dot3(T1, n);
                for (int i = 0; i < 3; ++i) G[i] = grec[i];
            } else {
                const double l1 = std::sqrt(dot3(T1, T1)), l2 = std::sqrt(dot3(T2, T2));
                // The absolute cosine between the tangents. A zero tangent counts as parallel,
                // which also avoids dividing by zero. The limit below lets mode 0 run for cosines
                // up to 0.9, an angle of roughly 26 degrees or more.
                const double along = (l1 > 0 && l2 > 0) ? std::fabs(dot3(T1, T2)) / (l1 * l2) : 1.0;
                if (std::fabs(1.0 - along) >= 0.1) {
                    mode = 0;
                    void* c1_object = slots[c1].entity;
                    const int32_t c1_type = slot_entity_type(slots, c1);
                    double X[3] = {F[0], F[1], F[2]}, p = 0;
                    // The crossing only improves the start of the iteration. If it is not found, w
                    // and Q keep the projected values and the loop works from there.
                    if (c1_object && intersect_curves_near_point(c1_object, c1_type, t, tt, X, gap_tol, &p) == 0) {
                        F[0] = X[0];
                        F[1] = X[1];
                        F[2] = X[2];
                        w = p;
                        if (eval_gco_curve_derivs(slots, c1, 1, &w, 0, cd) == 0) {
                            for (int i = 0; i < 3; ++i) {
                                Q[i] = cd[i];
                                T1[i] = cd[3 + i];
                            }
                        }
                    }
                } else {
                    // With nearly parallel curves there is no crossing to solve for, so the foot
                    // on the holding curve is taken only if the vertex already lies on the
                    // neighbour surface and its target parameter is near an end of the target.
                    if (off != 0) {
                        if (fix_solid_tracing()) log_debug("fix psurf type 1 vertex %d poor solution\n", vr.vertex);
                        return off;
                    }
                    if (param_near_curve_end(t, tt, F, u) != 0) return off;
                    mode = 3;
                }
            }
            bool converged = false;
            // Mode 1 tests before it steps, so it has to arrive within four steps; mode 0 tests
            // after each step and can use all five.
            for (int it = 0; it < 5 && !converged; ++it) {
                if (mode == 3) {
                    converged = true;
                    break;
                }
                if (mode == 1) {
                    const double D[3] = {G[0] - Q[0], G[1] - Q[1], G[2] - Q[2]};
                    const double en = dot3(D, T1);
                    const double l1 = std::sqrt(dot3(T1, T1));
                    if (l1 > 0 && std::fabs(en) / l1 < gap_tol) {
                        converged = true;
                        break;
                    }
                    if (!(k > 0)) break;
                    // A Newton step towards the tangent plane at G, with k kept from the first
                    // evaluation. For T1 = (1, 0, 2), n = (0, 0, 1) and a gap of 0.1 along n, en
                    // is 0.2 and k is 4, so w grows by 0.05 and Q rises by 0.05 * 2 = 0.1.
                    w += en / k;
                    if (eval_gco_curve_derivs(slots, c1, 1, &w, 0, cd) != 0) {
                        if (fix_solid_tracing()) log_debug("psurf vertex fix deriv calc error\n");
                        return off;
                    }
                    for (int i = 0; i < 3; ++i) {
                        Q[i] = cd[i];
                        T1[i] = cd[3 + i];
                    }
                    // The uv of the previous foot serves as the start value, as Q has moved only a
                    // little along the curve.
                    if (foot_on_surface(slots, neighbour, Q, gap_tol, 1, grec, guv, nullptr) != 0) {
                        if (fix_solid_tracing()) log_debug("psurf vertex fix surf-curve error\n");
                        return off;
                    }
                    for (int i = 0; i < 3; ++i) G[i] = grec[i];
                } else {
                    const double D[3] = {F[0] - Q[0], F[1] - Q[1], F[2] - Q[2]};
                    const double l2 = dot3(T1, T1);
                    if (!(l2 > 0)) break;
                    // Moves w by the part of the gap that lies along the tangent: T1 = (2, 0, 0)
                    // and D = (0.1, 0.3, 0) give 0.2 / 4 = 0.05, which shifts Q by 0.1 in x. The
                    // new foot on the target then refreshes both F and u.
                    w += dot3(D, T1) / l2;
                    if (eval_gco_curve_derivs(slots, c1, 1, &w, 0, cd) != 0) {
                        if (fix_solid_tracing()) log_debug("psurf vertex fix deriv calc error\n");
                        return off;
                    }
                    for (int i = 0; i < 3; ++i) {
                        Q[i] = cd[i];
                        T1[i] = cd[3 + i];
                    }
                    if (closest_point_on_curve_by_type(t, tt, Q, F, &u, &d) != 0) {
                        if (fix_solid_tracing()) log_debug("psurf vertex fix pt-curve error\n");
                        return off;
                    }
                    if (d < gap_tol) converged = true;
                }
            }
            if (!converged) {
                if (off != 0 && fix_solid_tracing()) log_debug("fix psurf type 1 vertex %d unconverged\n", vr.vertex);
                // An unconverged vertex keeps its position and its ctype 1, and the loop goes on
                // to the other end; the return value does not report it.
                continue;
            }
            // The sum of absolute changes only decides whether the move is traced; the assignment
            // below takes place either way.
            const double moved = std::fabs(Q[0] - P[0]) + std::fabs(Q[1] - P[1]) + std::fabs(Q[2] - P[2]);
            if (moved > 1e-9 && fix_solid_tracing()) log_debug("fix psurf type 1 vertex orig %.9f %.9f %.9f\n", P[0], P[1], P[2]);
            P[0] = Q[0];
            P[1] = Q[1];
            P[2] = Q[2];
            if (moved > 1e-9 && fix_solid_tracing())
                log_debug("vert %5d           fixed %.9f %.9f %.9f\n", vr.vertex, P[0], P[1], P[2]);
            vr.ctype = 3;
            vr.set_curve2 = c;
            vr.set_end2 = u;
            continue;
        }
        // Held by this side's own curve, by a point constraint or by two
        // curves: nothing moves.
        if (off == 0) {
            // A pure check for the trace: a vertex off the target is reported only when its foot
            // is also away from the target's ends. Neither the vertex nor its row changes.
            double F[3], u = 0, d = 0;
            if (closest_point_on_curve_by_type(t, tt, P, F, &u, &d) != 0)
                log_debug("fix psurf edge fail for vertex %d curve %d\n", vr.vertex, c);
            else if (d > gap_tol && param_near_curve_end(t, tt, P, u) != 0 && fix_solid_tracing())
                log_debug("fix psurf edge fail for vertex %d curve %d\n", vr.vertex, c);
        } else if (fix_solid_tracing()) {
            log_debug("fix psurf type %d required vertex %d move\n", vr.ctype, vr.vertex);
        }
    }
    return 0;
}
