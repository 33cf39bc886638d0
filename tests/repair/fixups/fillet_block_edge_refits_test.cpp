// The edge refits of fillet blocks: an edge shared with a straight member
// made the member's circle at the block point's station, and the other two
// edges of a corner face following their moved vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/string_eval.h"
#include "repair/fixups/edge_row_rig.h"
#include "repair/fixups/fillet_block_edge_refits.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"

namespace fillet_block_edge_refit_tests {

// Checks that an edge curve is refitted to a circle about the block point Q, in the curve's own
// slot, and that its end vertices follow. A test sets up a member surface, a slightly wrong curve
// and vertex rows, then passes all rows to the refit through rows(). The vertex rows carry the
// result onward: ctype tells whether a vertex may move, and set_curve names the curve it was
// fitted to.
constexpr double kWholeTurn = 6.283185307179586;

// The edge row rig with the rows kept for the refits: edge_row returns the
// row's index among them.
class FilletEdgeRefit : public EdgeRowRig {
protected:
    // Hides the rig's method of the same name, because the refits take an index into the row array
    // and not a row.
    int32_t edge_row(int32_t curve, int32_t vs, int32_t ve) {
        edges_.push_back(EdgeRowRig::edge_row(curve, vs, ve));
        return static_cast<int32_t>(edges_.size()) - 1;
    }
    // The result holds bare pointers into the two vectors. Adding a row may move their storage, so
    // call this after the last edge_row or vertex_row, as the tests do by calling it in the
    // argument list.
    fillet_edge_rows rows() {
        fillet_edge_rows r;
        r.edges = edges_.data();
        r.edge_count = static_cast<int32_t>(edges_.size());
        r.vertices = vertices_.data();
        r.vertex_count = static_cast<int32_t>(vertices_.size());
        return r;
    }
    std::vector<edge_gap_row> edges_;
};

TEST_F(FilletEdgeRefit, AStringBetweenAMemberCylinderAndTheArcBecomesAnArcOfTheMember) {
    // A cylinder of radius 4 about the z axis. Q at (0, 0, 6) picks the station, so the wanted
    // circle has centre Q and radius 4.
    const int32_t member = append_test_entity(
        &block_, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {4, 0, 0}, {4, 0, 10}, 0, kWholeTurn));
    const int32_t curve = append_test_entity(&block_, GCO_STRING, make_line_string({4, 0, 6.001}, {0, 4, 6}));
    // Both ends are slightly off that circle: v0 is 0.001 too high and v1 has radius 4.0002. The
    // checks below want them at height 6 and radius 4.
    const int32_t v0 = vertex_row({4, 0, 6.001}), v1 = vertex_row({0, 4.0002, 6});
    const int32_t e = edge_row(curve, v0, v1);
    const double Q[3] = {0, 0, 6};
    ASSERT_EQ(refit_srev_type10_edge(block_.gco_data, member, e, Q, rows()), 0);
    // The slot id stays and its entity changes from string to conic, so the edge still refers to
    // the right curve.
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_CONIC);
    const gco_conic* c = object<gco_conic>(block_, curve);
    EXPECT_NEAR(c->hmajor, 4.0, 1e-12);
    EXPECT_NEAR(c->end_angle - c->start_angle, kWholeTurn / 4, 1e-9);
    for (int32_t r : {v0, v1}) {
        EXPECT_NEAR(vertex(r)->org[2], 6.0, 1e-12);
        EXPECT_NEAR(std::hypot(vertex(r)->org[0], vertex(r)->org[1]), 4.0, 1e-12);
        // A vertex that was moved is marked with ctype 1 and remembers the curve.
        EXPECT_EQ(vertices_[r].ctype, 1);
        EXPECT_EQ(vertices_[r].set_curve, curve);
    }
}

TEST_F(FilletEdgeRefit, AFixedVertexStaysAndTheCircleStartsAtItsParameter) {
    const int32_t member = append_test_entity(
        &block_, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {4, 0, 0}, {4, 0, 10}, 0, kWholeTurn));
    const int32_t curve =
        append_test_entity(&block_, GCO_CONIC, make_test_arc({0, 0, 6}, {1, 0, 0}, {0, 1, 0}, 4, 0, kWholeTurn / 4));
    const int32_t v0 = vertex_row({4, 0.001, 6}), v1 = vertex_row({0, 4, 6.001});
    // ctype 2 marks the vertex as fixed: its position and its mark must survive the refit. The arc
    // gives way instead and starts at atan2(0.001, 4), about 0.00025, while the free end v1 is
    // moved and marked 1.
    vertices_[v0].ctype = 2;
    const int32_t e = edge_row(curve, v0, v1);
    const double Q[3] = {0, 0, 6};
    ASSERT_EQ(refit_srev_type10_edge(block_.gco_data, member, e, Q, rows()), 0);
    EXPECT_EQ(vertex(v0)->org[1], 0.001);
    const gco_conic* c = object<gco_conic>(block_, curve);
    EXPECT_NEAR(c->start_angle, std::atan2(0.001, 4), 1e-9);
    EXPECT_EQ(vertices_[v0].ctype, 2);
    EXPECT_EQ(vertices_[v1].ctype, 1);
}

