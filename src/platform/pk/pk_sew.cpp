// Sewing of bodies: PK_BODY_sew_bodies (pk.h, Sewing).
//
// The faces of the given bodies are copied together (the completed shapes
// are shared with the bodies' older versions and must not change), sewn by
// Open CASCADE in one or more passes of growing tolerance, and cut into
// pieces: each shell of the result, and each face left in no shell, is one
// piece, and a closed shell becomes a solid. The tags go with the sewing:
// every entity of a given body is followed through the copy and the passes
// to its image in the result, and the body that takes a piece keeps the tags
// of those images (import_shape with kept tags). So that the faces of
// several bodies can keep their tags in one piece, the shells of the bodies
// consumed by that piece are first hung under the body that takes it: the
// import then sees their entities as the body's own, keeps those with an
// image and deletes the rest.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS.hxx>
#include <Geom_Curve.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/pk/pk_body_edits.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_sewing.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

std::vector<TopoDS_Shell> sewn_shells(const TopoDS_Shape& sewn) {
    BRep_Builder builder;
    std::vector<TopoDS_Shell> shells;
    for (TopExp_Explorer x(sewn, TopAbs_SHELL); x.More(); x.Next()) shells.push_back(TopoDS::Shell(x.Current()));
    for (TopExp_Explorer x(sewn, TopAbs_FACE, TopAbs_SHELL); x.More(); x.Next()) {
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        builder.Add(shell, x.Current());
        shells.push_back(shell);
    }
    for (TopoDS_Shell& shell : shells) shell.Closed(BRep_Tool::IsClosed(shell));
    return shells;
}

namespace {

// The widest gap sewn (metres): the width of the modelling space.
constexpr double kWidestGap = 2 * kModellingSpace;
constexpr int kMostIterations = 100;

// A body given to the sewing.
struct GivenBody {
    int tag = 0;
    int type = 0;
    std::shared_ptr<const CompletedBody> completed;
    std::vector<int> faces;      // its faces' tags
    std::set<int> pieces;        // the pieces its faces went to (-1: a face lost by the sewing)
    bool held = false;           // left as it was (a piece of it is not a valid body)
};

// A connected piece of the sewn shape.
struct Piece {
    TopoDS_Shape shape;          // a solid or a shell
    int type = KI_body_sheet;
    bool valid = true;
    int face_count = 0;
    std::vector<std::size_t> bodies;  // the given bodies with faces in it, in the given order
    bool dropped = false;        // not made: a body of it is held
    bool unsewn = false;         // one body's faces alone: that body is left as it was
    int body = 0;                // the body made of it
};

// The passes of the sewing and the copy they sewed: where an entity of a
// given body went.
struct Sewn {
    std::unique_ptr<BRepBuilderAPI_Copy> copier;
    std::vector<std::unique_ptr<BRepBuilderAPI_Sewing>> passes;
    // Per pass, whether it may have changed a face: a later pass that gave
    // back the very faces it was given replaced none of their edges or
    // vertices either (a face is rebuilt with any of them), so it maps every
    // entity to itself. The first pass is counted as changing them without
    // the check: it joins all that the first tolerance reaches, so it nearly
    // always does.
    std::vector<bool> changed;

