// The parallel-axis solver and the plane and cylinder contact solvers of
// surfaces of revolution, on hand-made clusters.
#include <gtest/gtest.h>

#include <cmath>

#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "repair/constraints/srev_contact_solvers.h"
#include "repair/constraints/srev_parallel_solver.h"
#include "repair/constraints/srev_solver_rig.h"

namespace srev_parallel_contact_tests {

// Builds small clusters by hand, slightly out of contact, and checks that one solver call brings
// them together. Surfaces, curves, vertices, faces and edges are added to the rig first, build()
// follows, and constrain() then returns the constraint index that the solver takes. The number
// given to constrain() matches the solver called: 4 for parallel axes, 5 for contact with a plane,
// 6 for a tabulated cylinder. Two tests call an edge refit directly and need no constraint.
// Results are read back from the live axis, generator and vertex data, through axis_distance or
// the rig's gap measures.
constexpr double kFullTurn = 6.283185307179586;

// Distance of P from the endless line through the two points stored in A, which must differ or the
// division by l fails. The part of P - A along the line is taken off by Pythagoras: for the z axis
// and P = (3, 4, 7) that is 74 - 49 = 25, so 5.
double axis_distance(const double* A, const double* P) {
    double d[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& x : d) x /= l;
    const double r[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
    const double s = r[0] * d[0] + r[1] * d[1] + r[2] * d[2];
    // For a point on the line, rounding can leave the difference slightly below zero, and the root
    // would then be NaN.
    return std::sqrt(std::fmax(0.0, r[0] * r[0] + r[1] * r[1] + r[2] * r[2] - s * s));
}

using SrevParallel = SrevRig;

// The outer cylinder has radius 5 about the z axis and the inner axis runs at x = 3, so a cylinder
// touching from inside needs radius 5 - 3 = 2. Its generator starts at x = 5.0003, which makes the
// radius 2.0003 before the solve.
TEST_F(SrevParallel, ACylinderInsideAnotherTakesTheRadiusOfTheAxisGap) {
    const int32_t outer = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {5, 0, 0}, {5, 0, 10}, 0, kFullTurn));
    const int32_t inner =
        add(GCO_SREVOLUTION, make_line_srev({3, 0, 0}, {3, 0, 10}, {5.0003, 0, 0}, {5.0003, 0, 10}, -1, 1));
    const int32_t line = add(GCO_STRING, make_line_string({5.0002, 0, 0.5}, {5.0001, 0.0001, 9.5}));
    const int32_t v0 = add_vertex({5.0002, 0, 0.5});
    const int32_t v1 = add_vertex({5.0001, 0.0001, 9.5});
    const int32_t fo = add_face(outer), fi = add_face(inner);
    const int32_t e = add_edge(line, v0, v1, inner, outer);
    edge_rows_[e].form_a = 3;
    edge_rows_[e].iso_a = 0;
    face_uses(fi, e);
    face_uses(fo, e);
    build();
    const int32_t ci = constrain(fi, 4, fo, 2);
    ASSERT_EQ(solve_srev_type4(context(), fi, inner, ci), 0);
    const double* A = srev(inner)->axis->sections[0].points;
    const double* G = static_cast<gco_string*>(srev(inner)->generator->object)->sections[0].points;
    EXPECT_NEAR(axis_distance(A, G), 2.0, 1e-12);
    // The second generator point is checked too, since equal distances at both ends keep the
    // generator parallel to the axis.
    EXPECT_NEAR(axis_distance(A, G + 3), 2.0, 1e-12);
    // Vertex rows follow the order of add_vertex, so rows 0 and 1 are the two ends of the contact
    // line.
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_LT(surface_distance(inner, vertex_of_row(r)->org), 1e-9);
        EXPECT_LT(surface_distance(outer, vertex_of_row(r)->org), 1e-9);
    }
    EXPECT_LT(edge_surface_gap(e, outer), 1e-9);
}

