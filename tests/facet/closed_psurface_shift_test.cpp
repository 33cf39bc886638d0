// Giving a closed psurface one more period so that the face on it lies inside
// its range: the 90 % rule in both directions, faces inside the range or
// ending on it left alone, an open surface left alone, and faces without
// curves or with NaN curves left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/face_test_support.h"
#include "facet/grid_line_distribution.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_eval.h"

namespace {

using curve_test::TestBlock;
using face_test::face_with;

// A degree-1 NURBS band of 5 x 2 points: the rows run round the unit square
// (first point = last) at z = 0 and z = 1, u knots 0 .. 4, v knots 0 and 1.
// With closed_in_v the roles swap: the columns run round the square.
gco_psurface* square_band(bool closed, bool closed_in_v = false) {
    const double ring[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    std::vector<double> net;
    if (!closed_in_v) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c) {
                const double x = closed ? ring[c][0] : c, y = closed ? ring[c][1] : 0.0;
                net.insert(net.end(), {x, y, static_cast<double>(r), 1.0});
            }
        const double uk[5] = {0, 1, 2, 3, 4}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
        return create_psurface(802, 1, 1, 5, 2, net.data(), 0.0, uk, vk, zero, 0, 0, 0, closed ? 1 : 0, 0, 0, 0);
    }
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c) net.insert(net.end(), {ring[r][0], ring[r][1], static_cast<double>(c), 1.0});
    const double uk[2] = {0, 1}, vk[5] = {0, 1, 2, 3, 4}, zero[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, 2, 5, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 0, 1, 0, 0);
}

// Slot 0 the surface, slot 1 a face on it with one loop of two (u, v) lines
// from (a, 0.2) to (b, 0.8) and back (u and v swapped with in_v).
gco_face* face_between(TestBlock& b, gco_psurface* s, double a, double c, bool in_v = false) {
    b.put(0, GCO_PSURFACE, s);
    b.put(1, GCO_FACE, face_with(0, {{{0, 1}, {0, 1}}}));
    gco_face* f = static_cast<gco_face*>(b[1].entity);
    if (in_v) {
        create_uv_line(0.2, a, 0.8, c, &f->curvelist[0]);
        create_uv_line(0.8, c, 0.2, a, &f->curvelist[1]);
    } else {
        create_uv_line(a, 0.2, c, 0.8, &f->curvelist[0]);
        create_uv_line(c, 0.8, a, 0.2, &f->curvelist[1]);
    }
    return f;
}

}  // namespace

// The face's u bounds against the range 0 .. 4 (period 4): the first and last
// knot after the call, in u and (the same table) in v.
TEST(ClosedPsurfacePeriod, NinetyPercentRuleBothWays) {
    struct Case {
        double a, b, first_knot, last_knot;
    };
    const Case cases[] = {
        {3.5, 4.5, 0.0, 8.0},         // past the upper end, a quarter of the period: forward
        {-0.5, 0.5, -4.0, 4.0},       // past the lower end: backward
        {0.3, 4.1, 0.0, 4.0},         // past the end but 95 % of the period: left
        {-0.5, 3.0, -4.0, 4.0},       // 87.5 % of the period: backward
        {-0.5, 3.2, 0.0, 4.0},        // 92.5 %: left
        {1.0, 3.0, 0.0, 4.0},         // inside
        {2.0, 4.0 + 1e-9, 0.0, 4.0},  // ends on the upper end (round-off): left
    };
    for (bool in_v : {false, true}) {
        for (const Case& k : cases) {
            TestBlock b(2);
            gco_psurface* s = square_band(true, in_v);
            face_between(b, s, k.a, k.b, in_v);
            double before[3], after[3];
            const double uv_mid[2] = {in_v ? 0.5 : 0.5 * (k.a + k.b), in_v ? 0.5 * (k.a + k.b) : 0.5};
            ASSERT_EQ(eval_gco_surface(b.slots(), 0, 1, uv_mid, before), 0);
            EXPECT_EQ(extend_closed_psurface_period(b.slots(), 1), 0);
            const double* knots = in_v ? s->vknots : s->uknots;
            const int n = in_v ? s->nrows : s->ncols;
            EXPECT_EQ(n, k.last_knot - k.first_knot == 8.0 ? 9 : 5);
            EXPECT_DOUBLE_EQ(knots[0], k.first_knot) << k.a << " " << k.b << " in v " << in_v;
            EXPECT_DOUBLE_EQ(knots[n - 1], k.last_knot);
            // The surface itself is unchanged: its points keep their places
            // (a closed direction repeats by whole periods).
            ASSERT_EQ(eval_gco_surface(b.slots(), 0, 1, uv_mid, after), 0);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-12);
        }
    }
}

// An open band with a face past its upper end, a face without curves, a face
// whose curves hold NaN and a face id naming the surface: nothing moves.
TEST(ClosedPsurfacePeriod, OpenSurfaceAndBadFacesLeftAlone) {
    {
        TestBlock b(2);
        gco_psurface* s = square_band(false);
        face_between(b, s, 3.5, 4.5);
        EXPECT_EQ(extend_closed_psurface_period(b.slots(), 1), 0);
        EXPECT_EQ(s->uknots[0], 0.0);
    }
    {
        TestBlock b(2);
        gco_psurface* s = square_band(true);
        b.put(0, GCO_PSURFACE, s);
        b.put(1, GCO_FACE, face_with(0, {{{0, 1}}}));
        EXPECT_EQ(extend_closed_psurface_period(b.slots(), 1), 0);
        EXPECT_EQ(extend_closed_psurface_period(b.slots(), 0), 0);
        EXPECT_EQ(extend_closed_psurface_period(b.slots(), -1), 0);
        EXPECT_EQ(s->uknots[0], 0.0);
    }
    {
        TestBlock b(2);
        gco_psurface* s = square_band(true);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        face_between(b, s, nan, 4.5);
        EXPECT_EQ(extend_closed_psurface_period(b.slots(), 1), 0);
        EXPECT_EQ(s->uknots[0], 0.0);
    }
}
