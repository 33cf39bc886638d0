// Bicubic redefinition of primitive psurfaces: the net's size and knots from
// the counts, boundary parameters at equal arc lengths, collapsed sides, the
// grid on the surface at the crossing of its parameter lines, the net through
// the grid and close to the surface, and input that leaves the surface as read.
#include "geometry/primitive_surface_redefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "support/test_progress_file.h"

namespace {

class PrimSurfRedef : public ::testing::Test {
protected:
    void SetUp() override {
        saved_errors_ = run_options.errors;
        saved_warnings_ = run_options.warnings;
        saved_info_ = run_options.info;
        saved_debug_ = run_options.debug;
        saved_units_ = run_options.units;
        run_options.errors = 1;
        run_options.warnings = 1;
        run_options.info = 1;
        run_options.debug = 1;
        run_options.units = 1.0;
        ASSERT_TRUE(progress_.open("prim_surf_redef_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.errors = saved_errors_;
        run_options.warnings = saved_warnings_;
        run_options.info = saved_info_;
        run_options.debug = saved_debug_;
        run_options.units = saved_units_;
    }
    std::string log() const { return progress_.written(); }

private:
    int32_t saved_errors_ = 0, saved_warnings_ = 0, saved_info_ = 0, saved_debug_ = 0;
    double saved_units_ = 1.0;
    TestProgressFile progress_;
};

// A form 'n' psurface of degrees p, q from ncols x nrows points f(col, row, xyz)
// with clamped uniform knots over [u0, u1] x [v0, v1].
template <typename F>
gco_psurface* prim_surf_redef_net(int p, int q, int ncols, int nrows, F f, double u0 = 0.0, double u1 = 1.0,
                                  double v0 = 0.0, double v1 = 1.0) {
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            double xyz[3];
            f(c, r, xyz);
            net.insert(net.end(), {xyz[0], xyz[1], xyz[2], 1.0});
        }
    auto knots = [](int deg, int n, double a, double b) {
        std::vector<double> k(deg, a);
        const int spans = n - deg;
        for (int i = 1; i < spans; ++i) k.push_back(a + (b - a) * i / spans);
        k.insert(k.end(), deg, b);
        return k;
    };
    const std::vector<double> uk = knots(p, ncols, u0, u1), vk = knots(q, nrows, v0, v1);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

// A bent bicubic patch with uneven spacing of its control points along both sides.
gco_psurface* prim_surf_redef_curved(double u0 = 0.0, double u1 = 1.0, double v0 = 0.0, double v1 = 1.0) {
    return prim_surf_redef_net(
        3, 3, 4, 4,
        [](int c, int r, double* xyz) {
            const double xs[4] = {0.0, 1.0, 5.0, 10.0}, ys[4] = {0.0, 3.0, 4.0, 8.0};
            xyz[0] = xs[c] + 0.5 * r;
            xyz[1] = ys[r];
            xyz[2] = 2.0 * std::sin(0.7 * c) * std::cos(0.5 * r);
        },
        u0, u1, v0, v1);
}

void prim_surf_redef_point(gco_data* slots, double u, double v, double out[3]) {
    const double uv[2] = {u, v};
    ASSERT_EQ(eval_gco_surface(slots, 0, 1, uv, out), 0);
}

double prim_surf_redef_dist(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

gco_psurface* prim_surf_redef_of(surftest::OneSlot& one) { return static_cast<gco_psurface*>(one.slot.entity); }

// ---- Net size and knots ---------------------------------------------------------------------------

struct PrimSurfRedefCounts {
    int32_t c, m;
    int ncols, nrows;
    std::vector<double> uknots, vknots;
};

TEST_F(PrimSurfRedef, CountsGiveNetSizeAndDoubleKnots) {
    const std::vector<double> k3 = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3}, k4 = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    const PrimSurfRedefCounts cases[] = {{0, 0, 8, 8, k3, k3},  {1, 2, 8, 8, k3, k3},  {2, 1, 8, 8, k3, k3},
                                         {-7, 3, 8, 8, k3, k3}, {4, 3, 10, 8, k4, k3}, {3, 4, 8, 10, k3, k4}};
    for (const PrimSurfRedefCounts& t : cases) {
        SCOPED_TRACE(std::to_string(t.c) + " x " + std::to_string(t.m));
        surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_curved());
        ASSERT_EQ(redefine_primitive_surface(one.slots(), 0, t.c, t.m), 0);
        const gco_psurface* s = prim_surf_redef_of(one);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type, 'n');
        EXPECT_EQ(s->udegree, 3);
        EXPECT_EQ(s->vdegree, 3);
        ASSERT_EQ(s->ncols, t.ncols);
        ASSERT_EQ(s->nrows, t.nrows);
        EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + t.uknots.size()), t.uknots);
        EXPECT_EQ(std::vector<double>(s->vknots, s->vknots + t.vknots.size()), t.vknots);
        EXPECT_EQ(s->rational, 0);
        EXPECT_EQ(s->uclosed + s->vclosed + s->iges_type + s->planar + s->uniform_u + s->uniform_v, 0);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(s->origin[j], 0.0);
        for (int r = 0; r < s->nrows; ++r)
            for (int c = 0; c < s->ncols; ++c) EXPECT_EQ(s->rows[r][4 * c + 3], 1.0);
    }
    EXPECT_NE(log().find("Generating control points\n"), std::string::npos);
}

