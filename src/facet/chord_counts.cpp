/*
 * Works out how many straight chords stand for an edge's curve. Conics get one step size from a
 * closed formula and a string counts as one chord. A pcurve gets a running chord count tabulated
 * over its parameter: the count is sampled at quarters of the knot spans, brought to whole numbers
 * at breaks, then smoothed. edge_chord_segment_count is the route for an edge: it builds that
 * table, lets refine_edge_segments_on_faces raise it in place where chords stray from the curve or
 * the adjoining surfaces, and rounds the last entry up. The table must therefore exist before
 * refinement, and its counts must not decrease along the parameter.
 */
#include "facet/chord_counts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "math/bspline_basis.h"
#include "geometry/bspline_curve_eval.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/finite_values.h"
#include "math/vector_math.h"

namespace {

// The conic rules' own constants: a sixth and a twelfth of 3.14159.
constexpr double kLargestArcStep = 0.5235983333333333;
constexpr double kThreeSegmentSweep = 0.26179916666666664;

// ceil(x) as a count, or 0 when x is no finite count within the limit.
int checked_count(double x) {
    // The test comes before the cast because converting a NaN or an out-of-range double to int is
    // undefined. NaN needs the isfinite test, as it would pass the comparison.
    if (!std::isfinite(x) || x > kMaxChordSegments) return 0;
    return static_cast<int>(std::ceil(x));
}

double sweep_of(const gco_conic* c) { return std::fabs(c->end_angle - c->start_angle); }

// The arc rule for radius r: steps of at most a sixth of 3.14159, and 3
// segments at least over more than a twelfth.
int arc_rule(double r, double sweep, double tol) {
    // Written as !(tol > 0.0) so that a NaN tolerance is refused along with zero and negative
    // ones.
    if (!(tol > 0.0) || !std::isfinite(tol) || !std::isfinite(r) || !std::isfinite(sweep)) return 0;
    // A chord over angle a lies r * (1 - cos(a / 2)) from its arc; solving for tol gives this
    // step. With r = 10 and tol = 0.01 the step is 2 * acos(0.999), about 0.0894, so a sweep of
    // 3.14159 takes 36 chords. The tol > r case is split off to keep the acos argument from
    // falling below -1.
    const double step = tol > r ? kLargestArcStep : std::min(kLargestArcStep, 2.0 * std::acos(1.0 - tol / r));
    // When tol / r is too small to change 1.0, acos gives 0 and the division below would have no
    // finite result.
    if (!(step > 0.0)) return 0;
    const int n = checked_count(sweep / step);
    // A zero count from a positive sweep means checked_count refused it, so the refusal is passed
    // on. A zero sweep goes on and ends with the minimum of 2.
    if (n == 0 && sweep > 0.0) return 0;
    if (sweep > kThreeSegmentSweep && n < 3) return 3;
    return std::max(n, 2);
}

// n = ceil(sweep / step) with at least 2, 0 when the step is no number.
int stepped_count(double sweep, double step) {
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(sweep)) return 0;
    const int n = checked_count(sweep / step);
    if (n == 0 && sweep > 0.0) return 0;
    return std::max(n, 2);
}

double chord_tolerance() { return run_options.soltol; }

// The pcurve's knot vector (stored, or the implied clamped one of forms 's'
// and 'z') and its parameter range; false for a curve that cannot be used.
bool pcurve_knots(const gco_pcurve* c, std::vector<double>* knots, double* d, double* h) {
    // At least degree + 1 control points are needed for a single span.
    if (!c || !c->points || c->degree < 1 || c->npoints < c->degree + 1) return false;
    // This knot vector leaves out one knot at either end of the common npoints + degree + 1
    // layout: a cubic with 4 points has 6 knots. Span ends therefore sit at indices degree to
    // npoints - 1, which the span loop below relies on.
    const int nk = c->npoints + c->degree - 1;
    knots->assign(static_cast<size_t>(nk), 0.0);
    if (c->type == 'n') {
        if (!c->knots) return false;
        std::copy(c->knots, c->knots + nk, knots->begin());
        if (c->trim_flag == 1) {
            *d = c->extents[0];
            *h = c->extents[1];
        } else {
            *d = c->knots[0];
            *h = c->knots[nk - 1];
        }
    } else if (c->type == 's' || c->type == 'z') {
        // The implied range ends at npoints - degree, the number of spans: 6 points of degree 3
        // run from 0 to 3.
        if (make_clamped_knots(c->degree, nk, knots->data()) != 0) return false;
        *d = 0.0;
        *h = c->npoints - c->degree;
    } else {
        return false;
    }
    // Points are stored as four doubles, and all four are checked, so a bad fourth value refuses
    // the curve even when it is not rational.
    if (!all_finite(knots->data(), knots->size()) || !all_finite(c->points, 4 * static_cast<size_t>(c->npoints)))
        return false;
    // An empty or reversed range is refused here, so later code may divide by h - d or its parts.
    return std::isfinite(*d) && std::isfinite(*h) && *h > *d;
}

}  // namespace

