// Edge split at iso-line crossings, with the end snap of crossings near the
// curve ends, the period shift of split seam pieces and the tests for pieces
// that collapse to one surface point.
#include "repair/iso_edge_split.h"

#include "repair/slot_snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "geometry/topology_lists.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_moves.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_param_range.h"
#include "geometry/uv_curve_inversion.h"

// With value 1 two cases change: a crossing at a curve end is still split off when the sliver
// beside it collapses to one surface point, and a collapsed piece gives up its edge instead of
// having the edge's geometry curve cut.
int degenerate_face_split_flag = 0;
// Number of completed edge splits after which split_face_edge_at_params fails on purpose and rolls
// back; 0 fails the first one, and a negative value turns this off. Entries without an edge are
// not counted.
int split_face_edge_fail_after = -1;

namespace {

gco_face* face_at(gco_data* slots, int32_t id) { return slot_object<gco_face>(slots, id, GCO_FACE); }

// Ids of 0 and below mean that an entry has no edge, so they give null without a slot lookup.
gco_edge* edge_at(gco_data* slots, int32_t id) { return id > 0 ? slot_object<gco_edge>(slots, id, GCO_EDGE) : nullptr; }

// The face's loop entries; 0 when its loop data cannot be read.
int32_t face_entry_total(const gco_face* f) { return std::max(face_entry_count(f), 0); }

// First entry index of loop L, and the loop that holds entry k.
int32_t loop_first_entry(const gco_face* f, int32_t L) {
    int32_t n = 0;
    for (int32_t i = 0; i < L; ++i) n += f->nedges[i];
    return n;
}
// Walks the running entry total: with loops of 4 and 3 entries, k = 5 passes the first loop (5 >=
// 4) and lands in loop 1. An index past the last entry gives -1.
int32_t loop_of_entry(const gco_face* f, int32_t k) {
    int32_t n = 0;
    for (int32_t i = 0; i < f->ndom; ++i) {
        if (k < n + f->nedges[i]) return i;
        n += f->nedges[i];
    }
    return -1;
}

double distance3(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Keeps the part of the curve from t to its present end. That end is read before the extents are
// overwritten, because trim_nurbs_pcurve takes both limits from the curve itself. The holder is
// passed on so that the caller's pointer follows the trimmed curve.
int trim_pcurve_start(gco_pcurve** holder, double t) {
    gco_pcurve* c = *holder;
    double s = 0, e = 0;
    if (get_pcurve_extents(c, &s, &e) != 0) return -1;
    c->trim_flag = 1;
    c->extents[0] = t;
    c->extents[1] = e;
    return trim_nurbs_pcurve(holder);
}
int trim_pcurve_end(gco_pcurve** holder, double t) {
    gco_pcurve* c = *holder;
    double s = 0, e = 0;
    if (get_pcurve_extents(c, &s, &e) != 0) return -1;
    c->trim_flag = 1;
    c->extents[0] = s;
    c->extents[1] = t;
    return trim_nurbs_pcurve(holder);
}

}  // namespace

// Converts a string's parameter from spans to a fraction of the whole: 3 on a string of 4 spans
// becomes 0.75. Other entity types keep their parameter and return 0, so callers can apply this to
// any projection result.
int curve_param_as_range_param(gco_data* slots, int32_t curve_id, double* param) {
    if (!param) return -1;
    if (slot_entity_type(slots, curve_id) != GCO_STRING) return 0;
    const auto* string = static_cast<const gco_string*>(slots[curve_id].entity);
    // The split cuts a string's first section only: a string of more
    // sections cannot be split at one parameter.
    const int32_t spans = gco_string_spans(slots, curve_id);
    if (!string || string->num_sections != 1 || spans < 1) return -1;
    *param /= spans;
    return 0;
}

// Parameter tolerance of one millionth of the knot span, used as the width of a curve end. Without
// knots the span count stands in: 7 points of degree 3 give 4e-6. An unusable curve gives 0, which
// leaves only exact equality as "at the end".
double pcurve_knot_scale(const gco_pcurve* curve) {
    if (!curve || curve->npoints < 1 || curve->degree < 1) return 0.0;
    if (!curve->knots) return 1e-6 * (curve->npoints - curve->degree);
    return 1e-6 * (curve->knots[curve->npoints - 1] - curve->knots[0]);
}

int set_pcurve_end_pole(gco_pcurve** holder, int32_t end, const double point[3]) {
    if (end != 0 && end != 1) return -1;
    return set_pcurve_end_point(holder, point, end);
}

// Samples the section at five equal steps, ends included (0, 0.5, 1, 1.5, 2 for the range 0 to 2),
// and compares the surface points with the first one. Returns 1 when all lie within tol, 0 when
// one does not, -1 when an evaluation fails.
int pcurve_section_degenerate(gco_data* slots, int32_t surface_id, const gco_pcurve* curve, double t0, double t1,
                              double tol) {
    double params[5], uv3[15], uv[10], xyz[15];
    for (int i = 0; i < 5; ++i) params[i] = t0 + i * (t1 - t0) / 4.0;
    if (eval_pcurve(curve, 5, params, 0, uv3) != 0) return -1;
    // The curve evaluation gives three doubles per point, while the surface evaluation takes
    // packed (u, v) pairs.
    for (int i = 0; i < 5; ++i) {
        uv[2 * i] = uv3[3 * i];
        uv[2 * i + 1] = uv3[3 * i + 1];
    }
    if (eval_gco_surface(slots, surface_id, 5, uv, xyz) != 0) return -1;
    // The far end is tested first, since it usually settles the matter. The inner samples are
    // still needed: a section that runs round and returns to its start has equal ends without
    // being a point.
    for (int i = 4; i >= 1; --i)
        if (distance3(xyz + 3 * i, xyz) > tol) return 0;
    return 1;
}

int pcurve_degenerate_on_surface(gco_data* slots, int32_t surface_id, const gco_pcurve* curve, double tol) {
    double s = 0, e = 0;
    if (get_pcurve_extents(curve, &s, &e) != 0) return -1;
    return pcurve_section_degenerate(slots, surface_id, curve, s, e, tol);
}

// Moves the pieces at k and k + 1 by one period when they lie wholly outside the surface's range
// in a closed direction. The two are judged separately, because after a split only one of them may
// be outside. A surface closed in neither direction needs nothing.
int shift_split_pieces_into_period(gco_data* slots, int32_t face_id, int32_t k) {
    gco_face* f = face_at(slots, face_id);
    int32_t uc = 0, vc = 0;
    double range[4] = {0, 0, 0, 0};
    if (!f || check_surface_closed(slots, f->surfid, &uc, &vc, range) != 0) {
        log_error("Error in check for closed surface for edge split\n");
        return -1;
    }
    if (!uc && !vc) return 0;
    const int32_t total = face_entry_total(f);
    for (int32_t piece = k; piece <= k + 1 && piece < total; ++piece) {
        gco_pcurve* c = f->curvelist[piece];
        if (!c || !c->points) continue;
        for (int dir = 0; dir < 2; ++dir) {
            if ((dir == 0 && !uc) || (dir == 1 && !vc)) continue;
            // The range holds both lower limits first, then both upper ones, hence dir and dir +
            // 2. One control point inside by more than the margin keeps the piece where it is. For
            // a range 0 to 10 the margin is 2.5e-5: a piece with points from -3 to 0 moves by +10,
            // while one lying on the seam within the margin is neither below nor above and stays.
            const double a = range[dir], b = range[dir + 2];
            const double m = 2.5e-6 * (b - a);
            bool inside = false, below = false, above = false;
            for (int32_t i = 0; i < c->npoints; ++i) {
                const double q = c->points[4 * i + dir] + c->origin[dir];
                if (q > a + m && q < b - m) {
                    inside = true;
                    break;
                }
                if (q < a - m) below = true;
                if (q > b + m) above = true;
            }
            if (inside) continue;
            double shift = 0.0;
            if (below) shift = b - a;
            else if (above) shift = -(b - a);
            if (shift == 0.0) continue;
            // The control points are relative to the origin, which stays as it is, so shifting
            // them alone moves the curve by exactly one period. The stored samples belong to the
            // old position and are dropped.
            for (int32_t i = 0; i < c->npoints; ++i) c->points[4 * i + dir] += shift;
            free_pcurve_data(&c->samples);
        }
    }
    return 0;
}

// Decides what becomes of a crossing at t on the entry's (u, v) curve and at c on the edge's
// geometry curve: 1 to split there, 0 when it counts as a curve end and has been settled by moving
// the ends to P, -1 on failure. Inside, r = 2 means undecided until distances in space are
// compared. h is the distance from the surface point to the geometry curve.
int check_edge_split_param(gco_data* slots, int32_t face_id, int32_t loop, int32_t entry, double t,
                           int32_t curve_id, double c, double h, const double P[3]) {
    gco_face* f = face_at(slots, face_id);
    if (!f || loop < 0 || loop >= f->ndom || !f->curvelist[entry]) return -1;
    int r = 1;
    double s3 = 0, e3 = 0, near_end = 0;
    const bool has_curve = curve_id >= 0;
    if (has_curve) {
        // A type 6 slot holds a gco_pcurve, so its ends can be judged by knot tolerance: within
        // one tolerance is the end, within a hundred is undecided. Other curve types only get a
        // range check here and are judged by the (u, v) curve below.
        if (slot_entity_type(slots, curve_id) == 6) {
            auto* gc = static_cast<gco_pcurve*>(slots[curve_id].entity);
            const double d3 = pcurve_knot_scale(gc);
            if (get_pcurve_extents(gc, &s3, &e3) != 0) return -1;
            if (std::fabs(c - s3) <= d3 || std::fabs(c - e3) <= d3) {
                r = 0;
            } else if (std::fabs(c - s3) <= 100 * d3) {
                r = 2;
                near_end = s3;
            } else if (std::fabs(c - e3) <= 100 * d3) {
                r = 2;
                near_end = e3;
            }
            if (c < s3 - d3 || c > e3 + d3) return -1;
        } else {
            if (get_gco_curve_extents(slots, curve_id, &s3, &e3) != 0) return -1;
            if (c < s3 || c > e3) return -1;
        }
    }
    gco_pcurve* uvc = f->curvelist[entry];
    double s2 = 0, e2 = 0;
    if (get_pcurve_extents(uvc, &s2, &e2) != 0) return -1;
    const double d2 = pcurve_knot_scale(uvc);
    const int32_t dir = f->direction[entry];
    // The (u, v) curve is judged after the geometry curve and can override it: the inner band
    // forces 0, and the outer band reopens the question even if r was already 0. Since a reversed
    // entry runs against its edge, its start corresponds to the geometry curve's end e3. Without a
    // geometry curve the outer band has nothing to measure and the crossing stays a split.
    if (std::fabs(t - s2) <= d2 || std::fabs(t - e2) <= d2) {
        r = 0;
    } else if (std::fabs(t - s2) <= 100 * d2) {
        near_end = dir > 0 ? s3 : e3;
        if (has_curve) r = 2;
    } else if (std::fabs(t - e2) <= 100 * d2) {
        near_end = dir <= 0 ? s3 : e3;
        if (has_curve) r = 2;
    }
    if (r == 2) {
        double pts[6];
        const double prm[2] = {near_end, c};
        // A string's range parameters are fractions of its length in points.
        const int32_t flag = slot_entity_type(slots, curve_id) == GCO_STRING ? 1 : 0;
        if (eval_gco_curve(slots, curve_id, 2, prm, flag, pts) != 0) return -1;
        // A crossing nearer to the end than about twice the mismatch h cannot be told from that
        // end. With h = 0.001, a distance of 0.002 gives 0 and 0.003 gives 1. With h = 0 the test
        // always chooses the split.
        r = distance3(pts, pts + 3) >= 2.2 * h ? 1 : 0;
    }
    // A crossing about to be snapped may bound a section that is long in (u, v) but a single point
    // on the surface. Snapping would trim that section away, so the split is kept for it. The
    // tolerance is 0.01 divided by the unit scale, for example 10 at a scale of 0.001, and plain
    // 0.01 for scales up to 1e-4.
    if (degenerate_face_split_flag == 1 && r == 0) {
        const double unit = run_unit_scale();
        const double tau = unit <= 1e-4 ? 0.01 : 0.01 / unit;
        // nearer_start refers to the edge's direction, not the entry's. For direction -1 and c
        // near s3, the section to test is therefore the tail of the (u, v) curve, from t to e2. A
        // failed evaluation counts as not collapsed.
        bool nearer_start;
        if (has_curve) nearer_start = std::fabs(c - e3) > std::fabs(c - s3);
        else nearer_start = (dir > 0) == (std::fabs(t - s2) < std::fabs(t - e2));
        double a, b;
        if (nearer_start) {
            if (dir > 0) { a = s2; b = t; } else { a = t; b = e2; }
        } else {
            if (dir >= 0) { a = t; b = e2; } else { a = s2; b = t; }
        }
        if (b > a && pcurve_section_degenerate(slots, f->surfid, uvc, a, b, tau) == 1) return 1;
    }
    if (r != 0) return r;

    // End snap: the entry's curve and its neighbour's end at P.
    const int32_t L0 = loop_first_entry(f, loop);
    const int32_t n = f->nedges[loop];
    const int32_t local = entry - L0;
    // The nearer end is snapped, the far end on a tie. Trimming is skipped when t is already
    // within tolerance of the end, where only a sliver would be cut; the end point is set to P in
    // either case.
    if (std::fabs(t - e2) > std::fabs(t - s2)) {
        // The loop is cyclic, so the first entry's predecessor is the last: with 4 entries, local
        // 0 gives 3. In a loop of one entry the neighbour is the entry itself and is skipped.
        const int32_t nb = L0 + (local + n - 1) % n;
        if (std::fabs(t - s2) > d2 && trim_pcurve_start(&f->curvelist[entry], t) != 0) return -1;
        set_pcurve_end_pole(&f->curvelist[entry], 0, P);
        gco_pcurve* nc = f->curvelist[nb];
        if (nc && nb != entry) {
            double sn = 0, en = 0, foot[3], q = 0, dist = 0;
            const double dn = pcurve_knot_scale(nc);
            if (get_pcurve_extents(nc, &sn, &en) == 0 &&
                project_point_on_pcurve(nc, P, 0.01 * dn, foot, &q, &dist) == 0) {
                // The neighbour is cut back to the foot of P only when that foot is clearly near
                // the joining end: on a range of 0 to 1, q = 0.95 trims (0.05 < 0.095) but q = 0.9
                // does not. Otherwise a stray projection could remove much of the curve. Its end
                // point goes to P regardless, so that the loop stays joined.
                if (std::fabs(q - en) > dn && std::fabs(q - en) < 0.1 * std::fabs(q - sn))
                    trim_pcurve_end(&f->curvelist[nb], q);
            }
            set_pcurve_end_pole(&f->curvelist[nb], 1, P);
        }
    } else {
        // Mirror case at the end of the entry: the successor is cut at its start, and the last
        // entry wraps round to the first.
        const int32_t nb = L0 + (local + 1) % n;
        if (std::fabs(t - e2) > d2 && trim_pcurve_end(&f->curvelist[entry], t) != 0) return -1;
        set_pcurve_end_pole(&f->curvelist[entry], 1, P);
        gco_pcurve* nc = f->curvelist[nb];
        if (nc && nb != entry) {
            double sn = 0, en = 0, foot[3], q = 0, dist = 0;
            const double dn = pcurve_knot_scale(nc);
            if (get_pcurve_extents(nc, &sn, &en) == 0 &&
                project_point_on_pcurve(nc, P, 0.01 * dn, foot, &q, &dist) == 0) {
                if (std::fabs(q - sn) > dn && std::fabs(q - sn) < 0.1 * std::fabs(q - en))
                    trim_pcurve_start(&f->curvelist[nb], q);
            }
            set_pcurve_end_pole(&f->curvelist[nb], 0, P);
        }
    }
    return 0;
}

// Splits one entry at ascending parameters, each round cutting the (u, v) curve, the edge's
// geometry curve, the other use of the edge and finally the edge itself. Either all rounds hold or
// everything is put back; *entity_count is written only on success, so after a failure the
// caller's count still matches the slots.
int split_face_edge_at_params(gco_data* slots, int32_t face_id, int32_t* entity_count, int32_t limit,
                              int32_t count, const double* params, int32_t loop, int32_t entry, int32_t d,
                              double x) {
    gco_face* f = face_at(slots, face_id);
    if (!f || !entity_count || !params || count < 1 || (d != 1 && d != 2) || loop < 0 || loop >= f->ndom ||
        entry < 0 || entry >= face_entry_total(f) || !f->curvelist[entry])
        return -1;
    const int32_t start_count = *entity_count;
    int32_t next = start_count;
    const int32_t J = f->edgeptr[entry] > 0 ? f->edgeptr[entry] : 0;
    gco_edge* edge = J ? edge_at(slots, J) : nullptr;
    if (J && !edge) return -1;
    int32_t partner = -1;
    // The partner is the face on the other side of the edge, or this same face when the edge is a
    // seam used twice by it; -1 means there is no second use to keep in step.
    if (edge && edge->nface == 2) partner = edge->faceid[0] == face_id ? edge->faceid[1] : edge->faceid[0];
    if (edge && edge->faceid[0] == face_id && edge->faceid[1] == face_id) partner = face_id;

    // Everything the rounds below change in existing slots has to be kept before the first change,
    // because a failure in a late round must also undo the earlier ones.
    SlotSnapshot snapshot;
    bool kept = snapshot.keep(slots, face_id);
    if (partner >= 0) kept = kept && snapshot.keep(slots, partner);
    if (edge) {
        kept = kept && snapshot.keep(slots, J) && snapshot.keep(slots, edge->curvid);
        kept = kept && snapshot.keep(slots, edge->vertid[1]);
    }
    if (!kept) {
        log_error("Failure in splitting of face edge\n");
        return -1;
    }
    // The split under way may have filled its three slots already.
    auto fail = [&](const char* message) {
        // A null message is for callers whose failure is already logged, or for lack of room,
        // which is reported by its own return code.
        if (message) log_error("%s", message);
        snapshot.restore(slots);
        clear_new_slots(slots, start_count, std::min(next + 3, limit));
        return -1;
    };
    int32_t made = 0;

    std::vector<double> prm(params, params + count);
    const int d0 = d - 1, d1 = 2 - d;  // coordinate and other coordinate
    // Going from the last parameter to the first lets `entry` keep naming the leading piece, which
    // still contains all remaining parameters. Finished pieces lie behind it and are not touched
    // again.
    for (int32_t i = count - 1; i >= 0; --i) {
        f = face_at(slots, face_id);
        gco_pcurve* uvc = f->curvelist[entry];
        const double p = prm[static_cast<std::size_t>(i)];
        double der[6];
        if (eval_pcurve_derivs(uvc, 1, &p, 0, der) != 0) return fail("Failure in splitting of face edge\n");
        double P[3] = {der[0], der[1], 0.0};
        // Slides P along the curve's tangent until its coordinate equals x. With d = 1, x = 2,
        // point (1.99, 5) and derivative (1, 3), P becomes (2, 5.03). When the curve runs almost
        // along the line the slide could exceed 100 times the gap, so then only the coordinate is
        // set.
        if (100.0 * std::fabs(der[3 + d0]) > std::fabs(der[3 + d1]) && der[3 + d0] != 0.0)
            P[d1] += (x - P[d0]) * der[3 + d1] / der[3 + d0];
        P[d0] = x;
        double V[3] = {0, 0, 0}, c = 0.0, h = 0.0;
        edge = J ? edge_at(slots, J) : nullptr;
        if (edge) {
            double S[3], foot[3];
            const double uv[2] = {P[0], P[1]};
            if (eval_gco_surface(slots, f->surfid, 1, uv, S) != 0)
                return fail("Error in evaluation of edge curve surface point\n");
            if (project_point_on_curve_entity(slots, edge->curvid, S, 1e-9, foot, &c, &h) != 0 ||
                curve_param_as_range_param(slots, edge->curvid, &c) != 0)
                return fail("Error in evaluation of geometry curve split point\n");
            for (int k = 0; k < 3; ++k) V[k] = S[k];
            double der9[9];
            // The surface point is off the geometry curve, so P is moved along the line to reduce
            // the gap. The remaining direction is Sv for d = 1 and Su for d = 2.
            if (h > 1e-9 && slot_entity_type(slots, f->surfid) == 7 &&
                eval_gco_surface_derivs(slots, f->surfid, 1, uv, der9) == 0) {
                const double* Su = der9 + 3;
                const double* Sv = der9 + 6;
                double N[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                               Su[0] * Sv[1] - Su[1] * Sv[0]};
                const double nl = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
                if (nl > 1e-7) {
                    for (double& v : N) v /= nl;
                    const double* T = d == 1 ? Sv : Su;
                    double D[3], nd = 0.0;
                    for (int k = 0; k < 3; ++k) D[k] = foot[k] - S[k];
                    for (int k = 0; k < 3; ++k) nd += N[k] * D[k];
                    double dt = 0.0, tt = 0.0;
                    for (int k = 0; k < 3; ++k) {
                        dt += (D[k] - N[k] * nd) * T[k];
                        tt += T[k] * T[k];
                    }
                    // Least-squares step towards the foot in the tangent plane: with Sv = (0, 2,
                    // 0) and a tangential offset of (0, 0.01, 0), w = 0.02 / 4 = 0.005. A
                    // vanishing tangent or a step beyond 10 gives w = 0.
                    double w = dt / tt;
                    if (tt < 1e-11 || tt < 0.1 * std::fabs(dt) || !std::isfinite(w)) w = 0.0;
                    double Q[3], foot2[3], c2 = 0.0, h2 = 0.0;
                    for (int k = 0; k < 3; ++k) Q[k] = S[k] + w * T[k];
                    // The step is accepted only if it really comes closer, and P, V and c then
                    // change together. With w = 0 nothing improves and V stays the surface point.
                    // h keeps its first value for the end check that follows.
                    if (project_point_on_curve_entity(slots, edge->curvid, Q, 1e-9, foot2, &c2, &h2) == 0 &&
                        curve_param_as_range_param(slots, edge->curvid, &c2) == 0 && h2 < h) {
                        P[d1] += w;
                        for (int k = 0; k < 3; ++k) V[k] = foot2[k];
                        c = c2;
                    }
                } else {
                    // Without a usable normal, as where the surface collapses to a point, no step
                    // can be computed and the foot on the geometry curve becomes the split point.
                    for (int k = 0; k < 3; ++k) V[k] = foot[k];
                }
            }
        }
        const int r = check_edge_split_param(slots, face_id, loop, entry, p, edge ? edge->curvid : -1, c, h, P);
        if (r < 0) return fail("Failure in edge split parameter check\n");
        // The crossing was settled by moving curve ends; no piece is made and no slot is used.
        if (r == 0) continue;

        // Each edge split takes three slots: the new edge, its new end and the second half of the
        // geometry curve. Lack of room in a later round also undoes the rounds before it.
        if (next + 3 > limit) {
            fail(nullptr);
            return kSplitNoSlotRoom;
        }
        const int32_t e_id = edge ? next : 0;
        const int32_t n_id = next + 1, g_id = next + 2;
        double s_before = 0.0, e_before = 0.0;
        get_pcurve_extents(f->curvelist[entry], &s_before, &e_before);
        if (split_face_edge_curve(slots, face_id, loop, entry, p, edge ? e_id : f->edgeptr[entry]) != 0)
            return fail("Failure in splitting of face edge\n");
        f = face_at(slots, face_id);
        // Both pieces get P itself as their common end, so they join without a gap and lie exactly
        // on the line there.
        set_pcurve_end_pole(&f->curvelist[entry], 1, P);
        set_pcurve_end_pole(&f->curvelist[entry + 1], 0, P);
        // The earlier parameters follow the entry's piece, whose knots may
        // have been moved to start at 0.
        double s_after = s_before, e_after = 0.0;
        get_pcurve_extents(f->curvelist[entry], &s_after, &e_after);
        // Example: an entry on 2 to 6 is split at 5 and its first piece now runs from 0 to 3. The
        // difference is 2, so an earlier crossing at 3 is found at 1.
        for (int32_t k = 0; k < i; ++k) prm[static_cast<std::size_t>(k)] -= s_before - s_after;
        if (!edge) continue;

        const bool reversed = f->direction[entry] < 1;
        if (degenerate_face_split_flag == 1) {
            double s = 0.0, e = 0.0;
            if (get_gco_curve_extents(slots, edge->curvid, &s, &e) == 0) {
                const double U = 1e-6 * (e - s);
                // When c falls at an end of the geometry curve, one piece has practically no
                // length on it. Near the start this is the first piece, or the second for a
                // reversed entry. If that piece collapses on the surface, it loses its edge, the
                // other keeps the whole of J, and the geometry curve is left uncut.
                int32_t piece = -1;
                if (c < s + U) piece = reversed ? entry + 1 : entry;
                else if (c > e - U) piece = reversed ? entry : entry + 1;
                if (piece >= 0) {
                    const int res = pcurve_degenerate_on_surface(slots, f->surfid, f->curvelist[piece], 0.01);
                    // A piece that could not be evaluated is taken as not
                    // collapsed, so that no entry is left naming an edge
                    // that was never made.
                    if (res == 1) {
                        f->edgeptr[piece] = 0;
                        f->edgeptr[piece == entry ? entry + 1 : entry] = J;
                        continue;
                    }
                }
            }
        }
        if (surface_edge_split(slots, edge->curvid, g_id, c) != 0)
            return fail("Failure in splitting of edge geometry curve\n");
        edge = edge_at(slots, J);
        // Halves of a closed curve are open, so the flag is cleared on both. Their meeting ends
        // are set to V, the point the new edge end is made from, and the pointers are stored back
        // because the end is set through a holder.
        if (slot_entity_type(slots, edge->curvid) == 6 && slot_entity_type(slots, g_id) == 6) {
            auto* c1 = static_cast<gco_pcurve*>(slots[edge->curvid].entity);
            auto* c2 = static_cast<gco_pcurve*>(slots[g_id].entity);
            c1->closed = 0;
            c2->closed = 0;
            set_pcurve_end_pole(&c1, 1, V);
            slots[edge->curvid].entity = c1;
            set_pcurve_end_pole(&c2, 0, V);
            slots[g_id].entity = c2;
        }
        if (edge->nface == 2 && partner >= 0) {
            gco_face* F = face_at(slots, partner);
            if (!F) return fail("Failure in splitting of seam edge face\n");
            const int32_t total = face_entry_total(F);
            int32_t k = -1;
            // Looks for the other use of J. On a seam within one face, the two pieces just made
            // must be passed over, or the entry would be split a second time.
            for (int32_t q = 0; q < total; ++q) {
                if (F->edgeptr[q] != J) continue;
                if (partner == face_id && (q == entry || q == entry + 1)) continue;
                k = q;
                break;
            }
            if (k >= 0) {
                // The partner has its own (u, v) curve, so the parameter is found from the point
                // V; c serves only where that curve is absent.
                double pk = c;
                if (F->curvelist[k] && face_edge_curve_points(slots, F->surfid, F->curvelist[k], V, &pk) != 0)
                    return fail("Failure in splitting of seam edge next edge\n");
                if (split_face_edge_curve(slots, partner, loop_of_entry(F, k), k, pk, e_id) != 0)
                    return fail("Failure in splitting of seam edge face\n");
                if (shift_split_pieces_into_period(slots, partner, k) != 0) return fail(nullptr);
                // A use of the seam earlier in this face moves this entry on.
                if (partner == face_id && k < entry) ++entry;
            }
        }
        // Tested after the curves are cut but before the edge is, so the rollback has partly
        // finished work to undo.
        if (split_face_edge_fail_after >= 0 && made == split_face_edge_fail_after)
            return fail("Failure in splitting of face edge\n");
        // The edge is split last, once both faces already name e_id. Success is read from the new
        // slot, and only then are the three slots counted as used.
        split_edge_at_point(slots, J, g_id, V, e_id, n_id);
        if (edge_at(slots, e_id) == nullptr) return fail("Failure in splitting of face edge\n");
        next += 3;
        ++made;
    }
    *entity_count = next;
    return 0;
}
