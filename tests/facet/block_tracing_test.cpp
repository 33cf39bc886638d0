// Tracing of one surface block on small hand-made grids whose nodes map
// affinely into space: a face inside one grid triangle as a single facet
// (both senses), faces over whole cells traced cell by cell with the traced
// area equal to the face's (also where two loops touch at a grid node), traces
// that do not cover the boundary polygon reported, a failing triangle that does not stop the other
// cells, the cleaning rules of the facet records, and boundary points pulled
// onto their edge curves.
#include "facet/block_tracing.h"
#include "facet/block_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "block_records_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "grid_crossing_support.h"
#include "support/test_progress_file.h"

namespace {

using blocktest::boundary_of;

std::vector<int32_t> trace_list(const traced_facet& f) {
    int length = 0;
    for (int l = 0; l < f.npoly; ++l) length += 1 + f.vertices[length];
    return std::vector<int32_t>(f.vertices, f.vertices + length);
}

std::vector<int32_t> record_list(const facet_record& f) {
    int length = 0;
    for (int l = 0; l < f.npoly; ++l) length += 1 + f.vertices[length];
    return std::vector<int32_t>(f.vertices, f.vertices + length);
}

// Area in (u, v) of a polygon list (outer minus holes as they wind).
double list_area(const facet_set& set, const int32_t* list, int npoly) {
    double a = 0;
    int at = 0;
    for (int l = 0; l < npoly; ++l) {
        a += blocktest::uv_area(set, list + at + 1, list[at]);
        at += 1 + list[at];
    }
    return a;
}

double loop_area(const std::vector<double>& pts) {
    double a = 0;
    const size_t n = pts.size() / 2;
    for (size_t k = 0; k < n; ++k) {
        const size_t m = (k + 1) % n;
        a += pts[2 * k] * pts[2 * m + 1] - pts[2 * m] * pts[2 * k + 1];
    }
    return a / 2;
}

class BlockTracing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("block_tracing_"));
        saved_ = run_options;
        run_options.errors = 1;
    }
    void TearDown() override {
        run_options = saved_;
        progress_.close();
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }
    int count_logged(const std::string& text) const {
        const std::string all = progress_.written();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

    TestProgressFile progress_;
    decltype(run_options) saved_{};
};

TEST_F(BlockTracing, FaceInsideOneGridTriangleBecomesOneFacetOfItsBoundaryPoints) {
    for (int dirn : {1, -1}) {
        SCOPED_TRACE(dirn);
        gridtest::Grid g({0, 0.5, 1}, {0, 0.5, 1});
        g.block.ndom = 1;
        g.block.dirn = dirn;
        g.block.surfid = 31;
        const block_grid_records grid = blocktest::grid_records(g);
        // All three points in the lower triangle of cell (1, 0).
        block_boundary b = boundary_of({{0.65, 0.1, 0.9, 0.1, 0.9, 0.3}});
        blocktest::Store s;
        blocktest::PointStages stages;
        ASSERT_EQ(0, stages.run(&g.block, grid, &b, &s));
        single_facet_verdict(&b, g.block.nvvals);
        EXPECT_EQ(1, b.words[6]);
        ASSERT_EQ(0, boundary_as_single_facet(&g.block, b, grid, &s.store));
        ASSERT_EQ(1, s.store.nfacets);
        const int32_t c0 = b.words[0], c1 = b.words[1], c2 = b.words[2];
        EXPECT_EQ(dirn > 0 ? std::vector<int32_t>({3, c0, c1, c2}) : std::vector<int32_t>({3, c0, c2, c1}),
                  trace_list(s.store.facets[0]));
        const double* n = grid.cells.data() + 25 * (1 * 2 + 0) + 13;  // lower normal of cell (1, 0)
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(dirn * n[k], s.store.facets[0].normal[k]);

        ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.01, &s.set));
        ASSERT_EQ(1, s.set.num_facets);
        EXPECT_EQ(trace_list(s.store.facets[0]), record_list(s.set.facets[0]));
        EXPECT_EQ(31, s.set.facets[0].surface);
        EXPECT_EQ(nullptr, s.set.facets[0].vertex_normals);
    }
}

TEST_F(BlockTracing, VerdictNamesTheFirstLoopInOneTriangleOrALaterOne) {
    block_boundary b = boundary_of({{0.1, 0.1, 0.9, 0.1, 0.5, 0.9}, {0.6, 0.2, 0.7, 0.25, 0.7, 0.2}});
    b.words = {0, 1, 2, 3, 4, 5, 1, 6, 3, 6, 6, 6, 9};
    single_facet_verdict(&b, 3);
    EXPECT_EQ(2, b.words[12]);
    // A snapped point off the triangle's sides spoils the loop.
    b.words[6 + 4] = ~(3 * 3);  // a constant-u piece of another cell
    single_facet_verdict(&b, 3);
    EXPECT_EQ(0, b.words[12]);
    // On the triangle's diagonal it does not.
    b.words[6 + 4] = ~(3 * 3 + 2);
    single_facet_verdict(&b, 3);
    EXPECT_EQ(2, b.words[12]);
    // A loop with only snapped points gives no verdict.
    b.words = {0, 1, 2, 3, 4, 5, ~1, ~4, ~5, ~9, ~9, ~9, 7};
    single_facet_verdict(&b, 3);
    EXPECT_EQ(0, b.words[12]);
}

