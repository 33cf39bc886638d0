// The edge-pass end-vertex check, the iso-line refits of edge curves and the
// vertex fixes: vertices onto the meeting point of three surfaces, psurface
// corners onto a point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "repair/fixups/edge_pass.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/vertex_fixes.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"

namespace edge_fixups_tests {

// Runs the end-vertex check, the iso-line and intersection refits of edge curves, and the vertex
// and corner fixes on small models built in memory. A test appends surfaces and a line to the
// block, lets line_edge wrap them in a solid and build its gap tables, then hands a table row to
// one function. The functions change entities in place in the block, so an id taken before the
// call still names the slot to inspect afterwards. Rows refer to vertices by index into the vertex
// table, and those entries hold the block ids. The later tests of vertex fixes fill in their rows
// by hand instead.
class EdgeFixups : public ::testing::Test {
protected:
    // run_options is global and outlives the fixture, so the old units are kept here for TearDown
    // to put back.
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        // The tables may still be empty here, or already freed by the test itself, so
        // free_gap_tables has to accept both.
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    // Gives direct access to the vertex held by the block, so writing its org moves the vertex for
    // the next call without rebuilding the tables.
    gco_vertex* vertex(int32_t id) { return object<gco_vertex>(block_, id); }

    // One-face solid on surface around a line a-b, with its tables.
    TestSolid line_edge(int32_t surface, const GapPoint& a, const GapPoint& b) {
        // The line goes in first because the solid's edge refers to its curve by block id.
        const int32_t curve = append_gap_line(&block_, a, b);
        // The -1 in place of a second surface gives the edge one face only.
        TestSolid s = append_edge_solid(&block_, surface, -1, curve);
        // A test may call line_edge twice, and the tables of the earlier solid must be released
        // before new ones are built over them.
        free_gap_tables(&tables_);
        // Results down to -2 are let through. The checks are EXPECT and not ASSERT because a fatal
        // assertion can only stand in a function returning void, so a caller that must not go on
        // has to assert again.
        EXPECT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
        EXPECT_EQ(tables_.edge_count, 1);
        return s;
    }
    // The flat psurface S(u, v) = (u, v, 0) over [0, 1] x [0, 1].
    int32_t unit_square_psurface() {
        // The net is listed row by row with u running fastest: (0,0), (1,0), then (0,1), (1,1).
        // Degree 1 both ways makes model x and y equal to u and v, so expected parameters can be
        // read off as coordinates.
        return append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    }

