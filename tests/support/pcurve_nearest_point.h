// Test-only oracle of point inversion onto pcurves: the nearest point of a
// pcurve's knot domain to a point, found by brute force, independently of the
// library's evaluators and searches.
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

#endif