// A 4 x 4 grid over [0, 3]^2, faces drawn across it.
struct WholeCells {
    gridtest::Grid g{{0, 1, 2, 3}, {0, 1, 2, 3}};
    block_grid_records grid;
    block_boundary b;
    blocktest::Store s;
    blocktest::PointStages stages;
    int traced = 0;

    WholeCells(const std::vector<std::vector<double>>& loops, int dirn) {
        g.block.ndom = static_cast<int32_t>(loops.size());
        g.block.dirn = dirn;
        grid = blocktest::grid_records(g);
        grid.tol_u = grid.tol_v = 0.01;
        b = boundary_of(loops);
    }
    int run(node_state* corrupt = nullptr) {
        if (stages.run(&g.block, grid, &b, &s) != 0) return -10;
        single_facet_verdict(&b, g.block.nvvals);
        if (corrupt) *corrupt = stages.nodes[5];
        if (corrupt) stages.nodes[5].catid = -1;
        return trace_grid_cells(&g.block, &b, &stages.crossings, &stages.count, &stages.nsnapped, stages.nodes, grid,
                                &s.store);
    }
};

const std::vector<double> kOuter = {0.3, 0.6, 2.7, 0.4, 2.6, 2.8, 0.4, 2.7};

TEST_F(BlockTracing, CellsWhollyInsideGiveTwoTrianglesOfTheirNodesAndTheTracesCoverTheFace) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> loops;
        int dirn;
        int verdict;
    };
    const std::vector<double> hole_across = {1.3, 1.4, 1.4, 1.7, 1.7, 1.6, 1.6, 1.3};  // clockwise
    const std::vector<double> hole_in_triangle = {1.6, 1.2, 1.8, 1.3, 1.85, 1.2};      // clockwise, lower of (1, 1)
    const Case cases[] = {
        {"square", {kOuter}, 1, 0},
        {"square, reversed sense", {kOuter}, -1, 0},
        {"hole across the diagonal", {kOuter, hole_across}, 1, 0},
        {"hole in one triangle", {kOuter, hole_in_triangle}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeCells w(c.loops, c.dirn);
        ASSERT_EQ(0, w.run());
        EXPECT_EQ(c.verdict, w.b.words[2 * w.b.num_points]);
        EXPECT_FALSE(logged("Tracing error"));
        // Nodes (1, 1), (1, 2), (2, 1), (2, 2) are the inside ones: catids 0 to 3.
        ASSERT_EQ(0, w.stages.nodes[5].catid);
        ASSERT_EQ(3, w.stages.nodes[10].catid);
        double area = 0;
        bool lower = false, upper = false;
        for (int32_t t = 0; t < w.s.store.nfacets; ++t) {
            const std::vector<int32_t> l = trace_list(w.s.store.facets[t]);
            area += list_area(w.s.set, l.data(), w.s.store.facets[t].npoly);
            if (c.loops.size() == 1 || c.verdict == 0) {
                if (l == (c.dirn > 0 ? std::vector<int32_t>{3, 0, 2, 3} : std::vector<int32_t>{3, 3, 2, 0})) lower = true;
            }
            if (l == (c.dirn > 0 ? std::vector<int32_t>{3, 0, 3, 1} : std::vector<int32_t>{3, 1, 3, 0})) upper = true;
        }
        if (c.loops.size() == 1) {
            EXPECT_TRUE(lower);
        }
        if (c.loops.size() == 1 || c.verdict == 2) {
            EXPECT_TRUE(upper);
        }
        double want = 0;
        for (const auto& loop : c.loops) want += loop_area(loop);
        EXPECT_NEAR(c.dirn * want, area, 1e-9);

        // The records keep every trace here, and the same area.
        ASSERT_EQ(0, facet_records_from_traces(&w.g.block, 0, &w.s.store, 0.01, &w.s.set));
        EXPECT_EQ(w.s.store.nfacets, w.s.set.num_facets);
        double kept = 0;
        for (int32_t f = 0; f < w.s.set.num_facets; ++f)
            kept += list_area(w.s.set, w.s.set.facets[f].vertices, w.s.set.facets[f].npoly);
        EXPECT_NEAR(c.dirn * want, kept, 1e-9);
    }
}

