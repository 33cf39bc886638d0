// The sub-assembly walk of the written tree, the export of one node as a JT
// file of its own, and the pre-write fix phase (see structure_writers.h). The converter runs of referenced GCO files are in
// referenced_gco_files.cpp.
#include "jt/structure_writers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "blockops/block_copy.h"
#include "blockops/solid_blocks.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/face_domains.h"
#include "repair/solid_validation.h"
#include "geometry/face_topology.h"
#include "geometry/solid_face_deletion.h"
#include "jt/export_helpers.h"
#include "jt/jt_export.h"
#include "jt/jt_exporter_setup.h"
#include "jt/name_sanitizer.h"
#include "jt/part_builder.h"
#include "jt/tree_walk_nodes.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/os/system_info.h"

namespace {

// Exporter option values used around a node export.
constexpr int kOptionMonolithic = 7;
constexpr int kOptionLibra = 59;
constexpr int kOptionSanitize = 45;
// State code of the SUBNODE property.
constexpr int kSubnodeStateCode = 2;

void add_subnode_property(JtkHierarchy* node) {
    JtkProperty* property = JtkEntityFactory::createProperty(JtkString("SUBNODE"), JtkString("1"), 0, 1);
    if (!property) return;
    property->setStateCode(kSubnodeStateCode);
    node->attachProperty(property);
}

// One node of the sub-assembly walk: said, marked (the start assembly
// excepted), and the children of an assembly returned for the walk.
std::vector<JtkHierarchy*> walk_sub_node(JtkHierarchy* node, int level) {
    std::vector<JtkHierarchy*> children;
    const std::string name = checked_node_name(node, "current node");
    say_walk_node("SUBNOD", node, name, level);
    if (node->isOfType(JtkASSEMBLY)) {
        log_debug("SUBNOD : CURRENT NODE IS ASSEMBLY Name %s Pointer %p\n", name.c_str(), static_cast<void*>(node));
        if (level > 0) add_subnode_property(node);
        children = assembly_walk_children("SUBNOD", node, name);
    } else if (node->isOfType(JtkPART)) {
        log_debug("SUBNOD : CURRENT NODE IS PART Name %s Pointer %p\n", name.c_str(), static_cast<void*>(node));
        add_subnode_property(node);
    } else if (node->isOfType(JtkINSTANCE)) {
        add_subnode_property(node);
    }
    return children;
}

}  // namespace

int read_sub_assembly_nodes(JtkHierarchy* node) {
    if (!node) return 0;
    const std::string name = checked_node_name(node, "sub assembly node");
    log_debug("SUBNOD : Reading sub-assembly node : %s\n", name.c_str());
    // Depth first in child order, with a stack of its own so that no depth
    // of the tree can exhaust the call stack. Instances are leaves: the walk
    // never follows one to the node it places.
    std::vector<std::pair<JtkHierarchy*, int>> stack{{node, 0}};
    while (!stack.empty()) {
        const std::pair<JtkHierarchy*, int> next = stack.back();
        stack.pop_back();
        const std::vector<JtkHierarchy*> children = walk_sub_node(next.first, next.second);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, next.second + 1);
    }
    return 0;
}

// ---- The per-part process ----

PartProcessContext& PartProcessContext::instance() {
    static PartProcessContext context;
    return context;
}

void PartProcessContext::add_extra_argument(const std::string& argument) {
    if (std::find(extra_arguments_.begin(), extra_arguments_.end(), argument) == extra_arguments_.end())
        extra_arguments_.push_back(argument);
}

