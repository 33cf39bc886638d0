// Kernel curves and points of GCO curves and vertices (see ps_curves.h).
#include "parasolid/ps_curves.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "conditioning/pcurve_degenerate_ends.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk_classic.h"

namespace {

// Turns conics, strings, pcurves and points into kernel entities, handing back a tag and a status
// of 0, -1 or the kernel's own code. Two dispatchers, one for edge curves and one for generators,
// pick a builder by entity type. Arcs and ellipses can become native kernel curves and a two-point
// string edge a line, while the other accepted forms are turned into a pcurve and meet in
// create_ps_bspline_curve. Lengths are divided by the kernel scale on the way. Kernel status lives
// in one shared cell reached through ps_ifail(), so a code that must outlast a later call is
// copied first.
constexpr double kTwoPi = 6.283185307179586;

// The conic's centre (orient x vertex) divided by the kernel scale.
void conic_centre(const gco_conic* conic, double centre[3]) {
    // The stored vertex is in the conic's own axes, so it has to be rotated by orient before it is
    // a model position. Only then is it scaled.
    const double vertex[3] = {conic->vertex.x, conic->vertex.y, conic->vertex.z};
    const double scale = ps_kernel_scale();
    for (int r = 0; r < 3; ++r) {
        double sum = 0.0;
        for (int c = 0; c < 3; ++c) sum += conic->orient[r][c] * vertex[c];
        centre[r] = sum / scale;
    }
}

// sense x column c of the conic's orient.
void conic_axis(const gco_conic* conic, int column, int sense, double axis[3]) {
    // With sense -1 every axis taken through here is negated. For the normal, column 2, that makes
    // the kernel curve run the other way round.
    for (int r = 0; r < 3; ++r) axis[r] = sense * conic->orient[r][column];
}

// The arc's points at its start and end (sense +1) or end and start (sense
// -1), divided by the kernel scale. False when the arc cannot be evaluated.
bool arc_end_points(const gco_conic* conic, int sense, double first[3], double second[3]) {
    // Fractions run along the arc from 0 at its start to 1 at its end. Swapping them for sense -1
    // returns the ends in the order in which the reversed circle meets them.
    const double fractions[2] = {sense > 0 ? 0.0 : 1.0, sense > 0 ? 1.0 : 0.0};
    double points[6];
    if (eval_arc_points(conic, 2, fractions, 1, points) != 0) return false;
    ps_kernel_lengths(points, first);
    ps_kernel_lengths(points + 3, second);
    return true;
}

// The conic as an exact rational pcurve made by create_ps_bspline_curve.
int conic_as_bspline(const gco_conic* conic, int sense, int* curve_tag) {
    // The pcurve is a temporary owned here. It is freed whether or not the kernel accepted it,
    // since the kernel curve is known by its tag alone.
    gco_pcurve* pcurve = nullptr;
    if (conic_to_nurbs_pcurve(conic, &pcurve) != 0 || pcurve == nullptr) {
        log_error("Error in creation of conic curve - conic type %c cannot be made a pcurve\n", conic->type);
        return -1;
    }
    const int status = create_ps_bspline_curve(pcurve, sense, curve_tag);
    free_pcurve(&pcurve);
    return status;
}

// A string's points as the degree-1 pcurve made by create_ps_bspline_curve.
int string_as_bspline(const gco_string* string, int sense, int* curve_tag) {
    // Any reversal is left to create_ps_bspline_curve, so the polyline is made in the string's own
    // order and sense is just passed on.
    gco_pcurve* pcurve = nullptr;
    if (string_to_polyline_pcurve(string, &pcurve) != 0 || pcurve == nullptr) return -1;
    const int status = create_ps_bspline_curve(pcurve, sense, curve_tag);
    free_pcurve(&pcurve);
    return status;
}

// A pcurve whose counts and arrays can be read: degree at least 1, at least
// degree + 1 control points, the points present and the knots present for
// the explicit-knot form.
bool pcurve_readable(const gco_pcurve* pcurve) {
    // The tests run from pointer to type to counts, so nothing is read through a null pointer.
    // Types 's' and 'z' pass without knots because bspline_data asks for theirs with a null array.
    if (pcurve == nullptr || pcurve->points == nullptr) return false;
    if (pcurve->type != 'n' && pcurve->type != 's' && pcurve->type != 'z') return false;
    if (pcurve->degree < 1 || pcurve->npoints < pcurve->degree + 1) return false;
    return pcurve->type != 'n' || pcurve->knots != nullptr;
}

// What CRBSPC is given for a pcurve.
struct BsplineData {
    // Dimension is 3 for plain points and 4 when a weight follows each point. Count, points and
    // knots must change together: dropping one control point also drops one knot.
    int dimension = 3;
    int count = 0;
    std::vector<double> points;   // count x dimension
    std::vector<double> knots;    // count + degree + 1
};

double distance3(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Removes, at each inner knot of full multiplicity (degree), the control
// point F between its neighbours G and E when it lies on the segment G-E, so
// that the two pieces join smoothly: the knots after the joint move down one
// place, shifted to keep the ratio of the pieces' lengths. The points are at
// places u - 4, u - 3 and u - 2 of the joint's knot u whatever the degree; a
// joint too near the start for those places, or an F that coincides with G
// or E, is left alone. w is the knot tolerance.
void smooth_full_joints(BsplineData& d, int degree, double w) {
    const std::size_t dim = static_cast<std::size_t>(d.dimension);
    // The scan starts from the last of the start knots and stops before index count, where the end
    // knots begin, so the curve's two ends are not treated as joints.
    double v = d.knots[static_cast<std::size_t>(degree)];
    int multiplicity = 1;
    for (int u = degree + 1; u < d.count; ++u) {
        const double D = d.knots[static_cast<std::size_t>(u)];
        // A knot at least w above the current one opens a new group. For degree 1 the count is
        // tested only from 2 upwards and so never equals the degree: polylines keep all their
        // corners.
        if (D - v >= w) {
            multiplicity = 1;
            v = D;
            continue;
        }
        ++multiplicity;
        if (multiplicity != degree || u < 4) continue;
        // The next knot must be clearly larger. Otherwise the joint has more than degree equal
        // knots, and removing one point would not join the pieces.
        const double e = d.knots[static_cast<std::size_t>(u) + 1];
        if (!(e - v > w)) continue;
        const double* G = &d.points[static_cast<std::size_t>(u - 4) * dim];
        const double* F = &d.points[static_cast<std::size_t>(u - 3) * dim];
        const double* E = &d.points[static_cast<std::size_t>(u - 2) * dim];
        const double eg = distance3(E, G), fg = distance3(F, G), ef = distance3(E, F);
        if (!(fg > 0.0) || !(ef > 0.0)) continue;
        // By the triangle inequality ef + fg equals eg only when F lies on the segment. The
        // allowed excess is relative, one part in ten million of the length.
        if (!((ef + fg) * 1e-7 > std::fabs(ef + fg - eg))) continue;
        const double H = d.knots[static_cast<std::size_t>(u - degree)];
        const double I = H + (D - H) * eg / fg;
        const double shift = std::fabs(e - I) > w ? I - e : 0.0;
        // Every later knot moves by the same shift, which keeps the spacing of the pieces beyond
        // the joint. Copying downwards overwrites one knot of the joint, and the spare last entry
        // is then popped.
        for (std::size_t j = static_cast<std::size_t>(u) + 1; j < d.knots.size(); ++j)
            d.knots[j - 1] = d.knots[j] + shift;
        d.knots.pop_back();
        // G, F and E point into this array and are dead after the erase, so all distances are
        // taken before it.
        d.points.erase(d.points.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(u - 3) * dim),
                       d.points.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(u - 2) * dim));
        --d.count;
        multiplicity = 1;
        // The next knot now sits at index u and has been counted as the first of its group, so the
        // scan resumes at u + 1 without missing it.
        v = d.knots[static_cast<std::size_t>(u)];
    }
}

