// The body check's tests of faces against each other and of the senses of
// shells: a face on a surface that cuts itself (13805), a face whose
// boundary crosses itself (13804), two shells that cross (13816 on the face
// pairs, 13834 on the shells), a face turned the wrong way in its shell
// (13826 on the face) and a void whose faces point out of it (13828 on its
// shell), each found with its code; PK_SHELL_ask_oriented_faces tells the
// faces turned the wrong way; the shell repair turns such a void round;
// sound primitives stay sound.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace {

using CheckSensesTest = PkTest;

bool senses_has(const std::vector<pk_test::CheckFault>& faults, int token, int entity = 0) {
    for (const pk_test::CheckFault& f : faults)
        if (f.token == token &&
            (entity == 0 || std::find(f.entities.begin(), f.entities.end(), entity) != f.entities.end()))
            return true;
    return false;
}

int senses_import(const TopoDS_Shape& shape, int type) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, type, nullptr, &body), KI_no_errors);
    return body;
}

// The tag of a sub-shape of an imported body.
int senses_tag(int body, const TopoDS_Shape& shape) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    if (!completed || !completed->tag_of.IsBound(shape)) return 0;
    return completed->tag_of.Find(shape);
}

// The faces of a body's shells and PK_SHELL_ask_oriented_faces' answer for
// each, shell after shell.
struct SensesOrients {
    std::vector<int> shells;
    std::vector<std::vector<int>> faces, orients;
};

SensesOrients senses_orients(int body) {
    SensesOrients out;
    int n_shells = 0;
    int* shells = nullptr;
    EXPECT_EQ(PK_BODY_ask_shells(body, &n_shells, &shells), KI_no_errors);
    for (int s = 0; s < n_shells; ++s) {
        int n = 0;
        int* faces = nullptr;
        PK_LOGICAL_t* orients = nullptr;
        EXPECT_EQ(PK_SHELL_ask_oriented_faces(shells[s], &n, &faces, &orients), KI_no_errors);
        out.shells.push_back(shells[s]);
        out.faces.emplace_back(faces, faces + n);
        out.orients.emplace_back(orients, orients + n);
        PK_MEMORY_free(faces);
        PK_MEMORY_free(orients);
    }
    PK_MEMORY_free(shells);
    return out;
}

// The shell of a box with its faces as they lie in it, face k reversed when
// k is turn (-1: none), or every face reversed with all.
TopoDS_Shell senses_box_shell(const gp_Pnt& from, double size, int turn, bool all = false) {
    const TopoDS_Solid box = BRepPrimAPI_MakeBox(from, size, size, size).Solid();
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int k = 0;
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next(), ++k)
        builder.Add(shell, (all || k == turn) ? f.Current().Reversed() : f.Current());
    shell.Closed(true);
    return shell;
}

TopoDS_Solid senses_solid(const std::vector<TopoDS_Shell>& shells) {
    BRep_Builder builder;
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    for (const TopoDS_Shell& shell : shells) builder.Add(solid, shell);
    return solid;
}

// A B-spline face through the nodal cubic x = t^2 - 1, z = t^3 - t
// (t from -1.5 to 1.5), drawn 2 mm along y: the curve crosses itself at
// t = -1 and 1, so the surface cuts itself along the line x = z = 0.
TopoDS_Face senses_self_cutting_face() {
    const int n = 31;
    TColgp_Array2OfPnt points(1, n, 1, 3);
    for (int i = 1; i <= n; ++i) {
        const double t = -1.5 + 3.0 * (i - 1) / (n - 1);
        for (int j = 1; j <= 3; ++j) points(i, j) = gp_Pnt(10.0 * (t * t - 1.0), 1.0 * (j - 1), 10.0 * (t * t * t - t));
    }
    const Handle(Geom_BSplineSurface) surface = GeomAPI_PointsToBSplineSurface(points).Surface();
    return BRepBuilderAPI_MakeFace(surface, 1e-6).Face();
}

TEST_F(CheckSensesTest, AFaceOnASurfaceThatCutsItselfIsFoundOnIt) {
    const TopoDS_Face face = senses_self_cutting_face();
    const int body = senses_import(face, KI_body_sheet);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_TRUE(senses_has(faults, KI_fault_geom_self_int, senses_tag(body, face))) << pk_test::fault_listing(faults);
}

