// Body checks and mending: CHCKEN, PK_BODY_check and MENDEN (meanings and
// codes in pk_classic.h and pk.h).
//
// The check reads the body's completed shape and never changes it: Open
// CASCADE's checker runs on each shell (not on the solid: its check of some
// malformed solids leaks the face classifiers it makes), the sign of each
// solid's volume is read with BRepGProp, and the geometry and the faces on
// cones and spheres are looked at by the layer itself. Every fault is given
// on an entity of the graph: a fault on a sub-shape completion added (a
// seam, a degenerate edge, its vertex) goes to its face.
//
// The mend heals a copy of the completed shape (the shape is shared with
// the body's older versions and must not change) and imports it into the
// same body only when the copy passes the check; the tags go through the
// copy's and the healing's merged history.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_rework.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// The relative accuracy of the volumes whose sign the check reads.
constexpr double kVolumeSignAccuracy = 0.5;

// A fault as found: a token, the entities involved and a position near it
// (millimetres).
struct Fault {
    int token = 0;
    int entity = 0;
    int second = 0;
    gp_Pnt where;
};

// The faults of one check, each (token, entity, second) once, in the order
// found.
class Faults {
public:
    void add(int token, int entity, int second, const gp_Pnt& where) {
        if (!seen_.insert(std::make_tuple(token, entity, second)).second) return;
        list_.push_back(Fault{token, entity, second, where});
    }
    const std::vector<Fault>& list() const { return list_; }

private:
    std::set<std::tuple<int, int, int>> seen_;
    std::vector<Fault> list_;
};

bool has_geometry(const TopologyData& topology) {
    return topology.geometry && !std::holds_alternative<std::monostate>(topology.geometry->geometry);
}

// A point of a shape near its middle: a vertex's point, an edge's middle,
// a face's point at the middle of its (u, v) box, else the first vertex.
gp_Pnt position_of(const TopoDS_Shape& shape) {
    switch (shape.ShapeType()) {
    case TopAbs_VERTEX:
        return BRep_Tool::Pnt(TopoDS::Vertex(shape));
    case TopAbs_EDGE:
        if (!BRep_Tool::Degenerated(TopoDS::Edge(shape)) && BRep_Tool::IsGeometric(TopoDS::Edge(shape))) {
            BRepAdaptor_Curve curve(TopoDS::Edge(shape));
            return curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
        }
        break;
    case TopAbs_FACE:
        if (!BRep_Tool::Surface(TopoDS::Face(shape)).IsNull()) {
            double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
            BRepTools::UVBounds(TopoDS::Face(shape), u0, u1, v0, v1);
            return BRepAdaptor_Surface(TopoDS::Face(shape), false).Value(0.5 * (u0 + u1), 0.5 * (v0 + v1));
        }
        break;
    default:
        break;
    }
    TopExp_Explorer vertex(shape, TopAbs_VERTEX);
    return vertex.More() ? BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())) : gp_Pnt();
}

// Which fault an Open CASCADE check status is (0: none).
int token_of(BRepCheck_Status status) {
    switch (status) {
    case BRepCheck_NoError:
        return 0;
    case BRepCheck_InvalidPointOnCurve:
    case BRepCheck_InvalidPointOnCurveOnSurface:
        return KI_fault_vertex_off_edge;
    case BRepCheck_InvalidPointOnSurface:
        return KI_fault_vertex_off_face;
    case BRepCheck_NoCurveOnSurface:
    case BRepCheck_InvalidCurveOnSurface:
    case BRepCheck_InvalidCurveOnClosedSurface:
    case BRepCheck_InvalidSameRangeFlag:
    case BRepCheck_InvalidSameParameterFlag:
        return KI_fault_edge_off_face;
    case BRepCheck_SelfIntersectingWire:
    case BRepCheck_IntersectingWires:
        return KI_fault_face_self_int;
    case BRepCheck_NotClosed:
    case BRepCheck_NotConnected:
    case BRepCheck_EmptyWire:
    case BRepCheck_RedundantEdge:
    case BRepCheck_InvalidWire:
    case BRepCheck_RedundantWire:
    case BRepCheck_InvalidImbricationOfWires:
    case BRepCheck_BadOrientation:
    case BRepCheck_BadOrientationOfSubshape:
        return KI_fault_bad_loops;
    case BRepCheck_NoSurface:
    case BRepCheck_No3DCurve:
        return KI_fault_no_geometry;
    case BRepCheck_Invalid3DCurve:
    case BRepCheck_Multiple3DCurve:
        return KI_fault_invalid_geometry;
    default:
        return KI_fault_check_failed;
    }
}