// The knots and control points CRBSPC gets for the (trimmed) pcurve.
bool bspline_data(const gco_pcurve* pcurve, int sense, BsplineData& d) {
    const int degree = pcurve->degree;
    const int n = pcurve->npoints;
    // The stored form leaves out one knot at each end. A cubic with 4 points stores 6 and needs 8,
    // hence the 2 added to the array's size.
    const int32_t stored_count = n + degree - 1;
    const bool explicit_knots = pcurve->type == 'n';
    d.knots.assign(static_cast<std::size_t>(stored_count) + 2, 0.0);
    if (full_knot_vector(degree, stored_count, explicit_knots ? pcurve->knots : nullptr, d.knots.data()) != 0)
        return false;
    // Reversal mirrors the knots as well as the points, or the spans would belong to the wrong
    // pieces. For example 0 0 1 3 3 becomes 0 0 2 3 3. The copy is needed because the loop would
    // otherwise read entries it has already overwritten.
    if (explicit_knots && sense < 0) {
        const std::vector<double> given = d.knots;
        const double last = given.back();
        const std::size_t top = given.size() - 1;
        for (std::size_t j = 0; j <= top; ++j) d.knots[j] = last - given[top - j];
    }

    const bool rational = pcurve->rational > 0;
    d.dimension = rational ? 4 : 3;
    d.count = n;
    d.points.clear();
    d.points.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(d.dimension));
    const double scale = ps_kernel_scale();
    for (int k = 0; k < n; ++k) {
        // Control points are stored four reals apart, the fourth being the weight, even when the
        // curve is not rational. Coordinates are relative to the pcurve's origin, which is added
        // before scaling; the weight is not a length and stays unscaled.
        const double* p = pcurve->points + 4 * static_cast<std::size_t>(sense > 0 ? k : n - 1 - k);
        for (int c = 0; c < 3; ++c) d.points.push_back((p[c] + pcurve->origin[c]) / scale);
        if (rational) d.points.push_back(p[3]);
    }

    // The tolerance is a fraction of the parameter range, so it works alike for knots running to 1
    // or to 1000.
    const double w = (d.knots[static_cast<std::size_t>(n)] - d.knots[0]) * 1e-7;
    smooth_full_joints(d, degree, w);
    // Rounding can leave a knot slightly below its predecessor. Drops smaller than w are levelled
    // so that the sequence does not decrease there; larger ones are left as they are.
    for (std::size_t j = 1; j < d.knots.size(); ++j)
        if (d.knots[j] < d.knots[j - 1] && d.knots[j - 1] - d.knots[j] < w) d.knots[j] = d.knots[j - 1];
    return true;
}

}  // namespace

