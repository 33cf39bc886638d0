// Primitive solids, sweeps and solids from faces: CRSPSO, CRCYSO, CRCOSO,
// CRTOSO, SWEENT, SWIENT, CRSOFA (pk_classic.h, Primitive and swept solids).
//
// Every body here is made by an Open CASCADE algorithm and becomes a graph
// through import_shape (pk_topology.h). A primitive is a new body. A sweep
// works on a copy of the swept body's completed shape (the completed shape
// is shared with the body's older versions and must not change) and imports
// the result into the same body: the entities the sweep kept (a swept face
// as the prism's bottom, its edges and vertices) keep their tags through
// the copy's and the sweep's merged history, and the faces the sweep
// generated from the swept edges are listed for the caller. CRSOFA sews
// copies of faces into new bodies, whose faces take the attributes of the
// faces they were copied from.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_occt.h"
#include "platform/pk/pk_session.h"
#include "platform/pk/pk_sewing.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFullTurn = 2.0 * kPi;
// Angles closer than this to a limit count as the limit: a sweep angle this
// close to a full turn is a full turn; a smaller positive angle is no sweep.
constexpr double kAngleTolerance = 1e-11;
// Lengths in metres: a radius, height or sweep vector shorter than the
// smallest is no size at all; the largest is the width of the modelling
// space.
constexpr double kSmallestLength = 1e-8;
constexpr double kLargestLength = 2 * kModellingSpace;
// The gap (millimetres) CRSOFA closes between the faces it sews: a
// micrometre, well above the rounding of shared edges, well below any
// feature of a model.
constexpr double kSewingTolerance = 1e-3;
// The least cosine between a linear sweep's vector and a planar face's
// plane for which the swept solid is known valid from the face (about 0.06
// degrees); a sweep closer to the plane is checked whole.
constexpr double kLeastOutOfPlane = 1e-3;

// A radius or height in metres as kept inside (millimetres): KI_bad_value
// unless it is a number in [kSmallestLength, kLargestLength] (or exactly 0
// when zero is allowed).
int length_inside(double metres, bool zero_allowed, double* millimetres) {
    const bool zero = zero_allowed && metres == 0.0;
    if (!zero && !(metres >= kSmallestLength && metres <= kLargestLength)) return KI_bad_value;
    *millimetres = metres * kMillimetresPerMetre;
    return KI_no_errors;
}

// The frame of a primitive about an axis given by a point and a direction:
// the layer's frame on the axis (axis_frame), so that the surfaces of a
// primitive have the frames the surface calls give theirs.
int frame_inside(const double* point, const double* direction, gp_Ax2* frame) {
    gp_Pnt origin;
    if (int code = position_inside(point, &origin)) return code;
    gp_Dir z;
    if (!unit_direction(direction, &z)) return KI_bad_vector;
    *frame = axis_frame(origin, z).Ax2();
    return KI_no_errors;
}

// A new solid body of a primitive's shape.
int import_primitive(BRepBuilderAPI_MakeShape& maker, int* body) {
    Handle(AbortProgress) progress = new AbortProgress();
    maker.Build(progress->Start());
    if (int code = stop_requested()) return code;
    if (!maker.IsDone()) return KI_invalid_geometry;
    int made = 0;
    if (int code = import_shape(maker.Shape(), KI_body_solid, nullptr, &made)) return code;
    *body = made;
    return KI_no_errors;
}

// --- Sweeps ----------------------------------------------------------------------

// What a sweep does to a shape: the maker of the swept shape of a copy.
struct Sweep {
    bool linear = true;
    gp_Vec vector;  // a linear sweep's vector (millimetres)
    gp_Ax1 axis;    // a rotational sweep's axis
    double angle = 0.0;
};

std::unique_ptr<BRepPrimAPI_MakeSweep> make_sweep(const Sweep& sweep, const TopoDS_Shape& generator) {
    if (sweep.linear) return std::make_unique<BRepPrimAPI_MakePrism>(generator, sweep.vector, false, true);
    return std::make_unique<BRepPrimAPI_MakeRevol>(generator, sweep.axis, sweep.angle, false);
}

