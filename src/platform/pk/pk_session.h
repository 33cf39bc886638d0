// The session of the kernel layer: the tag table, the interface parameters,
// the roll-back journal with its marks, and the state a roll-back leaves
// alone (behaviour, error callbacks). Internal to src/platform/pk/.
//
// Tag table: one entry per tag ever handed out, indexed by the tag (entry 0
// unused). An entry holds the entity's payload, or nothing once the entity
// is deleted or undone; tags are never reused, so a stale tag finds nothing.
//
// Journal: while at least one mark is live, every change to the table or to
// a parameter first appends a record of what it replaces; a mark is a
// position in the journal. Rolling back undoes the records after the mark,
// newest first. Records before the oldest live mark are dropped, so the
// journal holds only what some live mark may still undo:
//
//   journal   [base ........................................ end)
//   marks      ^oldest (== base)        ^ ...        ^newest
//
// Undoing a record never allocates and never fails: a deleted entity's
// payload moves into its record and back, a list change keeps the values it
// overwrote.
#ifndef KW_PLATFORM_PK_PK_SESSION_H
#define KW_PLATFORM_PK_PK_SESSION_H

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/pk/pk.h"

namespace pk_layer {

// Lengths are kept in millimetres inside the layer (see pk.h).
constexpr double kMillimetresPerMetre = 1000.0;

// A list entity: values of one kind.
struct ListData {
    int type = KI_class_integer_list;  // KI_class_integer_list, KI_class_tag_list or KI_class_real_list
    std::vector<int> values;           // integers or tags; empty for a real list
    std::vector<double> reals;         // reals of a real list; empty otherwise

    std::size_t length() const { return type == KI_class_real_list ? reals.size() : values.size(); }
};

// Payloads holding Open CASCADE handles declare their moves noexcept: a
// handle's move only swaps a pointer, though Open CASCADE does not say so,
// and undoing a journal record must not throw.
#define KW_PK_NOTHROW_MOVES(Payload)                       \
    Payload() = default;                                   \
    Payload(const Payload&) = default;                     \
    Payload& operator=(const Payload&) = default;          \
    Payload(Payload&&) noexcept = default;                 \
    Payload& operator=(Payload&&) noexcept = default;

// How a surface's parameters as the layer gives them, (u, v), become the
// Open CASCADE surface's own (U, V). The layer's surfaces take the
// parameters of the data they are made from (u along a B-spline row or a
// swept curve, v the angle of a surface of revolution or a quadric, ...; see
// each call), lengths among them in metres; Open CASCADE's own may run the
// other way round and measures lengths in millimetres. Swapped, U comes
// from v and V from u; then each is multiplied by its scale (1000 for a
// length, 1 for an angle or a knot value) and less its offset (where the
// surface's curve starts its parameter elsewhere, as Open CASCADE's trimmed
// curves do):
//   U = scale_u * (swapped ? v : u) - offset_u,
//   V = scale_v * (swapped ? u : v) - offset_v.
struct SurfaceParameters {
    bool swapped = false;
    double scale_u = 1.0;
    double scale_v = 1.0;
    double offset_u = 0.0;
    double offset_v = 0.0;

