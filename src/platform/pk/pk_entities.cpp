// Calls on entities of any class: DELENT, OUIDEN, ENENTY,
// PK_ENTITY_ask_class. A tag that names no live entity gives KI_bad_tag.
#include "platform/pk/pk_attributes.h"
#include "platform/pk/pk_body_edits.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_session.h"

using pk_layer::classic_call;
using pk_layer::pk_call;
using pk_layer::session;

extern "C" void DELENT(const int* entity, int* ifail) {
    classic_call("DELENT", ifail, [&]() -> int {
        if (!entity) return KI_null_argument;
        const pk_layer::Entity* found = session().find(*entity);
        if (!found) return KI_bad_tag;
        // A body goes whole, with every entity of its graph and their
        // attributes; a part of a body goes only with its body.
        if (const pk_layer::TopologyData* topology = std::get_if<pk_layer::TopologyData>(found))
            return topology->cls == KI_class_body ? pk_layer::delete_body(*entity) : KI_not_a_body_entity;
        // Attributes and instances are taken off what they belong to.
        if (pk_layer::entity_category(*found) == KI_category_attribute)
            return pk_layer::delete_attribute_entity(*entity, *found);
        if (std::holds_alternative<pk_layer::AssemblyData>(*found) || std::holds_alternative<pk_layer::InstanceData>(*found))
            return pk_layer::delete_assembly_entity(*entity, *found);
        return session().remove(*entity);
    });
}

extern "C" void OUIDEN(const int* entity, int* identifier, int* ifail) {
    classic_call("OUIDEN", ifail, [&]() -> int {
        if (!entity || !identifier) return KI_null_argument;
        if (!session().find(*entity)) return KI_bad_tag;
        *identifier = *entity;
        return KI_no_errors;
    });
}

extern "C" void ENENTY(const int* entity, int* codes, int* count, int* ifail) {
    classic_call("ENENTY", ifail, [&]() -> int {
        if (!entity || !codes || !count) return KI_null_argument;
        const pk_layer::Entity* found = session().find(*entity);
        if (!found) return KI_bad_tag;
        codes[0] = pk_layer::entity_category(*found);
        codes[1] = pk_layer::entity_class(*found);
        *count = 2;
        // A curve: its curve type after its class.
        if (const pk_layer::CurveData* curve = std::get_if<pk_layer::CurveData>(found)) codes[(*count)++] = curve->type;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* entity_class) {
    return pk_call("PK_ENTITY_ask_class", [&]() -> int {
        if (!entity_class) return KI_null_argument;
        const pk_layer::Entity* found = session().find(entity);
        if (!found) return KI_bad_tag;
        *entity_class = pk_layer::entity_class(*found);
        return KI_no_errors;
    });
}
