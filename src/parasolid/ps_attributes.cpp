// Kernel attributes of exact bodies (see ps_attributes.h).
//
//   definitions     define_ps_attributes
//   values          attach_ps_attributes, attach_body_monikers,
//                   attach_sheet_face_attributes
//   reading back    get_xt_entity_id
//   UUIDs           create_moniker_uuid
//   (the he_id table's unique_he_id_for_entity and find_he_id_table_row
//   are in ps_he_id_table.cpp)
//   tag map         log_gco_tag_map
#include "parasolid/ps_attributes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_kernel.h"
#include "platform/os/uuid.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"

const char* const kGuidTableCompany = "Borvane Solutions Mirafleet";

namespace {


// A new integer list of the values; 0 when it cannot be made.
int integer_list(const std::vector<int>& values) {
    const int type = KI_class_integer_list;
    int list = 0, ifail = 0;
    CRLIST(&type, &list, &ifail);
    if (ifail != 0) return 0;
    const int start = 1, count = static_cast<int>(values.size());
    PTINLI(&list, &start, &count, values.data(), &ifail);
    if (ifail != 0) {
        ps_delete_entity(list);
        return 0;
    }
    return list;
}

// The definition of that name: *lookup the ifail of the lookup, *create that
// of the creation (0 when none was tried). The tag, or 0 when there is none.
struct Definition {
    const char* name;
    int attdef_class;
    std::vector<int> owners;
    std::vector<int> fields;
};

int find_definition(const char* name, int* lookup) {
    const int length = static_cast<int>(std::strlen(name));
    int tag = 0;
    *lookup = 0;
    ENDFNM(&length, name, &tag, lookup);
    return *lookup == 0 ? tag : 0;
}

int find_or_create(const Definition& d, int* lookup, int* create, bool* created) {
    *create = 0;
    *created = false;
    const int found = find_definition(d.name, lookup);
    if (found != 0) return found;
    const int lists[3] = {integer_list({d.attdef_class}), integer_list(d.owners), integer_list(d.fields)};
    const int tokens[3] = {KI_attdef_class, KI_attdef_owner_types, KI_attdef_field_types};
    int tag = 0;
    if (lists[0] == 0 || lists[1] == 0 || lists[2] == 0) {
        *create = KI_bad_count;
    } else {
        const int length = static_cast<int>(std::strlen(d.name));
        const int count = 3;
        CRATDF(&length, d.name, &count, tokens, lists, &tag, create);
    }
    for (int list : lists)
        if (list != 0) ps_delete_entity(list);
    if (*create != 0) return 0;
    *created = true;
    return tag;
}

// The class of the moniker definitions (the kernel's sixth attribute class).
constexpr int kAttributeClass6 = KI_attribute_class_1 + 5;

const std::vector<int> kTopology = {KI_class_face, KI_class_edge, KI_class_vertex};
const std::vector<int> kBody = {KI_class_body};

int create_attribute(int entity, int definition, const std::vector<int>& ints, const std::vector<double>& reals,
                     const std::vector<int>& lengths, const std::string& chars) {
    const int n_ints = static_cast<int>(ints.size()), n_reals = static_cast<int>(reals.size());
    const int n_strings = static_cast<int>(lengths.size()), n_chars = static_cast<int>(chars.size());
    int ifail = 0;
    CREATT(&entity, &definition, &n_ints, ints.data(), &n_reals, reals.data(), &n_strings, lengths.data(), &n_chars,
           chars.data(), nullptr, &ifail);
    return ifail;
}

// The GUID table on a body: 0 or the ifail.
int attach_guid_table(int body) {
    PsAttributeDefs& defs = ps_attribute_defs();
    if (defs.guid_table == 0) return 0;
    const std::string uuid = create_moniker_uuid();
    const std::string chars = "{" + uuid + "}" + kGuidTableCompany;
    const int ifail = create_attribute(body, defs.guid_table, {0}, {},
                                       {static_cast<int>(uuid.size()) + 2,
                                        static_cast<int>(std::strlen(kGuidTableCompany))},
                                       chars);
    if (ifail != 0) log_error("Error %d attaching body MONIKER/GUID_TABLE_ATTRIB attribute\n", ifail);
    return ifail;
}

int moniker_data(int entity, int moniker) {
    return create_attribute(entity, ps_attribute_defs().moniker_data, {0, moniker}, {}, {0}, "");
}

int32_t object_he_id(gco_data* items, int32_t id) { return id >= 0 ? items[id].he_id : -1; }

void attach_face_appearance(gco_data* items, int32_t gco_id, int tag) {
    PsAttributeDefs& defs = ps_attribute_defs();
    const bool debug = kwl_debug();
    int32_t kind = 0, packed = 0;
    if (defs.colour != 0 && get_colour_attribute(items, gco_id, &kind, &packed) == 0 && (kind == 9 || kind == 100)) {
        // 0xRRGGBB: red in bits 16 to 23, green 8 to 15, blue 0 to 7.
        const int rgb[3] = {(packed >> 16) & 0xff, (packed >> 8) & 0xff, packed & 0xff};
        const std::vector<double> reals = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
        const int ifail = create_attribute(tag, defs.colour, {}, reals, {}, "");
        if (ifail != 0) {
            log_error("Error %d attaching face colour attribute\n", ifail);
        } else if (debug) {
            log_info(">> DIAGS >> Face (gco_id %d), he_id %d has colour attributes attached\n", gco_id,
                     items[gco_id].he_id);
            log_info(">> DIAGS >>   RGB values %d %d %d\n", rgb[0], rgb[1], rgb[2]);
            log_info("                        (%f %f %f)\n", reals[0], reals[1], reals[2]);
        }
    }
    double opacity = 0;
    if (defs.translucency != 0 && get_attribute_value(items, gco_id, &opacity, 6) == 0) {
        const int ifail = create_attribute(tag, defs.translucency, {}, {1.0 - opacity}, {}, "");
        if (ifail != 0)
            log_error("Error %d attaching face colour attribute\n", ifail);
        else if (debug)
            log_info(">> DIAGS >> Face (gco_id %d), he_id %d has translucency (%f) attribute attached\n", gco_id,
                     items[gco_id].he_id, 1.0 - opacity);
    }
}

// The id attributes of a face, edge or vertex: 0, or 357 when a vertex may
// not own JT_ENTITY_PROP (the routine then ends).
int attach_identity(gco_data* items, int32_t gco_id, int type, int tag, int row) {
    PsAttributeDefs& defs = ps_attribute_defs();
    const bool xt = ps_output_state().xt_output != 0;
    const bool debug = kwl_debug();
    if (defs.id == 0) return 0;
    int32_t he_id = items[gco_id].he_id;
    if (row >= 0 && (type == GCO_FACE || type == GCO_EDGE)) {
        he_id = unique_he_id_for_entity(type, row, he_id);
        items[gco_id].he_id = he_id;
    }
    int ifail = create_attribute(tag, defs.id, {he_id}, {}, {}, "");
    if (ifail != 0) {
        if (!xt)
            log_error("Error %d attaching KWL/HE_ID attribute\n", ifail);
        else if (!(ifail == KI_owner_not_allowed && type == GCO_VERTEX))
            log_error("Error %d attaching XT_ENTITY_ID attribute\n", ifail);
    } else if (debug) {
        log_info("<ATTR> - entity (gco_id %d), he_id (%d) attribute attached to PS tag %d\n", gco_id, he_id, tag);
    }
    if (!xt || defs.jt_entity_prop == 0) return 0;
    ifail = create_attribute(tag, defs.jt_entity_prop, {he_id}, {}, {}, "");
    if (ifail == KI_owner_not_allowed && type == GCO_VERTEX) return ifail;
    if (ifail != 0)
        log_error("Error %d attaching JT_ENTITY_PROP attribute\n", ifail);
    else if (debug)
        log_info("<ATTR> - entity (gco_id %d), he_id (%d) attribute attached to PS tag %d\n", gco_id, he_id, tag);
    return 0;
}

}  // namespace

