// Completion: the Open CASCADE shape of a body made from its graph and the
// geometry attached to it (pk_topology.h).
//
// The shape is built on fresh TShapes, so it shares nothing another version
// of the body holds:
//   vertex   at its point;
//   edge     on its curve, over the range between its vertices' parameters
//            (the nearest points of the curve): a closed curve with one
//            vertex runs [t, t + period], one with none the whole curve (with
//            a vertex of its own at the start, untagged, as Open CASCADE
//            needs one); an SP curve gives the edge a pcurve on its surface,
//            from which the 3D curve is made;
//   loop     a wire; +e FORWARD and -e REVERSED, each flipped in a face of
//            opposite sense, since a REVERSED face flips the orientation its
//            edges show: through the shell every edge then shows its loop's
//            sign. A vertex loop adds nothing to the wire list; where the
//            face's surface is singular at the vertex (a cone's apex, a
//            sphere's pole) it becomes a degenerate edge there, for Open
//            CASCADE to join to the face's other loop by a seam;
//   face     on its surface, FORWARD in its shell when its normal runs along
//            the surface's (same_sense), REVERSED otherwise;
//   body     a solid of its shells (solid), its shell or a compound of its
//            shells (sheet), a compound of its edges (wire), its vertex
//            (acorn). Wire and acorn bodies' faces have no surfaces and make
//            nothing; nor does, in a sheet, a face without a surface that is
//            the back of a lamina (its loops run the other way over the
//            edges of a face with a surface), while any other face without
//            a surface is geometry missing.
// Then what Open CASCADE needs and the graph does not hold: pcurves (planes
// exactly, other surfaces by ShapeFix_Edge), seams (ShapeFix_Face's missing
// seam fix), natural bounds of faces whose only loops are vertex loops (a
// sphere), same-parameter edges and consistent tolerances. ShapeFix's
// orientation fixes are never run: an inside-out body stays inside out (its
// volume negative), so that the checks can tell.
//
// Tags: every graph entity's shape is found again through the fixes'
// replacement history; seams and degenerate edges added get none (a vertex
// loop's vertex keeps its tag on the vertex of the degenerate edge or of the
// natural bound at its point). Where the body's shape is itself an entity's
// (a sheet's one shell, an acorn's vertex), tag_of gives the entity's tag.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeExtend_Status.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// Tolerances of the shapes made (millimetres): edges and faces Open
// CASCADE's confusion distance; vertices the kernel's linear precision, how
// far a vertex may lie from the curves and surfaces meeting at it.
constexpr double kShapeTolerance = 1e-7;
constexpr double kVertexTolerance = kLinearPrecision * kMillimetresPerMetre;
// Samples per edge of the deviation measure (as many as Open CASCADE's edge
// check takes) and the margin over the deviation found, for the points
// between the samples.
constexpr int kCheckSamples = 23;
constexpr double kDeviationMargin = 1.5;

// A vertex loop on a face: the face (as made, before the fixes) and the
// vertex's tag.
struct VertexLoop {
    TopoDS_Face face;
    int vertex;
};

// Whether a face without a surface is the back of a lamina: each of its
// loops runs over the edges of a loop of a face with a surface, the other
// way (a disc scribed on a minimal body has two faces sharing its circle,
// and a surface is attached to one of them). Such a face adds nothing to
// the shape of a sheet.
bool is_lamina_back(const TopologyData& face, const TopologyData& shell) {
    if (face.geometry || face.child_tags().empty()) return false;
    auto signed_edges = [](int loop_tag, bool negate) {
        std::vector<int> edges;
        const TopologyData* loop = nullptr;
        if (find_topology(loop_tag, &loop, KI_class_loop) != KI_no_errors) return edges;
        for (int child : loop->child_tags()) edges.push_back(negate ? -child : child);
        std::sort(edges.begin(), edges.end());
        return edges;
    };
    std::vector<std::vector<int>> surfaced_loops;
    for (int other_tag : shell.child_tags()) {
        const TopologyData* other = nullptr;
        if (find_topology(other_tag, &other, KI_class_face) != KI_no_errors || !other->geometry) continue;
        for (int loop_tag : other->child_tags()) surfaced_loops.push_back(signed_edges(loop_tag, false));
    }
    for (int loop_tag : face.child_tags()) {
        const std::vector<int> reversed = signed_edges(loop_tag, true);
        if (reversed.empty() ||
            std::find(surfaced_loops.begin(), surfaced_loops.end(), reversed) == surfaced_loops.end())
            return false;
    }
    return true;
}

