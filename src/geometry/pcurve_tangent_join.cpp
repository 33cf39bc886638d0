// Joining of tangent-continuous pcurves (see pcurve_tangent_join.h).
#include "geometry/pcurve_tangent_join.h"

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "geometry/finite_values.h"

namespace {

// Cartesian control point i of the pcurve (its origin added).
void join_point(const gco_pcurve* c, int32_t i, double out[3]) {
    // Neighbours may have different origins, so their points compare only after this addition.
    for (int k = 0; k < 3; ++k) out[k] = c->points[i * 4 + k] + c->origin[k];
}

double join_norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The stored vector omits one knot at each end of the textbook m + p + 1: a cubic with 4 points
// has six, 0 0 0 1 1 1.
int32_t knot_count(const gco_pcurve* c) { return c->npoints + c->degree - 1; }

// The knot span of the pcurve's first and last segment.
double first_span(const gco_pcurve* c) { return c->knots[c->degree] - c->knots[0]; }
double last_span(const gco_pcurve* c) { return c->knots[knot_count(c) - 1] - c->knots[c->npoints - 2]; }

// These conditions give at least two points and keep the leg and span indices used below inside
// the arrays.
bool joinable_shape(const gco_pcurve* c) {
    return c && c->points && c->knots && c->degree >= 1 && c->npoints > c->degree;
}

// Whether pcurve c is followed tangent-continuously by d; the pair's ratio
// |b| / |a| of their end legs.
bool pair_joins(const gco_pcurve* c, const gco_pcurve* d, double tol, double* ratio) {
    // The ratio has a meaning only when the result is true.
    if (!joinable_shape(c) || !joinable_shape(d) || c->degree != d->degree) return false;
    double c_end[3], c_before[3], d_start[3], d_next[3], a[3], b[3], gap[3];
    join_point(c, c->npoints - 1, c_end);
    join_point(c, c->npoints - 2, c_before);
    join_point(d, 0, d_start);
    join_point(d, 1, d_next);
    for (int k = 0; k < 3; ++k) {
        a[k] = c_end[k] - c_before[k];
        b[k] = d_next[k] - d_start[k];
        gap[k] = d_start[k] - c_end[k];
    }
    const double la = join_norm(a), lb = join_norm(b);
    // The junction point is dropped: the two must meet there.
    if (!(join_norm(gap) < tol)) return false;
    if (!(la > 0.0) || !(lb > tol)) return false;
    double diff[3];
    // Divided by la + lb, this is how far the junction lies from the point that splits the line
    // c_before to d_next in the ratio la : lb. That is the displacement caused by dropping the
    // junction point, hence the comparison with a length tolerance.
    for (int k = 0; k < 3; ++k) diff[k] = lb * a[k] - la * b[k];
    if (!(join_norm(diff) / (la + lb) < tol)) return false;
    // join_run divides by the first span and scales by the last one, so both must be positive.
    if (!(last_span(c) > 0.0) || !(first_span(d) > 0.0)) return false;
    *ratio = lb / la;
    return std::isfinite(*ratio);
}

// One pcurve of the run c[0..m-1] (ratios[j] that of pair j, j + 1); the
// start and end extents taken from trimmed ends when keep_start / keep_end.
gco_pcurve* join_run(gco_pcurve* const* c, int32_t m, const double* ratios, bool keep_start, bool keep_end) {
    const int32_t p = c[0]->degree;
    std::vector<double> points, knots;
    int64_t total = 0;
    for (int32_t i = 0; i < m; ++i) total += c[i]->npoints;
    // Both coincident points go at each junction. Two cubic Beziers with equal legs and spans give
    // 4 + 4 - 2 = 6 points and the knots 0 0 0 1 1 2 2 2.
    total -= 2 * static_cast<int64_t>(m - 1);
    if (total < p + 1 || total > 32767) return nullptr;
    points.reserve(static_cast<size_t>(total) * 4);
    knots.reserve(static_cast<size_t>(total + p - 1));
    for (int32_t k = 0; k < p; ++k) knots.push_back(c[0]->knots[k]);
    double f = c[0]->knots[0];  // the run's knot at the start of pcurve i
    double s = 1.0;             // the scale of pcurve i's knots
    double end_extent = 0.0;
    for (int32_t i = 0; i < m; ++i) {
        const gco_pcurve* ci = c[i];
        const double k0 = ci->knots[0];
        if (i > 0) {
            // s still holds the previous pcurve's scale here. Without weights an end derivative is
            // p * leg / span, so the spans must have the ratio of the legs: legs 2 and 1 after a
            // span of 1 give a span of 0.5, and 2 / 1 = 1 / 0.5.
            const double previous_span = last_span(c[i - 1]) * s;
            s = previous_span * ratios[i - 1] / first_span(ci);
        }
        const int32_t from = i == 0 ? 0 : 1;
        const int32_t to = i == m - 1 ? ci->npoints : ci->npoints - 1;
        for (int32_t j = from; j < to; ++j) {
            // The result carries the first pcurve's origin, so all points are made relative to it.
            for (int k = 0; k < 3; ++k) points.push_back(ci->points[j * 4 + k] + ci->origin[k] - c[0]->origin[k]);
            points.push_back(ci->points[j * 4 + 3]);
        }
        if (i > 0) knots.pop_back();  // the junction knot keeps multiplicity degree - 1
        // The first p knots of a further pcurve are skipped, since the junction knots already
        // stand for them.
        for (int32_t j = p; j < knot_count(ci); ++j) knots.push_back(f + (ci->knots[j] - k0) * s);
        // The extent follows its knots: f = 1, k0 = 0, s = 0.5 and extent 0.8 give 1.4. The start
        // extent needs no mapping, as the first pcurve keeps its knots.
        if (i == m - 1) end_extent = f + (ci->extents[1] - k0) * s;
        f = knots.back();
    }
    if (static_cast<int64_t>(points.size()) != total * 4 || static_cast<int64_t>(knots.size()) != total + p - 1) {
        return nullptr;
    }
    const bool start_trim = keep_start && c[0]->trim_flag;
    const bool end_trim = keep_end && c[m - 1]->trim_flag;
    // With one end trimmed, the other extent is its end knot.
    double extents[2] = {start_trim ? c[0]->extents[0] : knots.front(), end_trim ? end_extent : knots.back()};
    if (!all_finite(points.data(), points.size()) || !all_finite(knots.data(), knots.size()) ||
        !all_finite(extents, 2)) {
        return nullptr;
    }
    return create_pcurve(702, static_cast<int>(p), static_cast<int>(total), points.data(), knots.data(), c[0]->origin,
                         (start_trim || end_trim) ? 1 : 0, extents, 0, 0, 0, 0, 0);
}

}  // namespace

