// The type 7 solvers, the double type 5 solver and the driver of the
// surface-of-revolution constraint solver, on hand-made clusters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "repair/constraints/srev_double_contact_solver.h"
#include "repair/constraints/srev_fillet_block_solver.h"
#include "repair/constraints/srev_ring_solver.h"
#include "repair/constraints/srev_solver.h"
#include "repair/constraints/srev_solver_rig.h"
#include "repair/constraints/srev_type7_solvers.h"

namespace srev_solver_tests {

// The tests lay out surfaces a few ten-thousandths off their ideal place, run one solver or the
// whole driver, and measure what was written back: axis, generator, shared edge curves and
// vertices. Refusals are checked by the return value -1, often with the message in the progress
// file or a comparison with a copy of the ring or axis taken before the call. Constraints are
// added after build, because they are stored in the sets it creates. Expected numbers follow from
// the simple shapes, such as a radius of 2 or planes through the origin.
constexpr double kTurn = 6.283185307179586;

// A holds two axis points as six numbers, which must differ since their distance is divided by.
// The square of the distance is that of the vector to P less that of its part along the axis: for
// the z axis and P = (3, 0, 5) it is 34 - 25 = 9, so 3. Rounding can make the difference slightly
// negative for a point on the axis, hence the fmax.
double dist_from_axis(const double* A, const double* P) {
    double d[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& x : d) x /= l;
    const double r[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
    const double s = r[0] * d[0] + r[1] * d[1] + r[2] * d[2];
    return std::sqrt(std::fmax(0.0, r[0] * r[0] + r[1] * r[1] + r[2] * r[2] - s * s));
}

using SrevType7 = SrevRig;

// The neighbour is a plane, for which type 7 has no solver. fix_solid_debug is not raised here, so
// this message has to be written without it.
TEST_F(SrevType7, AgainstAPlaneFailsWithTheDispatchMessage) {
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kTurn));
    const int32_t fp = add_face(plane), fc = add_face(cyl);
    build();
    const int32_t ci = constrain(fc, 7, fp);
    ASSERT_TRUE(progress_.open("srev7_"));
    EXPECT_EQ(solve_srev_type7(context(), fc, cyl, ci), -1);
    EXPECT_NE(progress_.written().find("Error in srev type7 surfaces or generator curves\n"), std::string::npos);
}

// Two cylinders of radius 2 about the z and x axes cross at right angles. Neither generator is an
// arc, and the pair is refused.
TEST_F(SrevType7, TwoStraightSrevsFailWithTheDispatchMessage) {
    const int32_t a = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kTurn));
    const int32_t b = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {5, 0, 0}, {0, 2, 0}, {5, 2, 0}, 0, kTurn));
    const int32_t fa = add_face(a), fb = add_face(b);
    build();
    const int32_t ci = constrain(fb, 7, fa);
    EXPECT_EQ(solve_srev_type7(context(), fb, b, ci), -1);
}

// The neighbour is a cylinder of radius 3 about z, and the srev continues it from z = 5 to 9 with
// small errors in axis and radius. The solve must take over the axis line and the radius of the
// neighbour and then lay the shared edge on both surfaces.
TEST_F(SrevType7, ASrevOnAnArcCylinderBecomesThatCylinder) {
    gco_conic* k = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 0, kTurn);
    const int32_t tc = add(GCO_TCYLINDER, make_arc_tcyl(k, {0, 0, 0}, {0, 0, 5}, 0, 1));
    // The first axis point is off in x and the second in y, so the axis is both shifted and
    // tilted. The checks on A[0] and A[4] look at exactly these two errors.
    const int32_t s = add(GCO_SREVOLUTION,
                          make_line_srev({0.0004, 0, 5}, {0, 0.0003, 9}, {3.0005, 0, 5}, {3.0002, 0, 9}, 0, kTurn));
    // The half circle has radius 3.0003, and its second vertex is also 0.0001 too high, so both
    // the curve and its end points need correcting.
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 3.0003, 0, kTurn / 2));
    const int32_t v0 = add_vertex({3.0003, 0, 5});
    const int32_t v1 = add_vertex({-3.0003, 0, 5.0001});
    const int32_t ft = add_face(tc), fs = add_face(s);
    const int32_t e = add_edge(arc, v0, v1, s, tc);
    face_uses(fs, e);
    build();
    const int32_t ci = constrain(fs, 7, ft);
    ASSERT_EQ(solve_srev_type7(context(), fs, s, ci), 0);
    const double* A = srev(s)->axis->sections[0].points;
    EXPECT_NEAR(A[0], 0.0, 1e-15);
    EXPECT_NEAR(A[4], 0.0, 1e-15);
    // Both ends of the generator are measured, since equal distances of 3 are what make the
    // surface a cylinder and not a slight cone.
    const double* G = static_cast<gco_string*>(srev(s)->generator->object)->sections[0].points;
    EXPECT_NEAR(dist_from_axis(A, G), 3.0, 1e-12);
    EXPECT_NEAR(dist_from_axis(A, G + 3), 3.0, 1e-12);
    EXPECT_LT(edge_surface_gap(e, s), 1e-9);
    EXPECT_LT(edge_surface_gap(e, tc), 1e-9);
}

