// Node writers that the part writers call and that are still to come: node
// layers and point spheres, mass properties, JT file names of
// leaf parts, the library-part file and the Parasolid read-back of a detail.
//
// Until each is built it reports at debug level that it is not built yet and
// what it was asked to do, changes nothing and returns its neutral result, so
// that the callers' flow is the final one.
#ifndef KW_JT_NODE_WRITERS_H
#define KW_JT_NODE_WRITERS_H

class JtkHierarchy;
class JtkUnitHierarchy;
class JtkPartTable;
struct gco_block;

// Puts node on the JT layer of the entity (node_kind a ditto id, or -1 / -2
// for a visible / invisible geometry part) in the owner's layer filters.
// 0 on success.
int create_node_layer(gco_block* block, int node_kind, JtkHierarchy* node, JtkHierarchy* owner,
                      const char* node_name);

// Small spheres at the points of the block (mode 0: slots below count_or_id)
// or of a detail (mode 1: members of detail count_or_id). 0.
int create_point_spheres(gco_block* block, int count_or_id, int mode);

// Mass properties of entity index (0 for the design) on node. 0.
int put_mass_properties(JtkHierarchy* node, gco_block* block, int index);

// JT file name of a leaf part from the detail's attributes and the file
// structure. 0.
int setJtFilename(gco_block* block, int detail_id, const char* node_name, JtkUnitHierarchy* part,
                  JtkPartTable* hybrid_table);

// JT file name of a node from the detail's file attributes (structure option 5). 0.
int set_file_name_from_attributes(gco_block* block, int detail_id, JtkHierarchy* node);

// Records a leaf part in the library-part file (create_part_lib) under
// part_name. 0.
int record_library_part(gco_block* block, int ditto_id, int detail_id, const char* part_name);

// Library part id of a ditto (lib_instances); the ditto id until the library
// file writer exists.
int library_part_id(gco_block* block, int ditto_id);

// Reads the Parasolid body that the detail's attributes name into part:
// 0 when a body was read, negative when none was (always, until built).
int read_parasolid_part(gco_block* block, int detail_id, JtkUnitHierarchy* part);

#endif
