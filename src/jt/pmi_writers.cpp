// The PMI entity dispatch (see pmi_writers.h).
//
// Sections: the dispatch; coordinate systems and reference points; the point
// set path.
#include "jt/pmi_writers.h"

#include <cmath>
#include <cstdio>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "jt/he_id_part_map.h"
#include "jt/pmi_attributes.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_filter.h"
#include "jt/wireframe_parts.h"
#include "math/single_precision.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

// Gives null for an id outside the block and also for a slot without a header, so callers can read
// the header of any result.
gco_data* live_slot(gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    gco_data* slot = &block->gco_data[id];
    return slot->header ? slot : nullptr;
}

const dimension2* dimension_of(gco_block* block, int id) {
    gco_data* slot = live_slot(block, id);
    if (!slot || slot->header->entity_type != GCO_DIMENSION2) return nullptr;
    // The entity pointer may itself be null, so a null result covers both a wrong type and an
    // empty slot.
    return static_cast<const dimension2*>(slot->entity);
}

int node_id_of(JtkUnitHierarchy* part) {
    int id = 0;
    // 0 stands for a null part as well as for one that reports no id.
    return part && part->getId(id) ? id : 0;
}

void store_written(gco_data* slot, JtkUnitHierarchy* part, int pmi_id) {
    // Overwrites the slot in the block, so it has to run before put_pmi_associations, which is
    // handed the same block.
    slot->he_id = node_id_of(part);
    slot->tg_id = pmi_id;
}

}  // namespace

// --------------------------------------------------------------- the dispatch ---

int find_linked_semantic_dim2(gco_block* block, int gco_id) {
    // Three outcomes matter to the callers: 0 for an entity that is not stroked data, -1 for
    // stroked data without a usable twin, and otherwise the id of the twin.
    const dimension2* d = dimension_of(block, gco_id);
    if (!d) return 0;
    if (!(d->dim_type == 23 || d->dim_type == 24 || d->sub_type == 99)) return 0;
    log_debug("DIM2 [%d] - has stroked data\n", gco_id);
    int row = -1;
    if (find_attribute_by_key(block->gco_data, gco_id, ATTR_KEY_SEMANTIC_TWIN, &row) != 0) return -1;
    int32_t key = 0;
    char type = 0;
    int count = 0;
    if (get_attribute_row_info(block->gco_data, gco_id, row, &key, &type, &count) != 0 || type != 'i' || count < 1)
        return -1;
    // The buffer is sized from the row's own count, and room passes that capacity to the reader.
    // Only the first value is used as the link.
    std::vector<int32_t> values(static_cast<size_t>(count));
    int room = count;
    get_int_attribute_values(block->gco_data, gco_id, row, &room, values.data());
    if (values[0] <= -1) return -1;
    if (count <= 1) log_debug("DIM2 [%d] - has linked semantic data id =%d\n", gco_id, values[0]);
    return values[0];
}

int put_pmi_entity_semantic(JtkUnitHierarchy* node, gco_block* block, int gco_id) {
    int link = find_linked_semantic_dim2(block, gco_id);
    // Without a twin the entity stands as its own source, so a note is still written from its own
    // data.
    if (link == -1) link = gco_id;
    const dimension2* d = dimension_of(block, gco_id);
    // A non-null d also proves that the block and the id are valid, which the direct slot access
    // below relies on.
    if (d && (d->dim_type == 9 || d->dim_type == 27) && d->ntext > 0)
        put_semantic_note(node, block, gco_id, link, block->gco_data[gco_id].attributes);
    put_pmi_associations(node, block, gco_id);
    return 0;
}

