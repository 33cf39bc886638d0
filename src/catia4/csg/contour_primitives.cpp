// Prism, pyramid, pipe and vase primitives (see contour_primitives.h).
#include "catia4/csg/contour_primitives.h"

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "base/message_log.h"
#include "base/string_utils.h"
#include "catia4/csg/contour_conditioning.h"
#include "catia4/csg/contour_curves.h"
#include "catia4/csg/contour_primitive_blocks.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/read_context.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "transform/transform_record.h"
#include "geometry/contour_orientation.h"
#include "geometry/contour_planes.h"
#include "geometry/finite_values.h"
#include "math/plane_frame.h"
#include "math/vector_math.h"

namespace {

// Owners of the GCO records the readers make for themselves.
template <typename T, void (*Free)(T**)>
struct GcoRecordFree {
    void operator()(T* p) const { Free(&p); }
};
using DomainPtr = std::unique_ptr<cont_dom, GcoRecordFree<cont_dom, free_cont_dom>>;
using SolutionPtr = std::unique_ptr<cont_sol, GcoRecordFree<cont_sol, free_cont_sol>>;
using DefinitionPtr = std::unique_ptr<cont_def, GcoRecordFree<cont_def, free_cont_def>>;
using InfoPtr = std::unique_ptr<feature_info, GcoRecordFree<feature_info, free_feature_info>>;

void decode_values(const FileDouble* from, double* to, int n) {
    for (int i = 0; i < n; ++i) to[i] = read_buffer_double(from[i]);
}

// Refuses decoded values that are not finite numbers: a corrupt block.
bool contour_values_usable(const char* kind, int32_t solid, int32_t primitive, const double* v, int n,
                           int32_t* status) {
    if (all_finite(v, static_cast<size_t>(n))) return true;
    log_error("Error: parameter block of primitive %d holds a value that is not a number\n", primitive);
    log_error("Error: reading %s data - solid %d\n", kind, solid);
    *status = KW_PRIM_CORRUPT_VALUES;
    return false;
}

// The contour description of the primitive, checked: the element count is
// positive and no larger than the model's entity count (the arrays are sized
// from it), and the contour count (prism) too. False after the kind's message.
bool read_contour_description(const char* kind, int32_t model, int32_t solid, int32_t primitive, int32_t* nbct,
                              double plane[9], int32_t* iclos, int32_t* nbdom, int32_t* status) {
    FileDouble plane_f[9] = {};
    *nbct = 0;
    read_prim_contour_data(&model, &solid, &primitive, nbct, plane_f, iclos, nbdom, status);
    if (*status != 0) {
        log_error("Error: reading %s contour data - solid %d\n", kind, solid);
        return false;
    }
    int32_t limit = 0;
    get_entity_limit(&limit);
    if (*nbct < 1 || *nbdom < 0 || *nbdom > *nbct || (limit > 0 && *nbct > limit)) {
        log_error("Error: contour of primitive %d lists %d curves in %d contours\n", primitive, *nbct, *nbdom);
        log_error("Error: reading %s contour data - solid %d\n", kind, solid);
        *status = KW_PRIM_CORRUPT_VALUES;
        return false;
    }
    decode_values(plane_f, plane, 9);
    return contour_values_usable(kind, solid, primitive, plane, 9, status);
}

// True when the kind's parameter decoder succeeded; otherwise logs that the
// solid's primitive data could not be read (the status stays the decoder's).
bool parameters_read(const char* kind, int32_t solid, int32_t status) {
    if (status == 0) return true;
    log_error("Error: reading %s data - solid %d\n", kind, solid);
    return false;
}

// The curves of the contours: per-contour counts, the curves of all contours
// one after another (entity numbers, then GCO ids) and their source ids.
struct ContourLists {
    std::vector<int32_t> counts;
    std::vector<int32_t> ids;
    std::vector<int32_t> sources;

