// Pcurve evaluation. Random B-splines of degrees 1 to 5, rational and not,
// clamped and not, are evaluated against a plain de Boor evaluation written
// here, and their first and second derivatives against central differences.
// The form conventions (parameter mapping, origin, rational flag clearing,
// implied knots of form 's', the Bezier span of form 'z') and bad input are
// checked on small hand-made curves.
#include "geometry/pcurve_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_test_support.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/bspline_reference.h"
#include "support/test_constants.h"

namespace {


using test_bspline::norm3;
using test_bspline::Spline;

// Point at t by de Boor's algorithm (geometry/bspline_reference.h).
void de_boor(const Spline& s, double t, double out[3]) {
    double rows[9];
    test_bspline::de_boor_rows(s, t, 0, rows);
    for (int c = 0; c < 3; ++c) out[c] = rows[c];
}

// A random spline: knots with random gaps, an inner knot doubled now and then
// (degree 2 and up), clamped (end knots repeated p times) or with distinct end
// knots; points in a box; weights 0.5..2.
Spline random_pcurve_spline(std::mt19937& rng, int p, int m, bool rational, bool clamped) {
    // Gaps are at least 0.2, so two knots coincide only where the code below repeats one on
    // purpose.
    std::uniform_real_distribution<double> gap(0.2, 1.5), coord(-5.0, 5.0), weight(0.5, 2.0);
    std::uniform_int_distribution<int> coin(0, 4);
    Spline s;
    s.p = p;
    s.m = m;
    s.rational = rational;
    // This count brings the knot total to m + p - 1 in both cases. With p = 3 and m = 6, a clamped
    // spline gets 2 inner knots between 3 + 3 end knots, and an unclamped one gets all 8 here.
    const int inner = clamped ? m - p - 1 : m + p - 1;
    double value = coord(rng);
    if (clamped) s.knots.assign(p, value);
    bool repeated = true;   // no repeat of the first inner knot
    for (int i = 0; i < inner; ++i) {
        // The flag also blocks a second repeat in a row, so an inner knot is at most double. The
        // coin is drawn only when a repeat is allowed, so changing this condition shifts the
        // random stream and with it all later curves.
        bool repeat = p >= 2 && !repeated && coin(rng) == 0;
        if (!repeat) value += gap(rng);
        repeated = repeat;
        s.knots.push_back(value);
    }
    // The gap is drawn once and the result inserted p times, which makes the end knots exactly
    // equal.
    if (clamped) s.knots.insert(s.knots.end(), p, value + gap(rng));
    for (int i = 0; i < 3 * m; ++i) s.xyz.push_back(coord(rng));
    // Weights are stored even for a polynomial spline, because the kernel wrapper and to_pcurve
    // read s.w regardless of the flag.
    for (int i = 0; i < m; ++i) s.w.push_back(rational ? weight(rng) : 1.0);
    return s;
}

// Evaluates with the kernel; rows 0..2.
bool kernel(const Spline& s, double t, int nderiv, double* out) {
    // The 3 after the weights is the step in doubles from one point to the next: xyz holds bare x,
    // y, z. Calls on a curve's own x, y, z, w array pass 4 instead.
    return eval_rational_bspline(s.xyz.data(), s.m, s.p, s.knots.data(), s.rational ? 1 : 0, s.w.data(), 3, nderiv, t,
                                 out) == 0;
}

// A pcurve of form 'n' from a spline (x, y, z, w points).
gco_pcurve* to_pcurve(const Spline& s, const double origin[3]) {
    std::vector<double> pts;
    // The coordinates go in as they are, not multiplied by the weight.
    for (int i = 0; i < s.m; ++i) pts.insert(pts.end(), {s.xyz[3 * i], s.xyz[3 * i + 1], s.xyz[3 * i + 2], s.w[i]});
    const double ext[2] = {0, 0};
    return create_pcurve(702, s.p, s.m, pts.data(), s.knots.data(), origin, 0, ext, 0, s.rational ? 1 : 0, 0, 0, 0);
}

}  // namespace

// ---- Random splines against de Boor and finite differences ---------------------------

