// Primitive solids as B-rep blocks for the JT file (see primitive_output.h).
#include "jt/primitive_output.h"

#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "jt/fsol_shapes.h"
#include "primitives/brep_linkage.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_to_brep.h"

PrimitiveBrep::~PrimitiveBrep() { free_brep_entity_block(&slots, count); }

int checked_primitive_brep(gco_block* block, int id, PrimitiveBrep* out, int* status) {
    if (status) *status = -1;
    if (!out || !block || !block->gco_data || id < 0 || id >= block->num_ents ||
        slot_entity_type(block->gco_data, id) != GCO_PSOL)
        return -1;
    gco_data& primitive = block->gco_data[id];
    const int result = primitive_to_brep(block->gco_data, id, &out->slots, &out->count);
    if (result != 0) {
        out->slots = nullptr;
        out->count = 0;
        log_debug("PRIM SOLID : gco sub type [%d] not supported\n", static_cast<const psol*>(primitive.entity)->subtype);
        if (status) *status = result;
        return -1;
    }
    // A sweep's block holds one solid per contour solution; every one of
    // them must link up, and every one carries the primitive's attributes.
    for (int32_t s = 0; s < out->count; ++s) {
        if (slot_entity_type(out->slots, s) != GCO_BREP) continue;
        if (validate_brep_linkage(out->slots, out->count, s) != 0) {
            free_brep_entity_block(&out->slots, out->count);
            out->count = 0;
            if (status) *status = 0;
            return -1;
        }
        if (primitive.attributes) out->slots[s].attributes = copy_attributes(&primitive.attributes);
    }
    if (status) *status = 0;
    return 0;
}

int put_psol_jt_facets(gco_block* block, int id, JtkPart* part) {
    if (!part) return -1;
    PrimitiveBrep brep;
    if (checked_primitive_brep(block, id, &brep, nullptr) != 0) return -1;
    // Each solid goes the way of a B-rep solid under tess_output: relabelled
    // as a facetted solid, which the facet writer recognises by its object
    // and facets face by face. A sweep's block may hold several solids, each
    // its own polygon set.
    std::vector<int32_t> solids;
    for (int32_t s = 0; s < brep.count; ++s)
        if (slot_entity_type(brep.slots, s) == GCO_BREP) solids.push_back(s);
    for (const int32_t s : solids) brep.slots[s].header->entity_type = GCO_FSOL;
    gco_block view{};
    view.gco_data = brep.slots;
    view.num_ents = brep.count;
    view.max_ents = brep.count;
    view.source_system = 0xffffffffu;
    int result = -1;
    for (const int32_t s : solids)
        if (put_fsol_jt(&view, s, part) == 0) result = 0;
    return result;
}
