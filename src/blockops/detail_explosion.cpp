/*
 * Replaces standalone dittos by transformed copies of their details, or by the details themselves
 * once nothing else places them. explode_details walks the slots, has explode_detail flatten the
 * nested dittos, then either transforms the members in place or goes through place_detail_copy,
 * which builds a temporary block, transforms it and appends it. Spent dittos are freed as soon as
 * they are placed, because detail_is_shared chooses between the two ways by looking for dittos
 * still in the block. An append can move the slot array, so slots are reached by id and not
 * through pointers held across a placement.
 */
#include "blockops/detail_explosion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "blockops/block_copy.h"
#include "blockops/id_rewrite.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "transform/entity_transforms.h"
#include "gco/well_known_attributes.h"

namespace {

// Fills source_system of the blocks that exist only from copy_detail_block until their content has
// been appended.
constexpr uint32_t kTemporaryBlock = 0xffffffffu;

// Render-material codes in the order a ditto hands them on.
constexpr int kMaterialCodes[] = {5, 6, 7, 8, 9, 1, 2, 3, 4};

// Demands a header and an object too, so a true result lets the caller cast and read
// slots[id].entity at once. Ids outside 0 to num_ents - 1 give false, which covers the -1 left by
// id rewriting.
bool has_type(const gco_data* slots, int num_ents, int id, int type) {
    return slots && id >= 0 && id < num_ents && slots[id].header && slots[id].header->entity_type == type &&
           slots[id].entity;
}

// True when a slot other than skip holds a ditto of the detail.
bool detail_is_shared(const gco_block* block, int detail_id, int skip) {
    // Dittos nested in other details count as well as standalone ones. With dittos of detail 7 in
    // slots 10, 11 and 12, handled in that order, slots 10 and 11 still find a later one and get
    // copies; slot 12 finds none, the others being freed by then, and takes detail 7 itself.
    for (int j = 0; j < block->num_ents; ++j) {
        const gco_data& slot = block->gco_data[j];
        if (j == skip || !slot.header || slot.header->entity_type != GCO_DITTO || !slot.entity) continue;
        if (static_cast<const ditto*>(slot.entity)->detail_id == detail_id) return true;
    }
    return false;
}

// Returns a copy of the list, so callers can keep iterating while the slot array grows or the
// detail changes. The slot must already be known to hold a detail; a null list or a count of 0 or
// less gives an empty vector.
std::vector<int32_t> members_of(const gco_data* slots, int detail_id) {
    auto object = static_cast<const detail*>(slots[detail_id].entity);
    if (!object->members || object->num_ents <= 0) return {};
    return std::vector<int32_t>(object->members, object->members + object->num_ents);
}

// Copies the detail, transforms the copy and appends it to the block.
// appended_from receives the block's num_ents before the append. 0, or -1
// after logging with the given messages.
int place_detail_copy(gco_block* block, int ditto_id, int detail_id, const gco_transform& instance,
                      const char* copy_message, const char* return_message, int32_t* appended_from) {
    gco_block copy{nullptr, 0, 0, kTemporaryBlock};
    if (copy_detail_block(block->gco_data, block->num_ents, detail_id, &copy) != 0) {
        log_error(copy_message, detail_id);
        return -1;
    }
    transform_gco_block(&copy, &instance);
    // Without appended_from the appearance is applied here, while usage 'n' still singles out the
    // entities that are not subordinate; slot 0, the detail's own header, is 'g' and is passed
    // over. With it, the caller applies the appearance after the append.
    if (!appended_from)
        for (int e = 0; e < copy.num_ents; ++e)
            if (copy.gco_data[e].header && copy.gco_data[e].header->usage == 'n')
                inherit_appearance_attributes(block->gco_data, ditto_id, copy.gco_data, e);
    // Must be read before the append raises num_ents: with 40 slots before and 43 after, the
    // caller gets 40 and walks ids 40 to 42.
    if (appended_from) *appended_from = block->num_ents;
    int status = 0;
    if (copy_gco_block(&copy, block) != 0) {
        log_error(return_message, detail_id);
        status = -1;
    }
    // The append built its own objects, so the temporary block is freed on success and on failure
    // alike.
    free_gco_block(&copy);
    return status;
}

// The vector open holds the details on the current path, not all those visited. If detail 5 places
// 8 and 8 places 5, open is {5, 8} when 5 turns up again and the call fails. Two dittos of 8 side
// by side in 5 are accepted, because 8 is popped after the first.
int explode_detail_at(gco_block* block, int detail_id, std::vector<int32_t>* open) {
    if (!block || !has_type(block->gco_data, block->num_ents, detail_id, GCO_DETAIL)) return -1;
    if (std::find(open->begin(), open->end(), detail_id) != open->end()) {
        log_error("Error in explosion of detail id %d - the detail places itself\n", detail_id);
        return -1;
    }
    open->push_back(detail_id);
    const std::vector<int32_t> members = members_of(block->gco_data, detail_id);
    std::vector<int32_t> result;
    result.reserve(members.size());
    bool ditto_met = false;
    int status = 0;
    for (int32_t x : members) {
        if (!has_type(block->gco_data, block->num_ents, x, GCO_DITTO)) {
            result.push_back(x);
            continue;
        }
        ditto_met = true;
        // The detail id and the transform are taken out of the ditto now, because the recursion
        // and the append below can move the slot array.
        const int32_t e = static_cast<const ditto*>(block->gco_data[x].entity)->detail_id;
        const gco_transform instance = ditto_instance_transform(static_cast<const ditto*>(block->gco_data[x].entity));
        if (!has_type(block->gco_data, block->num_ents, e, GCO_DETAIL) || explode_detail_at(block, e, open) != 0) {
            log_error("Error in explosion of detail id %d\n", e);
            status = -1;
        } else if (detail_is_shared(block, e, x)) {
            int32_t from = 0;
            if (place_detail_copy(block, x, e, instance, "Error in processing of detail - gco id %d\n",
                                  "Error in copying detail - gco id %d\n", &from) == 0)
                for (int32_t id = from; id < block->num_ents; ++id) {
                    // Only appended entities still marked 'n' join the member list, as their
                    // subordinate parts came along marked 'g'. They then turn 'g' themselves,
                    // since they belong to this detail and not to the top level of the block.
                    entity_header* header = block->gco_data[id].header;
                    if (!header || header->usage != 'n') continue;
                    result.push_back(id);
                    header->usage = 'g';
                    inherit_appearance_attributes(block->gco_data, x, block->gco_data, id);
                }
        } else {
            if (transform_detail(block->gco_data, block->num_ents, e, &instance) != 0)
                log_error("Error in detail transformation - gco id %d\n", e);
            for (int32_t member : members_of(block->gco_data, e)) {
                result.push_back(member);
                inherit_appearance_attributes(block->gco_data, x, block->gco_data, member);
            }
            // Only the detail's own slot goes; its former members stay in their slots and are now
            // listed in result.
            free_gco_entity_slot(block->gco_data, e);
        }
        free_gco_entity_slot(block->gco_data, x);
    }
    open->pop_back();
    // Looked up by id only now, after the last append that could have moved the slot array.
    auto object = static_cast<detail*>(block->gco_data[detail_id].entity);
    if (ditto_met || static_cast<int32_t>(result.size()) != object->num_ents) {
        int32_t* list = nullptr;
        // An empty result leaves a null list with a count of 0, which members_of reads as no
        // members.
        if (!result.empty()) {
            list = static_cast<int32_t*>(gco_malloc(result.size() * sizeof(int32_t)));
            if (!list) return -1;
            std::memcpy(list, result.data(), result.size() * sizeof(int32_t));
        }
        std::free(object->members);
        object->members = list;
        object->num_ents = static_cast<int32_t>(result.size());
    }
    return status;
}

}  // namespace

