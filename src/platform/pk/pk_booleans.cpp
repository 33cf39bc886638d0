// Subtraction and offsets of bodies: SUBBYS, OFFABY (pk_classic.h, Sewing,
// subtraction and offsets).
//
// Both work on the completed shapes of the bodies, which Open CASCADE's
// Boolean and offset algorithms read and do not change, and import the
// result into the body they change with the tags the algorithm's history
// keeps (pk_topology.h).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/pk/pk_body_edits.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_rework.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// Offsets in metres: shorter than the smallest is no offset; the largest is
// the width of the modelling space.
constexpr double kSmallestOffset = 1e-8;
constexpr double kLargestOffset = 2 * kModellingSpace;
// The offset's coincidence tolerance (metres) at most: wider, Open
// CASCADE's intersections of the offset faces run together.
constexpr double kWidestOffsetTolerance = 1e-5;
// The length of a body's edges together, at most, for each unit of the
// offset distance. Where an offset edge runs near its neighbours, Open
// CASCADE's intersections of edges split it into pieces about as short as
// the distance, and they look at neither the abort request nor the time
// budget: at this bound an offset takes some tenths of a second, at ten
// times it a minute or more.
constexpr double kMostEdgeLengthPerOffset = 1e5;

// A live solid body and its completed shape.
int solid_body(int tag, std::shared_ptr<const CompletedBody>* completed) {
    const TopologyData* body = nullptr;
    if (int code = find_body(tag, &body)) return code;
    if (!body->extras || body->extras->body_type != KI_body_solid) return KI_wrong_class;
    return complete_body(tag, completed);
}

// The tools of SUBBYS: the bodies of a tag list, or one body.
int tool_tags(int tools, std::vector<int>* tags) {
    const Entity* entity = session().find(tools);
    if (!entity) return KI_bad_tag;
    if (const ListData* list = std::get_if<ListData>(entity)) {
        if (list->type != KI_class_tag_list) return KI_wrong_class;
        if (list->values.empty()) return KI_out_of_range;
        *tags = list->values;
        return KI_no_errors;
    }
    tags->push_back(tools);
    return KI_no_errors;
}

// Whether a shape has an edge of more than two faces (a seam counts once).
bool non_manifold(const TopoDS_Shape& solid) {
    TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
    TopExp::MapShapesAndUniqueAncestors(solid, TopAbs_EDGE, TopAbs_FACE, faces_of_edge);
    for (int i = 1; i <= faces_of_edge.Extent(); ++i)
        if (faces_of_edge(i).Extent() > 2) return true;
    return false;
}

int subtract(int target, int tools, int* results, int* n_results) {
    std::shared_ptr<const CompletedBody> before;
    if (int code = solid_body(target, &before)) return code;
    std::vector<int> tags;
    if (int code = tool_tags(tools, &tags)) return code;
    std::unordered_set<int> seen;
    std::vector<std::shared_ptr<const CompletedBody>> tool_bodies;
    for (int tag : tags) {
        if (tag == target) return KI_tool_is_target;
        if (!seen.insert(tag).second) return KI_body_repeated;
        std::shared_ptr<const CompletedBody> tool;
        if (int code = solid_body(tag, &tool)) return code;
        tool_bodies.push_back(std::move(tool));
    }

    // One tool after the other, the history of each cut merged into the
    // history of the target's shape.
    TopoDS_Shape current = before->shape;
    Handle(BRepTools_History) history;
    for (const auto& tool : tool_bodies) {
        BRepAlgoAPI_Cut cut;
        TopTools_ListOfShape arguments, cutters;
        arguments.Append(current);
        cutters.Append(tool->shape);
        cut.SetArguments(arguments);
        cut.SetTools(cutters);
        cut.SetRunParallel(false);
        Handle(AbortProgress) progress = new AbortProgress();
        cut.Build(progress->Start());
        if (int code = stop_requested()) return code;
        if (!cut.IsDone() || cut.HasErrors()) return KI_invalid_geometry;
        current = cut.Shape();
        if (current.IsNull()) return KI_invalid_geometry;
        if (history.IsNull())
            history = new BRepTools_History(*cut.History());
        else
            history->Merge(cut.History());
    }

    std::vector<TopoDS_Shape> solids;
    for (TopExp_Explorer x(current, TopAbs_SOLID); x.More(); x.Next()) solids.push_back(x.Current());
    if (solids.empty()) return KI_nothing_left;
    // Solids that touch along an edge share it: the whole result is read.
    if (non_manifold(current)) return KI_non_manifold;
    for (const TopoDS_Shape& solid : solids)
        if (!BRepCheck_Analyzer(solid).IsValid()) return KI_invalid_geometry;

    // The changes: the target takes the first solid, each further solid is
    // a new body; the tools go.
    KeptTags kept;
    keep_tags(*before, history.get(), &kept);
    ListData list;
    list.type = KI_class_tag_list;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        int body = i == 0 ? target : 0;
        if (int code = import_shape(solids[i], KI_body_solid, i == 0 ? &kept : nullptr, &body)) return code;
        list.values.push_back(body);
    }
    for (int tag : tags)
        if (int code = delete_body(tag)) return code;
    const int count = static_cast<int>(list.values.size());
    int made = 0;
    if (int code = session().add(std::move(list), &made)) return code;
    *results = made;
    *n_results = count;
    return KI_no_errors;
}

