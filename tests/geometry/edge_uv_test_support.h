// Helpers of the edge (u, v) tests: one surface of every GCO type in a block
// with a box of its parameters that stays clear of seams and poles, points of
// a (u, v) path on a surface, and the 3D distance between a (u, v) sample and
// the point it came from.
#ifndef KW_TESTS_GEOMETRY_EDGE_UV_TEST_SUPPORT_H
#define KW_TESTS_GEOMETRY_EDGE_UV_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "support/test_constants.h"

namespace edge_uv_test {

using ::kPi;

struct ZooSurface {
    std::string name;
    int type;
    std::function<void*()> make;
    double u0, u1, v0, v1;   // a box clear of seams and poles
    int closed_u, closed_v;  // the closed directions (period = range width)
};

// One surface of each type (all but the plane and psurface placed off the
// origin with a tilted frame where the type allows one).
inline std::vector<ZooSurface> surface_zoo() {
    using namespace surftest;
    const double c[3] = {1, 2, 3}, a[3] = {1, 0, 0}, n[3] = {0, 0.6, 0.8};
    return {
        {"plane", GCO_PLANE,
         [] {
             const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8};
             return static_cast<void*>(create_plane(2500, 0.0, -0.8, 0.6, 0.2, org, u, v));
         },
         -3, 4, -2, 5, 0, 0},
        {"cylinder", GCO_CYLINDER, [=] { return static_cast<void*>(create_cylinder(3000, 2.0, c, a, n)); }, -3, 4, 0.5,
         5.5, 0, 1},
        {"cone", GCO_CONE, [=] { return static_cast<void*>(create_cone(3100, 2.0, 0.3, c, a, n)); }, -3, 4, 0.5, 5.5, 0,
         1},
        {"sphere", GCO_SPHERE, [=] { return static_cast<void*>(create_sphere(3200, 3.0, c, a, n)); }, -1.2, 1.2, 0.5,
         5.5, 0, 1},
        {"torus", GCO_TORUS, [=] { return static_cast<void*>(create_torus(3300, 5.0, 1.5, c, a, n)); }, 0.5, 5.5, 0.5,
         5.5, 1, 1},
        {"srevolution", GCO_SREVOLUTION,
         [] {
             return static_cast<void*>(
                 srevolution_with(generator_taking(GCO_CONIC, arc(5, 0, 0, 1, -1.2, 1.2)), {0, 0, 0, 0, 1, 0}));
         },
         -1.0, 1.0, 0.5, 5.5, 0, 1},
        {"tcylinder", GCO_TCYLINDER,
         [] { return static_cast<void*>(tcylinder_with(arc_generator(0.0, 2 * kPi), 0.0, 2.0)); }, 0.5, 5.5, 0.2,
         1.8, 1, 0},
        {"rsurface", GCO_RSURFACE,
         [] {
             return static_cast<void*>(rsurface_with(0, generator_taking(GCO_CONIC, arc(0, 0, 0, 2, 0.0, 2 * kPi)),
                                                     generator_taking(GCO_CONIC, arc(0, 0, 3, 4, 0.0, 2 * kPi))));
         },
         0.1, 0.9, 0.1, 0.9, 1, 0},
        {"psurface", GCO_PSURFACE, [] { return static_cast<void*>(random_psurface(3, 3, 6, 5, false, 7)); }, 0.1, 0.9,
         0.1, 0.9, 0, 0},
    };
}

// (u, v) of a gently curved path through the box at t in [0, 1]; du, dv its
// derivative.
struct Path {
    double ua, va, ub, vb, bend;
    void at(double t, double uv[2], double d[2] = nullptr) const {
        const double s = bend * std::sin(kPi * t);
        uv[0] = ua + t * (ub - ua) + s * (vb - va) * 0.1;
        uv[1] = va + t * (vb - va) - s * (ub - ua) * 0.1;
        if (d != nullptr) {
            const double ds = bend * kPi * std::cos(kPi * t);
            d[0] = (ub - ua) + ds * (vb - va) * 0.1;
            d[1] = (vb - va) - ds * (ub - ua) * 0.1;
        }
    }
};

// n samples of the path: their (u, v), the surface points and surface data
// (9 doubles), and curve samples (point and dP/dt = Su u' + Sv v').
struct PathSamples {
    std::vector<double> t, uv, points, sdata, curve;
};

inline PathSamples sample_path(gco_data* slots, int id, const Path& path, int n) {
    PathSamples s;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        double uv[2], d[2], rec[9];
        path.at(t, uv, d);
        EXPECT_EQ(eval_gco_surface_derivs(slots, id, 1, uv, rec), 0);
        s.t.push_back(t);
        s.uv.insert(s.uv.end(), uv, uv + 2);
        s.points.insert(s.points.end(), rec, rec + 3);
        s.sdata.insert(s.sdata.end(), rec, rec + 9);
        s.curve.insert(s.curve.end(), rec, rec + 3);
        for (int k = 0; k < 3; ++k) s.curve.push_back(rec[3 + k] * d[0] + rec[6 + k] * d[1]);
    }
    return s;
}

// Largest 3D distance between the surface at each (u, v) and its point.
inline double worst_image_distance(gco_data* slots, int id, const std::vector<double>& uv,
                                   const std::vector<double>& points) {
    const int n = static_cast<int>(points.size() / 3);
    std::vector<double> image(points.size());
    if (eval_gco_surface(slots, id, n, uv.data(), image.data()) != 0) return HUGE_VAL;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) d2 += std::pow(image[3 * i + k] - points[3 * i + k], 2);
        if (!(std::sqrt(d2) <= worst)) worst = std::sqrt(d2);
    }
    return worst;
}

}  // namespace edge_uv_test

#endif
