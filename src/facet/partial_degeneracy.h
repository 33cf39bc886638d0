// Repair of partially degenerate surface edges of the faces of solids, run
// after a model read with the run option pdegen.
//
// Not built yet: nothing is checked and found stays 0.
#ifndef KW_FACET_PARTIAL_DEGENERACY_H
#define KW_FACET_PARTIAL_DEGENERACY_H

#include <cstdint>

#include "gco/gco_block.h"

// Checks the faces of the block's solids and fixes them; found receives the
// number of fixes. 0, or non-zero on failure.
int fix_partial_degeneracy(gco_block* block, int32_t* found);

#endif
