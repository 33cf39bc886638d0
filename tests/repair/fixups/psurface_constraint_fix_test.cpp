// The psurface constraint fix: side targets from the constraints of the
// face's set, the hand-off to the side fix, and the final corner snap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_trim.h"
#include "geometry/pcurve_edit.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/fixups/psurf_sets_rig.h"
#include "repair/fixups/psurface_constraint_fix.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"
#include "support/psurface_fix_solids.h"
#include "support/test_progress_file.h"

namespace psurface_constraint_fix_tests {

// Exercises fix_psurf_constraints and its helpers on small solids: a unit psurface square, alone
// or with a plane wall a few thousandths off its AB side. A test appends its solid to block_,
// calls build for the sets and tables, then adds constraints and "before" entries, and only then
// runs the fix, because those steps index sets_. The net is read as rows[i][4 * j + k], four
// doubles a point: row 0 holds corners A and B, row 1 holds C and D. Coordinates are relative to
// the surface's origin, which is why many checks add it.
class PsurfConstraintFix : public PsurfSetsRig {
protected:
    void build(const TestSolid& s) { build_sets(s); }
    // Appends one constraint to the end of the set's list, then copies nconstraint into
    // fconstraint. neighbour_set is an index into sets_, and that index, not a gco id, goes into
    // face_id; the gco id of the neighbour's surface goes into surf_gco_id. build must have run
    // first. A failed ASSERT in here returns from this helper alone, so the calling test carries
    // on.
    void add_constraint(int32_t set, int32_t type, int32_t neighbour_set, int32_t form, double value2 = 0) {
        surface_constraint c;
        c.type = type;
        c.face_id = neighbour_set;
        c.surf_gco_id = sets_[neighbour_set].surf_gco_id;
        c.iso_type = form;
        c.value2 = value2;
        ASSERT_EQ(insert_constraint(&sets_[set], sets_[set].nconstraint, c), 0);
        sets_[set].fconstraint = sets_[set].nconstraint;
    }
    // Must come before the fix under test, since the tests search the text that progress_ has
    // gathered once the fix returns.
    void trace_on(const char* prefix) {
        run_options.debug = 1;
        fix_solid_debug = 1;
        ASSERT_TRUE(progress_.open(prefix));
    }
};

// Forms 1 and 2 hold direction 1 at its start and its end, and forms 3 and 4 do the same for
// direction 2. Form 3 thus gives direction 2 at parameter 0, the AB side that the wall tests below
// constrain.
TEST_F(PsurfConstraintFix, BoundaryFormsGiveTheirIsoDirectionAndNormalisedParameter) {
    const int32_t want_dir[4] = {1, 1, 2, 2};
    const double want_param[4] = {0, 1, 0, 1};
    for (int form = 1; form <= 4; ++form) {
        int32_t dir = 0;
        double param = -1;
        ASSERT_EQ(boundary_form_iso(form, &dir, &param), 0);
        EXPECT_EQ(dir, want_dir[form - 1]);
        EXPECT_DOUBLE_EQ(param, want_param[form - 1]);
    }
    // Seven is no direction or parameter that a valid form gives, so finding it again afterwards
    // shows that a refused form writes to neither output.
    int32_t dir = 7;
    double param = 7;
    EXPECT_EQ(boundary_form_iso(5, &dir, &param), -1);
    EXPECT_EQ(boundary_form_iso(0, &dir, &param), -1);
    EXPECT_EQ(dir, 7);
    EXPECT_DOUBLE_EQ(param, 7);
}

TEST_F(PsurfConstraintFix, APcurveProjectedOntoAPlaneKeepsItsWeightsAndLiesInThePlane) {
    // Each point is x, y, z and a weight, so the middle one is (1, 0, 2) with weight 0.5.
    const double pts[12] = {0, 0, 1, 1, 1, 0, 2, 0.5, 2, 1, 3, 1};
    gco_pcurve* c = create_pcurve(700, 2, 3, pts);
    ASSERT_NE(c, nullptr);
    // The plane is given in absolute coordinates while the points are relative to the origin. If
    // the origin stays at z = -1, the plane's height of 0.25 is stored as 1.25.
    c->origin[0] = 0.5;
    c->origin[2] = -1;
    const gco_plane* p = make_test_plane({0, 0, 0.25}, {1, 0, 0}, {0, 1, 0});
    ASSERT_EQ(project_pcurve_onto_plane(c, p), 0);
    // The middle point has to meet 0.25 without a division by its weight of 0.5, so the stored
    // coordinates are plain ones and not multiplied by the weight.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c->points[4 * i + 2] + c->origin[2], 0.25, 1e-12);
    EXPECT_NEAR(c->points[0] + c->origin[0], 0.5, 1e-12);
    EXPECT_NEAR(c->points[4 + 1] + c->origin[1], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(c->points[4 + 3], 0.5);
    // Both directions now run along x, so they span no plane and give no normal to project along.
    // The change is made on a copy, which leaves p intact for its release below.
    gco_plane bad = *p;
    bad.vvec[0] = 1;
    bad.vvec[1] = 0;
    EXPECT_EQ(project_pcurve_onto_plane(c, &bad), -1);
    free_pcurve(&c);
    void* q = const_cast<gco_plane*>(p);
    free_plain_object(&q);
}

// The test adds no constraint, so the movement comes from the corner snap alone. The two offsets
// bracket its reach: 0.02 is taken back to the vertex, 0.03 is left as it is.
TEST_F(PsurfConstraintFix, ACornerTwoHundredthsFromAnEdgeVertexIsSnappedAndOneThreeHundredthsAwayIsNot) {
    const TestSolid sq = append_psurface_square(&block_);
    build(sq);
    gco_psurface* s = psurface(sq.surfaces[0]);
    s->rows[0][0] = 0.02;           // A, 0.02 from its vertex
    s->rows[1][4 + 1] = 1.03;       // D, 0.03 from its vertex
    ASSERT_EQ(fix_psurf_constraints(ctx_, 0, 0.001), 0);
    EXPECT_DOUBLE_EQ(s->rows[0][0], 0.0);
    EXPECT_DOUBLE_EQ(s->rows[1][4 + 1], 1.03);
}

// Corner A belongs to side 1 and to side 3. The row given for side 1 is DC, whose vertices are a
// full unit or more from A, so only AB, on side 3, can bring the corner's y from 0.01 back to 0.
TEST_F(PsurfConstraintFix, TheSnapTriesTheSecondSideWhenTheFirstSidesEdgeHasNoVertexNear) {
    const TestSolid sq = append_psurface_square(&block_);
    build(sq);
    gco_psurface* s = psurface(sq.surfaces[0]);
    s->rows[0][1] = 0.01;
    const int32_t fixed[4] = {0, 0, 0, 0};
    // Index n stands for side n + 1, and -1 marks a side that has no edge row.
    int32_t rows[4] = {-1, -1, -1, -1};
    for (int32_t r = 0; r < tables_.edge_count; ++r)
        if (tables_.edges[r].edge == sq.edges[0]) rows[2] = r;   // side 3: AB
    // Side 1 has an edge far from A: the row of DC.
    for (int32_t r = 0; r < tables_.edge_count; ++r)
        if (tables_.edges[r].edge == sq.edges[2]) rows[0] = r;
    ASSERT_EQ(fix_psurf_vertex_corners(block_.gco_data, sq.surfaces[0], tables_.edges, tables_.edge_count,
                                       tables_.vertices, tables_.vertex_count, fixed, rows),
              0);
    EXPECT_DOUBLE_EQ(s->rows[0][1], 0.0);
    EXPECT_EQ(fix_psurf_vertex_corners(block_.gco_data, 0, tables_.edges, tables_.edge_count, tables_.vertices,
                                       tables_.vertex_count, fixed, rows),
              -1);
}

// The net has two rows of two points, so index 2 is one past its end and -1 lies before its start.
// Both must be refused before the net is indexed with them.
TEST_F(PsurfConstraintFix, ASnapOutsideTheNetOrWithAMissingVertexRowMovesNothing) {
    const TestSolid sq = append_psurface_square(&block_);
    build(sq);
    gco_psurface* s = psurface(sq.surfaces[0]);
    edge_gap_row row = tables_.edges[0];
    EXPECT_EQ(snap_psurf_corner_to_edge_vertex(row, tables_.vertices, tables_.vertex_count, block_.gco_data, s, 2, 0,
                                               1.0),
              -1);
    EXPECT_EQ(snap_psurf_corner_to_edge_vertex(row, tables_.vertices, tables_.vertex_count, block_.gco_data, s, 0, -1,
                                               1.0),
              -1);
    // One vertex row lies beyond the table and the other below zero, so the edge offers no vertex
    // to snap to. row is a copy, so the table keeps its own values.
    row.start_vertex_row = tables_.vertex_count + 3;
    row.end_vertex_row = -2;
    EXPECT_EQ(snap_psurf_corner_to_edge_vertex(row, tables_.vertices, tables_.vertex_count, block_.gco_data, s, 0, 0,
                                               1.0),
              -1);
}

// The offset of 0.02 is one the snap would take back in a set without constraints, as an earlier
// test shows. Here the fix ends before the snap, yet reports success: a type 10 constraint with an
// empty "before" list counts as nothing to do, not as a failure.
TEST_F(PsurfConstraintFix, ALoneTypeTenConstraintWithNothingBeforeItLeavesEverythingAlone) {
    const TestSolid sq = append_psurface_square(&block_);
    const int32_t other = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    (void)other;
    build(sq);
    add_constraint(0, 10, 0, 3);
    gco_psurface* s = psurface(sq.surfaces[0]);
    s->rows[0][0] = 0.02;
    EXPECT_EQ(fix_psurf_constraints(ctx_, 0, 0.001), 0);
    EXPECT_DOUBLE_EQ(s->rows[0][0], 0.02);   // not even snapped
}

// Form 6 is outside the four boundary forms, so the side has no iso direction and no target can be
// made. The failure has to end the whole fix: D, 0.02 from its vertex, would be snapped if the
// last step still ran.
TEST_F(PsurfConstraintFix, AnUnsupportedEdgeFormFailsWithoutTheSideFixOrTheSnap) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.005);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    add_constraint(ps, 7, wall, 6);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    gco_psurface* s = psurface(w.surfaces[0]);
    s->rows[1][4] = 1.02;   // D, within the snap distance
    trace_on("psurf_form6_");
    EXPECT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), -1);
    EXPECT_DOUBLE_EQ(s->rows[1][4], 1.02);
    EXPECT_DOUBLE_EQ(s->rows[0][1], 0.0);
    // The number in the message is the iso form 6, not the constraint's type, which is 7 here.
    EXPECT_NE(progress_.written().find("psurf constraint isurface " + std::to_string(w.surfaces[0]) + " type 6 not supported"),
              std::string::npos);
}

