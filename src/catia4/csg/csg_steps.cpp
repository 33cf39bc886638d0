// Pieces shared by the CSG solid readers (see csg_steps.h).
#include "catia4/csg/csg_steps.h"


#include "base/message_log.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/csg_history.h"
#include "catia4/csg/local_solids.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"

namespace {

// Whether the solid has a history sub-record (11) at all, readable or not:
// only a search that finds none says it has not.
bool has_history_record(int32_t solid) {
    int32_t address = 0, length = 0;
    const int r = find_sub_record(entity_data_offset(solid), 11, 1, &address, &length);
    // Results other than -5 and -3 count as present, failures included, so a damaged solid is
    // reported by read_solid_history and not passed over in silence.
    return r != -5 && r != -3;
}

}  // namespace

// 104 and 108 both end as 4, 105 and 109 as 5. 107 lies in neither range and stays 107, which
// csg_step_supported then refuses.
int32_t map_smart_operation(int32_t code) {
    if (code >= 101 && code <= 106) return code - 100;
    if (code == 108) return 4;
    if (code == 109) return 5;
    return code;
}

bool csg_step_supported(int32_t code) {
    return (code >= 0 && code <= 6) || (code >= 11 && code <= 14) || (code >= 18 && code <= 20) || code == 28 ||
           code == 30;
}

const char* listed_operation_name(int32_t code) {
    if (code >= 100 && code <= 106) return csg_operation_name(code - 100);
    if (code == 108) return "Split+ve";
    if (code == 109) return "Split-ve";
    return csg_operation_name(code);
}

// Needs the step before map_smart_operation changes its code, or 108 would be listed under the
// name of 4. The number is printed as later steps refer to it: i = 0 is shown as -1.
void log_history_step(int32_t i, const int32_t* step) {
    if (get_cat_debug_level() != KW_FEATURE_DEBUG_LEVEL) return;
    log_debug("<FEAT> : History step -%d ", i + 1);
    log_continue("%-12s%4d %4d %4d\n", listed_operation_name(step[0]), step[0], step[1], step[2]);
}

bool read_solid_history(int32_t model, int32_t solid, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                        std::vector<int32_t>& history, int32_t* count) {
    const int32_t entities[2] = {solid, 0};
    int32_t n = 0, status = 0;
    get_csg_history_length(&model, entities, &n, &status);
    if (get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL) log_debug("<FEAT> : csol %d  lhistory %d\n", solid, n);
    *count = n;
    // *count is already set here, so the caller has the length even when the result is false.
    if (n < 1) {
        if (entmask[MASK_ISOL] != 0) {
            FaceSlots slots{block, nullptr};
            if (RD_isol_CATIA(model, solid, slots, gco_ids, num_ents) != 0) raise_read_error();
        } else if (has_history_record(solid)) {
            // The history is there but gives no step: damaged.
            log_warn("Warning: CSG solid %d has no readable history - not read as a CSG solid\n", solid);
            raise_read_warning();
        }
        return false;
    }
    // 2 is the mask value for isolated solids alone. The test comes after the branch above so that
    // solids without a history still reach the isolated solid reader in that mode.
    if (entmask[MASK_ISOL] == 2) return false;
    if (!decode_csg_history(&model, entities, n, history, &status)) {
        log_error("ERROR  : no memory for the history of csg solid %d of %d steps\n", solid, n);
        raise_read_error();
        return false;
    }
    return true;
}

// The table is returned even after a warning. Callers don't free it themselves; read_csg_tree_gco
// ends with free_local_solid_tables.
int32_t* local_solid_table_of(int32_t model, int32_t solid) {
    int32_t* table = nullptr;
    int32_t updated = 1, status = 0;
    build_local_solid_table(model, solid, &table, &updated, &status);
    if (updated == 0) {
        log_debug("<FEAT> : Warning solid %d history not updated\n", solid);
        raise_read_warning();
    } else if (status == 2001) {
        log_debug("<FEAT> : Warning solid %d is not a smart solid\n", solid);
        raise_read_warning();
    }
    return table;
}

// The operand that decides differs: {0, 0, x} gives 1, while {4, 12, 0} gives 2 because the second
// operand is missing. {0, 12, 0} gives 0, so a lone operand is still stored.
int empty_history_kind(int32_t count, const int32_t* history) {
    if (count != 1) return 0;
    if (history[0] == 0 && history[1] == 0) return 1;
    if (history[0] == 4 && history[2] == 0) return 2;
    return 0;
}

void drop_made_slots(gco_block* block, ReadIdMap gco_ids, int32_t from, int32_t* num_ents) {
    // The entities are freed while *num_ents still marks their end; resetting the counter first
    // would leave nothing to free.
    if (*num_ents > from) free_made_slots(block->gco_data, gco_ids, from, *num_ents);
    *num_ents = from;
}

bool csg_slot_room(gco_block* block, int64_t slot) {
    FaceSlots slots{block, nullptr};
    // face_slot_room takes a number of slots, not an index: slot 9 needs room for 10.
    return face_slot_room(slots, slot + 1);
}
