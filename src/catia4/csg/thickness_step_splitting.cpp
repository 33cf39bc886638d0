// Splitting of the thickness steps of a stored csol (see step_splitting.h).
//
// A thickness primitive pairs constraint i of its record with face i of its
// pthck (whose offsets and texts run beside the faces). A step whose
// constraints hold different offsets keeps, in its own primitive, the faces
// of the first offset; each further offset (in order of first appearance)
// gets a copy of the primitive holding the faces of that offset, applied by
// a new step right after the previous one.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/step_splitting.h"
#include "catia4/csg/thickness_shell_readers.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"

namespace {

constexpr int32_t kThicknessStep = 28;

// The pthck of the thickness psol at id; null when the slot holds none.
pthck* thickness_record_at(gco_block* block, int32_t id) {
    if (id < 1 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_PSOL) return nullptr;
    auto* solid_object = static_cast<psol*>(block->gco_data[id].entity);
    if (solid_object->subtype != PSOL_THICKNESS) return nullptr;
    auto* record = static_cast<pthck*>(solid_object->prim.record);
    return record && record->finfo ? record : nullptr;
}

// Keeps in the record only the faces i (below `constraints`) whose
// constraint offset equals value, with their flags, offsets and texts; the
// texts of the others are released. The first kept entry gets the value and
// its text anew.
void keep_thickness_faces(pthck* record, const std::vector<double>& offsets, double value) {
    feature_info* info = record->finfo;
    const int32_t count = info->n_ids_b > 0 ? info->n_ids_b : 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const bool keep = static_cast<size_t>(i) < offsets.size() && offsets[static_cast<size_t>(i)] == value;
        char* text = record->thickness_exprs ? record->thickness_exprs[i] : nullptr;
        if (!keep) {
            std::free(text);
            continue;
        }
        if (info->ids_b) info->ids_b[kept] = info->ids_b[i];
        if (info->values_b) info->values_b[kept] = info->values_b[i];
        if (record->thicknesses) record->thicknesses[kept] = record->thicknesses[i];
        if (record->thickness_exprs) record->thickness_exprs[kept] = text;
        ++kept;
    }
    if (record->thickness_exprs) {
        for (int32_t i = kept; i < count; ++i) record->thickness_exprs[i] = nullptr;
    }
    info->n_ids_b = kept;
    if (kept == 0) return;
    if (record->thicknesses) record->thicknesses[0] = value;
    if (record->thickness_exprs) {
        char* copy = gco_strdup(feature_value_text(value).c_str());
        if (copy) {
            std::free(record->thickness_exprs[0]);
            record->thickness_exprs[0] = copy;
        }
    }
}

// Makes room for `extra` more steps in the csol's two arrays (each keeps
// one spare row, as the constructor leaves it). false when memory runs out;
// the csol is then unchanged.
bool grow_csol_steps(csol* c, int32_t extra) {
    const size_t rows = static_cast<size_t>(c->nops) + static_cast<size_t>(extra) + 1;
    auto* ops = static_cast<int32_t(*)[3]>(gco_realloc(c->ops, rows * sizeof(int32_t[3])));
    if (!ops) return false;
    c->ops = ops;
    auto* state = static_cast<int32_t*>(gco_realloc(c->op_state, rows * sizeof(int32_t)));
    if (!state) return false;
    c->op_state = state;
    return true;
}

// Inserts one step (code, previous step's result, copy) per copy after step
// s (0-based); the later steps move on, and their references to step s + 1
// (1-based) or later move with them.
void insert_thickness_steps(csol* c, int32_t s, const std::vector<int32_t>& copies) {
    const int32_t extra = static_cast<int32_t>(copies.size());
    for (int32_t k = c->nops - 1; k > s; --k) {
        for (int j = 0; j < 3; ++j) c->ops[k + extra][j] = c->ops[k][j];
        c->op_state[k + extra] = c->op_state[k];
        for (int j = 1; j < 3; ++j) {
            int32_t& operand = c->ops[k + extra][j];
            if (operand < 0 && -operand >= s + 1) operand -= extra;
        }
    }
    for (int32_t t = 1; t <= extra; ++t) {
        c->ops[s + t][0] = kThicknessStep;
        c->ops[s + t][1] = -(s + t);
        c->ops[s + t][2] = copies[static_cast<size_t>(t - 1)];
        c->op_state[s + t] = 1;
    }
    c->nops += extra;
}

