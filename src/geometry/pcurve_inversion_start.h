// Start of the point inversion onto a pcurve: from the pcurve's sample table
// (pcurve_sample_table.h, built here on first use) the start search either
// settles the foot of a point at once or names the table span in which the
// iteration of project_point_on_pcurve continues.
//
// Forms assumed: S_i, T_i and u_i are the point (origin included), the first
// derivative and the parameter of sample i of the table; n samples;
// g_i = (P - S_i) . T_i is positive while the foot lies ahead of sample i.
// "Near" means a squared distance below 1e-6 (a distance of 0.001).
//
//       S_0 ---- S_1 ---- ... ---- S_k-1 ==== S_k ---- ... ---- S_n-1
//                                       span k: the chord nearest to P among
//                                       those where g changes sign or onto
//                                       which P projects inside
#ifndef KW_GEOMETRY_PCURVE_INVERSION_START_H
#define KW_GEOMETRY_PCURVE_INVERSION_START_H

#include <cstdint>

struct gco_pcurve;

// Finds where the foot of P (model space) on the pcurve lies, with tol (a
// length). Writes foot (3 doubles), t and dist (the square root of the best
// squared distance recorded) and the span status *k:
//   0          settled at or before the start (foot and t final): P lies within
//              tol of S_0, or near it behind the start; the foot is S_0 moved
//              along T_0 by g_0 / |T_0|^2 (not moved when |T_0|^2 < 1e-6 and
//              |g_0| is at least that). On a closed pcurve a point near both
//              ends may be settled at the end instead (*k = n);
//   n          settled (final): P within tol of a sample whose |g| < tol, or
//              near the last sample ahead of the end (the foot moved along the
//              last tangent);
//   1 .. n-1   the foot lies between samples k - 1 and k; t and the foot are
//              the estimates on that span's chord (refined at corners);
//   -1         nothing found (t = u_0 and foot = S_0, dist huge).
// Returns 0; -1 when the sample table has to be built and cannot be, or an
// argument is null.
int pcurve_inversion_start(gco_pcurve* curve, const double P[3], double tol, double foot[3], double* t,
                           double* dist, int32_t* k);

// Seeks the foot of P inside the table span between samples j - 1 and j
// (1 <= j < n) in at most four safeguarded Newton or secant steps. On entry
// *dist is the reference distance r; the outputs are written only when the
// last point reached lies within r of P: foot = that point, *dist its
// distance, *t the estimate one step further. Returns 0 (also when nothing is
// written); -1 when an evaluation fails, the pcurve has no sample table or j
// is outside 1 .. n - 1.
int refine_foot_in_sample_span(gco_pcurve* curve, const double P[3], int32_t j, double foot[3], double* t,
                               double* dist);

// Bounds of blocks of eight spans of the pcurve's sample table, and its
// coarse length, with which the start search passes over a block at once
// where it would do nothing in any of its spans (see
// pcurve_inversion_start_in_blocks). A malloc'd array freed with free, made
// from the table as it is; null when the pcurve has no table of at least two
// samples or memory runs out.
double* pcurve_scan_blocks(const gco_pcurve* curve);

// pcurve_inversion_start with the block bounds made from the pcurve's
// current sample table (pcurve_scan_blocks; null: none), which give the same
// results in fewer steps. Bounds made for a table of another sample count are
// not used; bounds made before a change of the table are wrong for it.
int pcurve_inversion_start_in_blocks(gco_pcurve* curve, const double* blocks, const double P[3], double tol,
                                     double foot[3], double* t, double* dist, int32_t* k);

// The start search passes over the spans where nothing can be recorded four
// spans at a time where the processor has AVX2, else one at a time; both give
// the same bits. wide 0 makes it take one at a time, 1 (the default) lets it
// take four, so that both ways can be compared. Returns the previous setting.
int pcurve_start_scan_wide(int wide);

#endif
