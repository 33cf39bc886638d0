// A psurface bent onto the targets of its sides: the corner blend of the
// control net and the edge curve replaced by its target.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "repair/fixups/psurface_side_fix.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"
#include "support/psurface_fix_solids.h"

namespace psurface_side_fix_tests {

constexpr double kTwoPi = 6.283185307179586;

// Each test puts a solid or a bare net into block_, and the edge tests then build tables_ from
// that solid. Rows refer to block slots by number, so build_gap_tables has to run before
// row_of_edge or vertex_of_row is used. The blend tests work on the net alone and leave tables_
// zeroed.
class PsurfSideFix : public ::testing::Test {
protected:
    void SetUp() override {
        // run_options is global to the test program, so the old units are kept here and put back
        // in TearDown; otherwise 1.0 would leak into whichever test runs next.
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        // The targets belong to the fixture, since the fix places a copy in the block. Freeing
        // them here also covers a test that stops early at a failed ASSERT.
        for (gco_string*& s : strings_)
            if (s) free_string(&s);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    gco_string* line(const CPoint& a, const CPoint& b) {
        strings_.push_back(make_line_string(a, b));
        return strings_.back();
    }
    gco_vertex* vertex_of_row(int32_t r) { return object<gco_vertex>(block_, tables_.vertices[r].vertex); }
    // Finds the gap row of an edge by linear search over its block slot; -1 means the edge has no
    // row, so callers check the result before indexing tables_.edges with it.
    int32_t row_of_edge(int32_t edge) {
        for (int32_t r = 0; r < tables_.edge_count; ++r)
            if (tables_.edges[r].edge == edge) return r;
        return -1;
    }
    // A psurface of degree 1 in both directions through the points, row after row.
    int32_t net(int ncols, int nrows, const std::vector<GapPoint>& points) {
        // Points run along a row first: in a net of 3 columns, point 4 of the list is column 1 of
        // row 1.
        return append_gap_psurface(&block_, 1, 1, ncols, nrows, points);
    }
    gco_psurface* psurface(int32_t id) { return object<gco_psurface>(block_, id); }

    double saved_units_ = 1.0;
    gco_block block_{};
    gap_tables tables_{};
    std::vector<gco_string*> strings_;
};

TEST_F(PsurfSideFix, AnEdgeVertexTwoHundredthsFromTheTargetFailsBeforeTheCurveIsTouched) {
    const TestSolid sq = append_psurface_square(&block_);
    // A result of -1 or -2 is accepted as well as success; only lower codes stop the test.
    ASSERT_GE(build_gap_tables(&block_, sq.solid, &tables_), -2);
    const int32_t r = row_of_edge(sq.edges[0]);
    ASSERT_GE(r, 0);
    const int32_t curve = object<gco_edge>(block_, sq.edges[0])->curvid;
    // The entity pointer is remembered because a replaced curve shows up as a different pointer in
    // the same slot, even if the new curve had the same shape.
    void* before = block_.gco_data[curve].entity;
    EXPECT_EQ(fix_psurf_edge_curve(block_.gco_data, tables_.edges[r], tables_.vertices, tables_.vertex_count,
                                   line({-1, 0.02, 0}, {2, 0.02, 0}), GCO_STRING, 1),
              -1);
    EXPECT_EQ(block_.gco_data[curve].entity, before);
    EXPECT_EQ(slot_entity_type(block_.gco_data, curve), GCO_STRING);
    EXPECT_DOUBLE_EQ(vertex_of_row(tables_.edges[r].start_vertex_row)->org[1], 0.0);
    // Held by the edge's curve, the start vertex would go onto the target;
    // the end vertex's distance fails the fix first, with neither moved.
    vertex_gap_row& start = tables_.vertices[tables_.edges[r].start_vertex_row];
    // ctype 1 together with set_curve marks the vertex as held by this curve. set_end starts at 0
    // so that a move would be visible: the vertex at x = 0 on a target running from -1 to 2 would
    // get 1/3.
    start.ctype = 1;
    start.set_curve = curve;
    start.set_end = 0;
    EXPECT_EQ(fix_psurf_edge_curve(block_.gco_data, tables_.edges[r], tables_.vertices, tables_.vertex_count,
                                   line({-1, 0.02, 0}, {2, 0.02, 0}), GCO_STRING, 1),
              -1);
    EXPECT_DOUBLE_EQ(vertex_of_row(tables_.edges[r].start_vertex_row)->org[1], 0.0);
    EXPECT_DOUBLE_EQ(start.set_end, 0.0);
    EXPECT_EQ(block_.gco_data[curve].entity, before);
    // The hold is released so that the last call differs from the first one only in the distance,
    // 0.008 against 0.02. The accepted limit therefore lies between these two.
    start.ctype = 0;
    // At 0.008 the curve is replaced.
    EXPECT_EQ(fix_psurf_edge_curve(block_.gco_data, tables_.edges[r], tables_.vertices, tables_.vertex_count,
                                   line({-1, 0.008, 0}, {2, 0.008, 0}), GCO_STRING, 1),
              0);
    EXPECT_NE(block_.gco_data[curve].entity, before);
}

TEST_F(PsurfSideFix, VerticesHeldByTheEdgeCurveMoveOntoTheTargetAndTrimItsCopy) {
    const TestSolid sq = append_psurface_square(&block_);
    ASSERT_GE(build_gap_tables(&block_, sq.solid, &tables_), -2);
    const int32_t r = row_of_edge(sq.edges[0]);
    ASSERT_GE(r, 0);
    // The row is copied, so the later checks use the vertex rows as they were before the fix.
    const edge_gap_row row = tables_.edges[r];
    const int32_t curve = object<gco_edge>(block_, sq.edges[0])->curvid;
    for (const int32_t vr : {row.start_vertex_row, row.end_vertex_row}) {
        tables_.vertices[vr].ctype = 1;
        tables_.vertices[vr].set_curve = curve;
    }
    gco_string* target = line({-1, 0.005, 0}, {2, 0.005, 0});
    ASSERT_EQ(fix_psurf_edge_curve(block_.gco_data, row, tables_.vertices, tables_.vertex_count, target, GCO_STRING,
                                   1),
              0);
    EXPECT_NEAR(vertex_of_row(row.start_vertex_row)->org[1], 0.005, 1e-12);
    // set_end becomes the vertex's parameter on the target. The line runs from x = -1 to x = 2, a
    // length of 3, so the vertex at x = 0 lies 1/3 along it and the one at x = 1 lies 2/3 along.
    EXPECT_NEAR(tables_.vertices[row.start_vertex_row].set_end, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(tables_.vertices[row.end_vertex_row].set_end, 2.0 / 3.0, 1e-12);
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_STRING);
    EXPECT_NE(block_.gco_data[curve].entity, static_cast<void*>(target));   // a copy, the target stays the caller's
    // Six numbers, the start point followed by the end point: ends[1] is the start's y and ends[3]
    // the end's x. The copy is cut back from -1..2 to the edge's own 0..1.
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, curve, ends), 0);
    EXPECT_NEAR(ends[0], 0.0, 1e-12);
    EXPECT_NEAR(ends[1], 0.005, 1e-12);
    EXPECT_NEAR(ends[3], 1.0, 1e-12);
    EXPECT_NEAR(ends[4], 0.005, 1e-12);
}

