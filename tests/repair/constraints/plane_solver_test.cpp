// The shared operations of the surface solvers (point constraints, conic
// comparison, iso-line vertex placement), the plane edge fixers and the plane
// solver, on small blocks and on fixture solids measured by the tolerance
// analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/plane_fixers.h"
#include "repair/constraints/plane_solver.h"
#include "repair/constraints/solver_operations.h"
#include "repair/fixups/edge_pass.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace plane_solver_tests {

constexpr double kTwoPi = 6.283185307179586;

// Shared fixture for the tests below. A test appends its geometry to block_ and then either fills
// vertex and edge rows by hand and calls one operation directly, or runs build() to get tables_
// and sets_ and calls the whole solver through context(). Results are read back from the block by
// entity id and from the rows.
class PlaneSolver : public ::testing::Test {
protected:
    void SetUp() override {
        // run_options is global and tests here switch on debug and errors, so the three values are
        // saved for TearDown to put back. Units are pinned to 1.0 so that the expected coordinates
        // do not depend on what an earlier test left behind.
        saved_units_ = run_options.units;
        saved_debug_ = run_options.debug;
        saved_errors_ = run_options.errors;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        run_options.debug = saved_debug_;
        run_options.errors = saved_errors_;
        // Tests that work on hand-made rows have no sets, hence the null check. The sets go before
        // the gap tables because freeing them needs tables_.face_count.
        if (sets_) free_constraint_sets(sets_, tables_.face_count);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    gco_vertex* vertex(int32_t id) { return object<gco_vertex>(block_, id); }
    gco_plane* plane(int32_t id) { return object<gco_plane>(block_, id); }
    int32_t append_plane(const CPoint& o, const CPoint& u, const CPoint& v) {
        return append_test_entity(&block_, GCO_PLANE, make_test_plane(o, u, v));
    }
    int32_t append_line(const CPoint& a, const CPoint& b) {
        return append_test_entity(&block_, GCO_STRING, make_line_string(a, b));
    }
    // Builds the gap tables of the solid and one empty set per face.
    void build(int32_t solid) {
        // Results down to -2 are accepted here, and the next check then insists on at least one
        // face. The helper has to return void because a failing ASSERT macro returns from the
        // enclosing function without a value.
        ASSERT_GE(build_gap_tables(&block_, solid, &tables_), -2);
        ASSERT_GT(tables_.face_count, 0);
        // One surface id per face row, in row order, so that set i belongs to tables_.faces[i].
        // measure() and the face lookups in the tests rely on this shared index.
        std::vector<int32_t> surfaces;
        for (int32_t i = 0; i < tables_.face_count; ++i)
            surfaces.push_back(object<gco_face>(block_, tables_.faces[i].face)->surfid);
        sets_ = create_constraint_sets(tables_.face_count, surfaces.data());
        ASSERT_NE(sets_, nullptr);
        for (int32_t i = 0; i < tables_.face_count; ++i) ASSERT_EQ(allocate_constraint_set_arrays(&sets_[i], 4), 0);
    }
    plane_solve_context context() { return make_plane_solve_context(&block_, &tables_, sets_); }
    // Finds a face by the oriented plane it lies on and returns its set index, or -1. The offset
    // is the unit normal times the origin: the top of a unit cube has normal (0, 0, 1) and origin
    // height 1, so offset 1. The sign of the normal counts, so a plane at the same height facing
    // down does not match.
    int32_t set_on_plane(const CPoint& normal, double offset) {
        for (int32_t i = 0; i < tables_.face_count; ++i) {
            const gco_plane* p = plane(sets_[i].surf_gco_id);
            double n[3];
            // Sets without a plane, and planes that yield no unit normal, are passed over and do
            // not end the search.
            if (!p || plane_unit_normal(p, n) != 0) continue;
            const double h = n[0] * p->org[0] + n[1] * p->org[1] + n[2] * p->org[2];
            if (std::fabs(n[0] - normal[0]) + std::fabs(n[1] - normal[1]) + std::fabs(n[2] - normal[2]) < 1e-9 &&
                std::fabs(h - offset) < 1e-9)
                return i;
        }
        return -1;
    }
    // Translates a vertex id into its index in the vertex table, or -1 if the solid has no such
    // vertex. Point constraints need both numbers.
    int32_t vertex_row_of(int32_t id) const {
        for (int32_t i = 0; i < tables_.vertex_count; ++i)
            if (tables_.vertices[i].vertex == id) return i;
        return -1;
    }
    void add_constraint(int32_t set, const surface_constraint& c) {
        // Inserting at the current count appends, so constraints stay in the order in which a test
        // adds them.
        ASSERT_EQ(insert_constraint(&sets_[set], sets_[set].nconstraint, c), 0);
    }
    // A type 8 constraint reuses the general fields: surf_gco_id carries the vertex id and face_id
    // carries the index of that vertex's row, neither a surface nor a face.
    static surface_constraint point_constraint(int32_t vertex_id, int32_t row) {
        surface_constraint c;
        c.type = 8;
        c.surf_gco_id = vertex_id;
        c.face_id = row;
        return c;
    }
    // Vertex rows with ctype 1 or more lie on their set_curve within tol.
    void expect_placed_vertices_on_curves(double tol) {
        for (int32_t i = 0; i < tables_.vertex_count; ++i) {
            const vertex_gap_row& r = tables_.vertices[i];
            // Rows at zero or below have not been placed, and types 2 and 4 are left out as well,
            // so the distance check covers type 1, type 3 and anything from 5 up.
            if (r.ctype < 1 || r.ctype == 2 || r.ctype == 4) continue;
            double foot[3], t = 0, d = 0;
            ASSERT_EQ(project_point_on_curve_entity(block_.gco_data, r.set_curve, vertex(r.vertex)->org, 1e-9, foot,
                                                    &t, &d),
                      0);
            EXPECT_LE(d, tol) << "vertex " << r.vertex;
        }
    }
    // The tolerance analysis again: largest vertex-surface distance and
    // largest edge gap over the edges of the face of set s.
    void measure(int32_t s, double* vertex_gap, double* edge_gap) {
        // The measurement gets its own tables, since rebuilding tables_ would lose the ctype and
        // set_curve values the solver wrote there. Index s stays valid because the same solid is
        // analysed again and its faces keep their order. solid_ must be set before this is called.
        gap_tables fresh{};
        ASSERT_GE(build_gap_tables(&block_, solid_, &fresh), -2);
        *vertex_gap = 0;
        *edge_gap = 0;
        const face_edge_rows& f = fresh.faces[s];
        for (int32_t i = 0; i < f.count; ++i) {
            // The largest of the edge's three gaps counts, so a curve that fits one face but has
            // drifted off the other still shows up.
            const edge_gap_row& e = fresh.edges[f.rows[i]];
            *edge_gap = std::fmax(*edge_gap, std::fmax(e.gap_a, std::fmax(e.gap_b, e.surface_gap)));
            const int32_t ends[2] = {e.start_vertex_row, e.end_vertex_row};
            // Every surface recorded at the end vertices is included, not just that of face s. A
            // vertex pulled onto this face but away from a neighbour therefore also raises the
            // result.
            for (int32_t r : ends)
                for (int32_t k = 0; k < fresh.vertices[r].surface_count; ++k)
                    *vertex_gap = std::fmax(*vertex_gap, fresh.vertices[r].distances[k]);
        }
        free_gap_tables(&fresh);
    }

    double saved_units_ = 1.0;
    int32_t saved_debug_ = 0;
    int32_t saved_errors_ = 0;
    gco_block block_{};
    gap_tables tables_{};
    // Created by build() and released in TearDown; null in tests that never build.
    surface_constraint_set* sets_ = nullptr;
    // Set by the derived fixtures that append a whole solid, and read by measure().
    int32_t solid_ = -1;
    TestProgressFile progress_;
};

// ---- Shared operations ------------------------------------------------------------

TEST_F(PlaneSolver, PointConstraintAtARightAngleConverges) {
    const int32_t p = append_plane({0, 0, 0.3}, {1, 0, 0}, {0, 1, 0});
    const int32_t curve = append_line({0, 0, -1}, {0, 0, 1});
    TestSolid s = append_edge_solid(&block_, p, -1, curve);
    vertex_gap_row rows[1];
    rows[0].vertex = s.vertices[0];
    surface_constraint c = point_constraint(s.vertices[0], 0);
    // The curve goes in value1 and the plane in value2, and the row is expected to take them over
    // as set_curve and set_curve2. So set_curve2 holds a surface id in this case.
    c.value1 = curve;
    c.value2 = p;
    c.iso_type = 1;
    // The vertex is pushed 0.01 off the vertical line. The only point on both the line x = y = 0
    // and the plane z = 0.3 is (0, 0, 0.3), so x must return to 0 while z comes from the plane.
    vertex(s.vertices[0])->org[0] = 0.01;
    ASSERT_EQ(apply_point_constraint(block_.gco_data, c, rows, 1), 0);
    EXPECT_NEAR(vertex(s.vertices[0])->org[0], 0.0, 1e-9);
    EXPECT_NEAR(vertex(s.vertices[0])->org[2], 0.3, 1e-9);
    EXPECT_EQ(rows[0].ctype, 2);
    EXPECT_EQ(rows[0].set_curve, curve);
    EXPECT_EQ(rows[0].set_curve2, p);
}

TEST_F(PlaneSolver, PointConstraintAlongTheTangentPlaneFailsAndChangesNothing) {
    const int32_t p = append_plane({0, 0, 0.3}, {1, 0, 0}, {0, 1, 0});
    const int32_t curve = append_line({-1, 0, 0.5}, {1, 0, 0.5});
    TestSolid s = append_edge_solid(&block_, p, -1, curve);
    vertex_gap_row rows[1];
    rows[0].vertex = s.vertices[0];
    surface_constraint c = point_constraint(s.vertices[0], 0);
    c.value1 = curve;
    c.value2 = p;
    const double before[3] = {vertex(s.vertices[0])->org[0], vertex(s.vertices[0])->org[1],
                              vertex(s.vertices[0])->org[2]};
    // The line runs at z = 0.5, parallel to the plane at z = 0.3, so there is no crossing to
    // converge to. The coordinates are then compared exactly, because a refused constraint must
    // not leave a half-finished step in the vertex.
    EXPECT_EQ(apply_point_constraint(block_.gco_data, c, rows, 1), -1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(vertex(s.vertices[0])->org[k], before[k]);
    EXPECT_EQ(rows[0].ctype, 0);
    EXPECT_EQ(rows[0].set_curve, 0);
    // A row outside the table is refused too.
    c.face_id = 5;
    EXPECT_EQ(apply_point_constraint(block_.gco_data, c, rows, 1), -1);
}

TEST_F(PlaneSolver, ArcsIgnoreTheMinorAxisButEllipsesDoNot) {
    gco_conic* a = make_test_arc({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 2.0, 0.0, 1.0);
    gco_conic* b = make_test_arc({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 2.0, 0.0, 1.0);
    b->hminor = 0.7;
    EXPECT_EQ(conics_match(a, b, 1e-8), 1);
    // As ellipses the two must agree in hminor as well: 1.0 against 0.7 is a mismatch, and 1.0
    // against 1.0 matches again.
    a->type = b->type = 'e';
    a->hminor = 1.0;
    EXPECT_EQ(conics_match(a, b, 1e-8), 0);
    b->hminor = 1.0;
    EXPECT_EQ(conics_match(a, b, 1e-8), 1);
    gco_conic* c = make_test_arc({1, 2, 3}, {1, 0, 0}, {0, -1, 0}, 2.0, 0.0, 1.0);
    // Back to an arc, so that the opposite minor axis direction is what decides. With v reversed
    // the arc from 0 to 1 radian runs to the other side of the major axis, although centre and
    // radius agree.
    a->type = 'a';
    EXPECT_EQ(conics_match(a, c, 1e-8), 0);
    // These conics were never appended to block_, so the test has to free them itself.
    free_conic(&a);
    free_conic(&b);
    free_conic(&c);
}

// One edge on the plane z = 0, with two hand-filled vertex rows and one edge row. The plane's u is
// x and its v is y, so the iso value of the edge is simply the x its vertices should share.
class IsoVertices : public PlaneSolver {
protected:
    // An edge along v on the plane z = 0 from (u0, 0) to (u1, 1).
    void edge(double u0, double u1) {
        plane_ = append_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        curve_ = append_line({u0, 0, 0}, {u1, 1, 0});
        s_ = append_edge_solid(&block_, plane_, -1, curve_);
        rows_[0].vertex = s_.vertices[0];
        rows_[1].vertex = s_.vertices[1];
        edge_row_.edge = s_.edges[0];
        edge_row_.start_vertex_row = 0;
        edge_row_.end_vertex_row = 1;
        edge_row_.surface_a = plane_;
    }
    // The iso value goes in as a first estimate and comes back as the value settled on, which the
    // tests compare with the positions of the fixed ends.
    int fix(double* iso) {
        return fix_iso_edge_vertices(block_.gco_data, plane_, 0, 1, iso, "test", &edge_row_, 1, rows_, 2);
    }
    int32_t plane_ = 0, curve_ = 0;
    TestSolid s_;
    vertex_gap_row rows_[2];
    edge_gap_row edge_row_;
};

TEST_F(IsoVertices, TwoFixedEndsShareTheMeanIsoValue) {
    edge(1.0, 1.0002);
    // Type 2 marks both ends as fixed. Neither may move, so the iso value has to give way: the
    // mean of 1.0 and 1.0002 is 1.0001, and the second vertex stays at 1.0002.
    rows_[0].ctype = rows_[1].ctype = 2;
    // The message is read back from the progress file, so the debug and error switches are turned
    // on and the file is opened before the fixer runs.
    run_options.debug = 1;
    run_options.errors = 1;
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("iso_"));
    double iso = 1.0;
    ASSERT_EQ(fix(&iso), 0);
    EXPECT_NEAR(iso, 1.0001, 1e-12);
    EXPECT_DOUBLE_EQ(vertex(s_.vertices[1])->org[0], 1.0002);
    EXPECT_NE(progress_.written().find("Vertex error - over constrained vertices"), std::string::npos);
}

TEST_F(IsoVertices, OneFixedEndGivesItsValueAndTheFreeEndFollows) {
    edge(3.0, 3.2);
    rows_[0].ctype = 2;
    // The estimate 3.1 lies between the ends on purpose. A result of 3.0 shows that the fixed end
    // decides, not the estimate or the mean, and the free end then slides from x = 3.2 to 3.0 at
    // unchanged y.
    double iso = 3.1;
    ASSERT_EQ(fix(&iso), 0);
    EXPECT_NEAR(iso, 3.0, 1e-12);
    EXPECT_NEAR(vertex(s_.vertices[1])->org[0], 3.0, 1e-12);
    EXPECT_NEAR(vertex(s_.vertices[1])->org[1], 1.0, 1e-12);
    EXPECT_EQ(rows_[1].ctype, 1);
    EXPECT_EQ(rows_[1].set_curve, curve_);
    // The moved end is recorded as lying on the edge's own curve, with set_end 1.0 because it is
    // the end vertex and not the start.
    EXPECT_EQ(rows_[1].set_end, 1.0);
    EXPECT_EQ(rows_[0].ctype, 2);
}

TEST_F(IsoVertices, VertexOnACrossingCurveMovesToTheCrossing) {
    edge(2.0, 2.1);
    // The start lies on a curve crossing the iso line at 60 degrees.
    const int32_t other = append_line({1.9 - 0.5, -std::sqrt(3.0) / 2, 0}, {1.9 + 0.5, std::sqrt(3.0) / 2, 0});
    // Puts the start vertex at (1.9, 0), a point of the crossing line. Type 1 below ties it to
    // that line, so it may slide along it but not leave it.
    vertex(s_.vertices[0])->org[0] = 1.9;
    rows_[0].ctype = 1;
    rows_[0].set_curve = other;
    rows_[1].ctype = 2;
    double iso = 2.0;
    ASSERT_EQ(fix(&iso), 0);
    EXPECT_NEAR(iso, 2.1, 1e-12);
    EXPECT_EQ(rows_[0].ctype, 3);
    EXPECT_NEAR(vertex(s_.vertices[0])->org[0], 2.1, 1e-9);
    // The fixed end sets the iso line to x = 2.1. Going from x = 1.9 to 2.1 along a line at 60
    // degrees raises y by 0.2 times the square root of 3, about 0.346. Type 3 records that the
    // vertex now satisfies both its old curve and the iso line.
    EXPECT_NEAR(vertex(s_.vertices[0])->org[1], 0.2 * std::sqrt(3.0), 1e-9);
}

// ---- Plane fixers -----------------------------------------------------------------

TEST_F(PlaneSolver, ThreeCollinearPointsMakeNoPlane) {
    // a, b and c lie on one line through the origin, so they span no plane and the output pointer
    // must stay null. Replacing c by d gives a plane that contains the direction (1, 1, 1) and the
    // origin, hence the zero product with the normal and the zero d.
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {2, 2, 2}, d[3] = {0, 1, 0};
    gco_plane* q = nullptr;
    EXPECT_EQ(make_three_point_plane(a, b, c, &q), -1);
    EXPECT_EQ(q, nullptr);
    ASSERT_EQ(make_three_point_plane(a, b, d, &q), 0);
    double n[3];
    ASSERT_EQ(plane_unit_normal(q, n), 0);
    EXPECT_NEAR(n[0] * 1 + n[1] * 1 + n[2] * 1, 0.0, 1e-12);
    EXPECT_NEAR(q->d, 0.0, 1e-12);
    // The plane is not in the block and must be freed here; the release call takes the address of
    // a void pointer, so the typed pointer is passed through a holder.
    void* holder = q;
    free_plain_object(&holder);
}

TEST_F(PlaneSolver, TypeOneFixMovesFixedVerticesIntoThePlaneAndOnlyTheStringEnds) {
    const int32_t p = append_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const double pts[9] = {0, 0, 0.01, 1, 0, -0.02, 2, 0, 0.5};
    const int32_t curve = append_test_entity(&block_, GCO_STRING, create_string(301, 3, pts, 304));
    TestSolid s = append_edge_solid(&block_, p, -1, curve);
    vertex(s.vertices[0])->org[2] = 0.01;
    vertex(s.vertices[1])->org[0] = 1;
    vertex(s.vertices[1])->org[2] = -0.02;
    vertex_gap_row rows[2];
    rows[0].vertex = s.vertices[0];
    rows[1].vertex = s.vertices[1];
    rows[0].ctype = rows[1].ctype = 2;
    edge_gap_row e;
    e.edge = s.edges[0];
    e.start_vertex_row = 0;
    e.end_vertex_row = 1;
    // The row bundle only points at the locals e and rows. They must outlive the call, and the
    // fixer's changes can be read straight from rows afterwards.
    plane_fix_rows fr;
    fr.edges = &e;
    fr.edge_count = 1;
    fr.vertices = rows;
    fr.vertex_count = 2;
    ASSERT_EQ(fix_plane_edge_type1(block_.gco_data, p, 0, fr), 0);
    EXPECT_DOUBLE_EQ(vertex(s.vertices[0])->org[2], 0.0);
    EXPECT_DOUBLE_EQ(vertex(s.vertices[1])->org[2], 0.0);
    EXPECT_EQ(rows[0].ctype, 1);
    EXPECT_EQ(rows[1].ctype, 1);
    EXPECT_EQ(rows[1].set_end, 1.0);
    const gco_string* str = object<gco_string>(block_, curve);
    // Points are stored as x, y, z triples, so indexes 2, 5 and 8 are the three heights. The first
    // two, 0.01 and -0.02, coincide with the vertices and drop to 0 with them; the third keeps its
    // 0.5.
    EXPECT_DOUBLE_EQ(str->sections[0].points[2], 0.0);
    EXPECT_DOUBLE_EQ(str->sections[0].points[5], 0.0);
    EXPECT_DOUBLE_EQ(str->sections[0].points[8], 0.5);
}

TEST_F(PlaneSolver, CircleFixOfAClosedEdgeHasOneVertexAndAFullTurn) {
    // A cylinder of radius 1 about z (generator parameter = height) and a
    // closed edge: a circle at z = 0.48 with its vertex slightly off.
    const int32_t srev = append_test_entity(
        &block_, GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, 0, kTwoPi));
    const int32_t p = append_plane({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0});
    const int32_t circle =
        append_test_entity(&block_, GCO_CONIC, make_test_arc({0, 0, 0.48}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, kTwoPi));
    TestSolid s = append_edge_solid(&block_, p, srev, circle);
    // One vertex at both ends.
    object<gco_edge>(block_, s.edges[0])->vertid[1] = s.vertices[0];
    vertex(s.vertices[0])->org[2] = 0.47;
    vertex_gap_row rows[1];
    rows[0].vertex = s.vertices[0];
    edge_gap_row e;
    e.edge = s.edges[0];
    // A closed edge starts and ends in the same vertex, so both row indexes are 0 and the table
    // has a single row.
    e.start_vertex_row = e.end_vertex_row = 0;
    plane_fix_rows fr;
    fr.edges = &e;
    fr.edge_count = 1;
    fr.vertices = rows;
    fr.vertex_count = 1;
    // The cylinder's generator parameter equals the height, so 0.5 asks for the circle at z = 0.5.
    // The circle starts at 0.48 and the vertex at 0.47, so both have to move.
    ASSERT_EQ(fix_plane_edge_type6s(block_.gco_data, srev, 0, 0.5, fr), 0);
    // The conic is looked up by id after the call, so the checks hold whether the fixer edits the
    // object or puts another one in the slot.
    const gco_conic* k = object<gco_conic>(block_, circle);
    ASSERT_EQ(slot_entity_type(block_.gco_data, circle), GCO_CONIC);
    // Both ends of the circle are the same point, so angles taken from the vertex alone would
    // differ by 0. The full turn has to be kept explicitly.
    EXPECT_NEAR(k->end_angle - k->start_angle, kTwoPi, 1e-12);
    EXPECT_NEAR(vertex(s.vertices[0])->org[2], 0.5, 1e-9);
    EXPECT_EQ(rows[0].ctype, 1);
    EXPECT_EQ(rows[0].set_curve, circle);
}

TEST_F(PlaneSolver, LineFixLeavesAVertexPlacedOnTheSameCurve) {
    const int32_t p = append_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t curve = append_line({0, 0.1, 0}, {1, 0.1, 0});
    TestSolid s = append_edge_solid(&block_, p, -1, curve);
    vertex_gap_row rows[2];
    rows[0].vertex = s.vertices[0];
    rows[1].vertex = s.vertices[1];
    // The start vertex is already placed on this very edge's curve, so it counts as done and keeps
    // y = 0.1. The end vertex still has the default type and is moved to the target line, the x
    // axis, at y = 0.
    rows[0].ctype = 1;
    rows[0].set_curve = curve;
    rows[0].set_end = 0;
    edge_gap_row e;
    e.edge = s.edges[0];
    e.start_vertex_row = 0;
    e.end_vertex_row = 1;
    plane_fix_rows fr;
    fr.edges = &e;
    fr.edge_count = 1;
    fr.vertices = rows;
    fr.vertex_count = 2;
    const double T[3] = {0, 0, 0}, L[3] = {1, 0, 0};
    ASSERT_EQ(fix_plane_edge_type6(block_.gco_data, 0, T, L, fr), 0);
    EXPECT_DOUBLE_EQ(vertex(s.vertices[0])->org[1], 0.1);
    EXPECT_EQ(rows[0].ctype, 1);
    EXPECT_DOUBLE_EQ(vertex(s.vertices[1])->org[1], 0.0);
    EXPECT_EQ(rows[1].ctype, 1);
}

TEST_F(PlaneSolver, LineFixRefusesAVertexOnACurveAlongTheLine) {
    const int32_t p = append_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t curve = append_line({0, 0.1, 0}, {1, 0.1, 0});
    // This curve is parallel to the target line and 0.1 away from it. A vertex bound to it can
    // slide without ever reaching the line, so the fix has to fail and leave the vertex and its
    // row alone.
    const int32_t along = append_line({-1, 0.1, 0}, {0, 0.1, 0});
    TestSolid s = append_edge_solid(&block_, p, -1, curve);
    vertex_gap_row rows[2];
    rows[0].vertex = s.vertices[0];
    rows[1].vertex = s.vertices[1];
    rows[0].ctype = 1;
    rows[0].set_curve = along;
    edge_gap_row e;
    e.edge = s.edges[0];
    e.start_vertex_row = 0;
    e.end_vertex_row = 1;
    plane_fix_rows fr;
    fr.edges = &e;
    fr.edge_count = 1;
    fr.vertices = rows;
    fr.vertex_count = 2;
    const double T[3] = {0, 0, 0}, L[3] = {1, 0, 0};
    EXPECT_EQ(fix_plane_edge_type6(block_.gco_data, 0, T, L, fr), -1);
    EXPECT_DOUBLE_EQ(vertex(s.vertices[0])->org[1], 0.1);
    EXPECT_EQ(rows[0].ctype, 1);
}

// ---- Plane solver -----------------------------------------------------------------

class CubePlanes : public PlaneSolver {
protected:
    // The base SetUp must run first because it creates block_. build() then gives each of the six
    // faces an empty set, and the tests add constraints to the set of the top face.
    void SetUp() override {
        PlaneSolver::SetUp();
        cube_ = append_test_cube(&block_, 1.0);
        solid_ = cube_.solid;
        build(solid_);
        top_ = set_on_plane({0, 0, 1}, 1.0);
        ASSERT_GE(top_, 0);
    }
    // Two other sets as the before list.
    void before_two() {
        // Only the before list is filled; no constraint names these sets. With two entries the
        // solver is not in the single dependency case, and the point constraints a test adds
        // decide the result.
        int32_t added = 0;
        for (int32_t i = 0; i < tables_.face_count && added < 2; ++i)
            if (i != top_) {
                append_before(&sets_[top_], i);
                ++added;
            }
    }
    void point_constraints(std::initializer_list<int> corners) {
        for (int k : corners) {
            const int32_t id = cube_.vertices[static_cast<size_t>(k)];
            // Corner numbers index cube_.vertices; corners 4 to 7 are the ones the tests use on
            // the top face.
            add_constraint(top_, point_constraint(id, vertex_row_of(id)));
        }
    }
    TestSolid cube_;
    int32_t top_ = -1;
};

TEST_F(CubePlanes, SingleDependencyOfAnUnsolvedTypeIsRefused) {
    run_options.debug = 1;
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("plane_"));
    const int32_t other = (top_ + 1) % tables_.face_count;
    const gco_plane before = *plane(sets_[top_].surf_gco_id);
    for (int type : {3, 4, 7}) {
        // The set is emptied on each pass, so the type under test is its only constraint and its
        // only dependency.
        sets_[top_].nconstraint = 0;
        sets_[top_].nbefore = 0;
        surface_constraint c;
        c.type = type;
        c.surf_gco_id = sets_[other].surf_gco_id;
        c.face_id = other;
        add_constraint(top_, c);
        append_before(&sets_[top_], other);
        EXPECT_EQ(solve_plane_constraints(context(), top_), -1);
        EXPECT_EQ(std::memcmp(plane(sets_[top_].surf_gco_id), &before, sizeof before), 0);
        // The progress file keeps the text of earlier passes, but the type number is part of the
        // message, so each pass looks for its own line.
        EXPECT_NE(progress_.written().find("Plane solver type " + std::to_string(type) + " required"),
                  std::string::npos);
    }
}

TEST_F(CubePlanes, TwoPointsAtOneHeightMoveThePlaneAlongItsNormal) {
    before_two();
    point_constraints({4, 5});
    // Both points are raised to the same height, so the line through them stays parallel to the
    // plane. A shift along the normal is enough, and the axes and the other origin coordinates
    // must not change.
    vertex(cube_.vertices[4])->org[2] = 1.2;
    vertex(cube_.vertices[5])->org[2] = 1.2;
    const gco_plane before = *plane(sets_[top_].surf_gco_id);
    ASSERT_EQ(solve_plane_constraints(context(), top_), 0);
    const gco_plane* p = plane(sets_[top_].surf_gco_id);
    EXPECT_NEAR(p->org[2], 1.2, 1e-12);
    EXPECT_DOUBLE_EQ(p->org[0], before.org[0]);
    EXPECT_DOUBLE_EQ(p->org[1], before.org[1]);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(p->uvec[k], before.uvec[k]);
        EXPECT_DOUBLE_EQ(p->vvec[k], before.vvec[k]);
    }
    // d is minus the normal times the origin: with normal (0, 0, 1) and height 1.2 that gives
    // -1.2. It has to be updated together with the origin.
    EXPECT_NEAR(p->d, -1.2, 1e-12);
}

