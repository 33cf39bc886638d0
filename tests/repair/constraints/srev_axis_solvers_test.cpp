// The axis solvers of surfaces of revolution (identical, same, coaxial and
// same-axis neighbours), their iso-edge refit and the curve trims and plane
// sections they use, on hand-made clusters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_eval.h"
#include "repair/constraints/srev_axis_solvers.h"
#include "repair/constraints/srev_solver_rig.h"

namespace srev_axis_tests {

constexpr double kTau = 6.283185307179586;

// Fixture for the tests that run a whole solver: two_cylinders() has to come first, since the ids
// below stay 0 until it fills them. A test then adds a constraint from the own face to the
// neighbour face and passes its index to the solver.
class SrevAxis : public SrevRig {
protected:
    // Two cylinders of radius r about z meeting along the circle at z = 5:
    // the neighbour exact (0 to 10), this one perturbed (5 to 10), the
    // shared edge an arc over half a turn with perturbed vertices.
    void two_cylinders(double r, double s0, double e0, double s1, double e1) {
        neighbour_ = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {r, 0, 0}, {r, 0, 10}, s0, e0));
        // The axis is 0.0005 off in x and leans by 0.0003 in y towards z = 10. The generator is
        // only 0.0003 further out and leans the same way, so this cylinder's radius is r - 0.0002,
        // not r.
        own_ = add(GCO_SREVOLUTION, make_line_srev({0.0005, 0, 5}, {0.0005, 0.0003, 10}, {r + 0.0003, 0, 5},
                                                   {r + 0.0003, 0.0003, 10}, s1, e1));
        arc_ = add(GCO_CONIC, make_test_arc({0, 0, 5.0002}, {1, 0, 0}, {0, 1, 0}, r + 0.0002, 0, kTau / 2));
        const int32_t v0 = add_vertex({r + 0.0002, 0, 5.0002});
        // The arc ends at (-r - 0.0002, 0, 5.0002), so this vertex lies slightly off the arc as
        // well as off both cylinders.
        const int32_t v1 = add_vertex({-r - 0.0001, 0.0001, 5.0001});
        fn_ = add_face(neighbour_);
        fo_ = add_face(own_);
        edge_ = add_edge(arc_, v0, v1, own_, neighbour_);
        edge_rows_[edge_].form_a = 3;
        face_uses(fo_, edge_);
        face_uses(fn_, edge_);
        build();
    }
    int32_t neighbour_ = 0, own_ = 0, arc_ = 0, fn_ = 0, fo_ = 0, edge_ = 0;
};

TEST(SrevAngleRanges, TwoRangesMakingOneTurnJoinExactly) {
    // The own end meets the neighbour's start at 1.5, and the neighbour's end at one turn is the
    // own start but for 0.00003. Closing that gap puts the start at exactly 0.
    double s = 0.00003, e = 1.5;
    join_srev_angle_ranges(&s, &e, 1.5, kTau);
    EXPECT_DOUBLE_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(e, 1.5);
}

TEST(SrevAngleRanges, ARangeEndingNearTheNeighboursStartIsShifted) {
    // The end overshoots the neighbour's start by 0.00005. Both ends move back by that amount, so
    // the span of 0.50005 is kept.
    double s = 0.5, e = 1.00005;
    join_srev_angle_ranges(&s, &e, 1.0, 2.0);
    EXPECT_NEAR(s, 0.49995, 1e-12);
    EXPECT_DOUBLE_EQ(e, 1.0);
}

TEST(SrevConicTrim, AnEndBelowTheStartGoesOnByAFullTurn) {
    gco_conic* c = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, kTau);
    // Counted upwards from 5.5, the conic reaches the second point only after passing a full turn,
    // so the end is 0.5 + 6.2832 = 6.7832 and the span about 1.283.
    double ends[6] = {std::cos(5.5), std::sin(5.5), 0, std::cos(0.5), std::sin(0.5), 0};
    // This is the circle's own direction at 5.5, so the trim has no cause to reverse it.
    const double T0[3] = {-std::sin(5.5), std::cos(5.5), 0};
    ASSERT_EQ(trim_conic_to_end_points(&c, ends, T0), 0);
    EXPECT_NEAR(c->start_angle, 5.5, 1e-9);
    EXPECT_NEAR(c->end_angle, 0.5 + kTau, 1e-9);
    free_conic(&c);
}

