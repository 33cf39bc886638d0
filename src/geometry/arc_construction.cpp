#include "geometry/arc_construction.h"

#include <cmath>

#include "gco/objects/curves.h"
#include "math/vector_math.h"

int arc_through_three_points(const double p1[3], const double p2[3], const double p3[3], gco_conic** out) {
    if (!p1 || !p2 || !p3 || !out) return -1;
    double u[3], v[3], w[3];
    vector_between_points(p2, p1, u);
    vector_between_points(p3, p1, v);
    cross_product(u, v, w);
    const double ww = dot3(w, w);
    const double uu = dot3(u, u), vv = dot3(v, v);
    // Collinear: the triangle's area is negligible next to its sides.
    if (!(std::sqrt(ww) > 1e-7 * std::sqrt(uu * vv))) return 1;
    // Circumcentre: p1 + (|u|^2 (v x w) + |v|^2 (w x u)) / (2 |w|^2).
    double vw[3], wu[3], centre[3];
    cross_product(v, w, vw);
    cross_product(w, u, wu);
    for (int k = 0; k < 3; ++k) centre[k] = p1[k] + (uu * vw[k] + vv * wu[k]) / (2.0 * ww);
    double x_axis[3], in_plane[3], local[3], frame[9];
    vector_between_points(p1, centre, x_axis);
    const double radius = std::sqrt(dot3(x_axis, x_axis));
    cross_product(w, x_axis, in_plane);
    if (make_axis_frame(centre, x_axis, in_plane, local, frame) != 0) return 1;
    double to_end[3];
    vector_between_points(p3, centre, to_end);
    const double y_axis[3] = {frame[1], frame[4], frame[7]};
    double end = std::atan2(dot3(to_end, y_axis), dot3(to_end, x_axis));
    if (end <= 0.0) end += 2.0 * M_PI;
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
