// Isolate and split-plane primitives (see isolate_split_plane.h).
#include "catia4/csg/isolate_split_plane.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/isolated_bodies.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/repacked_data.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "transform/solid_transforms.h"
#include "transform/transform_record.h"
#include "geometry/finite_values.h"
#include "math/plane_frame.h"

namespace {

// What is known of the isolated solid for each of its bodies.
struct IsolatedSolid {
    // Set by the caller before read_isolated_solid_info, which looks the entity up by it and fills
    // in the three fields below.
    int32_t entity = 0;
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t layer = 0;
};

// Type, subtype and layer of the isolated solid and its data size; false
// (status the entity information's result, reported) when they cannot be had.
bool read_isolated_solid_info(int32_t model, IsolatedSolid* isolated, int32_t* size, int32_t* status) {
    // Wanted by the entity_info call only; nothing here uses them afterwards.
    int32_t shown = 0, colour = 0, derived = 0;
    const int e = entity_info(&model, &isolated->entity, &isolated->type, &isolated->subtype, size, &isolated->layer,
                              &shown, &colour, &derived);
    if (e == 0) return true;
    log_error("Error: in isolated solid processing read %d\n", e);
    *status = e;
    return false;
}

// The data of the isolated solid (or one body) could not be had: reported, status -1.
void isolate_data_failed(int32_t ier, int32_t* status) {
    if (ier == KW_FSOL_BAD_DATA)
        log_error("Error: isolated solid data is invalid\n");
    else
        log_error("Error: isolated solid processing data read %d\n", ier);
    *status = -1;
}

// Places the facetted solid in slot id by the parent, then the primitive
// transform; false after "Error: in transformation of facetted solid\n".
bool place_facetted_solid(gco_data& slot, const double primitive_transform[12], const double parent_transform[12]) {
    const int kind = check_cgr_texture_attributes(slot);
    // The second pass moves what the first one left, so the two matrices cannot change places
    // without changing the result. When the second pass fails, the first stays applied.
    for (const double* m : {parent_transform, primitive_transform}) {
        const gco_transform t = transform_from_values(m);
        if (with_holder<fsol>(slot.entity, [&](fsol** h) { return transform_primitive_data(kind, &t, h); }) != 0) {
            log_error("Error: in transformation of facetted solid\n");
            return false;
        }
    }
    return true;
}

// One body's data into a facetted solid at the slot counter, placed, then
// its psol of sub-type 15. status 0 or -1 (reported).
void make_isolate_body(int32_t model, int32_t solid, const IsolatedSolid& isolated, std::vector<XmatCell>& xmat,
                       int32_t cells, const double primitive_transform[12], const double parent_transform[12],
                       ReadIdMap gco_ids, gco_block* block, int32_t* num_ents, int32_t* status) {
    *status = -1;
    FaceSlots slots{block, nullptr};
    // The sum is widened to 64 bits before the addition, so a counter of 2147483647 asks for
    // 2147483648 slots instead of overflowing. A negative counter is turned away first because it
    // would index before the slot array.
    if (*num_ents < 0 || !face_slot_room(slots, static_cast<int64_t>(*num_ents) + 1)) return;
    gco_data& slot = block->gco_data[*num_ents];
    if (dr_cat_ent(model, isolated.entity, xmat.data(), cells, isolated.type, isolated.subtype, isolated.layer,
                   KW_USAGE_MEMBER, &slot) != 0) {
        log_error("Error: in isolated solid data read - catia id %d type %d\n", solid, isolated.type);
        return;
    }
    // Kept apart from the counter, which moves on before the psol is built and still has to name
    // this slot.
    const int32_t body = *num_ents;
    // The link of a damaged primitive can name any element: only a facetted
    // solid is placed and wrapped as the isolated body.
    if (slot_entity_type(block->gco_data, body) != GCO_FSOL) {
        log_error("Error: isolated solid %d of solid %d is no facetted solid - catia type %d\n", isolated.entity,
                  solid, isolated.type);
        // The counter has not moved yet, so the half-open range from body to body + 1 frees just
        // this slot and the next entity takes the same place.
        free_made_slots(block->gco_data, gco_ids, body, body + 1);
        return;
    }
    // The bodies of one isolated solid share this key, so a later body's index replaces an earlier
    // one's.
    if (in_id_map(gco_ids, isolated.entity)) gco_ids[isolated.entity] = body;
    slot.he_id = isolated.entity;
    slot.tg_id = 0;
    // Counted before placing and wrapping, so that the psol goes into the following slot. From
    // here on a failure leaves the facetted solid counted in the block, with the status still -1.
    ++*num_ents;
    if (!place_facetted_solid(block->gco_data[body], primitive_transform, parent_transform)) return;
    psol* wrapper = create_psol(2600, PSOL_FSOL);
    if (!wrapper) return;
    // The psol refers to its body by slot index, not by pointer.
    wrapper->prim.id = body;
    // A refused append leaves the psol with this function, which has to free it.
    if (append_csg_entity(block, num_ents, GCO_PSOL, isolated.layer, KW_USAGE_STANDALONE, solid, wrapper) < 0) {
        free_psol(&wrapper);
        return;
    }
    *status = 0;
}

}  // namespace

