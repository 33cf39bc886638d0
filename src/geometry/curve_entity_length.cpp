// Length of a curve entity by its type (see curve_entity_length.h).
#include "geometry/curve_entity_length.h"

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/composite_curves.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_edit.h"
#include "geometry/string_eval.h"

// Chooses the length routine by the type in the slot's header, after checking the slot array, id,
// header, object and output pointer that the casts and calls rely on.
int gco_curve_length(gco_data* slots, int32_t id, double* length) {
    if (slots == nullptr || id < 0 || length == nullptr) return -1;
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr) return -1;
    switch (slot.header->entity_type) {
        case GCO_CONIC: return conic_length(static_cast<const gco_conic*>(slot.entity), length);
        case GCO_STRING: return string_length(static_cast<const gco_string*>(slot.entity), length);
        case GCO_PCURVE: return pcurve_length(static_cast<gco_pcurve*>(slot.entity), length);
        // The other routines get the bare object; this one gets the slot array and id, so a
        // composite curve can only be measured from within its block.
        case GCO_COMP_CRV: return comp_crv_length(slots, id, length);
        default: return -1;
    }
}
