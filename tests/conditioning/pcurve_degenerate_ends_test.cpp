// Degenerate pcurve ends: which end control points and knots go (a table of
// curves with the points and knots they keep), weights staying with their
// points, the pass limit, the zero-denominator fallback, and objects that are
// not NURBS pcurves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conditioning/pcurve_degenerate_ends.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "support/postread_test_support.h"

namespace {

constexpr double kDegenTol = 1e-5;  // the body builder's tolerance at unit scale 1

gco_pcurve* degen_nurbs(int p, const std::vector<double>& points, const std::vector<double>& knots, int rational = 0) {
    const double origin[3] = {10.0, -4.0, 2.0};
    return create_pcurve(702, p, static_cast<int>(points.size() / 4), points.data(), knots.data(), origin, 0, nullptr,
                         0, rational, 0, 0, 0);
}

// (x, y, z) points with weight 1.
std::vector<double> degen_unit(const std::vector<double>& xyz) {
    std::vector<double> out;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) out.insert(out.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1.0});
    return out;
}

std::vector<double> degen_points(const gco_pcurve* c) { return {c->points, c->points + c->npoints * 4}; }
std::vector<double> degen_knots(const gco_pcurve* c) { return {c->knots, c->knots + c->npoints + c->degree - 1}; }

class DegenerateEndsTest : public PostReadTest {};

}  // namespace

TEST_F(DegenerateEndsTest, EndSpansThatHardlyMoveLoseAPointAndAKnot) {
    struct Case {
        const char* what;
        int degree;
        std::vector<double> points;  // 4 doubles a point
        std::vector<double> knots;
        int result;
        std::vector<double> kept_points;
        std::vector<double> kept_knots;
    };
    const std::vector<Case> cases = {
        {"single-span cubic with coincident points", 3, degen_unit({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}), {0, 0, 0, 1, 1, 1},
         0, degen_unit({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}), {0, 0, 0, 1, 1, 1}},
        {"quadratic with three coincident first points", 2, degen_unit({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0}),
         {0, 0, 1, 2, 3, 3}, 1, degen_unit({0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0}), {0, 0, 2, 3, 3}},
        {"quadratic with three coincident last points", 2, degen_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0}),
         {0, 0, 1, 2, 3, 3}, 1, degen_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 2, 0, 0}), {0, 0, 1, 3, 3}},
        {"quadratic whose ends move", 2, degen_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0}), {0, 0, 1, 2, 3, 3}, 0,
         degen_unit({0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0}), {0, 0, 1, 2, 3, 3}},
        {"line with a first leg below the tolerance", 1, degen_unit({0, 0, 0, 4e-6, 3e-6, 0, 1, 0, 0, 2, 0, 0}),
         {0, 0.1, 0.5, 1}, 1, degen_unit({0, 0, 0, 1, 0, 0, 2, 0, 0}), {0, 0.5, 1}},
        {"line with a last leg below the tolerance", 1, degen_unit({0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 9e-6}),
         {0, 0.5, 0.9, 1}, 1, degen_unit({0, 0, 0, 1, 0, 0, 2, 0, 9e-6}), {0, 0.5, 1}},
        {"line with a first leg just above the tolerance", 1, degen_unit({0, 0, 0, 1.1e-5, 0, 0, 1, 0, 0, 2, 0, 0}),
         {0, 0.1, 0.5, 1}, 0, degen_unit({0, 0, 0, 1.1e-5, 0, 0, 1, 0, 0, 2, 0, 0}), {0, 0.1, 0.5, 1}},
        // Degree 1 makes one pass: of two short legs at the start one goes.
        {"line with two short first legs", 1, degen_unit({0, 0, 0, 2e-6, 0, 0, 4e-6, 0, 0, 1, 0, 0, 2, 0, 0}),
         {0, 0.1, 0.2, 0.5, 1}, 1, degen_unit({0, 0, 0, 4e-6, 0, 0, 1, 0, 0, 2, 0, 0}), {0, 0.2, 0.5, 1}},
    };
    for (const Case& c : cases) {
        gco_pcurve* curve = degen_nurbs(c.degree, c.points, c.knots);
        ASSERT_NE(curve, nullptr) << c.what;
        EXPECT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), c.result) << c.what;
        EXPECT_EQ(degen_points(curve), c.kept_points) << c.what;
        EXPECT_EQ(degen_knots(curve), c.kept_knots) << c.what;
        free_pcurve(&curve);
    }
}