class Completion {
public:
    explicit Completion(int body_type) : body_type_(body_type) {}

    int build(int body_tag, const TopologyData& body);
    // The finished shape and the tags of its entities.
    int finish(int body_tag, CompletedBody* out);

private:
    int topology(int tag, int cls, const TopologyData** found);
    int vertex(int tag, TopoDS_Vertex* made);
    int edge(int tag, TopoDS_Edge* made);
    int face(int tag, TopoDS_Face* made, bool* has_surface);
    int shell(int tag, TopoDS_Shell* made);
    void remember(int tag, const TopoDS_Shape& shape) {
        order_.emplace_back(tag, shape);
        made_.emplace(tag, shape);
    }
    const TopoDS_Shape* made(int tag) const {
        auto found = made_.find(tag);
        return found == made_.end() ? nullptr : &found->second;
    }
    void add_pcurves(const TopoDS_Face& face);
    void add_degenerate_edges(TopoDS_Face& face, const std::vector<int>& vertices);
    int fix_faces();
    void widen_edges_within_precision();

    BRep_Builder builder_;
    int body_type_;
    TopoDS_Shape shape_;
    std::unordered_map<int, TopoDS_Shape> made_;           // tag -> shape as made
    std::vector<std::pair<int, TopoDS_Shape>> order_;      // the same, in the order made
    std::vector<TopoDS_Face> faces_;                        // faces with surfaces, in order
    std::vector<VertexLoop> vertex_loops_;
    TopTools_DataMapOfShapeReal deviations_;                // edge -> same-parameter deviation, -1 failed
    Handle(ShapeBuild_ReShape) context_ = new ShapeBuild_ReShape;
};

int Completion::topology(int tag, int cls, const TopologyData** found) {
    const Entity* entity = session().find(tag);
    if (!entity) return KI_bad_tag;
    *found = std::get_if<TopologyData>(entity);
    if (!*found || (*found)->cls != cls) return KI_wrong_class;
    return KI_no_errors;
}

int Completion::vertex(int tag, TopoDS_Vertex* made_vertex) {
    if (const TopoDS_Shape* done = made(tag)) {
        *made_vertex = TopoDS::Vertex(*done);
        return KI_no_errors;
    }
    const TopologyData* data = nullptr;
    if (int code = topology(tag, KI_class_vertex, &data)) return code;
    const gp_Pnt* point = data->geometry ? std::get_if<gp_Pnt>(&data->geometry->geometry) : nullptr;
    if (!point) return KI_geometry_missing;
    builder_.MakeVertex(*made_vertex, *point, kVertexTolerance);
    remember(tag, *made_vertex);
    return KI_no_errors;
}

// The Open CASCADE parameter of the point of a curve (of the edge's curve
// handle, or of its (u, v) curve) nearest to a point: exact for lines and
// conics, by the layer's search otherwise.
double parameter_of(const CurveData& curve, const gp_Pnt& point) {
    if (!lies_on_surface(curve)) {
        Handle(Geom_Curve) basis = curve.curve;
        if (auto line = Handle(Geom_Line)::DownCast(basis)) return ElCLib::Parameter(line->Lin(), point);
        if (auto circle = Handle(Geom_Circle)::DownCast(basis)) return ElCLib::Parameter(circle->Circ(), point);
        if (auto ellipse = Handle(Geom_Ellipse)::DownCast(basis)) return ElCLib::Parameter(ellipse->Elips(), point);
    }
    double t = 0.0, distance = 0.0;
    if (!nearest_parameter(curve, point, &t, &distance)) {
        double t1 = 0.0;
        curve_interval(curve, &t, &t1);
    }
    return occt_parameter(curve, t);
}

