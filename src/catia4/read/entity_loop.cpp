// Main entity loop of a model read (see entity_loop.h).
//
// Sections: the entity walk and the READ line; slot helpers; dispatch of the
// walk; the whole-model passes and the walk (read_cat_gco).
#include "catia4/read/entity_loop.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/csg_reader.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/draw_grids.h"
#include "catia4/elements/axis_systems.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/composite_curves.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/nurbs_elements.h"
#include "catia4/elements/pipes.h"
#include "catia4/elements/space_texts.h"
#include "catia4/elements/sweep_entities.h"
#include "catia4/model/block_store.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/model_reader.h"
#include "catia4/read/project_attributes.h"
#include "catia4/read/read_context.h"
#include "catia4/read/workspace_dittos.h"
#include "repair/partial_degeneracy.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"

// ---- The entity walk and the READ line ----

void log_entity_not_converted(int32_t jent, int32_t type) {
    // Writes the warning only; the callers in this file raise the read error themselves.
    log_warn("Warning: catia id %d of type %d is of a kind that is not converted - it is not read\n", jent, type);
}

namespace {

// Statuses of entity_info that say the entity's own data is missing or
// damaged, as opposed to a drawing of another view or a failed walk.
bool is_entity_data_fault(int status) {
    // KW_XMAT_TYPE_NOT_HANDLED is left out because next_entity tests it beside this function.
    // KW_XMAT_OTHER_VIEW is left out so that it reaches read_cat_gco, which finds the entity's
    // background plane and asks for its data again.
    return status == KW_XMAT_LIMIT || status == KW_XMAT_NOT_FOUND || status == KW_XMAT_NO_DATA ||
           status == KW_XMAT_BAD_CONTINUATION;
}

// Reports an entity the walks pass over, once per loaded model however many
// passes walk it, and raises the read error. An entity of a type whose data
// the extraction does not handle is sound but not converted; any other
// status is damage of the entity's data.
void report_skipped_entity(int32_t jent, int32_t type, int status) {
    // Both statics outlive the call, so separate passes over one model share the list of entities
    // already reported.
    static std::vector<int32_t> reported;
    static uint64_t generation = 0;
    // Entity numbers start again with another model. Without this reset, entity 12 of a second
    // model would stay silent because entity 12 of the first had been reported.
    if (generation != model_generation()) {
        reported.clear();
        generation = model_generation();
    }
    // Raised before the duplicate test, so a pass that meets a known bad entity still marks the
    // read as faulty although no message is repeated.
    raise_read_error();
    if (std::find(reported.begin(), reported.end(), jent) != reported.end()) return;
    reported.push_back(jent);
    if (status == KW_XMAT_TYPE_NOT_HANDLED) {
        log_entity_not_converted(jent, type);
        return;
    }
    // Entity numbers start at 1 and count in steps of 8: entity 1 gives offset 0, entity 5 gives
    // 32. The number is widened to 64 bits first, so the product of a large number cannot
    // overflow.
    report_model_damage(KW_DATA_BLOCK, (static_cast<int64_t>(jent) - 1) * 8,
                        "entity %d has no readable data (status %d) - it is not read", jent, status);
}

}  // namespace

// Steps the walk from *jent to the next entity and fills *record. read_cat_gco starts it with
// *jent at 0 and hands the same variable back each time. The end is told by *jent = -1 with status
// 0, so a caller has to look at both. A non-zero status can come from the search itself or from
// entity_info; in the second case *jent already names the entity concerned.
int next_entity(int32_t model, int32_t* jent, EntityRecord* record, EntityWalk* walk) {
    // The type list of the run, made again only when the draft switch changes.
    static int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
    static int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
    // -1 equals neither value of drafts, so the first call builds the list.
    static int list_drafts = -1;
    static int32_t list_count = 0;
    // Reduced to 0 or 1 so that a change between two positive draft levels does not rebuild the
    // list.
    const int drafts = run_options.draft > 0 ? 1 : 0;
    if (drafts != list_drafts) {
        list_count = default_entity_types(drafts, types, flags);
        list_drafts = drafts;
    }
    for (;;) {
        // The count is passed by address, so each search gets a fresh copy and the cached
        // list_count cannot be altered by it.
        int32_t count = list_count;
        int32_t next = 0, end = 0, status = 0;
        gisetl(&model, &count, types, nullptr, jent, &next, &end, &status, walk);
        if (get_cat_debug_level() >= 25) {
            log_debug("Debug: in next_entity() ntyp %d jadp %d jadf %d ier %d\n", count, *jent, next, status);
        }
        if (status != 0) {
            log_error("Error: in next entity search gisetl %d\n", status);
            return status;
        }
        // The record is left as the caller passed it: at the end of the walk only *jent has a
        // meaning.
        if (end == 1) {
            *jent = -1;
            return 0;
        }
        *record = EntityRecord();
        record->jent = next;
        int32_t from_mode = 0;
        int r = entity_info(&model, &next, &record->type, &record->subtype, &record->lmat, &record->layer,
                            &record->shown, &record->colour, &from_mode);
        *jent = next;
        // Status 1998 counts as success for type 163 with subtype 1 only; for other entities it
        // goes through the tests below like any other status.
        if (r == 1998 && record->type == 163 && record->subtype == 1) r = 0;
        if (run_options.csg_entity > 0) record->shown = 1;
        // An entity whose own data cannot be found or sized is passed over
        // with a read error: the walk itself is sound, and stopping it would
        // lose every entity after this one.
        if (!is_entity_data_fault(r) && r != KW_XMAT_TYPE_NOT_HANDLED) return r;
        // The loop goes round with *jent already moved to the entity passed over, so the next
        // search starts behind it and does not find it again.
        report_skipped_entity(next, record->type, r);
    }
}

