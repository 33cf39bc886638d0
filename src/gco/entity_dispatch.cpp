// Dispatch by type: free, copy and print one entity's object.
//
// Object families add their cases here, one per type. A free case frees the
// object and sets slot.entity to null, for example:
//     case GCO_POINT: {
//         auto object = static_cast<gco_point*>(slot.entity);
//         free_point(&object);
//         slot.entity = object;
//         break;
//     }
// A copy case stores the copy in the target slot and returns -1 when it fails;
// a print case calls the family's print function.
#include "gco/entity_dispatch.h"

#include "frontend/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/materials.h"
#include "gco/objects/sketch_objects.h"
#include "gco/relations.h"

void free_gco_entity(gco_data* slots, int id) {
    if (!slots || id < 0) return;
    gco_data& slot = slots[id];
    if (!slot.header || !slot.entity) return;
    switch (slot.header->entity_type) {
        // Object families add their free cases here.
        case GCO_TEXT: {
            auto object = static_cast<Gco_char_block*>(slot.entity);
            free_text(&object);
            slot.entity = object;
            break;
        }
        case GCO_DIMENSION: {
            auto object = static_cast<gco_dimension*>(slot.entity);
            free_dimension(&object);
            slot.entity = object;
            break;
        }
        case GCO_DRAWING: {
            auto object = static_cast<gco_drawing*>(slot.entity);
            free_drawing(&object);
            slot.entity = object;
            break;
        }
        case GCO_VIEW: {
            auto object = static_cast<gco_view*>(slot.entity);
            free_view(&object);
            slot.entity = object;
            break;
        }
        case GCO_ESPACE: {
            auto object = static_cast<gco_espace*>(slot.entity);
            free_espace(&object);
            slot.entity = object;
            break;
        }
        case GCO_VIEW_3D:
        case GCO_EXPRESSION:
            free_named_record(&slot.entity);
            break;
        case GCO_XHATCH: {
            auto object = static_cast<gco_xhatch*>(slot.entity);
            free_xhatch(&object);
            slot.entity = object;
            break;
        }
        case GCO_CST: {
            auto object = static_cast<gco_cst*>(slot.entity);
            free_cst(&object);
            slot.entity = object;
            break;
        }
        case GCO_CONSTRAINT: {
            auto object = static_cast<gco_constraint*>(slot.entity);
            free_constraint(&object);
            slot.entity = object;
            break;
        }
        case GCO_SKETCH: {
            auto object = static_cast<gco_sketch*>(slot.entity);
            free_sketch(&object);
            slot.entity = object;
            break;
        }
        case GCO_DIMENSION2: {
            auto object = static_cast<dimension2*>(slot.entity);
            free_dimension2(&object);
            slot.entity = object;
            break;
        }
        case GCO_DESIGN: {
            auto object = static_cast<design*>(slot.entity);
            free_design(&object);
            slot.entity = object;
            break;
        }
        case GCO_DETAIL:
        case GCO_GROUP: {
            auto object = static_cast<detail*>(slot.entity);
            free_detail(&object);
            slot.entity = object;
            break;
        }
        case GCO_DITTO: {
            auto object = static_cast<ditto*>(slot.entity);
            free_ditto(&object);
            slot.entity = object;
            break;
        }
        case GCO_FSOL: {
            auto object = static_cast<fsol*>(slot.entity);
            free_fsol(&object);
            slot.entity = object;
            break;
        }
        case GCO_FSOL2: {
            auto object = static_cast<fsol2*>(slot.entity);
            free_fsol2(&object);
            slot.entity = object;
            break;
        }
        case GCO_MATERIAL: {
            auto object = static_cast<material*>(slot.entity);
            free_material(&object);
            slot.entity = object;
            break;
        }
        default:
            // Types without an object, and types whose family is not built yet.
            break;
    }
}