// With the arc centred on the cylinder's axis and of the same radius 2, the arc itself is a
// parallel circle of the cylinder. It is also a section of the ring, so the shared edge can lie on
// both surfaces at once.
TEST_F(SrevType7, ARingAcrossACylinderMeetsItAlongAParallelCircle) {
    // The straight srev: a cylinder of radius 2 about z. The ring: its axis
    // along x at y = 3, z = 6, its arc of radius 2 (near) centred near the
    // cylinder's axis in the plane z = 6.
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTurn));
    // The centre is off by 0.0003 and 0.0002 and the radius by 0.0004; the solve has to bring the
    // centre to x = y = 0 and the radius to 2.
    gco_conic* k = make_test_arc({0.0003, 0.0002, 6}, {1, 0, 0}, {0, 1, 0}, 2.0004, 0, kTurn / 2);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({-5, 3, 6}, {5, 3.0002, 6}, k, 0, 1));
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 6}, {1, 0, 0}, {0, 1, 0}, 2.0001, 0, kTurn / 2));
    const int32_t v0 = add_vertex({2.0001, 0, 6});
    const int32_t v1 = add_vertex({-2.0001, 0, 6});
    const int32_t fc = add_face(cyl), fr = add_face(ring);
    const int32_t e = add_edge(arc, v0, v1, ring, cyl);
    face_uses(fr, e);
    build();
    const int32_t ci = constrain(fr, 7, fc);
    // The height of the centre along the cylinder is not checked below, as any height would give a
    // parallel circle.
    ASSERT_EQ(solve_srev_type7(context(), fr, ring, ci), 0);
    const gco_conic* g = static_cast<gco_conic*>(srev(ring)->generator->object);
    double C[3];
    srev_support::conic_centre(g, C);
    EXPECT_NEAR(C[0], 0.0, 1e-9);
    EXPECT_NEAR(C[1], 0.0, 1e-9);
    EXPECT_NEAR(g->hmajor, 2.0, 1e-12);
    EXPECT_LT(edge_surface_gap(e, cyl), 1e-9);
    EXPECT_LT(edge_surface_gap(e, ring), 1e-9);
}

// The ring's axis runs along x at z = 6, straight through the arc centre (0, 0, 6). There is then
// no direction from the axis to the centre along which to place the arc, so the solver must give
// up with both axis and arc untouched. It is called directly, past the type 7 dispatch.
TEST_F(SrevType7, AnArcCentredOnTheRingAxisChangesNothing) {
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTurn));
    gco_conic* k = make_test_arc({0, 0, 6}, {1, 0, 0}, {0, 1, 0}, 2, 0, kTurn / 2);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({-5, 0, 6}, {5, 0, 6}, k, 0, 1));
    const int32_t fc = add_face(cyl), fr = add_face(ring);
    build();
    const std::vector<double> before = axis_points(ring);
    // A copy of the struct by value, so that the comparison after the call sees a change to its
    // own fields.
    const gco_conic saved = *static_cast<gco_conic*>(srev(ring)->generator->object);
    const int32_t ci = constrain(fr, 7, fc);
    EXPECT_EQ(solve_srev_type7c(context(), fr, ring, ci), -1);
    EXPECT_EQ(axis_points(ring), before);
    const gco_conic* after = static_cast<gco_conic*>(srev(ring)->generator->object);
    EXPECT_EQ(std::memcmp(&saved, after, sizeof saved), 0);
}

// Both axes lie on z, and the arc about (4, 0, 6) with radius 2 even touches the cylinder at
// distance 2. The pair is still refused, because this solve needs axes that cross, and the axis
// must be as it was.
TEST_F(SrevType7, ParallelAxesFailBeforeAnythingIsStored) {
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTurn));
    gco_conic* k = make_test_arc({4, 0, 6}, {1, 0, 0}, {0, 0, 1}, 2, 0, kTurn / 2);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, k, 0, 1));
    const int32_t fc = add_face(cyl), fr = add_face(ring);
    build();
    const std::vector<double> before = axis_points(ring);
    const int32_t ci = constrain(fr, 7, fc);
    EXPECT_EQ(solve_srev_type7(context(), fr, ring, ci), -1);
    EXPECT_EQ(axis_points(ring), before);
}

using SrevDouble5 = SrevRig;

// The cylinder has radius 9 - 4 = 5, but its axis stands 4 from the plane x = 0 and 6 from y = 0.
// Keeping the radius, touching both planes means moving the axis to (5, 5). The contact lines
// follow it: the one on x = 0 goes from y = 6 to y = 5, the one on y = 0 from x = 4 to x = 5.
TEST_F(SrevDouble5, ACylinderBetweenTwoPerpendicularPlanesTouchesBoth) {
    const int32_t px = add(GCO_PLANE, make_test_plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));  // x = 0, normal +x
    const int32_t py = add(GCO_PLANE, make_test_plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}));  // y = 0, normal +y
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({4, 6, 0}, {4, 6, 10}, {9, 6, 0}, {9, 6, 10}, 0, kTurn));
    const int32_t lx = add(GCO_STRING, make_line_string({0, 6, 1}, {0, 6, 9}));
    const int32_t ly = add(GCO_STRING, make_line_string({4, 0, 1}, {4, 0, 9}));
    // One end on each plane is 0.0001 off it, so the vertices do not agree with their lines at the
    // start.
    const int32_t a0 = add_vertex({0.0001, 6, 1}), a1 = add_vertex({0, 6, 9});
    const int32_t b0 = add_vertex({4, 0, 1}), b1 = add_vertex({4, 0.0001, 9});
    const int32_t f1 = add_face(px), f2 = add_face(py), fc = add_face(cyl);
    const int32_t ex = add_edge(lx, a0, a1, cyl, px), ey = add_edge(ly, b0, b1, cyl, py);
    face_uses(fc, ex);
    face_uses(fc, ey);
    build();
    // The solver takes the positions of its two constraints within the set, here 0 and 1.
    const int32_t list[2] = {constrain(fc, 5, f1), constrain(fc, 5, f2)};
    ASSERT_EQ(solve_srev_2xtype5(context(), fc, cyl, list), 0);
    const double* A = srev(cyl)->axis->sections[0].points;
    // Both ends of the axis are checked, so a tilted axis that passes through (5, 5) at one height
    // would fail.
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(A[3 * k], 5.0, 1e-12);
        EXPECT_NEAR(A[3 * k + 1], 5.0, 1e-12);
    }
    const double* G = static_cast<gco_string*>(srev(cyl)->generator->object)->sections[0].points;
    EXPECT_NEAR(dist_from_axis(A, G), 5.0, 1e-12);
    // Each contact edge is the projection of the new axis onto its plane.
    const double* sx = static_cast<gco_string*>(block_.gco_data[lx].entity)->sections[0].points;
    const double* sy = static_cast<gco_string*>(block_.gco_data[ly].entity)->sections[0].points;
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(sx[3 * k], 0.0, 1e-15);
        EXPECT_NEAR(sx[3 * k + 1], 5.0, 1e-12);
        EXPECT_NEAR(sy[3 * k], 5.0, 1e-12);
        EXPECT_NEAR(sy[3 * k + 1], 0.0, 1e-15);
    }
    // The vertices must move with their contact lines: the y of the first falls from 6 to 5 and
    // the x of the last rises from 4 to 5.
    EXPECT_NEAR(vertex_of_row(a0)->org[1], 5.0, 1e-12);
    EXPECT_NEAR(vertex_of_row(b1)->org[0], 5.0, 1e-12);
    // The row of a vertex the solve has placed ends with ctype 1.
    EXPECT_EQ(vertex_rows_[b1].ctype, 1);
}

