// The sub-assembly walk of the written tree, the export of one node as a JT
// file of its own, and the pre-write fix phase still to come (see
// structure_writers.h). The converter runs of referenced GCO files are in
// referenced_gco_files.cpp.
#include "jt/structure_writers.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "jt/jt_export.h"
#include "jt/jt_exporter_setup.h"
#include "jt/name_sanitizer.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Exporter option values used around a node export.
constexpr int kOptionMonolithic = 7;
constexpr int kOptionLibra = 59;
constexpr int kOptionSanitize = 45;
// State code of the SUBNODE property.
constexpr int kSubnodeStateCode = 2;

// The node's name, said once when it is not UTF-8.
std::string checked_name(const JtkHierarchy* node, const char* what) {
    const std::string name = node->name().str();
    if (!JtkString::isUTF8Encoded(name.c_str())) log_info("Name of %s is NOT UTF8 encoded \n", what);
    return name;
}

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
    const std::string name = checked_name(node, "current node");
    JtkString file;
    if (node->getFilename(file)) {
        if (!file.isUTF8Encoded()) log_info("File Name of current node is NOT UTF8 encoded \n");
        log_debug("\nSUBNOD : Processing JT Node : \"%s\" Filename %s Level %d\n", name.c_str(), file.c_str(), level);
    } else {
        log_debug("\nSUBNOD : Processing JT Node : \"%s\" No Filename stored \n", name.c_str());
    }
    if (node->isOfType(JtkASSEMBLY)) {
        log_debug("SUBNOD : CURRENT NODE IS ASSEMBLY Name %s Pointer %p\n", name.c_str(), static_cast<void*>(node));
        if (level > 0) add_subnode_property(node);
        log_debug("SUBNOD : Found assembly %s with %d childern\n", name.c_str(), node->numChildren());
        for (int i = 0; i < node->numChildren(); ++i) {
            JtkHierarchy* child = node->getChild(i);
            if (!child) continue;
            checked_name(child, "current component");
            children.push_back(child);
        }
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
    const std::string name = checked_name(node, "sub assembly node");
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

void export_node(JtkCADExporter* exporter, JtkConfig*, JtkHierarchy* node, const char* node_name) {
    if (!exporter || !node) return;
    if (run_options.export_parts) {
        // No stage of the translator supplies a per-part process (program,
        // GCO file, directories), so the node is written here instead of
        // being dropped.
        log_info("export_node - no per-part process for node [%s], exported by this run\n",
                 node_name ? node_name : "NULL");
    }
    JtkEntityList* faults = nullptr;
    if (exporter->exportJt(node, faults) != 1) {
        ++error_counter;
        if (write_status >= 0) ++write_status;
        report_failed_export(faults);
    }
    std::fflush(stdout);
    if (FILE* progress = get_progress_stream()) std::fflush(progress);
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

int fix_solids_before_output(gco_block*, int*) {
    log_debug("fix_solids_before_output: not built yet; solids written as read\n");
    return 0;
}
