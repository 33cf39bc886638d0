// Repair of partially degenerate surface edges of the faces of solids, run
// after a model read with the run option pdegen, and the split of one face at
// such an edge before the kernel.
//
// Not built yet: nothing is checked, found stays 0 and no face is split.
#ifndef KW_FACET_PARTIAL_DEGENERACY_H
#define KW_FACET_PARTIAL_DEGENERACY_H

#include <cstdint>

#include "gco/gco_block.h"

// Checks the faces of the block's solids and fixes them; found receives the
// number of fixes. 0, or non-zero on failure.
int fix_partial_degeneracy(gco_block* block, int32_t* found);

// Splits face face_id, on a psurface with a partially degenerate edge (one
// shorter than tolerance, a length), and adds the new faces to its solid;
// the block may grow. 0, or non-zero on failure.
int split_degenerate_face(gco_block* block, int32_t face_id, double tolerance);

#endif
