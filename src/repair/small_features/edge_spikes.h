// Edge spikes of a face: an edge of a loop that runs out and folds back
// along its loop neighbour, so that the face has a tongue of no width. The
// tolerance analysis stores, per edge use of a face, the width between that
// edge and the neighbour running along it as the face's
// FACE_EDGE_EDGE_WIDTH row (key 5026, one double per use in edgeptr order
// over all loops; 2 x tolerance where no neighbour runs along). The fix
// removes the spikes whose width is below the tolerance one edge at a time,
// re-measures the widths (face_edge_edge_width, repair/face_checks.h) and
// rewrites the row.
#ifndef KW_REPAIR_SMALL_FEATURES_EDGE_SPIKES_H
#define KW_REPAIR_SMALL_FEATURES_EDGE_SPIKES_H

#include <cstdint>

#include "gco/gco_block.h"

// Removes the spikes of face face_id whose width values (n of them, one per
// edge use; the caller's buffer of n doubles) lie in [0, 1.001 x), x =
// tolerance, with fix_edge_spike, re-measuring after each removal, and
// replaces the face's FACE_EDGE_EDGE_WIDTH rows by one row of the widths
// left below x (none when no narrow width is left). values is rewritten in
// place; never more than n entries are read or written. Always 0.
int fix_face_all_edge_edge_width(gco_block* block, int32_t face_id, int32_t n, double* values, double tolerance);

// Removes the spike at edge use k of face face_id: an edge whose samples run
// along a loop neighbour within x = tolerance is deleted as a short edge
// when its polyline is shorter than x, folded onto the neighbour with it
// when its tip reaches the neighbour's far end (remove_spike_edge_pair), or
// cut off where its tip lies along the neighbour (fold_spike_edge). 0 when
// the spike was removed or nothing needed doing; -1 for a negative k, a use
// without an edge, or a failed lookup, evaluation or removal.
int fix_edge_spike(gco_block* block, int32_t face_id, int32_t k, double tolerance);

// Deletes every attribute row of entity entity_id with the key. Always 0,
// also when the entity has no attribute list or the id is outside the block.
int delete_attributes_by_key(gco_block* block, int32_t entity_id, int32_t key);

#endif
