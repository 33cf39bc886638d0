// Pcurve sample table: the knot samples, corner pairs and refinement on
// hand-made curves whose sample lists are known; the limit of 500 samples;
// knot vectors that are not clamped; every record against the evaluator;
// failures (no knots, every allocation) leave no table and leak nothing.
#include "geometry/pcurve_sample_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"

using namespace curve_test;

namespace {

std::vector<double> params_of(const gco_pcurve* c) {
    const pcurve_sample_table* t = c->samples;
    return std::vector<double>(t->sample_params, t->sample_params + t->nsamples);
}

void expect_params(const gco_pcurve* c, const std::vector<double>& expected, double tol = 1e-12) {
    const std::vector<double> got = params_of(c);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tol) << "sample " << i;
}

// Every sample record against eval_nurbs_pcurve_derivs at its parameter (the
// curves here are smooth where they are sampled).
void expect_records_match(gco_pcurve* c, double tol = 1e-11) {
    const pcurve_sample_table* t = c->samples;
    for (int32_t i = 0; i < t->nsamples; ++i) {
        double r[6];
        ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &t->sample_params[i], 0, r), 0);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(t->samples[6 * i + k], r[k], tol) << "sample " << i << " entry " << k;
    }
}

// Three-span circle of radius 1 (degree 2, knots 0 0 1 1 2 2 3 3): its
// interior knots have the degree as multiplicity.
gco_pcurve* three_span_circle() {
    std::vector<double> points;
    for (int q = 0; q < 3; ++q) {
        const double a = 2 * kPi * q / 3, m = a + kPi / 3;
        points.insert(points.end(), {std::cos(a), std::sin(a), 0, 1});
        points.insert(points.end(), {2 * std::cos(m), 2 * std::sin(m), 0, 0.5});
    }
    points.insert(points.end(), {1, 0, 0, 1});
    return nurbs(2, points, {0, 0, 1, 1, 2, 2, 3, 3}, 1);
}

}  // namespace

TEST(PcurveSampleTable, CubicBezierIsDividedIntoFour) {
    const std::vector<double> pts = unit_weights({0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0});
    gco_pcurve* c = create_pcurve(701, 3, 4, pts.data());
    ASSERT_EQ(build_pcurve_sample_table(c), 0);
    ASSERT_NE(c->samples, nullptr);
    EXPECT_EQ(c->samples->ndistinct, 2);
    EXPECT_EQ(c->samples->knot_mults[0], 3);
    EXPECT_EQ(c->samples->knot_mults[1], 3);
    expect_params(c, {0, 0.25, 0.5, 0.75, 1});
    expect_records_match(c);
    free_pcurve(&c);
}

TEST(PcurveSampleTable, DegreeFivePairsDividedWhereTheyTurn) {
    // Degree 5 on knots 0 (x5) 1 2 3 (x5): control points at the Greville
    // abscissae of a straight line, so x(t) = t. Nothing turns: no pair is
    // divided.
    const std::vector<double> knots = {0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3};
    const double greville[8] = {0, 0.2, 0.6, 1.2, 1.8, 2.4, 2.8, 3};
    std::vector<double> xyz;
    for (double g : greville) xyz.insert(xyz.end(), {g, 0, 0});
    gco_pcurve* line = nurbs(5, unit_weights(xyz), knots);
    ASSERT_EQ(build_pcurve_sample_table(line), 0);
    expect_params(line, {0, 1, 2, 3});
    free_pcurve(&line);

    // Pull the last point back: the last span turns by more than a right
    // angle and is divided into six parts (degree + 1); the others are not.
    xyz[3 * 7] = 0.0;
    xyz[3 * 7 + 1] = 1.0;
    gco_pcurve* bent = nurbs(5, unit_weights(xyz), knots);
    ASSERT_EQ(build_pcurve_sample_table(bent), 0);
    expect_params(bent, {0, 1, 2, 2 + 1.0 / 6, 2 + 2.0 / 6, 2.5, 2 + 4.0 / 6, 2 + 5.0 / 6, 3});
    expect_records_match(bent);
    free_pcurve(&bent);
}

TEST(PcurveSampleTable, CornerKnotGetsTwoSamplesAndItsNeighboursAreDivided) {
    // Degree 2, interior knot 1 of multiplicity 2 between intervals 1 and 0.5.
    const std::vector<double> pts = unit_weights({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0});
    gco_pcurve* c = nurbs(2, pts, {0, 0, 1, 1, 1.5, 1.5});
    ASSERT_EQ(build_pcurve_sample_table(c), 0);
    const double a = 0.9995, b = 1.0005;
    expect_params(c, {0, a / 4, a / 2, 3 * a / 4, a, b, b + (1.5 - b) / 4, b + (1.5 - b) / 2, b + 3 * (1.5 - b) / 4, 1.5});
    EXPECT_EQ(c->samples->ndistinct, 3);
    EXPECT_EQ(c->samples->knot_mults[1], 2);
    free_pcurve(&c);
}

