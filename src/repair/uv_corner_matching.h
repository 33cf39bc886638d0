// Matching of a face's (u, v) corners.
//
// The (u, v) curves of a face's edge uses are made one by one, so the end of
// one curve of a loop and the start of the next seldom coincide. The corner
// matching walks every loop and makes them coincide: small gaps take one
// value per coordinate (the average, a range bound it lies on, or the
// coordinate of an iso-parameter curve, which so stays straight); clear
// crossings are resolved at the intersection of the two curves; on a surface
// closed in v a corner that straddles the seam is closed across one period.
// Only end points and trim values of the (u, v) curves change.
#ifndef KW_REPAIR_UV_CORNER_MATCHING_H
#define KW_REPAIR_UV_CORNER_MATCHING_H

#include <cstdint>

#include "gco/gco_block.h"

// Matches the corners of every loop of face face_id whose first entry is not
// a vertex (one-vertex loops are passed over). Corners next to an entry
// without a (u, v) curve are left alone. 0 always.
int match_face_uv_corners(gco_data* slots, int32_t face_id);

// The angle in radians (0 to pi) between the tangents of the curves of edges
// edge1 and edge2 at vertex vertex_id, each measured at the vertex's foot on
// the curve (tolerance 0.001 mm in model units). 0, or -1 when a foot or a
// tangent cannot be found.
int edge_angle_at_vertex(gco_data* slots, int32_t vertex_id, int32_t edge1, int32_t edge2, double* angle);

#endif
