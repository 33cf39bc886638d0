// Placeholders of the post-read stages not built yet (see the header).
#include "postread/post_read_placeholders.h"

#include "base/message_log.h"

int analyse_part(gco_block* /*block*/, double /*tolerance*/, int32_t /*solid_id*/) {
    log_debug("Part analysis not built yet - solids not analysed\n");
    return 0;
}
