// Analytic face surfaces as surfaces of revolution over a face's range (see
// analytic_srevolution.h).
#include "geometry/analytic_srevolution.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/finite_values.h"
#include "geometry/quadric_frame.h"
#include "math/vector_math.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Z x X must have a direction for the arc generators' plane (and for the
// surface itself to have one).
const double kFrameTol = 1e-7;

// The frame data of a quadric: finite, and Z x X has a direction.
template <typename Quadric>
bool quadric_frame_usable(const Quadric* s, quadric_frame& f) {
    return all_finite(s->centre_point, 3) && all_finite(s->reference_axis, 3) && all_finite(s->centre_vector, 3) &&
           make_quadric_frame(s, kFrameTol, f);
}

// A usable range: finite, and each start below its end.
bool range_usable(const double range[4]) {
    return range != nullptr && all_finite(range, 4) && range[0] < range[2] && range[1] < range[3];
}

// The surface of revolution about O .. O + Z over vs .. ve with the generator
// curve of GCO type kind (the temporaries stay the caller's). 0 or -1.
int make_srevolution(const quadric_frame& f, double vs, double ve, int kind, void* curve, gco_srevolution** out) {
    const double axis_points[6] = {f.c[0], f.c[1], f.c[2], f.c[0] + f.n[0], f.c[1] + f.n[1], f.c[2] + f.n[2]};
    gco_string* axis = create_string(301, 2, axis_points, 304);
    if (axis == nullptr) return -1;
    gco_generator* generator = create_generator(1200, kind, &curve);
    gco_srevolution* s = nullptr;
    if (generator != nullptr && generator->object != nullptr) s = create_srevolution(1300, vs, ve, &axis, &generator);
    if (generator != nullptr) free_generator(&generator);
    free_string(&axis);
    if (s == nullptr || s->axis == nullptr || s->generator == nullptr || s->generator->object == nullptr) {
        if (s != nullptr) free_srevolution(&s);
        return -1;
    }
    *out = s;
    return 0;
}

// The straight generator from a to b (v = 0) about the frame's axis.
int line_srevolution(const quadric_frame& f, const double a[3], const double b[3], double vs, double ve,
                     gco_srevolution** out) {
    const double points[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    gco_string* line = create_string(301, 2, points, 304);
    if (line == nullptr) return -1;
    const int result = make_srevolution(f, vs, ve, GCO_STRING, line, out);
    free_string(&line);
    return result;
}

// The arc generator of radius rho about centre in the plane of X and Z (local
// x along X, local y along Z made perpendicular to X) from angle s to e.
int arc_srevolution(const quadric_frame& f, const double centre[3], double rho, double s, double e, double vs,
                    double ve, gco_srevolution** out) {
    double X[3] = {f.e[0], f.e[1], f.e[2]}, Y[3] = {f.n[0], f.n[1], f.n[2]}, local[3], frame[9];
    if (make_axis_frame(centre, X, Y, local, frame) != 0) return -1;
    gco_conic* arc = create_conic(200, local, rho, s, e, frame);
    if (arc == nullptr) return -1;
    const int result = make_srevolution(f, vs, ve, GCO_CONIC, arc, out);
    free_conic(&arc);
    return result;
}

}  // namespace

int cylinder_to_srevolution_range(const gco_cylinder* surface, const double range[4], gco_srevolution** out) {
    quadric_frame f;
    if (surface == nullptr || out == nullptr || !range_usable(range) || !quadric_frame_usable(surface, f)) return -1;
    const double r = surface->radius;
    if (!std::isfinite(r) || !(r > 0.0)) return -1;
    double a[3], b[3];
    quadric_point(f, range[0], r, f.e, a);
    quadric_point(f, range[2], r, f.e, b);
    return line_srevolution(f, a, b, range[1], range[3], out);
}

int cone_to_srevolution_range(const gco_cone* surface, const double range[4], gco_srevolution** out) {
    quadric_frame f;
    if (surface == nullptr || out == nullptr || !range_usable(range) || !quadric_frame_usable(surface, f)) return -1;
    const double r = surface->radius, angle = surface->cone_angle;
    if (!std::isfinite(r) || !std::isfinite(angle) || r < 0.0) return -1;
    const double sa = std::sin(angle), ca = std::cos(angle);
    double start = range[0], end = range[2];
    if (angle > 0.0) {
        start = std::fmax(-r / sa, start);
    } else if (angle < 0.0) {
        end = std::fmin(-r / sa, end);
    } else if (!(r > 0.0)) {
        return -1;   // a cylinder of radius 0: the generator lies on the axis
    }
    if (!(start < end)) return -1;
    double a[3], b[3];
    quadric_point(f, start * ca, r + start * sa, f.e, a);
    quadric_point(f, end * ca, r + end * sa, f.e, b);
    return line_srevolution(f, a, b, range[1], range[3], out);
}

int sphere_to_srevolution_range(const gco_sphere* surface, const double range[4], gco_srevolution** out) {
    quadric_frame f;
    if (surface == nullptr || out == nullptr || !range_usable(range) || !quadric_frame_usable(surface, f)) return -1;
    const double R = surface->radius;
    if (!std::isfinite(R) || !(R > 0.0)) return -1;
    return arc_srevolution(f, f.c, R, range[0], range[2], range[1], range[3], out);
}

int torus_to_srevolution_range(const gco_torus* surface, const double range[4], gco_srevolution** out) {
    quadric_frame f;
    if (surface == nullptr || out == nullptr || !range_usable(range) || !quadric_frame_usable(surface, f)) return -1;
    const double R = surface->major_radius, rho = surface->minor_radius;
    if (!std::isfinite(R) || !std::isfinite(rho) || !(rho > 0.0) || !(R > -rho)) return -1;
    double s = range[0], e = range[2];
    if (R > 1.0001 * rho) {
        // A ring torus: any minor range.
    } else if (R > rho) {
        if (-kPi < s && s < kPi && -kPi < e && e < kPi) {
            // inside one turn about 0
        } else if (s > kPi && e > kPi) {
            s -= 2 * kPi;
            e -= 2 * kPi;
        } else if (s < -kPi && e < -kPi) {
            s += 2 * kPi;
            e += 2 * kPi;
        } else {
            return -1;
        }
    } else {
        // The tube meets the axis: the generator must stay on the outer side.
        const double limit = R > 0.0 ? kPi - std::acos(R / rho) : std::acos(-R / rho);
        if (e > kPi) e -= 2 * kPi;
        if (s > kPi) s -= 2 * kPi;
        if (e > limit || s < -limit) return -1;
    }
    if (!(s < e)) return -1;
    double centre[3];
    quadric_point(f, 0.0, R, f.e, centre);
    return arc_srevolution(f, centre, rho, s, e, range[1], range[3], out);
}
