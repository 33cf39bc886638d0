// Conditioning of a projected psurface: boundary control points near the plane
// are put onto it, a collapsing projected boundary is spread to 2t or refused,
// and a direction along the plane is refused with the surface untouched.
#include "geometry/projected_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/psurface.h"
#include "support/test_progress_file.h"

namespace {

constexpr double kProjT = 0.01;
// The plane z = 0: origin, first axis, second axis, normal.
constexpr double kProjFrame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

class ProjectedSurface : public ::testing::Test {
protected:
    void SetUp() override {
        saved_errors_ = run_options.errors;
        run_options.errors = 1;
        ASSERT_TRUE(progress_.open("projected_surface_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.errors = saved_errors_;
        if (surface_ != nullptr) free_psurface(&surface_);
    }
    std::string log() const { return progress_.written(); }

    // A bilinear NURBS net of ncols x nrows points (x, y, z relative to the
    // origin) from f(column, row, point).
    template <typename F>
    void make(int ncols, int nrows, const double origin[3], F f) {
        std::vector<double> net(static_cast<size_t>(4 * ncols * nrows));
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < ncols; ++c) {
                double* p = &net[static_cast<size_t>(4 * (r * ncols + c))];
                f(c, r, p);
                p[3] = 1.0;
            }
        std::vector<double> uk, vk;
        for (int k = 0; k < ncols; ++k) uk.push_back(k);
        for (int k = 0; k < nrows; ++k) vk.push_back(k);
        surface_ = create_psurface(802, 1, 1, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0,
                                   0, 0, 0);
        ASSERT_NE(surface_, nullptr);
    }
    // Absolute coordinate i of control point (column, row).
    double at(int c, int r, int i) const { return surface_->rows[r][4 * c + i] + surface_->origin[i]; }
    std::vector<double> net() const {
        return std::vector<double>(surface_->rows[0], surface_->rows[0] + 4 * surface_->ncols * surface_->nrows);
    }

    gco_psurface* surface_ = nullptr;

private:
    int32_t saved_errors_ = 0;
    TestProgressFile progress_;
};

// The first row lies `height` above the plane, the inner point (1, 1) too;
// the rest lies far above. The psurface's origin is not zero, so the distance
// is only right when taken of absolute points.
TEST_F(ProjectedSurface, BoundaryWithinTheToleranceIsPutOntoThePlane) {
    struct Case {
        double height;
        double expected;
    };
    for (const Case& k : {Case{0.5 * kProjT, 0.0}, Case{2.0 * kProjT, 2.0 * kProjT}, Case{-0.5 * kProjT, 0.0}}) {
        SCOPED_TRACE(k.height);
        if (surface_ != nullptr) free_psurface(&surface_);
        const double origin[3] = {1, 2, 3};
        make(3, 3, origin, [&](int c, int r, double* p) {
            p[0] = 10.0 * c;
            p[1] = 10.0 * r;
            p[2] = (r == 0 || (r == 1 && c == 1) ? k.height : 5.0) - 3.0;
        });
        const double d[3] = {0, 0, 1};
        ASSERT_EQ(condition_projected_surface(kProjFrame, surface_, d, kProjT), 0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(at(c, 0, 2), k.expected, 1e-12);
            EXPECT_DOUBLE_EQ(at(c, 0, 0), 10.0 * c + 1.0);
            EXPECT_DOUBLE_EQ(at(c, 2, 2), 5.0);
        }
        EXPECT_NEAR(at(1, 1, 2), k.height, 1e-12);  // inner points are not boundary
    }
    EXPECT_EQ(log(), "");
}

// Column 0 starts with two control points projecting (along an oblique,
// non-unit direction) onto one point: with three rows the second moves within
// the plane's directions until its projection lies 2t from the first toward
// the third; with two rows the column is not looked at.
TEST_F(ProjectedSurface, CollapsingColumnEndIsSpreadToTwiceTheTolerance) {
    for (int nrows : {3, 2}) {
        SCOPED_TRACE(nrows);
        if (surface_ != nullptr) free_psurface(&surface_);
        const double origin[3] = {0, 0, 0};
        make(3, nrows, origin, [&](int c, int r, double* p) {
            const double fixed[3][3] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 1}};
            for (int i = 0; i < 3; ++i) p[i] = c == 0 ? fixed[r][i] : (i == 2 ? 1.0 : 10.0 * (i == 0 ? c : r));
        });
        const std::vector<double> before = net();
        const double d[3] = {2, 0, 2};  // Q = P - (z / 2) d: (0,0,1) and (1,0,2) both to (-1, 0, 0)
        ASSERT_EQ(condition_projected_surface(kProjFrame, surface_, d, kProjT), 0);
        if (nrows == 2) {
            EXPECT_EQ(net(), before);
            continue;
        }
        EXPECT_NEAR(at(0, 1, 0), 1.0, 1e-12);
        EXPECT_NEAR(at(0, 1, 1), 2.0 * kProjT, 1e-12);
        EXPECT_NEAR(at(0, 1, 2), 2.0, 1e-12);
        for (int r : {0, 2})
            for (int i = 0; i < 4; ++i) EXPECT_EQ(surface_->rows[r][i], before[static_cast<size_t>(4 * 3 * r + i)]);
    }
    EXPECT_EQ(log(), "");
}

