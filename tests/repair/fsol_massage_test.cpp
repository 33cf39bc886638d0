// The facetted-solid massage: the topology check with its short-edge merge
// and facet deletion, the point fixes by facet planes, the three-point
// planes and four-point splits, and whole massages of perturbed boxes and
// cylinders that end closed with every point on the planes of its facets;
// solids the massage refuses keep their form.
#include "repair/fsol_massage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/facetted_solids.h"
#include "math/vector_math.h"
#include "repair/fsol_checks.h"
#include "repair/fsol_topology.h"
#include "support/fsol_test_solids.h"
#include "support/test_progress_file.h"

namespace {

class FsolMassage : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.writeents = 1;
        run_options.screenprint = 0;
        ASSERT_TRUE(progress_.open("fsol_massage_"));
    }
    void TearDown() override {
        if (solid_) free_fsol(&solid_);
        progress_.close();
        reset_run_options(run_options);
    }
    std::string log() const { return progress_.written(); }
    // Records of the solid for the fixes, as a pass makes them.
    fsol_massage records() {
        fsol_massage m;
        m.solid = solid_;
        m.s = run_options.scale;
        m.point_room = solid_->npts;
        m.facet_room = solid_->nfac;
        init_massage_records(m);
        return m;
    }

    TestProgressFile progress_;
    fsol* solid_ = nullptr;
};

// The loops of a facet as one list (count, indices, ...).
std::vector<int32_t> loops_of(const fsol* solid, int32_t f) {
    const fsol_facet& facet = solid->facets[f];
    std::vector<int32_t> list;
    const int32_t* at = facet.polys;
    for (int32_t l = 0; l < facet.npoly; ++l) {
        list.insert(list.end(), at, at + at[0] + 1);
        at += at[0] + 1;
    }
    return list;
}

// The largest distance of a point from the plane of a facet that uses it
// (through the facet's first point with its normal).
double worst_plane_distance(const fsol* solid) {
    double worst = 0;
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        const double* q = solid->points[facet.polys[1]];
        const int32_t* at = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            for (int32_t j = 1; j <= at[0]; ++j) {
                double r[3];
                vector_between_points(solid->points[at[j]], q, r);
                worst = std::max(worst, std::fabs(dot3(r, facet.normal)));
            }
            at += at[0] + 1;
        }
    }
    return worst;
}

fsol* make_box(const FsolPoint& lo = {0, 0, 0}, const FsolPoint& hi = {1, 1, 1}) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, lo, hi);
    return make_test_fsol(points, facets);
}

// ---- Topology check ----------------------------------------------------------

TEST_F(FsolMassage, ClosedMeshWithoutShortEdgesPassesAndIsLeftAlone) {
    solid_ = make_box();
    std::vector<std::vector<int32_t>> before;
    for (int32_t f = 0; f < 6; ++f) before.push_back(loops_of(solid_, f));
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0);
    EXPECT_EQ(solid_->npts, 8);
    ASSERT_EQ(solid_->nfac, 6);
    for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(loops_of(solid_, f), before[f]);
    EXPECT_EQ(log().find("Error in solid topology"), std::string::npos);
}

TEST_F(FsolMassage, FlippedFacetGivesMismatchingPairsAndANegativeResult) {
    solid_ = make_box();
    std::swap(solid_->facets[1].polys[2], solid_->facets[1].polys[4]);   // top loop reversed
    EXPECT_LT(check_fsol_topology(solid_, 5e-5), 0);
    const std::string text = log();
    EXPECT_NE(text.find("Warning - Error in solid topology \n"), std::string::npos);
    EXPECT_NE(text.find("Previous and next pairs"), std::string::npos);
    EXPECT_NE(text.find("  Coords "), std::string::npos);
}