TEST_F(BlockTracing, LoopsTouchingAtANodeShareTheNodesPointAndAreTraced) {
    // A dart whose inner corner is node (1, 1) and a hole that touches it
    // there: two boundary points snapped onto one node. Both records get the
    // node's point, the pair is resolved, and every cell is traced.
    const std::vector<double> dart = {0.3, 0.4, 2.7, 0.3, 2.6, 2.7, 1, 1};
    const std::vector<double> hole = {1, 1, 1.8, 1.2, 1.9, 0.7};
    WholeCells w({dart, hole}, 1);
    ASSERT_EQ(0, w.stages.run(&w.g.block, w.grid, &w.b, &w.s));
    ASSERT_EQ(2, w.stages.nsnapped);
    EXPECT_EQ(-15, w.stages.crossings[0].num);
    EXPECT_EQ(-15, w.stages.crossings[1].num);
    EXPECT_EQ(w.stages.nodes[5].catid, w.stages.crossings[0].catid);
    EXPECT_EQ(w.stages.nodes[5].catid, w.stages.crossings[1].catid);
    EXPECT_EQ(w.b.words[3], w.b.words[4]);  // both boundary points use it
    single_facet_verdict(&w.b, w.g.block.nvvals);
    EXPECT_EQ(0, trace_grid_cells(&w.g.block, &w.b, &w.stages.crossings, &w.stages.count, &w.stages.nsnapped,
                                  w.stages.nodes, w.grid, &w.s.store));
    EXPECT_FALSE(logged("Tracing error"));
    EXPECT_GT(w.s.store.nfacets, 0);
}

TEST_F(BlockTracing, LoopsTouchingAtANodeAreTracedToTheFacesArea) {
    // Two loops that meet at one boundary point snapped onto a grid node: the
    // node is on the boundary of both, and the face near it is what lies
    // inside both passes. The nodes are classified, and the traces cover
    // exactly the face (one record alone at the node would add or drop the
    // wedge of the other loop).
    struct Case {
        const char* name;
        std::vector<std::vector<double>> loops;
    };
    const Case cases[] = {
        {"dart and hole at its inner corner",
         {{0.3, 0.4, 2.7, 0.3, 2.6, 2.7, 1, 1}, {1, 1, 1.8, 1.2, 1.9, 0.7}}},
        {"two holes meeting at a node",
         {kOuter, {1, 1, 1.5, 1.7, 1.7, 1.2}, {1, 1, 0.5, 0.8, 0.6, 1.3}}},
        {"two holes meeting at a node, lower left and upper right",
         {kOuter, {1, 1, 1.3, 1.6, 1.6, 1.3}, {1, 1, 0.8, 0.65, 0.65, 0.8}}},
        {"two holes meeting at a node, above and below it",
         {kOuter, {1, 1, 0.8, 1.5, 1.3, 1.6}, {1, 1, 1.2, 0.7, 0.8, 0.65}}},
        {"two holes meeting at a node, both on its right",
         {kOuter, {1, 1, 1.3, 1.6, 1.6, 1.3}, {1, 1, 1.6, 0.8, 1.3, 0.7}}},
        {"two holes meeting at a node, both above it",
         {kOuter, {1, 1, 0.6, 1.4, 0.9, 1.7}, {1, 1, 1.2, 1.7, 1.5, 1.4}}},
        {"hole touching the first corner of a triangle from inside it",
         {kOuter, {1, 1, 1.6, 1.3, 1.7, 1.1}}},
        {"spike of the outer loop touching a hole above it at a node",
         {{0.3, 0.4, 0.8, 0.4, 1, 1, 1.2, 0.4, 2.7, 0.4, 2.6, 2.8, 0.4, 2.7}, {1, 1, 0.9, 2.5, 1.3, 1.2}}},
        {"hole touching the outer loop at a node from above",
         {{0.3, 0.4, 2.7, 0.4, 2.6, 2.8, 0.4, 2.7, 0.2, 1.2, 1, 1}, {1, 1, 1.4, 1.9, 1.7, 1.5}}},
        {"hole touching the outer loop at a node",
         {{0.3, 0.4, 2, 0.3, 2.7, 0.4, 2.6, 2.8, 0.4, 2.7}, {2, 1, 1.5, 1.6, 2.4, 1.7}}},
    };
    for (const Case& c : cases)
        for (int dirn : {1, -1}) {
            SCOPED_TRACE(std::string(c.name) + (dirn > 0 ? "" : ", reversed sense"));
            WholeCells w(c.loops, dirn);
            ASSERT_EQ(0, w.run()) << progress_.written();
            double area = 0;
            for (int32_t t = 0; t < w.s.store.nfacets; ++t) {
                const std::vector<int32_t> l = trace_list(w.s.store.facets[t]);
                area += list_area(w.s.set, l.data(), w.s.store.facets[t].npoly);
            }
            double want = 0;
            for (const auto& loop : c.loops) want += loop_area(loop);
            EXPECT_NEAR(dirn * want, area, 1e-9);
            EXPECT_EQ(0, check_traced_area(&w.g.block, w.b, w.s.store, w.s.set));
            // The traces (a loop touching a node from inside a triangle gives
            // a trace that passes through the node twice) cut into triangles
            // of the same area.
            ASSERT_EQ(0, facet_records_from_traces(&w.g.block, 0, &w.s.store, 0.01, &w.s.set));
            if (dirn < 0)
                for (int32_t k = 0; k < w.s.set.num_points; ++k) w.s.set.uv[2 * k] = -w.s.set.uv[2 * k];
            ASSERT_EQ(0, triangulate_facet_set(&w.s.set)) << progress_.written();
            double cut = 0;
            for (int32_t t = 0; t < w.s.set.num_facets; ++t) {
                const facet_record& tri = w.s.set.facets[t];
                ASSERT_EQ(3, tri.vertices[0]);
                const double a = blocktest::uv_area(w.s.set, tri.vertices + 1, 3);
                EXPECT_GT(a, 0.0);
                cut += a;
            }
            EXPECT_NEAR(want, cut, 1e-9);
        }
    EXPECT_FALSE(logged("Tracing error"));
    EXPECT_FALSE(logged("Inconsistency"));
}

