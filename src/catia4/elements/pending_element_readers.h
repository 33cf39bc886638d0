// Element readers that the entity loop and the element dispatcher call but
// that are not built yet: the sweep entities.
//
// Each has its final name and arguments and answers KW_READER_NOT_BUILT
// (unread_entities.h) without reading anything, so that its callers report
// the entity as not yet read. Each family's reader replaces its entry here
// when it is built.
#ifndef KW_CATIA4_ELEMENTS_PENDING_ELEMENT_READERS_H
#define KW_CATIA4_ELEMENTS_PENDING_ELEMENT_READERS_H

#include <cstdint>

#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// ---- Readers of the entity loop ----
// 'str' sweeps (18) and gpr sweeps (165) into new slots; status 0 when read.
int dr_cat_str_sweep(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status);
int dr_cat_gpr_sweep(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status);

#endif