TEST_F(CubePlanes, TwoPointsAtDifferentHeightsTiltThePlaneAboutTheirLine) {
    before_two();
    point_constraints({4, 7});   // (0, 0, 1) and (1, 1, 1)
    vertex(cube_.vertices[7])->org[2] = 1.1;
    ASSERT_EQ(solve_plane_constraints(context(), top_), 0);
    const gco_plane* p = plane(sets_[top_].surf_gco_id);
    double n[3];
    ASSERT_EQ(plane_unit_normal(p, n), 0);
    const double* a = vertex(cube_.vertices[4])->org;
    const double* b = vertex(cube_.vertices[7])->org;
    for (const double* v : {a, b}) {
        const double h = (v[0] - p->org[0]) * n[0] + (v[1] - p->org[1]) * n[1] + (v[2] - p->org[2]) * n[2];
        EXPECT_NEAR(h, 0.0, 1e-12);
    }
    // Rules out a flipped normal, which would pass the distance checks as well.
    EXPECT_GT(n[2], 0.9);
    EXPECT_NEAR(n[0] * p->org[0] + n[1] * p->org[1] + n[2] * p->org[2], -p->d, 1e-12);
    // The tilt turns about the line: the normal stays square to it and to
    // the old in-plane direction across it.
    const double w[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    EXPECT_NEAR(n[0] * w[0] + n[1] * w[1] + n[2] * w[2], 0.0, 1e-12);
    // The line runs along (1, 1, 0.1) and the old in-plane direction across it is (-1, 1, 0). The
    // direction square to both is (-0.1, -0.1, 2), about (-0.05, -0.05, 0.998) at unit length, so
    // x and y of the normal are equal.
    EXPECT_NEAR(n[0] - n[1], 0.0, 1e-12);
}

TEST_F(CubePlanes, ThreePointsAtDifferentHeightsKeepThePlane) {
    before_two();
    point_constraints({4, 5, 6});
    // Heights 1, 1.1 and 1 at three corners. The solver reports success yet leaves the plane bit
    // for bit as it was, unlike the case of two points, where it tilts.
    vertex(cube_.vertices[5])->org[2] = 1.1;
    const gco_plane before = *plane(sets_[top_].surf_gco_id);
    ASSERT_EQ(solve_plane_constraints(context(), top_), 0);
    EXPECT_EQ(std::memcmp(plane(sets_[top_].surf_gco_id), &before, sizeof before), 0);
}

TEST_F(CubePlanes, DependenciesNotFoundAreRefused) {
    // Two sets before but no constraint naming them, no point constraint.
    before_two();
    const gco_plane before = *plane(sets_[top_].surf_gco_id);
    EXPECT_EQ(solve_plane_constraints(context(), top_), -1);
    EXPECT_EQ(std::memcmp(plane(sets_[top_].surf_gco_id), &before, sizeof before), 0);
}

TEST_F(CubePlanes, CornerOffItsThreePlanesIsPutBack) {
    // Vertex 7 at (1, 1, 1) moved 0.003 off the common point of its planes.
    const int32_t id = cube_.vertices[7];
    // The shift is split evenly over the axes: about 0.00173 on each, 0.003 in total. Each of the
    // three planes is thus missed by far more than the 0.0001 tolerance.
    const double off = 0.003 / std::sqrt(3.0);
    for (int k = 0; k < 3; ++k) vertex(id)->org[k] += off;
    // The tables are rebuilt so that the rows describe the moved vertex. The sets made earlier
    // stay usable because the faces and their order have not changed.
    free_gap_tables(&tables_);
    ASSERT_GE(build_gap_tables(&block_, solid_, &tables_), -2);
    const int32_t row = vertex_row_of(id);
    ASSERT_GE(row, 0);
    const int32_t x1 = set_on_plane({1, 0, 0}, 1.0), y1 = set_on_plane({0, 1, 0}, 1.0);
    ASSERT_GE(x1, 0);
    ASSERT_GE(y1, 0);
    // The row is prepared by hand as the state the solver expects to find. With this negative
    // type, set_curve and set_curve2 hold set indexes of the two side planes and not curve ids. A
    // successful solve turns -4 into 4.
    tables_.vertices[row].ctype = -4;
    tables_.vertices[row].set_curve = x1;
    tables_.vertices[row].set_curve2 = y1;
    tables_.vertices[row].set_surface = top_;
    surface_constraint c = point_constraint(id, row);
    c.iso_type = 3;
    add_constraint(top_, c);
    append_before(&sets_[top_], x1);
    append_before(&sets_[top_], y1);
    // Copies of the other five planes, compared byte by byte after the solve: solving one set may
    // change its own plane but none of its neighbours.
    std::vector<gco_plane> others;
    for (int32_t i = 0; i < tables_.face_count; ++i)
        if (i != top_) others.push_back(*plane(sets_[i].surf_gco_id));
    const double gap_tol = 1e-4;
    double vgap = 0, egap = 0;
    measure(top_, &vgap, &egap);
    EXPECT_GT(vgap, gap_tol);
    ASSERT_EQ(solve_plane_constraints(context(), top_), 0);
    EXPECT_EQ(tables_.vertices[row].ctype, 4);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(vertex(id)->org[k], 1.0, 1e-12);
    measure(top_, &vgap, &egap);
    EXPECT_LT(vgap, gap_tol);
    EXPECT_LT(egap, gap_tol);
    size_t j = 0;
    for (int32_t i = 0; i < tables_.face_count; ++i)
        if (i != top_) {
            EXPECT_EQ(std::memcmp(plane(sets_[i].surf_gco_id), &others[j++], sizeof(gco_plane)), 0);
        }
    for (int32_t k = 0; k < tables_.edge_count; ++k)
        EXPECT_EQ(check_edge_vertex_distances(block_.gco_data, tables_.edges[k], tables_.vertices,
                                              tables_.vertex_count, edge_pass_tolerance(gap_tol)),
                  0);
}

// A plate 2 x 1 x 1 whose top is two faces meeting at x = 1; the right one
// lies on a plane 0.0005 above its edges.
class SplitTopPlate : public PlaneSolver {
protected:
    void SetUp() override {
        PlaneSolver::SetUp();
        const std::vector<GapPoint> pts = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 1},
                                           {2, 0, 1}, {2, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
        // Each pair gives the start and end point of an edge as indexes into pts, counted from 0.
        const int ends[15][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
                                 {4, 8}, {8, 5}, {6, 9}, {9, 7}, {5, 6}, {7, 4}, {8, 9}};
        std::vector<GapEdge> edges;
        for (const auto& e : ends) {
            GapEdge g;
            g.curve = append_gap_line(&block_, pts[static_cast<size_t>(e[0])], pts[static_cast<size_t>(e[1])]);
            g.a = e[0];
            g.b = e[1];
            edges.push_back(g);
        }
        left_plane_ = append_gap_plane(&block_, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
        right_plane_ = append_gap_plane(&block_, {1, 0, 1.0005}, {1, 0, 0}, {0, 1, 0});
        // Loops name edges counted from 1, and a minus sign walks the edge backwards. Edge 15
        // joins points 8 and 9: the left top uses it as 15 and the right top as -15, so the two
        // faces run along it in opposite directions.
        const std::vector<GapFace> faces = {
            {append_gap_plane(&block_, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {-4, -3, -2, -1}},
            {append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}), {1, 6, -10, -9, -5}},
            {append_gap_plane(&block_, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}), {2, 7, -13, -6}},
            {append_gap_plane(&block_, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}), {3, 8, -12, -11, -7}},
            {append_gap_plane(&block_, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}), {4, 5, -14, -8}},
            {left_plane_, {9, 15, 12, 14}},
            {right_plane_, {10, 13, 11, -15}}};
        TestSolid s = append_gap_solid(&block_, pts, edges, faces);
        solid_ = s.solid;
        build(solid_);
        // Set indexes are looked up by surface id, since the two top planes share a normal and
        // differ only by 0.0005 in height.
        for (int32_t i = 0; i < tables_.face_count; ++i) {
            if (sets_[i].surf_gco_id == left_plane_) left_ = i;
            if (sets_[i].surf_gco_id == right_plane_) right_ = i;
        }
        ASSERT_GE(left_, 0);
        ASSERT_GE(right_, 0);
    }
    int32_t left_plane_ = 0, right_plane_ = 0, left_ = -1, right_ = -1;
};

