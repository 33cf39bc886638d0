// Exact plane sections of cylinders and cones as edge curves: the section
// conic is checked against the closed form and, sampled, against both
// surfaces; its range must end at the edge's vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/run_options.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_eval.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/plane_sections.h"
#include "repair/fixups/plane_boundary_refits.h"
#include "repair/ruled_surface_conversion.h"
#include "support/test_progress_file.h"
#include "repair/fixups/edge_row_rig.h"

namespace plane_section_tests {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// Each test puts surfaces, an old edge curve and vertices into the block, ties them together with
// edge_row, runs a fit and reads the result back through the same curve id. Most old curves are
// deliberately off the true section, so a fit that returns 0 without writing anything fails the
// checks.
class PlaneSection : public EdgeRowRig {
protected:
    // A plane through org whose normal lies at `tilt` from z, turned about y.
    int32_t tilted_plane(const CPoint& org, double tilt) {
        // The normal is the cross product of the two axes, (sin tilt, 0, cos tilt), so tilt 0
        // gives a plane square to z. Tests that spell out a normal for this plane must use the
        // same signs.
        return add(GCO_PLANE, make_test_plane(org, {std::cos(tilt), 0, -std::sin(tilt)}, {0, 1, 0}));
    }
    // Look the conic up again by id after a fit, because the object in the slot may have been
    // replaced, even by one of another type.
    const gco_conic* conic(int32_t id) { return object<gco_conic>(block_, id); }
    CPoint point_at(const gco_conic* c, double t) {
        double p[3];
        // EXPECT is needed here because googletest's fatal ASSERT macros work only in functions
        // that return void.
        EXPECT_EQ(eval_conic(c, 1, &t, 0, p), 0);
        return {p[0], p[1], p[2]};
    }
    // Largest distance of 50 samples of the conic's range from the cone
    // r = r0 + k z about the z axis and from the plane n . x = n . org.
    void expect_on_cone_and_plane(const gco_conic* c, double r0, double k, const CPoint& n, const CPoint& org) {
        // Both ends of the range are included, so i = 0 and i = 50 test the points where the
        // section meets the vertices.
        for (int i = 0; i <= 50; ++i) {
            const CPoint p = point_at(c, c->start_angle + (c->end_angle - c->start_angle) * i / 50.0);
            // With k = 0 this is a cylinder of radius r0. With r0 = 10 and k = 0.5, a point at z =
            // 4 must lie 12 from the axis.
            EXPECT_NEAR(std::hypot(p[0], p[1]), r0 + k * p[2], 1e-9) << i;
            // The value is a true distance only while n has unit length, which the callers keep
            // to.
            EXPECT_NEAR(n[0] * (p[0] - org[0]) + n[1] * (p[1] - org[1]) + n[2] * (p[2] - org[2]), 0, 1e-9) << i;
        }
    }
    void expect_at(const gco_conic* c, double t, const CPoint& q) {
        const CPoint p = point_at(c, t);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-7) << k;
    }
};

