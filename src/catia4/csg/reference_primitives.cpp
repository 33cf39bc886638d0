// Volume, polyhedral, planar-face, import and macro primitives (see
// reference_primitives.h).
#include "catia4/csg/reference_primitives.h"

#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/face_entities.h"
#include "catia4/brep/standalone_face_reader.h"
#include "catia4/brep/volume_reader.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/local_solids.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "catia4/read/workspace_dittos.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/entity_transforms.h"
#include "transform/surface_transforms.h"
#include "transform/transform_record.h"
#include "geometry/psurface_edit.h"

namespace {

// Reads primitives that point to another model element into entities appended at the block's slot
// counter. Polyhedral and planar-face primitives share one path steered by a ReferenceKind: find
// the element, ask for its type, read it as a face or as one plane or surface, then place it. An
// import primitive is resolved to a volume and handed to read_prim_volume, which wraps the solid
// in a psol. A macro is read as a ditto, and its csols may then be joined by unions. The longer
// readers set *status to -1 before the work and to 0 as their last step, so an early return
// reports failure.
constexpr int32_t kPlaneType = 4;
constexpr int32_t kFaceType = 6;
constexpr int32_t kVolumeType = 7;
constexpr int32_t kPolyhedralFaceFailure = -15;
constexpr int32_t kElementBufferCells = 500;

bool feature_debug_on() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

// Whether id names a live slot of the block below the slot counter.
bool live_slot(const gco_block* block, int32_t num_ents, int32_t id) {
    // The range tests come before the slot is touched, so an id of -1 from a missed map lookup is
    // refused without indexing. Both upper bounds are tested because the counter is passed apart
    // from the block's own capacity.
    return block && block->gco_data && id >= 0 && id < num_ents && id < block->max_ents && block->gco_data[id].header &&
           block->gco_data[id].entity;
}

// Places B-rep (or open) solid solid_id by the parent, then the primitive
// transform; false when a transform fails.
bool place_brep(gco_block* block, int32_t num_ents, int32_t solid_id, const double primitive_transform[12],
                const double parent_transform[12]) {
    // The order of this list is the order of placement, and transforms do not commute. With a
    // parent that shifts by (10,0,0) and a primitive that turns 90 degrees about z, the origin
    // goes to (10,0,0) and then to (0,10,0); the other way round it would end at (10,0,0).
    for (const double* m : {parent_transform, primitive_transform}) {
        const gco_transform t = transform_from_values(m);
        // A failure on the second pass leaves the solid placed by the parent alone, so after false
        // the solid must not be used.
        if (transform_brep_solid(block->gco_data, num_ents, 0, &t, solid_id) == -1) return false;
    }
    return true;
}

// Whether the primitive transform mirrors (negative determinant of its matrix).
bool mirrors(const double primitive_transform[12]) {
    // A reflection such as diag(1,1,-1) has determinant -1 and counts as mirroring; a rotation has
    // +1 and does not. A determinant of 0 also counts as not mirroring.
    const gco_transform t = transform_from_values(primitive_transform);
    double d = 0.0;
    matrix_determinant(&t, &d);
    return d < 0.0;
}

// Reverses the first face of the open solid in slot id; false when it has none.
bool reverse_first_face(gco_block* block, int32_t num_ents, int32_t id) {
    const auto* solid = static_cast<const gco_brep*>(block->gco_data[id].entity);
    // faceid[0] is the first face of the first shell. The tests on the shell count and on
    // nfaces[0] make sure there is such an entry before it is read.
    if (!solid || solid->nshells < 1 || !solid->nfaces || solid->nfaces[0] < 1 || !solid->faceid) return false;
    const int32_t face = solid->faceid[0];
    // The slot's type is tested before the cast below, because the entity pointer itself carries
    // no type.
    if (slot_entity_type(block->gco_data, face) != GCO_FACE || face >= num_ents) return false;
    return reverse_face(static_cast<gco_face*>(block->gco_data[face].entity)) == 0;
}

// The element named by link 10 of the Index record of the Data record that
// holds the primitive's sub-record 14; status 0, or 1991, 1992 (also for a
// missing link 10), 1999 as the block lookup gives them.
int32_t find_referenced_element(int32_t primitive, int32_t* status) {
    PrimitiveBlock block;
    *status = find_primitive_block(primitive, &block);
    if (*status != 0) return 0;
    // A successful block lookup does not yet mean that link 10 is there. A result of 0 or less
    // becomes 1992, so status 0 goes with a positive element number.
    const int32_t element = primitive_block_link_entity(block, 10);
    if (element <= 0) *status = 1992;
    return element > 0 ? element : 0;
}

// What differs between the polyhedral and the planar-face reader.
struct ReferenceKind {
    // Also selects how the element is looked up (read_close_data when true, link 10 when false)
    // and whether a psurface is accepted beside a plane.
    bool polyhedral;
    // This text and info_error are passed to the log as the format itself, so they must hold
    // exactly one %d. face_error is printed through "%s" and takes no argument.
    const char* reference_error;  // "%d": the solid
    const char* info_error;       // "%d": the information's result
    const char* face_error;
    // Used only when the face read fails or gives no open solid. A later failure to place or
    // reverse the face keeps the -1 set by read_reference_primitive.
    int32_t face_status;  // status of a face that cannot be read
};

const ReferenceKind kPolyhedral{true, "Error: reading split surface data - solid %d\n",
                                "Split surface processing read error %d\n",
                                " Error - polyhedral face - read face failure\n", kPolyhedralFaceFailure};
const ReferenceKind kPlanarFace{false, "Error: reading plane approximation data - solid %d\n",
                                "Plane approximation processing read error %d\n",
                                "Error - planar face approximation - read face failure\n", -1};

// The referenced face as a one-face open solid at the first new slot, placed
// and, under a mirroring primitive transform, its face reversed.
void read_reference_face(const ReferenceKind& kind, int32_t model, int32_t element, int32_t size, int32_t layer,
                         const double primitive_transform[12], const double parent_transform[12], ReadIdMap gco_ids,
                         gco_block* block, int32_t* num_ents, int32_t* gco_id, int32_t* status) {
    // The face read moves the counter, so the first new slot is remembered beforehand; that is
    // where the open solid is expected.
    const int32_t first = *num_ents;
    FaceSlots slots{block, nullptr};
    if (process_face_gco(model, element, size, layer, gco_ids, slots, num_ents) != 0 ||
        slot_entity_type(block->gco_data, first) != GCO_OPEN_SOLID) {
        log_error("%s", kind.face_error);
        *status = kind.face_status;
        return;
    }
    if (!place_brep(block, *num_ents, first, primitive_transform, parent_transform)) {
        log_error("Error: placing face %d of a primitive\n", element);
        return;
    }
    // The reversal is done inside this condition and runs only for a mirroring transform. A mirror
    // swaps handedness, so the face's sense has to be turned with it.
    if (mirrors(primitive_transform) && !reverse_first_face(block, *num_ents, first)) {
        log_error("Error: reversing face %d of a mirrored primitive\n", element);
        return;
    }
    *gco_id = first;
    *status = 0;
}

// Places (and under a mirroring primitive transform reverses) the plane or
// psurface in the slot; false for any other entity or a failed transform.
bool place_element(const ReferenceKind& kind, gco_data& slot, const double primitive_transform[12],
                   const double parent_transform[12]) {
    const int type = slot.header->entity_type;
    const bool plane = type == GCO_PLANE;
    // An unsuitable entity is refused before a transform touches it, though it stays in the block,
    // already counted by the caller.
    if (!plane && !(kind.polyhedral && type == GCO_PSURFACE)) {
        log_error("Error: referenced element of GCO type %d cannot be placed as a primitive\n", type);
        return false;
    }
    for (const double* m : {parent_transform, primitive_transform}) {
        const gco_transform t = transform_from_values(m);
        const int r =
            plane ? with_holder<gco_plane>(slot.entity, [&](gco_plane** h) { return transform_plane(&t, h); })
                  : with_holder<gco_psurface>(slot.entity, [&](gco_psurface** h) { return transform_psurface(&t, h); });
        // The slot's pointer is tested as well as the result, because the next pass and the
        // reversal below work on the entity it holds.
        if (r == -1 || !slot.entity) {
            log_error("Error: placing element %d of a primitive\n", slot.he_id);
            return false;
        }
    }
    // For a psurface, reversing u alone is enough to turn the normal, since the normal is the
    // cross product of the u and v tangents and (-Su) x Sv = -(Su x Sv).
    if (mirrors(primitive_transform)) {
        if (plane)
            reverse_plane(static_cast<gco_plane*>(slot.entity));
        else
            reverse_psurface_u(static_cast<gco_psurface*>(slot.entity));
    }
    return true;
}

// The referenced plane or surface as one entity of usage 'n' at the slot
// counter, placed.
void read_reference_element(const ReferenceKind& kind, int32_t model, int32_t element, int32_t type, int32_t subtype,
                            int32_t size, int32_t layer, const double primitive_transform[12],
                            const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                            int32_t* gco_id, int32_t* status) {
    // *status is already -1 on entry, set by read_reference_primitive, so the early returns here
    // need not write it.
    std::vector<XmatCell> xmat;
    int32_t ier = 0;
    try {
        xmat.assign(static_cast<size_t>(kElementBufferCells), XmatCell{});
        ier = dr_cat_data_buffer(model, element, size, xmat);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into an ordinary read status, so it is logged with the
        // element number below and does not leave the reader as an exception.
        ier = KW_XMAT_NO_DATA;
    }
    if (ier != 0) {
        log_error("Error: reading data of element %d referenced by a primitive - ier %d\n", element, ier);
        return;
    }
    FaceSlots slots{block, nullptr};
    // The sum is formed in 64 bits so that a counter at the top of the int32_t range cannot
    // overflow. The slot reference is taken only after this call, from the array the block has by
    // then.
    if (*num_ents < 0 || !face_slot_room(slots, static_cast<int64_t>(*num_ents) + 1)) return;
    const int32_t id = *num_ents;
    gco_data& slot = block->gco_data[id];
    // An element size of 0 or less gives no length, so the buffer's own length is used: size 120
    // gives 120 cells, size 0 gives xmat.size().
    const int32_t cells = size > 0 ? size : static_cast<int32_t>(xmat.size());
    // A result of 0 alone is not enough: place_element reads the header and transforms the entity,
    // so both must be there.
    if (dr_cat_ent(model, element, xmat.data(), cells, type, subtype, layer, KW_USAGE_STANDALONE, &slot) != 0 ||
        !slot.header || !slot.entity) {
        report_entity_error(model, element, type);
        return;
    }
    // An element number outside the map is not recorded, but its entity is still made.
    if (in_id_map(gco_ids, element)) gco_ids[element] = id;
    slot.he_id = element;
    slot.tg_id = 0;
    // The slot is counted before placement, so an element that cannot be placed remains a counted
    // entity of the block while *gco_id is left unset.
    ++*num_ents;
    if (!place_element(kind, block->gco_data[id], primitive_transform, parent_transform)) return;
    *gco_id = id;
    *status = 0;
}

// Common body of the polyhedral and planar-face readers. *status first carries the result of the
// lookup, then that of entity_info, and is set to -1 before the type test, so the two branch
// readers write only 0 or the kind's face status.
void read_reference_primitive(const ReferenceKind& kind, int32_t model, int32_t solid, int32_t primitive,
                              const double primitive_transform[12], const double parent_transform[12],
                              ReadIdMap gco_ids, gco_block* block, int32_t* num_ents, int32_t* gco_id,
                              int32_t* status) {
    int32_t element = 0;
    if (kind.polyhedral) {
        int32_t u_count = 0, v_count = 0;
        read_close_data(&model, &solid, &primitive, &element, &u_count, &v_count, status);
    } else {
        // The reference without the volume reader's type check: the type is
        // this reader's to refuse (a surface or a volume) with its own message.
        element = find_referenced_element(primitive, status);
    }
    if (*status != 0) {
        log_error(kind.reference_error, solid);
        return;
    }
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
    const int info = entity_info(&model, &element, &type, &subtype, &size, &layer, &shown, &colour, &derived);
    if (info != 0) {
        log_error(kind.info_error, info);
        *status = info;
        return;
    }
    *status = -1;
    // A polyhedral primitive is not filtered by type here. An element it cannot use is refused in
    // place_element, after it has been read.
    if (!kind.polyhedral && type != kFaceType && type != kPlaneType) {
        log_error("Plane approximation processing type error\n");
        return;
    }
    if (!block || !num_ents) return;
    if (type == kFaceType) {
        read_reference_face(kind, model, element, size, layer, primitive_transform, parent_transform, gco_ids, block,
                            num_ents, gco_id, status);
    } else {
        read_reference_element(kind, model, element, type, subtype, size, layer, primitive_transform, parent_transform,
                               gco_ids, block, num_ents, gco_id, status);
    }
}

// The combined csol of the macro solids: n - 1 union rows, the first solid's
// layer, usage 'g'. Its id, or -1 when it cannot be made.
int32_t append_macro_union(const std::vector<int32_t>& solids, int32_t primitive, gco_block* block, int32_t* num_ents) {
    // At least two solids are required. With an empty list the unsigned subtraction would wrap to
    // a huge row count; the caller asks for a union only from two solids on.
    const size_t rows = solids.size() - 1;
    std::vector<int32_t> ops(3 * rows);
    std::vector<int32_t> state(rows, 1);
    for (size_t k = 0; k < rows; ++k) {
        ops[3 * k] = 1;
        // Solids 5, 8 and 11 give the rows (1, 5, 8) and (1, -1, 11): from the second row on, the
        // first operand is the negated number, counted from 1, of the row before.
        ops[3 * k + 1] = k == 0 ? solids[0] : -static_cast<int32_t>(k);
        ops[3 * k + 2] = solids[k + 1];
    }
    csol* combined =
        create_csol(2800, static_cast<int>(rows), reinterpret_cast<const int32_t(*)[3]>(ops.data()), state.data());
    if (!combined) return -1;
    const int32_t layer = block->gco_data[solids[0]].header->layer_number;
    const int32_t id = append_csg_entity(block, num_ents, GCO_CSOL, layer, KW_USAGE_MEMBER, primitive, combined);
    // The block did not take the csol when the append failed, so it is still owned here and must
    // be freed.
    if (id < 0) free_csol(&combined);
    return id;
}

}  // namespace

