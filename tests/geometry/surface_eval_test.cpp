// Surface evaluation. Every surface type is checked against finite differences
// of its own points at random pairs, and psurfaces also against a plain
// homogeneous textbook evaluation; the hand cases pin down the orientation of
// the surface of revolution, the joining of a reversed ruled surface, the
// psurface forms, closure wrap and origin, the 9-double records, the failure
// messages and the degenerate surfaces that must fail cleanly.
#include "geometry/surface_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// The two vectors lie along no coordinate axis, so an evaluator that mixed up components or frame
// vectors would give visibly different points. Their dot product is 0.36 * 0.8 - 0.48 * 0.6 = 0.
const double kTilt[3] = {0.36, 0.48, 0.8};     // unit
const double kTiltRef[3] = {0.8, -0.6, 0.0};   // unit, perpendicular to kTilt

// One surface of the finite-difference table.
struct EvalSurfaceCase {
    const char* name;
    std::function<std::pair<int, void*>()> make;   // type and new object
    double u0, u1, v0, v1;                          // sampling box
};

gco_generator* rational_cubic_generator(double a, double b) {
    // Each point is x, y, z and weight. The weights 1, 0.5, 2 and 1 differ on purpose: with equal
    // weights, an evaluator that ignored them could still pass.
    return generator_taking(GCO_PCURVE, cubic_pcurve({0, 0, 1, 1, 1, 2, 0, 0.5, 2, 1, 1, 2, 3, 0.5, 2, 1}, a, b, true));
}

const double kCentre[3] = {1, -2, 0.5};

