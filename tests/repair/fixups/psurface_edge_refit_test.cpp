// The refit of a psurface boundary onto a string, a conic or a pcurve
// target between two corners.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/surface_eval.h"
#include "math/bspline_basis.h"
#include "repair/fixups/psurface_edge_refit.h"
#include "repair/fixups/psurface_point_massage.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"

namespace psurface_edge_refit_tests {

// The knots hold each end value as often as the degree, which makes points + degree - 1 of them: 4
// + 3 - 1 = 6 for a cubic with four points. The origin is zero, so the points are in model space.
// The caller frees the curve.
gco_pcurve* make_curve(int degree, const std::vector<std::array<double, 4>>& points, const std::vector<double>& knots) {
    std::vector<double> xyzw;
    for (const auto& p : points) xyzw.insert(xyzw.end(), {p[0], p[1], p[2], p[3]});
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, degree, static_cast<int>(points.size()), xyzw.data(), knots.data(), origin, 0,
                         nullptr, 0, 0, 0, 0, 0);
}

// The first row of the psurface, model space with weights.
std::vector<double> first_row(const gco_psurface* s) {
    // The origin is added to x, y and z only; the weight is taken as it stands. The tests use the
    // result twice, as the boundary handed to the refit and as the state a refusal must leave.
    std::vector<double> out;
    for (int c = 0; c < s->ncols; ++c) {
        const double* P = s->rows[0] + 4 * c;
        out.insert(out.end(), {P[0] + s->origin[0], P[1] + s->origin[1], P[2] + s->origin[2], P[3]});
    }
    return out;
}

// The block owns the psurface and is freed in TearDown. The targets are made outside the block, so
// each test frees its own, in the type it has after the refit.
class EdgeRefit : public ::testing::Test {
protected:
    void TearDown() override { free_gco_block(&block_); }
    gco_psurface* surface() { return object<gco_psurface>(block_, id_); }
    GapPoint at(double u, double v) {
        const double uv[2] = {u, v};
        double P[3] = {0, 0, 0};
        EXPECT_EQ(eval_gco_surface(block_.gco_data, id_, 1, uv, P), 0);
        return {P[0], P[1], P[2]};
    }
    gco_block block_ = make_test_block(16);
    int32_t id_ = -1;
};

