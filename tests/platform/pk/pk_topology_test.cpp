// The body model's import of Open CASCADE shapes: graphs in the kernel's
// form (no seams, no degenerate edges, vertex loops at poles), tags kept
// through a re-import, roll-back of an import.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Trsf.hxx>

#include <map>

#include "pk_body_test_support.h"
#include "pk_test_support.h"

namespace {

using pk_layer::TopologyData;

class PkTopologyTest : public PkTest {};

using pk_test::class_counts;

int import_body(const TopoDS_Shape& shape, int type) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, type, nullptr, &body), KI_no_errors);
    return body;
}

TEST_F(PkTopologyTest, ImportGivesTheKernelsFormOfEachPrimitive) {
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        int faces, loops, edges, vertices;
    };
    const Case cases[] = {
        // 6 faces, one loop each, 12 edges, 8 vertices.
        {"box", BRepPrimAPI_MakeBox(10, 20, 30).Shape(), 6, 6, 12, 8},
        // The side's seam goes: two circle loops on it; each circle has one vertex.
        {"cylinder", BRepPrimAPI_MakeCylinder(5, 10).Shape(), 3, 4, 2, 2},
        // The side: the base circle and a vertex loop at the apex.
        {"cone", BRepPrimAPI_MakeCone(5, 0, 10).Shape(), 2, 3, 1, 2},
        // One face, a vertex loop at each pole, no edge.
        {"sphere", BRepPrimAPI_MakeSphere(5).Shape(), 1, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = import_body(c.shape, KI_body_solid);
        std::map<int, int> counts = class_counts(body);
        EXPECT_EQ(counts[KI_class_body], 1);
        EXPECT_EQ(counts[KI_class_shell], 1);
        EXPECT_EQ(counts[KI_class_face], c.faces);
        EXPECT_EQ(counts[KI_class_loop], c.loops);
        EXPECT_EQ(counts[KI_class_edge], c.edges);
        EXPECT_EQ(counts[KI_class_vertex], c.vertices);
        // Every loop chains head to tail, signs taken into account.
        for (int tag : pk_layer::body_entities(body)) {
            const TopologyData* loop = nullptr;
            if (pk_layer::find_topology(tag, &loop, KI_class_loop) != KI_no_errors) continue;
            const std::vector<int>& children = loop->child_tags();
            const TopologyData* first = nullptr;
            ASSERT_EQ(pk_layer::find_topology(std::abs(children[0]), &first), KI_no_errors);
            if (first->cls == KI_class_vertex) continue;
            auto ends = [](int signed_edge, int* start, int* end) {
                const TopologyData* edge = nullptr;
                ASSERT_EQ(pk_layer::find_topology(std::abs(signed_edge), &edge, KI_class_edge), KI_no_errors);
                const std::vector<int>& v = edge->child_tags();
                ASSERT_FALSE(v.empty());
                const int a = v.front(), b = v.back();
                *start = signed_edge > 0 ? a : b;
                *end = signed_edge > 0 ? b : a;
            };
            for (std::size_t i = 0; i < children.size(); ++i) {
                int s1 = 0, e1 = 0, s2 = 0, e2 = 0;
                ends(children[i], &s1, &e1);
                ends(children[(i + 1) % children.size()], &s2, &e2);
                EXPECT_EQ(e1, s2) << "loop " << tag << " breaks after its edge " << children[i];
            }
        }
        // Every manifold edge is used once each way.
        std::map<int, int> uses;
        for (int tag : pk_layer::body_entities(body)) {
            const TopologyData* loop = nullptr;
            if (pk_layer::find_topology(tag, &loop, KI_class_loop) != KI_no_errors) continue;
            for (int child : loop->child_tags()) uses[child] += 1;
        }
        for (const auto& use : uses) {
            const TopologyData* entity = nullptr;
            ASSERT_EQ(pk_layer::find_topology(std::abs(use.first), &entity), KI_no_errors);
            if (entity->cls == KI_class_edge) {
                EXPECT_EQ(uses[-use.first], 1) << "edge " << use.first;
            }
        }
        // The shape is kept as the body's completed shape, with the tags of its entities.
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        ASSERT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
        EXPECT_TRUE(completed->shape.IsSame(c.shape));
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(c.shape, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i) {
            ASSERT_TRUE(completed->tag_of.IsBound(faces(i)));
            const TopologyData* face = nullptr;
            EXPECT_EQ(pk_layer::find_topology(completed->tag_of.Find(faces(i)), &face, KI_class_face), KI_no_errors);
        }
    }
}

