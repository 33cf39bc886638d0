// Process, temporary-directory, attribute and mass-property helpers of the JT
// writers (see the header).
#include "jt/export_helpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"

namespace {

// The arguments, each followed by one blank, for the log.
std::string command_text(const char* const* argv) {
    std::string text;
    for (const char* const* a = argv; a && *a; ++a) {
        text += *a;
        text += ' ';
    }
    return text;
}

// Callers close the progress file while a child runs; the outcome of the
// child still belongs in it.
void reopen_progress_file() {
    if (get_progress_stream()) return;
    run_options.append_progress_file = 1;
    open_progress_file();
}

}  // namespace

int run_process_wait(const char* const* argv) {
    if (get_progress_stream()) log_debug("Command: %s", command_text(argv).c_str());
    os_process process;
    int error = os_start_process(argv, 0, &process);
    if (error == 0) error = os_wait_process(&process);
    reopen_progress_file();
    if (error != 0) {
        log_error("ERROR: %d invoking CreateProcess\n", error);
        return -1;
    }
    log_info("Mirafleet process returned exit code %d\n", process.exit_code);
    return process.exit_code;
}

os_process* run_process_async(os_process* process, const char* const* argv) {
    return run_process_async_to_file(process, argv, nullptr);
}

os_process* run_process_async_to_file(os_process* process, const char* const* argv, const char* output_path) {
    if (!process) return nullptr;
    const int error = os_start_process_to_file(argv, 1, output_path, process);
    if (error == 0)
        log_debug("INFO : Asynchronous process launched OK\n");
    else
        log_error("ERROR: %d invoking CreateProcess\n", error);
    return process;
}

std::string get_temp_dir() {
    static const char* const names[] = {"KWC_TEMP_DIR", "TEMP", "TMP", "TMPDIR"};
    std::string directory = "/tmp";
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && std::strlen(value) > 1) {
            directory = value;
            break;
        }
    }
    if (directory.back() != '/') directory += '/';
    return directory;
}

int get_altmpartname(gco_data* slots, int id, char* text, size_t size) {
    if (!slots || id < 0 || !text || size == 0) return -1;
    const gco_attribute_list* list = slots[id].attributes;
    if (!list || !list->attributes) return -1;
    for (int i = 0; i < list->num_attributes; ++i) {
        const gco_attribute& row = list->attributes[i];
        if (row.key != ATTR_KEY_ALTMPARTNAME || row.value_type != 't') continue;
        const char* value = (row.num_values > 0 && row.values && row.values[0].t) ? row.values[0].t : "";
        std::strncpy(text, value, size - 1);
        text[size - 1] = '\0';
        return 0;
    }
    return -1;
}

int add_mpartname_attribute(gco_data* slots, int id, const char* text) {
    if (!slots || id < 0) return -1;
    int index = 0;
    if (find_attribute_by_key(slots, id, ATTR_KEY_MPARTNAME, &index) == 0) return -2;
    return add_text_attribute_k_u(slots, id, ATTR_KEY_MPARTNAME, "MPARTNAME", text, ATTR_KNOWN);
}

void attribute_type_name(const gco_attribute* row, const char* prefix) {
    if (!row) return;
    if (!prefix) prefix = "";
    const char* word = "undefined attribute";
    switch (row->value_type) {
    case 'c': word = "character attribute"; break;
    case 's': word = "short integer attribute"; break;
    case 'i': word = "integer attribute"; break;
    case 'f': word = "float attribute"; break;
    case 'd': word = "double attribute"; break;
    case 't': word = "text attribute"; break;
    default: break;
    }
    log_info("%sAttribute type %5d %s : %s\n", prefix, row->key, row->name, word);
    if (!row->values) return;
    for (int i = 0; i < row->num_values; ++i) {
        const gco_attribute_value& v = row->values[i];
        switch (row->value_type) {
        case 'c': log_info("%sAttribute item %d %c%c%c\n", prefix, i + 1, '"', v.c, '"'); break;
        case 's': log_info("%sAttribute item %d %c%d%c\n", prefix, i + 1, '"', v.s, '"'); break;
        case 'i': log_info("%sAttribute item %d %c%d%c\n", prefix, i + 1, '"', v.i, '"'); break;
        case 'f':
            log_info("%sAttribute item %d %c%f%c\n", prefix, i + 1, '"', static_cast<double>(v.f), '"');
            break;
        case 'd': log_info("%sAttribute item %d %c%f%c\n", prefix, i + 1, '"', v.d, '"'); break;
        case 't': log_info("%sAttribute item %d %c%s%c\n", prefix, i + 1, '"', v.t ? v.t : "", '"'); break;
        default: break;
        }
    }
}

namespace {

// Running sums of the mass properties of several solids.
struct MassSum {
    double values[5] = {0, 0, 0, 0, 0};   // volume, area, centre x, y, z
    int solids = 0;                        // solids added
    int last_status = -1;                  // last answer of get_solid_mass_properties; -1 before any

    // Adds the solid in slot id when its mass properties can be read.
    void add(gco_data* slots, int id) {
        double solid[5];
        last_status = get_solid_mass_properties(slots, id, solid);
        if (last_status != 0) return;
        if (solids == 0) {
            std::memcpy(values, solid, sizeof values);
        } else {
            values[0] += solid[0];
            values[1] += solid[1];
            // The centre is the running volume-weighted mean; a total volume
            // of zero gives no weight to move it by.
            if (values[0] != 0)
                for (int k = 2; k < 5; ++k) values[k] += (solid[k] - values[k]) * solid[0] / values[0];
        }
        ++solids;
    }
};

bool is_live_type(const gco_data& slot, int type) {
    return slot.header && slot.he_id >= 0 && slot.header->entity_type == type;
}

}  // namespace

int sum_solid_mass_properties(gco_block* block, int id, double values[5]) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents || !block->gco_data[id].header) return -1;
    gco_data* slots = block->gco_data;
    MassSum sum;
    const int type = slots[id].header->entity_type;
    if (type == GCO_DETAIL) {
        const detail* object = static_cast<const detail*>(slots[id].entity);
        if (!object || object->num_ents <= 0 || !object->members) return -1;
        for (int i = 0; i < object->num_ents; ++i) {
            const int member = object->members[i];
            if (member < 0 || member >= block->num_ents) continue;
            if (is_live_type(slots[member], GCO_BREP)) sum.add(slots, member);
        }
    } else if (type == GCO_DESIGN) {
        for (int k = 0; k < block->num_ents; ++k) {
            const gco_data& slot = slots[k];
            if (!slot.header || slot.header->usage != 'n') continue;
            if (slot.header->entity_type == GCO_DITTO) return -1;
            if (slot.header->entity_type == GCO_BREP && slot.he_id >= 0) sum.add(slots, k);
        }
    } else {
        return -1;
    }
    if (sum.solids == 0) return sum.last_status;
    if (values) std::memcpy(values, sum.values, sizeof sum.values);
    return 0;
}

std::string locate_external_file(const char* path) {
    if (!path) {
        log_error("ERROR: Referenced external file is NULL\n");
        return std::string();
    }
    if (*path && file_exists(path)) return path;
    const PathParts parts = split_path_parts(path);
    if (!parts.has_extension) return std::string();
    const std::string local = parts.base + "." + parts.extension;
    if (file_exists(local.c_str())) return local;
    log_error("Unable to locate referenced external file %s\n", path);
    return std::string();
}
