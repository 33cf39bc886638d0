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

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/materials.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/relations.h"

// Frees slot.entity as a T with the family's free function.
template <typename T>
static void free_object_as(gco_data& slot, void (*free_function)(T**)) {
    // T is deduced from free_function, so a one-line case names its object type only through the
    // function it passes. The cast from slot.entity is not checked at run time, so the function
    // must belong to the type the header gives. The local variable is needed because the function
    // wants a T**, and the address of a void* member does not convert to one.
    auto object = static_cast<T*>(slot.entity);
    free_function(&object);
    // Writes back what the family function left in object, normally null. Without this line the
    // slot would keep the address of the freed object, and the null test in free_gco_entity could
    // not stop a second free.
    slot.entity = object;
}

// Stores a copy of source.entity, made as a T with the family's copy function,
// in target.entity; 0, or -1 when the copy failed.
template <typename T>
static int copy_object_as(const gco_data& source, gco_data& target, T* (*copy_function)(T**)) {
    // The family functions take a T**, so they get the address of this local pointer. Even if one
    // of them changed the pointer, source, which is const here, would keep its own.
    auto object = static_cast<T*>(source.entity);
    // The earlier value of target.entity is overwritten, not freed, so the target slot should own
    // no object when a copy starts. On failure the slot is left with null rather than with its
    // earlier pointer.
    target.entity = copy_function(&object);
    return target.entity ? 0 : -1;
}

// Releases only the object of the slot, with the family function chosen by the type in the header.
// The header, relations, attributes and ids stay, so the slot can take a new object afterwards,
// which is how replace_gco_entity uses it. The length of slots is not known here; only negative
// ids are rejected, and the caller must keep id below the number of slots.
void free_gco_entity(gco_data* slots, int id) {
    if (!slots || id < 0) return;
    gco_data& slot = slots[id];
    // The type is stored in the header and not in the object, so without a header there is no way
    // to choose a free function and the object is left alone. A null entity means there is nothing
    // to free, which makes a repeated call harmless once a case has set the pointer to null.
    if (!slot.header || !slot.entity) return;
    // A type handled here usually needs a case in the switches of copy_gco_object and
    // print_gco_data too. The compiler does not report a forgotten one, because each switch has a
    // default: here the object would simply not be freed, the copy would return -2, and the print
    // would stop after the header.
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
        // Both types go through the same function, which gets the address of the slot's own
        // pointer. It can therefore clear the slot directly, and no write-back follows as in the
        // cases that work on a local pointer.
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
        case GCO_POINT: free_object_as(slot, free_point); break;
        case GCO_CONIC: free_object_as(slot, free_conic); break;
        case GCO_STRING: free_object_as(slot, free_string); break;
        case GCO_PCURVE: free_object_as(slot, free_pcurve); break;
        case GCO_PSURFACE: free_object_as(slot, free_psurface); break;
        case GCO_TCYLINDER: free_object_as(slot, free_tcylinder); break;
        case GCO_SREVOLUTION: free_object_as(slot, free_srevolution); break;
        case GCO_RSURFACE: free_object_as(slot, free_rsurface); break;
        // Planes and edges use free_plain_object on the slot's own pointer instead of a family
        // function, so whatever is stored under these two types must be releasable that way,
        // including the results of copy_plane and copy_edge.
        case GCO_PLANE: free_plain_object(&slot.entity); break;
        case GCO_VERTEX: free_object_as(slot, free_vertex); break;
        case GCO_EDGE: free_plain_object(&slot.entity); break;
        case GCO_FACE: free_object_as(slot, free_face); break;
        // Closed and open solids share one free function, and print_gco_data likewise prints both
        // as gco_brep. Neither has a case in copy_gco_object.
        case GCO_BREP: free_object_as(slot, free_bsolid); break;
        case GCO_OPEN_SOLID: free_object_as(slot, free_bsolid); break;
        case GCO_CYLINDER: free_object_as(slot, free_cylinder); break;
        case GCO_CONE: free_object_as(slot, free_cone); break;
        case GCO_SPHERE: free_object_as(slot, free_sphere); break;
        case GCO_TORUS: free_object_as(slot, free_torus); break;
        case GCO_COMP_CRV: free_object_as(slot, free_comp_crv); break;
        case GCO_PSOL: free_object_as(slot, free_psol); break;
        case GCO_CSOL: free_object_as(slot, free_csol); break;
        case GCO_DESIGN: {
            auto object = static_cast<design*>(slot.entity);
            free_design(&object);
            slot.entity = object;
            break;
        }
        // Details and groups hold the same struct, detail, and are freed alike. They part ways
        // when copied: a detail goes through copy_detail, a group through copy_gco_group.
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
            // Types without an object (5, 12, 17 to 21, 43, outside 1 to 48).
            break;
    }
}