    // Lists sized for the parameter block's decoder: one count per contour
    // (each `each`), one id per element.
    ContourLists(int32_t contours, int32_t elements, int32_t each)
        : counts(static_cast<size_t>(contours), each), ids(static_cast<size_t>(elements), 0) {}

    int32_t contours() const { return static_cast<int32_t>(counts.size()); }
    int64_t total() const { return std::accumulate(counts.begin(), counts.end(), int64_t{0}); }
};

// Composite curves expanded (at most five passes) and every curve read into
// the block; when the counts have grown beyond `listed` (or no longer match
// the list), the ids become the consecutive slots the curves were read into.
// False with the services' status (or -1) when a curve cannot be expanded or
// read.
bool read_contour_lists(int32_t model, ContourLists* lists, int64_t listed, ReadIdMap gco_ids, gco_block* block,
                        int32_t* num_ents, int32_t* status) {
    lists->sources = lists->ids;
    for (int pass = 0; pass < 5; ++pass) {
        int32_t changed = 0;
        if (util_chk_ccv(model, lists->contours(), lists->counts.data(), &lists->ids, &lists->sources, &changed,
                         status) != 0) {
            if (*status == 0) *status = -1;
            return false;
        }
        if (changed == 0) break;
    }
    const int32_t first_new = *num_ents;
    if (read_contour_curves(model, lists->contours(), lists->counts.data(), &lists->ids, &lists->sources, gco_ids,
                            block, num_ents, status) != 0) {
        if (*status == 0) *status = -1;
        return false;
    }
    // The curves were made one after another in list order, in the slots from
    // first_new on. A curve read as several pieces lengthens the counts but
    // leaves one list entry (its last piece); a spline of an empty span drops
    // its entry: either way the list is rebuilt from the slots.
    const int64_t total = lists->total();
    if (total != static_cast<int64_t>(*num_ents) - first_new) {
        log_error("Error: contour curve list does not match its counts\n");
        *status = -1;
        return false;
    }
    if (total > listed || total != static_cast<int64_t>(lists->ids.size())) {
        lists->ids.resize(static_cast<size_t>(total));
        std::iota(lists->ids.begin(), lists->ids.end(), first_new);
    }
    return true;
}

// Conditions every contour (prepare_contour) and orients it: the first as an
// outer loop, the others as holes. A contour that loses curves closes the
// gap in the list, so that the contours stay one after another. frame
// receives the contour plane placed by the primitive transform. False on a
// failure (the service's message).
bool condition_contours(gco_block* block, ContourLists* lists, int32_t iclos, const double axes[9],
                        const double primitive_transform[12], const double parent_transform[12], double frame[12]) {
    size_t pos = 0;
    for (int32_t c = 0; c < lists->contours(); ++c) {
        const int32_t listed = lists->counts[static_cast<size_t>(c)];
        int32_t n = listed;
        if (prepare_contour(block->gco_data, lists->ids.data() + pos, &n, iclos, axes, parent_transform,
                            primitive_transform, frame) != 0)
            return false;
        if (n < 0 || n > listed) return false;
        if (n < listed) {
            const auto from = lists->ids.begin() + static_cast<std::ptrdiff_t>(pos + static_cast<size_t>(n));
            lists->ids.erase(from, from + (listed - n));
        }
        lists->counts[static_cast<size_t>(c)] = n;
        pos += static_cast<size_t>(n);
    }
    const double closing[12] = {};
    pos = 0;
    for (int32_t c = 0; c < lists->contours(); ++c) {
        const int32_t n = lists->counts[static_cast<size_t>(c)];
        orient_contour(block->gco_data, lists->ids.data() + pos, n, iclos, closing, frame, c == 0 ? 1 : -1);
        pos += static_cast<size_t>(n);
    }
    return true;
}

// The contour definition: one domain per contour (its curves, a 0 value and
// the text "0.0" per curve), one solution of them with the closure flag, the
// plane's origin and two axes. Null when a record cannot be made.
DefinitionPtr make_contour_definition(const ContourLists& lists, int32_t iclos, const double frame[12]) {
    std::vector<DomainPtr> domains;
    std::vector<const cont_dom*> templates;
    size_t pos = 0;
    for (int32_t n : lists.counts) {
        const std::vector<double> values(static_cast<size_t>(n), 0.0);
        const std::vector<const char*> texts(static_cast<size_t>(n), "0.0");
        domains.emplace_back(create_cont_dom(2600, n, lists.ids.data() + pos, values.data(), texts.data()));
        if (!domains.back()) return nullptr;
        templates.push_back(domains.back().get());
        pos += static_cast<size_t>(n);
    }
    SolutionPtr solution(create_cont_sol(2600, lists.contours(), templates.data(), iclos));
    if (!solution) return nullptr;
    const cont_sol* solutions[1] = {solution.get()};
    return DefinitionPtr(create_cont_def(2600, 1, solutions, frame));
}

// The 3x3 part of a column-order transform applied to a vector.
void rotate_by_transform(const double m[12], double v[3]) {
    const double x = v[0], y = v[1], z = v[2];
    for (int k = 0; k < 3; ++k) v[k] = m[k] * x + m[3 + k] * y + m[6 + k] * z;
}

double transform_determinant(const double m[12]) {
    double c[3];
    cross_product(m, m + 3, c);
    return dot3(c, m + 6);
}

// The plane frame of limit plane axes placed by the primitive transform.
bool placed_limit_frame(const double axes[9], const double primitive_transform[12], double frame[12]) {
    double local[12];
    if (plane_from_axes(axes, local) != 0) return false;
    if (transform_plane_frame(primitive_transform, local, frame) != 0) {
        log_error("Error: in evaluation of transformed plane normal vector\n");
        return false;
    }
    return true;
}

}  // namespace

