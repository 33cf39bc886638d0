// Point inversion onto surface entities through the dispatcher.
#include "geometry/surface_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "geometry/vector_math.h"

using namespace surftest;

namespace {

const double kAxis[3] = {0.36, 0.48, 0.8};
const double kRef[3] = {0.8, -0.6, 0.0};
const double kCentre[3] = {1, -2, 0.5};

struct PropertyCase {
    const char* name;
    std::function<std::pair<int, void*>()> make;
    double u0, u1, v0, v1;   // sampling box of the feet
    double h;                // largest offset along the normal
};

std::vector<PropertyCase> property_cases() {
    return {
        {"psurface bicubic", [] { return std::make_pair(GCO_PSURFACE, static_cast<void*>(random_psurface(3, 3, 8, 7, false, 11, 0, 3, 0, 2))); }, 0, 3, 0, 2, 0.2},
        {"psurface rational", [] { return std::make_pair(GCO_PSURFACE, static_cast<void*>(random_psurface(3, 2, 6, 5, true, 12, 0, 1, 0, 2))); }, 0, 1, 0, 2, 0.2},
        {"psurface bilinear", [] { return std::make_pair(GCO_PSURFACE, static_cast<void*>(random_psurface(1, 1, 5, 4, false, 13, 0, 4, 0, 3))); }, 0, 4, 0, 3, 0.05},
        {"tcylinder pcurve", [] { return std::make_pair(GCO_TCYLINDER, static_cast<void*>(tcylinder_with(generator_taking(GCO_PCURVE, cubic_pcurve({0, 0, 0, 1, 1, 2, 0, 1, 2, 1, 0.5, 1, 3, 0, 1, 1}, 0, 2)), 0, 1, {0, 0, 0, 0.2, 0.3, 3}))); }, 0, 2, 0, 1, 0.1},
        {"tcylinder arc", [] { return std::make_pair(GCO_TCYLINDER, static_cast<void*>(tcylinder_with(arc_generator(0.3, 2.5), -1, 2))); }, 0.3, 2.5, -1, 2, 0.5},
        {"srevolution arc", [] { return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(generator_taking(GCO_CONIC, arc(5, 0, 0, 1.5, -2, 2)), {0, 0, 0, 0, 0, 1}))); }, -2, 2, 0, 6.28, 0.5},
        {"srevolution pcurve", [] { return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(generator_taking(GCO_PCURVE, cubic_pcurve({2, 0, 0, 1, 3, 0, 1, 1, 2.5, 0, 2, 1, 3, 0, 3, 1}, 0, 1)), {0, 0, 0, 0, 0, 1}))); }, 0, 1, 0, 6.28, 0.3},
        {"srevolution string", [] { return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(string_generator({2, 0, 0, 3, 0, 2}), {0, 0, 0, 0, 0, 1}))); }, 0, 1, 0, 6.28, 0.3},
        {"rsurface pcurves", [] { return std::make_pair(GCO_RSURFACE, static_cast<void*>(rsurface_with(0, generator_taking(GCO_PCURVE, cubic_pcurve({0, 0, 0, 1, 1, 0, 1, 1, 2, 0, -1, 1, 3, 0, 0, 1})), generator_taking(GCO_PCURVE, cubic_pcurve({0, 2, 0, 1, 1, 2, 0.5, 1, 2, 2, 0, 1, 3, 2, 1, 1}))))); }, 0, 1, 0, 1, 0.1},
        {"rsurface arc string jdir", [] { return std::make_pair(GCO_RSURFACE, static_cast<void*>(rsurface_with(1, arc_generator(0, 1.5), string_generator({1, 2, 5, 3, 4, 5})))); }, 0, 1, 0, 1, 0.1},
        {"plane", [] { const double o[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8}; return std::make_pair(GCO_PLANE, static_cast<void*>(create_plane(2500, 0.0, -0.8, 0.6, 0.0, o, u, v))); }, -5, 5, -5, 5, 3},
        {"cylinder", [] { return std::make_pair(GCO_CYLINDER, static_cast<void*>(create_cylinder(3000, 2.0, kCentre, kRef, kAxis))); }, -3, 3, 0, 6.28, 1},
        {"cone", [] { return std::make_pair(GCO_CONE, static_cast<void*>(create_cone(3100, 2.0, 0.4, kCentre, kRef, kAxis))); }, -2, 3, -3.1, 3.1, 0.5},
        {"sphere", [] { return std::make_pair(GCO_SPHERE, static_cast<void*>(create_sphere(3200, 3.0, kCentre, kRef, kAxis))); }, -1.5, 1.5, -3.1, 3.1, 1},
        {"torus", [] { return std::make_pair(GCO_TORUS, static_cast<void*>(create_torus(3300, 4.0, 1.0, kCentre, kRef, kAxis))); }, -3.1, 3.1, -3.1, 3.1, 0.5},
    };
}

}  // namespace

TEST(SurfaceInversion, FeetOfRandomPointsNearEverySurfaceType) {
    for (const PropertyCase& c : property_cases()) {
        SCOPED_TRACE(c.name);
        auto made = c.make();
        OneSlot slot(made.first, made.second);
        Random rnd(42);
        int failures = 0;
        for (int i = 0; i < 100; ++i) {
            const double uv0[2] = {rnd(c.u0, c.u1), rnd(c.v0, c.v1)};
            double rec0[9];
            ASSERT_EQ(eval_gco_surface_derivs(slot.slots(), 0, 1, uv0, rec0), 0);
            double n[3];
            cross_product(rec0 + 3, rec0 + 6, n);
            if (normalise_vector(n) != 0) continue;
            const double h = rnd(-c.h, c.h);
            const double P[3] = {rec0[0] + h * n[0], rec0[1] + h * n[1], rec0[2] + h * n[2]};
            double rec[9], uv[2] = {0, 0};
            const int r = project_point_to_gco_surface(P, slot.slots(), 0, 1e-8, 0, 1, rec, uv);
            double check[9];
            bool ok = r == 0 && eval_gco_surface_derivs(slot.slots(), 0, 1, uv, check) == 0;
            double dist = 0, gu = 0, gv = 0;
            if (ok) {
                const double w[3] = {P[0] - rec[0], P[1] - rec[1], P[2] - rec[2]};
                dist = std::sqrt(dot3(w, w));
                gu = dot3(w, rec + 3) / std::sqrt(dot3(rec + 3, rec + 3));
                gv = dot3(w, rec + 6) / std::sqrt(dot3(rec + 6, rec + 6));
                for (int k = 0; k < 3; ++k) ok = ok && std::fabs(check[k] - rec[k]) < 1e-9;
                ok = ok && dist <= std::fabs(h) + 1e-7 && std::fabs(gu) < 1e-6 && std::fabs(gv) < 1e-6;
            }
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "r " << r << " uv0 " << uv0[0] << " " << uv0[1] << " uv " << uv[0] << " " << uv[1]
                              << " h " << h << " dist " << dist << " gu " << gu << " gv " << gv;
            }
        }
        EXPECT_EQ(failures, 0);
    }
}

