// Skin reader: a CATIA skin (type 13), or a face read as a one-face skin
// (type 6), into an open solid (type 27) of one shell holding its faces,
// which share their edges and vertices; an SKD (type 35) skin by skin.
//
// Skin data: sub-record 31 (16-bit scale s at byte 0, then from byte 8 one
// 32-bit float v_k per member in member order, IBM or IEEE by the model's
// form): the face's side is the sign of v_k and its offset v_k x s;
// otherwise sub-record 59 (from byte 8 one byte b_k per member): side
// 2 b_k - 1, no offset. Without either every face keeps side +1.
//
// Slots: the open solid takes the block's count at entry (S), the faces'
// entities follow from S + 1; the block grows as the faces need.
#ifndef KW_CATIA4_BREP_SKIN_READER_H
#define KW_CATIA4_BREP_SKIN_READER_H

#include <cstdint>
#include <vector>

#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/model/read_id_map.h"

// The members of a skin with their sides and offsets (both empty when the
// skin has neither sub-record). status 0, or the member walk's error.
struct SkinFaces {
    std::vector<int32_t> faces;
    std::vector<int32_t> sides;     // +1 or -1 per member
    std::vector<float> offsets;     // per member
};
void get_skin_faces(int32_t model, int32_t skin, SkinFaces* out, int32_t* status);

// Reads skin `entity` (type 13, or a face of type 6) into an open solid.
// member_flag 1 when it is read as a member of an SKD (members that are not
// faces are then skipped). 0 read, or skipped with a warning (an offset skin
// or one without faces); -1 the edge and vertex merging failed; -19 a
// member's information failed; -20 a member is not a face; r - 100 the face
// reader's failure r. On failure nothing of the skin stays and *num_ents is
// unchanged.
int RD_skin_CATIA(int32_t model, int32_t entity, int32_t member_flag, int32_t colour, int32_t colour_derived,
                  int32_t type, ReadIdMap gco_ids, FaceSlots& slots, int32_t* num_ents, MassAccumulator& accumulator);

// Reads the shown skins of an SKD. 0 when a skin was read; 4351 (no
// members) and 4352 (no shown skin) with their warnings; -19; -1.
int RD_skd_CATIA(int32_t model, int32_t skd, int32_t colour, int32_t colour_derived, ReadIdMap gco_ids,
                 FaceSlots& slots, int32_t* num_ents, MassAccumulator& accumulator);

#endif
