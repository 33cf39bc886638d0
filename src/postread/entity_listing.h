// Entity summary after reading: the listing the translate step prints once the
// reader has filled the block, and the post-read stages behind it.
//
// The summary ("List of gco entities") counts the live entities of the block
// by kind, total and subordinate (usage 'g'), and prints one row per kind that
// holds anything, on the console and at the LIST level of the progress file
// (in XML form inside a kw_entities element, one kw_list element per row).
// With the listing level from LIST_ENTITIES at 1 or more the rows of solids
// and instances are followed by their detail listings. The colour change of
// the entity_colour option is applied to every counted entity while counting.
// Then the stages that the run options switch on run in this order: the
// read-leg surface-check summary, part analysis, psurface simplification (a
// second listing follows when it changed something), the instance/BOM list,
// for the re-listing feature removal and solid orientation, and the attribute
// listing.
#ifndef KW_POSTREAD_ENTITY_LISTING_H
#define KW_POSTREAD_ENTITY_LISTING_H

#include <cstdint>

#include "gco/gco_block.h"

// Listing level from the environment variable LIST_ENTITIES, read on every
// call: unset 0; set but empty 2; only decimal digits their value (held to
// the 32-bit range); anything else 0.
int entity_listing_level();

// Prints the entity summary of slots[0 .. entity_count - 1] and runs the
// post-read stages. True when the table counted something; false after "No
// entities found" (or "Error in reading model" for a negative count), so that
// the translate step writes an empty part. The count is the size of the
// caller's block, which still frees every slot: the listing never changes it.
bool list_gco_entities(gco_data* slots, int32_t entity_count);

// The same on a whole block (num_ents is the count, left as it is) after the
// export driver merged open solids, with feature removal and solid
// orientation among the stages.
bool relist_gco_entities(gco_block* block);

#endif
