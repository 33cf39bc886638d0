/*
 * Resets the entity selection to its default, lays the mask file's lines over it, and turns the
 * reader's success result 1 into 0 after selecting Isol again.
 */
#include "frontend/options/mask_file_step.h"

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/mask_file.h"

int apply_mask_file(const char* path) {
    if (!path || !path[0]) return 1;
    log_debug("Using mask file [%s]\n", path);
    screen_print("Using mask file [%s]\n", path);
    select_all_entity_types();
    run_options.noshow = 0;
    entmask[MASK_ISOL] = 1;
    int result = read_mask_file(path);
    if (result != 1) return result;
    entmask[MASK_ISOL] = 1;
    return 0;
}
