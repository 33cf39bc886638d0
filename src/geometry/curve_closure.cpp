// Closed test of a pcurve (see curve_closure.h).
#include "geometry/curve_closure.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"

namespace {

// First tolerance of the closed test, and the number of tenfold smaller passes.
constexpr double kFirstTolerance = 0.001;
// With four passes the tolerance runs 1e-3, 1e-4, 1e-5 and 1e-6. A lower count would leave very
// small loops classed as open.
constexpr int kPasses = 4;
// A conic closes when its sweep is within this of 2 pi.
constexpr double kConicClosure = 1e-5;
constexpr double kTwoPi = 2 * 3.14159265358979323846;

// True when a and b differ by more than tol in some coordinate (or are not
// numbers).
bool differ(const double* a, const double* b, double tol) {
    for (int k = 0; k < 3; ++k) {
        // The negated <= matters: a comparison with NaN is false, so a NaN coordinate counts as a
        // difference here. Written as a plain >, it would pass as equal.
        if (!(std::fabs(a[k] - b[k]) <= tol)) return true;
    }
    return false;
}

// The three sampled points lie in p at offsets 0 (start), 3 (middle) and 6 (end). A failed
// evaluation counts as open.
int32_t trimmed_closure(const gco_pcurve* curve) {
    const double fractions[3] = {0.0, 0.5, 1.0};
    double p[9];
    if (eval_pcurve(curve, 3, fractions, 1, p) != 0) return 0;
    double tol = kFirstTolerance;
    for (int pass = 0; pass < kPasses; ++pass, tol /= 10.0) {
        // The ends are compared before the middle in each pass, so a curve is called closed only
        // at a tolerance its ends satisfy. Example: ends equal and middle 4e-5 away gives no
        // decision at 1e-3 and 1e-4, then closed at 1e-5. Ends 0.0005 apart with the middle 0.0004
        // away pass 1e-3 undecided and are open at 1e-4.
        if (differ(p, p + 6, tol)) return 0;
        if (differ(p, p + 3, tol)) return 1;
    }
    return 0;
}

// Needs at least three control points, which the caller ensures. Points are four doubles apart,
// and only the first three are compared, so a differing weight does not open the curve.
int32_t control_point_closure(const gco_pcurve* curve) {
    const int32_t m = curve->npoints;
    const double* first = curve->points;
    const double* last = curve->points + 4 * static_cast<std::size_t>(m - 1);
    double tol = kFirstTolerance;
    for (int pass = 0; pass < kPasses; ++pass, tol /= 10.0) {
        if (differ(first, last, tol)) return 0;
        for (int32_t i = 1; i < m - 1; ++i) {
            if (differ(curve->points + 4 * static_cast<std::size_t>(i), last, tol)) return 1;
        }
    }
    return 0;
}

}  // namespace

int bspline_curve_sample_check(const gco_pcurve* curve, int32_t* closed, double range[2]) {
    if (closed != nullptr) *closed = 0;
    if (curve == nullptr || closed == nullptr || range == nullptr) return -1;
    // The range is reported even for curves that the next test leaves as open, so callers can use
    // it whenever the status is 0.
    const int status = get_pcurve_extents(curve, &range[0], &range[1]);
    if (status != 0 || curve->npoints <= 2 || curve->points == nullptr) return status;
    *closed = (curve->trim_flag == 1) ? trimmed_closure(curve) : control_point_closure(curve);
    return status;
}

int check_conic_closed(const gco_conic* c, int32_t* closed, double range[2]) {
    if (c == nullptr || closed == nullptr || range == nullptr) return -1;
    *closed = 0;
    range[0] = c->start_angle;
    range[1] = c->end_angle;
    // The absolute sweep makes the direction irrelevant. Example: 0 to 6.28318 misses 2 pi by
    // about 5.3e-6 and is closed, while a sweep of 4 pi is not.
    if ((c->type == 'a' || c->type == 'e') &&
        std::fabs(std::fabs(c->end_angle - c->start_angle) - kTwoPi) < kConicClosure)
        *closed = 1;
    return 0;
}

int check_curve_closed(gco_data* slot, int32_t* closed, double range[2]) {
    if (closed == nullptr || range == nullptr) return -1;
    *closed = 0;
    const int type = (slot != nullptr && slot->header != nullptr && slot->entity != nullptr)
                         ? slot->header->entity_type
                         : 0;
    if (type == GCO_CONIC) return check_conic_closed(static_cast<const gco_conic*>(slot->entity), closed, range);
    if (type == GCO_STRING) {
        range[0] = 0.0;
        range[1] = 1.0;
        return 0;
    }
    // A failed pcurve test falls through to the message below; closed is already 0 by then.
    if (type == GCO_PCURVE &&
        bspline_curve_sample_check(static_cast<const gco_pcurve*>(slot->entity), closed, range) == 0)
        return 0;
    log_error("Error in checking of curve for closed condition\n");
    return -1;
}