TEST_F(CheckSensesTest, AFaceWhoseBoundaryCrossesItselfIsFoundOnIt) {
    // A bow tie: its second and fourth sides cross at (5, 5, 0).
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), true);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(), polygon.Wire(), true).Face();
    const int body = senses_import(face, KI_body_sheet);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_TRUE(senses_has(faults, KI_fault_face_self_int, senses_tag(body, face))) << pk_test::fault_listing(faults);
}

TEST_F(CheckSensesTest, TwoShellsThatCrossAreFoundOnTheirFacesAndShells) {
    const TopoDS_Shell first = senses_box_shell(gp_Pnt(0, 0, 0), 10.0, -1);
    const TopoDS_Shell second = senses_box_shell(gp_Pnt(5, 5, 5), 10.0, -1);
    const int body = senses_import(senses_solid({first, second}), KI_body_solid);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    ASSERT_TRUE(senses_has(faults, KI_fault_face_face)) << pk_test::fault_listing(faults);
    // Each face pair: one face of each shell.
    const int first_shell = senses_tag(body, first), second_shell = senses_tag(body, second);
    std::vector<int> first_faces, second_faces;
    for (TopoDS_Iterator f(first); f.More(); f.Next()) first_faces.push_back(senses_tag(body, f.Value()));
    for (TopoDS_Iterator f(second); f.More(); f.Next()) second_faces.push_back(senses_tag(body, f.Value()));
    for (const pk_test::CheckFault& f : faults) {
        if (f.token != KI_fault_face_face) continue;
        ASSERT_EQ(f.entities.size(), 2u);
        auto in = [](const std::vector<int>& set, int tag) { return std::find(set.begin(), set.end(), tag) != set.end(); };
        EXPECT_TRUE((in(first_faces, f.entities[0]) && in(second_faces, f.entities[1])) ||
                    (in(second_faces, f.entities[0]) && in(first_faces, f.entities[1])))
            << pk_test::fault_listing(faults);
    }
    EXPECT_TRUE(senses_has(faults, KI_fault_shells_cross, first_shell) ||
                senses_has(faults, KI_fault_shells_cross, second_shell))
        << pk_test::fault_listing(faults);

    // PK_BODY_check gives the two faces of a face pair as its two entities.
    PK_BODY_check_o_t options{};
    options.o_t_version = 5;
    int n = 0;
    PK_check_fault_t* records = nullptr;
    ASSERT_EQ(PK_BODY_check(body, &options, &n, &records), KI_no_errors);
    bool pair = false;
    for (int i = 0; i < n; ++i)
        pair = pair || (records[i].state == KI_fault_face_face && records[i].entity_1 != 0 && records[i].entity_2 != 0);
    EXPECT_TRUE(pair);
    PK_MEMORY_free(records);
}

