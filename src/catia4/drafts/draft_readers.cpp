// Draft reader services of the entity loop (see draft_readers.h).
//
// Sections: drafts into drawings and views; the drawing-equivalent view and
// its merge; background planes of drawing entities; annotations, draw
// dittos and draw symbols.
#include "catia4/drafts/draft_readers.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/drafts/draw_dittos.h"
#include "catia4/drafts/draft_table.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/drafts/view_visibility.h"
#include "catia4/model/ditto_lookup.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "catia4/model/set_tag_masks.h"
#include "catia4/model/xmat.h"
#include "catia4/read/model_reader.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/drawings_views.h"
#include "math/vector_math.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kMaxViews = 100;                 // views of one draft that are read
constexpr int kNameSize = 80;                  // name buffers: 79 characters and the terminator
constexpr int32_t kDraftLoopLimit = 100000;    // drafts one read asks for at most
constexpr int kViewMaskKey = 1;                // "VIEW ENT VIS BITMASK"
const char* const kViewMaskName = "VIEW ENT VIS BITMASK";

// Drawing numbers of the whole process: -2, -3, ... (never reset).
int32_t drawing_number_counter = -1;

bool debug4() { return get_cat_debug_level() == 4; }

// The identifier of a draft or view: at most 79 characters, trailing blanks
// and NUL characters removed but never the first character.
std::string entity_name(int32_t model, int32_t entity, const char* what) {
    char ident[KW_IDENT_TEXT_SIZE] = {};
    int32_t length = 0, status = 0;
    get_entity_ident(model, &entity, &length, ident, &status);
    if (length < 0) length = 0;
    if (length > KW_IDENT_TEXT_SIZE - 1) length = KW_IDENT_TEXT_SIZE - 1;
    std::string name(ident, static_cast<size_t>(length));
    if (name.size() > static_cast<size_t>(kNameSize - 1)) {
        log_warn("Warning: name of %s catia id %d is longer than %d characters - it is cut\n", what, entity,
                 kNameSize - 1);
        name.resize(static_cast<size_t>(kNameSize - 1));
    }
    while (name.size() > 1 && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    return name;
}

// Frees the slots from first up to the block's count and takes the count back.
void drop_slots(gco_block* block, int32_t first) {
    for (int32_t id = first; id < block->max_ents; ++id) {
        gco_data& s = block->gco_data[id];
        if (!s.header && !s.entity && !s.attributes && !s.relations) continue;
        free_gco_entity_slot(block->gco_data, id);
        set_unused_slot(s);
    }
    block->num_ents = first;
}

// Room for n more slots after the block's count: the block grows (with the
// visibility masks of the drawings made so far) when they do not fit.
bool room_for(gco_block* block, int64_t n, const DrawingList& drawings) {
    const int64_t need = static_cast<int64_t>(block->num_ents) + n;
    if (need <= block->max_ents) return true;
    const int64_t grown = need + block->max_ents / 5 + 16;
    if (grown > INT32_MAX) return false;
    realloc_gco_data(block, static_cast<int32_t>(grown), drawings);
    return need <= block->max_ents;
}

// The 256-bit layer mask of a view: all set, or with every filtered layer
// 0 to 254 cleared when the filter's class is 0.
void view_layer_mask(int32_t model, int32_t view, int32_t cur_lay, uint16_t words[16]) {
    unsigned char bytes[32];
    std::memset(bytes, 0xFF, sizeof bytes);
    int32_t filter_class = 1, status = 0;
    int32_t flags[KW_LAYER_COUNT];
    for (int32_t& f : flags) f = 1;
    circfi(&model, &view, &filter_class, flags, &status);
    if (status != 0) log_error("Error: returned by circfi in RD_draft_CATIA\n");
    if (filter_class == 0) {
        if (cur_lay >= 0 && cur_lay < KW_LAYER_COUNT) {
            flags[cur_lay] = 1;
        } else {
            log_warn("Warning: current layer %d lies outside the layer filter of view catia id %d\n", cur_lay, view);
        }
        for (int layer = 0; layer < KW_LAYER_COUNT - 1; ++layer) {
            if (flags[layer] == 0) bytes[layer / 8] &= static_cast<unsigned char>(~(1u << (7 - layer % 8)));
        }
    }
    std::memcpy(words, bytes, sizeof bytes);
}

// The view's "VIEW ENT VIS BITMASK" attribute list: one bit per allocated
// slot, all set for a shown view, all clear for one that is not shown.
gco_attribute_list* view_mask_attributes(int32_t bits, bool shown) {
    gco_attribute_list* list = create_attributes(1900, 1, kViewMaskKey, static_cast<int>(ATTR_KNOWN), kViewMaskName,
                                                 static_cast<int>('i'), 2, static_cast<int>(bits), 0);
    if (!list) return nullptr;
    const size_t bytes = static_cast<size_t>((static_cast<int64_t>(bits) + 8) / 8);
    auto* mask = static_cast<unsigned char*>(std::malloc(bytes));
    if (!mask) {
        free_attributes(&list);
        return nullptr;
    }
    std::memset(mask, shown ? 0xFF : 0x00, bytes);
    list->attributes[0].values[1].mask = mask;
    return list;
}

// Slot of the live entity with this he_id among the block's entities, or -1.
int32_t slot_of_he_id(const gco_block* block, int32_t he_id) {
    for (int32_t id = 0; id < block->num_ents; ++id) {
        if (block->gco_data[id].he_id == he_id) return id;
    }
    return -1;
}

gco_view* view_object(const gco_block* block, int32_t id) {
    if (id < 0 || id >= block->num_ents || slot_entity_type(block->gco_data, id) != GCO_VIEW) return nullptr;
    return static_cast<gco_view*>(block->gco_data[id].entity);
}

// The first byte of a view's visibility mask; -1 without one.
int first_mask_byte(const gco_data& slot) {
    const gco_attribute_list* list = slot.attributes;
    if (!list) return -1;
    for (int16_t r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& row = list->attributes[r];
        if (row.key == kViewMaskKey && row.num_values >= 2 && row.values && row.values[1].mask) {
            return row.values[1].mask[0];
        }
    }
    return -1;
}

// ---- Drafts into drawings and views ----

// Makes one view slot; 0 or -1 when the view's data cannot be read.
int make_view(int32_t model, int32_t view, int32_t draft, int32_t cur_lay, gco_block* block) {
    ViewData v;
    int32_t error = 0;
    girvie(model, view, &v, &error);
    if (debug4()) {
        log_debug("Debug: girvie(mnum %d,jview %d,jsht %d,jwsp %d,ityp %d\n", model, view, v.jsht, v.jwsp, v.ityp);
        log_debug("\tnpl %d,jaxs %d,scale %f,isym %d,ang %f\n", v.npl, v.jaxs, v.scale, v.isym, v.angle);
        log_debug("\ttr[0] %f, tr[1] %f\n", v.tr[0], v.tr[1]);
        log_debug("\tclip[0] %f,clip[1] %f,clip[2] %f,clip[3] %f\n", v.clip[0], v.clip[1], v.clip[2], v.clip[3]);
        log_debug("\tishow %d, ier %d )\n", v.ishow, error);
    }
    if (error != 0) {
        log_error("Error: reading view information\n");
        return -1;
    }
    double pt[3], v1[3], v2[3];
    gcrbpl(model, v.npl, pt, v1, v2, &error);
    if (debug4()) {
        log_debug("Debug: gcrbpl(mnum %d,npl %d,pt %f %f %f,v1 %f %f %f,v2 %f %f %f,ier %d )\n", model, v.npl, pt[0],
                  pt[1], pt[2], v1[0], v1[1], v1[2], v2[0], v2[1], v2[2], error);
    }
    if (error != 0) log_error("Error: reading bpl information\n");
    // Placement: a point P of the plane's frame lands at
    // tr + scale * (M (P - pt)) on the sheet, M = R(angle) O.
    double orient[9] = {v1[0], v1[1], v1[2], v2[0], v2[1], v2[2], 0, 0, 0};
    cross_product(v1, v2, orient + 6);
    const double a = v.angle * kPi / 180.0;
    const double rotate[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
    double m[9];
    multiply_matrix3(rotate, orient, m);
    if (debug4()) {
        for (int i = 0; i < 3; ++i) log_debug("Debug: orient [%d][] = %f, %f, %f\n", i, orient[3 * i], orient[3 * i + 1], orient[3 * i + 2]);
        for (int i = 0; i < 3; ++i) log_debug("Debug: rotate [%d][] = %f, %f, %f\n", i, rotate[3 * i], rotate[3 * i + 1], rotate[3 * i + 2]);
        for (int i = 0; i < 3; ++i) log_debug("Debug: orient_and_rotate [%d][] = %f,%f,%f\n", i, m[3 * i], m[3 * i + 1], m[3 * i + 2]);
    }
    const double cx = m[0] * pt[0] + m[1] * pt[1] + m[2] * pt[2];
    const double cy = m[3] * pt[0] + m[4] * pt[1] + m[5] * pt[2];
    if (debug4()) log_debug("Debug: bpln pt in draft space is %f %f\n", cx, cy);
    const std::string name = entity_name(model, view, "view");
    uint16_t layers[16];
    view_layer_mask(model, view, cur_lay, layers);
    uint16_t entities[16];
    for (uint16_t& w : entities) w = 0xFFFF;

    const int32_t id = block->num_ents;
    gco_data& slot = block->gco_data[id];
    slot.he_id = view;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, GCO_VIEW, 0, 'm', 'y', 'y', 'n');
    slot.entity = create_view(1601, name.c_str(), static_cast<int>(v.npl), static_cast<int>(draft), v.clip[0],
                              v.clip[3], v.clip[1], v.clip[2], -1000000.0, 1000000.0, v.scale, v.scale,
                              v.tr[0] - cx * v.scale, v.tr[1] - cy * v.scale, m, 256, layers, 256, entities, 1, a,
                              v.tr[0], v.tr[1]);
    block->num_ents += 1;   // the slot is the block's now, also when it is dropped below
    if (!slot.header || !slot.entity) {
        log_error("Error: no memory for view catia id %d\n", view);
        return -1;
    }
    slot.header->realm_id = 0;
    slot.attributes = view_mask_attributes(block->max_ents, v.ishow != 0);
    if (!slot.attributes) {
        log_error("Error: creating view attribute ENTITY VISIBILITY DATA\n");
    } else if (debug4()) {
        log_debug("Debug: gco_id_visible[0] = %d\n", first_mask_byte(slot));
    }
    if (debug4()) {
        log_debug("Debug: VIEW GCO CREATED ngco %d\n", id);
        print_gco_data(&slot);
    }
    return 0;
}

// Drawing-equivalent view check and merge of one drawing.
void check_drawing_equivalent_view(int32_t model, gco_block* block, int32_t drawing) {
    log_info("Info: Drawing equivalent view check requested\n");
    int32_t equivalent = -1;
    if (get_draw_equiv_view(block, drawing, &equivalent) != 0 || equivalent < 0) {
        log_warn("Warning: A drawing equivalent view could not be identified\n");
        return;
    }
    ViewData v;
    int32_t error = 0;
    girvie(model, block->gco_data[equivalent].he_id, &v, &error);
    merge_view_draw(block, drawing, equivalent, v.tr);
}

}  // namespace

