// Polynomial patches to one B-spline net. Patches are cut from known global
// polynomials (or pieced from two of them), merged, and the resulting psurface
// is evaluated against the patches at dense samples; the table checks the
// joint continuity, knots and control point counts of the cases that matter
// (smooth, corner, change of speed, linear, single patch). The failure paths
// write their exact messages.
#include "geometry/patch_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gco/gco_test_support.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"

namespace {

// A polynomial surface: coefficient of u^k v^l for x, y, z at k + l (p + 1).
struct Poly {
    int p, q;
    std::vector<double> x, y, z;
    void eval(double u, double v, double out[3]) const {
        out[0] = out[1] = out[2] = 0.0;
        for (int l = 0; l <= q; ++l)
            for (int k = 0; k <= p; ++k) {
                const double f = std::pow(u, k) * std::pow(v, l);
                const int i = k + l * (p + 1);
                out[0] += f * x[i];
                out[1] += f * y[i];
                out[2] += f * z[i];
            }
    }
};

double choose(int n, int k) {
    double r = 1.0;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

// Coefficients of the patch that covers u = U + Lu u', v = V + Lv v'.
void patch_of(const Poly& F, double U, double Lu, double V, double Lv, std::vector<double>& px,
              std::vector<double>& py, std::vector<double>& pz) {
    const int pu = F.p + 1;
    std::vector<double> cx(pu * (F.q + 1), 0.0), cy(cx), cz(cx);
    for (int l = 0; l <= F.q; ++l)
        for (int k = 0; k <= F.p; ++k) {
            const int src = k + l * pu;
            for (int m = 0; m <= k; ++m)
                for (int n = 0; n <= l; ++n) {
                    const double f = choose(k, m) * std::pow(U, k - m) * std::pow(Lu, m) *
                                     choose(l, n) * std::pow(V, l - n) * std::pow(Lv, n);
                    const int dst = m + n * pu;
                    cx[dst] += f * F.x[src];
                    cy[dst] += f * F.y[src];
                    cz[dst] += f * F.z[src];
                }
        }
    px.insert(px.end(), cx.begin(), cx.end());
    py.insert(py.end(), cy.begin(), cy.end());
    pz.insert(pz.end(), cz.begin(), cz.end());
}

Poly random_poly(int p, int q, unsigned seed) {
    std::srand(seed);
    Poly F{p, q, {}, {}, {}};
    for (int i = 0; i < (p + 1) * (q + 1); ++i) {
        F.x.push_back((std::rand() % 2001 - 1000) / 500.0);
        F.y.push_back((std::rand() % 2001 - 1000) / 500.0);
        F.z.push_back((std::rand() % 2001 - 1000) / 500.0);
    }
    F.x[1] += 3.0;   // a clear u derivative everywhere
    F.y[p + 1] += 3.0;
    return F;
}

// Result of a merge as a psurface.
struct Merged {
    int status = -1;
    int ncols = 0, nrows = 0;
    std::vector<double> uk, vk;
    gco_psurface* surface = nullptr;
    ~Merged() {
        if (surface) free_psurface(&surface);
    }
};

void merge(int nu, int nv, int p, int q, const std::vector<double>& x, const std::vector<double>& y,
           const std::vector<double>& z, double tol, Merged& m) {
    std::vector<double> poles(3 * (nu * p + 1) * (nv * q + 1)), uk((nu + 1) * p), vk((nv + 1) * q);
    double origin[3];
    int32_t nc = 0, nr = 0;
    m.status = merge_patches_to_bspline_surface(nu, nv, p, q, x.data(), y.data(), z.data(), origin, tol, &nc, &nr,
                                                poles.data(), uk.data(), vk.data());
    if (m.status != 0) return;
    m.ncols = nc;
    m.nrows = nr;
    m.uk.assign(uk.begin(), uk.begin() + nc + p - 1);
    m.vk.assign(vk.begin(), vk.begin() + nr + q - 1);
    std::vector<double> net;
    for (int i = 0; i < nc * nr; ++i) net.insert(net.end(), {poles[3 * i], poles[3 * i + 1], poles[3 * i + 2], 1.0});
    m.surface = create_psurface(802, p, q, nc, nr, net.data(), 0.0, m.uk.data(), m.vk.data(), origin, 0, 0, 0, 0, 0,
                                0, 0);
}

// The merged surface at global (u, v) equals expected(u, v) on a dense grid.
void expect_reproduces(const Merged& m, const std::function<void(double, double, double*)>& expected,
                       double tol = 1e-9) {
    ASSERT_NE(m.surface, nullptr);
    const double u0 = m.uk.front(), u1 = m.uk.back(), v0 = m.vk.front(), v1 = m.vk.back();
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double uv[2] = {u0 + (u1 - u0) * i / 30.0, v0 + (v1 - v0) * j / 10.0};
            double a[3], b[3];
            ASSERT_EQ(eval_psurface_points(m.surface, 1, uv, a), 0);
            expected(uv[0], uv[1], b);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << uv[0] << " " << uv[1];
        }
}

}  // namespace

