// The traced facet store: orientation by the face's sense, the normal of the
// grid triangle, holes that lie in the traced polygon's triangle, growth by
// the step, and the point-in-polygon and loop-on-triangle tests it uses.
#include <gtest/gtest.h>

#include <vector>

#include "base/run_options.h"
#include "facet/cell_tracing.h"
#include "facet/facet_point_store.h"
#include "support/test_progress_file.h"
#include "facet/traced_facet_support.h"

namespace {

// One cell (nuvals = nvvals = 2) over the unit square in the plane z = 0:
// node (0, 0) at the origin, the lower triangle's normal (0, 0, 1) and the
// upper one's (0, 0, 2) (told apart by the tests).
std::vector<double> unit_cell() {
    std::vector<double> g(25, 0);
    g[1] = 1;
    g[3] = 1;
    g[7] = 1;   // to node (1, 0)
    g[11] = 1;  // on to node (1, 1)
    g[15] = 1;
    g[24] = 2;
    return g;
}

trace_cell cell_record(bool upper, int sense, int npoints) {
    trace_cell c{};
    c.corner = 0;
    const int32_t* codes = upper ? kUpperTriangleSides : kLowerTriangleSides;
    for (int k = 0; k < 4; ++k) c.side_codes[k] = codes[k];
    c.sense = sense;
    c.nuvals = 2;
    c.nvvals = 2;
    c.npoints = npoints;
    return c;
}

TEST(TracedFacetStore, SenseMinusOneReversesThePointsAndNegatesTheNormal) {
    facet_point_store store{};
    ASSERT_EQ(0, init_facet_point_store(&store, 0, 1, 4));
    const std::vector<double> g = unit_cell();
    const int32_t list[3] = {1, 5, 9};
    const int32_t boundary[1] = {0};  // no boundary points: flag 0
    trace_cell lower = cell_record(false, -1, 0);
    store_traced_facet(&lower, list, 3, g.data(), boundary, boundary, &store);
    trace_cell upper = cell_record(true, 1, 0);
    store_traced_facet(&upper, list, 3, g.data(), boundary, boundary, &store);
    ASSERT_EQ(2, store.nfacets);
    EXPECT_EQ((std::vector<int32_t>{3, 9, 5, 1}), facet_list(store.facets[0]));
    EXPECT_EQ(0, store.facets[0].normal[0]);
    EXPECT_EQ(-1, store.facets[0].normal[2]);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 5, 9}), facet_list(store.facets[1]));
    EXPECT_EQ(2, store.facets[1].normal[2]);
    free_facet_point_store(&store);
}

TEST(TracedFacetStore, PolygonsOfFewerThanThreePointsAreNotStored) {
    facet_point_store store{};
    ASSERT_EQ(0, init_facet_point_store(&store, 0, 1, 4));
    const double n[3] = {0, 0, 1};
    const int32_t two[2] = {3, 4};
    EXPECT_EQ(-1, add_single_loop_facet(two, 2, n, 1, &store));
    EXPECT_EQ(0, store.nfacets);
    const int32_t three[3] = {3, 4, 5};
    EXPECT_EQ(0, add_single_loop_facet(three, 3, n, 1, &store));
    EXPECT_EQ(1, store.nfacets);
    // Every loop reversed for sense -1, each count kept in front of its loop.
    const int32_t loops[9] = {4, 1, 2, 3, 4, 3, 7, 8, 9};
    EXPECT_EQ(0, add_multi_loop_facet(2, loops, 9, n, -1, &store));
    EXPECT_EQ((std::vector<int32_t>{4, 4, 3, 2, 1, 3, 9, 8, 7}), facet_list(store.facets[1]));
    EXPECT_EQ(2, store.facets[1].npoly);
    // A loop list whose counts do not match its length is refused.
    EXPECT_EQ(-1, add_multi_loop_facet(2, loops, 8, n, 1, &store));
    EXPECT_EQ(-1, add_multi_loop_facet(3, loops, 9, n, 1, &store));
    EXPECT_EQ(2, store.nfacets);
    free_facet_point_store(&store);
}

TEST(TracedFacetStore, FacetsGrowByTheStepOrByStepPlusRequest) {
    facet_point_store store{};
    ASSERT_EQ(0, init_facet_point_store(&store, 0, 2, 10));
    store.nfacets = 2;
    ASSERT_EQ(0, grow_store_facets(&store, 3));   // 3 < 10: by the step
    EXPECT_EQ(12, store.alloc_facets);
    store.nfacets = 12;
    ASSERT_EQ(0, grow_store_facets(&store, 15));  // 15 >= 10: step plus request
    EXPECT_EQ(37, store.alloc_facets);
    ASSERT_EQ(0, grow_store_facets(&store, 25));  // fits
    EXPECT_EQ(37, store.alloc_facets);
    store.nfacets = 0;
    // Appending to a full array grows it by the step.
    facet_point_store full{};
    ASSERT_EQ(0, init_facet_point_store(&full, 0, 1, 5));
    const double n[3] = {0, 0, 1};
    const int32_t three[3] = {0, 1, 2};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(0, add_single_loop_facet(three, 3, n, 1, &full));
    EXPECT_EQ(11, full.alloc_facets);  // asks for a step: step plus step
    free_facet_point_store(&full);
    free_facet_point_store(&store);
}

