// Copy of a slot's entity parts into another slot (see slot_entity_copy.h).
#include "geometry/slot_entity_copy.h"

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_error.h"
#include "gco/relations.h"

// Tests a source slot, and separately copies its parts into another slot, building each copy
// before the target is written. The copy does not test its ids, and neither function is given the
// block size, so both ids must already lie inside the block.
bool slot_holds_type(const gco_data* slots, int32_t id, int32_t new_id, int type_code) {
    if (slots == nullptr || id < 0 || new_id < 0 || id == new_id) return false;
    const gco_data& slot = slots[id];
    return slot.header != nullptr && slot.entity != nullptr && slot.header->entity_type == type_code;
}

int copy_slot_entity_parts(gco_data* slots, int32_t id, int32_t new_id, void* object) {
    gco_data& source = slots[id];
    entity_header* header = copy_entity_header(&source.header);
    gco_relations* relations = nullptr;
    gco_attribute_list* attributes = nullptr;
    bool ok = header != nullptr;
    // A list that does not pass the check counts as absent and is skipped; only a copy that
    // returns null is a failure.
    if (ok && check_gco_pointer(18, &source.relations) == 0) {
        relations = copy_relations(&source.relations);
        ok = relations != nullptr;
    }
    if (ok && check_gco_pointer(19, &source.attributes) == 0) {
        attributes = copy_attributes(&source.attributes);
        ok = attributes != nullptr;
    }
    // If the relation copy failed, for example, only the header is set and gets freed here.
    if (!ok) {
        if (header) free_entity_header(&header);
        if (relations) free_relations(&relations);
        if (attributes) free_attributes(&attributes);
        return -1;
    }
    // Nothing can fail from here on, so the target never holds a partial copy.
    gco_data& target = slots[new_id];
    target.entity = object;
    target.header = header;
    if (relations) target.relations = relations;
    if (attributes) target.attributes = attributes;
    target.he_id = source.he_id;
    return 0;
}