TEST_F(FsolMassage, LoopEdgeFromAPointToItselfIsRefusedBeforeAnyChange) {
    solid_ = make_box();
    solid_->facets[2].polys[2] = solid_->facets[2].polys[1];
    solid_->points[0][0] = 1e-12;   // a short edge that must not be merged
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), -1);
    EXPECT_EQ(solid_->npts, 8);
    EXPECT_NE(log().find("Sorting error - facet 2 uses point 0 twice"), std::string::npos);
}

TEST_F(FsolMassage, DeletingFacetsTwoAndFiveMovesFacetFourIntoSlotTwo) {
    solid_ = make_box();
    const std::vector<int32_t> four = loops_of(solid_, 4);
    int32_t list[2] = {2, 5};
    EXPECT_EQ(delete_fsol_facets(solid_, 2, list), 0);
    ASSERT_EQ(solid_->nfac, 4);
    EXPECT_EQ(loops_of(solid_, 2), four);
    EXPECT_NE(log().find("Delete facets 2 to delete"), std::string::npos);
}

// A cube whose corner 7 is split into 7 and a point 8 at distance gap from
// it, the faces x = 1 and y = 1 running through both.
fsol* make_split_corner_cube(double gap) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 1, 1});
    points.push_back({1, 1, 1 - gap});
    facets[3].loops = {{2, 6, 7, 8, 3}};   // y = 1
    facets[5].loops = {{1, 3, 8, 7, 5}};   // x = 1
    return make_test_fsol(points, facets);
}

TEST_F(FsolMassage, ShortEdgeIsMergedAndTheLoopsLoseTheRepeat) {
    solid_ = make_split_corner_cube(1e-9);
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0);
    EXPECT_EQ(solid_->npts, 8);
    EXPECT_EQ(solid_->nfac, 6);
    EXPECT_EQ(loops_of(solid_, 3).front(), 4);
    EXPECT_EQ(loops_of(solid_, 5).front(), 4);
    // Point 7 took the place and the position of the kept point 8.
    EXPECT_DOUBLE_EQ(solid_->points[7][2], 1 - 1e-9);
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0);
    EXPECT_NE(log().find("Delete points 1 to delete"), std::string::npos);
}

TEST_F(FsolMassage, EdgeExactlyAsLongAsTheToleranceIsNotShort) {
    solid_ = make_split_corner_cube(0.25);
    EXPECT_EQ(check_fsol_topology(solid_, 0.25), 0);
    EXPECT_EQ(solid_->npts, 9);
}

TEST_F(FsolMassage, TriangleWithAShortEdgeIsDeletedAndItsNeighbourLosesThePoint) {
    // A box whose top is a fan of four triangles about a centre point 8 and
    // a ninth point 9 just beside corner 4 on the edge 4-5, so that the top
    // triangle (4, 9, 8) has the short edge 4-9 and the side y = 0 runs
    // through 9 as well.
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 1, 1});
    points.push_back({0.5, 0.5, 1});
    points.push_back({1e-9, 0, 1});
    facets[1].loops = {{9, 5, 8}};
    FsolFacet a, b, c, d;
    a.loops = {{5, 7, 8}};
    b.loops = {{7, 6, 8}};
    c.loops = {{6, 4, 8}};
    d.loops = {{4, 9, 8}};
    facets.push_back(a);
    facets.push_back(b);
    facets.push_back(c);
    facets.push_back(d);
    facets[2].loops = {{0, 1, 5, 9, 4}};
    solid_ = make_test_fsol(points, facets);
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0) << log();
    EXPECT_EQ(solid_->npts, 9);
    EXPECT_EQ(solid_->nfac, 9);
    EXPECT_EQ(loops_of(solid_, 2).front(), 4);
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0);
}

