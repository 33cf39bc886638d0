// Crossings and facet points of one surface block on a 3 x 3 grid over the
// unit square (lines 0, 0.5, 1) whose nodes map affinely into space: the
// crossing list of a square boundary record by record, snapping onto nodes
// and lines, points beyond the grid, catids without gaps, and bad input that
// must fail with a message.
#include "facet/block_facet_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "support/brep_test_solids.h"
#include "block_records_support.h"
#include "grid_crossing_support.h"
#include "support/test_progress_file.h"

namespace {

using blocktest::boundary_of;
using blocktest::map_uv;

class BlockFacetPoints : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("block_facet_points_"));
        saved_ = run_options;
        run_options.errors = 1;
        grid_.block.ndom = 1;
        grid_.block.dirn = 1;
        records_ = blocktest::grid_records(grid_);
    }
    void TearDown() override {
        run_options = saved_;
        progress_.close();
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    int run_all(block_boundary* b) {
        const int r = stages_.run(&grid_.block, records_, b, &store_);
        crossings_ = stages_.crossings;
        nodes_ = stages_.nodes;
        nsnapped_ = stages_.nsnapped;
        count_ = stages_.count;
        tol_u_ = stages_.tol_u;
        tol_v_ = stages_.tol_v;
        return r;
    }

    // Every facet point lies where the map puts its (u, v), and the store and
    // the set agree.
    void expect_points_on_map() const {
        ASSERT_EQ(store_.store.npoints, store_.set.num_points);
        for (int32_t k = 0; k < store_.set.num_points; ++k) {
            double p[3];
            map_uv(store_.set.uv[2 * k], store_.set.uv[2 * k + 1], p);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(p[c], store_.set.points[3 * k + c], 1e-12) << "point " << k;
                EXPECT_EQ(store_.store.points[3 * k + c], store_.set.points[3 * k + c]);
            }
        }
    }

    TestProgressFile progress_;
    decltype(run_options) saved_{};
    gridtest::Grid grid_{{0, 0.5, 1}, {0, 0.5, 1}};
    block_grid_records records_;
    blocktest::Store store_;
    blocktest::PointStages stages_;
    std::vector<grid_intersect> crossings_;
    std::vector<node_state> nodes_;
    int32_t nsnapped_ = 0, count_ = 0;
    double tol_u_ = 0, tol_v_ = 0;
};

TEST_F(BlockFacetPoints, SquareGivesItsCrossingsInSegmentOrderAndNumberedPoints) {
    // A (0.1, 0.15), B (0.9, 0.15), C (0.9, 0.8), D (0.1, 0.8): no point near
    // the grid, node (1, 1) inside.
    block_boundary b = boundary_of({{0.1, 0.15, 0.9, 0.15, 0.9, 0.8, 0.1, 0.8}});
    ASSERT_EQ(0, run_all(&b));
    EXPECT_EQ(0, nsnapped_);
    EXPECT_NEAR(0.005 * 0.95, tol_u_, 1e-15);
    EXPECT_NEAR(0.005 * 0.95, tol_v_, 1e-15);
    // Per segment, sorted along it: AB the diagonals of cells (0, 0) and
    // (1, 0) around u line 1; BC the diagonal of (1, 0), v line 1; CD the
    // diagonal of (1, 1), u line 1, the diagonal of (0, 1); DA the diagonal of
    // (0, 1), v line 1.
    const std::vector<int32_t> nums = {2, 9, 11, 11, 13, 14, 12, 5, 5, 4};
    const std::vector<int32_t> segs = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
    ASSERT_EQ(static_cast<int32_t>(nums.size()), count_);
    for (int32_t r = 0; r < count_; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(nums[r], crossings_[r].num);
        EXPECT_EQ(segs[r], crossings_[r].seg);
        if (r > 0 && segs[r] == segs[r - 1]) {
            EXPECT_LT(crossings_[r - 1].tseg, crossings_[r].tseg);
        }
        // Points are numbered after the one inside node, in record order.
        EXPECT_EQ(1 + r, crossings_[r].catid);
    }
    // The constant-v crossings carry the sense of their segment: BC runs up,
    // DA down.
    EXPECT_EQ(-1, crossings_[4].cross_sign);
    EXPECT_EQ(1, crossings_[9].cross_sign);
    // The steps along the boundary chain the crossings of one segment.
    EXPECT_NEAR(crossings_[1].u - crossings_[0].u, crossings_[0].out_dir[0], 1e-15);
    EXPECT_NEAR(crossings_[1].u - crossings_[0].u, crossings_[1].in_dir[0], 1e-15);

    for (int32_t n = 0; n < 9; ++n) {
        EXPECT_EQ(n == 4 ? kNodeInside : kNodeOutside, nodes_[n].state) << n;
        EXPECT_EQ(n == 4 ? 0 : -1, nodes_[n].catid) << n;
    }
    // The boundary points come last, each in its grid triangle.
    ASSERT_EQ(9u, b.words.size());
    EXPECT_EQ((std::vector<int32_t>{11, 12, 13, 14, 1, 6, 8, 3, 0}), b.words);
    EXPECT_EQ(15, store_.store.npoints);
    expect_points_on_map();
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(b.offset[2 * p], store_.set.uv[2 * b.words[p]]);
        EXPECT_EQ(b.offset[2 * p + 1], store_.set.uv[2 * b.words[p] + 1]);
    }
}