void PartProcessContext::prepare(const char* part_name) {
    jt_output_path_.clear();
    if (!part_name || !*part_name || output_directory_.empty() || sub_directory_.empty()) return;
    // The name becomes a file name in the output directory: one that holds
    // a separator or names a directory itself would lead the process's file
    // elsewhere.
    const std::string name = part_name;
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        log_info("export_node - part name [%s] cannot name a JT file of its own\n", part_name);
        return;
    }
    part_name_ = name;
    const std::string stem = per_part_directory_ ? output_directory_ + "/" + sub_directory_ + "/" + part_name_
                                                 : output_directory_ + "/" + part_name_;
    jt_output_path_ = stem + ".jt";
    if (run_options.debug) {
        log_path_ = stem + ".log";
    } else if (log_path_.empty()) {
        if (char* temp = make_temp_file_name("KW_JT_EXPORT_PART", "log")) {
            log_path_ = temp;
            std::free(temp);
        }
    }
}

PartProcessContext::Outcome PartProcessContext::run() {
    if (jt_output_path_.empty() || log_path_.empty() || sub_directory_.empty()) return not_run;
    std::vector<const char*> argv = {program_.c_str(), gco_file_.c_str(), "-o", jt_output_path_.c_str(),
                                     "progress_file", log_path_.c_str(), "export_part", part_name_.c_str(),
                                     "part_root", "noscreenprint"};
    for (const std::string& extra : extra_arguments_) argv.push_back(extra.c_str());
    if (!file_exists(gco_file_.c_str())) {
        log_debug("GCO file [%s] not found !\n", gco_file_.c_str());
        screen_print("GCO file [%s] not found !\n", gco_file_.c_str());
        return not_run;
    }
    if (!file_exists(program_.c_str())) {
        log_debug("Exe file [%s] not found !\n", program_.c_str());
        screen_print("Exe file [%s] not found !\n", program_.c_str());
        return not_run;
    }
    log_debug("Start sub-process [%s] -->\n", program_.c_str());
    for (const char* argument : argv) log_debug("\t ARGS : [%s]\n", argument);
    log_debug("\t ARGS : [%s]\n", "NULL");
    argv.push_back(nullptr);
    if (run_process_wait(argv.data()) != 0) {
        log_error("End sub-process - with errors... \n");
        ++error_counter;
        if (write_status >= 0) ++write_status;
        return failed;
    }
    log_debug("End sub-process - sucessful... \n");
    return succeeded;
}

std::string part_process_program() {
    std::string bin;
    if (const char* inst = std::getenv("KW_INST")) {
        bin = std::string(inst) + "/bin";
    } else {
        const std::string install = program_install_directory();
        if (install.empty()) return "";
        bin = install == "/" ? "/bin" : install + "/bin";
    }
    return bin + "/qel_jt.cmd";
}

void export_node(JtkCADExporter* exporter, JtkConfig*, JtkHierarchy* node, const char* node_name) {
    if (!exporter || !node) return;
    if (run_options.export_parts) {
        PartProcessContext& context = PartProcessContext::instance();
        context.prepare(node_name);
        const PartProcessContext::Outcome outcome = context.run();
        if (outcome != PartProcessContext::not_run) {
            std::fflush(stdout);
            if (FILE* progress = get_progress_stream()) std::fflush(progress);
            return;
        }
        // Without its process the node would be missing from the output:
        // it is written by this run instead.
        log_info("export_node - no per-part process ran for node [%s], exported by this run\n",
                 node_name ? node_name : "NULL");
    }
    export_node_counting_failure(exporter, node);
}

