// The fillet-block solver of a surface of revolution on hand-made blocks:
// a ring between two walls about one axis (solved directly and through the
// block solve), walls whose axes no longer coincide, a cone member, three
// members meeting in a corner, and the edge fixer of a secondary fillet
// constraint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "repair/constraints/srev_fillet_block_solver.h"
#include "repair/constraints/srev_solver_rig.h"

namespace srev_fillet_block_tests {

constexpr double kTurn = 6.283185307179586;

// (radial distance, axial position) of p about the line A0-A1.
void meridian(const double* A, const double p[3], double* radial, double* axial) {
    double d[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& x : d) x /= l;
    const double r[3] = {p[0] - A[0], p[1] - A[1], p[2] - A[2]};
    const double s = r[0] * d[0] + r[1] * d[1] + r[2] * d[2];
    *axial = s;
    *radial = std::sqrt(std::fmax(0.0, r[0] * r[0] + r[1] * r[1] + r[2] * r[2] - s * s));
}

// Distance of the 2D point (x, y) from the line through (x0, y0), (x1, y1).
double line_distance_2d(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    return std::fabs((x - x0) * dy - (y - y0) * dx) / std::hypot(dx, dy);
}

// A ring (the groove floor: an arc of radius 2 below z = 6, centred near
// radius 5 about z) between an outer wall of radius 7 and an inner wall
// (radius 3 by default, or a cone), each joined to the floor by a full
// circle at z = 6.
struct Walls {
    CPoint inner_axis0{0, 0, 0}, inner_axis1{0, 0, 10};
    CPoint inner_g0{3, 0, 2}, inner_g1{3, 0, 10};
    CPoint outer_g0{7, 0, 2}, outer_g1{7, 0, 10};
    CPoint floor_axis0{0.0002, 0, 0}, floor_axis1{0, 0.0001, 10};
    CPoint centre{5.0003, 0, 6.0001};
    bool floor_is_arc = true;
    bool outer_tabulated = false;  // the outer wall a tabulated cylinder swept from its circle
};

class SrevGroove : public SrevRig {
protected:
    void groove(const Walls& w) {
        if (w.outer_tabulated) {
            gco_conic* g = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 7, 0, kTurn);
            outer_ = add(GCO_TCYLINDER, make_arc_tcyl(g, {0, 0, 0}, {0, 0, 10}, 0, 1));
        } else {
            outer_ = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, w.outer_g0, w.outer_g1, 0, kTurn));
        }
        inner_ = add(GCO_SREVOLUTION, make_line_srev(w.inner_axis0, w.inner_axis1, w.inner_g0, w.inner_g1, 0, kTurn));
        if (w.floor_is_arc) {
            gco_conic* k = make_test_arc(w.centre, {1, 0, 0}, {0, 0, -1}, 2, 0, kTurn / 2);
            floor_ = add(GCO_SREVOLUTION, make_arc_srev(w.floor_axis0, w.floor_axis1, k, 0, kTurn));
        } else {
            floor_ = add(GCO_SREVOLUTION, make_line_srev(w.floor_axis0, w.floor_axis1, {5, 0, 4}, {5, 0, 6}, 0, kTurn));
        }
        const int32_t c_out = add(GCO_CONIC, make_test_arc({0, 0, 6.0002}, {1, 0, 0}, {0, 1, 0}, 7.0002, 0, kTurn));
        const int32_t c_in = add(GCO_CONIC, make_test_arc({0, 0, 5.9998}, {1, 0, 0}, {0, 1, 0}, 3.0001, 0, kTurn));
        const int32_t v_out = add_vertex({7.0002, 0, 6.0002}), v_in = add_vertex({3.0001, 0, 5.9998});
        fo_ = add_face(outer_);
        fi_ = add_face(inner_);
        ff_ = add_face(floor_);
        e_out_ = add_edge(c_out, v_out, v_out, floor_, outer_);
        e_in_ = add_edge(c_in, v_in, v_in, floor_, inner_);
        face_uses(ff_, e_out_);
        face_uses(ff_, e_in_);
        face_uses(fo_, e_out_);
        face_uses(fi_, e_in_);
        build();
    }
    const gco_conic* arc() { return static_cast<const gco_conic*>(srev(floor_)->generator->object); }
    void centre(double C[3]) { srev_support::conic_centre(arc(), C); }
    int32_t outer_ = 0, inner_ = 0, floor_ = 0, fo_ = 0, fi_ = 0, ff_ = 0, e_out_ = 0, e_in_ = 0;
};

