// The ring operations of two members, one member and a coaxial cylinder,
// and two members and a coaxial cylinder, on one table of small rings: a
// ring of tube radius 1 whose axis runs near z, its arc centre a little off
// the circle it should trace, between straight members (cylinder srevs or
// tabulated cylinders swept from a circle) whose axes run across it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "repair/constraints/srev_ring_solver.h"
#include "repair/constraints/srev_solver_rig.h"

namespace srev_ring_cases_tests {

constexpr double kTurn = 6.283185307179586;

using V3 = std::array<double, 3>;

V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 unit(const V3& a) {
    const double l = std::sqrt(dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}
V3 along(const V3& p, const V3& d, double s) { return {p[0] + s * d[0], p[1] + s * d[1], p[2] + s * d[2]}; }
// The foot of x on the line (p, unit d).
V3 foot(const V3& p, const V3& d, const V3& x) { return along(p, d, dot(sub(x, p), d)); }
double dist(const V3& a, const V3& b) { return std::sqrt(dot(sub(a, b), sub(a, b))); }

struct Member {
    V3 a0, a1;           // the axis (P = a0)
    bool tabulated;      // a tabulated cylinder swept from a circle of radius 1
};

struct RingCase {
    const char* name;
    char operation;                 // 'b', 'c' or 'd'
    std::vector<Member> members;    // one or two
    bool coaxial;                   // a tabulated cylinder about z (radius 3)
    V3 centre;                      // the arc centre, a little off
    const char* trace;              // a trace the solve must write, or null
};

class SrevRingCases : public SrevRig, public ::testing::WithParamInterface<RingCase> {
protected:
    int32_t add_member(const Member& m) {
        const V3 d = unit(sub(m.a1, m.a0));
        // x across the axis (z, or x for an axis near z); y = d x x, so
        // that (x, y) spans the plane across the axis.
        const V3 x = std::fabs(d[2]) < 0.9 ? unit(sub(V3{0, 0, 1}, along(V3{0, 0, 0}, d, d[2]))) : V3{1, 0, 0};
        const V3 y = {d[1] * x[2] - d[2] * x[1], d[2] * x[0] - d[0] * x[2], d[0] * x[1] - d[1] * x[0]};
        if (m.tabulated) {
            gco_conic* k = make_test_arc(m.a0, x, unit(y), 1, 0, kTurn);
            return add(GCO_TCYLINDER, make_arc_tcyl(k, m.a0, m.a1, 0, 1));
        }
        return add(GCO_SREVOLUTION, make_line_srev(m.a0, m.a1, along(m.a0, x, 1), along(m.a1, x, 1), 0, kTurn));
    }
};

TEST_P(SrevRingCases, TheRingTracesTheCircleThroughTheMembersClosestPoints) {
    const RingCase& c = GetParam();
    std::vector<int32_t> members;
    for (const Member& m : c.members) members.push_back(add_member(m));
    int32_t cylinder = 0;
    if (c.coaxial) {
        gco_conic* k = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 0, kTurn);
        cylinder = add(GCO_TCYLINDER, make_arc_tcyl(k, {0, 0, 0}, {0, 0, 10}, 0, 1));
    }
    // The arc in the plane of the axis and the centre, of radius 1.
    const V3 radial = unit(V3{c.centre[0], c.centre[1], 0});
    gco_conic* k = make_test_arc(c.centre, radial, {0, 0, 1}, 1, 0, kTurn);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0.0003, -0.0002, -1}, {-0.0001, 0.0002, 1}, k, 0, kTurn));
    ASSERT_TRUE(progress_.open("srev11t_"));
    fix_solid_debug = 1;
    double B[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int st = -2;
    if (c.operation == 'b') st = solve_srev_type11b(block_.gco_data, ring, members[0], members[1], B, 1e-6);
    if (c.operation == 'c') st = solve_srev_type11c(block_.gco_data, ring, members[0], cylinder, B);
    if (c.operation == 'd') st = solve_srev_type11d(block_.gco_data, ring, members.data(), cylinder, B);
    ASSERT_EQ(st, 0);
    if (c.trace) {
        EXPECT_NE(progress_.written().find(c.trace), std::string::npos) << c.trace;
    }

    const double* Ap = srev(ring)->axis->sections[0].points;
    const V3 A0 = {Ap[0], Ap[1], Ap[2]}, A1 = {Ap[3], Ap[4], Ap[5]};
    const V3 a = unit(sub(A1, A0));
    const gco_conic* arc = static_cast<const gco_conic*>(srev(ring)->generator->object);
    EXPECT_EQ(arc->hmajor, 1.0);
    V3 C;
    srev_support::conic_centre(arc, C.data());

    auto line_of = [&](const Member& m) { return std::make_pair(m.a0, unit(sub(m.a1, m.a0))); };
    if (c.coaxial) {
        // The ring's axis on the coaxial cylinder's.
        for (const V3& p : {A0, A1}) EXPECT_NEAR(std::hypot(p[0], p[1]), 0.0, 1e-12);
    } else {
        for (const Member& m : c.members) EXPECT_NEAR(dot(a, line_of(m).second), 0.0, 1e-12);
    }
    // The member the arc centre follows: the first of two without a
    // coaxial cylinder, the only one with it, the second of two with it.
    const Member& follow = c.members[c.operation == 'd' ? 1 : 0];
    const auto [P, D] = line_of(follow);
    const V3 Bf = foot(A0, a, P);    // the station of the member's closest point
    const V3 K = foot(P, D, Bf);     // that point
    EXPECT_NEAR(dot(sub(C, A0), a), dot(sub(Bf, A0), a), 1e-12);
    EXPECT_NEAR(dist(C, foot(A0, a, C)), dist(K, Bf), 1e-12);
    // Block points on their members' lines (and the coaxial one on the axis).
    auto on_line = [&](const double* X, const V3& p, const V3& d) {
        const V3 x = {X[0], X[1], X[2]};
        return dist(x, foot(p, d, x));
    };
    const auto [P1, D1] = line_of(c.members[0]);
    EXPECT_LT(on_line(B, P1, D1), 1e-12);
    if (c.operation == 'b' || c.operation == 'd') {
        const auto [P2, D2] = line_of(c.members[1]);
        EXPECT_LT(on_line(B + 3, P2, D2), 1e-12);
    }
    if (c.operation == 'c') {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(B[3 + i], B[i]);
    }
    if (c.operation == 'd') {
        EXPECT_LT(on_line(B + 6, A0, a), 1e-12);
    }
    if (c.operation == 'b' && std::fabs(std::fabs(dot(D1, line_of(c.members[1]).second)) - 1) > 1e-5) {
        // Crossing members: the ring's axis is as far from either.
        const auto [P2, D2] = line_of(c.members[1]);
        const V3 F2 = foot(A0, a, P2);
        EXPECT_NEAR(dist(foot(P2, D2, F2), F2), dist(K, Bf), 1e-12);
    }
}

