// Vertex settling: brings the ends of the curves that meet at a vertex onto
// one point. CATIA stores each edge curve separately, so the ends of
// neighbouring curves differ by small gaps; after a face is built (or faces
// are merged) each vertex is settled:
//   1. settle_vertex finds where the vertex should lie (where it is, or the
//      mean of the corners where pairs of its curves meet), trims every curve
//      at that point and raises the vertex's VERTEX_TOL to the largest
//      distance left;
//   2. the end points of its string and pcurve curves are moved onto their
//      common mean.
#ifndef KW_CATIA4_BREP_VERTEX_SETTLING_H
#define KW_CATIA4_BREP_VERTEX_SETTLING_H

#include <cstdint>

#include "gco/gco_block.h"

// Both stages for the vertex in slot `vertex`.
void snap_curve_ends_to_vertex(gco_data* slots, int32_t vertex);
// Stage 1 with the tolerance: the sum of the trim results, 0 when nothing was
// changed, -1 when the slot is not a vertex or a curve can be neither
// projected onto nor extended to the vertex.
int settle_vertex(gco_data* slots, int32_t vertex, double tol);

#endif
