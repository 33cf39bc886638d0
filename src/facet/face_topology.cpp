/*
 * Answers questions about slots of the block by checking the slot's type first and then handing
 * the work to the id walk or to the end-point setter of that curve type. A slot of an unsuitable
 * type is refused with -1.
 */
#include "facet/face_topology.h"

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/transform/curve_transforms.h"

int generate_face_topology(gco_data* slots, int face_id, double tolerance, int mode) {
    (void)slots;
    log_debug("generate_face_topology : not built yet - face %d left as it is (tolerance %g, mode %d)\n", face_id,
              tolerance, mode);
    return -1;
}

int32_t rebuild_face_topology(gco_data* slots, int face_id, int mode, gco_block* block, int32_t* new_id) {
    (void)slots;
    (void)block;
    (void)new_id;
    log_debug("rebuild_face_topology : not built yet - face %d not extracted (mode %d)\n", face_id, mode);
    return -1;
}

int32_t max_solid_entity_id(gco_data* slots, int num_ents, int solid_id) {
    if (!slots || solid_id < 0 || solid_id >= num_ents || !slots[solid_id].header) return -1;
    const int type = slots[solid_id].header->entity_type;
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return -1;
    // Both bounds start at the solid's own id; lo is there only because the walk takes both ends.
    int32_t lo = solid_id, hi = solid_id;
    if (get_brep_solid_id_range(slots, num_ents, solid_id, &lo, &hi) < 0) return -1;
    return hi;
}

// No slot count is passed, so the caller must keep curve_id below it; only negative ids are
// refused here.
int set_curve_end_point(gco_data* slots, int curve_id, const double point[3], int end) {
    if (!slots || curve_id < 0 || !slots[curve_id].header || !slots[curve_id].entity) return -1;
    // Bound by reference so that with_holder gets the slot's own pointer: an object exchanged
    // through a copy would not reach the slot.
    void*& object = slots[curve_id].entity;
    switch (slots[curve_id].header->entity_type) {
        case GCO_CONIC: return with_holder<gco_conic>(object, [&](gco_conic** h) { return set_conic_end_point(h, point, end); });
        case GCO_STRING: return with_holder<gco_string>(object, [&](gco_string** h) { return set_string_end_point(h, point, end); });
        case GCO_PCURVE: return with_holder<gco_pcurve>(object, [&](gco_pcurve** h) { return set_pcurve_end_point(h, point, end); });
        default: return -1;
    }
}
