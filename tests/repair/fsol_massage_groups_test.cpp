// The facetted-solid massage's work on groups of parallel facets, on points
// it frees from a facet by cutting new triangles, and on points where four
// distinct planes meet (the type 5 solution): the mesh stays closed and the
// points end on the planes that hold them.
#include "repair/fsol_massage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/facetted_solids.h"
#include "math/vector_math.h"
#include "repair/fsol_topology.h"
#include "support/fsol_test_solids.h"
#include "support/test_progress_file.h"

namespace {

class FsolMassageGroups : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        ASSERT_TRUE(progress_.open("fsol_groups_"));
    }
    void TearDown() override {
        if (solid_) free_fsol(&solid_);
        progress_.close();
        reset_run_options(run_options);
    }
    fsol_massage records() {
        fsol_massage m;
        m.solid = solid_;
        m.s = run_options.scale;
        m.point_room = solid_->npts;
        m.facet_room = solid_->nfac;
        init_massage_records(m);
        return m;
    }
    std::string log() const { return progress_.written(); }
    TestProgressFile progress_;
    fsol* solid_ = nullptr;
};

double record_plane_distance(const fsol_massage& m, int32_t f, int32_t p) {
    double d[3];
    vector_between_points(m.points[p].xyz, m.facets[f].xyz, d);
    return dot3(d, m.facets[f].vec);
}

// A box 2 x 1 x 1 whose top is two quadrilaterals (facets 1 and 6) sharing
// the edge from point 8 (1, 0, 1) to point 9 (1, 1, 1).
fsol* make_split_top_box() {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {2, 1, 1});
    points.push_back({1, 0, 1});
    points.push_back({1, 1, 1});
    facets[1].loops = {{4, 8, 9, 6}};
    facets[2].loops = {{0, 1, 5, 8, 4}};
    facets[3].loops = {{2, 6, 9, 7, 3}};
    FsolFacet second;
    second.loops = {{8, 5, 7, 9}};
    facets.push_back(second);
    return make_test_fsol(points, facets);
}

TEST_F(FsolMassageGroups, AdjacentCoplanarFacetsEndWithTheSharedPointsOnBothPlanes) {
    solid_ = make_split_top_box();
    solid_->points[8][2] += 3e-6;
    solid_->points[9][2] -= 2e-6;
    // The second top facet tilted within the parallel tolerance.
    solid_->facets[6].normal[0] = 1e-6;
    normalise_vector(solid_->facets[6].normal);
    fsol_massage m = records();
    EXPECT_EQ(process_parallel_facets(m, run_options.scale * 1e-11), 0) << log();
    for (int32_t p : {8, 9}) {
        EXPECT_LE(std::fabs(record_plane_distance(m, 1, p)), 1e-8) << p;
        EXPECT_LE(std::fabs(record_plane_distance(m, 6, p)), 1e-8) << p;
        EXPECT_EQ(m.points[p].state, 3) << p;
    }
    EXPECT_EQ(m.facets[1].state, 1);
    EXPECT_EQ(m.facets[6].state, 1);
    EXPECT_NEAR(m.facets[6].vec[0], 0.0, 1e-15);
}

TEST_F(FsolMassageGroups, ParallelFacetsWithOppositeNormalsShareThePlaneOnTheirOwnSides) {
    // The second top facet's stored normal points down, and is tilted a
    // little: it takes the first facet's plane, turned to its own side.
    solid_ = make_split_top_box();
    solid_->facets[6].normal[0] = 1e-6;
    solid_->facets[6].normal[2] = -1.0;
    normalise_vector(solid_->facets[6].normal);
    fsol_massage m = records();
    EXPECT_EQ(process_parallel_facets(m, run_options.scale * 1e-11), 0) << log();
    EXPECT_NE(log().find("Warning for facet normal reversal"), std::string::npos);
    EXPECT_EQ(m.facets[6].vec[0], 0.0);
    EXPECT_EQ(m.facets[6].vec[2], -1.0);
    EXPECT_EQ(solid_->facets[6].normal[2], -1.0);
}

