// The drawing annotation pass and its dispatch (annotation_pass.h).
//
// Sections: the decimal separator; read_ann_gco (view data, dispatch,
// placement and colour); the pass over the workspace.
#include "catia4/drafts/annotation_pass.h"

#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/face_entities.h"
#include "catia4/drafts/classic_dimension_builders.h"
#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/drafts/dimension_moves.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/draft_table.h"
#include "catia4/drafts/draw_texts.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/model_damage.h"
#include "catia4/read/entity_loop.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/sketch_objects.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"

namespace {

// Walks the model and turns its drawing annotations (types 91, 98, 99, 100 and 102) into entities
// of the GCO block. read_draw_annotations_gco filters by type, id map, masks and back plane;
// read_ann_gco then runs the reader for the type, places the result, enters it in gco_ids and
// colours it. New entities go in at num_ents, so the range from the old count to the new one tells
// the later steps what was made. The mode steers placement: 1 moves into drawing space, 0 stays in
// view space, and -1 works from the caller's buffer without looking up a view.
bool debug4() { return get_cat_debug_level() == 4; }

// Frees the slots from `first` to the count and sets the count back.
void drop_slots(gco_block* block, int32_t first) {
    // Each slot is marked unused after it is freed, so no stale pointer stays behind the lowered
    // count. The count itself is the loop's bound and is set back last.
    for (int32_t id = first; id < block->num_ents; ++id) {
        free_gco_entity_slot(block->gco_data, id);
        set_unused_slot(block->gco_data[id]);
    }
    block->num_ents = first;
}

// The scale and angle of the first view on the plane (1 and 0 without one).
void view_placement(int32_t model, const gco_block* block, int32_t plane, double* scale, double* angle) {
    *scale = 1.0;
    *angle = 0.0;
    // Only views already in the block are found, so they have to be stored before the annotations
    // are read.
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (slot_entity_type(block->gco_data, id) != GCO_VIEW || !block->gco_data[id].entity) continue;
        if (static_cast<const gco_view*>(block->gco_data[id].entity)->number != plane) continue;
        ViewData v;
        int32_t error = 0;
        girvie(model, block->gco_data[id].he_id, &v, &error);
        if (error != 0) {
            log_error("Error: extracting view data for draw arrow\n");
        } else {
            *scale = v.scale;
            *angle = v.angle;
        }
        // The first matching view decides, even when its data cannot be read; the defaults 1 and 0
        // then stay.
        return;
    }
}

// Places a dimension or dimension2 made in slot id.
void place_dimension(int32_t model, gco_block* block, int32_t id, int32_t plane, int mode) {
    if (mode == 1) {
        // A failed move is logged but the entity stays in the block, and the caller carries on
        // with its id and colour.
        if (move_dim_to_draw(model, block->gco_data, id, plane) != 0) {
            log_error("Error: moving dimension to DRAW realm\n");
        }
        return;
    }
    entity_header* h = block->gco_data[id].header;
    if (h) {
        h->realm = 'v';
        h->realm_id = plane;
    }
}

// Draw texts in drawing mode: on a drawing's own plane they lie in drawing
// space; on another plane their non-text entities are carried into the
// workspace by the plane's transform. False when the plane's transform
// cannot be had (the entities are then dropped).
bool place_texts(int32_t model, gco_block* block, int32_t first, int32_t plane) {
    // The search is given first, the slot where the new texts begin, as its limit.
    if (find_drawing_by_bpln(block->gco_data, first, plane)) {
        for (int32_t id = first; id < block->num_ents; ++id) {
            entity_header* h = block->gco_data[id].header;
            if (!h) continue;
            h->realm = 'd';
            h->realm_id = plane;
        }
        return true;
    }
    double values[12] = {};
    // The transform is fetched before any header is touched, so a false return leaves the entities
    // unchanged for the caller to drop.
    if (get_bpln_transform(model, plane, values) != 0) return false;
    if (debug4()) log_debug("Debug: in VIEW mode\n");
    const gco_transform transform = transform_from_values(values);
    for (int32_t id = first; id < block->num_ents; ++id) {
        entity_header* h = block->gco_data[id].header;
        if (!h) continue;
        // Text entities are not transformed here; they only get the realm and plane below, like
        // the rest.
        if (h->entity_type != GCO_TEXT) {
            // The copy holds the same entity and header pointers as the block's slot, so
            // transform_entity works on the stored objects.
            gco_data record = block->gco_data[id];
            transform_entity(&record, &transform);
        }
        h->realm = 'v';
        h->realm_id = plane;
    }
    return true;
}

