// Contour face bodies: the graph of a contour face (M = 2 (L + N) + 4
// entities, the loops of a face with a hole), the face bodies of both
// methods measured in Open CASCADE (area, loops, edge curves, the normal
// whichever way the loop runs), the closing of open vase profiles, the
// minimum body, and bad contours (crossing, degenerate, not joining, ids out
// of range or of the wrong type) refused with their messages and nothing
// left in the kernel.
#include "parasolid/ps_contour_bodies.h"

#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "parasolid/ps_geometry_test_support.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_sweep_bodies.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_test_support.h"
#include "platform/pk/pk_topology.h"
#include "support/sweep_primitive_models.h"
#include "support/test_constants.h"

namespace {

class ContourBodies : public PsGeometryTest {
protected:
    void SetUp() override {
        PsGeometryTest::SetUp();
        saved_nocheck_ = run_options.nocheck;
        saved_write_status_ = write_status;
    }
    void TearDown() override {
        run_options.nocheck = saved_nocheck_;
        write_status = saved_write_status_;
        PsGeometryTest::TearDown();
    }

    // The face body of the first region of the prism's contour in the plane
    // z = 0, by the topology (method 1) or by scribing (method 2): the status.
    int face_body_by(int method, int32_t prism, int* body) {
        return method == 1 ? contour_face_body_topology(region_of(prism), model_.block(), kSweepPlaneXY.data(), body)
                           : contour_face_body_scribed(region_of(prism), model_.block(), kSweepPlaneXY.data(), body);
    }
    // The first region of the contour of a sweep primitive.
    const cont_sol* region_of(int32_t id, int index = 0) {
        const gco_data slot = model_.slot(id);
        const auto* solid = static_cast<const psol*>(slot.entity);
        const cont_def* contour = solid->subtype == PSOL_LINEAR_SWEEP
                                      ? static_cast<const plswp*>(solid->prim.record)->contour
                                      : static_cast<const prswp*>(solid->prim.record)->contour;
        return contour->sols[index];
    }
    int32_t square_prism(double side, bool clockwise = false) {
        const double z[3] = {0, 0, 1};
        return model_.prism({{model_.rectangle(0, 0, side, side, 0.0, clockwise)}}, kSweepPlaneXY, z, 0, 5);
    }

    SweepModel model_;

private:
    int32_t saved_nocheck_ = 1;
    int32_t saved_write_status_ = 0;
};

// The entities of each class in a body.
std::map<int, int> counts_of(int body) { return pk_test::class_counts(body); }

int body_type(int body) {
    int type = 0, ifail = -1;
    ENBYTY(&body, &type, &ifail);
    EXPECT_EQ(ifail, 0);
    return type;
}

// The face of a sheet body in Open CASCADE: its area (mm^2), the normal at
// its middle (the face's own, out of its material) and whether it is valid.
struct SheetMeasure {
    double area = 0.0;
    gp_Dir normal;
    int faces = 0;
    int wires = 0;
    bool valid = false;
};

SheetMeasure measure_sheet(int body) {
    SheetMeasure m;
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    if (!completed) return m;
    m.valid = BRepCheck_Analyzer(completed->shape).IsValid();
    GProp_GProps props;
    BRepGProp::SurfaceProperties(completed->shape, props);
    m.area = props.Mass();
    for (TopExp_Explorer f(completed->shape, TopAbs_FACE); f.More(); f.Next()) {
        ++m.faces;
        const TopoDS_Face face = TopoDS::Face(f.Current());
        for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) ++m.wires;
        BRepGProp_Face measure(face);
        double u0, u1, v0, v1;
        measure.Bounds(u0, u1, v0, v1);
        gp_Pnt p;
        gp_Vec n;
        measure.Normal((u0 + u1) / 2, (v0 + v1) / 2, p, n);
        if (n.Magnitude() > 0) m.normal = gp_Dir(n);
    }
    return m;
}