TEST_F(FsolMassageGroups, ParallelFacetsThatDisagreeAcrossTheSecondTurnItAboutTheSharedEdge) {
    // The second top facet rises by 0.005 over its length: parallel within
    // 5e-5, but its planes part by more than s 1e-6 across it.
    solid_ = make_split_top_box();
    solid_->points[5][2] = 1.005;
    solid_->points[7][2] = 1.005;
    solid_->facets[6].normal[0] = -0.005;
    normalise_vector(solid_->facets[6].normal);
    solid_->points[9][2] += 2e-6;   // off the first facet's plane
    fsol_massage m = records();
    EXPECT_EQ(process_parallel_facets(m, run_options.scale * 1e-11), 0) << log();
    for (int32_t p : {8, 9}) {
        EXPECT_EQ(m.points[p].state, 2) << p;
        EXPECT_NEAR(std::fabs(m.points[p].vec[1]), 1.0, 1e-12) << p;   // held to the edge line
        EXPECT_LE(std::fabs(record_plane_distance(m, 1, p)), 1e-8) << p;
        EXPECT_LE(std::fabs(record_plane_distance(m, 6, p)), 1e-8) << p;
    }
    // The second facet's plane runs through the shared edge and its far side.
    EXPECT_LE(std::fabs(record_plane_distance(m, 6, 5)), 1e-8);
    EXPECT_LE(std::fabs(record_plane_distance(m, 6, 7)), 1e-8);
    EXPECT_GT(m.facets[6].vec[2], 0.99);
}

TEST_F(FsolMassageGroups, WholeMassageOfTheSplitTopEndsClosedWithEveryPointOnItsPlanes) {
    solid_ = make_split_top_box();
    solid_->points[8][2] += 3e-6;
    solid_->points[9][2] -= 2e-6;
    solid_->points[5][0] += 4e-6;
    solid_->facets[6].normal[0] = 1e-6;
    normalise_vector(solid_->facets[6].normal);
    EXPECT_GE(massage_fsol(solid_), 0) << log();
    EXPECT_EQ(check_fsol_topology(solid_, 1e-12), 0);
    for (int32_t f = 0; f < solid_->nfac; ++f) {
        const fsol_facet& facet = solid_->facets[f];
        const double* q = solid_->points[facet.polys[1]];
        for (int32_t j = 1; j <= facet.polys[0]; ++j) {
            double r[3];
            vector_between_points(solid_->points[facet.polys[j]], q, r);
            EXPECT_LE(std::fabs(dot3(r, facet.normal)), run_options.scale * 1e-11) << "facet " << f;
        }
    }
}

TEST_F(FsolMassageGroups, ConvexCornerOffItsFacetIsCutOffAndTheMeshStaysClosed) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 1, 1});
    solid_ = make_test_fsol(points, facets);
    fsol_massage m = records();
    m.points[5].xyz[2] += 0.01;
    solid_->points[5][2] += 0.01;
    EXPECT_EQ(free_over_constrained_point(m, 5, 1, 1e-8), 0);
    ASSERT_EQ(solid_->nfac, 7);
    EXPECT_EQ(solid_->facets[1].polys[0], 3);   // the top lost point 5
    EXPECT_EQ(m.facets[6].state, 3);
    EXPECT_EQ(check_fsol_topology(solid_, 1e-12), 0);
}

TEST_F(FsolMassageGroups, PointBetweenNeighboursInLineGetsANewPointAndTwoTriangles) {
    // The top of the box runs through point 8 on its edge 4-5.
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 1, 1});
    points.push_back({0.5, 0, 1});
    facets[1].loops = {{4, 8, 5, 7, 6}};
    facets[2].loops = {{0, 1, 5, 8, 4}};
    solid_ = make_test_fsol(points, facets);
    fsol_massage m = records();
    m.points[8].xyz[2] += 0.01;
    solid_->points[8][2] += 0.01;
    EXPECT_EQ(free_over_constrained_point(m, 8, 1, 1e-8), 0);
    EXPECT_EQ(solid_->npts, 10);
    EXPECT_EQ(solid_->nfac, 8);
    // The top now runs through the new point 9 instead of 8.
    bool through_new = false, through_old = false;
    for (int32_t j = 1; j <= solid_->facets[1].polys[0]; ++j) {
        through_new |= solid_->facets[1].polys[j] == 9;
        through_old |= solid_->facets[1].polys[j] == 8;
    }
    EXPECT_TRUE(through_new);
    EXPECT_FALSE(through_old);
    EXPECT_EQ(check_fsol_topology(solid_, 1e-12), 0);
}

TEST_F(FsolMassageGroups, ConcaveCornerGetsItsNewPointHalfWayAwayFromItsNeighbours) {
    // An L-shaped facet whose inner corner 3 is lifted off its plane.
    std::vector<FsolFacet> facets(1);
    facets[0].loops = {{0, 1, 2, 3, 4, 5}};
    facets[0].normal = {0, 0, 1};
    solid_ = make_test_fsol({{0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1.01}, {1, 2, 1}, {0, 2, 1}}, facets);
    fsol_massage m = records();
    EXPECT_EQ(free_over_constrained_point(m, 3, 0, 1e-8), 0);
    ASSERT_EQ(solid_->npts, 7);
    ASSERT_EQ(solid_->nfac, 3);
    // p + (p - midpoint(prev, next)) / 2.
    EXPECT_DOUBLE_EQ(solid_->points[6][0], 0.75);
    EXPECT_DOUBLE_EQ(solid_->points[6][1], 0.75);
    EXPECT_DOUBLE_EQ(solid_->points[6][2], 1.015);
    EXPECT_EQ(solid_->facets[0].polys[4], 6);   // the new point in 3's place
    EXPECT_EQ(m.points[6].items, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(FsolMassageGroups, PointOnItsFacetWithinTheToleranceIsLeftAlone) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 1, 1});
    solid_ = make_test_fsol(points, facets);
    fsol_massage m = records();
    EXPECT_EQ(free_over_constrained_point(m, 5, 1, 1e-8), 0);
    EXPECT_EQ(solid_->nfac, 6);
    EXPECT_EQ(solid_->npts, 8);
}

