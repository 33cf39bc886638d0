// Facetting of all faces of a B-rep solid into one facet set (see
// brep_solid_facetting.h).
#include "facet/brep_solid_facetting.h"

#include <algorithm>
#include <cstdint>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "facet/base_surface_facetting.h"
#include "facet/face_preparation.h"
#include "geometry/face_topology.h"
#include "facet/facet_boundary_data.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"

namespace {

// The solid's face list when solid_id is a live B-rep or open solid of block
// whose shell and face counts agree with its arrays; null otherwise.
const gco_brep* solid_of(const gco_block* block, int32_t solid_id, int32_t* num_faces) {
    if (solid_id < 0 || solid_id >= block->num_ents) return nullptr;
    const int type = slot_entity_type(block->gco_data, solid_id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return nullptr;
    const auto* solid = static_cast<const gco_brep*>(block->gco_data[solid_id].entity);
    if (solid->nshells < 0) return nullptr;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total < 0 || (total > 0 && solid->faceid == nullptr)) return nullptr;
    *num_faces = static_cast<int32_t>(total);
    return solid;
}

// The single face of the one-face solid solid_id of the scratch block, or -1.
int32_t copied_face(const gco_block& scratch, int32_t solid_id) {
    if (slot_entity_type(scratch.gco_data, solid_id) == 0) return -1;
    const auto* solid = static_cast<const gco_brep*>(scratch.gco_data[solid_id].entity);
    if (solid->nshells < 1 || solid->nfaces == nullptr || solid->nfaces[0] < 1 || solid->faceid == nullptr) return -1;
    return solid->faceid[0];
}

// Facets the surface blocks of one prepared face copy into out, keeping the
// facets of the blocks that facetted whole or in part.
void append_solid_face_blocks(gco_data* slots, const facet_surface_block* blocks, int num_blocks,
                              const facet_edge_record* edges, int num_edges, block_facetter facetter, facet_set* out) {
    for (int k = 0; k < num_blocks; ++k) {
        facet_set block_set{};
        const int result = facetter(slots, blocks[k], k, edges, num_edges, &block_set);
        const bool partial_with_facets = result == kBlockPartlyFacetted && block_set.num_facets > 0;
        if (result == kBlockFacetted || partial_with_facets) {
            if (append_facet_set(&block_set, out) != 0)
                log_error("Error in addition of brep face facets to brep block\n");
            if (partial_with_facets) {
                log_error("Errors in creation of OGL facetted definition of face %d surface block %d\n", k,
                          blocks[k].surfid);
                log_error("   ...continuing with partial facetting performed\n");
            }
        } else {
            // Only this block's facets are left out: the faces and blocks
            // facetted before it keep theirs.
            log_info("Failure to create OGL facetted definition of face %d surface block %d\n", k,
                     blocks[k].surfid);
        }
        free_face_facets(&block_set);
    }
}

}  // namespace

double solid_face_topology_tolerance() { return std::max(0.001 * run_options.soltol, 1e-5); }

int facet_brep_solid(gco_block* block, int32_t solid_id, facet_set* out) {
    return facet_brep_solid_blocks(block, solid_id, facet_base_surface, out);
}

int facet_brep_solid_blocks(gco_block* block, int32_t solid_id, block_facetter facetter, facet_set* out) {
    if (block == nullptr || block->gco_data == nullptr || out == nullptr || facetter == nullptr) return -1;
    int32_t num_faces = 0;
    const gco_brep* solid = solid_of(block, solid_id, &num_faces);
    if (solid == nullptr) {
        log_error("Entity %d is not a B-rep solid - not facetted\n", solid_id);
        return -1;
    }
    gco_data* slots = block->gco_data;
    log_info("Solid OGL conversion initialisation - brep solid %s %d gco id %d\n", entity_id_label,
             slots[solid_id].he_id, solid_id);
    // Taken before the chord tolerance is settled for the grid: an unset one
    // gives the least topology tolerance.
    const double topology_tol = solid_face_topology_tolerance();
    settle_facet_chord_tolerance();

    for (int32_t i = 0; i < num_faces; ++i) {
        const int32_t face_id = solid->faceid[i];
        const bool in_block = face_id >= 0 && face_id < block->num_ents;
        log_info("solid %d face [%d] gco_id %d miptr %d\n", solid_id, i, face_id,
                 in_block ? slots[face_id].he_id : -1);
        gco_block scratch{};
        scratch.source_system = kFacetScratchSourceSystem;
        int32_t copy_id = -1;
        if (!in_block || rebuild_face_topology(slots, face_id, 0, &scratch, &copy_id) != 0) {
            log_error("Error in face extract for ogl processing\n");
            free_gco_block(&scratch);
            return -1;
        }
        const int32_t copy_face = copied_face(scratch, copy_id);
        if (copy_face < 0 || generate_face_topology(scratch.gco_data, copy_face, topology_tol, 0) != 0)
            log_error("Error in face curvelist creation for ogl\n");
        if (prepare_face_for_ogl(&scratch, copy_id) == 0) {
            facet_surface_block* blocks = nullptr;
            facet_edge_record* edges = nullptr;
            int num_blocks = 0, num_edges = 0;
            if (facet_face_grid(&scratch, copy_id) != 0 ||
                init_ogl_fsurfs(scratch.gco_data, copy_id, &blocks, &edges, &num_blocks, &num_edges) != 0) {
                free_gco_block(&scratch);
                return -1;
            }
            append_solid_face_blocks(scratch.gco_data, blocks, num_blocks, edges, num_edges, facetter, out);
            log_info("face %d number of facets %d\n", i, out->num_facets);
            free_ogl_fsurfs(blocks, edges, num_blocks, num_edges);
        }
        free_gco_block(&scratch);
    }
    log_info("brep %d fsol points total %d  facets total %d\n", solid_id, out->num_points, out->num_facets);
    return 0;
}