TEST_F(PlaneSection, ACylinderCutAtThirtyDegreesGivesTheEllipseAboutTheAxisFoot) {
    const double tilt = kPi / 6;
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, -20}, {10, 0, 20}, 0, kTwoPi));
    const int32_t plane = tilted_plane({0, 0, 0}, tilt);
    // Here phi is the azimuth about z. The height follows from sin(tilt) x + cos(tilt) z = 0: at
    // phi = 0, x is 10 and z is about -5.77.
    auto on_cut = [&](double phi) {
        const double x = 10 * std::cos(phi);
        return CPoint{x, 10 * std::sin(phi), -std::tan(tilt) * x};
    };
    // The old curve is the flat circle at z = 0. The start vertex lies at z of about -5.52, so the
    // fit has to build a new ellipse and cannot just trim the old arc.
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
    const int32_t v0 = vertex_row(on_cut(0.3)), v1 = vertex_row(on_cut(2.0));
    const edge_gap_row row = edge_row(curve, v0, v1, plane, cyl);
    ASSERT_EQ(fit_plane_srev_conic(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    const gco_conic* c = conic(curve);
    EXPECT_EQ(c->type, 'e');
    // The long half axis is 10 / cos 30 degrees. The tolerance is wider than for hminor because
    // the expected value is written with six decimals.
    EXPECT_NEAR(c->hmajor, 11.547005, 1e-6);
    EXPECT_NEAR(c->hminor, 10, 1e-9);
    EXPECT_EQ(c->theta, 0);
    // The centre is where the axis meets the plane.
    const double mid = 0;
    // The conic stores its centre in its own frame, whose axes are the columns of orient. It has
    // to be turned into model space before it can be compared. This also makes orient[2][2] the z
    // part of the conic's normal.
    double centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = c->orient[i][0] * c->vertex.x + c->orient[i][1] * c->vertex.y + c->orient[i][2] * c->vertex.z;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], mid, 1e-9);
    // The normal stays on the side of the old conic's.
    EXPECT_GT(c->orient[2][2], 0);
    expect_on_cone_and_plane(c, 10, 0, {std::sin(tilt), 0, std::cos(tilt)}, {0, 0, 0});
    expect_at(c, c->start_angle, on_cut(0.3));
    expect_at(c, c->end_angle, on_cut(2.0));
    EXPECT_GT(c->end_angle, c->start_angle);
    // Two arcs of the ellipse join the vertices: the wanted one spans 2.0 - 0.3 = 1.7, the other
    // about 4.58. A bound of pi rejects the long way round, which the end point checks alone would
    // accept.
    EXPECT_LT(c->end_angle - c->start_angle, kPi);
}

TEST_F(PlaneSection, APlaneAcrossAConeAxisGivesTheCircleOfItsRadiusThere) {
    // r = 10 + 0.5 z about z, cut at z = 4: a circle of radius 12.
    const int32_t cone =
        add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {15, 0, 10}, 0, kTwoPi));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 4}, {1, 0, 0}, {0, 1, 0}));
    // The old radius is 11.9 while the vertices lie at 12, so keeping the old circle would fail
    // both the radius and the end checks.
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 4}, {1, 0, 0}, {0, 1, 0}, 11.9, 0.0, 1.0));
    const int32_t v0 = vertex_row({12, 0, 4}), v1 = vertex_row({12 * std::cos(1.0), 12 * std::sin(1.0), 4});
    // The cone comes before the plane here, the reverse of the cylinder test, so the fit must
    // accept the two faces in either order.
    ASSERT_EQ(fit_plane_srev_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, cone, plane), rows(), row_count()),
              0);
    const gco_conic* c = conic(curve);
    EXPECT_EQ(c->type, 'a');
    EXPECT_NEAR(c->hmajor, 12, 1e-9);
    // A circle carries its radius in hmajor alone, and hminor must be zero rather than a second
    // copy of the radius.
    EXPECT_EQ(c->hminor, 0);
    expect_on_cone_and_plane(c, 10, 0.5, {0, 0, 1}, {0, 0, 4});
    expect_at(c, c->start_angle, {12, 0, 4});
    expect_at(c, c->end_angle, {12 * std::cos(1.0), 12 * std::sin(1.0), 4});
}