// The axes are 10 apart and the other radius is 6, so touching from outside leaves 10 - 6 = 4. The
// generator at x = 5.9996 starts with radius 4.0004.
TEST_F(SrevParallel, ACylinderTouchingAnotherFromOutsideTakesTheGapLessItsRadius) {
    const int32_t other = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 10}, {6, 0, 0}, {6, 0, 10}, 0, kFullTurn));
    const int32_t own =
        add(GCO_SREVOLUTION, make_line_srev({10, 0, 0}, {10, 0, 10}, {5.9996, 0, 0}, {5.9996, 0, 10}, -1, 1));
    const int32_t line = add(GCO_STRING, make_line_string({6, 0, 1}, {6, 0, 9}));
    const int32_t v0 = add_vertex({6.0001, 0, 1});
    const int32_t v1 = add_vertex({5.9999, 0, 9});
    const int32_t fa = add_face(other), fb = add_face(own);
    const int32_t e = add_edge(line, v0, v1, own, other);
    edge_rows_[e].iso_a = 0;
    face_uses(fb, e);
    face_uses(fa, e);
    build();
    const int32_t ci = constrain(fb, 4, fa, 2);
    ASSERT_EQ(solve_srev_type4(context(), fb, own, ci), 0);
    const double* A = srev(own)->axis->sections[0].points;
    const double* G = static_cast<gco_string*>(srev(own)->generator->object)->sections[0].points;
    EXPECT_NEAR(axis_distance(A, G), 4.0, 1e-12);
    EXPECT_NEAR(axis_distance(A, G + 3), 4.0, 1e-12);
}

// Three radii disagree at z = 5: 2 on the neighbour, 2.001 on the cone and 2.0005 on the shared
// circle. The solve has to bring the cone's foot to 2 while its tip at (0, 0, 8) stays where it
// is.
TEST_F(SrevParallel, ACircleEdgeKeepsAConesApexOnTheAxis) {
    const int32_t nb = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kFullTurn));
    const int32_t cone = add(GCO_SREVOLUTION, make_line_srev({0, 0, 5}, {0, 0, 8}, {0, 0, 8}, {2.001, 0, 5}, 0, kFullTurn));
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 2.0005, 0, kFullTurn / 2));
    const int32_t v0 = add_vertex({2.0005, 0, 5});
    const int32_t v1 = add_vertex({-2.0005, 0, 5});
    const int32_t fn = add_face(nb), fc = add_face(cone);
    const int32_t e = add_edge(arc, v0, v1, cone, nb);
    face_uses(fc, e);
    face_uses(fn, e);
    build();
    const int32_t ci = constrain(fc, 4, fn, 1, 1.0, 1.0);
    ASSERT_EQ(solve_srev_type4(context(), fc, cone, ci), 0);
    const double* G = static_cast<gco_string*>(srev(cone)->generator->object)->sections[0].points;
    // The apex is compared exactly, because even a tiny shift off the axis would open the cone's
    // tip.
    EXPECT_EQ(G[0], 0.0);
    EXPECT_EQ(G[1], 0.0);
    EXPECT_EQ(G[2], 8.0);
    // The line from the apex passes through the neighbour's circle.
    const double Q[3] = {2, 0, 5};
    // Here the generator itself serves as the line, so this measures how far it misses the point
    // (2, 0, 5) on the neighbour's circle.
    EXPECT_LT(axis_distance(G, Q), 1e-6);
    // The refit must leave a conic in the edge's curve slot, not replace it with another kind of
    // curve.
    EXPECT_EQ(slot_entity_type(block_.gco_data, arc), GCO_CONIC);
    EXPECT_LT(edge_surface_gap(e, cone), 1e-9);
    EXPECT_LT(edge_surface_gap(e, nb), 1e-5);
    for (int32_t r = 0; r < 2; ++r) EXPECT_EQ(vertex_rows_[r].ctype, 1);
}

