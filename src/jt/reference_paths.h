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

// ---- Node and PMI searches ----
//
// The searches by id start at the run's root node (jt_run_root_node). A
// node's id is the GCO id of the entity it stands for; a node given no id
// counts as 0 in the searches from the root and as -1 in the subtree search.
// Assemblies are searched depth first, children in order, so of two nodes
// with the same id the first in that order wins; parts and instances are
// matched but nothing below them is searched. Names that are not UTF-8 are
// reported at info level and the search goes on.

class JtkUnitHierarchy;
struct gco_data;

// Index of the PMI entity with PMI id among node's PMI entities, or -1.
int find_pmi_entity_index(JtkUnitHierarchy* node, int pmi_id);

// Node with id at or below start into *found: 1, or 0 (found null).
int find_node_by_id(JtkHierarchy* start, int id, JtkHierarchy** found);

// Ancestor list of the node with id into *list: 1, or 0 with *list null.
int get_node_list_by_id(int id, JtkEntityList** list);

// Reference text of the node with id into text: 1, or 0 with text cleared
// when there is no such node.
int get_node_path_text(int id, std::string* text);

// Links of reference set to the ancestor list of the node with id: 1, or 0
// (reference unchanged).
int set_reference_path_by_id(int id, JtkReference* reference);

// 1 when both nodes exist (text: the path from below node id1 down to node
// id2, cleared when there is none), else -1 (text cleared).
int get_node_path_text_between(int id1, int id2, std::string* text);

// Node with id in the subtree of node (the node itself included), or null.
JtkHierarchy* find_subassembly_node(JtkHierarchy* node, int id);

// Walks down from start, one step per ditto he_id of he_ids (count of them):
// at each step the child (of an assembly, or of the node an instance stands
// for) whose id names a ditto slot (type 36) of entities (entity_count slots)
// holding that he_id is the match; a link to it is added to reference and it
// becomes the node of the next step. A step without a match adds nothing and
// keeps the node. Returns 1 when the last step matched, else 0.
int add_ditto_path_links(const gco_data* entities, int entity_count, const int* he_ids, int count,
                         JtkHierarchy* start, JtkReference* reference);

// The same with the he_ids of the slots of path (count of them, in order).
int add_ditto_chain_links(const gco_data* entities, int entity_count, const gco_data* const* path, int count,
                          JtkHierarchy* start, JtkReference* reference);

// The colour-override pass over the tree below root (the run's root node).
// Returns 0.
int apply_colour_overrides(gco_block* block, JtkHierarchy* root);

#endif
