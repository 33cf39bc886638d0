// Chord segment counts of curves: how many chords keep the chord height of a
// conic, string or pcurve within a tolerance, and for pcurves where along the
// parameter the chords fall (the segment count function). The grid facetter
// uses them for the points of face edges and the grid lines of swept
// surfaces; the JT wireframe writer for its line strips.
//
// Conic rules use the constants 3.14159 and 3.1416 (not pi): arcs and
// ellipses step by at most 3.14159 / 6 and never take fewer than 3 segments
// over more than 3.14159 / 12. Every count is at least 2 for a conic, 1 for a
// string. A count that is not a finite number or is above
// kMaxChordSegments (a tolerance far too small for the curve, or a curve
// whose numbers are not finite) fails: 0 from the conic and dispatch
// functions, -1 from the pcurve functions.
#ifndef KW_FACET_CHORD_COUNTS_H
#define KW_FACET_CHORD_COUNTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "facet/facet_records.h"
#include "gco/gco_block.h"

struct gco_conic;
struct gco_pcurve;

constexpr int kMaxChordSegments = 1000000;

// A coordinate of magnitude x is held to about x / 2^52. A chord height is
// told from that rounding only while it spans some 2^10 such steps, so
// nothing measured against a tolerance tol may lie farther from the origin
// than tol times this factor (4.4e10 at 0.01, 4.4e9 at 0.001). Beyond it the
// chords' deviations are rounding noise, which asks for ever more segments.
constexpr double kToleranceReach = 4398046511104.0;   // 2^42

// Whether every coordinate of p lies within tol x kToleranceReach of 0
// (false for a value that is not a number).
bool within_tolerance_reach(const double p[3], double tol);

// A pcurve's cumulative segment count along its parameter. Entry 0 is the
// start of the range with count 0; each processed knot span adds four entries
// (its quarter points). break_flag 1 marks a smooth point, 0 a break (the
// first entry, or a span end whose count was rounded to an integer). The
// curve's total is counts[last].
struct segment_count_function {
    std::vector<double> params;        // curve parameters, increasing
    std::vector<double> counts;        // cumulative real segment counts
    std::vector<int32_t> break_flag;   // 1 smooth, 0 break
    int32_t last = 0;                  // index of the last entry
    double total() const { return counts.empty() ? 0.0 : counts[static_cast<size_t>(last)]; }
};

// Segments of a curve object of GCO type `type` for chord height tol: conic
// by its kind, string 1, pcurve pcurve_segment_count (which reads the current
// chord tolerance); 0 for any other type or conic kind, or when the count
// fails.
int curve_chord_segment_count(const void* curve, int type, double tol);

// Segments of a conic by kind (at least 2), or 0 for numbers that give no
// finite count (a tolerance that is not positive included).
int arc_segment_count(const gco_conic* conic, double tol);
int ellipse_segment_count(const gco_conic* conic, double tol);
int parabola_segment_count(const gco_conic* conic, double tol);
int hyperbola_segment_count(const gco_conic* conic, double tol);

// ceil(total - 0.01) of the pcurve's segment count function at the current
// chord tolerance; -1 when the function cannot be built.
int pcurve_segment_count(const gco_pcurve* curve);

// Entries a segment count function of the pcurve may use:
// 4 x (npoints + degree - 1), at least 1; 0 for a curve without points.
int segment_count_capacity(const gco_pcurve* curve);

// Fills counts, params and flags (each with room for segment_count_capacity
// entries) and *last with the pcurve's segment count function at the current
// chord tolerance and continuity switch. 0, or -1 when the curve is unusable,
// the tolerance is not positive or an evaluation fails (the arrays are then
// incomplete).
int pcurve_span_segment_counts(const gco_pcurve* curve, double* counts, double* params, int32_t* flags,
                               int32_t* last);

// The same into a segment_count_function sized here.
int pcurve_segment_count_function(const gco_pcurve* curve, segment_count_function* f);

// Segments of a face edge's curve for the grid facetter: a curve that is not a
// pcurve, or whose first face does not list a positive edge at the record's
// position, curve_chord_segment_count; a pcurve of another listed edge
// pcurve_segment_count; otherwise the count of its function refined on the
// surfaces of its faces (refine_edge_segments_on_faces; unrefined when that
// fails). A positive count, 0 for an unsupported curve, -1 on failure.
int edge_chord_segment_count(gco_data* slots, const facet_edge_record* edge, double tol);

// Raises the counts of a pcurve edge's segment count function where the
// surfaces of the edge's faces bulge more than tol away from a chord longer
// than ten tolerances. 0 when done; -1 when the edge does not qualify (not a
// pcurve listed at its position in its first face), an evaluation fails or a
// point it measures lies beyond the reach of tol (within_tolerance_reach);
// the counts may then be partly raised.
int refine_edge_segments_on_faces(gco_data* slots, const facet_edge_record* edge, double tol, int32_t last,
                                  const double* params, double* counts);

#endif
