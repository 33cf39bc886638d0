// Psurface corners placed on the targets of their fixed sides, and the end
// vertices of a fixed side's edge placed on its target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/psurface_corner_constraints.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"
#include "support/psurface_fix_solids.h"
#include "support/test_progress_file.h"

namespace psurface_corner_constraints_tests {

constexpr double kPi = 3.14159265358979323846;

// Provides the block, the gap tables and the target curves for three kinds of test: corners alone,
// the small geometric helpers, and the end vertices of one edge. The corner tests need only planes
// and targets, passed in arrays where index n stands for side n + 1, with corners A, B, C and D as
// twelve doubles. The vertex tests first call square_ab_row, which fills tables_, then change rows
// of it and read the results back from the same rows. The global run options are saved on entry
// and put back at the end, so no test changes them for the next.
class PsurfCorners : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_info_ = run_options.info;
        saved_debug_ = run_options.debug;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        run_options.info = saved_info_;
        run_options.debug = saved_debug_;
        // The loop takes each pointer by reference because free_string is given its address.
        for (gco_string*& s : strings_)
            if (s) free_string(&s);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    // The trace tests need this before the call they examine. TearDown closes the file and resets
    // the flags, even if an ASSERT has ended the test early.
    void trace_on(const char* prefix) {
        run_options.info = 1;
        run_options.debug = 1;
        fix_solid_debug = 1;
        ASSERT_TRUE(progress_.open(prefix));
    }
    // The fixture owns the line and frees it in TearDown, so a test must not free a target made
    // here. The vector holds pointers, so adding further lines leaves those already handed out
    // valid.
    gco_string* line(const CPoint& a, const CPoint& b) {
        strings_.push_back(make_line_string(a, b));
        return strings_.back();
    }
    // A plane through the x axis, turned by angle about it from z = 0.
    int32_t plane_about_x(double angle) {
        // The planes made here share the x axis, and two of them cross at the difference of their
        // angles. With 0 and 5 degrees they meet along x at 5 degrees.
        return append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, std::cos(angle), std::sin(angle)});
    }
    // Takes a row of the vertex table, not a gco id, and looks up the vertex that the row names.
    gco_vertex* vertex_of_row(int32_t r) { return object<gco_vertex>(block_, tables_.vertices[r].vertex); }
    // The square's tables and the row of its AB edge.
    int32_t square_ab_row() {
        square_ = append_psurface_square(&block_);
        // A function that returns a value cannot use ASSERT, so failures are recorded and -1 is
        // returned instead. Callers have to check for a negative row before they index the edge
        // table.
        EXPECT_GE(build_gap_tables(&block_, square_.solid, &tables_), -2);
        for (int32_t r = 0; r < tables_.edge_count; ++r)
            if (tables_.edges[r].edge == square_.edges[0]) return r;
        ADD_FAILURE() << "no row for AB";
        return -1;
    }

    double saved_units_ = 1.0;
    int32_t saved_info_ = 0, saved_debug_ = 0;
    gco_block block_{};
    gap_tables tables_{};
    TestSolid square_;
    std::vector<gco_string*> strings_;
    TestProgressFile progress_;
};

