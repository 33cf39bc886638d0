// Sheet bodies of one face: CRBYGE (the whole of a surface) and CRTSFA (a
// surface trimmed by loops of curves).
//
// Both build the face in Open CASCADE and import it as a sheet body
// (import_shape), which makes the body's graph and keeps the face as its
// completed shape. CRTSFA checks the loops as it builds the wires and gives
// what it found as the face's state (pk_classic.h); it makes the face from
// what it was given whatever the state, except when every curve is too
// short to bound one.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepLib.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeExtend_WireData.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_rework.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// CRTSFA's check argument (the face made is checked and its state given)
// and mode (a face from a surface and loops of curves): the only values it
// takes.
constexpr int kFaceChecked = 1;
constexpr int kFaceFromLoops = 16303;

// Where a surface parameter is this large, the surface has no bound there.
constexpr double kUnbounded = 1e100;

// Points of the loops' (u, v) box where the surface is asked for a normal.
constexpr int kNormalSamples = 5;

// The first entity of a class in a body's graph (0 for none).
int first_of_class(int body, int cls) {
    for (int tag : body_entities(body)) {
        const TopologyData* entity = nullptr;
        if (find_topology(tag, &entity) == KI_no_errors && entity->cls == cls) return tag;
    }
    return 0;
}

// Imports the face as a new sheet body: its body, face and shell tags.
// checked_valid: Open CASCADE's checker found the face valid.
int import_face(const TopoDS_Face& face, int* body, int* face_tag, int* shell_tag, bool checked_valid = false) {
    int made = 0;
    if (int code = import_shape(face, KI_body_sheet, nullptr, &made, checked_valid)) return code;
    *body = made;
    *face_tag = first_of_class(made, KI_class_face);
    if (shell_tag) *shell_tag = first_of_class(made, KI_class_shell);
    return KI_no_errors;
}

// --- CRBYGE ----------------------------------------------------------------------

bool bounded(double value) { return std::isfinite(value) && std::fabs(value) < kUnbounded; }

// The whole of a surface in its own (U, V): false when it has no bound in a
// direction (a plane, a cylinder, a cone; a surface swept from a line).
bool whole_surface(const SurfaceData& surface, double* u1, double* u2, double* v1, double* v2) {
    surface.surface->Bounds(*u1, *u2, *v1, *v2);
    if (surface.type == KI_surface_extrusion) {
        // Open CASCADE's extrusion runs without end along its direction;
        // the layer's runs over the vector it was made with (v 0 .. 1).
        *v1 = surface.parameters.to_surface(0.0, 0.0).Y();
        *v2 = surface.parameters.to_surface(0.0, 1.0).Y();
        if (*v2 < *v1) std::swap(*v1, *v2);
    }
    return bounded(*u1) && bounded(*u2) && bounded(*v1) && bounded(*v2) && *u2 > *u1 && *v2 > *v1;
}

int sheet_of_surface(int surface_tag, int* face, int* shell, int* body) {
    const SurfaceData* surface = nullptr;
    if (int code = find_surface(surface_tag, &surface)) return code;
    double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
    if (!whole_surface(*surface, &u1, &u2, &v1, &v2)) return KI_unbounded_surface;
    BRepBuilderAPI_MakeFace made(surface->surface, u1, u2, v1, v2, Precision::Confusion());
    if (!made.IsDone()) return KI_invalid_geometry;
    int b = 0, f = 0, s = 0;
    if (int code = import_face(made.Face(), &b, &f, &s)) return code;
    *body = b;
    *face = f;
    *shell = s;
    return KI_no_errors;
}

// --- CRTSFA: edges from the loops' curves -------------------------------------

// The live tag list of a tag: KI_bad_tag, KI_wrong_class for another entity,
// KI_wrong_list_type for another kind of list.
int find_tag_list(int tag, const ListData** list) {
    const Entity* entity = session().find(tag);
    if (!entity) return KI_bad_tag;
    *list = std::get_if<ListData>(entity);
    if (!*list) return KI_wrong_class;
    return (*list)->type == KI_class_tag_list ? KI_no_errors : KI_wrong_list_type;
}

