// Boundary polygon of a surface block: loops collected with their edge lists,
// self-crossings cut out with the edge lists kept in step, clockwise
// boundaries turned, and points added where a segment crossing a u grid line
// strays from a curved surface.
#include "facet/block_boundary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "facet/boundary_crossing_repair.h"
#include "facet/boundary_face_support.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "support/brep_test_solids.h"

namespace {

using BlockBoundary = boundarytest::LoggedTest;

// The shared edge-record face with whole polygons as loops.
struct Face : boundarytest::Face {
    // Polygon loops (u, v pairs, closed implicitly), one straight edge per
    // side with `per_edge` points; store points numbered from `first_id`.
    void add_polygon(const std::vector<double>& corners, int per_edge, int first_id, std::vector<int>* loop) {
        const int n = static_cast<int>(corners.size() / 2);
        for (int k = 0; k < n; ++k) {
            const int m = (k + 1) % n;
            std::vector<double> pts;
            for (int i = 0; i < per_edge; ++i) {
                const double f = static_cast<double>(i) / (per_edge - 1);
                pts.push_back(corners[2 * k] + (corners[2 * m] - corners[2 * k]) * f);
                pts.push_back(corners[2 * k + 1] + (corners[2 * m + 1] - corners[2 * k + 1]) * f);
            }
            loop->push_back(add_edge(pts, first_id + k, first_id + m));
        }
    }
    int collect(block_boundary* out) {
        return collect_block_boundary(&block, 0, edges.data(), static_cast<int>(edges.size()), out);
    }
};

// The (u, v) of polygon point i.
std::vector<double> at(const block_boundary& b, int i) {
    return {b.points[2 * static_cast<size_t>(i)], b.points[2 * static_cast<size_t>(i) + 1]};
}

// A hand-made boundary: loops of (u, v) corners, one edge per corner (edge k
// of a loop starts at its corner k and has record index = running edge count).
block_boundary hand_boundary(const std::vector<std::vector<double>>& loops) {
    block_boundary b;
    for (const auto& l : loops) {
        for (size_t k = 0; k < l.size() / 2; ++k) {
            b.points.push_back(l[2 * k]);
            b.points.push_back(l[2 * k + 1]);
            b.flags.push_back(k == 0 ? -1 : 1);
            const int32_t s = b.num_points;
            b.edge_starts.push_back(k == 0 ? -s : s);
            b.edge_records.push_back(b.num_edges);
            ++b.num_points;
            ++b.num_edges;
        }
        ++b.num_loops;
    }
    b.offset.assign(b.points.size(), 0.0);
    b.words.assign(2 * static_cast<size_t>(b.num_points) + 1, 0);
    return b;
}

// Every edge start lies in the polygon, they rise within a loop, the first
// edge of every loop starts at a point flagged -1 (negated after the first
// loop) and the arrays have the sizes of the point count.
void expect_consistent(const block_boundary& b) {
    ASSERT_EQ(b.points.size(), 2 * static_cast<size_t>(b.num_points));
    ASSERT_EQ(b.flags.size(), static_cast<size_t>(b.num_points));
    ASSERT_EQ(b.offset.size(), 2 * static_cast<size_t>(b.num_points));
    ASSERT_EQ(b.words.size(), 2 * static_cast<size_t>(b.num_points) + 1);
    ASSERT_EQ(b.edge_starts.size(), static_cast<size_t>(b.num_edges));
    ASSERT_EQ(b.edge_records.size(), static_cast<size_t>(b.num_edges));
    int prev = -1;
    for (int k = 0; k < b.num_edges; ++k) {
        const int32_t s = b.edge_starts[static_cast<size_t>(k)];
        const int32_t a = s < 0 ? -s : s;
        ASSERT_LT(a, b.num_points) << k;
        if (k == 0 || s < 0) {
            EXPECT_EQ(b.flags[static_cast<size_t>(a)], -1) << k;
        } else {
            EXPECT_GT(a, prev) << k;
        }
        prev = a;
    }
    for (double x : b.points) EXPECT_TRUE(std::isfinite(x));
}

// ---- Collection ----

TEST_F(BlockBoundary, ARectangleOnAPlaneGivesFourPointsWithoutDuplicateJoints) {
    Face f;
    std::vector<int> loop;
    f.add_polygon({0.1, 0.2, 0.9, 0.2, 0.9, 0.8, 0.1, 0.8}, 5, 0, &loop);
    f.set_loops({loop}, GCO_PLANE);
    block_boundary b;
    ASSERT_EQ(f.collect(&b), 0) << log();
    ASSERT_EQ(b.num_points, 4);
    EXPECT_EQ(b.flags, (std::vector<int32_t>{-1, 1, 1, 1}));
    EXPECT_EQ(at(b, 0), (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(at(b, 2), (std::vector<double>{0.9, 0.8}));
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(b.edge_records, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(b.num_edges, 4);
    EXPECT_EQ(b.num_loops, 1);
    // Counter-clockwise: minus twice the enclosed area.
    EXPECT_NEAR(b.area_sum, -2.0 * 0.8 * 0.6, 1e-12);
    expect_consistent(b);
}

TEST_F(BlockBoundary, AHoleIsASecondLoopWithANegatedFirstEdgeStart) {
    Face f;
    std::vector<int> outer, hole;
    f.add_polygon({0, 0, 1, 0, 1, 1, 0, 1}, 2, 0, &outer);
    f.add_polygon({0.3, 0.3, 0.3, 0.6, 0.6, 0.6}, 4, 10, &hole);   // clockwise triangle
    f.set_loops({outer, hole});
    block_boundary b;
    ASSERT_EQ(f.collect(&b), 0) << log();
    // The square's 4 corners; the hole's 3 corners and the 2 inner points of
    // its diagonal side (the two axis-parallel sides give their ends only).
    ASSERT_EQ(b.num_points, 9);
    EXPECT_EQ(b.num_loops, 2);
    EXPECT_EQ(b.flags[4], -1);
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 1, 2, 3, -4, 5, 6}));
    EXPECT_EQ(b.edge_records, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    expect_consistent(b);
}

TEST_F(BlockBoundary, CollectionFailuresLeaveAnEmptyPolygonAndSayWhy) {
    {
        Face f;
        std::vector<int> loop;
        f.add_polygon({0, 0, 1, 0.2, 0.4, 1}, 3, 0, &loop);
        f.uv[1][2] = std::numeric_limits<double>::quiet_NaN();
        f.set_loops({loop});
        block_boundary b;
        EXPECT_EQ(f.collect(&b), -1);
        EXPECT_EQ(b.num_points, 0);
        EXPECT_TRUE(b.points.empty());
        EXPECT_NE(log().find("not a number"), std::string::npos) << log();
    }
    {
        Face f;
        std::vector<int> loop;
        f.add_polygon({0, 0, 1, 0.2, 0.4, 1}, 3, 0, &loop);
        f.edges[1].face_block[0] = 4;   // an edge of another block
        f.set_loops({loop});
        block_boundary b;
        EXPECT_EQ(f.collect(&b), -1);
        EXPECT_EQ(b.num_edges, 0);
        EXPECT_NE(log().find("Sorting error - face data 0 incorrectly aligned with edges 1\n"), std::string::npos);
    }
    {
        Face f;
        std::vector<int> loop;
        f.add_polygon({0, 0, 1, 0.2, 0.4, 1}, 3, 0, &loop);
        f.set_loops({loop});
        f.block.nedges = nullptr;
        block_boundary b;
        EXPECT_EQ(f.collect(&b), -1);
        EXPECT_NE(log().find("no loop data"), std::string::npos);
    }
    {
        // No loops at all: nothing to facet, which is no error.
        Face f;
        f.set_loops({});
        block_boundary b;
        EXPECT_EQ(f.collect(&b), 0);
        EXPECT_EQ(b.num_points, 0);
    }
}

// ---- Self-crossings ----

TEST(BoundarySelfCrossings, AFigureOfEightLosesItsSmallLobeAndGetsTheCrossingPoint) {
    // Segment 2 (4,2)-(5,3) and segment 4 (5,2)-(4,3) cross at (4.5, 2.5);
    // point 4 (5,2) is the lobe between them.
    block_boundary b = hand_boundary({{0, 0, 4, 0, 4, 2, 5, 3, 5, 2, 4, 3, 0, 3}});
    remove_boundary_self_crossings(&b);
    ASSERT_EQ(b.num_points, 6);
    EXPECT_EQ(at(b, 3), (std::vector<double>{4.5, 2.5}));
    EXPECT_EQ(at(b, 4), (std::vector<double>{4, 3}));
    // The edge of point 4 alone went; the ones behind it moved down.
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(b.edge_records, (std::vector<int32_t>{0, 1, 2, 3, 5, 6}));
    EXPECT_EQ(b.num_edges, 6);
    int s1 = 0, s2 = 0;
    EXPECT_EQ(loop_self_crossing(b.points.data(), b.num_points, &s1, &s2), 0);
    expect_consistent(b);
}

TEST(BoundarySelfCrossings, AnEdgeThatBeganInTheCutRunStartsBehindIt) {
    block_boundary b = hand_boundary({{0, 0, 4, 0, 4, 2, 5, 3, 5, 2, 4, 3, 0, 3}});
    // Edges: 0 at point 0, 1 at point 3, 2 at point 4 (runs on to point 6).
    b.edge_starts = {0, 3, 4};
    b.edge_records = {10, 11, 12};
    b.num_edges = 3;
    remove_boundary_self_crossings(&b);
    ASSERT_EQ(b.num_points, 6);
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 3, 4}));
    EXPECT_EQ(b.edge_records, (std::vector<int32_t>{10, 11, 12}));
    expect_consistent(b);
}

