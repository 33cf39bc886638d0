// Vertex fixes by surface count: cube corners on three planes, a pyramid
// apex on four, two-surface vertices, and rows that do not hold together.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "repair/gap_rows.h"
#include "repair/solid_fix_rig.h"
#include "repair/vertex_surface_count_fixes.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"
#include "support/vertex_fix_solids.h"

namespace vertex_count_fix_tests {

// Each test appends a solid to block_, calls build() to fill tables_ from it, and then runs a fix
// on rows(). Vertices displaced before build() are seen by the tables; ones displaced afterwards
// are not, and some tests rely on that.
class VertexCountFixes : public SolidFixRig {
protected:
    VertexCountFixes() : SolidFixRig("vcount_") {}
    // The result points into tables_ rather than copying it, so edits a test makes to a row reach
    // the fix, and the states a fix writes can be read back from tables_. Call it again after
    // every build().
    vertex_fix_rows rows() {
        vertex_fix_rows r;
        r.vertices = tables_.vertices;
        r.vertex_count = tables_.vertex_count;
        r.edges = tables_.edges;
        r.edge_count = tables_.edge_count;
        return r;
    }
    int32_t row_of(int32_t vertex_id) {
        for (int32_t r = 0; r < tables_.vertex_count; ++r)
            if (tables_.vertices[r].vertex == vertex_id) return r;
        // Tests check for -1 before using the result as an index.
        return -1;
    }
    // Sum and maximum of the distances of the vertex of row r to its surfaces.
    void distances(int32_t r, double* sum, double* maximum) {
        // The distances are measured afresh from the vertex's present position, not taken from the
        // row's stored ones, so calls before and after a fix can be compared.
        const vertex_gap_row& v = tables_.vertices[r];
        *sum = 0;
        *maximum = 0;
        for (int32_t s = 0; s < v.surface_count; ++s) {
            double rec[9], uv[2] = {0, 0};
            // A failed ASSERT leaves only this helper, not the test that called it. The first
            // three values of rec are the foot point on the surface.
            ASSERT_EQ(project_point_to_gco_surface(vertex(v.vertex)->org, block_.gco_data, v.surfaces[s], 1e-12, 0,
                                                   0, rec, uv),
                      0);
            const double d = std::sqrt((rec[0] - vertex(v.vertex)->org[0]) * (rec[0] - vertex(v.vertex)->org[0]) +
                                       (rec[1] - vertex(v.vertex)->org[1]) * (rec[1] - vertex(v.vertex)->org[1]) +
                                       (rec[2] - vertex(v.vertex)->org[2]) * (rec[2] - vertex(v.vertex)->org[2]));
            *sum += d;
            *maximum = std::max(*maximum, d);
        }
    }

};

// The tolerance passed to the fixes; the tests state most displacements as multiples of it.
constexpr double kEps = 1e-3;

TEST_F(VertexCountFixes, CornerWithinATenthOfTheToleranceIsNotTouched) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int32_t corner = cube.vertices[7];
    vertex(corner)->org[0] += 0.05 * kEps;
    build(cube.solid);
    const int32_t r = row_of(corner);
    ASSERT_GE(r, 0);
    // Closeness 1 stands for a vertex near enough to be left alone: 0.05 of the tolerance is below
    // the limit of a tenth. The next test gets 2 for half a tolerance.
    EXPECT_EQ(vertex_row_closeness(tables_.vertices[r], kEps), 1);
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    // Compared with the displaced value, not with 1, since the vertex must keep its small error.
    EXPECT_DOUBLE_EQ(vertex(corner)->org[0], 1 + 0.05 * kEps);
}

TEST_F(VertexCountFixes, CornerHalfAToleranceOffMovesOntoTheIntersectionWhenThatIsCloser) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int32_t corner = cube.vertices[7];
    // Only the plane x = 1 is missed, by 0.0005; the planes of y and z still hold. The common
    // point of the three has distance 0 from each, so moving there is a gain.
    vertex(corner)->org[0] += 0.5 * kEps;
    build(cube.solid);
    const int32_t r = row_of(corner);
    ASSERT_EQ(vertex_row_closeness(tables_.vertices[r], kEps), 2);
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    EXPECT_NEAR(vertex(corner)->org[0], 1, 1e-9);
    EXPECT_NEAR(vertex(corner)->org[1], 1, 1e-9);
    EXPECT_NEAR(vertex(corner)->org[2], 1, 1e-9);
}

