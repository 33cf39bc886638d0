// Pcurve trimming. The worked example (a cubic on 0 0 0 1 2 3 3 3 cut to
// 0.5..2.5) is checked knot by knot; cuts near knots, nudges, extensions
// beyond the ends and form conversion on hand-made curves; random rational and
// polynomial curves keep their shape under both trims; failures leave the curve
// as it was and write the exact messages.
#include "geometry/pcurve_trim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gco/gco_test_support.h"
#include "gco/objects/pcurve.h"
#include "geometry/bspline_curve_eval.h"
#include "geometry/pcurve_eval.h"
#include "support/test_constants.h"
#include "geometry/curve_test_support.h"

using curve_test::knots_of;

namespace {


// Cubic on the stored knots 0 0 0 1 2 3 3 3: six points, R = 3.
const double kCubicPoints[24] = {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 1, 1, 3, 0, 0, 1, 4, 3, 1, 1, 5, 1, 0, 1};
// A curve of m points and degree p stores m + p - 1 knots, here 6 + 3 - 1 = 8, so a clamped end
// repeats its value p times, not p + 1. The parameter range runs from knots[p - 1] to knots[m -
// 1], here 0 to 3.
const double kCubicKnots[8] = {0, 0, 0, 1, 2, 3, 3, 3};

// The trim flag is set at creation, so a test that wants an uncut reference clears trim_flag
// afterwards. The extents go in as given, even with start beyond end, which the failure cases rely
// on. The caller frees the curve.
gco_pcurve* cubic(double start, double end, const double* points = kCubicPoints, int rational = 0) {
    const double origin[3] = {0, 0, 0};
    const double ext[2] = {start, end};
    return create_pcurve(702, 3, 6, points, kCubicKnots, origin, 1, ext, 0, rational, 0, 0, 0);
}

// Copies four doubles per point, x, y, z and weight, so a snapshot taken before a trim stays
// comparable after it.
std::vector<double> points_of(const gco_pcurve* c) {
    return std::vector<double>(c->points, c->points + 4 * c->npoints);
}

// The trimmed curve at t - shift equals the original at t, for t over [a, b].
void expect_same_shape(const gco_pcurve* original, const gco_pcurve* trimmed, double a, double b, double shift,
                       double tol = 1e-11) {
    // The 21 samples include both ends of [a, b], where an error in a cut would show first. The
    // shift is 0 when the trim keeps the parameter and the cut start when it rebases: with shift
    // 0.5, t = 0.5 is compared with u = 0.
    for (int i = 0; i <= 20; ++i) {
        double t = a + (b - a) * i / 20.0, u = t - shift;
        double p[3], q[3];
        // A fatal failure here leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_EQ(eval_pcurve(original, 1, &t, 0, p), 0) << t;
        ASSERT_EQ(eval_pcurve(trimmed, 1, &u, 0, q), 0) << u;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], p[k], tol) << "t " << t;
    }
}

// With the default tolerance of 0 the knots must match exactly. The size check comes first because
// the loop indexes both vectors by the length of one.
void expect_knots(const gco_pcurve* c, const std::vector<double>& expected, double tol = 0.0) {
    std::vector<double> got = knots_of(c);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tol) << "knot " << i;
}

}  // namespace

