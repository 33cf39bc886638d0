// Post-read stages that the entity listing runs behind their options and that
// are not built yet: part analysis. Each keeps its final name and signature, changes
// nothing in the block and says at the DEBUG level that it is not built yet;
// their options are off unless the user asks for them.
#ifndef KW_POSTREAD_POST_READ_PLACEHOLDERS_H
#define KW_POSTREAD_POST_READ_PLACEHOLDERS_H

#include <cstdint>

#include "gco/gco_block.h"

// Analyses the B-rep solids of the block (solid_id -1: every solid) for gaps,
// slivers, self-intersections and orientation within tolerance. 0.
int analyse_part(gco_block* block, double tolerance, int32_t solid_id);

#endif