double pipe_chord_tolerance(double radius, int32_t nseg) {
    const double pi = 4.0 * std::atan(1.0);
    const int32_t divisions = nseg > 0 ? nseg : 1;
    return radius * (1.0 - std::cos((pi / 4.0) / divisions));
}

void read_prim_prism(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                     const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                     int32_t* status) {
    int32_t nbct = 0, iclos = 0, nbdom = 0;
    double axes[9];
    if (!read_contour_description("prism", model, solid, primitive, &nbct, axes, &iclos, &nbdom, status)) return;
    if (nbdom < 1) {
        log_error("Error: contour of primitive %d lists %d curves in %d contours\n", primitive, nbct, nbdom);
        log_error("Error: reading prism contour data - solid %d\n", solid);
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }

    ContourLists lists(nbdom, nbct, 0);
    int32_t contours = 0;
    FileDouble sweep_f[3], first_f[9], second_f[9];
    read_prism_data(&model, &solid, &primitive, &contours, lists.counts.data(), nbdom, lists.ids.data(), nbct, sweep_f,
                    first_f, second_f, status);
    if (!parameters_read("prism", solid, *status)) return;
    double v[21];  // sweep vector, first and second limit plane axes
    decode_values(sweep_f, v, 3);
    decode_values(first_f, v + 3, 9);
    decode_values(second_f, v + 12, 9);
    if (!contour_values_usable("prism", solid, primitive, v, 21, status)) return;

    if (!read_contour_lists(model, &lists, nbct, gco_ids, block, num_ents, status)) return;
    split_single_curve_contours(model, lists.contours(), lists.counts.data(), &lists.ids, block, num_ents);
    *status = -1;

    double direction[3] = {v[0], v[1], v[2]};
    rotate_by_transform(primitive_transform, direction);
    const double length2 = dot3(direction, direction);
    if (!(length2 >= 1e-7)) {
        log_error("Invalid sweep vector\n");
        return;
    }
    for (double& d : direction) d /= std::sqrt(length2);

    double frame[12];
    if (!condition_contours(block, &lists, iclos, axes, primitive_transform, parent_transform, frame)) return;

    double first[12], second[12], lengths[2];
    int32_t parallel = 0;
    if (!placed_limit_frame(v + 3, primitive_transform, first) ||
        !placed_limit_frame(v + 12, primitive_transform, second))
        return;
    if (sweep_limits(frame, first, second, direction, lengths, &parallel) != 0) return;

    const G16Text l1(lengths[0]), l2(lengths[1]);
    DefinitionPtr definition = make_contour_definition(lists, iclos, frame);
    InfoPtr info(create_feature_info(0));
    plswp* record = definition && info
                        ? create_plswp(2600, info.get(), definition.get(), direction, parallel, lengths[0], l1.text,
                                       lengths[1], l2.text, first, second, 0.0, "0.0", 0.0, "0.0", 0.0, "0.0", 0)
                        : nullptr;
    store_primitive_psol(model, solid, PSOL_LINEAR_SWEEP, record, free_plswp, block, num_ents, status);
}

