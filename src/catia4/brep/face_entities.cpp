// Face base surface, edges and edge curves (see face_entities.h).
#include "catia4/brep/face_entities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/nurbs_elements.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/model_reader.h"
#include "catia4/read/project_attributes.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "gco/well_known_attributes.h"
#include "geometry/edge_curves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "gco/objects/pcurve.h"

namespace {

constexpr int kCreatedKey = 12407;   // "CREATED": text naming what made the entity

// The TAG of an entity read with the cnode or ppoint option.
void tag_entity(gco_data* slots, int32_t id, const std::string& ident) {
    if (run_options.cnode != 0 && !ident.empty()) set_tag_attribute(slots, id, ident.c_str());
}

// Extracts the entity's data into the buffer; the cells filled, or 0.
int32_t extract(int32_t model, int32_t entity, int32_t size, std::vector<XmatCell>& xmat) {
    // An entity without data and a failed extraction both come back as 0 cells, so callers need a
    // single test. The count is capped by the buffer's real size, which keeps the converter from
    // being told of cells that are not there.
    if (size <= 0) return 0;
    if (dr_cat_data_buffer(model, entity, size, xmat) != 0) return 0;
    return std::min<int32_t>(size, static_cast<int32_t>(xmat.size()));
}

// Converts the extracted element into the next free slot (room made first):
// its id, or -1.
int32_t convert_into_next_slot(int32_t model, int32_t jent, std::vector<XmatCell>& xmat, int32_t cells, int32_t type,
                               int32_t subtype, int32_t layer, FaceSlots& slots, const int32_t* ngco) {
    // Room comes before the slot pointer is taken, because growing the block may move its slots.
    // *ngco itself is not advanced here: the caller does that after success, so a failed
    // conversion leaves the same slot number to be used next.
    if (!face_slot_room(slots, static_cast<int64_t>(*ngco) + 1)) return -1;
    gco_data* all = slots.block->gco_data;
    const int r = dr_cat_ent(model, jent, xmat.data(), cells, type, subtype, layer, KW_USAGE_MEMBER, &all[*ngco]);
    if (type == 12 && get_cat_debug_level() >= 4) log_debug("Debug: in util_dr_edge , dr_cat_ent returned %d\n", r);
    return r == 0 ? *ngco : -1;
}

// Reads the NURBS curve (type 46) into the next free slot (room made first)
// as a member pcurve: its id, -12 when its data cannot be read, -1 when no
// slot or header can be had.
int32_t nurbs_curve_into_next_slot(int32_t model, int32_t jent, int32_t layer, FaceSlots& slots, const int32_t* ngco) {
    if (!face_slot_room(slots, static_cast<int64_t>(*ngco) + 1)) return -1;
    gco_pcurve* curve = make_nurbs_curve_pcurve(jent);
    // -12 is kept apart from -1 so that util_face_crv can report an unreadable curve differently
    // from a lack of room.
    if (!curve) return -12;
    gco_data& slot = slots.block->gco_data[*ngco];
    if (put_nurbs_pcurve_in_slot(slot, curve, layer, 'y', KW_USAGE_MEMBER) != 0) return -1;
    read_cat_attributes(model, jent, GCO_PCURVE, &slot);
    return *ngco;
}

// Face layer table: for each face layer the other layers its geometry lies on.
std::map<int32_t, std::vector<int32_t>>& face_layer_table() {
    // Being static, the table outlives the faces and models that fill it; its pairs stay until
    // clear_face_layer_table is called.
    static std::map<int32_t, std::vector<int32_t>> table;
    return table;
}

}  // namespace

// Reads the object's type code from its first 32-bit word, whatever the slot's header says; an
// empty slot gives 0.
int32_t object_code(const gco_data& slot) {
    return slot.entity ? *static_cast<const int32_t*>(slot.entity) : 0;
}

// Frees the slot's object if it is a pcurve and leaves anything else alone. The object's own code
// decides, not the header, since an edge header can stand over a (u,v) curve just read or over the
// GCO edge that util_face_edges puts there later. The pointer is cleared so that a later free of
// the slot cannot reach the curve again.
void release_uv_curve(gco_data& slot) {
    if (object_code(slot) != GCO_PCURVE) return;
    auto* curve = static_cast<gco_pcurve*>(slot.entity);
    free_pcurve(&curve);
    slot.entity = nullptr;
}