// The length (millimetres) of a body's edges, each once, as Open CASCADE's
// linear properties of the body give it. An edge without a curve in space is
// measured there through its curve on a face, whose adaptor can say it is a
// B-spline without holding one (the properties then read a null curve):
// such an edge is measured along chords between 65 of its points instead.
double edges_length(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    GProp_GProps measured;
    double chords = 0.0;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        if (!BRep_Tool::IsGeometric(edge)) continue;
        BRepAdaptor_Curve curve(edge);
        if (!curve.Is3DCurve() && curve.GetType() == GeomAbs_BSplineCurve) {
            constexpr int kChords = 64;
            const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
            gp_Pnt previous = curve.Value(t0);
            for (int k = 1; k <= kChords; ++k) {
                const gp_Pnt next = curve.Value(t0 + (t1 - t0) * k / kChords);
                chords += previous.Distance(next);
                previous = next;
            }
            continue;
        }
        GProp_GProps one;
        BRepGProp::LinearProperties(edge, one);
        measured.Add(one);
    }
    return measured.Mass() + chords;
}

// Whether offsetting each face of a body by distance (millimetres, along
// its normal out of the body) takes a face on a cylinder or sphere, or on a
// torus's tube, through its axis, centre or tube's centre: such a face has
// no offset face. Open CASCADE's offset then keeps the face for the rest of
// the process in a list of faces without offset faces that it never empties
// (and takes the first face of that list, of whatever body, where it needs
// one later), and can report a result that is not the offset body.
bool offset_takes_a_face_through_its_axis(const TopoDS_Shape& shape, double distance) {
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        const BRepAdaptor_Surface surface(face);
        const double u = 0.5 * (surface.FirstUParameter() + surface.LastUParameter());
        const double v = 0.5 * (surface.FirstVParameter() + surface.LastVParameter());
        gp_Pnt p;
        gp_Vec du, dv;
        surface.D1(u, v, p, du, dv);
        gp_Vec normal = du.Crossed(dv);
        if (normal.Magnitude() <= gp::Resolution()) continue;
        normal.Normalize();
        if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
        // The radius, and the point the face curves about (on the axis, at
        // the centre, on the tube's circle).
        double radius = 0.0;
        gp_Pnt about;
        switch (surface.GetType()) {
        case GeomAbs_Cylinder: {
            const gp_Cylinder c = surface.Cylinder();
            radius = c.Radius();
            const gp_Ax1 axis = c.Axis();
            about = axis.Location().Translated(gp_Vec(axis.Direction()) * gp_Vec(axis.Location(), p).Dot(gp_Vec(axis.Direction())));
            break;
        }
        case GeomAbs_Sphere:
            radius = surface.Sphere().Radius();
            about = surface.Sphere().Location();
            break;
        case GeomAbs_Torus: {
            const gp_Torus t = surface.Torus();
            radius = t.MinorRadius();
            const gp_Dir z = t.Axis().Direction();
            gp_Vec across(t.Location(), p);
            across -= gp_Vec(z) * across.Dot(gp_Vec(z));
            if (across.Magnitude() <= gp::Resolution()) continue;
            about = t.Location().Translated(across.Normalized() * t.MajorRadius());
            break;
        }
        default:
            continue;
        }
        const gp_Vec away(about, p);
        if (away.Magnitude() <= gp::Resolution()) continue;
        // The normal leaves the axis (a boss) or points to it (a hole).
        const double outwards = normal.Dot(away.Normalized()) > 0.0 ? 1.0 : -1.0;
        if (!(radius + outwards * distance > Precision::Confusion())) return true;
    }
    return false;
}

