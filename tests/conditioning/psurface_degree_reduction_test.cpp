// Psurface degree reduction: high-degree and rational surfaces become
// non-rational surfaces of degree at most 3 that stay within the tolerance of
// the input (both evaluated on a grid), knots are removed from the new net
// only within the tolerance, bad surfaces are refused unchanged.
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "conditioning/psurface_degree_reduction.h"
#include "gco/objects/psurface.h"
#include "geometry/surface_eval.h"
#include "support/postread_test_support.h"

namespace {

constexpr double kPsrTol = 0.01;  // the JT writers' reduction tolerance

// A control net under construction: rows of ncols points (x, y, z, w).
struct PsrNet {
    int ncols = 0, nrows = 0;
    std::vector<double> pts;  // nrows x ncols x 4
    double* at(int r, int c) { return &pts[(static_cast<std::size_t>(r) * ncols + c) * 4]; }
};

// Stored knot vector: `degree` copies of each end, interior values with their counts.
std::vector<double> psr_knots(int degree, double a, double b, const std::vector<std::pair<double, int>>& inner = {}) {
    std::vector<double> k(static_cast<std::size_t>(degree), a);
    for (const auto& v : inner) k.insert(k.end(), static_cast<std::size_t>(v.second), v.first);
    k.insert(k.end(), static_cast<std::size_t>(degree), b);
    return k;
}

gco_psurface* psr_make(int du, int dv, const PsrNet& net, const std::vector<double>& uk, const std::vector<double>& vk,
                       int rational) {
    const double origin[3] = {3.0, -2.0, 1.0};
    return create_psurface(802, du, dv, net.ncols, net.nrows, net.pts.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                           rational, 0, 0, 0, 0);
}

// Bezier polygon of degree p (points of 4 doubles, stride in doubles) raised to degree target.
std::vector<double> psr_elevate(std::vector<double> poly, int p, int target) {
    for (int d = p; d < target; ++d) {
        std::vector<double> q(static_cast<std::size_t>(d + 2) * 4);
        for (int i = 0; i <= d + 1; ++i) {
            const double a = static_cast<double>(i) / (d + 1);
            for (int k = 0; k < 4; ++k) {
                const double prev = i > 0 ? poly[static_cast<std::size_t>(i - 1) * 4 + k] : 0.0;
                const double cur = i <= d ? poly[static_cast<std::size_t>(i) * 4 + k] : 0.0;
                q[static_cast<std::size_t>(i) * 4 + k] = a * prev + (1.0 - a) * cur;
            }
        }
        poly.swap(q);
    }
    return poly;
}

// Points of the surface on an n x n grid over its parameter box (with origin).
std::vector<double> psr_grid(const gco_psurface* s, double u0, double u1, double v0, double v1, int n) {
    std::vector<double> uv;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            uv.push_back(u0 + (u1 - u0) * i / (n - 1));
            uv.push_back(v0 + (v1 - v0) * j / (n - 1));
        }
    std::vector<double> out(static_cast<std::size_t>(n) * n * 3);
    EXPECT_EQ(eval_psurface_points(s, n * n, uv.data(), out.data()), 0);
    return out;
}

// The same grid evaluated by Open CASCADE's B-spline surface built from the
// psurface's net and knots (non-rational surfaces; the stored end knots,
// repeated `degree` times, get the one more each end that Open CASCADE
// keeps). Empty when Open CASCADE refuses the surface.
std::vector<double> occt_grid(const gco_psurface* s, double u0, double u1, double v0, double v1, int n) {
    auto flat = [](const double* k, int count, std::vector<double>* knots, std::vector<int>* mults) {
        for (int i = 0; i < count; ++i) {
            if (!knots->empty() && k[i] == knots->back()) {
                ++mults->back();
            } else {
                knots->push_back(k[i]);
                mults->push_back(1);
            }
        }
        ++mults->front();
        ++mults->back();
    };
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    flat(s->uknots, s->ncols + s->udegree - 1, &uk, &um);
    flat(s->vknots, s->nrows + s->vdegree - 1, &vk, &vm);
    TColgp_Array2OfPnt poles(1, s->ncols, 1, s->nrows);
    for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c) {
            const double* p = &s->rows[r][c * 4];
            poles.SetValue(c + 1, r + 1, gp_Pnt(p[0] + s->origin[0], p[1] + s->origin[1], p[2] + s->origin[2]));
        }
    auto reals = [](const std::vector<double>& v) {
        TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
        return a;
    };
    auto ints = [](const std::vector<int>& v) {
        TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
        return a;
    };
    std::vector<double> out;
    try {
        Handle(Geom_BSplineSurface) g =
            new Geom_BSplineSurface(poles, reals(uk), reals(vk), ints(um), ints(vm), s->udegree, s->vdegree);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const gp_Pnt p = g->Value(u0 + (u1 - u0) * i / (n - 1), v0 + (v1 - v0) * j / (n - 1));
                out.insert(out.end(), {p.X(), p.Y(), p.Z()});
            }
    } catch (const Standard_Failure&) {
        out.clear();
    }
    return out;
}

