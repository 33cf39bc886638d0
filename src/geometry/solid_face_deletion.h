// Removal of one face from its B-rep or open solid, in place.
#ifndef KW_GEOMETRY_SOLID_FACE_DELETION_H
#define KW_GEOMETRY_SOLID_FACE_DELETION_H

#include <cstdint>

#include "gco/gco_block.h"

// Takes face face_id (of a block of num_ents slots) out of its solid's shell
// list, the faces after it moving up one place; when an edge of the face is
// shared with another face, the shell now has a hole there and the solid
// becomes an open solid (type 27, complet 1); a face without shared edges (a
// vertex loop only, say) leaves the solid's type alone. An edge the face shares with another face
// stays, naming only that face; an edge only this face uses is deleted with
// its curve (unless another edge still uses the curve) and leaves the edge
// lists of its vertices; a vertex left without edges that no other face uses
// as a vertex loop is deleted, and so is a vertex of a vertex loop of the
// face. The face's surface (unless another face lies on it) and the face are
// deleted (delete_gco_entity). 0; -1 when the slot is not a face with an
// object; -2 when its solid is no B-rep (26) or open (27) solid, has no
// faces or does not list the face (nothing changed then).
int delete_solid_face(gco_data* slots, int32_t num_ents, int32_t face_id);

#endif
