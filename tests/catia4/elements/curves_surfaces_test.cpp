// Polynomial curves and surfaces, edges, constraints and the knot check:
// converted objects against the polynomials they came from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catia4/elements/edges_constraints.h"
#include "catia4/elements/nurbs_elements.h"
#include "catia4/elements/polynomial_curves.h"
#include "catia4/elements/polynomial_surfaces.h"
#include "catia4/model/model_test_support.h"
#include "element_test_support.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "geometry/pcurve_eval.h"

namespace {

// Builds curves, edges and constraints cell by cell in the form the converters read, converts
// them, and compares the result with the polynomials the cells were made from. The expected points
// come from evaluating those polynomials directly, so a change of degree, knots or origin in the
// converted object doesn't matter as long as the shape is kept. Converted curves are parametrised
// by length rather than from 0 to 1, so the tests scale a segment's own parameter by its knot span
// before they compare. The continuity settings live in shared run options and have to be set
// before the conversion they are meant for.
struct Segment {
    std::vector<double> x, y, z;   // coefficients, lowest power first
};

double poly(const std::vector<double>& a, double t) {
    double v = 0.0;
    // Horner's scheme from the highest power down. The test k-- > 0 compares before it decrements,
    // so the unsigned index ends correctly at 0 and an empty list gives 0.
    for (size_t k = a.size(); k-- > 0;) v = v * t + a[k];
    return v;
}

// A curve in the layout of the transfer array.
TestCells curve_cells(const std::vector<Segment>& segments, int first, int last, double t0, double t1) {
    TestCells c;
    c.add_words(first, last);
    c.add({t0, t1});
    c.add_words(0, 0, 0, 0);
    // Words are 16 bits, four to a cell. The first cell takes words 0 to 3 and the two limits
    // words 4 to 11, so word 12 opens the cell just added and holds the number of segments.
    c.set_word(12, static_cast<int>(segments.size()));
    for (const Segment& s : segments) {
        const int n = static_cast<int>(s.x.size());
        // The first word is the segment's size in cells including this header, the second the
        // number of coefficients per coordinate. A cubic has n = 4 and so 1 + 12 = 13 cells. The
        // count is taken from x alone, so y and z must be equally long.
        c.add_words(1 + 3 * n, n);
        c.add(s.x).add(s.y).add(s.z);
    }
    return c;
}

struct Curve {
    gco_pcurve* curve = nullptr;
    ~Curve() {
        if (curve) free_pcurve(&curve);
    }
    // The converters return their object through an untyped pointer; this passes the address of
    // the member, so the holder owns whatever is stored there.
    void** place() { return reinterpret_cast<void**>(&curve); }
    // The point at parameter t (curve parameters).
    std::array<double, 3> at(double t) const {
        std::array<double, 3> p{};
        // A failed evaluation is reported without stopping the test, and p starts as zeros so that
        // the value returned is defined.
        EXPECT_EQ(eval_pcurve(curve, 1, &t, 0, p.data()), 0);
        return p;
    }
};

class PolynomialCurves : public ElementTest {};

TEST_F(PolynomialCurves, SingleCubicSegment) {
    // x = 1 + 3t + t^3, y = 2 and z = t^2, which runs from (1,2,0) to (5,2,1).
    Segment s{{1, 3, 0, 1}, {2, 0, 0, 0}, {0, 0, 1, 0}};
    TestCells c = curve_cells({s}, 1, 1, 0, 1);
    Curve k;
    ASSERT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), k.place()), 0);
    ASSERT_EQ(k.curve->npoints, 4);
    EXPECT_EQ(k.curve->degree, 3);
    EXPECT_EQ(k.curve->trim_flag, 0);
    // The single span is as long as the straight line between the ends, the root of 4^2 + 1^2.
    const double chord = std::sqrt(4.0 * 4.0 + 1.0);
    // There are npoints + degree - 1 = 6 knots: each end is repeated only degree times, one less
    // than in the common clamped form.
    const double expected[6] = {0, 0, 0, chord, chord, chord};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(k.curve->knots[i], expected[i], 1e-12);
    EXPECT_NEAR(k.curve->extents[0], 0, 1e-12);
    EXPECT_NEAR(k.curve->extents[1], chord, 1e-12);
    EXPECT_EQ(k.curve->origin[0], 1);
    for (double f : {0.0, 0.3, 1.0}) {
        // The parameter f of the segment becomes f * chord on the curve. The evaluated point is
        // absolute, with the origin already added to the stored points.
        auto p = k.at(f * chord);
        EXPECT_NEAR(p[0], poly(s.x, f), 1e-12);
        EXPECT_NEAR(p[1], poly(s.y, f), 1e-12);
        EXPECT_NEAR(p[2], poly(s.z, f), 1e-12);
    }
}

