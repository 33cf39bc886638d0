// Repairs of edges, faces and shells: PK_EDGE_repair, PK_FACE_repair,
// PK_BODY_repair_shells, PK_TOPOL_track_r_f (pk.h, Repairs); and the
// reworking of whole bodies they share with MERGEN, SIMPEN and SPLTEN
// (pk_rework.h).
//
// Each repair runs ShapeFix on a copy of the body's completed shape (which
// is shared and must not change) and imports the result into the same
// body, keeping the tags through the copy's and the fix's histories. A
// repair that changes nothing leaves the body as it was, with no new
// version; and where the body's shape shows beforehand that the fixes have
// nothing to do (edges the same-parameter and vertex analyses pass, faces
// in shells the body's shell check found valid, a valid body), no copy is
// made at all.
#include "platform/pk/pk_rework.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRep_Tool.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeAnalysis_Wire.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeExtend_Status.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Shell.hxx>
#include <ShapeFix_Solid.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

// --- Reworking a body on a copy -------------------------------------------------------

TopoDS_Shape BodyCopy::copy_of(int tag) const {
    const TopoDS_Shape* original = before ? before->find(tag) : nullptr;
    if (!original || !BRepTools_History::IsSupportedType(*original)) return TopoDS_Shape();
    const TopTools_ListOfShape& copies = history.Modified(*original);
    return copies.IsEmpty() ? TopoDS_Shape() : copies.First();
}

int copy_body(int body_tag, BodyCopy* copy) {
    int type = 0;
    std::shared_ptr<const CompletedBody> before;
    if (int code = complete_solid_or_sheet(body_tag, &type, &before)) return code;
    BRepBuilderAPI_Copy copier(before->shape, true, false);
    if (!copier.IsDone()) return KI_invalid_geometry;
    TopTools_ListOfShape originals;
    originals.Append(before->shape);
    copy->body = body_tag;
    copy->type = type;
    copy->before = std::move(before);
    copy->shape = copier.Shape();
    copy->history = BRepTools_History(originals, copier);
    return KI_no_errors;
}

namespace {

// shape_valid, with shell_valid telling whether Open CASCADE's checker finds
// a shell valid.
template <class ShellValid>
bool shape_valid_with(const TopoDS_Shape& shape, int body_type, ShellValid shell_valid) {
    // Shell by shell: the checker's classification of a whole malformed
    // solid is not sound. A shell checked on its own is not checked for
    // closure and orientation, so those are asked for here: a solid's
    // shells must be closed, and every shell's faces oriented alike.
    TopTools_IndexedMapOfShape in_shells;
    TopTools_IndexedMapOfShape in_solids;
    TopExp::MapShapes(shape, TopAbs_SOLID, in_solids);
    if (body_type == KI_body_solid && in_solids.IsEmpty()) return false;
    for (TopExp_Explorer shells(shape, TopAbs_SHELL); shells.More(); shells.Next()) {
        const TopoDS_Shell& shell = TopoDS::Shell(shells.Current());
        if (!shell_valid(shell)) return false;
        BRepCheck_Shell check(shell);
        const BRepCheck_Status closed = check.Closed(true);
        if (!in_solids.IsEmpty() && closed != BRepCheck_NoError) return false;
        if (closed == BRepCheck_NoError && check.Orientation(true) != BRepCheck_NoError) return false;
        TopExp::MapShapes(shell, TopAbs_FACE, in_shells);
    }
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        if (in_shells.Contains(faces.Current())) continue;
        if (!BRepCheck_Analyzer(faces.Current()).IsValid()) return false;
    }
    for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
        if (!(enclosed_volume(solids.Current()) > 0.0)) return false;
    }
    // A solid's shells each turned the right way for its place: a void's
    // faces into the void. (A lone shell's faces agree, as found above, and
    // the volume's sign tells its sense.)
    TopTools_IndexedMapOfShape shells;
    TopExp::MapShapes(shape, TopAbs_SHELL, shells);
    if (in_solids.IsEmpty() || shells.Extent() < 2) return true;
    for (const ShellSenses& senses : shell_senses(shape, false))
        if (std::find(senses.right.begin(), senses.right.end(), false) != senses.right.end()) return false;
    return true;
}

}  // namespace

