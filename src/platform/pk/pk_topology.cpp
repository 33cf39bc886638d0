// The body model's shared parts: reading the graph, giving a body a new
// version, and making a graph from an Open CASCADE shape with the tags an
// operation keeps (pk_topology.h).
#include "platform/pk/pk_topology.h"

#include "platform/pk/pk_geometry.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <Geom_Surface.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace pk_layer {

// --- Reading the graph ---------------------------------------------------------

int find_topology(int tag, const TopologyData** topology, int wanted_class) {
    const Entity* entity = session().find(tag);
    if (!entity) return KI_bad_tag;
    const TopologyData* found = std::get_if<TopologyData>(entity);
    if (!found || (wanted_class != 0 && found->cls != wanted_class)) return KI_wrong_class;
    *topology = found;
    return KI_no_errors;
}

int find_body(int tag, const TopologyData** body) { return find_topology(tag, body, KI_class_body); }

std::vector<int> body_entities(int body) {
    std::vector<int> order;
    std::unordered_set<int> seen;
    std::vector<int> stack{body};
    while (!stack.empty()) {
        const int tag = stack.back();
        stack.pop_back();
        if (!seen.insert(tag).second) continue;
        const TopologyData* topology = nullptr;
        if (find_topology(tag, &topology) != KI_no_errors) continue;
        order.push_back(tag);
        const std::vector<int>& children = topology->child_tags();
        // Depth first, children in order: push them last first.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            const int child_tag = std::abs(*child);
            if (child_tag != 0 && !seen.count(child_tag)) stack.push_back(child_tag);
        }
    }
    return order;
}

// --- Changing the graph -----------------------------------------------------------

int touch_body(int body) {
    const TopologyData* found = nullptr;
    if (int code = find_body(body, &found)) return code;
    TopologyData changed = *found;
    auto extras = found->extras ? std::make_shared<TopologyExtras>(*found->extras) : std::make_shared<TopologyExtras>();
    give_new_version(extras.get());
    extras->completed.reset();
    changed.extras = std::move(extras);
    return session().replace(body, std::move(changed));
}

void give_new_version(TopologyExtras* body_extras) {
    body_extras->version = session().new_version();
    body_extras->shape_version = body_extras->version;
}

double kept_tolerance(int tag) {
    const TopologyData* entity = nullptr;
    if (find_topology(tag, &entity) != KI_no_errors || !entity->extras) return 0.0;
    if (entity->cls != KI_class_edge && entity->cls != KI_class_vertex) return 0.0;
    return entity->extras->tolerance;
}

int delete_with_attributes(const std::vector<int>& tags) {
    Session& s = session();
    // What each owns is read before anything goes: a removed payload moves
    // into the journal.
    std::vector<int> doomed;
    for (int tag : tags) {
        const TopologyData* entity = nullptr;
        if (find_topology(tag, &entity) != KI_no_errors) continue;
        if (entity->extras)
            for (int attribute : entity->extras->attributes)
                if (s.find(attribute)) doomed.push_back(attribute);
        doomed.push_back(tag);
    }
    for (int tag : doomed)
        if (int code = s.remove(tag)) return code;
    return KI_no_errors;
}

// --- Attributes -----------------------------------------------------------------

int copy_attributes(int from, int to) {
    const TopologyData* source = nullptr;
    if (int code = find_topology(from, &source)) return code;
    const TopologyData* target = nullptr;
    if (int code = find_topology(to, &target)) return code;
    if (!source->extras || source->extras->attributes.empty()) return KI_no_errors;
    const std::vector<int> attributes = source->extras->attributes;
    std::vector<int> copies;
    for (int attribute : attributes) {
        const Entity* entity = session().find(attribute);
        const AttributeData* data = entity ? std::get_if<AttributeData>(entity) : nullptr;
        if (!data || !data->attribute) continue;
        auto copy = std::make_shared<Attribute>(*data->attribute);
        copy->owner = to;
        int made = 0;
        if (int code = session().add(AttributeData{std::move(copy)}, &made)) return code;
        copies.push_back(made);
    }
    if (copies.empty()) return KI_no_errors;
    // Looked up again: adding entities may have grown the table.
    if (int code = find_topology(to, &target)) return code;
    TopologyData changed = *target;
    auto extras = target->extras ? std::make_shared<TopologyExtras>(*target->extras) : std::make_shared<TopologyExtras>();
    extras->attributes.insert(extras->attributes.end(), copies.begin(), copies.end());
    changed.extras = std::move(extras);
    return session().replace(to, std::move(changed));
}

// --- Open CASCADE shapes ------------------------------------------------------------

