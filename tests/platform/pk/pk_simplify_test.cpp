// Merging, simplification and splitting of bodies: MERGEN merges edges and
// keeps every face with its identity, SIMPEN puts a plane on a planar
// B-spline face, SPLTEN splits a cylinder's side and copies its attributes
// to the pieces; bad input and roll-back.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>

#include <algorithm>
#include <vector>

#include "pk_crtoby_test_support.h"
#include "pk_rework_test_support.h"

using namespace pk_test;

namespace {

class PkSimplifyTest : public PkTest {};

int mergen(int body) {
    int ifail = -1;
    MERGEN(&body, &ifail);
    return ifail;
}

int simpen(int body, int option, int* count) {
    int ifail = -1;
    SIMPEN(&body, &option, count, &ifail);
    return ifail;
}

int splten(int body, int split_points) {
    int ifail = -1;
    SPLTEN(&body, &split_points, &ifail);
    return ifail;
}

// A 10 mm cube whose bottom front side is two edges meeting at (5, 0, 0),
// both between the bottom and the front face.
TopoDS_Shape cube_with_a_split_edge() {
    auto p = [](double x, double y, double z) { return gp_Pnt(x, y, z); };
    return solid_of_faces({
        polygon_face({p(0, 0, 0), p(5, 0, 0), p(10, 0, 0), p(10, 10, 0), p(0, 10, 0)}),     // bottom
        polygon_face({p(0, 0, 0), p(5, 0, 0), p(10, 0, 0), p(10, 0, 10), p(0, 0, 10)}),     // front
        polygon_face({p(0, 0, 10), p(10, 0, 10), p(10, 10, 10), p(0, 10, 10)}),            // top
        polygon_face({p(0, 10, 0), p(10, 10, 0), p(10, 10, 10), p(0, 10, 10)}),            // back
        polygon_face({p(0, 0, 0), p(0, 10, 0), p(0, 10, 10), p(0, 0, 10)}),                // left
        polygon_face({p(10, 0, 0), p(10, 10, 0), p(10, 10, 10), p(10, 0, 10)}),            // right
    });
}

// The surface of a body's only face of that tag.
Handle(Geom_Surface) surface_of(int body, int face) {
    auto shape = completed(body);
    const TopoDS_Shape* found = shape ? shape->find(face) : nullptr;
    if (!found) return nullptr;
    return BRep_Tool::Surface(TopoDS::Face(*found));
}

// --- MERGEN ---------------------------------------------------------------------------

TEST_F(PkSimplifyTest, MergingKeepsEveryFaceWithItsIdentity) {
    const int body = body_from(cube_with_a_split_edge(), KI_body_solid);
    ASSERT_EQ(class_counts(body)[KI_class_edge], 13);
    const int definition = define_entity_id();
    const std::vector<int> faces = entities_of(body, KI_class_face);
    ASSERT_EQ(faces.size(), 6u);
    for (std::size_t i = 0; i < faces.size(); ++i) put_entity_id(faces[i], definition, 100 + static_cast<int>(i));

    EXPECT_EQ(mergen(body), KI_no_errors);
    EXPECT_EQ(class_counts(body)[KI_class_edge], 12);
    EXPECT_EQ(class_counts(body)[KI_class_vertex], 8);
    auto after = entities_of(body, KI_class_face);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, faces);
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(attribute_values(faces[i]), std::vector<int>{100 + static_cast<int>(i)}) << i;
    EXPECT_TRUE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid));
}

TEST_F(PkSimplifyTest, MergingJoinsTheTwoEdgesOfAStraightSideOfAFace) {
    const int body = body_from(polygon_face({gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0),
                                             gp_Pnt(0, 10, 0)}),
                               KI_body_sheet);
    const int face = entities_of(body, KI_class_face).front();
    ASSERT_EQ(class_counts(body)[KI_class_edge], 5);
    EXPECT_EQ(mergen(body), KI_no_errors);
    EXPECT_EQ(class_counts(body)[KI_class_edge], 4);
    EXPECT_EQ(class_counts(body)[KI_class_vertex], 4);
    EXPECT_EQ(entities_of(body, KI_class_face), std::vector<int>{face});
}

TEST_F(PkSimplifyTest, MergingABodyWithNothingToMergeGives48AndChangesNothing) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const auto before = completed(body);
    EXPECT_EQ(mergen(body), KI_nothing_merged);
    EXPECT_EQ(completed(body), before);
}

TEST_F(PkSimplifyTest, RollingBackAMergeRestoresTheBody) {
    const int body = body_from(cube_with_a_split_edge(), KI_body_solid);
    const std::string before = body_digest(body);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(mergen(body), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(body), before);
    EXPECT_EQ(class_counts(body)[KI_class_edge], 13);
}

// --- SIMPEN ---------------------------------------------------------------------------