// Members along y at x = 5 and along x at y = 5 meet at (5, 5, 0): the ring
// of the elbow between them is about z with its centre circle of radius 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SrevRingCases,
    ::testing::Values(
        RingCase{"TwoCrossingSrevMembers", 'b', {{{5, 0, 0}, {5, -10, 0}, false}, {{0, 5, 0}, {10, 5, 0}, false}},
                 false, {5.0004, 0, 0.0003}, "Srev type 11 string pt"},
        RingCase{"TwoCrossingTabulatedMembers", 'b', {{{5, 0, 0}, {5, -10, 0}, true}, {{0, 5, 0}, {10, 5, 0}, true}},
                 false, {5.0004, 0, 0.0003}, "Srev type 11 conic shift"},
        RingCase{"TwoParallelMembers", 'b', {{{5, 0, 0}, {5, -10, 0}, false}, {{-5, 0, 0}, {-5, -10, 0}, false}},
                 false, {4.9996, 0.0001, -0.0002}, nullptr},
        RingCase{"OneMemberAndTheCoaxialCylinder", 'c', {{{0, 5, 4}, {10, 5, 4}, false}}, true,
                 {0.0002, 5.0003, 4.0004}, "Srev type 11c string pt"},
        RingCase{"ATiltedMemberAndTheCoaxialCylinder", 'c', {{{0, 5, 4}, {10, 5, 4.01}, true}}, true,
                 {0.0002, 5.0003, 4.0004}, "Error in type 11c vector relationship - dot"},
        RingCase{"TwoMembersAtOneOffsetAndTheCoaxialCylinder", 'd',
                 {{{0, 5, 4}, {10, 5, 4}, false}, {{5, 0, 4}, {5, 10, 4}, true}}, true, {5.0003, 0.0002, 3.9997},
                 "Srev type 11d string pt"},
        RingCase{"TwoMembersAtOtherOffsetsAndTheCoaxialCylinder", 'd',
                 {{{0, 5, 4}, {10, 5, 4}, false}, {{6, 0, 4}, {6, 10, 4}, false}}, true, {5.0003, 0.0002, 3.9997},
                 "srev type 11d centre offsets"},
        RingCase{"ATiltedSecondMemberAndTheCoaxialCylinder", 'd',
                 {{{0, 5, 4}, {10, 5, 4}, false}, {{5, 0, 4}, {5, 10, 4.01}, false}}, true, {5.0003, 0.0002, 3.9997},
                 "Error in type 11d vector relationship - dot"}),
    [](const ::testing::TestParamInfo<RingCase>& i) { return std::string(i.param.name); });

