// Per-run driver (see the header).
//
// Sections: process-wide script state; banner path; the run.
#include "frontend/run_driver.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/config_values.h"
#include "base/containers/string_list.h"
#include "base/containers/text_string.h"
#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/program_code.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/model_file.h"
#include "frontend/banner.h"
#include "frontend/config/config_file_location.h"
#include "frontend/config/config_file_reader.h"
#include "frontend/config/config_options.h"
#include "frontend/options/mask_file_step.h"
#include "frontend/options/option_parser.h"
#include "frontend/options/options_listing.h"
#include "frontend/translate.h"
#include "geometry/surface_newton.h"
#include "jt/export_driver.h"
#include "platform/os/process.h"

// ---- Process-wide script state -------------------------------------------------

namespace {

// The command line of the run under way, for its confirm step when the
// process must end at once.
int early_end_argc = 0;
const char* const* early_end_argv = nullptr;

void confirm_at_early_end(int) { confirm_early_end(early_end_argc, early_end_argv); }

// CAD code the assembly-writer script is set up with for this translator.
constexpr int KW_SCRIPT_CAD_CODE = 49;

// Length of the CATIA model title.
constexpr size_t KW_CATIA_TITLE_SIZE = 80;

bool assembly_script_prepared = false;   // the script was set up by the first run
bool assembly_script_invalid = false;    // its options were invalid: every run stops

}  // namespace

void reset_assembly_script_state() {
    assembly_script_prepared = false;
    assembly_script_invalid = false;
}

// ---- Banner path ---------------------------------------------------------------

char* banner_output_path(const char* config_path, const char* output_name) {
    if (!config_path || !config_path[0]) return nullptr;
    const char* name = output_name ? output_name : "";

    std::string copy = name;
    char* directory = nullptr;
    char* base = nullptr;
    char* extension = nullptr;
    split_path(&copy[0], &directory, &base, &extension);

    std::string result = name;
    if (!directory) {
        StringList values;
        read_config_block_value(config_path, "EAITranslator", "OutputDirectory", &values);
        const char* first = values.get(0);
        if (first && first[0]) result = std::string(first) + "/" + name;
    }
    // A name without a file name (one that ends in a separator) is shown as
    // given: the run refuses it, and no "<directory>/.jt" is ever written.
    const bool has_file_name = base && *base;
    if (has_file_name &&
        (!extension || (std::strcmp(extension, "jt") != 0 && std::strcmp(extension, "plmxml") != 0)))
        result += ".jt";
    return strdup(result.c_str());
}

// ---- Output directories --------------------------------------------------------

std::string missing_output_directory(const char* path, bool use_config_directory) {
    if (!path || !path[0]) return std::string();
    const PathParts parts = split_path_parts(path);
    // A name that ends in a separator names no file; the export refuses it.
    if (parts.base.empty() && !parts.has_extension) return std::string();
    std::string directory;
    if (parts.has_directory)
        directory = parts.directory.empty() ? "/" : parts.directory;
    else if (use_config_directory && config_output_directory && config_output_directory[0])
        directory = config_output_directory;
    else
        return std::string();
    return is_directory(directory.c_str()) ? std::string() : directory;
}

// ---- The run -------------------------------------------------------------------

