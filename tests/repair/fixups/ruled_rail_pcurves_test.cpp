// Ruled-surface rails as polynomial pcurves: the arc degree tables, arcs,
// rational and Bezier pcurves and strings as rails, and the ruled surface
// replaced by the psurface between them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_conversion.h"
#include "geometry/pcurve_eval.h"
#include "repair/fixups/ruled_rail_pcurves.h"
#include "repair/ruled_surface_conversion.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"

namespace ruled_rail_tests {

// Tests the conversion of ruled-surface rails from the bottom up: the lookup of degree and span
// count alone, then single curves turned into polynomial pcurves, then whole ruled surfaces
// replaced inside a block. The curve tests compare point counts and knots with formulas in the
// degree, and sample the result with eval_pcurve against the circle or curve it came from. The
// lookup scales the radius by the global run unit, so the fixture fixes that unit for each test
// and puts it back afterwards. Conversions return 0 or -1 and hand back a new curve, which the
// test frees along with its input.
constexpr double kPi = 3.14159265358979323846;

// The unit is global state that outlives a test. One test sets it to 25.4, and without the restore
// in TearDown every later radius would be looked up in another row.
class RuledRails : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
    }
    void TearDown() override { run_options.units = saved_units_; }
    double saved_units_ = 1.0;
};

// One lookup with its expected answer: radius in model units, sweep in radians, then the degree of
// the spans and how many of them share the sweep.
struct SizeRow {
    double radius, sweep, tol;
    int32_t degree, spans;
};

TEST_F(RuledRails, TheTablesGiveTheDegreeAndSpansOfAnArc) {
    // Sweep columns are pi/12 wide and a bound belongs to the lower column: pi/2 is six widths and
    // falls in column 5, pi is twelve and falls in column 11. The 2e-6 added in later rows steps
    // just past a bound, so 4 pi/12 + 2e-6 is in column 4. Radius bounds work the other way, which
    // is why rows come in pairs such as 12.62 and 12.619.
    const SizeRow rows[] = {
        {10, kPi / 2, 1e-6, 7, 1},          // ratio 10: row 8, column 5
        {10, 2 * kPi, 1e-6, 9, 2},          // two half turns, column 11
        {100, kPi, 1e-6, 11, 1},            // exactly pi stays one span: row 11, column 11
        {50000, 2 * kPi, 1e-6, 9, 3},       // D[18][11] is 0: first zero column 9, three spans, D[18][3]
        {16086117.47, 2 * kPi, 1e-6, 10, 5},  // row 24: first zero column 5, five spans, D[24][2]
        {1e9, 2 * kPi, 1e-6, 10, 5},
        {0.001, 1e-7, 1e-6, 5, 1},          // below the first bound, a sweep in column 0
        {12.62, kPi / 12 + 2e-6, 1e-6, 6, 1},       // a bound itself selects the next row: D[9][1]
        {12.619, kPi / 12 + 2e-6, 1e-6, 5, 1},      // just below it: D[8][1]
        {30.81, 4 * kPi / 12 + 2e-6, 1e-6, 8, 1},   // D[10][4]
        {30.80, 4 * kPi / 12 + 2e-6, 1e-6, 7, 1},   // D[9][4]
        {448.42, 5 * kPi / 12 + 2e-6, 1e-6, 9, 1},  // D[13][5]
        {448.41, 5 * kPi / 12 + 2e-6, 1e-6, 8, 1},  // D[12][5]
        {6525.3, 2 * kPi, 1e-6, 8, 3},  // the bound of row 15 gives row 16: first zero column 10, D[16][3]
    };
    for (const SizeRow& r : rows) {
        // Starting from -1, a value no row expects, shows up an output that the lookup forgot to
        // write.
        int32_t degree = -1, spans = -1;
        ASSERT_EQ(arc_approximation_size(r.radius, r.sweep, r.tol, &degree, &spans), 0) << r.radius;
        EXPECT_EQ(degree, r.degree) << r.radius << " " << r.sweep;
        EXPECT_EQ(spans, r.spans) << r.radius << " " << r.sweep;
    }
}