// Both feet are taken from the corner's first position. For A that gives ((0.25 + 0.2) / 2, (0.1 +
// 0.05) / 2) = (0.225, 0.075); projecting onto one target and then the other would end at (0.2,
// 0.1). The midpoint stands in for the meeting line of the two neighbours, which is poorly defined
// at so small an angle.
TEST_F(PsurfCorners, ACornerBetweenSidesWhoseNeighboursCrossAtFiveDegreesTakesTheMidpointOfItsFeet) {
    const int32_t flat = plane_about_x(0), tilted = plane_about_x(5 * kPi / 180);
    // Side 1's target is the line x = 0.2 and side 3's is y = 0.1. Sides 2 and 4 are not fixed, so
    // their entries stay null.
    void* targets[4] = {line({0.2, -1, 0}, {0.2, 1, 0}), nullptr, line({-1, 0.1, 0}, {1, 0.1, 0}), nullptr};
    const int32_t fixed[4] = {1, 0, 1, 0}, types[4] = {GCO_STRING, 0, GCO_STRING, 0};
    const int32_t neighbours[4] = {tilted, 0, flat, 0};
    double corners[12] = {0.25, 0.05, 0, 0.9, 0.05, 0, 0.25, 0.8, 0, 0.9, 0.8, 0};
    trace_on("corner5_");
    ASSERT_EQ(fix_psurf_corner_constraints(block_.gco_data, fixed, targets, types, neighbours, corners, 0.001), 0);
    // A: the feet (0.25, 0.1) on side 3's target and (0.2, 0.05) on side 1's.
    EXPECT_NEAR(corners[0], 0.225, 1e-12);
    EXPECT_NEAR(corners[1], 0.075, 1e-12);
    EXPECT_NEAR(corners[2], 0.0, 1e-12);
    // B has only side 3 fixed, C only side 1, D none.
    EXPECT_NEAR(corners[3], 0.9, 1e-12);
    EXPECT_NEAR(corners[4], 0.1, 1e-12);
    EXPECT_NEAR(corners[6], 0.2, 1e-12);
    EXPECT_NEAR(corners[7], 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(corners[9], 0.9);
    EXPECT_DOUBLE_EQ(corners[10], 0.8);
    EXPECT_NE(progress_.written().find("Parallel constraint surfs corner intersection calc"), std::string::npos);
}

// The targets and corners are those of the five-degree test, and only the angle differs. At 60
// degrees the meeting line is well defined and wins over the targets: A ends at y = 0, although
// side 3's target lies at y = 0.1.
TEST_F(PsurfCorners, ACornerBetweenSidesWhoseNeighboursCrossSteeplyGoesOntoTheirMeetingLine) {
    const int32_t flat = plane_about_x(0), steep = plane_about_x(60 * kPi / 180);
    void* targets[4] = {line({0.2, -1, 0}, {0.2, 1, 0}), nullptr, line({-1, 0.1, 0}, {1, 0.1, 0}), nullptr};
    const int32_t fixed[4] = {1, 0, 1, 0}, types[4] = {GCO_STRING, 0, GCO_STRING, 0};
    const int32_t neighbours[4] = {steep, 0, flat, 0};
    double corners[12] = {0.25, 0.05, 0, 0.9, 0.05, 0, 0.25, 0.8, 0, 0.9, 0.8, 0};
    ASSERT_EQ(fix_psurf_corner_constraints(block_.gco_data, fixed, targets, types, neighbours, corners, 0.001), 0);
    // The planes meet along the x axis.
    EXPECT_NEAR(corners[1], 0.0, 1e-6);
    EXPECT_NEAR(corners[2], 0.0, 1e-6);
    // The x position is only bounded, since a point may slide along the meeting line while it is
    // brought onto both planes.
    EXPECT_GT(corners[0], 0.1);
    EXPECT_LT(corners[0], 0.3);
}

// The target runs from x = 0 to x = 1, so the feet lie at parameters -0.06 and 1.04. The first is
// too far out and leaves A as it was. The second is used as it stands, on the line's extension: B
// keeps x = 1.04 and is not pulled back to the end at 1.
TEST_F(PsurfCorners, APcurveFootSixPercentBeyondItsEndIsNotUsedAndOneFourPercentBeyondIs) {
    const int32_t flat = plane_about_x(0);
    const double pts[8] = {0, 0.1, 0, 1, 1, 0.1, 0, 1};
    gco_pcurve* target = create_pcurve(700, 1, 2, pts);
    ASSERT_NE(target, nullptr);
    void* targets[4] = {nullptr, nullptr, target, nullptr};
    const int32_t fixed[4] = {0, 0, 1, 0}, types[4] = {0, 0, GCO_PCURVE, 0};
    const int32_t neighbours[4] = {0, 0, flat, 0};
    double corners[12] = {-0.06, 0.05, 0, 1.04, 0.05, 0, 0, 0.8, 0, 1, 0.8, 0};
    ASSERT_EQ(fix_psurf_corner_constraints(block_.gco_data, fixed, targets, types, neighbours, corners, 0.001), 0);
    EXPECT_DOUBLE_EQ(corners[0], -0.06);
    EXPECT_DOUBLE_EQ(corners[1], 0.05);
    EXPECT_NEAR(corners[3], 1.04, 1e-9);
    EXPECT_NEAR(corners[4], 0.1, 1e-9);
    // This target is not one of the fixture's lines, so the test frees it itself.
    free_pcurve(&target);
}

// The pointer does lead to a line, but the type given with it says psurface. The type decides, so
// the call fails and A keeps its y of 0.05.
TEST_F(PsurfCorners, AFixedSideWithATargetOfAnotherKindStopsTheCornersAtOnce) {
    const int32_t flat = plane_about_x(0);
    void* targets[4] = {nullptr, nullptr, line({-1, 0.1, 0}, {1, 0.1, 0}), nullptr};
    int32_t fixed[4] = {0, 0, 1, 0}, types[4] = {0, 0, GCO_PSURFACE, 0};
    const int32_t neighbours[4] = {0, 0, flat, 0};
    double corners[12] = {0.25, 0.05, 0, 0.9, 0.05, 0, 0.25, 0.8, 0, 0.9, 0.8, 0};
    EXPECT_EQ(fix_psurf_corner_constraints(block_.gco_data, fixed, targets, types, neighbours, corners, 0.001), -1);
    EXPECT_DOUBLE_EQ(corners[1], 0.05);
}

// The distance is the one from the corner to its foot: A goes from y = 0.05 to 0.1, which is
// traced as 0.050000. A long move is only reported, and the call still succeeds.
TEST_F(PsurfCorners, AFootFartherThanFiveThousandthsIsTracedWithItsCornerAndSide) {
    const int32_t flat = plane_about_x(0);
    void* targets[4] = {nullptr, nullptr, line({-1, 0.1, 0}, {1, 0.1, 0}), nullptr};
    const int32_t fixed[4] = {0, 0, 1, 0}, types[4] = {0, 0, GCO_STRING, 0};
    const int32_t neighbours[4] = {0, 0, flat, 0};
    double corners[12] = {0.25, 0.05, 0, 0.9, 0.098, 0, 0.25, 0.8, 0, 0.9, 0.8, 0};
    trace_on("corner_far_");
    ASSERT_EQ(fix_psurf_corner_constraints(block_.gco_data, fixed, targets, types, neighbours, corners, 0.001), 0);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Unfixed corner - in psurf corner fix point 02 dist 0.050000"), std::string::npos);
    // B lies 0.002 from the target: no trace for it.
    EXPECT_EQ(log.find("point 20"), std::string::npos);
}

// P is both input and output, so a refusal must leave it as it came. At five degrees the call
// gives up, the same angle at which the corner test above settles for the midpoint. At 60 degrees
// P goes to the x axis, the line that both planes share.
TEST_F(PsurfCorners, TheSurfacePairIntersectionRefusesSurfacesCrossingAtFiveDegreesAndKeepsThePoint) {
    const int32_t flat = plane_about_x(0), tilted = plane_about_x(5 * kPi / 180), steep = plane_about_x(kPi / 3);
    double P[3] = {0.3, 0.2, 0.01};
    EXPECT_EQ(point_to_surface_pair_intersection(block_.gco_data, flat, tilted, 1e-4, P), -1);
    EXPECT_DOUBLE_EQ(P[0], 0.3);
    EXPECT_DOUBLE_EQ(P[1], 0.2);
    EXPECT_DOUBLE_EQ(P[2], 0.01);
    ASSERT_EQ(point_to_surface_pair_intersection(block_.gco_data, flat, steep, 1e-4, P), 0);
    EXPECT_NEAR(P[1], 0.0, 1e-4);
    EXPECT_NEAR(P[2], 0.0, 1e-4);
}

// A result of 0 means near an end and -1 means not near. For this arc, which runs from 0 to 2, the
// margin lies between 0.19 and 0.21 and applies at both ends. For a line it is far smaller,
// between 0.0009 and 0.002.
TEST_F(PsurfCorners, ParametersNearTheEndsOfTheirCurves) {
    gco_conic* arc = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, 2.0);
    EXPECT_EQ(param_near_curve_end(arc, GCO_CONIC, nullptr, 0.19), 0);
    EXPECT_EQ(param_near_curve_end(arc, GCO_CONIC, nullptr, 1.81), 0);
    EXPECT_EQ(param_near_curve_end(arc, GCO_CONIC, nullptr, 0.21), -1);
    free_conic(&arc);
    gco_string* s = line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(param_near_curve_end(s, GCO_STRING, nullptr, 0.0009), 0);
    EXPECT_EQ(param_near_curve_end(s, GCO_STRING, nullptr, 0.9995), 0);
    EXPECT_EQ(param_near_curve_end(s, GCO_STRING, nullptr, 0.002), -1);
    // The curve is null, so the answer has to come from the type alone: a type that is no such
    // curve counts as near an end.
    EXPECT_EQ(param_near_curve_end(nullptr, GCO_PSURFACE, nullptr, 0.5), 0);
}

