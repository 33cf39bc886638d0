// Surface normal: away from poles it is d/du x d/dv normalised (checked on
// every quadric and a psurface); on a pole the fallback gives the normal just
// off the pole (sphere, cone apex, collapsed psurface column); parallel
// derivatives fail without a fallback.
#include "geometry/surface_normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "math/vector_math.h"

using namespace surftest;

namespace {

const double kNormalC[3] = {1, -2, 0.5};
const double kNormalE[3] = {0.8, -0.6, 0.0};
const double kNormalN[3] = {0.36, 0.48, 0.8};

// d/du x d/dv normalised, by the derivative evaluator.
void expected_normal(gco_data* slots, double u, double v, double out[3]) {
    const double uv[2] = {u, v};
    double rec[9];
    ASSERT_EQ(eval_gco_surface_derivs(slots, 0, 1, uv, rec), 0);
    cross_product(rec + 3, rec + 6, out);
    ASSERT_EQ(normalise_vector(out), 0);
}

void expect_vector(const double* a, const double* b, double tol) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << k;
}

}  // namespace

TEST(SurfaceNormal, AwayFromPolesItIsTheDerivativeCross) {
    const std::vector<std::pair<int, std::function<void*()>>> surfaces = {
        {GCO_SPHERE, [] { return static_cast<void*>(create_sphere(3200, 3.0, kNormalC, kNormalE, kNormalN)); }},
        {GCO_TORUS, [] { return static_cast<void*>(create_torus(3300, 4.0, 1.0, kNormalC, kNormalE, kNormalN)); }},
        {GCO_CONE, [] { return static_cast<void*>(create_cone(3100, 2.0, 0.4, kNormalC, kNormalE, kNormalN)); }},
        {GCO_PSURFACE, [] { return static_cast<void*>(random_psurface(3, 3, 6, 5, true, 4)); }},
    };
    for (const auto& s : surfaces) {
        OneSlot slot(s.first, s.second());
        for (double u : {0.2, 0.5, 0.7})
            for (double v : {0.1, 0.9}) {
                const double uv[2] = {u, v};
                double n[3], e[3];
                ASSERT_EQ(eval_surface_normal_uv(slot.slots(), 0, uv, n), 0);
                expected_normal(slot.slots(), u, v, e);
                expect_vector(n, e, 1e-15);
            }
    }
}

TEST(SurfaceNormal, SpherePolesThroughTheFallback) {
    OneSlot slot(GCO_SPHERE, create_sphere(3200, 3.0, kNormalC, kNormalE, kNormalN));
    for (double v : {0.0, 1.0, 2 * kPi}) {
        const double top[2] = {kPi / 2, v}, bottom[2] = {-kPi / 2, v};
        double n[3], e[3];
        ASSERT_EQ(eval_surface_normal_uv(slot.slots(), 0, top, n), 0);
        const double inward[3] = {-kNormalN[0], -kNormalN[1], -kNormalN[2]};
        expect_vector(n, inward, 1e-12);   // towards the centre, as d/du x d/dv
        expected_normal(slot.slots(), kPi / 2 - 1e-4, v, e);
        expect_vector(n, e, 1e-3);
        ASSERT_EQ(eval_surface_normal_uv(slot.slots(), 0, bottom, n), 0);
        expect_vector(n, kNormalN, 1e-12);
    }
}

TEST(SurfaceNormal, ConeApexAndCollapsedColumn) {
    OneSlot cone(GCO_CONE, create_cone(3100, 0.0, 0.5, kNormalC, kNormalE, kNormalN));
    for (double v : {0.3, 6.0}) {
        const double apex[2] = {0.0, v};
        double n[3], e[3];
        ASSERT_EQ(eval_surface_normal_uv(cone.slots(), 0, apex, n), 0);
        expected_normal(cone.slots(), 1e-3, v, e);
        EXPECT_GT(n[0] * e[0] + n[1] * e[1] + n[2] * e[2], 0.9);   // the side of d/du x d/dv
    }
    // A psurface whose first column collapses: u = 0 is a pole.
    gco_psurface* s = random_psurface(2, 2, 5, 4, false, 9);
    for (int r = 0; r < 4; ++r) {
        s->rows[r][0] = 0.0;
        s->rows[r][1] = 0.0;
        s->rows[r][2] = 0.0;
    }
    OneSlot net(GCO_PSURFACE, s);
    const double pole[2] = {0.0, 0.4};
    double n[3], e[3];
    ASSERT_EQ(eval_surface_normal_uv(net.slots(), 0, pole, n), 0);
    expected_normal(net.slots(), 1e-6, 0.4, e);
    EXPECT_GT(n[0] * e[0] + n[1] * e[1] + n[2] * e[2], 0.0);
}

TEST(SurfaceNormal, ParallelDerivativesFail) {
    // Rulings along the curves themselves: d/du and d/dv are parallel.
    gco_string* s = string_through({0, 0, 0, 1, 0, 0});
    gco_string* a = string_through({0, 0, 0, 1, 0, 0});
    gco_string* b = string_through({1, 0, 0, 2, 0, 0});
    gco_generator* g1 = generator_of(GCO_STRING, &a);
    gco_generator* g2 = generator_of(GCO_STRING, &b);
    OneSlot slot(GCO_RSURFACE, create_rsurface(1400, 0, 0, 0.0, 1.0, &s, &g1, &g2));
    free_generator(&g1);
    free_generator(&g2);
    free_string(&a);
    free_string(&b);
    free_string(&s);
    const double uv[2] = {0.5, 0.5};
    double n[3] = {7, 7, 7};
    EXPECT_EQ(eval_surface_normal_uv(slot.slots(), 0, uv, n), -1);
    EXPECT_EQ(n[0], 7.0);
    OneSlot curve(GCO_PCURVE, create_pcurve(-1));
    EXPECT_EQ(eval_surface_normal_uv(curve.slots(), 0, uv, n), -1);
}