// The curve tags of each loop (a tag list of tag lists of curves): KI_bad_tag,
// KI_wrong_class, KI_wrong_list_type for a list or curve that is not one.
// Empty loops are left out.
int read_loops(int tag, std::vector<std::vector<int>>* loops) {
    const ListData* outer = nullptr;
    if (int code = find_tag_list(tag, &outer)) return code;
    for (int loop_tag : outer->values) {
        const ListData* loop = nullptr;
        if (int code = find_tag_list(loop_tag, &loop)) return code;
        for (int curve : loop->values) {
            const CurveData* data = nullptr;
            if (int code = find_curve(curve, &data)) return code;
        }
        if (!loop->values.empty()) loops->push_back(loop->values);
    }
    return KI_no_errors;
}

// The edge of a curve on the face's surface, with its (u, v) curve on it.
// An SP curve of the surface keeps its own (u, v) curve; any other curve is
// taken in space and projected onto the surface, and must lie on it within
// ftol (millimetres; KI_projection_failed otherwise).
int curve_edge(const CurveData& curve, const TopoDS_Face& face, double ftol, TopoDS_Edge* edge) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    Handle(Geom_Curve) in_space = curve.curve;
    double first = 0.0, last = 0.0;
    if (lies_on_surface(curve)) {
        if (curve.uv.IsNull() || curve.on.IsNull()) return KI_invalid_geometry;
        first = curve.uv->FirstParameter();
        last = curve.uv->LastParameter();
        BRepBuilderAPI_MakeEdge made(curve.uv, curve.on, first, last);
        if (!made.IsDone()) return KI_invalid_geometry;
        TopoDS_Edge on_its_surface = made.Edge();
        BRepLib::BuildCurves3d(on_its_surface);
        if (curve.on == surface) {
            *edge = on_its_surface;
            return KI_no_errors;
        }
        // On another surface: its image in space, projected below.
        in_space = BRep_Tool::Curve(on_its_surface, first, last);
        if (in_space.IsNull()) return KI_invalid_geometry;
    } else {
        double t0 = 0.0, t1 = 0.0;
        curve_interval(curve, &t0, &t1);
        first = occt_parameter(curve, t0);
        last = occt_parameter(curve, t1);
    }
    BRepBuilderAPI_MakeEdge made(in_space, first, last);
    if (!made.IsDone()) return KI_invalid_geometry;
    TopoDS_Edge projected = made.Edge();
    ShapeFix_Edge().FixAddPCurve(projected, face, false, ftol);
    if (BRep_Tool::CurveOnSurface(projected, face, first, last).IsNull()) return KI_projection_failed;
    // The curve in space against the surface's points of its (u, v) curve.
    double deviation = 0.0;
    ShapeAnalysis_Edge().CheckSameParameter(projected, face, deviation);
    if (!(deviation <= ftol)) return KI_projection_failed;
    *edge = projected;
    return KI_no_errors;
}

double edge_length(const TopoDS_Edge& edge) {
    BRepAdaptor_Curve adaptor(edge);
    return GCPnts_AbscissaPoint::Length(adaptor);
}

// --- CRTSFA: states ------------------------------------------------------------

// The state found so far: the first fault found stands.
struct FaceState {
    int state = KI_face_ok;
    void found(int fault) {
        if (state == KI_face_ok) state = fault;
    }
};

// The wire of one loop's edges, put in order round the loop and joined at
// its vertices. A gap wider than etol between one edge's end and the next
// one's start is a loop that does not close (16403); it is joined all the
// same, the vertex taking the gap into its tolerance. Edges that cannot be
// put in order round the loop, or a loop that passes twice through one of
// its vertices, give 16406.
TopoDS_Wire loop_wire(const std::vector<TopoDS_Edge>& edges, const TopoDS_Face& face, double etol, FaceState* state) {
    Handle(ShapeExtend_WireData) data = new ShapeExtend_WireData;
    for (const TopoDS_Edge& edge : edges) data->Add(edge);
    ShapeFix_Wire fix;
    fix.Load(data);
    fix.SetFace(face);
    fix.SetPrecision(etol);
    fix.FixReorder();
    if (fix.LastFixStatus(ShapeExtend_FAIL)) state->found(KI_face_bad_vertex_order);
    // On a closed surface the (u, v) curves of a loop that crosses the seam
    // may lie a period apart: they are moved to follow one another.
    fix.FixShifted();
    const Handle(ShapeExtend_WireData) ordered = fix.WireData();
    ShapeAnalysis_Edge ends;
    double widest = 0.0;
    const int n = ordered->NbEdges();
    for (int i = 1; i <= n; ++i) {
        const TopoDS_Vertex end = ends.LastVertex(ordered->Edge(i));
        const TopoDS_Vertex next = ends.FirstVertex(ordered->Edge(i % n + 1));
        widest = std::max(widest, BRep_Tool::Pnt(end).Distance(BRep_Tool::Pnt(next)));
    }
    if (widest > etol) state->found(KI_face_loops_open);
    // A loop passing through one of its points twice (more than two curve
    // ends meet there) leaves the order of its edges at that vertex open.
    std::vector<gp_Pnt> points;
    for (int i = 1; i <= n; ++i)
        for (const TopoDS_Vertex& v : {ends.FirstVertex(ordered->Edge(i)), ends.LastVertex(ordered->Edge(i))})
            points.push_back(BRep_Tool::Pnt(v));
    for (const gp_Pnt& p : points) {
        const auto meeting =
            std::count_if(points.begin(), points.end(), [&](const gp_Pnt& q) { return q.Distance(p) <= etol; });
        if (meeting > 2) state->found(KI_face_bad_vertex_order);
    }
    fix.FixConnected(std::max(etol, widest * (1.0 + 1e-9)));
    return fix.Wire();
}

