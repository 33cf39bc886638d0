// Mirrored and scaled detail copies.
//
// A ditto (type 36) places a detail (type 35) with a 3 x 3 matrix D, a scale
// s and a translation. The JT product structure takes only rigid placements,
// so an instance path that mirrors or scales its detail is rewritten: for each
// distinct pair of a detail and a path factor a copy of the detail is made
// whose geometry carries the factor, the instances point at the copies with
// the mirror and scale stripped from their matrices, and details no instance
// uses any more are removed.
//
// Instance factor of a ditto: f = det(D) x s; it mirrors or scales when
// |f - 1| > 1e-5. The factor l of an instance path is the product of the
// factors of its dittos from a standalone ditto down.
//
// A copy is named after the source detail's TAG, with "-mirrored" when it
// mirrors, and "-scale" and the factor when its factor differs from the one
// recorded in the source's DETAIL_SCALE (key 445700, double, kind 'k', set
// when the first copy of a detail is made).
//
// Damaged structure: a ditto whose detail is missing, whose placement has a
// zero, non-finite or degenerate factor, or whose detail holds it (a circle of
// detail references) is reported and left as it is; the walk does not follow
// it, so it ends.
#ifndef KW_POSTREAD_MIRRORED_COPIES_H
#define KW_POSTREAD_MIRRORED_COPIES_H

#include <vector>

#include "gco/gco_block.h"

constexpr int ATTR_KEY_DETAIL_SCALE = 445700;
constexpr int ATTR_KEY_VIEW_VISIBLE_PMI = 30301;
constexpr int32_t DETAIL_ORPHAN_MARK = -1010;   // he_id of a detail whose last user moved to a copy

// One copy made by the pass.
struct detail_copy_entry {
    int32_t new_id;      // the copy
    int32_t source_id;   // the detail it was copied from
    double factor;       // the path factor the copy carries
};

// Copies made during one pass, in creation order, and the details on the
// instance path being walked.
struct detail_copy_table {
    std::vector<detail_copy_entry> entries;   // copies in creation order
    std::vector<int32_t> path;                // details being walked, outermost first
};

// The pass. 0, or -1 when a copy failed (the pass stops where it is and
// removes no orphan). Does nothing when no ditto mirrors or scales or there is
// no detail.
int split_scaled_mirrored_details(gco_block* block);

// Handles ditto ditto_id under parent factor parent_factor and, recursively,
// the dittos below it. 0 or -1.
int split_ditto_detail(gco_block* block, double parent_factor, int ditto_id, detail_copy_table* table);

// Makes the copy of detail source_id scaled by factor (l) for ditto ditto_id
// under parent factor parent_factor (p), named after name; *new_id receives
// the new detail. 0 or -1.
int make_scaled_detail_copy(gco_block* block, int source_id, const char* name, int ditto_id, double factor,
                            double parent_factor, int* new_id);

// Deletes detail detail_id with its member dittos and, recursively, the
// details that only those dittos use.
void remove_orphan_detail(gco_block* block, int detail_id);

// Points the view/PMI links (view_visible_pmi, key 30301) inside copy_id at
// the copy's own views and dimension2 entities.
void relink_view_pmi_attributes(gco_block* block, int source_id, int copy_id);

#endif