PsAttributeDefs& ps_attribute_defs() {
    static PsAttributeDefs defs;
    return defs;
}

int define_ps_attributes() {
    PsAttributeDefs& defs = ps_attribute_defs();
    const bool debug = kwl_debug();
    const bool xt = ps_output_state().xt_output != 0;
    int lookup = 0, create = 0;
    bool created = false;

    if (defs.colour == 0) {
        defs.colour = find_definition("SDL/TYSA_COLOUR", &lookup);
        if (lookup != 0 || defs.colour == 0) log_error("Error %d attempting to get COLOUR attribute tag\n", lookup);
    }
    if (defs.translucency == 0) {
        defs.translucency = find_definition("SDL/TYSA_TRANSLUCENCY", &lookup);
        if (lookup != 0 || defs.translucency == 0)
            log_error("Error %d attempting to get TRANSLUCENCY attribute tag\n", lookup);
    }

    // The id attribute.
    const char* id_name = xt ? "XT_ENTITY_ID" : "KWL/HE_ID";
    defs.id = 0;
    defs.jt_entity_prop = 0;
    defs.id = find_or_create({id_name, KI_attribute_class_1, kTopology, {KI_attribute_field_integer}}, &lookup,
                             &create, &created);
    if (defs.id == 0) {
        log_error("Error %d attempting to get %s attribute tag\n", lookup, id_name);
        log_error("Error %d creating attr type def for %s \n", create, id_name);
        log_error("<ATTR> - NOTE. Face/Edge %s attributes will NOT be stored\n", id_name);
    } else if (debug && !created) {
        log_info("<ATTR> - NOTE. Face/Edge XT_ENTITY_ID attributes are being stored\n");
    }

    if (xt) {
        defs.jt_entity_prop = find_or_create(
            {"JT_ENTITY_PROP", KI_attribute_class_1, kTopology, {KI_attribute_field_integer}}, &lookup, &create,
            &created);
        if (defs.jt_entity_prop == 0) {
            log_error("Error %d attempting to get JT_ENTITY_PROP attribute tag\n", lookup);
            log_error("Error %d creating attr type def for JT_ENTITY_PROP\n", create);
            log_error("<ATTR> - NOTE. Face/Edge JT_ENTITY_PROP attributes will NOT be stored\n");
        } else if (debug && !created) {
            log_info("<ATTR> - NOTE. Face/Edge JT_ENTITY_PROP attributes are being stored\n");
        }
    }

    defs.body_id = find_or_create({"MONIKER/BODY_ID_ATTRIB", KI_attribute_class_7, kBody,
                                   {KI_attribute_field_integer, KI_attribute_field_integer}},
                                  &lookup, &create, &created);
    if (defs.body_id == 0) {
        log_error("Error %d attempting to get MONIKER/BODY_ID_ATTRIB attribute tag\n", lookup);
        log_error("Error %d creating attr type def for MONIKER/BODY_ID_ATTRIB\n", create);
        log_error("<ATTR> - NOTE. Body MONIKER/BODY_ID_ATTRIB attributes will NOT be stored\n");
    } else if (debug) {
        log_info("<ATTR> - NOTE. Body MONIKER/BODY_ID_ATTRIB attributes are being stored\n");
    }

    defs.guid_table = find_or_create({"MONIKER/GUID_TABLE_ATTRIB", kAttributeClass6, kBody,
                                      {KI_attribute_field_string, KI_attribute_field_string,
                                       KI_attribute_field_integer}},
                                     &lookup, &create, &created);
    if (defs.guid_table == 0) {
        log_error("Error %d attempting to get MONIKER/GUID_TABLE_ATTRIB attribute tag\n", lookup);
        log_error("Error %d creating attr type def for MONIKER/GUID_TABLE_ATTRIB\n", create);
        log_error("<ATTR> - NOTE. Body MONIKER/GUID_TABLE_ATTRIB attributes will NOT be stored\n");
    } else if (debug && created) {
        log_info("<ATTR> - NOTE. Body MONIKER/GUID_TABLE_ATTRIB attributes are being stored\n");
    }

    defs.moniker_data = find_or_create({"MONIKER/MONIKER_DATA_ATTRIB", kAttributeClass6, kTopology,
                                        {KI_attribute_field_integer, KI_attribute_field_integer,
                                         KI_attribute_field_string}},
                                       &lookup, &create, &created);
    if (defs.moniker_data == 0) {
        log_error("Error %d attempting to get MONIKER/MONIKER_DATA_ATTRIB attribute tag\n", lookup);
        log_error("<ATTR> - NOTE. face MONIKER/MONIKER_DATA_ATTRIB attributes will NOT be stored\n");
    } else if (debug && created) {
        log_info("<ATTR> - NOTE. Body MONIKER/MONIKER_DATA_ATTRIB attributes are being stored\n");
    }
    return 0;
}

