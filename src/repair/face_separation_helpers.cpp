// Face-separation helpers (see face_separation_helpers.h).
#include "repair/face_separation_helpers.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/topology_lists.h"
#include "repair/face_separation.h"

namespace {

constexpr int32_t kSurfaceColour = 0x00FF00;   // COLOUR value of a copied surface
constexpr int32_t kCurveColour = 0xFF0000;     // COLOUR value of a copied edge curve

// The object of slot id when id lies inside the block and the slot holds an
// object of the type, else null.
template <typename T>
T* helper_block_object(const gco_block* block, int32_t id, int type) {
    // Negative ids give null as well, so the vertex entries of a face fall out of the edge lookups
    // below without a test of their own.
    if (block == nullptr || block->gco_data == nullptr || id < 0 || id >= block->num_ents) return nullptr;
    return slot_object<T>(block->gco_data, id, type);
}

// The start vertex of an edge use.
int32_t use_start_vertex(const gco_edge* edge, int32_t direction) {
    // split_multi_edge_vertices picks the end it rewrites with the same direction test; the two
    // must agree, or the wrong end would be moved to the new vertex.
    return direction < 1 ? edge->vertid[1] : edge->vertid[0];
}

// Copies entity id of the source, the face's surface (surface true) or an
// edge curve, into the target's next slot as a coloured free-standing entity
// on *layer. false, the slot left unused, when it could not be copied.
bool copy_coloured(gco_block* target, int32_t* layer, gco_block* source, int32_t id, bool surface,
                   int32_t face_id) {
    // The slot is not checked against max_ents here: the caller must have made room. It counts as
    // used only when num_ents is raised at the end.
    const int32_t slot = target->num_ents;
    if (id < 0 || id >= source->num_ents ||
        !is_face_geometry_type(slot_entity_type(source->gco_data, id), surface) ||
        copy_gco_entity(source->gco_data, id, target->gco_data, slot) != 0) {
        log_error("Error trying to copy %s id %d of face id %d\n", surface ? "surface" : "curve", id, face_id);
        // A failed copy may have left something in the slot. As num_ents is not raised, the next
        // copy goes into this same slot.
        free_gco_entity_slot(target->gco_data, slot);
        set_unused_slot(target->gco_data[slot]);
        return false;
    }
    update_colour_attribute(target->gco_data, slot, 100, surface ? kSurfaceColour : kCurveColour);
    target->gco_data[slot].header->usage = 'n';
    target->gco_data[slot].header->layer_number = *layer;
    // The layer advances only on success, so the layers used have no gaps. Starting at 10, a
    // surface and four curves take layers 10 to 14 and leave 15 for the next call.
    ++*layer;
    ++target->num_ents;
    return true;
}

}   // namespace

int get_sewing_tolerance(gco_data* slots, int32_t id, double* value) {
    // The slot count is not known here, so the caller must pass an id inside the array. *value is
    // written only when 1 is returned, so a default put there beforehand survives.
    if (slots == nullptr || id < 0 || value == nullptr || slots[id].attributes == nullptr) return 0;
    int index = -1;
    if (find_attribute_by_key(slots, id, ATTR_KEY_SEWING_TOLERANCE, &index) != 0) return 0;
    int32_t key = 0;
    char type = 0;
    int n = 0;
    // The row must hold doubles and at least one of them before it is read as such.
    if (get_attribute_row_info(slots, id, index, &key, &type, &n) != 0 || type != 'd' || n < 1) return 0;
    double first = 0.0;
    int room = 1;
    // One value of room for a longer row reads the first and reports -1.
    get_attribute_doubles(slots, id, index, &room, &first);
    // A count below 1 means that no value was delivered; infinities and NaN are treated like a
    // missing attribute.
    if (room < 1 || !std::isfinite(first)) return 0;
    *value = first;
    return 1;
}