int copy_gco_entity(gco_data* source_slots, int source_id, gco_data* target_slots, int target_id) {
    if (!source_slots || !target_slots || source_id < 0 || target_id < 0) return -1;
    gco_data& source = source_slots[source_id];
    gco_data& target = target_slots[target_id];

    target.he_id = source.he_id;
    target.tg_id = source.tg_id;
    target.header = copy_entity_header(&source.header);
    target.relations =
        check_gco_pointer(GCO_STRUCT_RELATIONS, &source.relations) == 0 ? copy_relations(&source.relations) : nullptr;
    target.attributes = check_gco_pointer(GCO_STRUCT_ATTRIBUTES, &source.attributes) == 0
                            ? copy_attributes(&source.attributes)
                            : nullptr;
    if (!source.header) return -1;

    const int type = source.header->entity_type;
    switch (type) {
        // Object families add their copy cases here: 1, 2, 3, 4, 6, 7, 8, 9, 10,
        // 13, 16, 22, 23, 24, 25, 28, 29, 31 to 42, 44, 46, 47, 48, and 45 by
        // copy_gco_group.
        case GCO_TEXT: {
            auto object = static_cast<Gco_char_block*>(source.entity);
            target.entity = copy_text(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_ESPACE: {
            auto object = static_cast<gco_espace*>(source.entity);
            target.entity = copy_espace(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_VIEW_3D: {
            auto object = static_cast<gco_view_3d*>(source.entity);
            target.entity = copy_view_3d(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_DIMENSION2: {
            auto object = static_cast<dimension2*>(source.entity);
            target.entity = copy_dimension2(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_XHATCH: {
            auto object = static_cast<gco_xhatch*>(source.entity);
            target.entity = copy_xhatch(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_CST: {
            auto object = static_cast<gco_cst*>(source.entity);
            target.entity = copy_cst(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_CONSTRAINT: {
            auto object = static_cast<gco_constraint*>(source.entity);
            target.entity = copy_constraint(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_SKETCH: {
            auto object = static_cast<gco_sketch*>(source.entity);
            target.entity = copy_sketch(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_EXPRESSION: {
            auto object = static_cast<gco_expression*>(source.entity);
            target.entity = copy_expression(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_DESIGN: {
            auto object = static_cast<design*>(source.entity);
            target.entity = copy_design(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_DETAIL: {
            auto object = static_cast<detail*>(source.entity);
            target.entity = copy_detail(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_GROUP: {
            auto object = static_cast<detail*>(source.entity);
            return copy_gco_group(target_slots, target_id, &object);
        }
        case GCO_DITTO: {
            auto object = static_cast<ditto*>(source.entity);
            target.entity = copy_ditto(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_FSOL: {
            auto object = static_cast<fsol*>(source.entity);
            target.entity = copy_fsol(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_FSOL2: {
            auto object = static_cast<fsol2*>(source.entity);
            target.entity = copy_fsol2(&object);
            return target.entity ? 0 : -1;
        }
        case GCO_MATERIAL: {
            auto object = static_cast<material*>(source.entity);
            target.entity = copy_material(&object);
            return target.entity ? 0 : -1;
        }
        default:
            // 11, 14, 15, 26, 27, 30, the types without an object, and the
            // types whose family is not built yet.
            log_error("Error in copy gco_data entity - unsupported type %d\n", type);
            return -1;
    }
}

void print_gco_data(const gco_data* slot) {
    if (!slot) return;
    log_info("----------- GCO_DATA OBJECT ----------- \n");
    log_info(" \n<int>     he_id  %d\n \n", static_cast<int>(slot->he_id));
    log_info(" \n<int>     tg_id  %d\n \n", static_cast<int>(slot->tg_id));
    if (!slot->header) return;
    print_entity_header(slot->header);
    if (!slot->entity) {
        log_info("gco_data.entity = NULL\n");
        return;
    }
    switch (slot->header->entity_type) {
        // Object families add their print cases here: 1, 2, 3, 4, 6, 7, 8, 9,
        // 11, 14, 15, 16, 22 to 27, 28, 31 to 39, 44, 46, 47, 48.
        case GCO_TEXT:
            print_text_object(static_cast<const Gco_char_block*>(slot->entity));
            break;
        case GCO_DIMENSION:
            print_dimension(static_cast<const gco_dimension*>(slot->entity));
            break;
        case GCO_DRAWING:
            print_drawing(static_cast<const gco_drawing*>(slot->entity));
            break;
        case GCO_VIEW:
            print_view(static_cast<const gco_view*>(slot->entity));
            break;
        case GCO_ESPACE:
            print_espace(static_cast<const gco_espace*>(slot->entity));
            break;
        case GCO_VIEW_3D:
            print_view_3d(static_cast<const gco_view_3d*>(slot->entity));
            break;
        case GCO_DIMENSION2:
            print_dimension2(static_cast<const dimension2*>(slot->entity));
            break;
        case GCO_XHATCH:
            print_xhatch(static_cast<const gco_xhatch*>(slot->entity));
            break;
        case GCO_CST:
            print_cst(static_cast<const gco_cst*>(slot->entity));
            break;
        case GCO_DETAIL:
            print_detail(static_cast<const detail*>(slot->entity));
            break;
        case GCO_DITTO:
            print_ditto(static_cast<const ditto*>(slot->entity));
            break;
        case GCO_FSOL:
            print_fsol(slot);
            break;
        case GCO_FSOL2:
            print_fsol2(static_cast<const fsol2*>(slot->entity));
            break;
        case GCO_MATERIAL:
            print_material(static_cast<const material*>(slot->entity));
            break;
        default:
            // 10, 13, 29, 30, 40, 41, 42, 45 have no dump; the families not
            // built yet print nothing either.
            break;
    }
}
