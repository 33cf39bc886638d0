// The refit of a psurface boundary onto a string, conic or pcurve target
// (see psurface_edge_refit.h).
#include "repair/fixups/psurface_edge_refit.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/bspline_form_checks.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_inversion.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"
#include "repair/fixups/psurface_boundary_points.h"
#include "repair/fixups/psurface_point_massage.h"

namespace {

// Reshapes a boundary of a psurface to follow a target curve between two corners. Three entry
// points handle a string, a pcurve and a conic; they check the boundary, compute its new control
// points in order from corner a to corner b and hand them to fix_psurf_to_points, or leave the
// fitting to the massage. The conic case passes most boundaries on to the pcurve case through an
// exact conversion. The sign of direction says whether the target runs from a to b or back.
// Targets may be altered or replaced too, so callers must read them again afterwards.
constexpr double kCornerFit = 0.001;       // corners on the target, end points of a copied pcurve
constexpr double kEndSnap = 1e-10;         // sum of absolute differences below which an end is a corner
constexpr double kKnotProportion = 1e-5;   // fraction of the knot range for proportional knots
constexpr double kRationalWeights = 1e-7;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLeastMiddleWeight = 1e-3;   // sweeps up to about 179.9 degrees have a quadratic arc

void trace(const char* format, ...) KW_PRINTF_LIKE(1, 2);
void trace(const char* format, ...) {
    if (fix_solid_debug != 1) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format.
    // Text beyond 511 characters is cut off.
    log_debug("%s", text);
}

bool finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

double manhattan(const double* a, const double* b) {
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// The boundary the callers hand over: n >= 1 points with positive weights,
// finite, and the boundary count of the form.
bool boundary_ok(const gco_psurface* s, int32_t form, int32_t n, const double* boundary) {
    if (s == nullptr || s->rows == nullptr || form < 1 || form > 4 || boundary == nullptr || n < 1) return false;
    // Forms 3 and 4 are rows and have one point per column; forms 1 and 2 are columns and have one
    // per row.
    if (n != (form >= 3 ? s->ncols : s->nrows)) return false;
    for (int32_t i = 0; i < n; ++i) {
        // The negated comparison also catches a NaN weight. Positive weights matter because points
        // are divided by them.
        if (!finite3(boundary + 4 * i) || !(boundary[4 * i + 3] > 0.0) || !std::isfinite(boundary[4 * i + 3]))
            return false;
    }
    return true;
}

void split_boundary(const double* boundary, int32_t n, std::vector<double>& points, std::vector<double>& weights) {
    points.resize(3 * static_cast<size_t>(n));
    weights.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) points[3 * i + k] = boundary[4 * i + k];
        weights[i] = boundary[4 * i + 3];
    }
}

// The stored knots of a pcurve (its own, or the clamped ones of forms 's'
// and 'z').
bool pcurve_knots(const gco_pcurve* c, std::vector<double>& k) {
    if (c == nullptr || c->degree < 1 || c->npoints < c->degree + 1 || c->points == nullptr) return false;
    // This is the stored form with one knot fewer at either end than the full vector, so the
    // comparison with the boundary's knots can go index by index.
    const int32_t nk = c->npoints + c->degree - 1;
    k.resize(static_cast<size_t>(nk));
    if (c->type == 'n') {
        if (c->knots == nullptr) return false;
        std::memcpy(k.data(), c->knots, sizeof(double) * static_cast<size_t>(nk));
        return true;
    }
    return make_clamped_knots(c->degree, nk, k.data()) == 0;
}

// The conic's exact rational arc from ta to tb as homogeneous in-plane
// points (x w, y w, 0, w), degree 2.
void quadratic_arc(double R1, double R2, double ta, double tb, double out[12]) {
    const double m = 0.5 * (ta + tb), h = 0.5 * (tb - ta);
    // The middle point lies at the mean angle with weight cos(h), h being half the sweep. For a
    // unit circle from 0 to 90 degrees it is (0.7071, 0.7071) with weight 0.7071, which divides
    // out to (1, 1), where the end tangents meet.
    const double t[3] = {ta, m, tb}, w[3] = {1.0, std::cos(h), 1.0};
    for (int i = 0; i < 3; ++i) {
        out[4 * i] = R1 * std::cos(t[i]);
        out[4 * i + 1] = R2 * std::sin(t[i]);
        out[4 * i + 2] = 0.0;
        out[4 * i + 3] = w[i];
    }
}