TEST(PcurveTrim, WorkedExampleRebasedAndKept) {
    gco_pcurve* original = cubic(0.0, 3.0);
    original->trim_flag = 0;

    gco_pcurve* c = cubic(0.5, 2.5);
    ASSERT_EQ(trim_pcurve(&c), 0);
    EXPECT_EQ(c->type, 'n');
    EXPECT_EQ(c->npoints, 6);
    // The kept knots 0.5 0.5 0.5 1 2 2.5 2.5 2.5 less the cut start 0.5. Both cuts fall inside the
    // outer spans, so no interior knot is lost and the count stays 8 knots, hence 6 points.
    expect_knots(c, {0, 0, 0, 0.5, 1.5, 2, 2, 2});
    EXPECT_EQ(c->extents[0], 0.0);
    EXPECT_EQ(c->extents[1], 2.0);
    EXPECT_EQ(c->trim_flag, 0);
    expect_same_shape(original, c, 0.5, 2.5, 0.5);

    // The same cut without rebasing: the parameter values of the original stay valid on the
    // trimmed curve.
    gco_pcurve* n = cubic(0.5, 2.5);
    ASSERT_EQ(trim_nurbs_pcurve(&n), 0);
    EXPECT_EQ(n->npoints, 6);
    expect_knots(n, {0.5, 0.5, 0.5, 1, 2, 2.5, 2.5, 2.5});
    EXPECT_EQ(n->extents[0], 0.5);
    EXPECT_EQ(n->extents[1], 2.5);
    EXPECT_EQ(n->trim_flag, 0);
    expect_same_shape(original, n, 0.5, 2.5, 0.0);

    // After this trim the range need not begin at 0, so callers have to ask for the start as well
    // as the end.
    double s = 0, e = 0;
    ASSERT_EQ(get_pcurve_extents(n, &s, &e), 0);
    EXPECT_EQ(s, 0.5);
    EXPECT_EQ(e, 2.5);
    free_pcurve(&original);
    free_pcurve(&c);
    free_pcurve(&n);
}

TEST(PcurveTrim, NothingToCut) {
    // trim_flag 0: nothing at all.
    gco_pcurve* c = cubic(0.5, 2.5);
    c->trim_flag = 0;
    ASSERT_EQ(trim_pcurve(&c), 0);
    // With the flag off the extents do not count as a cut: 0.5 to 2.5 stays stored although the
    // knots still run from 0 to 3.
    expect_knots(c, {0, 0, 0, 1, 2, 3, 3, 3});
    EXPECT_EQ(c->extents[0], 0.5);

    // Extents within 1e-10 R of the knot range.
    gco_pcurve* a = cubic(1e-11, 3.0 - 1e-11);
    ASSERT_EQ(trim_pcurve(&a), 0);
    EXPECT_EQ(a->trim_flag, 0);
    expect_knots(a, {0, 0, 0, 1, 2, 3, 3, 3});
    EXPECT_EQ(a->extents[0], 1e-11);   // not rewritten
    gco_pcurve* b = cubic(1e-11, 3.0 - 1e-11);
    ASSERT_EQ(trim_nurbs_pcurve(&b), 0);
    // The two trims differ here: with nothing to cut, trim_pcurve clears the flag, while
    // trim_nurbs_pcurve leaves it set.
    EXPECT_EQ(b->trim_flag, 1);
    expect_knots(b, {0, 0, 0, 1, 2, 3, 3, 3});
    free_pcurve(&a);
    free_pcurve(&b);
    free_pcurve(&c);
}