    double saved_units_ = 1.0;
    gco_block block_{};
    gap_tables tables_{};
};

TEST_F(EdgeFixups, EdgeToleranceIsNinetyFivePercentOfTheGapTolerance) {
    // 0.95 * 0.002 = 0.0019.
    EXPECT_DOUBLE_EQ(edge_pass_tolerance(0.002), 0.0019);
}

TEST_F(EdgeFixups, VertexDistanceCheckRefusesAVertexOffTheCurveByOneAndAHalfTolerances) {
    const double tol = 0.001;
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    TestSolid s = line_edge(plane, {0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(tables_.edge_count, 1);
    // The row is copied, and the vertex is reached in two steps: the row gives an index into
    // tables_.vertices, and that entry gives the block id.
    const edge_gap_row row = tables_.edges[0];
    const int32_t end = tables_.vertices[row.end_vertex_row].vertex;
    // The edge runs along x, so a shift in y is exactly the distance from the curve: 0.0015
    // against a tolerance of 0.001 here, 0.0005 below. The two values bracket the limit without
    // fixing it exactly.
    vertex(end)->org[1] = 1.5 * tol;
    EXPECT_EQ(check_edge_vertex_distances(block_.gco_data, row, tables_.vertices, tables_.vertex_count, tol), -1);
    vertex(end)->org[1] = 0.5 * tol;
    EXPECT_EQ(check_edge_vertex_distances(block_.gco_data, row, tables_.vertices, tables_.vertex_count, tol), 0);
    (void)s;
}

TEST_F(EdgeFixups, VertexDistanceCheckRefusesAnEdgeWhoseVerticesCannotBeProjected) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    line_edge(plane, {0, 0, 0}, {1, 0, 0});
    // Working on a copy keeps the bad index set further down out of the tables, from which the
    // good row is read again at the end.
    edge_gap_row row = tables_.edges[0];
    gco_edge* e = object<gco_edge>(block_, row.edge);
    const int32_t curve = e->curvid;
    // The curve slot names a surface: no projection is possible.
    e->curvid = plane;
    EXPECT_EQ(check_edge_vertex_distances(block_.gco_data, row, tables_.vertices, tables_.vertex_count, 0.001), -1);
    // The curve is put back first, so that the next refusal can come only from the vertex index.
    e->curvid = curve;
    // A vertex row outside the table cannot be checked either.
    row.end_vertex_row = tables_.vertex_count + 3;
    EXPECT_EQ(check_edge_vertex_distances(block_.gco_data, row, tables_.vertices, tables_.vertex_count, 0.001), -1);
    row = tables_.edges[0];
    // With both faults undone the same edge passes, which ties each -1 above to its own fault.
    EXPECT_EQ(check_edge_vertex_distances(block_.gco_data, row, tables_.vertices, tables_.vertex_count, 0.001), 0);
}

// The ends differ by 0.01 in u and 0.8 in v, so u is taken as constant at (0.3 + 0.31) / 2 =
// 0.305. Each end is then 0.005 from the iso line, inside the tolerance of 0.01.
TEST_F(EdgeFixups, NearlyVerticalUvSegmentBecomesTheUIsoCurveAtItsMeanU) {
    const int32_t surface = unit_square_psurface();
    TestSolid s = line_edge(surface, {0.3, 0.1, 0}, {0.31, 0.9, 0});
    const int32_t curve = s.curves[0];
    ASSERT_EQ(replace_edge_by_iso_line(block_.gco_data, 0.01, tables_.edges[0], tables_.vertices,
                                       tables_.vertex_count),
              0);
    // The new curve sits in the slot of the old string, so the edge's reference to it still holds.
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_PCURVE);
    double a = 0, b = 0;
    ASSERT_EQ(get_gco_curve_extents(block_.gco_data, curve, &a, &b), 0);
    // The new curve is parametrised by v, hence extents equal to the v values of the two vertices.
    EXPECT_NEAR(a, 0.1, 1e-9);
    EXPECT_NEAR(b, 0.9, 1e-9);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, curve, ends), 0);
    // The start point fills ends[0..2] and the end point ends[3..5].
    EXPECT_NEAR(ends[0], 0.305, 1e-9);
    EXPECT_NEAR(ends[1], 0.1, 1e-9);
    EXPECT_NEAR(ends[3], 0.305, 1e-9);
    EXPECT_NEAR(ends[4], 0.9, 1e-9);
}

// The edge starts at v = 0.9 and ends at 0.1. The curve must run the same way, or its start would
// lie at the edge's end vertex.
TEST_F(EdgeFixups, DownwardUvSegmentGivesTheSameIsoCurveReversed) {
    const int32_t surface = unit_square_psurface();
    TestSolid s = line_edge(surface, {0.3, 0.9, 0}, {0.31, 0.1, 0});
    const int32_t curve = s.curves[0];
    ASSERT_EQ(replace_edge_by_iso_line(block_.gco_data, 0.01, tables_.edges[0], tables_.vertices,
                                       tables_.vertex_count),
              0);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, curve, ends), 0);
    EXPECT_NEAR(ends[0], 0.305, 1e-9);
    EXPECT_NEAR(ends[1], 0.9, 1e-9);
    EXPECT_NEAR(ends[3], 0.305, 1e-9);
    EXPECT_NEAR(ends[4], 0.1, 1e-9);
}

// Both u and v change by 0.5, so neither can be held constant, and the refusal must leave the
// original string in the slot.
TEST_F(EdgeFixups, DiagonalUvSegmentIsNoIsoLine) {
    const int32_t surface = unit_square_psurface();
    TestSolid s = line_edge(surface, {0.2, 0.2, 0}, {0.7, 0.7, 0});
    const int32_t curve = s.curves[0];
    EXPECT_EQ(replace_edge_by_iso_line(block_.gco_data, 0.01, tables_.edges[0], tables_.vertices,
                                       tables_.vertex_count),
              -1);
    EXPECT_EQ(slot_entity_type(block_.gco_data, curve), GCO_STRING);
}

