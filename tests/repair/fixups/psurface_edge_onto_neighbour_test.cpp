// The refit of an edge on a psurface side onto the neighbour surface, with
// the psurface degree raising and knot insertion it uses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_eval.h"
#include "repair/fixups/psurface_edge_onto_neighbour.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace psurface_edge_onto_neighbour_tests {

// Surface points at a 10 x 10 grid of normalised parameters.
std::vector<double> grid(gco_block& block, int32_t id) {
    // The second parameter runs fastest and i / 9 reaches both 0 and 1, so the samples include all
    // four sides. The result holds 300 numbers, x, y, z for each of 100 points, and two grids
    // compare entry by entry only because the order is fixed.
    std::vector<double> out;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const double uv[2] = {i / 9.0, j / 9.0};
            double P[3] = {0, 0, 0};
            EXPECT_EQ(eval_gco_surface(block.gco_data, id, 1, uv, P), 0);
            out.insert(out.end(), P, P + 3);
        }
    return out;
}

// The size check has to be an ASSERT: it leaves the helper before the loop could index past the
// end of a shorter b. The tolerance grows with the model, so a size of 2.5 allows 2.5e-12.
void expect_same(const std::vector<double>& a, const std::vector<double>& b, double size) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-12 * size) << i;
}

TEST(PsurfaceDegree, ABilinearPatchIsRaisedInOneDirectionOnly) {
    gco_block block = make_test_block(8);
    // Points are given row by row with u running fastest. The four heights 0, 1, 0.5, 0 make a
    // twisted patch, not a plane, so a wrong raise would show in the samples.
    const int32_t id = append_gap_psurface(&block, 1, 1, 2, 2, {{0, 0, 0}, {2, 0, 1}, {0, 1, 0.5}, {2, 1.5, 0}});
    const std::vector<double> before = grid(block, id);
    auto* s = object<gco_psurface>(block, id);
    // Direction 1 is u, and the third argument is the number of degrees to add: 1 + 2 = 3, which
    // needs four columns. The pointer is passed by value and stays in use afterwards, unlike in
    // the knot insertion below.
    ASSERT_EQ(elevate_psurface_degree(s, 1, 2), 0);
    EXPECT_EQ(s->udegree, 3);
    EXPECT_EQ(s->vdegree, 1);
    EXPECT_EQ(s->ncols, 4);
    EXPECT_EQ(s->nrows, 2);
    EXPECT_EQ(s->type, 'n');
    expect_same(grid(block, id), before, 2.5);
    // Direction 2 is v: degree 1 + 1 = 2 with three rows. The samples are compared with those
    // taken before the first raise, so the errors of both steps count together.
    ASSERT_EQ(elevate_psurface_degree(s, 2, 1), 0);
    EXPECT_EQ(s->udegree, 3);
    EXPECT_EQ(s->vdegree, 2);
    EXPECT_EQ(s->nrows, 3);
    expect_same(grid(block, id), before, 2.5);
    // Raising by nothing is refused, not accepted as a step without effect.
    EXPECT_EQ(elevate_psurface_degree(s, 1, 0), -1);
    free_gco_block(&block);
}

