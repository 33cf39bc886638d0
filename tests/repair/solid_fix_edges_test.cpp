// Edge fixes of the solid fix: which edges need work, the depth-first order
// along psurface dependencies, the report of unknown edge types, and the
// curve ends trimmed to the vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/gap_rows.h"
#include "repair/solid_fix_edges.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace solid_fix_edge_tests {

// Checks which edges fix_edges works on, in what order, and what it leaves in the curves and the
// debug trace. Each test starts from the gap tables of a unit cube whose recorded gaps are
// cleared, then plants gaps, edge types or surfaces straight into the rows. It calls fix_edges
// through run(), or classify_edge_fixes to see which surface an edge would move and which it
// refers to. Results are read from the return value, the records, the geometry in the block and
// the trace text, which needs debug_log() before the run.
class SolidFixEdges : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_info_ = run_options.info;
        saved_debug_ = run_options.debug;
        saved_errors_ = run_options.errors;
        run_options.units = 1.0;
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_, 1.0);
        // Results of -1 and -2 are accepted as well; only a lower one stops the test.
        ASSERT_GE(build_gap_tables(&block_, cube_.solid, &tables_), -2);
        // With every gap at zero, an edge exceeds the tolerance only where a test says so.
        for (int32_t e = 0; e < tables_.edge_count; ++e) {
            tables_.edges[e].gap_a = tables_.edges[e].gap_b = tables_.edges[e].surface_gap = 0;
        }
    }
    // GoogleTest calls this even when an assertion in SetUp has failed, so the options are saved
    // first there and the block and tables start out value-initialised. The debug switch is set to
    // 0, not put back to an earlier value.
    void TearDown() override {
        free_gap_tables(&tables_);
        progress_.close();
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.info = saved_info_;
        run_options.debug = saved_debug_;
        run_options.errors = saved_errors_;
        fix_solid_debug = 0;
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test runs on and then fails on its
    // trace checks.
    void debug_log() {
        run_options.info = 1;
        run_options.debug = 1;
        run_options.errors = 1;
        fix_solid_debug = 1;
        ASSERT_TRUE(progress_.open("sfe_"));
    }
    int run() {
        return fix_edges(block_.gco_data, kEps, tables_.edge_count, tables_.vertices, tables_.vertex_count,
                         tables_.edges);
    }
    // Goes from row to edge to curve without checking the type, so it holds only while the edge's
    // curve is a string.
    gco_string* string_of(int32_t edge_row) {
        const gco_edge* e = static_cast<gco_edge*>(block_.gco_data[tables_.edges[edge_row].edge].entity);
        return static_cast<gco_string*>(block_.gco_data[e->curvid].entity);
    }
    gco_vertex* vertex_of_row(int32_t r) {
        return static_cast<gco_vertex*>(block_.gco_data[tables_.vertices[r].vertex].entity);
    }
    // A flat patch over the unit square in z = 0, with the first two points along x. Each call
    // appends a new entity, so two patches with the same shape still have different ids.
    int32_t unit_psurface() {
        return append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    }
    static constexpr double kEps = 1e-3;

    double saved_units_ = 1.0;
    int saved_info_ = 0, saved_debug_ = 0, saved_errors_ = 0;
    gco_block block_{};
    TestSolid cube_;
    gap_tables tables_{};
    TestProgressFile progress_;
};

TEST_F(SolidFixEdges, EdgesWithinTheToleranceAreNotTouched) {
    debug_log();
    std::vector<double> before;
    for (int32_t e = 0; e < tables_.edge_count; ++e)
        for (int k = 0; k < 3; ++k) before.push_back(string_of(e)->sections[0].points[k]);
    // Exact equality is meant below: even a change within the tolerance would count as touching
    // the curve.
    EXPECT_EQ(run(), 0);
    size_t n = 0;
    for (int32_t e = 0; e < tables_.edge_count; ++e)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(string_of(e)->sections[0].points[k], before[n++]);
    EXPECT_EQ(progress_.written().find("not built yet"), std::string::npos);
}