void read_prim_pyramid(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                       const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* status) {
    int32_t nbct = 0, iclos = 0, nbdom = 1;
    double axes[9];
    if (!read_contour_description("pyramid", model, solid, primitive, &nbct, axes, &iclos, &nbdom, status)) return;

    ContourLists lists(1, nbct, nbct);
    int32_t count = 0;
    FileDouble apex_f[3];
    read_pyramid_data(&model, &solid, &primitive, &count, lists.ids.data(), nbct, apex_f, status);
    if (!parameters_read("pyramid", solid, *status)) return;
    double apex[3];
    decode_values(apex_f, apex, 3);
    if (!contour_values_usable("pyramid", solid, primitive, apex, 3, status)) return;

    if (!read_contour_lists(model, &lists, nbct, gco_ids, block, num_ents, status)) return;
    if (iclos == 1 && lists.counts[0] == 1)
        split_single_curve_contours(model, 1, lists.counts.data(), &lists.ids, block, num_ents);
    *status = -1;

    transform_position(transform_from_values(primitive_transform), apex);
    double frame[12];
    if (!condition_contours(block, &lists, iclos, axes, primitive_transform, parent_transform, frame)) return;

    InfoPtr info(create_feature_info(0));
    pprmd* record = info ? create_prmd(2600, info.get(), lists.counts[0], lists.ids.data(), apex, frame) : nullptr;
    store_primitive_psol(model, solid, PSOL_PYRAMID, record, free_pprmd, block, num_ents, status);
}

