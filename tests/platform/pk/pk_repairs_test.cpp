// Repairs of edges, faces and shells: a vertex off its edge's curve gets a
// tolerance that reaches it (within the limit given, else nothing changes),
// a loop that crosses itself stays a fault (141), a face turned against its
// neighbours is turned back (with the status of the shell repair), bad
// input, tracking and roll-back.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pk_rework_test_support.h"

using namespace pk_test;

namespace {

// Damages Open CASCADE shapes in known ways, makes bodies of them and checks what the edge, face
// and shell repairs do. Shapes and their tolerances are in millimetres, while the tolerance in the
// options is in metres. body_from turns a shape into a body tag, entities_of and tag_in find the
// tags inside it, and completed gives its present shape. That nothing changed is shown by an equal
// body_digest or, more strictly, by completed giving the same version. Tracking that a repair
// filled must be released through PK_TOPOL_track_r_f. The last test asks the check for degenerate
// loops directly.
class PkRepairsTest : public PkTest {};

PK_EDGE_repair_o_t edge_options() {
    PK_EDGE_repair_o_t options{};
    // The repair looks at the version: the same options with 2 are answered with KI_bad_option.
    options.o_t_version = 3;
    options.same_parameter = 1;
    // In metres, so 0.01 mm: well above the gap of 0.0028 mm that the tests make.
    options.max_tolerance = 1e-5;
    options.rebuild_pcurves = 0;
    options.fix_vertices = 1;
    return options;
}

PK_FACE_repair_o_t face_options() {
    PK_FACE_repair_o_t options{};
    // The braces zero the structure first, so a field not set here is 0. Version 7 is refused in
    // the bad input test.
    options.o_t_version = 1;
    options.fix_loops = 1;
    options.fix_self_intersection = 1;
    return options;
}

PK_BODY_repair_shells_o_t shell_options() {
    PK_BODY_repair_shells_o_t options{};
    options.o_t_version = 1;
    // This field and the next take tokens of a fixed set; a value outside it gives KI_bad_token,
    // unlike a wrong version, which gives KI_bad_option.
    options.body_kind = KI_repair_keep_type;
    options.repair = KI_repair_orient_shells;
    return options;
}

// A 10 x 20 x 30 mm box whose vertex at the origin lies `off` millimetres
// off the three edges that meet there; the tag of one of those edges.
struct BrokenBox {
    int body = 0;
    int edge = 0;
    int vertex = 0;
};
BrokenBox box_with_vertex_off(double off, double vertex_tolerance = 1e-7) {
    // The copy has geometry of its own (true) and no mesh (false). That matters because the vertex
    // is edited in place below.
    BRepBuilderAPI_Copy copier(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), true, false);
    const TopoDS_Shape box = copier.Shape();
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(box, TopAbs_VERTEX, vertices);
    TopoDS_Vertex corner;
    // The corner is found by its position, so nothing depends on the order in which the map lists
    // the vertices.
    for (int i = 1; i <= vertices.Extent(); ++i)
        if (BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))).Distance(gp_Pnt(0, 0, 0)) < 1e-9)
            corner = TopoDS::Vertex(vertices(i));
    // Only the vertex moves; the curves still end at the origin. The gap is therefore off times
    // the square root of 2: 0.0028 mm for 0.002. The default tolerance of 1e-7 does not cover it,
    // one of 0.005 does. The three edges share this vertex, so one update puts all of them out.
    BRep_Builder().UpdateVertex(corner, gp_Pnt(-off, -off, 0), vertex_tolerance);
    TopTools_IndexedDataMapOfShapeListOfShape edges_of;
    TopExp::MapShapesAndAncestors(box, TopAbs_VERTEX, TopAbs_EDGE, edges_of);
    BrokenBox made;
    made.body = body_from(box, KI_body_solid);
    // Any of the three edges will do, since each ends at the moved vertex.
    made.edge = tag_in(made.body, edges_of.FindFromKey(corner).First());
    made.vertex = tag_in(made.body, corner);
    return made;
}

