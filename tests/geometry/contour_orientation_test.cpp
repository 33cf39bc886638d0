// Order and orientation of contour curves: chaining by the end point table
// (signs of curves listed backwards, a first pair that does not meet, a dead
// end that turns the chain round, any shuffle of a polygon's sides), and the
// sense of rotation of a chained contour for its role (strings, sampled and
// polygonal pcurves, the closing path of an open profile).
#include "geometry/contour_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_rational_pcurves.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"

namespace {

using curve_test::TestBlock;

constexpr double kCorPi = 3.14159265358979323846;

// An end point table of segments given as (x0, y0, x1, y1) in the xy plane.
std::vector<double> cor_table(const std::vector<std::vector<double>>& segments) {
    std::vector<double> table;
    for (const auto& s : segments) table.insert(table.end(), {s[0], s[1], 0, s[2], s[3], 0});
    return table;
}

// The chain is closed end to start (open: its last joint is left alone): each
// position's joint point is the next position's free start.
void cor_expect_chained(const std::vector<double>& table, const std::vector<int32_t>& signs, bool closed) {
    const size_t n = signs.size();
    for (size_t p = 0; p < n; ++p) {
        if (!closed && p + 1 == n) break;
        const size_t q = (p + 1) % n;
        const double* joint = &table[6 * p + (signs[p] > 0 ? 3 : 0)];
        const double* next = &table[6 * q + (signs[q] > 0 ? 0 : 3)];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(joint[k], next[k], 1e-9) << "after position " << p;
    }
}

// A two-point string (x0, y0) - (x1, y1) at height z.
gco_string* cor_line(double x0, double y0, double x1, double y1, double z = 0) {
    const double p[6] = {x0, y0, z, x1, y1, z};
    return create_string(301, 2, p, 304);
}

// The xy plane with u = x, v = y, normal z.
const double kCorPlane[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

// ---- order_contour_curves --------------------------------------------------------------------

TEST(ContourOrder, SidesListedBackwardsGetNegativeSigns) {
    std::vector<double> table = cor_table({{0, 0, 1, 0}, {1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, 0, 1}});
    std::vector<int32_t> ids = {10, 11, 12, 13}, signs(4, 0);
    ASSERT_EQ(order_contour_curves(table.data(), ids.data(), 4, signs.data()), 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{10, 11, 12, 13}));
    EXPECT_EQ(signs, (std::vector<int32_t>{1, -1, 1, -1}));
}

TEST(ContourOrder, FirstPairThatDoesNotMeetTakesAnAdjacentSide) {
    // Sides 1, 3, 2, 4 of a unit square: sides 1 and 3 are opposite.
    std::vector<double> table = cor_table({{0, 0, 1, 0}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 0}});
    std::vector<int32_t> ids = {1, 3, 2, 4}, signs(4, 0);
    ASSERT_EQ(order_contour_curves(table.data(), ids.data(), 4, signs.data()), 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(signs, (std::vector<int32_t>{1, 1, 1, 1}));
    cor_expect_chained(table, signs, true);
}

TEST(ContourOrder, DeadEndTurnsTheChainRoundAndGoesOnFromItsStart) {
    // An open polyline A-B-C-D-E listed as BC, CD, DE, AB: after DE nothing
    // meets E, but AB meets the chain's free start B.
    const double A[2] = {0, 0}, B[2] = {1, 0}, C[2] = {2, 1}, D[2] = {3, 0}, E[2] = {4, 1};
    std::vector<double> table = cor_table(
        {{B[0], B[1], C[0], C[1]}, {C[0], C[1], D[0], D[1]}, {D[0], D[1], E[0], E[1]}, {A[0], A[1], B[0], B[1]}});
    std::vector<int32_t> ids = {0, 1, 2, 3}, signs(4, 0);
    ASSERT_EQ(order_contour_curves(table.data(), ids.data(), 4, signs.data()), 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 1, 0, 3}));
    EXPECT_EQ(signs, (std::vector<int32_t>{-1, -1, -1, -1}));
    cor_expect_chained(table, signs, false);
}

TEST(ContourOrder, ClosedCurveMeetingTheJointBothWaysIsTakenBackwards) {
    std::vector<double> table = cor_table({{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 2, 0}});
    std::vector<int32_t> ids = {0, 1, 2}, signs(3, 0);
    ASSERT_EQ(order_contour_curves(table.data(), ids.data(), 3, signs.data()), 0);
    EXPECT_EQ(signs, (std::vector<int32_t>{1, 1, -1}));
}