    TopoDS_Shape image_after(const TopoDS_Shape& shape, std::size_t first_pass) const {
        TopoDS_Shape image = shape;
        // One look-up per pass that changed a face (IsModifiedSubShape would
        // make the same one again): an unmodified shape comes back as itself.
        for (std::size_t i = first_pass; i < passes.size(); ++i) {
            if (!changed[i]) continue;
            TopoDS_Shape next = passes[i]->ModifiedSubShape(image);
            if (!next.IsNull() && !next.IsSame(image)) image = std::move(next);
        }
        return image;
    }
    // The image of an entity of a given body, found once: a face's is asked
    // for again by the tags it keeps and the attributes it passes on, and
    // each look-up through a pass rebuilds the face's edges.
    TopoDS_Shape image(const TopoDS_Shape& original) const {
        if (!copier->IsDone()) return TopoDS_Shape();
        if (const TopoDS_Shape* found = images_.Seek(original)) return *found;
        TopoDS_Shape found = image_after(copier->ModifiedShape(original), 0);
        images_.Bind(original, found);
        return found;
    }

private:
    mutable NCollection_DataMap<TopoDS_Shape, TopoDS_Shape, TopTools_OrientedShapeMapHasher> images_;
};

int check_given(int n_bodies, const PK_BODY_t* bodies, std::vector<GivenBody>* given) {
    std::unordered_set<int> seen;
    for (int i = 0; i < n_bodies; ++i) {
        GivenBody body;
        body.tag = bodies[i];
        const TopologyData* found = nullptr;
        if (int code = find_body(body.tag, &found)) return code;
        body.type = found->extras ? found->extras->body_type : 0;
        if (body.type != KI_body_sheet && body.type != KI_body_solid) return KI_wrong_class;
        if (!seen.insert(body.tag).second) return KI_body_repeated;
        given->push_back(std::move(body));
    }
    for (GivenBody& body : *given) {
        if (int code = complete_body(body.tag, &body.completed)) return code;
        for (int tag : body_entities(body.tag)) {
            const TopologyData* entity = nullptr;
            if (find_topology(tag, &entity, KI_class_face) == KI_no_errors) body.faces.push_back(tag);
        }
    }
    return KI_no_errors;
}

// Whether Open CASCADE's face analysis would change a face at the given
// smallest tolerance: an edge of it too small to keep (the sewing makes it
// degenerate: its 3D curve within a ball of that diameter, measured as the
// sewing measures it, at five points about the middle of its ends), or no
// edge that is not small or degenerate (the sewing removes the face).
bool analysis_changes(const TopoDS_Face& face, double min_tolerance) {
    int edges = 0, small = 0;
    for (TopoDS_Iterator wires(face.Oriented(TopAbs_FORWARD)); wires.More(); wires.Next()) {
        if (wires.Value().ShapeType() != TopAbs_WIRE) continue;
        for (TopoDS_Iterator x(wires.Value().Oriented(TopAbs_FORWARD)); x.More(); x.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(x.Value());
            ++edges;
            if (BRep_Tool::Degenerated(edge)) {
                ++small;
                continue;
            }
            double first = 0.0, last = 0.0;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            if (curve.IsNull()) continue;
            constexpr int kPoints = 5;
            const gp_Pnt middle((curve->Value(first).XYZ() + curve->Value(last).XYZ()) * 0.5);
            const double step = (last - first) / (kPoints - 1);
            double widest = 0.0;
            for (int i = 0; i < kPoints; ++i) widest = std::max(widest, middle.Distance(curve->Value(first + i * step)));
            if (2.0 * widest <= min_tolerance) return true;
        }
    }
    return small == edges;
}

// The faces a later pass has to see, in the order the shape holds them: the
// faces with a free edge (an edge of no other face), which are all the
// sewing can join, and the faces its face analysis would change. Given the
// shape as its context, Open CASCADE's sewing of these faces alone finds the
// same free edges in the same order, joins and rebuilds as the sewing of the
// whole shape would, and gathers the shells of the whole shape again the
// same way; the faces left out pass through it as they were.
std::vector<TopoDS_Shape> faces_to_resew(const TopoDS_Shape& shape, double min_tolerance) {
    std::vector<TopoDS_Face> faces;
    TopTools_MapOfShape seen;
    TopTools_DataMapOfShapeInteger uses;  // an edge: its uses in the faces' wires
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        if (!seen.Add(x.Current())) continue;
        faces.push_back(TopoDS::Face(x.Current()));
        for (TopoDS_Iterator wires(x.Current()); wires.More(); wires.Next()) {
            if (wires.Value().ShapeType() != TopAbs_WIRE) continue;
            for (TopoDS_Iterator edges(wires.Value()); edges.More(); edges.Next()) {
                if (int* count = uses.ChangeSeek(edges.Value()))
                    ++*count;
                else
                    uses.Bind(edges.Value(), 1);
            }
        }
    }
    std::vector<TopoDS_Shape> chosen;
    for (const TopoDS_Face& face : faces) {
        bool free_edge = false;
        for (TopExp_Explorer x(face, TopAbs_EDGE); x.More() && !free_edge; x.Next())
            free_edge = uses.Find(x.Current()) == 1;
        if (free_edge || analysis_changes(face, min_tolerance)) chosen.push_back(face);
    }
    return chosen;
}