bool has_degenerate_loops(const TopoDS_Shape& shape) {
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        TopTools_IndexedMapOfShape seen;
        for (TopExp_Explorer w(f.Current(), TopAbs_WIRE); w.More(); w.Next()) {
            TopTools_IndexedMapOfShape own;
            int uses = 0;
            for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next(), ++uses) own.Add(e.Current());
            if (own.Extent() == 1 && uses == 2) return true;
            for (int k = 1; k <= own.Extent(); ++k)
                if (seen.Contains(own(k))) return true;
            for (int k = 1; k <= own.Extent(); ++k) seen.Add(own(k));
        }
    }
    return false;
}

bool shape_valid(const TopoDS_Shape& shape, int body_type) {
    return shape_valid_with(shape, body_type, [](const TopoDS_Shell& shell) { return BRepCheck_Analyzer(shell).IsValid(); });
}

bool shape_valid(const CompletedBody& completed, int body_type) {
    // The shells in the same order as the body's own shell checks.
    const std::vector<CompletedBody::ShellCheck>& checks = completed.shell_checks();
    std::size_t next = 0;
    return shape_valid_with(completed.shape, body_type, [&](const TopoDS_Shell& shell) {
        if (next < checks.size() && checks[next].shell.IsEqual(shell)) return checks[next++].valid;
        return BRepCheck_Analyzer(shell).IsValid();
    });
}

namespace {

bool is_tracked_class(int tag) {
    const TopologyData* topology = nullptr;
    if (find_topology(tag, &topology) != KI_no_errors) return false;
    return topology->cls == KI_class_face || topology->cls == KI_class_edge || topology->cls == KI_class_vertex;
}

std::vector<int> tracked_entities(int body) {
    std::vector<int> tracked;
    for (int tag : body_entities(body))
        if (is_tracked_class(tag)) tracked.push_back(tag);
    return tracked;
}

}  // namespace

int import_reworked(const BodyCopy& copy, const TopoDS_Shape& result, const BRepTools_History* rework,
                    PK_TOPOL_track_r_t* tracking) {
    if (result.IsNull()) return KI_repair_failed;
    BRepTools_History history = copy.history;
    if (rework) history.Merge(*rework);
    // Where several entities became one (merged edges), the one with the
    // smallest tag gives it its tag: the tags are bound in their order
    // before keep_tags adds the rest.
    const CompletedBody entities = entities_of(copy.body, *copy.before);
    std::vector<int> tags;
    for (const auto& entry : entities.shape_of) tags.push_back(entry.first);
    std::sort(tags.begin(), tags.end());
    KeptTags kept;
    for (int tag : tags) {
        const TopoDS_Shape& original = entities.shape_of.at(tag);
        if (!BRepTools_History::IsSupportedType(original)) continue;
        for (TopTools_ListOfShape::Iterator m(history.Modified(original)); m.More(); m.Next())
            if (!kept.IsBound(m.Value())) kept.Bind(m.Value(), tag);
    }
    keep_tags(entities, &history, &kept);

    // The tracking records are allocated before the body changes: at most
    // every old entity deleted and every entity of the result new.
    std::vector<int> old_entities;
    PK_TOPOL_track_record_t* records = nullptr;
    if (tracking) {
        old_entities = tracked_entities(copy.body);
        TopTools_IndexedMapOfShape result_entities;
        TopExp::MapShapes(result, TopAbs_FACE, result_entities);
        TopExp::MapShapes(result, TopAbs_EDGE, result_entities);
        TopExp::MapShapes(result, TopAbs_VERTEX, result_entities);
        const std::size_t most = old_entities.size() + static_cast<std::size_t>(result_entities.Extent());
        records = static_cast<PK_TOPOL_track_record_t*>(allocate_block(most * sizeof(PK_TOPOL_track_record_t) + 1));
    }

    int same = copy.body;
    if (int code = import_shape(result, copy.type, &kept, &same)) {
        if (records) release_block(records);
        return code;
    }
    if (!tracking) return KI_no_errors;

    const std::vector<int> new_entities = tracked_entities(copy.body);
    const std::unordered_set<int> old_set(old_entities.begin(), old_entities.end());
    const std::unordered_set<int> new_set(new_entities.begin(), new_entities.end());
    int n = 0;
    for (int tag : old_entities)
        if (!new_set.count(tag)) records[n++] = PK_TOPOL_track_record_t{KI_track_delete, tag, 0};
    for (int tag : new_entities)
        if (!old_set.count(tag)) records[n++] = PK_TOPOL_track_record_t{KI_track_create, 0, tag};
    if (n == 0) {
        release_block(records);
        records = nullptr;
    }
    tracking->n_track_records = n;
    tracking->track_records = records;
    return KI_no_errors;
}

