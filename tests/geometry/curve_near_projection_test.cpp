// The projection onto a curve entity started from a nearby parameter
// (project_point_on_curve_entity_near) against the full projection
// (project_point_on_curve_entity): ellipses, hyperbolas, parabolas in a
// turned frame and unweighted pcurves take the start-valued steps, arcs the
// closed form; strings, weighted pcurves, and starts that are not numbers or
// lie outside the range take the full projection.
#include "geometry/curve_projection_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_test_support.h"

using namespace curve_test;

namespace {

// Slot ids shared by fill_near_block and the tests. kNearSlots stays last, so its value 7 is the
// size each TestBlock is built with; a new curve goes in before it and needs its own put in
// fill_near_block.
enum NearSlot { kNearEllipse = 0, kNearHyperbola, kNearParabola, kNearCubic, kNearArc, kNearString, kNearWeighted,
                kNearSlots };

// The block owns every entity put here and frees it in its destructor, so the tests free nothing.
// The conics share the point v and the tilted frame.
void fill_near_block(TestBlock& block) {
    double turn[9];
    rotation(turn);
    const double v[3] = {1.0, -2.0, 0.5};
    // The range 0.2 to 5.5 is less than a full turn, so the ellipse is open and the start 100.0
    // used below lies outside it.
    block.put(kNearEllipse, GCO_CONIC, create_conic(204, v, 0.3, 5.0, 2.0, 0.2, 5.5, turn));
    block.put(kNearHyperbola, GCO_CONIC, create_conic(206, v, -0.4, 2.0, 1.5, -1.4, 1.2, turn));
    block.put(kNearParabola, GCO_CONIC, create_conic(208, v, 0.1, 3.0, -6.0, 5.0, turn));
    // Six points of degree 3 take 6 + 3 - 1 = 8 stored knots. The range is 0 to 3 with uneven
    // spans of 0.5, 1.5 and 1, so a start can lie in another span than the foot.
    block.put(kNearCubic, GCO_PCURVE,
              curve_test::nurbs(3, curve_test::unit_weights({0, 0, 0, 2, 3, 0, 4, -3, 1, 6, 3, 2, 8, -1, 0, 10, 0, 0}),
                    {0, 0, 0, 0.5, 2, 3, 3, 3}));
    block.put(kNearArc, GCO_CONIC, create_conic(200, v, 2.0, 0.0, 4.0, turn));
    const double string_points[9] = {0, 0, 0, 4, 0, 0, 4, 2, 0};
    block.put(kNearString, GCO_STRING, create_string(301, 3, string_points, 304));
    // The final 1 marks the curve as rational, and the middle point has weight 0.5. Its range is 0
    // to 1, so the start 0.5 is usable and only the weights rule out the steps.
    block.put(kNearWeighted, GCO_PCURVE,
              curve_test::nurbs(2, {0, 0, 0, 1, 1, 1, 0, 0.5, 2, 0, 0, 1}, {0, 0, 1, 1}, 1));
}

// EXPECT is used because ASSERT cannot return from a function with a value; on failure the test is
// marked failed and 0 comes back.
double curve_start(gco_data* s, int id) {
    double a = 0, b = 0;
    EXPECT_EQ(get_gco_curve_extents(s, id, &a, &b), 0);
    return a;
}

double curve_end(gco_data* s, int id) {
    double a = 0, b = 0;
    EXPECT_EQ(get_gco_curve_extents(s, id, &a, &b), 0);
    return b;
}

}  // namespace

TEST(CurveNearProjection, StartedNearTheFootItFindsTheFullProjectionsFoot) {
    TestBlock block(kNearSlots);
    fill_near_block(block);
    gco_data* s = block.slots();
    const double tol = 1e-6;
    for (int id : {kNearEllipse, kNearHyperbola, kNearParabola, kNearCubic}) {
        SCOPED_TRACE(id);
        const double a = curve_start(s, id), b = curve_end(s, id);
        // The ends are left out so that the shifted start stays in range: i = 1 starts at 2.5 + 2
        // = 4.5 % and i = 39 at 97.5 + 2 = 99.5 %.
        for (int i = 1; i < 40; ++i) {
            // A point 0.01 off the curve at t, the start 2 % of the range away.
            const double t = a + (b - a) * i / 40;
            double r[6];
            ASSERT_EQ(eval_gco_curve_derivs(s, id, 1, &t, 0, r), 0);
            // The cross product of the tangent with (1, 1, 1) is normal to the curve, so moving P
            // along it keeps the curve point at t a foot of P. It vanishes only for a zero tangent
            // or one parallel to (1, 1, 1).
            const double side[3] = {r[4] - r[5], r[5] - r[3], r[3] - r[4]};
            const double len = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
            double P[3];
            for (int k = 0; k < 3; ++k) P[k] = r[k] + 0.01 * side[k] / len;
            double full[3], near[3], tf = 0, tn = 0, df = 0, dn = 0;
            ASSERT_EQ(project_point_on_curve_entity(s, id, P, tol, full, &tf, &df), 0);
            // Odd i starts ahead of the foot and even i behind it, so the steps are tried from
            // both sides.
            ASSERT_EQ(project_point_on_curve_entity_near(s, id, P, tol, t + 0.02 * (b - a) * (i % 2 ? 1 : -1), near,
                                                         &tn, &dn),
                      0);
            // Both settle within 0.01 tol of the foot.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(near[k], full[k], 0.05 * tol);
            EXPECT_NEAR(dn, df, 0.05 * tol);
            double at[3];
            // The returned parameter is checked through the point it gives, which ties tn to near
            // without comparing it with tf.
            ASSERT_EQ(eval_gco_curve(s, id, 1, &tn, 0, at), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], near[k], 0.01 * tol);
        }
    }
}

