// Polynomial surfaces: nets and knots of patch grids, the surface against
// its patches, and the partial-degeneracy codes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catia4/elements/polynomial_surfaces.h"
#include "catia4/model/model_test_support.h"
#include "element_test_support.h"
#include "gco/objects/psurface.h"

namespace {

struct Patch {
    int mu, mv;
    std::vector<double> x, y, z;   // mu mv each, u fastest
};

TestCells surface_cells(int pu, int pv, const std::vector<Patch>& patches) {
    TestCells c;
    c.add_words(pu, pv);
    for (int i = 0; i < 3; ++i) c.add_words(0);
    for (const Patch& p : patches) {
        c.add_words(5 + 3 * p.mu * p.mv, p.mu, p.mv);
        for (int i = 0; i < 4; ++i) c.add_words(0);
        c.add(p.x).add(p.y).add(p.z);
    }
    return c;
}

// A bilinear-in-position patch raised to (mu, mv) coefficients: the plane
// z = 0 over [x0, x0+1] x [y0, y0+1] with x = x0 + u, y = y0 + v.
Patch flat_patch(int mu, int mv, double x0, double y0) {
    Patch p{mu, mv, std::vector<double>(static_cast<size_t>(mu * mv), 0.0),
            std::vector<double>(static_cast<size_t>(mu * mv), 0.0), std::vector<double>(static_cast<size_t>(mu * mv), 0.0)};
    p.x[0] = x0;
    p.x[1] = 1;
    p.y[0] = y0;
    p.y[static_cast<size_t>(mu)] = 1;
    return p;
}

struct Surface {
    gco_psurface* surface = nullptr;
    ~Surface() {
        if (surface) free_psurface(&surface);
    }
    void** place() { return reinterpret_cast<void**>(&surface); }
    const double* pole(int row, int col) const { return surface->rows[row] + 4 * col; }
};

class PolynomialSurfaces : public ElementTest {};

TEST_F(PolynomialSurfaces, OneBicubicPatch) {
    Patch p = flat_patch(4, 4, 2, 3);
    p.z[5] = 1;   // z = u v
    TestCells c = surface_cells(1, 1, {p});
    Surface s;
    ASSERT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), s.place()), 0);
    EXPECT_EQ(s.surface->ncols, 4);
    EXPECT_EQ(s.surface->nrows, 4);
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.surface->uknots[i], knots[i]);
        EXPECT_EQ(s.surface->vknots[i], knots[i]);
    }
    EXPECT_EQ(s.surface->origin[0], 2);
    EXPECT_EQ(s.surface->origin[1], 3);
    // Corners of the net are the patch's corners; z = u v gives z 1 at (1, 1).
    EXPECT_NEAR(s.pole(3, 3)[0] + 2, 3, 1e-12);
    EXPECT_NEAR(s.pole(3, 3)[1] + 3, 4, 1e-12);
    EXPECT_NEAR(s.pole(3, 3)[2], 1, 1e-12);
    EXPECT_NEAR(s.pole(1, 1)[2], 1.0 / 9.0, 1e-12);
    EXPECT_EQ(s.surface->pdegen_code, 0);
}

TEST_F(PolynomialSurfaces, GridOfBiquadraticPatches) {
    std::vector<Patch> patches;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) patches.push_back(flat_patch(3, 3, i, j));
    }
    TestCells c = surface_cells(2, 3, patches);
    Surface s;
    ASSERT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), s.place()), 0);
    EXPECT_EQ(s.surface->ncols, 5);
    EXPECT_EQ(s.surface->nrows, 7);
    const double uknots[6] = {0, 0, 1, 1, 2, 2}, vknots[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.surface->uknots[i], uknots[i]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.surface->vknots[i], vknots[i]);
    // Net point (col, row) of a flat grid lies at (col / 2, row / 2).
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
            EXPECT_NEAR(s.pole(row, col)[0], col / 2.0, 1e-12);
            EXPECT_NEAR(s.pole(row, col)[1], row / 2.0, 1e-12);
        }
    }
}

TEST_F(PolynomialSurfaces, SmallerPatchIsPaddedWithZeros) {
    TestCells c = surface_cells(2, 1, {flat_patch(2, 2, 0, 0), flat_patch(3, 2, 1, 0)});
    Surface s;
    ASSERT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), s.place()), 0);
    EXPECT_EQ(s.surface->udegree, 2);
    EXPECT_EQ(s.surface->vdegree, 1);
    EXPECT_EQ(s.surface->ncols, 5);
    EXPECT_NEAR(s.pole(0, 1)[0], 0.5, 1e-12);   // the raised linear patch
    EXPECT_NEAR(s.pole(1, 4)[0], 2.0, 1e-12);
}

