// The part files of a PLM XML-only output (see plmxml_part_files.h).
#include "jt/plmxml_part_files.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "jt/jt_export.h"
#include "jt/jt_exporter_setup.h"
#include "jt/tree_walk_nodes.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Exporter option selected with the libra run option.
constexpr int kOptionLibra = 59;

// Exports one part node on its own; a failure counts as an error.
void export_part_node(JtkCADExporter* exporter, JtkHierarchy* node) {
    if (run_options.export_parts) log_info("export_part_node - exportToJT - For INFO only\n");
    export_node_counting_failure(exporter, node);
}

// One node of the walk: said, and a part exported; the children of an
// assembly are returned for the walk to visit next.
std::vector<JtkHierarchy*> walk_plmxml_node(JtkHierarchy* node, int level, const char* path, JtkConfig* config,
                                            JtkCADExporter* exporter) {
    std::vector<JtkHierarchy*> children;
    const std::string name = checked_node_name(node, "current node");
    say_walk_node("PLMXML", node, name, level);
    if (node->isOfType(JtkASSEMBLY)) {
        log_debug("PLMXML : CURRENT NODE IS ASSEMBLY Name %s Pointer %p\n", name.c_str(), static_cast<void*>(node));
        children = assembly_walk_children("PLMXML", node, name);
    } else if (node->isOfType(JtkPART)) {
        log_debug("PLMXML : CURRENT NODE IS PART Name %s Pointer %p\n", name.c_str(), static_cast<void*>(node));
        export_part_file(node, path, config, exporter);
    }
    return children;
}

}  // namespace

int read_root_node_for_plmxml(JtkHierarchy* root, const char* output_directory, JtkConfig* config,
                              JtkCADExporter* exporter) {
    if (!root) return 0;
    const std::string name = checked_node_name(root, "sub assembly node");
    log_debug("PLMXML : Reading root node : %s\n", name.c_str());
    // Depth first in child order, with a stack of its own so that no depth
    // of the tree can exhaust the call stack. Instances are leaves: the node
    // an instance places is walked where it stands itself.
    std::vector<std::pair<JtkHierarchy*, int>> stack{{root, 0}};
    std::set<const JtkHierarchy*> seen;   // a node attached twice is written once
    while (!stack.empty()) {
        const std::pair<JtkHierarchy*, int> next = stack.back();
        stack.pop_back();
        if (!seen.insert(next.first).second) continue;
        const std::vector<JtkHierarchy*> children =
            walk_plmxml_node(next.first, next.second, output_directory, config, exporter);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, next.second + 1);
    }
    return 0;
}

int export_part_file(JtkHierarchy* node, const char* path, JtkConfig* config, JtkCADExporter* exporter) {
    if (!node) return 0;
    JtkTransform* placement = node->getTransform();
    node->setTransform(nullptr);
    if (config && exporter) {
        log_debug("JT Export Path [%s]\n", path ? path : "");
        exporter->setOutputPath(JtkString(path ? path : ""));
        if (run_options.libra) exporter->selectOption(kOptionLibra);
        int code = 0;
        exporter->getSetting(JtkJT_VERSION, code);
        log_debug("JT File Version [%d]\n", jt_version_number(code));
        export_part_node(exporter, node);
    }
    node->setTransform(placement);
    return 0;
}
