// GCO block: the container of a whole GCO model, one growable array of entity
// slots. An entity is named everywhere by the index of its slot, its GCO id;
// every object that refers to another entity stores that entity's GCO id.
//
// The readers of the CATIA model fill a block, every processing stage reads and
// changes it in place, the block operations build temporary blocks and copy
// entities between them, and the translate step frees the block at the end of a
// run. The block owns its slot array; each slot owns its header, relation list,
// attribute list and object.
//
// Slot states (he_id):
//   >= 0  live when header and entity are also set;
//   -1    allocated and never used (tg_id -1, all pointers null);
//   -999  freed by free_gco_entity_slot (tg_id -999, all pointers null); a freed
//         slot is never reused and freeing never moves other entities;
//   other negative values: marked removed by a stage, pointers left in place.
// Readers of a block that want live entities test he_id >= 0.
//
// Creating a block is its creator's job: gco_data an array of the chosen size
// with every slot unused, max_ents that size, num_ents 0, source_system its
// code (or gco_data null and both counts 0, then grow_gco_block). Appending an
// entity: grow when num_ents reaches max_ents, fill slot num_ents, raise num_ents.
#ifndef KW_GCO_GCO_BLOCK_H
#define KW_GCO_GCO_BLOCK_H

#include <cstdint>

struct entity_header;
struct gco_relations;
struct gco_attribute_list;

constexpr int32_t GCO_SLOT_UNUSED = -1;     // he_id and tg_id of a slot never used
constexpr int32_t GCO_SLOT_FREED = -999;    // he_id and tg_id of a slot whose entity was freed

struct gco_data {
    int32_t he_id;                    // entity number in the source system; negative: no live entity (see above)
    int32_t tg_id;                    // second identifier: -1 in a new slot, 0 from the readers, copied by copies
    entity_header* header;            // owned header; null in an unused slot
    gco_relations* relations;         // owned relation list; null when the entity has none
    gco_attribute_list* attributes;   // owned attribute list; null when the entity has none
    void* entity;                     // owned object of the header's entity_type; null when none
};

struct gco_block {
    struct gco_data* gco_data;   // owned slot array of max_ents slots; null when nothing is allocated
    int32_t num_ents;            // slots in use: ids 0 to num_ents-1; the id the next appended entity gets
    int32_t max_ents;            // slots allocated (length of gco_data)
    uint32_t source_system;      // 1 for the CATIA V4 reader's block, all bits set for temporary blocks; not interpreted here
};

// Makes a slot unused: ids -1, every pointer null (nothing is freed).
void set_unused_slot(gco_data& slot);

// The entity type of slot id when it holds a header and an object, else 0
// (also for a null array or a negative id).
int32_t slot_entity_type(const gco_data* slots, int32_t id);

// The object of slot id when slot_entity_type gives `type`, else null.
template <typename T>
T* slot_object(const gco_data* slots, int32_t id, int32_t type) {
    return slot_entity_type(slots, id) == type ? static_cast<T*>(slots[id].entity) : nullptr;
}

// Calls f with a holder (T**) of the object in the untyped slot pointer and
// writes the holder back, so the typed functions that take a holder can work
// on a slot's object.
template <typename T, typename F>
int with_holder(void*& object, F f) {
    auto typed = static_cast<T*>(object);
    const int status = f(&typed);
    object = typed;
    return status;
}

// The source-system id (he_id) of slot id for messages that name an entity:
// the slot's he_id when it holds an entity, else id itself.
int32_t slot_he_id_or_id(const gco_data* slots, int32_t id);

// Grows the slot array for a request of n slots: by a fifth of the capacity c
// when n < c/5, else by 2n. New slots are unused. Returns 0, or -1 when the
// array cannot be allocated or the new capacity would not fit in 32 bits; the
// block is then unchanged. Growing an empty block by 0 allocates an empty array.
int grow_gco_block(gco_block* block, int n);

// Shrinks the array to num_ents * 5 + 1000 slots when it is larger, freeing the
// slots beyond that limit first. When the smaller array cannot be had, the old
// one is kept with its capacity (the slots beyond the limit are then freed slots).
void trim_gco_block(gco_block* block);

// Shrinks the array to num_ents + spare slots (a negative spare counts as 0,
// and the array keeps at least one slot) when it is larger, freeing the slots
// beyond that limit first, as trim_gco_block does with its wider limit: for a
// caller that keeps the block while it builds much else, so that the slots
// held in reserve for appending are given back. Appending later grows the
// array as usual. When the smaller array cannot be had, the old one is kept.
void fit_gco_block(gco_block* block, int32_t spare);

// Frees the entity in slot id (object, header, attribute and relation list) and
// marks the slot freed (-999). num_ents is unchanged. 0, or -1 for a negative id
// or a null array.
int free_gco_entity_slot(gco_data* slots, int id);

// Frees every entity of slots 0 to num_ents-1 and the array; gco_data becomes
// null and both counts 0, source_system is kept. When the environment variable
// KW_DONT_FREE_BLOCK is set (to any value) nothing is freed. Always 0.
int free_gco_block(gco_block* block);

#endif