// Tests the coordinates one by one, not the distance from the origin. A NaN coordinate fails its
// comparison and gives false. The reach shrinks with the tolerance.
bool within_tolerance_reach(const double p[3], double tol) {
    const double most = tol * kToleranceReach;
    return std::fabs(p[0]) <= most && std::fabs(p[1]) <= most && std::fabs(p[2]) <= most;
}

int arc_segment_count(const gco_conic* c, double tol) { return c ? arc_rule(c->hmajor, sweep_of(c), tol) : 0; }

int ellipse_segment_count(const gco_conic* c, double tol) {
    if (!c) return 0;
    const double s = c->start_angle, e = c->end_angle;
    // The arc rule is fed one radius for the whole ellipse piece: hmajor when the sweep holds an
    // end of the major axis, otherwise the distance from the centre at the sweep end nearer that
    // axis. With hmajor 4, hminor 2 and a sweep from 1 to 2, the end at 1 is taken and r is about
    // 2.74.
    double r = c->hmajor;
    // A sweep through parameter 0 or pi holds the ends of the major axis.
    if (!(s * e <= 0.0) && !((e - 3.14159) * (3.1416 - s) >= 0.0)) {
        const double t = std::fabs(std::cos(s)) > std::fabs(std::cos(e)) ? s : e;
        r = std::hypot(c->hminor * std::sin(t), c->hmajor * std::cos(t));
    }
    return arc_rule(r, sweep_of(c), tol);
}

int parabola_segment_count(const gco_conic* c, double tol) {
    if (!c || !(tol > 0.0)) return 0;
    // A chord over parameter step h strays at most k * h * h / 8 from a curve whose second
    // derivative has length k; here k is 2 / hmajor. With hmajor 4 and tol 0.01 the step is 0.4,
    // and a sweep of 3 takes 8 chords. A zero hmajor makes the step 0, which stepped_count
    // refuses.
    return stepped_count(sweep_of(c), std::sqrt(8.0 * tol / std::fabs(2.0 / c->hmajor)));
}

int hyperbola_segment_count(const gco_conic* c, double tol) {
    if (!c || !(tol > 0.0)) return 0;
    const double s0 = c->start_angle, e0 = c->end_angle;
    double t = 0.0;
    if (!(s0 * e0 <= 0.0)) t = std::fabs(e0) > std::fabs(s0) ? s0 : e0;
    const double s = std::sin(t), co = std::cos(t), c3 = co * co * co;
    // The length of the second derivative of (hminor * tan t, hmajor * sec t); at t = 0 it is just
    // hmajor.
    const double k = std::hypot(2.0 * c->hminor * s / c3, c->hmajor * (2.0 * s * s + co * co) / c3);
    return stepped_count(sweep_of(c), std::sqrt(8.0 * tol / k));
}

int curve_chord_segment_count(const void* curve, int type, double tol) {
    if (!curve) return 0;
    switch (type) {
    case GCO_CONIC: {
        const auto* c = static_cast<const gco_conic*>(curve);
        switch (c->type) {
        case 'a': return arc_segment_count(c, tol);
        case 'e': return ellipse_segment_count(c, tol);
        case 'p': return parabola_segment_count(c, tol);
        case 'h': return hyperbola_segment_count(c, tol);
        default: return 0;
        }
    }
    case GCO_STRING: return 1;
    case GCO_PCURVE: {
        // tol plays no part for a pcurve: its count is made with the run options' tolerance. The
        // -1 of a failed count becomes 0, the failure value of this function.
        const int n = pcurve_segment_count(static_cast<const gco_pcurve*>(curve));
        return n > 0 ? n : 0;
    }
    default: return 0;
    }
}

