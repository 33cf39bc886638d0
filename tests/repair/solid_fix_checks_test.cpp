// Checks of the solid fix's passes: edges measured again with psurface
// ranges widened to reach them, vertices measured against surfaces and
// curves, and zero-length edges deleted with the tables compacted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_uv_range.h"
#include "repair/gap_rows.h"
#include "repair/solid_fix_rig.h"
#include "repair/solid_fix_checks.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace solid_fix_check_tests {

// Each test appends a small model to block_, builds tables_ from it, runs a pass over those
// tables, and judges the result by the return value, the table rows, the model itself and the
// debug text. build() has to come before a pass, because the passes take their rows and counts
// from tables_. Several tests then edit an entity after build(), so that the rows exist while the
// geometry has moved away from them. debug_log() has to come before the pass whose lines are
// searched.
class SolidFixChecks : public SolidFixRig {
protected:
    SolidFixChecks() : SolidFixRig("sfc_") {}
    // Gives the number of edges that stray from a surface, or -1 when an edge cannot be evaluated.
    // The pass also rewrites the rows in tables_.edges and may widen a psurface in the block, so a
    // second call starts from what the first one left.
    int edges() { return check_edge_gaps(&block_, tables_.edge_count, kEps, tables_.edge_ids, tables_.edges); }
    int vertices() {
        return check_vertices(block_.gco_data, kEps, tables_.vertex_count, tables_.vertices, tables_.edges,
                              tables_.edge_count);
    }
    // The flat psurface of two spans in u: (u / 2, v, 0) over [0, 2] x [0, 1].
    int32_t two_span_psurface() {
        // Six points with u running fastest: x is 0, 0.5, 1 at u = 0, 1, 2, which gives u = 2x.
        // Every overshoot in x therefore doubles in u, and 1 % of the u range is 0.02 in u or 0.01
        // in x.
        return append_gap_psurface(&block_, 1, 1, 3, 2,
                                   {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 1, 0}, {1, 1, 0}});
    }
    // The order is u min, v min, u max, v max, so the two u bounds are entries 0 and 2.
    std::vector<double> range(int32_t surface) {
        double r[4] = {0, 0, 0, 0};
        get_surface_uv_range(block_.gco_data, surface, r);
        return {r[0], r[1], r[2], r[3]};
    }
    // A unit cube whose edge from corner 0 to corner 1 is split at x = at:
    // vertex 8 there has two surfaces, corner 0 three. Edge 0 runs 0 -> 8.
    TestSolid split_cube(double at) {
        std::vector<GapPoint> p;
        // The bits of k are the coordinates: corner 5 = binary 101 lies at (1, 0, 1).
        for (int k = 0; k < 8; ++k) p.push_back({double(k & 1), double(k >> 1 & 1), double(k >> 2 & 1)});
        p.push_back({at, 0, 0});
        const int ends[13][2] = {{0, 8}, {8, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                 {7, 6}, {6, 4}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
        std::vector<GapEdge> e;
        for (const auto& ab : ends) e.push_back({append_gap_line(&block_, p[ab[0]], p[ab[1]]), ab[0], ab[1]});
        auto plane = [&](const GapPoint& o, const GapPoint& u, const GapPoint& v) {
            return append_gap_plane(&block_, o, u, v);
        };
        // Loop entries are edge numbers counted from 1, negative when the edge is walked
        // backwards; counting from 0 would leave the first edge without a sign. In the y = 0 face,
        // 1, 2, 11, -6, -10 walks 0, 8, 1, 5, 4 and back to 0. Both halves of the split edge must
        // appear in the two faces that share it.
        const std::vector<GapFace> f = {
            {plane({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {1, 2, 3, 4, 5}},
            {plane({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), {6, 7, 8, 9}},
            {plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), {1, 2, 11, -6, -10}},
            {plane({0, 1, 0}, {0, 0, 1}, {1, 0, 0}), {-4, 12, 8, -13}},
            {plane({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), {-5, 13, 9, -10}},
            {plane({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {3, 12, -7, -11}},
        };
        return append_gap_solid(&block_, p, e, f);
    }
    // The tests state their offsets as multiples of this tolerance, so that each one lies clearly
    // on one side of a limit.
    static constexpr double kEps = 1e-3;

};

TEST_F(SolidFixChecks, EdgeJustBeyondAPsurfaceRangeWidensIt) {
    // u = 2x: the edge reaches u = -0.008, 0.4 % of the range below it.
    const int32_t S = two_span_psurface();
    TestSolid s = append_edge_solid(&block_, S, -1, append_gap_line(&block_, {-0.004, 0.5, 0}, {0.5, 0.5, 0}));
    build(s.solid);
    debug_log();
    EXPECT_EQ(edges(), 0);
    const std::vector<double> r = range(S);
    // The new bound is the edge's own end, 2 * -0.004, with no margin added on top: a margin of
    // 4e-6 would break the 1e-9 tolerance.
    EXPECT_NEAR(r[0], -0.008, 1e-9);
    EXPECT_NEAR(r[2], 2, 1e-12);
    EXPECT_NEAR(r[1], 0, 1e-12);
    EXPECT_NEAR(r[3], 1, 1e-12);
    const std::string text = progress_.written();
    EXPECT_NE(text.find("Surface " + std::to_string(S) + " u extended from"), std::string::npos);
    // The edge runs at v = 0.5, well inside the range, so only u may change.
    EXPECT_EQ(text.find(" v extended from"), std::string::npos);
}

TEST_F(SolidFixChecks, EdgeHardlyBeyondTheRangeWidensItByTheMargin) {
    const int32_t S = two_span_psurface();
    TestSolid s = append_edge_solid(&block_, S, -1, append_gap_line(&block_, {-0.0000001, 0.5, 0}, {0.5, 0.5, 0}));
    build(s.solid);
    // The edge reaches only u = -2e-7, while the margin is 2e-6 * 2 = 4e-6; the larger of the two
    // sets the new bound.
    EXPECT_EQ(edges(), 0);
    // The margin, 2e-6 of the range 2, is more than the overshoot.
    EXPECT_NEAR(range(S)[0], -0.000004, 1e-10);
}

TEST_F(SolidFixChecks, EdgeFarBeyondTheRangeLeavesIt) {
    const int32_t S = two_span_psurface();
    // Here u = -0.04, which is 2 % of the range, too far for widening.
    TestSolid s = append_edge_solid(&block_, S, -1, append_gap_line(&block_, {-0.02, 0.5, 0}, {0.5, 0.5, 0}));
    build(s.solid);
    edges();
    EXPECT_NEAR(range(S)[0], 0, 1e-12);
}

TEST_F(SolidFixChecks, GapBetweenTheSurfacesAloneIsInfoOnly) {
    const int32_t low = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t high = append_gap_plane(&block_, {0, 0, 1.6 * kEps}, {1, 0, 0}, {0, 1, 0});
    TestSolid s =
        append_edge_solid(&block_, low, high, append_gap_line(&block_, {0, 0, 0.8 * kEps}, {1, 0, 0.8 * kEps}));
    build(s.solid);
    debug_log();
    EXPECT_EQ(edges(), 0);
    EXPECT_NE(progress_.written().find(" - info only\n"), std::string::npos);
    // Farther from one of them: the edge strays.
    const int32_t higher = append_gap_plane(&block_, {0, 0, 3 * kEps}, {1, 0, 0}, {0, 1, 0});
    // The face is pointed at another surface without rebuilding the tables, so the pass has to
    // read the surface from the face again.
    static_cast<gco_face*>(block_.gco_data[s.faces[1]].entity)->surfid = higher;
    EXPECT_EQ(edges(), 1);
    // 0.003 - 0.0008 = 0.0022, the distance to the higher plane.
    EXPECT_NE(progress_.written().find(std::to_string(higher) + " - dist 0.0022000000\n"), std::string::npos);
}

TEST_F(SolidFixChecks, OneFaceEdgeHasItsSecondSurfaceFieldsCleared) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    TestSolid s = append_edge_solid(&block_, plane, -1, append_gap_line(&block_, {0, 0, 0}, {1, 0, 0}));
    build(s.solid);
    // Stale values are planted in the second-surface fields, as zeros found there afterwards would
    // otherwise prove nothing. The vertex rows are saved because the pass must keep them while it
    // rewrites the rest of the row.
    tables_.edges[0].form_b = 3;
    tables_.edges[0].iso_b = 0.5;
    tables_.edges[0].gap_b = 7;
    const int32_t start = tables_.edges[0].start_vertex_row, end = tables_.edges[0].end_vertex_row;
    EXPECT_EQ(edges(), 0);
    EXPECT_EQ(tables_.edges[0].form_b, 0);
    EXPECT_EQ(tables_.edges[0].iso_b, 0);
    EXPECT_EQ(tables_.edges[0].gap_b, 0);
    EXPECT_EQ(tables_.edges[0].surface_b, -1);
    EXPECT_EQ(tables_.edges[0].start_vertex_row, start);
    EXPECT_EQ(tables_.edges[0].end_vertex_row, end);
}

TEST_F(SolidFixChecks, EdgeOnAFaceWithoutASurfaceIsAnEvaluationFailure) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    TestSolid s = append_edge_solid(&block_, plane, -1, append_gap_line(&block_, {0, 0, 0}, {1, 0, 0}));
    build(s.solid);
    static_cast<gco_face*>(block_.gco_data[s.faces[0]].entity)->surfid = 0;
    // -1 keeps a failed evaluation apart from a count of stray edges.
    EXPECT_EQ(edges(), -1);
    // A vertex whose surface cannot be projected on is skipped.
    EXPECT_EQ(vertices(), 0);
}

TEST_F(SolidFixChecks, VertexTwoTolerancesOffIsReportedAndTheOthersStillChecked) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    build(cube.solid);
    const int32_t corner = cube.vertices[7];
    // A shift along x leaves the corner on the two faces that contain the x direction and takes it
    // off the third, hence one surface line below. The return value counts the vertex once,
    // however many lines it causes.
    vertex(corner)->org[0] += 2 * kEps;
    debug_log();
    EXPECT_EQ(vertices(), 1);
    const std::string text = progress_.written();
    int32_t r = 0;
    while (tables_.vertices[r].vertex != corner) ++r;
    EXPECT_EQ(tables_.vertices[r].state, 100);
    size_t surface_lines = 0;
    // A hit counts only if the surface text comes before the end of the same log line, so edge
    // lines of this vertex are not counted.
    for (size_t at = text.find("Vertex gco id " + std::to_string(corner) + " id"); at != std::string::npos;
         at = text.find("Vertex gco id " + std::to_string(corner) + " id", at + 1))
        if (text.find("vs surface id", at) < text.find('\n', at)) ++surface_lines;
    EXPECT_EQ(surface_lines, 1u);
    // Its edges are checked too: two of them are now off their curves.
    EXPECT_NE(text.find("vs edge id"), std::string::npos);
    for (int32_t k = 0; k < tables_.vertex_count; ++k)
        if (k != r) {
            EXPECT_EQ(tables_.vertices[k].state, 0);
        }
}

TEST_F(SolidFixChecks, VertexJustBeyondAPsurfaceRangeWidensItSilentlyFartherOnlyReports) {
    // u = 2x: the vertex's foot at u = -0.01 lies 0.5 % of the range below it.
    const int32_t S = two_span_psurface();
    TestSolid s = append_edge_solid(&block_, S, -1, append_gap_line(&block_, {0.5, 0.5, 0}, {0.9, 0.5, 0}));
    build(s.solid);
    debug_log();
    vertex(s.vertices[0])->org[0] = -0.005;
    vertices();
    EXPECT_NEAR(range(S)[0], -0.01, 1e-9);
    EXPECT_EQ(progress_.written().find("u min extent"), std::string::npos);
    // At 2 % only the report.
    vertex(s.vertices[0])->org[0] = -0.025;
    vertices();
    EXPECT_NE(progress_.written().find("u min extent"), std::string::npos);
}

TEST_F(SolidFixChecks, CurveEndingJustShortOfItsVertexIsExtendedToIt) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t arc = append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1, 0, 1);
    TestSolid s = append_edge_solid(&block_, plane, -1, arc);
    build(s.solid);
    // The end vertex 0.3 % of the range past the arc's end.
    gco_vertex* end = vertex(static_cast<gco_edge*>(block_.gco_data[s.edges[0]].entity)->vertid[1]);
    // On a radius of 0.1 the 0.003 radians are a gap of 3e-4, below the tolerance, so the vertex
    // is not reported and the arc's upper limit moves to 1.003.
    end->org[0] = 0.1 * std::cos(1.003);
    end->org[1] = 0.1 * std::sin(1.003);
    EXPECT_EQ(vertices(), 0);
    double a = 0, b = 0;
    ASSERT_EQ(get_gco_curve_extents(block_.gco_data, arc, &a, &b), 0);
    EXPECT_NEAR(a, 0, 1e-12);
    EXPECT_NEAR(b, 1.003, 1e-6);
}

TEST_F(SolidFixChecks, ZeroLengthEdgeGoesWithItsTwoSurfaceVertex) {
    // The split edge is 0.05 long. Of its ends, vertex 8 touches two surfaces and corner 0 three,
    // so vertex 8 is the one to go.
    const TestSolid s = split_cube(50 * kEps);
    build(s.solid);
    ASSERT_EQ(tables_.edge_count, 13);
    ASSERT_EQ(tables_.vertex_count, 9);
    EXPECT_EQ(delete_zero_length_edges(&block_, kEps, &tables_), 0);
    EXPECT_EQ(tables_.edge_count, 12);
    EXPECT_EQ(tables_.vertex_count, 8);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.edges[0]), 0);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.vertices[8]), 0);
    EXPECT_EQ(slot_entity_type(block_.gco_data, s.vertices[0]), GCO_VERTEX);
    for (int32_t k = 0; k < tables_.edge_count; ++k) EXPECT_NE(tables_.edge_ids[k], s.edges[0]);
    for (int32_t k = 0; k < tables_.vertex_count; ++k) {
        // After compacting, the id list and the vertex rows must still match index by index.
        EXPECT_GT(tables_.vertex_ids[k], 0);
        EXPECT_EQ(tables_.vertices[k].vertex, tables_.vertex_ids[k]);
    }
    // The next pass's tables build from the model as it stands.
    free_gap_tables(&tables_);
    EXPECT_EQ(build_gap_tables(&block_, s.solid, &tables_), 0);
    EXPECT_EQ(tables_.edge_count, 12);
}

TEST_F(SolidFixChecks, LongerEdgeAndClosedEdgeAreKept) {
    // At 0.15 long, the edge is past the limit that the 0.05 edge falls under.
    const TestSolid s = split_cube(150 * kEps);
    build(s.solid);
    EXPECT_EQ(delete_zero_length_edges(&block_, kEps, &tables_), 0);
    EXPECT_EQ(tables_.edge_count, 13);
    // A row whose two ends are one vertex row is never deleted.
    free_gap_tables(&tables_);
    free_gco_block(&block_);
    block_ = make_test_block(64);
    const TestSolid t = split_cube(50 * kEps);
    build(t.solid);
    // This edge is short enough to be deleted, as the test above shows, so only the equal vertex
    // rows can be what keeps it.
    tables_.edges[0].end_vertex_row = tables_.edges[0].start_vertex_row;
    EXPECT_EQ(delete_zero_length_edges(&block_, kEps, &tables_), 0);
    EXPECT_EQ(tables_.edge_count, 13);
    EXPECT_EQ(slot_entity_type(block_.gco_data, t.edges[0]), GCO_EDGE);
}

}  // namespace solid_fix_check_tests
