// Psurface iso curves: every curve is checked against the surface itself at
// dense samples (rational and polynomial, both directions, both variants and
// the relative flag); the hand cases pin down the boundary snap with weights,
// the origin of each variant, the weights of a rational blend, the flags that
// travel with the running direction and the failure messages. The curves made
// in place for a one-off use are the new curves field for field.
#include "geometry/psurface_iso_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// The curve at parameter t equals the surface at (value, t) (direction 1) or
// (t, value) (direction 2), over the curve's whole range.
void expect_traces(const gco_psurface* s, int direction, double value, const gco_pcurve* c, double tol = 1e-12) {
    // The knot array holds npoints + degree - 1 values, so its last index is npoints + degree - 2.
    // A curve of 5 points and degree 2 has 6 knots and ends at index 5.
    const double a = c->knots[0], b = c->knots[c->npoints + c->degree - 2];
    for (int i = 0; i <= 50; ++i) {
        const double t = a + (b - a) * i / 50.0;
        const double uv[2] = {direction == 1 ? value : t, direction == 1 ? t : value};
        double p[3], q[3];
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // still goes on to free its curve.
        ASSERT_EQ(eval_pcurve(c, 1, &t, 0, p), 0);
        ASSERT_EQ(eval_psurface_points(s, 1, uv, q), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], tol) << "t " << t << " direction " << direction;
    }
}

}  // namespace

TEST(PsurfaceIsoCurves, CurvesTraceTheSurface) {
    const double origin[3] = {5, -6, 7};
    for (bool rational : {false, true}) {
        // The net has 7 columns of degree 3 over u in [1, 3] and 5 rows of degree 2 over v in [-1,
        // 2]. Sizes, degrees and ranges all differ between the directions, so a mix-up of u and v
        // shows in the checks below.
        gco_psurface* s = random_psurface(3, 2, 7, 5, rational, 31, 1, 3, -1, 2, origin);
        Random rnd(1);
        for (int i = 0; i < 10; ++i) {
            for (int direction : {1, 2}) {
                const double value = direction == 1 ? rnd(1, 3) : rnd(-1, 2);
                gco_pcurve* c = nullptr;
                ASSERT_EQ(psurface_iso_curve(s, direction, value, 0, &c), 0);
                EXPECT_EQ(c->type, 'n');
                // A curve at fixed u runs in v, so it takes one point per row and the v degree; a
                // curve at fixed v takes one point per column and the u degree.
                EXPECT_EQ(c->npoints, direction == 1 ? 5 : 7);
                EXPECT_EQ(c->degree, direction == 1 ? 2 : 3);
                EXPECT_EQ(c->rational, rational ? 1 : 0);
                expect_traces(s, direction, value, c);
                for (int k = 0; k < 3; ++k) EXPECT_EQ(c->points[k], 0.0);   // rebased origin
                free_pcurve(&c);

                // The same through the relative flag.
                const double f = direction == 1 ? (value - 1) / 2 : (value + 1) / 3;
                // The relative value f runs from 0 to 1 over the range of the fixed direction: u =
                // 2.5 in [1, 3] gives (2.5 - 1) / 2 = 0.75.
                ASSERT_EQ(surface_iso_curve(s, direction, f, 1, &c), 0);
                // The tolerance is wider here because the routine rebuilds the value from f, which
                // adds rounding of its own.
                expect_traces(s, direction, value, c, 1e-11);
                free_pcurve(&c);
            }
        }
        free_psurface(&s);
    }
}

