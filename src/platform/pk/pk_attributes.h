// What the layer's other files use of attributes and assemblies: the
// standard attribute definitions, DELENT of the entities that are linked to
// others (an attribute to its owner, an instance to its assembly), and the
// lookup of an entity's payload by kind that their calls share.
// Internal to src/platform/pk/.
#ifndef KW_PLATFORM_PK_PK_ATTRIBUTES_H
#define KW_PLATFORM_PK_PK_ATTRIBUTES_H

#include "platform/pk/pk_session.h"

namespace pk_layer {

// The payload of type Payload of a tag's live entity: KI_bad_tag when the
// tag names no live entity, KI_wrong_class when it names another kind.
template <class Payload>
int find_payload(int tag, const Payload** payload) {
    const Entity* entity = session().find(tag);
    if (!entity) return KI_bad_tag;
    *payload = std::get_if<Payload>(entity);
    return *payload ? KI_no_errors : KI_wrong_class;
}

// Makes the session's standard attribute definitions ("SDL/TYSA_COLOUR",
// "SDL/TYSA_TRANSLUCENCY") when they are not made yet, as lasting entities
// of the session (no roll-back undoes them). 0 or a code.
int make_standard_definitions();

// Releases the index of the session's definitions by name: called when the
// session stops, so that a stopped session leaves nothing of it behind.
void release_definition_index();

// DELENT of an attribute definition (refused: KI_wrong_class) or an
// attribute (taken off its owner, then deleted). Journaled; 0 or a code.
int delete_attribute_entity(int tag, const Entity& entity);

// DELENT of an assembly (its instances go with it, never their parts) or an
// instance (taken out of its assembly). Journaled; 0 or a code.
int delete_assembly_entity(int tag, const Entity& entity);

}  // namespace pk_layer

#endif
