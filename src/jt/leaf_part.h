// Leaf detail part: the JT part of a detail whose entity list holds no
// dittos, made when a ditto places that detail for the first time.
//
// put_leaf_detail_eai creates the leaf's main part (named after the node,
// with the detail's MTIME and the ditto's id), gives it units, B-rep, layer,
// properties, JT file name and material, and runs a PartBuilder over the
// detail's entities. The parts that come out (the main part and, in the
// separate collapse modes, the per-kind parts) are not attached here: they go
// into the caller's part table and their names into its name list, and the
// product structure writer attaches each of them under the parent with the
// ditto's transform.
#ifndef KW_JT_LEAF_PART_H
#define KW_JT_LEAF_PART_H

#include <cstdint>

class JtkUnitHierarchy;
class JtkPartTable;
struct gco_block;
struct Generic_Char_List;

// Set when a leaf of the run was taken from an up-to-date or library JT file
// instead of being written; cleared at the start of each run
// (reset_leaf_part_run_state); every later leaf then counts as reused.
extern int32_t reused_part_seen;

// Clears the run state of the leaf writer (reused_part_seen).
void reset_leaf_part_run_state();

// Writes the leaf part of detail_id placed by ditto_id. node_name names the
// part; parent is the node the parts will hang under; table and names receive
// the parts made; hybrid_table is handed to the JT file name setter. status
// (may be null) is set to 0, or to the mass-property result with mprops.
// Returns the status. A null block, a ditto or detail id that is not one, or
// a missing table or name list is reported and writes nothing (status -1).
int put_leaf_detail_eai(gco_block* block, int ditto_id, int detail_id, const char* node_name,
                        JtkUnitHierarchy* parent, JtkPartTable* table, Generic_Char_List* names,
                        JtkPartTable* hybrid_table, int* status);

// First value of the slot's first attribute named "REFASSYNAME"; null when
// the slot has no attribute list or no such attribute (or it holds no text).
const char* find_refassyname(gco_block* block, int slot_id);

#endif
