// Referenced GCO files and their converter processes (see
// referenced_gco_files.h).
#include "jt/referenced_gco_files.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/containers/block_list.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/assembly_objects.h"
#include "jt/export_helpers.h"
#include "jt/jt_exporter_setup.h"
#include "jt/name_sanitizer.h"
#include "jt/node_names.h"
#include "jt/output_naming.h"
#include "jt/structure_writers.h"
#include "platform/os/process.h"
#include "platform/os/system_info.h"

namespace {

// Poll interval of the converter wait.
constexpr useconds_t kPollMicroseconds = 2000 * 1000;

// One converter started and not yet seen to end.
struct ConverterRecord {
    os_process process;     // the child
    std::string jt_file;    // the JT part file it is to write
};

// The converters of the process; capacity fixed at the first start.
struct ConverterTable {
    bool made = false;
    size_t capacity = 0;
    std::vector<ConverterRecord> records;
};

ConverterTable& converter_table() {
    static ConverterTable table;
    return table;
}

// True when a '/'- or '\'-separated component of name is "..".
bool has_parent_component(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

int part_file_already_listed(const BlockStringList* list, const char* name) {
    if (!list || !name || run_options.LA_unique_parts_off == 0) return 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const char* listed = list->get(i);
        if (listed && std::strcmp(listed, name) == 0) return 1;
    }
    return 0;
}

int wait_gco_translations(int limit) {
    ConverterTable& table = converter_table();
    if (limit < 0) limit = 0;
    while (table.records.size() > static_cast<size_t>(limit)) {
        for (size_t i = 0; i < table.records.size();) {
            ConverterRecord& record = table.records[i];
            const int ended = os_poll_process(&record.process);
            if (ended == 0) {
                ++i;
                continue;
            }
            if (ended < 0) {
                // Not our child any more (reaped elsewhere): nothing to wait for.
                log_error("ERROR: %d invoking CloseHandle for Process %d\n", -1, static_cast<int>(record.process.pid));
                record.process.exit_code = -1;
            }
            log_info("Process id %d has completed with Exit Code %d\n", static_cast<int>(record.process.pid),
                     record.process.exit_code);
            if (file_exists(record.jt_file.c_str()))
                screen_print("  Translation has completed with Exit Code %d - JT File \"%s\"\n",
                             record.process.exit_code, record.jt_file.c_str());
            else
                screen_print("  ERROR Translation has completed with Exit Code %d - JT File \"%s\" not created\n",
                             record.process.exit_code, record.jt_file.c_str());
            table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (table.records.size() > static_cast<size_t>(limit)) usleep(kPollMicroseconds);
    }
    return static_cast<int>(table.records.size());
}

int start_gco_translation(const char* gco_file, const char* jt_output_path, const char* part_name) {
    ConverterTable& table = converter_table();
    if (!table.made) {
        table.made = true;
        table.capacity = run_options.max_processes > 0 ? static_cast<size_t>(run_options.max_processes) : 1;
    }
    if (table.records.size() >= table.capacity) wait_gco_translations(static_cast<int>(table.capacity) - 1);
    if (!gco_file || !jt_output_path || !part_name) return -1;

    const std::string name = part_name;
    if (name.empty() || has_parent_component(name)) {
        log_error("Part name [%s] cannot name a JT part file - skipping part translation\n", part_name);
        return -1;
    }
    const PathParts output = split_path_parts(jt_output_path);
    const bool has_directory = output.has_directory;
    const std::string directory = output.directory.empty() && has_directory ? std::string("/") : output.directory;
    const std::string prefix = has_directory ? (directory == "/" ? directory : directory + "/") : std::string();
    const std::string jt_file = structure_mode == JT_STRUCTURE_PER_PART ? prefix + output.base + "/" + name + ".jt"
                                                                        : prefix + name + ".jt";
    const std::string log_folder = prefix + output.base + "_logs";
    if (!is_directory(log_folder.c_str()) && !make_directory(log_folder.c_str()))
        log_error("ERROR Creating Log folder : %s", log_folder.c_str());

    std::string flat = name;
    for (char& c : flat)
        if (c == '/' || c == '\\') c = '_';
    const std::string progress_file = log_folder + "/" + flat + ".progai";
    const std::string log_file = log_folder + "/" + flat + ".log";

    std::string bin;
    if (const char* inst = std::getenv("KW_INST")) {
        bin = std::string(inst) + "/bin";
        log_debug("INFO : Setting qel_jt location to : %s (from KW_INST) \n", bin.c_str());
    } else {
        bin = program_install_directory() + "/bin";
        log_warn("WARNING : KW_INST is NOT set \n");
        log_warn("WARNING : Setting qel_jt location to : %s \n", bin.c_str());
    }
    const std::string converter = bin + "/qel_jt.cmd";

    int result = 0;
    if (!file_exists(converter.c_str())) {
        screen_error("ERROR : qel_jt executable (%s) not found \n", converter.c_str());
        log_error_progress_only("ERROR : qel_jt executable (%s) not found \n", converter.c_str());
        log_error("ERROR : The environment variable KW_INST needs setting to the location \n");
        log_error("ERROR : of the Borvane Installation \n");
        result = -1;
    }
    if (!file_exists(gco_file)) {
        screen_error("ERROR : GCO File (%s) not found \n", gco_file);
        log_error_progress_only("ERROR : GCO File (%s) not found \n", gco_file);
        result = -1;
    }
    if (!file_exists(jt_file.c_str())) {
        log_error("JT File (%s) not found - skipping part translation\n", jt_file.c_str());
        result = -1;
    }
    if (result != 0) return result;

    const char* config = run_options.opts_config ? run_options.opts_config : "";
    std::vector<const char*> argv = {converter.c_str(), gco_file, "-o", jt_file.c_str(), "-z", config,
                                     "progress_file", progress_file.c_str()};
    if (run_options.use_parts) argv.push_back("use_part");
    if (run_options.flush_colours) argv.push_back("flush_colours");
    log_debug("INFO : Invoking qel_jt converter with the command :");
    for (const char* a : argv) log_continue(" %s", a);
    log_continue(" > %s 2>&1\n", log_file.c_str());
    argv.push_back(nullptr);

    ConverterRecord record;
    run_process_async_to_file(&record.process, argv.data(), log_file.c_str());
    if (record.process.pid <= 0) {
        log_error("ERROR : qel_jt converter cannot be invoked - system error\n");
        log_error("ERROR : This is usually caused by lack of processes ");
        log_error("ERROR : - try closing some processes and resubmit job.\n");
        write_status = 1;
        return -1;
    }
    record.jt_file = jt_file;
    table.records.push_back(record);
    log_info("Process id %d has been submitted - GCO File :- \"%s\"\n", static_cast<int>(record.process.pid),
             gco_file);
    screen_print("  Translating File :- \"%s\" ....\n", gco_file);
    return 0;
}

int translate_referenced_gco_files(gco_block* block, const char* output_path) {
    if (structure_mode != JT_STRUCTURE_FULL_SHATTER && structure_mode != JT_STRUCTURE_PER_PART) return 0;
    if (!block || !block->gco_data || !output_path) return 0;
    BlockStringList listed;
    bool attempted = false;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (!live_object<detail>(block->gco_data, block->num_ents, id, GCO_DETAIL)) continue;
        int row = -1;
        if (find_attribute_by_key(block->gco_data, id, ATTR_KEY_GCO_FILE, &row) != 0) continue;
        log_info("Found reference to GCO file - invoking translator\n");
        // The first text value of the row.
        const gco_attribute& text_row = block->gco_data[id].attributes->attributes[row];
        if (text_row.value_type != 't' || text_row.num_values <= 0 || !text_row.values || !text_row.values[0].t)
            continue;
        const std::string reference = text_row.values[0].t;
        // The file where it was found, so that a file located by its name in
        // the working directory and one given with its directory both reach
        // the converter.
        const std::string gco_file = locate_external_file(reference.c_str());
        if (gco_file.empty()) continue;
        for (int32_t d = 0; d < block->num_ents; ++d) {
            const ditto* placement = live_object<ditto>(block->gco_data, block->num_ents, d, GCO_DITTO);
            if (!placement || placement->detail_id != id) continue;
            std::string name;
            make_node_name(block, d, name);
            if (jt_name_sanitize)
                sanitize_name(name);
            else
                for (char& c : name)
                    if (c == '\\') c = '/';
            attempted = true;
            if (part_file_already_listed(&listed, name.c_str())) {
                const std::string unique = name + "_" + std::to_string(d);
                log_debug("Duplcate Part File %s - Add Node Id %d name\n", unique.c_str(), d);
                start_gco_translation(gco_file.c_str(), output_path, unique.c_str());
            } else {
                listed.append(name.c_str());
                start_gco_translation(gco_file.c_str(), output_path, name.c_str());
            }
            if (!run_options.use_instance_names) break;
        }
    }
    if (attempted) wait_gco_translations(0);
    listed.clear();
    return 0;
}
