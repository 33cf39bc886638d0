// Preparation of the block's curves, faces and B-rep solids for the solid
// kernel before an exact-body output. Not built yet: the pass says so at
// the debug level and leaves the block as it is.
#ifndef KW_REPAIR_PARASOLID_PREPARATION_H
#define KW_REPAIR_PARASOLID_PREPARATION_H

#include <cstdint>

#include "gco/gco_block.h"

// Prepares the entities of slots 0 to count - 1. 0.
int prepare_block_for_parasolid(gco_block* block, int32_t count);

#endif
