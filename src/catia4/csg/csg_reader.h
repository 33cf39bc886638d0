// CSG solid reading driver: the whole-model pass that reads the CSG solids
// (CATIA types 17 and 117 whose data holds a construction history) into GCO
// CSG solids (csol, type 30).
//
// Each selected solid's history is decoded (csg_history.h), every primitive
// or feature operand is read into GCO entities of usage 'g' through
// read_csg_primitive (primitive_dispatch.h), and one csol holds the steps
// (operation code, operand 1, operand 2) with the operands turned into GCO
// ids (> 0) or step references (-s). With the run option csg_entity -1 the
// history is stored as a tree of details instead (csg_tree.h).
//
// A solid whose primitive cannot be read, or that holds an operation this
// reader does not convert, is reported and left out; whatever was made for
// it is freed and num_ents goes back to where it was, so later readers find
// no stale slots. A solid without a readable history goes to the isolated
// solid reader when the isolate mask takes it, and is reported otherwise.
#ifndef KW_CATIA4_CSG_CSG_READER_H
#define KW_CATIA4_CSG_CSG_READER_H

#include <cstdint>

#include "base/selection_masks.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The CSG solids of a workspace (0: the current model; passed on to the
// primitive readers as the detail context) into the block, walking at most
// `allocated` entities, with the entity masks saved before the read changed
// them. 0, or -1 when the next entity cannot be located. Leaves at once
// unless the CSG mask, the option smart or csg_entity -1 asks for solids.
int read_csg_gco(int32_t model, int32_t allocated, int32_t workspace, const int32_t saved_masks[KW_ENTMASK_SIZE],
                 ReadIdMap gco_ids, gco_block* block);

// One solid into the block at *num_ents (advanced by what was stored). 0, or
// -1 when the solid was dropped (a failed primitive, an unsupported
// operation, or a history with nothing to store); a dropped solid leaves
// nothing in the block and *num_ents where it was.
int read_csg_solid_gco(int32_t model, int32_t solid, int32_t layer, int32_t detail_context,
                       const int32_t* saved_masks, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents);

// Splices into csol csol_id the history of every csol that one of its steps
// (codes 1 to 6) takes as an operand, nested ones too; each merged csol gets
// usage 'g'. A nested csol of one step of code 0 gives its operand instead.
// Operands that are no slot of the block are left alone; a csol used more
// than once is merged each time. *status 0, or -1 when memory runs out, a
// csol is met again while its own history is being merged (a cycle), or the
// merged history would pass the step bound.
void merge_nested_csols(int32_t csol_id, gco_block* block, int32_t* status);

// Per-model flags of the CSG readers, cleared at the start of each read.
void reset_csg_reader_flags();

#endif