    gp_Pnt2d to_surface(double u, double v) const {
        const double a = swapped ? v : u, b = swapped ? u : v;
        return gp_Pnt2d(scale_u * a - offset_u, scale_v * b - offset_v);
    }
    // The layer's (u, v) of the surface's (U, V).
    void to_layer(double U, double V, double* u, double* v) const {
        const double a = (U + offset_u) / scale_u, b = (V + offset_v) / scale_v;
        *u = swapped ? b : a;
        *v = swapped ? a : b;
    }
};

// A B-spline curve's data as CRBSPC was given it, kept where the Open
// CASCADE curve holds other data for the same curve (knots whose end
// multiplicities are below the order, clamped inside; a break merged;
// weights all equal, which Open CASCADE drops), so that OUBSPC gives back
// what was given. Points in metres, each followed by its weight when
// dimension is 4; order + count knots.
struct GivenBSpline {
    int dimension = 3;
    int order = 0;
    int count = 0;
    std::vector<double> points;
    std::vector<double> knots;
};

// What a curve keeps beyond its handles, when it needs to (lines, trimmed
// curves, B-splines with given data); see CurveData.
struct CurveExtras {
    double parameter_scale = 1.0;
    double parameter_offset = 0.0;
    // The parameter interval ENCUPA gives, in kernel units, when the curve
    // has one of its own (a line's [0, |d|], a trimmed curve's [t1, t2]);
    // otherwise the Open CASCADE curve's range.
    bool has_interval = false;
    double interval[2] = {0.0, 0.0};
    bool has_given = false;
    GivenBSpline given;
    // An SP curve's surface's parameters, for giving its (u, v) curve back
    // in the layer's (u, v).
    SurfaceParameters on_parameters;
};

// A curve (class KI_class_curve). Lengths in millimetres, like every
// position inside the layer.
//
// Parameters: the kernel parameter t of a curve (what ENPOPC takes and
// ENCUPA gives) is the Open CASCADE parameter of `curve` (or of `uv`) by
//     occt = t x parameter_scale - parameter_offset,
// with parameter_scale 1000 for lines and curves trimmed from lines (their
// parameter is a length, metres outside and millimetres inside) and 1
// otherwise, and parameter_offset a whole number of turns on a curve trimmed
// from a closed one, where Open CASCADE moved the start into its first turn.
// The extras are shared and never changed once made (a change makes new
// ones), which keeps the payload small in the tag table.
struct CurveData {
    KW_PK_NOTHROW_MOVES(CurveData)
    int type = 0;                // its curve type (KI_curve_...)
    int surface = 0;             // an SP curve's surface tag, as given when it was made
    int basis = 0;               // a trimmed curve's basis curve tag, as given
    Handle(Geom_Curve) curve;    // the curve in space; for an SP curve, null
    Handle(Geom2d_Curve) uv;     // an SP curve's curve in the surface's own (U, V) (SurfaceParameters)
    Handle(Geom_Surface) on;     // the surface an SP curve lies on
    std::shared_ptr<const CurveExtras> extras;  // null: scale 1, offset 0, the handle's range, nothing given

    double parameter_scale() const { return extras ? extras->parameter_scale : 1.0; }
    double parameter_offset() const { return extras ? extras->parameter_offset : 0.0; }
    const GivenBSpline* given() const { return extras && extras->has_given ? &extras->given : nullptr; }
    SurfaceParameters on_parameters() const { return extras ? extras->on_parameters : SurfaceParameters(); }
};

// A surface (class KI_class_surface), in millimetres.
struct SurfaceData {
    KW_PK_NOTHROW_MOVES(SurfaceData)
    int type = 0;                // its surface type (KI_surface_...)
    Handle(Geom_Surface) surface;
    SurfaceParameters parameters;  // the layer's (u, v) on the surface's own
};

// A transformation (class KI_class_transform), acting on millimetres. Held
// by pointer (never changed once made), which keeps the tag table's entries
// small.
struct TransformData {
    std::shared_ptr<const gp_Trsf> transform;
};

// The geometry a topological entity carries: a point (vertex), a curve
// (edge) or a surface (face), as the layer keeps them (millimetres): a copy
// of the payload of the geometry entity attached (ATTGEO), whose tag it
// keeps, or geometry an import took from an Open CASCADE shape (tag 0 until
// an enquiry gives it an entity; a curve's or surface's type may then be 0,
// not yet given a kernel type).
struct AttachedGeometry {
    int tag = 0;
    std::variant<std::monostate, gp_Pnt, CurveData, SurfaceData> geometry;
    // The tag was made by an enquiry (the point of a vertex, the curve of an
    // edge asked for), not by the caller: like the carrier it belongs to the
    // body, and goes when the body is deleted.
    bool made_by_enquiry = false;
};

struct CompletedBody;  // pk_topology.h

// What a topological entity holds beyond its graph, when it needs to: its
// attributes, and a body's type, version and completed shape.
struct TopologyExtras {
    std::vector<int> attributes;  // its attributes' tags (AttributeData), in the order made
    int body_type = 0;            // a body: KI_body_solid, _sheet, _wire, _acorn; 0 while its graph has no type yet
    std::uint64_t version = 0;    // a body: changes with every change to it (touch_body)
    // A body: the version its shape last changed at (its graph or geometry);
    // a change of tolerances alone (SETLEN) leaves it.
    std::uint64_t shape_version = 0;
    double tolerance = 0.0;       // an edge or vertex: the tolerance SETLEN gave it (millimetres); 0 for none
    // A body: its completed shape, made when first needed for this version
    // (a cache: never journaled, never changed once made, replaced when made
    // for a newer version).
    mutable std::shared_ptr<const CompletedBody> completed;
};

// A topological entity (class KI_class_vertex .. KI_class_body, or
// KI_class_fin): its place in its body's graph (pk_topology.h).
struct TopologyData {
    KW_PK_NOTHROW_MOVES(TopologyData)
    int cls = 0;             // its class
    int body = 0;            // the tag of the body it belongs to (a body: its own tag); 0 for none
    bool same_sense = true;  // a face: its normal (out of the material) runs along its surface's normal
    // Its children, tags (a loop's edges signed; a fin's {edge, face, sign});
    // null for none. Shared and never changed once made: a change makes a
    // new vector, and so for the others.
    std::shared_ptr<const std::vector<int>> children;
    std::shared_ptr<const AttachedGeometry> geometry;  // null for none
    std::shared_ptr<const TopologyExtras> extras;      // null for none