// The planes x = 0 and x = 10 both have their normal along +x, and the axis at x = 4 lies between
// them. The gap is twice the radius of 5, so a cylinder at x = 5 would touch both, yet this
// arrangement is refused and the axis keeps its place.
TEST_F(SrevDouble5, OppositeParallelPlanesFailWithNothingChanged) {
    const int32_t p1 = add(GCO_PLANE, make_test_plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const int32_t p2 = add(GCO_PLANE, make_test_plane({10, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({4, 6, 0}, {4, 6, 10}, {9, 6, 0}, {9, 6, 10}, 0, kTurn));
    const int32_t f1 = add_face(p1), f2 = add_face(p2), fc = add_face(cyl);
    build();
    const std::vector<double> before = axis_points(cyl);
    const int32_t list[2] = {constrain(fc, 5, f1), constrain(fc, 5, f2)};
    // Raised for the message expected below; TearDown sets it back to 0.
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev2x5_"));
    EXPECT_EQ(solve_srev_2xtype5(context(), fc, cyl, list), -1);
    EXPECT_NE(progress_.written().find("srev 2xtype5 parallel planes required\n"), std::string::npos);
    EXPECT_EQ(axis_points(cyl), before);
}

// The planes are those of the cylinder that touches both, but the generator is an arc of radius 1,
// which makes the surface a ring. The solver handles straight generators between two planes, and
// its message names the curve type it met.
TEST_F(SrevDouble5, AnArcGeneratorBetweenTwoPlanesIsRefused) {
    const int32_t px = add(GCO_PLANE, make_test_plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const int32_t py = add(GCO_PLANE, make_test_plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    gco_conic* k = make_test_arc({9, 6, 5}, {1, 0, 0}, {0, 0, 1}, 1, 0, 1);
    const int32_t tor = add(GCO_SREVOLUTION, make_arc_srev({4, 6, 0}, {4, 6, 10}, k, 0, kTurn));
    const int32_t f1 = add_face(px), f2 = add_face(py), ft = add_face(tor);
    build();
    const int32_t list[2] = {constrain(ft, 5, f1), constrain(ft, 5, f2)};
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev2x5_"));
    EXPECT_EQ(solve_srev_2xtype5(context(), ft, tor, list), -1);
    EXPECT_NE(progress_.written().find("srev-plane 2xtype 5 fix required for curve type 2\n"), std::string::npos);
}

// Seen along x, a circle of radius 2 that rests on z = 0 and touches a circle of radius 5 from
// inside has its centre at height 2 and at distance 5 - 2 = 3 from the origin. That puts it at y =
// sqrt(9 - 4) = sqrt(5). The contact with the tube lies on the same ray at distance 5, at (5
// sqrt(5) / 3, 10 / 3).
TEST_F(SrevDouble5, ACylinderOnAPlaneInsideAnArcCylinderTouchesBoth) {
    const double r5 = std::sqrt(5.0);
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    gco_conic* k = make_test_arc({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 5, 0, kTurn / 2);
    const int32_t tube = add(GCO_TCYLINDER, make_arc_tcyl(k, {0, 0, 0}, {10, 0, 0}, 0, 1));
    // The axis is 0.0004 too high and the radius is 4.0007 - 2.0004 = 2.0003, so the start misses
    // both contacts slightly.
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, r5, 2.0004}, {10, r5, 2.0004}, {0, r5, 4.0007},
                                                            {10, r5, 4.0007}, 0, kTurn));
    const int32_t lp = add(GCO_STRING, make_line_string({1, r5, 0.0001}, {9, r5, 0}));
    const int32_t lt = add(GCO_STRING, make_line_string({1, 5 * r5 / 3, 10.0 / 3}, {9, 5 * r5 / 3, 10.0 / 3}));
    const int32_t a0 = add_vertex({1, r5, 0.0001}), a1 = add_vertex({9, r5, 0});
    const int32_t b0 = add_vertex({1, 5 * r5 / 3 + 0.0001, 10.0 / 3}), b1 = add_vertex({9, 5 * r5 / 3, 10.0 / 3});
    const int32_t fp = add_face(plane), ft = add_face(tube), fc = add_face(cyl);
    const int32_t ep = add_edge(lp, a0, a1, cyl, plane), et = add_edge(lt, b0, b1, cyl, tube);
    face_uses(fc, ep);
    face_uses(fc, et);
    build();
    // The angle of the contact point on the tube's arc, measured from y towards z: the sine is
    // 2/3, so it is about 0.73. The constraint carries it in value2.
    const double theta = std::atan2(2.0 / 3, r5 / 3);
    const int32_t list[2] = {constrain(fc, 5, fp), constrain(fc, 5, ft, 0, 0, theta)};
    ASSERT_EQ(solve_srev_2xtype5(context(), fc, cyl, list), 0);
    const double* A = srev(cyl)->axis->sections[0].points;
    const double* G = static_cast<gco_string*>(srev(cyl)->generator->object)->sections[0].points;
    // The generator lies at the axis's height above the plane from it.
    EXPECT_NEAR(dist_from_axis(A, G), A[2], 1e-12);
    // A radius equal to the height of the axis at this end too means that the cylinder touches the
    // plane along its whole length.
    EXPECT_NEAR(dist_from_axis(A, G + 3), A[5], 1e-12);
    for (int32_t r : {a0, a1}) EXPECT_NEAR(vertex_of_row(r)->org[2], 0.0, 1e-15);
    // The tube's axis is x, so the distance of a vertex from it is taken from y and z.
    for (int32_t r : {b0, b1}) EXPECT_NEAR(std::hypot(vertex_of_row(r)->org[1], vertex_of_row(r)->org[2]), 5.0, 1e-12);
}

// The tubes have radii 5 and 7 about one axis, and the cylinder of radius 1 with its axis at y = 6
// fits exactly between them. The refusal is therefore about the pair of surface types and not
// about the positions.
TEST_F(SrevDouble5, TwoArcCylindersAreRefused) {
    gco_conic* k1 = make_test_arc({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 5, 0, 1);
    const int32_t t1 = add(GCO_TCYLINDER, make_arc_tcyl(k1, {0, 0, 0}, {10, 0, 0}, 0, 1));
    gco_conic* k2 = make_test_arc({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 7, 0, 1);
    const int32_t t2 = add(GCO_TCYLINDER, make_arc_tcyl(k2, {0, 0, 0}, {10, 0, 0}, 0, 1));
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 6, 0}, {10, 6, 0}, {0, 7, 0}, {10, 7, 0}, 0, kTurn));
    const int32_t f1 = add_face(t1), f2 = add_face(t2), fc = add_face(cyl);
    build();
    const int32_t list[2] = {constrain(fc, 5, f1), constrain(fc, 5, f2)};
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev2x5_"));
    EXPECT_EQ(solve_srev_2xtype5(context(), fc, cyl, list), -1);
    EXPECT_NE(progress_.written().find("2xtype5 for unsupported tcyl types required\n"), std::string::npos);
}

// The ring touches the plane z = 0 along the circle of radius 5, and the edge is one radian of
// that circle. The refit needs at least one end whose place is settled: with neither it returns
// -1, and after v0 is marked it succeeds and places the other end.
TEST_F(SrevRig, ARingEdgeAgainstAPlaneWithNoFixedVertexIsNotRefitted) {
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // The quarter arc runs from its lowest point (5, 0, 0) up to (6, 0, 1), so the contact with
    // the plane is at one end of the generator.
    gco_conic* k = make_test_arc({5, 0, 1}, {1, 0, 0}, {0, 0, 1}, 1, -kTurn / 4, 0);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, k, 0, kTurn));
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5, 0, 1));
    const int32_t v0 = add_vertex({5, 0, 0}), v1 = add_vertex({5 * std::cos(1.0), 5 * std::sin(1.0), 0});
    add_face(plane);
    const int32_t fr = add_face(ring);
    const int32_t e = add_edge(arc, v0, v1, ring, plane);
    face_uses(fr, e);
    build();
    EXPECT_EQ(refit_srev_type11v6_edge(context(), e, 1e-6), -1);
    // This mark alone turns the refusal above into a success; the edge, the surfaces and the
    // tolerance are the same in both calls.
    vertex_rows_[v0].ctype = 2;
    ASSERT_EQ(refit_srev_type11v6_edge(context(), e, 1e-6), 0);
    EXPECT_EQ(vertex_rows_[v1].ctype, 1);
    EXPECT_NEAR(std::hypot(vertex_of_row(v1)->org[0], vertex_of_row(v1)->org[1]), 5.0, 1e-9);
    EXPECT_NEAR(vertex_of_row(v1)->org[2], 0.0, 1e-9);
}

