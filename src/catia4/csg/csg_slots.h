// New entities of the CSG primitive readers: one object with its header in
// the slot at the slot counter.
#ifndef KW_CATIA4_CSG_CSG_SLOTS_H
#define KW_CATIA4_CSG_CSG_SLOTS_H

#include <cstdint>

#include "gco/gco_block.h"

// Stores the object (GCO type `type`; realm 'm', status and visibility 'y')
// with the layer, usage and he_id in slot *num_ents, growing the block as
// needed, and increments *num_ents. Its GCO id; -1 when there is no room or
// no header (the object is then the caller's to free).
int32_t append_csg_entity(gco_block* block, int32_t* num_ents, int type, int32_t layer, int usage, int32_t he_id,
                          void* object);

#endif