TEST_F(SolidFixEdges, SharpEdgeWithOnlyASurfaceGapIsNotFixed) {
    ASSERT_EQ(tables_.edges[0].continuity, 2);
    // 0.01 against a tolerance of 0.001, while gap_a and gap_b stay 0.
    tables_.edges[0].surface_gap = 10 * kEps;
    debug_log();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(progress_.written().find("fix_edge_type2 edge gco_id"), std::string::npos);
    // The same gap on a tangent edge is handed to the tangent-edge fix.
    tables_.edges[0].continuity = 0;
    run();
    // The space after the id keeps edge 12, say, from matching a search for edge 1.
    EXPECT_NE(progress_.written().find("fix_edge_type0 edge gco_id " + std::to_string(tables_.edges[0].edge) + " "),
              std::string::npos);
}

TEST_F(SolidFixEdges, EdgeOfTypeFourIsReportedAndStillGetsItsCurveEndsAdjusted) {
    edge_gap_row& row = tables_.edges[0];
    row.continuity = 4;
    row.gap_a = 10 * kEps;
    gco_vertex* end = vertex_of_row(row.end_vertex_row);
    gco_vertex* start = vertex_of_row(row.start_vertex_row);
    // The vertex moves by 0.0005, half the tolerance, so it no longer meets its curve end exactly
    // and the trimming has something to correct.
    end->org[2] += 0.5 * kEps;
    debug_log();
    EXPECT_EQ(run(), 0);
    EXPECT_NE(progress_.written().find("fix edge type 4 required\n"), std::string::npos);
    const gco_string* s = string_of(0);
    const gco_string_section& last = s->sections[s->num_sections - 1];
    // Points are packed as x, y, z, so the last of n points starts at index 3 * (n - 1).
    const double* q = last.points + 3 * (last.num_points - 1);
    const double* p = s->sections[0].points;
    // The string runs from one vertex to the other, whichever way.
    const bool forward = std::fabs(p[0] - start->org[0]) + std::fabs(p[1] - start->org[1]) +
                             std::fabs(p[2] - start->org[2]) <
                         1e-12;
    const gco_vertex* at_end = forward ? end : start;
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(q[k], at_end->org[k]);
    // Whichever end of the string meets the moved vertex must have taken over its new z.
    EXPECT_DOUBLE_EQ(forward ? q[2] : p[2], end->org[2]);
}

TEST_F(SolidFixEdges, EdgeMovingAPsurfaceIsFixedBeforeTheEdgeThatRefersToIt) {
    const int32_t S = unit_psurface();
    // Row 0 refers to S (one surface); row 1 runs along a side of S and
    // moves it.
    tables_.edges[0].continuity = 5;
    tables_.edges[0].surface_a = S;
    tables_.edges[0].surface_b = -1;
    // Both rows exceed the tolerance, and the referring edge comes first in the table, so plain
    // table order would fail the comparison at the end.
    tables_.edges[0].gap_a = 10 * kEps;
    tables_.edges[1].continuity = 0;
    tables_.edges[1].surface_a = S;
    tables_.edges[1].form_a = 1;
    tables_.edges[1].gap_a = 10 * kEps;
    // One record for each edge row, indexed like the table.
    std::vector<edge_fix_record> records(tables_.edge_count);
    classify_edge_fixes(block_.gco_data, tables_.edge_count, tables_.edges, records.data());
    EXPECT_EQ(records[1].move, S);
    EXPECT_EQ(records[0].move, -1);
    EXPECT_EQ(records[0].reference[0], S);
    debug_log();
    // The run reports -1 here, yet the trace must show that both fixes were started.
    EXPECT_EQ(run(), -1);
    const std::string text = progress_.written();
    const size_t first = text.find("fix_edge_type0 edge gco_id " + std::to_string(tables_.edges[1].edge) + " ");
    const size_t second = text.find("fix_edge_type5 edge gco_id " + std::to_string(tables_.edges[0].edge));
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
}

