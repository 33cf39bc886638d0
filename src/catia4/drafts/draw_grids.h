// Point grids (type 85) and line grids (type 92) of a drawing: one GCO point
// per grid node, one two-point GCO string per grid line, on the grid's
// background plane (drawing space when a drawing lies on it, else moved into
// the workspace by the plane's transform).
//
// Grid data (8-byte words, doubles in the file's form):
//   WORD  DESCRIPTION
//   0, 1  origin x, y
//   2, 3  angles a1, a2 of the two directions (radians)
//   4, 5  steps d1, d2
//   6     four signed 16-bit counts c1, c2, c3, c4: steps towards -1st, -2nd, +1st, +2nd
//   7     point grids: two signed 16-bit subdivision counts s1, s2
#ifndef KW_CATIA4_DRAFTS_DRAW_GRIDS_H
#define KW_CATIA4_DRAFTS_DRAW_GRIDS_H

#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// Most entities one grid may make; a grid that claims more is refused.
constexpr int64_t KW_GRID_ENTITY_LIMIT = 1000000;

// The grid's data (sub-record 2) as 8-byte words: 0, or -1 when it is missing.
int read_grid_data(int32_t jent, std::vector<XmatCell>& data);

// The grid's entities from slot block->num_ents on (the count grows by what
// was placed). 0; -1 data too short, negative or too many counts, not on a
// required plane, or an entity that could not be made or placed; the error
// of entity_bpln when the plane cannot be found.
int dr_cat_dpg(int32_t model, int32_t jent, int32_t lmat, const XmatCell* data, int32_t layer, gco_block* block,
               const DrawingList& drawings);
int dr_cat_dlg(int32_t model, int32_t jent, int32_t lmat, const XmatCell* data, int32_t layer, gco_block* block,
               const DrawingList& drawings);

#endif
