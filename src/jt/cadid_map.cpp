// CADID map file (see cadid_map.h).
#include "jt/cadid_map.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/assembly_objects.h"
#include "jt/output_naming.h"
#include "jt/product_structure.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Also decides how open_map opens the file, so it must become true only once the header is really
// in it.
bool header_written = false;   // the process wrote the header line

const char* attribute_name() {
    return run_options.cadid_attr && *run_options.cadid_attr ? run_options.cadid_attr : "TAG";
}

const char* file_name() {
    return run_options.cadid_fname && *run_options.cadid_fname ? run_options.cadid_fname : "CADID.map";
}

// The failure that ends the file for the run: two warnings, the option off,
// one counted warning.
void give_up(const std::string& message) {
    // The text goes through "%s" because it can hold attribute names or paths, whose percent signs
    // would otherwise be read as format codes.
    log_warn("%s", message.c_str());
    log_warn("Unable to support the 'create_cadid' option\n");
    // This is what stops the work: write_map tests the option on entry and write_member_rows
    // before each member, so an ongoing descent unwinds without further rows.
    run_options.create_cadid = 0;
    ++warning_counter;
}

// The first text value of the entity's first attribute row whose name is
// name; null when there is none (a row without a text value counts as none).
const char* occurrence_value(gco_block* block, int id, const char* name) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    const gco_attribute_list* list = block->gco_data[id].attributes;
    if (!list || !list->attributes) return nullptr;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (std::strcmp(row.name, name) != 0) continue;
        if (row.value_type != 't' || row.num_values < 1 || !row.values || !row.values[0].t) return nullptr;
        return row.values[0].t;
    }
    return nullptr;
}

// The ditto members of the detail that ditto id places, in member order;
// empty for an entity that is not a ditto.
std::vector<int> member_dittos(gco_block* block, int id) {
    std::vector<int> out;
    if (!block || !block->gco_data) return out;
    // The way leads from the ditto to its detail and on to the detail's members. Members of other
    // types are dropped, so a detail without dittos also gives an empty list, which write_map
    // treats as a leaf.
    const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, id, GCO_DITTO);
    if (!placement) return out;
    const detail* object = live_object<detail>(block->gco_data, block->num_ents, placement->detail_id, GCO_DETAIL);
    for (int32_t i = 0; object && object->members && i < object->num_ents; ++i)
        if (live_type(block->gco_data, block->num_ents, object->members[i]) == GCO_DITTO)
            out.push_back(object->members[i]);
    return out;
}

const char* node_extension(JtkHierarchy* node) {
    if (node->isOfType(JtkASSEMBLY)) return ".asm";
    if (node->isOfType(JtkPART)) return ".part";
    // An instance has no extension of its own and ends here; CadidName then asks the node it
    // stands for.
    return nullptr;
}

// Declared ahead because write_map and write_member_rows call each other.
int write_map(gco_block* block, int id, std::string* occurrence_chain, std::string* cadid_chain, int mode,
              JtkHierarchy* node, std::vector<int>* open_details);

// Mode 1 for the dittos below an instance of a sub-assembly: every member
// ditto with the private chain. A detail that places itself again would
// never end; it is reported and left out.
void write_member_rows(gco_block* block, int id, const std::vector<int>& members, std::string* occurrence,
                       std::string* cadid_chain, JtkHierarchy* node, std::vector<int>* open_details) {
    const int detail_id = block->gco_data[id].entity ? static_cast<const ditto*>(block->gco_data[id].entity)->detail_id
                                                     : -1;
    // The list holds the details on the current path down, not all those visited. Detail 5 placing
    // 8, which places 5 again, is caught, while 5 placing 8 twice side by side is allowed because
    // each descent removes its entry at the end.
    for (int open : *open_details)
        if (open == detail_id) {
            give_up("CADID map: detail " + std::to_string(detail_id) + " places itself - no further rows\n");
            return;
        }
    if (open_details->size() >= static_cast<size_t>(MAX_DETAIL_NESTING)) {
        give_up("CADID map: details nested deeper than " + std::to_string(MAX_DETAIL_NESTING) +
                " - no further rows\n");
        return;
    }
    open_details->push_back(detail_id);
    for (int member : members) {
        if (!run_options.create_cadid) break;
        // Mode 1 works on its own copy of the occurrence chain, so every member starts from the
        // same prefix.
        write_map(block, member, occurrence, cadid_chain, 1, node, open_details);
    }
    open_details->pop_back();
}

// Opens the map file: for writing at the first write of the process, else
// for appending.
FILE* open_map(const std::string& path) { return std::fopen(path.c_str(), header_written ? "a" : "w"); }

