// Point inversion onto psurfaces (GCO type 7): the parameters (u, v) of the
// point of the surface nearest to a given point, with that point and its
// first derivatives.
//
// Forms assumed: psurfaces of form 'n' (own knots), 's' and 'z' (clamped
// integer knots), parameters as in geometry/surface_ranges.h; the evaluation
// record of geometry/surface_newton.h (point, d/du, d/dv).
//
// The inversion runs in stages, each of which may end it:
//   1. the corner search (psurface_corner_search.h), for points at or near a
//      corner of the parameter rectangle;
//   2. a start: the caller's (use_start 1), else from the control net for
//      degree 1 x 1 nets (psurface_net_start.h) or from the iso-curve cache
//      (psurface_iso_cache.h); a start nearer than 0.01 tol is the answer;
//   3. up to two passes of the damped Newton iteration (surface_newton.h) of
//      at most 100 iterations each, converged when the last step is shorter
//      than tol in space, unconverged when 30 iterations in a row did not
//      bring the distance to the point down by 0.1 % of itself;
//   4. recovery: a pass oscillating across a knot puts the parameter on that
//      knot (snap_uv_to_knot); an unconverged first pass restarts from iso
//      curves (psurface_iso_fallback); a last pass that ends within 0.001 of
//      a degenerate side is put on that side (snap_uv_to_degenerate_side).
// The working state (knots and basis buffers) is held for the length of one
// call, so inversions onto psurfaces do not nest. The only lasting effects on
// the surface are its iso-curve cache, its cached closure flags and pole
// codes.
#ifndef KW_GEOMETRY_PSURFACE_INVERSION_H
#define KW_GEOMETRY_PSURFACE_INVERSION_H

#include <cstdint>

struct gco_psurface;

// The work of the psurface inversions since the process started: Newton
// passes and iterations, the passes ended for making no progress (their
// distance to the point not down by 0.1 % in 30 iterations), and the
// inversions whose first pass did not converge and that started again from
// iso curves (psurface_iso_fallback).
struct PsurfaceInversionCounts {
    uint64_t passes = 0;
    uint64_t iterations = 0;
    uint64_t stalled_passes = 0;
    uint64_t iso_restarts = 0;
};
const PsurfaceInversionCounts& psurface_inversion_counts();

// Inverts P onto the psurface with tol (a distance in model units). use_start
// 1: uv holds a start guess; wrap_closed 1: closed directions are treated as
// closed (and a guess up to one period outside the range is shifted into it
// once). On success (0) uv holds the parameters and record the point, d/du
// and d/dv there. Returns -1 when no point was found (uv then holds the last
// value a stage left in it); an unsupported form logs "  Unsupported
// surface\n".
int project_point_to_psurface(const double P[3], gco_psurface* surface, double tol, int32_t use_start,
                              int32_t wrap_closed, double record[9], double uv[2]);

// Puts a parameter that oscillates across a knot onto it: u_count (v_count)
// above 20 names the oscillating direction, u_old and v_old are the values
// before the last applied step and the hints those of the last evaluation.
// On a closed direction a value within the knot tolerance of an end goes to
// the first knot; otherwise the knot nearest to u among the span's knots
// that the last step jumped over, or one just above it. Returns 0 with the
// record evaluated at the moved uv; -1 when nothing moved. Needs the open
// working state.
int snap_uv_to_knot(double uv[2], double u_old, double v_old, int32_t u_hint, int32_t v_hint,
                    gco_psurface* surface, double record[9], int32_t u_count, int32_t v_count, int32_t u_closed,
                    int32_t v_closed);

// A fresh start from iso curves: P is inverted onto three constant-u curves
// (at 0 or 1 %, 50 % and 99 % of the range) and refined across once or twice,
// then the same with constant-v curves; the nearer candidate wins (the
// constant-v one on a tie). Returns 0 with (u, v); -1 when no candidate lies
// within the range or an iso curve cannot be made.
int psurface_iso_fallback(const double P[3], gco_psurface* surface, double* u, double* v);

// Last resort near a degenerate side: when u lies within 0.001 (parameter
// units) of a u pole side (u code 1 or 3 at u_min, 2 or 3 at u_max) it is
// put on that side with v clamped into the range, else the same for v.
// Returns 0 with the record evaluated at the moved uv; -1 when uv is not near
// a degenerate side. tol is not used. Needs the open working state.
int snap_uv_to_degenerate_side(const double P[3], gco_psurface* surface, double tol, int32_t u_code,
                               int32_t v_code, const double range[4], double record[9], double uv[2]);

#endif
