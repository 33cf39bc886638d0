// Cell boundary tracing on a grid of one cell (nodes 0 (0, 0), 1 (0, 1),
// 2 (1, 0), 3 (1, 1)) with hand-made crossing lists: triangles wholly inside
// or outside, a boundary line through the cell, the side geometry and
// in/out rules, and broken crossing lists that must fail, not hang.
#include "facet/cell_tracing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "support/test_progress_file.h"
#include "facet/traced_facet_support.h"

namespace {

grid_intersect record(int32_t num, int32_t seg, double tseg, double tline, double u, double v, double in_u,
                      double in_v, double out_u, double out_v, int32_t catid) {
    grid_intersect r{};
    r.num = num;
    r.seg = seg;
    r.catid = catid;
    r.tseg = tseg;
    r.tline = tline;
    r.u = u;
    r.v = v;
    r.in_dir[0] = in_u;
    r.in_dir[1] = in_v;
    r.out_dir[0] = out_u;
    r.out_dir[1] = out_v;
    return r;
}

class CellTracing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("cell_tracing_"));
        saved_ = run_options;
        run_options.errors = 1;
        ASSERT_EQ(0, init_facet_point_store(&store_, 0, 1, 4));
        geometry_.assign(25, 0);
        geometry_[1] = 1;   // du
        geometry_[3] = 1;   // dv
        geometry_[7] = 1;
        geometry_[11] = 1;
        geometry_[15] = 1;  // lower normal
        geometry_[24] = 1;  // upper normal
        // A face boundary: the rectangle (-1, -1), (0.5, -1), (0.5, 2), (-1, 2).
        npoints_ = 4;
        boundary_ = {100, 101, 102, 103, -1, -1, -1, -1, 0};
        marks_.assign(4, 0);
        nodes_.assign(4, node_state{kNodeOutside, -1});
    }
    void TearDown() override {
        free_facet_point_store(&store_);
        run_options = saved_;
        progress_.close();
    }
    trace_cell cell(bool upper) {
        trace_cell c{};
        c.corner = 0;
        const int32_t* codes = upper ? kUpperTriangleSides : kLowerTriangleSides;
        for (int k = 0; k < 4; ++k) c.side_codes[k] = codes[k];
        c.sense = 1;
        c.nuvals = 2;
        c.nvvals = 2;
        c.nrecords = static_cast<int32_t>(records_.size());
        c.nsnapped = nsnapped_;
        c.npoints = npoints_;
        c.sorted = sorted_.empty() ? 0 : 1;
        c.sorted_index = sorted_.empty() ? nullptr : sorted_.data();
        return c;
    }
    trace_inputs inputs() {
        return trace_inputs{marks_.data(), boundary_.data(), records_.data(), nodes_.data(), geometry_.data(), &store_};
    }
    int trace(bool upper) {
        trace_cell c = cell(upper);
        return trace_grid_cell(&c, inputs());
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    TestProgressFile progress_;
    decltype(run_options) saved_{};
    facet_point_store store_{};
    std::vector<double> geometry_;
    std::vector<int32_t> boundary_, marks_, sorted_;
    std::vector<grid_intersect> records_;
    std::vector<node_state> nodes_;
    int32_t npoints_ = 0, nsnapped_ = 0;
};

TEST_F(CellTracing, TriangleWhollyInsideGivesItsCorners) {
    nodes_ = {{kNodeInside, 0}, {kNodeInside, 1}, {kNodeInside, 2}, {kNodeInside, 3}};
    EXPECT_EQ(0, trace(false));
    EXPECT_EQ(0, trace(true));
    ASSERT_EQ(2, store_.nfacets);
    EXPECT_EQ((std::vector<int32_t>{3, 0, 2, 3}), facet_list(store_.facets[0]));
    EXPECT_EQ((std::vector<int32_t>{3, 0, 3, 1}), facet_list(store_.facets[1]));
}

TEST_F(CellTracing, TriangleWhollyOutsideGivesNothingAndNoMessage) {
    EXPECT_EQ(0, trace(false));
    EXPECT_EQ(0, trace(true));
    EXPECT_EQ(0, store_.nfacets);
    EXPECT_EQ("", progress_.written());
}

