// Detail sets (see the header).
#include "jt/detail_sets.h"

#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "blockops/detail_explosion.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "gco/live_entities.h"

namespace {

constexpr int kSetGrowRequest = 2000;   // slots asked for when a set does not fit

// Grows a block that cannot take two more entities. 0, or -1 reported.
int make_room_for_set(gco_block* block) {
    // Both entities of a set must fit together. With max_ents 100, a num_ents of 98 is still
    // enough and 99 makes the block grow.
    if (block->num_ents <= block->max_ents - 2) return 0;
    // The room is tested again after growing, so a successful return alone does not count as
    // enough space.
    if (grow_gco_block(block, kSetGrowRequest) == 0 && block->num_ents <= block->max_ents - 2) return 0;
    log_error("Increase block size failed\n");
    // A negative write_status is left as it is, so the counting does not move it towards 0.
    if (write_status >= 0) ++write_status;
    return -1;
}

// The last argument is the usage 'n', which marks the entity as top level; explodeSetDittos skips
// dittos with another usage.
entity_header* make_set_header(int type) {
    return create_entity_header(600, type, 0, 'm', 'y', 'y', 'n');
}

// Starts the entity's attribute list with the SET row.
void set_set_attribute(gco_data* slots, int32_t id, const char* name) {
    add_text_attribute_k_u(slots, id, ATTR_KEY_SET, "SET", name, ATTR_UNKNOWN);
}

// MPARTNAME, then TAG, both holding the set name.
void add_set_name_attributes(gco_data* slots, int32_t id, const char* name) {
    // If this list cannot be made, the entity goes without MPARTNAME but still gets its TAG.
    gco_attribute_list* list = create_attributes(1900, 1, ATTR_KEY_MPARTNAME, static_cast<int>(ATTR_UNKNOWN),
                                                 "MPARTNAME", static_cast<int>('t'), 1, name);
    if (list) {
        add_entity_attributes(slots, id, list);
        free_attributes(&list);
    }
    set_tag_attribute(slots, id, name);
}

// Fills a slot at or above num_ents, which the caller counts in afterwards. The attribute pointer
// is cleared before the attribute calls, so that they start from an empty list and not from what
// the slot held before.
void place_set_entity(gco_block* block, int32_t id, entity_header* header, void* object, const char* name) {
    gco_data& slot = block->gco_data[id];
    // get_set_name accepts entities with an he_id above 0 only.
    slot.he_id = 1;
    slot.tg_id = -1;
    slot.header = header;
    slot.relations = nullptr;
    slot.attributes = nullptr;
    slot.entity = object;
    set_set_attribute(block->gco_data, id, name);
    add_set_name_attributes(block->gco_data, id, name);
}

}  // namespace

// The caller must keep id below the entity count, as only negative ids are refused here. A null
// name is allowed and turns the call into a plain test.
bool get_set_name(gco_data* slots, int32_t id, std::string* name) {
    if (!slots || id < 0 || slots[id].he_id <= 0) return false;
    int index = -1;
    if (find_attribute_by_key(slots, id, ATTR_KEY_SET, &index) != 0) return false;
    int count = 0;
    if (get_attribute_value_count(slots, id, index, &count) != 0 || count != 1) return false;
    char* text = nullptr;
    count = 1;
    if (get_text_attribute_values(slots, id, index, &count, &text) != 0 || !text) {
        // The text belongs to this function, so it is freed on the failure path as well as after
        // the copy below.
        std::free(text);
        return false;
    }
    if (name) *name = text;
    std::free(text);
    return true;
}

// Usage is not looked at here, so a set named only by entities below the top level is collected
// too, and gatherSetMembers then finds no members for it.
void DetailSetProcessor::collectSetNames(gco_block* block) {
    names.clear();
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (!block->gco_data[id].header) continue;
        std::string name;
        if (get_set_name(block->gco_data, id, &name) && !names.contains(name.c_str())) names.addTo(name.c_str());
    }
}

