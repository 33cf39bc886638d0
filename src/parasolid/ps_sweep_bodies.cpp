// Swept primitive bodies (see the header): not built yet.
#include "parasolid/ps_sweep_bodies.h"

#include "base/message_log.h"

int linear_sweep_to_ps_bodies(gco_data, gco_block*, std::vector<int>*) {
    log_debug("linear_sweep_to_ps_bodies: not built yet\n");
    return -1;
}

int rotational_sweep_to_ps_bodies(gco_data, gco_block*, std::vector<int>*) {
    log_debug("rotational_sweep_to_ps_bodies: not built yet\n");
    return -1;
}

int fix_contour_end_poles(int, const int32_t*, gco_block*) {
    log_debug("fix_contour_end_poles: not built yet\n");
    return -1;
}

int create_minimum_body(int* body, int* copy) {
    log_debug("create_minimum_body: not built yet\n");
    if (body) *body = 0;
    if (copy) *copy = 0;
    return -1;
}