// A planar face whose wire holds the polygon's edges in the order given by
// order (indices into the polygon's sides), not head to tail.
TopoDS_Shape face_of_shuffled_wire(const std::vector<gp_Pnt>& corners, const std::vector<int>& order) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& corner : corners) polygon.Add(corner);
    polygon.Close();
    std::vector<TopoDS_Shape> sides;
    for (TopoDS_Iterator it(polygon.Wire()); it.More(); it.Next()) sides.push_back(it.Value());
    BRep_Builder builder;
    TopoDS_Wire shuffled;
    builder.MakeWire(shuffled);
    for (int i : order) builder.Add(shuffled, sides[static_cast<std::size_t>(i)]);
    shuffled.Closed(true);
    return BRepBuilderAPI_MakeFace(shuffled, true).Face();
}

// The signed edge tags of each face's loops, loop after loop (vertex loops
// left out), as the import gave them; and as Open CASCADE's wire explorer
// walks each wire of the face as it lies in its shell, seams and degenerate
// edges left out.
void loops_follow_the_wire_walk(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    int faces = 0;
    for (TopExp_Explorer f(completed->shape, TopAbs_FACE); f.More(); f.Next(), ++faces) {
        const TopoDS_Face face = TopoDS::Face(f.Current());
        ASSERT_TRUE(completed->tag_of.IsBound(face));
        std::vector<int> walked;
        for (TopoDS_Iterator w(face); w.More(); w.Next()) {
            for (BRepTools_WireExplorer walk(TopoDS::Wire(w.Value()), face); walk.More(); walk.Next()) {
                const TopoDS_Edge& edge = walk.Current();
                if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
                ASSERT_TRUE(completed->tag_of.IsBound(edge));
                const int tag = completed->tag_of.Find(edge);
                walked.push_back(edge.Orientation() == TopAbs_REVERSED ? -tag : tag);
            }
        }
        const TopologyData* face_data = nullptr;
        ASSERT_EQ(pk_layer::find_topology(completed->tag_of.Find(face), &face_data, KI_class_face), KI_no_errors);
        std::vector<int> imported;
        for (int loop_tag : face_data->child_tags()) {
            const TopologyData* loop = nullptr;
            ASSERT_EQ(pk_layer::find_topology(loop_tag, &loop, KI_class_loop), KI_no_errors);
            for (int child : loop->child_tags()) {
                const TopologyData* entity = nullptr;
                ASSERT_EQ(pk_layer::find_topology(std::abs(child), &entity), KI_no_errors);
                if (entity->cls == KI_class_edge) imported.push_back(child);
            }
        }
        EXPECT_EQ(imported, walked) << "face " << faces;
    }
    EXPECT_GT(faces, 0);
}

