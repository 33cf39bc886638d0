// The vertex guard of the psurface simplification: a psurface that is nearly
// a plane (its control net passes the fit of the tabulated cylinder, one
// corner lifted by less than the tolerance in each coordinate) but whose
// corner vertex lies farther than the tolerance from the plane fitted keeps
// its psurface, with a message naming the surface and the vertex; with the
// corner lifted less the plane is taken.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "postread/psurface_simplification.h"
#include "support/brep_test_solids.h"
#include "support/postread_test_support.h"

namespace {

constexpr double kGuardTol = 0.001;

class PsurfaceVertexGuardTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.info = 1;
        run_options.simplify_diags = 1;
        run_options.simplify_faces = 2;   // to srev, tcyl or plane
        b = make_test_block(64);
        append_test_entity(&b, GCO_POINT, create_point(0), 'n');   // id 0 names nothing
    }
    void TearDown() override {
        run_options.simplify_faces = 0;
        free_gco_block(&b);
        PostReadTest::TearDown();
    }

    // A bilinear psurface on the plane through the origin with normal
    // (1, 1, 1) / sqrt(3): u along (1, -1, 0), v along (1, 1, -2), sides of
    // 10, the corner (u, v) = (1, 1) lifted by (lift, lift, lift). Its face
    // has one point use at that corner's vertex; an open solid holds the face.
    void lifted_plane_face(double lift) {
        const double g[3] = {10 / std::sqrt(2.0), -10 / std::sqrt(2.0), 0};
        const double e[3] = {10 / std::sqrt(6.0), 10 / std::sqrt(6.0), -20 / std::sqrt(6.0)};
        // Row 0 (v = 0): P00, P10; row 1 (v = 1): P01, P11 + lift.
        const double net[16] = {0,           0,           0,           1, g[0], g[1], g[2], 1,
                                e[0],        e[1],        e[2],        1, g[0] + e[0] + lift,
                                g[1] + e[1] + lift, g[2] + e[2] + lift, 1};
        const double knots[2] = {0, 1};
        const double origin[3] = {0, 0, 0};
        surface = append_test_entity(
            &b, GCO_PSURFACE,
            create_psurface(802, 1, 1, 2, 2, net, 0.0, knots, knots, origin, 0, 0, 0, 0, 0, 0, 0));
        const double corner[3] = {net[12], net[13], net[14]};
        vertex = append_test_entity(&b, GCO_VERTEX, create_vertex(2300, corner, 0, 0, nullptr));
        const int32_t solid = b.num_ents + 1;
        gco_face* f = create_face(2100, solid, surface, 1, 1, 1);
        f->nedges[0] = 1;
        f->edgeptr[0] = -vertex;
        const int32_t face = append_test_entity(&b, GCO_FACE, f);
        const int32_t nfaces[1] = {1};
        const int32_t faces[1] = {face};
        append_test_entity(&b, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faces), 'n');
    }

    gco_block b{};
    int32_t surface = -1, vertex = -1;
};

TEST_F(PsurfaceVertexGuardTest, ACornerFartherThanTheToleranceFromTheFittedPlaneKeepsThePsurface) {
    // Each coordinate of the lift is 0.85 tol (within the net fit's 0.9 tol),
    // its distance from the plane sqrt(3) * 0.85 tol = 1.47 tol.
    lifted_plane_face(0.85 * kGuardTol);
    ASSERT_NE(b.gco_data[surface].entity, nullptr);
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, kGuardTol, -1.0), 0);
    EXPECT_EQ(b.gco_data[surface].header->entity_type, GCO_PSURFACE);
    const std::string refused = "SIMP : Psurf entity " + std::to_string(surface) + " left as it was: vertex " +
                                std::to_string(vertex) + " would move by ";
    const std::string log = written();
    const size_t at = log.find(refused);
    ASSERT_NE(at, std::string::npos) << log;
    // The distance it would move: the lift's distance from the plane.
    const double moved = std::stod(log.substr(at + refused.size()));
    EXPECT_NEAR(moved, std::sqrt(3.0) * 0.85 * kGuardTol, 2e-5);
    EXPECT_NE(log.find("(tolerance 0.001000)\n", at), std::string::npos);
    EXPECT_EQ(log.find("changed to surface type plane"), std::string::npos);
    // The psurface is the one it was: its lifted corner is still there.
    const auto* s = static_cast<const gco_psurface*>(b.gco_data[surface].entity);
    EXPECT_DOUBLE_EQ(s->rows[1][4], 10 / std::sqrt(2.0) + 10 / std::sqrt(6.0) + 0.85 * kGuardTol);
}

TEST_F(PsurfaceVertexGuardTest, ACornerWithinTheToleranceOfThePlaneLetsThePlaneBeTaken) {
    lifted_plane_face(0.3 * kGuardTol);   // sqrt(3) * 0.3 tol = 0.52 tol from the plane
    EXPECT_EQ(simplify_psurfaces(&b, b.num_ents, kGuardTol, -1.0), 1);
    ASSERT_EQ(b.gco_data[surface].header->entity_type, GCO_PLANE);
    EXPECT_NE(written().find("SIMP : Psurf entity " + std::to_string(surface) + " changed to surface type plane\n"),
              std::string::npos);
    EXPECT_EQ(written().find("left as it was"), std::string::npos);
}

}  // namespace
