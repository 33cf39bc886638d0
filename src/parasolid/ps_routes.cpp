// The other routes from GCO entities to kernel bodies (see the header). None
// is built yet: each makes no body, says so at the debug level and warns, in
// the progress file and on the console, that the entity was not written, so
// that no entity that was read leaves the output unnoticed.
#include "parasolid/ps_routes.h"

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"

namespace {

// The entity type at id, 0 when the block holds none there.
int entity_type(const gco_block* block, int32_t id) {
    if (!block || id < 0 || id >= block->num_ents) return 0;
    return slot_entity_type(block->gco_data, id);
}

// The entity's kind as the warning names it.
const char* entity_kind(const gco_block* block, int32_t id) {
    switch (entity_type(block, id)) {
        case GCO_BREP: return "Brep";
        case GCO_OPEN_SOLID: return "Open solid";
        case GCO_PSOL: return "Primitive solid";
        default: return "Surface";
    }
}

void route_not_built(const char* route, const gco_block* block, int32_t id, const char* missing) {
    log_debug("%s: not built yet; GCO entity %d not made into kernel bodies\n", route, id);
    const char* kind = entity_kind(block, id);
    log_warn("%s GCO Id %d not written: %s not built yet\n", kind, id, missing);
    screen_warn("WARNING : %s GCO Id %d not written: %s not built yet\n", kind, id, missing);
}

// Faces of the solid or open solid at id, 0 when it has none or its shell
// list does not add up.
int solid_faces(const gco_block* block, int32_t id) {
    const int type = entity_type(block, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return 0;
    const gco_brep* solid = static_cast<const gco_brep*>(block->gco_data[id].entity);
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    return total > 0 && total <= INT32_MAX ? static_cast<int>(total) : 0;
}

}  // namespace

// The faces are counted as failed, so that the solid summary and the run's
// failure figure show what the output lacks.
int open_solid_to_ps_bodies(gco_block* block, int32_t id, std::vector<int>*, int*, int* faces_failed) {
    route_not_built("open_solid_to_ps_bodies", block, id, "sewn sheet bodies of its faces are");
    if (faces_failed) *faces_failed += solid_faces(block, id);
    return -1;
}

int brep_to_ps_by_face_separation(gco_block* block, int32_t solid, std::vector<int>*, int*, int* failed) {
    route_not_built("brep_to_ps_by_face_separation", block, solid, "bodies by face separation are");
    if (failed) *failed += solid_faces(block, solid);
    return -1;
}

int surface_to_ps_sheet_body(gco_block* block, int32_t id, int*) {
    route_not_built("surface_to_ps_sheet_body", block, id, "sheet bodies of surfaces are");
    return -1;
}

int primitive_to_ps_body(gco_block* block, int32_t id, int*, const char** kind_name) {
    if (kind_name) *kind_name = "unknown";
    route_not_built("primitive_to_ps_body", block, id, "kernel bodies of primitive solids are");
    return -1;
}