TEST_F(PkTopologyTest, ImportedLoopsRunAsOpenCascadesWireWalk) {
    const std::vector<gp_Pnt> square = {gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 3, 0), gp_Pnt(0, 3, 0)};
    const std::vector<gp_Pnt> hexagon = {gp_Pnt(0, 0, 0), gp_Pnt(2, -1, 0), gp_Pnt(4, 0, 0),
                                         gp_Pnt(4, 2, 0), gp_Pnt(2, 3, 0),  gp_Pnt(0, 2, 0)};
    BRepBuilderAPI_MakePolygon base(square[0], square[1], square[2], square[3], true);
    const TopoDS_Face base_face = BRepBuilderAPI_MakeFace(base.Wire(), true).Face();
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        int type;
    };
    const Case cases[] = {
        {"box", BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid},
        // The prism's side and bottom faces hold their edges out of chain order.
        {"prism", BRepPrimAPI_MakePrism(base_face, gp_Vec(0, 0, 5), false, true).Shape(), KI_body_solid},
        {"prism along a slant", BRepPrimAPI_MakePrism(base_face, gp_Vec(1, -2, 5), false, true).Shape(),
         KI_body_solid},
        {"square in chain order", face_of_shuffled_wire(square, {0, 1, 2, 3}), KI_body_sheet},
        {"square out of order", face_of_shuffled_wire(square, {2, 0, 3, 1}), KI_body_sheet},
        {"hexagon out of order", face_of_shuffled_wire(hexagon, {4, 1, 5, 0, 3, 2}), KI_body_sheet},
        // Seams and poles: the walk chooses at the seam's vertices.
        {"cylinder", BRepPrimAPI_MakeCylinder(5, 10).Shape(), KI_body_solid},
        {"cone", BRepPrimAPI_MakeCone(5, 0, 10).Shape(), KI_body_solid},
        {"sphere", BRepPrimAPI_MakeSphere(5).Shape(), KI_body_solid},
        {"torus", BRepPrimAPI_MakeTorus(5, 2).Shape(), KI_body_solid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loops_follow_the_wire_walk(import_body(c.shape, c.type));
    }
    // The primitives in frames of every direction and of every size, as
    // models place them: the seam and the poles fall anywhere in (u, v).
    unsigned seed = 7;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        const gp_Pnt origin(-200 + 400 * next(), -200 + 400 * next(), -200 + 400 * next());
        const gp_Dir axis(next() - 0.5, next() - 0.5, next() - 0.25);
        const gp_Ax2 frame(origin, axis);
        const double r1 = 0.5 + 50 * next(), r2 = 0.5 + 50 * next(), h = 1 + 100 * next();
        loops_follow_the_wire_walk(import_body(BRepPrimAPI_MakeCylinder(frame, r1, h).Shape(), KI_body_solid));
        loops_follow_the_wire_walk(
            import_body(BRepPrimAPI_MakeCone(frame, r1, n % 3 == 0 ? 0.0 : r2 + 1, h).Shape(), KI_body_solid));
        loops_follow_the_wire_walk(import_body(BRepPrimAPI_MakeSphere(frame, r1).Shape(), KI_body_solid));
        loops_follow_the_wire_walk(
            import_body(BRepPrimAPI_MakeTorus(frame, r1 + r2, r2 * (0.1 + 0.8 * next())).Shape(), KI_body_solid));
    }
}

TEST_F(PkTopologyTest, AReimportKeepsTheTagsOfWhatTheOperationKeptAndDeletesTheRest) {
    const int body = import_body(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const std::vector<int> before = pk_layer::body_entities(body);
    // A move modifies every sub-shape; its history maps each to its image.
    ASSERT_EQ(pk_test::move_keeping_tags(body, gp_Vec(1, 2, 3)), KI_no_errors);
    std::vector<int> after = pk_layer::body_entities(body);
    std::sort(after.begin(), after.end());
    std::vector<int> sorted_before = before;
    std::sort(sorted_before.begin(), sorted_before.end());
    EXPECT_EQ(after, sorted_before);

    // Without kept tags, every entity but the body is new and the old ones are gone.
    int again = body;
    ASSERT_EQ(pk_layer::import_shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), KI_body_solid, nullptr, &again),
              KI_no_errors);
    for (int tag : before) {
        if (tag == body) continue;
        EXPECT_EQ(pk_layer::session().find(tag), nullptr) << tag;
    }
    EXPECT_EQ(pk_layer::body_entities(body).size(), before.size());
}

