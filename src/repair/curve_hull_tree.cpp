// Curve hull trees and their pairwise intersection (see curve_hull_tree.h).
#include "repair/curve_hull_tree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_sample_table.h"
#include "geometry/pcurve_span_eval.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double dist3(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(dot3(d, d));
}

// Boxes the four Bezier control points of the cubic having the segment's end points and end
// derivatives: it encloses such a cubic and is an estimate for other curves. With t0 = 0, t1 = 3
// and x going from 0 (derivative 2) to 1 (derivative -1), d is 1, both inner points are 2 and the
// box spans 0 to 2, where the ends alone give 0 to 1. A string piece is straight, so its ends
// suffice. Times, points and derivatives must be set before the call.
void set_hull_box(curve_hull_segment& s, bool string) {
    const double d = (s.t1 - s.t0) / 3.0;
    for (int k = 0; k < 3; ++k) {
        double lo = std::min(s.start[k], s.end[k]), hi = std::max(s.start[k], s.end[k]);
        if (!string) {
            const double c0 = s.start[k] + d * s.start[3 + k], c1 = s.end[k] - d * s.end[3 + k];
            lo = std::min(lo, std::min(c0, c1));
            hi = std::max(hi, std::max(c0, c1));
        }
        s.box[k] = lo;
        s.box[3 + k] = hi;
    }
}

bool finite6(const double* v) {
    for (int k = 0; k < 6; ++k)
        if (!std::isfinite(v[k])) return false;
    return true;
}

}  // namespace

// Writes the point, then the first derivative, to out; on -1 out may already have been written.
// For a pcurve with usable knots, span is a guess on entry and the span found on return; it
// changes only on success and may be null.
int hull_tree_curve_eval(const curve_hull_tree* tree, double t, int32_t* span, double out[6]) {
    if (tree == nullptr || tree->curve == nullptr || !std::isfinite(t)) return -1;
    int r = -1;
    switch (tree->curve_type) {
    case GCO_CONIC:
        r = eval_conic_derivs(static_cast<const gco_conic*>(tree->curve), 1, &t, 0, out);
        break;
    case GCO_STRING:
        r = eval_string_derivs(static_cast<const gco_string*>(tree->curve), 1, &t, 0, out);
        break;
    case GCO_PCURVE: {
        auto* pc = static_cast<gco_pcurve*>(tree->curve);
        if (pc->knots != nullptr && pc->degree >= 1 && pc->npoints >= pc->degree + 1) {
            // The span is looked up from the caller's guess, which the search
            // keeps when its span holds t: one span search per call at most,
            // and never a polynomial extrapolated beyond its own span.
            int32_t local = span != nullptr ? *span : -1;
            if (find_knot_span_hint(pc->npoints + pc->degree - 1, pc->degree, pc->knots, t, &local) != 0) return -1;
            r = eval_pcurve_at_spans(pc, 1, &t, 0, &local, 1, out);
            if (r == 0 && span != nullptr) *span = local;
        } else {
            r = eval_pcurve_derivs(pc, 1, &t, 0, out);
        }
        break;
    }
    default:
        return -1;
    }
    // An evaluation that reports success but yields an infinite or NaN value counts as a failure,
    // so that such values do not reach the boxes and sign tests.
    if (r != 0 || !finite6(out)) return -1;
    return 0;
}

// Dispatches on the curve type. The start parameter steers the search on a pcurve and is ignored
// for the other types; a string ignores tol as well, since its pieces are solved one by one.
int hull_tree_curve_project(const curve_hull_tree* tree, const double P[3], double tol, double start,
                            double foot[3], double* t, double* distance) {
    if (tree == nullptr || tree->curve == nullptr) return -1;
    if (tree->curve_type == GCO_PCURVE) {
        // The projection works on a copy of the start value, so *t is written only when it
        // succeeds.
        double x = start;
        if (project_point_on_nurbs_pcurve_from(static_cast<gco_pcurve*>(tree->curve), P, 1, tol, &x, foot, distance) !=
            0)
            return -1;
        *t = x;
        return 0;
    }
    if (tree->curve_type == GCO_STRING)
        return string_nearest_point(static_cast<const gco_string*>(tree->curve), P, foot, t, distance);
    return project_point_on_curve(tree->curve, tree->curve_type, P, tol, foot, t, distance) == 0 ? 0 : -1;
}

