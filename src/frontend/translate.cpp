// Translate step, run status and confirm file.
//
// Sections: the run block; the translate step; the confirm code and file; the
// confirm step.
#include "frontend/translate.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "catia4/model/catia_input.h"
#include "gco/character_maps.h"
#include "jt/export_driver.h"
#include "jt/plmxml/plmxml_property_map.h"
#include "postread/entity_listing.h"

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"

// The model close comes from the CATIA model layer.
#if __has_include("catia4/model/model_file.h")
#define KW_TRANSLATE_HAS_MODEL_FILE 1
#include "catia4/model/model_file.h"
#else
#define KW_TRANSLATE_HAS_MODEL_FILE 0
#endif

namespace {

// ---- The run block -----------------------------------------------------------

// Attribute that marks the design entity of a translated model.
constexpr int TITLE_ATTRIBUTE_KEY = 33300003;
const char* const TITLE_ATTRIBUTE_NAME = "TITLE";
const char* const TITLE_ATTRIBUTE_TEXT = "Catia V4 to JT";


// The block of one run: empty, source system 1 (CATIA V4); the reader
// allocates the slot array.
struct RunBlock {
    gco_block record{nullptr, 0, 0, 1};   // the run's block

    gco_block* block() { return &record; }
    gco_data* slots() { return record.gco_data; }
    int32_t* entity_count() { return &record.num_ents; }

    // Entity 0, when it is the design, gets the "TITLE" text attribute.
    void mark_design() {
        if (record.num_ents < 1 || !record.gco_data) return;
        const entity_header* header = record.gco_data[0].header;
        if (header && header->entity_type == GCO_DESIGN)
            attach_text_attribute(record.gco_data, 0, TITLE_ATTRIBUTE_KEY, TITLE_ATTRIBUTE_NAME,
                                  TITLE_ATTRIBUTE_TEXT);
    }
    void release() { free_gco_block(&record); }
};


void close_model() {
#if KW_TRANSLATE_HAS_MODEL_FILE
    close_cat_model(0);
#endif
}

}  // namespace

void reset_run_status() {
    read_status = 0;
    read_warning_status = 0;
    write_status = 0;
    error_counter = 0;
    warning_counter = 0;
    recorded_output_path.clear();
    recorded_side_output_path.clear();
    // Each run reads the PLM XML property mapping file afresh.
    reset_plmxml_property_map();
}

// ---- The translate step ------------------------------------------------------

int translate_model(const char* input_path, const char* output_name, JtkConfig* config,
                    JtkCADExporter* exporter, int input_kind, const char* version) {
    use_builtin_gco_char_maps();
    RunBlock run_block;

    open_read_leg_section("CATIA V4", version);
    const double kept_scale = run_options.scale;
    int read_result;
    if (input_kind == 1)
        read_result = get_catasm_gco(input_path, run_block.block());
    else if (input_kind == 2)
        read_result = get_catses_gco(input_path, run_block.block());
    else
        read_result = get_cat_gco(run_block.block());
    close_read_leg_section();
    close_model();
    // Whatever the reader did to the scale, the rest of the run uses the option's.
    run_options.scale = kept_scale;

    if (read_result != 0) {
        open_write_leg_section("JT", version);
        put_empty_jt_part(output_name, config, exporter);
    } else {
        const bool listed = list_gco_entities(run_block.slots(), *run_block.entity_count());
        open_write_leg_section("JT", version);
        if (listed && *run_block.entity_count() > 0) {
            run_block.mark_design();
            int32_t export_status = 0;
            put_gco_block_dmtk(run_block.block(), output_name, config, exporter, &export_status, 0);
        } else {
            put_empty_jt_part(output_name, config, exporter);
        }
    }
    run_block.release();
    return read_result == 0 ? 0 : -1;
}

// ---- The confirm code and file -----------------------------------------------

int confirm_code() {
    if (write_status == -999) return 11;
    if (write_status == -998) return 12;
    if (write_status != 0) return 2;
    if (read_status != 0) return 1;
    if (recorded_output_path.empty()) return 1;
    return 0;
}

std::string confirm_file_path(int32_t number) {
    const char* directory = std::getenv("TEMP");
    if (!directory || !*directory) directory = std::getenv("TMPDIR");
    if (!directory || !*directory) directory = "/tmp";
    return std::string(directory) + "/kw_confirm" + std::to_string(number);
}

int write_confirm_file(const char* name) {
    const int32_t number = run_options.confirm;
    if (number <= 0) return 0;
    const std::string path = confirm_file_path(number);
    FILE* file = std::fopen(path.c_str(), "a");
    if (!file) return -1;
    std::string line = std::to_string(confirm_code());
    if (name) {
        if (std::strlen(name) <= KW_CONFIRM_NAME_MAX) {
            line += ",";
            line += name;
        } else {
            screen_warn("KW Confirm file name too long !\n");
        }
    }
    line += "\n";
    std::fputs(line.c_str(), file);
    if (std::fclose(file) != 0) {
        log_error("Error in close of text file\n");
        return -1;
    }
    return 0;
}

// ---- The confirm step ----------------------------------------------------------

namespace {

// True when path names a regular file that is there now.
bool file_is_there(const std::string& path) {
    return !path.empty() && file_exists(path.c_str()) && !is_directory(path.c_str());
}

}  // namespace

void confirm_translation(int argc, const char* const* argv) {
    int32_t number = run_options.confirm;
    if (number == 0 && argv) {
        for (int i = 0; i + 1 < argc; ++i) {
            if (argv[i] && argv[i + 1] && std::strcmp(argv[i], "confirm") == 0) {
                number = leading_integer(argv[i + 1]);
                break;
            }
        }
        run_options.confirm = number;
    }
    if (number == 0) return;

    if (!recorded_output_path.empty()) {
        const PathParts parts = split_path_parts(recorded_output_path);
        if (parts.base.empty()) {
            screen_error("ERROR: Unrecognised file name format for confirm file \n");
            recorded_output_path.clear();
        }
    }

    // The files this run wrote, the side file first; a file that is not
    // there (not written, refused, removed since) is never named.
    const bool side_file = run_options.write_stepbom || run_options.write_plmxml || run_options.plmxml_only;
    const bool jt_file = !side_file || (run_options.write_plmxml && !run_options.plmxml_only);
    std::vector<std::string> names;
    if (side_file && file_is_there(recorded_side_output_path)) names.push_back(recorded_side_output_path);
    if (jt_file && file_is_there(recorded_output_path)) names.push_back(recorded_output_path);
    if (names.empty()) {
        // Nothing to show for the run: never confirmed as a success.
        recorded_output_path.clear();
        write_confirm_file(nullptr);
        return;
    }
    for (const std::string& name : names) write_confirm_file(name.c_str());
}

void confirm_early_end(int argc, const char* const* argv) {
    recorded_output_path.clear();
    recorded_side_output_path.clear();
    confirm_translation(argc, argv);
}
