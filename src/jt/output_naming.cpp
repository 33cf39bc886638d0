// Output naming, the External Detail Naming check and the output units (see
// the header).
#include "jt/output_naming.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/external_detail_naming.h"
#include "jt/name_sanitizer.h"
#include "jt/reuse_parts.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "postread/output_scaling.h"

// Works out the file name and the units of a run and keeps them in the globals below and in
// run_options, where later steps read and change them. The path is built first from the requested
// output path; renaming the root afterwards swaps the file name in it and keeps directory and
// extension, so it needs a path already in place. Units are lengths in millimetres, a negative
// output unit means that none was chosen, and one table turns a length into its code. Once the
// block is rescaled the output unit becomes the current unit.
std::string output_jt_path;
int32_t jt_name_sanitize = 0;
int32_t jt_update_changed_parts = 0;
int32_t output_units_code = 2;
int32_t jt_per_part_output = 0;

namespace {

// Attribute naming the part file of a design.
const char* const kPartNameAttribute = "MPARTNAME";
// Source system whose output defaults to inches.
constexpr uint32_t kInchSourceSystem = 119;
// Units closer than this (mm) are the same unit.
constexpr double kUnitTolerance = 0.1;

}  // namespace

// Works on a copy in two passes: the optional sanitising first, then the toolkit's own file name
// rule, which runs even with sanitising off. So a:b becomes a_b either way.
std::string run_output_file_name(const std::string& name) {
    std::string result = name;
    if (jt_name_sanitize) sanitize_name(result);
    if (result.empty()) return result;
    JtkString file(result.c_str());
    JtkSanitizeString::GetSanitizedFileName(file);
    return file.str();
}

// The exporter settings are touched only when sanitizer, config and exporter all exist; otherwise
// the two flags keep their earlier values. The path is built in each case. jt_name_sanitize has to
// be settled before run_output_file_name reads it, so the two halves cannot change places.
void setup_output_naming(JtkConfig* config, JtkCADExporter* exporter, const char* output_path) {
    NameSanitizer* sanitizer = NameSanitizer::instance(1);
    if (sanitizer && config && exporter) {
        jt_update_changed_parts = exporter->isOptionSelected(33);
        jt_name_sanitize = exporter->isOptionSelected(45);
        if (run_options.verbose) {
            log_debug("Name Sanitize       : %s\n", jt_name_sanitize ? "ON" : "OFF");
            log_debug("Update Change Parts : %s\n", jt_update_changed_parts ? "ON" : "OFF");
        }
        // The structure is read first, so an exporter already in custom mode is left alone and no
        // warning is logged.
        if (jt_name_sanitize && run_options.struct_read) {
            int structure = 0;
            exporter->getSetting(JtkSTRUCTURE, structure);
            if (structure != JtkCUSTOM) {
                log_warn("Setting JtkCUSTOM mode, required to write sanitized JT names\n");
                exporter->selectOption(JtkCUSTOM);
            }
        }
        sanitizer->init(jt_name_sanitize);
        if (jt_update_changed_parts)
            exporter->selectOption(52);
        else
            sanitizer->disableUpdateCheck();
    }

    PathParts parts = split_path_parts(output_path ? output_path : "");
    std::string given = parts.base;
    // Only a jt extension, in upper or lower case, is dropped; another one stays part of the name.
    // So bracket.JT leads to bracket.jt, but bracket.v2 to bracket.v2.jt.
    if (parts.has_extension && !strings_equal_nocase(parts.extension.c_str(), "jt"))
        given += "." + parts.extension;
    const std::string name = run_output_file_name(given);
    if (name != given) {
        log_warn("Output name [%s] is written as [%s]\n", given.c_str(), name.c_str());
        screen_warn("WARNING : Output name [%s] is written as [%s]\n", given.c_str(), name.c_str());
    }
    std::string directory = parts.directory;
    // A directory in output_path wins over the configured one, and with neither the current
    // directory is used. The path therefore has a directory part, which rename_root_by_edn tests
    // for before it changes the file name.
    if (!parts.has_directory) {
        if (config_output_directory && *config_output_directory) {
            directory = config_output_directory;
            log_info("Using CommonDir path [%s]\n", directory.c_str());
        } else {
            directory = ".";
        }
    }
    output_jt_path = directory + "/" + name + ".jt";
}

