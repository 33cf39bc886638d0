// Over many valid boxes, spheres and tori (seeded random placements, axes and
// sizes) every block links up, every edge is used once each way, every loop
// runs through the vertices of its edges on its surface, and the faces enclose
// the solid's volume. And whichever allocation fails while a block is built,
// the builder fails cleanly and keeps nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gco/gco_test_support.h"
#include "gco/objects/pcurve.h"
#include "primitive_test_support.h"
#include "primitives/primitive_to_brep.h"

namespace {

using PrimitiveSweepTest = PrimitiveLogTest;

struct Random {
    std::mt19937 engine{20261217};
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    // A size spread over five decades.
    double size() { return std::pow(10.0, uniform(-2.0, 3.0)); }
    void point(double p[3], double extent) {
        for (int i = 0; i < 3; ++i) p[i] = uniform(-extent, extent);
    }
    void unit(double d[3]) {
        double n = 0.0;
        do {
            point(d, 1.0);
            n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        } while (n < 0.1 || n > 1.0);
        for (int i = 0; i < 3; ++i) d[i] /= n;
    }
};

double triple(const double a[3], const double b[3], const double c[3]) {
    return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] + (a[0] * b[1] - a[1] * b[0]) * c[2];
}

TEST_F(PrimitiveSweepTest, RandomBoxesAreSoundAndEncloseTheirVolume) {
    Random random;
    for (int trial = 0; trial < 150; ++trial) {
        double corner[3], d[3][3], lengths[3];
        random.point(corner, 500.0);
        double t = 0.0;
        do {
            for (auto& direction : d) random.unit(direction);
            t = triple(d[0], d[1], d[2]);
        } while (std::fabs(t) < 0.2);
        for (double& l : lengths) l = random.size();
        PrimitiveModel model;
        const int32_t id = model.add_box(corner, d[0], d[1], d[2], lengths);
        OwnedBlock b;
        ASSERT_EQ(to_brep(model, id, b), 0) << trial;
        const double scale = 500.0 + lengths[0] + lengths[1] + lengths[2];
        expect_sound_block(b, scale);
        gco_block view = b.view();
        const double volume = lengths[0] * lengths[1] * lengths[2] * std::fabs(t);
        EXPECT_NEAR(signed_planar_volume(&view, 0), volume, 1e-9 * volume + 1e-12 * scale * scale * scale) << trial;
        if (HasFailure()) break;
    }
}

TEST_F(PrimitiveSweepTest, RandomSpheresAndToriAreSoundAndEncloseTheirVolume) {
    Random random;
    for (int trial = 0; trial < 120; ++trial) {
        double centre[3], axis[3];
        random.point(centre, 500.0);
        random.unit(axis);
        const double R = random.size();
        const double r = (trial % 2 == 0) ? R : R * random.uniform(0.01, 0.95);
        const double p2[3] = {centre[0] + axis[0] * R, centre[1] + axis[1] * R, centre[2] + axis[2] * R};
        const bool sphere = trial % 2 == 0;
        PrimitiveModel model;
        const int32_t id = model.add_rotation(sphere ? PSOL_SPHERE : PSOL_TORUS, centre, p2, R, r);
        OwnedBlock b;
        ASSERT_EQ(to_brep(model, id, b), 0) << trial;
        EXPECT_EQ(b.count, sphere ? 11 : 29);
        expect_sound_block(b, 500.0 + 2.0 * R);
        const double volume = sphere ? 4.0 / 3.0 * M_PI * r * r * r : 2.0 * M_PI * M_PI * R * r * r;
        EXPECT_NEAR(revolution_faces_volume(b), volume, 1e-6 * volume) << trial;
        if (HasFailure()) break;
    }
}

TEST_F(PrimitiveSweepTest, AFailedAllocationAnywhereLeavesNoBlock) {
    PrimitiveModel model;
    const double o[3] = {1, 2, 3}, p2[3] = {1, 2, 9};
    const int32_t ids[3] = {model.add_unit_cube(), model.add_rotation(PSOL_SPHERE, o, p2, 0, 2),
                            model.add_rotation(PSOL_TORUS, o, p2, 5, 1)};
    for (int32_t id : ids) {
        int failures = 0;
        for (int n = 0; n < 5000; ++n) {
            OwnedBlock b;
            int status = 0;
            bool failed = false;
            stderr_of([&] {
                AllocationFailure failure(n);
                status = to_brep(model, id, b);
                failed = failure.failed();
            });
            if (!failed) {
                // Every allocation succeeded: the whole block.
                EXPECT_EQ(status, 0);
                EXPECT_NE(b.slots, nullptr);
                break;
            }
            // Allocation n failed: either the builder noticed and made
            // nothing, or the failure was in a copy it does not need.
            if (status != 0) {
                ++failures;
                EXPECT_EQ(b.slots, nullptr) << n;
                EXPECT_EQ(b.count, 0) << n;
            } else {
                expect_sound_block(b, 10.0);
            }
        }
        EXPECT_GT(failures, 50) << id;
    }
}

}  // namespace