// Whether two shapes hold different faces (as sets of faces, whatever
// their orientations and places in shells).
bool faces_differ(const TopoDS_Shape& before, const TopoDS_Shape& after) {
    TopTools_MapOfShape faces;
    for (TopExp_Explorer x(before, TopAbs_FACE); x.More(); x.Next()) faces.Add(x.Current());
    TopTools_MapOfShape seen;
    for (TopExp_Explorer x(after, TopAbs_FACE); x.More(); x.Next()) {
        if (!faces.Contains(x.Current())) return true;
        seen.Add(x.Current());
    }
    return seen.Extent() != faces.Extent();
}

// Sews copies of the bodies' shapes in k passes at gap x i / k
// (millimetres), each pass sewing what the one before left; stops once no
// free edge is left. The first pass sews the whole shape; a later one is
// given the shape as its context and only the faces it can change.
int sew_copies(const std::vector<GivenBody>& given, double gap, int k, Sewn* sewn, TopoDS_Shape* result) {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const GivenBody& body : given) builder.Add(all, body.completed->shape);
    sewn->copier = std::make_unique<BRepBuilderAPI_Copy>(all, true, false);
    if (!sewn->copier->IsDone()) return KI_invalid_geometry;
    TopoDS_Shape current = sewn->copier->Shape();
    for (int i = 1; i <= k; ++i) {
        auto pass = std::make_unique<BRepBuilderAPI_Sewing>(gap * i / k);
        std::vector<TopoDS_Shape> faces;
        if (i > 1) faces = faces_to_resew(current, pass->MinTolerance());
        if (faces.empty()) {
            pass->Add(current);
        } else {
            pass->Load(current);
            for (const TopoDS_Shape& face : faces) pass->Add(face);
        }
        Handle(AbortProgress) progress = new AbortProgress();
        pass->Perform(progress->Start());
        if (int code = stop_requested()) return code;
        const TopoDS_Shape sewn_shape = pass->SewedShape();
        if (sewn_shape.IsNull()) return KI_invalid_geometry;
        sewn->changed.push_back(i == 1 || faces_differ(current, sewn_shape));
        current = sewn_shape;
        const bool done = pass->NbFreeEdges() == 0;
        sewn->passes.push_back(std::move(pass));
        if (done) break;
    }
    *result = current;
    return KI_no_errors;
}

// The pieces of the sewn shape: each shell, and each face in no shell as a
// shell of its own; a closed shell becomes a solid of positive volume.
void cut_pieces(const TopoDS_Shape& sewn, std::vector<Piece>* pieces, TopTools_DataMapOfShapeInteger* piece_of_face) {
    for (const TopoDS_Shell& shell : sewn_shells(sewn)) {
        Piece piece;
        piece.shape = shell;
        if (shell.Closed()) {
            BRepBuilderAPI_MakeSolid solid(shell);
            TopoDS_Solid made;
            if (solid.IsDone()) made = solid.Solid();
            if (!made.IsNull() && BRepLib::OrientClosedSolid(made)) {
                piece.shape = made;
                piece.type = KI_body_solid;
            } else {
                piece.valid = false;
            }
        }
        const int index = static_cast<int>(pieces->size());
        for (TopExp_Explorer x(shell, TopAbs_FACE); x.More(); x.Next()) {
            if (piece_of_face->IsBound(x.Current())) continue;
            piece_of_face->Bind(x.Current(), index);
            ++piece.face_count;
        }
        // The faces were valid bodies' faces: what the sewing may have got
        // wrong is how they hang together, the shell's closure and the
        // faces' orientations in it (the whole of Open CASCADE's check would
        // cost a third of the sewing again).
        if (piece.valid) {
            BRepCheck_Shell check(shell);
            piece.valid = (!shell.Closed() || check.Closed() == BRepCheck_NoError) &&
                          check.Orientation() == BRepCheck_NoError;
        }
        pieces->push_back(std::move(piece));
    }
}