int create_ps_point(const double xyz[3], int* point_tag) {
    if (xyz == nullptr || point_tag == nullptr) {
        log_error("Error in creation of point from coordinates - no coordinates\n");
        return -1;
    }
    double position[3];
    ps_kernel_lengths(xyz, position);
    // This is a reference to the shared status cell, not a copy: the kernel call writes through it
    // and the tests below read the result.
    int& ifail = ps_ifail();
    CRCAPO(position, point_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of point from coordinates\n", ifail);
        return ifail;
    }
    return 0;
}

// Works as create_ps_point does, but takes the position from the vertex and logs a message that
// tells the two apart.
int create_ps_vertex_point(const gco_vertex* vertex, int* point_tag) {
    if (vertex == nullptr || point_tag == nullptr) {
        log_error("Error in creation of vertex point - no vertex\n");
        return -1;
    }
    double position[3];
    ps_kernel_lengths(vertex->org, position);
    int& ifail = ps_ifail();
    CRCAPO(position, point_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of vertex point\n", ifail);
        return ifail;
    }
    return 0;
}

// Makes the whole circle; the arc's ends play no part here. Callers that need a bounded arc trim
// or delimit the result themselves and then own the circle's deletion.
int create_ps_circle(const gco_conic* conic, int sense, int* curve_tag) {
    if (conic == nullptr || curve_tag == nullptr) {
        log_error("Error in circle creation - no conic\n");
        return -1;
    }
    double centre[3], normal[3];
    conic_centre(conic, centre);
    conic_axis(conic, 2, sense, normal);
    const double radius = conic->hmajor / ps_kernel_scale();
    int& ifail = ps_ifail();
    CRCICU(centre, normal, &radius, curve_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in circle creation\n", ifail);
        return ifail;
    }
    return 0;
}

int create_ps_ellipse(const gco_conic* conic, int sense, int* curve_tag) {
    if (conic == nullptr || curve_tag == nullptr) {
        log_error("Error in ellipse creation - no conic\n");
        return -1;
    }
    double centre[3], normal[3], x[3], y[3], major_axis[3];
    conic_centre(conic, centre);
    conic_axis(conic, 2, sense, normal);
    conic_axis(conic, 0, sense, x);
    conic_axis(conic, 1, sense, y);
    // Theta turns the major axis within the conic's plane, away from column 0 towards column 1.
    // With sense -1 the vector comes out opposite, for theta 0 minus column 0: the same axis line,
    // but pointing to the other end of the ellipse.
    for (int k = 0; k < 3; ++k) major_axis[k] = std::cos(conic->theta) * x[k] + std::sin(conic->theta) * y[k];
    const double scale = ps_kernel_scale();
    const double major = conic->hmajor / scale, minor = conic->hminor / scale;
    int& ifail = ps_ifail();
    CRELCU(centre, normal, &major, major_axis, &minor, curve_tag, &ifail);
    if (ifail != 0) {
        log_error("Error %d in ellipse creation\n", ifail);
        return ifail;
    }
    return 0;
}

