// Draft (taper) features of a CSG solid (CATIA sub-type 28).
//
// Draft record: sub-record 14 of the primitive's Data record, byte offsets
// from its first data byte, doubles in the model's form:
//   40, 48, 56   pulling direction x, y, z
//   80           taper angle, as stored
// The neutral element is pointer 1 of the primitive's Index record: a
// relimited edge (Index type 36, subtype 0) stands for the base element of
// the first face its face reference resolves to; any other record is the
// element itself.
#ifndef KW_CATIA4_CSG_DRAFT_READER_H
#define KW_CATIA4_CSG_DRAFT_READER_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The draft's record: *neutral the CATIA entity number of its neutral
// element (0 for none: no pointer, or a relimited edge whose reference gives
// no face; a warning says the draft goes without a position), *angle the
// taper, direction the pulling direction (all 0 first). A neutral element
// that is no plane is warned about and kept. *status 0; 1 when the record is
// missing or too short; the status of the relimited edge that cannot be read
// (then no neutral element).
void read_draft_record(int32_t model, int32_t solid, int32_t draft, int32_t* neutral, double* angle,
                       double direction[3], int32_t* status);

// Writes the origin of the neutral plane (a plane, or a functional surface
// on a plane) to the origin of the feature_info of the feature entity in
// slot gco_id. *status 0; -1 for another kind of element, or the status of
// the type, evaluation or description query (each with its message).
void set_feature_position(int32_t model, int32_t neutral, gco_block* block, int32_t gco_id, int32_t* status);

// A psol of sub-type 24 holding a pdrft (angle, its "%.16f" text, the
// direction), he_id the CSG solid; positioned at its neutral element, whose
// status becomes the reader's, then given its face list. A draft whose
// record cannot be read makes no entity. The feature reader argument list
// of feature_frame.h.
void read_draft_feature(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                        const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* gco_id,
                        int32_t* status);

#endif
