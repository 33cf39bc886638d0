// Stand-ins for the node writers still to come.
#include "jt/node_writers.h"

#include "base/message_log.h"

int put_mass_properties(JtkHierarchy*, gco_block*, int index) {
    log_debug("put_mass_properties: not built yet; mass properties of GCO entity %d not written\n", index);
    return 0;
}

int read_parasolid_part(gco_block*, int detail_id, JtkUnitHierarchy*) {
    log_debug("read_parasolid_part: not built yet; no body read for detail %d\n", detail_id);
    return -1;
}
