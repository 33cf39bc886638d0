// The body check's tests of faces against each other on bodies whose faces
// lie on parallelogram patches (bilinear B-spline patches whose poles form a
// parallelogram, as the linear-sweep converter makes the lateral faces of
// prisms): the tests treat such a face as the plane it is, so a sliver prism
// some 11 m long and a few microns wide, whose patch faces Open CASCADE's
// surface intersection walks for seconds, is checked well within the tests'
// share of the time budget; faces of patches that cross are still found on
// the faces of the body.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using CheckPatchPlanesTest = PkTest;

constexpr double kPatchTolerance = 1e-7;

// A triangular prism: the triangle corners swept along; its lateral faces
// on bilinear B-spline patches whose (u, v) are lengths along a side and
// along the sweep (so their edges' (u, v) curves are unit-speed lines), its
// ends on planes.
TopoDS_Solid patch_prism(const gp_Pnt corners[3], const gp_Vec& along) {
    BRep_Builder builder;
    TopoDS_Vertex bottom[3], top[3];
    for (int i = 0; i < 3; ++i) {
        bottom[i] = BRepBuilderAPI_MakeVertex(corners[i]);
        top[i] = BRepBuilderAPI_MakeVertex(corners[i].Translated(along));
    }
    TopoDS_Edge low[3], high[3], side[3];
    for (int i = 0; i < 3; ++i) {
        low[i] = BRepBuilderAPI_MakeEdge(bottom[i], bottom[(i + 1) % 3]);
        high[i] = BRepBuilderAPI_MakeEdge(top[i], top[(i + 1) % 3]);
        side[i] = BRepBuilderAPI_MakeEdge(bottom[i], top[i]);
    }
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    const double length = along.Magnitude();
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const double width = corners[i].Distance(corners[j]);
        TColgp_Array2OfPnt poles(1, 2, 1, 2);
        poles(1, 1) = corners[i];
        poles(2, 1) = corners[j];
        poles(1, 2) = corners[i].Translated(along);
        poles(2, 2) = corners[j].Translated(along);
        TColStd_Array1OfReal u_knots(1, 2), v_knots(1, 2);
        u_knots(1) = 0.0;
        u_knots(2) = width;
        v_knots(1) = 0.0;
        v_knots(2) = length;
        TColStd_Array1OfInteger multiplicities(1, 2);
        multiplicities.Init(2);
        const Handle(Geom_BSplineSurface) patch =
            new Geom_BSplineSurface(poles, u_knots, v_knots, multiplicities, multiplicities, 1, 1);
        TopoDS_Face face;
        builder.MakeFace(face, patch, kPatchTolerance);
        builder.UpdateEdge(low[i], new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), face, kPatchTolerance);
        builder.UpdateEdge(side[j], new Geom2d_Line(gp_Pnt2d(width, 0), gp_Dir2d(0, 1)), face, kPatchTolerance);
        builder.UpdateEdge(high[i], new Geom2d_Line(gp_Pnt2d(0, length), gp_Dir2d(1, 0)), face, kPatchTolerance);
        builder.UpdateEdge(side[i], new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(0, 1)), face, kPatchTolerance);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        builder.Add(wire, low[i]);
        builder.Add(wire, side[j]);
        builder.Add(wire, high[i].Reversed());
        builder.Add(wire, side[i].Reversed());
        builder.Add(face, wire);
        builder.Add(shell, face);
    }
    TopoDS_Wire low_wire, high_wire;
    builder.MakeWire(low_wire);
    builder.MakeWire(high_wire);
    for (int i = 0; i < 3; ++i) {
        builder.Add(low_wire, low[i]);
        builder.Add(high_wire, high[i]);
    }
    // The lateral faces use the low sides forwards and the high ones
    // backwards: the low end the other way.
    builder.Add(shell, BRepBuilderAPI_MakeFace(low_wire, true).Face().Reversed());
    builder.Add(shell, BRepBuilderAPI_MakeFace(high_wire, true).Face());
    shell.Closed(true);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    BRepLib::OrientClosedSolid(solid);
    return solid;
}

