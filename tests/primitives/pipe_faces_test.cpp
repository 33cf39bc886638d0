// The chord-piece plan of a pipe's centre-line pcurve, the parameters of its
// pieces, and the 3D rational arcs of its sections.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/objects/pcurve.h"
#include "geometry/pcurve_eval.h"
#include "primitives/pipe_faces.h"
#include "primitives/primitive_test_support.h"
#include "support/test_constants.h"

namespace {

// One call's results: counts, params and markers run in parallel and last is the index of their
// final entry, so last = 8 means nine entries. The -1 shows whether a call has set it.
struct PipePlan {
    std::vector<double> counts, params;
    std::vector<int> markers;
    int32_t last = -1;
};

TEST(PipePiecePlan, ExactQuarterCircleNeedsEighteenPieces) {
    const double C[3] = {1, 2, 3}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    gco_pcurve* arc = nullptr;
    ASSERT_NE(create_arc_nurbs_pcurve(0.0, kPi / 2, 10.0, C, X, Y, &arc), nullptr);
    PipePlan plan;
    ASSERT_EQ(plan_pipe_centre_line_pieces(arc, 0.01, &plan.counts, &plan.params, &plan.markers, &plan.last), 0);
    ASSERT_EQ(plan.last, 8);
    // Counts are running totals of chord pieces, fractional inside a span. For radius 10 and
    // tolerance 0.01, 18 pieces turn 5 degrees each and leave the circle by 10 (1 - cos 2.5°) =
    // 0.0095, while 17 would leave it by 0.0107.
    const double counts[9] = {0, 2.228, 4.5, 6.772, 9, 11.228, 13.5, 15.772, 18};
    // The zeros sit at entries 0, 4 and 8, where the counts 0, 9 and 18 are whole; the entries
    // between them carry 1.
    const int markers[9] = {0, 1, 1, 1, 0, 1, 1, 1, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(plan.counts[i], counts[i], 0.001) << i;
        EXPECT_EQ(plan.markers[i], markers[i]) << i;
        EXPECT_NEAR(plan.params[i], i * kPi / 16, 1e-12) << i;
    }
    // Taking 0.01 off before rounding up keeps a total such as 18.0001 from becoming 19 pieces.
    const int32_t b = static_cast<int32_t>(std::ceil(plan.counts[8] - 0.01));
    EXPECT_EQ(b, 18);
    // The pieces' parameters run from the start to the end, rising, and fall
    // on the planned ones at the whole counts.
    std::vector<double> pieces;
    // b pieces need b + 1 parameters, hence the 19 values for 18 pieces.
    interpolate_piece_parameters(plan.last, plan.counts, plan.params, b, &pieces);
    ASSERT_EQ(pieces.size(), 19u);
    EXPECT_EQ(pieces.front(), 0.0);
    EXPECT_NEAR(pieces.back(), kPi / 2, 1e-12);
    for (size_t i = 1; i < pieces.size(); ++i) EXPECT_GT(pieces[i], pieces[i - 1]) << i;
    // Count 9 is the planned entry 4, whose parameter is 4 pi / 16.
    EXPECT_NEAR(pieces[9], kPi / 4, 1e-12);
    // Between planned entries the parameter is linear in the count: 4 lies (4 - 2.228) / (4.5 -
    // 2.228) = 0.78 of the way from entry 1 to entry 2.
    EXPECT_NEAR(
        pieces[4],
        plan.params[1] + (4 - plan.counts[1]) / (plan.counts[2] - plan.counts[1]) * (plan.params[2] - plan.params[1]),
        1e-12);
    free_pcurve(&arc);
}

TEST(PipePiecePlan, PolylineRoundsAtEverySpan) {
    // Each pole is x, y, z and weight, so these are (0, 0, 0), (4, 0, 0) and (4, 3, 0): two
    // straight legs meeting at a square corner.
    const double poles[12] = {0, 0, 0, 1, 4, 0, 0, 1, 4, 3, 0, 1};
    const double knots[3] = {0, 1, 2};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* line = create_pcurve(702, 1, 3, poles, knots, origin, 0, nullptr, 0, 0, 0, 1, 0);
    PipePlan plan;
    ASSERT_EQ(plan_pipe_centre_line_pieces(line, 0.01, &plan.counts, &plan.params, &plan.markers, &plan.last), 0);
    ASSERT_EQ(plan.last, 8);
    // A straight leg needs one piece whatever its length, so its four steps add 0.25 each and the
    // total is 1 at the corner and 2 at the end.
    for (int i = 0; i <= 8; ++i) EXPECT_NEAR(plan.counts[i], 0.25 * i, 1e-12) << i;
    EXPECT_EQ(plan.markers[4], 0);
    EXPECT_EQ(plan.markers[8], 0);
    free_pcurve(&line);
}

TEST(PipePiecePlan, CurveThatStopsIsRefused) {
    // All poles at one point: no speed anywhere.
    const double poles[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The stored knots leave out one at each end, which makes poles + degree - 1 of them: 4 + 3 -
    // 1 = 6.
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* point = create_pcurve(702, 3, 4, poles, knots, origin, 0, nullptr, 0, 0, 0, 1, 0);
    PipePlan plan;
    EXPECT_EQ(plan_pipe_centre_line_pieces(point, 0.01, &plan.counts, &plan.params, &plan.markers, &plan.last), -1);
    free_pcurve(&point);
}

TEST(PipeSectionArc, ArcPcurveHasItsSpansPolesAndKnots) {
    const double C[3] = {1, 2, 3}, X[3] = {0, 1, 0}, Y[3] = {0, 0, 1};
    gco_pcurve* arc = nullptr;
    ASSERT_NE(create_arc_nurbs_pcurve(0.5, 2.0, 2.0, C, X, Y, &arc), nullptr);
    ASSERT_EQ(arc->npoints, 5);
    EXPECT_EQ(arc->degree, 2);
    // The parameter is the angle from the arc's start, so 1.5 rad is split into two spans of 0.75.
    // The double inner knot joins two quadratic pieces that share a pole, which gives 2 * 2 + 1 =
    // 5 poles.
    const double knots[6] = {0, 0, 0.75, 0.75, 1.5, 1.5};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(arc->knots[i], knots[i], 1e-15) << i;
    EXPECT_NEAR(arc->extents[0], 0.0, 1e-15);
    EXPECT_NEAR(arc->extents[1], 1.5, 1e-15);
    // Index 7 is the weight of the second pole. The middle pole of a rational quadratic arc weighs
    // the cosine of half its span's angle, here 0.75 / 2.
    EXPECT_NEAR(arc->points[7], std::cos(0.375), 1e-15);
    EXPECT_EQ(arc->rational, 1);
    // Every point lies on the circle, the ends at the asked angles.
    for (double f : {0.0, 0.3, 0.5, 0.9, 1.0}) {
        double p[3];
        // f is a fraction of the whole range and not a knot value: 1.0 reaches the angle 2.0
        // though the knots end at 1.5.
        ASSERT_EQ(eval_pcurve(arc, 1, &f, 1, p), 0);
        const double dy = p[1] - C[1], dz = p[2] - C[2];
        EXPECT_NEAR(p[0], C[0], 1e-12);
        EXPECT_NEAR(std::hypot(dy, dz), 2.0, 1e-12) << f;
        if (f == 0.0) {
            EXPECT_NEAR(std::atan2(dz, dy), 0.5, 1e-12);
        }
        if (f == 1.0) {
            EXPECT_NEAR(std::atan2(dz, dy), 2.0, 1e-12);
        }
    }
    free_pcurve(&arc);
    // An empty range and one of 4 rad, more than half a turn, both give null instead of a curve.
    EXPECT_EQ(create_arc_nurbs_pcurve(1.0, 1.0, 2.0, C, X, Y, &arc), nullptr);
    EXPECT_EQ(create_arc_nurbs_pcurve(0.0, 4.0, 2.0, C, X, Y, &arc), nullptr);
}

}  // namespace

namespace {

class PipeInterpolation : public PrimitiveLogTest {};

}  // namespace

// The inverse maps the positions of the straight line f(t) = t onto its
// control points, the Greville abscissae of the knots (the means of three
// consecutive full knots).
TEST_F(PipeInterpolation, InverseGivesTheControlPointsOfTheCurveThroughThePoints) {
    const std::vector<double> t = {0.0, 0.7, 1.5, 2.0, 3.2, 4.0};
    const int32_t N = static_cast<int32_t>(t.size());
    // Stored knots: 0 0 0 t2 .. t(N-3) T T T.
    std::vector<double> knots = {0, 0, 0};
    // The second position and the last but one are no knots: here 1.5 and 2.0 go in, 0.7 and 3.2
    // stay out. That leaves N + 2 = 8 stored knots, as a cubic with N control points needs.
    for (int32_t i = 2; i <= N - 3; ++i) knots.push_back(t[static_cast<size_t>(i)]);
    knots.insert(knots.end(), {4.0, 4.0, 4.0});
    std::vector<double> inverse(static_cast<size_t>(N) * N);
    ASSERT_EQ(pipe_interpolation_matrix(N, t.data(), 3, knots.data(), inverse.data()), 0) << log();
    // The Greville means need the full vector, so the end knot left out of storage is put back on
    // each side.
    std::vector<double> full = {0.0};
    full.insert(full.end(), knots.begin(), knots.end());
    full.push_back(4.0);
    for (int32_t i = 0; i < N; ++i) {
        double control = 0.0;
        // Row i of the inverse times the positions gives control point i. For i = 1 the knots 0,
        // 0, 1.5 have the mean 0.5.
        for (int32_t m = 0; m < N; ++m) control += inverse[static_cast<size_t>(i) * N + m] * t[static_cast<size_t>(m)];
        const double greville = (full[i + 1] + full[i + 2] + full[i + 3]) / 3.0;
        EXPECT_NEAR(control, greville, 1e-12) << i;
    }
}

// Positions that repeat give equal rows: the inversion fails with the
// matrices written out and -1.
TEST_F(PipeInterpolation, SingularMatrixIsReported) {
    const std::vector<double> t = {0.0, 1.0, 1.0, 1.0, 2.0};
    const std::vector<double> knots = {0, 0, 0, 1.0, 2.0, 2.0, 2.0};
    // The filler 7.0 makes the last check mean something: zeros can only be there if the failed
    // call wrote them.
    std::vector<double> inverse(25, 7.0);
    EXPECT_EQ(pipe_interpolation_matrix(5, t.data(), 3, knots.data(), inverse.data()), -1);
    const std::string& text = log();
    const size_t failed = text.find("Pipe primitive surface matrix inversion failed\n");
    const size_t input = text.find("input mat\n");
    const size_t output = text.find("output mat\n");
    ASSERT_NE(failed, std::string::npos) << text;
    ASSERT_NE(input, std::string::npos);
    ASSERT_NE(output, std::string::npos);
    EXPECT_LT(failed, input);
    EXPECT_LT(input, output);
    // At the start position only the first basis function is non-zero, so the first row of the
    // input matrix is 1 0 0 0 0. The search starts at the input heading so that it skips earlier
    // text.
    EXPECT_NE(text.find(" 1.000000 0.000000 0.000000 0.000000 0.000000 \n", input), std::string::npos) << text;
    for (double v : inverse) EXPECT_EQ(v, 0.0);
}