TEST_F(PolynomialCurves, LowerDegreeSegmentIsRaisedExactly) {
    Segment a{{0, 1, 1}, {0, 1, 0}, {0, 0, 0}};   // quadratic, ends at (2, 1, 0)
    Segment b{{2, 1, 0, 0.5}, {1, 1, 0, 0}, {0, 0, 0, 0}};
    TestCells c = curve_cells({a, b}, 1, 2, 0, 1);
    Curve k;
    ASSERT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), k.place()), 0);
    // Once the quadratic is raised to degree 3, both segments have four control points and share
    // the one at the joint: 4 + 4 - 1 = 7.
    EXPECT_EQ(k.curve->npoints, 7);
    EXPECT_EQ(k.curve->degree, 3);
    const double* knots = k.curve->knots;
    // The knots come in groups of three, at the start, the joint and the end, so index 3 is the
    // joint and index 6 the end. The first group is at 0, so the joint value is also the first
    // span's length.
    const double l0 = knots[3];
    const double l1 = knots[6] - knots[3];
    for (double f : {0.0, 0.25, 0.5, 1.0}) {
        auto p = k.at(f * l0);
        EXPECT_NEAR(p[0], poly(a.x, f), 1e-12);
        EXPECT_NEAR(p[1], poly(a.y, f), 1e-12);
        auto q = k.at(l0 + f * l1);
        EXPECT_NEAR(q[0], poly(b.x, f), 1e-12);
        EXPECT_NEAR(q[1], poly(b.y, f), 1e-12);
    }
}

TEST_F(PolynomialCurves, ContinuityModeMergesSmoothJoints) {
    // y = x^3 - x cut at x = 1: in continuity mode one B-spline of five
    // control points reproduces both segments.
    Segment a{{0, 1, 0, 0}, {0, -1, 0, 1}, {0, 0, 0, 0}};
    // This is (1 + t)^3 - (1 + t) multiplied out, 2t + 3t^2 + t^3, so b continues the same cubic
    // with its parameter starting at 0 again.
    Segment b{{1, 1, 0, 0}, {0, 2, 3, 1}, {0, 0, 0, 0}};
    TestCells c = curve_cells({a, b}, 1, 2, 0, 1);
    run_options.cont = 1;
    run_options.cont_tol = 1e-6;
    Curve k;
    ASSERT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), k.place()), 0);
    // Two of the three knots at the joint can go, and each takes a control point with it: 7 - 2 =
    // 5.
    EXPECT_EQ(k.curve->npoints, 5);
    for (double g : {0.0, 0.3, 1.0, 1.6, 2.0}) {
        auto p = k.at(g);
        // The first span is 1 long, and the legs on both sides of the joint are equal, so the
        // second is 1 too. The parameter then runs from 0 to 2 exactly as x does.
        const double xv = g;
        EXPECT_NEAR(p[0], xv, 1e-9) << g;
        EXPECT_NEAR(p[1], xv * xv * xv - xv, 1e-9) << g;
    }
    // The same cells without continuity mode keep the triple knot and all seven points.
    run_options.cont = 0;
    Curve plain;
    ASSERT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), plain.place()), 0);
    EXPECT_EQ(plain.curve->npoints, 7);
}

TEST_F(PolynomialCurves, CollinearSegmentsGetSpansInTheRatioOfTheirLegs) {
    Segment a{{0, 1}, {0, 0}, {0, 0}};
    // x = 1 + 2t, a leg of 2 after the leg of 1 in a, so the second span is twice the first.
    Segment b{{1, 2}, {0, 0}, {0, 0}};
    TestCells c = curve_cells({a, b}, 1, 2, 0, 1);
    Curve k;
    ASSERT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), k.place()), 0);
    ASSERT_EQ(k.curve->npoints, 3);
    EXPECT_NEAR(k.curve->knots[1] - k.curve->knots[0], 1.0, 1e-12);
    EXPECT_NEAR(k.curve->knots[2] - k.curve->knots[1], 2.0, 1e-12);
}