TEST_F(PsurfSideFix, ANegativeDirectionSignReversesTheNewCurve) {
    const TestSolid sq = append_psurface_square(&block_);
    ASSERT_GE(build_gap_tables(&block_, sq.solid, &tables_), -2);
    const int32_t r = row_of_edge(sq.edges[0]);
    ASSERT_GE(r, 0);
    const int32_t curve = object<gco_edge>(block_, sq.edges[0])->curvid;
    // The target runs from x = 2 down to x = -1, against the edge. With the sign -1 the placed
    // curve still has to start at the edge's first vertex, x = 0.
    ASSERT_EQ(fix_psurf_edge_curve(block_.gco_data, tables_.edges[r], tables_.vertices, tables_.vertex_count,
                                   line({2, 0, 0}, {-1, 0, 0}), GCO_STRING, -1),
              0);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, curve, ends), 0);
    EXPECT_NEAR(ends[0], 0.0, 1e-12);   // from A
    EXPECT_NEAR(ends[3], 1.0, 1e-12);   // to B
}

TEST_F(PsurfSideFix, AClosedEdgeOnACircleWithAPositiveSignSpansAFullTurnFromItsVertex) {
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t circle = append_gap_arc(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, kTwoPi);
    // The single vertex sits at angle 1 radian, away from the circle's own start at angle 0, so a
    // curve that merely kept the target's range would be told apart.
    const TestSolid s =
        append_gap_solid(&block_, {{std::cos(1.0), std::sin(1.0), 0}}, {{circle, 0, 0}}, {{plane, {1}}}, 27);
    ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
    ASSERT_EQ(tables_.edge_count, 1);
    // Start and end share one vertex row. Both ends therefore project to the same angle, and the
    // range must be widened by a full turn instead of collapsing to nothing.
    ASSERT_EQ(tables_.edges[0].start_vertex_row, tables_.edges[0].end_vertex_row);
    gco_conic* target = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, kTwoPi);
    ASSERT_EQ(fix_psurf_edge_curve(block_.gco_data, tables_.edges[0], tables_.vertices, tables_.vertex_count, target,
                                   GCO_CONIC, 1),
              0);
    const int32_t c = object<gco_edge>(block_, s.edges[0])->curvid;
    ASSERT_EQ(slot_entity_type(block_.gco_data, c), GCO_CONIC);
    const gco_conic* placed = object<gco_conic>(block_, c);
    // The range starts at the vertex's angle and ends at 1 + 2 pi, about 7.283, so the end angle
    // may exceed 2 pi.
    EXPECT_NEAR(placed->start_angle, 1.0, 1e-9);
    EXPECT_NEAR(placed->end_angle, 1.0 + kTwoPi, 1e-9);
    free_conic(&target);
}