// Puts another object into an existing slot and sets the type to match. On 0 the slot owns object
// and will free it later; on -1 nothing has changed and object still belongs to the caller. The
// object must be a different one from that already in the slot, since the old one is freed first.
// Ids, relations and attributes are kept.
int replace_gco_entity(gco_data* slots, int id, int type, void* object) {
    if (!slots || id < 0 || !object || !slots[id].header) return -1;
    // Has to run before the type changes, because the free function is chosen by the type still in
    // the header. When a point is replaced by a conic, free_point must see the old object; with
    // the new type set first, free_conic would get it.
    free_gco_entity(slots, id);
    slots[id].entity = object;
    // The cast keeps only the low 8 bits, so type must lie in 0..255: 300 would be stored as 44
    // and select the cases of another type.
    slots[id].header->entity_type = static_cast<uint8_t>(type);
    return 0;
}

// Fills the target slot field by field: ids, header, relations, attributes, and last the object
// through copy_gco_object. The earlier pointers of the target are overwritten without being freed,
// so it should be an empty slot. A return of -1 after the first checks leaves the slot partly
// filled, with the ids and whatever copies were already made, and the caller has to deal with
// those.
int copy_gco_entity(gco_data* source_slots, int source_id, gco_data* target_slots, int target_id) {
    if (!source_slots || !target_slots || source_id < 0 || target_id < 0) return -1;
    gco_data& source = source_slots[source_id];
    gco_data& target = target_slots[target_id];

    target.he_id = source.he_id;
    target.tg_id = source.tg_id;
    target.header = copy_entity_header(&source.header);
    // Relations are copied only when check_gco_pointer returns 0; otherwise the target gets null.
    // Neither that nor a null result of copy_relations counts as a failure, so 0 from this
    // function does not prove that the relations came across. The attributes below follow the same
    // rule.
    target.relations =
        check_gco_pointer(GCO_STRUCT_RELATIONS, &source.relations) == 0 ? copy_relations(&source.relations) : nullptr;
    target.attributes = check_gco_pointer(GCO_STRUCT_ATTRIBUTES, &source.attributes) == 0
                            ? copy_attributes(&source.attributes)
                            : nullptr;
    // Without a header the type is unknown and no object can be copied, so the call fails,
    // although the ids, relations and attributes have been stored in the target by now.
    if (!source.header) return -1;
    // The target is passed as array and index rather than as a reference because copy_gco_group
    // needs both.
    const int status = copy_gco_object(source, target_slots, target_id);
    // Only -2 is logged here; a copy function that returned null gives -1 and adds no message at
    // this point. For a source of type 11, copy_gco_object returns -2, the message shows 11, and
    // the caller receives -1.
    if (status == -2) log_error("Error in copy gco_data entity - unsupported type %d\n", source.header->entity_type);
    // Callers see just 0 or -1. The test is for any negative value because the status of a group
    // comes straight from copy_gco_group.
    return status < 0 ? -1 : 0;
}

// Copies the object alone and works from the type in the source header; the target's header is
// neither read nor set, so a caller using this directly must see to it that the two agree. Returns
// 0 on success, -1 for bad arguments or a failed copy, and -2 for a type without a copy case, in
// which case target.entity keeps its earlier value.
int copy_gco_object(const gco_data& source, gco_data* target_slots, int target_id) {
    if (!source.header || !target_slots || target_id < 0) return -1;
    gco_data& target = target_slots[target_id];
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
        // The remaining one-line cases let copy_object_as do what the longer cases spell out:
        // cast, copy, store, and turn a null result into -1.
        case GCO_POINT: return copy_object_as(source, target, kw_copy_point);
        case GCO_CONIC: return copy_object_as(source, target, copy_conic);
        case GCO_STRING: return copy_object_as(source, target, copy_string);
        case GCO_PCURVE: return copy_object_as(source, target, copy_pcurve);
        case GCO_PSURFACE: return copy_object_as(source, target, copy_psurface);
        case GCO_TCYLINDER: return copy_object_as(source, target, copy_tcylinder);
        case GCO_SREVOLUTION: return copy_object_as(source, target, copy_srevolution);
        case GCO_RSURFACE: return copy_object_as(source, target, copy_rsurface);
        case GCO_PLANE: return copy_object_as(source, target, copy_plane);
        case GCO_VERTEX: return copy_object_as(source, target, copy_vertex);
        case GCO_EDGE: return copy_object_as(source, target, copy_edge);
        case GCO_FACE: return copy_object_as(source, target, copy_face);
        case GCO_CYLINDER: return copy_object_as(source, target, copy_cylinder);
        case GCO_CONE: return copy_object_as(source, target, copy_cone);
        case GCO_SPHERE: return copy_object_as(source, target, copy_sphere);
        case GCO_TORUS: return copy_object_as(source, target, copy_torus);
        case GCO_COMP_CRV: return copy_object_as(source, target, copy_comp_crv);
        case GCO_PSOL: return copy_object_as(source, target, copy_psol);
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
        // The only case that does not store into target.entity itself: copy_gco_group is given the
        // slot array and the index along with the source object, and its return value is passed on
        // unchanged.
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
        // Dimensions, drawings, views, both solid types of gco_brep and GCO_CSOL can be freed but
        // not copied, and end up here. The separate value -2 lets copy_gco_entity tell an
        // unsupported type from a copy that failed.
        default:
            // 11, 14, 15, 26, 27, 30 and the types without an object.
            return -2;
    }
}