// Tries each straight piece of section 0 and keeps the nearest foot; on a tie the earlier piece
// stays. The parameter is the piece index plus the fraction along it, the same scale as the string
// boundaries in build_curve_hull_tree_of: a foot halfway along the third piece gives 2 + 0.5 =
// 2.5.
int string_nearest_point(const gco_string* string, const double P[3], double foot[3], double* t, double* distance) {
    if (string == nullptr || P == nullptr || string->num_sections < 1 || string->sections == nullptr) return -1;
    const gco_string_section& sec = string->sections[0];
    if (sec.num_points < 2 || sec.points == nullptr) return -1;
    bool found = false;
    for (int32_t i = 0; i + 1 < sec.num_points; ++i) {
        double f[3], s = 0, d = 0;
        if (closest_point_on_segment_clamped(sec.points + 3 * static_cast<std::size_t>(i),
                                             sec.points + 3 * static_cast<std::size_t>(i + 1), P, 3, f, &s,
                                             &d) != 0)
            continue;
        if (!std::isfinite(d)) continue;
        // Testing found first keeps *distance from being read before anything has been stored in
        // it.
        if (!found || d < *distance) {
            found = true;
            std::copy(f, f + 3, foot);
            *t = i + s;
            *distance = d;
        }
    }
    return found ? 0 : -1;
}

// The parameter range the top segments cover; an absent or empty tree gives 0 to 0.
void hull_tree_range(const curve_hull_tree* tree, double range[2]) {
    range[0] = range[1] = 0.0;
    if (tree == nullptr || tree->segments.empty()) return;
    range[0] = tree->segments.front().t0;
    range[1] = tree->segments.back().t1;
}