int RD_draft_CATIA(int32_t model, int32_t draft, gco_block* block, DrawingList* drawings) {
    const std::string name = entity_name(model, draft, "draft");
    if (debug4()) log_debug("Debug: set_draft = %d dname >%s<\n", run_options.draft, name.c_str());
    if (run_options.draft < 1) {
        if (debug4()) log_debug("Debug: draft %s not reqd, set_draft %d\n", name.c_str(), run_options.draft);
        return 0;
    }
    if (run_options.draft == 2) set_mask_draft_name(name.c_str());
    if (run_options.draft == 1 && is_required_draft(name.c_str()) == 0) {
        if (debug4()) log_debug("Debug: this draft %s not required\n", name.c_str());
        return 0;
    }
    log_info("Info: Draft %s will be read\n", name.c_str());
    const int32_t cur_lay = get_cur_lay(model);
    if (debug4()) log_debug("Debug: in RD_draft_CATIA dname %s jdrf=%d cur_lay %d\n", name.c_str(), draft, cur_lay);

    // The views, in ring order (at most kMaxViews).
    std::vector<int32_t> views;
    int32_t previous = 0, end = 0;
    bool too_many = false;
    for (int32_t step = 0; end == 0 && step <= kMaxViews + 1; ++step) {
        int32_t next = 0, error = 0;
        if (debug4()) log_debug("Debug: calling cisvi1 - numpln=%d, jsht=%d, jadp=%d\n", 0, draft, previous);
        cisvi1(model, 0, draft, previous, &next, &end, &error);
        if (debug4()) {
            log_debug("Debug: gisvi1(numpln %d, jsht %d, jadp %d, jadf %d, iend %d, ier %d)\n", 0, draft, previous,
                      next, end, error);
        }
        if (error != 0) {
            // The table does not change between calls: the error would repeat.
            log_error("Error: cisvi1 ier=%d\n", error);
            break;
        }
        if (end != 0 || next == previous) break;
        if (static_cast<int>(views.size()) == kMaxViews) {
            too_many = true;
            break;
        }
        views.push_back(next);
        previous = next;
    }
    if (too_many) {
        log_error("Error: draft %s has more than %d views - the views after the %dth are not read\n", name.c_str(),
                  kMaxViews, kMaxViews);
        raise_read_error();
    }

    // The drawing and its views go into the slots after the block's count;
    // the block grows first when they do not fit.
    if (!room_for(block, 1 + static_cast<int64_t>(views.size()), *drawings)) {
        log_error("Error: no room in the block for draft %s\n", name.c_str());
        return -1;
    }
    const int32_t start = block->num_ents;
    drawing_number_counter -= 1;
    uint16_t all_set[16];
    for (uint16_t& w : all_set) w = 0xFFFF;
    gco_data& slot = block->gco_data[start];
    slot.he_id = draft;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, GCO_DRAWING, 0, 'm', 'y', 'y', 'n');
    slot.entity = create_drawing(1000, name.c_str(), static_cast<int>(drawing_number_counter), run_options.units,
                                 0.0, 0.0, 0.0, 0.0, 1.0, static_cast<int>(views.size()),
                                 views.empty() ? nullptr : views.data(), 256, all_set, 256, all_set, 0, 0);
    block->num_ents += 1;
    if (!slot.header || !slot.entity) {
        log_error("Error: no memory for draft %s\n", name.c_str());
        drop_slots(block, start);
        return -1;
    }
    if (debug4()) {
        log_debug("Debug: drawing he_id %d header...\n", draft);
        print_entity_header(slot.header);
    }
    try {
        drawings->ids.push_back(start);
    } catch (const std::bad_alloc&) {
        drop_slots(block, start);
        return -1;
    }
    for (int32_t view : views) {
        if (make_view(model, view, draft, cur_lay, block) != 0) {
            drop_slots(block, start);
            drawings->ids.pop_back();
            return -1;
        }
    }
    if (std::getenv("KWC_DEV")) check_drawing_equivalent_view(model, block, start);
    if (debug4()) {
        log_debug("Debug: DRAWING GCO CREATED ngco %d\n", start);
        print_entity_header(block->gco_data[start].header);
        print_drawing(static_cast<const gco_drawing*>(block->gco_data[start].entity));
    }
    return 0;
}

