// Removal of one face from its solid (see solid_face_deletion.h).
#include "geometry/solid_face_deletion.h"

#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/entity_deletion.h"
#include "geometry/topology_lists.h"

namespace {

bool in_block(int32_t id, int32_t num_ents) { return id > 0 && id < num_ents; }

template <typename T>
T* object_of(gco_data* slots, int32_t num_ents, int32_t id, int type) {
    if (!in_block(id, num_ents) || slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// The shell position of face_id in the solid's face list: 0 with the shell and
// the position in faceid; -1 when the list cannot be read or lacks the face.
int find_in_solid(const gco_brep* solid, int32_t face_id, int32_t* shell, int64_t* position) {
    if (solid->nshells <= 0 || solid->nfaces == nullptr || solid->faceid == nullptr) return -1;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total <= 0) return -1;
    int64_t at = 0;
    for (int32_t s = 0; s < solid->nshells; ++s) {
        for (int32_t f = 0; f < solid->nfaces[s]; ++f, ++at) {
            if (solid->faceid[at] != face_id) continue;
            *shell = s;
            *position = at;
            return 0;
        }
    }
    return -1;
}

// 1 when a live face other than face_id lies on surface_id.
bool surface_used_elsewhere(gco_data* slots, int32_t num_ents, int32_t surface_id, int32_t face_id) {
    for (int32_t id = 1; id < num_ents; ++id) {
        if (id == face_id || slots[id].he_id < 0) continue;
        const auto* face = object_of<gco_face>(slots, num_ents, id, GCO_FACE);
        if (face != nullptr && face->surfid == surface_id) return true;
    }
    return false;
}

// 1 when another live edge than edge_id lies on curve_id.
bool curve_used_elsewhere(gco_data* slots, int32_t num_ents, int32_t curve_id, int32_t edge_id) {
    for (int32_t id = 1; id < num_ents; ++id) {
        if (id == edge_id) continue;
        const auto* edge = object_of<gco_edge>(slots, num_ents, id, GCO_EDGE);
        if (edge != nullptr && slots[id].he_id >= 0 && edge->curvid == curve_id) return true;
    }
    return false;
}

// 1 when a live face other than face_id uses vertex_id as a vertex loop.
bool vertex_loop_elsewhere(gco_data* slots, int32_t num_ents, int32_t vertex_id, int32_t face_id) {
    for (int32_t id = 1; id < num_ents; ++id) {
        if (id == face_id) continue;
        const auto* face = object_of<gco_face>(slots, num_ents, id, GCO_FACE);
        if (face == nullptr || slots[id].he_id < 0) continue;
        const int64_t uses = face_entry_count(face);
        for (int64_t k = 0; k < uses; ++k)
            if (face->edgeptr[k] == -vertex_id) return true;
    }
    return false;
}

// Removes edge_id from the vertex's edge list.
void drop_edge_from_vertex(gco_vertex* vertex, int32_t edge_id) {
    if (vertex->edgelist == nullptr || vertex->ncurves <= 0) return;
    int32_t kept = 0;
    for (int32_t k = 0; k < vertex->ncurves; ++k)
        if (vertex->edgelist[k] != edge_id) vertex->edgelist[kept++] = vertex->edgelist[k];
    vertex->ncurves = kept;
}

bool is_curve_type(int type) {
    return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE || type == GCO_COMP_CRV;
}

}  // namespace

int delete_solid_face(gco_data* slots, int32_t num_ents, int32_t face_id) {
    auto* face = object_of<gco_face>(slots, num_ents, face_id, GCO_FACE);
    if (face == nullptr) return -1;
    int32_t solid_id = face->solid;
    // Slot 0 can hold the solid in a working block of one solid.
    const int solid_type = solid_id >= 0 && solid_id < num_ents ? slot_entity_type(slots, solid_id) : 0;
    int32_t shell = 0;
    int64_t position = 0;
    gco_brep* solid = nullptr;
    if (solid_type == GCO_BREP || solid_type == GCO_OPEN_SOLID) {
        solid = static_cast<gco_brep*>(slots[solid_id].entity);
        if (find_in_solid(solid, face_id, &shell, &position) != 0) return -2;
    } else {
        return -2;
    }

    std::vector<int32_t> loose_vertices;
    bool opened = false;   // an edge is left with one face: the shell has a hole
    const int64_t uses = face_entry_count(face);
    for (int64_t k = 0; k < uses; ++k) {
        const int32_t entry = face->edgeptr[k];
        if (entry < 0) {
            if (in_block(-entry, num_ents)) loose_vertices.push_back(-entry);
            continue;
        }
        auto* edge = object_of<gco_edge>(slots, num_ents, entry, GCO_EDGE);
        if (edge == nullptr) continue;
        const int32_t nface = edge->nface < 0 ? 0 : (edge->nface > 2 ? 2 : edge->nface);
        int32_t kept = 0;
        for (int32_t f = 0; f < nface; ++f)
            if (edge->faceid[f] != face_id) edge->faceid[kept++] = edge->faceid[f];
        for (int32_t f = kept; f < 2; ++f) edge->faceid[f] = -1;
        edge->nface = kept;
        if (kept > 0) {
            opened = true;
            continue;
        }
        // The face's own edge: it goes, with its curve, and leaves its vertices.
        for (const int32_t v : edge->vertid) {
            auto* vertex = object_of<gco_vertex>(slots, num_ents, v, GCO_VERTEX);
            if (vertex == nullptr) continue;
            drop_edge_from_vertex(vertex, entry);
            loose_vertices.push_back(v);
        }
        const int32_t curve = edge->curvid;
        if (in_block(curve, num_ents) && is_curve_type(slot_entity_type(slots, curve)) &&
            !curve_used_elsewhere(slots, num_ents, curve, entry))
            delete_gco_entity(slots, curve);
        delete_gco_entity(slots, entry);
    }
    for (const int32_t v : loose_vertices) {
        const auto* vertex = object_of<gco_vertex>(slots, num_ents, v, GCO_VERTEX);
        if (vertex != nullptr && vertex->ncurves == 0 && !vertex_loop_elsewhere(slots, num_ents, v, face_id))
            delete_gco_entity(slots, v);
    }

    // Out of the solid's list; the solid is open from now on.
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    for (int64_t k = position; k + 1 < total; ++k) solid->faceid[k] = solid->faceid[k + 1];
    --solid->nfaces[shell];
    if (opened) {
        solid->complet = 1;
        if (slots[solid_id].header != nullptr) slots[solid_id].header->entity_type = GCO_OPEN_SOLID;
    }

    const int32_t surface = face->surfid;
    if (in_block(surface, num_ents) && surface != face_id && slot_entity_type(slots, surface) != 0 &&
        !surface_used_elsewhere(slots, num_ents, surface, face_id))
        delete_gco_entity(slots, surface);
    delete_gco_entity(slots, face_id);
    return 0;
}
