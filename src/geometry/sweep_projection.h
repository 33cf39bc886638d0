// Projections along a sweep or projection direction onto a plane, and the
// cleaning of a projected face's boundary, shared by the linear-sweep and
// projection converters (primitives/).
#ifndef KW_GEOMETRY_SWEEP_PROJECTION_H
#define KW_GEOMETRY_SWEEP_PROJECTION_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;
struct gco_psurface;

// Moves each of count points (xyz triples, in place) along s onto the plane
// (origin o, axes u and v): P' = P - s ((P - o) . n) / (s . n), n = unit(u x v)
// with tolerance 0.001. 0; -1 with "Error in linear sweep - plane is not
// defined\n" when u and v are parallel, or "Error in linear sweep - sweep
// vector is parallel to plane\n" when |s . n| < 0.001, or "Error in linear
// sweep - projection data is not finite\n" (points unchanged).
int project_points_along_sweep(double* points, int32_t count, const double s[3], const double o[3], const double u[3],
                               const double v[3]);

// The (u, v) curve on the plane (o, u, v) of a pcurve projected along s: every
// pole, moved by the curve's origin, projected as above and mapped to
// ((P' - o) . u, (P' - o) . v, 0, w) with its weight; degree, poles, knots,
// trim flag, extents and the flags uniform, rational, closed, iges_type and
// planar copied; origin zero. 0 with the new curve in *out; -1 after the
// projection's message, "Error in linear sweep - contour curve has no
// poles\n" or "Error in linear sweep - contour curve cannot be mapped to the
// plane\n" (no knots, values not finite, no memory).
int map_sweep_pcurve_to_plane_uv(const gco_pcurve* curve, const double s[3], const double o[3], const double u[3],
                                 const double v[3], gco_pcurve** out);

// Makes the first row, the last row, the first column and the last column of
// the psurface's pole grid exactly straight (within x of their chord: the
// chord direction cleaned by snap_vector_components with 0.01 x and every pole
// put on the line at its parameter), collapsed (end poles within x of each
// other and every pole within x of the first: all set to the first) or planar
// (within x of a plane through the chord: both directions cleaned and every
// pole put into the plane at its two coordinates); other rows stay (a row
// whose ends meet while its poles do not, a closed boundary, among them).
// Weights are untouched; when a pole moves, the surface's knot-line cache and
// its cached degenerate sides are dropped. Returns 0.
int straighten_psurface_boundaries(gco_psurface* surface, double x);

// *off = 1 when some point of the curve in slot curve of the slot array (a
// string's first section, or a pcurve's poles with its origin added) lies
// farther than x from the plane through p with normal n (|(Q - p) . n| > x),
// else 0. Another curve type logs "Unsupported face edge curve for project\n"
// and "- type %d\n" and leaves 0. A point that is not finite counts as off.
// Returns 0; -1 (with *off 0 when off is given) for a null off, p or n.
int is_edge_curve_off_plane(const gco_data* slots, int32_t curve, const double p[3], const double n[3], double x,
                            int* off);

#endif