TEST_F(BlockTracing, TracesThatDoNotCoverTheBoundaryPolygonAreReported) {
    // A loop that runs round the same triangle twice (as a seam edge used
    // twice with one (u, v) curve gives): its polygon has twice the area the
    // traces can cover.
    const std::vector<double> twice = {0.5, 0.6, 2.5, 0.6, 2.5, 2.4, 0.5, 0.6, 2.5, 0.6, 2.5, 2.4};
    WholeCells w({twice}, 1);
    w.run();
    EXPECT_NEAR(2 * 0.5 * 2 * 1.8, boundary_offset_area(w.b), 1e-12);
    EXPECT_EQ(-1, check_traced_area(&w.g.block, w.b, w.s.store, w.s.set));
    EXPECT_TRUE(logged("cover"));

    // A face traced whole passes, in both senses; a trace lost from the store
    // does not.
    for (int dirn : {1, -1}) {
        WholeCells ok({kOuter}, dirn);
        ASSERT_EQ(0, ok.run());
        EXPECT_NEAR(dirn * loop_area(kOuter), traced_facets_area(ok.s.store, ok.s.set), 1e-9);
        EXPECT_EQ(0, check_traced_area(&ok.g.block, ok.b, ok.s.store, ok.s.set));
        ASSERT_GT(ok.s.store.nfacets, 1);
        --ok.s.store.nfacets;
        EXPECT_EQ(-1, check_traced_area(&ok.g.block, ok.b, ok.s.store, ok.s.set));
        ++ok.s.store.nfacets;
    }
}

TEST_F(BlockTracing, NodesFollowTheirRecordsWhenACoincidentRecordIsRemoved) {
    // Two snapped records at one place on a constant-u piece of which the
    // first is removed, and a node record behind them: node 10 must still
    // name its record once the list has closed up.
    gridtest::Grid g({0, 1, 2, 3}, {0, 1, 2, 3});
    g.block.ndom = 1;
    g.block.dirn = 1;
    const block_grid_records grid = blocktest::grid_records(g);
    block_boundary b = boundary_of({{1, 1.25, 2, 2, 0.5, 2}});
    b.words = {0, 1, 2, ~15, ~30, 0, 0};
    auto rec = [](int32_t num, int32_t seg, double tline, double iu, double iv, double ou, double ov) {
        grid_intersect x{};
        x.num = num;
        x.seg = seg;
        x.tline = tline;
        x.catid = seg;
        x.in_dir[0] = iu;
        x.in_dir[1] = iv;
        x.out_dir[0] = ou;
        x.out_dir[1] = ov;
        return x;
    };
    std::vector<grid_intersect> records = {rec(15, 0, 0.25, -1, -1, 1, 1), rec(15, 0, 0.25, -1, -0.5, 1, 2),
                                           rec(-30, 1, 0, 1, 0.75, -1.5, 0)};
    int32_t count = 3, nsnapped = 2;
    std::vector<node_state> nodes(16, node_state{kNodeOutside, -1});
    nodes[10] = node_state{2, 1};
    blocktest::Store s;
    trace_grid_cells(&g.block, &b, &records, &count, &nsnapped, nodes, grid, &s.store);
    EXPECT_EQ(2, count);
    EXPECT_EQ(1, nsnapped);
    EXPECT_EQ(-30, records[1].num);
    EXPECT_FALSE(logged("has state"));
    EXPECT_FALSE(logged("lost its boundary record"));
}

TEST_F(BlockTracing, AFailingTriangleFailsTheBlockButTheOtherCellsAreTraced) {
    WholeCells good({kOuter}, 1);
    ASSERT_EQ(0, good.run());
    int untouched = 0;  // traces without the point of node (1, 1)
    for (int32_t t = 0; t < good.s.store.nfacets; ++t) {
        const std::vector<int32_t> l = trace_list(good.s.store.facets[t]);
        if (std::find(l.begin() + 1, l.end(), 0) == l.end()) ++untouched;
    }
    ASSERT_GT(untouched, 0);

    WholeCells bad({kOuter}, 1);
    node_state saved{};
    EXPECT_EQ(-1, bad.run(&saved));
    EXPECT_TRUE(logged("Tracing error"));
    EXPECT_GE(bad.s.store.nfacets, untouched);
}