int Completion::edge(int tag, TopoDS_Edge* made_edge) {
    if (const TopoDS_Shape* done = made(tag)) {
        *made_edge = TopoDS::Edge(*done);
        return KI_no_errors;
    }
    const TopologyData* data = nullptr;
    if (int code = topology(tag, KI_class_edge, &data)) return code;
    const CurveData* curve = data->geometry ? std::get_if<CurveData>(&data->geometry->geometry) : nullptr;
    if (!curve || (curve->curve.IsNull() && (curve->uv.IsNull() || curve->on.IsNull()))) return KI_geometry_missing;
    const std::vector<int>& ends = data->child_tags();
    if (ends.size() > 2) return KI_wrong_class;
    TopoDS_Vertex vertices[2];
    for (std::size_t i = 0; i < ends.size(); ++i)
        if (int code = vertex(ends[i], &vertices[i])) return code;

    // The curve's own range, in Open CASCADE parameters.
    double t0 = 0.0, t1 = 0.0;
    curve_interval(*curve, &t0, &t1);
    double first = occt_parameter(*curve, t0), last = occt_parameter(*curve, t1);
    const bool on_surface = lies_on_surface(*curve);
    const bool trimmed = !on_surface && curve->curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve));
    const bool periodic = !on_surface && !trimmed && curve->curve->IsPeriodic();
    const double period = periodic ? curve->curve->Period() : 0.0;
    if (ends.size() == 2) {
        double a = parameter_of(*curve, BRep_Tool::Pnt(vertices[0]));
        double b = parameter_of(*curve, BRep_Tool::Pnt(vertices[1]));
        if (periodic) {
            while (b <= a + Precision::PConfusion()) b += period;
        } else if (b < a) {
            // The vertices run against the curve: the edge is kept over the
            // range between them, for the checks to report.
            std::swap(a, b);
        }
        first = a;
        last = b;
    } else if (ends.size() == 1 && periodic) {
        first = parameter_of(*curve, BRep_Tool::Pnt(vertices[0]));
        last = first + period;
    } else if (periodic) {
        last = first + period;
    }
    if (ends.empty()) {
        // A ring edge: Open CASCADE needs a vertex, which gets no tag.
        gp_Pnt start = on_surface ? curve->on->Value(curve->uv->Value(first).X(), curve->uv->Value(first).Y())
                                  : curve->curve->Value(first);
        builder_.MakeVertex(vertices[0], start, kVertexTolerance);
    }
    if (ends.size() != 2) vertices[1] = vertices[0];

    if (on_surface) {
        builder_.MakeEdge(*made_edge);
        builder_.UpdateEdge(*made_edge, curve->uv, curve->on, TopLoc_Location(), kShapeTolerance);
    } else {
        builder_.MakeEdge(*made_edge, curve->curve, kShapeTolerance);
    }
    builder_.Add(*made_edge, vertices[0].Oriented(TopAbs_FORWARD));
    builder_.Add(*made_edge, vertices[1].Oriented(TopAbs_REVERSED));
    builder_.Range(*made_edge, first, last);
    if (on_surface) BRepLib::BuildCurve3d(*made_edge, kShapeTolerance);
    remember(tag, *made_edge);
    return KI_no_errors;
}