// Arrows and areas: the entity data, the reader, the entity header.
int read_arrow_or_area(int32_t model, int32_t jent, int32_t type, int32_t subtype, const XmatCell* buffer,
                       int32_t cells, int32_t layer, int32_t colour, int32_t plane, double scale, double angle,
                       gco_block* block) {
    // Declared outside the block that fills it, because buffer may point into it until the reader
    // has finished.
    std::vector<XmatCell> own;
    if (!buffer) {
        int32_t lmat = cells, ier = 0;
        // The caller's cell count is used when it lies between 1 and 16777216; otherwise the size
        // is asked for. An answer outside that range ends the read before anything is allocated.
        if (lmat <= 0 || lmat > (1 << 24)) {
            int32_t size = 0;
            cirsiz(0, &jent, &size, &ier);
            lmat = size;
        }
        if (lmat <= 0 || lmat > (1 << 24)) return -1;
        try {
            own.resize(static_cast<size_t>(lmat));
        } catch (const std::bad_alloc&) {
            return -1;
        }
        dr_cat_data(0, &jent, &lmat, own.data(), &ier);
        if (ier != 0) return -1;
        // The length that comes back is kept only if it is no less than the caller's count and
        // fits the buffer. With 50 cells asked for and 40 returned, the full 50 are passed on.
        if (lmat < cells || lmat > static_cast<int32_t>(own.size())) lmat = static_cast<int32_t>(own.size());
        buffer = own.data();
        cells = lmat;
    }
    // This is the first free slot. num_ents is raised only at the very end, so a failure on the
    // way leaves the count as it was.
    gco_data& slot = block->gco_data[block->num_ents];
    int r = 0;
    if (type == 100) {
        dimension2* arrow = nullptr;
        r = read_draw_arrow(model, subtype, plane, scale, angle, buffer, cells, colour, &arrow);
        if (r == -1) log_warn("Warning: unknown draw arrow type %d\n", subtype);
        if (r != 0) {
            // The reader may fail after it has made the object, so the arrow is released here
            // before it reaches the slot.
            if (arrow) free_dimension2(&arrow);
            return r;
        }
        slot.entity = arrow;
    } else {
        gco_xhatch* area = nullptr;
        r = read_draw_area(model, subtype, plane, scale, angle, buffer, cells, colour, &area);
        if (r != 0) return r;
        slot.entity = area;
    }
    slot.header = create_entity_header(600, type == 100 ? GCO_DIMENSION2 : GCO_XHATCH, layer, 'v', 'y', 'y', 'n');
    if (!slot.header) {
        // The entity already sits in the slot at this point, so the slot is freed as a whole and
        // then marked unused.
        free_gco_entity_slot(block->gco_data, block->num_ents);
        set_unused_slot(slot);
        return -2;
    }
    slot.header->realm_id = plane;
    slot.he_id = jent;
    block->num_ents += 1;
    return 0;
}

}  // namespace

// ---- The decimal separator ----

int read_decimal_separator(int32_t, int32_t* code, int32_t* status) {
    // The status is input as well as output: a caller that passes an earlier error gets it back
    // and nothing is read. The caller must therefore set it to 0 first.
    if (*status != 0) return *status;
    std::vector<unsigned char> data;
    int32_t s = 0;
    // Byte 42 is the one needed, so the record must have at least 43 bytes. A stored 0 gives code
    // 1 and a stored 1 gives code 2; on failure the code is left untouched.
    if (!read_misc1_sub_record(1, 2, 1, data, &s) || data.size() <= 42) {
        *status = -11;
        return *status;
    }
    *code = 1 + data[42];
    return *status;
}

// ---- Dispatch ----

