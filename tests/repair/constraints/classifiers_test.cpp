// Pair classifiers of the constraint step on analytic surfaces built in code.
#include <gtest/gtest.h>

#include <cmath>

#include "gco/objects/surfaces.h"
#include "repair/constraints/plane_psurface_classifiers.h"
#include "repair/constraints/srev_classifiers.h"
#include "repair/constraints/tcyl_classifiers.h"
#include "repair/fixups/psurface_sides.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"
#include "support/brep_test_solids.h"
#include "gco/objects/psurface.h"

namespace constraint_classifier_tests {

// Gives the pair classifiers surfaces whose relation is known from how they are built and checks
// the integer class that comes back. The numbers belong to the single classifier: 1 is an
// identical pair for two surfaces of revolution but a tangent meridian for a surface of revolution
// and a plane. Surfaces made on their own are held by small wrappers that free them when the test
// ends, also after a failed ASSERT, while psurfaces live in a block and go with it.
constexpr double kTol = 1e-4;
constexpr double kPi = 3.14159265358979323846;

// Takes ownership of the surface. The implicit copy would free the same object twice, so wrappers
// are built in place and not copied.
struct Srev {
    gco_srevolution* s;
    explicit Srev(gco_srevolution* p) : s(p) {}
    ~Srev() { free_srevolution(&s); }
};
struct Tcyl {
    gco_tcylinder* t;
    explicit Tcyl(gco_tcylinder* p) : t(p) {}
    ~Tcyl() { free_tcylinder(&t); }
};
struct Plane {
    gco_plane* p;
    explicit Plane(gco_plane* q) : p(q) {}
    ~Plane() {
        // free_plain_object wants the address of a void pointer, so the plane goes through a local
        // one; p itself is not reset and is not used again.
        void* h = p;
        free_plain_object(&h);
    }
};

TEST(SrevClassifiers, SameAxisGeneratorAndAnglesAreIdenticalAndAnEndAngleMakesThemTheSameSurface) {
    Srev a(make_line_srev({0, 0, 0}, {0, 0, 1}, {5, 0, 0}, {5, 0, 10}, 0, kPi));
    Srev b(make_line_srev({0, 0, 0}, {0, 0, 1}, {5, 0, 0}, {5, 0, 10}, 0, kPi));
    // Differs from a in the end angle alone, pi / 2 against pi, which turns class 1 into class 2.
    Srev c(make_line_srev({0, 0, 0}, {0, 0, 1}, {5, 0, 0}, {5, 0, 10}, 0, kPi / 2));
    ASSERT_TRUE(a.s && b.s && c.s);
    // -7 is a marker that shows whether a classifier wrote to the parameters.
    double pa = -7, pb = -7;
    EXPECT_EQ(match_srev_srev(a.s, b.s, kTol, &pa, &pb), 1);
    EXPECT_EQ(match_srev_srev(a.s, c.s, kTol, &pa, &pb), 2);
    EXPECT_EQ(pa, -7);  // only the crossed classifier writes the parameters
}

TEST(SrevClassifiers, ArcsOfAnotherRangeAreCoaxialAndOppositeAxesAreCollinear) {
    // Both arcs lie on one circle of radius 2 about (10, 0, 0), the first from 0 to 90 degrees and
    // the second from 90 to 180. The circles agree but the pieces do not, so the conics give 2 and
    // the surfaces fall back to their shared axis, class 3.
    Srev a(make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 0, kPi / 2), 0, kPi));
    Srev b(make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, kPi / 2, kPi), 0, kPi));
    ASSERT_TRUE(a.s && b.s);
    EXPECT_EQ(compare_conics(static_cast<gco_conic*>(a.s->generator->object),
                             static_cast<gco_conic*>(b.s->generator->object), kTol),
              2);
    double pa = 0, pb = 0;
    EXPECT_EQ(match_srev_srev(a.s, b.s, kTol, &pa, &pb), 3);
    gco_string* s = make_line_string({0, 0, 0}, {0, 0, 1});
    // Runs down the z axis from 3 to -2 while s runs up from 0 to 1: the same line in the opposite
    // direction, with other end points. The string u below is parallel but 1 away in x, which
    // gives 3.
    gco_string* t = make_line_string({0, 0, 3}, {0, 0, -2});
    EXPECT_EQ(compare_strings(s, t, kTol), 2);
    EXPECT_EQ(compare_strings(s, s, kTol), 1);
    gco_string* u = make_line_string({1, 0, 0}, {1, 0, 1});
    EXPECT_EQ(compare_strings(s, u, kTol), 3);
    free_string(&s);
    free_string(&t);
    free_string(&u);
}