void read_volume_prim_data(int32_t model, int32_t /*solid*/, int32_t primitive, int32_t* volume, int32_t* status) {
    *volume = 0;
    const int32_t element = find_referenced_element(primitive, status);
    if (*status != 0) return;
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
    int32_t e = element;
    // A failed entity_info and a wrong type both end as 3032, unlike in read_reference_primitive,
    // which passes the information's result on.
    if (entity_info(&model, &e, &type, &subtype, &size, &layer, &shown, &colour, &derived) != 0 ||
        (type != kPlaneType && type != kFaceType && type != kVolumeType)) {
        *status = 3032;
        return;
    }
    *volume = element;
}

void read_prim_volume(int32_t model, int32_t solid, int32_t volume, const double primitive_transform[12],
                      const double parent_transform[12], int32_t mode, ReadIdMap gco_ids, gco_block* block,
                      int32_t* num_ents, int32_t* status) {
    *status = -1;
    if (!block || !num_ents || *num_ents < 0) return;
    FaceSlots slots{block, nullptr};
    if (RD_volume_CATIA(model, volume, gco_ids, 0, slots, num_ents) < 0) return;
    // Reading a volume can append many slots, so the solid is found by its entity number in the id
    // map and not from the counter. A missing entry gives -1, which live_slot refuses.
    const int32_t brep = in_id_map(gco_ids, volume) ? gco_ids[volume] : -1;
    const int type = slot_entity_type(block->gco_data, brep);
    if (!live_slot(block, *num_ents, brep) || (type != GCO_BREP && type != GCO_OPEN_SOLID)) {
        log_error("Error: volume %d of solid %d was not read into a B-rep solid\n", volume, solid);
        return;
    }
    entity_header* header = block->gco_data[brep].header;
    // The solid is only a member of the psol made below, which is the standalone entity.
    header->usage = KW_USAGE_MEMBER;
    const int32_t layer = header->layer_number;
    if (mode == 1 && !place_brep(block, *num_ents, brep, primitive_transform, parent_transform)) {
        log_error("Error: placing volume %d of solid %d\n", volume, solid);
        return;
    }
    psol* wrapper = create_psol(2600, PSOL_BREP);
    if (!wrapper) return;
    // The psol refers to the solid by slot id, so the solid has to stay in that slot.
    wrapper->prim.id = brep;
    // The psol must be the last entity appended: read_prim_import takes the counter minus one as
    // its id. If the append fails, the wrapper is still owned here and is freed.
    if (append_csg_entity(block, num_ents, GCO_PSOL, layer, KW_USAGE_STANDALONE, solid, wrapper) < 0) {
        free_psol(&wrapper);
        return;
    }
    *status = 0;
}