// Collects segment boundaries for the curve type, then the point and derivative at each, then
// makes one level 1 segment between each two neighbours. *tree is null after any failure. The tree
// keeps the curve pointer without copying the curve, so the curve has to outlive it.
int build_curve_hull_tree_of(void* curve, int32_t curve_type, curve_hull_tree** tree) {
    if (tree == nullptr) return -1;
    *tree = nullptr;
    if (curve == nullptr) return -1;
    std::unique_ptr<curve_hull_tree> made(new (std::nothrow) curve_hull_tree);
    if (!made) return -1;
    made->curve = curve;
    made->curve_type = curve_type;
    // Work arrays kept with the thread: the analysis builds a tree for every
    // edge of every solid.
    thread_local std::vector<double> bounds;      // segment boundaries
    thread_local std::vector<double> data;        // 6 doubles per boundary, when known
    thread_local std::vector<int32_t> picks;      // the sample table entries taken
    // The arrays still hold the previous call's values. An empty data array is also the signal
    // further down that the boundaries have yet to be evaluated.
    bounds.clear();
    data.clear();
    bool string = false;
    switch (curve_type) {
    case GCO_CONIC: {
        const auto* conic = static_cast<const gco_conic*>(curve);
        const double s = conic->start_angle, e = conic->end_angle;
        // Refuses ranges with too many segments before the cast to an integer below. The negated
        // comparison keeps reversed ranges, which then get one segment.
        if (!std::isfinite(s) || !std::isfinite(e) || !(e - s < kMaxHullSegments - 1)) return -1;
        // Pieces come out shorter than one parameter unit: a range of 2 gives n = 3 and pieces of
        // 0.667. The last boundary is set to e itself, so rounding cannot move the end.
        const int32_t n = 1 + static_cast<int32_t>(std::max(0.0, e - s));
        for (int32_t i = 0; i <= n; ++i) bounds.push_back(i == n ? e : s + (e - s) * i / n);
        break;
    }
    case GCO_STRING: {
        const auto* str = static_cast<const gco_string*>(curve);
        if (str->num_sections < 1 || str->sections == nullptr || str->sections[0].num_points < 2 ||
            str->sections[0].points == nullptr)
            return -1;
        const int32_t n = str->sections[0].num_points - 1;
        if (n > kMaxHullSegments) return -1;
        for (int32_t i = 0; i <= n; ++i) bounds.push_back(static_cast<double>(i));
        string = true;
        break;
    }
    case GCO_PCURVE: {
        auto* pc = static_cast<gco_pcurve*>(curve);
        // The sample table is built on first use and stays on the pcurve, so making a tree can
        // modify the curve.
        if (pc->samples == nullptr && build_pcurve_sample_table(pc) != 0) return -1;
        const pcurve_sample_table* table = pc->samples;
        if (table == nullptr || table->nsamples < 2 || table->sample_params == nullptr || table->samples == nullptr)
            return -1;
        const int32_t n = table->nsamples;
        picks.clear();
        if (n <= 200) {
            for (int32_t i = 0; i < n; ++i) picks.push_back(i);
        } else {
            // A long table is thinned to roughly eight pieces per scaled unit of chord length.
            // With n = 1001 and scaled = 50.7, m is 50, the stride c is 1000 / 50 = 20 and the
            // picks are 0, 20, ..., 980 and 1000, which makes 50 segments.
            double length = 0.0;
            for (int32_t i = 1; i < n; ++i)
                length += dist3(table->samples + 6 * static_cast<std::size_t>(i - 1),
                                table->samples + 6 * static_cast<std::size_t>(i));
            const double scaled = length * run_unit_scale() * 8.0;
            // Starting at 1 avoids a division by zero for very short curves, and the cap keeps the
            // cast within the integer range.
            int32_t m = 1;
            if (scaled >= 1.0) m = scaled < 1e9 ? static_cast<int32_t>(scaled) : 1000000000;
            // A stride of at least 2 means that a table of more than 200 samples is thinned
            // however long the curve is.
            int32_t c = std::max<int32_t>(2, (n - 1) / m);
            for (int32_t i = 0; i < n - 1; i += c) picks.push_back(i);
            // The loop stops short of the last sample, so adding it here makes the tree reach the
            // curve's end without a duplicate boundary.
            picks.push_back(n - 1);
        }
        if (static_cast<int32_t>(picks.size()) - 1 > kMaxHullSegments) return -1;
        for (int32_t i : picks) {
            bounds.push_back(table->sample_params[i]);
            data.insert(data.end(), table->samples + 6 * static_cast<std::size_t>(i),
                        table->samples + 6 * static_cast<std::size_t>(i) + 6);
        }
        break;
    }
    default:
        return -1;
    }
    if (bounds.size() < 2) return -1;
    // Conics and strings arrive here without data; a pcurve has already copied its points and
    // derivatives from the table.
    if (data.empty()) {
        data.resize(6 * bounds.size());
        for (std::size_t i = 0; i < bounds.size(); ++i)
            if (hull_tree_curve_eval(made.get(), bounds[i], nullptr, &data[6 * i]) != 0) return -1;
    }
    // Table samples have not passed through hull_tree_curve_eval, so this is where their values
    // are checked.
    for (std::size_t i = 0; i < data.size(); ++i)
        if (!std::isfinite(data[i])) return -1;
    const std::size_t count = bounds.size() - 1;
    made->segments.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        curve_hull_segment& s = made->segments[i];
        s.level = 1;
        s.t0 = bounds[i];
        s.t1 = bounds[i + 1];
        std::copy(&data[6 * i], &data[6 * i] + 6, s.start);
        std::copy(&data[6 * (i + 1)], &data[6 * (i + 1)] + 6, s.end);
        // Two pieces meet at a corner, but just one derivative was evaluated there. A straight
        // piece has one direction throughout, so it takes the derivative at its own start for both
        // ends.
        if (string)
            for (int k = 0; k < 3; ++k) s.end[3 + k] = s.start[3 + k];
        set_hull_box(s, string);
    }
    *tree = made.release();
    return 0;
}

// Tree of the entity in a block slot. Slot 0 and ids outside the block give -1 without a log line;
// a failed build gives -1 with one.
int build_curve_hull_tree(gco_block* block, int32_t curve_id, curve_hull_tree** tree) {
    if (tree == nullptr) return -1;
    *tree = nullptr;
    if (block == nullptr || block->gco_data == nullptr || curve_id <= 0 || curve_id >= block->num_ents) return -1;
    const int32_t type = slot_entity_type(block->gco_data, curve_id);
    const int r = build_curve_hull_tree_of(block->gco_data[curve_id].entity, type, tree);
    if (r != 0) log_debug("build_curve_hull_tree : no hull tree for curve %d (type %d)\n", curve_id, type);
    return r;
}

