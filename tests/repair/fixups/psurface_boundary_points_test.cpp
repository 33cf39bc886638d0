// The rewrite of a psurface boundary row or column through points, with and
// without knots inserted across the net.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"
#include "repair/fixups/psurface_boundary_points.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace psurface_boundary_points_tests {

class BoundaryPoints : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(16);
        // Cubic in u, linear in v: the first row the line x = 3u at y = 0,
        // the last row bowed at y = 1.
        id_ = append_gap_psurface(&block_, 3, 1, 4, 2,
                                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                   {0, 1, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 0}});
    }
    void TearDown() override { free_gco_block(&block_); }
    gco_psurface* surface() { return object<gco_psurface>(block_, id_); }
    std::vector<double> samples() {
        std::vector<double> out;
        for (int i = 0; i <= 9; ++i)
            for (int j = 0; j <= 9; ++j) {
                const double uv[2] = {i / 9.0, j / 9.0};
                double P[3];
                EXPECT_EQ(eval_gco_surface(block_.gco_data, id_, 1, uv, P), 0);
                out.insert(out.end(), P, P + 3);
            }
        return out;
    }
    gco_block block_{};
    int32_t id_ = -1;
};

TEST_F(BoundaryPoints, WithoutKnotsAWrongCountWritesNothing) {
    const std::vector<double> before = samples();
    const double pts[9] = {0, 0, 1, 1, 0, 1, 3, 0, 1}, w[3] = {1, 1, 1};
    EXPECT_EQ(fix_psurf_to_points(surface(), 3, pts, w, 3, nullptr, 0), -1);
    EXPECT_EQ(samples(), before);
}

TEST_F(BoundaryPoints, FirstRowTakesNewPoints) {
    const double pts[12] = {0, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0, 1}, w[4] = {1, 1, 1, 1};
    ASSERT_EQ(fix_psurf_to_points(surface(), 3, pts, w, 4, nullptr, 0), 0);
    const double uv[2] = {0.5, 0.0};
    double P[3];
    ASSERT_EQ(eval_gco_surface(block_.gco_data, id_, 1, uv, P), 0);
    EXPECT_NEAR(P[2], 1.0, 1e-12);
}

TEST_F(BoundaryPoints, TwoKnotsGoIntoEveryRowAndTheSurfaceStaysWhereItWas) {
    const std::vector<double> before = samples();
    // The first row of the refined net: the line x = 3u at the Greville
    // abscissae 0, 1/9, 1/3, 2/3, 8/9, 1 of the knots with 1/3 and 2/3.
    const double g[6] = {0, 1.0 / 9, 1.0 / 3, 2.0 / 3, 8.0 / 9, 1};
    std::vector<double> pts;
    for (double x : g) pts.insert(pts.end(), {3 * x, 0, 0});
    const std::vector<double> w(6, 1.0);
    const double knots[2] = {1.0 / 3, 2.0 / 3};
    ASSERT_EQ(fix_psurf_to_points(surface(), 3, pts.data(), w.data(), 6, knots, 2), 0);
    EXPECT_EQ(surface()->ncols, 6);
    EXPECT_EQ(surface()->nrows, 2);
    EXPECT_EQ(surface()->type, 'n');
    ASSERT_NE(surface()->uknots, nullptr);
    EXPECT_NEAR(surface()->uknots[3], 1.0 / 3, 1e-15);
    EXPECT_NEAR(surface()->uknots[4], 2.0 / 3, 1e-15);
    const std::vector<double> after = samples();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-12 * 3);
}

TEST_F(BoundaryPoints, KnotsIntoTheColumnsGrowTheRows) {
    const std::vector<double> before = samples();
    // The first column (u = 0) runs from (0, 0, 0) to (0, 1, 0), linear in v:
    // a knot at 0.5 puts a point at its middle.
    const double pts[9] = {0, 0, 0, 0, 0.5, 0, 0, 1, 0}, w[3] = {1, 1, 1}, knot = 0.5;
    ASSERT_EQ(fix_psurf_to_points(surface(), 1, pts, w, 3, &knot, 1), 0);
    EXPECT_EQ(surface()->nrows, 3);
    const std::vector<double> after = samples();
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 3e-12);
}

TEST_F(BoundaryPoints, KnotCountMismatchBadWeightsAndFormsAreRefusedUnchanged) {
    const std::vector<double> before = samples();
    const double pts[18] = {0}, w[6] = {1, 1, 1, 1, 1, 1}, knots[2] = {0.3, 0.6};
    EXPECT_EQ(fix_psurf_to_points(surface(), 3, pts, w, 5, knots, 2), -1);
    const double zero[4] = {1, 0, 1, 1};
    EXPECT_EQ(fix_psurf_to_points(surface(), 4, pts, zero, 4, nullptr, 0), -1);
    EXPECT_EQ(fix_psurf_to_points(surface(), 5, pts, w, 4, nullptr, 0), -1);
    EXPECT_EQ(fix_psurf_to_points(surface(), 0, pts, w, 2, nullptr, 0), -1);
    EXPECT_EQ(surface()->ncols, 4);
    EXPECT_EQ(samples(), before);
}

}  // namespace psurface_boundary_points_tests