int put_pmi_entity(JtkUnitHierarchy* node, gco_block* block, int gco_id) {
    // This mode leaves before the slot check and the stroked drawing. Only notes and associations
    // are written, and the result is 0.
    if (run_options.semantic_pmi) return put_pmi_entity_semantic(node, block, gco_id);
    gco_data* slot = live_slot(block, gco_id);
    if (!slot) {
        log_error("Dimension %d does not have correct type\n", gco_id);
        write_status = 1;
        return -1;
    }

    // Coordinate systems and points are no dimensions, so they get 0 here and go on to their own
    // branches below.
    const int link = find_linked_semantic_dim2(block, gco_id);
    if (link == -1) {
        // Stroked data without a semantic twin: the drawing is all there is.
        const int id = put_stroked_pmi(node, block, gco_id);
        store_written(slot, node, id);
        add_to_selection_sets(slot->attributes, id, 99, node_id_of(node));
        put_pmi_associations(node, block, gco_id);
        return 0;
    }

    // The filter is read on first need and only if a map is configured; later entities find it
    // loaded.
    if (!pmi_attr_filter_loaded() && run_options.pmi_attr_map) load_pmi_attr_filter();
    // The strokes come first and their id is the fallback: a case below that writes nothing leaves
    // r unchanged, for example a note with ntext 0.
    int r = put_stroked_pmi(node, block, gco_id);
    int result = 0;
    const int type = slot->header->entity_type;
    if (type == GCO_DIMENSION2 && slot->entity) {
        const auto* d = static_cast<const dimension2*>(slot->entity);
        const gco_attribute_list* attributes = slot->attributes;
        switch (d->dim_type) {
            case 9:
            case 27:
                if (d->ntext > 0) {
                    // A match in the filter turns the note into a user attribute instead of a
                    // semantic note, and r then still names the stroked entity.
                    const int entry = find_pmi_attr_filter(attributes);
                    if (entry < 0) {
                        r = put_semantic_note(node, block, gco_id, link, attributes);
                    } else {
                        // The text is taken from the twin if there is one. A link that does not
                        // lead to a dimension falls back to the entity itself.
                        const dimension2* source = link > 0 ? dimension_of(block, link) : d;
                        if (!source) source = d;
                        put_user_attribute_from_note(node, source, entry);
                    }
                }
                break;
            case 11:
                if (d->ntext > 0) r = put_semantic_datum_feature(node, block, gco_id, link, attributes);
                break;
            case 12:
                if (d->ntext > 0) r = put_semantic_datum_target(node, block, gco_id, link, attributes);
                break;
            case 10:
                if (d->ntext > 0) r = put_semantic_fcf(node, block, gco_id, link, attributes);
                break;
            case 0:
            case 1:
            case 2:
            case 3:
                if (d->ntext > 0) r = put_semantic_dimension(node, block, gco_id, link, attributes);
                break;
            case 14:
                if (d->ntext > 0) r = put_semantic_surface_finish(node, block, gco_id, link, attributes);
                break;
            case 15:
            case 26:
                if (d->nvals > 0) r = put_weld_pmi(node, block, gco_id);
                break;
            case 25:
                // Nothing more is written for this type; the slot takes the last id given.
                if (d->nvals > 0) r = pmi_id_counter;
                break;
            default:
                // An unknown type marks the run status and returns -1, but the strokes already
                // written keep their id in the slot and the associations are still added.
                write_status = 1;
                log_warn("Unhandled Dimension Type for GCO_ID = %d\n", gco_id);
                log_debug("Unhandled Dimension Type = %d, SubType = %d, GCO_ID = %d\n", d->dim_type, d->sub_type,
                          gco_id);
                result = -1;
                break;
        }
        // The stroked entity stays written whatever the semantic table says,
        // so the slot names it for the associations and model views.
        if (r >= 0) store_written(slot, node, r);
        // An unhandled type has set result to -1 and joins no selection set.
        if (result == 0) add_to_selection_sets(attributes, pmi_id_counter, 99, node_id_of(node));
    } else if (type == GCO_ESPACE) {
        r = put_coordinate_system_pmi(node, block, gco_id);
        if (r >= 0) store_written(slot, node, r);
        else result = -1;
    } else if (type == GCO_POINT) {
        // The slot's he_id is an input here, so this branch does not call store_written, which
        // would replace it with the node's id.
        he_id_part_map.addTo(slot->he_id, node_id_of(node));
        result = put_reference_point_pmi(node, block, gco_id, slot->he_id);
    } else {
        write_status = 1;
        log_error("Dimension %d does not have correct type\n", gco_id);
        result = -1;
    }
    // Reached by failed branches too, so the associations do not depend on result.
    put_pmi_associations(node, block, gco_id);
    return result;
}