    const std::vector<int>& child_tags() const {
        static const std::vector<int> none;
        return children ? *children : none;
    }
};

// An attribute definition (ENDFNM, CRATDF), held by pointer (never changed
// once made), which keeps the tag table's entries small.
struct AttributeDefinition {
    std::string name;
    int attribute_class = 0;         // the class token CRATDF was given
    std::vector<int> owner_classes;  // the entity classes that may own it
    std::vector<int> field_types;    // the types of its fields, in order (KI_attribute_field_...)
};
struct AttributeDefinitionData {
    std::shared_ptr<const AttributeDefinition> definition;
};

// An attribute (CREATT): its definition, owner and values.
struct Attribute {
    int definition = 0;
    int owner = 0;
    std::vector<int> ints;
    std::vector<double> reals;
    std::vector<std::string> strings;
};
struct AttributeData {
    std::shared_ptr<const Attribute> attribute;
};

// An assembly (CREASS) and an instance in it (CREINS).
struct AssemblyData {
    int assembly_class = 0;                             // the class token CREASS was given
    std::shared_ptr<const std::vector<int>> instances;  // its instances, in the order made
};
struct InstanceData {
    int instance_class = 0;  // the class token CREINS was given
    int assembly = 0;        // the assembly it is in
    int part = 0;            // the body (or assembly) it places
    int transform = 0;       // its transformation's tag, 0 for none
};

// What a tag names: nothing (std::monostate: never made, deleted or undone),
// a list, a point (millimetres), a curve, a surface, a transformation, a
// topological entity, an attribute definition, an attribute, an assembly or
// an instance.
using Entity = std::variant<std::monostate, ListData, gp_Pnt, CurveData, SurfaceData, TransformData, TopologyData,
                            AttributeDefinitionData, AttributeData, AssemblyData, InstanceData>;

// The class code of an entity (ENENTY's second code), 0 for nothing.
int entity_class(const Entity& entity);
// Its category code (ENENTY's first code), 0 for nothing.
int entity_category(const Entity& entity);

// The entities by tag (entry 0 unused), in chunks of fixed size: growing the
// table never moves an entry (a vector would move every entity each time it
// grew), so a session of many tags touches each entry's memory once.
class TagTable {
public:
    TagTable() {
        grow();
        size_ = 1;
    }
    std::size_t size() const { return size_; }
    Entity& operator[](std::size_t tag) { return chunks_[tag >> kBits][tag & kMask]; }
    const Entity& operator[](std::size_t tag) const { return chunks_[tag >> kBits][tag & kMask]; }
    // Makes room for one more entry (may throw std::bad_alloc), so that the
    // push_back after it cannot fail.
    void reserve_one() {
        if (size_ == chunks_.size() << kBits) grow();
    }
    void push_back(Entity&& entity) noexcept { (*this)[size_++] = std::move(entity); }

private:
    static constexpr std::size_t kBits = 10;
    static constexpr std::size_t kMask = (std::size_t{1} << kBits) - 1;
    void grow() { chunks_.push_back(std::make_unique<Entity[]>(std::size_t{1} << kBits)); }

    std::vector<std::unique_ptr<Entity[]>> chunks_;
    std::size_t size_ = 0;
};

class Session {
public:
    Session();

