// Entity summary after reading: the listing the translate step prints once the
// reader has filled the block, and the post-read stages behind it.
#ifndef KW_POSTREAD_ENTITY_LISTING_H
#define KW_POSTREAD_ENTITY_LISTING_H

#include <cstdint>

struct gco_data;

// Prints the entity summary of slots[0 .. *entity_count - 1] on the console
// and in the progress file. When nothing was found prints "No entities found"
// and sets *entity_count to 0. In this first form the summary is one line with
// the entity count.
void list_gco_entities(gco_data* slots, int32_t* entity_count);

#endif
