// Conics of contours as pcurves (see conic_rational_pcurves.h).
#include "geometry/conic_rational_pcurves.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_conversion.h"
#include "geometry/finite_values.h"
#include "math/vector_math.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degree of the polynomial fit of a hyperbola.
constexpr int kHyperbolaDegree = 11;

// The conic of the slot, or null when the slot holds none.
gco_conic* slot_conic(gco_data* slot) {
    if (!slot || !slot->header || !slot->entity || slot->header->entity_type != GCO_CONIC) return nullptr;
    return static_cast<gco_conic*>(slot->entity);
}

// The conic's numbers that the conversions read are finite.
bool conic_values_finite(const gco_conic* c) {
    const double values[] = {c->vertex.x, c->vertex.y, c->vertex.z,    c->theta,
                             c->hmajor,   c->hminor,   c->start_angle, c->end_angle};
    return all_finite(values, sizeof(values) / sizeof(values[0])) && all_finite(&c->orient[0][0], 9);
}

// Puts the pcurve into the slot in place of its conic.
void replace_conic(gco_data* slot, gco_pcurve* curve) {
    gco_conic* conic = static_cast<gco_conic*>(slot->entity);
    free_conic(&conic);
    slot->entity = curve;
    slot->header->entity_type = GCO_PCURVE;
}

// Maps the local control points (x, y, z, w quadruples) to model coordinates
// by the conic's orient (column form).
void place_control_points(const gco_conic* c, std::vector<double>* points) {
    double m[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[3 * i + j] = c->orient[i][j];
    for (size_t k = 0; k + 3 < points->size(); k += 4) rotate_point_by_matrix(m, &(*points)[k], &(*points)[k]);
}

// Makes the pcurve from the placed control points and puts it into the slot.
int install_pcurve(gco_data* slot, const std::vector<double>& points, const std::vector<double>& knots, int rational,
                   int iges_type) {
    const double origin[3] = {0.0, 0.0, 0.0};
    const int npoints = static_cast<int>(points.size() / 4);
    gco_pcurve* curve =
        create_pcurve(702, 2, npoints, points.data(), knots.data(), origin, 0, nullptr, 0, rational, 0, iges_type, 0);
    if (!curve || curve->type != 'n' || !all_finite(curve->points, points.size())) {
        if (curve) free_pcurve(&curve);
        log_error("Error: pcurve of conic %d could not be made\n", slot->he_id);
        return -1;
    }
    replace_conic(slot, curve);
    return 0;
}

// The arc or ellipse conversion. ellipse: 60 degree spans and both radii;
// otherwise 120 degree spans of the radius hmajor.
int angular_conic_to_pcurve(gco_data* slot, bool ellipse) {
    const gco_conic* c = slot_conic(slot);
    if (!c) {
        log_error("Error: entity %d is not a conic\n", slot ? slot->he_id : -1);
        return -1;
    }
    const double sweep = c->end_angle - c->start_angle;
    const double a = c->hmajor;
    const double b = ellipse ? c->hminor : c->hmajor;
    if (!conic_values_finite(c) || !(a > 0.0) || !(b > 0.0) || !(sweep > 0.0) || sweep > contour_conic_max_sweep) {
        log_error("Error: invalid %s %d - radius %f %f, angles %f to %f\n", ellipse ? "ellipse" : "arc", slot->he_id, a,
                  b, c->start_angle, c->end_angle);
        return -1;
    }
    // One span per started 120 (ellipse: 60) degrees; a sweep of 0.01 or less
    // still takes one span.
    const double spans_per_pi = ellipse ? 3.0 : 1.5;
    int n = static_cast<int>(std::floor((sweep - 0.01) * spans_per_pi / kPi)) + 1;
    if (n < 1) n = 1;
    const double delta = sweep / n;
    const double h = delta / 2.0;
    const double w = std::cos(h);
    const double cos_theta = ellipse ? std::cos(c->theta) : 1.0;
    const double sin_theta = ellipse ? std::sin(c->theta) : 0.0;
    // The local point at angle t with the radii divided by scale, then its weight.
    std::vector<double> points;
    points.reserve(static_cast<size_t>(2 * n + 1) * 4);
    auto add_point = [&](double t, double scale, double weight) {
        const double x = a / scale * std::cos(t);
        const double y = b / scale * std::sin(t);
        points.insert(points.end(), {c->vertex.x + x * cos_theta - y * sin_theta,
                                     c->vertex.y + x * sin_theta + y * cos_theta, c->vertex.z, weight});
    };
    std::vector<double> knots = {0.0, 0.0};
    add_point(c->start_angle, 1.0, 1.0);
    for (int k = 0; k < n; ++k) {
        const double t = c->start_angle + k * delta;
        add_point(t + h, w, w);
        add_point(k + 1 == n ? c->end_angle : t + delta, 1.0, 1.0);
        const double knot = k + 1 == n ? sweep : (k + 1) * delta;
        knots.insert(knots.end(), {knot, knot});
    }
    place_control_points(c, &points);
    return install_pcurve(slot, points, knots, 1, ellipse ? 3 : 2);
}

}  // namespace

int arc_to_rational_pcurve(gco_data* slot) { return angular_conic_to_pcurve(slot, false); }

int ellipse_to_rational_pcurve(gco_data* slot) { return angular_conic_to_pcurve(slot, true); }

int parabola_to_pcurve(gco_data* slot) {
    const gco_conic* c = slot_conic(slot);
    if (!c) {
        log_error("Error: entity %d is not a conic\n", slot ? slot->he_id : -1);
        return -1;
    }
    const double t0 = c->start_angle, t1 = c->end_angle, f = c->hmajor;
    if (!conic_values_finite(c) || f == 0.0 || !(t1 > t0)) {
        log_error("Error: invalid parabola %d - parameter %f, range %f to %f\n", slot->he_id, f, t0, t1);
        return -1;
    }
    // One quadratic Bezier span of x = t^2 / f, y = t: the tangents at the ends
    // meet at (t0 t1 / f, (t0 + t1) / 2).
    const double local[3][2] = {{t0 * t0 / f, t0}, {t0 * t1 / f, (t0 + t1) / 2.0}, {t1 * t1 / f, t1}};
    const double ct = std::cos(c->theta), st = std::sin(c->theta);
    std::vector<double> points;
    for (const auto& p : local) {
        points.insert(points.end(),
                      {c->vertex.x + p[0] * ct - p[1] * st, c->vertex.y + p[0] * st + p[1] * ct, c->vertex.z, 1.0});
    }
    place_control_points(c, &points);
    return install_pcurve(slot, points, {0.0, 0.0, 1.0, 1.0}, 0, 4);
}

int conic_to_contour_pcurve(gco_data* slot) {
    const gco_conic* c = slot_conic(slot);
    if (!c) return 0;
    switch (c->type) {
        case 'a':
            return arc_to_rational_pcurve(slot);
        case 'e':
            return ellipse_to_rational_pcurve(slot);
        case 'p':
            return parabola_to_pcurve(slot);
        case 'h': {
            gco_pcurve* curve = nullptr;
            if (!conic_values_finite(c) || conic_to_pcurve_by_degree(c, kHyperbolaDegree, &curve) != 0 || !curve ||
                curve->npoints < 1 || !all_finite(curve->points, 4 * static_cast<size_t>(curve->npoints))) {
                if (curve) free_pcurve(&curve);
                log_error("Error: in conversion of contour hyperbola to a B-spline curve\n");
                return -1;
            }
            replace_conic(slot, curve);
            return 0;
        }
        default:
            return 0;
    }
}
