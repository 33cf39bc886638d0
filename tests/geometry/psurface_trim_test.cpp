// Psurface trimming. Trimmed surfaces are checked against the surface before
// the trim at dense samples (both directions, both variants, rational and
// polynomial, inside and beyond the knot range, Bezier and B-spline forms);
// the hand cases pin down the thresholds at 1e-8 and 1e-7 of the range, the
// cut at a nearby knot, the pole limit, the caches and the failures.
#include "geometry/psurface_trim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gco/gco_memory.h"
#include "gco/gco_test_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// The trimmed surface at (u - du, v - dv) equals the original at (u, v) over
// [u0, u1] x [v0, v1]. Bezier forms take a map instead (see below).
void expect_same_trimmed_surface(const gco_psurface* original, const gco_psurface* trimmed, double u0, double u1, double v0,
                       double v1, double du, double dv, double tol = 1e-11) {
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double u = u0 + (u1 - u0) * i / 16.0, v = v0 + (v1 - v0) * j / 8.0;
            const double a[2] = {u, v}, b[2] = {u - du, v - dv};
            double pa[3], pb[3];
            ASSERT_EQ(eval_psurface_points(original, 1, a, pa), 0) << u << " " << v;
            ASSERT_EQ(eval_psurface_points(trimmed, 1, b, pb), 0) << u << " " << v;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(pa[k], pb[k], tol) << u << " " << v;
        }
}

std::vector<double> uknots_of(const gco_psurface* s) {
    return std::vector<double>(s->uknots, s->uknots + s->ncols + s->udegree - 1);
}

knot_line_cache* empty_cache() { return static_cast<knot_line_cache*>(gco_calloc(1, sizeof(knot_line_cache))); }

}  // namespace

TEST(PsurfaceTrim, TrimmedSurfacesKeepTheirShape) {
    for (bool rational : {false, true}) {
        for (bool along_u : {true, false}) {
            for (bool clamped : {true, false}) {
                SCOPED_TRACE(testing::Message() << rational << along_u << clamped);
                gco_psurface* original = random_psurface(3, 2, 8, 6, rational, 50, 0, 4, 1, 3);
                gco_psurface* s = copy_psurface(&original);
                const double a = along_u ? 0.7 : 1.3, b = along_u ? 3.1 : 2.6;
                int status;
                if (along_u) {
                    status = clamped ? trim_psurface_in_u(s, a, b) : trim_psurface_in_u_unclamped(s, a, b);
                } else {
                    status = clamped ? trim_psurface_in_v(s, a, b) : trim_psurface_in_v_unclamped(s, a, b);
                }
                ASSERT_EQ(status, 0);
                const double shift = clamped ? 0.0 : a;
                if (along_u) {
                    EXPECT_LT(s->ncols, 8 + 3);
                    EXPECT_EQ(s->uknots[0], clamped ? a : 0.0);
                    EXPECT_NEAR(s->uknots[s->ncols + 1], b - shift, 1e-15);
                    expect_same_trimmed_surface(original, s, a, b, 1, 3, shift, 0);
                } else {
                    EXPECT_EQ(s->vknots[0], clamped ? a : 0.0);
                    expect_same_trimmed_surface(original, s, 0, 4, a, b, 0, shift);
                }
                // The net is packed: a copy (which reads the block) has the same shape.
                gco_psurface* copy = copy_psurface(&s);
                expect_same_trimmed_surface(s, copy, 0, 0, 0, 0, 0, 0, 0.0);
                free_psurface(&copy);
                free_psurface(&s);
                free_psurface(&original);
            }
        }
    }
}

TEST(PsurfaceTrim, ThresholdsAtTheEnds) {
    gco_psurface* s = random_psurface(3, 3, 6, 5, false, 3, 0, 1, 0, 1);
    std::vector<double> net(s->rows[0], s->rows[0] + 4 * 30);
    // Within 1e-8 of both ends: nothing at all changes.
    s->knot_lines = empty_cache();
    s->uclosed = 1;
    EXPECT_EQ(trim_psurface_in_u(s, 0.9e-8, 1 - 0.9e-8), 0);
    EXPECT_NE(s->knot_lines, nullptr);
    EXPECT_EQ(s->uclosed, 1);
    // Between 1e-8 and 1e-7: no cut, but the caches go.
    int32_t cu, cv;
    double range[4];
    get_psurface_degenerate_sides_1e6(s, &cu, &cv, range);
    ASSERT_NE(s->degenerate_sides, 0);
    EXPECT_EQ(trim_psurface_in_u(s, 0.5e-7, 1.0), 0);
    EXPECT_EQ(s->knot_lines, nullptr);
    EXPECT_EQ(s->uclosed, 0);
    EXPECT_EQ(s->degenerate_sides, 0);
    EXPECT_EQ(s->ncols, 6);
    EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 4 * 30), net);
    // Reversed or too short requests fail and change nothing.
    EXPECT_EQ(trim_psurface_in_u(s, 0.6, 0.4), -1);
    EXPECT_EQ(trim_psurface_in_u(s, 0.5, 0.5 + 0.9e-4), -1);
    EXPECT_EQ(trim_psurface_in_v_unclamped(s, 0.5, 0.5 + 0.9e-4), -1);
    EXPECT_EQ(s->ncols, 6);
    EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 4 * 30), net);
    free_psurface(&s);
}