// The tolerance in millimetres of a vertex or an edge, or -1 when the body has no shape or the tag
// is not in it. A tag of another kind must not be passed: whatever is not a vertex is cast to an
// edge.
double tolerance_of(int body, int tag) {
    auto shape = completed(body);
    const TopoDS_Shape* found = shape ? shape->find(tag) : nullptr;
    if (!found) return -1;
    if (found->ShapeType() == TopAbs_VERTEX) return BRep_Tool::Tolerance(TopoDS::Vertex(*found));
    return BRep_Tool::Tolerance(TopoDS::Edge(*found));
}

// --- PK_EDGE_repair ------------------------------------------------------------------------

TEST_F(PkRepairsTest, EdgeRepairGivesAVertexOffItsCurveATolerancThatReachesIt) {
    const BrokenBox box = box_with_vertex_off(0.002);  // 2.8 micrometres off
    ASSERT_NE(box.edge, 0);
    // The starting point matters: the vertex must not reach the curve yet, or the repair would
    // have nothing to do.
    ASSERT_LT(tolerance_of(box.body, box.vertex), 1e-3);
    const auto faces_before = entities_of(box.body, KI_class_face);
    const PK_EDGE_repair_o_t options = edge_options();
    PK_TOPOL_track_r_t tracking{};
    EXPECT_EQ(PK_EDGE_repair(1, &box.edge, &options, &tracking), KI_no_errors);
    // The tolerance has to span the whole gap of 0.00283 mm; the 1e-9 only allows for rounding.
    EXPECT_GE(tolerance_of(box.body, box.vertex), 0.002 * std::sqrt(2.0) - 1e-9);
    EXPECT_EQ(tracking.n_track_records, 0);  // nothing replaced
    // Tracking without records is released in the same way as one with records.
    EXPECT_EQ(PK_TOPOL_track_r_f(&tracking), KI_no_errors);
    EXPECT_EQ(entities_of(box.body, KI_class_face), faces_before);
}

TEST_F(PkRepairsTest, EdgeRepairBeyondTheLargestToleranceChangesNothing) {
    const BrokenBox box = box_with_vertex_off(0.002);
    const std::string before = body_digest(box.body);
    const auto shape_before = completed(box.body);
    PK_EDGE_repair_o_t options = edge_options();
    // In millimetres this is 0.0001 against a gap of 0.0028, so the vertex would need a tolerance
    // 28 times the limit.
    options.max_tolerance = 1e-7;  // 0.1 micrometre: less than the gap
    PK_TOPOL_track_r_t tracking{};
    EXPECT_EQ(PK_EDGE_repair(1, &box.edge, &options, &tracking), KI_repair_failed);
    EXPECT_EQ(tracking.n_track_records, 0);
    EXPECT_EQ(body_digest(box.body), before);
    EXPECT_EQ(completed(box.body), shape_before);  // the same version, the shared shape untouched
    EXPECT_LT(tolerance_of(box.body, box.vertex), 1e-3);
}

// The limit bounds what the repair may give, not what the vertex brings along: 0.005 mm already
// covers the gap of 0.0028 mm, so the call succeeds although the limit is only 0.0001 mm. The
// tolerance is neither raised nor cut down.
TEST_F(PkRepairsTest, EdgeRepairAcceptsAToleranceTheVertexHadAlready) {
    const BrokenBox box = box_with_vertex_off(0.002, 0.005);  // tolerant already, beyond the limit
    PK_EDGE_repair_o_t options = edge_options();
    options.max_tolerance = 1e-7;
    PK_TOPOL_track_r_t tracking{};
    EXPECT_EQ(PK_EDGE_repair(1, &box.edge, &options, &tracking), KI_no_errors);
    EXPECT_DOUBLE_EQ(tolerance_of(box.body, box.vertex), 0.005);
}

