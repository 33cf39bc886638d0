// Test-only: GCO surfaces made into kernel surfaces the way the body builder
// hands them over: lengths divided by the kernel scale (model millimetres
// into metres), a psurface's stored knots completed by one more end knot at
// each end (or the clamped integer knots when it keeps none), its origin
// added to every control point, the cone's angle with its sign changed; the
// swept and ruled surfaces' generator curves made as the builder makes them
// (kernel_geometry_conversion.h), a surface of revolution's generator turned
// to its start angle, a tabulated cylinder's moved to its directrix.
//
// Left out: the builder's own edits of the GCO surface of revolution (its
// generator extended by 0.1 % at an end off the axis, its angles pushed out
// by 0.1 % of their range, a string generator replaced by its degree-1
// pcurve, which the test surfaces hold already); they change the GCO entity
// and the kernel surface alike.
#ifndef KW_TESTS_PARASOLID_KERNEL_SURFACE_CONVERSION_H
#define KW_TESTS_PARASOLID_KERNEL_SURFACE_CONVERSION_H

#include <cmath>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"
#include "parasolid/kernel_geometry_conversion.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_test_support.h"

namespace kernel_conversion {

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

// --- Surfaces made from generator curves ---------------------------------------

inline pk_test::Xyz xyz(const Vector3& v) { return {v.v[0], v.v[1], v.v[2]}; }

// A generator curve as the builder makes it (sense +1): a circular arc as
// its circle trimmed between the arc's end points (CRCICU, CRCUPC), a pcurve
// as a B-spline curve, a string as the B-spline curve of its degree-1
// pcurve. 0 with the curve's tag, or the failing call's code (-1 for a
// generator of another kind).
inline int make_generator_curve(const gco_generator* g, int* curve) {
    if (g->kind == 2) {
        const gco_conic& arc = *static_cast<const gco_conic*>(g->object);
        if (arc.type != 'a') return -1;
        const CircleArguments c = circle_arguments(arc, 1);
        int circle = 0;
        if (int code = pk_test::crcicu(xyz(c.centre), xyz(c.normal), c.radius, &circle)) return code;
        Vector3 first, second;
        if (!arc_end_points(arc, 1, &first, &second)) return -1;
        return pk_test::crcupc(circle, xyz(first), xyz(second), curve);
    }
    gco_pcurve* made = nullptr;
    const gco_pcurve* pcurve = nullptr;
    if (g->kind == 6) {
        pcurve = static_cast<const gco_pcurve*>(g->object);
    } else if (g->kind == 3) {
        if (string_to_pcurve(static_cast<const gco_string*>(g->object), &made) != 0) return -1;
        pcurve = made;
    } else {
        return -1;
    }
    BSplineArguments a;
    const bool ok = bspline_arguments(*pcurve, 1, &a);
    if (made) free_pcurve(&made);
    if (!ok) return -1;
    return pk_test::crbspc(a.dimension, a.order, a.count, a.points, a.knots, curve);
}

// The first two points of a string's first section.
inline const double* two_points(const gco_string* s) { return s->sections[0].points; }

// CRSIPS of a surface of revolution: the generator turned about the axis to
// the start angle a (CREROT, APPTRA; none when |a| is 1e-10 or less, or
// CREROT answers 32), then swept by the end angle less a (a full turn
// given as 6.28318530717958). *start receives a: the kernel surface's angle
// 0 is the GCO one's a.
inline int make_revolution(const gco_srevolution* s, int* tag, double* start) {
    int generator = 0;
    if (int code = make_generator_curve(s->generator, &generator)) return code;
    const double* axis = two_points(s->axis);
    const pk_test::Xyz point = {axis[0] / kKernelScale, axis[1] / kKernelScale, axis[2] / kKernelScale};
    pk_test::Xyz direction = {axis[3] - axis[0], axis[4] - axis[1], axis[5] - axis[2]};
    const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                    direction[2] * direction[2]);
    for (double& d : direction) d /= length;
    double a = s->start_angle;
    if (a > 0 && a < 1e-7) a = 0;
    if (a < 0 && a > -1e-7) a = -1e-7;
    if (std::fabs(a) > 1e-10) {
        int rotation = 0;
        const int code = pk_test::crerot(point, direction, a, &rotation);
        if (code == KI_no_errors) {
            if (int moved = pk_test::apptra(generator, rotation)) return moved;
        } else if (code != KI_no_rotation) {
            return code;
        }
    }
    double sweep = s->end_angle - a;
    if (sweep > 6.28318) sweep = 6.28318530717958;
    *start = a;
    int ifail = -1;
    CRSIPS(&generator, point.data(), direction.data(), &sweep, tag, &ifail);
    return ifail;
}

// CRSEPS of a tabulated cylinder: the directrix's first two points p0, p1
// give v = (p1 - p0) / scale; the generator moves by d = |unit(v) . P| along
// P = p0 / scale (CRETRA, APPTRA) when d is above 5e-9, and sweeps along v.
inline int make_sweep(const gco_tcylinder* t, int* tag) {
    int generator = 0;
    if (int code = make_generator_curve(t->generator, &generator)) return code;
    const double* d = two_points(static_cast<const gco_string*>(t->directrix->object));
    pk_test::Xyz v, P;
    double length = 0, along = 0;
    for (int i = 0; i < 3; ++i) {
        v[i] = (d[3 + i] - d[i]) / kKernelScale;
        P[i] = d[i] / kKernelScale;
        length += v[i] * v[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i) along += v[i] / length * P[i];
    const double distance = std::fabs(along);
    if (distance > 5e-9) {
        int translation = 0;
        if (int code = pk_test::cretra(P, distance, &translation)) return code;
        if (int code = pk_test::apptra(generator, translation)) return code;
    }
    int ifail = -1;
    CRSEPS(&generator, v.data(), tag, &ifail);
    return ifail;
}

// CRLFPS of a ruled surface: both generator curves, count 2, 1, 13711, 0.
inline int make_ruled(const gco_rsurface* r, int* tag) {
    int curves[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        if (int code = make_generator_curve(r->curves[i], &curves[i])) return code;
    const int count = 2, degree = 1, form = KI_loft_ruled, conditions = 0;
    int ifail = -1;
    CRLFPS(&count, curves, &degree, &form, &conditions, tag, &ifail);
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