// Both lookups pass the same radius, sweep and tolerance, so the change from degree 7 to degree 6
// can only come from the unit.
TEST_F(RuledRails, TheRadiusIsScaledToMillimetresByTheRunUnit) {
    int32_t degree = 0, spans = 0;
    run_options.units = 25.4;  // inches: 0.4 in is 10.16 mm, row 8
    ASSERT_EQ(arc_approximation_size(0.4, kPi / 2, 1e-6, &degree, &spans), 0);
    EXPECT_EQ(degree, 7);
    run_options.units = 1.0;
    ASSERT_EQ(arc_approximation_size(0.4, kPi / 2, 1e-6, &degree, &spans), 0);
    EXPECT_EQ(degree, 6);  // ratio 0.4: row 4, column 5
}

TEST_F(RuledRails, ASweepOutsideOneTurnIsRefused) {
    // Marker values: a refused lookup must leave both outputs as they were, so 7 and 3 have to
    // survive every pass of the loop.
    int32_t degree = 7, spans = 3;
    // A sweep must be above 0 and at most 2 pi. NaN needs its own case because every ordered
    // comparison with it is false, so a test for "too small or too large" alone would let it
    // through.
    for (double sweep : {3 * kPi, 2 * kPi + 0.01, 0.0, -kPi / 2, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(arc_approximation_size(10, sweep, 1e-6, &degree, &spans), -1) << sweep;
        EXPECT_EQ(degree, 7);
        EXPECT_EQ(spans, 3);
    }
    // The refusal has to reach callers of the arc conversion too: an arc from 0 to 3 pi gives -1
    // and no curve to free.
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, 3 * kPi);
    gco_pcurve* out = nullptr;
    EXPECT_EQ(arc_to_pcurve_by_table(arc, 1e-6, &out), -1);
    EXPECT_EQ(out, nullptr);
    free_conic(&arc);
}

// Largest distance of samples of the pcurve from the circle of radius r
// about the z axis in z = 0.
double circle_error(gco_pcurve* p, double r) {
    // The error at a sample is the larger of the radial error and the height above z = 0, so a
    // curve that leaves the plane counts as wrong even where its distance from the axis is right.
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        const double t = i / 200.0;
        double x[3];
        // EXPECT is used because the function returns a value, and ASSERT works only in functions
        // returning void. The 1 before the output asks for a parameter from 0 to 1 whatever the
        // knots are; the quarter arc, with knots from 0.5, relies on this.
        EXPECT_EQ(eval_pcurve(p, 1, &t, 1, x), 0);
        worst = std::fmax(worst, std::fmax(std::fabs(std::hypot(x[0], x[1]) - r), std::fabs(x[2])));
    }
    return worst;
}

TEST_F(RuledRails, AQuarterArcOfRadiusTenIsOneSpanOfDegreeSeven) {
    // The arc starts at 0.5 rather than 0 so that the test can tell whether the knots keep the
    // arc's own angles.
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.5, 0.5 + kPi / 2);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(arc_to_pcurve_by_table(arc, 1e-6, &p), 0);
    EXPECT_EQ(p->type, 'n');
    EXPECT_EQ(p->degree, 7);
    // A single span of degree d has d + 1 points, here 7 + 1.
    EXPECT_EQ(p->npoints, 8);
    EXPECT_EQ(p->knots[0], 0.5);
    // There are npoints + degree - 1 knots, 8 + 7 - 1 = 14 here, so the last one has index 13,
    // which is npoints + degree - 2.
    EXPECT_EQ(p->knots[p->npoints + p->degree - 2], 0.5 + kPi / 2);
    EXPECT_EQ(p->extents[0], 0.5);
    // Points are stored relative to the curve's origin, and the origin is the start of the arc.
    // The first point is therefore exactly 0, and the start at x = 10 cos(0.5) is found in the
    // origin instead.
    EXPECT_EQ(p->points[0], 0);
    EXPECT_NEAR(p->origin[0], 10 * std::cos(0.5), 1e-12);
    EXPECT_LT(circle_error(p, 10), 1e-6);
    free_pcurve(&p);
    free_conic(&arc);
}