// The check of one completed body.
class BodyCheck {
public:
    // given: the entities whose geometry the caller gave (ATTGEO), which
    // carries no tolerance of its own.
    BodyCheck(int body, const CompletedBody& completed, const std::unordered_set<int>& given, Faults* faults)
        : body_(body), completed_(completed), given_(given), faults_(faults) {}

    // Stops between steps once the call must stop (stop_requested).
    void run() {
        const TopoDS_Shape& shape = completed_.shape;
        // A solid's shells one by one; a sheet, wire or acorn whole.
        bool solid = false;
        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More() && !solid; s.Next()) solid = true;
        if (solid) {
            for (const CompletedBody::ShellCheck& shell : completed_.shell_checks()) {
                if (stop_requested()) return;
                for (const CompletedBody::ShellCheck::Status& found : shell.statuses)
                    report(found.status, found.shape, found.context);
            }
            for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) {
                if (stop_requested()) return;
                // Only the sign is wanted: the volume alone (no centre, no
                // inertia), to a coarse accuracy.
                GProp_GProps properties;
                BRepGProp::VolumePropertiesGK(s.Current(), properties, kVolumeSignAccuracy);
                if (properties.Mass() < 0.0) faults_->add(KI_fault_inside_out, body_, 0, position_of(s.Current()));
            }
        } else if (!completed_.checked_valid) {
            // A shape the checker already found valid as it was made (and
            // unchanged since: any change makes a new completed shape)
            // would give no status.
            analyse(shape);
        }
        if (stop_requested()) return;
        given_vertices();
        if (stop_requested()) return;
        singular_points();
    }