namespace {

// The largest tolerance (metres) an edge repair may set when the options
// give none, and the largest it may be given.
constexpr double kDefaultRepairTolerance = 1e-5;
constexpr double kLargestRepairTolerance = 1.0;

// A tracking the caller handed in: it must be there and empty.
int check_tracking(const PK_TOPOL_track_r_t* tracking) {
    if (!tracking) return KI_null_argument;
    return KI_no_errors;
}

void empty_tracking(PK_TOPOL_track_r_t* tracking) {
    tracking->n_track_records = 0;
    tracking->track_records = nullptr;
}

// The edges of a PK_EDGE_repair call: live edges of one body, each once.
int given_edges(int n_edges, const PK_EDGE_t* edges, int* body) {
    if (n_edges < 1) return KI_bad_value;
    std::unordered_set<int> seen;
    *body = 0;
    for (int i = 0; i < n_edges; ++i) {
        const TopologyData* edge = nullptr;
        if (int code = find_topology(edges[i], &edge, KI_class_edge)) return code;
        if (!seen.insert(edges[i]).second) return KI_bad_value;
        if (*body == 0) *body = edge->body;
        if (edge->body != *body || edge->body == 0) return KI_bad_value;
    }
    return KI_no_errors;
}

// Whether the fixes of an edge repair have something to do on the edges as
// they lie in the body's completed shape, read without changing it: the
// same analyses the fixes run first. A pcurve rebuild always does; a
// same-parameter edge of the same range whose curves lie within its
// tolerance is left by the same-parameter fix; the vertex fixes raise a
// vertex's tolerance only where it does not reach a curve's end. False only
// when each fix would leave each edge as it is (so the repair need not copy
// the body); an edge not found, or one the analysis cannot judge, counts
// as work.
bool edge_repair_has_work(const CompletedBody& completed, int n_edges, const PK_EDGE_t* edges,
                          const PK_EDGE_repair_o_t& options) {
    if (options.rebuild_pcurves) return true;
    const TopTools_IndexedDataMapOfShapeListOfShape& faces_of = completed.faces_at_edges();
    ShapeAnalysis_Edge analysis;
    for (int i = 0; i < n_edges; ++i) {
        const TopoDS_Shape* shape = completed.find(edges[i]);
        if (!shape || shape->IsNull() || shape->ShapeType() != TopAbs_EDGE) return true;
        const TopoDS_Edge& edge = TopoDS::Edge(*shape);
        if (BRep_Tool::Degenerated(edge)) return true;
        if (options.same_parameter) {
            if (!BRep_Tool::SameParameter(edge) || !BRep_Tool::SameRange(edge)) return true;
            // The distance completion measured with the same analysis, when
            // it did; measured here otherwise.
            double deviation = 0.0;
            if (const double* measured = completed.same_parameter_deviation.Seek(edge)) {
                if (*measured < 0.0) return true;
                deviation = *measured;
            } else if (analysis.CheckSameParameter(edge, deviation) || analysis.Status(ShapeExtend_FAIL)) {
                return true;
            }
            if (!(deviation <= BRep_Tool::Tolerance(edge))) return true;
        }
        if (options.fix_vertices) {
            double first = 0.0, last = 0.0;
            if (analysis.CheckVertexTolerance(edge, first, last)) return true;
            if (const TopTools_ListOfShape* faces = faces_of.Seek(edge))
                for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next())
                    if (analysis.CheckVertexTolerance(edge, TopoDS::Face(f.Value()), first, last)) return true;
        }
        if (stop_requested()) return true;
    }
    return false;
}

