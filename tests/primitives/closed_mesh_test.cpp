// Every kind of primitive, converted and facetted face by face as the JT
// writer facets it, gives a closed mesh: every edge in exactly two triangles,
// once each way, enclosing a positive volume that agrees with the solid's own
// formula within the exact area times the chord tolerance, at small and large
// sizes, placed off the axes; and within 0.5 % in volume and area at a fine
// chord tolerance. A seeded sweep over valid parameters always gives blocks
// that pass the linkage check and close.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "primitives/brep_linkage.h"
#include "primitives/primitive_kinds.h"
#include "primitives/primitive_test_support.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_solid_mesh.h"
#include "support/triangle_mesh_check.h"

namespace {

using namespace primitive_kinds;

class ClosedMesh : public PrimitiveLogTest {
protected:
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
    }
    MeshCheck mesh_of(int32_t id) {
        OwnedBlock b;
        EXPECT_EQ(to_brep(model_, id, b), 0) << log();
        EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
        std::vector<MeshTriangle> mesh;
        EXPECT_TRUE(facet_brep_solid(b.slots, 0, &mesh)) << log();
        return check_triangle_mesh(mesh, 1e-6);
    }

    PrimitiveModel model_;
};

TEST_F(ClosedMesh, EveryKindClosesAroundItsVolumeAtTheDefaultChordTolerance) {
    for (const Kind& k : kKinds)
        for (double size : {1.0, 5.0, 50.0}) {
            run_options.soltol = 0.1;   // the JT writer's default
            const int32_t id = k.make(model_, size);
            const MeshCheck m = mesh_of(id);
            const double volume = k.volume * size * size * size, area = k.area * size * size;
            SCOPED_TRACE(std::string(k.name) + " size " + std::to_string(size));
            EXPECT_GT(m.triangles, 0);
            EXPECT_EQ(m.open_edges, 0);
            EXPECT_EQ(m.same_way_edges, 0);
            EXPECT_EQ(m.collapsed, 0);
            EXPECT_GT(m.volume, 0.0);
            EXPECT_NEAR(m.volume, volume, area * 0.1);
        }
}

TEST_F(ClosedMesh, FineChordToleranceMeetsVolumeAndAreaWithinHalfAPercent) {
    for (const Kind& k : kKinds)
        for (double size : {1.0, 5.0}) {
            run_options.soltol = 0.001;
            const int32_t id = k.make(model_, size);
            const MeshCheck m = mesh_of(id);
            const double volume = k.volume * size * size * size, area = k.area * size * size;
            SCOPED_TRACE(std::string(k.name) + " size " + std::to_string(size));
            EXPECT_EQ(m.open_edges, 0);
            EXPECT_NEAR(m.volume, volume, 0.005 * volume);
            EXPECT_NEAR(m.area, area, 0.005 * area);
        }
}

}  // namespace

namespace {

// A unit direction from two angles.
void direction(double theta, double phi, double d[3]) {
    d[0] = std::sin(theta) * std::cos(phi);
    d[1] = std::sin(theta) * std::sin(phi);
    d[2] = std::cos(theta);
}

TEST_F(ClosedMesh, RandomValidPrimitivesGiveCheckedBlocksThatClose) {
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    run_options.soltol = 0.1;
    for (int n = 0; n < 60; ++n) {
        const int kind = n % 6;   // box, sphere, cylinder, hollow cylinder, cone, torus
        // Faces of a millimetre or more: the facetter's grid needs faces
        // wider than the chord tolerance.
        const double scale = between(2.0, 50.0);
        const double p1[3] = {between(-100, 100), between(-100, 100), between(-100, 100)};
        double d[3];
        direction(between(0.0, kPi), between(0.0, 2 * kPi), d);
        const double length = scale * between(0.5, 2.0);
        const double p2[3] = {p1[0] + length * d[0], p1[1] + length * d[1], p1[2] + length * d[2]};
        double volume = 0.0, area = 0.0;
        int32_t id = -1;
        if (kind == 0) {
            double e[3], f[3], g[3];
            direction(between(0.0, kPi), between(0.0, 2 * kPi), e);
            // A second direction away from the first, and a third off their plane.
            direction(between(0.0, kPi), between(0.0, 2 * kPi), f);
            const double ef = e[0] * f[0] + e[1] * f[1] + e[2] * f[2];
            for (int i = 0; i < 3; ++i) f[i] -= 0.9 * ef * e[i];
            const double g0[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
            const double lf = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
            const double lg = std::sqrt(g0[0] * g0[0] + g0[1] * g0[1] + g0[2] * g0[2]);
            if (lf < 0.2 || lg < 0.2) continue;
            for (int i = 0; i < 3; ++i) f[i] /= lf, g[i] = g0[i] / lg;
            const double l[3] = {scale * between(0.5, 1.0), scale * between(0.5, 1.0), scale * between(0.5, 1.0)};
            id = model_.add_box(p1, e, f, g, l);
            // The parallelepiped's volume and area from its edge vectors.
            const double ex[3] = {l[0] * e[0], l[0] * e[1], l[0] * e[2]};
            const double fx[3] = {l[1] * f[0], l[1] * f[1], l[1] * f[2]};
            const double gx[3] = {l[2] * g[0], l[2] * g[1], l[2] * g[2]};
            auto cross_length = [](const double* a, const double* b) {
                const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            };
            const double c[3] = {ex[1] * fx[2] - ex[2] * fx[1], ex[2] * fx[0] - ex[0] * fx[2], ex[0] * fx[1] - ex[1] * fx[0]};
            volume = std::fabs(c[0] * gx[0] + c[1] * gx[1] + c[2] * gx[2]);
            area = 2 * (cross_length(ex, fx) + cross_length(fx, gx) + cross_length(ex, gx));
        } else if (kind == 1) {
            const double r = scale * between(0.3, 1.0);
            id = model_.add_rotation(PSOL_SPHERE, p1, p2, 0.0, r);
            volume = 4.0 / 3.0 * kPi * r * r * r;
            area = 4 * kPi * r * r;
        } else if (kind == 2 || kind == 3) {
            const double ro = scale * between(0.3, 1.0);
            const double ri = kind == 3 ? ro * between(0.2, 0.8) : 0.0;
            id = model_.add_rotation(PSOL_CYLINDER, p1, p2, ri, ro);
            volume = kPi * (ro * ro - ri * ri) * length;
            area = 2 * kPi * (ro * ro - ri * ri) + 2 * kPi * (ro + ri) * length;
        } else if (kind == 4) {
            // Some full cones, with the apex at either end.
            const double apex = unit(random);
            const double r1 = apex < 0.15 ? 0.0 : scale * between(0.3, 1.0);
            const double r2 = apex > 0.7 ? 0.0 : scale * between(0.3, 1.0);
            id = model_.add_rotation(PSOL_CONE, p1, p2, r1, r2);
            volume = kPi * length * (r1 * r1 + r1 * r2 + r2 * r2) / 3.0;
            area = frustum_area(r1, r2, length);
        } else {
            const double R = scale * between(0.5, 1.0);
            const double r = R * between(0.1, 0.8);
            id = model_.add_rotation(PSOL_TORUS, p1, p2, R, r);
            volume = 2 * kPi * kPi * R * r * r;
            area = 4 * kPi * kPi * R * r;
        }
        SCOPED_TRACE("case " + std::to_string(n) + " kind " + std::to_string(kind));
        const MeshCheck m = mesh_of(id);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_EQ(m.same_way_edges, 0);
        EXPECT_GT(m.volume, 0.0);
        EXPECT_NEAR(m.volume, volume, area * run_options.soltol);
    }
}

}  // namespace