TEST(PcurveEval, RandomSplinesAgreeWithDeBoorAndFiniteDifferences) {
    // The seed is fixed, so a failure can be repeated with the same curves. All cases draw from
    // this one generator in turn, and adding or reordering a draw changes every curve after it.
    std::mt19937 rng(20240611);
    int checked = 0;
    for (int p = 1; p <= 5; ++p) {
        for (int rational = 0; rational <= 1; ++rational) {
            for (int clamped = 0; clamped <= 1; ++clamped) {
                for (int trial = 0; trial < 6; ++trial) {
                    // The count runs from p + 1 to p + 11. At p + 1 a clamped spline has no inner
                    // knot and is a single Bezier span.
                    const int m = p + 1 + trial * 2;
                    Spline s = random_pcurve_spline(rng, p, m, rational, clamped);
                    SCOPED_TRACE("p " + std::to_string(p) + " m " + std::to_string(m) + " rational " +
                                 std::to_string(rational) + " clamped " + std::to_string(clamped));
                    // These are the outermost knots. On an unclamped spline they reach beyond the
                    // domain, which runs from knots[p - 1] to knots[m - 1], so some parameters
                    // drawn below are extrapolated.
                    const double lo = s.knots.front(), hi = s.knots.back(), range = hi - lo;
                    // The step grows with the range, so that it stays the same small fraction of
                    // the curve whatever the knots are.
                    const double h = 1e-5 * range;
                    std::uniform_real_distribution<double> where(lo, hi);
                    for (int k = 0; k < 12; ++k) {
                        double t = where(rng);
                        // Derivatives jump at knots: stay 2h away from every knot.
                        bool near_knot = false;
                        for (double x : s.knots) near_knot = near_knot || std::fabs(x - t) < 2 * h;
                        if (near_knot) continue;
                        double ref[3], row[9], minus[9], plus[9];
                        de_boor(s, t, ref);
                        // Two derivatives fill nine doubles: the point at 0, the first derivative
                        // at 3 and the second at 6.
                        ASSERT_TRUE(kernel(s, t, 2, row));
                        ASSERT_TRUE(kernel(s, t - h, 2, minus));
                        ASSERT_TRUE(kernel(s, t + h, 2, plus));
                        const double scale = 1.0 + norm3(ref);
                        // The added 1 keeps the tolerances from shrinking to nothing where a
                        // derivative is close to zero.
                        const double d1 = 1.0 + norm3(row + 3), d2 = 1.0 + norm3(row + 6);
                        for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[c], ref[c], 1e-11 * scale);
                        // Derivatives inside the domain only: outside it a
                        // rational curve may run towards a pole (W -> 0).
                        if (t < s.knots[p - 1] || t > s.knots[m - 1]) continue;
                        for (int c = 0; c < 3; ++c) {
                            // The last factor loosens the bound on short ranges, where derivatives
                            // in t grow. A clamped spline without inner knots can have a range of
                            // only 0.2, which gives a factor of 6.
                            EXPECT_NEAR(row[3 + c], (plus[c] - minus[c]) / (2 * h), 1e-5 * d1 * (1 + 1 / range));
                            // The second derivative is checked against differences of the kernel's
                            // first derivatives, not second differences of points, so rounding is
                            // divided by h once and not by its square. This relies on the first
                            // derivative having been checked just above.
                            EXPECT_NEAR(row[6 + c], (plus[3 + c] - minus[3 + c]) / (2 * h), 1e-5 * d2 * (1 + 1 / range));
                        }
                        // Polynomial pieces of degree 1 have no second derivative.
                        if (p == 1 && !rational) {
                            EXPECT_EQ(norm3(row + 6), 0.0);
                        }
                        // Only parameters that got past both skips count here.
                        ++checked;
                    }
                    // The ends and points past them (extrapolated on the end spans).
                    for (double t : {lo, hi, hi + 0.3 * range, lo - 0.3 * range}) {
                        // With no derivatives asked for, the kernel writes one row, so three
                        // doubles are enough.
                        double ref[3], row[3];
                        de_boor(s, t, ref);
                        ASSERT_TRUE(kernel(s, t, 0, row));
                        // The bound is looser than inside the range because extrapolation by 0.3
                        // of the range makes the basis values large and of mixed sign, and their
                        // cancellation costs digits.
                        for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[c], ref[c], 1e-9 * (1.0 + norm3(ref)));
                    }
                }
            }
        }
    }
    // The loops offer 5 * 2 * 2 * 6 * 12 = 1440 parameters. This guards against the skips quietly
    // emptying the test.
    EXPECT_GT(checked, 500);
}

