// Conic evaluation: points against the closed forms of each type, derivatives
// against central differences under a general frame, the relative-parameter
// flag, reversal, splitting inside a block, length, the dump of evaluated
// points, and bad input (unknown letter, null arrays, NaN parameters).
#include "geometry/conic_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/relations.h"
#include "geometry/curve_test_support.h"
#include "support/test_constants.h"

namespace {

using curve_test::kIdentity;
using curve_test::kPi;

// A conic of any type letter with the given fields; orient rows as given.
gco_conic make_conic(char type, const double vertex[3], double theta, double a, double b, double start,
                     double end, const double orient[9]) {
    return curve_test::conic(type, vertex, theta, a, b, start, end, orient);
}

// A proper rotation (rows), columns orthonormal: about the axis (1, 2, 2)/3 by 0.7.
void general_orient(double m[9]) { curve_test::rotation(m, 0.7); }

void expect_vec(const double* got, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(got[0], x, tol);
    EXPECT_NEAR(got[1], y, tol);
    EXPECT_NEAR(got[2], z, tol);
}

}  // namespace

TEST(ConicEval, ArcThroughThreePointsWithRelativeParameters) {
    const double v[3] = {0, 0, 0};
    gco_conic arc = make_conic('a', v, 0.0, 2.0, 0.0, 0.0, kPi / 2, kIdentity);
    const double t[3] = {0.0, 0.5, 1.0};
    double p[9];
    ASSERT_EQ(eval_conic(&arc, 3, t, 1, p), 0);
    expect_vec(p, 2, 0, 0);
    expect_vec(p + 3, std::sqrt(2.0), std::sqrt(2.0), 0);
    expect_vec(p + 6, 0, 2, 0);

    // The derivative is with respect to the angle, not the fraction.
    double d[18];
    ASSERT_EQ(eval_conic_derivs(&arc, 3, t, 1, d), 0);
    expect_vec(d + 12, 0, 2, 0);
    expect_vec(d + 15, -2, 0, 0);
    // Any nonzero flag means fractions.
    double q[9];
    ASSERT_EQ(eval_conic(&arc, 3, t, 7, q), 0);
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(q[i], p[i]);
}

// In-plane points and derivatives of each type (vertex 0, identity frame).
struct InPlaneCase {
    char type;
    double theta, a, b, param;
    double x, y, dx, dy;
};

TEST(ConicEval, InPlaneClosedForms) {
    const double r2 = std::sqrt(2.0);
    const InPlaneCase cases[] = {
        {'a', 1.3, 2.0, 0.0, kPi / 2, 0, 2, -2, 0},        // theta ignored by the arc
        {'e', kPi / 2, 2.0, 1.0, 0.0, 0, 2, -1, 0},        // rotated ellipse
        {'e', 0.0, 2.0, 1.0, kPi / 2, 0, 1, -2, 0},
        {'h', 0.0, 1.0, 1.0, kPi / 4, r2, 1, r2, 2},       // (a / cos, b tan)
        {'p', 0.0, 4.0, 0.0, 2.0, 1, 2, 1, 1},             // (h^2 / a, h)
        {'p', kPi / 2, 4.0, 0.0, 2.0, -2, 1, -1, 1},
    };
    const double v[3] = {0, 0, 0};
    for (const InPlaneCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " at " + std::to_string(c.param));
        gco_conic conic = make_conic(c.type, v, c.theta, c.a, c.b, -1.0, 1.0, kIdentity);
        double p[3], d[6];
        ASSERT_EQ(eval_conic(&conic, 1, &c.param, 0, p), 0);
        ASSERT_EQ(eval_conic_derivs(&conic, 1, &c.param, 0, d), 0);
        expect_vec(p, c.x, c.y, 0);
        expect_vec(d, c.x, c.y, 0);
        expect_vec(d + 3, c.dx, c.dy, 0);
    }
}

TEST(ConicEval, VertexIsLocalAndOrientIsAppliedAsColumns) {
    // Frame turning local x into model y: columns (0,1,0), (-1,0,0), (0,0,1).
    const double turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double v[3] = {1, 0, 5};
    gco_conic arc = make_conic('a', v, 0.0, 1.0, 0.0, 0.0, kPi, turn);
    double t = 0.0, d[6];
    ASSERT_EQ(eval_conic_derivs(&arc, 1, &t, 0, d), 0);
    expect_vec(d, 0, 2, 5);        // local (2, 0, 5)
    expect_vec(d + 3, -1, 0, 0);   // local (0, 1, 0)
}

