// The surface route: a surface entity as one sheet body (see the header).
#include "parasolid/ps_routes.h"

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_surfaces.h"
#include "platform/pk/pk_classic.h"

namespace {

// The entity type at id, 0 when the block holds none there.
int entity_type(const gco_block* block, int32_t id) {
    if (!block || id < 0 || id >= block->num_ents) return 0;
    return slot_entity_type(block->gco_data, id);
}

}  // namespace

// A sheet body over the whole surface; a plane gives none and logs nothing.
// Every failure sets the run's error counter; a body the check faulted
// keeps its tag, so that the writer still adds it to the part.
int surface_to_ps_sheet_body(gco_block* block, int32_t id, int* body) {
    if (ps_attribute_defs().id == 0) define_ps_attributes();
    const int type = entity_type(block, id);
    if (type == GCO_PLANE) return 0;
    if (body == nullptr || type == 0) {
        log_error("Error in creation of surface id %d\n", id);
        error_counter = 1;
        return -1;
    }
    const char* name = " ";
    int surface = 0;
    if (create_ps_surface(&block->gco_data[id], &name, &surface) != 0 || surface == 0) {
        log_error("Error in creation of surface id %d\n", id);
        error_counter = 1;
        return -1;
    }
    log_gco_tag_map(id, block->gco_data[id].he_id, surface, 0, name);
    int face = 0, shell = 0, made = 0, ifail = 0;
    const int option = 0;
    CRBYGE(&surface, &option, &face, &shell, &made, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creating body from surface id %d\n", ifail, id);
        error_counter = 1;
        return -1;   // no body to carry monikers
    }
    *body = made;
    if (!run_options.nocheck) {
        int n = 0, tokens = 0, entities = 0, positions = 0;
        const int none = 0;
        CHCKEN(&made, &none, nullptr, &n, &tokens, &entities, &positions, &ifail);
        if (n > 0) {
            int first_token = 0, fail = 0;
            const int first = 1, one = 1;
            GTINLI(&tokens, &first, &one, &first_token, &fail);
            if (n > 1) log_error("Sheet body creation - CHCKEN gives %d errors \n", n);
            else log_error("Sheet body creation - CHCKEN error %d\n", first_token);
            error_counter = 1;
            release_body_check_lists(n, tokens, entities, positions);
            return attach_body_monikers(made);
        }
    }
    if (ps_output_state().xt_output && made != 0) attach_sheet_face_attributes(made, block->gco_data, id);
    return attach_body_monikers(made);
}