TEST_F(BlockTracing, RecordsThatDoNotFitTheGridFailWithAMessage) {
    gridtest::Grid g({0, 0.5, 1}, {0, 0.5, 1});
    g.block.ndom = 1;
    g.block.dirn = 1;
    const block_grid_records grid = blocktest::grid_records(g);
    blocktest::Store s;
    const double p[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) ASSERT_GE(add_facet_point(&s.store, p), 0);
    block_boundary b = boundary_of({{0.65, 0.1, 0.9, 0.1, 0.9, 0.3}});
    // No point of the loop names a grid triangle.
    b.words = {0, 1, 2, ~1, ~4, ~7, 0};
    EXPECT_EQ(-1, boundary_as_single_facet(&g.block, b, grid, &s.store));
    EXPECT_TRUE(logged("is not in the grid"));
    // A triangle beyond the grid, and a catid the store does not hold.
    b.words = {0, 1, 2, 40, 40, 40, 1};
    EXPECT_EQ(-1, boundary_as_single_facet(&g.block, b, grid, &s.store));
    b.words = {0, 1, 9, 6, 6, 6, 1};
    EXPECT_EQ(-1, boundary_as_single_facet(&g.block, b, grid, &s.store));
    EXPECT_TRUE(logged("has no facet point"));
    EXPECT_EQ(0, s.store.nfacets);
    // Node states for another grid size; counts beyond the record list.
    std::vector<grid_intersect> records(2, grid_intersect{});
    std::vector<node_state> nodes(4, node_state{kNodeOutside, -1});
    int32_t count = 0, nsnapped = 0;
    EXPECT_EQ(-1, trace_grid_cells(&g.block, &b, &records, &count, &nsnapped, nodes, grid, &s.store));
    nodes.assign(9, node_state{kNodeOutside, -1});
    count = 3;
    EXPECT_EQ(-1, trace_grid_cells(&g.block, &b, &records, &count, &nsnapped, nodes, grid, &s.store));
    EXPECT_TRUE(logged("do not match its 3 x 3 grid"));
    count = 0;
    EXPECT_EQ(0, trace_grid_cells(&g.block, &b, &records, &count, &nsnapped, nodes, grid, &s.store));
    EXPECT_EQ(0, s.store.nfacets);
}

TEST_F(BlockTracing, FacetRecordsDropRepeatedAndClosePointsAndDegeneratePolygons) {
    blocktest::Store s;
    const double pts[7][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.00001, 0, 0}, {0.5, 0.5, 0}, {0.6, 0.5, 0}};
    for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
    const double n[3] = {0, 0, 1};
    const std::vector<std::vector<int32_t>> traces = {
        {4, 0, 1, 1, 2},              // a repeat: kept as 0, 1, 2
        {4, 0, 4, 1, 0},              // collapses: 4 is too close, the closing 0 repeats the first
        {3, 0, 1, 2, 2, 5, 6},        // a hole of two points goes, the outer stays
        {2, 0, 1},                    // an outer polygon of two points with nothing dropped
        {5, 1, 2, 3, 0, 1},           // the closing repeat of the first point goes
        {4, 0, 1, 2, 4},              // so does a last point at the first one's place (a pole)
    };
    const int npolys[] = {1, 1, 2, 1, 1, 1};
    for (size_t t = 0; t < traces.size(); ++t)
        ASSERT_EQ(0, add_multi_loop_facet(npolys[t], traces[t].data(), static_cast<int>(traces[t].size()), n, 1,
                                          &s.store));
    gridtest::Grid g({0, 1}, {0, 1});
    g.block.surfid = 12;
    ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.01, &s.set));
    EXPECT_EQ(6, s.set.alloc_facets);
    ASSERT_EQ(4, s.set.num_facets);
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), record_list(s.set.facets[0]));
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), record_list(s.set.facets[1]));
    EXPECT_EQ(1, s.set.facets[1].npoly);
    EXPECT_EQ((std::vector<int32_t>{4, 1, 2, 3, 0}), record_list(s.set.facets[2]));
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), record_list(s.set.facets[3]));
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(12, s.set.facets[f].surface);
        EXPECT_EQ(1, s.set.facets[f].normal[2]);
    }
    EXPECT_EQ(1, count_logged("OGL facetting - invalid domain data for surface\n"));
    EXPECT_EQ(1, count_logged("OGL facetting - invalid outer domain data for surface\n"));

    // The hole message names a degenerate surface when asked to.
    blocktest::Store d;
    for (const auto& p : pts) ASSERT_GE(add_facet_point(&d.store, p), 0);
    ASSERT_EQ(0, add_multi_loop_facet(2, traces[2].data(), static_cast<int>(traces[2].size()), n, 1, &d.store));
    ASSERT_EQ(0, facet_records_from_traces(&g.block, 1, &d.store, 0.01, &d.set));
    EXPECT_TRUE(logged("OGL facetting - invalid domain data for degenerate surface\n"));

    // No trace at all, and a trace naming a point the store does not hold.
    blocktest::Store empty;
    EXPECT_EQ(-1, facet_records_from_traces(&g.block, 0, &empty.store, 0.01, &empty.set));
    const int32_t wild[4] = {3, 0, 1, 99};
    ASSERT_EQ(0, add_multi_loop_facet(1, wild, 4, n, 1, &empty.store));
    EXPECT_EQ(0, facet_records_from_traces(&g.block, 0, &empty.store, 0.01, &empty.set));
    EXPECT_EQ(0, empty.set.num_facets);
}

