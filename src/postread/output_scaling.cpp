// Output scaling (see the header). The groups that hold standalone geometry
// are flagged so their members pass as standalone entities, the standalone
// entities and the detail members are transformed by the scale, and the
// quantities the transform does not reach (instance translations, detail mass
// properties, placement attributes) are scaled one by one.
#include "postread/output_scaling.h"

#include <cmath>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/assembly_objects.h"
#include "transform/assembly_transforms.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/live_entities.h"

namespace {

constexpr int kPlacementKey = 44445;      // placement or motion frame of instances and designs
constexpr int kPlacementValues = 13;      // its value count; values 10 to 12 are the translation

// A slot that holds a live entity with its object.
bool live_with_object(const gco_data* slots, int32_t n, int32_t id) {
    const gco_data* slot = live_slot(slots, n, id);
    return slot && slot->entity;
}

int type_of(const gco_data* slots, int32_t id) { return slots[id].header->entity_type; }

}  // namespace

int scale_output_data(gco_block* block, double factor) {
    if (!block || (block->num_ents > 0 && !block->gco_data) || !std::isfinite(factor) || !(factor > 0.0))
        return -1;
    gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;

    gco_transform scale = identity_transform();
    for (int k = 0; k < 3; ++k) scale.matrix[4 * k] = factor;
    const gco_transform identity = identity_transform();
    auto transform = [&](int32_t id) {
        return transform_gco_entity(slots, n, id, &scale, &identity, factor, 1.0);
    };

    // Groups whose members are geometry of their own: standalone groups and
    // groups held by details.
    std::vector<int32_t> groups;
    for (int32_t id = 0; id < n; ++id) {
        if (!live_with_object(slots, n, id)) continue;
        const int type = type_of(slots, id);
        if (type == GCO_GROUP && slots[id].header->usage == 'n') groups.push_back(id);
        if (type != GCO_DETAIL) continue;
        const detail* members = static_cast<const detail*>(slots[id].entity);
        for (int32_t k = 0; members->members && k < members->num_ents; ++k) {
            const int32_t member = members->members[k];
            if (live_with_object(slots, n, member) && type_of(slots, member) == GCO_GROUP) groups.push_back(member);
        }
    }

    int sum = 0;
    for (int32_t group : groups) sum += set_group_usage_flag(slots, n, group, 'n');
    for (int32_t id = 0; id < n; ++id) {
        if (!live_with_object(slots, n, id) || slots[id].header->usage != 'n') continue;
        const int type = type_of(slots, id);
        if (type != GCO_GROUP && type != GCO_DITTO && type != GCO_DETAIL) sum += transform(id);
    }
    for (int32_t group : groups) sum += set_group_usage_flag(slots, n, group, 'g');

    for (int32_t id = 0; id < n; ++id) {
        if (!live_with_object(slots, n, id) || type_of(slots, id) != GCO_DETAIL) continue;
        const detail* members = static_cast<const detail*>(slots[id].entity);
        for (int32_t k = 0; members->members && k < members->num_ents; ++k) {
            const int32_t member = members->members[k];
            if (!live_with_object(slots, n, member)) continue;
            const int type = type_of(slots, member);
            if (type != GCO_GROUP && type != GCO_DITTO) sum += transform(member);
        }
    }

    for (int32_t id = 0; id < n; ++id) {
        if (!live_with_object(slots, n, id)) continue;
        const int type = type_of(slots, id);
        if (type == GCO_DITTO) {
            ditto* instance = static_cast<ditto*>(slots[id].entity);
            for (int k = 9; k < 12; ++k) instance->transform[k] *= factor;
        }
        if (type == GCO_DETAIL) {
            double values[5];
            if (get_node_mass_properties(slots, id, values) == 0) {
                values[0] *= factor * factor * factor;
                values[1] *= factor * factor;
                for (int k = 2; k < 5; ++k) values[k] *= factor;
                sum += set_mass_property_attribute(slots, id, values, 5);
            }
        }
        if ((type == GCO_DITTO || type == GCO_DESIGN) && slots[id].attributes) {
            gco_attribute_list* list = slots[id].attributes;
            for (int r = 0; list->attributes && r < list->num_attributes; ++r) {
                gco_attribute& row = list->attributes[r];
                if (row.key != kPlacementKey || row.value_type != 'd' || row.num_values != kPlacementValues ||
                    !row.values)
                    continue;
                for (int k = 10; k < 13; ++k) row.values[k].d *= factor;
            }
        }
    }
    return sum;
}
