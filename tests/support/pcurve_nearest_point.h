// Test-only oracle of point inversion onto pcurves: the nearest point of a
// pcurve's knot domain to a point, found by brute force, independently of the
// library's evaluators and searches; and the random curves the inversion is
// checked on.
//
// The curve is read as the inversion reads it: form 'n' on its stored knots
// (the full vector's first and last value left out), its weights when
// `rational` is set, its origin added. Each knot span of the domain is
// evaluated on its own closed interval by de Boor's algorithm on that span's
// control points (so a parameter at a knot is never taken to the other side),
// sampled densely, and every sampled local minimum refined by golden-section
// search within its two neighbouring samples.
#ifndef KW_TESTS_SUPPORT_PCURVE_NEAREST_POINT_H
#define KW_TESTS_SUPPORT_PCURVE_NEAREST_POINT_H

#include <random>
#include <vector>

struct gco_pcurve;

struct NearestCurvePoint {
    bool found = false;       // false for a curve without a usable span
    double t = 0.0;           // parameter
    double point[3] = {0, 0, 0};   // the curve point (origin included)
    double dist = 0.0;        // its distance from the query point
};

// The nearest point of the curve to P over its knot domain, with
// samples_per_span samples on each span (at least 2).
NearestCurvePoint nearest_pcurve_point(const gco_pcurve* curve, const double P[3], int samples_per_span = 200);

// The point of the curve at t on knot span `span` of the full knot vector
// (p <= span <= npoints - 1), origin included; false for an unusable span.
bool pcurve_point_on_span(const gco_pcurve* curve, int span, double t, double point[3]);

// The knots and control points of a random curve of degree p: 1 to 8
// control points more than p, in a box of 10 about the origin, planar one
// time in two, weights in [0.2, 3.2] when rational (else 1); knots clamped
// (p copies of each end stored), gaps in [0.2, 1.2], an interior knot other
// than the first repeated at most up to the degree (a corner).
struct RandomCurveData {
    int degree = 0;
    std::vector<double> knots;    // the stored knots (npoints + degree - 1)
    std::vector<double> points;   // x, y, z, w per control point
    double origin[3] = {0, 0, 0};
};
RandomCurveData random_curve_data(std::mt19937& rng, int p, bool rational);

// That curve as a form 'n' pcurve (rational flag set when rational); null
// when it cannot be made.
gco_pcurve* random_pcurve(std::mt19937& rng, int p, bool rational);

#endif
