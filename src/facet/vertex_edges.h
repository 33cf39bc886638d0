// Edge list of a vertex: the one append that the face copy and the face
// preparation make when a vertex gains an edge.
#ifndef KW_FACET_VERTEX_EDGES_H
#define KW_FACET_VERTEX_EDGES_H

#include <cstdint>

#include "gco/gco_block.h"

// Appends edge_id to the edgelist of vertex vertex_id and increments its
// ncurves. 0; -1 when the slot is not a vertex or the list cannot grow (the
// vertex is then unchanged).
int vertex_add_edge(gco_data* slots, int32_t vertex_id, int32_t edge_id);

#endif