TEST_F(PkSimplifyTest, APlanarBSplineFaceBecomesAPlane) {
    const TopoDS_Face square = polygon_face({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)});
    const TopoDS_Shape nurbs = BRepBuilderAPI_NurbsConvert(square, true).Shape();
    const int body = body_from(nurbs, KI_body_sheet);
    const int face = entities_of(body, KI_class_face).front();
    const int definition = define_entity_id();
    put_entity_id(face, definition, 7);
    ASSERT_TRUE(surface_of(body, face)->IsKind(STANDARD_TYPE(Geom_BSplineSurface)));
    const auto edges = entities_of(body, KI_class_edge);

    int count = -1;
    EXPECT_EQ(simpen(body, KI_simplify_geometry, &count), KI_no_errors);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(entities_of(body, KI_class_face), std::vector<int>{face});
    EXPECT_TRUE(surface_of(body, face)->IsKind(STANDARD_TYPE(Geom_Plane)));
    EXPECT_EQ(attribute_values(face), std::vector<int>{7});
    EXPECT_EQ(entities_of(body, KI_class_edge), edges);
    EXPECT_TRUE(pk_layer::shape_valid(completed(body)->shape, KI_body_sheet));
}

TEST_F(PkSimplifyTest, SimplifyingAnAnalyticBodyCountsNothingAndChangesNothing) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const auto before = completed(body);
    int count = -1;
    EXPECT_EQ(simpen(body, KI_simplify_geometry, &count), KI_no_errors);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(completed(body), before);
}

// --- SPLTEN ---------------------------------------------------------------------------

TEST_F(PkSimplifyTest, SplittingACylinderSplitsItsSideAndCopiesItsAttributes) {
    const int body = body_from(BRepPrimAPI_MakeCylinder(5, 10).Shape(), KI_body_solid);
    const int definition = define_entity_id();
    int side = 0;
    for (int face : entities_of(body, KI_class_face))
        if (surface_of(body, face)->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) side = face;
    ASSERT_NE(side, 0);
    put_entity_id(side, definition, 42);
    const std::vector<int> before = entities_of(body, KI_class_face);
    ASSERT_EQ(before.size(), 3u);

    EXPECT_EQ(splten(body, 1), KI_no_errors);
    const std::vector<int> after = entities_of(body, KI_class_face);
    ASSERT_EQ(after.size(), 4u);
    int sides = 0;
    for (int face : after) {
        if (GeomAdaptor_Surface(surface_of(body, face)).GetType() != GeomAbs_Cylinder) continue;
        ++sides;
        EXPECT_EQ(attribute_values(face), std::vector<int>{42}) << face;
    }
    EXPECT_EQ(sides, 2);
    EXPECT_NE(std::find(after.begin(), after.end(), side), after.end());  // the first piece keeps the tag
    EXPECT_TRUE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid));
}

TEST_F(PkSimplifyTest, SplittingABodyWithNothingClosedChangesNothing) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const auto before = completed(body);
    EXPECT_EQ(splten(body, 1), KI_no_errors);
    EXPECT_EQ(completed(body), before);
}

TEST_F(PkSimplifyTest, RollingBackASplitRestoresTheBody) {
    const int body = body_from(BRepPrimAPI_MakeCylinder(5, 10).Shape(), KI_body_solid);
    const std::string before = body_digest(body);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    ASSERT_EQ(splten(body, 2), KI_no_errors);
    ASSERT_GT(class_counts(body)[KI_class_face], 3);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(body), before);
}

// --- Bad input ------------------------------------------------------------------------

TEST_F(PkSimplifyTest, TheCallsRefuseBadInputAndChangeNothing) {
    const int body = body_from(BRepPrimAPI_MakeCylinder(5, 10).Shape(), KI_body_solid);
    const int face = entities_of(body, KI_class_face).front();
    const int wire = body_from(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(), KI_body_wire);
    const std::string before = body_digest(body);
    int count = -1;
    struct Case {
        const char* what;
        int code;
        int expected;
    };
    const std::vector<Case> cases = {
        {"MERGEN of a dead tag", mergen(999999), KI_bad_tag},
        {"MERGEN of a face", mergen(face), KI_wrong_class},
        {"MERGEN of a wire body", mergen(wire), KI_wrong_class},
        {"SIMPEN with an unknown option", simpen(body, 1, &count), KI_bad_token},
        {"SIMPEN of a face", simpen(face, KI_simplify_geometry, &count), KI_wrong_class},
        {"SPLTEN at no point", splten(body, 0), KI_bad_value},
        {"SPLTEN at too many points", splten(body, 17), KI_bad_value},
        {"SPLTEN of a dead tag", splten(999999, 1), KI_bad_tag},
    };
    for (const Case& c : cases) EXPECT_EQ(c.code, c.expected) << c.what;
    EXPECT_EQ(count, -1);
    int ifail = -1;
    MERGEN(nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    SIMPEN(&body, nullptr, &count, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    SPLTEN(&body, nullptr, &ifail);
    EXPECT_EQ(ifail, KI_null_argument);
    EXPECT_EQ(body_digest(body), before);
}

TEST_F(PkSimplifyTest, ABodyWithoutGeometryIsRefusedAsItIs) {
    const std::vector<int> tags = pk_crtoby_test::make_unit_box();  // topology only
    ASSERT_FALSE(tags.empty());
    const int body = tags.front();
    const std::string before = body_digest(body);
    int count = -1;
    EXPECT_EQ(mergen(body), KI_geometry_missing);
    EXPECT_EQ(simpen(body, KI_simplify_geometry, &count), KI_geometry_missing);
    EXPECT_EQ(splten(body, 1), KI_geometry_missing);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(body_digest(body), before);
}

}  // namespace