// The ends of a (u, v) curve over first .. last when it is a straight
// segment (a line, or a B-spline of degree 1 with two poles and no weights).
bool straight_segment(const Handle(Geom2d_Curve)& uv, double first, double last, gp_Pnt2d* start, gp_Pnt2d* end) {
    Handle(Geom2d_Curve) basis = uv;
    if (auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(uv); !trimmed.IsNull()) basis = trimmed->BasisCurve();
    bool straight = basis->IsKind(STANDARD_TYPE(Geom2d_Line));
    if (auto spline = Handle(Geom2d_BSplineCurve)::DownCast(basis); !spline.IsNull())
        straight = spline->Degree() == 1 && spline->NbPoles() == 2 && !spline->IsRational();
    if (!straight) return false;
    *start = uv->Value(first);
    *end = uv->Value(last);
    return true;
}

// For two straight (u, v) segments of edges sharing a vertex, whether they
// plainly meet only there: they are far from parallel, the point where
// their lines meet lies on both within a sliver of their ends, and its
// image on the surface lies well inside the shared vertex's reach (half of
// what edges_cross allows). Then the general intersection can find nothing
// but that point, which edges_cross takes as no crossing. False when in
// any doubt (the general intersection decides).
bool meet_only_at_shared_vertex(const gp_Pnt2d& a0, const gp_Pnt2d& a1, const gp_Pnt2d& b0, const gp_Pnt2d& b1,
                                const TopoDS_Edge& a, const TopoDS_Edge& b, const Handle(Geom_Surface)& surface,
                                double etol) {
    const gp_Vec2d da(a0, a1), db(b0, b1);
    const double la = da.Magnitude(), lb = db.Magnitude();
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    const double cross = da.Crossed(db);
    if (!(std::fabs(cross) > 1e-3 * la * lb)) return false;  // near parallel: may overlap
    const gp_Vec2d ab(a0, b0);
    const double s = ab.Crossed(db) / cross;  // along a, 0 .. 1
    const double t = ab.Crossed(da) / cross;  // along b, 0 .. 1
    // The lines meet at an end of each segment (else they cross inside one
    // or miss: left to the general intersection).
    constexpr double kSliver = 1e-6;
    const bool end_of_a = std::fabs(s) <= kSliver || std::fabs(s - 1.0) <= kSliver;
    const bool end_of_b = std::fabs(t) <= kSliver || std::fabs(t - 1.0) <= kSliver;
    if (!end_of_a || !end_of_b) return false;
    const gp_Pnt2d uv = a0.XY() + s * da.XY();
    const gp_Pnt p = surface->Value(uv.X(), uv.Y());
    for (TopExp_Explorer va(a, TopAbs_VERTEX); va.More(); va.Next())
        for (TopExp_Explorer vb(b, TopAbs_VERTEX); vb.More(); vb.Next()) {
            const TopoDS_Vertex& v = TopoDS::Vertex(va.Current());
            if (v.IsSame(vb.Current()) &&
                BRep_Tool::Pnt(v).Distance(p) <= 0.5 * (BRep_Tool::Tolerance(v) + etol))
                return true;
        }
    return false;
}