TEST(PsurfaceKnots, InsertionKeepsTheSurfaceAndRefusesTooManyCopies) {
    gco_block block = make_test_block(8);
    // Degree 2 with four columns leaves 4 - 2 - 1 = 1 interior knot in u, the one at 1 that the
    // refusals below rely on.
    const int32_t id = append_gap_psurface(&block, 2, 1, 4, 2,
                                           {{0, 0, 0}, {1, 0, 1}, {2, 0, -1}, {3, 0, 0}, {0, 1, 0}, {1, 1, 2},
                                            {2, 1, 0}, {3, 1, 1}});
    const std::vector<double> before = grid(block, id);
    gco_psurface* s = object<gco_psurface>(block, id);
    const double values[2] = {0.5, 1.25};
    const int32_t twice[2] = {2, 1}, thrice[1] = {3};
    // Three copies of 0.5 exceed the degree 2. The pointer goes in by address, so the next line
    // checks that a refusal has not exchanged it.
    EXPECT_EQ(insert_psurface_knots_u(&s, values, thrice, 1), -1);
    EXPECT_EQ(s, object<gco_psurface>(block, id));
    // Outside the knot range (0 to 2), or more copies of one value than the
    // degree once its own are counted: refused, the surface kept.
    const double outside[1] = {2.5}, inner[1] = {1.0};
    const int32_t one[1] = {1}, two[1] = {2};
    EXPECT_EQ(insert_psurface_knots_u(&s, outside, one, 1), -1);
    EXPECT_EQ(insert_psurface_knots_u(&s, inner, two, 1), -1);   // 1 is a knot already
    EXPECT_EQ(s, object<gco_psurface>(block, id));
    EXPECT_EQ(s->ncols, 4);
    ASSERT_EQ(insert_psurface_knots_u(&s, values, twice, 2), 0);
    // The insertion can leave another structure in s. The block's slot has to name it before grid,
    // which reads through the id, is called again.
    block.gco_data[id].entity = s;
    // Four columns plus two copies of 0.5 and one of 1.25 give seven.
    EXPECT_EQ(s->ncols, 7);
    EXPECT_EQ(s->type, 'n');
    expect_same(grid(block, id), before, 3.0);
    const double v = 0.3;
    const int32_t once = 1;
    ASSERT_EQ(insert_psurface_knots_v(&s, &v, &once, 1), 0);
    block.gco_data[id].entity = s;
    EXPECT_EQ(s->nrows, 3);
    expect_same(grid(block, id), before, 3.0);
    free_gco_block(&block);
}

// An edge along side 3 (the first row) of a psurface, shared with a plane:
// the edge, its two vertices and their rows.
class EdgeOntoNeighbour : public ::testing::Test {
protected:
    // run_options is shared by the whole test program, so the units are saved here and put back in
    // TearDown. The plane is z = 0, which lets the tests read a height directly as the distance to
    // the neighbour.
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        plane_ = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        // In a test that never called trace_on the saved values are still 0, so debug and info end
        // at 0.
        run_options.debug = saved_debug_;
        run_options.info = saved_info_;
        run_options.units = saved_units_;
        free_gco_block(&block_);
    }
    // The edge from a to b on the psurface and the plane; the vertices name
    // `surfaces` surfaces (2 or 3) and the corner codes of the psurface.
    void make_edge(const GapPoint& a, const GapPoint& b, int32_t code_a, int32_t code_b, int32_t surfaces = 2) {
        // The test must have set psurface_ before this call; plane_ comes from SetUp.
        const int32_t line = append_gap_line(&block_, a, b);
        solid_ = append_edge_solid(&block_, psurface_, plane_, line);
        for (int e = 0; e < 2; ++e) {
            // The third id is just a number that differs from both surfaces. It counts only when
            // `surfaces` is 3, while the row has three slots either way.
            ids_[e] = {psurface_, plane_, plane_ + 100};
            codes_[e] = {e == 0 ? code_a : code_b, 0, 0};
            rows_[e].vertex = solid_.vertices[e == 0 ? 0 : solid_.vertices.size() - 1];
            rows_[e].surface_count = surfaces;
            rows_[e].slots = 3;
            // The row only points into ids_ and codes_. They are fixture members of fixed size, so
            // the pointers stay valid for as long as the rows are used.
            rows_[e].surfaces = ids_[e].data();
            rows_[e].positions = codes_[e].data();
        }
        edge_row_.edge = solid_.edges[0];
        // These index rows_, not the block: row 0 holds the vertex at a, row 1 the one at b.
        edge_row_.start_vertex_row = 0;
        edge_row_.end_vertex_row = 1;
        edge_row_.surface_a = psurface_;
        edge_row_.surface_b = plane_;
    }
    int fix(double tol) {
        return fix_edge_pspr(block_.gco_data, tol, psurface_, 3, plane_, edge_row_, rows_, 2, 0);
    }
    // Looked up by id on each call, so a test sees the entity that is in the slot now and not one
    // from before the fix.
    gco_psurface* surface() { return object<gco_psurface>(block_, psurface_); }
    gco_vertex* vertex(int e) { return object<gco_vertex>(block_, rows_[e].vertex); }
    GapPoint at(double u, double v) {
        const double uv[2] = {u, v};
        double P[3] = {0, 0, 0};
        EXPECT_EQ(eval_gco_surface(block_.gco_data, psurface_, 1, uv, P), 0);
        return {P[0], P[1], P[2]};
    }
    void trace_on() {
        // The old values must be read before the options are switched on, or TearDown would
        // restore the traced state. Call this before fix, since the trace is what count searches.
        saved_debug_ = run_options.debug;
        saved_info_ = run_options.info;
        run_options.debug = 1;
        run_options.info = 1;
        fix_solid_debug = 1;
        ASSERT_TRUE(progress_.open("pspr_"));
    }
    int count(const std::string& text) const {
        const std::string all = progress_.written();
        int n = 0;
        // The search goes on one character after each hit, so overlapping matches count as well.
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    gco_block block_ = make_test_block(32);
    int32_t plane_ = -1, psurface_ = -1;
    TestSolid solid_;
    std::array<std::array<int32_t, 3>, 2> ids_{}, codes_{};
    vertex_gap_row rows_[2];
    edge_gap_row edge_row_;
    TestProgressFile progress_;
    double saved_units_ = 1.0;
    int saved_debug_ = 0, saved_info_ = 0;
};