int Completion::face(int tag, TopoDS_Face* made_face, bool* has_surface) {
    const TopologyData* data = nullptr;
    if (int code = topology(tag, KI_class_face, &data)) return code;
    const SurfaceData* surface = data->geometry ? std::get_if<SurfaceData>(&data->geometry->geometry) : nullptr;
    *has_surface = surface && !surface->surface.IsNull();
    if (!*has_surface) return KI_geometry_missing;
    builder_.MakeFace(*made_face, surface->surface, TopLoc_Location(), kShapeTolerance);
    std::vector<int> vertex_loops;
    for (int loop_tag : data->child_tags()) {
        const TopologyData* loop = nullptr;
        if (int code = topology(loop_tag, KI_class_loop, &loop)) return code;
        const std::vector<int>& members = loop->child_tags();
        if (members.size() == 1 && members[0] > 0) {
            const Entity* only = session().find(members[0]);
            const TopologyData* member = only ? std::get_if<TopologyData>(only) : nullptr;
            if (member && member->cls == KI_class_vertex) {
                TopoDS_Vertex apex;
                if (int code = vertex(members[0], &apex)) return code;
                vertex_loops.push_back(members[0]);
                continue;
            }
        }
        TopoDS_Wire wire;
        builder_.MakeWire(wire);
        for (int signed_edge : members) {
            if (signed_edge == 0) return KI_bad_tag;
            TopoDS_Edge member;
            if (int code = edge(std::abs(signed_edge), &member)) return code;
            TopAbs_Orientation orientation = signed_edge > 0 ? TopAbs_FORWARD : TopAbs_REVERSED;
            if (!data->same_sense) orientation = TopAbs::Reverse(orientation);
            builder_.Add(wire, member.Oriented(orientation));
        }
        wire.Closed(Standard_True);
        builder_.Add(*made_face, wire);
        remember(loop_tag, wire);
    }
    add_degenerate_edges(*made_face, vertex_loops);
    for (int apex : vertex_loops) vertex_loops_.push_back({*made_face, apex});
    const TopoDS_Face oriented = TopoDS::Face(made_face->Oriented(data->same_sense ? TopAbs_FORWARD : TopAbs_REVERSED));
    remember(tag, oriented);
    faces_.push_back(*made_face);
    *made_face = oriented;
    return KI_no_errors;
}

// For each vertex loop at a point where the face's surface is singular (a
// cone's apex, a sphere's pole), a degenerate edge there along the singular
// line of (u, v), in its own wire, running so that the face lies on its left
// in (u, v): Open CASCADE's missing seam fix joins it to the face's other
// loop. A face whose only loops are vertex loops gets its natural bound
// instead (fix_faces).
void Completion::add_degenerate_edges(TopoDS_Face& face, const std::vector<int>& vertices) {
    if (vertices.empty()) return;
    TopExp_Explorer any_edge(face, TopAbs_EDGE);
    if (!any_edge.More()) return;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    Handle(ShapeAnalysis_Surface) analysis = new ShapeAnalysis_Surface(surface);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    surface->Bounds(u0, u1, v0, v1);
    // A point of the face's edges, to tell on which side of the singular
    // line the face lies.
    const TopoDS_Edge some_edge = TopoDS::Edge(any_edge.Current());
    double e0 = 0.0, e1 = 0.0;
    Handle(Geom_Curve) edge_curve = BRep_Tool::Curve(some_edge, e0, e1);
    if (edge_curve.IsNull()) return;
    const gp_Pnt2d inside = analysis->ValueOfUV(edge_curve->Value(0.5 * (e0 + e1)), kVertexTolerance);
    for (int tag : vertices) {
        const TopoDS_Vertex apex = TopoDS::Vertex(made_.at(tag));
        const gp_Pnt point = BRep_Tool::Pnt(apex);
        if (!analysis->IsDegenerated(point, kVertexTolerance)) continue;
        const gp_Pnt2d at = analysis->ValueOfUV(point, kVertexTolerance);
        // Singular along u (v fixed, as at a cone's apex or a sphere's pole)
        // when moving along u stays at the point; otherwise along v.
        const bool along_u = !Precision::IsInfinite(u0) && !Precision::IsInfinite(u1) &&
                             surface->Value(u0 + 0.37 * (u1 - u0), at.Y()).Distance(point) <= kVertexTolerance;
        Handle(Geom2d_Line) line;
        double first = 0.0, last = 0.0;
        if (along_u) {
            // The face above (larger v): the line runs along +u; below: -u.
            const bool above = inside.Y() > at.Y();
            line = new Geom2d_Line(gp_Pnt2d(above ? u0 : u1, at.Y()), gp_Dir2d(above ? 1.0 : -1.0, 0.0));
            last = u1 - u0;
        } else {
            if (Precision::IsInfinite(v0) || Precision::IsInfinite(v1)) continue;
            const bool right = inside.X() > at.X();
            line = new Geom2d_Line(gp_Pnt2d(at.X(), right ? v1 : v0), gp_Dir2d(0.0, right ? -1.0 : 1.0));
            last = v1 - v0;
        }
        TopoDS_Edge degenerate;
        builder_.MakeEdge(degenerate);
        builder_.UpdateEdge(degenerate, line, face, kShapeTolerance);
        builder_.Range(degenerate, first, last);
        builder_.Degenerated(degenerate, Standard_True);
        builder_.Add(degenerate, apex.Oriented(TopAbs_FORWARD));
        builder_.Add(degenerate, apex.Oriented(TopAbs_REVERSED));
        TopoDS_Wire wire;
        builder_.MakeWire(wire);
        builder_.Add(wire, degenerate);
        wire.Closed(Standard_True);
        builder_.Add(face, wire);
    }
}