TEST_F(CellTracing, BoundaryThroughTheCellCutsBothTriangles) {
    // The boundary segment from point 1 (0.5, -1) to point 2 (0.5, 2) crosses
    // the bottom side (line 1), the diagonal (line 2) and the top side (line 4).
    nodes_ = {{kNodeInside, 0}, {kNodeInside, 1}, {kNodeOutside, -1}, {kNodeOutside, -1}};
    records_ = {record(1, 1, 1.0 / 3, 0.5, 0.5, 0, 0, 1, 0, 0.5, 10),
                record(2, 1, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0, 0.5, 11),
                record(4, 1, 2.0 / 3, 0.5, 0.5, 1, 0, 0.5, 0, 1, 12)};
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted index" : "no index");
        sorted_ = sorted ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{};
        free_facet_point_store(&store_);
        ASSERT_EQ(0, init_facet_point_store(&store_, 0, 1, 4));
        EXPECT_EQ(0, trace(false));
        EXPECT_EQ(0, trace(true));
        ASSERT_EQ(2, store_.nfacets);
        EXPECT_EQ((std::vector<int32_t>{3, 0, 10, 11}), facet_list(store_.facets[0]));
        EXPECT_EQ((std::vector<int32_t>{4, 0, 11, 12, 1}), facet_list(store_.facets[1]));
    }
    // The other side of the same boundary: the face is u > 0.5.
    nodes_ = {{kNodeOutside, -1}, {kNodeOutside, -1}, {kNodeInside, 2}, {kNodeInside, 3}};
    // The boundary runs down from point 1 (0.5, 2) to point 2 (0.5, -1): the
    // top crossing first, then the diagonal, then the bottom.
    records_ = {record(1, 1, 2.0 / 3, 0.5, 0.5, 0, 0, -0.5, 0, -1, 10),
                record(2, 1, 0.5, 0.5, 0.5, 0.5, 0, -0.5, 0, -0.5, 11),
                record(4, 1, 1.0 / 3, 0.5, 0.5, 1, 0, -1, 0, -0.5, 12)};
    sorted_.clear();
    free_facet_point_store(&store_);
    ASSERT_EQ(0, init_facet_point_store(&store_, 0, 1, 4));
    EXPECT_EQ(0, trace(false));
    EXPECT_EQ(0, trace(true));
    ASSERT_EQ(2, store_.nfacets);
    EXPECT_EQ((std::vector<int32_t>{4, 10, 2, 3, 11}), facet_list(store_.facets[0]));
    EXPECT_EQ((std::vector<int32_t>{3, 11, 3, 12}), facet_list(store_.facets[1]));
    EXPECT_FALSE(logged("Tracing error"));
}

TEST_F(CellTracing, LoopWhollyInsideATriangleBecomesTheHoleOfItsFacet) {
    // Points 0..3 the nodes, 4..6 a small boundary loop in the lower triangle.
    const double pts[7][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0.6, 0.1, 0}, {0.7, 0.3, 0}, {0.8, 0.1, 0}};
    for (const auto& q : pts) add_facet_point(&store_, q);
    nodes_ = {{kNodeInside, 0}, {kNodeInside, 1}, {kNodeInside, 2}, {kNodeInside, 3}};
    // Boundary: the outer loop (points 100..103, away from this cell) and the
    // hole (point numbers 4..6, all in triangle 0); the flag says a later loop
    // lies in one triangle.
    npoints_ = 7;
    boundary_ = {100, 101, 102, 103, 4, 5, 6, 99, 99, 99, 99, 0, 0, 0, 2};
    marks_ = {0, 0, 0, 0, -1, 0, 0};
    trace_cell lower = cell(false), upper = cell(true);
    lower.sense = upper.sense = -1;
    EXPECT_EQ(0, trace_grid_cell(&lower, inputs()));
    EXPECT_EQ(0, trace_grid_cell(&upper, inputs()));
    ASSERT_EQ(2, store_.nfacets);
    EXPECT_EQ((std::vector<int32_t>{3, 3, 2, 0, 3, 6, 5, 4}), facet_list(store_.facets[0]));
    EXPECT_EQ(-1, store_.facets[0].normal[2]);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 3, 0}), facet_list(store_.facets[1]));
}