// A tilted cut of a cone, with the old conic's normal on either side: the
// section must lie on the cone and in the plane both ways.
TEST_F(PlaneSection, ATiltedCutOfAConeLiesOnTheConeWhicheverWayTheEdgeRuns) {
    const double tilt = 0.35;
    const CPoint n = {std::sin(tilt), 0, std::cos(tilt)}, org = {0, 0, 3};
    // Each pass adds its own surfaces, curve and vertices, so the second does not start from the
    // conic that the first one refitted.
    for (int flip = 0; flip < 2; ++flip) {
        const int32_t cone =
            add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {15, 0, 10}, 0, kTwoPi));
        const int32_t plane = tilted_plane(org, tilt);
        // Points of the exact cut: r = 10 + 0.5 z and n . (p - org) = 0.
        auto on_cut = [&](double phi) {
            const double cx = std::cos(phi), cy = std::sin(phi);
            // Putting r = 10 + 0.5 z into n . (p - org) = 0 and solving for z gives this quotient.
            // At phi = pi/2 the cosine vanishes, so z = 3 and r = 11.5; at phi = 0, z is about
            // -0.55 and r about 9.73.
            const double z = (3 * n[2] - 10 * n[0] * cx) / (n[2] + 0.5 * n[0] * cx);
            const double r = 10 + 0.5 * z;
            return CPoint{r * cx, r * cy, z};
        };
        // Reversing the y axis turns the old conic's normal to -z, and an angle a in that frame is
        // the azimuth -a. The range -2.0 to -0.5 therefore runs from azimuth 2.0 to 0.5, which is
        // why the two vertices swap places below.
        const CPoint y = flip ? CPoint{0, -1, 0} : CPoint{0, 1, 0};
        const double a0 = flip ? -2.0 : 0.5, a1 = flip ? -0.5 : 2.0;
        const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 3}, {1, 0, 0}, y, 11.5, a0, a1));
        const int32_t v0 = vertex_row(on_cut(flip ? 2.0 : 0.5));
        const int32_t v1 = vertex_row(on_cut(flip ? 0.5 : 2.0));
        ASSERT_EQ(fit_plane_srev_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, plane, cone), rows(),
                                       row_count()),
                  0)
            << flip;
        const gco_conic* c = conic(curve);
        EXPECT_EQ(c->type, 'e');
        expect_on_cone_and_plane(c, 10, 0.5, n, org);
        expect_at(c, c->start_angle, {vertex(v0)->org[0], vertex(v0)->org[1], vertex(v0)->org[2]});
        expect_at(c, c->end_angle, {vertex(v1)->org[0], vertex(v1)->org[1], vertex(v1)->org[2]});
        // The section's normal keeps the side of the old conic's normal.
        EXPECT_GT(c->orient[2][2] * (flip ? -1 : 1), 0) << flip;
    }
}

TEST_F(PlaneSection, APlaneAlongAConeGeneratorLeavesTheConicAndReturnsZero) {
    // The cone's half angle is about 0.464, so the plane's normal is tilted by about 1.107. That
    // makes the plane parallel to the generator at azimuth pi, whose direction is (-0.5, 0, 1),
    // and the section is a parabola, which no ellipse can represent.
    const double alpha = std::atan(0.5);
    const int32_t cone =
        add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {15, 0, 10}, 0, kTwoPi));
    // Normal at 90 degrees less the half angle from the axis.
    const int32_t plane = tilted_plane({0, 0, 2}, kPi / 2 - alpha);
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 2}, {1, 0, 0}, {0, 1, 0}, 11, 0.5, 1.5));
    // This is a copy by value. A pointer would show whatever the fit wrote, and the comparisons
    // below would then test the conic against itself.
    const gco_conic before = *conic(curve);
    const int32_t v0 = vertex_row({11, 0, 2}), v1 = vertex_row({0, 11, 2});
    // The parabola case returns 0 although nothing is rewritten, unlike the steeper plane, which
    // returns -1. A zero result therefore does not prove that the curve was refitted.
    EXPECT_EQ(fit_plane_srev_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, plane, cone), rows(), row_count()),
              0);
    const gco_conic* c = conic(curve);
    EXPECT_EQ(c->type, before.type);
    EXPECT_EQ(c->hmajor, before.hmajor);
    EXPECT_EQ(c->start_angle, before.start_angle);
    EXPECT_EQ(c->end_angle, before.end_angle);
}

TEST_F(PlaneSection, APlaneAlongACylinderAxisFailsTheEdgeUnchanged) {
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, -20}, {10, 0, 20}, 0, kTwoPi));
    // The plane is x = 0 and holds the cylinder's axis, so it cuts the surface in the two lines y
    // = 10 and y = -10 rather than in a conic.
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
    const int32_t v0 = vertex_row({10, 0, 0}), v1 = vertex_row({0, 10, 0});
    EXPECT_EQ(fit_plane_srev_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, plane, cyl), rows(), row_count()),
              -1);
    // Exact equality is intended: a failed fit must leave the stored numbers untouched, not merely
    // close.
    EXPECT_EQ(conic(curve)->start_angle, 0.3);
    EXPECT_EQ(conic(curve)->hmajor, 10);
}

