// Output preparation stages: the small steps the JT export driver runs on the
// block before and while it builds the JT tree. Each is called once per run at
// its point of the driver's sequence and works on the block in place:
//
//   open_solids_as_brep          option osol_2_brep: open solids become B-rep solids
//   mark_export_part_members     option export_part: only the named detail's members stay standalone
//   group_open_solids            options group_osolids / group_and_sew: single-face open solids merged
//   start_library_part_file      option create_part_lib: an empty library-part file
//   try_expand_part              option expand_part: accepted for a part, ignored for an assembly
//   hide_child_groups            option wash_grp_vis: groups below a hidden group hidden
//   build_occurrence_tree        option occur_tree: a branch per placement
//   apply_ref_set_visibility     ref_set_list / ref_set_hidden: hidden instances hide their children
//   print_node_attribute_report  naming attributes of details, dittos and the design at debug level
//   compute_view_extents         the view extents box
//   apply_detail_set_mode        collapse modes 2 (sets), 3 and 5 (flattened)
//   export_motion_data           the recorded motions through the JT motion exporter
//
// Run options changed for the current run only: expand_part (off), the
// collapse-hierarchy mode (-1, no collapsing), the view-calculation mode (2)
// and the structure-only read setting (off). The geometry-only view box is
// cached for the whole process.
#ifndef KW_JT_OUTPUT_PREPARATION_H
#define KW_JT_OUTPUT_PREPARATION_H

#include <cstdint>

#include "gco/gco_block.h"
#include "geometry/model_extents.h"

class JtkConfig;
class JtkCADExporter;
class JtkHierarchy;

constexpr int ATTR_KEY_GROUPED_FACES = 21117;   // "GROUPED_FACES": 1 on an open solid made of merged single faces
constexpr int ATTR_KEY_MATERIAL_LINK = 60010;   // material link of an entity

// The run's model extents box (filled by the export driver after scaling)
// and view extents box, kept for the model-view writer.
extern extents_box model_extents_box;
extern extents_box view_extents_box;

// Every open solid (27) becomes a B-rep solid (26), each logged.
void open_solids_as_brep(gco_block* block);

// Every standalone entity becomes subordinate; then the members of the first
// detail placed by a ditto whose TAG equals option export_part exactly become
// standalone (solids, facetted solids, PMI, 3D views, dittos; the solids and
// views of member groups). 1 when that detail was found, else 0.
int mark_export_part_members(gco_block* block);

// Merges the standalone single-face open solids into the first of them, and
// does the same inside every detail and group: the faces (each once, in order)
// go to the first solid's first shell, the other solids are deleted (he_id
// -1, no faces) and leave the member lists, and each moved face names its new
// solid. The merged solid is marked GROUPED_FACES unless group_and_sew is on.
void group_open_solids(gco_block* block);

// With create_part_lib naming a file: the structure-only read is switched
// off and the file is created empty (an old one deleted first).
void start_library_part_file();

// With expand_part: a block holding a ditto is an assembly, and the option is
// switched off; otherwise the part is accepted (no collapsing, output units
// set). Always 0.
int try_expand_part(gco_block* block, const char* output_path, JtkConfig* config, JtkCADExporter* exporter);

// Hides every group below group_id, depth first.
void hide_child_groups(gco_block* block, int32_t group_id);

// The occurrence tree with leaf cloning and unique PMI, then its print.
void build_occurrence_tree(gco_block* block);

// With ref_set_list naming a file or ref_set_hidden on, and ref_set_node_only
// off: called with -1, walks every top-level ditto; every ditto below a hidden
// ditto is hidden too. Dittos are logged hidden or visible at debug level.
void apply_ref_set_visibility(gco_block* block, int32_t ditto_id, int parent_hidden);

// MPARTNAME, REFASSYNAME, TAG and MTIME of every detail, ditto and design at
// debug level.
void print_node_attribute_report(gco_block* block);

// The view extents: the model extents box, or with view_calc_on (automatic
// for source system 60 with view_calc_auto) the box of the standalone
// model-space geometry, computed once per process and reused by later runs.
// An empty box becomes (-1, -1, -1) .. (1, 1, 1).
void compute_view_extents(gco_block* block, extents_box* box);

// Collapse mode 2: the detail sets (their result, mode then -1); modes 3 and
// 5: every ditto exploded; others: nothing, 0.
int apply_detail_set_mode(gco_block* block);

// Exports every recorded motion under root to output_directory and deletes
// the motion list; nothing when no motion was recorded.
void export_motion_data(JtkHierarchy* root, const char* output_directory);

#endif