// Store points of a traced polygon and two boundary loops: a hole inside it
// and one in the same triangle but outside it.
class HoleStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, init_facet_point_store(&store_, 0, 1, 8));
        // 0..2: the traced polygon (lower-left part of the lower triangle);
        // 3..5 a hole inside it; 6..8 a hole in the triangle but outside it.
        // 9..11: a second traced polygon of the triangle, holding the second hole.
        const double pts[12][2] = {{0, 0},     {0.5, 0},   {0.5, 0.5},  {0.3, 0.05}, {0.3, 0.15}, {0.4, 0.1},
                                   {0.9, 0.1}, {0.9, 0.3}, {0.95, 0.2}, {0.6, 0},    {1, 0},      {1, 0.6}};
        for (const auto& p : pts) {
            const double q[3] = {p[0], p[1], 0};
            add_facet_point(&store_, q);
        }
    }
    void TearDown() override { free_facet_point_store(&store_); }
    facet_point_store store_{};
};

TEST_F(HoleStore, AHoleInTheTriangleIsAttachedOnlyToThePolygonHoldingIt) {
    const std::vector<double> g = unit_cell();
    // Boundary: loop 0 (a stand-in outer loop, points 0..2 elsewhere), loop 1
    // points 3..5, loop 2 points 6..8, all of loops 1 and 2 in triangle 0.
    const int np = 9;  // boundary points 0..8
    std::vector<int32_t> boundary(2 * np + 1);
    for (int k = 0; k < np; ++k) {
        boundary[static_cast<size_t>(k)] = k;
        boundary[static_cast<size_t>(np + k)] = k < 3 ? 7 : 0;
    }
    boundary[2 * np] = 2;
    std::vector<int32_t> marks(np, 0);
    marks[3] = -1;
    marks[6] = -1;
    trace_cell c = cell_record(false, 1, np);
    c.nrecords = 4;
    const int32_t list[3] = {0, 1, 2};
    store_traced_facet(&c, list, 3, g.data(), boundary.data(), marks.data(), &store_);
    ASSERT_EQ(1, store_.nfacets);
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2, 3, 3, 4, 5}), facet_list(store_.facets[0]));
    // The second traced polygon of the triangle gets the other hole only.
    const int32_t other[3] = {9, 10, 11};
    store_traced_facet(&c, other, 3, g.data(), boundary.data(), marks.data(), &store_);
    ASSERT_EQ(2, store_.nfacets);
    EXPECT_EQ((std::vector<int32_t>{3, 9, 10, 11, 3, 6, 7, 8}), facet_list(store_.facets[1]));
    // Sense -1 reverses the hole too.
    c.sense = -1;
    store_traced_facet(&c, list, 3, g.data(), boundary.data(), marks.data(), &store_);
    EXPECT_EQ((std::vector<int32_t>{3, 2, 1, 0, 3, 5, 4, 3}), facet_list(store_.facets[2]));
    // A flag other than 2: no holes looked for.
    boundary[2 * np] = 1;
    c.sense = 1;
    store_traced_facet(&c, list, 3, g.data(), boundary.data(), marks.data(), &store_);
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), facet_list(store_.facets[3]));
}

TEST_F(HoleStore, PointInPolygonCountsCrossingsOnBothSides) {
    const double origin[3] = {0, 0, 0}, ax[3] = {1, 0, 0}, ay[3] = {0, 1, 0};
    const int32_t list[3] = {0, 1, 2};
    double poly[8];
    ASSERT_EQ(0, project_facet_points_2d(list, 3, &store_, origin, ax, ay, poly));
    EXPECT_EQ(0, poly[6]);  // the first point repeated
    EXPECT_EQ(1, point_in_traced_facet(poly, 3, &store_, origin, ax, ay, 3));
    EXPECT_EQ(0, point_in_traced_facet(poly, 3, &store_, origin, ax, ay, 6));
    EXPECT_EQ(0, point_in_traced_facet(poly, 3, &store_, origin, ax, ay, 99));  // not a store point
    // A point level with a polygon vertex (y of point 1 is 0): the first point
    // lies on the line, the scan starts from the last point off it.
    const double q[3] = {0.25, 0, 0};
    const int32_t id = add_facet_point(&store_, q);
    EXPECT_EQ(0, point_in_traced_facet(poly, 3, &store_, origin, ax, ay, id));
    const int32_t bad[3] = {0, 1, 50};
    EXPECT_EQ(-1, project_facet_points_2d(bad, 3, &store_, origin, ax, ay, poly));
}

TEST(TracedFacetStore, LoopOnTriangleSidesClearsTheFlagForAPointOffTheSides) {
    // nvvals 3; lower triangle 2 x 4 = 8 of node 4: sides 13, 21 and 14.
    const int np = 4;
    std::vector<int32_t> boundary(2 * np + 1, 0);
    std::vector<int32_t> marks(np, 0);
    boundary[np + 0] = 8;
    boundary[np + 1] = ~13;
    boundary[np + 2] = ~21;
    boundary[np + 3] = 8;
    int flag = 1;
    loop_points_on_triangle_sides(boundary.data(), marks.data(), np, 0, 4, 8, 0, 3, &flag);
    EXPECT_EQ(1, flag);
    boundary[np + 2] = ~12;
    loop_points_on_triangle_sides(boundary.data(), marks.data(), np, 0, 4, 8, 0, 3, &flag);
    EXPECT_EQ(0, flag);
    // Upper triangle 9 of node 4: sides 12, 14 and 16.
    boundary[np + 1] = ~16;
    flag = 1;
    loop_points_on_triangle_sides(boundary.data(), marks.data(), np, 0, 4, 9, 0, 3, &flag);
    EXPECT_EQ(1, flag);
}

}  // namespace