gco_transform ditto_instance_transform(const ditto* placement) {
    gco_transform out = transform_from_values(placement->transform);
    // The translation is not scaled: with scale 2, an identity matrix and a translation of 5, the
    // diagonal becomes 2 and the translation stays 5.
    for (double& m : out.matrix) m *= placement->scale;
    return out;
}

int explode_detail(gco_block* block, int detail_id) {
    std::vector<int32_t> open;
    return explode_detail_at(block, detail_id, &open);
}

int transform_detail(gco_data* slots, int num_ents, int detail_id, const gco_transform* transform) {
    // The factors are derived once for all members, and before the loop, so a transform that
    // yields none is refused with no member touched.
    transform_factors factors;
    if (!has_type(slots, num_ents, detail_id, GCO_DETAIL) || !transform ||
        derive_transform_factors(*transform, &factors) != 0)
        return -1;
    const std::vector<int32_t> members = members_of(slots, detail_id);
    int sum = 0;
    bool group_met = false;
    for (int32_t member : members) {
        if (has_type(slots, num_ents, member, GCO_GROUP)) {
            group_met = true;
            sum += transform_group(slots, num_ents, member, transform);
        } else {
            sum += transform_gco_entity(slots, num_ents, member, transform, &factors.unit, factors.scale,
                                        factors.determinant);
        }
    }
    // Marks are cleared in a second pass, so those set while one group is transformed are still
    // there when the next group of the same detail is handled.
    if (group_met)
        for (int32_t member : members)
            if (has_type(slots, num_ents, member, GCO_GROUP)) clear_group_transform_marks(slots, num_ents, member);
    return sum;
}