TEST_F(PsurfSideFix, ATargetOfAnotherKindIsRefusedWithTheCurveKept) {
    const TestSolid sq = append_psurface_square(&block_);
    ASSERT_GE(build_gap_tables(&block_, sq.solid, &tables_), -2);
    const int32_t r = row_of_edge(sq.edges[0]);
    const int32_t curve = object<gco_edge>(block_, sq.edges[0])->curvid;
    void* before = block_.gco_data[curve].entity;
    // The surface's own psurface is passed as the target: a valid object, but not a curve, so the
    // refusal comes from its kind alone.
    EXPECT_EQ(fix_psurf_edge_curve(block_.gco_data, tables_.edges[r], tables_.vertices, tables_.vertex_count,
                                   psurface(sq.surfaces[0]), GCO_PSURFACE, 1),
              -1);
    EXPECT_EQ(block_.gco_data[curve].entity, before);
}

TEST_F(PsurfSideFix, TheBlendOfTwoCornerMovesFadesTowardsTheLastRow) {
    const int32_t id = net(3, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0},
                                  {1, 2, 0}, {2, 2, 0}});
    gco_psurface* s = psurface(id);
    // Corners come as four xyz triples: first row's first and last point, then last row's first
    // and last. Here the first two rise by 0.1 and the others stay, which gives z = 0.1, 0.05 and
    // 0 for rows 0, 1 and 2.
    const double corners[12] = {0, 0, 0.1, 2, 0, 0.1, 0, 2, 0, 2, 2, 0};
    const int32_t flags[4] = {1, 1, 1, 1};
    blend_psurf_corner_moves(s, corners, flags);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double* P = s->rows[r] + 4 * c;
            EXPECT_NEAR(P[2], 0.1 * (1 - 0.5 * r), 1e-12) << r << " " << c;
            EXPECT_NEAR(P[0], c, 1e-12);
            EXPECT_NEAR(P[1], r, 1e-12);
            EXPECT_DOUBLE_EQ(P[3], 1.0);
        }
}