int split_multi_edge_vertices(gco_block* block, int32_t solid_id) {
    const auto* brep = helper_block_object<const gco_brep>(block, solid_id, GCO_BREP);
    if (brep == nullptr) brep = helper_block_object<const gco_brep>(block, solid_id, GCO_OPEN_SOLID);
    if (brep == nullptr) return 0;
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    if (total <= 0 || brep->faceid == nullptr) return 0;
    for (int64_t p = 0; p < total; ++p) {
        const int32_t face_id = brep->faceid[p];
        auto* face = helper_block_object<gco_face>(block, face_id, GCO_FACE);
        if (face == nullptr || face_entry_count(face) < 0) continue;
        int32_t first = 0;
        // first advances in the loop header, so the continue for a loop without edges still moves
        // on to the next loop's entries.
        for (int32_t d = 0; d < face->ndom; first += face->nedges[d], ++d) {
            const int32_t n = face->nedges[d];
            // The use before the first is the loop's last edge use.
            int32_t previous = 0;
            // Walks back to the last entry that really is an edge, passing over null and vertex
            // entries. 0 doubles as the mark for none found.
            for (int32_t i = first + n - 1; i >= first && previous == 0; --i)
                if (helper_block_object<gco_edge>(block, face->edgeptr[i], GCO_EDGE) != nullptr)
                    previous = face->edgeptr[i];
            if (previous == 0) continue;
            for (int32_t i = first; i < first + n; ++i) {
                const int32_t e = face->edgeptr[i];
                auto* edge = helper_block_object<gco_edge>(block, e, GCO_EDGE);
                if (edge == nullptr) continue;
                const int32_t v = use_start_vertex(edge, face->direction[i]);
                auto* vertex = helper_block_object<gco_vertex>(block, v, GCO_VERTEX);
                auto* p_edge = helper_block_object<gco_edge>(block, previous, GCO_EDGE);
                // Finds which end of the previous edge meets this use at v. With -1 the two edges
                // do not share v and the corner is left alone.
                const int p_end = p_edge == nullptr ? -1 : p_edge->vertid[0] == v ? 0 : p_edge->vertid[1] == v ? 1 : -1;
                // A vertex with one or two edges needs no split, and a loop of a single edge has
                // no second edge to pair with. Example: at a vertex of four edges a, b, c, d, the
                // corner of a and b moves to a new vertex, and c and d stay on the old one.
                if (vertex != nullptr && vertex->ncurves > 2 && previous != e && p_end >= 0) {
                    // Room is made before the new slot is used. Growing may move the slot array,
                    // so the reference to the slot is taken only afterwards.
                    if (block->num_ents >= block->max_ents && grow_gco_block(block, 2) != 0) return -1;
                    const int32_t pair[2] = {e, previous};
                    gco_vertex* made = create_vertex(2300, vertex->org, static_cast<int>(solid_id), 2, pair);
                    entity_header* header = made ? copy_entity_header(&block->gco_data[v].header) : nullptr;
                    // num_ents has not been raised yet, so the block gains no half-filled slot.
                    // Splits made earlier stay in place when -1 is returned.
                    if (header == nullptr) {
                        free_vertex(&made);
                        return -1;
                    }
                    const int32_t slot = block->num_ents++;
                    gco_data& s = block->gco_data[slot];
                    s.header = header;
                    s.entity = made;
                    s.he_id = block->gco_data[v].he_id;
                    s.tg_id = block->gco_data[v].tg_id;
                    // Both edges must be moved to the new vertex and also taken off the old one's
                    // list. Doing only one of these would break the two-way link between edge and
                    // vertex that check_face_links tests.
                    edge->vertid[face->direction[i] < 1 ? 1 : 0] = slot;
                    p_edge->vertid[p_end] = slot;
                    int_array_remove_value(vertex, e);
                    int_array_remove_value(vertex, previous);
                }
                // Only edge entries get this far, so a null or vertex entry between two edges does
                // not hide that they are neighbours.
                previous = e;
            }
        }
    }
    return 0;
}

int copy_face_geometry_coloured(gco_block* target, int32_t* layer, gco_block* source, int32_t face_id) {
    if (target == nullptr || layer == nullptr || target->num_ents < 0) return -1;
    const auto* face = helper_block_object<const gco_face>(source, face_id, GCO_FACE);
    if (face == nullptr) return -1;
    const int entries = face_entry_count(face);
    if (entries < 0) return -1;
    // An upper bound: one slot for the surface and one for each entry, though null and vertex
    // entries take none. It is computed in 64 bits so that the sum cannot overflow before it is
    // tested.
    const int64_t needed = static_cast<int64_t>(target->num_ents) + entries + 1;
    if (needed > INT32_MAX) return -1;
    // Grows by the shortfall only: 10 used slots, 4 entries and room for 12 need 15, so 3 are
    // added.
    if (needed > target->max_ents &&
        grow_gco_block(target, static_cast<int>(needed - target->max_ents)) != 0)
        return -1;
    if (needed > target->max_ents || target->gco_data == nullptr) return -1;
    // The result is ignored here and for the curves: a piece that cannot be copied is logged, the
    // rest is still copied, and the function returns 0.
    copy_coloured(target, layer, source, face->surfid, true, face_id);
    for (int i = 0; i < entries; ++i) {
        const int32_t e = face->edgeptr[i];
        // Uses are not merged, so an edge that occurs twice in the face has its curve copied
        // twice, each time on a layer of its own.
        if (e <= 0) continue;
        const auto* edge = helper_block_object<const gco_edge>(source, e, GCO_EDGE);
        if (edge == nullptr) {
            log_error("Error trying to copy curve of edge id %d of face id %d\n", e, face_id);
            continue;
        }
        copy_coloured(target, layer, source, edge->curvid, false, face_id);
    }
    return 0;
}