TEST_F(PlaneSection, APlaneSteeperThanTheConeGivesNoEllipse) {
    const int32_t cone =
        add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {15, 0, 10}, 0, kTwoPi));
    // A tilt of 1.4 is past the parabola limit of about 1.107, so the section is a hyperbola and
    // the edge fails.
    const int32_t plane = tilted_plane({0, 0, 2}, 1.4);
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 2}, {1, 0, 0}, {0, 1, 0}, 11, 0.5, 1.5));
    const int32_t v0 = vertex_row({11, 0, 2}), v1 = vertex_row({0, 11, 2});
    EXPECT_EQ(fit_plane_srev_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, plane, cone), rows(), row_count()),
              -1);
}

TEST_F(PlaneSection, OtherSurfacesAndCurvesAreRefused) {
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, -20}, {10, 0, 20}, 0, kTwoPi));
    const int32_t plane = tilted_plane({0, 0, 0}, 0.2);
    const int32_t plane2 = tilted_plane({0, 0, 1}, 0.2);
    // Turning an arc of radius 2, centred 5 from the axis, gives part of a torus. It is a surface
    // of revolution too, so the fit has to look at the generating curve and not just at the entity
    // type.
    const int32_t arc_srev = add(GCO_SREVOLUTION, make_arc_srev({0, 0, 0}, {0, 0, 1},
                                                                make_test_arc({5, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 0, 3),
                                                                0, kTwoPi));
    const int32_t arc = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
    const int32_t line = add(GCO_STRING, make_line_string({10, 0, 0}, {0, 10, 0}));
    const int32_t v0 = vertex_row({10, 0, 0}), v1 = vertex_row({0, 10, 0});
    gco_data* s = block_.gco_data;
    // The calls break one condition at a time: a curve that is not a conic, two planes, a curved
    // generator, no second surface, and a surface of revolution given to the swept cylinder fit.
    EXPECT_EQ(fit_plane_srev_conic(s, 1e-5, edge_row(line, v0, v1, plane, cyl), rows(), row_count()), -1);
    EXPECT_EQ(fit_plane_srev_conic(s, 1e-5, edge_row(arc, v0, v1, plane, plane2), rows(), row_count()), -1);
    EXPECT_EQ(fit_plane_srev_conic(s, 1e-5, edge_row(arc, v0, v1, plane, arc_srev), rows(), row_count()), -1);
    EXPECT_EQ(fit_plane_srev_conic(s, 1e-5, edge_row(arc, v0, v1, plane, -1), rows(), row_count()), -1);
    EXPECT_EQ(fit_plane_tcyl_conic(s, 1e-5, edge_row(arc, v0, v1, plane, cyl), rows(), row_count()), -1);
    edge_gap_row bad = edge_row(arc, v0, v1, plane, cyl);
    bad.edge = arc;  // no edge entity
    EXPECT_EQ(fit_plane_srev_conic(s, 1e-5, bad, rows(), row_count()), -1);
}

TEST_F(PlaneSection, VertexRowsOutOfRangeKeepTheOpenedRange) {
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, -20}, {10, 0, 20}, 0, kTwoPi));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 1}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 10, 1.0, 2.0));
    const int32_t v0 = vertex_row({10, 0, 1});
    edge_gap_row row = edge_row(curve, v0, v0, plane, cyl);
    // The two bad rows test both sides of the bounds check, one past the end of the table and one
    // negative.
    row.start_vertex_row = 7;
    row.end_vertex_row = -3;
    ASSERT_EQ(fit_plane_srev_conic(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    // With no usable vertex the result is the full circle, not the old range of 1.0 to 2.0, and
    // the fit still succeeds. Only the span is checked, so the start angle is left free.
    EXPECT_NEAR(conic(curve)->end_angle - conic(curve)->start_angle, kTwoPi, 1e-12);
}

// ---- tabulated cylinders ------------------------------------------------

class TcylSection : public PlaneSection {
protected:
    // The swept curve is a circle of radius 10 in the xy plane and d1 is the sweep direction. Only
    // a d1 along z gives a right circular cylinder.
    int32_t circle_tcyl(const CPoint& d1) {
        return add(GCO_TCYLINDER,
                   make_arc_tcyl(make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, kTwoPi), {0, 0, 0}, d1, -5, 5));
    }
};