// Bezier degree elevation of homogeneous points (four doubles each) from
// degree `from` to degree `to`; points holds room for to + 1 points.
void elevate_bezier(double* points, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        // New point k of degree i + 1 from the points of degree i.
        std::vector<double> old(points, points + 4 * static_cast<size_t>(i + 1));
        for (int32_t k = 0; k <= i + 1; ++k) {
            // From degree 2 to 3 the new points are P0, P0/3 + 2 P1/3, 2 P1/3 + P2/3 and P2. The
            // curve keeps its shape because the weights are blended along with the coordinates.
            const double a = static_cast<double>(k) / (i + 1);
            for (int q = 0; q < 4; ++q) {
                const double before = k > 0 ? old[4 * (k - 1) + q] : 0.0;
                const double here = k <= i ? old[4 * k + q] : 0.0;
                points[4 * k + q] = a * before + (1.0 - a) * here;
            }
        }
    }
}

// Homogeneous in-plane points turned by theta and placed in the conic's
// frame: model-space homogeneous points (x w, y w, z w, w).
void place_in_frame(const gco_conic* c, double* points, int32_t count) {
    // A circle has no major axis to turn, so its theta is ignored.
    const double ct = std::cos(c->type == 'a' ? 0.0 : c->theta), st = std::sin(c->type == 'a' ? 0.0 : c->theta);
    const double v[3] = {c->vertex.x, c->vertex.y, c->vertex.z};
    double origin[3];
    // The centre is given in the conic's own frame and has to be turned into model space by the
    // same axes as the points.
    for (int r = 0; r < 3; ++r) origin[r] = c->orient[r][0] * v[0] + c->orient[r][1] * v[1] + c->orient[r][2] * v[2];
    for (int32_t i = 0; i < count; ++i) {
        double* p = points + 4 * i;
        const double x = p[0] * ct - p[1] * st, y = p[0] * st + p[1] * ct, w = p[3];
        // The origin is scaled by w because the point is homogeneous: after the later division by
        // w it counts exactly once.
        for (int r = 0; r < 3; ++r) p[r] = x * c->orient[r][0] + y * c->orient[r][1] + w * origin[r];
    }
}

}  // namespace

// Gives a curve the boundary's interior knots, so that its points match the boundary's one for
// one. The points are homogeneous, four doubles each, and both arrays must have room for n points
// and n + degree - 1 knots since they grow in place. It succeeds only when exactly n points
// result.
int insert_boundary_knots(int32_t degree, int32_t n, double* points, int32_t* count, double* curve_knots,
                          const double* boundary_knots) {
    if (points == nullptr || count == nullptr || curve_knots == nullptr || boundary_knots == nullptr || degree < 1 ||
        n < degree + 1 || *count < degree + 1 || *count > n)
        return -1;
    const int32_t nk = n + degree - 1;
    const double range = boundary_knots[nk - 1] - boundary_knots[0];
    if (!(range > 0.0)) return -1;
    const double close = 1e-7 * range;
    // Indices degree to n - 2 are the interior knots. For degree 3 and n = 6 these are indices 3
    // and 4, which take a single arc from 4 points to 6.
    int32_t i = degree;
    while (i <= n - 2 && *count < n) {
        const double value = boundary_knots[i];
        int32_t times = 1;
        while (i + times <= n - 2 && boundary_knots[i + times] - value < close) ++times;
        // The multiplicity is cut to the room left, so the arrays are not overrun.
        if (times > n - *count) times = n - *count;
        if (knot_insert(points, count, degree, curve_knots, 0, nullptr, 4, value, times, n) != 0) return -1;
        i += times;
    }
    return *count == n ? 0 : -1;
}