// Subdivisions and results hang on the segments by owning pointers and go with the tree. Null is
// accepted.
void free_curve_hull_tree(curve_hull_tree* tree) { delete tree; }

// Cheap rejection before any subdivision or projection. Both boxes grow by tol, so gaps up to
// about 2 tol pass: with tol 0.01, a box ending at x = 1 overlaps one starting at 1.015 but not
// one starting at 1.03. Segments that merely touch their parameter range still count.
bool segment_boxes_overlap(const curve_hull_segment& a, const curve_hull_segment& b, const double range_a[2],
                           const double range_b[2], double tol) {
    for (int k = 0; k < 3; ++k) {
        if (a.box[k] - tol > b.box[3 + k] + tol) return false;
        if (b.box[k] - tol > a.box[3 + k] + tol) return false;
    }
    if (a.t1 < range_a[0] || a.t0 > range_a[1]) return false;
    if (b.t1 < range_b[0] || b.t0 > range_b[1]) return false;
    return true;
}

namespace {

// The counts of curve_hull_work_counts, kept with the thread.
thread_local int64_t subdivisions_made = 0;
thread_local int64_t results_made = 0;

}  // namespace

// Running totals of the calling thread, which nothing here resets; the cost of one operation is
// the difference of two readings. Either pointer may be null.
void curve_hull_work_counts(int64_t* subdivisions, int64_t* results) {
    if (subdivisions != nullptr) *subdivisions = subdivisions_made;
    if (results != nullptr) *results = results_made;
}

namespace {

// The inner points t[1] to t[4] of a subdivision into data (6 doubles each
// from data + 6): hull_tree_curve_eval of each from the span guess, a
// pcurve's four in one evaluation at the spans found for them, which
// evaluates each on its own span as four calls would. 0, or -1 as the first
// failing evaluation.
int subdivision_points(const curve_hull_tree* tree, const double t[6], int32_t span, double data[36]) {
    auto* pc = tree->curve_type == GCO_PCURVE ? static_cast<gco_pcurve*>(tree->curve) : nullptr;
    // Conics, strings and pcurves without a usable knot vector are evaluated point by point; each
    // point starts from the same guess.
    if (pc == nullptr || pc->knots == nullptr || pc->degree < 1 || pc->npoints < pc->degree + 1) {
        for (int i = 1; i <= 4; ++i) {
            int32_t local = span;
            if (hull_tree_curve_eval(tree, t[i], &local, data + 6 * i) != 0) return -1;
        }
        return 0;
    }
    int32_t spans[4];
    for (int i = 1; i <= 4; ++i) {
        spans[i - 1] = span;
        if (!std::isfinite(t[i]) ||
            find_knot_span_hint(pc->npoints + pc->degree - 1, pc->degree, pc->knots, t[i], &spans[i - 1]) != 0)
            return -1;
    }
    // The offsets leave the first and last six doubles of data alone, which the caller has filled
    // with the parent's ends.
    if (eval_pcurve_at_spans(pc, 4, t + 1, 0, spans, 1, data + 6) != 0) return -1;
    for (int i = 1; i <= 4; ++i)
        if (!finite6(data + 6 * i)) return -1;
    return 0;
}

}  // namespace