TEST_F(FsolMassage, SmallTriangleOfThreeClosePointsCollapsesIntoOnePoint) {
    // A tetrahedron whose apex is a tiny triangle of points 3, 4, 5.
    const std::vector<FsolPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1e-9, 0, 1}, {0, 1e-9, 1}};
    std::vector<FsolFacet> facets(5);
    facets[0].loops = {{0, 2, 1}};
    facets[1].loops = {{0, 1, 4, 3}};
    facets[2].loops = {{0, 3, 5, 2}};
    facets[3].loops = {{1, 2, 5, 4}};
    facets[4].loops = {{3, 4, 5}};
    for (FsolFacet& f : facets) f.normal = {0, 0, 1};
    solid_ = make_test_fsol(points, facets);
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0) << log();
    EXPECT_EQ(solid_->npts, 4);
    ASSERT_EQ(solid_->nfac, 4);
    for (int32_t f = 0; f < 4; ++f) EXPECT_EQ(solid_->facets[f].polys[0], 3);
    EXPECT_DOUBLE_EQ(solid_->points[3][1], 1e-9);   // where the last of the three was
    EXPECT_NE(log().find("Delete points 2 to delete"), std::string::npos);
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0);
}

TEST_F(FsolMassage, UnusedPointIsReportedAndKept) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 1, 1});
    points.push_back({5, 5, 5});
    solid_ = make_test_fsol(points, facets);
    EXPECT_EQ(check_fsol_topology(solid_, 5e-5), 0);
    EXPECT_EQ(solid_->npts, 9);
    EXPECT_NE(log().find("Point reference check - 8 not used"), std::string::npos);
}

// ---- Point fixes ---------------------------------------------------------------

TEST_F(FsolMassage, PointOnThreeFacetsOfABoxCornerMovesToTheCorner) {
    solid_ = make_box();
    solid_->points[7][0] += 3e-5;
    solid_->points[7][1] -= 2e-5;
    solid_->points[7][2] += 1e-5;
    fsol_massage m = records();
    ASSERT_EQ(m.points[7].items.size(), 3u);
    EXPECT_EQ(fix_point_on_three_facets(m, 7), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.points[7].xyz[k], 1.0, 1e-15);
}

TEST_F(FsolMassage, PointOnTwoPerpendicularFacetsMovesToTheFootOnTheirLine) {
    solid_ = make_box();
    fsol_massage m = records();
    // The planes z = 1 (facet 1) and x = 1 (facet 5) meet along x = 1, z = 1.
    const double start[3] = {1.2, 0.3, 0.9};
    copy_vector3(start, m.points[5].xyz);
    EXPECT_EQ(fix_point_on_two_facets(m, 1, 5, 5), 0);
    EXPECT_NEAR(m.points[5].xyz[0], 1.0, 1e-15);
    EXPECT_NEAR(m.points[5].xyz[1], 0.3, 1e-15);
    EXPECT_NEAR(m.points[5].xyz[2], 1.0, 1e-15);
}

TEST_F(FsolMassage, PointOnTwoParallelFacetsIsProjectedOntoTheFirst) {
    solid_ = make_box();
    fsol_massage m = records();
    const double start[3] = {0.5, 0.5, 1.3};
    copy_vector3(start, m.points[4].xyz);
    EXPECT_EQ(fix_point_on_two_facets(m, 1, 0, 4), 0);   // top and bottom
    EXPECT_NEAR(m.points[4].xyz[2], 1.0, 1e-15);
}

TEST_F(FsolMassage, PointOffASingleTriangleStaysAndTheTrianglesPlaneIsRecomputed) {
    solid_ = make_test_tetrahedron();
    // The stored normal of facet 3 tilted: its points are off its plane.
    solid_->facets[3].normal[0] = 0.6;
    solid_->facets[3].normal[1] = 0.5;
    solid_->facets[3].normal[2] = 0.5;
    normalise_vector(solid_->facets[3].normal);
    fsol_massage m = records();
    // Point 1 is flagged off facet 3 only.
    for (size_t j = 0; j < m.points[1].items.size(); ++j) m.points[1].items2[j] = m.points[1].items[j] == 3;
    const double before[3] = {m.points[1].xyz[0], m.points[1].xyz[1], m.points[1].xyz[2]};
    EXPECT_EQ(fix_point_by_facet_redefinition(m, 1), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.points[1].xyz[k], before[k]);
    EXPECT_EQ(m.facets[3].state, 3);
    const double s3 = 1 / std::sqrt(3.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.facets[3].vec[k], s3, 1e-15);
}