TEST(PatchMerge, SmoothJointBecomesOneKnot) {
    const Poly F = random_poly(3, 2, 1);
    std::vector<double> x, y, z;
    patch_of(F, 0, 1, 0, 1, x, y, z);
    patch_of(F, 1, 1, 0, 1, x, y, z);
    Merged m;
    merge(2, 1, 3, 2, x, y, z, 1e-6, m);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.ncols, 5);
    EXPECT_EQ(m.nrows, 3);
    EXPECT_EQ(m.uk, (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(m.vk, (std::vector<double>{0, 0, 1, 1}));
    expect_reproduces(m, [&](double u, double v, double* o) { F.eval(u, v, o); });
}

TEST(PatchMerge, CornerKeepsFullMultiplicity) {
    // F = (u, v, 0) and G = (1, v, u - 1) meet along u = 1 with u tangents of
    // equal length at a right angle.
    Poly F{3, 2, std::vector<double>(12, 0.0), std::vector<double>(12, 0.0), std::vector<double>(12, 0.0)};
    Poly G = F;
    F.x[1] = 1.0;
    F.y[4] = 1.0;
    G.x[0] = 1.0;
    G.y[4] = 1.0;
    G.z[0] = -1.0;
    G.z[1] = 1.0;
    std::vector<double> x, y, z;
    patch_of(F, 0, 1, 0, 1, x, y, z);
    patch_of(G, 1, 1, 0, 1, x, y, z);
    Merged m;
    merge(2, 1, 3, 2, x, y, z, 1e-6, m);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.ncols, 7);
    EXPECT_EQ(m.uk, (std::vector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    expect_reproduces(m, [&](double u, double v, double* o) { u <= 1 ? F.eval(u, v, o) : G.eval(u, v, o); });
}

TEST(PatchMerge, ChangeOfSpeedStretchesTheSecondSpan) {
    // The second patch runs twice as fast: joint parameters 0, 1, 3.
    const Poly F = random_poly(3, 1, 3);
    std::vector<double> x, y, z;
    patch_of(F, 0, 1, 0, 1, x, y, z);
    patch_of(F, 1, 2, 0, 1, x, y, z);
    Merged m;
    merge(2, 1, 3, 1, x, y, z, 1e-6, m);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.ncols, 5);
    ASSERT_EQ(m.uk.size(), 7u);
    EXPECT_NEAR(m.uk[3], 1.0, 1e-12);
    EXPECT_NEAR(m.uk[6], 3.0, 1e-12);
    expect_reproduces(m, [&](double u, double v, double* o) { F.eval(u, v, o); });
}

TEST(PatchMerge, LinearPatchesAreAlwaysC0) {
    const Poly F = random_poly(1, 1, 4);
    std::vector<double> x, y, z;
    patch_of(F, 0, 1, 0, 1, x, y, z);
    patch_of(F, 1, 1, 0, 1, x, y, z);
    patch_of(F, 0, 1, 1, 1, x, y, z);
    patch_of(F, 1, 1, 1, 1, x, y, z);
    Merged m;
    merge(2, 2, 1, 1, x, y, z, 1e-6, m);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.ncols, 3);
    EXPECT_EQ(m.nrows, 3);
    EXPECT_EQ(m.uk, (std::vector<double>{0, 1, 2}));
    expect_reproduces(m, [&](double u, double v, double* o) { F.eval(u, v, o); });
}

TEST(PatchMerge, SinglePatchGivesItsBezierNet) {
    const Poly F = random_poly(3, 2, 5);
    std::vector<double> x, y, z;
    patch_of(F, 0, 1, 0, 1, x, y, z);
    Merged m;
    merge(1, 1, 3, 2, x, y, z, 1e-6, m);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.ncols, 4);
    EXPECT_EQ(m.nrows, 3);
    EXPECT_EQ(m.uk, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(m.vk, (std::vector<double>{0, 0, 1, 1}));
    // The first control point is the patch corner and becomes the origin.
    double corner[3];
    F.eval(0, 0, corner);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.surface->origin[k], corner[k], 1e-12);
        EXPECT_NEAR(m.surface->rows[0][k], 0.0, 1e-12);
    }
    expect_reproduces(m, [&](double u, double v, double* o) { F.eval(u, v, o); });
}