TEST(BoundarySelfCrossings, OnlyTheCrossingLoopChangesAndLaterLoopsKeepTheirSigns) {
    block_boundary b = hand_boundary({{-1, -1, 10, -1, 10, 10, -1, 10},
                                      {0, 0, 4, 0, 4, 2, 5, 3, 5, 2, 4, 3, 0, 3},
                                      {6, 6, 7, 6, 7, 7}});
    remove_boundary_self_crossings(&b);
    ASSERT_EQ(b.num_points, 4 + 6 + 3);
    EXPECT_EQ(at(b, 4 + 3), (std::vector<double>{4.5, 2.5}));
    EXPECT_EQ(b.flags[10], -1);
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 1, 2, 3, -4, 5, 6, 7, 8, 9, -10, 11, 12}));
    EXPECT_EQ(b.num_edges, 13);
    EXPECT_EQ(b.edge_records[9], 10);
    expect_consistent(b);
}

TEST(BoundarySelfCrossings, ATinyCrossingSegmentIsReplacedByItsMidpoint) {
    // Segment 2 is 4e-6 long and crosses segment 0; the lines give no sound
    // intersection, so the replacement is the short segment's midpoint.
    block_boundary b = hand_boundary({{0, 0, 2, 0, 1, 2e-6, 1, -2e-6, 0.5, -1}});
    remove_boundary_self_crossings(&b);
    ASSERT_EQ(b.num_points, 4);
    EXPECT_NEAR(at(b, 1)[0], 1.0, 1e-12);
    EXPECT_NEAR(at(b, 1)[1], 0.0, 1e-12);
    expect_consistent(b);
}