    // --- Tags. add makes a new entity (KI_tags_exhausted when no tag is
    // left); a lasting one is one of the session's own, which no roll-back
    // undoes (a roll-back to a mark set before it keeps it). find gives the
    // live entity of a tag or null; remove deletes it (KI_bad_tag when there
    // is none).
    int add(Entity&& entity, int* tag, bool lasting = false);
    Entity* find(int tag) {
        if (tag <= 0 || static_cast<std::size_t>(tag) >= table_.size()) return nullptr;
        Entity& entity = table_[static_cast<std::size_t>(tag)];
        return std::holds_alternative<std::monostate>(entity) ? nullptr : &entity;
    }
    const Entity* find(int tag) const { return const_cast<Session*>(this)->find(tag); }
    int remove(int tag);
    // Puts a new payload in place of the live entity of a tag (an entity
    // changed in place, such as geometry moved by a transformation); the
    // old payload is kept for roll-back. KI_bad_tag when there is none.
    int replace(int tag, Entity&& entity);
    long live_entities() const { return live_; }
    // A number never handed out before in this session (never rolled back):
    // a body's version (touch_body).
    std::uint64_t new_version() { return ++versions_; }
    int last_tag() const { return static_cast<int>(table_.size()) - 1; }

    // Records, before the change, that list tag (the live list `list`) is
    // about to have positions [start, start + count) written (0-based; past
    // its end the list grows). Appending is start = length.
    void note_list_change(int tag, const ListData& list, std::size_t start, std::size_t count) {
        if (journaling()) record_list_change(tag, list, start, count);
    }

    // --- Interface parameters (pk_tokens.h). KI_bad_token for an unknown
    // token or a value the parameter does not take.
    int parameter(int token, int* value, double* second) const;
    int set_parameter(int token, int value, double second);

    // --- Marks. set_mark makes a live mark (expiring the oldest of
    // KI_max_live_marks); roll_back_to_newest undoes to the newest mark
    // (KI_no_mark without one); roll_back_to undoes to the given mark and
    // drops the marks after it (KI_expired_mark when it is not live).
    int set_mark(int* mark);
    int roll_back_to_newest();
    int roll_back_to(int mark);
    std::size_t live_marks() const { return marks_.size(); }
    std::size_t journal_records() const { return journal_.size(); }

    // Whether the table, journal and marks hold together; otherwise why not.
    bool consistent(std::string* why) const;

    // --- Kept as set, never rolled back.
    int behaviour = 0;                            // PK_SESSION_set_behaviour; 0 = current
    PK_ERROR_frustrum_t callbacks = {nullptr};    // PK_ERROR_register_callbacks
    // The analysis of the last surface that edges were projected onto and
    // the surface (pk_sp_curves.cpp): held by the session, so that it goes
    // when the session ends.
    Handle(Geom_Surface) projected_surface;
    Handle(Standard_Transient) projected_surface_analysis;

private:
    struct Created {  // tag was made
        int tag;
    };
    struct Deleted {  // tag was deleted; its payload
        int tag;
        Entity entity;
    };
    struct Replaced {  // tag's payload was replaced; the payload before
        int tag;
        Entity entity;
    };
    struct ListChanged {  // list tag had positions from start written or appended
        int tag;
        std::size_t start;           // first position written (0-based)
        std::size_t old_length;      // its length before
        std::vector<int> values;     // the values overwritten at start.. (integer and tag lists)
        std::vector<double> reals;   // the same for a real list
    };
    struct ParameterSet {  // a parameter had these values
        std::size_t index;  // into params_
        int value;
        double second;
    };
    using Record = std::variant<Created, Deleted, Replaced, ListChanged, ParameterSet>;

    struct Mark {
        int id;                  // its number (PK_MARK_t)
        std::int64_t position;   // journal position of the mark
    };

    struct Parameter {
        int token;
        int value;
        double second;
    };

    bool journaling() const { return !marks_.empty(); }
    void record_list_change(int tag, const ListData& list, std::size_t start, std::size_t count);
    std::int64_t journal_end() const { return base_ + static_cast<std::int64_t>(journal_.size()); }
    void undo(Record& record);
    void undo_to(std::int64_t position);
    void drop_records_before(std::int64_t position);
    int parameter_index(int token) const;

    TagTable table_;              // by tag; entry 0 unused
    long live_ = 0;               // live entities in table_
    std::vector<Parameter> params_;
    std::deque<Record> journal_;  // records from position base_ on
    std::int64_t base_ = 0;       // journal position of journal_.front()
    std::vector<Mark> marks_;     // live marks, oldest first
    int next_mark_ = 1;           // number of the next mark
    std::uint64_t versions_ = 0;  // the last number new_version handed out
};

// The running session (null while none runs), and its start.
extern std::unique_ptr<Session> running_session;
Session& start_session();

// The running session, started when none runs. Throws std::bad_alloc when
// it cannot be started; every entry point calls it inside its guard.
inline Session& session() {
    Session* running = running_session.get();
    return running ? *running : start_session();
}

}  // namespace pk_layer

#endif