int write_map(gco_block* block, int id, std::string* occurrence_chain, std::string* cadid_chain, int mode,
              JtkHierarchy* node, std::vector<int>* open_details) {
    if (!run_options.create_cadid || !occurrence_chain || !cadid_chain) return 0;
    std::vector<int> members;
    if (mode == 1) members = member_dittos(block, id);

    std::string name;
    if (node) {
        JtkHierarchy* named = node;
        if (!members.empty() && node->isOfType(JtkINSTANCE)) {
            JtkHierarchy* original = static_cast<JtkInstance*>(node)->getOriginal();
            if (original) named = original;
        }
        if (!CadidName(named, &name)) name.clear();
    }

    const char* attribute = attribute_name();
    const char* value = occurrence_value(block, id, attribute);
    // The attribute is required in both modes, for inner levels as well as leaves, since a gap
    // would leave the chain of names incomplete.
    if (!value) {
        give_up(std::string("One or more '") + attribute + "' attributes are missing from the assembly\n");
        const std::string path = cadid_map_path(output_jt_path);
        if (FILE* file = open_map(path)) {
            std::fprintf(file, "\nWARNING!! Incomplete Data\n");
            std::fprintf(file, "One or more '%s' attributes are missing from the assembly\n", attribute);
            std::fclose(file);
        }
        return 0;
    }
    const size_t value_length = std::strlen(value);
    // Both lengths are tested before anything is appended, so a refused step leaves both chains
    // unchanged. The 1 stands for the separator and is counted even for a first entry: a chain of
    // 1000 takes a value of 22 (1023) but not one of 23 (1024).
    if (occurrence_chain->size() + value_length + 1 >= CADID_CHAIN_LIMIT ||
        cadid_chain->size() + name.size() + 1 >= CADID_CHAIN_LIMIT) {
        give_up("CADID Reference is greater than " + std::to_string(CADID_CHAIN_LIMIT) + " characters\n");
        return 0;
    }
    if (mode == 0) {
        // Occurrence names are joined by commas and node references by semicolons. Nothing here
        // removes the entries again, so a caller that goes on to a sibling must restore the
        // earlier chains itself.
        if (!occurrence_chain->empty()) *occurrence_chain += ",";
        *occurrence_chain += value;
        if (!cadid_chain->empty()) *cadid_chain += ";";
        *cadid_chain += name;
        return 0;
    }
    if (mode != 1) return 0;

    // A copy, because the caller's chain must stay as it is in mode 1.
    std::string occurrence = *occurrence_chain;
    if (!occurrence.empty()) occurrence += ",";
    occurrence += value;
    // An entity with member dittos gets no row of its own; only the leaves below it write one.
    if (!members.empty()) {
        write_member_rows(block, id, members, &occurrence, cadid_chain, node, open_details);
        return 0;
    }
    const std::string path = cadid_map_path(output_jt_path);
    FILE* file = open_map(path);
    if (!file) {
        give_up("Failed to Open CADID.map file '" + path + "'\n");
        return 0;
    }
    // The header goes out together with the first row, so a run without leaf rows does not write
    // it.
    if (!header_written) {
        screen_print("\nWriting CADID File '%s'\n\n", path.c_str());
        std::fprintf(file, "CADID,catiaOccurrenceName\n");
        header_written = true;
    }
    // The colon closes the reference: chain "R.asm;1;0" and name "P.part;9;12" give
    // "R.asm;1;0;P.part;9;12:".
    const std::string cadid = cadid_chain->empty() ? name + ":" : *cadid_chain + ";" + name + ":";
    // The quotes keep the commas of the occurrence chain inside one field of the comma-separated
    // row.
    std::fprintf(file, "%s,\"%s\"\n", cadid.c_str(), occurrence.c_str());
    std::fclose(file);
    return 0;
}

}  // namespace

std::string cadid_map_path(const std::string& jt_output_path) {
    // Both kinds of slash count, whichever comes last: "out/x.jt" gives the directory "out/", and
    // "x.jt" gives "./".
    const size_t separator = jt_output_path.find_last_of("/\\");
    const std::string directory = separator == std::string::npos ? std::string("./")
                                                                  : jt_output_path.substr(0, separator + 1);
    return directory + file_name();
}

int CadidName(JtkHierarchy* node, std::string* name) {
    if (!node || !name) return 0;
    // Only a note in the log; the name is used all the same.
    if (!node->name().isUTF8Encoded()) log_info("Name of node is NOT UTF8 encoded \n");
    const char* extension = node_extension(node);
    if (!extension && node->isOfType(JtkINSTANCE)) {
        JtkHierarchy* original = static_cast<JtkInstance*>(node)->getOriginal();
        if (original) extension = node_extension(original);
    }
    if (!extension) {
        std::fprintf(stderr, "CadidName() found unknown node type\n");
        return 0;
    }
    int id = 0;
    if (!node->getId(id)) id = 0;
    *name = node->name().str() + extension + ";" + std::to_string(node->getNumber()) + ";" + std::to_string(id);
    return 1;
}

int write_cadid_map(gco_block* block, int id, std::string* occurrence_chain, std::string* cadid_chain, int mode,
                    JtkHierarchy* node) {
    // Each outside call starts with no open details, and the recursion below shares this one list.
    std::vector<int> open_details;
    return write_map(block, id, occurrence_chain, cadid_chain, mode, node, &open_details);
}

// The next write then opens the file for writing and empties it.
void reset_cadid_map_header() { header_written = false; }
