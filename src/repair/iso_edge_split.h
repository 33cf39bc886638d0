// Edge split at iso-line crossings: one entry of a face's loop cut at the
// parameters where its (u, v) curve crosses the line u = x (d = 1) or v = x
// (d = 2). The (u, v) curve becomes two entries, the 3D edge is split with a
// new vertex at the crossing, its geometry curve into two curve entities, and
// the entry of the edge in the partner face (the face on its other side, or
// this face again for a seam) is split at the same point. Near the ends of
// the curves nothing is split: the curve ends are moved onto the crossing.
//
// Each split of an entry with an edge takes three slots from the entity
// count: the new edge (count), the new vertex (count + 1) and the new
// geometry curve (count + 2); the block must have room for them.
#ifndef KW_REPAIR_ISO_EDGE_SPLIT_H
#define KW_REPAIR_ISO_EDGE_SPLIT_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// 1 while the split of partially degenerate faces runs (it switches on the
// handling of pieces that collapse to one surface point), else 0.
extern int degenerate_face_split_flag;

// Test hook: when 0 or more, split_face_edge_at_params fails in the split
// after that many splits of one entry were made, once the geometry curve of
// that split has been cut and the partner face's entry split (so that its
// undo has every kind of change to put back). -1, the default, never fails.
extern int split_face_edge_fail_after;

// The result of a face split that found no room for its new entities below
// the slot limit it was given; everything it made is undone, so that the
// caller can grow the block and split again.
constexpr int kSplitNoSlotRoom = -2;

// Splits entry `entry` (of loop `loop`) of face face_id at the count
// parameters of its (u, v) curve (ascending, absolute), used from the last to
// the first. 0 with *entity_count moved past the new entities. On failure the
// message of the failing step is written (error level), and the face, the
// partner face, the edge, its curve and its end vertex are put back as they
// were and the new entities, also those of the split that failed, are
// removed from their slots (which count as free again: *entity_count is not
// written); -1. Each split takes three slots, all below limit (the slot
// count of the block's array): when the next split would pass it, the same
// undo is done without a message and the result is kSplitNoSlotRoom.
int split_face_edge_at_params(gco_data* slots, int32_t face_id, int32_t* entity_count, int32_t limit,
                              int32_t count, const double* params, int32_t loop, int32_t entry, int32_t d,
                              double x);

// The split decision for parameter t of the entry's (u, v) curve, c on its
// geometry curve (curve_id -1 when the entry has no edge), h the distance of
// the surface split point from that curve and P the (u, v) split point: 1
// split; 0 no split, the entry's curve and its neighbour's are ended at P;
// -1 failure.
int check_edge_split_param(gco_data* slots, int32_t face_id, int32_t loop, int32_t entry, double t,
                           int32_t curve_id, double c, double h, const double P[3]);

// The point minus the curve's origin becomes its first (end 0) or last
// (end 1) control point (set_pcurve_end_point). 0, or -1 for another end.
int set_pcurve_end_pole(gco_pcurve** holder, int32_t end, const double point[3]);

// Moves the (u, v) curves of entries k and k + 1 of the face by whole periods
// into its surface's range in each closed direction, unless a control point
// already lies inside. 0; -1 ("Error in check for closed surface for edge
// split\n") when the closure cannot be found.
int shift_split_pieces_into_period(gco_data* slots, int32_t face_id, int32_t k);

// 1 when the (u, v) curve (whole, or its section [t0, t1]) maps to one point
// of the surface within tol at five evenly spaced parameters; 0 when not; -1
// when an evaluation fails.
int pcurve_degenerate_on_surface(gco_data* slots, int32_t surface_id, const gco_pcurve* curve, double tol);
int pcurve_section_degenerate(gco_data* slots, int32_t surface_id, const gco_pcurve* curve, double t0, double t1,
                              double tol);

// The parameter a projection on the geometry curve gives (a string's: its
// point index) as a parameter of the curve's range, which the range checks
// and the curve split work on (a string's: the fraction of its points, 0 at
// its first and 1 at its last). Other curves' parameters stay. 0; -1 for a
// string of more than one section or of fewer than two points.
int curve_param_as_range_param(gco_data* slots, int32_t curve_id, double* param);

// The knot scale 1e-6 (knot[npoints - 1] - knot[0]) of a pcurve (its implied
// clamped knots for the forms without a knot array); 0 for an unusable curve.
double pcurve_knot_scale(const gco_pcurve* curve);

#endif
