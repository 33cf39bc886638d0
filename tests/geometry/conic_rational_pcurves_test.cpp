// Conics of contours as pcurves: span counts, control points, weights and
// knots of arcs and ellipses, the parabola's Bezier span, the hyperbola's fit,
// the pcurve following the conic under a general placement, and conics that
// are refused (kept in their slot with a message).
#include "geometry/conic_rational_pcurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;

constexpr double kCrpPi = 3.14159265358979323846;

// Each test puts one conic into slot 0, converts it in place and reads the same slot back. The
// error option is switched on and the progress file opened, so that tests of refused conics can
// search the messages through log().
class ContourConicPcurve : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the assertion below can fail: gtest still runs TearDown after a fatal
        // failure in SetUp, and TearDown writes this value back to the shared options.
        saved_errors_ = run_options.errors;
        run_options.errors = 1;
        ASSERT_TRUE(progress_.open("contour_conic_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.errors = saved_errors_;
    }
    // Holds the messages of the whole test, not of one conversion. A search after a loop is
    // therefore satisfied by a message from any one of its cases.
    std::string log() const { return progress_.written(); }

    // Slot 0 holds a new conic with the given fields.
    gco_conic* put(char type, const double vertex[3], double theta, double a, double b, double start, double end,
                   const double orient[9] = curve_test::kIdentity) {
        // Lets a test call put in a loop. The previous occupant may be a conic that was refused or
        // the pcurve that replaced one, and either is released before the slot is filled again.
        if (block_[0].header || block_[0].entity) free_gco_entity_slot(block_.slots(), 0);
        gco_conic* c = create_conic(0);
        *c = curve_test::conic(type, vertex, theta, a, b, start, end, orient);
        block_.put(0, GCO_CONIC, c);
        // The slot owns the conic, and a successful conversion puts a pcurve in its place. Tests
        // that need the conic afterwards copy it by value before converting.
        return c;
    }
    // The type check is an expectation and does not stop the test, so callers first assert that
    // the conversion returned 0; only then does the cast match what the slot holds.
    gco_pcurve* pcurve() {
        EXPECT_EQ(block_[0].header->entity_type, GCO_PCURVE);
        return static_cast<gco_pcurve*>(block_[0].entity);
    }

    TestBlock block_{1};

private:
    int32_t saved_errors_ = 0;
    TestProgressFile progress_;
};

const double kCrpOrigin[3] = {0, 0, 0};

// The pcurve at its parameters params equals the conic at the native
// parameters native, point by point.
void crp_expect_follows(const gco_conic& conic, const gco_pcurve* curve, const std::vector<double>& params,
                        const std::vector<double>& native, double tol = 1e-9) {
    // Three coordinates per point. Both buffers are sized from params, so native must have the
    // same length.
    std::vector<double> got(3 * params.size()), want(3 * params.size());
    ASSERT_EQ(eval_nurbs_pcurve(curve, static_cast<int32_t>(params.size()), params.data(), 0, got.data()), 0);
    // The 0 after the parameters makes eval_conic read them as native values; with 1 it reads
    // fractions of the range.
    ASSERT_EQ(eval_conic(&conic, static_cast<int32_t>(native.size()), native.data(), 0, want.data()), 0);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "coordinate " << i;
}

}  // namespace

