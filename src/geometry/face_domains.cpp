// Edge removal from face loops (see face_domains.h).
#include "geometry/face_domains.h"

#include <algorithm>
#include <vector>

#include "base/message_log.h"
#include "geometry/topology_lists.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/entity_deletion.h"

namespace {

// Drops every entry of the face that names the edge, with its (u, v) curve.
void drop_face_entries(gco_face* face, int32_t edge_id) {
    if (face->nedges == nullptr || face->edgeptr == nullptr || face->direction == nullptr) return;
    int read = 0, write = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t n = face->nedges[d] < 0 ? 0 : face->nedges[d];
        int32_t kept = 0;
        for (int32_t k = 0; k < n; ++k, ++read) {
            if (face->edgeptr[read] == edge_id) {
                if (face->curvelist != nullptr) free_pcurve(&face->curvelist[read]);
                continue;
            }
            face->edgeptr[write] = face->edgeptr[read];
            face->direction[write] = face->direction[read];
            if (face->curvelist != nullptr) face->curvelist[write] = face->curvelist[read];
            ++write;
            ++kept;
        }
        face->nedges[d] = kept;
    }
    for (int i = write; i < read && face->curvelist != nullptr; ++i) face->curvelist[i] = nullptr;
}

// Takes every listing of edge_id out of the edge list of vertex v.
void unlist_vertex_edge(gco_data* slots, int32_t v, int32_t edge_id) {
    if (slot_entity_type(slots, v) != GCO_VERTEX) return;
    gco_vertex* vertex = static_cast<gco_vertex*>(slots[v].entity);
    int32_t w = 0;
    for (int32_t j = 0; vertex->edgelist != nullptr && j < vertex->ncurves; ++j)
        if (vertex->edgelist[j] != edge_id) vertex->edgelist[w++] = vertex->edgelist[j];
    vertex->ncurves = w;
}

// True when vertex v lists no edge but edge_id.
bool only_edge_of(gco_data* slots, int32_t v, int32_t edge_id) {
    if (slot_entity_type(slots, v) != GCO_VERTEX) return false;
    const gco_vertex* vertex = static_cast<const gco_vertex*>(slots[v].entity);
    if (vertex->edgelist == nullptr || vertex->ncurves < 1 || vertex->ncurves > 2) return false;
    for (int32_t j = 0; j < vertex->ncurves; ++j)
        if (vertex->edgelist[j] != edge_id) return false;
    return true;
}

// The two uses of a seam edge: its face (both its faces), which names it
// exactly twice, both times in one loop. The face, that loop, the loop's
// first entry and the two positions i < k; false when the edge is no such
// seam.
struct double_use {
    gco_face* face = nullptr;
    int32_t domain = -1, first = 0, i = -1, k = -1;
};
bool find_double_use(gco_data* slots, int32_t edge_id, double_use* use) {
    if (edge_id <= 0 || slot_entity_type(slots, edge_id) != GCO_EDGE) return false;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    if (edge->nface != 2 || edge->faceid[0] != edge->faceid[1] || slot_entity_type(slots, edge->faceid[0]) != GCO_FACE)
        return false;
    gco_face* face = static_cast<gco_face*>(slots[edge->faceid[0]].entity);
    if (face->ndom < 1 || face_entry_count(face) < 2 || face->direction == nullptr) return false;
    int found = 0;
    int32_t at = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        for (int32_t j = at; j < at + face->nedges[d]; ++j) {
            if (face->edgeptr[j] != edge_id) continue;
            if (++found > 2) return false;
            if (found == 1) {
                use->domain = d;
                use->first = at;
                use->i = j;
            } else {
                if (d != use->domain) return false;
                use->k = j;
            }
        }
        at += face->nedges[d];
    }
    use->face = face;
    return found == 2;
}

// Removes entry j of the face's flat entry lists (its curve freed), the later
// entries moving down one place; the loop counts are left to the caller.
void drop_entry(gco_face* face, int32_t j) {
    const int32_t n = face_entry_count(face);
    if (face->curvelist != nullptr) free_pcurve(&face->curvelist[j]);
    for (int32_t m = j; m + 1 < n; ++m) {
        face->edgeptr[m] = face->edgeptr[m + 1];
        face->direction[m] = face->direction[m + 1];
        if (face->curvelist != nullptr) face->curvelist[m] = face->curvelist[m + 1];
    }
    if (face->curvelist != nullptr) face->curvelist[n - 1] = nullptr;
}

}  // namespace

