// Pcurve trimming and parameter range (forms in pcurve_trim.h).
//
// Sections, in order: the cut of plain arrays at one value; the parameter range;
// the two pcurve trims.
//
// A cut inserts the value until it has multiplicity p (Boehm insertion,
// knot_insert), which splits the B-spline into two B-splines that meet there,
// and keeps one of them. Example, p = 3, stored knots 0 0 0 1 2 3 3 3 (six
// points), kept after 0.5:
//     insert 0.5 three times:  0 0 0 .5 .5 .5 1 2 3 3 3   (nine points)
//     keep from index f + p:         .5 .5 .5 1 2 3 3 3   (points 3 .. 8)
// where f counts the interior knots before the cut (here none).
//
// Every cut is made on working copies and committed only when it has
// succeeded, so a failed trim leaves the curve's points, knots and extents as
// they were.
#include "geometry/pcurve_trim.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_memory.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "math/geometry_tolerances.h"
#include "math/vector_math.h"

namespace {

// ---- Cut of plain arrays at one value ------------------------------------------------

// Fractions of the knot range used by the trims (geometry_tolerances.h).
constexpr double kCutFraction = geom_tol::trim_cut_fraction;
constexpr double kShortFraction = geom_tol::trim_short_fraction;
constexpr double kNudgeFraction = geom_tol::trim_nudge_fraction;
constexpr double kNearKnotFactor = geom_tol::trim_near_knot_factor;
constexpr double kMinKeptLengthMm = geom_tol::trim_min_kept_length_mm;

// A B-spline in working arrays: dim doubles per point, one weight per point,
// m + p - 1 stored knots.
struct CutArrays {
    std::vector<double> points;    // dim doubles per point
    std::vector<double> weights;   // one per point (used when rational)
    std::vector<double> knots;     // stored knots
    int32_t m = 0;                 // number of control points
};

// One cut of a at value, keeping side (1 before, 2 after). When the cut moved
// to a knot within 10 h on the kept side, *requested gets the value asked for
// and *moved is set. -1 when the insertion fails.
int cut_once(CutArrays& a, int32_t p, bool rational, int32_t dim, double value, int32_t side, double* requested,
             bool* moved) {
    const int32_t m0 = a.m;
    const int32_t nknots = m0 + p - 1;
    const std::size_t dd = static_cast<std::size_t>(dim);
    const double h = kCutFraction * (a.knots[nknots - 1] - a.knots[0]);
    *moved = false;

    // Scan the interior knots for the cut position.
    double v = value;
    int32_t f = 0, j = 0;
    const double reach = (side == 1) ? h : kNearKnotFactor * h;
    for (int32_t idx = p; idx < m0 - 1 && a.knots[idx] < v + reach; ++idx) {
        const double k = a.knots[idx];
        const bool on_knot = std::fabs(k - v) < h;
        const bool kept_side = (side == 2) ? (k > v && k - v < kNearKnotFactor * h)
                                           : (k < v && v - k < kNearKnotFactor * h);
        if (on_knot || kept_side) {
            if (!on_knot) {
                *requested = value;
                *moved = true;
            }
            v = k;
            for (int32_t q = idx; q < nknots && a.knots[q] < v + h; ++q) ++j;
            break;
        }
        ++f;
    }

    // Room for p more points and knots, then the insertion.
    const int32_t times = (j < p) ? p - j : 0;
    const int32_t capacity = m0 + p;
    a.points.resize(static_cast<std::size_t>(capacity) * dd);
    a.weights.resize(static_cast<std::size_t>(capacity));
    a.knots.resize(static_cast<std::size_t>(capacity + p - 1));
    int32_t mm = m0;
    if (knot_insert(a.points.data(), &mm, p, a.knots.data(), rational ? 1 : 0, a.weights.data(), dim, v, times,
                    capacity) != 0)
        return -1;

    int32_t from = 0, kept = 0;
    if (side == 1) {
        kept = f + p + 1;
    } else {
        if (j > p) f += j - p;
        from = f + p;
        kept = mm - f - p;
    }
    if (kept < p + 1 || from + kept > mm) return -1;   // not reached for a sound knot vector

    std::vector<double> points(a.points.begin() + static_cast<std::ptrdiff_t>(from * dd),
                               a.points.begin() + static_cast<std::ptrdiff_t>((from + kept) * dd));
    std::vector<double> weights(a.weights.begin() + from, a.weights.begin() + from + kept);
    std::vector<double> knots(a.knots.begin() + from, a.knots.begin() + from + kept + p - 1);
    if (j > 0) {
        // The cut moved onto an existing knot: make the cut end exact.
        if (side == 1) {
            for (int32_t q = kept - 1; q < kept + p - 1; ++q) knots[q] = v;
        } else {
            for (int32_t q = 0; q < p; ++q) knots[q] = v;
        }
    }
    a.points.swap(points);
    a.weights.swap(weights);
    a.knots.swap(knots);
    a.m = kept;
    return 0;
}

// Cuts a at value, repeating with the requested value while the cut moved to a
// nearby knot and made the piece smaller (each repeat extends the end span to
// the value; the count falls every time, so this ends).
int cut_at_value(CutArrays& a, int32_t p, bool rational, int32_t dim, double value, int32_t side) {
    double v = value;
    for (;;) {
        const int32_t before = a.m;
        double requested = v;
        bool moved = false;
        if (cut_once(a, p, rational, dim, v, side, &requested, &moved) != 0) return -1;
        if (!(moved && a.m < before)) return 0;
        v = requested;
    }
}

bool weights_positive(const double* weights, int32_t m) {
    for (int32_t i = 0; i < m; ++i) {
        if (!(weights[i] > 0.0)) return false;
    }
    return true;
}

// Knots non-decreasing and finite, with a positive range.
bool knots_sound(const double* knots, int32_t nknots) {
    for (int32_t i = 0; i < nknots; ++i) {
        if (!std::isfinite(knots[i])) return false;
        if (i > 0 && !(knots[i - 1] <= knots[i])) return false;
    }
    return knots[nknots - 1] > knots[0];
}

}  // namespace

