// Edge tolerance improvement between a plane and a surface of revolution:
// the surface is recognised as the cylinder or cone it is, and a conic edge
// between them becomes their exact section through the edge's vertices.
#include "geometry/edge_tolerance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_test_support.h"
#include "support/brep_test_solids.h"

namespace {

// 1 the plane z = 1; 2 a surface of revolution about the z axis whose
// straight generator runs from (2, 0, 0) to (r1, 0, 5); 3, 4 the vertices;
// 5 a half circle slightly off the section; 6 the edge.
struct SrevEdgeCase {
    gco_block block = make_test_block(16);
    explicit SrevEdgeCase(double r1, double r_at_plane) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
        const double org[3] = {0, 0, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        append_test_entity(&block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 1.0, org, u, v));
        append_test_entity(&block, GCO_SREVOLUTION,
                           surftest::srevolution_with(surftest::string_generator({2, 0, 0, r1, 0, 5}), {0, 0, 0, 0, 0, 1}));
        const int32_t list[1] = {6};
        const double v0[3] = {r_at_plane, 0, 1}, v1[3] = {-r_at_plane, 0, 1};
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, v0, 0, 1, list));
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, v1, 0, 1, list));
        append_test_entity(&block, GCO_CONIC, surftest::arc(0.01, 0, 1.02, r_at_plane + 0.03, 0.0, M_PI));
        const int32_t faces[2] = {-1, -1}, verts[2] = {3, 4};
        append_test_entity(&block, GCO_EDGE, create_edge(2200, 5, 0, faces, verts));
    }
    ~SrevEdgeCase() { free_gco_block(&block); }
    const gco_conic* curve() const { return static_cast<const gco_conic*>(block.gco_data[5].entity); }
};

TEST(EdgeToleranceSrev, CylinderShapedRevolutionGivesTheExactCircle) {
    SrevEdgeCase c(2.0, 2.0);
    ASSERT_EQ(fit_conic_edge_plane_cylinder(c.block.gco_data, 6, 1, 2, 1e-6), 0);
    EXPECT_EQ(c.curve()->type, 'a');
    EXPECT_NEAR(c.curve()->hmajor, 2.0, 1e-9);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        double q[3];
        ASSERT_EQ(eval_gco_curve(c.block.gco_data, 5, 1, &t, 1, q), 0);
        EXPECT_NEAR(std::hypot(q[0], q[1]), 2.0, 1e-9);
        EXPECT_NEAR(q[2], 1.0, 1e-9);
    }
}

TEST(EdgeToleranceSrev, ConeShapedRevolutionGivesTheCircleAtThePlane) {
    // Radius 2 at z = 0 growing to 3 at z = 5: 2.2 at the plane z = 1.
    SrevEdgeCase c(3.0, 2.2);
    ASSERT_EQ(fit_conic_edge_plane_cylinder(c.block.gco_data, 6, 2, 1, 1e-6), 0);   // either order
    EXPECT_EQ(c.curve()->type, 'a');
    EXPECT_NEAR(c.curve()->hmajor, 2.2, 1e-9);
}

}  // namespace