// Both vertices start with ctype 0, so nothing holds them and they may go straight to their feet
// on the target. Afterwards ctype is 1, set_curve names the edge's own curve and set_end keeps the
// parameter on the target.
TEST_F(PsurfCorners, AFreeVertexFiveHundredthsFromTheTargetMovesOntoIt) {
    const int32_t r = square_ab_row();
    ASSERT_GE(r, 0);
    const int32_t wall = append_gap_plane(&block_, {0, 0.05, 0}, {1, 0, 0}, {0, 0, 1});
    void* target = line({-1, 0.05, 0}, {2, 0.05, 0});
    int32_t type = GCO_STRING;
    const edge_gap_row row = tables_.edges[r];
    ASSERT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, row, tables_.vertices, tables_.vertex_count, &target,
                                                &type, wall, 0.001),
              0);
    const int32_t curve = object<gco_edge>(block_, row.edge)->curvid;
    for (const int32_t vr : {row.start_vertex_row, row.end_vertex_row}) {
        EXPECT_NEAR(vertex_of_row(vr)->org[1], 0.05, 1e-12);
        EXPECT_NEAR(vertex_of_row(vr)->org[2], 0.0, 1e-12);
        EXPECT_EQ(tables_.vertices[vr].ctype, 1);
        EXPECT_EQ(tables_.vertices[vr].set_curve, curve);
    }
    // The parameter on the target: A at x = 0 is a third of the way along.
    const double a = tables_.vertices[row.start_vertex_row].set_end;
    const double b = tables_.vertices[row.end_vertex_row].set_end;
    EXPECT_NEAR(std::fmin(a, b), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(std::fmax(a, b), 2.0 / 3.0, 1e-9);
    // The target and its type are passed by address, so the call could exchange them. Here it has
    // to leave the caller's line in place.
    EXPECT_EQ(target, strings_.back());
    EXPECT_EQ(type, GCO_STRING);
}