double psr_max_distance(const std::vector<double>& a, const std::vector<double>& b) {
    double m = 0.0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        m = std::max(m, std::hypot(a[i] - b[i], a[i + 1] - b[i + 1], a[i + 2] - b[i + 2]));
    return m;
}

// Everything that a refused reduction must leave as it was.
struct PsrSnapshot {
    char type;
    int du, dv, nc, nr, rational;
    std::vector<double> pts, uk, vk;
    explicit PsrSnapshot(const gco_psurface* s)
        : type(s->type), du(s->udegree), dv(s->vdegree), nc(s->ncols), nr(s->nrows), rational(s->rational) {
        pts.assign(s->rows[0], s->rows[0] + static_cast<std::size_t>(nc) * nr * 4);
        if (s->uknots) uk.assign(s->uknots, s->uknots + nc + du - 1);
        if (s->vknots) vk.assign(s->vknots, s->vknots + nr + dv - 1);
    }
    void expect_same(const gco_psurface* s) const {
        EXPECT_EQ(s->type, type);
        EXPECT_EQ(s->udegree, du);
        EXPECT_EQ(s->vdegree, dv);
        ASSERT_EQ(s->ncols, nc);
        ASSERT_EQ(s->nrows, nr);
        EXPECT_EQ(s->rational, rational);
        expect_values(s->rows[0], pts, "control value");
        if (!uk.empty()) expect_values(s->uknots, uk, "u knot");
        if (!vk.empty()) expect_values(s->vknots, vk, "v knot");
    }
    // Equal values, a NaN matching a NaN.
    static void expect_values(const double* now, const std::vector<double>& was, const char* what) {
        for (std::size_t i = 0; i < was.size(); ++i) {
            if (!(now[i] == was[i] || (std::isnan(now[i]) && std::isnan(was[i])))) {
                ADD_FAILURE() << what << " " << i << " changed";
                return;
            }
        }
    }
};

// A bicubic of two Bezier patches in u joined with a kink at u = 0.4 (one patch
// in v), each patch raised to degree 16 x 16: the net is 33 x 17 with the inner
// u knot 16 times.
gco_psurface* psr_elevated_bicubic() {
    auto z = [](int r, int c) { return 2.0 * std::sin(0.9 * c + 0.4) * std::cos(0.7 * r) + 0.3 * r * c; };
    const int outer = 16;
    PsrNet net;
    net.ncols = 2 * outer + 1;
    net.nrows = outer + 1;
    net.pts.assign(static_cast<std::size_t>(net.ncols) * net.nrows * 4, 0.0);
    // Bicubic net 7 x 4: a C0 join at column 3.
    for (int seg = 0; seg < 2; ++seg) {
        // Columns of the elevated bicubic patch: first elevate every bicubic row in u.
        std::vector<std::vector<double>> rows_u(4);
        for (int r = 0; r < 4; ++r) {
            std::vector<double> poly;
            for (int c = 0; c < 4; ++c) {
                const int cc = seg * 3 + c;
                poly.insert(poly.end(), {2.5 * cc, 3.0 * r + 0.2 * cc, z(r, cc), 1.0});
            }
            rows_u[static_cast<std::size_t>(r)] = psr_elevate(poly, 3, outer);
        }
        for (int c = 0; c <= outer; ++c) {
            std::vector<double> col;
            for (int r = 0; r < 4; ++r)
                col.insert(col.end(), &rows_u[static_cast<std::size_t>(r)][static_cast<std::size_t>(c) * 4],
                           &rows_u[static_cast<std::size_t>(r)][static_cast<std::size_t>(c) * 4] + 4);
            const std::vector<double> up = psr_elevate(col, 3, outer);
            for (int r = 0; r <= outer; ++r)
                std::copy(&up[static_cast<std::size_t>(r) * 4], &up[static_cast<std::size_t>(r) * 4] + 4,
                          net.at(r, seg * outer + c));
        }
    }
    return psr_make(outer, outer, net, psr_knots(outer, 0.0, 1.0, {{0.4, outer}}), psr_knots(outer, 0.0, 1.0), 0);
}

