// JT export driver and output organisation: the services the front end calls
// (see the header). Output naming, the program name, the making of the
// exporter and the empty part are complete; the export driver itself writes
// nothing yet.
#include "jt/export_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "base/containers/string_list.h"
#include "base/text_file.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "blockops/detail_explosion.h"
#include "jt/block_passes.h"
#include "jt/cadid_map.h"
#include "jt/external_detail_naming.h"
#include "jt/geometry_parts.h"
#include "jt/geometry_writers.h"
#include "jt/jt_export.h"
#include "jt/jt_exporter_setup.h"
#include "jt/material_mapping.h"
#include "jt/node_properties.h"
#include "jt/node_writers.h"
#include "jt/output_naming.h"
#include "jt/output_preparation.h"
#include "jt/plmxml/plmxml_writer.h"
#include "jt/plmxml_node_names.h"
#include "jt/plmxml_part_files.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_polylines.h"
#include "jt/pmi_views.h"
#include "jt/product_structure.h"
#include "jt/reference_paths.h"
#include "jt/reference_sets.h"
#include "jt/reuse_parts.h"
#include "jt/step_bom.h"
#include "jt/structure_writers.h"
#include "postread/xt_brep_results.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_he_id_table.h"
#include "parasolid/ps_signals.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "postread/entity_listing.h"
#include "postread/mirrored_copies.h"
#include "geometry/model_extents.h"
#include "postread/parent_dittos.h"
#include "postread/solid_summary.h"
#include "repair/parasolid_preparation.h"

std::string recorded_output_path;
std::string recorded_side_output_path;

// CAD extension recorded by the first run that appended one; kept for the process.
static std::string recorded_cad_extension;

JtkHierarchy* jt_run_root_node = nullptr;

namespace {

// B-rep mode whose exact bodies go out through the solid kernel as XT.
constexpr int kBrepModeXt = 2;
// Units value of the exact bodies handed to the JT toolkit.
constexpr int kXtUnitsMetres = 5;
// Source systems with their own handling in the driver.
constexpr uint32_t kSourceLayeredGeometry = 34;
constexpr uint32_t kSourceViewExtents = 60;
// Exporter option codes the driver selects or asks about.
constexpr int kOptionUpdateSwitch32 = 32;
constexpr int kOptionSinglePartOff = 40;
constexpr int kOptionSinglePartNoAssembly = 41;
constexpr int kOptionNameSanitize = 45;
constexpr int kOptionLibra = 59;
constexpr int kOptionSourceSystem60 = 9;

// Counts a write problem of the run (the driver's or the empty part's) with
// its message on the console and in the progress file.
void write_problem(const std::string& message) {
    log_error_progress_only("%s\n", message.c_str());
    screen_error("ERROR : %s\n", message.c_str());
    if (write_status >= 0) ++write_status;
}

int brep_mode() { return run_options.jt_brep; }

bool reuse_requested() {
    return run_options.reuse_parts || (!run_options.create_part_lib && run_options.library_parts);
}

// The design's TAG text (slot 0); empty when there is none.
std::string design_name_of(gco_block* block) {
    if (!block->gco_data || block->num_ents < 1 || !block->gco_data[0].header) return std::string();
    char* text = get_text_attribute(block->gco_data, 0);
    if (!text) return std::string();
    std::string name = text;
    std::free(text);
    return name;
}

bool live(const gco_data& slot) { return slot.header && slot.he_id >= 0; }

bool has_attribute_named(const gco_data& slot, const char* name) {
    const gco_attribute_list* list = slot.attributes;
    for (int16_t row = 0; list && row < list->num_attributes; ++row)
        if (std::strcmp(list->attributes[row].name, name) == 0) return true;
    return false;
}

// What the walk of step 12 found.
struct BlockKinds {
    bool groups = false;    // the block has a live group
    bool details = false;   // the block has a live detail
};

// Step 12: group listings and washing, and the ORIGINAL_LEAF mark of every
// detail that places no other detail.
BlockKinds survey_block(gco_block* block) {
    BlockKinds kinds;
    const bool wash = run_options.wash_grp_vis || run_options.layer_filter;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        gco_data& slot = block->gco_data[id];
        if (!live(slot)) continue;
        const int type = slot.header->entity_type;
        if (type == GCO_GROUP) {
            if (run_options.debug) print_group_contents(block, id, 0);
            kinds.groups = true;
            if (wash && slot.header->visible == 'n') hide_child_groups(block, id);
        } else if (type == GCO_DETAIL) {
            kinds.details = true;
            const detail* object = static_cast<const detail*>(slot.entity);
            bool places_ditto = false;
            for (int32_t i = 0; object && object->members && i < object->num_ents; ++i) {
                const int32_t member = object->members[i];
                if (member < 0 || member >= block->num_ents) continue;
                const entity_header* header = block->gco_data[member].header;
                if (header && header->entity_type == GCO_DITTO) places_ditto = true;
            }
            if (!places_ditto) attach_int_attribute(block->gco_data, id, ATTR_KEY_ORIGINAL_LEAF, "ORIGINAL_LEAF", 1);
        }
    }
    return kinds;
}

