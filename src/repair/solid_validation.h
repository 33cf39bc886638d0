// Validation of a B-rep (26) or open (27) solid for the facetter, the JT
// writer and the body builder: seam edges a face uses twice are taken out,
// every face's (u, v) domain is rebuilt (oriented, pole edges added, faces on
// closed surfaces split along the seam into faces with single-valued
// domains, single-edge loops cut), the surface check points follow split
// faces to their pieces, and the solid's face lists and the ownership of its
// entities are rebuilt. Works in place on the block and grows it for what it
// makes.
#ifndef KW_REPAIR_SOLID_VALIDATION_H
#define KW_REPAIR_SOLID_VALIDATION_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// Validates solid solid_id of the block. The environment variable
// KWC_VALIDATE set to exactly "OFF" skips it (0, nothing changed). A face
// whose rebuild fails (with its message) leaves the solid's face list as
// delete_solid_face leaves it (the solid becomes open) and validation goes on
// with the next face; a shell that loses its last face to a doubled seam
// leaves the other shells to be validated. 0 when every face was rebuilt;
// the status of the last failed face rebuild; -1 ("Memory allocation failure
// in validate process\n", "Error processing solid gco id %d\n") when the block
// cannot grow, or when the face list cannot be rebuilt.
int validate_solid(gco_block* block, int32_t solid_id);

// The domain rebuild of one face (see above); *count is the running entity
// count (new entities take slots from it, the block grows as needed); the
// ids of the faces the seam split made are appended to new_faces. 0, -1 or the
// status of a failed step.
int rebuild_face_domain(gco_block* block, int32_t face_id, int32_t lowest, int32_t* count,
                        std::vector<int32_t>* new_faces);

// The smallest GCO id among the solid, its faces, their surfaces, loop
// entries (edge ids, vertex-loop vertices), edge curves and vertices; -1 for
// an entity that is no solid.
int32_t lowest_solid_entity_id(const gco_block* block, int32_t solid_id);

// Estimates of the faces and entities a validation of the solid makes. 0, -1
// for an entity that is no solid.
int estimate_solid_split_size(const gco_block* block, int32_t solid_id, int32_t* new_faces, int32_t* new_entities);

// Takes out every seam edge the face uses twice with opposite senses: a loop
// of just the two uses goes (the face itself when it has no other loop,
// through delete_solid_face, whose result is returned), otherwise
// process_double_edges. 0.
int process_face_double_edges(gco_block* block, int32_t face_id);

#endif