private:
    // The faces of each edge (or vertex) of the body, mapped when first
    // needed.
    const TopTools_IndexedDataMapOfShapeListOfShape& faces_of(TopAbs_ShapeEnum kind) {
        TopTools_IndexedDataMapOfShapeListOfShape& map = kind == TopAbs_EDGE ? edge_faces_ : vertex_faces_;
        if (map.IsEmpty()) TopExp::MapShapesAndAncestors(completed_.shape, kind, TopAbs_FACE, map);
        return map;
    }

    int tag(const TopoDS_Shape& shape) const {
        return !shape.IsNull() && completed_.tag_of.IsBound(shape) ? completed_.tag_of.Find(shape) : 0;
    }

    // The entity a fault on a shape goes to: its own tag, else the first
    // face holding it that has one, else the body.
    int owner(const TopoDS_Shape& shape) {
        if (int own = tag(shape)) return own;
        const TopTools_IndexedDataMapOfShapeListOfShape* faces = nullptr;
        if (shape.ShapeType() == TopAbs_EDGE || shape.ShapeType() == TopAbs_VERTEX) faces = &faces_of(shape.ShapeType());
        if (shape.ShapeType() == TopAbs_WIRE) {
            TopExp_Explorer edge(shape, TopAbs_EDGE);
            if (edge.More()) return owner(edge.Current());
        }
        if (faces && faces->Contains(shape)) {
            for (TopTools_ListOfShape::Iterator f(faces->FindFromKey(shape)); f.More(); f.Next())
                if (int face = tag(f.Value())) return face;
        }
        return body_;
    }

    // A status of shape (in context, or on its own when context is null).
    void report(BRepCheck_Status status, const TopoDS_Shape& shape, const TopoDS_Shape& context) {
        const int token = token_of(status);
        if (token == 0) return;
        const TopAbs_ShapeEnum kind = shape.ShapeType();
        const bool in_face = !context.IsNull() && context.ShapeType() == TopAbs_FACE;
        int entity = 0, second = 0;
        if (token == KI_fault_vertex_off_edge) {
            const TopoDS_Shape& edge = !context.IsNull() && context.ShapeType() == TopAbs_EDGE ? context : shape;
            entity = owner(edge);
            if (kind == TopAbs_VERTEX) second = tag(shape);
        } else if ((token == KI_fault_vertex_off_face || token == KI_fault_edge_off_face ||
                    token == KI_fault_face_self_int || token == KI_fault_bad_loops) &&
                   kind != TopAbs_SHELL) {
            entity = in_face ? owner(context) : owner(shape);
            if (kind == TopAbs_VERTEX || kind == TopAbs_EDGE) second = tag(shape);
        } else {
            entity = owner(shape);
        }
        faults_->add(token, entity, second, position_of(shape));
    }

    void analyse(const TopoDS_Shape& piece) {
        BRepCheck_Analyzer analyzer(piece);
        if (analyzer.IsValid()) return;
        for (TopAbs_ShapeEnum kind : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_WIRE, TopAbs_FACE, TopAbs_SHELL}) {
            TopTools_IndexedMapOfShape shapes;
            TopExp::MapShapes(piece, kind, shapes);
            for (int i = 1; i <= shapes.Extent(); ++i) {
                const Handle(BRepCheck_Result)& result = analyzer.Result(shapes(i));
                if (result.IsNull()) continue;
                for (BRepCheck_ListOfStatus::Iterator s(result->Status()); s.More(); s.Next())
                    report(s.Value(), shapes(i), TopoDS_Shape());
                for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext()) {
                    for (BRepCheck_ListOfStatus::Iterator s(result->StatusOnShape()); s.More(); s.Next())
                        report(s.Value(), shapes(i), result->ContextualShape());
                }
            }
        }
    }

    // Completion widens a vertex's tolerance to reach the ends of its edges'
    // curves, so Open CASCADE's checker passes a vertex the caller placed
    // off them. Where the caller gave the vertex's point and the edge's
    // curve, the vertex must lie within the kernel's precision of the
    // curve's end and of each face's surface there (through the edge's
    // (u, v) curve on the face), or within the tolerance SETLEN gave the
    // vertex when that is larger.
    void given_vertices() {
        const double precision = kLinearPrecision * kMillimetresPerMetre;
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(completed_.shape, TopAbs_EDGE, edges);
        for (int i = 1; i <= edges.Extent(); ++i) {
            const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
            const int edge_tag = tag(edge);
            if (edge_tag == 0 || !given_.count(edge_tag) || BRep_Tool::Degenerated(edge)) continue;
            if (!BRep_Tool::IsGeometric(edge)) continue;
            BRepAdaptor_Curve curve(edge);
            for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next()) {
                const TopoDS_Vertex& vertex = TopoDS::Vertex(v.Current());
                const int vertex_tag = tag(vertex);
                if (vertex_tag == 0 || !given_.count(vertex_tag)) continue;
                const gp_Pnt point = BRep_Tool::Pnt(vertex);
                const double t = BRep_Tool::Parameter(vertex, edge);
                const double allowed = std::max(precision, kept_tolerance(vertex_tag));
                if (curve.Value(t).Distance(point) > allowed)
                    faults_->add(KI_fault_vertex_off_edge, edge_tag, vertex_tag, point);
                const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces = faces_of(TopAbs_EDGE);
                if (!edge_faces.Contains(edge)) continue;
                for (TopTools_ListOfShape::Iterator f(edge_faces.FindFromKey(edge)); f.More(); f.Next()) {
                    const TopoDS_Face& face = TopoDS::Face(f.Value());
                    const int face_tag = tag(face);
                    if (face_tag == 0 || !given_.count(face_tag)) continue;
                    double first = 0.0, last = 0.0;
                    const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(edge, face, first, last);
                    if (uv.IsNull()) continue;
                    const gp_Pnt2d at = uv->Value(t);
                    if (BRepAdaptor_Surface(face, false).Value(at.X(), at.Y()).Distance(point) > allowed)
                        faults_->add(KI_fault_vertex_off_face, face_tag, vertex_tag, point);
                }
            }
        }
    }

    // Faces on a cone or a sphere whose apex or pole lies in the face with
    // no vertex of the face there.
    void singular_points() {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(completed_.shape, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i) {
            const TopoDS_Face& face = TopoDS::Face(faces(i));
            Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
            if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
                surface = trimmed->BasisSurface();
            std::vector<std::pair<gp_Pnt, double>> singular;  // each point and its v
            if (auto cone = Handle(Geom_ConicalSurface)::DownCast(surface)) {
                const gp_Pnt apex = cone->Apex();
                double u = 0.0, v = 0.0;
                ElSLib::Parameters(cone->Cone(), apex, u, v);
                singular.emplace_back(apex, v);
            } else if (auto sphere = Handle(Geom_SphericalSurface)::DownCast(surface)) {
                const double half_turn = 0.5 * M_PI;
                for (double v : {-half_turn, half_turn}) singular.emplace_back(sphere->Value(0.0, v), v);
            }
            for (const auto& [point, v_there] : singular) {
                // A vertex there answers at once; otherwise the point must
                // lie outside the face.
                const double tolerance = BRep_Tool::Tolerance(face);
                bool vertex_there = false;
                for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More() && !vertex_there; v.Next()) {
                    const TopoDS_Vertex& vertex = TopoDS::Vertex(v.Current());
                    vertex_there =
                        BRep_Tool::Pnt(vertex).Distance(point) <= std::max(BRep_Tool::Tolerance(vertex), tolerance);
                }
                if (vertex_there) continue;
                double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
                BRepTools::UVBounds(face, u0, u1, v0, v1);
                BRepClass_FaceClassifier classifier(face, gp_Pnt2d(0.5 * (u0 + u1), v_there), tolerance);
                if (classifier.State() == TopAbs_OUT) continue;
                faults_->add(KI_fault_no_vertex_at_pole, owner(face), 0, point);
            }
        }
    }

    int body_;
    const CompletedBody& completed_;
    const std::unordered_set<int>& given_;
    Faults* faults_;
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces_, vertex_faces_;
};