TEST_F(EdgeRefit, AStringInTheWrongOrderIsRefused) {
    id_ = append_gap_psurface(&block_, 2, 1, 3, 2, {{0, 0, 0.1}, {1, 0, 0.2}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    gco_string* line = make_line_string({0, 0, 0}, {2, 0, 0});
    const std::vector<double> before = first_row(surface());
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
    // The line runs from a to b, which is order 1. With -1 its ends meet the wrong corners, and
    // the row must come back unchanged.
    EXPECT_EQ(fix_psurf_edge_string(surface(), 3, line, -1, 0.01, a, b, 3, before.data()), -1);
    EXPECT_EQ(first_row(surface()), before);
    // Corners off the line are refused too.
    const double off[3] = {2, 0.01, 0};
    EXPECT_EQ(fix_psurf_edge_string(surface(), 3, line, 1, 0.01, a, off, 3, before.data()), -1);
    EXPECT_EQ(first_row(surface()), before);
    free_string(&line);
}

TEST_F(EdgeRefit, AStringTakesTheBoundaryOntoTheCornerLine) {
    id_ = append_gap_psurface(&block_, 2, 1, 3, 2, {{0, 0, 0.1}, {1, 0.1, 0.2}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    // The string overshoots the corners along the line and lies 0.0005 off
    // it: within the corner fit, beyond the gap tolerance 0.0001.
    gco_string* line = make_line_string({-1, 0, 0.0005}, {3, 0, 0.0005});
    const std::vector<double> before = first_row(surface());
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
    // The boundary starts with bumps of up to 0.2 in z and 0.1 in y, far more than the tolerance;
    // they are replaced, not merely corrected.
    ASSERT_EQ(fix_psurf_edge_string(surface(), 3, line, 1, 0.0001, a, b, 3, before.data()), 0);
    for (int i = 0; i <= 20; ++i) {
        const GapPoint P = at(i / 20.0, 0);
        // The limit is rounding error and not the gap tolerance, because the boundary is placed on
        // the corner line itself, not on the string 0.0005 away.
        EXPECT_NEAR(P[1], 0.0, 1e-15);
        EXPECT_NEAR(P[2], 0.0, 1e-15);
    }
    // The string was moved onto the corner line.
    EXPECT_NEAR(line->sections[0].points[2], 0.0, 1e-15);
    // String points take three numbers each: index 2 and 5 are the z of the two points, index 0
    // the x of the first. The string keeps its overshoot to x = -1 and only loses its offset.
    EXPECT_NEAR(line->sections[0].points[5], 0.0, 1e-15);
    EXPECT_NEAR(line->sections[0].points[0], -1.0, 1e-15);
    free_string(&line);
}

TEST_F(EdgeRefit, AQuadraticBoundaryGetsTheExactRationalArc) {
    const double r = 2.0, ta = 0.2, tb = 1.4;
    const GapPoint A{r * std::cos(ta), r * std::sin(ta), 0}, B{r * std::cos(tb), r * std::sin(tb), 0};
    // The first row has its ends lifted by 0.05 and -0.05 off the arc's plane, so the refit must
    // set the end points as well as the middle one.
    id_ = append_gap_psurface(&block_, 2, 1, 3, 2,
                              {{A[0], A[1], 0.05}, {1.5, 1.5, 0}, {B[0], B[1], -0.05}, {A[0], A[1], 1}, {1.5, 1.5, 1},
                               {B[0], B[1], 1}});
    // The arc runs from angle 0 to 3 and the corners sit at 0.2 and 1.4, so only the part between
    // the corners may be taken over.
    void* target = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, r, 0, 3);
    int32_t type = GCO_CONIC;
    const std::vector<double> before = first_row(surface());
    // Three points of degree 2 have 3 + 2 - 1 = 4 knots, all of them end knots.
    const double knots[4] = {0, 0, 1, 1};
    // Target and type are passed by address because the refit may replace the conic by a pcurve,
    // as it does for the cubic boundary further down.
    ASSERT_EQ(fix_psurf_edge_conic(block_.gco_data, surface(), 3, &target, &type, 1, 1e-4, A.data(), B.data(), 3, 2,
                                   knots, before.data()),
              0);
    // The corners lie on the arc: no end moved, the conic stays the target.
    EXPECT_EQ(type, GCO_CONIC);
    const gco_psurface* s = surface();
    EXPECT_DOUBLE_EQ(s->rows[0][3], 1.0);
    // A quadratic arc carries the cosine of half its sweep as middle weight: the sweep is 1.2, so
    // the weight is cos 0.6, about 0.825. Index 4 + 3 is the weight of the second point.
    EXPECT_NEAR(s->rows[0][4 + 3], std::cos(0.5 * (tb - ta)), 1e-15);
    EXPECT_DOUBLE_EQ(s->rows[0][8 + 3], 1.0);
    for (int i = 0; i <= 50; ++i) {
        const GapPoint P = at(i / 50.0, 0);
        // The rational form is the circle itself, so the radius holds to 1e-12 although the
        // tolerance passed in is 1e-4.
        EXPECT_NEAR(std::hypot(P[0], P[1]), r, 1e-12) << i;
        EXPECT_NEAR(P[2], 0.0, 1e-14);
    }
    gco_conic* c = static_cast<gco_conic*>(target);
    free_conic(&c);
}

TEST_F(EdgeRefit, AnArcOfHalfATurnHasNoQuadraticBoundary) {
    const GapPoint A{2, 0, 0}, B{-2, 0, 0};
    // From angle 0 to pi the tangents at the two corners are parallel and never meet, so there is
    // no finite middle point; its weight would be cos(pi / 2) = 0.
    id_ = append_gap_psurface(&block_, 2, 1, 3, 2, {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {2, 0, 1}, {0, 2, 1}, {-2, 0, 1}});
    void* target = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 0, 4);
    int32_t type = GCO_CONIC;
    const std::vector<double> before = first_row(surface());
    const double knots[4] = {0, 0, 1, 1};
    EXPECT_EQ(fix_psurf_edge_conic(block_.gco_data, surface(), 3, &target, &type, 1, 1e-4, A.data(), B.data(), 3, 2,
                                   knots, before.data()),
              -1);
    // The refusal must leave the row as it was, with no corner already written.
    EXPECT_EQ(first_row(surface()), before);
    gco_conic* c = static_cast<gco_conic*>(target);
    free_conic(&c);
}

TEST_F(EdgeRefit, ACubicBoundaryFollowsTheConicsPcurve) {
    const double r = 2.0, ta = 0.2, tb = 1.4;
    const GapPoint A{r * std::cos(ta), r * std::sin(ta), 0}, B{r * std::cos(tb), r * std::sin(tb), 0};
    id_ = append_gap_psurface(&block_, 3, 1, 4, 2,
                              {{A[0], A[1], 0}, {1.9, 1.0, 0}, {1.0, 1.9, 0}, {B[0], B[1], 0}, {A[0], A[1], 1},
                               {1.9, 1.0, 1}, {1.0, 1.9, 1}, {B[0], B[1], 1}});
    void* target = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, r, ta, tb);
    int32_t type = GCO_CONIC;
    const std::vector<double> before = first_row(surface());
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const double tol = 1e-4;
    // Here the boundary has four points of degree 3, and the conic is first turned into a pcurve
    // that the boundary then follows.
    ASSERT_EQ(fix_psurf_edge_conic(block_.gco_data, surface(), 3, &target, &type, 1, tol, A.data(), B.data(), 4, 3,
                                   knots, before.data()),
              0);
    // The conic behind target has been exchanged together with its type. From here on target must
    // be read and freed as a pcurve; the cast to a conic would be wrong.
    EXPECT_EQ(type, GCO_PCURVE);
    for (int i = 0; i <= 50; ++i) {
        const GapPoint P = at(i / 50.0, 0);
        // Only the tolerance is asked for here, not the 1e-12 of a boundary that carries the arc
        // exactly.
        EXPECT_NEAR(std::hypot(P[0], P[1]), r, tol) << i;
    }
    gco_pcurve* p = static_cast<gco_pcurve*>(target);
    free_pcurve(&p);
}

TEST_F(EdgeRefit, ACubicBoundaryGetsTheRaisedArcWhenTheConicHasNoPcurve) {
    // An arc running on past a full turn has no exact pcurve: the cubic
    // boundary of five points takes the quadratic arc between the corners
    // raised to degree 3, with the boundary's knot 0.5 inserted.
    const double r = 2.0, ta = 0.2, tb = 1.4;
    const GapPoint A{r * std::cos(ta), r * std::sin(ta), 0}, B{r * std::cos(tb), r * std::sin(tb), 0};
    id_ = append_gap_psurface(&block_, 3, 1, 5, 2,
                              {{A[0], A[1], 0}, {1.9, 0.8, 0}, {1.5, 1.5, 0}, {0.8, 1.9, 0}, {B[0], B[1], 0},
                               {A[0], A[1], 1}, {1.9, 0.8, 1}, {1.5, 1.5, 1}, {0.8, 1.9, 1}, {B[0], B[1], 1}});
    void* target = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, r, 0, 7.0);
    int32_t type = GCO_CONIC;
    const std::vector<double> before = first_row(surface());
    // Five points of degree 3 have 5 + 3 - 1 = 7 knots, which leaves one interior knot at 0.5.
    const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    ASSERT_EQ(fix_psurf_edge_conic(block_.gco_data, surface(), 3, &target, &type, 1, 1e-4, A.data(), B.data(), 5, 3,
                                   knots, before.data()),
              0);
    EXPECT_EQ(type, GCO_CONIC);
    // The psurface was built without weights, so taking over the arc must also mark it as
    // rational.
    EXPECT_GT(surface()->rational, 0);
    const gco_psurface* s = surface();
    EXPECT_EQ(s->ncols, 5);
    // The raised arc's weights 1, (1 + 2c) / 3, (1 + 2c) / 3, 1 with the
    // knot 0.5 in the middle span: the middle weight is their mean.
    const double c = std::cos(0.5 * (tb - ta)), w1 = (1 + 2 * c) / 3;
    EXPECT_NEAR(s->rows[0][3], 1.0, 1e-15);
    EXPECT_NEAR(s->rows[0][4 + 3], 0.5 * (1 + w1), 1e-15);
    EXPECT_NEAR(s->rows[0][8 + 3], w1, 1e-15);
    for (int i = 0; i <= 50; ++i) {
        const GapPoint P = at(i / 50.0, 0);
        EXPECT_NEAR(std::hypot(P[0], P[1]), r, 1e-12) << i;
    }
    gco_conic* k = static_cast<gco_conic*>(target);
    free_conic(&k);
}

