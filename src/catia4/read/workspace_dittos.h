// Space dittos and their detail workspaces: the reader the entity loop calls
// for each space ditto (type 28), and the per-model ditto state.
//
// Not built yet: the reader answers KW_READER_NOT_BUILT (unread_entities.h),
// so every ditto is reported as not yet read.
#ifndef KW_CATIA4_READ_WORKSPACE_DITTOS_H
#define KW_CATIA4_READ_WORKSPACE_DITTOS_H

#include <cstdint>

#include "base/selection_masks.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// Reads a ditto and its workspace into new slots (parent workspace 0 and a
// zero transform at top level); 0, or negative on failure.
int RD_ditto_CATIA(int32_t model, int32_t jent, int32_t parent_workspace, const int32_t saved_masks[KW_ENTMASK_SIZE],
                   const double transform[12], int32_t* gco_ids, gco_block* block, const DrawingList& drawings);
// Workspace reading on, no component matched yet: the state at each model read.
void reset_ditto_state();

#endif