TEST_F(SrevGroove, TwoCoaxialWallsPutTheFloorOnTheirAxisTouchingBoth) {
    groove(Walls{});
    const int32_t members[2] = {outer_, inner_};
    ASSERT_EQ(solve_srev_2xtype10(context(), ff_, floor_, members, 1e-3, 1e-6), 0);
    const double* A = srev(floor_)->axis->sections[0].points;
    for (int i : {0, 1, 3, 4}) EXPECT_NEAR(A[i], 0.0, 1e-15) << "axis coordinate " << i;
    double C[3], r = 0, z = 0;
    centre(C);
    meridian(A, C, &r, &z);
    EXPECT_NEAR(r, 5.0, 1e-12);
    EXPECT_NEAR(C[2], 6.0001, 1e-12);  // the walls are straight: no axial move
    EXPECT_NEAR(arc()->hmajor, 2.0, 0.0);
    // Both circles are refitted onto their walls at the block station.
    EXPECT_LT(edge_surface_gap(e_out_, outer_), 1e-9);
    EXPECT_LT(edge_surface_gap(e_in_, inner_), 1e-9);
    EXPECT_LT(edge_surface_gap(e_out_, floor_), 1e-9);
    EXPECT_LT(edge_surface_gap(e_in_, floor_), 1e-9);
    // Still whole circles.
    for (int32_t e : {e_out_, e_in_}) {
        const gco_conic* c = object<gco_conic>(block_, edge_of_row(e)->curvid);
        EXPECT_NEAR(c->end_angle - c->start_angle, kTurn, 1e-9) << "edge row " << e;
    }
}

TEST_F(SrevGroove, ATabulatedOuterWallAndAConeInnerWallGiveTheTangentCentre) {
    Walls w;
    w.outer_tabulated = true;
    w.inner_g0 = {3, 0, 2};
    w.inner_g1 = {4, 0, 10};
    w.centre = {5.3, 0, 6.0001};
    groove(w);
    const int32_t members[2] = {outer_, inner_};
    ASSERT_EQ(solve_srev_2xtype10(context(), ff_, floor_, members, 1e-3, 1e-6), 0);
    double C[3], r = 0, z = 0;
    centre(C);
    meridian(srev(floor_)->axis->sections[0].points, C, &r, &z);
    EXPECT_NEAR(r, 5.0, 1e-12);
    EXPECT_NEAR(line_distance_2d(r, C[2], 3, 2, 4, 10), 2.0, 1e-12);
    EXPECT_LT(edge_surface_gap(e_out_, outer_), 1e-9);
    EXPECT_LT(edge_surface_gap(e_out_, floor_), 1e-9);
    EXPECT_LT(edge_surface_gap(e_in_, inner_), 1e-9);
    EXPECT_LT(edge_surface_gap(e_in_, floor_), 1e-9);
}

TEST_F(SrevGroove, TheBlockSolveOfCoaxialWallsGoesToTheTwoWallSolve) {
    groove(Walls{});
    const int32_t list[2] = {constrain(ff_, 10, fo_), constrain(ff_, 10, fi_)};
    ASSERT_EQ(solve_srev_type10(context(), ff_, floor_, 2, list, 1e-6, 1e-3), 0);
    double C[3], r = 0, z = 0;
    centre(C);
    meridian(srev(floor_)->axis->sections[0].points, C, &r, &z);
    EXPECT_NEAR(r, 5.0, 1e-12);
    EXPECT_LT(edge_surface_gap(e_out_, floor_), 1e-9);
    EXPECT_LT(edge_surface_gap(e_in_, floor_), 1e-9);
}

