// Form checks of B-spline curves and knot vectors (see bspline_form_checks.h).
#include "geometry/bspline_form_checks.h"

#include <cmath>

bool knots_rising(int32_t nknots, const double* knots) {
    if (knots == nullptr || nknots < 1) return false;
    for (int32_t i = 0; i < nknots; ++i) {
        if (!std::isfinite(knots[i])) return false;
        // Equal neighbours pass, since clamped ends repeat a value; a run that is equal
        // throughout, or a single knot, is refused by the last comparison.
        if (i > 0 && knots[i] < knots[i - 1]) return false;
    }
    return knots[nknots - 1] > knots[0];
}

bool clamped_knots_ok(int32_t n, int32_t degree, const double* knots) {
    if (knots == nullptr || degree < 1 || n < degree + 1) return false;
    // With n >= degree + 1 this is at least 2 * degree, so the indices below stay in range. A
    // cubic with 4 points has 6 knots, such as 0 0 0 1 1 1.
    const int32_t nk = n + degree - 1;
    if (!knots_rising(nk, knots)) return false;
    for (int32_t i = 1; i < degree; ++i)
        if (knots[i] != knots[0] || knots[nk - 1 - i] != knots[nk - 1]) return false;
    return knots[degree] != knots[0] && knots[nk - 1 - degree] != knots[nk - 1];
}

bool control_points_ok(int32_t n, const double* points, const double* weights, bool finite_weights) {
    if (points == nullptr || weights == nullptr) return false;
    for (int32_t i = 0; i < n; ++i) {
        // Written as a negation so that NaN is refused too; positive infinity gets past this line.
        if (!(weights[i] > 0.0)) return false;
        if (finite_weights && !std::isfinite(weights[i])) return false;
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(points[3 * i + k])) return false;
    }
    return true;
}
