// The foot of a point on a straight pcurve (degree 1, two points) in closed
// form: exact on constructed points, beside the segment and beyond both ends;
// far beyond them the same end point as the iteration;
// the same foot as the iteration of the other pcurves (within the tolerance)
// over a table of random points, for the full and the once inversion; no
// sample table built; the curves that keep the iteration (differing weights,
// coincident points, a third point) and what they give; bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"

using namespace curve_test;

namespace {

// Two-point degree-1 pcurve from A to B on the knots k0, k1 with an origin.
gco_pcurve* straight_between(const double A[3], const double B[3], double k0, double k1, const double origin[3],
                             int rational = 0, double wa = 1.0, double wb = 1.0) {
    return nurbs(1, {A[0], A[1], A[2], wa, B[0], B[1], B[2], wb}, {k0, k1}, rational, nullptr, origin);
}

// The closed form off for the scope: straight pcurves take the iteration.
class IterationOnly {
public:
    IterationOnly() : previous_(pcurve_straight_closed_form(0)) {}
    ~IterationOnly() { pcurve_straight_closed_form(previous_); }
    IterationOnly(const IterationOnly&) = delete;
    IterationOnly& operator=(const IterationOnly&) = delete;

private:
    int previous_;
};

double straight_gap(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

const double kA[3] = {1.0, -2.0, 0.5};
const double kB[3] = {7.0, 2.0, -1.5};
const double kOrigin[3] = {10.0, 20.0, -5.0};

TEST(PcurveStraightFoot, ConstructedFeetAreExactBesideAndBeyondTheEnds) {
    gco_pcurve* c = straight_between(kA, kB, 2.0, 5.0, kOrigin);
    ASSERT_NE(c, nullptr);
    const double D[3] = {kB[0] - kA[0], kB[1] - kA[1], kB[2] - kA[2]};
    // A normal of D: D x (0, 0, 1), scaled.
    const double N[3] = {D[1], -D[0], 0.0};
    // Rows: position s along the segment (beyond the ends too), normal offset.
    const double rows[][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.5, 0.3}, {0.25, -2.0}, {-0.4, 0.1}, {1.7, 0.5}, {-1.2, 0.0}};
    for (const auto& row : rows) {
        const double s = row[0], h = row[1];
        double F[3], P[3];
        for (int i = 0; i < 3; ++i) {
            F[i] = kOrigin[i] + kA[i] + s * D[i];
            P[i] = F[i] + h * N[i];
        }
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(project_point_on_pcurve(c, P, 1e-6, foot, &t, &dist), 0) << "s " << s << " h " << h;
        EXPECT_NEAR(t, 2.0 + 3.0 * s, 1e-12) << "s " << s << " h " << h;
        EXPECT_LT(straight_gap(foot, F), 1e-12) << "s " << s << " h " << h;
        EXPECT_NEAR(dist, std::fabs(h) * std::sqrt(N[0] * N[0] + N[1] * N[1]), 1e-12) << "s " << s << " h " << h;
        // The foot is the curve's point at t (continued beyond the ends).
        double at[6];
        ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &t, 0, at), 0);
        EXPECT_LT(straight_gap(at, foot), 1e-12);
    }
    EXPECT_EQ(c->samples, nullptr) << "no sample table for a straight pcurve";
    free_pcurve(&c);
}

// Far beyond an end the iteration gives the end point (the evaluation
// refuses parameters more than two ranges out): such points keep it, and
// the once inversion keeps its own way beyond the ends.
TEST(PcurveStraightFoot, FarBeyondTheEndsTheIterationDecides) {
    const double D[3] = {kB[0] - kA[0], kB[1] - kA[1], kB[2] - kA[2]};
    for (const double s : {-3.0, -1.3, 2.3, 4.0, -0.2, 1.1}) {
        double P[3];
        for (int i = 0; i < 3; ++i) P[i] = kOrigin[i] + kA[i] + s * D[i] + (i == 2 ? 0.7 : 0.0);
        for (const bool once : {false, true}) {
            gco_pcurve* c = straight_between(kA, kB, 2.0, 5.0, kOrigin);
            gco_pcurve* iterated = straight_between(kA, kB, 2.0, 5.0, kOrigin);
            double f0[3], f1[3], t0 = 0, t1 = 0, d0 = 0, d1 = 0;
            ASSERT_EQ(once ? project_point_on_pcurve_once(c, P, 1e-6, f0, &t0, &d0)
                           : project_point_on_pcurve(c, P, 1e-6, f0, &t0, &d0),
                      0);
            {
                IterationOnly iteration;
                ASSERT_EQ(once ? project_point_on_pcurve_once(iterated, P, 1e-6, f1, &t1, &d1)
                               : project_point_on_pcurve(iterated, P, 1e-6, f1, &t1, &d1),
                          0);
            }
            EXPECT_NEAR(t0, t1, 1e-6) << "s " << s << " once " << once;
            EXPECT_NEAR(d0, d1, 1e-6) << "s " << s << " once " << once;
            EXPECT_LT(straight_gap(f0, f1), 1e-6) << "s " << s << " once " << once;
            if (s < -2.0) {
                EXPECT_EQ(t0, 2.0) << "the start point";
            }
            if (s > 3.0) {
                EXPECT_EQ(t0, 5.0) << "the end point";
            }
            free_pcurve(&c);
            free_pcurve(&iterated);
        }
    }
}

