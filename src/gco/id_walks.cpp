// Id walks, group usage marks, entity and edge statistics, facet points.
//
// Sections: the walk state and its two actions (take an id, take it for the
// range only); references by object kind; detail and group walks; the public
// range and marking functions; usage marks; statistics; facet points.
#include "gco/id_walks.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <type_traits>

#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

namespace {

// The three keys are not treated alike: linked dimensions and materials go through take_link, so
// they both widen a range and set flags, while view links go through take_range_only and never set
// a flag.
constexpr int ATTR_KEY_VIEW_LINK = 30301;         // view links of a dimension2 or view_3d
constexpr int ATTR_KEY_LINKED_DIMENSION = 30311;  // linked semantic dimension of a dimension2
constexpr int ATTR_KEY_MATERIAL_LINK = 60010;     // material entity of an entity

// ================================================================ walk state

enum class walk_mode { range, mark };

// State of one walk, passed by reference through the walk functions below. A walk uses either lo
// and hi or base, flags and nflags, depending on mode. The slots and flags belong to the caller;
// nothing here allocates or frees them.
struct id_walk {
    gco_data* slots;          // the block's slot array
    int32_t num_ents;         // slots in use: ids 0 to num_ents-1 can be followed
    walk_mode mode;           // widen a range or set flags
    // Is -1 when the walk began from a feature_info, which has no entity id of its own.
    int32_t start;            // entity the walk started from, for the messages
    int32_t lo;               // range mode: lowest id reached
    int32_t hi;               // range mode: highest id reached
    int32_t base;             // mark mode: id of flags[0]
    int32_t* flags;           // mark mode: nflags flags
    int32_t nflags;           // mark mode: length of flags
    // Does not stop the walk: the remaining references are still followed and flags still set, and
    // only the public function turns it into -1 at the end.
    bool failed;              // bad data met (reported once)
    // Counted by walk_brep_with_members in range mode only; detail_range returns it when no bad
    // data was met.
    int negative_solids;      // B-rep solids whose own range went below 0
};

// The range starts as the single id start, so lo <= hi holds from the beginning and the starting
// entity is part of its own range. The mark fields stay zero and null until make_mark_walk fills
// them.
id_walk make_walk(gco_data* slots, int num_ents, walk_mode mode, int32_t start) {
    id_walk walk{};
    walk.slots = slots;
    walk.num_ents = num_ents;
    walk.mode = mode;
    walk.start = start;
    walk.lo = start;
    walk.hi = start;
    return walk;
}

// Records bad data; only the first problem of a walk is reported.
void fail(id_walk& w, const char* what, int32_t value) {
    // The message names the entity the walk started from, not the object in which the bad value
    // was found.
    if (!w.failed) log_error("ERROR : Entity %d: %s %d\n", static_cast<int>(w.start), what, static_cast<int>(value));
    w.failed = true;
}

// Does not look at slots. The public functions test that pointer before they start a walk, and the
// walk functions rely on it.
bool in_block(const id_walk& w, int32_t id) { return id >= 0 && id < w.num_ents; }

// Widens the range by an id that is never flagged (view links, constraint
// geometry of a sketch). Such values need not name an entity; one outside the
// block is left out of the range.
void take_range_only(id_walk& w, int32_t id) {
    if (w.mode == walk_mode::range && in_block(w, id)) update_id_range(id, &w.lo, &w.hi);
}

// One reached id: widens the range, or sets its flag.
void take(id_walk& w, int32_t id) {
    // In range mode an id beyond the block is reported and still widens the range, so hi can end
    // up at or above num_ents when the result is -1.
    if (id >= w.num_ents) fail(w, "refers to an id beyond the block:", id);
    if (w.mode == walk_mode::range) {
        // A negative id is not reported here. It pulls lo below 0, which the detail and solid
        // range functions later turn into a positive result.
        update_id_range(id, &w.lo, &w.hi);
        return;
    }
    // Negative ids set no flag, and neither do ids beyond the block, which were reported above.
    if (!in_block(w, id)) return;
    // The subtraction is done in 64 bits so that a far apart id and base cannot overflow. With
    // base 100 and nflags 50, id 120 sets flags[20], while id 150 gives index 50 and is left out.
    const int64_t index = static_cast<int64_t>(id) - w.base;
    if (index >= 0 && index < w.nflags) w.flags[index] = 1;
}

// A link held in an attribute value or in a datum (which names an entity by
// its source number): taken when it names a slot of the block, else left out.
void take_link(id_walk& w, int32_t id) {
    // The test comes first because take would report an id beyond the block and let a negative one
    // lower the range; a link value that names no slot must do neither.
    if (in_block(w, id)) take(w, id);
}

// A count read from a walked object: false for 0, and for a negative count
// (reported); true when there are entries to walk.
bool positive_count(id_walk& w, int64_t count) {
    // A negative count marks the walk as failed but the caller merely skips that list and goes on
    // with the object's other references.
    if (count < 0) fail(w, "holds a negative count:", static_cast<int32_t>(count));
    return count > 0;
}

// The slot's type code, or -1 for an id outside the block, a slot without
// header or a slot without object.
int type_of(const id_walk& w, int32_t id) {
    // Callers use this both as a bounds check and as a null check: once it has returned a real
    // type code, the slot's header and entity can be dereferenced.
    if (!in_block(w, id)) return -1;
    const gco_data& slot = w.slots[id];
    if (!slot.header || !slot.entity) return -1;
    return slot.header->entity_type;
}

// Unchecked cast. Call it only after type_of has confirmed the type for this id, since neither the
// index nor the object's kind is tested here.
template <typename T>
T* object_of(const id_walk& w, int32_t id) {
    return static_cast<T*>(w.slots[id].entity);
}

// First value of the entity's first 'i' row with the key, when it has one.
bool first_int_attribute(const id_walk& w, int32_t id, int key, int32_t* value) {
    if (!in_block(w, id)) return false;
    const gco_attribute_list* list = w.slots[id].attributes;
    if (!list || !list->attributes) return false;
    for (int i = 0; i < list->num_attributes; ++i) {
        const gco_attribute& row = list->attributes[i];
        if (row.key != key) continue;
        // The first row with the key decides. If it has another value type or no values, the
        // search ends with false and later rows with the same key are not tried.
        if (row.value_type != 'i' || row.num_values < 1 || !row.values) return false;
        *value = row.values[0].i;
        return true;
    }
    return false;
}

// ==================================================== references by object

void walk_edge(id_walk& w, int32_t edge_id) {
    // The id is taken before its type is tested, so a reference to something other than an edge is
    // still recorded; only its curve and vertices are not followed.
    take(w, edge_id);
    if (type_of(w, edge_id) != GCO_EDGE) return;
    const gco_edge* edge = object_of<gco_edge>(w, edge_id);
    take(w, edge->curvid);
    take(w, edge->vertid[0]);
    take(w, edge->vertid[1]);
}

// Takes the face, its surface, and through the edge uses the edges with their curves and vertices.
// An id that is not a face is taken alone.
void walk_face(id_walk& w, int32_t face_id) {
    take(w, face_id);
    if (type_of(w, face_id) != GCO_FACE) return;
    const gco_face* face = object_of<gco_face>(w, face_id);
    take(w, face->surfid);
    if (!positive_count(w, face->ndom) || !face->nedges) return;
    // The edge uses of the loops lie one after another in edgeptr, so the per-loop counts are only
    // summed: nedges of {4, 2} means 6 entries. The sum is 64 bits wide because several large
    // 32-bit counts could overflow an int32_t.
    int64_t uses = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (positive_count(w, face->nedges[d])) uses += face->nedges[d];
    }
    if (!face->edgeptr) return;
    for (int64_t k = 0; k < uses; ++k) {
        const int64_t entry = face->edgeptr[k];
        // The sign selects the meaning: 57 is edge 57, -57 is vertex 57, and 0 names nothing and
        // is skipped.
        if (entry > 0) {
            walk_edge(w, static_cast<int32_t>(entry));
        } else if (entry < 0) {
            // A vertex loop names its vertex by the negated id.
            if (-entry > INT32_MAX) {
                fail(w, "holds a vertex use out of range:", static_cast<int32_t>(entry));
                continue;
            }
            take(w, static_cast<int32_t>(-entry));
        }
    }
}