int read_drafts_gco(int32_t model, int32_t, ReadIdMap, gco_block* block, DrawingList* drawings) {
    reset_drawing_slot_index();
    forget_plane_list();
    free_view_table_cache();
    int32_t previous = 0, end = 0;
    bool failed = false;
    for (int32_t loop = 0; loop < kDraftLoopLimit && end == 0; ++loop) {
        int32_t next = 0, error = 0;
        next_draft(previous, &next, &end, &error);
        if (error != 0 || end != 0) continue;
        if (next == previous) break;
        if (RD_draft_CATIA(model, next, block, drawings) != 0) failed = true;
        previous = next;
    }
    if (failed) raise_read_error();
    return 0;
}

// ---- The drawing-equivalent view and its merge ----

int get_draw_equiv_view(gco_block* block, int32_t drawing, int32_t* equivalent) {
    *equivalent = -1;
    if (slot_entity_type(block->gco_data, drawing) != GCO_DRAWING) return 0;
    const auto* d = static_cast<const gco_drawing*>(block->gco_data[drawing].entity);
    const int32_t n = d->view_ids ? d->view_count : 0;
    if (get_cat_debug_level() == 25) log_debug("Debug: in get_draw_equiv_view() nviews %d\n", n);
    std::vector<int32_t> slots(static_cast<size_t>(n > 0 ? n : 0), -1);
    std::vector<char> candidate(slots.size(), 1);
    for (int32_t i = 0; i < n; ++i) slots[static_cast<size_t>(i)] = slot_of_he_id(block, d->view_ids[i]);
    for (int32_t i = 0; i < n; ++i) {
        const gco_view* a = view_object(block, slots[static_cast<size_t>(i)]);
        if (debug4()) log_debug("Debug: i %d this_he_id %d\n", i, d->view_ids[i]);
        if (!a) {
            candidate[static_cast<size_t>(i)] = 0;
            continue;
        }
        for (int32_t k = 0; k < n; ++k) {
            if (k == i) continue;
            const gco_view* b = view_object(block, slots[static_cast<size_t>(k)]);
            if (!b) continue;
            if (debug4()) {
                log_debug("Debug: this_view %d\n", slots[static_cast<size_t>(i)]);
                log_debug("Debug: that_view %d\n", slots[static_cast<size_t>(k)]);
                log_debug("Debug: this %f,%f,%f,%f\n     that %f,%f,%f,%f\n", a->extents.min_extent.x,
                          a->extents.max_extent.x, a->extents.min_extent.y, a->extents.max_extent.y,
                          b->extents.min_extent.x, b->extents.max_extent.x, b->extents.min_extent.y,
                          b->extents.max_extent.y);
            }
            if (a->extents.min_extent.x > b->extents.min_extent.x || a->extents.min_extent.y > b->extents.min_extent.y ||
                b->extents.max_extent.x > a->extents.max_extent.x || b->extents.max_extent.y > a->extents.max_extent.y) {
                candidate[static_cast<size_t>(i)] = 0;
                if (debug4()) log_debug("Debug: clip_ok_views[%d] 0\n", i);
            }
        }
    }
    if (debug4()) {
        for (int32_t i = 0; i < n; ++i) {
            log_debug("Debug: view he_id %d clip_ok_views[%d] %d\n", d->view_ids[i], i, candidate[static_cast<size_t>(i)]);
        }
    }
    for (int32_t i = 0; i < n && *equivalent < 0; ++i) {
        if (!candidate[static_cast<size_t>(i)]) continue;
        const int32_t id = slots[static_cast<size_t>(i)];
        if (debug4()) log_debug("Debug: view gco id %d clip ok\n", id);
        const bool blank = first_mask_byte(block->gco_data[id]) == 0;
        if (debug4()) log_debug(blank ? "Debug: space invisible\n" : "Debug: space geom visible\n");
        const bool unit = std::fabs(view_object(block, id)->scale.x - 1.0) < 0.001;
        if (debug4()) log_debug(unit ? "Debug: scale 1.0\n" : "Debug: scale != 1.0\n");
        if (blank && unit) *equivalent = id;
    }
    if (debug4()) log_debug("Debug: drawing equivalent view gco id %d\n", *equivalent);
    return 0;
}

