// The (u, v) of a facetted edge's points: curve parameters drawn towards the
// edge's 3D points, a face that runs the edge backwards, the plane snap of
// interior points (never of an edge of two points) and bad values reported.
#include "facet/edge_uv_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "facet/facet_point_store.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_test_support.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;

class EdgeUv : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(progress_.open("edge_uv_"));
        saved_errors_ = run_options.errors;
        saved_tol_ = run_options.soltol;
        run_options.errors = 1;
        run_options.soltol = 0.05;
        ASSERT_EQ(init_facet_point_store(&store_, 16, 1, 16), 0);
    }
    void TearDown() override {
        free_facet_point_store(&store_);
        run_options.errors = saved_errors_;
        run_options.soltol = saved_tol_;
        progress_.close();
    }
    std::string log() const { return progress_.written(); }
    // A record over store points at xs (x, 0, z each) with parameters ts.
    facet_edge_record edge_over(const std::vector<double>& xs, double z, std::vector<int32_t>& ipts,
                                std::vector<double>& t, std::vector<double>& uv) {
        facet_edge_record e{};
        const int n = static_cast<int>(xs.size());
        ipts.clear();
        t.clear();
        for (int k = 0; k < n; ++k) {
            const double p[3] = {xs[static_cast<size_t>(k)], 0.0, z};
            ipts.push_back(add_facet_point(&store_, p));
            t.push_back(static_cast<double>(k) / (n - 1));
        }
        uv.assign(4 * static_cast<size_t>(n), -9.0);
        e.npts = n;
        e.ipts = ipts.data();
        e.t = t.data();
        e.uv = uv.data();
        e.faceid[0] = 2;
        e.faceid[1] = -1;
        e.edge_data_3 = 0;
        e.tpt[0] = 0.0;
        e.tpt[1] = 1.0;
        return e;
    }

    TestProgressFile progress_;
    facet_point_store store_{};
    int32_t saved_errors_ = 0;
    double saved_tol_ = 0.0;
};

TEST_F(EdgeUv, AdjustmentStepsTable) {
    // Surface points along x at 0, 1, 2 (parameters 0, 1, 2); the middle edge
    // point at x moves s_1 as follows (chord tolerance 0.05: far beyond 0.1).
    struct Row {
        double x, want;
        int changed;
    } rows[] = {
        {1.0, 1.0, 0},      // on S_1: nothing
        {0.5, 0.55, 1},     // before it: f = 0.9 o + 0.1
        {-1.0, 0.1, 1},     // behind S_0: f = 0.1
        {0.85, 0.865, 1},   // near (o >= 0.8) but far: drawn back
        {0.95, 1.0, 0},     // near and close: nothing
        {1.08, 1.0, 0},     // beyond, o' = 0.08, close: nothing
        {1.15, 1.145, 1},   // beyond and far: g = 0.9 o' + 0.01
        {1.5, 1.46, 1},     // beyond, o' > 0.2
        {2.5, 1.9, 1},      // past S_2: g = 0.9
    };
    for (const Row& r : rows) {
        std::vector<int32_t> ipts;
        std::vector<double> t, uv;
        facet_edge_record e = edge_over({0.0, r.x, 2.0}, 0.0, ipts, t, uv);
        const double S[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
        double s[3] = {0, 1, 2};
        EXPECT_EQ(adjust_uv_sample_parameters(&store_, &e, S, s), r.changed) << r.x;
        EXPECT_NEAR(s[1], r.want, 1e-12) << r.x;
        EXPECT_EQ(s[0], 0.0);
        EXPECT_EQ(s[2], 2.0);
    }
}

TEST_F(EdgeUv, EachPointIsDrawnFromTheParameterBeforeItsOwnChange) {
    std::vector<int32_t> ipts;
    std::vector<double> t, uv;
    facet_edge_record e = edge_over({0.0, 0.5, 1.5, 3.0}, 0.0, ipts, t, uv);
    const double S[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    double s[4] = {0, 1, 2, 3};
    EXPECT_EQ(adjust_uv_sample_parameters(&store_, &e, S, s), 1);
    EXPECT_NEAR(s[1], 0.55, 1e-12);
    EXPECT_NEAR(s[2], 1.55, 1e-12);   // from the old s_1 = 1, not 0.55
}

// Face 2 on the plane z = 0 (u = x, v = y); its (u, v) curve of the edge runs
// from (1, 0) to (0, 0), against the edge from x = 0 to x = 1.
struct PlaneFace {
    TestBlock b{10};
    PlaneFace() {
        b.put(2, GCO_FACE, face_test::face_with(3, {{{20, -1}}}));
        gco_face* f = static_cast<gco_face*>(b[2].entity);
        create_uv_line(1, 0, 0, 0, &f->curvelist[0]);
        b.put(3, GCO_PLANE, create_plane(-1));
    }
};

TEST_F(EdgeUv, AFaceRunningTheEdgeBackwardsReadsItsCurveFromTheEnd) {
    PlaneFace f;
    std::vector<int32_t> ipts;
    std::vector<double> t, uv;
    facet_edge_record e = edge_over({0.0, 0.25, 0.5, 1.0}, 0.0, ipts, t, uv);
    e.tpt[0] = 1.0;   // as assign_edge_end_vertices stores it for a reversed use
    e.tpt[1] = 0.0;
    ASSERT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), 0) << log();
    EXPECT_NEAR(uv[0], 0.0, 1e-12);
    EXPECT_NEAR(uv[6], 1.0, 1e-12);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(uv[2 * static_cast<size_t>(k) + 1], 0.0, 1e-12);
    // The uneven points (parameters 1/3, 2/3 at x = 0.25, 0.5) are drawn towards their x.
    EXPECT_LT(std::fabs(uv[2] - 0.25), std::fabs(1.0 / 3.0 - 0.25));
    EXPECT_LT(std::fabs(uv[4] - 0.5), std::fabs(2.0 / 3.0 - 0.5));
    for (size_t q = 8; q < uv.size(); ++q) EXPECT_EQ(uv[q], 0.0);   // no second face
}

