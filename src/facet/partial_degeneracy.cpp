// Partial-degeneracy repair and face split: not built yet (see partial_degeneracy.h).
#include "facet/partial_degeneracy.h"

#include "base/message_log.h"
#include "base/run_options.h"

// Writes found unconditionally, so it must not be null; the block is not read.
int fix_partial_degeneracy(gco_block*, int32_t* found) {
    *found = 0;
    if (run_options.debug_level >= 1) log_debug("Debug: fix_partial_degeneracy not built yet\n");
    return 0;
}

int split_degenerate_face(gco_block*, int32_t face_id, double tolerance) {
    // Not gated by debug_level here, unlike the message in fix_partial_degeneracy, which needs
    // level 1 or higher.
    log_debug("split_degenerate_face : not built yet - face %d not split (tolerance %g)\n", face_id, tolerance);
    return 0;
}