TEST_F(PolynomialCurves, ClosedCurveWrapsAndIsTrimmed) {
    // Four quarter segments of a square; F = 3, L = 5 runs 3, 4, 1.
    std::vector<Segment> square = {{{0, 1}, {0, 0}, {0, 0}},
                                   {{1, 0}, {0, 1}, {0, 0}},
                                   {{1, -1}, {1, 0}, {0, 0}},
                                   {{0, 0}, {1, -1}, {0, 0}}};
    // With four segments, number 5 wraps round to 1. The limits 0.5 apply to the first and last
    // segments visited, so the curve starts at (0.5, 1) on the upper side and ends at (0.5, 0) on
    // the lower.
    TestCells c = curve_cells(square, 3, 5, 0.5, 0.5);
    Curve k;
    ASSERT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), k.place()), 0);
    // Trimmed: from the middle of segment 3 to the middle of segment 1.
    double start = k.curve->trim_flag == 1 ? k.curve->extents[0] : k.curve->knots[0];
    double end = k.curve->trim_flag == 1 ? k.curve->extents[1] : k.curve->knots[k.curve->npoints + k.curve->degree - 2];
    auto p = k.at(start);
    auto q = k.at(end);
    EXPECT_NEAR(p[0], 0.5, 1e-9);
    EXPECT_NEAR(p[1], 1.0, 1e-9);
    EXPECT_NEAR(q[0], 0.5, 1e-9);
    EXPECT_NEAR(q[1], 0.0, 1e-9);
}

TEST_F(PolynomialCurves, NegligibleStartPieceMovesToTheNextSegment) {
    Segment a{{0, 1}, {0, 0}, {0, 0}};
    Segment b{{1, 1}, {0, 1}, {0, 0}};
    Segment c3{{2, 1}, {1, 0}, {0, 0}};
    // Starting at 0.9995 leaves only 0.0005 of the first segment, too little to keep as a piece of
    // its own.
    TestCells c = curve_cells({a, b, c3}, 1, 3, 0.9995, 1);
    std::vector<int32_t> headers;
    int32_t m = 0;
    // This has to come first, since get_curve_span finds the segments through the headers
    // collected here.
    ASSERT_TRUE(locate_segments(c.data(), c.size(), 1, &headers, &m));
    int32_t b_index = 0, e = 0;
    double t0 = 0, t1 = 0;
    EXPECT_EQ(get_curve_span(c.data(), c.size(), headers, 1, &b_index, &e, &t0, &t1), 1);
    EXPECT_EQ(b_index, 0);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(e, 3);
}

TEST_F(PolynomialCurves, TinySegmentOnTheTangentLineIsDropped) {
    // The size limits for a tiny segment are lengths, so the unit is fixed at 1 here.
    run_options.units = 1.0;
    // A middle segment 5e-5 long (first leg below 1e-4 of the incoming leg 1,
    // legs summing below 0.01): dropped when it stays on the incoming tangent
    // line, kept when a control point lies 0.002 off it.
    for (double offset : {0.0, 0.002}) {
        Segment a{{0, 1}, {0, 0}, {0, 0}};
        Segment tiny{{1, 5e-5}, {0, offset}, {0, 0}};
        Segment last{{1 + 5e-5, 1}, {offset, 0}, {0, 0}};
        TestCells c = curve_cells({a, tiny, last}, 1, 3, 0, 1);
        Curve k;
        ASSERT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), k.place()), 0);
        // Straight segments give one point more than their number: two remain when the tiny one is
        // dropped, three when it is kept.
        EXPECT_EQ(k.curve->npoints, offset == 0.0 ? 3 : 4) << offset;
    }
}