int patch_import(const TopoDS_Shape& shape) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, KI_body_solid, nullptr, &body), KI_no_errors);
    return body;
}

int patch_tag(int body, const TopoDS_Shape& shape) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    if (!completed || !completed->tag_of.IsBound(shape)) return 0;
    return completed->tag_of.Find(shape);
}


// The kernel's time budget for the length of a test, then the one before.
class PatchBudget {
public:
    explicit PatchBudget(double seconds) : before_(pk_layer_time_budget()) { pk_layer_set_time_budget(seconds); }
    ~PatchBudget() { pk_layer_set_time_budget(before_); }

private:
    double before_;
};

// A lateral face of a prism the sweep converter made: a triangle of sides
// 0.117, 0.0055 and 0.12 mm swept 11.3 m. Open CASCADE's intersection of
// two of its lateral faces as B-spline surfaces walks the shared side for
// seconds; as planes they meet along it at once. The tests have a tenth of
// a 5 s budget: a sound body, with no fault at all (no 13829 for tests cut
// short).
TEST_F(CheckPatchPlanesTest, ASliverPrismOfParallelogramPatchesIsCheckedWithinItsShareOfTheBudget) {
    const gp_Pnt corners[3] = {gp_Pnt(49.112548828125, 100.88172912597658, 0.9143829345703125),
                               gp_Pnt(48.995361328125, 100.88172912597658, 0.9143829345703125),
                               gp_Pnt(48.991455078125, 100.87782287597658, 0.9143829345703125)};
    const gp_Vec along(corners[0], gp_Pnt(4989.18994140625, 10272.52932739258, 93.109283447265625));
    const int body = patch_import(patch_prism(corners, along));
    PatchBudget budget(5.0);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_TRUE(faults.empty()) << pk_test::fault_listing(faults);
}

// Two patch prisms in one body that cross: each 13816 names a lateral face
// of one and a face of the other, as tagged in the body; a prism alone is
// sound.
TEST_F(CheckPatchPlanesTest, CrossingPatchPrismsAreFoundOnTheirOwnFaces) {
    const gp_Pnt first_corners[3] = {gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0)};
    const gp_Pnt second_corners[3] = {gp_Pnt(2, 2, -5), gp_Pnt(12, 3, -5), gp_Pnt(3, 12, -5)};
    const TopoDS_Solid first = patch_prism(first_corners, gp_Vec(1, 2, 10));
    const TopoDS_Solid second = patch_prism(second_corners, gp_Vec(-1, 1, 12));
    int ifail = -1;
    for (const TopoDS_Solid* alone : {&first, &second}) {
        const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(patch_import(*alone), &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        EXPECT_TRUE(faults.empty()) << pk_test::fault_listing(faults);
    }

    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    builder.Add(both, first);
    builder.Add(both, second);
    const int body = patch_import(both);
    std::vector<int> first_faces, second_faces;
    for (TopExp_Explorer f(first, TopAbs_FACE); f.More(); f.Next()) first_faces.push_back(patch_tag(body, f.Current()));
    for (TopExp_Explorer f(second, TopAbs_FACE); f.More(); f.Next()) second_faces.push_back(patch_tag(body, f.Current()));
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    auto in = [](const std::vector<int>& set, int tag) { return std::find(set.begin(), set.end(), tag) != set.end(); };
    int pairs = 0;
    for (const pk_test::CheckFault& f : faults) {
        EXPECT_NE(f.token, KI_fault_face_check_failed) << pk_test::fault_listing(faults);
        if (f.token != KI_fault_face_face) continue;
        ++pairs;
        ASSERT_EQ(f.entities.size(), 2u);
        EXPECT_TRUE((in(first_faces, f.entities[0]) && in(second_faces, f.entities[1])) ||
                    (in(second_faces, f.entities[0]) && in(first_faces, f.entities[1])))
            << pk_test::fault_listing(faults);
    }
    EXPECT_GE(pairs, 2) << pk_test::fault_listing(faults);
}

}  // namespace