TEST(PsurfaceIsoCurves, ClampedFormsThroughBothRoutes) {
    gco_psurface* n = random_psurface(2, 3, 5, 6, true, 9);
    gco_psurface* s = create_psurface(800, 2, 3, 5, 6, n->rows[0], 0.0);
    // The net went in as one block starting at rows[0]. The source surface goes away before s is
    // used, so s has to hold its own points.
    free_psurface(&n);
    // The short form of the create call is given no rational flag or origin, so both are set by
    // hand. Without the flag the weights in the net would be ignored.
    s->rational = 1;
    s->origin[0] = 10;
    s->origin[1] = 20;
    s->origin[2] = 30;
    gco_pcurve *b = nullptr, *c = nullptr;
    ASSERT_EQ(surface_iso_curve(s, 2, 1.7, 0, &b), 0);    // psurface_iso_bcurve
    ASSERT_EQ(psurface_iso_curve(s, 2, 1.7, 0, &c), 0);
    // This route keeps the surface's origin and leaves the points relative to it, whereas the
    // other moves the origin onto the curve's first point.
    EXPECT_EQ(b->origin[0], 10.0);
    EXPECT_EQ(b->origin[2], 30.0);
    EXPECT_EQ(c->points[0], 0.0);
    EXPECT_EQ(c->points[1], 0.0);
    // Both curves start at the same place in space: what b holds in its first point, c holds in
    // its origin.
    EXPECT_NEAR(c->origin[0], 10.0 + b->points[0], 1e-12);
    expect_traces(s, 2, 1.7, b);
    expect_traces(s, 2, 1.7, c);
    free_pcurve(&b);
    free_pcurve(&c);
    // Relative values of the clamped variant scale the last clamped knot.
    ASSERT_EQ(surface_iso_curve(s, 1, 0.25, 1, &b), 0);   // u = 0.25 x 3
    // The implied u knots end at 5 columns - degree 2 = 3, hence the value 0.75.
    expect_traces(s, 1, 0.75, b);
    free_pcurve(&b);
    free_psurface(&s);
}

TEST(PsurfaceIsoCurves, EndValuesCopyTheBoundaryWithWeights) {
    gco_psurface* s = random_psurface(3, 3, 6, 5, true, 40, 0, 2, 0, 1);
    struct Case {
        int direction;
        double value;
        int relative;
        bool last;
    };
    // The ranges are [0, 2] in u and [0, 1] in v. The value 1.9e-7 is farther from the end than
    // 1e-7 but within 1e-7 of the range length, which is 2e-7 for u, so it must still snap.
    const Case cases[] = {
        {1, 0.0, 0, false}, {1, 1.9e-7, 0, false}, {1, 2.0, 0, true}, {1, 1.0, 1, true},
        {2, 0.0, 1, false}, {2, 1.0 - 0.9e-7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        gco_pcurve* curve = nullptr;
        ASSERT_EQ(psurface_iso_curve(s, c.direction, c.value, c.relative, &curve), 0);
        const int n = c.direction == 1 ? s->nrows : s->ncols;
        ASSERT_EQ(curve->npoints, n);
        for (int j = 0; j < n; ++j) {
            // A point takes four doubles. Fixed u picks the same column in each row, for example
            // offset 4 * 5 = 20 for the last of 6 columns; fixed v walks along one row.
            const double* P = c.direction == 1 ? s->rows[j] + 4 * (c.last ? s->ncols - 1 : 0)
                                               : s->rows[c.last ? s->nrows - 1 : 0] + 4 * j;
            // Adding the rebased origin back can round, so the coordinates get a few units of
            // slack while the weight below must match exactly. The surface's own origin is left
            // out, so this holds only for a surface with a zero origin.
            for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(curve->points[4 * j + k] + curve->origin[k], P[k]);
            EXPECT_EQ(curve->points[4 * j + 3], P[3]);
        }
        free_pcurve(&curve);
    }
    // The clamped variant blends there instead: the same points up to rounding.
    gco_pcurve* b = nullptr;
    ASSERT_EQ(psurface_iso_bcurve(s, 2, 0.0, 0, &b), 0);
    for (int j = 0; j < s->ncols; ++j) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(b->points[4 * j + k], s->rows[0][4 * j + k], 1e-14);
    }
    free_pcurve(&b);
    free_psurface(&s);
}