// Frees the copies made for a step that is left unsplit (they are the last
// slots of the block).
void drop_thickness_copies(gco_block* block, const std::vector<int32_t>& copies) {
    if (!copies.empty()) drop_made_slots(block, nullptr, copies.front(), &block->num_ents);
}

// Splits step s (0-based) of the csol; 0, the status of a failed record
// read (the pass ends) or -1 for a copy that could not be made (the step
// stays unsplit). *added the number of steps inserted.
int32_t split_thickness_step(gco_block* block, int32_t csol_id, int32_t s, int32_t* added) {
    *added = 0;
    const bool debug = feature_debug_on();
    auto* c = static_cast<csol*>(block->gco_data[csol_id].entity);
    const int32_t prim = c->ops[s][2];
    pthck* record = thickness_record_at(block, prim);
    if (!record) return 0;
    const int32_t entity = block->gco_data[prim].he_id;
    std::vector<double> offsets;
    std::vector<int32_t> stacks;
    int32_t propagation = 0;
    const int32_t status = read_thickness_constraints(0, entity, false, &offsets, &stacks, &propagation);
    if (status != 0) return status;
    const int32_t n = static_cast<int32_t>(offsets.size());
    // A face without a constraint has no offset and cannot be kept in step
    // with the pthck's offsets.
    if (record->finfo->n_ids_b > n) fit_thickness_to_faces(record, n, entity);
    if (n <= 1) return 0;
    std::vector<double> distinct;
    for (double v : offsets) {
        bool seen = false;
        for (double w : distinct) seen = seen || w == v;
        if (!seen) distinct.push_back(v);
    }
    if (distinct.size() < 2) return 0;
    std::vector<int32_t> copies;
    for (size_t k = 1; k < distinct.size(); ++k) {
        const int32_t copy = block->num_ents;
        if (!csg_slot_room(block, copy) || copy_gco_entity(block->gco_data, prim, block->gco_data, copy) != 0) {
            if (copy < block->max_ents) {
                block->num_ents = copy + 1;
                drop_made_slots(block, nullptr, copy, &block->num_ents);
            }
            drop_thickness_copies(block, copies);
            return -1;
        }
        ++block->num_ents;
        copies.push_back(copy);
    }
    c = static_cast<csol*>(block->gco_data[csol_id].entity);
    if (!grow_csol_steps(c, static_cast<int32_t>(copies.size()))) {
        drop_thickness_copies(block, copies);
        return -1;
    }
    for (size_t k = 0; k < copies.size(); ++k) {
        keep_thickness_faces(thickness_record_at(block, copies[k]), offsets, distinct[k + 1]);
        if (debug) log_debug("<FEAT> : Thickness %d Offset %f \n", copies[k], distinct[k + 1]);
    }
    keep_thickness_faces(thickness_record_at(block, prim), offsets, distinct[0]);
    if (debug) log_debug("<FEAT> : Adding %d new lines of history\n", static_cast<int32_t>(copies.size()));
    insert_thickness_steps(c, s, copies);
    *added = static_cast<int32_t>(copies.size());
    return 0;
}

}  // namespace

void split_thickness_steps(gco_block* block, int32_t csol_id, int32_t* status) {
    *status = 0;
    if (!block || csol_id < 0 || csol_id >= block->num_ents || slot_entity_type(block->gco_data, csol_id) != GCO_CSOL)
        return;
    for (int32_t s = 0; s < static_cast<const csol*>(block->gco_data[csol_id].entity)->nops; ++s) {
        const auto* c = static_cast<const csol*>(block->gco_data[csol_id].entity);
        if (c->ops[s][0] != kThicknessStep) continue;
        int32_t added = 0;
        const int32_t r = split_thickness_step(block, csol_id, s, &added);
        if (r == -1) {
            *status = -1;
            continue;
        }
        if (r != 0) {
            *status = r;
            return;
        }
        s += added;
    }
}
