// Block passes before writing: the steps the JT export driver runs over a
// run's gco_block before it builds the JT structure (and, for tessellated
// output, once more after it).
//
//   print_group_contents          option debug: every live group listed
//   groups_have_duplicate_names   when the block holds a live group
//   merge_open_solids_by_name     option acis_input: open solids of one TAG become one
//   fsol_to_brep_pass             option remove_fsol: facetted solids to B-rep solids
//   toggle_solids_as_fsol         option tess_output: solids written as facet shapes (mode 0), back (mode 1)
//   split_master_geom             option split_master_geom: standalone solids into "<root>_geom<k>" details
//   max_he_id, make_he_ids_unique always: unique he_ids and the solid he_id table
//   create_jt_layers              layer filtering: one JT layer per layer number
//
// Each pass changes the block in place: a removed entity keeps its slot with
// he_id -1, types and usages are rewritten, new entities are appended.
#ifndef KW_JT_BLOCK_PASSES_H
#define KW_JT_BLOCK_PASSES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "parasolid/ps_he_id_table.h"

// The first free JT layer number: the highest layer number of the block plus 10.
extern int32_t next_layer_number;

// Prints group group_id at info level with its attributes and members,
// member groups in full at level + 1 (a group met again on its own path, or
// past 60 levels, is named without being opened).
void print_group_contents(gco_block* block, int32_t group_id, int level);

// 1 when two groups (type 45, deleted slots included) have the same TAG text.
int groups_have_duplicate_names(gco_block* block);

// Merges every later live open solid into the first one of its TAG: its
// first-shell faces move to the first solid's first shell and it is deleted.
// 1 when anything was merged, else 0.
int merge_open_solids_by_name(gco_block* block);

// Converts the live facetted solids after slot previous and before slot end
// to B-rep solids appended to the block; each converted or failed-to-copy
// facetted solid is deleted.
void fsol_to_brep_pass(gco_block* block, int32_t end, int32_t previous);

// Mode 0: live B-rep and open solids get type 28 (written as facet shapes).
// Mode 1: those retyped solids get their own type back. Returns 0.
int toggle_solids_as_fsol(gco_block* block, int mode);

// Puts the standalone solids (26 to 29) into details of group_size solids,
// named "<root_name>_geom<k>", each placed by a new standalone ditto. 1 on
// success, 0 on failure.
int split_master_geom(gco_block* block, const char* root_name, int group_size);

// The largest he_id of all slots, deleted ones included; -1 for an empty block.
int32_t max_he_id(gco_block* block);

// Builds solid_he_id_table and gives repeated he_ids of solids, faces and
// edges new ones from he_id_counter. Nothing without a live solid or without
// a live dimension2 entity.
void make_he_ids_unique(gco_data* slots, int32_t count);

// Creates one JT layer per distinct layer number (order of first
// appearance) and sets next_layer_number.
void create_jt_layers(gco_block* block);

// The first live detail (in block order) whose members hold id; -1 when
// none or id is negative.
int32_t find_detail_of_member(gco_block* block, int32_t id);

// 1 when entity id has a COLOUR attribute that converts to red, green and
// blue (0 to 1), else 0.
int get_entity_rgb(gco_block* block, int32_t id, double rgb[3]);

// Packs red, green and blue (0 to 1, or 0 to 255 when any is above 1) into
// 0xRRGGBB and adds it as the entity's COLOUR attribute in colour system 100.
// 0; -1 after a warning when the colour could not be added.
int set_packed_rgb_colour(gco_block* block, int32_t id, const double rgb[3]);

// The packed 0xRRGGBB value of red, green and blue as set_packed_rgb_colour
// computes it.
int32_t pack_rgb_colour(const double rgb[3]);

#endif