int Completion::shell(int tag, TopoDS_Shell* made_shell) {
    const TopologyData* data = nullptr;
    if (int code = topology(tag, KI_class_shell, &data)) return code;
    builder_.MakeShell(*made_shell);
    for (int face_tag : data->child_tags()) {
        const TopologyData* face_data = nullptr;
        if (body_type_ == KI_body_sheet && find_topology(face_tag, &face_data, KI_class_face) == KI_no_errors &&
            is_lamina_back(*face_data, *data))
            continue;
        TopoDS_Face member;
        bool has_surface = false;
        if (int code = face(face_tag, &member, &has_surface)) return code;
        builder_.Add(*made_shell, member);
    }
    made_shell->Closed(BRep_Tool::IsClosed(*made_shell));
    remember(tag, *made_shell);
    return KI_no_errors;
}

int Completion::build(int body_tag, const TopologyData& body) {
    if (body_type_ == KI_body_wire || body_type_ == KI_body_acorn) {
        // The edges and vertices of its surface-less faces, in graph order.
        std::vector<int> edges, vertices;
        for (int tag : body_entities(body_tag)) {
            const TopologyData* member = nullptr;
            if (find_topology(tag, &member) != KI_no_errors) continue;
            if (member->cls == KI_class_edge) edges.push_back(tag);
            if (member->cls == KI_class_vertex) vertices.push_back(tag);
        }
        TopoDS_Compound compound;
        builder_.MakeCompound(compound);
        for (int tag : edges) {
            TopoDS_Edge member;
            if (int code = edge(tag, &member)) return code;
            builder_.Add(compound, member);
        }
        for (int tag : vertices) {
            TopoDS_Vertex member;
            if (int code = vertex(tag, &member)) return code;
        }
        if (body_type_ == KI_body_acorn && edges.empty() && !vertices.empty())
            shape_ = made_.at(vertices.front());
        else
            shape_ = compound;
        return KI_no_errors;
    }
    std::vector<TopoDS_Shell> shells;
    for (int shell_tag : body.child_tags()) {
        TopoDS_Shell member;
        if (int code = shell(shell_tag, &member)) return code;
        shells.push_back(member);
    }
    if (body_type_ == KI_body_solid) {
        TopoDS_Solid solid;
        builder_.MakeSolid(solid);
        for (const TopoDS_Shell& member : shells) builder_.Add(solid, member);
        shape_ = solid;
    } else if (shells.size() == 1) {
        shape_ = shells.front();
    } else {
        TopoDS_Compound compound;
        builder_.MakeCompound(compound);
        for (const TopoDS_Shell& member : shells) builder_.Add(compound, member);
        shape_ = compound;
    }
    return fix_faces();
}