// The set-up is that of the previous test with 0.2 in place of 0.05. The move is now too long, so
// neither vertex is moved nor marked as held, and the call reports failure.
TEST_F(PsurfCorners, AFreeVertexTwoTenthsFromTheTargetStopsTheEdgeWithItsOffSurfaceFlag) {
    const int32_t r = square_ab_row();
    ASSERT_GE(r, 0);
    const int32_t wall = append_gap_plane(&block_, {0, 0.2, 0}, {1, 0, 0}, {0, 0, 1});
    void* target = line({-1, 0.2, 0}, {2, 0.2, 0});
    int32_t type = GCO_STRING;
    const edge_gap_row row = tables_.edges[r];
    EXPECT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, row, tables_.vertices, tables_.vertex_count, &target,
                                                &type, wall, 0.001),
              -1);
    for (const int32_t vr : {row.start_vertex_row, row.end_vertex_row}) {
        EXPECT_DOUBLE_EQ(vertex_of_row(vr)->org[1], 0.0);
        EXPECT_EQ(tables_.vertices[vr].ctype, 0);
    }
}

// A must not leave the curve that already holds it, so it slides along CA, which runs in y, until
// it meets the wall at y = 0.05. Raising the target by 0.001 in z tells the two results apart: the
// plain foot would have z = 0.001, the slide keeps z = 0.
TEST_F(PsurfCorners, AVertexHeldByACurveCrossingTheNeighbourSteeplyMovesAlongItOntoTheSurface) {
    const int32_t r = square_ab_row();
    ASSERT_GE(r, 0);
    const int32_t wall = append_gap_plane(&block_, {0, 0.05, 0}, {1, 0, 0}, {0, 0, 1});
    void* target = line({-1, 0.05, 0.001}, {2, 0.05, 0.001});
    int32_t type = GCO_STRING;
    const edge_gap_row row = tables_.edges[r];
    // A is held by the curve of CA, which runs across the wall at right angles.
    const int32_t a_row = row.start_vertex_row;
    const int32_t ca_curve = object<gco_edge>(block_, square_.edges[3])->curvid;
    tables_.vertices[a_row].ctype = 1;
    tables_.vertices[a_row].set_curve = ca_curve;
    tables_.vertices[a_row].set_end = 1;
    ASSERT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, row, tables_.vertices, tables_.vertex_count, &target,
                                                &type, wall, 0.001),
              0);
    const gco_vertex* A = vertex_of_row(a_row);
    EXPECT_NEAR(A->org[0], 0.0, 1e-12);
    EXPECT_NEAR(A->org[1], 0.05, 1e-9);
    EXPECT_NEAR(A->org[2], 0.0, 1e-12);   // still on CA, not on the raised target
    // A ctype of 3 means held by two curves. The first holder stays in set_curve, and the curve of
    // the edge now treated goes into set_curve2.
    EXPECT_EQ(tables_.vertices[a_row].ctype, 3);
    EXPECT_EQ(tables_.vertices[a_row].set_curve, ca_curve);
    EXPECT_EQ(tables_.vertices[a_row].set_curve2, object<gco_edge>(block_, row.edge)->curvid);
}

