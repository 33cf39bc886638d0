// Attribute definitions and attributes: ENDFNM, CRATDF, CREATT, the PK
// enquiries PK_ATTDEF_find, PK_ATTDEF_ask_2, PK_ENTITY_ask_attribs,
// PK_ATTRIB_ask_attdef, PK_ATTRIB_ask_ints, PK_ATTRIB_ask_doubles, and
// DELENT of both.
//
// A definition is an entity holding its name, class, owner classes and
// field types; it is never deleted. An attribute is an entity holding its
// definition, owner and values (one per field); its tag is listed in its
// owner's TopologyExtras::attributes, in the order made, and that list is
// changed only by replacing the owner's payload, so a roll-back puts it back.
// An attribute does not change its owner's shape: its body keeps its
// version.
//
// Definitions are found by name through an index kept beside the session,
// a cache that every read checks against the tag table (the tag must name a
// live definition of that name), so a roll-back that undoes a definition
// leaves no stale answer; it is released when the session stops. The
// standard definitions are made when first looked up, as lasting entities
// of the session: no roll-back undoes them, whichever marks are live when
// they are made.
#include "platform/pk/pk_attributes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pk/pk.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_internal.h"

namespace pk_layer {

namespace {

constexpr const char* kColourName = "SDL/TYSA_COLOUR";
constexpr const char* kTranslucencyName = "SDL/TYSA_TRANSLUCENCY";

// The definitions of the running session by name (see the file comment).
struct DefinitionIndex {
    unsigned long session = 0;  // pk_layer_starts() of the session it indexes
    bool standard_made = false;
    std::unordered_map<std::string, int> by_name;
};

// The index as it is, of whichever session made it.
DefinitionIndex& stored_index() {
    static DefinitionIndex index;
    return index;
}

DefinitionIndex& definition_index() {
    DefinitionIndex& index = stored_index();
    session();  // started first, so that the index is of the session that runs
    if (index.session != pk_layer_starts()) {
        index = DefinitionIndex();
        index.session = pk_layer_starts();
    }
    return index;
}

// The live definition or attribute of a tag: KI_bad_tag, KI_wrong_class.
int find_definition(int tag, const AttributeDefinition** definition) {
    const AttributeDefinitionData* data = nullptr;
    if (int code = find_payload(tag, &data)) return code;
    if (!data->definition) return KI_wrong_class;
    *definition = data->definition.get();
    return KI_no_errors;
}

int find_attribute(int tag, const Attribute** attribute) {
    const AttributeData* data = nullptr;
    if (int code = find_payload(tag, &data)) return code;
    if (!data->attribute) return KI_wrong_class;
    *attribute = data->attribute.get();
    return KI_no_errors;
}

// The tag of the live definition named name, or 0.
int definition_named(const std::string& name) {
    DefinitionIndex& index = definition_index();
    auto found = index.by_name.find(name);
    if (found == index.by_name.end()) return 0;
    const AttributeDefinition* definition = nullptr;
    if (find_definition(found->second, &definition) == KI_no_errors && definition->name == name) return found->second;
    index.by_name.erase(found);  // undone by a roll-back
    return 0;
}

// Makes a definition not made before: 0 with its tag, or a code.
int add_definition(std::shared_ptr<const AttributeDefinition> definition, int* tag, bool lasting = false) {
    // Indexed first under the tag it is about to get: should the index fail
    // to grow, nothing is made; should the entity not be made, the entry
    // names a dead tag, which lookups drop.
    const int next = session().last_tag() + 1;
    definition_index().by_name[definition->name] = next;
    AttributeDefinitionData data;
    data.definition = std::move(definition);
    if (int code = session().add(std::move(data), tag, lasting)) return code;
    return *tag == next ? KI_no_errors : KI_internal_failure;
}

// A name given as a length and characters: KI_bad_count, KI_bad_name.
int name_of(const int* length, const char* characters, std::string* name) {
    if (!length || !characters) return KI_null_argument;
    if (*length < 0) return KI_bad_count;
    if (*length == 0 || *length > KI_max_attdef_name) return KI_bad_name;
    if (std::memchr(characters, '\0', static_cast<std::size_t>(*length))) return KI_bad_name;
    name->assign(characters, static_cast<std::size_t>(*length));
    return KI_no_errors;
}

bool is_owner_class(int cls) { return cls >= KI_class_vertex && cls <= KI_class_body; }

bool is_field_type(int type) {
    return type == KI_attribute_field_integer || type == KI_attribute_field_real || type == KI_attribute_field_string;
}

// The values of one CRATDF list: KI_bad_tag, KI_wrong_class, KI_wrong_list_type.
int integer_list(int tag, const std::vector<int>** values) {
    const ListData* list = nullptr;
    if (int code = find_payload(tag, &list)) return code;
    if (list->type != KI_class_integer_list) return KI_wrong_list_type;
    *values = &list->values;
    return KI_no_errors;
}

// The definition CRATDF's tokens and lists describe, named name.
int definition_of_lists(const std::string& name, int count, const int* tokens, const int* lists,
                        AttributeDefinition* made) {
    if (count < 0) return KI_bad_count;
    if (count != 3) return KI_bad_token;
    const std::vector<int>* by_token[3] = {nullptr, nullptr, nullptr};  // class, owners, fields
    for (int i = 0; i < 3; ++i) {
        const int slot = tokens[i] == KI_attdef_class         ? 0
                         : tokens[i] == KI_attdef_owner_types ? 1
                         : tokens[i] == KI_attdef_field_types ? 2
                                                              : -1;
        if (slot < 0 || by_token[slot]) return KI_bad_token;
        if (int code = integer_list(lists[i], &by_token[slot])) return code;
    }
    const std::vector<int>& classes = *by_token[0];
    const std::vector<int>& owners = *by_token[1];
    const std::vector<int>& fields = *by_token[2];
    if (classes.size() != 1 || classes[0] < KI_attribute_class_1 || classes[0] > KI_attribute_class_7)
        return KI_bad_token;
    if (owners.empty() || owners.size() > 6) return KI_bad_token;
    for (std::size_t i = 0; i < owners.size(); ++i) {
        if (!is_owner_class(owners[i])) return KI_bad_token;
        if (std::find(owners.begin(), owners.begin() + static_cast<std::ptrdiff_t>(i), owners[i]) !=
            owners.begin() + static_cast<std::ptrdiff_t>(i))
            return KI_bad_token;
    }
    if (fields.size() > static_cast<std::size_t>(KI_max_attdef_fields)) return KI_out_of_range;
    if (!std::all_of(fields.begin(), fields.end(), is_field_type)) return KI_bad_token;
    made->name = name;
    made->attribute_class = classes[0];
    made->owner_classes = owners;
    made->field_types = fields;
    return KI_no_errors;
}

// How many fields of a type a definition has.
int fields_of_type(const AttributeDefinition& definition, int type) {
    return static_cast<int>(std::count(definition.field_types.begin(), definition.field_types.end(), type));
}

// CREATT's values, checked against the definition's fields.
struct GivenValues {
    const int* int_count;
    const int* ints;
    const int* real_count;
    const double* reals;
    const int* string_count;
    const int* string_lengths;
    const int* char_count;
    const char* chars;
};

int values_of(const AttributeDefinition& definition, const GivenValues& given, Attribute* made) {
    if (!given.int_count || !given.real_count || !given.string_count || !given.char_count) return KI_null_argument;
    const int n_ints = *given.int_count, n_reals = *given.real_count, n_strings = *given.string_count;
    const int n_chars = *given.char_count;
    if (n_ints < 0 || n_reals < 0 || n_strings < 0 || n_chars < 0) return KI_bad_count;
    if (n_ints != fields_of_type(definition, KI_attribute_field_integer) ||
        n_reals != fields_of_type(definition, KI_attribute_field_real) ||
        n_strings != fields_of_type(definition, KI_attribute_field_string))
        return KI_bad_field;
    if ((n_ints > 0 && !given.ints) || (n_reals > 0 && !given.reals) ||
        (n_strings > 0 && !given.string_lengths) || (n_chars > 0 && !given.chars))
        return KI_null_argument;
    std::int64_t total = 0;
    for (int i = 0; i < n_strings; ++i) {
        if (given.string_lengths[i] < 0) return KI_bad_count;
        total += given.string_lengths[i];
    }
    if (total != n_chars) return KI_bad_field;
    for (int i = 0; i < n_reals; ++i)
        if (!std::isfinite(given.reals[i])) return KI_bad_value;
    made->ints.assign(given.ints, given.ints + n_ints);
    made->reals.assign(given.reals, given.reals + n_reals);
    made->strings.reserve(static_cast<std::size_t>(n_strings));
    std::size_t at = 0;
    for (int i = 0; i < n_strings; ++i) {
        const std::size_t length = static_cast<std::size_t>(given.string_lengths[i]);
        made->strings.emplace_back(given.chars + at, length);
        at += length;
    }
    return KI_no_errors;
}

// The attributes an entity's payload lists (none for an entity that cannot
// own any).
const std::vector<int>& attributes_of(const Entity& entity) {
    static const std::vector<int> none;
    const TopologyData* topology = std::get_if<TopologyData>(&entity);
    if (!topology || !topology->extras) return none;
    return topology->extras->attributes;
}

// The owner's payload with its attribute list changed by change(list).
template <class Change>
TopologyData with_attributes(const TopologyData& owner, Change change) {
    auto extras = owner.extras ? std::make_shared<TopologyExtras>(*owner.extras) : std::make_shared<TopologyExtras>();
    change(&extras->attributes);
    TopologyData changed = owner;
    changed.extras = std::move(extras);
    return changed;
}

std::shared_ptr<const AttributeDefinition> standard_definition(const char* name, int real_fields) {
    auto definition = std::make_shared<AttributeDefinition>();
    definition->name = name;
    definition->attribute_class = KI_attribute_class_1;
    definition->owner_classes = {KI_class_face, KI_class_edge, KI_class_body};
    definition->field_types.assign(static_cast<std::size_t>(real_fields), KI_attribute_field_real);
    return definition;
}

}  // namespace

void release_definition_index() { stored_index() = DefinitionIndex(); }

int make_standard_definitions() {
    DefinitionIndex& index = definition_index();
    if (index.standard_made) return KI_no_errors;
    const std::shared_ptr<const AttributeDefinition> made[2] = {standard_definition(kColourName, 3),
                                                                standard_definition(kTranslucencyName, 1)};
    for (const auto& definition : made) {
        if (definition_named(definition->name)) continue;
        int tag = 0;
        if (int code = add_definition(definition, &tag, /*lasting=*/true)) return code;
    }
    index.standard_made = true;
    return KI_no_errors;
}

int delete_attribute_entity(int tag, const Entity& entity) {
    if (std::holds_alternative<AttributeDefinitionData>(entity)) return KI_wrong_class;
    const AttributeData* data = std::get_if<AttributeData>(&entity);
    if (!data || !data->attribute) return KI_wrong_class;
    Session& s = session();
    const Entity* owner = s.find(data->attribute->owner);
    const TopologyData* topology = owner ? std::get_if<TopologyData>(owner) : nullptr;
    if (topology) {
        TopologyData changed = with_attributes(*topology, [tag](std::vector<int>* attributes) {
            attributes->erase(std::remove(attributes->begin(), attributes->end(), tag), attributes->end());
        });
        if (int code = s.replace(data->attribute->owner, std::move(changed))) return code;
    }
    return s.remove(tag);
}

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::pk_call;
using pk_layer::session;

extern "C" void ENDFNM(const int* name_length, const char* name, int* definition, int* ifail) {
    classic_call("ENDFNM", ifail, [&]() -> int {
        if (!definition) return KI_null_argument;
        std::string text;
        if (int code = pk_layer::name_of(name_length, name, &text)) return code;
        if (int code = pk_layer::make_standard_definitions()) return code;
        *definition = pk_layer::definition_named(text);
        return KI_no_errors;
    });
}

extern "C" void CRATDF(const int* name_length, const char* name, const int* count, const int* tokens,
                       const int* lists, int* definition, int* ifail) {
    classic_call("CRATDF", ifail, [&]() -> int {
        if (!count || !definition) return KI_null_argument;
        std::string text;
        if (int code = pk_layer::name_of(name_length, name, &text)) return code;
        if (*count > 0 && (!tokens || !lists)) return KI_null_argument;
        auto made = std::make_shared<pk_layer::AttributeDefinition>();
        if (int code = pk_layer::definition_of_lists(text, *count, tokens, lists, made.get())) return code;
        if (int code = pk_layer::make_standard_definitions()) return code;
        if (pk_layer::definition_named(text)) return KI_duplicate_item;
        return pk_layer::add_definition(std::move(made), definition);
    });
}

extern "C" void CREATT(const int* entity, const int* definition, const int* int_count, const int* ints,
                       const int* real_count, const double* reals, const int* string_count,
                       const int* string_lengths, const int* char_count, const char* chars, int* attribute,
                       int* ifail) {
    classic_call("CREATT", ifail, [&]() -> int {
        if (!entity || !definition) return KI_null_argument;
        const pk_layer::AttributeDefinition* found = nullptr;
        if (int code = pk_layer::find_definition(*definition, &found)) return code;
        pk_layer::Session& s = session();
        const pk_layer::Entity* owner = s.find(*entity);
        if (!owner) return KI_bad_tag;
        const int owner_class = pk_layer::entity_class(*owner);
        if (std::find(found->owner_classes.begin(), found->owner_classes.end(), owner_class) ==
            found->owner_classes.end())
            return KI_owner_not_allowed;
        const pk_layer::TopologyData* topology = std::get_if<pk_layer::TopologyData>(owner);
        if (!topology) return KI_owner_not_allowed;  // owners are topological classes only

        auto made = std::make_shared<pk_layer::Attribute>();
        const pk_layer::GivenValues given = {int_count,    ints,           real_count, reals,
                                             string_count, string_lengths, char_count, chars};
        if (int code = pk_layer::values_of(*found, given, made.get())) return code;
        made->definition = *definition;
        made->owner = *entity;

        // The owner's new list names the tag the attribute is about to get,
        // so that everything is allocated before the first change.
        const int next = s.last_tag() + 1;
        pk_layer::TopologyData changed =
            pk_layer::with_attributes(*topology, [next](std::vector<int>* list) { list->push_back(next); });
        pk_layer::AttributeData data;
        data.attribute = std::move(made);
        int tag = 0;
        if (int code = s.add(std::move(data), &tag)) return code;
        if (tag != next) return KI_internal_failure;
        if (int code = s.replace(*entity, std::move(changed))) return code;
        if (attribute) *attribute = tag;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef) {
    return pk_call("PK_ATTDEF_find", [&]() -> int {
        if (!name || !attdef) return KI_null_argument;
        // Read no further than one character past the longest name.
        const int length = static_cast<int>(strnlen(name, static_cast<std::size_t>(KI_max_attdef_name) + 1));
        std::string text;
        if (int code = pk_layer::name_of(&length, name, &text)) return code;
        if (int code = pk_layer::make_standard_definitions()) return code;
        *attdef = pk_layer::definition_named(text);
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ATTDEF_ask_2(PK_ATTDEF_t attdef, PK_ATTDEF_sf2_t* description) {
    return pk_call("PK_ATTDEF_ask_2", [&]() -> int {
        if (!description) return KI_null_argument;
        const pk_layer::AttributeDefinition* found = nullptr;
        if (int code = pk_layer::find_definition(attdef, &found)) return code;
        PK_ATTDEF_sf2_t made = {};
        std::memcpy(made.name, found->name.data(), found->name.size());  // at most KI_max_attdef_name
        made.attdef_class = found->attribute_class;
        made.n_owner_types = static_cast<int>(found->owner_classes.size());
        std::copy(found->owner_classes.begin(), found->owner_classes.end(), made.owner_types);
        made.n_fields = static_cast<int>(found->field_types.size());
        std::copy(found->field_types.begin(), found->field_types.end(), made.field_types);
        *description = made;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ENTITY_ask_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_attribs,
                                                 PK_ATTRIB_t** attribs) {
    return pk_call("PK_ENTITY_ask_attribs", [&]() -> int {
        if (!n_attribs || !attribs) return KI_null_argument;
        const pk_layer::Entity* owner = session().find(entity);
        if (!owner) return KI_bad_tag;
        const pk_layer::AttributeDefinition* found = nullptr;
        if (int code = pk_layer::find_definition(attdef, &found)) return code;
        std::vector<int> chosen;
        for (int tag : pk_layer::attributes_of(*owner)) {
            const pk_layer::Attribute* attribute = nullptr;
            if (pk_layer::find_attribute(tag, &attribute) == KI_no_errors && attribute->definition == attdef)
                chosen.push_back(tag);
        }
        pk_layer::hand_out_ints(chosen.data(), chosen.size(), n_attribs, attribs);
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ATTRIB_ask_attdef(PK_ATTRIB_t attrib, PK_ATTDEF_t* attdef) {
    return pk_call("PK_ATTRIB_ask_attdef", [&]() -> int {
        if (!attdef) return KI_null_argument;
        const pk_layer::Attribute* found = nullptr;
        if (int code = pk_layer::find_attribute(attrib, &found)) return code;
        *attdef = found->definition;
        return KI_no_errors;
    });
}

namespace pk_layer {
namespace {

// The value of field `field` (counted among all the definition's fields) of
// a live attribute, when the field is of type `type`: its place among the
// attribute's values of that type (kept in field order).
int field_value(PK_ATTRIB_t attrib, int field, int type, const Attribute** found, std::size_t* index) {
    if (int code = find_attribute(attrib, found)) return code;
    const AttributeDefinition* definition = nullptr;
    if (int code = find_definition((*found)->definition, &definition)) return code;
    const std::vector<int>& types = definition->field_types;
    if (field < 0 || static_cast<std::size_t>(field) >= types.size()) return KI_out_of_range;
    if (types[static_cast<std::size_t>(field)] != type) return KI_bad_field;
    *index = static_cast<std::size_t>(std::count(types.begin(), types.begin() + field, type));
    return KI_no_errors;
}

}  // namespace
}  // namespace pk_layer

extern "C" PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field, int* n_ints, int** ints) {
    return pk_call("PK_ATTRIB_ask_ints", [&]() -> int {
        if (!n_ints || !ints) return KI_null_argument;
        const pk_layer::Attribute* found = nullptr;
        std::size_t index = 0;
        if (int code = pk_layer::field_value(attrib, field, KI_attribute_field_integer, &found, &index)) return code;
        if (index >= found->ints.size()) return KI_internal_failure;
        pk_layer::hand_out(&found->ints[index], 1, n_ints, ints);
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field, int* n_doubles, double** doubles) {
    return pk_call("PK_ATTRIB_ask_doubles", [&]() -> int {
        if (!n_doubles || !doubles) return KI_null_argument;
        const pk_layer::Attribute* found = nullptr;
        std::size_t index = 0;
        if (int code = pk_layer::field_value(attrib, field, KI_attribute_field_real, &found, &index)) return code;
        if (index >= found->reals.size()) return KI_internal_failure;
        pk_layer::hand_out(&found->reals[index], 1, n_doubles, doubles);
        return KI_no_errors;
    });
}