// ---- Boundary parameters ---------------------------------------------------------------------------

// A flat patch parameterised proportionally to arc length: even sequences and
// steps, the even grid, and a new surface equal to the old one.
TEST_F(PrimSurfRedef, FlatPatchGivesEvenGridAndSamePlane) {
    surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_net(1, 1, 2, 2, [](int c, int r, double* xyz) {
                              xyz[0] = 4.0 * c;
                              xyz[1] = 2.0 * r;
                              xyz[2] = 1.0;
                          }));
    const int32_t c = 4, m = 3;
    std::vector<double> A(c + 1), B(m + 1), C(c + 1), D(m + 1), grid(3 * (c + 1) * (m + 1));
    double L[4];
    ASSERT_EQ(util_redefine_surf(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), L), 0);
    for (int k = 0; k <= c; ++k) {
        EXPECT_NEAR(A[k], k / 4.0, 1e-12);
        EXPECT_NEAR(C[k], k / 4.0, 1e-12);
    }
    for (int i = 0; i <= m; ++i) {
        EXPECT_NEAR(B[i], i / 3.0, 1e-12);
        EXPECT_NEAR(D[i], i / 3.0, 1e-12);
    }
    EXPECT_NEAR(L[0], 1.0, 1e-12);
    EXPECT_NEAR(L[2], 1.0, 1e-12);
    EXPECT_NEAR(L[1], 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(L[3], 2.0 / 3.0, 1e-12);
    ASSERT_EQ(sample_surface_grid(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), grid.data()), 0);
    for (int i = 0; i <= m; ++i)
        for (int k = 0; k <= c; ++k) {
            EXPECT_NEAR(grid[3 * (i * (c + 1) + k)], 1.0 * k, 1e-12);
            EXPECT_NEAR(grid[3 * (i * (c + 1) + k) + 1], 2.0 * i / 3.0, 1e-12);
        }
    ASSERT_EQ(redefine_primitive_surface(one.slots(), 0, c, m), 0);
    for (double u = 0.0; u <= 4.0; u += 0.25)
        for (double v = 0.0; v <= 3.0; v += 0.25) {
            double p[3];
            prim_surf_redef_point(one.slots(), u, v, p);
            EXPECT_NEAR(p[0], u, 1e-9);
            EXPECT_NEAR(p[1], 2.0 * v / 3.0, 1e-9);
            EXPECT_NEAR(p[2], 1.0, 1e-9);
        }
    EXPECT_NE(log().find("util_redefine_surf udegen 0 vdegen 0\nuvexts 0.000000 0.000000 1.000000 1.000000\n"),
              std::string::npos);
}

// On an unevenly parameterised side the inner values fall at equal arc lengths.
TEST_F(PrimSurfRedef, SidesAreSplitAtEqualArcLengths) {
    surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_curved());
    const int32_t c = 6, m = 5;
    std::vector<double> A(c + 1), B(m + 1), C(c + 1), D(m + 1);
    double L[4];
    ASSERT_EQ(util_redefine_surf(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), L), 0);
    // Arc length along a side by fine chords.
    auto arc = [&](bool along_u, double fixed, double from, double to) {
        double len = 0.0, prev[3], p[3];
        const int n = 4000;
        for (int j = 0; j <= n; ++j) {
            const double t = from + (to - from) * j / n;
            prim_surf_redef_point(one.slots(), along_u ? t : fixed, along_u ? fixed : t, p);
            if (j > 0) len += prim_surf_redef_dist(prev, p);
            for (int x = 0; x < 3; ++x) prev[x] = p[x];
        }
        return len;
    };
    struct Side {
        const std::vector<double>* seq;
        bool along_u;
        double fixed, step;
        int n;
    };
    const Side sides[4] = {
        {&A, true, 0.0, L[0], c}, {&C, true, 1.0, L[2], c}, {&B, false, 0.0, L[1], m}, {&D, false, 1.0, L[3], m}};
    for (const Side& s : sides) {
        const std::vector<double>& q = *s.seq;
        EXPECT_EQ(q.front(), 0.0);
        EXPECT_EQ(q.back(), 1.0);
        const double total = arc(s.along_u, s.fixed, 0.0, 1.0);
        EXPECT_NEAR(s.step, total / s.n, 2e-3 * total);
        for (int r = 1; r <= s.n; ++r) {
            EXPECT_GT(q[r], q[r - 1]);
            EXPECT_NEAR(arc(s.along_u, s.fixed, q[r - 1], q[r]), total / s.n, 5e-3 * total);
        }
    }
}