void read_prim_pipe(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                    const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                    int32_t* status) {
    int32_t nbct = 0, iclos = 0, nbdom = 0;
    double unused_plane[9];
    if (!read_contour_description("pipe", model, solid, primitive, &nbct, unused_plane, &iclos, &nbdom, status)) return;

    ContourLists lists(1, nbct, nbct);
    int32_t count = 0, nseg = 0;
    FileDouble radius_f;
    read_pipe_data(&model, &solid, &primitive, &count, lists.ids.data(), nbct, radius_f, &nseg, status);
    if (!parameters_read("pipe", solid, *status)) return;
    double radius = read_buffer_double(radius_f);
    if (!contour_values_usable("pipe", solid, primitive, &radius, 1, status)) return;
    // The centre line is placed by both transforms below: the radius grows
    // with their scales.
    double primitive_scale = 1.0, parent_scale = 1.0;
    if (transform_values_scale(primitive_transform, &primitive_scale) != 0 ||
        transform_values_scale(parent_transform, &parent_scale) != 0) {
        log_error("Error: reading pipe data - solid %d\n", solid);
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    radius *= primitive_scale * parent_scale;
    const double chord = pipe_chord_tolerance(radius, nseg);

    if (!read_contour_lists(model, &lists, nbct, gco_ids, block, num_ents, status)) {
        *status = -1;
        return;
    }
    *status = -1;
    const int32_t curves = lists.counts[0];
    if (prepare_centre_line(block->gco_data, lists.ids.data(), curves, iclos, parent_transform, primitive_transform) !=
        0)
        return;

    const G16Text radius_text(radius);
    InfoPtr info(create_feature_info(0));
    ppipe* record =
        info ? create_ppipe(2600, info.get(), curves, lists.ids.data(), radius, radius_text.text, 0.0, "0.0", chord)
             : nullptr;
    store_primitive_psol(model, solid, PSOL_PIPE, record, free_ppipe, block, num_ents, status);
}

void read_prim_vase(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                    const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                    int32_t* status) {
    const double pi = 4.0 * std::atan(1.0);
    int32_t nbct = 0, iclos = 0, nbdom = 1;
    double axes[9];
    if (!read_contour_description("vase", model, solid, primitive, &nbct, axes, &iclos, &nbdom, status)) return;

    ContourLists lists(1, nbct, nbct);
    int32_t count = 0;
    FileDouble point_f[3], direction_f[3], start_f, end_f;
    read_vase_data(&model, &solid, &primitive, &count, lists.ids.data(), nbct, point_f, direction_f, start_f, end_f,
                   status);
    if (!parameters_read("vase", solid, *status)) return;
    double v[8];  // axis point, axis direction, start and end angle (degrees)
    decode_values(point_f, v, 3);
    decode_values(direction_f, v + 3, 3);
    v[6] = read_buffer_double(start_f);
    v[7] = read_buffer_double(end_f);
    if (!contour_values_usable("vase", solid, primitive, v, 8, status)) return;
    double* axis_point = v;
    double* axis_direction = v + 3;

    if (check_rotation_axis(axis_point, axis_direction, axes) != 0) {
        *status = -1;
        return;
    }
    if (!read_contour_lists(model, &lists, nbct, gco_ids, block, num_ents, status)) {
        *status = -1;
        return;
    }
    *status = -1;
    if (iclos == 1 && lists.counts[0] == 1)
        split_single_curve_contours(model, 1, lists.counts.data(), &lists.ids, block, num_ents);

    const gco_transform placement = transform_from_values(primitive_transform);
    transform_position(placement, axis_point);
    rotate_by_transform(primitive_transform, axis_direction);
    const double length2 = dot3(axis_direction, axis_direction);
    if (!(length2 >= 1e-7)) return;
    for (int k = 0; k < 3; ++k) axis_direction[k] /= std::sqrt(length2);

    int32_t curves = lists.counts[0];
    double frame[12], closing[12] = {};
    if (prepare_contour(block->gco_data, lists.ids.data(), &curves, iclos, axes, parent_transform, primitive_transform,
                        frame) != 0)
        return;
    if (close_rotation_profile(block->gco_data, lists.ids.data(), &curves, &iclos, axis_point, axis_direction, frame,
                               closing) != 0)
        return;
    if (curves < 1 || curves > lists.counts[0]) return;
    lists.ids.resize(static_cast<size_t>(curves));
    lists.counts[0] = curves;
    orient_contour(block->gco_data, lists.ids.data(), curves, iclos, closing, frame, 1);

    const double to_radians = std::atan(1.0) / 45.0;
    double start = v[6] * to_radians, end = v[7] * to_radians;
    if (transform_determinant(primitive_transform) < 0.0) {
        const double mirrored_start = -end;
        end = -start;
        start = mirrored_start;
    }
    const G16Text start_text(start * 180.0 / pi), end_text(end * 180.0 / pi);

    DefinitionPtr definition = make_contour_definition(lists, iclos, frame);
    InfoPtr info(create_feature_info(0));
    prswp* record = definition && info
                        ? create_prswp(2600, info.get(), definition.get(), axis_point, axis_direction, start,
                                       start_text.text, end, end_text.text, 0.0, "0.0", 0.0, "0.0")
                        : nullptr;
    store_primitive_psol(model, solid, PSOL_ROTATIONAL_SWEEP, record, free_prswp, block, num_ents, status);
}
