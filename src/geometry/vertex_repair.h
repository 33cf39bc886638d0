// Vertex repair against the surfaces of the faces that meet at a vertex.
#ifndef KW_GEOMETRY_VERTEX_REPAIR_H
#define KW_GEOMETRY_VERTEX_REPAIR_H

#include <cstdint>

#include "gco/gco_block.h"

// Moves vertex vertex_id onto the surfaces of the faces that meet at it,
// within tolerance (a length in model units). -1 when the slot is not a
// vertex (type 23).
// Not built yet: reports that at debug level and changes nothing (-1).
int32_t repair_vertex_on_surface(gco_data* slots, int vertex_id, double tolerance);

#endif
