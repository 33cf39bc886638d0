// Conditioning of contours and pipe centre lines (see contour_conditioning.h).
#include "catia4/csg/contour_conditioning.h"

#include <cmath>
#include <utility>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/model/model_damage.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "geometry/conic_rational_pcurves.h"
#include "geometry/contour_orientation.h"
#include "geometry/contour_planes.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "math/plane_frame.h"
#include "math/vector_math.h"

namespace {

// Joint tolerance in millimetres.
constexpr double kJointTolMm = 0.1;
// Distance off the plane above which a fitted string is reported.
constexpr double kStringPlaneWarn = 0.1;

bool feature_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

double joint_tolerance() {
    const double scale = run_unit_scale();
    return scale > 0.1 ? kJointTolMm / scale : kJointTolMm;
}

gco_pcurve* slot_pcurve(gco_data* slots, int32_t id) { return static_cast<gco_pcurve*>(slots[id].entity); }

// The distance of p from the plane of the frame along its normal.
double plane_offset(const double p[3], const double frame[12]) {
    const double d[3] = {p[0] - frame[0], p[1] - frame[1], p[2] - frame[2]};
    return dot3(d, frame + 9);
}

// p moved onto the plane of the frame along its normal; the distance moved
// (signed) is returned.
double project_onto_plane(double p[3], const double frame[12]) {
    const double d = plane_offset(p, frame);
    for (int k = 0; k < 3; ++k) p[k] -= d * frame[9 + k];
    return d;
}

// Cuts a trimmed pcurve to its extents: a straight line of form 'n' whose
// ends can be had is rebuilt on the extents as knots (origin its start, first
// control point zero, second the chord; weights kept); any other through
// trim_pcurve. Untrimmed pcurves are left alone. 0, or -1 when the trim fails.
int untrim_contour_pcurve(gco_data* slot) {
    auto* c = static_cast<gco_pcurve*>(slot->entity);
    if (!c || c->trim_flag == 0) return 0;
    double ends[6];
    // Only the NURBS form gives its trimmed ends in pcurve_end_points; the
    // Bezier and B-spline forms give their control points, so a trimmed line
    // of those forms is cut by trim_pcurve instead.
    if (c->type == 'n' && c->degree == 1 && c->npoints == 2 && c->knots && c->points && all_finite(c->extents, 2) &&
        c->extents[0] < c->extents[1] && pcurve_end_points(c, ends) == 0 && all_finite(ends, 6)) {
        c->trim_flag = 0;
        c->knots[0] = c->extents[0];
        c->knots[1] = c->extents[1];
        for (int k = 0; k < 3; ++k) {
            c->origin[k] = ends[k];
            c->points[k] = 0.0;
            c->points[4 + k] = ends[3 + k] - ends[k];
        }
        free_pcurve_data(&c->samples);
        return 0;
    }
    return with_holder<gco_pcurve>(slot->entity, [](gco_pcurve** h) { return trim_pcurve(h); }) == 0 ? 0 : -1;
}

// Converts the conics of the list (every one, or none when keep is set and
// keep applies) into pcurves, cuts trimmed pcurves and turns strings into line
// pcurves (unless kept). -1 when a conversion or a trim fails.
int convert_contour_curves(gco_data* slots, const int32_t* ids, int32_t count, bool keep_form) {
    for (int32_t i = 0; i < count; ++i) {
        if (!keep_form && slot_entity_type(slots, ids[i]) == GCO_CONIC && conic_to_contour_pcurve(&slots[ids[i]]) != 0)
            return -1;
        if (slot_entity_type(slots, ids[i]) == GCO_PCURVE && untrim_contour_pcurve(&slots[ids[i]]) != 0) return -1;
        if (!keep_form && slot_entity_type(slots, ids[i]) == GCO_STRING) string_to_line_pcurve(&slots[ids[i]]);
    }
    return 0;
}

// Every curve moved by the primitive transform, then every curve by the
// parent transform. -1 after a message when a curve cannot be moved.
int transform_contour_curves(gco_data* slots, const int32_t* ids, int32_t count, const double traspa[12],
                             const double trasfc[12]) {
    const gco_transform transforms[2] = {transform_from_values(traspa), transform_from_values(trasfc)};
    for (const gco_transform& t : transforms) {
        for (int32_t i = 0; i < count; ++i) {
            if (transform_gco_curve(&t, &slots[ids[i]]) != 0) {
                log_error("Error: contour curve %d of type %d cannot be transformed\n", slot_he_id_or_id(slots, ids[i]),
                          slot_entity_type(slots, ids[i]));
                return -1;
            }
        }
    }
    return 0;
}

// Start and end of every curve (fractions 0 and 1 of its range) into the
// table, with the debug line of each when wanted. -1 after a message when a
// curve cannot be evaluated.
int fill_end_point_table(gco_data* slots, const int32_t* ids, int32_t count, double* table, bool debug) {
    const double params[2] = {0.0, 1.0};
    for (int32_t i = 0; i < count; ++i) {
        double* row = table + 6 * i;
        if (eval_gco_curve(slots, ids[i], 2, params, 1, row) != 0 || !all_finite(row, 6)) {
            log_error("Error: end points of contour curve %d cannot be evaluated\n", slot_he_id_or_id(slots, ids[i]));
            return -1;
        }
        if (debug)
            log_info("<FEAT> : %3d - %8g %8g %8g   %8g %10g %10g\n", i, row[0], row[1], row[2], row[3], row[4], row[5]);
    }
    return 0;
}

// Chains the curves (two or more) and reverses those run backwards, their
// table rows' start and end swapped with them.
void chain_contour_curves(gco_data* slots, int32_t* ids, int32_t count, double* table) {
    if (count < 2) return;
    std::vector<int32_t> signs(static_cast<size_t>(count), 1);
    order_contour_curves(table, ids, count, signs.data());
    for (int32_t i = 0; i < count; ++i) {
        if (signs[static_cast<size_t>(i)] >= 0) continue;
        reverse_contour_curve(&slots[ids[i]]);
        double* row = table + 6 * i;
        for (int k = 0; k < 3; ++k) std::swap(row[k], row[3 + k]);
    }
}

// The end of row a and the start of row b both become their midpoint.
void join_at_midpoint(double* end_of_a, double* start_of_b) {
    for (int k = 0; k < 3; ++k) {
        const double m = 0.5 * (end_of_a[k] + start_of_b[k]);
        end_of_a[k] = m;
        start_of_b[k] = m;
    }
}

// Checks and joins the end of row a with the start of row b (debug index r).
// false after the gap message when they lie more than tol apart.
bool join_contour_joint(double* table, int32_t a, int32_t b, int32_t r, double tol, bool debug) {
    double* end_of_a = table + 6 * a + 3;
    double* start_of_b = table + 6 * b;
    double gap = 0.0;
    point_distance(end_of_a, start_of_b, &gap);
    if (debug) log_info("<FEAT> : %3d %8g", r, gap);
    if (!(gap <= tol)) {
        if (debug) log_info("\n");
        log_error("Error: gap in contour - non joined elements\n");
        return false;
    }
    join_at_midpoint(end_of_a, start_of_b);
    if (debug) log_info(" %8g %10g %10g\n", start_of_b[0], start_of_b[1], start_of_b[2]);
    return true;
}

// Drops the curves whose chord is below min_chord (ids and table rows; later
// entries move up). Called with more than one curve.
void drop_insignificant_curves(int32_t* ids, int32_t* count, double* table, double min_chord, bool debug) {
    int32_t i = 0;
    while (i < *count) {
        double* row = table + 6 * i;
        double chord = 0.0;
        point_distance(row, row + 3, &chord);
        if (debug) log_info("<FEAT> : %3d length %8g", i, chord);
        if (chord < min_chord) {
            if (debug) log_info("- insignificant\n");
            for (int32_t k = i; k + 1 < *count; ++k) {
                ids[k] = ids[k + 1];
                for (int c = 0; c < 6; ++c) table[6 * k + c] = table[6 * (k + 1) + c];
            }
            --*count;
            continue;
        }
        if (debug) log_info("\n");
        ++i;
    }
}

// False after a message when the list cannot be worked on.
bool contour_list_usable(const gco_data* slots, const int32_t* ids, int32_t count) {
    if (!slots || !ids || count < 1) {
        log_error("Error: contour without elements\n");
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (ids[i] < 0 || slot_entity_type(slots, ids[i]) == 0) {
            log_error("Error: contour element %d is not a curve\n", i);
            return false;
        }
    }
    return true;
}

// A copy of the source slot's header, he_id and tg_id in the free slot with
// the given object.
void fill_split_slot(gco_data* source, gco_data* free_slot, entity_header* header, void* object) {
    free_slot->header = header;
    free_slot->entity = object;
    free_slot->he_id = source->he_id;
    free_slot->tg_id = source->tg_id;
}

}  // namespace

