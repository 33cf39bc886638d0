// Merging, simplification and splitting of bodies: MERGEN, SIMPEN, SPLTEN
// (pk_classic.h, Repairs, merging, simplification and splitting).
//
// Each works on a copy of the body's completed shape with one of Open
// CASCADE's shape upgrade tools and imports the result into the same body
// (pk_rework.h), so the entities the tool keeps, changes or splits keep
// their tags and attributes.
#include <BRepLib.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Geom2d_Curve.hxx>
#include <NCollection_DataMap.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeCustom_Surface.hxx>
#include <ShapeExtend_Status.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <ShapeUpgrade_ShapeDivideClosedEdges.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_face_surfaces.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_rework.h"

namespace pk_layer {

namespace {

// How far (millimetres, 1e-8 m) a free-form surface may lie from the
// analytic surface that replaces it.
constexpr double kSimplifyTolerance = 1e-5;
// SPLTEN's split points per closed direction, at most.
constexpr int kMostSplitPoints = 16;

int count_of(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

// --- MERGEN ---------------------------------------------------------------------------

// Whether some vertex of the shape joins exactly two edges. The merge of
// edges removes only such a vertex, between the two edges it joins: where
// every vertex joins one edge or three and more, nothing can merge, and the
// copy and the merge are not made.
bool has_vertex_of_two_edges(const CompletedBody& completed) {
    const TopTools_IndexedDataMapOfShapeListOfShape& edges_at = completed.edges_at_vertices();
    for (int i = 1; i <= edges_at.Extent(); ++i)
        if (edges_at(i).Extent() == 2) return true;
    return false;
}

int merge_body(int body) {
    {
        int type = 0;
        std::shared_ptr<const CompletedBody> completed;
        if (int code = complete_solid_or_sheet(body, &type, &completed)) return code;
        if (!has_vertex_of_two_edges(*completed)) return KI_nothing_merged;
    }
    BodyCopy copy;
    if (int code = copy_body(body, &copy)) return code;
    ShapeUpgrade_UnifySameDomain unify(copy.shape, true, false, false);
    unify.Build();
    if (int code = stop_requested()) return code;
    const TopoDS_Shape result = unify.Shape();
    if (result.IsNull()) return KI_repair_failed;
    if (count_of(result, TopAbs_EDGE) == count_of(copy.shape, TopAbs_EDGE) &&
        count_of(result, TopAbs_VERTEX) == count_of(copy.shape, TopAbs_VERTEX))
        return KI_nothing_merged;
    if (count_of(result, TopAbs_FACE) != count_of(copy.shape, TopAbs_FACE)) return KI_repair_failed;
    if (!shape_valid(result, copy.type) && shape_valid(copy.shape, copy.type)) return KI_repair_failed;
    return import_reworked(copy, result, unify.History().get());
}

// --- SIMPEN ---------------------------------------------------------------------------

// Puts new surfaces on chosen faces and projects their edges' curves onto
// them; edges, vertices and the other faces stay as they are.
class NewSurfaces : public FaceSurfaces {
public:
    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face, const TopoDS_Edge&,
                                const TopoDS_Face&, Handle(Geom2d_Curve)& curve, Standard_Real& tolerance) override {
        const Handle(Geom_Surface)* found = surface_of(face);
        if (!found) return Standard_False;
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) edge_curve = BRep_Tool::Curve(edge, first, last);
        if (edge_curve.IsNull()) return Standard_False;
        TopLoc_Location location;
        BRep_Tool::Surface(face, location);
        Handle(Geom_Surface) placed = *found;
        if (!location.IsIdentity())
            placed = Handle(Geom_Surface)::DownCast((*found)->Transformed(location.Transformation()));
        double reached = 0.0;
        curve = GeomProjLib::Curve2d(edge_curve, first, last, placed, reached);
        if (curve.IsNull()) return Standard_False;
        tolerance = std::max(BRep_Tool::Tolerance(edge), reached);
        return Standard_True;
    }
};

// The analytic surface a face's free-form surface is within the
// tolerance of, or null. Faces with a seam are left as they are: a seam's
// two curves cannot both be made by projecting its one curve.
Handle(Geom_Surface) analytic_for(const TopoDS_Face& face) {
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull()) return nullptr;
    if (!surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) && !surface->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
        return nullptr;
    for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
        if (BRep_Tool::IsClosed(TopoDS::Edge(edges.Current()), face)) return nullptr;
    ShapeCustom_Surface recogniser(surface);
    return recogniser.ConvertToAnalytical(kSimplifyTolerance, false);
}

