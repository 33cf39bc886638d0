// Body checks and mending: CHCKEN, PK_BODY_check and MENDEN (meanings and
// codes in pk_classic.h and pk.h).
//
// The check reads the body's completed shape and never changes it: Open
// CASCADE's checker runs on each shell (not on the solid: its check of some
// malformed solids leaks the face classifiers it makes), the sign of each
// solid's volume is read with BRepGProp, the senses of the shells' faces are
// worked out from their shared edges, the volumes they enclose and how the
// shells nest (shell_senses, which PK_SHELL_ask_oriented_faces reads too),
// the geometry and the faces on cones and spheres are looked at by the layer
// itself, and Open CASCADE's argument analyzer tests the body's sub-shapes
// against each other (faces on parallelogram patches put on their planes,
// the body turned square to its circles' common axis) and its edges for
// length. Every fault is given
// on an entity of the graph: a fault on a sub-shape completion added (a
// seam, a degenerate edge, its vertex) goes to its face.
//
// The mend heals a copy of the completed shape (the shape is shared with
// the body's older versions and must not change) and imports it into the
// same body only when the copy passes the check; the tags go through the
// copy's and the healing's merged history.
#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BOPAlgo_CheckResult.hxx>
#include <BOPAlgo_ListOfCheckResult.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GProp_GProps.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <NCollection_DataMap.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_curve_parameters.h"
#include "platform/pk/pk_face_surfaces.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_rework.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

// Open CASCADE's Gauss integration of fixed order on each span, whose work
// the faces' spans bound. (Its adaptive integration cannot reach a relative
// accuracy on a face whose integral is nought, such as a face bounded by one
// loop run both ways, and subdivides such a face for seconds.)
double enclosed_volume(const TopoDS_Shape& shape) {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.Mass();
}

namespace {

// The share of a call's time budget (or, without one, the seconds) the
// tests of a body's sub-shapes against each other may take.
constexpr double kInterferenceShare = 0.1;
constexpr double kInterferenceSeconds = 30.0;

// The progress indicator of those tests: a user break once the call must
// stop, or once the tests' own bound has passed (bound_hit).
class BoundedProgress : public Message_ProgressIndicator {
public:
    BoundedProgress() {
        stop_requested();
        const double budget = pk_layer_time_budget();
        const double seconds = budget > 0.0 ? kInterferenceShare * budget : kInterferenceSeconds;
        end_ = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    bool bound_hit() const { return hit_; }
    // Whether the tests must stop.
    bool expired() {
        if (stop_requested() != KI_no_errors) return true;
        if (std::chrono::steady_clock::now() > end_) hit_ = true;
        return hit_;
    }

protected:
    Standard_Boolean UserBreak() override { return expired(); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    std::chrono::steady_clock::time_point end_;
    bool hit_ = false;
};

// The faces of a shape on parallelogram patches put on the planes they are,
// for the tests of the shape's sub-shapes against each other. A bilinear
// B-spline patch whose poles form a parallelogram is p + u a + v b: a plane,
// onto whose own (x, y) its (u, v) map affinely, so its edges' (u, v) lines
// and B-splines carry over exactly (an affine map of a B-spline's poles is
// the same map of the curve). Open CASCADE intersects two such patches as
// free-form surfaces, walking their line of intersection step by step: two
// long lateral faces of a sliver prism that meet at a shallow angle took it
// seconds for one pair of faces, where two planes meet at once. Edges and
// vertices stay as they are.
class PatchPlanes : public FaceSurfaces {
public:
    // The faces of shape on such patches, each with its plane.
    explicit PatchPlanes(const TopoDS_Shape& shape) {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i) {
            Plane plane;
            if (!plane_of(TopoDS::Face(faces(i)), &plane)) continue;
            planes_.Bind(faces(i), plane);
            put(TopoDS::Face(faces(i)), plane.plane);
        }
    }

    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face, const TopoDS_Edge&,
                                const TopoDS_Face&, Handle(Geom2d_Curve)& curve, Standard_Real& tolerance) override {
        const Plane* plane = find(face);
        if (!plane) return Standard_False;
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) basis = basis_of(BRep_Tool::CurveOnSurface(edge, face, first, last));
        if (basis.IsNull()) return Standard_False;
        if (const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(basis)) {
            // A line of (u, v) is a line of (x, y) at another speed: the
            // same parameters through its two mapped ends.
            TColgp_Array1OfPnt2d poles(1, 2);
            poles(1) = plane->map(line->Value(first));
            poles(2) = plane->map(line->Value(last));
            TColStd_Array1OfReal knots(1, 2);
            knots(1) = first;
            knots(2) = last;
            TColStd_Array1OfInteger multiplicities(1, 2);
            multiplicities.Init(2);
            curve = new Geom2d_BSplineCurve(poles, knots, multiplicities, 1);
        } else {
            const Handle(Geom2d_BSplineCurve) spline = Handle(Geom2d_BSplineCurve)::DownCast(basis->Copy());
            if (spline.IsNull()) return Standard_False;
            for (int i = 1; i <= spline->NbPoles(); ++i) spline->SetPole(i, plane->map(spline->Pole(i)));
            curve = spline;
        }
        tolerance = BRep_Tool::Tolerance(edge);
        return Standard_True;
    }

private:
    // How far (millimetres) the fourth pole may lie from the parallelogram
    // of the other three: the patch then lies within a quarter of that of
    // its plane, far inside the kernel's precision.
    static constexpr double kTwist = 1e-8;

