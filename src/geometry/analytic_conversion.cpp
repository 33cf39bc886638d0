// Conversions to analytic forms (see analytic_conversion.h).
#include "geometry/analytic_conversion.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_eval.h"
#include "math/vector_math.h"

namespace {

// Cones steeper than this half angle (radians, after folding into [0, pi/2])
// are taken as the flat annulus they nearly are and not converted.
constexpr double kSteepestConeAngle = 0.495 * M_PI;

// Directions shorter than this (unit vectors crossed) have no direction.
constexpr double kFrameTolerance = 1e-6;

// Scales v to unit length. The negated comparison refuses a NaN length as well as a short one, and
// out is not written on failure.
bool analytic_unit(const double v[3], double tol, double out[3]) {
    const double length = std::sqrt(dot3(v, v));
    if (!(length > tol)) return false;
    for (int k = 0; k < 3; ++k) out[k] = v[k] / length;
    return true;
}

// Arc generator: sphere when its centre lies on the axis, else torus.
int arc_generator_to_analytic(const gco_conic* arc, const double O[3], const double A[3], double x,
                              void** analytic, int32_t* type, int32_t* orientation) {
    // The conic stores its centre in its own frame, so it is rotated by orient first. The columns
    // of orient then serve as the arc's X and Y directions and its plane normal N.
    const double local[3] = {arc->vertex.x, arc->vertex.y, arc->vertex.z};
    double C[3];
    rotate_point_by_matrix(&arc->orient[0][0], local, C);
    const double X[3] = {arc->orient[0][0], arc->orient[1][0], arc->orient[2][0]};
    const double Y[3] = {arc->orient[0][1], arc->orient[1][1], arc->orient[2][1]};
    const double N[3] = {arc->orient[0][2], arc->orient[1][2], arc->orient[2][2]};
    const double R = arc->hmajor;
    // The axis must lie in the arc's plane.
    double OC[3], OAC[3];
    vector_between_points(O, C, OC);
    // OC runs from C to O, so adding A gives the vector from C to O + A. Testing both points
    // against N bounds the axis's offset and its tilt, and a NaN fails the negated tests.
    for (int k = 0; k < 3; ++k) OAC[k] = OC[k] + A[k];
    if (!(std::fabs(dot3(OC, N)) <= x) || !(std::fabs(dot3(OAC, N)) <= x)) return -1;
    double AxN[3], r[3];
    cross_product(A, N, AxN);
    if (!analytic_unit(AxN, kFrameTolerance, r)) return -1;
    double CO[3];
    vector_between_points(C, O, CO);
    const double e = dot3(CO, r);   // distance of the centre from the axis, signed along r
    if (std::fabs(e) < x) {
        const double mid = 0.5 * (arc->start_angle + arc->end_angle);
        double tangent[3];
        // Derivative of cos(t) X + sin(t) Y at the middle angle, the direction in which the arc
        // runs there. At mid = 0 it is Y.
        for (int k = 0; k < 3; ++k) tangent[k] = std::cos(mid) * Y[k] - std::sin(mid) * X[k];
        gco_sphere* sphere = create_sphere(3200, R, C, r, A);
        if (!sphere) return -1;
        *analytic = sphere;
        *type = GCO_SPHERE;
        *orientation = dot3(tangent, A) > 0.0 ? 1 : -1;
        return 0;
    }
    double centre[3];
    // Foot of the arc's centre on the axis, which becomes the torus centre. The signed e makes
    // this work on either side of the axis.
    for (int k = 0; k < 3; ++k) centre[k] = C[k] - e * r[k];
    double major = std::fabs(e);
    int32_t sense = e > 0.0 ? 1 : -1;
    if (std::fabs(e) < R) {
        // The arc's circle crosses the axis: when the arc's middle lies on the
        // far side of the axis, the surface is the inner part of the torus.
        const double half = 0.5;
        double M[3];
        if (eval_conic(arc, 1, &half, 1, M) != 0) return -1;
        double OM[3];
        vector_between_points(M, O, OM);
        // A negative product puts the arc's middle and its centre on opposite sides of the axis.
        // With e = 2, R = 3 and the middle at -1 along r, major becomes -2 and sense -1.
        if (dot3(OM, r) * e < 0.0) {
            major = -major;
            sense = -sense;
        }
    }
    gco_torus* torus = create_torus(3300, major, R, centre, r, A);
    if (!torus) return -1;
    *analytic = torus;
    *type = GCO_TORUS;
    *orientation = sense;
    return 0;
}

// Straight generator: cylinder when both ends lie at one distance from the
// axis, else cone.
int line_generator_to_analytic(const gco_string* line, const double O[3], const double A_in[3], double x,
                               void** analytic, int32_t* type, int32_t* orientation) {
    // The caller has checked that the section holds exactly two points, so the second starts three
    // doubles on.
    const double* P0 = line->sections[0].points;
    const double* P1 = P0 + 3;
    // A working copy, because the cone branch may reverse it while still needing the original
    // direction.
    double A[3] = {A_in[0], A_in[1], A_in[2]};
    double d0[3], d1[3], rho0[3], rho1[3];
    vector_between_points(P0, O, d0);
    vector_between_points(P1, O, d1);
    const double z0 = dot3(d0, A), z1 = dot3(d1, A);
    // Removing the part along A leaves the perpendicular offset of each end from the axis, whose
    // length is that end's radius.
    for (int k = 0; k < 3; ++k) {
        rho0[k] = d0[k] - z0 * A[k];
        rho1[k] = d1[k] - z1 * A[k];
    }
    const double r0 = std::sqrt(dot3(rho0, rho0)), r1 = std::sqrt(dot3(rho1, rho1));
    double r[3];
    if (r0 > x) {
        // The line must lie in the half plane through the axis and P0.
        double side[3], w[3];
        cross_product(A, rho0, side);
        // With A a unit vector and rho0 perpendicular to it, the cross product has length r0, so
        // the tolerance is scaled by r0 to stay relative.
        if (!analytic_unit(side, kFrameTolerance * r0, w)) return -1;
        if (!(std::fabs(dot3(d1, w)) <= x)) return -1;
        for (int k = 0; k < 3; ++k) r[k] = rho0[k] / r0;
    } else {
        // The start lies on the axis, so the other end must supply the reference direction. If
        // both ends are on the axis, the line sweeps no surface. No plane test is needed here,
        // since a line from an axis point always shares a plane with the axis.
        if (!(r1 > x)) return -1;
        for (int k = 0; k < 3; ++k) r[k] = rho1[k] / r1;
    }
    double run[3];
    vector_between_points(P1, P0, run);
    const double length = std::sqrt(dot3(run, run));
    if (!(length > 0.0)) return -1;
    if (std::fabs(r0 - r1) < x) {
        gco_cylinder* cylinder = create_cylinder(3000, r0, O, r, A);
        if (!cylinder) return -1;
        *analytic = cylinder;
        *type = GCO_CYLINDER;
        *orientation = dot3(run, A) > 0.0 ? 1 : -1;
        return 0;
    }
    double cosine = dot3(run, A) / length;
    // Rounding can push the quotient just past 1 in size, for which acos would return NaN.
    cosine = std::fmax(-1.0, std::fmin(1.0, cosine));
    double alpha = std::acos(cosine);
    int32_t sense = 1;
    // A generator running against the axis is described from the reversed axis, so A now points
    // along the run. An angle of 150 degrees becomes 30 with sense -1.
    if (alpha > 0.5 * M_PI) {
        alpha = M_PI - alpha;
        for (double& a : A) a = -a;
        sense = -1;
    }
    if (alpha > kSteepestConeAngle) return -1;
    // The radius shrinks along the run, which A now follows. For r0 = 5, r1 = 2 and a rise of 4,
    // the length is 5, the cosine 0.8 and alpha about -0.64.
    if (r0 > r1) alpha = -alpha;
    double base[3];
    // z0 was measured along the original axis. Using the reversed A would put the base on the
    // wrong side of O.
    for (int k = 0; k < 3; ++k) base[k] = O[k] + z0 * A_in[k];
    gco_cone* cone = create_cone(3100, r0, alpha, base, r, A);
    if (!cone) return -1;
    *analytic = cone;
    *type = GCO_CONE;
    *orientation = sense;
    return 0;
}

}  // namespace