TEST_F(SrevGroove, AConeWallGivesACentreTangentToBothGenerators) {
    Walls w;
    w.inner_g0 = {3, 0, 2};
    w.inner_g1 = {4, 0, 10};
    w.centre = {5.3, 0, 6.0001};
    groove(w);
    const int32_t members[2] = {outer_, inner_};
    ASSERT_EQ(solve_srev_2xtype10(context(), ff_, floor_, members, 1e-3, 1e-6), 0);
    double C[3], r = 0, z = 0;
    centre(C);
    meridian(srev(floor_)->axis->sections[0].points, C, &r, &z);
    EXPECT_NEAR(r, 5.0, 1e-12);                                        // 2 inside the outer wall
    EXPECT_NEAR(line_distance_2d(r, C[2], 3, 2, 4, 10), 2.0, 1e-12);  // 2 off the cone
    EXPECT_LT(edge_surface_gap(e_in_, inner_), 1e-9);
}

class SrevGrooveRefusal : public SrevGroove, public ::testing::WithParamInterface<int> {};

// Two-wall solves that must fail with the floor left as it was.
std::vector<std::pair<std::string, Walls>> refusals() {
    std::vector<std::pair<std::string, Walls>> out;
    Walls w;
    w.inner_axis0 = {0.0005, 0, 0};
    w.inner_axis1 = {0.0005, 0, 10};
    out.emplace_back("InnerWallAxisMovedOffTheOuterOne", w);
    w = Walls{};
    w.floor_axis0 = {0.002, 0, 0};
    out.emplace_back("FloorAxisBeyondTheHealingTolerance", w);
    w = Walls{};
    w.inner_g0 = {2, 0, 2};
    w.inner_g1 = {2, 0, 10};
    out.emplace_back("WallsTooFarApartForTheArc", w);
    w = Walls{};
    w.floor_is_arc = false;
    out.emplace_back("AStraightFloor", w);
    return out;
}