int repair_edges(int n_edges, const PK_EDGE_t* edges, const PK_EDGE_repair_o_t& options,
                 PK_TOPOL_track_r_t* tracking) {
    if (options.o_t_version != 3) return KI_bad_option;
    const double limit_metres = options.max_tolerance == 0.0 ? kDefaultRepairTolerance : options.max_tolerance;
    if (!std::isfinite(limit_metres) || !(limit_metres > 0.0) || limit_metres > kLargestRepairTolerance)
        return KI_bad_value;
    const double limit = limit_metres * kMillimetresPerMetre;
    int body = 0;
    if (int code = given_edges(n_edges, edges, &body)) return code;
    {
        // Edges the fixes would leave as they are: no copy of the body.
        int type = 0;
        std::shared_ptr<const CompletedBody> completed;
        if (int code = complete_solid_or_sheet(body, &type, &completed)) return code;
        if (!edge_repair_has_work(*completed, n_edges, edges, options)) {
            if (int code = stop_requested()) return code;
            return KI_no_errors;
        }
    }
    BodyCopy copy;
    if (int code = copy_body(body, &copy)) return code;

    TopTools_IndexedDataMapOfShapeListOfShape faces_of;
    TopExp::MapShapesAndAncestors(copy.shape, TopAbs_EDGE, TopAbs_FACE, faces_of);
    Handle(ShapeFix_Edge) fixer = new ShapeFix_Edge();
    bool changed = false;
    for (int i = 0; i < n_edges; ++i) {
        const TopoDS_Shape shape = copy.copy_of(edges[i]);
        if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE) return KI_geometry_missing;
        const TopoDS_Edge edge = TopoDS::Edge(shape);
        // A tolerance the edge or a vertex had already (tolerant modelling)
        // is not the repair's: only one the repair raises past the limit
        // fails it.
        std::vector<std::pair<TopoDS_Shape, double>> allowed;
        allowed.emplace_back(edge, std::max(limit, BRep_Tool::Tolerance(edge)));
        for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next())
            allowed.emplace_back(v.Current(), std::max(limit, BRep_Tool::Tolerance(TopoDS::Vertex(v.Current()))));
        const TopTools_ListOfShape* faces = faces_of.Seek(edge);
        if (options.rebuild_pcurves && faces) {
            for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next()) {
                const TopoDS_Face face = TopoDS::Face(f.Value());
                if (BRep_Tool::IsClosed(edge, face)) continue;  // a seam keeps its two curves
                changed |= fixer->FixRemovePCurve(edge, face);
                changed |= fixer->FixAddPCurve(edge, face, false);
            }
        }
        if (options.same_parameter) changed |= fixer->FixSameParameter(edge);
        if (options.fix_vertices) {
            changed |= fixer->FixVertexTolerance(edge);
            if (faces)
                for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next())
                    changed |= fixer->FixVertexTolerance(edge, TopoDS::Face(f.Value()));
        }
        if (int code = stop_requested()) return code;
        for (const auto& [entity, most] : allowed) {
            const double tolerance = entity.ShapeType() == TopAbs_EDGE ? BRep_Tool::Tolerance(TopoDS::Edge(entity))
                                                                        : BRep_Tool::Tolerance(TopoDS::Vertex(entity));
            if (tolerance > most) return KI_repair_failed;
        }
    }
    if (!changed) return KI_no_errors;
    return import_reworked(copy, copy.shape, nullptr, tracking);
}

