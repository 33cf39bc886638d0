// Element readers that the entity loop and the element dispatcher call but
// that are not built yet: drawing elements, space texts, composite curves,
// axis systems and sweep entities.
//
// Each has its final name and arguments and answers KW_READER_NOT_BUILT
// (unread_entities.h) without reading anything, so that its callers report
// the entity as not yet read. The space-text reader, which only adds the
// texts attached to an entity that was read, does nothing and answers 0.
// Each family's reader replaces its entry here when it is built.
#ifndef KW_CATIA4_ELEMENTS_PENDING_ELEMENT_READERS_H
#define KW_CATIA4_ELEMENTS_PENDING_ELEMENT_READERS_H

#include <cstdint>

#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// ---- Converters of the element dispatcher (xmat data into one object) ----
int dr_cat_dpoint(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dline(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dcircle(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dellipse(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dparabola(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dhyperbola(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dcrv(const XmatCell* xmat, int32_t cells, void** object);

// ---- Readers of the entity loop ----
// The texts attached to entity jent, after the entity was read; 0.
int dr_cat_space_text(int32_t model, int32_t jent, int32_t layer, int32_t rgb, gco_block* block, int32_t type,
                      const DrawingList& drawings);
// A composite curve (type 24) as separate GCO curves; 0 or -1.
int dr_cat_composite_curve(int32_t model, int32_t jent, int32_t layer, int32_t colour, int usage, int32_t* gco_ids,
                           gco_block* block);
// An axis system (type 8) into one slot; 0, -1, or another value to skip it.
int dr_cat_axis(int32_t model, int32_t jent, const XmatCell* xmat, int32_t cells, int32_t layer, int usage,
                gco_data* slot);
// 'str' sweeps (18) and gpr sweeps (165) into new slots; status 0 when read.
int dr_cat_str_sweep(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status);
int dr_cat_gpr_sweep(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status);

#endif
