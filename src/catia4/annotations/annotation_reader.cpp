// The V4 annotation reader (see annotation_reader.h).
//
// Sections: type and counts; chains; types of the dimension2; the driver.
#include "catia4/annotations/annotation_reader.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "catia4/annotations/annotation_geometry_counts.h"
#include "catia4/annotations/annotation_graphics.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_lines.h"
#include "catia4/annotations/annotation_parents.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotation_texts.h"
#include "catia4/annotations/annotation_value_settings.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/elements/colours.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"

namespace {

// Status the entity queries below give when a record, type or chain link cannot be read. Callers
// test it against zero only, and the driver turns it into its own -1.
constexpr int32_t kFailed = 1994;

// The level must be exactly 10: a higher debug level leaves these messages out as well.
bool debug10() { return get_cat_debug_level() == 10; }

}  // namespace

// ---- Type and counts ----

void gyratp(int32_t, int32_t entity, int32_t* entity_type, int32_t* entity_subtype, int32_t* one,
            int32_t* annotation_type, int32_t* annotation_sub_type, int32_t* line_option, int32_t* symbol_option,
            int32_t* status) {
    *one = 1;
    *line_option = 1;
    *symbol_option = 1;
    *status = 0;
    // The lookup goes from the entity number to its data offset and from there to its Index
    // record. A step that fails passes a negative value on, which ends as type 0 and so in the
    // failing branch.
    const int32_t d = entity_data_offset(entity);
    const int32_t a = d >= 0 ? data_pointer_at(d) : -1;
    const int32_t type = a >= 0 ? get_entity_type_at(a) : 0;
    if (type == 98) {
        *entity_type = 98;
        *entity_subtype = get_entity_subtype_at(a);
    } else if (type == 95 || type == -123) {
        *entity_type = 0;
        *entity_subtype = 0;
    } else {
        *status = kFailed;
        // The annotation type and sub-type are not written on this path, so a caller must set its
        // own starting values or test the status first.
        return;
    }
    // One variable serves the three flag reads in turn. Each failed read returns before the flag
    // is tested, so a value left from the read before is never used.
    int32_t flag = 0;
    if (annot_chain_flag(d, &flag) != 0) {
        *status = kFailed;
        return;
    }
    // Not final: a single extension line found further down replaces this 3 with 2.
    if (flag) *line_option = 3;
    int32_t t = 0, s = 0;
    if (get_annotation_type(d, &t, &s) != 0) {
        *status = kFailed;
        return;
    }
    *annotation_type = t;
    *annotation_sub_type = s;
    // get_annotation_type succeeds with type 0 for a type it does not support, so such an
    // annotation gets this far with status 0 and is marked by a zero entity type.
    if (t == 0) *entity_type = 0;
    // A simple text must leave here, because the next read fails when there is no geometry
    // sub-record 163. Its symbol option stays 1 and its line option 1 or 3.
    if (t == 9) return;
    if (annot_single_extension_flag(d, &flag) != 0) {
        *status = kFailed;
        return;
    }
    if (flag) *line_option = 2;
    if (t == 4) {
        if (annot_kind4_flag(d, &flag) != 0) {
            *status = kFailed;
            return;
        }
        if (flag) *symbol_option = 2;
    }
    if (t == 6) {
        // No symbols give option 3, one gives 2, two give 1, and a count outside 0 to 2 gives 0.
        int32_t c = 0;
        if (annot_symbol_count(d, &c) != 0) {
            *status = kFailed;
            return;
        }
        *symbol_option = (c >= 0 && c <= 2) ? 3 - c : 0;
    }
}