int inherit_appearance_attributes(gco_data* ditto_slots, int ditto_id, gco_data* entity_slots, int entity_id) {
    if (!ditto_slots || !entity_slots || ditto_id < 0 || entity_id < 0) return -1;
    int status = 0;
    int32_t value0 = 0, value1 = 0;
    if (get_colour_attribute(ditto_slots, ditto_id, &value0, &value1) == 0) {
        status = update_colour_attribute(entity_slots, entity_id, value0, value1);
        const entity_header* header = entity_slots[entity_id].header;
        if (header && (header->entity_type == GCO_BREP || header->entity_type == GCO_OPEN_SOLID))
            set_solid_faces_colour(entity_slots, entity_id, value0, value1);
    }
    // A code the ditto does not carry is skipped, and the entity keeps its own value for it.
    for (int code : kMaterialCodes) {
        double value = 0.0;
        if (get_attribute_value(ditto_slots, ditto_id, &value, code) == 0)
            status = set_material_attribute(entity_slots, entity_id, 100, value, code);
    }
    const gco_attribute_list* list = ditto_slots[ditto_id].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (std::strcmp(row.name, "MATERIAL_NAME") != 0) continue;
        // Only the first MATERIAL_NAME row counts. The text is null when that row holds no text
        // value.
        const char* text = row.value_type == 't' && row.num_values > 0 && row.values ? row.values[0].t : nullptr;
        status = add_text_attribute_k_u(entity_slots, entity_id, row.key, "MATERIAL_NAME", text, ATTR_UNKNOWN);
        break;
    }
    return status;
}

int copy_detail_block(gco_data* slots, int num_ents, int detail_id, gco_block* out) {
    if (!out || !has_type(slots, num_ents, detail_id, GCO_DETAIL)) return -1;
    *out = gco_block{nullptr, 0, 0, kTemporaryBlock};
    int32_t lo = detail_id, hi = detail_id;
    if (get_detail_id_range(slots, num_ents, detail_id, &lo, &hi) != 0 || lo < 0 || hi >= num_ents) return -1;
    const int32_t span = hi - lo + 1;
    std::vector<int32_t> map(static_cast<size_t>(span), 0);
    if (mark_detail_members(slots, num_ents, detail_id, lo, map.data(), span) != 0) return -1;
    // Marked entities get consecutive numbers from 1, since slot 0 is kept for the detail. With lo
    // = 10 and marks {1, 0, 1, 1} the map becomes {1, -1, 2, 3}: id 12 goes to slot 2, id 11 is
    // not copied, and next ends at 4, the number of slots needed.
    int32_t next = 1;
    for (int32_t k = 0; k < span; ++k) map[k] = map[k] != 0 ? next++ : -1;
    // Everything is checked before the block is built.
    for (int32_t k = 0; k < span; ++k) {
        if (map[k] < 0) continue;
        const gco_data& slot = slots[lo + k];
        const int type = slot.header ? slot.header->entity_type : 0;
        const bool refused = type < GCO_TYPE_MIN || type > GCO_TYPE_MAX || type == 5 || type == GCO_DIMENSION ||
                             type == 12 || (type >= 17 && type <= 21) || type == GCO_DETAIL || type == GCO_XHATCH ||
                             type == 43;
        if (slot.header && refused) {
            log_error("Error in copy detail block - unsupported type %d\n", type);
            return -1;
        }
        // A ditto may lack an object here because only its header and lists are copied below.
        if (type != GCO_DITTO && !slot.entity) {
            log_error("Error in copy detail block - gco_id %d to %d\n", lo + k, map[k]);
            return -1;
        }
    }
    gco_block block{nullptr, 0, 0, kTemporaryBlock};
    if (grow_gco_block(&block, next) != 0) {
        log_error("Error - Out of Memory for detail processing - Aborting\n");
        return -1;
    }
    gco_data* to = block.gco_data;
    to[0].he_id = to[0].tg_id = -1;
    copy_slot_frame(slots[detail_id], to[0]);
    if (to[0].header) to[0].header->usage = 'g';
    // All frames are put in place with usage 'n' before the first id is rewritten. The rewrite
    // turns entities that others refer to into 'g', and such a reference may point to a later
    // slot, whose header must exist by then.
    for (int32_t k = 0; k < span; ++k) {
        if (map[k] < 0) continue;
        const gco_data& from = slots[lo + k];
        gco_data& slot = to[map[k]];
        slot.he_id = from.he_id < 0 ? 0 : from.he_id;
        slot.tg_id = from.tg_id;
        if (copy_slot_frame(from, slot) == 0 && slot.header) slot.header->usage = 'n';
    }
    const gco_id_map id_map{map.data(), lo, span, to, block.max_ents, true};
    std::vector<int32_t> dimensions;
    for (int32_t k = 0; k < span; ++k) {
        if (map[k] < 0 || !slots[lo + k].header || slots[lo + k].header->entity_type == GCO_DITTO) continue;
        copy_block_object(slots[lo + k], to, map[k], true);
        rewrite_entity_ids(id_map, map[k], &dimensions);
    }
    rewrite_datum_ids(id_map, dimensions);
    block.num_ents = next;
    *out = block;
    return 0;
}