// A side collapsed to a pole is split evenly with step 0, and the net's row on
// it collapses to the pole; a side of zero length that is not reported as
// collapsed (every row of the surface is one point) is split evenly too.
TEST_F(PrimSurfRedef, CollapsedAndZeroLengthSides) {
    surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_net(3, 3, 4, 4, [](int c, int r, double* xyz) {
                              const double radius = 3.0 * r;
                              xyz[0] = radius * std::cos(0.4 * c);
                              xyz[1] = radius * std::sin(0.4 * c);
                              xyz[2] = 0.2 * r * r;
                          }));
    const int32_t c = 5, m = 4;
    std::vector<double> A(c + 1), B(m + 1), C(c + 1), D(m + 1);
    double L[4];
    ASSERT_EQ(util_redefine_surf(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), L), 0);
    EXPECT_NE(log().find("udegen 0 vdegen 1\n"), std::string::npos);
    EXPECT_NE(log().find("u_min boundary is degenerate\n"), std::string::npos);
    EXPECT_EQ(log().find("u_max boundary is degenerate\n"), std::string::npos);
    EXPECT_EQ(L[0], 0.0);
    EXPECT_GT(L[2], 0.0);
    for (int k = 0; k <= c; ++k) EXPECT_NEAR(A[k], k / 5.0, 1e-15);
    ASSERT_EQ(redefine_primitive_surface(one.slots(), 0, c, m), 0);
    const gco_psurface* s = prim_surf_redef_of(one);
    for (int k = 0; k < s->ncols; ++k)
        for (int x = 0; x < 3; ++x) EXPECT_NEAR(s->rows[0][4 * k + x], 0.0, 1e-12);

    surftest::OneSlot curve(GCO_PSURFACE, prim_surf_redef_net(3, 3, 4, 4, [](int, int r, double* xyz) {
                                xyz[0] = r;
                                xyz[1] = r * r;
                                xyz[2] = 0.0;
                            }));
    ASSERT_EQ(util_redefine_surf(curve.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), L), 0);
    EXPECT_EQ(L[0], 0.0);
    EXPECT_EQ(L[2], 0.0);
    for (int k = 0; k <= c; ++k) {
        EXPECT_NEAR(A[k], k / 5.0, 1e-15);
        EXPECT_NEAR(C[k], k / 5.0, 1e-15);
    }
}

// ---- Grid and net -------------------------------------------------------------------------------------

// Each grid point is the surface point at the crossing of the lines (A[k], vmin)
// to (C[k], vmax) and (umin, B[i]) to (umax, D[i]); on a parameter range that is
// neither the unit square nor starts at 0 the border of the grid runs through
// the boundary sequences.
TEST_F(PrimSurfRedef, GridLiesOnSurfaceAtCrossingOfParameterLines) {
    surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_curved(2.0, 4.0, 1.0, 7.0));
    const int32_t c = 5, m = 4;
    std::vector<double> A(c + 1), B(m + 1), C(c + 1), D(m + 1), grid(3 * (c + 1) * (m + 1));
    double L[4];
    ASSERT_EQ(util_redefine_surf(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), L), 0);
    ASSERT_EQ(sample_surface_grid(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), grid.data()), 0);
    for (int i = 0; i <= m; ++i)
        for (int k = 0; k <= c; ++k) {
            // Solve u = A + (C - A) s, v = B + (D - B) t with s, t the scaled other parameter.
            const double a = A[k], cc = C[k], b = B[i], d = D[i];
            double u = a, v = b;
            for (int it = 0; it < 100; ++it) {
                v = b + (d - b) * (u - 2.0) / 2.0;
                u = a + (cc - a) * (v - 1.0) / 6.0;
            }
            double p[3];
            prim_surf_redef_point(one.slots(), u, v, p);
            EXPECT_LT(prim_surf_redef_dist(p, &grid[3 * (i * (c + 1) + k)]), 1e-9) << i << " " << k;
        }
    for (int k = 0; k <= c; ++k) {
        double p[3];
        prim_surf_redef_point(one.slots(), A[k], 1.0, p);
        EXPECT_LT(prim_surf_redef_dist(p, &grid[3 * k]), 1e-9);
        prim_surf_redef_point(one.slots(), C[k], 7.0, p);
        EXPECT_LT(prim_surf_redef_dist(p, &grid[3 * (m * (c + 1) + k)]), 1e-9);
    }
    for (int i = 0; i <= m; ++i) {
        double p[3];
        prim_surf_redef_point(one.slots(), 2.0, B[i], p);
        EXPECT_LT(prim_surf_redef_dist(p, &grid[3 * (i * (c + 1))]), 1e-9);
        prim_surf_redef_point(one.slots(), 4.0, D[i], p);
        EXPECT_LT(prim_surf_redef_dist(p, &grid[3 * (i * (c + 1) + c)]), 1e-9);
    }
}