TEST_P(SrevGrooveRefusal, FailsAndLeavesTheFloorAsItWas) {
    const auto [name, walls] = refusals()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(name);
    groove(walls);
    const std::vector<double> axis = axis_points(floor_);
    gco_conic before{};
    if (walls.floor_is_arc) before = *arc();
    const int32_t members[2] = {outer_, inner_};
    EXPECT_EQ(solve_srev_2xtype10(context(), ff_, floor_, members, 1e-3, 1e-6), -1);
    EXPECT_EQ(axis_points(floor_), axis);
    if (walls.floor_is_arc) {
        EXPECT_EQ(std::memcmp(&before, arc(), sizeof before), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SrevGrooveRefusal, ::testing::Range(0, 4));

// The inner wall tilted so that its axis meets the outer wall's at its own
// unmoved end: the point where the axes meet lies on the axis, far from the
// floor's arc centre, and is no block centre. The floor stays as it was.
TEST_F(SrevGroove, WallAxesMeetingFarFromTheArcFailWithTheFloorUnchanged) {
    Walls w;
    w.inner_axis0 = {-0.0003, 0.0005, 0};
    w.inner_g0 = {2.9997, 0.0005, 2};
    groove(w);
    const int32_t list[2] = {constrain(ff_, 10, fo_), constrain(ff_, 10, fi_)};
    const std::vector<double> axis = axis_points(floor_);
    const gco_conic before = *arc();
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev10g_"));
    EXPECT_EQ(solve_srev_type10(context(), ff_, floor_, 2, list, 1e-6, 1e-3), -1);
    EXPECT_NE(progress_.written().find("Error in fillet block centre calcs for type 10 constraint\n"),
              std::string::npos);
    EXPECT_EQ(axis_points(floor_), axis);
    EXPECT_EQ(std::memcmp(&before, arc(), sizeof before), 0);
}

// Parallel walls apart: no meeting point and no common axis.
TEST_F(SrevGroove, ParallelWallsApartFailWithTheFloorUnchanged) {
    Walls w;
    w.inner_axis0 = {0.0005, 0, 0};
    w.inner_axis1 = {0.0005, 0, 10};
    groove(w);
    const int32_t list[2] = {constrain(ff_, 10, fo_), constrain(ff_, 10, fi_)};
    const std::vector<double> axis = axis_points(floor_);
    const gco_conic before = *arc();
    EXPECT_EQ(solve_srev_type10(context(), ff_, floor_, 2, list, 1e-6, 1e-3), -1);
    EXPECT_EQ(axis_points(floor_), axis);
    EXPECT_EQ(std::memcmp(&before, arc(), sizeof before), 0);
}

// One cone member (radius 6 at z = 0 to 8 at z = 10 about z) and an arc of
// radius 2 inside it.
class SrevConeMember : public SrevRig {
protected:
    void block(const CPoint& centre, bool arc_generator = true, bool cone_generator_string = true) {
        if (cone_generator_string) {
            cone_ = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {6, 0, 0}, {8, 0, 10}, 0, kTurn));
        } else {
            gco_conic* g = make_test_arc({0, 0, 5}, {1, 0, 0}, {0, 0, 1}, 6, -1, 1);
            cone_ = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 10}, g, 0, kTurn));
        }
        if (arc_generator) {
            gco_conic* k = make_test_arc(centre, {1, 0, 0}, {0, 0, 1}, 2, -1, 1);
            ring_ = add(GCO_SREVOLUTION, make_arc_srev({0.0002, 0, 0}, {0, 0.0001, 1}, k, 0, kTurn));
        } else {
            ring_ = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {4, 0, 0}, {4, 0, 1}, 0, kTurn));
        }
        fc_ = add_face(cone_);
        fr_ = add_face(ring_);
        build();
    }
    const gco_conic* arc() { return static_cast<const gco_conic*>(srev(ring_)->generator->object); }
    int32_t cone_ = 0, ring_ = 0, fc_ = 0, fr_ = 0;
};

TEST_F(SrevConeMember, TheArcCentreMovesToTheArcRadiusOffTheConeGenerator) {
    block({4.6, 0, 5});
    double Q[3] = {0, 0, 0};
    ASSERT_EQ(fix_srev_type10_cone_centre(context(), ring_, cone_, 1e-6, 1e-3, Q), 0);
    double C[3];
    srev_support::conic_centre(arc(), C);
    const double A[6] = {0, 0, 0, 0, 0, 1};
    double r = 0, z = 0;
    meridian(A, C, &r, &z);
    EXPECT_NEAR(line_distance_2d(r, z, 6, 0, 8, 10), 2.0, 1e-12);
    EXPECT_NEAR(C[1], 0.0, 1e-15);  // in the arc's own meridian
    // Moved along the generator's normal: the foot on the generator stays,
    // and the block point is on the cone's axis at that foot's station.
    const double u[2] = {2 / std::sqrt(104.0), 10 / std::sqrt(104.0)};
    const double foot_before = (4.6 - 6) * u[0] + 5 * u[1], foot_after = (r - 6) * u[0] + z * u[1];
    EXPECT_NEAR(foot_after, foot_before, 1e-12);
    EXPECT_NEAR(Q[0], 0.0, 1e-15);
    EXPECT_NEAR(Q[1], 0.0, 1e-15);
    EXPECT_NEAR(Q[2], foot_before * u[1], 1e-12);
    EXPECT_NEAR(arc()->hmajor, 2.0, 0.0);
}