int merge_view_draw(gco_block* block, int32_t drawing, int32_t equivalent, const double tr[2]) {
    if (slot_entity_type(block->gco_data, drawing) != GCO_DRAWING) return 0;
    gco_view* e = view_object(block, equivalent);
    if (!e) return 0;
    auto* d = static_cast<gco_drawing*>(block->gco_data[drawing].entity);
    if (get_cat_debug_level() == 25) log_debug("Debug: in merge_view_draw() nviews %d\n", d->view_count);
    d->number = e->number;
    const int32_t he_id = block->gco_data[equivalent].he_id;
    int32_t kept = 0;
    for (int32_t i = 0; d->view_ids && i < d->view_count; ++i) {
        if (d->view_ids[i] != he_id) d->view_ids[kept++] = d->view_ids[i];
    }
    d->view_count = kept;
    for (int32_t i = 0; i < kept; ++i) {
        gco_view* v = view_object(block, slot_of_he_id(block, d->view_ids[i]));
        if (!v) continue;
        v->model_origin.x -= tr[0];
        v->extents.min_extent.x -= tr[0];
        v->extents.max_extent.x -= tr[0];
        v->model_origin.y -= tr[1];
        v->extents.min_extent.y -= tr[1];
        v->extents.max_extent.y -= tr[1];
    }
    block->gco_data[equivalent].he_id = -1;
    return 0;
}