// The wall is listed as coming before the psurface, but no constraint ties the two together. The
// entry is passed over with success, and the gap of 0.005 stays open.
TEST_F(PsurfConstraintFix, ABeforeEntryWithoutAConstraintIsSkipped) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.005);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    gco_psurface* s = psurface(w.surfaces[0]);
    EXPECT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), 0);
    EXPECT_DOUBLE_EQ(s->rows[0][1], 0.0);   // no side was bent
}

// Form 3 picks the side at parameter 0 of direction 2, which is row 0 of the net. The wall is the
// plane y = 0.005, so A and B gain 0.005 in y and keep their x, while row 1 stays in place.
TEST_F(PsurfConstraintFix, ASideAlongAPlaneNeighbourIsMovedIntoThePlane) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.005);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    add_constraint(ps, 7, wall, 3);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    ASSERT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), 0);
    gco_psurface* s = psurface(w.surfaces[0]);
    // Corners A and B moved into the wall, C and D kept.
    EXPECT_NEAR(s->rows[0][1] + s->origin[1], 0.005, 1e-9);
    EXPECT_NEAR(s->rows[0][4 + 1] + s->origin[1], 0.005, 1e-9);
    EXPECT_NEAR(s->rows[0][0] + s->origin[0], 0.0, 1e-9);
    EXPECT_NEAR(s->rows[0][4] + s->origin[0], 1.0, 1e-9);
    EXPECT_NEAR(s->rows[1][1] + s->origin[1], 1.0, 1e-12);
    EXPECT_NEAR(s->rows[1][4 + 1] + s->origin[1], 1.0, 1e-12);
    // The shared edge's vertices and curve lie in the wall.
    const gco_edge* ab = object<gco_edge>(block_, w.edges[0]);
    // Surface, vertices and edge curve have to move together. If only the net moved, the edge
    // would stay 0.005 away from the side it bounds.
    for (const int32_t v : {ab->vertid[0], ab->vertid[1]}) {
        EXPECT_NEAR(vertex(v)->org[1], 0.005, 1e-9);
        EXPECT_NEAR(vertex(v)->org[2], 0.0, 1e-9);
    }
    // Two points of three coordinates: indices 0 to 2 are the start and 3 to 5 the end.
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, ab->curvid, ends), 0);
    EXPECT_NEAR(ends[0], 0.0, 1e-9);
    EXPECT_NEAR(ends[1], 0.005, 1e-9);
    EXPECT_NEAR(ends[3], 1.0, 1e-9);
    EXPECT_NEAR(ends[4], 0.005, 1e-9);
    // The vertex table has to record that the vertex is now held. A ctype of 0 is what a free
    // vertex has, and a later step could then move it off the wall again.
    for (int32_t r = 0; r < tables_.vertex_count; ++r)
        if (tables_.vertices[r].vertex == ab->vertid[0]) {
            EXPECT_GE(tables_.vertices[r].ctype, 1);
        }
}