// The generator's first point (0, 0, 8) lies on the neighbour's z axis at radius 0, where no scale
// factor can move it. The solver is expected to report -1 and leave the generator as it was.
TEST_F(SrevParallel, AGeneratorPointOnTheScalingAxisChangesNothing) {
    // The neighbour's cone and this generator meet the neighbour's axis.
    const int32_t nb = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {1, 0, 0}, {2, 0, 5}, 0, kFullTurn));
    const int32_t own = add(GCO_SREVOLUTION, make_line_srev({0, 0, 5}, {0, 0, 8}, {0, 0, 8}, {2, 0, 5}, 0, kFullTurn));
    const int32_t line = add(GCO_STRING, make_line_string({2, 0, 5}, {-2, 0, 5}));
    const int32_t v0 = add_vertex({2, 0, 5});
    const int32_t v1 = add_vertex({-2, 0, 5});
    const int32_t fn = add_face(nb), fo = add_face(own);
    const int32_t e = add_edge(line, v0, v1, own, nb);
    face_uses(fo, e);
    build();
    const int32_t ci = constrain(fo, 4, fn, 0);
    const double* G = static_cast<gco_string*>(srev(own)->generator->object)->sections[0].points;
    // The points are copied before the call, since G refers to live data and comparing it with
    // itself would prove nothing.
    const std::vector<double> before(G, G + 6);
    EXPECT_EQ(solve_srev_type4(context(), fo, own, ci), -1);
    EXPECT_EQ(std::vector<double>(G, G + 6), before);
}

// The refit for circle edges is handed a straight string, so it has to refuse it. The expected
// text carries the id of the curve, not that of the edge.
TEST_F(SrevParallel, AnEdgeCurveThatIsNoConicFailsWithItsMessage) {
    const int32_t nb = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kFullTurn));
    const int32_t own = add(GCO_SREVOLUTION, make_line_srev({0, 0, 5}, {0, 0, 8}, {2, 0, 5}, {2, 0, 8}, 0, kFullTurn));
    const int32_t line = add(GCO_STRING, make_line_string({2, 0, 5}, {-2, 0, 5}));
    const int32_t v0 = add_vertex({2, 0, 5});
    const int32_t v1 = add_vertex({-2, 0, 5});
    add_face(nb);
    const int32_t fo = add_face(own);
    const int32_t e = add_edge(line, v0, v1, own, nb);
    face_uses(fo, e);
    build();
    // The file must be open before the refit runs, or there would be no message to read back.
    ASSERT_TRUE(progress_.open("srev4_"));
    EXPECT_EQ(refit_srev_type4_circle_edge(context(), own, e, 0.0), -1);
    EXPECT_NE(progress_.written().find("Error - srev type4 curve " + std::to_string(line) + " is not conic"),
              std::string::npos);
}

using SrevContact = SrevRig;

// The axis lies at z = 3.2 and the generator 3 away in y, so the lowest line of the cylinder hangs
// 0.2 above the plane. Lowering the axis to z = 3, its radius, closes the gap; the x values stay.
TEST_F(SrevContact, ACylinderAboveAPlaneIsLoweredOntoIt) {
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int32_t cyl =
        add(GCO_SREVOLUTION, make_line_srev({0, 0, 3.2}, {10, 0, 3.2}, {0, 3, 3.2}, {10, 3, 3.2}, 0, kFullTurn));
    const int32_t line = add(GCO_STRING, make_line_string({0.5, 0.0001, 0.2}, {9.5, 0, 0.2}));
    const int32_t v0 = add_vertex({0.5, 0.0001, 0.2});
    const int32_t v1 = add_vertex({9.5, 0, 0.2});
    const int32_t fp = add_face(plane), fc = add_face(cyl);
    const int32_t e = add_edge(line, v0, v1, cyl, plane);
    face_uses(fc, e);
    face_uses(fp, e);
    build();
    const int32_t ci = constrain(fc, 5, fp, 2);
    ASSERT_EQ(solve_srev_type5(context(), fc, cyl, ci), 0);
    const double* A = srev(cyl)->axis->sections[0].points;
    EXPECT_EQ(A[2], 3.0);
    EXPECT_EQ(A[5], 3.0);
    EXPECT_EQ(A[0], 0.0);
    EXPECT_EQ(A[3], 10.0);
    const double* G = static_cast<gco_string*>(srev(cyl)->generator->object)->sections[0].points;
    // The generator drops by the same 0.2 as the axis. If it stayed at z = 3.2, its distance from
    // the axis would no longer be 3.
    EXPECT_NEAR(G[2], 3.0, 1e-12);
    EXPECT_NEAR(G[5], 3.0, 1e-12);
    for (int32_t r = 0; r < 2; ++r) {
        // The vertices end on the contact line, straight below the axis in y and on the plane in
        // z.
        EXPECT_NEAR(vertex_of_row(r)->org[1], 0.0, 1e-15);
        EXPECT_NEAR(vertex_of_row(r)->org[2], 0.0, 1e-15);
        EXPECT_EQ(vertex_rows_[r].ctype, 1);
    }
    EXPECT_LT(edge_surface_gap(e, cyl), 1e-9);
}

