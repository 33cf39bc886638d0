// General sweep primitives (see sweep_primitive.h).
#include "catia4/csg/sweep_primitive.h"

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/contour_curves.h"
#include "catia4/csg/contour_primitive_blocks.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/entity_stacks.h"
#include "catia4/csg/sweep_members.h"
#include "catia4/elements/axis_systems.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "catia4/read/read_context.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"

namespace {

bool sweep_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

// Owners of the GCO records the reader makes for itself.
template <typename T, void (*Free)(T**)>
struct SweepRecordFree {
    void operator()(T* p) const { Free(&p); }
};
using SweepDomainPtr = std::unique_ptr<cont_dom, SweepRecordFree<cont_dom, free_cont_dom>>;
using SweepSolutionPtr = std::unique_ptr<cont_sol, SweepRecordFree<cont_sol, free_cont_sol>>;
using SweepDefinitionPtr = std::unique_ptr<cont_def, SweepRecordFree<cont_def, free_cont_def>>;
using SweepInfoPtr = std::unique_ptr<feature_info, SweepRecordFree<feature_info, free_feature_info>>;

// The profile and spine stacks, freed when the reader leaves them behind.
struct SweepStacks {
    int32_t profile = 0;
    int32_t spine = 0;
    ~SweepStacks() {
        if (profile > 0) stack_free(profile);
        if (spine > 0) stack_free(spine);
    }
};

// What the messages of the profile and of the spine call them.
struct SweepCurveSet {
    const char* name;  // "contour" or "spine"
    int32_t* stack;    // its stack number, 0 once freed
};

// The reference element or sweep axis: its data, checked as the reader goes.
// False after the message of the step that stops the reader.
bool read_sweep_element(int32_t model, int32_t entity, const char* type_what, const char* ident_what,
                        const char* debug_what, const char* data_what, std::vector<XmatCell>& xmat, int32_t* cells,
                        int32_t* status) {
    int32_t type = 0, subtype = 0, scratch = 0;
    cirtps(&model, &entity, &type, &subtype, &scratch, status);
    if (*status != 0) {
        log_error("ERROR  %d getting type for %s %d\n", *status, type_what, entity);
        return false;
    }
    std::string ident;
    int32_t ident_status = 0;
    read_ident_sub_record(model, entity, ident, &ident_status);
    if (ident_status != 0) log_error("ERROR  %d - getting %s %d ident\n", ident_status, ident_what, entity);
    if (ident.size() > 79) ident.resize(79);
    if (sweep_debug())
        log_debug("<FEAT> : sweep data : %s element name = %s type = %d %d \n", debug_what, ident.c_str(), type,
                  subtype);
    *cells = 0;
    cirsiz(model, &entity, cells, status);
    if (*status == 0 && *cells < 1) *status = KW_XMAT_NO_DATA;
    if (*status != 0) {
        log_error("ERROR  : %d getting description block size for %s %d\n", *status, data_what, entity);
        return false;
    }
    *status = dr_cat_data_buffer(model, entity, *cells, xmat);
    if (*status != 0) {
        log_error("ERROR  : %d getting description block for %s %d\n", *status, data_what, entity);
        return false;
    }
    return true;
}

// Places a made entity by the parent, then the primitive transform; a
// failure is logged and the reader goes on.
void place_sweep_entity(gco_block* block, int32_t id, const char* what, const double primitive_transform[12],
                        const double parent_transform[12]) {
    const gco_transform parent = transform_from_values(parent_transform);
    const gco_transform placement = transform_from_values(primitive_transform);
    gco_data record = block->gco_data[id];
    if (transform_entity(&record, &parent) != 0) log_error("ERROR : applying parent transform to %s %d\n", what, id);
    record = block->gco_data[id];
    if (transform_entity(&record, &placement) != 0)
        log_error("ERROR : applying primitive transform to %s %d\n", what, id);
}

// The curves of a stack as entity numbers (the stack then freed), composite
// curves expanded and every curve read into the block; ids the GCO ids of the
// curves made. nbct 0 becomes the stack's size. False after the message of
// the step that stops the reader.
bool read_sweep_curves(int32_t model, SweepCurveSet set, int32_t* nbct, ReadIdMap gco_ids, gco_block* block,
                       int32_t* num_ents, std::vector<int32_t>* ids, int32_t* status) {
    const bool debug = sweep_debug();
    int32_t length = 0, n = 0;
    stack_size(set.stack, &length, &n, status);
    if (*status == 0 && (length != 4 || n < 1)) *status = -1;
    if (*status != 0) {
        log_error("ERROR  %d getting No. of curves in sweep %s\n", *status, set.name);
        return false;
    }
    if (*nbct == 0) *nbct = n;
    if (debug) log_debug("<FEAT> : sweep data : No. of curves in %s = %d \n", set.name, n);
    ids->assign(static_cast<size_t>(n), 0);
    for (int32_t i = 1; i <= n; ++i) {
        int32_t item = 0;
        stack_get_item(set.stack, &i, &item, status);
        if (*status != 0) {
            log_error("ERROR  %d getting curve item %d in sweep %s\n", *status, i, set.name);
            return false;
        }
        (*ids)[static_cast<size_t>(i - 1)] = item;
        if (debug) log_debug("<FEAT> : sweep data : %s curve %d = %d \n", set.name, i, item);
    }
    int32_t free_status = 0;
    free_stack(set.stack, &free_status);
    *set.stack = 0;

    // A profile or a spine is one chain of curves (nbdom 1).
    int32_t counts[1] = {n};
    std::vector<int32_t> sources = *ids;
    for (int pass = 0; pass < 5; ++pass) {
        int32_t changed = 0;
        if (util_chk_ccv(model, 1, counts, ids, &sources, &changed, status) != 0) {
            if (*status == 0) *status = -1;
            return false;
        }
        if (changed == 0) break;
    }
    if (debug)
        log_debug("<FEAT> : sweep data : No. of curves in %s (after CCV expansion) = %d \n", set.name, counts[0]);
    const int32_t first_new = *num_ents;
    if (read_contour_curves(model, 1, counts, ids, &sources, gco_ids, block, num_ents, status) != 0) {
        if (*status == 0) *status = -1;
        return false;
    }
    // The curves were made one after another in list order; a curve read as
    // several pieces lengthens the count but keeps one entry, so the list is
    // then rebuilt from the slots.
    const int64_t made = static_cast<int64_t>(*num_ents) - first_new;
    if (counts[0] != made || counts[0] < 1) {
        log_error("Error: contour curve list does not match its counts\n");
        *status = -1;
        return false;
    }
    if (counts[0] > *nbct || counts[0] != static_cast<int32_t>(ids->size())) {
        ids->resize(static_cast<size_t>(counts[0]));
        std::iota(ids->begin(), ids->end(), first_new);
    }
    if (debug) {
        log_debug("<FEAT> : sweep data : No. of curves in %s (after CCV dr_cat_contr) = %d \n", set.name, counts[0]);
        for (size_t i = 0; i < ids->size(); ++i)
            log_debug("<FEAT> : sweep data : %s curve %d gco id = %d jele = %d\n", set.name, static_cast<int>(i),
                      (*ids)[i], sources.size() > i ? sources[i] : 0);
    }
    return true;
}

// The profile's contour definition: one domain of its curves (a 0 value and
// the text "0.0" each), one solution of it with the closure flag, the plane
// frame's origin and two axes. Null when a record cannot be made.
SweepDefinitionPtr make_sweep_contour(const std::vector<int32_t>& ids, int32_t iclos, const double frame[12]) {
    const int32_t n = static_cast<int32_t>(ids.size());
    const std::vector<double> values(ids.size(), 0.0);
    const std::vector<const char*> texts(ids.size(), "0.0");
    SweepDomainPtr domain(create_cont_dom(2600, n, ids.data(), values.data(), texts.data()));
    if (!domain) return nullptr;
    const cont_dom* domains[1] = {domain.get()};
    SweepSolutionPtr solution(create_cont_sol(2600, 1, domains, iclos));
    if (!solution) return nullptr;
    const cont_sol* solutions[1] = {solution.get()};
    return SweepDefinitionPtr(create_cont_def(2600, 1, solutions, frame));
}

}  // namespace