TEST_F(EdgeOntoNeighbour, ABilinearSideIsRaisedAndBentIntoThePlane) {
    // The first row starts 0.004 above and ends 0.003 below the plane, both outside the tolerance
    // of 0.001, so the side has to move at each end.
    psurface_ = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0.004}, {2, 0, -0.003}, {0, 1, 0.5}, {2, 1, 0.5}});
    make_edge({0, 0, 0}, {2, 0, 0}, 1, 2);
    const double tol = 1e-3;
    ASSERT_EQ(fix(tol), 0);
    EXPECT_EQ(surface()->udegree, 3);
    EXPECT_EQ(surface()->vdegree, 1);
    EXPECT_EQ(surface()->nrows, 2);
    // The whole side is the edge: no knots at its ends.
    EXPECT_EQ(surface()->ncols, 4);
    for (int i = 0; i <= 20; ++i) EXPECT_NEAR(at(i / 20.0, 0)[2], 0.0, tol) << i;
    // The edge's curve is the new boundary, the vertices lie on it.
    const int32_t curve = object<gco_edge>(block_, edge_row_.edge)->curvid;
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_PCURVE);
    auto* pc = object<gco_pcurve>(block_, curve);
    for (int e = 0; e < 2; ++e) {
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(pcurve_closest_param(pc, vertex(e)->org, foot, &t, &dist), 0);
        EXPECT_LE(dist, tol);
        EXPECT_NEAR(vertex(e)->org[2], 0.0, tol);
    }
    // The corners were pinned to the vertices (moved into the plane below
    // their feet on the side) and stay with them.
    for (int k = 0; k < 3; ++k) {
        // Points are stored relative to the origin, four numbers each with the weight last. The
        // fourth column of the row therefore starts at 4 * 3 = 12.
        EXPECT_NEAR(surface()->rows[0][k] + surface()->origin[k], vertex(0)->org[k], 1e-9);
        EXPECT_NEAR(surface()->rows[0][4 * 3 + k] + surface()->origin[k], vertex(1)->org[k], 1e-9);
    }
    // The feet shift the vertices slightly along the side: its slope is 0.007 / 2 = 0.0035, so a
    // height of 0.004 moves the first one by about 0.000014, well within 0.0001.
    EXPECT_NEAR(vertex(0)->org[0], 0.0, 1e-4);
    EXPECT_NEAR(vertex(1)->org[0], 2.0, 1e-4);
}

