// Face split at partially degenerate psurface spans: a face on a psurface
// whose control net collapses to one point along a boundary side over some
// knot spans only is split at the knots that bound those spans, so that
// each piece's side is either wholly degenerate or not at all. The split at
// a parameter runs the iso-line split (split_face_by_iso_edges, then
// sort_iso_split_face_edges).
#ifndef KW_REPAIR_DEGENERATE_SPAN_SPLIT_H
#define KW_REPAIR_DEGENERATE_SPAN_SPLIT_H

#include <cstdint>

#include "gco/gco_block.h"

// Growable list of the new faces of a split run (the caller frees ids).
struct new_face_list {
    int32_t capacity = 0;     // room in ids
    int32_t count = 0;        // ids in use
    int32_t* ids = nullptr;   // malloc'ed, count face ids
};

// Splits face face_id at the v knots (the _u form: u knots) that bound the
// spans over which the u-start or u-end column (v-start or v-end row) of its
// psurface collapses within tol, and each piece again; appends the new faces
// to list. The block may grow. 0; -1 when the surface is not a psurface or
// memory runs out. A failed split does not stop the v walk, which returns the
// status of the last split it tried; it ends the u walk with its status.
int split_degenerate_face_v(gco_block* block, int32_t face_id, double tol, new_face_list* list);
int split_degenerate_face_u(gco_block* block, int32_t face_id, double tol, new_face_list* list);

// Slots to reserve before splitting the face at value in direction (1 u,
// 2 v): 5 x (sign changes of the first entry's control polygon about the
// value, plus 1 when the value lies within its range widened by 1e-5). -1
// when the first entry has no (u, v) curve; 0 for another direction or a
// face without entries.
int32_t estimate_param_split_size(gco_data* slots, int32_t face_id, int32_t direction, double value);

// The tolerance of an iso split of a face whose (u, v) bounds in the split
// direction run from low to high: min(5e-6, 5e-6 x (high - low)).
double iso_split_tolerance(double low, double high);

// Splits the face along the iso line direction = value with the tolerance
// min(5e-6, 5e-6 x the face's (u, v) extent in that direction); new
// entities from *entity_count on. *new_count and *new_ids (malloc'ed, the
// caller frees) name the faces made besides the first. 0 (also when value
// lies outside the face's bounds: nothing split) or -1, the face, its edges,
// their curves and vertices and the faces beside it put back as they were
// and the slots from *entity_count on emptied (*entity_count not written).
// The new entities never pass the block's array: a split that finds no room
// there is undone, the block grown and the split made again (-1 when the
// block cannot grow). The block's num_ents is not written.
int split_face_at_param(gco_block* block, int32_t face_id, int32_t direction, double value, int32_t* entity_count,
                        int32_t* new_count, int32_t** new_ids);

#endif
