/*
 * Moves points and pcurve poles along a sweep direction onto a plane and expresses the projected
 * curve in that plane's (u, v) coordinates. The projection checks its whole input before it moves
 * the first point, and the curve mapping works on a copy, so the source curve is not altered. Two
 * routines stand apart from this path: one straightens the boundary poles of a psurface in place,
 * the other tells whether the control points of an edge curve leave a plane.
 */
#include "geometry/sweep_projection.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/edge_uv_span_fit.h"
#include "geometry/finite_values.h"
#include "geometry/uv_boundary_curves.h"
#include "math/line_plane_fit.h"
#include "math/vector_math.h"

namespace {

// The tolerance of the plane's normal and of the sweep direction against it.
constexpr double kSweepPlaneTolerance = 0.001;

// Tolerance of the direction cleaning, relative to the straightening's.
constexpr double kDirectionCleanFraction = 0.01;

// Widens an index before it is multiplied by 3 or 4, so the product is formed in size_t and not in
// int32_t.
std::size_t idx(int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

int project_points_along_sweep(double* points, int32_t count, const double s[3], const double o[3], const double u[3],
                               const double v[3]) {
    if (!s || !o || !u || !v || count < 0 || (count > 0 && !points)) {
        log_error("Error in linear sweep - projection arguments are missing\n");
        return -1;
    }
    if (!all_finite(s, 3) || !all_finite(o, 3) || !all_finite(u, 3) || !all_finite(v, 3) ||
        (count > 0 && !all_finite(points, 3 * idx(count)))) {
        log_error("Error in linear sweep - projection data is not finite\n");
        return -1;
    }
    double n[3];
    // u and v serve just to give the normal, so they need be neither unit vectors nor
    // perpendicular, but they must not be parallel.
    if (unit_cross_product(u, v, n, kSweepPlaneTolerance) != 0) {
        log_error("Error in linear sweep - plane is not defined\n");
        return -1;
    }
    const double sn = dot3(s, n);
    // The division by sn below would throw points far away for a sweep nearly in the plane. s is
    // taken at its given length, so a very short one is refused too.
    if (std::fabs(sn) < kSweepPlaneTolerance) {
        log_error("Error in linear sweep - sweep vector is parallel to plane\n");
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        double* p = points + 3 * idx(i);
        const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
        // f is how many sweep vectors the point is from the plane. With o = (0, 0, 0), n = (0, 0,
        // 1) and s = (1, 0, 2), the point (5, 0, 4) has f = 4 / 2 = 2 and lands on (3, 0, 0). The
        // sign of n cancels out.
        const double f = dot3(d, n) / sn;
        for (int k = 0; k < 3; ++k) p[k] -= s[k] * f;
    }
    return 0;
}

int map_sweep_pcurve_to_plane_uv(const gco_pcurve* curve, const double s[3], const double o[3], const double u[3],
                                 const double v[3], gco_pcurve** out) {
    if (!curve || !out || curve->npoints < 1 || !curve->points) {
        log_error("Error in linear sweep - contour curve has no poles\n");
        return -1;
    }
    const int32_t n = curve->npoints;
    std::vector<double> xyz(3 * idx(n));
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) xyz[3 * idx(i) + idx(k)] = curve->points[4 * idx(i) + idx(k)] + curve->origin[k];
    if (project_points_along_sweep(xyz.data(), n, s, o, u, v) != 0) return -1;

    // The projected curve, in world coordinates: the source's fields over the
    // projected poles (nothing of it is owned here), mapped into the plane.
    std::vector<double> poles(4 * idx(n));
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) poles[4 * idx(i) + idx(k)] = xyz[3 * idx(i) + idx(k)];
        // A parallel projection is affine, so a rational curve keeps its weights and the fourth
        // value is carried over as it is.
        poles[4 * idx(i) + 3] = curve->points[4 * idx(i) + 3];
    }
    gco_pcurve projected = *curve;
    projected.points = poles.data();
    // The origin was already added to the poles; keeping it would count it twice.
    projected.origin[0] = projected.origin[1] = projected.origin[2] = 0.0;
    // The source's samples describe the unprojected curve and belong to it, so the copy must not
    // carry them.
    projected.samples = nullptr;
    if (map_pcurve_to_plane_uv(&projected, o, u, v, out) != 0) {
        log_error("Error in linear sweep - contour curve cannot be mapped to the plane\n");
        return -1;
    }
    return 0;
}

namespace {

// One boundary pole list of a psurface's grid: pointers to its poles' x, y, z
// in order.
using PoleList = std::vector<double*>;

// Makes the poles of one list straight, collapsed or planar where they nearly
// are (see straighten_psurface_boundaries); other lists stay.
void straighten_pole_list(const PoleList& list, double x) {
    const int32_t n = static_cast<int32_t>(list.size());
    if (n < 2) return;
    // The list points at live poles. Working from a copy keeps q0 and the other inputs fixed while
    // the poles are rewritten.
    std::vector<double> q(3 * idx(n));
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) q[3 * idx(i) + idx(k)] = list[idx(i)][k];
    if (!all_finite(q.data(), q.size())) return;
    const double* q0 = q.data();
    const double* qk = q.data() + 3 * idx(n - 1);
    const double clean = kDirectionCleanFraction * x;

    double origin[3], d[3];
    std::vector<double> t(idx(n));
    int32_t worst = 0;
    const int along = points_within_chord_tolerance(q.data(), n, x, origin, d, t.data(), &worst);
    if (along == 1) {
        snap_vector_components(d, clean);
        // Puts the poles on the line through the first one at their distances t, so their spacing
        // along it survives. The fourth value of a pole is not touched.
        for (int32_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) list[idx(i)][k] = q0[k] + t[idx(i)] * d[k];
        return;
    }