// The same end of a row (two rows, so only the rows are checked).
TEST_F(ProjectedSurface, CollapsingRowEndIsSpreadAndTwoColumnsAreSkipped) {
    const double origin[3] = {0, 0, 0};
    make(4, 2, origin, [&](int c, int r, double* p) {
        p[0] = r == 0 && c == 2 ? 40.0 : r == 0 && c == 3 ? 30.0 : 10.0 * c;
        p[1] = 10.0 * r;
        p[2] = r == 0 && c == 3 ? 1.0 : 2.0;
    });
    // Row 0 from its end: (30, 0, 1), (40, 0, 2), (10, 0, 2) project along
    // (10, 0, 1) to (20, 0, 0), (20, 0, 0) and (-10, 0, 0).
    const double d[3] = {10, 0, 1};
    ASSERT_EQ(condition_projected_surface(kProjFrame, surface_, d, kProjT), 0);
    EXPECT_NEAR(at(2, 0, 0), 40.0 - 2.0 * kProjT, 1e-9);
    EXPECT_NEAR(at(2, 0, 1), 0.0, 1e-12);
    EXPECT_NEAR(at(2, 0, 2), 2.0, 1e-12);
    EXPECT_EQ(log(), "");
}

TEST_F(ProjectedSurface, BoundaryCollapsingToAPointIsRefused) {
    const double origin[3] = {0, 0, 0};
    make(3, 3, origin, [&](int c, int r, double* p) {
        p[0] = c == 0 ? 0.0 : 10.0 * c;
        p[1] = c == 0 ? 0.0 : 10.0 * r;
        p[2] = c == 0 ? 1.0 + r : 1.0;
    });
    const double d[3] = {0, 0, 1};  // the whole first column projects onto (0, 0)
    EXPECT_EQ(condition_projected_surface(kProjFrame, surface_, d, kProjT), -1);
    EXPECT_EQ(log(), "Error: projection primitive projected surface becomes degenerate\n");
}

// A direction along the plane would divide by d . N = 0: refused before
// anything moves, although the first row lies within the tolerance.
TEST_F(ProjectedSurface, DirectionAlongThePlaneIsRefusedAndNothingMoves) {
    for (const std::vector<double>& d :
         {std::vector<double>{1, 0, 0}, std::vector<double>{1, 1, 1e-12}, std::vector<double>{0, 0, 0}}) {
        if (surface_ != nullptr) free_psurface(&surface_);
        const double origin[3] = {0, 0, 0};
        make(3, 3, origin, [&](int c, int r, double* p) {
            p[0] = 10.0 * c;
            p[1] = 10.0 * r;
            p[2] = r == 0 ? 0.5 * kProjT : 5.0;
        });
        const std::vector<double> before = net();
        EXPECT_EQ(condition_projected_surface(kProjFrame, surface_, d.data(), kProjT), -1);
        EXPECT_EQ(net(), before);
    }
    EXPECT_EQ(log(),
              "Error: projection primitive direction is parallel to its plane\n"
              "Error: projection primitive direction is parallel to its plane\n"
              "Error: projection primitive plane, direction or tolerance not valid\n");
}

TEST_F(ProjectedSurface, MissingSurfaceOrPlaneIsRefused) {
    const double d[3] = {0, 0, 1};
    EXPECT_EQ(condition_projected_surface(kProjFrame, nullptr, d, kProjT), -1);
    const double origin[3] = {0, 0, 0};
    make(2, 2, origin, [](int c, int r, double* p) {
        p[0] = c;
        p[1] = r;
        p[2] = 0.0;
    });
    EXPECT_EQ(condition_projected_surface(nullptr, surface_, d, kProjT), -1);
    EXPECT_EQ(condition_projected_surface(kProjFrame, surface_, d, -1.0), -1);
    EXPECT_EQ(log(),
              "Error: projection primitive surface cannot be read\n"
              "Error: projection primitive plane, direction or tolerance not valid\n"
              "Error: projection primitive plane, direction or tolerance not valid\n");
}

}  // namespace