// Whether a loop of the face crosses itself or another of its loops
// (edges that meet away from their shared ends).
bool face_self_intersects(const TopoDS_Face& face) {
    const double precision = BRep_Tool::Tolerance(face);
    for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next()) {
        ShapeAnalysis_Wire analysis(TopoDS::Wire(wires.Current()), face, precision);
        if (analysis.CheckSelfIntersection()) return true;
    }
    return false;
}

int repair_face(int face_tag, const PK_FACE_repair_o_t& options, PK_TOPOL_track_r_t* tracking) {
    if (options.o_t_version != 1) return KI_bad_option;
    const TopologyData* face_data = nullptr;
    if (int code = find_topology(face_tag, &face_data, KI_class_face)) return code;
    {
        // A sound face is left as it is, without copying the body: the
        // fixes would find nothing to do.
        int type = 0;
        std::shared_ptr<const CompletedBody> completed;
        if (int code = complete_solid_or_sheet(face_data->body, &type, &completed)) return code;
        const TopoDS_Shape* original = completed->find(face_tag);
        // A face in a shell the body's shell check found valid is valid
        // on its own as well: that check covers every check of the face.
        if (original != nullptr && !original->IsNull() && original->ShapeType() == TopAbs_FACE &&
            (completed->in_valid_shell(*original) || BRepCheck_Analyzer(*original).IsValid()) &&
            !face_self_intersects(TopoDS::Face(*original)))
            return KI_no_errors;
    }
    BodyCopy copy;
    if (int code = copy_body(face_data->body, &copy)) return code;
    const TopoDS_Shape shape = copy.copy_of(face_tag);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return KI_geometry_missing;

    if (has_degenerate_loops(shape)) return KI_repair_failed;
    Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape();
    ShapeFix_Face fixer(TopoDS::Face(shape));
    fixer.SetContext(context);
    fixer.SetPrecision(kDefaultRepairTolerance * kMillimetresPerMetre);
    fixer.SetMaxTolerance(kDefaultRepairTolerance * kMillimetresPerMetre);
    fixer.FixWireMode() = options.fix_loops ? 1 : 0;
    fixer.FixOrientationMode() = options.fix_loops ? 1 : 0;
    fixer.FixMissingSeamMode() = options.fix_loops ? 1 : 0;
    fixer.FixIntersectingWiresMode() = options.fix_self_intersection ? 1 : 0;
    fixer.FixWireTool()->FixSelfIntersectionMode() = options.fix_self_intersection ? 1 : 0;
    fixer.FixSplitFaceMode() = 0;  // a face stays one face
    fixer.Perform();
    if (int code = stop_requested()) return code;
    const bool changed = fixer.Status(ShapeExtend_DONE);
    const TopoDS_Face repaired = changed ? fixer.Face() : TopoDS::Face(shape);
    if (repaired.IsNull()) return KI_repair_failed;
    if (face_self_intersects(repaired)) return KI_face_self_intersects;
    if (!changed) return KI_no_errors;
    context->Replace(shape, repaired);
    const TopoDS_Shape result = context->Apply(copy.shape);
    return import_reworked(copy, result, context->History().get(), tracking);
}

// Whether an edge of the shape has no (u, v) curve on a face of the shape
// that holds it.
bool edge_without_pcurve(const TopoDS_Shape& shape) {
    const ShapeAnalysis_Edge analysis;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
            if (!analysis.HasPCurve(TopoDS::Edge(edges.Current()), face)) return true;
    }
    return false;
}