// Two traces meeting along the side 0 - 2: the first drops point 3 as the
// same as its neighbour 2, the second names 3. The second then names 2 in
// its place, so that the facets meet along one side; when 3 is an edge point
// (own) it stands for itself and 2 goes into it in both traces instead. The
// closing point of a polygon at its first point's place goes the same way.
TEST_F(BlockTracing, APointDroppedAsItsNeighbourIsThatNeighbourInEveryTrace) {
    const double pts[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1 - 1e-5, 1, 0}, {0, 1, 0}, {1e-5, 0, 0}};
    const double n[3] = {0, 0, 1};
    const int32_t first[5] = {4, 0, 1, 2, 3}, second[4] = {3, 0, 3, 4};
    const struct {
        std::vector<char> own;
        std::vector<int32_t> a, b;
    } cases[] = {
        {{}, {3, 0, 1, 2}, {3, 0, 2, 4}},
        {{0, 0, 0, 1}, {3, 0, 1, 3}, {3, 0, 3, 4}},
        {{0, 0, 1, 1}, {3, 0, 1, 2}, {3, 0, 3, 4}},   // two edge points: dropped in the first trace only, as before
    };
    for (const auto& c : cases) {
        blocktest::Store s;
        for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
        ASSERT_EQ(0, add_multi_loop_facet(1, first, 5, n, 1, &s.store));
        ASSERT_EQ(0, add_multi_loop_facet(1, second, 4, n, 1, &s.store));
        gridtest::Grid g({0, 1}, {0, 1});
        ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.01, &s.set, c.own));
        ASSERT_EQ(2, s.set.num_facets);
        EXPECT_EQ(c.a, record_list(s.set.facets[0]));
        EXPECT_EQ(c.b, record_list(s.set.facets[1]));
    }
    // A point that stands for another goes into none: 2 stands for 3, and
    // the edge point 6 beside it cannot go either, so both stay (the
    // triangle 1 6 2 is kept) rather than 2 moving on past 3's distance.
    {
        blocktest::Store s;
        for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
        const double beside[3] = {1 + 1e-5, 1, 0};
        ASSERT_EQ(6, add_facet_point(&s.store, beside));
        const int32_t third[4] = {3, 1, 6, 2};
        ASSERT_EQ(0, add_multi_loop_facet(1, first, 5, n, 1, &s.store));
        ASSERT_EQ(0, add_multi_loop_facet(1, second, 4, n, 1, &s.store));
        ASSERT_EQ(0, add_multi_loop_facet(1, third, 4, n, 1, &s.store));
        gridtest::Grid g({0, 1}, {0, 1});
        ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.01, &s.set, {0, 0, 0, 0, 0, 0, 1}));
        ASSERT_EQ(3, s.set.num_facets);
        EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), record_list(s.set.facets[0]));
        EXPECT_EQ((std::vector<int32_t>{3, 0, 2, 4}), record_list(s.set.facets[1]));
        EXPECT_EQ((std::vector<int32_t>{3, 1, 6, 2}), record_list(s.set.facets[2]));
    }
    // A trace rejected for a polygon naming a point the store does not hold
    // moves no point of the others: its first polygon would have merged 3
    // into 2, the second trace keeps 3.
    {
        blocktest::Store s;
        for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
        const int32_t rejected[9] = {4, 0, 1, 2, 3, 3, 0, 1, 99};
        ASSERT_EQ(0, add_multi_loop_facet(2, rejected, 9, n, 1, &s.store));
        ASSERT_EQ(0, add_multi_loop_facet(1, second, 4, n, 1, &s.store));
        gridtest::Grid g({0, 1}, {0, 1});
        ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.01, &s.set));
        ASSERT_EQ(1, s.set.num_facets);
        EXPECT_EQ((std::vector<int32_t>{3, 0, 3, 4}), record_list(s.set.facets[0]));
        EXPECT_TRUE(logged("OGL facetting - invalid outer domain data for surface\n"));
    }
    // A polygon closing on point 5 beside its first point 0: 5 is 0 in the
    // trace after it too.
    blocktest::Store s;
    for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
    const int32_t closing[5] = {4, 0, 1, 2, 5}, after[4] = {3, 5, 2, 4};
    ASSERT_EQ(0, add_multi_loop_facet(1, closing, 5, n, 1, &s.store));
    ASSERT_EQ(0, add_multi_loop_facet(1, after, 4, n, 1, &s.store));
    gridtest::Grid g({0, 1}, {0, 1});
    ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.01, &s.set));
    ASSERT_EQ(2, s.set.num_facets);
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), record_list(s.set.facets[0]));
    EXPECT_EQ((std::vector<int32_t>{3, 0, 2, 4}), record_list(s.set.facets[1]));
}