TEST_F(PkRepairsTest, EdgeRepairOfASoundEdgeLeavesTheBodyAsItWas) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const auto before = completed(body);
    const int edge = entities_of(body, KI_class_edge).front();
    const PK_EDGE_repair_o_t options = edge_options();
    PK_TOPOL_track_r_t tracking{};
    EXPECT_EQ(PK_EDGE_repair(1, &edge, &options, &tracking), KI_no_errors);
    // Success alone would not show this: the body must still hold the very same version, so a
    // repair with nothing to do makes no new one.
    EXPECT_EQ(completed(body), before);
}

TEST_F(PkRepairsTest, EdgeRepairMakingTheCurvesOnFacesAnewKeepsTheBodyValid) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const std::vector<int> edges = entities_of(body, KI_class_edge);
    PK_EDGE_repair_o_t options = edge_options();
    // The (u, v) curves belong to the edges, so making them anew replaces no entity: the tags
    // stay, in the same order, and nothing is tracked. All edges of the box go in one call.
    options.rebuild_pcurves = 1;
    PK_TOPOL_track_r_t tracking{};
    ASSERT_EQ(PK_EDGE_repair(static_cast<int>(edges.size()), edges.data(), &options, &tracking), KI_no_errors);
    EXPECT_EQ(tracking.n_track_records, 0);
    EXPECT_EQ(entities_of(body, KI_class_edge), edges);
    EXPECT_TRUE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid));
}

TEST_F(PkRepairsTest, RollingBackAnEdgeRepairRestoresTheBody) {
    const BrokenBox box = box_with_vertex_off(0.002);
    const std::string before = body_digest(box.body);
    const double tolerance_before = tolerance_of(box.body, box.vertex);
    int mark = 0;
    // The mark must be set after the damaged body is made and before the repair, because rolblm
    // goes back to it.
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const PK_EDGE_repair_o_t options = edge_options();
    PK_TOPOL_track_r_t tracking{};
    ASSERT_EQ(PK_EDGE_repair(1, &box.edge, &options, &tracking), KI_no_errors);
    // Without a real change here the roll-back would have nothing to undo and the checks after it
    // would prove nothing.
    ASSERT_GT(tolerance_of(box.body, box.vertex), tolerance_before);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(box.body), before);
    EXPECT_DOUBLE_EQ(tolerance_of(box.body, box.vertex), tolerance_before);
}

TEST_F(PkRepairsTest, EdgeRepairRefusesBadInput) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const int other = body_from(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), KI_body_solid);
    const int edge = entities_of(body, KI_class_edge).front();
    const int face = entities_of(body, KI_class_face).front();
    const int other_edge = entities_of(other, KI_class_edge).front();
    const std::string before = body_digest(body);
    PK_EDGE_repair_o_t good = edge_options();
    // Each variant differs from the good options in one field, so the code can be laid to that
    // field.
    PK_EDGE_repair_o_t old_version = good;
    old_version.o_t_version = 2;
    PK_EDGE_repair_o_t nan_tolerance = good;
    nan_tolerance.max_tolerance = std::numeric_limits<double>::quiet_NaN();
    PK_EDGE_repair_o_t negative = good;
    negative.max_tolerance = -1e-5;
    struct Case {
        const char* what;
        std::vector<int> edges;
        const PK_EDGE_repair_o_t* options;
        int code;
    };
    const std::vector<Case> cases = {
        {"no options", {edge}, nullptr, KI_null_argument},
        {"no edges", {}, &good, KI_bad_value},
        {"unknown version", {edge}, &old_version, KI_bad_option},
        {"tolerance not a number", {edge}, &nan_tolerance, KI_bad_value},
        {"negative tolerance", {edge}, &negative, KI_bad_value},
        {"dead tag", {999999}, &good, KI_bad_tag},
        {"a face", {face}, &good, KI_wrong_class},
        {"an edge twice", {edge, edge}, &good, KI_bad_value},
        {"edges of two bodies", {edge, other_edge}, &good, KI_bad_value},
    };
    for (const Case& c : cases) {
        PK_TOPOL_track_r_t tracking{};
        EXPECT_EQ(PK_EDGE_repair(static_cast<int>(c.edges.size()), c.edges.data(), c.options, &tracking), c.code)
            << c.what;
        EXPECT_EQ(tracking.n_track_records, 0) << c.what;
    }
    EXPECT_EQ(PK_EDGE_repair(1, &edge, &good, nullptr), KI_null_argument);
    // A single comparison after all the refusals is enough: had one of them altered the body, the
    // digest would differ.
    EXPECT_EQ(body_digest(body), before);
}