TEST(BoundarySelfCrossings, AStarWithManyCrossingsEndsUncrossed) {
    // A pentagram: five crossings; every cut removes a point, so the work ends.
    std::vector<double> star;
    for (int k = 0; k < 5; ++k) {
        const double a = 2.0 * 3.14159265358979 * (2 * k) / 5.0 + 0.3;
        star.push_back(std::cos(a));
        star.push_back(std::sin(a));
    }
    block_boundary b = hand_boundary({star});
    remove_boundary_self_crossings(&b);
    EXPECT_GE(b.num_points, 3);
    int s1 = 0, s2 = 0;
    EXPECT_EQ(loop_self_crossing(b.points.data(), b.num_points, &s1, &s2), 0);
    expect_consistent(b);
}

TEST(BoundarySelfCrossings, AnUncrossedOrDamagedBoundaryIsLeftAsItIs) {
    block_boundary b = hand_boundary({{0, 0, 1, 0, 1, 1, 0, 1}});
    const block_boundary before = b;
    remove_boundary_self_crossings(&b);
    EXPECT_EQ(b.points, before.points);
    EXPECT_EQ(b.edge_starts, before.edge_starts);
    // A not-a-number point crosses nothing and stays (collection never lets one in).
    block_boundary n = hand_boundary({{0, 0, 4, 0, std::nan(""), 2, 0, 3}});
    remove_boundary_self_crossings(&n);
    EXPECT_EQ(n.num_points, 4);
    // Counts that disagree with the arrays: nothing is touched.
    block_boundary d = hand_boundary({{0, 0, 4, 0, 4, 2, 5, 3, 5, 2, 4, 3, 0, 3}});
    d.edge_records.pop_back();
    remove_boundary_self_crossings(&d);
    EXPECT_EQ(d.num_points, 7);
}

// ---- Orientation ----