TEST_F(FsolMassage, PointOnFourDistinctLargeFacetsIsMarkedForTheTypeFiveSolution) {
    // A pyramid of four pentagons meeting at the apex 0: four distinct
    // planes, each facet with five points.
    std::vector<FsolPoint> points = {{0, 0, 1}};
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 8; ++i) points.push_back({std::cos(pi * i / 4), std::sin(pi * i / 4), 0});
    std::vector<FsolFacet> facets;
    for (int i = 0; i < 4; ++i) {
        FsolFacet f;
        f.loops = {{0, 1 + 2 * i, 2 + 2 * i, 1 + (2 * i + 2) % 8, 9 + i}};
        facets.push_back(f);
        points.push_back({0.4 * std::cos(pi * (2 * i + 1.5) / 4), 0.4 * std::sin(pi * (2 * i + 1.5) / 4), 0.6});
    }
    solid_ = make_test_fsol(points, facets);
    fsol_massage m = records();
    const double before[3] = {m.points[0].xyz[0], m.points[0].xyz[1], m.points[0].xyz[2]};
    EXPECT_EQ(classify_point_planes(m, 0), 0);
    EXPECT_EQ(m.points[0].state, 5);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.points[0].xyz[k], before[k]);
}

TEST_F(FsolMassage, FixThatWouldMoveAPointTooFarFails) {
    solid_ = make_box({0, 0, 0}, {10, 10, 10});
    fsol_massage m = records();
    // Three box planes around point 7, the point 0.5 away from their corner:
    // with all its facets of four points the first chosen are the three.
    m.points[7].xyz[0] = 10.5;
    EXPECT_EQ(fix_point_on_many_facets(m, 7), -1);
    EXPECT_DOUBLE_EQ(m.points[7].xyz[0], 10.5);
}

// ---- Three-point planes and four-point splits --------------------------------

TEST_F(FsolMassage, FourPointFacetWithAStraightCornerSplitsAlongItsDiagonal) {
    // p1 lies on the segment p0 p2: a corner of exactly 180 degrees.
    std::vector<FsolFacet> facets(1);
    facets[0].loops = {{0, 1, 2, 3}};
    facets[0].normal = {0, 0, 1};
    solid_ = make_test_fsol({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0.1}}, facets);
    fsol_massage m = records();
    ASSERT_EQ(grow_fsol_arrays(m, 0, 1), 0);
    EXPECT_EQ(split_four_point_facet(m, 0, 1e-8), 0);
    ASSERT_EQ(solid_->nfac, 2);
    EXPECT_EQ(loops_of(solid_, 1), (std::vector<int32_t>{3, 1, 2, 3}));
    EXPECT_EQ(loops_of(solid_, 0), (std::vector<int32_t>{3, 3, 0, 1}));
    // Neither triangle is degenerate, and point 2 now uses the new facet.
    EXPECT_EQ(m.points[2].items, (std::vector<int32_t>{1}));
    EXPECT_EQ(m.points[1].items, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m.points[3].items, (std::vector<int32_t>{0, 1}));
    EXPECT_GT(std::fabs(solid_->facets[1].normal[2]), 0.5);
}

TEST_F(FsolMassage, NearlyFlatFourPointFacetKeepsItsPointsWithTheNormalOfItsFirstThree) {
    std::vector<FsolFacet> facets(1);
    facets[0].loops = {{0, 1, 2, 3}};
    facets[0].normal = {0.1, 0, 1};
    solid_ = make_test_fsol({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-9}}, facets);
    fsol_massage m = records();
    EXPECT_EQ(split_four_point_facet(m, 0, 1e-8), 0);
    EXPECT_EQ(solid_->nfac, 1);
    EXPECT_EQ(loops_of(solid_, 0).front(), 4);
    EXPECT_NEAR(solid_->facets[0].normal[2], 1.0, 1e-15);
}

