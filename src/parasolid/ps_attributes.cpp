// Kernel attributes of exact bodies (see ps_attributes.h). The definitions
// and the attribute values are not made yet; the tag map lines are.
#include "parasolid/ps_attributes.h"

#include <cstring>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"

PsAttributeDefs& ps_attribute_defs() {
    static PsAttributeDefs defs;
    return defs;
}

int define_ps_attributes() {
    log_debug("define_ps_attributes : not built yet - no attribute definitions made\n");
    return 0;
}

int attach_ps_attributes(gco_data*, int32_t gco_id, int tag, int row) {
    log_debug("attach_ps_attributes : not built yet - no attributes on gco id %d (tag %d, row %d)\n", gco_id, tag, row);
    return 0;
}

int attach_body_monikers(int body_tag) {
    log_debug("attach_body_monikers : not built yet - no monikers on body tag %d\n", body_tag);
    return 0;
}

int get_xt_entity_id(int tag) {
    log_debug("get_xt_entity_id : not built yet - no XT_ENTITY_ID read from tag %d\n", tag);
    return -1;
}

int find_he_id_table_row(int32_t he_id) {
    log_debug("find_he_id_table_row : not built yet - no row for he_id %d\n", he_id);
    return -1;
}

void log_gco_tag_map(int32_t gco_id, int32_t he_id, int tag, int error, const char* type_name) {
    // A label too long for the messages is left out rather than cut.
    const char* label = std::strlen(entity_id_label) >= 20 ? "" : entity_id_label;
    if (type_name == nullptr) type_name = "";
    if (run_options.gco_tag_map) {
        const int32_t info = run_options.info;
        run_options.info = 1;
        if (tag > 0)
            log_info("GCO_TAG_MAP [%s] : GCO Id [%d] HeId [%d] PS Tag [%d]\n", type_name, gco_id, he_id, tag);
        else
            log_info("GCO_TAG_MAP [%s] : GCO Id [%d] HeId [%d] PS Tag [??]\n", type_name, gco_id, he_id);
        run_options.info = info;
    }
    if (error != 0) {
        log_error("Error in Parasolids write on gco id %d %s %d type %s\n", gco_id, label, he_id, type_name);
    } else if (tag > 0) {
        print_write_message("INFO : gco id %d %s %d Parasolids tag %d ", gco_id, label, he_id, tag);
        log_continue("    ent type %s\n", type_name);
    }
}