TEST_F(PolynomialSurfaces, DamagedPatchTablesAreRefused) {
    struct Case {
        size_t word;
        int value;
    } cases[] = {{0, 0}, {1, 0}, {0, 300}, {16, 0}, {17, 0}, {18, 90}};
    for (const Case& k : cases) {
        TestCells c = surface_cells(1, 1, {flat_patch(2, 2, 0, 0)});
        c.set_word(k.word, k.value);
        Surface s;
        EXPECT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), s.place()), -1) << k.word;
        EXPECT_EQ(s.surface, nullptr);
    }
}

TEST_F(PolynomialSurfaces, PartialDegeneracyCodes) {
    // 5 x 5 net of a bilinear-raised-to-quadratic grid (2 x 2 patches).
    auto make = [](void** place) {
        std::vector<Patch> patches;
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) patches.push_back(flat_patch(3, 3, i, j));
        }
        TestCells c = surface_cells(2, 2, patches);
        return dr_cat_surface(0, 0, c.data(), c.size(), place);
    };
    run_options.units = 1.0;
    {
        Surface s;
        ASSERT_EQ(make(s.place()), 0);
        EXPECT_EQ(s.surface->pdegen_code, 0);
        EXPECT_EQ(read_status, 0);
        // Collapse the first dv + 1 poles of column 0 onto P[0][0]: a corner (code 6).
        for (int r = 1; r <= 2; ++r) {
            for (int c = 0; c < 3; ++c) s.surface->rows[r][c] = s.surface->rows[0][c];
        }
        LogCapture log;
        check_psurface_partial_degeneracy(s.surface, 0.0001);
        EXPECT_EQ(s.surface->pdegen_code, 6);
        EXPECT_EQ(read_status, 1);
        EXPECT_NE(log.text().find("Surface partial degeneracy Error\n"), std::string::npos);
        // Every column collapsing over the first rows: an end strip (code 5).
        for (int r = 1; r <= 2; ++r) {
            for (int col = 0; col < 5; ++col) {
                for (int c = 0; c < 3; ++c) s.surface->rows[r][4 * col + c] = s.surface->rows[0][4 * col + c];
            }
        }
        check_psurface_partial_degeneracy(s.surface, 0.0001);
        EXPECT_EQ(s.surface->pdegen_code, 5);
        // At debug level 200 the code is set without raising the error flag.
        read_status = 0;
        run_options.debug_level = 200;
        check_psurface_partial_degeneracy(s.surface, 0.0001);
        EXPECT_EQ(s.surface->pdegen_code, 5);
        EXPECT_EQ(read_status, 0);
    }
}

TEST_F(PolynomialSurfaces, ClosedNetIsClosedExactly) {
    // Two bilinear patches in u around a band: the last column comes back
    // to the first within 0.005 (below 0.01 / unit).
    Patch a = flat_patch(2, 2, 0, 0), b = flat_patch(2, 2, 1, 0);
    b.x = {1, -1 + 0.005, 0, 0};   // x from 1 back to 0.005
    a.z = {0, 1, 0, 0};            // z up to 1 along a, back to 0 along b
    b.z = {1, -1, 0, 0};
    TestCells c = surface_cells(2, 1, {a, b});
    Surface s;
    ASSERT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), s.place()), 0);
    EXPECT_EQ(s.surface->uclosed, 1);
    EXPECT_EQ(s.surface->vclosed, 0);
    for (int row = 0; row < s.surface->nrows; ++row) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s.pole(row, 2)[k], s.pole(row, 0)[k]) << row;
    }
}

TEST_F(PolynomialSurfaces, PoleIsCollapsedAndNotReportedAsPartialDegeneracy) {
    // A triangle-like patch: the side v = 0 shrinks to one point (x = u v).
    Patch p{2, 2, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    TestCells c = surface_cells(1, 1, {p});
    LogCapture log;
    Surface s;
    ASSERT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), s.place()), 0);
    EXPECT_EQ(s.surface->pdegen_code, 0);
    EXPECT_EQ(read_status, 0);
    EXPECT_EQ(log.text().find("Surface partial degeneracy Error"), std::string::npos);
    EXPECT_EQ(s.pole(0, 0)[0], s.pole(0, 1)[0]);
    EXPECT_EQ(s.pole(0, 0)[1], s.pole(0, 1)[1]);
}

TEST_F(PolynomialSurfaces, ContinuityModeMergesSmoothPatches) {
    // A flat grid of two bicubic patches that continue each other in u: one
    // simple knot at the joint.
    TestCells c = surface_cells(2, 1, {flat_patch(4, 4, 0, 0), flat_patch(4, 4, 1, 0)});
    run_options.cont = 1;
    run_options.cont_tol = 1e-6;
    Surface merged;
    ASSERT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), merged.place()), 0);
    EXPECT_EQ(merged.surface->ncols, 5);
    EXPECT_EQ(merged.surface->nrows, 4);
    run_options.cont = 0;
    Surface plain;
    ASSERT_EQ(dr_cat_surface(0, 0, c.data(), c.size(), plain.place()), 0);
    EXPECT_EQ(plain.surface->ncols, 7);
}

}  // namespace