// ShapeFix_Solid's fix of one solid in the context: whether it changed
// anything, and *fixed the solid it gives. The fix mends the solid's
// shells, then turns a solid of one closed shell outwards where Open
// CASCADE's solid classifier finds it inside out. That classifier's
// constructor throws on a face with an edge that has no (u, v) curve on it,
// and leaves the face intersectors it made unfreed; the fix catches the
// throw and keeps the shell as it is. So the shells are mended by the fix
// alone, and a solid of one shell is then turned here as the fix turns it,
// except that a shell with such an edge (still, after the shells' fix) is
// kept as it is without asking the classifier, as the caught throw left
// it. A solid of other shells is taken through the fix's second stage.
bool fix_solid(const TopoDS_Solid& solid, const Handle(ShapeBuild_ReShape)& context,
               const Handle(AbortProgress)& progress, TopoDS_Shape* fixed) {
    ShapeFix_Solid fixer;
    fixer.SetContext(context);
    fixer.Init(solid);
    int shells_before = 0;
    for (TopExp_Explorer shells(context->Apply(solid), TopAbs_SHELL); shells.More(); shells.Next()) ++shells_before;
    if (shells_before != 1) {
        const bool done = fixer.Perform(progress->Start());
        *fixed = fixer.Solid();
        return done;
    }
    fixer.FixShellOrientationMode() = 0;
    const bool done = fixer.Perform(progress->Start());
    if (stop_requested() != KI_no_errors) return false;
    if (fixer.FixShellTool()->NbShells() != 1) {
        ShapeFix_Solid orienting;
        orienting.SetContext(context);
        orienting.Init(solid);
        orienting.FixShellMode() = 0;
        const bool oriented = orienting.Perform(progress->Start());
        *fixed = orienting.Solid();
        return done || oriented;
    }
    TopoDS_Shape shape = context->Apply(solid);
    bool closed = false;
    TopExp_Explorer first(shape, TopAbs_SHELL);
    if (first.More()) {
        TopoDS_Shell shell = TopoDS::Shell(first.Current());
        ShapeAnalysis_FreeBounds free_bounds(shell);
        closed = !TopExp_Explorer(free_bounds.GetClosedWires(), TopAbs_EDGE).More() &&
                 !TopExp_Explorer(free_bounds.GetOpenWires(), TopAbs_EDGE).More();
        shell.Closed(closed);
    }
    if (!closed) {
        // No solid of an open shell: the shell takes the solid's place.
        context->Replace(shape, TopoDS_Iterator(shape, false).Value());
        *fixed = fixer.Solid();
        return true;
    }
    const TopoDS_Iterator children(shape);
    if (children.More() && children.Value().ShapeType() == TopAbs_SHELL &&
        !edge_without_pcurve(children.Value())) {
        const TopoDS_Solid turned = fixer.SolidFromShell(TopoDS::Shell(children.Value()));
        if (fixer.Status(ShapeExtend_DONE2)) {
            context->Replace(shape, turned);
            shape = turned;
        }
    }
    *fixed = TopoDS::Solid(shape);
    return done;
}

