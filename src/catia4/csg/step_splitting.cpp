// Fillet and chamfer step splitting: not built yet (see step_splitting.h);
// the thickness steps are split in thickness_step_splitting.cpp.
#include "catia4/csg/step_splitting.h"

#include "catia4/read/unread_entities.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"

namespace {

constexpr int32_t kFilletStep = 11;
constexpr int32_t kChamferStep = 13;

// Whether csol csol_id holds a step of one of the two codes.
bool has_step(const gco_block* block, int32_t csol_id, int32_t code_a, int32_t code_b) {
    if (!block || csol_id < 0 || csol_id >= block->num_ents) return false;
    if (slot_entity_type(block->gco_data, csol_id) != GCO_CSOL) return false;
    const auto* c = static_cast<const csol*>(block->gco_data[csol_id].entity);
    for (int32_t s = 0; s < c->nops; ++s) {
        if (c->ops[s][0] == code_a || c->ops[s][0] == code_b) return true;
    }
    return false;
}

void not_built(const gco_block* block, int32_t csol_id, int32_t code_a, int32_t code_b, const char* name,
               int32_t* status) {
    *status = 0;
    if (!has_step(block, csol_id, code_a, code_b)) return;
    log_reader_not_built(name);
    *status = -1;
}

}  // namespace

void split_fillet_chamfer_steps(gco_block* block, int32_t csol_id, int32_t* status) {
    not_built(block, csol_id, kFilletStep, kChamferStep, "split_fillet_chamfer_steps", status);
}