// Whether two edges' (u, v) curves on the face cross or touch away from a
// vertex they share.
bool edges_cross(const TopoDS_Edge& a, const TopoDS_Edge& b, const TopoDS_Face& face, double etol) {
    double fa = 0.0, la = 0.0, fb = 0.0, lb = 0.0;
    const Handle(Geom2d_Curve) ca = BRep_Tool::CurveOnSurface(a, face, fa, la);
    const Handle(Geom2d_Curve) cb = BRep_Tool::CurveOnSurface(b, face, fb, lb);
    if (ca.IsNull() || cb.IsNull()) return false;
    // Two straight neighbours meeting at their shared vertex (the common
    // case of a polygon's sides) need no general intersection.
    gp_Pnt2d a0, a1, b0, b1;
    if (straight_segment(ca, fa, la, &a0, &a1) && straight_segment(cb, fb, lb, &b0, &b1) &&
        meet_only_at_shared_vertex(a0, a1, b0, b1, a, b, BRep_Tool::Surface(face), etol))
        return false;
    Geom2dAPI_InterCurveCurve meet(new Geom2d_TrimmedCurve(ca, fa, la), new Geom2d_TrimmedCurve(cb, fb, lb),
                                   Precision::PConfusion());
    if (meet.NbSegments() > 0) return true;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    for (int i = 1; i <= meet.NbPoints(); ++i) {
        const gp_Pnt2d uv = meet.Point(i);
        const gp_Pnt p = surface->Value(uv.X(), uv.Y());
        bool at_shared_vertex = false;
        for (TopExp_Explorer va(a, TopAbs_VERTEX); va.More() && !at_shared_vertex; va.Next())
            for (TopExp_Explorer vb(b, TopAbs_VERTEX); vb.More(); vb.Next()) {
                const TopoDS_Vertex& v = TopoDS::Vertex(va.Current());
                if (v.IsSame(vb.Current()) && BRep_Tool::Pnt(v).Distance(p) <= BRep_Tool::Tolerance(v) + etol) {
                    at_shared_vertex = true;
                    break;
                }
            }
        if (!at_shared_vertex) return true;
    }
    return false;
}

// Whether any two edges of the loops cross away from a vertex (16404).
bool wires_cross(const std::vector<TopoDS_Wire>& wires, const TopoDS_Face& face, double etol) {
    std::vector<TopoDS_Edge> edges;
    std::vector<Bnd_Box2d> boxes;  // of their (u, v) curves: only edges whose boxes meet can cross
    for (const TopoDS_Wire& wire : wires)
        for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
            double first = 0.0, last = 0.0;
            const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(edge, face, first, last);
            Bnd_Box2d box;
            if (!uv.IsNull()) BndLib_Add2dCurve::Add(uv, first, last, 10 * Precision::PConfusion(), box);
            edges.push_back(edge);
            boxes.push_back(box);
        }
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j)
            if (!boxes[i].IsOut(boxes[j]) && edges_cross(edges[i], edges[j], face, etol)) return true;
    return false;
}

// The face of the surface bounded by the wires given.
TopoDS_Face face_of(const TopoDS_Face& empty, const std::vector<TopoDS_Wire>& wires) {
    TopoDS_Face face = TopoDS::Face(empty.EmptyCopied());
    BRep_Builder builder;
    for (const TopoDS_Wire& wire : wires) builder.Add(face, wire);
    return face;
}

// A point of a wire's (u, v) curves on the face.
gp_Pnt2d wire_point(const TopoDS_Wire& wire, const TopoDS_Face& face) {
    TopoDS_Iterator it(wire);
    double first = 0.0, last = 0.0;
    const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(TopoDS::Edge(it.Value()), face, first, last);
    return uv->Value(0.5 * (first + last));
}

// Puts the loops in their places: exactly one loop holds all the others
// inside it and becomes the outer loop, running so that the face lies
// inside it; the others are holes, running the other way, none inside
// another. Loops nested otherwise are left as they are: 16405.
void place_loops(std::vector<TopoDS_Wire>* wires, const TopoDS_Face& empty, FaceState* state) {
    const std::size_t n = wires->size();
    // Each loop running as an outer loop would.
    std::vector<TopoDS_Wire> outward(*wires);
    for (TopoDS_Wire& wire : outward)
        if (!ShapeAnalysis::IsOuterBound(face_of(empty, {wire}))) wire.Reverse();
    std::vector<std::size_t> holders(n, 0);  // how many loops each one lies inside
    std::vector<std::size_t> holding(n, 0);  // how many loops lie inside each one
    // A lone loop holds no other: no classifier is needed.
    for (std::size_t i = 0; i < n && n > 1; ++i) {
        BRepTopAdaptor_FClass2d inside(face_of(empty, {outward[i]}), Precision::PConfusion());
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            if (inside.Perform(wire_point(outward[j], empty)) == TopAbs_IN) {
                ++holding[i];
                ++holders[j];
            }
        }
    }
    std::size_t outer = n;
    for (std::size_t i = 0; i < n; ++i)
        if (holding[i] == n - 1 && holders[i] == 0) outer = i;
    bool nested = outer < n;
    for (std::size_t i = 0; i < n && nested; ++i)
        if (i != outer && (holders[i] != 1 || holding[i] != 0)) nested = false;
    if (!nested) {
        state->found(KI_face_bad_loops);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        (*wires)[i] = outward[i];
        if (i != outer) (*wires)[i].Reverse();
    }
}