int remove_adjacent_double_edge(gco_data* slots, int32_t edge_id, int32_t domain, int32_t i, int32_t k) {
    double_use use;
    if (!find_double_use(slots, edge_id, &use) || use.domain != domain || use.i != i || use.k != k) return -1;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    const int32_t ends[2] = {edge->vertid[0], edge->vertid[1]};
    const bool alone[2] = {only_edge_of(slots, ends[0], edge_id), only_edge_of(slots, ends[1], edge_id)};
    drop_entry(use.face, i);
    drop_entry(use.face, k - 1);
    use.face->nedges[domain] -= 2;
    for (int e = 0; e < 2; ++e) {
        if (e == 1 && ends[1] == ends[0]) break;
        if (alone[e]) {
            delete_gco_entity(slots, ends[e]);
        } else {
            unlist_vertex_edge(slots, ends[e], edge_id);
        }
    }
    delete_gco_entity(slots, edge_id);
    return 0;
}

int remove_face_domains(gco_data* slots, int32_t edge_id, int32_t vertex_id) {
    if (slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    gco_edge* edge = static_cast<gco_edge*>(slots[edge_id].entity);
    const int32_t gone = edge->vertid[0], kept = edge->vertid[1];
    if (gone != vertex_id || slot_entity_type(slots, gone) != GCO_VERTEX || slot_entity_type(slots, kept) != GCO_VERTEX)
        return -1;

    const int nface = edge->nface < 0 ? 0 : (edge->nface > 2 ? 2 : edge->nface);
    for (int k = 0; k < nface; ++k) {
        const int32_t f = edge->faceid[k];
        if (k == 1 && f == edge->faceid[0]) continue;
        if (slot_entity_type(slots, f) == GCO_FACE) drop_face_entries(static_cast<gco_face*>(slots[f].entity), edge_id);
    }

    gco_vertex* vk = static_cast<gco_vertex*>(slots[kept].entity);
    // The kept vertex no longer lists the removed edge.
    unlist_vertex_edge(slots, kept, edge_id);
    if (gone != kept) {
        const gco_vertex* vg = static_cast<const gco_vertex*>(slots[gone].entity);
        std::vector<int32_t> others;
        if (vg->edgelist != nullptr && vg->ncurves > 0) others.assign(vg->edgelist, vg->edgelist + vg->ncurves);
        for (int32_t e : others) {
            if (e == edge_id || slot_entity_type(slots, e) != GCO_EDGE) continue;
            gco_edge* other = static_cast<gco_edge*>(slots[e].entity);
            for (int32_t& v : other->vertid)
                if (v == gone) v = kept;
            bool listed = false;
            for (int32_t j = 0; vk->edgelist != nullptr && j < vk->ncurves; ++j) listed = listed || vk->edgelist[j] == e;
            if (!listed) vertex_add_edge(slots, kept, e);
        }
    }
    const int32_t curve = edge->curvid;
    if (curve > 0 && curve != edge_id) free_gco_entity_slot(slots, curve);
    free_gco_entity_slot(slots, edge_id);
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
    if (slots == nullptr || params == nullptr || slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const auto* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    if (edge == nullptr || edge->curvid <= 0 || slots[edge->curvid].entity == nullptr) return -1;
    double found[2] = {0, 0};
    // A closed edge runs over its whole curve: its one vertex stands at both ends.
    if (edge->vertid[0] == edge->vertid[1]) {
        if (get_gco_curve_extents(slots, edge->curvid, &found[0], &found[1]) != 0) return -1;
        params[0] = found[0];
        params[1] = found[1];
        return 0;
    }
    for (int k = 0; k < 2; ++k) {
        const int32_t vertex_id = edge->vertid[k];
        if (vertex_id <= 0 || slot_entity_type(slots, vertex_id) != GCO_VERTEX || slots[vertex_id].entity == nullptr)
            return -1;
        const auto* vertex = static_cast<const gco_vertex*>(slots[vertex_id].entity);
        double foot[3], distance = 0;
        if (project_point_to_gco_curve(slots, edge->curvid, vertex->org, foot, &found[k], &distance) != 0) return -1;
    }
    params[0] = found[0];
    params[1] = found[1];
    return 0;
}

int validate_solid(gco_data* slots, int32_t solid_id) {
    (void)slots;
    log_debug("validate_solid : not built yet - solid %d taken as it is\n", solid_id);
    return 0;
}

int process_double_edges(gco_data* slots, int32_t edge_id) {
    double_use use;
    if (!find_double_use(slots, edge_id, &use)) return -1;
    gco_face* face = use.face;
    const int32_t n = face->nedges[use.domain], first = use.first, last = first + n - 1, i = use.i, k = use.k;
    if (k == i + 1 || (i == first && k == last)) return remove_adjacent_double_edge(slots, edge_id, use.domain, i, k);

    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    const int32_t v0 = edge->vertid[0], v1 = edge->vertid[1];
    const bool forward = face->direction[i] >= 1;
    // The loop falls into part A (the entries before i, then those after k)
    // and part B (those between). A part of null entries only closes at the
    // seam's end vertex it lies at: it becomes a vertex loop there.
    std::vector<int32_t> part_a, part_b;
    for (int32_t j = first; j < i; ++j) part_a.push_back(j);
    for (int32_t j = k + 1; j <= last; ++j) part_a.push_back(j);
    for (int32_t j = i + 1; j < k; ++j) part_b.push_back(j);
    auto all_null = [&](const std::vector<int32_t>& part) {
        return std::all_of(part.begin(), part.end(), [&](int32_t j) { return face->edgeptr[j] == 0; });
    };
    const int32_t vertex_a = all_null(part_a) ? (forward ? v0 : v1) : 0;
    const int32_t vertex_b = all_null(part_b) ? (forward ? v1 : v0) : 0;

    int32_t* counts = static_cast<int32_t*>(gco_realloc(face->nedges, sizeof(int32_t) * (face->ndom + 1)));
    if (counts == nullptr) return -1;
    face->nedges = counts;

    // The loop's entries in their new order, the two uses' curves freed.
    std::vector<int32_t> ptr, dir;
    std::vector<gco_pcurve*> curves;
    for (const std::vector<int32_t>* part : {&part_a, &part_b}) {
        const int32_t vertex = part == &part_a ? vertex_a : vertex_b;
        for (int32_t j : *part) {
            ptr.push_back(vertex > 0 ? -vertex : face->edgeptr[j]);
            dir.push_back(face->direction[j]);
            curves.push_back(face->curvelist != nullptr ? face->curvelist[j] : nullptr);
        }
    }
    if (face->curvelist != nullptr) {
        free_pcurve(&face->curvelist[i]);
        free_pcurve(&face->curvelist[k]);
    }
    const int32_t total = face_entry_count(face);
    for (size_t m = 0; m < ptr.size(); ++m) {
        face->edgeptr[first + m] = ptr[m];
        face->direction[first + m] = dir[m];
        if (face->curvelist != nullptr) face->curvelist[first + m] = curves[m];
    }
    for (int32_t m = last + 1; m < total; ++m) {
        face->edgeptr[m - 2] = face->edgeptr[m];
        face->direction[m - 2] = face->direction[m];
        if (face->curvelist != nullptr) face->curvelist[m - 2] = face->curvelist[m];
    }
    if (face->curvelist != nullptr) face->curvelist[total - 1] = face->curvelist[total - 2] = nullptr;
    for (int32_t d = face->ndom; d > use.domain + 1; --d) face->nedges[d] = face->nedges[d - 1];
    face->nedges[use.domain] = static_cast<int32_t>(part_a.size());
    face->nedges[use.domain + 1] = static_cast<int32_t>(part_b.size());
    ++face->ndom;

    // The edge leaves its vertices; one left with nothing that no new vertex
    // loop holds is reported.
    for (int e = 0; e < 2; ++e) {
        const int32_t v = e == 0 ? v0 : v1;
        if (e == 1 && v1 == v0) break;
        unlist_vertex_edge(slots, v, edge_id);
        if (slot_entity_type(slots, v) != GCO_VERTEX || v == vertex_a || v == vertex_b) continue;
        if (static_cast<const gco_vertex*>(slots[v].entity)->ncurves == 0)
            log_warn("Inconsistency in vertex %d processing for double edge %d\n", v, edge_id);
    }
    delete_gco_entity(slots, edge_id);
    return 0;
}

int split_single_edge_loops(gco_data* slots, int32_t face_id, int32_t* next) {
    (void)slots;
    (void)next;
    log_debug("split_single_edge_loops : not built yet - face %d kept\n", face_id);
    return -1;
}
