// JT node names (see node_names.h).
#include "jt/node_names.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/external_detail_naming.h"
#include "gco/live_entities.h"

namespace {

// The first-value texts of the rows of entity id named name, in row order.
std::vector<std::string> text_rows(gco_block* block, int id, const char* name) {
    std::vector<std::string> texts;
    for (AttributeText& row : attribute_text_rows(block, id))
        if (row.name == name) texts.push_back(std::move(row.text));
    return texts;
}

bool first_text_row(gco_block* block, int id, const char* name, std::string& text) {
    std::vector<std::string> texts = text_rows(block, id, name);
    if (texts.empty()) return false;
    text = texts.front();
    return true;
}

bool last_text_row(gco_block* block, int id, const char* name, std::string& text) {
    std::vector<std::string> texts = text_rows(block, id, name);
    if (texts.empty()) return false;
    text = texts.back();
    return true;
}

bool tag_of(gco_block* block, int id, std::string& text) {
    if (!live_slot(block->gco_data, block->num_ents, id)) return false;
    char* tag = get_text_attribute(block->gco_data, id);
    if (!tag) return false;
    text = tag;
    std::free(tag);
    return true;
}

// Cuts name to at most max bytes without splitting a UTF-8 sequence, with a
// counted warning.
void fit_node_name(std::string& name, size_t max = KW_NODE_NAME_MAX) {
    if (name.size() <= max) return;
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    log_warn("JT node name of %zu characters cut to %zu [%.40s...]\n", name.size(), cut, name.c_str());
    ++warning_counter;
    name.resize(cut);
}

// Texts used by the unique rule and how often each was used; kept for the process.
std::map<std::string, int>& unique_name_registry() {
    static std::map<std::string, int> registry;
    return registry;
}

// Base name of the fdn path, taken at the first use and kept for the process.
const std::string& fdn_suffix() {
    static bool taken = false;
    static std::string suffix;
    if (!taken && run_options.fdn_name) {
        taken = true;
        suffix = split_path_parts(run_options.fdn_name).base;
    }
    return suffix;
}

// Step 5 of the standard rule: the name followed by the detail's reference
// file name (or the fdn name).
void expand_node_name(gco_block* block, int detail_id, std::string& name) {
    std::string suffix;
    std::string reference;
    if (first_text_row(block, detail_id, "REFASSYNAME", reference))
        suffix = split_path_parts(reference).base;
    else if (run_options.fdn_name)
        suffix = fdn_suffix();
    else
        return;
    if (suffix.empty()) return;
    if (name.size() + suffix.size() >= KW_EXPAND_NAME_LIMIT) {
        log_warn("disable ExpandNodeNames option name [%s_%s] is too long !\n", suffix.c_str(), name.c_str());
        ++warning_counter;
        return;
    }
    name += "_" + suffix;
    log_info("t 7 - DETAIL ID %s\n", name.c_str());
}

}  // namespace

std::vector<AttributeText> attribute_text_rows(gco_block* block, int id) {
    std::vector<AttributeText> rows;
    if (!block) return rows;
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    if (!slot || !slot->attributes || !slot->attributes->attributes) return rows;
    for (int i = 0; i < slot->attributes->num_attributes; ++i) {
        const gco_attribute& row = slot->attributes->attributes[i];
        if (row.value_type != 't' || row.num_values < 1 || !row.values || !row.values[0].t) continue;
        rows.push_back(AttributeText{row.name, row.values[0].t});
    }
    return rows;
}

int edn_node_name(gco_block* block, int detail_id, std::string& name) {
    if (!block || !run_options.ext_detail_naming) return 0;
    ExternalDetailNaming* edn = ExternalDetailNaming::instance(run_options.ext_detail_naming);
    if (edn_mapping_count(edn) == 0) {
        std::string tag;
        tag_of(block, detail_id, tag);
        // Reported for every node, whatever the previous message was.
        const int flag = get_last_level_flag();
        set_last_level_flag(1);
        log_continue("External Detail Naming : ERROR : Unable to rename assy node [%s]\n", tag.c_str());
        set_last_level_flag(flag);
        return 0;
    }
    if (!live_object<detail>(block->gco_data, block->num_ents, detail_id, GCO_DETAIL)) return 0;
    for (const std::string& reference : text_rows(block, detail_id, "REFASSYNAME")) {
        if (reference.empty()) continue;
        const PathParts parts = split_path_parts(reference);
        const char* mapped = parts.has_extension
                                 ? edn_lookup_with_extension(edn, parts.base.c_str(), parts.extension.c_str())
                                 : edn->lookup(parts.base.c_str());
        if (mapped) {
            name = mapped;
            fit_node_name(name);
            return 1;
        }
    }
    for (const std::string& mpartname : text_rows(block, detail_id, "MPARTNAME")) {
        if (const char* mapped = edn->lookup(mpartname.c_str())) {
            name = mapped;
            fit_node_name(name);
            return 1;
        }
    }
    return 0;
}

void make_node_name(gco_block* block, int ditto_id, std::string& name) {
    if (!block) return;
    const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, ditto_id, GCO_DITTO);
    if (!placement) return;
    const int detail_id = placement->detail_id;
    if (edn_node_name(block, detail_id, name) == 1) return;
    if (run_options.use_instance_names) {
        tag_of(block, ditto_id, name);
        fit_node_name(name);
        return;
    }
    bool named = false;
    if (run_options.cad_extension) {
        std::string mpartname;
        if (first_text_row(block, detail_id, "MPARTNAME", mpartname)) {
            const PathParts parts = split_path_parts(mpartname);
            name = parts.has_extension ? parts.base + "." + parts.extension : parts.base;
            named = true;
        } else {
            log_debug("jt_node_name, failed to get MPARTNAME, will use TAG name\n");
        }
    }
    if (!named) {
        std::string reference;
        bool hybrid = false;
        if (run_options.hybrid_jt && last_text_row(block, detail_id, "REFASSYNAME", reference)) {
            for (const std::string& type : text_rows(block, detail_id, "REFASSYTYPE"))
                if (type == "jt") hybrid = true;
        }
        if (hybrid) {
            const PathParts parts = split_path_parts(reference);
            log_debug("Hybrid JT node name [%s]\n", parts.base.c_str());
            name = parts.base;
        } else {
            tag_of(block, detail_id, name);
        }
    }
    if (run_options.expand_node_names || run_options.fdn_name) expand_node_name(block, detail_id, name);
    fit_node_name(name);
}

void make_unique_node_name(gco_block* block, int ditto_id, std::string& name) {
    if (!block) return;
    std::string tag, mpartname;
    const bool has_tag = last_text_row(block, ditto_id, "TAG", tag);
    const bool has_mpart = last_text_row(block, ditto_id, "MPARTNAME", mpartname);
    if (!has_tag && !has_mpart) return;
    std::string base = has_tag ? tag : mpartname;
    // Room is kept for the "-count" suffix.
    fit_node_name(base, KW_NODE_NAME_MAX - 12);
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
