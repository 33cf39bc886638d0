// Retrims of edge curves to their vertices by curve kind, through
// trim_edge_curve_to_vertices: conic angles, string end points, pcurve
// extents (closed curves cycled, vertices just beyond the knots clamped).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/edge_curve_vertex_trims.h"
#include "geometry/face_domains.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"
#include "support/test_constants.h"

namespace edge_curve_vertex_trims_tests {

// The progress file of one test, closed at its end.
struct ProgressLog {
    // The constructor uses EXPECT rather than ASSERT, so a file that fails to open marks the test
    // as failed but lets it run on. The destructor closes the file even when an ASSERT leaves the
    // test early. An instance has to exist before the trim whose messages are to be read.
    TestProgressFile file;
    ProgressLog() { EXPECT_TRUE(file.open("trims_")); }
    ~ProgressLog() { file.close(); }
    std::string text() const { return file.written(); }
};


// Identity axes, so a conic about the origin lies in the xy-plane with its angle counted from +x
// towards +y. Angle 1 on radius 2 is the point (2 cos 1, 2 sin 1, 0), which is how the conic tests
// below place their vertices.
const double kFrame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Console lines at every level for one test, put back after.
struct MessagesOn {
    // These initialisers run before the constructor body, so they hold the caller's settings, not
    // the ones set to 1 below. run_options is shared by the whole test program, and without the
    // restore one test would change what later tests print.
    int32_t screen = run_options.screenprint, errors = run_options.errors, warnings = run_options.warnings;
    MessagesOn() {
        run_options.screenprint = 1;
        run_options.errors = 1;
        run_options.warnings = 1;
    }
    ~MessagesOn() {
        run_options.screenprint = screen;
        run_options.errors = errors;
        run_options.warnings = warnings;
    }
};

// An edge on curve `curve` (already appended) from a vertex at p to one at q
// (the same vertex when q is null); its id.
struct EdgeFixture {
    // The constructor's point goes in ahead of whatever add_edge appends, so the curve, edge and
    // vertices take later slots. The destructor frees the block on every way out of a test,
    // including a failed ASSERT.
    gco_block block = make_test_block(32);
    int32_t curve = 0, edge = 0, start = 0, end = 0;
    EdgeFixture() {
        const double p[3] = {0, 0, 0};
        append_test_entity(&block, GCO_POINT, create_point(101, p));
    }
    ~EdgeFixture() { free_gco_block(&block); }
    void add_edge(int type, void* object, const double p[3], const double* q) {
        curve = append_test_entity(&block, type, object);
        // The edge has to name its vertices before they are appended, so their slots are worked
        // out in advance from num_ents. With the curve in slot 1 the edge gets 2, the start vertex
        // 3 and the end vertex 4; with a null q both ends are 3. The appends below must keep the
        // order edge, start, end, or these ids point at the wrong entities.
        edge = block.num_ents;
        start = edge + 1;
        end = q != nullptr ? edge + 2 : start;
        const int32_t faces[2] = {-1, -1};
        const int32_t ends[2] = {start, end};
        append_test_entity(&block, GCO_EDGE, create_edge(2200, curve, 0, faces, ends));
        const int32_t list[1] = {edge};
        append_test_entity(&block, GCO_VERTEX, create_vertex(2300, p, 0, 1, list));
        if (q != nullptr) append_test_entity(&block, GCO_VERTEX, create_vertex(2300, q, 0, 1, list));
    }
    template <typename T>
    T* curve_object() {
        // The cast is unchecked, so T must match the type given to add_edge. The slot is read anew
        // on each call because a trim can put another object there, as cycling a closed pcurve
        // does; fetch the curve again after trim() instead of keeping an older pointer.
        return static_cast<T*>(block.gco_data[curve].entity);
    }
    int trim() { return trim_edge_curve_to_vertices(block.gco_data, block.num_ents, edge); }
};

// The pcurve's end points (x of each) after a trim.
void expect_ends(const gco_pcurve* c, double x0, double x1) {
    // Two xyz points in a row: 0 to 2 is the start, 3 to 5 the end. A failing ASSERT here leaves
    // only this helper, and the calling test carries on.
    double ends[6];
    ASSERT_EQ(pcurve_end_points(c, ends), 0);
    EXPECT_NEAR(ends[0], x0, 1e-9);
    EXPECT_NEAR(ends[3], x1, 1e-9);
    EXPECT_NEAR(ends[1], 0.0, 1e-12);
    EXPECT_NEAR(ends[4], 0.0, 1e-12);
}

// A straight degree-1 pcurve from (0, 0, 0) to (10, 0, 0) on knots 0 and 1.
gco_pcurve* straight_pcurve() {
    // Four values per control point: x, y, z and a fourth that is 1 throughout. With knots 0 and 1
    // the parameter is x / 10, so a vertex at x = 2 sits at 0.2 and one at x = 10.5 at 1.05, five
    // percent of the range past the end.
    const double pts[8] = {0, 0, 0, 1, 10, 0, 0, 1};
    const double knots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 1, 2, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
}

// A closed degree-2 loop through the four points (+-1, 0), (0, +-1) on knots
// 0 to 4 (each control point on the diamond's corners and edge middles).
gco_pcurve* closed_pcurve() {
    const double pts[36] = {1,  0,    0, 1, 1,  1,  0, 1, 0,  1, 0, 1, -1, 1,    0, 1, -1, 0,
                            0,  1,    -1, -1, 0, 1, 0, -1, 0, 1, 1, -1, 0, 1,  1,  0, 0, 1};
    // Ten knots serve nine points of degree 2 (points + degree - 1), the same rule that gives the
    // straight curve two. The doubled end knots make the curve begin and end on its first and last
    // control points, both (1, 0, 0), which closes it with a period of 4.
    const double knots[10] = {0, 0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 4};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 2, 9, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
}

TEST(EdgeCurveVertexTrims, AClosedCircleWithOneVertexAtAngleOneRunsAFullTurnFromThere) {
    EdgeFixture fx;
    const double centre[3] = {0, 0, 0};
    const double at[3] = {2 * std::cos(1.0), 2 * std::sin(1.0), 0};
    fx.add_edge(GCO_CONIC, create_conic(200, centre, 2.0, 0.0, 2 * kPi, kFrame), at, nullptr);
    ASSERT_EQ(fx.trim(), 0);
    EXPECT_NEAR(fx.curve_object<gco_conic>()->start_angle, 1.0, 1e-9);
    // The end angle is not brought back below a full turn: it stays at about 7.283, so the end
    // remains above the start.
    EXPECT_NEAR(fx.curve_object<gco_conic>()->end_angle, 1.0 + 2 * kPi, 1e-9);
}

TEST(EdgeCurveVertexTrims, AnArcTakesTheAnglesOfItsTwoVertices) {
    EdgeFixture fx;
    const double centre[3] = {0, 0, 0};
    const double p[3] = {2 * std::cos(0.3), 2 * std::sin(0.3), 0}, q[3] = {2 * std::cos(2.0), 2 * std::sin(2.0), 0};
    fx.add_edge(GCO_CONIC, create_conic(200, centre, 2.0, 0.0, 2.5, kFrame), p, q);
    ASSERT_EQ(fx.trim(), 0);
    EXPECT_NEAR(fx.curve_object<gco_conic>()->start_angle, 0.3, 1e-9);
    EXPECT_NEAR(fx.curve_object<gco_conic>()->end_angle, 2.0, 1e-9);
}

TEST(EdgeCurveVertexTrims, TwoVerticesAtOnePointOfAPartArcKeepTheEmptyIntervalAndOneVertexGoesRound) {
    const double centre[3] = {0, 0, 0};
    const double at[3] = {2 * std::cos(1.0), 2 * std::sin(1.0), 0};
    {
        EdgeFixture fx;
        // Passing the same coordinates twice still makes two vertex entities, since q is not null.
        // The null q further down makes one. The differing results show that the choice hangs on
        // the vertex ids and not on the positions.
        fx.add_edge(GCO_CONIC, create_conic(200, centre, 2.0, 0.5, 2.5, kFrame), at, at);
        ASSERT_EQ(fx.trim(), 0);
        EXPECT_NEAR(fx.curve_object<gco_conic>()->start_angle, 1.0, 1e-9);
        EXPECT_NEAR(fx.curve_object<gco_conic>()->end_angle, 1.0, 1e-9);
    }
    {
        EdgeFixture fx;
        fx.add_edge(GCO_CONIC, create_conic(200, centre, 2.0, 0.5, 2.5, kFrame), at, nullptr);
        ASSERT_EQ(fx.trim(), 0);
        // A single vertex gives a full turn even though the arc covered only 0.5 to 2.5 before, so
        // the new end lies well outside the old range.
        EXPECT_NEAR(fx.curve_object<gco_conic>()->end_angle, 1.0 + 2 * kPi, 1e-9);
    }
}

TEST(EdgeCurveVertexTrims, AStringGetsTheFeetOfItsVerticesAsItsEndPoints) {
    EdgeFixture fx;
    const double pts[9] = {0, 0, 0, 5, 0, 0, 10, 0, 0};
    // Both vertices lie 0.5 off the line, on opposite sides. Their feet are (1, 0, 0) and (9, 0,
    // 0), so the y checks below would catch vertex positions copied in unprojected.
    const double p[3] = {1, 0.5, 0}, q[3] = {9, -0.5, 0};
    fx.add_edge(GCO_STRING, create_string(301, 3, pts, 304), p, q);
    ASSERT_EQ(fx.trim(), 0);
    const gco_string* s = fx.curve_object<gco_string>();
    EXPECT_NEAR(s->sections[0].points[0], 1.0, 1e-12);
    EXPECT_NEAR(s->sections[0].points[1], 0.0, 1e-12);
    EXPECT_NEAR(s->sections[0].points[6], 9.0, 1e-12);
    EXPECT_NEAR(s->sections[0].points[7], 0.0, 1e-12);
    EXPECT_NEAR(s->sections[0].points[3], 5.0, 1e-12);   // the inner point stays
}

TEST(EdgeCurveVertexTrims, PcurveVerticesInsideTheKnotsBecomeItsExtents) {
    EdgeFixture fx;
    const double p[3] = {2, 0, 0}, q[3] = {7, 0, 0};
    fx.add_edge(GCO_PCURVE, straight_pcurve(), p, q);
    ASSERT_EQ(fx.trim(), 0);
    const gco_pcurve* c = fx.curve_object<gco_pcurve>();
    double s = 0, e = 0;
    ASSERT_EQ(get_pcurve_extents(c, &s, &e), 0);
    // The vertices at x = 2 and x = 7 have parameters 0.2 and 0.7, hence a width of 0.5.
    EXPECT_NEAR(e - s, 0.5, 1e-9);
    expect_ends(c, 2.0, 7.0);
}

TEST(EdgeCurveVertexTrims, PcurveVerticesAtTheKnotEndsChangeNothing) {
    EdgeFixture fx;
    const double p[3] = {0, 0, 0}, q[3] = {10, 0, 0};
    fx.add_edge(GCO_PCURVE, straight_pcurve(), p, q);
    ASSERT_EQ(fx.trim(), 0);
    // A flag of 0 means the curve still runs over its full knot range, with no extents set.
    EXPECT_EQ(fx.curve_object<gco_pcurve>()->trim_flag, 0);
}

TEST(EdgeCurveVertexTrims, APcurveEndFivePercentBeyondTheLastKnotIsClampedWithASevereWarning) {
    MessagesOn on;
    EdgeFixture fx;
    const double p[3] = {2, 0, 0}, q[3] = {10.5, 0, 0};
    fx.add_edge(GCO_PCURVE, straight_pcurve(), p, q);
    ProgressLog console;
    // The result is kept and the text read before any ASSERT, so that the text is at hand for the
    // failure messages below.
    const int result = fx.trim();
    const std::string text = console.text();
    ASSERT_EQ(result, 0);
    EXPECT_NE(text.find("Error in vertex trimming points on edge bcurve - not on curve\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   ... continuing to process - SEVERE WARNING\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("VERY SEVERE"), std::string::npos) << text;
    // Clamped to the last knot; the start vertex keeps its place.
    expect_ends(fx.curve_object<gco_pcurve>(), 2.0, 10.0);
}

TEST(EdgeCurveVertexTrims, APcurveEndFifteenPercentBeyondGetsTheVerySevereWarning) {
    MessagesOn on;
    EdgeFixture fx;
    // x = 11.5 is parameter 1.15. The wording grows stronger than at five percent, but the clamped
    // curve is the same.
    const double p[3] = {2, 0, 0}, q[3] = {11.5, 0, 0};
    fx.add_edge(GCO_PCURVE, straight_pcurve(), p, q);
    ProgressLog console;
    const int result = fx.trim();
    const std::string text = console.text();
    ASSERT_EQ(result, 0);
    EXPECT_NE(text.find("   ... continuing to process - VERY SEVERE WARNING!!\n"), std::string::npos) << text;
    expect_ends(fx.curve_object<gco_pcurve>(), 2.0, 10.0);
}

TEST(EdgeCurveVertexTrims, APcurveEndJustBeyondTheToleranceGetsAWarningOnly) {
    MessagesOn on;
    EdgeFixture fx;
    // l is 1e-4 of parameter here (0.001 of length over a leg of 10): 5 l.
    const double p[3] = {2, 0, 0}, q[3] = {10.005, 0, 0};
    fx.add_edge(GCO_PCURVE, straight_pcurve(), p, q);
    ProgressLog console;
    const int result = fx.trim();
    const std::string text = console.text();
    ASSERT_EQ(result, 0);
    EXPECT_NE(text.find("   ... continuing to process - WARNING only\n"), std::string::npos) << text;
    // Both stronger messages contain this word, so one search rules out the two of them.
    EXPECT_EQ(text.find("SEVERE"), std::string::npos) << text;
}

TEST(EdgeCurveVertexTrims, APcurveEndTwentyFivePercentBeyondTheLastKnotFailsAndLeavesTheCurve) {
    MessagesOn on;
    EdgeFixture fx;
    // Parameter 1.25 is too far out to clamp. Together with the test at fifteen percent this puts
    // the limit somewhere between 1.15 and 1.25 without fixing it exactly.
    const double p[3] = {2, 0, 0}, q[3] = {12.5, 0, 0};
    fx.add_edge(GCO_PCURVE, straight_pcurve(), p, q);
    ProgressLog console;
    EXPECT_EQ(fx.trim(), -1);
    console.text();
    EXPECT_EQ(fx.curve_object<gco_pcurve>()->trim_flag, 0);
    expect_ends(fx.curve_object<gco_pcurve>(), 0.0, 10.0);
}

TEST(EdgeCurveVertexTrims, OpenPcurveVerticesInReverseOrderFail) {
    MessagesOn on;
    EdgeFixture fx;
    // Parameters 0.7 and then 0.2. An open curve has no seam to run across, so the reversed order
    // cannot be mended by cycling as it is for a closed one.
    const double p[3] = {7, 0, 0}, q[3] = {2, 0, 0};
    fx.add_edge(GCO_PCURVE, straight_pcurve(), p, q);
    ProgressLog console;
    EXPECT_EQ(fx.trim(), -1);
    const std::string text = console.text();
    EXPECT_NE(text.find("Error in vertex trimming points on edge bcurve - incorrect order\n"), std::string::npos)
        << text;
}

TEST(EdgeCurveVertexTrims, AClosedPcurveWithItsOneVertexInsideIsCycledToStartAndEndThere) {
    MessagesOn on;
    EdgeFixture fx;
    gco_pcurve* loop = closed_pcurve();
    double at[3];
    const double t = 1.25;
    // Taken from the loop before the trim, while its parameters are still the original ones; the
    // fourth argument 0 takes t as a knot parameter.
    ASSERT_EQ(eval_pcurve(loop, 1, &t, 0, at), 0);
    fx.add_edge(GCO_PCURVE, loop, at, nullptr);
    ProgressLog console;
    const int result = fx.trim();
    const std::string text = console.text();
    ASSERT_EQ(result, 0);
    EXPECT_NE(text.find("Closed curve found - curve will be cycled and trimmed - WARNING only\n"), std::string::npos)
        << text;
    gco_pcurve* cycled = fx.curve_object<gco_pcurve>();
    // The edge's curve slot now holds a different object. From here on loop serves only as a
    // pointer value to compare with and is not read through.
    EXPECT_NE(cycled, loop);
    double s = 0, e = 0;
    ASSERT_EQ(get_pcurve_extents(cycled, &s, &e), 0);
    EXPECT_NEAR(e - s, 4.0, 1e-9);
    double ends[6];
    // With the fourth argument 1, the values 0 and 1 stand for the two ends of the trimmed curve,
    // so the check needs no knowledge of where the cycled knots begin.
    const double f[2] = {0.0, 1.0};
    ASSERT_EQ(eval_pcurve(cycled, 2, f, 1, ends), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(ends[c], at[c], 1e-7);
        EXPECT_NEAR(ends[3 + c], at[c], 1e-7);
    }
}

TEST(EdgeCurveVertexTrims, AClosedPcurveWhoseVerticesComeInReverseOrderIsCycledAcrossItsSeam) {
    MessagesOn on;
    EdgeFixture fx;
    gco_pcurve* loop = closed_pcurve();
    double p[3], q[3];
    const double tp = 3.0, tq = 1.0;
    ASSERT_EQ(eval_pcurve(loop, 1, &tp, 0, p), 0);
    ASSERT_EQ(eval_pcurve(loop, 1, &tq, 0, q), 0);
    fx.add_edge(GCO_PCURVE, loop, p, q);
    ProgressLog console;
    const int result = fx.trim();
    const std::string text = console.text();
    ASSERT_EQ(result, 0);
    // The same message that goes with failure on an open curve; here the trim goes on and
    // succeeds.
    EXPECT_NE(text.find("Error in vertex trimming points on edge bcurve - incorrect order\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Closed curve found - curve will be cycled and trimmed - WARNING only\n"), std::string::npos)
        << text;
    // The edge runs from 3 over the seam to 1 + 4: two units of parameter.
    gco_pcurve* cycled = fx.curve_object<gco_pcurve>();
    double s = 0, e = 0;
    ASSERT_EQ(get_pcurve_extents(cycled, &s, &e), 0);
    EXPECT_NEAR(e - s, 2.0, 1e-9);
    double ends[6];
    const double f[2] = {0.0, 1.0};
    ASSERT_EQ(eval_pcurve(cycled, 2, f, 1, ends), 0);
    for (int c = 0; c < 3; ++c) {
        // The edge's direction is kept: the cycled curve starts at p and ends at q, not swapped to
        // suit the original knot order.
        EXPECT_NEAR(ends[c], p[c], 1e-7);
        EXPECT_NEAR(ends[3 + c], q[c], 1e-7);
    }
}

TEST(EdgeCurveVertexTrims, AClosedPcurveWithItsOneVertexAtTheSeamKeepsTheWholeCurve) {
    EdgeFixture fx;
    gco_pcurve* loop = closed_pcurve();
    // The seam point belongs to both parameter 0 and parameter 4, so the full range already starts
    // and ends at the vertex. The same object stays in place, untrimmed.
    const double at[3] = {1, 0, 0};
    fx.add_edge(GCO_PCURVE, loop, at, nullptr);
    ASSERT_EQ(fx.trim(), 0);
    EXPECT_EQ(fx.curve_object<gco_pcurve>(), loop);
    EXPECT_EQ(loop->trim_flag, 0);
}

TEST(EdgeCurveVertexTrims, NoEdgeOrACurveOfAnotherKindFails) {
    EdgeFixture fx;
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    // A point stands where the edge's curve should be, so none of the three curve kinds applies.
    fx.add_edge(GCO_POINT, create_point(101, q), p, q);
    EXPECT_EQ(fx.trim(), -1);
    EXPECT_EQ(trim_edge_curve_to_vertices(fx.block.gco_data, fx.block.num_ents, -3), -1);
    // The start slot is a valid index but holds a vertex, so the entity's type is checked as well
    // as the range of the id.
    EXPECT_EQ(trim_edge_curve_to_vertices(fx.block.gco_data, fx.block.num_ents, fx.start), -1);
    // The functions for a single kind refuse a curve of another kind by themselves, without
    // relying on the dispatching call to have picked them correctly.
    EXPECT_EQ(trim_conic_edge_to_vertices(fx.block.gco_data, fx.block.num_ents, fx.edge), -1);
    EXPECT_EQ(trim_string_edge_to_vertices(fx.block.gco_data, fx.block.num_ents, fx.edge), -1);
    EXPECT_EQ(trim_pcurve_edge_to_vertices(fx.block.gco_data, fx.block.num_ents, fx.edge), -1);
}

}  // namespace edge_curve_vertex_trims_tests
