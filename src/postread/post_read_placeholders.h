// Post-read stages that the entity listing runs behind their options and that
// are not built yet: part analysis, psurface simplification, feature removal
// and solid orientation. Each keeps its final name and signature, changes
// nothing in the block and says at the DEBUG level that it is not built yet;
// their options are off unless the user asks for them.
#ifndef KW_POSTREAD_POST_READ_PLACEHOLDERS_H
#define KW_POSTREAD_POST_READ_PLACEHOLDERS_H

#include <cstdint>

#include "gco/gco_block.h"

// Analyses the B-rep solids of the block (solid_id -1: every solid) for gaps,
// slivers, self-intersections and orientation within tolerance. 0.
int analyse_part(gco_block* block, double tolerance, int32_t solid_id);

// Replaces B-spline surfaces and curves that are analytic within tolerance by
// their analytic forms. Returns the number of entities simplified: 0.
int simplify_psurfaces(gco_block* block, int32_t entity_count, double faces_tolerance, double edges_tolerance);

// Strips small solids and voids and removes features from solids. 0.
int remove_block_features(gco_block* block);

// Reverses open solids whose faces point towards the model centre. 0.
int orient_solids(gco_block* block);

#endif