using SrevDriver = SrevRig;

// A constraint exists, but the before list of the set is empty, so nothing has been solved that
// this surface depends on. The axis is tilted by 0.1 on purpose: a solve that ran anyway would
// show.
TEST_F(SrevDriver, NoDependencyReturnsAtOnceAndTouchesNothing) {
    const int32_t a = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kTurn));
    const int32_t b = add(GCO_SREVOLUTION, make_line_srev({0.1, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kTurn));
    const int32_t fa = add_face(a), fb = add_face(b);
    build();
    constrain(fb, 1, fa);
    const std::vector<double> before = axis_points(b);
    EXPECT_EQ(solve_srev_constraints(context(), fb, 1e-6, 1e-4), 0);
    EXPECT_EQ(axis_points(b), before);
}

// Both constraints point to the one set in the before list, and the earlier one wins. Type 7
// between two straight srevs is refused, so the result 0 also shows that type 3 was the one
// solved. It moves the axis from x = 0.0005 to the neighbour's 0.
TEST_F(SrevDriver, OneDependencySolvesTheFirstMatchingConstraintOnly) {
    const int32_t a = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTurn));
    const int32_t b =
        add(GCO_SREVOLUTION, make_line_srev({0.0005, 0, 5}, {0.0005, 0, 10}, {2.0003, 0, 5}, {2.0003, 0, 10}, 0, kTurn));
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 2.0002, 0, kTurn / 2));
    const int32_t v0 = add_vertex({2.0002, 0, 5}), v1 = add_vertex({-2.0002, 0, 5});
    const int32_t fa = add_face(a), fb = add_face(b);
    const int32_t e = add_edge(arc, v0, v1, b, a);
    face_uses(fb, e);
    build();
    constrain(fb, 3, fa);
    constrain(fb, 7, fa);  // never reached: the first match is solved
    // Without this entry the driver would find no dependency and return 0 with the axis still off.
    before(fb, fa);
    EXPECT_EQ(solve_srev_constraints(context(), fb, 1e-6, 1e-4), 0);
    EXPECT_NEAR(srev(b)->axis->sections[0].points[0], 0.0, 1e-12);
    EXPECT_LT(edge_surface_gap(e, a), 1e-9);
}

