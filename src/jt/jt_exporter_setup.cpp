// Exporter set-up (see the header).
#include "jt/jt_exporter_setup.h"

#include <cstdio>
#include <cstdlib>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "platform/jtk/jtk_entity_factory.h"

int32_t structure_mode = JT_STRUCTURE_OTHER;
int32_t jt_version_asked = 0;

namespace {

// Exporter option codes selected here.
constexpr int kStructureCustom = 8;
constexpr int kAssemblyOnly = 1;
constexpr int kSinglePartOff = 40;
constexpr int kSimplifyOff[] = {48, 46};
constexpr int kXtBrep[] = {57, 11};
constexpr const char* kNoXtSegmentMessage =
    "jt_xt_brep: no XT B-rep segment can be written; the JT B-rep segment of jt_brep is written instead";

int current_version_code(const JtkCADExporter* exporter) {
    int code = 0;
    exporter->getSetting(JtkJT_VERSION, code);
    return code;
}

// Blocks of the translator's configuration file (the working copy that the
// exporter reads ends before the option blocks, but a file read whole holds
// them too), and the exporter block's setting that the translator reads
// itself.
const char* const kTranslatorBlocks[] = {"Catia4Options", "JtOptions", "GeneralOptions", "Filter"};
const char* const kTranslatorSettings[] = {"OutputDirectory"};

// Step 1: the run's JT configuration file, when it can be read. What the
// exporter cannot use of it is said with the line of the configuration file
// (the working copy keeps its line numbers), and the rest is applied.
void apply_configuration_file(JtkConfig* config, JtkCADExporter* exporter) {
    const char* path = run_options.opts;
    if (!path || !*path || !config || is_directory(path)) return;
    FILE* stream = std::fopen(path, "r");
    if (!stream) return;
    std::fclose(stream);
    for (const char* block : kTranslatorBlocks) config->passOverBlock(JtkString(block));
    for (const char* setting : kTranslatorSettings) config->passOverSetting(JtkString(setting));
    if (!config->load(JtkString(path))) {
        log_warn("JT configuration file %s not loaded : %s\n", path, config->lastError().c_str());
        screen_warn("WARNING : JT configuration file %s not loaded : %s\n", path, config->lastError().c_str());
        return;
    }
    const char* shown = run_options.opts_config && *run_options.opts_config ? run_options.opts_config : path;
    for (const JtkConfig::Warning& w : config->warnings()) {
        log_warn("JT configuration file %s line %d : %s\n", shown, w.line, w.text.c_str());
        screen_warn("WARNING : JT configuration file %s line %d : %s\n", shown, w.line, w.text.c_str());
    }
    config->apply(exporter);
}

}  // namespace

int jt_version_number(int code) {
    if (code < KW_JT_VERSION_CODE_MIN || code > KW_JT_VERSION_CODE_MAX) return 95;
    return code <= KW_JT_VERSION_CODE_95 ? code + 77 : code + 81;
}

int jt_version_code_of_request(int requested) {
    if (requested <= 0) return KW_JT_VERSION_CODE_MIN;
    if (requested >= 90 && requested <= 95) return requested - 77;
    if (requested >= 100 && requested <= 109) return requested - 81;
    log_error("Invalid JT version number supplied (%d) - ignored\n", requested);
    return KW_JT_VERSION_CODE_MIN;
}

int configure_jt_exporter(JtkConfig* config, JtkCADExporter* exporter) {
    if (!exporter) {
        log_error("JT exporter not configured : there is no exporter\n");
        return 0;
    }
    apply_configuration_file(config, exporter);

    int structure = JtkMONOLITHIC;
    exporter->getSetting(JtkSTRUCTURE, structure);
    if (structure == JtkFULL_SHATTER)
        structure_mode = JT_STRUCTURE_FULL_SHATTER;
    else if (structure == JtkPER_PART)
        structure_mode = JT_STRUCTURE_PER_PART;
    else
        structure_mode = JT_STRUCTURE_OTHER;

    if (run_options.struct_read) {
        if (run_options.wr_sub_assy) {
            log_info("Ensure Sub assembly JT files are created\n");
        } else {
            exporter->selectOption(kStructureCustom);
            exporter->selectOption(kAssemblyOnly);
            exporter->selectOption(kSinglePartOff);
        }
    }

    if (std::getenv("EAI_SIMPLIFY_OFF")) {
        log_info("Switching LOD Simplification OFF\n");
        for (int code : kSimplifyOff) exporter->selectOption(code);
    }

    const int current = current_version_code(exporter);
    log_debug("JT File Version [%d]\n", jt_version_number(current));
    // A version above 8.1 came from the configuration, or the command line
    // named one; the raise that extended PMI asks for is no request of the user.
    jt_version_asked = current >= KW_JT_VERSION_CODE_MIN || run_options.jtversion > 0 ? 1 : 0;
    int wanted = current;
    const int requested = jt_version_code_of_request(run_options.jtversion);
    if (run_options.extended_pmi && current < KW_JT_VERSION_CODE_95) wanted = KW_JT_VERSION_CODE_95;

    if (run_options.jt_brep == 1 || std::getenv("KW_XT_BREP_ON")) {
        for (int code : kXtBrep) exporter->selectOption(code);
        log_info("XT BREP Output Enabled\n");
        // The kernel beneath the toolkit has no transmit form that an XT
        // B-rep segment could hold: the file gets the JT B-rep alone, and
        // the user who asked for the XT form is told so once per run (the
        // run's exporter is set up once).
        if (run_options.jt_brep == 1) {
            log_warn("WARN : %s\n", kNoXtSegmentMessage);
            screen_warn("WARN : %s\n", kNoXtSegmentMessage);
        }
    } else if (run_options.jt_brep == 2) {
        log_info("BORVANE XT BREP Output Enabled\n");
    }

    if (requested > wanted) wanted = requested;
    if (wanted > current) {
        exporter->selectOption(wanted);
        log_debug("JT File Version Reset [%d]\n", jt_version_number(current_version_code(exporter)));
    }
    return 0;
}