int prepare_contour(gco_data* slots, int32_t* ids, int32_t* count, int32_t closed, const double axes[9],
                    const double traspa[12], const double trasfc[12], double frame[12]) {
    if (!count || !contour_list_usable(slots, ids, *count)) return -1;
    int32_t n = *count;
    const bool keep_form = run_options.keep_cntr_form == 1;
    const bool debug = feature_debug();
    const double tol = joint_tolerance();

    if (convert_contour_curves(slots, ids, n, keep_form) != 0) return -1;
    double plane[12];
    if (plane_from_axes(axes, plane) != 0) return -1;
    if (transform_contour_curves(slots, ids, n, traspa, trasfc) != 0) return -1;
    if (transform_plane_frame(trasfc, plane, frame) != 0) {
        log_error("Error: in evaluation of transformed plane normal vector\n");
        return -1;
    }

    std::vector<double> table(6 * static_cast<size_t>(n));
    if (fill_end_point_table(slots, ids, n, table.data(), debug) != 0) return -1;
    if (n > 1) {
        drop_insignificant_curves(ids, &n, table.data(), 0.1 * tol, debug);
        *count = n;
        if (n < 1) {
            // Every curve was below the chord limit: nothing is left to chain.
            log_error("Error: contour without elements\n");
            return -1;
        }
    }
    chain_contour_curves(slots, ids, n, table.data());

    for (int32_t r = 1; r < n; ++r) {
        if (!join_contour_joint(table.data(), r - 1, r, r, tol, debug)) return -1;
    }
    if (closed == 1 && !join_contour_joint(table.data(), n - 1, 0, 0, tol, debug)) return -1;

    for (int32_t i = 0; i < n; ++i) {
        const double* joints = table.data() + 6 * i;
        switch (slot_entity_type(slots, ids[i])) {
            case GCO_STRING:
                fit_string_to_plane(static_cast<gco_string*>(slots[ids[i]].entity), joints, frame);
                break;
            case GCO_PCURVE:
                fit_pcurve_to_plane(slot_pcurve(slots, ids[i]), joints, frame);
                break;
            default:
                break;  // a conic kept in its form stays as it is
        }
    }
    *count = n;
    return 0;
}

