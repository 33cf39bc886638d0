// The part files of a PLM XML-only (or STEP BOM) output: no JT assembly file
// is written, so the walk of the written JT tree exports every part node as
// a JT file of its own, in its own coordinates, into the output directory,
// where the PLM XML file's representations name them. A part placed again
// appears as an instance, which the walk does not follow, so each part is
// written once.
#ifndef KW_JT_PLMXML_PART_FILES_H
#define KW_JT_PLMXML_PART_FILES_H

class JtkConfig;
class JtkCADExporter;
class JtkHierarchy;

// Walks the tree below root depth first ("PLMXML : Reading root node : %s\n"
// at debug level, then one report per node) and exports each part node with
// export_part_file into output_directory. 0.
int read_root_node_for_plmxml(JtkHierarchy* root, const char* output_directory, JtkConfig* config,
                              JtkCADExporter* exporter);

// Exports node alone into the directory path with the identity transform,
// then gives the node its own transform back. Without a configuration or an
// exporter nothing is written. A failed export counts as an error and is
// reported with its reason. 0.
int export_part_file(JtkHierarchy* node, const char* path, JtkConfig* config, JtkCADExporter* exporter);

#endif