// Which pieces are made, which bodies are left as they were.
void settle_pieces(std::vector<GivenBody>& given, std::vector<Piece>& pieces) {
    for (std::size_t b = 0; b < given.size(); ++b)
        for (int p : given[b].pieces)
            if (p >= 0) pieces[static_cast<std::size_t>(p)].bodies.push_back(b);
    // A body with a face in an invalid piece (or lost) is held, and so is
    // every body sewn together with it, until nothing changes.
    for (GivenBody& body : given)
        for (int p : body.pieces)
            if (p < 0 || !pieces[static_cast<std::size_t>(p)].valid) body.held = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (Piece& piece : pieces) {
            if (piece.dropped) continue;
            bool held = false;
            for (std::size_t b : piece.bodies) held = held || given[b].held;
            if (!held) continue;
            piece.dropped = true;
            changed = true;
            for (std::size_t b : piece.bodies) given[b].held = true;
        }
    }
    for (Piece& piece : pieces) {
        if (piece.dropped || piece.bodies.size() != 1) continue;
        const GivenBody& body = given[piece.bodies.front()];
        piece.unsewn = body.pieces.size() == 1 && piece.face_count == static_cast<int>(body.faces.size()) &&
                       piece.type == body.type;
    }
}

// The tags a piece keeps: those of the entities of the bodies wholly in it.
void kept_for(const Piece& piece, int index, const std::vector<GivenBody>& given, const Sewn& sewn, KeptTags* kept) {
    for (std::size_t b : piece.bodies) {
        const GivenBody& body = given[b];
        if (body.pieces.size() != 1 || *body.pieces.begin() != index) continue;
        for (const auto& [tag, shape] : body.completed->shape_of) {
            // Loops and shells are found again by their children.
            const TopAbs_ShapeEnum type = shape.ShapeType();
            if (tag == body.tag || (type != TopAbs_FACE && type != TopAbs_EDGE && type != TopAbs_VERTEX)) continue;
            const TopoDS_Shape image = sewn.image(shape);
            if (!image.IsNull() && !kept->IsBound(image)) kept->Bind(image, tag);
        }
    }
}

// Hangs the shells of the bodies a piece consumes under the body that
// takes it, so that the import keeps their entities' tags.
int gather_under(int host, const std::vector<int>& consumed) {
    const TopologyData* found = nullptr;
    if (int code = find_body(host, &found)) return code;
    TopologyData data = *found;
    auto children = std::make_shared<std::vector<int>>(found->child_tags());
    for (int body : consumed) {
        const TopologyData* other = nullptr;
        if (int code = find_body(body, &other)) return code;
        children->insert(children->end(), other->child_tags().begin(), other->child_tags().end());
    }
    data.children = std::move(children);
    for (int body : consumed)
        if (int code = delete_fins(body)) return code;
    return session().replace(host, std::move(data));
}

// The ends and middle of an edge, to match edges lying on each other.
struct EdgePoints {
    gp_Pnt first, middle, last;
};

bool edge_points(const TopoDS_Edge& edge, EdgePoints* points) {
    if (BRep_Tool::Degenerated(edge)) return false;
    double first = 0.0, last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull()) return false;
    gp_Trsf place = edge.Location().Transformation();
    points->first = curve->Value(first).Transformed(place);
    points->middle = curve->Value(0.5 * (first + last)).Transformed(place);
    points->last = curve->Value(last).Transformed(place);
    return true;
}

