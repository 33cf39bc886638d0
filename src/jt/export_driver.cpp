// JT export driver and output organisation: first, minimal form of the
// services the front end calls (see the header). Output naming, the program
// name and the making of the exporter are complete; the services that write
// JT files write nothing yet.
#include "jt/export_driver.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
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

void put_empty_jt_part(const char* output_name, JtkConfig* config, JtkCADExporter* exporter) {
    (void)output_name;
    (void)config;
    (void)exporter;
    if (run_options.no_empty_parts == 0) {   // stored 0 when the option is given
        log_info("\nNo data read, and \"no_empty_parts\" option is selected\n");
        log_info("so no output file created.\n\n");
        screen_print("\nNo data read, and \"no_empty_parts\" option is selected\n");
        screen_print("so no output file created.\n\n");
        return;
    }
    log_info("\nNo data read, an empty JT part will be created, this can\n");
    log_info("be disabled using the  \"no_empty_parts\" option.\n\n");
    screen_print("\nNo data read, an empty JT part will be created, this can\n");
    screen_print("be disabled using the  \"no_empty_parts\" option.\n\n");
}

void get_output_name(const char* input_path, char** name) {
    if (!name) return;
    *name = nullptr;
    std::string input = input_path ? input_path : "";
    std::string base;
    std::string extension;
    bool has_extension = false;
    if (!input.empty()) {
        std::string copy = input;
        char* directory_part = nullptr;
        char* base_part = nullptr;
        char* extension_part = nullptr;
        split_path(&copy[0], &directory_part, &base_part, &extension_part);
        if (base_part) base = base_part;
        if (extension_part) {
            extension = extension_part;
            has_extension = true;
        }
    }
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

int sanitize_name(char* name) {
    if (!name || !*name) return 0;
    JtkString text(name);
    if (!JtkSanitizeString::GetSanitizedFileName(text)) return 0;
    char* sanitized = text.getString();
    if (!sanitized) return 0;
    int changed = 0;
    // The toolkit replaces characters one for one, so the name never grows;
    // the length check keeps that promise for the caller's buffer.
    if (std::strcmp(sanitized, name) != 0 && std::strlen(sanitized) <= std::strlen(name) + 9) {
        log_debug("Name sanitized from [%s] to [%s]\n", name, sanitized);
        std::strcpy(name, sanitized);
        changed = 1;
    }
    JtkEntityFactory::deleteMemory(sanitized);
    return changed;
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

void init_part_script_with_config(PutPartScript* script, int argc, const char* const* argv,
                                  Generic_CharChar_Hash* block_map, const char* config_path,
                                  int cad_code) {
    (void)argc;
    (void)argv;
    (void)block_map;
    (void)config_path;
    (void)cad_code;
    if (script) script->state = PutPartScript::scriptNotRequested;
}

void PutPartScript::finishScript() {
    // Nothing to complete until the script writer exists: a script can only
    // reach initialisedOK through it.
}
