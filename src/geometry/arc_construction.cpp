#include "geometry/arc_construction.h"

#include <cmath>

#include "gco/objects/curves.h"
#include "math/vector_math.h"

namespace {

// Length of the points' shortest offsets that still define a direction: a
// vector below it (in model units) is taken as no direction at all.
constexpr double kArcPointTolerance = 1e-7;

// out = v / |v| and true; false with out untouched when |v| is not above the
// arc point tolerance (or is not a number).
bool arc_unit(const double v[3], double out[3]) {
    const double length = std::sqrt(dot3(v, v));
    if (!(length > kArcPointTolerance)) return false;
    for (int k = 0; k < 3; ++k) out[k] = v[k] / length;
    return true;
}

}  // namespace

int arc_through_three_points(const double p0[3], const double p1[3], const double p2[3], gco_conic** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!p0 || !p1 || !p2) return -1;
    double d1[3], d2[3], a[3], N[3], Y[3], raw[3];
    vector_between_points(p1, p0, d1);
    vector_between_points(p2, p0, d2);
    // The chord P0 P1 gives the first in-plane axis, the third point the
    // plane: both must exist, so coinciding or collinear points make no arc.
    if (!arc_unit(d1, a)) return -1;
    cross_product(a, d2, raw);
    if (!arc_unit(raw, N)) return -1;
    cross_product(N, a, raw);
    if (!arc_unit(raw, Y)) return -1;
    // In the frame (a, Y) at P0 the centre lies on the bisector x = x1 / 2 of
    // the chord and at equal distance from P0 and P2.
    const double x1 = dot3(d1, a), x2 = dot3(d2, a), y2 = dot3(d2, Y);
    if (!(std::fabs(y2) >= kArcPointTolerance)) return -1;
    const double yc = (x2 * x2 + y2 * y2 - x1 * x2) / (2.0 * y2);
    double centre[3];
    for (int k = 0; k < 3; ++k) centre[k] = p0[k] + 0.5 * x1 * a[k] + yc * Y[k];
    double to_start[3], X[3], Yc[3];
    vector_between_points(p0, centre, to_start);
    const double radius = std::sqrt(dot3(to_start, to_start));
    if (!arc_unit(to_start, X)) return -1;
    cross_product(N, X, raw);
    if (!arc_unit(raw, Yc)) return -1;
    double to_end[3];
    vector_between_points(p2, centre, to_end);
    double end = std::atan2(dot3(to_end, Yc), dot3(to_end, X));
    if (end < 0.0) end += 2.0 * M_PI;
    double local[3], frame[9];
    if (make_axis_frame(centre, X, Yc, local, frame) != 0) return -1;
    *out = create_conic(200, local, radius, 0.0, end, frame);
    return *out ? 0 : -1;
}

int arc_in_frame(const double centre[3], const double x[3], const double y[3], double radius, double start,
                 double end, gco_conic** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!centre || !x || !y) return -1;
    double x_axis[3], y_axis[3], local[3], frame[9];
    copy_vector3(x, x_axis);
    copy_vector3(y, y_axis);
    if (make_axis_frame(centre, x_axis, y_axis, local, frame) != 0) return -1;
    *out = create_conic(200, local, radius, start, end, frame);
    return *out ? 0 : -1;
}
