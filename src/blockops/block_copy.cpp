/*
 * Copies or moves the live entities of one block, together with the members of their solids,
 * behind the last entity of another. Both ways start with prepare_carry, which maps each source
 * slot to its new id, refuses unsupported types and makes room before any slot is filled. The
 * slots are then filled, ids inside the entities are rewritten through the map, datum ids follow
 * once all entities are done, and num_ents is raised after that. Copying duplicates headers,
 * relations, attributes and objects; moving hands the pointers over and clears them in the source.
 */
#include "blockops/block_copy.h"

#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "blockops/id_rewrite.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "gco/relations.h"
#include "gco/well_known_attributes.h"

namespace {

// A negative he_id makes a slot not live even when its pointers are set. Such a slot can still be
// carried when a live solid marks it as a member.
bool slot_is_live(const gco_data& slot) { return slot.header && slot.entity && slot.he_id >= 0; }

// Types that the block copy and move can carry.
bool type_is_carried(int type) {
    // One refused type in the copied set stops the whole copy or move. The span 17 to 21 below
    // includes both ends.
    if (type < GCO_TYPE_MIN || type > GCO_TYPE_MAX) return false;
    return type != 5 && type != GCO_DIMENSION && type != 12 && !(type >= 17 && type <= 21) && type != 43;
}

// The copied set and its numbering (one entry per source slot: new id or -1),
// and the number of copies. Solid members without header or object cannot be
// carried and are left out.
std::vector<int32_t> number_copied_set(const gco_block& source, int32_t first_new_id, int32_t* copies) {
    const int32_t n = source.num_ents;
    // The vector serves twice: first as marks, 0 or 1, then as the new ids.
    std::vector<int32_t> map(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        const gco_data& slot = source.gco_data[i];
        if (!slot_is_live(slot)) continue;
        map[i] = 1;
        const int type = slot.header->entity_type;
        if (type == GCO_BREP || type == GCO_OPEN_SOLID)
            mark_brep_solid_members(source.gco_data, n, i, 0, map.data(), n);
    }
    int32_t next = first_new_id;
    for (int32_t i = 0; i < n; ++i) {
        const gco_data& slot = source.gco_data[i];
        // Ids are given in slot order, so entities keep their relative order. With first_new_id 10
        // and marks 1, 0, 1 the map becomes 10, -1, 11 and copies 2. Header and object are tested
        // again because marked members need not be live.
        map[i] = map[i] != 0 && slot.header && slot.entity ? next++ : -1;
    }
    *copies = next - first_new_id;
    return map;
}

// First copied entity whose type cannot be carried, or -1.
int32_t first_uncarried(const gco_block& source, const std::vector<int32_t>& map) {
    // An id in the map guarantees a header, so the type can be read without another test.
    for (int32_t i = 0; i < source.num_ents; ++i)
        if (map[i] >= 0 && !type_is_carried(source.gco_data[i].header->entity_type)) return i;
    return -1;
}

// Grows target for copies more entities. 0, or -1 (target unchanged).
int make_room(gco_block* target, int32_t copies) {
    // The sum is formed in 64 bits, because the 32-bit sum in the next test could overflow.
    if (static_cast<int64_t>(target->num_ents) + copies > INT32_MAX) return -1;
    if (target->num_ents + copies <= target->max_ents) return 0;
    return grow_gco_block(target, copies);
}

// Removes the entries of the vertex's edge list that name no entity of a block
// of num_ents slots.
void clean_vertex_edge_list(gco_vertex* vertex, int32_t num_ents) {
    if (!vertex->edgelist || vertex->ncurves <= 0) return;
    // The list is compacted in place, with kept never ahead of k. For num_ents 5, the entries 2,
    // -1, 7, 4 become 2, 4 and ncurves becomes 2.
    int32_t kept = 0;
    for (int32_t k = 0; k < vertex->ncurves; ++k)
        if (vertex->edgelist[k] >= 0 && vertex->edgelist[k] < num_ents) vertex->edgelist[kept++] = vertex->edgelist[k];
    vertex->ncurves = kept;
}

// The copied set, numbered after target's last entity, with its types checked
// and room made in target. false (nothing changed) when a type is refused
// (logged with message) or target cannot grow.
bool prepare_carry(gco_block* source, gco_block* target, const char* message, std::vector<int32_t>* map,
                   int32_t* copies) {
    *map = number_copied_set(*source, target->num_ents, copies);
    // Types are checked before make_room, so a refusal leaves target at its old size.
    const int32_t refused = first_uncarried(*source, *map);
    if (refused >= 0) {
        log_error(message, source->gco_data[refused].header->entity_type);
        return false;
    }
    return make_room(target, *copies) == 0;
}

// The map is built from raw pointers into entries and target's slot array. Make it after target
// has grown, and let neither change size while it is in use.
gco_id_map make_map(const std::vector<int32_t>& entries, gco_block* target) {
    return gco_id_map{entries.data(), 0, static_cast<int32_t>(entries.size()), target->gco_data, target->max_ents,
                      false};
}

}  // namespace

