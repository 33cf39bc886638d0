/*
 * Carries the placements, units and mass properties of assembly nodes and solids through a
 * transform. For a design or a solid the MPROPS row is read into five doubles, transformed there
 * and written back through store_transformed. The full record moves points, while the separate
 * scale drives volume, area and units, so the caller must pass a scale that matches the record. A
 * missing row is a normal case and gives 0.
 */
#include "transform/assembly_transforms.h"

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "math/vector_math.h"

namespace {

// Room for rows longer than the five values used; get_node_mass_properties passes it as the size
// of its buffer.
constexpr int kMaxMassValues = 20;

int store_transformed(gco_data* slots, int id, double values[5], const gco_transform* record, double scale) {
    transform_mass_properties(values, record, scale);
    return set_mass_property_attribute(slots, id, values, 5);
}

}  // namespace

void transform_mass_properties(double values[5], const gco_transform* record, double scale) {
    if (!values || !record) return;
    // With scale 2 a volume of 10 becomes 80 and an area of 10 becomes 40.
    values[0] *= scale * scale * scale;
    values[1] *= scale * scale;
    transform_position(*record, values + 2);
}

int get_node_mass_properties(gco_data* slots, int id, double values[5]) {
    if (!slots || id < 0 || !values || !slots[id].header) return -1;
    const int type = slots[id].header->entity_type;
    if (type != GCO_DESIGN && type != GCO_DETAIL && type != GCO_DITTO) return -1;
    int index = -1;
    if (find_attribute_by_key(slots, id, ATTR_KEY_MPROPS, &index) != 0) return -1;
    double all[kMaxMassValues];
    int count = kMaxMassValues;
    if (get_attribute_doubles(slots, id, index, &count, all) != 0 || count < 5) return -1;
    for (int k = 0; k < 5; ++k) values[k] = all[k];
    return 0;
}

int set_mass_property_attribute(gco_data* slots, int id, const double* values, int n) {
    if (!slots || id < 0 || !values || n <= 0) return -1;
    int index = -1;
    if (find_attribute_by_key(slots, id, ATTR_KEY_MPROPS, &index) == 0) {
        int count = 0;
        if (get_attribute_value_count(slots, id, index, &count) != 0 ||
            slots[id].attributes->attributes[index].value_type != 'd')
            return -1;
        // A row of 8 values takes 5 new ones in place; a row of 3 is too short, so it is deleted
        // and attached again below.
        if (count >= n) return set_attribute_doubles(slots, id, index, n, values) == 0 ? 0 : -1;
        if (delete_attribute(slots, id, index) != 0) return -1;
    }
    return attach_double_attribute(slots, id, ATTR_KEY_MPROPS, "MPROPS", n, values) == 0 ? 0 : -1;
}

int transform_ditto(ditto** holder, const gco_transform* record, const gco_transform* unit, double scale) {
    if (!holder || !*holder || (*holder)->type != GCO_DITTO || !record || !unit) return -1;
    ditto* object = *holder;
    object->scale *= scale;
    transform_position(*record, object->transform + 9);
    // Uses unit rather than record, since the scale already went into object->scale and would
    // otherwise count twice.
    multiply_matrix3(object->transform, unit->matrix, object->transform);
    return 0;
}

int transform_design(gco_data* slots, int id, const gco_transform* record, double scale) {
    if (!slots || id < 0 || !slots[id].entity) return -1;
    static_cast<design*>(slots[id].entity)->units *= scale;
    double values[5];
    if (get_node_mass_properties(slots, id, values) != 0) return 0;
    return store_transformed(slots, id, values, record, scale);
}

int transform_solid_mass_properties(gco_data* slots, int id, const gco_transform* record, double scale) {
    double values[5];
    if (get_solid_mass_properties(slots, id, values) != 0) return 0;
    return store_transformed(slots, id, values, record, scale);
}
