// The automatic edge pick of fillets and chamfers (auto_pick_edges,
// declared in feature_helpers.h) with the searches it runs given as a table,
// so that the steps after the searches (storing, the second pass, the
// removal of lone secondary edges, the chaining) can be driven with picks and
// search results made up for the purpose.
#ifndef KW_CATIA4_CSG_AUTO_EDGE_PICK_H
#define KW_CATIA4_CSG_AUTO_EDGE_PICK_H

#include <cstdint>
#include <vector>

#include "catia4/csg/edge_picks.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// Status of a feature none of whose picks gave an edge.
constexpr int32_t KW_AUTO_PICK_NO_EDGES = -10;

// The searches: the pick reader (read_edge_picks' contract) and the two edge
// searches, each true with the CATIA curve entity numbers it found in
// *curves (possibly none), false when it gave no list.
struct AutoPickSearches {
    edge_pick** (*read_picks)(int32_t primitive, int functional, int32_t* count, int32_t* status);
    bool (*find_edges)(int32_t model, int32_t subtype, const edge_pick* pick, ReadIdMap gco_ids, gco_block* block,
                       std::vector<int32_t>* curves);
    bool (*find_gap_edges)(int32_t model, int32_t subtype, const edge_pick* pick, int32_t gco_id, ReadIdMap gco_ids,
                           gco_block* block, std::vector<int32_t>* curves);
};

// The searches of the model: read_edge_picks, find_pick_edges and
// find_tangent_gap_edges.
const AutoPickSearches& model_auto_pick_searches();

// auto_pick_edges with the given searches. *status: that of the chaining
// when the feature ends with edges; KW_AUTO_PICK_NO_EDGES when picks were
// read but none gave an edge; otherwise that of the last curve stored (0).
// Picks that cannot be read are reported and leave the feature without edges
// with status 0, so that its solid is still read.
void auto_pick_edges_using(const AutoPickSearches& searches, int32_t model, int32_t subtype, int32_t primitive,
                           const feature_pick* pick, ReadIdMap gco_ids, gco_block* block, int32_t gco_id,
                           int32_t* status);

#endif