// The tags of the faces a sweep generated from the edges of generator (the
// lateral faces), in the edges' TopExp order, each once. Taken from the
// sweep itself, through the copy it swept: Open CASCADE's revolution leaves
// out of its own history the faces of edges that end on the axis.
std::vector<int> generated_faces(const TopoDS_Shape& generator, BRepBuilderAPI_Copy& copier,
                                 BRepPrimAPI_MakeSweep& maker, bool linear, const CompletedBody& result) {
    std::vector<int> tags;
    std::unordered_set<int> listed;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(generator, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Shape copy = copier.ModifiedShape(edges(i));
        // (Shape() builds on demand, so it is not const; the sweep is built.)
        const TopoDS_Shape made =
            linear ? const_cast<BRepSweep_Prism&>(static_cast<BRepPrimAPI_MakePrism&>(maker).Prism()).Shape(copy)
                   : const_cast<BRepSweep_Revol&>(static_cast<BRepPrimAPI_MakeRevol&>(maker).Revol()).Shape(copy);
        if (made.IsNull() || made.ShapeType() != TopAbs_FACE || !result.tag_of.IsBound(made)) continue;
        const int tag = result.tag_of.Find(made);
        if (listed.insert(tag).second) tags.push_back(tag);
    }
    return tags;
}

// Whether the shape a sweep made is valid. A planar face moved out of its
// plane sweeps to the face, its translate and one ruled face along each of
// its edges, which Open CASCADE joins exactly: that solid is valid just when
// the face is, so only the face is checked, and not even the face when the
// checker found the sheet valid as it was made (its shape is unchanged
// since). Every other sweep (a wire, a revolution, a curved face, a vector
// nearly in the face's plane) has its whole shape checked.
bool swept_valid(const TopoDS_Shape& generator, const Sweep& sweep, const CompletedBody& before,
                 const TopoDS_Shape& swept) {
    gp_Dir normal;
    if (sweep.linear && planar_face(generator, &normal) &&
        std::fabs(gp_Vec(normal).Dot(sweep.vector)) >= kLeastOutOfPlane * sweep.vector.Magnitude())
        return before.checked_valid || BRepCheck_Analyzer(generator).IsValid();
    return BRepCheck_Analyzer(swept).IsValid();
}

// SWEENT and SWIENT: sweeps the body in place and lists its lateral faces.
// A sheet's face sweeps to a solid, a wire's edges to a sheet; a solid or an
// acorn is not swept (KI_wrong_class), nor a sheet of more than one face.
int sweep_body(int body_tag, const Sweep& sweep, int* lateral) {
    const TopologyData* body = nullptr;
    if (int code = find_body(body_tag, &body)) return code;
    const int type = body->extras ? body->extras->body_type : 0;
    if (type != KI_body_sheet && type != KI_body_wire) return KI_wrong_class;
    std::shared_ptr<const CompletedBody> before;
    if (int code = complete_body(body_tag, &before)) return code;

    // The generator: the sheet's one face, or the whole wire.
    TopoDS_Shape generator = before->shape;
    if (type == KI_body_sheet) {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(before->shape, TopAbs_FACE, faces);
        if (faces.Extent() != 1) return KI_wrong_class;
        generator = faces(1);
    }

    BRepBuilderAPI_Copy copier(generator, true, false);
    if (!copier.IsDone()) return KI_invalid_geometry;
    std::unique_ptr<BRepPrimAPI_MakeSweep> maker = make_sweep(sweep, copier.Shape());
    Handle(AbortProgress) progress = new AbortProgress();
    maker->Build(progress->Start());
    if (int code = stop_requested()) return code;
    // Open CASCADE's revolution refuses a generator that meets the axis
    // other than at its boundary (it would sweep through itself).
    if (!maker->IsDone()) return KI_invalid_geometry;
    const TopoDS_Shape swept = maker->Shape();
    if (swept.IsNull() || !swept_valid(generator, sweep, *before, swept)) return KI_invalid_geometry;

    // From the body's entities through the copy and the sweep.
    TopTools_ListOfShape originals;
    originals.Append(generator);
    BRepTools_History history(originals, copier);
    TopTools_ListOfShape copies;
    copies.Append(copier.Shape());
    BRepTools_History swept_history(copies, *maker);
    history.Merge(swept_history);
    KeptTags kept;
    keep_tags(entities_of(body_tag, *before), &history, &kept);

    const int swept_type = type == KI_body_sheet ? KI_body_solid : KI_body_sheet;
    int same = body_tag;
    if (int code = import_shape(swept, swept_type, &kept, &same)) return code;

    // The lateral faces, as the body now has them.
    std::shared_ptr<const CompletedBody> after;
    if (int code = complete_body(body_tag, &after)) return code;
    ListData list;
    list.type = KI_class_tag_list;
    list.values = generated_faces(generator, copier, *maker, sweep.linear, *after);
    int made = 0;
    if (int code = session().add(std::move(list), &made)) return code;
    *lateral = made;
    return KI_no_errors;
}

