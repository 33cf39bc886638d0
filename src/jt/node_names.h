// JT node names of the dittos that the product structure writer turns into
// nodes.
//
// make_node_name, the standard rule: the ditto's TAG with
// use_instance_names, else the TAG of the ditto's detail. The renames by
// External Detail Naming, by the MPARTNAME of cad_extension, by the hybrid JT
// reference and by expand_node_names / fdn are not built yet: the rule then
// reports at debug level that they were not applied.
//
// make_unique_node_name, the rule of the unique-name mode: the ditto's own
// TAG (else its MPARTNAME); the first ditto of a text gets the text, later
// ones the text, "-" and a count, over the whole process.
//
// A rule that finds no text leaves the name as the caller set it.
#ifndef KW_JT_NODE_NAMES_H
#define KW_JT_NODE_NAMES_H

#include <string>

struct gco_block;

void make_node_name(gco_block* block, int ditto_id, std::string& name);
void make_unique_node_name(gco_block* block, int ditto_id, std::string& name);

#endif