    // A patch's plane, its origin at the pole (1, 1), and the affine map of
    // the patch's (u, v) onto the plane's (x, y).
    struct Plane {
        Handle(Geom_Plane) plane;
        double u0 = 0.0, v0 = 0.0;          // the patch's first knots
        double xu = 0.0, xv = 0.0, yu = 0.0, yv = 0.0;  // x = xu (u - u0) + xv (v - v0), y likewise
        gp_Pnt2d map(const gp_Pnt2d& uv) const {
            const double u = uv.X() - u0, v = uv.Y() - v0;
            return gp_Pnt2d(xu * u + xv * v, yu * u + yv * v);
        }
    };

    // A (u, v) curve's basis, a line or a B-spline, else null.
    static Handle(Geom2d_Curve) basis_of(Handle(Geom2d_Curve) curve) {
        while (const Handle(Geom2d_TrimmedCurve) trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(curve))
            curve = trimmed->BasisCurve();
        if (curve.IsNull()) return curve;
        if (curve->IsKind(STANDARD_TYPE(Geom2d_Line)) || curve->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve))) return curve;
        return nullptr;
    }

    // The plane of a face whose surface is a parallelogram patch, neither
    // periodic nor weighted, and whose edges' (u, v) curves are lines or
    // B-splines.
    static bool plane_of(const TopoDS_Face& face, Plane* out) {
        TopLoc_Location location;
        const Handle(Geom_BSplineSurface) patch =
            Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face, location));
        if (patch.IsNull() || !bilinear_patch(patch) || patch->IsUPeriodic() || patch->IsVPeriodic()) return false;
        const gp_XYZ p11 = patch->Pole(1, 1).XYZ(), p21 = patch->Pole(2, 1).XYZ(), p12 = patch->Pole(1, 2).XYZ(),
                     p22 = patch->Pole(2, 2).XYZ();
        const gp_XYZ a = p21 - p11, b = p12 - p11;
        if (!((p22 - p12 - a).Modulus() <= kTwist)) return false;
        // Sides of no length, or (nearly) along each other: no plane.
        const gp_XYZ normal = a ^ b;
        if (!(normal.Modulus() > Precision::Angular() * a.Modulus() * b.Modulus()) || a.Modulus() <= gp::Resolution())
            return false;
        const double u0 = patch->UKnot(1), u1 = patch->UKnot(patch->NbUKnots());
        const double v0 = patch->VKnot(1), v1 = patch->VKnot(patch->NbVKnots());
        if (!(u1 > u0) || !(v1 > v0)) return false;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            double first = 0.0, last = 0.0;
            if (basis_of(BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last)).IsNull())
                return false;
        }
        const gp_Dir z(normal), x(a);
        const gp_Dir y = z.Crossed(x);
        out->plane = new Geom_Plane(gp_Ax3(gp_Pnt(p11), z, x));
        out->u0 = u0;
        out->v0 = v0;
        out->xu = a.Dot(x.XYZ()) / (u1 - u0);
        out->xv = b.Dot(x.XYZ()) / (v1 - v0);
        out->yu = a.Dot(y.XYZ()) / (u1 - u0);
        out->yv = b.Dot(y.XYZ()) / (v1 - v0);
        return true;
    }

    const Plane* find(const TopoDS_Face& face) const { return planes_.Seek(face); }

    NCollection_DataMap<TopoDS_Shape, Plane, TopTools_ShapeMapHasher> planes_;
};

