// Loop-area term and pcurve reversal (see loop_area.h).
#include "geometry/loop_area.h"

#include <cmath>
#include <vector>

#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "gco/objects/pcurve.h"

namespace {

// Sum of (x_i - x_(i-1)) (y_(i-1) + y_i) over n points of `stride` doubles,
// with (ox, oy) added to every point.
double area_term(const double* points, int32_t n, int32_t stride, double ox, double oy) {
    double sum = 0.0;
    for (int32_t i = 1; i < n; ++i) {
        const double* a = points + static_cast<size_t>(i - 1) * stride;
        const double* b = points + static_cast<size_t>(i) * stride;
        sum += ((b[0] + ox) - (a[0] + ox)) * ((a[1] + oy) + (b[1] + oy));
    }
    return sum;
}

// True when the curve runs over less than its knot range: its trim flag is
// set and an extent lies at least 0.001 of the extent range from its knot end.
bool trimmed_short(const gco_pcurve* curve) {
    if (curve->trim_flag == 0 || curve->knots == nullptr) return false;
    const int32_t nk = curve->npoints + curve->degree - 1;
    const double range = curve->extents[1] - curve->extents[0];
    const double slack = 0.001 * std::fabs(range);
    return std::fabs(curve->extents[0] - curve->knots[0]) >= slack ||
           std::fabs(curve->extents[1] - curve->knots[nk - 1]) >= slack;
}

}  // namespace

int pcurve_loop_area(gco_pcurve* curve, double* area) {
    if (curve == nullptr || area == nullptr || curve->points == nullptr) return -1;
    if (curve->degree < 1 || curve->npoints < 2 || curve->npoints < curve->degree + 1) return -1;
    double sum = 0.0;
    if (trimmed_short(curve) || curve->degree >= 2) {
        if (curve->degree >= 5) {
            if (pcurve_signed_area_u(curve, &sum) != 0) return -1;
        } else {
            double t0 = 0.0, t1 = 0.0;
            if (get_pcurve_extents(curve, &t0, &t1) != 0) return -1;
            const int32_t n = (curve->npoints / curve->degree) * 4 + 1;
            std::vector<double> params(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) params[static_cast<size_t>(i)] = t0 + (t1 - t0) * i / (n - 1);
            std::vector<double> points(static_cast<size_t>(n) * 3);
            if (eval_pcurve(curve, n, params.data(), 0, points.data()) != 0) return -1;
            sum = area_term(points.data(), n, 3, 0.0, 0.0);
        }
    } else {
        sum = area_term(curve->points, curve->npoints, 4, curve->origin[0], curve->origin[1]);
    }
    // A point that is not a number gives no sense to orient by.
    if (!std::isfinite(sum)) return -1;
    *area = sum;
    return 0;
}

int pcurve_uv_area_term(const gco_pcurve* curve, double* sum) {
    if (curve == nullptr || sum == nullptr || curve->points == nullptr || curve->npoints < 1) return -1;
    double value = 0.0;
    if (curve->trim_flag == 1 || curve->rational > 0) {
        // Fractions of the range: the evaluator maps them onto the trim
        // range, or onto the knot range of an untrimmed curve.
        const double fractions[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
        double points[15];
        if (eval_nurbs_pcurve(curve, 5, fractions, 1, points) != 0) return -1;
        value = area_term(points, 5, 3, 0.0, 0.0);
    } else {
        value = area_term(curve->points, curve->npoints, 4, curve->origin[0], curve->origin[1]);
    }
    if (!std::isfinite(value)) return -1;
    *sum = value;
    return 0;
}

int reverse_edge_pcurve(gco_pcurve** holder) {
    reverse_pcurve(holder);
    return 0;
}