// This is the segment of the first iso-line test with the tolerance cut from 0.01 to 0.001, and
// that alone turns success into refusal.
TEST_F(EdgeFixups, EndOffTheIsoLineWithOneEdgeIsRefused) {
    const int32_t surface = unit_square_psurface();
    TestSolid s = line_edge(surface, {0.3, 0.1, 0}, {0.31, 0.9, 0});
    // 0.005 off the iso line at u = 0.305, and the vertex has only this edge.
    EXPECT_EQ(replace_edge_by_iso_line(block_.gco_data, 0.001, tables_.edges[0], tables_.vertices,
                                       tables_.vertex_count),
              -1);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.curves[0]), GCO_STRING);
}

TEST_F(EdgeFixups, CurveCrossingTheIsoLineIsFoundOnIt) {
    const int32_t surface = unit_square_psurface();
    // The line is y = 0.2 + 0.4x, so it meets u = 0.5 at y = 0.4.
    gco_string* line = make_line_string({0.0, 0.2, 0}, {1.0, 0.6, 0});
    // uv and point are both input and output: they carry a rough starting guess, here 0.05 off in
    // x and in y, and come back refined.
    double uv[2] = {0.5, 0.5}, point[3] = {0.45, 0.35, 0}, t = 0;
    ASSERT_EQ(curve_iso_line_intersection(line, GCO_STRING, block_.gco_data, surface, 1, uv, point, 1e-10, &t), 0);
    EXPECT_NEAR(point[0], 0.5, 1e-9);
    EXPECT_NEAR(point[1], 0.4, 1e-9);
    // The argument 1 selects the line of constant u, so uv[0] has to return unchanged.
    EXPECT_DOUBLE_EQ(uv[0], 0.5);
    // The string was passed by pointer and not appended to the block, so TearDown will not free
    // it.
    free_string(&line);
}