TEST_F(RuledRails, AFullCircleIsTwoSpansOfDegreeNineJoinedOnce) {
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, 2 * kPi);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(arc_to_pcurve_by_table(arc, 1e-6, &p), 0);
    EXPECT_EQ(p->degree, 9);
    // Each span brings degree - 1 points and the two ends add 2, which gives 18. The joint knot
    // appears degree - 1 times, one less than the degree, so the first derivative stays continuous
    // across it.
    EXPECT_EQ(p->npoints, 2 * 8 + 2);
    // Knots: 0 nine times, pi eight times, 2 pi nine times.
    const int32_t nk = p->npoints + p->degree - 1;
    ASSERT_EQ(nk, 26);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p->knots[i], 0);
    // The joint may carry rounding, while the end knots must equal the arc's own angles exactly.
    for (int i = 9; i < 17; ++i) EXPECT_NEAR(p->knots[i], kPi, 1e-15);
    for (int i = 17; i < 26; ++i) EXPECT_EQ(p->knots[i], 2 * kPi);
    EXPECT_LT(circle_error(p, 10), 1e-6);
    free_pcurve(&p);
    free_conic(&arc);
}

TEST_F(RuledRails, AHalfTurnOfRadiusHundredIsOneSpanOfDegreeEleven) {
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 100, 0, kPi);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(arc_to_pcurve_by_table(arc, 1e-6, &p), 0);
    EXPECT_EQ(p->degree, 11);
    EXPECT_EQ(p->npoints, 12);
    // The bound is ten times the tolerance asked for, looser than in the tests with radius 10.
    EXPECT_LT(circle_error(p, 100), 1e-5);
    free_pcurve(&p);
    free_conic(&arc);
    gco_conic* ellipse = nullptr;
    {
        const double v[3] = {0, 0, 0}, o[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // Half axes 2 and 1 make this an ellipse. Both arc conversions must refuse it, the one
        // that looks up its size and the one that is given degree 5 and one span.
        ellipse = create_conic(204, v, 0.0, 2.0, 1.0, 0.0, kPi, o);
    }
    EXPECT_EQ(arc_to_pcurve_by_table(ellipse, 1e-6, &p), -1);
    EXPECT_EQ(arc_to_pcurve(ellipse, 5, 1, &p), -1);
    free_conic(&ellipse);
}

// Wraps a curve in a generator, the form in which the rail functions take their input. The
// generator does not take over the curve: callers free both.
gco_generator* rail_of(int kind, void* object) {
    void* h = object;
    return create_generator(1200, kind, &h);
}

TEST_F(RuledRails, ABezierRailOfDegreeThreeGetsItsClampedKnots) {
    const double pts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1};
    gco_pcurve* bez = create_pcurve(701, 3, 4, pts);
    // A Bezier as the reader leaves it: no stored knots.
    std::free(bez->knots);
    // Without this, free_pcurve at the end of the test would release the same knots a second time.
    bez->knots = nullptr;
    gco_generator* rail = rail_of(GCO_PCURVE, bez);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(curve_to_rail_pcurve(rail, 1e-6, &p), 0);
    EXPECT_EQ(p->type, 'z');
    ASSERT_NE(p->knots, nullptr);
    // Degree 3 with 4 points needs 4 + 3 - 1 = 6 knots, three at each end of the range 0 to 1.
    const double expected[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->knots[i], expected[i]) << i;
    // The rail itself is unchanged.
    EXPECT_EQ(bez->knots, nullptr);
    free_pcurve(&p);
    free_generator(&rail);
    free_pcurve(&bez);
}