// From row 0 the reference to T leads to row 1, whose reference to S leads back to row 0. The
// search must end there instead of going round for ever.
TEST_F(SolidFixEdges, DependencyCycleStopsAtTheEdgeOnThePath) {
    const int32_t S = unit_psurface(), T = unit_psurface();
    // Row 0 moves S and refers to T, row 1 moves T and refers to S.
    tables_.edges[0].surface_a = S;
    tables_.edges[0].form_a = 2;
    tables_.edges[0].surface_b = T;
    tables_.edges[0].form_b = 0;
    tables_.edges[0].continuity = 3;
    tables_.edges[1].surface_a = T;
    tables_.edges[1].form_a = 3;
    tables_.edges[1].surface_b = S;
    tables_.edges[1].form_b = 0;
    tables_.edges[1].continuity = 3;
    tables_.edges[0].gap_a = tables_.edges[1].gap_a = 10 * kEps;
    debug_log();
    run();
    const std::string text = progress_.written();
    // Each edge of the cycle is fixed exactly once.
    for (int r = 0; r < 2; ++r) {
        const std::string line = "fix_edge_type3 edge gco_id " + std::to_string(tables_.edges[r].edge) + " ";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos);
        // Searching on from just past the first hit finds a second fix of the same edge.
        EXPECT_EQ(text.find(line, at + 1), std::string::npos);
    }
}

TEST_F(SolidFixEdges, SharpEdgeBetweenTwoPsurfaceSidesMovesTheOneItCoversMore) {
    // S spans x in [0, 1] along its side v = 0; T spans [0, 2] along its
    // side v = 0: the cube's edge from (0, 0, 0) to (1, 0, 0) covers all of
    // S's side and half of T's.
    const int32_t S = unit_psurface();
    const int32_t T = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}});
    int32_t row = -1;
    for (int32_t e = 0; e < tables_.edge_count && row < 0; ++e) {
        const gco_vertex* a = vertex_of_row(tables_.edges[e].start_vertex_row);
        const gco_vertex* b = vertex_of_row(tables_.edges[e].end_vertex_row);
        // Both ends on the x axis single out one edge of the cube.
        if (a->org[1] == 0 && a->org[2] == 0 && b->org[1] == 0 && b->org[2] == 0) row = e;
    }
    ASSERT_GE(row, 0);
    edge_gap_row& r = tables_.edges[row];
    r.continuity = 2;
    // T is put first, so picking S must come from the coverage, 1/1 against 1/2, and not from the
    // order of the surfaces.
    r.surface_a = T;
    r.form_a = 3;
    r.surface_b = S;
    r.form_b = 3;
    std::vector<edge_fix_record> records(tables_.edge_count);
    classify_edge_fixes(block_.gco_data, tables_.edge_count, tables_.edges, records.data());
    EXPECT_EQ(records[row].move, S);
    EXPECT_EQ(records[row].reference[0], T);
    // A sharp edge along one psurface side only moves that psurface.
    r.form_a = 0;
    classify_edge_fixes(block_.gco_data, tables_.edge_count, tables_.edges, records.data());
    EXPECT_EQ(records[row].move, S);
    EXPECT_EQ(records[row].reference[0], T);
    // Unknown types get an empty record.
    r.continuity = 4;
    classify_edge_fixes(block_.gco_data, tables_.edge_count, tables_.edges, records.data());
    // The records still hold S and T from the call before, so these checks also show that old
    // entries are overwritten.
    EXPECT_EQ(records[row].move, -1);
    EXPECT_EQ(records[row].reference[0], -1);
    EXPECT_EQ(records[row].reference[1], -1);
}

TEST_F(SolidFixEdges, BrokenRowsFailTheEdgeAndNothingElse) {
    tables_.edges[0].gap_a = 10 * kEps;
    tables_.edges[0].continuity = 4;
    // Five past the count is outside the vertex table, so the row must be checked before it is
    // used as an index.
    tables_.edges[0].start_vertex_row = tables_.vertex_count + 5;
    tables_.edges[0].edge = cube_.faces[0];  // no edge in that slot
    EXPECT_EQ(run(), -1);
    // With no edges, null tables are accepted and the result is 0.
    EXPECT_EQ(fix_edges(block_.gco_data, kEps, 0, nullptr, 0, nullptr), 0);
}

}  // namespace solid_fix_edge_tests
