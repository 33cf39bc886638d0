// Isolate and split-plane primitives of CATIA V4 CSG solids.
//
// An isolate brings an isolated (facetted) solid of the model into the CSG
// solid: each body becomes a facetted solid (usage 'g', the isolated solid's
// layer and entity number, its id map entry) placed by the parent, then the
// primitive transform, followed by a psol of sub-type 15 holding its GCO id
// (usage 'n', the isolated solid's layer, he_id the CSG solid). A split plane
// becomes a plane (GCO type 22, usage 'n', the CSG solid's layer and entity
// number) whose normal gives the side the split keeps.
//
// Readers' arguments: model, solid and primitive entity numbers, the
// primitive and the parent transform (twelve decoded doubles each, column
// order), the id map, the block and its slot counter (new entities appended
// at *num_ents), the status (0 when made).
#ifndef KW_CATIA4_CSG_ISOLATE_SPLIT_PLANE_H
#define KW_CATIA4_CSG_ISOLATE_SPLIT_PLANE_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The isolated solid an isolate names: link 10 of the Index record of the
// Data record holding the primitive's parameter block (a continuation's when
// the block lies in one), through that record's link 5. status 0, 1992 (no
// block, or the link missing), 1999 or 1991 (primitive_blocks.h).
void get_isolated_solid_ident(const int32_t* model, const int32_t* solid, const int32_t* primitive,
                              int32_t* isolated, int32_t* status);

// The same for the entity count.
void get_isolate_primitive_solid(const int32_t* model, int32_t primitive, int32_t* solid, int32_t* status);

void read_prim_isolate(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                       const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* status);

// An isolated solid of several bodies: one facetted solid and one psol per
// body; "catia csol id %d - gco id %d - isolate primitive processed\n" for
// every body but the last.
void read_multi_body_isolate(int32_t model, int32_t solid, int32_t isolated, int32_t bodies,
                             const double primitive_transform[12], const double parent_transform[12],
                             ReadIdMap gco_ids, gco_block* block, int32_t* num_ents, int32_t* status);

// The plane of the block, its second axis reversed by a side word of -1,
// placed by the parent, then the primitive transform; under a mirroring
// primitive transform the placed normal is kept (first axis and normal
// reversed after the placement) so that the frame stays right-handed.
void read_prim_split_plane(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                           const double parent_transform[12], ReadIdMap gco_ids, gco_block* block,
                           int32_t* num_ents, int32_t* status);

#endif
