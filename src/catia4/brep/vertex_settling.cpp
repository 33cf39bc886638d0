// Settling of curve ends at a vertex (see vertex_settling.h).
#include "catia4/brep/vertex_settling.h"

#include "base/message_log.h"

void snap_curve_ends_to_vertex(gco_data* slots, int32_t vertex_id) {
    (void)slots;
    log_debug("Debug: snap_curve_ends_to_vertex not built yet - vertex %d left as built\n", vertex_id);
}