// A failed lookup gives an empty string, the same as an entity without an identifier; a caller
// that must tell them apart passes status, the others may leave it null.
std::string entity_identifier(int32_t model, int32_t entity, int32_t* status) {
    char text[KW_IDENT_TEXT_SIZE] = {0};
    int32_t length = 0, st = 0;
    get_entity_ident(model, &entity, &length, text, &st);
    if (status) *status = st;
    return st == 0 ? std::string(text) : std::string();
}

// Entry 0 of the map holds the highest CATIA number, negated: with gco_ids[0] = -500 the numbers 1
// to 500 pass, while 0 and 501 do not. The 64-bit negation cannot overflow. Test a number here
// before using it as an index into the map.
bool in_id_map(ReadIdMap gco_ids, int32_t n) {
    return gco_ids && n >= 1 && static_cast<int64_t>(n) <= -static_cast<int64_t>(gco_ids[0]);
}

namespace {

// The slot count the B-rep readers grow the block to for count slots.
int32_t grown_slot_count(int64_t count) {
    // Adds a quarter plus 64 spare slots so that the block is not grown for each entity: 1000
    // slots asked for become 1000 + 250 + 64 = 1314. The sum is made in 64 bits and then capped
    // below INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(count + count / 4 + 64, INT32_MAX - 1));
}

}  // namespace

// Makes the block hold at least count slots; to use slot *ngco a caller asks for *ngco + 1. After
// a call any gco_data pointer taken earlier may be out of date and must be read from the block
// again.
bool face_slot_room(FaceSlots& slots, int64_t count) {
    gco_block* block = slots.block;
    if (!block) return false;
    if (count <= block->max_ents) return true;
    if (count < INT32_MAX) {
        static const DrawingList none;
        realloc_gco_data(block, grown_slot_count(count), slots.drawings ? *slots.drawings : none);
    }
    // The growth call's own result is not looked at; the block's new max_ents tells whether it
    // worked.
    if (count <= block->max_ents) return true;
    log_error("Error: no room for the entities of a face in a block of %d entities\n", block->max_ents);
    return false;
}

bool item_slot_headroom(gco_block* block, const DrawingList& drawings) {
    const int64_t count = block->num_ents;
    // Grows early, once the spare slots fall below an eighth of those used plus 64: with 8000
    // used, fewer than 1064 spare triggers growth to 10064. If growth fails, the item can still go
    // on as long as one slot is free, which is what the next test checks.
    if (static_cast<int64_t>(block->max_ents) - count < count / 8 + 64 && count < INT32_MAX)
        realloc_gco_data(block, grown_slot_count(count), drawings);
    if (count >= block->max_ents) {
        log_error("Error: realloc gco_data failed for %d to %d\n", block->max_ents, grown_slot_count(count));
        return false;
    }
    return true;
}

// Converts the base surface into slot *ngco. *surface comes in as a CATIA number and leaves as a
// GCO id; it and *ngco change on success alone, and each kind of failure has its own negative
// code. Unlike util_face_crv it does not look for an earlier conversion, so each successful call
// makes a new slot and points the map at it.
int util_face_srf(int32_t model, int32_t* surface, int32_t layer, ReadIdMap gco_ids, FaceSlots& slots,
                  int32_t* ngco) {
    std::vector<XmatCell> xmat;
    try {
        grow_xmat_cells(xmat, kXmatWorkCells);
    } catch (const std::bad_alloc&) {
        log_error("Failure to allocate memory for face base surface read\n");
        return -1;
    }
    const int32_t jent = *surface;
    int32_t type = 0, subtype = 0, size = 0, lay = 0, shown = 0, colour = 0, derived = 0;
    if (!in_id_map(gco_ids, jent) ||
        entity_info(&model, &jent, &type, &subtype, &size, &lay, &shown, &colour, &derived) != 0) {
        log_info("Surface %d data extract failed \n", jent);
        return -3;
    }
    const char* kind = type == 4 ? "plane" : type == 5 ? "surface" : nullptr;
    if (!kind) {
        log_info("  Base surface of face %d not plane or surface\n", jent);
        return -5;
    }
    const int32_t cells = extract(model, jent, size, xmat);
    if (cells <= 0) {
        log_info("Surface %d read failed \n", jent);
        return -4;
    }
    if (type == 5 && subtype == 2) subtype = 1;
    const int32_t id = convert_into_next_slot(model, jent, xmat, cells, type, subtype, layer, slots, ngco);
    if (id < 0) {
        log_info("Surface %d processing failed \n", jent);
        return -6;
    }
    gco_data* all = slots.block->gco_data;
    const std::string ident = entity_identifier(model, jent);
    tag_entity(all, id, ident);
    log_read("  base %s %s catia id %d gco entid %d\n", kind, ident.c_str(), jent, id);
    // The map entry and he_id point at each other; free_made_slots needs both to undo a
    // conversion.
    gco_ids[jent] = id;
    all[id].he_id = jent;
    *surface = id;
    *ngco = id + 1;
    if (run_options.draft > 0) util_face_geom_lays(layer, lay);
    return 0;
}