// A rigid turn of a shape whose circular edges all have parallel axes, off
// every coordinate axis: the turn that makes that axis the z axis (the
// first circle's centre the origin). A turn changes no distance between
// sub-shapes, so the same ones interfere; but Open CASCADE's intersection
// of two edges splits them into pieces until the pieces' boxes, along the
// coordinate axes, part: the boxes of arcs in planes square to a coordinate
// axis have no height along it, so two circles in parallel planes part at
// once, where tilted ones are split until the pieces are as short as the
// planes' distance apart (the two rims, 0.4 mm apart, of a cylinder 140 m
// across took it seconds). False when there is nothing to turn.
bool circle_axis_turn(const TopoDS_Shape& shape, gp_Trsf* turn) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    bool found = false;
    gp_Ax1 axis;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge)) continue;
        const BRepAdaptor_Curve curve(edge);
        if (curve.GetType() != GeomAbs_Circle) continue;
        const gp_Ax1 own = curve.Circle().Axis();
        if (!found) {
            axis = own;
            found = true;
        } else if (!own.IsParallel(axis, Precision::Angular())) {
            return false;
        }
    }
    if (!found) return false;
    for (const gp_Dir& coordinate : {gp::DX(), gp::DY(), gp::DZ()})
        if (axis.Direction().IsParallel(coordinate, Precision::Angular())) return false;
    turn->SetTransformation(gp_Ax3(axis.Location(), axis.Direction()));
    return true;
}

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

// The enclosed volume of faces, each turned as turn says (-1 reversed).
double signed_volume(const std::vector<TopoDS_Shape>& faces, const std::vector<int>& turn,
                     const std::vector<std::size_t>& members) {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (std::size_t i : members) builder.Add(compound, turn[i] < 0 ? faces[i].Reversed() : faces[i]);
    return enclosed_volume(compound);
}

// The sense of each face relative to the first face of its connected set
// (1 alike, -1 the other way), found across the edges two faces share: two
// faces turned alike use their common edge in opposite directions. Seams
// and degenerate edges join nothing. The sets, each as its faces' indices.
std::vector<std::vector<std::size_t>> relative_senses(const std::vector<TopoDS_Shape>& faces, std::vector<int>* turn) {
    TopTools_IndexedMapOfShape edges;
    std::vector<std::vector<std::pair<std::size_t, TopAbs_Orientation>>> uses;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        TopTools_IndexedMapOfShape own;
        std::vector<int> count;
        std::vector<TopAbs_Orientation> sense;
        for (TopExp_Explorer e(faces[i], TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (BRep_Tool::Degenerated(edge)) continue;
            const TopAbs_Orientation o = edge.Orientation();
            if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) continue;
            const int k = own.Add(edge);
            if (k > static_cast<int>(count.size())) {
                count.push_back(0);
                sense.push_back(o);
            }
            ++count[k - 1];
        }
        for (int k = 1; k <= own.Extent(); ++k) {
            if (count[k - 1] != 1) continue;  // a seam
            const int at = edges.Add(own(k));
            if (at > static_cast<int>(uses.size())) uses.resize(at);
            uses[at - 1].emplace_back(i, sense[k - 1]);
        }
    }
    std::vector<std::vector<std::pair<std::size_t, int>>> next(faces.size());
    for (const auto& use : uses) {
        if (use.size() != 2 || use[0].first == use[1].first) continue;
        const int relation = use[0].second != use[1].second ? 1 : -1;
        next[use[0].first].emplace_back(use[1].first, relation);
        next[use[1].first].emplace_back(use[0].first, relation);
    }
    turn->assign(faces.size(), 0);
    std::vector<std::vector<std::size_t>> sets;
    for (std::size_t seed = 0; seed < faces.size(); ++seed) {
        if ((*turn)[seed] != 0) continue;
        sets.emplace_back();
        std::queue<std::size_t> open;
        (*turn)[seed] = 1;
        open.push(seed);
        while (!open.empty()) {
            const std::size_t f = open.front();
            open.pop();
            sets.back().push_back(f);
            for (const auto& [g, relation] : next[f]) {
                if ((*turn)[g] != 0) continue;
                (*turn)[g] = (*turn)[f] * relation;
                open.push(g);
            }
        }
    }
    return sets;
}

