// Vertex repair on the curves of its edges: a vertex that lies too far from
// the curves of the edges meeting at it is moved to a better meeting point of
// those curves, the curves are trimmed to it, and the remaining gap raises its
// "VERTEX_TOL" attribute (key 5002, one double per row; only raised, never
// added).
#ifndef KW_GEOMETRY_VERTEX_REPAIR_H
#define KW_GEOMETRY_VERTEX_REPAIR_H

#include <cstdint>

#include "gco/gco_block.h"

// Repairs vertex vertex_id for the tolerance (a length in model units):
//   1. its position P is projected onto every edge curve (a pcurve that P lies
//      beyond is lengthened to it, extend_pcurve_to_point); D is the largest
//      distance;
//   2. when no distance exceeds 0.9 tolerance the curves are trimmed to their
//      projections and nothing else changes;
//   3. otherwise each pair of its edges that bound a common face gives an
//      estimate of the meeting point: the midpoint M of the two curve points
//      when their tangents are nearly parallel (|cos| >= 0.999) or the curves
//      do not meet near M, else the point where they meet (halfway to its foot
//      on the second curve), no estimate when that lies at the far end of the
//      first curve and M when at the far end of the second;
//   4. without estimates nothing changes; otherwise the candidates are the
//      centre of the box of the feet of P, the centre of the box of the mean
//      estimate and its feet, and the mean estimate, tried in that order:
//      the first whose distances to the curves exceed none of the largest
//      distances of the candidates measured before it (and D) becomes the
//      vertex's position, the curves are trimmed to it and VERTEX_TOL rises to
//      its largest distance; when all are worse the vertex stays, the curves
//      are trimmed to P's feet and VERTEX_TOL rises to D.
// A trim cuts an open edge's curve at the vertex's end (trim_gco_curve_at);
// a closed edge (both ends the vertex, listed twice) is re-trimmed once to one
// full period that starts or ends at the vertex (a conic by its angles;
// another curve only when that period lies inside its range).
// The sum of the trims' results (0 when all succeeded or nothing needed
// doing); -1 with nothing changed when the slot is not a vertex (type 23), an
// edge of it is missing (id not above 0, no edge object, negative curvid), or
// P cannot be projected onto (nor reached by) one of the curves.
int32_t repair_vertex_on_surface(gco_data* slots, int vertex_id, double tolerance);

#endif
