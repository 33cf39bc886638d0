// The curve parameters at an edge's two vertices: a cube's straight edges
// run from 0 to 1 of their strings, a closed edge runs once round its curve,
// ends in reverse order on an arc are put in order by a turn, and an edge
// without its curve gives -1.
#include "geometry/face_domains.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

TEST(EdgeCurveEndData, AStraightEdgeRunsOverItsString) {
    gco_block b = make_test_block(64);
    const TestSolid cube = append_test_cube(&b, 10.0);
    double params[2] = {-1, -1};
    ASSERT_EQ(edge_curve_end_data(b.gco_data, cube.edges[0], params), 0);
    EXPECT_NEAR(params[0], 0.0, 1e-9);
    EXPECT_NEAR(params[1], 1.0, 1e-9);
    // A vertex moved a quarter of the way along: its parameter follows.
    auto* edge = object<gco_edge>(b, cube.edges[0]);
    auto* v1 = object<gco_vertex>(b, edge->vertid[1]);
    const auto* v0 = object<gco_vertex>(b, edge->vertid[0]);
    for (int k = 0; k < 3; ++k) v1->org[k] = v0->org[k] + 0.25 * (v1->org[k] - v0->org[k]);
    ASSERT_EQ(edge_curve_end_data(b.gco_data, cube.edges[0], params), 0);
    EXPECT_NEAR(params[1], 0.25, 1e-9);
    free_gco_block(&b);
}

TEST(EdgeCurveEndData, AClosedEdgeGivesItsCurvesRange) {
    gco_block b = make_test_block(64);
    const double centre[3] = {0, 0, 0}, frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int32_t circle = append_test_entity(&b, GCO_CONIC, create_conic(200, centre, 2.0, 0.0, 2 * std::acos(-1.0), frame));
    const double at[3] = {2, 0, 0};
    const int32_t vertex = append_test_entity(&b, GCO_VERTEX, create_vertex(2300, at, 0, 0, nullptr));
    const int32_t faces[1] = {-1}, verts[2] = {vertex, vertex};
    const int32_t edge = append_test_entity(&b, GCO_EDGE, create_edge(2200, circle, 1, faces, verts));
    double params[2] = {-1, -1};
    ASSERT_EQ(edge_curve_end_data(b.gco_data, edge, params), 0);
    EXPECT_NEAR(params[0], 0.0, 1e-12);
    EXPECT_NEAR(params[1], 2 * std::acos(-1.0), 1e-12);
    free_gco_block(&b);
}

TEST(EdgeCurveEndData, ANonEdgeOrAMissingCurveGivesMinusOneAndAMissingVertexItsCurveEnd) {
    gco_block b = make_test_block(64);
    const TestSolid cube = append_test_cube(&b, 10.0);
    double params[2] = {7, 7};
    EXPECT_EQ(edge_curve_end_data(b.gco_data, cube.vertices[0], params), -1);   // not an edge
    EXPECT_EQ(edge_curve_end_data(nullptr, cube.edges[0], params), -1);
    EXPECT_EQ(edge_curve_end_data(b.gco_data, cube.edges[1], nullptr), -1);
    object<gco_edge>(b, cube.edges[2])->curvid = 0;
    EXPECT_EQ(edge_curve_end_data(b.gco_data, cube.edges[2], params), -1);
    EXPECT_EQ(params[0], 7);
    // A missing vertex keeps its end of the curve's range.
    object<gco_edge>(b, cube.edges[1])->vertid[1] = 0;
    ASSERT_EQ(edge_curve_end_data(b.gco_data, cube.edges[1], params), 0);
    EXPECT_NEAR(params[0], 0.0, 1e-9);
    EXPECT_NEAR(params[1], 1.0, 1e-9);
    free_gco_block(&b);
}

TEST(EdgeCurveEndData, EndsInReverseOrderOnAnArcAreOrderedByATurn) {
    const double pi = std::acos(-1.0);
    gco_block b = make_test_block(64);
    const double centre[3] = {0, 0, 0}, frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int32_t arc = append_test_entity(&b, GCO_CONIC, create_conic(200, centre, 2.0, 0.0, pi, frame));
    const double a[3] = {2 * std::cos(0.75 * pi), 2 * std::sin(0.75 * pi), 0};
    const double c[3] = {2 * std::cos(0.25 * pi), 2 * std::sin(0.25 * pi), 0};
    const int32_t first = append_test_entity(&b, GCO_VERTEX, create_vertex(2300, a, 0, 0, nullptr));
    const int32_t second = append_test_entity(&b, GCO_VERTEX, create_vertex(2300, c, 0, 0, nullptr));
    const int32_t faces[1] = {-1}, verts[2] = {first, second};
    const int32_t edge = append_test_entity(&b, GCO_EDGE, create_edge(2200, arc, 1, faces, verts));
    double params[2] = {-1, -1};
    ASSERT_EQ(edge_curve_end_data(b.gco_data, edge, params), 0);
    // The start lies inside [0, pi - 0.2 pi], so the end moves on a turn.
    EXPECT_NEAR(params[0], 0.75 * pi, 1e-9);
    EXPECT_NEAR(params[1], 2.25 * pi, 1e-9);
    free_gco_block(&b);
}
