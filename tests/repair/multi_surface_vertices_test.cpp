// Multi-surface vertices: a pyramid apex of four surfaces defined by three
// of them, the fourth (a psurface) rotated through it; planes only are left
// to the later vertex fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/run_options.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "repair/gap_rows.h"
#include "repair/solid_fix_rig.h"
#include "repair/multi_surface_vertices.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"
#include "support/vertex_fix_solids.h"

namespace multi_surface_vertex_tests {

// Runs the multi-surface vertex fix on a square pyramid whose apex, nominally at (1, 1, 1), lies
// on four side surfaces. A test appends the solid to the rig's block, shifts the apex if it needs
// to, calls build() and then hands the rig's tables to the fix. The outcome is read from the apex
// coordinates and, where the path taken matters, from the text in the progress file, so
// debug_log() comes before the fix in those tests.
class MultiSurfaceVertices : public SolidFixRig {
protected:
    MultiSurfaceVertices() : SolidFixRig("msv_") {}
    // Reads the rig's fields at the moment of the call, so call it after build() and after any
    // change to the counts in tables_.
    multi_surface_tables tables() {
        multi_surface_tables t;
        t.vertices = tables_.vertices;
        t.vertex_count = tables_.vertex_count;
        t.edges = tables_.edges;
        t.edge_count = tables_.edge_count;
        t.faces = tables_.faces;
        t.face_count = tables_.face_count;
        return t;
    }
    // Straight distance from P to its projection, whose point is rec[0..2]. A failed projection is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    double surface_distance(int32_t surface, const double P[3]) {
        double rec[9], uv[2] = {0, 0};
        EXPECT_EQ(project_point_to_gco_surface(P, block_.gco_data, surface, 1e-12, 0, 0, rec, uv), 0);
        return std::sqrt((rec[0] - P[0]) * (rec[0] - P[0]) + (rec[1] - P[1]) * (rec[1] - P[1]) +
                         (rec[2] - P[2]) * (rec[2] - P[2]));
    }

};

// The apex shifts below are multiples of this tolerance: 0.5 stays within it, 2 and 3 go beyond.
constexpr double kEps = 1e-3;

TEST_F(MultiSurfaceVertices, ApexWithinTheToleranceIsNotPlanned) {
    const TestSolid p = append_square_pyramid(&block_);
    const int32_t apex = p.vertices[4];
    // A shift of 0.0005 cannot take the apex farther than 0.0005 from any plane through its old
    // position, which is under the 0.001 tolerance.
    vertex(apex)->org[0] += 0.5 * kEps;
    build(p.solid);
    debug_log();
    EXPECT_EQ(fix_multi_surface_vertices(block_.gco_data, kEps, tables()), 0);
    EXPECT_EQ(progress_.written().find("surfs case processed"), std::string::npos);
    EXPECT_DOUBLE_EQ(vertex(apex)->org[0], 1 + 0.5 * kEps);
}

TEST_F(MultiSurfaceVertices, ApexOfFourPlanesIsProcessedButNoSurfaceCanMove) {
    const TestSolid p = append_square_pyramid(&block_);
    const int32_t apex = p.vertices[4];
    vertex(apex)->org[0] += 3 * kEps;
    build(p.solid);
    debug_log();
    // The return value is 0 whether or not a vertex moves, so the log line and the unchanged
    // coordinate tell this case apart.
    EXPECT_EQ(fix_multi_surface_vertices(block_.gco_data, kEps, tables()), 0);
    EXPECT_NE(progress_.written().find("Vertex " + std::to_string(apex) + " fix for ninter 4 in 4 surfs case processed\n"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(vertex(apex)->org[0], 1 + 3 * kEps);
}

TEST_F(MultiSurfaceVertices, ApexMovesOntoThreePlanesAndTheFreePsurfaceIsRotatedThroughIt) {
    const TestSolid p = append_square_pyramid(&block_, true, 0.004);
    const int32_t apex = p.vertices[4];
    vertex(apex)->org[1] += 2 * kEps;
    build(p.solid);
    const int32_t front = p.surfaces[1];
    const double before = surface_distance(front, vertex(apex)->org);
    // Without a starting gap above the tolerance, the small distance checked at the end would not
    // show that the surface was rotated.
    ASSERT_GT(before, kEps);
    debug_log();
    EXPECT_EQ(fix_multi_surface_vertices(block_.gco_data, kEps, tables()), 0);
    const std::string text = progress_.written();
    EXPECT_NE(text.find("Vertex " + std::to_string(apex) + " fix for ninter 4 in 4 surfs case processed\n"),
              std::string::npos);
    // Matched only up to the surface list, so the test does not depend on which surfaces are named
    // or in what order.
    EXPECT_NE(text.find("Vertex " + std::to_string(apex) + " fixed thro surfaces"), std::string::npos);
    EXPECT_NE(text.find("Surface " + std::to_string(front) + " rotate through vertex " + std::to_string(apex) + " \n"),
              std::string::npos);
    // The three side planes meet at (1, 1, 1).
    EXPECT_NEAR(vertex(apex)->org[0], 1, 1e-9);
    EXPECT_NEAR(vertex(apex)->org[1], 1, 1e-9);
    EXPECT_NEAR(vertex(apex)->org[2], 1, 1e-9);
    // Measured against the changed surface and the moved apex together: the gap falls from over
    // 1e-3 to under 1e-6.
    EXPECT_LT(surface_distance(front, vertex(apex)->org), 1e-6);
}

TEST_F(MultiSurfaceVertices, BrokenRowsAndEmptyTablesAreSkipped) {
    const TestSolid p = append_square_pyramid(&block_, true, 0.004);
    build(p.solid);
    for (int32_t r = 0; r < tables_.vertex_count; ++r) {
        tables_.vertices[r].surface_count = 40;  // more surfaces than edges
        for (int32_t i = 0; i < tables_.vertices[r].slots; ++i) {
            // Starts at the first index past the end: with 8 edge rows the slots get 8, 9, 10 and
            // so on.
            tables_.vertices[r].edge_rows[i] = tables_.edge_count + i;  // outside the table
            // A thousand times the tolerance, so the rows cannot be passed over merely for being
            // close enough.
            tables_.vertices[r].distances[i] = 1;
        }
    }
    EXPECT_EQ(fix_multi_surface_vertices(block_.gco_data, kEps, tables()), 0);
    multi_surface_tables none;
    EXPECT_EQ(fix_multi_surface_vertices(block_.gco_data, kEps, none), 0);
    multi_surface_plan plan;
    // Planning and applying are also called directly: a plan left by broken rows must be accepted
    // by the apply step and return 0.
    EXPECT_EQ(plan_multi_surface_vertex(block_.gco_data, 0, tables(), &plan), 0);
    EXPECT_EQ(apply_multi_surface_vertex_plans(block_.gco_data, tables(), &plan), 0);
}

}  // namespace multi_surface_vertex_tests
