// Reports of entities whose reader is not built yet (see unread_entities.h).
#include "catia4/read/unread_entities.h"

#include <vector>

#include "base/message_log.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"

void log_reader_not_built(const char* reader) {
    if (get_cat_debug_level() >= 1) log_debug("Debug: %s not built yet\n", reader);
}

void report_entity_not_read(int32_t jent, const char* name) {
    log_warn("Warning: %s catia id %d not yet read\n", name, jent);
    raise_read_error();
}

namespace {

// One entity met by the walk, with what the masks need.
struct WalkedEntity {
    int32_t jent, type, subtype, layer, shown;
};

// The types of the passes not built yet, walked once per read.
const int32_t kPassTypes[] = {6, 7, 13, 35, 317, 91, 98, 99, 100, 102};
// Shared by later calls of report_unread_entities and not tied to a model number, so it has to be
// emptied before another model is walked.
std::vector<WalkedEntity> pass_entities;
// Kept apart from the list because a walk that finds nothing leaves it empty and still must not be
// repeated.
bool pass_walk_done = false;

void walk_types(int32_t model, const int32_t* types, int type_count, std::vector<WalkedEntity>* out) {
    out->clear();
    int32_t limit = 0;
    get_entity_limit(&limit);
    int32_t previous = 0;
    int32_t count = type_count;
    // The step bound ends the walk even if gisetl keeps returning entities it has already given.
    for (int32_t step = 0; step <= limit; ++step) {
        int32_t next = 0, end = 0, status = 0;
        gisetl(&model, &count, types, nullptr, &previous, &next, &end, &status);
        if (status != 0 || end == 1 || next <= 0) return;
        previous = next;
        WalkedEntity e{next, 0, 0, 0, 0};
        int32_t size = 0, colour = 0, from_mode = 0;
        // An entity whose info cannot be read is left out, but the walk goes on from it since
        // previous is already set.
        if (entity_info(&model, &next, &e.type, &e.subtype, &size, &e.layer, &e.shown, &colour, &from_mode) == 0) {
            out->push_back(e);
        }
    }
}

bool listed(int32_t type, const int32_t* types, int type_count) {
    for (int i = 0; i < type_count; ++i) {
        if (types[i] == type) return true;
    }
    return false;
}

}  // namespace

void reset_unread_scan() {
    pass_entities.clear();
    pass_walk_done = false;
}

void report_unread_entities(int32_t model, const int32_t* types, int type_count, ReadIdMap gco_ids,
                            const char* name) {
    bool covered = true;
    // One type outside the table is enough for a separate walk: {13, 35} uses the kept list, {13,
    // 20} does not. The 10 is the length of kPassTypes and must change with it.
    for (int i = 0; i < type_count; ++i) covered = covered && listed(types[i], kPassTypes, 10);
    std::vector<WalkedEntity> own;
    if (covered && !pass_walk_done) {
        walk_types(model, kPassTypes, 10, &pass_entities);
        pass_walk_done = true;
    } else if (!covered) {
        walk_types(model, types, type_count, &own);
    }
    int32_t data_length = 0;
    get_data_length(&data_length);
    for (const WalkedEntity& e : covered ? pass_entities : own) {
        // The kept list holds entities of all ten pass types, so those this call did not ask for
        // are dropped here.
        if (!listed(e.type, types, type_count)) continue;
        // An id above data_length is not looked up and counts as unmapped; in the map 0 already
        // means mapped, and only negative values do not.
        if (gco_ids && e.jent <= data_length && gco_ids[e.jent] >= 0) continue;
        int32_t layer = e.layer;
        if (gcheck_mask_cat(e.type, e.subtype, &layer, e.shown) > 0) report_entity_not_read(e.jent, name);
    }
}