int attach_ps_attributes(gco_data* items, int32_t gco_id, int tag, int row) {
    if (items == nullptr || gco_id < 0 || items[gco_id].header == nullptr) return 0;
    PsAttributeDefs& defs = ps_attribute_defs();
    const int type = items[gco_id].header->entity_type;

    if (type == GCO_FACE) attach_face_appearance(items, gco_id, tag);
    if (type == GCO_FACE || type == GCO_EDGE || type == GCO_VERTEX) {
        const int ended = attach_identity(items, gco_id, type, tag, row);
        if (ended != 0) return ended;
    }
    if (type == GCO_FACE && defs.moniker_data != 0) {
        int32_t moniker = items[gco_id].he_id > 0 ? items[gco_id].he_id : gco_id;
        const auto* face = static_cast<const gco_face*>(items[gco_id].entity);
        if (run_options.surface_monikers && face != nullptr && face->surfid > 0) {
            const int32_t surface_he_id = object_he_id(items, face->surfid);
            moniker = surface_he_id > 0 ? surface_he_id : face->surfid;
        }
        const int ifail = moniker_data(tag, moniker);
        if (ifail != 0) {
            log_error("Error %d attaching face MONIKER/MONIKER_DATA_ATTRIB attribute\n", ifail);
            return ifail;
        }
    }
    if (type == GCO_BREP || type == GCO_OPEN_SOLID) return attach_guid_table(tag);
    return 0;
}