TEST(ContourOrder, AnyShuffleOfAPolygonsSidesIsChained) {
    // A closed heptagon and an open zigzag, their sides shuffled and some
    // reversed, with joints a little apart (within the joint tolerance).
    std::mt19937 random(58);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const bool closed = trial % 2 == 0;
        const int n = 7;
        std::vector<std::vector<double>> sides;
        for (int i = 0; i < n; ++i) {
            auto corner = [&](int k) -> std::vector<double> {
                if (closed) return {5 * std::cos(2 * kCorPi * k / n), 5 * std::sin(2 * kCorPi * k / n)};
                return {static_cast<double>(k), k % 2 ? 1.0 : 0.0};
            };
            const std::vector<double> a = corner(i), b = corner(closed ? (i + 1) % n : i + 1);
            sides.push_back({a[0], a[1], b[0] + 2e-4, b[1]});
        }
        std::shuffle(sides.begin(), sides.end(), random);
        for (auto& s : sides) {
            if (random() % 2) {
                std::swap(s[0], s[2]);
                std::swap(s[1], s[3]);
            }
        }
        std::vector<double> table = cor_table(sides);
        std::vector<int32_t> ids(n), signs(n, 0);
        for (int i = 0; i < n; ++i) ids[i] = i;
        const std::vector<double> before = table;
        ASSERT_EQ(order_contour_curves(table.data(), ids.data(), n, signs.data()), 0);
        // Every curve once, its row moved with its id.
        std::vector<int32_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i);
        for (int p = 0; p < n; ++p)
            for (int k = 0; k < 6; ++k) EXPECT_EQ(table[6 * p + k], before[6 * ids[p] + k]);
        for (int p = 0; p < n; ++p) {
            if (!closed && p + 1 == n) break;
            const int q = (p + 1) % n;
            const double* joint = &table[6 * p + (signs[p] > 0 ? 3 : 0)];
            const double* next = &table[6 * q + (signs[q] > 0 ? 0 : 3)];
            EXPECT_NEAR(joint[0], next[0], 1e-3) << p;
            EXPECT_NEAR(joint[1], next[1], 1e-9) << p;
        }
    }
}

TEST(ContourOrder, FewerThanTwoCurvesAreRefused) {
    std::vector<double> table = cor_table({{0, 0, 1, 0}});
    int32_t ids[1] = {0}, signs[1] = {7};
    EXPECT_EQ(order_contour_curves(table.data(), ids, 1, signs), -1);
    EXPECT_EQ(signs[0], 7);
}

// ---- orient_contour -----------------------------------------------------------------------------

TEST(ContourOrient, ClockwiseOuterLoopIsReversedAndAClockwiseHoleKept) {
    for (int role : {1, -1}) {
        SCOPED_TRACE(role);
        // A unit square clockwise about +z, in the plane z = 3.
        TestBlock block(4);
        block.put(0, GCO_STRING, cor_line(0, 0, 0, 1, 3));
        block.put(1, GCO_STRING, cor_line(0, 1, 1, 1, 3));
        block.put(2, GCO_STRING, cor_line(1, 1, 1, 0, 3));
        block.put(3, GCO_STRING, cor_line(1, 0, 0, 0, 3));
        const double frame[12] = {0, 0, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        int32_t ids[4] = {0, 1, 2, 3};
        const double result = orient_contour(block.slots(), ids, 4, 1, nullptr, frame, role);
        const double* first = static_cast<gco_string*>(block[0].entity)->sections[0].points;
        if (role == 1) {
            EXPECT_EQ(result, 0.0);
            EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), (std::vector<int32_t>{3, 2, 1, 0}));
            EXPECT_EQ(first[1], 1.0);  // (0, 1) now first
            EXPECT_DOUBLE_EQ(orient_contour(block.slots(), ids, 4, 1, nullptr, frame, role), -1.0);
        } else {
            EXPECT_DOUBLE_EQ(result, -1.0);
            EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), (std::vector<int32_t>{0, 1, 2, 3}));
            EXPECT_EQ(first[1], 0.0);
        }
    }
}

TEST(ContourOrient, AreaIsMeasuredInThePlaneFrame) {
    // The same square seen from a frame whose normal is -z (u = y, v = x):
    // clockwise about +z is counter-clockwise about -z, so the outer loop stays.
    TestBlock block(4);
    block.put(0, GCO_STRING, cor_line(0, 0, 0, 2));
    block.put(1, GCO_STRING, cor_line(0, 2, 2, 2));
    block.put(2, GCO_STRING, cor_line(2, 2, 2, 0));
    block.put(3, GCO_STRING, cor_line(2, 0, 0, 0));
    const double frame[12] = {5, 5, 0, 0, 1, 0, 1, 0, 0, 0, 0, -1};
    int32_t ids[4] = {0, 1, 2, 3};
    EXPECT_DOUBLE_EQ(orient_contour(block.slots(), ids, 4, 1, nullptr, frame, 1), -4.0);
    EXPECT_EQ(ids[0], 0);
}