// Writes a slot to the log in stages and stops at the first part that is absent: ids, then header,
// then object. It changes nothing in the slot, and the casts below keep the object const.
void print_gco_data(const gco_data* slot) {
    if (!slot) return;
    log_info("----------- GCO_DATA OBJECT ----------- \n");
    // The cast makes the argument an int whatever the width of the field, as %d in a variable
    // argument list requires.
    log_info(" \n<int>     he_id  %d\n \n", static_cast<int>(slot->he_id));
    log_info(" \n<int>     tg_id  %d\n \n", static_cast<int>(slot->tg_id));
    // A slot without a header ends after the two ids, even if it has an object, since the type
    // needed to print it is unknown.
    if (!slot->header) return;
    print_entity_header(slot->header);
    // The explicit line separates an empty slot from a type without a dump: the first logs NULL
    // after the header, the second logs nothing more.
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
        case GCO_POINT: print_point(static_cast<const gco_point*>(slot->entity)); break;
        case GCO_CONIC: print_conic(static_cast<const gco_conic*>(slot->entity)); break;
        case GCO_STRING: print_string(static_cast<const gco_string*>(slot->entity)); break;
        case GCO_PCURVE: print_pcurve(static_cast<const gco_pcurve*>(slot->entity)); break;
        case GCO_PSURFACE: print_psurface(static_cast<const gco_psurface*>(slot->entity)); break;
        case GCO_TCYLINDER: print_tcyl(static_cast<const gco_tcylinder*>(slot->entity)); break;
        case GCO_SREVOLUTION: print_srev(static_cast<const gco_srevolution*>(slot->entity)); break;
        case GCO_PLANE: print_plane(static_cast<const gco_plane*>(slot->entity)); break;
        case GCO_VERTEX: print_vertex(static_cast<const gco_vertex*>(slot->entity)); break;
        case GCO_EDGE: print_edge(static_cast<const gco_edge*>(slot->entity)); break;
        case GCO_FACE: print_face(static_cast<const gco_face*>(slot->entity)); break;
        case GCO_BREP: print_brep(static_cast<const gco_brep*>(slot->entity)); break;
        case GCO_OPEN_SOLID: print_brep(static_cast<const gco_brep*>(slot->entity)); break;
        case GCO_CYLINDER: print_cylinder(static_cast<const gco_cylinder*>(slot->entity)); break;
        case GCO_CONE: print_cone(static_cast<const gco_cone*>(slot->entity)); break;
        case GCO_SPHERE: print_sphere(static_cast<const gco_sphere*>(slot->entity)); break;
        case GCO_TORUS: print_torus(static_cast<const gco_torus*>(slot->entity)); break;
        case GCO_COMP_CRV: print_comp_crv(static_cast<const gco_comp_crv*>(slot->entity)); break;
        case GCO_DETAIL:
            print_detail(static_cast<const detail*>(slot->entity));
            break;
        case GCO_DITTO:
            print_ditto(static_cast<const ditto*>(slot->entity));
            break;
        case GCO_FSOL:
            // Unlike the other print functions, print_fsol takes the whole slot, so there is no
            // cast here and it must get the object out of the slot itself.
            print_fsol(slot);
            break;
        case GCO_FSOL2:
            print_fsol2(static_cast<const fsol2*>(slot->entity));
            break;
        case GCO_MATERIAL:
            print_material(static_cast<const material*>(slot->entity));
            break;
        // Eight types that can be freed are not printed: expressions, constraints, sketches,
        // GCO_RSURFACE, GCO_PSOL, GCO_CSOL, designs and groups. Their log output ends with the
        // header, so a missing dump does not mean that the object is missing.
        default:
            // 10, 13, 29, 30, 40, 41, 42, 45 and the types without an object
            // have no dump.
            break;
    }
}