TEST(SrevConicTrim, AStartTangentAgainstTheConicReversesIt) {
    gco_conic* c = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, kTau);
    // Run upwards from (1, 0), the circle would take three quarters of a turn to reach (0, -1).
    // The tangent towards -y asks for the short way, a quarter turn.
    double ends[6] = {1, 0, 0, 0, -1, 0};
    const double T0[3] = {0, -1, 0};
    ASSERT_EQ(trim_conic_to_end_points(&c, ends, T0), 0);
    double p[6];
    ASSERT_EQ(eval_conic_derivs(c, 1, &c->start_angle, 0, p), 0);
    // p holds the point in its first three places and the derivative in the next three, so p[4] is
    // the y part of the direction at the start.
    EXPECT_NEAR(p[0], 1, 1e-9);
    EXPECT_LT(p[4], 0);
    ASSERT_EQ(eval_conic(c, 1, &c->end_angle, 0, p), 0);
    EXPECT_NEAR(p[1], -1, 1e-9);
    EXPECT_NEAR(c->end_angle - c->start_angle, kTau / 4, 1e-9);
    free_conic(&c);
}

TEST(SrevPlaneSection, ACylinderCutAtSixtyDegreesGivesAnEllipse) {
    gco_srevolution* s = make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTau);
    const double a = kTau / 6;  // 60 degrees between normal and axis
    // The two directions give the normal (sin a, 0, cos a), at angle a to z. The minor half axis
    // is the radius 2 and the major one 2 / cos 60 = 4. The ellipse spans z = 5 ± 3.46, within the
    // cylinder's 0 to 10.
    gco_plane* p = make_test_plane({0, 0, 5}, {std::cos(a), 0, -std::sin(a)}, {0, 1, 0});
    gco_conic* c = nullptr;
    ASSERT_EQ(srev_plane_section(s, p, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 'e');
    EXPECT_NEAR(c->hminor, 2.0, 1e-9);
    EXPECT_NEAR(c->hmajor, 4.0, 1e-9);
    // Every point of the section lies on the cylinder and in the plane.
    for (int i = 0; i < 8; ++i) {
        const double t = kTau * i / 8, q[1] = {t};
        double X[3];
        ASSERT_EQ(eval_conic(c, 1, q, 0, X), 0);
        EXPECT_NEAR(std::hypot(X[0], X[1]), 2.0, 1e-9);
        EXPECT_NEAR(std::sin(a) * X[0] + std::cos(a) * (X[2] - 5), 0.0, 1e-9);
    }
    free_conic(&c);
    // The call takes a void**, to which a gco_plane** does not convert, hence the copy. p itself
    // still holds the old address afterwards.
    void* ph = p;
    free_plain_object(&ph);
    free_srevolution(&s);
}

TEST(SrevPlaneSection, APerpendicularPlaneGivesACircle) {
    gco_srevolution* s = make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTau);
    gco_plane* p = make_test_plane({0, 0, 3}, {1, 0, 0}, {0, 1, 0});
    gco_conic* c = nullptr;
    ASSERT_EQ(srev_plane_section(s, p, &c), 0);
    EXPECT_EQ(c->type, 'a');
    EXPECT_NEAR(c->hmajor, 2.0, 1e-12);
    double C[3];
    srev_support::conic_centre(c, C);
    EXPECT_NEAR(C[2], 3.0, 1e-12);
    free_conic(&c);
    void* ph = p;
    free_plain_object(&ph);
    free_srevolution(&s);
}

TEST(SrevPlaneSection, APlaneAlongTheAxisHasNoClosedSection) {
    gco_srevolution* s = make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTau);
    // The plane contains the axis, so it would cut the cylinder in straight lines. The refusal
    // must leave c null, and so there is no conic to free.
    gco_plane* p = make_test_plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    gco_conic* c = nullptr;
    EXPECT_EQ(srev_plane_section(s, p, &c), -1);
    EXPECT_EQ(c, nullptr);
    void* ph = p;
    free_plain_object(&ph);
    free_srevolution(&s);
}

TEST_F(SrevAxis, IdenticalCylinderTakesTheNeighboursAxisAndTheEdgeLiesOnBoth) {
    two_cylinders(2.0, 0, kTau, 0, kTau);
    const int32_t ci = constrain(fo_, 1, fn_);
    ASSERT_EQ(solve_srev_type1(context(), fo_, own_, ci, 1e-6), 0);
    // Compared exactly, without a tolerance: the neighbour's axis points must arrive unchanged.
    EXPECT_EQ(axis_points(own_), axis_points(neighbour_));
    EXPECT_LT(edge_surface_gap(edge_, own_), 1e-9);
    EXPECT_LT(edge_surface_gap(edge_, neighbour_), 1e-9);
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_LT(surface_distance(neighbour_, vertex_of_row(r)->org), 1e-9);
        EXPECT_EQ(vertex_rows_[r].ctype, 1);
        EXPECT_EQ(vertex_rows_[r].set_curve, arc_);
    }
}

