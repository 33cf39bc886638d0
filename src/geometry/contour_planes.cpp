// Planes and axes of contour primitives (see contour_planes.h).
#include "geometry/contour_planes.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"
#include "math/plane_frame.h"
#include "math/vector_math.h"

namespace {

// Cosine tolerance of parallel limit planes.
constexpr double kParallelTol = 1e-5;
// Smallest component of the sweep direction along the contour normal.
constexpr double kMinSweepComponent = 1e-4;
// Rotation axis off the contour plane, in millimetres.
constexpr double kAxisTolMm = 0.01;
// Ends of a rotation profile on the axis, in millimetres.
constexpr double kProfileTolMm = 0.001;

void negate3(double* v) {
    for (int k = 0; k < 3; ++k) v[k] = -v[k];
}

// An end point of a curve of the profile that can be moved: a string point or
// a pcurve control point (with the pcurve's origin), or none for other kinds.
struct profile_end {
    double point[3] = {0, 0, 0};
    // Points into the slot's own curve data, so writing through it edits the curve. For a pcurve
    // it excludes the origin, unlike point; a displacement is the same for both.
    double* movable = nullptr;  // x, y, z of the stored point, or null
    gco_pcurve* pcurve = nullptr;
};

// The start (end = false) or end of the curve id. false when it has none.
bool profile_end_point(gco_data* slots, int32_t id, bool end, profile_end* out) {
    // The start and end are those of the stored direction. The caller therefore needs a list
    // already chained with its curves running end to start.
    if (id < 0) return false;
    const int32_t type = slot_entity_type(slots, id);
    void* object = slots[id].entity;
    if (type == GCO_STRING) {
        auto* s = static_cast<gco_string*>(object);
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 1 || !s->sections[0].points)
            return false;
        const gco_string_section& sec = s->sections[0];
        out->movable = sec.points + (end ? 3 * (sec.num_points - 1) : 0);
        for (int k = 0; k < 3; ++k) out->point[k] = out->movable[k];
        return all_finite(out->point, 3);
    }
    if (type == GCO_PCURVE) {
        auto* c = static_cast<gco_pcurve*>(object);
        if (c->npoints < 1 || !c->points) return false;
        // Control points are quadruples, hence the stride of 4 where a string has 3.
        out->movable = c->points + (end ? 4 * (c->npoints - 1) : 0);
        out->pcurve = c;
        for (int k = 0; k < 3; ++k) out->point[k] = out->movable[k] + c->origin[k];
        return all_finite(out->point, 3);
    }
    if (type == GCO_CONIC) {
        // A conic kept in its form: its end is measured, not moved.
        double ends[6];
        if (gco_curve_end_points(slots, id, ends) != 0) return false;
        // The first three values are the start and the last three the end. movable stays null,
        // which later keeps the conic from being shifted.
        for (int k = 0; k < 3; ++k) out->point[k] = ends[end ? 3 + k : k];
        return all_finite(out->point, 3);
    }
    return false;
}

// Removes list position i, the later ids moving up.
void remove_position(int32_t* ids, int32_t* count, int32_t i) {
    for (int32_t k = i; k + 1 < *count; ++k) ids[k] = ids[k + 1];
    --*count;
}

int invalid_rotational_solid(const char* message) {
    log_error("%s", message);
    log_error("Invalid rotational solid\n");
    return -1;
}

}  // namespace

int plane_from_axes(const double axes[9], double frame[12]) {
    // A frame is laid out as origin, u, v and normal, three doubles apiece. Values that are not
    // finite are refused before the frame is built from them.
    if (!all_finite(axes, 9) || make_plane_frame(axes, frame) != 0) {
        log_info("Degenerate plane defined\n");
        return -1;
    }
    return 0;
}

int align_limit_planes(const double contour[12], double first[12], double second[12], double offsets[2],
                       int32_t* parallel) {
    const double* nc = contour + 9;
    double* limits[2] = {first, second};
    double s[2];
    for (int k = 0; k < 2; ++k) {
        s[k] = dot3(nc, limits[k] + 9);
        // Turning v and the normal together while keeping u preserves the handedness of the frame;
        // negating the normal alone would make it left-handed.
        if (s[k] < 0.0) {
            negate3(limits[k] + 6);
            negate3(limits[k] + 9);
            s[k] = -s[k];
        }
    }
    // A cosine within 1e-5 of 1 allows a tilt of about 0.26 degrees. Both limits must pass: one
    // tilted plane leaves the axes of the other uncopied too.
    if (std::fabs(s[0] - 1.0) > kParallelTol || std::fabs(s[1] - 1.0) > kParallelTol) {
        *parallel = 0;
    } else {
        *parallel = 1;
        // Copying starts at index 3, so each limit takes the contour's axes and normal exactly but
        // keeps its own origin, which carries its position.
        for (double* f : limits)
            for (int i = 3; i < 12; ++i) f[i] = contour[i];
    }
    // The offset is the signed height of the limit's origin above the contour plane. For a contour
    // at z = 0 with normal +z, a limit through z = 5 gives 5 whichever way its normal pointed. For
    // a tilted limit it holds at that origin alone.
    for (int k = 0; k < 2; ++k) {
        double d[3];
        vector_between_points(limits[k], contour, d);
        offsets[k] = dot3(d, nc);
    }
    return 0;
}