bool planar_face(const TopoDS_Shape& shape, gp_Dir* normal) {
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return false;
    const TopoDS_Face& face = TopoDS::Face(shape);
    if (BRep_Tool::Surface(face).IsNull()) return false;
    const BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() != GeomAbs_Plane) return false;
    if (normal) *normal = surface.Plane().Axis().Direction();
    return true;
}

int body_type_of(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return 0;
    TopTools_IndexedMapOfShape solids, faces, edges, vertices;
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    if (solids.Extent() > 0) {
        // Solids only: no face outside them.
        TopTools_IndexedMapOfShape solid_faces;
        for (int i = 1; i <= solids.Extent(); ++i) TopExp::MapShapes(solids(i), TopAbs_FACE, solid_faces);
        return solid_faces.Extent() == faces.Extent() ? KI_body_solid : 0;
    }
    if (faces.Extent() > 0) return KI_body_sheet;
    if (edges.Extent() > 0) return KI_body_wire;
    if (vertices.Extent() == 1) return KI_body_acorn;
    return 0;
}

int complete_solid_or_sheet(int body_tag, int* type, std::shared_ptr<const CompletedBody>* completed) {
    const TopologyData* body = nullptr;
    if (int code = find_body(body_tag, &body)) return code;
    *type = body->extras ? body->extras->body_type : 0;
    if (*type != KI_body_solid && *type != KI_body_sheet) return KI_wrong_class;
    return complete_body(body_tag, completed);
}

void keep_tags(const CompletedBody& before, const BRepTools_History* history, KeptTags* kept) {
    for (TopTools_DataMapIteratorOfDataMapOfShapeInteger it(before.tag_of); it.More(); it.Next()) {
        if (!kept->IsBound(it.Key())) kept->Bind(it.Key(), it.Value());
    }
    if (!history) return;
    for (TopTools_DataMapIteratorOfDataMapOfShapeInteger it(before.tag_of); it.More(); it.Next()) {
        if (!BRepTools_History::IsSupportedType(it.Key())) continue;
        for (TopTools_ListOfShape::Iterator m(history->Modified(it.Key())); m.More(); m.Next()) {
            if (!kept->IsBound(m.Value())) kept->Bind(m.Value(), it.Value());
        }
    }
}

CompletedBody entities_of(int body_tag, const CompletedBody& body) {
    CompletedBody entities;
    entities.version = body.version;
    entities.shape = body.shape;
    for (const auto& [tag, shape] : body.shape_of) {
        if (tag == body_tag) continue;
        entities.shape_of.emplace(tag, shape);
        if (!entities.tag_of.IsBound(shape)) entities.tag_of.Bind(shape, tag);
    }
    return entities;
}

namespace {

// The kernel curve of an edge's curve, with the parameters the curve calls
// give curves of its type: a line's parameter in metres, a conic's angle, a
// B-spline's knots. Trims are taken off (the edge's vertices bound it);
// another kind of curve becomes the B-spline of its part the edge uses.
CurveData curve_of_edge(Handle(Geom_Curve) curve, double first, double last) {
    while (curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
    CurveData data;
    data.curve = curve;
    if (curve->IsKind(STANDARD_TYPE(Geom_Line))) {
        data.type = KI_curve_line;
        auto extras = std::make_shared<CurveExtras>();
        extras->parameter_scale = kMillimetresPerMetre;
        data.extras = std::move(extras);
    } else if (curve->IsKind(STANDARD_TYPE(Geom_Circle))) {
        data.type = KI_curve_circle;
    } else if (curve->IsKind(STANDARD_TYPE(Geom_Ellipse))) {
        data.type = KI_curve_ellipse;
    } else if (curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) {
        data.type = KI_curve_bspline;
    } else {
        try {
            data.curve = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last));
            data.type = KI_curve_bspline;
        } catch (const Standard_Failure&) {
            data.curve = curve;  // kept as it is, of no kernel type
        }
    }
    return data;
}