// "%s/%s.%s" of directory, name and extension ("jt" when empty).
std::string jt_file_in(const std::string& directory, const std::string& name, const std::string& extension) {
    return directory + "/" + name + "." + (extension.empty() ? std::string("jt") : extension);
}

// Opens the XT B-rep timing file and writes its header; null after the two
// error lines when it cannot be opened.
FILE* open_timing_file(const char* path) {
    FILE* file = std::fopen(path, "w");
    if (!file) {
        log_error("ERROR : No XT Brep Timing file available\n");
        log_error("ERROR : Check permissions on file %s\n", path);
        return nullptr;
    }
    // Flushed at once, so that the header is there however the run ends.
    std::fputs(XT_TIMING_HEADER, file);
    std::fflush(file);
    return file;
}

void close_timing_file() {
    body_builder_output& ps = ps_output_state();
    if (!ps.timing_file) return;
    if (std::fclose(ps.timing_file) != 0) log_error("ERROR : XT Brep Timing file %s not written\n", run_options.timing_file);
    ps.timing_file = nullptr;
}

// The output directory of the run: the path's directory, else the
// configured one, else ".".
std::string output_directory_of(const PathParts& parts) {
    if (parts.has_directory) return parts.directory.empty() ? std::string("/") : parts.directory;
    if (config_output_directory && *config_output_directory) return config_output_directory;
    return ".";
}

// Step 22: the reuse output directory and part path.
void set_reuse_output(const std::string& directory, const std::string& output_path, bool tell) {
    std::string part_path = output_path;
    if (part_path.size() > 3 && strings_equal_nocase(part_path.c_str() + part_path.size() - 3, ".jt"))
        part_path.resize(part_path.size() - 3);
    ReuseParts* reuse = tell ? ReuseParts::instance() : nullptr;
    if (jt_name_sanitize) {
        size_t separator = part_path.find_last_of('\\');
        if (separator == std::string::npos) separator = part_path.find_last_of('/');
        if (separator != std::string::npos && reuse) {
            std::string name = part_path.substr(separator + 1);
            reuse->sanitize(name);
            part_path = directory + "/" + name;
            reuse->setTargetDir(part_path.c_str());
        }
    }
    reuse_output.directory = directory;
    reuse_output.part_directory = part_path;
    reuse_output.per_part = jt_per_part_output;
    reuse_output.sanitize = jt_name_sanitize;
    if (tell) {
        log_info("Reuse Parts - output Dir    %s\n", directory.c_str());
        log_info("Reuse Parts - output Dir PP %s\n", part_path.c_str());
    }
}