TEST(PcurveSampleTable, RationalCurvesAreDividedEverywhere) {
    // Three spans of 120 degrees: the first divided pair turns by more than a
    // right angle on a rational curve, so every pair outside the corners gets
    // eight parts.
    gco_pcurve* c = three_span_circle();
    ASSERT_EQ(build_pcurve_sample_table(c), 0);
    const std::vector<double> got = params_of(c);
    ASSERT_EQ(got.size(), 6u + 3 * 7);
    EXPECT_NEAR(got[1], (1 - 0.001) / 8, 1e-12);
    for (int32_t i = 0; i < c->samples->nsamples; ++i) {
        const double* s = c->samples->samples + 6 * i;
        EXPECT_NEAR(std::hypot(s[0], s[1]), 1.0, 1e-12) << "sample " << i;
    }
    free_pcurve(&c);

    // A quarter circle in one rational span: two samples, divided into 4.
    const double w = std::sqrt(0.5);
    gco_pcurve* q = nurbs(2, {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1}, {0, 0, 1, 1}, 1);
    ASSERT_EQ(build_pcurve_sample_table(q), 0);
    expect_params(q, {0, 0.25, 0.5, 0.75, 1});
    expect_records_match(q);
    free_pcurve(&q);
}

TEST(PcurveSampleTable, MoreThanFiveHundredSamplesAreNotRefined) {
    // Degree 2 with nd distinct knots has nd knot samples; a zigzag of control
    // points turns everywhere.
    for (int nd : {500, 501}) {
        SCOPED_TRACE(nd);
        std::vector<double> xyz, knots = {0};
        for (int i = 0; i < nd + 1; ++i) xyz.insert(xyz.end(), {static_cast<double>(i), (i % 2) * 3.0, 0});
        for (int i = 0; i < nd; ++i) knots.push_back(i);
        knots.push_back(nd - 1);
        gco_pcurve* c = nurbs(2, unit_weights(xyz), knots);
        ASSERT_EQ(build_pcurve_sample_table(c), 0);
        if (nd == 501) {
            EXPECT_EQ(c->samples->nsamples, 501);
        } else {
            EXPECT_GT(c->samples->nsamples, 500);
        }
        free_pcurve(&c);
    }

    // Degree 1: every interior knot reaches the degree, so it is a corner with
    // two samples, and the pairs beside the corners are divided into 4.
    gco_pcurve* polyline = nurbs(1, unit_weights({0, 0, 0, 1, 0, 0, 1, 1, 0}), {0, 1, 2});
    ASSERT_EQ(build_pcurve_sample_table(polyline), 0);
    expect_params(polyline, {0, 0.24975, 0.4995, 0.74925, 0.999, 1.001, 1.25075, 1.5005, 1.75025, 2});
    free_pcurve(&polyline);
}

TEST(PcurveSampleTable, UnclampedKnotsSampleTheValidSpans) {
    // Cubic with end multiplicities 1: knots 0 .. 8, seven points.
    const std::vector<double> pts = unit_weights({0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 0, 4, 0, 2, 5, 2, 0, 6, 1, 1});
    gco_pcurve* c = nurbs(3, pts, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(build_pcurve_sample_table(c), 0);
    ASSERT_NE(c->samples, nullptr);
    EXPECT_EQ(c->samples->ndistinct, 9);
    // Every sample is a finite point; inside the valid range [2, 6] each is the
    // curve's own, outside it the end spans continued.
    expect_records_match(c, 1e-9);
    free_pcurve(&c);
}

TEST(PcurveSampleTable, FailuresLeaveNoTable) {
    // The default Bezier has no knot array.
    gco_pcurve* bare = create_pcurve(-1);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(build_pcurve_sample_table(bare), -1);
    EXPECT_EQ(bare->samples, nullptr);
    free_pcurve(&bare);
    EXPECT_EQ(build_pcurve_sample_table(nullptr), -1);

    // Knots without a range.
    gco_pcurve* bad = nurbs(1, unit_weights({0, 0, 0, 1, 0, 0, 2, 0, 0}), {1, 1, 1});
    EXPECT_EQ(build_pcurve_sample_table(bad), -1);
    EXPECT_EQ(bad->samples, nullptr);
    free_pcurve(&bad);

    // Every allocation of the build in turn fails: no table or a complete one,
    // nothing leaked (the sanitizer build checks), and a rebuild replaces it.
    for (int fail_at = 0; fail_at < 12; ++fail_at) {
        gco_pcurve* c = three_span_circle();
        int status;
        {
            AllocationFailure failure(fail_at);
            status = build_pcurve_sample_table(c);
        }
        if (status != 0) {
            EXPECT_EQ(c->samples, nullptr) << fail_at;
        } else {
            ASSERT_NE(c->samples, nullptr) << fail_at;
            EXPECT_GE(c->samples->nsamples, 6) << fail_at;
        }
        ASSERT_EQ(build_pcurve_sample_table(c), 0);
        EXPECT_EQ(c->samples->nsamples, 27);
        free_pcurve(&c);
    }
}