// The kernel surface of a face's surface, with the layer's parameters of
// surfaces of its type (see the surface calls); trims are taken off (the
// face's loops bound it). A surface of another kind keeps type 0 and Open
// CASCADE's own parameters. An imported extrusion's second parameter is the
// distance along its direction, in metres.
SurfaceData surface_of_face(Handle(Geom_Surface) surface) {
    while (surface->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
        surface = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)->BasisSurface();
    SurfaceData data;
    data.surface = surface;
    auto generator_scale = [](const Handle(Geom_Curve)& generator) {
        Handle(Geom_Curve) basis = generator;
        while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
            basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
        return basis->IsKind(STANDARD_TYPE(Geom_Line)) ? kMillimetresPerMetre : 1.0;
    };
    if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) {
        data.type = KI_surface_plane;
        data.parameters.scale_u = kMillimetresPerMetre;
        data.parameters.scale_v = kMillimetresPerMetre;
    } else if (surface->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) {
        data.type = KI_surface_cylinder;
        data.parameters = angle_second(kMillimetresPerMetre);
    } else if (surface->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) {
        data.type = KI_surface_cone;
        data.parameters = angle_second(kMillimetresPerMetre);
    } else if (surface->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) {
        data.type = KI_surface_sphere;
        data.parameters = angle_second(1.0);
    } else if (surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) {
        data.type = KI_surface_torus;
        data.parameters = angle_second(1.0);
    } else if (surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) {
        data.type = KI_surface_bspline;
    } else if (surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution))) {
        data.type = KI_surface_revolution;
        data.parameters = angle_second(generator_scale(Handle(Geom_SurfaceOfRevolution)::DownCast(surface)->BasisCurve()));
    } else if (surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) {
        data.type = KI_surface_extrusion;
        data.parameters.scale_u = generator_scale(Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(surface)->BasisCurve());
        data.parameters.scale_v = kMillimetresPerMetre;
    }
    return data;
}

// The longest wire wire_in_order looks at: its search for each edge's
// successor is quadratic in the edges, and longer wires are rare.
constexpr int kLongestOrderedWire = 32;

// Whether BRepTools_WireExplorer walks a wire without a choice to make, and
// the edges in the order it walks them in *edges when it does: every edge
// used forward or reversed with both its vertices, no two edges starting at
// one vertex (TopExp::Vertices with the wire's senses), and the walk from
// the wire's first edge (TopoDS_Iterator order), each edge followed by the
// one starting where it ends, passing every edge once and ending where the
// first edge starts. The explorer starts such a closed wire at its first
// edge and, with one edge leaving each vertex, takes that edge at each step
// without looking at the face's geometry, so its walk is this one; this
// finds it without the explorer's maps. A closed edge beside another (whose
// step the explorer tests in the face's (u, v) space) is left to it. false
// for any other wire (an open one, one with a degenerate edge or a seam
// beside another edge at a vertex, one of several cycles, one longer than
// kLongestOrderedWire), for the explorer. *as_held: whether that order is
// the wire's own.
bool wire_in_order(const TopoDS_Wire& wire, std::vector<TopoDS_Edge>* edges, bool* as_held) {
    *as_held = true;
    // Room for the wires of most faces at once.
    constexpr std::size_t kCommonEdges = 8;
    std::vector<TopoDS_Edge> given;
    std::vector<TopoDS_Vertex> starts, ends;
    given.reserve(kCommonEdges);
    starts.reserve(kCommonEdges);
    ends.reserve(kCommonEdges);
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_EDGE) return false;
        const TopAbs_Orientation sense = it.Value().Orientation();
        if (sense != TopAbs_FORWARD && sense != TopAbs_REVERSED) return false;
        if (static_cast<int>(given.size()) >= kLongestOrderedWire) return false;
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        TopoDS_Vertex first, end;
        TopExp::Vertices(edge, first, end, true);
        if (first.IsNull() || end.IsNull()) return false;
        for (const TopoDS_Vertex& start : starts)
            if (start.IsSame(first)) return false;
        starts.push_back(first);
        ends.push_back(end);
        given.push_back(edge);
    }
    const std::size_t n = given.size();
    if (n == 0) return false;
    if (n > 1)
        for (std::size_t i = 0; i < n; ++i)
            if (starts[i].IsSame(ends[i])) return false;
    std::vector<bool> walked(n, false);
    std::size_t at = 0;
    for (std::size_t step = 0; step < n; ++step) {
        walked[at] = true;
        edges->push_back(given[at]);
        if (step + 1 == n) break;
        std::size_t next = n;
        for (std::size_t j = 0; j < n && next == n; ++j)
            if (starts[j].IsSame(ends[at])) next = j;
        if (next == n || walked[next]) return false;
        if (next != at + 1) *as_held = false;
        at = next;
    }
    return ends[at].IsSame(starts.front());
}

// The shortest (u, v) chord of an edge's (u, v) curve on a seamed face for
// which seamed_wire_walk answers for the explorer: the explorer's steps
// along such a curve from either end then leave its own end, far above the
// least length its angle test takes.
constexpr double kLeastSeamedChord = 1e-9;