TEST(PsurfaceIsoCurves, WeightsAndFlagsOfTheRunningDirection) {
    // Bezier net 3 x 2 (degree 2 in u, 1 in v) with weights: at u = 0.5 the
    // basis is 1/4, 1/2, 1/4.
    const double net[24] = {0, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 4, 2, 1, 0, 1};
    // A direction has points + degree - 1 knots: 3 + 2 - 1 = 4 in u and 2 + 1 - 1 = 2 in v.
    const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
    // The two closed flags differ, and so do the two uniform flags, so a curve that took the flag
    // of the fixed direction would fail below.
    gco_psurface* s = create_psurface(802, 2, 1, 3, 2, net, 0.0, uk, vk, origin, 1, 0, 1, 0, 1, 0, 0);
    gco_pcurve* c = nullptr;
    ASSERT_EQ(psurface_iso_curve(s, 1, 0.5, 0, &c), 0);
    // The weights are blended with the same basis as the points: 0.25 + 1 + 0.25 = 1.5 for the
    // first row and 0.25 + 2 + 0.25 = 2.5 for the second.
    EXPECT_DOUBLE_EQ(c->points[3], 0.25 * 1 + 0.5 * 2 + 0.25 * 1);
    EXPECT_DOUBLE_EQ(c->points[7], 0.25 * 1 + 0.5 * 4 + 0.25 * 1);
    EXPECT_EQ(c->closed, 1);    // vclosed travels with a curve running in v
    EXPECT_EQ(c->uniform, 0);   // uniform_v
    free_pcurve(&c);
    ASSERT_EQ(psurface_iso_curve(s, 2, 0.5, 0, &c), 0);
    EXPECT_EQ(c->closed, 0);    // uclosed
    EXPECT_EQ(c->uniform, 1);   // uniform_u
    free_pcurve(&c);
    // The net keeps its weights 2 and 4, but with the flag off the curve must carry weight 1
    // instead of the blended 1.5.
    s->rational = 0;
    ASSERT_EQ(psurface_iso_curve(s, 1, 0.5, 0, &c), 0);
    EXPECT_EQ(c->points[3], 1.0);
    EXPECT_EQ(c->rational, 0);
    free_pcurve(&c);
    free_psurface(&s);
}