TEST(BoundaryKnots, InsertionKeepsTheRaisedArc) {
    // A homogeneous cubic on [0, 1] gets the knots 0.25, 0.5, 0.5 of a
    // six-point boundary; the curve keeps its points.
    std::vector<double> h = {2, 0, 0, 1, 2, 1, 0, 0.8, 1, 2, 0, 0.8, 0, 2, 0, 1};
    // The insertion works in place. The four points fill the first 16 numbers, and the array needs
    // room for the seven points it ends with.
    h.resize(4 * 7);
    std::vector<double> bk = {0, 0, 0, 1, 1, 1}, k = bk;
    bk.resize(8);
    const double boundary[9] = {0, 0, 0, 0.25, 0.5, 0.5, 1, 1, 1};
    auto point = [](const double* pts, int32_t count, const double* knots, double t, double out[3]) {
        // At any parameter a cubic has four basis functions that can be nonzero; first is the
        // index of the point the first of them belongs to.
        double basis[4];
        int32_t first = 0;
        ASSERT_EQ(bspline_basis_values(count + 2, 3, knots, t, 0, basis, &first), 0);
        double W = 0;
        out[0] = out[1] = out[2] = 0;
        for (int j = 0; j < 4; ++j) {
            // The points are homogeneous, with x, y, z already multiplied by the weight: (2, 1, 0,
            // 0.8) stands for (2.5, 1.25, 0). They are summed as they are and divided by the
            // summed weight once at the end.
            for (int q = 0; q < 3; ++q) out[q] += basis[j] * pts[4 * (first + j) + q];
            W += basis[j] * pts[4 * (first + j) + 3];
        }
        for (int q = 0; q < 3; ++q) out[q] /= W;
    };
    std::vector<double> ref(300);
    // The reference has to be taken now, from the four points and the old knots, since the
    // insertion overwrites h.
    for (int i = 0; i < 100; ++i) point(h.data(), 4, k.data(), i / 99.0, &ref[3 * i]);
    // The count goes in as the number of points present and comes back as the number after
    // insertion, 4 + 3 = 7.
    int32_t count = 4;
    ASSERT_EQ(insert_boundary_knots(3, 7, h.data(), &count, bk.data(), boundary), 0);
    EXPECT_EQ(count, 7);
    for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(bk[i], boundary[i]) << i;
    for (int i = 0; i < 100; ++i) {
        double P[3];
        point(h.data(), 7, bk.data(), i / 99.0, P);
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(P[q], ref[3 * i + q], 1e-12 * 2);
    }
}