// The new surface passes through every grid point at the integer parameters
// (k, i), and with enough points it stays close to the surface as read.
TEST_F(PrimSurfRedef, NetInterpolatesGridAndFollowsSurface) {
    surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_curved());
    surftest::OneSlot source(GCO_PSURFACE, prim_surf_redef_curved());
    const int32_t c = 12, m = 10;
    std::vector<double> A(c + 1), B(m + 1), C(c + 1), D(m + 1), grid(3 * (c + 1) * (m + 1));
    double L[4];
    ASSERT_EQ(util_redefine_surf(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), L), 0);
    ASSERT_EQ(sample_surface_grid(one.slots(), 0, c, m, A.data(), B.data(), C.data(), D.data(), grid.data()), 0);
    ASSERT_EQ(redefine_primitive_surface(one.slots(), 0, c, m), 0);
    for (int i = 0; i <= m; ++i)
        for (int k = 0; k <= c; ++k) {
            double p[3];
            prim_surf_redef_point(one.slots(), k, i, p);
            EXPECT_LT(prim_surf_redef_dist(p, &grid[3 * (i * (c + 1) + k)]), 1e-9) << i << " " << k;
        }
    // Between the grid points: the distance to the source, by its nearest
    // sample on a coarse grid refined once around that sample.
    auto nearest = [&](const double* p) {
        double best = 1e30, bu = 0.0, bv = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            const double h = pass == 0 ? 1.0 / 100 : 1.0 / 2000;
            const double u0 = pass == 0 ? 0.0 : bu - 20 * h, v0 = pass == 0 ? 0.0 : bv - 20 * h;
            const int n = pass == 0 ? 100 : 40;
            for (int j = 0; j <= n; ++j)
                for (int l = 0; l <= n; ++l) {
                    const double u = std::fmin(std::fmax(u0 + l * h, 0.0), 1.0);
                    const double v = std::fmin(std::fmax(v0 + j * h, 0.0), 1.0);
                    double q[3];
                    prim_surf_redef_point(source.slots(), u, v, q);
                    const double d = prim_surf_redef_dist(p, q);
                    if (d < best) best = d, bu = u, bv = v;
                }
        }
        return best;
    };
    double worst = 0.0;
    for (double u = 0.25; u < c; u += 0.5)
        for (double v = 0.25; v < m; v += 0.5) {
            double p[3];
            prim_surf_redef_point(one.slots(), u, v, p);
            worst = std::fmax(worst, nearest(p));
        }
    EXPECT_LT(worst, 0.03);
}