TEST(PcurveTrim, CutsAtNearbyKnots) {
    gco_pcurve* original = cubic(0.0, 3.0);
    original->trim_flag = 0;
    // The length of the knot range. The tolerances scale with it, so 1e-7 R is 3e-7 on this curve.
    const double R = 3.0;

    // Within 1e-7 R of the knot 1: cut exactly there.
    gco_pcurve* on = cubic(1.0 + 0.5e-7 * R, 3.0);
    ASSERT_EQ(trim_nurbs_pcurve(&on), 0);
    // The start 1.00000015 snaps to 1, which removes the whole first span: 7 knots remain, and 7 -
    // 3 + 1 = 5 points.
    EXPECT_EQ(on->npoints, 5);
    expect_knots(on, {1, 1, 1, 2, 3, 3, 3});
    EXPECT_EQ(on->extents[0], 1.0);
    expect_same_shape(original, on, 1.0, 3.0, 0.0);

    // 5e-7 R before the knot 1 (the kept side of a start is after it): the cut
    // goes to the knot, then the first span is extended back to the value.
    const double v = 1.0 - 5e-7 * R;
    // Here v is 0.9999985. A cut at v itself would leave a sliver span from v to 1 and six points;
    // five points and no knot at 1 show that this did not happen. The shape still holds, since a
    // cubic has two continuous derivatives at a simple knot, so continuing the next span back by
    // 1.5e-6 errs only in the order of its cube, about 3e-18.
    gco_pcurve* before = cubic(v, 3.0);
    ASSERT_EQ(trim_nurbs_pcurve(&before), 0);
    EXPECT_EQ(before->npoints, 5);
    expect_knots(before, {v, v, v, 2, 3, 3, 3});
    EXPECT_EQ(before->extents[0], v);
    expect_same_shape(original, before, v, 3.0, 0.0);

    // The same at the end: 5e-7 R after the knot 2 keeps [.., 2] extended to the value.
    const double w = 2.0 + 5e-7 * R;
    gco_pcurve* after = cubic(0.0, w);
    ASSERT_EQ(trim_nurbs_pcurve(&after), 0);
    EXPECT_EQ(after->npoints, 5);
    expect_knots(after, {0, 0, 0, 1, w, w, w});
    expect_same_shape(original, after, 0.0, w, 0.0);
    free_pcurve(&original);
    free_pcurve(&on);
    free_pcurve(&before);
    free_pcurve(&after);
}

TEST(PcurveTrim, SmallStartShiftOnlyNudges) {
    // 1.5e-7 lies between the two limits: more than 1e-10 R = 3e-10, so it is not ignored, and
    // less than 1e-7 R = 3e-7, so no knots are inserted or removed.
    const double shift = 5e-8 * 3.0;
    gco_pcurve* c = cubic(shift, 3.0);
    ASSERT_EQ(trim_nurbs_pcurve(&c), 0);
    EXPECT_EQ(c->npoints, 6);
    expect_knots(c, {shift, shift, shift, 1, 2, 3, 3, 3});
    // The first point slides along its leg by p shift / (knots[p] - first).
    const double u = 3 * shift;
    EXPECT_DOUBLE_EQ(c->points[0], 0 + u * 1);
    EXPECT_DOUBLE_EQ(c->points[1], 0 + u * 2);
    // Index 4 begins the second point. Exact equality from there on shows that the nudge touches
    // no later point or weight.
    for (int i = 4; i < 24; ++i) EXPECT_EQ(c->points[i], kCubicPoints[i]);
    EXPECT_EQ(c->extents[0], shift);
    EXPECT_EQ(c->trim_flag, 0);
    free_pcurve(&c);
}

TEST(PcurveTrim, StartBelowTheFirstKnotExtendsTheCurve) {
    gco_pcurve* original = cubic(0.0, 3.0);
    original->trim_flag = 0;
    // The start lies outside the knots, so the curve grows instead of being cut: the three start
    // knots move to -0.5 and the number of points stays the same.
    gco_pcurve* c = cubic(-0.5, 3.0);
    ASSERT_EQ(trim_nurbs_pcurve(&c), 0);
    EXPECT_EQ(c->npoints, 6);
    expect_knots(c, {-0.5, -0.5, -0.5, 1, 2, 3, 3, 3});
    // The original evaluates below its first knot by extrapolating its first span.
    expect_same_shape(original, c, -0.5, 3.0, 0.0, 1e-10);
    free_pcurve(&original);
    free_pcurve(&c);
}

