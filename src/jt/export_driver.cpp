// JT export driver and output organisation: the services the front end calls
// (see the header). Output naming, the program name, the making of the
// exporter and the empty part are complete; the export driver itself writes
// nothing yet.
#include "jt/export_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "jt/external_detail_naming.h"
#include "jt/jt_exporter_setup.h"
#include "platform/jtk/jtk_entity_factory.h"

std::string recorded_output_path;

// CAD extension recorded by the first run that appended one; kept for the process.
static std::string recorded_cad_extension;

int put_gco_block_dmtk(gco_block* block, const char* output_name, JtkConfig* config,
                       JtkCADExporter* exporter, int32_t* status, int flag) {
    (void)block;
    (void)output_name;
    (void)config;
    (void)exporter;
    (void)flag;
    if (write_status == 0) write_status = 1;
    print_translator_footer("JT", "", nullptr, 1, FOOTER_NO_DATA);
    if (status) *status = write_status;
    return write_status;
}

namespace {

// Both lines on the console and in the progress file.
void tell(const char* first, const char* second) {
    log_info("%s", first);
    log_info("%s", second);
    screen_print("%s", first);
    screen_print("%s", second);
}

// Counts a write problem of the empty part with its message.
void empty_part_failed(const std::string& message) {
    log_error("%s\n", message.c_str());
    screen_error("ERROR : %s\n", message.c_str());
    if (write_status >= 0) ++write_status;
}

// True when name holds a character that the JT toolkit refuses in a file name.
bool has_rejected_character(const std::string& name) {
    JtkString invalid;
    JtkSanitizeString::GetCharactersToBeSanitized(invalid);
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
        if (std::strchr(invalid.c_str(), c) != nullptr) return true;
    }
    return false;
}

}  // namespace

void put_empty_jt_part(const char* output_name, JtkConfig* config, JtkCADExporter* exporter) {
    (void)config;
    if (run_options.no_empty_parts == 0) {   // stored 0 when the option is given
        tell("\nNo data read, and \"no_empty_parts\" option is selected\n", "so no output file created.\n\n");
        return;
    }
    tell("\nNo data read, an empty JT part will be created, this can\n",
         "be disabled using the  \"no_empty_parts\" option.\n\n");

    std::string edn_name;
    if (run_options.ext_detail_naming) {
        const char* name = get_edn_name_for_input();
        if (name) edn_name = name;
    }

    const PathParts parts = split_path_parts(output_name ? output_name : "");
    std::string directory = parts.directory;
    if (!parts.has_directory) {
        if (config_output_directory && *config_output_directory)
            directory = config_output_directory;
        else
            directory = ".";
    } else if (directory.empty()) {
        directory = "/";   // the output lies in the root directory
    }
    std::string part_name = edn_name;
    if (part_name.empty()) {
        part_name = parts.base;
        if (parts.has_extension && parts.extension != "jt") part_name += "." + parts.extension;
    }

    // The part's file is named after it: a name the toolkit would have to
    // change would leave a file under a name nobody asked for.
    if (part_name.empty() || has_rejected_character(part_name)) {
        empty_part_failed("Empty JT part not written : [" + part_name +
                          "] is not a valid JT file name");
        return;
    }
    if (is_directory((directory + "/" + part_name + ".jt").c_str())) {
        empty_part_failed("Empty JT part not written : " + directory + "/" + part_name + ".jt is a directory");
        return;
    }

    JtkPart* part = JtkEntityFactory::createPart(JtkString(part_name), 0);
    JtkCADExporter* used = exporter ? exporter : JtkEntityFactory::createCADExporter();
    if (!part || !used) {
        empty_part_failed("Empty JT part not written : the JT toolkit could not make it");
        return;
    }
    used->ref();
    if (!used->setOutputPath(JtkString(directory))) {
        empty_part_failed("Empty JT part not written : invalid output directory [" + directory + "]");
        used->unref();
        return;
    }
    used->selectOption(JtkPER_PART);
    JtkEntityList* faults = nullptr;
    if (used->exportJt(part, faults) != 1) {
        std::string reason;
        for (int i = 0; faults && i < faults->numEntities(); ++i) {
            JtkEntity* entity = faults->getEntity(i);
            if (!entity || !entity->isOfType(JtkFAULT)) continue;
            const JtkFault* fault = static_cast<const JtkFault*>(entity);
            if (fault->getSeverity() != JtkFAULT_ERROR || !fault->getMessage()) continue;
            reason = fault->getMessage()->str();
            break;
        }
        empty_part_failed("Empty JT part not written to " + directory + "/" + part_name + ".jt" +
                          (reason.empty() ? std::string() : " : " + reason));
    }
    used->unref();
}

