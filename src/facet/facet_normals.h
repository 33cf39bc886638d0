// Helpers of the facet normal pass of the grid facetter: whether a surface
// is free of crease lines (an interior knot of full multiplicity in a
// B-spline), which decides whether a normal evaluated at a facet point can be
// shared by every facet that uses the point, and the plane normal of a
// triangle of facet points.
#ifndef KW_FACET_FACET_NORMALS_H
#define KW_FACET_FACET_NORMALS_H

#include <cstdint>

struct gco_data;
struct gco_generator;
struct gco_pcurve;
struct gco_psurface;

// *flag 1 when the surface entity surface_id has no crease line, 0 when it
// has one: psurfaces by their knots, tabulated cylinders and surfaces of
// revolution by their generator, ruled surfaces by both curves, the plane and
// the analytic quadrics always 1. 0, or -1 (flag not set) for another entity
// type or a swept surface whose curve is of another kind.
int surface_is_smooth(gco_data* slots, int32_t surface_id, int32_t* flag);

// The flag of a swept surface's curve (the tabulated cylinder's or the
// surface of revolution's generator).
int swept_surface_is_smooth(const gco_generator* curve, int32_t* flag);

// 1 only when both curves of the ruled surface give 1.
int rsurface_is_smooth(const gco_generator* const* curves, int32_t* flag);

// Conics and strings 1, pcurves by their knots. 0, or -1 for another kind
// (or no curve).
int curve_is_smooth(const gco_generator* curve, int32_t* flag);

// *flag 0 when a NURBS form has an interior distinct knot whose multiplicity
// equals the degree (the surface tests u, then v while u gave 1); other forms
// give 1. Always 0.
int psurface_is_smooth(const gco_psurface* surface, int32_t* flag);
int pcurve_is_smooth(const gco_pcurve* curve, int32_t* flag);

// Unit normal of the triangle p0 p1 p2: (p1 - p0) x (p2 - p0) normalised.
// 0, or -1 when an edge is shorter than tol or the sine of the angle between
// the two edges is below tol (the driver passes 1e-6).
int triangle_normal(const double p0[3], const double p1[3], const double p2[3], double tol, double normal[3]);

#endif