int prepare_centre_line(gco_data* slots, int32_t* ids, int32_t count, int32_t closed, const double traspa[12],
                        const double trasfc[12]) {
    if (!contour_list_usable(slots, ids, count)) return -1;
    if (convert_contour_curves(slots, ids, count, false) != 0) return -1;
    if (transform_contour_curves(slots, ids, count, traspa, trasfc) != 0) return -1;
    std::vector<double> table(6 * static_cast<size_t>(count));
    if (fill_end_point_table(slots, ids, count, table.data(), false) != 0) return -1;
    chain_contour_curves(slots, ids, count, table.data());
    for (int32_t r = 1; r < count; ++r) join_at_midpoint(table.data() + 6 * (r - 1) + 3, table.data() + 6 * r);
    if (closed == 1) join_at_midpoint(table.data() + 6 * (count - 1) + 3, table.data());
    for (int32_t i = 0; i < count; ++i) {
        if (slot_entity_type(slots, ids[i]) != GCO_PCURVE) continue;
        gco_pcurve* c = slot_pcurve(slots, ids[i]);
        if (!c->points || c->npoints < 1) continue;
        const double* row = table.data() + 6 * i;
        double* last = c->points + 4 * (c->npoints - 1);
        for (int k = 0; k < 3; ++k) {
            c->points[k] = row[k] - c->origin[k];
            last[k] = row[3 + k] - c->origin[k];
        }
        free_pcurve_data(&c->samples);
    }
    return 0;
}

void split_single_curve_contours(int32_t /*model*/, int32_t ncontours, int32_t* curve_counts,
                                 std::vector<int32_t>* curve_ids, gco_block* block, int32_t* num_ents) {
    if (ncontours <= 0 || !curve_counts || !curve_ids || !block || !num_ents) return;
    int64_t total = 0;
    int32_t singles = 0;
    for (int32_t c = 0; c < ncontours; ++c) {
        if (curve_counts[c] < 0) total = -1;
        if (total < 0) break;
        total += curve_counts[c];
        if (curve_counts[c] == 1) ++singles;
    }
    if (total < 0 || total > static_cast<int64_t>(curve_ids->size())) {
        log_error("Error: contour curve list does not match its counts\n");
        return;
    }
    if (singles == 0) return;

    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(total + singles));
    size_t next = 0;
    for (int32_t c = 0; c < ncontours; ++c) {
        const int32_t n = curve_counts[c];
        for (int32_t k = 0; k < n; ++k) out.push_back((*curve_ids)[next + static_cast<size_t>(k)]);
        next += static_cast<size_t>(n);
        if (n != 1) continue;
        const int32_t source = out.back();
        const int32_t target = *num_ents;
        FaceSlots room{block, nullptr};
        if (source < 0 || source >= target || target < 0 || !face_slot_room(room, static_cast<int64_t>(target) + 1))
            continue;
        if (split_curve_copy(&block->gco_data[source], &block->gco_data[target]) != 0) continue;
        out.push_back(target);
        curve_counts[c] = 2;
        ++*num_ents;
    }
    // Entries beyond the counts are kept after the rebuilt lists.
    for (size_t k = next; k < curve_ids->size(); ++k) out.push_back((*curve_ids)[k]);
    curve_ids->swap(out);
}