int create_ps_edge_conic(gco_conic* conic, int sense, int* curve_tag) {
    if (conic == nullptr || curve_tag == nullptr) return -1;
    switch (conic->type) {
    case 'a': {
        // With pstrim at 0 an arc edge is given its whole circle. Otherwise a temporary circle is
        // made and cut to the arc's two ends.
        if (run_options.pstrim == 0) return create_ps_circle(conic, sense, curve_tag);
        int circle = 0;
        if (int status = create_ps_circle(conic, sense, &circle)) return status;
        double first[3], second[3];
        if (!arc_end_points(conic, sense, first, second)) {
            ps_delete_entity(circle);
            return -1;
        }
        int& ifail = ps_ifail();
        double t1 = 0.0, t2 = 0.0;
        // The circle was built with the same sense as the end points are ordered, so its parameter
        // rises from first to second.
        ENPAPC(&circle, first, &t1, &ifail);
        if (ifail == 0) ENPAPC(&circle, second, &t2, &ifail);
        if (ifail == 0) {
            // An arc that passes the circle's parameter origin has its end below its start. From
            // 5.5 to 0.8 the end becomes about 7.083, so the interval still rises.
            if (t2 < t1) t2 += kTwoPi;
            CRTRCU(&circle, &t1, &t2, curve_tag, &ifail);
        }
        // Copied before the circle is deleted, as ifail refers to the shared cell and a later
        // kernel call could change it. The circle goes on success and failure alike.
        const int status = ifail;
        ps_delete_entity(circle);
        return status;
    }
    case 'e':
        // A native ellipse is tried only when trimming is off. If the kernel refuses it the
        // failure is logged but not returned, and the B-spline form gets its chance.
        if (run_options.pstrim == 0 && create_ps_ellipse(conic, sense, curve_tag) == 0) return 0;
        return conic_as_bspline(conic, sense, curve_tag);
    case 'h':
    case 'p':
        return conic_as_bspline(conic, sense, curve_tag);
    default:
        log_error("Error in creation of unsupported conic type %d\n", static_cast<int>(conic->type));
        return -1;
    }
}

// Unlike the edge form this takes no sense and ignores pstrim: a generator arc is always delimited
// by its end points, and an ellipse always becomes a B-spline.
int create_ps_generator_conic(gco_conic* conic, int* curve_tag) {
    if (conic == nullptr || curve_tag == nullptr) return -1;
    switch (conic->type) {
    case 'a': {
        int circle = 0;
        if (int status = create_ps_circle(conic, 1, &circle)) return status;
        double first[3], second[3];
        if (!arc_end_points(conic, 1, first, second)) {
            ps_delete_entity(circle);
            return -1;
        }
        const int option = 2;
        int& ifail = ps_ifail();
        CRCUPC(&circle, first, second, curve_tag, &option, &ifail);
        const int status = ifail;
        ps_delete_entity(circle);
        return status;
    }
    case 'e':
    case 'h':
    case 'p':
        return conic_as_bspline(conic, 1, curve_tag);
    default:
        log_error("Error in creation of unsupported conic type %d\n", static_cast<int>(conic->type));
        return -1;
    }
}

int create_ps_string_curve(const gco_string* string, int sense, int* curve_tag) {
    if (string == nullptr || curve_tag == nullptr || string->num_sections < 1 || string->sections == nullptr)
        return -1;
    // A single straight section is a kernel line; anything else is the
    // degree-1 B-spline through every point of every section, so that no
    // section is lost.
    const gco_string_section& section = string->sections[0];
    if (string->num_sections == 1 && section.num_points == 2 && section.points != nullptr) {
        const double scale = ps_kernel_scale();
        double point[3], direction[3];
        for (int k = 0; k < 3; ++k) {
            // Points lie three reals apart, so index 3 + k is the second point. The direction is
            // the scaled chord and is not made a unit vector here.
            point[k] = section.points[k] / scale;
            direction[k] = (section.points[3 + k] - section.points[k]) / scale;
        }
        int& ifail = ps_ifail();
        CRLICU(point, direction, curve_tag, &ifail);
        return ifail;
    }
    return string_as_bspline(string, sense, curve_tag);
}