int srevolution_to_analytic(const gco_srevolution* surface, double tol, void** analytic, int32_t* type,
                            int32_t* orientation) {
    // Checked before the outputs are cleared. On later failures *orientation keeps whatever the
    // caller had in it.
    if (!analytic || !type || !orientation) return -1;
    *analytic = nullptr;
    *type = 0;
    if (!surface || !surface->axis || surface->axis->num_sections < 1 || !surface->axis->sections) return -1;
    const gco_string_section& axis = surface->axis->sections[0];
    if (axis.num_points < 2 || !axis.points) return -1;
    const double* O = axis.points;
    double along[3], A[3];
    vector_between_points(axis.points + 3, O, along);
    // Refuses an axis whose two points give no direction. The helpers rely on A having unit length
    // for their projections and distances.
    if (normalise_vector(along) != 0) return -1;
    copy_vector3(along, A);
    // Stops infinite or NaN axis coordinates before they reach the distance tests.
    for (double v : A)
        if (!std::isfinite(v)) return -1;
    const gco_generator* generator = surface->generator;
    if (!generator || !generator->object) return -1;
    // The kind tag decides what the untyped object pointer is cast to, so it must be tested before
    // the cast.
    if (generator->kind == GCO_CONIC) {
        const auto* conic = static_cast<const gco_conic*>(generator->object);
        if (conic->type != 'a') return -1;
        return arc_generator_to_analytic(conic, O, A, tol, analytic, type, orientation);
    }
    if (generator->kind == GCO_STRING) {
        const auto* string = static_cast<const gco_string*>(generator->object);
        // Longer strings are refused even when their points are collinear, because the line helper
        // reads only two points.
        if (string->num_sections != 1 || !string->sections || string->sections[0].num_points != 2 ||
            !string->sections[0].points)
            return -1;
        return line_generator_to_analytic(string, O, A, tol, analytic, type, orientation);
    }
    return -1;
}
