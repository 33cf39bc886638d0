// Splitting of the fillet, chamfer and thickness steps of a stored GCO CSG
// solid, so that every feature step carries a single value: a step whose
// picked edges (or faces) have different values becomes a chain of steps,
// one per value, each with a copy of the feature primitive.
//
// The fillet and chamfer splitting is not built yet: it leaves the csol as
// it is. A csol without such steps has nothing to split (status 0); one with
// them keeps its steps unsplit and gets status -1 with a debug line saying
// the splitting is not built yet.
#ifndef KW_CATIA4_CSG_STEP_SPLITTING_H
#define KW_CATIA4_CSG_STEP_SPLITTING_H

#include <cstdint>

#include "gco/gco_block.h"

// Fillet (11) and chamfer (13) steps of csol csol_id.
void split_fillet_chamfer_steps(gco_block* block, int32_t csol_id, int32_t* status);
// Thickness (28) steps of csol csol_id, each split by the distinct offsets
// of its primitive's constraints (constraint i pairs with face i); the
// copies go to new slots at the block's num_ents and their steps, status 1,
// follow the split step. Status 0; the status of a failed constraint read
// (the pass ends there); -1 when a copy could not be made (that step stays
// unsplit, the pass goes on).
void split_thickness_steps(gco_block* block, int32_t csol_id, int32_t* status);

#endif