// A lies on the target from the start, so no move is needed and only the bookkeeping changes. The
// second parameter is A's place on the target, (0 + 1) / 3 = 1/3, and it goes into set_end2
// because the first slot belongs to CA.
TEST_F(PsurfCorners, AVertexOnTheTargetAlreadyHeldByAnotherCurveIsHeldByBoth) {
    const int32_t r = square_ab_row();
    ASSERT_GE(r, 0);
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    void* target = line({-1, 0, 0}, {2, 0, 0});
    int32_t type = GCO_STRING;
    const edge_gap_row row = tables_.edges[r];
    tables_.vertices[row.start_vertex_row].ctype = 1;
    tables_.vertices[row.start_vertex_row].set_curve = object<gco_edge>(block_, square_.edges[3])->curvid;
    ASSERT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, row, tables_.vertices, tables_.vertex_count, &target,
                                                &type, wall, 0.001),
              0);
    EXPECT_EQ(tables_.vertices[row.start_vertex_row].ctype, 3);
    EXPECT_NEAR(tables_.vertices[row.start_vertex_row].set_end2, 1.0 / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(vertex_of_row(row.start_vertex_row)->org[0], 0.0);
}

// The holding curve runs parallel to the target, so sliding along it would never bring A there. A
// already lies on the neighbour, and its foot is at the target's start, only 0.002 away, so it
// stays where it is and is recorded as held by both.
TEST_F(PsurfCorners, AVertexOnTheNeighbourHeldByACurveAlongTheTargetNearItsEndKeepsItsPlace) {
    const int32_t r = square_ab_row();
    ASSERT_GE(r, 0);
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // A is held by a curve running along x into it, the target runs beside
    // that curve 0.002 away and starts at A's side.
    const int32_t along = append_gap_line(&block_, {-1, 0, 0}, {0, 0, 0});
    void* target = line({0, 0.002, 0}, {1, 0.002, 0});
    int32_t type = GCO_STRING;
    const edge_gap_row row = tables_.edges[r];
    // A reference, so the checks below read what the call has written into the table.
    vertex_gap_row& a = tables_.vertices[row.start_vertex_row];
    a.ctype = 1;
    a.set_curve = along;
    ASSERT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, row, tables_.vertices, tables_.vertex_count, &target,
                                                &type, floor, 0.001),
              0);
    const gco_vertex* A = vertex_of_row(row.start_vertex_row);
    EXPECT_NEAR(A->org[0], 0.0, 1e-12);
    EXPECT_NEAR(A->org[1], 0.0, 1e-12);
    EXPECT_EQ(a.ctype, 3);
    EXPECT_EQ(a.set_curve, along);
    EXPECT_EQ(a.set_curve2, object<gco_edge>(block_, row.edge)->curvid);
    // A's foot on the target is the point (0, 0.002, 0), the target's start, hence parameter 0.
    EXPECT_NEAR(a.set_end2, 0.0, 1e-12);
    // B was free and moved onto the target.
    EXPECT_NEAR(vertex_of_row(row.end_vertex_row)->org[1], 0.002, 1e-12);
}

