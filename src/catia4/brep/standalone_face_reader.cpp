// Standalone face reader (see standalone_face_reader.h).
#include "catia4/brep/standalone_face_reader.h"

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_reader.h"
#include "catia4/brep/single_edge_loops.h"
#include "catia4/brep/surface_facet_check.h"
#include "catia4/model/read_id_map.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

// Does no range check on id, so callers compare it with 1 and next before asking.
bool has_header_of(const gco_data* slots, int32_t id, int type) {
    return slots[id].header != nullptr && slots[id].header->entity_type == type;
}

// Clears the entry only while it still names this slot. With he_id 40, gco_ids[40] = 12 becomes -1
// when slot 12 goes, but an entry already pointed at slot 9 stays.
void clear_map_entry_of(gco_data* slots, ReadIdMap gco_ids, int32_t id) {
    const int32_t he = slots[id].he_id;
    if (in_id_map(gco_ids, he) && gco_ids[he] == id) gco_ids[he] = -1;
}

// Frees whatever slot id holds (an edge slot may still hold its (u,v)
// curve) and leaves it empty.
void drop_slot(gco_data* slots, int32_t id) {
    gco_data& s = slots[id];
    if (s.header != nullptr && (s.header->entity_type == GCO_EDGE || s.header->entity_type == 0))
        release_uv_curve(s);
    // Attributes or relations alone are enough to need freeing: dismantle_face frees headers and
    // objects but leaves these for this test to catch.
    if (s.header || s.entity || s.attributes || s.relations) free_gco_entity_slot(slots, id);
    s = gco_data{0, 0, nullptr, nullptr, nullptr, nullptr};
}

// Takes the face apart after a failed repair: its surface and the curves of
// its edges stay as standalone geometry, the face, edges and vertices go.
void dismantle_face(int32_t F, int32_t next, gco_data* slots, ReadIdMap gco_ids, int32_t face_entity) {
    log_error("Error: in face processing - geometry will be saved\n");
    gco_face* face = static_cast<gco_face*>(slots[F].entity);
    // Usage 'n' is what pack_standalone_entities keeps, so the surface and the curves must be
    // marked before the packing that follows.
    if (face->surfid > 0 && face->surfid < next && slots[face->surfid].header != nullptr)
        slots[face->surfid].header->usage = 'n';
    // edgeptr is one flat list over the face's loops: loops of 4 and 2 edges give 6 entries.
    int32_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d];
    for (int32_t k = 0; k < total; ++k) {
        const int32_t E = face->edgeptr[k];
        // The header test also keeps an edge listed twice from being freed twice, and the same
        // test below does so for a vertex shared by two edges. Both rely on free_entity_header
        // leaving the pointer null.
        if (E <= 0 || E >= next || !has_header_of(slots, E, GCO_EDGE)) continue;
        gco_edge* edge = static_cast<gco_edge*>(slots[E].entity);
        if (edge != nullptr) {
            const int32_t c = edge->curvid;
            if (c > 0 && c < next && slots[c].header != nullptr) slots[c].header->usage = 'n';
            for (int i = 0; i < 2; ++i) {
                const int32_t v = edge->vertid[i];
                if (v <= 0 || v >= next || !has_header_of(slots, v, GCO_VERTEX)) continue;
                gco_vertex* vertex = static_cast<gco_vertex*>(slots[v].entity);
                free_vertex(&vertex);
                slots[v].entity = nullptr;
                free_entity_header(&slots[v].header);
            }
        }
        // Must come before he_id is zeroed, because the map entry is found through he_id.
        if (slots[E].he_id > 0) clear_map_entry_of(slots, gco_ids, E);
        slots[E].he_id = 0;
        free_plain_object(&slots[E].entity);
        free_entity_header(&slots[E].header);
    }
    free_face(&face);
    slots[F].entity = nullptr;
    free_entity_header(&slots[F].header);
    slots[F].he_id = 0;
    if (in_id_map(gco_ids, face_entity)) gco_ids[face_entity] = -1;
}

void log_mass_props(int32_t face, const MassAccumulator& acc) {
    log_read("Validation props for face catia id %d\n", face);
    log_read("    Surface Area %g\n", acc.v[1]);
    log_read("    X c.o.g.     %g\n", acc.v[2]);
    log_read("    Y c.o.g.     %g\n", acc.v[3]);
    log_read("    Z c.o.g.     %g\n", acc.v[4]);
}

}  // namespace