TEST_F(EdgeRefit, AMatchingPcurveIsCopiedPointForPointAgainstItsDirection) {
    id_ = append_gap_psurface(&block_, 3, 1, 4, 2,
                              {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
    // Runs from b to a, knots 10..14 (proportional to 0..1), ends 0.0005 off.
    gco_pcurve* target = make_curve(3, {{3.0005, 0, 0, 1}, {2, 0, 0.5, 1}, {1, 0, 0.3, 1}, {0, 0.0005, 0, 1}},
                                    {10, 10, 10, 14, 14, 14});
    const std::vector<double> before = first_row(surface());
    const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, knots[6] = {0, 0, 0, 1, 1, 1};
    // The order -1 says that the target runs from b to a, so its points are taken from last to
    // first.
    ASSERT_EQ(fix_psurf_edge_pcurve(block_.gco_data, surface(), 3, &target, -1, 1e-4, a, b, 4, 3, knots,
                                    before.data()),
              0);
    const std::vector<double> row = first_row(surface());
    // The target's third point (1, 0, 0.3) becomes the boundary's second. The ends are the corners
    // a and b, not the target's own 3.0005 and 0.0005, and the exact comparison shows that the
    // inner points are copied, not fitted.
    const std::vector<double> expect = {0, 0, 0, 1, 1, 0, 0.3, 1, 2, 0, 0.5, 1, 3, 0, 0, 1};
    EXPECT_EQ(row, expect);
    free_pcurve(&target);
}

TEST_F(EdgeRefit, APcurveWithOtherKnotsIsMassagedInstead) {
    id_ = append_gap_psurface(&block_, 3, 1, 5, 2,
                              {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0},
                               {3, 1, 0}, {4, 1, 0}});
    // Same count and degree, interior knot at 0.2 of the range instead of
    // 0.5: not a copy of the boundary's curve.
    gco_pcurve* target = make_curve(3, {{0, 0, 0, 1}, {1, 0, 0.2, 1}, {2, 0, 0.3, 1}, {3, 0, 0.2, 1}, {4, 0, 0, 1}},
                                    {0, 0, 0, 0.4, 2, 2, 2});
    const std::vector<double> before = first_row(surface());
    // The interior knot 1 lies at half of the range 0 to 2, the target's 0.4 at a fifth, so equal
    // point numbers do not mean equal parameters and a copy would change the curve.
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, knots[7] = {0, 0, 0, 1, 2, 2, 2};
    const double tol = 1e-4;
    ASSERT_EQ(fix_psurf_edge_pcurve(block_.gco_data, surface(), 3, &target, 1, tol, a, b, 5, 3, knots,
                                    before.data()),
              0);
    for (int i = 0; i <= 60; ++i) {
        const GapPoint P = at(i / 60.0, 0);
        double foot[3], t = 0, dist = 0;
        // The closest point is used and not the point at the same parameter, because the two
        // curves have different knots and run at different speeds.
        ASSERT_EQ(pcurve_closest_param(target, P.data(), foot, &t, &dist), 0);
        EXPECT_LE(dist, tol) << i;
    }
    free_pcurve(&target);
}

TEST_F(EdgeRefit, ALinkedTargetIsMassagedAndReplacedByTheNewBoundary) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    id_ = append_gap_psurface(&block_, 3, 1, 4, 2,
                              {{0, 0, 0.01}, {1, 0, -0.01}, {2, 0, 0.02}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0},
                               {3, 1, 0}});
    // The rebuilt target has the boundary's count, degree and knots, but its
    // link sends it to the massage all the same.
    gco_pcurve* target = make_curve(3, {{3, 0, 0, 1}, {2, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}}, {0, 0, 0, 1, 1, 1});
    // The link must be set before the refit, as it alone keeps this target from being copied like
    // the matching one above.
    set_pcurve_surface_link(target, plane);
    const std::vector<double> before = first_row(surface());
    const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, knots[6] = {0, 0, 0, 1, 1, 1};
    // Kept only to compare addresses. The refit replaces the curve, so old must not be read
    // through afterwards.
    const gco_pcurve* old = target;
    ASSERT_EQ(fix_psurf_edge_pcurve(block_.gco_data, surface(), 3, &target, -1, 1e-4, a, b, 4, 3, knots,
                                    before.data()),
              0);
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target, old);
    // The new target carries no link; -1 means no surface.
    EXPECT_EQ(pcurve_linked_surface(target), -1);
    // The new target is the boundary, running from b to a.
    const double params[2] = {0, 1};
    double ends[6];
    ASSERT_EQ(eval_pcurve(target, 2, params, 1, ends), 0);
    // Parameter 0 gives x = 3, the corner b, so the replacement keeps the direction of the old
    // target and the order -1 still holds for it. Index 3 is the x of the second point.
    EXPECT_NEAR(ends[0], 3, 1e-12);
    EXPECT_NEAR(ends[3], 0, 1e-12);
    // The row started with heights up to 0.02, so this checks that the psurface moved too and not
    // just the target.
    for (int i = 0; i <= 20; ++i) EXPECT_NEAR(at(i / 20.0, 0)[2], 0.0, 1e-4);
    free_pcurve(&target);
}