int sweep_limits(const double contour[12], double first[12], double second[12], double direction[3], double lengths[2],
                 int32_t* parallel) {
    double offsets[2];
    align_limit_planes(contour, first, second, offsets, parallel);
    // The limits were aligned to the contour normal, so the direction is turned to the same side;
    // lengths then have the sign of their offsets. The caller's direction is changed, as are the
    // limit frames, even when -1 is returned.
    double s = dot3(direction, contour + 9);
    if (s < 0.0) {
        negate3(direction);
        s = -s;
    }
    // The negated comparison also refuses a component that is not a number. The lower bound keeps
    // the divisions below from blowing up when the sweep runs almost within the contour plane.
    if (!(s >= kMinSweepComponent) || !all_finite(offsets, 2)) {
        log_error("Sweep vector in plane of contour\n");
        return -1;
    }
    // An offset is measured along the normal, a length along the direction. With direction (0,
    // 0.6, 0.8), normal +z and offset 4, the length is 4 / 0.8 = 5.
    lengths[0] = offsets[0] / s;
    lengths[1] = offsets[1] / s;
    // Planes and lengths are exchanged together so that first still belongs to lengths[0], now the
    // smaller one.
    if (lengths[0] > lengths[1]) {
        swap_doubles(&lengths[0], &lengths[1]);
        for (int i = 0; i < 12; ++i) swap_doubles(&first[i], &second[i]);
    }
    return 0;
}

int check_rotation_axis(const double axis_origin[3], const double axis_direction[3], double axes[9]) {
    const double scale = run_unit_scale();
    // The millimetre tolerance is converted to model units: a scale of 25.4 gives about 0.00039.
    // Scales of 0.1 and below use 0.01 unchanged, which also avoids a division by zero.
    const double tol = scale > 0.1 ? kAxisTolMm / scale : kAxisTolMm;
    double frame[12];
    if (plane_from_axes(axes, frame) != 0) {
        log_error("Error: in contour plane - degenerate vectors\n");
        return -1;
    }
    // The component along the normal is measured per unit of axis length.
    double direction[3] = {axis_direction[0], axis_direction[1], axis_direction[2]};
    // A local copy is normalised, leaving the caller's axis as it was. With unit vectors, dn below
    // is the sine of the angle between the axis and the plane.
    if (!all_finite(direction, 3) || !all_finite(axis_origin, 3) || normalise_vector(direction) != 0)
        return invalid_rotational_solid("Error: in rotational solid definition - degenerate axis direction\n");
    const double* n = frame + 9;
    const double dn = dot3(direction, n);
    if (std::fabs(dn) > tol) {
        log_error("Error: in contour plane - axis is not parallel to plane\n");
        log_error("Error: is %f per unit axis\n", dn);
        log_error("Invalid rotational solid\n");
        return -1;
    }
    double d[3];
    vector_between_points(axis_origin, frame, d);
    const double off = dot3(d, n);
    // Unlike a tilted axis, an axis lying beside the plane is not fatal: the status is raised and
    // the plane is moved instead.
    if (std::fabs(off) > tol) {
        log_error("Error: in rotational solid definition - axis is not in contour plane\n");
        log_error("Error: is %f \n", off);
        log_error("Warning: only - continuing with corrected plane definition\n");
        read_status = 1;
    }
    // The origin occupies elements 0, 3 and 6 of axes, one per row. The shift is applied for small
    // offsets too, so the plane ends up through the axis origin: off = 0.02 with normal +z adds
    // 0.02 to axes[6]. A frame built from axes earlier does not follow it.
    for (int k = 0; k < 3; ++k) axes[3 * k] += off * n[k];
    return 0;
}

int curve_on_axis(const gco_data* slots, int32_t id, const double axis_origin[3], const double radial[3],
                  double tolerance) {
    if (!slots || id < 0) return 0;
    const int32_t type = slot_entity_type(slots, id);
    double ends[6];
    if (type == GCO_STRING) {
        const auto* s = static_cast<const gco_string*>(slots[id].entity);
        // Just two-point curves qualify. They are straight, so testing both ends covers the whole
        // curve; a bent curve with both ends on the axis must not be taken for an axis segment.
        if (s->num_sections != 1 || !s->sections || s->sections[0].num_points != 2 || !s->sections[0].points) return 0;
        for (int i = 0; i < 6; ++i) ends[i] = s->sections[0].points[i];
    } else if (type == GCO_PCURVE) {
        const auto* c = static_cast<const gco_pcurve*>(slots[id].entity);
        if (c->npoints != 2 || !c->points) return 0;
        for (int e = 0; e < 2; ++e)
            for (int k = 0; k < 3; ++k) ends[3 * e + k] = c->points[4 * e + k] + c->origin[k];
    } else {
        return 0;
    }
    for (int e = 0; e < 2; ++e) {
        double d[3];
        vector_between_points(ends + 3 * e, axis_origin, d);
        // radial must be a unit vector for this to be a distance from the axis. A value that is
        // not a number fails the test and counts as off the axis.
        if (!(std::fabs(dot3(d, radial)) < tolerance)) return 0;
    }
    return 1;
}