TEST_F(EdgeFixups, ThreePlanesThroughAPointMeetThere) {
    // All three planes are built through X. Their normals are independent, with a determinant of
    // about 0.296, so X is their only common point.
    const double X[3] = {0.3, -1.2, 2.5};
    const int32_t p1 = append_gap_plane(&block_, {X[0], X[1], X[2]}, {1, 0, 0}, {0, 0.6, 0.8});
    const int32_t p2 = append_gap_plane(&block_, {X[0], X[1], X[2]}, {0, 1, 0}, {0.8, 0, 0.6});
    const int32_t p3 = append_gap_plane(&block_, {X[0], X[1], X[2]}, {0.6, 0.8, 0}, {0, 0, 1});
    const int32_t surfaces[3] = {p1, p2, p3};
    // The starting point is off by 0.7, 1.2 and 0.5. The call overwrites it with the meeting point
    // and fills dist with one distance for each surface.
    double point[3] = {1.0, 0.0, 2.0}, dist[3];
    ASSERT_EQ(fix_vertex_three_surfaces(block_.gco_data, surfaces, point, dist, 1e-9), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(point[k], X[k], 1e-12);
    for (int s = 0; s < 3; ++s) EXPECT_LT(dist[s], 1e-12);
}

TEST_F(EdgeFixups, ParallelPlanesLeaveThePointWhereItWas) {
    // The first two planes are z = 0 and z = 1, which share no point, so no meeting point exists
    // whatever the third plane is.
    const int32_t p1 = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t p2 = append_gap_plane(&block_, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    const int32_t p3 = append_gap_plane(&block_, {0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const int32_t surfaces[3] = {p1, p2, p3};
    double point[3] = {0.2, 0.3, 0.4};
    EXPECT_EQ(fix_vertex_three_surfaces_default(block_.gco_data, surfaces, point), -1);
    // A failed fix must hand the caller's point back as it came in.
    EXPECT_DOUBLE_EQ(point[0], 0.2);
    EXPECT_DOUBLE_EQ(point[1], 0.3);
    EXPECT_DOUBLE_EQ(point[2], 0.4);
    // Tangent planes at a point already on all three: it stands.
    const int32_t p4 = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // p1 and p4 are the same plane, so the three surfaces share a whole line and determine no
    // single point. The start (0, 0.5, 0) already has x = 0 and z = 0, so it is accepted and not
    // moved.
    const int32_t tangent[3] = {p1, p4, p3};
    double on[3] = {0.0, 0.5, 0.0};
    EXPECT_EQ(fix_vertex_three_surfaces_default(block_.gco_data, tangent, on), 0);
    EXPECT_DOUBLE_EQ(on[1], 0.5);
}

TEST_F(EdgeFixups, TwoPlanesAndACylinderMeetOnTheCylinder) {
    // Cylinder of radius 2 about z, planes y = 1 and z = 0.5.
    gco_srevolution* cyl = make_line_srev({0, 0, 0}, {0, 0, 1}, {2, 0, -1}, {2, 0, 2}, 0, 6.283185307179586);
    const int32_t c = append_test_entity(&block_, GCO_SREVOLUTION, cyl);
    const int32_t y1 = append_gap_plane(&block_, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    const int32_t z = append_gap_plane(&block_, {0, 0, 0.5}, {1, 0, 0}, {0, 1, 0});
    const int32_t surfaces[3] = {y1, z, c};
    // With y = 1 the cylinder gives x = sqrt(4 - 1), about 1.732, or its negative. Starting at 1.8
    // leads to the positive root.
    double point[3] = {1.8, 1.1, 0.45};
    ASSERT_EQ(fix_vertex_three_surfaces_default(block_.gco_data, surfaces, point), 0);
    EXPECT_NEAR(point[0], std::sqrt(3.0), 1e-8);
    EXPECT_NEAR(point[1], 1.0, 1e-8);
    EXPECT_NEAR(point[2], 0.5, 1e-8);
}

// Builds n by n points row by row, with the column as x, the row as y and z = 0. Index r * n + c
// is the order that moved_points relies on.
std::vector<GapPoint> flat_net(int n) {
    std::vector<GapPoint> points;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) points.push_back({static_cast<double>(c), static_cast<double>(r), 0});
    return points;
}

// Counts net points that differ from before in x, y or z. The comparison is exact, so it also
// notices the smallest drag, but it ignores the weight and does not add the surface origin. before
// needs at least nrows * ncols points in row order.
int moved_points(const gco_psurface* s, const std::vector<GapPoint>& before) {
    int moved = 0;
    for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c) {
            // Each point takes four doubles, the fourth being the weight.
            const double* p = s->rows[r] + 4 * c;
            const GapPoint& q = before[static_cast<size_t>(r * s->ncols + c)];
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++moved;
        }
    return moved;
}

TEST_F(EdgeFixups, CornerOfAThreeByThreeNetMovesAlone) {
    const std::vector<GapPoint> net = flat_net(3);
    const int32_t id = append_gap_psurface(&block_, 2, 2, 3, 3, net);
    const double target[3] = {-0.1, -0.2, 0.3};
    // Corner 1 is the first point of the first row, here (0, 0, 0).
    move_psurf_corner_to_point(block_.gco_data, id, target, 1);
    const gco_psurface* s = object<gco_psurface>(block_, id);
    EXPECT_EQ(moved_points(s, net), 1);
    EXPECT_DOUBLE_EQ(s->rows[0][0], -0.1);
    EXPECT_DOUBLE_EQ(s->rows[0][2], 0.3);
}

// The corner is lifted by 0.4. Its three direct neighbours, one of them diagonal, follow by half,
// 0.2, and the points two steps away along the two sides by a quarter, 0.1. That makes 1 + 3 + 2 =
// 6 moved points.
TEST_F(EdgeFixups, CornerOfAFiveByFiveNetDragsFiveNeighbours) {
    const std::vector<GapPoint> net = flat_net(5);
    const int32_t id = append_gap_psurface(&block_, 3, 3, 5, 5, net);
    const double target[3] = {4.0, 4.0, 0.4};   // corner D at (4, 4, 0)
    move_psurf_corner_to_point(block_.gco_data, id, target, 4);
    const gco_psurface* s = object<gco_psurface>(block_, id);
    EXPECT_EQ(moved_points(s, net), 6);
    EXPECT_DOUBLE_EQ(s->rows[4][4 * 4 + 2], 0.4);
    EXPECT_DOUBLE_EQ(s->rows[4][4 * 3 + 2], 0.2);
    EXPECT_DOUBLE_EQ(s->rows[3][4 * 4 + 2], 0.2);
    EXPECT_DOUBLE_EQ(s->rows[3][4 * 3 + 2], 0.2);
    EXPECT_DOUBLE_EQ(s->rows[4][4 * 2 + 2], 0.1);
    EXPECT_DOUBLE_EQ(s->rows[2][4 * 4 + 2], 0.1);
    // A corner that is not the nearest one to the point is left alone.
    move_psurf_corner_to_point(block_.gco_data, id, target, 1);
    // Corner 1 lies at (0, 0, 0), far from the target. A count still at 6 shows that it was not
    // pulled over.
    EXPECT_EQ(moved_points(s, net), 6);
}

TEST_F(EdgeFixups, OneFaceEdgeOffItsSurfaceIsMassagedOntoIt) {
    // A quadratic bump z = 0.1 u (1 - u) ... as a psurface; the edge a
    // straight line across it is refitted to lie on it.
    const int32_t surface = append_gap_psurface(&block_, 2, 1, 3, 2,
                                                {{0, 0, 0}, {0.5, 0, 0.2}, {1, 0, 0}, {0, 1, 0}, {0.5, 1, 0.2}, {1, 1, 0}});
    TestSolid s = line_edge(surface, {0, 0.5, 0}, {1, 0.5, 0});
    ASSERT_EQ(refit_edge_curve_to_intersection(block_.gco_data, 1e-4, tables_.edges[0], tables_.vertices,
                                               tables_.vertex_count),
              0);
    const int32_t curve = s.curves[0];
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_PCURVE);
    double mid[3];
    const double half = 0.5;
    double a = 0, b = 0;
    ASSERT_EQ(get_gco_curve_extents(block_.gco_data, curve, &a, &b), 0);
    // The parameter range of the refitted curve is not fixed in advance, so the middle is taken
    // from its extents. The bump is symmetric, so that is where the height is near 0.1.
    const double t = a + half * (b - a);
    ASSERT_EQ(eval_gco_curve(block_.gco_data, curve, 1, &t, 0, mid), 0);
    EXPECT_NEAR(mid[2], 0.1, 1e-3);
}

// Side 3 is v = 0. Each edge end lying on a corner of the side sets one bit: an edge over the
// whole side gives 1 + 2 = 3, and one starting halfway reaches only the corner at x = 1 and gives
// 2.
TEST_F(EdgeFixups, EdgeAlongAWholeSideSetsBothEndFlags) {
    const int32_t surface = unit_square_psurface();
    line_edge(surface, {0, 0, 0}, {1, 0, 0});
    int32_t flags = 0;
    ASSERT_EQ(edge_boundary_end_flags(block_.gco_data, surface, 3, tables_.edges[0], &flags), 0);
    EXPECT_EQ(flags, 3);
    free_gap_tables(&tables_);
    line_edge(surface, {0.5, 0, 0}, {1, 0, 0});
    ASSERT_EQ(edge_boundary_end_flags(block_.gco_data, surface, 3, tables_.edges[0], &flags), 0);
    EXPECT_EQ(flags, 2);
    // 7 names no side of the net.
    EXPECT_EQ(edge_boundary_end_flags(block_.gco_data, surface, 7, tables_.edges[0], &flags), -1);
}

TEST_F(EdgeFixups, BoundaryCurveReplacesTheEdgeCurveRunningItsWay) {
    const int32_t surface = unit_square_psurface();
    // The edge runs from x = 1 to x = 0, against the direction of the side v = 0, and lies 0.001
    // off it.
    TestSolid s = line_edge(surface, {1, 0.001, 0}, {0, 0.001, 0});
    ASSERT_EQ(set_edge_curve_from_psurf_boundary(block_.gco_data, surface, 3, tables_.edges[0]), 0);
    ASSERT_EQ(slot_entity_type(block_.gco_data, s.curves[0]), GCO_PCURVE);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, s.curves[0], ends), 0);
    // The side's points must be taken in reverse, so that the curve still starts at the edge's
    // start, and y drops to exactly the side's 0.
    EXPECT_NEAR(ends[0], 1.0, 1e-12);
    EXPECT_NEAR(ends[1], 0.0, 1e-12);
    EXPECT_NEAR(ends[3], 0.0, 1e-12);
}