int trim_bspline_at_value(double* points, int32_t* m, int32_t p, double* knots, int32_t rational, double* weights,
                          int32_t dim, double value, int32_t side) {
    if (points == nullptr || m == nullptr || knots == nullptr || p < 1 || dim < 1) return -1;
    if (side != 1 && side != 2) return -1;
    if (!std::isfinite(value)) return -1;
    const int32_t m0 = *m;
    if (m0 < p + 1 || static_cast<int64_t>(m0) + p > INT32_MAX / 2) return -1;
    if (rational && (weights == nullptr || !weights_positive(weights, m0))) return -1;
    const int32_t nknots = m0 + p - 1;
    if (!knots_sound(knots, nknots)) return -1;

    const std::size_t dd = static_cast<std::size_t>(dim);
    CutArrays a;
    a.m = m0;
    a.points.assign(points, points + static_cast<std::size_t>(m0) * dd);
    a.knots.assign(knots, knots + nknots);
    if (rational) {
        a.weights.assign(weights, weights + m0);
    } else {
        a.weights.assign(static_cast<std::size_t>(m0), 1.0);
    }
    if (cut_at_value(a, p, rational != 0, dim, value, side) != 0) return -1;
    if (a.m > m0) return -1;   // never: a cut does not add points

    for (std::size_t k = 0; k < static_cast<std::size_t>(a.m) * dd; ++k) points[k] = a.points[k];
    for (int32_t k = 0; k < a.m + p - 1; ++k) knots[k] = a.knots[k];
    if (rational == 1) {
        for (int32_t k = 0; k < a.m; ++k) weights[k] = a.weights[k];
    }
    *m = a.m;
    return 0;
}

// ---- Parameter range --------------------------------------------------------------------

