// Draw symbols (type 95): an occurrence places a symbol definition on a
// background plane by an origin, an angle and a scale. Every element stored
// in the definition's data (an 8-byte header with its length in cells, type,
// subtype and colour, then its own data) becomes GCO entities at the end of
// the block: geometry through the element converter, annotations through
// the drawing annotation dispatch (kept in view space); each is moved by the
// placement, tagged "DSYM" with the definition's identifier and coloured.
// Elements on the occurrence's erase list are left out.
#ifndef KW_CATIA4_DRAFTS_DRAW_SYMBOLS_H
#define KW_CATIA4_DRAFTS_DRAW_SYMBOLS_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// The placement t0..t5 of an occurrence at (x, y), angle (radians), scale s:
// s cos, s sin, -|s| sin, |s| cos, x, y.
void dsymbol_placement(double x, double y, double angle, double scale, double t[6]);

// The occurrence's placement and its definition's entity number (0 when the
// occurrence names none, error 0). error: the read error of sub-record 2
// (-5 when it is missing) or of the definition's identifier.
void read_dsymbol_transform(int32_t model, int32_t jent, int32_t* definition, double t[6], int32_t* error);

// The erase list (sub-record 42): ordinals into `ordinals`; error -5 when the
// occurrence has none, 1992 when it is shorter than its count says.
void read_symbol_erase_list(int32_t model, int32_t jent, std::vector<int32_t>& ordinals, int32_t* error);

// The elements of a definition's data: the first cell of each, in order;
// false when a length word is below 1 or runs past the data.
bool walk_symbol_elements(const XmatCell* data, int32_t cells, std::vector<int32_t>& starts);

// The definition's elements into new slots, moved by t. The status of the
// last element converted or dispatched (0 when it succeeded); the erase
// list's status when none was; -1 when the data cannot be read.
int dr_cat_dsymbol(int32_t model, int32_t jent, int32_t definition, int32_t layer, int32_t shown, int32_t colour,
                   const double t[6], gco_block* block, ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings);

#endif