// A use of an edge in a wire on a face: its (u, v) curve there (as the
// wire's sense of the edge picks it on a seam) and where that use starts and
// ends. false when the edge has no (u, v) curve on the face, or a chord (or
// a parameter range, with range_wanted) too short for seamed_wire_walk.
bool seamed_use(const TopoDS_Edge& use, const TopoDS_Face& face, bool range_wanted, gp_Pnt2d* start,
                gp_Pnt2d* end) {
    double first = 0.0, last = 0.0;
    const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(use, face, first, last);
    if (uv.IsNull()) return false;
    const bool reversed = use.Orientation() == TopAbs_REVERSED;
    const gp_Pnt2d at_first = uv->Value(first), at_last = uv->Value(last);
    if (!(at_first.Distance(at_last) >= kLeastSeamedChord)) return false;
    if (range_wanted && !(std::fabs(last - first) > Precision::PConfusion())) return false;
    *start = reversed ? at_last : at_first;
    *end = reversed ? at_first : at_last;
    return true;
}

// Whether the walk BRepTools_WireExplorer makes of a wire on a face of an
// analytic surface (a seamed cylinder, cone, sphere or torus as Open
// CASCADE's primitives have them, among others) is known without it, and that
// walk in *walked when it is. Two forms:
//  - every edge of the wire is a seam of the face: whatever the walk, the
//    import leaves every edge out, so *walked is left empty;
//  - four edges: the first closed on one vertex, another closed on a second
//    vertex, and one seam edge used both ways between the two. The explorer
//    starts with the first edge, takes the seam's use leaving its vertex
//    (the only edge left there), and at the second vertex chooses, among
//    the edges starting there other than the seam, the closed one whose
//    (u, v) start lies within its tolerances of where the seam's use ends
//    in (u, v) (its tolerances are positive for vertices of at least the
//    least tolerance on such a surface); that start being exactly there, it
//    takes that edge and then the seam's other use.
// Any other wire, or a vertex of a tolerance below Open CASCADE's
// confusion, or a (u, v) curve too short, is left to the explorer.
bool seamed_wire_walk(const TopoDS_Wire& wire, const TopoDS_Face& face, std::vector<TopoDS_Edge>* walked) {
    if (Handle(Geom_ElementarySurface)::DownCast(BRep_Tool::Surface(face)).IsNull()) return false;
    constexpr int kMostEdges = 8;
    TopoDS_Edge edges[kMostEdges];
    TopoDS_Vertex starts[kMostEdges], ends[kMostEdges];
    int n = 0;
    bool all_seams = true;
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
        if (n == kMostEdges || it.Value().ShapeType() != TopAbs_EDGE) return false;
        const TopAbs_Orientation sense = it.Value().Orientation();
        if (sense != TopAbs_FORWARD && sense != TopAbs_REVERSED) return false;
        edges[n] = TopoDS::Edge(it.Value());
        TopExp::Vertices(edges[n], starts[n], ends[n], true);
        if (starts[n].IsNull() || ends[n].IsNull()) return false;
        if (BRep_Tool::Tolerance(starts[n]) < Precision::Confusion() ||
            BRep_Tool::Tolerance(ends[n]) < Precision::Confusion())
            return false;
        all_seams = all_seams && !BRep_Tool::Degenerated(edges[n]) && BRep_Tool::IsClosed(edges[n], face);
        ++n;
    }
    if (n == 0) return false;
    gp_Pnt2d start, end;
    if (all_seams) {
        for (int i = 0; i < n; ++i)
            if (!seamed_use(edges[i], face, true, &start, &end)) return false;
        return true;
    }
    if (n != 4 || !starts[0].IsSame(ends[0])) return false;
    const TopoDS_Vertex& first_vertex = starts[0];
    int closed = -1, out = -1, back = -1;  // the other closed edge; the seam's use leaving the first vertex, returning
    for (int i = 1; i < 4; ++i) {
        if (starts[i].IsSame(ends[i])) {
            if (closed >= 0 || starts[i].IsSame(first_vertex)) return false;
            closed = i;
        } else if (starts[i].IsSame(first_vertex)) {
            if (out >= 0) return false;
            out = i;
        } else if (ends[i].IsSame(first_vertex)) {
            if (back >= 0) return false;
            back = i;
        } else {
            return false;
        }
    }
    if (closed < 0 || out < 0 || back < 0) return false;
    const TopoDS_Vertex& second_vertex = starts[closed];
    if (!ends[out].IsSame(second_vertex) || !starts[back].IsSame(second_vertex)) return false;
    if (!edges[out].IsSame(edges[back]) || edges[out].Orientation() == edges[back].Orientation()) return false;
    gp_Pnt2d seam_start, seam_end, closed_start, closed_end;
    if (!seamed_use(edges[out], face, true, &seam_start, &seam_end)) return false;
    if (!seamed_use(edges[closed], face, false, &closed_start, &closed_end)) return false;
    if (!(closed_start.X() == seam_end.X() && closed_start.Y() == seam_end.Y())) return false;
    walked->assign({edges[0], edges[out], edges[closed], edges[back]});
    return true;
}

