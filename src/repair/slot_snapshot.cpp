// Kept copies of block slots for the undo of a failed face split.
#include "repair/slot_snapshot.h"

#include "gco/entity_dispatch.h"

SlotSnapshot::~SlotSnapshot() {
    // Still filled only if restore never ran; the block then keeps its edits.
    for (auto& s : saved_) free_gco_entity_slot(&s.second, 0);
}

bool SlotSnapshot::keep(gco_data* slots, int32_t id) {
    if (id <= 0) return true;
    // The first copy wins, so a repeated call cannot replace the earlier state with an edited one.
    for (auto& s : saved_)
        if (s.first == id) return true;
    gco_data copy;
    set_unused_slot(copy);
    if (copy_gco_entity(slots, id, &copy, 0) != 0) {
        free_gco_entity_slot(&copy, 0);
        return false;
    }
    saved_.emplace_back(id, copy);
    return true;
}

void SlotSnapshot::restore(gco_data* slots) {
    for (auto& s : saved_) {
        free_gco_entity_slot(slots, s.first);
        slots[s.first] = s.second;
        // The slot now owns the entity, so the kept copy must let go of it.
        set_unused_slot(s.second);
    }
    saved_.clear();
}

void clear_new_slots(gco_data* slots, int32_t from, int32_t to) {
    // With from 5 and to 8, slots 5, 6 and 7 are emptied.
    for (int32_t id = from; id < to; ++id) {
        free_gco_entity_slot(slots, id);
        set_unused_slot(slots[id]);
    }
}