int offset(int body_tag, double distance, double tolerance, int* state) {
    if (!std::isfinite(distance) || std::fabs(distance) < kSmallestOffset || std::fabs(distance) > kLargestOffset)
        return KI_bad_value;
    if (!std::isfinite(tolerance) || !(tolerance > 0.0)) return KI_bad_value;
    int type = 0;
    std::shared_ptr<const CompletedBody> before;
    if (int code = complete_solid_or_sheet(body_tag, &type, &before)) return code;
    // Open CASCADE's offset of a body whose geometry does not meet (a vertex
    // off its faces) can run for minutes in its approximations, where it
    // does not look at the abort request: such a body is refused.
    if (!shape_valid(before->shape, type)) return KI_offset_failed;
    // An offset too short for the length of the body's edges (each edge
    // once; a degenerate edge has none) is refused before Open CASCADE
    // starts.
    const double edge_length = edges_length(before->shape) / kMillimetresPerMetre;
    if (!(edge_length <= kMostEdgeLengthPerOffset * std::fabs(distance))) return KI_offset_failed;
    if (offset_takes_a_face_through_its_axis(before->shape, distance * kMillimetresPerMetre)) return KI_offset_failed;

    BRepOffsetAPI_MakeOffsetShape maker;
    Handle(AbortProgress) progress = new AbortProgress();
    maker.PerformByJoin(before->shape, distance * kMillimetresPerMetre,
                        std::min(tolerance, kWidestOffsetTolerance) * kMillimetresPerMetre, BRepOffset_Skin,
                        false, false, GeomAbs_Arc, false, progress->Start());
    if (int code = stop_requested()) return code;
    if (!maker.IsDone()) return KI_offset_failed;
    const TopoDS_Shape result = maker.Shape();
    if (result.IsNull() || body_type_of(result) != type || !BRepCheck_Analyzer(result).IsValid())
        return KI_offset_failed;

    // Each face keeps its tag on its offset face, which Open CASCADE's
    // offset lists as modified from it or, where it is the face of an
    // offset surface, as generated from it. Edges and vertices are new.
    KeptTags kept;
    TopTools_IndexedMapOfShape result_faces;
    TopExp::MapShapes(result, TopAbs_FACE, result_faces);
    for (const auto& [tag, shape] : before->shape_of) {
        if (shape.ShapeType() != TopAbs_FACE || tag == body_tag) continue;
        const TopTools_ListOfShape& modified = maker.Modified(shape);
        const TopTools_ListOfShape& images = modified.IsEmpty() ? maker.Generated(shape) : modified;
        for (const TopoDS_Shape& image : images)
            if (result_faces.Contains(image) && !kept.IsBound(image)) kept.Bind(image, tag);
    }
    int same = body_tag;
    if (int code = import_shape(result, type, &kept, &same)) return code;
    *state = 0;
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

extern "C" void SUBBYS(const int* target, const int* tools, int* results, int* n_results, int* ifail) {
    pk_layer::classic_call("SUBBYS", ifail, [&]() -> int {
        if (!target || !tools || !results || !n_results) return KI_null_argument;
        return pk_layer::subtract(*target, *tools, results, n_results);
    });
}

extern "C" void OFFABY(const int* body, const double* offset, const int* option_1, const int* option_2,
                       const int* option_3, const int* option_4, const double* tolerance, const int* option_5,
                       int* state, int* ifail) {
    pk_layer::classic_call("OFFABY", ifail, [&]() -> int {
        if (!body || !offset || !option_1 || !option_2 || !option_3 || !option_4 || !tolerance || !option_5 ||
            !state)
            return KI_null_argument;
        return pk_layer::offset(*body, *offset, *tolerance, state);
    });
}