std::vector<EvalSurfaceCase> all_cases() {
    return {
        {"psurface n", [] {
             // The four numbers before the origin are the parameter range, 0 to 4 by -1 to 1, and
             // the sampling box of this case has to repeat them.
             const double origin[3] = {10, 20, 30};
             return std::make_pair(GCO_PSURFACE, static_cast<void*>(random_psurface(3, 3, 7, 6, false, 5, 0, 4, -1,
                                                                                     1, origin)));
         }, 0.0, 4.0, -1.0, 1.0},
        {"psurface n rational", [] {
             return std::make_pair(GCO_PSURFACE,
                                   static_cast<void*>(random_psurface(3, 2, 6, 5, true, 6, 0, 1, 0, 2)));
         }, 0.0, 1.0, 0.0, 2.0},
        {"psurface s rational", [] {
             // The uniform surface is given no knots and borrows the net of n, so n may be freed
             // only after create_psurface has read it. Five columns at degree 2 and six rows at
             // degree 3 make three spans each, hence the box 0 to 3 in both directions.
             gco_psurface* n = random_psurface(2, 3, 5, 6, true, 7);
             gco_psurface* s = create_psurface(800, 2, 3, 5, 6, n->rows[0], 0.0);
             s->rational = 1;
             free_psurface(&n);
             return std::make_pair(GCO_PSURFACE, static_cast<void*>(s));
         }, 0.0, 3.0, 0.0, 3.0},
        {"tcylinder pcurve", [] {
             return std::make_pair(GCO_TCYLINDER, static_cast<void*>(tcylinder_with(rational_cubic_generator(0, 2),
                                                                                    -1.0, 3.0)));
         }, 0.0, 2.0, -1.0, 3.0},
        {"tcylinder arc", [] {
             return std::make_pair(GCO_TCYLINDER, static_cast<void*>(tcylinder_with(arc_generator(0.3, 2.0), 0, 1)));
         }, 0.3, 2.0, 0.0, 1.0},
        {"srevolution pcurve", [] {
             // The axis runs from (1, 1, 1) along kTilt and misses the origin, so a rotation that
             // forgot to move to the axis first would give wrong points.
             return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(
                                                        rational_cubic_generator(0, 1), {1, 1, 1, 1.36, 1.48, 1.8})));
         }, 0.0, 1.0, 0.0, 2 * kPi},
        {"srevolution string", [] {
             return std::make_pair(GCO_SREVOLUTION,
                                   static_cast<void*>(srevolution_with(string_generator({2, 0, 0, 3, 1, 2, 1, 4, 5}),
                                                                       {0, 0, 0, 0, 0, 2})));
         }, 0.05, 0.95, 0.0, 2 * kPi},
        {"rsurface jdir 0", [] {
             return std::make_pair(GCO_RSURFACE,
                                   static_cast<void*>(rsurface_with(0, arc_generator(0.0, 1.0),
                                                                    rational_cubic_generator(0, 1))));
         }, 0.0, 1.0, 0.0, 1.0},
        {"rsurface jdir 1", [] {
             // With jdir 1 the first curve is run through backwards, which changes the sign of its
             // share of d/du; the case before covers the plain direction.
             return std::make_pair(GCO_RSURFACE,
                                   static_cast<void*>(rsurface_with(1, string_generator({0, 0, 0, 1, 2, 3}),
                                                                    rational_cubic_generator(0, 1))));
         }, 0.0, 1.0, 0.0, 1.0},
        {"plane", [] {
             // The two plane vectors are neither of unit length nor perpendicular, since their dot
             // product is 1, so the case does not depend on a tidy frame.
             const double org[3] = {1, 2, 3}, u[3] = {1, 1, 0}, v[3] = {0, 1, 1};
             const double* po = org;
             const double* pu = u;
             const double* pv = v;
             return std::make_pair(GCO_PLANE, static_cast<void*>(create_plane(2500, 1.0, -1.0, 1.0, 2.0, po, pu, pv)));
         }, -5.0, 5.0, -5.0, 5.0},
        {"cylinder", [] {
             return std::make_pair(GCO_CYLINDER, static_cast<void*>(create_cylinder(3000, 2.5, kCentre, kTiltRef, kTilt)));
         }, -3.0, 3.0, 0.0, 2 * kPi},
        {"cone", [] {
             return std::make_pair(GCO_CONE, static_cast<void*>(create_cone(3100, 2.0, 0.4, kCentre, kTiltRef, kTilt)));
         }, -3.0, 3.0, 0.0, 2 * kPi},
        {"sphere", [] {
             // The box ends at 1.5, short of the poles at about 1.5708, where d/dv shrinks to
             // zero.
             return std::make_pair(GCO_SPHERE, static_cast<void*>(create_sphere(3200, 3.0, kCentre, kTiltRef, kTilt)));
         }, -1.5, 1.5, 0.0, 2 * kPi},
        {"torus", [] {
             return std::make_pair(GCO_TORUS, static_cast<void*>(create_torus(3300, 4.0, 1.5, kCentre, kTiltRef, kTilt)));
         }, 0.0, 2 * kPi, 0.0, 2 * kPi},
    };
}

}  // namespace