int check_external_detail_naming(JtkConfig* config, JtkCADExporter* exporter, const char* output_path) {
    (void)output_path;
    if (!run_options.ext_detail_naming) return 1;
    ExternalDetailNaming* edn = ExternalDetailNaming::instance(run_options.ext_detail_naming);
    if (edn && edn_mapping_count(edn) == 0) {
        ++write_status;
        screen_print("Error : External Detail Naming file is not valid\n");
        log_error("Error : External Detail Naming file is not valid\n");
        return 0;
    }
    // Custom mode replaces the structure in the exporter, so the choice between per part and full
    // shatter is handed to edn, where it would otherwise be lost. Other structures stay as they
    // are.
    if (run_options.hybrid_jt && edn && config && exporter) {
        int structure = 0;
        exporter->getSetting(JtkSTRUCTURE, structure);
        if (structure == JtkPER_PART) {
            exporter->selectOption(JtkCUSTOM);
            edn->setPerPartNaming();
        } else if (structure == JtkFULL_SHATTER) {
            exporter->selectOption(JtkCUSTOM);
            edn->setFullShatterNaming();
        }
    }
    return 1;
}

// Scans the slots in id order and the attribute rows of each design, and stops at the first part
// name that has a mapping; a name without one lets the scan go on. With no match the root and the
// path stay unchanged. Example, sanitising off: path out/a.jt and mapped name P7 give root P7 and
// path out/P7.jt.
void rename_root_by_edn(gco_block* block, JtkAssembly* root) {
    if (run_options.is_sub_part || !root) return;
    const std::string root_name = root->name().str();
    if (!JtkString::isUTF8Encoded(root_name.c_str())) log_info("Name of node is NOT UTF8 encoded \n");
    if (!run_options.ext_detail_naming) return;
    ExternalDetailNaming* edn = ExternalDetailNaming::instance(nullptr);
    if (!edn || edn_mapping_count(edn) == 0) {
        // The level flag is saved, forced to 1 for this one message and put back, so that the
        // change does not outlast it.
        const int flag = get_last_level_flag();
        set_last_level_flag(1);
        log_continue("External Detail Naming : ERROR : Unable to rename Part Node [%s]\n", root_name.c_str());
        set_last_level_flag(flag);
        return;
    }
    if (!block || !block->gco_data) return;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || !slot.header || slot.header->entity_type != GCO_DESIGN || !slot.attributes) continue;
        const gco_attribute_list* list = slot.attributes;
        for (int16_t row = 0; row < list->num_attributes; ++row) {
            const gco_attribute& a = list->attributes[row];
            // The order of the tests matters: values[0] is read only once the count and the
            // pointer are known to be good.
            if (std::strcmp(a.name, kPartNameAttribute) != 0 || a.value_type != 't' || a.num_values < 1 ||
                !a.values || !a.values[0].t)
                continue;
            const char* mapped = edn->lookup(a.values[0].t);
            if (!mapped) continue;
            const std::string new_name = mapped;
            // The node takes the mapped name unchanged; only the file name made from it below may
            // be sanitised.
            root->setName(JtkString(new_name));
            PathParts parts = split_path_parts(output_jt_path);
            if (!output_jt_path.empty() && parts.has_directory && !parts.base.empty() && parts.has_extension) {
                std::string file_name = new_name;
                const int changed = jt_name_sanitize ? sanitize_name(file_name) : 0;
                output_jt_path = parts.directory + "/" + file_name + "." + parts.extension;
                log_debug("External Detail Naming : Renamed Expected %s output root file [%s]\n",
                          changed ? "(sanitized)" : "", output_jt_path.c_str());
                if (run_options.library_parts && jt_per_part_output) {
                    std::string target = output_jt_path;
                    // Cuts the extension off again, so out/P7.jt gives the target directory
                    // out/P7.
                    const size_t dot = target.rfind('.');
                    if (dot != std::string::npos) target.resize(dot);
                    log_info("Reuse Parts - reset target Dir [%s]\n", target.c_str());
                    ReuseParts::instance()->setTargetDir(target.c_str());
                }
                if (run_options.hybrid_jt || run_options.struct_read) {
                    if (run_options.hybrid_jt) edn->setCustomRoot(parts.directory.c_str(), file_name.c_str());
                    const std::string jt_file = file_name + "." + parts.extension;
                    // The node gets the bare file name, such as P7.jt, while output_jt_path
                    // carries the directory as well.
                    root->setFilename(JtkString(jt_file));
                    log_debug("External Detail Naming : Root JT Node [%s]\n", jt_file.c_str());
                }
            }
            return;
        }
    }
}

