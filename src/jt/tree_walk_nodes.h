// What the walks of a written JT tree share at each node they visit: the
// node's name, checked for UTF-8; the node said at the debug level; the
// children of an assembly, gathered for the walk to visit next.
#ifndef KW_JT_TREE_WALK_NODES_H
#define KW_JT_TREE_WALK_NODES_H

#include <string>
#include <vector>

class JtkHierarchy;

// The node's name, said once at the info level when it is not UTF-8
// ("Name of <what> is NOT UTF8 encoded").
std::string checked_node_name(const JtkHierarchy* node, const char* what);

// Says the node at the debug level, its file name with it when it has one;
// walk is the tag of the walk's lines ("SUBNOD", "PLMXML").
void say_walk_node(const char* walk, JtkHierarchy* node, const std::string& name, int level);

// The children of an assembly node, each name checked, in order; the count
// said at the debug level first.
std::vector<JtkHierarchy*> assembly_walk_children(const char* walk, JtkHierarchy* node, const std::string& name);

#endif