// One entity of an imported graph, before it is given to the session.
struct Node {
    int cls = 0;
    TopoDS_Shape shape;           // its sub-shape (null for a loop split off a wire, or a shape-less face)
    std::vector<int> children;    // indices into the node list, signed for loop edges (index + 1, +-)
    bool same_sense = true;
    std::shared_ptr<const AttachedGeometry> geometry;
    int tag = 0;                  // given in the second pass
    int copy_from = 0;            // a tag whose attributes it copies (a split piece)
};

// What an import builds: nodes in walk order, node 0 the body.
class GraphBuilder {
public:
    explicit GraphBuilder(int body_type) {
        nodes_.reserve(kNodesReserved);
        nodes_.push_back(Node{});
        nodes_[0].cls = KI_class_body;
        body_type_ = body_type;
    }

    std::vector<Node>& nodes() { return nodes_; }

    int add(int cls, const TopoDS_Shape& shape) {
        Node node;
        node.cls = cls;
        node.shape = shape;
        nodes_.push_back(std::move(node));
        return static_cast<int>(nodes_.size()) - 1;
    }

    // The node of an edge or a vertex, made on its first use.
    int edge(const TopoDS_Edge& edge) {
        const TopoDS_Shape key = edge.Oriented(TopAbs_FORWARD);
        if (const int* found = edges_.Seek(key)) return *found;
        const int index = add(KI_class_edge, key);
        edges_.Bind(key, index);
        TopoDS_Vertex first, last;
        TopExp::Vertices(TopoDS::Edge(key), first, last);
        std::vector<int> children;
        if (!first.IsNull()) children.push_back(vertex(first) + 1);
        if (!last.IsNull() && (first.IsNull() || !last.IsSame(first))) children.push_back(vertex(last) + 1);
        nodes_[static_cast<std::size_t>(index)].children = std::move(children);
        nodes_[static_cast<std::size_t>(index)].geometry = edge_geometry(TopoDS::Edge(key));
        return index;
    }

    int vertex(const TopoDS_Vertex& vertex) {
        const TopoDS_Shape key = vertex.Oriented(TopAbs_FORWARD);
        if (const int* found = vertices_.Seek(key)) return *found;
        const int index = add(KI_class_vertex, key);
        vertices_.Bind(key, index);
        auto geometry = std::make_shared<AttachedGeometry>();
        geometry->geometry = BRep_Tool::Pnt(TopoDS::Vertex(key));
        nodes_[static_cast<std::size_t>(index)].geometry = std::move(geometry);
        return index;
    }

    // The loops of a face as it lies in its shell (its orientation composed
    // into its edges): each wire's edges in order, seams and degenerate edges
    // left out; a wire that closes more than once (a cylinder's two circles
    // once its seam is gone) becomes one loop per closed chain; a degenerate
    // edge whose vertex no other edge of its wire touches becomes a vertex
    // loop.
    void face_loops(const TopoDS_Face& face, int face_node) {
        std::vector<int> loops;
        // Kept from wire to wire, so that a face's wires share their room.
        std::vector<TopoDS_Edge> edges, walked;
        std::vector<TopoDS_Vertex> poles;
        for (TopoDS_Iterator wires(face); wires.More(); wires.Next()) {
            if (wires.Value().ShapeType() != TopAbs_WIRE) continue;
            const TopoDS_Wire wire = TopoDS::Wire(wires.Value());
            edges.clear();
            poles.clear();
            walked.clear();
            bool as_held = false;
            if (!wire_in_order(wire, &walked, &as_held)) {
                walked.clear();
                if (!seamed_wire_walk(wire, face, &walked)) {
                    walked.clear();
                    for (BRepTools_WireExplorer walk(wire, face); walk.More(); walk.Next())
                        walked.push_back(walk.Current());
                }
            } else if (as_held) {
                // A wire held in its walk's order has always had its face's
                // (u, v) points brought up to date here.
                BRepTools::Update(face);
            }
            for (const TopoDS_Edge& edge : walked) {
                if (BRep_Tool::Degenerated(edge)) {
                    TopoDS_Vertex first, last;
                    TopExp::Vertices(edge, first, last);
                    if (!first.IsNull()) poles.push_back(first);
                    continue;
                }
                if (BRep_Tool::IsClosed(edge, face)) continue;  // a seam
                edges.push_back(edge);
            }
            const std::size_t loops_before = loops.size();
            // Split into closed chains.
            std::vector<int> chain;
            chain.reserve(edges.size());
            TopoDS_Vertex chain_start;
            for (const TopoDS_Edge& edge : edges) {
                TopoDS_Vertex first = TopExp::FirstVertex(edge, true), last = TopExp::LastVertex(edge, true);
                const int index = this->edge(edge);
                if (chain.empty()) chain_start = first;
                chain.push_back(edge.Orientation() == TopAbs_REVERSED ? -(index + 1) : index + 1);
                if (!chain_start.IsNull() && !last.IsNull() && last.IsSame(chain_start)) {
                    loops.push_back(loop(wire, loops.size() == loops_before, std::move(chain)));
                    chain.clear();
                }
            }
            if (!chain.empty()) loops.push_back(loop(wire, loops.size() == loops_before, std::move(chain)));
            for (const TopoDS_Vertex& pole : poles) {
                bool touched = false;
                for (const TopoDS_Edge& edge : edges) {
                    TopoDS_Vertex first, last;
                    TopExp::Vertices(edge, first, last);
                    touched = touched || pole.IsSame(first) || pole.IsSame(last);
                }
                if (touched) continue;
                const int vertex_node = vertex(pole);
                loops.push_back(loop(TopoDS_Shape(), false, std::vector<int>{vertex_node + 1}));
            }
        }
        nodes_[static_cast<std::size_t>(face_node)].children = std::move(loops);
    }

