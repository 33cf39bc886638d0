// Hole bridging and ear clipping of facet polygons: the cut of a square, of
// polygons on a line, of polygons with holes (hand-made and random simple
// ones, checked by area and by where each triangle lies), the merge of close
// points, spikes, concave quadrilaterals and bad input.
#include "facet/trace_polygon_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "support/test_progress_file.h"

namespace {

// A polygon with holes: loops of (u, v) points, the outer one first
// (counter-clockwise), the holes clockwise; point numbers run from 0 in
// loop order.
using Loop = std::vector<std::array<double, 2>>;

struct Bridged {
    std::vector<double> uv;
    std::vector<int32_t> numbers;
};

std::vector<int32_t> loop_list(const std::vector<Loop>& loops) {
    std::vector<int32_t> list;
    int32_t next = 0;
    for (const Loop& l : loops) {
        list.push_back(static_cast<int32_t>(l.size()));
        for (size_t k = 0; k < l.size(); ++k) list.push_back(next++);
    }
    return list;
}

std::vector<double> all_uv(const std::vector<Loop>& loops) {
    std::vector<double> uv;
    for (const Loop& l : loops)
        for (const auto& p : l) uv.insert(uv.end(), {p[0], p[1]});
    return uv;
}

// Point positions by number.
std::vector<std::array<double, 2>> positions(const std::vector<Loop>& loops) {
    std::vector<std::array<double, 2>> pos;
    for (const Loop& l : loops) pos.insert(pos.end(), l.begin(), l.end());
    return pos;
}

// Bridges and cuts the polygon; the triangles, the result in *result.
std::vector<int32_t> cut(const std::vector<Loop>& loops, int* result) {
    std::vector<int32_t> list = loop_list(loops);
    std::vector<double> uv = all_uv(loops);
    std::vector<int32_t> numbers;
    EXPECT_EQ(0, bridge_facet_loops(static_cast<int>(loops.size()), list.data(), uv, numbers));
    const int n = static_cast<int>(numbers.size());
    EXPECT_EQ(uv.size(), 2 * numbers.size());
    uv.insert(uv.end(), {uv[0], uv[1], uv[2], uv[3]});
    numbers.insert(numbers.end(), {numbers[0], numbers[1]});
    std::vector<int32_t> triangles;
    *result = triangulate_trace_polygon(triangles, n, uv.data(), numbers.data());
    return triangles;
}

double polygon_loop_area(const Loop& l) {
    double a = 0;
    for (size_t k = 0; k < l.size(); ++k) {
        const auto& p = l[k];
        const auto& q = l[(k + 1) % l.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

bool inside(const Loop& l, double x, double y) {
    bool in = false;
    for (size_t k = 0, j = l.size() - 1; k < l.size(); j = k++) {
        const auto& a = l[k];
        const auto& b = l[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

// Every triangle has three different points, turns counter-clockwise, lies
// inside the outer loop and outside the holes, and the areas add up to the
// polygon's.
void expect_cover(const std::vector<Loop>& loops, const std::vector<int32_t>& triangles) {
    ASSERT_EQ(0u, triangles.size() % 3);
    const auto pos = positions(loops);
    double want = polygon_loop_area(loops[0]);
    for (size_t h = 1; h < loops.size(); ++h) want += polygon_loop_area(loops[h]);  // holes are clockwise
    double got = 0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const int32_t i = triangles[t], j = triangles[t + 1], k = triangles[t + 2];
        ASSERT_TRUE(i != j && j != k && i != k) << "triangle " << t / 3 << " repeats a point";
        const auto &a = pos[static_cast<size_t>(i)], &b = pos[static_cast<size_t>(j)], &c = pos[static_cast<size_t>(k)];
        const double area = ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        EXPECT_GE(area, -1e-12) << "triangle " << t / 3 << " turns the wrong way";
        got += area;
        if (area < 1e-9) continue;  // a sliver's centre may sit on an edge
        const double cx = (a[0] + b[0] + c[0]) / 3, cy = (a[1] + b[1] + c[1]) / 3;
        EXPECT_TRUE(inside(loops[0], cx, cy)) << "triangle " << t / 3 << " outside the outer loop";
        for (size_t h = 1; h < loops.size(); ++h)
            EXPECT_FALSE(inside(loops[h], cx, cy)) << "triangle " << t / 3 << " in hole " << h;
    }
    EXPECT_NEAR(want, got, 1e-9 * std::fabs(want));
}

// Cuts n points given as a closed list (first two repeated by this helper).
std::vector<int32_t> cut_list(std::vector<double> uv, std::vector<int32_t> numbers, int* result) {
    const int n = static_cast<int>(numbers.size());
    uv.insert(uv.end(), {uv[0], uv[1], uv[2], uv[3]});
    numbers.insert(numbers.end(), {numbers[0], numbers[1]});
    std::vector<int32_t> triangles;
    *result = triangulate_trace_polygon(triangles, n, uv.data(), numbers.data());
    return triangles;
}

class TracePolygonTriangulation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("triangulation_"));
        saved_ = run_options;
        run_options.errors = 1;
        run_options.soltol = 0.01;
    }
    void TearDown() override {
        run_options = saved_;
        progress_.close();
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    TestProgressFile progress_;
    decltype(run_options) saved_{};
};

TEST_F(TracePolygonTriangulation, SquareIsCutFromP0ThroughP2) {
    int r = -2;
    auto t = cut_list({0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 3}, &r);
    EXPECT_EQ(0, r);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0}), t);
}

TEST_F(TracePolygonTriangulation, TriangleStaysAndRepeatedFirstPointCloses) {
    int r = -2;
    EXPECT_EQ((std::vector<int32_t>{4, 7, 9}), cut_list({0, 0, 2, 0, 1, 1}, {4, 7, 9}, &r));
    EXPECT_EQ(0, r);
    // The first point again at the end: the same triangle.
    EXPECT_EQ((std::vector<int32_t>{4, 7, 9}), cut_list({0, 0, 2, 0, 1, 1, 0, 0}, {4, 7, 9, 4}, &r));
    EXPECT_EQ(0, r);
}

TEST_F(TracePolygonTriangulation, PointsOnALineGiveNoTriangleAndNoError) {
    struct Case {
        const char* name;
        std::vector<double> uv;
    };
    const Case cases[] = {
        {"three", {0, 0, 1, 1, 2, 2}},
        {"five out and back", {0, 0, 1, 0, 2, 0, 3, 0, 1.5, 0}},
        {"six along a slope", {0, 0, 0.5, 0.25, 1, 0.5, 2, 1, 3, 1.5, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> numbers;
        for (size_t k = 0; k < c.uv.size() / 2; ++k) numbers.push_back(static_cast<int32_t>(k));
        int r = -2;
        EXPECT_TRUE(cut_list(c.uv, numbers, &r).empty());
        EXPECT_EQ(0, r);
    }
    EXPECT_FALSE(logged("cannot find valid cut"));
}

TEST_F(TracePolygonTriangulation, HandMadePolygonsAreCoveredWithoutRepeatedPoints) {
    struct Case {
        const char* name;
        std::vector<Loop> loops;
    };
    const std::vector<Case> cases = {
        {"square with a square hole", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}},
        {"two holes side by side",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}, {{6, 5}, {6, 7}, {8, 7}, {8, 5}}}},
        {"holes one above the other",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 1}, {4, 3}, {6, 3}, {6, 1}}, {{4, 6}, {4, 8}, {6, 8}, {6, 6}}}},
        {"holes in a row on the ray",
         {{{0, 0}, {12, 0}, {12, 4}, {0, 4}},
          {{1, 1}, {1, 3}, {3, 3}, {3, 1}},
          {{5, 1}, {5, 3}, {7, 3}, {7, 1}},
          {{9, 1}, {9, 3}, {11, 3}, {11, 1}}}},
        {"concave outline with a hole",
         {{{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}, {{3, 0.5}, {4, 1.5}, {5, 0.5}}}},
        {"comb", {{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}}},
        {"concave quadrilateral", {{{0, 0}, {2, 1}, {0, 2}, {1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int r = -2;
        auto t = cut(c.loops, &r);
        EXPECT_EQ(0, r);
        expect_cover(c.loops, t);
    }
}

// Random simple polygons with holes: a star-shaped outer loop about the
// origin (its points at jittered angles, radii 6 to 10, so that it holds the
// disc of radius 5) and up to five star-shaped holes of radius up to 1.2 at
// jittered places 3 apart inside that disc.
TEST_F(TracePolygonTriangulation, RandomPolygonsWithHolesAreCoveredExactly) {
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    const double kPi = std::acos(-1.0);
    auto star = [&](double cx, double cy, double rmin, double rmax, int n, bool clockwise) {
        Loop l;
        for (int k = 0; k < n; ++k) {
            double a = 2 * kPi * (k + 0.8 * unit(rng)) / n;
            double rr = rmin + (rmax - rmin) * unit(rng);
            l.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        if (clockwise) std::reverse(l.begin(), l.end());
        return l;
    };
    const double places[5][2] = {{-3, 0}, {0, 0}, {3, 0}, {0, 3}, {0, -3}};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Loop> loops;
        loops.push_back(star(0, 0, 6, 10, 12 + static_cast<int>(unit(rng) * 30), false));
        for (const auto& p : places) {
            if (unit(rng) < 0.4) continue;
            double cx = p[0] + 0.4 * (unit(rng) - 0.5), cy = p[1] + 0.4 * (unit(rng) - 0.5);
            loops.push_back(star(cx, cy, 0.3, 1.2, 3 + static_cast<int>(unit(rng) * 10), true));
        }
        int r = -2;
        auto t = cut(loops, &r);
        ASSERT_EQ(0, r);
        expect_cover(loops, t);
        if (HasFailure()) break;
    }
}

// Large outlines, where most edges lie far from a diagonal and the few near
// it block it: combs of many narrow teeth (every diagonal across a gap is
// blocked by the tooth beside it) and jagged stars of hundreds of points
// with a hole, each covered exactly.
TEST_F(TracePolygonTriangulation, LargeCombsAndJaggedStarsAreCoveredExactly) {
    for (int teeth : {40, 97, 150}) {
        SCOPED_TRACE("comb of " + std::to_string(teeth) + " teeth");
        Loop comb = {{0, 0}, {2.0 * teeth, 0}};
        for (int k = teeth - 1; k >= 0; --k) {
            const double x = 2.0 * k, depth = 5 + (k % 7);
            comb.push_back({x + 2, depth});
            comb.push_back({x + 1, depth});
            comb.push_back({x + 1, 1});
            comb.push_back({x, 1});
        }
        int r = -2;
        auto t = cut({comb}, &r);
        EXPECT_EQ(0, r);
        expect_cover({comb}, t);
    }
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> unit(0, 1);
    const double kPi = std::acos(-1.0);
    for (int n : {200, 400, 640}) {
        SCOPED_TRACE("star of " + std::to_string(n) + " points");
        Loop star, hole;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * kPi * (k + 0.5 * unit(rng)) / n;
            const double rr = k % 2 == 0 ? 9 + unit(rng) : 4 + 4 * unit(rng);
            star.push_back({rr * std::cos(a), rr * std::sin(a)});
        }
        for (int k = 11; k >= 0; --k) {
            const double a = 2 * kPi * k / 12;
            hole.push_back({1.5 * std::cos(a), 1.5 * std::sin(a)});
        }
        int r = -2;
        auto t = cut({star, hole}, &r);
        EXPECT_EQ(0, r);
        expect_cover({star, hole}, t);
    }
}

TEST_F(TracePolygonTriangulation, PointsCloserThanTheMergeDistanceAreOne) {
    // Point 9 lies 5e-7 from point 1 in u and v: it becomes point 1, and the
    // repeat is dropped; no triangle uses 9.
    int r = -2;
    auto t = cut_list({0, 0, 2, 0, 2 + 5e-7, 5e-7, 2, 2, 0, 2}, {0, 1, 9, 2, 3}, &r);
    EXPECT_EQ(0, r);
    ASSERT_EQ(6u, t.size());
    for (int32_t i : t) EXPECT_NE(9, i);
}

// On a long polygon too a point within the merge distance of an earlier one
// becomes that point, and only that: a circle of 160 points with a near
// copy (4e-7 off in u and v) after every ninth point and one of the first
// point at the end (which merges into point 0 although the two lie far
// apart in the polygon's order). No triangle names a copy, and the circle's
// area is covered.
TEST_F(TracePolygonTriangulation, NearCopiesOnALongPolygonMergeIntoTheirFirstPoint) {
    const double kPi = std::acos(-1.0);
    std::vector<double> uv;
    std::vector<int32_t> numbers, copies;
    Loop circle;
    for (int k = 0; k < 160; ++k) {
        const double a = 2 * kPi * k / 160;
        const std::array<double, 2> p = {3 + 2 * std::cos(a), 1 + 2 * std::sin(a)};
        circle.push_back(p);
        numbers.push_back(static_cast<int32_t>(numbers.size()));
        uv.insert(uv.end(), {p[0], p[1]});
        if (k % 9 == 4 || k == 159) {
            const std::array<double, 2> q = k == 159 ? circle[0] : p;
            copies.push_back(static_cast<int32_t>(numbers.size()));
            numbers.push_back(static_cast<int32_t>(numbers.size()));
            uv.insert(uv.end(), {q[0] + 4e-7, q[1] - 4e-7});
        }
    }
    ASSERT_GT(numbers.size(), 48u);
    int r = -2;
    auto t = cut_list(uv, numbers, &r);
    EXPECT_EQ(0, r);
    ASSERT_FALSE(t.empty());
    double area = 0;
    for (size_t k = 0; k < t.size(); k += 3) {
        for (size_t q = 0; q < 3; ++q)
            EXPECT_EQ(std::count(copies.begin(), copies.end(), t[k + q]), 0) << "triangle " << k / 3;
        const double* a = &uv[2 * static_cast<size_t>(t[k])];
        const double* b = &uv[2 * static_cast<size_t>(t[k + 1])];
        const double* c = &uv[2 * static_cast<size_t>(t[k + 2])];
        const double s = ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        EXPECT_GT(s, 0.0);
        area += s;
    }
    EXPECT_NEAR(polygon_loop_area(circle), area, 1e-9);
}

TEST_F(TracePolygonTriangulation, SpikeIsRemovedAndTheRestIsCut) {
    // Point 5 runs out from point 4 along the top edge's line and back: a
    // spike with no area. The rest is the unit square less nothing.
    std::vector<Loop> loops = {{{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.2, 1}, {0.6, 1}, {0, 1}}};
    int r = -2;
    std::vector<int32_t> numbers = {0, 1, 2, 3, 4, 5, 6};
    auto t = cut_list(all_uv(loops), numbers, &r);
    EXPECT_EQ(0, r);
    double area = 0;
    const auto pos = positions(loops);
    for (size_t k = 0; k < t.size(); k += 3) {
        const auto &a = pos[static_cast<size_t>(t[k])], &b = pos[static_cast<size_t>(t[k + 1])],
                   &c = pos[static_cast<size_t>(t[k + 2])];
        double s = ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        EXPECT_GE(s, -1e-12);
        area += s;
    }
    EXPECT_NEAR(1.0, area, 1e-12);
    EXPECT_FALSE(logged("cannot find valid cut"));
}

TEST_F(TracePolygonTriangulation, SplitQuadrilateralTakesTheFlattestCorner) {
    std::vector<int32_t> t;
    // P1 lies on the line P0 P2: the cut runs from P1 to P3.
    const double uv[8] = {0, 0, 1, 0, 2, 0, 1, 1};
    const int32_t num[4] = {0, 1, 2, 3};
    EXPECT_EQ(0, split_quadrilateral(t, 4, uv, num));
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 1, 2, 3}), t);
    t.clear();
    EXPECT_EQ(-1, split_quadrilateral(t, 3, uv, num));
    EXPECT_TRUE(t.empty());
}

