// Parametric trimming of psurfaces: the surface is replaced, in place, by the
// part of it between two values of u or of v, by knot insertion into the whole
// control net and dropping the columns (rows) outside the kept range. A value
// outside the knot range lengthens the surface along the polynomial of its end
// span instead.
//
// Forms assumed:
//   - stored knots (math/bspline_basis.h): n control points of degree p
//     in the trimmed direction have n + p - 1 knots, clamped (first and last
//     value repeated p times); forms 's' and 'z' imply the clamped integer
//     knots of make_clamped_knots;
//   - working net: x, y, z of every control point (3 doubles per point), row
//     after row (row 0's ncols points, then row 1's, ...), coordinates as
//     stored (relative to the surface origin, not weighted), and a parallel
//     array of weights (one per point);
//   - knot tolerance w = 1e-7 of the knot range of the trimmed direction
//     (relative); a cut value within w of an interior knot cuts at that knot
//     and the end points are then moved by a first-order step to the value;
//   - side code of a cut: 1 keeps the part before the value, 2 the part after.
//
// Statuses: 0 success (also when nothing had to change), -1 failure.
#ifndef KW_GEOMETRY_PSURFACE_TRIM_H
#define KW_GEOMETRY_PSURFACE_TRIM_H

#include <cstdint>

struct gco_psurface;

// Keeps u in [start, end] (v in [start, end]). Never extends the surface past a
// degenerate side (pole codes at tolerance 1e-6): start is raised to u_min at a
// pole on the start side, end lowered to u_max at one on the end side. The knot
// values are kept. A kept range below 1000 w (1e-4 of the knot range), or an
// end before the start, fails with -1 and changes nothing; start and end within
// 0.1 w of the two ends change nothing. Otherwise the iso-curve cache is
// released, each end further than w from its knot is cut, the closure flag of
// the direction and the cached pole codes are cleared. A cut that fails logs
// "Error in parametric trimming of surface\n" and gives -1 (surface unchanged).
// Form 'n' keeps its knots in its own (never longer) array; forms 's' and 'z'
// keep their form when the cut net is still one span, and otherwise become
// form 'n' with explicit knots in both directions.
int trim_psurface_in_u(gco_psurface* surface, double start, double end);
int trim_psurface_in_v(gco_psurface* surface, double start, double end);

// The same without the pole limits, the trimmed direction's knots then moved
// to start at 0.
int trim_psurface_in_u_unclamped(gco_psurface* surface, double start, double end);
int trim_psurface_in_v_unclamped(gco_psurface* surface, double start, double end);

// Cuts the working net (ncols x nrows points) at value, keeping side 1 or 2,
// in the u (v) direction of degree `degree` on the stored knots of that
// direction; net, weights (read and written only when rational is 1) and knots
// are rewritten packed for the new count (*ncols, *nrows), never more than
// before. Returns 0; -1, arrays unchanged, when an argument is unusable, a
// rational weight is not positive, or the cut leaves fewer than degree + 1
// points.
int trim_net_in_u(double* net, int32_t* ncols, int32_t nrows, int32_t degree, double* knots, int32_t rational,
                  double* weights, double value, int32_t side);
int trim_net_in_v(double* net, int32_t ncols, int32_t* nrows, int32_t degree, double* knots, int32_t rational,
                  double* weights, double value, int32_t side);

// Boehm insertion of value, `times` times, into the u (v) knots of the whole
// working net (knot_insert on the lines across the direction). The arrays
// must have room for the grown net (one more column per row, or one more row,
// per insertion) and one more knot per insertion; the count grows by times. A
// value outside the knot range extrapolates the end span; one within 1e-7 of
// the range above a knot goes in just before it. Rational nets are processed
// in weighted coordinates. Returns 0; -1 with nothing changed for unusable
// arguments or, on a rational net, a weight that is not positive before or
// after (its coordinates could not be unweighted).
int net_knot_insert_u(double* net, int32_t* ncols, int32_t nrows, int32_t degree, double* knots, int32_t rational,
                      double* weights, double value, int32_t times);
int net_knot_insert_v(double* net, int32_t ncols, int32_t* nrows, int32_t degree, double* knots, int32_t rational,
                      double* weights, double value, int32_t times);

#endif