// Pcurves of the face's edges: exact on a plane, projected otherwise.
void Completion::add_pcurves(const TopoDS_Face& face) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) {
        TopTools_ListOfShape edges;
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
            if (!BRep_Tool::Degenerated(TopoDS::Edge(it.Current()))) edges.Append(it.Current());
        BRepLib::BuildPCurveForEdgesOnPlane(edges, face);
    }
    // One analysis of the surface for all the face's edges: the projector
    // of the one edge fix keeps the (u, v) of the last edge's ends while its
    // surface stays the same, so that an edge starting where the previous
    // one ended starts its search there instead of over the whole surface.
    ShapeAnalysis_Edge analysis;
    ShapeFix_Edge fix;
    Handle(ShapeAnalysis_Surface) surface_analysis;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& member = TopoDS::Edge(it.Current());
        if (analysis.HasPCurve(member, face)) continue;
        if (surface_analysis.IsNull()) surface_analysis = new ShapeAnalysis_Surface(surface);
        fix.FixAddPCurve(member, face, Standard_False, surface_analysis, kShapeTolerance);
    }
    if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) return;
    // Each pcurve was projected alone, so on a closed surface one may lie a
    // whole period away from its neighbours (a half cylinder's straight edge
    // at u = 0 beside an arc ending at u = 2 pi): shift them into one
    // connected loop.
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        ShapeFix_Wire wire_fix(TopoDS::Wire(it.Current()), face, kShapeTolerance);
        wire_fix.FixShifted();
    }
}

// Stops between faces once the call must stop (stop_requested).
int Completion::fix_faces() {
    stop_requested();  // the call's time budget starts, if it has not
    for (const TopoDS_Face& face : faces_) {
        if (int code = stop_requested()) return code;
        add_pcurves(face);
    }
    for (const TopoDS_Face& face : faces_) {
        if (int code = stop_requested()) return code;
        ShapeFix_Face fix;
        fix.SetContext(context_);
        fix.Init(face);
        fix.SetPrecision(kShapeTolerance);
        TopExp_Explorer any_wire(face, TopAbs_WIRE);
        if (any_wire.More())
            fix.FixMissingSeam();
        else
            fix.FixAddNaturalBound();
    }
    shape_ = context_->Apply(shape_);
    BRepLib::SameParameter(shape_, kShapeTolerance);
    BRepLib::UpdateTolerances(shape_, Standard_False);
    widen_edges_within_precision();
    return KI_no_errors;
}

// The kernel accepts an edge whose curve lies within its linear precision of
// the surfaces of its faces; Open CASCADE checks each edge against its own
// tolerance. An edge made at the shape tolerance whose curve and pcurves
// deviate by more than that, but not by more than the precision, gets the
// deviation as its tolerance (its vertices are made at the precision
// already), so that a body the kernel accepts passes Open CASCADE's check
// too. Larger deviations stay as they are: the kernel would refuse them.
// Each edge's deviation is kept with the shape for the edge repair, which
// would measure the same again.
void Completion::widen_edges_within_precision() {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape_, TopAbs_EDGE, edges);
    ShapeAnalysis_Edge analysis;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(edge)) continue;
        const double tolerance = BRep_Tool::Tolerance(edge);
        double deviation = 0;
        analysis.CheckSameParameter(edge, deviation, kCheckSamples);
        if (analysis.Status(ShapeExtend_FAIL)) {
            deviations_.Bind(edge, -1.0);
            continue;
        }
        deviations_.Bind(edge, deviation);
        const double widened = std::min(kVertexTolerance, kDeviationMargin * deviation);
        if (deviation > tolerance && deviation <= kVertexTolerance && widened > tolerance)
            builder_.UpdateEdge(edge, widened);
    }
}

int Completion::finish(int body_tag, CompletedBody* out) {
    out->shape = shape_;
    out->same_parameter_deviation = deviations_;
    TopTools_IndexedMapOfShape present;
    TopExp::MapShapes(shape_, present);
    auto keep = [&](int tag, const TopoDS_Shape& shape) {
        if (out->shape_of.count(tag)) return;
        out->shape_of.emplace(tag, shape);
        out->tag_of.Bind(shape, tag);
    };
    keep(body_tag, shape_);
    for (const auto& [tag, original] : order_) {
        TopoDS_Shape now = context_->Value(original);
        if (now.IsNull() || !present.Contains(now)) now = original;
        if (!present.Contains(now)) continue;
        keep(tag, now);
    }
    // A vertex loop's vertex replaced by the natural bound's: the vertex of
    // the completed face at its point.
    for (const VertexLoop& loop : vertex_loops_) {
        if (out->shape_of.count(loop.vertex)) continue;
        const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(made_.at(loop.vertex)));
        const TopoDS_Shape face = context_->Value(loop.face);
        for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
            const TopoDS_Vertex& candidate = TopoDS::Vertex(it.Current());
            if (BRep_Tool::Pnt(candidate).Distance(point) <= BRep_Tool::Tolerance(candidate) + kVertexTolerance &&
                !out->tag_of.IsBound(candidate)) {
                keep(loop.vertex, candidate);
                break;
            }
        }
    }
    return KI_no_errors;
}