TEST(ContourOrient, RationalHalfCirclesAreSampledAndReversed) {
    // A circle of radius 2 as two rational half circles, clockwise (angles
    // run from pi down to 0 in the conics' mirrored frame): a hole keeps it,
    // an outer loop reverses both pcurves.
    const double mirror[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    const double centre[3] = {0, 0, 0};
    for (int role : {-1, 1}) {
        SCOPED_TRACE(role);
        TestBlock block(2);
        for (int i = 0; i < 2; ++i) {
            gco_conic* c = create_conic(0);
            *c = curve_test::conic('a', centre, 0, 2, 0, i * kCorPi, (i + 1) * kCorPi, mirror);
            block.put(i, GCO_CONIC, c);
            ASSERT_EQ(arc_to_rational_pcurve(&block[i]), 0);
        }
        double start_before[3];
        const double zero = 0.0;
        ASSERT_EQ(eval_nurbs_pcurve(static_cast<gco_pcurve*>(block[0].entity), 1, &zero, 0, start_before), 0);
        int32_t ids[2] = {0, 1};
        const double result = orient_contour(block.slots(), ids, 2, 1, nullptr, kCorPlane, role);
        if (role == -1) {
            // Sampled at 5 + 2 points per half: a little below the disc's area.
            EXPECT_LT(result, -0.9 * 4 * kCorPi);
            EXPECT_GT(result, -4 * kCorPi);
        } else {
            EXPECT_EQ(result, 0.0);
            EXPECT_EQ(ids[0], 1);
            const auto* c = static_cast<gco_pcurve*>(block[0].entity);
            double end_after[3];
            double last = curve_test::knots_of(c).back();
            ASSERT_EQ(eval_nurbs_pcurve(c, 1, &last, 0, end_after), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(end_after[k], start_before[k], 1e-12);
        }
    }
}

TEST(ContourOrient, PolygonalPcurveUsesItsControlPointsWithItsOrigin) {
    // One degree-1 pcurve round a 3 by 1 rectangle, counter-clockwise, stored
    // relative to an origin far off.
    const double origin[3] = {100, 200, 0};
    const std::vector<double> corners = {0, 0, 3, 0, 3, 1, 0, 1, 0, 0};
    std::vector<double> points;
    for (size_t i = 0; i < corners.size(); i += 2)
        points.insert(points.end(), {corners[i] - origin[0], corners[i + 1] - origin[1], 0, 1});
    TestBlock block(1);
    block.put(0, GCO_PCURVE, curve_test::nurbs(1, points, {0, 1, 2, 3, 4}, 0, nullptr, origin));
    int32_t ids[1] = {0};
    EXPECT_NEAR(orient_contour(block.slots(), ids, 1, 1, nullptr, kCorPlane, 1), -3.0, 1e-9);
}

TEST(ContourOrient, OpenProfileIsClosedThroughItsAxisFeet) {
    // A half circle of radius 2 from (2, 0) over the top to (-2, 0), the axis
    // along y = -1: with the closing path the loop is the half disc and a 4 by
    // 1 strip, counter-clockwise. Listed the other way round it is reversed.
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        std::vector<double> arc;
        for (int i = 0; i <= 256; ++i) {
            const double t = kCorPi * (backwards ? 1.0 - i / 256.0 : i / 256.0);
            arc.insert(arc.end(), {2 * std::cos(t), 2 * std::sin(t), 0});
        }
        TestBlock block(1);
        block.put(0, GCO_STRING, create_string(301, 257, arc.data(), 304));
        const double sign = backwards ? -1 : 1;
        const double closing[12] = {2 * sign, 0, 0, 2 * sign, -1, 0, -2 * sign, 0, 0, -2 * sign, -1, 0};
        int32_t ids[1] = {0};
        const double result = orient_contour(block.slots(), ids, 1, 0, closing, kCorPlane, 1);
        if (backwards) {
            EXPECT_EQ(result, 0.0);
            EXPECT_NEAR(static_cast<gco_string*>(block[0].entity)->sections[0].points[0], 2.0, 1e-12);
        } else {
            EXPECT_NEAR(result, -(2 * kCorPi + 4), 1e-3);
        }
        // A closed flag of 1 ignores the closing points.
        if (!backwards) {
            EXPECT_NEAR(orient_contour(block.slots(), ids, 1, 1, closing, kCorPlane, 1), -2 * kCorPi, 1e-3);
        }
    }
}

// A conic kept in its own form is turned round like the other curves: its
// start is the old end and its end the old start.
TEST(ContourOrient, ConicsAreReversedAndEmptySlotsLeftAlone) {
    TestBlock block(2);
    const double centre[3] = {1.0, 2.0, 0.0};
    block.put(0, GCO_CONIC, create_conic(200, centre, 1.0, 0.0, 1.0, curve_test::kIdentity));
    const double fractions[2] = {0.0, 1.0};
    double before[6], after[6];
    ASSERT_EQ(eval_conic(static_cast<gco_conic*>(block[0].entity), 2, fractions, 1, before), 0);
    reverse_contour_curve(&block[0]);
    ASSERT_EQ(eval_conic(static_cast<gco_conic*>(block[0].entity), 2, fractions, 1, after), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(after[k], before[3 + k], 1e-12);
        EXPECT_NEAR(after[3 + k], before[k], 1e-12);
    }
    reverse_contour_curve(&block[1]);  // an empty slot
    reverse_contour_curve(nullptr);
}
