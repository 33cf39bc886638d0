// GCO surfaces made into kernel surfaces the way the body builder hands them
// over: lengths divided by the kernel scale (model millimetres into metres),
// a psurface's stored knots completed by one more end knot at each end (or
// the clamped integer knots when it keeps none), its origin added to every
// control point, the cone's angle with its sign changed. And the kernel
// layer's (u, v) of a GCO surface's (u, v), where the two differ only by
// the unit of a length.
#ifndef KW_TESTS_PARASOLID_KERNEL_SURFACE_CONVERSION_H
#define KW_TESTS_PARASOLID_KERNEL_SURFACE_CONVERSION_H

#include <cmath>
#include <vector>

#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "math/bspline_basis.h"
#include "platform/pk/pk_classic.h"

namespace kernel_conversion {

// Model lengths per kernel metre.
constexpr double kKernelScale = 1000.0;

inline void scaled(const double* model, double kernel[3]) {
    for (int i = 0; i < 3; ++i) kernel[i] = model[i] / kKernelScale;
}

// The full knot vector the kernel takes for one psurface direction: the
// stored knots, or the clamped integer knots when the psurface keeps none,
// with the first value repeated once more in front and the last once more
// behind.
inline std::vector<double> kernel_knots(const gco_psurface* s, bool u_direction) {
    const int degree = u_direction ? s->udegree : s->vdegree;
    const int count = (u_direction ? s->ncols : s->nrows) + degree - 1;
    std::vector<double> stored(static_cast<std::size_t>(count));
    if (s->type == 'n') {
        const double* k = u_direction ? s->uknots : s->vknots;
        stored.assign(k, k + count);
    } else {
        make_clamped_knots(degree, count, stored.data());
    }
    stored.insert(stored.begin(), stored.front());
    stored.push_back(stored.back());
    return stored;
}

// CRBSPS of a psurface: points row by row, each row in column order, plus
// the origin and divided by the scale, each followed by its weight when the
// psurface is rational.
inline int make_bspline_surface(const gco_psurface* s, int* tag) {
    const bool rational = s->rational != 0;
    const int dimension = rational ? 4 : 3;
    std::vector<double> points;
    for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c) {
            const double* p = s->rows[r] + 4 * c;
            for (int k = 0; k < 3; ++k) points.push_back((p[k] + s->origin[k]) / kKernelScale);
            if (rational) points.push_back(p[3]);
        }
    const std::vector<double> uk = kernel_knots(s, true), vk = kernel_knots(s, false);
    const int order_u = s->udegree + 1, order_v = s->vdegree + 1, ncols = s->ncols, nrows = s->nrows, none = 0;
    int state = -1, ifail = -1;
    CRBSPS(&dimension, &order_u, &order_v, &ncols, &nrows, points.data(), uk.data(), vk.data(), &none, &state, tag,
           &ifail);
    return ifail;
}

// CRPLSU: the origin scaled, the normal the unit cross product of the
// parameter directions.
inline int make_plane(const gco_plane* p, int* tag) {
    double origin[3], normal[3];
    scaled(p->org, origin);
    normal[0] = p->uvec[1] * p->vvec[2] - p->uvec[2] * p->vvec[1];
    normal[1] = p->uvec[2] * p->vvec[0] - p->uvec[0] * p->vvec[2];
    normal[2] = p->uvec[0] * p->vvec[1] - p->uvec[1] * p->vvec[0];
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (double& n : normal) n /= length;
    int ifail = -1;
    CRPLSU(origin, normal, tag, &ifail);
    return ifail;
}

inline int make_cylinder(const gco_cylinder* c, int* tag) {
    double point[3];
    scaled(c->centre_point, point);
    const double radius = c->radius / kKernelScale;
    int ifail = -1;
    CRCYSU(point, c->centre_vector, &radius, tag, &ifail);
    return ifail;
}

inline int make_cone(const gco_cone* c, int* tag) {
    double point[3];
    scaled(c->centre_point, point);
    const double radius = c->radius / kKernelScale, angle = -c->cone_angle;
    int ifail = -1;
    CRCOSU(point, c->centre_vector, &radius, &angle, tag, &ifail);
    return ifail;
}

inline int make_sphere(const gco_sphere* s, int* tag) {
    double centre[3];
    scaled(s->centre_point, centre);
    const double radius = s->radius / kKernelScale;
    int ifail = -1;
    CRSPSU(centre, &radius, tag, &ifail);
    return ifail;
}

inline int make_torus(const gco_torus* t, int* tag) {
    double point[3];
    scaled(t->centre_point, point);
    const double major = t->major_radius / kKernelScale, minor = t->minor_radius / kKernelScale;
    int ifail = -1;
    CRTOSU(point, t->centre_vector, &major, &minor, tag, &ifail);
    return ifail;
}

// The kernel layer's frame on an axis (as its header describes it): x the
// world axis with the smallest component along the axis, made
// perpendicular to it. A GCO quadric or plane whose reference axis (u
// direction) is this x has the kernel surface's angles (parameters) too.
inline void kernel_reference_axis(const double axis[3], double x[3]) {
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double z[3] = {axis[0] / length, axis[1] / length, axis[2] / length};
    int least = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(z[i]) < std::fabs(z[least])) least = i;
    double e[3] = {0, 0, 0};
    e[least] = 1.0;
    double norm = 0.0;
    for (int i = 0; i < 3; ++i) {
        x[i] = e[i] - z[least] * z[i];
        norm += x[i] * x[i];
    }
    for (int i = 0; i < 3; ++i) x[i] /= std::sqrt(norm);
}

}  // namespace kernel_conversion

#endif