// The type 2 solve moves the axis of the srev, so an edge fitted for the type 4 before it would
// lie on the old surface. The order of the constraints in the set is 4 then 2 to show that the
// driver does not simply follow it.
TEST_F(SrevDriver, ATypeFourBeforeATypeTwoGoesToItsFixerAfterTheTypeTwo) {
    // Set 0 and 1 are srev neighbours; the solved srev shares a parallel
    // circle with each.
    const int32_t same = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 1.5, kTurn));
    // A cone that continues the solved srev from z = 10, widening from radius 2 to 4; the two meet
    // in the circle at z = 10.
    const int32_t par = add(GCO_SREVOLUTION, make_line_srev({0, 0, 10}, {0, 0, 20}, {2, 0, 10}, {4, 0, 20}, 0, kTurn));
    const int32_t own = add(GCO_SREVOLUTION,
                            make_line_srev({0.0005, 0, 0}, {0.0005, 0, 10}, {2.0003, 0, 0}, {2.0003, 0, 10}, 0.00003, 1.5));
    const int32_t c1 = add(GCO_CONIC, make_test_arc({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 2.0001, 0, 1.4));
    const int32_t c2 = add(GCO_CONIC, make_test_arc({0, 0, 10}, {1, 0, 0}, {0, 1, 0}, 2.0001, 0, 1.4));
    const int32_t v0 = add_vertex({2.0001, 0, 5}), v1 = add_vertex({2.0001 * std::cos(1.4), 2.0001 * std::sin(1.4), 5});
    const int32_t v2 = add_vertex({2.0001, 0, 10}), v3 = add_vertex({2.0001 * std::cos(1.4), 2.0001 * std::sin(1.4), 10});
    const int32_t fs = add_face(same), fp = add_face(par), fo = add_face(own);
    const int32_t e1 = add_edge(c1, v0, v1, own, same), e2 = add_edge(c2, v2, v3, own, par);
    // The values match the heights of the edges on the solved srev, which runs from z = 0 to 10: z
    // = 5 gives 0.5 and z = 10 gives 1.
    edge_rows_[e1].iso_a = 0.5;
    edge_rows_[e2].iso_a = 1.0;
    face_uses(fo, e1);
    face_uses(fo, e2);
    build();
    // The shared circle is at the end of the solved srev and at the start of the cone, which
    // agrees with the values 1 and 0.
    const int32_t k4 = constrain(fo, 4, fp, 1, 1.0, 0.0);
    const int32_t k2 = constrain(fo, 2, fs);
    (void)k4;
    (void)k2;
    before(fo, fp);
    before(fo, fs);
    EXPECT_EQ(solve_srev_constraints(context(), fo, 1e-6, 1e-4), 0);
    // The type 2 solve: the neighbour's axis and the joined angle range.
    EXPECT_EQ(axis_points(own), axis_points(same));
    // The neighbour covers the angles from 1.5 to a full turn, so this srev has to fill 0 to 1.5.
    // The start of 0.00003 is closed up to the neighbour's end, which is the same direction as 0,
    // and no gap is left.
    EXPECT_DOUBLE_EQ(srev(own)->start_angle, 0.0);
    EXPECT_DOUBLE_EQ(srev(own)->end_angle, 1.5);
    // The type 4 fixer: the edge towards the parallel neighbour is a circle
    // of the solved srev.
    EXPECT_LT(edge_surface_gap(e2, own), 1e-9);
    // The edge of the type 2 neighbour must lie on that neighbour as well, at radius 2 and not the
    // 2.0001 it began with.
    EXPECT_LT(edge_surface_gap(e1, same), 1e-9);
}

// Two dependencies are found, but no solver covers this pair of types. The driver has to say which
// types it met, fail, and leave the axis alone.
TEST_F(SrevDriver, TypesFiveAndSixTogetherHaveNoSolver) {
    const int32_t p = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    gco_conic* k = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 0, kTurn);
    const int32_t tc = add(GCO_TCYLINDER, make_arc_tcyl(k, {0, 0, 0}, {0, 0, 5}, 0, 1));
    const int32_t s = add(GCO_SREVOLUTION, make_line_srev({0, 0, 3}, {10, 0, 3}, {0, 3, 3}, {10, 3, 3}, 0, kTurn));
    const int32_t fp = add_face(p), ft = add_face(tc), fs = add_face(s);
    build();
    constrain(fs, 5, fp);
    constrain(fs, 6, ft);
    before(fs, fp);
    before(fs, ft);
    const std::vector<double> axis = axis_points(s);
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev_driver_"));
    EXPECT_EQ(solve_srev_constraints(context(), fs, 1e-6, 1e-4), -1);
    // The text has a space between the last type and the line end, and the search needs it.
    EXPECT_NE(progress_.written().find("srev constraints - 2 dependencies required - types 5 6 \n"), std::string::npos);
    EXPECT_EQ(axis_points(s), axis);
}