// The faces of a solid and their references.
void walk_brep_faces(id_walk& w, int32_t solid_id) {
    // Does not take solid_id itself. Callers that need the solid's own id recorded must do so, as
    // walk_brep_with_members does; the range functions get it from make_walk.
    const int type = type_of(w, solid_id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return;
    const gco_brep* brep = object_of<gco_brep>(w, solid_id);
    if (!positive_count(w, brep->nshells) || !brep->nfaces) return;
    // As with loops in a face, faceid is one flat list over the shells: nfaces of {6, 2} walks
    // entries 0 to 7.
    int64_t total = 0;
    for (int32_t s = 0; s < brep->nshells; ++s) {
        if (positive_count(w, brep->nfaces[s])) total += brep->nfaces[s];
    }
    if (!brep->faceid) return;
    for (int64_t k = 0; k < total; ++k) walk_face(w, brep->faceid[k]);
}

// A solid met inside a detail, csol or psol: its id and faces; in the range
// walk its own range is kept apart to tell whether it went below 0.
void walk_brep_with_members(id_walk& w, int32_t solid_id) {
    if (w.mode == walk_mode::mark) {
        take(w, solid_id);
        walk_brep_faces(w, solid_id);
        return;
    }
    // The outer range is put aside so that lo, when tested below, reflects this solid alone and
    // not a negative id met earlier in the walk.
    const int32_t outer_lo = w.lo;
    const int32_t outer_hi = w.hi;
    // Starting from solid_id brings the solid's own id into the range, so no separate take is
    // needed in this mode.
    w.lo = w.hi = solid_id;
    walk_brep_faces(w, solid_id);
    if (w.lo < 0) ++w.negative_solids;
    // Merges the two ranges. An outer range of 40 to 90 and a solid range of 12 to 60 give 12 to
    // 90.
    if (outer_lo < w.lo) w.lo = outer_lo;
    if (outer_hi > w.hi) w.hi = outer_hi;
}

// A null list or a count of 0 or less is skipped without a report. Callers that want a negative
// count reported call positive_count first.
void walk_ids(id_walk& w, int32_t count, const int32_t* ids) {
    if (!ids || count <= 0) return;
    for (int32_t i = 0; i < count; ++i) take(w, ids[i]);
}

// Lists a and c are walked as edges and skip entries of 0 or less; lists b and d are walked as
// faces with no such filter, so a negative entry there reaches take and can lower the range.
void walk_feature_info(id_walk& w, const feature_info* info) {
    if (!info) return;
    if (info->ids_a)
        for (int32_t i = 0; i < info->n_ids_a; ++i)
            if (info->ids_a[i] > 0) walk_edge(w, info->ids_a[i]);
    if (info->ids_b)
        for (int32_t i = 0; i < info->n_ids_b; ++i) walk_face(w, info->ids_b[i]);
    if (info->ids_c)
        for (int32_t i = 0; i < info->n_ids_c; ++i)
            if (info->ids_c[i] > 0) walk_edge(w, info->ids_c[i]);
    if (info->ids_d)
        for (int32_t i = 0; i < info->n_ids_d; ++i) walk_face(w, info->ids_d[i]);
}

// Descends from the contour through its sols and doms to the curve ids. Null pointers at each
// level are skipped, so a partly filled contour still yields the curves it has.
void walk_contour(id_walk& w, const cont_def* contour) {
    if (!contour || !contour->sols) return;
    for (int32_t s = 0; s < contour->nsols; ++s) {
        const cont_sol* sol = contour->sols[s];
        if (!sol || !sol->doms) continue;
        for (int32_t d = 0; d < sol->ndoms; ++d) {
            const cont_dom* dom = sol->doms[d];
            if (dom) walk_ids(w, dom->curve_count, dom->curves);
        }
    }
}

// In a standard-layout type the first member has the same address as the object, so a pointer to
// such a record can also be read as a pointer to its finfo. Putting a field before finfo, or
// adding a virtual function, stops the build here.
static_assert(std::is_standard_layout<prot>::value && offsetof(prot, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<ppipd>::value && offsetof(ppipd, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<prswp>::value && offsetof(prswp, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<ppipe>::value && offsetof(ppipe, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<plswp>::value && offsetof(plswp, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pprmd>::value && offsetof(pprmd, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pclos>::value && offsetof(pclos, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pofst>::value && offsetof(pofst, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pproj>::value && offsetof(pproj, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<phole>::value && offsetof(phole, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pgrve>::value && offsetof(pgrve, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<ppock>::value && offsetof(ppock, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pboss>::value && offsetof(pboss, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<ppad>::value && offsetof(ppad, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<puser>::value && offsetof(puser, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pfill>::value && offsetof(pfill, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pdrft>::value && offsetof(pdrft, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pshll>::value && offsetof(pshll, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pswgd>::value && offsetof(pswgd, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pinst>::value && offsetof(pinst, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<ptransf>::value && offsetof(ptransf, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pvfll>::value && offsetof(pvfll, finfo) == 0, "finfo first");
static_assert(std::is_standard_layout<pthck>::value && offsetof(pthck, finfo) == 0, "finfo first");

// An id that names a face is walked as a face, anything else is taken alone.
void walk_face_or_alone(id_walk& w, int32_t id) {
    if (type_of(w, id) == GCO_FACE)
        walk_face(w, id);
    else
        take(w, id);
}

// psol_id must already be known to be a psol. Its own id is not taken here; the callers take it
// first.
void walk_psol_references(id_walk& w, int32_t psol_id) {
    const psol* object = object_of<psol>(w, psol_id);
    // The feature info is walked before the subtype is looked at, so its edges and faces are
    // recorded even for subtypes that have no case below.
    walk_feature_info(w, psol_feature_info(object));
    const int subtype = object->subtype;
    // The subtype decides which member of prim may be read: these two subtypes read it as an id,
    // the ones after them as a record pointer. Both id cases must therefore return before
    // prim.record is touched.
    if (subtype == PSOL_BREP) {
        walk_brep_with_members(w, object->prim.id);
        return;
    }
    if (subtype == PSOL_FSOL) {
        take(w, object->prim.id);
        return;
    }
    void* record = object->prim.record;
    if (!record) return;
    switch (subtype) {
        case PSOL_ROTATIONAL_SWEEP: walk_contour(w, static_cast<const prswp*>(record)->contour); break;
        case PSOL_LINEAR_SWEEP: walk_contour(w, static_cast<const plswp*>(record)->contour); break;
        case PSOL_PIPE: {
            auto pipe = static_cast<const ppipe*>(record);
            walk_ids(w, pipe->curve_count, pipe->curves);
            break;
        }
        case PSOL_PYRAMID: {
            auto pyramid = static_cast<const pprmd*>(record);
            walk_ids(w, pyramid->curve_count, pyramid->curves);
            break;
        }
        case PSOL_CLOSED_SURFACE: walk_face_or_alone(w, static_cast<const pclos*>(record)->entity); break;
        case PSOL_OFFSET: walk_face_or_alone(w, static_cast<const pofst*>(record)->entity); break;
        case PSOL_PROJECTION: walk_face_or_alone(w, static_cast<const pproj*>(record)->entity); break;
        case PSOL_GUIDED_SWEEP: {
            auto sweep = static_cast<const pswgd*>(record);
            walk_contour(w, sweep->contour);
            walk_ids(w, sweep->curve_count, sweep->curves);
            // A guide of 0 or less means there is none. Without the test, a negative value would
            // lower the range.
            if (sweep->guide1 > 0) take(w, sweep->guide1);
            if (sweep->guide2 > 0) take(w, sweep->guide2);
            break;
        }
        default:
            break;
    }
}

// Walks the operands of each operation row and then the refs list. An operand that is itself a
// csol is only taken, not entered, so this function does not recurse and csols that name each
// other cannot loop.
void walk_csol_references(id_walk& w, int32_t csol_id) {
    const csol* object = object_of<csol>(w, csol_id);
    if (positive_count(w, object->nops) && object->ops) {
        for (int32_t row = 0; row < object->nops; ++row) {
            // Only elements 1 and 2 of a row are read as operands.
            for (int k = 1; k <= 2; ++k) {
                const int32_t operand = object->ops[row][k];
                if (operand < 1) continue;   // names no entity
                const int type = type_of(w, operand);
                if (type == GCO_PSOL) {
                    // The psol's id has to be taken here because walk_psol_references leaves it
                    // out; in the next branch walk_brep_with_members records the solid's id
                    // itself.
                    take(w, operand);
                    walk_psol_references(w, operand);
                } else if (type == GCO_BREP || type == GCO_OPEN_SOLID) {
                    walk_brep_with_members(w, operand);
                } else {
                    take(w, operand);
                }
            }
        }
    }
    if (object->refs) walk_ids(w, object->nrefs, object->refs);
}

// Follows the graphics, the linked dimension and the view links. The first two also set flags in
// mark mode; the view links do not.
void walk_dimension2_references(id_walk& w, int32_t id) {
    const dimension2* object = object_of<dimension2>(w, id);
    if (positive_count(w, object->ngraphics) && object->graphics) {
        for (int32_t g = 0; g < object->ngraphics; ++g) {
            const dim2_graphic* graphic = object->graphics[g];
            if (!graphic) continue;
            // sub_type tells which member of dim_graphics holds the id, so only that member is
            // read. Graphics of other sub types add no reference.
            switch (graphic->sub_type) {
                case 2: take(w, graphic->dim_graphics.dim_conic); break;
                case 3: take(w, graphic->dim_graphics.dim_pcurve); break;
                case 4: take(w, graphic->dim_graphics.dim_fsol); break;
                default: break;
            }
        }
    }
    int32_t linked = 0;
    if (first_int_attribute(w, id, ATTR_KEY_LINKED_DIMENSION, &linked)) take_link(w, linked);
    // View links widen the range only.
    const gco_attribute_list* list = w.slots[id].attributes;
    if (list && list->attributes) {
        for (int i = 0; i < list->num_attributes; ++i) {
            const gco_attribute& row = list->attributes[i];
            // Unlike the linked dimension, each row with this key counts, and each of its values.
            if (row.key != ATTR_KEY_VIEW_LINK || row.value_type != 'i' || !row.values) continue;
            for (int v = 0; v < row.num_values; ++v) take_range_only(w, row.values[v].i);
        }
    }
}

// range_only is true when the constraint is reached through a sketch and false when it is itself a
// member of a detail or group. In mark mode the first case sets no flags, so a sketch does not
// claim the geometry its constraints refer to.
void walk_constraint_references(id_walk& w, const gco_constraint* object, bool range_only) {
    if (!positive_count(w, object->ngeometry) || !object->geometry) return;
    for (int32_t g = 0; g < object->ngeometry; ++g) {
        const constraint_geometry* geometry = object->geometry[g];
        if (!geometry) continue;
        if (range_only)
            take_range_only(w, geometry->entity_id);
        else
            take(w, geometry->entity_id);
    }
}

void walk_sketch_references(id_walk& w, int32_t id) {
    const gco_sketch* object = object_of<gco_sketch>(w, id);
    if (positive_count(w, object->n_id_list_1)) walk_ids(w, object->n_id_list_1, object->id_list_1);
    if (positive_count(w, object->n_id_list_2)) walk_ids(w, object->n_id_list_2, object->id_list_2);
    if (positive_count(w, object->n_id_list_3)) walk_ids(w, object->n_id_list_3, object->id_list_3);
    if (positive_count(w, object->n_id_pairs) && object->id_pairs_first && object->id_pairs_second) {
        for (int32_t p = 0; p < object->n_id_pairs; ++p) {
            const int32_t first = object->id_pairs_first[p];
            take(w, first);
            // For a pair whose first id is a dimension2, only the entities its datums name are
            // added here. Its graphics and links are not walked, as they would be if the dimension
            // were a member.
            if (type_of(w, first) == GCO_DIMENSION2) {
                const dimension2* dimension = object_of<dimension2>(w, first);
                if (positive_count(w, dimension->ndatum) && dimension->datum) {
                    for (int32_t d = 0; d < dimension->ndatum; ++d)
                        if (dimension->datum[d]) take_link(w, dimension->datum[d]->he_id);
                }
            }
            take(w, object->id_pairs_second[p]);
        }
    }
    // The geometry of the constraints in id_list_3 widens the range only.
    if (object->n_id_list_3 > 0 && object->id_list_3) {
        for (int32_t i = 0; i < object->n_id_list_3; ++i) {
            const int32_t constraint_id = object->id_list_3[i];
            // The constraint's own id was already taken with id_list_3 above; this pass adds only
            // the geometry it points to.
            if (type_of(w, constraint_id) == GCO_CONSTRAINT)
                walk_constraint_references(w, object_of<gco_constraint>(w, constraint_id), true);
        }
    }
}

// References of a detail member by its type (not its own id, not groups).
void walk_member_references(id_walk& w, int32_t id) {
    // type_of gives -1 for a slot without object, which lands in the default case, so the casts in
    // the other cases are made only for objects of the matching type.
    switch (type_of(w, id)) {
        case GCO_BREP:
        case GCO_OPEN_SOLID: walk_brep_with_members(w, id); break;
        case GCO_FACE: walk_face(w, id); break;
        case GCO_PSOL: walk_psol_references(w, id); break;
        case GCO_CSOL: walk_csol_references(w, id); break;
        case GCO_DIMENSION2: walk_dimension2_references(w, id); break;
        case GCO_CONSTRAINT: walk_constraint_references(w, object_of<gco_constraint>(w, id), false); break;
        case GCO_SKETCH: walk_sketch_references(w, id); break;
        case GCO_COMP_CRV: {
            const gco_comp_crv* curve = object_of<gco_comp_crv>(w, id);
            if (positive_count(w, curve->ncurves)) walk_ids(w, curve->ncurves, curve->curve_ids);
            break;
        }
        // Other types have no references followed here. That includes a detail met as a member:
        // its id is taken, but its members are not walked.
        default: break;
    }
}

// ================================================================= details

bool is_detail_or_group(const id_walk& w, int32_t id) {
    const int type = type_of(w, id);
    return type == GCO_DETAIL || type == GCO_GROUP;
}

// Walks the members of detail (or group) detail_id, and of every member
// group, depth first without recursion. A group met again while it is on the
// current path is a cycle (reported, not walked again); one met again after
// it was finished is not walked twice.
void walk_detail_members(id_walk& w, int32_t detail_id) {
    // A start of another type walks nothing and is no failure: a range walk then returns just the
    // start id, with result 0.
    if (!is_detail_or_group(w, detail_id)) return;
    enum : uint8_t { unseen = 0, on_path = 1, finished = 2 };
    // One byte per slot, indexed by id. The type test above has proved detail_id to be in the
    // block, so num_ents is at least 1 and the conversion to size_t is sound.
    std::vector<uint8_t> state(static_cast<size_t>(w.num_ents), unseen);
    struct frame {
        int32_t id;      // detail or group being walked
        int32_t next;    // index of its next member
    };
    std::vector<frame> path;
    state[detail_id] = on_path;
    path.push_back({detail_id, 0});
    while (!path.empty()) {
        // A copy, not a reference: the push_back further down may move the vector's storage.
        const frame top = path.back();
        const detail* object = object_of<detail>(w, top.id);
        if (top.next == 0 && object->num_ents < 0) fail(w, "holds a negative count:", object->num_ents);
        if (!object->members || top.next >= object->num_ents) {
            state[top.id] = finished;
            path.pop_back();
            continue;
        }
        // The index is advanced before the member is handled, so the walk resumes at the following
        // member after a nested group has been finished.
        path.back().next++;
        const int32_t member = object->members[top.next];
        // Taken for each occurrence, before the cycle test, so even a group that is not walked
        // again is recorded.
        take(w, member);
        if (!in_block(w, member) || !w.slots[member].header) continue;
        if (type_of(w, member) == GCO_GROUP) {
            if (state[member] == on_path) {
                fail(w, "has a group that contains itself:", member);
            } else if (state[member] == unseen) {
                state[member] = on_path;
                path.push_back({member, 0});
            }
        } else {
            walk_member_references(w, member);
        }
        // The material of a group member is taken too, but not that of the detail or group where
        // the walk started, because only members reach this point.
        int32_t material = 0;
        if (first_int_attribute(w, member, ATTR_KEY_MATERIAL_LINK, &material)) take_link(w, material);
    }
}

bool start_in_block(id_walk& w, int id) {
    // With 10 slots, ids 0 to 9 pass and 10 is refused. Setting failed is what makes the range and
    // marking functions return -1.
    if (w.slots && id >= 0 && id < w.num_ents) return true;
    log_error("ERROR : Id %d is not an entity of the block (0 to %d)\n", id, static_cast<int>(w.num_ents) - 1);
    w.failed = true;
    return false;
}

// Result: -1 for bad data, else the number of solids whose own range went below 0, else 1 if
// another reference went below 0, else 0. lo and hi are written in each case; for a start outside
// the block both hold the start id.
int detail_range(gco_data* slots, int num_ents, int detail_id, int32_t* lo, int32_t* hi) {
    id_walk w = make_walk(slots, num_ents, walk_mode::range, detail_id);
    if (start_in_block(w, detail_id)) walk_detail_members(w, detail_id);
    *lo = w.lo;
    *hi = w.hi;
    if (w.failed) return -1;
    if (w.negative_solids > 0) return w.negative_solids;
    return w.lo < 0 ? 1 : 0;
}

}  // namespace

// ============================================================ range walks

void update_id_range(int32_t id, int32_t* lo, int32_t* hi) {
    // The else branch relies on lo <= hi: an id below lo cannot also be above hi. Begin with both
    // set to the same id; from 50 to 50, the ids 12 and 80 give 12 to 80.
    if (id < *lo)
        *lo = id;
    else if (id > *hi)
        *hi = id;
}

// The range covers the solid's own id, its faces and what they refer to. A solid that refers to a
// negative id gives 1, bad data gives -1.
int get_brep_solid_id_range(gco_data* slots, int num_ents, int solid_id, int32_t* lo, int32_t* hi) {
    id_walk w = make_walk(slots, num_ents, walk_mode::range, solid_id);
    if (start_in_block(w, solid_id)) walk_brep_faces(w, solid_id);
    *lo = w.lo;
    *hi = w.hi;
    if (w.failed) return -1;
    return w.lo < 0 ? 1 : 0;
}

// A negative lo does not change the result here, unlike for solids and details; a caller that
// cares has to look at *lo.
int get_face_id_range(gco_data* slots, int num_ents, int face_id, int32_t* lo, int32_t* hi) {
    id_walk w = make_walk(slots, num_ents, walk_mode::range, face_id);
    if (start_in_block(w, face_id)) walk_face(w, face_id);
    *lo = w.lo;
    *hi = w.hi;
    return w.failed ? -1 : 0;
}

int get_detail_id_range(gco_data* slots, int num_ents, int detail_id, int32_t* lo, int32_t* hi) {
    return detail_range(slots, num_ents, detail_id, lo, hi);
}

int get_group_id_range(gco_data* slots, int num_ents, int group_id, int32_t* lo, int32_t* hi) {
    return detail_range(slots, num_ents, group_id, lo, hi);
}

// ========================================================== marking walks

namespace {
id_walk make_mark_walk(gco_data* slots, int num_ents, int32_t start, int32_t base, int32_t* flags, int32_t nflags) {
    id_walk w = make_walk(slots, num_ents, walk_mode::mark, start);
    w.base = base;
    w.flags = flags;
    // Without a flag array the length becomes 0, so take writes nothing and the walk only checks
    // the data.
    w.nflags = flags ? nflags : 0;
    return w;
}
}  // namespace

// Flags are only ever set to 1, not cleared, so several calls can collect into one array. The
// solid's own id is not flagged by this walk, only its faces and their references.
int mark_brep_solid_members(gco_data* slots, int num_ents, int solid_id, int32_t base, int32_t* flags,
                            int32_t nflags) {
    id_walk w = make_mark_walk(slots, num_ents, solid_id, base, flags, nflags);
    if (start_in_block(w, solid_id)) walk_brep_faces(w, solid_id);
    return w.failed ? -1 : 0;
}

// Unlike the solid version this flags the starting id as well, since walk_face takes the face
// first.
int mark_face_members(gco_data* slots, int num_ents, int face_id, int32_t base, int32_t* flags, int32_t nflags) {
    id_walk w = make_mark_walk(slots, num_ents, face_id, base, flags, nflags);
    if (start_in_block(w, face_id)) walk_face(w, face_id);
    return w.failed ? -1 : 0;
}

int mark_feature_info_members(gco_data* slots, int num_ents, const feature_info* info, int32_t base,
                              int32_t* flags, int32_t nflags) {
    id_walk w = make_mark_walk(slots, num_ents, -1, base, flags, nflags);
    // There is no starting entity for start_in_block to test, so the slot array is checked here. A
    // null info is no error: it marks nothing and returns 0.
    if (!slots) return -1;
    walk_feature_info(w, info);
    return w.failed ? -1 : 0;
}

// Flags the members and their references. The detail's own id is flagged only if one of these
// names it.
int mark_detail_members(gco_data* slots, int num_ents, int detail_id, int32_t base, int32_t* flags,
                        int32_t nflags) {
    id_walk w = make_mark_walk(slots, num_ents, detail_id, base, flags, nflags);
    if (start_in_block(w, detail_id)) walk_detail_members(w, detail_id);
    return w.failed ? -1 : 0;
}

// ============================================================ usage marks

int set_group_usage_flag(gco_data* slots, int num_ents, int group_id, char usage) {
    auto is_group = [&](int32_t id) {
        return slots && id >= 0 && id < num_ents && slots[id].header && slots[id].entity &&
               slots[id].header->entity_type == GCO_GROUP;
    };
    if (!is_group(group_id) || (usage != 'n' && usage != 'g')) return -1;
    // Only the presence of the variable counts, not its value. When it is set, the headers of
    // B-rep and open solids keep the usage they had.
    const bool keep_solids = std::getenv("KW_TGROUP_OFF") != nullptr;

    enum : uint8_t { unseen = 0, on_path = 1, finished = 2 };
    std::vector<uint8_t> state(static_cast<size_t>(num_ents), unseen);
    struct frame {
        int32_t id;     // group being walked
        int32_t next;   // index of its next member
    };
    std::vector<frame> path;
    int result = 0;
    bool reported = false;
    // Only the first problem is logged, but each one lowers the result.
    auto report = [&](const char* what, int32_t value) {
        if (!reported)
            log_error("ERROR : Group %d: %s %d\n", group_id, what, static_cast<int>(value));
        reported = true;
        --result;
    };
    state[group_id] = on_path;
    path.push_back({group_id, 0});
    while (!path.empty()) {
        const frame top = path.back();
        const detail* group = static_cast<const detail*>(slots[top.id].entity);
        // A negative count ends the group at once, as index 0 is already past it.
        if (!group->members || top.next >= group->num_ents) {
            state[top.id] = finished;
            path.pop_back();
            continue;
        }
        path.back().next++;
        const int32_t member = group->members[top.next];
        if (member < 0 || member >= num_ents) {
            report("has a member outside the block:", member);
            continue;
        }
        entity_header* header = slots[member].header;
        if (!header) continue;
        const int type = header->entity_type;
        if (type == GCO_GROUP) {
            // The header says group, but the loop above dereferences the object of each group on
            // the path, so one without an object must not be pushed.
            if (!is_group(member)) {
                --result;   // a group without its object
            } else if (state[member] == on_path) {
                report("has a group that contains itself:", member);
            } else if (state[member] == unseen) {
                state[member] = on_path;
                path.push_back({member, 0});
            }
            // Group headers themselves are left unchanged, the starting group's included; only
            // their members get the new usage.
            continue;
        }
        // Topology inside a group keeps its own usage.
        if (type == GCO_FACE || type == GCO_EDGE || type == GCO_VERTEX) continue;
        if ((type == GCO_BREP || type == GCO_OPEN_SOLID) && keep_solids) continue;
        header->usage = usage;
    }
    return result;
}

// ============================================================= statistics

void init_entity_statistics(entity_statistics* record) {
    if (!record) return;
    *record = entity_statistics{};
}

// Adds one entity to the record. Only the slot and its header are required; types without a case
// leave the record unchanged and still return 0.
int count_entity_statistics(gco_data* slots, int num_ents, int id, entity_statistics* record) {
    if (!slots || !record || id < 0 || id >= num_ents || !slots[id].header) {
        log_error("ERROR : Id %d is not an entity of the block (0 to %d)\n", id, num_ents - 1);
        return -1;
    }
    const gco_data& slot = slots[id];
    entity_statistics& r = *record;
    switch (slot.header->entity_type) {
        case GCO_POINT: ++r.points; break;
        case GCO_CONIC: {
            auto conic = static_cast<const gco_conic*>(slot.entity);
            // An arc raises arcs and curves, any other conic raises conics and curves. One without
            // its object counts as a conic.
            if (conic && conic->type == 'a')
                ++r.arcs;
            else
                ++r.conics;
            ++r.curves;
            break;
        }
        case GCO_STRING: {
            auto string = static_cast<const gco_string*>(slot.entity);
            // A string counts as a line only when it is one section with exactly two points.
            // Neither lines nor strings are added to curves.
            if (string && string->num_sections == 1 && string->sections && string->sections[0].num_points == 2)
                ++r.lines;
            else
                ++r.strings;
            break;
        }
        case GCO_TEXT: ++r.texts; break;
        case GCO_PCURVE: ++r.curves; break;
        case GCO_PSURFACE: ++r.psurfaces; break;
        case GCO_TCYLINDER: ++r.tcylinders; break;
        case GCO_SREVOLUTION: ++r.srevolutions; break;
        case GCO_RSURFACE: ++r.rsurfaces; break;
        case GCO_DIMENSION: ++r.dimensions; break;
        case GCO_DRAWING: ++r.drawings; break;
        case GCO_VIEW: ++r.views; break;
        case GCO_ESPACE: ++r.espaces; break;
        case GCO_PLANE: ++r.planes; break;
        case GCO_VERTEX: ++r.vertices; break;
        case GCO_EDGE: ++r.edges; break;
        case GCO_FACE: ++r.faces; break;
        case GCO_BREP: ++r.bsolids; break;
        case GCO_OPEN_SOLID: ++r.open_solids; break;
        case GCO_FSOL: ++r.fsols; break;
        case GCO_PSOL: ++r.psols; break;
        case GCO_CSOL: ++r.csols; break;
        case GCO_CYLINDER: ++r.cylinders; break;
        case GCO_CONE: ++r.cones; break;
        case GCO_SPHERE: ++r.spheres; break;
        case GCO_TORUS: ++r.tori; break;
        case GCO_DITTO:
            ++r.dittos;
            // Inserted at the front, so the list runs backwards: counting ditto 5 and then 9
            // leaves 9, 5.
            r.ditto_ids.insert(r.ditto_ids.begin(), id);
            break;
        case GCO_DIMENSION2: {
            // Counted under annotations and again under one of the kinds below, so the totals
            // overlap: dim_type 16 raises annotations and dimensions, 9 raises annotations and
            // texts. Without an object only annotations grows.
            ++r.annotations;
            auto dimension = static_cast<const dimension2*>(slot.entity);
            if (!dimension) break;
            const int kind = dimension->dim_type;
            if ((kind >= 0 && kind <= 8) || kind == 16)
                ++r.dimensions;
            else if (kind == 9 || kind == 10)
                ++r.texts;
            else
                ++r.other_annotations;
            break;
        }
        case GCO_XHATCH: ++r.annotations; break;
        default: break;
    }
    return 0;
}

// Counts the direct members only. Nested groups are not entered, and a member listed twice is
// counted twice.
int count_detail_statistics(gco_data* slots, int num_ents, int detail_id, entity_statistics* record) {
    // The walk is used just for its start and type checks; no range is collected.
    id_walk w = make_walk(slots, num_ents, walk_mode::range, detail_id);
    if (!record || !start_in_block(w, detail_id)) return -1;
    if (!is_detail_or_group(w, detail_id)) {
        log_error("ERROR : Entity %d is not a detail\n", detail_id);
        return -1;
    }
    const detail* object = object_of<detail>(w, detail_id);
    int result = 0;
    if (!object->members) return 0;
    for (int32_t i = 0; i < object->num_ents; ++i) {
        // A bad member turns the result into -1, but the remaining members are still counted.
        if (count_entity_statistics(slots, num_ents, object->members[i], record) != 0) result = -1;
    }
    return result;
}

// Counts an edge, its curve and, if vertex_switch is above 0, its vertices. Pass the same lists
// for the edges of several faces so that a shared edge or vertex is counted once. Returns 0 when
// counted, 1 when already in the list, -1 for bad input.
int count_edge_statistics(gco_data* slots, int num_ents, int edge_id, edge_statistics* record,
                          Generic_Int_List* counted_edges, Generic_Int_List* counted_vertices, int vertex_switch) {
    id_walk w = make_walk(slots, num_ents, walk_mode::range, edge_id);
    if (!record || !counted_edges || (vertex_switch > 0 && !counted_vertices) || !start_in_block(w, edge_id))
        return -1;
    if (type_of(w, edge_id) != GCO_EDGE) {
        log_error("ERROR : Entity %d is not an edge\n", edge_id);
        return -1;
    }
    if (counted_edges->contains(edge_id)) return 1;
    // Appended only after the checks have passed, so a refused id leaves both the list and the
    // record as they were.
    counted_edges->append(edge_id);
    ++record->edges;
    const gco_edge* edge = object_of<gco_edge>(w, edge_id);
    switch (type_of(w, edge->curvid)) {
        case GCO_CONIC:
            if (object_of<gco_conic>(w, edge->curvid)->type == 'a')
                ++record->arcs;
            else
                ++record->conics;
            break;
        case GCO_STRING:
            // Adds the number of sections, not 1: a string with 3 sections raises the total by 3.
            record->string_sections += object_of<gco_string>(w, edge->curvid)->num_sections;
            break;
        default:
            // Also reached when curvid names no usable entity, since type_of then gives -1.
            ++record->other_curves;
            break;
    }
    if (vertex_switch > 0) {
        for (int32_t vertex : edge->vertid) {
            // The list is looked up for each end in turn, so a closed edge with the same vertex at
            // both ends adds one vertex.
            if (counted_vertices->contains(vertex)) continue;
            counted_vertices->append(vertex);
            ++record->vertices;
        }
    }
    return 0;
}

// ============================================================ facet points

int get_face_facet_points(gco_data* slots, int num_ents, int face_id, int* count, std::vector<double>* points) {
    // Cleared before anything is checked, so after a -1 the caller sees 0 points and not those of
    // an earlier call.
    if (count) *count = 0;
    if (points) points->clear();
    const gco_attribute_list* list =
        (slots && face_id >= 0 && face_id < num_ents) ? slots[face_id].attributes : nullptr;
    int found = 0;
    if (list && list->attributes) {
        for (int i = 0; i < list->num_attributes; ++i) {
            const gco_attribute& row = list->attributes[i];
            // A row needs at least three values to give a point; values beyond the third are
            // ignored.
            if (row.key != ATTR_KEY_FACET_POINT || row.value_type != 'd' || row.num_values < 3 || !row.values)
                continue;
            ++found;
            if (points) {
                points->push_back(row.values[0].d);
                points->push_back(row.values[1].d);
                points->push_back(row.values[2].d);
            }
        }
    }
    if (found == 0) {
        log_debug("FACET : Found NO points on face %d \n", face_id);
        return -1;
    }
    log_debug("FACET : Found %d points on face %d \n", found, face_id);
    if (count) *count = found;
    return 0;
}

// Compares each pair once, so the time grows with the square of count. Points are x, y, z triples,
// and the result is 0 even if no pair was found.
int min_facet_point_distance(int count, const double* points, double* distance, int32_t pair[2]) {
    const bool timed = run_options.debug != 0;
    if (timed) {
        log_info("INFO : Face pts (%d) Start time :", count);
        print_local_time();
    }
    // Also the upper limit: only pairs closer than this are found. With fewer than two points, or
    // none that close, distance is 1000000.0 and the pair is -1, -1.
    double best = 1000000.0;
    int32_t first = -1;
    int32_t second = -1;
    if (points && count > 1) {
        for (int i = 0; i < count; ++i) {
            // The index is widened to 64 bits before it is used, since three times a large int
            // could overflow.
            const double* p = points + 3 * static_cast<int64_t>(i);
            for (int j = i + 1; j < count; ++j) {
                const double* q = points + 3 * static_cast<int64_t>(j);
                const double dx = q[0] - p[0];
                const double dy = q[1] - p[1];
                const double dz = q[2] - p[2];
                // A pair already farther apart along one axis cannot be closer.
                if (!(std::fabs(dx) < best) || !(std::fabs(dy) < best) || !(std::fabs(dz) < best)) continue;
                const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
                // Strictly less, so among equally close pairs the first one found is kept. Once
                // two points coincide, best is 0 and no later pair can pass.
                if (length < best) {
                    best = length;
                    first = i;
                    second = j;
                }
            }
        }
    }
    if (distance) *distance = best;
    if (pair) {
        pair[0] = first;
        pair[1] = second;
    }
    if (timed) {
        log_info(" (Min dist = %f) End :", best);
        print_local_time();
        log_info("\n");
    }
    return 0;
}

void print_local_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The _r variants write into the caller's buffers rather than shared static storage. If either
    // conversion fails, nothing is printed.
    if (!localtime_r(&now, &local)) return;
    char text[64];
    if (!asctime_r(&local, text)) return;
    // The text from asctime_r already ends with a line break, so none is added here.
    log_info("  %s", text);
}
