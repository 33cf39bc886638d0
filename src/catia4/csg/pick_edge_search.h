// Edges between the picked faces of a fillet or chamfer of a smart CATIA V4
// CSG solid.
//
// An edge pick (edge_picks.h) names the two faces that meet at a picked edge,
// and for a trimmed edge the faces that bound it, but the CSG solid has no
// edge entity for it. The searches here find the edge geometry: they read the
// faces of the operand's local solid that lie near both picked faces into
// scratch slots of the block (from num_ents on, so num_ents does not change),
// take the edges that lie on both picked faces' surfaces (bounded by the
// trims), and release every slot again before they return. The reads go
// through a private copy of the entity map (PickScratchMap), so the caller's
// map is left as it was.
//
// The result of both: a new array (delete[] by the caller) of CATIA entity
// numbers of edge curves, each once (the he_id of an accepted edge's curve
// slot), or null when none.
#ifndef KW_CATIA4_CSG_PICK_EDGE_SEARCH_H
#define KW_CATIA4_CSG_PICK_EDGE_SEARCH_H

#include <cstdint>

#include "catia4/csg/edge_picks.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The edges of the pick: for each pair of a face of face1 and a face of
// face2 (until one pair gives an edge), the edges of the local-solid faces
// whose boxes meet the overlap of the pair's boxes (widened by the pick
// tolerance; in a second round their union) that lie on both faces'
// surfaces, with trims only those the trims bound (or that continue a chain
// one trim started, tangentially). When only one edge lay on both surfaces
// but the trims rejected it, that edge. sub_type: 26 fillet, 30 chamfer.
// *status: the status of the last face or box read (the callers do not test
// it). Null with "<Error>: Failed to get faces for local solid\n" when the
// operand has no local-solid faces.
int32_t* find_pick_edges(int32_t model, int32_t sub_type, const edge_pick* pick, ReadIdMap gco_ids, gco_block* block,
                         int32_t* count, int32_t* status);

// The second attempt for a secondary pick: the edges of the local-solid faces
// near any pair of the picked faces that meet an edge of the feature entity's
// edge list (feature_id: its GCO id) tangentially, at either end.
int32_t* find_tangent_gap_edges(int32_t model, int32_t sub_type, const edge_pick* pick, int32_t feature_id,
                                ReadIdMap gco_ids, gco_block* block, int32_t* count, int32_t* status);

#endif