class PsurfaceDegreeReductionTest : public PostReadTest {
protected:
    void TearDown() override {
        for (gco_psurface* s : made_)
            if (s) free_psurface(&s);
        unsetenv("DEG_RED_PSURF");
        PostReadTest::TearDown();
    }
    gco_psurface* keep(gco_psurface* s) {
        made_.push_back(s);
        return s;
    }
    std::vector<gco_psurface*> made_;
};

TEST_F(PsurfaceDegreeReductionTest, NonRationalBicubicIsLeftAlone) {
    PsrNet net;
    net.ncols = 5;
    net.nrows = 4;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) net.pts.insert(net.pts.end(), {1.0 * c, 1.0 * r, 0.1 * r * c * c, 1.0});
    gco_psurface* s = keep(psr_make(3, 3, net, psr_knots(3, 0.0, 2.0, {{1.0, 1}}), psr_knots(3, 0.0, 1.0), 0));
    const PsrSnapshot before(s);
    double* const block = s->rows[0];
    EXPECT_EQ(reduce_psurface_degree(s, kPsrTol), 0);
    before.expect_same(s);
    EXPECT_EQ(s->rows[0], block);
}

TEST_F(PsurfaceDegreeReductionTest, ElevatedBicubicComesBackAsACubicWithinTheTolerance) {
    gco_psurface* s = keep(psr_elevated_bicubic());
    const std::vector<double> before = psr_grid(s, 0.0, 1.0, 0.0, 1.0, 50);
    const std::vector<double> before_occt = occt_grid(s, 0.0, 1.0, 0.0, 1.0, 50);
    ASSERT_EQ(before_occt.size(), before.size());
    EXPECT_LE(psr_max_distance(before, before_occt), 1e-9);
    ASSERT_EQ(reduce_psurface_degree(s, kPsrTol), 0);
    // Both nets evaluated by Open CASCADE as well.
    const std::vector<double> after_occt = occt_grid(s, 0.0, 1.0, 0.0, 1.0, 50);
    ASSERT_EQ(after_occt.size(), before.size());
    EXPECT_LE(psr_max_distance(before_occt, after_occt), kPsrTol);
    EXPECT_EQ(s->udegree, 3);
    EXPECT_EQ(s->vdegree, 3);
    EXPECT_EQ(s->rational, 0);
    // The source is exactly bicubic: the two patches come back, nothing more.
    EXPECT_EQ(s->ncols, 7);
    EXPECT_EQ(s->nrows, 4);
    EXPECT_LE(psr_max_distance(before, psr_grid(s, 0.0, 1.0, 0.0, 1.0, 50)), kPsrTol);
    // The kink stays at its parameter.
    EXPECT_DOUBLE_EQ(s->uknots[3], 0.4);
}

TEST_F(PsurfaceDegreeReductionTest, RationalQuadraticBecomesANonRationalBicubic) {
    // A quarter of a cylinder of radius 5 (u) swept along a bent line (v).
    const double w = std::sqrt(0.5);
    PsrNet net;
    net.ncols = 3;
    net.nrows = 3;
    for (int r = 0; r < 3; ++r) {
        const double z = 4.0 * r, shift = r == 1 ? 1.0 : 0.0;
        net.pts.insert(net.pts.end(), {5.0 + shift, 0.0, z, 1.0, 5.0 + shift, 5.0, z, w, shift, 5.0, z, 1.0});
    }
    gco_psurface* s = keep(psr_make(2, 2, net, psr_knots(2, 0.0, 1.0), psr_knots(2, 0.0, 1.0), 1));
    const std::vector<double> before = psr_grid(s, 0.0, 1.0, 0.0, 1.0, 40);
    ASSERT_EQ(reduce_psurface_degree(s, kPsrTol), 0);
    EXPECT_EQ(s->udegree, 3);
    EXPECT_EQ(s->vdegree, 3);
    EXPECT_EQ(s->rational, 0);
    for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c) EXPECT_EQ(s->rows[r][c * 4 + 3], 1.0);
    EXPECT_LE(psr_max_distance(before, psr_grid(s, 0.0, 1.0, 0.0, 1.0, 40)), kPsrTol);
}

