// Offsets of psurfaces of Bezier patches: a plane moves as a whole, a
// cylinder's offset keeps its radius plus the distance, the two sides of a
// crease get one point at the distance from both tangent planes, poles are
// opened before the normals are taken, and every failure says why and hands
// nothing out.
#include "geometry/offset_psurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"
#include "support/test_progress_file.h"

namespace {

class OffsetPsurface : public ::testing::Test {
protected:
    void SetUp() override {
        saved_errors_ = run_options.errors;
        saved_units_ = run_options.units;
        run_options.errors = 1;
        run_options.units = 1.0;
        ASSERT_TRUE(progress_.open("offset_psurface_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.errors = saved_errors_;
        run_options.units = saved_units_;
    }
    std::string log() const { return progress_.written(); }

private:
    int32_t saved_errors_ = 0;
    double saved_units_ = 1.0;
    TestProgressFile progress_;
};

// A psurface held for a test.
struct OffsetTestSurface {
    gco_psurface* s = nullptr;
    explicit OffsetTestSurface(gco_psurface* made = nullptr) : s(made) {}
    ~OffsetTestSurface() {
        if (s) free_psurface(&s);
    }
    OffsetTestSurface(const OffsetTestSurface&) = delete;
    OffsetTestSurface& operator=(const OffsetTestSurface&) = delete;
};

// A Bezier-form surface of degrees p, q from ncols x nrows points (weight 1)
// given by f(column, row).
template <typename F>
gco_psurface* offset_test_net(int p, int q, int ncols, int nrows, F f) {
    std::vector<double> net(4 * ncols * nrows);
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            double* pole = &net[4 * (r * ncols + c)];
            f(c, r, pole);
            pole[3] = 1.0;
        }
    if (p == ncols - 1 && q == nrows - 1) return create_psurface(801, p, q, ncols, nrows, net.data(), 0.0);
    // Whole Bezier patches in NURBS form: interior knots of full multiplicity.
    std::vector<double> uk, vk;
    for (int k = 0; k < p + ncols - 1; ++k) uk.push_back(std::ceil(static_cast<double>(k - p + 1) / p));
    for (int k = 0; k < q + nrows - 1; ++k) vk.push_back(std::ceil(static_cast<double>(k - q + 1) / q));
    for (double& k : uk) k = std::fmax(k, 0.0);
    for (double& k : vk) k = std::fmax(k, 0.0);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

void offset_test_point(const gco_psurface* s, double u, double v, double out[3]) {
    const double uv[2] = {u, v};
    ASSERT_EQ(eval_psurface_points(s, 1, uv, out), 0);
}

TEST_F(OffsetPsurface, APlaneMovesAlongItsNormalAsAWhole) {
    // A bicubic flat patch in z = 1, normal +z, its net spread unevenly.
    OffsetTestSurface base(offset_test_net(3, 3, 4, 4, [](int c, int r, double* p) {
        p[0] = 2.0 * c + 0.1 * r;
        p[1] = 1.5 * r + 0.05 * c * c;
        p[2] = 1.0;
    }));
    for (double d : {-1.5, 0.25, 7.0}) {
        OffsetTestSurface out;
        ASSERT_EQ(offset_psurface(base.s, d, &out.s), 0) << log();
        ASSERT_EQ(out.s->ncols, 4);
        ASSERT_EQ(out.s->nrows, 4);
        EXPECT_EQ(out.s->udegree, 3);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const double* q = &out.s->rows[r][4 * c];
                const double* b = &base.s->rows[r][4 * c];
                EXPECT_NEAR(q[0] + out.s->origin[0], b[0], 1e-9);
                EXPECT_NEAR(q[1] + out.s->origin[1], b[1], 1e-9);
                EXPECT_NEAR(q[2] + out.s->origin[2], 1.0 + d, 1e-9);
                EXPECT_EQ(q[3], 1.0);
            }
        // The origin is the first offset point.
        EXPECT_NEAR(out.s->origin[2], 1.0 + d, 1e-12);
        EXPECT_EQ(out.s->rows[0][0], 0.0);
    }
}

// A cylinder of radius 3 about z as two bicubic patches of a quarter turn
// each (polynomial approximations of the arc): the offsets lie at radius
// 3 + d wherever the base lies at radius 3.
TEST_F(OffsetPsurface, TwoDistancesFromOneSamplingFollowACurvedBase) {
    const double R = 3.0, k = 0.5522847498;  // cubic quarter-circle handle
    const double quarter[4][2] = {{1, 0}, {1, k}, {k, 1}, {0, 1}};
    OffsetTestSurface base(offset_test_net(3, 1, 7, 2, [&](int c, int r, double* p) {
        // Columns 0..3 the first quarter, 3..6 the second (turned by 90 degrees).
        const double* a = c <= 3 ? quarter[c] : quarter[c - 3];
        const double x = c <= 3 ? a[0] : -a[1], y = c <= 3 ? a[1] : a[0];
        p[0] = R * x;
        p[1] = R * y;
        p[2] = 4.0 * r;
    }));
    // Normal Pu x Pv: along the arc (counter-clockwise) cross +z points outwards.
    OffsetTestSurface s1, s2;
    ASSERT_EQ(offset_psurface_two(base.s, -1.0, 2.0, &s1.s, &s2.s), 0) << log();
    for (double u : {0.0, 0.3, 0.5, 1.0, 1.25, 1.9, 2.0})
        for (double v : {0.0, 0.7}) {
            double b[3], p1[3], p2[3];
            offset_test_point(base.s, u, v, b);
            offset_test_point(s1.s, u, v, p1);
            offset_test_point(s2.s, u, v, p2);
            const double rb = std::hypot(b[0], b[1]);
            EXPECT_NEAR(std::hypot(p1[0], p1[1]), rb - 1.0, 2e-3) << u << " " << v;
            EXPECT_NEAR(std::hypot(p2[0], p2[1]), rb + 2.0, 2e-3) << u << " " << v;
            EXPECT_NEAR(p2[2], b[2], 1e-9);
        }
}

// A smooth net of 4 x 4 bicubic patches (the graph of a product of two
// cubics, each patch its own Bezier form): across its joints the normals
// differ only by the samples' small shift, which is no crease and must not
// fail; the offsets lie at their distance along the normal.
TEST_F(OffsetPsurface, SmoothJointsOfManyPatchesAreOffsetLikeTheirInside) {
    const double g[4] = {0.5, 0.3, -0.05, 0.002}, k[4] = {1.0, 0.1, -0.02, 0.001};
    auto blossom = [](const double* c, double t1, double t2, double t3) {
        return c[0] + c[1] * (t1 + t2 + t3) / 3 + c[2] * (t1 * t2 + t1 * t3 + t2 * t3) / 3 + c[3] * t1 * t2 * t3;
    };
    auto ordinate = [&](const double* c, int i) {   // pole i of 13, patches of 2.5 over 0 .. 10
        const int patch = i / 3 < 4 ? i / 3 : 3, j = i - 3 * patch;
        const double a = 2.5 * patch, b = a + 2.5;
        return blossom(c, j >= 3 ? b : a, j >= 2 ? b : a, j >= 1 ? b : a);
    };
    OffsetTestSurface base(offset_test_net(3, 3, 13, 13, [&](int c, int r, double* p) {
        p[0] = 10.0 * c / 12.0;
        p[1] = 10.0 * r / 12.0;
        p[2] = ordinate(g, c) * ordinate(k, r);
    }));
    OffsetTestSurface s1, s2;
    ASSERT_EQ(offset_psurface_two(base.s, -0.5, 1.0, &s1.s, &s2.s), 0) << log();
    for (double u : {0.0, 0.4, 1.0, 1.5, 2.0, 3.7, 4.0})
        for (double v : {0.0, 1.0, 2.2, 3.0}) {
            const double uv[2] = {u, v};
            double d[9], p1[3], p2[3];
            ASSERT_EQ(psurface_eval_batch(base.s, 1, uv, d), 0);
            double n[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8], d[3] * d[7] - d[4] * d[6]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            offset_test_point(s1.s, u, v, p1);
            offset_test_point(s2.s, u, v, p2);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(p1[i], d[i] - 0.5 * n[i] / len, 1e-4) << u << " " << v;
                EXPECT_NEAR(p2[i], d[i] + 1.0 * n[i] / len, 1e-4) << u << " " << v;
            }
        }
}

// A plate bent along x = 1: the flat patch (normal +z) meets a patch turned
// up by the angle a about that line. The offset point on the joint lies at
// the distance from both patch planes, one point for both patches.
TEST_F(OffsetPsurface, ACreaseGetsOnePointAtTheDistanceFromBothSides) {
    for (double a : {0.5, 1.0, 3.14159265358979 / 2, 2.0}) {
        OffsetTestSurface base(offset_test_net(1, 1, 3, 2, [&](int c, int r, double* p) {
            p[0] = c == 0 ? 0.0 : c == 1 ? 1.0 : 1.0 + std::cos(a);
            p[1] = 2.0 * r;
            p[2] = c == 2 ? std::sin(a) : 0.0;
        }));
        const double d = 0.5;
        OffsetTestSurface out;
        ASSERT_EQ(offset_psurface(base.s, d, &out.s), 0) << log();
        // Normals: +z on the flat patch, (-sin a, 0, cos a) on the turned one.
        const double n1[3] = {0, 0, 1}, n2[3] = {-std::sin(a), 0, std::cos(a)};
        for (int r = 0; r < 2; ++r) {
            const double* q = &out.s->rows[r][4];
            const double x[3] = {q[0] + out.s->origin[0] - 1.0, q[1] + out.s->origin[1] - 2.0 * r,
                                 q[2] + out.s->origin[2]};
            EXPECT_NEAR(x[0] * n1[0] + x[1] * n1[1] + x[2] * n1[2], d, 1e-6) << a;
            EXPECT_NEAR(x[0] * n2[0] + x[1] * n2[1] + x[2] * n2[2], d, 1e-6) << a;
            EXPECT_NEAR(x[1], 0.0, 1e-9);
            // Evaluated from either patch, the joint is the same point.
            double left[3], right[3];
            offset_test_point(out.s, 1.0 - 1e-12, r, left);
            offset_test_point(out.s, 1.0, r, right);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(left[i], right[i], 1e-9);
        }
    }
}

// Four flat patches, two creases crossing: the crossing point lies at the
// distance from all the tangent planes around it.
TEST_F(OffsetPsurface, ACrossingOfCreasesLiesAtTheDistanceFromEveryPatch) {
    const double h = 0.4;  // a roof: z rises towards x = 1 and y = 1
    OffsetTestSurface base(offset_test_net(1, 1, 3, 3, [&](int c, int r, double* p) {
        p[0] = c;
        p[1] = r;
        p[2] = h * (1 - std::fabs(c - 1.0)) + h * (1 - std::fabs(r - 1.0));
    }));
    const double d = 0.3;
    OffsetTestSurface out;
    ASSERT_EQ(offset_psurface(base.s, d, &out.s), 0) << log();
    const double* q = &out.s->rows[1][4];
    const double x[3] = {q[0] + out.s->origin[0] - 1.0, q[1] + out.s->origin[1] - 1.0, q[2] + out.s->origin[2] - 2 * h};
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            // Patch normal of the roof plane z = h (1 - sx (x - 1)) + ...
            double n[3] = {sx * h, sy * h, 1.0};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            EXPECT_NEAR((x[0] * n[0] + x[1] * n[1] + x[2] * n[2]) / len, d, 1e-6) << sx << " " << sy;
        }
}