TEST_F(FsolMassage, FourPointFacetWithAnEdgeShorterThanTheToleranceIsNotSplit) {
    std::vector<FsolFacet> facets(1);
    facets[0].loops = {{0, 1, 2, 3}};
    solid_ = make_test_fsol({{0, 0, 0}, {1e-9, 0, 0}, {1, 1, 0}, {0, 1, 1}}, facets);
    fsol_massage m = records();
    EXPECT_EQ(split_four_point_facet(m, 0, 1e-8), -1);
    EXPECT_EQ(solid_->nfac, 1);
}

TEST_F(FsolMassage, CollinearTriangleCannotBeRedefined) {
    std::vector<FsolFacet> facets(1);
    facets[0].loops = {{0, 1, 2}};
    facets[0].normal = {0, 0, 1};
    solid_ = make_test_fsol({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, facets);
    fsol_massage m = records();
    EXPECT_EQ(redefine_three_point_facet(m, 0), -1);
    EXPECT_DOUBLE_EQ(m.facets[0].vec[2], 1.0);
}

// ---- Snapping ---------------------------------------------------------------------

TEST_F(FsolMassage, PointMovedAlmostOntoALoopNeighbourLandsOnIt) {
    solid_ = make_box();
    fsol_massage m = records();
    // Point 5 moved 0.95 of the way towards point 4, its neighbour in the
    // top loop (4, 5, 7, 6): more than 0.9 of the squared edge length.
    m.points[5].xyz[0] = 0.05;
    double d[3];
    vector_between_points(m.points[5].xyz, solid_->points[5], d);
    EXPECT_EQ(snap_moved_point(m, 5, dot3(d, d)), -1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.points[5].xyz[k], m.points[4].xyz[k]);
    // A shorter move stays where it is.
    m.points[6].xyz[0] = 0.5;
    vector_between_points(m.points[6].xyz, solid_->points[6], d);
    EXPECT_EQ(snap_moved_point(m, 6, dot3(d, d)), 0);
    EXPECT_EQ(m.points[6].xyz[0], 0.5);
    // Written back, the two points make a short edge that the re-check merges.
    copy_vector3(m.points[5].xyz, solid_->points[5]);
    check_fsol_topology(solid_, 1e-5);
    EXPECT_EQ(solid_->npts, 7);
}

TEST_F(FsolMassage, PointUsedByNoFacetIsReportedByTheRecords) {
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 1, 1});
    points.push_back({3, 3, 3});
    solid_ = make_test_fsol(points, facets);
    fsol_massage m = records();
    EXPECT_TRUE(m.points[8].items.empty());
    EXPECT_NE(log().find("Error - point usage zero - point 8"), std::string::npos);
}

// ---- Whole massages --------------------------------------------------------------

TEST_F(FsolMassage, SolidOnItsPlanesNeedsNoAdjusting) {
    solid_ = make_box();
    EXPECT_EQ(massage_fsol(solid_), 0);
    EXPECT_NE(log().find("Facetted solid massage - no points to adjust"), std::string::npos);
}

TEST_F(FsolMassage, TopologyErrorOfTheFirstCheckRunsNoPass) {
    solid_ = make_box();
    solid_->points[7][0] += 1e-4;
    std::swap(solid_->facets[1].polys[2], solid_->facets[1].polys[4]);
    const double normal = solid_->facets[1].normal[2];
    EXPECT_LT(massage_fsol(solid_), 0);
    EXPECT_EQ(solid_->facets[1].normal[2], normal);
    EXPECT_DOUBLE_EQ(solid_->points[7][0], 1 + 1e-4);
}