// Each edge position's first polygon point and the next position's (the
// loop's first for the last edge) are the two ends of its edge record.
void expect_edges_match_points(const Face& f, const block_boundary& b) {
    for (int k = 0; k < b.num_edges; ++k) {
        const int32_t s = std::abs(b.edge_starts[static_cast<size_t>(k)]);
        const bool last = k + 1 == b.num_edges || b.edge_starts[static_cast<size_t>(k + 1)] < 0;
        int32_t loop_first = s;
        while (b.flags[static_cast<size_t>(loop_first)] != -1) --loop_first;
        const int32_t e = last ? loop_first : std::abs(b.edge_starts[static_cast<size_t>(k + 1)]);
        const facet_edge_record& r = f.edges[static_cast<size_t>(b.edge_records[static_cast<size_t>(k)])];
        const std::vector<double> a = {r.uv[0], r.uv[1]};
        const std::vector<double> z = {r.uv[2 * (r.npts - 1)], r.uv[2 * (r.npts - 1) + 1]};
        const std::vector<double> p = at(b, s), q = at(b, e);
        EXPECT_TRUE((p == a && q == z) || (p == z && q == a)) << "edge position " << k;
    }
}

TEST_F(BlockBoundary, AClockwiseBoundaryIsTurnedWithItsEdgeLists) {
    Face f;
    std::vector<int> outer, hole;
    f.add_polygon({0, 0, 0, 1, 1, 1, 1, 0}, 2, 0, &outer);          // clockwise
    f.add_polygon({0.2, 0.2, 0.6, 0.2, 0.4, 0.6}, 2, 10, &hole);    // counter-clockwise
    f.set_loops({outer, hole});
    block_boundary b;
    ASSERT_EQ(f.collect(&b), 0) << log();
    ASSERT_GT(b.area_sum, 0.0);
    expect_edges_match_points(f, b);
    const double area = b.area_sum;
    EXPECT_EQ(orient_boundary(&b), -1);
    EXPECT_EQ(b.area_sum, -area);
    EXPECT_EQ(at(b, 0), (std::vector<double>{0, 0}));
    EXPECT_EQ(at(b, 1), (std::vector<double>{1, 0}));
    EXPECT_EQ(at(b, 3), (std::vector<double>{0, 1}));
    EXPECT_EQ(at(b, 4), (std::vector<double>{0.2, 0.2}));
    EXPECT_EQ(at(b, 5), (std::vector<double>{0.4, 0.6}));
    EXPECT_EQ(b.edge_records, (std::vector<int32_t>{3, 2, 1, 0, 6, 5, 4}));
    expect_edges_match_points(f, b);
    expect_consistent(b);
    // Turned once, the boundary runs counter-clockwise: a second call keeps it.
    EXPECT_EQ(orient_boundary(&b), 1);
    EXPECT_EQ(at(b, 1), (std::vector<double>{1, 0}));
}

TEST_F(BlockBoundary, ACounterClockwiseBoundaryKeepsItsOrder) {
    Face f;
    std::vector<int> loop;
    f.add_polygon({0, 0, 1, 0, 1, 1, 0, 1}, 3, 0, &loop);
    f.set_loops({loop});
    block_boundary b;
    ASSERT_EQ(f.collect(&b), 0);
    const block_boundary before = b;
    EXPECT_EQ(orient_boundary(&b), 1);
    EXPECT_EQ(b.points, before.points);
    EXPECT_EQ(b.edge_records, before.edge_records);
    block_boundary empty;
    EXPECT_EQ(orient_boundary(&empty), 1);
}

// ---- Refinement at u lines ----