// Even a two-point string goes through the B-spline form here, so the generator ends at the
// string's ends, which a line given by point and direction does not record.
int create_ps_string_generator(const gco_string* string, int* curve_tag) {
    if (string == nullptr || curve_tag == nullptr) return -1;
    return string_as_bspline(string, 1, curve_tag);
}

int create_ps_bspline_curve(gco_pcurve* pcurve, int sense, int* curve_tag) {
    if (curve_tag == nullptr || !pcurve_readable(pcurve)) {
        if (pcurve == nullptr)
            log_error("Error in creation of pcurve - no curve\n");
        else
            log_error("Error in creation of pcurve - degree %d with %d control points cannot be read\n",
                      pcurve->degree, pcurve->npoints);
        return -1;
    }
    bool degenerate_ends_fixed = false;
    // Runs at most twice: the second pass happens only after degenerate ends were repaired. The
    // trim and the repair work on the caller's pcurve, not on a copy, so it may come back changed.
    for (;;) {
        gco_pcurve* holder = pcurve;
        // A failed trim does not stop the build. It is logged and marked in error_counter, and the
        // pcurve is still tried.
        if (trim_pcurve(&holder) != 0) {
            log_error("Error trimming gco curve \n");
            error_counter = 1;
        }
        // Built anew on each pass, because the repair may have altered the control points the last
        // set came from.
        BsplineData d;
        try {
            // Readability is checked again since trimming may have changed the counts and arrays
            // that were checked on entry.
            if (!pcurve_readable(pcurve) || !bspline_data(pcurve, sense, d)) {
                log_error("Error in creation of pcurve - knots of degree %d with %d control points cannot be made\n",
                          pcurve->degree, pcurve->npoints);
                return -1;
            }
        } catch (const std::bad_alloc&) {
            log_error("Error in creation of pcurve (out of memory)\n");
            return -1;
        }
        const int order = pcurve->degree + 1;
        const int knot_count = 0;
        int state = 0;
        int& ifail = ps_ifail();
        CRBSPC(&d.dimension, &order, &d.count, d.points.data(), d.knots.data(), &knot_count, &state, curve_tag,
               &ifail);
        if (ifail == 0) return 0;
        // Kept aside because the repair runs before the message is logged, and the code reported
        // should be that of this attempt.
        const int failure = ifail;
        if (run_options.fix_degen != 0 && !degenerate_ends_fixed) {
            // Set before the repair is tried, so that a second refusal by the kernel ends the
            // loop. A retry is worthwhile only if the repair reports a change; otherwise the same
            // data would be sent again.
            degenerate_ends_fixed = true;
            if (fix_degen_pcurve_ends(pcurve, 1e-5 / run_unit_scale()) > 0 && pcurve_readable(pcurve)) continue;
        }
        log_error("Error %d in creation of pcurve\n", failure);
        return failure;
    }
}

int create_ps_edge_curve(gco_data* slot, int sense, const char** name, int* curve_tag) {
    const int type = slot_entity_type(slot, 0);
    switch (type) {
    case GCO_CONIC: {
        auto* conic = static_cast<gco_conic*>(slot->entity);
        // The name is written before the curve is made, so a caller can use it in a message when
        // creation fails. It may be null, and is left untouched for a slot of another type.
        if (name != nullptr) *name = conic->type == 'a' ? "arc" : "conic";
        return create_ps_edge_conic(conic, sense, curve_tag);
    }
    case GCO_STRING:
        if (name != nullptr) *name = "string";
        return create_ps_string_curve(static_cast<const gco_string*>(slot->entity), sense, curve_tag);
    case GCO_PCURVE:
        if (name != nullptr) *name = "pcurve";
        return create_ps_bspline_curve(static_cast<gco_pcurve*>(slot->entity), sense, curve_tag);
    default:
        return -1;
    }
}

// Generators have no sense argument: they are built in their stored direction. A null curve, a
// null object or an unknown kind gives -1 without a message.
int create_ps_generator_curve(gco_generator* curve, int* curve_tag) {
    if (curve == nullptr || curve->object == nullptr) return -1;
    switch (curve->kind) {
    case GCO_CONIC: return create_ps_generator_conic(static_cast<gco_conic*>(curve->object), curve_tag);
    case GCO_STRING: return create_ps_string_generator(static_cast<const gco_string*>(curve->object), curve_tag);
    case GCO_PCURVE: return create_ps_bspline_curve(static_cast<gco_pcurve*>(curve->object), 1, curve_tag);
    default: return -1;
    }
}