void read_prim_sweep(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                     const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                     int32_t* status) {
    const bool debug = sweep_debug();
    int32_t layer = 0, layer_status = 0;
    cirlay(&model, &solid, &layer, &layer_status);

    // Contour description: its failure is not fatal by itself.
    int32_t nbct = 0, iclos = 1, nbdom = 1;
    double axes[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // An end-face plane that cannot be read leaves this degenerate plane, on
    // which the profile cannot be placed.
    FileDouble plane_f[9];
    for (int k = 0; k < 9; ++k) encode_file_double(axes[k], plane_f[k]);
    read_prim_contour_data(&model, &solid, &primitive, &nbct, plane_f, &iclos, &nbdom, status);
    if (*status != 0) {
        log_error("ERROR  : reading sweep contour data - solid %d\n", solid);
        nbct = 0;
        iclos = 1;
        nbdom = 1;
    } else {
        for (int k = 0; k < 9; ++k) axes[k] = read_buffer_double(plane_f[k]);
        if (debug) log_debug("<FEAT> : sweep contour data : nbct = %d iclos = %d nbdom = %d\n", nbct, iclos, nbdom);
    }
    if (nbdom < 1) {
        log_warn("<WARNING> : nbdom = %d - changed to 1\n", nbdom);
        nbdom = 1;
    }

    // Members.
    SweepStacks stacks;
    int32_t zero_word = 0, iplan[2] = {0, 0}, spine_closed = 0, zeros1[2] = {0, 0}, jref = 0, jaxis = 0;
    int32_t zeros2[2] = {0, 0};
    read_sweep_members(&model, &primitive, &stacks.profile, &stacks.spine, &zero_word, iplan, &spine_closed, zeros1,
                       &jref, &jaxis, zeros2, status);
    if (*status != 0) {
        log_error("ERROR  : reading sweep data - solid %d\n", solid);
        return;
    }
    if (debug) {
        log_debug("<FEAT> : sweep data : jprof = %d jspin = %d iplan = %d\n", stacks.profile, stacks.spine, iplan[0]);
        log_debug("<FEAT> : sweep data : iclos = %d jref = %d jaxis = %d\n", spine_closed, jref, jaxis);
    }

    // Reference plane.
    std::vector<XmatCell> xmat;
    int32_t cells = 0, plane_id = 0, axis_id = 0;
    if (!read_sweep_element(model, jref, "reference element", "reference plane", "reference", "reference plane", xmat,
                            &cells, status))
        return;
    void* plane_object = nullptr;
    if (dr_cat_plane(xmat.data(), cells, &plane_object) == 0) {
        const int32_t id = append_csg_entity(block, num_ents, GCO_PLANE, layer, KW_USAGE_MEMBER, jref, plane_object);
        if (id < 0) {
            free_plain_object(&plane_object);
        } else {
            plane_id = id;
            if (in_id_map(gco_ids, jref)) gco_ids[jref] = id;
            place_sweep_entity(block, id, "plane", primitive_transform, parent_transform);
        }
    }

    // Axis system.
    if (!read_sweep_element(model, jaxis, "sweep axis", "sweep axis", "axis", "axis", xmat, &cells, status)) return;
    FaceSlots slots{block, nullptr};
    if (face_slot_room(slots, static_cast<int64_t>(*num_ents) + 1)) {
        gco_data* slot = &block->gco_data[*num_ents];
        const int made = dr_cat_axis(model, jaxis, xmat.data(), cells, layer, KW_USAGE_MEMBER, slot);
        if (made == 0) {
            axis_id = *num_ents;
            slot->he_id = jaxis;
            slot->tg_id = 0;
            ++*num_ents;
            if (in_id_map(gco_ids, jaxis)) gco_ids[jaxis] = axis_id;
            if (debug) log_debug("<FEAT> : axis espace created = %d \n", axis_id);
            place_sweep_entity(block, axis_id, "axis", primitive_transform, parent_transform);
        } else {
            log_error("ERROR  : %d reading axis %d for sweep feature\n", made, jaxis);
        }
    }
    if (debug && cells >= 12) {
        log_debug("<FEAT> : sweep data : Contour plane org %g %g %g\n", xmat_double(xmat.data(), 9),
                  xmat_double(xmat.data(), 10), xmat_double(xmat.data(), 11));
        log_debug("<FEAT> :                           uvec %g %g %g\n", xmat_double(xmat.data(), 0),
                  xmat_double(xmat.data(), 1), xmat_double(xmat.data(), 2));
        log_debug("<FEAT> :                           Rvvec%g %g %g\n", xmat_double(xmat.data(), 3),
                  xmat_double(xmat.data(), 4), xmat_double(xmat.data(), 5));
    }

    // Profile, then spine, each placed; the profile gives the contour plane.
    double frame[12];
    std::vector<int32_t> profile, spine;
    if (!read_sweep_curves(model, SweepCurveSet{"contour", &stacks.profile}, &nbct, gco_ids, block, num_ents, &profile,
                           status))
        return;
    int32_t count = static_cast<int32_t>(profile.size());
    if (transform_contour_curves(block->gco_data, profile.data(), &count, iclos, axes, parent_transform,
                                 primitive_transform, frame) != 0) {
        log_error("ERROR  : sweep contour cannot be placed - solid %d\n", solid);
        *status = -1;
        return;
    }
    int32_t spine_count = 0;
    if (!read_sweep_curves(model, SweepCurveSet{"spine", &stacks.spine}, &spine_count, gco_ids, block, num_ents, &spine,
                           status))
        return;
    count = static_cast<int32_t>(spine.size());
    double spine_frame[12];
    if (transform_contour_curves(block->gco_data, spine.data(), &count, spine_closed, axes, parent_transform,
                                 primitive_transform, spine_frame) != 0) {
        log_error("ERROR  : sweep spine cannot be placed - solid %d\n", solid);
        *status = -1;
        return;
    }

    // The psol and its pswgd.
    SweepDefinitionPtr definition = make_sweep_contour(profile, iclos, frame);
    SweepInfoPtr info(create_feature_info(0));
    pswgd* record = definition && info
                        ? create_pswgd(2600, info.get(), definition.get(), 0.0, "0.0", 0.0, "0.0", 0.0, "0.0",
                                       static_cast<int>(spine.size()), spine.data(), plane_id, axis_id)
                        : nullptr;
    if (!append_primitive_psol(block, num_ents, PSOL_GUIDED_SWEEP, layer, solid, record, free_pswgd)) {
        log_error("ERROR  : sweep primitive cannot be made - solid %d\n", solid);
        *status = -1;
        return;
    }
    *status = 0;
}