bool lie_on_each_other(const EdgePoints& a, const EdgePoints& b, double gap) {
    if (a.middle.Distance(b.middle) > gap) return false;
    return (a.first.Distance(b.first) <= gap && a.last.Distance(b.last) <= gap) ||
           (a.first.Distance(b.last) <= gap && a.last.Distance(b.first) <= gap);
}

// The edges where more than two faces meet, in the sewn shape: those Open
// CASCADE found, and the free edges left lying on an edge it sewed (where
// a third sheet met two sewn ones). The free edges are matched against the
// sewn ones pair by pair, only while there are few enough pairs (layer-
// defined: at most kMostEdgePairs); beyond that only Open CASCADE's are
// found.
constexpr double kMostEdgePairs = 1e7;

std::vector<TopoDS_Shape> edges_of_many_faces(const Sewn& sewn, const TopoDS_Shape& result, double gap) {
    std::vector<TopoDS_Shape> found;
    TopTools_IndexedMapOfShape listed;
    for (std::size_t i = 0; i < sewn.passes.size(); ++i)
        for (int e = 1; e <= sewn.passes[i]->NbMultipleEdges(); ++e) {
            const TopoDS_Shape image = sewn.image_after(sewn.passes[i]->MultipleEdge(e), i + 1);
            if (!image.IsNull() && listed.Add(image) > static_cast<int>(found.size())) found.push_back(image);
        }
    if (sewn.passes.empty() || sewn.passes.back()->NbFreeEdges() == 0) return found;
    TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
    TopExp::MapShapesAndUniqueAncestors(result, TopAbs_EDGE, TopAbs_FACE, faces_of_edge);
    std::vector<std::pair<TopoDS_Shape, EdgePoints>> free_edges, sewn_edges;
    for (int i = 1; i <= faces_of_edge.Extent(); ++i) {
        const int faces = faces_of_edge(i).Extent();
        EdgePoints points;
        if ((faces != 1 && faces != 2) || !edge_points(TopoDS::Edge(faces_of_edge.FindKey(i)), &points)) continue;
        (faces == 1 ? free_edges : sewn_edges).push_back({faces_of_edge.FindKey(i), points});
    }
    if (static_cast<double>(free_edges.size()) * static_cast<double>(sewn_edges.size()) > kMostEdgePairs)
        return found;
    for (const auto& [edge, points] : free_edges)
        for (const auto& other : sewn_edges)
            if (lie_on_each_other(points, other.second, gap)) {
                if (listed.Add(edge) > static_cast<int>(found.size())) found.push_back(edge);
                break;
            }
    return found;
}

// The tags of edges of the sewn shape, in the bodies the call left.
std::vector<int> tags_of_edges(const std::vector<TopoDS_Shape>& edges, const Sewn& sewn,
                               const std::vector<Piece>& pieces, const std::vector<GivenBody>& given) {
    KeptTags tag_of;
    for (const Piece& piece : pieces) {
        std::shared_ptr<const CompletedBody> completed;
        if (piece.body == 0 || piece.unsewn || complete_body(piece.body, &completed) != KI_no_errors) continue;
        for (const auto& [tag, shape] : completed->shape_of)
            if (shape.ShapeType() == TopAbs_EDGE && !tag_of.IsBound(shape)) tag_of.Bind(shape, tag);
    }
    for (const GivenBody& body : given) {
        const bool left = body.held ||
                          (body.pieces.size() == 1 && pieces[static_cast<std::size_t>(*body.pieces.begin())].unsewn);
        if (!left) continue;
        for (const auto& [tag, shape] : body.completed->shape_of) {
            if (tag == body.tag || shape.ShapeType() != TopAbs_EDGE) continue;
            const TopoDS_Shape image = sewn.image(shape);
            if (!image.IsNull() && !tag_of.IsBound(image)) tag_of.Bind(image, tag);
        }
    }
    std::vector<int> tags;
    for (const TopoDS_Shape& edge : edges)
        if (const int* tag = tag_of.Seek(edge)) tags.push_back(*tag);
    return tags;
}

