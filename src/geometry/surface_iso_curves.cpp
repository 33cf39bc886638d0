// Iso-parameter curves of swept and quadric surfaces (forms in
// surface_iso_curves.h).
//
// Sections, in order: curve makers; tabulated cylinder; quadrics.
#include "geometry/surface_iso_curves.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/transform/curve_transforms.h"
#include "geometry/quadric_frame.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"
#include "geometry/vector_math.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// ---- Curve makers -----------------------------------------------------------------

// Arc of the given radius and angles about centre, x axis along x_dir, in the
// plane of x_dir and y_hint (the y axis is made perpendicular to x). The
// directions are copies: the surface is not touched.
int make_arc(const double centre[3], const double x_dir[3], const double y_hint[3], double radius, double start,
             double end, int32_t* type, void** curve) {
    double X[3] = {x_dir[0], x_dir[1], x_dir[2]}, Y[3] = {y_hint[0], y_hint[1], y_hint[2]};
    double vertex[3], frame[9];
    if (make_axis_frame(centre, X, Y, vertex, frame) != 0) return -1;
    gco_conic* arc = create_conic(200, vertex, radius, start, end, frame);
    if (arc == nullptr) return -1;
    *type = GCO_CONIC;
    *curve = arc;
    return 0;
}

int make_segment(const double a[3], const double b[3], int32_t* type, void** curve) {
    const double points[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    gco_string* s = create_string(301, 2, points, 304);
    if (s == nullptr) return -1;
    *type = GCO_STRING;
    *curve = s;
    return 0;
}

// A copy of the generator's curve moved by T, with its kind.
int moved_generator_copy(const gco_generator* g, const double T[3], int32_t* type, void** curve) {
    if (g == nullptr || g->object == nullptr) return -1;
    void* holder = g->object;
    switch (g->kind) {
        case GCO_CONIC: {
            gco_conic* c = copy_conic(reinterpret_cast<gco_conic**>(&holder));
            if (c == nullptr || translate_conic_in_local_axes(T, &c) != 0) {
                if (c != nullptr) free_conic(&c);
                return -1;
            }
            *curve = c;
            break;
        }
        case GCO_STRING: {
            gco_string* s = copy_string(reinterpret_cast<gco_string**>(&holder));
            if (s == nullptr || translate_string(T, &s) != 0) {
                if (s != nullptr) free_string(&s);
                return -1;
            }
            *curve = s;
            break;
        }
        case GCO_PCURVE: {
            gco_pcurve* p = copy_pcurve(reinterpret_cast<gco_pcurve**>(&holder));
            if (p == nullptr || translate_pcurve(T, &p) != 0) {
                if (p != nullptr) free_pcurve(&p);
                return -1;
            }
            *curve = p;
            break;
        }
        default: return -1;
    }
    *type = g->kind;
    return 0;
}

// ---- Quadrics -----------------------------------------------------------------------

// Circle of a held u: centre c + h n, radius rho, axes e and C, 0 .. 2 pi.
int u_circle(const quadric_frame& f, double h, double rho, int32_t* type, void** curve) {
    double centre[3];
    const double zero[3] = {0.0, 0.0, 0.0};
    quadric_point(f, h, 0.0, zero, centre);
    return make_arc(centre, f.e, f.W, rho, 0.0, 2 * kPi, type, curve);
}

}  // namespace

// ---- Tabulated cylinder ---------------------------------------------------------------------

int tcylinder_iso_curve(gco_tcylinder* s, int32_t direction, double value, int32_t relative, int32_t* type,
                        void** curve) {
    if (s == nullptr || type == nullptr || curve == nullptr) return -1;
    double range[4];
    tcyl_param_range(s, range);
    const bool u_held = direction == 1;
    if (relative == 1) {
        value = u_held ? range[0] + value * (range[2] - range[0]) : range[1] + value * (range[3] - range[1]);
    }
    if (u_held) {
        const double uv[4] = {value, range[1], value, range[3]};
        double points[6];
        if (eval_tcyl_points(s, 2, uv, points) != 0) return -1;
        return make_segment(points, points + 3, type, curve);
    }
    const double extent = s->high_bound - s->low_bound;
    if (!(extent != 0.0) || !std::isfinite(extent)) return -1;
    const gco_generator* d = s->directrix;
    if (d == nullptr || d->kind != GCO_STRING || d->object == nullptr) return -1;
    const gco_string* line = static_cast<const gco_string*>(d->object);
    if (line->num_sections < 1 || line->sections == nullptr || line->sections[0].num_points < 2 ||
        line->sections[0].points == nullptr)
        return -1;
    const double* p = line->sections[0].points;
    const double f = (value - s->low_bound) / extent;
    const double T[3] = {p[0] + f * (p[3] - p[0]), p[1] + f * (p[4] - p[1]), p[2] + f * (p[5] - p[2])};
    return moved_generator_copy(s->generator, T, type, curve);
}