TEST_F(ContourConicPcurve, FullCircleIsThreeSpansOfSevenPointsWithDoubleKnots) {
    put('a', kCrpOrigin, 0.0, 2.0, 0.0, 0.0, 2 * kCrpPi);
    ASSERT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
    const gco_pcurve* c = pcurve();
    EXPECT_EQ(c->type, 'n');
    EXPECT_EQ(c->degree, 2);
    ASSERT_EQ(c->npoints, 7);
    const double third = 2 * kCrpPi / 3;
    // A knot pair at each of the four span boundaries, with no extra knot at the ends: 7 points +
    // degree 2 - 1 = 8 knots.
    const std::vector<double> want = {0, 0, third, third, 2 * third, 2 * third, 2 * kCrpPi, 2 * kCrpPi};
    const std::vector<double> knots = curve_test::knots_of(c);
    ASSERT_EQ(knots.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(knots[i], want[i], 1e-12) << i;
    // Even points lie on the circle with weight 1. Odd points are the corners where the end
    // tangents of a span meet, with the cosine of half the span: cos(60 degrees) = 0.5.
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(c->points[4 * i + 3], i % 2 ? 0.5 : 1.0, 1e-12) << i;
    EXPECT_EQ(c->rational, 1);
    EXPECT_EQ(c->iges_type, 2);
    EXPECT_EQ(c->trim_flag, 0);
    EXPECT_EQ(c->origin[0], 0.0);
    EXPECT_NEAR(c->extents[0], 0.0, 1e-15);
    EXPECT_NEAR(c->extents[1], 2 * kCrpPi, 1e-12);
}

TEST_F(ContourConicPcurve, SpanCountsAndMiddleWeightsFollowTheSweep) {
    struct Case {
        char type;
        double sweep;
        int spans;
    };
    const double deg = kCrpPi / 180;
    // An arc span covers at most 120 degrees and an ellipse span at most 60. The cases sit on both
    // sides of these limits: an arc of 240 degrees still fits 2 spans and one of 241 needs 3.
    // Exact multiples, such as the half ellipse with 3 spans, must not round up to one more.
    const Case cases[] = {{'a', 150 * deg, 2}, {'a', 119 * deg, 1}, {'a', 0.005, 1},  {'a', 0.01, 1},
                          {'a', 240 * deg, 2}, {'a', 241 * deg, 3}, {'e', kCrpPi, 3}, {'e', 59 * deg, 1},
                          {'e', 61 * deg, 2},  {'e', 2 * kCrpPi, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.type) + " sweep " + std::to_string(k.sweep));
        // The range starts at 0.5 while the last knot is expected to equal the sweep alone, which
        // shows that the knots count from 0 and not from the start angle.
        put(k.type, kCrpOrigin, 0.0, 3.0, 2.0, 0.5, 0.5 + k.sweep);
        ASSERT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
        const gco_pcurve* c = pcurve();
        ASSERT_EQ(c->npoints, 2 * k.spans + 1);
        EXPECT_EQ(c->iges_type, k.type == 'a' ? 2 : 3);
        // For the arc of 150 degrees: 2 spans of 75 degrees, half of one is 37.5, and the middle
        // weight is cos(37.5 degrees), about 0.793.
        const double half = k.sweep / k.spans / 2;
        EXPECT_NEAR(c->points[4 * 1 + 3], std::cos(half), 1e-12);
        EXPECT_NEAR(curve_test::knots_of(c).back(), k.sweep, 1e-12);
    }
}