void get_annotation_counts(int32_t, int32_t entity, AnnotationCounts* c, int32_t* status) {
    *c = AnnotationCounts();
    *status = 0;
    const int32_t d = entity_data_offset(entity);
    int32_t type = 0, sub = 0;
    // The offset is tested first, so no sub-record is read at a negative address.
    if (d < 0 || get_annotation_type(d, &type, &sub) != 0) {
        *status = kFailed;
        return;
    }
    // Note kinds have their own text count. Frames, masks and geometry are not asked for and keep
    // the 0 of the reset above.
    if (type == 9 || type == 15) {
        if (annot_note_text_count(d, &c->texts) != 0) *status = kFailed;
        // Only the text with leader goes on to its leader lines and symbols; a simple text ends
        // with the text count.
        if (type == 15 && (annot_extension_line_count(d, &c->extensions) != 0 || annot_line_info(d, &c->lines) != 0 ||
                           annot_symbol_count(d, &c->symbols) != 0)) {
            *status = kFailed;
        }
        return;
    }
    // The first count that fails stops the chain of reads and leaves the later ones at 0, so the
    // counts mean nothing unless the status is 0.
    if (annot_text_count(d, &c->texts) != 0 || annot_extension_line_count(d, &c->extensions) != 0 ||
        annot_line_info(d, &c->lines) != 0 || annot_symbol_count(d, &c->symbols) != 0 ||
        annot_frame_count(d, &c->frames) != 0 || annot_mask_count(d, &c->masks) != 0) {
        *status = kFailed;
        return;
    }
    // The geometric components are rebuilt from the laid-out text: when the
    // text cannot be laid out there are none to draw, and the annotation
    // keeps its lines and symbols.
    const int geometry = annot_geometry_count(d, &c->geometry);
    if (geometry != 0) {
        // Replaces whatever the failed call left in the field. The status stays 0, so the graphics
        // reader is simply asked for no components.
        c->geometry = 0;
        if (debug10()) log_debug("Debug: geometric components not counted - %d\n", geometry);
    }
}

// ---- Chains ----

void next_chained_annotation(int32_t, int32_t head, int32_t previous, int32_t* next, int32_t* done, int32_t* status) {
    *next = -1;
    *done = 0;
    *status = 0;
    // The driver passes 0 on its first call, which makes the head's own link the first one
    // followed.
    const int32_t from = previous != 0 ? previous : head;
    const int32_t d = entity_data_offset(from);
    const int32_t a = d >= 0 ? data_pointer_at(d) : -1;
    const int32_t b = a >= 0 ? find_nth_member_of_type(a, 122, 2) : -1;
    const int32_t data = b >= 0 ? get_index_data_pointer(b) : -1;
    // *done stays 0 here although *next is 0, so the caller must test the status before the other
    // two outputs.
    if (data < 0 || a < 0 || b < 0) {
        *status = kFailed;
        *next = 0;
        return;
    }
    // Data offsets are (entity number - 1) times 8, so offset 40 gives 40 / 8 + 1 = entity 6.
    const int32_t entity = data / 8 + 1;
    // Reaching the head closes the ring. A head linked straight to itself ends on the first call,
    // without any member.
    if (entity == head) {
        *next = 0;
        *done = 1;
        return;
    }
    *next = entity;
}

// ---- Types of the dimension2 ----

void annotation_dimension_type(int32_t type, int32_t s, dimension2* dim, const char** type_name,
                               const char** sub_type_name) {
    *type_name = "";
    *sub_type_name = "";
    // Shared by radius and diameter, indexed by sub-type minus 1. Its order must match both code
    // tables below.
    static const char* const round_names[6] = {"linear extension line on circle", "circular extension line on circle",
                                               "on a circle seen edge on", "on a cylinder", "on a curve", "on a cone"};
    switch (type) {
        case 1:
            dim->dim_type = 0;
            dim->sub_type = 5;
            *type_name = "distance";
            break;
        case 2:
            // Sub-type 1 is the linear form; every other value is treated as curvilinear.
            dim->dim_type = s == 1 ? 0 : 3;
            dim->sub_type = 4;
            *type_name = "length";
            *sub_type_name = s == 1 ? "linear dimension line" : "curvilinear dimension line";
            break;
        case 3:
            // The sub_type of an angular dimension is left as create_dimension2 set it.
            dim->dim_type = 2;
            *type_name = "angular";
            *sub_type_name = s == 1 ? "to a line" : "to a circle";
            break;
        case 4: {
            // Sub-types 3 and 5 share code 14, so only the logged name tells them apart.
            static const int32_t codes[5] = {13, 11, 14, 12, 14};
            dim->dim_type = 1;
            *type_name = "radius";
            // Sub-type 6, the cone, has a name in the shared table but no radius code, so it ends
            // as undefined with -1.
            if (s >= 1 && s <= 5) {
                dim->sub_type = codes[s - 1];
                *sub_type_name = round_names[s - 1];
            } else {
                dim->sub_type = -1;
                *sub_type_name = "undefined";
            }
            break;
        }
        case 5: {
            // Same order as the radius table with other codes: sub-type 4, on a cylinder, is 6
            // here and 12 there. Sub-types 3 and 5 again share one code, 9.
            static const int32_t codes[6] = {7, 5, 9, 6, 9, 8};
            dim->dim_type = 1;
            *type_name = "diameter";
            if (s >= 1 && s <= 6) {
                dim->sub_type = codes[s - 1];
                *sub_type_name = round_names[s - 1];
            } else {
                dim->sub_type = -1;
                *sub_type_name = "undefined";
            }
            break;
        }
        case 6:
            dim->dim_type = 6;
            *type_name = "chamfer";
            break;
        case 9:
            dim->dim_type = 9;
            *type_name = "simple text";
            break;
        case 15:
            // Same dim_type as a simple text. The driver therefore reads the annotation type again
            // and hands it to the lines reader.
            dim->dim_type = 9;
            *type_name = "text with leader";
            break;
        // Type 0, given for unsupported annotations, lands here: dim_type and sub_type stay as
        // created and both names stay empty.
        default: break;
    }
}