TEST_F(TcylSection, ATiltedCutOfASweptCircleIsTheEllipseEndingAtTheVertices) {
    const double tilt = kPi / 6;
    const int32_t tcyl = circle_tcyl({0, 0, 1});
    const int32_t plane = tilted_plane({0, 0, 0}, tilt);
    auto on_cut = [&](double phi) {
        const double x = 10 * std::cos(phi);
        return CPoint{x, 10 * std::sin(phi), -std::tan(tilt) * x};
    };
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
    const int32_t v0 = vertex_row(on_cut(0.3)), v1 = vertex_row(on_cut(2.0));
    ASSERT_EQ(fit_plane_tcyl_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, tcyl, plane), rows(), row_count()),
              0);
    const gco_conic* c = conic(curve);
    EXPECT_EQ(c->type, 'e');
    EXPECT_NEAR(c->hmajor, 10 / std::cos(tilt), 1e-9);
    EXPECT_NEAR(c->hminor, 10, 1e-9);
    expect_on_cone_and_plane(c, 10, 0, {std::sin(tilt), 0, std::cos(tilt)}, {0, 0, 0});
    expect_at(c, c->start_angle, on_cut(0.3));
    expect_at(c, c->end_angle, on_cut(2.0));
}

TEST_F(TcylSection, AnArcPcurveBecomesTheSectionCircleInItsSlot) {
    const int32_t tcyl = circle_tcyl({0, 0, 1});
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
    gco_conic* arc = make_test_arc({0, 0, 2.0}, {1, 0, 0}, {0, 1, 0}, 10, 0.2, 1.2);
    gco_pcurve* pc = nullptr;
    ASSERT_EQ(conic_to_rational_pcurve(arc, &pc), 0);
    free_conic(&arc);
    // The old curve lies a little off the plane.
    for (int i = 0; i < pc->npoints; ++i) pc->points[4 * i + 2] += 0.001;
    const int32_t curve = add(GCO_PCURVE, pc);
    const int32_t v0 = vertex_row({10 * std::cos(0.2), 10 * std::sin(0.2), 2}),
                  v1 = vertex_row({10 * std::cos(1.2), 10 * std::sin(1.2), 2});
    ASSERT_EQ(fit_plane_tcyl_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, plane, tcyl), rows(), row_count()),
              0);
    // The entity type changes from pcurve to conic under the same id, so the edge's reference
    // stays valid. The check is fatal because the lines below read the slot as a conic.
    ASSERT_EQ(slot_entity_type(block_.gco_data, curve), GCO_CONIC);
    const gco_conic* c = conic(curve);
    EXPECT_EQ(c->type, 'a');
    EXPECT_NEAR(c->hmajor, 10, 1e-9);
    expect_on_cone_and_plane(c, 10, 0, {0, 0, 1}, {0, 0, 2});
    expect_at(c, c->start_angle, {10 * std::cos(0.2), 10 * std::sin(0.2), 2});
    expect_at(c, c->end_angle, {10 * std::cos(1.2), 10 * std::sin(1.2), 2});
}

// A plane along the swept direction cuts the cylinder in lines: the edge
// cannot be a conic of both and is reported as not fixed, unchanged.
TEST_F(TcylSection, APlaneHoldingTheSweptDirectionFailsTheEdgeUnchanged) {
    const int32_t tcyl = circle_tcyl({0, 0, 1});
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
    const int32_t v0 = vertex_row({10, 0, 0}), v1 = vertex_row({0, 10, 0});
    EXPECT_EQ(fit_plane_tcyl_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, tcyl, plane), rows(), row_count()),
              -1);
    EXPECT_EQ(conic(curve)->hmajor, 10);
    EXPECT_EQ(conic(curve)->start_angle, 0.3);
}