int get_pcurve_extents(const gco_pcurve* curve, double* start, double* end) {
    if (curve == nullptr || start == nullptr || end == nullptr) return -1;
    if (curve->trim_flag != 0) {
        *start = curve->extents[0];
        *end = curve->extents[1];
        return 0;
    }
    const int32_t p = curve->degree, m = curve->npoints;
    if (p < 1 || m < p + 1) return -1;
    if (curve->knots != nullptr) {
        *start = curve->knots[0];
        *end = curve->knots[p + m - 2];
    } else {
        // The implied clamped knots run from 0 to m - p.
        *start = 0.0;
        *end = static_cast<double>(m - p);
    }
    return 0;
}

// ---- The two pcurve trims -------------------------------------------------------------------

namespace {

enum class EndAction { none, nudge, cut };

void report_too_small(const gco_pcurve* curve) {
    log_error("Error in trim - parametric extent too small\n");
    log_error("Extent from %f to %f\n", curve->extents[0], curve->extents[1]);
}

void report_failed_cut() { log_error("Error in curve definition - trim value outside curve range\n"); }

// The factor the end knot span is multiplied by to give the shortest parameter
// step a kept piece may have: 0.001 mm over the unit scale, over the length of
// the end leg of the control polygon.
double min_kept_fraction(double leg_length) {
    const double scale = run_options.units;
    return (scale > 0.0) ? kMinKeptLengthMm / (scale * leg_length) : kMinKeptLengthMm / leg_length;
}

int trim_common(gco_pcurve** holder, bool rebase) {
    if (holder == nullptr || *holder == nullptr) return -1;
    gco_pcurve* curve = *holder;
    if (curve->trim_flag == 0) return 0;
    const int32_t p = curve->degree;
    int32_t m = curve->npoints;
    if (p < 1 || m < p + 1 || curve->points == nullptr) return -1;
    const int32_t nknots = m + p - 1;

    // Forms 's' and 'z' carry (or get) their clamped knots and become 'n'.
    if (curve->type != 'n') {
        if (curve->knots == nullptr) {
            auto knots = static_cast<double*>(gco_calloc(static_cast<std::size_t>(nknots), sizeof(double)));
            if (knots == nullptr) return -1;
            make_clamped_knots(p, nknots, knots);
            curve->knots = knots;
        }
        curve->type = 'n';
    }
    double* knots = curve->knots;
    if (knots == nullptr || !knots_sound(knots, nknots)) return -1;
    // A rational curve with a weight that is not positive fails at its first
    // cut (the insertion refuses it).
    const bool rational = curve->rational != 0;

    const double first = knots[0], last = knots[nknots - 1];
    const double R = last - first;
    const double start = curve->extents[0], end = curve->extents[1];
    if (!std::isfinite(start) || !std::isfinite(end)) return -1;

    // Classify the two ends.
    const double a = std::fabs(start - first), b = std::fabs(end - last);
    EndAction start_action = EndAction::none, end_action = EndAction::none;
    if (a > kCutFraction * R) {
        start_action = EndAction::cut;
    } else if (a > kNudgeFraction * R && knots[p] - first > p * a) {
        start_action = EndAction::nudge;
    }
    if (b > kCutFraction * R) {
        end_action = EndAction::cut;
    } else if (b > kNudgeFraction * R && last - knots[m + p - 3] > p * b) {
        end_action = EndAction::nudge;
    }
    if (start_action == EndAction::none && end_action == EndAction::none) {
        if (rebase) curve->trim_flag = 0;
        return 0;
    }

    free_pcurve_data(&curve->samples);

    CutArrays work;
    work.m = m;
    work.points.resize(3 * static_cast<std::size_t>(m));
    work.weights.resize(static_cast<std::size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        const double* q = curve->points + 4 * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) work.points[3 * static_cast<std::size_t>(i) + k] = q[k];
        work.weights[i] = rational ? q[3] : 1.0;
    }
    work.knots.assign(knots, knots + nknots);