TEST_F(VertexCountFixes, KeptIfCloserLeavesAVertexWhoseRowClaimsItIsAlreadyCloser) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int32_t corner = cube.vertices[7];
    vertex(corner)->org[0] += 0.5 * kEps;
    build(cube.solid);
    const int32_t r = row_of(corner);
    // Row distances of 0 but one (0.2 eps) within eps: the intersection,
    // at distance 0 from all, gains 0.2 eps and moves.
    for (int s = 0; s < 3; ++s) tables_.vertices[r].distances[s] = 0;
    tables_.vertices[r].distances[0] = 0.2 * kEps;
    EXPECT_EQ(refine_vertex_three_surfaces(block_.gco_data, r, rows(), kEps), 0);
    EXPECT_NEAR(vertex(corner)->org[0], 1, 1e-9);
    // All old distances 0: no gain, the vertex stays where it is.
    vertex(corner)->org[0] = 1 + 0.5 * kEps;
    // The vertex really is 0.0005 off its plane here, but the row says 0. That it stays shows that
    // the old distances come from the row and are not measured again.
    tables_.vertices[r].distances[0] = 0;
    EXPECT_EQ(refine_vertex_three_surfaces(block_.gco_data, r, rows(), kEps), 0);
    EXPECT_DOUBLE_EQ(vertex(corner)->org[0], 1 + 0.5 * kEps);
}

TEST_F(VertexCountFixes, CornerFarOffMovesOntoItsThreePlanes) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int32_t corner = cube.vertices[7];
    // Both displacements, 0.005 and 0.003, are beyond the tolerance, so this corner belongs to
    // neither of the two closeness cases tested above.
    vertex(corner)->org[0] += 5 * kEps;
    vertex(corner)->org[2] -= 3 * kEps;
    build(cube.solid);
    // Has to come before the fix, whose messages are read back from the progress file below.
    debug_log();
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    EXPECT_NEAR(vertex(corner)->org[0], 1, 1e-9);
    EXPECT_NEAR(vertex(corner)->org[2], 1, 1e-9);
    EXPECT_NE(progress_.written().find("fix_vertex_org3 vertex " + std::to_string(corner) + " intersect\n"),
              std::string::npos);
}

// Four planes through one point overdetermine it, but those of an undisturbed pyramid agree at (1,
// 1, 1), so averaging can still recover the apex.
TEST_F(VertexCountFixes, FourSurfacesWithFourSharpEdgesAreReportedAndAveraged) {
    const TestSolid p = append_square_pyramid(&block_);
    const int32_t apex = p.vertices[4];
    vertex(apex)->org[0] += 4 * kEps;
    vertex(apex)->org[2] += 2 * kEps;
    build(p.solid);
    const int32_t r = row_of(apex);
    ASSERT_EQ(tables_.vertices[r].surface_count, 4);
    debug_log();
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    const std::string text = progress_.written();
    // The number after ninter follows the count of sharp edges at the vertex: 4 here, and 1 in the
    // next test, where three edges are marked smooth.
    EXPECT_NE(text.find("Vertex " + std::to_string(apex) + " fix for ninter 4 in 4 surfs case required\n"),
              std::string::npos);
    EXPECT_NE(text.find("fix_vertex_org5 vertex " + std::to_string(apex) + " initial fix\n"), std::string::npos);
    // The bound is 1e-7 here, wider than the 1e-9 used where three planes are intersected
    // directly.
    EXPECT_NEAR(vertex(apex)->org[0], 1, 1e-7);
    EXPECT_NEAR(vertex(apex)->org[1], 1, 1e-7);
    EXPECT_NEAR(vertex(apex)->org[2], 1, 1e-7);
}

