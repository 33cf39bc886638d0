// Detail explosion: every standalone ditto (a detail id with a scale and a
// transform) is replaced by real entities, the detail's members transformed
// by the ditto's instance transform and given the ditto's appearance. A detail
// placed once is transformed where it is; a detail placed k times is copied
// for k - 1 placements and the last placement takes the detail itself. Nested
// dittos inside details are exploded first, depth first. At the end the block
// is compacted by a move into a fresh block: ids held outside the block are
// not valid afterwards.
//
// Instance transform of a ditto: its nine matrix values times its scale, and
// its translation row.
#ifndef KW_GCO_BLOCKOPS_DETAIL_EXPLOSION_H
#define KW_GCO_BLOCKOPS_DETAIL_EXPLOSION_H

#include <cstdint>

#include "gco/gco_block.h"
#include "transform/transform_record.h"

struct ditto;

// Explodes every standalone ditto of the block and compacts it. 0, or -1 when
// any step failed (each failure is logged with the detail id; the explosion
// goes on with the next ditto). A block without standalone dittos is left
// unchanged; when the final move fails the block is left as it was before the
// move.
int explode_details(gco_block* block);

// Explodes the dittos among the members of detail detail_id, recursively, and
// rewrites its member list. 0; -1 when memory ran out, the slot is not a
// detail, or the detail reaches itself through its dittos.
int explode_detail(gco_block* block, int detail_id);

// New temporary block in *out: slot 0 a copy of the detail's header (usage
// 'g') and lists without an object, slots 1 on copies of every entity the
// detail reaches, in id order, with ids rewritten and subordinate entities
// marked 'g'. 0, or -1 (logged for an entity it cannot copy); *out is then
// left empty.
int copy_detail_block(gco_data* slots, int num_ents, int detail_id, gco_block* out);

// Transforms the members of the detail in place. The sum of their statuses,
// or -1 when the slot is not a detail.
int transform_detail(gco_data* slots, int num_ents, int detail_id, const gco_transform* transform);

// Entity entity_id of block E takes the colour, the render-material values and
// the material name of ditto ditto_id of block A. The status of the last
// attribute call (0 when none was made).
int inherit_appearance_attributes(gco_data* ditto_slots, int ditto_id, gco_data* entity_slots, int entity_id);

// The ditto's instance transform (see above).
gco_transform ditto_instance_transform(const ditto* placement);

#endif