// Whether a loop goes round a closed direction of the surface (a circle
// round a cylinder): its (u, v) curves, taken one after the other, travel a
// whole period instead of coming back to where they started. (Pieces lying a
// period apart travel nothing in all: the jumps between them cancel.)
bool wraps_round(const TopoDS_Wire& wire, const TopoDS_Face& face) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    gp_XY travel(0.0, 0.0);
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (uv.IsNull()) return false;
        gp_XY step = uv->Value(last).XY() - uv->Value(first).XY();
        if (edge.Orientation() == TopAbs_REVERSED) step.Reverse();
        travel += step;
    }
    return (surface->IsUPeriodic() && std::fabs(travel.X()) > 0.5 * surface->UPeriod()) ||
           (surface->IsVPeriodic() && std::fabs(travel.Y()) > 0.5 * surface->VPeriod());
}

// The face of loops that go round the surface, with the seam Open CASCADE
// needs between them and the loops running so that the face lies between
// them.
TopoDS_Face with_seam(const TopoDS_Face& face, double etol) {
    if (has_degenerate_loops(face)) return face;
    ShapeFix_Face fix(face);
    // The fixes record what they replace in a context; without one the fix
    // of a degenerate edge at a cone's apex follows a null handle.
    fix.SetContext(new ShapeBuild_ReShape);
    fix.SetPrecision(etol);
    fix.FixSplitFaceMode() = 0;
    fix.FixMissingSeamMode() = 1;
    fix.FixOrientationMode() = 1;
    fix.Perform();
    return fix.Face();
}

// The state of the faults the checker finds in the face, where the loops'
// own checks found none. Whether the checker found the face valid.
bool check_face(const TopoDS_Face& face, FaceState* state) {
    BRepCheck_Analyzer analyzer(face);
    if (analyzer.IsValid()) return true;
    int found = KI_face_loops_open;  // no sense could be made of the loops
    auto look = [&](const TopoDS_Shape& shape) {
        const Handle(BRepCheck_Result)& result = analyzer.Result(shape);
        if (result.IsNull()) return;
        for (BRepCheck_ListIteratorOfListOfStatus it(result->Status()); it.More(); it.Next()) {
            switch (it.Value()) {
                case BRepCheck_SelfIntersectingWire:
                case BRepCheck_IntersectingWires:
                    found = KI_face_self_intersecting;
                    break;
                case BRepCheck_InvalidImbricationOfWires:
                case BRepCheck_BadOrientationOfSubshape:
                    found = KI_face_bad_loops;
                    break;
                default:
                    break;
            }
        }
    };
    look(face);
    for (TopExp_Explorer wire(face, TopAbs_WIRE); wire.More(); wire.Next()) look(wire.Current());
    state->found(found);
    return false;
}

// Whether the surface has a normal somewhere in the loops' (u, v) box: a
// surface collapsed onto a curve or a point has none and cannot carry a
// face.
bool carries_face(const TopoDS_Face& face, const std::vector<TopoDS_Wire>& wires) {
    double u1 = std::numeric_limits<double>::infinity(), v1 = u1, u2 = -u1, v2 = -u1;
    for (const TopoDS_Wire& wire : wires)
        for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
            double first = 0.0, last = 0.0;
            const Handle(Geom2d_Curve) uv = BRep_Tool::CurveOnSurface(TopoDS::Edge(it.Value()), face, first, last);
            if (uv.IsNull()) continue;
            for (int k = 0; k <= 4; ++k) {
                const gp_Pnt2d p = uv->Value(first + (last - first) * k / 4);
                u1 = std::min(u1, p.X());
                u2 = std::max(u2, p.X());
                v1 = std::min(v1, p.Y());
                v2 = std::max(v2, p.Y());
            }
        }
    if (!(u2 >= u1) || !(v2 >= v1)) return false;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    for (int i = 0; i < kNormalSamples; ++i)
        for (int j = 0; j < kNormalSamples; ++j) {
            const double u = u1 + (u2 - u1) * (i + 0.5) / kNormalSamples;
            const double v = v1 + (v2 - v1) * (j + 0.5) / kNormalSamples;
            GeomLProp_SLProps props(surface, u, v, 1, Precision::Confusion());
            if (props.IsNormalDefined()) return true;
        }
    return false;
}