// --- Solids from faces ---------------------------------------------------------------

// A sewn piece as a body: its shape (a solid, or a shell left open), type
// and state.
struct SewnPiece {
    TopoDS_Shape shape;
    int type = KI_body_sheet;
    int state = KI_solid_open;
};

// The pieces of a sewn shape: each shell, and each face in no shell as a
// shell of its own; a closed shell becomes a solid of positive volume.
int sewn_pieces(const TopoDS_Shape& sewn, std::vector<SewnPiece>* pieces) {
    for (const TopoDS_Shell& shell : sewn_shells(sewn)) {
        SewnPiece piece;
        if (shell.Closed()) {
            BRepBuilderAPI_MakeSolid solid(shell);
            if (!solid.IsDone()) return KI_invalid_geometry;
            TopoDS_Solid made = solid.Solid();
            if (!BRepLib::OrientClosedSolid(made)) return KI_invalid_geometry;
            piece.shape = made;
            piece.type = KI_body_solid;
            piece.state = KI_solid_made;
        } else {
            piece.shape = shell;
        }
        if (!BRepCheck_Analyzer(piece.shape).IsValid()) return KI_invalid_geometry;
        pieces->push_back(std::move(piece));
    }
    return pieces->empty() ? KI_invalid_geometry : KI_no_errors;
}

// Deletes the bodies a failing CRSOFA made before it failed, with the
// attributes their entities took.
void remove_bodies(const std::vector<int>& bodies) {
    for (int body : bodies) {
        for (int tag : body_entities(body)) {
            const TopologyData* entity = nullptr;
            if (find_topology(tag, &entity) == KI_no_errors && entity->extras)
                for (int attribute : entity->extras->attributes) session().remove(attribute);
            session().remove(tag);
        }
    }
}

// A face given to CRSOFA: its tag and its shape in its body's completed
// shape.
struct GivenFace {
    int tag = 0;
    TopoDS_Shape shape;
};

// The faces of a tag list, each once: their shapes, or a code.
int given_faces(int list_tag, std::vector<GivenFace>* faces) {
    const Entity* entity = session().find(list_tag);
    if (!entity) return KI_bad_tag;
    const ListData* list = std::get_if<ListData>(entity);
    if (!list) return KI_wrong_class;
    if (list->type != KI_class_tag_list) return KI_wrong_list_type;
    if (list->values.empty()) return KI_out_of_range;
    std::unordered_set<int> seen;
    for (int tag : list->values) {
        if (!seen.insert(tag).second) continue;
        const TopologyData* face = nullptr;
        if (int code = find_topology(tag, &face, KI_class_face)) return code;
        std::shared_ptr<const CompletedBody> completed;
        if (int code = complete_body(face->body, &completed)) return code;
        const TopoDS_Shape* shape = completed->find(tag);
        if (!shape) return KI_geometry_missing;
        faces->push_back({tag, *shape});
    }
    return KI_no_errors;
}