int attach_body_monikers(int body_tag) {
    if (ps_attribute_defs().moniker_data == 0) return 0;
    int n_shells = 0;
    PK_SHELL_t* shells = nullptr;
    if (PK_BODY_ask_shells(body_tag, &n_shells, &shells) != 0) {
        log_info("Failed to retrieve shells for body %d.\n", body_tag);
        return -1;
    }
    int result = 0;
    for (int s = 0; s < n_shells && result == 0; ++s) {
        int n_faces = 0;
        PK_FACE_t* faces = nullptr;
        // The faces' senses are not needed (working them out costs a look at
        // the whole body).
        if (PK_SHELL_ask_oriented_faces(shells[s], &n_faces, &faces, nullptr) != 0) {
            log_info("Failed to retrieve faces for for shell %d in body %d.\n", shells[s], body_tag);
            result = -1;
            break;
        }
        for (int f = 0; f < n_faces; ++f) {
            const int ifail = moniker_data(faces[f], faces[f]);
            if (ifail != 0) log_error("Error %d attaching face MONIKER/MONIKER_DATA_ATTRIB attribute\n", ifail);
        }
        if (faces != nullptr) PK_MEMORY_free(faces);
    }
    if (shells != nullptr) PK_MEMORY_free(shells);
    if (result != 0) return result;
    return attach_guid_table(body_tag);
}