// Splits a segment into five equal parameter parts, one level deeper. A segment that already has a
// child is left as it is, so repeated calls cost nothing. The segment array is not resized, so
// references into it stay valid.
int subdivide_curve_segment(curve_hull_tree* tree, int32_t index) {
    if (tree == nullptr || index < 0 || index >= static_cast<int32_t>(tree->segments.size())) return -1;
    curve_hull_segment& parent = tree->segments[index];
    if (parent.child) return 0;
    std::unique_ptr<curve_hull_tree> child(new (std::nothrow) curve_hull_tree);
    if (!child) return -1;
    child->curve = tree->curve;
    child->curve_type = tree->curve_type;
    const bool string = tree->curve_type == GCO_STRING;
    double t[6], data[36];
    // The last parameter is t1 itself rather than a rounded sum, so the last part ends exactly
    // where the next segment begins.
    for (int i = 0; i <= 5; ++i) t[i] = i == 5 ? parent.t1 : parent.t0 + (parent.t1 - parent.t0) * i / 5.0;
    int32_t span = parent.span_hint;
    // The knot span is searched once at the first inner point and kept in the parent; the five
    // parts inherit it as their starting guess.
    if (tree->curve_type == GCO_PCURVE && span < 0) {
        auto* pc = static_cast<gco_pcurve*>(tree->curve);
        if (pc->knots != nullptr &&
            find_knot_span_hint(pc->npoints + pc->degree - 1, pc->degree, pc->knots, t[1], &span) == 0)
            parent.span_hint = span;
    }
    if (!string) {
        // Reusing the stored ends saves two evaluations and keeps the outer parts joined exactly
        // to the neighbouring segments.
        std::copy(parent.start, parent.start + 6, data);
        std::copy(parent.end, parent.end + 6, data + 30);
        if (subdivision_points(tree, t, span, data) != 0) return -1;
    } else {
        for (int i = 0; i <= 5; ++i) {
            int32_t local = span;
            if (hull_tree_curve_eval(tree, t[i], &local, data + 6 * i) != 0) return -1;
        }
    }
    child->segments.resize(5);
    for (int i = 0; i < 5; ++i) {
        curve_hull_segment& s = child->segments[i];
        s.level = parent.level + 1;
        s.t0 = t[i];
        s.t1 = t[i + 1];
        s.span_hint = parent.span_hint;
        std::copy(data + 6 * i, data + 6 * i + 6, s.start);
        std::copy(data + 6 * (i + 1), data + 6 * (i + 1) + 6, s.end);
        if (string)
            for (int k = 0; k < 3; ++k) s.end[3 + k] = s.start[3 + k];
        set_hull_box(s, string);
    }
    // The parent's own box was estimated from its two ends. The union of the five finer boxes
    // replaces it, so later overlap tests on this segment use the refined box.
    for (int k = 0; k < 3; ++k) {
        parent.box[k] = child->segments[0].box[k];
        parent.box[3 + k] = child->segments[0].box[3 + k];
        for (int i = 1; i < 5; ++i) {
            parent.box[k] = std::min(parent.box[k], child->segments[i].box[k]);
            parent.box[3 + k] = std::max(parent.box[3 + k], child->segments[i].box[3 + k]);
        }
    }
    // The child is attached last, so a failed evaluation leaves the segment undivided and a later
    // call can try again.
    parent.child = std::move(child);
    ++subdivisions_made;
    return 0;
}

// Rejects a pair when both ends of each segment lie strictly on one side of the normal planes at
// the other's ends. Take a from x = 5 to 6 and b from 0 to 1, both directed along +x: v is 5, 4,
// 6, 5 and w is -5, -6, -4, -5, so the answer is 0. A single zero or mixed sign in v or w gives 1.
int segment_pair_may_approach(const curve_hull_segment& a, const curve_hull_segment& b) {
    auto same_side = [](const double v[4]) {
        return (v[0] < 0 && v[1] < 0 && v[2] < 0 && v[3] < 0) || (v[0] > 0 && v[1] > 0 && v[2] > 0 && v[3] > 0);
    };
    auto side = [](const double* p, const double* q, const double* e) {
        const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        return dot3(d, e);
    };
    const double* P0 = a.start;
    const double* P1 = a.end;
    const double* Q0 = b.start;
    const double* Q1 = b.end;
    const double v[4] = {side(P0, Q0, b.start + 3), side(P0, Q1, b.end + 3), side(P1, Q0, b.start + 3),
                         side(P1, Q1, b.end + 3)};
    if (!same_side(v)) return 1;
    const double w[4] = {side(Q0, P0, a.start + 3), side(Q0, P1, a.end + 3), side(Q1, P0, a.start + 3),
                         side(Q1, P1, a.end + 3)};
    return same_side(w) ? 0 : 1;
}

namespace {

// Foot of P on B: 0 when its parameter lies inside range_b, 1 when outside
// (move_into_range then moves it to the nearer range end), -1 when the
// projection fails.
int foot_in_range(curve_hull_tree* B, const double P[3], double ptol, double start, const double range_b[2],
                  double foot[3], double* u, double* distance) {
    if (hull_tree_curve_project(B, P, ptol, start, foot, u, distance) != 0) return -1;
    // The foot is returned unmoved, because the caller may need to know that it fell outside the
    // range or to test the direction to it first.
    if (*u < range_b[0] || *u > range_b[1]) {
        return 1;  // the caller decides when to move it
    }
    return 0;
}

int move_into_range(curve_hull_tree* B, const double P[3], const double range_b[2], double foot[3], double* u,
                    double* distance) {
    // A foot already in range is left untouched. Otherwise the range end is evaluated before any
    // output changes, so a failure leaves all three as they were.
    if (!(*u < range_b[0] || *u > range_b[1])) return 0;
    const double end = *u < range_b[0] ? range_b[0] : range_b[1];
    double v[6];
    if (hull_tree_curve_eval(B, end, nullptr, v) != 0) return -1;
    *u = end;
    std::copy(v, v + 3, foot);
    *distance = dist3(P, foot);
    return 0;
}

}  // namespace