// Writes one READ line for an entity. A negative gco_id leaves the id out of the line; callers
// pass -1 where an entity may have filled several slots and no single id describes it.
void print_entity_processed(int32_t, int32_t jent, int32_t layer, const char* name, int32_t gco_id) {
    if (run_options.readents == 0) return;   // the READ level is off: nothing to write
    char ident[KW_IDENT_TEXT_SIZE];
    int32_t length = 0, status = 0;
    get_entity_ident(0, &jent, &length, ident, &status);
    // The text ends at its first zero byte; trailing blanks go, but never
    // within the first six characters.
    length = static_cast<int32_t>(strnlen(ident, static_cast<size_t>(length)));
    while (length > 6 && ident[length - 1] == ' ') ident[--length] = '\0';
    std::string line = name;
    line += " catia id " + std::to_string(jent);
    if (length > 0) line += std::string(" ident ") + ident;
    line += " layer " + std::to_string(layer) + " processed";
    if (gco_id >= 0) {
        // The assembled line goes in as an argument and not as the format, so a percent sign in an
        // identifier is printed as it stands.
        log_read("%s - gco id %d\n", line.c_str(), gco_id);
    } else {
        log_read("%s \n", line.c_str());
    }
}

void tag_with_identifier(gco_data* slots, int32_t id, int32_t jent) {
    if (run_options.cnode == 0) return;
    // Only the status of the query matters here, not the text, so a buffer for one character and
    // its end is enough.
    char existing[2];
    if (get_tag_attribute(slots, id, existing, sizeof existing) == 0) return;   // tagged by its reader
    char ident[KW_IDENT_TEXT_SIZE];
    int32_t length = 0, status = 0;
    get_entity_ident(0, &jent, &length, ident, &status);
    if (length > 0) set_tag_attribute(slots, id, ident);
}

int32_t entity_rgb(int32_t colour) {
    // map_colour_index changes its argument in place, so it works on a copy.
    int32_t rgb = colour;
    map_colour_index(0, &rgb);
    return rgb;
}

// Gives the name for the READ line and, through read_subtype, the subtype the reader is to be
// called with. nullptr means the generic path has no reader for the type, and read_generic_entity
// then leaves without a message. The empty name of type 165 is not nullptr, so that type is still
// read.
const char* element_reader_name(int32_t type, int32_t subtype, int32_t mask, int32_t* read_subtype) {
    *read_subtype = subtype;
    switch (type) {
        case 1: return "point";
        case 2: return "line ";
        case 3:
        case 5:
            // With the B-spline bit clear in the mask, a curve of subtype 2 is handed to the
            // reader as subtype 1. The name returned still depends on the subtype in the file, so
            // the READ line says "bspline curve" either way.
            if (subtype == 2 && (mask & MASK_BIT_BSPLINE) == 0) *read_subtype = 1;
            return subtype == 2 ? (type == 3 ? "bspline curve" : "bspline surface") : (type == 3 ? "curve" : "surface");
        case 4: return "plane";
        case 8: return "3d axis";
        case 14: return "constraint";
        case 18: return "str";
        case 20: return "arc  ";
        case 21:
        case 22:
        case 23:
        case 103: return "conic";
        case 80: return "draw point ";
        case 81: return "draw line ";
        case 82:
        case 182: return "draw circle";
        case 86:
        case 186: return "draw ellipse";
        case 87:
        case 187: return "draw parabola";
        case 88:
        case 188: return "draw hyperbola";
        case 89: return "draw curve";
        case 163: return "pipe";
        case 164: return "gpr";
        case 165: return "";
        default: return nullptr;
    }
}

