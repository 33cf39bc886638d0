// Parameter range of a surface entity by type: one row per type, the ranges
// that come from the per-type range functions checked against those.
#include "geometry/surface_uv_range.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

// Each row puts one object in a slot, asks for its range and compares all four numbers. The type
// given to the slot, not the object's own contents, is what names the entity there.
TEST(SurfaceUvRange, ByType) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    struct Case {
        const char* name;
        int type;
        std::function<void*()> make;
        // Order is u start, v start, u end, v end: the psurface built over u 2 .. 5 and v -1 .. 1
        // expects {2, -1, 5, 1}.
        std::vector<double> range;
    };
    // The torus row has radii 1 and 2, so its tube meets the axis where 1 + 2 cos u = 0, which
    // gives u = -2 pi / 3 .. 2 pi / 3 instead of a full turn.
    const std::vector<Case> cases = {
        {"psurface", GCO_PSURFACE, [] { return static_cast<void*>(random_psurface(3, 2, 6, 5, false, 1, 2, 5, -1, 1)); },
         {2, -1, 5, 1}},
        {"plane", GCO_PLANE, [] { return static_cast<void*>(create_plane(-1)); }, {0, 0, 1, 1}},
        {"cylinder", GCO_CYLINDER, [&] { return static_cast<void*>(create_cylinder(3000, 1.0, c, a, n)); },
         {-10000, 0, 10000, 2 * kPi}},
        {"cone", GCO_CONE, [&] { return static_cast<void*>(create_cone(3100, 0.0, -0.5, c, a, n)); },
         {0, 0, 10000, 2 * kPi}},
        {"sphere", GCO_SPHERE, [&] { return static_cast<void*>(create_sphere(3200, 1.0, c, a, n)); },
         {-kPi / 2, 0, kPi / 2, 2 * kPi}},
        {"torus", GCO_TORUS, [&] { return static_cast<void*>(create_torus(3300, 1.0, 2.0, c, a, n)); },
         {-2 * kPi / 3, 0, 2 * kPi / 3, 2 * kPi}},
        {"ruled surface", GCO_RSURFACE, [] { return static_cast<void*>(create_rsurface(-1)); }, {0, 0, 1, 1}},
        {"tabulated cylinder", GCO_TCYLINDER, [] { return static_cast<void*>(create_tcylinder(-1)); },
         {0, 0, 2 * kPi, 1}},
        {"surface of revolution", GCO_SREVOLUTION, [] { return static_cast<void*>(create_srevolution(-1)); },
         {0, 0, 1, 2 * kPi}},
        {"not a surface", GCO_PCURVE, [] { return static_cast<void*>(create_pcurve(-1)); }, {0, 0, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The slot frees the object when the iteration ends, so rows hold a maker, not an object.
        OneSlot slot(k.type, k.make());
        // No row expects 7, so an entry left unwritten fails.
        double range[4] = {7, 7, 7, 7};
        get_surface_uv_range(slot.slots(), 0, range);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(range[i], k.range[i], 1e-14) << i;
    }
    // A zeroed slot has neither header nor entity, and still must yield a u end of 1.
    gco_data empty{};
    double range[4] = {7, 7, 7, 7};
    get_surface_uv_range(&empty, 0, range);
    EXPECT_EQ(range[2], 1.0);
}