TEST_F(RuledRails, ARationalArcRailBecomesAPolynomialWithinTheTolerance) {
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, 1.0);
    gco_pcurve* rational = nullptr;
    ASSERT_EQ(conic_to_rational_pcurve(arc, &rational), 0);
    ASSERT_EQ(rational->rational, 1);
    gco_generator* rail = rail_of(GCO_PCURVE, rational);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(curve_to_rail_pcurve(rail, 1e-6, &p), 0);
    EXPECT_EQ(p->rational, 0);
    EXPECT_GE(p->degree, 3);
    // The polynomial fit starts at a cubic and stops at degree 9, so the result has to lie between
    // the two.
    EXPECT_LE(p->degree, 9);
    EXPECT_EQ(p->npoints, p->degree + 1);  // one span
    EXPECT_LT(circle_error(p, 10), 1e-6);
    // Asked again for degree 9 it is an arc and takes the tables' degree.
    gco_pcurve* again = nullptr;
    ASSERT_EQ(curve_to_rail_pcurve_of_degree(rail, 9, &again), 0);
    int32_t degree = 0, spans = 0;
    // The expected degree is looked up from the arc's radius and sweep instead of being written
    // down, so this check follows the tables if they change.
    ASSERT_EQ(arc_approximation_size(10, 1.0, 1e-6, &degree, &spans), 0);
    EXPECT_EQ(again->degree, degree);
    free_pcurve(&again);
    free_pcurve(&p);
    free_generator(&rail);
    free_pcurve(&rational);
    free_conic(&arc);
}

// A rational quadratic of three spans whose weights differ only in the last
// span: the first two spans fit at order 4, the third needs more, and then
// the first two are fitted again at the order reached.
TEST_F(RuledRails, AnOrderRaisedInALaterSpanIsUsedForEverySpan) {
    // Each point is x, y, z, weight. A quadratic span depends on three consecutive points, so the
    // last weight of 1.5 reaches only the span from 2 to 3, which uses points 2, 3 and 4. The
    // first two spans see equal weights and are already polynomial.
    const double pts[20] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1.5};
    const double knots[6] = {0, 0, 1, 2, 3, 3};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* rational = create_pcurve(702, 2, 5, pts, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(rational_pcurve_to_polynomial(rational, 1e-6, &p), 0);
    // Raised above the first spans' cubic, and reaching the tolerance below
    // the cap of degree 9.
    ASSERT_GE(p->degree, 4);
    EXPECT_LT(p->degree, 9);
    // This count holds only if all three spans share one degree. For degree 5 it is 3 * 4 + 2 = 14
    // points; a span left at its lower order would make it smaller.
    EXPECT_EQ(p->npoints, 3 * (p->degree - 1) + 2);
    // Inner breakpoints 1 and 2, each degree - 1 times.
    const int32_t d = p->degree;
    // With d = 5 the knots 0 to 4 are 0, 5 to 8 are 1 and 9 to 12 are 2.
    for (int i = 0; i < d; ++i) EXPECT_EQ(p->knots[i], 0) << i;
    for (int i = d; i < 2 * d - 1; ++i) EXPECT_EQ(p->knots[i], 1) << i;
    for (int i = 2 * d - 1; i < 3 * d - 2; ++i) EXPECT_EQ(p->knots[i], 2) << i;
    for (int i = 0; i <= 300; ++i) {
        const double t = 3.0 * i / 300;
        double a[3], b[3];
        // The 0 before the output means that t is a knot value, so it runs from 0 to 3 here. Both
        // curves are read at the same t, which tests the parametrisation as well as the shape.
        ASSERT_EQ(eval_pcurve(rational, 1, &t, 0, a), 0);
        ASSERT_EQ(eval_pcurve(p, 1, &t, 0, b), 0);
        EXPECT_LT(std::hypot(a[0] - b[0], a[1] - b[1]), 1e-5) << t;
    }
    free_pcurve(&p);
    free_pcurve(&rational);
}