// Looks for a local minimum of the distance from a to curve B. Let e be the dot product of the
// vector to the foot with A's derivative: it is positive while moving forward approaches the foot,
// so a minimum lies where e passes from positive to negative. Returning 0 with code 0 means no
// approach; code 1 is a meeting, 2 an approach within tol and 3 one at the end of the searched
// part. The other outputs are written only with a nonzero code.
int segment_pair_closest_approach(curve_hull_tree* A, curve_hull_segment& a, curve_hull_tree* B,
                                  curve_hull_segment& b, const double range_a[2], const double range_b[2], double tol,
                                  double* param_a, double* param_b, double point_a[3], double point_b[3],
                                  double* distance, int32_t* code) {
    *code = 0;
    const double ptol = 1e-5 * tol;
    auto report = [&](int32_t c, double s, double u, const double* P, const double* F, double X) {
        *code = c;
        *param_a = s;
        *param_b = u;
        std::copy(P, P + 3, point_a);
        std::copy(F, F + 3, point_b);
        *distance = X;
        return 0;
    };
    if (segment_pair_may_approach(a, b) == 0) return 0;
    // A segment that just touches the range passes segment_boxes_overlap, but has no length to
    // search here.
    if (range_a[0] >= a.t1 || a.t0 >= range_a[1]) return 0;
    const double b_mid = 0.5 * (b.t0 + b.t1);

    // Start of the searched part of a.
    const double s0 = std::max(a.t0, range_a[0]);
    double A0[6];
    if (s0 == a.t0) {
        std::copy(a.start, a.start + 6, A0);
    } else {
        int32_t span = a.span_hint;
        if (hull_tree_curve_eval(A, s0, &span, A0) != 0) return -1;
    }
    double F0[3], u0 = 0, d0 = 0;
    const int in0 = foot_in_range(B, A0, ptol, b_mid, range_b, F0, &u0, &d0);
    if (in0 < 0) return -1;
    // A start already within tol of a foot inside the range is reported at once, without searching
    // for a closer point further on.
    if (d0 < tol && in0 == 0) return report(d0 < 1e-13 ? 1 : 2, s0, u0, A0, F0, d0);
    const double g0[3] = {F0[0] - A0[0], F0[1] - A0[1], F0[2] - A0[2]};
    const double e0 = dot3(g0, A0 + 3);
    // The foot lies behind the start, so the distance is already growing there. The test uses the
    // unmoved foot; the move into the range follows it.
    if (e0 < 0) return 0;
    if (move_into_range(B, A0, range_b, F0, &u0, &d0) != 0) return -1;
    if (d0 < 1e-13) return report(1, s0, u0, A0, F0, d0);

    // End of the searched part.
    const double s1 = std::min(a.t1, range_a[1]);
    double A1[6];
    if (s1 == a.t1) {
        std::copy(a.end, a.end + 6, A1);
    } else {
        int32_t span = a.span_hint;
        if (hull_tree_curve_eval(A, s1, &span, A1) != 0) return -1;
    }
    double F1[3], u1 = 0, d1 = 0;
    if (foot_in_range(B, A1, ptol, b_mid, range_b, F1, &u1, &d1) < 0) return -1;
    if (move_into_range(B, A1, range_b, F1, &u1, &d1) != 0) return -1;
    if (d1 < 1e-13) return report(1, s1, u1, A1, F1, d1);
    const double g1[3] = {F1[0] - A1[0], F1[1] - A1[1], F1[2] - A1[2]};
    const double e1 = dot3(g1, A1 + 3);
    // The distance is still falling at the end, so the end is the nearest point of this part,
    // reported if within tol. The second case, e zero at both ends, offers no sign change to
    // bracket.
    if (e1 > 0 || (e1 == 0 && e0 == 0)) {
        if (d1 < tol) return report(3, s1, u1, A1, F1, d1);
        return 0;
    }
    // The approach belongs to another segment of B.
    if ((u0 < b.t0 && u1 < b.t0) || (u0 > b.t1 && u1 > b.t1)) return 0;

    // Bracket [U, S] on a with e(U) > 0 > e(S).
    double U = s0, S = s1, eU = e0, eS = e1, uU = u0, uS = u1;
    double prev[3] = {A1[0], A1[1], A1[2]};
    int32_t span = a.span_hint;
    // A at s, its foot on B inside the range, the distance and e.
    auto probe = [&](double s, double As[6], double F[3], double* u, double* X, double* e) {
        if (hull_tree_curve_eval(A, s, &span, As) != 0) return -1;
        // The projection starts midway between the feet of the bracket's ends, so its guess
        // follows the bracket as it narrows.
        if (foot_in_range(B, As, ptol, 0.5 * (uU + uS), range_b, F, u, X) < 0) return -1;
        if (move_into_range(B, As, range_b, F, u, X) != 0) return -1;
        const double g[3] = {F[0] - As[0], F[1] - As[1], F[2] - As[2]};
        *e = dot3(g, As + 3);
        return 0;
    };
    // The search settles within the tolerance: a crossing (the distance
    // falls to 0 where e changes sign) or a closest approach (it levels off).
    // The settling test alone cannot tell them apart, since the points move
    // less than 0.01 tol while a crossing is still up to about that far off:
    // the bracket is narrowed further by false position (Illinois) until the
    // curves meet, the bracket is used up or 50 steps are done.
    auto settle = [&](double s, const double* As, const double* F, double u, double X) {
        // A step can land farther away than an earlier one, so the nearest point seen is kept and
        // reported if no meeting turns up.
        double bs = s, bu = u, bX = X, bA[3] = {As[0], As[1], As[2]}, bF[3] = {F[0], F[1], F[2]};
        int kept = 0;  // the end kept by the last steps: +1 U, -1 S
        for (int k = 0; k < 50; ++k) {
            if (!(S - U > 1e-15 * (1.0 + std::fabs(U) + std::fabs(S)))) break;
            const double t = eU != eS ? U + eU / (eU - eS) * (S - U) : 0.5 * (U + S);
            double Ak[6], Fk[3], uk = 0, Xk = 0, ek = 0;
            // Unlike in the main search, a failed probe just ends the refinement; the point
            // already within tol is still reported.
            if (probe(t, Ak, Fk, &uk, &Xk, &ek) != 0) break;
            if (Xk < bX) {
                bs = t;
                bu = uk;
                bX = Xk;
                std::copy(Ak, Ak + 3, bA);
                std::copy(Fk, Fk + 3, bF);
            }
            if (Xk < 1e-8) return report(1, t, uk, Ak, Fk, Xk);
            if (ek > 0) {
                U = t;
                eU = ek;
                uU = uk;
                // S has stayed put for two steps running. Halving its value pulls the next point
                // towards it: on a unit bracket with eU = 1, eS = -4 puts the point at 0.2 and eS
                // = -2 at 0.333.
                if (kept == -1) eS *= 0.5;
                kept = -1;
            } else if (ek < 0) {
                S = t;
                eS = ek;
                uS = uk;
                if (kept == 1) eU *= 0.5;
                kept = 1;
            } else {
                break;
            }
        }
        return report(2, bs, bu, bA, bF, bX);
    };
    for (int step = 1; step <= 20; ++step) {
        const double fp = eU != eS ? U + eU / (eU - eS) * (S - U) : 0.5 * (U + S);
        // Mixing in a quarter of the midpoint keeps false position from creeping along one end.
        // For U = 0, S = 1, eU = 3 and eS = -1, fp is 0.75 and s is 0.5625 + 0.125 = 0.6875.
        const double s = 0.75 * fp + 0.25 * (U + S) / 2.0;
        double As[6], F[3], u = 0, X = 0, e = 0;
        if (probe(s, As, F, &u, &X, &e) != 0) return -1;
        if (X < 1e-8) return report(1, s, u, As, F, X);
        if (e > 0) {
            U = s;
            eU = e;
            uU = u;
        } else if (e < 0) {
            S = s;
            eS = e;
            uS = u;
        } else {
            if (X <= tol) return report(2, s, u, As, F, X);
            return 0;
        }
        if (step >= 4) {
            // From the sixth step on, a point still farther away than tol ends the search without
            // a result.
            if (step >= 6 && X > tol) return 0;
            const double m[3] = {As[0] - prev[0], As[1] - prev[1], As[2] - prev[2]};
            // Squared form of a move shorter than 0.01 tol since the previous step.
            if (dot3(m, m) < 1e-4 * tol * tol) {
                if (X <= tol) return settle(s, As, F, u, X);
                return 0;
            }
        }
        std::copy(As, As + 3, prev);
    }
    // Twenty steps without settling count as no approach, not as an error.
    return 0;
}

