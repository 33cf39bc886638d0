// The face list of a draft, shell, thickness or until of a smart CATIA V4
// CSG solid: the faces its primitive picks, read into the block.
//
// Face picks are edge_pick records (edge_picks.h) that carry face1 only:
// kind the pick type, face2 (-1, -1, -1) without faces, no trims. The pick
// list of the primitive is, for drafts (CATIA sub-type 28), untils (36) and
// thicknesses (40), its sub-record 224 (edge_picks.h; entries of 6 bytes read
// one by one); for shells (32) its sub-record 14:
//   +42   16-bit count H (pick count and entry count both)
//   +48   H 32-bit pointer numbers; entry o is a pick of type 2 numbered o.
// Accepted pick types: 2 and 3 (drafts, shells, thicknesses), 4 (untils) and
// 10 (thicknesses). A pointer number v > 0 names the face's relimited edge
// (pointer v of the primitive's Index record); v <= 0 names the face itself:
// the reference (10, -2 v, pointer -2 v) with the single face that pointer
// leads to.
#ifndef KW_CATIA4_CSG_FEATURE_FACES_H
#define KW_CATIA4_CSG_FEATURE_FACES_H

#include <cstdint>

#include "catia4/csg/edge_picks.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The face picks of the feature primitive (CATIA entity number), each face1
// resolved. A new array of *count records (delete[] by the caller, each
// record with free_edge_pick), or null. A pick whose pointer lies outside
// the primitive's pointers, or whose face cannot be resolved, is reported
// and left out. *status 0; 1 (not a draft, shell, until or thickness), 2 (no
// pick list), or the status of the relimited edge that stopped the list (the
// records before it are kept).
edge_pick** read_face_picks(int32_t primitive, int32_t* count, int32_t* status);

// The faces (CATIA entity numbers, delete[] by the caller) of the local
// solid of the operand the feature (CATIA sub-type) acts on that lie on the
// surface of a face of the pick's face1: those whose box meets the picked
// face's box widened by the pick tolerance (a face without a box is kept;
// every face is when the picked face has none), on its base element if any
// of them is, and whose every edge lies on its surface. A picked face that
// cannot be read is reported and gives none. Null with *count 0 when
// none. The faces read for the tests are released again. *status 0, or the
// status of the operand's local solid lookup.
int32_t* find_pick_faces(int32_t model, int32_t subtype, const edge_pick* pick, ReadIdMap gco_ids, gco_block* block,
                         int32_t* count, int32_t* status);

#endif
