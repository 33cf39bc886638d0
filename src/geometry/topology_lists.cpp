// Lists of the topology objects (see topology_lists.h).
#include "geometry/topology_lists.h"

#include <cstdlib>
#include <cstring>

#include "gco/gco_memory.h"
#include "gco/gco_types.h"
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
