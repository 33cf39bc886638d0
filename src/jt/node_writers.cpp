// Stand-in for the node writer still to come.
#include "jt/node_writers.h"

#include "base/message_log.h"

int read_parasolid_part(gco_block*, int detail_id, JtkUnitHierarchy*) {
    log_debug("read_parasolid_part: not built yet; no body read for detail %d\n", detail_id);
    return -1;
}
