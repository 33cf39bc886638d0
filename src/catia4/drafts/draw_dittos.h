// Draw dittos (type 90): the contents of a detail workspace placed on a
// background plane by a 2D origin, rotation and scale. The workspace is made
// current, its members are read into new slots at the end of the block and
// all of them are moved by the ditto's placement; draw dittos inside it are
// read the same way, nested, each moved by its own placement and then by
// every enclosing one. A draw ditto that places a workspace already being
// read (directly or through other draw dittos), or nests deeper than
// KW_DRAW_DITTO_NESTING_LIMIT, is reported and refused.
#ifndef KW_CATIA4_DRAFTS_DRAW_DITTOS_H
#define KW_CATIA4_DRAFTS_DRAW_DITTOS_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

constexpr int KW_DRAW_DITTO_NESTING_LIMIT = 64;   // draw dittos read inside one another at most
constexpr int32_t KW_DRAW_DITTO_WALK_LIMIT = 50000;   // members walked in one workspace at most

// The twelve values of the placement matrix of a 2D placement t0..t5:
// t0, t1, 0, t2, t3, 0, 0, 0, (t0 t3 - t1 t2) / sqrt(t0^2 + t1^2), t4, t5, 0.
// false when the values are not finite or the placement has no scale.
bool draw_placement_values(const double t[6], double values[12]);

// Reads the draw ditto found in the parent workspace (0: the master). 0; the
// error of read_dditto_transform (14: not in the current view); -1 when its
// contents could not be read or it is refused. The parent workspace (or the
// master) is current again on return.
// The kind name of an element the element converter reads inside a draw
// ditto or a draw symbol, or null for a type it does not read.
const char* draw_member_kind(int32_t type);

int RD_dditto_CATIA_nested(int32_t model, int32_t jent, int32_t parent_workspace, int32_t colour, gco_block* block,
                           ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings);

// The members of the current workspace (the referenced one) into new slots,
// all moved by the placement t0..t5. 0, or -1 when the walk fails or memory
// runs out (the entity count is then left as it was at entry).
int dr_cat_dditto(int32_t model, int32_t workspace, const double t[6], int32_t colour, gco_block* block,
                  ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings);

#endif