// --- PK_FACE_repair ------------------------------------------------------------------------

TEST_F(PkRepairsTest, FaceRepairReportsALoopThatStillCrossesItself) {
    // A bow tie: the first and third sides cross in the middle.
    const TopoDS_Face bow_tie = polygon_face({gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0)});
    // The sides run (0, 0) to (10, 10), (10, 10) to (10, 0), (10, 0) to (0, 10) and back, so the
    // first and third meet at (5, 5).
    const int body = body_from(bow_tie, KI_body_sheet);
    const int face = entities_of(body, KI_class_face).front();
    const std::string before = body_digest(body);
    const PK_FACE_repair_o_t options = face_options();
    PK_TOPOL_track_r_t tracking{};
    // The loop cannot be mended by this repair, so the call reports the crossing and drops
    // whatever it tried: no tracking and an equal digest.
    EXPECT_EQ(PK_FACE_repair(face, &options, &tracking), KI_face_self_intersects);
    EXPECT_EQ(tracking.n_track_records, 0);
    EXPECT_EQ(body_digest(body), before);
}

// A 10 mm square face whose loop does not close: its last side ends at a
// vertex of its own, half a micrometre from the first side's start.
TopoDS_Face square_with_a_gap() {
    const gp_Pnt corners[5] = {gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0),
                               gp_Pnt(0, 0.0005, 0)};
    BRep_Builder builder;
    TopoDS_Vertex vertices[5];
    // The tolerances of 1e-7 mm are far smaller than the gap of 0.0005 mm, so the first and fifth
    // vertices do not count as one point.
    for (int i = 0; i < 5; ++i) builder.MakeVertex(vertices[i], corners[i], 1e-7);
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    // Four edges over five vertices: the last runs from vertex 3 to vertex 4, not back to vertex
    // 0, which leaves the loop open.
    for (int i = 0; i < 4; ++i)
        builder.Add(wire, BRepBuilderAPI_MakeEdge(vertices[i], vertices[i + 1]).Edge());
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp_Pln()), 1e-7);
    builder.Add(face, wire);
    return face;
}

TEST_F(PkRepairsTest, FaceRepairClosesAGapAndTracksTheVertexItDeleted) {
    const int body = body_from(square_with_a_gap(), KI_body_sheet);
    const int face = entities_of(body, KI_class_face).front();
    const std::vector<int> edges = entities_of(body, KI_class_edge);
    const std::vector<int> vertices = entities_of(body, KI_class_vertex);
    ASSERT_EQ(vertices.size(), 5u);
    const PK_FACE_repair_o_t options = face_options();
    PK_TOPOL_track_r_t tracking{};
    ASSERT_EQ(PK_FACE_repair(face, &options, &tracking), KI_no_errors);
    EXPECT_EQ(entities_of(body, KI_class_face), std::vector<int>{face});
    // The two vertices at the gap become one, so five turn into four and one tag dies. That death
    // is the single record expected below.
    EXPECT_EQ(entities_of(body, KI_class_vertex).size(), 4u);
    EXPECT_EQ(entities_of(body, KI_class_edge), edges);  // the edges keep their tags
    ASSERT_EQ(tracking.n_track_records, 1);
    EXPECT_EQ(tracking.track_records[0].track, KI_track_delete);
    // Either of the two vertices at the gap may be the one that goes, so the test asks only that
    // it was among the five.
    EXPECT_NE(std::find(vertices.begin(), vertices.end(), tracking.track_records[0].original), vertices.end());
    // A deletion has no successor, hence 0 for the product.
    EXPECT_EQ(tracking.track_records[0].product, 0);
    // The records sit in a block owned by the layer until they are released. Releasing also clears
    // the count and the pointer, so the structure does not keep pointing at freed memory.
    EXPECT_EQ(pk_layer_live_blocks(), 1);
    EXPECT_EQ(PK_TOPOL_track_r_f(&tracking), KI_no_errors);
    EXPECT_EQ(tracking.n_track_records, 0);
    EXPECT_EQ(tracking.track_records, nullptr);
    EXPECT_TRUE(pk_layer::shape_valid(completed(body)->shape, KI_body_sheet));
}