// ---- Background planes of drawing entities ----

namespace {

bool is_draw_element_type(int32_t type) {
    switch (type) {
        case 80: case 81: case 82: case 83: case 86: case 87: case 88: case 89: case 93:
        case 182: case 186: case 187: case 188: return true;
        default: return false;
    }
}

// The entity's check for the current plane: 0 when it lies on it.
int32_t on_current_plane(int32_t model, int32_t jent, int32_t type) {
    int32_t error = 0;
    if (is_draw_element_type(type)) {
        int32_t size = 0;
        cirsiz(model, &jent, &size, &error);
    } else if (type == 90) {
        int32_t workspace = 0;
        double transform[6];
        read_dditto_transform(model, &jent, &workspace, transform, &error);
    } else if (type == 91) {
        int32_t ityp = 0, nbval = 0, nbtxt = 0, nbpar = 0, nbwit = 0, iwitns = 0, itolm[2] = {0, 0};
        cirdig(model, jent, &ityp, &nbval, &nbtxt, &nbpar, &nbwit, &iwitns, itolm, &error);
        if (error == 5063 || error == 5064) return error;
    } else {
        int32_t ityptx = 0, iboxed = 0, nstext = 0, ipar = 0, istand = 0, iustv = 0, iusth = 0;
        double pt[2] = {0, 0}, ang = 0, xlinsp = 0;
        cirdtg(model, jent, &ityptx, &iboxed, &nstext, &ipar, pt, &ang, &istand, &xlinsp, &iustv, &iusth, &error);
    }
    return error;
}

}  // namespace