// Tests one segment of A against the segments of B in order. Level 1 pairs are split and handed to
// curve_tree_intersect, whose level 2 pairs are then solved directly, so the recursion goes one
// level down. Results are therefore stored on A's level 2 segments. A failed pair makes the status
// -1 but the rest are still tried; a failed split or allocation returns at once.
int curve_segment_intersect(curve_hull_tree* A, int32_t index, curve_hull_tree* B, const double range_a[2],
                            const double range_b[2], double tol) {
    if (A == nullptr || B == nullptr || index < 0 || index >= static_cast<int32_t>(A->segments.size())) return -1;
    int status = 0;
    for (std::size_t j = 0; j < B->segments.size(); ++j) {
        curve_hull_segment& a = A->segments[index];
        if (a.result) break;
        curve_hull_segment& b = B->segments[j];
        if (!segment_boxes_overlap(a, b, range_a, range_b, tol)) continue;
        bool a_split = false, b_split = false;
        if (a.level == 1) {
            if (subdivide_curve_segment(A, index) != 0) return -1;
            // Set also when the segment had been split for an earlier partner: it means that there
            // are children to descend into.
            a_split = true;
        }
        if (b.level == 1) {
            if (subdivide_curve_segment(B, static_cast<int32_t>(j)) != 0) return -1;
            b_split = true;
        }
        if (a_split && b_split) {
            if (curve_tree_intersect(A->segments[index].child.get(), B->segments[j].child.get(), range_a, range_b,
                                     tol) != 0)
                status = -1;
            // The loop goes on, because other parts of this segment may approach later segments of
            // B.
            continue;
        }
        if (a_split || b_split) continue;  // levels out of step: trees of one depth never get here
        double pa = 0, pb = 0, xa[3], xb[3], d = 0;
        int32_t code = 0;
        if (segment_pair_closest_approach(A, a, B, b, range_a, range_b, tol, &pa, &pb, xa, xb, &d, &code) != 0) {
            status = -1;
            continue;
        }
        // Both parameters get a slack of 1e-6, so rounding at a range end does not discard a
        // result.
        if (code > 0 && pa >= range_a[0] - 1e-6 && pa <= range_a[1] + 1e-6 && pb >= range_b[0] - 1e-6 &&
            pb <= range_b[1] + 1e-6) {
            std::unique_ptr<curve_pair_result> r(new (std::nothrow) curve_pair_result);
            if (!r) return -1;
            r->code = code;
            std::copy(xa, xa + 3, r->point_a);
            std::copy(xb, xb + 3, r->point_b);
            r->distance = d;
            r->read_mark = -1;
            r->param_a = pa;
            r->param_b = pb;
            a.result = std::move(r);
            ++results_made;
            // Each segment of A holds one result: the first found in B's order, which need not be
            // the nearest.
            break;
        }
    }
    return status;
}

// Results go onto A's side, while both trees may gain subdivisions, which later calls reuse.
// Segments of A that already hold a result are skipped, so a second call keeps earlier results
// even if its ranges or tolerance differ.
int curve_tree_intersect(curve_hull_tree* A, curve_hull_tree* B, const double range_a[2], const double range_b[2],
                         double tol) {
    if (A == nullptr || B == nullptr) return -1;
    int status = 0;
    for (std::size_t i = 0; i < A->segments.size(); ++i) {
        if (A->segments[i].result) continue;
        if (curve_segment_intersect(A, static_cast<int32_t>(i), B, range_a, range_b, tol) != 0) status = -1;
    }
    return status;
}
