// Bodies of the kernel layer: the payloads of topological entities,
// attributes and assemblies, and what the calls that make, change and
// enquire bodies share. Internal to src/platform/pk/.
//
// The model is the integer graph, not an Open CASCADE shape. Every
// topological entity (body, shell, face, loop, edge, vertex) is a tag whose
// payload (TopologyData) holds its children's tags and the geometry attached
// to it; a body is the root of its graph:
//
//   body   -> shells
//   shell  -> faces
//   face   -> loops
//   loop   -> edges, signed       (+e along the edge's curve, -e against it),
//                                  in the order the loop runs, the face's
//                                  material on the left seen from the face's
//                                  outside (where its normal points);
//             or one vertex       (a vertex loop: an apex, a pole, an acorn)
//   edge   -> vertices            (start, end; one for a closed edge; none
//                                  for a ring edge with no vertex)
//   vertex -> nothing
//
// Wire and acorn bodies keep the kernel's own form: their edges and
// vertices lie in faces without surfaces. A wire body's face has a loop
// that runs along each edge both ways (+e and -e); an acorn body (a minimal
// body) has one face with one vertex loop. A body's type (solid, sheet,
// wire, acorn) is kept with it (TopologyExtras). The graph is changed only
// through Session::add, replace and remove, so a roll-back puts back any
// body as it was.
//
// The Open CASCADE shape of a body is made from the graph when a call first
// needs it (complete_body) and kept beside the body until the body changes:
// every change to a body's graph or geometry gives the body a new version
// (touch_body), and a kept shape of another version is made again.
// Completion adds what Open CASCADE needs and the graph does not hold (edge
// ranges, pcurves, seams, degenerate edges); those additions get no tags and
// are never listed by enquiries.
//
// The other way, the result of an Open CASCADE operation (a primitive, a
// sweep, a sewn or trimmed face) becomes a graph by import_shape, which
// keeps the tags of the entities the operation kept or modified (by the
// operation's history) and makes tags for the new ones; the imported shape
// is kept as the body's completed shape, so it is not made again.
#ifndef KW_PLATFORM_PK_PK_TOPOLOGY_H
#define KW_PLATFORM_PK_PK_TOPOLOGY_H

#include <BRepCheck_Status.hxx>
#include <BRepTools_History.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeReal.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfOrientedShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/pk/pk_session.h"

namespace pk_layer {

// The shape of one version of a body and the tags of its entities in it.
// Never changed once made.
struct CompletedBody {
    std::uint64_t version = 0;        // the body version it was made from
    std::uint64_t shape_version = 0;  // the body's shape version then (TopologyExtras)
    TopoDS_Shape shape;             // the whole body, valid for Open CASCADE
    // The tag of each sub-shape that is an entity of the body (faces, edges,
    // vertices, wires of loops, shells, the body's own solid or shell),
    // regardless of orientation; seams and degenerate edges completion added
    // are absent.
    TopTools_DataMapOfShapeInteger tag_of;
    // The sub-shape of each tag (as it lies in the body, with the
    // orientation of its first use).
    std::unordered_map<int, TopoDS_Shape> shape_of;
    // Whether Open CASCADE's checker found shape valid: run on it as it was
    // made (CRTSFA checks the face it makes), by an earlier body check of
    // the same shape, or on the shape a rigid motion moved it from. The body
    // check and the sweep need not run the checker on it again. Set later
    // only from false to true, by the body check (the shape never changes).
    mutable bool checked_valid = false;
    // The largest distance Open CASCADE's same-parameter analysis
    // (ShapeAnalysis_Edge::CheckSameParameter, its 23 samples) measured
    // between each edge's curve and its pcurves as completion made the
    // shape, -1 where the analysis failed; edges not measured are absent.
    // The distance does not depend on the edge's tolerance, so it holds for
    // a copy whose tolerances were raised since. The edge repair reads it
    // instead of measuring again.
    TopTools_DataMapOfShapeReal same_parameter_deviation;

    const TopoDS_Shape* find(int tag) const {
        auto found = shape_of.find(tag);
        return found == shape_of.end() ? nullptr : &found->second;
    }

    // The edges at each vertex and the faces at each edge of shape (each
    // once), made when first asked for and kept with it.
    const TopTools_IndexedDataMapOfShapeListOfShape& edges_at_vertices() const;
    const TopTools_IndexedDataMapOfShapeListOfShape& faces_at_edges() const;