namespace {

// The background planes of the current workspace in ring order, as cisbpl
// gives them one after the other: listed once per workspace root instead of
// walking the ring again for every plane of every drawing entity. A new read
// and a model close forget the list.
struct PlaneList {
    bool built = false;
    int32_t root = 0;               // root record the list belongs to
    std::vector<int32_t> planes;    // plane numbers in ring order
    int32_t status = 0;             // cisbpl's error that ended the list, 0 at its end
    // Transforms of the planes asked for so far: plane number, gcrbpl's error, values.
    struct Transform {
        int32_t plane;
        int32_t error;
        double values[12];
    };
    std::vector<Transform> transforms;
};
PlaneList plane_list;

const PlaneList& current_planes(int32_t model) {
    int32_t root = 0;
    get_model_root_record(&root);
    if (plane_list.built && plane_list.root == root) return plane_list;
    plane_list = PlaneList();
    plane_list.built = true;
    plane_list.root = root;
    int32_t previous = 0;
    // One step per Index record at most (cisbpl itself bounds each step).
    for (int64_t step = 0; step <= get_block_size(KW_INDEX_BLOCK) / 8; ++step) {
        int32_t next = 0, end = 0, status = 0;
        cisbpl(&model, &previous, &next, &end, &status);
        if (debug4()) log_debug("Debug: cisbpl nump %d numf %d iend %d ier1 %d\n", previous, next, end, status);
        plane_list.status = status;
        if (end != 0 || status != 0) break;
        try {
            plane_list.planes.push_back(next);
        } catch (const std::bad_alloc&) {
            break;
        }
        // A plane number met again would make cisbpl give the same ones once more.
        if (next == previous) break;
        previous = next;
    }
    return plane_list;
}

}  // namespace

void forget_plane_list() { plane_list = PlaneList(); }

int entity_bpln(int32_t model, int32_t jent, int32_t type, int32_t, int32_t* plane) {
    *plane = 0;
    if (type == 98 || type == 100 || type == 102 || type == 95) {
        int32_t set = 0, mode = 0, head = 0, word6 = 0, status = 0;
        find_entity_set(model, &jent, &set, &mode, &head, &word6, &status);
        *plane = word6;
        cicbpl(&model, plane, &status);
        return status;
    }
    if (!is_draw_element_type(type) && type != 90 && type != 91 && type != 99) return 0;
    int32_t result = 1;
    const PlaneList& list = current_planes(model);
    for (int32_t next : list.planes) {
        *plane = next;
        int32_t status = 0, current = 0;
        get_current_view(&current);
        if (current != next) cicbpl(&model, plane, &status);
        result = on_current_plane(model, jent, type);
        if (type == 99 && debug4()) log_debug("Debug: entity_bpln CAT_DTEXT ier %d bpln %d\n", result, *plane);
        if (result == 0) break;
    }
    return result;
}