TEST_F(VertexCountFixes, FourSurfacesWithOneSharpEdgeAreReportedAndAveragedCloser) {
    const TestSolid p = append_square_pyramid(&block_);
    const int32_t apex = p.vertices[4];
    vertex(apex)->org[0] += 4 * kEps;
    vertex(apex)->org[2] += 2 * kEps;
    build(p.solid);
    const int32_t r = row_of(apex);
    // Three of the apex's edges counted as smooth: one sharp edge is left.
    int smoothed = 0;
    // A continuity of 0 makes an edge count as smooth. The faces are not changed, so the vertex
    // still has four surfaces and only the choice of fix differs.
    for (int32_t i = 0; i < tables_.vertices[r].slots && smoothed < 3; ++i, ++smoothed)
        tables_.edges[tables_.vertices[r].edge_rows[i]].continuity = 0;
    double sum0, max0;
    // Must be measured before the fix, because distances() reads the vertex where it is at the
    // time of the call.
    distances(r, &sum0, &max0);
    debug_log();
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    EXPECT_NE(progress_.written().find("Vertex " + std::to_string(apex) + " fix for ninter 1 in 4 surfs case required\n"),
              std::string::npos);
    double sum1, max1;
    distances(r, &sum1, &max1);
    // With a single sharp edge the apex need not be recovered exactly; the test asks only for a
    // smaller sum of distances.
    EXPECT_LT(sum1, sum0);
}

TEST_F(VertexCountFixes, FourSurfacesWithThreeSharpEdgesMeetOnThreeOfThem) {
    const TestSolid p = append_square_pyramid(&block_);
    const int32_t apex = p.vertices[4];
    vertex(apex)->org[1] -= 3 * kEps;
    build(p.solid);
    const int32_t r = row_of(apex);
    // One edge marked smooth leaves three sharp ones, which leads to the org3a message instead of
    // the report and average of the four-edge case. Three of the planes are enough to fix the
    // apex, hence the tight 1e-9 below.
    tables_.edges[tables_.vertices[r].edge_rows[3]].continuity = 0;
    debug_log();
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    EXPECT_NE(progress_.written().find("fix_vertex_org3a vertex " + std::to_string(apex) + " fixed\n"),
              std::string::npos);
    EXPECT_NEAR(vertex(apex)->org[0], 1, 1e-9);
    EXPECT_NEAR(vertex(apex)->org[1], 1, 1e-9);
    EXPECT_NEAR(vertex(apex)->org[2], 1, 1e-9);
}

TEST_F(VertexCountFixes, CheckedOrg2NeverLeavesAVertexFartherFromItsSurfaces) {
    // The fixed seed makes the displacements repeat from run to run, so a failing trial number can
    // be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-3 * kEps, 3 * kEps);
    // The corner is chosen by trial % 8 and the smooth edge by trial % 3. As 8 and 3 have no
    // common factor, the 24 trials cover every pair of corner and edge slot exactly once.
    for (int trial = 0; trial < 24; ++trial) {
        // Each trial starts from an empty block and fresh tables; otherwise displaced cubes of
        // earlier trials would pile up in the block.
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        block_ = make_test_block(64);
        const TestSolid cube = append_test_cube(&block_, 1.0);
        const int32_t corner = cube.vertices[trial % 8];
        for (int k = 0; k < 3; ++k) vertex(corner)->org[k] += offset(random);
        build(cube.solid);
        const int32_t r = row_of(corner);
        ASSERT_GE(r, 0);
        // One of the corner's edges counted as smooth: two sharp edges.
        tables_.edges[tables_.vertices[r].edge_rows[trial % 3]].continuity = 0;
        double sum0, max0;
        distances(r, &sum0, &max0);
        EXPECT_EQ(check_fix_vertex_org2(block_.gco_data, r, rows(), kEps), 0);
        double sum1, max1;
        distances(r, &sum1, &max1);
        // Equality is allowed because the fix may leave the vertex where it is; 1e-12 covers
        // rounding. The sum and the maximum are both checked, since a move could lower one and
        // raise the other.
        EXPECT_LE(sum1, sum0 + 1e-12) << "trial " << trial;
        EXPECT_LE(max1, max0 + 1e-12) << "trial " << trial;
    }
}

TEST_F(VertexCountFixes, TwoNearlyTangentSurfacesGiveTheProjectionOnTheAnalyticOne) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // A flat psurface through the x axis tilted by about 3 degrees.
    const double t = std::tan(3.0 * M_PI / 180.0);
    const int32_t tilted = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, t}, {1, 1, t}});
    // At y = 0.5 the tilted surface is at about z = 0.026 and the plane at 0, so the vertex at z =
    // 0.02 lies between them. Their common line, the x axis, is half a unit away.
    const int32_t curve = append_gap_line(&block_, {0.2, 0.5, 0.02}, {0.8, 0.5, 0.02});
    TestSolid s = append_edge_solid(&block_, tilted, plane, curve);
    build(s.solid);
    const int32_t r = row_of(s.vertices[0]);
    ASSERT_GE(r, 0);
    ASSERT_EQ(tables_.vertices[r].surface_count, 2);
    EXPECT_EQ(fix_vertex_two_surfaces(block_.gco_data, r, rows(), kEps), 0);
    EXPECT_NEAR(vertex(s.vertices[0])->org[0], 0.2, 1e-12);
    // An unchanged y tells the projection from an intersection: moving onto the common line would
    // have brought y to 0.
    EXPECT_NEAR(vertex(s.vertices[0])->org[1], 0.5, 1e-12);
    EXPECT_NEAR(vertex(s.vertices[0])->org[2], 0.0, 1e-12);
}