// The link is found from the primitive alone; the model and solid arguments are ignored.
void get_isolated_solid_ident(const int32_t* /*model*/, const int32_t* /*solid*/, const int32_t* primitive,
                              int32_t* isolated, int32_t* status) {
    *isolated = 0;
    PrimitiveBlock block;
    *status = find_primitive_block(*primitive, &block);
    if (*status != 0) return;
    *isolated = primitive_block_link_entity(block, 10);
    // A value of zero or below counts as a missing link but stays in *isolated, so callers must go
    // by the status.
    if (*isolated <= 0) *status = 1992;
}

void get_isolate_primitive_solid(const int32_t* model, int32_t primitive, int32_t* solid, int32_t* status) {
    // A placeholder: get_isolated_solid_ident does not read its solid argument.
    int32_t csg_solid = 0;
    get_isolated_solid_ident(model, &csg_solid, &primitive, solid, status);
}

void read_prim_isolate(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                       const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* status) {
    IsolatedSolid isolated;
    get_isolated_solid_ident(&model, &solid, &primitive, &isolated.entity, status);
    if (*status != 0) {
        log_error("Error: reading isolated solid identifier - solid %d\n", solid);
        return;
    }
    int32_t bodies = 0;
    count_isol_bodies(&model, &isolated.entity, &bodies, status);
    // A failed body count is not an error here. It falls through to the single-body path, as does
    // a count of 0 or 1, and each way out of that path sets the status anew.
    if (*status == 0 && bodies > 1) {
        read_multi_body_isolate(model, solid, isolated.entity, bodies, primitive_transform, parent_transform, gco_ids,
                                block, num_ents, status);
        return;
    }
    int32_t size = 0;
    if (!read_isolated_solid_info(model, &isolated, &size, status)) return;
    std::vector<XmatCell> xmat;
    // This start value sends a size of zero or less straight to the failure report, without a
    // read.
    int32_t ier = KW_XMAT_NO_DATA;
    if (size > 0) {
        // The size comes from the model's data, so a buffer too large to allocate is reported as
        // missing data rather than thrown to the caller.
        try {
            xmat.assign(static_cast<size_t>(size), XmatCell{});
            ier = dr_cat_data_buffer(model, isolated.entity, size, xmat);
        } catch (const std::bad_alloc&) {
            ier = KW_XMAT_NO_DATA;
        }
    }
    if (ier != 0) return isolate_data_failed(ier, status);
    make_isolate_body(model, solid, isolated, xmat, size, primitive_transform, parent_transform, gco_ids, block,
                      num_ents, status);
}