// Random points about the segment and beyond its ends: the closed form and
// the iteration find the same foot within the tolerance asked, for both
// entry points and through the dispatch by GCO type.
TEST(PcurveStraightFoot, AgreesWithTheIterationOnRandomPoints) {
    std::mt19937 rng(92);
    std::uniform_real_distribution<double> along(-1.5, 2.5), off(-3.0, 3.0);
    const double D[3] = {kB[0] - kA[0], kB[1] - kA[1], kB[2] - kA[2]};
    for (const double tol : {1e-6, 1e-3}) {
        for (int n = 0; n < 200; ++n) {
            const double s = along(rng);
            double P[3];
            for (int i = 0; i < 3; ++i) P[i] = kOrigin[i] + kA[i] + s * D[i] + off(rng);
            gco_pcurve* closed = straight_between(kA, kB, -1.0, 3.0, kOrigin);
            gco_pcurve* iterated = straight_between(kA, kB, -1.0, 3.0, kOrigin);
            ASSERT_NE(closed, nullptr);
            ASSERT_NE(iterated, nullptr);
            double f0[3], f1[3], t0 = 0, t1 = 0, d0 = 0, d1 = 0;
            const bool once = n % 2 == 1;
            ASSERT_EQ(once ? project_point_on_pcurve_once(closed, P, tol, f0, &t0, &d0)
                           : project_point_on_curve(closed, GCO_PCURVE, P, tol, f0, &t0, &d0),
                      0);
            {
                IterationOnly iteration;
                ASSERT_EQ(once ? project_point_on_pcurve_once(iterated, P, tol, f1, &t1, &d1)
                               : project_point_on_pcurve(iterated, P, tol, f1, &t1, &d1),
                          0);
            }
            // The iteration stops within a tenth of tol along the line.
            EXPECT_LT(straight_gap(f0, f1), tol) << "point " << n << " s " << s;
            EXPECT_NEAR(t0, t1, tol) << "point " << n << " s " << s;
            EXPECT_NEAR(d0, d1, tol) << "point " << n << " s " << s;
            EXPECT_LE(d0, d1 + 1e-12) << "the closed form is never farther";
            // Where the closed form serves, no table is built.
            double along_d = 0.0, dd = 0.0;
            for (int i = 0; i < 3; ++i) {
                along_d += (P[i] - kOrigin[i] - kA[i]) * D[i];
                dd += D[i] * D[i];
            }
            const double sp = along_d / dd;
            if (once ? (sp > 0.01 && sp < 0.99) : (sp > -1.2 && sp < 2.2)) {
                EXPECT_EQ(closed->samples, nullptr);
            }
            free_pcurve(&closed);
            free_pcurve(&iterated);
        }
    }
}

TEST(PcurveStraightFoot, EqualWeightsClearTheRationalFlagAsTheIterationDoes) {
    const double P[3] = {12.0, 19.0, -4.0};
    gco_pcurve* closed = straight_between(kA, kB, 0.0, 1.0, kOrigin, 1, 2.0, 2.0 + 1e-9);
    gco_pcurve* iterated = straight_between(kA, kB, 0.0, 1.0, kOrigin, 1, 2.0, 2.0 + 1e-9);
    double f0[3], f1[3], t0 = 0, t1 = 0, d0 = 0, d1 = 0;
    ASSERT_EQ(project_point_on_pcurve(closed, P, 1e-6, f0, &t0, &d0), 0);
    {
        IterationOnly iteration;
        ASSERT_EQ(project_point_on_pcurve(iterated, P, 1e-6, f1, &t1, &d1), 0);
    }
    EXPECT_EQ(closed->rational, 0);
    EXPECT_EQ(iterated->rational, 0);
    EXPECT_EQ(closed->samples, nullptr);
    EXPECT_NEAR(t0, t1, 1e-6);
    EXPECT_LT(straight_gap(f0, f1), 1e-6);
    free_pcurve(&closed);
    free_pcurve(&iterated);
}

