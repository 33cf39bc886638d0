// Points along the edges of a face set: spaced by the curve's chords (a
// pcurve at the integer counts of its segment count function, a conic evenly
// in angle, a string along its points), with their parameters, store indices
// and end points in the edge record.
#include "facet/grid_edge_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_test_support.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;
using surftest::kPi;

// An edge record on the curve in slot 0, with room for `room` points and no
// faces.
struct EdgeRecord {
    std::vector<double> t;
    std::vector<int32_t> ipts;
    std::vector<double> uv;
    facet_edge_record e{};
    explicit EdgeRecord(int room) : t(static_cast<size_t>(room)), ipts(static_cast<size_t>(room)), uv(4 * room) {
        e.curvid = 0;
        e.t = t.data();
        e.ipts = ipts.data();
        e.uv = uv.data();
        e.alloc_pts = room;
        e.faceid[0] = e.faceid[1] = -1;
        e.face_block[0] = e.face_block[1] = -1;
    }
};

class EdgePoints : public ::testing::Test {
protected:
    void SetUp() override {
        saved_tol_ = run_options.soltol;
        saved_errors_ = run_options.errors;
        run_options.soltol = 0.01;
        run_options.errors = 1;
        ASSERT_TRUE(progress_.open("edge_points_"));
        ASSERT_EQ(init_facet_point_store(&store_, 64, 0, 8), 0);
    }
    void TearDown() override {
        free_facet_point_store(&store_);
        progress_.close();
        run_options.soltol = saved_tol_;
        run_options.errors = saved_errors_;
    }
    std::string log() const { return progress_.written(); }
    // Point k of the edge: from the record's end points or the store.
    std::vector<double> point(const EdgeRecord& r, int k) const {
        if (k == 0) return {r.e.tpt[4], r.e.tpt[5], r.e.tpt[6]};
        if (k == r.e.npts - 1) return {r.e.tpt[7], r.e.tpt[8], r.e.tpt[9]};
        const double* p = store_.points + 3 * r.e.ipts[k];
        return {p[0], p[1], p[2]};
    }

    facet_point_store store_{};

private:
    double saved_tol_ = 0.0;
    int32_t saved_errors_ = 0;
    TestProgressFile progress_;
};

TEST_F(EdgePoints, PcurveEdgePointsFollowItsChordsAndLandInTheStore) {
    // Straight for its first half, bending at its end: the chords crowd there.
    TestBlock b(1);
    b.put(0, GCO_PCURVE, surftest::cubic_pcurve({0, 0, 0, 1, 2, 0, 0, 1, 4, 0, 0, 1, 5, 3, 0, 1}, 2.0, 6.0));
    const int n = 8;
    EdgeRecord r(n + 1);
    ASSERT_EQ(calc_edge_points(b.slots(), n, &r.e, &store_), 0) << log();
    ASSERT_EQ(r.e.npts, n + 1);
    EXPECT_DOUBLE_EQ(r.e.t[0], 2.0);
    EXPECT_DOUBLE_EQ(r.e.t[n], 6.0);
    EXPECT_EQ(r.e.ipts[0], -1);   // the ends are the vertices' points, set later
    EXPECT_EQ(r.e.ipts[n], -1);
    EXPECT_EQ(store_.npoints, n - 1);
    // Each point is the curve's point at its parameter; the same points as the
    // curve's own chord points, since the edge has no face to refine on.
    std::vector<double> pts(3 * (n + 1)), f(n + 1);
    ASSERT_EQ(curve_points_by_type(b[0].entity, GCO_PCURVE, n, pts.data(), f.data()), 0);
    for (int k = 0; k <= n; ++k) {
        EXPECT_NEAR(r.e.t[k], 2.0 + 4.0 * f[k], 1e-12) << k;
        double at[3];
        ASSERT_EQ(surftest::curve_point_at(GCO_PCURVE, b[0].entity, r.e.t[k], 0, at), 0);
        const std::vector<double> p = point(r, k);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], at[c], 1e-9) << k;
    }
    EXPECT_LT(r.e.t[n] - r.e.t[n - 1], r.e.t[1] - r.e.t[0]);
}

TEST_F(EdgePoints, ConicAndStringEdges) {
    // A quarter arc of radius 2: evenly in angle, t the angles.
    TestBlock b(1);
    b.put(0, GCO_CONIC, surftest::arc(0, 0, 0, 2.0, 0.0, kPi / 2));
    EdgeRecord arc(5);
    ASSERT_EQ(calc_edge_points(b.slots(), 4, &arc.e, &store_), 0) << log();
    for (int k = 0; k <= 4; ++k) {
        const double a = kPi / 8 * k;
        EXPECT_NEAR(arc.e.t[k], a, 1e-12) << k;
        const std::vector<double> p = point(arc, k);
        EXPECT_NEAR(p[0], 2.0 * std::cos(a), 1e-9) << k;
        EXPECT_NEAR(p[1], 2.0 * std::sin(a), 1e-9) << k;
    }
    // A string of two segments keeps its corner; a one-segment string is cut
    // along its line.
    TestBlock s(1);
    s.put(0, GCO_STRING, surftest::string_through({0, 0, 0, 2, 0, 0, 2, 2, 0}));
    EdgeRecord corner(3);
    ASSERT_EQ(calc_edge_points(s.slots(), 2, &corner.e, &store_), 0) << log();
    EXPECT_EQ(point(corner, 1), (std::vector<double>{2, 0, 0}));
    EXPECT_EQ(point(corner, 2), (std::vector<double>{2, 2, 0}));
    TestBlock l(1);
    l.put(0, GCO_STRING, surftest::string_through({0, 0, 0, 4, 0, 0}));
    EdgeRecord line(5);
    ASSERT_EQ(calc_edge_points(l.slots(), 4, &line.e, &store_), 0) << log();
    for (int k = 0; k <= 4; ++k) EXPECT_NEAR(point(line, k)[0], k, 1e-12) << k;
}

TEST_F(EdgePoints, EdgesThatCannotBeDividedAreReported) {
    TestBlock b(1);
    b.put(0, GCO_CONIC, surftest::arc(0, 0, 0, 2.0, 0.0, kPi / 2));
    EdgeRecord small(3);
    EXPECT_EQ(calc_edge_points(b.slots(), 4, &small.e, &store_), -1);   // more points than the record holds
    EXPECT_EQ(calc_edge_points(b.slots(), 0, &small.e, &store_), -1);
    EXPECT_EQ(store_.npoints, 0);
    EXPECT_NE(log().find("Error in calculating points on curve "), std::string::npos) << log();
    EXPECT_NE(log().find(" 100\n"), std::string::npos) << log();
    // A pcurve whose control points are not numbers.
    TestBlock bad(1);
    const double nan = std::nan("");
    bad.put(0, GCO_PCURVE, surftest::cubic_pcurve({0, 0, 0, 1, nan, 1, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1}));
    EdgeRecord r(5);
    EXPECT_EQ(calc_edge_points(bad.slots(), 4, &r.e, &store_), -1);
    EXPECT_EQ(store_.npoints, 0);
}

}  // namespace
