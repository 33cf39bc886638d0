// Split of a curve entity at a parameter (see curve_entity_split.h).
#include "geometry/curve_entity_split.h"

#include <cmath>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/pcurve_trim.h"
#include "geometry/slot_entity_copy.h"
#include "math/vector_math.h"

namespace {

// Cuts a curve entity in two and holds two helpers for uv boxes and parameter order. The three
// splits follow one sequence: split_ids_usable checks the slots, the object is copied,
// copy_slot_entity_parts fits the copy into slot new_id, and only then is the original narrowed.
// That order matters, because a failure up to the fitting step leaves the curve as it was and the
// copy is freed on the spot. String and conic splits are finished by writing the new end values,
// while a pcurve has to be trimmed as well.
bool split_ids_usable(const gco_block* block, int32_t curve_id, int32_t new_id, double t, int type) {
    if (block == nullptr || block->gco_data == nullptr || !std::isfinite(t)) return false;
    // The range test has to come before slot_holds_type and the access to the target, which use
    // both ids as indexes into the slot array.
    if (curve_id < 0 || new_id < 0 || curve_id >= block->num_ents || new_id >= block->num_ents) return false;
    if (!slot_holds_type(block->gco_data, curve_id, new_id, type)) return false;
    const gco_data& target = block->gco_data[new_id];
    // A slot with an entity or a he_id of 0 or more counts as occupied; filling it would overwrite
    // what it already holds.
    return target.entity == nullptr && target.he_id < 0;
}

}  // namespace

int split_string_entity_at(gco_block* block, int32_t curve_id, int32_t new_id, double t) {
    if (!split_ids_usable(block, curve_id, new_id, t, GCO_STRING)) return -1;
    gco_string* string = static_cast<gco_string*>(block->gco_data[curve_id].entity);
    // Exactly two points are required because the code below treats points as six doubles, p[0..2]
    // the start and p[3..5] the end.
    if (string->num_sections != 1 || string->sections == nullptr || string->sections[0].num_points != 2 ||
        string->sections[0].points == nullptr)
        return -1;
    gco_string* copy = copy_string(&string);
    if (copy == nullptr) return -1;
    if (copy_slot_entity_parts(block->gco_data, curve_id, new_id, copy) != 0) {
        free_string(&copy);
        return -1;
    }
    double* p = string->sections[0].points;
    double q[3];
    // For P0 = (0, 0, 0), P1 = (10, 0, 0) and t = 0.3, q is (3, 0, 0): the original then runs from
    // 0 to 3 and the copy from 3 to 10, sharing the same coordinates exactly.
    for (int c = 0; c < 3; ++c) q[c] = (1.0 - t) * p[c] + t * p[3 + c];
    for (int c = 0; c < 3; ++c) {
        p[3 + c] = q[c];
        copy->sections[0].points[c] = q[c];
    }
    return 0;
}

int split_pcurve_entity_at(gco_block* block, int32_t curve_id, int32_t new_id, double t) {
    if (!split_ids_usable(block, curve_id, new_id, t, GCO_PCURVE)) return -1;
    gco_data* slots = block->gco_data;
    gco_pcurve* curve = static_cast<gco_pcurve*>(slots[curve_id].entity);
    double start = 0.0, end = 0.0;
    // Read before the copy is made, so a failure leaves nothing to free; the old end is also
    // needed later for the copy. A range [0, 2] cut at 0.5 gives [0, 0.5] and [0.5, 2].
    if (get_pcurve_extents(curve, &start, &end) != 0) return -1;
    gco_pcurve* copy = copy_pcurve(&curve);
    if (copy == nullptr) return -1;
    if (copy_slot_entity_parts(slots, curve_id, new_id, copy) != 0) {
        free_pcurve(&copy);
        return -1;
    }
    curve->trim_flag = 1;
    curve->extents[0] = start;
    curve->extents[1] = t;
    copy->trim_flag = 1;
    copy->extents[0] = t;
    copy->extents[1] = end;
    // A -1 from here on differs from the earlier ones: both objects already carry their new
    // extents and new_id is filled, so split_ids_usable would refuse a second call with the same
    // slots.
    if (with_holder<gco_pcurve>(slots[curve_id].entity, trim_pcurve) != 0) return -1;
    return with_holder<gco_pcurve>(slots[new_id].entity, trim_pcurve) == 0 ? 0 : -1;
}

int split_conic_entity_at(gco_block* block, int32_t curve_id, int32_t new_id, double t) {
    if (!split_ids_usable(block, curve_id, new_id, t, GCO_CONIC)) return -1;
    gco_conic* conic = static_cast<gco_conic*>(block->gco_data[curve_id].entity);
    gco_conic* copy = copy_conic(&conic);
    if (copy == nullptr) return -1;
    if (copy_slot_entity_parts(block->gco_data, curve_id, new_id, copy) != 0) {
        free_conic(&copy);
        return -1;
    }
    // Only the inner ends change, the outer ones being right already: [0, 3] cut at 1 leaves [0,
    // 1] here and [1, 3] in the copy.
    conic->end_angle = t;
    copy->start_angle = t;
    return 0;
}

int pcurve_uv_box(const gco_pcurve* curve, double box[4]) {
    if (curve == nullptr || curve->points == nullptr || curve->npoints < 1 || box == nullptr) return -1;
    for (int16_t i = 0; i < curve->npoints; ++i) {
        // Points are stored four doubles apart and only the first two are used. The origin is
        // added to each, so the box is in the same position as the curve.
        const double u = curve->points[4 * i] + curve->origin[0];
        const double v = curve->points[4 * i + 1] + curve->origin[1];
        // The first point sets both corners, which makes a box of zero size for a single point and
        // needs no artificial starting limits.
        if (i == 0) {
            box[0] = box[2] = u;
            box[1] = box[3] = v;
            continue;
        }
        if (u < box[0]) box[0] = u;
        if (u > box[2]) box[2] = u;
        if (v < box[1]) box[1] = v;
        if (v > box[3]) box[3] = v;
    }
    return 0;
}

int sort_doubles_ascending(double* values, int32_t count) {
    if (values == nullptr || count < 2) return 0;
    int passes = 0;
    for (int32_t i = 0; i < count; ++i) {
        ++passes;
        bool swapped = false;
        // Each pass carries its largest value to the end, so the next can stop one place earlier.
        // {3, 1, 2} becomes {1, 2, 3} in the first pass, the second finds nothing to exchange, and
        // 2 is returned.
        for (int32_t k = 0; k + 1 < count - i; ++k) {
            if (values[k + 1] < values[k]) {
                swap_doubles(&values[k], &values[k + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    return passes;
}