namespace {

// The chamfer's sub_type from its measure type; 0 when it cannot be read.
void chamfer_sub_type(int32_t model, int32_t entity, dimension2* dim) {
    int32_t success = 0, status = 0;
    std::vector<unsigned char> b =
        util_dim_yrepn(model, entity, "SMECHA  ", 4, 1, "chamfer measure type", &success, &status);
    if (status != 0 || b.size() < 4) {
        dim->sub_type = 0;
        return;
    }
    int32_t v = 0;
    // The bytes are copied as they stand, without a swap, and memcpy needs no alignment of the
    // buffer.
    std::memcpy(&v, b.data(), 4);
    static const char* const names[4] = {"C1 distance", "2x4 distance / distance", "2x45 distance / angle",
                                         "45x2 angle / distance"};
    // Measure types 1 to 4 become 0 to 3, so 2x45 (3) is stored as 2. Any other value leaves
    // sub_type as it was created.
    if (v >= 1 && v <= 4) {
        dim->sub_type = v - 1;
        if (debug10()) log_debug("Debug: chamfer %s\n", names[v - 1]);
    }
}

void log_counts(const AnnotationCounts& c) {
    log_debug("Debug: number of associated texts %d\n", c.texts);
    log_debug("Debug: number of extension or leader lines components %d\n", c.extensions);
    log_debug("Debug: number of dimension line components %d\n", c.lines);
    log_debug("Debug: number of symbols %d\n", c.symbols);
    log_debug("Debug: number of frames %d\n", c.frames);
    log_debug("Debug: number of geometric components %d\n", c.geometry);
    log_debug("Debug: number of masks %d\n", c.masks);
}

}  // namespace

// ---- The driver ----