int close_rotation_profile(gco_data* slots, int32_t* ids, int32_t* count, int32_t* closed, const double axis_origin[3],
                           double axis_direction[3], const double frame[12], double closing[12]) {
    const double scale = run_unit_scale();
    const double tol = kProfileTolMm / scale;
    // The axis direction's part in the plane, and the radial direction.
    double normal[3], radial[3], along[3];
    // With n the normal and a the axis, radial is a x n and along is n x (a x n), which is a
    // without its component along n. For a = (0, 1, 0.005) and n = +z, radial becomes (1, 0, 0)
    // and along (0, 1, 0). An axis parallel to n makes both zero and normalisation fails.
    cross_product(frame + 3, frame + 6, normal);
    cross_product(axis_direction, normal, radial);
    cross_product(normal, radial, along);
    if (normalise_vector(radial) != 0 || normalise_vector(along) != 0 || !all_finite(radial, 3))
        return invalid_rotational_solid("Error: in rotational solid definition - axis is normal to contour plane\n");
    // The caller's axis direction becomes the unit in-plane direction, and it stays changed if a
    // later check fails.
    copy_vector3(along, axis_direction);
    if (!slots || !ids || *count < 1) return invalid_rotational_solid("Error: in open contour closure - no curves\n");

    if (*closed == 1) {
        int32_t on_axis = -1;
        for (int32_t i = 0; i < *count && on_axis < 0; ++i) {
            if (curve_on_axis(slots, ids[i], axis_origin, radial, tol)) on_axis = i;
        }
        // A loop without an axis segment stays closed, and closing is left unwritten on this path.
        if (on_axis < 0) return 0;
        // Start with the curve after it, end with the curve before it.
        std::vector<int32_t> turned;
        // Dropping the axis segment opens the loop there, so the list has to start just behind it.
        // Ids 7, 8, 9, 10 with 8 on the axis become 9, 10, 7, with count 3 and closed 0.
        for (int32_t i = on_axis + 1; i < *count; ++i) turned.push_back(ids[i]);
        for (int32_t i = 0; i < on_axis; ++i) turned.push_back(ids[i]);
        for (size_t i = 0; i < turned.size(); ++i) ids[i] = turned[i];
        *count -= 1;
        *closed = 0;
    }
    // A segment on the axis sweeps no surface when revolved. One is dropped at either end, and the
    // second test uses the count left by the first, which may already be 0.
    if (*count > 0 && curve_on_axis(slots, ids[0], axis_origin, radial, tol)) remove_position(ids, count, 0);
    if (*count > 0 && curve_on_axis(slots, ids[*count - 1], axis_origin, radial, tol)) --*count;
    if (*count < 1) return invalid_rotational_solid("Error: in open contour closure - no curve left off the axis\n");

    profile_end start, end;
    if (!profile_end_point(slots, ids[0], false, &start) || !profile_end_point(slots, ids[*count - 1], true, &end))
        return invalid_rotational_solid("Error: in open contour closure - profile end is not a curve\n");
    double d[2], foot[2][3];
    const profile_end* ends[2] = {&start, &end};
    for (int e = 0; e < 2; ++e) {
        double v[3];
        vector_between_points(ends[e]->point, axis_origin, v);
        d[e] = dot3(v, radial);
        // Subtracting the radial part gives the perpendicular foot on the axis for a point in the
        // contour plane. d is signed, so this works on both sides of the axis.
        for (int k = 0; k < 3; ++k) foot[e][k] = ends[e]->point[k] - d[e] * radial[k];
    }
    for (int k = 0; k < 3; ++k) {
        // The order is start, its foot, end, its foot, the one orient_contour reads. Points are
        // recorded before the snap below, so they may differ from the curves by less than tol.
        closing[k] = start.point[k];
        closing[3 + k] = foot[0][k];
        closing[6 + k] = end.point[k];
        closing[9 + k] = foot[1][k];
    }
    // Ends within the tolerance go onto the axis.
    profile_end* movable[2] = {&start, &end};
    for (int e = 0; e < 2; ++e) {
        if (std::fabs(d[e]) < tol && movable[e]->movable) {
            for (int k = 0; k < 3; ++k) movable[e]->movable[k] -= d[e] * radial[k];
            // Samples held with the pcurve were made for the old control point and would no longer
            // match the moved end.
            if (movable[e]->pcurve) free_pcurve_data(&movable[e]->pcurve->samples);
        }
    }
    double gap = 0.0;
    vector_distance(foot[0], foot[1], &gap);
    // With both ends off the axis and their feet together, the closing path would go to the axis
    // and back along the same line. An end on the axis is exempt. No end has been moved when this
    // refuses, since moving needs a distance below tol, but ids and count may have changed.
    if (gap < tol && std::fabs(d[0]) > tol && std::fabs(d[1]) > tol)
        return invalid_rotational_solid("Error: in open contour closure - end points coincident\n");
    return 0;
}
