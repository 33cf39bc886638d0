// The feature pick list: one record per fillet or chamfer feature of the CSG
// solid being read, with the values the feature gives its picked edges.
//
// A fillet or chamfer of a CATIA V4 CSG solid can give each picked edge its
// own radius or offsets, while a GCO feature primitive holds one value. The
// fillet and chamfer readers append one record per feature, always at the
// end, so the list is in reading order; the automatic edge pick reads the
// record of its feature, and after the solid is stored the step splitting
// finds each record by the feature's GCO id. The list is process-wide and
// serves one solid at a time: the solid reader empties it before each solid
// and after the solid's steps have been split. A record found stays valid
// until the list is emptied.
//
// An array that a kind does not use stays empty; each count is the size of
// its array.
#ifndef KW_CATIA4_CSG_FEATURE_PICKS_H
#define KW_CATIA4_CSG_FEATURE_PICKS_H

#include <cstdint>
#include <vector>

constexpr int32_t KW_PICK_FILLET = 1;
constexpr int32_t KW_PICK_CHAMFER = 2;

struct feature_pick {
    int32_t kind = 0;                  // KW_PICK_FILLET or KW_PICK_CHAMFER
    int32_t feature_id = 0;            // GCO id of the feature entity (the slot its reader was given)
    std::vector<double> radii;         // fillet: its radius values
    std::vector<double> offsets1;      // chamfer: first offset per constraint
    std::vector<double> offsets2;      // chamfer: second offset per constraint
    std::vector<double> angles;        // chamfer: angle per constraint
    std::vector<int32_t> group_sizes;  // items per group (1 for each chamfer constraint)
    std::vector<int32_t> edge_values;  // fillet: one edge value per group

    // Number of radii (fillet) or of constraints (chamfer).
    int32_t nvalues() const { return static_cast<int32_t>(kind == KW_PICK_CHAMFER ? offsets1.size() : radii.size()); }
    int32_t ngroups() const { return static_cast<int32_t>(group_sizes.size()); }
    int32_t nedges() const { return static_cast<int32_t>(edge_values.size()); }
};

// Appends a record of the kind and feature with every array empty; the
// record appended.
feature_pick* append_feature_pick(int32_t kind, int32_t feature_id);

// The first record of the feature, or null after "ERROR  : fillet/chamfer
// not found \n".
feature_pick* find_feature_pick(int32_t feature_id);

// Frees every record.
void empty_feature_picks();

// Number of records in the list.
int32_t count_feature_picks();

#endif
