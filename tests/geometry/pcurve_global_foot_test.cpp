// Point inversion onto pcurves finds the global foot: on random rational and
// polynomial curves of degree 1 to 5 (uneven knots, interior knots repeated
// up to corners, wild control polygons that come back near themselves), for
// points near the curve and far from it, the foot returned lies on the curve
// at its parameter and within the tolerance of the nearest point that a
// brute-force search finds (or is as near as that point: a tie, or a foot on
// the curve's extension beyond an end). The global check alone: it corrects a
// foot given to it that is only local, and leaves the global one alone.
#include "geometry/pcurve_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion_global.h"
#include "support/pcurve_nearest_point.h"

using namespace curve_test;

namespace {

double point_distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// One test per degree, so that they spread over the test shards.
class PcurveGlobalFoot : public ::testing::TestWithParam<int> {};

TEST_P(PcurveGlobalFoot, RandomCurvesGiveTheNearestFoot) {
    const int p = GetParam();
    std::mt19937 rng(45 + p);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int queries = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const bool rational = trial % 2 == 1;
        gco_pcurve* curve = random_pcurve(rng, p, rational);
        ASSERT_NE(curve, nullptr);
        for (int q = 0; q < 8; ++q) {
            // Far points in a box of 12 around the curve's box, near ones a
            // little off a random curve point.
            double P[3];
            if (q % 2 == 0) {
                for (double& c : P) c = 12 * unit(rng) - 6;
            } else {
                const double last = curve->knots[curve->npoints + curve->degree - 2];
                const double s = last * unit(rng);
                double on[3];
                ASSERT_EQ(eval_nurbs_pcurve(curve, 1, &s, 0, on), 0);
                for (int c = 0; c < 3; ++c) P[c] = on[c] + 0.2 * unit(rng) - 0.1;
            }
            for (double tol : {1e-6, 1e-4}) {
                SCOPED_TRACE("trial " + std::to_string(trial) + " point " + std::to_string(q) + " degree " +
                             std::to_string(p) + (rational ? " rational" : "") + " tol " + std::to_string(tol));
                double foot[3], t = 0, dist = 0;
                ASSERT_EQ(project_point_on_pcurve(curve, P, tol, foot, &t, &dist), 0);
                double on[3];
                ASSERT_EQ(eval_nurbs_pcurve(curve, 1, &t, 0, on), 0);
                EXPECT_LE(point_distance(on, foot), 1e-9 * (1 + point_distance(foot, P)));
                EXPECT_NEAR(dist, point_distance(foot, P), 1e-12 * (1 + dist));
                const NearestCurvePoint truth = nearest_pcurve_point(curve, P);
                ASSERT_TRUE(truth.found);
                const bool same_foot = point_distance(foot, truth.point) <= tol;
                const bool as_near = dist <= truth.dist + 1e-9 * (1 + truth.dist);
                EXPECT_TRUE(same_foot || as_near) << "foot " << foot[0] << " " << foot[1] << " " << foot[2] << " at t "
                                                  << t << " distance " << dist << "; nearest point at t " << truth.t
                                                  << " distance " << truth.dist;
                ++queries;
            }
        }
        free_pcurve(&curve);
    }
    EXPECT_EQ(queries, 40 * 8 * 2);
}

INSTANTIATE_TEST_SUITE_P(Degrees, PcurveGlobalFoot, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& info) { return "degree_" + std::to_string(info.param); });

// A curve that comes back near itself: the quadratic (0,0) (10,0) (10,2)
// (0,2) (0,4) (10,4), whose middle run passes below the point (5, 2.9). A
// foot given on the lower run (local) is replaced by the one on the middle or
// upper run, whichever is nearest; the nearest foot given is kept.
TEST(PcurveGlobalCheck, ReplacesALocalFootAndKeepsTheNearest) {
    gco_pcurve* curve = nurbs(2, unit_weights({0, 0, 0, 10, 0, 0, 10, 2, 0, 0, 2, 0, 0, 4, 0, 10, 4, 0}),
                              {0, 0, 1, 2, 3, 4, 4});
    ASSERT_NE(curve, nullptr);
    const double P[3] = {5, 2.9, 0};
    const NearestCurvePoint truth = nearest_pcurve_point(curve, P);
    ASSERT_TRUE(truth.found);
    // A local foot: the point of the lower run below P.
    double local_t = 0.5, local[3];
    ASSERT_EQ(eval_nurbs_pcurve(curve, 1, &local_t, 0, local), 0);
    double foot[3], t = 0, dist = 0;
    ASSERT_EQ(nearer_pcurve_foot(curve, P, point_distance(local, P), local_t, 1e-9, 1e-6, foot, &t, &dist), 1);
    EXPECT_NEAR(dist, truth.dist, 1e-9);
    EXPECT_LE(point_distance(foot, truth.point), 1e-6);
    // The nearest foot itself: nothing nearer.
    double again[3], t2 = 0, d2 = 0;
    EXPECT_EQ(nearer_pcurve_foot(curve, P, dist, t, 1e-9, 1e-6, again, &t2, &d2), 0);
    // Without a known foot the check finds it alone.
    EXPECT_EQ(nearer_pcurve_foot(curve, P, HUGE_VAL, NAN, 1e-9, 1e-6, again, &t2, &d2), 1);
    EXPECT_LE(point_distance(again, truth.point), 1e-6);
    // The inversion gives the same foot.
    ASSERT_EQ(project_point_on_pcurve(curve, P, 1e-6, again, &t2, &d2), 0);
    EXPECT_LE(point_distance(again, truth.point), 1e-6);
    // A weight that is not positive, or a degree without control points
    // enough, cannot be searched this way.
    curve->points[4 * 2 + 3] = -1.0;
    curve->rational = 1;
    EXPECT_EQ(nearer_pcurve_foot(curve, P, HUGE_VAL, NAN, 1e-9, 1e-6, again, &t2, &d2), -1);
    free_pcurve(&curve);
}

}  // namespace