    double ends = 0.0;
    for (int k = 0; k < 3; ++k) ends += (qk[k] - q0[k]) * (qk[k] - q0[k]);
    // Ends this close give no usable chord, so the list is either collapsed to a point or left
    // alone.
    if (std::sqrt(ends) <= x) {
        // Ends that meet: a point only when every pole is near the first; a
        // row that goes out and comes back (a closed boundary) stays.
        for (int32_t i = 1; i < n - 1; ++i) {
            double gap = 0.0;
            for (int k = 0; k < 3; ++k) gap += (q[3 * idx(i) + idx(k)] - q0[k]) * (q[3 * idx(i) + idx(k)] - q0[k]);
            if (std::sqrt(gap) > x) return;
        }
        for (int32_t i = 1; i < n; ++i)
            for (int k = 0; k < 3; ++k) list[idx(i)][k] = q0[k];
        return;
    }
    if (along != 0) return;

    double e[3];
    std::vector<double> coords(idx(n));
    // Needs d, t and the pole index worst from the chord test, which therefore has to run first.
    if (points_planar_about_line(q.data(), n, x, origin, d, t.data(), worst, e, coords.data()) != 1) return;
    snap_vector_components(d, clean);
    snap_vector_components(e, clean);
    // Rebuilds the poles from their parts along d and e, which drops what stuck out of the plane.
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) list[idx(i)][k] = q0[k] + t[idx(i)] * d[k] + coords[idx(i)] * e[k];
}

}  // namespace

// Returns 0 on all paths, whether or not poles moved or the input was usable.
int straighten_psurface_boundaries(gco_psurface* surface, double x) {
    if (!surface || !surface->rows || surface->nrows < 1 || surface->ncols < 1 || !std::isfinite(x) || !(x > 0.0))
        return 0;
    const int32_t rows = surface->nrows, cols = surface->ncols;
    for (int32_t r = 0; r < rows; ++r)
        if (!surface->rows[r]) return 0;

    // A full copy of the net, compared at the end to see whether the cached data must go.
    std::vector<double> before;
    for (int32_t r = 0; r < rows; ++r) before.insert(before.end(), surface->rows[r], surface->rows[r] + 4 * idx(cols));

    PoleList first_row, last_row, first_column, last_column;
    for (int32_t c = 0; c < cols; ++c) {
        first_row.push_back(surface->rows[0] + 4 * idx(c));
        last_row.push_back(surface->rows[rows - 1] + 4 * idx(c));
    }
    for (int32_t r = 0; r < rows; ++r) {
        // The lists share the corner poles, and the columns are treated after the rows, so they
        // start from the corners as the rows left them.
        first_column.push_back(surface->rows[r]);
        last_column.push_back(surface->rows[r] + 4 * idx(cols - 1));
    }
    straighten_pole_list(first_row, x);
    straighten_pole_list(last_row, x);
    straighten_pole_list(first_column, x);
    straighten_pole_list(last_column, x);

    // Iso lines and degenerate sides cached from the old net no longer hold.
    std::size_t at = 0;
    bool moved = false;
    // Walks the net in the order in which it was copied, so that at keeps pace with r and k.
    for (int32_t r = 0; r < rows && !moved; ++r)
        for (int32_t k = 0; k < 4 * cols; ++k, ++at)
            if (surface->rows[r][k] != before[at]) moved = true;
    if (moved) {
        free_knot_line_cache(&surface->knot_lines);
        surface->degenerate_sides = 0;
    }
    return 0;
}

int is_edge_curve_off_plane(const gco_data* slots, int32_t curve, const double p[3], const double n[3], double x,
                            int* off) {
    if (!off) return -1;
    *off = 0;
    if (!p || !n) return -1;
    // A point that is not a number lies in no plane: the test below counts it
    // as off.
    auto leaves = [&](const double q[3]) {
        const double d = (q[0] - p[0]) * n[0] + (q[1] - p[1]) * n[1] + (q[2] - p[2]) * n[2];
        // n is not normalised here, so x is a true distance only when n has unit length.
        return !(std::fabs(d) <= x);
    };
    const int32_t type = slot_entity_type(slots, curve);
    if (type == GCO_STRING) {
        const auto* string = static_cast<const gco_string*>(slots[curve].entity);
        if (string->num_sections < 1 || !string->sections) return 0;
        const gco_string_section& section = string->sections[0];
        for (int32_t i = 0; i < section.num_points && section.points; ++i) {
            if (leaves(section.points + 3 * idx(i))) {
                *off = 1;
                return 0;
            }
        }
        return 0;
    }
    if (type == GCO_PCURVE) {
        const auto* pc = static_cast<const gco_pcurve*>(slots[curve].entity);
        for (int32_t i = 0; i < pc->npoints && pc->points; ++i) {
            const double* pole = pc->points + 4 * idx(i);
            // Testing poles instead of curve points is enough to accept a curve: with positive
            // weights it stays within the hull of its poles.
            const double q[3] = {pole[0] + pc->origin[0], pole[1] + pc->origin[1], pole[2] + pc->origin[2]};
            if (leaves(q)) {
                *off = 1;
                return 0;
            }
        }
        return 0;
    }
    // Another curve type is reported in the log alone; the result is 0 and off stays 0.
    log_error("Unsupported face edge curve for project\n");
    log_error("- type %d\n", type);
    return 0;
}