TEST_F(RuledRails, ADegreeRefitKeepsTheSpansAndTheShape) {
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, 2.5);
    gco_pcurve* cubic = nullptr;
    ASSERT_EQ(conic_to_pcurve_by_degree(arc, 3, &cubic), 0);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(pcurve_to_degree(cubic, 5, &p), 0);
    EXPECT_EQ(p->degree, 5);
    // The cubic spans are reproduced: same breakpoints, same points.
    EXPECT_EQ(p->npoints, 4 * (cubic->npoints - 2) / 2 + 2);
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        double a[3], b[3];
        ASSERT_EQ(eval_pcurve(cubic, 1, &t, 1, a), 0);
        ASSERT_EQ(eval_pcurve(p, 1, &t, 1, b), 0);
        // A polynomial of degree 5 can represent a cubic exactly, so only rounding is allowed
        // here, not a fitting tolerance.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-9) << i;
    }
    free_pcurve(&p);
    // The degree cannot be lowered this way: asking a cubic for degree 2 fails and leaves no curve
    // behind.
    EXPECT_EQ(pcurve_to_degree(cubic, 2, &p), -1);
    EXPECT_EQ(p, nullptr);
    free_pcurve(&cubic);
    free_conic(&arc);
}

TEST_F(RuledRails, TwoStringRailsMakeAPsurfaceOfDegreeOne) {
    gco_block block = make_test_block(8);
    gco_string* a = make_line_string({0, 0, 0}, {10, 0, 0});
    gco_string* b = make_line_string({0, 5, 1}, {10, 5, 1});
    gco_generator* ga = rail_of(GCO_STRING, a);
    gco_generator* gb = rail_of(GCO_STRING, b);
    gco_string* str = make_line_string({0, 0, 0}, {0, 5, 1});
    gco_rsurface* r = create_rsurface(1400, 0, 0, 0.0, 1.0, &str, &ga, &gb);
    free_string(&str);
    const int32_t id = append_test_entity(&block, GCO_RSURFACE, r);
    ASSERT_EQ(ruled_surface_rails_to_psurface(block.gco_data, id, 1e-6), 0);
    // The psurface takes over the slot of the ruled surface, so the id stays valid for whatever
    // refers to it. The object has to be fetched again by id, not through r.
    ASSERT_EQ(slot_entity_type(block.gco_data, id), GCO_PSURFACE);
    const gco_psurface* s = object<gco_psurface>(block, id);
    EXPECT_EQ(s->udegree, 1);
    // One row of points per rail, and straight rails need no more than degree 1 along u.
    EXPECT_EQ(s->nrows, 2);
    free_generator(&ga);
    free_generator(&gb);
    free_string(&a);
    free_string(&b);
    free_gco_block(&block);
}

TEST_F(RuledRails, AnArcAndAStringRailMeetAtTheArcDegree) {
    gco_block block = make_test_block(8);
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, kPi / 2);
    gco_string* line = make_line_string({10, 0, 5}, {0, 10, 5});
    gco_generator* ga = rail_of(GCO_CONIC, arc);
    gco_generator* gb = rail_of(GCO_STRING, line);
    gco_string* str = make_line_string({10, 0, 0}, {0, 10, 5});
    gco_rsurface* r = create_rsurface(1400, 1, 0, 0.0, 1.0, &str, &ga, &gb);
    free_string(&str);
    const int32_t id = append_test_entity(&block, GCO_RSURFACE, r);
    ASSERT_EQ(ruled_surface_rails_to_psurface(block.gco_data, id, 1e-6), 0);
    ASSERT_EQ(slot_entity_type(block.gco_data, id), GCO_PSURFACE);
    const gco_psurface* s = object<gco_psurface>(block, id);
    // The rows of one surface share a single degree and knot vector in u, so the straight rail is
    // brought up to the arc's degree instead of the arc being flattened.
    EXPECT_GE(s->udegree, 3);
    EXPECT_EQ(s->nrows, 2);
    free_generator(&ga);
    free_generator(&gb);
    free_conic(&arc);
    free_string(&line);
    free_gco_block(&block);
}

TEST_F(RuledRails, ARailOfAnotherKindIsRefused) {
    // A generator of type 0 holds no curve. Both entry points have to refuse it and leave the
    // output null.
    gco_generator* none = create_generator(0);
    gco_pcurve* p = nullptr;
    EXPECT_EQ(curve_to_rail_pcurve(none, 1e-6, &p), -1);
    EXPECT_EQ(curve_to_rail_pcurve_of_degree(none, 5, &p), -1);
    EXPECT_EQ(p, nullptr);
    free_generator(&none);
}

}  // namespace ruled_rail_tests