// The blocks of the results, released unless handed out (a failure or an
// exception after they were made leaves no block behind).
struct SewResults {
    int* sewn = nullptr;
    int* unsewn = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    SewResults() = default;
    SewResults(const SewResults&) = delete;
    SewResults& operator=(const SewResults&) = delete;
    ~SewResults() {
        if (sewn) release_block(sewn);
        if (unsewn) release_block(unsewn);
        if (groups) release_block(groups);
    }
};

int sew_bodies(int n_bodies, const PK_BODY_t* bodies, double gap_width, const PK_BODY_sew_bodies_o_t* options,
               int* n_sewn, PK_BODY_t** sewn_out, int* n_unsewn, PK_BODY_t** unsewn_out, int* n_groups,
               PK_BODY_problem_group_t** groups_out) {
    if (n_bodies < 0) return KI_bad_count;
    if ((n_bodies > 0 && !bodies) || !n_sewn || !sewn_out || !n_unsewn || !unsewn_out || !n_groups || !groups_out)
        return KI_null_argument;
    if (!std::isfinite(gap_width) || !(gap_width > 0.0) || gap_width > kWidestGap) return KI_bad_value;
    const int k = options ? options->number_of_iterations : 1;
    if (k < 1 || k > kMostIterations) return KI_bad_value;
    std::vector<GivenBody> given;
    if (int code = check_given(n_bodies, bodies, &given)) return code;
    if (given.empty()) {
        *n_sewn = *n_unsewn = *n_groups = 0;
        *sewn_out = *unsewn_out = nullptr;
        *groups_out = nullptr;
        return KI_no_errors;
    }

    Sewn sewn;
    TopoDS_Shape result;
    if (int code = sew_copies(given, gap_width * kMillimetresPerMetre, k, &sewn, &result)) return code;
    std::vector<Piece> pieces;
    TopTools_DataMapOfShapeInteger piece_of_face;
    cut_pieces(result, &pieces, &piece_of_face);
    for (GivenBody& body : given) {
        for (int face : body.faces) {
            const TopoDS_Shape* shape = body.completed->find(face);
            const int* piece = nullptr;
            if (shape) {
                const TopoDS_Shape image = sewn.image(*shape);
                if (!image.IsNull()) piece = piece_of_face.Seek(image);
            }
            body.pieces.insert(piece ? *piece : -1);
        }
    }
    settle_pieces(given, pieces);

    // The results' blocks, before the first change.
    std::size_t sewn_count = 0, unsewn_count = 0, invalid_count = 0, most_edges = 0;
    for (const Piece& piece : pieces) {
        if (!piece.valid) ++invalid_count;
        if (piece.dropped) continue;
        if (piece.unsewn)
            ++unsewn_count;
        else
            ++sewn_count;
    }
    for (const GivenBody& body : given) unsewn_count += body.held ? 1 : 0;
    const std::vector<TopoDS_Shape> problem_edges =
        edges_of_many_faces(sewn, result, gap_width * kMillimetresPerMetre);
    most_edges = problem_edges.size();
    const std::size_t group_count = invalid_count + (most_edges > 0 ? 1 : 0);
    SewResults out;
    if (sewn_count > 0) out.sewn = static_cast<int*>(allocate_block(sewn_count * sizeof(int)));
    if (unsewn_count > 0) out.unsewn = static_cast<int*>(allocate_block(unsewn_count * sizeof(int)));
    if (group_count > 0)
        out.groups = static_cast<PK_BODY_problem_group_t*>(
            allocate_block(group_count * sizeof(PK_BODY_problem_group_t) + most_edges * sizeof(int)));

    // The changes: each sewn piece becomes a body.
    std::size_t sewn_made = 0, unsewn_made = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        Piece& piece = pieces[p];
        if (piece.dropped) continue;
        if (piece.unsewn) {
            piece.body = given[piece.bodies.front()].tag;
            out.unsewn[unsewn_made++] = piece.body;
            continue;
        }
        const int index = static_cast<int>(p);
        int host = 0;
        std::vector<int> consumed;
        for (std::size_t b : piece.bodies) {
            const GivenBody& body = given[b];
            if (body.pieces.size() != 1) continue;
            if (host == 0)
                host = body.tag;
            else
                consumed.push_back(body.tag);
        }
        KeptTags kept;
        kept_for(piece, index, given, sewn, &kept);
        int code = host != 0 ? gather_under(host, consumed) : KI_no_errors;
        if (code == KI_no_errors) code = import_shape(piece.shape, piece.type, &kept, &host);
        for (int body : consumed)
            if (code == KI_no_errors) code = delete_with_attributes({body});
        // Faces of bodies split between pieces are new here: they take the
        // attributes of the faces they were.
        std::shared_ptr<const CompletedBody> made;
        if (code == KI_no_errors) code = complete_body(host, &made);
        for (std::size_t b : piece.bodies) {
            const GivenBody& body = given[b];
            if (code != KI_no_errors || body.pieces.size() == 1) continue;
            for (int face : body.faces) {
                const TopoDS_Shape* shape = body.completed->find(face);
                const int* tag = shape ? made->tag_of.Seek(sewn.image(*shape)) : nullptr;
                if (tag && code == KI_no_errors) code = copy_attributes(face, *tag);
            }
        }
        if (code != KI_no_errors) return code;
        piece.body = host;
        out.sewn[sewn_made++] = host;
    }
    // Bodies split between pieces are used up.
    for (const GivenBody& body : given) {
        if (body.held || body.pieces.size() == 1) continue;
        if (int code = delete_body(body.tag)) return code;
    }
    for (const GivenBody& body : given)
        if (body.held) out.unsewn[unsewn_made++] = body.tag;

    // The problem groups: the invalid pieces, then the multiple edges.
    std::size_t groups_made = 0;
    if (group_count > 0) {
        int* edges = reinterpret_cast<int*>(out.groups + group_count);
        for (std::size_t i = 0; i < invalid_count; ++i) out.groups[groups_made++] = {KI_sew_unspecified, 0, nullptr};
        if (most_edges > 0) {
            const std::vector<int> tags = tags_of_edges(problem_edges, sewn, pieces, given);
            for (std::size_t i = 0; i < tags.size() && i < most_edges; ++i) edges[i] = tags[i];
            const int count = static_cast<int>(std::min(tags.size(), most_edges));
            out.groups[groups_made++] = {KI_sew_multiple_sheets, count, count > 0 ? edges : nullptr};
        }
    }
    *n_sewn = static_cast<int>(sewn_made);
    *sewn_out = out.sewn;
    *n_unsewn = static_cast<int>(unsewn_made);
    *unsewn_out = out.unsewn;
    *n_groups = static_cast<int>(groups_made);
    *groups_out = out.groups;
    out.sewn = out.unsewn = nullptr;
    out.groups = nullptr;
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

extern "C" PK_ERROR_code_t PK_BODY_sew_bodies(int n_bodies, const PK_BODY_t* bodies, double gap_width,
                                              const PK_BODY_sew_bodies_o_t* options, int* n_sewn_bodies,
                                              PK_BODY_t** sewn_bodies, int* n_unsewn_bodies,
                                              PK_BODY_t** unsewn_bodies, int* n_problem_groups,
                                              PK_BODY_problem_group_t** problem_groups) {
    return pk_layer::pk_call("PK_BODY_sew_bodies", [&]() -> int {
        return pk_layer::sew_bodies(n_bodies, bodies, gap_width, options, n_sewn_bodies, sewn_bodies,
                                    n_unsewn_bodies, unsewn_bodies, n_problem_groups, problem_groups);
    });
}
