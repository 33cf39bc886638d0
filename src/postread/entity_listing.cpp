// Entity summary after reading: first form, which reports only how many
// entities the block holds.
#include "postread/entity_listing.h"

#include "base/message_log.h"

void list_gco_entities(gco_data* slots, int32_t* entity_count) {
    if (!entity_count) return;
    if (!slots || *entity_count <= 0) {
        log_info("No entities found\n");
        screen_print("  No entities found\n");
        *entity_count = 0;
        return;
    }
    log_info("Entities read : %d\n", static_cast<int>(*entity_count));
    screen_print("  Entities read : %d\n", static_cast<int>(*entity_count));
}
