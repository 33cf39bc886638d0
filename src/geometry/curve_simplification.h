// Curve simplification: B-spline edge curves that are straight lines or
// circular arcs within a tolerance become two-point strings or circular
// conics. The solid checker, the surface conversions and the primitive
// builders offer their pcurves to these before treating them as free-form.
#ifndef KW_GEOMETRY_CURVE_SIMPLIFICATION_H
#define KW_GEOMETRY_CURVE_SIMPLIFICATION_H

struct gco_conic;
struct gco_pcurve;
struct gco_string;

// A new straight two-point string from the pcurve's start point to its end
// point in *result when every interior control point (plus the origin) lies
// within tolerance of the line through the first and last control points, at
// a parameter within 0 .. 1 (weights are not looked at; two control points
// always pass). Returns 0, or -1 with nothing made.
int pcurve_to_string(const gco_pcurve* curve, double tolerance, gco_string** result);

// A new circular-arc conic in *conic through the pcurve's points at the
// fractions 0, 0.5 and 1 of its range (0.75 instead of 1 when the curve is
// closed: its ends within tolerance; it then becomes a full circle), when
// every sample of the pcurve lies within the tolerance of that circle, both
// radially and off its plane. Returns 0, or -1 with nothing made (also for a
// pcurve of degree 1 or a failed evaluation). The caller reads the radius
// from the conic, frees the pcurve and puts the arc in its place.
int pcurve_to_arc(const gco_pcurve* curve, double tol, gco_conic** conic);

#endif
