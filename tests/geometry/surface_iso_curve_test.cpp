// Iso curve of a surface entity by type: every supported type gives a curve
// of the expected GCO type that lies on the surface at the held parameter;
// the plane and other types fail.
#include "geometry/surface_iso_curve.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// The two control rows share x and keep y three apart, but their z gaps are 1, 2, -1 and 1, so the
// rulings are not parallel and a mix-up of u and v shows. The curves, string and generators are
// freed before the caller evaluates the surface, so the helper relies on create_rsurface needing
// none of them afterwards.
gco_rsurface* ruled_between_cubics() {
    gco_pcurve* a = cubic_pcurve({0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 1, 1, 3, 0, 0, 1});
    gco_pcurve* b = cubic_pcurve({0, 3, 1, 1, 1, 4, 2, 1, 2, 4, 0, 1, 3, 3, 1, 1});
    gco_string* s = string_through({0, 0, 0, 1, 0, 0});
    gco_generator* g1 = generator_of(GCO_PCURVE, &a);
    gco_generator* g2 = generator_of(GCO_PCURVE, &b);
    gco_rsurface* r = create_rsurface(1400, 0, 0, 0.0, 1.0, &s, &g1, &g2);
    free_generator(&g1);
    free_generator(&g2);
    free_string(&s);
    free_pcurve(&a);
    free_pcurve(&b);
    return r;
}

}  // namespace

TEST(SurfaceIsoCurve, EveryTypeGivesACurveOnItsSurface) {
    const double c[3] = {1, 2, 3}, e[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    // u_type is the curve type expected for direction 1 (u held), v_type for direction 2 (v held).
    // A value of -1 accepts either a pcurve or a string.
    struct Case {
        const char* name;
        int type;
        std::function<void*()> make;
        int32_t u_type, v_type;
    };
    // The quadric entries capture c, e and n by reference, so the table must not outlive this test
    // body.
    const std::vector<Case> cases = {
        {"psurface", GCO_PSURFACE, [] { return static_cast<void*>(random_psurface(3, 2, 6, 5, true, 3)); }, GCO_PCURVE,
         GCO_PCURVE},
        {"tabulated cylinder", GCO_TCYLINDER, [] { return static_cast<void*>(create_tcylinder(-1)); }, GCO_STRING,
         GCO_CONIC},
        {"surface of revolution", GCO_SREVOLUTION, [] { return static_cast<void*>(create_srevolution(-1)); },
         GCO_CONIC, GCO_STRING},
        // A u-held iso curve of a ruled surface is a ruling: a pcurve, or the
        // two-point string pcurve_to_string makes of it.
        {"ruled surface", GCO_RSURFACE, [] { return static_cast<void*>(ruled_between_cubics()); }, -1, GCO_PCURVE},
        {"cylinder", GCO_CYLINDER, [&] { return static_cast<void*>(create_cylinder(3000, 2.0, c, e, n)); }, GCO_CONIC,
         GCO_STRING},
        {"cone", GCO_CONE, [&] { return static_cast<void*>(create_cone(3100, 2.0, 0.3, c, e, n)); }, GCO_CONIC,
         GCO_STRING},
        {"sphere", GCO_SPHERE, [&] { return static_cast<void*>(create_sphere(3200, 2.0, c, e, n)); }, GCO_CONIC,
         GCO_CONIC},
        {"torus", GCO_TORUS, [&] { return static_cast<void*>(create_torus(3300, 3.0, 1.0, c, e, n)); }, GCO_CONIC,
         GCO_CONIC},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OneSlot slot(k.type, k.make());
        for (int direction : {1, 2}) {
            int32_t type = 0;
            void* curve = nullptr;
            // The zero after 0.3 asks for an absolute value, which is why the samples below hold
            // exactly 0.3. The check is fatal because a failed call leaves no curve to evaluate.
            ASSERT_EQ(gco_surface_iso_curve(slot.slots(), 0, direction, 0.3, 0, &type, &curve), 0) << direction;
            const int32_t expected = direction == 1 ? k.u_type : k.v_type;
            if (expected == -1) {
                EXPECT_TRUE(type == GCO_PCURVE || type == GCO_STRING) << type;
            } else {
                EXPECT_EQ(type, expected);
            }
            // Each curve point lies on the surface: the nearest of dense
            // surface samples along the running parameter is close.
            double p[3];
            ASSERT_EQ(curve_point_at(type, curve, 0.5, 1, p), 0);
            double best = 1e300;
            for (int i = 0; i <= 20000; ++i) {
                double lo = 0, hi = 1;
                // The running parameter needs the range of its surface: on a cylinder or cone v is
                // an angle when u is held, while u itself is sampled over 0 to 1. The psurface and
                // the ruled surface keep 0 to 1 in both directions.
                if (k.type == GCO_CYLINDER || k.type == GCO_CONE) hi = direction == 1 ? 2 * kPi : 1;
                if (k.type == GCO_SPHERE) {
                    lo = direction == 1 ? 0 : -kPi / 2;
                    hi = direction == 1 ? 2 * kPi : kPi / 2;
                }
                if (k.type == GCO_TORUS || k.type == GCO_SREVOLUTION || k.type == GCO_TCYLINDER) {
                    lo = 0;
                    hi = 2 * kPi;
                }
                // The spacing sets the tolerance below: on the torus at u = 0.3 the circle radius
                // is 3 + cos 0.3, about 3.96, so samples lie about 1.2e-3 apart and the nearest is
                // within about 6e-4, under 2e-3.
                const double t = lo + (hi - lo) * i / 20000.0;
                const double uv[2] = {direction == 1 ? 0.3 : t, direction == 1 ? t : 0.3};
                double s[3];
                // Parameters the evaluator rejects are skipped; if it rejected all of them, best
                // would stay at 1e300 and the check below would fail.
                if (eval_gco_surface(slot.slots(), 0, 1, uv, s) != 0) continue;
                double d = 0;
                for (int j = 0; j < 3; ++j) d += (s[j] - p[j]) * (s[j] - p[j]);
                // Squared distances are compared here, and the root is taken once after the loop.
                best = std::min(best, d);
            }
            EXPECT_LT(std::sqrt(best), 2e-3) << direction;
            free_curve_object(type, curve);
        }
    }
}

TEST(SurfaceIsoCurve, PlaneAndOtherTypesFail) {
    OneSlot plane(GCO_PLANE, create_plane(-1));
    OneSlot curve(GCO_PCURVE, create_pcurve(-1));
    // Neither start value is a normal result, so the checks after the two calls show that a
    // failure writes neither output.
    int32_t type = -5;
    void* out = nullptr;
    EXPECT_EQ(gco_surface_iso_curve(plane.slots(), 0, 1, 0.5, 0, &type, &out), -1);
    EXPECT_EQ(gco_surface_iso_curve(curve.slots(), 0, 1, 0.5, 0, &type, &out), -1);
    EXPECT_EQ(type, -5);
    EXPECT_EQ(out, nullptr);
    gco_rsurface* bad = create_rsurface(-1);
    // The old generator is released before its slot is overwritten, otherwise it would leak. The
    // replacement holds no curve, so no ruling can be built from it.
    free_generator(&bad->curves[0]);
    bad->curves[0] = create_generator(-1);
    OneSlot ruled(GCO_RSURFACE, bad);
    EXPECT_EQ(gco_surface_iso_curve(ruled.slots(), 0, 1, 0.5, 0, &type, &out), -1);
}