// The face_id of a vertex constraint is a vertex row, so it can equal a set index by chance. Taken
// for a dependency, it would make three constraints match the two entries of the before list. The
// driver must pass over it, still find the type 3, and bring the axis to x = 0.
TEST_F(SrevDriver, AVertexConstraintWhoseRowMatchesABeforeSetIsNoDependency) {
    const int32_t a = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {2, 0, 10}, 0, kTurn));
    const int32_t p = add(GCO_PLANE, make_test_plane({0, 0, 10}, {1, 0, 0}, {0, 1, 0}));
    const int32_t b =
        add(GCO_SREVOLUTION, make_line_srev({0.0005, 0, 5}, {0.0005, 0, 10}, {2.0003, 0, 5}, {2.0003, 0, 10}, 0, kTurn));
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 2.0002, 0, kTurn / 2));
    const int32_t v0 = add_vertex({2.0002, 0, 5}), v1 = add_vertex({-2.0002, 0, 5});
    const int32_t fa = add_face(a), fp = add_face(p), fb = add_face(b);
    const int32_t e = add_edge(arc, v0, v1, b, a);
    face_uses(fb, e);
    build();
    constrain(fb, 3, fa);
    // A vertex constraint on vertex row 1, the plane's set index, and a
    // constraint towards the plane that no solver handles.
    surface_constraint vc;
    vc.type = 9;
    // The plane was the second face added, so fp is 1, which is also the row of v1.
    vc.face_id = fp;
    // Inserted directly, because constrain would read face_id as a set and fill in that set's
    // surface.
    ASSERT_EQ(insert_constraint(&sets_[fb], sets_[fb].nconstraint, vc), 0);
    constrain(fb, 0, fp);
    before(fb, fa);
    before(fb, fp);
    ASSERT_TRUE(progress_.open("srev_driver_"));
    EXPECT_EQ(solve_srev_constraints(context(), fb, 1e-6, 1e-4), 0);
    EXPECT_EQ(progress_.written().find("error in identifying dependencies"), std::string::npos);
    EXPECT_NEAR(srev(b)->axis->sections[0].points[0], 0.0, 1e-12);
}

// The before list names two sets but a constraint leads to just one of them, fa. The driver cannot
// tell how the surface depends on fb, so it reports an error instead of solving with what it has.
TEST_F(SrevDriver, AListShorterThanTheBeforeListIsAnError) {
    const int32_t a = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kTurn));
    const int32_t b = add(GCO_SREVOLUTION, make_line_srev({0, 0, 5}, {0, 0, 9}, {2, 0, 5}, {2, 0, 9}, 0, kTurn));
    const int32_t c = add(GCO_SREVOLUTION, make_line_srev({0, 0, 9}, {0, 0, 12}, {2, 0, 9}, {2, 0, 12}, 0, kTurn));
    const int32_t fa = add_face(a), fb = add_face(b), fc = add_face(c);
    build();
    constrain(fc, 3, fa);
    before(fc, fa);
    before(fc, fb);
    ASSERT_TRUE(progress_.open("srev_driver_"));
    EXPECT_EQ(solve_srev_constraints(context(), fc, 1e-6, 1e-4), -1);
    EXPECT_NE(progress_.written().find("srev constraints - error in identifying dependencies\n"), std::string::npos);
}

// A ring bends between members whose axes run across its own, but here all three axes lie on z.
// The type 11 solve finds no such position, and the failure must come before the axis is written.
TEST_F(SrevDriver, ARingAlongItsMembersAxesIsLeftUnchanged) {
    const int32_t a = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kTurn));
    const int32_t b = add(GCO_SREVOLUTION, make_line_srev({0, 0, 5}, {0, 0, 9}, {2, 0, 5}, {2, 0, 9}, 0, kTurn));
    gco_conic* k = make_test_arc({3, 0, 5}, {1, 0, 0}, {0, 0, 1}, 1, 0, 1);
    const int32_t f = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, k, 0, kTurn));
    const int32_t fa = add_face(a), fb = add_face(b), ff = add_face(f);
    build();
    constrain(ff, 11, fa);
    constrain(ff, 11, fb);
    before(ff, fa);
    before(ff, fb);
    const std::vector<double> axis = axis_points(f);
    EXPECT_EQ(solve_srev_constraints(context(), ff, 1e-6, 1e-4), -1);
    EXPECT_EQ(axis_points(f), axis);
}

// Type 11 takes one or two members, optionally with a coaxial cylinder, and three tabulated
// cylinders about the same axis do not form such a block. The refusal has to leave both the axis
// and the arc as they were.
TEST_F(SrevDriver, ThreeRingMembersAreNoBlockAndNothingChanges) {
    std::vector<int32_t> faces;
    for (int i = 0; i < 3; ++i) {
        // The radii are 1, 2 and 3, so the members are three separate surfaces about z.
        gco_conic* k = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1 + i, 0, kTurn);
        faces.push_back(add_face(add(GCO_TCYLINDER, make_arc_tcyl(k, {0, 0, 0}, {0, 0, 5}, 0, 1))));
    }
    gco_conic* k = make_test_arc({3, 0, 5}, {1, 0, 0}, {0, 0, 1}, 1, 0, 1);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {1, 0, 0}, k, 0, kTurn));
    const int32_t fr = add_face(ring);
    build();
    for (int32_t f : faces) {
        constrain(fr, 11, f);
        before(fr, f);
    }
    const std::vector<double> axis = axis_points(ring);
    const gco_conic arc = *static_cast<gco_conic*>(srev(ring)->generator->object);
    ASSERT_TRUE(progress_.open("srev11_"));
    EXPECT_EQ(solve_srev_constraints(context(), fr, 1e-6, 1e-4), -1);
    // The number in the message is the number of members given, as it is for the four neighbours
    // in the type 10 test.
    EXPECT_NE(progress_.written().find("Error 3 in fillet block set for type 11 constraint\n"), std::string::npos);
    EXPECT_EQ(axis_points(ring), axis);
    EXPECT_EQ(std::memcmp(&arc, srev(ring)->generator->object, sizeof arc), 0);
}