    // Open CASCADE's checker run on one shell of shape: whether it found
    // the shell valid and, when not, every status it gave (the vertices,
    // edges, wires and faces of the shell, then the shell: each shape's
    // statuses on its own, context null, then in each shape it was checked
    // in).
    struct ShellCheck {
        struct Status {
            BRepCheck_Status status;
            TopoDS_Shape shape;
            TopoDS_Shape context;
        };
        TopoDS_Shape shell;
        bool valid = true;
        std::vector<Status> statuses;
    };
    // The check of each shell of shape, in the order TopExp_Explorer meets
    // them, made when first asked for and kept with it: the body check and
    // the face and shell repairs read the one analysis.
    const std::vector<ShellCheck>& shell_checks() const;
    // Whether a face, as it lies in a shell of shape, lies in a shell the
    // checker found valid (so that the face checked alone is valid too).
    bool in_valid_shell(const TopoDS_Shape& face) const;

private:
    mutable std::shared_ptr<const TopTools_IndexedDataMapOfShapeListOfShape> edges_at_vertices_;
    mutable std::shared_ptr<const TopTools_IndexedDataMapOfShapeListOfShape> faces_at_edges_;
    mutable std::shared_ptr<const std::vector<ShellCheck>> shell_checks_;
    mutable std::shared_ptr<const TopTools_MapOfOrientedShape> faces_in_valid_shells_;
};

// --- Reading the graph ---------------------------------------------------------

// The live topological entity of a tag: KI_bad_tag when the tag names no
// live entity, KI_wrong_class when it names something else (or, with
// wanted_class not 0, a topological entity of another class).
int find_topology(int tag, const TopologyData** topology, int wanted_class = 0);

// The live body of a tag (as find_topology with KI_class_body).
int find_body(int tag, const TopologyData** body);

// Every entity of a body's graph, each once, in the order a walk from the
// body meets them (shells, then each shell's faces with their loops, edges
// and vertices, depth first, children in order): the body's own tag first.
// Given another topological entity, the same walk from it (a face's loops,
// edges and vertices). Fins are not in the graph and are not listed.
std::vector<int> body_entities(int body);

// --- Changing the graph -----------------------------------------------------------

// Gives a body a new version after any change to its graph or its
// geometry, so that its completed shape is made again when next needed.
// Journaled. 0 or a code.
int touch_body(int body);

// The new version of a body whose payload extras are being made (a changed
// graph or geometry): version and shape version both new.
void give_new_version(TopologyExtras* body_extras);

// The tolerance SETLEN gave an edge or vertex (millimetres); 0 for none or
// for a tag that is not a live edge or vertex.
double kept_tolerance(int tag);

// Deletes the topological entities of tags (live ones; others are passed
// over) and every attribute they own. Journaled; 0 or a code.
int delete_with_attributes(const std::vector<int>& tags);

// Deletes the fins the enquiries made for a body's edges (they are not in
// its graph), when the body is deleted or made anew. Journaled; 0 or a code.
// Defined with the enquiries.
int delete_fins(int body);

// Deletes the geometry entities the enquiries made for the vertices and
// edges among tags (the point of a vertex, the curve of an edge asked for,
// while they still name that geometry), when their body is deleted: they
// belong to the body as the geometry does; the caller's own geometry
// entities stay. Journaled; 0 or a code. Defined with the enquiries.
int delete_enquiry_geometry(const std::vector<int>& tags);

// Whether face (a face of the sheet body) is the back of a lamina: a face
// without a surface each of whose loops runs the other way over a loop of a
// face with one (a disc scribed on a minimal body, its surface attached to
// the other face). Completion leaves it out, and the checks pass it over.
bool is_lamina_back_face(int body, int face);

// --- Open CASCADE shapes of bodies --------------------------------------------------

// The completed shape of a body, made from its graph and geometry when the
// kept one is of an older version (or none is kept). Made on a copy: the
// graph is not changed. Codes: KI_bad_tag, KI_wrong_class; a code of the
// completion's own (geometry missing on a face, an edge or a vertex that
// needs it; Open CASCADE refused the shape) when the body cannot be
// completed.
// Every edge and vertex keeps at least the tolerance SETLEN gave it: a
// change of tolerances alone is carried onto a copy of the kept shape rather
// than completing the body again.
int complete_body(int body, std::shared_ptr<const CompletedBody>* completed);

// A copy of a completed body: new TShapes (the geometry shared), the same
// tags on the copied sub-shapes, the same version and shape version. For a
// tool that changes shapes in place (the kept shape never changes).
std::shared_ptr<CompletedBody> copy_completed(const CompletedBody& before);

// The completed shape of a body for reading its geometry and topology only:
// as complete_body, but the tolerances SETLEN gave since the shape was made
// may not be in it yet (read them with kept_tolerance). Never copies a shape
// for tolerances, so SETLEN on every edge of a body costs no copy per call.
int complete_body_geometry(int body, std::shared_ptr<const CompletedBody>* completed);

// The completed shape of a solid or sheet body, and its type: as
// complete_body, and KI_wrong_class for a wire or acorn body (what the
// operations on faces and solids do not take).
int complete_solid_or_sheet(int body, int* type, std::shared_ptr<const CompletedBody>* completed);

// How the faces of each shell of a shape lie: each face as it lies in its
// shell (in the shell's order) and whether it is turned the right way, its
// normal out of the solid's material (an outer shell's faces outward, a
// void's into the void). Faces reach each other's senses across the edges
// they share (two faces turned alike use their common edge in opposite
// directions); each connected set of faces is right when it encloses a
// positive volume and its shell lies inside an even number of the solid's
// other shells, or a negative one inside an odd number. A shell that is not
// closed, and every shell of a shape without solids, has all its faces
// taken as right. lone_shell false: a solid's only shell whose faces agree
// is taken as right too (the sign of the solid's volume tells its sense).
struct ShellSenses {
    TopoDS_Shape shell;
    std::vector<TopoDS_Shape> faces;
    std::vector<bool> right;
};
std::vector<ShellSenses> shell_senses(const TopoDS_Shape& shape, bool lone_shell);

// The volume a shape's faces enclose, whose sign the checks and the repairs
// read (fixed-order integration: its work is bounded by the faces' spans).
double enclosed_volume(const TopoDS_Shape& shape);

// PK_SHELL_ask_oriented_faces' answer for faces of a shell: 1 for each face
// turned the right way (shell_senses, a lone shell included), 0 for one
// turned the wrong way; 1 for every face when the body cannot be completed.
std::vector<int> shell_face_orients(int shell_tag, const std::vector<int>& faces);

// Tags an Open CASCADE result should keep: for each sub-shape of the result
// (regardless of orientation), the tag of the entity it was, or was made
// from, before the operation. A sub-shape split into several keeps the tag
// on its first piece (in TopExp order); the others get new tags and copies
// of its attributes.
using KeptTags = TopTools_DataMapOfShapeInteger;

// The tags kept through an operation on a completed body: every sub-shape
// of before's shape keeps its tag, and so does every sub-shape the history
// (null for none) says was modified from it (BRepTools_History::Modified;
// what an operation generated from a sub-shape, such as a sweep's lateral
// faces, is new and gets new tags). Adds to *kept.
void keep_tags(const CompletedBody& before, const BRepTools_History* history, KeptTags* kept);

// The entities of a completed body without the body itself: a body made
// from a lone face (or edge) has the face's shape as its own, and an
// operation that keeps the face must keep the face's tag on it, not the
// body's. What keep_tags is given for an operation on a whole body.
CompletedBody entities_of(int body_tag, const CompletedBody& body);

// Makes the graph of an Open CASCADE shape: a new body (*body 0 on entry) or
// the body *body made anew (its old entities not kept are deleted; those
// kept get their new children and geometry and keep their attributes).
// body_type: KI_body_solid, _sheet, _wire or _acorn. Seams and degenerate
// edges of the shape get no tags: a degenerate edge alone in a wire becomes
// a vertex loop on its vertex. A wire body's edges (and an acorn's vertex)
// go into one face without a surface, in the form above. The shape becomes the body's completed shape.
// Journaled; 0 or a code (the session unchanged then). checked_valid: the
// caller's checker run found the shape valid (CompletedBody::checked_valid).
int import_shape(const TopoDS_Shape& shape, int body_type, const KeptTags* kept, int* body,
                 bool checked_valid = false);

// The kernel body type of an Open CASCADE shape: a solid (or a compound
// holding solids only) KI_body_solid, faces or shells KI_body_sheet, edges or
// wires KI_body_wire, a lone vertex KI_body_acorn; 0 for an empty or mixed
// shape.
int body_type_of(const TopoDS_Shape& shape);

// Whether shape is a face on a plane (a face without a surface is not), and
// that plane's normal in *normal when asked.
bool planar_face(const TopoDS_Shape& shape, gp_Dir* normal = nullptr);

// --- Attributes -----------------------------------------------------------------

// Copies the attributes of entity from onto entity to (new attribute
// entities, the same definitions and values). Journaled; 0 or a code.
int copy_attributes(int from, int to);

}  // namespace pk_layer

#endif