// Whether a point lies in the region a closed shell encloses, whatever the
// senses of its faces.
bool encloses(const TopoDS_Shape& shell, const gp_Pnt& point) {
    BRep_Builder builder;
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    if (enclosed_volume(solid) < 0.0) {
        builder.MakeSolid(solid);
        builder.Add(solid, shell.Reversed());
    }
    BRepClass3d_SolidClassifier classifier(solid, point, Precision::Confusion());
    return classifier.State() == TopAbs_IN;
}

}  // namespace

std::vector<ShellSenses> shell_senses(const TopoDS_Shape& shape, bool lone_shell) {
    std::vector<ShellSenses> shells;
    for (TopExp_Explorer s(shape, TopAbs_SHELL); s.More(); s.Next()) {
        ShellSenses senses;
        senses.shell = s.Current();
        for (TopoDS_Iterator f(s.Current()); f.More(); f.Next())
            if (f.Value().ShapeType() == TopAbs_FACE) senses.faces.push_back(f.Value());
        senses.right.assign(senses.faces.size(), true);
        shells.push_back(std::move(senses));
    }
    if (!TopExp_Explorer(shape, TopAbs_SOLID).More()) return shells;
    for (std::size_t s = 0; s < shells.size(); ++s) {
        ShellSenses& senses = shells[s];
        BRepCheck_Shell check(TopoDS::Shell(senses.shell));
        if (check.Closed(true) != BRepCheck_NoError) continue;
        if (!lone_shell && shells.size() == 1 && check.Orientation(true) == BRepCheck_NoError) continue;
        // A shell inside an odd number of the others bounds a void.
        int depth = 0;
        TopExp_Explorer vertex(senses.shell, TopAbs_VERTEX);
        if (shells.size() > 1 && vertex.More()) {
            const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
            for (std::size_t t = 0; t < shells.size(); ++t)
                if (t != s && encloses(shells[t].shell, point)) ++depth;
        }
        const double expected = depth % 2 == 0 ? 1.0 : -1.0;
        std::vector<int> turn;
        for (const std::vector<std::size_t>& set : relative_senses(senses.faces, &turn)) {
            const int flip = signed_volume(senses.faces, turn, set) * expected < 0.0 ? -1 : 1;
            for (std::size_t i : set) senses.right[i] = turn[i] * flip > 0;
        }
    }
    return shells;
}

std::vector<int> shell_face_orients(int shell_tag, const std::vector<int>& faces) {
    std::vector<int> orients(faces.size(), 1);
    const TopologyData* shell = nullptr;
    if (find_topology(shell_tag, &shell, KI_class_shell) != KI_no_errors) return orients;
    std::shared_ptr<const CompletedBody> completed;
    if (complete_body(shell->body, &completed) != KI_no_errors) return orients;
    const TopoDS_Shape* shell_shape = completed->find(shell_tag);
    if (!shell_shape) return orients;
    for (const ShellSenses& senses : shell_senses(completed->shape, true)) {
        if (!senses.shell.IsSame(*shell_shape)) continue;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const TopoDS_Shape* face = completed->find(faces[i]);
            if (!face) continue;
            for (std::size_t k = 0; k < senses.faces.size(); ++k)
                if (senses.faces[k].IsSame(*face)) orients[i] = senses.right[k] ? 1 : 0;
        }
    }
    return orients;
}