namespace {

// The drawing and view slots of a block, kept as the entity loop asks about
// every drawing entity: the slots are scanned once each, as the block fills,
// instead of all of them at every question. A new slot array, a smaller
// count or a new read (reset_drawing_slot_index) scans again from slot 0.
struct DrawingSlotIndex {
    const gco_data* slots = nullptr;   // the slot array scanned
    int32_t scanned = 0;               // slots 0 to scanned-1 are in the lists
    std::vector<int32_t> drawings;     // drawing slots, in slot order
    std::vector<int32_t> views;        // view slots, in slot order
};
DrawingSlotIndex slot_index;

const DrawingSlotIndex& drawing_slots(const gco_data* slots, int32_t count) {
    if (slots != slot_index.slots || count < slot_index.scanned) {
        slot_index = DrawingSlotIndex();
        slot_index.slots = slots;
    }
    for (; slot_index.scanned < count; ++slot_index.scanned) {
        const int32_t type = slot_entity_type(slots, slot_index.scanned);
        if (type == GCO_DRAWING) slot_index.drawings.push_back(slot_index.scanned);
        if (type == GCO_VIEW) slot_index.views.push_back(slot_index.scanned);
    }
    return slot_index;
}

}  // namespace

void reset_drawing_slot_index() { slot_index = DrawingSlotIndex(); }

bool is_required_bpln(int32_t plane, const gco_data* slots, int32_t count) {
    if (plane == 0) return true;
    const DrawingSlotIndex& index = drawing_slots(slots, count);
    int32_t first = -1;
    for (int32_t id : index.drawings) {
        if (id < count && slot_entity_type(slots, id) == GCO_DRAWING) {
            first = id;
            break;
        }
    }
    if (first < 0) return false;
    if (static_cast<const gco_drawing*>(slots[first].entity)->number == plane) return true;
    for (int32_t id : index.views) {
        if (id < count && slot_entity_type(slots, id) == GCO_VIEW &&
            static_cast<const gco_view*>(slots[id].entity)->number == plane) {
            return true;
        }
    }
    return false;
}

bool find_drawing_by_bpln(const gco_data* slots, int32_t count, int32_t plane) {
    const DrawingSlotIndex& index = drawing_slots(slots, count);
    for (int32_t id : index.drawings) {
        if (id < count && slot_entity_type(slots, id) == GCO_DRAWING &&
            static_cast<const gco_drawing*>(slots[id].entity)->number == plane) {
            return true;
        }
    }
    return false;
}

int get_bpln_transform(int32_t model, int32_t plane, double transform[12]) {
    for (int i = 0; i < 12; ++i) transform[i] = 0.0;
    transform[0] = transform[4] = transform[8] = 1.0;
    if (debug4()) log_debug("Debug: in get_bpln_transform\n");
    // Plane 0 is no plane: the entity already lies in the workspace's frame.
    if (plane == 0) return 0;
    // Every entity of a plane asks for the same transform: it is kept with
    // the workspace's plane list.
    int32_t root = 0;
    get_model_root_record(&root);
    const bool kept = plane_list.built && plane_list.root == root;
    if (kept && !debug4()) {
        for (const PlaneList::Transform& t : plane_list.transforms) {
            if (t.plane != plane) continue;
            for (int i = 0; i < 12; ++i) transform[i] = t.values[i];
            return t.error;
        }
    }
    double pt[3], v1[3], v2[3];
    int32_t error = 0;
    gcrbpl(model, plane, pt, v1, v2, &error);
    if (debug4()) {
        log_debug("Debug: in get_bpln_transform ccrbpl err %d\n", error);
        log_debug("Debug: pt %f %f %f\n", pt[0], pt[1], pt[2]);
        log_debug("Debug: v1 %f %f %f\n", v1[0], v1[1], v1[2]);
        log_debug("Debug: v2 %f %f %f\n", v2[0], v2[1], v2[2]);
    }
    if (error == 0) {
        double n[3];
        cross_product(v1, v2, n);
        for (int i = 0; i < 3; ++i) {
            transform[i] = v1[i];
            transform[3 + i] = v2[i];
            transform[6 + i] = n[i];
            transform[9 + i] = pt[i];
        }
    }
    if (kept && plane_list.transforms.size() < 4096) {
        PlaneList::Transform t{plane, error, {}};
        for (int i = 0; i < 12; ++i) t.values[i] = transform[i];
        try {
            plane_list.transforms.push_back(t);
        } catch (const std::bad_alloc&) {
        }
    }
    if (debug4()) log_debug("Debug: in get_bpln_transform transform set ier %d\n", error);
    return error;
}

// ---- Annotations, draw dittos and draw symbols ----

int RD_dditto_CATIA(int32_t model, int32_t jent, int32_t colour, gco_block* block, ReadIdMap gco_ids, int32_t plane,
                    const DrawingList& drawings) {
    return RD_dditto_CATIA_nested(model, jent, 0, colour, block, gco_ids, plane, drawings);
}