TEST(PcurveTrim, FormsSAndZBecomeN) {
    // Created without knots. The extents set below cover the full range 0 to 3, so the change of
    // type and the new knots come from the conversion alone, not from a cut.
    gco_pcurve* s = create_pcurve(700, 3, 6, kCubicPoints);
    ASSERT_NE(s, nullptr);
    s->trim_flag = 1;
    s->extents[0] = 0.0;
    s->extents[1] = 3.0;
    ASSERT_EQ(trim_pcurve(&s), 0);
    EXPECT_EQ(s->type, 'n');
    EXPECT_EQ(s->trim_flag, 0);
    expect_knots(s, {0, 0, 0, 1, 2, 3, 3, 3});

    // The default Bezier has no knot array: it gets its clamped knots.
    gco_pcurve* z = create_pcurve(-1);
    ASSERT_NE(z, nullptr);
    double a = -1, b = -1;
    // The range is known without a knot array: it runs from 0 to the number of points less the
    // degree, 4 - 2 = 2. The -1 start values show that both results are written.
    ASSERT_EQ(get_pcurve_extents(z, &a, &b), 0);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 2.0);   // degree 2, 4 points
    z->trim_flag = 1;
    z->extents[0] = 0.5;
    z->extents[1] = 2.0;
    ASSERT_EQ(trim_nurbs_pcurve(&z), 0);
    EXPECT_EQ(z->type, 'n');
    // The clamped knots 0 0 1 2 2, cut at 0.5 and not rebased.
    expect_knots(z, {0.5, 0.5, 1, 2, 2});
    free_pcurve(&s);
    free_pcurve(&z);
}

TEST(PcurveTrim, RandomCurvesKeepTheirShape) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> coord(-4, 4), weight(0.5, 2), unit(0, 1);
    for (int p = 1; p <= 5; ++p) {
        for (int rational = 0; rational <= 1; ++rational) {
            for (int trial = 0; trial < 4; ++trial) {
                // Gives m - p - 1 = 1 + 2 * trial interior knots, so there is at least one for the
                // cuts to pass or remove. For p = 3 and trial 0, m is 5 and the stored knots are 3
                // + 1 + 3 = 7.
                const int m = p + 2 + 2 * trial;
                std::vector<double> pts, knots(p, 0.0);
                for (int i = 0; i < m; ++i)
                    pts.insert(pts.end(), {coord(rng), coord(rng), coord(rng), rational ? weight(rng) : 1.0});
                double k = 0;
                // Steps of at least 0.3 keep the interior knots simple and strictly rising.
                for (int i = 0; i < m - p - 1; ++i) knots.push_back(k += 0.3 + unit(rng));
                knots.insert(knots.end(), p, k + 0.3 + unit(rng));
                const double last = knots.back();
                // The start stays below 0.45 and the end at or above 0.55 of the range, so the
                // extent is at least a tenth of it and cannot fail as too small.
                double a = unit(rng) * 0.45 * last, b = last * (0.55 + 0.45 * unit(rng));
                SCOPED_TRACE("p " + std::to_string(p) + " rational " + std::to_string(rational) + " m " +
                             std::to_string(m) + " cut " + std::to_string(a) + ".." + std::to_string(b));
                // Points are stored relative to the origin, so a trim that mixed the two up would
                // shift the curve and fail the shape checks.
                const double origin[3] = {1, 2, 3};
                const double ext[2] = {a, b};
                gco_pcurve* original =
                    create_pcurve(702, p, m, pts.data(), knots.data(), origin, 0, ext, 0, rational, 0, 0, 0);
                gco_pcurve* kept =
                    create_pcurve(702, p, m, pts.data(), knots.data(), origin, 1, ext, 0, rational, 0, 0, 0);
                gco_pcurve* rebased =
                    create_pcurve(702, p, m, pts.data(), knots.data(), origin, 1, ext, 0, rational, 0, 0, 0);
                ASSERT_EQ(trim_nurbs_pcurve(&kept), 0);
                ASSERT_EQ(trim_pcurve(&rebased), 0);
                EXPECT_EQ(kept->extents[0], a);
                EXPECT_EQ(kept->extents[1], b);
                // The rebased end is a difference of rounded values, hence a tolerance here, while
                // the kept extents must match exactly.
                EXPECT_NEAR(rebased->extents[1], b - a, 1e-12);
                EXPECT_LE(kept->npoints, m);
                expect_same_shape(original, kept, a, b, 0.0);
                expect_same_shape(original, rebased, a, b, a);
                free_pcurve(&original);
                free_pcurve(&kept);
                free_pcurve(&rebased);
            }
        }
    }
}

