// The edge and face helpers that a feature reader runs once its feature
// entity exists: the automatic edge pick of fillets and chamfers (built in
// auto_edge_pick.cpp) and the face list of drafts, shells, thicknesses and
// untils (its picks and face search in feature_faces.h).
#ifndef KW_CATIA4_CSG_FEATURE_HELPERS_H
#define KW_CATIA4_CSG_FEATURE_HELPERS_H

#include <cstdint>

#include "catia4/csg/feature_picks.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// Finds the edges that the fillet or chamfer primitive (CATIA sub-type 26
// or 30) picks and gives them to the feature entity gco_id, as GCO edges of
// its feature_info's edge list.
void auto_pick_edges(int32_t model, int32_t subtype, int32_t primitive, feature_pick* pick, ReadIdMap gco_ids,
                     gco_block* block, int32_t gco_id, int32_t* status);

// Reads the faces that the draft, shell, until or thickness primitive
// (CATIA sub-type 28, 32, 36 or 40) picks into the block and records them in
// the face list of the feature entity gco_id (a flag of 0 beside each): for
// an until the picked face itself, otherwise the faces of the operand's
// local solid on the picked face's surface (find_pick_faces). *status 0; the
// pick reading's status (the picks read before a relimited edge that stopped
// the list are still read); -10 when a pick yields no face (the others are
// still read); the status of a face information query or of the block's
// growth, which ends the reading. The readers do not keep it.
void read_feature_faces(int32_t model, int32_t subtype, int32_t primitive, int32_t gco_id, ReadIdMap gco_ids,
                        gco_block* block, int32_t* status);

#endif
