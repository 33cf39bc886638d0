// Edge removal from face loops (see face_domains.h).
#include "repair/face_domains.h"

#include <vector>

#include "base/message_log.h"
#include "facet/topology_lists.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"

namespace {

// Drops every entry of the face that names the edge, with its (u, v) curve.
void drop_face_entries(gco_face* face, int32_t edge_id) {
    if (face->nedges == nullptr || face->edgeptr == nullptr || face->direction == nullptr) return;
    // The loops lie one after another in the packed arrays, so read walks all old entries while
    // write trails behind it and never passes it; that allows compaction in place. With nedges {3,
    // 2} and the edge at entries 1 and 3, entries 0, 2 and 4 move to 0, 1 and 2, and nedges
    // becomes {2, 1}.
    int read = 0, write = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t n = face->nedges[d] < 0 ? 0 : face->nedges[d];
        int32_t kept = 0;
        for (int32_t k = 0; k < n; ++k, ++read) {
            if (face->edgeptr[read] == edge_id) {
                // Freed here because the next kept entry may overwrite this pointer.
                if (face->curvelist != nullptr) free_pcurve(&face->curvelist[read]);
                continue;
            }
            face->edgeptr[write] = face->edgeptr[read];
            face->direction[write] = face->direction[read];
            if (face->curvelist != nullptr) face->curvelist[write] = face->curvelist[read];
            ++write;
            ++kept;
        }
        // A loop that loses its last entry stays as a loop of zero entries, as ndom is not
        // lowered. A negative count comes out as 0.
        face->nedges[d] = kept;
    }
    // The tail still holds pointers that were copied further down. Clearing them leaves one holder
    // for each curve, so that none can be freed twice.
    for (int i = write; i < read && face->curvelist != nullptr; ++i) face->curvelist[i] = nullptr;
}

}  // namespace

int remove_face_domains(gco_data* slots, int32_t edge_id, int32_t vertex_id) {
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    gco_edge* edge = static_cast<gco_edge*>(slots[edge_id].entity);
    const int32_t gone = edge->vertid[0], kept = edge->vertid[1];
    // The vertex to go has to be the edge's start vertex; the end vertex survives. All checks come
    // before the first change, so a return of -1 leaves the slots as they were.
    if (gone != vertex_id || slot_entity_type(slots, gone) != GCO_VERTEX || slot_entity_type(slots, kept) != GCO_VERTEX)
        return -1;

    const int nface = edge->nface < 0 ? 0 : (edge->nface > 2 ? 2 : edge->nface);
    for (int k = 0; k < nface; ++k) {
        const int32_t f = edge->faceid[k];
        // A face on both sides of the edge lost all its entries for it in the first pass.
        if (k == 1 && f == edge->faceid[0]) continue;
        if (slot_entity_type(slots, f) == GCO_FACE) drop_face_entries(static_cast<gco_face*>(slots[f].entity), edge_id);
    }

    gco_vertex* vk = static_cast<gco_vertex*>(slots[kept].entity);
    // The kept vertex no longer lists the removed edge.
    int32_t w = 0;
    for (int32_t j = 0; vk->edgelist != nullptr && j < vk->ncurves; ++j)
        if (vk->edgelist[j] != edge_id) vk->edgelist[w++] = vk->edgelist[j];
    vk->ncurves = w;
    if (gone != kept) {
        const gco_vertex* vg = static_cast<const gco_vertex*>(slots[gone].entity);
        // The walk runs over a copy, so it does not depend on the vertex lists staying put while
        // edges are added to the kept vertex.
        std::vector<int32_t> others;
        if (vg->edgelist != nullptr && vg->ncurves > 0) others.assign(vg->edgelist, vg->edgelist + vg->ncurves);
        for (int32_t e : others) {
            if (e == edge_id || slot_entity_type(slots, e) != GCO_EDGE) continue;
            gco_edge* other = static_cast<gco_edge*>(slots[e].entity);
            // Both ends are tested, so an edge closed at the vanishing vertex ends up closed at
            // the kept one.
            for (int32_t& v : other->vertid)
                if (v == gone) v = kept;
            // An edge that already joined the two vertices is in the kept list before the merge
            // and must not be entered twice.
            bool listed = false;
            for (int32_t j = 0; vk->edgelist != nullptr && j < vk->ncurves; ++j) listed = listed || vk->edgelist[j] == e;
            if (!listed) vertex_add_edge(slots, kept, e);
        }
    }
    // The curve id is read before the edge that holds it is freed.
    const int32_t curve = edge->curvid;
    if (curve > 0 && curve != edge_id) free_gco_entity_slot(slots, curve);
    free_gco_entity_slot(slots, edge_id);
    // This comes last, once the other edges point to the kept vertex. A closed edge has the same
    // vertex at both ends, and that one stays.
    if (gone != kept) free_gco_entity_slot(slots, gone);
    return 0;
}

int remove_short_edge_face(gco_data* slots, int32_t face_id, double tol) {
    (void)slots;
    log_debug("remove_short_edge_face : not built yet - face %d not removed (tol %g)\n", face_id, tol);
    return -1;
}

int trim_edge_curve_to_vertices(gco_data* slots, int32_t edge_id, double tol) {
    (void)slots;
    log_debug("trim_edge_curve_to_vertices : not built yet - edge %d not trimmed (tol %g)\n", edge_id, tol);
    return -1;
}

int edge_curve_end_data(gco_data* slots, int32_t edge_id, double params[2]) {
    (void)slots;
    (void)params;
    log_debug("edge_curve_end_data : not built yet - edge %d\n", edge_id);
    return -1;
}

int validate_solid(gco_data* slots, int32_t solid_id) {
    (void)slots;
    log_debug("validate_solid : not built yet - solid %d taken as it is\n", solid_id);
    return 0;
}

int process_double_edges(gco_data* slots, int32_t edge_id) {
    (void)slots;
    log_debug("process_double_edges : not built yet - edge %d kept\n", edge_id);
    return -1;
}

int split_single_edge_loops(gco_data* slots, int32_t face_id, int32_t* next) {
    (void)slots;
    (void)next;
    log_debug("split_single_edge_loops : not built yet - face %d kept\n", face_id);
    return -1;
}