int solids_from_faces(int list_tag, int* bodies_list, int* states_list) {
    std::vector<GivenFace> faces;
    if (int code = given_faces(list_tag, &faces)) return code;

    // Copies of the faces, together, so that faces of one body still share
    // their edges; then sewn.
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const GivenFace& face : faces) builder.Add(all, face.shape);
    BRepBuilderAPI_Copy copier(all, true, false);
    if (!copier.IsDone()) return KI_invalid_geometry;
    BRepBuilderAPI_Sewing sewing(kSewingTolerance);
    sewing.Add(copier.Shape());
    Handle(AbortProgress) progress = new AbortProgress();
    sewing.Perform(progress->Start());
    if (int code = stop_requested()) return code;
    const TopoDS_Shape sewn = sewing.SewedShape();
    if (sewn.IsNull()) return KI_invalid_geometry;
    std::vector<SewnPiece> pieces;
    if (int code = sewn_pieces(sewn, &pieces)) return code;

    // Each given face's shape in the sewn result.
    std::vector<TopoDS_Shape> results;
    for (const GivenFace& face : faces) {
        const TopTools_ListOfShape& copies = copier.Modified(face.shape);
        if (copies.IsEmpty()) return KI_invalid_geometry;
        const TopoDS_Shape& copy = copies.First();
        results.push_back(sewing.IsModified(copy) ? sewing.Modified(copy) : copy);
    }

    ListData bodies;
    bodies.type = KI_class_tag_list;
    ListData states;
    states.type = KI_class_integer_list;
    for (const SewnPiece& piece : pieces) {
        int body = 0;
        int code = import_shape(piece.shape, piece.type, nullptr, &body);
        std::shared_ptr<const CompletedBody> completed;
        if (code == KI_no_errors) code = complete_body(body, &completed);
        for (std::size_t i = 0; code == KI_no_errors && i < faces.size(); ++i)
            if (completed->tag_of.IsBound(results[i]))
                code = copy_attributes(faces[i].tag, completed->tag_of.Find(results[i]));
        if (code == KI_no_errors) {
            bodies.values.push_back(body);
            states.values.push_back(piece.state);
            continue;
        }
        if (body != 0) bodies.values.push_back(body);
        remove_bodies(bodies.values);
        return code;
    }
    const std::vector<int> made = bodies.values;
    int made_bodies = 0, made_states = 0;
    int code = session().add(std::move(bodies), &made_bodies);
    if (code == KI_no_errors) code = session().add(std::move(states), &made_states);
    if (code != KI_no_errors) {
        if (made_bodies != 0) session().remove(made_bodies);
        remove_bodies(made);
        return code;
    }
    *bodies_list = made_bodies;
    *states_list = made_states;
    return KI_no_errors;
}

}  // namespace

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::kMillimetresPerMetre;

extern "C" void CRSPSO(const double* centre, const double* radius, int* body, int* ifail) {
    classic_call("CRSPSO", ifail, [&]() -> int {
        if (!centre || !radius || !body) return KI_null_argument;
        gp_Pnt origin;
        if (int code = pk_layer::position_inside(centre, &origin)) return code;
        double r = 0.0;
        if (int code = pk_layer::length_inside(*radius, false, &r)) return code;
        // The world's frame, as the sphere surfaces have.
        BRepPrimAPI_MakeSphere maker(gp_Ax2(origin, gp_Dir(0.0, 0.0, 1.0), gp_Dir(1.0, 0.0, 0.0)), r);
        return pk_layer::import_primitive(maker, body);
    });
}

extern "C" void CRCYSO(const double* base, const double* axis, const double* radius, const double* height, int* body,
                       int* ifail) {
    classic_call("CRCYSO", ifail, [&]() -> int {
        if (!base || !axis || !radius || !height || !body) return KI_null_argument;
        gp_Ax2 frame;
        if (int code = pk_layer::frame_inside(base, axis, &frame)) return code;
        double r = 0.0, h = 0.0;
        if (int code = pk_layer::length_inside(*radius, false, &r)) return code;
        if (int code = pk_layer::length_inside(*height, false, &h)) return code;
        BRepPrimAPI_MakeCylinder maker(frame, r, h);
        return pk_layer::import_primitive(maker, body);
    });
}

