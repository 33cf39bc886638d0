// Copy of a slot's entity into another slot of the same block, as the curve
// split routines make it: the caller supplies the copied object, this module
// copies the header, the relation and attribute lists (where present) and the
// source system's entity number.
#ifndef KW_GEOMETRY_SLOT_ENTITY_COPY_H
#define KW_GEOMETRY_SLOT_ENTITY_COPY_H

#include <cstdint>

struct gco_data;

// Stores object (already a copy of slot id's object, owned by the slot from now
// on) in slot new_id together with copies of slot id's header, its relation
// list and attribute list when they pass check_gco_pointer (codes 18 and 19),
// and its he_id; tg_id is not touched, nor are the lists of slot new_id that
// have no counterpart to copy. Returns 0; -1 when a copy fails: the
// copies made are freed, slot new_id is unchanged and object stays the caller's.
int copy_slot_entity_parts(gco_data* slots, int32_t id, int32_t new_id, void* object);

// True when slots is set, both ids are non-negative and differ, and slot id
// holds an object whose header carries the GCO type code type_code.
bool slot_holds_type(const gco_data* slots, int32_t id, int32_t new_id, int type_code);

#endif