// --------------------------------------- coordinate systems and reference points ---

int put_coordinate_system_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
    gco_data* slot = live_slot(block, gco_id);
    if (!part || !slot || slot->header->entity_type != GCO_ESPACE || !slot->entity) {
        log_error("Axis system %d cannot be written as PMI\n", gco_id);
        return -1;
    }
    const auto* e = static_cast<const gco_espace*>(slot->entity);
    auto* cs = static_cast<JtkPMICoordinateSystem*>(JtkEntityFactory::createPMI(JtkPMI_COORDINATE_SYSTEM, part));
    // Ids follow the counter as every PMI writer's do: the counter holds the
    // last id given, so the next entity takes the next value.
    ++pmi_id_counter;
    cs->setId(pmi_id_counter);
    // A null name becomes an empty one.
    cs->setName(JtkString(e->name ? e->name : ""));
    double origin[3], x_axis[3], y_axis[3];
    for (int k = 0; k < 3; ++k) {
        // Origin and axes are reduced to single precision. The axes are the first two rows of the
        // mapping; the third is not passed on.
        origin[k] = round_to_single(e->offset[k]);
        x_axis[k] = round_to_single(e->mapping[0][k]);
        y_axis[k] = round_to_single(e->mapping[1][k]);
    }
    cs->setCoordinateFrame(origin, x_axis, y_axis, 0);
    // Success returns the new id, which the dispatch stores in the slot, whereas
    // put_reference_point_pmi returns 0 on success.
    return pmi_id_counter;
}

int put_reference_point_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id, int he_id) {
    // A negative he_id is turned away without a log message and before an id is used up.
    if (he_id < 0) return -1;
    gco_data* slot = live_slot(block, gco_id);
    if (!part || !slot || slot->header->entity_type != GCO_POINT || !slot->entity) {
        log_error("Point %d cannot be written as a reference point\n", gco_id);
        return -1;
    }
    const auto* p = static_cast<const gco_point*>(slot->entity);
    auto* point = static_cast<JtkPMIReferencePoint*>(JtkEntityFactory::createPMI(JtkPMI_REFERENCE_POINT, part));
    ++pmi_id_counter;
    point->setId(pmi_id_counter);
    char name[64];
    // The number in the name is the entity's own id, so id 12 gives "Ref_Point_12".
    std::snprintf(name, sizeof name, "Ref_Point_%d", pmi_id_counter);
    point->setName(JtkString(name));
    point->setPoint(p->x, p->y, p->z, 0);
    return 0;
}

// -------------------------------------------------------------- the point set path ---

int put_ref_points_from_point_set(JtkUnitHierarchy* part, JtkPointSet* points, gco_block* block) {
    if (!points) return 0;
    const int count = points->numPrimitives();
    if (count < 0) return 0;
    for (int i = 0; i < count; ++i) {
        // Only the first vertex of each primitive is looked at; it stands for the whole primitive.
        // A start outside the vertex range is skipped.
        const int first = points->primitiveStart(i);
        if (first < 0 || first >= points->numVertices()) continue;
        // The id is recovered from the vertex position, and -1 means that the position belongs to
        // no entity.
        const int id = point_set_gco_id(points->position(first));
        if (id != -1) put_pmi_entity(part, block, id);
    }
    // This is the number of primitives, not of points written: five primitives of which two have
    // an id still return 5. Failures in put_pmi_entity do not lower it.
    return count;
}