// Two edge points closer than the merge distance (a hundredth of the chord
// tolerance) are still two points of the neighbouring face when the model's
// identical-point tolerance lies below their distance: both traces keep
// both, as the neighbour does (the rim of a cap smaller than that distance).
// Within the point tolerance they are one, and the first trace drops one.
TEST_F(BlockTracing, EdgePointsApartBeyondThePointToleranceStayInEveryTrace) {
    const struct {
        double gap;         // from point 2 to point 3
        double point_tol;   // the model's identical-point tolerance
        std::vector<int32_t> a;
    } cases[] = {
        {1e-5, 1e-6, {4, 0, 1, 2, 3}},
        {1e-5, 1e-3, {3, 0, 1, 2}},   // the merge distance (1e-4) is the smaller
        {1e-5, 0.0, {3, 0, 1, 2}},    // an unset point tolerance leaves the merge distance
        {1e-7, 1e-6, {3, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        run_options.catia_point_tol = c.point_tol;
        const double pts[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1 - c.gap, 1, 0}, {0, 1, 0}};
        const double n[3] = {0, 0, 1};
        const int32_t first[5] = {4, 0, 1, 2, 3}, second[4] = {3, 0, 3, 4};
        blocktest::Store s;
        for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
        ASSERT_EQ(0, add_multi_loop_facet(1, first, 5, n, 1, &s.store));
        ASSERT_EQ(0, add_multi_loop_facet(1, second, 4, n, 1, &s.store));
        gridtest::Grid g({0, 1}, {0, 1});
        ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.01, &s.set, {0, 0, 1, 1}));
        ASSERT_EQ(2, s.set.num_facets) << "gap " << c.gap << " point tolerance " << c.point_tol;
        EXPECT_EQ(c.a, record_list(s.set.facets[0])) << "gap " << c.gap << " point tolerance " << c.point_tol;
        EXPECT_EQ((std::vector<int32_t>{3, 0, 3, 4}), record_list(s.set.facets[1]));
    }
}