TEST_F(PolynomialCurves, DamagedSegmentTablesAreRefused) {
    Segment s{{1, 3, 0, 1}, {2, 0, 0, 0}, {0, 0, 1, 0}};
    struct Case {
        size_t word;   // the word damaged
        // The intact values are 1 segment in word 12, 13 cells in word 16, 4 coefficients in word
        // 17, and segments 1 to 1 in words 0 and 1. Each case replaces one of them by zero or by
        // more than the data holds.
        int value;
    } cases[] = {{12, 0}, {12, 2}, {12, 30000}, {17, 0}, {17, 40}, {16, 0}, {0, 0}, {1, 9}};
    for (const Case& k : cases) {
        // The cells are built again for each case, so that only one word is wrong at a time.
        TestCells c = curve_cells({s}, 1, 1, 0.25, 1);
        c.set_word(k.word, k.value);
        Curve out;
        EXPECT_EQ(dr_cat_curve(0, 0, c.data(), c.size(), out.place()), -1) << k.word << " " << k.value;
        EXPECT_EQ(out.curve, nullptr);
    }
}

TEST_F(PolynomialCurves, BezierPolesOfAPowerBasisSegment) {
    // P_j = sum C(j,k)/C(p,k) a_k: evaluating the Bezier form gives the polynomial.
    const std::vector<double> x = {1, -2, 3, 0.5}, y = {0, 1, 0, 0}, z = {2, 0, 0, -1};
    // The origin equals the constant terms of the three polynomials, so the first pole is zero;
    // the poles are relative to it, and the checks add it back.
    const double origin[3] = {1, 0, 2};
    double poles[12];
    power_to_bezier_poles(x.data(), y.data(), z.data(), 3, origin, poles);
    for (double t : {0.0, 0.2, 0.7, 1.0}) {
        const double b[4] = {std::pow(1 - t, 3), 3 * t * std::pow(1 - t, 2), 3 * t * t * (1 - t), t * t * t};
        double p[3] = {0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            for (int c = 0; c < 3; ++c) p[c] += b[j] * poles[j * 3 + c];
        }
        EXPECT_NEAR(p[0] + origin[0], poly(x, t), 1e-12);
        EXPECT_NEAR(p[1] + origin[1], poly(y, t), 1e-12);
        EXPECT_NEAR(p[2] + origin[2], poly(z, t), 1e-12);
    }
}

class KnotsAndEdges : public ElementTest {};

TEST_F(KnotsAndEdges, ClampedKnotCheck) {
    double out[8];
    const double cubic[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    // The input has npoints + degree + 1 = 8 knots; the output leaves out the first and the last,
    // which gives six.
    ASSERT_EQ(check_clamped_knots(3, 4, 0, 0, cubic, out), 0);
    const double inner[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], inner[i]);
    // Deviations of 4e-6 and 9e-6 within the end groups still count as equal.
    const double near[8] = {0, 4e-6, 0, 0, 1, 1, 1 - 9e-6, 1};
    EXPECT_EQ(check_clamped_knots(3, 4, 0, 0, near, out), 0);
    // The last four knots have to agree for a cubic, and 0.5 among them leaves the end open.
    const double open_end[8] = {0, 0, 0, 0, 0.5, 1, 1, 1};
    EXPECT_EQ(check_clamped_knots(3, 4, 0, 0, open_end, out), -1);
    // Without knots: uniform from a to b.
    ASSERT_EQ(check_clamped_knots(2, 5, 1, 4, nullptr, out), 0);
    const double uniform[6] = {1, 1, 2, 3, 4, 4};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(out[i], uniform[i]);
}

TEST_F(KnotsAndEdges, TrimmedBezierSegmentFollowsTheCurve) {
    const double original[12] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0};
    auto bezier = [](const double* p, double t, int c) {
        const double b[4] = {std::pow(1 - t, 3), 3 * t * std::pow(1 - t, 2), 3 * t * t * (1 - t), t * t * t};
        double v = 0;
        for (int j = 0; j < 4; ++j) v += b[j] * p[j * 3 + c];
        return v;
    };
    // One range cuts both ends, one only the start and one only the end, so each cut is also
    // tested alone.
    const double ranges[3][2] = {{0.25, 0.75}, {0.4, 1.0}, {0.0, 0.6}};
    for (const auto& r : ranges) {
        double p[12];
        // Trimming overwrites the poles, so each range works on a copy and the original remains
        // for comparison.
        std::copy(original, original + 12, p);
        trim_bezier_segment(r[0], r[1], 3, p);
        for (double s : {0.0, 0.3, 1.0}) {
            for (int c = 0; c < 3; ++c) {
                // The trimmed piece runs from 0 to 1 again: in the first range s = 0.3 corresponds
                // to 0.25 + 0.3 x 0.5 = 0.4 on the original.
                EXPECT_NEAR(bezier(p, s, c), bezier(original, r[0] + s * (r[1] - r[0]), c), 1e-12);
            }
        }
    }
}

