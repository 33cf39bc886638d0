// Iso-line crossings of face edge curves: the first half of the split of a
// face along the line u = x (d = 1) or v = x (d = 2). Every (u, v) edge curve
// of the face is searched on its Bezier spans for the parameters where it
// crosses the line; crossings that are not real (touches, runs along the
// line, crossings at the curve ends) are settled or removed, and each entry
// is split at the rest (split_face_edge_at_params). Afterwards every edge
// curve lies on one side of the line and meets it at most at its ends.
//
// The coordinate of a (u, v) point is its u for d = 1 and its v for d = 2;
// the other coordinate is the remaining one.
#ifndef KW_REPAIR_ISO_CROSSINGS_H
#define KW_REPAIR_ISO_CROSSINGS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// Limits of the root search: roots kept per half span and recursion level,
// the highest span degree, and the recursion depth.
constexpr int32_t kIsoRootsPerHalf = 50;
constexpr int32_t kIsoMaxSpanDegree = 49;
constexpr int32_t kIsoMaxRootDepth = 64;

// Splits every entry of face face_id at its crossings with the line, with
// tolerance t; new entities take slots from *entity_count on, below limit.
// 0, or -1 when a filter or an edge split fails (the entries split before
// stay split), kSplitNoSlotRoom (repair/iso_edge_split.h) when an edge split
// found no room below limit.
int split_face_by_iso_edges(gco_data* slots, int32_t face_id, int32_t* entity_count, int32_t limit, int32_t d,
                            double x, double t);

// Moves control points within T of the line onto it, with the points after
// each that keep approaching it; a point is left alone when a neighbour lies
// nearer the line and farther from it in the coordinate than in the other
// coordinate. Weights and the other coordinates are unchanged.
void snap_pcurve_poles_to_iso(gco_pcurve* curve, double x, double T, int32_t d);

// *flag 1 when the control polygon reaches the other side of x from its
// first point farther than 1e-9 from the line (or touches it after one), else 0.
void pcurve_poles_cross_iso(const gco_pcurve* curve, double x, int32_t d, int32_t* flag);

// Local parameters in (0, 1) where the span's coordinate (1 first, 2 second
// component of its points, three doubles each) equals x, by subdivision at
// the first leg of the control polygon that crosses x. The span is taken as
// polynomial (the weights and the rational flag are not read: the spans
// searched here are the polynomial ones of pcurve_bezier_spans). Returns the
// count (at most kIsoRootsPerHalf, written to *count and out).
int32_t bezier_iso_crossings(const double* points, const double* weights, int32_t p, int32_t rational, double x,
                             double T, int32_t coordinate, int32_t* count, double* out);

// De Casteljau subdivision of a span of degree p (nd doubles per point) at
// s: left and right halves of degree p, and their weights when rational
// (homogeneous form). 0; -1 for p outside 1 .. kIsoMaxSpanDegree or nd outside 1 .. 4.
int bezier_split_at(const double* points, const double* weights, int32_t p, int32_t nd, int32_t rational, double s,
                    double* left, double* right, double* left_weights, double* right_weights);

// Sorts the list and removes the values within 5e-6 (b_S - b_0) of a curve
// end (the curve is then trimmed there and its end and the neighbouring
// curve's end are moved onto the line) or of the value before. The count left.
int32_t settle_split_params_at_ends(double* list, int32_t* count, double b0, double bS, int32_t d, double x,
                                    gco_pcurve** curve, gco_pcurve** prev, gco_pcurve** next);

// Removes the values between which the entry's curve runs along the line
// (its surface points stay on its edge's geometry curve with the coordinate
// set to x). Acts only with two or more values and an edge. 0; -1 when an
// evaluation or projection fails.
int filter_iso_split_params(gco_data* slots, int32_t face_id, int32_t entry, int32_t d, double x, double tol,
                            int32_t* count, double* list);

// Pulls the control points of the a + 1 pieces from entry `first` on that
// lie more than t on the wrong side back to within 0.9 t of the line.
void clamp_split_pieces_to_side(gco_data* slots, int32_t face_id, int32_t first, int32_t a, int32_t d, double x,
                                double t);

#endif