void read_prim_polyhedral(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                          const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                          int32_t* gco_id, int32_t* status) {
    read_reference_primitive(kPolyhedral, model, solid, primitive, primitive_transform, parent_transform, gco_ids,
                             block, num_ents, gco_id, status);
}

void read_prim_planar_face(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                           const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                           int32_t* gco_id, int32_t* status) {
    read_reference_primitive(kPlanarFace, model, solid, primitive, primitive_transform, parent_transform, gco_ids,
                             block, num_ents, gco_id, status);
}

void read_prim_import(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                      const double parent_transform[12], int32_t mode, ReadIdMap gco_ids, gco_block* block,
                      int32_t* num_ents, int32_t* gco_id, int32_t* status) {
    int32_t volume = 0;
    get_import_volume(&model, &primitive, &volume, status);
    if (*status != 0 || volume <= 0) {
        *status = -1;
        return;
    }
    int32_t highest = 0;
    const int32_t count = count_ents_catia(&model, &highest);
    if (feature_debug_on()) log_debug("<FEAT>: increasing gco_block by %d for primitive - solid %d\n", count, solid);
    // The entity count of the whole model serves as the allowance for the volume's entities. A
    // negative count asks for no growth, and the block is grown only when both pointers are
    // present.
    if (!block || !num_ents || grow_gco_block(block, count > 0 ? count : 0) != 0) {
        log_error("Error: no room for the volume imported by primitive %d - solid %d\n", primitive, solid);
        *status = -1;
        return;
    }
    // With the counter at 42 after a successful read, the psol is slot 41. *gco_id is stored
    // whatever the status, so it means something only with status 0.
    read_prim_volume(model, solid, volume, primitive_transform, parent_transform, mode, gco_ids, block, num_ents,
                     status);
    *gco_id = *num_ents - 1;
}

