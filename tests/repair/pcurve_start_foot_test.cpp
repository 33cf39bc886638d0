// The inversion onto a pcurve from a start parameter, the unpacking of its
// control points and the index list: checked against the general inversion
// and against points known to be feet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gco/objects/pcurve.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_span_eval.h"

namespace {




// A cubic in the xy plane over four spans, knots 0 .. 4.
gco_pcurve* wavy_cubic() {
    // Seven control points of degree 3 take 7 + 3 - 1 = 9 knots here, so each end value stands
    // three times, not four. The x coordinates rise by 1 from point to point, which makes x grow
    // with the parameter at a rate of at least 1: the curve never meets itself and its tangent is
    // never zero.
    return curve_test::nurbs(3,
                 curve_test::unit_weights({0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0.5, 0, 4, 2, 0, 5, 0, 0, 6, 1, 0}),
                 {0, 0, 0, 1, 2, 3, 4, 4, 4});
}

double point_distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(PcurveStartFoot, AStartAtTheFootSettlesAtOnce) {
    gco_pcurve* c = wavy_cubic();
    const double t0 = 1.3;
    double C[6];
    ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &t0, 0, C), 0);
    // dist starts at 1 so that the check below fails unless the call writes it.
    double t = t0, foot[3], dist = 1;
    ASSERT_EQ(project_point_on_nurbs_pcurve_from(c, C, 1, 1e-6, &t, foot, &dist), 0);
    EXPECT_DOUBLE_EQ(t, t0);
    EXPECT_LT(dist, 1e-12);
    free_pcurve(&c);
}

TEST(PcurveStartFoot, AgreesWithTheGeneralInversionNearTheCurve) {
    gco_pcurve* c = wavy_cubic();
    for (double s = 0.2; s < 3.9; s += 0.35) {
        double C[6];
        ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &s, 0, C), 0);
        // Off the curve along its normal in the plane.
        const double len = std::hypot(C[3], C[4]);
        // C[3] and C[4] are the tangent, turned by 90 degrees and scaled to 0.01. A tangent of (3,
        // 4) has len 5 and gives the offset (-0.008, 0.006).
        const double P[3] = {C[0] - 0.01 * C[4] / len, C[1] + 0.01 * C[3] / len, 0.0};
        // The start is 0.05 past the sampled parameter, so the iteration has to move. The last
        // sample is 3.7, which keeps the start inside the knot range.
        double t = s + 0.05, foot[3], dist = 0;
        ASSERT_EQ(project_point_on_nurbs_pcurve_from(c, P, 1, 1e-7, &t, foot, &dist), 0);
        double t2 = 0, foot2[3], dist2 = 0;
        // The general inversion takes the foot before the parameter, the other way round from the
        // call above.
        ASSERT_EQ(project_point_on_pcurve(c, P, 1e-7, foot2, &t2, &dist2), 0);
        EXPECT_NEAR(dist, dist2, 1e-6) << "at s = " << s;
        EXPECT_NEAR(t, t2, 1e-4) << "at s = " << s;
        // This is the tightest check on the parameter too: x advances at least as fast as t, so
        // feet within 1e-5 mean parameters within 1e-5.
        EXPECT_NEAR(point_distance(foot, foot2), 0.0, 1e-5);
    }
    free_pcurve(&c);
}

TEST(PcurveStartFoot, AFarStartIsBoundedAndStillFindsTheFoot) {
    // From the far end: Newton steps are cut to the average knot span, and
    // whatever the fast path does, the answer is a foot of the general one.
    gco_pcurve* c = wavy_cubic();
    const double s = 3.6;
    double C[6];
    ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &s, 0, C), 0);
    double t = 0.0, foot[3], dist = 0;
    ASSERT_EQ(project_point_on_nurbs_pcurve_from(c, C, 1, 1e-7, &t, foot, &dist), 0);
    EXPECT_LT(dist, 1e-5);
    // C lies on the curve and x is monotone, so s is the only parameter at distance zero.
    EXPECT_NEAR(t, s, 1e-4);
    free_pcurve(&c);
}

TEST(PcurveStartFoot, AFootBeyondTheKnotRangeEndsInTheGeneralInversion) {
    gco_pcurve* c = wavy_cubic();
    // At t = 0 the tangent runs along (1, 1), and P lies at (-1, -1) from there: the distance
    // still falls as t drops below the range.
    const double P[3] = {-1.0, -1.0, 0.0};  // behind the start
    double t = 0.5, foot[3], dist = 0;
    ASSERT_EQ(project_point_on_nurbs_pcurve_from(c, P, 1, 1e-6, &t, foot, &dist), 0);
    double t2 = 0, foot2[3], dist2 = 0;
    ASSERT_EQ(project_point_on_pcurve(c, P, 1e-6, foot2, &t2, &dist2), 0);
    // Equality to rounding, not mere closeness, shows that the result is the general inversion's
    // own.
    EXPECT_DOUBLE_EQ(t, t2);
    EXPECT_DOUBLE_EQ(dist, dist2);
    free_pcurve(&c);
}

