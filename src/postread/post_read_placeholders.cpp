// Placeholders of the post-read stages not built yet (see the header).
#include "postread/post_read_placeholders.h"

#include "base/message_log.h"

int analyse_part(gco_block* /*block*/, double /*tolerance*/, int32_t /*solid_id*/) {
    log_debug("Part analysis not built yet - solids not analysed\n");
    return 0;
}

int simplify_psurfaces(gco_block* /*block*/, int32_t /*entity_count*/, double /*faces_tolerance*/,
                       double /*edges_tolerance*/) {
    log_debug("Psurface simplification not built yet - nothing simplified\n");
    return 0;
}

int remove_block_features(gco_block* /*block*/) {
    log_debug("Feature removal not built yet - no features removed\n");
    return 0;
}

int orient_solids(gco_block* /*block*/) {
    log_debug("Solid orientation not built yet - open solids not reoriented\n");
    return 0;
}
