// JT file names of nodes: the file that holds a node when the exporter
// shatters the structure, or the file that a node refers to in the
// assembly-structure modes.
//
// setJtFilename names the leaf part of a detail:
//   - structure-only runs (struct_read, assy_only, create_part_lib): first the
//     assembly-script rule (set_script_part_file_name), else the detail's rows
//     in order, the last match winning: EXT_REF_PART "<tess dir>/<base>.jt",
//     REFASSYNAME "<base>.jt", MPARTNAME (unless a REFASSYNAME came before)
//     and TAG "<tess path>/<text>.jt"; without any, the node name (an error);
//   - hybrid_jt: the REFASSYNAME reference, renamed through External Detail
//     Naming when it maps; a JT reference (REFASSYTYPE "jt") is added to the
//     hybrid part table;
//   - otherwise nothing.
// The tess path is EAI_TESS_PATH, "." when it is not set.
//
// set_node_jt_file_name names a node in the exporter's file structure:
// PER_PART "<output base>/<node>.jt", FULL_SHATTER "<node>.jt", others none.
//
// set_file_name_from_attributes names a node from EXT_REF_PART, REFASSYNAME
// and MPARTNAME rows as setJtFilename does, TAG rows ignored.
//
// A file name the toolkit refuses (empty, control characters) leaves the
// node's earlier file name; every setter reports it and goes on.
#ifndef KW_JT_NODE_FILE_NAMES_H
#define KW_JT_NODE_FILE_NAMES_H

class JtkCADExporter;
class JtkConfig;
class JtkHierarchy;
class JtkPartTable;
class JtkUnitHierarchy;
struct gco_block;

// Longest node name the assembly-script rule accepts, in bytes (exclusive).
constexpr int KW_SCRIPT_NODE_NAME_LIMIT = 511;

// JT file name of a leaf part (see above). 0.
int setJtFilename(gco_block* block, int detail_id, const char* node_name, JtkUnitHierarchy* part,
                  JtkPartTable* hybrid_table);

// Assembly-script mode: names part "./<output base>/<node>.jt" (per-part
// script, no plmxml_only or write_stepbom) or "./<node>.jt". 1 when it named
// the part, 0 when no initialised script exists or the node name is missing
// or too long (an error, counted).
int set_script_part_file_name(const char* node_name, JtkUnitHierarchy* part);

// JT file name of a node in the run's file structure. 0.
int set_node_jt_file_name(JtkHierarchy* node, const char* output_directory, const char* base_name,
                          const char* node_name, JtkConfig* config, JtkCADExporter* exporter);

// JT file name of a node from the detail's file attributes (structure option 5). 0.
int set_file_name_from_attributes(gco_block* block, int detail_id, JtkHierarchy* node);

#endif
