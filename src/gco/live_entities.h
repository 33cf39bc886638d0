// Live-entity access for the post-read stages: every stage walks the slots of
// a block and follows the GCO ids stored in objects (faces of solids, curves of
// edges, members of details, details of instances). These helpers answer a
// slot only when the id lies inside the block, the slot holds a live entity
// (he_id >= 0 and a header) and, for the typed form, its header carries the
// type asked for and it has an object, so that no stage casts an object of
// another type or reads past the block.
#ifndef KW_GCO_LIVE_ENTITIES_H
#define KW_GCO_LIVE_ENTITIES_H

#include <cstdint>

#include "gco/entity_header.h"
#include "gco/gco_block.h"

// The slot of id when it is inside slots[0 .. num_ents - 1] and live, else null.
inline const gco_data* live_slot(const gco_data* slots, int32_t num_ents, int32_t id) {
    if (!slots || id < 0 || id >= num_ents) return nullptr;
    const gco_data* slot = &slots[id];
    return (slot->he_id >= 0 && slot->header) ? slot : nullptr;
}

// The GCO type code of a live slot, 0 for none.
inline int live_type(const gco_data* slots, int32_t num_ents, int32_t id) {
    const gco_data* slot = live_slot(slots, num_ents, id);
    return slot ? slot->header->entity_type : 0;
}

// The object of a live slot of the given type, else null.
template <typename T>
T* live_object(const gco_data* slots, int32_t num_ents, int32_t id, int type) {
    const gco_data* slot = live_slot(slots, num_ents, id);
    if (!slot || slot->header->entity_type != type || !slot->entity) return nullptr;
    return static_cast<T*>(slot->entity);
}

// The same over a whole block (null block: null).
template <typename T>
T* live_block_object(const gco_block* block, int32_t id, int type) {
    return block ? live_object<T>(block->gco_data, block->num_ents, id, type) : nullptr;
}

#endif