TEST(PcurveTrim, CutOfPlainArraysOnBothSides) {
    // Degree 2 in two dimensions on 0 0 1 2 2 (4 points).
    const double pts[8] = {0, 0, 1, 2, 3, 0, 4, 1};
    for (int side : {1, 2}) {
        // Fresh arrays for each side, since the cut works in place. Side 1 keeps the part before
        // 1.5, side 2 the part after it.
        std::vector<double> p(pts, pts + 8), knots = {0, 0, 1, 2, 2}, w = {1, 2, 1, 1};
        int32_t m = 4;
        ASSERT_EQ(trim_bspline_at_value(p.data(), &m, 2, knots.data(), 1, w.data(), 2, 1.5, side), 0);
        EXPECT_EQ(m, side == 1 ? 4 : 2 + 1);
        if (side == 1) {
            // For degree 2 the stored knots number m + 1. Only that many are compared, because the
            // vector keeps its old length after the cut.
            EXPECT_EQ(std::vector<double>(knots.begin(), knots.begin() + m + 1), (std::vector<double>{0, 0, 1, 1.5, 1.5}));
        } else {
            EXPECT_EQ(std::vector<double>(knots.begin(), knots.begin() + m + 1), (std::vector<double>{1.5, 1.5, 2, 2}));
        }
    }
    // Bad input leaves the arrays alone.
    std::vector<double> p(pts, pts + 8), knots = {0, 0, 1, 2, 2}, w = {1, 0, 1, 1};
    int32_t m = 4;
    EXPECT_EQ(trim_bspline_at_value(p.data(), &m, 2, knots.data(), 1, w.data(), 2, 1.5, 1), -1);   // zero weight
    // From here on the rational flag is 0, so the zero weight is not what makes these calls fail.
    EXPECT_EQ(trim_bspline_at_value(p.data(), &m, 2, knots.data(), 0, w.data(), 2, kNaN, 1), -1);
    EXPECT_EQ(trim_bspline_at_value(p.data(), &m, 2, knots.data(), 0, w.data(), 2, 1.5, 3), -1);
    // Degree 4 needs at least five points, and there are four.
    EXPECT_EQ(trim_bspline_at_value(p.data(), &m, 4, knots.data(), 0, w.data(), 2, 1.5, 1), -1);
    knots[3] = 0.5;   // decreasing
    EXPECT_EQ(trim_bspline_at_value(p.data(), &m, 2, knots.data(), 0, w.data(), 2, 1.5, 1), -1);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(p, std::vector<double>(pts, pts + 8));
}

