// Iso-parameter curves of swept and quadric surfaces (forms in
// surface_iso_curves.h).
//
// Sections, in order: curve makers; surface of revolution; tabulated
// cylinder; quadrics.
//
// Turning a curve about an axis line through F with unit direction A by the
// angle v (right-handed): with M the matrix whose rows are an orthonormal
// frame R, C = A x R, A, and Q the rotation by v in the frame's first two
// coordinates (rows (cos v, sin v, 0), (-sin v, cos v, 0), (0, 0, 1)),
// S = M^T Q M turns a point given as a row vector: p' = F + (p - F) S. In
// column form that is S^T, which is how a conic's frame and centre turn.
#include "geometry/surface_iso_curves.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_moves.h"
#include "geometry/curve_dispatch.h"
#include "geometry/quadric_frame.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"
#include "math/vector_math.h"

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

// ---- Surface of revolution --------------------------------------------------------------------

namespace {

// First two points of the axis string and its unit direction; false when the
// axis has fewer than two points or no direction.
bool revolution_axis(const gco_srevolution* s, double A[3]) {
    const gco_string* axis = s->axis;
    if (axis == nullptr || axis->num_sections < 1 || axis->sections == nullptr ||
        axis->sections[0].num_points < 2 || axis->sections[0].points == nullptr)
        return false;
    const double* p = axis->sections[0].points;
    for (int k = 0; k < 3; ++k) A[k] = p[3 + k] - p[k];
    return normalise_vector(A) == 0;
}

// Foot F of P on the axis and the distance of P from it.
bool axis_foot(const gco_srevolution* s, const double P[3], double F[3], double* distance) {
    double param = 0.0;
    return string_closest_param(s->axis, P, F, &param, distance) == 0;
}

// Turns the copy of a conic by S about the axis (see the file comment).
int turn_conic(const gco_srevolution* s, gco_conic* c, const double S[9]) {
    const double* orient = &c->orient[0][0];
    const double vertex[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    double W[3], St[9], turned[9];
    rotate_point_by_matrix(orient, vertex, W);   // model-space centre
    for (int k = 0; k < 9; ++k) St[k] = S[k];
    swap_doubles(&St[1], &St[3]);
    swap_doubles(&St[2], &St[6]);
    swap_doubles(&St[5], &St[7]);
    multiply_matrix3(St, orient, turned);
    double F[3], d = 0.0;
    if (!axis_foot(s, W, F, &d)) return -1;
    const double WF[3] = {W[0] - F[0], W[1] - F[1], W[2] - F[2]};
    double turned_centre[3];
    rotate_point_by_matrix(St, WF, turned_centre);
    for (int k = 0; k < 3; ++k) turned_centre[k] += F[k];
    // New vertex: the turned frame transposed times the turned centre.
    double local[3];
    rotate_vector(turned_centre, turned);   // row form: p M = M^T p
    for (int k = 0; k < 3; ++k) local[k] = turned_centre[k];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c->orient[i][j] = turned[3 * i + j];
    c->vertex.x = local[0];
    c->vertex.y = local[1];
    c->vertex.z = local[2];
    return 0;
}

// A copy of the generator's curve turned by v about the axis line through F.
int turned_generator_copy(const gco_srevolution* s, const double F[3], const double S[9], int32_t* type,
                          void** curve) {
    const gco_generator* g = s->generator;
    if (g == nullptr || g->object == nullptr) return -1;
    void* holder = g->object;
    const double back[3] = {-F[0], -F[1], -F[2]};
    switch (g->kind) {
        case GCO_PCURVE: {
            gco_pcurve* p = copy_pcurve(reinterpret_cast<gco_pcurve**>(&holder));
            if (p == nullptr) return -1;
            if (translate_pcurve(back, &p) != 0 || rotate_pcurve(S, &p) != 0 || translate_pcurve(F, &p) != 0) {
                free_pcurve(&p);
                return -1;
            }
            *curve = p;
            break;
        }
        case GCO_STRING: {
            gco_string* c = copy_string(reinterpret_cast<gco_string**>(&holder));
            if (c == nullptr) return -1;
            if (translate_string(back, &c) != 0 || transform_string_points(S, &c) != 0 ||
                translate_string(F, &c) != 0) {
                free_string(&c);
                return -1;
            }
            *curve = c;
            break;
        }
        case GCO_CONIC: {
            gco_conic* c = copy_conic(reinterpret_cast<gco_conic**>(&holder));
            if (c == nullptr) return -1;
            if (turn_conic(s, c, S) != 0) {
                free_conic(&c);
                return -1;
            }
            *curve = c;
            break;
        }
        default: return -1;
    }
    *type = g->kind;
    return 0;
}

}  // namespace

int srevolution_iso_curve(gco_srevolution* s, int32_t direction, double value, int32_t relative, int32_t* type,
                          void** curve) {
    if (s == nullptr || type == nullptr || curve == nullptr) return -1;
    const bool u_held = direction == 1;
    if (relative == 1) {
        double range[4];
        srevolution_range(s, range);
        value = u_held ? range[0] + value * (range[2] - range[0]) : range[1] + value * (range[3] - range[1]);
    }
    double A[3];
    if (!revolution_axis(s, A)) return -1;
    if (u_held) {
        // The circle through S(u, 0) about the axis.
        const double uv[2] = {value, 0.0};
        double P[3], F[3], d = 0.0;
        if (eval_srev_points(s, 1, uv, P) != 0 || !axis_foot(s, P, F, &d)) return -1;
        double R[3], C[3];
        for (int k = 0; k < 3; ++k) R[k] = (P[k] - F[k]) * surf_tol::srev_iso_radial_scale;
        if (normalise_vector(R) != 0 || unit_cross_product(A, R, C, surf_tol::srev_iso_frame) != 0) return -1;
        const double vertex[3] = {dot3(F, R), dot3(F, C), dot3(F, A)};
        const double orient[9] = {R[0], C[0], A[0], R[1], C[1], A[1], R[2], C[2], A[2]};
        gco_conic* arc = create_conic(200, vertex, d, s->start_angle, s->end_angle, orient);
        if (arc == nullptr) return -1;
        *type = GCO_CONIC;
        *curve = arc;
        return 0;
    }
    // The generator turned by v about the axis line through its middle point's foot.
    const double middle = 0.5;
    double P[3], F[3], d = 0.0;
    if (generator_eval(s->generator, 1, &middle, 1, P) != 0 || !axis_foot(s, P, F, &d)) return -1;
    double R[3] = {P[0] - F[0], P[1] - F[1], P[2] - F[2]}, C[3];
    if (normalise_vector(R) != 0 || unit_cross_product(A, R, C, surf_tol::srev_iso_frame) != 0) return -1;
    const double M[9] = {R[0], R[1], R[2], C[0], C[1], C[2], A[0], A[1], A[2]};
    const double cv = std::cos(value), sv = std::sin(value);
    const double Q[9] = {cv, sv, 0.0, -sv, cv, 0.0, 0.0, 0.0, 1.0};
    double Mt[9], QM[9], S[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Mt[3 * i + j] = M[3 * j + i];
    multiply_matrix3(Q, M, QM);
    multiply_matrix3(Mt, QM, S);
    return turned_generator_copy(s, F, S, type, curve);
}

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
