// The frame the quadric surfaces (cylinder, cone, sphere, torus) are built
// on: centre c, reference axis e (the direction at angle 0 about the axis),
// centre vector n (the axis) and W = unit(n x e) (the direction at angle
// pi/2). The stored vectors are used as they are; only W is computed.
#ifndef KW_GEOMETRY_QUADRIC_FRAME_H
#define KW_GEOMETRY_QUADRIC_FRAME_H

#include <cmath>

#include "geometry/vector_math.h"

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

#endif
