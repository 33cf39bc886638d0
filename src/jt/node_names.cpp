// JT node names (see node_names.h).
#include "jt/node_names.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "postread/live_entities.h"

namespace {

// The text of the last row of entity id named name, or false.
bool last_text_row(gco_block* block, int id, const char* name, std::string& text) {
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    if (!slot || !slot->attributes || !slot->attributes->attributes) return false;
    bool found = false;
    for (int i = 0; i < slot->attributes->num_attributes; ++i) {
        const gco_attribute& row = slot->attributes->attributes[i];
        if (std::strcmp(row.name, name) != 0 || row.value_type != 't' || row.num_values < 1 || !row.values ||
            !row.values[0].t)
            continue;
        text = row.values[0].t;
        found = true;
    }
    return found;
}

bool tag_of(gco_block* block, int id, std::string& text) {
    if (!live_slot(block->gco_data, block->num_ents, id)) return false;
    char* tag = get_text_attribute(block->gco_data, id);
    if (!tag) return false;
    text = tag;
    std::free(tag);
    return true;
}

// Texts used by the unique rule and how often each was used; kept for the process.
std::map<std::string, int>& unique_name_registry() {
    static std::map<std::string, int> registry;
    return registry;
}

}  // namespace

void make_node_name(gco_block* block, int ditto_id, std::string& name) {
    if (!block) return;
    const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, ditto_id, GCO_DITTO);
    if (!placement) return;
    if (run_options.use_instance_names) {
        tag_of(block, ditto_id, name);
        return;
    }
    if (run_options.ext_detail_naming || run_options.cad_extension || run_options.hybrid_jt ||
        run_options.expand_node_names || run_options.fdn_name)
        log_debug("make_node_name: renaming options not built yet; TAG of detail %d used\n", placement->detail_id);
    tag_of(block, placement->detail_id, name);
}

void make_unique_node_name(gco_block* block, int ditto_id, std::string& name) {
    if (!block) return;
    std::string tag, mpartname;
    const bool has_tag = last_text_row(block, ditto_id, "TAG", tag);
    const bool has_mpart = last_text_row(block, ditto_id, "MPARTNAME", mpartname);
    if (!has_tag && !has_mpart) return;
    const std::string& base = has_tag ? tag : mpartname;
    const char* source = has_tag ? "TAG" : "MPART";
    int& uses = unique_name_registry()[base];
    if (uses == 0) {
        name = base;
        log_info("JT node name (unique) [%s] (%s attr)\n", name.c_str(), source);
    } else {
        name = base + "-" + std::to_string(uses);
        log_info("JT node name (unique) [%s] %s with appended UID\n", name.c_str(), source);
    }
    ++uses;
}
