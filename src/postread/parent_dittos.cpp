// Parent dittos (see the header).
#include "postread/parent_dittos.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "geometry/entity_deletion.h"

namespace {

// Turns groups into details in place and has a new ditto, appended at the end of the block, stand
// where each group stood. The walk goes depth first: convert_members handles the groups inside a
// group before the group itself, and its result decides whether the caller converts that group.
// When the run option asks for it, a group holding nothing but axis systems is dissolved into its
// owner instead, and this is tried before conversion. Group and detail slots share one object
// type, so conversion rewrites type fields and leaves the member list alone.
bool in_block(const gco_block* block, int id) { return id >= 0 && id < block->num_ents; }

// The detail or group object of slot id when the slot holds one of type type, else null.
detail* typed_detail(gco_block* block, int id, int type) {
    if (!in_block(block, id)) return nullptr;
    const gco_data& slot = block->gco_data[id];
    // A negative he_id marks a slot that is no longer in use, so such a slot is refused even if
    // its header remains.
    if (!slot.header || slot.he_id < 0 || slot.header->entity_type != type) return nullptr;
    return static_cast<detail*>(slot.entity);
}

detail* group_object(gco_block* block, int id) { return typed_detail(block, id, GCO_GROUP); }

// Detail or group object of slot id, or null.
detail* owner_object(gco_block* block, int id) {
    detail* object = typed_detail(block, id, GCO_GROUP);
    return object ? object : typed_detail(block, id, GCO_DETAIL);
}

// Drops position i of the owner's member list.
void drop_member(detail* owner, int i) {
    // Later members move down one place, so a caller looping over the list must look at position i
    // again.
    std::memmove(owner->members + i, owner->members + i + 1,
                 static_cast<size_t>(owner->num_ents - i - 1) * sizeof(int32_t));
    --owner->num_ents;
    // An emptied list is freed and set to null, so loops must test num_ents or members before
    // reading.
    if (owner->num_ents == 0) {
        std::free(owner->members);
        owner->members = nullptr;
    }
}

// Appends a parent ditto of group_id with the given usage. Its id, or -1 when
// it cannot be made (the block is then unchanged).
int make_parent_ditto(gco_block* block, int group_id, char usage) {
    // Growing may replace the slot array, so callers fetch block->gco_data again after this call.
    if (block->num_ents >= block->max_ents && grow_gco_block(block, 1) != 0) return -1;
    static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    ditto* object = create_ditto(2710, group_id, 1.0, identity);
    if (!object) return -1;
    const char visible = block->gco_data[group_id].header->visible;
    entity_header* header = create_entity_header(600, GCO_DITTO, 0, 'm', 'y', visible, usage);
    if (!header) {
        // No slot owns the ditto yet, so it is freed here.
        free_ditto(&object);
        return -1;
    }
    // The count rises only once both allocations have succeeded, which keeps a failure from
    // leaving a half-filled slot.
    const int id = block->num_ents++;
    gco_data& slot = block->gco_data[id];
    slot.he_id = group_id;
    slot.tg_id = 0;
    slot.header = header;
    slot.entity = object;
    char* name = get_text_attribute(block->gco_data, group_id);
    set_tag_attribute(block->gco_data, id, name ? name : "UNKNOWN");
    std::free(name);
    return id;
}

// Work state of one pass: the groups being walked, to refuse a group that
// holds itself.
struct ParentDittoPass {
    gco_block* block;
    std::vector<char> walking;   // 1 for a group whose members are being walked

    // The vector grows on demand, so an id beyond its end counts as not being walked.
    bool is_walking(int id) const { return id < static_cast<int>(walking.size()) && walking[id]; }
    void set_walking(int id, char on) {
        if (id >= static_cast<int>(walking.size())) walking.resize(static_cast<size_t>(id) + 1, 0);
        walking[id] = on;
    }

    int convert_members(int owner_id);
};

// Returns 1 when the owner has no group to handle or the last one handled was converted, and 0
// when the last one was dissolved, failed or itself returned 0. A dropped circular reference does
// not change the result.
int ParentDittoPass::convert_members(int owner_id) {
    detail* owner = owner_object(block, owner_id);
    if (!owner || owner->num_ents <= 0 || !owner->members) return 1;
    set_walking(owner_id, 1);
    int result = 1;
    int count = owner->num_ents;   // read once: members appended by a dissolve are not walked
    // Two bounds are needed: count keeps the walk off appended members, num_ents keeps it inside a
    // list that has shrunk.
    for (int i = 0; i < count && i < owner->num_ents; ++i) {
        const int member = owner->members[i];
        if (!group_object(block, member)) continue;
        if (is_walking(member)) {
            log_error("Group %d holds group %d that holds it - reference removed\n", owner_id, member);
            drop_member(owner, i);
            --i;
            --count;
            continue;
        }
        result = 0;
        const int before = owner->num_ents;
        if (dissolve_axis_system_group(block, member, owner_id)) {
            // With members {7, 9} and 7 dropped, the list is {9}; i steps back to -1 and the
            // loop's increment brings it to 0, where 9 is now. If the group's members took its
            // place instead, the list did not shrink and the walk moves on.
            if (owner->num_ents < before) {   // the entry left the list: look at position i again
                --i;
                --count;
            }
            continue;
        }
        result = convert_members(member);
        if (result == 0) continue;
        // Example: owner 5 holds group 8 and the block has 40 slots in use. The ditto becomes slot
        // 40 with he_id 8, the owner's entry 8 becomes 40, and slot 8 turns into a detail whose
        // attribute records 40.
        const int ditto_id = make_parent_ditto(block, member, 'g');
        if (ditto_id < 0) {
            log_error("Group %d not converted - its parent ditto could not be made\n", member);
            result = 0;
            continue;
        }
        owner->members[i] = ditto_id;
        gco_data* slots = block->gco_data;
        // The header and the object each store the type, so both change together; typed_detail
        // looks at the header's.
        slots[member].header->entity_type = GCO_DETAIL;
        static_cast<detail*>(slots[member].entity)->type = GCO_DETAIL;
        add_int_attribute_k_u(slots, member, ATTR_KEY_PARENT_DITTO, "PARENT DITTO", ditto_id, ATTR_UNKNOWN);
    }
    // Only owners on the current path stay marked, so a group reached again by another path is not
    // taken for a circle.
    set_walking(owner_id, 0);
    return result;
}

}  // namespace