TEST_F(OffsetPsurface, APoleIsOpenedInTheBaseBeforeTheNormalsAreTaken) {
    // A bilinear cone-like patch whose row 0 is one point.
    OffsetTestSurface base(offset_test_net(1, 1, 2, 2, [](int c, int r, double* p) {
        p[0] = r == 0 ? 0.0 : 2.0 * c - 1.0;
        p[1] = r == 0 ? 0.0 : 2.0;
        p[2] = r == 0 ? 1.0 : 0.0;
    }));
    OffsetTestSurface out;
    ASSERT_EQ(offset_psurface(base.s, 0.5, &out.s), 0) << log();
    // Each pole point moved 0.025 towards the point of row 1 in its column.
    for (int c = 0; c < 2; ++c) {
        const double* p = &base.s->rows[0][4 * c];
        const double t[3] = {2.0 * c - 1.0, 2.0, -1.0};
        const double len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        EXPECT_NEAR(p[0], 0.025 * t[0] / len, 1e-12);
        EXPECT_NEAR(p[1], 0.025 * t[1] / len, 1e-12);
        EXPECT_NEAR(p[2], 1.0 + 0.025 * t[2] / len, 1e-12);
    }
    // The result's row 0 is collapsed again, as the base's was.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out.s->rows[0][i], out.s->rows[0][4 + i]);
}