TEST(PcurveTrim, FailuresLeaveTheCurveAsItWas) {
    struct Case {
        const char* what;
        double start, end;
        const char* message;
    };
    const std::string too_small = "Error in trim - parametric extent too small\n";
    // The messages print six decimals, so 0.5 and 0.5 + 1e-7 both appear as 0.500000.
    const Case cases[] = {
        {"start beyond the end", 3.5, 3.0, "Error in trim - parametric extent too small\nExtent from 3.500000 to 3.000000\n"},
        {"start just short of the end", 3.0 - 1e-6, 3.0,
         "Error in trim - parametric extent too small\nExtent from 2.999999 to 3.000000\n"},
        // The start cut succeeds on the working copy; the end check fails.
        {"end just after a cut start", 0.5, 0.5 + 1e-7,
         "Error in trim - parametric extent too small\nExtent from 0.500000 to 0.500000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gco_pcurve* curve = cubic(c.start, c.end);
        // Taken before the call, to be compared exactly afterwards. The last case matters most:
        // its start cut has already succeeded when the end check fails, and none of it may reach
        // the caller's curve.
        const std::vector<double> knots = knots_of(curve), points = points_of(curve);
        std::string text;
        {
            ProgressCapture capture;
            EXPECT_EQ(trim_pcurve(&curve), -1);
            // The text is copied out because the capture ends with this block.
            text = capture.text();
        }
        EXPECT_EQ(text, c.message);
        EXPECT_EQ(curve->npoints, 6);
        EXPECT_EQ(knots_of(curve), knots);
        EXPECT_EQ(points_of(curve), points);
        EXPECT_EQ(curve->trim_flag, 1);
        EXPECT_EQ(curve->extents[0], c.start);
        EXPECT_EQ(curve->extents[1], c.end);
        free_pcurve(&curve);
    }

    // A rational curve with a zero weight: the cut fails.
    double pts[24];
    for (int i = 0; i < 24; ++i) pts[i] = kCubicPoints[i];
    // Index 7 is 4 * 1 + 3, the weight of the second point. It alone makes the cut fail: 0.5 and
    // 2.5 lie inside the range 0 to 3.
    pts[7] = 0.0;
    gco_pcurve* curve = cubic(0.5, 2.5, pts, 1);
    {
        ProgressCapture capture;
        EXPECT_EQ(trim_nurbs_pcurve(&curve), -1);
        EXPECT_EQ(capture.text(), "Error in curve definition - trim value outside curve range\n");
    }
    EXPECT_EQ(curve->npoints, 6);
    free_pcurve(&curve);
}

TEST(PcurveTrim, BadCurvesAreRefused) {
    EXPECT_EQ(trim_pcurve(nullptr), -1);
    gco_pcurve* none = nullptr;
    EXPECT_EQ(trim_pcurve(&none), -1);
    double s = 0, e = 0;
    EXPECT_EQ(get_pcurve_extents(nullptr, &s, &e), -1);

    gco_pcurve* c = cubic(0.5, 2.5);
    // Six points allow at most degree 5.
    c->degree = 6;   // more than the points allow
    EXPECT_EQ(trim_pcurve(&c), -1);
    EXPECT_EQ(trim_nurbs_pcurve(&c), -1);
    c->trim_flag = 0;
    EXPECT_EQ(get_pcurve_extents(c, &s, &e), -1);
    c->trim_flag = 1;
    // Each broken field is restored before the next one is broken, so every refusal has a single
    // cause.
    c->degree = 3;
    // Comparisons with NaN are false, so a NaN extent can slip past a plain "too small" test and
    // needs a check that catches it.
    c->extents[0] = kNaN;
    EXPECT_EQ(trim_pcurve(&c), -1);
    c->extents[0] = 0.5;
    c->knots[4] = 0.5;   // decreasing
    EXPECT_EQ(trim_pcurve(&c), -1);
    c->knots[4] = 2.0;
    expect_knots(c, {0, 0, 0, 1, 2, 3, 3, 3});
    EXPECT_EQ(c->npoints, 6);
    free_pcurve(&c);
}

// A split keeps the parameter values: the piece before t and the piece after
// it together evaluate to the original curve everywhere on its range.
TEST(PcurveTrim, SplitPiecesTogetherGiveTheCurve) {
    std::mt19937 gen(31);
    std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.5, 2.0);
    for (int trial = 0; trial < 12; ++trial) {
        // Degrees run from 1 to 4 and curves have one to five spans. Degree and rational flag both
        // follow the trial number, so the rational curves are those of degree 2 and 4.
        const int32_t p = 1 + trial % 4, m = p + 1 + trial % 5, rational = trial % 2;
        std::vector<double> knots(m + p - 1);
        // Clamped knots with unit steps: for p = 3 and m = 6, i - 2 limited to 0..3 gives 0 0 0 1
        // 2 3 3 3.
        for (int32_t i = 0; i < m + p - 1; ++i) knots[i] = std::min(std::max(i - p + 1, 0), m - p);
        std::vector<double> pts(3 * m), w(m, 1.0);
        for (double& c : pts) c = coord(gen);
        if (rational) for (double& x : w) x = weight(gen);
        const double range = m - p;
        // Splits at 0.13, about 0.363 or about 0.597 of the range, which for one to five unit
        // spans never falls on a knot.
        const double t = range * (0.13 + 0.7 * (trial % 3) / 3.0);
        const bspline_curve_view whole{pts.data(), w.data(), knots.data(), m, p, 3, 3, 1, rational};
        // The split works in place, so each side gets its own arrays, with room for p + 1 more
        // points and knots than the curve has.
        std::vector<double> before_p(3 * (m + p + 1)), after_p(3 * (m + p + 1)), before_w(m + p + 1), after_w(m + p + 1),
            before_k(m + 2 * p), after_k(m + 2 * p);
        std::copy(pts.begin(), pts.end(), before_p.begin());
        std::copy(pts.begin(), pts.end(), after_p.begin());
        std::copy(w.begin(), w.end(), before_w.begin());
        std::copy(w.begin(), w.end(), after_w.begin());
        std::copy(knots.begin(), knots.end(), before_k.begin());
        std::copy(knots.begin(), knots.end(), after_k.begin());
        int32_t mb = m, ma = m;
        ASSERT_EQ(split_bspline_at_param(before_p.data(), &mb, p, before_k.data(), rational, before_w.data(), 3, t, 1), 0);
        ASSERT_EQ(split_bspline_at_param(after_p.data(), &ma, p, after_k.data(), rational, after_w.data(), 3, t, 2), 0);
        // The piece stores mb + p - 1 knots, so this index is its last one; the piece after t must
        // begin at the same value.
        EXPECT_NEAR(before_k[mb + p - 2], t, 1e-12);
        EXPECT_NEAR(after_k[0], t, 1e-12);
        const bspline_curve_view before{before_p.data(), before_w.data(), before_k.data(), mb, p, 3, 3, 1, rational};
        const bspline_curve_view after{after_p.data(), after_w.data(), after_k.data(), ma, p, 3, 3, 1, rational};
        for (int i = 0; i <= 400; ++i) {
            const double s = range * i / 400.0;
            double expect[3], got[3];
            ASSERT_EQ(eval_bspline_curve(&whole, 0, s, expect), 0);
            // Both pieces keep the original parameter, so s is passed on unshifted, and each piece
            // is evaluated only on its own side of t.
            ASSERT_EQ(eval_bspline_curve(s <= t ? &before : &after, 0, s, got), 0) << "trial " << trial << " s " << s;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expect[k], 1e-9) << "trial " << trial << " s " << s;
        }
    }
}