// Ties the three curve evaluators to the kernel checked above. Two of them add the curve's origin
// to the point, the local one does not, and none adds it to the derivative.
TEST(PcurveEval, CurveEvaluatorsAgreeWithTheKernel) {
    std::mt19937 rng(7);
    const double origin[3] = {10.0, -2.0, 0.5};
    for (int p = 1; p <= 5; ++p) {
        for (int rational = 0; rational <= 1; ++rational) {
            Spline s = random_pcurve_spline(rng, p, p + 4, rational, true);
            gco_pcurve* curve = to_pcurve(s, origin);
            ASSERT_NE(curve, nullptr);
            const double lo = s.knots.front(), hi = s.knots.back();
            // The curve is untrimmed, so with the relative flag set these fractions map onto the
            // whole knot range; 0 and 1 land on the end knots themselves.
            const double fractions[4] = {0.0, 0.3, 0.77, 1.0};
            double pts[12], ders[24], local[24];
            ASSERT_EQ(eval_pcurve(curve, 4, fractions, 1, pts), 0);
            ASSERT_EQ(eval_pcurve_derivs(curve, 4, fractions, 1, ders), 0);
            ASSERT_EQ(eval_nurbs_pcurve_derivs_local(curve, 4, fractions, 1, local), 0);
            for (int i = 0; i < 4; ++i) {
                double row[6];
                ASSERT_TRUE(kernel(s, lo + fractions[i] * (hi - lo), 1, row));
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(pts[3 * i + c], row[c] + origin[c], 1e-12 * (1 + std::fabs(row[c])));
                    EXPECT_NEAR(ders[6 * i + c], row[c] + origin[c], 1e-12 * (1 + std::fabs(row[c])));
                    EXPECT_NEAR(ders[6 * i + 3 + c], row[3 + c], 1e-12 * (1 + std::fabs(row[3 + c])));
                    EXPECT_NEAR(local[6 * i + c], row[c], 1e-12 * (1 + std::fabs(row[c])));
                    // Compared exactly: the origin must have no effect at all on the derivative,
                    // not even by rounding.
                    EXPECT_EQ(local[6 * i + 3 + c], ders[6 * i + 3 + c]);
                }
            }
            free_pcurve(&curve);
        }
    }
}

// ---- Form conventions ---------------------------------------------------------------------

namespace {

// Cubic form 'n' on knots 0 0 0 1 2 3 3 3 (six points along a bent line).
gco_pcurve* cubic_n(int trim_flag, double e0, double e1, int rational = 0, double w = 1.0) {
    // All six points share the weight w, so w cancels and the curve has the same shape for any
    // positive w, whether or not it is flagged rational.
    const double pts[24] = {0, 0, 0, w, 1, 2, 0, w, 2, -1, 1, w, 3, 0, 0, w, 4, 3, 1, w, 5, 1, 0, w};
    const double knots[8] = {0, 0, 0, 1, 2, 3, 3, 3};
    const double origin[3] = {0, 0, 0};
    const double ext[2] = {e0, e1};
    return create_pcurve(702, 3, 6, pts, knots, origin, trim_flag, ext, 0, rational, 0, 0, 0);
}

}  // namespace

