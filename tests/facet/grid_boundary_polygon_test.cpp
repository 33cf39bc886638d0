// Boundary order and the grid boundary polygon: edges turned to follow their
// face, loops whose edges do not meet reported, iso edges reduced to their
// ends, junctions shared, loops reversed with their edge starts, and the two
// small services of the tracing (segment intersection, grid index range).
#include "facet/grid_boundary_polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/program_code.h"
#include "base/run_options.h"
#include "facet/boundary_face_support.h"
#include "gco/gco_types.h"
#include "support/test_constants.h"

namespace {


using GridPolygon = boundarytest::LoggedTest;

// The shared edge-record face with the ordering and polygon steps.
struct PolygonFace : boundarytest::Face {
    int count() const { return block_edge_count(&block); }

    struct Order {
        std::vector<int32_t> records, halves, dirs, starts;
        int result = 0;
    };
    Order order() {
        Order o;
        const size_t n = static_cast<size_t>(count());
        o.records.resize(n);
        o.halves.resize(n);
        o.dirs.resize(n);
        o.starts.resize(n);
        o.result = order_face_edges(&block, 0, count(), edges.data(), static_cast<int>(edges.size()),
                                    o.records.data(), o.halves.data(), o.dirs.data(), o.starts.data());
        return o;
    }

    struct Polygon {
        int result = 0, nv = 0;
        std::vector<double> pts;
        std::vector<int32_t> flags, ids, starts;
        double area = 0.0;
    };
    Polygon polygon(const Order& o, int capacity = -1) {
        Polygon p;
        int total = 0;
        for (const auto& e : edges) total += e.npts;
        if (capacity < 0) capacity = total;
        p.pts.assign(2 * static_cast<size_t>(total), 0.0);
        p.flags.assign(static_cast<size_t>(total), 0);
        p.ids.assign(static_cast<size_t>(total), 0);
        p.starts.assign(static_cast<size_t>(count()), 0);
        p.result = build_grid_boundary_polygon(&block, edges.data(), o.records.data(), o.halves.data(),
                                               o.dirs.data(), o.starts.data(), capacity, &p.nv, p.pts.data(),
                                               p.flags.data(), p.ids.data(), p.starts.data(), &p.area);
        return p;
    }
};

// Points from (u0, v0) to (u1, v1), n of them, evenly spaced.
std::vector<double> line(double u0, double v0, double u1, double v1, int n) {
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        const double f = static_cast<double>(i) / (n - 1);
        p.push_back(u0 + (u1 - u0) * f);
        p.push_back(v0 + (v1 - v0) * f);
    }
    return p;
}

// The unit square's corners are store points 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1).

TEST_F(GridPolygon, EdgesRunTheWayTheirFaceCurveRangeSays) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.add_edge(line(1, 0, 1, 1, 3), 1, 2);
    f.add_edge(line(0, 1, 1, 1, 4), 3, 2, false);   // stored against the loop
    f.add_edge(line(0, 1, 0, 0, 3), 3, 0);
    f.set_loops({{0, 1, 2, 3}});
    const PolygonFace::Order o = f.order();
    ASSERT_EQ(o.result, 0) << log();
    EXPECT_EQ(o.dirs, (std::vector<int32_t>{1, 1, -1, 1}));
    EXPECT_EQ(o.starts, (std::vector<int32_t>{0, 0, 3, 0}));
    EXPECT_EQ(o.halves, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(log().find("discrepancy"), std::string::npos);
}

TEST_F(GridPolygon, AnEdgeWhoseRangeDisagreesWithItsNeighboursIsTurnedAndReported) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.add_edge(line(1, 0, 1, 1, 3), 1, 2);
    f.add_edge(line(0, 1, 1, 1, 4), 3, 2, true);   // runs 3 -> 2 but says forward
    f.add_edge(line(0, 1, 0, 0, 3), 3, 0);
    f.set_loops({{0, 1, 2, 3}});
    const PolygonFace::Order o = f.order();
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.dirs[2], -1);
    EXPECT_EQ(o.starts[2], 3);
    EXPECT_NE(log().find("it discrepancy curve 502 face 0\n"), std::string::npos) << log();
}