int join_tangent_pcurves(gco_pcurve** pcurves, int32_t* count) {
    const int32_t n = *count;
    if (n < 2) return 0;
    const double tol = 0.001 / run_unit_scale();
    std::vector<char> joins(static_cast<size_t>(n - 1), 0);
    std::vector<double> ratios(static_cast<size_t>(n - 1), 0.0);
    bool any = false;
    for (int32_t j = 0; j + 1 < n; ++j) {
        joins[j] = pair_joins(pcurves[j], pcurves[j + 1], tol, &ratios[j]) ? 1 : 0;
        any = any || joins[j];
    }
    if (!any) return 0;
    int32_t w = 0;
    for (int32_t j = 0; j < n;) {
        // The run is j .. e: joins 1 0 1 among four pcurves give the runs 0 .. 1 and 2 .. 3.
        int32_t e = j;
        while (e + 1 < n && joins[e]) ++e;
        gco_pcurve* joined = e > j ? join_run(pcurves + j, e - j + 1, ratios.data() + j, j == 0, e == n - 1) : nullptr;
        if (joined) {
            // The inputs are freed before the slot is written, because w may equal j and the store
            // would then overwrite a pointer still to be freed.
            for (int32_t k = j; k <= e; ++k) free_pcurve(&pcurves[k]);
            pcurves[w++] = joined;
        } else {
            // w never exceeds k, so moving down overwrites only slots already handled.
            for (int32_t k = j; k <= e; ++k) pcurves[w++] = pcurves[k];
        }
        j = e + 1;
    }
    // These slots may still hold pointers that were moved down or replaced; clearing them leaves
    // one owner for each pcurve.
    for (int32_t k = w; k < n; ++k) pcurves[k] = nullptr;
    *count = w;
    return 0;
}