// The fourth argument selects relative parameters. With trim flag 1 they map onto the extents, so
// 0.5 gives 0.2 + 0.5 * 0.4 = 0.4. With flag 2 the extents are passed over and 0.5 gives 1.5, the
// middle of the knots 0 to 3.
TEST(PcurveEval, RelativeParametersFollowTheTrim) {
    gco_pcurve* trimmed = cubic_n(1, 0.2, 0.6);
    gco_pcurve* flagged2 = cubic_n(2, 0.2, 0.6);
    const double s[3] = {0.0, 0.5, 1.0};
    const double t[3] = {0.2, 0.4, 0.6};
    const double full[3] = {0.0, 1.5, 3.0};
    double a[9], b[9], c[9], d[9];
    ASSERT_EQ(eval_pcurve(trimmed, 3, s, 1, a), 0);
    ASSERT_EQ(eval_pcurve(trimmed, 3, t, 0, b), 0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-14);
    ASSERT_EQ(eval_pcurve(flagged2, 3, s, 1, c), 0);    // trim_flag 2: the knot range
    ASSERT_EQ(eval_pcurve(flagged2, 3, full, 0, d), 0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(c[i], d[i], 1e-14);

    // The derivative stays dC/dt under the flag.
    double rel[6], nat[6];
    const double half = 0.5, mid = 0.4;
    ASSERT_EQ(eval_pcurve_derivs(trimmed, 1, &half, 1, rel), 0);
    ASSERT_EQ(eval_pcurve_derivs(trimmed, 1, &mid, 0, nat), 0);
    // Were the derivative taken by the relative parameter, entries 3 to 5 of rel would be 0.4
    // times those of nat, 0.4 being the trimmed length.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(rel[i], nat[i], 1e-14);
    free_pcurve(&trimmed);
    free_pcurve(&flagged2);
}

TEST(PcurveEval, EqualWeightsClearTheRationalFlagOnDerivativesOnly) {
    gco_pcurve* heavy = cubic_n(0, 0, 0, 1, 2.0);
    gco_pcurve* plain = cubic_n(0, 0, 0, 0, 1.0);
    const double t[3] = {0.1, 1.5, 2.9};
    double a[9], b[9], da[18], db[18];
    // The points must be evaluated before the derivatives: the derivative call changes the curve
    // it is given, and after it the flag would be 0 whatever this call did.
    ASSERT_EQ(eval_pcurve(heavy, 3, t, 0, a), 0);
    EXPECT_EQ(heavy->rational, 1);   // points alone leave the flag
    ASSERT_EQ(eval_pcurve(plain, 3, t, 0, b), 0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-13);
    ASSERT_EQ(eval_pcurve_derivs(heavy, 3, t, 0, da), 0);
    EXPECT_EQ(heavy->rational, 0);
    ASSERT_EQ(eval_pcurve_derivs(plain, 3, t, 0, db), 0);
    for (int i = 0; i < 18; ++i) EXPECT_NEAR(da[i], db[i], 1e-13);

    gco_pcurve* almost = cubic_n(0, 0, 0, 1, 1.0);
    // Entry 7 is the weight of the second point (4 * 1 + 3). A difference of 2e-8 from the other
    // weights is already enough for the curve to stay rational.
    almost->points[7] = 1.0 + 2e-8;
    ASSERT_EQ(eval_pcurve_derivs(almost, 3, t, 0, da), 0);
    EXPECT_EQ(almost->rational, 1);
    free_pcurve(&heavy);
    free_pcurve(&plain);
    free_pcurve(&almost);
}

TEST(PcurveEval, FormSUsesImpliedClampedKnotsAndIgnoresWeights) {
    // Degree 3 with 5 points: implied knots 0 0 0 1 2 2 2, range 0..2.
    const double pts[20] = {0, 0, 0, 5, 1, 1, 0, 0.1, 2, 0, 0, 3, 3, 1, 0, 1, 4, 0, 0, 9};
    gco_pcurve* s = create_pcurve(700, 3, 5, pts, nullptr);
    ASSERT_NE(s, nullptr);
    // The flag and the very uneven weights are there to be ignored: the reference curve below has
    // the same points with all weights 1.
    s->rational = 1;
    for (int i = 0; i < 7; ++i) s->knots[i] = 100.0 + i;   // a stale copy is not used

    Spline ref;
    ref.p = 3;
    ref.m = 5;
    ref.knots = {0, 0, 0, 1, 2, 2, 2};
    for (int i = 0; i < 5; ++i) {
        ref.xyz.insert(ref.xyz.end(), {pts[4 * i], pts[4 * i + 1], pts[4 * i + 2]});
        ref.w.push_back(1.0);
    }
    // Relative 0.5 on the implied range 0 to 2 is t = 1, which is exactly the inner knot. The same
    // place is then asked for as a natural parameter.
    const double half = 0.5, one = 1.0;
    double a[6], row[6];
    ASSERT_EQ(eval_pcurve_derivs(s, 1, &half, 1, a), 0);
    ASSERT_TRUE(kernel(ref, one, 1, row));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], row[i], 1e-14);
    double b[3];
    ASSERT_EQ(eval_pcurve(s, 1, &one, 0, b), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], row[i], 1e-14);
    free_pcurve(&s);
}