TEST_F(OffsetPsurface, FailuresSayWhyAndHandNothingOut) {
    // Every point the same: no normal.
    OffsetTestSurface flat(offset_test_net(1, 1, 2, 2, [](int c, int, double* p) {
        p[0] = 1.0;
        p[1] = 1.0 + 1e-12 * c;
        p[2] = 1.0;
    }));
    gco_psurface* a = reinterpret_cast<gco_psurface*>(0x1);
    gco_psurface* b = reinterpret_cast<gco_psurface*>(0x1);
    EXPECT_EQ(offset_psurface_two(flat.s, 1.0, 2.0, &a, &b), -1);
    EXPECT_EQ(a, reinterpret_cast<gco_psurface*>(0x1));
    EXPECT_NE(log().find("Error - failure to evaluate surface normal for offset -"), std::string::npos) << log();
    EXPECT_NE(log().find("surface is degenerate\n"), std::string::npos);
    // A B-spline of single interior knots is not made of whole Bezier patches.
    std::vector<double> net(4 * 5 * 4, 1.0);
    for (int k = 0; k < 20; ++k) {
        net[4 * k] = k % 5;
        net[4 * k + 1] = k / 5;
        net[4 * k + 2] = 0.0;
    }
    OffsetTestSurface spline(create_psurface(800, 3, 3, 5, 4, net.data(), 0.0));
    EXPECT_EQ(offset_psurface(spline.s, 1.0, &a), -1);
    EXPECT_NE(log().find("Error - offset surface is not made of whole Bezier patches\n"), std::string::npos);
    // A plate folded flat on itself.
    OffsetTestSurface folded(offset_test_net(1, 1, 3, 2, [](int c, int r, double* p) {
        p[0] = c == 1 ? 1.0 : 0.0;
        p[1] = r;
        p[2] = c == 2 ? 0.001 : 0.0;
    }));
    EXPECT_EQ(offset_psurface(folded.s, 1.0, &a), -1);
    EXPECT_NE(log().find("Error - offset surface folds back at a patch joint\n"), std::string::npos);
}

TEST_F(OffsetPsurface, ASingularInterpolationMatrixIsReportedWithItsRows) {
    const double params[4] = {0.0, 0.0, 0.0, 0.0};
    double inverse[16];
    EXPECT_EQ(patch_interpolation_inverses(1, 3, params, inverse), -1);
    const std::string text = log();
    EXPECT_NE(text.find("Offset surface primitive matrix inversion failed\n"), std::string::npos);
    EXPECT_NE(text.find("input mat\n"), std::string::npos);
    EXPECT_NE(text.find(" 1.000000 0.000000 0.000000 0.000000 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("output mat\n"), std::string::npos);
}

}  // namespace
