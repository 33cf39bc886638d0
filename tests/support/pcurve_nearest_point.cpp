// Test-only oracle of point inversion onto pcurves (see pcurve_nearest_point.h).
#include "support/pcurve_nearest_point.h"

#include <cmath>
#include <vector>

#include "gco/objects/pcurve.h"

namespace {

// Knot m of the full vector (1 <= m <= npoints + degree - 1).
double full_knot(const gco_pcurve* c, int m) { return c->knots[m - 1]; }

double distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Runs de Boor's algorithm on the p + 1 control points span - p to span. With t in the span each
// step blends between neighbours; outside it the same polynomial is extrapolated. For p = 3 and 4
// points, span 3 reads full knots 1 to 6, which are the npoints + degree - 1 = 6 stored ones, so
// the omitted end knots are never needed.
bool pcurve_point_on_span(const gco_pcurve* c, int span, double t, double point[3]) {
    const int p = c->degree;
    if (c->knots == nullptr || c->points == nullptr || span < p || span > c->npoints - 1) return false;
    std::vector<double> d(4 * static_cast<size_t>(p + 1));
    for (int j = 0; j <= p; ++j) {
        const double* q = c->points + 4 * static_cast<size_t>(span - p + j);
        const double w = c->rational != 0 ? q[3] : 1.0;
        // Coordinates are blended multiplied by their weight and divided once at the end. A curve
        // that is not rational gets weight 1 whatever its fourth value holds.
        for (int k = 0; k < 3; ++k) d[4 * j + k] = w * q[k];
        d[4 * j + 3] = w;
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double lo = full_knot(c, span - p + j), hi = full_knot(c, span + j + 1 - r);
            // Written as !(hi > lo) so that a NaN knot is refused as well as an empty interval.
            if (!(hi > lo)) return false;
            const double a = (t - lo) / (hi - lo);
            for (int k = 0; k < 4; ++k) d[4 * j + k] = (1 - a) * d[4 * (j - 1) + k] + a * d[4 * j + k];
        }
    const double w = d[4 * p + 3];
    if (!(w != 0.0)) return false;
    // The origin is added after the division, so the weight does not scale it.
    for (int k = 0; k < 3; ++k) point[k] = d[4 * p + k] / w + c->origin[k];
    return true;
}

NearestCurvePoint nearest_pcurve_point(const gco_pcurve* c, const double P[3], int samples_per_span) {
    NearestCurvePoint best;
    if (c == nullptr || c->knots == nullptr || c->degree < 1 || c->npoints < c->degree + 1) return best;
    // Fewer than 2 samples are raised to 2, which gives n + 1 = 3 parameters with both span ends
    // among them.
    const int n = samples_per_span < 2 ? 2 : samples_per_span;
    for (int span = c->degree; span <= c->npoints - 1; ++span) {
        const double a = full_knot(c, span), b = full_knot(c, span + 1);
        // Repeated knots make spans of no length, which hold no curve and would divide by zero.
        if (!(b > a)) continue;
        auto dist_at = [&](double t) {
            double x[3];
            return pcurve_point_on_span(c, span, t, x) ? distance(x, P) : HUGE_VAL;
        };
        std::vector<double> u(static_cast<size_t>(n) + 1), d(static_cast<size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) {
            // The last parameter is b itself, so rounding cannot put it beside the knot.
            u[i] = i == n ? b : a + (b - a) * i / n;
            d[i] = dist_at(u[i]);
        }
        for (int i = 0; i <= n; ++i) {
            // With <= a tie between neighbours counts for both, so a flat bottom between two
            // samples is still refined; an end sample is compared with its one neighbour.
            const bool minimum = (i == 0 || d[i] <= d[i - 1]) && (i == n || d[i] <= d[i + 1]);
            if (!minimum) continue;
            double lo = u[i > 0 ? i - 1 : 0], hi = u[i < n ? i + 1 : n];
            const double g = 0.5 * (std::sqrt(5.0) - 1.0);
            double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
            double f1 = dist_at(x1), f2 = dist_at(x2);
            // Each step keeps about 0.618 of the bracket and reuses one of the two inner
            // distances. Rounding can stop hi - lo from ever reaching 0, hence the limit of 200
            // steps.
            for (int it = 0; it < 200 && hi - lo > 0.0; ++it) {
                if (f1 < f2) {
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - g * (hi - lo);
                    f1 = dist_at(x1);
                } else {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + g * (hi - lo);
                    f2 = dist_at(x2);
                }
            }
            // The refined point, or the sample itself at an end of the span.
            double t = 0.5 * (lo + hi), dt = dist_at(t);
            if (d[i] < dt) {
                t = u[i];
                dt = d[i];
            }
            // The strict comparison keeps the earlier candidate on a tie, so a point at a shared
            // knot stays with the lower span.
            if (!best.found || dt < best.dist) {
                best.found = true;
                best.t = t;
                best.dist = dt;
                pcurve_point_on_span(c, span, t, best.point);
            }
        }
    }
    return best;
}

// The result depends on the order of the draws from rng: moving, adding or dropping one changes
// every curve that a given seed yields afterwards.
RandomCurveData random_curve_data(std::mt19937& rng, int p, bool rational) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    RandomCurveData r;
    r.degree = p;
    const int m = p + 1 + static_cast<int>(unit(rng) * 8);
    r.knots.assign(static_cast<size_t>(p), 0.0);
    double k = 0.0;
    int repeats = 0;
    for (int i = 0; i < m - p - 1; ++i) {
        // The draw comes first in the condition, so it is made on every pass. repeats + 1 < p
        // limits an interior knot to p copies: for p = 3 two repeats may follow the first copy,
        // and for p = 1 none.
        const bool repeat = unit(rng) < 0.15 && i > 0 && repeats + 1 < p;
        repeats = repeat ? repeats + 1 : 0;
        r.knots.push_back(k += repeat ? 0.0 : 0.2 + unit(rng));
    }
    r.knots.insert(r.knots.end(), static_cast<size_t>(p), k + 0.2 + unit(rng));
    const bool planar = unit(rng) < 0.5;
    for (int i = 0; i < m; ++i)
        r.points.insert(r.points.end(), {10 * unit(rng) - 5, 10 * unit(rng) - 5, planar ? 0.0 : 10 * unit(rng) - 5,
                                         rational ? 0.2 + 3 * unit(rng) : 1.0});
    r.origin[0] = unit(rng);
    r.origin[1] = -unit(rng);
    r.origin[2] = 0.5 * unit(rng);
    return r;
}

gco_pcurve* random_pcurve(std::mt19937& rng, int p, bool rational) {
    const RandomCurveData r = random_curve_data(rng, p, rational);
    const int n = static_cast<int>(r.points.size() / 4);
    return create_pcurve(702, p, n, r.points.data(), r.knots.data(), r.origin, 0, nullptr, 0, rational ? 1 : 0, 0, 0,
                         0);
}
