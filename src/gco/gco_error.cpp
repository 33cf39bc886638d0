// GCO error report and the two structure checks of the object library.
#include "gco/gco_error.h"

#include <cstdio>
#include <cstring>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/materials.h"
#include "gco/relations.h"

// Indexed directly by error code, so the order must match the GCO_ERR_ constants in gco_error.h.
static const char* const gco_error_texts[] = {
    "NO ERROR FOUND",
    "BAD OBJECT TYPE",
    "BAD ARGUMENT SENT TO CREATELIB",
    "BAD ARGUMENT SENT TO MODIFYLIB",
    "BAD ARGUMENT SENT TO COPYLIB",
    "BAD GCO POINTER FOUND",
    "MALLOC / REALLOC RETURNED A NULL POINTER",
    "NULL POINTER",
};
constexpr int gco_error_text_count = sizeof gco_error_texts / sizeof gco_error_texts[0];

void gco_error(int code, const char* function_name) {
    // The range test comes before the indexing: code 6 gives the eighth-from-zero table's entry 6,
    // the MALLOC text, while 8 or -1 gives an empty text.
    const char* text = (code >= 0 && code < gco_error_text_count) ? gco_error_texts[code] : "";
    console_print(KW_CONSOLE_ERROR, "\n%%GCO_ERR%% %d in Function [%s]\n [%s]\n", code,
                  function_name ? function_name : "", text);
}

// The pointer a holder holds; null for a null holder. Holders are addresses of
// typed object pointers, all of which share the representation of void*.
static const void* held_pointer(const void* holder) {
    // A null holder and a holder of null both come out as null, so the callers need only one test.
    if (!holder) return nullptr;
    const void* object = nullptr;
    // The holder is really the address of a typed pointer, such as entity_header**. Copying its
    // bytes avoids reading it through a void**, which the aliasing rules do not allow.
    std::memcpy(&object, holder, sizeof object);
    return object;
}

int check_gco_pointer(int structure_code, const void* holder) {
    // The kind is tested before the holder: code 17 goes on to the pointer test, while 11 or 22
    // answers -1 even when the holder is filled.
    bool checked_kind = (structure_code >= 1 && structure_code <= 10) ||
                        (structure_code >= 12 && structure_code <= 21) || structure_code == GCO_VIEW_3D ||
                        structure_code == GCO_MATERIAL;
    if (!checked_kind) return -1;
    return held_pointer(holder) ? 0 : -1;
}

// The code alone decides how the object is cast, so it must match what the holder really holds.
// Callers compare the result with 0: non-zero means there are contents to copy.
int check_null_structure(int structure_code, const void* holder) {
    const void* object = held_pointer(holder);
    switch (structure_code) {
        // Answers -1 even for a null holder, so this result does not show that a point exists;
        // check_gco_pointer tells that.
        case GCO_POINT:
            return -1;
        case GCO_TEXT:
            return object ? -1 : 0;
        case GCO_STRUCT_HEADER: {
            auto header = static_cast<const entity_header*>(object);
            return (header && header->entity_type != 0) ? -1 : 0;
        }
        // The count and the array must both be there: a list with num_relations 3 but null rows
        // counts as empty.
        case GCO_STRUCT_RELATIONS: {
            auto list = static_cast<const gco_relations*>(object);
            return (list && list->num_relations > 0 && list->rows) ? -1 : 0;
        }
        case GCO_STRUCT_ATTRIBUTES: {
            auto list = static_cast<const gco_attribute_list*>(object);
            return (list && list->num_attributes > 0 && list->attributes) ? -1 : 0;
        }
        // For the named kinds only the pointer is tested, so a name that is an empty text still
        // counts as contents.
        case GCO_DRAWING:
            return (object && static_cast<const gco_drawing*>(object)->name) ? -1 : 0;
        case GCO_VIEW:
            return (object && static_cast<const gco_view*>(object)->name) ? -1 : 0;
        case GCO_ESPACE:
            return (object && static_cast<const gco_espace*>(object)->name) ? -1 : 0;
        case GCO_VIEW_3D:
            return (object && static_cast<const gco_view_3d*>(object)->name) ? -1 : 0;
        case GCO_CONIC: {
            auto conic = static_cast<const gco_conic*>(object);
            return (conic && conic->type != 0) ? -1 : 0;
        }
        case GCO_STRING: {
            auto string = static_cast<const gco_string*>(object);
            return (string && string->num_sections != 0) ? -1 : 0;
        }
        // The points pointer alone decides; no count is looked at.
        case GCO_PCURVE: {
            auto curve = static_cast<const gco_pcurve*>(object);
            return (curve && curve->points) ? -1 : 0;
        }
        case GCO_PSURFACE: {
            auto surface = static_cast<const gco_psurface*>(object);
            return (surface && surface->rows) ? -1 : 0;
        }
        // Both parts are needed: a directrix without a generator makes the surface count as empty.
        case GCO_TCYLINDER: {
            auto surface = static_cast<const gco_tcylinder*>(object);
            return (surface && surface->directrix && surface->generator) ? -1 : 0;
        }
        case GCO_SREVOLUTION: {
            auto surface = static_cast<const gco_srevolution*>(object);
            return (surface && surface->generator && surface->axis) ? -1 : 0;
        }
        case GCO_RSURFACE: {
            auto surface = static_cast<const gco_rsurface*>(object);
            // The array pointer is tested before its two elements are read, so a surface without
            // the array is never dereferenced further.
            return (surface && surface->curves && surface->curves[0] && surface->curves[1]) ? -1 : 0;
        }
        case GCO_STRUCT_GENERATOR: {
            auto generator = static_cast<const gco_generator*>(object);
            return (generator && generator->kind != 0 && generator->object) ? -1 : 0;
        }
        case GCO_DESIGN: {
            auto held_design = static_cast<const design*>(object);
            return (held_design && held_design->name) ? -1 : 0;
        }
        case GCO_MATERIAL: {
            auto held_material = static_cast<const material*>(object);
            return (held_material && held_material->name) ? -1 : 0;
        }
        // Every other kind tests its objects itself; its code is unknown here.
        default:
            // Codes 5, 12 and 21 pass the kind test of check_gco_pointer but end here. The 0 sends
            // a caller down its path for empty objects.
            gco_error(GCO_ERR_BAD_OBJECT, "check_null_structure");
            return 0;
    }
}
