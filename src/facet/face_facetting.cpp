// Facetting of one face (see face_facetting.h): the face copied into a scratch
// block, prepared, given its boundary data and facetted block by block.
#include "facet/face_facetting.h"

#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/base_surface_facetting.h"
#include "facet/face_preparation.h"
#include "geometry/face_topology.h"
#include "facet/facet_boundary_data.h"
#include "gco/gco_types.h"

namespace {

// The copy of the face in the scratch block, prepared, with its surface-block
// and edge records. 0, or -1 at the first failing step (each step logs its own
// failures).
int set_up_face(gco_data* slots, int32_t face_id, gco_block* scratch, facet_surface_block** blocks,
                facet_edge_record** edges, int* num_blocks, int* num_edges) {
    int32_t solid_id = -1;
    if (rebuild_face_topology(slots, face_id, 0, scratch, &solid_id) != 0) return -1;
    if (prepare_face_for_ogl(scratch, solid_id) != 0) return -1;
    if (facet_face_grid(scratch, solid_id) != 0) return -1;
    if (init_ogl_fsurfs(scratch->gco_data, solid_id, blocks, edges, num_blocks, num_edges) != 0) return -1;
    return 0;
}

}  // namespace

double settle_facet_chord_tolerance() {
    // NaN and zero count as unset: no grid can be made at them.
    if (!(run_options.soltol > 0.0)) run_options.soltol = 0.01 / run_unit_scale();
    return run_options.soltol;
}

int facet_surface_blocks(gco_data* slots, int32_t face_id, const facet_surface_block* blocks, int num_blocks,
                         const facet_edge_record* edges, int num_edges, block_facetter facetter, facet_set* out) {
    bool came_through = false;
    for (int i = 0; i < num_blocks; ++i) {
        facet_set block_set{};
        const int result = facetter(slots, blocks[i], i, edges, num_edges, &block_set);
        const bool made_facets = block_set.num_facets > 0;
        if (append_facet_set(&block_set, out) != 0) {
            // The face keeps nothing of the blocks before; later blocks still come in.
            free_face_facets(out);
        }
        if (result == kBlockPartlyFacetted && made_facets) {
            log_error("Errors in creation of OGL facetted definition of face %d", face_id);
            log_error(" surface block %d\n", blocks[i].surfid);
            log_error("   ...continuing with partial facetting performed\n");
            came_through = true;
        } else if (result != kBlockFacetted) {
            log_error("Error in creation of OGL facetted definition of face %d", face_id);
            log_error(" surface block %d\n", blocks[i].surfid);
        } else {
            came_through = true;
        }
        free_face_facets(&block_set);
    }
    return came_through ? 0 : -1;
}

int facet_face_blocks(gco_data* slots, int32_t face_id, block_facetter facetter, facet_set* out) {
    if (!out || !facetter || slot_entity_type(slots, face_id) != GCO_FACE) return -1;
    std::memset(out, 0, sizeof *out);
    gco_block scratch{};
    scratch.source_system = kFacetScratchSourceSystem;
    settle_facet_chord_tolerance();

    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    int num_blocks = 0;
    int num_edges = 0;
    if (set_up_face(slots, face_id, &scratch, &blocks, &edges, &num_blocks, &num_edges) != 0) {
        free_gco_block(&scratch);
        return -1;
    }

    // A face none of whose blocks came through is a failure, not an empty
    // success: its callers report it and write nothing of it.
    const int result =
        facet_surface_blocks(scratch.gco_data, face_id, blocks, num_blocks, edges, num_edges, facetter, out);
    if (result != 0) free_face_facets(out);

    free_ogl_fsurfs(blocks, edges, num_blocks, num_edges);
    free_gco_block(&scratch);
    return result;
}

int facet_face(gco_data* slots, int32_t face_id, facet_set* out) {
    return facet_face_blocks(slots, face_id, facet_base_surface, out);
}
