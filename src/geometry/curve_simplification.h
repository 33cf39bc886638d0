// Curve simplification of the solid checker: edge curves that are straight
// lines become two-point strings.
#ifndef KW_GEOMETRY_CURVE_SIMPLIFICATION_H
#define KW_GEOMETRY_CURVE_SIMPLIFICATION_H

struct gco_pcurve;
struct gco_string;

// A new straight two-point string from the pcurve's start point to its end
// point in *result when every interior control point lies within tolerance of
// the line through the first and last control points (at a parameter within
// 0 .. 1); 0, or -1 (nothing made).
// Not built yet: reports that at debug level, makes nothing and returns -1, so
// callers keep the pcurve.
int pcurve_to_string(const gco_pcurve* curve, double tolerance, gco_string** result);

#endif