// The arc centre (2, 0, 0) is a point of the ring's axis along x, so no radial direction exists in
// which to shift it. These two tests work on a bare arc without the rig's block, so they free it
// themselves.
TEST(SrevRingShift, AnArcCentreOnTheRingAxisHasNoDirectionAndStays) {
    gco_conic* k = make_test_arc({2, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 0, 1);
    const gco_conic before = *k;
    const double A[3] = {0, 0, 0}, a[3] = {1, 0, 0}, P[3] = {2, 0, -5}, D[3] = {0, 0, 1};
    double K[3] = {0, 0, 0};
    EXPECT_EQ(shift_srev_type11_conic(k, A, a, P, D, K), -1);
    EXPECT_EQ(std::memcmp(&before, k, sizeof before), 0);
    free_conic(&k);
}

TEST(SrevRingShift, AnArcCentreMovesToTheMembersDistanceFromTheAxis) {
    // Ring axis along x; member axis along z through (2, 0, 0); the arc
    // centre at (1.5, 0, 3.2) goes to the member's station x = 2, at the
    // distance 3 of the member axis from the ring axis.
    gco_conic* k = make_test_arc({1.5, 0, 3.2}, {0, 0, 1}, {0, 1, 0}, 1, 0, 1);
    // The member's line runs along y through (2, 0, 3), and that point is its closest to the
    // ring's axis. It is returned in K and gives the station 2 and the distance 3. The centre
    // keeps its own direction from the axis, here +z, and so lands on the same point.
    const double A[3] = {0, 0, 0}, a[3] = {1, 0, 0}, P[3] = {2, 0, 3}, D[3] = {0, 1, 0};
    double K[3];
    ASSERT_EQ(shift_srev_type11_conic(k, A, a, P, D, K), 0);
    double C[3];
    srev_support::conic_centre(k, C);
    EXPECT_NEAR(C[0], 2.0, 1e-12);
    EXPECT_NEAR(C[2], 3.0, 1e-12);
    EXPECT_NEAR(K[0], 2.0, 1e-12);
    EXPECT_NEAR(K[2], 3.0, 1e-12);
    free_conic(&k);
}

TEST_F(SrevDriver, ARingWithOneMemberIsLaidAcrossItsAxis) {
    gco_conic* m = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, kTurn);
    const int32_t member = add(GCO_TCYLINDER, make_arc_tcyl(m, {0, 0, -5}, {0, 0, 5}, 0, 1));
    gco_conic* k = make_test_arc({0.0002, 0, 0.3}, {1, 0, 0}, {0, 0, 1}, 1, 0, kTurn / 4);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({3, -5, 0.0004}, {3, 5, 0}, k, 0, 1));
    const int32_t fm = add_face(member), fr = add_face(ring);
    build();
    constrain(fr, 11, fm);
    // The position of the single constraint in the ring's set.
    const int32_t list[1] = {0};
    ASSERT_TRUE(progress_.open("srev11a_"));
    // No shared edge: the ring is solved, the edge location fails.
    EXPECT_EQ(solve_srev_type11(context(), fr, ring, 1, list, 1e-6), -1);
    // The return value alone cannot tell a failed ring from a missing edge, so the message is
    // checked. The new ring stays in place although the call returns -1.
    EXPECT_NE(progress_.written().find("Error in location of srev type11 constraint edge\n"), std::string::npos);
    const double* A = srev(ring)->axis->sections[0].points;
    double a[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    EXPECT_NEAR(a[2] / l, 0.0, 1e-12);  // perpendicular to the member's axis
    double C[3];
    srev_support::conic_centre(static_cast<gco_conic*>(srev(ring)->generator->object), C);
    // The expected distance is simply 3, from the ring's axis at x = 3 to the member's axis on z.
    EXPECT_NEAR(dist_from_axis(A, C), std::hypot(3.0, 0.0), 1e-9);
}

// Type 10 places an arc against a straight srev, and here the surface to solve is the straight
// one. The solver turns the constraint into type 4 in this set and in the neighbour's set, so that
// both sides agree. The return value is left aside because the changed types are what is tested.
TEST_F(SrevDriver, AStraightSrevAfterItsArcNeighbourIsSolvedAsParallelAxes) {
    gco_conic* k = make_test_arc({3, 0, 5}, {1, 0, 0}, {0, 0, 1}, 1, 0, kTurn / 4);
    const int32_t ring = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, k, 0, kTurn));
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 5}, {0, 0, 10}, {4, 0, 5}, {4, 0, 10}, 0, kTurn));
    const int32_t fr = add_face(ring), fc = add_face(cyl);
    build();
    // The ring's own constraint back to the cylinder; it is the first in its set and is read as
    // constraints[0] below.
    constrain(fr, 10, fc);
    const int32_t ci = constrain(fc, 10, fr, 1, 0.0, 0.0);
    const int32_t list[1] = {ci};
    solve_srev_type10(context(), fc, cyl, 1, list, 1e-6, 1e-4);
    EXPECT_EQ(sets_[fc].constraints[ci].type, 4);
    EXPECT_EQ(sets_[fr].constraints[0].type, 4);
}

