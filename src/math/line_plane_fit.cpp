#include "math/line_plane_fit.h"
#include "math/vector_math.h"

#include <cmath>

namespace {

bool finite3(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }


}  // namespace

int snap_vector_components(double v[3], double x) {
    if (!v || !finite3(v) || !std::isfinite(x)) return -1;
    int small = 0;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(v[k]) < x) ++small;
    if (small == 3) return -1;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(v[k]) < x) v[k] = 0.0;
    const double length = std::sqrt(dot3(v, v));
    // Only a vector meant to be a unit direction is scaled: a length that is
    // already close to 1 becomes exactly 1, any other length stays.
    if (std::fabs(length - 1.0) < x && length > 0.0)
        for (int k = 0; k < 3; ++k) v[k] /= length;
    return 0;
}

int points_planar_about_line(const double* points, int32_t n, double x, const double origin[3],
                             const double direction[3], const double* line_params, int32_t fixing_point, double e[3],
                             double* coords) {
    if (!points || !origin || !direction || !line_params || !e || !coords || n < 2 || fixing_point < 0 ||
        fixing_point >= n || !std::isfinite(x) || x < 0.0 || !finite3(origin) || !finite3(direction))
        return -1;
    for (int32_t i = 0; i < n; ++i)
        if (!finite3(points + 3 * i) || !std::isfinite(line_params[i])) return -1;

    // The fixing point's offset from its foot on the line spans the plane with
    // the line.
    const double* fix = points + 3 * fixing_point;
    double b[3];
    for (int k = 0; k < 3; ++k) b[k] = fix[k] - origin[k] - direction[k] * line_params[fixing_point];
    const double b_length = std::sqrt(dot3(b, b));
    if (!(b_length >= x) || b_length == 0.0) return -1;
    for (int k = 0; k < 3; ++k) b[k] /= b_length;

    // The plane's unit normal; for a unit line direction and a unit b its
    // length is the sine of their angle.
    double w[3] = {direction[1] * b[2] - direction[2] * b[1], direction[2] * b[0] - direction[0] * b[2],
                   direction[0] * b[1] - direction[1] * b[0]};
    const double w_length = std::sqrt(dot3(w, w));
    if (!(w_length >= x) || w_length == 0.0) return -1;
    for (int k = 0; k < 3; ++k) w[k] /= w_length;

    double worst = 0.0;
    coords[0] = 0.0;
    coords[n - 1] = 0.0;
    for (int32_t i = 1; i < n - 1; ++i) {
        const double* p = points + 3 * i;
        const double offset[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        coords[i] = dot3(offset, b);
        const double distance = std::fabs(dot3(offset, w));
        if (distance > worst) worst = distance;
    }
    for (int k = 0; k < 3; ++k) e[k] = b[k];
    return worst <= x ? 1 : 0;
}