TEST_F(SplitTopPlate, CoincidentTopFaceIsSolvedOntoItsNeighbour) {
    // The same plane within the healing tolerance: a type 2 link.
    surface_constraint c;
    // Here a single dependency is enough: unlike types 3, 4 and 7, type 2 is solved by taking over
    // the neighbour's plane. The right top drops from 1.0005 to 1, so its d becomes -1.
    c.type = 2;
    c.surf_gco_id = left_plane_;
    c.face_id = left_;
    add_constraint(right_, c);
    append_before(&sets_[right_], left_);
    const double gap_tol = 1e-4;
    double vgap = 0, egap = 0;
    measure(right_, &vgap, &egap);
    EXPECT_GT(vgap, gap_tol);
    std::vector<gco_plane> others;
    for (int32_t i = 0; i < tables_.face_count; ++i)
        if (i != right_) others.push_back(*plane(sets_[i].surf_gco_id));
    ASSERT_EQ(solve_plane_constraints(context(), right_), 0);
    const gco_plane* p = plane(right_plane_);
    EXPECT_NEAR(p->org[2], 1.0, 1e-12);
    EXPECT_NEAR(p->d, -1.0, 1e-12);
    measure(right_, &vgap, &egap);
    EXPECT_LT(vgap, gap_tol);
    EXPECT_LT(egap, gap_tol);
    size_t j = 0;
    for (int32_t i = 0; i < tables_.face_count; ++i)
        if (i != right_) {
            EXPECT_EQ(std::memcmp(plane(sets_[i].surf_gco_id), &others[j++], sizeof(gco_plane)), 0);
        }
    expect_placed_vertices_on_curves(gap_tol);
    int placed = 0;
    // Counts the placed rows. Without this number the curve check above would also pass if the
    // solver had placed no vertex at all.
    for (int32_t i = 0; i < tables_.vertex_count; ++i) placed += tables_.vertices[i].ctype >= 1;
    EXPECT_EQ(placed, 2);
}