TEST_F(GridPolygon, TheSecondFaceReadsTheSecondHalf) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.add_edge(line(1, 0, 0, 1, 3), 1, 0);
    f.edges[1].face_block[0] = 5;
    f.edges[1].face_block[1] = 0;
    f.edges[1].tpt[2] = 0.0;
    f.edges[1].tpt[3] = 2.0;
    f.set_loops({{0, 1}});
    const PolygonFace::Order o = f.order();
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.halves[1], 6);
}

// A face on a surface closed in v, bounded by its seam on both sides: the
// seam (record 0, from point 0 at u = 0 to point 1 at u = 1) runs along v = 0
// on its first side and back along v = 1 on its second; the two closed edges
// at u = 1 and u = 0 start and end at one point each. Each use of the seam
// takes its own side, and the polygon is the whole (u, v) box.
TEST_F(GridPolygon, ASeamUsedTwiceTakesOneSideForEachUse) {
    PolygonFace f;
    const int seam = f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    std::vector<double>& sides = f.uv[static_cast<size_t>(seam)];
    const std::vector<double> second = line(0, 1, 1, 1, 3);
    std::copy(second.begin(), second.end(), sides.begin() + 6);
    f.edges[seam].face_block[1] = 0;
    f.edges[seam].tpt[2] = 1.0;   // the second use runs backwards
    f.edges[seam].tpt[3] = 0.0;
    f.add_edge(line(1, 0, 1, 1, 3), 1, 1);   // closed at point 1
    f.add_edge(line(0, 1, 0, 0, 3), 0, 0);   // closed at point 0
    f.set_loops({{0, 1, 0, 2}});
    const PolygonFace::Order o = f.order();
    ASSERT_EQ(o.result, 0) << log();
    EXPECT_EQ(o.halves, (std::vector<int32_t>{0, 0, 6, 0}));
    EXPECT_EQ(o.dirs, (std::vector<int32_t>{1, 1, -1, 1}));
    EXPECT_EQ(log().find("discrepancy"), std::string::npos) << log();
    const PolygonFace::Polygon p = f.polygon(o);
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.nv, 4);
    EXPECT_EQ(std::vector<double>(p.pts.begin(), p.pts.begin() + 8), (std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_LT(p.area, 0.0);   // counter-clockwise
}

TEST_F(GridPolygon, ALoopWhoseEdgesDoNotMeetFailsTheFace) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.add_edge(line(1, 0, 1, 1, 3), 1, 2);
    f.add_edge(line(1, 1, 0, 1, 3), 9, 3);   // starts at a point no edge ends at
    f.add_edge(line(0, 1, 0, 0, 3), 3, 0);
    // A sound second loop after the broken one: the face still fails.
    f.add_edge(line(0.2, 0.2, 0.4, 0.2, 2), 10, 11);
    f.add_edge(line(0.4, 0.2, 0.3, 0.4, 2), 11, 12);
    f.add_edge(line(0.3, 0.4, 0.2, 0.2, 2), 12, 10);
    f.set_loops({{0, 1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(f.order().result, -1);
    EXPECT_NE(log().find("  Error on boundary of surface with gco id 77  - constituent edges non-continuous\n"),
              std::string::npos)
        << log();
}

TEST_F(GridPolygon, LoopsOfTwoEdgesAreNotLinkChecked) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.add_edge(line(1, 0, 0, 1, 3), 7, 8);   // meets nothing
    f.set_loops({{0, 1}});
    EXPECT_EQ(f.order().result, 0);
}

TEST_F(GridPolygon, AnEdgeOfAnotherFaceIsASortingError) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.add_edge(line(1, 0, 0, 0, 3), 1, 0);
    f.edges[1].face_block[0] = 3;
    f.set_loops({{0, 1}});
    EXPECT_EQ(f.order().result, -1);
    EXPECT_NE(log().find("Sorting error - face data 0 incorrectly aligned with edges 1\n"), std::string::npos) << log();
}

TEST_F(GridPolygon, ARecordIndexOutsideTheRecordsIsASortingErrorNotARead) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.set_loops({{0}});
    f.edge_list[1] = 40;
    EXPECT_EQ(f.order().result, -1);
    f.edge_list[1] = -2;
    EXPECT_EQ(f.order().result, -1);
}

