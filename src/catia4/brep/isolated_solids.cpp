// Isolated (facetted) solids: RD_isol_CATIA (declared in brep_readers.h)
// reads a CATIA isolated solid into one GCO fsol per body. A solid with one
// body is read from its main data; a multi-body solid body by body from the
// kind-2 sub-records of its data-record chain (catia4/model/isolated_bodies.h).
//
// Room for each body's slot is made before it is converted. A solid whose
// body fails leaves the block as it was: the bodies already made for it are
// freed and the entity count goes back.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/csg/mass_props.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/isolated_bodies.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/repacked_data.h"
#include "catia4/read/entity_loop.h"
#include "gco/attribute_list.h"
#include "gco/well_known_attributes.h"

namespace {

// The data array of the solids, kept from one solid to the next so that each
// solid does not allocate (and fault in) an array of its own.
std::vector<XmatCell>& solid_data_array() {
    static std::vector<XmatCell> cells;
    return cells;
}

// The identifier text of the entity; empty when it has none.
std::string identifier_of(int32_t model, int32_t jent) {
    char text[KW_IDENT_TEXT_SIZE] = {0};
    int32_t length = 0, status = 0;
    get_entity_ident(model, &jent, &length, text, &status);
    return status == 0 && length > 0 ? std::string(text) : std::string();
}

// The body just converted into slot *num_ents: mapped, reported, tagged and
// coloured. Its slot id.
int32_t record_body(int32_t model, int32_t jent, int32_t layer, const char* kind, gco_data* slots, ReadIdMap gco_ids,
                    int32_t num_ents, const std::string& ident, int32_t rgb) {
    const int32_t id = num_ents;
    gco_ids[jent] = id;
    slots[id].he_id = jent;
    print_entity_processed(model, jent, layer, kind, id);
    char existing[2];
    if (run_options.cnode != 0 && !ident.empty() && get_tag_attribute(slots, id, existing, sizeof existing) != 0)
        set_tag_attribute(slots, id, ident.c_str());
    set_colour_attribute(slots, id, 100, rgb);
    return id;
}

// The validation properties of a single-body solid.
void single_body_mass_props(int32_t model, int32_t jent, gco_data* slots, int32_t id, const std::string& ident) {
    double r[11] = {0};
    int32_t status = 0;
    read_mass_props(model, &jent, r, &status);
    if (status != 0) {
        log_warn("Warning: No mass props available for facetted solid ");
        log_continue("%s\ncatia id %d\n", ident.c_str(), jent);
        return;
    }
    store_solid_mass_props(slots, id, r, ident.c_str(), jent);
}

// Converts one body's repacked data into slot *num_ents; 0 or -1 (nothing
// made).
int convert_body(int32_t model, int32_t jent, std::vector<XmatCell>& xmat, int32_t cells, int32_t type,
                 int32_t subtype, int32_t layer, FaceSlots& slots, int32_t* num_ents) {
    if (!face_slot_room(slots, static_cast<int64_t>(*num_ents) + 1)) return -1;
    gco_data& slot = slots.block->gco_data[*num_ents];
    const int r = dr_cat_ent(model, jent, xmat.data(), cells, type, subtype, layer, KW_USAGE_STANDALONE, &slot);
    return r == 0 ? 0 : -1;
}

// Gives the slots [from, *num_ents) back: a failed solid leaves no bodies.
void drop_bodies(gco_data* slots, ReadIdMap gco_ids, int32_t jent, int32_t from, int32_t* num_ents) {
    for (int32_t s = from; s < *num_ents; ++s) {
        free_gco_entity_slot(slots, s);
        set_unused_slot(slots[s]);
    }
    *num_ents = from;
    if (in_id_map(gco_ids, jent)) gco_ids[jent] = -1;
}

}  // namespace

int RD_isol_CATIA(int32_t model, int32_t jent, FaceSlots& slots, ReadIdMap gco_ids, int32_t* num_ents) {
    const int debug = get_cat_debug_level();
    if (debug == 4) log_debug("Debug: in RD_isol_CATIA \n");
    if (slots.block == nullptr || num_ents == nullptr || *num_ents < 0 || !in_id_map(gco_ids, jent)) {
        log_error("Error: processing isolated solid data\n");
        return -1;
    }
    int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
    const int e = entity_info(&model, &jent, &type, &subtype, &size, &layer, &shown, &colour, &derived);
    if (e != 0) {
        log_error("Error: in isolated solid processing read %d\n", e);
        return e;
    }
    int32_t rgb = colour;
    map_colour_index(model, &rgb);
    const std::string ident = run_options.cnode != 0 ? identifier_of(model, jent) : std::string();

    int32_t bodies = 0, status = 0;
    count_isol_bodies(&model, &jent, &bodies, &status);
    std::vector<XmatCell>& xmat = solid_data_array();
    if (status != 0 || bodies < 2) {
        if (debug == 4) log_debug("Debug: in RD_isol_CATIA single body solid\n");
        // Zeroed over the solid's size as a new array would be: cells the
        // data leaves unwritten read as zero, never as an earlier solid's.
        if (size > 0) {
            try {
                xmat.assign(static_cast<size_t>(size), XmatCell{});
            } catch (const std::bad_alloc&) {
                log_error("Error: processing isolated solid data\n");
                return -1;
            }
        }
        const int32_t ier = size > 0 ? dr_cat_data_buffer(model, jent, size, xmat) : KW_XMAT_NO_DATA;
        if (ier != 0) {
            log_error(ier == KW_FSOL_BAD_DATA ? "Error: isolated solid data is invalid\n"
                                              : "Error: processing isolated solid data\n");
            return -1;
        }
        if (convert_body(model, jent, xmat, size, type, subtype, layer, slots, num_ents) != 0) {
            report_entity_error(model, jent, type);
            raise_read_error();
            return -1;
        }
        gco_data* all = slots.block->gco_data;
        const int32_t id = record_body(model, jent, layer, "solid", all, gco_ids, *num_ents, ident, rgb);
        if (run_options.mprops != 0) single_body_mass_props(model, jent, all, id, ident);
        ++*num_ents;
        return 0;
    }

    const int32_t first = *num_ents;
    for (int32_t i = 1; i <= bodies; ++i) {
        int32_t words = 0;
        get_isol_body_size(model, jent, i, &words, &status);
        if (status != 0) {
            log_error("Error: multi body isolated solid data error\n");
            drop_bodies(slots.block->gco_data, gco_ids, jent, first, num_ents);
            return -1;
        }
        int32_t cells = 0;
        read_isol_body_data(model, jent, i, &cells, xmat, &status);
        if (status != 0) {
            log_error(status == KW_FSOL_BAD_DATA ? "Error: multi-body isolated solid data is invalid\n"
                                                 : "Error: processing multi-body isolated solid data\n");
            drop_bodies(slots.block->gco_data, gco_ids, jent, first, num_ents);
            return -1;
        }
        if (convert_body(model, jent, xmat, cells, type, subtype, layer, slots, num_ents) != 0) {
            log_error("Error: isolated solid data read - catia id %d type %d\n", jent, type);
            drop_bodies(slots.block->gco_data, gco_ids, jent, first, num_ents);
            return -1;
        }
        record_body(model, jent, layer, "multi-body solid", slots.block->gco_data, gco_ids, *num_ents, ident, rgb);
        if (run_options.mprops != 0) {
            log_warn("Warning: Unable to read mass props for facetted solid %s", ident.c_str());
            log_continue("catia id %d as consists of more than 1 Body\n", jent);
        }
        ++*num_ents;
    }
    return 0;
}