// Checks a body: its faults in *faults. 0 or a code (the body unchanged).
int check_body(int body_tag, Faults* faults) {
    const TopologyData* body = nullptr;
    if (int code = find_body(body_tag, &body)) return code;
    const int type = body->extras ? body->extras->body_type : 0;
    const bool faces_carry_surfaces = type != KI_body_wire && type != KI_body_acorn;

    // Geometry missing: nothing more can be checked.
    const std::vector<int> entities = body_entities(body_tag);
    std::vector<std::pair<int, const TopologyData*>> carriers;
    std::unordered_set<int> given;
    for (int tag : entities) {
        const TopologyData* entity = nullptr;
        if (find_topology(tag, &entity) != KI_no_errors) continue;
        const bool needs = entity->cls == KI_class_vertex || entity->cls == KI_class_edge ||
                           (entity->cls == KI_class_face && faces_carry_surfaces &&
                            !(type == KI_body_sheet && !has_geometry(*entity) && is_lamina_back_face(body_tag, tag)));
        if (!needs) continue;
        if (!has_geometry(*entity))
            faults->add(KI_fault_no_geometry, tag, 0, gp_Pnt());
        else if (entity->cls != KI_class_vertex)
            carriers.emplace_back(tag, entity);
        if (has_geometry(*entity) && entity->geometry->tag != 0) given.insert(tag);
    }
    if (!faults->list().empty()) return KI_no_errors;

    stop_requested();  // the call's time budget starts
    std::shared_ptr<const CompletedBody> completed;
    if (int code = complete_body(body_tag, &completed)) return code;

    // Geometry the layer would refuse to attach while checking it.
    for (const auto& [tag, entity] : carriers) {
        const AttachedGeometry& geometry = *entity->geometry;
        bool passes = true;
        if (const auto* curve = std::get_if<CurveData>(&geometry.geometry)) passes = curve_passes(*curve);
        if (const auto* surface = std::get_if<SurfaceData>(&geometry.geometry)) passes = surface_passes(*surface);
        if (passes) continue;
        const TopoDS_Shape* shape = completed->find(tag);
        faults->add(KI_fault_invalid_geometry, geometry.tag ? geometry.tag : tag, 0,
                    shape ? position_of(*shape) : gp_Pnt());
    }
    BodyCheck(body_tag, *completed, given, faults).run();
    if (int code = stop_requested()) return code;
    return KI_no_errors;
}

// CHCKEN's three lists. 0 or a code; on a code no list is left.
int make_fault_lists(const std::vector<Fault>& found, int* tokens_list, int* entities_list, int* positions_list) {
    std::vector<int> made;
    auto undo = [&made](int code) {
        for (auto tag = made.rbegin(); tag != made.rend(); ++tag) session().remove(*tag);
        return code;
    };
    ListData tokens, entities, positions;
    tokens.type = KI_class_integer_list;
    entities.type = KI_class_tag_list;
    positions.type = KI_class_tag_list;
    for (const Fault& fault : found) {
        tokens.values.push_back(fault.token);
        entities.values.push_back(fault.entity);
        const double where[3] = {fault.where.X() / kMillimetresPerMetre, fault.where.Y() / kMillimetresPerMetre,
                                 fault.where.Z() / kMillimetresPerMetre};
        int list = 0;
        if (int code = make_real_list(where, 3, &list)) return undo(code);
        made.push_back(list);
        positions.values.push_back(list);
    }
    int tags[3] = {0, 0, 0};
    ListData* lists[3] = {&tokens, &entities, &positions};
    for (int i = 0; i < 3; ++i) {
        if (int code = session().add(std::move(*lists[i]), &tags[i])) return undo(code);
        made.push_back(tags[i]);
    }
    *tokens_list = tags[0];
    *entities_list = tags[1];
    *positions_list = tags[2];
    return KI_no_errors;
}

