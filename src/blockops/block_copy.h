// Block copy and block move: append every live entity of one gco_block to the
// end of another, each under a new GCO id, with every stored id rewritten so
// that the new entities refer to each other as the old ones did.
//
// The copied set is every live slot of the source and every entity that a
// live B-rep or open solid reaches (faces, surfaces, edges, curves, vertices),
// whatever the state of those slots, as long as they hold a header and an
// object. The new ids follow the target's last entity in the old id order.
//
// The copy builds new objects and leaves the source as it was, apart from one
// clean-up: the edge lists of copied vertices lose their entries that are
// negative or not below the source's num_ents. The move hands the headers,
// lists and objects over: every pointer it takes is set to null in the
// source, whose caller then frees it with free_gco_block.
//
// Both check every entity's type before anything changes, so a refused block
// (a type that cannot be copied or moved) or a target that cannot grow leaves
// both blocks as they were.
#ifndef KW_GCO_BLOCKOPS_BLOCK_COPY_H
#define KW_GCO_BLOCKOPS_BLOCK_COPY_H

#include <cstdint>

#include "gco/gco_block.h"

// Copies the live entities of source to the end of target. 0; -1 when target
// cannot grow (no message) or an entity's type has no copy ("Error in copy
// block - unsupported type %d\n": 5, 11, 12, 17 to 21, 43, outside 1 to 48).
// source and target may be the same block.
int copy_gco_block(gco_block* source, gco_block* target);

// Moves the live entities of source to the end of target, then runs
// copy_move_block_gco_block on target. 0; -1 when target cannot grow, the two
// are the same block, or an entity's type cannot be moved ("Error in move
// block - unsupported type %d\n").
int move_gco_block(gco_block* source, gco_block* target);

// Removes the negative member ids of every live detail of the block, writing
// "copy_move_block_gco_block : Removed Invalid Detail Entities for Detail %d\n"
// for each detail that lost members. Groups are left as they are.
void copy_move_block_gco_block(gco_block* block);

// ---- Shared by the block operations ----

// Target slot receives copies of the source's header and its relation and
// attribute lists (each when it passes check_gco_pointer); ids are the
// caller's. 0, or -1 when the source has no header or a copy failed.
int copy_slot_frame(const gco_data& source, gco_data& target);

// Builds the copy of source's object in target_slots[target_id] by the type in
// source's header, with the stored ids unchanged. A group keeps its NUM_ALLOC
// attribute unless group_num_alloc is set (then copy_gco_group sets it). 0; -1
// when the copy function failed; -2 for a type without a copy here.
int copy_block_object(const gco_data& source, gco_data* target_slots, int32_t target_id, bool group_num_alloc);

#endif
