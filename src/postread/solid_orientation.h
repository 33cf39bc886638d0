// Solid orientation: open solids and solids made of separately read faces
// may arrive with their faces pointing into the material. Each B-rep or open
// solid, standalone or reached through details and instances, is judged by
// one sample point per face (the middle of the face's parameter box): the
// face normals there (the surface normal turned by the face's sense) vote against the direction from the model centre,
// and a vote too close to call is settled by comparing the distances along
// and against the normals to an enlarged box around the solid. A solid found
// pointing inward has every face reversed.
#ifndef KW_POSTREAD_SOLID_ORIENTATION_H
#define KW_POSTREAD_SOLID_ORIENTATION_H

#include <cstdint>

#include "gco/gco_block.h"

// The stage: every standalone slot of the block through orient_entity, with
// the model centre of the block's estimate box. 0, or -1 when memory ran out
// (reported at ERROR level; solids done by then keep their new orientation).
int orient_solids(gco_block* block);

// One standalone entity: a detail, an instance or a solid; other types are
// left alone.
void orient_entity(gco_block* block, int32_t id, const double centre[3]);

// The members of a detail or group: solids, nested details and groups, and
// instances (walked at most 64 levels deep, so that a detail that holds
// itself ends the walk).
void orient_detail_members(gco_block* block, int32_t id, const double centre[3], int32_t depth = 0);

// The detail an instance places.
void orient_ditto(gco_block* block, int32_t id, const double centre[3], int32_t depth = 0);

// The vote of one solid and its decision. A B-rep solid whose complet flag is
// 0 is left alone. Faces whose sample cannot be taken (no parameter box, no
// surface point, or a pole there) are named at DEBUG level and do not vote.
void orient_solid(gco_block* block, int32_t id, const double centre[3]);

// The ray test; true when it reversed the solid.
bool orient_solid_by_rays(gco_block* block, int32_t id);

// Reverses every face of every shell of a B-rep or open solid.
void reverse_solid_faces(gco_block* block, int32_t id);

#endif