// The rounds of drawing leave the samples short of their edge points; each
// sample then takes the (u, v) of its own edge point on the surface, so that
// every face of the edge puts its boundary points at the edge's points (the
// faces on either side of an edge facet alike along it).
TEST_F(EdgeUv, InnerSamplesEndAtTheirEdgePointsOnTheSurface) {
    PlaneFace f;
    std::vector<int32_t> ipts;
    std::vector<double> t, uv;
    facet_edge_record e = edge_over({0.0, 0.1, 0.2, 0.9, 1.0}, 0.0, ipts, t, uv);
    e.tpt[0] = 1.0;   // the face's (u, v) curve runs from x = 1 to x = 0
    e.tpt[1] = 0.0;
    ASSERT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), 0) << log();
    const double want[5] = {0.0, 0.1, 0.2, 0.9, 1.0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(uv[2 * static_cast<size_t>(k)], want[k], 1e-9) << k;
        EXPECT_NEAR(uv[2 * static_cast<size_t>(k) + 1], 0.0, 1e-9) << k;
    }
}

TEST_F(EdgeUv, InteriorPointsOffAPlaneFaceAreSnappedButNeverTheEnds) {
    {
        PlaneFace f;
        std::vector<int32_t> ipts;
        std::vector<double> t, uv;
        facet_edge_record e = edge_over({0.0, 0.5, 1.0}, 0.001, ipts, t, uv);
        e.tpt[0] = 1.0;
        e.tpt[1] = 0.0;
        ASSERT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), 0) << log();
        EXPECT_EQ(store_.points[3 * ipts[1] + 2], 0.0);
        EXPECT_EQ(store_.points[3 * ipts[0] + 2], 0.001);
        EXPECT_EQ(store_.points[3 * ipts[2] + 2], 0.001);
    }
    {
        PlaneFace f;
        std::vector<int32_t> ipts;
        std::vector<double> t, uv;
        facet_edge_record e = edge_over({0.0, 1.0}, 0.001, ipts, t, uv);   // two points: nothing to snap
        ASSERT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), 0) << log();
        EXPECT_EQ(store_.points[3 * ipts[0] + 2], 0.001);
        EXPECT_EQ(store_.points[3 * ipts[1] + 2], 0.001);
    }
    {
        PlaneFace f;   // within 4.5e-6: left alone
        std::vector<int32_t> ipts;
        std::vector<double> t, uv;
        facet_edge_record e = edge_over({0.0, 0.5, 1.0}, 4e-6, ipts, t, uv);
        ASSERT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), 0) << log();
        EXPECT_EQ(store_.points[3 * ipts[1] + 2], 4e-6);
    }
}

TEST_F(EdgeUv, BadPlaneVectorsAndValuesThatAreNotNumbersAreReported) {
    {
        PlaneFace f;
        gco_plane* p = static_cast<gco_plane*>(f.b[3].entity);
        for (int c = 0; c < 3; ++c) p->vvec[c] = p->uvec[c];
        std::vector<int32_t> ipts;
        std::vector<double> t, uv;
        facet_edge_record e = edge_over({0.0, 0.5, 1.0}, 0.0, ipts, t, uv);
        EXPECT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), -1);
        EXPECT_NE(log().find("  Invalid plane vectors - plane "), std::string::npos) << log();
    }
    {
        PlaneFace f;
        std::vector<int32_t> ipts;
        std::vector<double> t, uv;
        facet_edge_record e = edge_over({0.0, 0.5, 1.0}, 0.0, ipts, t, uv);
        e.tpt[0] = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), -1);
        EXPECT_NE(log().find("Error in calculating edge uv points on edge curve block 0\n"), std::string::npos) << log();
        for (double v : uv) EXPECT_FALSE(std::isnan(v));
    }
    {
        PlaneFace f;
        std::vector<int32_t> ipts;
        std::vector<double> t, uv;
        facet_edge_record e = edge_over({0.0, 0.5, 1.0}, 0.0, ipts, t, uv);
        e.edge_data_3 = 5;   // no such loop entry
        EXPECT_EQ(calc_edge_uv_points(f.b.slots(), &e, &store_), -1);
    }
}

}  // namespace
