// Edge fixes by edge type: sharp edges refitted onto the intersection or
// recomputed as plane sections, tangent edges on the sides of converted or
// trimmed surfaces, partly tangent edges on psurface sides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/edge_row_rig.h"
#include "repair/fixups/edge_type_mixed.h"
#include "repair/fixups/edge_type_sharp.h"
#include "repair/fixups/edge_type_tangent.h"
#include "support/test_progress_file.h"

namespace edge_type_fix_tests {

// Runs the fixes for sharp, tangent and partly tangent edges on rows assembled by hand, without
// gap tables. A test adds surfaces, a deliberately rough curve and its end vertices to the block,
// ties them together with edge_row, sets the form, gap and continuity fields the fix depends on,
// and calls it. The fixes replace entities inside their slots, so the tests read the slot's type
// afterwards to see what was converted or left alone. Where the return value alone does not tell
// the cases apart, trace_on before the call and trace after it capture the messages written.
// Further tests call the helpers directly: raising the degree, snapping to knots, trimming and
// matching corners.
constexpr double kPi = 3.14159265358979323846;

// A bilinear NURBS psurface through four corners: p00 (u 0, v 0), p10
// (u 1, v 0), p01 (u 0, v 1), p11.
gco_psurface* bilinear(const CPoint& p00, const CPoint& p10, const CPoint& p01, const CPoint& p11) {
    // Four doubles a point, the last being the weight 1, with u running fastest: p00 and p10 form
    // the row v = 0, p01 and p11 the row v = 1.
    const double pts[16] = {p00[0], p00[1], p00[2], 1, p10[0], p10[1], p10[2], 1,
                            p01[0], p01[1], p01[2], 1, p11[0], p11[1], p11[2], 1};
    // A knot vector here has points + degree - 1 entries, so 2 + 1 - 1 = 2 for each direction, and
    // 6 for a cubic with four points.
    const double knots[2] = {0, 1}, origin[3] = {0, 0, 0};
    // The surface belongs to the caller, who either adds it to the block or frees it with
    // free_psurface.
    return create_psurface(802, 1, 1, 2, 2, pts, 0.0, knots, knots, origin, 1, 1, 0, 0, 0, 0, 0);
}

// Adds to the rig the switching and capture of traces, shorter access to entities, and two
// builders for geometry that several tests need.
class EdgeTypeFix : public EdgeRowRig {
protected:
    void TearDown() override {
        // The trace switches are global, so leaving them on would make later tests write traces
        // too.
        fix_solid_debug = 0;
        run_options.debug = saved_debug_;
        run_options.info = saved_info_;
        EdgeRowRig::TearDown();
    }
    void trace_on() {
        // The old values must be read before they are overwritten. A second call in the same test
        // would save the 1s set here.
        saved_debug_ = run_options.debug;
        saved_info_ = run_options.info;
        run_options.debug = 1;
        run_options.info = 1;
        fix_solid_debug = 1;
        // A fatal assertion in a helper leaves only the helper, not the test that called it.
        ASSERT_TRUE(progress_.open("edge_type_"));
    }
    // Hands back everything written since trace_on and closes the file. Tests therefore call it
    // once, after the last fix, and search the returned string as often as they need.
    std::string trace() {
        const std::string text = progress_.written();
        progress_.close();
        return text;
    }
    // Meaningful only while the slot holds a psurface. Tests that expect a conversion assert the
    // type first.
    gco_psurface* psurface(int32_t id) { return object<gco_psurface>(block_, id); }
    gco_pcurve* pcurve(int32_t id) { return object<gco_pcurve>(block_, id); }
    int32_t type_of(int32_t id) { return slot_entity_type(block_.gco_data, id); }
    // Points are stored relative to the entity's origin, so the origin is added before comparing.
    // The trailing k names the coordinate that failed.
    void expect_point(const double* p, const double* origin, const CPoint& q, double tol) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k] + origin[k], q[k], tol) << k;
    }
    // A swept circle of radius 10 about z (z -5 .. 5), the plane through the
    // origin tilted by `tilt` about y that cuts it in an ellipse, and the arc
    // 0.3 .. 2 of the circle as an edge curve between vertex rows on the cut.
    struct TiltedCut {
        // The first three are block ids, while v0 and v1 are indices into vertices_, as edge_row
        // expects them.
        int32_t tcyl, plane, curve, v0, v1;
    };
    TiltedCut tilted_cut(double tilt) {
        TiltedCut c;
        c.tcyl = add(GCO_TCYLINDER, make_arc_tcyl(make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0, 2 * kPi),
                                                  {0, 0, 0}, {0, 0, 1}, -5, 5));
        // The plane's directions give z = -tan(tilt) * x, the same formula that on_cut uses for
        // its height.
        c.plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {std::cos(tilt), 0, -std::sin(tilt)}, {0, 1, 0}));
        // Takes the point of the circle at angle phi and shifts it along z into the plane. For a
        // tilt of 30 degrees and phi = 2 that is about (-4.16, 9.09, 2.40).
        auto on_cut = [&](double phi) {
            const double x = 10 * std::cos(phi);
            return CPoint{x, 10 * std::sin(phi), -std::tan(tilt) * x};
        };
        // The arc stays in the flat circle z = 0, so it lies on the swept surface but not on the
        // plane, and the edge really needs a new curve.
        c.curve = add(GCO_CONIC, make_test_arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 0.3, 2.0));
        c.v0 = vertex_row(on_cut(0.3));
        c.v1 = vertex_row(on_cut(2.0));
        return c;
    }
    // Gives the edge of the row one face on surface `surface` whose loop is
    // the closed (u, v) rectangle u0..u1 x v0..v1.
    int32_t face_on(const edge_gap_row& row, int32_t surface, double u0, double v0, double u1, double v1) {
        gco_face* face = create_face(2100, 0, surface, 1, 1, 1);
        // The first corner is repeated as the fifth point to close the loop.
        const double pts[20] = {u0, v0, 0, 1, u1, v0, 0, 1, u1, v1, 0, 1, u0, v1, 0, 1, u0, v0, 0, 1};
        face->curvelist[0] = create_pcurve(700, 1, 5, pts);
        face->nedges[0] = 1;
        // Face and edge refer to each other by id, so the edge must already be in the block when
        // this is called.
        face->edgeptr[0] = row.edge;
        const int32_t id = add(GCO_FACE, face);
        gco_edge* edge = object<gco_edge>(block_, row.edge);
        // The face goes into the edge's next free entry and the count grows with it.
        edge->faceid[edge->nface++] = id;
        return id;
    }
    TestProgressFile progress_;
    int saved_debug_ = 0, saved_info_ = 0;
};