TEST(LinkEdgeEnds, Table) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 2), 0, 1);   // A: 0 -> 1
    f.add_edge(line(1, 0, 2, 0, 2), 1, 2);   // B starts where A ends
    f.add_edge(line(2, 0, 1, 0, 2), 2, 1);   // C ends where A ends
    f.add_edge(line(0, 0, 0, 1, 2), 0, 5);   // D starts where A starts
    f.add_edge(line(5, 5, 6, 6, 2), 5, 6);   // E meets nothing of A
    f.add_edge(line(0, 0, 0, 0, 3), 4, 4);   // F closed at 4
    f.add_edge(line(0, 0, 1, 1, 2), 4, 8);   // G starts at F's point
    f.set_loops({{0}});
    struct Row {
        int a, b, dir_a, want_result, want_a, want_b;
    } rows[] = {
        {0, 1, 1, 0, 1, 1},     {0, 2, 1, 0, 1, -1},   {0, 1, -1, 0, 1, 1},     // A backwards turns round
        {0, 3, -1, 0, -1, 1},   {0, 3, 1, 0, -1, 1},   {0, 4, 1, -1, 1, 7},
        {5, 6, 1, 0, 1, 1},     {5, 6, -1, 0, -1, 1},                            // a closed edge keeps its way
        {6, 5, 1, 0, -1, 7},    {6, 5, -1, 0, -1, 7},                            // ... also when it comes second
    };
    for (const Row& r : rows) {
        int32_t da = r.dir_a, db = 7;
        EXPECT_EQ(link_edge_ends(f.edges.data(), r.a, r.b, &da, &db), r.want_result) << r.a << " " << r.b;
        EXPECT_EQ(da, r.want_a) << r.a << " " << r.b << " " << r.dir_a;
        EXPECT_EQ(db, r.want_b) << r.a << " " << r.b << " " << r.dir_a;
    }
}

TEST_F(GridPolygon, IsoEdgesGiveOnlyTheirEndsAndJunctionsAreShared) {
    PolygonFace f;
    std::vector<double> top;   // a bulging top edge, not iso
    for (int i = 0; i < 5; ++i) {
        const double u = 1.0 - i / 4.0;
        top.push_back(u);
        top.push_back(1.0 + 0.1 * std::sin(kPi * u));
    }
    f.add_edge(line(0, 0, 1, 0, 5), 0, 1);    // iso-v
    f.add_edge(line(1, 0, 1, 1, 40), 1, 2);   // iso-u, 40 points
    f.add_edge(top, 2, 3);
    f.add_edge(line(0, 1, 0, 0, 3), 3, 0);    // iso-u
    f.set_loops({{0, 1, 2, 3}});
    const PolygonFace::Order o = f.order();
    ASSERT_EQ(o.result, 0);
    const PolygonFace::Polygon p = f.polygon(o);
    ASSERT_EQ(p.result, 0) << log();
    ASSERT_EQ(p.nv, 7);
    const double want[] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(p.pts[static_cast<size_t>(i)], want[i]);
    EXPECT_EQ(p.ids[0], 0);
    EXPECT_EQ(p.ids[1], 1);
    EXPECT_EQ(p.ids[2], 2);
    EXPECT_EQ(p.ids[6], 3);
    EXPECT_EQ(std::vector<int32_t>(p.flags.begin(), p.flags.begin() + 7), (std::vector<int32_t>{-1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(p.starts, (std::vector<int32_t>{0, 1, 2, 6}));
    // The area sum is -2 x the enclosed area for a counter-clockwise loop.
    double trapezoids = 0.0;
    for (int i = 0; i + 1 < 5; ++i) trapezoids += 0.25 * (top[2 * i + 1] + top[2 * i + 3]) / 2.0;
    EXPECT_NEAR(p.area, -2.0 * trapezoids, 1e-12);
}

TEST_F(GridPolygon, APlaneFaceSharesTheJunctionVertexWhateverTheGap) {
    for (int type : {GCO_PLANE, GCO_PSURFACE}) {
        PolygonFace f;
        f.uvals = {0.0, 0.1};   // tolerance 0.01 in u
        f.add_edge(line(0, 0, 1, 0.3, 3), 0, 1);
        f.add_edge(line(1.5, 0.3, 0.5, 1, 3), 1, 2);   // half a unit from the first edge's end
        f.add_edge(line(0.5, 1, 0, 0, 3), 2, 0);
        f.set_loops({{0, 1, 2}}, type);
        const PolygonFace::Order o = f.order();
        ASSERT_EQ(o.result, 0);
        const PolygonFace::Polygon p = f.polygon(o);
        ASSERT_EQ(p.result, 0);
        // Nine points, the loop's closing one dropped; the far junction is
        // kept apart on the psurface only.
        EXPECT_EQ(p.nv, type == GCO_PLANE ? 6 : 7) << type;
    }
}

TEST_F(GridPolygon, BadPolygonInputIsAFailureNotAWrite) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 3), 0, 1);
    f.add_edge(line(1, 0, 0.5, 1, 3), 1, 2);
    f.add_edge(line(0.5, 1, 0, 0, 3), 2, 0);
    f.set_loops({{0, 1, 2}});
    const PolygonFace::Order o = f.order();
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(f.polygon(o, 4).result, -1);   // room for 4 of 7 vertices
    f.uv[1][2] = std::numeric_limits<double>::quiet_NaN();
    const PolygonFace::Polygon p = f.polygon(o);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.nv, 0);
    EXPECT_NE(log().find("not a number"), std::string::npos);
}