// Gives the GCO id of an edge's 3D curve, converting it on first use. *curve goes from CATIA
// number to GCO id, and *ngco moves on if a slot was filled. On failure both are unchanged.
int util_face_crv(int32_t model, int32_t* curve, int32_t layer, std::vector<XmatCell>& xmat, ReadIdMap gco_ids,
                  FaceSlots& slots, int32_t* ngco) {
    const int32_t jent = *curve;
    if (!in_id_map(gco_ids, jent)) {
        log_info("  edge geometry curve %d info not found\n", jent);
        return -11;
    }
    // A curve converted for the current item is shared, so two faces meeting along it name the
    // same GCO curve, which is what the edge merging matches on. With item_start at 200, an entry
    // of 250 is returned as it is, while 120 or -1 leads to a new conversion that replaces the
    // entry.
    if (gco_ids[jent] >= item_start && gco_ids[jent] >= 0) {
        log_read("  geometric curve catid %d existing gco curve id %d\n", jent, gco_ids[jent]);
        *curve = gco_ids[jent];
        return 0;
    }
    int32_t type = 0, subtype = 0, size = 0, lay = 0, shown = 0, colour = 0, derived = 0;
    if (entity_info(&model, &jent, &type, &subtype, &size, &lay, &shown, &colour, &derived) != 0) {
        log_info("  edge geometry curve %d info not found\n", jent);
        return -11;
    }
    if (type == 24 || type == 212) {
        log_info("  edge geometry curve %d is composite - not supported\n", jent);
        return -11;
    }
    if (type == 3 && subtype == 2) subtype = 1;
    int32_t id = -1;
    if (type == 46) {
        // A NURBS curve has no data of its own for the transfer buffer: its
        // sub-records are read straight from the model.
        id = nurbs_curve_into_next_slot(model, jent, layer, slots, ngco);
        if (id == -12) {
            log_info("  edge geometry curve %d not read\n", jent);
            return -12;
        }
    } else {
        const int32_t cells = extract(model, jent, size, xmat);
        if (cells <= 0) {
            log_info("  edge geometry curve %d not read\n", jent);
            return -12;
        }
        id = convert_into_next_slot(model, jent, xmat, cells, type, subtype, layer, slots, ngco);
    }
    if (id < 0) return -1;
    gco_data* all = slots.block->gco_data;
    // Only curves may serve as an edge's 3D curve.
    const int32_t made = slot_entity_type(all, id);
    // The type can be checked only now, since the conversion decides what the slot holds.
    if (made != GCO_CONIC && made != GCO_STRING && made != GCO_PCURVE) {
        log_info("  edge geometry curve %d is not a curve\n", jent);
        // An edge element arrives as an edge slot holding its (u,v) pcurve.
        if (all[id].header && all[id].header->entity_type == GCO_EDGE) release_uv_curve(all[id]);
        // The slot number was not taken up, so the next conversion lands here again: object,
        // header and attributes must all be gone first. The header goes after the edge test above,
        // which reads its type.
        free_gco_entity(all, id);
        free_entity_header(&all[id].header);
        if (all[id].attributes) free_attributes(&all[id].attributes);
        set_unused_slot(all[id]);
        return -1;
    }
    if (get_cat_debug_level() >= 4) {
        log_debug("Debug: in util_face_crv gco %d\n", id);
        print_gco_data(&all[id]);
    }
    gco_ids[jent] = id;
    all[id].he_id = jent;
    if (run_options.draft > 0) util_face_geom_lays(layer, lay);
    const std::string ident = entity_identifier(model, jent);
    tag_entity(all, id, ident);
    if (!ident.empty())
        log_read("  geometric curve catid %d %s gco curve id %d\n", jent, ident.c_str(), id);
    else
        log_read("  geometric curve catid %d gco curve id %d\n", jent, id);
    if (made == GCO_PCURVE) {
        // trim_pcurve gets the address of the slot's own pointer, so a curve it replaces ends up
        // in the slot. A failed trim is logged and the call still succeeds.
        auto** holder = reinterpret_cast<gco_pcurve**>(&all[id].entity);
        if ((*holder)->trim_flag == 1 && trim_pcurve(holder) != 0) {
            log_error("Error: in trimming of face geometry curve - gco id %d\n", id);
            log_error("Continuing with parametric trimmed curve\n");
        }
    }
    *curve = id;
    *ngco = id + 1;
    return 0;
}