    const double d = kShortFraction * R;
    const double* P = curve->points;
    double last_leg = 0.0, first_leg = 0.0;
    point_distance(P + 4 * static_cast<std::size_t>(m - 1), P + 4 * static_cast<std::size_t>(m - 2), &last_leg);
    point_distance(P + 4, P, &first_leg);

    // Start.
    if (start_action == EndAction::cut) {
        if (start > last - d) {
            const bool allowed = start < last && (last - start) > min_kept_fraction(last_leg) * (last - knots[m - 2]);
            if (!allowed) {
                report_too_small(curve);
                return -1;
            }
        }
        if (cut_at_value(work, p, rational, 3, start, 2) != 0) {
            report_failed_cut();
            return -1;
        }
    } else if (start_action == EndAction::nudge) {
        const double u = p * (start - first) / (knots[p] - first);
        for (int k = 0; k < 3; ++k) work.points[k] += u * (work.points[3 + k] - work.points[k]);
        for (int32_t q = 0; q < p; ++q) work.knots[q] += start - first;
    }

    // End, on the knots as they are now.
    if (end_action == EndAction::cut) {
        const double first_now = work.knots[0];
        if (end < first_now + d) {
            const bool allowed = end > first_now &&
                                 (end - first_now) > min_kept_fraction(first_leg) * (work.knots[p] - first_now);
            if (!allowed) {
                report_too_small(curve);
                return -1;
            }
        }
        if (cut_at_value(work, p, rational, 3, end, 1) != 0) {
            report_failed_cut();
            return -1;
        }
    } else if (end_action == EndAction::nudge) {
        const int32_t mc = work.m;
        const double last_now = work.knots[mc + p - 2];
        const double diff = end - last_now;
        const double share = p * diff / (last_now - work.knots[mc - 2]);
        for (int32_t q = mc - 1; q <= mc + p - 2; ++q) work.knots[q] += diff;
        double* lp = &work.points[3 * static_cast<std::size_t>(mc - 1)];
        const double* before = lp - 3;
        for (int k = 0; k < 3; ++k) lp[k] += share * (lp[k] - before[k]);
    }
    if (work.m > m) return -1;   // never: cuts do not add points

    // Commit: points (weights only for rational curves), count, knots, extents.
    m = work.m;
    for (int32_t i = 0; i < m; ++i) {
        double* q = curve->points + 4 * static_cast<std::size_t>(i);
        for (int k = 0; k < 3; ++k) q[k] = work.points[3 * static_cast<std::size_t>(i) + k];
        if (rational) q[3] = work.weights[i];
    }
    curve->npoints = static_cast<int16_t>(m);
    const int32_t kept_knots = m + p - 1;
    for (int32_t k = 0; k < kept_knots; ++k) knots[k] = work.knots[k];
    if (rebase) {
        const double shift = knots[0];
        for (int32_t k = 0; k < kept_knots; ++k) knots[k] -= shift;
        curve->extents[0] = 0.0;
        curve->extents[1] = knots[m - 1];
    } else {
        curve->extents[0] = knots[0];
        curve->extents[1] = knots[m - 1];
    }
    curve->trim_flag = 0;
    return 0;
}

}  // namespace

int trim_pcurve(gco_pcurve** holder) { return trim_common(holder, true); }

int trim_nurbs_pcurve(gco_pcurve** holder) { return trim_common(holder, false); }

int split_bspline_at_param(double* points, int32_t* m, int32_t p, double* knots, int32_t rational, double* weights,
                           int32_t dim, double t, int32_t which) {
    if (m == nullptr || knots == nullptr || p < 1 || *m < p + 1 || !std::isfinite(t)) return -1;
    if (static_cast<int64_t>(*m) + p > INT32_MAX / 2) return -1;
    const double first = knots[0], last = knots[*m + p - 2];
    const double eps = 1e-7 * (last - first);
    if (!(eps > 0.0) || !(t > first + eps) || !(t < last - eps)) return -1;
    return trim_bspline_at_value(points, m, p, knots, rational, weights, dim, t, which);
}
