#include "jt/leaf_part.h"

#include "base/message_log.h"

int32_t reused_part_seen = 0;

void reset_leaf_part_run_state() { reused_part_seen = 0; }

int put_leaf_detail_eai(gco_block*, int, int detail_id, const char*, JtkUnitHierarchy*, JtkPartTable*,
                        Generic_Char_List*, JtkPartTable*, int* status) {
    log_debug("put_leaf_detail_eai: detail %d not written yet\n", detail_id);
    if (status) *status = 0;
    return 0;
}

const char* find_refassyname(gco_block*, int) { return nullptr; }

int get_detail_mtime(gco_block*, int) { return 0; }
