// The Parasolid read-back of a detail (see node_writers.h).
//
// The file name comes from the model: it is only looked up in the file
// system and handed to the transmit file reader, never run. Names made
// from it are std::strings; the reference is read whole from its attribute
// (no copy into a fixed buffer).
#include "jt/node_writers.h"

#include <string>
#include <system_error>
#include <filesystem>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/export_helpers.h"
#include "parasolid/ps_transmit_file.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/pk/pk.h"

namespace {

// Whether path names a regular file. The test opens nothing, so a pipe or a
// device named by a model cannot block the run.
bool referenced_file_exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Whether the slot has a text row with key 21002; *name its first text
// value (null when the row holds none).
bool find_referenced_part_name(const gco_data& slot, const char** name) {
    *name = nullptr;
    const gco_attribute_list* list = slot.attributes;
    if (!list || !list->attributes) return false;
    for (int i = 0; i < list->num_attributes; ++i) {
        const gco_attribute& row = list->attributes[i];
        if (row.key != ATTR_KEY_ALTMPARTNAME || row.value_type != 't') continue;
        if (row.num_values > 0 && row.values) *name = row.values[0].t;
        return true;
    }
    return false;
}

// The JT part of a node, or null when the node is not one.
JtkPart* xt_body_part(JtkUnitHierarchy* node) {
    if (!node || !node->isOfType(JtkPART)) return nullptr;
    return static_cast<JtkPart*>(node);
}

// The class of a kernel entity: 0 and *cls, or the kernel's code.
int read_back_class(int tag, int* cls) {
    PK_CLASS_t answer = 0;
    const PK_ERROR_code_t code = PK_ENTITY_ask_class(tag, &answer);
    if (code == 0) *cls = answer;
    return code;
}

// The bodies of an assembly's instances on the part, in instance order:
// the number of bodies put there, or -1 when an instance's part could not
// be asked (the bodies put on the part until then stay there).
int put_assembly_bodies(int assembly, JtkPart* part, int* instance_count) {
    int count = 0;
    PK_INSTANCE_t* instances = nullptr;
    if (PK_ASSEMBLY_ask_instances(assembly, &count, &instances) != 0) {
        log_error("Error - unrecognised data in part for read\n");
        return -1;
    }
    *instance_count = count;
    int bodies = 0;
    int result = 0;
    for (int i = 0; instances && i < count; ++i) {
        PK_INSTANCE_sf_t description;
        int cls = 0;
        if (PK_INSTANCE_ask(instances[i], &description) != 0 || read_back_class(description.part, &cls) != 0) {
            log_error("Error - unrecognised data in instance\n");
            result = -1;
            break;
        }
        if (cls == KI_class_body) {
            part->addXTBody(description.part);
            ++bodies;
        } else {
            log_error("Error - instance is not a body \n");
        }
    }
    PK_MEMORY_free(instances);
    return result < 0 ? result : bodies;
}

}  // namespace

const char* locate_referenced_part_file(const char* path, std::string* located) {
    if (!path) {
        log_error("ERROR: Referenced external file is NULL\n");
        return nullptr;
    }
    if (!located) return nullptr;
    if (referenced_file_exists(path)) {
        *located = path;
        return located->c_str();
    }
    const PathParts parts = split_path_parts(path);
    if (!parts.has_extension) return nullptr;
    const std::string here = parts.base + "." + parts.extension;
    if (referenced_file_exists(here)) {
        *located = here;
        return located->c_str();
    }
    log_error("Unable to locate referenced external file %s\n", path);
    return nullptr;
}

int read_parasolid_part(gco_block* block, int detail_id, JtkUnitHierarchy* node) {
    if (!block || !block->gco_data || detail_id < 0 || detail_id >= block->num_ents) return -1;
    const gco_data& slot = block->gco_data[detail_id];
    if (slot.he_id < 0 || !slot.header || slot.header->entity_type != GCO_DETAIL || !slot.entity) return -1;
    const char* reference = nullptr;
    if (!find_referenced_part_name(slot, &reference)) return -1;
    JtkPart* part = xt_body_part(node);
    if (!part) {
        log_debug("Detail %d names a Parasolid file but its node is not a JT part\n", detail_id);
        return -1;
    }

    std::string located;
    const char* path = locate_referenced_part_file(reference, &located);
    if (!path) return -1;
    int tag = 0;
    if (read_xt_file(path, &tag) != 0) return -1;
    int cls = 0;
    if (read_back_class(tag, &cls) != 0) {
        log_error("Error - unrecognised data in part for read\n");
        return -1;
    }
    if (cls == KI_class_body) {
        part->addXTBody(tag);
        log_info("Imported BODY from Parasolid File %s.x_t\n", reference);
        return tag;
    }
    if (cls != KI_class_assembly) return -1;
    int instance_count = 0;
    const int bodies = put_assembly_bodies(tag, part, &instance_count);
    if (bodies < 0) return -1;
    log_info("Imported %d BODIES from Parasolid File %s.x_t\n", instance_count, reference);
    // An assembly that placed no body put nothing on the part: the detail's
    // own entities are written instead.
    return bodies > 0 ? tag : -1;
}