TEST(ReverseBoundaryLoops, EachLoopKeepsItsFirstVertexAndRenumbersItsEdgeStarts) {
    // Loop one: vertices 0..4, edges starting at 0, 1, 3; loop two: 5..7, edges at 5, 6.
    std::vector<double> pts;
    for (int i = 0; i < 8; ++i) {
        pts.push_back(i);
        pts.push_back(10 + i);
    }
    std::vector<int32_t> flags{-1, 1, 1, 1, 1, -1, 1, 1};
    std::vector<int32_t> ids{20, 21, 22, 23, 24, 25, 26, 27};
    std::vector<int32_t> starts{0, 1, 3, -5, 6};
    reverse_boundary_loops(pts.data(), flags.data(), ids.data(), 8, starts.data(), 5);
    EXPECT_EQ(ids, (std::vector<int32_t>{20, 24, 23, 22, 21, 25, 27, 26}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pts[2 * static_cast<size_t>(i) + 1] - pts[2 * static_cast<size_t>(i)], 10.0);
    EXPECT_EQ(pts[2], 4.0);
    // 0 + 5 - (3, 1) and 5 + 8 - 6.
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 2, 4, -5, 7}));
}

TEST(IntersectUvSegments, Table) {
    struct Row {
        double p[4], q[4];
        int want;
        double tp, tq, u, v;
    } rows[] = {
        {{0, 0, 2, 0}, {1, -1, 1, 1}, 1, 0.5, 0.5, 1, 0},
        {{0, 0, 2, 0}, {3, -1, 3, 1}, 1, 1.5, 0.5, 3, 0},          // beyond P's end: still reported
        {{0, 0, 2, 0}, {0, 1, 2, 1.0001}, 0, 0, 0, 0, 0},          // nearly parallel
        {{0, 0, 1e-6, 0}, {1, -1, 1, 1}, 0, 0, 0, 0, 0},           // P too short
        {{0, 0, 1, 1}, {0, 1, 1, 0}, 1, 0.5, 0.5, 0.5, 0.5},
        {{0, 0, 1, 0}, {1, 0, 1, 1}, 1, 1.0, 0.0, 1, 0},           // touching at an end
    };
    for (const Row& r : rows) {
        double tp = 0, tq = 0, u = 0, v = 0;
        EXPECT_EQ(intersect_uv_segments(r.p[0], r.p[1], r.p[2], r.p[3], r.q[0], r.q[1], r.q[2], r.q[3], &tp, &tq, &u, &v),
                  r.want);
        EXPECT_NEAR(tp, r.tp, 1e-12);
        EXPECT_NEAR(tq, r.tq, 1e-12);
        EXPECT_NEAR(u, r.u, 1e-12);
        EXPECT_NEAR(v, r.v, 1e-12);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double tp = 0, tq = 0, u = 0, v = 0;
    EXPECT_EQ(intersect_uv_segments(nan, 0, 1, 1, 0, 1, 1, 0, &tp, &tq, &u, &v), 0);
}

TEST(GridIndexRange, Table) {
    std::vector<double> u{0, 1, 2, 3}, v{0, 10, 20};
    std::vector<double> flat{1, 1, 1};   // zero spacing
    facet_surface_block b{};
    b.nuvals = 4;
    b.uvals = u.data();
    b.nvvals = 3;
    b.vvals = v.data();
    struct Row {
        double u0, v0, u1, v1;
        int iu0, iu1, iv0, iv1;
    } rows[] = {
        {1.5, 12, 1.7, 15, 1, 2, 1, 2},     // inside one interval: first = last - 1
        {1.7, 15, 1.5, 12, 1, 2, 1, 2},     // corners either way round
        {0.2, 1, 0.3, 2, 0, 1, 0, 1},
        {-1, -5, 5, 25, 0, 3, 0, 2},
        {0.5, 5, 2.5, 15, 0, 3, 0, 2},
        {1, 10, 2, 20, 0, 3, 0, 2},         // on grid lines
    };
    for (const Row& r : rows) {
        int a = -9, c = -9, d = -9, e = -9;
        grid_index_range(&b, r.u0, r.v0, r.u1, r.v1, &a, &c, &d, &e);
        EXPECT_EQ(a, r.iu0);
        EXPECT_EQ(c, r.iu1);
        EXPECT_EQ(d, r.iv0);
        EXPECT_EQ(e, r.iv1);
    }
    b.uvals = flat.data();
    b.nuvals = 3;
    b.nvvals = 0;
    int a = -9, c = -9, d = -9, e = -9;
    grid_index_range(&b, 1, 0, 1, 0, &a, &c, &d, &e);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(e, 0);
}

}  // namespace

