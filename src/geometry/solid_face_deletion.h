// Removal of one face from its B-rep or open solid, in place.
#ifndef KW_GEOMETRY_SOLID_FACE_DELETION_H
#define KW_GEOMETRY_SOLID_FACE_DELETION_H

#include <cstdint>

#include "gco/gco_block.h"

// Takes face face_id (of a block of num_ents slots) out of its solid's shell
// list, the faces after it moving up one place. An edge the face shares with
// another face stays, naming only that face; an edge only this face uses is
// deleted with its curve (unless another edge still uses the curve) and
// leaves the edge lists of its vertices; a vertex left without edges that no
// other face uses as a vertex loop is deleted. The face's surface stays. The
// face itself is deleted (delete_gco_entity). 0; -1 when the slot is not a
// face with an object (nothing changed).
int delete_solid_face(gco_data* slots, int32_t num_ents, int32_t face_id);

#endif