// Raises the tolerance of each edge and vertex of a completed body that
// SETLEN gave one to that tolerance: edges first, then vertices, whose kept
// tolerances SETLEN holds at least as large as their edges'. Raises only.
void apply_kept_tolerances(const CompletedBody& completed) {
    BRep_Builder builder;
    for (TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_VERTEX}) {
        for (const auto& [tag, shape] : completed.shape_of) {
            if (shape.ShapeType() != kind) continue;
            const double tolerance = kept_tolerance(tag);
            if (tolerance <= 0.0) continue;
            if (kind == TopAbs_EDGE)
                builder.UpdateEdge(TopoDS::Edge(shape), tolerance);
            else
                builder.UpdateVertex(TopoDS::Vertex(shape), tolerance);
        }
    }
}


// The kept completed shape of a body when it is of the body's version, or
// (geometry_only) of its shape version; null otherwise.
std::shared_ptr<const CompletedBody> kept_shape(const TopologyData& body, bool geometry_only) {
    if (!body.extras || !body.extras->completed) return nullptr;
    const CompletedBody& kept = *body.extras->completed;
    if (kept.version == body.extras->version) return body.extras->completed;
    if (geometry_only && kept.shape_version == body.extras->shape_version) return body.extras->completed;
    return nullptr;
}

}  // namespace

namespace {

std::shared_ptr<const TopTools_IndexedDataMapOfShapeListOfShape> ancestors(const TopoDS_Shape& shape,
                                                                           TopAbs_ShapeEnum of, TopAbs_ShapeEnum in) {
    auto map = std::make_shared<TopTools_IndexedDataMapOfShapeListOfShape>();
    TopExp::MapShapesAndUniqueAncestors(shape, of, in, *map);
    return map;
}

}  // namespace

bool is_lamina_back_face(int body_tag, int face_tag) {
    const TopologyData* body = nullptr;
    const TopologyData* face = nullptr;
    if (find_body(body_tag, &body) != KI_no_errors || find_topology(face_tag, &face, KI_class_face) != KI_no_errors)
        return false;
    if (!body->extras || body->extras->body_type != KI_body_sheet) return false;
    for (int shell_tag : body->child_tags()) {
        const TopologyData* shell = nullptr;
        if (find_topology(shell_tag, &shell, KI_class_shell) != KI_no_errors) continue;
        const std::vector<int>& faces = shell->child_tags();
        if (std::find(faces.begin(), faces.end(), face_tag) != faces.end()) return is_lamina_back(*face, *shell);
    }
    return false;
}

std::shared_ptr<CompletedBody> copy_completed(const CompletedBody& before) {
    BRepBuilderAPI_Copy copier(before.shape, /*copyGeom=*/Standard_False);
    auto copy = std::make_shared<CompletedBody>();
    copy->shape = copier.Shape();
    copy->version = before.version;
    copy->shape_version = before.shape_version;
    for (TopTools_DataMapIteratorOfDataMapOfShapeInteger it(before.tag_of); it.More(); it.Next())
        copy->tag_of.Bind(copier.ModifiedShape(it.Key()), it.Value());
    for (const auto& [tag, shape] : before.shape_of)
        copy->shape_of.emplace(tag, copier.ModifiedShape(shape).Oriented(shape.Orientation()));
    // The copy shares the curves and pcurves, so their distances stay.
    for (TopTools_DataMapIteratorOfDataMapOfShapeReal it(before.same_parameter_deviation); it.More(); it.Next())
        copy->same_parameter_deviation.Bind(copier.ModifiedShape(it.Key()), it.Value());
    return copy;
}

const TopTools_IndexedDataMapOfShapeListOfShape& CompletedBody::edges_at_vertices() const {
    if (!edges_at_vertices_) edges_at_vertices_ = ancestors(shape, TopAbs_VERTEX, TopAbs_EDGE);
    return *edges_at_vertices_;
}

