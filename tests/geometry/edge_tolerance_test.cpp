// Edge tolerance improvement: a plane cutting a circular tabulated cylinder
// gives its exact circle or ellipse between the edge's vertices; a straight
// edge is massaged into a cubic on a plane / cylinder intersection; a vertex
// moves onto the intersection; cases that do not apply leave the edge alone.
#include "geometry/edge_tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"

namespace {


// A block: 1 the plane through (0, 0, 1) with normal (sin b, 0, cos b); 2 a
// tabulated cylinder of radius 2 about the z axis (generator arc in the xy
// plane, directrix along z, or tilted when asked); 3 the cylinder of radius 2
// about z; 4, 5 the edge's vertices; 6 its curve; 7 the edge.
struct EdgeCase {
    gco_block block;
    EdgeCase(double beta, const double v0[3], const double v1[3], int curve_type, void* curve, bool tilted = false) {
        block = make_test_block(16);
        add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
        const double org[3] = {0, 0, 1}, u[3] = {std::cos(beta), 0, -std::sin(beta)}, v[3] = {0, 1, 0};
        const double n[3] = {std::sin(beta), 0, std::cos(beta)};
        add(GCO_PLANE, create_plane(2500, n[0], n[1], n[2], n[2], org, u, v));
        const std::vector<double> directrix = tilted ? std::vector<double>{0, 0, 0, 1, 0, 5}
                                                     : std::vector<double>{0, 0, 0, 0, 0, 5};
        add(GCO_TCYLINDER, surftest::tcylinder_with(
                               surftest::generator_taking(GCO_CONIC, surftest::arc(0, 0, 0, 2.0, 0, 2 * kPi)),
                               0.0, 1.0, directrix));
        const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
        add(GCO_CYLINDER, create_cylinder(3000, 2.0, c, x, z));
        const int32_t list[1] = {7};
        add(GCO_VERTEX, create_vertex(2300, v0, 0, 1, list));
        add(GCO_VERTEX, create_vertex(2300, v1, 0, 1, list));
        add(curve_type, curve);
        const int32_t faces[2] = {-1, -1}, verts[2] = {4, 5};
        add(GCO_EDGE, create_edge(2200, 6, 0, faces, verts));
    }
    ~EdgeCase() { free_gco_block(&block); }
    void add(int type, void* object) { append_test_entity(&block, type, object); }
    gco_data* slots() { return block.gco_data; }
    // Largest distance of the curve (21 points) from the plane and from the
    // cylinder x^2 + y^2 = 4.
    double gap(double beta) {
        double worst = 0;
        for (int i = 0; i <= 20; ++i) {
            const double t = i / 20.0;
            double q[3];
            EXPECT_EQ(eval_gco_curve(slots(), 6, 1, &t, 1, q), 0);
            const double plane = std::sin(beta) * q[0] + std::cos(beta) * (q[2] - 1);
            worst = std::max({worst, std::fabs(plane), std::fabs(std::hypot(q[0], q[1]) - 2)});
        }
        return worst;
    }
};

gco_conic* rough_arc() {
    // A half circle slightly off: radius 2.02 about (0.01, 0, 1.03).
    const double vertex[3] = {0.01, 0, 1.03}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return create_conic(200, vertex, 2.02, 0.0, kPi, orient);
}

TEST(EdgeTolerance, PerpendicularPlaneGivesCircleOnAxis) {
    const double v0[3] = {2, 0, 1}, v1[3] = {-2, 0, 1};
    EdgeCase c(0.0, v0, v1, GCO_CONIC, rough_arc());
    ASSERT_GT(c.gap(0.0), 0.01);
    ASSERT_EQ(fit_conic_edge_plane_tcylinder(c.slots(), 7, 1, 2, 1e-6), 0);
    const gco_conic* k = static_cast<gco_conic*>(c.block.gco_data[6].entity);
    EXPECT_EQ(k->type, 'a');
    EXPECT_NEAR(k->hmajor, 2.0, 1e-9);
    EXPECT_LT(c.gap(0.0), 1e-9);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(c.slots(), 6, ends), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ends[i], v0[i], 1e-9);
        EXPECT_NEAR(ends[3 + i], v1[i], 1e-9);
    }
}

TEST(EdgeTolerance, TiltedPlaneGivesEllipse) {
    const double beta = 0.4, t = std::tan(beta);
    const double v0[3] = {2, 0, 1 - 2 * t}, v1[3] = {-2, 0, 1 + 2 * t};
    EdgeCase c(beta, v0, v1, GCO_CONIC, rough_arc());
    ASSERT_EQ(fit_conic_edge_plane_tcylinder(c.slots(), 7, 2, 1, 1e-6), 0);   // either order
    const gco_conic* k = static_cast<gco_conic*>(c.block.gco_data[6].entity);
    EXPECT_EQ(k->type, 'e');
    EXPECT_NEAR(k->hmajor, 2.0 / std::cos(beta), 1e-9);
    EXPECT_NEAR(k->hminor, 2.0, 1e-9);
    EXPECT_LT(c.gap(beta), 1e-9);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(c.slots(), 6, ends), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ends[i], v0[i], 1e-9);
        EXPECT_NEAR(ends[3 + i], v1[i], 1e-9);
    }
}