const char* get_edn_name_for_input() {
    static std::string name;
    name.clear();
    // The progress file is read through a stream of its own; the run's
    // stream stays open for appending.
    if (FILE* progress = get_progress_stream()) std::fflush(progress);
    std::string input;
    if (FILE* file = std::fopen(run_options.progress_file, "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, file)) {
            if (!std::strstr(line, "Input file")) continue;
            line[std::strcspn(line, "\r\n")] = '\0';
            const char* separator = std::strrchr(line, '\\');
            const char* slash = std::strrchr(line, '/');
            if (!separator || (slash && slash > separator)) separator = slash;
            if (separator && separator[1] != '\0') input = separator + 1;
            break;
        }
        std::fclose(file);
    }
    if (input.empty()) return nullptr;
    ExternalDetailNaming* edn = ExternalDetailNaming::instance(run_options.ext_detail_naming);
    if (!edn) {
        log_error("ExternalDetailNaming(%s) failed\n",
                  run_options.ext_detail_naming ? run_options.ext_detail_naming : "NULL");
        return nullptr;
    }
    if (edn_mapping_count(edn) == 0) return nullptr;
    const char* mapped = edn->lookup(input.c_str());
    if (!mapped) return nullptr;
    name = mapped;
    return name.c_str();
}

void get_output_name(const char* input_path, char** name) {
    if (!name) return;
    *name = nullptr;
    const PathParts parts = split_path_parts(input_path ? input_path : "");
    const std::string& base = parts.base;
    const std::string& extension = parts.extension;
    const bool has_extension = parts.has_extension;
    std::string result;
    if (run_options.output_file) {
        result = run_options.output_file;
        log_debug("Using output name %s\n", result.c_str());
    } else {
        result = base;
        log_debug("No output file specified : using input name %s\n", result.c_str());
    }
    if (run_options.cad_extension && recorded_cad_extension.empty() && has_extension &&
        !extension.empty() && !strings_equal_nocase(extension.c_str(), "qel") &&
        !strings_equal_nocase(extension.c_str(), "gco")) {
        recorded_cad_extension = extension;
        result += "." + extension;
        log_debug("CAD extension added to name : %s\n", result.c_str());
    }
    *name = strdup(result.c_str());
}

int create_jt_exporter(JtkConfig** config, JtkCADExporter** exporter, const char* version) {
    (void)version;
    JtkConfig* made_config = JtkEntityFactory::createConfig();
    if (config) *config = made_config;
    if (exporter) *exporter = nullptr;
    if (!made_config) {
        log_error("Failed to open a JtTk API Config\n");
        screen_error("Failed to open a JtTk API Config\n");
        return 1;
    }
    JtkCADExporter* made_exporter = JtkEntityFactory::createCADExporter();
    if (!made_exporter) {
        log_error("Failed to open a JtTK API Exporter\n");
        screen_error("Failed to open a JtTk API Exporter\n");
        return 1;
    }
    made_exporter->ref();
    configure_jt_exporter(made_config, made_exporter);
    if (exporter) *exporter = made_exporter;
    return 0;
}

ProgramName::ProgramName(const char* path) : name(nullptr) {
    if (!path) return;
    const char* end = path + std::strlen(path);
    // Trailing separators belong to no component.
    const char* last = end;
    while (last > path && (last[-1] == '/' || last[-1] == '\\')) --last;
    const char* first = last;
    while (first > path && first[-1] != '/' && first[-1] != '\\') --first;
    if (first == last) {
        name = strdup(path);   // empty, or nothing but separators: the whole path
    } else {
        name = strndup(first, static_cast<size_t>(last - first));
    }
}

ProgramName::~ProgramName() { std::free(name); }

PutPartScript* PutPartScript::instance(int create) {
    static PutPartScript* script = nullptr;
    if (!script && create) {
        script = new PutPartScript;
        script->state = uninitialised;
    }
    return script;
}

bool PutPartScript::isScriptRequested(int argc, const char* const* argv) {
    for (int i = 0; argv && i < argc; ++i)
        if (argv[i] && strings_equal_nocase(argv[i], "-writeAssemblyScript")) return true;
    return false;
}

void PutPartScript::printStatus() const {
    static const char* const names[] = {"uninitialised",   "partialInitialisedOK", "initialisedOK",
                                        "scriptNotRequested", "completedScript",   "executedScript",
                                        "abort"};
    const int value = static_cast<int>(state);
    if (value >= 0 && value <= static_cast<int>(abort))
        log_debug("status   : %s\n", names[value]);
    else
        log_error("status   : unknown !!\n");
}

void init_part_script_with_config(PutPartScript* script, int argc, const char* const* argv,
                                  Generic_CharChar_Hash* block_map, const char* config_path,
                                  int cad_code) {
    (void)block_map;
    (void)config_path;
    (void)cad_code;
    if (!script) return;
    if (PutPartScript::isScriptRequested(argc, argv)) {
        // The script writer comes later; until then the run translates the
        // whole input itself.
        log_debug("PutPartScript : assembly-writer script not built yet, -writeAssemblyScript not acted on\n");
    }
    script->state = PutPartScript::scriptNotRequested;
    script->printStatus();
}

void PutPartScript::finishScript() {
    // Nothing to complete until the script writer exists: a script can only
    // reach initialisedOK through it.
    log_debug("PutPartScript::finishScript : assembly-writer script not built yet\n");
}