TEST_F(PkRepairsTest, FaceRepairOfASoundFaceSucceedsAndKeepsIt) {
    const int body = body_from(polygon_face({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)}),
                               KI_body_sheet);
    const int face = entities_of(body, KI_class_face).front();
    const PK_FACE_repair_o_t options = face_options();
    PK_TOPOL_track_r_t tracking{};
    EXPECT_EQ(PK_FACE_repair(face, &options, &tracking), KI_no_errors);
    EXPECT_EQ(PK_TOPOL_track_r_f(&tracking), KI_no_errors);
    // The face keeps its tag, so a caller may go on using the one it passed in.
    EXPECT_EQ(entities_of(body, KI_class_face), std::vector<int>{face});
}

TEST_F(PkRepairsTest, FaceRepairRefusesBadInput) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const int face = entities_of(body, KI_class_face).front();
    const int edge = entities_of(body, KI_class_edge).front();
    const PK_FACE_repair_o_t good = face_options();
    PK_FACE_repair_o_t unknown = good;
    unknown.o_t_version = 7;
    PK_TOPOL_track_r_t tracking{};
    EXPECT_EQ(PK_FACE_repair(face, nullptr, &tracking), KI_null_argument);
    EXPECT_EQ(PK_FACE_repair(face, &good, nullptr), KI_null_argument);
    EXPECT_EQ(PK_FACE_repair(face, &unknown, &tracking), KI_bad_option);
    EXPECT_EQ(PK_FACE_repair(edge, &good, &tracking), KI_wrong_class);
    EXPECT_EQ(PK_FACE_repair(999999, &good, &tracking), KI_bad_tag);
    // A body is not taken as shorthand for its faces: the call wants the tag of one face.
    EXPECT_EQ(PK_FACE_repair(body, &good, &tracking), KI_wrong_class);
}

// --- PK_BODY_repair_shells -----------------------------------------------------------------

// A box whose shell holds its first face turned the wrong way, and, with
// missing, without its last face (an open shell no repair closes).
TopoDS_Shape box_with_bad_shell(bool missing) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(box, TopAbs_FACE, faces);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    // With missing, five of the six faces go in, which leaves a hole.
    const int last = missing ? faces.Extent() - 1 : faces.Extent();
    for (int i = 1; i <= last; ++i) {
        TopoDS_Shape face = faces(i);
        // IsSame leaves orientation out of account, so it finds the face itself, and the
        // explorer's copy carries the orientation the box gives it. The reversal below needs that
        // as its base: it must turn one face against neighbours that are right.
        for (TopExp_Explorer in_box(box, TopAbs_FACE); in_box.More(); in_box.Next())
            if (in_box.Current().IsSame(face)) face = in_box.Current();  // as the box orients it
        builder.Add(shell, i == 1 ? face.Reversed() : face);
    }
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

