// CSG solid reading driver: the whole-model pass that reads the CSG solids
// with their history into GCO CSG solids.
//
// Not built yet: the pass reads nothing. The isolated solids it would read
// stay unmapped, and the entity loop's isolated-solid reader reports each of
// them as not yet read.
#ifndef KW_CATIA4_CSG_CSG_READER_H
#define KW_CATIA4_CSG_CSG_READER_H

#include <cstdint>

#include "base/selection_masks.h"
#include "gco/gco_block.h"

// The CSG solids of a workspace (0: the current one) into the block, with the
// entity masks saved before the walk changed them; 0 or an error number.
int read_csg_gco(int32_t model, int32_t allocated, int32_t workspace, const int32_t saved_masks[KW_ENTMASK_SIZE],
                 int32_t* gco_ids, gco_block* block);
// Per-model flags of the CSG readers, cleared at the start of each read.
void reset_csg_reader_flags();

#endif
