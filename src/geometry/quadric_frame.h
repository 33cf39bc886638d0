// The frame the quadric surfaces (cylinder, cone, sphere, torus) are built
// on: centre c, reference axis e (the direction at angle 0 about the axis),
// centre vector n (the axis) and W = unit(n x e) (the direction at angle
// pi/2). The stored vectors are used as they are; only W is computed.
#ifndef KW_GEOMETRY_QUADRIC_FRAME_H
#define KW_GEOMETRY_QUADRIC_FRAME_H

#include <cmath>

#include "math/vector_math.h"

struct quadric_frame {
    const double* c;   // centre point (3 doubles, the quadric's)
    const double* e;   // reference axis (3 doubles, the quadric's)
    const double* n;   // centre vector (3 doubles, the quadric's)
    double W[3];       // unit(n x e)
};

// Fills the frame of any quadric object (its centre_point, reference_axis and
// centre_vector); false when unit_cross_product(n, e) fails with tolerance tol
// (the two vectors parallel or too short).
template <typename Quadric>
bool make_quadric_frame(const Quadric* s, double tol, quadric_frame& f) {
    f.c = s->centre_point;
    f.e = s->reference_axis;
    f.n = s->centre_vector;
    return unit_cross_product(f.n, f.e, f.W, tol) == 0;
}

// D = cos v e + sin v W and, when dD is not null, its derivative in v.
inline void quadric_radial(const quadric_frame& f, double v, double D[3], double dD[3]) {
    const double cv = std::cos(v), sv = std::sin(v);
    for (int k = 0; k < 3; ++k) {
        D[k] = cv * f.e[k] + sv * f.W[k];
        if (dD != nullptr) dD[k] = cv * f.W[k] - sv * f.e[k];
    }
}

// out = c + h n + rho D.
inline void quadric_point(const quadric_frame& f, double h, double rho, const double D[3], double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = f.c[k] + h * f.n[k] + rho * D[k];
}

// Profile of a quadric at its first parameter u: the distance rho from the
// axis, the height h along it, and their derivatives in u. The surface point
// at (u, v) is c + h n + rho D(v).
struct quadric_profile {
    double rho;    // distance from the axis
    double h;      // height along the axis
    double drho;   // d rho / du
    double dh;     // d h / du
};

// Cylinder of radius R: u is the height.
inline quadric_profile cylinder_profile(double R, double u) { return {R, u, 0.0, 1.0}; }

// Cone of radius R at the centre and half angle a (its sine sa and cosine
// ca): u is the distance along a generator line.
inline quadric_profile cone_profile(double R, double sa, double ca, double u) { return {R + u * sa, u * ca, sa, ca}; }

// Sphere of radius R: u is the latitude.
inline quadric_profile sphere_profile(double R, double u) {
    const double cu = std::cos(u), su = std::sin(u);
    return {R * cu, R * su, -R * su, R * cu};
}

// Torus of major radius R and minor radius r (as stored, signed): u is the
// angle about the tube.
inline quadric_profile torus_profile(double R, double r, double u) {
    const double cu = std::cos(u), su = std::sin(u);
    return {R + r * cu, r * su, -r * su, r * cu};
}

// The point of the quadric at angle v with profile q in out[0 .. 2] and, when
// derivs is true, d/du = drho D + dh n in out[3 .. 5] and d/dv = rho dD/dv in
// out[6 .. 8].
inline void quadric_record(const quadric_frame& f, const quadric_profile& q, double v, bool derivs, double* out) {
    double dir[3], ddir[3];
    quadric_radial(f, v, dir, ddir);
    quadric_point(f, q.h, q.rho, dir, out);
    if (!derivs) return;
    for (int k = 0; k < 3; ++k) {
        out[3 + k] = q.drho * dir[k] + q.dh * f.n[k];
        out[6 + k] = q.rho * ddir[k];
    }
}

#endif