// Reads a face edge into the next slot as a (u,v) curve tied to its surface and 3D curve. Both are
// given as GCO ids, so util_face_srf and the curve's conversion must come first. A curve of 0
// means no 3D image, and util_face_build then takes the edge out of its loop.
int util_dr_edge(int32_t model, int32_t edge, int32_t surface, int32_t curve, int32_t layer,
                 std::vector<XmatCell>& xmat, ReadIdMap gco_ids, FaceSlots& slots, int32_t* ngco) {
    int32_t type = 0, subtype = 0, size = 0, lay = 0, shown = 0, colour = 0, derived = 0;
    if (!in_id_map(gco_ids, edge) ||
        entity_info(&model, &edge, &type, &subtype, &size, &lay, &shown, &colour, &derived) != 0) {
        log_error("Edge %d processing failed \n", edge);
        return -9;
    }
    if (type != 12) {
        log_error("  face edge %d is not edge\n", edge);
        return -10;
    }
    const int32_t cells = extract(model, edge, size, xmat);
    if (cells <= 0) {
        log_error("  edge %d data not read\n", edge);
        return -13;
    }
    const int32_t id = convert_into_next_slot(model, edge, xmat, cells, 12, subtype, layer, slots, ngco);
    if (id < 0) return -1;
    gco_data* all = slots.block->gco_data;
    // At this stage the object under the edge header is the (u,v) pcurve; util_face_edges later
    // puts a GCO edge in its place.
    auto* uv = static_cast<gco_pcurve*>(all[id].entity);
    edge_set_links(uv, 1, surface);
    edge_set_links(uv, 2, curve);
    gco_ids[edge] = id;
    all[id].he_id = edge;
    *ngco = id + 1;
    return 0;
}

// Makes a 3D curve from an edge's (u,v) curve on its surface; surface and edge are slot numbers.
// The new curve's id is the value *ngco had on entry. It is not linked to the edge here.
int util_create_face_crv(int32_t surface, int32_t edge, double tol, FaceSlots& slots, int32_t* ngco) {
    gco_data* all = slots.block->gco_data;
    if (surface < 0 || edge < 0 || surface >= slots.block->max_ents || edge >= slots.block->max_ents ||
        !all[surface].header || !all[edge].entity)
        return -1;
    // A shallow copy: its pointers still name the surface's own header and object, so nothing may
    // be freed through it.
    gco_data surface_copy = all[surface];
    gco_pcurve* made = nullptr;
    const int r = make_edge_curve_from_uv(static_cast<gco_pcurve*>(all[edge].entity), &surface_copy, tol, &made);
    if (r != 0 || !made) return r != 0 ? r : -1;
    if (!face_slot_room(slots, static_cast<int64_t>(*ngco) + 1)) {
        free_pcurve(&made);
        return -1;
    }
    // The growth above may have moved the slots, so the pointer is read again before use.
    all = slots.block->gco_data;
    const int32_t id = *ngco;
    all[id].header = create_entity_header(600, GCO_PCURVE, all[surface].header->layer_number, 'm', 'y', 'y',
                                          KW_USAGE_MEMBER);
    if (!all[id].header) {
        free_pcurve(&made);
        return -1;
    }
    all[id].entity = made;
    attach_text_attribute(all, id, kCreatedKey, "CREATED", "CATIA READ");
    // No CATIA entity of its own stands behind this curve: he_id takes the surface's slot number
    // and the map gets no entry.
    all[id].he_id = surface;
    all[id].tg_id = 0;
    *ngco = id + 1;
    return 0;
}