TEST_F(EdgeFixups, OppositeBoundariesTakeTheOtherNetsPointsReversed) {
    // P's side v = 0 runs (0,0) to (3,0); Q's side v = 1 runs (3,0) to (0,0).
    const int32_t p = append_gap_psurface(&block_, 3, 1, 4, 2,
                                          {{0, 0, 0}, {1, 0, 0.1}, {2, 0, 0.2}, {3, 0, 0},
                                           {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
    const int32_t q = append_gap_psurface(&block_, 3, 1, 4, 2,
                                          {{3, -1, 0}, {2, -1, 0}, {1, -1, 0}, {0, -1, 0},
                                           {3, 0, 0}, {2, 0, -0.3}, {1, 0, 0.3}, {0, 0, 0}});
    // P's inner points have z 0.1 and 0.2, Q's -0.3 and 0.3. Because the sides run opposite ways,
    // Q's point 1 takes P's point 2, (2, 0, 0.2), and Q's point 2 takes P's point 1, (1, 0, 0.1).
    ASSERT_EQ(unify_psurf_boundaries(block_.gco_data, p, 3, q, 4), 0);
    const gco_psurface* Q = object<gco_psurface>(block_, q);
    EXPECT_DOUBLE_EQ(Q->rows[1][4 * 1 + 0], 2.0);
    EXPECT_DOUBLE_EQ(Q->rows[1][4 * 1 + 2], 0.2);
    EXPECT_DOUBLE_EQ(Q->rows[1][4 * 2 + 0], 1.0);
    EXPECT_DOUBLE_EQ(Q->rows[1][4 * 2 + 2], 0.1);
    // Sides that do not share their corners are refused.
    EXPECT_EQ(unify_psurf_boundaries(block_.gco_data, p, 4, q, 3), -1);
}

TEST_F(EdgeFixups, VertexAlreadyOnThePsurfaceLeavesItUnrotated) {
    const int32_t surface = unit_square_psurface();
    line_edge(surface, {0.2, 0.2, 0}, {0.7, 0.2, 0});
    const gco_psurface* s = object<gco_psurface>(block_, surface);
    // Four points of four doubles stand one after another from rows[0], so 16 values hold the
    // whole net, and equality below means that no bit of it moved.
    const std::vector<double> before(s->rows[0], s->rows[0] + 16);
    const int32_t list[1] = {tables_.edges[0].start_vertex_row};
    fix_vertex_multi_surface(block_.gco_data, tables_.faces, tables_.face_count, 0, 1, 0, list, tables_.vertices,
                             tables_.vertex_count);
    EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 16), before);
    // Off the surface: the net turns about its far corner through the vertex.
    vertex(tables_.vertices[list[0]].vertex)->org[2] = 0.05;
    fix_vertex_multi_surface(block_.gco_data, tables_.faces, tables_.face_count, 0, 1, 0, list, tables_.vertices,
                             tables_.vertex_count);
    double rec[9], uv[2] = {0, 0};
    ASSERT_EQ(project_point_to_gco_surface(vertex(tables_.vertices[list[0]].vertex)->org, block_.gco_data, surface,
                                           1e-10, 0, 0, rec, uv),
              0);
    // The vertex is projected onto the turned surface. Getting its own height 0.05 back shows that
    // the surface now passes through it.
    EXPECT_NEAR(rec[2], 0.05, 1e-8);
}

TEST_F(EdgeFixups, APsurfaceGoesFirstOfASharpPair) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t surface = unit_square_psurface();
    edge_gap_row row;
    row.form_a = 3;
    row.form_b = 1;
    // The pair is handed over with the plane first. form_a belongs to the first argument and
    // form_b to the second, so the psurface is the one with side form 1.
    int32_t first = plane, second = surface;
    order_psurf_pair_by_coverage(block_.gco_data, row, &first, &second);
    EXPECT_EQ(first, surface);
    EXPECT_EQ(second, plane);
    row.form_b = 0;
    // The variables are passed crosswise, so the plane is again the first argument, now with form
    // 0 for the psurface. first still holding the psurface means that the pair was not exchanged.
    order_psurf_pair_by_coverage(block_.gco_data, row, &second, &first);
    EXPECT_EQ(first, surface);
}