// A unit cylinder (u along the axis, v the angle) in a block of its own, and a
// boundary over a grid of u lines 0 .. 4 and v lines 0, 0.6, 1.2.
class UlineRefinement : public BlockBoundary {
protected:
    void SetUp() override {
        BlockBoundary::SetUp();
        gblock_ = make_test_block();
        surface_ = append_test_entity(&gblock_, GCO_CYLINDER, create_cylinder(-1));
        block_.surfid = surface_;
        block_.surface_type = GCO_CYLINDER;
        block_.nuvals = static_cast<int32_t>(u_.size());
        block_.nvvals = static_cast<int32_t>(v_.size());
        block_.uvals = u_.data();
        block_.vvals = v_.data();
    }
    void TearDown() override {
        free_gco_block(&gblock_);
        BlockBoundary::TearDown();
    }
    void refine(block_boundary* b, double tol = 0.01) {
        refine_boundary_at_u_lines(gblock_.gco_data, &block_, edges_.data(), static_cast<int>(edges_.size()), tol, b);
    }
    std::vector<double> surface_point(const std::vector<double>& uv) {
        double p[3] = {0, 0, 0};
        EXPECT_EQ(eval_gco_surface(gblock_.gco_data, surface_, 1, uv.data(), p), 0);
        return {p[0], p[1], p[2]};
    }
    // Distance of the surface point at uv from the line through the surface
    // points at a and b.
    double off_chord(const std::vector<double>& uv, const std::vector<double>& a, const std::vector<double>& b) {
        const std::vector<double> P = surface_point(uv), A = surface_point(a), B = surface_point(b);
        double d[3], w[3];
        for (int c = 0; c < 3; ++c) {
            d[c] = B[c] - A[c];
            w[c] = P[c] - A[c];
        }
        const double t = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double s = 0.0;
        for (int c = 0; c < 3; ++c) s += (w[c] - t * d[c]) * (w[c] - t * d[c]);
        return std::sqrt(s);
    }

    gco_block gblock_{};
    int32_t surface_ = 0;
    std::vector<double> u_{0, 1, 2, 3, 4}, v_{0, 0.6, 1.2};
    facet_surface_block block_{};
    std::vector<facet_edge_record> edges_ = std::vector<facet_edge_record>(8, facet_edge_record{});
};

TEST_F(UlineRefinement, ASegmentAcrossThreeInteriorULinesGainsAPointOnEach) {
    // Segment 0 climbs 1.2 radians while it crosses u = 1, 2, 3; the other two
    // run along the grid axes.
    block_boundary b = hand_boundary({{0.5, 0.0, 3.5, 1.2, 0.5, 1.2}});
    refine(&b);
    ASSERT_EQ(b.num_points, 6) << log();
    EXPECT_EQ(b.flags, (std::vector<int32_t>{-1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 4, 5}));
    EXPECT_EQ(at(b, 4), (std::vector<double>{3.5, 1.2}));
    const std::vector<double> A = {0.5, 0.0}, B = {3.5, 1.2};
    for (int i = 1; i <= 3; ++i) {
        const std::vector<double> p = at(b, i);
        EXPECT_GT(p[0], at(b, i - 1)[0]) << i;
        EXPECT_GT(p[1], at(b, i - 1)[1]) << i;
        // The new point's surface point is no farther from the chord than the
        // straight crossing's (the middle one, by symmetry, is that point).
        const double uL = static_cast<double>(i);
        const std::vector<double> straight = {uL, (uL - 0.5) / 3.0 * 1.2};
        EXPECT_LE(off_chord(p, A, B), off_chord(straight, A, B) + 1e-9) << i;
        if (i != 2) {
            EXPECT_LT(off_chord(p, A, B), off_chord(straight, A, B) - 1e-4) << i;
        }
    }
    expect_consistent(b);
}

TEST_F(UlineRefinement, OnATorusLikeSurfaceOfRevolutionEachCrossedULineGainsAPoint) {
    // An arc of radius 1 about (5, 0, 0) turned about the y axis: u the arc's
    // angle, v the turning angle. The segment crosses u = -0.6, 0 and 0.6.
    block_.surfid = append_test_entity(
        &gblock_, GCO_SREVOLUTION,
        surftest::srevolution_with(surftest::generator_taking(GCO_CONIC, surftest::arc(5, 0, 0, 1, -1.2, 1.2)),
                                   {0, 0, 0, 0, 1, 0}));
    ASSERT_GT(block_.surfid, 0);
    block_.surface_type = GCO_SREVOLUTION;
    u_ = {-1.2, -0.6, 0.0, 0.6, 1.2};
    block_.uvals = u_.data();
    block_boundary b = hand_boundary({{-0.9, 0.0, 0.9, 1.2, -0.9, 1.2}});
    refine(&b);
    ASSERT_EQ(b.num_points, 6) << log();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_GT(at(b, i)[0], at(b, i - 1)[0]) << i;
        EXPECT_GE(at(b, i)[1], at(b, i - 1)[1]) << i;
    }
    // Each new point lies between the u lines on either side of its own.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GT(at(b, i)[0], u_[static_cast<size_t>(i) - 1]) << i;
        EXPECT_LT(at(b, i)[0], u_[static_cast<size_t>(i) + 1]) << i;
    }
    expect_consistent(b);
}

