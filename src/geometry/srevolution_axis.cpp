// Surfaces of revolution and their axis (see srevolution_axis.h).
#include "geometry/srevolution_axis.h"

#include <cmath>
#include <cstddef>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"
#include "geometry/lines_planes.h"
#include "geometry/srevolution_start.h"
#include "geometry/surface_ranges.h"
#include "math/geometry_tolerances.h"
#include "math/vector_math.h"

namespace {

// The point of the generator's held object that its end (0 start, 1 end)
// sits on and that may be moved onto the axis: a string's first or last
// point of its first section, a pcurve's first or last control point when
// the curve's end lies on it (within a thousandth of tol). Null otherwise.
double* movable_end(gco_generator* generator, int end, const double at[3], double tol, double origin[3]) {
    // Zeroed before the kind is tested, so a string's points, which are stored without an offset,
    // go through the same subtraction in the caller as a pcurve's.
    origin[0] = origin[1] = origin[2] = 0.0;
    if (generator->kind == GCO_STRING) {
        auto* string = static_cast<gco_string*>(generator->object);
        const gco_string_section& section = string->sections[0];
        // The section is used unchecked here because srevolution_param_range has already rejected
        // strings without a section of at least two points.
        return section.points + 3 * static_cast<std::size_t>(end == 0 ? 0 : section.num_points - 1);
    }
    if (generator->kind != GCO_PCURVE) return nullptr;
    auto* pcurve = static_cast<gco_pcurve*>(generator->object);
    if (pcurve->points == nullptr || pcurve->npoints < 1) return nullptr;
    // Control points are four doubles apart; only the first three of them are compared and later
    // overwritten, the fourth keeps its value.
    double* point = pcurve->points + 4 * static_cast<std::size_t>(end == 0 ? 0 : pcurve->npoints - 1);
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        origin[k] = pcurve->origin[k];
        squared += (point[k] + origin[k] - at[k]) * (point[k] + origin[k] - at[k]);
    }
    // With tol 0.01 the control point must lie within 0.00001 of the evaluated end. A larger gap
    // means the curve does not end at this point, and moving it would not put the end on the axis.
    return std::sqrt(squared) <= 1e-3 * tol ? point : nullptr;
}

}  // namespace

int srevolution_param_range(gco_srevolution* surface, double tol, int32_t* on_axis, int32_t periodic[2],
                            double range[4]) {
    if (surface == nullptr || on_axis == nullptr || periodic == nullptr || range == nullptr) return -1;
    if (!generator_holds_curve(surface->generator)) return -1;
    const gco_string* axis = surface->axis;
    if (axis == nullptr || axis->num_sections < 1 || axis->sections == nullptr ||
        axis->sections[0].num_points < 2 || axis->sections[0].points == nullptr)
        return -1;
    const double* A = axis->sections[0].points;
    const double* B = A + 3;
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) squared += (B[k] - A[k]) * (B[k] - A[k]);
    // Written as a negated comparison so that a NaN coordinate on the axis is rejected along with
    // a too short axis.
    if (!(squared >= geom_tol::projection_min_squared_length)) return -1;
    if (surface->generator->kind == GCO_STRING) {
        const auto* string = static_cast<const gco_string*>(surface->generator->object);
        if (string->num_sections < 1 || string->sections == nullptr || string->sections[0].num_points < 2 ||
            string->sections[0].points == nullptr)
            return -1;
    }

    const double fractions[2] = {0.0, 1.0};
    double ends[6];
    // Both ends are evaluated before anything is written or moved, so a failure here leaves the
    // surface and the outputs as they were.
    if (generator_eval(surface->generator, 2, fractions, 1, ends) != 0) return -1;
    int32_t uclosed = 0, vclosed = 0;
    srevolution_range_info(surface, &uclosed, &vclosed, range);
    periodic[0] = uclosed;
    periodic[1] = vclosed;

    int32_t flags = 0;
    for (int end = 0; end < 2; ++end) {
        const double* P = ends + 3 * end;
        double foot[3], t = 0.0, distance = 0.0;
        // A failed projection or a NaN distance counts as an end off the axis and does not fail
        // the call.
        if (point_line_projection(A, B, P, 3, foot, &t, &distance) != 0 || !(distance <= tol)) continue;
        // The flag is set before asking for a movable point, so an end that cannot be moved is
        // still reported.
        flags |= (end == 0) ? 1 : 2;
        double origin[3];
        double* point = movable_end(surface->generator, end, P, tol, origin);
        if (point == nullptr) continue;
        // The stored point is relative to the origin: with foot 5 and origin 2 it becomes 3, which
        // evaluates to 5 again.
        for (int k = 0; k < 3; ++k) point[k] = foot[k] - origin[k];
        // The evaluation data kept for the old end no longer hold.
        if (surface->generator->kind == GCO_PCURVE)
            free_pcurve_data(&static_cast<gco_pcurve*>(surface->generator->object)->samples);
        // Evaluations cached for the surface were made with the old end, whichever kind of
        // generator holds it.
        free_srev_eval_cache(&surface->cache);
    }
    *on_axis = flags;
    return 0;
}

int snap_srev_generator_to_axis(gco_srevolution* srev) {
    if (srev == nullptr || srev->axis == nullptr || srev->generator == nullptr ||
        srev->generator->kind != GCO_STRING || srev->generator->object == nullptr)
        return -1;
    gco_string* line = static_cast<gco_string*>(srev->generator->object);
    double t_axis = 0.0, t_gen = 0.0, meet[3];
    // The order matters: meet is examined only once the crossing has succeeded.
    if (srevolution_generator_axis_crossing(srev->axis, line, &t_axis, &t_gen, meet) != 0 || !all_finite(meet, 3))
        return -1;
    // The crossing succeeded, so the generator is one section of two points.
    double* P = line->sections[0].points;
    double to_start = 0.0, to_end = 0.0;
    point_distance(P, meet, &to_start);
    point_distance(P + 3, meet, &to_end);
    // Distances of 2 to the start and 5 to the end move the start; equal distances move the end.
    double* moved = to_end > to_start ? P : P + 3;
    // The other end stays put, so for skew lines, where meet is off the generator's line, this
    // also changes the generator's direction.
    for (int c = 0; c < 3; ++c) moved[c] = meet[c];
    free_srev_eval_cache(&srev->cache);
    return 0;
}