// Corner control points and the tangents of a hand-made grid, and the weights.
TEST_F(PrimSurfRedef, HermiteNetCornersAndSides) {
    const int32_t c = 2, m = 2;
    std::vector<double> grid;
    for (int i = 0; i <= m; ++i)
        for (int k = 0; k <= c; ++k) grid.insert(grid.end(), {2.0 * k, 3.0 * i, 0.0});
    const double L[4] = {2.0, 3.0, 4.0, 6.0};
    std::vector<double> net(4 * 6 * 6, -1.0);
    ASSERT_EQ(build_hermite_net(c, m, grid.data(), L, net.data()), 0);
    auto at = [&](int r, int col, int x) { return net[4 * (r * 6 + col) + x]; };
    // (0, 0): Du = L0 / 3 along x, Dv = L1 / 3 along y.
    EXPECT_DOUBLE_EQ(at(0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(at(0, 1, 0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(at(1, 0, 1), 1.0);
    // (m, c) = (4, 6): Du = -L2 / 3, Dv = -L3 / 3.
    EXPECT_DOUBLE_EQ(at(5, 5, 0), 4.0);
    EXPECT_DOUBLE_EQ(at(5, 4, 0), 4.0 - 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(at(4, 5, 1), 6.0 - 2.0);
    // Row 0, k = 1 at (2, 0): Du = L0 / 3, Dv the blend (L3 + L1) / 2 / 3.
    EXPECT_DOUBLE_EQ(at(0, 2, 0), 2.0 - 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(at(0, 3, 0), 2.0 + 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(at(1, 3, 1), 1.5);
    // Column c, i = 1 at (4, 3): Dv = L3 / 3, Du the blend (L2 + L0) / 2 / 3 inward.
    EXPECT_DOUBLE_EQ(at(2, 5, 1), 3.0 - 2.0);
    EXPECT_DOUBLE_EQ(at(3, 4, 0), 4.0 - 1.0);
    // Interior (1, 1) at (2, 3): Lu = 3, du = 1, Lv = 4.5, dv = 1.5.
    EXPECT_DOUBLE_EQ(at(2, 2, 0), 2.0 - 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(at(2, 2, 1), 3.0 - 1.0);
    EXPECT_DOUBLE_EQ(at(3, 3, 0), 2.0 + 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(at(3, 3, 1), 3.0 + 2.0);
    for (int j = 0; j < 36; ++j) EXPECT_EQ(net[4 * j + 3], 1.0);
    EXPECT_EQ(build_hermite_net(1, 2, grid.data(), L, net.data()), -1);
    EXPECT_EQ(build_hermite_net(2, 2, nullptr, L, net.data()), -1);
}

// ---- Input that keeps the surface as read ---------------------------------------------------------

// A zero parameter range, or two parameter lines that never cross, leave the
// grid undefined: -1 with a message and nothing written.
TEST_F(PrimSurfRedef, UndefinedGridIsRefused) {
    surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_curved());
    std::vector<double> grid(27, -5.0);
    const double zero[3] = {0.5, 0.5, 0.5}, even[3] = {0.0, 0.5, 1.0};
    EXPECT_EQ(sample_surface_grid(one.slots(), 0, 2, 2, zero, even, zero, even, grid.data()), -1);
    EXPECT_EQ(sample_surface_grid(one.slots(), 0, 2, 2, even, zero, even, zero, grid.data()), -1);
    // f = g = 1 at (1, 1): 1 - f g = 0.
    const double low[3] = {0.0, 0.0, 1.0}, high[3] = {0.0, 1.0, 1.0};
    EXPECT_EQ(sample_surface_grid(one.slots(), 0, 2, 2, low, low, high, high, grid.data()), -1);
    for (int j = 3; j < 27; ++j) EXPECT_EQ(grid[j], -5.0);
    EXPECT_NE(log().find("Primitive surface redefinition: grid parameters undefined, surface kept as read\n"),
              std::string::npos);
}

TEST_F(PrimSurfRedef, FailuresLeaveSlotUntouched) {
    surftest::OneSlot one(GCO_PSURFACE, prim_surf_redef_curved());
    gco_psurface* before = prim_surf_redef_of(one);
    EXPECT_EQ(redefine_primitive_surface(one.slots(), 0, 20000, 3), -1);
    EXPECT_EQ(redefine_primitive_surface(one.slots(), 0, 3000, 3000), -1);
    EXPECT_NE(log().find("Primitive surface redefinition: counts 3000 x 3000 give too large a net\n"),
              std::string::npos);
    EXPECT_EQ(redefine_primitive_surface(one.slots(), -1, 3, 3), -1);
    EXPECT_EQ(redefine_primitive_surface(nullptr, 0, 3, 3), -1);
    // A form the evaluator does not know.
    before->type = 'q';
    EXPECT_EQ(redefine_primitive_surface(one.slots(), 0, 3, 3), -1);
    before->type = 'n';
    EXPECT_EQ(prim_surf_redef_of(one), before);
    EXPECT_EQ(before->ncols, 4);

    surftest::OneSlot plane(GCO_PLANE, nullptr);
    EXPECT_EQ(redefine_primitive_surface(plane.slots(), 0, 3, 3), -1);
    double A[4], B[4], C[4], D[4], L[4];
    EXPECT_EQ(util_redefine_surf(one.slots(), 0, 0, 3, A, B, C, D, L), -1);
}

}  // namespace