TEST_F(UlineRefinement, ALongSegmentGainsMorePointsThanTheArraysFirstHeld) {
    // 39 interior u lines under one turning segment: the arrays grow while
    // the points go in.
    u_.clear();
    for (int k = 0; k <= 40; ++k) u_.push_back(k);
    block_.nuvals = static_cast<int32_t>(u_.size());
    block_.uvals = u_.data();
    block_boundary b = hand_boundary({{0.5, 0.0, 39.5, 1.2, 0.5, 1.2}});
    refine(&b);
    ASSERT_EQ(b.num_points, 3 + 39) << log();
    for (int i = 1; i <= 40; ++i) EXPECT_GT(at(b, i)[0], at(b, i - 1)[0]) << i;
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 40, 41}));
    expect_consistent(b);
}

TEST_F(UlineRefinement, PointsGoInWalkingOrderAndLaterLoopsMoveUp) {
    // The closing segment (3.5, 1.2) -> (0.5, 0) runs down in u; a second loop
    // behind it moves up by the points added.
    block_boundary b = hand_boundary({{0.5, 0.0, 3.5, 0.0, 3.5, 1.2}, {1.5, 0.3, 1.7, 0.3, 1.6, 0.4}});
    refine(&b);
    ASSERT_EQ(b.num_points, 9) << log();
    for (int i = 3; i <= 5; ++i) EXPECT_GT(at(b, i - 1)[0], at(b, i)[0]) << i;
    EXPECT_EQ(b.flags[6], -1);
    EXPECT_EQ(b.edge_starts, (std::vector<int32_t>{0, 1, 2, -6, 7, 8}));
    EXPECT_EQ(at(b, 6), (std::vector<double>{1.5, 0.3}));
    expect_consistent(b);
}

TEST_F(UlineRefinement, SegmentsAlongAxesNearlyStraightOrEndingNearALineAreLeftAlone) {
    struct Case {
        const char* what;
        std::vector<double> loop;
        int want_points;
    } cases[] = {
        {"along the grid axes", {0.5, 0.0, 3.5, 0.0, 3.5, 1.2, 0.5, 1.2}, 4},
        {"hardly turning: within a quarter of the tolerance", {0.5, 0.0, 3.5, 0.001, 0.5, 0.001}, 3},
        {"u = 2 within 0.01 of the end: only u = 1", {0.5, 0.0, 2.005, 1.2, 0.5, 1.2}, 4},
        {"between two u lines", {1.1, 0.0, 1.9, 1.2, 1.1, 1.2}, 3},
    };
    for (const Case& c : cases) {
        block_boundary b = hand_boundary({c.loop});
        refine(&b);
        EXPECT_EQ(b.num_points, c.want_points) << c.what;
        expect_consistent(b);
    }
}

TEST_F(UlineRefinement, TheSegmentEndingAtTheOnePointOfALongEdgeIsNotRefined) {
    block_boundary b = hand_boundary({{0.5, 0.0, 3.5, 1.2, 0.5, 1.2}});
    // Edge 1 (record 1) kept its first point only of its three.
    edges_[1].npts = 3;
    refine(&b);
    EXPECT_EQ(b.num_points, 3);
    edges_[1].npts = 2;
    refine(&b);
    EXPECT_EQ(b.num_points, 6);
}

TEST_F(UlineRefinement, EvaluationFailuresAndBadValuesAddNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        block_boundary b = hand_boundary({{0.5, 0.0, 3.5, 1.2, 0.5, 1.2}});
        block_.surfid = -1;   // no entity
        refine(&b);
        EXPECT_EQ(b.num_points, 3);
        block_.surfid = surface_;
    }
    {
        block_boundary b = hand_boundary({{0.5, 0.0, nan, 1.2, 0.5, 1.2}});
        refine(&b);
        EXPECT_EQ(b.num_points, 3);
    }
    {
        block_boundary b = hand_boundary({{0.5, 0.0, 3.5, 1.2, 0.5, 1.2}});
        refine(&b, nan);
        EXPECT_EQ(b.num_points, 3);
        u_[2] = nan;
        refine(&b);
        EXPECT_EQ(b.num_points, 3);
    }
    {
        // Zero-spacing grid: nothing to cross.
        block_boundary b = hand_boundary({{0.5, 0.0, 3.5, 1.2, 0.5, 1.2}});
        u_ = {2, 2, 2, 2, 2};
        block_.uvals = u_.data();
        refine(&b);
        EXPECT_EQ(b.num_points, 3);
    }
}

}  // namespace