TEST_F(PkRepairsTest, ShellRepairTurnsAFaceBackAndKeepsTheFaces) {
    const int body = body_from(box_with_bad_shell(false), KI_body_solid);
    // Makes sure that the one turned face really spoils the solid before the repair is asked to
    // mend it.
    ASSERT_FALSE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid));
    const auto faces = entities_of(body, KI_class_face);
    const PK_BODY_repair_shells_o_t options = shell_options();
    int status = 0;
    PK_TOPOL_track_r_t tracking{};
    ASSERT_EQ(PK_BODY_repair_shells(body, &options, &status, &tracking), KI_no_errors);
    // Two answers must be read: the code says that the call ran, and the status says whether the
    // shell came out right.
    EXPECT_EQ(status, KI_repair_shells_ok);
    EXPECT_TRUE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid));
    auto after = entities_of(body, KI_class_face);
    // Only the set of faces is promised, not their order in the mended shell, so both lists are
    // sorted before they are compared.
    std::sort(after.begin(), after.end());
    auto sorted = faces;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(after, sorted);
    EXPECT_EQ(PK_TOPOL_track_r_f(&tracking), KI_no_errors);
}

TEST_F(PkRepairsTest, ShellRepairOfAValidBodyChangesNothing) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const auto before = completed(body);
    const PK_BODY_repair_shells_o_t options = shell_options();
    int status = 0;
    PK_TOPOL_track_r_t tracking{};
    ASSERT_EQ(PK_BODY_repair_shells(body, &options, &status, &tracking), KI_no_errors);
    EXPECT_EQ(status, KI_repair_shells_ok);
    // A valid body is reported as ok without a new version being made.
    EXPECT_EQ(completed(body), before);
}

TEST_F(PkRepairsTest, ShellRepairOfAnOpenSolidIsNotSuccessful) {
    const int body = body_from(box_with_bad_shell(true), KI_body_solid);
    const std::string before = body_digest(body);
    const PK_BODY_repair_shells_o_t options = shell_options();
    int status = 0;
    PK_TOPOL_track_r_t tracking{};
    // A shell that cannot be closed is no error of the call: the code is still KI_no_errors, and
    // the status carries the bad news.
    ASSERT_EQ(PK_BODY_repair_shells(body, &options, &status, &tracking), KI_no_errors);
    // Both outcomes are allowed, but they promise different things: after a failure the body must
    // be as it was, while a partial repair may have altered it. In neither case is it a valid
    // solid.
    EXPECT_TRUE(status == KI_repair_shells_failed || status == KI_repair_shells_partial) << status;
    if (status == KI_repair_shells_failed) {
        EXPECT_EQ(body_digest(body), before);
    }
    EXPECT_FALSE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid));
    EXPECT_EQ(PK_TOPOL_track_r_f(&tracking), KI_no_errors);
}

TEST_F(PkRepairsTest, RollingBackAShellRepairRestoresTheBody) {
    const int body = body_from(box_with_bad_shell(false), KI_body_solid);
    const std::string before = body_digest(body);
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const PK_BODY_repair_shells_o_t options = shell_options();
    int status = 0;
    PK_TOPOL_track_r_t tracking{};
    ASSERT_EQ(PK_BODY_repair_shells(body, &options, &status, &tracking), KI_no_errors);
    // The tracking is released before the roll-back; it is not needed to restore the body.
    ASSERT_EQ(PK_TOPOL_track_r_f(&tracking), KI_no_errors);
    // Proves that the repair altered the body, so that the equal digest after the roll-back means
    // something.
    ASSERT_NE(body_digest(body), before);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(body_digest(body), before);
    // Going back restores the damage as well: the face is turned the wrong way again.
    EXPECT_FALSE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid));
}

