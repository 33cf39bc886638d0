// Model-space edge curves from (u,v) edge curves: a face edge known as a
// pcurve in its surface's parameter space becomes a pcurve in model space,
// exactly where it can (a (u,v) curve on a plane maps linearly; an
// iso-parametric one is the surface's own iso curve cut to the edge) and by
// fitting surface samples otherwise (geometry/edge_curve_fit.h).
//
// Forms assumed:
//   - (u,v) pcurve: control point x is u and y is v, relative to its origin
//     (whose x and y offset u and v); z plays no part. It is never changed;
//   - the iso test of pcurve_iso_direction: direction 0 (not iso), 1 (u held,
//     the curve runs in v) or 2 (v held), the held value and the running
//     parameter at the first and last control points; the edge runs forwards
//     when the first running value is at most the last;
//   - a surface entity is one slot (treated as a one-slot array at index 0)
//     or an index into the slot array; pole codes and ranges as in
//     geometry/surface_ranges.h;
//   - results are new curves owned by the caller.
#ifndef KW_GEOMETRY_EDGE_CURVES_H
#define KW_GEOMETRY_EDGE_CURVES_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;
struct gco_plane;
struct gco_psurface;

// The 3D pcurve of the (u,v) curve on the surface in surface_slot: a plane by
// plane_uv_pcurve_to_3d; a psurface by edge_curve_on_psurface; any other
// surface by edge_curve_from_iso_uv with the iso curve made a pcurve (a string
// by string_to_pcurve, a conic by conic_to_nurbs_pcurve). When the exact route
// gives no curve, fit_edge_curve_from_uv with the tolerance decides. Returns
// 0 with *result; 1 when the edge collapses to a point (no curve); -1.
int make_edge_curve_from_uv(gco_pcurve* uv_curve, gco_data* surface_slot, double tol, gco_pcurve** result);

// The (u,v) curve on the plane: a copy whose control points are
// org + u uvec + v vvec of its own (origin offsets included), stored relative
// to the first of them, which becomes the origin; same knots, weights, flags
// and parameters. A curve of form 's' or 'z' (evaluated without its origin)
// keeps its points in model space and a zero origin instead. *result is null
// when the copy cannot be made.
void plane_uv_pcurve_to_3d(const gco_pcurve* uv_curve, const gco_plane* plane, gco_pcurve** result);

// An iso-parametric (u,v) curve on a psurface: the psurface's iso curve over
// the edge's running range (from a copy trimmed by the unclamped trims),
// reversed when the edge runs backwards. Returns 0 with *result; 1 when the
// held value lies within 1e-4 of a degenerate side (pole codes at 1e-6); -1
// when the curve is not iso or a trim or the iso curve fails.
int edge_curve_on_psurface(const gco_pcurve* uv_curve, const gco_psurface* surface, gco_pcurve** result);

// An iso-parametric (u,v) curve on the surface entity slots[index]: its iso
// curve by gco_surface_iso_curve (pole codes at 0.001; 1 on a degenerate
// side) cut to the running range: a conic's angles, a string's two points at
// the range's ends (for a tabulated cylinder held in u the range is mapped
// onto the string's 0 .. 1), a pcurve's extents by trim_pcurve; reversed when
// the edge runs backwards. Returns 0 with *curve and *type (2, 3 or 6); 1; -1
// when not iso or a step fails (nothing is left allocated then).
int edge_curve_from_iso_uv(gco_data* slots, int32_t index, const gco_pcurve* uv_curve, void** curve, int32_t* type);

#endif
