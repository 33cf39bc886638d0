/*
 * Builds (u, v) boundary curves by filling an array of poles, four doubles each, and a matching
 * knot array, then handing both to create_pcurve. Segments, arcs, half circles and mapped strings
 * go through one shared helper that fixes the untrimmed, non-uniform, open settings. A mapped
 * pcurve calls create_pcurve directly, because it has to carry over its own trim state and flags.
 * The two mapping functions share the frame check and the point projection, and they write *out
 * only on success.
 */
#include "geometry/uv_boundary_curves.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/finite_values.h"

// A NURBS (u, v) curve of the poles (u, v, 0, w) and the stored knots.
static gco_pcurve* make_uv_nurbs(int degree, int npoints, const double* poles, const double* knots,
                                 const double origin[3], int rational, int iges_type, int planar) {
    // The knot array must hold npoints + degree - 1 values, an end knot being repeated degree
    // times: 2 for a segment, 8 for a half circle of 7 poles.
    return create_pcurve(702, degree, npoints, poles, knots, origin, 0, static_cast<const double*>(nullptr), 0,
                         rational, 0, iges_type, planar);
}

gco_pcurve* make_uv_segment(double u0, double v0, double u1, double v1, int planar) {
    const double poles[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
    const double knots[2] = {0.0, 1.0};
    const double origin[3] = {0.0, 0.0, 0.0};
    return make_uv_nurbs(1, 2, poles, knots, origin, 0, 1, planar);
}

// A point's true position is pole plus origin: start (2, 3) with side (1, 0) ends at (3, 3).
gco_pcurve* make_uv_side_segment(double start_u, double start_v, double du, double dv, int planar) {
    const double poles[8] = {0.0, 0.0, 0.0, 1.0, du, dv, 0.0, 1.0};
    const double knots[2] = {0.0, 1.0};
    const double origin[3] = {start_u, start_v, 0.0};
    return make_uv_nurbs(1, 2, poles, knots, origin, 0, 1, planar);
}

// The knots 0, 0, s, s, ..., n s, n s of a degree-2 curve of n spans.
static std::vector<double> doubled_span_knots(int spans, double s) {
    // Two copies of each of the spans + 1 knots match the 2 * spans + 1 poles of degree 2: 3 spans
    // give 8 knots.
    std::vector<double> knots;
    for (int k = 0; k <= spans; ++k) {
        knots.push_back(k * s);
        knots.push_back(k * s);
    }
    return knots;
}

gco_pcurve* make_uv_arc(double r, double a, double b) {
    if (!std::isfinite(r) || !std::isfinite(a) || !std::isfinite(b) || !(b > a)) return nullptr;
    const double third = std::atan(1.0) * 4.0 / 3.0;
    // Taking off 0.1 keeps a sweep at or slightly over a multiple of pi / 3 from gaining a span:
    // pi gives trunc(2.90) + 1 = 3 spans. No span exceeds about pi / 3 + 0.1, so cos(s / 2) stays
    // well above zero.
    const double spans_real = 1.0 + std::trunc((b - a - 0.1) / third);
    // A sweep of many turns would ask for an absurd pole count.
    if (!(spans_real >= 1.0) || spans_real > 1000.0) return nullptr;
    // The range test has to precede this cast, since converting a double that does not fit an int
    // is undefined.
    const int spans = static_cast<int>(spans_real);
    const double s = (b - a) / spans;
    const double w = std::cos(s / 2.0);
    std::vector<double> poles;
    for (int k = 0; k <= 2 * spans; ++k) {
        const double t = a + k * s / 2.0;
        const double weight = (k % 2 == 0) ? 1.0 : w;
        // Dividing by the weight moves an odd pole out to where the tangents at its two neighbours
        // meet. It is not a homogeneous scaling; the poles stay Cartesian.
        poles.insert(poles.end(), {r * std::cos(t) / weight, r * std::sin(t) / weight, 0.0, weight});
    }
    const std::vector<double> knots = doubled_span_knots(spans, s);
    const double origin[3] = {0.0, 0.0, 0.0};
    return make_uv_nurbs(2, 2 * spans + 1, poles.data(), knots.data(), origin, 1, 2, 1);
}

gco_pcurve* make_uv_half_circle(double r, int lower) {
    if (!std::isfinite(r)) return nullptr;
    const double pi = std::atan(1.0) * 4.0;
    const double c60 = std::cos(pi / 3.0), s60 = std::sin(pi / 3.0), t30 = std::tan(pi / 6.0);
    const double w = std::cos(pi / 6.0);
    const double upper[7][2] = {{r, 0.0},           {r, r * t30}, {r * c60, r * s60}, {0.0, r / s60},
                                {-r * c60, r * s60}, {-r, r * t30}, {-r, 0.0}};
    // Negating both coordinates turns the upper half by pi, so the lower one keeps the same sense
    // of rotation, passing (0, -r / s60) at its middle pole. Its knots still run from 0 to pi.
    const double sign = lower ? -1.0 : 1.0;
    double poles[28];
    for (int k = 0; k < 7; ++k) {
        poles[4 * k] = sign * upper[k][0];
        poles[4 * k + 1] = sign * upper[k][1];
        poles[4 * k + 2] = 0.0;
        poles[4 * k + 3] = (k % 2 == 0) ? 1.0 : w;
    }
    const std::vector<double> knots = doubled_span_knots(3, pi / 3.0);
    const double origin[3] = {0.0, 0.0, 0.0};
    return make_uv_nurbs(2, 7, poles, knots.data(), origin, 1, 2, 1);
}

// (u, v, 0) of the point p in the plane of origin o and axes u and v.
static void plane_uv_of(const double p[3], const double o[3], const double u[3], const double v[3], double uv[3]) {
    // The dot products are plane coordinates only for perpendicular unit axes; an axis of length 2
    // would double its coordinate.
    const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    uv[0] = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    uv[1] = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
    uv[2] = 0.0;
}

static bool plane_frame_usable(const double o[3], const double u[3], const double v[3]) {
    return o && u && v && all_finite(o, 3) && all_finite(u, 3) && all_finite(v, 3);
}

int map_string_to_plane_uv(const gco_string* string, const double o[3], const double u[3], const double v[3],
                           gco_pcurve** out) {
    if (!string || !out || !plane_frame_usable(o, u, v) || string->num_sections < 1 || !string->sections) return -1;
    const gco_string_section& section = string->sections[0];
    const int n = section.num_points;
    // Testing n first keeps a negative count from becoming a huge size_t.
    if (n < 2 || !section.points || !all_finite(section.points, 3 * static_cast<std::size_t>(n))) return -1;
    std::vector<double> poles(4 * static_cast<std::size_t>(n));
    std::vector<double> knots(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        plane_uv_of(section.points + 3 * i, o, u, v, &poles[4 * static_cast<std::size_t>(i)]);
        poles[4 * static_cast<std::size_t>(i) + 3] = 1.0;
        // Parameter i falls on point i, so 2.5 is halfway between points 2 and 3.
        knots[static_cast<std::size_t>(i)] = i;
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    gco_pcurve* curve = make_uv_nurbs(1, n, poles.data(), knots.data(), origin, 0, 1, 1);
    if (!curve) return -1;
    *out = curve;
    return 0;
}

int map_pcurve_to_plane_uv(const gco_pcurve* curve, const double o[3], const double u[3], const double v[3],
                           gco_pcurve** out) {
    if (!curve || !out || !plane_frame_usable(o, u, v)) return -1;
    const int n = curve->npoints, degree = curve->degree;
    if (n < 1 || degree < 1 || !curve->points || !curve->knots) return -1;
    const std::size_t nknots = static_cast<std::size_t>(n) + static_cast<std::size_t>(degree) - 1;
    // Extents have to be finite only when the curve is trimmed, as they are otherwise not needed
    // to build it.
    if (!all_finite(curve->points, 4 * static_cast<std::size_t>(n)) || !all_finite(curve->origin, 3) ||
        !all_finite(curve->knots, nknots) || (curve->trim_flag && !all_finite(curve->extents, 2)))
        return -1;
    std::vector<double> poles(4 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double* pole = curve->points + 4 * i;
        // The origin is folded into the poles here, which is why the new curve gets a zero origin;
        // passing the old one on would shift it twice.
        const double p[3] = {pole[0] + curve->origin[0], pole[1] + curve->origin[1], pole[2] + curve->origin[2]};
        plane_uv_of(p, o, u, v, &poles[4 * static_cast<std::size_t>(i)]);
        // The plane mapping is affine, so unchanged weights and knots keep each parameter on the
        // image of the same point.
        poles[4 * static_cast<std::size_t>(i) + 3] = pole[3];
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    gco_pcurve* mapped = create_pcurve(702, degree, n, poles.data(), curve->knots, origin, curve->trim_flag ? 1 : 0,
                                       curve->extents, curve->uniform, curve->rational, curve->closed,
                                       curve->iges_type, curve->planar);
    if (!mapped) return -1;
    // Creation received only 0 or 1, so the exact flag value is put back here.
    mapped->trim_flag = curve->trim_flag;
    // An untrimmed curve's extents are carried over too, unless they are not finite; then those
    // set at creation stay.
    if (all_finite(curve->extents, 2)) {
        mapped->extents[0] = curve->extents[0];
        mapped->extents[1] = curve->extents[1];
    }
    *out = mapped;
    return 0;
}