TEST_F(CellTracing, BrokenCrossingListFailsInsteadOfWalkingForEver) {
    // Two vertex records on the bottom side that the boundary only touches
    // from outside: following the boundary goes round and round the loop.
    nodes_ = {{kNodeInside, 0}, {kNodeInside, 1}, {kNodeInside, 2}, {kNodeInside, 3}};
    nsnapped_ = 2;
    records_ = {record(1, 1, 0, 0.3, 0.3, 0, 0, 1, -1, 0, 10), record(1, 2, 0, 0.6, 0.6, 0, 0, 1, -1, 0, 11)};
    EXPECT_EQ(-1, trace(false));
    EXPECT_TRUE(logged("Tracing error"));
    // A node whose state names no record, and a sorted index with an entry
    // naming no record (passed over: the broken list still fails the walk).
    nodes_[0].state = 7;
    EXPECT_EQ(-1, trace(false));
    nodes_[0].state = kNodeInside;
    sorted_ = {0, 9};
    EXPECT_EQ(-1, trace(false));
    // A corner inside the face without a point number.
    sorted_.clear();
    records_.clear();
    nsnapped_ = 0;
    nodes_[2].catid = -1;
    EXPECT_EQ(-1, trace(false));
    EXPECT_TRUE(logged("Tracing error 208"));
}

TEST(CellTracingRules, LineInOutTable) {
    struct Case {
        double s[2], in[2], out[2];
        int want;
    };
    const Case cases[] = {
        {{1, 0}, {0, -1}, {0, -1}, 1},   // leaves to the right (downwards) across the side: inside beyond
        {{1, 0}, {0, 1}, {0, 1}, -1},    // enters the triangle: outside beyond
        {{1, 0}, {1, 0}, {1, 0}, 1},     // runs along the side
        {{1, 0}, {0, 1}, {-1, 0}, -1},   // comes up and turns back along the side
        {{1, 0}, {0, -1}, {-1, 1}, 2},   // touches from inside and turns back into the triangle
        {{1, 0}, {1, 0}, {0, -1}, 1},    // along the side, then out to the right
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, line_inout(c.s, c.in, c.out)) << c.out[0] << " " << c.out[1];
}

TEST(CellTracingRules, SideGeometryAndNextIntersection) {
    std::vector<double> g(25 * 4, 0);  // nuvals = nvvals = 3: cells of du 2 and dv 3
    for (int c = 0; c < 4; ++c) {
        g[static_cast<size_t>(25 * c + 1)] = 2;
        g[static_cast<size_t>(25 * c + 3)] = 3;
    }
    int32_t line, idx, dir, end;
    double vec[2];
    // From node (1, 1) (line number 12): code -2 runs down the diagonal of node 0.
    ASSERT_EQ(0, cell_side_geometry(12, -2, 3, 3, g.data(), &line, &idx, &dir, &end, vec));
    EXPECT_EQ(2, line);
    EXPECT_EQ(2, idx);
    EXPECT_EQ(-1, dir);
    EXPECT_EQ(0, end);
    EXPECT_EQ(-2, vec[0]);
    EXPECT_EQ(-3, vec[1]);
    ASSERT_EQ(0, cell_side_geometry(12, 1, 3, 3, g.data(), &line, &idx, &dir, &end, vec));
    EXPECT_EQ(13, line);
    EXPECT_EQ(21, end);
    EXPECT_EQ(-1, cell_side_geometry(12, 4, 3, 3, g.data(), &line, &idx, &dir, &end, vec));
    EXPECT_EQ(-1, cell_side_geometry(0, -1, 3, 3, g.data(), &line, &idx, &dir, &end, vec));  // left of the grid
    EXPECT_EQ(-1, cell_side_geometry(6, 3, 3, 3, g.data(), &line, &idx, &dir, &end, vec));   // above the grid

    std::vector<grid_intersect> r = {record(13, 0, 0.5, 0.7, 0, 0, 0, 1, 0, 1, 1),
                                     record(13, 0, 0.5, 0.2, 0, 0, 0, 1, 0, 1, 2),
                                     record(-21, 0, 0, 0, 0, 0, 0, 1, 0, 1, 3)};
    double h = 0;
    EXPECT_EQ(1, next_side_intersection(13, 1, 0, 21, r.data(), 3, 0, nullptr, &h));
    EXPECT_DOUBLE_EQ(0.2, h);
    EXPECT_EQ(0, next_side_intersection(13, 1, 0.2, 21, r.data(), 3, 0, nullptr, &h));
    EXPECT_DOUBLE_EQ(0.7, h);
    EXPECT_EQ(2, next_side_intersection(13, 1, 0.7, 21, r.data(), 3, 0, nullptr, &h));  // the end node
    EXPECT_DOUBLE_EQ(1, h);
    // Direction -1 along the same line: from tline 1 down.
    EXPECT_EQ(0, next_side_intersection(13, -1, 0, 12, r.data(), 3, 0, nullptr, &h));
    EXPECT_NEAR(0.3, h, 1e-12);
    const int32_t index[3] = {2, 1, 0};
    EXPECT_EQ(1, next_side_intersection(13, 1, 0, 21, r.data(), 3, 1, index, &h));
    EXPECT_EQ(-1, next_side_intersection(14, 1, 0, 22, r.data(), 3, 1, index, &h));
    // Past the last crossing the sorted search finds the end node's record as
    // the scan does: the first of its records in the order searched (a node
    // record of the diagonal, num -end - 1, comes first in the sorted order);
    // a node without records gives none.
    h = 0;
    EXPECT_EQ(2, next_side_intersection(13, 1, 0.7, 21, r.data(), 3, 1, index, &h));
    EXPECT_DOUBLE_EQ(1, h);
    r.push_back(record(-22, 0, 0, 0, 0, 0, 0, 1, 0, 1, 4));
    const int32_t with_diagonal[4] = {3, 2, 1, 0};
    EXPECT_EQ(3, next_side_intersection(13, 1, 0.7, 21, r.data(), 4, 1, with_diagonal, &h));
    EXPECT_EQ(2, next_side_intersection(13, 1, 0.7, 21, r.data(), 4, 0, nullptr, &h));
    EXPECT_EQ(-1, next_side_intersection(13, 1, 0.7, 24, r.data(), 4, 1, with_diagonal, &h));
}