// An edge in the layout of the transfer array: segments with patch numbers.
struct EdgeSegment {
    std::vector<double> u, v;
    // Patch numbers count from 1, so patch 2 in u covers the surface parameters from 1 to 2.
    int iu, iv;
};

TestCells edge_cells(const std::vector<EdgeSegment>& segments, int first, int last, double t0, double t1) {
    TestCells c;
    c.add_words(first, last);
    c.add({t0, t1});
    c.add_words(0, 0, 0, 0);
    c.set_word(12, static_cast<int>(segments.size()));
    for (const EdgeSegment& s : segments) {
        const int n = static_cast<int>(s.u.size());
        // One header cell, one cell for the patch numbers and n cells each for u and v. An edge
        // has no third coordinate.
        c.add_words(2 + 2 * n, n);
        c.add_words(s.iu, s.iv);
        c.add(s.u).add(s.v);
    }
    return c;
}

TEST_F(KnotsAndEdges, EdgeInTheSurfaceParameterSpace) {
    TestCells c = edge_cells({{{0.25, 0.5}, {0.5, 0}, 2, 3}}, 1, 1, 0, 1);
    Curve k;
    ASSERT_EQ(dr_cat_edge(c.data(), c.size(), k.place()), 0);
    // The origin is the start point in surface parameters: (2 - 1) + 0.25 = 1.25 in u and (3 - 1)
    // + 0.5 = 2.5 in v.
    EXPECT_EQ(k.curve->origin[0], 1.25);
    EXPECT_EQ(k.curve->origin[1], 2.5);
    EXPECT_EQ(k.curve->origin[2], 0);
    ASSERT_EQ(k.curve->npoints, 2);
    // Each point takes four values, the last being a weight of 1, and is relative to the origin.
    const double points[8] = {0, 0, 0, 1, 0.5, 0, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(k.curve->points[i], points[i]);
    EXPECT_EQ(k.curve->knots[0], 0);
    EXPECT_EQ(k.curve->knots[1], 0.5);
    EXPECT_EQ(k.curve->trim_flag, 0);
    EXPECT_EQ(k.curve->extents[0], 0);
    EXPECT_EQ(k.curve->extents[1], 0.5);
}

TEST_F(KnotsAndEdges, LimitedEdgeIsTrimmedToItsPiece) {
    // The segment is u = t, v = t^2, so the piece from 0.5 to 1 runs from (0.5, 0.25) to (1, 1).
    TestCells c = edge_cells({{{0, 1, 0}, {0, 0, 1}, 1, 1}}, 1, 1, 0.5, 1);
    Curve k;
    ASSERT_EQ(dr_cat_edge(c.data(), c.size(), k.place()), 0);
    EXPECT_EQ(k.curve->trim_flag, 1);
    // The curve is cut down to the piece, so the extents match its first and last knots even
    // though the trim flag is set.
    EXPECT_EQ(k.curve->extents[0], k.curve->knots[0]);
    EXPECT_EQ(k.curve->extents[1], k.curve->knots[k.curve->npoints + k.curve->degree - 2]);
    auto start = k.at(k.curve->extents[0]);
    auto end = k.at(k.curve->extents[1]);
    EXPECT_NEAR(start[0], 0.5, 1e-12);
    EXPECT_NEAR(start[1], 0.25, 1e-12);
    EXPECT_NEAR(end[0], 1.0, 1e-12);
    EXPECT_NEAR(end[1], 1.0, 1e-12);
}

TEST_F(KnotsAndEdges, ClosedEdgeVisitsItsFirstSegmentAgain) {
    // A triangle (0,0) (1,0) (1,1) of three segments; F = 2, L = 4 runs 2, 3, 1.
    TestCells c = edge_cells({{{0, 1}, {0, 0}, 1, 1}, {{1, 0}, {0, 1}, 1, 1}, {{1, -1}, {1, -1}, 1, 1}}, 2, 4, 0, 1);
    Curve k;
    ASSERT_EQ(dr_cat_edge(c.data(), c.size(), k.place()), 0);
    ASSERT_EQ(k.curve->npoints, 4);
    // Starting with segment 2, the corners are (1,0), (1,1), (0,0) and again (1,0), since the last
    // segment visited ends where the first began.
    const double u[4] = {1, 1, 0, 1}, v[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(k.curve->points[4 * i] + k.curve->origin[0], u[i], 1e-12);
        EXPECT_NEAR(k.curve->points[4 * i + 1] + k.curve->origin[1], v[i], 1e-12);
    }
}

TEST_F(KnotsAndEdges, ContinuityModeRemovesAStraightJoint) {
    run_options.cont = 1;
    run_options.cont_tol = 0.001;
    TestCells c = edge_cells({{{0, 0.25}, {0, 0}, 1, 1}, {{0.25, 0.5}, {0, 0}, 1, 1}}, 1, 2, 0, 1);
    Curve k;
    ASSERT_EQ(dr_cat_edge(c.data(), c.size(), k.place()), 0);
    EXPECT_EQ(k.curve->npoints, 2);
    // With the joint gone, a single span covers both pieces: 0.25 + 0.5 = 0.75.
    EXPECT_NEAR(k.curve->knots[1], 0.75, 1e-12);
    run_options.cont = 0;
    Curve plain;
    ASSERT_EQ(dr_cat_edge(c.data(), c.size(), plain.place()), 0);
    EXPECT_EQ(plain.curve->npoints, 3);
}

// A constraint in the layout of the transfer array.
TEST_F(KnotsAndEdges, ConstraintPointsVectorsAndCurvatures) {
    // The second word is the number of points.
    TestCells c;
    c.add_words(0, 2);
    // Point 1: a first vector (kind 1) and a curvature (kind 5), lock 3.
    c.add_words(2, 0, 3).add({1, 2, 3});
    c.add_words(1).add({0, 0, 1});
    c.add_words(5).add(0.25);
    // Point 2: a second vector of kind 4 (inverse).
    c.add_words(1, 0, 7).add({4, 5, 6});
    c.add_words(4).add({1, 0, 0});
    void* object = nullptr;
    ASSERT_EQ(dr_cat_cst(c.data(), c.size(), &object), 0);
    auto* cst = static_cast<gco_cst*>(object);
    ASSERT_EQ(cst->num_points, 2);
    EXPECT_EQ(cst->inv_dir, 1);
    // The decimal digits record what a point carries: the first vector adds 1, the second 10 and a
    // curvature 100.
    EXPECT_EQ(cst->cst_pt_blk[0].constraints, 101);
    EXPECT_EQ(cst->cst_pt_blk[0].pt_lock_con, 3);
    EXPECT_EQ(cst->cst_pt_blk[0].cst_pt[2], 3);
    ASSERT_NE(cst->cst_pt_blk[0].cst_vec, nullptr);
    EXPECT_EQ(cst->cst_pt_blk[0].cst_vec[0].k, 1);
    ASSERT_NE(cst->cst_pt_blk[0].cst_crv, nullptr);
    EXPECT_EQ(*cst->cst_pt_blk[0].cst_crv, 0.25);
    EXPECT_EQ(cst->cst_pt_blk[1].constraints, 10);
    // The second vector sits in slot 0 because it is the point's only one, and its direction is
    // stored as given, not reversed; the reversal is noted in inv_dir.
    EXPECT_EQ(cst->cst_pt_blk[1].cst_vec[0].i, 1);
    // Freed here because object and cst are used again for the next constraint.
    free_cst(&cst);
    // The last point without an inverse sub-item clears the note.
    TestCells d;
    d.add_words(0, 2);
    d.add_words(1, 0, 0).add({0, 0, 0}).add_words(2).add({1, 0, 0});
    d.add_words(0, 0, 0).add({1, 1, 1});
    ASSERT_EQ(dr_cat_cst(d.data(), d.size(), &object), 0);
    cst = static_cast<gco_cst*>(object);
    EXPECT_EQ(cst->inv_dir, 0);
    free_cst(&cst);
    // A point count past the cells is refused.
    d.set_word(1, 40);
    EXPECT_EQ(dr_cat_cst(d.data(), d.size(), &object), -1);
}

}  // namespace
