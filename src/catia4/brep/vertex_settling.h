// Settling of the curve ends that meet at a vertex: the vertex moved to where
// its curves meet, the curves trimmed there, their end points brought onto
// one point.
//
// Not built yet: nothing is moved or trimmed; the call is reported at the
// debug level.
#ifndef KW_CATIA4_BREP_VERTEX_SETTLING_H
#define KW_CATIA4_BREP_VERTEX_SETTLING_H

#include <cstdint>

#include "gco/gco_block.h"

// Settles the ends of the curves of the edges of vertex vertex_id at it.
void snap_curve_ends_to_vertex(gco_data* slots, int32_t vertex_id);

#endif
