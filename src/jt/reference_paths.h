// Node reference paths and the colour-override pass.
//
// A JT node is referred to from elsewhere in the file by its path from the
// top of the assembly: a list of hierarchy nodes, top-down, without the root
// node. Its text form is
//
//   $$NGID<chain>="JT_PROP_NAME"\0<entry>...\0
//
// where every "\0" is the two characters backslash and zero (not a zero
// byte) and each node adds the entry "<name>.asm;<number>;<id>:\0" (an
// assembly) or "<name>.part;<number>;<id>:\0" (a part): its name, its
// toolkit number and its id (0 when it has none). An instance is written
// with its own name, number and id and the extension of the node it stands
// for; any other node adds nothing. The root's text is the prefix and the
// closing "\0" only.
//
// The colour-override pass walks the written JT tree once after the
// structure is built: every node whose GCO entity has a colour or material
// gets a material of its own bound to that node's path and carried by the
// root node (the file writer puts it in the root's file, where the node
// keeps its own appearance for readers that do not look for overrides).
#ifndef KW_JT_REFERENCE_PATHS_H
#define KW_JT_REFERENCE_PATHS_H

#include <string>

class JtkEntityList;
class JtkHierarchy;
class JtkReference;
struct gco_block;

// The nodes from the one just below the root down to node (empty for the
// root) into a new list *list; null for a null node.
void get_node_ancestor_list(JtkHierarchy* node, JtkEntityList** list);

// The nodes from the one just below ancestor down to descendant into a new
// list *list. *list stays null when ancestor is not above descendant on its
// parent chain; when ancestor is not shallower it also says "No path to node
// is possible" at info level.
void get_node_path_between(JtkHierarchy* ancestor, JtkHierarchy* descendant, JtkEntityList** list);

// The text form of a path list (empty list: the root's text).
void format_node_reference_path(const JtkEntityList* list, std::string* text);

// The text form of node's path from the root.
void make_node_reference_path(JtkHierarchy* node, std::string* text);

// One link per node of the list added to reference, in list order. Returns
// the reference's link count.
int link_reference_path(const JtkEntityList* list, JtkReference* reference);

// The colour-override pass over the tree below root (the run's root node).
// Returns 0.
int apply_colour_overrides(gco_block* block, JtkHierarchy* root);

#endif