// ---- Quadrics ----------------------------------------------------------------------------------

int cylinder_iso_curve(const gco_cylinder* s, int32_t direction, double value, int32_t relative, int32_t* type,
                       void** curve) {
    quadric_frame f;
    if (s == nullptr || type == nullptr || curve == nullptr || !make_quadric_frame(s, surf_tol::quadric_iso_frame, f))
        return -1;
    if (direction == 1) return u_circle(f, value, s->radius, type, curve);
    const double v = relative == 1 ? 2 * kPi * value : value;
    double D[3], a[3], b[3];
    quadric_radial(f, v, D, nullptr);
    quadric_point(f, 0.0, s->radius, D, a);
    quadric_point(f, 1.0, s->radius, D, b);
    return make_segment(a, b, type, curve);
}

int cone_iso_curve(const gco_cone* s, int32_t direction, double value, int32_t relative, int32_t* type,
                   void** curve) {
    quadric_frame f;
    if (s == nullptr || type == nullptr || curve == nullptr || !make_quadric_frame(s, surf_tol::quadric_iso_frame, f))
        return -1;
    const double sa = std::sin(s->cone_angle), ca = std::cos(s->cone_angle);
    if (direction == 1) return u_circle(f, value * ca, std::fabs(s->radius + value * sa), type, curve);
    const double v = relative == 1 ? 2 * kPi * value : value;
    double D[3], a[3], b[3];
    quadric_radial(f, v, D, nullptr);
    quadric_point(f, 0.0, s->radius, D, a);
    quadric_point(f, ca, s->radius + sa, D, b);
    return make_segment(a, b, type, curve);
}

int sphere_iso_curve(const gco_sphere* s, int32_t direction, double value, int32_t relative, int32_t* type,
                     void** curve) {
    quadric_frame f;
    if (s == nullptr || type == nullptr || curve == nullptr || !make_quadric_frame(s, surf_tol::quadric_iso_frame, f))
        return -1;
    const double r = s->radius;
    if (direction == 1) {
        const double u = relative == 1 ? (2 * value - 1) * kPi * 0.5 : value;
        return u_circle(f, r * std::sin(u), r * std::cos(u), type, curve);
    }
    const double v = relative == 1 ? 2 * kPi * value : value;
    double D[3];
    quadric_radial(f, v, D, nullptr);
    return make_arc(f.c, D, f.n, r, -kPi / 2, kPi / 2, type, curve);
}

int torus_iso_curve(const gco_torus* s, int32_t direction, double value, int32_t relative, int32_t* type,
                    void** curve) {
    quadric_frame f;
    if (s == nullptr || type == nullptr || curve == nullptr || !make_quadric_frame(s, surf_tol::quadric_iso_frame, f))
        return -1;
    const double R = s->major_radius, r = s->minor_radius;
    double lo = 0.0, hi = 2 * kPi;
    if (!(R > r)) {
        hi = torus_cut_angle(R, r);
        lo = -hi;
    }
    if (direction == 1) {
        const double u = relative == 1 ? lo + value * (hi - lo) : value;
        return u_circle(f, r * std::sin(u), R + r * std::cos(u), type, curve);
    }
    const double v = relative == 1 ? 2 * kPi * value : value;
    double D[3], centre[3];
    quadric_radial(f, v, D, nullptr);
    quadric_point(f, 0.0, R, D, centre);
    return make_arc(centre, D, f.n, r, lo, hi, type, curve);
}