TEST(PcurveEval, FormZBezierSpan) {
    const double cubic[16] = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 1, 1, 4, 0, 0, 1};
    gco_pcurve* z = create_pcurve(701, 3, 4, cubic);
    ASSERT_NE(z, nullptr);
    const double zero = 0.0;
    double d[6];
    ASSERT_EQ(eval_pcurve_derivs(z, 1, &zero, 0, d), 0);
    EXPECT_NEAR(d[0], 0, 1e-15);
    EXPECT_NEAR(d[3], 3.0, 1e-14);   // 3 (P1 - P0)
    EXPECT_NEAR(d[4], 6.0, 1e-14);
    EXPECT_NEAR(d[5], 0.0, 1e-14);
    free_pcurve(&z);

    // Rational quarter circle: unit distance, tangent, both sides of 0.95.
    const double r = 1.0 / std::sqrt(2.0);
    // The middle weight is what makes this a circle. With equal weights the same points give a
    // parabola whose midpoint (0.75, 0.75) lies about 1.06 from the centre, far outside the bound
    // on the radius below.
    const double quarter[12] = {1, 0, 0, 1, 1, 1, 0, r, 0, 1, 0, 1};
    gco_pcurve* q = create_pcurve(701, 2, 3, quarter);
    ASSERT_NE(q, nullptr);
    q->rational = 1;
    std::vector<double> t;
    for (int i = 0; i <= 40; ++i) t.push_back(i / 40.0);
    // These two must stay the last entries, since the comparison after the loop finds them by
    // counting back from the end.
    t.push_back(0.95 - 1e-12);
    t.push_back(0.95);
    std::vector<double> out(6 * t.size()), pts(3 * t.size());
    ASSERT_EQ(eval_pcurve_derivs(q, static_cast<int>(t.size()), t.data(), 0, out.data()), 0);
    ASSERT_EQ(eval_pcurve(q, static_cast<int>(t.size()), t.data(), 0, pts.data()), 0);
    const double h = 1e-6;
    for (size_t i = 0; i < t.size(); ++i) {
        const double* o = &out[6 * i];
        EXPECT_NEAR(std::hypot(o[0], o[1]), 1.0, 1e-14);
        EXPECT_NEAR(o[0] * o[3] + o[1] * o[4], 0.0, 1e-13);   // tangent to the circle
        EXPECT_NEAR(pts[3 * i], o[0], 1e-14);
        // Against a central difference of the points.
        if (t[i] > h && t[i] < 1 - h) {
            // Parameters within h of 0 or 1 are left out, so both difference points stay on the
            // span.
            double pm[6];
            const double tt[2] = {t[i] - h, t[i] + h};
            ASSERT_EQ(eval_pcurve(q, 2, tt, 0, pm), 0);
            // Rounding of about 1e-16 in the points grows to about 1e-10 when divided by 2h, so
            // this bound cannot be as tight as those on the points.
            EXPECT_NEAR(o[3], (pm[3] - pm[0]) / (2 * h), 1e-8);
            EXPECT_NEAR(o[4], (pm[4] - pm[1]) / (2 * h), 1e-8);
        }
    }
    const double* below = &out[6 * (t.size() - 2)];
    const double* at = &out[6 * (t.size() - 1)];
    // The parameters are only 1e-12 apart, so a visible difference would mean a jump in the point
    // or tangent at 0.95.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(below[k], at[k], 1e-10);
    free_pcurve(&q);
}