int dr_cat_dim_v4(int32_t model, int32_t jent, int32_t subtype, int32_t layer, char usage, int32_t plane,
                  int32_t colour, int32_t* next, gco_block* block) {
    // Everything is refused before the first allocation, so this return has nothing to free. *next
    // must already be a valid slot index.
    if (!block || !next || *next < 0 || *next >= block->max_ents || !block->gco_data) return -1;
    const int32_t slot = *next;
    // 1: the annotation's colour.
    int32_t rgb = get_visualisation_colour(model, jent, 98);
    // A colour of 0 counts as none found, and the caller's colour is used as given. Only a colour
    // found for the entity goes through the index mapping.
    if (rgb == 0) rgb = colour;
    else map_colour_index(model, &rgb);
    const bool chained = subtype == 3;
    const bool with_appearance = subtype == 2 || subtype == 3;
    dimension2* dim = nullptr;
    const char* type_name = "";
    const char* sub_type_name = "";
    int32_t visited = 0;        // the entity of the current visit; 0 back at the head
    int32_t last = jent;
    // A ring that never returns to its head is cut after as many visits as
    // the model has Index records.
    int32_t bound = 0;
    get_index_length(&bound);
    int64_t visits = 0;
    std::set<int32_t> seen;
    for (;;) {
        int32_t entity = jent;
        if (chained) {
            int32_t done = 0, status = 0;
            next_chained_annotation(model, jent, visited, &entity, &done, &status);
            if (status != 0) {
                if (debug10()) log_debug("Debug: dr_cat_dim_v4 error %i walking the annotation chain\n", status);
                // A broken link discards the members already read, whereas a ring that repeats,
                // below, keeps them.
                free_dimension2(&dim);
                return -1;
            }
            if (done) {
                last = 0;
                break;
            }
            // The set catches the first repeat. With head to A, A to B and B back to A, the third
            // visit finds A again and the warning reports 2 members.
            if (seen.count(entity) || visits > static_cast<int64_t>(bound)) {
                // Mended as if the ring had closed here: the members read so far make the annotation.
                log_warn("Warning: annotation chain catia id %d does not return to its head: read %d members\n", jent,
                         static_cast<int>(visits));
                last = 0;
                break;
            }
            seen.insert(entity);
            ++visits;
            visited = entity;
        }
        if (entity > 0 && !dim) {
            // 3, 4: type the one dimension2 from the first entity read.
            int32_t etype = 0, esub = 0, one = 0, atype = 0, asub = 0, lopt = 0, sopt = 0, status = 0;
            // Of these outputs only the type, the sub-type and the status are used further on.
            gyratp(model, entity, &etype, &esub, &one, &atype, &asub, &lopt, &sopt, &status);
            if (status != 0) {
                if (debug10()) log_debug("Debug: dr_cat_dim_v4 error %i from gyratp\n", status);
                // No dimension2 exists yet at this point, so nothing is freed.
                return -1;
            }
            dim = create_dimension2(with_appearance ? -2 : -1);
            if (!dim) return -1;
            dim->ntext = 0;
            dim->picture_number = plane;
            annotation_dimension_type(atype, asub, dim, &type_name, &sub_type_name);
            // Comes after the general typing, which leaves the sub_type of a chamfer open.
            if (atype == 6) chamfer_sub_type(model, entity, dim);
            if (debug10()) {
                log_debug("Debug: dimension type is %s\n", type_name);
                log_debug("             sub-type is %s\n", sub_type_name);
            }
        }
        if (entity > 0 && dim) {
            // 5: the counts and the readers of this entity.
            AnnotationCounts c;
            int32_t status = 0;
            get_annotation_counts(model, entity, &c, &status);
            if (status != 0) {
                log_error("Error: for annotation type %s %s\n", type_name, sub_type_name);
                // One entity whose counts fail drops the whole annotation, including what earlier
                // chain members added.
                free_dimension2(&dim);
                return -1;
            }
            if (debug10()) log_counts(c);
            if (with_appearance) dr_cat_dim_values_v4(model, entity, dim);
            dr_cat_dim_texts_v4(model, entity, c.texts, c.frames, dim, block->gco_data, rgb);
            int32_t atype = 0, asub = 0;
            const int32_t d = entity_data_offset(entity);
            // Read again for each entity, since a later chain member may differ from the first one
            // that typed the dimension2. A failed read writes nothing, hence the explicit 0.
            if (d < 0 || get_annotation_type(d, &atype, &asub) != 0) atype = 0;
            dr_cat_dim_lines_v4(model, entity, c.lines, c.extensions, c.symbols, c.masks, dim, rgb, atype);
            dr_cat_dim_symbols_v4(model, entity, 0, c.symbols, 0, -1, dim, rgb);
            dr_cat_dim_graphics_v4(model, entity, c.geometry, dim, rgb);
            // The status is dropped on purpose of the flow: a non-zero answer only means no
            // parents, and the annotation is kept without them.
            if (with_appearance) dr_cat_dim_par(model, entity, plane, slot, block->gco_data, dim);
            last = entity;
        }
        if (!chained) break;
    }
    // 6: keep only an annotation that shows something.
    if (!dim) return -1;
    if (dim->ntext <= 0 && dim->ngraphics <= 0 && dim->nsymbols <= 0) {
        free_dimension2(&dim);
        return -1;
    }
    // 7, 8: header and slot.
    const char realm = find_drawing_by_bpln(block->gco_data, slot, plane) ? 'd' : 'v';
    // The realm letter is 'd' when a drawing is found for the plane and 'v' otherwise; realm_id
    // holds the plane in both cases.
    entity_header* h = create_entity_header(600, GCO_DIMENSION2, layer, realm, 'y', 'y', usage);
    if (!h) {
        free_dimension2(&dim);
        return -1;
    }
    h->realm_id = plane;
    gco_data& s = block->gco_data[slot];
    // The entity number for a single annotation, but 0 for a chain, since both ways out of the
    // ring set last to 0.
    s.he_id = last;
    s.header = h;
    // From here the slot holds the dimension2 and its header, and no later path frees them. *next
    // moves on only once the slot is filled.
    s.entity = dim;
    *next = slot + 1;
    if (debug10()) print_dimension2(dim);
    return 0;
}
