// Reports of entities whose reader is not built yet (see unread_entities.h).
#include "catia4/read/unread_entities.h"

#include "base/message_log.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/read/read_context.h"

void log_reader_not_built(const char* reader) {
    if (get_cat_debug_level() >= 1) log_debug("Debug: %s not built yet\n", reader);
}

void report_entity_not_read(int32_t jent, const char* name) {
    log_warn("Warning: %s catia id %d not yet read\n", name, jent);
    raise_read_error();
}

void report_unread_entities(int32_t model, const int32_t* types, int type_count, const int32_t* gco_ids,
                            const char* name) {
    int32_t limit = 0;
    get_entity_limit(&limit);
    int32_t data_length = 0;
    get_data_length(&data_length);
    int32_t previous = 0;
    int32_t count = type_count;
    for (int32_t step = 0; step <= limit; ++step) {
        int32_t next = 0, end = 0, status = 0;
        gisetl(&model, &count, types, nullptr, &previous, &next, &end, &status);
        if (status != 0 || end == 1 || next <= 0) return;
        previous = next;
        if (gco_ids && next <= data_length && gco_ids[next] >= 0) continue;
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, from_mode = 0;
        if (entity_info(&model, &next, &type, &subtype, &size, &layer, &shown, &colour, &from_mode) != 0) continue;
        if (gcheck_mask_cat(type, subtype, &layer, shown) > 0) report_entity_not_read(next, name);
    }
}