struct TrimmedFace {
    int body = 0;
    int face = 0;
    int state = KI_face_ok;
};

int trimmed_face(int surface_tag, int loops_tag, double etol_metres, double ftol_metres, TrimmedFace* result) {
    const SurfaceData* surface = nullptr;
    if (int code = find_surface(surface_tag, &surface)) return code;
    if (!(etol_metres > 0.0) || !(ftol_metres > 0.0) || !std::isfinite(etol_metres) || !std::isfinite(ftol_metres))
        return KI_bad_value;
    std::vector<std::vector<int>> loops;
    if (int code = read_loops(loops_tag, &loops)) return code;
    if (surface->surface.IsNull()) return KI_invalid_surface;
    const double etol = etol_metres * kMillimetresPerMetre;
    const double ftol = ftol_metres * kMillimetresPerMetre;

    TopoDS_Face empty;
    BRep_Builder builder;
    builder.MakeFace(empty, surface->surface, Precision::Confusion());

    // The edges, loop by loop; edges shorter than etol are left out.
    std::vector<std::vector<TopoDS_Edge>> edges;
    bool any_long = false;
    for (const std::vector<int>& loop : loops) {
        std::vector<TopoDS_Edge> kept;
        for (int tag : loop) {
            const CurveData* curve = nullptr;
            find_curve(tag, &curve);
            TopoDS_Edge edge;
            if (int code = curve_edge(*curve, empty, ftol, &edge)) return code;
            if (edge_length(edge) < etol) continue;
            kept.push_back(edge);
            any_long = true;
        }
        if (!kept.empty()) edges.push_back(std::move(kept));
    }
    if (!any_long) {
        result->state = KI_face_redundant;
        return KI_no_errors;
    }

    FaceState state;
    std::vector<TopoDS_Wire> wires;
    for (const std::vector<TopoDS_Edge>& loop : edges) wires.push_back(loop_wire(loop, empty, etol, &state));
    if (!carries_face(empty, wires)) return KI_invalid_surface;
    if (wires_cross(wires, empty, etol)) state.found(KI_face_self_intersecting);
    bool round = false;
    for (const TopoDS_Wire& wire : wires) round = round || wraps_round(wire, empty);
    // Loops going round the surface hold nothing inside them: Open CASCADE
    // joins them by a seam and runs them the right way.
    if (!round) place_loops(&wires, empty, &state);
    TopoDS_Face face = face_of(empty, wires);
    if (round) face = with_seam(face, etol);
    const bool valid = check_face(face, &state);

    int body = 0, face_tag = 0;
    if (int code = import_face(face, &body, &face_tag, nullptr, valid)) return code;
    result->body = body;
    result->face = face_tag;
    result->state = state.state;
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;

extern "C" void CRBYGE(const int* surface, const int* option, int* face, int* shell, int* body, int* ifail) {
    classic_call("CRBYGE", ifail, [&]() -> int {
        if (!surface || !option || !face || !shell || !body) return KI_null_argument;
        if (*option != 0) return KI_bad_token;
        return pk_layer::sheet_of_surface(*surface, face, shell, body);
    });
}

extern "C" void CRTSFA(const int* surface, const int* option, const int* loops, const double* etol, const double* ftol,
                       const int* check, const int* mode, int* body, int* face, int* state, int* ifail) {
    classic_call("CRTSFA", ifail, [&]() -> int {
        if (!surface || !option || !loops || !etol || !ftol || !check || !mode || !body || !face || !state)
            return KI_null_argument;
        if ((*option != 0 && *option != 1) || *check != pk_layer::kFaceChecked || *mode != pk_layer::kFaceFromLoops)
            return KI_bad_token;
        pk_layer::TrimmedFace made;
        if (int code = pk_layer::trimmed_face(*surface, *loops, *etol, *ftol, &made)) return code;
        *body = made.body;
        *face = made.face;
        *state = made.state;
        return KI_no_errors;
    });
}
