// Setting the parameter range of a surface entity in u or in v, by surface
// type, and trimming the surface of a face on a closed surface to the part
// the face uses, so that the facetter and the kernel do not meet a surface
// that closes on itself.
//
// By type: a psurface is cut by the psurface trims (clamped at its pole sides
// or not); a tabulated cylinder or surface of revolution has its generator
// curve trimmed in u; in v the surface of revolution takes the angles as
// given and the tabulated cylinder moves the two points of its directrix
// line; a ruled surface trims both rails to the same fractions of their
// ranges in u and cannot be trimmed in v; planes and the analytic quadrics
// are left alone (0). Trims change the surface in place and drop the
// evaluation caches of swept surfaces.
#ifndef KW_GEOMETRY_SURFACE_TRIMMING_H
#define KW_GEOMETRY_SURFACE_TRIMMING_H

#include <cstdint>

struct gco_data;
struct gco_face;
struct gco_generator;
struct gco_psurface;
struct gco_srevolution;
struct gco_tcylinder;
struct gco_rsurface;

// 0 on entry to trim_closed_face_surface, 1 once it has trimmed a surface.
extern int surface_trimmed_flag;

// u (v) range of the surface in slot surf to [a, b], psurfaces clamped at
// their pole sides. 0, or -1 (another nonzero value from a ruled surface) on
// failure; -1 for a type that is not a surface and for a ruled surface in v.
int trim_surface_u_by_type(gco_data* slots, int32_t surf, double a, double b);
int trim_surface_v_by_type(gco_data* slots, int32_t surf, double a, double b);
// The same without the clamping (a psurface's trimmed knots then start at 0).
int trim_surface_u_param_by_type(gco_data* slots, int32_t surf, double a, double b);
int trim_surface_v_param_by_type(gco_data* slots, int32_t surf, double a, double b);

// The per-type members.
int trim_srevolution_u(gco_srevolution* s, double a, double b);
int trim_tcylinder_u(gco_tcylinder* s, double a, double b);
int trim_rsurface_u(gco_rsurface* s, double a, double b);
int trim_srevolution_v(gco_srevolution* s, double a, double b);
// Only a directrix of one section of two points can be trimmed; another gives
// "  Tcyl unsupported directrix definition nsegs %d nlocs %d\n" and -1.
int trim_tcylinder_v(gco_tcylinder* s, double a, double b);

// Generator curve's parameter range to [a, b]: a conic's angles; a pcurve's
// extents, cut keeping its parameter values; a string's points at the
// fractions a and b become its first two points. -1 for another kind.
int trim_generator_curve(gco_generator* g, double a, double b);

// The surface of face face_id trimmed to the face's (u, v) bounds plus the
// margin fraction m of the period, in each direction the face does not wrap
// across and covers less than 0.9 of. A face lying just across the seam is
// taken one period over. A psurface keeps the face's parameters (its knots
// are raised to the trimmed range) and loses its closure in that direction;
// the face's (u, v) curves of a swept surface with a string generator and of
// a ruled surface are mapped in u onto [0, 1]. 0, or -1 when a range or
// closure cannot be read or a trim fails (the surface may be trimmed in u
// already).
int trim_closed_face_surface(gco_data* slots, int32_t face_id, double m);

// Widens the psurface of face face_id in direction 1 (u) or 2 (v) so that it
// covers the requested range {u_min, v_min, u_max, v_max} with a margin of
// 5e-5 of the requested extent: an end of the request that lies beyond the
// knot range, or within 1e-8 (u) or 2e-7 (v) of the knot range's extent of
// its end, moves that end of the surface to the request plus the margin;
// the other end stays. The surface is lengthened along its end spans
// (trim_psurface_in_u or _v, which keep degenerate sides where they are) and
// never shortened. 1 when the surface was trimmed to a wider range; 0,
// nothing changed, when it already covers the range; -1, nothing changed,
// when the face's surface is not a psurface, the direction is neither 1 nor
// 2, a value is not finite, the request ends before it starts or the trim
// fails.
int extend_psurface_range(gco_data* slots, int32_t face_id, int32_t direction, const double range[4]);

// Stored knots in both directions for a psurface of form 's' or 'z' (its
// implied clamped ones), which becomes form 'n'; a surface that has them is
// left alone. false when memory runs out or the counts make no knot vector.
bool psurface_make_stored_knots(gco_psurface* s);

// The face's (u, v) curves mapped affinely from box `from` to box `to`
// ({u0, v0, u1, v1}) in u (which 1), v (2) or both (3). -1, nothing changed,
// when a mapped side of `from` is shorter than 1e-6 or not a number.
int remap_face_uv_curves(gco_face* face, int which, const double from[4], const double to[4]);

#endif
