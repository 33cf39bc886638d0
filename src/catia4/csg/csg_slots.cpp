// New entities of the CSG primitive readers (see csg_slots.h).
#include "catia4/csg/csg_slots.h"

#include "catia4/brep/face_entities.h"
#include "gco/entity_header.h"

// Room and header are secured before the object goes into the slot, and the counter moves last. A
// result of -1 therefore leaves *num_ents unchanged and the object with the caller; with *num_ents
// at 7, success returns 7 and leaves 8.
int32_t append_csg_entity(gco_block* block, int32_t* num_ents, int type, int32_t layer, int usage, int32_t he_id,
                          void* object) {
    if (!object || *num_ents < 0) return -1;
    FaceSlots slots{block, nullptr};
    if (!face_slot_room(slots, static_cast<int64_t>(*num_ents) + 1)) return -1;
    const int32_t id = *num_ents;
    gco_data& slot = block->gco_data[id];
    slot.header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
    if (!slot.header) return -1;
    slot.entity = object;
    slot.he_id = he_id;
    slot.tg_id = 0;
    ++*num_ents;
    return id;
}