int copy_slot_frame(const gco_data& source, gco_data& target) {
    if (!source.header) return -1;
    // The copy and check functions take the address of a non-const pointer, hence the cast.
    gco_data& from = const_cast<gco_data&>(source);
    target.header = copy_entity_header(&from.header);
    target.relations =
        check_gco_pointer(GCO_STRUCT_RELATIONS, &from.relations) == 0 ? copy_relations(&from.relations) : nullptr;
    target.attributes =
        check_gco_pointer(GCO_STRUCT_ATTRIBUTES, &from.attributes) == 0 ? copy_attributes(&from.attributes) : nullptr;
    // Only the header decides success; relations or attributes that fail their check simply become
    // null in the copy.
    return target.header ? 0 : -1;
}

// Fills in the object only; the ids inside it are still those of the source until the caller
// rewrites them. The slot's header and the rest come from copy_slot_frame.
int copy_block_object(const gco_data& source, gco_data* target_slots, int32_t target_id, bool group_num_alloc) {
    if (!source.header || !target_slots || target_id < 0) return -1;
    gco_data& target = target_slots[target_id];
    switch (source.header->entity_type) {
        case GCO_BREP:
        case GCO_OPEN_SOLID: {
            auto solid = static_cast<const gco_brep*>(source.entity);
            target.entity = create_bsolid(2400, solid->complet, solid->nshells, solid->nfaces, solid->faceid);
            break;
        }
        case GCO_CSOL: {
            // copy_csol wants the address of a pointer, so it gets that of a local and the source
            // slot's own pointer stays out of reach. Drawings and views below do the same.
            auto object = static_cast<csol*>(source.entity);
            target.entity = copy_csol(&object);
            break;
        }
        case GCO_DRAWING: {
            auto object = static_cast<gco_drawing*>(source.entity);
            target.entity = copy_drawing(&object);
            break;
        }
        case GCO_VIEW: {
            auto object = static_cast<gco_view*>(source.entity);
            target.entity = copy_view(&object);
            break;
        }
        case GCO_GROUP:
            // Without group_num_alloc the group is rebuilt from its num_ents members alone;
            // copy_gco_block asks for this and adjusts the attribute itself.
            if (!group_num_alloc) {
                auto group = static_cast<const detail*>(source.entity);
                target.entity = create_detail(2701, group->num_ents, group->members);
                break;
            }
            return copy_gco_object(source, target_slots, target_id);
        default:
            return copy_gco_object(source, target_slots, target_id);
    }
    return target.entity ? 0 : -1;
}

int copy_gco_block(gco_block* source, gco_block* target) {
    if (!source || !target || source->num_ents < 0 || (source->num_ents > 0 && !source->gco_data)) return -1;
    if (source->num_ents == 0) return 0;
    const int32_t n = source->num_ents;
    const int32_t first = target->num_ents;
    int32_t copies = 0;
    std::vector<int32_t> map;
    if (!prepare_carry(source, target, "Error in copy block - unsupported type %d\n", &map, &copies)) return -1;
    // The target may be the source itself: read its slots only after growing.
    gco_data* from = source->gco_data;
    gco_data* to = target->gco_data;

    // All frames are filled before the first object is copied, so the later steps find the header
    // and attributes of each new slot in place.
    for (int32_t i = 0; i < n; ++i) {
        if (map[i] < 0) continue;
        gco_data& slot = to[map[i]];
        slot.he_id = from[i].he_id;
        slot.tg_id = from[i].tg_id;
        copy_slot_frame(from[i], slot);
    }
    const gco_id_map id_map = make_map(map, target);
    std::vector<int32_t> dimensions;
    for (int32_t i = 0; i < n; ++i) {
        if (map[i] < 0) continue;
        const int type = from[i].header->entity_type;
        // This changes the source vertex itself. Afterwards its edge ids are all below n and can
        // index the map.
        if (type == GCO_VERTEX) clean_vertex_edge_list(static_cast<gco_vertex*>(from[i].entity), n);
        // A failed object copy has been reported by the copy function; the
        // entity stays without an object.
        copy_block_object(from[i], to, map[i], false);
        if (type == GCO_GROUP && to[map[i]].entity) {
            int32_t count = 0;
            // The attribute came over with the frame and may state another count than the rebuilt
            // group has. If it is present and positive it is set to the member count: 16 with 5
            // members becomes 5.
            if (get_num_alloc_attribute(to, map[i], &count) == 0 && count > 0)
                set_num_alloc_attribute(to, map[i], static_cast<detail*>(to[map[i]].entity)->num_ents);
        }
        rewrite_entity_ids(id_map, map[i], &dimensions);
    }
    // Waits until the loop is over, since dimensions is passed to the rewriting of each entity and
    // is complete only then.
    rewrite_datum_ids(id_map, dimensions);
    // Until this point the new slots lie beyond num_ents. first was read before the loops, so the
    // sum also holds when source and target are the same block.
    target->num_ents = first + copies;
    return 0;
}