int repair_shells(int body, const PK_BODY_repair_shells_o_t& options, int* status,
                  PK_TOPOL_track_r_t* tracking) {
    if (options.o_t_version != 1) return KI_bad_option;
    if (options.body_kind != 0 && options.body_kind != KI_repair_keep_type) return KI_bad_token;
    if (options.repair != 0 && options.repair != KI_repair_orient_shells) return KI_bad_token;
    {
        // A valid body is left as it is, without copying it.
        int type = 0;
        std::shared_ptr<const CompletedBody> completed;
        if (int code = complete_solid_or_sheet(body, &type, &completed)) return code;
        if (shape_valid(*completed, type)) {
            *status = KI_repair_shells_ok;
            return KI_no_errors;
        }
    }
    BodyCopy copy;
    if (int code = copy_body(body, &copy)) return code;
    if (has_degenerate_loops(copy.shape)) {
        *status = KI_repair_shells_failed;
        return KI_no_errors;
    }

    Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape();
    Handle(AbortProgress) progress = new AbortProgress();
    TopoDS_Shape result;
    bool changed = false;
    if (copy.type == KI_body_solid) {
        for (TopExp_Explorer solids(copy.shape, TopAbs_SOLID); solids.More(); solids.Next()) {
            TopoDS_Shape fixed;
            if (fix_solid(TopoDS::Solid(solids.Current()), context, progress, &fixed)) {
                changed = true;
                context->Replace(solids.Current(), fixed);
            }
        }
        result = context->Apply(copy.shape);
        // The fix turns a void whose faces point out of it to face into the
        // void through the context alone, reporting no change. (A lone
        // shell's turn is taken only when the fix reports it.)
        TopTools_IndexedMapOfShape shells;
        TopExp::MapShapes(copy.shape, TopAbs_SHELL, shells);
        if (shells.Extent() > 1 && !result.IsNull() && !result.IsSame(copy.shape)) changed = true;
    } else {
        for (TopExp_Explorer shells(copy.shape, TopAbs_SHELL); shells.More(); shells.Next()) {
            ShapeFix_Shell fixer;
            fixer.SetContext(context);
            fixer.Init(TopoDS::Shell(shells.Current()));
            if (fixer.Perform(progress->Start())) {
                changed = true;
                context->Replace(shells.Current(), fixer.Shape());
            }
        }
        result = context->Apply(copy.shape);
    }
    if (int code = stop_requested()) return code;
    // A solid the fix could not keep a solid (an open shell) is not taken.
    const bool kept_type = copy.type != KI_body_solid || TopExp_Explorer(result, TopAbs_SOLID).More();
    if (!changed || result.IsNull() || !kept_type) {
        *status = KI_repair_shells_failed;
        return KI_no_errors;
    }
    const bool valid = shape_valid(result, copy.type);
    if (int code = import_reworked(copy, result, context->History().get(), tracking)) return code;
    *status = valid ? KI_repair_shells_ok : KI_repair_shells_partial;
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::pk_call;

extern "C" PK_ERROR_code_t PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking) {
    return pk_call("PK_TOPOL_track_r_f", [&]() -> int {
        if (!tracking) return KI_null_argument;
        return pk_layer::release_found(&tracking->n_track_records, &tracking->track_records);
    });
}

extern "C" PK_ERROR_code_t PK_EDGE_repair(int n_edges, const PK_EDGE_t edges[], const PK_EDGE_repair_o_t* options,
                                          PK_TOPOL_track_r_t* tracking) {
    return pk_call("PK_EDGE_repair", [&]() -> int {
        if (!options || (!edges && n_edges > 0)) return KI_null_argument;
        if (int code = pk_layer::check_tracking(tracking)) return code;
        pk_layer::empty_tracking(tracking);
        return pk_layer::repair_edges(n_edges, edges, *options, tracking);
    });
}

extern "C" PK_ERROR_code_t PK_FACE_repair(PK_FACE_t face, const PK_FACE_repair_o_t* options,
                                          PK_TOPOL_track_r_t* tracking) {
    return pk_call("PK_FACE_repair", [&]() -> int {
        if (!options) return KI_null_argument;
        if (int code = pk_layer::check_tracking(tracking)) return code;
        pk_layer::empty_tracking(tracking);
        return pk_layer::repair_face(face, *options, tracking);
    });
}

extern "C" PK_ERROR_code_t PK_BODY_repair_shells(PK_BODY_t body, const PK_BODY_repair_shells_o_t* options,
                                                 int* status, PK_TOPOL_track_r_t* tracking) {
    return pk_call("PK_BODY_repair_shells", [&]() -> int {
        if (!options || !status) return KI_null_argument;
        if (int code = pk_layer::check_tracking(tracking)) return code;
        pk_layer::empty_tracking(tracking);
        int found = 0;
        if (int code = pk_layer::repair_shells(body, *options, &found, tracking)) return code;
        *status = found;
        return KI_no_errors;
    });
}