TEST(PsurfaceIsoCurves, FailuresReportAndLeaveTheResultAlone) {
    gco_psurface* s = random_psurface(2, 2, 4, 4, false, 3);
    gco_pcurve* c = nullptr;
    {
        ProgressCapture capture;
        EXPECT_EQ(psurface_iso_curve(s, 1, 5.0, 0, &c), -1);
        EXPECT_EQ(psurface_iso_curve(s, 2, -3.0, 0, &c), -1);
        // The message names the routine's own form, so this one says bsurface although s is of
        // form 'n'.
        EXPECT_EQ(psurface_iso_bcurve(s, 1, 9.0, 0, &c), -1);
        EXPECT_EQ(capture.text(),
                  "Failure to evaluate u basis values for u = 5.000000 on nsurface\n"
                  "Failure to evaluate v basis values for v = -3.000000 on nsurface\n"
                  "Failure to evaluate u basis values for u = 9.000000 on bsurface\n");
    }
    EXPECT_EQ(c, nullptr);
    // An unknown form is turned down without any message, unlike a value outside the range.
    s->type = 'q';
    {
        ProgressCapture capture;
        EXPECT_EQ(surface_iso_curve(s, 1, 0.5, 0, &c), -1);
        EXPECT_EQ(capture.text(), "");
    }
    // The form is put back first, so that the missing knots are the only reason for the next
    // failure.
    s->type = 'n';
    // The pointer is kept and restored so that the knots still belong to s when it is freed.
    double* saved = s->uknots;
    s->uknots = nullptr;
    EXPECT_EQ(surface_iso_curve(s, 1, 0.5, 0, &c), -1);
    s->uknots = saved;
    EXPECT_EQ(surface_iso_curve(nullptr, 1, 0.5, 0, &c), -1);
    EXPECT_EQ(c, nullptr);
    free_psurface(&s);

    // Rational weights that cancel (1, -1, 1 against the basis 1/4, 1/2, 1/4
    // at u = 0.5) give no curve rather than a division by zero.
    const double net[24] = {0, 0, 0, 1, 1, 0, 0, -1, 2, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, -1, 2, 1, 0, 1};
    const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
    s = create_psurface(802, 2, 1, 3, 2, net, 0.0, uk, vk, origin, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(psurface_iso_curve(s, 1, 0.5, 0, &c), -1);
    EXPECT_EQ(c, nullptr);
    free_psurface(&s);
}

TEST(PsurfaceIsoCurves, InPlaceCurvesAreTheNewCurvesFieldForField) {
    const double origin[3] = {5, -6, 7};
    // With u in [0, 2] and v in [-1, 1], the value 0.0 is an end in u but interior in v, and 1.0
    // is the other way round, so both the snap and the blend are compared.
    gco_psurface* n = random_psurface(3, 2, 6, 5, true, 12, 0.0, 2.0, -1.0, 1.0, origin);
    gco_psurface* plain = random_psurface(2, 3, 5, 6, false, 13);
    gco_psurface* clamped = create_psurface(800, 2, 3, 5, 6, plain->rows[0], 0.0);
    clamped->rational = 1;
    // These flags are set so that the comparison of closed and uniform also meets nonzero values:
    // vclosed reaches the curves at fixed u, uniform_u those at fixed v.
    clamped->vclosed = 1;
    clamped->uniform_u = 1;
    struct Value {
        double value;
        int relative;
    };
    // Interior values, the ends (snapped to the boundary by the form 'n'
    // routine) and relative ones.
    const Value values[] = {{0.37, 0}, {0.0, 0}, {1.0, 0}, {0.6, 1}, {1.0, 1}};
    int compared = 0;
    for (gco_psurface* s : {n, plain, clamped}) {
        for (int routine = 0; routine < 2; ++routine) {
            for (int direction = 1; direction <= 2; ++direction) {
                for (const Value& x : values) {
                    SCOPED_TRACE("form " + std::string(1, s->type) + " routine " + std::to_string(routine) +
                                 " direction " + std::to_string(direction) + " value " + std::to_string(x.value));
                    gco_pcurve* made = nullptr;
                    // The struct starts out uninitialised in each pass, so the routine has to fill
                    // every field compared below. It is not handed to free_pcurve; only the new
                    // curve is.
                    gco_pcurve in_place;
                    const int a = routine == 0 ? surface_iso_curve(s, direction, x.value, x.relative, &made)
                                               : psurface_iso_curve(s, direction, x.value, x.relative, &made);
                    const int b = routine == 0
                                      ? surface_iso_curve_in_place(s, direction, x.value, x.relative, &in_place)
                                      : psurface_iso_curve_in_place(s, direction, x.value, x.relative, &in_place);
                    ASSERT_EQ(a, 0);
                    ASSERT_EQ(b, 0);
                    EXPECT_EQ(in_place.gco_type, made->gco_type);
                    EXPECT_EQ(in_place.type, made->type);
                    // Degree and point count must agree before going on, because they set how many
                    // bytes the comparisons below read.
                    ASSERT_EQ(in_place.degree, made->degree);
                    ASSERT_EQ(in_place.npoints, made->npoints);
                    // The comparison is bit for bit, so even 0.0 against -0.0 would count as a
                    // difference.
                    EXPECT_EQ(std::memcmp(in_place.points, made->points, sizeof(double) * 4 * made->npoints), 0);
                    EXPECT_EQ(std::memcmp(in_place.knots, made->knots,
                                          sizeof(double) * (made->npoints + made->degree - 1)),
                              0);
                    EXPECT_EQ(std::memcmp(in_place.origin, made->origin, sizeof made->origin), 0);
                    EXPECT_EQ(in_place.trim_flag, made->trim_flag);
                    EXPECT_EQ(in_place.extents[0], made->extents[0]);
                    EXPECT_EQ(in_place.extents[1], made->extents[1]);
                    EXPECT_EQ(in_place.uniform, made->uniform);
                    EXPECT_EQ(in_place.rational, made->rational);
                    EXPECT_EQ(in_place.closed, made->closed);
                    EXPECT_EQ(in_place.iges_type, made->iges_type);
                    EXPECT_EQ(in_place.planar, made->planar);
                    EXPECT_EQ(in_place.samples, nullptr);
                    free_pcurve(&made);
                    ++compared;
                }
            }
        }
    }
    // Three surfaces, two routines, two directions and five values make 60 comparisons; the count
    // shows that no loop was cut short.
    EXPECT_EQ(compared, 3 * 2 * 2 * 5);
    // Failures stay failures, with the same message.
    gco_pcurve in_place;
    {
        ProgressCapture capture;
        EXPECT_EQ(psurface_iso_curve_in_place(plain, 1, 5.0, 0, &in_place), -1);
        EXPECT_EQ(capture.text(), "Failure to evaluate u basis values for u = 5.000000 on nsurface\n");
    }
    plain->type = 'q';
    EXPECT_EQ(surface_iso_curve_in_place(plain, 1, 0.5, 0, &in_place), -1);
    free_psurface(&n);
    free_psurface(&plain);
    free_psurface(&clamped);
}
