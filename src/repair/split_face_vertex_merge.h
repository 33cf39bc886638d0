// Merging of near-coincident vertices along the loops of a face made by the
// seam split. The split puts vertices at grid corners and at degenerate
// edges, and takes over the vertices of the entries it was given; where two
// consecutive edge uses of a loop do not meet at one vertex although their
// vertices lie within the tolerance, the two become one, so that the loop is
// a chain of edges again.
#ifndef KW_REPAIR_SPLIT_FACE_VERTEX_MERGE_H
#define KW_REPAIR_SPLIT_FACE_VERTEX_MERGE_H

#include <cstdint>

#include "gco/gco_block.h"

// Walks every loop of face face_id with the previous vertex starting at the
// end vertex of the loop's last edge use (the last entry, or the one before
// it when the last is no edge). For each edge use, by its direction: when
// its start vertex is the previous vertex, nothing changes; otherwise, when
// the two vertices lie closer than tol, every edge from the start vertex to
// the previous vertex that is short for tol (is_short_edge) is collapsed
// (remove_face_domains, the previous vertex going) and, when the two still
// differ, the start vertex is merged into the previous one (merge_vertices,
// which re-points its edges). The use's end vertex becomes the previous
// vertex either way; vertex loops and empty uses leave it as it is.
// 0; -1 when the slot is no face, a use names no edge, or a collapse or a
// merge fails (the merges before it stay done).
int merge_split_face_vertices(gco_block* block, int32_t face_id, double tol);

// The tolerance of the merge after a seam split: 0.001 / unit scale, or 0.001
// when the unit scale is not between 0 and 100000 (both excluded).
double split_face_merge_tolerance(double unit_scale);

#endif
