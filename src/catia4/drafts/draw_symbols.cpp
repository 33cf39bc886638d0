// Draw symbols (see draw_symbols.h).
#include "catia4/drafts/draw_symbols.h"

#include <cmath>
#include <cstring>
#include <new>

#include "base/message_log.h"
#include "catia4/drafts/annotation_pass.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/draw_dittos.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/record_bytes.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/model_reader.h"
#include "catia4/read/read_context.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"

namespace {

// Key of the "DSYM" text attribute that puts the definition's identifier on entities made from a
// symbol.
constexpr int KW_DSYM_KEY = 11001;

// The kind name of an element and whether it goes to the annotation
// dispatch; null for a type that is skipped.
const char* element_kind(int32_t type, bool* annotation) {
    *annotation = false;
    // The converter's types are asked for first; `annotation` is true only together with a name
    // from the switch below.
    if (const char* name = draw_member_kind(type)) return name;
    *annotation = true;
    switch (type) {
        case 91: return "draw v3 dimension ";
        case 98: return "draw v4 annotation ";
        case 99: return "draw v3 text ";
        case 100: return "draw arrow ";
        case 102: return "draw shape ";
        default: break;
    }
    *annotation = false;
    return nullptr;
}


}  // namespace

// Only the first axis takes the sign of the scale, so a negative scale mirrors the symbol instead
// of turning it by half a circle. Angle 0 and scale -2 give -2,0 for the first axis and 0,2 for
// the second. Scale 0 gives zero axes, which draw_placement_values refuses later.
void dsymbol_placement(double x, double y, double angle, double scale, double t[6]) {
    const double c = std::cos(angle), s = std::sin(angle);
    t[0] = scale * c;
    t[1] = scale * s;
    t[2] = -std::fabs(scale) * s;
    t[3] = std::fabs(scale) * c;
    t[4] = x;
    t[5] = y;
}

// Reads two separate things: the placement from sub-record 2, then the definition by following a
// pointer. If no pointer is found, the definition stays 0 and no error is set, which
// RD_dsymbol_CATIA treats as nothing to draw.
void read_dsymbol_transform(int32_t, int32_t jent, int32_t* definition, double t[6], int32_t* error) {
    *error = 0;
    *definition = 0;
    for (int i = 0; i < 6; ++i) t[i] = 0.0;
    const int32_t d = entity_data_offset(jent);
    std::vector<unsigned char> data;
    int32_t status = 0;
    if (d < 0 || !get_entity_dra(d, 2, 1, data, &status)) {
        *error = status != 0 ? status : -5;
        return;
    }
    // Four doubles of 8 bytes are needed: x, y, angle and scale.
    if (data.size() < 32) {
        *error = KW_XMAT_NOT_FOUND;
        return;
    }
    dsymbol_placement(read_buffer_double(&data[0]), read_buffer_double(&data[8]), read_buffer_double(&data[16]),
                      read_buffer_double(&data[24]), t);
    const int32_t a = data_pointer_at(d);
    if (a < 0) return;
    const int32_t pointer = index_pointer_n(a, 1);
    if (pointer <= 0) return;
    // The result is a byte address; the definition number counts 8-byte units from 1, so address
    // 80 becomes 11.
    const int32_t address = get_index_data_pointer(pointer);
    if (address <= 0) return;
    *definition = address / 8 + 1;
    char text[KW_IDENT_TEXT_SIZE] = {};
    int32_t length = 0, st = 0;
    // The text is thrown away. The call is made for its status, which turns a definition whose
    // identifier cannot be read into an error.
    get_entity_ident(0, definition, &length, text, &st);
    if (st != 0) *error = st;
}

// Sub-record 42 starts with a big-endian 32-bit count, and the 16-bit ordinals begin at byte 8.
// The errors are found before the first ordinal is added, so on failure the list is empty and no
// element is left out.
void read_symbol_erase_list(int32_t, int32_t jent, std::vector<int32_t>& ordinals, int32_t* error) {
    ordinals.clear();
    *error = 0;
    const int32_t d = entity_data_offset(jent);
    std::vector<unsigned char> data;
    int32_t status = 0;
    if (d < 0 || !get_entity_dra(d, 42, 1, data, &status)) {
        *error = -5;
        return;
    }
    if (data.size() < 4) {
        *error = KW_XMAT_NOT_FOUND;
        return;
    }
    // Taken as signed so that a huge count shows as negative, then widened so that 8 + 2 * n
    // cannot overflow. Three ordinals need 14 bytes.
    const int64_t n = static_cast<int32_t>(load_be32(data.data()));
    if (n < 0 || 8 + 2 * n > static_cast<int64_t>(data.size())) {
        *error = KW_XMAT_NOT_FOUND;
        return;
    }
    for (int64_t i = 0; i < n; ++i) ordinals.push_back(load_be16(&data[8 + 2 * i]));
}