TEST_F(CubePlanes, MinusFiveVertexWithoutANearlyParallelNeighbourIsRefused) {
    run_options.debug = 1;
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("plane_v5_"));
    const int32_t id = cube_.vertices[7];
    const int32_t row = vertex_row_of(id);
    const int32_t x1 = set_on_plane({1, 0, 0}, 1.0), y1 = set_on_plane({0, 1, 0}, 1.0);
    ASSERT_GE(x1, 0);
    ASSERT_GE(y1, 0);
    // Type -5 needs a neighbour nearly parallel to the top plane. Both planes named here are
    // vertical and stand square to it, so the solver must refuse, log the reason and leave the
    // plane unchanged.
    tables_.vertices[row].ctype = -5;
    tables_.vertices[row].set_curve = x1;
    tables_.vertices[row].set_curve2 = y1;
    tables_.vertices[row].set_surface = top_;
    surface_constraint c = point_constraint(id, row);
    c.iso_type = 3;
    add_constraint(top_, c);
    append_before(&sets_[top_], x1);
    append_before(&sets_[top_], y1);
    const gco_plane before = *plane(sets_[top_].surf_gco_id);
    EXPECT_EQ(solve_plane_constraints(context(), top_), -1);
    EXPECT_NE(progress_.written().find("require ptype v-5 escape to -4 option"), std::string::npos);
    EXPECT_EQ(std::memcmp(plane(sets_[top_].surf_gco_id), &before, sizeof before), 0);
}