// Unlike trim_nurbs_pcurve, which extends a curve to a start below its first knot, a split needs a
// parameter strictly inside the range. Here that is 0 to 2, and 1e-9 already counts as the end.
TEST(PcurveTrim, SplitRefusesParametersAtOrOutsideTheEnds) {
    const double pts[8] = {0, 0, 1, 2, 3, 0, 4, 1};
    for (double t : {0.0, 1e-9, 2.0, -0.5, 2.5, kNaN}) {
        std::vector<double> p(pts, pts + 8), knots = {0, 0, 1, 2, 2}, w = {1, 1, 1, 1};
        int32_t m = 4;
        EXPECT_EQ(split_bspline_at_param(p.data(), &m, 2, knots.data(), 0, w.data(), 2, t, 1), -1) << t;
        EXPECT_EQ(m, 4);
        EXPECT_EQ(p, std::vector<double>(pts, pts + 8));
    }
    std::vector<double> p(pts, pts + 8), knots = {0, 0, 1, 2, 2}, w = {1, 1, 1, 1};
    int32_t m = 4;
    // 1.5 is a valid parameter here, so the side 0 and then the null knots are what is refused.
    EXPECT_EQ(split_bspline_at_param(p.data(), &m, 2, knots.data(), 0, w.data(), 2, 1.5, 0), -1);
    EXPECT_EQ(split_bspline_at_param(p.data(), &m, 2, nullptr, 0, w.data(), 2, 1.5, 1), -1);
}
