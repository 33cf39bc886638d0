// Point inversion onto tabulated cylinders (GCO type 8: a generator curve
// moved along a straight directrix): the parameters (u, v) of the point of
// the surface nearest to a given point, with that point and its first
// derivatives.
//
// Forms assumed (gco_tcylinder and tcyl_eval_cache, gco/objects/surfaces.h):
// the directrix is a string of one segment of two points D0, D1, D = D1 - D0;
// G is the generator (conic, string or pcurve) at its own parameter u;
//     S(u, v) = G(u) + D0 + ((v - low_bound) / (high_bound - low_bound)) D.
// The evaluation record is that of geometry/surface_newton.h.
//
// The cache (tcyl_eval_cache): count samples, first the generator parameters
// (equally spaced over its range: one interval per radian of a conic plus
// one, one for a string, npoints - 1 for a pcurve), second the generator
// points there (3 doubles each, without the directrix offset). The start
// search projects P onto the strips that the polyline of these points sweeps
// along the directrix.
//
//      D0 + G(t_i) ------ D0 + G(t_i+1)      a strip: a S + b D with S the
//           |                  |             polyline segment, 0 <= a <= |S|
//           |     strip i      |
//      D1 + G(t_i) ------ D1 + G(t_i+1)
//
// Keying and lifetime: the cache lives in the tcylinder (cache), built on the
// first start search and freed with the surface; code that changes the
// generator releases it (free_tcyl_eval_cache), copies start without one.
#ifndef KW_GEOMETRY_TCYLINDER_INVERSION_H
#define KW_GEOMETRY_TCYLINDER_INVERSION_H

#include <cstdint>

struct gco_tcylinder;

// Inverts P onto the tabulated cylinder with tol (model units); use_start 1:
// uv holds a start; wrap_closed 1: a closed generator is treated as closed.
// One damped Newton pass of at most 100 iterations; more than 10 consecutive
// steps across a knot of a pcurve generator put u on that knot. Returns 0 with
// uv and the record (point, d/du, d/dv); -1 when the pass does not converge
// or the surface cannot be evaluated.
int project_point_to_tcylinder(const double P[3], gco_tcylinder* surface, double tol, int32_t use_start,
                               int32_t wrap_closed, double record[9], double uv[2]);

// Record at uv and, for a pcurve generator, the stored knot index starting
// u's span (npoints - 2 when no knot lies above u; *span untouched for other
// generators). Returns 0; -1 with the messages "  Tcyl unsupported directrix
// definition nsegs %d nlocs %d\n", "Error in evaluation of tcyl generator
// pcurve\n" or "  Unsupported Tcylinder generator\n", or silently for an
// extent high_bound - low_bound of 0.
int eval_tcylinder_uv_derivs(const double uv[2], gco_tcylinder* surface, double record[9], int32_t* span);

// Applies the step with reversal damping, the seam of a closed generator
// (u_closed 1) and the span limit of a pcurve generator; *hit is 1 when the
// undamped u step crosses a knot of the span, else 0. Returns 0.
int apply_tcylinder_step(double uv[2], double du, double dv, double prev_du, double prev_dv, int32_t u_closed,
                         int32_t span, gco_tcylinder* surface, int32_t* hit);

// Puts u on the knot that the last step (du, dv) ran into (the end of the span
// for du > 0, its start for du < 0), moving v back proportionally, and
// evaluates the record there. Returns that evaluation's result; -1 for
// generators other than pcurves.
int snap_tcylinder_to_knot(double uv[2], double du, double dv, int32_t span, gco_tcylinder* surface,
                           double record[9]);

// Start (u, v) for P from the cached polyline (built when missing). Returns 0;
// -1 when the cache cannot be built, has fewer than two samples, a segment
// runs parallel to the directrix, or nothing lies within 1e6 (u and v are then
// still written when something lay within 1e7).
int tcylinder_start_point(const double P[3], gco_tcylinder* surface, double* u, double* v);

// Builds the cache (freeing one held first). Returns 0; -1 with no cache left
// for an unsupported generator, an unusable sample count, memory exhausted or
// a failed generator evaluation.
int build_tcylinder_eval_cache(gco_tcylinder* surface);

#endif
