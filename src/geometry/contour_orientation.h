// Order and orientation of the curves of a contour. The curves of a CATIA
// contour need not be listed end to start nor all in one direction:
// order_contour_curves turns them into a chain, working on a table of their
// end points, and gives every position a direction sign. Once a contour is
// chained and lies in its plane, orient_contour makes its sense of rotation fit
// its role: an outer loop counter-clockwise about the plane normal, a hole
// clockwise.
//
// Forms assumed:
//   - end point table: six doubles per curve (start x, y, z, end x, y, z) in
//     list order. Reordering moves whole rows with the curve ids; a row's start
//     and end are never swapped here;
//   - signs: one per list position, +1 when the curve is traversed as stored,
//     -1 backwards. A position's joint point (free end) is its curve's end for
//     +1 and its start for -1; its free start is the other end;
//   - distances are compared squared against absolute limits: 1e-5 for the
//     first pair, 1e-6 for every later joint (no unit scaling);
//   - plane frame (contour_planes.h): origin, u, v, normal; the plane
//     coordinates of P are x = (P - origin) . u and y = (P - origin) . v;
//   - closing points of an open profile: profile start, its foot on the
//     rotation axis, profile end, its foot (close_rotation_profile).
#ifndef KW_GEOMETRY_CONTOUR_ORIENTATION_H
#define KW_GEOMETRY_CONTOUR_ORIENTATION_H

#include <cstdint>

struct gco_data;

// Squared distance within which the first two curves meet.
constexpr double contour_first_pair_tol = 1e-5;
// Squared distance within which a later curve meets the chain.
constexpr double contour_joint_tol = 1e-6;

// Chains the curves: reorders ids and table rows and writes one sign per
// position. The first pair by its nearest ends (order_first_pair when they do
// not meet within contour_first_pair_tol); each further curve in its
// direction when it meets the joint point, else the nearest unplaced curve
// (find_next_contour_curve), restarting the chain at its free start when that
// one does not meet either (restart_contour_chain). Curves are chained by
// nearest distance alone; gaps left are for the caller's joint check.
// Returns 0; -1 (nothing changed) for fewer than two curves or a missing array.
int order_contour_curves(double* table, int32_t* ids, int32_t count, int32_t* signs);

// The first pair when curves 0 and 1 do not meet: curve 0 leaves through the
// end whose nearest partner (over curves 1 to count - 1) is nearer, and that
// partner moves into position 1. Sets signs 0 and 1.
void order_first_pair(double* table, int32_t* ids, int32_t count, int32_t* signs);

// Moves the unplaced curve (positions position to count - 1) with the end
// nearest to the joint point into the position and writes its sign in *sign:
// +1 when its start is the nearer end.
void find_next_contour_curve(const double joint[3], int32_t* ids, double* table, int32_t position, int32_t count,
                             int32_t* sign);

// The chain cannot go on from its joint point (squared gap given): the
// unplaced curve with an end nearest the chain's free start, strictly nearer
// than the gap, moves into the position, starting there, and the chain of
// positions 0 to position - 1 is turned around (order and signs), so that the
// chain now goes on from its old free start. Nothing changes when no curve is
// that near.
void restart_contour_chain(double gap, int32_t* ids, double* table, int32_t* signs, int32_t position, int32_t count);

// Orients a chained contour in its plane for its role (+1 outer loop, -1
// hole): sums the trapezoid terms 0.5 (y1 + y2) (x2 - x1) of each curve's
// polyline in plane coordinates (a string's first section; a rational or
// single-span pcurve sampled at npoints + degree parameters over its extents;
// another pcurve's control points with its origin; other curves nothing),
// with the closing path end -> its foot -> start's foot -> start of an open
// contour (closed other than 1). The sum is negative for a loop turning
// counter-clockwise about the normal. Sum times role above 0: the list order
// and every curve are reversed and 0 is returned; otherwise the sum times role.
double orient_contour(gco_data* slots, int32_t* ids, int32_t count, int32_t closed, const double closing[12],
                      const double frame[12], int32_t role);

// Reverses the slot's pcurve (reverse_edge_pcurve), conic (reverse_conic) or
// string (the points of its first section) in place; other types are left
// alone.
void reverse_contour_curve(gco_data* slot);

#endif
