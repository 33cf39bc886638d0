// The face builders of the box, sphere and torus: planes and (u, v) sides of
// parallelograms, surfaces of revolution evaluated at known parameters, and
// the edge ids and senses of their loops.
#include "primitives/box_sphere_torus_faces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/surface_eval.h"
#include "primitive_test_support.h"

namespace {

using FaceBuilderTest = PrimitiveLogTest;

// Owns what a builder made.
struct Made {
    // The pointers start null so that the destructor can run after an early assertion exit, and so
    // that a test can see that a failed builder stored nothing.
    gco_plane* plane = nullptr;
    gco_srevolution* surface = nullptr;
    gco_face* face = nullptr;
    // Frees whatever was made. Copying a Made would free the same objects twice, so each test
    // keeps its own as a local.
    ~Made() {
        // free_plain_object takes a void**, and a gco_plane** does not convert to that, hence the
        // void* copy. It is called with null as well, whenever the test made no plane.
        void* unused_plane = plane;
        free_plain_object(&unused_plane);
        if (surface) free_srevolution(&surface);
        if (face) free_face(&face);
    }
};

TEST_F(FaceBuilderTest, ParallelogramPlaneAndSides) {
    const double O[3] = {1, 2, 3}, U[3] = {1, 0, 0};
    const int32_t ids[4] = {13, 14, 15, 16};
    const struct {
        double V[3];
        // The coefficients are U x V without normalising, and d is minus their dot product with O.
        // For V at an angle of 1 radian, c = sin 1 = 0.841471 and d = -3 * 0.841471 = -2.524413.
        double plane[4];
        // The second side in plane coordinates whose u runs along U and whose v is perpendicular
        // to it. A length of 3 at 1 radian gives (3 cos 1, 3 sin 1) = (1.620907, 2.524413).
        double second_side[2];
    } cases[] = {{{0, 1, 0}, {0, 0, 1, -3}, {0, 3}},
                 {{std::cos(1.0), std::sin(1.0), 0}, {0, 0, 0.841471, -2.524413}, {1.620907, 2.524413}}};
    for (const auto& c : cases) {
        Made m;
        ASSERT_EQ(create_parallelogram_face(O, U, c.V, 4, 3, 0, 1, ids, -1, &m.plane, &m.face), 0);
        EXPECT_NEAR(m.plane->a, c.plane[0], 1e-6);
        EXPECT_NEAR(m.plane->b, c.plane[1], 1e-6);
        EXPECT_NEAR(m.plane->c, c.plane[2], 1e-6);
        EXPECT_NEAR(m.plane->d, c.plane[3], 1e-6);
        // The requested sense is only stored on the face: the plane's coefficients keep their sign
        // although -1 was passed.
        EXPECT_EQ(m.face->dirn, -1);
        EXPECT_EQ(m.face->ndom, 1);
        ASSERT_EQ(m.face->nedges[0], 4);
        // The loop goes out along U and V and comes back against them, so its last two edges are
        // used in reverse.
        const int32_t senses[4] = {1, 1, -1, -1};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(m.face->edgeptr[k], ids[k]);
            EXPECT_EQ(m.face->direction[k], senses[k]);
            EXPECT_EQ(m.face->curvelist[k]->planar, 1);
        }
        const gco_pcurve* second = m.face->curvelist[1];
        EXPECT_NEAR(second->origin[0], 4.0, 1e-12);
        EXPECT_NEAR(second->points[4], c.second_side[0], 1e-6);
        EXPECT_NEAR(second->points[5], c.second_side[1], 1e-6);
    }
    // The rectangle's four sides from their start corners.
    Made m;
    const double V[3] = {0, 1, 0};
    ASSERT_EQ(create_parallelogram_face(O, U, V, 4, 3, 0, 1, ids, 1, &m.plane, &m.face), 0);
    const double origins[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    // Each side is held as an origin plus an end relative to it, at points[4] and points[5]. An
    // origin plus its side gives the next origin, as in (4,0) + (0,3) = (4,3), and the last side
    // returns to (0,0).
    const double sides[4][2] = {{4, 0}, {0, 3}, {-4, 0}, {0, -3}};
    for (int k = 0; k < 4; ++k) {
        const gco_pcurve* c = m.face->curvelist[k];
        EXPECT_NEAR(c->origin[0], origins[k][0], 1e-12);
        EXPECT_NEAR(c->origin[1], origins[k][1], 1e-12);
        EXPECT_NEAR(c->points[0], 0.0, 1e-12);
        EXPECT_NEAR(c->points[4], sides[k][0], 1e-12);
        EXPECT_NEAR(c->points[5], sides[k][1], 1e-12);
    }
}

// Equal directions have a zero cross product, so there is no plane. The builder must return -1,
// leave both outputs null and log the zero normal.
TEST_F(FaceBuilderTest, ParallelSidesMakeNothing) {
    const double O[3] = {0, 0, 0}, U[3] = {1, 0, 0};
    const int32_t ids[4] = {1, 2, 3, 4};
    Made m;
    EXPECT_EQ(create_parallelogram_face(O, U, U, 1, 1, 0, 1, ids, 1, &m.plane, &m.face), -1);
    EXPECT_EQ(m.plane, nullptr);
    EXPECT_EQ(m.face, nullptr);
    EXPECT_NE(log().find("  norm  0.000000 0.000000 0.000000\n"), std::string::npos);
}

// Evaluates the surface at (u, v).
void point_at(gco_srevolution* surface, double u, double v, double p[3]) {
    // A slot built on the stack lends the surface to the evaluator, which needs a header with the
    // entity type. The surface still belongs to the caller's Made.
    gco_data slot{0, 0, nullptr, nullptr, nullptr, surface};
    entity_header header{};
    header.entity_type = GCO_SREVOLUTION;
    slot.header = &header;
    const double uv[2] = {u, v};
    // ASSERT_EQ can only be used in a function returning void, so the point is handed back through
    // p.
    ASSERT_EQ(eval_gco_surface(&slot, 0, 1, uv, p), 0);
}

void expect_point(gco_srevolution* surface, double u, double v, double x, double y, double z) {
    double p[3];
    point_at(surface, u, v, p);
    EXPECT_NEAR(p[0], x, 1e-9) << u << " " << v;
    EXPECT_NEAR(p[1], y, 1e-9) << u << " " << v;
    EXPECT_NEAR(p[2], z, 1e-9) << u << " " << v;
}

const double P[3] = {1, 0, 0}, Q[3] = {0, 1, 0}, R[3] = {0, 0, 1};

TEST_F(FaceBuilderTest, SphereFaceSurfaceAndLoop) {
    const double C[3] = {1, 2, 3};
    const struct {
        // The sign of an id carries the sense: -6 is stored as edge 6 with sense -1. An id of 0
        // means the side has no edge, and its sense is 0 too.
        int32_t ids[4];
        int32_t stored[4];
        int32_t senses[4];
    } cases[] = {{{5, 0, 6, 0}, {5, 0, 6, 0}, {1, 0, 1, 0}}, {{-6, 0, -5, 0}, {6, 0, 5, 0}, {-1, 0, -1, 0}}};
    for (const auto& c : cases) {
        Made m;
        ASSERT_EQ(create_sphere_face(C, 2.0, P, Q, R, 0.0, M_PI, 0, 1, c.ids, &m.surface, &m.face), 0);
        EXPECT_EQ(m.face->dirn, -1);
        EXPECT_EQ(m.face->surfid, 1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(m.face->edgeptr[k], c.stored[k]);
            EXPECT_EQ(m.face->direction[k], c.senses[k]);
            EXPECT_EQ(m.face->curvelist[k]->planar, 0);
        }
        // u runs from the pole at C - 2R to the one at C + 2R, and v turns about R from P towards
        // Q. So (0, 0) gives z = 3 - 2 = 1, and (pi/2, pi/2) gives y = 2 + 2 = 4.
        expect_point(m.surface, 0, 0, 1, 2, 1);
        expect_point(m.surface, M_PI / 2, 0, 3, 2, 3);
        expect_point(m.surface, M_PI / 2, M_PI / 2, 1, 4, 3);
        expect_point(m.surface, M_PI, 0, 1, 2, 5);
    }
    // The loop round (0, a), (pi, a), (pi, b), (0, b).
    Made m;
    const int32_t ids[4] = {5, 0, 6, 0};
    ASSERT_EQ(create_sphere_face(C, 2.0, P, Q, R, M_PI, 2 * M_PI, 0, 3, ids, &m.surface, &m.face), 0);
    // The second side stays at u = pi and the fourth at u = 0. Each is a single pole in space
    // although it has length in (u, v), which is why their edge ids are 0.
    const double corners[4][2] = {{0, M_PI}, {M_PI, M_PI}, {M_PI, 2 * M_PI}, {0, 2 * M_PI}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(m.face->curvelist[k]->points[0], corners[k][0], 1e-12);
        EXPECT_NEAR(m.face->curvelist[k]->points[1], corners[k][1], 1e-12);
    }
}

TEST_F(FaceBuilderTest, TorusFaceSurfaceAndSenses) {
    const double C[3] = {1, 2, 3};
    const int32_t ids[4] = {9, 14, 11, 13};
    const struct {
        double c, d;
        // All ids are positive here, so the senses do not come from their signs as on the sphere.
        // Between the two halves only the first and third sides change sense.
        int32_t senses[4];
    } cases[] = {{0.0, M_PI, {1, 1, 1, -1}}, {M_PI, 2 * M_PI, {-1, 1, -1, -1}}};
    for (const auto& c : cases) {
        Made m;
        ASSERT_EQ(create_torus_face(C, 5.0, 1.0, P, Q, R, c.c, c.d, 0.0, M_PI, 0, 5, ids, &m.surface, &m.face), 0);
        EXPECT_EQ(m.face->dirn, -1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(m.face->edgeptr[k], ids[k]);
            EXPECT_EQ(m.face->direction[k], c.senses[k]);
        }
        EXPECT_NEAR(m.face->curvelist[0]->points[1], c.c, 1e-12);
        EXPECT_NEAR(m.face->curvelist[1]->points[5], c.d, 1e-12);
        // u goes round the tube from its lowest point outwards, v about the axis: x = 1 + 5 = 6
        // and z = 3 - 1 = 2 at (0, 0). The same points are expected for the half from pi to 2 pi,
        // so v is the absolute angle and does not restart at c.
        expect_point(m.surface, 0, 0, 6, 2, 2);
        expect_point(m.surface, M_PI / 2, 0, 7, 2, 3);
        expect_point(m.surface, M_PI, 0, 6, 2, 4);
        // A quarter turn about the axis.
        expect_point(m.surface, M_PI / 2, M_PI / 2, 1, 8, 3);
    }
}

}  // namespace
