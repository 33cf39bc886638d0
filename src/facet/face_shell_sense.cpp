// The sense of a face within its shell (see face_shell_sense.h).
#include "facet/face_shell_sense.h"

#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"

// Takes a vote among the face's shared edges. The loop counts in nedges add up to the number of
// edgeptr entries to read, and each entry naming an edge between two different faces votes by its
// sense sum: 0 counts as with, 2 or -2 as against, other values not at all.
bool face_runs_against_shell(const gco_block* block, int32_t face_id) {
    if (block == nullptr || block->gco_data == nullptr || face_id < 0 || face_id >= block->num_ents) return false;
    if (slot_entity_type(block->gco_data, face_id) != GCO_FACE) return false;
    const auto* face = static_cast<const gco_face*>(block->gco_data[face_id].entity);
    if (face->ndom <= 0 || face->nedges == nullptr || face->edgeptr == nullptr || face->direction == nullptr)
        return false;
    int64_t entries = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return false;
        entries += face->nedges[d];
    }
    int against = 0, with = 0;
    for (int64_t i = 0; i < entries; ++i) {
        const int32_t e = face->edgeptr[i];
        if (e <= 0 || e >= block->num_ents || slot_entity_type(block->gco_data, e) != GCO_EDGE) continue;
        const auto* edge = static_cast<const gco_edge*>(block->gco_data[e].entity);
        if (edge->nface != 2 || edge->faceid[0] == edge->faceid[1]) continue;
        const int sum = edge_use_sense_sum(block, e);
        if (sum == 0)
            ++with;
        else if (sum == 2 || sum == -2)
            ++against;
    }
    // A tie gives false, so a face with no voting edge (0 against 0) is not reported.
    return against > with;
}
