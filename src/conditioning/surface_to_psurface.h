// Conversions of a surface of revolution, a tabulated cylinder and the range
// of a face on a plane into NURBS psurfaces (kind 'n', explicit knots), for
// the output writers that accept only NURBS surfaces. Every conversion builds
// a new psurface (the caller's, freed with free_psurface) and leaves its input
// untouched; on failure *result is null.
//
// Bad input (null objects, missing parts, control points, weights, knots,
// angles or bounds that are not finite numbers, decreasing knots, an axis or
// a directrix of zero length, counts that disagree with their arrays) gives -1
// and an error-level message naming the conversion; nothing is read beyond an
// array.
#ifndef KW_CONDITIONING_SURFACE_TO_PSURFACE_H
#define KW_CONDITIONING_SURFACE_TO_PSURFACE_H

#include <cstdint>

struct gco_srevolution;
struct gco_tcylinder;
struct gco_plane;
struct gco_face;
struct gco_psurface;

// The surface of revolution as a rational psurface: u follows the generator
// (its NURBS pcurve's knots and degree), v the rotation (the knots and degree
// of the exact rational arc from the start to the end angle, whose parameter
// is not the angle within a span). Each generator control point is turned
// about the axis by the arc's control points; a point within the collapse
// distance of the axis (1e-4, or 1e-6 when the generator's farthest point lies
// within 2e-4 of it) is put on the axis, so a generator that touches the axis
// gives a column of equal points. 0, or -1 when the generator cannot be made a
// pcurve, the arc cannot be made, or the whole generator lies within 1e-7 of
// the axis.
int srevolution_to_psurface(const gco_srevolution* srevolution, gco_psurface** result);

// The tabulated cylinder as a psurface of degree 1 in v: row 0 the generator's
// NURBS control points displaced by the directrix's first point, row 1 by its
// second; v knots the low and high bounds. Rational when some weight differs
// from 1 by more than 1e-5. 0, or -1 when the generator cannot be made a
// pcurve, or when the directrix is not a string of one two-point section: then
// "Tcyl unsupported directrix definition nsegs %d nlocs %d\n" (section count,
// first section's point count) goes to the screen.
int tcylinder_to_psurface(const gco_tcylinder* tcylinder, gco_psurface** result);

// A bilinear psurface covering the (u, v) box of the control points of every
// edge curve of the face on the plane, each side at least 0.01 wide; its
// parameters start at 0, so the plane's (u, v) maps to (u - umin, v - vmin)
// and the caller regenerates the face's edge curves. The counts are 2, the
// ranges new two-element arrays (the caller's, freed with std::free): {umin,
// umax} and {0, umax - umin}, likewise in v. 0; -1 (every output null or 0)
// for bad input, or a face without any edge curve to give the box.
int plane_to_face_psurface(const gco_plane* plane, const gco_face* face, int32_t* nuknots, double** urange,
                           double** new_urange, int32_t* nvknots, double** vrange, double** new_vrange,
                           gco_psurface** result);

#endif
