// In-place surface changes: closing and collapsing nets point by point, the
// pole confirmation on true poles and short edges, the knot mirror and shape
// of a u reversal (checked against the surface before it), the cached codes
// after it, and the plane reversal.
#include "geometry/psurface_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "gco/objects/topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// Form 'n' psurface of degrees 1 x 1 with point (r, c) = (c, r, r c) plus the
// weight 1 + 0.1 (r + c).
gco_psurface* grid(int ncols, int nrows) {
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) net.insert(net.end(), {double(c), double(r), double(r * c), 1 + 0.1 * (r + c)});
    std::vector<double> uk, vk;
    for (int i = 0; i < ncols; ++i) uk.push_back(i);
    for (int i = 0; i < nrows; ++i) vk.push_back(i);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0,
                           0);
}

std::vector<double> net_of(const gco_psurface* s) {
    return std::vector<double>(s->rows[0], s->rows[0] + 4 * s->ncols * s->nrows);
}

}  // namespace

TEST(PsurfaceEdit, CloseNetCopiesCoordinatesNotWeights) {
    gco_psurface* s = grid(4, 3);
    for (int r = 0; r < 3; ++r) s->rows[r][4 * 3] = s->rows[r][0] + 1e-3;
    close_psurface_net(s, 1, 0);
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s->rows[r][12 + k], s->rows[r][k]);
        EXPECT_DOUBLE_EQ(s->rows[r][15], 1 + 0.1 * (r + 3));
    }
    std::vector<double> before = net_of(s);
    close_psurface_net(s, 2, -1);   // other flag values do nothing
    EXPECT_EQ(net_of(s), before);
    close_psurface_net(s, 0, 1);
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s->rows[2][4 * c + k], s->rows[0][4 * c + k]);
    }
    free_psurface(&s);
}

