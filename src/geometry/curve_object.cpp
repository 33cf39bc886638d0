// Curve objects outside a block (see curve_object.h).
#include "geometry/curve_object.h"

#include "gco/entity_dispatch.h"

// Wraps a bare curve object in a zeroed header and slot owned by the caller; free_curve_object
// builds such a view locally and releases the object through it.
void make_curve_object_slot(int32_t type, void* object, curve_object_slot* view) {
    view->header = entity_header{};
    view->header.entity_type = static_cast<uint8_t>(type);
    view->slot = gco_data{};
    view->slot.header = &view->header;
    view->slot.entity = object;
}

void free_curve_object(int32_t type, void* object) {
    if (object == nullptr) return;
    curve_object_slot view;
    make_curve_object_slot(type, object, &view);
    free_gco_entity(&view.slot, 0);
}
