// Lists of the topology objects as the face and solid repairs read and grow
// them: the loop entries of a face, the edge list of a vertex.
#ifndef KW_GEOMETRY_TOPOLOGY_LISTS_H
#define KW_GEOMETRY_TOPOLOGY_LISTS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;
struct gco_vertex;

// The number of loop entries of a face (the sum of nedges) when its loop data
// can be read: ndom not negative, nedges present with no negative count, the
// entry arrays present for a non-zero total (and the total below 2^30); -1
// otherwise, also for a null face.
int face_entry_count(const gco_face* face);

// Appends edge_id to the edgelist of vertex vertex_id and increments its
// ncurves. 0; -1 when the slot is not a vertex or the list cannot grow (the
// vertex is then unchanged).
int vertex_add_edge(gco_data* slots, int32_t vertex_id, int32_t edge_id);

// Removes every occurrence of value from the vertex's edgelist, the other
// entries keeping their order, and sets ncurves to the number left (a
// negative count or a missing list counts as empty). 0; -1 for a null vertex.
int int_array_remove_value(gco_vertex* vertex, int32_t value);

#endif
