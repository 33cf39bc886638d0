// Self-intersection and minimum width of a face boundary: every pair of
// edges of the face is compared on their curve hull trees
// (repair/curve_hull_tree.h). Where two edges share a vertex, the place
// where they part is found first so that their meeting there is not
// reported. Crossings become "FACE_SELF_INTERSECT" rows (5030: curve id A,
// curve id B, x, y, z on A), the closest approach of a pair of curves within
// the tolerance one "FACE_MIN_WIDTH" row per pair (5035: curve id A, curve
// id B, distance, x, y, z on A, x, y, z on B); ids stored as doubles.
//
// End codes of the analysis at a shared vertex: 0 no parting point found,
// 1 the curves are already apart at the vertex, 2 parting parameters found
// on both curves, 3 the curves stay within the tolerance (they overlap).
// An end is +1 for the curve's start and -1 for its end.
#ifndef KW_REPAIR_FACE_SELF_INTERSECTION_H
#define KW_REPAIR_FACE_SELF_INTERSECTION_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/curve_hull_tree.h"

constexpr int kFaceSelfIntersectKey = 5030;
constexpr int kFaceMinWidthKey = 5035;

// Compares every pair of edge entries of the face; trees holds one hull
// tree per edge entry (positive entry) in entry order, tree_count of them.
// Two uses of one edge (a seam) are not compared with each other. Always 0.
int face_self_intersection_check(gco_block* block, int32_t face_id, curve_hull_tree* const* trees,
                                 int32_t tree_count, double tol);

// Parting parameters of A and B leaving their shared vertex (A's end end_a
// meets B's end end_b) within the ranges. 0 with *code; -1 when nothing
// could be found.
int curve_end_separation(curve_hull_tree* A, curve_hull_tree* B, int32_t end_a, int32_t end_b, double tol,
                         const double range_a[2], const double range_b[2], double* param_a, double* param_b,
                         int32_t* code);

// Crossing of the tangent lines P + l T1 and Q + m T2 (l, m > 0) projected
// onto both curves (tolerance 1e-4): code 2 with those parameters when both
// lie strictly inside their trees' spans and both distances are below tol;
// code 0 when the lines are parallel, point backwards or cross within tol / 2
// of both P and Q. 0; -1 when a projection fails.
int tangent_lines_crossing(const double P[3], const double T1[3], const double Q[3], const double T2[3], double tol,
                           curve_hull_tree* A, curve_hull_tree* B, double* param_a, double* param_b, int32_t* code);

// For two strings: where A's segment at its shared end is 1.01 tol away from
// B (straight segments part linearly). 0 with code 2 (or 3 when the far end
// of that segment still lies within tol of B); -1 unless both trees cover
// strings, or when the far end's foot lies outside range_b (widened by 0.1 %)
// or a projection fails.
int string_end_separation(curve_hull_tree* A, curve_hull_tree* B, int32_t end_a, double tol, const double range_b[2],
                          double* param_a, double* param_b, int32_t* code);

// The first parameter of A, going from its shared end towards the other,
// where A is further than tol from B, refined by five bisections. 0 with code
// 1 (apart at the vertex), 2 (found) or 3 (A stays within tol of B); -1 when
// a projection fails or the far end's foot lies outside range_b (widened by
// 0.1 %).
int curve_end_separation_search(curve_hull_tree* A, curve_hull_tree* B, int32_t end_a, double tol,
                                const double range_b[2], double* param_a, double* param_b, int32_t* code);

// Turns the unread results in A's segments (and their children) into face
// rows: results within 2 % of a shared end of the ranges are ignored; code 1
// adds a "FACE_SELF_INTERSECT" row unless one lies within tol of its point;
// code 2 adds or lowers the pair's "FACE_MIN_WIDTH" row. Always 0.
int store_curve_pair_results(curve_hull_tree* A, int a_start_shared, int b_start_shared, int a_end_shared,
                             int b_end_shared, const double range_a[2], const double range_b[2], gco_block* block,
                             int32_t face_id, int32_t curve_a, int32_t curve_b, double tol);

// The self-intersection check leaves out the tree intersection of a pair of
// edges whose trees' boxes lie more than twice the tolerance apart, where it
// could only compare boxes, and the storing of a pair's results when the
// first tree holds none unread; neither changes its results. on 0 makes it
// intersect and store every pair, so that both ways can be compared; 1 is
// the default. Returns the previous setting.
int face_self_intersection_tree_tests(int on);

#endif