TEST_F(SrevConeMember, AnArcAlreadyTouchingTheConeStays) {
    // The point 2 off the generator inward at z = 5: (7 - 2 * 10 / sqrt(104), 5 + 2 * 2 / sqrt(104)).
    const double n = std::sqrt(104.0);
    block({7 - 20 / n, 0, 5 + 4 / n});
    const gco_conic before = *arc();
    double Q[3];
    ASSERT_EQ(fix_srev_type10_cone_centre(context(), ring_, cone_, 1e-6, 1e-3, Q), 0);
    double C0[3], C1[3];
    srev_support::conic_centre(&before, C0);
    srev_support::conic_centre(arc(), C1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(C1[i], C0[i], 1e-12);
}

TEST_F(SrevConeMember, AnArcCentreOnTheConeAxisIsRefusedUnchanged) {
    block({0, 0, 5});
    const gco_conic before = *arc();
    double Q[3];
    EXPECT_EQ(fix_srev_type10_cone_centre(context(), ring_, cone_, 1e-6, 1e-3, Q), -1);
    EXPECT_EQ(std::memcmp(&before, arc(), sizeof before), 0);
}

TEST_F(SrevConeMember, AStraightSolvedSrevIsRefused) {
    block({4.6, 0, 5}, false, true);
    double Q[3];
    EXPECT_EQ(fix_srev_type10_cone_centre(context(), ring_, cone_, 1e-6, 1e-3, Q), -1);
}

TEST_F(SrevConeMember, AMemberWithAnArcGeneratorIsRefused) {
    block({4.6, 0, 5}, true, false);
    const gco_conic before = *arc();
    double Q[3];
    EXPECT_EQ(fix_srev_type10_cone_centre(context(), ring_, cone_, 1e-6, 1e-3, Q), -1);
    EXPECT_EQ(std::memcmp(&before, arc(), sizeof before), 0);
}

TEST_F(SrevConeMember, TheBlockSolveOfOneConeMemberUsesTheConeCentreAndTheConeAxis) {
    block({4.6, 0, 5});
    const int32_t list[1] = {constrain(fr_, 10, fc_)};
    // No shared edge: the arc and axis are solved, the edge location fails.
    EXPECT_EQ(solve_srev_type10(context(), fr_, ring_, 1, list, 1e-6, 1e-3), -1);
    double C[3];
    srev_support::conic_centre(arc(), C);
    const double A[6] = {0, 0, 0, 0, 0, 1};
    double r = 0, z = 0;
    meridian(A, C, &r, &z);
    EXPECT_NEAR(line_distance_2d(r, z, 6, 0, 8, 10), 2.0, 1e-12);
    const double* B = srev(ring_)->axis->sections[0].points;
    for (int i : {0, 1, 3, 4}) EXPECT_NEAR(B[i], 0.0, 1e-15) << "axis coordinate " << i;
}

// A sphere corner of three cylinders of radius 2 along x, y and z whose
// axes meet at (8, 8, 8); the sphere's centre and axis are off by a little.
class SrevCorner : public SrevRig {
protected:
    void corner(bool first_two_parallel) {
        const CPoint axes[3][2] = {{{0, 8, 8}, {10, 8, 8}}, {{8, 0, 8}, {8, 10, 8}}, {{8, 8, 0}, {8, 8, 10}}};
        for (int i = 0; i < 3; ++i) {
            CPoint a0 = axes[i][0], a1 = axes[i][1], g0 = a0, g1 = a1;
            if (first_two_parallel && i == 1) {
                // Along x like the first, 4 above it.
                a0 = {0, 8, 12};
                a1 = {10, 8, 12};
                g0 = a0;
                g1 = a1;
            }
            const int k = (i == 0 || (first_two_parallel && i == 1)) ? 2 : 0;  // a direction across the axis
            g0[k] += 2;
            g1[k] += 2;
            members_.push_back(add(GCO_SREVOLUTION, make_line_srev(a0, a1, g0, g1, 0, kTurn)));
        }
        gco_conic* k = make_test_arc({8.0003, 7.9998, 8.0002}, {1, 0, 0}, {0, 0, 1}, 2, 0, kTurn / 4);
        sphere_ = add(GCO_SREVOLUTION, make_arc_srev({8.0003, 7.9998, 0}, {8.0003, 7.9998, 1}, k, 0, kTurn / 4));
        for (int32_t m : members_) faces_of_members_.push_back(add_face(m));
        fs_ = add_face(sphere_);
        for (size_t i = 0; i < members_.size(); ++i) {
            // A short string edge between the sphere and each member.
            const int32_t curve = add(GCO_STRING, make_line_string({9, 9, 9.7}, {9.5, 9, 9.6}));
            const int32_t v0 = add_vertex({9, 9, 9.7}), v1 = add_vertex({9.5, 9, 9.6});
            const int32_t e = add_edge(curve, v0, v1, sphere_, members_[i]);
            face_uses(fs_, e);
        }
        build();
    }
    std::vector<int32_t> members_, faces_of_members_;
    int32_t sphere_ = 0, fs_ = 0;
};

TEST_F(SrevCorner, TheSphereCentreMovesToWhereTheMemberAxesMeet) {
    corner(false);
    std::vector<int32_t> list;
    for (int32_t f : faces_of_members_) list.push_back(constrain(fs_, 10, f));
    solve_srev_type10(context(), fs_, sphere_, 3, list.data(), 1e-6, 1e-3);
    double C[3];
    srev_support::conic_centre(static_cast<const gco_conic*>(srev(sphere_)->generator->object), C);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(C[i], 8.0, 1e-12);
    const double* A = srev(sphere_)->axis->sections[0].points;
    EXPECT_NEAR(A[0], 8.0, 1e-12);
    EXPECT_NEAR(A[1], 8.0, 1e-12);
}

TEST_F(SrevCorner, FirstTwoAxesParallelTakeTheCentreFromTheFirstAndThird) {
    corner(true);
    std::vector<int32_t> list;
    for (int32_t f : faces_of_members_) list.push_back(constrain(fs_, 10, f));
    solve_srev_type10(context(), fs_, sphere_, 3, list.data(), 1e-6, 1e-3);
    double C[3];
    srev_support::conic_centre(static_cast<const gco_conic*>(srev(sphere_)->generator->object), C);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(C[i], 8.0, 1e-12);
}

// The secondary fillet constraint between a ring (arc of radius 2 centred
// at radius 5, z = 6, about z) and a straight wall of radius 7 about z: an
// srev (parallel circles) or a tabulated cylinder swept from its circle
// (copies of the circle). The edge between them was a circle a little off.
class SrevEchoType10 : public SrevRig {
protected:
    void pair(bool tabulated, bool reversed_edge = false) {
        if (tabulated) {
            gco_conic* g = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 7, 0, kTurn);
            wall_ = add(GCO_TCYLINDER, make_arc_tcyl(g, {0, 0, 0}, {0, 0, 10}, 0, 1));
        } else {
            wall_ = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {7, 0, 0}, {7, 0, 10}, 0, kTurn));
        }
        gco_conic* k = make_test_arc({5, 0, 6}, {1, 0, 0}, {0, 0, -1}, 2, 0, kTurn / 2);
        ring_ = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, k, 0, kTurn));
        const CPoint y = reversed_edge ? CPoint{0, -1, 0} : CPoint{0, 1, 0};
        curve_ = add(GCO_CONIC, make_test_arc({0, 0, 6.0003}, {1, 0, 0}, y, 7.0002, 0, kTurn / 4));
        const int32_t v0 = add_vertex({7.0002, 0, 6.0003});
        const int32_t v1 = add_vertex({0, reversed_edge ? -7.0002 : 7.0002, 6.0003});
        fw_ = add_face(wall_);
        fr_ = add_face(ring_);
        edge_ = add_edge(curve_, v0, v1, ring_, wall_);
        face_uses(fr_, edge_);
        face_uses(fw_, edge_);
        build();
    }
    int32_t wall_ = 0, ring_ = 0, curve_ = 0, fw_ = 0, fr_ = 0, edge_ = 0;
};