TEST(PsurfaceTrim, CutNearAKnotMovesTheEndByAFirstOrderStep) {
    gco_psurface* original = random_psurface(3, 2, 7, 4, false, 8, 0, 1, 0, 1);
    const double knot = original->uknots[4];   // an interior knot
    const double requested = knot + 0.5e-7;
    gco_psurface* s = copy_psurface(&original);
    ASSERT_EQ(trim_psurface_in_u(s, 0.0, requested), 0);
    // Cut at the knot: the end knots carry the requested value.
    std::vector<double> k = uknots_of(s);
    ASSERT_EQ(k.size(), static_cast<size_t>(s->ncols + 2));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(k[k.size() - 1 - i], requested);
    EXPECT_EQ(k[k.size() - 4], original->uknots[3]);
    // First order: the end curve lands on the requested value up to t^2, and
    // the last span, stretched by t, stays within a few t of its old points.
    expect_same_trimmed_surface(original, s, requested, requested, 0, 1, 0, 0, 1e-12);
    expect_same_trimmed_surface(original, s, 0, requested, 0, 1, 0, 0, 1e-6);
    free_psurface(&s);
    free_psurface(&original);
}

TEST(PsurfaceTrim, ValuesBeyondTheRangeLengthenTheSurface) {
    for (bool rational : {false, true}) {
        gco_psurface* original = random_psurface(3, 2, 6, 4, rational, 9, 0, 1, 0, 1);
        gco_psurface* s = copy_psurface(&original);
        // (Far out, a rational net's weights would change sign: kept closer.)
        const double a = rational ? -0.05 : -0.3, b = rational ? 1.05 : 1.2;
        ASSERT_EQ(trim_psurface_in_u(s, a, b), 0);
        EXPECT_EQ(s->uknots[0], a);
        // The original evaluated beyond its range extrapolates its end spans.
        expect_same_trimmed_surface(original, s, a, b, 0, 1, 0, 0, 1e-9);
        free_psurface(&s);
        free_psurface(&original);
    }
    // The clamped routine never lengthens past a pole; the unclamped one does.
    gco_psurface* fan = random_psurface(2, 2, 5, 4, false, 10, 0, 1, 0, 1);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k) fan->rows[r][k] = 1.0;   // column 0 collapses
    gco_psurface* copy = copy_psurface(&fan);
    ASSERT_EQ(trim_psurface_in_u(fan, -0.5, 1.0), 0);
    EXPECT_EQ(fan->ncols, 5);   // start held at u_min: nothing cut
    EXPECT_EQ(fan->uknots[0], 0.0);
    ASSERT_EQ(trim_psurface_in_u_unclamped(copy, -0.5, 1.0), 0);
    EXPECT_EQ(copy->uknots[0], 0.0);
    EXPECT_NEAR(copy->uknots[copy->ncols], 1.5, 1e-15);
    free_psurface(&fan);
    free_psurface(&copy);
}

