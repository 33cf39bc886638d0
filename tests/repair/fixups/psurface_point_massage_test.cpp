// The massage of a psurface side onto the surface its edge is linked to, or
// onto the edge curve itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_eval.h"
#include "repair/fixups/psurface_point_massage.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"

namespace psurface_point_massage_tests {

// A pcurve of form 'n' through the points (weights 1) on the knots.
gco_pcurve* make_curve(int degree, const std::vector<GapPoint>& points, const std::vector<double>& knots) {
    std::vector<double> xyzw;
    for (const GapPoint& p : points) xyzw.insert(xyzw.end(), {p[0], p[1], p[2], 1.0});
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, degree, static_cast<int>(points.size()), xyzw.data(), knots.data(), origin, 0,
                         nullptr, 0, 0, 0, 0, 0);
}

// The side as the callers hand it over: model-space points, weights, knots.
struct SideData {
    int32_t n = 0, d = 0;
    std::vector<double> points, weights, knots;
};

SideData read_side(const gco_psurface* s, int side) {
    SideData out;
    psurface_knot_view view;
    EXPECT_EQ(psurface_knot_view_init(s, false, &view), 0);
    const bool row = side >= 3;
    out.n = row ? s->ncols : s->nrows;
    out.d = row ? s->udegree : s->vdegree;
    out.knots.assign(row ? view.u : view.v, (row ? view.u : view.v) + (row ? view.nu : view.nv));
    for (int32_t i = 0; i < out.n; ++i) {
        const double* P = row ? s->rows[side == 3 ? 0 : s->nrows - 1] + 4 * i
                              : s->rows[i] + 4 * (side == 1 ? 0 : s->ncols - 1);
        for (int k = 0; k < 3; ++k) out.points.push_back(P[k] + s->origin[k]);
        out.weights.push_back(P[3]);
    }
    return out;
}

class SideMassage : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(16);
        plane_ = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        // Cubic in u over five columns (knots 0 0 0 1 2 2 2), linear in v;
        // the first row wavers above z = 0, the last lies at y = 1, z = 0.
        id_ = append_gap_psurface(&block_, 3, 1, 5, 2,
                                  {{0, 0, 0.01}, {1, 0, 0.02}, {2, 0, -0.02}, {3, 0, 0.015}, {4, 0, 0.01},
                                   {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}});
    }
    void TearDown() override {
        free_pcurve(&edge_);
        free_gco_block(&block_);
    }
    gco_psurface* surface() { return object<gco_psurface>(block_, id_); }
    int massage(int side, SideData& s, int32_t depth = 0) {
        const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
        return massage_psurface_side(block_.gco_data, surface(), side, edge_, 1, tol_, a, b, s.n, s.d,
                                     s.knots.data(), s.points.data(), s.weights.data(), 0, depth);
    }
    GapPoint at(double u, double v) {
        const double uv[2] = {u, v};
        double P[3] = {0, 0, 0};
        EXPECT_EQ(eval_gco_surface(block_.gco_data, id_, 1, uv, P), 0);
        return {P[0], P[1], P[2]};
    }
    gco_block block_{};
    int32_t plane_ = -1, id_ = -1;
    gco_pcurve* edge_ = nullptr;
    double tol_ = 1e-4;
};

TEST(SurfaceLink, IsReadOnlyWithItsCode) {
    gco_pcurve* c = make_curve(1, {{0, 0, 0}, {1, 0, 0}}, {0, 1});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pcurve_linked_surface(c), -1);
    set_pcurve_surface_link(c, 70000);
    EXPECT_EQ(pcurve_linked_surface(c), 70000);
    c->link2_low = 12;
    EXPECT_EQ(pcurve_linked_surface(c), -1);
    free_pcurve(&c);
}

TEST_F(SideMassage, ASideIsPulledIntoTheLinkedPlaneWithoutNewKnots) {
    edge_ = make_curve(1, {{0, 0, 0}, {4, 0, 0}}, {0, 1});
    set_pcurve_surface_link(edge_, plane_);
    SideData s = read_side(surface(), 3);
    ASSERT_EQ(massage(3, s), 0);
    EXPECT_EQ(surface()->ncols, 5);
    for (int i = 0; i <= 40; ++i) EXPECT_NEAR(at(i / 40.0, 0)[2], 0.0, tol_);
    // The other side of the net stays where it was.
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(at(i / 10.0, 1)[2], 0.0, 1e-15);
}