// --- sharp edges ---

TEST_F(EdgeTypeFix, AStringBetweenTwoPsurfacesBecomesAMassagedPcurveEndingAtItsVertices) {
    // The floor is z = 0 and the wall x = 1.5, so they meet in the line x = 1.5, z = 0.
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t wall = add(GCO_PSURFACE, bilinear({1.5, 0, -1}, {1.5, 3, -1}, {1.5, 0, 1}, {1.5, 3, 1}));
    // The string is off by up to 0.0005 with opposite signs at its two ends, so it crosses the
    // true line and no mere shift would correct it.
    const int32_t curve = add(GCO_STRING, make_line_string({1.5004, 0.5, 0.0005}, {1.4996, 2.5, -0.0005}));
    const int32_t v0 = vertex_row({1.5, 0.5, 0}), v1 = vertex_row({1.5, 2.5, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, wall);
    // Continuity 2 marks a sharp edge.
    row.continuity = 2;
    ASSERT_EQ(fix_edge_type2(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    ASSERT_EQ(type_of(curve), GCO_PCURVE);
    const gco_pcurve* c = pcurve(curve);
    const int n = c->npoints;
    ASSERT_GE(n, 2);
    for (int k = 0; k < 3; ++k) {
        // The comparison is exact: the curve's ends must be the vertex coordinates themselves, not
        // just points within tolerance of them.
        EXPECT_EQ(c->points[k] + c->origin[k], vertex(v0)->org[k]) << k;
        EXPECT_EQ(c->points[4 * (n - 1) + k] + c->origin[k], vertex(v1)->org[k]) << k;
    }
    for (int i = 0; i < n; ++i) {
        // Checks each point of the net and not only the ends, with the tolerance given to the fix.
        EXPECT_NEAR(c->points[4 * i] + c->origin[0], 1.5, 1e-5) << i;
        EXPECT_NEAR(c->points[4 * i + 2] + c->origin[2], 0, 1e-5) << i;
    }
}

// The planes z = 0 and z = 5 are parallel and the curve lies halfway between them, so there is no
// intersection to refit it to.
TEST_F(EdgeTypeFix, AnEdgeBetweenSurfacesThatDoNotMeetFailsWithItsMessage) {
    trace_on();
    const int32_t low = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t high = add(GCO_PSURFACE, bilinear({0, 0, 5}, {3, 0, 5}, {0, 3, 5}, {3, 3, 5}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 1, 2.5}, {2, 2, 2.5}));
    const int32_t v0 = vertex_row({1, 1, 2.5}), v1 = vertex_row({2, 2, 2.5});
    const edge_gap_row row = edge_row(curve, v0, v1, low, high);
    // No operation can repair it: the failure is reported, not counted as
    // handled.
    EXPECT_NE(fix_edge_type2(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    const std::string text = trace();
    EXPECT_NE(text.find("fix_edge_type2 edge gco_id " + std::to_string(row.edge)), std::string::npos) << text;
    // The line break after the id keeps a longer id that merely begins with the same digits from
    // matching.
    EXPECT_NE(text.find("Error in type2 intersection calculation for edge " + std::to_string(row.edge) + "\n"),
              std::string::npos)
        << text;
}

TEST_F(EdgeTypeFix, AnEdgeOverPartOfAPsurfaceSideIsRefittedWithoutMovingTheSide) {
    // The side v = 0 of the floor lies 0.0003 off the wall y = 0; the edge
    // covers only its first half, so the side stays and the curve is refitted.
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0.0003, 0}, {3, 0.0003, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t wall = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0.0002, 0}, {1.5, 0.0002, 0}));
    const int32_t v0 = vertex_row({0, 0, 0}), v1 = vertex_row({1.5, 0, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, wall);
    // Form 3 says that the edge lies on the side v = 0 of surface_a.
    row.form_a = 3;
    row.gap_a = row.gap_b = row.surface_gap = 0.0003;
    EXPECT_EQ(fix_edge_type2(block_.gco_data, 1e-3, row, rows(), row_count()), 0);
    // rows[0][1] and rows[0][5] are the y values of the side's two points. They are compared
    // exactly because the side must not be touched at all.
    EXPECT_EQ(psurface(floor)->rows[0][1], 0.0003);
    EXPECT_EQ(psurface(floor)->rows[0][5], 0.0003);
    EXPECT_EQ(type_of(curve), GCO_PCURVE);
}

// The surfaces are those of the half-side test, but the edge now runs over the full length 0 to 3
// and the tolerance of 1e-4 is below the gap of 0.0003.
TEST_F(EdgeTypeFix, AnEdgeOverAWholePsurfaceSideMovesTheSideIntoThePlane) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0.0003, 0}, {3, 0.0003, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t wall = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0.0002, 0}, {3, 0.0002, 0}));
    const int32_t v0 = vertex_row({0, 0, 0}), v1 = vertex_row({3, 0, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, wall);
    row.form_a = 3;
    row.gap_a = row.gap_b = row.surface_gap = 0.0003;
    EXPECT_EQ(fix_edge_type2(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    // Both points of the side must come down from y = 0.0003 to the wall's y = 0.
    EXPECT_NEAR(psurface(floor)->rows[0][1], 0, 1e-9);
    EXPECT_NEAR(psurface(floor)->rows[0][5], 0, 1e-9);
}

// A plane tilted by 30 degrees cuts the cylinder of radius 10 in an ellipse with half axes 10 and
// 10 / cos(30), about 11.547.
TEST_F(EdgeTypeFix, AConicBetweenAPlaneAndASweptCircleBecomesTheSectionEllipse) {
    const double tilt = kPi / 6;
    const TiltedCut cut = tilted_cut(tilt);
    const int32_t tcyl = cut.tcyl, plane = cut.plane, curve = cut.curve, v0 = cut.v0, v1 = cut.v1;
    EXPECT_EQ(fix_edge_type2(block_.gco_data, 1e-5, edge_row(curve, v0, v1, tcyl, plane), rows(), row_count()), 0);
    ASSERT_EQ(type_of(curve), GCO_CONIC);
    EXPECT_EQ(object<gco_conic>(block_, curve)->type, 'e');
    EXPECT_NEAR(object<gco_conic>(block_, curve)->hmajor, 10 / std::cos(tilt), 1e-9);
}

TEST_F(EdgeTypeFix, TheGeneralRefitRefusesACurveOfAnotherKind) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t wall = add(GCO_PSURFACE, bilinear({1.5, 0, -1}, {1.5, 3, -1}, {1.5, 0, 1}, {1.5, 3, 1}));
    // The edge's curve slot holds a plane, a kind the refit cannot start from.
    const int32_t not_a_curve = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int32_t v0 = vertex_row({1.5, 0.5, 0}), v1 = vertex_row({1.5, 2.5, 0});
    const edge_gap_row row = edge_row(not_a_curve, v0, v1, floor, wall);
    EXPECT_EQ(calc_type2_intersection(block_.gco_data, 1e-5, row, rows(), row_count()), -1);
    // The refusal must leave the entity in the slot as it was.
    EXPECT_EQ(type_of(not_a_curve), GCO_PLANE);
    edge_gap_row no_edge = row;
    // Id 0 stands for no edge. The copy differs from the row above in this field only.
    no_edge.edge = 0;
    EXPECT_EQ(fix_edge_type2(block_.gco_data, 1e-5, no_edge, rows(), row_count()), -1);
}

TEST_F(EdgeTypeFix, APsurfacePairOnSidesIsRefusedWhenAFormIsNoSide) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0, 0}, {3, 0, 0}));
    const int32_t v0 = vertex_row({0, 0, 0}), v1 = vertex_row({3, 0, 0});
    edge_gap_row row = edge_row(curve, v0, v1, plane, plane);
    row.form_a = 3;
    // Form 5 means an iso line inside the surface and not one of the four sides, so the pair is
    // refused.
    row.form_b = 5;
    EXPECT_EQ(fix_type2_psurf_pair_edge(block_.gco_data, 1e-5, row, rows(), row_count()), -1);
    // Both forms now name sides, but the surfaces are planes, which have no net to adjust.
    row.form_b = 1;
    EXPECT_EQ(fix_type2_psurf_pair_edge(block_.gco_data, 1e-5, row, rows(), row_count()), -1);
    row.surface_a = floor;
    row.form_a = 0;
    // Here the surface is a psurface, but form 0 names no side of it.
    EXPECT_EQ(fix_type2_boundary_edge(block_.gco_data, 1e-5, row, rows(), row_count()), -1);
}

