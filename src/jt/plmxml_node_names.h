// PLM XML node names: the JT file that holds each node of the assembly,
// stored on the model for the PLM XML writer as the MPARTNAME of the node's
// detail (of the design for the root), so that every representation of the
// PLM XML file names the JT file written for it.
//
// The file name, relative to the output directory (where the PLM XML file
// lies), by the run's output:
//   - the root when it has geometry of its own and at most one top-level
//     entry, PLM XML with the FULL_SHATTER structure, plmxml_only, or a STEP
//     BOM: "<node>.jt";
//   - otherwise with the PER_PART structure: "<output base>/<node>.jt";
//   - otherwise (MONOLITHIC, PER_NODE, CUSTOM) no name is set.
// <node> is the ditto's JT node name (make_node_name), with "_geom" for a
// sub-assembly that has geometry of its own (its geometry part). For the
// design, <node> is the output base name, with "_geom" when the root has
// loose geometry beside its dittos; the design's TAG then gets "_geom" too,
// so that the view of the loose geometry is named like its JT part. Every
// name is the file name the JT export gives the node (the toolkit's
// file-name rule), so the names agree with the files whatever the
// sanitising option says.
#ifndef KW_JT_PLMXML_NODE_NAMES_H
#define KW_JT_PLMXML_NODE_NAMES_H

struct gco_block;

// Sets the MPARTNAME of the node of entity_id (a ditto, or the design at
// slot 0; any other entity is left alone) to its JT file name as above, and
// for the design its TAG; rows of another kind than text are left as they
// are, missing rows are added. output_path is the path of the run's JT file
// without its ".jt": its part after the last '/' or '\' is the output base
// name. A name that would leave the output directory is refused with a
// warning and nothing is set. structure_option is not used: the class of the
// structure comes from structure_mode. Returns 0.
int make_plmxml_node_name(gco_block* block, int entity_id, const char* output_path, int structure_option);

#endif