TEST_F(BlockFacetPoints, PointNearANodeSharesTheNodesFacetPoint) {
    // Point 2 lies within the snap tolerance of node (1, 1).
    block_boundary b = boundary_of({{0.3, 0.1, 0.9, 0.1, 0.501, 0.502}});
    ASSERT_EQ(0, run_all(&b));
    ASSERT_EQ(1, nsnapped_);
    EXPECT_EQ(-12, crossings_[0].num);
    EXPECT_EQ(2, crossings_[0].seg);
    EXPECT_EQ(0.5, b.offset[4]);
    EXPECT_EQ(0.5, b.offset[5]);
    EXPECT_EQ(0, nodes_[4].state);  // its record
    const int32_t node_point = nodes_[4].catid;
    ASSERT_GE(node_point, 0);
    EXPECT_EQ(node_point, crossings_[0].catid);
    EXPECT_EQ(node_point, b.words[2]);
    EXPECT_EQ(~12, b.words[3 + 2]);
    // The snapped record's steps run to the first crossing of its outgoing
    // segment and from the last of its incoming one.
    ASSERT_GT(count_, 1);
    for (int32_t r = 1; r < count_; ++r) {
        if (crossings_[r].seg == 2 && (r + 1 == count_ || crossings_[r + 1].seg != 2) && crossings_[r].tseg > 0) {
            EXPECT_NEAR(crossings_[r].u - 0.5, crossings_[0].out_dir[0], 1e-15);
        }
    }
    // Only one of nine nodes has a point; the points run without gaps.
    for (int32_t n = 0; n < 9; ++n)
        if (n != 4) {
            EXPECT_EQ(-1, nodes_[n].catid) << n;
        }
    EXPECT_EQ(count_ + 2, store_.store.npoints);
    expect_points_on_map();
}

// After tracing, the point snapped onto node (1, 1) takes the boundary
// point's own (u, v) again, and the crossings of the two segments at it move
// onto the segments as they really run; the other points keep their (u, v).
TEST_F(BlockFacetPoints, BoundaryPointsAndCrossingsGetTheirPlaceOnTheBoundaryBack) {
    block_boundary b = boundary_of({{0.3, 0.1, 0.9, 0.1, 0.501, 0.502}});
    ASSERT_EQ(0, run_all(&b));
    const int32_t node_point = b.words[2];
    ASSERT_EQ(0.5, store_.set.uv[2 * node_point]);
    std::vector<double> before(store_.set.uv, store_.set.uv + 2 * store_.set.num_points);
    restore_boundary_uv(b, crossings_.data(), nsnapped_, count_, &store_.set);
    EXPECT_EQ(0.501, store_.set.uv[2 * node_point]);
    EXPECT_EQ(0.502, store_.set.uv[2 * node_point + 1]);
    std::vector<char> moved(static_cast<size_t>(store_.set.num_points), 0);
    moved[static_cast<size_t>(node_point)] = 1;
    for (int32_t r = nsnapped_; r < count_; ++r) {
        const grid_intersect& g = crossings_[r];
        if (g.seg == 0) continue;   // segment 0 has no snapped end: it stays (up to rounding)
        // Segment 1 runs from (0.9, 0.1) to (0.501, 0.502), segment 2 from
        // there to (0.3, 0.1).
        const double a[2] = {b.points[2 * g.seg], b.points[2 * g.seg + 1]};
        const int32_t next = g.seg == 2 ? 0 : g.seg + 1;
        const double c[2] = {b.points[2 * next], b.points[2 * next + 1]};
        SCOPED_TRACE(r);
        EXPECT_NEAR(a[0] + g.tseg * (c[0] - a[0]), store_.set.uv[2 * g.catid], 1e-15);
        EXPECT_NEAR(a[1] + g.tseg * (c[1] - a[1]), store_.set.uv[2 * g.catid + 1], 1e-15);
        moved[static_cast<size_t>(g.catid)] = 1;
    }
    for (int32_t k = 0; k < store_.set.num_points; ++k) {
        if (moved[static_cast<size_t>(k)]) continue;
        EXPECT_NEAR(before[2 * k], store_.set.uv[2 * k], 1e-15) << k;
        EXPECT_NEAR(before[2 * k + 1], store_.set.uv[2 * k + 1], 1e-15) << k;
    }
    // Catids and segments that name nothing are passed over.
    b.words[0] = -1;
    b.words[1] = store_.set.num_points + 5;
    crossings_[nsnapped_].seg = 99;
    restore_boundary_uv(b, crossings_.data(), nsnapped_, count_, &store_.set);
    restore_boundary_uv(b, nullptr, 0, 0, &store_.set);
    restore_boundary_uv(b, crossings_.data(), nsnapped_, count_, nullptr);
}