int read_ann_gco(int32_t model, int32_t jent, int32_t type, int32_t subtype, const XmatCell* buffer, int32_t cells,
                 int32_t layer, int32_t, int32_t colour, int32_t plane, int32_t, ReadIdMap gco_ids, gco_block* block,
                 const DrawingList& drawings, int mode, int quiet) {
    if (!block) return -1;
    // Other types are no error: they return 0 with nothing made.
    if (type != 91 && type != 98 && type != 99 && type != 100 && type != 102) return 0;
    // Every reader makes at most one entity: room for it first.
    if (!item_slot_headroom(block, drawings) || block->num_ents >= block->max_ents) {
        log_error("Error: no room in the GCO block for annotation catia id %d\n", jent);
        return -1;
    }
    double scale = 1.0, angle = 0.0;
    // With mode -1 no view is consulted, and scale 1 and angle 0 hold.
    if (mode != -1) view_placement(model, block, plane, &scale, &angle);
    // The size is given in bytes at 8 per cell, so 100 cells make 800. The context refers to this
    // one entity and is cleared again on the failure exit after the readers and at the normal end.
    if (mode == -1 && buffer) {
        set_dra_context(type, jent, cells, reinterpret_cast<const unsigned char*>(buffer),
                        static_cast<int64_t>(cells) * 8);
    }
    const int32_t start = block->num_ents;
    // The dimension and text readers advance next, and it is copied to num_ents after each call.
    // read_arrow_or_area raises num_ents itself.
    int32_t next = start;
    int r = 0;
    const char* name = "";
    switch (type) {
        case 91:
            name = "dimension";
            if (debug4()) log_debug("\nDebug: draw dim catia id %d, start gco %d, view back plane %d\n", jent, start, plane);
            r = read_cat_dimension(model, jent, layer, 'n', plane, colour, &next, block);
            block->num_ents = next;
            break;
        case 98:
            name = "dimension2";
            if (debug4()) log_debug("\nDebug: draw dim catia id %d, start gco %d, view back plane %d\n", jent, start, plane);
            r = dr_cat_dim_v4(model, jent, subtype, layer, 'n', plane, colour, &next, block);
            block->num_ents = next;
            break;
        case 99:
            name = "draw text";
            if (debug4()) log_debug("\nDebug: draw text catia id %d, start gco %d, view back plane %d\n", jent, start, plane);
            r = read_draw_text(model, jent, layer, 'n', angle, scale, colour, &next, block, plane);
            block->num_ents = next;
            if (r != 0 && debug4()) log_debug("Debug: in read_ann_gco text read error %d\n", r);
            break;
        case 100:
        case 102:
            name = type == 100 ? "draw arrow" : "draw area";
            if (debug4() && type == 100) {
                log_debug("\nDebug: draw arrow catia id %d, gco %d, view back plane %d\n", jent, start, plane);
            }
            // Outside mode -1 the buffer is withheld, which makes read_arrow_or_area fetch the
            // data itself, with cells as the expected size.
            r = read_arrow_or_area(model, jent, type, subtype, mode == -1 ? buffer : nullptr, cells, layer, colour,
                                   plane, scale, angle, block);
            break;
        default: break;
    }
    // A reader that returns 0 without adding an entity also counts as failed, and the caller gets
    // -1.
    if (r != 0 || block->num_ents <= start) {
        report_entity_error(model, jent, type);
        raise_read_error();
        if (mode == -1) clear_dra_context();
        return r != 0 ? r : -1;
    }
    const int32_t last = block->num_ents - 1;
    // Texts may fill several slots. If start is 20 and the count is now 23, slots 20 to 22 are
    // coloured and the text is known by id 20; the other types use only the last slot.
    int32_t first_coloured = last;
    if (type == 91 || type == 98) {
        place_dimension(model, block, last, plane, mode);
    } else if (type == 99) {
        first_coloured = start;
        if (mode == 1 && !place_texts(model, block, start, plane)) {
            report_entity_error(model, jent, type);
            raise_read_error();
            // This happens before gco_ids is written, so the map never names a dropped slot.
            drop_slots(block, start);
            if (mode == -1) clear_dra_context();
            return -1;
        }
    } else if (type == 100 && mode == 1) {
        // Arrows are dimension2 entities: they move like dimensions. Areas
        // (cross-hatches) stay in view space on their plane.
        if (move_dim_to_draw(model, block->gco_data, last, plane) != 0) {
            log_error("Error: moving dimension to DRAW realm\n");
        }
    }
    // A non-negative entry also marks the entity as done: the pass skips any entity that has one.
    if (static_cast<bool>(gco_ids) && jent > 0) gco_ids[jent] = type == 99 ? start : last;
    if (!quiet) print_entity_processed(model, jent, layer, name, type == 99 ? start : last);
    for (int32_t id = first_coloured; id <= last; ++id) set_colour_attribute(block->gco_data, id, 100, colour);
    if (get_cat_debug_level() == 2) {
        if (type == 102) {
            print_xhatch(static_cast<const gco_xhatch*>(block->gco_data[last].entity));
        } else {
            print_dimension2(static_cast<const dimension2*>(block->gco_data[last].entity));
        }
    }
    if (mode == -1) clear_dra_context();
    return 0;
}

