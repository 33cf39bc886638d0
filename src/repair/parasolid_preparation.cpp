// Preparation of the block for the solid kernel (see parasolid_preparation.h): not built yet.
#include "repair/parasolid_preparation.h"

#include "base/message_log.h"

int prepare_block_for_parasolid(gco_block*, int32_t count) {
    log_debug("prepare_block_for_parasolid: not built yet; %d entities left as read\n", count);
    return 0;
}