TEST_F(ContourConicPcurve, QuarterCircleAtHalfItsRangeLiesAt45Degrees) {
    const double centre[3] = {1, 2, 3};
    put('a', centre, 0.0, 5.0, 0.0, 0.0, kCrpPi / 2);
    ASSERT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
    // A rational quadratic does not run at constant angular speed, so its parameter is not the
    // angle in general. At the middle of a span symmetry makes the two agree, which is why 45
    // degrees can be expected exactly.
    const double t = kCrpPi / 4;
    double p[3];
    ASSERT_EQ(eval_nurbs_pcurve(pcurve(), 1, &t, 0, p), 0);
    EXPECT_NEAR(p[0], 1 + 5 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(p[1], 2 + 5 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(p[2], 3, 1e-12);
}

TEST_F(ContourConicPcurve, ArcsAndEllipsesFollowTheConicUnderAGeneralPlacement) {
    // A rotation that is not symmetric: the local axes are its columns, so a
    // transposed mapping would put the pcurve elsewhere.
    double turn[9];
    curve_test::rotation(turn);
    const double vertex[3] = {4, -3, 2};
    for (char type : {'a', 'e'}) {
        SCOPED_TRACE(std::string(1, type));
        const gco_conic conic = *put(type, vertex, 0.4, 6.0, 2.5, -0.3, 4.1, turn);
        ASSERT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
        // The pcurve agrees with the conic at every span end; between them it
        // lies on the conic's curve (checked against the implicit form).
        const gco_pcurve* c = pcurve();
        const std::vector<double> knots = curve_test::knots_of(c);
        std::vector<double> params, native;
        // Steps by two because every knot is doubled. The sweep of 4.4 is about 252 degrees, so
        // the arc has 3 spans and the ellipse 5; adding the start angle of -0.3 turns a knot into
        // the conic's native angle.
        for (size_t i = 0; i < knots.size(); i += 2) {
            params.push_back(knots[i]);
            native.push_back(conic.start_angle + knots[i]);
        }
        crp_expect_follows(conic, c, params, native);
        // Between span ends: back to local coordinates, on the ellipse/circle.
        for (int i = 0; i <= 40; ++i) {
            const double s = knots.back() * i / 40;
            double p[3], local[3];
            ASSERT_EQ(eval_nurbs_pcurve(c, 1, &s, 0, p), 0);
            // Multiplies by the transpose of the rotation, which is its inverse. The vertex is
            // given in the local frame, so it is subtracted only after this step.
            for (int r = 0; r < 3; ++r) local[r] = turn[r] * p[0] + turn[3 + r] * p[1] + turn[6 + r] * p[2];
            const double dx = local[0] - vertex[0], dy = local[1] - vertex[1];
            EXPECT_NEAR(local[2], vertex[2], 1e-9);
            // The arc is checked as a circle of radius 6: the 2.5 and the tilt of 0.4 passed to
            // put for both types count only for the ellipse.
            const double a = 6.0, b = type == 'a' ? 6.0 : 2.5, th = type == 'a' ? 0.0 : 0.4;
            const double x = dx * std::cos(th) + dy * std::sin(th), y = -dx * std::sin(th) + dy * std::cos(th);
            EXPECT_NEAR(x * x / (a * a) + y * y / (b * b), 1.0, 1e-9) << s;
        }
    }
}

TEST_F(ContourConicPcurve, ParabolaIsOneBezierSpanThroughItsTangentPoint) {
    put('p', kCrpOrigin, 0.0, 1.0, 0.0, -1.0, 1.0);
    ASSERT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
    const gco_pcurve* c = pcurve();
    ASSERT_EQ(c->npoints, 3);
    // With these values the curve is x = t * t, y = t. The tangents at (1, -1) and (1, 1) cross at
    // (-1, 0), which is the middle control point.
    const double want[3][2] = {{1, -1}, {-1, 0}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(c->points[4 * i], want[i][0]) << i;
        EXPECT_DOUBLE_EQ(c->points[4 * i + 1], want[i][1]) << i;
        EXPECT_DOUBLE_EQ(c->points[4 * i + 3], 1.0) << i;
    }
    // The span runs from 0 to 1 whatever the native range, here -1 to 1, whereas arcs keep the
    // length of their sweep. Equal weights make the curve non-rational.
    EXPECT_EQ(curve_test::knots_of(c), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(c->rational, 0);
    EXPECT_EQ(c->iges_type, 4);
}

TEST_F(ContourConicPcurve, ParabolaFollowsTheConicUnderRotationAndPlacement) {
    double turn[9];
    curve_test::rotation(turn, 1.3);
    const double vertex[3] = {2, 5, -1};
    const gco_conic conic = *put('p', vertex, 0.7, 2.5, 0.0, -0.5, 3.0, turn);
    ASSERT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
    std::vector<double> params, native;
    for (int i = 0; i <= 10; ++i) {
        params.push_back(i / 10.0);
        // A polynomial span maps its parameter linearly onto the native range, so the points agree
        // everywhere and not just at the ends: 0.5 corresponds to -0.5 + 1.75 = 1.25.
        native.push_back(-0.5 + 3.5 * i / 10.0);
    }
    crp_expect_follows(conic, pcurve(), params, native);
}

TEST_F(ContourConicPcurve, HyperbolaBecomesAFittedCurveOfDegreeEleven) {
    const gco_conic conic = *put('h', kCrpOrigin, 0.2, 2.0, 1.0, -0.6, 0.8);
    ASSERT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
    const gco_pcurve* c = pcurve();
    EXPECT_EQ(c->degree, 11);
    EXPECT_EQ(c->rational, 0);
    double ends[6], want[6];
    // The fitted curve keeps the native range, so the same two values serve both evaluators. The
    // tolerance below is wider than for the exact conversions because this is an approximation.
    const double range[2] = {-0.6, 0.8};
    ASSERT_EQ(eval_nurbs_pcurve(c, 2, range, 0, ends), 0);
    ASSERT_EQ(eval_conic(&conic, 2, range, 0, want), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(ends[i], want[i], 1e-6) << i;
}

TEST_F(ContourConicPcurve, FailedHyperbolaFitKeepsTheConicAndFails) {
    // A semi-axis that is not a number, and an empty range the fit refuses.
    const double cases[2][3] = {{std::numeric_limits<double>::quiet_NaN(), -0.5, 0.5}, {2.0, 0.5, 0.5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k[1]);
        put('h', kCrpOrigin, 0.0, k[0], 1.0, k[1], k[2]);
        EXPECT_EQ(conic_to_contour_pcurve(&block_[0]), -1);
        // A failed fit must leave the slot as it was, with both the header type and the conic
        // itself intact.
        EXPECT_EQ(block_[0].header->entity_type, GCO_CONIC);
        EXPECT_EQ(static_cast<gco_conic*>(block_[0].entity)->type, 'h');
    }
    EXPECT_NE(log().find("Error: in conversion of contour hyperbola to a B-spline curve\n"), std::string::npos)
        << log();
}

TEST_F(ContourConicPcurve, UnusableArcsEllipsesAndParabolasAreRefusedAndKept) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        char type;
        double a, b, start, end;
    };
    // Each row breaks one condition. The sweep of 1e300 has to be turned down by its size, since
    // the number of 60-degree spans in it fits no integer type; the NaN end makes every ordered
    // comparison false.
    const Case cases[] = {
        {'a', 1.0, 0.0, 0.0, 0.0},    // empty sweep
        {'a', 1.0, 0.0, 1.0, 0.5},    // negative sweep
        {'a', 1.0, 0.0, 0.0, 7.0},    // more than a turn
        {'a', 0.0, 0.0, 0.0, 1.0},    // no radius
        {'a', 1.0, 0.0, 0.0, nan},    // not a number
        {'e', 2.0, 0.0, 0.0, 1.0},    // no minor axis
        {'e', 2.0, 1.0, 0.0, 1e300},  // sweep far beyond a turn
        {'p', 0.0, 0.0, -1.0, 1.0},   // no parameter
        {'p', 1.0, 0.0, 1.0, 1.0},    // empty range
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.type) + " " + std::to_string(k.a) + " " + std::to_string(k.start) + " " +
                     std::to_string(k.end));
        put(k.type, kCrpOrigin, 0.0, k.a, k.b, k.start, k.end);
        EXPECT_EQ(conic_to_contour_pcurve(&block_[0]), -1);
        EXPECT_EQ(block_[0].header->entity_type, GCO_CONIC);
    }
    EXPECT_NE(log().find("Error: invalid arc 100"), std::string::npos) << log();
    EXPECT_NE(log().find("Error: invalid parabola 100"), std::string::npos) << log();
}

// A type without a conversion and a null slot count as nothing to do and return 0, unlike a bad
// arc, which returns -1. A caller can thus pass curves of any kind and treat -1 as a real failure.
TEST_F(ContourConicPcurve, OtherCurvesAndConicTypesAreLeftAlone) {
    put('x', kCrpOrigin, 0.0, 1.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(conic_to_contour_pcurve(&block_[0]), 0);
    EXPECT_EQ(block_[0].header->entity_type, GCO_CONIC);
    EXPECT_EQ(conic_to_contour_pcurve(nullptr), 0);
    // The exact conversions themselves refuse a slot without a conic.
    TestBlock empty(1);
    // Called directly, the conversions have no such leniency: without a conic to work on they
    // report failure.
    EXPECT_EQ(arc_to_rational_pcurve(&empty[0]), -1);
    EXPECT_EQ(parabola_to_pcurve(&empty[0]), -1);
}
