// GCO block: growing, trimming and freeing the slot array and its slots.
#include "gco/gco_block.h"

#include <cstdlib>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_memory.h"
#include "gco/relations.h"

void set_unused_slot(gco_data& slot) {
    slot.he_id = GCO_SLOT_UNUSED;
    slot.tg_id = GCO_SLOT_UNUSED;
    slot.header = nullptr;
    slot.relations = nullptr;
    slot.attributes = nullptr;
    slot.entity = nullptr;
}

// Frees the object (by type), header, attribute list and relation list of one
// slot, each when present. Leaves the slot's fields to the caller.
static void free_slot_contents(gco_data* slots, int id) {
    free_gco_entity(slots, id);
    gco_data& slot = slots[id];
    std::free(slot.header);
    if (slot.attributes) free_attributes(&slot.attributes);
    if (slot.relations) free_relations(&slot.relations);
}

int grow_gco_block(gco_block* block, int n) {
    if (!block || block->max_ents < 0) return -1;
    const int64_t capacity = block->max_ents;
    const int64_t fifth = capacity / 5;
    const int64_t step = (n < fifth) ? fifth : 2 * static_cast<int64_t>(n);
    const int64_t new_capacity = capacity + step;
    if (new_capacity > INT32_MAX) return -1;

    // An empty array still gets a real allocation, so that a null array always
    // means nothing was ever allocated.
    size_t bytes = static_cast<size_t>(new_capacity) * sizeof(gco_data);
    if (bytes == 0) bytes = 1;
    // Allocate before changing the block: a failed allocation leaves it as it was.
    gco_data* slots = block->gco_data ? static_cast<gco_data*>(gco_realloc(block->gco_data, bytes))
                                      : static_cast<gco_data*>(gco_malloc(bytes));
    if (!slots) return -1;
    for (int64_t i = capacity; i < new_capacity; ++i) set_unused_slot(slots[i]);
    block->gco_data = slots;
    block->max_ents = static_cast<int32_t>(new_capacity);
    return 0;
}

// Shrinks the array of a block to limit slots when it has more, freeing the
// slots from limit on first; keeps the larger array when the smaller one
// cannot be had.
static void shrink_slot_array(gco_block* block, int64_t limit) {
    if (limit >= block->max_ents) return;
    for (int64_t id = limit; id < block->max_ents; ++id) free_gco_entity_slot(block->gco_data, static_cast<int>(id));
    auto slots = static_cast<gco_data*>(gco_realloc(block->gco_data, static_cast<size_t>(limit) * sizeof(gco_data)));
    if (!slots) return;   // keep the larger array; its slots beyond the limit are freed slots
    block->gco_data = slots;
    block->max_ents = static_cast<int32_t>(limit);
}

void trim_gco_block(gco_block* block) {
    if (!block || !block->gco_data) return;
    const int64_t used = block->num_ents > 0 ? block->num_ents : 0;
    shrink_slot_array(block, used * 5 + 1000);
}

void fit_gco_block(gco_block* block, int32_t spare) {
    if (!block || !block->gco_data) return;
    const int64_t used = block->num_ents > 0 ? block->num_ents : 0;
    const int64_t room = spare > 0 ? spare : 0;
    // At least one slot: a block with an array keeps a real allocation.
    shrink_slot_array(block, used + room > 0 ? used + room : 1);
}

int32_t slot_entity_type(const gco_data* slots, int32_t id) {
    if (slots == nullptr || id < 0 || slots[id].header == nullptr || slots[id].entity == nullptr) return 0;
    return slots[id].header->entity_type;
}

int32_t slot_he_id_or_id(const gco_data* slots, int32_t id) {
    return slot_entity_type(slots, id) != 0 ? slots[id].he_id : id;
}

int free_gco_entity_slot(gco_data* slots, int id) {
    if (!slots || id < 0) return -1;
    free_slot_contents(slots, id);
    gco_data& slot = slots[id];
    slot.header = nullptr;
    slot.relations = nullptr;
    slot.attributes = nullptr;
    slot.entity = nullptr;
    slot.he_id = GCO_SLOT_FREED;
    slot.tg_id = GCO_SLOT_FREED;
    return 0;
}

int free_gco_block(gco_block* block) {
    if (!block) return 0;
    if (std::getenv("KW_DONT_FREE_BLOCK")) return 0;
    if (block->gco_data) {
        // num_ents never legitimately exceeds max_ents; do not walk past the array if it does.
        int32_t count = block->num_ents < block->max_ents ? block->num_ents : block->max_ents;
        for (int32_t id = 0; id < count; ++id) free_slot_contents(block->gco_data, id);
        std::free(block->gco_data);
    }
    block->gco_data = nullptr;
    block->num_ents = 0;
    block->max_ents = 0;
    return 0;
}