TEST_F(VertexCountFixes, TwoSurfacesAtAnAngleTakeTheirCommonLine) {
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    // The vertex starts 0.01 from the wall and 0.02 from the floor, both beyond the tolerance. The
    // surfaces are perpendicular, so their common line, the x axis, is well defined and close by.
    const int32_t curve = append_gap_line(&block_, {0.2, 0.01, 0.02}, {0.8, 0.01, 0.02});
    TestSolid s = append_edge_solid(&block_, floor, wall, curve);
    build(s.solid);
    const int32_t r = row_of(s.vertices[0]);
    ASSERT_EQ(tables_.vertices[r].surface_count, 2);
    EXPECT_EQ(fix_vertex_two_surfaces(block_.gco_data, r, rows(), kEps), 0);
    EXPECT_NEAR(vertex(s.vertices[0])->org[1], 0.0, 1e-9);
    EXPECT_NEAR(vertex(s.vertices[0])->org[2], 0.0, 1e-9);
    // Already within half the tolerance of both: nothing to do.
    vertex(s.vertices[0])->org[1] = 0.2 * kEps;
    // The result 1 means that nothing had to be done, as against 0 for the move above.
    EXPECT_EQ(fix_vertex_two_surfaces(block_.gco_data, r, rows(), kEps), 1);
    EXPECT_DOUBLE_EQ(vertex(s.vertices[0])->org[1], 0.2 * kEps);
}

TEST_F(VertexCountFixes, RowsWithMoreSurfacesThanEdgesOrBrokenListsNeverReachOutside) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int32_t corner = cube.vertices[7];
    vertex(corner)->org[0] += 5 * kEps;
    build(cube.solid);
    const int32_t r = row_of(corner);
    const double before[3] = {vertex(corner)->org[0], vertex(corner)->org[1], vertex(corner)->org[2]};
    // More surfaces claimed than the arrays hold, edge rows out of the table.
    tables_.vertices[r].surface_count = 9;
    // Edge rows are indices into tables_.edges; one is set past the end and one below zero so that
    // both bounds are tried.
    tables_.vertices[r].edge_rows[0] = tables_.edge_count + 40;
    tables_.vertices[r].edge_rows[1] = -7;
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    // A row naming no vertex and a table that is null are skipped.
    tables_.vertices[r].vertex = cube.faces[0];
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    vertex_fix_rows none;
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, none), 0);
    (void)before;
}

TEST_F(VertexCountFixes, OneSurfaceVertexOnAFaceWithoutASurfaceFailsAndStays) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t curve = append_gap_line(&block_, {0, 0, 0.01}, {1, 0, 0.01});
    // The second face gets no surface, which leaves the vertices with a single surface in their
    // rows.
    TestSolid s = append_edge_solid(&block_, plane, -1, curve);
    build(s.solid);
    const int32_t r = row_of(s.vertices[0]);
    ASSERT_EQ(tables_.vertices[r].surface_count, 1);
    EXPECT_EQ(fix_vertex_one_surface(block_.gco_data, r, rows(), kEps), 0);
    EXPECT_NEAR(vertex(s.vertices[0])->org[2], 0.0, 1e-9);
    // The face loses its surface: the projection cannot be made.
    static_cast<gco_face*>(block_.gco_data[s.faces[0]].entity)->surfid = 0;
    // The first fix has brought the vertex to z = 0, so it is displaced again to give the second
    // call something to do.
    vertex(s.vertices[0])->org[2] = 0.01;
    EXPECT_EQ(fix_vertex_one_surface(block_.gco_data, r, rows(), kEps), -1);
    // One vertex that cannot be fixed does not fail the whole pass: the call returns 0 and the
    // failure shows in the row's state, 2 here against 4 for the corner fixed in the next test.
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    EXPECT_EQ(tables_.vertices[r].state, 2);
}