// Sets up a vertex where a smooth edge (continuity 0) meets a sharp one (continuity 2), with rows
// filled in by hand and no gap tables. build must run before the fix, and dir decides whether the
// smooth curve can reach the far surface.
class SmoothSharpVertex : public EdgeFixups {
protected:
    // Surface S1 z = 0, S2 x = 1; the smooth edge's curve from (0, 0, 0)
    // along dir; the vertex at (0.9, 0.05, 0.01).
    void build(const GapPoint& dir) {
        s1_ = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        s2_ = append_gap_plane(&block_, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        // This plane, y = 0, is only the smooth edge's second surface.
        const int32_t x = append_gap_plane(&block_, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
        // Only x and y of dir are used, doubled in length, so the curve stays in the plane z = 0.
        smooth_ = append_edge_solid(&block_, s1_, x, append_gap_line(&block_, {0, 0, 0}, {2 * dir[0], 2 * dir[1], 0}));
        sharp_ = append_edge_solid(&block_, s1_, s2_, append_gap_line(&block_, {1, -1, 0}, {1, 1, 0}));
        edges_[0].edge = smooth_.edges[0];
        edges_[0].surface_a = s1_;
        edges_[0].surface_b = x;
        edges_[0].continuity = 0;
        edges_[1].edge = sharp_.edges[0];
        edges_[1].surface_a = s1_;
        edges_[1].surface_b = s2_;
        edges_[1].continuity = 2;
        row_.vertex = smooth_.vertices[0];
        // Two edges with two surfaces each give three distinct ones, because S1 belongs to both.
        row_.surface_count = 3;
        row_.slots = 2;
        // The row points at an array owned by the fixture, which is why the tests clear the
        // pointer once they are done.
        row_.edge_rows = edge_row_ids_;
        gco_vertex* v = vertex(row_.vertex);
        v->org[0] = 0.9;
        v->org[1] = 0.05;
        v->org[2] = 0.01;
    }
    int32_t s1_ = 0, s2_ = 0;
    TestSolid smooth_, sharp_;
    edge_gap_row edges_[2];
    int32_t edge_row_ids_[2] = {0, 1};
    vertex_gap_row row_;
};

// The smooth curve runs along x and crosses the plane x = 1 at (1, 0, 0), so the vertex can be
// moved there from (0.9, 0.05, 0.01).
TEST_F(SmoothSharpVertex, CurveAcrossTheFarSurfaceConverges) {
    build({1, 0, 0});
    ASSERT_EQ(fix_vertex_org2(block_.gco_data, 0, &row_, 1, edges_, 2, 1e-4), 0);
    const double* v = vertex(row_.vertex)->org;
    EXPECT_NEAR(v[0], 1.0, 1e-12);
    EXPECT_NEAR(v[2], 0.0, 1e-12);
    row_.edge_rows = nullptr;
}

// The smooth curve runs along y at x = 0, parallel to the plane x = 1. They do not cross, and the
// vertex must keep its coordinates.
TEST_F(SmoothSharpVertex, CurveAlongTheFarSurfaceFailsAtOnce) {
    build({0, 1, 0});
    EXPECT_EQ(fix_vertex_org2(block_.gco_data, 0, &row_, 1, edges_, 2, 1e-4), -1);
    const double* v = vertex(row_.vertex)->org;
    EXPECT_DOUBLE_EQ(v[0], 0.9);
    EXPECT_DOUBLE_EQ(v[2], 0.01);
    row_.edge_rows = nullptr;
}

}  // namespace edge_fixups_tests