// On a cone the height that gives contact is the perpendicular distance from the axis point to the
// slanted generator, which is a little less than the radius there.
TEST_F(SrevContact, AConeTakesItsTwoAxisDistancesAboveThePlane) {
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // Radii 2 at x = 0 and 4 at x = 10; the axis lies 0.1 too high.
    const int32_t cone =
        add(GCO_SREVOLUTION, make_line_srev({0, 0, 2.1}, {10, 0, 4.1}, {0, 2, 2.1}, {10, 4, 4.1}, 0, kFullTurn));
    const int32_t line = add(GCO_STRING, make_line_string({0, 0, 0.1}, {10, 0, 0.1}));
    const int32_t v0 = add_vertex({0, 0, 0.1});
    const int32_t v1 = add_vertex({10, 0, 0.1});
    const int32_t fp = add_face(plane), fc = add_face(cone);
    const int32_t e = add_edge(line, v0, v1, cone, plane);
    face_uses(fc, e);
    build();
    // Each axis point's distance from the generator line.
    const double* G0 = static_cast<gco_string*>(srev(cone)->generator->object)->sections[0].points;
    const double* A0 = srev(cone)->axis->sections[0].points;
    // Taken before the solve changes the surface. The generator runs along (10, 2, 2), so radius 2
    // gives about 1.963 and radius 4 about 3.925; these are the heights expected of the two axis
    // points.
    const double r0 = axis_distance(G0, A0), r1 = axis_distance(G0, A0 + 3);
    const int32_t ci = constrain(fc, 5, fp, 2);
    ASSERT_EQ(solve_srev_type5(context(), fc, cone, ci), 0);
    const double* A = srev(cone)->axis->sections[0].points;
    EXPECT_NEAR(A[2], r0, 1e-12);
    EXPECT_NEAR(A[5], r1, 1e-12);
    EXPECT_NEAR(A[0], 0.0, 1e-12);
    EXPECT_NEAR(A[3], 10.0, 1e-12);
    for (int32_t r = 0; r < 2; ++r) EXPECT_NEAR(vertex_of_row(r)->org[2], 0.0, 1e-15);
}

// The generating circle has radius 1 and its centre at z = 0.9, so its lowest point is at z =
// -0.1, below the plane. Raising the centre to z = 1 makes it touch.
TEST_F(SrevContact, ATorusCircleCentreRisesToItsRadiusAboveThePlane) {
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // The half circle from -pi to 0 is the lower one, which holds the point that meets the plane
    // at -pi / 2.
    gco_conic* g = make_test_arc({5, 0, 0.9}, {1, 0, 0}, {0, 0, 1}, 1.0, -kFullTurn / 2, 0);
    const int32_t tor = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1}, g, 0, kFullTurn));
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, -0.1}, {1, 0, 0}, {0, 1, 0}, 5, 0, kFullTurn / 2));
    const int32_t v0 = add_vertex({5, 0, -0.1});
    const int32_t v1 = add_vertex({-5, 0, -0.1});
    const int32_t fp = add_face(plane), ft = add_face(tor);
    const int32_t e = add_edge(arc, v0, v1, tor, plane);
    face_uses(ft, e);
    build();
    const int32_t ci = constrain(ft, 5, fp, 1);
    ASSERT_EQ(solve_srev_type5(context(), ft, tor, ci), 0);
    double C[3];
    srev_support::conic_centre(static_cast<gco_conic*>(srev(tor)->generator->object), C);
    EXPECT_NEAR(C[2], 1.0, 1e-12);
    // The centre moves along the plane normal alone; its distance of 5 from the torus axis is
    // kept.
    EXPECT_NEAR(C[0], 5.0, 1e-12);
    for (int32_t r = 0; r < 2; ++r) EXPECT_NEAR(vertex_of_row(r)->org[2], 0.0, 1e-9);
    EXPECT_LT(edge_surface_gap(e, tor), 1e-9);
}