TEST_F(EdgeOntoNeighbour, ABicubicSideKeepsItsDegree) {
    std::vector<GapPoint> pts;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pts.push_back({2.0 * c / 3, r / 3.0, r == 0 ? 0.002 * (c % 2) : 0.2 * r});
    // The first row has heights 0, 0.002, 0, 0.002. It is already cubic and the edge covers it
    // from corner to corner, so neither a raise nor new knots are needed.
    psurface_ = append_gap_psurface(&block_, 3, 3, 4, 4, pts);
    make_edge({0, 0, 0}, {2, 0, 0.002}, 1, 2);
    ASSERT_EQ(fix(1e-3), 0);
    EXPECT_EQ(surface()->udegree, 3);
    EXPECT_EQ(surface()->vdegree, 3);
    EXPECT_EQ(surface()->ncols, 4);
    EXPECT_EQ(surface()->nrows, 4);
}

TEST_F(EdgeOntoNeighbour, AnEdgeEndingInsideTheSideAddsThreeKnotsThere) {
    std::vector<GapPoint> pts;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pts.push_back({2.0 * c / 3, r / 3.0, 0.2 * r});
    psurface_ = append_gap_psurface(&block_, 3, 3, 4, 4, pts);
    // The first row is the line x = 2u: the edge ends at u = 0.7.
    make_edge({0, 0, 0}, {1.4, 0, 0}, 1, 0);
    ASSERT_EQ(fix(1e-3), 0);
    const gco_psurface* s = surface();
    // Four columns plus three knots. The end knot 0 is stored three times, so index 3 is the first
    // interior knot. With 0.7, 0.701 and 0.702 in place, the first three columns have no effect
    // beyond u = 0.702, and moving them leaves the rest of the side alone.
    ASSERT_EQ(s->ncols, 7);
    ASSERT_NE(s->uknots, nullptr);
    EXPECT_NEAR(s->uknots[3], 0.7, 1e-9);
    EXPECT_NEAR(s->uknots[4], 0.701, 1e-9);
    EXPECT_NEAR(s->uknots[5], 0.702, 1e-9);
    EXPECT_EQ(s->vdegree, 3);
    EXPECT_EQ(s->nrows, 4);
}

TEST_F(EdgeOntoNeighbour, AVertexLeftOffTheCurveGetsThreePassesAndFails) {
    // A vertex of three surfaces 0.01 above the plane stays where it is, and
    // the side, pulled into the plane, never reaches it.
    psurface_ = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0.004}, {2, 0, 0}, {0, 1, 0.5}, {2, 1, 0.5}});
    // The height 0.01 is ten times the tolerance, and the count of three surfaces is what keeps
    // the vertex from being moved.
    make_edge({0, 0, 0.01}, {2, 0, 0}, 1, 2, 3);
    trace_on();
    EXPECT_EQ(fix(1e-3), -1);
    EXPECT_EQ(count("edge pspr surface"), 3);
    // Compared exactly, because the vertex must not have been written at all.
    EXPECT_EQ(vertex(0)->org[2], 0.01);
}

TEST_F(EdgeOntoNeighbour, UnusableArgumentsAreRefused) {
    psurface_ = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0.004}, {2, 0, -0.003}, {0, 1, 0.5}, {2, 1, 0.5}});
    make_edge({0, 0, 0}, {2, 0, 0}, 1, 2);
    // Each call spoils one argument of a call that otherwise works: the side number, the count of
    // vertex rows (the edge names row 1), the last index, the tolerance, and a plane in place of
    // the psurface.
    EXPECT_EQ(fix_edge_pspr(block_.gco_data, 1e-3, psurface_, 5, plane_, edge_row_, rows_, 2, 0), -1);
    EXPECT_EQ(fix_edge_pspr(block_.gco_data, 1e-3, psurface_, 3, plane_, edge_row_, rows_, 1, 0), -1);
    EXPECT_EQ(fix_edge_pspr(block_.gco_data, 1e-3, psurface_, 3, plane_, edge_row_, rows_, 2, 3), -1);
    EXPECT_EQ(fix_edge_pspr(block_.gco_data, 0.0, psurface_, 3, plane_, edge_row_, rows_, 2, 0), -1);
    EXPECT_EQ(fix_edge_pspr(block_.gco_data, 1e-3, plane_, 3, plane_, edge_row_, rows_, 2, 0), -1);
    // The degree is still 1, so the refusals come before the side is raised.
    EXPECT_EQ(surface()->udegree, 1);
}

}  // namespace psurface_edge_onto_neighbour_tests
