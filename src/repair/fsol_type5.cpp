// Type 5 solution of the facetted-solid massage (see fsol_massage.h).
#include "base/message_log.h"
#include "repair/fsol_massage.h"

int solve_type5_point(fsol_massage&, int32_t point) {
    log_debug("solve_type5_point not built yet: point %d left where it is\n", point);
    return -1;
}
