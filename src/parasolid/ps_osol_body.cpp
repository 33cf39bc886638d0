// Body from open-solid topology (see the header): not built yet.
#include "parasolid/ps_osol_body.h"

#include "base/message_log.h"

int osol_topology_to_ps_body(gco_block*, int32_t id, int* body) {
    log_debug("osol_topology_to_ps_body: not built yet; open solid %d goes face by face\n", id);
    if (body) *body = 0;
    return -1;
}
