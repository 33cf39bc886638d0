// Stand-ins for the node writers still to come.
#include "jt/node_writers.h"

#include "base/message_log.h"

int put_mass_properties(JtkHierarchy*, gco_block*, int index) {
    log_debug("put_mass_properties: not built yet; mass properties of GCO entity %d not written\n", index);
    return 0;
}

int record_library_part(gco_block*, int, int detail_id, const char* part_name) {
    log_debug("record_library_part: not built yet; %s (detail %d) not recorded\n",
              part_name ? part_name : "NULL", detail_id);
    return 0;
}

int library_part_id(gco_block*, int ditto_id) {
    log_debug("library_part_id: not built yet; ditto %d keeps its own id\n", ditto_id);
    return ditto_id;
}

int read_parasolid_part(gco_block*, int detail_id, JtkUnitHierarchy*) {
    log_debug("read_parasolid_part: not built yet; no body read for detail %d\n", detail_id);
    return -1;
}