int segment_count_capacity(const gco_pcurve* c) {
    if (!c || c->npoints <= 0) return 0;
    // Sampling writes one starting entry and four per span, with at most npoints - degree spans,
    // so this always suffices: 6 points of degree 3 get 32 entries and use at most 13.
    return std::max(1, 4 * (c->npoints + std::max<int>(c->degree, 1) - 1));
}

int pcurve_span_segment_counts(const gco_pcurve* c, double* counts, double* params, int32_t* flags,
                               int32_t* last) {
    const double tol = chord_tolerance();
    std::vector<double> K;
    double d = 0.0, h = 0.0;
    if (!counts || !params || !flags || !last || !(tol > 0.0) || !std::isfinite(tol) ||
        !pcurve_knots(c, &K, &d, &h))
        return -1;
    const int nk = static_cast<int>(K.size());
    const int p = c->degree;
    // Knots closer than this, a ten-millionth of the whole knot range, count as one.
    const double u = 1e-7 * (K[static_cast<size_t>(nk - 1)] - K[0]);
    const double L = h - d;
    const bool rational = c->type == 'n' && c->rational > 0;
    const bspline_curve_view view{c->points, c->points + 3, K.data(), c->npoints, p, 3, 4, 4, rational ? 1 : 0};
    // With the switch on, the span ends of a curve above degree 1 are not breaks, whatever the
    // knots say.
    const bool smooth_switch = run_options.force != 0;

    int32_t idx = 0;
    params[0] = d;
    counts[0] = 0.0;
    flags[0] = 0;
    int32_t prev_break = 0;
    double W = K[0];
    for (int m = p; m <= c->npoints - 1; ++m) {
        const double E = K[static_cast<size_t>(m)];
        // Passes over repeated knots and spans outside [d, h]. W is left where it was, so a sliver
        // span is absorbed by the next accepted one instead of leaving a gap.
        if (!(E > W + u && E - u / 2.0 > d && W + u / 2.0 < h)) continue;
        const double Y = std::max(W, d);
        const double q = (std::min(E, h) - Y) / 4.0;
        const int32_t span_start = idx;
        double prev_step = 0.0, prev_d1[3] = {0.0, 0.0, 0.0};
        // Five samples bound four quarters. The first only supplies the step and tangent to
        // compare with; the other four add an entry each.
        for (int i = 0; i <= 4; ++i) {
            const double t = Y + i * q;
            double r[9];
            bool ok = false;
            // Just after a break the derivatives may jump at the knot, so they are taken slightly
            // inside the new span. If that evaluation fails, the knot itself is used.
            if (i == 0 && m > p && flags[idx] == 0) ok = eval_bspline_curve(&view, 2, t + 10.0 * u, r) == 0;
            if (!ok && eval_bspline_curve(&view, 2, t, r) != 0) return -1;
            const double* d1 = r + 3;
            const double* d2 = r + 6;
            double a[3] = {d2[0], d2[1], d2[2]};
            const double dd = dot3(d1, d1);
            // Removes the part of the second derivative along the tangent, which only changes
            // speed and does not bend the curve. With a nearly vanishing first derivative the
            // direction is unreliable, so the whole vector is kept.
            if (!(dd < 1e-8)) {
                const double f = dot3(d2, d1) / dd;
                for (int k = 0; k < 3; ++k) a[k] -= f * d1[k];
            }
            const double kappa = std::sqrt(dot3(a, a));
            // The same k * h * h / 8 rule, never longer than the whole range L. Comparing first
            // also avoids dividing by a zero kappa on a straight piece. With kappa 2 and tol 0.01
            // on a long range the step is 0.2.
            double step = tol < kappa * L * L / 8.0 ? std::sqrt(8.0 * tol / kappa) : L;
            if (i >= 1) {
                const double pp = dot3(d1, d1) * dot3(prev_d1, prev_d1);
                if (pp > 1e-13) {
                    // Rounding can push the quotient just past 1, where acos gives NaN.
                    const double cosine = std::clamp(dot3(d1, prev_d1) / std::sqrt(pp), -1.0, 1.0);
                    const double angle = std::acos(cosine);
                    if (angle > 0.01) {
                        // Allows at most half a radian of turning per chord. If the tangent turns
                        // 1.5 across the quarter, the limit is q / 3 at both ends and the quarter
                        // gets 3 chords, even where the distance rule asks for fewer.
                        const double limit = q / (2.0 * angle);
                        if (step > limit) {
                            step = limit;
                            prev_step = std::min(prev_step, limit);
                        }
                    }
                }
                // The quarter's length divided by the mean of the steps at its two ends; the
                // result is a fraction, rounded only at breaks.
                const double add = 2.0 * q / (prev_step + step);
                if (!std::isfinite(add)) return -1;
                ++idx;
                params[idx] = t;
                counts[idx] = counts[idx - 1] + add;
                flags[idx] = 1;
                if (counts[idx] > kMaxChordSegments) return -1;
            }
            prev_step = step;
            std::copy(d1, d1 + 3, prev_d1);
        }
        // Stores the exact span end in place of Y + 4 * q, which may be off by rounding.
        params[idx] = std::min(E, h);
        // The span end is a break unless the curve is smooth there.
        const bool smooth = p > 1 && (smooth_switch || (m + 1 < nk && K[static_cast<size_t>(m + 1)] > E + u));
        if (!smooth) {
            const double c_end = counts[idx];
            const double added = c_end - counts[span_start];
            // Rounding up forgives one percent of what the span added: going from 2 to 5.02 gives
            // 5, not 6. A whole count at a break puts a chord end exactly on the possible corner.
            const double rounded = std::ceil(c_end - 0.01 * added);
            const double cb = counts[prev_break];
            if (c_end - cb > 0.0) {
                const double scale = (rounded - cb) / (c_end - cb);
                // Stretches the entries since the last break in proportion, so they still rise
                // evenly to the rounded value and earlier ones stay put.
                for (int32_t j = prev_break + 1; j <= idx; ++j) counts[j] = cb + (counts[j] - cb) * scale;
            }
            counts[idx] = rounded;
            flags[idx] = 0;
            prev_break = idx;
        }
        W = E;
    }
    *last = idx;
    if (idx == 0) return -1;   // no span of the range has a length

    // Smoothing: a quarter far less dense than its neighbour is raised towards
    // three quarters of that density (never beyond 1.5 segments).
    if (idx > 1) {
        double prev_inc = counts[1] - counts[0], prev_len = params[1] - params[0];
        for (int32_t j = 2; j <= idx; ++j) {
            const double inc = counts[j] - counts[j - 1], len = params[j] - params[j - 1];
            double carried = inc;
            if (len > 0.0 && prev_len > 0.0) {
                const double target = 0.75 * (prev_inc / prev_len) * len;
                // Density is not carried across a break, where flags is 0.
                if (inc < target && flags[j - 1] == 1 && inc < 1.5) {
                    const double raise = std::min(1.5 - inc, target - inc);
                    // Raising all later entries too leaves their own increments unchanged. For
                    // equal lengths with 4 chords before and 0.5 here, the target is 3 but the
                    // raise stops at 1.5.
                    for (int32_t k = j; k <= idx; ++k) counts[k] += raise;
                    // The next quarter is compared with the full target, not with the capped
                    // raise, so the density fades out gradually: after a target of 3 an equal
                    // quarter aims at 2.25.
                    carried = target;
                }
            }
            prev_inc = carried;
            prev_len = len;
        }
        double next_inc = counts[idx] - counts[idx - 1], next_len = params[idx] - params[idx - 1];
        // The same smoothing from the end backwards. Lowering the earlier entries widens this
        // increment without touching the later ones, and may leave counts[0] negative.
        for (int32_t j = idx - 1; j >= 1; --j) {
            const double inc = counts[j] - counts[j - 1], len = params[j] - params[j - 1];
            double carried = inc;
            if (len > 0.0 && next_len > 0.0) {
                const double target = 0.75 * (next_inc / next_len) * len;
                if (inc < target && flags[j] == 1 && inc < 1.5) {
                    const double raise = std::min(1.5 - inc, target - inc);
                    for (int32_t k = 0; k < j; ++k) counts[k] -= raise;
                    carried = target;
                }
            }
            next_inc = carried;
            next_len = len;
        }
        // Brings the start back to 0, so that the last entry is again the total.
        if (counts[0] != 0.0) {
            const double shift = -counts[0];
            for (int32_t k = 0; k <= idx; ++k) counts[k] += shift;
        }
    }
    return 0;
}