// Differing weights make the parameter run unevenly along the line: the
// iteration serves, and its foot is the curve's own point at t.
TEST(PcurveStraightFoot, DifferingWeightsKeepTheIteration) {
    const double zero[3] = {0, 0, 0};
    const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0};
    gco_pcurve* c = straight_between(A, B, 0.0, 1.0, zero, 1, 1.0, 3.0);
    const double P[3] = {1.0, 2.0, 0.0};
    double foot[3], t = 0, dist = 0;
    ASSERT_EQ(project_point_on_pcurve(c, P, 1e-8, foot, &t, &dist), 0);
    EXPECT_NE(c->samples, nullptr) << "the iteration built its table";
    EXPECT_EQ(c->rational, 1);
    EXPECT_NEAR(foot[0], 1.0, 1e-6);
    EXPECT_NEAR(foot[1], 0.0, 1e-12);
    EXPECT_NEAR(dist, 2.0, 1e-6);
    double at[6];
    ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &t, 0, at), 0);
    EXPECT_LT(straight_gap(at, foot), 1e-6);
    // x(t) = 12 t / (1 + 2 t) = 1 at t = 0.1, not at the even 0.25.
    EXPECT_NEAR(t, 0.1, 1e-6);
    free_pcurve(&c);
}

// Coincident points, and a straight pcurve of three points, take the
// iteration: the same results with the closed form on or off.
TEST(PcurveStraightFoot, OtherStraightFormsGiveTheSameResultsEitherWay) {
    const double zero[3] = {0, 0, 0};
    const double P[3] = {2.0, 1.0, 0.5};
    const std::vector<std::vector<double>> shapes = {
        {3, 3, 3, 1, 3, 3, 3, 1},                 // coincident ends
        {0, 0, 0, 1, 2, 1, 0, 1, 4, 2, 0, 1}};    // three collinear points
    for (const auto& points : shapes) {
        const std::vector<double> knots = points.size() == 8 ? std::vector<double>{0, 1} : std::vector<double>{0, 1, 2};
        gco_pcurve* on = nurbs(1, points, knots, 0, nullptr, zero);
        gco_pcurve* off = nurbs(1, points, knots, 0, nullptr, zero);
        double f0[3], f1[3], t0 = 0, t1 = 0, d0 = 0, d1 = 0;
        const int r0 = project_point_on_pcurve(on, P, 1e-6, f0, &t0, &d0);
        int r1 = 0;
        {
            IterationOnly iteration;
            r1 = project_point_on_pcurve(off, P, 1e-6, f1, &t1, &d1);
        }
        EXPECT_EQ(r0, r1);
        if (r0 == 0 && r1 == 0) {
            EXPECT_EQ(t0, t1);
            EXPECT_EQ(d0, d1);
            EXPECT_EQ(straight_gap(f0, f1), 0.0);
        }
        EXPECT_EQ(on->samples != nullptr, off->samples != nullptr) << "both took the iteration";
        free_pcurve(&on);
        free_pcurve(&off);
    }
}

TEST(PcurveStraightFoot, BadInputFails) {
    gco_pcurve* c = straight_between(kA, kB, 0.0, 1.0, kOrigin);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[][3] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}};
    double foot[3], t = 0, dist = 0;
    for (const auto& P : bad) {
        EXPECT_EQ(project_point_on_pcurve(c, P, 1e-6, foot, &t, &dist), -1);
        EXPECT_EQ(project_point_on_pcurve_once(c, P, 1e-6, foot, &t, &dist), -1);
    }
    EXPECT_EQ(c->samples, nullptr);
    const double P[3] = {0, 0, 0};
    EXPECT_EQ(project_point_on_pcurve(c, P, 1e-6, nullptr, &t, &dist), -1);
    EXPECT_EQ(project_point_on_pcurve(c, P, 1e-6, foot, nullptr, &dist), -1);
    EXPECT_EQ(project_point_on_pcurve(c, P, 1e-6, foot, &t, nullptr), -1);
    // Knots that do not rise: no closed form, and the iteration decides.
    gco_pcurve* flat = straight_between(kA, kB, 1.0, 1.0, kOrigin);
    gco_pcurve* flat_off = straight_between(kA, kB, 1.0, 1.0, kOrigin);
    double f1[3], t1 = 0, d1 = 0;
    const int r0 = project_point_on_pcurve(flat, P, 1e-6, foot, &t, &dist);
    int r1 = 0;
    {
        IterationOnly iteration;
        r1 = project_point_on_pcurve(flat_off, P, 1e-6, f1, &t1, &d1);
    }
    EXPECT_EQ(r0, r1);
    free_pcurve(&flat);
    free_pcurve(&flat_off);
    free_pcurve(&c);
}

}  // namespace