// The refit returns -1 for a conic curve, yet by then both vertices have been moved onto the line.
// A caller that sees the failure can't assume that nothing changed.
TEST_F(SrevContact, TheLineRefitOfAConicEdgeMovesTheVerticesAndFails) {
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 1));
    const int32_t v0 = add_vertex({1, 0.1, 0.2});
    const int32_t v1 = add_vertex({0.5, 0.8, -0.3});
    const int32_t e = add_edge(arc, v0, v1, 0, 0);
    build();
    // The target is the x axis, so a vertex placed on it has y and z equal to 0.
    const double L0[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    EXPECT_EQ(refit_srev_type5_line_edge(context(), e, L0, d), -1);
    EXPECT_EQ(vertex_of_row(v0)->org[1], 0.0);
    EXPECT_EQ(vertex_of_row(v1)->org[2], 0.0);
    EXPECT_EQ(vertex_rows_[v1].ctype, 1);
}

// The type 5 constraint points at a second surface of revolution where a plane is needed. No edge
// is added, since the kind of the neighbour alone decides the failure.
TEST_F(SrevContact, ANeighbourOfAnotherKindFailsWithTheMessage) {
    const int32_t other = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {2, 0, 5}, 0, kFullTurn));
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 3}, {10, 0, 3}, {0, 3, 3}, {10, 3, 3}, 0, kFullTurn));
    const int32_t fa = add_face(other), fc = add_face(cyl);
    build();
    const int32_t ci = constrain(fc, 5, fa, 2);
    ASSERT_TRUE(progress_.open("srev5_"));
    EXPECT_EQ(solve_srev_type5(context(), fc, cyl, ci), -1);
    EXPECT_NE(progress_.written().find("Error - missing srev type 5 solution required for surface type 9"),
              std::string::npos);
}

// The tabulated cylinder sweeps a circle of radius 3 along z. The revolved surface starts with its
// axis at x = 0.0002 and its generator at x = 3.0006, so with radius 3.0004, and has to take over
// the axis at x = 0 and the radius 3.
TEST_F(SrevContact, ASrevOnATabulatedCylinderTakesItsAxisAndRadius) {
    gco_conic* k = make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 0, kFullTurn);
    const int32_t tc = add(GCO_TCYLINDER, make_arc_tcyl(k, {0, 0, 0}, {0, 0, 5}, 0, 1));
    const int32_t s = add(GCO_SREVOLUTION,
                          make_line_srev({0.0002, 0, 5}, {0.0002, 0, 9}, {3.0006, 0, 5}, {3.0006, 0, 9}, 0, kFullTurn));
    // The shared circle starts at radius 3.0003, off both surfaces, so the gap checks at the end
    // pass only if the edge is refitted as well.
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 3.0003, 0, kFullTurn / 2));
    const int32_t v0 = add_vertex({3.0003, 0, 5});
    const int32_t v1 = add_vertex({-3.0003, 0, 5});
    const int32_t ft = add_face(tc), fs = add_face(s);
    const int32_t e = add_edge(arc, v0, v1, s, tc);
    face_uses(fs, e);
    build();
    const int32_t ci = constrain(fs, 6, ft, 1, 0.0, 1.0);
    ASSERT_EQ(solve_srev_type6(context(), fs, s, ci), 0);
    const double* A = srev(s)->axis->sections[0].points;
    EXPECT_NEAR(A[0], 0.0, 1e-15);
    EXPECT_NEAR(A[3], 0.0, 1e-15);
    const double* G = static_cast<gco_string*>(srev(s)->generator->object)->sections[0].points;
    EXPECT_NEAR(axis_distance(A, G), 3.0, 1e-12);
    EXPECT_LT(edge_surface_gap(e, s), 1e-9);
    EXPECT_LT(edge_surface_gap(e, tc), 1e-9);
}

}  // namespace srev_parallel_contact_tests