// Each element starts with its own length in cells, header cell included: lengths 4 and 6 in 10
// cells give starts 0 and 4. The lengths must fill the cells exactly. On false, `starts` keeps the
// elements found before the bad one.
bool walk_symbol_elements(const XmatCell* data, int32_t cells, std::vector<int32_t>& starts) {
    starts.clear();
    int32_t i = 0;
    while (i < cells) {
        const int32_t length = load_be16(data[i].bytes);
        // A length of 0 would keep the loop on the same cell for ever.
        if (length < 1 || length > cells - i) return false;
        starts.push_back(i);
        i += length;
    }
    return true;
}

// Reads the definition's cells once, splits them into elements, and turns each one that is neither
// erased nor masked out into entities, moved into place straight away. `jent` is the symbol and
// supplies the erase list; `definition` supplies the geometry and becomes the he_id of the
// entities.
int dr_cat_dsymbol(int32_t model, int32_t jent, int32_t definition, int32_t layer, int32_t shown, int32_t colour,
                   const double t[6], gco_block* block, ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings) {
    const int debug = get_cat_debug_level();
    if (debug >= 25) log_debug("Debug: in dr_cat_dsymbol bpln = %d \n", plane);
    int32_t lmat = 0, ier = 0;
    cirsiz(0, &definition, &lmat, &ier);
    if (ier != 0) return ier;
    std::vector<XmatCell> xmat;
    try {
        // At least one cell is allocated, so that data() points to a real cell even for an empty
        // definition.
        xmat.assign(static_cast<size_t>(lmat > 0 ? lmat : 1), XmatCell{});
    } catch (const std::bad_alloc&) {
        log_debug("no malloc of xmat\n");
        return -1;
    }
    int32_t n = lmat;
    dr_cat_data(0, &definition, &n, xmat.data(), &ier);
    if (ier != 0) return ier;
    // The returned count is used only if it lies in 1..lmat; otherwise the size from cirsiz
    // applies, so the walk never leaves the buffer.
    const int32_t cells = n > 0 && n <= lmat ? n : lmat;
    char ident[KW_IDENT_TEXT_SIZE] = {};
    int32_t ident_length = 0, st = 0;
    get_entity_ident(0, &definition, &ident_length, ident, &st);
    // An empty identifier switches off the DSYM attribute further down; the symbol is still drawn.
    if (st != 0) ident[0] = '\0';
    std::vector<int32_t> erase;
    int32_t result = 0;
    read_symbol_erase_list(model, jent, erase, &result);
    double values[12];
    if (!draw_placement_values(t, values)) {
        log_error("Error: draw symbol catia id %d has a placement that is not a number or has no scale - skipped\n",
                  jent);
        return -1;
    }
    if (debug >= 25) {
        log_debug("Debug: in dr_dsymbol_cat tra=%f, %f, %f, %f, %f, %f\n", t[0], t[1], t[2], t[3], t[4], t[5]);
    }
    std::vector<int32_t> starts;
    // A bad element does not drop the symbol: the read error is raised and the elements before it
    // are still drawn.
    if (!walk_symbol_elements(xmat.data(), cells, starts)) {
        log_error("Error: draw symbol catia id %d: definition %d has an element running past its data\n", jent,
                  definition);
        raise_read_error();
    }
    const int64_t count = static_cast<int64_t>(starts.size());
    // Three slots per element and one spare: 20 elements on top of 100 entities need 161.
    const int64_t need = static_cast<int64_t>(block->num_ents) + 3 * count + 1;
    if (need > block->max_ents) {
        if (need > INT32_MAX / 2) return -1;
        realloc_gco_data(block, static_cast<int32_t>(need), drawings);
        if (need > block->max_ents) return -1;
    }
    if (debug >= 25) log_debug("Debug: in dr_cat_dsymbol count = %d\n", static_cast<int32_t>(count));
    const gco_transform transform = transform_from_values(values);
    // Moves through the erase list alongside k, so the ordinals have to be in ascending order.
    // Duplicates do no harm: with {2, 2, 5}, elements 2 and 5 are left out and both entries of 2
    // are passed at k = 3.
    size_t erased = 0;
    // k counts from 1 like the erase ordinals, hence k - 1 as the index. Erased elements still use
    // up a number.
    for (int64_t k = 1; k <= count; ++k) {
        const int32_t at = starts[static_cast<size_t>(k - 1)];
        while (erased < erase.size() && erase[erased] < k) ++erased;
        if (erased < erase.size() && erase[erased] == k) continue;
        // The header cell holds the length in bytes 0 and 1, the type in byte 2, the subtype in
        // byte 3 and the colour in byte 5.
        const unsigned char* h = xmat[static_cast<size_t>(at)].bytes;
        const int32_t length = load_be16(h);
        const int32_t type = static_cast<int8_t>(h[2]);
        const int32_t subtype = h[3];
        int32_t lay = layer;
        const int32_t ichk = gcheck_mask_cat(type, subtype, &lay, shown);
        if (debug >= 4) {
            log_debug("ent %d i %d type %d stype %d lay %d sho %d ichk %d\n", static_cast<int32_t>(k), at, type,
                      subtype, layer, shown, ichk);
        }
        if (ichk == 0) continue;   // any selected value: curve and surface types give their bit set
        // The colour byte is stored with 127 added, so 130 means index 3; map_colour_index then
        // replaces the index in place.
        int32_t rgb = static_cast<int32_t>(h[5]) - 127;
        map_colour_index(0, &rgb);
        bool annotation = false;
        const char* name = element_kind(type, &annotation);
        if (!name) continue;
        // The element's data starts after its header cell: one of length 4 at cell 0 passes cells
        // 1 to 3.
        XmatCell* words = xmat.data() + at + 1;
        const int32_t word_count = length - 1;
        // Whatever lies between here and num_ents after the read came from this element and is
        // what the placement below moves.
        const int32_t first = block->num_ents;
        int rc = 0;
        if (!annotation) {
            gco_data* slot = &block->gco_data[first];
            rc = dr_cat_ent(model, definition, words, word_count, type, subtype, layer, KW_USAGE_STANDALONE, slot);
            if (rc == 0) {
                slot->he_id = definition;
                slot->tg_id = 0;
                if (slot->header) {
                    slot->header->realm_id = plane;
                    // Plane 0 gives 'm', a plane with a drawing among the earlier slots 'd', and
                    // other planes 'v'.
                    slot->header->realm = plane == 0 ? 'm' : find_drawing_by_bpln(block->gco_data, first, plane) ? 'd'
                                                                                                                 : 'v';
                }
                if (ident[0] != '\0') attach_text_attribute(block->gco_data, first, KW_DSYM_KEY, "DSYM", ident);
                print_entity_processed(model, definition, layer, name, first);
                set_colour_attribute(block->gco_data, first, 100, rgb);
                block->num_ents += 1;
            } else {
                // The count was not raised, so the cleared slot is free for the next element.
                free_gco_entity_slot(slot, 0);
                set_unused_slot(*slot);
            }
        } else {
            int32_t bp = plane, cier = 0;
            cicbpl(&model, &bp, &cier);
            if (cier != 0 && debug >= 4) log_debug("Debug: cicbpl bpln %d ier %d\n", plane, cier);
            rc = read_ann_gco(model, jent, type, subtype, words, word_count, layer, shown, colour, plane,
                              static_cast<int32_t>(k), gco_ids, block, drawings, -1, 1);
            // An annotation may add no entity or more than one; the last one added carries the
            // definition's number and identifier.
            if (rc == 0 && block->num_ents > first) {
                const int32_t last = block->num_ents - 1;
                block->gco_data[last].he_id = definition;
                if (ident[0] != '\0') attach_text_attribute(block->gco_data, last, KW_DSYM_KEY, "DSYM", ident);
                print_entity_processed(model, definition, layer, name, last);
            }
        }
        result = rc;
        if (rc == 0) {
            if (debug >= 20) log_debug("Debug: Before instance translation\n");
            // Slots without a header are passed over. The record is a copy with the same pointers,
            // so the entity in the slot is what gets moved.
            for (int32_t id = first; id < block->num_ents; ++id) {
                if (!block->gco_data[id].header) continue;
                gco_data record = block->gco_data[id];
                transform_entity(&record, &transform);
                if (debug >= 20) log_debug("Debug: After instance translation\n");
            }
        } else {
            // Reported against the definition, and the loop carries on with the next element.
            report_entity_error(model, definition, type);
            raise_read_error();
        }
    }
    return result;
}