// The curves are those of the previous test, but the neighbour lies 0.5 above A. Staying put would
// leave A off the surface and sliding cannot help, so the call fails. The start vertex is handled
// first, which is why B is never reached and keeps its ctype of 0.
TEST_F(PsurfCorners, AVertexOffTheNeighbourHeldByACurveAlongTheTargetStopsThePlacement) {
    const int32_t r = square_ab_row();
    ASSERT_GE(r, 0);
    const int32_t above = append_gap_plane(&block_, {0, 0, 0.5}, {1, 0, 0}, {0, 1, 0});
    const int32_t along = append_gap_line(&block_, {-1, 0, 0}, {0, 0, 0});
    void* target = line({0, 0.002, 0}, {1, 0.002, 0});
    int32_t type = GCO_STRING;
    const edge_gap_row row = tables_.edges[r];
    tables_.vertices[row.start_vertex_row].ctype = 1;
    tables_.vertices[row.start_vertex_row].set_curve = along;
    trace_on("corner_poor_");
    EXPECT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, row, tables_.vertices, tables_.vertex_count, &target,
                                                &type, above, 0.001),
              -1);
    EXPECT_EQ(tables_.vertices[row.start_vertex_row].ctype, 1);
    EXPECT_EQ(tables_.vertices[row.end_vertex_row].ctype, 0);   // left unhandled
    EXPECT_DOUBLE_EQ(vertex_of_row(row.end_vertex_row)->org[1], 0.0);
    EXPECT_NE(progress_.written().find("poor solution"), std::string::npos);
}

// vertex_count is one past the last row and -1 lies before the first, so neither end of the edge
// can be looked up. The last call has a valid row but a null target, and is refused as well.
TEST_F(PsurfCorners, ARowWhoseVertexRowsDoNotExistIsRefused) {
    const int32_t r = square_ab_row();
    ASSERT_GE(r, 0);
    void* target = line({-1, 0, 0}, {2, 0, 0});
    int32_t type = GCO_STRING;
    edge_gap_row row = tables_.edges[r];
    row.end_vertex_row = tables_.vertex_count;
    row.start_vertex_row = -1;
    EXPECT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, row, tables_.vertices, tables_.vertex_count, &target,
                                                &type, square_.surfaces[0], 0.001),
              -1);
    void* none = nullptr;
    EXPECT_EQ(fix_psurf_edge_vertex_constraints(block_.gco_data, tables_.edges[r], tables_.vertices,
                                                tables_.vertex_count, &none, &type, square_.surfaces[0], 0.001),
              -1);
}

}  // namespace psurface_corner_constraints_tests