TEST_F(PsurfSideFix, TheBlendPutsEveryCornerControlPointOnItsNewCornerOverAnUnevenNet) {
    const int32_t id = net(3, 3, {{0, 0, 0}, {0.2, 0, 0}, {2, 0, 0}, {0, 0.7, 0.1}, {1.3, 1, 0}, {2, 1.2, 0},
                                  {0, 2, 0}, {1.8, 2, 0.3}, {2, 2, 0}});
    gco_psurface* s = psurface(id);
    const double corners[12] = {0.1, -0.1, 0.2, 2.05, 0, -0.1, 0, 2.1, 0.05, 2.2, 1.9, 0.4};
    const int32_t flags[4] = {1, 1, 1, 1};
    blend_psurf_corner_moves(s, corners, flags);
    // A control point takes four doubles, xyz and weight, so + 8 reaches column 2, the last of
    // three.
    const double* got[4] = {s->rows[0], s->rows[0] + 8, s->rows[2], s->rows[2] + 8};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[k][j], corners[3 * k + j], 1e-12) << k;
}

TEST_F(PsurfSideFix, ADegenerateFirstRowTakesTheChordParametersOfTheLastRow) {
    // Row 0 collapsed to one point; the last row spaced 0, 0.5, 2 of 2.
    const int32_t id = net(3, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0},
                                  {0.5, 2, 0}, {2, 2, 0}});
    gco_psurface* s = psurface(id);
    const double corners[12] = {0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 2, 1};   // only D rises by 1
    const int32_t flags[4] = {1, 1, 1, 1};
    blend_psurf_corner_moves(s, corners, flags);
    // Column 1 of the middle row: u = 0.25 from the last row whatever v is
    // (the first row's parameters fall back to the last row's); v blends the
    // first column's 0.5 and the last column's chord parameter.
    const double u = 0.25, last = std::sqrt(5.0) / (std::sqrt(5.0) + 1.0);
    const double v = (1 - u) * 0.5 + u * last;
    EXPECT_NEAR(s->rows[1][4 + 2], u * v, 1e-12);
    // On the last row v is 1, so D's rise of 1 is scaled by u alone: 0.25.
    EXPECT_NEAR(s->rows[2][4 + 2], u, 1e-12);
}

TEST_F(PsurfSideFix, ASideFixOnASetWhoseSurfaceIsNoPsurfaceIsRefused) {
    const TestSolid s = append_test_cube(&block_);
    ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
    std::vector<int32_t> surfaces;
    // Surfaces are collected in face row order, so set f describes the surface of face row f.
    for (int32_t f = 0; f < tables_.face_count; ++f)
        surfaces.push_back(object<gco_face>(block_, tables_.faces[f].face)->surfid);
    surface_constraint_set* sets = create_constraint_sets(tables_.face_count, surfaces.data());
    ASSERT_NE(sets, nullptr);
    const solver_context ctx = make_solver_context(&block_, &tables_, sets);
    psurface_side sides[4];
    EXPECT_EQ(fix_psurf_sides(ctx, 0, sides, 0.001), -1);
    // The index one past the last set is refused too, with the same -1.
    EXPECT_EQ(fix_psurf_sides(ctx, tables_.face_count, sides, 0.001), -1);
    // The sets are not part of the fixture, so the test frees them itself, passing the count they
    // were created with.
    free_constraint_sets(sets, tables_.face_count);
}

}  // namespace psurface_side_fix_tests