TEST_F(CheckSensesTest, AFaceTurnedTheWrongWayInItsShellIsFoundAndAskedForAsSo) {
    const TopoDS_Shell shell = senses_box_shell(gp_Pnt(0, 0, 0), 10.0, 2);
    const int body = senses_import(senses_solid({shell}), KI_body_solid);
    TopoDS_Iterator f(shell);
    for (int k = 0; k < 2; ++k) f.Next();
    const int turned = senses_tag(body, f.Value());
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_TRUE(senses_has(faults, KI_fault_bad_loops, turned)) << pk_test::fault_listing(faults);
    EXPECT_FALSE(senses_has(faults, KI_fault_inside_out)) << pk_test::fault_listing(faults);

    const SensesOrients o = senses_orients(body);
    ASSERT_EQ(o.shells.size(), 1u);
    ASSERT_EQ(o.faces[0].size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(o.orients[0][i], o.faces[0][i] == turned ? 0 : 1) << i;
}

TEST_F(CheckSensesTest, AVoidWhoseFacesPointOutOfItIsFoundOnItsShell) {
    const TopoDS_Shell outer = senses_box_shell(gp_Pnt(0, 0, 0), 10.0, -1);
    const TopoDS_Shell wrong_void = senses_box_shell(gp_Pnt(3, 3, 3), 4.0, -1);
    const int body = senses_import(senses_solid({outer, wrong_void}), KI_body_solid);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    ASSERT_EQ(faults.size(), 1u) << pk_test::fault_listing(faults);
    EXPECT_TRUE(senses_has(faults, KI_fault_bad_shells, senses_tag(body, wrong_void))) << pk_test::fault_listing(faults);

    // Every face of the void is turned the wrong way, none of the outer box.
    const SensesOrients o = senses_orients(body);
    ASSERT_EQ(o.shells.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        const int expected = o.shells[s] == senses_tag(body, wrong_void) ? 0 : 1;
        for (int orient : o.orients[s]) EXPECT_EQ(orient, expected) << s;
    }

    // The shell repair turns the void round: the solid the shells hold.
    PK_BODY_repair_shells_o_t options{};
    options.o_t_version = 1;
    PK_TOPOL_track_r_t tracking{};
    int status = 0;
    ASSERT_EQ(PK_BODY_repair_shells(body, &options, &status, &tracking), KI_no_errors);
    PK_TOPOL_track_r_f(&tracking);
    EXPECT_EQ(status, KI_repair_shells_ok);
    EXPECT_NEAR(pk_test::volume_of(body) * 1e9, 936.0, 0.005 * 936.0);
    EXPECT_TRUE(pk_test::listed_faults(body, &ifail).empty());
}

TEST_F(CheckSensesTest, AVoidWhoseFacesPointIntoItIsSound) {
    const TopoDS_Shell outer = senses_box_shell(gp_Pnt(0, 0, 0), 10.0, -1);
    const TopoDS_Shell right_void = senses_box_shell(gp_Pnt(3, 3, 3), 4.0, -1, /*all=*/true);
    const int body = senses_import(senses_solid({outer, right_void}), KI_body_solid);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_TRUE(faults.empty()) << pk_test::fault_listing(faults);
    const SensesOrients o = senses_orients(body);
    for (const std::vector<int>& orients : o.orients)
        for (int orient : orients) EXPECT_EQ(orient, 1);
}

TEST_F(CheckSensesTest, SoundPrimitivesHaveNoFaultAndEveryFaceTurnedRight) {
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"box", BRepPrimAPI_MakeBox(10, 20, 30).Shape()},
        {"cylinder", BRepPrimAPI_MakeCylinder(5, 20).Shape()},
        {"cone", BRepPrimAPI_MakeCone(5, 2, 10).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(7).Shape()},
        {"torus", BRepPrimAPI_MakeTorus(10, 3).Shape()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = senses_import(c.shape, KI_body_solid);
        int ifail = -1;
        const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        EXPECT_TRUE(faults.empty()) << pk_test::fault_listing(faults);
        for (const std::vector<int>& orients : senses_orients(body).orients)
            for (int orient : orients) EXPECT_EQ(orient, 1);
    }
}

// A prism on a polygon of 998 sides, 1000 faces: its faces tested against
// each other take longer than the bound of a tenth of a 20 s budget. The
// check stopped by the bound is the fault 13829 on the body, not a body found
// sound.
TEST_F(CheckSensesTest, FacesTestedPastTheirBoundAreAFaultNotASoundBody) {
    BRepBuilderAPI_MakePolygon polygon;
    const int sides = 998;
    for (int i = 0; i < sides; ++i)
        polygon.Add(gp_Pnt(50.0 * std::cos(2.0 * M_PI * i / sides), 50.0 * std::sin(2.0 * M_PI * i / sides), 0.0));
    polygon.Close();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
    const int body = senses_import(BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 20)).Shape(), KI_body_solid);
    pk_layer_set_time_budget(20.0);
    int ifail = -1;
    const std::vector<pk_test::CheckFault> faults = pk_test::listed_faults(body, &ifail);
    if (ifail == KI_no_errors) {
        EXPECT_TRUE(senses_has(faults, KI_fault_face_check_failed, body)) << pk_test::fault_listing(faults);
    } else {
        EXPECT_EQ(ifail, KI_over_time_budget);
    }
}

}  // namespace