// Two traces meeting at point 2, a grid diagonal's crossing of a meridian
// edge just below the pole: the first runs 0 1 2 and the second 0 2 3 4,
// where 3 and 4 are copies of the pole (marked apart, one point in space at
// (u, v) of their own). The second collapses onto the pole, and 2 is the
// pole copy 3 in the first too, so that it reaches the pole as the
// neighbouring face does. An edge point 2 (own) stands for itself: it is
// dropped next to the pole within the second trace only, as a pole copy is
// next to another.
TEST_F(BlockTracing, APointBesideAPoleCopyIsThatCopyInEveryTrace) {
    const double pts[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1 - 5e-5, 0}, {1, 1, 0}, {1, 1, 0}};
    const double n[3] = {0, 0, 1};
    const int32_t below[4] = {3, 0, 1, 2}, beyond[5] = {4, 0, 2, 3, 4};
    const std::vector<char> apart = {0, 0, 0, 1, 1};
    const struct {
        std::vector<char> own;
        std::vector<int32_t> below;
    } cases[] = {
        {{}, {3, 0, 1, 3}},
        {{0, 0, 1}, {3, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        blocktest::Store s;
        for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
        ASSERT_EQ(0, add_multi_loop_facet(1, below, 4, n, 1, &s.store));
        ASSERT_EQ(0, add_multi_loop_facet(1, beyond, 5, n, 1, &s.store));
        gridtest::Grid g({0, 1}, {0, 1});
        ASSERT_EQ(0, facet_records_from_traces(&g.block, 1, &s.store, 0.01, &s.set, c.own, apart));
        ASSERT_EQ(1, s.set.num_facets);
        EXPECT_EQ(c.below, record_list(s.set.facets[0]));
        EXPECT_FALSE(logged("OGL facetting - invalid outer domain data for surface\n"));
    }
}

// A block smaller than the chord tolerance: points a hundredth of the chord
// tolerance apart are distinct places there (a vertex and a grid crossing
// beside it), and only points a hundredth of the block's size apart are one.
TEST_F(BlockTracing, FacetRecordsOfABlockSmallerThanTheChordToleranceKeepItsPoints) {
    const struct {
        double gap;   // from point 1 to point 4
        std::vector<int32_t> kept;
    } cases[] = {
        {0.0005, {4, 0, 1, 4, 2}},   // under 0.01 x the chord tolerance 0.1, over 0.01 x the size: apart
        {0.00001, {3, 0, 1, 2}},     // under a thousandth of the block's size: one point
    };
    for (const auto& c : cases) {
        blocktest::Store s;
        const double pts[5][3] = {{0, 0, 0}, {0.01, 0, 0}, {0.01, 0.01, 0}, {0, 0.01, 0}, {0.01, c.gap, 0}};
        for (const auto& p : pts) ASSERT_GE(add_facet_point(&s.store, p), 0);
        const double n[3] = {0, 0, 1};
        const int32_t trace[5] = {4, 0, 1, 4, 2};
        ASSERT_EQ(0, add_multi_loop_facet(1, trace, 5, n, 1, &s.store));
        gridtest::Grid g({0, 0.01}, {0, 0.01});
        ASSERT_EQ(0, facet_records_from_traces(&g.block, 0, &s.store, 0.1, &s.set));
        ASSERT_EQ(1, s.set.num_facets) << "gap " << c.gap;
        EXPECT_EQ(c.kept, record_list(s.set.facets[0])) << "gap " << c.gap;
    }
}

// A straight edge curve (slot 1) over a surface (slot 2, left empty when
// surface is null), with boundary facet points at given positions and (u, v)
// in the store and the set.
struct EdgeSnap {
    curve_test::TestBlock slots{3};
    facet_edge_record edges[1]{};
    blocktest::Store s;

    EdgeSnap(const std::array<double, 6>& line, int surface_type, void* surface,
             const std::vector<std::array<double, 5>>& points) {
        slots.put(1, GCO_STRING, create_string(301, 2, line.data(), 304));
        if (surface != nullptr) slots.put(2, surface_type, surface);
        edges[0].curvid = 1;
        EXPECT_EQ(0, grow_store_points(&s.store, &s.set, static_cast<int32_t>(points.size())));
        for (const auto& p : points) {
            const int32_t id = add_facet_point(&s.store, p.data());
            std::copy(p.data(), p.data() + 3, s.set.points + 3 * id);
            s.set.uv[2 * id] = p[3];
            s.set.uv[2 * id + 1] = p[4];
            ++s.set.num_points;
        }
    }
    // Snaps a loop of three boundary points whose first is facet point 0 and
    // whose one edge is the curve.
    void snap_first_point() {
        block_boundary b = boundary_of({{0, 0, 1, 0, 1, 1}});
        b.words = {0, -1, -1, 0, 0, 0, 0};
        snap_boundary_to_edges(slots.slots(), 2, edges, 1, b, 0.01, &s.set);
    }
    const double* xyz() const { return s.set.points; }
    const double* uv() const { return s.set.uv; }
};

// On the plane z = 0 (u = x, v = y) with the edge curve the x axis: the point
// near the curve moves onto it and its (u, v) follows; the far one and the one
// of an edge without a record stay; the store's copy is left as it was.
TEST_F(BlockTracing, BoundaryPointsWithinTheToleranceOfTheirEdgeCurveMoveOntoIt) {
    EdgeSnap e({0, 0, 0, 10, 0, 0}, GCO_PLANE, create_plane(-1), {{{1, 0.001, 0, 1, 0.001}}, {{2, 0.5, 0, 2, 0.5}}});
    block_boundary b = boundary_of({{0.1, 0.1, 0.2, 0.1, 0.2, 0.2}});
    b.words = {0, 1, 0, 0, 0, 0, 0};  // point 2 shares point 0
    b.num_edges = 2;
    b.edge_starts = {0, 2};
    b.edge_records = {0, 5};  // the second names no record: left alone
    snap_boundary_to_edges(e.slots.slots(), 2, e.edges, 1, b, 0.01, &e.s.set);
    EXPECT_DOUBLE_EQ(1, e.xyz()[0]);
    EXPECT_NEAR(0, e.xyz()[1], 1e-12);
    EXPECT_NEAR(1, e.uv()[0], 1e-12);
    EXPECT_NEAR(0, e.uv()[1], 1e-12);
    EXPECT_EQ(0.5, e.xyz()[4]);          // beyond the tolerance
    EXPECT_EQ(0.5, e.uv()[3]);
    EXPECT_EQ(0.001, e.s.store.points[1]);     // the store's copy is left as it was
}

// A point moved onto its edge is the surface point at its new (u, v): on a
// cylinder whose block runs a period beyond the stored angles it keeps its
// period; when the curve lies off the surface it goes to the surface point
// nearest the foot; on a surface that cannot be inverted it stays put.
TEST_F(BlockTracing, SnappedBoundaryPointsStayOnTheSurfaceAtTheirUV) {
    {
        // Cylinder of radius 2 about z (u along the axis, v the angle); the
        // edge is the generator at angle 0.1, the point lies 0.0005 beyond it.
        const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
        const double a = 0.1, v = a + 0.0005 + 2 * M_PI;
        const std::array<double, 6> line = {2 * std::cos(a), 2 * std::sin(a), 0, 2 * std::cos(a), 2 * std::sin(a), 5};
        EdgeSnap e(line, GCO_CYLINDER, create_cylinder(3000, 2.0, c, x, z), {{{2 * std::cos(v), 2 * std::sin(v), 1, 1, v}}});
        e.snap_first_point();
        EXPECT_NEAR(1, e.uv()[0], 1e-9);
        EXPECT_NEAR(a + 2 * M_PI, e.uv()[1], 1e-9);
        EXPECT_NEAR(line[0], e.xyz()[0], 1e-9);
        EXPECT_NEAR(line[1], e.xyz()[1], 1e-9);
        EXPECT_NEAR(1, e.xyz()[2], 1e-9);
    }
    {
        // The plane z = 0 and an edge line 0.001 above it: the point goes to
        // the plane's point under the foot, with that point's (u, v).
        EdgeSnap e({0, 0, 0.001, 10, 0, 0.001}, GCO_PLANE, create_plane(-1), {{{3, 0.002, 0, 3, 0.002}}});
        e.snap_first_point();
        EXPECT_NEAR(3, e.xyz()[0], 1e-12);
        EXPECT_NEAR(0, e.xyz()[1], 1e-12);
        EXPECT_EQ(0, e.xyz()[2]);
        EXPECT_NEAR(0, e.uv()[1], 1e-12);
    }
    {
        // No surface in the slot named: nothing can give the foot a (u, v),
        // so the point is not moved.
        EdgeSnap e({0, 0, 0, 10, 0, 0}, GCO_PLANE, nullptr, {{{1, 0.001, 0, 1, 0.001}}});
        e.snap_first_point();
        EXPECT_EQ(0.001, e.xyz()[1]);
        EXPECT_EQ(0.001, e.uv()[1]);
    }
}

}  // namespace