namespace {

// ---- Slot helpers ----

// Frees whatever a failed reader left in a slot beyond the block's entities
// and makes it unused again.
void discard_slot(gco_data* slot) {
    // The block's count is not touched. The slot of a failed reader lies at num_ents and was never
    // counted, so the next entity uses it again.
    free_gco_entity_slot(slot, 0);
    set_unused_slot(*slot);
}

bool component_is_master() {
    // The option may be unset, so the pointer is tested before the comparison.
    return run_options.component_name && std::strcmp(run_options.component_name, "*MASTER") == 0;
}

bool is_drawing_element(int32_t type) {
    return (type >= 80 && type <= 89) || type == 182 || type == 186 || type == 187 || type == 188;
}

// ---- Dispatch of the walk ----

struct WalkState {
    int debug;   // the reader's debug level, read once per read
    int32_t model;
    ReadIdMap gco_ids;
    // The block is kept, not its slot array: the array may move when the block grows, so gco_data
    // has to be fetched again after any call that can add slots.
    gco_block* block;
    DrawingList* drawings;
    // The entity masks as they were before read_cat_gco cleared entmask for a component or
    // structure read. Ditto contents are selected with these.
    const int32_t* saved_masks;
    std::vector<XmatCell>* xmat;
};

void failed(const WalkState& w, const EntityRecord& e) {
    report_entity_error(w.model, e.jent, e.type);
    raise_read_error();
}

// Dittos, draw dittos and draw symbols: their contents go into new slots.
void read_structure_entity(WalkState& w, const EntityRecord& e, int32_t plane) {
    // With component mode 1 and the name *MASTER, dittos are left out altogether and without an
    // error.
    if (e.type == 28 && run_options.component == 1 && component_is_master()) return;
    const char* name = e.type == 28 ? "ditto" : e.type == 90 ? "draw ditto" : "draw symbol";
    // Slots from first up to the new num_ents are the ones this entity made; the placing and the
    // log lines below depend on that range.
    const int32_t first = w.block->num_ents;
    // The layer mask is global. It is opened for all layers while the contents are read and put
    // back on the last line, so a return added in between would leave every layer switched on for
    // the rest of the read.
    std::vector<int32_t> layers(laymask, laymask + KW_LAYMASK_SIZE);
    for (int32_t& l : laymask) l = 1;
    int r = 0;
    if (e.type == 28) {
        const double zero[12] = {};
        r = RD_ditto_CATIA(w.model, e.jent, 0, w.saved_masks, zero, w.gco_ids, w.block, *w.drawings);
    } else if (e.type == 90) {
        r = RD_dditto_CATIA(w.model, e.jent, entity_rgb(e.colour), w.block, w.gco_ids, plane, *w.drawings);
    } else {
        r = RD_dsymbol_CATIA(w.model, e.jent, e.layer, e.shown, entity_rgb(e.colour), w.block, w.gco_ids, plane,
                             *w.drawings);
    }
    // A failure does not leave the function: slots made before it are still placed and marked, and
    // the layer mask still has to be restored.
    if (r < 0) {
        log_error("Error: in %s processing %d\n", name, r);
        raise_read_error();
    }
    // Contents of draw dittos and symbols belong to a drawing, or are
    // placed in their view by the background plane's transform (texts,
    // dimension2s and cross-hatches, and a symbol's dimensions, are
    // placed by their own readers).
    if (e.type != 28) {
        // Three cases follow. If a drawing has this plane, the contents keep their coordinates and
        // get realm 'd'. If none has it and the view's transform is found, they are transformed
        // and get realm 'v'. If the transform is not found, they stay where they are but still get
        // realm 'v'.
        const bool in_drawing = find_drawing_by_bpln(w.block->gco_data, w.block->num_ents, plane);
        double values[12] = {};
        const bool placed = !in_drawing && get_bpln_transform(w.model, plane, values) == 0;
        if (placed && w.debug >= 4) {
            log_debug("Debug: %s in VIEW bpln %d\n", name, plane);
            for (int row = 0; row < 4; ++row) {
                log_debug("Debug: transform [%f,%f,%f]\n", values[3 * row], values[3 * row + 1], values[3 * row + 2]);
            }
        }
        const gco_transform transform = transform_from_values(values);
        for (int32_t id = first; id < w.block->num_ents; ++id) {
            entity_header* h = w.block->gco_data[id].header;
            if (!h) continue;
            const int t = h->entity_type;
            if (placed && t != GCO_DIMENSION2 && t != GCO_TEXT && t != GCO_XHATCH &&
                !(e.type == 95 && t == GCO_DIMENSION)) {
                // The copy holds the same header and entity pointers as the slot, so what
                // transform_entity changes behind them shows in the slot; a change to the copy's
                // own fields would not.
                gco_data record = w.block->gco_data[id];
                transform_entity(&record, &transform);
            }
            h->realm = in_drawing ? 'd' : 'v';
            h->realm_id = plane;
        }
        if (placed && w.debug >= 20) {
            log_debug("Debug: after translation onto drawing\n");
            for (int32_t id = first; id < w.block->num_ents; ++id) print_gco_data(&w.block->gco_data[id]);
        }
    }
    // The last slot is num_ents - 1: with first 40 and a new count of 45 the line says "from 40 to
    // 44". offditto silences the lines for dittos and draw dittos, but not for draw symbols (type
    // 95).
    if (w.block->num_ents > first && (run_options.offditto == 0 || e.type == 95)) {
        print_entity_processed(w.model, e.jent, e.layer, name, -1);
        log_read(" ***%s entities from %d to %d\n", name, first, w.block->num_ents - 1);
    }
    std::copy(layers.begin(), layers.end(), laymask);
}

// Readers of types 18, 163, 164 and 165 (status 0 when read).
void read_swept_entity(WalkState& w, const EntityRecord& e, int32_t cells) {
    const XmatCell* x = w.xmat->data();
    int32_t status = 0;
    // A pipe makes several slots per segment, a sweep one per section edge
    // and one for its solid: room for them first.
    const int64_t made =
        e.type == 163 || e.type == 164 ? pipe_slots_needed(x, cells) : sweep_slots_needed(e.type, x, cells);
    // With 98 slots used and 3 to be made, need is 102, one more than the slots themselves take; a
    // block of 100 is then enlarged to 102. The sum is done in 64 bits so that it cannot wrap
    // before it is compared with INT32_MAX.
    const int64_t need = static_cast<int64_t>(w.block->num_ents) + made + 1;
    if (need > w.block->max_ents && need <= INT32_MAX) {
        realloc_gco_data(w.block, static_cast<int32_t>(need), *w.drawings);
    }
    if (e.type == 18) {
        dr_cat_str_sweep(w.model, x, cells, e.jent, e.layer, e.colour, w.block, &status);
    } else if (e.type == 163 && run_options.group_pipes == 2) {
        // Grouping applies to type 163 only; type 164 goes to dr_cat_pipe whatever the option
        // says.
        dr_cat_pipe_group(w.model, x, cells, e.jent, e.layer, e.colour, w.block, &status);
    } else if (e.type == 163 || e.type == 164) {
        dr_cat_pipe(w.model, x, cells, e.jent, e.layer, e.colour, w.block, &status);
    } else {
        dr_cat_gpr_sweep(w.model, x, cells, e.jent, e.layer, e.colour, w.block, &status);
    }
    // When the reader made several slots, the entity number leads to the last of them. A status of
    // 0 with a block that is still empty counts as a failure.
    if (status == 0 && w.block->num_ents > 0) {
        w.gco_ids[e.jent] = w.block->num_ents - 1;
    } else {
        raise_read_error();
    }
}

// The generic path: data extraction, then the element reader or the reader
// of the type.
void read_generic_entity(WalkState& w, const EntityRecord& e, int32_t plane) {
    // A local copy, because the mask check takes the layer by address and the record is constant.
    int32_t layer = e.layer;
    const int32_t mask = gcheck_mask_cat(e.type, e.subtype, &layer, e.shown);
    int32_t model = w.model, jent = e.jent;
    // The set mask is asked only when the type, layer and display masks let the entity through.
    const int ichk = mask != 0 && check_set_mask(&model, &jent) != 0 ? 1 : 0;
    if (w.debug >= 4) {
        log_debug("Debug: jent %d type %d lay %d sho %d ichk %d\n", e.jent, e.type, e.layer, e.shown, ichk);
    }
    if (ichk != 1) return;
    int32_t subtype = e.subtype;
    const char* name = element_reader_name(e.type, e.subtype, mask, &subtype);
    if (!name) return;
    if (w.debug >= 4) log_debug("Debug: before dr_cat_data , lmat %d\n", e.lmat);
    const int32_t ier = dr_cat_data_buffer(0, e.jent, e.lmat, *w.xmat);
    if (w.debug >= 4) log_debug("Debug: after dr_cat_data , ier %d\n", ier);
    if (ier == KW_XMAT_TYPE_NOT_HANDLED) {
        // A kind whose data the extraction does not give: said, not read.
        log_entity_not_converted(e.jent, e.type);
        raise_read_error();
        return;
    }
    if (ier != 0) {
        failed(w, e);
        return;
    }
    // The extraction filled lmat cells (the entity's size as the walk gave it).
    int32_t cells = e.lmat;
    // The count never exceeds the buffer: with a buffer of 4096 cells, a size of 300 stays 300,
    // while 0 or 9000 becomes 4096.
    if (cells <= 0 || cells > static_cast<int32_t>(w.xmat->size())) cells = static_cast<int32_t>(w.xmat->size());
    // These types can fill several slots and may enlarge the block, so they leave before a pointer
    // into the slot array is taken.
    if (e.type == 18 || e.type == 163 || e.type == 164 || e.type == 165) {
        read_swept_entity(w, e, cells);
        return;
    }
    gco_block* block = w.block;
    const int32_t id = block->num_ents;
    // The slot is only borrowed: it does not belong to the block's entities until num_ents is
    // raised, which happens after everything about it has succeeded. The walk has made room for it
    // with item_slot_headroom. The pointer must not be used after a call that can enlarge the
    // block.
    gco_data* slot = &block->gco_data[id];
    if (e.type == 8) {
        const int r = dr_cat_axis(w.model, e.jent, w.xmat->data(), cells, e.layer, KW_USAGE_STANDALONE, slot);
        // 0 keeps the slot and -1 discards it with an error; with any other result the slot is not
        // counted and nothing is reported.
        if (r == 0) {
            w.gco_ids[e.jent] = id;
            slot->he_id = e.jent;
            print_entity_processed(w.model, e.jent, e.layer, name, id);
            block->num_ents += 1;
        } else if (r == -1) {
            discard_slot(slot);
            failed(w, e);
        }
        return;
    }
    int r = dr_cat_ent(w.model, e.jent, w.xmat->data(), cells, e.type, subtype, e.layer, KW_USAGE_STANDALONE, slot);
    const bool drawing = is_drawing_element(e.type);
    if (r == 0 && drawing) {
        if (w.debug >= 4) log_debug("Debug: at dr_cat_ent \n");
        // Drawing elements outside a drawing are placed in their view.
        slot->header->realm = 'd';
        slot->header->realm_id = plane;
        if (!find_drawing_by_bpln(block->gco_data, block->num_ents, plane)) {
            double values[12] = {};
            // r is reused on purpose: if the transform is missing or cannot be applied, the
            // element counts as failed and its slot is discarded below. The contents of draw
            // dittos are treated differently and stay untransformed in that case.
            r = get_bpln_transform(w.model, plane, values);
            if (r == 0 && w.debug >= 4) {
                for (int row = 0; row < 4; ++row) {
                    log_debug("Debug: transform1 %f,%f,%f..\n", values[3 * row], values[3 * row + 1], values[3 * row + 2]);
                }
            }
            if (r == 0) {
                const gco_transform transform = transform_from_values(values);
                gco_data record = *slot;
                r = transform_entity(&record, &transform);
            }
            if (r == 0) slot->header->realm = 'v';
        }
    } else if (r == 0) {
        slot->header->realm_id = 0;
    }
    if (r == 0) {
        // Entered before the attributes are read and taken back to -1 if dr_vis_attr fails, so
        // that no later lookup leads to a discarded slot.
        w.gco_ids[e.jent] = id;
        slot->he_id = e.jent;
        slot->tg_id = 0;
        tag_with_identifier(block->gco_data, id, e.jent);
        const int32_t rgb = entity_rgb(e.colour);
        set_colour_attribute(block->gco_data, id, 100, rgb);
        if (w.debug >= 4) {
            print_entity_header(slot->header);
            log_debug("Debug: before dr_vis_attr\n");
        }
        if (dr_vis_attr(w.model, block->gco_data, id, id, e.jent, w.xmat->data(), cells, e.type, *w.drawings) == 0) {
            print_entity_processed(w.model, e.jent, e.layer, name, id);
            // Counted before the space text is read, because the text reader gets the block and
            // may add slots after this one.
            block->num_ents += 1;
            if (!drawing) dr_cat_space_text(w.model, e.jent, e.layer, rgb, block, e.type, *w.drawings);
            return;
        }
        w.gco_ids[e.jent] = -1;
    }
    discard_slot(slot);
    failed(w, e);
}

// Point and line grids: their nodes and lines into new slots.
void read_grid_entity(WalkState& w, const EntityRecord& e) {
    std::vector<XmatCell> data;
    const int32_t first = w.block->num_ents;
    int r = read_grid_data(e.jent, data);
    const int32_t cells = static_cast<int32_t>(data.size());
    if (r == 0) {
        r = e.type == 85 ? dr_cat_dpg(w.model, e.jent, cells, data.data(), e.layer, w.block, *w.drawings)
                         : dr_cat_dlg(w.model, e.jent, cells, data.data(), e.layer, w.block, *w.drawings);
    }
    const int32_t rgb = entity_rgb(e.colour);
    // Runs after a failure too: grid nodes or lines made before the error stay in the block with
    // their colour, and the entity is reported as failed at the end.
    for (int32_t id = first; id < w.block->num_ents; ++id) set_colour_attribute(w.block->gco_data, id, 100, rgb);
    if (w.block->num_ents > first) {
        w.gco_ids[e.jent] = w.block->num_ents - 1;
        print_entity_processed(w.model, e.jent, e.layer, e.type == 85 ? "draw point grid" : "draw line grid", -1);
    }
    if (r != 0) failed(w, e);
}

// Chooses the reader by type. The cases named here manage their own slots; types without a case go
// to read_generic_entity, which extracts the data and fills the slot at num_ents.
void dispatch(WalkState& w, const EntityRecord& e, int32_t plane) {
    gco_block* block = w.block;
    switch (e.type) {
        case 85:
        case 92: read_grid_entity(w, e); return;
        case 28:
        case 90:
        case 95: read_structure_entity(w, e, plane); return;
        case 24: {
            const int r = dr_cat_composite_curve(w.model, e.jent, e.layer, e.colour, KW_USAGE_STANDALONE, w.gco_ids,
                                                 block, *w.drawings);
            if (r == 0) {
                print_entity_processed(w.model, e.jent, e.layer, "composite curve", -1);
                dr_cat_space_text(w.model, e.jent, e.layer, entity_rgb(e.colour), block, e.type, *w.drawings);
            } else {
                failed(w, e);
            }
            return;
        }
        case 17:
        case 117: {
            if (w.debug >= 5) log_debug("Debug: in read_cat_gco SOLID type found\n");
            FaceSlots slots{block, w.drawings};
            const int r = RD_isol_CATIA(w.model, e.jent, slots, w.gco_ids, &block->num_ents);
            if (r != 0) {
                raise_read_error();
                return;
            }
            const int32_t last = block->num_ents - 1;
            if (last > 0) {
                tag_with_identifier(block->gco_data, last, e.jent);
                const int32_t rgb = entity_rgb(e.colour);
                set_colour_attribute(block->gco_data, last, 100, rgb);
                dr_cat_space_text(w.model, e.jent, e.layer, rgb, block, e.type, *w.drawings);
                // This path extracts no cells for a solid, hence the null pointer and the count of
                // 0.
                dr_vis_attr(w.model, block->gco_data, last, last, e.jent, nullptr, 0, e.type, *w.drawings);
            }
            if (w.debug >= 5) {
                log_debug("Debug: in read_cat_gco after RD_isol_CATIA()\n");
                log_debug("Debug: in read_cat_gco gco_block->num_ents %d\n", block->num_ents);
            }
            return;
        }
        case 46:
        case 47: {
            int32_t layer = e.layer;
            const int32_t ichk = gcheck_mask_cat(e.type, e.subtype, &layer, e.shown);
            if (w.debug >= 4) {
                log_debug("Debug: jent %d type %d lay %d sho %d ichk %d\n", e.jent, e.type, e.layer, e.shown, ichk);
            }
            // The walk accepts any positive mask, but these two types need the NURBS bit itself;
            // without it they are passed over silently.
            if ((ichk & MASK_BIT_NURBS) == 0) return;
            const int r = e.type == 46 ? dr_cat_nurbs_curve(w.model, e.jent, e.type, e.layer, e.colour, e.shown,
                                                            w.gco_ids, &block->num_ents, block->gco_data)
                                       : dr_cat_nurbs_surface(w.model, e.jent, e.type, e.layer, e.colour, e.shown,
                                                              w.gco_ids, &block->num_ents, block->gco_data);
            if (r != 0) {
                discard_slot(&block->gco_data[block->num_ents]);
                failed(w, e);
            } else if (w.gco_ids[e.jent] >= 0) {
                dr_cat_space_text(w.model, e.jent, e.layer, entity_rgb(e.colour), block, e.type, *w.drawings);
            }
            return;
        }
        case 98:
        case 91:
        case 102:
        case 100:
        case 99:
        case 13:
        case 35:
        // These types are passed over by the walk without a message or a read error.
        case 317: return;
        default: read_generic_entity(w, e, plane); return;
    }
}

// Appends to every CSG solid the B-rep solids of the same entity, which then
// belong to it.
void list_csg_breps(gco_block* block) {
    gco_data* slots = block->gco_data;
    for (int32_t i = 0; i < block->num_ents; ++i) {
        // An he_id of 0 or less names no entity; skipping it keeps solids without a number from
        // collecting B-reps that have none either.
        if (!slots[i].header || slots[i].header->entity_type != GCO_CSOL || slots[i].he_id <= 0) continue;
        auto* solid = static_cast<csol*>(slots[i].entity);
        if (!solid) continue;
        // An earlier list is dropped first, so a second run neither leaks it nor lists a B-rep
        // twice.
        std::free(solid->refs);
        solid->refs = nullptr;
        solid->nrefs = 0;
        std::vector<int32_t> ids;
        // For a CSG solid with he_id 57 and B-reps in slots 8 and 9 with the same he_id, refs
        // becomes {8, 9} and nrefs 2. Both kinds of slot can stand in any order, so the whole
        // block is searched for each solid.
        for (int32_t j = 0; j < block->num_ents; ++j) {
            if (slots[j].header && slots[j].header->entity_type == GCO_BREP && slots[j].he_id == slots[i].he_id) {
                ids.push_back(j);
                slots[j].header->usage = 'g';
            }
        }
        if (ids.empty()) continue;
        solid->refs = static_cast<int32_t*>(std::malloc(ids.size() * sizeof(int32_t)));
        // nrefs is still 0 here, so a failed allocation leaves an empty but consistent list.
        if (!solid->refs) continue;
        std::copy(ids.begin(), ids.end(), solid->refs);
        solid->nrefs = static_cast<int32_t>(ids.size());
    }
}

}  // namespace