TEST_F(PsurfaceDegreeReductionTest, DegreeOneDirectionKeepsItsDegree) {
    // Degree 16 in u with a wavy net (several cubic pieces), a ruled surface (degree 1, three rows) in v.
    PsrNet net;
    net.ncols = 17;
    net.nrows = 3;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 17; ++c)
            net.pts.insert(net.pts.end(), {1.0 * c, 2.0 * r, 4.0 * std::sin(0.6 * c) * (1.0 + 0.5 * r), 1.0});
    gco_psurface* s = keep(psr_make(16, 1, net, psr_knots(16, 0.0, 3.0), psr_knots(1, 0.0, 2.0, {{0.5, 1}}), 0));
    const std::vector<double> before = psr_grid(s, 0.0, 3.0, 0.0, 2.0, 50);
    ASSERT_EQ(reduce_psurface_degree(s, kPsrTol), 0);
    EXPECT_EQ(s->udegree, 3);
    EXPECT_EQ(s->vdegree, 1);
    EXPECT_EQ(s->nrows, 3);
    EXPECT_GT(s->ncols, 4);
    EXPECT_LE(psr_max_distance(before, psr_grid(s, 0.0, 3.0, 0.0, 2.0, 50)), kPsrTol);
}

TEST_F(PsurfaceDegreeReductionTest, ReportPrintsMovedDiagonalPoints) {
    setenv("DEG_RED_PSURF", "1", 1);
    run_options.info = 1;
    // At a tolerance far below what the cubic pieces reach some diagonal point
    // moves by more than it; at the usual one none does.
    gco_psurface* loose = keep(psr_elevated_bicubic());
    ASSERT_EQ(reduce_psurface_degree(loose, kPsrTol), 0);
    std::string text = written();
    EXPECT_NE(text.find("Comparing original and new surfaces at 50 points across main diagonal"), std::string::npos);
    EXPECT_NE(text.find("  Difference = "), std::string::npos);
    EXPECT_EQ(text.find("* Difference = "), std::string::npos);

    PsrNet net;
    net.ncols = 17;
    net.nrows = 2;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 17; ++c) net.pts.insert(net.pts.end(), {1.0 * c, 2.0 * r, c % 2 ? 30.0 : -30.0, 1.0});
    gco_psurface* tight = keep(psr_make(16, 1, net, psr_knots(16, 0.0, 1.0), psr_knots(1, 0.0, 1.0), 0));
    ASSERT_EQ(reduce_psurface_degree(tight, 1e-9), 0);
    text = written();
    EXPECT_NE(text.find("* Difference = "), std::string::npos);
}

TEST_F(PsurfaceDegreeReductionTest, BadSurfacesAreRefusedUnchanged) {
    struct Case {
        const char* what;
        int row, col, coord;  // a control value to spoil (row -1: none)
        double value;
        int knot;  // a u knot to spoil (-1: none)
        double knot_value;
        double tol;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"NaN pole", 2, 5, 1, nan, -1, 0.0, kPsrTol},
        {"infinite weight", 0, 0, 3, std::numeric_limits<double>::infinity(), -1, 0.0, kPsrTol},
        {"decreasing knots", -1, 0, 0, 0.0, 17, 0.2, kPsrTol},
        {"NaN knot", -1, 0, 0, 0.0, 18, nan, kPsrTol},
        {"zero tolerance", -1, 0, 0, 0.0, -1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gco_psurface* s = keep(psr_elevated_bicubic());
        if (c.row >= 0) s->rows[c.row][c.col * 4 + c.coord] = c.value;
        if (c.knot >= 0) s->uknots[c.knot] = c.knot_value;
        const PsrSnapshot before(s);
        EXPECT_EQ(reduce_psurface_degree(s, c.tol), -1);
        before.expect_same(s);
    }
    // Not a NURBS surface.
    PsrNet net;
    net.ncols = 5;
    net.nrows = 5;
    for (int i = 0; i < 25; ++i) net.pts.insert(net.pts.end(), {1.0 * (i % 5), 1.0 * (i / 5), 0.0, 1.0});
    gco_psurface* b = keep(create_psurface(800, 4, 4, 5, 5, net.pts.data(), 0.0));
    const PsrSnapshot before(b);
    EXPECT_EQ(reduce_psurface_degree(b, kPsrTol), -1);
    before.expect_same(b);
}

TEST_F(PsurfaceDegreeReductionTest, NetBeyondSixteenBitCountsIsRefusedUnchanged) {
    // 120 spans of degree 16 whose every hundredth strays from a cubic at this
    // tolerance: about 12000 breakpoints, more than 32767 cubic columns.
    const int spans = 120, p = 16;
    PsrNet net;
    net.ncols = spans + p;
    net.nrows = 2;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < net.ncols; ++c)
            net.pts.insert(net.pts.end(), {1.0 * c, 1.0 * r, c % 2 ? 10.0 : -10.0, 1.0});
    std::vector<std::pair<double, int>> inner;
    for (int i = 1; i < spans; ++i) inner.push_back({1.0 * i, 1});
    gco_psurface* s = keep(psr_make(p, 1, net, psr_knots(p, 0.0, spans, inner), psr_knots(1, 0.0, 1.0), 0));
    const PsrSnapshot before(s);
    EXPECT_EQ(reduce_psurface_degree(s, 1e-10), -1);
    before.expect_same(s);
    EXPECT_NE(written().find("reduced psurface would need"), std::string::npos);
}