// A box of B-spline faces (on none of them, as on a plane, does Open
// CASCADE make an edge's (u, v) curve when asked) whose last edge has no
// (u, v) curve on either of its faces (faces after others in the shell);
// with collapsed, the edge's range is
// also one point, so that the shell fix cannot make the curves again.
TopoDS_Shape spline_box_without_pcurves(bool collapsed) {
    // The conversion turns the planes of the box into B-spline surfaces, which is what makes the
    // (u, v) curves matter here.
    const TopoDS_Shape box = BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeBox(10, 20, 30).Shape()).Shape();
    TopTools_IndexedDataMapOfShapeListOfShape faces_of;
    TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, faces_of);
    // Map indices start at 1, so the extent is also the index of the last edge.
    const int last = faces_of.Extent();
    const TopoDS_Edge edge = TopoDS::Edge(faces_of.FindKey(last));
    BRep_Builder builder;
    // A null curve takes the edge's curve on that face away. The tolerance is passed back as it
    // was, so nothing else about the edge changes.
    for (const TopoDS_Shape& face : faces_of.FindFromIndex(last))
        builder.UpdateEdge(edge, Handle(Geom2d_Curve)(), TopoDS::Face(face), BRep_Tool::Tolerance(edge));
    if (collapsed) {
        double first = 0, last = 0;
        BRep_Tool::Range(edge, first, last);
        // The range now starts and ends at the same parameter, so it has no length over which a
        // curve could be made.
        builder.Range(edge, first, first);
    }
    const TopExp_Explorer solids(box, TopAbs_SOLID);
    return solids.Current();
}

// The shell repair of a solid whose shell has an edge without (u, v) curves
// on its faces. Where the shell fix cannot make them again, the shell is
// kept as it is without asking Open CASCADE's solid classifier (which
// throws on such a face and leaks what it made; the test program runs
// under LeakSanitizer). Either way the fix reports no change: the repair
// fails and leaves the body as it was.
TEST_F(PkRepairsTest, ShellRepairOfAnEdgeWithoutCurvesOnItsFaces) {
    struct Case {
        const char* name;
        bool collapsed;
        int status;
    };
    const Case cases[] = {
        {"the shell fix makes the curves", false, KI_repair_shells_failed},
        {"the edge's range is one point", true, KI_repair_shells_failed},
    };
    for (const Case& c : cases) {
        const int body = body_from(spline_box_without_pcurves(c.collapsed), KI_body_solid);
        // Both variants must start out invalid; otherwise a failed repair would say nothing.
        ASSERT_FALSE(pk_layer::shape_valid(completed(body)->shape, KI_body_solid)) << c.name;
        const std::string before = body_digest(body);
        const std::size_t faces = entities_of(body, KI_class_face).size();
        const PK_BODY_repair_shells_o_t options = shell_options();
        int status = 0;
        PK_TOPOL_track_r_t tracking{};
        ASSERT_EQ(PK_BODY_repair_shells(body, &options, &status, &tracking), KI_no_errors) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(entities_of(body, KI_class_face).size(), faces) << c.name;
        if (status == KI_repair_shells_failed) {
            EXPECT_EQ(body_digest(body), before) << c.name;
        }
        // Ties the two answers together in both directions: the body is valid exactly when the
        // status says so.
        EXPECT_EQ(pk_layer::shape_valid(completed(body)->shape, KI_body_solid), status == KI_repair_shells_ok)
            << c.name;
        EXPECT_EQ(PK_TOPOL_track_r_f(&tracking), KI_no_errors) << c.name;
    }
}

