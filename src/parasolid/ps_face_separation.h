// A B-rep solid that failed as one body, separated into one open solid per
// face: each face prepared, made a sheet body with growing tolerances and
// roll-back between tries, and the sheets sewn into solids with the voids
// subtracted from the largest (brep_to_ps_by_face_separation, declared in
// ps_routes.h).
#ifndef KW_PARASOLID_PS_FACE_SEPARATION_H
#define KW_PARASOLID_PS_FACE_SEPARATION_H

#include <cstdint>

#include "gco/gco_block.h"

// 1 when the entity id carries an attribute row of key 21117 (grouped
// faces), else 0.
int solid_has_grouped_faces(const gco_block* block, int32_t id);

#endif
