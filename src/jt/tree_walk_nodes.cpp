// Shared steps of the JT tree walks (see the header).
#include "jt/tree_walk_nodes.h"

#include "base/message_log.h"
#include "platform/jtk/jtk_entity_factory.h"

// The check only reports: a name that fails it is still returned, bytes unchanged.
std::string checked_node_name(const JtkHierarchy* node, const char* what) {
    const std::string name = node->name().str();
    if (!JtkString::isUTF8Encoded(name.c_str())) log_info("Name of %s is NOT UTF8 encoded \n", what);
    return name;
}

void say_walk_node(const char* walk, JtkHierarchy* node, const std::string& name, int level) {
    JtkString file;
    if (node->getFilename(file)) {
        if (!file.isUTF8Encoded()) log_info("File Name of current node is NOT UTF8 encoded \n");
        // The level is printed only in this branch; a node without a file name is logged without
        // it.
        log_debug("\n%s : Processing JT Node : \"%s\" Filename %s Level %d\n", walk, name.c_str(), file.c_str(), level);
    } else {
        log_debug("\n%s : Processing JT Node : \"%s\" No Filename stored \n", walk, name.c_str());
    }
}

std::vector<JtkHierarchy*> assembly_walk_children(const char* walk, JtkHierarchy* node, const std::string& name) {
    std::vector<JtkHierarchy*> children;
    // This count includes null children, which the loop drops, so it can exceed the size of the
    // returned vector.
    log_debug("%s : Found assembly %s with %d childern\n", walk, name.c_str(), node->numChildren());
    for (int i = 0; i < node->numChildren(); ++i) {
        JtkHierarchy* child = node->getChild(i);
        if (!child) continue;
        // Called for its message alone: a child whose name fails the check is still kept.
        checked_node_name(child, "current component");
        children.push_back(child);
    }
    return children;
}
