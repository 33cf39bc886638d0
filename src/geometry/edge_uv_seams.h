// Repairs of the (u, v) samples of an edge where the surface's parameter
// domain needs them: unwrapping across the seam of a closed direction,
// snapping onto the sides of the domain, the free coordinate at a pole (a
// degenerate side, where a whole side maps to one point), and clipping a
// parameter list to a trimmed range. Everything works in place on the (u, v)
// list (2 doubles per sample) with the range R = {u_min, v_min, u_max, v_max},
// the closure flags (only the value 1 means closed) and the pole codes
// (0 none, 1 the start side u = u_min or v = v_min, 2 the end side, 3 both)
// of check_surface_closed and surface_param_range. The (u, v) tangent lists
// hold 2 doubles per sample as well.
//
// Nothing is reported; a list too short for a repair is left as it is.
#ifndef KW_GEOMETRY_EDGE_UV_SEAMS_H
#define KW_GEOMETRY_EDGE_UV_SEAMS_H

#include <cstdint>

// Unwraps each closed direction: a step of more than half a period shifts the
// samples from there on by whole periods (the nearest count, at least one)
// until a shifted sample already fits its successor (within 0.4 period);
// after any shift the whole list moves by one period when its mean lies
// outside the range. The list becomes continuous; values may lie outside the
// range. 0.
int classify_points_near_domain_edge(double* uv, int32_t count, int32_t cu, int32_t cv, const double R[4]);

// fallback when minimum > |derivative|, else tol / |derivative|.
double param_tol_from_derivative(double tol, const double derivative[3], double minimum, double fallback);

// Snaps samples onto the domain sides they run along: per sample the
// parameter tolerances tol / |dS/du| and tol / |dS/dv| (at most the range
// widths); where the curve moves along v (relative to the tolerances) u is
// snapped to a u side within its tolerance, else v to a v side; the ends take
// the side of their neighbour, and the free coordinate of an end snaps when
// the end step is long. sdata holds 9 doubles per sample (dS/du at 3 to 5,
// dS/dv at 6 to 8). 0 (count < 2 changes nothing).
int snap_uv_points_to_domain_edges(double* uv, const double* sdata, int32_t count, double tol, const double R[4]);

// End samples within tol of a pole side named by the codes whose curve leaves
// the side (the fixed coordinate changes by more than tol to the next sample)
// get their free coordinate from set_iso_run_at_pole_end or, failing that, by
// cubic extrapolation from the next three samples (the tangent linearly from
// the next two), kept within the range where the neighbour is. 0 (count < 4
// changes nothing).
int fix_uv_at_degenerate_ends(double* uv, double* tangents, int32_t count, double tol, int32_t pu, int32_t pv,
                              const double R[4]);

// For the uniformly spaced samples of a string: an end sample within tol of
// a pole side named by the codes (u side: class 1, v side: class 2; a sample
// at both counts as class 2) takes its free coordinate on the line through
// the next two samples in (u, v), evaluated at its fixed coordinate; with
// fewer than 4 samples, or when those two hardly differ in the fixed
// coordinate (1e-7), the free coordinate of the next sample. 0.
int fix_string_uv_ends_at_poles(int32_t count, double tol, double* uv, int32_t pu, int32_t pv, const double R[4]);

// which 1: v is free (u pole side), 2: u is free; end 0 the first samples,
// 1 the last. When the free coordinate of samples 2, 3, 4 (or count - 5,
// count - 4, count - 3) lies within 0.001 of their mean, samples 0 to 3 (or
// count - 4 to count - 1) take that mean with a zero tangent in it: 0.
// Otherwise, and always for count <= 9, -1 with nothing changed.
int set_iso_run_at_pole_end(double* uv, double* tangents, int32_t count, int32_t which, int32_t end);

// For a sampled polyline (u, v) curve: an end sample at a pole side named by
// the codes (within 0.001 of the width, at most 0.01), or found there by its
// jump against its neighbours, takes the free coordinate of its neighbour so
// that the segment into the pole follows the iso line (unless the end step
// runs along the side). 0.
int fix_sampled_uv_ends_at_poles(double* uv, int32_t count, int32_t pu, int32_t pv, const double R[4]);

// Clips the ascending list (*n values) to range [t0, t1], with the tolerance
// 1e-7 of the list's span: a start inside the list replaces the values up to
// it, an end inside the list the values from it on. Nothing changes when the
// range covers the list.
void clip_param_list_to_range(const double range[2], int32_t* n, double* list);

#endif
