// The box primitive as a 45-slot B-rep entity block: its layout, the outward
// planes and senses for right- and left-handed directions, the kernel's block
// that differs only in the solid's he_id, and the refusals of degenerate or
// empty boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "primitive_test_support.h"
#include "primitives/primitive_builders.h"
#include "primitives/primitive_to_brep.h"

namespace {

using BoxPrimitiveTest = PrimitiveLogTest;

// The plane's unit normal (its coefficients normalised) times the face's sense.
void outward_normal(const OwnedBlock& b, int32_t face_id, double n[3]) {
    const auto* face = b.at<gco_face>(face_id);
    const auto* plane = b.at<gco_plane>(face->surfid);
    const double length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    n[0] = face->dirn * plane->a / length;
    n[1] = face->dirn * plane->b / length;
    n[2] = face->dirn * plane->c / length;
}

TEST_F(BoxPrimitiveTest, UnitCubeLayoutTypesNormalsAndCorners) {
    PrimitiveModel model;
    const int32_t id = model.add_unit_cube();
    OwnedBlock b;
    ASSERT_EQ(to_brep(model, id, b), 0);
    ASSERT_EQ(b.count, 45);
    for (int32_t k = 0; k < 45; ++k) {
        int expected = GCO_VERTEX;
        if (k == 0) expected = GCO_BREP;
        else if (k <= 12) expected = (k % 2 == 1) ? GCO_PLANE : GCO_FACE;
        else if (k <= 24) expected = GCO_EDGE;
        else if (k <= 36) expected = GCO_STRING;
        EXPECT_EQ(b.type(k), expected) << k;
    }
    const auto* solid = b.at<gco_brep>(0);
    ASSERT_EQ(solid->nshells, 1);
    ASSERT_EQ(solid->nfaces[0], 6);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(solid->faceid[k], 2 * k + 2);

    const double normals[6][3] = {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int f = 0; f < 6; ++f) {
        const int32_t face_id = 2 * f + 2;
        EXPECT_EQ(b.at<gco_face>(face_id)->dirn, 1) << face_id;
        EXPECT_EQ(b.at<gco_face>(face_id)->surfid, face_id - 1);
        EXPECT_EQ(b.at<gco_face>(face_id)->solid, 0);
        double n[3];
        outward_normal(b, face_id, n);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], normals[f][i], 1e-12) << face_id;
    }
    const auto* corner = b.at<gco_vertex>(44);
    EXPECT_DOUBLE_EQ(corner->org[0], 1.0);
    EXPECT_DOUBLE_EQ(corner->org[1], 1.0);
    EXPECT_DOUBLE_EQ(corner->org[2], 1.0);
    // Edge 13 runs along its string from P0 to P2.
    const auto* edge = b.at<gco_edge>(13);
    EXPECT_EQ(edge->curvid, 25);
    EXPECT_EQ(edge->vertid[0], 37);
    EXPECT_EQ(edge->vertid[1], 39);
    const auto* line = b.at<gco_string>(25);
    EXPECT_EQ(line->sections[0].points[4], 1.0);
    expect_sound_block(b, 1.0);
    gco_block view = b.view();
    EXPECT_NEAR(signed_planar_volume(&view, 0), 1.0, 1e-12);
}

// Boxes of any handedness, placement and angle between the directions enclose
// a positive volume L1 L2 L3 |(d1 x d2) . d3|, with every link whole.
TEST_F(BoxPrimitiveTest, EveryHandednessAndSkewGivesAnOutwardClosedBox) {
    const double s60 = std::sqrt(3.0) / 2.0;
    const struct {
        double corner[3], d1[3], d2[3], d3[3], lengths[3];
        int sense;
        double volume;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 1, 1}, -1, 1.0},
        {{5, -3, 2}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {2, 3, 4}, -1, 24.0},
        {{1, 1, 1}, {1, 0, 0}, {0.5, s60, 0}, {0, 0, 1}, {2, 2, 3}, 1, 12.0 * s60},
        // Sides at 120 degrees: the (u, v) loop still meets the corners.
        {{0, 0, 0}, {1, 0, 0}, {-0.5, s60, 0}, {0, 0, 1}, {2, 2, 3}, 1, 12.0 * s60},
        // A direction not of unit length spans L |d|.
        {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5, 1, 1}, 1, 3.0},
    };
    for (const auto& c : cases) {
        PrimitiveModel model;
        const int32_t id = model.add_box(c.corner, c.d1, c.d2, c.d3, c.lengths);
        OwnedBlock b;
        ASSERT_EQ(to_brep(model, id, b), 0);
        for (int f = 2; f <= 12; f += 2) EXPECT_EQ(b.at<gco_face>(f)->dirn, c.sense) << f;
        // Each face's (u, v) loop runs through the vertices of its edge uses,
        // also where its sides meet at more than a right angle.
        expect_sound_block(b, 10.0);
        gco_block view = b.view();
        EXPECT_NEAR(signed_planar_volume(&view, 0), c.volume, 1e-9);
    }
}

