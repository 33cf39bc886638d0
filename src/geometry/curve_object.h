// A curve object (conic, string or pcurve) held with its GCO type outside a
// block: seen as a one-slot entity array, so that the by-slot dispatchers
// (eval_gco_curve, project_point_on_curve_entity, free_gco_entity, ...) serve
// it at id 0, and freed by its type.
#ifndef KW_GEOMETRY_CURVE_OBJECT_H
#define KW_GEOMETRY_CURVE_OBJECT_H

#include <cstdint>

#include "gco/entity_header.h"
#include "gco/gco_block.h"

// The slot and the header it points at; the object stays the caller's.
struct curve_object_slot {
    entity_header header;   // entity_type the object's GCO type, the rest 0
    gco_data slot;          // header and entity set, no relations or attributes
};

// Fills view with the object and its type (the slot points at view.header,
// so view must stay where it is while the slot is used).
void make_curve_object_slot(int32_t type, void* object, curve_object_slot* view);

// Frees the object by its type (free_conic, free_string, free_pcurve, ...);
// a null object or a type without an object is left alone.
void free_curve_object(int32_t type, void* object);

#endif