void attach_sheet_face_attributes(int body_tag, gco_data* items, int32_t gco_id) {
    const int type = KI_class_face;
    int list = 0, count = 0, ifail = 0;
    IDCOEN(&body_tag, &type, &list, &count, &ifail);
    if (ifail != 0) {
        log_error("  Error %d in idcoen call for faces\n", ifail);
    } else {
        std::vector<int> faces(static_cast<size_t>(count > 0 ? count : 0), 0);
        const int start = 1;
        if (count > 0) GTTGLI(&list, &start, &count, faces.data(), &ifail);
        if (ifail == 0)
            for (int face : faces) attach_ps_attributes(items, gco_id, face, -1);
        ps_delete_entity(list);
    }
    attach_ps_attributes(items, gco_id, body_tag, -1);
}

int get_xt_entity_id(int tag) {
    PK_ATTDEF_t attdef = 0;
    if (PK_ATTDEF_find("XT_ENTITY_ID", &attdef) != 0 || attdef == 0) {
        log_error("No moniker data attributes found.\n");
        return -1;
    }
    PK_ATTDEF_sf2_t description;
    if (PK_ATTDEF_ask_2(attdef, &description) != 0) {
        log_error("Failed to get attribute_definiton.\n");
        return -1;
    }
    int n_attribs = 0;
    PK_ATTRIB_t* attribs = nullptr;
    if (PK_ENTITY_ask_attribs(tag, attdef, &n_attribs, &attribs) != 0) {
        log_error("No moniker attributes associated to face %d.\n", tag);
        return -1;
    }
    int result = -1;
    for (int k = 0; k < n_attribs; ++k) {
        PK_ATTDEF_t owner_def = 0;
        if (PK_ATTRIB_ask_attdef(attribs[k], &owner_def) != 0) {
            log_error("Failed to find attribute definition\n");
            result = -1;
            break;
        }
        int n_ints = 0;
        int* ints = nullptr;
        if (PK_ATTRIB_ask_ints(attribs[k], 0, &n_ints, &ints) != 0) {
            log_error("Failed to retrieve XT_ENTITY_ID field\n");
            result = -1;
            break;
        }
        if (n_ints > 0) result = ints[0];
        if (ints != nullptr) PK_MEMORY_free(ints);
    }
    if (attribs != nullptr) PK_MEMORY_free(attribs);
    return result;
}

std::string create_moniker_uuid() {
    std::string text;
    const int status = os_new_uuid(&text);
    if (status != 0) log_error("ERROR : %d generating UUID for monikers\n", status);
    return text;
}

void log_gco_tag_map(int32_t gco_id, int32_t he_id, int tag, int error, const char* type_name) {
    // A label too long for the messages is left out rather than cut.
    const char* label = std::strlen(entity_id_label) >= 20 ? "" : entity_id_label;
    if (type_name == nullptr) type_name = "";
    if (run_options.gco_tag_map) {
        const int32_t info = run_options.info;
        run_options.info = 1;
        if (tag > 0)
            log_info("GCO_TAG_MAP [%s] : GCO Id [%d] HeId [%d] PS Tag [%d]\n", type_name, gco_id, he_id, tag);
        else
            log_info("GCO_TAG_MAP [%s] : GCO Id [%d] HeId [%d] PS Tag [??]\n", type_name, gco_id, he_id);
        run_options.info = info;
    }
    if (error != 0) {
        log_error("Error in Parasolids write on gco id %d %s %d type %s\n", gco_id, label, he_id, type_name);
    } else if (tag > 0) {
        print_write_message("INFO : gco id %d %s %d Parasolids tag %d ", gco_id, label, he_id, tag);
        log_continue("    ent type %s\n", type_name);
    }
}