TEST_F(BlockFacetPoints, SegmentEndingOnAULineGivesNoCrossingThere) {
    // Point 1 lies on u line 1; both of its segments end there.
    block_boundary b = boundary_of({{0.1, 0.05, 0.5, 0.3, 0.3, 0.4}});
    ASSERT_EQ(0, run_all(&b));
    ASSERT_EQ(1, nsnapped_);
    EXPECT_EQ(9, crossings_[0].num);  // the constant-u piece above node (1, 0)
    int on_line = 0;
    for (int32_t r = 0; r < count_; ++r)
        if (std::fabs(crossings_[r].u - 0.5) < 1e-9) ++on_line;
    EXPECT_EQ(1, on_line);
    EXPECT_EQ(~9, b.words[3 + 1]);
    expect_points_on_map();
}

TEST_F(BlockFacetPoints, SegmentThroughANodeGivesOneNodeCrossingAndNoDiagonalOneThere) {
    // Segment 0 runs from (0.3, 0.2) to (0.7, 0.8) through node (1, 1), the
    // end of the diagonals of cells (0, 0) and (1, 1).
    block_boundary b = boundary_of({{0.3, 0.2, 0.7, 0.8, 0.1, 0.7}});
    ASSERT_EQ(0, run_all(&b));
    EXPECT_EQ(0, nsnapped_);
    int at_node = 0;
    for (int32_t r = 0; r < count_; ++r) {
        if (crossings_[r].seg != 0) continue;
        const bool there = std::fabs(crossings_[r].u - 0.5) < 1e-6 && std::fabs(crossings_[r].v - 0.5) < 1e-6;
        if (there) {
            ++at_node;
            EXPECT_EQ(-12, crossings_[r].num);
        }
    }
    EXPECT_EQ(1, at_node);
    EXPECT_GE(nodes_[4].state, 0);  // the node lies on the boundary
    expect_points_on_map();
}

TEST_F(BlockFacetPoints, PointBeyondTheLastULineLiesInTheLastColumn) {
    block_boundary b = boundary_of({{0.6, 0.1, 1.2, 0.2, 0.7, 0.3}});
    ASSERT_EQ(0, run_all(&b));
    // The last column of cells (h = 1), lower triangle (fraction 1.4 in u,
    // 0.4 in v), extrapolated on the plane of that triangle.
    EXPECT_EQ(2 * (1 * 3 + 0) + 0, b.words[3 + 1]);
    const double* p = store_.set.points + 3 * b.words[1];
    double want[3];
    map_uv(1.2, 0.2, want);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(want[c], p[c], 1e-12);
    expect_points_on_map();
}