// Step 55: the PLM XML file or STEP BOM beside the JT output. The nodes are
// named after the JT files of this run: the path of its JT file without
// ".jt" gives the output base name (the directory of a PER_PART output).
// The side file takes the output path's base name (sanitised when the
// exporter sanitises names) with its own extension. Its path is recorded
// when it was written.
void write_side_output(gco_block* block, const std::string& output_path, int structure, JtkHierarchy* root,
                       const std::string& output_directory, JtkConfig* config, JtkCADExporter* exporter) {
    if (!run_options.plmxml_only && !run_options.write_stepbom && structure == JtkMONOLITHIC) {
        log_warn("The option to write a PLMXML file is not available for MONOLITHIC JT Files\n");
        screen_warn("  The option to write a PLMXML file is not available for MONOLITHIC JT Files\n");
        return;
    }
    std::string node_path = output_jt_path;
    if (node_path.size() > 3 && strings_equal_nocase(node_path.c_str() + node_path.size() - 3, ".jt"))
        node_path.resize(node_path.size() - 3);
    make_plmxml_node_name(block, 0, node_path.c_str(), structure);

    std::string path = output_path;
    std::string extension;
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("/\\");
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        extension = path.substr(dot);
        path.resize(dot);
    }
    {
        // The side file is named by the rule of the JT file beside it.
        const size_t cut = separator == std::string::npos ? 0 : separator + 1;
        path = path.substr(0, cut) + run_output_file_name(path.substr(cut));
    }
    path += side_file_extension(extension, run_options.write_stepbom != 0);
    if (!run_options.plmxml_prop_map_file) {
        if (const char* inst = std::getenv("KW_INST")) {
            const std::string mapping = std::string(inst) + "/data/jt/plmxml_property_mapping.txt";
            run_options.plmxml_prop_map_file = strdup(mapping.c_str());
        }
    }
    // The side file goes beside the JT files, whose directory the JT export
    // has not made yet.
    make_directories(output_directory.c_str());
    bool written;
    if (run_options.write_stepbom)
        written = write_step_bom(block, path.c_str()) == 1;
    else
        written = write_plmxml_file(block, path.c_str(), run_options.plmxml_author) == 0;
    if (written) recorded_side_output_path = path;
    if (run_options.plmxml_only || run_options.write_stepbom)
        read_root_node_for_plmxml(root, output_directory.c_str(), config, exporter);
}

// Failed faces of the exact-body output: those of the failed solids and of
// the open solids.
int failed_face_count() {
    int count = 0;
    for (const bsolid_result& r : xt_bsolid_results())
        if (!r.success) count += r.failed_faces;
    return count + xt_open_solid_results().failed_faces;
}

// The directory that the output goes to, as it stood when the run began: a
// directory that was there then and is gone at the export means something
// removed it under the run, and the output is not written (the exporter
// would make it again, somewhere nobody expects the file any more).
struct OutputDirectoryWatch {
    std::string directory;   // the output directory
    bool existed = false;    // it was a directory at the start of the run

    explicit OutputDirectoryWatch(const std::string& dir) : directory(dir), existed(is_directory(dir.c_str())) {}
    bool gone() const { return existed && !is_directory(directory.c_str()); }
};

}  // namespace

std::string side_file_extension(const std::string& extension, bool step_bom) {
    if (step_bom)
        return strings_equal_nocase(extension.c_str(), ".xml") || strings_equal_nocase(extension.c_str(), ".stpxz")
                   ? extension
                   : std::string(".stpx");
    return plmxml_output_extension(extension.c_str());
}