    // A loop node: the wire it comes from (the first chain of a wire keeps
    // the wire as its shape), its children.
    int loop(const TopoDS_Shape& wire, bool first_of_wire, std::vector<int> children) {
        const int index = add(KI_class_loop, first_of_wire ? wire.Oriented(TopAbs_FORWARD) : TopoDS_Shape());
        nodes_[static_cast<std::size_t>(index)].children = std::move(children);
        return index + 1;
    }

    int body_type() const { return body_type_; }

private:
    static std::shared_ptr<const AttachedGeometry> edge_geometry(const TopoDS_Edge& edge) {
        if (BRep_Tool::Degenerated(edge)) return nullptr;
        double first = 0.0, last = 0.0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);  // located
        if (curve.IsNull()) return nullptr;
        auto geometry = std::make_shared<AttachedGeometry>();
        geometry->geometry = curve_of_edge(curve, first, last);
        return geometry;
    }

    // Room for the nodes of a primitive or a small face body at once.
    static constexpr std::size_t kNodesReserved = 64;
    std::vector<Node> nodes_;
    int body_type_ = 0;
    NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> edges_, vertices_;
};

std::shared_ptr<const AttachedGeometry> face_geometry(const TopoDS_Face& face) {
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);  // located
    if (surface.IsNull()) return nullptr;
    auto geometry = std::make_shared<AttachedGeometry>();
    geometry->geometry = surface_of_face(surface);
    return geometry;
}

// The shapes met so far, each once regardless of orientation (as a
// TopTools map holds them): a short list searched in turn, a map once the
// list grows long. Most shells have a few faces.
class SeenShapes {
public:
    // false when the shape was met before.
    bool insert(const TopoDS_Shape& shape) {
        if (map_.IsEmpty()) {
            for (const TopoDS_Shape& met : list_)
                if (met.IsSame(shape)) return false;
            if (list_.size() < kShortList) {
                list_.push_back(shape);
                return true;
            }
            for (const TopoDS_Shape& met : list_) map_.Add(met);
        }
        return map_.Add(shape);
    }

private:
    static constexpr std::size_t kShortList = 16;
    std::vector<TopoDS_Shape> list_;
    TopTools_MapOfShape map_;
};

