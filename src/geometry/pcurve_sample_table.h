// Sample table of a pcurve: the cached points and first derivatives from which
// every point inversion onto the pcurve starts (pcurve_sample_table,
// gco/objects/pcurve.h, held in the pcurve's `samples` field).
//
// The table holds, in ascending parameter order:
//   - a sample at each distinct knot;
//   - instead of a sample at an interior knot whose multiplicity reaches the
//     degree (a possible corner), two samples at the knot -+ e, e = 0.001 of the
//     shorter neighbouring interval (the left one on a tie);
//   - while the table has at most 500 samples, extra samples that divide the
//     pairs where the tangent turns, the spacing is poor, the curve is
//     rational, the table has only two samples or the pair is next to a corner,
//     each divided pair into q equal parts (q: 8 when the first divided pair
//     turns by more than a right angle on a rational curve, else degree + 1
//     above degree 3, else 4). The pair between a corner's two samples is
//     never divided.
// Example, a cubic Bezier (form 'z'): samples 0 and 1, the pair divided into 4:
//     0   0.25   0.5   0.75   1
//
// Each sample is evaluated on a known knot span (eval_pcurve_at_spans): the
// span starting at its knot, the last sample on the last span; for knot vectors
// whose ends are not clamped, the leading and trailing samples are moved onto
// the first and last span that has a full set of control points (they are then
// extrapolations of those spans).
//
// The table stays with the pcurve until the pcurve is freed or changed by a
// routine that drops it (free_pcurve_data); a change of points or knots by
// other means does not rebuild it.
#ifndef KW_GEOMETRY_PCURVE_SAMPLE_TABLE_H
#define KW_GEOMETRY_PCURVE_SAMPLE_TABLE_H

struct gco_pcurve;

// Builds the table for the pcurve's current form, degree, points and knots and
// keeps it in curve->samples, freeing a table held there first. Returns 0; -1
// with curve->samples null when the curve is null or unusable (degree below 1,
// fewer than degree + 1 points, no knot array, fewer than two distinct knots),
// memory runs out or a knot sample cannot be evaluated. A failure while adding
// the refining samples keeps the table of knot samples (result 0). Evaluating
// may clear the pcurve's `rational` flag when all its weights agree within
// 1e-8. Prints nothing.
int build_pcurve_sample_table(gco_pcurve* curve);

#endif