TEST_F(SrevAxis, SameSurfaceJoinsTheAngleRanges) {
    // Same ranges as in the first angle test, here taken through the whole solver.
    two_cylinders(2.0, 1.5, kTau, 0.00003, 1.5);
    const int32_t ci = constrain(fo_, 2, fn_);
    ASSERT_EQ(solve_srev_type2(context(), fo_, own_, ci, 1e-6), 0);
    EXPECT_DOUBLE_EQ(srev(own_)->start_angle, 0.0);
    EXPECT_DOUBLE_EQ(srev(own_)->end_angle, 1.5);
    EXPECT_LT(edge_surface_gap(edge_, neighbour_), 1e-9);
}

TEST_F(SrevAxis, CoaxialCylinderMovesOntoTheNeighboursAxis) {
    two_cylinders(2.0, 0, kTau, 0, kTau);
    const int32_t ci = constrain(fo_, 3, fn_);
    ASSERT_EQ(solve_srev_type3(context(), fo_, own_, ci, 1e-6), 0);
    const std::vector<double> a = axis_points(own_);
    // Only x and y are checked: coaxial fixes the line, not where along z the axis points lie.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(a[3 * i], 0.0, 1e-9);
        EXPECT_NEAR(a[3 * i + 1], 0.0, 1e-9);
    }
    EXPECT_LT(edge_surface_gap(edge_, own_), 1e-9);
    EXPECT_LT(edge_surface_gap(edge_, neighbour_), 1e-9);
}

TEST_F(SrevAxis, NoSharedEdgeFailsWithTheLocationMessage) {
    two_cylinders(2.0, 0, kTau, 0, kTau);
    // The edge row still names both surfaces, but with no uses on the own face the solver cannot
    // find the edge.
    faces_[fo_].count = 0;
    const int32_t ci = constrain(fo_, 3, fn_);
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev_axis_"));
    EXPECT_EQ(solve_srev_type3(context(), fo_, own_, ci, 1e-6), -1);
    EXPECT_NE(progress_.written().find("Error in location of srev type3 constraint edge"), std::string::npos);
}

TEST_F(SrevAxis, AGeneratorOfTwoSegmentsLeavesTheAxisAsItWas) {
    two_cylinders(2.0, 0, kTau, 0, kTau);
    gco_string* g = static_cast<gco_string*>(srev(own_)->generator->object);
    // The added points begin at the old generator's end and run out to radius 2.5, so the
    // generator is no longer one straight line.
    const double extra[6] = {2.0003, 0.0003, 10, 2.5, 0, 11};
    g = modify_string(&g, 1, 2, extra);
    srev(own_)->generator->object = g;
    // Taken after the generator is changed, so a difference can come only from the solver.
    const std::vector<double> before = axis_points(own_);
    const int32_t ci = constrain(fo_, 3, fn_);
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev_axis_"));
    EXPECT_EQ(solve_srev_type3(context(), fo_, own_, ci, 1e-6), -1);
    // This is not the location message: the edge was found and the failure came later.
    EXPECT_NE(progress_.written().find("Error in processing of srev type3 constraint"), std::string::npos);
    EXPECT_EQ(axis_points(own_), before);
}

TEST_F(SrevAxis, ANeighbourThatIsNoSrevFails) {
    two_cylinders(2.0, 0, kTau, 0, kTau);
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // Only the face is switched to the plane; the edge still names the old neighbour.
    face_surfaces_[fn_] = plane;
    const int32_t ci = constrain(fo_, 1, fn_);
    const std::vector<double> before = axis_points(own_);
    EXPECT_EQ(solve_srev_type1(context(), fo_, own_, ci, 1e-6), -1);
    EXPECT_EQ(axis_points(own_), before);
}

TEST_F(SrevAxis, EchoFixerRefitsTheSharedEdgeOnly) {
    two_cylinders(2.0, 0, kTau, 0, kTau);
    const std::vector<double> before = axis_points(own_);
    const int32_t ci = constrain(fo_, 3, fn_);
    ASSERT_EQ(fix_srev_echo_type3(context(), fo_, own_, ci, 1e-6), 0);
    // The own axis keeps its 0.0005 offset, so the two cylinders still differ and the refitted
    // edge is measured against the own one alone.
    EXPECT_EQ(axis_points(own_), before);
    EXPECT_LT(edge_surface_gap(edge_, own_), 1e-9);
}

}  // namespace srev_axis_tests