// Adds a shell's (or a loose face's) faces to the builder under a new shell node.
void add_faces(GraphBuilder& graph, const TopoDS_Shape& shell, std::vector<int>* shells) {
    const int shell_node = graph.add(KI_class_shell, shell.ShapeType() == TopAbs_SHELL ? shell : TopoDS_Shape());
    shells->push_back(shell_node + 1);
    std::vector<int> faces;
    SeenShapes seen;
    for (TopExp_Explorer it(shell, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        if (!seen.insert(face)) continue;
        const int face_node = graph.add(KI_class_face, face.Oriented(TopAbs_FORWARD));
        graph.nodes()[static_cast<std::size_t>(face_node)].same_sense = face.Orientation() != TopAbs_REVERSED;
        graph.nodes()[static_cast<std::size_t>(face_node)].geometry = face_geometry(face);
        graph.face_loops(face, face_node);
        faces.push_back(face_node + 1);
    }
    graph.nodes()[static_cast<std::size_t>(shell_node)].children = std::move(faces);
}

// The graph of a shape as the given type of body.
void build_graph(const TopoDS_Shape& shape, GraphBuilder& graph) {
    std::vector<int> shells;
    switch (graph.body_type()) {
    case KI_body_solid:
    case KI_body_sheet: {
        for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) add_faces(graph, it.Current(), &shells);
        // Faces outside any shell (a sheet of loose faces) share one shell;
        // the shells' faces are mapped only when the shape has such faces.
        TopExp_Explorer outside(shape, TopAbs_FACE, TopAbs_SHELL);
        if (!outside.More()) break;
        TopTools_IndexedMapOfShape in_shells;
        for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next())
            TopExp::MapShapes(it.Current(), TopAbs_FACE, in_shells);
        TopoDS_Compound loose;
        BRep_Builder builder;
        builder.MakeCompound(loose);
        bool any = false;
        for (; outside.More(); outside.Next()) {
            if (in_shells.Contains(outside.Current())) continue;
            builder.Add(loose, outside.Current());
            any = true;
        }
        if (any) add_faces(graph, loose, &shells);
        break;
    }
    case KI_body_wire:
    case KI_body_acorn: {
        // One face without a surface: a loop along each edge both ways, or a
        // vertex loop.
        const int shell_node = graph.add(KI_class_shell, TopoDS_Shape());
        shells.push_back(shell_node + 1);
        const int face_node = graph.add(KI_class_face, TopoDS_Shape());
        graph.nodes()[static_cast<std::size_t>(shell_node)].children = {face_node + 1};
        std::vector<int> loops;
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        for (int i = 1; i <= edges.Extent(); ++i) {
            const int edge_node = graph.edge(TopoDS::Edge(edges(i)));
            loops.push_back(graph.loop(TopoDS_Shape(), false, {edge_node + 1, -(edge_node + 1)}));
        }
        if (edges.Extent() == 0) {
            TopTools_IndexedMapOfShape vertices;
            TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
            for (int i = 1; i <= vertices.Extent(); ++i) {
                const int vertex_node = graph.vertex(TopoDS::Vertex(vertices(i)));
                loops.push_back(graph.loop(TopoDS_Shape(), false, {vertex_node + 1}));
            }
        }
        graph.nodes()[static_cast<std::size_t>(face_node)].children = std::move(loops);
        break;
    }
    default:
        break;
    }
    graph.nodes()[0].children = std::move(shells);
}

}  // namespace