TEST(PatchMerge, GridSmoothInUCornerInV) {
    // 3 x 2 patches: one polynomial along u (C2 joints), a turn across v = 1.
    const Poly F = random_poly(3, 3, 6);
    Poly G = F;
    G.x[4] += 2.0;   // coefficient of v: the v tangent turns at v = 1
    G.x[0] -= 2.0;
    std::vector<double> x, y, z;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) patch_of(j == 0 ? F : G, i, 1, j, 1, x, y, z);
    Merged m;
    merge(3, 2, 3, 3, x, y, z, 1e-6, m);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.ncols, 6);
    EXPECT_EQ(m.nrows, 7);
    // The corner keeps three knots at v = 1; the second span's length is the
    // speed ratio of the first row.
    ASSERT_EQ(m.vk.size(), 9u);
    const double s2 = m.vk[8];
    EXPECT_EQ(m.vk, (std::vector<double>{0, 0, 0, 1, 1, 1, s2, s2, s2}));
    expect_reproduces(m, [&](double u, double v, double* o) {
        v <= 1 ? F.eval(u, v, o) : G.eval(u, 1 + (v - 1) / (s2 - 1), o);
    });
}

TEST(PatchMerge, OpposedTangentsMakeACornerWithRisingKnots) {
    // Rows of two linear-in-t cubic pieces whose derivatives at the joint are
    // exactly opposite: a ratio of -1 would make the knots run backwards.
    const int P = 2, d = 3;
    std::vector<double> xr = {0, 1, 0, 0, 1, -1, 0, 0}, yr(8, 0.0), zr(8, 0.0);
    double s[3];
    int32_t c[1];
    analyse_patch_joint_continuity(1, P, d, xr.data(), yr.data(), zr.data(), 1e-3, s, c);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(s[1], 1.0);
    EXPECT_GT(s[2], s[1]);
    EXPECT_NEAR(s[2], 2.0, 1e-15);   // |B| / |A| = 1
}

TEST(PatchMerge, FailuresWriteTheirMessages) {
    // Three collocation points at one parameter: a singular matrix.
    const double knots[4] = {0, 0, 1, 1}, global[3] = {0.5, 0.5, 0.5};
    double inv[9], sums[3];
    int32_t first[1];
    {
        const int32_t saved = run_options.warnings;
        run_options.warnings = 1;
        ProgressCapture capture;
        EXPECT_EQ(invert_span_collocation_matrices(1, 2, 4, knots, global, inv, sums, first), -1);
        EXPECT_EQ(capture.text(),
                  "Warning: continuity calculation matrix inversion failed\n"
                  "Continuity optimisation downgraded for this data\n");
        run_options.warnings = saved;
    }
    // Poles without support (zero column sums).
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
    const int32_t f0[1] = {0};
    std::vector<double> points(9, 1.0);
    {
        ProgressCapture capture;
        EXPECT_EQ(solve_patch_poles_in_u(1, 3, identity, zero, f0, 1, 3, points.data()), -1);
        EXPECT_EQ(solve_patch_poles_in_v(1, 3, identity, zero, f0, 1, 3, points.data()), -1);
        EXPECT_EQ(capture.text(), "Pole not defined 0\nPole not defined 0\n");
    }
    // Bad counts and degrees.
    std::vector<double> x(16, 0.0);
    double origin[3], poles[48], uk[8], vk[8];
    int32_t nc, nr;
    EXPECT_EQ(merge_patches_to_bspline_surface(0, 1, 3, 3, x.data(), x.data(), x.data(), origin, 1e-3, &nc, &nr,
                                               poles, uk, vk),
              -1);
    EXPECT_EQ(merge_patches_to_bspline_surface(1, 1, 0, 3, x.data(), x.data(), x.data(), origin, 1e-3, &nc, &nr,
                                               poles, uk, vk),
              -1);
    EXPECT_EQ(merge_patches_to_bspline_surface(1, 1, 3, 3, nullptr, x.data(), x.data(), origin, 1e-3, &nc, &nr,
                                               poles, uk, vk),
              -1);
}
