// Facetting of one face: the facets of each surface block of a face appended
// into a facet set, with the process-wide facet tolerance.
//
// Not built yet: facet_face reports that at the debug level and fails, so a
// caller's face simply has no facets.
#ifndef KW_FACET_FACE_FACETTING_H
#define KW_FACET_FACE_FACETTING_H

#include <cstdint>

#include "facet/facet_records.h"
#include "gco/gco_block.h"

// Facets face face_id into out (an empty set the caller frees with
// free_face_facets). 0; -1 when the entity is not a face or its topology
// cannot be prepared for facetting.
int facet_face(gco_data* slots, int32_t face_id, facet_set* out);

#endif
