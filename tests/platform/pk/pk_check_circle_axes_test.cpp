// The body check's tests of sub-shapes against each other on a body whose
// circles share one axis off the coordinate axes: a disc 140 m across and
// 0.39 mm thick on a tilted axis, whose two rims Open CASCADE's edge
// intersection splits into millions of pieces when they lie tilted, is
// checked well within the tests' share of the time budget and found sound,
// as the same disc on the z axis is; two such discs that cross are still
// found on their own faces.
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using CheckCircleAxesTest = PkTest;

int axes_import(const TopoDS_Shape& shape) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, KI_body_solid, nullptr, &body), KI_no_errors);
    return body;
}

int axes_tag(int body, const TopoDS_Shape& shape) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    if (!completed || !completed->tag_of.IsBound(shape)) return 0;
    return completed->tag_of.Find(shape);
}


// The kernel's time budget for the length of a test, then the one before.
class AxesBudget {
public:
    explicit AxesBudget(double seconds) : before_(pk_layer_time_budget()) { pk_layer_set_time_budget(seconds); }
    ~AxesBudget() { pk_layer_set_time_budget(before_); }

private:
    double before_;
};

// The disc of the fuzz finding: radius 140 m, 0.39 mm thick, on the axis
// the finding's session calls gave it. The tests have a tenth of a 5 s
// budget: no fault at all (no 13829 for tests cut short), tilted or not.
TEST_F(CheckCircleAxesTest, AThinWideDiscOnATiltedAxisIsCheckedWithinItsShareOfTheBudget) {
    const gp_Ax2 tilted(gp_Pnt(0.0, -2.44140625, -5.859375), gp_Dir(0.7060977937126095, -0.053402354146331814, 0.7060977937126095));
    const gp_Ax2 upright(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0, 0, 1));
    AxesBudget budget(5.0);
    for (const gp_Ax2* axis : {&tilted, &upright}) {
        const int body = axes_import(BRepPrimAPI_MakeCylinder(*axis, 140000.0, 0.390625).Solid());
        int ifail = -1;
        const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        EXPECT_TRUE(faults.empty()) << pk_test::fault_listing(faults);
    }
}

// Two discs on one tilted axis, the second through the first: each 13816
// names a face of each, as tagged in the body.
TEST_F(CheckCircleAxesTest, CrossingDiscsOnATiltedAxisAreFoundOnTheirOwnFaces) {
    const gp_Dir along(1, 2, 3);
    const TopoDS_Shape first = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), along), 20.0, 4.0).Solid();
    const TopoDS_Shape second = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0).Translated(gp_Vec(along) * 2.0), along), 10.0, 8.0).Solid();
    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    builder.Add(both, first);
    builder.Add(both, second);
    const int body = axes_import(both);
    std::vector<int> first_faces, second_faces;
    for (TopExp_Explorer f(first, TopAbs_FACE); f.More(); f.Next()) first_faces.push_back(axes_tag(body, f.Current()));
    for (TopExp_Explorer f(second, TopAbs_FACE); f.More(); f.Next()) second_faces.push_back(axes_tag(body, f.Current()));
    int ifail = -1;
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
    EXPECT_GT(pairs, 0) << pk_test::fault_listing(faults);
}

}  // namespace
