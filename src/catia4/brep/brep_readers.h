// Readers of exact solids, volumes, skins, faces and isolated solids: the
// whole-model passes the entity loop runs before its walk, and the
// isolated-solid reader it calls per entity.
//
// The passes read every selected, still unread entity of their types:
// exact solids, volumes and skins (solide_reader.h, volume_reader.h,
// skin_reader.h) and loose faces (one-face open solids,
// standalone_face_reader.h); a volume that cannot be read has its faces read
// as one-face open solids while faces are selected. The isolated-solid
// reader is isolated_solids.cpp.
#ifndef KW_CATIA4_BREP_BREP_READERS_H
#define KW_CATIA4_BREP_BREP_READERS_H

#include <cstdint>

#include "catia4/brep/face_entities.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_block.h"

// Exact solids (type 317) of the current workspace, body by body
// (solide_reader.h); 0, or -1 after "Error: counting number of bodies in
// solid".
int read_solide_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings);
// Volumes (type 7): 0, or -2 after a walk error (the read error flag is
// raised whenever a volume failed or ended open).
int read_volumes_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings);
// Skins (types 13 and 35); model_level 1 at model level, 0 in a workspace.
int read_skins_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings,
                   int model_level);
// Faces (type 6) of the model's workspace: 0; -2 after a walk error; -1 when
// a face read runs out of memory.
int read_fac_gco_block(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings);
// Faces (type 6) of the current detail workspace, whose entity count bounds
// the walk; results as read_fac_gco_block.
int read_ws_faces_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, const DrawingList& drawings, int32_t count);
// One isolated (facetted or multi-body) solid into new slots from *num_ents
// on (the block grows as needed; *num_ents is usually &block->num_ents): one
// fsol per body with its COLOUR and TAG, and MPROPS for a single body with
// the option mprops. 0; the entity information error; -1 after a reported
// failure, with the block and *num_ents as they were.
int RD_isol_CATIA(int32_t model, int32_t jent, FaceSlots& slots, ReadIdMap gco_ids, int32_t* num_ents);

// Per-model state of these readers that the reading driver resets: the
// solid readers' flags, the face reader's per-layer table of geometry
// sub-layers, and the surface check file (closed at the end of a read).
void reset_solid_reader_flags();
void clear_face_layer_table();
void close_surface_check_file();

#endif