TEST_F(VertexCountFixes, OpenSheetCornerMovesOntoBothSurfacesAndItsFreeEdgesFollow) {
    // An L of two faces: the floor z = 0 and the wall y = 0 meet along the
    // x axis; vertex 1 at (1, 0, 0) is a corner of the open sheet with two
    // free edges, along the floor's side x = 1 and the wall's.
    const std::vector<GapPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}};
    std::vector<GapEdge> e;
    // Pairs of indices into p. The faces below name these edges counting from 1, so edge 1, from
    // point 0 to point 1, is the one both faces share.
    const int ends[7][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 5}, {5, 4}, {4, 0}};
    for (const auto& ab : ends) e.push_back({append_gap_line(&block_, p[ab[0]], p[ab[1]]), ab[0], ab[1]});
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const TestSolid s = append_gap_solid(&block_, p, e, {{floor, {1, 2, 3, 4}}, {wall, {1, 5, 6, 7}}}, 27);
    build(s.solid);
    const int32_t corner = s.vertices[1];
    const int32_t r = row_of(corner);
    ASSERT_GE(r, 0);
    ASSERT_EQ(tables_.vertices[r].surface_count, 2);
    // The three edges are the shared one along the x axis and the two free ones.
    ASSERT_EQ(tables_.vertices[r].slots, 3);
    // Displaced after build(), so the tables describe the undisturbed corner and the curves still
    // end at (1, 0, 0).
    vertex(corner)->org[1] += 2 * kEps;
    vertex(corner)->org[2] += 3 * kEps;
    debug_log();
    EXPECT_EQ(fix_vertices_by_surface_count(block_.gco_data, kEps, rows()), 0);
    EXPECT_EQ(tables_.vertices[r].state, 4);
    EXPECT_NEAR(vertex(corner)->org[1], 0, 1e-9);
    EXPECT_NEAR(vertex(corner)->org[2], 0, 1e-9);
    EXPECT_NE(progress_.written().find("vertex_org_s2 vertex " + std::to_string(corner) + " surfs"),
              std::string::npos);
    // Each free edge's curve still starts at the corner.
    for (int k : {1, 4}) {
        double pts[6];
        ASSERT_EQ(gco_curve_end_points(block_.gco_data, s.curves[k], pts), 0);
        const double* q = pts;
        const double d0 = std::fabs(pts[0] - vertex(corner)->org[0]) + std::fabs(pts[1] - vertex(corner)->org[1]) +
                          std::fabs(pts[2] - vertex(corner)->org[2]);
        const double d1 = std::fabs(pts[3] - vertex(corner)->org[0]) + std::fabs(pts[4] - vertex(corner)->org[1]) +
                          std::fabs(pts[5] - vertex(corner)->org[2]);
        (void)q;
        // The corner may be at either end of the curve, so the nearer end counts.
        EXPECT_LT(std::min(d0, d1), 1e-7) << "edge " << k;
    }
    // Done in this pass: a second run leaves it.
    vertex(corner)->org[2] = 0.5 * kEps;
    // The new error of 0.0005 stays although the vertex is no longer on the floor, since the row
    // is already marked with state 4.
    EXPECT_EQ(vertex_org_s2(block_.gco_data, r, rows(), kEps), 0);
    EXPECT_DOUBLE_EQ(vertex(corner)->org[2], 0.5 * kEps);
}

TEST_F(VertexCountFixes, OpenCornerRowsThatAreNotCornersAreRefused) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    build(cube.solid);
    const int32_t r = row_of(cube.vertices[0]);
    // Three surfaces: not an open corner.
    EXPECT_EQ(vertex_org_s2(block_.gco_data, r, rows(), kEps), -1);
    // Two surfaces and three edges, none of them free.
    tables_.vertices[r].surface_count = 2;
    EXPECT_EQ(vertex_org_s2(block_.gco_data, r, rows(), kEps), -2);
    // The row of the cube corner now claims two surfaces, but this index lies beyond the table, so
    // the call is refused on the index itself.
    EXPECT_EQ(vertex_org_s2(block_.gco_data, tables_.vertex_count + 2, rows(), kEps), -1);
}

}  // namespace vertex_count_fix_tests
