// The STEP BOM converter run (see the header).
#include "jt/step_bom.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_block.h"
#include "gcofile/gco_file.h"
#include "jt/export_helpers.h"
#include "platform/os/system_info.h"

namespace {

// directory joined with name by one '/'.
std::string join_path(const std::string& directory, const char* name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// Opens path new and exclusively for writing, never through a link, readable
// by the user only; closes it again. true when it was made.
bool create_exclusive(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

std::string step_bom_install_directory(bool* from_kw_inst) {
    // An empty value counts as unset, as for the configuration file: it
    // would name a converter relative to the current directory.
    const char* inst = std::getenv("KW_INST");
    if (inst && !*inst) inst = nullptr;
    if (from_kw_inst) *from_kw_inst = inst != nullptr;
    if (inst) return inst;
    return program_install_directory();
}

std::string step_bom_converter_path(const std::string& install) {
    return join_path(join_path(install, "bin"), STEP_BOM_CONVERTER_NAME);
}

std::string step_bom_mapping_path(const std::string& install) {
    return join_path(install, "data/step/stepbom_property_mapping.txt");
}

std::vector<std::string> step_bom_arguments(const std::string& converter, const std::string& gco_path,
                                            const std::string& output_path, const std::string& mapping_path,
                                            int mode, const std::string& progress_path) {
    std::vector<std::string> args = {converter,  gco_path,       output_path,     "default_header", "overwrite",
                                     "ap",       "242",          "ext_ref",       "process_uda",    "cad_prop_map_file",
                                     mapping_path, "val",        "assy_val_props", "mprops",        "presentation",
                                     "none",     "quiet"};
    if (mode == 2) args.push_back("write_bom_ed2");
    args.push_back("append_progress_file");
    args.push_back(progress_path);
    return args;
}

std::string create_step_bom_gco_file(const std::string& temp_dir, const std::string& output_path) {
    // The output's base name without its extension (a name that is only an
    // extension keeps it); one that ends in a separator has none, and the
    // file is named by the route.
    const PathParts parts = split_path_parts(output_path);
    std::string base = parts.base.empty() && parts.has_extension ? "." + parts.extension : parts.base;
    if (base.empty()) base = "stepbom";
    const std::string stem = join_path(temp_dir, base.c_str());
    const std::string plain = stem + ".gco";
    if (create_exclusive(plain)) return plain;
    if (errno != EEXIST && errno != ELOOP) return std::string();
    // The plain name is taken (a kept file of an earlier run, or a name
    // someone else put there): a unique one, made exclusively by mkstemps.
    std::string unique = stem + "_XXXXXX.gco";
    const int fd = mkstemps(&unique[0], 4);
    if (fd < 0) return std::string();
    close(fd);
    return unique;
}

int write_step_bom(gco_block* block, const char* path) {
    const std::string output_path = path ? path : "";
    const std::string gco_path = create_step_bom_gco_file(get_temp_dir(), output_path);
    if (gco_path.empty()) {
        const int error = errno;
        log_error("ERROR : Cannot create the temporary GCO file for %s in %s (%s)\n", output_path.c_str(),
                  get_temp_dir().c_str(), std::strerror(error));
        write_status = 1;
        return -1;
    }
    // The file exists, empty, under a name no one else had; the writer opens
    // it by that name and writes it from the start. A failure is reported by
    // the writer and the converter still runs, as with any other output.
    write_gco_file(gco_path.c_str(), 0, block ? block->gco_data : nullptr, block ? block->num_ents : 0);
    const bool keep = std::getenv("KW_KEEP_STEP_FILES") != nullptr;

    bool from_kw_inst = false;
    const std::string install = step_bom_install_directory(&from_kw_inst);
    const std::string converter = step_bom_converter_path(install);
    if (from_kw_inst) {
        log_info("INFO : Setting qel_stepbom location to : %s (from KW_INST) \n", converter.c_str());
    } else {
        log_warn("WARNING : KW_INST is NOT set \n");
        log_warn("WARNING : Setting qel_stepbom location to : %s \n", converter.c_str());
    }
    if (!file_exists(converter.c_str())) {
        screen_error("ERROR : qel_stepbom executable (%s) not found \n", converter.c_str());
        log_error_progress_only("ERROR : qel_stepbom executable (%s) not found \n", converter.c_str());
        log_error("ERROR : The environment variable KW_INST needs setting to the location \n");
        log_error("ERROR : of the Borvane Installation \n");
        // Nothing will read the interchange file.
        if (!keep) std::remove(gco_path.c_str());
        return -1;
    }

    const std::vector<std::string> args =
        step_bom_arguments(converter, gco_path, output_path, step_bom_mapping_path(install),
                           run_options.write_stepbom == 2 ? 2 : 1, run_options.progress_file);
    log_info("INFO : Invoking qel_stepbom converter with the command :");
    for (const std::string& arg : args) log_continue(" %s", arg.c_str());
    log_continue("\n");

    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // The converter appends to the progress file; run_process_wait opens it
    // again for appending once the converter has ended.
    close_progress_file();
    const int result = run_process_wait(argv.data());
    if (result == -1) {
        write_status = 1;
        log_error("ERROR : qel_stepbom converter cannot be invoked - system error\n");
        log_error("ERROR : This is usually caused by lack of processes ");
        log_error("ERROR : - try closing some processes and resubmit job.\n");
        return -1;
    }
    if (!keep) std::remove(gco_path.c_str());
    return result == 0 ? 1 : -1;
}
