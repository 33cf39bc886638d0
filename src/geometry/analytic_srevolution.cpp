// Analytic face surfaces as surfaces of revolution over a face's range (see
// analytic_srevolution.h).
#include "geometry/analytic_srevolution.h"

#include <algorithm>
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

// Whole-surface generators: the length of a cylinder's and cone's straight
// generator (in radii for the cylinder, in model units for the cone), the
// radius below which a narrowing cone has its apex at O, and the ratio
// R / rho above which a torus is a ring (its tube clear of the axis).
const double kCylinderRadii = 5.0;
const double kConeLength = 5.0;
const double kConeApexRadius = 1e-4;
const double kTorusRingFactor = 1.0001;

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

// The surface of revolution about the axis string from axis_from to
// axis_to over vs .. ve with the generator curve of GCO type kind (the
// temporaries stay the caller's). 0 or -1.
int make_srevolution(const double axis_from[3], const double axis_to[3], double vs, double ve, int kind,
                     void* curve, gco_srevolution** out) {
    const double axis_points[6] = {axis_from[0], axis_from[1], axis_from[2], axis_to[0], axis_to[1], axis_to[2]};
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

// The end of the frame's axis: O + Z.
void axis_end(const quadric_frame& f, double end[3]) {
    for (int k = 0; k < 3; ++k) end[k] = f.c[k] + f.n[k];
}

// The straight generator from a to b about the axis from axis_from to axis_to.
int line_srevolution(const double axis_from[3], const double axis_to[3], const double a[3], const double b[3],
                     double vs, double ve, gco_srevolution** out) {
    const double points[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    gco_string* line = create_string(301, 2, points, 304);
    if (line == nullptr) return -1;
    const int result = make_srevolution(axis_from, axis_to, vs, ve, GCO_STRING, line, out);
    free_string(&line);
    return result;
}

// The straight generator from a to b about the frame's axis O .. O + Z.
int line_srevolution(const quadric_frame& f, const double a[3], const double b[3], double vs, double ve,
                     gco_srevolution** out) {
    double to[3];
    axis_end(f, to);
    return line_srevolution(f.c, to, a, b, vs, ve, out);
}

// The arc generator of radius rho about the centre whose coordinates in the
// orthonormal frame (columns X, Y, Z, from make_axis_frame) are local, in the
// frame's XY plane from angle s to e, about the axis from axis_from to
// axis_to.
int arc_srevolution_in_frame(const double axis_from[3], const double axis_to[3], const double local[3],
                             const double frame[9], double rho, double s, double e, double vs, double ve,
                             gco_srevolution** out) {
    gco_conic* arc = create_conic(200, local, rho, s, e, frame);
    if (arc == nullptr) return -1;
    const int result = make_srevolution(axis_from, axis_to, vs, ve, GCO_CONIC, arc, out);
    free_conic(&arc);
    return result;
}

// The arc generator of radius rho about centre in the plane of X and Z (local
// x along X, local y along Z made perpendicular to X) from angle s to e, about
// the frame's axis O .. O + Z. The quadric's own vectors stay as they are.
int arc_srevolution(const quadric_frame& f, const double centre[3], double rho, double s, double e, double vs,
                    double ve, gco_srevolution** out) {
    double X[3] = {f.e[0], f.e[1], f.e[2]}, Y[3] = {f.n[0], f.n[1], f.n[2]}, local[3], frame[9], to[3];
    if (make_axis_frame(centre, X, Y, local, frame) != 0) return -1;
    axis_end(f, to);
    return arc_srevolution_in_frame(f.c, to, local, frame, rho, s, e, vs, ve, out);
}

// Largest angle from X, either way round the tube circle of a torus whose
// tube meets its axis (R <= rho), at which the circle reaches the axis: the
// generator stays on the outer side within [-limit, limit].
double torus_axis_limit(double R, double rho) {
    return R > 0.0 ? kPi - std::acos(R / rho) : std::acos(-R / rho);
}

// Whole-surface conversion of a sphere or torus: the frame is made
// orthonormal (X normalised, Z replaced by its unit component perpendicular
// to X), and the arc of radius rho is centred at O + offset X, in the plane of
// X and Z, from angle s to e, about the axis O .. O + Z of the new frame. The
// new frame is written into the quadric once the surface is made.
template <typename Quadric>
int whole_arc_srevolution(Quadric* surface, double offset, double rho, double s, double e, gco_srevolution** out) {
    const double* c = surface->centre_point;
    double x[3], z[3], local[3], frame[9];
    std::copy(surface->reference_axis, surface->reference_axis + 3, x);
    std::copy(surface->centre_vector, surface->centre_vector + 3, z);
    if (make_axis_frame(c, x, z, local, frame) != 0) return -1;
    local[0] += offset;   // X is the frame's first axis
    const double to[3] = {c[0] + z[0], c[1] + z[1], c[2] + z[2]};
    if (arc_srevolution_in_frame(c, to, local, frame, rho, s, e, 0.0, 2 * kPi, out) != 0) return -1;
    std::copy(x, x + 3, surface->reference_axis);
    std::copy(z, z + 3, surface->centre_vector);
    return 0;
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
    if (R > kTorusRingFactor * rho) {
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
        const double limit = torus_axis_limit(R, rho);
        if (e > kPi) e -= 2 * kPi;
        if (s > kPi) s -= 2 * kPi;
        if (e > limit || s < -limit) return -1;
    }
    if (!(s < e)) return -1;
    double centre[3];
    quadric_point(f, 0.0, R, f.e, centre);
    return arc_srevolution(f, centre, rho, s, e, range[1], range[3], out);
}

int cylinder_to_srevolution(const gco_cylinder* surface, gco_srevolution** out) {
    if (surface == nullptr || out == nullptr || !std::isfinite(surface->radius)) return -1;
    // The generator runs up Z from the circle through O for five radii.
    const double range[4] = {0.0, 0.0, kCylinderRadii * surface->radius, 2 * kPi};
    return cylinder_to_srevolution_range(surface, range, out);
}

int cone_to_srevolution(gco_cone* surface, gco_srevolution** out) {
    quadric_frame f;
    if (surface == nullptr || out == nullptr || !quadric_frame_usable(surface, f)) return -1;
    const double r = surface->radius, angle = surface->cone_angle;
    if (!std::isfinite(r) || !std::isfinite(angle)) return -1;
    const double sa = std::sin(angle), ca = std::cos(angle);
    double length = kConeLength;
    if (angle < 0.0) {
        if (std::fabs(r) < kConeApexRadius) {
            // The apex lies at O: the generator leaves it against the
            // narrowing, about the reversed axis O + Z .. O.
            double to[3], b[3];
            axis_end(f, to);
            quadric_point(f, -length * ca, -length * sa, f.e, b);
            if (line_srevolution(to, f.c, f.c, b, 0.0, 2 * kPi, out) != 0) return -1;
            surface->radius = 0.0;
            return 0;
        }
        // Up to the apex when it lies within the generator length.
        length = std::fmin(-r / sa, length);
    }
    const double range[4] = {0.0, 0.0, length, 2 * kPi};
    return cone_to_srevolution_range(surface, range, out);
}

int sphere_to_srevolution(gco_sphere* surface, gco_srevolution** out) {
    quadric_frame f;
    if (surface == nullptr || out == nullptr || !quadric_frame_usable(surface, f)) return -1;
    const double R = surface->radius;
    if (!std::isfinite(R) || !(R > 0.0)) return -1;
    return whole_arc_srevolution(surface, 0.0, R, -kPi / 2, kPi / 2, out);
}

int torus_to_srevolution(gco_torus* surface, gco_srevolution** out) {
    quadric_frame f;
    if (surface == nullptr || out == nullptr || !quadric_frame_usable(surface, f)) return -1;
    const double R = surface->major_radius, rho = surface->minor_radius;
    if (!std::isfinite(R) || !std::isfinite(rho) || !(rho > 0.0) || !(R > -rho)) return -1;
    double s = 0.0, e = 2 * kPi;   // a ring torus: the whole tube circle
    if (R <= kTorusRingFactor * rho) {
        if (R > rho) {
            // Just past touching the axis: the circle from and to its point nearest the axis.
            s = -kPi;
            e = kPi;
        } else {
            // The tube meets the axis: its outer part, both ends on the axis.
            e = torus_axis_limit(R, rho);
            s = -e;
        }
    }
    return whole_arc_srevolution(surface, R, rho, s, e, out);
}