TEST_F(PkTopologyTest, ARollBackUndoesAnImport) {
    const int body = import_body(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    const std::string digest = pk_test::body_digest(body);
    int mark = 0, ifail = -1;
    ROLSMK(&mark, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    int same = body;
    ASSERT_EQ(pk_layer::import_shape(BRepPrimAPI_MakeCylinder(5, 10).Shape(), KI_body_solid, nullptr, &same),
              KI_no_errors);
    EXPECT_NE(pk_test::body_digest(body), digest);
    ROLBLM(&ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(pk_test::body_digest(body), digest);
    // The body's kept shape is the box's again.
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    ASSERT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(completed->shape, TopAbs_FACE, faces);
    EXPECT_EQ(faces.Extent(), 6);
}

TEST_F(PkTopologyTest, WireAndAcornBodiesKeepTheirEdgesInAFaceWithoutASurface) {
    const int wire = import_body(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), KI_body_wire);
    std::map<int, int> counts = class_counts(wire);
    EXPECT_EQ(counts[KI_class_face], 1);
    EXPECT_EQ(counts[KI_class_loop], 12);
    EXPECT_EQ(counts[KI_class_edge], 12);
    EXPECT_EQ(counts[KI_class_vertex], 8);
    for (int tag : pk_layer::body_entities(wire)) {
        const TopologyData* face = nullptr;
        if (pk_layer::find_topology(tag, &face, KI_class_face) == KI_no_errors) {
            EXPECT_EQ(face->geometry, nullptr);
        }
    }
    EXPECT_EQ(pk_layer::body_type_of(BRepPrimAPI_MakeBox(1, 1, 1).Shape()), KI_body_solid);
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(TopoDS_Shape(), KI_body_solid, nullptr, &body), KI_invalid_geometry);
    EXPECT_EQ(pk_layer::import_shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), 42, nullptr, &body), KI_bad_token);
    EXPECT_EQ(body, 0);
}

}  // namespace

namespace {

using pk_test::constituents;

// The type and data of an edge's curve (IDCOEN, OUTCUR); its tag in *curve.
int edge_curve(int edge, int* curve, double point[3], double first[3], double lengths[2]) {
    const std::vector<int> curves = constituents(edge, KI_class_curve);
    EXPECT_EQ(curves.size(), 1u);
    if (curves.size() != 1) return 0;
    *curve = curves[0];
    int type = 0, ifail = -1;
    double second[3];
    OUTCUR(curve, &type, point, first, second, lengths, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return type;
}

TEST_F(PkTopologyTest, ImportedEdgesReadBackAsKernelCurvesInMetres) {
    // A cylinder of radius 5 mm, 10 mm high on the z axis: two circle edges.
    const int cylinder = import_body(BRepPrimAPI_MakeCylinder(5, 10).Shape(), KI_body_solid);
    int circles = 0;
    for (int edge : constituents(cylinder, KI_class_edge)) {
        int curve = 0;
        double point[3], first[3], lengths[2];
        EXPECT_EQ(edge_curve(edge, &curve, point, first, lengths), KI_curve_circle);
        EXPECT_NEAR(lengths[0], 0.005, 1e-15);
        EXPECT_NEAR(std::fabs(first[2]), 1.0, 1e-15);
        ++circles;
    }
    EXPECT_EQ(circles, 2);
    // A box's edges are lines; a line's parameter is the distance in metres.
    const int box = import_body(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), KI_body_solid);
    for (int edge : constituents(box, KI_class_edge)) {
        int curve = 0, ifail = -1;
        double point[3], first[3], lengths[2];
        EXPECT_EQ(edge_curve(edge, &curve, point, first, lengths), KI_curve_line);
        const double t = 0.01;
        double at[3];
        ENPOPC(&curve, &t, at, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], point[i] + t * first[i], 1e-15);
    }
}

}  // namespace
