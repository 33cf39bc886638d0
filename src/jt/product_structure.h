// Product structure writer: the details (type 35) and dittos (type 36) of
// the GCO model become the JT assembly tree.
//
// The export driver calls put_ditto_node for every top-level ditto, in GCO
// id order, with the root assembly as parent; put_ditto_node calls itself for
// the ditto members of each detail, depth first, in member order. A detail
// met for the first time becomes an assembly (when it places other details)
// or the parts of the leaf-part writer; a detail met again becomes an
// instance of the node made the first time, so it is written once in the
// file. Every node gets the ditto's transform: the 3x3 matrix times the scale
// in elements 0-2, 4-6 and 8-10, the translation unscaled in 12-14.
//
// Bad input: a ditto whose detail is deleted, missing or not a detail, a
// ditto that places a detail inside itself, a ditto nested deeper than
// MAX_DETAIL_NESTING details, and a ditto whose scale is 0 or
// whose transform is not finite are reported and skipped; the rest of the
// tree is written.
#ifndef KW_JT_PRODUCT_STRUCTURE_H
#define KW_JT_PRODUCT_STRUCTURE_H

#include <cstdint>
#include <string>
#include <vector>

class JtkConfig;
class JtkCADExporter;
class JtkEntityTable;
class JtkHierarchy;
class JtkPartTable;
class JtkUnitHierarchy;
struct StringList;
struct gco_block;

// Deepest nesting of details written; deeper dittos are reported and skipped
// so that a malformed model cannot exhaust the stack.
constexpr int MAX_DETAIL_NESTING = 1000;

// A detail already written to the JT tree and its node.
struct DetailNodeEntry {
    int32_t detail_id;           // GCO id of the detail
    int variant0;                // 1: the entry can be instanced
    std::string name;            // node name given the first time
    JtkUnitHierarchy* node;      // node to instance; toolkit object, may be null
};

// The details written to the tree of one JT file; the driver empties it for
// every file.
class DetailNodeCache {
public:
    static DetailNodeCache& instance();
    void clear() { entries_.clear(); }
    // Index of the last entry for detail_id with variant0 1; -1 when none.
    int find(int32_t detail_id) const;
    int add(int32_t detail_id, const std::string& name);  // index of the new entry
    DetailNodeEntry& at(int index) { return entries_[static_cast<size_t>(index)]; }
    int count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<DetailNodeEntry> entries_;  // in order of writing
};

// The node transform of a ditto (16 floats) and whether it can be used: 0,
// or -1 when the scale is 0 or a value is not finite (elements then the identity).
int ditto_node_transform(double scale, const double transform[12], float elements[16]);

// Writes the JT nodes of ditto_id under parent (see above). Returns the status
// of the last writer called for it (mass properties, members, file names,
// node export); 0 for a ditto that is skipped.
int put_ditto_node(gco_block* block, int ditto_id, JtkUnitHierarchy* parent, JtkPartTable* part_table,
                   JtkEntityTable* entity_table, StringList* leaf_part_names, JtkPartTable* hybrid_table,
                   const std::string& occurrence_chain, const std::string& cadid_chain, JtkConfig* config,
                   JtkCADExporter* exporter, const char* output_directory, const char* base_name);

// One instance of the cache entry's node under parent with the node
// transform, the ditto's id and properties. listed_name non-null: the
// instance stands for that leaf part name list entry (returns 1); else for the
// node name (returns 0).
int put_detail_instance(gco_block* block, int ditto_id, const char* node_name, DetailNodeEntry& entry,
                        JtkUnitHierarchy* parent, const float node_transform[16], const std::string& occurrence_chain,
                        const std::string& cadid_chain);
int put_listed_part_instance(gco_block* block, int ditto_id, const char* listed_name, DetailNodeEntry& entry,
                             JtkUnitHierarchy* parent, const float node_transform[16],
                             const std::string& occurrence_chain, const std::string& cadid_chain);

// CADID map row (when occurrence_chain is given) and motion frames (key
// 44445 rows of 13 doubles) of the node made for ditto_id.
void put_occurrence_data(gco_block* block, int ditto_id, JtkHierarchy* node, const std::string* occurrence_chain,
                         const std::string* cadid_chain);

// The detail's MTIME value: its first "MTIME" attribute read as a decimal
// integer; 0 when there is none or it holds no number.
int get_detail_mtime(gco_block* block, int detail_id);

// In the assembly-script mode: for a node name holding "-mirrored" elements
// 0, 5 and 10 are negated, for "-scale<f>" multiplied by f (f not 0), unless
// the fix is disabled or the node has a source file of its own
// (assembly_script.cpp).
void apply_mirror_scale_fix(gco_block* block, int detail_id, float elements[16], const char* node_name);

#endif
