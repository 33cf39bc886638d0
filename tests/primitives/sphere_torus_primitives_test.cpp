// The sphere and torus primitives as B-rep entity blocks: slot layout, poles
// and corner vertices, edge arcs, closed links and the enclosed volume, and the
// refusals of degenerate ones.
#include <gtest/gtest.h>

#include <cmath>

#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "primitive_test_support.h"
#include "primitives/primitive_to_brep.h"

namespace {

using SphereTorusTest = PrimitiveLogTest;

// The tolerance applies to each coordinate on its own, not to the distance between the points.
void expect_at(const double* p, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
    EXPECT_NEAR(p[2], z, tol);
}

// The point of curve slot id at the fraction t of its range.
void curve_point(const OwnedBlock& b, int32_t id, double t, double p[3]) {
    // ASSERT_EQ returns from the function it stands in, so a failed evaluation ends only this
    // helper and the calling test goes on to its next check.
    ASSERT_EQ(eval_gco_curve(b.slots, id, 1, &t, 1, p), 0);
}

TEST_F(SphereTorusTest, SphereOfRadiusTwoAtTheOrigin) {
    PrimitiveModel model;
    const double c[3] = {0, 0, 0}, unused[3] = {0, 0, 1};
    // The sphere's radius is the last argument; the one before it, a torus's major radius, is 0
    // here.
    const int32_t id = model.add_rotation(PSOL_SPHERE, c, unused, 0.0, 2.0);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model, id, b), 0);
    ASSERT_EQ(b.count, 11);
    // Entity type codes in slot order. The checks below rely on this layout: slot 4 is read as a
    // face, 7 and 8 as curves, 9 and 10 as vertices.
    const int types[11] = {26, 9, 25, 9, 25, 24, 24, 2, 2, 23, 23};
    for (int k = 0; k < 11; ++k) EXPECT_EQ(b.type(k), types[k]) << k;
    // A point (s, s, s) lies sqrt(3) * s from the centre, so s = 2 / sqrt(3), about 1.155, puts
    // both poles on the sphere at opposite ends of a diagonal.
    const double s = 2.0 / std::sqrt(3.0);
    expect_at(b.at<gco_vertex>(9)->org, -s, -s, -s);
    expect_at(b.at<gco_vertex>(10)->org, s, s, s);
    // The two edges are half circles through +-2 (1, -1, 0) / sqrt(2).
    double mid[3];
    // Halfway along, each arc is a quarter turn from both poles: (sqrt(2), -sqrt(2), 0) has length
    // 2 and is perpendicular to (1, 1, 1).
    curve_point(b, 7, 0.5, mid);
    expect_at(mid, std::sqrt(2.0), -std::sqrt(2.0), 0.0);
    curve_point(b, 8, 0.5, mid);
    expect_at(mid, -std::sqrt(2.0), std::sqrt(2.0), 0.0);
    const auto* second = b.at<gco_face>(4);
    EXPECT_EQ(second->edgeptr[0], 6);
    EXPECT_EQ(second->direction[0], -1);
    EXPECT_EQ(second->edgeptr[1], 0);
    expect_sound_block(b, 10.0);
    EXPECT_NEAR(revolution_faces_volume(b), 4.0 / 3.0 * M_PI * 8.0, 1e-6);
}

TEST_F(SphereTorusTest, TorusVerticesEdgesAndVolume) {
    PrimitiveModel model;
    const double C[3] = {0, 0, 0}, p2[3] = {0, 0, 5};
    const int32_t id = model.add_rotation(PSOL_TORUS, C, p2, 10.0, 2.0);
    OwnedBlock b;
    ASSERT_EQ(to_brep(model, id, b), 0);
    ASSERT_EQ(b.count, 29);
    // Four surface and face pairs, 8 edges, 8 curves and 4 vertices fill slots 1 to 28, which with
    // slot 0 makes the 29 counted above.
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(b.type(k), k % 2 ? GCO_SREVOLUTION : GCO_FACE) << k;
    for (int k = 9; k <= 16; ++k) EXPECT_EQ(b.type(k), GCO_EDGE) << k;
    for (int k = 17; k <= 24; ++k) EXPECT_EQ(b.type(k), GCO_CONIC) << k;
    const double corners[4][3] = {{10, 0, -2}, {10, 0, 2}, {-10, 0, -2}, {-10, 0, 2}};
    for (int v = 0; v < 4; ++v) {
        const gco_vertex* vertex = b.at<gco_vertex>(25 + v);
        expect_at(vertex->org, corners[v][0], corners[v][1], corners[v][2]);
        // Eight edges have 16 ends, shared evenly by 4 vertices.
        EXPECT_EQ(vertex->ncurves, 4);
    }
    // Edge 13: the half circle of radius 10 in z = -2 through (0, 10, -2).
    double p[3];
    curve_point(b, 21, 0.0, p);
    expect_at(p, 10, 0, -2);
    // The end points fit either half of the circle; only the midpoint tells the half through +y
    // from the one through -y.
    curve_point(b, 21, 0.5, p);
    expect_at(p, 0, 10, -2);
    curve_point(b, 21, 1.0, p);
    expect_at(p, -10, 0, -2);
    expect_sound_block(b, 10.0);
    // A torus encloses 2 * pi^2 * R * r^2; with R = 10 and r = 2 that is about 789.57.
    EXPECT_NEAR(revolution_faces_volume(b), 2.0 * M_PI * M_PI * 10.0 * 4.0, 1e-4);
}

TEST_F(SphereTorusTest, DegenerateOrEmptyRotationPrimitivesAreRefused) {
    const double o[3] = {0, 0, 0}, up[3] = {0, 0, 1}, lost[3] = {NAN, 0, 0};
    const struct {
        int subtype;
        const double* p1;
        const double* p2;
        // v1 is the torus's major radius and 0 for spheres; v2 is the torus's minor radius or the
        // sphere's radius.
        double v1, v2;
        const char* message;
    } cases[] = {
        {PSOL_TORUS, o, o, 10, 2, "rotation axis calculation failure\n"},
        {PSOL_TORUS, o, up, 10, 0, "Error - torus primitive minor radius 0 is not a positive length\n"},
        {PSOL_TORUS, o, up, -1, 0.5, "Error - torus primitive major radius -1 is not a positive length\n"},
        {PSOL_TORUS, o, up, 2, 2, "Error - torus primitive minor radius 2 is not below its major radius 2\n"},
        {PSOL_TORUS, o, up, 5, NAN, "Error - torus primitive minor radius nan is not a positive length\n"},
        {PSOL_SPHERE, o, up, 0, 0, "Error - sphere primitive radius 0 is not a positive length\n"},
        {PSOL_SPHERE, o, up, 0, -3, "Error - sphere primitive radius -3 is not a positive length\n"},
        {PSOL_SPHERE, o, up, 0, INFINITY, "Error - sphere primitive radius inf is not a positive length\n"},
        {PSOL_SPHERE, lost, up, 0, 1, "rotation axis calculation failure\n"},
    };
    // The NaN rows matter because ordered comparisons with NaN are false, so a bare "radius <= 0"
    // test would let one through.
    for (const auto& c : cases) {
        PrimitiveModel model;
        const int32_t id = model.add_rotation(c.subtype, c.p1, c.p2, c.v1, c.v2);
        OwnedBlock b;
        EXPECT_EQ(to_brep(model, id, b), -1) << c.message;
        // A refusal must also leave the caller's block empty, with no partly built slots.
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_EQ(b.count, 0);
        EXPECT_NE(log().find(c.message), std::string::npos) << c.message;
    }
}

}  // namespace