TEST(EdgeTolerance, CasesThatDoNotApplyLeaveTheEdge) {
    const double v0[3] = {2, 0, 1}, v1[3] = {-2, 0, 1};
    {
        // A directrix that is not along the arc's normal.
        EdgeCase c(0.0, v0, v1, GCO_CONIC, rough_arc(), true);
        EXPECT_EQ(fit_conic_edge_plane_tcylinder(c.slots(), 7, 1, 2, 1e-6), -1);
        EXPECT_NEAR(static_cast<gco_conic*>(c.block.gco_data[6].entity)->hmajor, 2.02, 1e-12);
    }
    {
        EdgeCase c(0.0, v0, v1, GCO_CONIC, rough_arc());
        EXPECT_EQ(fit_conic_edge_plane_tcylinder(c.slots(), 7, 1, 3, 1e-6), -1);   // not a tabulated cylinder
        EXPECT_EQ(fit_conic_edge_plane_tcylinder(c.slots(), 6, 1, 2, 1e-6), -1);   // not an edge
        EXPECT_EQ(fit_conic_edge_plane_cylinder(c.slots(), 7, 1, 2, 1e-6), -1);    // not a surface of revolution
        EXPECT_NEAR(static_cast<gco_conic*>(c.block.gco_data[6].entity)->hmajor, 2.02, 1e-12);
    }
}

TEST(EdgeTolerance, StraightEdgeIsMassagedAsCubic) {
    const double v0[3] = {2, 0, 1.001}, v1[3] = {0, 2, 0.999};
    gco_string* chord = create_string(302, 2.0, 0.0, 1.001, 0.0, 2.0, 0.999, 304);
    EdgeCase c(0.0, v0, v1, GCO_STRING, chord);
    ASSERT_EQ(massage_edge_curve_to_intersection(c.slots(), 7, 3, 1, 1e-4), 0);
    EXPECT_EQ(c.block.gco_data[6].header->entity_type, GCO_PCURVE);
    const gco_pcurve* pc = static_cast<gco_pcurve*>(c.block.gco_data[6].entity);
    EXPECT_GE(pc->degree, 3);
    EXPECT_LT(c.gap(0.0), 5e-4);
    // The vertices keep their points.
    EXPECT_EQ(static_cast<gco_vertex*>(c.block.gco_data[4].entity)->org[2], 1.001);
}

TEST(EdgeTolerance, CurveRunningPastItsVerticesIsCutAtThem) {
    // The half circle of the intersection (z = 1, radius 2) with its vertices
    // at the angles 0.5 and 2.5: the curve is cut there before it is
    // massaged, so it runs between the vertices only.
    const double v0[3] = {2 * std::cos(0.5), 2 * std::sin(0.5), 1}, v1[3] = {2 * std::cos(2.5), 2 * std::sin(2.5), 1};
    const double vertex[3] = {0, 0, 1}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EdgeCase c(0.0, v0, v1, GCO_CONIC, create_conic(200, vertex, 2.0, 0.0, kPi, orient));
    ASSERT_EQ(massage_edge_curve_to_intersection(c.slots(), 7, 3, 1, 1e-6), 0);
    ASSERT_EQ(c.block.gco_data[6].header->entity_type, GCO_PCURVE);
    EXPECT_LT(c.gap(0.0), 1e-5);
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        double q[3];
        ASSERT_EQ(eval_gco_curve(c.slots(), 6, 1, &t, 1, q), 0);
        const double angle = std::atan2(q[1], q[0]);
        EXPECT_GT(angle, 0.5 - 1e-6) << t;
        EXPECT_LT(angle, 2.5 + 1e-6) << t;
        if (i == 0 || i == 20) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], (i == 0 ? v0 : v1)[k], 1e-9);
        }
    }
}

TEST(EdgeTolerance, VertexMovesOntoIntersection) {
    const double v0[3] = {2.1, 0.2, 1.05}, v1[3] = {-2, 0, 1};
    EdgeCase c(0.0, v0, v1, GCO_CONIC, rough_arc());
    ASSERT_EQ(move_vertex_to_intersection(c.slots(), 4, 3, 1, 1e-6), 0);
    const double* p = static_cast<gco_vertex*>(c.block.gco_data[4].entity)->org;
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-6);
    EXPECT_NEAR(p[2], 1.0, 1e-6);
    EXPECT_EQ(move_vertex_to_intersection(c.slots(), 7, 3, 1, 1e-6), -1);   // not a vertex
}

}  // namespace
