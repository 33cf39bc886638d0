// Open-solid topology with extra faces (see the header): not built yet.
#include "parasolid/ps_osol_topology.h"

#include "base/message_log.h"

int osol_topology_with_extra_faces(gco_block*, int32_t solid, ps_osol_topology*) {
    log_debug("osol_topology_with_extra_faces: not built yet; open solid %d has no topology body\n", solid);
    return -1;
}