// The points serve as the reference for the derivatives, so this test shows that the two belong
// together on each surface of the table. Whether the points themselves are right is left to the
// tests below.
TEST(SurfaceEval, DerivativesAgreeWithFiniteDifferencesOnEveryType) {
    for (const EvalSurfaceCase& c : all_cases()) {
        SCOPED_TRACE(c.name);
        auto made = c.make();
        ASSERT_NE(made.second, nullptr);
        OneSlot slot(made.first, made.second);
        Random rnd(99);
        // ASSERT_EQ needs a function that returns void, so the point goes out through a pointer. A
        // failure inside leaves only the lambda, and the test goes on.
        auto point = [&](double u, double v, double* out) {
            const double uv[2] = {u, v};
            ASSERT_EQ(eval_gco_surface(slot.slots(), 0, 1, uv, out), 0);
        };
        const double du = c.u1 - c.u0, dv = c.v1 - c.v0;
        std::vector<double> uv;
        for (int i = 0; i < 40; ++i) {
            // Samples keep 1 percent of the width away from each border. That is far more than the
            // difference step, so no shifted point leaves the range.
            uv.push_back(c.u0 + du * rnd(0.01, 0.99));
            uv.push_back(c.v0 + dv * rnd(0.01, 0.99));
        }
        std::vector<double> rec(9 * 40), pts(3 * 40);
        ASSERT_EQ(eval_gco_surface_derivs(slot.slots(), 0, 40, uv.data(), rec.data()), 0);
        ASSERT_EQ(eval_gco_surface(slot.slots(), 0, 40, uv.data(), pts.data()), 0);
        for (int i = 0; i < 40; ++i) {
            double fd[6];
            finite_differences(point, uv[2 * i], uv[2 * i + 1], 1e-6 * std::max(du, dv), fd);
            for (int k = 0; k < 3; ++k) {
                // Two evaluations of the same point must agree to rounding, while a finite
                // difference carries an error of its own, so the derivatives get a wider limit.
                // Each limit grows with the size of the value compared.
                EXPECT_NEAR(rec[9 * i + k], pts[3 * i + k], 1e-12 * (1 + std::fabs(pts[3 * i + k])));
                EXPECT_NEAR(rec[9 * i + 3 + k], fd[k], 2e-6 * (1 + std::fabs(fd[k]))) << "d/du " << i;
                EXPECT_NEAR(rec[9 * i + 6 + k], fd[3 + k], 2e-6 * (1 + std::fabs(fd[3 + k]))) << "d/dv " << i;
            }
        }
    }
}

TEST(SurfaceEval, PsurfaceAgreesWithHomogeneousTextbookEvaluation) {
    const double origin[3] = {-3, 4, 7};
    for (bool rational : {false, true}) {
        gco_psurface* s = random_psurface(3, 2, 8, 5, rational, 21, 1, 3, -2, 0, origin);
        Random rnd(4);
        for (int i = 0; i < 60; ++i) {
            // A braced list is evaluated from left to right, so u is drawn before v each time and
            // the fixed seed repeats the same pairs. They stay 0.001 inside the range 1 to 3 by -2
            // to 0.
            const double uv[2] = {rnd(1.001, 2.999), rnd(-1.999, -0.001)};
            double a[3], b[3], rec[9];
            ASSERT_EQ(eval_psurface_points(s, 1, uv, a), 0);
            ASSERT_EQ(psurface_eval_batch(s, 1, uv, rec), 0);
            homogeneous_point(s, uv[0], uv[1], b);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a[k], b[k], 1e-12) << rational;
                EXPECT_NEAR(rec[k], b[k], 1e-12) << rational;
            }
        }
        free_psurface(&s);
    }
}

TEST(SurfaceEval, RationalWithUnitWeightsEqualsPolynomial) {
    gco_psurface* s = random_psurface(3, 3, 6, 6, false, 8);
    std::vector<double> uv, a(9 * 25), b(9 * 25);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            uv.push_back(i / 4.0);
            uv.push_back(j / 4.0);
        }
    ASSERT_EQ(psurface_eval_batch(s, 25, uv.data(), a.data()), 0);
    // Only the flag changes between the two runs, so both read the same net. With unit weights the
    // sum of weighted basis values is 1 and its derivatives are 0, and the rational result has to
    // fall back to the polynomial one up to rounding.
    s->rational = 1;
    ASSERT_EQ(psurface_eval_batch(s, 25, uv.data(), b.data()), 0);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-13) << k;
    free_psurface(&s);
}

