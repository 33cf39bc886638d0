#include "geometry/uv_boundary_curves.h"

#include <cmath>
#include <vector>

#include "gco/objects/pcurve.h"

// A NURBS (u, v) curve of the poles (u, v, 0, w) and the stored knots.
static gco_pcurve* make_uv_nurbs(int degree, int npoints, const double* poles, const double* knots,
                                 const double origin[3], int rational, int iges_type, int planar) {
    return create_pcurve(702, degree, npoints, poles, knots, origin, 0, static_cast<const double*>(nullptr), 0,
                         rational, 0, iges_type, planar);
}

gco_pcurve* make_uv_segment(double u0, double v0, double u1, double v1, int planar) {
    const double poles[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
    const double knots[2] = {0.0, 1.0};
    const double origin[3] = {0.0, 0.0, 0.0};
    return make_uv_nurbs(1, 2, poles, knots, origin, 0, 1, planar);
}

gco_pcurve* make_uv_side_segment(double start_u, double start_v, double du, double dv, int planar) {
    const double poles[8] = {0.0, 0.0, 0.0, 1.0, du, dv, 0.0, 1.0};
    const double knots[2] = {0.0, 1.0};
    const double origin[3] = {start_u, start_v, 0.0};
    return make_uv_nurbs(1, 2, poles, knots, origin, 0, 1, planar);
}

// The knots 0, 0, s, s, ..., n s, n s of a degree-2 curve of n spans.
static std::vector<double> doubled_span_knots(int spans, double s) {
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
    const double spans_real = 1.0 + std::trunc((b - a - 0.1) / third);
    // A sweep of many turns would ask for an absurd pole count.
    if (!(spans_real >= 1.0) || spans_real > 1000.0) return nullptr;
    const int spans = static_cast<int>(spans_real);
    const double s = (b - a) / spans;
    const double w = std::cos(s / 2.0);
    std::vector<double> poles;
    for (int k = 0; k <= 2 * spans; ++k) {
        const double t = a + k * s / 2.0;
        const double weight = (k % 2 == 0) ? 1.0 : w;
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