// Type 0 takes another route than type 7: the target is the edge curve rebuilt on the neighbour,
// not the neighbour's plane itself. The result is alike, with y going from 0 to 0.004 on row 0
// only.
TEST_F(PsurfConstraintFix, AnUnclassifiedConstraintBendsTheSideOntoTheEdgeRebuiltOnTheNeighbour) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.004);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    add_constraint(ps, 0, wall, 3);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    ASSERT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), 0);
    // The edge AB rebuilt on the wall lies at y = 0.004: the side follows it.
    const gco_psurface* s = psurface(w.surfaces[0]);
    EXPECT_NEAR(s->rows[0][1] + s->origin[1], 0.004, 1e-6);
    EXPECT_NEAR(s->rows[0][4 + 1] + s->origin[1], 0.004, 1e-6);
    EXPECT_NEAR(s->rows[1][1] + s->origin[1], 1.0, 1e-12);
    const gco_edge* ab = object<gco_edge>(block_, w.edges[0]);
    ASSERT_EQ(slot_entity_type(block_.gco_data, ab->curvid), GCO_PCURVE);
    // The middle parameter matters: a curve could have both ends on the wall and still bow away
    // from it in between.
    const double t[3] = {0, 0.5, 1};
    double p[9];
    ASSERT_EQ(eval_gco_curve(block_.gco_data, ab->curvid, 3, t, 1, p), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p[3 * i + 1], 0.004, 1e-6);
        EXPECT_NEAR(p[3 * i + 2], 0.0, 1e-6);
    }
    EXPECT_NEAR(p[0], 0.0, 1e-6);
    EXPECT_NEAR(p[6], 1.0, 1e-6);
}