namespace {

// A copy of the pcurve trimmed to its range and given explicit knots (a form
// 's' or 'z' curve becomes form 'n'), or null.
gco_pcurve* trimmed_nurbs_copy(const gco_pcurve* curve) {
    double start = 0.0, end = 0.0;
    if (get_pcurve_extents(curve, &start, &end) != 0) return nullptr;
    gco_pcurve* source = const_cast<gco_pcurve*>(curve);
    gco_pcurve* copy = copy_pcurve(&source);
    if (copy == nullptr) return nullptr;
    // The range is written into the copy as an explicit trim before trim_pcurve runs, so an
    // untrimmed source goes through the same path as a trimmed one.
    copy->trim_flag = 1;
    copy->extents[0] = start;
    copy->extents[1] = end;
    // The joining code indexes knots and points directly, so a copy lacking either, or not in form
    // 'n', is rejected here.
    if (trim_pcurve(&copy) != 0 || copy->knots == nullptr || copy->points == nullptr || copy->type != 'n') {
        free_pcurve(&copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

int join_pcurves(const gco_pcurve* first, const gco_pcurve* second, gco_pcurve** joined) {
    if (joined == nullptr) return -1;
    *joined = nullptr;
    if (first == nullptr || second == nullptr || first->degree != second->degree || first->degree < 1) return -1;
    gco_pcurve* a = trimmed_nurbs_copy(first);
    gco_pcurve* b = a != nullptr ? trimmed_nurbs_copy(second) : nullptr;
    auto done = [&](int status) {
        free_pcurve(&a);
        free_pcurve(&b);
        return status;
    };
    if (a == nullptr || b == nullptr) return done(-1);
    const int p = a->degree, na = a->npoints, nb = b->npoints;
    // The joint point is shared, hence the minus one. The bound is the largest signed 16-bit
    // value.
    if (na + nb - 1 > 32767) return done(-1);
    // The end of the first and the start of the second must meet.
    const double* ea = a->points + 4 * (na - 1);
    const double* sb = b->points;
    for (int c = 0; c < 3; ++c)
        if (!(std::fabs((ea[c] + a->origin[c]) - (sb[c] + b->origin[c])) <= 1e-4)) return done(-1);
    // The joint keeps only the first curve's control point, so the weights have to agree as well
    // as the positions.
    if (!(std::fabs(ea[3] - sb[3]) <= 1e-4)) return done(-1);

    const int n = na + nb - 1;
    std::vector<double> points(static_cast<size_t>(4) * n), knots;
    for (int i = 0; i < 4 * na; ++i) points[i] = a->points[i];
    for (int i = 1; i < nb; ++i) {
        double* q = &points[4 * (na - 1 + i)];
        for (int c = 0; c < 3; ++c) q[c] = b->points[4 * i + c] + b->origin[c] - a->origin[c];
        q[3] = b->points[4 * i + 3];
    }
    // A curve of this form holds npoints + degree - 1 knots. Example with degree 3 and two curves
    // of 4 points, each with knots 0,0,0,1,1,1: the first gives 6, the second adds its last three
    // shifted by 1, and 0,0,0,1,1,1,2,2,2 makes the 9 knots that 7 points need.
    const int ka = na + p - 1;
    knots.assign(a->knots, a->knots + ka);
    const double shift = a->knots[ka - 1] - b->knots[0];
    for (int i = p; i <= nb + p - 2; ++i) knots.push_back(b->knots[i] + shift);
    const double extents[2] = {knots.front(), knots.back()};
    const int rational = (first->rational > 0 || second->rational > 0) ? 1 : 0;
    *joined = create_pcurve(702, p, n, points.data(), knots.data(), a->origin, 1, extents, 0, rational, 0, 0, 0);
    return done(*joined != nullptr ? 0 : -1);
}

int restart_closed_pcurve(gco_pcurve* curve, const double P[3], gco_pcurve** restarted) {
    if (restarted == nullptr) return -1;
    *restarted = nullptr;
    int32_t closed = 0;
    double range[2];
    if (bspline_curve_sample_check(curve, &closed, range) != 0 || closed != 1) return -1;
    const double period = range[1] - range[0];
    double foot[3], s = 0.0, dist = 0.0;
    if (project_point_on_pcurve(curve, P, 1e-5, foot, &s, &dist) != 0) return -1;
    if (std::fabs(s - range[0]) < 0.001 * period || std::fabs(s - range[1]) < 0.001 * period) return 0;
    // Joining the curve to itself gives two periods in a row, so one full period starting anywhere
    // in the first lies inside it. Example: range [0, 4] and s = 1 gives a joined range [0, 8]
    // trimmed to [1, 5].
    gco_pcurve* twice = nullptr;
    if (join_pcurves(curve, curve, &twice) != 0) return -1;
    // The joined curve starts at the knot the trimmed copy begins with.
    const double base = twice->knots[0];
    twice->trim_flag = 1;
    twice->extents[0] = base + (s - range[0]);
    twice->extents[1] = base + (s - range[0]) + period;
    if (trim_pcurve(&twice) != 0) {
        free_pcurve(&twice);
        return 0;
    }
    *restarted = twice;
    return 0;
}
