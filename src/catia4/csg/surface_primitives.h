// Offset, projection and close primitives of CATIA V4 CSG solids: a solid
// built from an existing surface (type 5), face (type 6) or skin (type 13)
// of the model, which the primitive's parameter block names through link 10.
//
// Each reader reads the parameter block, reads the element (a surface into
// one psurface slot, a face or a skin into an open solid from the first new
// slot on), zeroes the surfaces' small values (and with the run option
// prim_surf refits them as bicubic nets through the grid counts of the
// block, each taken as at least 3), places everything by the parent, then
// the primitive transform (under a scale with every length scaled: a face's
// plane keeps unit axes while its (u, v) curves grow), and appends a psol
// (code 2600; header realm 'm', status and visible 'y', usage 'n', the
// element's layer, he_id the CSG
// solid) holding the primitive's record:
//   read_prim_offset   psol 12, pofst: the surface, or the first face of the
//                      open solid; the distances, times the uniform scales
//                      of the parent and the primitive transform, lower first
//                      (both negated under a mirroring primitive transform)
//   read_prim_project  psol 13, pproj: the first face of the open solid (for a
//                      surface, of the one-face open solid made around the
//                      placed surface); the placed unit direction; the target
//                      plane placed by the primitive transform (origin, unit
//                      first and second axes)
//   read_prim_close    psol 11, pclos: the surface or the open solid
// Arguments as the dispatcher passes them (primitive_dispatch.h): the
// primitive transform, then the parent transform (twelve decoded doubles,
// column order); new entities are appended at *num_ents.
//
// Statuses: 0 the psol made; the parameter block's or the entity
// information's status; KW_PRIM_CORRUPT_VALUES for a block holding values
// that are not numbers or (with prim_surf) grid counts outside 0 to
// kSurfacePrimitiveMaxGridCount; -19 an element type other than 5, 6 and 13
// (projection and close; offset -1); -15 a face that cannot be read
// (projection and close); -1 otherwise. Entities made before a failure stay
// in the block.
#ifndef KW_CATIA4_CSG_SURFACE_PRIMITIVES_H
#define KW_CATIA4_CSG_SURFACE_PRIMITIVES_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// Largest grid count of a surface refit: far beyond what a model stores,
// small enough that a corrupt count cannot ask for a huge net.
constexpr int32_t kSurfacePrimitiveMaxGridCount = 1000;

void read_prim_offset(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                      const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                      int32_t* status);
void read_prim_project(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                       const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* status);
// The standard list with the import request flag before the status; the flag
// always comes back 0.
void read_prim_close(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                     const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                     int32_t* import_flag, int32_t* status);

#endif
