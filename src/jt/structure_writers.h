// Writers that the product structure writer and the export driver call
// around the tree: the export of a sub-assembly as a JT file of its own, the
// sub-assembly walk of the written tree, the pre-write fix phase of the
// solids (still to come: it reports at debug level that it is not built yet
// and changes nothing) and the translation of GCO files that nodes
// reference (referenced_gco_files.cpp). (The PLM XML node names are in
// plmxml_node_names.h, the root walk of a PLM XML-only output in
// plmxml_part_files.h, the STEP BOM in step_bom.h, the CADID map in
// cadid_map.h, the overriding colours in reference_paths.h.)
#ifndef KW_JT_STRUCTURE_WRITERS_H
#define KW_JT_STRUCTURE_WRITERS_H

#include <string>

class JtkConfig;
class JtkCADExporter;
class JtkHierarchy;
class JtkUnitHierarchy;
struct gco_block;

// Gives node and everything below it the SUBNODE property, then exports it
// as a JT file of its own (monolithic, the exporter's structure option put
// back afterwards) into output_directory when the exporter's structure is
// FULL_SHATTER or plmxml_only or write_stepbom is on, into
// output_directory/base_name (sanitised when the exporter sanitises names)
// for PER_PART; for any other structure, or without configuration or
// exporter, nothing is exported. 0.
int export_node_file(JtkHierarchy* node, const char* output_directory, const char* base_name, JtkConfig* config,
                     JtkCADExporter* exporter, const char* node_name);

// Gives every node below node the property SUBNODE = "1" (state code 2),
// and node itself unless it is an assembly; instances are not followed. 0.
int read_sub_assembly_nodes(JtkHierarchy* node);

// The pre-write fix phase over the solids of the block; status (may be null)
// is left as it is. 0.
int fix_solids_before_output(gco_block* block, int* status);

// Exports node through the exporter; a failure counts as an error, raises
// the write status and is reported with its reason. Under export_parts an
// info line says that the node is written by this run.
void export_node(JtkCADExporter* exporter, JtkConfig* config, JtkHierarchy* node, const char* node_name);

// With the FULL_SHATTER or PER_PART structure: for every detail that refers
// to a GCO interchange file (attribute 21003), a converter (qel_jt.cmd of the
// install's bin directory) writes the JT part file of its first ditto (of
// every ditto with use_instance_names) from the GCO file, at most
// max_processes at a time; the call waits for all of them. 0.
int translate_referenced_gco_files(gco_block* block, const char* output_path);

#endif
