// Standalone face reader: one CATIA face that is an entity of its own (a face
// of the model or workspace, a face of a body re-read as faces, a face
// primitive of a CSG solid) becomes an open solid (type 27) with one shell
// holding that face.
//
// The open solid takes the slot S = *count; the face reader starts at S + 1
// with S as the face's owner. The face's single-edge loops are split and its
// null-geometry gap edges given real geometry (single_edge_loops.h). When
// anything fails after entities were made, the geometry that can stand alone
// (usage 'n': the base surface, the curves read from the file) is packed down
// from S so that the block has no holes, and the rest is dropped.
#ifndef KW_CATIA4_BREP_STANDALONE_FACE_READER_H
#define KW_CATIA4_BREP_STANDALONE_FACE_READER_H

#include <cstdint>

#include "catia4/brep/face_entities.h"
#include "catia4/model/read_id_map.h"

// Reads face `face` (lmat cells of data) on the layer. *count is the block's
// next free slot on entry and after the call. Results: 0 the open solid made
// in slot S (gco_ids[face] = S); the face reader's negative result (-5000 no
// memory) with *count unchanged when nothing was made, or with the standalone
// entities packed from S; -1 when a single-edge split or a null-edge repair
// failed (the face dismantled, its surface and edge curves kept).
int process_face_gco(int32_t model, int32_t face, int32_t lmat, int32_t layer, ReadIdMap gco_ids, FaceSlots& slots,
                     int32_t* count);

// Moves the entities of slots S + 1 .. next - 1 whose header says usage 'n'
// down to S, S + 1, ... (gco_ids following the moves) and frees the others;
// the first slot after the kept ones.
int32_t pack_standalone_entities(int32_t S, int32_t next, gco_data* slots, ReadIdMap gco_ids);

#endif