TEST(SurfaceEval, BezierFormEvaluatesLikeClampedBspline) {
    // A 4 x 3 net: form 'z' on 0..1 with degrees 3, 2 is the clamped B-spline
    // of form 's' and the form 'n' surface with knots 0 0 0 1 1 1 / 0 0 1 1.
    Random rnd(3);
    std::vector<double> net;
    for (int i = 0; i < 12; ++i) {
        net.insert(net.end(), {rnd(-1, 1), rnd(-1, 1), rnd(-1, 1), 1.0});
    }
    gco_psurface* z = create_psurface(801, 3, 2, 4, 3, net.data(), 0.0);
    gco_psurface* s = create_psurface(800, 3, 2, 4, 3, net.data(), 0.0);
    const double uk[6] = {0, 0, 0, 1, 1, 1}, vk[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0};
    // The stored knot count is points + degree - 1: 4 + 3 - 1 = 6 in u and 3 + 2 - 1 = 4 in v.
    gco_psurface* n = create_psurface(802, 3, 2, 4, 3, net.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
    for (double u : {0.0, 0.3, 0.77, 1.0}) {
        for (double v : {0.0, 0.5, 1.0}) {
            const double uv[2] = {u, v};
            double a[9], b[9], c[9];
            ASSERT_EQ(psurface_eval_batch(z, 1, uv, a), 0);
            ASSERT_EQ(psurface_eval_batch(s, 1, uv, b), 0);
            ASSERT_EQ(psurface_eval_batch(n, 1, uv, c), 0);
            for (int k = 0; k < 9; ++k) {
                // Forms 'z' and 's' must agree to a few units in the last place, while the form
                // with explicit knots gets a small absolute limit. All nine values are compared,
                // derivatives included.
                EXPECT_DOUBLE_EQ(a[k], b[k]);
                EXPECT_NEAR(a[k], c[k], 1e-14);
            }
        }
    }
    free_psurface(&z);
    free_psurface(&s);
    free_psurface(&n);
}

TEST(SurfaceEval, ClosedPsurfaceWrapsAndOriginIsAdded) {
    const double origin[3] = {100, 200, 300};
    gco_psurface* s = random_psurface(3, 3, 6, 6, true, 12, 0, 2, 0, 1, origin);
    // The flag is set on a random net whose ends are not made to meet, which lets the wrap be
    // seen: u = 4 must come back to 2 and not to 0, and 1.3 - 6 = -4.7 must come back to 1.3.
    s->uclosed = 1;
    // u_max + one period is u_max; three periods below 1.3 is 1.3.
    const double a[2] = {2.0, 0.4}, b[2] = {2.0 + 2.0, 0.4}, c[2] = {1.3, 0.4}, d[2] = {1.3 - 3 * 2.0, 0.4};
    double pa[3], pb[3], pc[3], pd[3];
    ASSERT_EQ(eval_psurface_points(s, 1, a, pa), 0);
    ASSERT_EQ(eval_psurface_points(s, 1, b, pb), 0);
    ASSERT_EQ(eval_psurface_points(s, 1, c, pc), 0);
    ASSERT_EQ(eval_psurface_points(s, 1, d, pd), 0);
    double bare[3];
    homogeneous_point(s, 1.3, 0.4, bare);
    for (int k = 0; k < 3; ++k) {
        // 4 - 2 is exact in doubles, so the points must be equal; -4.7 picks up rounding on its
        // way back to 1.3 and needs a tolerance.
        EXPECT_EQ(pb[k], pa[k]);
        EXPECT_NEAR(pd[k], pc[k], 1e-12);
        EXPECT_NEAR(pc[k], bare[k], 1e-12);   // origin included on both routes
    }
    // The x origin of 100 must show in the result; otherwise the evaluator and the reference could
    // both have left it out and still agree.
    EXPECT_GT(pa[0], 50.0);
    // Not closed in v: a v one period beyond fails (more than two ranges out).
    {
        // At v = 3.5 the parameter is 2.5 ranges past the end of 0 to 1. The message names the
        // direction that failed first, then the other parameter and the limits.
        ProgressCapture capture;
        const double far[2] = {1.0, 3.5};
        EXPECT_EQ(eval_psurface_points(s, 1, far, pa), -1);
        EXPECT_EQ(capture.text(),
                  "  Failure to evaluate v basis values for v = 3.500000, u= 1.000000 on nsurface\n"
                  "  v limits for surface are 0.000000, 1.000000\n");
    }
    free_psurface(&s);
}

TEST(SurfaceEval, PsurfaceFailuresKeepEarlierPairsAndReport) {
    gco_psurface* s = random_psurface(2, 2, 4, 4, false, 2);
    // The second pair is out of range in u and the third is valid again. The checks can thus show
    // that the first record stays and that evaluation stops at the failure instead of passing over
    // it.
    const double uv[6] = {0.5, 0.5, -5.0, 0.25, 0.1, 0.1};
    double out[27];
    for (double& x : out) x = -7.0;
    {
        ProgressCapture capture;
        EXPECT_EQ(psurface_eval_batch(s, 3, uv, out), -1);
        EXPECT_EQ(capture.text(),
                  "  Failure to evaluate u basis values for u = -5.000000, v = 0.250000 on nsurface\n"
                  "  u limits for surface are 0.000000, 1.000000\n");
    }
    EXPECT_NE(out[0], -7.0);    // first pair written
    EXPECT_EQ(out[9], -7.0);    // failing pair not written
    EXPECT_EQ(out[18], -7.0);
    s->type = 'x';
    {
        ProgressCapture capture;
        EXPECT_EQ(eval_psurface_points(s, 1, uv, out), -1);
        EXPECT_EQ(capture.text(), "  Unsupported surface\n");
    }
    s->type = 'n';
    // A damaged net gives -1, no crash.
    s->ncols = 2;   // fewer than degree + 1
    EXPECT_EQ(psurface_eval_batch(s, 1, uv, out), -1);
    // The count is put back first, so that the null surface and the negative pair count below are
    // each refused for their own reason and the surface is whole again when it is released.
    s->ncols = 4;
    EXPECT_EQ(eval_psurface_points(nullptr, 1, uv, out), -1);
    EXPECT_EQ(eval_psurface_points(s, -1, uv, out), -1);
    // Zero pairs are a success, and neither array is needed then.
    EXPECT_EQ(eval_psurface_points(s, 0, nullptr, nullptr), 0);
    free_psurface(&s);
}

TEST(SurfaceEval, SurfaceOfRevolutionTurnsRightHanded) {
    // Axis from (0, 0, 1) to (0, 0, 5): k = +z. Generator point (2, 0, 3) at u = 0.
    gco_srevolution* s = srevolution_with(string_generator({2, 0, 3, 2, 0, 4}), {0, 0, 1, 0, 0, 5});
    // Both pairs take the generator's start point, once unturned and once after a quarter turn.
    // The cosine of the rounded pi / 2 is about 6e-17 and not 0, hence the small tolerance.
    const double uv[4] = {0.0, 0.0, 0.0, kPi / 2};
    double out[6];
    ASSERT_EQ(eval_srev_points(s, 2, uv, out), 0);
    EXPECT_NEAR(out[0], 2, 1e-15);
    EXPECT_NEAR(out[1], 0, 1e-15);
    EXPECT_NEAR(out[2], 3, 1e-15);
    EXPECT_NEAR(out[3], 0, 1e-15);   // x turns into y about +z
    EXPECT_NEAR(out[4], 2, 1e-15);
    EXPECT_NEAR(out[5], 3, 1e-15);
    free_srevolution(&s);
}

TEST(SurfaceEval, ReversedRuledSurfaceJoinsEndOfCurveOneToStartOfCurveTwo) {
    gco_rsurface* r = rsurface_with(1, string_generator({0, 0, 0, 4, 0, 0}), string_generator({0, 1, 0, 0, 1, 4}));
    // Curve 1 runs from (0, 0, 0) to (4, 0, 0) and is taken at 1 - u, so u = 0 gives its end and
    // d/du is (-4, 0, 0). Curve 2 keeps its direction, so u = 0 gives its start (0, 1, 0).
    const double uv[4] = {0.0, 0.0, 0.0, 1.0};
    double rec[18];
    ASSERT_EQ(eval_rsurface_derivs(r, 2, uv, rec), 0);
    EXPECT_EQ(rec[0], 4.0);    // end of curve 1
    EXPECT_EQ(rec[9 + 2], 0.0);   // start of curve 2
    EXPECT_EQ(rec[9 + 1], 1.0);
    EXPECT_EQ(rec[3], -4.0);   // d/du at v = 0: minus curve 1's derivative
    EXPECT_EQ(rec[4], 0.0);
    free_rsurface(&r);
}

TEST(SurfaceEval, TorusWritesNineDoublesPerPair) {
    gco_torus* t = create_torus(3300, 4.0, 1.0, kCentre, kTiltRef, kTilt);
    const double uv[6] = {0.1, 0.2, 1.0, 2.0, 3.0, 4.0};
    // Room for three records of nine doubles and three to spare. The marks show that all 27 values
    // are written and that nothing goes past them.
    double rec[30];
    for (double& x : rec) x = 12345.0;
    ASSERT_EQ(eval_torus_derivs(t, 3, uv, rec), 0);
    for (int i = 0; i < 27; ++i) EXPECT_NE(rec[i], 12345.0) << i;
    for (int i = 27; i < 30; ++i) EXPECT_EQ(rec[i], 12345.0) << i;
    // Point of the second pair, by the formula.
    double p[3];
    ASSERT_EQ(eval_torus_points(t, 1, uv + 2, p), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rec[9 + k], p[k]);
    free_torus(&t);
}

TEST(SurfaceEval, TabulatedCylinderOffsetsGeneratorByFirstDirectrixPoint) {
    // Directrix (1, 0, -1) -> (2, 1, 3) over v in [-1, 3].
    gco_tcylinder* t = tcylinder_with(arc_generator(0.0, kPi), -1.0, 3.0);
    // The point is C(u) + P0 + (v - v0) / (v1 - v0) * (P1 - P0). At v = -1 the fraction is 0:
    // (3.5, 2, 3) + (1, 0, -1) = (4.5, 2, 2). At v = 3 it is 1: (1, 4.5, 3) + (2, 1, 3) = (3, 5.5,
    // 6).
    const double uv[4] = {0.0, -1.0, kPi / 2, 3.0};
    double out[6];
    ASSERT_EQ(eval_tcyl_points(t, 2, uv, out), 0);
    EXPECT_NEAR(out[0], 1 + 2.5 + 1, 1e-14);   // arc point (3.5, 2, 3) moved by P0
    EXPECT_NEAR(out[1], 2 + 0, 1e-14);
    EXPECT_NEAR(out[2], 3 - 1, 1e-14);
    EXPECT_NEAR(out[3], 1 + 2, 1e-14);         // arc point (1, 4.5, 3) moved by P1
    EXPECT_NEAR(out[4], 4.5 + 1, 1e-14);
    EXPECT_NEAR(out[5], 3 + 3, 1e-14);
    free_tcylinder(&t);
}

TEST(SurfaceEval, SweptAndRuledDefinitionFaultsFailWithTheirMessages) {
    struct Case {
        const char* name;
        std::function<std::pair<int, void*>()> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"directrix of three points", [] {
             gco_tcylinder* t = tcylinder_with(arc_generator(0, 1), 0, 1);
             gco_string* d = string_through({0, 0, 0, 1, 0, 0, 2, 0, 0});
             // The old directrix is freed before its pointer is overwritten, since nothing else
             // would lead to it afterwards.
             gco_string* old = static_cast<gco_string*>(t->directrix->object);
             free_string(&old);
             t->directrix->object = d;
             return std::make_pair(GCO_TCYLINDER, static_cast<void*>(t));
         }, "  Tcyl unsupported directrix definition nsegs 1 nlocs 3\n"},
        {"directrix of two sections", [] {
             gco_tcylinder* t = tcylinder_with(arc_generator(0, 1), 0, 1);
             // The address of the directrix's own pointer is passed, so the section is added to
             // the string inside the surface. The expected text says nlocs 2 although the sections
             // hold four points together: it counts the points of one section, not the total.
             gco_string** d = reinterpret_cast<gco_string**>(&t->directrix->object);
             const double more[6] = {5, 5, 5, 6, 6, 6};
             modify_string(d, 1, 2, more);
             return std::make_pair(GCO_TCYLINDER, static_cast<void*>(t));
         }, "  Tcyl unsupported directrix definition nsegs 2 nlocs 2\n"},
        {"tcylinder point generator", [] {
             gco_tcylinder* t = tcylinder_with(arc_generator(0, 1), 0, 1);
             free_generator(&t->generator);
             t->generator = create_generator(-1);
             return std::make_pair(GCO_TCYLINDER, static_cast<void*>(t));
         }, "  Unsupported Tcylinder generator\n"},
        {"axis of three points", [] {
             return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(srevolution_with(
                                                        string_generator({1, 0, 0, 2, 0, 0}), {0, 0, 0, 0, 0, 1, 0, 0, 2})));
         }, "  Srev unsupported axis definition nsegs 1 nlocs 3\n"},
        {"srevolution without generator", [] {
             gco_srevolution* s = srevolution_with(string_generator({1, 0, 0, 2, 0, 0}), {0, 0, 0, 0, 0, 1});
             free_generator(&s->generator);
             return std::make_pair(GCO_SREVOLUTION, static_cast<void*>(s));
         }, "  Unsupported Srevolution generator\n"},
        {"rsurface point curve", [] {
             return std::make_pair(GCO_RSURFACE, static_cast<void*>(rsurface_with(0, string_generator({0, 0, 0, 1, 0, 0}),
                                                                                  create_generator(-1))));
         }, "  Unsupported Rsurface generator\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = c.make();
        OneSlot slot(made.first, made.second);
        const double uv[2] = {0.5, 0.5};
        double out[9];
        // The point and the derivative evaluator run on the same broken surface and must report
        // the same single message. The capture is made anew in each pass, so each text is judged
        // alone.
        for (int derivs = 0; derivs < 2; ++derivs) {
            ProgressCapture capture;
            int status = derivs ? eval_gco_surface_derivs(slot.slots(), 0, 1, uv, out)
                                : eval_gco_surface(slot.slots(), 0, 1, uv, out);
            EXPECT_EQ(status, -1);
            EXPECT_EQ(capture.text(), c.message);
        }
    }
}