int fix_psurf_edge_string(gco_psurface* psurface, int32_t form, gco_string* target, int32_t direction,
                          double gap_tolerance, const double corner_a[3], const double corner_b[3], int32_t n,
                          const double* boundary) {
    trace("Using fix_psurf_edge_string\n");
    if (target == nullptr || corner_a == nullptr || corner_b == nullptr || !finite3(corner_a) ||
        !finite3(corner_b) || !boundary_ok(psurface, form, n, boundary))
        return -1;
    double line[6], unit[3];
    if (string_line_direction(target, line, unit) != 0) return -1;
    double foot[3], ta = 0, tb = 0, da = 0, db = 0;
    if (point_line_projection(line, line + 3, corner_a, 3, foot, &ta, &da) != 0 ||
        point_line_projection(line, line + 3, corner_b, 3, foot, &tb, &db) != 0)
        return -1;
    // Both corners must already lie on the target's line within the fit tolerance; otherwise the
    // straight boundary built below would not follow the target.
    if (da > kCornerFit || db > kCornerFit) return -1;
    // The corners' order along the line must agree with direction. Equal parameters pass for
    // either sign.
    if ((ta > tb && direction > 0) || (ta < tb && direction < 0)) return -1;

    std::vector<double> points(3 * static_cast<size_t>(n)), weights(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        double t = 0, dist = 0;
        // Each control point drops onto the line through the two corners, not onto the target's
        // own line, so the boundary ends where the corners are. A curve whose control points lie
        // on one line is straight, and the weights are kept.
        if (point_line_projection(corner_a, corner_b, boundary + 4 * i, 3, &points[3 * i], &t, &dist) != 0)
            return -1;
        weights[i] = boundary[4 * i + 3];
    }
    const int result = fix_psurf_to_points(psurface, form, points.data(), weights.data(), n, nullptr, 0);

    double f0[3], f1[3], t = 0, d0 = 0, d1 = 0;
    // The string's two ends are compared with the corners' line, and if either is farther off than
    // the gap tolerance, both move onto it. This happens whatever the refit returned.
    if (point_line_projection(corner_a, corner_b, line, 3, f0, &t, &d0) == 0 &&
        point_line_projection(corner_a, corner_b, line + 3, 3, f1, &t, &d1) == 0 &&
        (d0 > gap_tolerance || d1 > gap_tolerance)) {
        double* p = target->sections[0].points;
        std::memcpy(p, f0, sizeof f0);
        std::memcpy(p + 3, f1, sizeof f1);
    }
    return result;
}

int fix_psurf_edge_pcurve(gco_data* block, gco_psurface* psurface, int32_t form, gco_pcurve** target,
                          int32_t direction, double gap_tolerance, const double corner_a[3],
                          const double corner_b[3], int32_t n, int32_t degree, const double* knots,
                          const double* boundary) {
    trace("Using fix_psurf_edge_pcurve\n");
    if (target == nullptr || *target == nullptr || corner_a == nullptr || corner_b == nullptr ||
        !finite3(corner_a) || !finite3(corner_b) || !boundary_ok(psurface, form, n, boundary) ||
        !clamped_knots_ok(n, degree, knots))
        return -1;
    gco_pcurve* curve = *target;
    // A linked target skips the direct copy and is replaced at the end by the psurface's own
    // boundary.
    const bool linked = pcurve_linked_surface(curve) >= 0;
    const bool forward = direction >= 1;

    // 1. Direct copy.
    std::vector<double> s;
    // Points can be copied one for one when count, degree, knots up to scale and end points all
    // agree; then the boundary becomes the same curve as the target without iteration.
    if (!linked && curve->npoints == n && curve->degree == degree && pcurve_knots(curve, s)) {
        const int32_t L = n + degree - 2;
        const double krange = knots[L] - knots[0], srange = s[L] - s[0];
        bool same = srange > 0.0;
        // The target's knots in the boundary's order: mirrored when the
        // target runs from corner b to corner a.
        for (int32_t i = 1; same && i < L; ++i) {
            // Knots are compared as proportions of their ranges. For degree 2 and target knots 0 0
            // 2 10 10 running backwards, index 2 gives 10 - 2 = 8, so a boundary with range 0 to 1
            // must have 0.8 there.
            const double si = forward ? s[i] - s[0] : s[L] - s[L - i];
            if (std::fabs(si * krange / srange - (knots[i] - knots[0])) > kKnotProportion * krange) same = false;
        }
        const double* first = curve->points;
        const double* last = curve->points + 4 * (n - 1);
        double pf[3], pl[3];
        for (int k = 0; k < 3; ++k) {
            pf[k] = first[k] + curve->origin[k];
            pl[k] = last[k] + curve->origin[k];
        }
        const double* at_a = forward ? pf : pl;
        const double* at_b = forward ? pl : pf;
        for (int k = 0; same && k < 3; ++k)
            if (std::fabs(at_a[k] - corner_a[k]) > kCornerFit || std::fabs(at_b[k] - corner_b[k]) > kCornerFit)
                same = false;
        if (same) {
            std::vector<double> points(3 * static_cast<size_t>(n)), weights(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) {
                const double* P = curve->points + 4 * (forward ? i : n - 1 - i);
                for (int k = 0; k < 3; ++k) points[3 * i + k] = P[k] + curve->origin[k];
                weights[i] = P[3];
            }
            // The ends may differ from the corners by up to the fit tolerance, so the corners are
            // written over them to keep that difference out of the surface.
            std::memcpy(points.data(), corner_a, 3 * sizeof(double));
            std::memcpy(&points[3 * (n - 1)], corner_b, 3 * sizeof(double));
            const int result = fix_psurf_to_points(psurface, form, points.data(), weights.data(), n, nullptr, 0);
            if (result != 0) trace("fix psurf pcurv edge calcs required\n");
            // A failed copy is returned as it is, without trying the massage.
            return result;
        }
    }

    // 2. The massage onto the target.
    std::vector<double> points, weights;
    split_boundary(boundary, n, points, weights);
    // A copy, because the caller's knots are const and the massage takes a writable array.
    std::vector<double> k(knots, knots + (n + degree - 1));
    int32_t rational = 0;
    for (int32_t i = 1; i < n; ++i)
        if (std::fabs(weights[i] - weights[0]) > kRationalWeights) rational = 1;
    const int result = massage_psurface_side(block, psurface, form, curve, direction, gap_tolerance, corner_a,
                                             corner_b, n, degree, k.data(), points.data(), weights.data(), rational,
                                             0);

    // 3. A target rebuilt on a neighbour gives way to the new boundary.
    if (linked) {
        gco_pcurve* boundary_curve = nullptr;
        const double value = form == 1 || form == 3 ? 0.0 : 1.0;
        // The boundary is extracted after the massage whatever its status, so the target matches
        // the psurface as it now stands. If the extraction fails, the old target is kept.
        if (surface_iso_curve(psurface, form <= 2 ? 1 : 2, value, 1, &boundary_curve) == 0 &&
            boundary_curve != nullptr) {
            // The extracted curve runs with the boundary, so it is turned when the target ran from
            // corner b to corner a.
            if (direction < 0) reverse_pcurve(&boundary_curve);
            free_pcurve(target);
            *target = boundary_curve;
            trace("fix psurf pcurv edge new pcurve extracted\n");
        }
    }
    if (result != 0) trace("fix psurf pcurv edge calcs required\n");
    return result;
}

