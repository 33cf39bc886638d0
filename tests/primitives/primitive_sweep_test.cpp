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
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "primitive_test_support.h"
#include "primitives/primitive_to_brep.h"

namespace {

using PrimitiveSweepTest = PrimitiveLogTest;

// Each face's edge uses start, on the face's surface, at the start vertex of
// the use, and each edge's curve runs from its first vertex to its second:
// the loops close in space. tol is relative to scale.
void expect_loops_meet_vertices(const OwnedBlock& b, double scale) {
    const double tol = 1e-9 * scale;
    const auto* solid = b.at<gco_brep>(0);
    for (int32_t k = 0; k < solid->nfaces[0]; ++k) {
        const auto* face = b.at<gco_face>(solid->faceid[k]);
        for (int32_t u = 0; u < face->nedges[0]; ++u) {
            if (face->edgeptr[u] <= 0) continue;
            const auto* edge = b.at<gco_edge>(face->edgeptr[u]);
            const int32_t start = face->direction[u] > 0 ? edge->vertid[0] : edge->vertid[1];
            const double* at = b.at<gco_vertex>(start)->org;
            const gco_pcurve* uv = face->curvelist[u];
            double p[3], s[3];
            ASSERT_EQ(eval_pcurve(uv, 1, &uv->extents[0], 0, p), 0);
            ASSERT_EQ(eval_gco_surface(b.slots, face->surfid, 1, p, s), 0);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(s[i], at[i], tol) << "face " << solid->faceid[k] << " use " << u;
        }
    }
    for (int32_t id = 1; id < b.count; ++id) {
        if (b.type(id) != GCO_EDGE) continue;
        const auto* edge = b.at<gco_edge>(id);
        double ends[6];
        ASSERT_EQ(gco_curve_end_points(b.slots, edge->curvid, ends), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(ends[i], b.at<gco_vertex>(edge->vertid[0])->org[i], tol) << "edge " << id;
            EXPECT_NEAR(ends[3 + i], b.at<gco_vertex>(edge->vertid[1])->org[i], tol) << "edge " << id;
        }
    }
}

// Links, numbering, senses and loops of a block made from a valid primitive.
void expect_sound_block(const OwnedBlock& b, double scale) {
    gco_block view = b.view();
    EXPECT_EQ(check_brep_solid(&view, 0), 0);
    expect_closed_numbering(b);
    for (int32_t id = 1; id < b.count; ++id)
        if (b.type(id) == GCO_EDGE) {
            EXPECT_EQ(edge_use_sense_sum(&view, id), 0) << id;
        }
    expect_loops_meet_vertices(b, scale);
}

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
        ASSERT_EQ(primitive_to_brep(model.block.gco_data, id, &b.slots, &b.count), 0) << trial;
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
        ASSERT_EQ(primitive_to_brep(model.block.gco_data, id, &b.slots, &b.count), 0) << trial;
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
                status = primitive_to_brep(model.block.gco_data, id, &b.slots, &b.count);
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