TEST(SrevClassifiers, CylinderAndPlaneAtItsRadiusTouchAlongTheMeridianFacingThePlane) {
    // Cylinder of radius 5 about z over the full turn; the plane y = 5
    // touches it along the meridian at 90 degrees.
    Srev cyl(make_line_srev({0, 0, 0}, {0, 0, 1}, {5, 0, 0}, {5, 0, 10}, 0, 2 * kPi));
    // The generator starts at (5, 0) and reaches (0, 5) after a quarter turn, where it lies in
    // this plane. That is why the angle is expected to be pi / 2.
    Plane p(make_test_plane({0, 5, 0}, {1, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(cyl.s && p.p);
    double r = 0;
    ASSERT_EQ(srev_cylinder_radius(cyl.s, kTol, &r), 0);
    EXPECT_NEAR(r, 5, 1e-9);
    double angle = -1;
    ASSERT_EQ(match_srev_plane(cyl.s, p.p, kTol, &angle), 1);
    EXPECT_NEAR(angle, kPi / 2, 1e-6);
    // One unit beyond the radius, far more than the tolerance, so there is no contact to classify.
    Plane far(make_test_plane({0, 6, 0}, {1, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(match_srev_plane(cyl.s, far.p, kTol, &angle), 0);
}

TEST(SrevClassifiers, SphereAndPlanePerpendicularToItsAxisAtItsRadiusTouchAlongACircle) {
    // The arc runs from -90 to 90 degrees in the xz plane, so turning it about z gives a full
    // sphere of radius 4. The plane z = 4 meets it at the end of the arc, on the axis, where the
    // circle has shrunk to the pole.
    Srev sphere(make_arc_srev({0, 0, 0}, {0, 0, 1}, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4, -kPi / 2, kPi / 2),
                              0, 2 * kPi));
    Plane top(make_test_plane({0, 0, 4}, {1, 0, 0}, {0, 1, 0}));
    double param = 0;
    EXPECT_EQ(match_srev_plane(sphere.s, top.p, kTol, &param), 2);
}

TEST(TcylClassifiers, SameGeneratorAndDirectrixAreIdenticalAndAReversedDirectrixGivesThree) {
    Tcyl a(make_line_tcyl({0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 1));
    Tcyl b(make_line_tcyl({0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 1));
    // The same directrix line, run from y = 1 back to y = 0.
    Tcyl r(make_line_tcyl({0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0, 1));
    Tcyl other(make_line_tcyl({0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 0.5));
    ASSERT_TRUE(a.t && b.t && r.t && other.t);
    EXPECT_EQ(match_tcyl_tcyl(a.t, b.t, kTol), 1);
    EXPECT_EQ(match_tcyl_tcyl(a.t, r.t, kTol), 3);
    EXPECT_EQ(match_tcyl_tcyl(a.t, other.t, kTol), 1);  // bounds are positions of the directrix ends
    double d[3], s0 = 0, s1 = 0;
    ASSERT_EQ(get_line_direction(a.t, d, &s0, &s1), 0);
    // The generator runs along x and the directrix along y, so a 1 in the y component shows that
    // the direction is read from the directrix and has unit length.
    EXPECT_NEAR(d[1], 1, 1e-12);
}

TEST(TcylClassifiers, ParallelDirectricesWithUnrelatedGeneratorsGiveFour) {
    // Both generators are swept along y, one running along x and the other along z. The results
    // are the planes z = 0 and x = 4, which have just the sweep direction in common.
    Tcyl a(make_line_tcyl({0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 1));
    Tcyl b(make_line_tcyl({4, 0, 0}, {4, 0, 4}, {0, 0, 0}, {0, 1, 0}, 0, 1));
    EXPECT_EQ(match_tcyl_tcyl(a.t, b.t, kTol), 4);
}

TEST(TcylClassifiers, ArcCylinderAndSrevCylinderOfTheSameRadiusAreTheSameCylinder) {
    // The arc covers half a turn and the surface of revolution below a full one; axis and radius 3
    // agree, and the different extent does not change the class.
    Tcyl t(make_arc_tcyl(make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 0, kPi), {0, 0, 0}, {0, 0, 1}, 0, 5));
    Srev s(make_line_srev({0, 0, 0}, {0, 0, 1}, {3, 0, 0}, {3, 0, 5}, 0, 2 * kPi));
    double pT = 0, pS = 0;
    EXPECT_EQ(match_tcyl_srev(t.t, s.s, kTol, &pT, &pS), 1);
}

TEST(TcylClassifiers, ConeShapedSrevGeneratorIsNotClassified) {
    Tcyl t(make_line_tcyl({0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 1));
    // The generator goes from radius 1 to radius 3 over a height of 5, so there is no single
    // radius to compare and both classifiers must answer 0.
    Srev cone(make_line_srev({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {3, 0, 5}, 0, 2 * kPi));
    double pT = 0, pS = 0;
    EXPECT_EQ(match_tcyl_srev_line(t.t, cone.s, kTol, &pT, &pS), 0);
    EXPECT_EQ(match_tcyl_line_srev_line(t.t, cone.s, kTol, &pT, &pS), 0);
}

TEST(PlaneClassifiers, SameDefinitionCoincidentOffsetAndTilted) {
    Plane p(make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    Plane same(make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    Plane moved(make_test_plane({3, 2, 0}, {1, 0, 0}, {0, 1, 0}));
    Plane offset(make_test_plane({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}));
    // The dot product alone would pass kTol, since 5e-5 is below 1e-4, yet the planes must not
    // count as parallel. The sine of the angle, about 0.01, is well above it.
    const double a = 0.01;  // dot product 1 - 5e-5 away from parallel
    Plane tilted(make_test_plane({0, 0, 0}, {std::cos(a), 0, std::sin(a)}, {0, 1, 0}));
    EXPECT_EQ(compare_planes(p.p, same.p, kTol), 1);
    EXPECT_EQ(compare_planes(p.p, moved.p, kTol), 2);
    EXPECT_EQ(compare_planes(p.p, offset.p, kTol), 3);
    EXPECT_EQ(compare_planes(p.p, tilted.p, kTol), 0);
}

TEST(PsurfaceClassifiers, SharedBoundaryForwardReversedAndOneEnd) {
    gco_block b = make_test_block(16);
    // Degree 1 both ways, three columns and two rows, with the points given row by row.
    const int32_t p = append_gap_psurface(&b, 1, 1, 3, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    // Its first row is p's last row (form 3 on q, form 4 on p), same direction.
    const int32_t q = append_gap_psurface(&b, 1, 1, 3, 2, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 1}, {1, 2, 1}, {2, 2, 1}});
    // The same boundary run the other way.
    const int32_t r = append_gap_psurface(&b, 1, 1, 3, 2, {{2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 1}, {1, 2, 1}, {0, 2, 1}});
    // Meets p's last row at one end only.
    const int32_t m = append_gap_psurface(&b, 1, 1, 3, 2, {{0, 1, 0}, {1, 3, 0}, {2, 5, 0}, {0, 2, 1}, {1, 4, 1}, {2, 6, 1}});
    auto* P = static_cast<gco_psurface*>(b.gco_data[p].entity);
    auto* Q = static_cast<gco_psurface*>(b.gco_data[q].entity);
    auto* R = static_cast<gco_psurface*>(b.gco_data[r].entity);
    auto* M = static_cast<gco_psurface*>(b.gco_data[m].entity);
    EXPECT_EQ(match_psurf_psurf(P, Q, 4, 3, kTol), 1);
    EXPECT_EQ(match_psurf_psurf(P, R, 4, 3, kTol), 1);
    EXPECT_EQ(match_psurf_psurf(P, M, 4, 3, kTol), 3);
    EXPECT_EQ(match_psurf_psurf(P, P, 4, 4, kTol), 10);
    // The class depends on the side codes and not just on the surfaces: the same P and Q give 1
    // for sides 4 and 3, 0 for codes 0 and 4 for sides 4 and 5.
    EXPECT_EQ(match_psurf_psurf(P, Q, 0, 0, kTol), 0);
    EXPECT_EQ(match_psurf_psurf(P, Q, 4, 5, kTol), 4);
    // Four corners A, B, C, D of three coordinates each, so index 3 is x of B, 7 is y of C and 9
    // is x of D.
    double corners[12];
    ASSERT_EQ(psurface_corner_points(P, corners), 0);
    EXPECT_EQ(corners[3], 2);   // B: row 0, last column
    EXPECT_EQ(corners[7], 1);   // C: last row, column 0
    EXPECT_EQ(corners[9], 2);   // D
    free_gco_block(&b);
}

TEST(PsurfaceSides, OnePointNetGivesOneCornerFourTimesAndIsNotChanged) {
    gco_block b = make_test_block(8);
    const int32_t p = append_gap_psurface(&b, 0, 0, 1, 1, {{1, 2, 3}});
    auto* P = static_cast<gco_psurface*>(b.gco_data[p].entity);
    if (P) {
        // The corners are returned with the origin added, so x becomes 1 + 10 = 11 while z stays
        // 3. The check on rows below shows that the sum is not written back into the net.
        P->origin[0] = 10;
        double corners[12];
        ASSERT_EQ(psurface_corner_points(P, corners), 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(corners[3 * k], 11);
            EXPECT_EQ(corners[3 * k + 2], 3);
        }
        EXPECT_EQ(P->rows[0][0], 1);
    }
    double out[3];
    const double a[3] = {1, 2, 3}, c[3] = {4, 5, 6};
    // The 9 is the z sum 3 + 6. copy_xyz then overwrites out, so its y is 2 and no longer the sum
    // 7.
    EXPECT_EQ(add_xyz(a, c, out), 9);
    copy_xyz(a, out);
    EXPECT_EQ(out[1], 2);
    free_gco_block(&b);
}

}  // namespace constraint_classifier_tests