TEST(SurfaceEval, DegenerateSurfacesGiveDefinedResults) {
    // Zero radius sphere and cone: finite points and derivatives.
    gco_sphere* sphere = create_sphere(3200, 0.0, kCentre, kTiltRef, kTilt);
    gco_cone* apex = create_cone(3100, 0.0, 0.5, kCentre, kTiltRef, kTilt);
    const double uv[2] = {0.3, 1.2};
    double rec[9];
    // With radius 0 each point falls exactly on the centre, and the results stay finite only if
    // nothing is divided by the radius.
    ASSERT_EQ(eval_sphere_derivs(sphere, 1, uv, rec), 0);
    for (double x : rec) EXPECT_TRUE(std::isfinite(x));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rec[k], kCentre[k]);
    // The radius is 0 at u = 0, so this pair sits on the apex itself, where turning in v does not
    // move the point.
    const double at_apex[2] = {0.0, 1.0};
    ASSERT_EQ(eval_cone_derivs(apex, 1, at_apex, rec), 0);
    for (double x : rec) EXPECT_TRUE(std::isfinite(x));
    free_sphere(&sphere);
    free_cone(&apex);

    // A cylinder whose centre vector equals its reference axis has no frame.
    gco_cylinder* cyl = create_cylinder(3000, 1.0, kCentre, kTiltRef, kTilt);
    // Two equal vectors have a zero cross product, so no third axis can be formed from them. The
    // field is overwritten after creation, which leaves it to the evaluators to notice.
    for (int k = 0; k < 3; ++k) cyl->centre_vector[k] = cyl->reference_axis[k];
    for (double& x : rec) x = 5.0;
    EXPECT_EQ(eval_cylinder_derivs(cyl, 1, uv, rec), -1);
    EXPECT_EQ(eval_cylinder_points(cyl, 1, uv, rec), -1);
    for (double x : rec) EXPECT_EQ(x, 5.0);
    free_cylinder(&cyl);

    // A tabulated cylinder without extent and a revolution about a point fail.
    gco_tcylinder* flat = tcylinder_with(arc_generator(0, 1), 2.0, 2.0);
    // With v running from 2 to 2, the fraction (v - v0) / (v1 - v0) would divide by zero.
    EXPECT_EQ(eval_tcyl_points(flat, 1, uv, rec), -1);
    EXPECT_EQ(eval_tcylinder_derivs(flat, 1, uv, rec), -1);
    free_tcylinder(&flat);
    gco_srevolution* pin = srevolution_with(string_generator({1, 0, 0, 2, 0, 0}), {0, 0, 1, 0, 0, 1});
    // Both ends of the axis are (0, 0, 1), so its direction has length 0 and cannot be made a unit
    // vector.
    EXPECT_EQ(eval_srev_points(pin, 1, uv, rec), -1);
    EXPECT_EQ(eval_srevolution_derivs(pin, 1, uv, rec), -1);
    free_srevolution(&pin);

    // A zero-length generator turns into one circle: defined, finite.
    gco_srevolution* dot = srevolution_with(string_generator({1, 0, 0, 1, 0, 0}), {0, 0, 0, 0, 0, 1});
    // Both generator points are (1, 0, 0), at distance 1 from the axis. The generator does not
    // move with u, which still has to give a finite d/du.
    ASSERT_EQ(eval_srevolution_derivs(dot, 1, uv, rec), 0);
    for (double x : rec) EXPECT_TRUE(std::isfinite(x));
    free_srevolution(&dot);

    // Parameters that are not numbers fail on every type.
    const double nan_uv[2] = {std::numeric_limits<double>::quiet_NaN(), 0.0};
    gco_torus* t = create_torus(3300, 4.0, 1.0, kCentre, kTiltRef, kTilt);
    // A NaN compares false with any limit, so a plain range test could let it pass; it needs a
    // check of its own.
    EXPECT_EQ(eval_torus_points(t, 1, nan_uv, rec), -1);
    free_torus(&t);
}

TEST(SurfaceEval, DispatchersRejectOtherTypesAndEmptySlots) {
    gco_pcurve* c = cubic_pcurve({0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1});
    // The slot holds a well-formed pcurve, so the refusal comes from its type and not from damaged
    // data.
    OneSlot slot(GCO_PCURVE, c);
    const double uv[2] = {0.5, 0.5};
    double out[9];
    EXPECT_EQ(eval_gco_surface(slot.slots(), 0, 1, uv, out), -1);
    EXPECT_EQ(eval_gco_surface_derivs(slot.slots(), 0, 1, uv, out), -1);
    gco_data empty{};
    EXPECT_EQ(eval_gco_surface(&empty, 0, 1, uv, out), -1);
    EXPECT_EQ(eval_gco_surface(nullptr, 0, 1, uv, out), -1);
    // A negative index has to be refused before the slot array is read.
    EXPECT_EQ(eval_gco_surface_derivs(slot.slots(), -1, 1, uv, out), -1);
}
