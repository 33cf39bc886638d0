// PMI associations: after the PMI dispatch has written an annotation, its
// PMI entity is related to the geometry it annotates. One relationship per
// target goes on the part node, from a reference to the PMI entity (id
// pmi_id_counter, its cad type) to a reference to the face, edge or vertex
// (its he_id and entity type, with the node path of the JT part that holds
// it); kind 10 without a leader, kind 11 through a leader, whose leader
// reference is then set as well. Targets come from the association text
// (attribute key 8884, 't', "AT_TYPE"), else from the annotation's datum
// links. A face or edge that the body builder split into copies is related
// in every copy: the copies of its record in solid_split_table and those
// the body builder gave it in the solid he_id table (ps_he_id_table.h) while
// it built the bodies written before the PMI.
//
// Association text: comma-separated pairs TYPE,value. "DITTO" and "GROUP"
// values are ditto he_ids appended to the instance path of the next target;
// "VERTEX", "EDGE" and "FACE" values are target he_ids; other types are
// skipped. Values are decimal numbers truncated to integers; a value that is
// missing, not a number, negative or beyond 32 bits names nothing and its
// pair is skipped (a DITTO of that kind adds nothing to the path).
//
// Divisions: the split table; the association text; the writers.
#ifndef KW_JT_PMI_ASSOCIATIONS_H
#define KW_JT_PMI_ASSOCIATIONS_H

#include <string>
#include <vector>

class JtkPMIAnnotation;
class JtkUnitHierarchy;
struct gco_block;

// ---- The split table ----

// One face or edge of a solid and the he_ids of its split copies.
struct solid_split_record {
    int he_id;                 // he_id of the face or edge
    std::vector<int> copies;   // he_ids of its split copies, in order
};

// One B-rep or open solid: its he_id and the records of its faces and edges.
struct solid_split_entry {
    int he_id;                               // he_id of the solid
    std::vector<solid_split_record> faces;   // one per face of the solid
    std::vector<solid_split_record> edges;   // one per edge of its faces
};

// The split solids of the file being written, null when absent (the block
// held no solid or no dimension2). The end of the table is the end of the
// vector.
extern std::vector<solid_split_entry>* solid_split_table;

// Empties the table (absent again).
void clear_solid_split_table();

// Builds the table for block: one entry per live B-rep or open solid with a
// record for each of its faces and of the edges of those faces, each record
// without copies of its own (the body builder records them in the solid
// he_id table as it builds the bodies); absent when the block holds no solid
// or no dimension2. Replaces an earlier table.
void build_solid_split_table(gco_block* block);

// Copies of the face (GCO kind 25) or edge (24) he_id into ids: 1 found in
// the table (ids its copies: the record's, then the body builder's for that
// he_id not already among them), -1 found only as a free edge entity of
// block (ids holds its curvid), 0 not found. Any other kind is found with
// no copies when the table has an entry.
int find_split_copies(gco_block* block, int gco_kind, int he_id, std::vector<int>* ids);

// ---- The association text ----

// One pair of an association text.
struct pmi_assoc_pair {
    std::string type;   // the text before the comma
    int value;          // the value truncated to an integer; valid only when usable
    bool usable;        // a decimal number from 0 to 2^31 - 1
};

// The pairs of text, in order, up to the first pair without a comma;
// *pair_count (may be null) gets (commas + 1) / 2, the count the leader
// choice compares with. A null text gives no pairs and count 0.
std::vector<pmi_assoc_pair> parse_pmi_association_text(const char* text, int* pair_count);

// ---- The writers ----

// Relationships of PMI entity text-or-datum targets (see above) for the
// entity just written from gco_id (pmi_id_counter on part): 0, or -1 when
// the PMI entity is not on part or the entity has neither association text
// nor datum links.
int write_pmi_associations(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// The relationship of kind 10 from the PMI entity (cad type) to the node
// path of the instance that the association text ends in ("...,DITTO,d" or
// "...,DITTO,d,VERTEX,v"): the toolkit's result, or 0 when nothing was made.
int associate_pmi_instance_path(JtkUnitHierarchy* part, gco_block* block, int gco_id, int cad, const char* text);

#endif