int pcurve_segment_count_function(const gco_pcurve* curve, segment_count_function* f) {
    const int room = segment_count_capacity(curve);
    if (!f || room <= 0) return -1;
    f->params.assign(static_cast<size_t>(room), 0.0);
    f->counts.assign(static_cast<size_t>(room), 0.0);
    f->break_flag.assign(static_cast<size_t>(room), 0);
    f->last = 0;
    return pcurve_span_segment_counts(curve, f->counts.data(), f->params.data(), f->break_flag.data(), &f->last);
}

int pcurve_segment_count(const gco_pcurve* curve) {
    segment_count_function f;
    if (pcurve_segment_count_function(curve, &f) != 0) return -1;
    // A hundredth of a chord is forgiven, so 5.005 gives 5; refinement and the edge count round
    // the same way.
    const double n = std::ceil(f.total() - 0.01);
    if (!std::isfinite(n) || n > kMaxChordSegments) return -1;
    return std::max(1, static_cast<int>(n));
}

namespace {

template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    if (!slots || id < 0 || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// The loop entry at position pos of face face_id: its face, or null when the
// face or the position does not exist.
const gco_face* entry_face(gco_data* slots, int face_id, int pos) {
    const gco_face* f = object_of<const gco_face>(slots, face_id, GCO_FACE);
    if (!f || !f->nedges || !f->edgeptr || pos < 0) return nullptr;
    int64_t total = 0;
    // Positions run through all loops of the face in one sequence: loops of 4 and 3 edges have
    // positions 0 to 6.
    for (int32_t d = 0; d < f->ndom; ++d) total += f->nedges[d];
    return pos < total ? f : nullptr;
}

// The first face of the edge lists a positive edge at the record's position.
// Writes the listed edge's curve id.
bool listed_edge_curve(gco_data* slots, const facet_edge_record* e, int* curve) {
    const gco_face* f = entry_face(slots, e->faceid[0], e->edge_data_3);
    if (!f || f->edgeptr[e->edge_data_3] <= 0) return false;
    // A positive entry that names no edge still returns true, with curve id -1, so it matches no
    // real curve and refinement is not attempted.
    const gco_edge* edge = object_of<const gco_edge>(slots, f->edgeptr[e->edge_data_3], GCO_EDGE);
    *curve = edge ? edge->curvid : -1;
    return true;
}

// One face of the edge as (u, v) mode sees it: its surface and the entry's
// (u, v) curve, reversed when the loop runs against the edge.
struct edge_face_view {
    int surf = -1;
    const gco_pcurve* uv = nullptr;
    bool reversed = false;
};

bool face_view(gco_data* slots, int face_id, int pos, edge_face_view* v) {
    const gco_face* f = entry_face(slots, face_id, pos);
    if (!f) return false;
    v->surf = f->surfid;
    v->uv = f->curvelist ? f->curvelist[pos] : nullptr;
    v->reversed = f->direction && f->direction[pos] < 1;
    return true;
}

// (u, v) of the face's curve at edge parameter t of the range [t0, t1].
bool uv_at(const edge_face_view& v, double t, double t0, double t1, double uv[2]) {
    // Assumes the (u, v) curve runs in proportion to the edge curve. A quarter of the way along
    // the edge is 0.25 on it, or 0.75 when reversed.
    double s = t1 != t0 ? (t - t0) / (t1 - t0) : 0.0;
    if (v.reversed) s = 1.0 - s;
    double out[3];
    if (eval_pcurve(v.uv, 1, &s, 1, out) != 0 || !std::isfinite(out[0]) || !std::isfinite(out[1])) return false;
    uv[0] = out[0];
    uv[1] = out[1];
    return true;
}

// Distance of point P from the line through A and B (from A when they meet).
double line_distance(const double* A, const double* B, const double* P) {
    double d[3], w[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = B[k] - A[k];
        w[k] = P[k] - A[k];
    }
    const double dd = dot3(d, d);
    if (!(dd > 0.0)) return std::sqrt(dot3(w, w));
    const double f = dot3(w, d) / dd;
    for (int k = 0; k < 3; ++k) w[k] -= f * d[k];
    return std::sqrt(dot3(w, w));
}

}  // namespace

// Walks the chords once from start to end, measures them and adds to counts where they stray too
// far. Returns -1 when something cannot be evaluated, possibly with counts already raised by
// earlier chords.
int refine_edge_segments_on_faces(gco_data* slots, const facet_edge_record* e, double tol, int32_t last,
                                  const double* params, double* counts) {
    int listed = -1;
    const gco_pcurve* curve = object_of<const gco_pcurve>(slots, e ? e->curvid : -1, GCO_PCURVE);
    if (!curve || !listed_edge_curve(slots, e, &listed) || listed != e->curvid) return -1;
    if (!params || !counts || last < 1 || !(tol > 0.0) || !std::isfinite(tol)) return -1;
    edge_face_view faces[2];
    if (!face_view(slots, e->faceid[0], e->edge_data_3, &faces[0])) return -1;
    const bool two = e->faceid[1] >= 0 && face_view(slots, e->faceid[1], e->edge_data_4, &faces[1]);
    // The (u, v) curves are used only if both faces have one, or the sole face does; otherwise
    // points are projected onto the surfaces.
    const bool uv_mode = faces[0].uv && (e->faceid[1] < 0 || (two && faces[1].uv));
    double t0 = 0.0, t1 = 0.0;
    if (get_pcurve_extents(curve, &t0, &t1) != 0) return -1;

    // The 3D point at parameter t (on the first face's surface in (u, v) mode,
    // where uv gets the first face's (u, v) there).
    auto point_at = [&](double t, double P[3], double* uv) {
        if (uv_mode) {
            double at[2];
            if (!uv_at(faces[0], t, t0, t1, at) || eval_gco_surface(slots, faces[0].surf, 1, at, P) != 0) return false;
            if (uv) std::copy(at, at + 2, uv);
        } else if (eval_pcurve(curve, 1, &t, 0, P) != 0) {
            return false;
        }
        return within_tolerance_reach(P, tol);
    };

    const double first = params[0];
    int n = static_cast<int>(std::ceil(counts[last] - 0.01));
    double prev[3], prev_t = first;
    // Each face's (u, v) at prev_t where it is known (in (u, v) mode the
    // first face's always is: the point came from it).
    double prev_uv[2][2];
    bool prev_uv_known[2] = {uv_mode, false};
    if (!point_at(first, prev, prev_uv[0])) return -1;
    int32_t pos = 1;
    for (int j = 1; j <= n; ++j) {
        double t = params[last];
        if (j < n) {
            while (pos < last && counts[pos] < j) ++pos;
            // Inverts the count table: the parameter where the count reaches j, by linear
            // interpolation. Counts 2 and 4 at parameters 0.5 and 1 put chord end 3 at 0.75. pos
            // only moves forward because counts do not decrease.
            const double c0 = counts[pos - 1], c1 = counts[pos];
            t = c1 > c0 ? params[pos - 1] + (j - c0) / (c1 - c0) * (params[pos] - params[pos - 1]) : params[pos];
        } else {
            pos = last;
        }
        double P[3];
        bool uv_known[2] = {uv_mode, false};
        double uvs[2][2];
        if (!point_at(t, P, uvs[0])) return -1;
        double chord[3] = {P[0] - prev[0], P[1] - prev[1], P[2] - prev[2]};
        const double c2 = dot3(chord, chord);
        int extra = 0;
        // Chords of ten tolerances or less are left alone.
        if (c2 > 100.0 * tol * tol) {
            const double c = std::sqrt(c2);
            // A chord z away from what it stands for asks for more segments.
            auto ask_for = [&](double z) {
                if (!(z > tol)) return;
                // The deviation falls with the square of the number of pieces, hence the root.
                // With tol 0.01, a chord of length 2 and z = 0.1 this asks for 3 more, well under
                // the second limit of 20, which keeps pieces from getting too short.
                const double ask = std::min(std::trunc(std::sqrt(z / tol)), std::trunc(0.1 * c / tol));
                extra = std::max(extra, static_cast<int>(std::min(ask, static_cast<double>(kMaxChordSegments))));
            };
            // The chord against the edge itself, at the middle of its
            // parameter span. This alone does not depend on the faces: a
            // plane face never refines against its own surface, and the edge
            // must get the same points in both of its faces, which are
            // facetted one at a time.
            double M[3];
            if (!point_at(0.5 * (prev_t + t), M, nullptr)) return -1;
            ask_for(line_distance(prev, P, M));
            for (int k = 0; k < 2; ++k) {
                if (k == 1 && !two) continue;
                double a[2], b[2];
                if (uv_mode) {
                    // The (u, v) of the face's curve at both ends, each
                    // worked out once.
                    if (prev_uv_known[k]) {
                        std::copy(prev_uv[k], prev_uv[k] + 2, a);
                    } else if (!uv_at(faces[k], prev_t, t0, t1, a)) {
                        return -1;
                    }
                    if (!uv_known[k]) {
                        if (!uv_at(faces[k], t, t0, t1, uvs[k])) return -1;
                        uv_known[k] = true;
                    }
                    std::copy(uvs[k], uvs[k] + 2, b);
                } else {
                    double rec[9];
                    if (prev_uv_known[k]) {
                        a[0] = prev_uv[k][0];
                        a[1] = prev_uv[k][1];
                    } else if (project_point_to_gco_surface(prev, slots, faces[k].surf, tol / 100.0, 0, 0, rec, a) != 0) {
                        return -1;
                    }
                    // The result is kept in uvs, so the next chord, which starts at this point,
                    // need not project it again.
                    if (project_point_to_gco_surface(P, slots, faces[k].surf, tol / 100.0, 0, 0, rec, b) != 0) return -1;
                    uvs[k][0] = b[0];
                    uvs[k][1] = b[1];
                    uv_known[k] = true;
                }
                // The surface point midway in (u, v) between the chord's ends shows how far the
                // surface bulges away from the chord.
                const double mid[2] = {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0};
                double S[3];
                if (eval_gco_surface(slots, faces[k].surf, 1, mid, S) != 0 || !within_tolerance_reach(S, tol)) return -1;
                ask_for(line_distance(prev, P, S));
            }
        }
        if (extra >= 1) {
            if (n + extra > kMaxChordSegments) return -1;
            // The added chords are spread by parameter from the start of the curve to one entry
            // past the current one; entries beyond are shifted by the full amount and keep their
            // increments.
            const int32_t top = std::min(pos + 1, last);
            const double span = params[top] - first;
            for (int32_t k = 0; k <= last; ++k) {
                counts[k] += k <= top ? (span > 0.0 ? extra * (params[k] - first) / span : 0.0) : extra;
            }
            // n and j grow together, so the walk goes on to the next chord without measuring this
            // one again, and it must end. If chord 3 of 10 asks for 2 more, n becomes 12 and j 5,
            // with 7 chords still to go as before.
            n += extra;
            j += extra;
        }
        std::copy(P, P + 3, prev);
        prev_t = t;
        for (int k = 0; k < 2; ++k) {
            prev_uv_known[k] = uv_known[k];
            if (uv_known[k]) std::copy(uvs[k], uvs[k] + 2, prev_uv[k]);
        }
    }
    return 0;
}

// Failure shows as 0 from the plain curve rules and as -1 from the other paths, so only a positive
// result is a usable count.
int edge_chord_segment_count(gco_data* slots, const facet_edge_record* e, double tol) {
    if (!slots || !e) return -1;
    const int type = slot_entity_type(slots, e->curvid);
    if (type == 0) return -1;
    const void* curve = slots[e->curvid].entity;
    int listed = -1;
    if (type != GCO_PCURVE || !listed_edge_curve(slots, e, &listed)) return curve_chord_segment_count(curve, type, tol);
    const auto* pc = static_cast<const gco_pcurve*>(curve);
    // The face lists another curve for this edge, so the count is made from the edge record's
    // curve alone, without refinement.
    if (listed != e->curvid) return pcurve_segment_count(pc);
    segment_count_function f;
    if (pcurve_segment_count_function(pc, &f) != 0) return -1;
    double n = std::ceil(f.total() - 0.01);
    // n is replaced only on success. A refinement that gives up midway may already have raised
    // some counts, and the total taken before the call then stands.
    if (refine_edge_segments_on_faces(slots, e, tol, f.last, f.params.data(), f.counts.data()) == 0)
        n = std::ceil(f.total() - 0.01);
    if (!std::isfinite(n) || n > kMaxChordSegments) return -1;
    return std::max(1, static_cast<int>(n));
}