// The distance given to block decides on which side of the member's wall the arc lies. The arc of
// radius 2 touches the wall at radius 10 when its centre is 8 or 12 from the axis, so the tests
// start half a unit away from one of these. The member becomes set 0 and the ring set 1, and block
// calls build itself, so a test can go straight on to its constraints.
class SrevFilletBlock : public SrevRig {
protected:
    // A cylinder member of radius 10 about z and a ring whose arc of
    // radius 2 is centred at distance `centre` from that axis, joined by a
    // string edge at z = 5.
    void block(double centre) {
        member_ = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 0, 10}, 0, kTurn));
        gco_conic* k = make_test_arc({centre, 0, 5}, {1, 0, 0}, {0, 0, 1}, 2, 0, kTurn / 4);
        ring_ = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, k, 0, kTurn));
        // The line is the chord of a quarter turn, with both ends on the member but its middle
        // well inside, and the first end is 0.0001 too high.
        curve_ = add(GCO_STRING, make_line_string({10, 0, 5.0001}, {0, 10, 5}));
        const int32_t v0 = add_vertex({10, 0, 5.0001}), v1 = add_vertex({0, 10, 5});
        fm_ = add_face(member_);
        fr_ = add_face(ring_);
        edge_ = add_edge(curve_, v0, v1, ring_, member_);
        face_uses(fr_, edge_);
        build();
    }
    int32_t member_ = 0, ring_ = 0, curve_ = 0, fm_ = 0, fr_ = 0, edge_ = 0;
};

// The centre starts at 7.5, inside the wall, and has to go out to 10 - 2 = 8. Its height of 5 must
// not change.
TEST_F(SrevFilletBlock, AnArcInsideTheMemberMovesToItsRadiusLessTheArcs) {
    block(7.5);
    const int32_t list[1] = {constrain(fr_, 10, fm_)};
    ASSERT_EQ(solve_srev_type10(context(), fr_, ring_, 1, list, 1e-6, 1e-4), 0);
    double C[3];
    srev_support::conic_centre(static_cast<gco_conic*>(srev(ring_)->generator->object), C);
    EXPECT_NEAR(C[0], 8.0, 1e-12);
    EXPECT_NEAR(C[2], 5.0, 1e-12);
}

// From 12.5, outside the wall, the centre comes in to 10 + 2 = 12. Both cases share the radii, so
// the starting side is what selects the sign.
TEST_F(SrevFilletBlock, AnArcOutsideTheMemberMovesToItsRadiusPlusTheArcs) {
    block(12.5);
    const int32_t list[1] = {constrain(fr_, 10, fm_)};
    ASSERT_EQ(solve_srev_type10(context(), fr_, ring_, 1, list, 1e-6, 1e-4), 0);
    double C[3];
    srev_support::conic_centre(static_cast<gco_conic*>(srev(ring_)->generator->object), C);
    EXPECT_NEAR(C[0], 12.0, 1e-12);
}

// A straight chord cannot lie on the wall, so the solve replaces the curve by an arc of radius 10
// at the height of the arc centre.
TEST_F(SrevFilletBlock, AStringEdgeBecomesACircularArcOfTheMember) {
    block(7.5);
    const int32_t list[1] = {constrain(fr_, 10, fm_)};
    ASSERT_EQ(solve_srev_type10(context(), fr_, ring_, 1, list, 1e-6, 1e-4), 0);
    // The new curve takes the slot of the old one, so the edge's curve id still leads to it.
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve_), GCO_CONIC);
    const gco_conic* c = object<gco_conic>(block_, curve_);
    EXPECT_EQ(c->type, 'a');
    EXPECT_NEAR(c->hmajor, 10.0, 1e-12);
    EXPECT_LT(edge_surface_gap(edge_, member_), 1e-9);
    for (int32_t r = 0; r < 2; ++r) {
        // The first vertex comes down from 5.0001 and both end at the contact height of 5.
        EXPECT_NEAR(vertex_of_row(r)->org[2], 5.0, 1e-12);
        EXPECT_EQ(vertex_rows_[r].ctype, 1);
    }
    // From (10, 0) to (0, 10) is a quarter turn; the difference also shows that the arc did not
    // take the long way round.
    EXPECT_NEAR(c->end_angle - c->start_angle, kTurn / 4, 1e-9);
}

// The ring is given four straight srevs about its own axis, more than a fillet block can have. The
// refusal names the count in its message.
TEST_F(SrevFilletBlock, FourStraightNeighboursAreNoBlock) {
    block(7.5);
    std::vector<int32_t> list;
    for (int i = 0; i < 4; ++i) {
        // The radii are 10, 11, 12 and 13.
        const int32_t s = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {10.0 + i, 0, 0}, {10.0 + i, 0, 10}, 0, kTurn));
        // The surfaces are added without add_face, so face_lists_ falls behind and is brought to
        // the same length before build reads it.
        face_surfaces_.push_back(s);
    }
    // New faces need sets: build afresh.
    free_constraint_sets(sets_, 2);
    // Cleared so that TearDown does not free the old sets again if build stops early.
    sets_ = nullptr;
    // build replaces the face rows without freeing them, so the old arrays must go first.
    for (face_edge_rows& f : faces_) std::free(f.rows);
    face_lists_.resize(face_surfaces_.size());
    build();
    // Sets 0 and 1 are the member and the ring from block, so the new neighbours are 2 to 5.
    for (int32_t i = 2; i < 6; ++i) list.push_back(constrain(fr_, 10, i));
    fix_solid_debug = 1;
    ASSERT_TRUE(progress_.open("srev10_"));
    EXPECT_EQ(solve_srev_type10(context(), fr_, ring_, 4, list.data(), 1e-6, 1e-4), -1);
    EXPECT_NE(progress_.written().find("Error 4 in fillet block set for type 10 constraint\n"), std::string::npos);
}

}  // namespace srev_solver_tests