void read_prim_macro(int32_t model, int32_t primitive, int32_t solid, int32_t detail_context,
                     const int32_t* saved_masks, const double primitive_transform[12], ReadIdMap gco_ids,
                     gco_block* block, int32_t* num_ents, int32_t* gco_id, int32_t* status) {
    const bool debug = feature_debug_on();
    if (debug) log_debug("<FEAT> : macro start \n");
    *status = -1;
    if (!block || !num_ents || *num_ents < 0) return;
    const int32_t first = *num_ents;
    // The ditto reader appends at the block's own count.
    block->num_ents = *num_ents;
    const DrawingList no_drawings;
    int rc = 0;
    {
        // The workspace's CSG solids are read inside the read of this one.
        const LocalSolidStateKeeper keep_tables;
        // The inner scope ends the keeper's life right after this read, before the new slots are
        // searched for csols.
        rc = RD_ditto_CATIA(model, primitive, detail_context, saved_masks, primitive_transform, gco_ids, block,
                            no_drawings);
    }
    *num_ents = block->num_ents;
    const bool keep = run_options.offditto != 0;
    // Presets the answer for an exploded macro in which no csol is found. With the structure kept,
    // *gco_id is left as it came in until an entity has been made.
    if (!keep) *gco_id = -1;
    // The counter was copied back before this test, so entities made by a failed read remain
    // counted.
    if (rc != 0) {
        // A macro that cannot be read (or reads nothing) stands for nothing:
        // the failure is the primitive's.
        log_error("Error: reading macro primitive %d as a ditto - result %d - solid %d\n", primitive, rc, solid);
        *status = rc;
        return;
    }
    if (keep) {
        if (*num_ents > first) *gco_id = *num_ents - 1;
    } else {
        std::vector<int32_t> solids;
        // The union csol is appended only after this loop, so it is not gathered as one of its own
        // operands. A csol without a positive he_id is passed over and keeps its usage.
        for (int32_t id = first; id < *num_ents; ++id) {
            const gco_data& slot = block->gco_data[id];
            if (slot.he_id <= 0 || slot_entity_type(block->gco_data, id) != GCO_CSOL) continue;
            slot.header->usage = KW_USAGE_MEMBER;
            solids.push_back(id);
        }
        // A single solid stands for the macro without a union. With none, the reader still ends
        // with status 0 and *gco_id -1, so a caller has to look at both.
        if (!solids.empty()) *gco_id = solids[0];
        if (solids.size() >= 2) {
            const int32_t combined = append_macro_union(solids, primitive, block, num_ents);
            if (combined < 0) {
                log_error("Error: combining the solids of macro primitive %d - solid %d\n", primitive, solid);
                return;
            }
            *gco_id = combined;
        }
    }
    if (debug) log_debug("<FEAT> : macro complete \n");
    *status = 0;
}