// The wall stands twice in the "before" list, so the same constraint is met again when its side is
// already fixed. The second visit finds the same plane and reports the match, and the call still
// succeeds.
TEST_F(PsurfConstraintFix, ARepeatedPlaneConstraintOnAFixedSideKeepsTheFirstTarget) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.005);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    add_constraint(ps, 7, wall, 3);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    trace_on("psurf_repeat_");
    ASSERT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), 0);
    EXPECT_NE(progress_.written().find("psurf constraint - matching plane"), std::string::npos);
    EXPECT_NEAR(psurface(w.surfaces[0])->rows[0][1], 0.005, 1e-9);
}

// The zero weight belongs to C, in row 1, while the constraint moves row 0. The check therefore
// has to cover the whole net, not just the side to be bent, and has to come before the first
// change.
TEST_F(PsurfConstraintFix, ANetWithAWeightAtZeroIsRefusedWithNothingMoved) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.005);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    add_constraint(ps, 7, wall, 3);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    gco_psurface* s = psurface(w.surfaces[0]);
    s->rational = 1;
    s->rows[1][3] = 0.0;
    const gco_edge* ab = object<gco_edge>(block_, w.edges[0]);
    // Comparing the pointer also catches a curve that was replaced by a new one of the same shape.
    void* curve = block_.gco_data[ab->curvid].entity;
    EXPECT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), -1);
    EXPECT_DOUBLE_EQ(s->rows[0][1], 0.0);
    EXPECT_DOUBLE_EQ(vertex(ab->vertid[0])->org[1], 0.0);
    EXPECT_EQ(block_.gco_data[ab->curvid].entity, curve);
}