TEST_F(DegenerateEndsTest, RemainingWeightsStayWithTheirPoints) {
    // Rational quadratic whose first three points coincide: the second point
    // goes, and each later point keeps its own weight.
    gco_pcurve* curve = degen_nurbs(2,
                              {0, 0, 0, 1.0, 0, 0, 0, 0.5, 0, 0, 0, 2.0, 1, 0, 0, 0.7, 2, 1, 0, 3.0, 3, 0, 0, 1.5},
                              {0, 0, 1, 2, 3, 4, 4}, 1);
    ASSERT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), 1);
    ASSERT_EQ(curve->npoints, 5);
    EXPECT_EQ(degen_points(curve),
              (std::vector<double>{0, 0, 0, 1.0, 0, 0, 0, 2.0, 1, 0, 0, 0.7, 2, 1, 0, 3.0, 3, 0, 0, 1.5}));
    EXPECT_EQ(degen_knots(curve), (std::vector<double>{0, 0, 2, 3, 4, 4}));
    EXPECT_EQ(curve->rational, 1);
    free_pcurve(&curve);
}

TEST_F(DegenerateEndsTest, StopsAfterDegreePassesWhileAnEndIsStillShort) {
    // Five coincident first points of a quadratic: each of the two passes
    // takes one, and the start is still degenerate afterwards.
    gco_pcurve* curve = degen_nurbs(2, degen_unit({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0}),
                              {0, 0, 1, 2, 3, 4, 5, 5});
    double* const points = curve->points;
    double* const knots = curve->knots;
    ASSERT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), 1);
    EXPECT_EQ(curve->npoints, 5);
    EXPECT_EQ(degen_knots(curve), (std::vector<double>{0, 0, 3, 4, 5, 5}));
    // The arrays keep their allocation.
    EXPECT_EQ(curve->points, points);
    EXPECT_EQ(curve->knots, knots);
    // A further call finds the start still short (once: then the knots
    // have spread the short span).
    EXPECT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), 1);
    EXPECT_EQ(curve->npoints, 4);
    free_pcurve(&curve);
}

TEST_F(DegenerateEndsTest, VanishingSecondSpanUsesTheUndividedShare) {
    run_options.debug = 1;
    // k(p + 1) = k0: the share is not divided, and the message goes to the
    // debug level. The share is k(p) - k0 = 0, so the measure is P1 - P0.
    gco_pcurve* curve = degen_nurbs(2, degen_unit({0, 0, 0, 0, 0, 0, 5, 0, 0, 6, 1, 0, 7, 0, 0}), {0, 0, 0, 0, 1, 1});
    EXPECT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), 1);
    EXPECT_EQ(degen_points(curve), degen_unit({0, 0, 0, 5, 0, 0, 6, 1, 0, 7, 0, 0}));
    EXPECT_NE(written().find("ERROR: pcurve denom is zero\n"), std::string::npos);
    free_pcurve(&curve);
}

TEST_F(DegenerateEndsTest, ObjectsThatAreNotNurbsPcurves) {
    EXPECT_EQ(fix_degen_pcurve_ends(nullptr, kDegenTol), -1);
    gco_pcurve* curve = degen_nurbs(2, degen_unit({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0}), {0, 0, 1, 2, 3, 3});
    curve->gco_type = GCO_PSURFACE;
    EXPECT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), -1);
    EXPECT_EQ(curve->npoints, 5);
    curve->gco_type = GCO_PCURVE;
    curve->type = 's';
    EXPECT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), 0);
    EXPECT_EQ(curve->npoints, 5);
    curve->type = 'n';
    double* const knots = curve->knots;
    curve->knots = nullptr;
    EXPECT_EQ(fix_degen_pcurve_ends(curve, kDegenTol), 0);
    curve->knots = knots;
    free_pcurve(&curve);
}