// ---- read_cat_gco ----

int read_cat_gco(int32_t model, ReadIdMap gco_ids, gco_block* block, int32_t count) {
    // One work buffer serves the whole walk; each entity's data overwrites that of the one before.
    // The allocation comes before any mask is changed, so the early return has nothing to restore.
    std::vector<XmatCell> xmat;
    try {
        grow_xmat_cells(xmat, kXmatWorkCells);
    } catch (const std::bad_alloc&) {
        log_error("Error: no malloc of xmat\n");
        return -1;
    }
    reset_solid_reader_flags();
    reset_csg_reader_flags();
    int32_t saved[KW_ENTMASK_SIZE];
    // Copied before entmask can be cleared below. The CSG pass and the dittos get this copy, so
    // they still know what was asked for when the mask of the main model is empty.
    std::copy(entmask, entmask + KW_ENTMASK_SIZE, saved);
    const bool component_set = run_options.component != 0 && run_options.component_name != nullptr;
    const bool reads_drafts = run_options.draft > 0;
    const int32_t csg_entity = run_options.csg_entity;
    DrawingList drawings;
    auto restore_masks = [&] {
        if (component_set) std::copy(saved, saved + KW_ENTMASK_SIZE, entmask);
    };
    // Common exit of the whole-model passes: logs the status, raises the read error if asked, puts
    // the masks back and gives the -1 the caller returns.
    auto pass_failed = [&](const char* format, int r, bool flag) {
        log_error(format, r);
        if (flag) raise_read_error();
        restore_masks();
        return -1;
    };
    // csg_entity selects the passes. 0 reads the whole model: drafts, solids, volumes, skins,
    // faces and the walk. -1 runs the CSG pass without the others. A positive value reads the
    // volumes and skins of that one entity through the member walk.
    if (csg_entity == 0) {
        // Drafts come first because later steps depend on the drawings they make: the walk asks
        // is_required_bpln about planes, and drawing elements look for the drawing of their plane.
        if (reads_drafts) {
            const int r = read_drafts_gco(model, block->max_ents, gco_ids, block, &drawings);
            if (r != 0) return pass_failed("Error: processing drafts %d\n", r, true);
        }
        if (component_set) {
            // For a named component the masks of the main model are cleared, so the passes that
            // test entmask are skipped; dittos are still read with the saved masks. For *MASTER
            // the masks stay, and modes 2 and 3 only switch offditto.
            if (!component_is_master()) {
                std::fill(entmask, entmask + KW_ENTMASK_SIZE, 0);
            } else if (run_options.component == 2) {
                run_options.offditto = 0;
            } else if (run_options.component == 3) {
                run_options.offditto = 1;
            }
        }
        // Comes after the component choice, so a structure read overrides the offditto value set
        // there.
        if (run_options.struct_read) {
            run_options.offditto = 1;
            std::fill(entmask, entmask + KW_ENTMASK_SIZE, 0);
        }
        // The smart option moves the CSG pass ahead of the exact solids. Otherwise it runs after
        // them, further down; the two conditions exclude each other, so it never runs twice.
        if (run_options.smart) {
            const int r = read_csg_gco(model, block->max_ents, 0, saved, gco_ids, block);
            if (r != 0) return pass_failed("ERROR : processing csg solids\n", r, true);
            if (get_cat_debug_level() >= 5) log_debug("Debug: in read_cat_gco after read_csg_gco()\n");
        }
        if (get_cat_debug_level() >= 4) log_debug("Debug: entmask[MASK_BREP] %d\n", entmask[MASK_BREP]);
        if (entmask[MASK_BREP] == 1) {
            const int r = read_solide_gco(model, gco_ids, block, drawings);
            if (r != 0) return pass_failed("Error: processing exact solids\n", r, false);
            if (get_cat_debug_level() >= 5) log_debug("Debug: in read_cat_gco after read_solide_gco()\n");
        }
    }
    if ((run_options.smart == 0 && csg_entity == 0) || csg_entity == -1) {
        const int r = read_csg_gco(model, block->max_ents, 0, saved, gco_ids, block);
        if (r != 0) return pass_failed("Error: processing csg solids\n", r, true);
    }
    if (csg_entity >= 0) {
        // The member walk limits the following passes to the chosen entity. It is state outside
        // this function, so every way out, the two failures included, has to set it back to 0, 0.
        if (csg_entity > 0) set_member_walk(csg_entity, 3);
        int r = 0;
        if (entmask[MASK_BREP] == 1) {
            r = read_volumes_gco(model, gco_ids, block, drawings);
            if (r != 0) {
                set_member_walk(0, 0);
                return pass_failed("Error: processing volumes %d\n", r, true);
            }
        }
        if (entmask[MASK_SKIN] == 1) {
            r = read_skins_gco(model, gco_ids, block, drawings, 1);
            if (r != 0) {
                set_member_walk(0, 0);
                return pass_failed("Error: processing skins %d\n", r, true);
            }
        }
        if (csg_entity > 0) set_member_walk(0, 0);
        if (get_cat_debug_level() >= 5) log_debug("Debug: in read_cat_gco after read_vol_gco()\n");
    }
    // Has to follow the CSG, exact solid and volume passes, because it matches slots that are
    // already in the block.
    if (run_options.csg_brep) list_csg_breps(block);
    if (csg_entity == 0) {
        if (entmask[MASK_FACE] == 1) {
            const int r = read_fac_gco_block(model, gco_ids, block, drawings);
            if (r != 0) return pass_failed("Error: processing faces %d\n", r, true);
            if (get_cat_debug_level() >= 5) log_debug("Debug: in read_cat_gco after read_fac_gco()\n");
            log_info(" \n");
        }
        // The walk.
        WalkState w{get_cat_debug_level(), model, gco_ids, block, &drawings, saved, &xmat};
        int32_t data_length = 0;
        get_data_length(&data_length);
        int32_t jent = 0;
        // The bound is taken once: readers that make entities of their own
        // (composite members) grow the block while the walk runs, and a
        // damaged ring that keeps coming back to such an entity must not
        // raise its own bound.
        const int64_t loop_limit = std::max<int64_t>(block->max_ents, data_length) + 1;
        // Indexed directly by entity number, hence one element more than the data length; a
        // negative length still gives a vector of one.
        std::vector<bool> walked(static_cast<size_t>(std::max<int32_t>(data_length, 0)) + 1, false);
        for (int64_t loop = 0; loop < loop_limit && jent >= 0; ++loop) {
            // Room for the next slot, the block grown by a quarter as the
            // B-rep passes grow it (the slot array is kept after the read).
            if (!item_slot_headroom(block, drawings)) {
                raise_read_error();
                break;
            }
            EntityRecord e;
            note_model_walk_step();
            int r = next_entity(model, &jent, &e);
            // A file cut shorter while it is read ends the walk as damaged:
            // what follows its new end reads as zeros.
            if (model_file_cut_short()) {
                raise_read_error();
                restore_masks();
                return -1;
            }
            int32_t plane = 0;
            bool plane_known = false;
            // next_entity returns this status with jent already set, so the entity can be asked
            // for again here. plane_known spares a second entity_bpln call below.
            if (r == KW_XMAT_OTHER_VIEW && reads_drafts && jent > 0) {
                // A drawing entity of another view than the current one: its
                // background plane becomes the current view, and then its
                // size, layer and display can be had.
                entity_bpln(model, jent, e.type, e.subtype, &plane);
                plane_known = true;
                int32_t from_mode = 0;
                r = entity_info(&model, &jent, &e.type, &e.subtype, &e.lmat, &e.layer, &e.shown, &e.colour, &from_mode);
                if (run_options.csg_entity > 0) e.shown = 1;
            }
            if (r != 0) {
                log_error("Error: next entity error %d\n", r);
                // Status 14 is logged but does not stop the walk; any other status ends the whole
                // read with -1.
                if (r != 14) {
                    raise_read_error();
                    restore_masks();
                    return -1;
                }
            }
            if (w.debug >= 5) log_debug("Debug: in read_cat_gco after next_entity(),jent %d\n", jent);
            // At the end of the walk jent is -1: this line skips the rest of the round and the
            // loop condition then stops. It also keeps numbers above the data length from indexing
            // outside walked.
            if (jent <= 0 || jent > data_length) continue;
            // A walk gives each entity once; one that comes back is a ring
            // that runs round in circles.
            if (walked[static_cast<size_t>(jent)]) {
                log_error("Error: entity walk came back to catia id %d - the rest of the walk is skipped\n", jent);
                raise_read_error();
                break;
            }
            // Marked before the entity is tested for being wanted, so a ring made up of unwanted
            // entities is noticed as well.
            walked[static_cast<size_t>(jent)] = true;
            int32_t layer = e.layer;
            int32_t m = model, j = jent;
            // A slot number of 0 or more means an earlier pass or reader has already made the
            // entity, and it must not be made twice. Type 28 is excused from the entity tag mask
            // but not from the set, type, layer and display masks.
            bool wanted = gco_ids[jent] < 0 && check_set_mask(&m, &j) != 0 &&
                          (e.type == 28 || check_ent_tag_mask(&m, &j) != 0) &&
                          gcheck_mask_cat(e.type, e.subtype, &layer, e.shown) > 0;
            if (reads_drafts && wanted) {
                if (!plane_known) entity_bpln(model, jent, e.type, e.subtype, &plane);
                // An entity without a background plane (plane 0) is kept; one whose plane is not
                // required by the slots read so far is dropped without a message.
                if (plane > 0 && !is_required_bpln(plane, block->gco_data, block->num_ents)) wanted = false;
            }
            if (w.debug >= 4) log_debug("Debug: in read_cat_gco_block jent %d wanted %d\n", jent, wanted);
            if (wanted) dispatch(w, e, plane);
        }
        if (reads_drafts) {
            // Runs after the walk, so the map and the block passed in already hold the elements
            // read there.
            const int r = read_draw_annotations_gco(model, block->max_ents, gco_ids, block, drawings);
            if (r != 0) return pass_failed("Error: %d processing annotation.\n", r, true);
        }
        if (get_cat_debug_level() >= 4) {
            log_debug("Debug: in read_cat_gco before return(0) gco_block->num_ents %d\n", block->num_ents);
        }
        if (run_options.set_read) read_cat_sets(model, block, count);
    }
    // Outside the csg_entity branches, so it also covers a read of the CSG solids alone or of a
    // single entity, and it works on the finished block.
    if (run_options.pdegen) {
        int32_t found = 0;
        fix_partial_degeneracy(block, &found);
    }
    restore_masks();
    return 0;
}
