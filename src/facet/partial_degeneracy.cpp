// Partial-degeneracy repair: not built yet (see partial_degeneracy.h).
#include "facet/partial_degeneracy.h"

#include "base/message_log.h"
#include "base/run_options.h"

int fix_partial_degeneracy(gco_block*, int32_t* found) {
    *found = 0;
    if (run_options.debug_level >= 1) log_debug("Debug: fix_partial_degeneracy not built yet\n");
    return 0;
}