int put_gco_block_dmtk(gco_block* block, const char* output_name, JtkConfig* config, JtkCADExporter* exporter,
                       int32_t* status, int flag) {
    (void)flag;
    int32_t own_cell = 0;
    int32_t& cell = status ? *status : own_cell;
    // The properties kept for reuse go with the export, however it ends.
    struct PropertyCacheRelease {
        ~PropertyCacheRelease() { release_node_property_cache(); }
    } property_cache_release;
    if (!block || !block->gco_data || block->num_ents < 1 || !output_name || !*output_name) {
        // Nothing that could be written: said as such, and never a success.
        if (write_status == 0) write_status = 1;
        print_translator_footer("JT", "", nullptr, 1, FOOTER_NO_DATA);
        cell = write_status;
        return write_status;
    }

    // The stroked PMI of this export: its split table starts empty, and its
    // size limit follows the JT version being written.
    clear_pmi_split_table();
    stroked_pmi_jt_version_code = 0;
    if (exporter) exporter->getSetting(JtkJT_VERSION, stroked_pmi_jt_version_code);

    // ---- Preparation of the block ----
    const bool extended_ascii = std::getenv("KW_JT_WR_ALLOW_EXTENDED_ASCII") != nullptr;
    if (run_options.osol_2_brep) open_solids_as_brep(block);
    if (block->source_system == kSourceLayeredGeometry && !run_options.show_top_geom && run_options.layer_filter) {
        log_info("Any top level _geom node will be in the hidden layer\n");
        run_options.show_top_geom = 2;
    }
    std::string output_path = output_name;
    if (!extended_ascii && !is_utf8_string(output_path.c_str())) {
        if (char* converted = latin1_to_utf8(output_path.c_str())) {
            log_debug("put_gco_block_dmtk [%s] Extended Ascii - Converted to UTF8\n", output_path.c_str());
            output_path = converted;
            std::free(converted);
        }
    }
    if (split_path_parts(output_path).base.empty()) {
        // A name that ends in a separator names a directory: there is no file
        // name to write the JT file under.
        write_problem("JT file not written : the output name " + output_path +
                      " names a directory, not a file");
        print_translator_footer("JT", "", nullptr, 1, FOOTER_WRITE_FAILED);
        recorded_output_path.clear();
        cell = write_status;
        return write_status;
    }
    const OutputDirectoryWatch watch(output_directory_of(split_path_parts(output_path)));
    if (run_options.export_part) mark_export_part_members(block);
    if (run_options.group_osolids || run_options.group_and_sew) group_open_solids(block);
    start_library_part_file();

    int structure = 0;
    if (exporter) exporter->getSetting(JtkSTRUCTURE, structure);
    if (structure == JtkPER_PART) jt_per_part_output = 1;

    try_expand_part(block, output_path.c_str(), config, exporter);
    if (run_options.gumid_xml_file) {
        MaterialMappingReader* reader = new MaterialMappingReader(run_options.gumid_xml_file, "CATIA V5");
        set_material_mapping_reader(reader);
        reader->ParseGumidXml();
    }

    const BlockKinds kinds = survey_block(block);
    if (kinds.groups) {
        const int duplicates = groups_have_duplicate_names(block);
        if (run_options.layer_filter || (structure != JtkMONOLITHIC && duplicates)) run_options.subnode = 1;
        add_parent_dittos(block);
    } else {
        run_options.subnode = 0;
    }
    if (run_options.occur_tree) {
        log_info("Write JT Data As Occurance Tree\n");
        build_occurrence_tree(block);
        run_options.kw_rwc_5626_instance_output = 1;
    }
    apply_ref_set_visibility(block, -1, 0);
    if (!kinds.details && !run_options.plmxml_part) {
        run_options.write_plmxml = 0;
        run_options.plmxml_only = 0;
    }
    if (run_options.acis_input && merge_open_solids_by_name(block)) relist_gco_entities(block);

    setup_output_naming(config, exporter, output_path.c_str());
    if (check_external_detail_naming(config, exporter, output_path.c_str()) == 0) return 0;

    // The block stays whole while the JT scene of it is built, and a reader
    // leaves up to twice its entities in spare slots: those are given back,
    // keeping a sixty-fourth (and a thousand) for the few that the export
    // adds; more grow the array as usual.
    fit_gco_block(block, block->num_ents / 64 + 1000);

    JtkPartTable* part_table = JtkEntityFactory::createPartTable();
    JtkEntityTable* entity_table = JtkEntityFactory::createEntityTable();
    DetailNodeCache::instance().clear();
    body_builder_output& ps = ps_output_state();
    ps.xt_output = brep_mode() == kBrepModeXt ? 1 : 0;
    ps.bodies_made = 0;
    ps.bodies_failed = 0;
    reset_xt_brep_results();
    forget_solid_bodies();
    if (run_options.timing_file) {
        close_timing_file();   // one left open by an earlier run that stopped early
        ps.timing_file = open_timing_file(run_options.timing_file);
    }

    // ---- Output names ----
    const PathParts parts = split_path_parts(output_path);
    {
        std::string copy = output_path;
        cell = split_path(&copy[0], nullptr, nullptr, nullptr);
    }
    const std::string output_directory = output_directory_of(parts);
    if (parts.has_directory) {
        if (reuse_requested())
            set_reuse_output(output_directory, output_path, true);
        else if (run_options.create_part_lib)
            set_reuse_output(output_directory, output_path, false);
    }
    std::string base_name = parts.base;
    std::string extension = parts.extension;
    std::string output_file_name = parts.base;
    if (parts.has_extension && parts.extension != "jt") output_file_name += "." + parts.extension;

    // ---- Root node ----
    std::string design_name = design_name_of(block);
    JtkHierarchy* root = nullptr;
    JtkAssembly* root_assembly = nullptr;
    if (!design_name.empty() && run_options.name_root_node && !run_options.write_plmxml && !run_options.write_stepbom) {
        root = root_assembly = JtkEntityFactory::createAssembly(JtkString(design_name), 0);
        if (root) root->setFilename(JtkString(output_file_name));
        if (!output_jt_path.empty() &&
            (structure == JtkPER_PART || structure == JtkFULL_SHATTER || structure == JtkMONOLITHIC)) {
            const PathParts jt_parts = split_path_parts(output_jt_path);
            base_name = jt_parts.base;
            extension = jt_parts.extension;
            if (jt_name_sanitize) sanitize_name(design_name);
            output_jt_path = jt_file_in(jt_parts.directory, design_name, jt_parts.extension);
        }
    } else if (run_options.use_part) {
        JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
        if (importer) {
            importer->ref();
            importer->setShapeLoadOption(2);
            importer->setBrepLoadOption(0, 0);
            importer->setAssemblyOption(0);
            root = importer->import(JtkString(output_path));
        }
        if (!root) {
            // Without the root of the existing file there is nothing to add to.
            write_problem("Cannot read the JT file " + output_path + " to use as the root node");
            close_timing_file();
            return write_status;
        }
        if (root->isOfType(JtkASSEMBLY)) root_assembly = static_cast<JtkAssembly*>(root);
    } else if (run_options.design_name && !design_name.empty()) {
        if (exporter) exporter->selectOption(JtkCUSTOM);
        log_info("Root node to be named by design name [%s]\n", design_name.c_str());
        root = root_assembly = JtkEntityFactory::createAssembly(JtkString(design_name), 0);
        if (root) {
            root->setName(JtkString(design_name));
            root->setFilename(JtkString(output_jt_path));
        }
    } else {
        root = root_assembly = JtkEntityFactory::createAssembly(JtkString(output_file_name), 0);
    }
    if (!root) {
        write_problem("The JT toolkit could not make the root node of " + output_path);
        close_timing_file();
        return write_status;
    }
    root->ref();
    jt_run_root_node = root;
    if (run_options.struct_read || run_options.hybrid_jt) root->setFilename(JtkString(output_file_name + ".jt"));

    if (root_assembly) rename_root_by_edn(block, root_assembly);
    const int units = set_output_units_code(block);
    if (root_assembly) root_assembly->setUnits(units);
    if (brep_mode() == kBrepModeXt) JtkXTEntityFactory::setUnits(kXtUnitsMetres);
    print_node_attribute_report(block);

    // ---- Fix phase, restructuring and units ----
    const bool split_first = run_options.collapse_hierarchy == 0 || run_options.collapse_hierarchy == -1;
    if (split_first && !run_options.disable_scale_mirror) split_scaled_mirrored_details(block);
    fix_solids_before_output(block, &cell);
    if (!split_first && !run_options.disable_scale_mirror) split_scaled_mirrored_details(block);
    if (run_options.remove_fsol) fsol_to_brep_pass(block, block->num_ents, -1);
    if (run_options.off_ditto) {
        log_info("Remove Ditto Structure ...\n");
        explode_details(block);
    }
    if (const int scaled = apply_output_units(block)) return scaled;
    get_block_box(block->gco_data, block->num_ents, 'm', 0, &model_extents_box);
    compute_view_extents(block, &view_extents_box);
    begin_pmi_view_export(block);
    if (run_options.tess_output) toggle_solids_as_fsol(block, 0);
    const std::string root_name = root->name().str();
    if (!JtkString::isUTF8Encoded(root_name.c_str())) log_info("Name of root node is NOT UTF8 encoded \n");
    if (run_options.split_master_geom > 0) split_master_geom(block, root_name.c_str(), run_options.split_master_geom);
    apply_detail_set_mode(block);

    StringList written_names;
    jt_export_part_table = JtkEntityFactory::createPartTable();
    // The table lives as long as the entity factory; the export's callback
    // reads it only during this export, so it is not left behind.
    struct PartTableReset {
        ~PartTableReset() { jt_export_part_table = nullptr; }
    } part_table_reset;
    set_ps_signal_handlers();
    const int interrupts_before = ps_interrupts_caught();
    if (brep_mode() == kBrepModeXt && run_options.ps_fixup) prepare_block_for_parasolid(block, block->num_ents);
    reset_body_material_scan();
    he_id_counter = max_he_id(block);
    clear_solid_he_id_table();
    make_he_ids_unique(block->gco_data, block->num_ents);
    if (run_options.layer_filter) create_jt_layers(block);
    if (run_options.ref_set_list || run_options.ref_set_hidden) RefSetStore::instance(root);

    // ---- The JT tree ----
    // The part writers name side outputs after the file this run writes.
    recorded_output_path = output_jt_path;
    bool top_level_dittos = false;
    int mtime = 0;
    std::string occurrence_chain;
    std::string cadid_chain;
    JtkUnitHierarchy* root_unit = root->isOfType(JtkASSEMBLY) || root->isOfType(JtkPART)
                                      ? static_cast<JtkUnitHierarchy*>(root)
                                      : nullptr;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        gco_data& slot = block->gco_data[id];
        if (!live(slot)) continue;
        const int type = slot.header->entity_type;
        if (type == GCO_DITTO && slot.header->usage == 'n') {
            top_level_dittos = true;
            cell = put_ditto_node(block, id, root_unit, part_table, entity_table, &written_names,
                                  jt_export_part_table, occurrence_chain, cadid_chain, config, exporter,
                                  output_directory.c_str(), base_name.c_str());
        } else if (type == GCO_DESIGN && slot.header->usage == 'n' && slot.attributes) {
            write_cadid_map(block, id, &occurrence_chain, &cadid_chain, 0, root);
            put_jt_node_properties(block, id, root);
            if (has_attribute_named(slot, "MTIME")) mtime = get_detail_mtime(block, id);
        }
    }
    // A root without any node below it and no top-level ditto holds nothing
    // that a JT file could show.
    const int has_content = put_root_part(block, root_unit, mtime, &cell) != 0 &&
                            (top_level_dittos || root->numChildren() > 0);
    if (run_options.ref_set_list || run_options.ref_set_hidden) {
        if (RefSetStore* store = RefSetStore::instance(nullptr)) {
            store->showRefSet(run_options.ref_set_name);
            store->showRefSet("SHOW_ALL");
        }
    }
    if (FILE* progress = get_progress_stream()) std::fflush(progress);
    DetailNodeCache::instance().clear();
    if (run_options.tess_output) toggle_solids_as_fsol(block, 1);
    if (run_options.override_colour_off && !run_options.use_part) apply_colour_overrides(block, root);

    // ---- Export and side outputs ----
    if (has_content == 0) {
        report_no_export();
        recorded_output_path.clear();
        return cell;
    }
    if (!config || !exporter) {
        recorded_output_path.clear();
        return cell;
    }
    if (!run_options.use_part) {
        export_motion_data(root, output_directory.c_str());
    } else {
        const size_t slash = root_name.find_last_of('/');
        if (slash != std::string::npos) root->setName(JtkString(root_name.substr(slash + 1)));
    }
    const int path_accepted = exporter->setOutputPath(JtkString(output_directory));
    log_debug("JT Export Path [%s] - [%s]\n", output_directory.c_str(), path_accepted ? "Okay" : "Invalid");
    if (!path_accepted) log_error("Invalid output path - Extended Ascii ?\n");

    if (structure == JtkPER_NODE || (run_options.subnode && (structure == JtkPER_PART || structure == JtkFULL_SHATTER))) {
        if (structure == JtkPER_NODE) exporter->selectOption(kOptionUpdateSwitch32);
        exporter->selectOption(JtkCUSTOM);
        if (!output_directory.empty() && !base_name.empty()) {
            std::string name = base_name;
            if (exporter->isOptionSelected(kOptionNameSanitize)) sanitize_name(name);
            root->setFilename(JtkString(jt_file_in(output_directory, name, extension)));
        }
    }
    if (run_options.subnode && !kinds.details) {
        read_sub_assembly_nodes(root);
        if (run_options.mprops) put_mass_properties(root, block, 0);
    }
    if (top_level_dittos && exporter->isOptionSelected(kOptionSinglePartNoAssembly)) {
        log_info("singlePartNoAssm disabled for assemblies\n");
        exporter->selectOption(kOptionSinglePartOff);
    }
    if (run_options.libra) exporter->selectOption(kOptionLibra);
    int version_code = 0;
    exporter->getSetting(JtkJT_VERSION, version_code);
    log_debug("JT File Version [%d]\n", jt_version_number(version_code));
    if (block->source_system == kSourceViewExtents) exporter->selectOption(kOptionSourceSystem60);

    if (run_options.write_plmxml || run_options.write_stepbom)
        write_side_output(block, output_path, structure, root, output_directory, config, exporter);
    close_timing_file();

    const bool jt_wanted = !(run_options.use_ref_jt && run_options.write_plmxml) && !run_options.plmxml_only &&
                           !run_options.write_stepbom;
    bool jt_refused = false;   // the driver itself kept the JT file from being written
    if (run_options.use_ref_jt && run_options.write_plmxml) {
        log_info("Created PLMXML & use existing JT files\n");
    } else if (jt_wanted) {
        jt_refused = !path_accepted || watch.gone();
        if (!path_accepted) {
            // The toolkit would write into whatever directory it had before.
            write_problem("JT file not written : the output directory [" + output_directory + "] is not valid");
            recorded_output_path.clear();
        } else if (watch.gone()) {
            write_problem("JT file not written : the output directory " + output_directory +
                          " no longer exists");
            recorded_output_path.clear();
        } else {
            export_jt_tree(exporter, config, root);
            if (write_status < 0 || exporter->writtenFiles().empty())
                recorded_output_path.clear();
            else
                recorded_output_path = exporter->writtenFiles().front();
        }
    }
    if (jt_wanted || !(run_options.use_ref_jt && run_options.write_plmxml))
        translate_referenced_gco_files(block, output_path.c_str());

    // An interrupt stopped the kernel operation under way wherever it came
    // (a solid's, a surface's, the JT write's): the file is not whole.
    const bool interrupted = ps_interrupts_caught() != interrupts_before;
    if (interrupted) write_problem("The translation was interrupted: the JT file lacks what was being made");

    int failed_faces = 0;
    if (brep_mode() == kBrepModeXt) {
        const int32_t info = run_options.info;
        run_options.info = 1;
        print_ps_issues();
        print_solid_processing_summary();
        run_options.info = info;
        failed_faces = failed_face_count();
    }

    config->unref();
    exporter->unref();
    if (reuse_requested()) ReuseParts::instance()->restoreBackups();
    if (!run_options.plmxml_only && !run_options.write_stepbom && !run_options.append_progress_file) {
        // The footer names the file written; a JT file that was not written
        // is a failure to write, never an incomplete file that is not there.
        const bool not_written = jt_refused || (jt_wanted && recorded_output_path.empty());
        const std::string& written = recorded_output_path.empty() ? output_jt_path : recorded_output_path;
        print_translator_footer("JT", "", written.c_str(), 1,
                                not_written   ? FOOTER_WRITE_FAILED
                                : interrupted ? FOOTER_INCOMPLETE
                                              : jt_footer_status(write_status, brep_mode(), failed_faces));
    }
    return cell;
}