TEST_F(PsurfConstraintFix, ANetOfOneRowIsRefusedWithNothingMoved) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.005);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    add_constraint(ps, 7, wall, 3);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    gco_psurface* s = psurface(w.surfaces[0]);
    s->nrows = 1;
    const int status = fix_psurf_constraints(ctx_, ps, 0.001);
    // The true row count goes back before the checks, so that whatever uses or releases the net
    // afterwards sees both of its rows again.
    s->nrows = 2;
    EXPECT_EQ(status, -1);
    EXPECT_DOUBLE_EQ(s->rows[0][1], 0.0);
    EXPECT_DOUBLE_EQ(vertex(object<gco_edge>(block_, w.edges[0])->vertid[0])->org[1], 0.0);
}

TEST_F(PsurfConstraintFix, ASideWhoseEdgeStopsShortOfItsCornersKeepsTheCornersOnTheTarget) {
    // The psurface reaches from x = -0.5 to 1.5; its face only from 0 to 1.
    const int32_t s = append_gap_psurface(&block_, 1, 1, 2, 2, {{-0.5, 0, 0}, {1.5, 0, 0}, {-0.5, 1, 0}, {1.5, 1, 0}});
    const int32_t wall = append_gap_plane(&block_, {0, 0.005, 0}, {1, 0, 0}, {0, 0, 1});
    const std::vector<GapPoint> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, -1}, {1, 0, -1}};
    // The first four edges close the square's loop, 0-1-3-2-0. The last three go down from vertex
    // 1 and back up to vertex 0, and with the first edge they bound the wall.
    const int ends[7][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {1, 5}, {5, 4}, {4, 0}};
    std::vector<GapEdge> edges;
    for (const auto& e : ends) edges.push_back({append_gap_line(&block_, pts[e[0]], pts[e[1]]), e[0], e[1]});
    // The edge numbers in a face's loop start at one, so that a minus sign can mark an edge run
    // backwards. Edge 1 is used forwards by the psurface and backwards by the wall, which makes it
    // the shared edge.
    const TestSolid w = append_gap_solid(&block_, pts, edges, {{s, {1, 2, 3, 4}}, {wall, {-7, -6, -5, -1}}}, 27);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wset = set_of_face(w.faces[1]);
    add_constraint(ps, 7, wset, 3);
    ASSERT_EQ(append_before(&sets_[ps], wset), 0);
    trace_on("psurf_internal_");
    ASSERT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), 0);
    EXPECT_NE(progress_.written().find("Psurf edge internal vertex point calcs required"), std::string::npos);
    const gco_psurface* q = psurface(s);
    // The corners lie half a unit beyond the edge's ends. They must go to y = 0.005 at their own x
    // and must not be pulled to the vertices at x = 0 and x = 1.
    EXPECT_NEAR(q->rows[0][0] + q->origin[0], -0.5, 1e-9);
    EXPECT_NEAR(q->rows[0][1] + q->origin[1], 0.005, 1e-9);
    EXPECT_NEAR(q->rows[0][4] + q->origin[0], 1.5, 1e-9);
    EXPECT_NEAR(q->rows[0][4 + 1] + q->origin[1], 0.005, 1e-9);
    const gco_edge* ab = object<gco_edge>(block_, w.edges[0]);
    EXPECT_NEAR(vertex(ab->vertid[0])->org[1], 0.005, 1e-9);
    EXPECT_NEAR(vertex(ab->vertid[1])->org[0], 1.0, 1e-9);
}