// ---- The pass ----

int read_draw_annotations_gco(int32_t model, int32_t allocated, ReadIdMap gco_ids, gco_block* block,
                              const DrawingList& drawings) {
    int32_t status = 0;
    // Read before the first entity. If it fails, dim_decimal_separator_code keeps its earlier
    // value and the pass goes on.
    read_decimal_separator(model, &dim_decimal_separator_code, &status);
    const int mode = run_options.dim_view_realm ? 0 : 1;
    int32_t jent = 0;
    const int64_t limit = allocated > 0 ? allocated : 0;
    // The walk ends when jent turns negative, and after allocated steps at the latest, so a chain
    // of entities that loops back cannot run forever. Entities that are skipped use up a step too.
    for (int64_t step = 0; step < limit && jent >= 0; ++step) {
        EntityRecord e;
        note_model_walk_step();
        int r = next_entity(model, &jent, &e);
        int32_t plane = 0;
        bool plane_known = false;
        if (r == KW_XMAT_OTHER_VIEW && jent > 0) {
            // A drawing entity of another view: its plane becomes the current
            // view, and then its index data can be had.
            entity_bpln(model, jent, e.type, e.subtype, &plane);
            plane_known = true;
            int32_t from_mode = 0;
            r = entity_info(&model, &jent, &e.type, &e.subtype, &e.lmat, &e.layer, &e.shown, &e.colour, &from_mode);
        }
        if (r != 0) {
            log_error("Error: next entity error %d\n", r);
            // Error 14 is logged and the walk moves on; any other error ends the pass with -1.
            if (r != 14) {
                raise_read_error();
                return -1;
            }
            continue;
        }
        if (jent <= 0) continue;
        if (e.type != 91 && e.type != 98 && e.type != 99 && e.type != 100 && e.type != 102) continue;
        // The mask checks take addresses, so they get copies. read_ann_gco is later given e.layer,
        // the layer as it was read, and the walk's own jent is not exposed.
        int32_t layer = e.layer;
        int32_t m = model, j = jent;
        // Without an id map every entity counts as free; with one, a negative entry means not
        // converted yet.
        const bool free_entity = !static_cast<bool>(gco_ids) || gco_ids[jent] < 0;
        if (!free_entity || gcheck_mask_cat(e.type, e.subtype, &layer, e.shown) <= 0 || check_set_mask(&m, &j) == 0) {
            if (debug4()) log_debug("Debug: entity masked out or already processed\n");
            continue;
        }
        int32_t found = 0;
        // For an entity of another view the plane was found above and is not asked for again.
        if (!plane_known) {
            found = entity_bpln(model, jent, e.type, e.subtype, &plane);
        } else {
            found = 0;
        }
        if (found == 0 && is_required_bpln(plane, block->gco_data, block->num_ents)) {
            const int32_t rgb = entity_rgb(e.colour);
            // The result is not tested, so one annotation that fails does not stop the pass;
            // read_ann_gco logs or reports it itself. The null buffer fits the mode, which is 0 or
            // 1 here.
            read_ann_gco(model, jent, e.type, e.subtype, nullptr, e.lmat, e.layer, e.shown, rgb, plane, allocated,
                         gco_ids, block, drawings, mode, 0);
        } else if (found == KW_DIM_UNKNOWN) {
            log_error("Error: unrecognised dimension type\n");
        } else if (found == KW_DIM_UNSUPPORTED) {
            log_error("Error: unsupported dimension type\n");
        } else if (found != 0) {
            log_error("Error: accessing entity back-plane\n");
        } else if (debug4()) {
            log_error("Debug: not on required background plane\n");
        }
    }
    return 0;
}
