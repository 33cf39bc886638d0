// Iso-curve cache of a psurface and the start point of the point inversion
// found from it.
//
// Forms assumed (gco_psurface and its knot_line_cache, gco/objects/psurface.h;
// stored knots as in math/bspline_basis.h). The cache holds, per
// direction:
//   - count, values, spans: the distinct knot values (of the surface's own
//     knots for form 'n', of the clamped integer knots otherwise) and their
//     multiplicities;
//   - params (nslots of them): the iso parameters, the distinct values with
//     the first and last moved 0.1 % of their span inward; when the direction
//     is halved (a rational surface, or one of degree above 3 with only two
//     distinct knots in a direction, for directions of fewer than 5 distinct
//     knots) the middle of every span in between, nslots = 2 count - 1;
//   - lines: the iso pcurve at each parameter (u held for the u direction,
//     v held for the v direction), null where none was made. Surfaces with
//     many knots get curves only at every 2nd (up to 9 parameters), 3rd (up
//     to 19) or 4th parameter and at the last, unless a curve of the other
//     direction turns enough to need a refined sample table; then that
//     direction is made in full. Curves other than the last carry their
//     sample table.
//
//   - boxes: per slot the box of its line's control points (origin added),
//     which holds the whole line when its weights are positive; unbounded
//     for a missing line or one without that bound.
//
//     u params:  u0' ---- u1 ---- u2 ---- ... ---- u(n-1)'
//     u lines:    C        .       C               C        (step 2)
//
// Beside them the cache keeps the iso curves (surface_iso_curve) at held
// values that a search samples alike on every query, such as fixed fractions
// of the range (held_u, held_v, up to eight per direction, the oldest making
// room for a new value), each with the sample table and Bezier pieces its
// inversions build.
//
// Keying and lifetime: the cache lives in the psurface (knot_lines), built on
// the first start search and freed with the surface. Routines that change a
// psurface's net or knots release it (free_knot_line_cache); a copy starts
// without one. It is therefore never shared between surfaces, between a
// surface and its edited self, or between models.
#ifndef KW_GEOMETRY_PSURFACE_ISO_CACHE_H
#define KW_GEOMETRY_PSURFACE_ISO_CACHE_H

#include <cstdint>

struct gco_pcurve;
struct gco_psurface;

// Frees an existing cache and builds a new one in surface->knot_lines.
// Returns 0; -1 with no cache left when the net cannot be read, the form is
// not 'n', 's' or 'z', a direction has fewer than two distinct knots, memory
// runs out or an iso curve that must exist cannot be made. The held-value
// curves stay.
int build_psurface_iso_cache(gco_psurface* surface);

// The iso curve of the psurface at held value x (surface_iso_curve, the value
// not relative; code 1 holds u, any other v), kept in its cache for the next
// query at the same value (bit for bit): the same curve built the same way,
// so the feet found on it are those found on a new one. Owned by the cache:
// valid until the next call on this surface or a change that releases the
// cache. Only for values that are the same on every query; null when the
// curve cannot be made or memory runs out.
gco_pcurve* held_iso_curve(gco_psurface* surface, int32_t code, double x);

// Start (u, v) of the inversion of P onto the psurface from its iso curves
// (the cache is built when missing), with the distance reached. P is
// inverted onto every cached curve (tolerance 1e-4) and between neighbouring
// feet; the best candidate inside the windows (1 % beyond the knot range) is
// refined across the other direction at most three times, ending early once
// it is within the good distance (0.05 mm). A cached curve whose box, alone
// and joined with its neighbour's foot, lies beyond the best candidate so far
// is passed over without an inversion: it could change no candidate, so the
// start is the one of inverting onto every curve. Returns 0; -1 with the
// outputs unwritten when the cache cannot be built or no candidate was found.
int psurface_iso_start_point(const double P[3], gco_psurface* surface, double* u, double* v, double* distance);

#endif
