// Split-face domain assembly: the second half of the split of a face along
// the line u = x (d = 1) or v = x (d = 2), after every edge entry has been
// cut so that it lies on one side and touches the line only at its ends
// (split_face_by_iso_edges). The entries get their sides and are linked into
// runs; every closed run on one side becomes a new face, closed with new cut
// edges along the line (shared by the two faces on either side) and given
// its own copy of the surface trimmed to its side; loops the line did not
// cut go to the new face around them. The first new face keeps the old
// face's id; the old face object and its surface are freed.
#ifndef KW_REPAIR_ISO_SPLIT_FACES_H
#define KW_REPAIR_ISO_SPLIT_FACES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_face;
struct gco_pcurve;

// Sorts and assembles. *added receives the number of new faces besides the
// first and *added_ids a new array of their ids (the caller frees it with
// free(); null when none). 0 (also when no loop is cut: nothing made), -1 on
// failure; a failure leaves the face, its surface, its edges and their
// vertices as they were and removes every entity the assembly had made.
// New entities take slots from *entity_count on, below limit; when one would
// not fit, the same undo is done and the result is kSplitNoSlotRoom
// (repair/iso_edge_split.h).
int sort_iso_split_face_edges(gco_data* slots, int32_t face_id, int32_t* entity_count, int32_t limit, int32_t d,
                              double x, double t, int32_t* added, int32_t** added_ids);

// Side of a (u, v) curve: 1 below the line, 2 above; *on_line 1 when all of
// its control points lie within tolerance of the line (the side is then
// taken from its direction along it). 0; -1 for a curve with control points
// beyond the tolerance on both sides, or no curve.
int classify_edge_side_of_iso(const gco_pcurve* curve, int32_t d, double x, double tolerance, int32_t* side,
                              int32_t* on_line);

// The entry of side s whose start is a cut point nearest beyond the other
// coordinate y in the direction the faces of side s run along the line.
// 0 and *entry; -1 when there is none.
int next_edge_along_split_line(double y, int32_t side, const std::vector<int32_t>& curvends,
                               const std::vector<double>& curveuv, const std::vector<int32_t>& sides, int32_t n,
                               int32_t d, int32_t* entry);

#endif
