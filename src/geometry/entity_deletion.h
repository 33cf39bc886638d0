// Deletion of one entity in place: its slot stays in the block (ids of the
// other entities do not move) but holds no live entity any more.
#ifndef KW_GEOMETRY_ENTITY_DELETION_H
#define KW_GEOMETRY_ENTITY_DELETION_H

#include "gco/gco_block.h"

// Frees the entity's object, attribute list and relation list, sets its
// header's entity type to 0, its he_id to -1 and its tg_id to -999. 0, or -1
// for a negative id or a null array.
int delete_gco_entity(gco_data* slots, int id);

#endif