TEST_F(PkRepairsTest, ShellRepairRefusesBadInput) {
    const int body = body_from(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const int face = entities_of(body, KI_class_face).front();
    const PK_BODY_repair_shells_o_t good = shell_options();
    // Three copies, each with one field spoilt, so that the code shows which check answered.
    PK_BODY_repair_shells_o_t bad_version = good, bad_kind = good, bad_repair = good;
    bad_version.o_t_version = 2;
    bad_kind.body_kind = 1;
    bad_repair.repair = 24591;
    // Preloaded with a value that the calls below must leave alone.
    int status = -1;
    PK_TOPOL_track_r_t tracking{};
    EXPECT_EQ(PK_BODY_repair_shells(body, nullptr, &status, &tracking), KI_null_argument);
    EXPECT_EQ(PK_BODY_repair_shells(body, &good, nullptr, &tracking), KI_null_argument);
    EXPECT_EQ(PK_BODY_repair_shells(body, &bad_version, &status, &tracking), KI_bad_option);
    EXPECT_EQ(PK_BODY_repair_shells(body, &bad_kind, &status, &tracking), KI_bad_token);
    EXPECT_EQ(PK_BODY_repair_shells(body, &bad_repair, &status, &tracking), KI_bad_token);
    EXPECT_EQ(PK_BODY_repair_shells(face, &good, &status, &tracking), KI_wrong_class);
    EXPECT_EQ(PK_BODY_repair_shells(999999, &good, &status, &tracking), KI_bad_tag);
    EXPECT_EQ(status, -1);  // written only on success
}

// --- PK_TOPOL_track_r_f --------------------------------------------------------------------

TEST_F(PkRepairsTest, FreeingATrackingRefusesWhatTheLayerDidNotHandOut) {
    EXPECT_EQ(PK_TOPOL_track_r_f(nullptr), KI_null_argument);
    // A record on the test's own stack: the layer must know the block by its address, since the
    // count and the pointer look quite ordinary. On refusal the structure is left as it is.
    PK_TOPOL_track_record_t mine{};
    PK_TOPOL_track_r_t foreign{1, &mine};
    EXPECT_EQ(PK_TOPOL_track_r_f(&foreign), KI_unknown_block);
    EXPECT_EQ(foreign.n_track_records, 1);
    // No records and a null pointer count as released already, so a caller may free the tracking
    // of a repair that changed nothing.
    PK_TOPOL_track_r_t empty{};
    EXPECT_EQ(PK_TOPOL_track_r_f(&empty), KI_no_errors);
}

}  // namespace

namespace {

// A planar face over the given wires (edges from the points of each wire).
TopoDS_Face face_of_wires(const std::vector<std::vector<TopoDS_Edge>>& loops) {
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp_Pln()), 1e-7);
    for (const auto& loop : loops) {
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        // The builder takes the edges as they come, orientation included, and does not ask whether
        // they join or close. That allows the open and doubled-back loops needed below.
        for (const TopoDS_Edge& e : loop) builder.Add(wire, e);
        builder.Add(face, wire);
    }
    return face;
}

}  // namespace

// Loops that run out and back along one edge, or two loops over one edge,
// send Open CASCADE's wire orientation fix into a replacement cycle that
// overflows the stack: the repairs refuse such faces. A square, and a loop
// using a seam twice beside other edges, are no such faces.
TEST(PkDegenerateLoops, OutAndBackLoopsAndSharedEdgesAreFound) {
    // The edges are made from points, so a, b, c and d share no vertex even where their ends
    // coincide. What the loops can have in common is the edge itself: ar is a with its orientation
    // turned, not a second edge.
    const TopoDS_Edge a = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    const TopoDS_Edge b = BRepBuilderAPI_MakeEdge(gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0));
    const TopoDS_Edge c = BRepBuilderAPI_MakeEdge(gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0));
    const TopoDS_Edge d = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 1, 0), gp_Pnt(0, 0, 0));
    const TopoDS_Edge ar = TopoDS::Edge(a.Reversed());
    EXPECT_FALSE(pk_layer::has_degenerate_loops(face_of_wires({{a, b, c, d}})));
    // Edge a is used twice here, but b and d stand beside it, as with a seam, so the loop passes.
    EXPECT_FALSE(pk_layer::has_degenerate_loops(face_of_wires({{a, b, ar, d}})));
    // Nothing but a, out and back.
    EXPECT_TRUE(pk_layer::has_degenerate_loops(face_of_wires({{a, ar}})));
    // Each loop taken alone passes over an edge once; it is sharing a and b between the two loops
    // that counts.
    EXPECT_TRUE(pk_layer::has_degenerate_loops(face_of_wires({{a, b, c, d}, {a, b}})));
    // Found in any face of a body's shape.
    TopoDS_Shell shell;
    BRep_Builder builder;
    builder.MakeShell(shell);
    // The sound face comes first, so the search has to go on past it to find the second one, which
    // runs out and back along c.
    builder.Add(shell, face_of_wires({{a, b, c, d}}));
    builder.Add(shell, face_of_wires({{c, TopoDS::Edge(c.Reversed())}}));
    EXPECT_TRUE(pk_layer::has_degenerate_loops(shell));
}