TEST(PcurveEval, KernelFromACallersBasisAddsTheOffset) {
    std::mt19937 rng(3);
    Spline s = random_pcurve_spline(rng, 3, 7, true, true);
    const int nknots = s.m + s.p - 1;
    const double t = 0.5 * (s.knots.front() + s.knots.back()) + 0.01;
    // Four basis functions are nonzero on a cubic span, each with a value and two derivatives.
    std::vector<double> basis(4 * 3);
    int first = -1;
    ASSERT_EQ(bspline_basis_values(nknots, 3, s.knots.data(), t, 2, basis.data(), &first), 0);
    const double offset[3] = {1, 2, 3};
    double a[9], b[9];
    ASSERT_EQ(eval_rational_bspline_derivs(s.xyz.data(), s.w.data(), s.m, 3, 1, 3, 2, basis.data(), first, offset, a),
              0);
    ASSERT_TRUE(kernel(s, t, 2, b));
    // The offset shifts the point only; the two derivative rows must match the kernel without it.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c] + offset[c], 1e-12);
    for (int c = 3; c < 9; ++c) EXPECT_NEAR(a[c], b[c], 1e-12);
    // A first index whose points do not exist is refused.
    for (double& x : a) x = 123.0;
    // A cubic span uses four points from the first index on. Starting at s.m - 3 = 4 it would need
    // points 4 to 7, but the last of the seven is 6. An index of -1 fails at the other end.
    EXPECT_EQ(eval_rational_bspline_derivs(s.xyz.data(), s.w.data(), s.m, 3, 1, 3, 2, basis.data(), s.m - 3, offset, a),
              -1);
    EXPECT_EQ(eval_rational_bspline_derivs(s.xyz.data(), s.w.data(), s.m, 3, 1, 3, 2, basis.data(), -1, offset, a), -1);
    for (double x : a) EXPECT_EQ(x, 123.0);
}

TEST(PcurveEval, RationalKernelStopsAtTwoDerivativesWithAWarning) {
    std::mt19937 rng(5);
    Spline s = random_pcurve_spline(rng, 4, 6, true, true);
    const double t = 0.37 * s.knots.front() + 0.63 * s.knots.back();
    // Four derivatives need five rows of three doubles, and the caller must supply them all: the
    // rows that are not computed are still written, as zeros.
    double rows[15], two[9];
    for (double& x : rows) x = 123.0;
    // The print setting is shared by the whole program, so it is saved here and put back before
    // anything is checked.
    const int saved = run_options.screenprint;
    run_options.screenprint = 1;
    // A failed ASSERT inside the lambda leaves the lambda only, so the setting is restored even
    // then.
    std::string printed = stderr_of([&] { ASSERT_TRUE(kernel(s, t, 4, rows)); });
    run_options.screenprint = saved;
    EXPECT_EQ(printed, "Warning - request for 4 derivatives of rational curve not supported\n");
    ASSERT_TRUE(kernel(s, t, 2, two));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[i], two[i]);
    // The rows started at 123, so zeros here show that the kernel cleared them, although the call
    // reported success.
    for (int i = 9; i < 15; ++i) EXPECT_EQ(rows[i], 0.0);
}

// ---- Bad input ------------------------------------------------------------------------------