TEST(CurveNearProjection, OtherCurvesAndUnusableStartsTakeTheFullProjection) {
    TestBlock block(kNearSlots);
    fill_near_block(block);
    gco_data* s = block.slots();
    const double P[3] = {1.5, 0.7, 0.3}, tol = 1e-6;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int id;
        double start;
    };
    // The first two starts are usable, so the kind of curve decides; the other four are on curves
    // that do take steps, so the start decides.
    const Case cases[] = {{kNearString, 0.5},    {kNearWeighted, 0.5},
                          {kNearEllipse, nan}, {kNearEllipse, 100.0},   {kNearCubic, -1.0},
                          {kNearCubic, std::numeric_limits<double>::infinity()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        double full[3], near[3], tf = 0, tn = 0, df = 0, dn = 0;
        const int want = project_point_on_curve_entity(s, c.id, P, tol, full, &tf, &df);
        // The status must agree even when the full projection fails; the outputs are then not
        // compared.
        ASSERT_EQ(project_point_on_curve_entity_near(s, c.id, P, tol, c.start, near, &tn, &dn), want);
        if (want != 0) continue;
        // Exact equality, because a fallback hands on the full projection's own numbers, while a
        // separate iteration would differ in the last digits.
        EXPECT_EQ(tn, tf);
        EXPECT_EQ(dn, df);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(near[k], full[k]);
    }
    // The arc in closed form: the full projection's foot to rounding.
    double full[3], near[3], tf = 0, tn = 0, df = 0, dn = 0;
    ASSERT_EQ(project_point_on_curve_entity(s, kNearArc, P, tol, full, &tf, &df), 0);
    ASSERT_EQ(project_point_on_curve_entity_near(s, kNearArc, P, tol, tf + 0.3, near, &tn, &dn), 0);
    EXPECT_NEAR(tn, tf, 1e-12);
    EXPECT_NEAR(dn, df, 1e-12);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(near[k], full[k], 1e-12);
    double foot[3], t = 0, d = 0;
    EXPECT_EQ(project_point_on_curve_entity_near(nullptr, 0, P, tol, 0.5, foot, &t, &d), -1);
    EXPECT_EQ(project_point_on_curve_entity_near(s, -1, P, tol, 0.5, foot, &t, &d), -1);
    EXPECT_EQ(project_point_on_curve_entity_near(s, kNearEllipse, P, tol, 0.5, nullptr, &t, &d), -1);
}

TEST(CurveNearProjection, AStartBeyondTheFootOfARangeEndFallsBackToTheEnd) {
    // A point beyond the end of the cubic: the steps leave the range and the
    // full projection gives its answer.
    TestBlock block(kNearSlots);
    fill_near_block(block);
    gco_data* s = block.slots();
    // The cubic ends at (10, 0, 0) with its tangent along (2, 1, 0). P - end = (2, 0, 0) has a
    // positive product with it, so the distance is still falling at the end and the steps push
    // past 3.
    const double P[3] = {12.0, 0.0, 0.0}, tol = 1e-6;
    double full[3], near[3], tf = 0, tn = 0, df = 0, dn = 0;
    ASSERT_EQ(project_point_on_curve_entity(s, kNearCubic, P, tol, full, &tf, &df), 0);
    // The start 2.9 is inside the range 0 to 3, so it is not turned away beforehand.
    ASSERT_EQ(project_point_on_curve_entity_near(s, kNearCubic, P, tol, 2.9, near, &tn, &dn), 0);
    EXPECT_EQ(tn, tf);
    EXPECT_EQ(dn, df);
}