struct EchoCase {
    const char* name;
    bool tabulated;
    bool solve_the_wall;  // the wall is the solved surface, the ring its neighbour
    bool reversed_edge;
};

class SrevEchoType10Cases : public SrevEchoType10, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(SrevEchoType10Cases, TheEdgeBecomesTheWallsCircleAtTheArcCentresStation) {
    const EchoCase& c = GetParam();
    pair(c.tabulated, c.reversed_edge);
    const int32_t set = c.solve_the_wall ? fw_ : fr_;
    const int32_t ci = constrain(set, 10, c.solve_the_wall ? fr_ : fw_);
    double before_mid[3];
    const double half = 0.5;
    ASSERT_EQ(eval_gco_curve(block_.gco_data, curve_, 1, &half, 1, before_mid), 0);
    ASSERT_EQ(fix_srev_echo_type10(context(), set, c.solve_the_wall ? wall_ : ring_, ci), 0);
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve_), GCO_CONIC);
    const gco_conic* k = object<gco_conic>(block_, curve_);
    EXPECT_NEAR(k->hmajor, 7.0, 1e-12);
    EXPECT_LT(edge_surface_gap(edge_, wall_), 1e-9);
    EXPECT_LT(edge_surface_gap(edge_, ring_), 1e-9);  // the ring's tangent circle
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_NEAR(vertex_of_row(r)->org[2], 6.0, 1e-12) << "vertex " << r;
        EXPECT_EQ(vertex_rows_[r].ctype, 1) << "vertex " << r;
    }
    // The new circle runs the old edge's way: its middle lies in the old
    // edge's quadrant.
    double mid[3];
    ASSERT_EQ(eval_gco_curve(block_.gco_data, curve_, 1, &half, 1, mid), 0);
    EXPECT_GT(mid[0] * before_mid[0] + mid[1] * before_mid[1], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SrevEchoType10Cases,
                         ::testing::Values(EchoCase{"RingAgainstAWallSrev", false, false, false},
                                           EchoCase{"RingAgainstATabulatedWall", true, false, false},
                                           EchoCase{"WallSrevAgainstTheRing", false, true, false},
                                           EchoCase{"RingAgainstAWallEdgeRunningBackwards", false, false, true},
                                           EchoCase{"TabulatedWallEdgeRunningBackwards", true, false, true}),
                         [](const ::testing::TestParamInfo<EchoCase>& i) { return std::string(i.param.name); });

TEST_F(SrevEchoType10, TwoStraightSurfacesAreRefused) {
    const int32_t a = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {7, 0, 0}, {7, 0, 10}, 0, kTurn));
    const int32_t b = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {3, 0, 0}, {3, 0, 10}, 0, kTurn));
    const int32_t fa = add_face(a), fb = add_face(b);
    build();
    EXPECT_EQ(fix_srev_echo_type10(context(), fb, b, constrain(fb, 10, fa)), -1);
}

TEST_F(SrevEchoType10, NoSharedEdgeFailsWithTheLocationTrace) {
    const int32_t wall = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {7, 0, 0}, {7, 0, 10}, 0, kTurn));
    gco_conic* k = make_test_arc({5, 0, 6}, {1, 0, 0}, {0, 0, -1}, 2, 0, kTurn / 2);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, k, 0, kTurn));
    const int32_t fw = add_face(wall), fr = add_face(ring);
    build();
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev10e_"));
    EXPECT_EQ(fix_srev_echo_type10(context(), fr, ring, constrain(fr, 10, fw)), -1);
    EXPECT_NE(progress_.written().find("Error in location of srev echo type10 constraint edge\n"), std::string::npos);
}

}  // namespace srev_fillet_block_tests
