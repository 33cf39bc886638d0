// Point inversion onto ruled surfaces: the derivative by the relative
// parameter (against finite differences of the surface's own points), the
// start on the rulings and the curves, closure and pole clamps of the step,
// and the driver.
#include "geometry/rsurface_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"
#include "math/vector_math.h"

using namespace surftest;

namespace {

// Cubic pcurve over [a, b] from four points (x, y, z).
gco_generator* cubic_generator(const std::vector<double>& xyz, double a, double b) {
    std::vector<double> pts;
    for (size_t i = 0; i < xyz.size(); i += 3) pts.insert(pts.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1.0});
    return generator_taking(GCO_PCURVE, cubic_pcurve(pts, a, b));
}

// Circle of the given radius about (0, 0, z), 0 .. 2 pi.
gco_generator* circle_generator(double radius, double z) {
    return generator_taking(GCO_CONIC, arc(0, 0, z, radius, 0, 2 * kPi));
}

}  // namespace

TEST(RsurfaceInversion, DerivativeIsByTheRelativeParameter) {
    struct Case {
        const char* name;
        std::function<gco_rsurface*()> make;
    };
    const std::vector<Case> cases = {
        {"pcurves over [0, 3] and [2, 7]", [] {
             return rsurface_with(0, cubic_generator({0, 0, 0, 1, 0, 1, 2, 0, -1, 3, 0, 0}, 0, 3),
                                  cubic_generator({0, 2, 0, 1, 2, 0.5, 2, 2, 0, 3, 2, 1}, 2, 7));
         }},
        {"arc to a string of four points, jdir 1", [] {
             return rsurface_with(1, arc_generator(0.2, 1.7), string_generator({1, 2, 5, 2, 3, 5, 3, 3, 6, 4, 4, 5}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_rsurface* r = c.make();
        for (double u : {0.17, 0.5, 0.83}) {
            for (double v : {0.2, 0.7}) {
                const double uv[2] = {u, v};
                double rec[9];
                ASSERT_EQ(eval_rsurface_uv_derivs(uv, r, rec), 0);
                double points[6];
                const double h = 1e-6;
                const double pair[4] = {u + h, v, u - h, v};
                ASSERT_EQ(eval_rsurface_points(r, 2, pair, points), 0);
                double S[3];
                ASSERT_EQ(eval_rsurface_points(r, 1, uv, S), 0);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(rec[k], S[k], 1e-12);
                    EXPECT_NEAR(rec[3 + k], (points[k] - points[3 + k]) / (2 * h), 1e-5) << k;
                }
            }
        }
        free_rsurface(&r);
    }
}

TEST(RsurfaceInversion, StartOnARulingEndsWithoutIterations) {
    gco_rsurface* r = rsurface_with(0, cubic_generator({0, 0, 0, 1, 0, 1, 2, 0, -1, 3, 0, 0}, 0, 1),
                                    cubic_generator({0, 2, 0, 1, 2, 0.5, 2, 2, 0, 3, 2, 1}, 0, 1));
    const double at[2] = {0.1 * 3, 0.4};
    double P[3];
    ASSERT_EQ(eval_rsurface_points(r, 1, at, P), 0);
    double u, v, d;
    ASSERT_EQ(rsurface_start_point(P, r, &u, &v, &d), 0);
    EXPECT_EQ(u, 0.1 * 3);
    EXPECT_NEAR(v, 0.4, 1e-12);
    EXPECT_LT(d, 1e-12);
    double rec[9], uv[2];
    ASSERT_EQ(project_point_to_rsurface(P, r, 1e-6, 0, 0, rec, uv), 0);
    EXPECT_EQ(uv[0], u);
    EXPECT_EQ(uv[1], v);
    free_rsurface(&r);
}

TEST(RsurfaceInversion, StartFromTheCurvesFollowsJdir) {
    // A point nearest to curve 1 away from every ruling sample: the start
    // comes from curve 1's nearest point, reversed for jdir 1.
    for (int jdir : {0, 1}) {
        SCOPED_TRACE(jdir);
        gco_rsurface* r = rsurface_with(jdir, string_generator({0, 0, 0, 4, 0, 0}), string_generator({0, 3, 0, 4, 3, 0}));
        const double P[3] = {1.3, -0.5, 0.0};   // beyond curve 1 (v = 0), at x = 1.3
        double u, v, d;
        ASSERT_EQ(rsurface_start_point(P, r, &u, &v, &d), 0);
        EXPECT_EQ(v, 0.0);
        EXPECT_NEAR(u, jdir == 1 ? 1.0 - 1.3 / 4 : 1.3 / 4, 1e-12);
        EXPECT_NEAR(d, 0.5, 1e-12);
        free_rsurface(&r);
    }
}

TEST(RsurfaceInversion, ClosureAndPoleClampsOfTheStep) {
    // Two full circles: closed. From 0.95 a step to 1.07 stops on the seam;
    // the next one wraps.
    gco_rsurface* tube = rsurface_with(0, circle_generator(2, 0), circle_generator(2, 3));
    int32_t closed, second;
    double range[4];
    rsurface_closure_flag(tube, &closed, &second, range);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(second, 0);
    double uv[2] = {0.95, 0.5};
    ASSERT_EQ(apply_rsurface_step(uv, 0.12, 0.0, 0, 0, 0, 0, closed, range), 0);
    EXPECT_EQ(uv[0], 1.0);
    ASSERT_EQ(apply_rsurface_step(uv, 0.05, 0.0, 0, 0, 0, 0, closed, range), 0);
    EXPECT_NEAR(uv[0], 0.05, 1e-15);
    free_rsurface(&tube);

    // A full circle and an untrimmed pcurve whose second point, not its
    // first, coincides with its last: not closed.
    gco_rsurface* open = rsurface_with(0, circle_generator(2, 0),
                                       cubic_generator({2, 0, 3, 0, 2, 3, -2, 0, 3, 0, 2, 3}, 0, 1));
    rsurface_closure_flag(open, &closed, &second, range);
    EXPECT_EQ(closed, 0);
    free_rsurface(&open);

    // A cone: curve 1 is a point, the side v = 0 is a pole; a step below it stops there.
    gco_rsurface* cone = rsurface_with(0, circle_generator(0, 0), circle_generator(2, 3));
    int32_t ucode, vcode;
    get_rsurface_degenerate_sides(cone, 0.001, &ucode, &vcode, range);
    EXPECT_EQ(vcode, 1);
    uv[0] = 0.3;
    uv[1] = 0.1;
    ASSERT_EQ(apply_rsurface_step(uv, 0.0, -0.4, 0, 0, ucode, vcode, 1, range), 0);
    EXPECT_EQ(uv[1], 0.0);
    free_rsurface(&cone);

    // Nothing applies: values outside [0, 1] are kept.
    uv[0] = 0.9;
    uv[1] = 0.9;
    ASSERT_EQ(apply_rsurface_step(uv, 0.3, 0.3, 0, 0, 0, 0, 0, range), 0);
    EXPECT_NEAR(uv[0], 1.2, 1e-15);
    EXPECT_NEAR(uv[1], 1.2, 1e-15);
}

TEST(RsurfaceInversion, FeetOfOffsetPoints) {
    for (int jdir : {0, 1}) {
        SCOPED_TRACE(jdir);
        gco_rsurface* r = rsurface_with(jdir, cubic_generator({0, 0, 0, 1, 0, 1, 2, 0, -1, 3, 0, 0}, 0, 3),
                                        arc_generator(0.5, 2.0));
        // The surface twists between the wavy cubic and the arc: a point can
        // have a nearer foot than the one it was drawn from.
        OffsetFeet feet{[r](const double* uv, double* rec) { return eval_rsurface_uv_derivs(uv, r, rec); },
                        [r](const double* P, double* uv, double* rec) {
                            return project_point_to_rsurface(P, r, 1e-9, 0, 0, rec, uv);
                        },
                        0.05, 0.95, 0.05, 0.95, 0.1};
        feet.same_foot = false;
        check_offset_feet(feet);
        free_rsurface(&r);
    }
}

TEST(RsurfaceInversion, UnsupportedCurveIsReported) {
    gco_rsurface* r = rsurface_with(0, string_generator({0, 0, 0, 1, 0, 0}), create_generator(-1));
    const double uv[2] = {0.5, 0.5};
    double rec[9];
    ProgressCapture capture;
    EXPECT_EQ(eval_rsurface_uv_derivs(uv, r, rec), -1);
    EXPECT_EQ(capture.text(), "  Unsupported Rsurface generator\n");
    free_rsurface(&r);
}

TEST(RsurfaceInversion, KeptRulingEndsFollowTheCurvesContents) {
    // The ruling ends and pole codes of pcurves are kept between queries; a
    // curve changed in place, or another surface, gets its own.
    gco_rsurface* r = rsurface_with(0, cubic_generator({0, 0, 0, 1, 0, 1, 2, 0, -1, 3, 0, 0}, 0, 3),
                                    cubic_generator({0, 2, 0, 1, 2, 0.5, 2, 2, 0, 3, 2, 1}, 2, 7));
    const double P[3] = {2.6, 1.0, 0.4};
    double u0, v0, d0;
    ASSERT_EQ(rsurface_start_point(P, r, &u0, &v0, &d0), 0);
    double rec0[9], uv0[2];
    ASSERT_EQ(project_point_to_rsurface(P, r, 1e-9, 0, 0, rec0, uv0), 0);

    // Curve 1 moved toward P in place: the start and foot are those of a
    // surface made with the moved curve.
    auto* c1 = static_cast<gco_pcurve*>(r->curves[0]->object);
    for (int i = 0; i < c1->npoints; ++i) c1->points[4 * i + 1] += 0.5;
    free_pcurve_data(&c1->samples);   // a change of the points drops the sample table
    gco_rsurface* moved = rsurface_with(0, cubic_generator({0, 0.5, 0, 1, 0.5, 1, 2, 0.5, -1, 3, 0.5, 0}, 0, 3),
                                        cubic_generator({0, 2, 0, 1, 2, 0.5, 2, 2, 0, 3, 2, 1}, 2, 7));
    double u1, v1, d1, mu, mv, md;
    ASSERT_EQ(rsurface_start_point(P, r, &u1, &v1, &d1), 0);
    ASSERT_EQ(rsurface_start_point(P, moved, &mu, &mv, &md), 0);
    EXPECT_EQ(u1, mu);
    EXPECT_EQ(v1, mv);
    EXPECT_EQ(d1, md);
    EXPECT_NE(d1, d0);
    double rec1[9], uv1[2], mrec[9], muv[2];
    ASSERT_EQ(project_point_to_rsurface(P, r, 1e-9, 0, 0, rec1, uv1), 0);
    ASSERT_EQ(project_point_to_rsurface(P, moved, 1e-9, 0, 0, mrec, muv), 0);
    EXPECT_EQ(uv1[0], muv[0]);
    EXPECT_EQ(uv1[1], muv[1]);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(rec1[k], mrec[k]) << k;

    // Curve 1 shrunk to its first point in place: v = 0 becomes a pole side,
    // and the inversion is that of a surface made so.
    for (int i = 0; i < c1->npoints; ++i) {
        for (int k = 0; k < 3; ++k) c1->points[4 * i + k] = c1->points[k];
    }
    free_pcurve_data(&c1->samples);
    gco_rsurface* cone = rsurface_with(0, cubic_generator({0, 0.5, 0, 0, 0.5, 0, 0, 0.5, 0, 0, 0.5, 0}, 0, 3),
                                       cubic_generator({0, 2, 0, 1, 2, 0.5, 2, 2, 0, 3, 2, 1}, 2, 7));
    int32_t ucode = 0, vcode = 0;
    double range[4];
    get_rsurface_degenerate_sides(cone, 0.001, &ucode, &vcode, range);
    EXPECT_EQ(vcode, 1);
    const double Q[3] = {-0.3, 0.2, 0.1};
    double rec2[9], uv2[2] = {0, 0}, crec[9], cuv[2] = {0, 0};
    const int a = project_point_to_rsurface(Q, r, 1e-9, 0, 0, rec2, uv2);
    const int b = project_point_to_rsurface(Q, cone, 1e-9, 0, 0, crec, cuv);
    EXPECT_EQ(a, b);
    EXPECT_EQ(uv2[0], cuv[0]);
    EXPECT_EQ(uv2[1], cuv[1]);
    free_rsurface(&cone);
    free_rsurface(&r);
    free_rsurface(&moved);
}
