// Stand-ins for the writers still to come (see structure_writers.h).
#include "jt/structure_writers.h"

#include "base/message_log.h"

int export_node_file(JtkHierarchy*, const char*, const char*, JtkConfig*, JtkCADExporter*, const char* node_name) {
    log_debug("export_node_file: not built yet; node %s not exported on its own\n", node_name ? node_name : "NULL");
    return 0;
}

int read_sub_assembly_nodes(JtkHierarchy*) {
    log_debug("read_sub_assembly_nodes: not built yet; no SUBNODE properties given\n");
    return 0;
}

int fix_solids_before_output(gco_block*, int*) {
    log_debug("fix_solids_before_output: not built yet; solids written as read\n");
    return 0;
}

int translate_referenced_gco_files(gco_block*, const char*) {
    log_debug("translate_referenced_gco_files: not built yet; no referenced GCO file translated\n");
    return 0;
}