int explode_details(gco_block* block) {
    if (!block || (block->num_ents > 0 && !block->gco_data)) return -1;
    // Fixed before the loop: copies appended by placements lie at n and above and are not visited.
    const int n = block->num_ents;
    int result = 0;
    bool met = false;
    for (int i = 0; i < n; ++i) {
        // The slot array may move while copies are appended: index it afresh.
        const gco_data& slot = block->gco_data[i];
        // Dittos with another usage belong to a detail or group and are not placed on their own
        // here.
        if (!slot.header || slot.header->entity_type != GCO_DITTO || slot.header->usage != 'n' || !slot.entity)
            continue;
        met = true;
        const int32_t d = static_cast<const ditto*>(slot.entity)->detail_id;
        if (explode_detail(block, d) != 0) {
            log_error("Error in explosion of detail id %d\n", d);
            result = -1;
            // When the detail is still there after a failed explosion, the placement goes on with
            // it; when there is none, the ditto is dropped.
            if (!has_type(block->gco_data, block->num_ents, d, GCO_DETAIL)) {
                free_gco_entity_slot(block->gco_data, i);
                continue;
            }
        }
        const gco_transform instance = ditto_instance_transform(static_cast<const ditto*>(block->gco_data[i].entity));
        if (!detail_is_shared(block, d, i)) {
            if (transform_detail(block->gco_data, block->num_ents, d, &instance) != 0) {
                log_error("Error in detail transformation - gco id %d\n", d);
                result = -1;
            }
            // The members lose their detail, so they become standalone entities with usage 'n',
            // and the ditto must still exist while they take its appearance.
            for (int32_t member : members_of(block->gco_data, d)) {
                if (member < 0 || member >= block->num_ents || !block->gco_data[member].header) continue;
                block->gco_data[member].header->usage = 'n';
                inherit_appearance_attributes(block->gco_data, i, block->gco_data, member);
            }
            free_gco_entity_slot(block->gco_data, d);
        } else if (place_detail_copy(block, i, d, instance, "Error in processing copy of detail - gco id %d\n",
                                     "Error in return copy detail - gco id %d\n", nullptr) != 0) {
            result = -1;
        }
        free_gco_entity_slot(block->gco_data, i);
    }
    if (!met) return result;
    gco_block compact{nullptr, 0, 0, block->source_system};
    if (move_gco_block(block, &compact) != 0) {
        free_gco_block(&compact);
        return -1;
    }
    // Frees what the move left behind; only then are the arrays of compact taken over. They now
    // belong to block, so compact is not freed on this path.
    free_gco_block(block);
    block->gco_data = compact.gco_data;
    block->num_ents = compact.num_ents;
    block->max_ents = compact.max_ents;
    return result;
}