TEST_F(BlockFacetPoints, CatidsRunWithoutGapsNodesThenCrossingsThenBoundaryPoints) {
    // A square across a 5 x 5 grid with a hole; the hole's corner (0.6, 0.6)
    // lies on the diagonal of cell (2, 2) and is snapped there.
    gridtest::Grid g({0, 0.25, 0.5, 0.75, 1}, {0, 0.25, 0.5, 0.75, 1});
    g.block.ndom = 2;
    g.block.dirn = 1;
    records_ = blocktest::grid_records(g);
    block_boundary b = boundary_of({{0.05, 0.1, 0.95, 0.1, 0.95, 0.9, 0.05, 0.9},
                                    {0.4, 0.45, 0.4, 0.6, 0.6, 0.6, 0.6, 0.45}});
    tol_u_ = tol_v_ = 0.0025;
    ASSERT_EQ(0, find_grid_crossings(&g.block, &b, &tol_u_, &tol_v_, &crossings_, &nsnapped_, &count_));
    ASSERT_EQ(0, classify_grid_nodes(&g.block, b, crossings_.data(), count_, &nodes_));
    ASSERT_EQ(0, make_node_points(&g.block, records_, crossings_.data(), count_, &nodes_, &store_.store, &store_.set));
    const int32_t after_nodes = store_.store.npoints;
    ASSERT_EQ(0, make_crossing_points(&g.block, records_, crossings_.data(), count_, &store_.store, &store_.set));
    const int32_t after_crossings = store_.store.npoints;
    ASSERT_EQ(0, make_boundary_points(&g.block, records_, crossings_.data(), nsnapped_, &b, &store_.store, &store_.set));

    // Nodes: in node order, exactly those inside (by point in polygon).
    gridtest::Boundary poly;
    poly.add_loop({0.05, 0.1, 0.95, 0.1, 0.95, 0.9, 0.05, 0.9});
    poly.add_loop({0.4, 0.45, 0.4, 0.6, 0.6, 0.6, 0.6, 0.45});
    int32_t next = 0;
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 5; ++j) {
            const node_state& ns = nodes_[i * 5 + j];
            const bool inside = gridtest::inside_boundary(poly, g.u[i], g.v[j]);
            EXPECT_EQ(inside ? kNodeInside : kNodeOutside, ns.state) << i << " " << j;
            if (inside) {
                EXPECT_EQ(next++, ns.catid);
            }
        }
    EXPECT_EQ(next, after_nodes);
    EXPECT_EQ(1, nsnapped_);
    EXPECT_EQ(grid_line_number(2, 2, 2, 5), crossings_[0].num);
    // Every record off a node has a point of its own; records at a node share
    // the node's point.
    int32_t off_node = 0;
    for (int32_t r = 0; r < count_; ++r)
        if (crossings_[r].num >= 0) ++off_node;
    EXPECT_EQ(after_nodes + off_node, after_crossings);
    std::vector<int> used(static_cast<size_t>(store_.store.npoints), 0);
    for (int32_t r = 0; r < count_; ++r) {
        const int32_t id = crossings_[r].catid;
        if (crossings_[r].num < 0) {
            ASSERT_LT(id, after_nodes);
            continue;
        }
        ASSERT_GE(id, after_nodes);
        ASSERT_LT(id, after_crossings);
        ++used[id];
    }
    for (int32_t p = 0; p < b.num_points; ++p) {
        const int32_t id = b.words[p];
        if (b.words[b.num_points + p] >= 0) {
            EXPECT_GE(id, after_crossings);
            ++used[id];
        }
    }
    for (int32_t k = after_nodes; k < store_.store.npoints; ++k) EXPECT_EQ(1, used[k]) << k;
    expect_points_on_map();
}

TEST_F(BlockFacetPoints, FullCrossingListFailsWithoutWritingPastIt) {
    // A zigzag of twenty long segments over a fine grid crosses far more grid
    // lines and diagonals than the list has room for.
    std::vector<double> lines;
    for (int k = 0; k <= 60; ++k) lines.push_back(k / 60.0);
    gridtest::Grid g(lines, lines);
    g.block.ndom = 1;
    std::vector<double> zig;
    for (int k = 0; k < 20; ++k) {
        zig.push_back(k % 2 == 0 ? 0.013 : 0.987);
        zig.push_back(0.011 + 0.049 * k);
    }
    block_boundary b = boundary_of({zig});
    double tu = 0.001, tv = 0.001;
    EXPECT_EQ(-1, find_grid_crossings(&g.block, &b, &tu, &tv, &crossings_, &nsnapped_, &count_));
    EXPECT_TRUE(logged("intersection list full"));
    EXPECT_EQ(static_cast<size_t>(grid_crossing_capacity(&g.block, 20)), crossings_.size());
}

// On a cone the grid piece from the apex to the far rim node is the line to
// that node: two rim crossings interpolated along such pieces fall together.
// On the surface each lies at its own (u, v); a (u, v) that does not evaluate
// leaves its point where it was.
TEST_F(BlockFacetPoints, CrossingPointsGoOntoTheSurfaceAtTheirOwnPlace) {
    gco_block block = make_test_block(4);
    const double apex[3] = {0, 0, 0};
    const int32_t cone = append_test_entity(&block, GCO_CONE, create_cone(3102, 0.0, M_PI / 6, apex));
    facet_point_store store{};
    ASSERT_EQ(init_facet_point_store(&store, 4, 1, 4), 0);
    double set_points[9], set_uv[6] = {1.0, 0.3776, 1.0, M_PI / 8, NAN, 0.0};
    facet_set set{};
    set.points = set_points;
    set.uv = set_uv;
    set.num_points = store.npoints = 3;
    double far[3];
    ASSERT_EQ(eval_gco_surface(block.gco_data, cone, 1, &set_uv[2], far), 0);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) store.points[3 * i + k] = set_points[3 * i + k] = far[k];

    put_crossing_points_on_surface(block.gco_data, cone, 0, &store, &set);
    double own[3];
    ASSERT_EQ(eval_gco_surface(block.gco_data, cone, 1, set_uv, own), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(store.points[k], own[k], 1e-12);
        EXPECT_NEAR(set_points[k], own[k], 1e-12);
        EXPECT_NEAR(store.points[3 + k], far[k], 1e-12);
        EXPECT_EQ(store.points[6 + k], far[k]);
    }
    EXPECT_GT(std::hypot(own[0] - far[0], own[1] - far[1], own[2] - far[2]), 5e-3);
    free_facet_point_store(&store);
    free_gco_block(&block);
}

