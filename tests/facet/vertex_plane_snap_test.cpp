// Vertices moved onto the plane faces of their edges: one plane, two planes
// that are the same plane at two distances (merged at their middle, with a
// warning when they disagree), planes meeting at a line or a corner, and the
// 3 x 3 solve behind them; bad plane data and bad records are reported.
#include "facet/vertex_plane_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/program_code.h"
#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;

// Keeps the process-wide run_options from leaking between tests: SetUp saves the three values it
// overwrites and TearDown puts them back, so a test may change units freely. The progress file is
// opened per test, and log() returns everything written to it so far.
class VertexPlanes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("vertex_planes_"));
        saved_errors_ = run_options.errors;
        saved_warnings_ = run_options.warnings;
        saved_units_ = run_options.units;
        run_options.errors = 1;
        run_options.warnings = 1;
        run_options.units = 1.0;
    }
    void TearDown() override {
        run_options.errors = saved_errors_;
        run_options.warnings = saved_warnings_;
        run_options.units = saved_units_;
        progress_.close();
    }
    std::string log() const { return progress_.written(); }

    TestProgressFile progress_;
    int32_t saved_errors_ = 0, saved_warnings_ = 0;
    double saved_units_ = 1.0;
};

// Faces 2, 3, 4 ... on planes 12, 13, 14 ...; edge record i lies between
// faces 2 + 2i and 3 + 2i (or on one face); one vertex lists every record.
struct PlaneFaces {
    TestBlock b{40};
    std::vector<facet_edge_record> edges;
    std::vector<int32_t> index, ends;
    facet_vertex_record vertex{};
    int next_face = 2;

