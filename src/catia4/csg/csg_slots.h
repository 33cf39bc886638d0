// New entities of the CSG primitive readers: one object with its header in
// the slot at the slot counter.
#ifndef KW_CATIA4_CSG_CSG_SLOTS_H
#define KW_CATIA4_CSG_CSG_SLOTS_H

#include <cstdint>

#include "catia4/model/entity_info.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"

// Stores the object (GCO type `type`; realm 'm', status and visibility 'y')
// with the layer, usage and he_id in slot *num_ents, growing the block as
// needed, and increments *num_ents. Its GCO id; -1 when there is no room or
// no header (the object is then the caller's to free).
int32_t append_csg_entity(gco_block* block, int32_t* num_ents, int type, int32_t layer, int usage, int32_t he_id,
                          void* object);

// Stores the primitive record in a new psol of the sub-type (code 2600,
// usage n) in slot *num_ents, with the layer and the CSG solid's entity
// number as its he_id. True when made; otherwise the record (or the psol
// holding it) is freed and false.
template <typename Record>
bool append_primitive_psol(gco_block* block, int32_t* num_ents, int subtype, int32_t layer, int32_t solid,
                           Record* record, void (*free_record)(Record**)) {
    psol* solid_object = record ? create_psol(2600, subtype) : nullptr;
    if (solid_object) solid_object->prim.record = record;
    if (solid_object &&
        append_csg_entity(block, num_ents, GCO_PSOL, layer, KW_USAGE_STANDALONE, solid, solid_object) >= 0)
        return true;
    if (solid_object)
        free_psol(&solid_object);
    else if (record)
        free_record(&record);
    return false;
}

// The same on the CSG solid's own layer. status 0, or -1 when it cannot be made.
template <typename Record>
void store_primitive_psol(int32_t model, int32_t solid, int subtype, Record* record, void (*free_record)(Record**),
                          gco_block* block, int32_t* num_ents, int32_t* status) {
    int32_t layer = 0, layer_status = 0;
    cirlay(&model, &solid, &layer, &layer_status);
    *status = append_primitive_psol(block, num_ents, subtype, layer, solid, record, free_record) ? 0 : -1;
}

#endif
