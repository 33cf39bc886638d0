// Stand-ins for the writers still to come (see structure_writers.h).
#include "jt/structure_writers.h"

#include "base/message_log.h"

int write_cadid_map(gco_block*, int ditto_id, std::string*, std::string*, int mode, JtkHierarchy*) {
    log_debug("write_cadid_map: not built yet; no CADID map row for ditto %d (mode %d)\n", ditto_id, mode);
    return 0;
}

int make_plmxml_node_name(gco_block*, int ditto_id, const char*, int) {
    log_debug("make_plmxml_node_name: not built yet; no PLM XML node name for ditto %d\n", ditto_id);
    return 0;
}

int export_node_file(JtkHierarchy*, const char*, const char*, JtkConfig*, JtkCADExporter*, const char* node_name) {
    log_debug("export_node_file: not built yet; node %s not exported on its own\n", node_name ? node_name : "NULL");
    return 0;
}

int read_sub_assembly_nodes(JtkHierarchy*) {
    log_debug("read_sub_assembly_nodes: not built yet; no SUBNODE properties given\n");
    return 0;
}