TEST_F(FilletEdgeRefit, AnEndBelowTheStartRunsOnByAFullTurn) {
    gco_conic* k = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 0, kWholeTurn);
    const int32_t member = append_test_entity(&block_, GCO_TCYLINDER, make_arc_tcyl(k, {0, 0, 0}, {0, 0, 10}, 0, 1));
    // The arc crosses the zero angle, from 6.0 to 0.2. Taken as they are, the end would lie below
    // the start, so a whole turn is added: 0.2 + 6.2832 - 6.0 gives a sweep of about 0.483. The
    // member is a tabulated cylinder this time, which the refit also accepts.
    const int32_t curve = append_test_entity(&block_, GCO_CONIC,
                                             make_test_arc({0, 0, 2}, {1, 0, 0}, {0, 1, 0}, 3, 6.0, 0.2 + kWholeTurn));
    const int32_t v0 = vertex_row({3 * std::cos(6.0), 3 * std::sin(6.0), 2}),
                  v1 = vertex_row({3 * std::cos(0.2), 3 * std::sin(0.2), 2});
    const int32_t e = edge_row(curve, v0, v1);
    const double Q[3] = {0, 0, 2};
    ASSERT_EQ(refit_srev_type10_edge(block_.gco_data, member, e, Q, rows()), 0);
    const gco_conic* c = object<gco_conic>(block_, curve);
    EXPECT_GT(c->end_angle, c->start_angle);
    EXPECT_NEAR(c->end_angle - c->start_angle, 0.2 + kWholeTurn - 6.0, 1e-9);
}

TEST_F(FilletEdgeRefit, ACornerArcIsRecentredAndTheCornerRowTurnsFixed) {
    const int32_t arc =
        append_test_entity(&block_, GCO_CONIC, make_test_arc({0, 0, 0.01}, {1, 0, 0}, {0, 1, 0}, 2, 0, kWholeTurn / 4));
    const int32_t line = append_test_entity(&block_, GCO_STRING, make_line_string({0, 2, 0}, {0, 0, 2}));
    // All three corners are 2 away from Q at the origin, while the arc's centre starts 0.01 too
    // high. The refit has to bring the centre down and keep the radius and the quarter turn.
    const int32_t a = vertex_row({2, 0, 0}), b = vertex_row({0, 2, 0}), c = vertex_row({0, 0, 2});
    vertices_[b].ctype = 4;
    const int32_t e1 = edge_row(arc, a, b), e2 = edge_row(line, b, c);
    const double Q[3] = {0, 0, 0};
    // The string edge is no arc and no B-spline: the second edge fails.
    EXPECT_EQ(refit_srev_type10s_edges(block_.gco_data, e1, e2, b, Q, rows()), -1);
    // The first edge stays refitted although the call returned -1 for the second, so a failure
    // does not mean that nothing changed.
    const gco_conic* k = object<gco_conic>(block_, arc);
    double C[3];
    const double v[3] = {k->vertex.x, k->vertex.y, k->vertex.z};
    // The conic stores its centre in its own rotated frame, so it has to be multiplied by orient
    // before it can be compared with Q.
    for (int i = 0; i < 3; ++i) C[i] = k->orient[i][0] * v[0] + k->orient[i][1] * v[1] + k->orient[i][2] * v[2];
    EXPECT_NEAR(C[2], 0.0, 1e-12);
    EXPECT_NEAR(k->hmajor, 2.0, 1e-12);
    EXPECT_NEAR(k->end_angle - k->start_angle, kWholeTurn / 4, 1e-9);
    EXPECT_EQ(vertices_[b].set_curve, arc);
    EXPECT_EQ(vertices_[b].ctype, 4);
}

TEST_F(FilletEdgeRefit, AMemberOfAnotherKindFails) {
    // A plane has no circle at a station. The call fails and the curve is still the string it was,
    // not a half-made conic.
    const int32_t plane = append_test_entity(&block_, GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = append_test_entity(&block_, GCO_STRING, make_line_string({4, 0, 6}, {0, 4, 6}));
    const int32_t v0 = vertex_row({4, 0, 6}), v1 = vertex_row({0, 4, 6});
    const int32_t e = edge_row(curve, v0, v1);
    const double Q[3] = {0, 0, 6};
    EXPECT_EQ(refit_srev_type10_edge(block_.gco_data, plane, e, Q, rows()), -1);
    EXPECT_EQ(slot_entity_type(block_.gco_data, curve), GCO_STRING);
}

}  // namespace fillet_block_edge_refit_tests