TEST(PsurfaceTrim, ImpliedKnotForms) {
    // A Bezier patch cut anywhere stays a Bezier patch of the kept part.
    gco_psurface* n = random_psurface(3, 2, 4, 3, true, 12);
    gco_psurface* z = create_psurface(801, 3, 2, 4, 3, n->rows[0], 0.0);
    z->rational = 1;
    gco_psurface* original = copy_psurface(&z);
    original->rational = 1;   // copies of the implied-knot forms keep no flags
    ASSERT_EQ(trim_psurface_in_v(z, 0.25, 0.75), 0);
    EXPECT_EQ(z->type, 'z');
    EXPECT_EQ(z->nrows, 3);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double u = i / 8.0, t = j / 8.0;
            const double a[2] = {u, 0.25 + 0.5 * t}, b[2] = {u, t};
            double pa[3], pb[3];
            ASSERT_EQ(eval_psurface_points(original, 1, a, pa), 0);
            ASSERT_EQ(eval_psurface_points(z, 1, b, pb), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(pa[k], pb[k], 1e-12);
        }
    free_psurface(&z);
    free_psurface(&original);
    free_psurface(&n);

    // A B-spline of several spans cut between its knots turns into form 'n'
    // with the cut knots, and keeps its shape.
    n = random_psurface(2, 2, 6, 4, false, 13);
    gco_psurface* s = create_psurface(800, 2, 2, 6, 4, n->rows[0], 0.0);
    original = copy_psurface(&s);
    ASSERT_EQ(trim_psurface_in_u(s, 0.5, 3.5), 0);
    EXPECT_EQ(s->type, 'n');
    ASSERT_NE(s->uknots, nullptr);
    ASSERT_NE(s->vknots, nullptr);
    EXPECT_EQ(std::vector<double>(s->vknots, s->vknots + 5), (std::vector<double>{0, 0, 1, 2, 2}));
    expect_same_trimmed_surface(original, s, 0.5, 3.5, 0, 2, 0, 0);
    free_psurface(&s);
    free_psurface(&original);
    free_psurface(&n);
}

TEST(PsurfaceTrim, NetInsertionKeepsTheShape) {
    for (bool rational : {false, true}) {
        gco_psurface* s = random_psurface(3, 2, 6, 4, rational, 14, 0, 1, 0, 1);
        // Working arrays with room for three more columns, then rows.
        std::vector<double> net, w;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c) {
                net.insert(net.end(), s->rows[r] + 4 * c, s->rows[r] + 4 * c + 3);
                w.push_back(s->rows[r][4 * c + 3]);
            }
        net.resize(3 * 9 * 7);
        w.resize(9 * 7);
        std::vector<double> uk(s->uknots, s->uknots + 8), vk(s->vknots, s->vknots + 5);
        uk.resize(11);
        vk.resize(8);
        int32_t nc = 6, nr = 4;
        ASSERT_EQ(net_knot_insert_u(net.data(), &nc, nr, 3, uk.data(), rational, w.data(), 0.37, 2), 0);
        ASSERT_EQ(nc, 8);
        ASSERT_EQ(net_knot_insert_v(net.data(), nc, &nr, 2, vk.data(), rational, w.data(), 0.61, 1), 0);
        ASSERT_EQ(nr, 5);
        std::vector<double> full;
        for (int i = 0; i < nc * nr; ++i) full.insert(full.end(), {net[3 * i], net[3 * i + 1], net[3 * i + 2], w[i]});
        const double origin[3] = {0, 0, 0};
        gco_psurface* t = create_psurface(802, 3, 2, nc, nr, full.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                                          rational, 0, 0, 0, 0);
        expect_same_trimmed_surface(s, t, 0, 1, 0, 1, 0, 0, 1e-12);
        free_psurface(&t);
        free_psurface(&s);
    }
    // A rational net with a weight that is not positive is refused.
    std::vector<double> net(3 * 4 * 3, 0.0), w(4 * 3, 1.0), uk = {0, 0, 1, 1, 1, 1, 1};
    w[5] = 0.0;
    int32_t nc = 3;
    EXPECT_EQ(net_knot_insert_u(net.data(), &nc, 2, 2, uk.data(), 1, w.data(), 0.5, 1), -1);
    EXPECT_EQ(nc, 3);
}

TEST(PsurfaceTrim, FailedCutReportsAndKeepsTheSurface) {
    // Extrapolating a rational net far beyond its start drives a weight below
    // zero: the cut fails rather than divide by it.
    const double net[24] = {0, 0, 0, 0.05, 1, 0, 0, 20, 2, 0, 0, 1, 0, 1, 0, 0.05, 1, 1, 0, 20, 2, 1, 0, 1};
    const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
    gco_psurface* s = create_psurface(802, 2, 1, 3, 2, net, 0.0, uk, vk, origin, 0, 0, 1, 0, 0, 0, 0);
    {
        ProgressCapture capture;
        EXPECT_EQ(trim_psurface_in_u(s, -1.9, 1.0), -1);
        EXPECT_EQ(capture.text(), "Error in parametric trimming of surface\n");
    }
    EXPECT_EQ(s->ncols, 3);
    EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 24), std::vector<double>(net, net + 24));
    free_psurface(&s);
    EXPECT_EQ(trim_psurface_in_u(nullptr, 0, 1), -1);
}
