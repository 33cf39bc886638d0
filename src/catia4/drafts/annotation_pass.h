// The drawing annotation pass: after the geometry of the workspace, every
// classic dimension (91), V4 annotation (98), draw text (99), draw arrow
// (100) and draw area (102) that the masks select, that no reader took and
// that lies on a required background plane is read by its reader and
// placed: moved into drawing space (drawing mode) or left in view space on
// its plane, and coloured.
//
// Placement modes of read_ann_gco: 1 drawing mode, 0 view mode (run option
// dim_view_realm), -1 called from a draw ditto or symbol reader with its own
// data buffer (view space).
#ifndef KW_CATIA4_DRAFTS_ANNOTATION_PASS_H
#define KW_CATIA4_DRAFTS_ANNOTATION_PASS_H

#include <cstdint>

#include "catia4/annotations/annotation_reader.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// The decimal separator code into *code: 1 + byte 42 of sub-record 2 of the
// misc1 entity of subtype 1. With *status 0 on entry: *status -11 when the
// record is missing (*code unchanged). Returns *status.
int read_decimal_separator(int32_t model, int32_t* code, int32_t* status);

// One annotation into the block from slot block->num_ents on (the count
// grows by what it made). buffer/cells: the caller's data (mode -1), or null.
// quiet not 0: no "processed" line. 0, or the failing reader's error.
int read_ann_gco(int32_t model, int32_t jent, int32_t type, int32_t subtype, const XmatCell* buffer, int32_t cells,
                 int32_t layer, int32_t shown, int32_t colour, int32_t plane, int32_t count, ReadIdMap gco_ids,
                 gco_block* block, const DrawingList& drawings, int mode, int quiet);


#endif