// Usage is read afresh for each set. A detail that addSetDitto marked 'g' for an earlier set is
// therefore no longer a candidate for a later one.
std::vector<int32_t> DetailSetProcessor::gatherSetMembers(gco_block* block, const char* name) const {
    std::vector<int32_t> members;
    const bool fallback = std::string(name) == DETAIL_SET_FALLBACK;
    // The limit candidates_end keeps out the details and dittos appended for the sets, which carry
    // SET names and usage 'n' themselves.
    for (int32_t id = 0; id < candidates_end && id < block->num_ents; ++id) {
        const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
        if (!slot || slot->header->usage != 'n') continue;
        std::string own;
        const bool named = get_set_name(block->gco_data, id, &own);
        // A named entity joins only the set of its own name; an unnamed one joins only when the
        // fallback set is being gathered.
        if (named ? own == name : fallback) members.push_back(id);
    }
    return members;
}

int DetailSetProcessor::addSetDitto(gco_block* block, const char* name) {
    if (make_room_for_set(block) != 0) return -1;
    const std::vector<int32_t> members = gatherSetMembers(block, name);

    // The pair takes the next two free slots: with 40 entities the detail becomes 40 and the ditto
    // 41. The ditto refers to its detail by this id, so both are fixed before anything is created.
    const int32_t detail_id = block->num_ents;
    const int32_t ditto_id = detail_id + 1;
    // Nine numbers of the unit matrix are followed by a zero translation, so the members stay
    // where they are.
    static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    detail* set_detail = create_detail(2700, static_cast<int>(members.size()), members.data());
    ditto* set_ditto = create_ditto(2710, detail_id, 1.0, identity);
    entity_header* detail_header = make_set_header(GCO_DETAIL);
    entity_header* ditto_header = make_set_header(GCO_DITTO);
    // All four objects are checked before any slot is filled, so on failure num_ents and the usage
    // of the members are still untouched.
    if (!set_detail || !set_ditto || !detail_header || !ditto_header) {
        log_error("Detail set [%s] not made : no memory\n", name);
        free_detail(&set_detail);
        free_ditto(&set_ditto);
        if (detail_header) free_entity_header(&detail_header);
        if (ditto_header) free_entity_header(&ditto_header);
        return -1;
    }
    place_set_entity(block, detail_id, detail_header, set_detail, name);
    place_set_entity(block, ditto_id, ditto_header, set_ditto, name);
    // Counted only once both slots are complete.
    block->num_ents += 2;

    // The members are no longer top level; an instance takes its detail down too.
    for (int32_t member : members) {
        gco_data& slot = block->gco_data[member];
        slot.header->usage = 'g';
        if (slot.header->entity_type != GCO_DITTO || !slot.entity) continue;
        // Only the detail placed directly by the member is marked; dittos inside that detail are
        // not followed.
        const int32_t placed = static_cast<const ditto*>(slot.entity)->detail_id;
        if (const gco_data* target = live_slot(block->gco_data, block->num_ents, placed))
            target->header->usage = 'g';
    }
    return 0;
}

int DetailSetProcessor::explodeSetDittos(gco_block* block) {
    int result = 0;
    // The end is fixed before the first explosion, so entities that an explosion appends are not
    // visited as set dittos.
    const int32_t end = block->num_ents;
    for (int32_t id = first_added; id < end && id < block->num_ents; ++id) {
        const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, id, GCO_DITTO);
        if (!placement || block->gco_data[id].header->usage != 'n') continue;
        // The id is copied out first, because explode_detail works on the block that holds
        // placement and the error message needs the id afterwards.
        const int32_t detail_id = placement->detail_id;
        if (explode_detail(block, detail_id) != 0) {
            log_error("in explosion of detail id %d\n", detail_id);
            result = -1;
        }
    }
    return result;
}

// A null or empty block gives 0, like a block without sets. Once a step has failed the result
// stays -1, while the remaining sets are still handled.
int DetailSetProcessor::process(gco_block* block) {
    if (!block || !block->gco_data) return 0;
    collectSetNames(block);
    // Both marks must be taken before the first set is added. With 40 entities and two sets,
    // members are sought in slots 0 to 39 and the new dittos are found in 41 and 43.
    candidates_end = block->num_ents;
    first_added = block->num_ents;
    if (names.count == 0) return 0;
    int result = 1;
    for (uint32_t i = 0; i < names.count; ++i) {
        const char* name = names.get(i);
        log_debug("Adding GCO DITTO for SET [%s]\n", name);
        if (addSetDitto(block, name) != 0) result = -1;
    }
    // Flattening waits until all sets are added, so that the new pairs lie together from
    // first_added on. It also runs when some set could not be added.
    if (explodeSetDittos(block) != 0) result = -1;
    return result;
}