// Slot S must be empty on entry, since it is overwritten without being freed. With S = 10, next =
// 14 and usage 'n' in slots 12 and 13 only, 12 moves to 10, 13 to 11, and the result is 12. When
// nothing is kept the result is S.
int32_t pack_standalone_entities(int32_t S, int32_t next, gco_data* slots, ReadIdMap gco_ids) {
    // i starts one below j and never catches up, so a move cannot overwrite a slot that is still
    // to be looked at.
    int32_t i = S;
    for (int32_t j = S + 1; j < next; ++j) {
        gco_data& src = slots[j];
        if (src.header == nullptr || src.header->usage != 'n') {
            // Not standalone: dropped. A map entry naming it would name a
            // slot that the next entity takes.
            if (src.header != nullptr || src.entity != nullptr) clear_map_entry_of(slots, gco_ids, j);
            drop_slot(slots, j);
            continue;
        }
        slots[i] = src;
        if (slots[i].he_id > 0 && in_id_map(gco_ids, slots[i].he_id)) gco_ids[slots[i].he_id] = i;
        log_read("Entity with gco_id %d moved to gco_id %d\n", j, i);
        // The move copies the pointers, so the source is emptied to leave them a single owner.
        src = gco_data{0, 0, nullptr, nullptr, nullptr, nullptr};
        ++i;
    }
    return i;
}

// Reads the face into the slots after S, mends its loops, and only then fills S with the open
// solid. Failures after entities were made go through pack_standalone_entities, which needs S
// still empty.
int process_face_gco(int32_t model, int32_t face, int32_t lmat, int32_t layer, ReadIdMap gco_ids, FaceSlots& slots,
                     int32_t* count) {
    if (slots.block == nullptr || count == nullptr || *count < 0 || !in_id_map(gco_ids, face)) {
        log_error("Error: face %d data not read\n", face);
        return -1;
    }
    const int32_t S = *count;
    item_start = S;
    int32_t next = S + 1;
    MassAccumulator acc;
    const int r = RD_face_CATIA(model, face, lmat, layer, S, gco_ids, slots, &next, acc);
    // Nothing was made beyond the reserved slot, so *count stays as it was.
    if (r < 0 && next <= S + 1) return r;
    if (r < 0) {
        *count = pack_standalone_entities(S, next, slots.block->gco_data, gco_ids);
        item_start = *count;
        return r;
    }
    const int32_t F = gco_ids[face];
    // Starts as a failure, so a read that reports success without leaving a face in the new slots
    // also ends in the packing branch.
    int status = -1;
    if (F > S && F < next && slot_entity_type(slots.block->gco_data, F) == GCO_FACE) {
        status = split_single_loop_edges(F, slots, &next);
        if (status == 0) status = repair_null_edges(F, slots, &next);
    }
    // Taken from slots.block only after the split and the repair, which receive slots and next by
    // reference.
    gco_data* all = slots.block->gco_data;
    if (status != 0) {
        if (F > S && F < next && slot_entity_type(all, F) == GCO_FACE) dismantle_face(F, next, all, gco_ids, face);
        *count = pack_standalone_entities(S, next, all, gco_ids);
        item_start = *count;
        return -1;
    }

    const int32_t nfaces[1] = {1};
    const int32_t faceid[1] = {F};
    gco_brep* solid = create_bsolid(2400, 1, 1, nfaces, faceid);
    entity_header* header = create_entity_header(600, GCO_OPEN_SOLID, layer, 'm', 'y', 'y', 'n');
    // Either allocation may have failed alone, so both are released before the face is taken
    // apart.
    if (solid == nullptr || header == nullptr) {
        free_bsolid(&solid);
        if (header != nullptr) free_entity_header(&header);
        log_error("Error: Failure to allocate memory for face read\n");
        dismantle_face(F, next, all, gco_ids, face);
        *count = pack_standalone_entities(S, next, all, gco_ids);
        item_start = *count;
        return -5000;
    }
    all[S] = gco_data{face, 0, header, nullptr, nullptr, solid};
    log_read("  face catia id %d gco tsurf id %d\n", face, S);
    // The map entry moves from the face's slot F to the open solid in S, so later lookups of this
    // face entity find the solid.
    gco_ids[face] = S;

    // The check works on the face slot F, not on the solid, and its result does not affect the
    // return value.
    if (run_options.surf_check != 0 || run_options.surf_check_file != nullptr) surf_check_face(model, all, F);
    if (run_options.mprops != 0 && finish_mass_props(acc)) {
        // Five values are stored, v[0] to v[4]; the log shows only the area and the centre of
        // gravity, v[1] to v[4].
        attach_double_attribute(all, S, kMpropsKey, "MPROPS", 5, acc.v);
        log_mass_props(face, acc);
    }
    *count = next;
    item_start = next;
    return 0;
}