TEST(ConicEval, DerivativesMatchCentralDifferencesUnderAGeneralFrame) {
    double orient[9];
    general_orient(orient);
    const double v[3] = {0.3, -1.2, 2.5};
    const gco_conic conics[] = {
        make_conic('a', v, 0.4, 3.0, 0.0, 0.2, 2.0, orient),
        make_conic('e', v, 0.4, 3.0, 1.5, 0.2, 2.0, orient),
        make_conic('h', v, -0.6, 2.0, 0.5, -1.0, 1.0, orient),
        make_conic('p', v, 1.1, 0.7, 0.0, -2.0, 3.0, orient),
    };
    const double h = 1e-6;
    for (const gco_conic& conic : conics) {
        SCOPED_TRACE(std::string(1, conic.type));
        for (double s : {-0.8, -0.1, 0.35, 0.9}) {
            const double t[3] = {s - h, s, s + h};
            double p[9], d[18];
            ASSERT_EQ(eval_conic(&conic, 3, t, 0, p), 0);
            ASSERT_EQ(eval_conic_derivs(&conic, 3, t, 0, d), 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(d[6 + k], p[3 + k], 1e-12);   // same point both ways
                EXPECT_NEAR(d[9 + k], (p[6 + k] - p[k]) / (2 * h), 1e-6);
            }
        }
    }
}

TEST(ConicEval, ReversalRunsTheOtherWayAndTwiceRestores) {
    double orient[9];
    general_orient(orient);
    const double v[3] = {0.3, -1.2, 2.5};
    for (char type : {'a', 'e', 'h', 'p'}) {
        SCOPED_TRACE(std::string(1, type));
        gco_conic original = make_conic(type, v, 0.4, 2.0, 0.8, -0.5, 1.1, orient);
        gco_conic conic = original;
        gco_conic* holder = &conic;
        reverse_conic(&holder);
        const double t[3] = {0.0, 0.3, 1.0};
        const double back[3] = {1.0, 0.7, 0.0};
        double p[9], q[9];
        ASSERT_EQ(eval_conic(&original, 3, t, 1, p), 0);
        ASSERT_EQ(eval_conic(&conic, 3, back, 1, q), 0);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(q[i], p[i], 1e-12);

        reverse_conic(&holder);
        EXPECT_EQ(conic.start_angle, original.start_angle);
        EXPECT_EQ(conic.end_angle, original.end_angle);
        EXPECT_EQ(conic.theta, original.theta);
        EXPECT_EQ(conic.vertex.y, original.vertex.y);
        EXPECT_EQ(conic.vertex.z, original.vertex.z);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(conic.orient[i][j], original.orient[i][j]);
    }
    gco_conic* none = nullptr;
    reverse_conic(&none);   // left alone
    reverse_conic(nullptr);
}

TEST(ConicEval, SplitKeepsFirstHalfAndCopiesTheEntity) {
    const double v[3] = {0, 0, 0};
    gco_data slots[3] = {};
    slots[0].he_id = 41;
    slots[0].header = create_entity_header(601, GCO_CONIC);
    slots[0].relations = create_relations(1700, 1, 7, 'x', 9);
    slots[0].entity = create_conic(200, v, 1.0, 0.0, kPi, kIdentity);
    ASSERT_NE(slots[0].entity, nullptr);

    ASSERT_EQ(split_conic_in_two(slots, 0, 2), 0);
    auto first = static_cast<gco_conic*>(slots[0].entity);
    auto second = static_cast<gco_conic*>(slots[2].entity);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(first->start_angle, 0.0);
    EXPECT_DOUBLE_EQ(first->end_angle, kPi / 2);
    EXPECT_DOUBLE_EQ(second->start_angle, kPi / 2);
    EXPECT_DOUBLE_EQ(second->end_angle, kPi);
    EXPECT_EQ(slots[2].he_id, 41);
    ASSERT_NE(slots[2].header, nullptr);
    EXPECT_EQ(slots[2].header->entity_type, GCO_CONIC);
    ASSERT_NE(slots[2].relations, nullptr);
    EXPECT_NE(slots[2].relations, slots[0].relations);
    EXPECT_EQ(slots[2].attributes, nullptr);   // none to copy

    // Refused: same id, negative id, a slot without a conic, no slots.
    EXPECT_EQ(split_conic_in_two(slots, 0, 0), -1);
    EXPECT_EQ(split_conic_in_two(slots, -1, 1), -1);
    EXPECT_EQ(split_conic_in_two(slots, 1, 2), -1);
    EXPECT_EQ(split_conic_in_two(nullptr, 0, 1), -1);
    EXPECT_EQ(slots[1].entity, nullptr);

    for (gco_data& slot : slots) {
        if (slot.entity) {
            auto c = static_cast<gco_conic*>(slot.entity);
            free_conic(&c);
        }
        if (slot.header) free_entity_header(&slot.header);
        if (slot.relations) free_relations(&slot.relations);
    }
}