void read_multi_body_isolate(int32_t model, int32_t solid, int32_t isolated_entity, int32_t bodies,
                             const double primitive_transform[12], const double parent_transform[12],
                             ReadIdMap gco_ids, gco_block* block, int32_t* num_ents, int32_t* status) {
    IsolatedSolid isolated;
    isolated.entity = isolated_entity;
    int32_t size = 0;
    // Read once for all bodies, which share type, subtype and layer; the size is not used because
    // each body brings its own cell count.
    if (!read_isolated_solid_info(model, &isolated, &size, status)) return;
    std::vector<XmatCell> xmat;
    // Bodies are numbered from 1. The first failure ends the loop, and the entities of the bodies
    // already made stay in the block.
    for (int32_t i = 1; i <= bodies; ++i) {
        int32_t cells = 0;
        read_isol_body_data(model, isolated.entity, i, &cells, xmat, status);
        if (*status != 0) return isolate_data_failed(*status, status);
        make_isolate_body(model, solid, isolated, xmat, cells, primitive_transform, parent_transform, gco_ids, block,
                          num_ents, status);
        if (*status != 0) return;
        // The number logged is that of the psol, appended last: starting at counter 10, the first
        // body takes slot 10, its psol slot 11, and 11 is logged.
        if (i < bodies) log_read("catia csol id %d - gco id %d - isolate primitive processed\n", solid, *num_ents - 1);
    }
}

void read_prim_split_plane(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                           const double parent_transform[12], ReadIdMap /*gco_ids*/, gco_block* block,
                           int32_t* num_ents, int32_t* status) {
    FileDouble plane_f[9];
    read_split_plane_data(&model, &solid, &primitive, plane_f, status);
    if (*status != 0) {
        log_error_progress_only("Error: reading split plane data - solid %d\n", solid);
        return;
    }
    int32_t layer = 0;
    // The status of this call is replaced at once by -1, the result of every early return below
    // that sets no other.
    cirlay(&model, &solid, &layer, status);
    *status = -1;
    double plane[9];
    for (int i = 0; i < 9; ++i) plane[i] = read_buffer_double(plane_f[i]);
    if (!all_finite(plane, 9)) {
        log_error("Error: parameter block of primitive %d holds a value that is not a number\n", primitive);
        log_error("Error: reading split plane data - solid %d\n", solid);
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    // Origin in 0 to 2, first axis in 3 to 5, second axis in 6 to 8, normal in 9 to 11.
    double frame[12];
    if (make_plane_frame(plane, frame) != 0) {
        log_info("Degenerate plane defined\n");
        return;
    }
    // Same order as for a facetted solid; the frame is both input and output, so the second matrix
    // acts on the result of the first.
    for (const double* m : {parent_transform, primitive_transform}) {
        if (transform_plane_frame(m, frame, frame) != 0) {
            log_error("Error: in evaluation of transformed plane normal vector\n");
            return;
        }
    }
    double determinant = 0.0;
    const gco_transform placement = transform_from_values(primitive_transform);
    matrix_determinant(&placement, &determinant);
    // Reversing two of three axes keeps the handedness: from axes (1,0,0), (0,1,0) and normal
    // (0,0,1), the reversed first axis (-1,0,0) crossed with (0,1,0) gives (0,0,-1), the reversed
    // normal.
    if (determinant < 0.0) {
        for (int k = 0; k < 3; ++k) {
            frame[3 + k] = -frame[3 + k];
            frame[9 + k] = -frame[9 + k];
        }
    }
    const double* origin = frame;
    const double* n = frame + 9;
    // Makes n·p + d zero at the origin point. It must follow the reversal above: origin (0,0,5)
    // with normal (0,0,1) gives -5, with (0,0,-1) it gives 5.
    const double d = -(origin[0] * n[0] + origin[1] * n[1] + origin[2] * n[2]);
    gco_plane* object = create_plane(2500, n[0], n[1], n[2], d, frame, frame + 3, frame + 6);
    if (!object) return;
    // As with the psol, a plane that was not appended still belongs to this function and is freed
    // here.
    if (append_csg_entity(block, num_ents, GCO_PLANE, layer, KW_USAGE_STANDALONE, solid, object) < 0) {
        void* holder = object;
        free_plain_object(&holder);
        return;
    }
    *status = 0;
}
