// Face topology services of the facetter that the block operations and the
// transforms call: rebuilding a face's edge and loop data, turning a face of a
// solid into a solid of its own, and the id bound of a solid.
#ifndef KW_FACET_FACE_TOPOLOGY_H
#define KW_FACET_FACE_TOPOLOGY_H

#include <cstdint>

#include "gco/gco_block.h"

// Rebuilds the edge, vertex-loop and degenerate-edge data of face face_id
// with the length tolerance; mode 1 after a mirror of a face on a cylinder,
// cone, sphere or torus. 0, or negative on failure.
// Not built yet: reports that at debug level, changes nothing and returns -1.
int generate_face_topology(gco_data* slots, int face_id, double tolerance, int mode);

// Appends to the block a standalone open solid with one shell holding a new
// face on a copy of face face_id's surface, with new edges and vertices, and
// stores its id in *new_id. 0; -1 when the slot is not a face of a solid; -3
// when the block cannot grow.
// Not built yet: reports that at debug level, appends nothing and returns -1.
int32_t rebuild_face_topology(gco_data* slots, int face_id, int mode, gco_block* block, int32_t* new_id);

// The largest GCO id that B-rep or open solid solid_id refers to through its
// faces, surfaces, edges, curves and vertices, starting from the solid's own
// id; -1 when the slot is not type 26 or 27 or its references cannot be walked.
int32_t max_solid_entity_id(gco_data* slots, int num_ents, int solid_id);

// Moves the start (end 0) or end (end 1) of conic, string or pcurve entity
// curve_id to the point with the curve's end-point setter; -1 for other types
// or slots without an object.
int set_curve_end_point(gco_data* slots, int curve_id, const double point[3], int end);

#endif