class SmallCubePlanes : public PlaneSolver {
protected:
    void SetUp() override {
        PlaneSolver::SetUp();
        // The edge length 0.05 is also the height of the top face, which is why the lookup below
        // uses it as the offset.
        cube_ = append_test_cube(&block_, 0.05);
        solid_ = cube_.solid;
        build(solid_);
        top_ = set_on_plane({0, 0, 1}, 0.05);
        ASSERT_GE(top_, 0);
    }
    TestSolid cube_;
    int32_t top_ = -1;
};

TEST_F(SmallCubePlanes, ShortSharedEdgeNearTheOriginOnlyMovesThePlanesHeight) {
    // The neighbour across the top face's first edge, linked by a type 3
    // constraint; the edge (0.05 long, below 0.1) raised by 0.002.
    const face_edge_rows& f = tables_.faces[top_];
    const edge_gap_row& e = tables_.edges[f.rows[0]];
    const int32_t own = sets_[top_].surf_gco_id;
    // An edge row names the surfaces on its two sides in no fixed order, so the neighbour is
    // whichever one is not the top's own.
    const int32_t other_surface = e.surface_a == own ? e.surface_b : e.surface_a;
    int32_t neighbour = -1;
    for (int32_t i = 0; i < tables_.face_count; ++i)
        if (sets_[i].surf_gco_id == other_surface) neighbour = i;
    ASSERT_GE(neighbour, 0);
    // Picks a second set that is neither the neighbour nor the top. With six faces, neighbour 5
    // and top 0, the next index wraps to 0, which is the top, so 1 is taken.
    const int32_t spare = (neighbour + 1) % tables_.face_count == top_ ? (neighbour + 2) % tables_.face_count
                                                                         : (neighbour + 1) % tables_.face_count;
    surface_constraint c;
    c.type = 3;
    c.surf_gco_id = other_surface;
    c.face_id = neighbour;
    add_constraint(top_, c);
    const int32_t some_vertex = tables_.vertices[e.start_vertex_row].vertex;
    add_constraint(top_, point_constraint(some_vertex, e.start_vertex_row));
    append_before(&sets_[top_], neighbour);
    // The extra entry makes two dependencies. A type 3 constraint as the single dependency is
    // refused, as SingleDependencyOfAnUnsolvedTypeIsRefused checks.
    append_before(&sets_[top_], spare);
    // Both ends rise by the same 0.002, so the edge stays level and the plane can follow without
    // tilting: its height goes from 0.05 to 0.052 and d to -0.052, while both axes stay identical.
    vertex(tables_.vertices[e.start_vertex_row].vertex)->org[2] += 0.002;
    vertex(tables_.vertices[e.end_vertex_row].vertex)->org[2] += 0.002;
    const gco_plane before = *plane(own);
    ASSERT_EQ(solve_plane_constraints(context(), top_), 0);
    const gco_plane* p = plane(own);
    EXPECT_NEAR(p->org[2], 0.052, 1e-12);
    EXPECT_DOUBLE_EQ(p->org[0], before.org[0]);
    EXPECT_DOUBLE_EQ(p->org[1], before.org[1]);
    EXPECT_EQ(std::memcmp(p->uvec, before.uvec, sizeof before.uvec), 0);
    EXPECT_EQ(std::memcmp(p->vvec, before.vvec, sizeof before.vvec), 0);
    EXPECT_NEAR(p->d, -0.052, 1e-12);
}

}  // namespace plane_solver_tests