// A cubic Bezier row split at the middle (de Casteljau): 7 points.
std::vector<double> psr_split_cubic(const double (*p)[3]) {
    double a[4][3], b[3][3], c[2][3], d[3];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 4; ++i) a[i][k] = p[i][k];
        for (int i = 0; i < 3; ++i) b[i][k] = 0.5 * (a[i][k] + a[i + 1][k]);
        for (int i = 0; i < 2; ++i) c[i][k] = 0.5 * (b[i][k] + b[i + 1][k]);
        d[k] = 0.5 * (c[0][k] + c[1][k]);
    }
    const double* order[7] = {a[0], b[0], c[0], d, c[1], b[2], a[3]};
    std::vector<double> out;
    for (const double* q : order) out.insert(out.end(), q, q + 3);
    return out;
}

TEST_F(PsurfaceDegreeReductionTest, KnotRemovalDropsARedundantKnotValueEntirely) {
    // One bicubic patch written as two in u (knot 0.5 three times): the knot
    // value goes altogether and the patch's own net comes back.
    std::vector<double> net, patch;
    for (int r = 0; r < 4; ++r) {
        const double row[4][3] = {
            {0.0, 1.0 * r, 0.0}, {1.0, 1.0 * r, 2.0 + r}, {2.0, 1.0 * r, -1.0}, {3.0, 1.0 * r, 0.5 * r}};
        for (const auto& q : row) patch.insert(patch.end(), q, q + 3);
        const std::vector<double> split = psr_split_cubic(row);
        net.insert(net.end(), split.begin(), split.end());
    }
    int32_t R = 4, C = 7;
    std::vector<double> U{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, V{0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(remove_psurface_knots(net, &R, &C, 3, 3, U, V, kPsrTol), 0);
    EXPECT_EQ(C, 4);
    EXPECT_EQ(R, 4);
    EXPECT_EQ(U, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    ASSERT_EQ(net.size(), patch.size());
    for (std::size_t i = 0; i < net.size(); ++i) EXPECT_NEAR(net[i], patch[i], 1e-9);
}

TEST_F(PsurfaceDegreeReductionTest, KnotRemovalKeepsAKinkAndFailsWithoutAHalfEditedNet) {
    // Two cubic pieces in u joined with a kink at 0.5: no removal is allowed.
    std::vector<double> net;
    for (int r = 0; r < 4; ++r) {
        const double z[7] = {0.0, 1.0, 2.0, 3.0, 0.0, -3.0, 0.0};
        for (int c = 0; c < 7; ++c) net.insert(net.end(), {1.0 * c, 1.0 * r, z[c] * (1.0 + r)});
    }
    const std::vector<double> kinked = net;
    int32_t R = 4, C = 7;
    std::vector<double> U{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, V{0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(remove_psurface_knots(net, &R, &C, 3, 3, U, V, kPsrTol), 0);
    EXPECT_EQ(C, 7);
    EXPECT_EQ(net, kinked);

    // A redundant u knot removable, then v knots that do not fit the rows: the
    // removal fails and nothing of the u removal is kept.
    std::vector<double> smooth;
    for (int r = 0; r < 4; ++r) {
        const double row[4][3] = {{0.0, 1.0 * r, 0.0}, {1.0, 1.0 * r, 2.0}, {2.0, 1.0 * r, -1.0}, {3.0, 1.0 * r, 1.0}};
        const std::vector<double> split = psr_split_cubic(row);
        smooth.insert(smooth.end(), split.begin(), split.end());
    }
    net = smooth;
    R = 4;
    C = 7;
    const std::vector<double> u_before = U, bad_v{0, 0, 0, 0, 1, 1, 1};
    V = bad_v;
    EXPECT_EQ(remove_psurface_knots(net, &R, &C, 3, 3, U, V, kPsrTol), -1);
    EXPECT_EQ(net, smooth);
    EXPECT_EQ(C, 7);
    EXPECT_EQ(R, 4);
    EXPECT_EQ(U, u_before);
    EXPECT_EQ(V, bad_v);
}

}  // namespace