const TopTools_IndexedDataMapOfShapeListOfShape& CompletedBody::faces_at_edges() const {
    if (!faces_at_edges_) faces_at_edges_ = ancestors(shape, TopAbs_EDGE, TopAbs_FACE);
    return *faces_at_edges_;
}

const std::vector<CompletedBody::ShellCheck>& CompletedBody::shell_checks() const {
    if (shell_checks_) return *shell_checks_;
    auto checks = std::make_shared<std::vector<ShellCheck>>();
    auto in_valid = std::make_shared<TopTools_MapOfOrientedShape>();
    for (TopExp_Explorer shells(shape, TopAbs_SHELL); shells.More(); shells.Next()) {
        const TopoDS_Shape& piece = shells.Current();
        ShellCheck check;
        check.shell = piece;
        BRepCheck_Analyzer analyzer(piece);
        check.valid = analyzer.IsValid();
        if (check.valid) {
            for (TopoDS_Iterator faces(piece); faces.More(); faces.Next()) in_valid->Add(faces.Value());
        } else {
            for (TopAbs_ShapeEnum kind : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_WIRE, TopAbs_FACE, TopAbs_SHELL}) {
                TopTools_IndexedMapOfShape shapes;
                TopExp::MapShapes(piece, kind, shapes);
                for (int i = 1; i <= shapes.Extent(); ++i) {
                    const Handle(BRepCheck_Result)& result = analyzer.Result(shapes(i));
                    if (result.IsNull()) continue;
                    for (BRepCheck_ListOfStatus::Iterator s(result->Status()); s.More(); s.Next())
                        check.statuses.push_back({s.Value(), shapes(i), TopoDS_Shape()});
                    for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext()) {
                        for (BRepCheck_ListOfStatus::Iterator s(result->StatusOnShape()); s.More(); s.Next())
                            check.statuses.push_back({s.Value(), shapes(i), result->ContextualShape()});
                    }
                }
            }
        }
        checks->push_back(std::move(check));
    }
    shell_checks_ = std::move(checks);
    faces_in_valid_shells_ = std::move(in_valid);
    return *shell_checks_;
}

bool CompletedBody::in_valid_shell(const TopoDS_Shape& face) const {
    shell_checks();
    return faces_in_valid_shells_->Contains(face);
}

int complete_body(int body, std::shared_ptr<const CompletedBody>* completed) {
    const TopologyData* data = nullptr;
    if (int code = find_body(body, &data)) return code;
    if (std::shared_ptr<const CompletedBody> kept = kept_shape(*data, false)) {
        *completed = std::move(kept);
        return KI_no_errors;
    }
    std::shared_ptr<CompletedBody> made;
    try {
        if (std::shared_ptr<const CompletedBody> same_shape = kept_shape(*data, true)) {
            // Only tolerances changed since: a copy of the kept shape takes them.
            made = copy_completed(*same_shape);
        } else {
            made = std::make_shared<CompletedBody>();
            Completion completion(data->extras ? data->extras->body_type : 0);
            if (int code = completion.build(body, *data)) return code;
            if (int code = completion.finish(body, made.get())) return code;
        }
        apply_kept_tolerances(*made);
    } catch (const std::bad_alloc&) {
        return KI_out_of_memory;
    } catch (const Standard_Failure&) {
        return KI_invalid_geometry;
    }
    made->version = data->extras ? data->extras->version : 0;
    made->shape_version = data->extras ? data->extras->shape_version : 0;
    if (data->extras) data->extras->completed = made;
    *completed = std::move(made);
    return KI_no_errors;
}

int complete_body_geometry(int body, std::shared_ptr<const CompletedBody>* completed) {
    const TopologyData* data = nullptr;
    if (int code = find_body(body, &data)) return code;
    if (std::shared_ptr<const CompletedBody> kept = kept_shape(*data, true)) {
        *completed = std::move(kept);
        return KI_no_errors;
    }
    return complete_body(body, completed);
}

}  // namespace pk_layer