// Whether a healed shape passes the checks of the shape with no fault.
bool healed_shape_valid(int body_tag, const TopoDS_Shape& shape) {
    CompletedBody healed;
    healed.shape = shape;
    Faults faults;
    const std::unordered_set<int> given;
    BodyCheck(body_tag, healed, given, &faults).run();
    return faults.list().empty();
}

// MENDEN's work.
int mend_body(int body_tag, int* state) {
    const TopologyData* body = nullptr;
    if (int code = find_body(body_tag, &body)) return code;
    const int type = body->extras ? body->extras->body_type : 0;
    Faults faults;
    if (int code = check_body(body_tag, &faults)) return code;
    for (const Fault& fault : faults.list()) {
        if (fault.token == KI_fault_no_geometry) {
            *state = KI_mend_failed;
            return KI_no_errors;
        }
    }
    std::shared_ptr<const CompletedBody> before;
    if (int code = complete_body(body_tag, &before)) return code;
    if (has_degenerate_loops(before->shape)) {
        *state = KI_mend_failed;
        return KI_no_errors;
    }

    BRepBuilderAPI_Copy copier(before->shape, true, false);
    if (!copier.IsDone()) return KI_invalid_geometry;
    ShapeFix_Shape fix(copier.Shape());
    Handle(AbortProgress) progress = new AbortProgress();
    fix.Perform(progress->Start());
    if (int code = stop_requested()) return code;
    const TopoDS_Shape healed = fix.Shape();
    if (healed.IsNull() || body_type_of(healed) != type || !healed_shape_valid(body_tag, healed)) {
        *state = KI_mend_failed;
        return KI_no_errors;
    }

    TopTools_ListOfShape originals;
    originals.Append(before->shape);
    BRepTools_History history(originals, copier);
    history.Merge(fix.Context()->History());
    KeptTags kept;
    keep_tags(*before, &history, &kept);
    int same = body_tag;
    if (int code = import_shape(healed, type, &kept, &same)) return code;
    *state = KI_mend_done;
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::pk_call;

extern "C" void CHCKEN(const int* body, const int* n_options, const int* options, int* n_faults, int* faults,
                       int* entities, int* positions, int* ifail) {
    classic_call("CHCKEN", ifail, [&]() -> int {
        if (!body || !n_options || !n_faults || !faults || !entities || !positions) return KI_null_argument;
        if (*n_options < 0) return KI_bad_count;
        if (*n_options > 0 && !options) return KI_null_argument;
        pk_layer::Faults found;
        if (int code = pk_layer::check_body(*body, &found)) return code;
        int lists[3] = {0, 0, 0};
        if (!found.list().empty()) {
            if (int code = pk_layer::make_fault_lists(found.list(), &lists[0], &lists[1], &lists[2])) return code;
        }
        *n_faults = static_cast<int>(found.list().size());
        *faults = lists[0];
        *entities = lists[1];
        *positions = lists[2];
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_BODY_check(PK_BODY_t body, const PK_BODY_check_o_t* options, int* n_faults,
                                         PK_check_fault_t** faults) {
    return pk_call("PK_BODY_check", [&]() -> int {
        if (!options || !n_faults || !faults) return KI_null_argument;
        if (options->max_faults < 0) return KI_bad_count;
        pk_layer::Faults found;
        if (int code = pk_layer::check_body(body, &found)) return code;
        std::size_t count = found.list().size();
        if (options->max_faults > 0) count = std::min<std::size_t>(count, options->max_faults);
        PK_check_fault_t* block = nullptr;
        if (count > 0) {
            block = static_cast<PK_check_fault_t*>(pk_layer::allocate_block(count * sizeof(PK_check_fault_t)));
            for (std::size_t i = 0; i < count; ++i) {
                const pk_layer::Fault& fault = found.list()[i];
                block[i].state = fault.token;
                block[i].entity_1 = fault.entity;
                block[i].entity_2 = fault.second;
                block[i].point[0] = fault.where.X() / pk_layer::kMillimetresPerMetre;
                block[i].point[1] = fault.where.Y() / pk_layer::kMillimetresPerMetre;
                block[i].point[2] = fault.where.Z() / pk_layer::kMillimetresPerMetre;
            }
        }
        *n_faults = static_cast<int>(count);
        *faults = block;
        return KI_no_errors;
    });
}

extern "C" void MENDEN(const int* body, const int* option, int* state, int* ifail) {
    classic_call("MENDEN", ifail, [&]() -> int {
        if (!body || !option || !state) return KI_null_argument;
        if (*option != 1) return KI_bad_token;
        int mended = 0;
        if (int code = pk_layer::mend_body(*body, &mended)) return code;
        *state = mended;
        return KI_no_errors;
    });
}