int export_node_file(JtkHierarchy* node, const char* output_directory, const char* base_name, JtkConfig* config,
                     JtkCADExporter* exporter, const char* node_name) {
    read_sub_assembly_nodes(node);
    if (!config || !exporter || !node) return 0;
    std::string base = base_name ? base_name : "";
    if (exporter->isOptionSelected(kOptionSanitize)) sanitize_name(base);
    int structure = 0;
    exporter->getSetting(JtkSTRUCTURE, structure);
    const std::string directory = output_directory ? output_directory : "";
    std::string path;
    if (structure == JtkFULL_SHATTER || run_options.plmxml_only || run_options.write_stepbom)
        path = directory;
    else if (structure == JtkPER_PART)
        path = directory.empty() ? base : directory + "/" + base;
    else
        return 0;
    if (run_options.export_parts) {
        // The per-part process writes the node where this export would
        // have: the structure decides as found here, before the monolithic
        // selection of the node's own export.
        PartProcessContext& context = PartProcessContext::instance();
        context.set_output_directory(directory.empty() ? "." : directory);
        context.set_sub_directory(base);
        context.set_per_part_directory(structure == JtkPER_PART && !run_options.plmxml_only &&
                                       !run_options.write_stepbom);
        if (context.program().empty()) context.set_program(part_process_program());
    }
    log_debug("JT Export Path [%s]\n", path.c_str());
    exporter->setOutputPath(JtkString(path.c_str()));
    if (run_options.libra) exporter->selectOption(kOptionLibra);
    int code = 0;
    exporter->getSetting(JtkJT_VERSION, code);
    log_debug("JT File Version [%d]\n", jt_version_number(code));
    exporter->selectOption(kOptionMonolithic);
    export_node(exporter, config, node, node_name);
    exporter->selectOption(structure);
    return 0;
}

// ---- Fix phase ------------------------------------------------------------------------

int (*fix_phase_validator)(gco_block* block, int32_t solid_id) = validate_solid;

namespace {

// Appends n values to a record list (an array from std::malloc, its count).
bool append_record_values(int32_t** list, int32_t* count, const int32_t* values, int32_t n) {
    const int64_t total = static_cast<int64_t>(std::max(*count, 0)) + n;
    if (total > (1 << 28)) return false;
    auto* grown = static_cast<int32_t*>(std::realloc(*list, sizeof(int32_t) * static_cast<size_t>(total)));
    if (!grown) return false;
    std::copy(values, values + n, grown + std::max(*count, 0));
    *list = grown;
    *count = static_cast<int32_t>(total);
    return true;
}

void clear_invalid_solid_records() {
    std::free(invalid_solid_face_groups);
    invalid_solid_face_groups = nullptr;
    invalid_solid_face_groups_count = 0;
    std::free(invalid_solid_members);
    invalid_solid_members = nullptr;
    invalid_solid_members_count = 0;
}

}  // namespace

int record_invalid_solid_faces(int32_t solid_id, int32_t n, const int32_t* ids) {
    if (n < 1 || !ids) return 0;
    std::vector<int32_t> record{solid_id, n};
    record.insert(record.end(), ids, ids + n);
    if (!append_record_values(&invalid_solid_face_groups, &invalid_solid_face_groups_count, record.data(),
                              static_cast<int32_t>(record.size())))
        return 0;
    log_info("Store data about solid %d number of faces %d\n", solid_id, n);
    return 1;
}

int record_invalid_solid_member(int32_t solid_id) {
    append_record_values(&invalid_solid_members, &invalid_solid_members_count, &solid_id, 1);
    return 1;
}

int detail_has_member(gco_block* block, int32_t detail_id, int32_t entity_id) {
    if (!block || detail_id < 0 || detail_id >= block->num_ents) return -1;
    const gco_data& slot = block->gco_data[detail_id];
    if (!slot.header || slot.header->entity_type != GCO_DETAIL || !slot.entity) return -1;
    const auto* d = static_cast<const detail*>(slot.entity);
    if (d->num_ents <= 0 || !d->members) return -1;
    for (int32_t k = 0; k < d->num_ents; ++k)
        if (d->members[k] == entity_id) return 0;
    return -1;
}

char* get_solid_detail_name(gco_block* block, int32_t solid_id) {
    if (!block || solid_id < 0) return nullptr;
    char* name = nullptr;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || slot.header->entity_type != GCO_DETAIL || !slot.attributes) continue;
        if (detail_has_member(block, id, solid_id) != 0) continue;
        char* found = copy_text_attribute_by_key(block->gco_data, id, 21001);
        if (!found) found = copy_text_attribute_by_key(block->gco_data, id, ATTR_KEY_TAG);
        if (found) {
            std::free(name);
            name = found;
        }
    }
    return name;
}