TEST_F(TracePolygonTriangulation, AreaTestAndSpikeRemoval) {
    const double line[8] = {0, 0, 1, 0, 2, 0.0001, 3, 0};
    EXPECT_EQ(0, polygon_has_area(4, line, 0.01));
    EXPECT_EQ(1, polygon_has_area(4, line, 0.001));
    const double tiny[6] = {0, 0, 1e-5, 0, 0, 1e-5};
    EXPECT_EQ(0, polygon_has_area(3, tiny, 0.01));
    double uv[10] = {0, 0, 1, 0, 2, 0, 1, 1, 0, 1};
    int32_t num[5] = {0, 1, 2, 3, 4};
    int n = 5;
    EXPECT_EQ(1, remove_polygon_spikes(&n, uv, num, 0.01));
    EXPECT_EQ(4, n);
    EXPECT_EQ(0, num[0]);
    EXPECT_EQ(2, num[1]);
    EXPECT_EQ(0, remove_polygon_spikes(&n, uv, num, 0.01));
    remove_polygon_vertex(&n, uv, num, 1);
    EXPECT_EQ(3, n);
    EXPECT_EQ(3, num[1]);
    EXPECT_EQ(1.0, uv[2]);
}

TEST_F(TracePolygonTriangulation, BadInputFailsWithAMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int r = 0;
    auto t = cut_list({0, 0, 1, 0, nan, 1, 0, 1}, {0, 1, 2, 3}, &r);
    EXPECT_EQ(-1, r);
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(logged("Error in triangulation - cannot find valid cut"));

    std::vector<double> uv = {0, 0, 1, 0, 1, 1};
    std::vector<int32_t> numbers;
    const int32_t negative[] = {3, 0, 1, 2, -2};
    EXPECT_EQ(-1, bridge_facet_loops(2, negative, uv, numbers));
    const int32_t short_uv[] = {4, 0, 1, 2, 3};
    EXPECT_EQ(-1, bridge_facet_loops(1, short_uv, uv, numbers));
    // A hole with nothing of the outer loop to its left.
    std::vector<double> outside = {0, 0, 1, 0, 1, 1, 0, 1, -3, 0, -3, 0.5, -2.5, 0.5};
    const int32_t loops[] = {4, 0, 1, 2, 3, 3, 4, 5, 6};
    EXPECT_EQ(-1, bridge_facet_loops(2, loops, outside, numbers));
    EXPECT_TRUE(logged("lies outside its outer loop"));
    std::vector<double> bad = {0, 0, 1, 0, nan, 1};
    const int32_t one[] = {3, 0, 1, 2};
    EXPECT_EQ(-1, bridge_facet_loops(1, one, bad, numbers));
}