namespace {

// The crossing-check polygon keeps every point but each edge's last: a
// straight iso-u edge of 40 points gives 39 vertices here.
TEST_F(GridPolygon, TheFaceBoundaryKeepsEveryPointButEachEdgesLast) {
    PolygonFace f;
    f.add_edge(line(0, 0, 1, 0, 5), 0, 1);
    f.add_edge(line(1, 0, 1, 1, 40), 1, 2);
    f.add_edge(line(0, 1, 1, 1, 5), 3, 2, false);
    f.add_edge(line(0, 1, 0, 0, 3), 3, 0);
    f.add_edge(line(0.2, 0.2, 0.4, 0.2, 2), 10, 11);   // a hole
    f.add_edge(line(0.4, 0.2, 0.3, 0.4, 3), 11, 12);
    f.add_edge(line(0.3, 0.4, 0.2, 0.2, 2), 12, 10);
    f.set_loops({{0, 1, 2, 3}, {4, 5, 6}});
    face_uv_boundary p;
    ASSERT_EQ(build_face_uv_boundary(&f.block, 0, f.edges.data(), static_cast<int>(f.edges.size()), &p), 0) << log();
    EXPECT_EQ(p.num_vertices, 4 + 39 + 4 + 2 + 1 + 2 + 1);
    EXPECT_EQ(p.num_edges, 7);
    EXPECT_EQ(p.edge_starts, (std::vector<int32_t>{0, 4, 43, 47, -49, 50, 52}));
    for (int i = 0; i < p.num_vertices; ++i) EXPECT_EQ(p.loop_flags[static_cast<size_t>(i)], i == 49 ? -1 : 1) << i;
    // The reversed top edge is walked from its last point: (1, 1) first.
    EXPECT_EQ(p.point_indices[43], 2);
    EXPECT_DOUBLE_EQ(p.points[2 * 43], 1.0);
    EXPECT_DOUBLE_EQ(p.points[2 * 44], 0.75);
    // Outer loop counter-clockwise (-2), the hole too (-2 x 0.02).
    EXPECT_NEAR(p.area_sum, -2.0 - 0.04, 1e-12);
    // A face whose loop does not close fails and leaves nothing.
    f.ipts[2][0] = 77;
    EXPECT_EQ(build_face_uv_boundary(&f.block, 0, f.edges.data(), static_cast<int>(f.edges.size()), &p), -1);
    EXPECT_EQ(p.num_vertices, 0);
    EXPECT_TRUE(p.points.empty());
}

}  // namespace
