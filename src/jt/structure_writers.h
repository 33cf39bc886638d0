// Writers that the product structure writer and the export driver call and
// that are still to come: the export of a sub-assembly as a JT file of its
// own, the sub-assembly walk of the written tree, the pre-write fix phase of
// the solids and the translation of GCO files that nodes reference. (The
// PLM XML node names are in plmxml_node_names.h, the root walk of a PLM
// XML-only output in plmxml_part_files.h, the STEP BOM in step_bom.h, the
// CADID map in cadid_map.h, the overriding colours in reference_paths.h.)
//
// Until each is built it reports at debug level that it is not built yet and
// what it was asked to do, changes nothing and returns 0, so that the
// callers' flow is the final one.
#ifndef KW_JT_STRUCTURE_WRITERS_H
#define KW_JT_STRUCTURE_WRITERS_H

#include <string>

class JtkConfig;
class JtkCADExporter;
class JtkHierarchy;
class JtkUnitHierarchy;
struct gco_block;

// Exports node and everything below it as a JT file of its own. 0.
int export_node_file(JtkHierarchy* node, const char* output_directory, const char* base_name, JtkConfig* config,
                     JtkCADExporter* exporter, const char* node_name);

// Gives every node below node the property SUBNODE. 0.
int read_sub_assembly_nodes(JtkHierarchy* node);

// The pre-write fix phase over the solids of the block; status (may be null)
// is left as it is. 0.
int fix_solids_before_output(gco_block* block, int* status);

// Translates the GCO files that nodes of the block reference. 0.
int translate_referenced_gco_files(gco_block* block, const char* output_path);

#endif