namespace {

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
        bool checker_passed = false;  // Open CASCADE's checker found the sheet, wire or acorn valid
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
                if (enclosed_volume(s.Current()) < 0.0)
                    faults_->add(KI_fault_inside_out, body_, 0, position_of(s.Current()));
            }
            if (stop_requested()) return;
            shell_sense_faults();
        } else {
            // A shape the checker already found valid as it was made (and
            // unchanged since: any change makes a new completed shape)
            // would give no status.
            checker_passed = completed_.checked_valid || analyse(shape);
            // Kept with the shape: a later check of it, a sweep of it, or a
            // rigid motion of it need not run the checker again.
            if (checker_passed) completed_.checked_valid = true;
        }
        if (stop_requested()) return;
        given_vertices();
        if (stop_requested()) return;
        singular_points();
        if (stop_requested()) return;
        if (!TopExp_Explorer(shape, TopAbs_FACE).More()) return;
        Handle(BoundedProgress) bound = new BoundedProgress();
        surfaces_that_cut_themselves(bound.get());
        if (stop_requested()) return;
        // On a plane, edges and vertices meet in space where their (u, v)
        // curves meet, which the checker's loop tests (a loop crossing
        // itself, loops crossing each other) have already tested: a single
        // planar face the checker passed needs only the short-edge test.
        interferences(bound, !(checker_passed && single_planar_face(shape)));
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

    // Whether the checker found piece valid.
    bool analyse(const TopoDS_Shape& piece) {
        BRepCheck_Analyzer analyzer(piece);
        if (analyzer.IsValid()) return true;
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
        return false;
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

    // Faces turned against the others of their shell (13826 on each), and
    // shells turned the wrong way for their place while another is not
    // (13828): a solid turned wholly inside out is the one fault 13801.
    void shell_sense_faults() {
        const std::vector<ShellSenses> shells = shell_senses(completed_.shape, false);
        std::size_t turned = 0;
        auto wholly_turned = [](const ShellSenses& senses) {
            return !senses.faces.empty() && std::none_of(senses.right.begin(), senses.right.end(), [](bool r) { return r; });
        };
        for (const ShellSenses& senses : shells) turned += wholly_turned(senses) ? 1 : 0;
        for (const ShellSenses& senses : shells) {
            if (wholly_turned(senses)) {
                if (turned < shells.size()) faults_->add(KI_fault_bad_shells, owner(senses.shell), 0, position_of(senses.shell));
                continue;
            }
            for (std::size_t i = 0; i < senses.faces.size(); ++i)
                if (!senses.right[i]) faults_->add(KI_fault_bad_loops, owner(senses.faces[i]), 0, position_of(senses.faces[i]));
        }
    }

    // The faces (with their tags) that hold a vertex, an edge or a face.
    std::vector<TopoDS_Shape> faces_holding(const TopoDS_Shape& shape) {
        if (shape.ShapeType() == TopAbs_FACE) return {shape};
        std::vector<TopoDS_Shape> faces;
        if (shape.ShapeType() != TopAbs_EDGE && shape.ShapeType() != TopAbs_VERTEX) return faces;
        const TopTools_IndexedDataMapOfShapeListOfShape& map = faces_of(shape.ShapeType());
        if (!map.Contains(shape)) return faces;
        for (TopTools_ListOfShape::Iterator f(map.FindFromKey(shape)); f.More(); f.Next()) faces.push_back(f.Value());
        return faces;
    }

    // The index of the shell holding a face (0 when none).
    int shell_of(const TopoDS_Shape& face) {
        if (face_shells_.IsEmpty()) TopExp::MapShapesAndAncestors(completed_.shape, TopAbs_FACE, TopAbs_SHELL, face_shells_);
        if (!face_shells_.Contains(face) || face_shells_.FindFromKey(face).IsEmpty()) return 0;
        return all_shells().FindIndex(face_shells_.FindFromKey(face).First());
    }
    const TopTools_IndexedMapOfShape& all_shells() {
        if (shells_.IsEmpty()) TopExp::MapShapes(completed_.shape, TopAbs_SHELL, shells_);
        return shells_;
    }

    // The tag a fault of a face's surface goes to: the surface's own tag
    // when it has one, else the face's.
    int surface_owner(const TopoDS_Shape& face) {
        const int face_tag = owner(face);
        const TopologyData* data = nullptr;
        if (find_topology(face_tag, &data) == KI_no_errors && has_geometry(*data) && data->geometry->tag != 0)
            return data->geometry->tag;
        return face_tag;
    }

    // Faces whose surface cuts itself within the face's (u, v) box (13805),
    // within the bound of the tests of faces (13829 when it is hit).
    void surfaces_that_cut_themselves(BoundedProgress* bound) {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(completed_.shape, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i) {
            if (bound->expired()) {
                if (bound->bound_hit()) faults_->add(KI_fault_face_check_failed, body_, 0, position_of(completed_.shape));
                return;
            }
            const TopoDS_Face& face = TopoDS::Face(faces(i));
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
            if (surface.IsNull()) continue;
            double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
            BRepTools::UVBounds(face, u0, u1, v0, v1);
            gp_Pnt where;
            if (surface_cuts_itself(surface, u0, u1, v0, v1, &where))
                faults_->add(KI_fault_geom_self_int, surface_owner(face), 0, where);
        }
    }

    // Whether shape holds exactly one face, and that face lies on a plane.
    static bool single_planar_face(const TopoDS_Shape& shape) {
        TopExp_Explorer face(shape, TopAbs_FACE);
        if (!face.More() || !planar_face(face.Current())) return false;
        face.Next();
        return !face.More();
    }

    // Two sub-shapes of the body that interfere: one face with itself (its
    // surface cuts itself inside it, 13805); shapes of one face (its
    // boundary crosses itself, 13804); else the faces holding them cross
    // (13816 on the two faces, and 13834 when they lie in two shells).
    void interference(const TopoDS_Shape& a, const TopoDS_Shape& b) {
        if (a.IsSame(b)) {
            if (a.ShapeType() == TopAbs_FACE) faults_->add(KI_fault_geom_self_int, surface_owner(a), 0, position_of(a));
            return;
        }
        const std::vector<TopoDS_Shape> faces_a = faces_holding(a), faces_b = faces_holding(b);
        for (const TopoDS_Shape& fa : faces_a)
            for (const TopoDS_Shape& fb : faces_b)
                if (fa.IsSame(fb)) {
                    faults_->add(KI_fault_face_self_int, owner(fa), 0, position_of(a));
                    return;
                }
        if (faces_a.empty() || faces_b.empty()) return;
        const TopoDS_Shape& fa = faces_a.front();
        const TopoDS_Shape& fb = faces_b.front();
        gp_Pnt where = position_of(a);
        BRepExtrema_DistShapeShape distance(a, b);
        if (distance.IsDone() && distance.NbSolution() > 0) where = distance.PointOnShape1(1);
        faults_->add(KI_fault_face_face, owner(fa), owner(fb), where);
        const int shell_a = shell_of(fa), shell_b = shell_of(fb);
        if (shell_a != 0 && shell_b != 0 && shell_a != shell_b) {
            const TopoDS_Shape& first = all_shells()(std::min(shell_a, shell_b));
            const TopoDS_Shape& second = all_shells()(std::max(shell_a, shell_b));
            faults_->add(KI_fault_shells_cross, owner(second), owner(first), where);
        }
    }

    // Open CASCADE's tests of the shapes of the body against each other
    // (its sub-shapes' interferences, each face with itself among them) and
    // of edges too short for their vertices' tolerances, within a bound of
    // their own (a share of the call's budget). Tests that cannot be made,
    // or are stopped by the bound, are the fault 13829 on the body, never a
    // body found sound.
    // self_interferences: the shapes are tested against each other (else
    // only the short edges are tested).
    void interferences(const Handle(BoundedProgress)& progress, bool self_interferences) {
        if (progress->bound_hit()) return;
        try {
            // The shape tested: a copy of the body's topology (Open
            // CASCADE's self-interference test widens the tolerances of the
            // vertices it meets, which on the body itself would change what
            // every later check of it finds), its faces on parallelogram
            // patches on their planes, the whole turned so that its
            // circles' common axis is a coordinate axis (circle_axis_turn);
            // each sub-shape found faulty is taken back to the body's.
            BRepBuilderAPI_Copy copy(completed_.shape, false, false);
            if (!copy.IsDone()) {
                faults_->add(KI_fault_face_check_failed, body_, 0, position_of(completed_.shape));
                return;
            }
            TopoDS_Shape tested = copy.Shape();
            TopTools_DataMapOfShapeShape original;
            const Handle(PatchPlanes) planes = new PatchPlanes(tested);
            BRepTools_Modifier modifier;
            bool modified = false;
            if (!planes->empty()) {
                modifier.Init(tested);
                modifier.Perform(planes);
                modified = modifier.IsDone();
                if (modified) tested = modifier.ModifiedShape(tested);
            }
            gp_Trsf turn;
            const bool turned = circle_axis_turn(completed_.shape, &turn);
            const TopLoc_Location turned_to(turn);
            if (turned) tested = tested.Moved(turned_to);
            TopTools_IndexedMapOfShape shapes;
            TopExp::MapShapes(completed_.shape, shapes);
            for (int i = 1; i <= shapes.Extent(); ++i) {
                TopoDS_Shape shape = copy.ModifiedShape(shapes(i));
                if (modified && !shape.IsNull()) shape = modifier.ModifiedShape(shape);
                if (shape.IsNull()) continue;
                if (turned) shape = shape.Moved(turned_to);
                original.Bind(shape, shapes(i));
            }
            auto of_body = [&original](const TopoDS_Shape& shape) -> TopoDS_Shape {
                const TopoDS_Shape* found = original.Seek(shape);
                return found ? *found : shape;
            };
            BOPAlgo_ArgumentAnalyzer analyzer;
            analyzer.SetShape1(tested);
            analyzer.ArgumentTypeMode() = false;
            analyzer.SelfInterMode() = self_interferences;
            analyzer.SmallEdgeMode() = true;
            analyzer.RebuildFaceMode() = false;
            analyzer.TangentMode() = false;
            analyzer.MergeVertexMode() = false;
            analyzer.MergeEdgeMode() = false;
            analyzer.ContinuityMode() = false;
            analyzer.CurveOnSurfaceMode() = false;
            analyzer.StopOnFirstFaulty() = false;
            analyzer.Perform(progress->Start());
            if (stop_requested()) return;
            if (progress->bound_hit() || analyzer.HasErrors()) {
                faults_->add(KI_fault_face_check_failed, body_, 0, position_of(completed_.shape));
                return;
            }
            for (BOPAlgo_ListOfCheckResult::Iterator r(analyzer.GetCheckResult()); r.More(); r.Next()) {
                const BOPAlgo_CheckResult& result = r.Value();
                const TopTools_ListOfShape& shapes = result.GetFaultyShapes1();
                switch (result.GetCheckStatus()) {
                case BOPAlgo_SelfIntersect:
                    if (shapes.Extent() >= 2) interference(of_body(shapes.First()), of_body(shapes.Last()));
                    break;
                case BOPAlgo_TooSmallEdge:
                    for (TopTools_ListOfShape::Iterator e(shapes); e.More(); e.Next()) {
                        if (e.Value().ShapeType() != TopAbs_EDGE) continue;
                        const TopoDS_Shape edge = of_body(e.Value());
                        faults_->add(KI_fault_vertices_touch, owner(edge), 0, position_of(edge));
                    }
                    break;
                case BOPAlgo_CheckUnknown:
                case BOPAlgo_OperationAborted:
                    faults_->add(KI_fault_face_check_failed, body_, 0, position_of(completed_.shape));
                    break;
                default:
                    break;
                }
            }
        } catch (const Standard_Failure&) {
            faults_->add(KI_fault_face_check_failed, body_, 0, position_of(completed_.shape));
        }
    }

    int body_;
    const CompletedBody& completed_;
    const std::unordered_set<int>& given_;
    Faults* faults_;
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces_, vertex_faces_, face_shells_;
    TopTools_IndexedMapOfShape shells_;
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
        if (fault.token == KI_fault_face_face && fault.second != 0) {
            // Its entity is a list of the two faces.
            ListData pair;
            pair.type = KI_class_tag_list;
            pair.values = {fault.entity, fault.second};
            int list = 0;
            if (int code = session().add(std::move(pair), &list)) return undo(code);
            made.push_back(list);
            entities.values.push_back(list);
        } else {
            entities.values.push_back(fault.entity);
        }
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
