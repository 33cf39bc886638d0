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

// CHCKEN's tokens, and the face pairs of its 13816 faults.
struct AxesFaults {
    std::vector<int> tokens;
    std::vector<std::vector<int>> pairs;
    std::string listing() const {
        std::string text;
        for (int token : tokens) text += std::to_string(token) + " ";
        return text;
    }
};

AxesFaults axes_chcken(int body, int* ifail) {
    AxesFaults found;
    int n = -1, lists[3] = {0, 0, 0};
    const int none = 0;
    CHCKEN(&body, &none, nullptr, &n, &lists[0], &lists[1], &lists[2], ifail);
    if (*ifail != KI_no_errors || n == 0) return found;
    found.tokens = pk_test::values_of(lists[0]);
    const std::vector<int> entities = pk_test::values_of(lists[1]);
    for (std::size_t i = 0; i < found.tokens.size() && i < entities.size(); ++i) {
        if (found.tokens[i] != KI_fault_face_face) continue;
        found.pairs.push_back(pk_test::values_of(entities[i]));
        EXPECT_EQ(pk_test::delent(entities[i]), KI_no_errors);
    }
    for (int point : pk_test::values_of(lists[2])) EXPECT_EQ(pk_test::delent(point), KI_no_errors);
    for (int list : lists) EXPECT_EQ(pk_test::delent(list), KI_no_errors);
    return found;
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
        const AxesFaults faults = axes_chcken(body, &ifail);
        EXPECT_EQ(ifail, KI_no_errors);
        EXPECT_TRUE(faults.tokens.empty()) << faults.listing();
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
    const AxesFaults faults = axes_chcken(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_TRUE(std::find(faults.tokens.begin(), faults.tokens.end(), KI_fault_face_check_failed) == faults.tokens.end())
        << faults.listing();
    ASSERT_FALSE(faults.pairs.empty()) << faults.listing();
    auto in = [](const std::vector<int>& set, int tag) { return std::find(set.begin(), set.end(), tag) != set.end(); };
    for (const std::vector<int>& pair : faults.pairs) {
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_TRUE((in(first_faces, pair[0]) && in(second_faces, pair[1])) ||
                    (in(second_faces, pair[0]) && in(first_faces, pair[1])))
            << faults.listing();
    }
}

}  // namespace