// The indexed search finds the record the scan finds, for every record of
// lists with several loops, records sharing a segment (some at the same
// parameter, some within 1e-6 of each other), loops without records past a
// point and records off the boundary.
TEST(CellTracingRules, IndexedBoundaryExitMatchesTheScan) {
    // Loops of 5, 1, 4 and 6 points (a loop's first point marked -1).
    const std::vector<int32_t> marks = {-1, 1, 1, 1, 1, -1, -1, 1, 1, 1, -1, 1, 1, 1, 1, 1};
    const int32_t npoints = static_cast<int32_t>(marks.size());
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const double params[] = {0.0, 0.25, 0.25 + 4e-7, 0.5, 0.5, 0.75, 1.0};
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<grid_intersect> r;
        const int count = 1 + static_cast<int>(next() % 14);
        for (int k = 0; k < count; ++k) {
            // Mostly on the boundary; now and then a segment off it.
            const int32_t seg = next() % 16 == 0 ? npoints + 1 : static_cast<int32_t>(next() % npoints);
            r.push_back(record(k, seg, params[next() % 7], 0, 0, 0, 0, 1, 0, 1, k));
        }
        const int32_t n = static_cast<int32_t>(r.size());
        boundary_exit_index index;
        ASSERT_TRUE(build_boundary_exit_index(r.data(), n, marks.data(), npoints, &index));
        for (int32_t e = -1; e <= n; ++e)
            EXPECT_EQ(next_boundary_exit(r.data(), n, 0, e, marks.data(), npoints),
                      next_boundary_exit(index, r.data(), e))
                << "trial " << trial << " record " << e;
    }
}

TEST(CellTracingRules, BoundaryExitIndexRefusesAParameterThatIsNotANumber) {
    const std::vector<int32_t> marks = {-1, 1, 1};
    std::vector<grid_intersect> r = {record(0, 0, 0.5, 0, 0, 0, 0, 1, 0, 1, 0),
                                     record(1, 1, std::nan(""), 0, 0, 0, 0, 1, 0, 1, 1)};
    boundary_exit_index index;
    EXPECT_FALSE(build_boundary_exit_index(r.data(), 2, marks.data(), 3, &index));
    EXPECT_TRUE(index.order.empty());
    r[1].tseg = 0.5;
    EXPECT_TRUE(build_boundary_exit_index(r.data(), 2, marks.data(), 3, &index));
    EXPECT_EQ(1, next_boundary_exit(index, r.data(), 0));
    EXPECT_EQ(0, next_boundary_exit(index, r.data(), 1));
}

}  // namespace