    // A face on the plane through org with parameter directions x and y.
    int plane_face(const std::vector<double>& org, const std::vector<double>& x, const std::vector<double>& y) {
        // Faces count up from 2 and each plane sits ten slots higher, so one PlaneFaces has room
        // for faces 2 to 11; face 12 would overwrite the plane of face 2.
        const int face = next_face++;
        // The normal is x cross y and is not scaled here, so the directions must be perpendicular
        // unit vectors for d to be a true distance. Their order sets the side: kXAxis, kY gives
        // +z, and kY, kXAxis gives -z.
        double n[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
        const double d = n[0] * org[0] + n[1] * org[1] + n[2] * org[2];
        b.put(face + 10, GCO_PLANE, create_plane(2500, n[0], n[1], n[2], d, org.data(), x.data(), y.data()));
        b.put(face, GCO_FACE, face_test::face_with(face + 10, {{{30, 1}}}));
        return face;
    }
    // Pass -1 as f1 for an edge with a single face. index and ends grow together, because the
    // vertex reads them as parallel arrays.
    void edge_between(int f0, int f1) {
        facet_edge_record e{};
        e.faceid[0] = f0;
        e.faceid[1] = f1;
        edges.push_back(e);
        index.push_back(static_cast<int32_t>(edges.size()) - 1);
        ends.push_back(0);
    }
    int snap(double x, double y, double z) {
        vertex.org[0] = x;
        vertex.org[1] = y;
        vertex.org[2] = z;
        // The count and pointers are taken afresh on each call, since a push_back may have moved
        // the vectors. The count comes from index, not edges, so a test can add entries that have
        // no edge record.
        vertex.ncurves = static_cast<int32_t>(index.size());
        vertex.edge_index = index.data();
        vertex.edge_end = ends.data();
        return snap_vertices_to_planes(b.slots(), static_cast<int>(edges.size()), edges.data(), 1, &vertex);
    }
};

const std::vector<double> kXAxis{1, 0, 0}, kY{0, 1, 0}, kZAxis{0, 0, 1};

TEST_F(VertexPlanes, OnePlaneMovesTheVertexOntoItOnlyBeyondTheLimit) {
    struct Row {
        double units, z, want;
    } rows[] = {
        {1.0, 0.0002, 0.0},        // beyond 1.25e-4: onto the plane
        {1.0, 0.0001, 0.0001},     // within: stays
        {1.0, -0.0001, -0.0001},
        {25.4, 0.0001, 0.0},       // the limit is in millimetres: 1.25e-4 / 25.4
    };
    for (const Row& r : rows) {
        run_options.units = r.units;
        PlaneFaces p;
        // The plane's origin lies away from the vertex in x and y, which must not matter: the
        // distance is measured along the normal, so z alone decides. With units 25.4 the limit is
        // about 4.9e-6, and 0.0001 is well beyond it.
        const int f = p.plane_face({5, 5, 0}, kXAxis, kY);
        p.edge_between(f, -1);
        ASSERT_EQ(p.snap(1, 2, r.z), 0);
        EXPECT_NEAR(p.vertex.org[2], r.want, 1e-15) << r.units << " " << r.z;
        EXPECT_DOUBLE_EQ(p.vertex.org[0], 1.0);
        EXPECT_DOUBLE_EQ(p.vertex.org[1], 2.0);
    }
}

// The same plane twice at signed distances 0.0002 and 0.0004 (or 0.001): the
// vertex goes to the middle, -0.0003 (or -0.0006, with the warning).
TEST_F(VertexPlanes, TwoParallelPlanesMeetAtTheirMiddleDistance) {
    struct Row {
        // Worked through from z = 0.0002: the first row ends at z = -0.0001, halfway between
        // planes 0.0002 apart, and the second at -0.0004, halfway between planes 0.0008 apart.
        double second_org_z, move;
        bool warned;
    } rows[] = {{-0.0002, -0.0003, false}, {-0.0008, -0.0006, true}};
    for (const Row& r : rows) {
        PlaneFaces p;
        const int a = p.plane_face({0, 0, 0}, kXAxis, kY);
        const int c = p.plane_face({3, 1, r.second_org_z}, kXAxis, kY);
        p.edge_between(a, c);
        // Both rows write to the same progress file, so only the text added by this call is
        // searched; otherwise an earlier row's output could decide a later row's result.
        const size_t before = log().size();
        ASSERT_EQ(p.snap(0.5, 0.5, 0.0002), 0);
        EXPECT_NEAR(p.vertex.org[2] - 0.0002, r.move, 1e-12);
        EXPECT_DOUBLE_EQ(p.vertex.org[0], 0.5);
        const std::string added = log().substr(before);
        EXPECT_EQ(added.find("incorrect for > 1 plane") != std::string::npos, r.warned) << added;
        if (r.warned) {
            EXPECT_NE(added.find("        dists 0.000200 0.001000\n"), std::string::npos) << added;
        }
    }
}

// The signed distances here are 0.0003 and -0.0003. Averaged without first turning one normal
// round they would cancel to 0 and leave the vertex where it was, so the expected z of 0 shows
// that the signs are matched.
TEST_F(VertexPlanes, APlaneFacingTheOtherWayIsTheSamePlane) {
    PlaneFaces p;
    const int a = p.plane_face({0, 0, 0}, kXAxis, kY);
    const int c = p.plane_face({0, 0, 0}, kY, kXAxis);   // normal -z
    p.edge_between(a, c);
    ASSERT_EQ(p.snap(0, 0, 0.0003), 0);
    EXPECT_NEAR(p.vertex.org[2], 0.0, 1e-15);
    EXPECT_EQ(log().find("incorrect"), std::string::npos) << log();
}

TEST_F(VertexPlanes, PlanesMeetingAtALineOrACornerTakeTheVertexOntoAllOfThem) {
    {
        PlaneFaces p;
        const int a = p.plane_face({0, 0, 0}, kXAxis, kY);   // z = 0
        const int c = p.plane_face({0, 0, 0}, kY, kZAxis);   // x = 0
        p.edge_between(a, c);
        ASSERT_EQ(p.snap(0.001, 7, -0.002), 0);
        EXPECT_NEAR(p.vertex.org[0], 0.0, 1e-15);
        EXPECT_NEAR(p.vertex.org[1], 7.0, 1e-15);   // along the line: unchanged
        EXPECT_NEAR(p.vertex.org[2], 0.0, 1e-15);
    }
    {
        PlaneFaces p;
        const int a = p.plane_face({1, 2, 3}, kXAxis, kY);
        const int c = p.plane_face({1, 2, 3}, kY, kZAxis);
        const int d = p.plane_face({1, 2, 3}, kZAxis, kXAxis);
        p.edge_between(a, c);
        p.edge_between(c, d);
        // This third edge closes the ring of faces a, c, d.
        p.edge_between(d, a);   // every plane listed twice: collected once
        ASSERT_EQ(p.snap(1.001, 1.999, 3.0005), 0);
        EXPECT_NEAR(p.vertex.org[0], 1.0, 1e-13);
        EXPECT_NEAR(p.vertex.org[1], 2.0, 1e-13);
        EXPECT_NEAR(p.vertex.org[2], 3.0, 1e-13);
    }
}

TEST_F(VertexPlanes, EdgesOfNoFaceArePassedOverAndBadRecordsReported) {
    PlaneFaces p;
    const int a = p.plane_face({0, 0, 0}, kXAxis, kY);
    p.edge_between(a, -1);
    // This entry has no edge record behind it and is skipped, so the first entry alone moves the
    // vertex.
    p.index.push_back(-10);
    p.ends.push_back(0);
    ASSERT_EQ(p.snap(0, 0, 0.001), 0);
    EXPECT_NEAR(p.vertex.org[2], 0.0, 1e-15);
    // With one edge record the valid index is 0, so 1 is just past the end. The first entry stays
    // good throughout: a single bad entry fails the whole call.
    for (int32_t bad : {-3, 1, 99}) {
        p.index.back() = bad;
        EXPECT_EQ(p.snap(0, 0, 0.001), -1) << bad;
    }
    EXPECT_NE(log().find("Failure to evaluate plane data for vertex 0.000000 0.000000 0.001000\n"), std::string::npos)
        << log();
}

TEST_F(VertexPlanes, APlaneWithoutANormalOrAVertexThatIsNotANumberIsReported) {
    {
        PlaneFaces p;
        const int a = p.plane_face({0, 0, 0}, kXAxis, kY);
        p.edge_between(a, -1);
        gco_plane* plane = static_cast<gco_plane*>(p.b[a + 10].entity);
        // Equal parameter directions have a zero cross product, so they define no normal. The
        // vertex already lies at z = 0, so the failure comes from the plane and not from a needed
        // move.
        for (int c = 0; c < 3; ++c) plane->vvec[c] = plane->uvec[c];
        EXPECT_EQ(p.snap(0, 0, 0), -1);
        EXPECT_NE(log().find(" in plane "), std::string::npos) << log();
        EXPECT_NE(log().find(" 112\n"), std::string::npos) << log();
    }
    {
        PlaneFaces p;
        const int a = p.plane_face({0, 0, 0}, kXAxis, kY);
        p.edge_between(a, -1);
        // The normal has no y part, yet 0 times NaN is still NaN, so the distance is NaN too.
        // Comparisons with it are false, and a plain test against the limit would quietly report
        // success.
        EXPECT_EQ(p.snap(0, std::numeric_limits<double>::quiet_NaN(), 0), -1);
    }
}

// In the last row, eliminating x leaves 2.5y + 1.5z = 4 and -0.5y - 0.5z = -1, which give y = z =
// 1 and then x = 1.
TEST(SolveThreePlanes, Table) {
    struct Row {
        double m[3][3], rhs[3];
        int want;
        double x[3];
    } rows[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 3}, 0, {1, 2, 3}},
        {{{0, 0, 2}, {0, 3, 0}, {4, 0, 0}}, {2, 3, 4}, 0, {1, 1, 1}},          // pivots found by row
        {{{1, 1, 0}, {1, 1, 1}, {0, 1, 0}}, {2, 3, 1}, 0, {1, 1, 1}},          // second step takes the last row
        {{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}, {1, 2, 3}, -1, {9, 9, 9}},         // dependent rows
        {{{1e-7, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}, -1, {9, 9, 9}},      // pivot below 1e-6
        {{{2, 1, 1}, {1, 3, 2}, {1, 0, 0}}, {4, 6, 1}, 0, {1, 1, 1}},
    };
    for (const Row& r : rows) {
        // The 9s show that a failed solve leaves x untouched, since the failing rows expect them
        // back.
        double x[3] = {9, 9, 9};
        EXPECT_EQ(solve_three_planes(r.m, r.rhs, x), r.want);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[c], r.x[c], 1e-12);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN stands where the second pivot is sought. It is not less than 1e-6 by comparison, so
    // it has to be refused in a way that also catches NaN.
    const double m[3][3] = {{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}, rhs[3] = {1, 1, 1};
    double x[3] = {9, 9, 9};
    EXPECT_EQ(solve_three_planes(m, rhs, x), -1);
}

}  // namespace
