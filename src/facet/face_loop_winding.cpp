/*
 * Answers zero for every loop and face alike, never reading slots, so null works.
 */
#include "facet/face_loop_winding.h"

#include "base/message_log.h"

int32_t face_loop_winding(gco_data* slots, int32_t face, int32_t d) {
    (void)slots;
    log_debug("face_loop_winding : not built yet - loop %d of face %d counts as not winding\n", d, face);
    return 0;
}