TEST_F(SideMassage, WithoutALinkTheSideFollowsTheEdgeCurve) {
    // A bow of 0.3 over the side: a single cubic span reaches it.
    edge_ = make_curve(3, {{0, 0, 0}, {1.3, 0, 0.4}, {2.7, 0, 0.4}, {4, 0, 0}}, {0, 0, 0, 1, 1, 1});
    SideData s = read_side(surface(), 3);
    ASSERT_EQ(massage(3, s), 0);
    for (int i = 0; i <= 40; ++i) {
        const GapPoint P = at(i / 40.0, 0);
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(pcurve_closest_param(edge_, P.data(), foot, &t, &dist), 0);
        EXPECT_LE(dist, tol_) << i;
    }
}

TEST_F(SideMassage, ABumpNeedsKnotsWhichGoIntoEveryRow) {
    edge_ = make_curve(3, {{0, 0, 0}, {0.7, 0, 0}, {1.4, 0, 0}, {2, 0, 0.6}, {2.6, 0, 0}, {3.3, 0, 0}, {4, 0, 0}},
                       {0, 0, 0, 1, 2, 3, 4, 4, 4});
    const std::vector<GapPoint> last = [&] {
        std::vector<GapPoint> out;
        for (int i = 0; i <= 10; ++i) out.push_back(at(i / 10.0, 1));
        return out;
    }();
    SideData s = read_side(surface(), 3);
    ASSERT_EQ(massage(3, s), 0);
    EXPECT_GT(surface()->ncols, 5);
    EXPECT_EQ(surface()->type, 'n');
    for (int i = 0; i <= 80; ++i) {
        const GapPoint P = at(i / 80.0, 0);
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(pcurve_closest_param(edge_, P.data(), foot, &t, &dist), 0);
        EXPECT_LE(dist, tol_) << i;
    }
    for (int i = 0; i <= 10; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(at(i / 10.0, 1)[k], last[i][k], 1e-12);
}

TEST_F(SideMassage, TheSideBeyondTheEdgeKeepsItsPlace) {
    // The edge covers the first quarter of the side only: the side is
    // pulled into the plane along it, and its control points whose peaks
    // lie beyond 1.05 of the edge stay: its far end keeps its place and the
    // stretch before it moves by less than the tolerance.
    edge_ = make_curve(1, {{0, 0, 0}, {1, 0, 0}}, {0, 1});
    set_pcurve_surface_link(edge_, plane_);
    std::vector<GapPoint> far;
    for (int i = 0; i <= 10; ++i) far.push_back(at(0.85 + 0.015 * i, 0));
    SideData s = read_side(surface(), 3);
    ASSERT_EQ(massage(3, s), 0);
    for (int i = 0; i <= 10; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(at(0.85 + 0.015 * i, 0)[k], far[i][k], tol_) << i;
    for (int i = 0; i <= 40; ++i) {
        const GapPoint P = at(0.25 * i / 40.0, 0);
        if (P[0] <= 1.0) {
            EXPECT_NEAR(P[2], 0.0, tol_) << i;
        }
    }
    const SideData after = read_side(surface(), 3);
    EXPECT_NEAR(after.points[2], 0.0, 1e-12);   // the first control point lies on the plane
    EXPECT_EQ(after.points[3 * (after.n - 1) + 2], 0.01);   // the last stays
}

TEST(RationalSideMassage, ACircleLiftedOffItsCapGoesBackWithItsWeights) {
    // The bottom circle of a rational cylinder side, its control points
    // lifted by up to 0.01, is massaged back into the cap's plane; the
    // weights stay, so the side is still the circle of radius 3.
    gco_block block = make_test_block(32);
    const TestSolid cyl = append_psurface_cylinder(&block, 3.0, 5.0);
    const int32_t side = cyl.surfaces[0];
    const int32_t cap = append_gap_plane(&block, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    auto* s = object<gco_psurface>(block, side);
    for (int c = 1; c < s->ncols - 1; ++c) s->rows[0][4 * c + 2] += 0.01 * std::sin(1.0 + c);
    SideData d = read_side(s, 3);
    const std::vector<double> weights = d.weights;
    // The edge follows the whole circle in the cap's plane.
    gco_pcurve* circle = nullptr;
    {
        std::vector<double> xyzw;
        for (int c = 0; c < s->ncols; ++c) {
            const double* P = s->rows[0] + 4 * c;
            xyzw.insert(xyzw.end(), {P[0], P[1], 0.0, P[3]});
        }
        const double origin[3] = {0, 0, 0};
        circle = create_pcurve(702, 2, s->ncols, xyzw.data(), d.knots.data(), origin, 0, nullptr, 0, 1, 0, 0, 0);
    }
    ASSERT_NE(circle, nullptr);
    set_pcurve_surface_link(circle, cap);
    const double a[3] = {3, 0, 0};
    const double tol = 1e-4;
    ASSERT_EQ(massage_psurface_side(block.gco_data, s, 3, circle, 1, tol, a, a, d.n, d.d, d.knots.data(),
                                    d.points.data(), d.weights.data(), 1, 0),
              0);
    s = object<gco_psurface>(block, side);
    const SideData after = read_side(s, 3);
    ASSERT_EQ(after.n, d.n);
    for (int i = 0; i < after.n; ++i) EXPECT_EQ(after.weights[i], weights[i]) << i;
    for (int i = 0; i <= 60; ++i) {
        const double uv[2] = {i / 60.0, 0.0};
        double P[3];
        ASSERT_EQ(eval_gco_surface(block.gco_data, side, 1, uv, P), 0);
        EXPECT_NEAR(P[2], 0.0, tol) << i;
        EXPECT_NEAR(std::hypot(P[0], P[1]), 3.0, 1e-3) << i;
    }
    free_pcurve(&circle);
    free_gco_block(&block);
}

TEST_F(SideMassage, BadSidesAreRefusedAndTheSurfaceStays) {
    edge_ = make_curve(1, {{0, 0, 0}, {4, 0, 0}}, {0, 1});
    set_pcurve_surface_link(edge_, plane_);
    const SideData before = read_side(surface(), 3);
    auto unchanged = [&] {
        const SideData now = read_side(surface(), 3);
        EXPECT_EQ(now.points, before.points);
        EXPECT_EQ(surface()->ncols, 5);
    };
    SideData s = before;
    s.weights[2] = 0.0;
    EXPECT_EQ(massage(3, s), -1);
    unchanged();
    s = before;
    s.knots = {0, 0, 0.5, 1, 2, 2, 2};   // first knot not repeated d times
    EXPECT_EQ(massage(3, s), -1);
    unchanged();
    s = before;
    s.knots = {0, 0, 0, 1.5, 1, 2, 2};   // falling
    EXPECT_EQ(massage(3, s), -1);
    unchanged();
    s = before;
    s.points[4] = std::nan("");
    EXPECT_EQ(massage(3, s), -1);
    unchanged();
    s = before;
    EXPECT_EQ(massage(1, s), -1);   // a column runs in v, of degree 1
    unchanged();
    EXPECT_EQ(massage(5, s), -1);
    unchanged();
    s = before;
    s.n = 3;   // fewer points than the degree needs
    EXPECT_EQ(massage(3, s), -1);
    unchanged();
}

TEST_F(SideMassage, AnEdgeWithoutRangeIsRefused) {
    edge_ = make_curve(1, {{0, 0, 0}, {4, 0, 0}}, {0, 1});
    edge_->trim_flag = 1;
    edge_->extents[0] = 0.6;
    edge_->extents[1] = 0.4;
    SideData s = read_side(surface(), 3);
    EXPECT_EQ(massage(3, s), -1);
    EXPECT_EQ(surface()->rows[0][2], 0.01);
}

TEST_F(SideMassage, AFailedProjectionLeavesTheSurface) {
    // The link names a slot holding no surface.
    edge_ = make_curve(1, {{0, 0, 0}, {4, 0, 0}}, {0, 1});
    set_pcurve_surface_link(edge_, 0);
    SideData s = read_side(surface(), 3);
    EXPECT_EQ(massage(3, s), -1);
    EXPECT_EQ(surface()->rows[0][2], 0.01);
}

TEST_F(SideMassage, TheDeepestLevelRefusesToRefine) {
    // At depth 9 (level 10) a side that needs knots ends the fit unchanged.
    edge_ = make_curve(3, {{0, 0, 0}, {0.7, 0, 0}, {1.4, 0, 0}, {2, 0, 0.6}, {2.6, 0, 0}, {3.3, 0, 0}, {4, 0, 0}},
                       {0, 0, 0, 1, 2, 3, 4, 4, 4});
    SideData s = read_side(surface(), 3);
    EXPECT_EQ(massage(3, s, 9), -1);
    EXPECT_EQ(surface()->ncols, 5);
    EXPECT_EQ(surface()->rows[0][2], 0.01);
}

}  // namespace psurface_point_massage_tests