int simplify_body(int body, int* count) {
    BodyCopy copy;
    if (int code = copy_body(body, &copy)) return code;
    Handle(NewSurfaces) modification = new NewSurfaces();
    int simplified = 0;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(copy.shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face face = TopoDS::Face(faces(i));
        const Handle(Geom_Surface) analytic = analytic_for(face);
        if (analytic.IsNull()) continue;
        modification->put(face, analytic);
        ++simplified;
        if (int code = stop_requested()) return code;
    }
    if (simplified == 0) {
        *count = 0;
        return KI_no_errors;
    }
    BRepTools_Modifier modifier(copy.shape, modification);
    if (!modifier.IsDone()) return KI_repair_failed;
    const TopoDS_Shape result = modifier.ModifiedShape(copy.shape);
    BRepLib::SameParameter(result, Precision::Confusion(), true);
    if (!shape_valid(result, copy.type) && shape_valid(copy.shape, copy.type)) return KI_repair_failed;

    // The modifier keeps no history of its own: each face, edge and vertex
    // became its modified shape.
    BRepTools_History history;
    TopTools_IndexedMapOfShape originals;
    TopExp::MapShapes(copy.shape, TopAbs_FACE, originals);
    TopExp::MapShapes(copy.shape, TopAbs_EDGE, originals);
    TopExp::MapShapes(copy.shape, TopAbs_VERTEX, originals);
    for (int i = 1; i <= originals.Extent(); ++i) {
        const TopoDS_Shape& modified = modifier.ModifiedShape(originals(i));
        if (!modified.IsNull() && !modified.IsSame(originals(i))) history.AddModified(originals(i), modified);
    }
    if (int code = import_reworked(copy, result, &history)) return code;
    *count = simplified;
    return KI_no_errors;
}

// --- SPLTEN ---------------------------------------------------------------------------

int split_body(int body, int split_points) {
    if (split_points < 1 || split_points > kMostSplitPoints) return KI_bad_value;
    BodyCopy copy;
    if (int code = copy_body(body, &copy)) return code;
    Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape();
    ShapeUpgrade_ShapeDivideClosed faces(copy.shape);
    faces.SetNbSplitPoints(split_points);
    faces.SetContext(context);
    faces.Perform(false);
    if (faces.Status(ShapeExtend_FAIL)) return KI_repair_failed;
    TopoDS_Shape result = faces.Status(ShapeExtend_DONE) ? faces.Result() : copy.shape;
    bool changed = faces.Status(ShapeExtend_DONE);
    if (int code = stop_requested()) return code;

    ShapeUpgrade_ShapeDivideClosedEdges edges(result);
    edges.SetNbSplitPoints(1);
    edges.SetContext(context);
    edges.Perform(false);
    if (edges.Status(ShapeExtend_FAIL)) return KI_repair_failed;
    if (edges.Status(ShapeExtend_DONE)) {
        result = edges.Result();
        changed = true;
    }
    if (int code = stop_requested()) return code;
    if (!changed) return KI_no_errors;
    if (!shape_valid(result, copy.type) && shape_valid(copy.shape, copy.type)) return KI_repair_failed;
    return import_reworked(copy, result, context->History().get());
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;

extern "C" void MERGEN(const int* body, int* ifail) {
    classic_call("MERGEN", ifail, [&]() -> int {
        if (!body) return KI_null_argument;
        return pk_layer::merge_body(*body);
    });
}

extern "C" void SIMPEN(const int* body, const int* option, int* count, int* ifail) {
    classic_call("SIMPEN", ifail, [&]() -> int {
        if (!body || !option || !count) return KI_null_argument;
        if (*option != KI_simplify_geometry) return KI_bad_token;
        return pk_layer::simplify_body(*body, count);
    });
}

extern "C" void SPLTEN(const int* body, const int* split_points, int* ifail) {
    classic_call("SPLTEN", ifail, [&]() -> int {
        if (!body || !split_points) return KI_null_argument;
        return pk_layer::split_body(*body, *split_points);
    });
}