TEST_F(TracePolygonTriangulation, ClockwisePolygonCannotBeCutAndIsReported) {
    // No corner turns left: no ear, yet the polygon has area and no spike.
    const std::vector<double> uv = {0, 0, 0, 2, 1, 3, 2, 2, 2, 0};
    const std::vector<int32_t> numbers = {0, 1, 2, 3, 4};
    int r = 0;
    EXPECT_TRUE(cut_list(uv, numbers, &r).empty());
    EXPECT_EQ(-1, r);
    EXPECT_TRUE(logged("Error in triangulation - cannot find valid cut\n"));
    EXPECT_FALSE(logged("INSERT LINE"));
    // With DEBUG_FIX_SOLID the failing polygon is written edge by edge.
    run_options.info = 1;
    setenv("DEBUG_FIX_SOLID", "1", 1);
    cut_list(uv, numbers, &r);
    unsetenv("DEBUG_FIX_SOLID");
    EXPECT_EQ(-1, r);
    EXPECT_TRUE(logged("INSERT LINE : X 0.000000 Y 0.000000 Z 0.0, X 0.000000 Y2.000000\n"));
}

TEST_F(TracePolygonTriangulation, OneLoopIsCopiedAndAHoleSplicedBetweenBridgeCopies) {
    std::vector<Loop> loops = {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}};
    std::vector<int32_t> list = loop_list(loops);
    std::vector<double> uv = all_uv(loops);
    std::vector<int32_t> numbers;
    ASSERT_EQ(0, bridge_facet_loops(1, list.data(), uv, numbers));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), numbers);
    uv = all_uv(loops);
    ASSERT_EQ(0, bridge_facet_loops(2, list.data(), uv, numbers));
    ASSERT_EQ(10u, numbers.size());
    ASSERT_EQ(20u, uv.size());
    // The hole's leftmost point (4, at u = 1, the first of the two) is
    // bridged to the outer point the ray to the left reaches (0 or 3).
    int at = -1;
    for (size_t k = 0; k < numbers.size(); ++k)
        if (numbers[k] == 4 && at < 0) at = static_cast<int>(k);
    ASSERT_GT(at, 0);
    EXPECT_EQ(numbers[static_cast<size_t>(at - 1)], numbers[static_cast<size_t>(at + 5)]);
    EXPECT_EQ(4, numbers[static_cast<size_t>(at + 4)]);
}

}  // namespace
