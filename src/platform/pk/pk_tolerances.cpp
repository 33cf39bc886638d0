// Tolerances of edges and vertices: SETLEN and OUTLEN. Meanings and codes
// are in pk_classic.h.
//
// A tolerance lives in the body's completed shape (Open CASCADE's tolerance
// of the edge or vertex there). SETLEN never changes a completed shape in
// place, since the shape of every version stays as it was for a roll-back:
// it copies the shape, sets the tolerance on the copy, gives the body a new
// version (touch_body, journaled) and keeps the copy as that version's
// completed shape. A roll-back puts back the body's older version and with
// it the shape that version had.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// The smallest tolerance SETLEN takes (metres), and the largest as a part of
// the edge's length.
constexpr double kLeastTolerance = 1e-8;
constexpr double kMostOfLength = 0.1;

// An edge or vertex of a body, with the body's completed shape.
struct Toleranced {
    int body = 0;
    int cls = 0;
    std::shared_ptr<const CompletedBody> completed;
    TopoDS_Shape shape;  // the entity in completed->shape
};

int find_toleranced(int tag, Toleranced* found) {
    const TopologyData* data = nullptr;
    if (int code = find_topology(tag, &data)) return code;
    if (data->cls != KI_class_edge && data->cls != KI_class_vertex) return KI_wrong_class;
    const TopologyData* body = nullptr;
    if (data->body == 0 || find_body(data->body, &body) != KI_no_errors) return KI_wrong_class;
    found->body = data->body;
    found->cls = data->cls;
    if (int code = complete_body(data->body, &found->completed)) return code;
    const TopoDS_Shape* shape = found->completed->find(tag);
    if (!shape || shape->IsNull()) return KI_wrong_class;
    found->shape = *shape;
    return KI_no_errors;
}

double tolerance_of(const TopoDS_Shape& shape) {
    return shape.ShapeType() == TopAbs_EDGE ? BRep_Tool::Tolerance(TopoDS::Edge(shape))
                                            : BRep_Tool::Tolerance(TopoDS::Vertex(shape));
}

// The length of an edge (millimetres); 0 for a degenerate one.
double edge_length(const TopoDS_Edge& edge) {
    if (BRep_Tool::Degenerated(edge)) return 0.0;
    BRepAdaptor_Curve curve(edge);
    return GCPnts_AbscissaPoint::Length(curve);
}

// The largest tolerance an entity may take (millimetres): a tenth of its
// edge's length, or of the shortest edge at a vertex (none for a vertex
// without edges).
double most_tolerance(const Toleranced& entity, const TopTools_IndexedDataMapOfShapeListOfShape& vertex_edges) {
    if (entity.cls == KI_class_edge) return kMostOfLength * edge_length(TopoDS::Edge(entity.shape));
    double most = HUGE_VAL;
    if (const TopTools_ListOfShape* edges = vertex_edges.Seek(entity.shape))
        for (const TopoDS_Shape& edge : *edges)
            if (!BRep_Tool::Degenerated(TopoDS::Edge(edge)))
                most = std::min(most, kMostOfLength * edge_length(TopoDS::Edge(edge)));
    return most;
}

// The completed body of a copy of before's shape: the same tags on the
// copied sub-shapes.
std::shared_ptr<CompletedBody> copied_body(const CompletedBody& before, BRepBuilderAPI_Copy& copier) {
    auto copy = std::make_shared<CompletedBody>();
    copy->shape = copier.Shape();
    for (TopTools_DataMapIteratorOfDataMapOfShapeInteger it(before.tag_of); it.More(); it.Next())
        copy->tag_of.Bind(copier.ModifiedShape(it.Key()), it.Value());
    for (const auto& [tag, shape] : before.shape_of)
        copy->shape_of.emplace(tag, copier.ModifiedShape(shape).Oriented(shape.Orientation()));
    return copy;
}

}  // namespace

}  // namespace pk_layer

using namespace pk_layer;

void SETLEN(const int* entity, const double* tolerance, int* results, int* second, int* ifail) {
    classic_call("SETLEN", ifail, [&]() -> int {
        if (!entity || !tolerance || !results || !second) return KI_null_argument;
        if (!std::isfinite(*tolerance)) return KI_bad_value;
        Toleranced found;
        if (int code = find_toleranced(*entity, &found)) return code;
        if (*tolerance < kLeastTolerance) return KI_bad_tolerance;
        TopTools_IndexedDataMapOfShapeListOfShape vertex_edges;
        if (found.cls == KI_class_vertex)
            TopExp::MapShapesAndUniqueAncestors(found.completed->shape, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
        double wanted = *tolerance * kMillimetresPerMetre;
        if (wanted > most_tolerance(found, vertex_edges)) return KI_bad_tolerance;

        // The copy, with the tolerance set (vertex >= edge >= face kept).
        BRepBuilderAPI_Copy copier(found.completed->shape, /*copyGeom=*/Standard_False);
        std::shared_ptr<CompletedBody> changed = copied_body(*found.completed, copier);
        const TopoDS_Shape target = copier.ModifiedShape(found.shape);
        BRep_Builder builder;
        if (found.cls == KI_class_edge) {
            TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
            TopExp::MapShapesAndUniqueAncestors(changed->shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
            if (const TopTools_ListOfShape* faces = edge_faces.Seek(target))
                for (const TopoDS_Shape& face : *faces)
                    wanted = std::max(wanted, BRep_Tool::Tolerance(TopoDS::Face(face)));
            Handle(BRep_TEdge)::DownCast(target.TShape())->Tolerance(wanted);
            for (TopExp_Explorer vertex(target, TopAbs_VERTEX); vertex.More(); vertex.Next())
                builder.UpdateVertex(TopoDS::Vertex(vertex.Current()), wanted);  // raises only
        } else {
            if (const TopTools_ListOfShape* edges = vertex_edges.Seek(found.shape))
                for (const TopoDS_Shape& edge : *edges) wanted = std::max(wanted, tolerance_of(edge));
            Handle(BRep_TVertex)::DownCast(target.TShape())->Tolerance(wanted);
        }

        // The result list, then the body's new version with the copy as its
        // completed shape.
        ListData list;
        list.type = KI_class_tag_list;
        list.values = {*entity};
        int made = 0;
        if (int code = session().add(std::move(list), &made)) return code;
        if (int code = touch_body(found.body)) return code;
        const TopologyData* body = nullptr;
        if (int code = find_body(found.body, &body)) return code;
        changed->version = body->extras->version;
        body->extras->completed = std::move(changed);
        *results = made;
        *second = 0;
        return KI_no_errors;
    });
}

void OUTLEN(const int* entity, double* tolerance, int* ifail) {
    classic_call("OUTLEN", ifail, [&]() -> int {
        if (!entity || !tolerance) return KI_null_argument;
        Toleranced found;
        if (int code = find_toleranced(*entity, &found)) return code;
        *tolerance = tolerance_of(found.shape) / kMillimetresPerMetre;
        return KI_no_errors;
    });
}