TEST_F(BoxPrimitiveTest, KernelBlockDiffersOnlyInTheSolidsHeId) {
    PrimitiveModel model;
    const double o[3] = {1, 2, 3}, d1[3] = {0, 0, 1}, d2[3] = {1, 0, 0}, d3[3] = {0, 1, 0}, l[3] = {2, 3, 4};
    const int32_t id = model.add_box(o, d1, d2, d3, l);
    model.block.gco_data[id].he_id = 812;
    OwnedBlock writer, kernel;
    ASSERT_EQ(ppipd_to_brep(model.block.gco_data[id], &writer.slots, &writer.count), 0);
    ASSERT_EQ(ppipd_to_brep_block(model.block.gco_data[id], &kernel.slots, &kernel.count), 0);
    ASSERT_EQ(writer.count, kernel.count);
    EXPECT_EQ(writer.slots[0].he_id, 812);
    EXPECT_EQ(kernel.slots[0].he_id, 0);
    for (int32_t k = 0; k < writer.count; ++k) {
        if (k > 0) {
            EXPECT_EQ(writer.slots[k].he_id, kernel.slots[k].he_id);
        }
        EXPECT_EQ(std::memcmp(writer.slots[k].header, kernel.slots[k].header, sizeof(entity_header)), 0) << k;
    }
    for (int k = 37; k <= 44; ++k)
        EXPECT_EQ(std::memcmp(writer.at<gco_vertex>(k)->org, kernel.at<gco_vertex>(k)->org, 3 * sizeof(double)), 0);
    for (int k = 13; k <= 24; ++k)
        EXPECT_EQ(std::memcmp(writer.at<gco_edge>(k), kernel.at<gco_edge>(k), sizeof(gco_edge)), 0);
    for (int k = 1; k <= 11; k += 2)
        EXPECT_EQ(std::memcmp(writer.at<gco_plane>(k), kernel.at<gco_plane>(k), sizeof(gco_plane)), 0);
}

TEST_F(BoxPrimitiveTest, ParallelDirectionsFailOnTheFirstFace) {
    PrimitiveModel model;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, l[3] = {1, 1, 1};
    const int32_t id = model.add_box(o, x, x, z, l);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model, id, b), -1);
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_EQ(b.count, 0);
    EXPECT_NE(log().find("  Degenerate plane defined\n"
                         "  uvec  1.000000 0.000000 0.000000\n"
                         "  vvec  1.000000 0.000000 0.000000\n"
                         "  norm  0.000000 0.000000 0.000000\n"),
              std::string::npos)
        << log();
}

// Sizes that would give an empty or inside-out box are refused by name.
TEST_F(BoxPrimitiveTest, EmptyOrNonFiniteSizesAreRefused) {
    const struct {
        double corner[3], d3[3], lengths[3];
        const char* message;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, "Error - box primitive edge length 0 is not a positive length\n"},
        {{0, 0, 0}, {0, 0, 1}, {1, 1, -2}, "Error - box primitive edge length -2 is not a positive length\n"},
        {{0, 0, 0}, {0, 0, 1}, {NAN, 1, 1}, "Error - box primitive edge length nan is not a positive length\n"},
        {{0, 0, 0}, {0, 0, 1}, {1, INFINITY, 1}, "Error - box primitive edge length inf is not a positive length\n"},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "Error - box primitive edge direction 0 is not a positive length\n"},
        {{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, "Error - box primitive edge directions are coplanar\n"},
        {{0, NAN, 0}, {0, 0, 1}, {1, 1, 1}, "Error - box primitive corner is not a finite point\n"},
    };
    for (const auto& c : cases) {
        PrimitiveModel model;
        const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const int32_t id = model.add_box(c.corner, x, y, c.d3, c.lengths);
        OwnedBlock b;
        EXPECT_EQ(to_brep(model, id, b), -1) << c.message;
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_NE(log().find(c.message), std::string::npos) << c.message;
    }
}

}  // namespace