namespace {

// Both lines on the console and in the progress file.
void tell(const char* first, const char* second) {
    log_info("%s", first);
    log_info("%s", second);
    screen_print("%s", first);
    screen_print("%s", second);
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
        write_problem("Empty JT part not written : [" + part_name +
                          "] is not a valid JT file name");
        return;
    }
    if (is_directory((directory + "/" + part_name + ".jt").c_str())) {
        write_problem("Empty JT part not written : " + directory + "/" + part_name + ".jt is a directory");
        return;
    }

    JtkPart* part = JtkEntityFactory::createPart(JtkString(part_name), 0);
    JtkCADExporter* used = exporter ? exporter : JtkEntityFactory::createCADExporter();
    if (!part || !used) {
        write_problem("Empty JT part not written : the JT toolkit could not make it");
        return;
    }
    used->ref();
    if (!used->setOutputPath(JtkString(directory))) {
        write_problem("Empty JT part not written : invalid output directory [" + directory + "]");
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
        write_problem("Empty JT part not written to " + directory + "/" + part_name + ".jt" +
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
        log_error_progress_only("Failed to open a JtTk API Config\n");
        screen_error("Failed to open a JtTk API Config\n");
        return 1;
    }
    JtkCADExporter* made_exporter = JtkEntityFactory::createCADExporter();
    if (!made_exporter) {
        log_error_progress_only("Failed to open a JtTK API Exporter\n");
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
