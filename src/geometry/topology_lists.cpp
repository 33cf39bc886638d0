// Lists of the topology objects (see topology_lists.h).
#include "geometry/topology_lists.h"

#include <cstdlib>
#include <cstring>

#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"

int vertex_add_edge(gco_data* slots, int32_t vertex_id, int32_t edge_id) {
    if (slot_entity_type(slots, vertex_id) != GCO_VERTEX) return -1;
    gco_vertex* vertex = static_cast<gco_vertex*>(slots[vertex_id].entity);
    const int32_t n = vertex->ncurves < 0 || vertex->edgelist == nullptr ? 0 : vertex->ncurves;
    if (n == INT32_MAX) return -1;
    auto* list = static_cast<int32_t*>(gco_malloc(sizeof(int32_t) * static_cast<size_t>(n + 1)));
    if (list == nullptr) return -1;
    if (n > 0) std::memcpy(list, vertex->edgelist, sizeof(int32_t) * static_cast<size_t>(n));
    list[n] = edge_id;
    std::free(vertex->edgelist);
    vertex->edgelist = list;
    vertex->ncurves = n + 1;
    return 0;
}

int face_entry_count(const gco_face* face) {
    if (face == nullptr || face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) return -1;
    long total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        total += face->nedges[d];
    }
    if (total > 0x3fffffffL || (total > 0 && (face->edgeptr == nullptr || face->direction == nullptr))) return -1;
    return static_cast<int>(total);
}

int int_array_remove_value(gco_vertex* vertex, int32_t value) {
    if (vertex == nullptr) return -1;
    const int32_t n = vertex->ncurves < 0 || vertex->edgelist == nullptr ? 0 : vertex->ncurves;
    int32_t kept = 0;
    for (int32_t j = 0; j < n; ++j)
        if (vertex->edgelist[j] != value) vertex->edgelist[kept++] = vertex->edgelist[j];
    vertex->ncurves = kept;
    return 0;
}

int insert_face_loop_edge(gco_face* face, int32_t d, int32_t e, int32_t new_edge_id) {
    const int total = face_entry_count(face);
    if (total < 0 || d < 0 || d >= face->ndom) return -1;
    int32_t first_of_d = 0;
    for (int32_t k = 0; k < d; ++k) first_of_d += face->nedges[k];
    if (e < first_of_d || e >= first_of_d + face->nedges[d]) return -1;

    // Everything that can fail comes first, so that a failure leaves the face
    // as it was.
    const size_t grown = static_cast<size_t>(total) + 1;
    auto edgeptr = static_cast<int32_t*>(gco_malloc(grown * sizeof(int32_t)));
    auto direction = static_cast<int32_t*>(gco_malloc(grown * sizeof(int32_t)));
    gco_pcurve** curvelist = nullptr;
    if (face->curvelist != nullptr) curvelist = static_cast<gco_pcurve**>(gco_calloc(grown, sizeof(gco_pcurve*)));
    gco_pcurve* copy = nullptr;
    if (face->curvelist != nullptr && face->curvelist[e] != nullptr) copy = copy_pcurve(&face->curvelist[e]);
    const bool copied = face->curvelist == nullptr || face->curvelist[e] == nullptr || copy != nullptr;
    if (edgeptr == nullptr || direction == nullptr || (face->curvelist != nullptr && curvelist == nullptr) ||
        !copied) {
        std::free(edgeptr);
        std::free(direction);
        std::free(curvelist);
        if (copy != nullptr) free_pcurve(&copy);
        return -1;
    }
    for (int32_t k = 0; k < total; ++k) {
        const int32_t to = k <= e ? k : k + 1;
        edgeptr[to] = face->edgeptr[k];
        direction[to] = face->direction[k];
        if (curvelist != nullptr) curvelist[to] = face->curvelist[k];
    }
    direction[e + 1] = direction[e];
    if (direction[e] >= 1) {
        edgeptr[e + 1] = new_edge_id;
    } else {
        edgeptr[e + 1] = edgeptr[e];
        edgeptr[e] = new_edge_id;
    }
    if (curvelist != nullptr) curvelist[e + 1] = copy;
    std::free(face->edgeptr);
    std::free(face->direction);
    std::free(face->curvelist);
    face->edgeptr = edgeptr;
    face->direction = direction;
    face->curvelist = curvelist;
    ++face->nedges[d];
    return 0;
}

int edge_partner_use(gco_data* slots, int32_t face_id, int32_t e, int32_t* other_face, int32_t* other_entry,
                     int32_t* other_loop) {
    if (slots == nullptr || other_face == nullptr || other_entry == nullptr || other_loop == nullptr ||
        slot_entity_type(slots, face_id) != GCO_FACE)
        return -1;
    const gco_face* face = static_cast<const gco_face*>(slots[face_id].entity);
    if (e < 0 || e >= face_entry_count(face)) return -1;
    const int32_t edge_id = face->edgeptr[e];
    if (edge_id <= 0 || slot_entity_type(slots, edge_id) != GCO_EDGE) return -1;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[edge_id].entity);
    if (edge->nface < 2) return -1;
    const int32_t other = edge->faceid[0] == face_id ? edge->faceid[1] : edge->faceid[0];
    *other_face = other;
    *other_entry = -1;
    *other_loop = -1;
    if (other < 0 || slot_entity_type(slots, other) != GCO_FACE) return 0;
    const gco_face* of = static_cast<const gco_face*>(slots[other].entity);
    if (face_entry_count(of) < 0) return 0;
    int32_t start = 0;
    for (int32_t d = 0; d < of->ndom; ++d) {
        for (int32_t i = start; i < start + of->nedges[d]; ++i) {
            if (of->edgeptr[i] != edge_id || (other == face_id && i == e)) continue;
            *other_entry = i;
            *other_loop = d;
            return 0;
        }
        start += of->nedges[d];
    }
    return 0;
}
