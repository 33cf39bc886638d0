// Instance occurrence and BOM list: every occurrence of an instance in the
// model's instance tree is listed with its path at the DEBUG level, the
// occurrences of each detail are counted, and the result is recorded as
// BOM_PROPERTY text attributes (key 20200114) on the design entity (GCO id 0),
// one per detail and one for the input.
//
// Instances (type 36) place details (type 35) whose members may again be
// instances. A detail placed inside itself, directly or through other
// details, is reported and that instance is not followed, so the walks end.
#ifndef KW_POSTREAD_BOM_LIST_H
#define KW_POSTREAD_BOM_LIST_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

constexpr int ATTR_KEY_BOM_PROPERTY = 20200114;

// One occurrence: the instances from a top-level instance down to the
// occurrence's own instance.
struct occurrence_record {
    std::vector<int32_t> instance_ids;   // GCO ids along the path, top first; the size is the path length
    std::vector<int32_t> he_ids;         // he_id of each of those instances
};

// The instance/BOM stage. Occurrence lines at DEBUG level ("OCCURRENCE Ditto
// List :" and per path position ": name(detail id) instance id HEID he_id "),
// then per detail, in order of first appearance, "BOM: Assy: %s: Quantity %d"
// (a detail holding instances) or "BOM: Part: %s: Quantity %d", and always
// "BOM: Input: %s: Quantity 1" with the design's name, each added as
// BOM_PROPERTY to entity 0. A detail without a name text is named "BLANK".
// More occurrences than can be listed are reported and only the input line
// is recorded. Returns the result of the last attribute addition (0, or -1).
int list_ditto_occurrences(gco_block* block);

// 0 unless id is an instance; else the number of instances below it: for each
// member of its detail that is an instance, 1 plus that member's count.
// Saturates at the largest 32-bit value.
int32_t count_nested_dittos(gco_block* block, int32_t id);

// Appends the records of instance id (at depth depth) and of every instance
// below it, in post-order: the records of the instances below first, then its
// own; each instance writes its id and he_id at position depth of its own
// record and of every record appended below it.
void collect_occurrence_paths(gco_block* block, int32_t id, int32_t depth, std::vector<occurrence_record>* records);

// 1 when id is a detail with at least one instance among its members, else 0.
int detail_has_instances(gco_block* block, int32_t id);

#endif
