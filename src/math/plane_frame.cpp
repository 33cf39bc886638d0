// Plane frames (see plane_frame.h).
#include "math/plane_frame.h"

#include <cmath>

#include "math/vector_math.h"

// Both functions work in local arrays and write the caller's frame only after the last check has
// passed, so a failure leaves it as it was.
int make_plane_frame(const double plane[9], double frame[12]) {
    const double origin[3] = {plane[0], plane[3], plane[6]};
    double u[3] = {plane[1], plane[4], plane[7]};
    double v[3] = {plane[2], plane[5], plane[8]};
    double n[3];
    cross_product(u, v, n);
    const double uu = dot3(u, u), nn = dot3(n, n);
    // The negated comparisons also reject NaN, and isfinite catches overflow; U = (1, 0, 0) with V
    // = (0, 0.003, 0) fails, as nn is 9e-6.
    if (!(uu >= plane_frame_min_squared_length) || !(nn >= plane_frame_min_squared_length) || !std::isfinite(uu) ||
        !std::isfinite(nn))
        return -1;
    // U normalised, V made perpendicular, the normal the third column.
    double local[3], axes[9];
    if (make_axis_frame(origin, u, v, local, axes) != 0) return -1;
    for (int k = 0; k < 3; ++k) {
        frame[k] = origin[k];
        frame[3 + k] = u[k];
        frame[6 + k] = v[k];
        frame[9 + k] = axes[3 * k + 2];
    }
    return 0;
}

int transform_plane_frame(const double m[12], const double in[12], double out[12]) {
    // Later passes still read in, so writing straight to out would corrupt them when both are the
    // same array.
    double placed[12];
    for (int i = 0; i < 3; ++i) {
        placed[i] = m[9 + i];
        for (int k = 0; k < 3; ++k) placed[i] += m[3 * k + i] * in[k];
        for (int e = 1; e < 4; ++e) {
            placed[3 * e + i] = 0.0;
            for (int k = 0; k < 3; ++k) placed[3 * e + i] += m[3 * k + i] * in[3 * e + k];
        }
    }
    if (normalise_vector(placed + 3) != 0 || normalise_vector(placed + 6) != 0) return -1;
    // This replaces the transformed normal: a mirror in z turns N = +z into -z, while U = x and V
    // = y still give +z, keeping the frame right-handed.
    if (unit_cross_product(placed + 3, placed + 6, placed + 9, plane_frame_normal_tol) != 0) return -1;
    for (int i = 0; i < 12; ++i) out[i] = placed[i];
    return 0;
}