int RD_dsymbol_CATIA(int32_t model, int32_t jent, int32_t layer, int32_t shown, int32_t colour, gco_block* block,
                     ReadIdMap gco_ids, int32_t plane, const DrawingList& drawings) {
    // The message is put together from several calls and ends with the plane, so other logging in
    // between would split it.
    log_info("Info: Exploding symbol ");
    int32_t definition = 0, error = 0;
    double t[6];
    read_dsymbol_transform(model, jent, &definition, t, &error);
    // The definition can be set even when an error was returned, so its name is still logged
    // before the error is handed back.
    if (definition > 0) {
        char text[KW_IDENT_TEXT_SIZE] = {};
        int32_t length = 0, st = 0;
        get_entity_ident(0, &definition, &length, text, &st);
        log_continue("%s", text);
    }
    log_continue(" on bpln %d\n", plane);
    if (get_cat_debug_level() >= 4) {
        log_debug("Debug: in RD_dsymbol_CATIA DRAW symbol %d %d \n", jent, definition);
        log_debug("Debug: dsymbol transform tra[]=%f,%f,%f,%f,%f,%f ier %d\n", t[0], t[1], t[2], t[3], t[4], t[5],
                  error);
    }
    if (error != 0) return error;
    // A symbol without a definition has nothing to draw and counts as read.
    if (definition <= 0) return 0;
    return dr_cat_dsymbol(model, jent, definition, layer, shown, colour, t, block, gco_ids, plane, drawings);
}