// Turns (u,v) values counted in knot spans into real knot values, in place. A second call would
// map the mapped values again, so run it once per edge. Surfaces without knot arrays leave the
// curve unchanged.
void remap_edge_uv_to_knots(gco_data* slots, int32_t surface, int32_t edge) {
    if (slot_entity_type(slots, surface) != GCO_PSURFACE || !slots[edge].entity) return;
    const auto* s = static_cast<const gco_psurface*>(slots[surface].entity);
    auto* c = static_cast<gco_pcurve*>(slots[edge].entity);
    if (!s->uknots || !s->vknots || !c->points) return;
    int32_t nu = 0, nv = 0;
    double* ku = nullptr;
    double* kv = nullptr;
    compress_parameter_values(s->uknots, s->ncols + s->udegree - 1, s->udegree, &nu, &ku);
    compress_parameter_values(s->vknots, s->nrows + s->vdegree - 1, s->vdegree, &nv, &kv);
    if (nu >= 2 && nv >= 2) {
        auto map = [](double x, const double* k, int32_t n) {
            const double whole = std::floor(x);
            // The span index is clamped, so values outside the range extend the first or last span
            // in a straight line. With knots 0, 2, 5, x = 1.5 gives 2 + 0.5 * 3 = 3.5, x = -0.5
            // gives -1 and x = 2.4 gives 2 + 1.4 * 3 = 6.2.
            int32_t i = whole < 0.0 ? 0 : whole > n - 2 ? n - 2 : static_cast<int32_t>(whole);
            return k[i] + (x - i) * (k[i + 1] - k[i]);
        };
        for (int16_t p = 0; p < c->npoints; ++p) {
            double* q = c->points + 4 * p;
            q[0] = map(c->origin[0] + q[0], ku, nu);
            q[1] = map(c->origin[1] + q[1], kv, nv);
        }
        // The origin is already part of the mapped points, so it must be zeroed or it would count
        // twice. The samples go because they belong to the old parameters.
        c->origin[0] = 0.0;
        c->origin[1] = 0.0;
        free_pcurve_data(&c->samples);
    }
    std::free(ku);
    std::free(kv);
}

// Notes that geometry of faces on layer face also lies on layer other, once per pair: face 3 with
// 7, 7 and 9 keeps 7 and 9. An equal layer or a face layer outside 0 to 255 is ignored and still
// returns 0.
int util_face_geom_lays(int32_t face, int32_t other) {
    if (get_cat_debug_level() >= 25) log_debug("Debug: in util_face_geom_lays face lay %d geom lay %d\n", face, other);
    if (other == face || face < 0 || face > 255) return 0;
    auto& table = face_layer_table();
    try {
        auto it = table.find(face);
        if (it == table.end()) {
            if (get_cat_debug_level() >= 4) log_debug("Debug: no layer data for faces on lay %d yet recorded\n", face);
            table[face].push_back(other);
            if (get_cat_debug_level() >= 4) log_debug("Debug: face layer %d sub layer %d\n", face, other);
            return 0;
        }
        if (std::find(it->second.begin(), it->second.end(), other) != it->second.end()) return 0;
        it->second.push_back(other);
        if (get_cat_debug_level() >= 4) log_debug("Debug: face layer %d extra sub layer %d\n", face, other);
    } catch (const std::bad_alloc&) {
        log_error("Error: in memory reallocation.\n");
        return -1;
    }
    return 0;
}

void clear_face_layer_table() { face_layer_table().clear(); }

// Undoes the slots from up to but not including to, after a failed read, and leaves them marked
// unused.
void free_made_slots(gco_data* all, ReadIdMap gco_ids, int32_t from, int32_t to) {
    for (int32_t s = from; s < to; ++s) {
        const int32_t he = all[s].he_id;
        // The entry is cleared only if it still points at this slot. he_id may be a surface's slot
        // number (util_create_face_crv), which could match some other entity's CATIA number.
        if (in_id_map(gco_ids, he) && gco_ids[he] == s) gco_ids[he] = -1;
        // Type 0 is included because util_face_build sets it on edges without a 3D curve and
        // leaves their (u,v) curve in the slot to be freed here. This comes before the general
        // free, which then finds no pcurve under an edge header.
        if (all[s].header && (all[s].header->entity_type == GCO_EDGE || all[s].header->entity_type == 0))
            release_uv_curve(all[s]);
        if (all[s].header || all[s].entity || all[s].attributes || all[s].relations) free_gco_entity_slot(all, s);
        set_unused_slot(all[s]);
    }
}