// The curve type of each edge of a body (OUTCUR of the edge's curve).
std::vector<int> edge_curve_types(int body) {
    std::vector<int> types;
    const int curve_type = 2002;
    for (int tag : pk_layer::body_entities(body)) {
        const pk_layer::TopologyData* entity = nullptr;
        if (pk_layer::find_topology(tag, &entity, KI_class_edge) != KI_no_errors) continue;
        int list = 0, count = 0, ifail = -1;
        IDCOEN(&tag, &curve_type, &list, &count, &ifail);
        EXPECT_EQ(ifail, 0);
        const std::vector<int> curves = pk_test::values_of(list);
        pk_test::delent(list);
        if (curves.size() != 1) continue;
        pk_test::CurveForm form;
        EXPECT_EQ(pk_test::outcur(curves[0], &form), KI_no_errors);
        types.push_back(form.type);
    }
    return types;
}

}  // namespace

// ---- The graph -------------------------------------------------------------------

// One loop of four lines: M = 14 entities, body, shell, two faces, two
// loops, four edges, four vertices; the rubber face's loop runs the other way.
TEST(ContourFaceGraph, OneLoopOfFourCurvesHasFourteenEntities) {
    const contour_face_graph g = make_contour_face_graph({4}, {false});
    ASSERT_EQ(g.types.size(), 14u);
    const std::vector<int> classes = {kPsBody, kPsShell, kPsFace,   kPsFace,   kPsLoop,   kPsLoop,   kPsEdge,
                                      kPsEdge, kPsEdge,  kPsEdge,   kPsVertex, kPsVertex, kPsVertex, kPsVertex};
    EXPECT_EQ(g.types, classes);
    EXPECT_EQ(g.children[0], std::vector<int>{2});
    EXPECT_EQ(g.children[1], (std::vector<int>{3, 4}));
    EXPECT_EQ(g.children[2], std::vector<int>{5});
    EXPECT_EQ(g.children[3], std::vector<int>{6});
    EXPECT_EQ(g.children[4], (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(g.children[5], (std::vector<int>{-10, -9, -8, -7}));
    EXPECT_EQ(g.children[6], (std::vector<int>{11, 12}));
    EXPECT_EQ(g.children[9], (std::vector<int>{14, 11}));  // the last edge back to the loop's first vertex
    for (int v = 10; v < 14; ++v) EXPECT_TRUE(g.children[v].empty());
}

// A face with a hole: face 3 has two loops, each edge running to the next
// vertex of its own loop; a loop turned round runs backwards on face 3; a
// loop of one closed curve has one vertex.
TEST(ContourFaceGraph, TwoLoopsGiveFaceThreeTwoLoops) {
    const contour_face_graph g = make_contour_face_graph({4, 1}, {false, true});
    // L = 2, N = 5: M = 2 (2 + 5) + 4 = 18.
    ASSERT_EQ(g.types.size(), 18u);
    EXPECT_EQ(g.children[2], (std::vector<int>{5, 6}));
    EXPECT_EQ(g.children[3], (std::vector<int>{7, 8}));
    EXPECT_EQ(g.children[4], (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(g.children[5], std::vector<int>{-13});  // turned round on face 3
    EXPECT_EQ(g.children[7], std::vector<int>{13});   // and along on face 4
    EXPECT_EQ(g.children[12], std::vector<int>{18});  // the circle's edge: one vertex
    EXPECT_EQ(g.children[11], (std::vector<int>{17, 14}));
}

// ---- Method 1 ----------------------------------------------------------------------

// A square of four lines by topology: one face (the rubber face pierced),
// one loop, four line edges and four vertices; the area exact, the normal
// the plane's.
TEST_F(ContourBodies, TopologyFaceOfASquare) {
    const int32_t prism = square_prism(10);
    int body = 0;
    ASSERT_EQ(contour_face_body_topology(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), 0) << log();
    ASSERT_GT(body, 0);
    EXPECT_EQ(body_type(body), KI_body_sheet);
    std::map<int, int> counts = counts_of(body);
    EXPECT_EQ(counts[kPsFace], 1);
    EXPECT_EQ(counts[kPsLoop], 1);
    EXPECT_EQ(counts[kPsEdge], 4);
    EXPECT_EQ(counts[kPsVertex], 4);
    const SheetMeasure m = measure_sheet(body);
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.area, 100.0, 1e-9);
    EXPECT_NEAR(m.normal.Z(), 1.0, 1e-12);
    for (int type : edge_curve_types(body)) EXPECT_EQ(type, KI_curve_line);
}

// A loop running clockwise about the plane's normal: turned round by
// topology, so that the face's normal is still the plane's; scribed, the
// plane goes on against the face, whose normal is then the other way. Either
// way the face is valid, its loop counter-clockwise about its normal.
TEST_F(ContourBodies, ClockwiseLoopStillFacesAlongThePlaneNormal) {
    const int32_t prism = square_prism(10, true);
    for (int method : {1, 2}) {
        int body = 0;
        ASSERT_EQ(face_body_by(method, prism, &body), 0) << method << log();
        const SheetMeasure m = measure_sheet(body);
        EXPECT_TRUE(m.valid) << method;
        EXPECT_NEAR(m.area, 100.0, 1e-9) << method;
        EXPECT_NEAR(m.normal.Z(), method == 1 ? 1.0 : -1.0, 1e-12) << method;
    }
}

// A square with a round hole (a whole circle as one conic): face 3 keeps
// two loops; the area is the square's less the disc's.
TEST_F(ContourBodies, RegionWithAHoleHasTwoLoopsByTopologyAndFailsScribing) {
    const double centre[3] = {5, 5, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const int32_t hole = model_.arc(centre, x, y, 2.0, 0.0, 2 * kPi);
    const double z[3] = {0, 0, 1};
    const int32_t prism = model_.prism({{model_.rectangle(0, 0, 10, 10), {hole}}}, kSweepPlaneXY, z, 0, 5);
    int body = 0;
    ASSERT_EQ(contour_face_body_topology(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), 0) << log();
    const SheetMeasure m = measure_sheet(body);
    EXPECT_EQ(m.faces, 1);
    EXPECT_EQ(m.wires, 2);
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.area, 100.0 - kPi * 4.0, 1e-6);
    EXPECT_EQ(counts_of(body)[kPsLoop], 2);

    // Method 2 refuses two loops at once, making nothing.
    const long before = pk_layer_live_entities();
    int scribed = 7;
    EXPECT_EQ(contour_face_body_scribed(region_of(prism), model_.block(), kSweepPlaneXY.data(), &scribed), -1);
    EXPECT_EQ(scribed, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
}

// An arc stored as a pcurve becomes a true circle in both methods.
TEST_F(ContourBodies, PcurveArcBecomesACircleInBothMethods) {
    const double centre[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const int32_t upper = model_.pcurve_arc(centre, x, y, 5.0, 0.0, kPi);
    const double left[3] = {-5, 0, 0}, right[3] = {5, 0, 0};
    const int32_t base = model_.line(left, right);
    const double z[3] = {0, 0, 1};
    const int32_t prism = model_.prism({{{upper, base}}}, kSweepPlaneXY, z, 0, 5);
    for (int method : {1, 2}) {
        int body = 0;
        ASSERT_EQ(face_body_by(method, prism, &body), 0) << method << log();
        std::vector<int> types = edge_curve_types(body);
        ASSERT_EQ(types.size(), 2u) << method;
        const bool circle = types[0] == KI_curve_circle || types[1] == KI_curve_circle;
        EXPECT_TRUE(circle) << method << " " << types[0] << " " << types[1];
        EXPECT_NEAR(measure_sheet(body).area, kPi * 25.0 / 2, 1e-6) << method;
    }
}

// A conic far larger than the kernel can hold goes to scribing as its NURBS
// form, and as a straight line where that form is straight within 0.0001.
TEST_F(ContourBodies, HugeConicIsScribedAsALine) {
    const double R = 2.0e7;  // above 10000 times the kernel scale
    const double centre[3] = {0, -R, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const double half = 1.0e-6;  // sag R half^2 / 2 = 1e-5, chord 40 mm
    const int32_t arc = model_.arc(centre, x, y, R, kPi / 2 - half, kPi / 2 + half);
    int curve = 0;
    ASSERT_EQ(scribe_curve_to_kernel(&model_.block()->gco_data[arc], 1, &curve), 0) << log();
    pk_test::CurveForm form;
    ASSERT_EQ(pk_test::outcur(curve, &form), KI_no_errors);
    EXPECT_EQ(form.type, KI_curve_line);
    EXPECT_EQ(pk_test::delent(curve), KI_no_errors);
}

// ---- Method 2 ----------------------------------------------------------------------

// The square scribed on a minimum body: a sheet whose shown face is the
// square, the plane on it.
TEST_F(ContourBodies, ScribedFaceOfASquare) {
    const int32_t prism = square_prism(10);
    int body = 0;
    ASSERT_EQ(contour_face_body_scribed(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), 0) << log();
    EXPECT_EQ(body_type(body), KI_body_sheet);
    const SheetMeasure m = measure_sheet(body);
    EXPECT_EQ(m.faces, 1);
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.area, 100.0, 1e-9);
    // The check passes the lamina's back face over: no fault, no write status.
    EXPECT_EQ(log().find("CHCKEN Error(s) on prism face"), std::string::npos) << log();
    EXPECT_EQ(write_status, 0);
}

// Crossing curves: "Error - contour self intersects" from scribing, and the
// topology method refuses them too; nothing is left in the kernel.
TEST_F(ContourBodies, CrossingContourFailsBothMethods) {
    const SweepLoop bow = model_.polygon({0, 0, 0, 10, 10, 0, 10, 0, 0, 0, 10, 0});
    const double z[3] = {0, 0, 1};
    const int32_t prism = model_.prism({{bow}}, kSweepPlaneXY, z, 0, 5);
    const long before = pk_layer_live_entities();
    int body = 5;
    EXPECT_EQ(contour_face_body_scribed(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), -1);
    EXPECT_EQ(body, 0);
    EXPECT_NE(log().find("Error - contour self intersects"), std::string::npos) << log();
    EXPECT_EQ(pk_layer_live_entities(), before);
    body = 5;
    EXPECT_EQ(contour_face_body_topology(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), -1);
    EXPECT_EQ(body, 0);
    EXPECT_EQ(pk_layer_live_entities(), before);
}

// ---- Rotational forms ------------------------------------------------------------------

// An open half circle whose ends lie on the axis gets only the axis line:
// two edges, the half disc's area.
TEST_F(ContourBodies, OpenProfileOnTheAxisGetsOnlyTheAxisLine) {
    const double centre[3] = {0, 0, 0}, x[3] = {0, 0, -1}, y[3] = {1, 0, 0};
    const int32_t arc = model_.arc(centre, x, y, 10.0, 0.0, kPi);  // (0,0,-10) through (10,0,0) to (0,0,10)
    const double at[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t vase = model_.vase({{{arc}}}, kSweepPlaneXZ, at, axis, 0, 2 * kPi, 0);
    int body = 0;
    ASSERT_EQ(vase_face_body_topology(region_of(vase), at, axis, model_.block(), kSweepPlaneXZ.data(), &body), 0)
        << log();
    EXPECT_EQ(counts_of(body)[kPsEdge], 2);
    const SheetMeasure m = measure_sheet(body);
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.area, kPi * 100.0 / 2, 1e-6);
    // The plane's normal is x cross z = -y.
    EXPECT_NEAR(m.normal.Y(), -1.0, 1e-12);
}

// An open line away from the axis is closed by three lines (down to the
// axis, along it, back up) in both methods.
TEST_F(ContourBodies, OpenProfileOffTheAxisIsClosedByThreeLines) {
    const double p[3] = {2, 0, 0}, q[3] = {2, 0, 3};
    const int32_t side = model_.line(p, q);
    const double at[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t vase = model_.vase({{{side}}}, kSweepPlaneXZ, at, axis, 0, kPi / 2, 0);
    int body = 0;
    ASSERT_EQ(vase_face_body_topology(region_of(vase), at, axis, model_.block(), kSweepPlaneXZ.data(), &body), 0)
        << log();
    EXPECT_EQ(counts_of(body)[kPsEdge], 4);
    EXPECT_NEAR(measure_sheet(body).area, 6.0, 1e-9);
    int scribed = 0;
    ASSERT_EQ(vase_face_body_scribed(region_of(vase), kPi / 2, at, axis, model_.block(), kSweepPlaneXZ.data(),
                                     &scribed),
              0)
        << log();
    EXPECT_EQ(body_type(scribed), KI_body_sheet);
    const SheetMeasure m = measure_sheet(scribed);
    EXPECT_NEAR(m.area, 6.0, 1e-9);
    EXPECT_TRUE(m.valid);
}

// Swung by 6.28318 or more, an open profile stays a wire for scribing: no
// closing lines, no plane.
TEST_F(ContourBodies, OpenProfileSwungAFullTurnStaysAWire) {
    const double centre[3] = {0, 0, 0}, x[3] = {0, 0, -1}, y[3] = {1, 0, 0};
    const int32_t arc = model_.arc(centre, x, y, 10.0, 0.0, kPi);
    const double at[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    const int32_t vase = model_.vase({{{arc}}}, kSweepPlaneXZ, at, axis, 0, 2 * kPi, 0);
    int body = 0;
    ASSERT_EQ(
        vase_face_body_scribed(region_of(vase), 6.28318, at, axis, model_.block(), kSweepPlaneXZ.data(), &body), 0)
        << log();
    EXPECT_EQ(body_type(body), KI_body_wire);
    EXPECT_EQ(counts_of(body)[kPsEdge], 1);
}

// ---- The minimum body --------------------------------------------------------------

TEST_F(ContourBodies, MinimumBodyIsAnAcornAndItsCopy) {
    int body = 0, copy = 0;
    ASSERT_EQ(create_minimum_body(&body, &copy), 0);
    EXPECT_GT(body, 0);
    EXPECT_EQ(copy, body);
    EXPECT_EQ(body_type(body), KI_body_acorn);
    // Only the body is left: the point it was made at is gone.
    EXPECT_EQ(pk_test::delent(body), KI_no_errors);
    EXPECT_EQ(pk_layer_live_entities(), 0);
}

TEST_F(ContourBodies, MinimumBodyFailureIsLogged) {
    pk_layer_fail_call("CRMINO", KI_bad_tag);
    int body = 3, copy = 3;
    EXPECT_EQ(create_minimum_body(&body, &copy), -1);
    pk_layer_fail_call("CRMINO", 0);
    EXPECT_EQ(body, 0);
    EXPECT_EQ(copy, 0);
    EXPECT_NE(log().find("Error " + std::to_string(KI_bad_tag) + " in creation of minimum body"), std::string::npos)
        << log();
    EXPECT_EQ(pk_layer_live_entities(), 0);
}

// ---- Bad contours ------------------------------------------------------------------

// Ids outside the block, of the wrong type, a zero-length line and loops
// that do not join: each refused with its message, nothing left behind.
TEST_F(ContourBodies, BadCurvesAreRefusedWithTheirMessages) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 10, 0}, d[3] = {5, 20, 0};
    struct Case {
        const char* what;
        SweepLoop loop;
        std::string message;
    };
    const int32_t ab = model_.line(a, b), bc = model_.line(b, c), ca = model_.line(c, a);
    const int32_t cd = model_.line(c, d), point = 0, beyond = 9999, negative = -4;
    const int32_t zero = model_.line(a, a);
    const Case cases[] = {
        {"beyond", {ab, bc, beyond}, "Error in creation of curve id 9999 for contour face"},
        {"negative", {negative, bc, ca}, "Error in creation of curve id -4 for contour face"},
        {"a point", {ab, bc, point}, "Error in creation of curve id 0 for contour face"},
        {"zero length", {ab, bc, ca, zero}, "is degenerate"},
        {"gap", {ab, bc, cd}, "does not join the next curve of its loop"},
    };
    const double z[3] = {0, 0, 1};
    for (const Case& k : cases) {
        const int32_t prism = model_.prism({{k.loop}}, kSweepPlaneXY, z, 0, 5);
        const long before = pk_layer_live_entities();
        int body = 1;
        EXPECT_NE(contour_face_body_topology(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), 0)
            << k.what;
        EXPECT_EQ(body, 0) << k.what;
        EXPECT_NE(log().find(k.message), std::string::npos) << k.what << "\n" << log();
        EXPECT_EQ(pk_layer_live_entities(), before) << k.what;
        body = 1;
        EXPECT_NE(contour_face_body_scribed(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), 0)
            << k.what;
        EXPECT_EQ(body, 0) << k.what;
        EXPECT_EQ(pk_layer_live_entities(), before) << k.what;
    }
}

// A contour plane whose directions are parallel has no normal.
TEST_F(ContourBodies, FlatPlaneHasNoNormal) {
    const int32_t prism = square_prism(10);
    const double flat[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    int body = 1;
    EXPECT_EQ(contour_face_body_topology(region_of(prism), model_.block(), flat, &body), -1);
    EXPECT_EQ(body, 0);
    EXPECT_NE(log().find("Error in evaluation of contour plane normal"), std::string::npos) << log();
    EXPECT_EQ(pk_layer_live_entities(), 0);
}

// With checking on, a face the check finds fault with is refused (the layer
// told to fail the check).
TEST_F(ContourBodies, CheckFailureRefusesTheTopologyFace) {
    run_options.nocheck = 0;
    const int32_t prism = square_prism(10);
    pk_layer_fail_call("CHCKEN", KI_bad_tag);
    int body = 1;
    EXPECT_EQ(contour_face_body_topology(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), -1);
    pk_layer_fail_call("CHCKEN", 0);
    EXPECT_EQ(body, 0);
    EXPECT_NE(log().find("Contour face creation - CHCKEN gives error"), std::string::npos) << log();
    EXPECT_EQ(pk_layer_live_entities(), 0);
    // Clean, the check passes.
    ASSERT_EQ(contour_face_body_topology(region_of(prism), model_.block(), kSweepPlaneXY.data(), &body), 0) << log();
    EXPECT_GT(body, 0);
}

namespace {

// Loops of straight sides in the plane z = 0, each side sampled as a contour
// curve is (33 points, ends included), for the crossing test.
void loops_of_polygons(const std::vector<std::vector<std::array<double, 2>>>& polygons, bool closed,
                       contour_kernel_curves* curves_out) {
    contour_kernel_curves& curves = *curves_out;
    for (const auto& corners : polygons) {
        const std::size_t sides = closed ? corners.size() : corners.size() - 1;
        for (std::size_t s = 0; s < sides; ++s) {
            const auto& from = corners[s];
            const auto& to = corners[(s + 1) % corners.size()];
            std::vector<double> points;
            for (int k = 0; k <= 32; ++k) {
                const double t = k / 32.0;
                points.push_back(from[0] + t * (to[0] - from[0]));
                points.push_back(from[1] + t * (to[1] - from[1]));
                points.push_back(0.0);
            }
            curves.add(0, 0, 0, points.data(), points.size() / 3);
        }
        curves.loop_sizes.push_back(static_cast<int>(sides));
    }
}

TEST(ContourLoopsCross, FindsEveryKindOfMeetingAndNoOther) {
    using Polygon = std::vector<std::array<double, 2>>;
    const Polygon square = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    const Polygon inner = {{{2, 2}}, {{2, 8}}, {{8, 8}}, {{8, 2}}};
    const Polygon across = {{{8, 2}}, {{12, 2}}, {{12, 8}}, {{8, 8}}};
    const Polygon touching = {{{10, 2}}, {{8, 5}}, {{10, 8}}};
    struct Case {
        const char* name;
        std::vector<Polygon> loops;
        bool closed;
        bool cross;
    };
    const Case cases[] = {
        {"square", {square}, true, false},
        {"bow tie", {{{{0, 0}}, {{10, 10}}, {{10, 0}}, {{0, 10}}}}, true, true},
        {"corner on a far side", {{{{0, 0}}, {{10, 0}}, {{5, 5}}, {{10, 10}}, {{0, 10}}, {{10, 0}}}}, true, true},
        {"side doubling back along itself", {{{{0, 0}}, {{10, 0}}, {{10, 5}}, {{10, 2}}, {{0, 2}}}}, true, true},
        {"concave, no meeting", {{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{5, 3}}, {{0, 10}}}}, true, false},
        {"hole inside", {square, inner}, true, false},
        {"hole across the outer side", {square, across}, true, true},
        {"hole touching the outer side", {square, touching}, true, true},
        {"open profile", {{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}}, false, false},
        {"open profile ending on its start", {{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}, {{0, 0}}}}, false, true},
        {"open profile crossing itself", {{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{5, -5}}}}, false, true},
    };
    const double normal[3] = {0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        contour_kernel_curves curves;
        loops_of_polygons(c.loops, c.closed, &curves);
        EXPECT_EQ(contour_loops_cross(curves, normal, c.closed), c.cross);
    }
}

}  // namespace
