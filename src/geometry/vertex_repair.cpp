#include "geometry/vertex_repair.h"

#include "base/message_log.h"

int32_t repair_vertex_on_surface(gco_data* slots, int vertex_id, double tolerance) {
    (void)slots;
    log_debug("repair_vertex_on_surface : not built yet - vertex %d left as it is (tolerance %g)\n", vertex_id,
              tolerance);
    return -1;
}