// Works in one of two ways: through an exact pcurve of the conic, or through a rational quadratic
// arc raised and refined to the boundary's degree and knots. The second serves boundaries of
// degree 2 with three points, and others of degree 2 or more when the conversion fails. The target
// and its type may change together, and the old conic is freed when they do.
int fix_psurf_edge_conic(gco_data* block, gco_psurface* psurface, int32_t form, void** target,
                         int32_t* target_type, int32_t direction, double gap_tolerance, const double corner_a[3],
                         const double corner_b[3], int32_t n, int32_t degree, const double* knots,
                         const double* boundary) {
    if (target == nullptr || target_type == nullptr || *target_type != GCO_CONIC || *target == nullptr) return -1;
    if (fix_solid_debug == 1) log_debug("Using fix_psurf_edge_conic");
    if (corner_a == nullptr || corner_b == nullptr || !finite3(corner_a) || !finite3(corner_b) ||
        !boundary_ok(psurface, form, n, boundary) || !clamped_knots_ok(n, degree, knots))
        return -1;
    gco_conic* conic = static_cast<gco_conic*>(*target);

    // 1. Another boundary than the quadratic of three points follows the
    // conic's exact pcurve.
    if (!(degree == 2 && n == 3)) {
        trace("- warning conic for degree %d np %d - use pcurve\n", degree, n);
        gco_pcurve* exact = nullptr;
        if (conic_to_nurbs_pcurve(conic, &exact) == 0 && exact != nullptr) {
            // The pcurve is passed by address because the refit may replace it; whichever curve
            // comes back becomes the target. The conic is given up even if the refit reports a
            // failure.
            const int result = fix_psurf_edge_pcurve(block, psurface, form, &exact, direction, gap_tolerance,
                                                     corner_a, corner_b, n, degree, knots, boundary);
            free_conic(&conic);
            *target = exact;
            *target_type = GCO_PCURVE;
            return result;
        }
        if (degree < 2) return -1;   // the quadratic arc cannot be lowered to a line
    } else {
        trace(" \n");
    }

    // 2. The corners on the conic.
    if (conic->type != 'a' && conic->type != 'e') return -1;
    double foot[3], ta = 0, tb = 0, da = 0, db = 0;
    if (project_point_on_conic(conic, corner_a, foot, &ta, &da) != 0 ||
        project_point_on_conic(conic, corner_b, foot, &tb, &db) != 0)
        return -1;
    if (!(da <= kCornerFit) || !(db <= kCornerFit) || !std::isfinite(ta) || !std::isfinite(tb)) return -1;
    // 3. The sweep in the direction of the target.
    if (tb < ta && direction > 0) tb += kTwoPi;
    else if (tb >= ta && direction < 0) tb -= kTwoPi;
    // 4. The rational quadratic arc: its middle weight cos(h) must be
    // positive, so the sweep stays below half a turn.
    if (!(std::cos(0.5 * (tb - ta)) > kLeastMiddleWeight)) return -1;
    const double R1 = conic->hmajor, R2 = conic->type == 'a' ? conic->hmajor : conic->hminor;
    if (!(R1 > 0.0) || !(R2 > 0.0)) return -1;
    // Sized for the final number of points, not the arc's three, because degree raising and knot
    // insertion both grow the points in place.
    std::vector<double> h(4 * static_cast<size_t>(n > 3 ? n : 3));
    if (static_cast<int32_t>(h.size()) < 4 * (degree + 1)) h.resize(4 * static_cast<size_t>(degree + 1));
    quadratic_arc(R1, R2, ta, tb, h.data());
    // 5. Raised to the boundary's degree.
    if (degree > 2) elevate_bezier(h.data(), 2, degree);
    // 6. In the conic's frame.
    place_in_frame(conic, h.data(), degree + 1);
    // 7. The boundary's knots.
    std::vector<double> bk(static_cast<size_t>(n + degree - 1));
    for (int32_t i = 0; i < degree; ++i) {
        bk[i] = knots[0];
        bk[degree + i] = knots[n + degree - 2];
    }
    int32_t count = degree + 1;
    if (n > count && insert_boundary_knots(degree, n, h.data(), &count, bk.data(), knots) != 0) return -1;
    // The refit replaces control points one for one, so a boundary whose count the arc cannot
    // reach is refused.
    if (count != n) return -1;
    // 8. Model-space points; ends on the corners.
    std::vector<double> points(3 * static_cast<size_t>(n)), weights(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double w = h[4 * i + 3];
        if (!(w > 0.0)) return -1;
        // The points leave homogeneous form here, and the weight is handed over separately.
        for (int k = 0; k < 3; ++k) points[3 * i + k] = h[4 * i + k] / w;
        weights[i] = w;
    }
    bool end_set = false;
    double* first = points.data();
    double* last = &points[3 * (n - 1)];
    // Corners may lie up to the fit tolerance off the conic, so the arc's ends are set to them
    // exactly. A difference within 1e-10 is taken as rounding and does not cause the conic to be
    // replaced.
    if (manhattan(first, corner_a) > kEndSnap) {
        trace("Conic curve edge fix %.10f %.10f %.10f\n", first[0], first[1], first[2]);
        trace("  to                 %.10f %.10f %.10f\n", corner_a[0], corner_a[1], corner_a[2]);
        std::memcpy(first, corner_a, 3 * sizeof(double));
        end_set = true;
    }
    if (manhattan(last, corner_b) > kEndSnap) {
        trace("Conic curve edge fix %.10f %.10f %.10f\n", last[0], last[1], last[2]);
        trace("  to                 %.10f %.10f %.10f\n", corner_b[0], corner_b[1], corner_b[2]);
        std::memcpy(last, corner_b, 3 * sizeof(double));
        end_set = true;
    }
    // 9. The boundary.
    const int result = fix_psurf_to_points(psurface, form, points.data(), weights.data(), n, nullptr, 0);
    // 10. A conic whose ends had to move gives way to its pcurve with its
    // ends on the corners.
    gco_pcurve* exact = nullptr;
    // The psurface's end now lies where the conic cannot pass exactly, so the target becomes a
    // curve whose end points can be moved. If the conversion fails, the conic stays as the target.
    if (end_set && conic_to_nurbs_pcurve(conic, &exact) == 0 && exact != nullptr) {
        double* p0 = exact->points;
        double* p1 = exact->points + 4 * (exact->npoints - 1);
        // The pcurve runs the conic's way, so for a backward target its first point belongs to
        // corner b.
        const double* c0 = direction > 0 ? corner_a : corner_b;
        const double* c1 = direction > 0 ? corner_b : corner_a;
        double q0[3], q1[3];
        for (int k = 0; k < 3; ++k) {
            q0[k] = p0[k] + exact->origin[k];
            q1[k] = p1[k] + exact->origin[k];
        }
        // An end farther from its corner is left where it is, as happens when the conic extends
        // beyond the boundary. The corner is stored relative to the curve's origin, and the
        // point's weight is not touched.
        if (manhattan(q0, c0) <= kCornerFit)
            for (int k = 0; k < 3; ++k) p0[k] = c0[k] - exact->origin[k];
        if (manhattan(q1, c1) <= kCornerFit)
            for (int k = 0; k < 3; ++k) p1[k] = c1[k] - exact->origin[k];
        free_pcurve_data(&exact->samples);
        free_conic(&conic);
        *target = exact;
        *target_type = GCO_PCURVE;
    }
    return result;
}