int run_translation(int argc, const char* const* argv, const char* version) {
    if (argc < 0 || !argv) argc = 0;
    int result = 0;

    // 1-2. Run state.
    reset_run_status();
    install_config_block_reader(read_config_block_value);
    std::strncpy(run_options.data_source, "CATIA", sizeof run_options.data_source - 1);
    run_options.data_source[sizeof run_options.data_source - 1] = '\0';
    init_program_code();

    const char* input = argc > 1 && argv[1] ? argv[1] : "";
    bool progress_open = false;
    PutPartScript* script = nullptr;   // set when this run obtained the script object

    {
        // 3-4. Configuration: located, then loaded; both live until C.
        TextString config_path;
        Eai_ConfigFile locator(argc, argv, KW_CONFIG_DEFAULT_NAME, config_path);
        Eai_ConfigOptions config(config_path.isEmpty() ? nullptr : config_path.c_str(),
                                 KW_CAD_SYSTEM_CATIA4);
        std::string mask_path;

        // The main sequence; a stop leaves it with the end steps still to do.
        // finish is false for the stops that skip F.
        bool finish = false;
        do {
            // 5. Options.
            if (parse_translator_options(argc, argv, mask_path, &config, version, 0) != 0) break;

            // 6. Progress file.
            if (open_progress_file() != 0) {
                const std::string missing = missing_output_directory(run_options.progress_file, false);
                if (!missing.empty())
                    screen_error("Error : Unable to open progress file %s, the directory %s does not exist\n",
                                 run_options.progress_file, missing.c_str());
                else
                    screen_error("Error : Unable to open progress file %s, check permissions\n",
                                 run_options.progress_file);
                break;
            }
            progress_open = true;

            // 7-8. Output name and banner.
            char* output_name = nullptr;
            get_output_name(input, &output_name);
            std::string output = output_name ? output_name : "";
            std::free(output_name);
            char* banner_path = banner_output_path(config_path.c_str(), output.c_str());
            show_translator_banner(input, banner_path ? banner_path : output.c_str(), version);
            std::free(banner_path);

            // The output goes into a directory that is there: a missing one
            // is said, never made, whichever form of the command line named it.
            const std::string missing = missing_output_directory(output.c_str(), true);
            if (!missing.empty()) {
                screen_error("Error : Output directory %s does not exist\n", missing.c_str());
                log_error_progress_only("Output directory %s does not exist\n", missing.c_str());
                break;
            }

            // 9-10. Configuration validity, then its report.
            if (!config.isValid()) {
                locator.flush(get_progress_stream());
                config.flush(get_progress_stream());
                screen_error("ERROR : Translator Terminated. No Valid Config File Found\n");
                log_error_progress_only("Translator Terminated. No Valid Config File Found\n");
                break;
            }
            config.setOutput(get_progress_stream());
            config.printConfigFile();
            config.flush(get_progress_stream());

            // 11-12. Assembly-writer script, once per process.
            if (!assembly_script_prepared) {
                assembly_script_prepared = true;
                script = PutPartScript::instance(1);
                Generic_CharChar_Hash* block_map =
                    config.hasJtBlock() ? &config.jtBlockMap() : &config.cadBlockMap();
                init_part_script_with_config(script, argc, argv, block_map, config_path.c_str(),
                                             KW_SCRIPT_CAD_CODE);
                if (script && script->state == PutPartScript::abort) {
                    assembly_script_invalid = true;
                    screen_error("ERROR : Translator Terminated : Invalid -writeAssemblyScript Options\n");
                    log_error_progress_only("Translator Terminated : Invalid -writeAssemblyScript Options\n");
                } else if (script && script->state == PutPartScript::initialisedOK) {
                    run_options.add_refassyname = 1;
                }
            }
            if (assembly_script_invalid) break;

            // From here on a stop finishes the script first.
            finish = true;

            // 13-14. Input kind; a model file is opened here.
            int kind = get_cat_file_kind(input, 1);
            if (kind == KW_CAT_KIND_UNREADABLE) break;
            const char* input_path = nullptr;
            if (kind == KW_CAT_KIND_ASSEMBLY || kind == KW_CAT_KIND_SESSION) {
                input_path = input;
            } else {
                char title[KW_CATIA_TITLE_SIZE + 1];
                std::memset(title, ' ', KW_CATIA_TITLE_SIZE);
                title[KW_CATIA_TITLE_SIZE] = '\0';
                if (open_cat_model(title, input, 0, 1) != 0) break;
                print_catia_title(title);
            }

            // 15. Mask file; its result does not stop the run.
            apply_mask_file(mask_path.c_str());

            // 16. JT exporter.
            JtkConfig* jt_config = nullptr;
            JtkCADExporter* exporter = nullptr;
            if (create_jt_exporter(&jt_config, &exporter, version) != 0) {
                result = 1;
                break;
            }
            // The exporter has read the working copy, the run's one reader of
            // it: it goes now, so that no ending of the run leaves it behind.
            config.removeCopy();

            // 17-19. Options table, translation, end of the write leg.
            print_selected_options(mask_path.c_str());
            early_end_argc = argc;
            early_end_argv = argv;
            os_set_early_end(confirm_at_early_end);
            translate_model(input_path, output.c_str(), jt_config, exporter, kind, version);
            os_set_early_end(nullptr);
            close_write_leg_section();
        } while (false);

        // F. Only the run that obtained the script can finish it.
        if (finish && script && script->state == PutPartScript::initialisedOK) script->finishScript();

        // C. The configuration, locator and path go with this scope.
        if (progress_open) {
            close_progress_document();
            close_progress_file();
        }
    }

    // K.
    confirm_translation(argc, argv);
    // The surface inversion buffers grown by this run go with it.
    reset_surface_inversion_state();
    return result;
}