// --- tangent edges ---

TEST_F(EdgeTypeFix, ATangentEdgeOnATcylinderOfFormZeroFixesNothing) {
    // The swept line covers the square x 0 to 1, z 0 to 1 at y = 0, and the plane below is y = 0
    // as well, so the two are tangent along the edge x = 1.
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({1, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 0, 0}, {1, 0, 1}));
    const int32_t v0 = vertex_row({1, 0, 0}), v1 = vertex_row({1, 0, 1});
    edge_gap_row row = edge_row(curve, v0, v1, plane, tcyl);
    row.continuity = 0;
    // 0 is returned even though nothing was changed, which is why the types of both entities are
    // checked too.
    EXPECT_EQ(fix_edge_type0(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    EXPECT_EQ(type_of(tcyl), GCO_TCYLINDER);
    EXPECT_EQ(type_of(curve), GCO_STRING);
}

TEST_F(EdgeTypeFix, ATangentEdgeOfNoFixableKindIsNamedInTheTrace) {
    trace_on();
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({1, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 0, 0}, {1, 0, 1}));
    const int32_t v0 = vertex_row({1, 0, 0}), v1 = vertex_row({1, 0, 1});
    EXPECT_EQ(fix_edge_type0(block_.gco_data, 1e-5, edge_row(curve, v0, v1, plane, tcyl), rows(), row_count()), 0);
    // The whole line is compared, including the ids in their order and the form, so a mix-up of
    // curve, plane and tcylinder would show.
    const std::string expected = "type 0 required for curve " + std::to_string(curve) + " on plane " +
                                 std::to_string(plane) + " with tcyl " + std::to_string(tcyl) + " form 0\n";
    const std::string text = trace();
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(EdgeTypeFix, AFormTwoTcylinderAsSurfaceOneIsConvertedAndRaisedToDegreeThree) {
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({1, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 0, 0}, {1, 0, 1}));
    const int32_t v0 = vertex_row({1, 0, 0}), v1 = vertex_row({1, 0, 1});
    edge_gap_row row = edge_row(curve, v0, v1, tcyl, plane);
    // Form 2 is the side u = 1, where the edge runs at x = 1.
    row.form_a = 2;
    row.gap_a = row.gap_b = row.surface_gap = 0;
    EXPECT_EQ(fix_edge_type0(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    // The psurface takes over the tcylinder's slot, so the row's surface id stays valid.
    ASSERT_EQ(type_of(tcyl), GCO_PSURFACE);
    const gco_psurface* s = psurface(tcyl);
    // Degree 3 in v needs four rows in place of two.
    EXPECT_EQ(s->nrows, 4);
    EXPECT_EQ(s->vdegree, 3);
    EXPECT_EQ(s->uniform_v, 0);
    // The new rows lie a third and two thirds up the directrix.
    EXPECT_NEAR(s->rows[1][2] + s->origin[2], 1.0 / 3, 1e-12);
    EXPECT_NEAR(s->rows[2][2] + s->origin[2], 2.0 / 3, 1e-12);
}

// Same geometry as in the test before, with the tcylinder as surface_b. It must come out with its
// two rows and degree 1.
TEST_F(EdgeTypeFix, AFormTwoTcylinderAsSurfaceTwoIsConvertedWithoutRaising) {
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({1, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 0, 0}, {1, 0, 1}));
    const int32_t v0 = vertex_row({1, 0, 0}), v1 = vertex_row({1, 0, 1});
    edge_gap_row row = edge_row(curve, v0, v1, plane, tcyl);
    row.form_b = 2;
    row.gap_a = row.gap_b = row.surface_gap = 0;
    // The return value is left unchecked, since this test is about the form of the converted
    // surface.
    fix_edge_type0(block_.gco_data, 1e-5, row, rows(), row_count());
    ASSERT_EQ(type_of(tcyl), GCO_PSURFACE);
    EXPECT_EQ(psurface(tcyl)->nrows, 2);
    EXPECT_EQ(psurface(tcyl)->vdegree, 1);
}

TEST_F(EdgeTypeFix, AConvertedSurfaceHasItsFaceCurvesRegenerated) {
    const int32_t tcyl = add(GCO_TCYLINDER, make_line_tcyl({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, 1));
    const int32_t plane = add(GCO_PLANE, make_test_plane({1, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 0, 0}, {1, 0, 1}));
    const int32_t v0 = vertex_row({1, 0, 0}), v1 = vertex_row({1, 0, 1});
    edge_gap_row row = edge_row(curve, v0, v1, tcyl, plane);
    row.form_a = 2;
    // The face lets the fix find the loop that has to be remade when its surface changes kind.
    const int32_t face = face_on(row, tcyl, 0, 0, 1, 1);
    // The old (u, v) curve is marked so that its replacement can be told.
    object<gco_face>(block_, face)->curvelist[0]->work = 77;
    EXPECT_EQ(fix_edge_type0(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    ASSERT_EQ(type_of(tcyl), GCO_PSURFACE);
    // The loop's old (u, v) curve was freed and the face's entry made afresh
    // on the psurface.
    const gco_pcurve* after = object<gco_face>(block_, face)->curvelist[0];
    ASSERT_NE(after, nullptr);
    // A new curve starts with work at 0. Comparing addresses instead would prove little, because a
    // new allocation may reuse the freed one.
    EXPECT_EQ(after->work, 0);
}

TEST_F(EdgeTypeFix, ATangentEdgeOnMeetingPsurfacesOnlyTakesTheSideCurve) {
    trace_on();
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    // The second surface continues the floor towards negative y, so both have the side v = 0 along
    // y = 0, from x = 0 to 3.
    const int32_t next = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, -3, 0}, {3, -3, 0}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0, 0.00001}, {3, 0, 0.00001}));
    const int32_t v0 = vertex_row({0, 0, 0}), v1 = vertex_row({3, 0, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, next);
    row.form_a = 3;
    row.form_b = 3;
    // With no gap between the surfaces neither net has to move, and only the curve, 0.00001 off,
    // needs replacing.
    row.surface_gap = 0;
    EXPECT_EQ(fix_edge_type0(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    ASSERT_EQ(type_of(curve), GCO_PCURVE);
    const gco_pcurve* c = pcurve(curve);
    // The ends must match the side's corners to 1e-12, far closer than the 1e-4 allowed, because
    // the curve is taken from the side and not fitted.
    expect_point(c->points, c->origin, {0, 0, 0}, 1e-12);
    expect_point(c->points + 4 * (c->npoints - 1), c->origin, {3, 0, 0}, 1e-12);
    const std::string text = trace();
    EXPECT_NE(text.find("psurf edge curve " + std::to_string(curve) + " fixed\n"), std::string::npos) << text;
    // The vertices lie on the new curve: the side is not refitted.
    EXPECT_EQ(text.find("edge pspr"), std::string::npos) << text;
}

TEST_F(EdgeTypeFix, APsurfaceTangentEdgeOfNoSideIsLeftWithItsTrace) {
    trace_on();
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int32_t curve = add(GCO_STRING, make_line_string({1, 1, 0}, {2, 2, 0}));
    const int32_t v0 = vertex_row({1, 1, 0}), v1 = vertex_row({2, 2, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, plane);
    // Both calls return 0 and change nothing. Only the trace tells them apart, so the gap is 0 in
    // the first and 0.01, above the tolerance of 1e-4, in the second.
    row.gap_a = 0;
    row.gap_b = 0;
    EXPECT_EQ(fix_edge_type0(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    row.gap_b = 0.01;
    EXPECT_EQ(fix_edge_type0(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    EXPECT_EQ(type_of(curve), GCO_STRING);
    const std::string text = trace();
    // Traced once: only the call whose curve gap exceeds the tolerance.
    const size_t first = text.find("psurface type0 edge not fixed\n");
    ASSERT_NE(first, std::string::npos) << text;
    // Searching on from just behind the first hit proves that the message was not written twice.
    EXPECT_EQ(text.find("psurface type0 edge not fixed\n", first + 1), std::string::npos) << text;
}

TEST_F(EdgeTypeFix, ALinearPsurfaceIsRaisedWithItsShapeKept) {
    // With only the last corner raised to z = 6, the surface is (3u, 3v, 6uv), twisted enough to
    // show a wrong raise.
    gco_psurface* s = bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 6});
    gco_psurface* raised = nullptr;
    ASSERT_EQ(elevate_linear_psurface(s, 3, &raised), 0);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->ncols, 4);
    EXPECT_EQ(raised->nrows, 4);
    EXPECT_EQ(raised->udegree, 3);
    EXPECT_EQ(raised->vdegree, 3);
    EXPECT_EQ(raised->uniform_u, 0);
    // Four points of degree 3 need 4 + 3 - 1 = 6 knots, three at each end.
    const double expected_knots[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(raised->uknots[i], expected_knots[i]) << i;
        EXPECT_EQ(raised->vknots[i], expected_knots[i]) << i;
    }
    // Bilinear: point (i, j) of the raised net is the surface at (i/3, j/3).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // For c = 1 and r = 2 this is u = 1/3 and v = 2/3, so the expected point is (1, 2,
            // 4/3).
            const double u = c / 3.0, v = r / 3.0;
            EXPECT_NEAR(raised->rows[r][4 * c], 3 * u, 1e-12);
            EXPECT_NEAR(raised->rows[r][4 * c + 1], 3 * v, 1e-12);
            EXPECT_NEAR(raised->rows[r][4 * c + 2], 6 * u * v, 1e-12);
            EXPECT_EQ(raised->rows[r][4 * c + 3], 1);
        }
    // The old surface is untouched.
    EXPECT_EQ(s->ncols, 2);
    EXPECT_EQ(s->udegree, 1);
    // The raised surface is a separate object, so both have to be freed.
    free_psurface(&raised);
    free_psurface(&s);
}

TEST_F(EdgeTypeFix, OnlyTheLinearDirectionIsRaised) {
    const double pts[32] = {0, 0, 0, 1, 1, 0, 1, 1, 2, 0, 1, 1, 3, 0, 0, 1,
                            0, 2, 0, 1, 1, 2, 1, 1, 2, 2, 1, 1, 3, 2, 0, 1};
    const double uknots[6] = {0, 0, 0, 1, 1, 1};
    // v runs to 2 and the origin is not zero, so the test notices a raise that rescales the knots
    // to 0..1 or loses the origin.
    const double vknots[2] = {0, 2}, origin[3] = {1, 2, 3};
    gco_psurface* s = create_psurface(802, 3, 1, 4, 2, pts, 0.0, uknots, vknots, origin, 1, 1, 0, 0, 0, 0, 0);
    gco_psurface* raised = nullptr;
    ASSERT_EQ(elevate_linear_psurface(s, 3, &raised), 0);
    EXPECT_EQ(raised->ncols, 4);
    EXPECT_EQ(raised->udegree, 3);
    // The cubic direction keeps its flag and its knots, since nothing is done to it.
    EXPECT_EQ(raised->uniform_u, 1);
    EXPECT_EQ(raised->nrows, 4);
    EXPECT_EQ(raised->vdegree, 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(raised->uknots[i], uknots[i]) << i;
    const double vexpected[6] = {0, 0, 0, 2, 2, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(raised->vknots[i], vexpected[i]) << i;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(raised->origin[k], origin[k]);
    // The y value of a point in the second row: a third of the way from 0 to 2, without the
    // origin.
    EXPECT_NEAR(raised->rows[1][4 * 1 + 1], 2.0 / 3, 1e-12);
    free_psurface(&raised);
    free_psurface(&s);
}

TEST_F(EdgeTypeFix, APsurfaceWithoutALinearDirectionIsNotRaised) {
    // The default patch has degree 1 in v, but a degree below 1 is refused.
    gco_psurface* patch = create_psurface(-1);
    // Set to null so that the checks below can tell that a refusal stores nothing there.
    gco_psurface* raised = nullptr;
    EXPECT_EQ(elevate_linear_psurface(patch, 0, &raised), -1);
    EXPECT_EQ(raised, nullptr);
    free_psurface(&patch);
    double full[64];
    // The coordinates are arbitrary and only the weights matter, which must be 1. The refusal
    // depends on the degrees alone.
    for (int i = 0; i < 64; ++i) full[i] = (i % 4 == 3) ? 1 : i;
    const double k[6] = {0, 0, 0, 1, 1, 1}, origin[3] = {0, 0, 0};
    gco_psurface* bicubic = create_psurface(802, 3, 3, 4, 4, full, 0.0, k, k, origin, 0, 0, 0, 0, 0, 0, 0);
    // Both directions are already cubic, so there is no linear one to raise.
    EXPECT_EQ(elevate_linear_psurface(bicubic, 3, &raised), -1);
    EXPECT_EQ(raised, nullptr);
    free_psurface(&bicubic);
}

TEST_F(EdgeTypeFix, ABoundNearAKnotSnapsToIt) {
    double pts[24];
    for (int i = 0; i < 6; ++i) {
        pts[4 * i] = i;
        pts[4 * i + 1] = 0;
        pts[4 * i + 2] = 0;
        pts[4 * i + 3] = 1;
    }
    double net[48];
    for (int i = 0; i < 24; ++i) {
        net[i] = pts[i];
        // The second row repeats the first with y increased by 1, since i % 4 == 1 picks the y
        // values.
        net[24 + i] = pts[i] + (i % 4 == 1 ? 1 : 0);
    }
    // Six points of degree 3 need 6 + 3 - 1 = 8 knots. The distinct values in u are 0, 1, 2 and 3.
    const double uk[8] = {0, 0, 0, 1, 2, 3, 3, 3}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
    gco_psurface* s = create_psurface(802, 3, 1, 6, 2, net, 0.0, uk, vk, origin, 1, 1, 0, 0, 0, 0, 0);
    double p = 1.0005;
    // 1.0005 lies within 0.001 of the knot 1. The parameter is replaced in place by the exact knot
    // value, and 1 reports the change.
    EXPECT_EQ(snap_to_psurface_knot(s, &p, 1, 0.001), 1);
    EXPECT_EQ(p, 1.0);
    p = 1.9995;
    EXPECT_EQ(snap_to_psurface_knot(s, &p, 1, 0.001), 1);
    EXPECT_EQ(p, 2.0);
    // The end knots attract a value just as the inner ones do.
    p = 0.0002;
    EXPECT_EQ(snap_to_psurface_knot(s, &p, 1, 0.001), 1);
    EXPECT_EQ(p, 0.0);
    p = 1.5;
    EXPECT_EQ(snap_to_psurface_knot(s, &p, 1, 0.001), 0);
    EXPECT_EQ(p, 1.5);
    // 0.002 from the knot is outside the tolerance of 0.001, so the value stays as it is and 0 is
    // returned.
    p = 1.002;
    EXPECT_EQ(snap_to_psurface_knot(s, &p, 1, 0.001), 0);
    EXPECT_EQ(p, 1.002);
    // In v the only knots are the two ends.
    p = 0.9996;
    EXPECT_EQ(snap_to_psurface_knot(s, &p, 2, 0.001), 1);
    EXPECT_EQ(p, 1.0);
    free_psurface(&s);
}

TEST_F(EdgeTypeFix, ATrimInAnotherDirectionDoesNothing) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    // Direction 3 is neither u (1) nor v (2). The call reports success and must leave the net
    // alone.
    EXPECT_EQ(trim_surface_to_iso_value(block_.gco_data, floor, 3, 1, 0.2, 1), 0);
    EXPECT_EQ(psurface(floor)->rows[0][0], 0);
}

TEST_F(EdgeTypeFix, AnInteriorIsoLineNearTheFaceSideTrimsTheSurfaceThere) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}));
    const int32_t plane = add(GCO_PLANE, make_test_plane({1.04, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    // The face's box is 0.8 wide in u, so the iso line lies 0.5 percent of that width inside its
    // side: h = 0.104, which is x = 1.04 on the surface x = 10u.
    const double h = 0.1 + 0.005 * 0.8;
    const int32_t curve = add(GCO_STRING, make_line_string({10 * h, 1, 0}, {10 * h, 9, 0}));
    const int32_t v0 = vertex_row({10 * h, 1, 0}), v1 = vertex_row({10 * h, 9, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, plane);
    // Form 5 marks a line of constant u inside the surface, and iso_a gives its u value.
    row.form_a = 5;
    row.iso_a = h;
    face_on(row, floor, 0.1, 0.1, 0.9, 0.9);
    EXPECT_EQ(fix_edge_type0_tsur(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    const gco_psurface* s = psurface(floor);
    // The net now starts at x = 1.04 and still ends at 10, so the part kept is the one that holds
    // the face.
    EXPECT_NEAR(s->rows[0][0] + s->origin[0], 10 * h, 1e-9);
    EXPECT_NEAR(s->rows[0][4] + s->origin[0], 10, 1e-9);
}

TEST_F(EdgeTypeFix, AnInteriorIsoLineFarFromTheFaceSideIsNotTrimmed) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}));
    const int32_t plane = add(GCO_PLANE, make_test_plane({1.16, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    // Here the line is 2 percent of the box width away from the side, u = 0.116 or x = 1.16, and
    // that is too far. Together with the test before, this brackets the limit without fixing it.
    const double h = 0.1 + 0.02 * 0.8;
    const int32_t curve = add(GCO_STRING, make_line_string({10 * h, 1, 0}, {10 * h, 9, 0}));
    const int32_t v0 = vertex_row({10 * h, 1, 0}), v1 = vertex_row({10 * h, 9, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, plane);
    row.form_a = 5;
    row.iso_a = h;
    face_on(row, floor, 0.1, 0.1, 0.9, 0.9);
    EXPECT_EQ(fix_edge_type0_tsur(block_.gco_data, 1e-5, row, rows(), row_count()), -1);
    EXPECT_EQ(psurface(floor)->rows[0][0], 0);
    // Without a face on the surface there is no box to compare with.
    edge_gap_row bare = edge_row(curve, v0, v1, floor, plane);
    bare.form_a = 5;
    // The iso value is the same as the side of the earlier face, so the refusal comes from the
    // missing face and not from the distance.
    bare.iso_a = 0.1;
    EXPECT_EQ(fix_edge_type0_tsur(block_.gco_data, 1e-5, bare, rows(), row_count()), -1);
}

TEST_F(EdgeTypeFix, TheSurfaceWordsOfTheTracesNameEachKind) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t plane = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // vertex_row returns an index, and the block id of the vertex has to be fetched from
    // vertices_.
    const int32_t not_surface = vertices_[static_cast<size_t>(vertex_row({0, 0, 0}))].vertex;
    // Only the psurface words include the form. The last argument is what the text ends with.
    EXPECT_EQ(edge_surface_words(block_.gco_data, floor, 3, " "), "psurf " + std::to_string(floor) + " form 3 ");
    EXPECT_EQ(edge_surface_words(block_.gco_data, plane, 0, "\n"), "plane " + std::to_string(plane) + "\n");
    // For an unknown kind a space at the end turns into a line break, while an empty ending stays
    // empty, as the next check shows.
    EXPECT_EQ(edge_surface_words(block_.gco_data, not_surface, 0, " "),
              "unknown " + std::to_string(not_surface) + "\n");
    EXPECT_EQ(edge_surface_words(block_.gco_data, not_surface, 0, ""), "unknown " + std::to_string(not_surface));
}

// --- partly tangent edges ---

TEST_F(EdgeTypeFix, SideCornersFourThousandthsFromTheVerticesMatchAtTheThirdDistance) {
    const double A[3] = {0, 0, 0}, B[3] = {0, 10, 0};
    const double P0[3] = {0.004, 0, 0}, P1[3] = {0, 10.004, 0};
    double d = 0;
    // The 0.004 offsets are beyond the first distance of 0.001 but within 0.00625, and d reports
    // the distance that matched. 0 means the corners come in the order of the vertices, 1 the
    // reverse.
    EXPECT_EQ(match_side_corners(A, B, P0, P1, &d), 0);
    EXPECT_DOUBLE_EQ(d, 0.00625);
    EXPECT_EQ(match_side_corners(A, B, P1, P0, &d), 1);
    EXPECT_DOUBLE_EQ(d, 0.00625);
    const double Q0[3] = {0.0005, 0, 0}, Q1[3] = {0, 9.9995, 0};
    // Offsets of 0.0005 already match at the first distance, so d stays at 0.001.
    EXPECT_EQ(match_side_corners(A, B, Q0, Q1, &d), 0);
    EXPECT_DOUBLE_EQ(d, 0.001);
    const double far0[3] = {0.02, 0, 0};
    // A corner 0.02 from its vertex is not matched at any distance tried.
    EXPECT_EQ(match_side_corners(A, B, far0, P1, &d), -1);
    // A short side whose corners both lie near both vertices matches no
    // order beyond the first distance.
    const double C[3] = {0.003, 0, 0}, R0[3] = {0.0015, 0.004, 0}, R1[3] = {0.0015, -0.004, 0};
    EXPECT_EQ(match_side_corners(A, C, R0, R1, &d), -1);
}

TEST_F(EdgeTypeFix, APsurfaceSideWhoseCornersMatchTheVerticesIsRefittedOntoTheTcylinder) {
    trace_on();
    // The floor's side u = 1 lies 0.0005 outside the wall x = 3; its corners
    // lie about 0.004 from the edge's vertices, which are on the wall.
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3.0005, 0, 0}, {0, 3, 0}, {3.0005, 3, 0}));
    const int32_t wall = add(GCO_TCYLINDER, make_line_tcyl({3, -1, 0}, {3, 4, 0}, {0, 0, 0}, {0, 0, 1}, -1, 1));
    const int32_t curve = add(GCO_STRING, make_line_string({3.0005, 0.004, 0}, {3.0005, 2.996, 0}));
    const int32_t v0 = vertex_row({3, 0.004, 0}), v1 = vertex_row({3, 2.996, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, wall);
    row.continuity = 3;
    // Form 2 is the side u = 1, the last column of the net.
    row.form_a = 2;
    row.gap_a = row.gap_b = row.surface_gap = 0.0005;
    EXPECT_EQ(fix_edge_type3(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    const std::string text = trace();
    EXPECT_NE(text.find("edge 3ps surface " + std::to_string(floor) + " form 2 edge " + std::to_string(row.edge) +
                        " to surface " + std::to_string(wall) + " ok\n"),
              std::string::npos)
        << text;
    const gco_psurface* s = psurface(floor);
    // The whole side has to reach the wall, so the last point of each row is checked.
    for (int r = 0; r < s->nrows; ++r) EXPECT_NEAR(s->rows[r][4 * (s->ncols - 1)] + s->origin[0], 3, 1e-4) << r;
    // The corners go to the vertices, which stay on the wall.
    expect_point(s->rows[0] + 4 * (s->ncols - 1), s->origin, {3, 0.004, 0}, 1e-9);
    expect_point(s->rows[s->nrows - 1] + 4 * (s->ncols - 1), s->origin, {3, 2.996, 0}, 1e-9);
    EXPECT_EQ(type_of(curve), GCO_PCURVE);
}

// Same cut as in the sharp test, with the plane now as surface_a and continuity 3, so the refit
// must not depend on the order of the surfaces.
TEST_F(EdgeTypeFix, APartlyTangentEdgeBetweenAPlaneAndASweptCircleGetsTheSharpRefit) {
    const double tilt = kPi / 6;
    const TiltedCut cut = tilted_cut(tilt);
    const int32_t tcyl = cut.tcyl, plane = cut.plane, curve = cut.curve, v0 = cut.v0, v1 = cut.v1;
    edge_gap_row row = edge_row(curve, v0, v1, plane, tcyl);
    row.continuity = 3;
    EXPECT_EQ(fix_edge_type3(block_.gco_data, 1e-5, row, rows(), row_count()), 0);
    ASSERT_EQ(type_of(curve), GCO_CONIC);
    EXPECT_EQ(object<gco_conic>(block_, curve)->type, 'e');
    // The short half axis is the circle's radius, 10, whatever the tilt.
    EXPECT_NEAR(object<gco_conic>(block_, curve)->hminor, 10, 1e-9);
}

// The mirrored case of the sharp edge over a whole side: here the psurface is surface_b, so its
// side form goes into form_b.
TEST_F(EdgeTypeFix, APartlyTangentEdgeOnAPsurfaceSideBesideAPlaneMovesTheSide) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0.0003, 0}, {3, 0.0003, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t wall = add(GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0.0002, 0}, {3, 0.0002, 0}));
    const int32_t v0 = vertex_row({0, 0, 0}), v1 = vertex_row({3, 0, 0});
    edge_gap_row row = edge_row(curve, v0, v1, wall, floor);
    row.form_b = 3;
    row.gap_a = row.gap_b = row.surface_gap = 0.0003;
    EXPECT_EQ(fix_edge_type3(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    EXPECT_NEAR(psurface(floor)->rows[0][1], 0, 1e-9);
    EXPECT_NEAR(psurface(floor)->rows[0][5], 0, 1e-9);
    EXPECT_EQ(type_of(curve), GCO_PCURVE);
}

TEST_F(EdgeTypeFix, APartlyTangentEdgeOnMeetingPsurfacesOnlyTakesTheSideCurve) {
    trace_on();
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    // The second surface rises by 0.5 over a width of 3, so it meets the floor at an angle of
    // about 9.5 degrees along their common side y = 0.
    const int32_t next = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, -3, 0.5}, {3, -3, 0.5}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0, 0}, {3, 0, 0}));
    const int32_t v0 = vertex_row({0, 0, 0}), v1 = vertex_row({3, 0, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, next);
    row.form_a = 3;
    row.form_b = 3;
    row.surface_gap = 0;
    EXPECT_EQ(fix_edge_type3(block_.gco_data, 1e-4, row, rows(), row_count()), 0);
    EXPECT_EQ(type_of(curve), GCO_PCURVE);
    const std::string text = trace();
    EXPECT_NE(text.find("psurf type 3 edge curve " + std::to_string(curve) + " fixed\n"), std::string::npos) << text;
}

TEST_F(EdgeTypeFix, ASideFormOutsideTheFourSidesIsRefused) {
    const int32_t floor = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}));
    const int32_t next = add(GCO_PSURFACE, bilinear({0, 0, 0}, {3, 0, 0}, {0, -3, 0.5}, {3, -3, 0.5}));
    const int32_t curve = add(GCO_STRING, make_line_string({0, 0, 0}, {3, 0, 0}));
    const int32_t v0 = vertex_row({0, 0, 0}), v1 = vertex_row({3, 0, 0});
    edge_gap_row row = edge_row(curve, v0, v1, floor, next);
    // A gap of 1 keeps the surfaces from counting as already meeting, so the refusal has to come
    // from the form.
    row.surface_gap = 1;
    // 7 is not one of the side codes 1 to 4, and the curve must stay the string it was.
    EXPECT_EQ(fix_edge_3ps(block_.gco_data, 1e-4, floor, 7, next, 3, row, rows(), row_count()), -1);
    EXPECT_EQ(type_of(curve), GCO_STRING);
}

}  // namespace edge_type_fix_tests