// Refusals that leave the ring as it was.
using SrevRingRefusals = SrevRig;

TEST_F(SrevRingRefusals, TwoMembersWhoseAxesDoNotMeetAreRefused) {
    // Skew at right angles: along y at x = 5, z = 0 and along x at z = 3.
    // Their closest approach is no bend: a ring through it would touch the
    // first member only.
    const int32_t m1 = add(GCO_SREVOLUTION, make_line_srev({5, 0, 0}, {5, -10, 0}, {6, 0, 0}, {6, -10, 0}, 0, kTurn));
    const int32_t m2 = add(GCO_SREVOLUTION, make_line_srev({0, 5, 3}, {10, 5, 3}, {0, 6, 3}, {10, 6, 3}, 0, kTurn));
    gco_conic* k = make_test_arc({5, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 0, kTurn);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0, 0, -1}, {0, 0, 1}, k, 0, kTurn));
    const std::vector<double> axis = axis_points(ring);
    const gco_conic before = *static_cast<gco_conic*>(srev(ring)->generator->object);
    double B[9];
    EXPECT_EQ(solve_srev_type11b(block_.gco_data, ring, m1, m2, B, 1e-6), -1);
    EXPECT_EQ(axis_points(ring), axis);
    EXPECT_EQ(std::memcmp(&before, srev(ring)->generator->object, sizeof before), 0);
}

TEST_F(SrevRingRefusals, ACoaxialSurfaceThatIsNoTabulatedCylinderIsRefused) {
    const int32_t m = add(GCO_SREVOLUTION, make_line_srev({0, 5, 4}, {10, 5, 4}, {0, 6, 4}, {10, 6, 4}, 0, kTurn));
    const int32_t s = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {3, 0, 0}, {3, 0, 10}, 0, kTurn));
    gco_conic* k = make_test_arc({0, 5, 4}, {0, 1, 0}, {0, 0, 1}, 1, 0, kTurn);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0, 0, -1}, {0, 0, 1}, k, 0, kTurn));
    const std::vector<double> axis = axis_points(ring);
    double B[9];
    EXPECT_EQ(solve_srev_type11c(block_.gco_data, ring, m, s, B), -1);
    const int32_t two[2] = {m, m};
    EXPECT_EQ(solve_srev_type11d(block_.gco_data, ring, two, s, B), -1);
    EXPECT_EQ(axis_points(ring), axis);
}

TEST_F(SrevRingRefusals, AnArcCentreOnTheCoaxialAxisLeavesTheRingAsItWas) {
    const int32_t m = add(GCO_SREVOLUTION, make_line_srev({0, 5, 4}, {10, 5, 4}, {0, 6, 4}, {10, 6, 4}, 0, kTurn));
    gco_conic* t = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 0, kTurn);
    const int32_t cyl = add(GCO_TCYLINDER, make_arc_tcyl(t, {0, 0, 0}, {0, 0, 10}, 0, 1));
    gco_conic* k = make_test_arc({0, 0, 4}, {0, 1, 0}, {0, 0, 1}, 1, 0, kTurn);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0.0003, 0, -1}, {0, 0.0002, 1}, k, 0, kTurn));
    const std::vector<double> axis = axis_points(ring);
    double B[9];
    EXPECT_EQ(solve_srev_type11c(block_.gco_data, ring, m, cyl, B), -1);
    const int32_t two[2] = {m, m};
    EXPECT_EQ(solve_srev_type11d(block_.gco_data, ring, two, cyl, B), -1);
    EXPECT_EQ(axis_points(ring), axis);
}

}  // namespace srev_ring_cases_tests
