// Deletion of one entity in place (see the header).
#include "geometry/entity_deletion.h"

#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/relations.h"

// Empties one slot in place, keeping its header; the object is freed first, while the header still
// gives the type that freeing goes by.
int delete_gco_entity(gco_data* slots, int id) {
    if (!slots || id < 0) return -1;
    gco_data& slot = slots[id];
    free_gco_entity(slots, id);
    if (slot.attributes) free_attributes(&slot.attributes);
    if (slot.relations) free_relations(&slot.relations);
    if (slot.header) slot.header->entity_type = 0;
    slot.he_id = -1;
    slot.tg_id = GCO_SLOT_FREED;
    return 0;
}