TEST(PsurfaceEdit, CollapseSidesToTheirMean) {
    struct Case {
        int cu, cv;
        std::vector<std::pair<int, int>> moved;   // (r, c) of the points that move
        std::vector<std::pair<int, int>> averaged;   // points averaged (repeats count)
    };
    const std::vector<Case> cases = {
        {1, 0, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
        {2, 0, {{0, 3}, {1, 3}, {2, 3}}, {{0, 3}, {1, 3}, {2, 3}}},
        {0, 2, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {1, 1,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {0, 3}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {2, 2,
         {{0, 3}, {1, 3}, {2, 3}, {2, 0}, {2, 1}, {2, 2}},
         {{0, 3}, {1, 3}, {2, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {3, 1, {}, {}},
        {1, 3, {}, {}},
        {5, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cu << " " << c.cv);
        gco_psurface* s = grid(4, 3);
        std::vector<double> before = net_of(s);
        double mean[3] = {0, 0, 0};
        for (auto rc : c.averaged)
            for (int k = 0; k < 3; ++k) mean[k] += s->rows[rc.first][4 * rc.second + k] / c.averaged.size();
        collapse_psurface_degenerate_sides(s, c.cu, c.cv);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col) {
                bool moves = false;
                for (auto rc : c.moved) moves |= rc.first == r && rc.second == col;
                for (int k = 0; k < 4; ++k) {
                    const double got = s->rows[r][4 * col + k];
                    const double old = before[4 * (r * 4 + col) + k];
                    if (moves && k < 3) {
                        EXPECT_NEAR(got, mean[k], 1e-15) << r << " " << col;
                    } else {
                        EXPECT_EQ(got, old) << r << " " << col << " " << k;
                    }
                }
            }
        free_psurface(&s);
    }
    // A degree-1 net of two columns with both u sides poles is left alone.
    gco_psurface* s = grid(2, 3);
    std::vector<double> before = net_of(s);
    collapse_psurface_degenerate_sides(s, 3, 0);
    EXPECT_EQ(net_of(s), before);
    free_psurface(&s);
}

TEST(PsurfaceEdit, ConfirmKeepsPolesAndClearsShortEdges) {
    // u: column 0 a true pole; the last column a short straight edge running
    // the same way as its neighbour.
    gco_psurface* s = grid(4, 3);
    for (int r = 0; r < 3; ++r) {
        s->rows[r][0] = 0.0;
        s->rows[r][1] = 0.0;
        s->rows[r][2] = 0.0;
        s->rows[r][4 * 3 + 1] = 1e-4 * r;
    }
    int32_t u = 3, v = 0;
    confirm_psurface_degenerate_sides(s, &u, &v);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 0);
    free_psurface(&s);

    // v: the last row a short edge that turns back on itself keeps its code;
    // once straight it is cleared.
    s = grid(4, 3);
    const double zigzag[4] = {0, 0.002, 0.001, 0.003};
    for (int c = 0; c < 4; ++c) {
        s->rows[2][4 * c] = zigzag[c];
        s->rows[2][4 * c + 1] = 2.0;
        s->rows[2][4 * c + 2] = 0.0;
    }
    u = 0;
    v = 2;
    confirm_psurface_degenerate_sides(s, &u, &v);
    EXPECT_EQ(v, 2);
    s->rows[2][4 * 2] = 0.0025;
    confirm_psurface_degenerate_sides(s, &u, &v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(u, 0);
    free_psurface(&s);
}

TEST(PsurfaceEdit, ReverseUMirrorsKnotsAndKeepsTheShape) {
    struct Case {
        int p, ncols;
        std::vector<double> knots, expected;
    };
    const std::vector<Case> cases = {
        {3, 5, {0, 0, 0, 0.25, 1, 1, 1}, {0, 0, 0, 0.75, 1, 1, 1}},
        {2, 4, {2, 2, 3, 4, 4}, {0, 0, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        gco_psurface* s = random_psurface(c.p, 2, c.ncols, 4, true, 17);
        std::copy(c.knots.begin(), c.knots.end(), s->uknots);
        gco_psurface* original = copy_psurface(&s);
        reverse_psurface_u(s);
        EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + c.knots.size()), c.expected);
        const double L = c.knots.back(), first = c.knots.front();
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 4; ++j) {
                const double u = first + (L - first) * i / 10.0, v = j / 4.0;
                const double a[2] = {u, v}, b[2] = {L - u, v};
                double pa[3], pb[3];
                ASSERT_EQ(eval_psurface_points(original, 1, a, pa), 0);
                ASSERT_EQ(eval_psurface_points(s, 1, b, pb), 0);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(pa[k], pb[k], 1e-12);
            }
        free_psurface(&s);
        free_psurface(&original);
    }
}

TEST(PsurfaceEdit, ReverseUKeepsCachedPoleCodesTrue) {
    gco_psurface* s = grid(4, 3);
    for (int r = 0; r < 3; ++r) {
        s->rows[r][0] = 0.0;
        s->rows[r][1] = 0.0;
        s->rows[r][2] = 0.0;
    }
    int32_t u, v;
    double range[4];
    get_psurface_degenerate_sides(s, 1e-6, &u, &v, range);
    ASSERT_EQ(u, 1);
    reverse_psurface_u(s);
    get_psurface_degenerate_sides(s, 1e-6, &u, &v, range);
    EXPECT_EQ(u, 2);   // the pole is now at the end of u
    s->degenerate_sides = 0;
    get_psurface_degenerate_sides(s, 1e-6, &u, &v, range);
    EXPECT_EQ(u, 2);   // and a fresh answer agrees
    free_psurface(&s);
}

TEST(PsurfaceEdit, ReversePlaneFlipsNormalAndV) {
    const double org[3] = {1, 2, 3}, uv[3] = {1, 0, 0}, vv[3] = {0, 1, 0};
    const double *po = org, *pu = uv, *pv = vv;
    gco_plane* p = create_plane(2500, 0.0, 0.0, 1.0, 3.0, po, pu, pv);
    reverse_plane(p);
    EXPECT_EQ(p->c, -1.0);
    EXPECT_EQ(p->d, -3.0);
    EXPECT_EQ(p->vvec[1], -1.0);
    EXPECT_EQ(p->uvec[0], 1.0);
    EXPECT_EQ(p->org[2], 3.0);
    void* holder = p;
    free_plain_object(&holder);
}

TEST(PsurfaceEdit, ReverseFaceTurnsEveryLoop) {
    // Two domains: e1, e2, e3 with directions 1, 1, -1; then e4, e5 with 1, 1.
    gco_face* f = create_face(2100, 1, 2, 2, 5, 1);
    f->nedges[0] = 3;
    f->nedges[1] = 2;
    const int32_t ids[5] = {11, 12, 13, 14, 15}, dirs[5] = {1, 1, -1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        f->edgeptr[i] = ids[i];
        f->direction[i] = dirs[i];
    }
    f->curvelist[0] = create_uv_line(0.0, 0.0, 1.0, 0.5, nullptr);
    f->curvelist[4] = create_uv_line(0.2, 0.2, 0.2, 0.9, nullptr);
    ASSERT_EQ(reverse_face(f), 0);
    EXPECT_EQ(f->dirn, -1);
    EXPECT_EQ(std::vector<int32_t>(f->edgeptr, f->edgeptr + 5), (std::vector<int32_t>{13, 12, 11, 15, 14}));
    EXPECT_EQ(std::vector<int32_t>(f->direction, f->direction + 5), (std::vector<int32_t>{1, -1, -1, -1, -1}));
    ASSERT_NE(f->curvelist[2], nullptr);   // e1's curve went with it, reversed
    EXPECT_EQ(f->curvelist[0], nullptr);
    const double t = 0.0;
    double p[3];
    ASSERT_EQ(eval_pcurve(f->curvelist[2], 1, &t, 0, p), 0);
    EXPECT_DOUBLE_EQ(p[0], 1.0);
    EXPECT_DOUBLE_EQ(p[1], 0.5);
    ASSERT_NE(f->curvelist[3], nullptr);
    ASSERT_EQ(eval_pcurve(f->curvelist[3], 1, &t, 0, p), 0);
    EXPECT_DOUBLE_EQ(p[1], 0.9);
    // A face whose counts do not agree with its arrays is left alone.
    f->nedges[1] = -2;
    EXPECT_EQ(reverse_face(f), -1);
    EXPECT_EQ(f->dirn, -1);
    f->nedges[1] = 2;
    free_face(&f);
}