int split_curve_copy(gco_data* source, gco_data* free_slot) {
    if (!source || !free_slot) return -1;
    const int32_t type = source->header && source->entity ? source->header->entity_type : 0;
    if (type != GCO_CONIC && type != GCO_PCURVE) {
        log_info("Split curve for unsupported curve - type %d\n", type);
        return -1;
    }
    if (free_slot->header || free_slot->entity) return -1;
    entity_header* header = copy_entity_header(&source->header);
    if (!header) return -1;

    if (type == GCO_CONIC) {
        auto* conic = static_cast<gco_conic*>(source->entity);
        gco_conic* copy = copy_conic(&conic);
        if (!copy) {
            free_entity_header(&header);
            return -1;
        }
        const double m = 0.5 * (conic->start_angle + conic->end_angle);
        copy->start_angle = m;
        conic->end_angle = m;
        fill_split_slot(source, free_slot, header, copy);
        return 0;
    }

    auto* curve = static_cast<gco_pcurve*>(source->entity);
    double lo = 0.0, hi = 0.0;
    if (curve->trim_flag == 0 && get_pcurve_extents(curve, &lo, &hi) != 0) {
        free_entity_header(&header);
        return -1;
    }
    gco_pcurve* copy = copy_pcurve(&curve);
    if (!copy) {
        free_entity_header(&header);
        return -1;
    }
    if (curve->trim_flag != 0) {
        lo = curve->extents[0];
        hi = curve->extents[1];
    }
    const double m = 0.5 * (lo + hi);
    curve->trim_flag = 1;
    copy->trim_flag = 1;
    curve->extents[0] = lo;
    curve->extents[1] = m;
    copy->extents[0] = m;
    copy->extents[1] = hi;
    free_pcurve_data(&curve->samples);
    fill_split_slot(source, free_slot, header, copy);
    return 0;
}

int string_to_line_pcurve(gco_data* slot) {
    if (!slot || slot_entity_type(slot, 0) != GCO_STRING) return -1;
    const auto* s = static_cast<const gco_string*>(slot->entity);
    if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points) return -1;
    const double* p = s->sections[0].points;
    const double points[8] = {0, 0, 0, 1, p[3] - p[0], p[4] - p[1], p[5] - p[2], 1};
    const double knots[2] = {0.0, 1.0};
    const double extents[2] = {0.0, 1.0};
    gco_pcurve* line = create_pcurve(702, 1, 2, points, knots, p, 0, extents, 1, 0, 0, 1, 0);
    if (!line) return -1;
    if (replace_gco_entity(slot, 0, GCO_PCURVE, line) != 0) {
        free_pcurve(&line);
        return -1;
    }
    return 0;
}

int fit_string_to_plane(gco_string* string, const double joints[6], const double frame[12]) {
    if (!string || string->num_sections != 1 || !string->sections) return -1;
    gco_string_section& sec = string->sections[0];
    if (sec.num_points < 1 || !sec.points) return -1;
    double* last = sec.points + 3 * (sec.num_points - 1);
    for (int k = 0; k < 3; ++k) {
        sec.points[k] = joints[k];
        last[k] = joints[3 + k];
    }
    double largest = 0.0;
    for (int i = 0; i < sec.num_points; ++i)
        largest = std::fmax(largest, std::fabs(project_onto_plane(sec.points + 3 * i, frame)));
    if (largest > kStringPlaneWarn) log_warn("Warning: contour curve not in defined plane- error %f\n", largest);
    return 0;
}

int fit_pcurve_to_plane(gco_pcurve* curve, const double joints[6], const double frame[12]) {
    if (!curve || !curve->points || curve->npoints < 1) return 0;
    const double old_origin[3] = {curve->origin[0], curve->origin[1], curve->origin[2]};
    double origin[3] = {joints[0], joints[1], joints[2]};
    project_onto_plane(origin, frame);
    double* last = curve->points + 4 * (curve->npoints - 1);
    for (int k = 0; k < 3; ++k) {
        curve->points[k] = 0.0;
        last[k] = joints[3 + k] - old_origin[k];
    }
    for (int i = 1; i < curve->npoints; ++i) {
        double* cp = curve->points + 4 * i;
        double p[3] = {cp[0] + old_origin[0], cp[1] + old_origin[1], cp[2] + old_origin[2]};
        project_onto_plane(p, frame);
        for (int k = 0; k < 3; ++k) cp[k] = p[k] - origin[k];
    }
    for (int k = 0; k < 3; ++k) curve->origin[k] = origin[k];
    free_pcurve_data(&curve->samples);
    return 0;
}
