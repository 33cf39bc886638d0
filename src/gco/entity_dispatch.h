// Dispatch by type: free, copy and print the object of one entity slot by the
// GCO type code in its header.
//
// Each object family has one case per type it serves in the switch of each
// dispatcher in entity_dispatch.cpp. Types without an object (5, 12, 17 to 21,
// 43) and codes outside 1 to 48 are left alone by free_gco_entity and
// print_gco_data and refused by copy_gco_entity, as are the types that are
// copied with their sub-entities elsewhere (11, 14, 15, 26, 27, 30).
#ifndef KW_GCO_ENTITY_DISPATCH_H
#define KW_GCO_ENTITY_DISPATCH_H

#include "gco/gco_block.h"

// Frees the object of slot id by its type and sets the slot's entity to null.
// Nothing happens when the slot has no header or no object, or for a type
// without an object (5, 12, 17 to 21, 43, outside 1 to 48).
void free_gco_entity(gco_data* slots, int id);

// Puts object, of GCO type type, in slot id in place of its object, which is
// freed by its type (free_gco_entity); the header's type becomes type. The
// slot must have a header; a conversion of an entity's curve or surface
// (a string made a pcurve) keeps the entity's id, header fields and lists.
// Returns 0; -1, nothing changed, for a null array, a negative id, a slot
// without header or a null object.
int replace_gco_entity(gco_data* slots, int id, int type, void* object);

// Copies slot source_id of source_slots into slot target_id of target_slots:
// ids, header, relation and attribute lists, then the object by its type.
// Stored GCO ids inside the object are copied unchanged. Returns 0, or -1 for a
// type that is not copied here (logged "Error in copy gco_data entity -
// unsupported type %d\n"; the ids, header and lists are copied by then), a
// source slot without header, a null array or a negative id.
int copy_gco_entity(gco_data* source_slots, int source_id, gco_data* target_slots, int target_id);

// The object part of copy_gco_entity: stores a copy of source's object, made
// by the type in source's header, in target_slots[target_id].entity (a group
// through copy_gco_group, which also sets the target's NUM_ALLOC). Stored GCO
// ids are copied unchanged. 0; -1 when the copy failed or an argument is
// missing; -2, without a message, for a type that is not copied here.
int copy_gco_object(const gco_data& source, gco_data* target_slots, int target_id);

// Writes the slot, its header and its object through log_info.
void print_gco_data(const gco_data* slot);

#endif