// The rows lie much further apart than the tolerance, so at most one can match. Example: 25.45 is
// 0.05 from 25.4 and gives 7, while 25.6 is 0.2 away and gives UNKNOWN and 0.
int jt_units_code(double unit_mm, const char** name) {
    struct Row {
        double unit;
        const char* name;
        int code;
    };
    static const Row rows[] = {
        {1.0, "MILLIMETERS", 2}, {25.4, "INCHES", 7},  {10.0, "CENTIMETERS", 3},
        {1000.0, "METERS", 5},   {304.8, "FEET", 8},   {914.4, "YARDS", 9},
    };
    for (const Row& row : rows) {
        if (std::fabs(unit_mm - row.unit) < kUnitTolerance) {
            if (name) *name = row.name;
            return row.code;
        }
    }
    if (name) *name = "UNKNOWN";
    return 0;
}

namespace {

// The output unit when none was given: inches for source system 119, else the model unit.
void default_output_unit(const gco_block* block) {
    // Zero or more counts as chosen. The value stored by the first call is therefore kept when
    // apply_output_units asks again.
    if (run_options.output_units >= 0) return;
    run_options.output_units =
        (block && block->source_system == kInchSourceSystem) ? 25.4 : run_options.units;
}

}  // namespace

int set_output_units_code(gco_block* block) {
    default_output_unit(block);
    output_units_code = jt_units_code(run_options.output_units, nullptr);
    return output_units_code;
}

// Example: units 25.4 and output_units 1 give the factor 25.4; afterwards units is 1 and the code
// is 2. When the rescaling fails, units and scale are left as they were.
int apply_output_units(gco_block* block) {
    const char* from_name = nullptr;
    // Taken from the model unit before units is overwritten: the name is needed for the message,
    // and the code stands when no rescaling follows.
    output_units_code = jt_units_code(run_options.units, &from_name);
    default_output_unit(block);
    if (std::fabs(run_options.units - run_options.output_units) > kUnitTolerance) {
        const double factor = run_options.units / run_options.output_units;
        if (scale_output_data(block, factor) == -1) return -2;
        run_options.units = run_options.output_units;
        const char* to_name = nullptr;
        output_units_code = jt_units_code(run_options.units, &to_name);
        if (run_options.verbose) {
            screen_print("  Scaling Output data from %s to %s\n\n", from_name, to_name);
            log_info("Scaling Output data from %s to %s\n\n", from_name, to_name);
            if (FILE* progress = get_progress_stream()) std::fflush(progress);
        }
    }
    // Uses the unit as it is after a rescaling. A unit of zero or less leaves scale alone, which
    // avoids a division by zero. The factor is multiplied into scale, so a repeated call would
    // apply it again.
    if (run_options.units > 0) run_options.scale *= 1.0 / run_options.units;
    return 0;
}
