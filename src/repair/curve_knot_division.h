// Division of edge curves at their sharp knots.
//
// The kernel wants edge curves that are at least tangent-continuous and not
// closed on themselves. An edge whose pcurve has an interior knot of full
// multiplicity (a C0 joint: the curve passes through the control point there)
// becomes one edge per smooth piece, and an edge on a closed curve becomes
// two. Before dividing, the curve is trimmed to its vertices, pieces shorter
// than 5e-6 of the knot range are dropped and joints where the curve is in
// fact smooth are removed.
//
// Knots are the stored knots of a pcurve (npoints + degree - 1 of them, the
// outer knot of each end left out, so a clamped end shows degree copies);
// distinct knots come from merge_knots. The control point at distinct knot i
// has the index of the sum of the multiplicities before i.
//
// New entities are appended to the block at *count, which grows by three per
// division; the block's array grows when it has no room left.
#ifndef KW_REPAIR_CURVE_KNOT_DIVISION_H
#define KW_REPAIR_CURVE_KNOT_DIVISION_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// Drops a first or last span that has shrunk onto the curve's start or end
// point (its end and middle within tol of it). 0, or -1 when the curve cannot
// be trimmed or evaluated.
int check_pcurve_end_segments(gco_pcurve** holder, double tol);

// Divides edge edge_id at the C0 knots of its pcurve, and a closed (first)
// piece in two; *split_flag becomes 1 whenever the curve or the topology
// changes. 0, or -1 when a step fails (what was changed stays changed).
int divide_edge_at_multiple_knots(gco_block* block, int32_t* count, int32_t edge_id, int32_t* split_flag);

// Divides edge edge_id at parameter t of its pcurve: slot *count gets the
// curve from t on, *count + 1 the vertex at t, *count + 2 the edge from there
// to the old end vertex, and every face of the edge gets the new edge's use
// beside the old one (its (u, v) curve split). *count grows by 3. 0, or -1
// (*count unchanged when nothing was appended).
int split_edge_at_param(gco_block* block, int32_t* count, int32_t edge_id, double t);

// Removes the C0 joints of the curve whose control-point legs are collinear
// within tol (and whose weights follow within 1e-8), reparametrising the
// knots after each so that the curve stays the same. Nothing below degree 2.
// The number of joints removed.
int remove_smooth_c0_knots(gco_pcurve* curve, double tol);

#endif