// Perturbs every point by up to amplitude in each coordinate and gives each
// facet the Newell normal of its perturbed first loop.
void perturb(fsol* solid, double amplitude, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-amplitude, amplitude);
    for (int32_t p = 0; p < solid->npts; ++p)
        for (int k = 0; k < 3; ++k) solid->points[p][k] += jitter(random);
    for (int32_t f = 0; f < solid->nfac; ++f) {
        std::vector<FsolPoint> points;
        for (int32_t p = 0; p < solid->npts; ++p) points.push_back({solid->points[p][0], solid->points[p][1], solid->points[p][2]});
        const fsol_facet& facet = solid->facets[f];
        std::vector<int32_t> loop(facet.polys + 1, facet.polys + 1 + facet.polys[0]);
        const FsolPoint n = test_loop_normal(points, loop);
        for (int k = 0; k < 3; ++k) solid->facets[f].normal[k] = n[k];
    }
}

TEST_F(FsolMassage, PerturbedBoxesEndWithEveryPointOnItsPlanesAndClosed) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        solid_ = make_box({-3, 2, 0}, {40, 25, 12});
        perturb(solid_, 1e-4, seed);
        EXPECT_GE(massage_fsol(solid_), 0) << "seed " << seed;
        EXPECT_LE(worst_plane_distance(solid_), run_options.scale * 1e-11) << "seed " << seed;
        EXPECT_EQ(check_fsol_topology(solid_, 1e-12), 0);
        EXPECT_EQ(solid_->nfac, 6);
        free_fsol(&solid_);
    }
}

TEST_F(FsolMassage, PerturbedCylindersEndWithEveryPointOnItsPlanesAndClosed) {
    for (int n : {12, 24, 40}) {
        std::vector<FsolPoint> points;
        std::vector<FsolFacet> facets;
        append_test_cylinder(&points, &facets, 20.0, -5.0, 30.0, n);
        solid_ = make_test_fsol(points, facets);
        const double volume = test_fsol_volume(solid_);
        perturb(solid_, 1e-4, static_cast<unsigned>(n));
        EXPECT_GE(massage_fsol(solid_), 0) << n << " sides\n" << log();
        EXPECT_LE(worst_plane_distance(solid_), run_options.scale * 1e-11) << n << " sides";
        EXPECT_EQ(check_fsol_topology(solid_, 1e-12), 0);
        EXPECT_NEAR(test_fsol_volume(solid_), volume, volume * 1e-4);
        free_fsol(&solid_);
    }
}

TEST_F(FsolMassage, LoopsClosingOnTheirFirstPointLoseTheRepeat) {
    solid_ = make_box();
    solid_->points[7][2] += 1e-4;
    // The box with every loop closing on its first point again.
    std::vector<FsolFacet> facets(6);
    for (int32_t f = 0; f < 6; ++f) {
        std::vector<int32_t> loop(solid_->facets[f].polys + 1, solid_->facets[f].polys + 5);
        loop.push_back(loop.front());
        facets[f].loops = {loop};
    }
    std::vector<FsolPoint> points;
    for (int32_t p = 0; p < 8; ++p) points.push_back({solid_->points[p][0], solid_->points[p][1], solid_->points[p][2]});
    free_fsol(&solid_);
    solid_ = make_test_fsol(points, facets);
    EXPECT_GE(massage_fsol(solid_), 0) << log();
    for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(solid_->facets[f].polys[0], 4);
    EXPECT_EQ(check_fsol_topology(solid_, 1e-12), 0);
    EXPECT_LE(worst_plane_distance(solid_), run_options.scale * 1e-11);
}

TEST_F(FsolMassage, DamagedSolidsAreRefusedAndKeptAsTheyWere) {
    solid_ = make_box();
    solid_->facets[3].polys[2] = 99;
    EXPECT_EQ(massage_fsol(solid_), -3);
    EXPECT_EQ(solid_->facets[3].polys[2], 99);
    EXPECT_NE(log().find("names point 99 outside 0 to 7"), std::string::npos);
    solid_->facets[3].polys[2] = 6;
    for (double& c : solid_->facets[0].normal) c = 0;
    EXPECT_EQ(massage_fsol(solid_), -3);
    EXPECT_NE(log().find("Facet normal too small"), std::string::npos);
}

}  // namespace