// The id is not checked against the slot count, so the caller must pass one inside the block.
int remove_gco_entity(gco_data* slots, int id) {
    if (!slots || id < 0) return -1;
    delete_gco_entity(slots, id);
    // Marked -999 rather than -1: a slot removed in place that later stages may reuse.
    slots[id].he_id = GCO_SLOT_FREED;
    return 0;
}

// Members outside the block or without a header are passed over, so an empty group also yields 1.
int group_has_only_axis_systems(gco_block* block, int id) {
    if (!block || !block->gco_data) return 0;
    const detail* group = group_object(block, id);
    if (!group) return 0;
    for (int i = 0; i < group->num_ents && group->members; ++i) {
        const int member = group->members[i];
        if (!in_block(block, member) || !block->gco_data[member].header) continue;
        if (block->gco_data[member].header->entity_type != GCO_ESPACE) return 0;
    }
    return 1;
}

// Returns 1 when the group was removed and 0 when it was left as it is, in which case the caller
// goes on to convert it. An owner_id outside the block, such as -1, means the group has no owner.
int dissolve_axis_system_group(gco_block* block, int group_id, int owner_id) {
    if (!run_options.remove_groups_with_axis_systems || !block || !block->gco_data) return 0;
    if (!group_has_only_axis_systems(block, group_id)) return 0;
    gco_data* slots = block->gco_data;
    detail* group = group_object(block, group_id);
    detail* owner = nullptr;
    int position = -1;
    if (in_block(block, owner_id)) {
        owner = owner_object(block, owner_id);
        if (!owner) return 0;
        for (int i = 0; i < owner->num_ents && owner->members; ++i)
            if (owner->members[i] == group_id) {
                position = i;
                break;
            }
    }
    const bool standalone_owner = !owner || slots[owner_id].header->usage == 'n';
    if (standalone_owner) {
        for (int i = 0; i < group->num_ents && group->members; ++i) {
            const int member = group->members[i];
            if (in_block(block, member) && slots[member].header) slots[member].header->usage = 'n';
        }
        // The members now stand alone; the owner keeps no reference to a removed slot.
        if (owner && position >= 0) drop_member(owner, position);
    } else if (position >= 0) {
        // The first member reuses the group's own entry, so room is needed for one fewer than the
        // group holds. Owner {4, 7, 9} with group 7 holding {20, 21, 22} grows by 2 and becomes
        // {4, 20, 9, 21, 22}.
        const int added = group->num_ents > 1 ? group->num_ents - 1 : 0;
        if (group->num_ents <= 0 || !group->members) {
            drop_member(owner, position);
        } else {
            if (added > 0) {
                const size_t size = static_cast<size_t>(owner->num_ents + added) * sizeof(int32_t);
                int32_t* grown = static_cast<int32_t*>(gco_realloc(owner->members, size));
                if (!grown) {
                    log_error("Axis system group %d kept - no memory to move its members into %d\n", group_id,
                              owner_id);
                    // Nothing has been changed yet, so group and owner both stay intact.
                    return 0;
                }
                owner->members = grown;
            }
            owner->members[position] = group->members[0];
            for (int i = 1; i < group->num_ents; ++i) owner->members[owner->num_ents++] = group->members[i];
        }
    }
    // Removal comes last because the member list is read from the group's object up to here.
    remove_gco_entity(slots, group_id);
    return 1;
}

int add_member_parent_dittos(gco_block* block, int owner_id) {
    if (!block || !block->gco_data) return 1;
    ParentDittoPass pass{block, {}};
    return pass.convert_members(owner_id);
}

void add_parent_dittos(gco_block* block) {
    if (!block || !block->gco_data) return;
    ParentDittoPass pass{block, {}};
    for (int id = 0; id < block->num_ents; ++id) {   // the bound grows with the parent dittos
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || !slot.header || !slot.entity) continue;
        const int type = slot.header->entity_type;
        if (type == GCO_DETAIL) {
            // The result is ignored because a detail needs no conversion itself, only the groups
            // among its members.
            pass.convert_members(id);
        } else if (type == GCO_GROUP && slot.header->usage == 'n') {
            if (dissolve_axis_system_group(block, id, -1)) continue;
            if (pass.convert_members(id) == 0) continue;
            const int ditto_id = make_parent_ditto(block, id, 'n');
            if (ditto_id < 0) {
                log_error("Group %d not converted - its parent ditto could not be made\n", id);
                continue;
            }
            gco_data* slots = block->gco_data;
            slots[id].header->entity_type = GCO_DETAIL;
            // The new ditto carries usage 'n' in the group's place, so the former group gives up
            // its standalone usage.
            slots[id].header->usage = 'g';
            static_cast<detail*>(slots[id].entity)->type = GCO_DETAIL;
            add_int_attribute_k_u(slots, id, ATTR_KEY_PARENT_DITTO, "PARENT DITTO", ditto_id, ATTR_UNKNOWN);
        }
    }
}