TEST(PcurveStartFoot, AnyOtherModeIsTheGeneralInversion) {
    gco_pcurve* c = wavy_cubic();
    const double P[3] = {2.5, 0.3, 0.2};
    // The start lies near x = 6 while P has x = 2.5, and mode 0 has to give the general answer
    // regardless of it.
    double t = 3.9, foot[3], dist = 0;
    ASSERT_EQ(project_point_on_nurbs_pcurve_from(c, P, 0, 1e-6, &t, foot, &dist), 0);
    double t2 = 0, foot2[3], dist2 = 0;
    ASSERT_EQ(project_point_on_pcurve(c, P, 1e-6, foot2, &t2, &dist2), 0);
    EXPECT_DOUBLE_EQ(t, t2);
    EXPECT_DOUBLE_EQ(dist, dist2);
    free_pcurve(&c);
}

TEST(PcurveStartFoot, RefusesMissingArguments) {
    gco_pcurve* c = wavy_cubic();
    double t = 0.5, foot[3], dist = 0;
    const double P[3] = {0, 0, 0};
    EXPECT_EQ(project_point_on_nurbs_pcurve_from(nullptr, P, 1, 1e-6, &t, foot, &dist), -1);
    EXPECT_EQ(project_point_on_nurbs_pcurve_from(c, P, 1, 1e-6, nullptr, foot, &dist), -1);
    // A start that is not a number goes to the general inversion.
    t = std::nan("");
    EXPECT_EQ(project_point_on_nurbs_pcurve_from(c, P, 1, 1e-6, &t, foot, &dist), 0);
    EXPECT_LT(dist, 1e-9);
    free_pcurve(&c);
}

TEST(PcurveStartFoot, EqualWeightsAreEvaluatedAsPolynomialAndStaySo) {
    std::vector<double> pts = curve_test::unit_weights({0, 0, 0, 1, 1, 0, 2, 0, 0});
    // Points are packed as x, y, z, weight, so index 3 and every fourth one after it is a weight.
    for (size_t i = 3; i < pts.size(); i += 4) pts[i] = 2.0;
    gco_pcurve* c = curve_test::nurbs(2, pts, {0, 0, 1, 1}, 1);
    const double t = 0.5;
    const int32_t span = 0;
    double out[6];
    ASSERT_EQ(eval_pcurve_at_spans(c, 1, &t, 0, &span, 1, out), 0);
    // The evaluation leaves the flag at 0 on the pcurve itself. Equal weights cancel: at 0.5 the y
    // value is 0.5 * 1 = 0.5, the same as with unit weights.
    EXPECT_EQ(c->rational, 0);
    EXPECT_NEAR(out[0], 1.0, 1e-12);
    EXPECT_NEAR(out[1], 0.5, 1e-12);
    free_pcurve(&c);
}

TEST(PcurveUnpack, SplitsPointsAndWeightsWithWorkRoom) {
    std::vector<double> pts = {0, 0, 0, 1, 1, 2, 3, 0.5, 4, 5, 6, 2};
    gco_pcurve* c = curve_test::nurbs(2, pts, {0, 0, 1, 1}, 1);
    int32_t p = 0, m = 0, nk = 0, rational = 0;
    double *block = nullptr, *xyz = nullptr, *w = nullptr, *work = nullptr;
    ASSERT_EQ(unpack_nurbs_pcurve(c, 4, &p, &m, &nk, &rational, &block, &xyz, &w, &work), 0);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(nk, 4);
    EXPECT_EQ(rational, 1);
    // xyz is packed by threes: index 3 is the x of the second point, index 8 the z of the third.
    // The 1.0 beside a weight of 0.5 shows that coordinates are not multiplied by their weights.
    EXPECT_DOUBLE_EQ(xyz[3], 1.0);
    EXPECT_DOUBLE_EQ(xyz[8], 6.0);
    EXPECT_DOUBLE_EQ(w[1], 0.5);
    // The work room follows the m = 3 weights in the same allocation, so freeing block releases
    // xyz, w and work together.
    EXPECT_EQ(work, w + 3);
    for (int i = 0; i < (2 * 2 + 2) * 4; ++i) work[i] = 1.0;  // the room is there (the sanitizer checks)
    std::free(block);
    EXPECT_EQ(unpack_nurbs_pcurve(nullptr, 4, &p, &m, &nk, &rational, &block, &xyz, &w, &work), -1);
    // block still held the freed address from above; the refused call has to reset it to null.
    EXPECT_EQ(block, nullptr);
    free_pcurve(&c);
}

TEST(PcurveIndexList, CountsFromZero) {
    std::vector<double> list;
    make_index_list(3, 7, list);
    // Both bounds count, 7 - 3 + 1 = 5 entries, and the values start at 0 whatever the first bound
    // is.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_DOUBLE_EQ(list[0], 0.0);
    EXPECT_DOUBLE_EQ(list[4], 4.0);
    make_index_list(5, 4, list);
    // A last index below the first gives no entries, and what the list held before is dropped.
    EXPECT_TRUE(list.empty());
}

}  // namespace
