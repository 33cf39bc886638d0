// Chord segment counts: the conic rules at their boundaries, the segment
// count function of pcurves (straight, double knots, degree 1, curved), the
// facetter's edge count and the failures of unusable input.
#include "facet/chord_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_test_support.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_test_support.h"
#include "support/test_constants.h"

namespace {


gco_conic conic(char type, double hmajor, double hminor, double start, double end) {
    gco_conic c{};
    c.gco_type = GCO_CONIC;
    c.type = type;
    c.hmajor = hmajor;
    c.hminor = hminor;
    c.start_angle = start;
    c.end_angle = end;
    for (int i = 0; i < 3; ++i) c.orient[i][i] = 1.0;
    return c;
}

// A pcurve of form 'n' over the caller's points (x, y, z, w) and stored knots.
gco_pcurve pcurve(int degree, std::vector<double>& points, std::vector<double>& knots) {
    gco_pcurve c{};
    c.gco_type = GCO_PCURVE;
    c.type = 'n';
    c.degree = static_cast<int16_t>(degree);
    c.npoints = static_cast<int16_t>(points.size() / 4);
    c.points = points.data();
    c.knots = knots.data();
    return c;
}

// Saves and restores the run options the counts read.
class ChordCounts : public ::testing::Test {
protected:
    void SetUp() override {
        saved_tol_ = run_options.soltol;
        saved_force_ = run_options.force;
        run_options.soltol = 0.01;
        run_options.force = 1;
    }
    void TearDown() override {
        run_options.soltol = saved_tol_;
        run_options.force = saved_force_;
    }

private:
    double saved_tol_ = 0.0;
    int32_t saved_force_ = 0;
};

struct ConicCase {
    char type;
    double hmajor, hminor, start, end, tol;
    int expected;
};

TEST_F(ChordCounts, ConicRulesGiveTheirCounts) {
    const ConicCase cases[] = {
        {'a', 10, 0, 0, 2 * kPi, 0.01, 71},       {'a', 10, 0, 0, kPi / 2, 0.01, 18},
        {'a', 10, 0, 0, 2 * kPi, 0.001, 223},     {'a', 10, 0, 0, kPi, 0.001, 112},
        // A radius below the tolerance steps by a sixth of 3.14159.
        {'a', 0.001, 0, 0, kPi / 2, 0.01, 4},     {'a', 0.001, 0, 0, 1.5, 0.01, 3},
        {'a', 0.001, 0, 0, 0.2, 0.01, 2},         {'a', 0.001, 0, 0, 2 * kPi, 0.01, 13},
        {'a', 0.001, 0, 0, 0.2618, 0.01, 3},      {'a', 0.001, 0, 0, 0.2617, 0.01, 2},
        {'e', 10, 5, 0.5, 1.0, 0.01, 6},
        // A sweep through parameter 0 counts like an arc of hmajor.
        {'e', 10, 5, -0.5, 0.5, 0.01, 12},
        // Parabola: step sqrt(8 tol / |2 / a|) = sqrt(0.4) over a sweep of 10.
        {'p', 10, 0, 0, 10, 0.01, 16},
        // Hyperbola straddling 0 is measured at its vertex: k = hmajor.
        {'h', 10, 5, -0.5, 0.5, 0.01, 12},
    };
    for (const ConicCase& c : cases) {
        const gco_conic g = conic(c.type, c.hmajor, c.hminor, c.start, c.end);
        EXPECT_EQ(curve_chord_segment_count(&g, GCO_CONIC, c.tol), c.expected)
            << c.type << " r " << c.hmajor << " sweep " << c.end - c.start << " tol " << c.tol;
    }
    // The hyperbola's vertex rule against the formula: k = hmajor at t = 0.
    const gco_conic h = conic('h', 10, 5, -0.5, 0.5);
    EXPECT_EQ(hyperbola_segment_count(&h, 0.01), static_cast<int>(std::ceil(1.0 / std::sqrt(0.08 / 10.0))));
}

TEST_F(ChordCounts, StringsAndUnsupportedInput) {
    gco_string s{};
    s.gco_type = GCO_STRING;
    EXPECT_EQ(curve_chord_segment_count(&s, GCO_STRING, 0.01), 1);
    const gco_conic unknown = conic('x', 10, 0, 0, 1);
    EXPECT_EQ(curve_chord_segment_count(&unknown, GCO_CONIC, 0.01), 0);
    EXPECT_EQ(curve_chord_segment_count(&unknown, GCO_PSURFACE, 0.01), 0);
    EXPECT_EQ(curve_chord_segment_count(nullptr, GCO_CONIC, 0.01), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const gco_conic bad[] = {conic('a', nan, 0, 0, 1), conic('a', 10, 0, 0, nan), conic('e', 10, 5, nan, 1),
                             conic('p', 0, 0, 0, 1), conic('h', 10, 5, kPi / 2, 2)};
    for (const gco_conic& c : bad) EXPECT_EQ(curve_chord_segment_count(&c, GCO_CONIC, 0.01), 0) << c.type;
    const gco_conic arc = conic('a', 10, 0, 0, 1);
    EXPECT_EQ(curve_chord_segment_count(&arc, GCO_CONIC, 0.0), 0);
    EXPECT_EQ(curve_chord_segment_count(&arc, GCO_CONIC, nan), 0);
    // A tolerance far too small for the curve fails instead of asking for a
    // count no array can hold.
    const gco_conic big = conic('a', 1e9, 0, 0, 2 * kPi);
    EXPECT_EQ(curve_chord_segment_count(&big, GCO_CONIC, 1e-9), 0);
}

// A straight cubic: no curvature anywhere, so each quarter adds q / L.
TEST_F(ChordCounts, StraightCubicPcurveIsOneSegment) {
    std::vector<double> pts;
    for (int i = 0; i < 5; ++i) pts.insert(pts.end(), {i * 2.0, i * 1.0, 0.0, 1.0});
    std::vector<double> knots = {0, 0, 0, 1, 2, 2, 2};
    const gco_pcurve c = pcurve(3, pts, knots);
    segment_count_function f;
    ASSERT_EQ(pcurve_segment_count_function(&c, &f), 0);
    EXPECT_EQ(f.last, 8);   // two spans of four quarters
    EXPECT_NEAR(f.total(), 1.0, 1e-9);
    EXPECT_EQ(pcurve_segment_count(&c), 1);
    EXPECT_EQ(curve_chord_segment_count(&c, GCO_PCURVE, 0.01), 1);
}

// A quarter circle as a rational quadratic with a double knot in the middle.
struct CircleCurve {
    std::vector<double> pts, knots;
    gco_pcurve c{};
    CircleCurve() {
        const double w = std::sqrt(0.5);
        const double r = 100.0;
        pts = {r, 0, 0, 1, r, r, 0, w, 0, r, 0, 1, -r, r, 0, w, -r, 0, 0, 1};
        knots = {0, 0, 1, 1, 2, 2};
        c = pcurve(2, pts, knots);
        c.rational = 1;
    }
};

TEST_F(ChordCounts, DoubleKnotIsABreakWithoutTheContinuitySwitch) {
    CircleCurve circle;
    run_options.force = 0;
    segment_count_function f;
    ASSERT_EQ(pcurve_segment_count_function(&circle.c, &f), 0);
    ASSERT_EQ(f.last, 8);
    EXPECT_EQ(f.break_flag[4], 0);
    EXPECT_EQ(f.counts[4], std::floor(f.counts[4]));   // a segment boundary on the knot
    EXPECT_EQ(f.total(), std::floor(f.total()));
    // A half circle of radius 100 at 0.01 needs about pi / 2acos(0.9999) = 111.
    EXPECT_NEAR(f.total(), 111.0, 3.0);
    for (int i = 1; i <= f.last; ++i) {
        EXPECT_GT(f.counts[static_cast<size_t>(i)], f.counts[static_cast<size_t>(i - 1)]);
        EXPECT_GT(f.params[static_cast<size_t>(i)], f.params[static_cast<size_t>(i - 1)]);
    }
    // With the switch on the knot is smooth and the count not rounded there.
    run_options.force = 1;
    segment_count_function g;
    ASSERT_EQ(pcurve_segment_count_function(&circle.c, &g), 0);
    EXPECT_EQ(g.break_flag[4], 1);
    EXPECT_NEAR(g.total(), 111.0, 3.0);
}

TEST_F(ChordCounts, DegreeOneSpansEachGetASegment) {
    std::vector<double> pts = {0, 0, 0, 1, 1e-4, 0, 0, 1, 5, 0, 0, 1, 5.0001, 0, 0, 1};
    std::vector<double> knots = {0, 1, 2, 3};
    const gco_pcurve c = pcurve(1, pts, knots);
    segment_count_function f;
    ASSERT_EQ(pcurve_segment_count_function(&c, &f), 0);
    ASSERT_EQ(f.last, 12);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(f.break_flag[static_cast<size_t>(4 * s)], 0);
        EXPECT_GE(f.counts[static_cast<size_t>(4 * s)] - f.counts[static_cast<size_t>(4 * s - 4)], 1.0);
    }
    EXPECT_EQ(pcurve_segment_count(&c), 3);
}

// A curve bent sharply in one span and straight in the next: the smoothing
// raises the straight quarters next to the bend, by at most 1.5 each, and
// never lowers a count.
TEST_F(ChordCounts, SmoothingRaisesSparseQuartersOnly) {
    std::vector<double> pts = {0, 0, 0, 1, 1, 5, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 60, 0, 0, 1};
    std::vector<double> knots = {0, 0, 1, 2, 3, 3};
    const gco_pcurve c = pcurve(2, pts, knots);
    segment_count_function f;
    ASSERT_EQ(pcurve_segment_count_function(&c, &f), 0);
    EXPECT_EQ(f.counts[0], 0.0);
    for (int i = 1; i <= f.last; ++i) {
        const double inc = f.counts[static_cast<size_t>(i)] - f.counts[static_cast<size_t>(i - 1)];
        EXPECT_GT(inc, 0.0) << i;
    }
    EXPECT_GE(pcurve_segment_count(&c), 4);
}

TEST_F(ChordCounts, UnusablePcurvesFail) {
    std::vector<double> pts;
    for (int i = 0; i < 4; ++i) pts.insert(pts.end(), {i * 1.0, 0.0, 0.0, 1.0});
    std::vector<double> knots = {0, 0, 1, 1, 1};
    gco_pcurve c = pcurve(2, pts, knots);
    segment_count_function f;
    pts[5] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(pcurve_segment_count_function(&c, &f), -1);
    EXPECT_EQ(pcurve_segment_count(&c), -1);
    EXPECT_EQ(curve_chord_segment_count(&c, GCO_PCURVE, 0.01), 0);
    pts[5] = 0.0;
    run_options.soltol = -1.0;   // no chord tolerance set
    EXPECT_EQ(pcurve_segment_count(&c), -1);
    run_options.soltol = 0.01;
    c.degree = 4;   // more degree than points allow
    EXPECT_EQ(pcurve_segment_count(&c), -1);
    c.degree = 2;
    c.type = 'q';
    EXPECT_EQ(pcurve_segment_count(&c), -1);
    c.type = 'n';
    c.trim_flag = 1;   // a trim range of no length
    c.extents[0] = c.extents[1] = 0.5;
    EXPECT_EQ(pcurve_segment_count(&c), -1);
    EXPECT_EQ(pcurve_segment_count(nullptr), -1);
}

// Forms 's' and 'z' run over their implied clamped knots.
TEST_F(ChordCounts, ImpliedKnotFormsCount) {
    std::vector<double> pts;
    for (int i = 0; i < 4; ++i) pts.insert(pts.end(), {i * 1.0, 0.0, 0.0, 1.0});
    std::vector<double> none;
    gco_pcurve c = pcurve(3, pts, none);
    c.knots = nullptr;
    c.type = 'z';
    segment_count_function f;
    ASSERT_EQ(pcurve_segment_count_function(&c, &f), 0);
    EXPECT_EQ(f.params[static_cast<size_t>(f.last)], 1.0);
    EXPECT_EQ(pcurve_segment_count(&c), 1);
    c.type = 's';
    c.degree = 2;
    ASSERT_EQ(pcurve_segment_count_function(&c, &f), 0);
    EXPECT_EQ(f.params[static_cast<size_t>(f.last)], 2.0);
    EXPECT_EQ(f.last, 8);
}

// Slots 3 and 4 of b: an edge on curve 2 and a face on surface 1 whose one
// loop is that edge; gives the facet edge record of the edge in that face.
facet_edge_record put_one_edge_face(curve_test::TestBlock& b) {
    b.put(3, GCO_EDGE, face_test::edge_on(2));
    b.put(4, GCO_FACE, face_test::face_with(1, {{{3, 1}}}));
    facet_edge_record e{};
    e.curvid = 2;
    e.faceid[0] = 4;
    e.faceid[1] = -1;
    e.edge_data_3 = 0;
    e.edge_data_4 = -1;
    return e;
}

// A straight pcurve edge from (10, 0, 0) to (0, 10, 0) on a cylinder of
// radius 10 about z: the surface bulges 10 - 10 cos(pi / 4) from the chord,
// so the face asks for trunc(sqrt(2.93 / 0.01)) = 17 more segments.
TEST_F(ChordCounts, EdgeCountRefinedWhereTheFaceBulges) {
    curve_test::TestBlock b(5);
    b.put(1, GCO_SREVOLUTION,
          surftest::srevolution_with(surftest::string_generator({10, 0, 0, 10, 0, 5}), {0, 0, 0, 0, 0, 1}, 0.0, kPi));
    b.put(2, GCO_PCURVE,
          surftest::cubic_pcurve({10, 0, 0, 1, 20.0 / 3, 10.0 / 3, 0, 1, 10.0 / 3, 20.0 / 3, 0, 1, 0, 10, 0, 1}));
    facet_edge_record e = put_one_edge_face(b);
    EXPECT_EQ(pcurve_segment_count(static_cast<const gco_pcurve*>(b[2].entity)), 1);
    EXPECT_EQ(edge_chord_segment_count(b.slots(), &e, 0.01), 18);
    // Listed at another position the edge is not this face's: no refinement.
    e.edge_data_3 = 5;
    EXPECT_EQ(edge_chord_segment_count(b.slots(), &e, 0.01), 1);
    segment_count_function f;
    ASSERT_EQ(pcurve_segment_count_function(static_cast<const gco_pcurve*>(b[2].entity), &f), 0);
    EXPECT_EQ(refine_edge_segments_on_faces(b.slots(), &e, 0.01, f.last, f.params.data(), f.counts.data()), -1);
    // A conic edge counts by its rule whatever its faces.
    b.put(0, GCO_CONIC, surftest::arc(0, 0, 0, 10, 0, kPi / 2));
    e.curvid = 0;
    EXPECT_EQ(edge_chord_segment_count(b.slots(), &e, 0.01), 18);
}

// An edge that runs out along x to a third control point far from the origin
// and back, on the plane z = 0. Measured that far out, a chord's distance
// from the edge's middle is rounding noise that asked for thousands of
// segments more (up to the count limit of a million on a model's face); the
// refinement does not apply there and the edge keeps its own count. Near the
// origin the same shape is refined as usual.
TEST_F(ChordCounts, NoRefinementWhereTheEdgeLiesBeyondTheReachOfTheTolerance) {
    const double tol = 0.25;
    run_options.soltol = tol;
    struct Case {
        double far;
        bool refined;
    };
    for (const Case c : {Case{4.0, true}, Case{1e14, false}, Case{1e24, false}}) {
        curve_test::TestBlock b(5);
        b.put(1, GCO_PLANE, create_plane(-1));
        b.put(2, GCO_PCURVE, surftest::cubic_pcurve({0, 0, 0, 1, 1, -1, 0, 1, c.far, -2, 0, 1, 3, 0, 0, 1}));
        facet_edge_record e = put_one_edge_face(b);
        const auto* curve = static_cast<const gco_pcurve*>(b[2].entity);
        segment_count_function f;
        ASSERT_EQ(pcurve_segment_count_function(curve, &f), 0);
        EXPECT_EQ(refine_edge_segments_on_faces(b.slots(), &e, tol, f.last, f.params.data(), f.counts.data()) == 0,
                  c.refined)
            << c.far;
        if (!c.refined) {
            EXPECT_EQ(edge_chord_segment_count(b.slots(), &e, tol), pcurve_segment_count(curve)) << c.far;
        }
    }
}

// A curved pcurve edge: a cubic close to a quarter of the circle of radius
// 10 about z in the plane z = 0. Counted to the run's chord tolerance its
// chords stray about 0.01 from it, ten times the edge tolerance. A plane
// face holds every chord, so there only the edge's own bend refines it, and
// it must end with the count that the cylinder through the circle gives:
// the faces of an edge are facetted one at a time and meet at its points.
TEST_F(ChordCounts, EdgeCountIsTheSameOnAPlaneAndOnACurvedFace) {
    const double k = 10.0 * 0.5523;
    auto count_on = [&](int surface_type, void* surface, int* base) {
        curve_test::TestBlock b(5);
        b.put(1, surface_type, surface);
        b.put(2, GCO_PCURVE, surftest::cubic_pcurve({10, 0, 0, 1, 10, k, 0, 1, k, 10, 0, 1, 0, 10, 0, 1}));
        facet_edge_record e = put_one_edge_face(b);
        *base = pcurve_segment_count(static_cast<const gco_pcurve*>(b[2].entity));
        return edge_chord_segment_count(b.slots(), &e, 0.001);
    };
    const double org[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    int base = 0;
    const int on_plane = count_on(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, x, y), &base);
    const int on_cylinder = count_on(
        GCO_SREVOLUTION,
        surftest::srevolution_with(surftest::string_generator({10, 0, 0, 10, 0, 5}), {0, 0, 0, 0, 0, 1}, 0.0, kPi),
        &base);
    EXPECT_GT(on_plane, base);
    EXPECT_EQ(on_plane, on_cylinder);
}

}  // namespace