TEST_F(BlockFacetPoints, BadInputFailsWithAMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double tu = 0.005, tv = 0.005;
    {
        block_boundary b = boundary_of({{0.1, 0.1, nan, 0.2, 0.3, 0.4}});
        EXPECT_EQ(-1, find_grid_crossings(&grid_.block, &b, &tu, &tv, &crossings_, &nsnapped_, &count_));
        EXPECT_TRUE(logged("has no valid (u,v)"));
    }
    {
        gridtest::Grid flat({0, 0.5, 0.5}, {0, 0.5, 1});
        block_boundary b = boundary_of({{0.1, 0.1, 0.3, 0.2, 0.3, 0.4}});
        EXPECT_EQ(-1, find_grid_crossings(&flat.block, &b, &tu, &tv, &crossings_, &nsnapped_, &count_));
        EXPECT_TRUE(logged("not finite and strictly increasing"));
    }
    {
        block_boundary b = boundary_of({{0.1, 0.1, 0.3, 0.2, 0.3, 0.4}});
        b.num_points = 5;  // more than its arrays hold
        EXPECT_EQ(-1, find_grid_crossings(&grid_.block, &b, &tu, &tv, &crossings_, &nsnapped_, &count_));
        EXPECT_EQ(-1, make_boundary_points(&grid_.block, records_, nullptr, 0, &b, &store_.store, &store_.set));
    }
    // A node record whose node got no facet point.
    std::vector<grid_intersect> recs(1, grid_intersect{});
    recs[0].num = -12;
    recs[0].catid = -1;
    EXPECT_EQ(-1, make_crossing_points(&grid_.block, records_, recs.data(), 1, &store_.store, &store_.set));
    EXPECT_TRUE(logged("Error in generating intersection facet points"));
    // A snapped boundary point whose record got no facet point.
    {
        block_boundary b = boundary_of({{0.5, 0.1, 0.9, 0.2, 0.7, 0.4}});
        std::vector<grid_intersect> snapped(1, grid_intersect{});
        snapped[0].num = 9;
        snapped[0].seg = 0;
        snapped[0].catid = -1;
        EXPECT_EQ(-1, make_boundary_points(&grid_.block, records_, snapped.data(), 1, &b, &store_.store, &store_.set));
        EXPECT_TRUE(logged("Snapped boundary point 0 of surface 7 has no facet point"));
    }
    // Grid records that do not cover the grid, and a node naming a record
    // beyond the list.
    block_grid_records short_records = records_;
    short_records.nodes.resize(10);
    std::vector<node_state> nodes(9, node_state{kNodeOutside, -1});
    EXPECT_EQ(-1, make_node_points(&grid_.block, short_records, recs.data(), 1, &nodes, &store_.store, &store_.set));
    nodes[4].state = 1;
    EXPECT_EQ(-1, make_node_points(&grid_.block, records_, recs.data(), 1, &nodes, &store_.store, &store_.set));
    EXPECT_TRUE(logged("names crossing 1 of 1"));
}

TEST_F(BlockFacetPoints, DiagnosticsListTheCatidRangeAndBoundaryPoints) {
    run_options.soldiags = 1;
    run_options.info = 1;
    block_boundary b = boundary_of({{0.1, 0.15, 0.9, 0.15, 0.9, 0.8, 0.1, 0.8}});
    ASSERT_EQ(0, run_all(&b));
    EXPECT_TRUE(logged("Grid starting catid after 0 "));
    EXPECT_TRUE(logged("     ending catid 1\n"));
    EXPECT_TRUE(logged("Offset points catia ids and facet within grid\n"));
    EXPECT_TRUE(logged("uvoff 0.100000 0.150000, catid 11 facet 1\n"));
}

}  // namespace
