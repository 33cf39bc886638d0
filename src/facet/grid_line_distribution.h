// Grid lines of a face's surface for the grid facetter: the u and v values
// whose chords stay within the chord tolerance (by surface type: surface of
// revolution, tabulated cylinder, ruled surface, psurface), the preparation
// that makes the surface's range cover the face, and the curve helpers the
// distribution and the edge points share: points of a curve at n chord
// segments, a curve's parameter range and segment count function, and the
// resampling and stretching of such functions.
#ifndef KW_FACET_GRID_LINE_DISTRIBUTION_H
#define KW_FACET_GRID_LINE_DISTRIBUTION_H

#include <cstdint>

#include "facet/chord_counts.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"

struct gco_psurface;

// ---- Curve helpers ----

// Parameter range of a curve object: a conic's angles; a pcurve's trim
// extents (trim flag 1) or first and last knot (form 'n'), 0 and
// npoints - degree (forms 's' and 'z'); any other type 0 and 1.
void curve_object_param_range(const void* curve, int type, double* start, double* end);

// Segment count function of a curve object at the current chord tolerance: a
// conic or string a straight function from (0, 0) to (1, n), n its
// curve_chord_segment_count; a pcurve its pcurve segment count function. 0, or
// -1 when n is 0 or the function cannot be built.
int curve_segment_count_function(const void* curve, int type, segment_count_function* f);

// out[0] = params[0]; out[i], i = 1 .. m - 1, the parameter at which the
// cumulative count equals i (linear between the entries around it; the last
// parameter once i reaches the last count); out[m] = params[last]. out holds
// m + 1 values.
void resample_at_integer_steps(int32_t last, const double* counts, const double* params, int m, double* out);

// Adjusts a pcurve's segment count function of `spans` processed spans (four
// entries each) in place so that its total becomes target; break points that
// gain segments keep integer counts.
void stretch_segment_count_function(int spans, double target, double* counts, const int32_t* flags);

// The n + 1 points (3 doubles each) of a pcurve at the integer counts 0 .. n
// of its segment count function f once f is stretched to n segments (f is
// changed), with their parameters normalised to 0 .. 1. 0, or -1 when an
// evaluation fails or the function spans no parameter range.
int pcurve_points_at_counts(const gco_pcurve* curve, segment_count_function* f, int n, double* points,
                            double* params);

// n + 1 points (3 doubles each) of a curve object at n chord segments and
// their parameters normalised to 0 .. 1: conics and strings (the first
// segment of the first section) evenly in parameter, pcurves at the integer
// counts of their function stretched to n. 0; -1 when an evaluation fails or
// a value is not a number; 1 (nothing written) for another type.
int curve_points_by_type(const void* curve, int type, int n, double* points, double* params);

// Raises the 21 spacing values (positions p[0] .. p[20] over a parameter
// range) to the cumulative counts of a curve's function at the matching
// parameters: sense 1 forward, 2 reversed (the curve run from its end, its
// counts then taken from that end). The last value becomes at least the
// curve's total.
void merge_spacing_function(const double* positions, double* values, int intervals, const double* params,
                            const double* counts, int32_t last, int sense);

// ---- Surface preparation ----

// One more period of a psurface closed in direction dir (1 u, 2 v), forward
// (sense 1) or backward (-1): the net of n columns (rows) becomes 2n - 1, the
// knots 2n + degree - 2. -1 when the surface is not closed in that direction,
// the net would grow past its 16-bit counts or memory runs out (unchanged).
int periodic_psurface_extend(gco_psurface* surface, int dir, int sense);

// For a face on a psurface closed in u or v: when the face spans less than
// 0.9 of the period and runs past the range's end (start), the surface gets
// one more period forward (backward). 0, or -1 when the extension fails.
int extend_closed_psurface_period(gco_data* slots, int face_id);

// trim_closed_face_surface with the margin 0.01.
int trim_surface_to_face_domain(gco_data* slots, int face_id);

// In each direction in which the surface is not closed, a face running past
// a range end that is not a pole moves that end to the face's bound plus
// 5e-5 of the face's extent (trim_surface_u_by_type / _v_). 0, or -1 when the
// closure or bounds cannot be read or the trim fails.
int extend_surface_to_face_domain(gco_data* slots, int face_id);

// ---- Distribution ----

// Grid values of block i: the block's face (among the faces of its first
// edge, the one on its surface) has its surface prepared by the three steps
// above unless it carries the facetting attribute 11011, then the values by
// surface type; any other type gets no grid and 0. 0, or -1.
int surface_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);

// By type. Surface of revolution: u along the generator at its chord count,
// v evenly at the arc step of the generator's largest distance from the axis.
// Tabulated cylinder: u along its profile curve, v its two bounds. Ruled
// surface: u from the merged counts of its two rails, v its two bounds.
// Psurface: each direction from the merged counts of three iso curves (at
// 0.05, 0.5 and 0.95 of the other direction). The ruled surface and psurface
// rules use the current chord tolerance. 0, or -1 (with a message for the
// swept and ruled surfaces).
int srev_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);
int tcyl_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);
int rsurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);
int psurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol);

#endif
