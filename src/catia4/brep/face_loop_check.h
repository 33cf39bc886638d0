// Checking of one (u,v) loop of a new face: the sense of every edge in the
// loop, junctions made to meet (end control points moved together, or a
// straight (u,v) gap edge inserted along a degenerate side of the surface),
// the closure of the loop, and its orientation: counter-clockwise for the
// outer loop, clockwise for inner loops, in the surface's (u,v) plane.
//
// Data: the loop is the run of entries of one domain in a face's per-edge
// arrays (curvelist, edgeptr, direction; gco/objects/topology.h), handed over
// from the loop's first entry, together with the domain counts from this
// domain to the last (counts[0] is this loop's, and grows when gap edges are
// inserted) and the room left in the arrays from the loop's first entry.
//
//   - Ends of an edge: six doubles, the start (u, v, w) and end (u, v, w) of
//     its (u,v) curve (pcurve_end_points). The loop-end of an edge is its end
//     when its direction is 1 and its start when it is -1; its loop-start is
//     the other one.
//   - 3D ends: the points of the edge's 3D curve (its curve link) at the
//     normalised parameters 0 and 1 over the trimmed range.
//   - Tolerances: junctions in (u,v) 0.01 (parameter units, not scaled);
//     junctions in 3D 0.1 / unit scale; squared distances below 1e-8 count
//     as 0; the surface pole test uses 0.1 x unit scale.
//   - A gap edge: an entry with edgeptr 0, direction 1 and a straight degree-1
//     (u,v) curve from the previous edge's loop-end to the next edge's
//     loop-start, with the surface link of the edge before it and no curve
//     link.
//
// Every walk here is bounded by the loop's count and the room in the arrays;
// an entry whose curve is missing or cannot be evaluated ends the check with
// a message and -1.
#ifndef KW_CATIA4_BREP_FACE_LOOP_CHECK_H
#define KW_CATIA4_BREP_FACE_LOOP_CHECK_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// Settles one loop. counts: the domain counts from this loop on (ndomains
// entries); capacity: the entries the arrays hold from the loop's first
// entry. orientation: in 0 for the outer loop, 1 for an inner loop; out -1
// when every direction was negated (the caller then reverses the order of the
// loop's entries), else 1. Every entry whose direction ends -1 has its (u,v)
// curve reversed. 0; -1 after a reported error (changes made so far stay).
int check_face_loop(int32_t* counts, int32_t ndomains, int32_t capacity, gco_pcurve** edgecurve, int32_t* edgeptr,
                    int32_t* direction, int32_t* orientation, gco_data* slots);

// Ends of the (u,v) curve, after turning the curve in place to run the same
// way as its 3D curve (judged from the surface points at its ends; for a
// closed 3D curve, whose ends within the 3D junction tolerance cannot tell,
// from its point 0.05 of its span in against the surface points as far in
// from either end of the (u,v) curve). 0; non-zero when the ends or the 3D
// curve or surface cannot be evaluated.
int edge_uv_ends(gco_pcurve* curve, gco_data* slots, double ends[6]);

// Nearest pair of ends of A and B within tol: dA 1 when A meets with its end,
// -1 with its start; dB 1 when B meets with its start, -1 with its end. 0
// matched; -1 otherwise.
int match_edge_ends(const double a[6], const double b[6], double tol, int32_t* da, int32_t* db);

// Which end of B lies within tol of point p: dB 1 for its start, -1 for its
// end (the end wins a tie). 0; -1 when neither does.
int match_edge_to_point(const double p[3], const double b[6], double tol, int32_t* db);

// Directions of A and B judged over three edges (A's junction with B plus
// B's nearer junction with C); 0 when the best sum lies within 2 tol, else -1.
int match_three_edge_ends(const double a[6], const double b[6], const double c[6], double tol, int32_t* da,
                          int32_t* db);

// Direction of the entry f from the 3D ends of the curves of entries l (the
// one before), f and s (the one after; l = s for a loop of two edges), with
// the 3D tolerance. 0; -1 when nothing meets or a curve cannot be evaluated.
int match_curve_ends_3d(int32_t l, int32_t f, int32_t s, gco_pcurve* const* edgecurve, gco_data* slots,
                        int32_t* df);

// Closes the junction between entries k and j = k + 1 (or the last entry and
// 0 at the loop's end; k = -1 stands for entry 0 whose direction is known)
// from their 3D ends: sets the direction of j (and of k when k is 0), then
// inserts a gap edge when the junction lies at a pole of the surface and is
// much wider in (u,v) than in 3D, or joins the two (u,v) ends otherwise.
// ends_k and ends_j are the (u,v) ends; ends_j becomes the gap edge's when one
// is inserted. ends3d_k and ends3d_j receive the 3D ends. 0; -1 when a curve
// cannot be evaluated, the 3D ends do not meet or there is no room left.
int close_edge_gap(int32_t* counts, int32_t ndomains, int32_t capacity, gco_pcurve** edgecurve, int32_t* edgeptr,
                   int32_t* direction, int32_t k, int32_t j, double ends_k[6], double ends_j[6], double ends3d_k[6],
                   double ends3d_j[6], gco_data* slots);

// Moves the junction ends of (u,v) curves A and B together: both to the
// intersection of their end tangents (or their midpoint) when neither is
// trimmed, the untrimmed one onto the trimmed one's end otherwise; nothing
// when both are trimmed. dA > 0: A meets with its end; dB > 0: B with its
// start.
void join_edge_ends(const double a[6], const double b[6], gco_pcurve* ca, gco_pcurve* cb, int32_t da, int32_t db);

// Inserts a gap edge from p to q (u, v) at entry k + 1, the later entries of
// this and all later domains moving up one; counts[0] grows by one. 0; -1
// (nothing changed) when there is no room or the curve cannot be made.
int insert_gap_line_edge(int32_t* counts, int32_t ndomains, int32_t capacity, gco_pcurve** edgecurve,
                         int32_t* edgeptr, int32_t* direction, int32_t k, const double p[2], const double q[2]);

// Error lines naming the two entries (numbered from 1) whose curves do not
// meet, with their 3D ends.
void report_edge_mismatch(const double ends3d_k[6], const double ends3d_j[6], int32_t k, int32_t j);

// The 3D ends of the entry's curve as one error line; nothing when they
// cannot be evaluated.
void print_edge_curve_ends(gco_pcurve* const* edgecurve, int32_t position, gco_data* slots);

#endif
