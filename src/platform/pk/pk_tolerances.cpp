// Tolerances of edges and vertices: SETLEN and OUTLEN. Meanings and codes
// are in pk_classic.h.
//
// SETLEN keeps the tolerance with the edge or vertex in the graph
// (TopologyExtras::tolerance, journaled) and gives the body a new version
// whose shape version stays: the body's kept shape still serves for its
// geometry (complete_body_geometry), and complete_body carries every
// tolerance set since onto one copy of it when a call next needs the whole
// shape. So SETLEN on each edge and vertex of a body, as the body builder
// does, costs no copy of the shape per call.
#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// The smallest tolerance SETLEN takes (metres), and the largest as a part of
// the edge's length.
constexpr double kLeastTolerance = 1e-8;
constexpr double kMostOfLength = 0.1;

// An edge or vertex of a body, with the body's completed shape (for its
// geometry: tolerances set since it was made are in the graph).
struct Toleranced {
    int tag = 0;
    int body = 0;
    const TopologyData* data = nullptr;
    std::shared_ptr<const CompletedBody> completed;
    TopoDS_Shape shape;  // the entity in completed->shape
};

int find_toleranced(int tag, Toleranced* found) {
    const TopologyData* data = nullptr;
    if (int code = find_topology(tag, &data)) return code;
    if (data->cls != KI_class_edge && data->cls != KI_class_vertex) return KI_wrong_class;
    const TopologyData* body = nullptr;
    if (data->body == 0 || find_body(data->body, &body) != KI_no_errors) return KI_wrong_class;
    found->tag = tag;
    found->body = data->body;
    found->data = data;
    if (int code = complete_body_geometry(data->body, &found->completed)) return code;
    const TopoDS_Shape* shape = found->completed->find(tag);
    if (!shape || shape->IsNull()) return KI_wrong_class;
    found->shape = *shape;
    return KI_no_errors;
}

// The tolerance of an edge or vertex (millimetres): the larger of its
// shape's and the one SETLEN gave it.
double tolerance_of(int tag, const TopoDS_Shape& shape) {
    const double own = shape.ShapeType() == TopAbs_EDGE ? BRep_Tool::Tolerance(TopoDS::Edge(shape))
                                                        : BRep_Tool::Tolerance(TopoDS::Vertex(shape));
    return std::max(own, kept_tolerance(tag));
}

// The length of an edge (millimetres); 0 for a degenerate one.
double edge_length(const TopoDS_Edge& edge) {
    if (BRep_Tool::Degenerated(edge)) return 0.0;
    BRepAdaptor_Curve curve(edge);
    return GCPnts_AbscissaPoint::Length(curve);
}

// The edges at a vertex of a completed body (none for a vertex without
// edges).
const TopTools_ListOfShape* edges_at(const Toleranced& vertex) {
    return vertex.completed->edges_at_vertices().Seek(vertex.shape);
}

// The largest tolerance an entity may take (millimetres): a tenth of its
// edge's length, or of the shortest edge at a vertex (none for a vertex
// without edges).
double most_tolerance(const Toleranced& entity) {
    if (entity.data->cls == KI_class_edge) return kMostOfLength * edge_length(TopoDS::Edge(entity.shape));
    double most = HUGE_VAL;
    if (const TopTools_ListOfShape* edges = edges_at(entity))
        for (const TopoDS_Shape& edge : *edges)
            if (!BRep_Tool::Degenerated(TopoDS::Edge(edge)))
                most = std::min(most, kMostOfLength * edge_length(TopoDS::Edge(edge)));
    return most;
}

// The tag of a sub-shape of a completed body; 0 for one without a tag.
int tag_in(const CompletedBody& completed, const TopoDS_Shape& shape) {
    const int* tag = completed.tag_of.Seek(shape);
    return tag ? *tag : 0;
}

// Keeps tolerance (millimetres) with an edge or vertex. Journaled.
int keep_tolerance(int tag, double tolerance) {
    const TopologyData* entity = nullptr;
    if (int code = find_topology(tag, &entity)) return code;
    TopologyData changed = *entity;
    auto extras = entity->extras ? std::make_shared<TopologyExtras>(*entity->extras) : std::make_shared<TopologyExtras>();
    extras->tolerance = tolerance;
    changed.extras = std::move(extras);
    return session().replace(tag, std::move(changed));
}

// A new version of a body whose tolerances alone changed: its shape version
// and its kept shape stay. Journaled.
int touch_tolerances(int body) {
    const TopologyData* found = nullptr;
    if (int code = find_body(body, &found)) return code;
    TopologyData changed = *found;
    auto extras = found->extras ? std::make_shared<TopologyExtras>(*found->extras) : std::make_shared<TopologyExtras>();
    extras->version = session().new_version();
    changed.extras = std::move(extras);
    return session().replace(body, std::move(changed));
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
        double wanted = *tolerance * kMillimetresPerMetre;
        if (wanted > most_tolerance(found)) return KI_bad_tolerance;

        // The tolerances to keep (vertex >= edge >= face).
        std::vector<std::pair<int, double>> kept;
        if (found.data->cls == KI_class_edge) {
            if (const TopTools_ListOfShape* faces = found.completed->faces_at_edges().Seek(found.shape))
                for (const TopoDS_Shape& face : *faces)
                    wanted = std::max(wanted, BRep_Tool::Tolerance(TopoDS::Face(face)));
            kept.emplace_back(*entity, wanted);
            for (TopExp_Explorer vertex(found.shape, TopAbs_VERTEX); vertex.More(); vertex.Next()) {
                const int vertex_tag = tag_in(*found.completed, vertex.Current());
                if (vertex_tag != 0 && tolerance_of(vertex_tag, vertex.Current()) < wanted)
                    kept.emplace_back(vertex_tag, wanted);
            }
        } else {
            if (const TopTools_ListOfShape* edges = edges_at(found))
                for (const TopoDS_Shape& edge : *edges)
                    wanted = std::max(wanted, tolerance_of(tag_in(*found.completed, edge), edge));
            kept.emplace_back(*entity, wanted);
        }

        // The result list, the kept tolerances and the body's new version.
        ListData list;
        list.type = KI_class_tag_list;
        list.values = {*entity};
        int made = 0;
        if (int code = session().add(std::move(list), &made)) return code;
        for (const auto& [tag, value] : kept)
            if (int code = keep_tolerance(tag, value)) return code;
        if (int code = touch_tolerances(found.body)) return code;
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
        *tolerance = tolerance_of(*entity, found.shape) / kMillimetresPerMetre;
        return KI_no_errors;
    });
}