// Two constraints claim side 3, first one of type 7 and then one of type 0. The later one is
// reported and dropped without failing the call, so the side stays at the 0.005 that the first one
// gave it.
TEST_F(PsurfConstraintFix, ARepeatedUnclassifiedConstraintOnAFixedSideKeepsTheFirstTarget) {
    const TestSolid w = append_psurface_square_with_wall(&block_, 0.005);
    build(w);
    const int32_t ps = set_of_face(w.faces[0]), wall = set_of_face(w.faces[1]);
    add_constraint(ps, 7, wall, 3);
    // A second entry naming the same wall for the same side, unclassified.
    surface_constraint c;
    c.type = 0;
    // face_id names the psurface's own set while the surface is still the wall's. This gives the
    // second constraint a "before" entry of its own, the one for ps appended below, which is met
    // after the wall's.
    c.face_id = ps;
    c.surf_gco_id = sets_[wall].surf_gco_id;
    c.iso_type = 3;
    ASSERT_EQ(insert_constraint(&sets_[ps], sets_[ps].nconstraint, c), 0);
    ASSERT_EQ(append_before(&sets_[ps], wall), 0);
    ASSERT_EQ(append_before(&sets_[ps], ps), 0);
    trace_on("psurf_repeat0_");
    ASSERT_EQ(fix_psurf_constraints(ctx_, ps, 0.001), 0);
    EXPECT_NE(progress_.written().find("Error in psurf repeat edge constraint type 0"), std::string::npos);
    EXPECT_NEAR(psurface(w.surfaces[0])->rows[0][1], 0.005, 1e-9);
}

// The caller owns the curve that comes back and has to free it. On a refusal the pointer stays
// null, so there is nothing to release.
TEST_F(PsurfConstraintFix, TheIsoCurveThroughTwoVerticesSpansThemAndNeedsThemOnOneLine) {
    const int32_t big = append_gap_psurface(&block_, 1, 1, 2, 2, {{-1, -1, 0}, {2, -1, 0}, {-1, 2, 0}, {2, 2, 0}});
    const TestSolid sq = append_psurface_square(&block_);
    build(sq);
    int32_t r = -1;
    for (int32_t k = 0; k < tables_.edge_count; ++k)
        if (tables_.edges[k].edge == sq.edges[0]) r = k;
    ASSERT_GE(r, 0);
    const edge_gap_row row = tables_.edges[r];
    int32_t type = 0;
    void* curve = nullptr;
    // AB runs along v = 1/3 of the big surface (y = 0): direction 2 holds v.
    ASSERT_EQ(psurf_iso_curve_through_vertices(block_.gco_data, big, 2, row.start_vertex_row, row.end_vertex_row,
                                               tables_.vertices, tables_.vertex_count, &type, &curve),
              0);
    ASSERT_EQ(type, GCO_PCURVE);
    gco_pcurve* c = static_cast<gco_pcurve*>(curve);
    double s0 = 0, s1 = 0;
    ASSERT_EQ(get_pcurve_extents(c, &s0, &s1), 0);
    double ends[6];
    ASSERT_EQ(pcurve_end_points(c, ends), 0);
    // Minimum and maximum are compared because the curve may run either way between the vertices.
    // The surface spans x from -1 to 2, so ends at 0 and 1 show that the curve was cut to the
    // vertices.
    EXPECT_NEAR(std::fmin(ends[0], ends[3]), 0.0, 1e-9);
    EXPECT_NEAR(std::fmax(ends[0], ends[3]), 1.0, 1e-9);
    EXPECT_NEAR(ends[1], 0.0, 1e-9);
    free_pcurve(&c);
    // Direction 1 holds u, which differs by a third of the range: refused.
    curve = nullptr;
    EXPECT_EQ(psurf_iso_curve_through_vertices(block_.gco_data, big, 1, row.start_vertex_row, row.end_vertex_row,
                                               tables_.vertices, tables_.vertex_count, &type, &curve),
              -1);
    EXPECT_EQ(curve, nullptr);
    EXPECT_EQ(psurf_iso_curve_through_vertices(block_.gco_data, big, 2, -1, row.end_vertex_row, tables_.vertices,
                                               tables_.vertex_count, &type, &curve),
              -1);
}

// tables_.face_count is one past the last set, so the two calls try the nearest bad index on
// either side.
TEST_F(PsurfConstraintFix, ASetIndexOutsideTheSetsIsRefused) {
    const TestSolid sq = append_psurface_square(&block_);
    build(sq);
    EXPECT_EQ(fix_psurf_constraints(ctx_, -1, 0.001), -1);
    EXPECT_EQ(fix_psurf_constraints(ctx_, tables_.face_count, 0.001), -1);
}

}  // namespace psurface_constraint_fix_tests
