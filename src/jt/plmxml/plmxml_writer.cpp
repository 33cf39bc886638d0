// PLM XML writer (see plmxml_writer.h).
#include "jt/plmxml/plmxml_writer.h"

#include <cstdlib>

#include "base/message_log.h"

int write_plmxml_file(gco_block*, const char* path, const char*) {
    log_debug("write_plmxml_file: not built yet; no PLM XML file written to %s\n", path ? path : "NULL");
    return 0;
}

int classify_detail(gco_block*, int gco_id) {
    log_debug("classify_detail: not built yet; detail %d not classified\n", gco_id);
    return -1;
}

int root_has_geometry(gco_block*) {
    log_debug("root_has_geometry: not built yet\n");
    return 0;
}

int list_top_level_dittos(gco_block*, int* count, int** ids) {
    log_debug("list_top_level_dittos: not built yet\n");
    if (count) *count = 0;
    if (ids) *ids = nullptr;
    return -1;
}

int list_ditto_members(gco_block*, int detail_id, int* count, int** ids) {
    log_debug("list_ditto_members: not built yet; no members listed for detail %d\n", detail_id);
    if (count) *count = 0;
    if (ids) *ids = nullptr;
    return -1;
}