int import_shape(const TopoDS_Shape& shape, int body_type, const KeptTags* kept, int* body, bool checked_valid) {
    if (!body) return KI_null_argument;
    if (body_type != KI_body_solid && body_type != KI_body_sheet && body_type != KI_body_wire &&
        body_type != KI_body_acorn)
        return KI_bad_token;
    if (shape.IsNull()) return KI_invalid_geometry;
    Session& running = session();
    const TopologyData* old_body = nullptr;
    std::vector<int> old_entities;
    if (*body != 0) {
        if (int code = find_body(*body, &old_body)) return code;
        old_entities = body_entities(*body);
    }

    GraphBuilder graph(body_type);
    graph.nodes()[0].shape = shape;
    build_graph(shape, graph);
    std::vector<Node>& nodes = graph.nodes();

    // Tags: the body keeps its own; a face, edge or vertex the operation
    // kept (or modified) keeps its entity's tag (the first piece of a split
    // one); a loop or shell keeps the tag of the old one with the same kept
    // children (histories do not follow wires and shells); the rest are new,
    // in walk order.
    std::unordered_set<int> old_set(old_entities.begin(), old_entities.end());
    std::unordered_set<int> reused;
    auto take = [&](Node& node, int keep) {
        if (keep == 0 || !old_set.count(keep)) return;
        if (!reused.insert(keep).second) {
            node.copy_from = keep;
            return;
        }
        node.tag = keep;
    };
    nodes[0].tag = *body;
    if (*body != 0) reused.insert(*body);
    if (kept) {
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            Node& node = nodes[i];
            if (node.cls != KI_class_face && node.cls != KI_class_edge && node.cls != KI_class_vertex) continue;
            if (node.shape.IsNull()) continue;
            if (const int* found = kept->Seek(node.shape)) take(node, *found);
        }
        // Old loops and shells by their first child.
        std::unordered_map<int, std::vector<int>> old_parents;
        for (int tag : old_entities) {
            const TopologyData* old = nullptr;
            if (find_topology(tag, &old) != KI_no_errors) continue;
            if ((old->cls == KI_class_loop || old->cls == KI_class_shell) && !old->child_tags().empty())
                old_parents[std::abs(old->child_tags().front())].push_back(tag);
        }
        auto child_set = [&](const std::vector<int>& children, bool from_nodes) {
            std::vector<int> set;
            for (int child : children)
                set.push_back(from_nodes ? nodes[static_cast<std::size_t>(std::abs(child) - 1)].tag : std::abs(child));
            std::sort(set.begin(), set.end());
            return set;
        };
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            Node& node = nodes[i];
            if (node.cls != KI_class_loop && node.cls != KI_class_shell) continue;
            if (!node.shape.IsNull()) {
                if (const int* found = kept->Seek(node.shape)) {
                    take(node, *found);
                    if (node.tag != 0) continue;
                }
            }
            const std::vector<int> wanted = child_set(node.children, true);
            if (wanted.empty() || std::find(wanted.begin(), wanted.end(), 0) != wanted.end()) continue;
            for (int child_tag : wanted) {
                auto parents = old_parents.find(child_tag);
                if (parents == old_parents.end()) continue;
                for (int candidate : parents->second) {
                    const TopologyData* old = nullptr;
                    if (reused.count(candidate) || find_topology(candidate, &old) != KI_no_errors) continue;
                    if (old->cls == node.cls && child_set(old->child_tags(), false) == wanted) {
                        take(node, candidate);
                        break;
                    }
                }
                if (node.tag != 0) break;
            }
        }
    }
    int next_tag = running.last_tag() + 1;
    std::vector<std::size_t> new_nodes;
    std::vector<bool> is_new(nodes.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].tag != 0) continue;
        nodes[i].tag = next_tag++;
        new_nodes.push_back(i);
        is_new[i] = true;
    }

    auto payload_of = [&](const Node& node) {
        TopologyData data;
        data.cls = node.cls;
        data.body = nodes[0].tag;
        data.same_sense = node.same_sense;
        if (!node.children.empty()) {
            auto children = std::make_shared<std::vector<int>>();
            children->reserve(node.children.size());
            for (int child : node.children) {
                const int tag = nodes[static_cast<std::size_t>(std::abs(child) - 1)].tag;
                children->push_back(child < 0 ? -tag : tag);
            }
            data.children = std::move(children);
        }
        data.geometry = node.geometry;
        return data;
    };

    // The completed shape, by tag.
    auto completed = std::make_shared<CompletedBody>();
    completed->shape = shape;
    completed->checked_valid = checked_valid;
    // The body last: a body of one face (or edge) is that face's shape, which
    // names the face.
    for (std::size_t i = 1; i <= nodes.size(); ++i) {
        const Node& node = nodes[i % nodes.size()];
        if (node.shape.IsNull()) continue;
        if (!completed->tag_of.IsBound(node.shape)) completed->tag_of.Bind(node.shape, node.tag);
        completed->shape_of.emplace(node.tag, node.shape);
    }

    // Changes, from here on (only running out of tags or memory can stop
    // them half way). New entities in tag order.
    for (std::size_t i : new_nodes) {
        TopologyData data = payload_of(nodes[i]);
        if (i == 0) data.extras = std::make_shared<TopologyExtras>();
        int made = 0;
        if (int code = running.add(std::move(data), &made)) return code;
    }
    // Kept entities: their new graph, their attributes as they were.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (is_new[i]) continue;
        const TopologyData* old = nullptr;
        if (int code = find_topology(nodes[i].tag, &old)) return code;
        TopologyData data = payload_of(nodes[i]);
        data.extras = old->extras;
        if (int code = running.replace(nodes[i].tag, std::move(data))) return code;
    }
    // Old entities not kept go, with their attributes; the body's fins go
    // (the enquiries make them again for the new graph).
    if (*body != 0)
        if (int code = delete_fins(*body)) return code;
    std::vector<int> gone;
    for (int tag : old_entities)
        if (!reused.count(tag) && tag != nodes[0].tag) gone.push_back(tag);
    if (int code = delete_with_attributes(gone)) return code;
    // Split pieces copy the attributes of the entity they were split from.
    for (const Node& node : nodes)
        if (node.copy_from != 0)
            if (int code = copy_attributes(node.copy_from, node.tag)) return code;

    // The body's type, a new version and its completed shape.
    const TopologyData* made_body = nullptr;
    if (int code = find_body(nodes[0].tag, &made_body)) return code;
    TopologyData data = *made_body;
    auto extras = made_body->extras ? std::make_shared<TopologyExtras>(*made_body->extras)
                                    : std::make_shared<TopologyExtras>();
    extras->body_type = body_type;
    give_new_version(extras.get());
    completed->version = extras->version;
    completed->shape_version = extras->shape_version;
    extras->completed = std::move(completed);
    data.extras = std::move(extras);
    if (int code = running.replace(nodes[0].tag, std::move(data))) return code;
    *body = nodes[0].tag;
    return KI_no_errors;
}

}  // namespace pk_layer
