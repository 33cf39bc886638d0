// Feature removal: simplifies the solids of the model to plain closed
// envelopes before they are written. Solids whose box diagonal is not larger
// than the strip value go, B-rep solids with voids keep their outer shell
// only, every remaining solid (an open one sewn into a closed body first) is
// shrink-wrapped, which fills its holes or, in the tagging modes, marks each
// hole with a named point, and an optional cleanup pass marks deleted the
// faces whose edge lists no longer agree with their solid.
#ifndef KW_POSTREAD_FEATURE_REMOVAL_H
#define KW_POSTREAD_FEATURE_REMOVAL_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// The stage, run behind the remove-features modes (run_options
// remove_features, tag_holes, strip_val, strip_voids). 0.
int remove_block_features(gco_block* block);

// Marks deleted (he_id -1) every solid, detail or group member or standalone,
// whose box diagonal is not larger than v, and takes it out of its member list.
void strip_small_solids(gco_block* block, double v);

// Keeps only the first shell of a B-rep solid: the faces of the later shells,
// their edges, edge curves, vertices and surfaces are marked deleted. 0.
int strip_solid_voids(gco_block* block, int32_t solid_id);

// Removes the features of one solid (owner: the detail or group slot holding
// it as member position, or -1 and -1). *count: 0 nothing for the caller to
// change, -1 the solid was removed, else the number of solids in list that
// replace it. 0 in every case.
int remove_solid_features(gco_block* block, int32_t solid_id, int32_t owner, int32_t position, int32_t* count,
                          std::vector<int32_t>& list);

// The cleanup pass: faces of a solid whose edges are no edges, are out of
// range or name faces outside the solid are marked deleted (written at INFO
// level). 1.
int remove_features(gco_block* block);

// Whether face_id is one of the faces of solid_id (a live B-rep or open solid).
bool face_in_solid(const gco_block* block, int32_t solid_id, int32_t face_id);

#endif