TEST_F(EdgeRefit, BoundaryKnotsOutOfFormAreRefused) {
    id_ = append_gap_psurface(&block_, 3, 1, 4, 2,
                              {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
    gco_pcurve* target = make_curve(3, {{0, 0, 0, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 0, 1}}, {0, 0, 0, 1, 1, 1});
    const std::vector<double> before = first_row(surface());
    const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0};
    // The first list does not repeat its end values three times, as a cubic boundary needs; the
    // second falls from 1 to 0.5 inside.
    const double open[6] = {0, 0.1, 0.2, 0.8, 0.9, 1}, falling[6] = {0, 0, 0, 1, 0.5, 1};
    EXPECT_EQ(fix_psurf_edge_pcurve(block_.gco_data, surface(), 3, &target, 1, 1e-4, a, b, 4, 3, open,
                                    before.data()),
              -1);
    EXPECT_EQ(fix_psurf_edge_pcurve(block_.gco_data, surface(), 3, &target, 1, 1e-4, a, b, 4, 3, falling,
                                    before.data()),
              -1);
    std::vector<double> bad = before;
    // Four numbers per point put the weight of the second one at index 7.
    bad[7] = -1.0;   // a weight below 0
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(fix_psurf_edge_pcurve(block_.gco_data, surface(), 3, &target, 1, 1e-4, a, b, 4, 3, knots, bad.data()),
              -1);
    // A count that is not the boundary's.
    EXPECT_EQ(fix_psurf_edge_pcurve(block_.gco_data, surface(), 1, &target, 1, 1e-4, a, b, 4, 3, knots,
                                    before.data()),
              -1);
    // One comparison at the end covers all the refusals, since a write by any of them would still
    // show.
    EXPECT_EQ(first_row(surface()), before);
    free_pcurve(&target);
}

}  // namespace psurface_edge_refit_tests