namespace {

void count_write_error() {
    if (write_status >= 0) ++write_status;
}

// The face ids of all shells of the solid (empty when its counts are unusable).
std::vector<int32_t> fix_face_ids(const gco_block* block, int32_t solid_id) {
    const int type = live_type(block->gco_data, block->num_ents, solid_id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return {};
    const auto* s = static_cast<const gco_brep*>(block->gco_data[solid_id].entity);
    if (!s) return {};
    const int64_t total = brep_face_total(s->nshells, s->nfaces);
    if (total <= 0 || !s->faceid) return {};
    return std::vector<int32_t>(s->faceid, s->faceid + total);
}

bool fix_live_solid(const gco_block* block, int32_t id) {
    const int type = live_type(block->gco_data, block->num_ents, id);
    return (type == GCO_BREP || type == GCO_OPEN_SOLID) && block->gco_data[id].entity;
}

// The message with the solid's name appended when it has one.
void warn_named(const char* plain, const char* named, const char* name, int32_t value) {
    if (name) log_warn(named, value, name);
    else log_warn(plain, value);
}

// Replaces the member list of the first live detail listing solid s by its
// other members followed by the new solids, which become subordinate.
void replace_detail_member(gco_block* block, int32_t s, const std::vector<int32_t>& made) {
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (live_type(block->gco_data, block->num_ents, id) != GCO_DETAIL) continue;
        if (detail_has_member(block, id, s) != 0) continue;
        auto* d = static_cast<detail*>(block->gco_data[id].entity);
        if (run_options.collapse_hierarchy == 0) record_invalid_solid_member(s);
        std::vector<int32_t> members;
        for (int32_t k = 0; k < d->num_ents; ++k)
            if (d->members[k] != s) members.push_back(d->members[k]);
        members.insert(members.end(), made.begin(), made.end());
        auto* list = static_cast<int32_t*>(gco_malloc(sizeof(int32_t) * std::max<size_t>(members.size(), 1)));
        if (!list) return;
        std::copy(members.begin(), members.end(), list);
        std::free(d->members);
        d->members = list;
        d->num_ents = static_cast<int32_t>(members.size());
        for (const int32_t m : made)
            if (block->gco_data[m].header) block->gco_data[m].header->usage = 'g';
        return;
    }
}

// Steps 4 to 12 for a solid whose faces all have edge data: copy, validate
// and, when rejected, break into single-face solids.
void fix_rejected_solid(gco_block* block, int32_t s, const char* name, int* failures) {
    gco_block temp{};
    if (copy_brep_block(block->gco_data, block->num_ents, s, &temp) != 0) {
        if (name) log_error("Failed to copy solid [%d] [%s] \n", s, name);
        else log_error("Failed to copy solid [%d] \n", s);
        count_write_error();
        ++*failures;
        free_gco_block(&temp);
        return;
    }
    if (fix_phase_validator(block, s) == 0) {
        free_gco_block(&temp);
        return;
    }
    block->gco_data[s].he_id = -1;
    ++*failures;
    warn_named("solid [%d] is not acceptably defined\n", "solid [%d] [%s] is not acceptably defined\n", name, s);
    int32_t target = -1;
    bool single_passed = false;
    for (int32_t id = 0; id < temp.num_ents && target < 0; ++id) {
        if (!fix_live_solid(&temp, id)) continue;
        const auto* t = static_cast<const gco_brep*>(temp.gco_data[id].entity);
        const bool single = t->nshells == 1 && t->nfaces && t->nfaces[0] == 1;
        if (single) single_passed = true;
        else if (t->nshells >= 1 && t->nfaces) target = id;
    }
    if (target < 0) {
        if (single_passed) {
            if (name) log_warn("Face processing failure - single face omitted from [%s]\n", name);
            else log_warn("Face processing failure - single face omitted\n");
        } else {
            warn_named("Failed to extract faces of solid [%d] \n", "Failed to extract faces of solid [%d] [%s] \n",
                       name, s);
        }
        count_write_error();
        ++*failures;
        free_gco_block(&temp);
        return;
    }
    if (extract_solid_faces(&temp, target) != 0) {
        warn_named("Failed to extract solid [%d]\n", "Failed to extract solid [%d] [%s]\n", name, s);
        count_write_error();
        ++*failures;
        free_gco_block(&temp);
        return;
    }
    temp.gco_data[target].he_id = -1;
    const int32_t n0 = block->num_ents;
    const double tol = 0.001 / (run_options.units > 0.0 ? run_options.units : 1.0);
    for (int32_t id = 0; id < temp.num_ents; ++id) {
        if (!fix_live_solid(&temp, id)) continue;
        const std::vector<int32_t> faces = fix_face_ids(&temp, id);
        if (!faces.empty()) generate_face_topology(temp.gco_data, faces[0], tol, 0);
    }
    std::vector<int32_t> made;
    if (copy_gco_block(&temp, block) != 0) {
        if (name) log_error("Failed to copy fixed solid [%d] [%s] \n", s, name);
        else log_error("Failed to copy fixed solid [%d] \n", s);
        count_write_error();
        ++*failures;
    } else {
        for (int32_t id = n0; id < block->num_ents; ++id)
            if (fix_live_solid(block, id)) made.push_back(id);
        if (run_options.collapse_hierarchy == 0)
            record_invalid_solid_faces(s, static_cast<int32_t>(made.size()), made.data());
    }
    if (block->num_ents > n0) {
        log_info("...valid faces of solid will be created as separate tsurfs\n");
        replace_detail_member(block, s, made);
    }
    free_gco_block(&temp);
}

}  // namespace

