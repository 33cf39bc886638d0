// Ruled surfaces and generator curves in the forms the solid kernel takes:
// an rsurface becomes a psurface through its two rails made pcurves; any
// generator curve becomes a pcurve of form 'n'; a short arc or ellipse (a
// sweep of at most 3.14 radians) becomes one exact rational cubic span.
//
// Pcurves of form 'n' hold unweighted control points relative to their
// origin and npoints + degree - 1 stored knots (gco/objects/pcurve.h).
#ifndef KW_REPAIR_RULED_SURFACE_CONVERSION_H
#define KW_REPAIR_RULED_SURFACE_CONVERSION_H

#include <cstdint>

struct gco_conic;
struct gco_generator;
struct gco_pcurve;
struct gco_psurface;
struct gco_rsurface;

// A new psurface joining the rsurface's two rails (rail 1 reversed when jdir
// is 1). 0 with *result set; -1, *result untouched, when a rail cannot be
// converted (no message) or the join fails ("Error in conversion of ruled
// surface to psurface %d\n" with the builder's code).
int rsurface_rails_to_psurface(const gco_rsurface* surface, gco_psurface** result);

// A new pcurve of form 'n' for the generator's curve: a conic through
// conic_to_rational_pcurve, a string as a degree-1 pcurve, a pcurve copied
// and put into form 'n' (pcurve_to_nurbs_form). 0; -1 (*result null) for
// another kind or a failed conversion.
int generator_curve_to_pcurve(const gco_generator* generator, gco_pcurve** result);

// A new pcurve for the conic: arcs and ellipses of at most 3.14 radians as
// one rational cubic span with knots [a0, a0, a0, a1, a1, a1] (the degree-
// raised exact quadratic arc, so the curve lies on the conic), longer ones
// and hyperbolas and parabolas in the exact multi-span form
// (conic_to_nurbs_pcurve). 0; -1 for another conic type or a failure.
int conic_to_rational_pcurve(const gco_conic* conic, gco_pcurve** result);

// Puts a pcurve of form 's' or 'z' into form 'n' in place: clamped integer
// knots (make_clamped_knots), origin 0, the flags uniform, closed, iges_type
// and planar 0. A Bezier keeps its first degree + 1 points, and a rational
// Bezier's homogeneous points become unweighted points with their weights
// (rational 1); a B-spline's weights are not used (rational 0). A trimmed
// curve keeps its extents, an untrimmed one gets the first and last knot. A
// curve already in form 'n' is left alone. 0; -1, curve unchanged, when it
// has fewer points than its order or memory runs out.
int pcurve_to_nurbs_form(gco_pcurve* curve);

#endif
