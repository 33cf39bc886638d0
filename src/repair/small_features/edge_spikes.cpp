// Edge spikes and edge-edge width (see edge_spikes.h).
#include "repair/small_features/edge_spikes.h"

#include "base/message_log.h"
#include "gco/attribute_list.h"

int fix_face_all_edge_edge_width(gco_block*, int32_t, int32_t, double*, double) {
    log_debug("fix_face_all_edge_edge_width: not built yet\n");
    return 0;
}

int fix_edge_spike(gco_block*, int32_t, int32_t, double) {
    log_debug("fix_edge_spike: not built yet\n");
    return -1;
}

int delete_attributes_by_key(gco_block* block, int32_t entity_id, int32_t key) {
    if (!block || !block->gco_data || entity_id < 0 || entity_id >= block->num_ents) return 0;
    int index = -1;
    while (find_attribute_by_key(block->gco_data, entity_id, key, &index) == 0) {
        if (delete_attribute(block->gco_data, entity_id, index) != 0) break;
    }
    return 0;
}