int fix_solids_before_output(gco_block* block, int* failures) {
    int local_failures = 0;
    if (!failures) failures = &local_failures;
    if (run_options.no_fixup) {
        log_info("User has selected to omit the fixup phase\n");
        return 1;
    }
    clear_invalid_solid_records();
    log_info("Start of Fix\n");
    for (int32_t s = 0; block && s < block->num_ents; ++s) {
        if (!fix_live_solid(block, s)) continue;
        char* name = get_solid_detail_name(block, s);
        bool failed = false;
        std::vector<int32_t> faces = fix_face_ids(block, s);
        for (size_t i = 0; i < faces.size();) {
            const int32_t F = faces[i];
            if (F <= 0) {
                ++i;
                continue;
            }
            bool invalid = false;
            if (F >= block->num_ents || block->gco_data[F].he_id < 0) {
                log_error("Skipping Corrupt Face [%d]\n", F);
                count_write_error();
                invalid = true;
            } else if (live_type(block->gco_data, block->num_ents, F) != GCO_FACE ||
                       generate_face_edge_data(block->gco_data, F) != 0) {
                invalid = true;
            }
            if (!invalid) {
                ++i;
                continue;
            }
            const bool dropped = F < block->num_ents && delete_solid_face(block->gco_data, block->num_ents, F) == 0;
            count_write_error();
            if (dropped) {
                const size_t before = faces.size();
                warn_named("Invalid Face omitted - GCO ID [%d]\n", "Invalid Face omitted - GCO ID [%d] [%s] \n", name, F);
                faces = fix_face_ids(block, s);   // the face has left the list
                if (!fix_live_solid(block, s)) break;
                if (faces.size() >= before) ++i;   // never examine a face that stayed again
                continue;
            }
            warn_named("Unable to Omit invalid Face - GCO ID [%d]\n",
                       "Unable to Omit invalid Face - GCO ID [%d] [%s] \n", name, F);
            failed = true;
            ++i;
        }
        if (failed || !fix_live_solid(block, s)) {
            if (block->gco_data[s].he_id >= 0) block->gco_data[s].he_id = -1;
            ++*failures;
            warn_named("solid [%d] has corrupt Face\n", "solid [%d] [%s] has corrupt Face\n", name, s);
        } else {
            fix_rejected_solid(block, s, name, failures);
        }
        std::free(name);
    }
    log_info("End of Fix\n");
    return 0;
}