TEST_F(TcylSection, ASlantedSweepOrANonArcCurveIsRefused) {
    // This sweep leans in y, so its cross-section is not a circle. It is refused even against the
    // plane z = 0, where the cut would be the swept circle itself.
    const int32_t slanted = circle_tcyl({0, 0.3, 1});
    const int32_t tcyl = circle_tcyl({0, 0, 1});
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
    const int32_t line = add(GCO_STRING, make_line_string({10, 0, 0}, {0, 10, 0}));
    const int32_t v0 = vertex_row({10, 0, 0}), v1 = vertex_row({0, 10, 0});
    gco_data* s = block_.gco_data;
    EXPECT_EQ(fit_plane_tcyl_conic(s, 1e-5, edge_row(curve, v0, v1, slanted, plane), rows(), row_count()), -1);
    EXPECT_EQ(fit_plane_tcyl_conic(s, 1e-5, edge_row(line, v0, v1, tcyl, plane), rows(), row_count()), -1);
}

// The sharp-edge refit of an srev side against a plane is the section.
TEST_F(TcylSection, TheSrevSideRefitIsThePlaneSection) {
    const int32_t cyl = add(GCO_SREVOLUTION, make_line_srev({0, 0, 0}, {0, 0, 1}, {10, 0, -20}, {10, 0, 20}, 0, kTwoPi));
    const int32_t plane = tilted_plane({0, 0, 0}, 0.3);
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
    const int32_t v0 = vertex_row({10 * std::cos(0.3), 10 * std::sin(0.3), -std::tan(0.3) * 10 * std::cos(0.3)});
    const int32_t v1 = vertex_row({10 * std::cos(2.0), 10 * std::sin(2.0), -std::tan(0.3) * 10 * std::cos(2.0)});
    const edge_gap_row row = edge_row(curve, v0, v1, plane, cyl);
    // This goes through the sharp-edge entry point instead of calling the fit directly. The
    // expected half axis is about 10.47 against the old 10, so an untouched curve fails.
    ASSERT_EQ(fix_type2b_srev_edge(block_.gco_data, row, rows(), row_count(), plane, cyl, 0, 1e-5), 0);
    EXPECT_NEAR(conic(curve)->hmajor, 10 / std::cos(0.3), 1e-9);
}

TEST_F(TcylSection, TheTraceDumpsTheOldCurveAndTheNewConic) {
    // These options are global to the test program, so the old values are kept and put back before
    // the results are asserted.
    const int saved_debug = run_options.debug, saved_info = run_options.info;
    run_options.debug = 1;
    run_options.info = 1;
    fix_solid_debug = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("section_"));
    const int32_t tcyl = circle_tcyl({0, 0, 1});
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = add(GCO_CONIC, make_test_arc({0, 0, 2}, {1, 0, 0}, {0, 1, 0}, 10.01, 0.2, 1.2));
    const int32_t v0 = vertex_row({10 * std::cos(0.2), 10 * std::sin(0.2), 2}),
                  v1 = vertex_row({10 * std::cos(1.2), 10 * std::sin(1.2), 2});
    // The status is kept and asserted only after the options are restored, because a failing
    // ASSERT leaves the test at once and would skip the lines that restore them.
    const int st =
        fit_plane_tcyl_conic(block_.gco_data, 1e-5, edge_row(curve, v0, v1, plane, tcyl), rows(), row_count());
    const std::string text = progress.written();
    progress.close();
    fix_solid_debug = 0;
    run_options.debug = saved_debug;
    run_options.info = saved_info;
    ASSERT_EQ(st, 0);
    // The newline after the id keeps a short id from matching the start of a longer one, such as 3
    // in 31.
    const size_t original = text.find("Original curve id " + std::to_string(curve) + "\n");
    const size_t recalculated = text.find("Recalculated conic\n");
    ASSERT_NE(original, std::string::npos) << text;
    ASSERT_NE(recalculated, std::string::npos) << text;
    // The old curve has to be dumped before the fit replaces it in its slot, so its heading must
    // come first. Both positions were checked against npos above, since a missing heading would
    // make the order meaningless.
    EXPECT_LT(original, recalculated);
}

}  // namespace plane_section_tests
