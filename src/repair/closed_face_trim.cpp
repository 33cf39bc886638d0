// The surface of a face on a closed psurface trimmed to the face's part of
// the period (see brep_preparation.h): a kernel face on a whole closed
// period whose loops cover only part of it meets its own surface's seam,
// where the continuity of a NURBS surface is often worse than inside it.
#include "repair/brep_preparation.h"

#include <cstdint>

#include "base/message_log.h"
#include "base/program_code.h"
#include "facet/grid_line_distribution.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_trimming.h"
#include "geometry/topology_lists.h"

namespace {

// Whether slot id lies inside the block and holds an entity (of the type,
// when type is not 0).
bool trim_slot_holds(const gco_block* block, int32_t id, int type) {
    if (id < 0 || id >= block->num_ents) return false;
    const int found = slot_entity_type(block->gco_data, id);
    return type == 0 ? found != 0 : found == type;
}

// Whether every id that making the face's (u, v) curves follows names an
// entity of the block: each edge use's edge, its curve and its vertices, and
// each vertex loop's vertex. The routines that make the curves work on the
// bare slot array and cannot tell.
bool face_ids_inside_block(const gco_block* block, const gco_face* face, int entries) {
    for (int i = 0; i < entries; ++i) {
        const int32_t id = face->edgeptr[i];
        if (id < 0 && (id == INT32_MIN || !trim_slot_holds(block, -id, GCO_VERTEX))) return false;
        if (id <= 0) continue;
        if (!trim_slot_holds(block, id, GCO_EDGE)) return false;
        const auto* edge = static_cast<const gco_edge*>(block->gco_data[id].entity);
        if (!trim_slot_holds(block, edge->curvid, 0)) return false;
        for (int m = 0; m < 2; ++m)
            if (!trim_slot_holds(block, edge->vertid[m], GCO_VERTEX)) return false;
    }
    return true;
}

}  // namespace

int prepare_closed_face_surface(gco_block* block, int32_t face_id) {
    if (block == nullptr || block->gco_data == nullptr || face_id < 0 || face_id >= block->num_ents) return 0;
    gco_data* slots = block->gco_data;
    auto* face = slot_object<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr) return 0;
    const int32_t surf = face->surfid;
    if (surf < 0 || surf >= block->num_ents) return 0;
    auto* surface = slot_object<gco_psurface>(slots, surf, GCO_PSURFACE);
    if (surface == nullptr) return 0;
    int32_t closed_u = 0, closed_v = 0;
    double range[4] = {0, 0, 0, 0};
    psurface_param_range(surface, &closed_u, &closed_v, range);
    if (closed_u == 0 && closed_v == 0) return 0;
    // The loop data must be readable before its first entry is looked at.
    const int entries = face_entry_count(face);
    if (entries < 0) {
        log_error("Error in processing closed face surface %d edges\n", surf);
        return 0;
    }
    if (entries == 0) return 0;   // no loop: nothing to trim to

    const bool made_curves = face->curvelist[0] == nullptr;
    if (made_curves && !face_ids_inside_block(block, face, entries)) {
        log_error("Error in processing closed face surface %d edges\n", surf);
        return 0;
    }
    if (made_curves && generate_face_loops(slots, face_id) != 0) {
        log_error("Error in processing closed face surface %d edges\n", surf);
        // Curves made for the trim are not the face's own: none stays behind.
        face = slot_object<gco_face>(slots, face_id, GCO_FACE);
        const int now = face ? face_entry_count(face) : 0;
        for (int i = 0; i < now; ++i) free_pcurve(&face->curvelist[i]);
        return 0;
    }

    surface_trimmed_flag = 0;
    const int trim = trim_surface_to_face_domain(slots, face_id);
    if (trim != 0) {
        log_info("ERROR Trimming Surface %s %d ", entity_id_label, slots[surf].he_id);
        log_info("to avoid continuity problems\n");
    } else if (surface_trimmed_flag != 0) {
        log_info("Surface %s %d has been ", entity_id_label, slots[surf].he_id);
        log_info("trimmed to avoid continuity problems\n");
    }

    if (made_curves) {
        face = slot_object<gco_face>(slots, face_id, GCO_FACE);
        const int now = face ? face_entry_count(face) : 0;
        for (int i = 0; i < now; ++i) free_pcurve(&face->curvelist[i]);
    }
    return 0;
}