TEST(PcurveEval, BadInputFailsWithoutWriting) {
    const double t[2] = {0.5, 1.0};
    const double with_nan[2] = {0.5, kNaN};
    double out[12];
    // Each failing call is checked against this filler value. Fill again after any call that may
    // have written something, or untouched() reports old output.
    auto reset = [&] {
        for (double& x : out) x = 123.0;
    };
    auto untouched = [&](int count) {
        for (int i = 0; i < count; ++i) EXPECT_EQ(out[i], 123.0) << i;
    };

    gco_pcurve* good = cubic_n(0, 0, 0);
    reset();
    EXPECT_EQ(eval_pcurve(nullptr, 2, t, 0, out), -1);
    EXPECT_EQ(eval_pcurve_derivs(nullptr, 2, t, 0, out), -1);
    EXPECT_EQ(eval_pcurve(good, -1, t, 0, out), -1);
    EXPECT_EQ(eval_pcurve(good, 2, nullptr, 0, out), -1);
    EXPECT_EQ(eval_pcurve(good, 2, t, 0, nullptr), -1);
    untouched(12);

    // Wrong form letter.
    good->type = 'q';
    // One curve is damaged and repaired in turn from here on. Each field must be put back before
    // the next case, or that case could fail for the earlier reason.
    EXPECT_EQ(eval_pcurve(good, 2, t, 0, out), -1);
    EXPECT_EQ(eval_pcurve_derivs(good, 2, t, 0, out), -1);
    good->type = 'n';

    // Degree and count inconsistent with the arrays.
    good->degree = 6;   // needs 7 points and 12 knots
    EXPECT_EQ(eval_pcurve(good, 2, t, 0, out), -1);
    good->degree = 0;
    EXPECT_EQ(eval_pcurve_derivs(good, 2, t, 0, out), -1);
    good->degree = 3;
    good->npoints = -4;
    EXPECT_EQ(eval_pcurve(good, 2, t, 0, out), -1);
    good->npoints = 6;
    // The pointer is kept so that the array can be handed back to the curve, which is needed again
    // below and is freed at the end.
    double* knots = good->knots;
    good->knots = nullptr;
    EXPECT_EQ(eval_pcurve(good, 2, t, 0, out), -1);
    good->knots = knots;
    untouched(12);

    // Knots that decrease on the span or are not numbers.
    good->knots[3] = 2.5;
    // The knots now read 0 0 0 2.5 1.5 3 3 3, with the decreasing pair around the parameter 2.0.
    good->knots[4] = 1.5;
    const double mid[1] = {2.0};
    EXPECT_EQ(eval_pcurve(good, 1, mid, 0, out), -1);
    good->knots[3] = kNaN;
    EXPECT_EQ(eval_pcurve(good, 1, mid, 0, out), -1);
    good->knots[3] = 1.0;
    good->knots[4] = 2.0;
    untouched(12);

    // A NaN parameter, and one far outside the range: the earlier parameter
    // stays written, nothing for the failing one.
    for (int form : {'n', 's', 'z'}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(form)));
        gco_pcurve* c = form == 'n' ? cubic_n(0, 0, 0) : create_pcurve(form == 's' ? 700 : 701, 3, 6, good->points);
        reset();
        EXPECT_EQ(eval_pcurve(c, 2, with_nan, 0, out), -1);
        // Entry 3 is where the second point, the one with the NaN parameter, would begin.
        EXPECT_EQ(out[3], 123.0);
        // No refill is needed before this call: the first parameter's point and tangent take
        // entries 0 to 5, and entry 6, where the second would begin, still holds the filler.
        EXPECT_EQ(eval_pcurve_derivs(c, 2, with_nan, 1, out), -1);
        EXPECT_EQ(out[6], 123.0);
        if (form != 'z') {
            const double far[1] = {1e9};
            EXPECT_EQ(eval_pcurve(c, 1, far, 0, out), -1);
        }
        free_pcurve(&c);
    }

    // The kernels.
    reset();
    // In order, the first four calls have no points, three points where a cubic needs four, a
    // rational curve without weights, and a negative derivative count. The repaired knots of the
    // curve above serve all four, so the knots are not what is refused.
    EXPECT_EQ(eval_rational_bspline(nullptr, 6, 3, good->knots, 0, nullptr, 3, 1, 1.0, out), -1);
    EXPECT_EQ(eval_rational_bspline(good->points, 3, 3, good->knots, 0, nullptr, 4, 1, 1.0, out), -1);
    EXPECT_EQ(eval_rational_bspline(good->points, 6, 3, good->knots, 1, nullptr, 4, 1, 1.0, out), -1);
    EXPECT_EQ(eval_rational_bspline(good->points, 6, 3, good->knots, 0, nullptr, 4, -1, 1.0, out), -1);
    EXPECT_EQ(rational_bezier_point_and_tangent(good->points, 3, 3, kNaN, out), -1);
    EXPECT_EQ(rational_bezier_point_and_tangent(good->points, 3, 0, 0.5, out), -1);
    untouched(12);
    free_pcurve(&good);
}