TEST(ConicEval, Length) {
    const double v[3] = {0, 0, 0};
    double length = -1.0;
    gco_conic arc = make_conic('a', v, 0.0, 3.0, 0.0, 0.5, 2.0, kIdentity);
    ASSERT_EQ(conic_length(&arc, &length), 0);
    EXPECT_EQ(length, 1.5 * 3.0);

    // A circle as an ellipse: 64 samples; the arc-to-chord factor is exact on
    // a circle, so the sum is the circumference within rounding.
    gco_conic circle = make_conic('e', v, 0.3, 1.0, 1.0, 0.0, 2 * kPi, kIdentity);
    ASSERT_EQ(conic_length(&circle, &length), 0);
    EXPECT_NEAR(length, 2 * kPi, 1e-9);

    // A parabola y^2 = 4x over h in [0, 2]: arc length of (h^2/4, h).
    gco_conic parabola = make_conic('p', v, 0.0, 4.0, 0.0, 0.0, 2.0, kIdentity);
    ASSERT_EQ(conic_length(&parabola, &length), 0);
    const double exact = std::sqrt(2.0) + std::asinh(1.0);   // integral of sqrt(1 + h^2/4)
    EXPECT_NEAR(length, exact, 1e-4);

    // Unknown letter, backward or non-finite range: length left alone.
    length = -7.0;
    gco_conic bad = make_conic('x', v, 0.0, 1.0, 1.0, 0.0, 1.0, kIdentity);
    EXPECT_EQ(conic_length(&bad, &length), -1);
    gco_conic backwards = make_conic('e', v, 0.0, 1.0, 1.0, 1.0, 0.0, kIdentity);
    EXPECT_EQ(conic_length(&backwards, &length), -1);
    gco_conic huge = make_conic('p', v, 0.0, 1.0, 0.0, 0.0, INFINITY, kIdentity);
    EXPECT_EQ(conic_length(&huge, &length), -1);
    EXPECT_EQ(conic_length(nullptr, &length), -1);
    EXPECT_EQ(length, -7.0);
}

TEST(ConicEval, BadInputWritesNothing) {
    const double v[3] = {0, 0, 0};
    double out[12];
    for (double& x : out) x = 123.0;
    const double t[2] = {0.0, 1.0};

    gco_conic unknown = make_conic('x', v, 0.0, 1.0, 1.0, 0.0, 1.0, kIdentity);
    EXPECT_EQ(eval_conic(&unknown, 2, t, 1, out), 120);
    EXPECT_EQ(eval_conic_derivs(&unknown, 2, t, 1, out), 120);
    gco_conic empty = make_conic(0, v, 0.0, 1.0, 1.0, 0.0, 1.0, kIdentity);
    EXPECT_EQ(eval_conic(&empty, 2, t, 1, out), -1);   // type 0 is no success

    gco_conic arc = make_conic('a', v, 0.0, 1.0, 0.0, 0.0, 1.0, kIdentity);
    const double with_nan[2] = {0.5, kNaN};
    EXPECT_EQ(eval_conic(&arc, 2, with_nan, 0, out), -1);
    EXPECT_EQ(eval_conic_derivs(&arc, 2, with_nan, 0, out), -1);
    EXPECT_EQ(eval_conic(nullptr, 2, t, 0, out), -1);
    EXPECT_EQ(eval_conic(&arc, -1, t, 0, out), -1);
    EXPECT_EQ(eval_conic(&arc, 2, nullptr, 0, out), -1);
    EXPECT_EQ(eval_conic(&arc, 2, t, 0, nullptr), -1);
    EXPECT_EQ(eval_ellipse_derivs(nullptr, 1, t, 0, out), -1);
    for (double x : out) EXPECT_EQ(x, 123.0);
    EXPECT_EQ(eval_conic(&arc, 0, nullptr, 0, nullptr), 0);   // nothing asked
}