extern "C" void CRCOSO(const double* base, const double* axis, const double* radius1, const double* radius2,
                       const double* height, int* body, int* ifail) {
    classic_call("CRCOSO", ifail, [&]() -> int {
        if (!base || !axis || !radius1 || !radius2 || !height || !body) return KI_null_argument;
        gp_Ax2 frame;
        if (int code = pk_layer::frame_inside(base, axis, &frame)) return code;
        double r1 = 0.0, r2 = 0.0, h = 0.0;
        if (int code = pk_layer::length_inside(*radius1, true, &r1)) return code;
        if (int code = pk_layer::length_inside(*radius2, true, &r2)) return code;
        if (r1 == 0.0 && r2 == 0.0) return KI_bad_value;
        if (int code = pk_layer::length_inside(*height, false, &h)) return code;
        // Radii equal to within the smallest length make a cylinder, which
        // is what such a cone is (Open CASCADE's cone refuses them).
        if (std::fabs(r1 - r2) < pk_layer::kSmallestLength * kMillimetresPerMetre) {
            BRepPrimAPI_MakeCylinder maker(frame, 0.5 * (r1 + r2), h);
            return pk_layer::import_primitive(maker, body);
        }
        BRepPrimAPI_MakeCone maker(frame, r1, r2, h);
        return pk_layer::import_primitive(maker, body);
    });
}

extern "C" void CRTOSO(const double* centre, const double* axis, const double* major_radius,
                       const double* minor_radius, int* body, int* ifail) {
    classic_call("CRTOSO", ifail, [&]() -> int {
        if (!centre || !axis || !major_radius || !minor_radius || !body) return KI_null_argument;
        gp_Ax2 frame;
        if (int code = pk_layer::frame_inside(centre, axis, &frame)) return code;
        double major = 0.0, minor = 0.0;
        if (int code = pk_layer::length_inside(*major_radius, false, &major)) return code;
        if (int code = pk_layer::length_inside(*minor_radius, false, &minor)) return code;
        // A tube as wide as the centre circle or wider passes through the
        // axis and would cut itself.
        if (!(minor < major)) return KI_bad_value;
        BRepPrimAPI_MakeTorus maker(frame, major, minor);
        return pk_layer::import_primitive(maker, body);
    });
}

extern "C" void SWEENT(const int* body, const double* vector, int* lateral, int* ifail) {
    classic_call("SWEENT", ifail, [&]() -> int {
        if (!body || !vector || !lateral) return KI_null_argument;
        gp_Dir direction;
        double length = 0.0;
        if (!pk_layer::unit_direction(vector, &direction, &length)) return KI_bad_vector;
        if (!(length > pk_layer::kSmallestLength)) return KI_bad_vector;
        for (int i = 0; i < 3; ++i)
            if (!(std::fabs(vector[i]) <= pk_layer::kLargestLength)) return KI_bad_vector;
        pk_layer::Sweep sweep;
        sweep.vector = gp_Vec(direction) * (length * kMillimetresPerMetre);
        return pk_layer::sweep_body(*body, sweep, lateral);
    });
}

extern "C" void SWIENT(const int* body, const double* point, const double* direction, const double* angle,
                       int* lateral, int* ifail) {
    classic_call("SWIENT", ifail, [&]() -> int {
        if (!body || !point || !direction || !angle || !lateral) return KI_null_argument;
        gp_Pnt origin;
        if (int code = pk_layer::position_inside(point, &origin)) return code;
        gp_Dir axis;
        if (!pk_layer::unit_direction(direction, &axis)) return KI_bad_vector;
        if (!std::isfinite(*angle) || !(*angle >= pk_layer::kAngleTolerance)) return KI_bad_value;
        pk_layer::Sweep sweep;
        sweep.linear = false;
        sweep.axis = gp_Ax1(origin, axis);
        // Turning further than a full turn sweeps nothing more.
        sweep.angle = *angle >= pk_layer::kFullTurn - pk_layer::kAngleTolerance ? pk_layer::kFullTurn : *angle;
        return pk_layer::sweep_body(*body, sweep, lateral);
    });
}

extern "C" void CRSOFA(const int* faces, const int* option, int* bodies, int* states, int* ifail) {
    classic_call("CRSOFA", ifail, [&]() -> int {
        if (!faces || !option || !bodies || !states) return KI_null_argument;
        if (*option != KI_solid_from_faces) return KI_bad_token;
        return pk_layer::solids_from_faces(*faces, bodies, states);
    });
}