// Unlike a copy, a move within one block is refused. The source keeps its num_ents; its moved
// slots lose header and object and so are no longer live.
int move_gco_block(gco_block* source, gco_block* target) {
    if (!source || !target || source == target || source->num_ents < 0 ||
        (source->num_ents > 0 && !source->gco_data))
        return -1;
    const int32_t n = source->num_ents;
    const int32_t first = target->num_ents;
    int32_t copies = 0;
    std::vector<int32_t> map;
    if (!prepare_carry(source, target, "Error in move block - unsupported type %d\n", &map, &copies)) return -1;
    gco_data* from = source->gco_data;
    gco_data* to = target->gco_data;
    for (int32_t i = 0; i < n; ++i) {
        if (map[i] < 0) continue;
        gco_data& slot = to[map[i]];
        slot.he_id = from[i].he_id;
        slot.tg_id = from[i].tg_id;
        slot.header = from[i].header;
        // Each pointer is cleared once handed over, so that only one of the two blocks owns the
        // data.
        from[i].header = nullptr;
        // Relations that fail the check stay with the source, and the target's field is not
        // assigned; attributes are treated alike.
        if (check_gco_pointer(GCO_STRUCT_RELATIONS, &from[i].relations) == 0) {
            slot.relations = from[i].relations;
            from[i].relations = nullptr;
        }
        if (check_gco_pointer(GCO_STRUCT_ATTRIBUTES, &from[i].attributes) == 0) {
            slot.attributes = from[i].attributes;
            from[i].attributes = nullptr;
        }
        slot.entity = from[i].entity;
        from[i].entity = nullptr;
    }
    const gco_id_map id_map = make_map(map, target);
    std::vector<int32_t> dimensions;
    for (int32_t i = 0; i < n; ++i)
        if (map[i] >= 0) rewrite_entity_ids(id_map, map[i], &dimensions);
    rewrite_datum_ids(id_map, dimensions);
    target->num_ents = first + copies;
    // Must follow the new num_ents, which bounds the walk, and the rewriting of ids, so that
    // member lists are examined with their final values.
    copy_move_block_gco_block(target);
    return 0;
}

// Goes through the whole block, not just the entities added last, and drops negative member ids
// from its details.
void copy_move_block_gco_block(gco_block* block) {
    if (!block || !block->gco_data) return;
    for (int32_t j = 0; j < block->num_ents; ++j) {
        gco_data& slot = block->gco_data[j];
        if (slot.he_id < 0 || !slot.header || slot.header->entity_type != GCO_DETAIL || !slot.entity) continue;
        auto object = static_cast<detail*>(slot.entity);
        if (!object->members || object->num_ents <= 0) continue;
        // Members 4, -1, 9 become 4, 9 with kept 2. A list that loses nothing is left alone and
        // not logged.
        int32_t kept = 0;
        for (int32_t k = 0; k < object->num_ents; ++k)
            if (object->members[k] >= 0) object->members[kept++] = object->members[k];
        if (kept == object->num_ents) continue;
        log_info("copy_move_block_gco_block : Removed Invalid Detail Entities for Detail %d\n", j);
        object->num_ents = kept;
        if (kept == 0) {
            // An emptied list is freed and set to null, so a detail cleaned here does not keep an
            // array with a count of 0.
            std::free(object->members);
            object->members = nullptr;
        }
    }
}