// A hip roof: four facets about the apex 0 near (0, 0, 1) on the planes
// z = 1 - y (front), z = 1 - 2 (x - d) (right), z = 1 + y (back) and
// z = 1 + 2 (x + d) (left), which meet in the two points (d, 0, 1) and
// (-d, 0, 1); a base closes it.
fsol* make_hip_roof(double d) {
    const double w = 0.5 + d;
    const std::vector<FsolPoint> points = {{0, 0, 1}, {w, 1, 0}, {-w, 1, 0}, {w, -1, 0}, {-w, -1, 0}};
    std::vector<FsolFacet> facets(5);
    const double r2 = 1 / std::sqrt(2.0), r5 = 1 / std::sqrt(5.0);
    facets[0].loops = {{1, 2, 0}};   // front: ... FL -> apex -> FR
    facets[0].normal = {0, r2, r2};
    facets[1].loops = {{3, 1, 0}};   // right
    facets[1].normal = {2 * r5, 0, r5};
    facets[2].loops = {{4, 3, 0}};   // back
    facets[2].normal = {0, -r2, r2};
    facets[3].loops = {{2, 4, 0}};   // left
    facets[3].normal = {-2 * r5, 0, r5};
    facets[4].loops = {{1, 3, 4, 2}};
    facets[4].normal = {0, 0, -1};
    return make_test_fsol(points, facets);
}

TEST_F(FsolMassageGroups, FourPlanesMeetingInTwoPointsGiveTwoPointsJoinedByAShortEdge) {
    const double d = 1e-3;
    solid_ = make_hip_roof(d);
    ASSERT_EQ(check_fsol_topology(solid_, 1e-12), 0);
    fsol_massage m = records();
    ASSERT_EQ(m.points[0].items.size(), 4u);
    EXPECT_EQ(solve_type5_point(m, 0), 0) << log();
    ASSERT_EQ(solid_->npts, 6);
    EXPECT_EQ(solid_->nfac, 5);
    // The apex moved to one of the two points, the new point is the other.
    const double* a = solid_->points[0];
    const double* b = solid_->points[5];
    EXPECT_NEAR(std::fabs(a[0]), d, 1e-12);
    EXPECT_NEAR(a[0], -b[0], 1e-12);
    for (const double* p : {a, b}) {
        EXPECT_NEAR(p[1], 0.0, 1e-12);
        EXPECT_NEAR(p[2], 1.0, 1e-12);
    }
    // Front and back gain a point each; the ends keep three.
    EXPECT_EQ(solid_->facets[0].polys[0], 4);
    EXPECT_EQ(solid_->facets[2].polys[0], 4);
    EXPECT_EQ(solid_->facets[1].polys[0], 3);
    EXPECT_EQ(solid_->facets[3].polys[0], 3);
    EXPECT_EQ(check_fsol_topology(solid_, 1e-12), 0) << log();
    // Every facet's points lie on its plane.
    for (int32_t f = 0; f < 4; ++f) {
        for (int32_t j = 1; j <= solid_->facets[f].polys[0]; ++j) {
            const int32_t p = solid_->facets[f].polys[j];
            EXPECT_NEAR(record_plane_distance(m, f, p), 0.0, 1e-12) << "facet " << f << " point " << p;
        }
    }
    EXPECT_EQ(m.points[0].items.size(), 3u);
    EXPECT_EQ(m.points[5].items.size(), 3u);
}

TEST_F(FsolMassageGroups, FacetsNotMakingACycleAroundThePointAreReported) {
    solid_ = make_hip_roof(1e-3);
    fsol_massage m = records();
    // The left facet's neighbour before the apex made a point of no other
    // facet: no use follows it.
    solid_->facets[3].polys[1] = 3;
    EXPECT_EQ(solve_type5_point(m, 0), -1);
    EXPECT_NE(log().find("Warning in facet ordering definition"), std::string::npos);
    solid_->facets[3].polys[1] = 2;
}

}  // namespace
